// The P1 structure-factor transforms on maps made by make map: analysis and
// synthesis against direct sums in double precision and against numpy, in
// several sectioning orders, the round trip as a filter, the l = 0 Friedel
// averaging, the refused grids and cells, the limit clamp and the block
// growth.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/maps/sfp1.h"
#include "engine/maps/sftransforms.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "engine/shell/interp/nametable.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace sfp1_test {

typedef std::complex<double> cd;
const double kTwoPi = 6.283185307179586476925;

struct Limits {
  int h, k, l;
};

class SfP1Test : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 0);
    setLogical("l_bug", 0);
    setInteger("defSymGroup", 1);
  }
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
  // An empty whole-cell map made by make map.
  S_VAMP* makeMap(const char* name, const char* cell, const char* grid, const char* order) {
    run((std::string("make map ") + cell + " " + grid + " \"" + order + "\" name=\"" + name + "\"\n").c_str());
    int index = -1;
    if (fnimna(name, &index) != WD_MAP || index < 0) return nullptr;
    return &sh->vamp[index];
  }
  static int32_t word(const S_VAMP* m, int i) {
    int32_t v;
    std::memcpy(&v, static_cast<const char*>(m->fi) + 4 * i, 4);
    return v;
  }
  static float real(const S_VAMP* m, int i) {
    float v;
    std::memcpy(&v, static_cast<const char*>(m->fi) + 4 * i, 4);
    return v;
  }
  static void setWord(S_VAMP* m, int i, int32_t v) { std::memcpy(static_cast<char*>(m->fi) + 4 * i, &v, 4); }
  static int n(const S_VAMP* m, int axis) { return word(m, 7 + axis); }
  // The stored value at grid point (x, y, z), by the map's own order.
  static float& at(S_VAMP* m, int x, int y, int z) {
    const int g[3] = {x, y, z};
    long long o = 0, stride = 1;
    for (int s = 0; s < 3; s++) {
      const int axis = word(m, 16 + s) - 1;
      o += g[axis] * stride;
      stride *= word(m, s);
    }
    return m->grid[o];
  }
  static double volume(const S_VAMP* m) {
    const double ca = std::cos(real(m, 13)), cb = std::cos(real(m, 14)), cg = std::cos(real(m, 15));
    return double(real(m, 10)) * real(m, 11) * real(m, 12) * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
  }
  static void fillRandom(S_VAMP* m, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1, 2);
    for (int z = 0; z < n(m, 2); z++)
      for (int y = 0; y < n(m, 1); y++)
        for (int x = 0; x < n(m, 0); x++) at(m, x, y, z) = u(rng);
  }
  static std::vector<float> values(S_VAMP* m) {
    std::vector<float> v;
    for (int z = 0; z < n(m, 2); z++)
      for (int y = 0; y < n(m, 1); y++)
        for (int x = 0; x < n(m, 0); x++) v.push_back(at(m, x, y, z));
    return v;
  }
  // F(h,k,l) = (V/N) sum rho exp(+2 pi i h.x) over the values v (x fastest).
  static cd directF(const std::vector<float>& v, const int* g, double vol, int h, int k, int l) {
    cd s = 0;
    long long i = 0;
    for (int z = 0; z < g[2]; z++)
      for (int y = 0; y < g[1]; y++)
        for (int x = 0; x < g[0]; x++, i++)
          s += double(v[i]) * std::polar(1.0, kTwoPi * (double(h) * x / g[0] + double(k) * y / g[1] + double(l) * z / g[2]));
    return s * vol / (double(g[0]) * g[1] * g[2]);
  }
  // Every packed F of the limits by direct sums (l = 0 exactly symmetric).
  static std::vector<cd> directAll(const std::vector<float>& v, const int* g, double vol, Limits lim) {
    std::vector<cd> f;
    for (int k = -lim.k; k <= lim.k; k++)
      for (int h = -lim.h; h <= lim.h; h++)
        for (int l = 0; l <= lim.l; l++) f.push_back(directF(v, g, vol, h, k, l));
    return f;
  }
  // rho(x) = c sum F exp(-2 pi i h.x) over the packed factors and their
  // Friedel mates, with l = 0 taken as the pair average.
  static double directRho(const std::vector<cd>& f, Limits lim, const int* g, double c, int x, int y, int z) {
    double s = 0;
    size_t i = 0;
    for (int k = -lim.k; k <= lim.k; k++)
      for (int h = -lim.h; h <= lim.h; h++)
        for (int l = 0; l <= lim.l; l++, i++) {
          cd F = f[i];
          if (l == 0) {
            const cd mate = f[sfIndex001(-h, -k, 0, lim.h, lim.k, lim.l) / 2];
            F = (F + std::conj(mate)) / 2.0;
          }
          const cd e = std::polar(1.0, -kTwoPi * (double(h) * x / g[0] + double(k) * y / g[1] + double(l) * z / g[2]));
          // l > 0 adds the mate's conjugate term; l = 0 lists every (h, k).
          s += (l == 0 ? 1.0 : 2.0) * std::real(F * e);
        }
    return c * s;
  }
  static cd packed(const S_VAMP* m, int h, int k, int l, Limits lim) {
    const float* p = m->grid + sfIndex001(h, k, l, lim.h, lim.k, lim.l);
    return cd(p[0], p[1]);
  }
  // Runs f with the shell's channels and standard error captured.
  template <class F>
  int call(F f) {
    testing::internal::CaptureStderr();
    const int r = f();
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    return r;
  }
};

