// The crystallographic FFT kernels and the screw-diad transforms against
// direct double-precision sums: every 19-smooth length, lines of 2-D and
// 3-D blocks along each axis through the layout record, the real and
// Hermitian transforms, the factor lists, the refused lengths (data left as
// they were) and the progress lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include "engine/maps/fftkernels.h"
#include "engine/maps/screwdiad.h"
#include "tests/engine/testscript.h"

namespace fft_test {

using cplx = std::complex<double>;
const double kPi = 3.14159265358979323846;

class FftTest : public testscript::ScriptTest {
protected:
  // What a call printed and reported, drained.
  std::string said(const std::string& errors) { return testshell::drain(out) + testshell::drain(err) + errors; }
};

bool smooth(int n) {
  for (int p : {2, 3, 5, 7, 11, 13, 17, 19})
    while (n % p == 0) n /= p;
  return n == 1;
}

// sum z(t) exp(-2 pi i t k / n) for every k, through a table of the n
// roots (real arithmetic: the library's complex product checks for NaN).
std::vector<cplx> dft(const std::vector<cplx>& z) {
  const size_t n = z.size();
  std::vector<double> cr(n), ci(n), zr(n), zi(n);
  for (size_t k = 0; k < n; k++) {
    cr[k] = std::cos(2 * kPi * k / n), ci[k] = -std::sin(2 * kPi * k / n);
    zr[k] = z[k].real(), zi[k] = z[k].imag();
  }
  std::vector<cplx> out(n);
  // Plain pointers in the inner loop: an unoptimised build calls a
  // function for every vector subscript.
  const double *c = cr.data(), *s = ci.data(), *a = zr.data(), *b = zi.data();
  for (size_t k = 0; k < n; k++) {
    double sr = 0, si = 0;
    size_t at = 0;
    for (size_t t = 0; t < n; t++) {
      sr += a[t] * c[at] - b[t] * s[at];
      si += a[t] * s[at] + b[t] * c[at];
      at += k;
      if (at >= n) at -= n;
    }
    out[k] = cplx(sr, si);
  }
  return out;
}

std::vector<cplx> randomLine(std::mt19937& rng, int n) {
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<cplx> z(n);
  for (auto& v : z) v = cplx(u(rng), u(rng));
  return z;
}

double largest(const std::vector<cplx>& z) {
  double m = 0;
  for (const auto& v : z) m = std::max(m, std::abs(v));
  return m;
}

// The largest difference of got from want over the largest term of want.
double relError(const std::vector<cplx>& got, const std::vector<cplx>& want) {
  double e = 0;
  for (size_t k = 0; k < want.size(); k++) e = std::max(e, std::abs(got[k] - want[k]));
  return e / std::max(largest(want), 1e-300);
}

TEST_F(FftTest, FactorLists) {
  const struct {
    int n;
    std::vector<int> pass, sym, unsym;
    int sq;
  } cases[] = {
      {1, {}, {}, {}, 1},
      {2, {2}, {}, {}, 1},
      {7, {7}, {}, {}, 1},
      {32, {1, 1, 8, 1, 4}, {2, 2, 2, 2, 2}, {}, 4},
      {72, {3, 1, 1, 8, 3}, {3, 2, 2, 2, 3}, {}, 6},
      {6, {2, 3}, {}, {2, 3}, 1},
      {360, {3, 1, 4, 5, 2, 3}, {3, 2, 10, 2, 3}, {2, 5}, 6},
      {2 * 3 * 5 * 7 * 11, {2, 3, 5, 7, 11}, {}, {2, 3, 5, 7, 11}, 1},
      {4 * 9 * 19, {3, 2, 19, 2, 3}, {3, 2, 19, 2, 3}, {}, 6},
      {16384, {1, 1, 8, 1, 1, 8, 1, 1, 8, 1, 1, 8, 1, 4}, std::vector<int>(14, 2), {}, 128},
  };
  for (const auto& c : cases) {
    int pass[15], sym[15], unsym[15], sq = 0;
    ASSERT_EQ(srfp(c.n, 19, 8, pass, sym, &sq, unsym), 1) << c.n;
    auto list = [](const int* l) {
      std::vector<int> v;
      for (int i = 0; i < 15 && l[i]; i++) v.push_back(l[i]);
      return v;
    };
    EXPECT_EQ(list(pass), c.pass) << c.n;
    EXPECT_EQ(list(sym), c.sym) << c.n;
    EXPECT_EQ(list(unsym), c.unsym) << c.n;
    EXPECT_EQ(sq, c.sq) << c.n;
  }
}

// numpy.fft.fft in double precision of the lines written to in (lengths
// as int32, then the values as complex128), the spectra into out.
const char* kNumpyScript =
    "import sys, numpy as np\n"
    "raw = open(sys.argv[1], 'rb').read()\n"
    "count = int(np.frombuffer(raw[:4], np.int32)[0])\n"
    "lengths = np.frombuffer(raw[4:4 + 4 * count], np.int32)\n"
    "z = np.frombuffer(raw[4 + 4 * count:], np.complex128)\n"
    "out, at = [], 0\n"
    "for n in lengths:\n"
    "    out.append(np.fft.fft(z[at:at + n]))\n"
    "    at += n\n"
    "open(sys.argv[2], 'wb').write(np.concatenate(out).astype(np.complex128).tobytes())\n";

// Every 19-smooth length up to 4096 (and 1) against numpy, alternately as
// separate real and imaginary blocks and as interleaved pairs.
TEST_F(FftTest, EverySmoothLength) {
  ASSERT_EQ(access("/usr/bin/python3", X_OK), 0) << "the comparison needs /usr/bin/python3 with python3-numpy";
  std::mt19937 rng(11);
  std::vector<int> lengths;
  std::vector<cplx> input;
  for (int n = 1; n <= 4096; n++) {
    if (!smooth(n)) continue;
    lengths.push_back(n);
    // The values as the kernels get them, in single precision.
    for (const cplx& v : randomLine(rng, n))
      input.push_back(cplx(static_cast<float>(v.real()), static_cast<float>(v.imag())));
  }
  const std::string in = home + "/lines.bin", outName = home + "/spectra.bin", script = home + "/fft.py";
  {
    FILE* f = std::fopen(in.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const int count = static_cast<int>(lengths.size());
    std::fwrite(&count, 4, 1, f);
    std::fwrite(lengths.data(), 4, lengths.size(), f);
    std::fwrite(input.data(), sizeof(cplx), input.size(), f);
    std::fclose(f);
  }
  testshell::writeFile(script, kNumpyScript);
  ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + in + " " + outName).c_str()), 0)
      << "the comparison needs python3-numpy";
  std::vector<cplx> spectra(input.size());
  {
    FILE* f = std::fopen(outName.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fread(spectra.data(), sizeof(cplx), spectra.size(), f), spectra.size());
    std::fclose(f);
  }
  size_t at = 0;
  for (int n : lengths) {
    std::vector<float> block(2 * n);
    const bool pairs = n % 2;
    const int lay[5] = {1, pairs ? 2 : 1, 1, 1, 1};
    float* x = block.data() - 1;
    float* y = pairs ? block.data() : block.data() - 1 + n;
    for (int t = 0; t < n; t++) {
      x[1 + t * lay[1]] = static_cast<float>(input[at + t].real());
      y[1 + t * lay[1]] = static_cast<float>(input[at + t].imag());
    }
    ASSERT_EQ(cmplft(x, y, n, lay), 1) << n;
    std::vector<cplx> got(n), want(spectra.begin() + at, spectra.begin() + at + n);
    for (int t = 0; t < n; t++) got[t] = cplx(x[1 + t * lay[1]], y[1 + t * lay[1]]);
    EXPECT_LT(relError(got, want), 5e-6) << "n = " << n;
    at += n;
  }
  EXPECT_EQ(said(""), "");
}

