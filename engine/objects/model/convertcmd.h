// The convert command: a Cartesian object turned into an internal-coordinate
// object (new, or in place), the tree of an internal-coordinate object
// re-rooted at one atom, and the linked form of the build command (a new
// object converted or copied from a selected one).
#ifndef VKB_ENGINE_OBJECTS_MODEL_CONVERTCMD_H
#define VKB_ENGINE_OBJECTS_MODEL_CONVERTCMD_H

struct S_AT_;

// convert: the command handler. 1, or 0 after an error.
int vkConvert();
// Re-roots the tree of the atom's internal-coordinate object at the atom,
// in place; a failed conversion leaves the object as it was. Always true.
bool rerootObjectInPlace(S_AT_* atom);
// A new object named name from the first object marked in slot: converted
// when Cartesian, copied when internal-coordinate. True when it was made.
bool buildLinked(int slot, const char* name);

#endif
