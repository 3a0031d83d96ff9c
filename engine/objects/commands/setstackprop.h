// The set stack command: the reference conformation, the visit counters
// and function values of a conformation stack, and its playing switches.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_SETSTACKPROP_H
#define VKB_ENGINE_OBJECTS_COMMANDS_SETSTACKPROP_H

struct S_AK;
struct S_OB_;

// Stack flag bits of the display of stack playing.
enum : unsigned long long { AK_FAST = 0x800, AK_LOOP = 0x1000 };

// Conformations first..end-1 of stack: with align (0x2) nvis 1 and naft
// the 1-based index; else energy (1 shl 55) takes the reals, number
// (0x200000) or all (0x4) the integers as naft or nvis, one per
// conformation in order; fast and loop bits are set in the stack's flags,
// or cleared with 0x100000. 0 without a stack, an empty one, or first not
// below the count.
int setStackProp(S_AK* stack, int first, int end, const double* reals, const int* ints, unsigned long long flags);
// The set stack form on object's stored stack (or the current one without
// an object) over conformations from (1-based) to to; reads the value
// array from the current command. 1, or 0 after a reported error.
int vkSetStackProp(S_OB_* object, unsigned long long flags, int from, int to);
// The stack row of the set command (its keyword already taken): base, or
// the option keywords and range handed to vkSetStackProp.
int vkSetStackForm();

#endif
