// The align command on two residue selections: compares the 3D structures
// of the two protein chains, by a 3D-guided sequence alignment refined by
// the iterative superposition, or (heavy) by windows of intramolecular
// distances whose solutions are merged, ranked, listed and loaded.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN3D_H
#define VKB_ENGINE_SEQUENCE_ALIGN3D_H

struct S_ML_;

// s1, s2: atom-selection slots. 1 on success (also when nothing was found
// or both lie in one molecule), 0 after an error.
int vkAlign3D(int s1, int s2);
// The default method; mode "superimpose" or "distance".
int vkAlign3D_new(S_ML_* mol1, S_ML_* mol2, const char* mode);

#endif