// A block of complex values with extents e[0] (slowest) .. e[2] (fastest),
// as separate real and imaginary blocks or interleaved, transformed along
// one axis; a row range [r0, r1) of the outer axis limits the lines.
struct Block {
  int e[3];
  bool pairs;
  std::vector<float> data;
  long stride[3];  // floats between neighbours along each axis
  long size() const { return static_cast<long>(e[0]) * e[1] * e[2]; }
  float* x() { return data.data() - 1; }
  float* y() { return pairs ? data.data() : data.data() - 1 + size(); }
  void fill(std::mt19937& rng) {
    const long w = pairs ? 2 : 1;
    stride[2] = w, stride[1] = w * e[2], stride[0] = w * e[2] * e[1];
    std::uniform_real_distribution<float> u(-1, 1);
    data.resize(2 * size());
    for (auto& v : data) v = u(rng);
  }
  cplx at(long i, long j, long k) {
    const long p = 1 + i * stride[0] + j * stride[1] + k * stride[2];
    return cplx(x()[p], y()[p]);
  }
};

// The layout record that reaches every line along axis a, the two other
// axes as outer (u) and inner (v) loops, the outer one limited to rows
// [r0, r1); the offset of row r0 is returned in first.
void layoutAlong(const Block& b, int a, int r0, int r1, int* d, long* first) {
  int o = a == 0 ? 1 : 0, in = a == 2 ? 1 : 2;
  d[1] = static_cast<int>(b.stride[a]);
  d[2] = static_cast<int>(b.stride[o]);
  d[0] = static_cast<int>((r1 - r0) * b.stride[o]);
  d[4] = static_cast<int>(b.stride[in]);
  d[3] = static_cast<int>(b.e[in] * b.stride[in]);
  *first = r0 * b.stride[o];
}

