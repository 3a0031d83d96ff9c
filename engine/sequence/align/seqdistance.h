// Distances of sequences: edit distances of texts over a reusable work
// matrix, the Dayhoff evolutionary distance of a fraction of differing
// residues and its inverse, and the distance matrix of an alignment.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_SEQDISTANCE_H
#define VKB_ENGINE_SEQUENCE_ALIGN_SEQDISTANCE_H

struct S_VAAL;

// The most cells a work matrix may have; larger requests fail like an
// exhausted heap (message [3209], the no-memory flag set).
const long long kMaxWorkCells = 1LL << 26;

// A rows x columns work matrix of 32-bit integers, the rows pointing into
// one block; null when a dimension is 0 or below, above the cell limit or
// when memory runs out. freeMtmp frees it (null is ignored).
int** allocMtmp(int rows, int columns);
void freeMtmp(int** matrix);

// The unit-cost edit distance of the first la characters of a and the
// first lb of b (-1: the text's own length) over work, which must have
// la + 1 rows of lb + 1 cells; with null work a matrix is made and freed.
// -1 when no work matrix can be had.
int str_dist(const char* a, const char* b, int** work, int la, int lb);
// The edit distance d normalised: a length 0 gives 1; with e = d less the
// difference of the lengths (not below 0), kind 0 e / the shorter length,
// kind 1 e / lb, kind 2 d / the longer length, other kinds 1. -1 when no
// work matrix can be had.
float str_norm_dist(const char* a, const char* b, int** work, int la, int lb, int kind);

// The Dayhoff distance (units of 100 accepted point mutations) of a
// fraction p of differing residues, interpolated in the Dayhoff table: 0
// for p <= 0, 10 for p >= 1. The inverse maps a distance to the fraction,
// extrapolating the last step above 10.
float dayhoff_di(float p);
float dayhoff_di_inv(float d);

// Fills the alignment's nseq x nseq distance matrix (made when missing)
// with the Dayhoff distances of the members' identities over the shorter
// member's residues, 0 on the diagonal. 1, or 0 when memory runs out.
// Computing the matrix clears the alignment's due mark.
int al2WLdimt(S_VAAL* alignment);

// The most members whose distances a read fills at once: the matrix of a
// larger alignment (its cost grows with the square of the members) waits
// until it is asked for.
const int kReadDistanceMembers = 256;

// Marks the distance matrix of a freshly read alignment as due, to be
// made by al2WLdimt when first asked for; an alignment of at most
// kReadDistanceMembers members, or one that holds a matrix already, has
// it filled at once. 1, or 0 when memory runs out.
int markDistancesDue(S_VAAL* alignment);
// Computes the due distance matrix (al2WLdimt) when the mark still holds
// for the alignment's rows and it has no matrix, and clears the mark.
// Every reader of m1 calls it first. 1, or 0 when memory runs out.
int dueDistances(S_VAAL* alignment);
// Clears the mark: the matrix was freed or replaced, nothing is due.
void dropDueDistances(S_VAAL* alignment);

#endif