const char* kOrders[] = {"yxz", "zyx", "xzy"};

// The model map of one carbon atom (B 20) at (1, 2, 3) made by make map in
// "yxz" and in the default "zyx" order, analysed with {3,3,3}: numpy's
// factors of the stored grid, h along a*, k along b*, l along c*.
TEST_F(SfP1Test, AnalysisAgainstNumpy) {
  const std::string pdb = home + "/one.pdb";
  testshell::writeFile(pdb, "HETATM    1 C1   LIG A   1       1.000   2.000   3.000  1.00 20.00           C  \nEND\n");
  run(("read pdb \"" + pdb + "\" mute\n").c_str());
  ASSERT_NE(sh->cuob, nullptr) << reported;
  const Limits lim = {3, 3, 3};
  const char* orders[] = {"yxz", "", "xzy"};
  for (const char* order : orders) {
    run((std::string("make map {10. 12. 14.} 0.5 a_one. ") + (*order ? std::string("\"") + order + "\" " : "") +
         "name=\"m_y\"\n").c_str());
    int index = -1;
    ASSERT_EQ(fnimna("m_y", &index), WD_MAP) << order << reported;
    S_VAMP* m = &sh->vamp[index];
    const long long count = static_cast<long long>(word(m, 0)) * word(m, 1) * word(m, 2);
    ASSERT_EQ(count, 20LL * 24 * 28);
    const std::string raw = home + "/grid.f32";
    FILE* f = std::fopen(raw.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(m->grid, 4, static_cast<size_t>(count), f), static_cast<size_t>(count));
    std::fclose(f);
    char args[256];
    std::snprintf(args, sizeof args, " %s %d %d %d %d %d %d %.9g %d %d %d", raw.c_str(), word(m, 0), word(m, 1),
                  word(m, 2), word(m, 16), word(m, 17), word(m, 18), volume(m), lim.h, lim.k, lim.l);
    const std::string script = testsource::sourceDir() + "/tests/engine/maps/sfp1ref.py";
    FILE* p = popen(("/usr/bin/python3 " + script + args).c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::vector<cd> want;
    double re, im;
    while (std::fscanf(p, "%lf %lf", &re, &im) == 2) want.push_back(cd(re, im));
    ASSERT_EQ(pclose(p), 0) << "the reference needs numpy in /usr/bin/python3";
    ASSERT_EQ(want.size(), 7u * 7 * 4);
    ASSERT_EQ(call([&] { return map2factor001(m, lim.h, lim.k, lim.l); }), 1) << order << reported;
    size_t i = 0;
    double worst = 0;
    for (int k = -lim.k; k <= lim.k; k++)
      for (int h = -lim.h; h <= lim.h; h++)
        for (int l = 0; l <= lim.l; l++, i++) worst = std::max(worst, std::abs(packed(m, h, k, l, lim) - want[i]));
    EXPECT_LT(worst, 1e-4) << (*order ? order : "zyx") << " F000 " << want[sfIndex001(0, 0, 0, 3, 3, 3) / 2];
  }
}

// Analysis of a random 12 x 8 x 16 map in an oblique cell with {4,3,5}
// against direct sums, in three sectioning orders.
TEST_F(SfP1Test, AnalysisAgainstDirectSums) {
  const Limits lim = {4, 3, 5};
  for (const char* order : kOrders) {
    S_VAMP* m = makeMap("m_t", "{12. 8. 16. 80. 95. 105.}", "{12 8 16}", order);
    ASSERT_NE(m, nullptr) << order << reported;
    fillRandom(m, 7);
    const int g[3] = {n(m, 0), n(m, 1), n(m, 2)};
    const std::vector<cd> want = directAll(values(m), g, volume(m), lim);
    ASSERT_EQ(call([&] { return map2factor001(m, lim.h, lim.k, lim.l); }), 1) << order << reported;
    double worst = 0;
    size_t i = 0;
    for (int k = -lim.k; k <= lim.k; k++)
      for (int h = -lim.h; h <= lim.h; h++)
        for (int l = 0; l <= lim.l; l++, i++) worst = std::max(worst, std::abs(packed(m, h, k, l, lim) - want[i]));
    EXPECT_LT(worst, 2e-4 * std::abs(want[sfIndex001(0, 0, 0, lim.h, lim.k, lim.l) / 2])) << order;
    EXPECT_EQ(reported, "") << order;
  }
}

// Synthesis of random factors (l = 0 not symmetric) against the direct sum,
// with and without the 1/V scale, the map left in its own order.
TEST_F(SfP1Test, SynthesisAgainstDirectSums) {
  const Limits lim = {4, 3, 5};
  for (const char* order : kOrders)
    for (int scale = 0; scale <= 1; scale++) {
      S_VAMP* m = makeMap("m_t", "{12. 8. 16. 80. 95. 105.}", "{12 8 16}", order);
      ASSERT_NE(m, nullptr) << order << reported;
      std::mt19937 rng(11);
      std::uniform_real_distribution<float> u(-1, 1);
      std::vector<cd> f;
      for (long long i = 0; i < sfIndex001(lim.h, lim.k, lim.l, lim.h, lim.k, lim.l) / 2 + 1; i++) {
        const float re = u(rng), im = u(rng);
        m->grid[2 * i] = re, m->grid[2 * i + 1] = im;
        f.push_back(cd(re, im));
      }
      ASSERT_EQ(call([&] { return factor2map001(m, lim.h, lim.k, lim.l, scale); }), 1) << order << reported;
      const int g[3] = {n(m, 0), n(m, 1), n(m, 2)};
      const double c = scale ? 1 / volume(m) : 1;
      double worst = 0, big = 0;
      for (int z = 0; z < g[2]; z++)
        for (int y = 0; y < g[1]; y++)
          for (int x = 0; x < g[0]; x++) {
            const double want = directRho(f, lim, g, c, x, y, z);
            worst = std::max(worst, std::abs(at(m, x, y, z) - want));
            big = std::max(big, std::abs(want));
          }
      EXPECT_LT(worst, 1e-5 * big) << order << " scale " << scale;
    }
}

// A non-conjugate pair F(2,1,0), F(-2,-1,0) is replaced by its average: the
// map is 2 Re((2 - 0.5 i) exp(-i t)), t = 2 pi (2x/NX + y/NY).
TEST_F(SfP1Test, FriedelAverageOfTheZeroPlane) {
  const Limits lim = {3, 2, 2};
  S_VAMP* m = makeMap("m_t", "{12. 8. 16.}", "{12 8 16}", "yxz");
  ASSERT_NE(m, nullptr) << reported;
  const long long size = sfIndex001(lim.h, lim.k, lim.l, lim.h, lim.k, lim.l) + 2;
  std::fill(m->grid, m->grid + size, 0.f);
  float* a = m->grid + sfIndex001(2, 1, 0, lim.h, lim.k, lim.l);
  float* b = m->grid + sfIndex001(-2, -1, 0, lim.h, lim.k, lim.l);
  a[0] = 1, a[1] = 0.5f, b[0] = 3, b[1] = 1.5f;
  ASSERT_EQ(call([&] { return factor2map001(m, lim.h, lim.k, lim.l, 0); }), 1) << reported;
  double worst = 0;
  for (int z = 0; z < 16; z++)
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 12; x++) {
        const double t = kTwoPi * (2.0 * x / 12 + 1.0 * y / 8);
        worst = std::max(worst, std::abs(at(m, x, y, z) - 2 * (2 * std::cos(t) - 0.5 * std::sin(t))));
      }
  EXPECT_LT(worst, 1e-5);

  // The analysis leaves the zero plane exactly conjugate, F(0,0,0) real.
  fillRandom(m, 3);
  ASSERT_EQ(call([&] { return map2factor001(m, lim.h, lim.k, lim.l); }), 1) << reported;
  for (int k = -lim.k; k <= lim.k; k++)
    for (int h = -lim.h; h <= lim.h; h++) {
      EXPECT_EQ(packed(m, h, k, 0, lim), std::conj(packed(m, -h, -k, 0, lim))) << h << "," << k;
    }
  EXPECT_EQ(packed(m, 0, 0, 0, lim).imag(), 0.0);
}