TEST_F(FftTest, BlocksAlongEachAxis) {
  const struct {
    int e[3];
    bool pairs;
    int axis, r0, r1;  // rows of the outer axis transformed; r1 = -1: all
  } cases[] = {
      {{1, 12, 10}, true, 1, 0, -1},    // 2-D: columns of interleaved pairs
      {{1, 12, 10}, false, 2, 0, -1},   // 2-D: rows, separate blocks
      {{6, 10, 12}, true, 0, 0, -1},    // 3-D along each axis
      {{6, 10, 12}, true, 1, 0, -1},
      {{6, 10, 12}, false, 2, 0, -1},
      {{6, 10, 12}, true, 1, 2, 5},     // middle axis, only rows 2..4 of the slowest
      {{9, 14, 5}, false, 2, 3, 7},     // fastest axis, some rows
      {{64, 40, 48}, false, 0, 0, -1},  // more than a cache block: groups of lines
      {{8, 80, 64}, false, 0, 0, -1},   // one outer line too big: runs of inner lines
      {{8, 80, 64}, true, 0, 0, -1},
      {{48, 40, 90}, true, 2, 0, -1},
      {{45, 36, 21}, false, 1, 0, -1},
  };
  std::mt19937 rng(5);
  for (const auto& c : cases) {
    Block b{{c.e[0], c.e[1], c.e[2]}, c.pairs, {}, {}};
    b.fill(rng);
    const std::vector<float> before = b.data;
    const int a = c.axis, o = a == 0 ? 1 : 0, in = a == 2 ? 1 : 2;
    const int r1 = c.r1 < 0 ? b.e[o] : c.r1;
    int d[5];
    long first;
    layoutAlong(b, a, c.r0, r1, d, &first);
    std::vector<std::vector<cplx>> want;
    for (int r = c.r0; r < r1; r++)
      for (int v = 0; v < b.e[in]; v++) {
        std::vector<cplx> z(b.e[a]);
        for (int t = 0; t < b.e[a]; t++) {
          long idx[3];
          idx[a] = t, idx[o] = r, idx[in] = v;
          z[t] = b.at(idx[0], idx[1], idx[2]);
        }
        want.push_back(dft(z));
      }
    ASSERT_EQ(cmplft(b.x() + first, b.y() + first, b.e[a], d), 1);
    double e = 0;
    size_t line = 0;
    for (int r = c.r0; r < r1; r++)
      for (int v = 0; v < b.e[in]; v++, line++) {
        std::vector<cplx> got(b.e[a]);
        for (int t = 0; t < b.e[a]; t++) {
          long idx[3];
          idx[a] = t, idx[o] = r, idx[in] = v;
          got[t] = b.at(idx[0], idx[1], idx[2]);
        }
        e = std::max(e, relError(got, want[line]));
      }
    EXPECT_LT(e, 5e-6) << c.e[0] << "x" << c.e[1] << "x" << c.e[2] << " axis " << a;
    // Rows outside the range keep their values.
    long changed = 0;
    for (int r = 0; r < b.e[o]; r++) {
      if (r >= c.r0 && r < r1) continue;
      for (int t = 0; t < b.e[a]; t++)
        for (int v = 0; v < b.e[in]; v++) {
          long idx[3];
          idx[a] = t, idx[o] = r, idx[in] = v;
          const long p = idx[0] * b.stride[0] + idx[1] * b.stride[1] + idx[2] * b.stride[2];
          const long q = b.pairs ? p + 1 : p + b.size();
          changed += b.data[p] != before[p] || b.data[q] != before[q];
        }
    }
    EXPECT_EQ(changed, 0) << "axis " << a << " rows " << c.r0 << ".." << r1;
  }
}

