// The mixed-radix crystallographic FFT kernels: one-dimensional transforms
// of every line of a multi-dimensional single-precision array in place
// (complex, real and Hermitian), the factoring of the length, the
// decimation-in-frequency passes of radix 2, 3, 4, 5, 8 and odd primes up
// to 19, and the digit-reversal permutation.
//
// Arrays are addressed from position 1: a caller whose values start at
// base passes base - 1 (interleaved pairs: x = base - 1, y = base). The
// layout record d holds five counts of floats: d[1] is the stride between
// the elements of a line, and element t of line (u, v) lies at
// t * d[1] + 1 + u + v for u = 0, d[2], ... below d[0] and v = 0, d[4], ...
// below d[3]. Every transform uses the negative exponent and no scaling.
// All routines return 1, or 0 after an error message.
#ifndef VKB_ENGINE_MAPS_FFTKERNELS_H
#define VKB_ENGINE_MAPS_FFTKERNELS_H

// Z(k) = sum z(t) exp(-2 pi i t k / n) of every line, in natural order.
int cmplft(float* x, float* y, int n, const int* d);
// The DFT of every real line of 2n values held as even terms in x and odd
// terms in y; R(0..n) into x(0..n), y(0..n) (y(0) = y(n) = 0).
int realft(float* x, float* y, int n, const int* d);
// The 2n real values of every Hermitian line given by H(0) in x(0), the
// real H(n) in y(0) and H(1..n-1); r(2t) into x(t), r(2t+1) into y(t).
int hermft(float* x, float* y, int n, const int* d);

// Factors n with prime factors up to maxf and merged powers of two up to
// max2 per pass: the pass list, the symmetric list (for the permutation),
// the product of the paired factors and the unpaired factors (when there
// are at least two). Each list has 15 places and ends with 0.
int srfp(int n, int maxf, int max2, int* pass, int* sym, int* sqprod, int* unsym);
// Runs the passes of the pass list in order over every line.
int mdftkd(int n, const int* pass, const int* d, float* x, float* y);
// One decimation-in-frequency pass of the radix in the name; m is the
// length still to be split and span = d[1] * m.
int r2cftk(int n, int m, int span, float* x, float* y, const int* d);
int r3cftk(int n, int m, int span, float* x, float* y, const int* d);
int r4cftk(int n, int m, int span, float* x, float* y, const int* d);
int r5cftk(int n, int m, int span, float* x, float* y, const int* d);
int r8cftk(int n, int m, int span, float* x, float* y, const int* d);
// A pass of odd prime radix p; x and y are given as x - span, y - span.
int rpcftk(int n, int m, int p, int span, float* x, float* y, const int* d);
// Puts the results of the passes in natural order, in place.
int diprp(int n, const int* sym, int sqprod, const int* unsym, const int* d, float* x, float* y);

// Tells the compiler that the lines of a loop never overlap (clang, which
// builds only the fuzzers here, would warn where it still cannot vectorise).
#if defined(__clang__)
#define VKB_FFT_LINES
#else
#define VKB_FFT_LINES _Pragma("GCC ivdep")
#endif

namespace fftkernels {

// Calls f(o) with the offset o = base + u + v of every line of d. A step
// that is not positive visits one line instead of looping for ever. The
// unit-stride form has no dependence between lines, which lets the
// compiler vectorise the butterfly across them.
template <class F>
inline void eachLine(const int* d, long base, F f) {
  const long d1 = d[0], d4 = d[3];
  const long d3 = d[2] > 0 ? d[2] : (d1 > 0 ? d1 : 1), d5 = d[4] > 0 ? d[4] : (d4 > 0 ? d4 : 1);
  for (long u = 0; u < d1; u += d3) {
    const long o = base + u;
    if (d5 == 1) {
VKB_FFT_LINES
      for (long v = 0; v < d4; v++) f(o + v);
    } else {
      for (long v = 0; v < d4; v += d5) f(o + v);
    }
  }
}

// The same walk handing the arrays to f(x, y, o): interleaved pairs
// (y = x + 1, inner step 2) get a loop the compiler sees as one array of
// pairs, so that it vectorises with interleaved loads and stores.
template <class F>
inline void eachLineXY(const int* d, long base, float* x, float* y, F f) {
  const long d1 = d[0], d4 = d[3];
  const long d3 = d[2] > 0 ? d[2] : (d1 > 0 ? d1 : 1), d5 = d[4] > 0 ? d[4] : (d4 > 0 ? d4 : 1);
  for (long u = 0; u < d1; u += d3) {
    const long o = base + u;
    if (d5 == 2 && y == x + 1) {
VKB_FFT_LINES
      for (long v = 0; v < d4; v += 2) f(x, x + 1, o + v);
    } else if (d5 == 1) {
VKB_FFT_LINES
      for (long v = 0; v < d4; v++) f(x, y, o + v);
    } else {
      for (long v = 0; v < d4; v += d5) f(x, y, o + v);
    }
  }
}

}  // namespace fftkernels

#endif
