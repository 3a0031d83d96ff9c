// The crystallographic FFT kernels: factoring, the decimation-in-frequency
// passes over every line of a layout record, the in-place digit-reversal
// permutation, and the real and Hermitian transforms built on the complex
// one. The loops over the lines are the innermost loops of every butterfly,
// so each rotation is computed once per position and pass and applied to
// all lines, and unit-stride line loops vectorise.
#include "engine/maps/fftkernels.h"

#include <cmath>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"

namespace fftkernels {

const double kPi = 3.14159265358979323846;
const float kHalfRoot = 0.70710677f;  // sqrt(1/2)
const int kPlaces = 14;                // entries of a factor list before its 0

// exp(-2 pi i j / len) as (c, s), in single precision.
inline void rotation(int j, int len, float* c, float* s) {
  float sn, cs;
  sincosf(static_cast<float>(2.0 * kPi * j / len), &sn, &cs);
  *c = cs, *s = -sn;
}

// (a + ib) * (c + is) into (a, b).
inline void rotate(float& a, float& b, float c, float s) {
  const float t = a * c - b * s;
  b = a * s + b * c;
  a = t;
}

// The powers w^1 .. w^k of the rotation (c[1], s[1]) by complex products.
inline void powers(float* c, float* s, int k) {
  c[0] = 1, s[0] = 0;
  for (int q = 2; q <= k; q++) {
    c[q] = c[q - 1] * c[1] - s[q - 1] * s[1];
    s[q] = c[q - 1] * s[1] + s[q - 1] * c[1];
  }
}

// Runs the butterfly bf(x, y, o, c, s, rot) for every position j of every
// block of p * m elements and every line o; c, s hold the powers of the
// rotation of j (j = 0 passes rot = false so that no multiplication is
// done).
template <int P, class B>
inline void eachPosition(int n, int m, const int* d, float* x, float* y, B bf) {
  const long len = static_cast<long>(n) * d[1], step = static_cast<long>(P) * m * d[1];
  float c[P] = {}, s[P] = {};
  for (int j = 0; j < m; j++) {
    if (j) {
      rotation(j, P * m, &c[1], &s[1]);
      powers(c, s, P - 1);
    }
    const long jo = static_cast<long>(j) * d[1] + 1;
    for (long k0 = 0; k0 < len; k0 += step) {
      if (j)
        eachLineXY(d, k0 + jo, x, y, [&](float* xx, float* yy, long o) { bf(xx, yy, o, c, s, true); });
      else
        eachLineXY(d, k0 + jo, x, y, [&](float* xx, float* yy, long o) { bf(xx, yy, o, c, s, false); });
    }
  }
}

// The passes of the pass list over d; talk prints the progress lines.
int runPasses(int n, const int* pass, const int* d, float* x, float* y, int talk) {
  int m = n;
  for (int i = 0; i < kPlaces && pass[i]; i++) {
    const int f = pass[i];
    // A radix that does not divide what is left would step the blocks past
    // the end of the lines.
    if (f < 1 || m % f) {
      wrer("[1210] transfer error detected in mdftkd");
      return 0;
    }
    m /= f;
    if (talk) wrou("~~mdftkd~> p=%d\n", f);
    const int span = d[1] * m;
    switch (f) {
      case 1: break;
      case 2: r2cftk(n, m, span, x, y, d); break;
      case 3: r3cftk(n, m, span, x, y, d); break;
      case 4: r4cftk(n, m, span, x, y, d); break;
      case 5: r5cftk(n, m, span, x, y, d); break;
      case 8: r8cftk(n, m, span, x, y, d); break;
      case 7:
      case 11:
      case 13:
      case 17:
      case 19: rpcftk(n, m, f, span, x - span, y - span, d); break;
      default: wrer("[1210] transfer error detected in mdftkd"); return 0;
    }
  }
  return 1;
}

// Floats a block of lines may cover so that all passes over it stay in the
// second-level cache.
const long kBlockFloats = 1L << 16;

// Calls fn(sub, offset) for blocks of the lines of d small enough to stay
// in cache, sub being the layout record of the block and offset its first
// line: all lines when they fit, else groups of outer lines, or runs of
// inner lines of one outer line when one outer line alone is too big.
// Stops at the first fn that returns 0.
template <class F>
int eachBlock(const int* d, int n, F fn) {
  const long d3 = d[2] > 0 ? d[2] : (d[0] > 0 ? d[0] : 1), d5 = d[4] > 0 ? d[4] : (d[3] > 0 ? d[3] : 1);
  const long outer = (d[0] + d3 - 1) / d3, inner = (d[3] + d5 - 1) / d5;
  // Sizes compared in double: the product of the counts may pass 2^63.
  const long perLine = 2L * n;
  const double lineFloats = static_cast<double>(perLine) * inner;
  if (outer <= 0 || inner <= 0 || lineFloats * outer <= kBlockFloats) return fn(d, 0L);
  if (lineFloats <= kBlockFloats) {
    const long group = kBlockFloats / (perLine * inner) * d3;
    for (long u0 = 0; u0 < d[0]; u0 += group) {
      const long rest = d[0] - u0;
      const int sub[5] = {static_cast<int>(rest < group ? rest : group), d[1], static_cast<int>(d3), d[3],
                          static_cast<int>(d5)};
      if (!fn(sub, u0)) return 0;
    }
    return 1;
  }
  const long run = (kBlockFloats / perLine < 16 ? 16 : kBlockFloats / perLine) * d5;
  for (long u0 = 0; u0 < d[0]; u0 += d3)
    for (long v0 = 0; v0 < d[3]; v0 += run) {
      const long rest = d[3] - v0;
      const int sub[5] = {1, d[1], 1, static_cast<int>(rest < run ? rest : run), static_cast<int>(d5)};
      if (!fn(sub, u0 + v0)) return 0;
    }
  return 1;
}

// A factored length for the complex transform, and whether progress lines
// are printed.
struct Plan {
  int n, pass[15], sym[15], unsym[15], sq, bug;
};

// Factors n; 0 after [1207].
int makePlan(int n, Plan* p) {
  p->n = n;
  if (!srfp(n, 19, 8, p->pass, p->sym, &p->sq, p->unsym)) {
    wrer("[1207] invalid number of points for FFT (n=%d)", n);
    return 0;
  }
  p->bug = settingOn("l_bug");
  if (p->bug) wrou("~~srfp~~~> done\n");
  return 1;
}

// The passes and the permutation over the lines of d; *talk prints the
// pass lines once (the first block of a split transform).
int transformLines(const Plan& p, const int* d, float* x, float* y, int* talk) {
  const int ok = runPasses(p.n, p.pass, d, x, y, *talk);
  *talk = 0;
  if (ok) diprp(p.n, p.sym, p.sq, p.unsym, d, x, y);
  return ok;
}

// The closing progress lines of a complex transform.
int finish(const Plan& p, int ok) {
  if (p.bug) wrou("~~mdftkd~> done\n");
  if (ok && p.bug) wrou("~~diprp~~> done\n");
  return ok;
}

// R(0..n) from the complex transform C of the even and odd terms, and the
// two real ends, over the lines of d.
void unscramble(int n, const int* d, float* x, float* y) {
  const long d2 = d[1];
  for (int k = 1; n >= 2 && k <= n / 2; k++) {
    float sn, cs;
    sincosf(static_cast<float>(kPi * k / n), &sn, &cs);
    const long dist = (n - 2L * k) * d2;
    eachLine(d, k * d2 + 1, [=](long a) {
      const long b = a + dist;
      const float X = x[a], Y = y[a], V = x[b], W = y[b];
      const float e = 0.5f * (X + V), dd = 0.5f * (X - V), s = 0.5f * (Y + W), w = 0.5f * (W - Y);
      const float re = s * cs - dd * sn, im = -dd * cs - s * sn;
      x[a] = e + re, x[b] = e - re;
      y[a] = im - w, y[b] = w + im;
    });
  }
  const long last = n * d2;
  eachLine(d, 1, [=](long a) {
    const float r0 = x[a], r1 = y[a];
    x[a + last] = r0 - r1, y[a + last] = 0;
    x[a] = r0 + r1, y[a] = 0;
  });
}

// The Hermitian pre-combination before the complex transform, over the
// lines of d.
void precombine(int n, const int* d, float* x, float* y) {
  eachLine(d, 1, [=](long a) {
    const float h0 = x[a], hn = y[a];
    x[a] = h0 + hn, y[a] = h0 - hn;
  });
  const long d2 = d[1];
  for (int k = 1; n >= 2 && k <= n / 2; k++) {
    float sn, cs;
    sincosf(static_cast<float>(kPi * k / n), &sn, &cs);
    const long dist = (n - 2L * k) * d2;
    eachLine(d, k * d2 + 1, [=](long a) {
      const long b = a + dist;
      const float Y = x[a], V = y[a], W = x[b], X = y[b];
      const float z = (Y - W) * sn - (V + X) * cs, q = (Y - W) * cs + (V + X) * sn;
      x[a] = Y + W + z, x[b] = Y + W - z;
      y[a] = q + (V - X), y[b] = q - (V - X);
    });
  }
}

// Swaps elements at positions a and b (from 1) of every line.
inline void swapLines(const int* d, long a, long b, float* x, float* y) {
  const long dist = b - a;
  eachLineXY(d, a, x, y, [=](float* xx, float* yy, long o) {
    float t = xx[o];
    xx[o] = xx[o + dist], xx[o + dist] = t;
    t = yy[o];
    yy[o] = yy[o + dist], yy[o + dist] = t;
  });
}

}  // namespace fftkernels