// Real lines of 2n values, several rows of a block as the map transforms
// lay them out: interleaved (even, odd) pairs with room for n + 1 of them
// (rows as inner lines), or the even terms in one block and the odd ones in
// the next, n + 1 to a row (rows as outer lines).
TEST_F(FftTest, RealAndHermitianLines) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-1, 1);
  const struct {
    int n, rows;
    bool pairs;
  } cases[] = {{1, 5, true}, {2, 5, true}, {3, 5, false}, {4, 5, true}, {5, 5, false}, {6, 5, true},
               {7, 5, true}, {8, 5, false}, {9, 5, true}, {12, 5, false}, {16, 5, true}, {19, 5, false},
               {24, 5, true}, {45, 5, true}, {64, 5, false}, {90, 5, true}, {120, 5, false},
               // more lines than one cache block: runs of inner lines, groups of outer ones
               {64, 600, true}, {45, 900, true}, {64, 700, false}};
  for (const auto& c : cases) {
    const int n = c.n, rows = c.rows;
    const int step = c.pairs ? 2 : 1, line = c.pairs ? 2 * n + 2 : n + 1;
    std::vector<float> block(2 * rows * (n + 1), 7.f);
    float* x = block.data() - 1;
    float* y = c.pairs ? block.data() : block.data() - 1 + rows * (n + 1);
    auto at = [&](int i, int t) { return 1 + i * line + t * step; };
    const int T = rows * line;
    const int pairLayout[5] = {T, 2, T, T, line}, blockLayout[5] = {T, 1, line, 1, 1};
    const int* d = c.pairs ? pairLayout : blockLayout;
    std::vector<std::vector<double>> r(rows, std::vector<double>(2 * n));
    for (int i = 0; i < rows; i++)
      for (int t = 0; t < n; t++) {
        x[at(i, t)] = static_cast<float>(r[i][2 * t] = u(rng));
        y[at(i, t)] = static_cast<float>(r[i][2 * t + 1] = u(rng));
      }
    ASSERT_EQ(realft(x, y, n, d), 1) << n;
    double e = 0;
    for (int i = 0; i < rows; i++) {
      std::vector<cplx> z(2 * n), got(n + 1);
      for (int j = 0; j < 2 * n; j++) z[j] = r[i][j];
      std::vector<cplx> want = dft(z);
      want.resize(n + 1);
      for (int k = 0; k <= n; k++) got[k] = cplx(x[at(i, k)], y[at(i, k)]);
      e = std::max(e, relError(got, want));
      EXPECT_EQ(y[at(i, 0)], 0.f) << n;
      EXPECT_EQ(y[at(i, n)], 0.f) << n;
    }
    EXPECT_LT(e, 5e-6) << "realft n = " << n << (c.pairs ? " pairs" : " blocks");
    // Back: H(n) moves from x(n) to y(0); the transform of the spectrum
    // with the same negative exponent is 2n r(-j).
    for (int i = 0; i < rows; i++) y[at(i, 0)] = x[at(i, n)];
    ASSERT_EQ(hermft(x, y, n, d), 1) << n;
    e = 0;
    for (int i = 0; i < rows; i++)
      for (int j = 0; j < 2 * n; j++) {
        const float v = j % 2 ? y[at(i, j / 2)] : x[at(i, j / 2)];
        e = std::max(e, std::abs(v - 2 * n * r[i][(2 * n - j) % (2 * n)]));
      }
    EXPECT_LT(e / (2 * n), 5e-6) << "hermft round trip n = " << n << (c.pairs ? " pairs" : " blocks");
  }
}

