// Merging simple window solutions into composite ones: pairs of stretches
// that superimpose together (also across an insertion in one chain), then
// composites grown by further stretches. Composites are appended to the
// solution store with their continuation records from its top.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_MERGESOLUTIONS_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_MERGESOLUTIONS_H

#include "engine/objects/commands/vetrace.h"

// Window alignment (residue traces): merges the store's solutions 0 ...
// count - 1, sorted longest first. 1, or 0 when the store ran out in the
// second phase (the caller warns [127]); 1 when interrupted.
int mergeSolutions2(S_VE* trace1, S_VE* trace2);
// Find segment (segment traces): merges the solutions from index first on;
// distance asks for the distance comparison of the trace superposition.
// With bank, trace2 is the bank protein's own trace, walked like any other.
// Counts add the first trace's weights (residues, not segments). 1, or 0
// when the store ran out in the second phase (the caller warns [126]).
int mergeSolutions(S_VE* trace1, S_VE* trace2, int first, bool bank, bool distance);

#endif
