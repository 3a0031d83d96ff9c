// The built-in function Distance: how far apart arrays, strings,
// sequences, alignments, matrix rows, point sets, atom selections,
// chemicals, bit sets, bit keys and the points of graphics objects are.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_FDISTANCE_H
#define VKB_ENGINE_FUNCTIONS_TEXT_FDISTANCE_H

struct S_CMWD;
struct S_VAAL;
struct S_VADBAY;
struct S_VAMT;
struct S_CMMT;
struct S_VASE;
struct S_VAPTAY;
struct S_VASTAY;

// Tries the forms in their fixed order; arguments of none: "[1469] wrong
// arguments. " with the syntax. The tree forms answer "not supported in
// this configuration". 1, or 0 after a message, an interrupt or a silent
// failure.
int f_dISTANCE(S_CMWD* w);

// Distance's "[1469] wrong arguments. %s" with its syntax; 0.
int distanceWrongArguments();

// The result of a Distance form: a scratch rows x cols matrix, or a scratch
// real array of n (its failure reports the wrong-arguments message), set
// as the word's value; null when it cannot be made.
namespace fdistance {
S_VAMT* matrix(S_CMWD* w, int rows, int cols);
S_VADBAY* reals(S_CMWD* w, int n);
// A real result, determined; 1.
int real(S_CMWD* w, double v);
// The shell's first residue comparison matrix, read from its file when
// none is loaded; null when it cannot be had.
const S_CMMT* comparison();
}  // namespace fdistance

// Score's bit-key forms: the similarities of Distance's key form; -1 when
// the arguments are not keys, -2 (words taken) for another keyword.
int scoreKeyForms(S_CMWD* w);

// The forms of sequences, alignments and chemicals (fdistanceseq.cpp):
// 1, or 0 after a message or interrupt; -1 when the arguments fit none.
namespace fdistanceseq {
int sequenceForms(S_CMWD* w);
// The nucleotide distance of two sequences with a mismatch cap.
double nucleotide(const S_VASE* a, const S_VASE* b, int cap);
}  // namespace fdistanceseq

#endif
