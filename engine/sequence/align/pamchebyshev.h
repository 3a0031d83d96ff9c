// The built-in Chebyshev set of the Dayhoff substitution model: terms of
// 20 x 20 coefficients over 0 to 1000 PAM (written by
// tools/sequence/gen_pamchebyshev.py).
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_PAMCHEBYSHEV_H
#define VKB_ENGINE_SEQUENCE_ALIGN_PAMCHEBYSHEV_H

extern const int kPamChebyshevTerms;
extern const double kPamChebyshev[][20][20];

#endif
