// Readers of the two older object record layouts: the short form (magic
// 77899 with a version byte below 50: Cartesian objects with packed
// coordinates) and the old form (magics 77877 to 77880). Neither is
// written any more.
#ifndef VKB_ENGINE_PROJECTFILE_RDOBJOLD_H
#define VKB_ENGINE_PROJECTFILE_RDOBJOLD_H

struct S_OB_;

// Reads the record at *p (just after the version byte s) into the empty
// object ob, named name (null: "obj", made unique). *p moves past what was
// read. 1, or 0 after [2398] or [2400] with the object's contents deleted.
int rdShortObject(S_OB_* ob, const char** p, const char* end, int s, const char* name);
// The same for the old form of old version v (77880 minus the magic), *p
// just after the magic; failures report [2403].
int rdOldObject(S_OB_* ob, const char** p, const char* end, int v, const char* name);

#endif
