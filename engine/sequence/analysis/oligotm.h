// Melting temperatures and duplex free energies of DNA sequences given as
// text: the nearest-neighbour melting temperature of short oligonucleotides,
// the GC-content formula of long sequences, the choice between the two by a
// length limit, and the nearest-neighbour free energy of a duplex.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_OLIGOTM_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_OLIGOTM_H

// Returned for a sequence with a character other than A, C, G, T and N,
// an empty sequence, or a concentration that is not positive.
constexpr double OLIGOTM_ERROR = -999999.9999;

// Melting temperature in degrees Celsius of the duplex of seq (capitals A,
// C, G, T, N) at DNA concentration dna (nM) and salt concentration salt
// (mM), by nearest-neighbour enthalpies and entropies; OLIGOTM_ERROR for an
// invalid sequence or a concentration <= 0.
double oligotm(const char* seq, double dna, double salt);
// Melting temperature of the first n characters of seq by GC content (C,
// G, c and g count) at salt concentration salt (mM); start is not used.
// OLIGOTM_ERROR when n <= 0, n exceeds the text or salt <= 0.
double long_seq_tm(const char* seq, int start, int n, double salt);
// long_seq_tm over the whole of seq when it is longer than limit, else
// oligotm.
double seqtm(const char* seq, int limit, double dna, double salt);
// Nearest-neighbour free energy of the duplex of seq in kcal/mol (positive
// for a stable duplex); the sum in cal/mol in *sum when sum is given.
// OLIGOTM_ERROR (and *sum untouched) for an invalid or empty sequence,
// or when the sum does not fit an int.
double oligodg(const char* seq, int* sum = nullptr);
// oligodg of the last n characters of seq, or of all when it has fewer.
double end_oligodg(const char* seq, int n, int* sum = nullptr);
// Kept as an entry point; does nothing and returns 1.
int ViennaRNA();

#endif