// hermft on its own against the direct sum of a Hermitian spectrum, as
// separate blocks of real and imaginary parts.
TEST_F(FftTest, HermitianAgainstDirectSum) {
  std::mt19937 rng(8);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int n : {1, 2, 3, 10, 15, 32, 36, 77}) {
    std::vector<cplx> H(2 * n);
    H[0] = u(rng), H[n] = u(rng);
    for (int k = 1; k < n; k++) H[k] = cplx(u(rng), u(rng)), H[2 * n - k] = std::conj(H[k]);
    std::vector<float> block(2 * (n + 1));
    float *x = block.data() - 1, *y = block.data() - 1 + (n + 1);
    x[1] = static_cast<float>(H[0].real()), y[1] = static_cast<float>(H[n].real());
    for (int k = 1; k < n; k++) x[1 + k] = static_cast<float>(H[k].real()), y[1 + k] = static_cast<float>(H[k].imag());
    const int d[5] = {1, 1, 1, 1, 1};
    ASSERT_EQ(hermft(x, y, n, d), 1);
    std::vector<cplx> want = dft(H), got(2 * n);
    for (int t = 0; t < n; t++) got[2 * t] = x[1 + t], got[2 * t + 1] = y[1 + t];
    EXPECT_LT(relError(got, want), 5e-6) << "n = " << n;
  }
}

TEST_F(FftTest, LengthOne) {
  // Held in a vector: the kernels address the block from base - 1.
  std::vector<float> block = {3.f, -2.f, 9.f, 9.f};
  float* v = block.data();
  const int d[5] = {1, 2, 1, 1, 1};
  EXPECT_EQ(cmplft(v - 1, v, 1, d), 1);
  EXPECT_EQ(v[0], 3.f);
  EXPECT_EQ(v[1], -2.f);
  EXPECT_EQ(realft(v - 1, v, 1, d), 1);
  EXPECT_EQ(v[0], 1.f);
  EXPECT_EQ(v[1], 0.f);
  EXPECT_EQ(v[2], 5.f);
  EXPECT_EQ(v[3], 0.f);
}

