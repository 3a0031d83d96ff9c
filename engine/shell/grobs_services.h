// What the interpreter needs of the graphics-object subsystem until it is
// built: the deep copy of a graphics object's record.
#ifndef VKB_ENGINE_SHELL_GROBS_SERVICES_H
#define VKB_ENGINE_SHELL_GROBS_SERVICES_H

struct S_VAGROB;

// Copies every field of source into target (name and level too; callers
// that keep the target's put them back) with blocks of its own: points,
// normals, colours and triangles, in the command's scratch space when
// inScratch, else on the heap. What the target held is not released.
// Returns 1, or 0 after the allocation message; the target then holds no
// blocks and no points.
int grob_copy(S_VAGROB* target, const S_VAGROB* source, int inScratch);

#endif
