// The strip and copy commands: full internal-coordinate objects turned into
// Cartesian Model objects (with their stored stacks), stacks stripped of
// atom masks, graphics objects of their normals; copies of objects or of
// some of their molecules, optionally tethered to the source.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_STRIPCOPY_H
#define VKB_ENGINE_OBJECTS_COMMANDS_STRIPCOPY_H

#include "engine/objects/model/objtree.h"

// Strips one object (type 0) of its internal-coordinate records, its
// stored stack converted to Cartesian conformations first; with
// deleteVirtual the two virtual anchor atoms of every molecule go too. An
// object of another type is left as it is. 1, or 0 after the message (a
// failed stack conversion leaves the object unstripped).
int vkStripObject(S_OB* object, int deleteVirtual);

// strip [os_] [virtual] | strip stack | strip g_...: 1, or 0 after the error.
int vkStrip();
// copy os_|ms_ [s_name] [options] | copy plane | copy site: 1, or 0.
int vkCopy();
// The object form of copy; the spare selection slot it may take is given
// back on every way out.
int vkCopyObject();

#endif