TEST_F(FftTest, RefusedLengthsLeaveData) {
  const struct {
    int n;
    const char* reported;
  } cases[] = {
      {23, "[1208] largest factor exceeds 19, n = 23"},
      {46, "[1208] largest factor exceeds 19, n = 46"},
      {32768, "[1209] factor count exceeds 14, n = 32768"},
  };
  for (const auto& c : cases) {
    std::vector<float> block(2 * c.n + 2);
    for (size_t i = 0; i < block.size(); i++) block[i] = static_cast<float>(i % 17) - 8.f;
    const std::vector<float> before = block;
    const int d[5] = {1, 2, 1, 1, 1};
    int r = -1;
    std::string text = said(testshell::errorsOf([&] { r = cmplft(block.data() - 1, block.data(), c.n, d); }));
    EXPECT_EQ(r, 0) << c.n;
    const std::string second = "[1207] invalid number of points for FFT (n=" + std::to_string(c.n) + ")";
    const size_t first = text.find(c.reported);
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find(second, first == std::string::npos ? 0 : first), std::string::npos) << text;
    EXPECT_EQ(block, before) << c.n;
    text = said(testshell::errorsOf([&] { r = realft(block.data() - 1, block.data(), c.n, d); }));
    EXPECT_EQ(r, 0);
    EXPECT_EQ(block, before) << "realft " << c.n;
    text = said(testshell::errorsOf([&] { r = hermft(block.data() - 1, block.data(), c.n, d); }));
    EXPECT_EQ(r, 0);
    EXPECT_NE(text.find(second), std::string::npos) << text;
    EXPECT_EQ(block, before) << "hermft " << c.n;
  }
}

// 2^14 uses all fourteen places; outputs checked at a sample of k.
TEST_F(FftTest, LongestPowerOfTwo) {
  const int n = 16384;
  std::mt19937 rng(2);
  const std::vector<cplx> z = randomLine(rng, n);
  std::vector<float> block(2 * n);
  for (int t = 0; t < n; t++) block[2 * t] = static_cast<float>(z[t].real()), block[2 * t + 1] = static_cast<float>(z[t].imag());
  const int d[5] = {1, 2, 1, 1, 1};
  ASSERT_EQ(cmplft(block.data() - 1, block.data(), n, d), 1);
  double e = 0, big = 0;
  for (int k = 0; k < n; k += 97) {
    cplx sum = 0;
    for (int t = 0; t < n; t++) sum += z[t] * std::polar(1.0, -2 * kPi * (static_cast<long>(t) * k % n) / n);
    e = std::max(e, std::abs(cplx(block[2 * k], block[2 * k + 1]) - sum));
    big = std::max(big, std::abs(sum));
  }
  EXPECT_LT(e / big, 5e-6);
}

TEST_F(FftTest, ProgressLines) {
  setLogical("l_bug", 1);
  std::vector<float> block(2 * 72, 1.f);
  const int d[5] = {1, 2, 1, 1, 1};
  said("");
  ASSERT_EQ(cmplft(block.data() - 1, block.data(), 72, d), 1);
  EXPECT_EQ(said(""),
            "~~srfp~~~> done\n~~mdftkd~> p=3\n~~mdftkd~> p=1\n~~mdftkd~> p=1\n~~mdftkd~> p=8\n"
            "~~mdftkd~> p=3\n~~mdftkd~> done\n~~diprp~~> done\n");
  // A block split into runs of lines still prints each pass once.
  std::vector<float> big(2 * 8 * 8192, 1.f);
  const int db[5] = {1, 8192, 1, 8192, 1};
  ASSERT_EQ(cmplft(big.data() - 1, big.data() - 1 + 8 * 8192, 8, db), 1);
  EXPECT_EQ(said(""), "~~srfp~~~> done\n~~mdftkd~> p=1\n~~mdftkd~> p=1\n~~mdftkd~> p=8\n~~mdftkd~> done\n"
                      "~~diprp~~> done\n");
  setLogical("l_bug", 0);
}

