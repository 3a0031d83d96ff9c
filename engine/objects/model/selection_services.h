// What the selection language needs of the display subsystem, built-in chemistry functions and
// the torsion-type table until their owners are built. Each is the least
// form that keeps the selection items meaningful.
#ifndef VKB_ENGINE_OBJECTS_MODEL_SELECTION_SERVICES_H
#define VKB_ENGINE_OBJECTS_MODEL_SELECTION_SERVICES_H

#include "engine/objects/model/objtree.h"

// The display subsystem's selected-display test: no display state exists
// yet, so no object is shown selected.
bool isDisplaySelected(const S_OB* object);

// The molecule's formula in Hill order (C, H, then the other elements
// alphabetically, counts above 1 written after the symbol) from the
// element texts of its atoms' codes; virtual atoms are left out. A scratch
// text, or null when the scratch is full.
char* chemFormula(const S_ML* molecule, int mode, int flags);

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
