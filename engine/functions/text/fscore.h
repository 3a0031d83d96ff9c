// The built-in function Score: overlaps of distributions, bit-key
// similarities, alignment scores and thresholds, threading of a sequence
// along residues, conservation, atom-pair potentials, prediction quality
// and the statistics of models and of predicted values.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_FSCORE_H
#define VKB_ENGINE_FUNCTIONS_TEXT_FSCORE_H

struct S_CMWD;

// Tries the forms in their fixed order; arguments of none: "[1617] wrong
// arguments. " with the syntax. 1, or 0 after a message or a silent
// failure.
int f_sCORE(S_CMWD* w);

// Score's "[1617] wrong arguments. %s" with its syntax; 0.
int scoreWrongArguments();

// A scratch real array of the n values as Score's result; its failure
// reports the wrong-arguments message. 1, or 0.
int scoreReals(S_CMWD* w, const double* v, unsigned long n);

// The overlap of two distributions: (pairs x > y less pairs x < y) / (n m),
// by a merge of the sorted values above 9999 pairs. n or m of 0: -2.
double scoreOverlap(const double* x, int n, const double* y, int m);

// The forms of sequences, alignments, selections and chemicals
// (fscoreseq.cpp): 1, or 0 after a message; -1 when none fits.
namespace fscoreseq {
int forms(S_CMWD* w);
}

#endif