// Analysis then synthesis with the scale is the map filtered to the listed
// indices (the direct synthesis of its exact factors), in its own order.
TEST_F(SfP1Test, RoundTripFilters) {
  const Limits lim = {3, 2, 4};
  for (const char* order : kOrders) {
    S_VAMP* m = makeMap("m_t", "{12. 8. 16. 80. 95. 105.}", "{12 8 16}", order);
    ASSERT_NE(m, nullptr) << order << reported;
    fillRandom(m, 5);
    const int g[3] = {n(m, 0), n(m, 1), n(m, 2)};
    const double vol = volume(m);
    const std::vector<cd> exact = directAll(values(m), g, vol, lim);
    ASSERT_EQ(call([&] { return map2factor001(m, lim.h, lim.k, lim.l); }), 1) << order << reported;
    ASSERT_EQ(call([&] { return factor2map001(m, lim.h, lim.k, lim.l, 1); }), 1) << order << reported;
    double worst = 0;
    for (int z = 0; z < g[2]; z++)
      for (int y = 0; y < g[1]; y++)
        for (int x = 0; x < g[0]; x++)
          worst = std::max(worst, std::abs(at(m, x, y, z) - directRho(exact, lim, g, 1 / vol, x, y, z)));
    EXPECT_LT(worst, 1e-5) << order;
  }

  // Content inside the limits comes back unchanged.
  S_VAMP* m = makeMap("m_t", "{12. 8. 16.}", "{12 8 16}", "zyx");
  ASSERT_NE(m, nullptr);
  for (int z = 0; z < 16; z++)
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 12; x++)
        at(m, x, y, z) = static_cast<float>(1 + std::cos(kTwoPi * (x / 12.0 - 2.0 * y / 8 + 3.0 * z / 16)) +
                                            0.5 * std::sin(kTwoPi * 4.0 * z / 16));
  const std::vector<float> before = values(m);
  ASSERT_EQ(call([&] { return map2factor001(m, lim.h, lim.k, lim.l); }), 1) << reported;
  ASSERT_EQ(call([&] { return factor2map001(m, lim.h, lim.k, lim.l, 1); }), 1) << reported;
  const std::vector<float> after = values(m);
  for (size_t i = 0; i < before.size(); i++) ASSERT_NEAR(after[i], before[i], 1e-5) << i;
}

