// Grid potential maps: the values of one map record for one map kind
// (atom density, Coulomb, van der Waals probes, hydrogen bonding,
// electrostatics, hydrophobic surface, atomic properties, accessibility)
// computed from the source atoms of the shell's current source slot (the
// first energy slot sh->slat1, which the map command sets), and the number
// of atomic-property maps.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_GRIDPOTENTIAL_H
#define VKB_ENGINE_OBJECTS_COMMANDS_GRIDPOTENTIAL_H

struct S_VAMP;

// Option bits of mkGridPotential (the map command sets them).
enum : unsigned long long {
  GP_GHGC = 0x800ULL,             // gh and gc both asked: the carbon pass fills m_gh too
  GP_SURFACE = 0x20000ULL,        // hydrogen-bond weights scaled by the atom's area
  GP_SIMPLE = 1ULL << 30,         // the carbon pass fills m_gc alone
  GP_OCCUPANCY = 1ULL << 39       // contributions weighted by atom occupancy
};

// Map kinds beyond the term numbers (TM_* of engine/forcefield/energy/energy.h).
enum { GP_DENSITY = 0, GP_ACCESS = 23 };

// Fills the values of map (header and value block made by the caller) for
// map kind kind (GP_DENSITY, TM_EL, TM_GH, TM_GC, TM_GB, TM_GE, TM_GS,
// TM_GP or GP_ACCESS) from the atoms marked in sh->slat1; the
// companion maps come from the grid-term table. An interrupt stops the
// node loops and still succeeds. 1, or 0 after an error was reported.
int mkGridPotential(int kind, S_VAMP* map, unsigned long long flags);
// The number of atomic-property ("gp") maps the atom codes' weights need:
// 1 plus the highest weight index any defined code sets, 1 for none.
int n_gp_maps();

#endif