int srfp(int n, int maxf, int max2, int* pass, int* sym, int* sqprod, int* unsym) {
  for (int i = 0; i <= fftkernels::kPlaces; i++) pass[i] = sym[i] = unsym[i] = 0;
  *sqprod = 1;
  if (n < 2) return 1;
  int paired[fftkernels::kPlaces], single[fftkernels::kPlaces], np = 0, ns = 0;
  int r = n, f = 2;
  while (r > 1) {
    while (r % f) {
      if (++f > maxf) {
        wrer("[1208] largest factor exceeds %d, n = %d", maxf, n);
        return 0;
      }
    }
    const bool pair = (r / f) % f == 0;
    if (2 * np + ns + (pair ? 2 : 1) > fftkernels::kPlaces) {
      wrer("[1209] factor count exceeds %d, n = %d", fftkernels::kPlaces, n);
      return 0;
    }
    if (pair) {
      paired[np++] = f, *sqprod *= f, r /= f * f;
    } else {
      single[ns++] = f, r /= f;
    }
  }
  int k = 0, ks = 0;
  for (int i = np - 1; i >= 0; i--) pass[k++] = sym[ks++] = paired[i];
  for (int i = 0; i < ns; i++) pass[k++] = single[i];
  if (np && ns) sym[ks++] = n / (*sqprod * *sqprod);
  for (int i = 0; i < np; i++) pass[k++] = sym[ks++] = paired[i];
  if (ns >= 2)
    for (int i = 0; i < ns; i++) unsym[i] = single[i];
  // Runs of 2s become passes of 2, 4 or 8 with placeholders of 1.
  for (int i = 0; i < k;) {
    if (pass[i] != 2) {
      i++;
      continue;
    }
    int prod = 1;
    for (; i < k && pass[i] == 2; i++) {
      prod *= 2;
      pass[i] = 1;
      if (prod >= max2 || i + 1 >= k || pass[i + 1] != 2) {
        pass[i] = prod;
        prod = 1;
      }
    }
  }
  return 1;
}

