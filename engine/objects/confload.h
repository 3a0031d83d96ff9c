// Storing and loading conformations of the current object in a stack:
// storeConf appends or overwrites one, loadConf puts one back (by index,
// the lowest function value, or the next or previous one).
#ifndef VKB_ENGINE_OBJECTS_CONFLOAD_H
#define VKB_ENGINE_OBJECTS_CONFLOAD_H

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

#endif
