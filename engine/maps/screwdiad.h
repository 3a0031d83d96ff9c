// Screw-diad transforms: along an axis with a two-fold screw the
// coefficients obey G(-l) = (-1)^l conj G(l), so half of the synthesis of
// period 2n follows from one complex transform of length n. sdiad computes
// that half, inv21 inverts it; both work on every line of a layout record
// of the FFT kernels (engine/maps/fftkernels.h), in place, each line with
// n + 1 elements. 1, or 0 after an error message.
#ifndef VKB_ENGINE_MAPS_SCREWDIAD_H
#define VKB_ENGINE_MAPS_SCREWDIAD_H

// G(0..n) (G(n) real, its imaginary part not read) into
// S(z) = sum over l = -(n-1)..n of G(l) exp(-2 pi i l z / (2n)) for
// z = 0..n-1, and conj S(0) in element n. n must be even ([1211]).
int sdiad(float* x, float* y, int n, const int* d);
// S(0..n-1) into R(l) = 1/2 sum over z = 0..2n-1 of S(z) exp(-2 pi i l z / (2n))
// for l = 0..n, with S(z + n) = conj S(z); n even (not checked).
int inv21(float* x, float* y, int n, const int* d);

#endif
