// Readers of the two older object record layouts: the short form (magic
// 77899 with a version byte below 50: Cartesian objects with packed
// coordinates, written by engine/projectfile/wrobjshort.h) and the old form
// (magics 77877 to 77880), with the short form's atom dictionary.
#ifndef VKB_ENGINE_PROJECTFILE_RDOBJOLD_H
#define VKB_ENGINE_PROJECTFILE_RDOBJOLD_H

struct S_OB_;

// The short form's atom dictionary, shared by its reader and writer: the
// name and atom-code index of each atom byte (0, "x", stands for any atom
// the dictionary lacks).
struct S_SHORTATOM {
  const char* name;
  int code;
};
enum { SHORT_ATOMS = 39 };
extern const S_SHORTATOM shortAtoms[SHORT_ATOMS];

// Reads the record at *p (just after the version byte s) into the empty
// object ob, named name (null: the base name of sh->gbfina, else "obj";
// made valid and unique). *p moves past what was read: on success to the
// first byte after the record. 1, or 0 after [2398] or [2400] with the
// object's contents deleted.
int rdShortObject(S_OB_* ob, const char** p, const char* end, int s, const char* name);
// The same for the old form of old version v (77880 minus the magic), *p
// just after the magic; a version outside 0 to 3 reports [2401], other
// failures [2403].
int rdOldObject(S_OB_* ob, const char** p, const char* end, int v, const char* name);

#endif
