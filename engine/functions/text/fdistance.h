// The built-in function Distance: how far apart arrays, strings,
// sequences, alignments, matrix rows, point sets, atom selections,
// chemicals, bit sets, bit keys and the points of graphics objects are.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_FDISTANCE_H
#define VKB_ENGINE_FUNCTIONS_TEXT_FDISTANCE_H

struct S_CMWD;
struct S_VAAL;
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
