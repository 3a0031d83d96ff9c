// Object files, previews and residue-pair counts: one object record written
// to a file (appended or new), a descriptor or the standard output; the
// opaque preview bytes an object carries; the map that counts links between
// pairs of residues.
#ifndef VKB_ENGINE_OBJECTS_MODEL_OBJFILE_H
#define VKB_ENGINE_OBJECTS_MODEL_OBJFILE_H

#include "engine/objects/model/objtree.h"

class KivString;

// Writes object's record (feature request, compatibility level) to the
// descriptor fd when fd >= 0, else to path (KF_append: appended, else
// replaced; page input only inside the viewer's private directory), else
// to the standard output. 1 when the whole record was written.
int wrObject(const char* path, int fd, S_OB* object, unsigned int features,
             unsigned long long options, int compatibility);

// A preview that takes over count bytes allocated with malloc by the caller.
KivString* make_object_preview(char* bytes, int count);
// A preview sharing the bytes of preview; null for null.
KivString* copy_object_preview(const KivString* preview);
// Releases the object's preview; the field becomes null.
void free_object_preview(S_OB* object);

// Counts of links between two residues, the pair taken unordered.
struct S_RESPAIRMAP;
S_RESPAIRMAP* mkrepairmap();
// One more link between a and b; nothing for a == b.
void addrespair(S_RESPAIRMAP* map, const S_RE* a, const S_RE* b);
// Links counted between a and b (0 for a pair never added).
int numrespair(S_RESPAIRMAP* map, const S_RE* a, const S_RE* b);
void freerepairmap(S_RESPAIRMAP* map);

#endif