int mdftkd(int n, const int* pass, const int* d, float* x, float* y) {
  return fftkernels::runPasses(n, pass, d, x, y, settingOn("l_bug"));
}

int r2cftk(int n, int m, int span, float* x, float* y, const int* d) {
  fftkernels::eachPosition<2>(n, m, d, x, y, [=](float* x, float* y, long i, const float* c, const float* s, bool rot) {
    const long i1 = i + span;
    const float ar = x[i], ai = y[i], br = x[i1], bi = y[i1];
    float tr = ar - br, ti = ai - bi;
    x[i] = ar + br, y[i] = ai + bi;
    if (rot) fftkernels::rotate(tr, ti, c[1], s[1]);
    x[i1] = tr, y[i1] = ti;
  });
  return 1;
}

int r3cftk(int n, int m, int span, float* x, float* y, const int* d) {
  const float h = 0.8660254f;  // sin(2 pi / 3); cos(2 pi / 3) is -1/2
  fftkernels::eachPosition<3>(n, m, d, x, y, [=](float* x, float* y, long i, const float* c, const float* s, bool rot) {
    const long i1 = i + span, i2 = i1 + span;
    const float a0r = x[i], a0i = y[i];
    const float pr = x[i1] + x[i2], pi = y[i1] + y[i2];
    const float mr = h * (x[i1] - x[i2]), mi = h * (y[i1] - y[i2]);
    const float er = a0r - 0.5f * pr, ei = a0i - 0.5f * pi;
    float b1r = er + mi, b1i = ei - mr, b2r = er - mi, b2i = ei + mr;
    x[i] = a0r + pr, y[i] = a0i + pi;
    if (rot) {
      fftkernels::rotate(b1r, b1i, c[1], s[1]);
      fftkernels::rotate(b2r, b2i, c[2], s[2]);
    }
    x[i1] = b1r, y[i1] = b1i, x[i2] = b2r, y[i2] = b2i;
  });
  return 1;
}

