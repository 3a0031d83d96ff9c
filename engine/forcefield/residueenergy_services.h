// Least form of the evaluation with residue energies (fugd1) until the
// full pair-sharing evaluation lands: the energy of the current object
// with each residue's energy in S_RE::reey.
#ifndef VKB_ENGINE_FORCEFIELD_RESIDUEENERGY_SERVICES_H
#define VKB_ENGINE_FORCEFIELD_RESIDUEENERGY_SERVICES_H

// Evaluates every active term of the current object into the term table
// (as fugd) and gives every residue of the object in reey the sum of the
// pair, restraint and tether energies of its atoms' lists (each pair
// counted at the atom that lists it). The lists must be current (mksfli).
void fugd1();

#endif
