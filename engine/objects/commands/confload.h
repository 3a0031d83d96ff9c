// Storing and loading conformations of the current object in a stack:
// storeConf appends or overwrites one, loadConf puts one back (by index,
// the lowest function value, or the next or previous one), loadConfFast
// loads many in a row.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_CONFLOAD_H
#define VKB_ENGINE_OBJECTS_COMMANDS_CONFLOAD_H

struct S_AK;

// Option bits of storeConf and loadConf.
enum : unsigned long long {
  CONF_MASKS = 1ULL << 63,    // conformations carry one selection bit per atom
  CONF_NO_REDRAW = 1ULL << 32,
  CONF_SSTRUCTURE = 1ULL << 34,        // loadConf: assign secondary structure (variable stacks)
  CONF_QUIET_SSTRUCTURE = 1ULL << 18   // loadConf: l_info off while it is assigned
};

// Stores the current object's conformation at index (-1 or not below the
// count: appended). 1, or 0 after a reported error.
int storeConf(S_AK* stack, int index, unsigned long long flags);
// Loads conformation index (0..count-1; -1 lowest function value, -2 the
// next, -3 the previous, both wrapping round); a variable conformation
// gets its secondary structure assigned with CONF_SSTRUCTURE. 1, or 0
// after a reported error; nothing changes on an error.
int loadConf(S_AK* stack, int index, unsigned long long flags);

// Phases of loadConfFast.
enum { CONF_FAST_PREPARE = 1, CONF_FAST_LOAD = 2, CONF_FAST_END = 3 };

// Loads many conformations in a row without redrawing: phase 1 checks the
// stack against the object and lets every variable be free, phase 2 loads
// conformation index (0..count-1, -1 the lowest function value) with its
// energy terms, keeping the grid layer, the current index and the changed
// flag, phase 3 gives the variables their free bits back. A Cartesian
// stack only loads, in phase 2. 1, or 0 after a reported error.
int loadConfFast(S_AK* stack, int index, int phase);

#endif