// Zero limits: a constant map F(0,0,0) c from the real part only; the
// analysis gives the mean density times V.
TEST_F(SfP1Test, ZeroLimits) {
  S_VAMP* m = makeMap("m_t", "{12. 8. 16.}", "{12 8 16}", "zyx");
  ASSERT_NE(m, nullptr);
  m->grid[0] = 5, m->grid[1] = 3;
  ASSERT_EQ(call([&] { return factor2map001(m, 0, 0, 0, 0); }), 1) << reported;
  for (float v : values(m)) ASSERT_FLOAT_EQ(v, 5);
  fillRandom(m, 9);
  double mean = 0;
  for (float v : values(m)) mean += v;
  mean /= 12 * 8 * 16;
  ASSERT_EQ(call([&] { return map2factor001(m, 0, 0, 0); }), 1) << reported;
  EXPECT_NEAR(m->grid[0], mean * 12 * 8 * 16, 1e-3);
  EXPECT_EQ(m->grid[1], 0.f);
}

// maxh = 10, maxl = 0 on 64 points along x and z: the synthesised map has
// no component at h = 11 to 53 (nor at any l but 0).
TEST_F(SfP1Test, SynthesisStaysInsideTheLimits) {
  S_VAMP* m = makeMap("m_t", "{64. 8. 64.}", "{64 8 64}", "zyx");
  ASSERT_NE(m, nullptr);
  const Limits lim = {10, 2, 0};
  std::mt19937 rng(8);
  std::uniform_real_distribution<float> u(-1, 1);
  for (long long i = 0; i <= sfIndex001(lim.h, lim.k, lim.l, lim.h, lim.k, lim.l) + 1; i++) m->grid[i] = u(rng);
  ASSERT_EQ(call([&] { return factor2map001(m, lim.h, lim.k, lim.l, 0); }), 1) << reported;
  const std::vector<float> v = values(m);
  const int g[3] = {64, 8, 64};
  double inside = 0, outside = 0;
  for (int h = 0; h <= 63; h++) {
    const double a = std::abs(directF(v, g, 1, h, 1, 0)) + std::abs(directF(v, g, 1, h, 0, 5));
    double& side = h <= 10 || h >= 54 ? inside : outside;
    side = std::max(side, a);
  }
  EXPECT_GT(inside, 0.1);
  EXPECT_LT(outside, 1e-6);
}

