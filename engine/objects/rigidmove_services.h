// Random rigid moves of molecules for the searches and the randomize
// command: the centre and spread of a molecule (clmlct) and one random
// rigid move (rnmlmv). Least forms until the rigid-move family lands.
#ifndef VKB_ENGINE_OBJECTS_RIGIDMOVE_SERVICES_H
#define VKB_ENGINE_OBJECTS_RIGIDMOVE_SERVICES_H

struct S_ML_;

// Centre (mean position) of the molecule's atoms and their spread (mean
// of |x|^2 minus |centre|^2); zeros for a molecule without atoms.
void clmlct(const S_ML_* molecule, double* cx, double* cy, double* cz, double* spread);
// One random rigid move of the molecule of at most maxShift Angstrom
// (rotation scaled by its size); in an internal-coordinate object its
// free placing variables follow and the Cartesian coordinates are
// rebuilt. 1.
int rnmlmv(S_ML_* molecule, double maxShift);

#endif
