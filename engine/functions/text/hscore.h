// Raw scores of pairwise alignments and their standardised values under
// the score statistics of the current comparison matrix and gap costs.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_HSCORE_H
#define VKB_ENGINE_FUNCTIONS_TEXT_HSCORE_H

// L is the length of the shorter sequence. The statistics row is fnStat's
// (not quiet) for the current matrix and the first two values of
// gapFunction; with no row for the matrix every routine gives 0.
// z = (s - mean(L)) / sd(L), with mean(L) = c9 + c10 L and sd(L) = c11 + c12 L.
double hscoreNormalize(int L, double score);
// s = mean(L) + sd(L) z.
double hscoreDenormalize(int L, double z);
// sd(L).
double hscoreSigma(int L);
// The score whose extreme-value P-value is p.
double hscorePvalue(int L, double p);

#endif
