// Text files of real values: real arrays (".rar"), matrices (".mat") and
// sequence profiles in the GCG profile layout (".prf"), each opening its
// own file, and the residue comparison matrices printed to the output
// channel in the layout their reader reads.
#ifndef VKB_ENGINE_PROJECTFILE_REALTEXT_H
#define VKB_ENGINE_PROJECTFILE_REALTEXT_H

struct S_VADBAY;
struct S_VAMT;
struct S_VAPF;

// The writers take their options and file name from the current command
// (append or add, up to two strings for arrays and matrices, one for
// profiles; number, or real for profiles); any other word left fails with
// the usage message. A null value writes every user variable of its kind.
// 1 after writing, 0 after a message or when the file cannot be opened.
int wrRarray(S_VADBAY* array);
int wrMatrix(S_VAMT* matrix);
int wrProfile(S_VAPF* profile);

// The loaded comparison matrices through wrou, each with the fewest
// decimals (0 to 2) that show its values and those before it. 1, or 0
// with [2785] when none are loaded.
int wr_aacmmt();

// Raises *p (below 2) until 10^p * v lies within 0.05 of a whole number;
// true while *p is still below 2.
int n_prec(double v, int* p);

#endif
