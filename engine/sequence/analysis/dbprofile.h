// The profile and sequence scan of the database search (pafida) on the
// scan frame: the length filter, the 4-residue word filter of the option
// fast, the aligner on every entry and query that pass, margins, the
// matched stretch and the option unique; and the accessibility weights
// the option area aligns with (Fac, prepFacc).
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_DBPROFILE_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_DBPROFILE_H

struct S_VADBAY;

// ---- query state, set by the command before a scan (with the frame's
// seli, pafida_nse, pafida_se1 and pafida_l1: codes 0 ... 25 for A ... Z,
// 26 for '*' and '-')

// pafida_mt[q]: the query's 26 x Lq score matrix, letter-major: letter a
// against query position k at a x Lq + k.
extern float** pafida_mt;
// The longest query length.
extern int lemx1;
// Option fast (1: on) and its speed; option unique.
extern int vxFaFiDa;
extern int speedFiDa;
extern int vxUqFiDa;

// The run-time statistics accumulator the aligner adds every comparison
// to (six sums); the command clears it before the scan.
extern double pafida_stat[6];

// ---- accessibility weights

// The weight of each accessibility byte, used with the option area.
extern float Fac[256];
// The accessibility function's parameters A, B, C and E as prepFacc last
// set them (Faccx and FaccE read them, engine/functions/objects/pairscore.h).
struct S_FACC {
  double A, B, C, E;
};
extern S_FACC facc;

// Sets facc from the first four values of
// accFunction, then from the values of array in the same order, as many as
// it has (at most four); array may be null.
void prepFacc(const S_VADBAY* array);
// Fills Fac: 1.0 for bytes 0 ... 32, Faccx((c - 33) / 93.99) for 33 ...
// 127 and the weight of 127 above (prepFacc with no array first).
void prepFac();

// ---- the scan

// The speed of the option fast: 20 bare (given 0), else floor(0.8 x n)
// for n in 0 ... 99, 0 below, 79 from 100 on.
int fastSpeed(int given, int n);
// Scans the database with the queries; hits enter the hit list by cehi.
// 1 when every entry was compared, 0 when the scan stopped early (its
// message given) or an interrupt ended it.
int pafida();

#endif
