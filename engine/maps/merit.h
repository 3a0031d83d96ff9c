// make merit: the model-error parameters of a structure-factor table
// estimated shell by shell of resolution from its test reflections, and
// from them every reflection's figure of merit, weight D and expected phase
// error; with the Bessel-function forms and the per-reflection quality the
// estimation uses.
#ifndef VKB_ENGINE_MAPS_MERIT_H
#define VKB_ENGINE_MAPS_MERIT_H

struct S_VATB;

// Fills the real columns m, d and ep of the table (made when missing) from
// its columns h, k, l, test, fo, fc and rz in `zones` resolution zones (at
// most 100). 1, or 0 after the message; zones below 1 are refused.
int vkMkFom(S_VATB* table, long zones);

// I1(|x|)/I0(|x|) with the sign of x (polynomial forms, single precision).
float bessi1i0(float x);
// The same ratio, and in *i0 I0(x), multiplied by exp(-x) from 3.75 on.
float bessi1i02(float x, float* i0);
// ln I0(x).
float bessi0ln(float x);

// The figure of merit and the expected phase error in degrees of one
// reflection, centric or not, for X = t * Fo * Fc / epsilon.
void quality(int centric, double X, double* m, double* ep);

#endif