int r4cftk(int n, int m, int span, float* x, float* y, const int* d) {
  fftkernels::eachPosition<4>(n, m, d, x, y, [=](float* x, float* y, long i, const float* c, const float* s, bool rot) {
    const long i1 = i + span, i2 = i1 + span, i3 = i2 + span;
    const float s0r = x[i] + x[i2], s0i = y[i] + y[i2], d0r = x[i] - x[i2], d0i = y[i] - y[i2];
    const float s1r = x[i1] + x[i3], s1i = y[i1] + y[i3], d1r = x[i1] - x[i3], d1i = y[i1] - y[i3];
    // Outputs 1, 2, 3 of the 4-point DFT go to slots 2, 1, 3.
    float b1r = d0r + d1i, b1i = d0i - d1r, b2r = s0r - s1r, b2i = s0i - s1i, b3r = d0r - d1i, b3i = d0i + d1r;
    x[i] = s0r + s1r, y[i] = s0i + s1i;
    if (rot) {
      fftkernels::rotate(b1r, b1i, c[1], s[1]);
      fftkernels::rotate(b2r, b2i, c[2], s[2]);
      fftkernels::rotate(b3r, b3i, c[3], s[3]);
    }
    x[i2] = b1r, y[i2] = b1i, x[i1] = b2r, y[i1] = b2i, x[i3] = b3r, y[i3] = b3i;
  });
  return 1;
}