// Pass lists srfp never makes: a radix without a kernel, and one that does
// not divide the length (its blocks would run past the lines).
TEST_F(FftTest, BadPassListsAreReported) {
  const int unknown[15] = {3, 6, 2}, notDividing[15] = {5, 8};
  for (const int* pass : {unknown, notDividing}) {
    std::vector<float> v(2 * 36, 1.f);
    const std::vector<float> before = v;
    const int d[5] = {1, 2, 1, 1, 1};
    int r = -1;
    std::string text = said(testshell::errorsOf([&] { r = mdftkd(36, pass, d, v.data() - 1, v.data()); }));
    EXPECT_EQ(r, 0) << pass[0];
    EXPECT_NE(text.find("[1210] transfer error detected in mdftkd"), std::string::npos) << text;
    if (pass == notDividing) {
      EXPECT_EQ(v, before);
    }
  }
}

// The half synthesis of period 2n of G(0..n) with G(-l) = (-1)^l conj G(l).
std::vector<cplx> halfSynthesis(const std::vector<cplx>& G, int n) {
  std::vector<cplx> S(n + 1);
  for (int z = 0; z <= n; z++) {
    cplx sum = 0;
    for (int l = -(n - 1); l <= n; l++) {
      const cplx g = l >= 0 ? G[l] : (l % 2 ? -1.0 : 1.0) * std::conj(G[-l]);
      sum += g * std::polar(1.0, -2 * kPi * l * z / (2 * n));
    }
    S[z] = sum;
  }
  return S;
}

// Lines of a block of rows, real and imaginary parts in separate blocks,
// each row n + 1 elements long.
struct Rows {
  int n, rows;
  std::vector<float> data;
  Rows(int n_, int rows_) : n(n_), rows(rows_), data(2 * rows_ * (n_ + 1)) {}
  float* x() { return data.data() - 1; }
  float* y() { return data.data() - 1 + rows * (n + 1); }
  cplx get(int r, int t) { return cplx(x()[1 + r * (n + 1) + t], y()[1 + r * (n + 1) + t]); }
  void set(int r, int t, cplx v) {
    x()[1 + r * (n + 1) + t] = static_cast<float>(v.real());
    y()[1 + r * (n + 1) + t] = static_cast<float>(v.imag());
  }
  void layout(int* d) const {
    d[0] = rows * (n + 1), d[1] = 1, d[2] = n + 1, d[3] = 1, d[4] = 1;
  }
};

TEST_F(FftTest, ScrewDiadCases) {
  // n = 2 with G(0) = 1: every S(z) is 1.
  {
    Rows b(2, 1);
    b.set(0, 0, 1.0);
    int d[5];
    b.layout(d);
    ASSERT_EQ(sdiad(b.x(), b.y(), 2, d), 1);
    for (int z = 0; z <= 2; z++) {
      EXPECT_NEAR(b.get(0, z).real(), 1.0, 1e-6) << z;
      EXPECT_NEAR(b.get(0, z).imag(), 0.0, 1e-6) << z;
    }
  }
  // n = 8 with G(1) = i: S(z) = 2i cos(2 pi z / 16), element 8 holds -2i;
  // the imaginary part stored with G(8) is not read.
  for (float junk : {0.f, 5.f}) {
    Rows b(8, 1);
    b.set(0, 1, cplx(0, 1));
    b.y()[1 + 8] = junk;
    int d[5];
    b.layout(d);
    ASSERT_EQ(sdiad(b.x(), b.y(), 8, d), 1);
    for (int z = 0; z <= 8; z++) {
      EXPECT_NEAR(b.get(0, z).real(), 0.0, 1e-5) << z;
      EXPECT_NEAR(b.get(0, z).imag(), z == 8 ? -2.0 : 2 * std::cos(2 * kPi * z / 16), 1e-5) << z;
    }
  }
}

