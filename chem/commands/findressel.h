// Residue-pattern search in 3D objects: find selection compares a query
// group of two to seven residues with every same-sized combination of
// residues of matching types in the target objects, by the distances of
// their reference atoms and the directions of their side chains and
// carbonyls; hits go to s_out as a "|" table, their number to i_out.
#ifndef VKB_CHEM_COMMANDS_FINDRESSEL_H
#define VKB_CHEM_COMMANDS_FINDRESSEL_H

struct S_AT_;
struct S_RE_;

// find selection <rs_query> <r|m|os_target(s)> [<r_tolerance>(0.3)]: 1, or
// 0 after an error message.
int vkFindResSel();

// Both residues exist and their types share class and one-letter code.
bool reFit(const S_RE_* a, const S_RE_* b);
// The n positions are pairwise different (true for n <= 0).
bool legalList(const int* list, int n);
// The geometric test of one assignment (target residue list[i] of tre for
// query residue i of qre); fills dis and ang (when given) on success.
// qdist is the n x n matrix of query reference-atom distances.
bool queryMatch(const int* list, const float* const* qdist, S_RE_* const* qre, S_RE_* const* tre,
                double tolerance, int n, double* dis, double* ang);
// Adds the cb and c direction terms of the query pair (q1, q2) against the
// target pair (t1, t2) to the two sums; always true.
bool re2fit(const S_RE_* q1, const S_RE_* q2, const S_RE_* t1, const S_RE_* t2, double tolerance,
            double* dsum, double* asum);
// The distance a2-a3, the angles a1-a2-a3 and a2-a3-a4 and the torsion
// a1-a2-a3-a4 (radians); false when one of the three bonds has length 0.
bool cotoad2ap(const S_AT_* a1, const S_AT_* a2, const S_AT_* a3, const S_AT_* a4, double* d23,
               double* angle123, double* angle234, double* torsion);

#endif