int r5cftk(int n, int m, int span, float* x, float* y, const int* d) {
  const float c1 = 0.30901699f, c2 = -0.80901699f;  // cos(2 pi / 5), cos(4 pi / 5)
  const float s1 = 0.95105652f, s2 = 0.58778525f;   // sin(2 pi / 5), sin(4 pi / 5)
  fftkernels::eachPosition<5>(n, m, d, x, y, [=](float* x, float* y, long i, const float* c, const float* s, bool rot) {
    const long i1 = i + span, i2 = i1 + span, i3 = i2 + span, i4 = i3 + span;
    const float a0r = x[i], a0i = y[i];
    const float p1r = x[i1] + x[i4], p1i = y[i1] + y[i4], m1r = x[i1] - x[i4], m1i = y[i1] - y[i4];
    const float p2r = x[i2] + x[i3], p2i = y[i2] + y[i3], m2r = x[i2] - x[i3], m2i = y[i2] - y[i3];
    const float e1r = a0r + c1 * p1r + c2 * p2r, e1i = a0i + c1 * p1i + c2 * p2i;
    const float e2r = a0r + c2 * p1r + c1 * p2r, e2i = a0i + c2 * p1i + c1 * p2i;
    const float f1r = s1 * m1r + s2 * m2r, f1i = s1 * m1i + s2 * m2i;  // b1 = e1 - i f1
    const float f2r = s2 * m1r - s1 * m2r, f2i = s2 * m1i - s1 * m2i;  // b2 = e2 - i f2
    float b1r = e1r + f1i, b1i = e1i - f1r, b4r = e1r - f1i, b4i = e1i + f1r;
    float b2r = e2r + f2i, b2i = e2i - f2r, b3r = e2r - f2i, b3i = e2i + f2r;
    x[i] = a0r + p1r + p2r, y[i] = a0i + p1i + p2i;
    if (rot) {
      fftkernels::rotate(b1r, b1i, c[1], s[1]);
      fftkernels::rotate(b2r, b2i, c[2], s[2]);
      fftkernels::rotate(b3r, b3i, c[3], s[3]);
      fftkernels::rotate(b4r, b4i, c[4], s[4]);
    }
    x[i1] = b1r, y[i1] = b1i, x[i2] = b2r, y[i2] = b2i, x[i3] = b3r, y[i3] = b3i, x[i4] = b4r, y[i4] = b4i;
  });
  return 1;
}

int r8cftk(int n, int m, int span, float* x, float* y, const int* d) {
  const float h = fftkernels::kHalfRoot;
  fftkernels::eachPosition<8>(n, m, d, x, y, [=](float* x, float* y, long i, const float* c, const float* s, bool rot) {
    long at[8];
    for (int q = 0; q < 8; q++) at[q] = i + q * static_cast<long>(span);
    // Two 4-point DFTs of the even and the odd elements.
    const float a0r = x[at[0]] + x[at[4]], a0i = y[at[0]] + y[at[4]], d0r = x[at[0]] - x[at[4]],
                d0i = y[at[0]] - y[at[4]];
    const float a2r = x[at[2]] + x[at[6]], a2i = y[at[2]] + y[at[6]], d2r = x[at[2]] - x[at[6]],
                d2i = y[at[2]] - y[at[6]];
    const float a1r = x[at[1]] + x[at[5]], a1i = y[at[1]] + y[at[5]], d1r = x[at[1]] - x[at[5]],
                d1i = y[at[1]] - y[at[5]];
    const float a3r = x[at[3]] + x[at[7]], a3i = y[at[3]] + y[at[7]], d3r = x[at[3]] - x[at[7]],
                d3i = y[at[3]] - y[at[7]];
    const float e0r = a0r + a2r, e0i = a0i + a2i, e2r = a0r - a2r, e2i = a0i - a2i;
    const float e1r = d0r + d2i, e1i = d0i - d2r, e3r = d0r - d2i, e3i = d0i + d2r;
    const float o0r = a1r + a3r, o0i = a1i + a3i, o2r = a1r - a3r, o2i = a1i - a3i;
    float o1r = d1r + d3i, o1i = d1i - d3r, o3r = d1r - d3i, o3i = d1i + d3r;
    // The odd half rotated by w8^k = exp(-2 pi i k / 8), k = 1, 2, 3.
    const float t1r = h * (o1r + o1i), t1i = h * (o1i - o1r);
    const float t2r = o2i, t2i = -o2r;
    const float t3r = h * (o3i - o3r), t3i = -h * (o3r + o3i);
    float br[8], bi[8];
    br[0] = e0r + o0r, bi[0] = e0i + o0i, br[4] = e0r - o0r, bi[4] = e0i - o0i;
    br[1] = e1r + t1r, bi[1] = e1i + t1i, br[5] = e1r - t1r, bi[5] = e1i - t1i;
    br[2] = e2r + t2r, bi[2] = e2i + t2i, br[6] = e2r - t2r, bi[6] = e2i - t2i;
    br[3] = e3r + t3r, bi[3] = e3i + t3i, br[7] = e3r - t3r, bi[7] = e3i - t3i;
    if (rot)
      for (int q = 1; q < 8; q++) fftkernels::rotate(br[q], bi[q], c[q], s[q]);
    // Output q goes to the bit-reversed slot.
    static const int slot[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int q = 0; q < 8; q++) x[at[slot[q]]] = br[q], y[at[slot[q]]] = bi[q];
  });
  return 1;
}

