// Cartesian randomisation of atoms (randomizeAtoms), the worker that the
// randomize command (vkRandomize, interp_pending.h) and the builders share.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_RANDOMIZE_H
#define VKB_ENGINE_OBJECTS_COMMANDS_RANDOMIZE_H

#include <cstdint>

struct S_OB_;

// Moves every atom in the selection mask by size times a standard normal
// deviate in x, y and z, in the given object (null: every object whose
// selection mask meets the mask). An internal-coordinate object becomes
// current and takes its variables from the moved atoms, with its fixed
// variables kept. 1.
int randomizeAtoms(double size, uint32_t mask, S_OB_* object);

#endif
