// Significance of pairwise alignment scores: the lookup of the score
// statistics of a comparison matrix and its gap penalties (fnStat), the
// extreme-value significance of an alignment (pP), and the distribution
// functions behind it: extreme-value, normal and inverse complementary
// error function.
#ifndef VKB_ENGINE_FUNCTIONS_OBJECTS_SCORESTAT_H
#define VKB_ENGINE_FUNCTIONS_OBJECTS_SCORESTAT_H

struct S_VAAL;
struct S_CMMTPA;

// The row of the shell's score statistics (sh->cmmtpa) for the matrix name
// (exact, case matters) nearest to the gap penalties, the first of equal
// distances. No row of that name: null, with [1369] unless quiet (only the
// lowest byte counts). Not exact: quiet gives null; otherwise warning
// [153] (l_warn) and the nearest row.
const S_CMMTPA* fnStat(int quiet, const char* matrix, double gapOpen, double gapExtension);

// The probability that a standardised score of unrelated sequences reaches
// z: 1 - exp(-exp(-1.618 z)), exactly 1 when 1.618 z is at most -4; pXval
// is minus its decimal logarithm (0 there), ivXval its inverse (1000 and
// -1000 outside the representable probabilities).
double Xval(double z);
double pXval(double z);
double ivXval(double p);

// The upper tail of the standard normal distribution and its inverse.
double Nval(double x);
double ivNval(double p);

// The x with erfc(x) = y for y in [0, 2]: 1000 and -1000 at the ends.
double ivErfc(double y);

// Sets Lmin to the shorter of the first two members and, for exactly two
// members with statistics for the current matrix and gapFunction (fnStat,
// not quiet), pP to pXval of the score standardised by the row's
// c9 + c10 Lmin and c11 + c12 Lmin: 1; otherwise pP 0 and 0.
int pP(S_VAAL* alignment);

#endif
