// What the structure readers need of the text writers until that subsystem
// is built: the summary line of an object read.
#ifndef VKB_ENGINE_IO_WRITERS_SERVICES_H
#define VKB_ENGINE_IO_WRITERS_SERVICES_H

struct S_OB_;

// The object's one-line summary: name, kind, resolution, molecules and
// residues without waters, the water count and the remark. 1.
int shObj(const S_OB_* o);

#endif
