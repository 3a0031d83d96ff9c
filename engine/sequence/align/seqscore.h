// Quick similarity of two sequences without an alignment path: the score
// of a sequence against itself, the canonical order of a pair, the local
// alignment score with piecewise-linear gap costs and the end-gap-free
// global score. VekSequence (vksequence.h) applies them under the shell's
// comparison matrix and gap setting.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_SEQSCORE_H
#define VKB_ENGINE_SEQUENCE_ALIGN_SEQSCORE_H

class Sequence;

// Minus infinity of the score rows: half the largest double.
extern const double kScoreMinusInf;

// matrix[a][b]: rows of 27 floats indexed by residue code, first sequence
// by row. Codes outside 0..26 are scored as X (23).

// The sum of matrix[c][c] over the codes; 0 without codes.
double selfScore(const Sequence& s, const float* const* matrix);

// Fewer codes first; equal lengths by name (texts[0], missing as empty)
// in KivString order.
bool isOrdered(const Sequence& s1, const Sequence& s2);

// The best local score of a (length la) against b (length lb) with K gap
// pieces (1 or 2): p[0] opening cost, p[1] first slope, and for K = 2
// p[2] the length where the second piece takes over and p[3] its slope.
// 0 when either sequence is empty or has one residue.
double halignScore(const char* a, const char* b, int la, int lb, const float* const* matrix, int K,
                   const double* p);

// The best affine-gap score (a gap of n costs open + (n - 1) * ext) of an
// alignment of a and b with free end gaps; stores 0 into *out when given.
// Minus infinity when la = lb = 1 or either length is below 1.
double NW_score(const char* a, const char* b, int la, int lb, const float* const* matrix, double open,
                double ext, double* out);

#endif