// Grids the FFT does not take, a flat cell and a strange order: the
// message with the map's name and the data unchanged.
TEST_F(SfP1Test, RefusedMaps) {
  const struct {
    int word, value;
    const char* synthesis;
    const char* analysis;
  } cases[] = {
      {9, 15, "[1214] map  m_t  doesn't meet FFT requirements", "[1212] map  m_t  doesn't meet FFT requirements"},
      {7, 23, "[1214] map  m_t  doesn't meet FFT requirements", "[1212] map  m_t  doesn't meet FFT requirements"},
      {9, 46, "[1214] map  m_t  doesn't meet FFT requirements", "[1212] map  m_t  doesn't meet FFT requirements"},
      {9, 32, "[1214] map  m_t  doesn't meet FFT requirements", "[1212] map  m_t  doesn't meet FFT requirements"},
      {16, 2, "[3039] strange sectioning order", "[3039] strange sectioning order"},
  };
  for (const auto& c : cases)
    for (int synthesis = 0; synthesis <= 1; synthesis++) {
      S_VAMP* m = makeMap("m_t", "{12. 8. 16.}", "{12 8 16}", "zyx");
      ASSERT_NE(m, nullptr);
      fillRandom(m, 1);
      setWord(m, c.word, c.value);
      const std::vector<char> before(static_cast<char*>(m->fi), static_cast<char*>(m->fi) + m->bytes);
      const long long bytes = m->bytes;
      const int r = call([&] { return synthesis ? factor2map001(m, 2, 2, 2, 1) : map2factor001(m, 2, 2, 2); });
      EXPECT_EQ(r, 0) << c.word << "=" << c.value;
      EXPECT_NE(reported.find(synthesis ? c.synthesis : c.analysis), std::string::npos) << c.word << "=" << c.value << " " << reported;
      ASSERT_EQ(m->bytes, bytes);
      EXPECT_EQ(std::memcmp(before.data(), m->fi, bytes), 0) << c.word << "=" << c.value;
    }

  // alpha = beta = gamma = 120 degrees: the three axes lie in a plane.
  for (int synthesis = 0; synthesis <= 1; synthesis++) {
    S_VAMP* m = makeMap("m_t", "{12. 8. 16.}", "{12 8 16}", "yxz");
    ASSERT_NE(m, nullptr);
    const float third = static_cast<float>(kTwoPi / 3);
    for (int i = 13; i <= 15; i++) std::memcpy(static_cast<char*>(m->fi) + 4 * i, &third, 4);
    fillRandom(m, 1);
    const std::vector<float> before = values(m);
    EXPECT_EQ(call([&] { return synthesis ? factor2map001(m, 2, 2, 2, 1) : map2factor001(m, 2, 2, 2); }), 0);
    EXPECT_NE(reported.find(synthesis ? "[1215] 3 crystallographic axes in plane" : "[1213] 3 crystallographic axes in plane"),
              std::string::npos)
        << reported;
    EXPECT_EQ(values(m), before);
  }
}