int rpcftk(int n, int m, int p, int span, float* x, float* y, const int* d) {
  x += span, y += span;
  if (p < 3 || p > 19) return 0;
  const int h = (p - 1) / 2;
  // cos and sin of 2 pi j / p, and the table of j * k mod p that picks the
  // product terms of output k.
  float cp[19], sp[19];
  for (int j = 0; j < p; j++) {
    cp[j] = static_cast<float>(std::cos(2.0 * fftkernels::kPi * j / p));
    sp[j] = static_cast<float>(std::sin(2.0 * fftkernels::kPi * j / p));
  }
  unsigned char jk[10][10];
  for (int j = 1; j <= h; j++)
    for (int k = 1; k <= h; k++) jk[j][k] = static_cast<unsigned char>(j * k % p);
  const long len = static_cast<long>(n) * d[1], step = static_cast<long>(p) * m * d[1];
  float c[19] = {}, s[19] = {};
  for (int j = 0; j < m; j++) {
    if (j) {
      fftkernels::rotation(j, p * m, &c[1], &s[1]);
      fftkernels::powers(c, s, p - 1);
    }
    const long jo = static_cast<long>(j) * d[1] + 1;
    for (long k0 = 0; k0 < len; k0 += step)
      fftkernels::eachLine(d, k0 + jo, [&](long i) {
        float pr[10], pi[10], mr[10], mi[10];
        const float a0r = x[i], a0i = y[i];
        float sumr = a0r, sumi = a0i;
        for (int q = 1; q <= h; q++) {
          const long a = i + q * static_cast<long>(span), b = i + (p - q) * static_cast<long>(span);
          pr[q] = x[a] + x[b], pi[q] = y[a] + y[b], mr[q] = x[a] - x[b], mi[q] = y[a] - y[b];
          sumr += pr[q], sumi += pi[q];
        }
        x[i] = sumr, y[i] = sumi;
        for (int k = 1; k <= h; k++) {
          float er = a0r, ei = a0i, fr = 0, fi = 0;
          for (int q = 1; q <= h; q++) {
            const int t = jk[q][k];
            er += cp[t] * pr[q], ei += cp[t] * pi[q];
            fr += sp[t] * mr[q], fi += sp[t] * mi[q];
          }
          // Output k is e - i f, output p - k is e + i f.
          float bkr = er + fi, bki = ei - fr, bpr = er - fi, bpi = ei + fr;
          if (j) {
            fftkernels::rotate(bkr, bki, c[k], s[k]);
            fftkernels::rotate(bpr, bpi, c[p - k], s[p - k]);
          }
          const long a = i + k * static_cast<long>(span), b = i + (p - k) * static_cast<long>(span);
          x[a] = bkr, y[a] = bki, x[b] = bpr, y[b] = bpi;
        }
      });
  }
  return 1;
}

