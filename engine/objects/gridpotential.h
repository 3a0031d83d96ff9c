// Grid potential maps: the values of one map record for one map kind
// (atom density, Coulomb, van der Waals probes, hydrogen bonding,
// electrostatics, hydrophobic surface, atomic properties, accessibility)
// computed from the source atoms of the shell's current map source slot.
#ifndef VKB_ENGINE_OBJECTS_GRIDPOTENTIAL_H
#define VKB_ENGINE_OBJECTS_GRIDPOTENTIAL_H

struct S_VAMP;

// Fills the values of map (header and value block made by the caller) for
// map kind kind (a term number of the term table, or 0 atom density, 23
// accessibility); companions come from the grid-term table. 1, or 0 after
// an error was reported.
int mkGridPotential(int kind, S_VAMP* map, unsigned long long flags);
// The number of atomic-property ("gp") maps the atom codes' weights need.
int n_gp_maps();

#endif