// The analysis grows the block by two floats per z-line, saying so under
// l_bug; a map already held in the kernels' order and large enough stays.
TEST_F(SfP1Test, BlockGrowth) {
  for (int bug = 0; bug <= 1; bug++) {
    setLogical("l_bug", bug);
    S_VAMP* m = makeMap("m_t", "{12. 8. 16.}", "{12 8 16}", "yxz");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->bytes, 1024 + 4LL * 12 * 8 * 16);
    ASSERT_EQ(call([&] { return map2factor001(m, 2, 2, 2); }), 1) << reported;
    EXPECT_EQ(m->bytes, 1024 + 4LL * 12 * 8 * 18);
    EXPECT_EQ(m->grid, reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024));
    const std::string said = " IN_FUTURE> don't forget to alloc extra(+2) space for CNMP\n";
    EXPECT_EQ(printed.compare(0, said.size(), said) == 0, bug == 1) << printed;
    const void* fi = m->fi;
    printed = "";
    ASSERT_EQ(call([&] { return map2factor001(m, 2, 2, 2); }), 1) << reported;
    EXPECT_EQ(m->fi, fi);
    EXPECT_EQ(printed.find("IN_FUTURE"), std::string::npos) << printed;
  }
}

// Limits beyond the grid are clamped to (N - 1)/2 with [366], l_warn on or off;
// the analysis hands the factors back in the caller's layout (zero beyond
// the grid), the synthesis uses only the entries inside it.
TEST_F(SfP1Test, LimitsClamped) {
  setLogical("l_warn", 1);
  S_VAMP* m = makeMap("m_t", "{10. 10. 10.}", "{20 20 20}", "zyx");
  ASSERT_NE(m, nullptr);
  fillRandom(m, 2);
  const std::vector<float> v = values(m);
  const Limits big = {100, 100, 100}, top = {9, 9, 9};
  ASSERT_EQ(call([&] { return map2factor001(m, big.h, big.k, big.l); }), 1) << reported;
  EXPECT_EQ(reported, " Warning> [366] MaxHKL corrected from {100,100,100} to {9,9,9}\n");
  const int g[3] = {20, 20, 20};
  const Limits probe[] = {{0, 0, 0}, {9, -9, 9}, {-4, 7, 3}, {10, 0, 0}, {0, -10, 0}, {0, 0, 10}, {-100, 100, 100}};
  for (const Limits& p : probe) {
    const cd want = std::abs(p.h) <= top.h && std::abs(p.k) <= top.k && p.l <= top.l
                        ? directF(v, g, 1000, p.h, p.k, p.l) : cd(0);
    EXPECT_LT(std::abs(packed(m, p.h, p.k, p.l, big) - want), 1e-3) << p.h << "," << p.k << "," << p.l;
  }

  // A negative limit becomes 0; the factors are in the corrected layout.
  m = makeMap("m_t", "{10. 10. 10.}", "{20 20 20}", "zyx");
  ASSERT_NE(m, nullptr);
  fillRandom(m, 2);
  ASSERT_EQ(call([&] { return map2factor001(m, -1, 2, 25); }), 1) << reported;
  EXPECT_EQ(reported, " Warning> [366] MaxHKL corrected from {-1,2,25} to {0,2,9}\n");
  const Limits fixed = {0, 2, 9};
  for (const Limits& p : {Limits{0, -2, 9}, Limits{0, 1, 4}})
    EXPECT_LT(std::abs(packed(m, p.h, p.k, p.l, fixed) - directF(v, g, 1000, p.h, p.k, p.l)), 1e-3) << p.k << "," << p.l;

  // The synthesis of {10,3,3} factors on 20 points along x ignores h = 10.
  setLogical("l_warn", 0);
  m = makeMap("m_t", "{10. 10. 10.}", "{20 20 20}", "zyx");
  ASSERT_NE(m, nullptr);
  const Limits wide = {10, 3, 3}, cut = {9, 3, 3};
  std::vector<cd> f;
  std::mt19937 rng(4);
  std::uniform_real_distribution<float> u(-1, 1);
  for (int k = -wide.k; k <= wide.k; k++)
    for (int h = -wide.h; h <= wide.h; h++)
      for (int l = 0; l <= wide.l; l++) {
        float* p = m->grid + sfIndex001(h, k, l, wide.h, wide.k, wide.l);
        p[0] = u(rng), p[1] = u(rng);
        if (std::abs(h) <= cut.h) f.push_back(cd(p[0], p[1]));
      }
  ASSERT_EQ(call([&] { return factor2map001(m, wide.h, wide.k, wide.l, 0); }), 1) << reported;
  EXPECT_EQ(reported, " Warning> [366] MaxHKL corrected from {10,3,3} to {9,3,3}\n");
  double worst = 0;
  for (int z = 0; z < 20; z += 3)
    for (int y = 0; y < 20; y += 2)
      for (int x = 0; x < 20; x++) worst = std::max(worst, std::abs(at(m, x, y, z) - directRho(f, cut, g, 1, x, y, z)));
  EXPECT_LT(worst, 1e-4);
}

