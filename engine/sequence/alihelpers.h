// Small services kept beside the aligners: the ordering of sequence
// records used by the nucleotide assembly and the grouping command.
#ifndef VKB_ENGINE_SEQUENCE_ALIHELPERS_H
#define VKB_ENGINE_SEQUENCE_ALIHELPERS_H

// qsort order of S_VASE* elements: shorter first, then the residue bytes
// as signed chars; equal texts by their place in the array. qsort is not
// stable, so callers that must keep equal texts in order sort with
// std::stable_sort and cesele(&x, &y) < 0.
int cesele(const void* a, const void* b);

#endif
