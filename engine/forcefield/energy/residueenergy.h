// The energy evaluation with residue energies (fugd1): every active term
// of the current object into the term table, and every pair's energy
// shared out between the residues of its two atoms.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_RESIDUEENERGY_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_RESIDUEENERGY_H

// Evaluates the active terms over the lists mksfli built for the current
// object; the term table gets the same values as from fugd. Each residue's
// reey is zeroed and then gets half of every van der Waals, 1-4, mean-force,
// hydrogen-bond, electrostatic and restraint pair of its atoms (the whole
// pair when both atoms are its own) and the whole tether energy of its
// atoms. The pair loops compute energies only; Cartesian gradients come
// from the directional restraints, the beta-step restraints and the
// routines after the pass (covalent, Born); no variable derivatives.
void fugd1();

#endif
