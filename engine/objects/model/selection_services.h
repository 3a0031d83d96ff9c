// What the selection language needs of the display subsystem, built-in chemistry functions and
// the torsion-type table until their owners are built. Each is the least
// form that keeps the selection items meaningful.
#ifndef VKB_ENGINE_OBJECTS_MODEL_SELECTION_SERVICES_H
#define VKB_ENGINE_OBJECTS_MODEL_SELECTION_SERVICES_H

#include "engine/objects/model/objtree.h"

// The display subsystem's selected-display test: no display state exists
// yet, so no object is shown selected.
bool isDisplaySelected(const S_OB* object);

// The residue number with its insertion code (engine/objects/build/objnames.h).
const char* renu(const S_RE* residue);

// The current OpenGL model-view matrix (column-major, as glGetDoublev
// gives it) when graphics are active. The rendering core is not built into
// the engine: false, no matrix.
bool currentModelView(double* matrix);

// Class letter of a torsion type ("-" for none, also for a type number
// outside the table or not defined).
char torsionClass(int tNum);

#endif
