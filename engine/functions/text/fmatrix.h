// The built-in function Matrix: matrices from numbers, arrays, matrices,
// tables and vectors, and from profiles, the comparison matrix,
// alignments, selections, the boundary system, the conformation stack and
// graphics objects.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_FMATRIX_H
#define VKB_ENGINE_FUNCTIONS_TEXT_FMATRIX_H

struct S_CMWD;
struct S_VAAL;
struct S_VADBAY;
struct S_VAPF;
struct S_VASLAT;
struct S_VASLVA;

// Tries the 24 forms in their fixed order; arguments of none: "[1525]"
// with the syntax. 1, or 0 after a message (or a silent failure of the
// alignment forms without their stored data).
int f_mATRIX(S_CMWD* w);

// The forms of the biological and structural data (fmatrixbio.cpp); each
// stores its matrix in the word: 1, or 0 after a message.
namespace fmatrixbio {
int profile(S_CMWD* w, const S_VAPF* p);
int compMatrix(S_CMWD* w, const char* letters);
int alignmentDistances(S_CMWD* w, const S_VAAL* a);
int alignmentNumbers(S_CMWD* w, const S_VAAL* a);
int alignmentValues(S_CMWD* w, const S_VAAL* a, const S_VADBAY* r);
int boundary(S_CMWD* w);
int stackRmsd(S_CMWD* w);
int elasticNetwork(S_CMWD* w, const S_VASLAT* a);
int stackVariables(S_CMWD* w, const S_VASLVA* v);
}  // namespace fmatrixbio

#endif