// Random G with the screw relation on several rows: sdiad gives the half
// synthesis, inv21 after it n (-1)^l conj G(l).
TEST_F(FftTest, ScrewDiadRoundTrip) {
  std::mt19937 rng(21);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int n : {2, 4, 6, 8, 10, 12, 16, 18, 24, 30, 48, 90, 96}) {
    const int rows = 3;
    Rows b(n, rows);
    std::vector<std::vector<cplx>> G(rows, std::vector<cplx>(n + 1));
    for (int r = 0; r < rows; r++) {
      for (int l = 0; l <= n; l++) G[r][l] = cplx(u(rng), l == 0 || l == n ? 0.0 : u(rng));
      for (int l = 0; l <= n; l++) b.set(r, l, G[r][l]);
    }
    int d[5];
    b.layout(d);
    ASSERT_EQ(sdiad(b.x(), b.y(), n, d), 1) << n;
    double e = 0, big = 0;
    for (int r = 0; r < rows; r++) {
      const std::vector<cplx> S = halfSynthesis(G[r], n);
      for (int z = 0; z < n; z++) e = std::max(e, std::abs(b.get(r, z) - S[z]));
      e = std::max(e, std::abs(b.get(r, n) - std::conj(S[0])));
      big = std::max(big, largest(S));
    }
    EXPECT_LT(e / big, 2e-5) << "sdiad n = " << n;
    ASSERT_EQ(inv21(b.x(), b.y(), n, d), 1) << n;
    e = 0, big = 0;
    for (int r = 0; r < rows; r++)
      for (int l = 0; l <= n; l++) {
        const cplx want = static_cast<double>(n) * (l % 2 ? -1.0 : 1.0) * std::conj(G[r][l]);
        e = std::max(e, std::abs(b.get(r, l) - want));
        big = std::max(big, std::abs(want));
      }
    EXPECT_LT(e / big, 2e-5) << "inv21 n = " << n;
  }
}

// inv21 on any half S(0..n-1) against its sum over the whole period.
TEST_F(FftTest, InverseScrewDiadAgainstSum) {
  std::mt19937 rng(4);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int n : {2, 6, 8, 20, 40}) {
    Rows b(n, 1);
    std::vector<cplx> S(2 * n);
    for (int z = 0; z < n; z++) S[z] = cplx(u(rng), u(rng)), S[z + n] = std::conj(S[z]);
    for (int z = 0; z < n; z++) b.set(0, z, S[z]);
    b.set(0, n, cplx(9, 9));
    int d[5];
    b.layout(d);
    ASSERT_EQ(inv21(b.x(), b.y(), n, d), 1);
    std::vector<cplx> want = dft(S), got(n + 1);
    want.resize(n + 1);
    for (int l = 0; l <= n; l++) want[l] *= 0.5, got[l] = b.get(0, l);
    EXPECT_LT(relError(got, want), 2e-5) << "n = " << n;
  }
}

// An odd n is refused before anything changes; a length the complex
// transform refuses fails after the pairing steps with its messages.
TEST_F(FftTest, ScrewDiadRefusedLengths) {
  const struct {
    int n;
    const char* reported;
    bool untouched;
  } cases[] = {
      {7, "[1211] sdiad: n odd (7)", true},
      {1, "[1211] sdiad: n odd (1)", true},
      {46, "[1207] invalid number of points for FFT (n=46)", false},
  };
  for (const auto& c : cases) {
    Rows b(c.n, 2);
    for (size_t i = 0; i < b.data.size(); i++) b.data[i] = static_cast<float>(i) * 0.25f;
    const std::vector<float> before = b.data;
    int d[5];
    b.layout(d);
    int r = -1;
    std::string text = said(testshell::errorsOf([&] { r = sdiad(b.x(), b.y(), c.n, d); }));
    EXPECT_EQ(r, 0) << c.n;
    EXPECT_NE(text.find(c.reported), std::string::npos) << text;
    if (c.untouched) {
      EXPECT_EQ(b.data, before) << c.n;
    }
  }
}

}  // namespace fft_test
