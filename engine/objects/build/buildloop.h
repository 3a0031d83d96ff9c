// The build command's loop form (vkBuildLoop): loops of a protein object
// built from the loop database, ranked into tables, applied by offset or
// stored as conformations; the building of all loops of the loop table for
// model building (LoopCheck) with the merging and widening of its records
// (ReviseLoops, MergeLoops); the object's fragment record.
#ifndef VKB_ENGINE_OBJECTS_BUILD_BUILDLOOP_H
#define VKB_ENGINE_OBJECTS_BUILD_BUILDLOOP_H

struct S_AT_;

// Fragment record of an object's loop building: made zero-filled on first
// use and owned by the object (freed with it); nothing is kept in it yet.
struct S_FRAG {
  int unused;
};

// build loop {stack [compress] [store]} [exact] [segment] [index] [test]
// [align] [compare] as [as] [N] [rmsd]; 1, or 0 after an error.
int vkBuildLoop();
// Builds every loop of the loop table (model building).
void LoopCheck();
// Merges loops whose anchors touch and widens loops whose anchors lie too
// far apart for their length.
void ReviseLoops();
// Merges loop record k with record k + 1.
void MergeLoops(int k);
// Makes the fragment record of C-in's object when missing; 1.
int from_stack_to_frag(S_AT_* cin, S_AT_* cout, int first, int flag);

#endif