int diprp(int n, const int* sym, int sqprod, const int* unsym, const int* d, float* x, float* y) {
  // Paired factors: reversing the digits of the symmetric list is an
  // involution, so each position is swapped once with its partner. The
  // digits are counted like an odometer with the reversed index kept along.
  int len = 0;
  while (len < fftkernels::kPlaces && sym[len]) len++;
  if (len > 1) {
    long weight[fftkernels::kPlaces], rweight[fftkernels::kPlaces];
    int digit[fftkernels::kPlaces] = {0};
    long w = 1;
    for (int i = 0; i < len; i++) weight[i] = w, w *= sym[i];
    for (int i = 0; i < len; i++) rweight[i] = n / (weight[i] * sym[i]);
    long rev = 0;
    for (long k = 0; k < n; k++) {
      if (k < rev) fftkernels::swapLines(d, k * d[1] + 1, rev * d[1] + 1, x, y);
      for (int i = 0; i < len; i++) {
        if (++digit[i] < sym[i]) {
          rev += rweight[i];
          break;
        }
        digit[i] = 0;
        rev -= (sym[i] - 1) * rweight[i];
      }
    }
  }
  // Unpaired factors: the middle digit is reversed by following cycles.
  int nu = 0;
  while (nu < fftkernels::kPlaces && unsym[nu]) nu++;
  if (nu < 2) return 1;
  const long s = sqprod, mid = n / (s * s), top = n / s;
  auto image = [&](long c) {
    long r = 0, rest = c, w = mid;
    for (int i = 0; i < nu; i++) {
      w /= unsym[i];
      r += (rest % unsym[i]) * w;
      rest /= unsym[i];
    }
    return r;
  };
  for (long c = 1; c <= mid - 3; c++) {
    long u = image(c);
    while (u < c) u = image(u);
    if (u == c) continue;
    for (long b = 0; b < s; b++)
      for (long i = 0; i < s; i++) {
        const long a = c * s + i + b * top, e = u * s + i + b * top;
        fftkernels::swapLines(d, a * d[1] + 1, e * d[1] + 1, x, y);
      }
  }
  return 1;
}

int cmplft(float* x, float* y, int n, const int* d) {
  if (n <= 1) return 1;
  fftkernels::Plan p;
  if (!fftkernels::makePlan(n, &p)) return 0;
  int talk = p.bug;
  const int ok = fftkernels::eachBlock(
      d, n, [&](const int* sub, long o) { return fftkernels::transformLines(p, sub, x + o, y + o, &talk); });
  return fftkernels::finish(p, ok);
}

// The complex transform and the unscramble run block by block, so that the
// unscramble finds the lines still in cache.
int realft(float* x, float* y, int n, const int* d) {
  if (n <= 1) {
    fftkernels::unscramble(n, d, x, y);
    return 1;
  }
  fftkernels::Plan p;
  if (!fftkernels::makePlan(n, &p)) return 0;
  int talk = p.bug;
  const int ok = fftkernels::eachBlock(d, n, [&](const int* sub, long o) {
    if (!fftkernels::transformLines(p, sub, x + o, y + o, &talk)) return 0;
    fftkernels::unscramble(n, sub, x + o, y + o);
    return 1;
  });
  return fftkernels::finish(p, ok);
}

// The length is factored before the pre-combination, so that a refused
// length leaves the lines as they were.
int hermft(float* x, float* y, int n, const int* d) {
  if (n < 2) {
    fftkernels::precombine(n, d, x, y);
    return 1;
  }
  fftkernels::Plan p;
  if (!fftkernels::makePlan(n, &p)) return 0;
  int talk = p.bug;
  const int ok = fftkernels::eachBlock(d, n, [&](const int* sub, long o) {
    fftkernels::precombine(n, sub, x + o, y + o);
    return fftkernels::transformLines(p, sub, x + o, y + o, &talk);
  });
  return fftkernels::finish(p, ok);
}
