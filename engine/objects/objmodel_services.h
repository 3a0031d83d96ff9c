// What the interpreter needs of the molecular object model until that
// subsystem is built: the per-atom internal-coordinate record that start-up
// allocates and the counts of the built-in function Nof. The residue-type
// record and its unknown sentinel live in restype.h.
#ifndef VKB_ENGINE_OBJECTS_OBJMODEL_SERVICES_H
#define VKB_ENGINE_OBJECTS_OBJMODEL_SERVICES_H

#include "engine/objects/restype.h"  // S_RETY, mkUNKrety
#include "engine/objects/objtree.h"  // for S_VK, which start-up allocates

struct S_OB_;
// Counts of the model that the built-in function Nof reads: codes of the
// atom-code library, segments, and the distance restraints, tethers and
// variable restraints of an object (0 for a Cartesian-only object). The
// model keeps none of them yet.
int nofLibraryCodes();
int nofSegments();
int nofDistanceRestraints(const S_OB_* object);
int nofTethers(const S_OB_* object);
int nofVarRestraints(const S_OB_* object);

#endif
