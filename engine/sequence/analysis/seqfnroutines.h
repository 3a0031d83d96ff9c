// Small sequence and object routines behind the built-in functions: the
// gap cost of a step between two aligned pairs, the count of molecular
// objects, the molecule linked to a sequence, the residue at a sequence
// index, and the handler of Askg.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_SEQFNROUTINES_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_SEQFNROUTINES_H

struct S_VASE;
struct S_ML_;
struct S_RE_;
struct S_CMWD;

// The cost of the gap between two aligned pairs whose residue indices
// advance by a in the first and b in the second sequence, from
// gapFunction g0, g1, ... under alignMethod: the double-gap methods
// (H-align, Needleman-Wunsch/double-gap) take g0 + g1 e with e = max(a, b)
// - 2 and the break points and slopes of the further entries; the others
// g0 + (a + b - 3) g1.
double gapCost(int a, int b);
// Number of objects in the shell's object chain.
int nobj();
// The first molecule, in object and molecule order, whose linked sequence
// is sequence; null when none is.
S_ML_* fnseml(const S_VASE* sequence);
// The last molecule (objects and molecules in order) whose linked sequence is
// sequence, other than other (null: any); null when none.
S_ML_* lastLinkedMolecule(const S_VASE* sequence, const S_ML_* other);
// The residue at index k (from 0) of ml counted over its amino-acid and
// nucleotide residues; null for a null molecule or k out of range.
S_RE_* rebynum(const S_ML_* ml, int k);
// Askg: changes nothing; the call, its arguments dropped, stands for the
// integer 1. Returns 1.
int f_aSKG(S_CMWD* w);

#endif
