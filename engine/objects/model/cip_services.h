// Least form of the chemistry layer's priority ranking that the conversion
// reads as chirality keys: atoms ranked by atomic number over their first
// two spheres.
#ifndef VKB_ENGINE_OBJECTS_MODEL_CIP_SERVICES_H
#define VKB_ENGINE_OBJECTS_MODEL_CIP_SERVICES_H

struct S_ML_;

// Ranks the molecule's non-virtual atoms by their own atomic number, then
// their neighbours' atomic numbers (largest first), then those of the
// second sphere, and stores the rank (1 for the lowest, equal keys equal
// ranks) in each atom's uVal; virtual atoms get 0. flags is unused.
void assignPriorities(S_ML_* molecule, int flags);

#endif
