// Matching a small query atom selection in a target selection by atom
// names and interatomic distances.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_FINDSELECTION_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_FINDSELECTION_H

struct S_AT_;

// find selection <as_query> <as_target> [r_tolerance]: not reached from
// the find command's dispatch. 1, or 0 after an error.
int vkFindSelection();

// Same atom name, and residue type names beginning with the same letter.
bool singleMatch(const S_AT_* query, const S_AT_* target);
// a1 matches b1 and a2 matches b2, and |d(a1, a2) - d(b1, b2)| is at most
// tolerance x sqrt(d(a1, a2)).
bool pairMatch(const S_AT_* a1, const S_AT_* a2, const S_AT_* b1, const S_AT_* b2, double tolerance);

#endif
