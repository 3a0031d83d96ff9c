// What the built-in function Nof needs of model parts that are not built
// yet: the counts of the atom-code library, segments, and the distance
// restraints, tethers and variable restraints of an object, in least forms.
#ifndef VKB_ENGINE_FUNCTIONS_OBJECTS_OBJMODEL_SERVICES_H
#define VKB_ENGINE_FUNCTIONS_OBJECTS_OBJMODEL_SERVICES_H

struct S_OB_;
// Counts of the model that Nof reads: codes of the atom-code library,
// segments, and the distance restraints, tethers and variable restraints of
// an object (0 for a Cartesian-only object). The model keeps none of them
// yet.
int nofLibraryCodes();
int nofSegments();
int nofDistanceRestraints(const S_OB_* object);
int nofTethers(const S_OB_* object);
int nofVarRestraints(const S_OB_* object);

#endif