// restore map {100 100 100} on a 20-point grid: the packed layout of those
// limits puts every kept reflection beyond the block, so they count as
// zero instead of being read past its end.
TEST_F(SfP1Test, SynthesisLayoutBeyondTheBlock) {
  setLogical("l_warn", 1);
  S_VAMP* m = makeMap("m_t", "{10. 10. 10.}", "{20 20 20}", "yxz");
  ASSERT_NE(m, nullptr);
  std::fill(m->grid, m->grid + 8000, 1.f);
  ASSERT_EQ(call([&] { return factor2map001(m, 100, 100, 100, 1); }), 1) << reported;
  EXPECT_EQ(reported, " Warning> [366] MaxHKL corrected from {100,100,100} to {9,9,9}\n");
  for (float v : values(m)) ASSERT_EQ(v, 0.f);
}

// Limits whose packed layout cannot be held are refused before anything
// is allocated: the map stays as it was.
TEST_F(SfP1Test, HugeLimitsRefused) {
  S_VAMP* m = makeMap("m_t", "{12. 8. 16.}", "{12 8 16}", "zyx");
  ASSERT_NE(m, nullptr);
  fillRandom(m, 6);
  const std::vector<char> before(static_cast<char*>(m->fi), static_cast<char*>(m->fi) + m->bytes);
  const long long bytes = m->bytes;
  EXPECT_EQ(call([&] { return map2factor001(m, 1 << 30, 1 << 30, 1 << 30); }), 0);
  ASSERT_EQ(m->bytes, bytes);
  EXPECT_EQ(std::memcmp(before.data(), m->fi, bytes), 0);
}

}  // namespace sfp1_test
