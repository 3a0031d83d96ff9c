// Merging two graphics objects: the "//" operator and the "//=" append.
#ifndef VKB_ENGINE_SHELL_VARS_GROBMERGE_H
#define VKB_ENGINE_SHELL_VARS_GROBMERGE_H

struct S_VAGROB;

enum {
  GROB_MERGE_OPERATOR,  // a // b: normals only when both have them
  GROB_MERGE_APPEND     // a //= b: the target's normals and colours grow
};

// Appends the points, normals, colours and triangles (their indices raised
// by t's point count) of v to t, by the rules of the mode. With inScratch
// the new blocks are scratch space and t's old ones are left alone (t is a
// scratch copy); otherwise they are heap blocks that replace t's, freed.
// Counts are checked in 64 bits. 1, or 0 after the message with t as it
// was.
int grobMerge(S_VAGROB* t, const S_VAGROB* v, int mode, int inScratch);

#endif
