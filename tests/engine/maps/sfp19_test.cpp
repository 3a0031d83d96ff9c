// The P212121 transforms on quarter maps made by make map: the analysis
// against numpy's transform of the whole cell expanded by the four
// operators, the synthesis against numpy's sum over the eight octants, the
// round trip, the forced zeros, single reflections against direct sums, the
// dropped k = NY/2 plane, the refusals and the map's own axis order.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/maps/sfp19.h"
#include "engine/maps/sftransforms.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "tests/engine/testscript.h"
#include "tests/removetree.h"

namespace sfp19_test {

// The numpy reference. "a": a random density made symmetric by the four
// operators, its quarter (y, x, z <= NZ/4) and F = (V/N) sum rho
// exp(+2 pi i h.x) of the octant. "s": a random octant, the forced zeros
// cleared, the eight octants by the relations and the quarter of
// c * sum F exp(-2 pi i h.x).
// "batch <file>" runs each line of the file as the arguments of one call.
const char* kReference = R"(
import sys, numpy as np
def one(argv):
    mode, nx, ny, nz, mh, mk, ml, seed = argv[0], *map(int, argv[1:8])
    v, out = float(argv[8]), argv[9]
    c = nz // 4 + 1
    rng = np.random.default_rng(seed)
    x, y, z = np.meshgrid(np.arange(nx), np.arange(ny), np.arange(nz), indexing='ij')
    if mode == 'a':
        f = rng.standard_normal((nx, ny, nz))
        rho = (f + f[(nx // 2 - x) % nx, (-y) % ny, (nz // 2 + z) % nz]
               + f[(-x) % nx, (ny // 2 + y) % ny, (nz // 2 - z) % nz]
               + f[(nx // 2 + x) % nx, (ny // 2 - y) % ny, (-z) % nz])
        F = v / (nx * ny * nz) * np.conj(np.fft.fftn(rho))
        q = rho.transpose(1, 0, 2)[:, :, :c].astype(np.float32)
        o = F.transpose(1, 0, 2)[:mk + 1, :mh + 1, :ml + 1].astype(np.complex64)
        with open(out, 'wb') as w:
            w.write(q.tobytes()); w.write(o.tobytes())
    else:
        o = (rng.standard_normal((mk + 1, mh + 1, ml + 1)) + 1j * rng.standard_normal((mk + 1, mh + 1, ml + 1)))
        o = o.astype(np.complex64)
        g = o.astype(np.complex128)
        k, h, l = np.meshgrid(np.arange(mk + 1), np.arange(mh + 1), np.arange(ml + 1), indexing='ij')
        g[l == 0] = np.where(h[l == 0] % 2 == 0, g[l == 0].real, 1j * g[l == 0].imag)
        g[k == 0] = np.where(l[k == 0] % 2 == 0, g[k == 0].real, 1j * g[k == 0].imag)
        g[h == 0] = np.where(k[h == 0] % 2 == 0, g[h == 0].real, 1j * g[h == 0].imag)
        full = np.zeros((nx, ny, nz), complex)
        for sh in (1, -1):
            for sk in (1, -1):
                for sl in (1, -1):
                    t = g.copy()
                    if sh < 0: t = (-1.0) ** (h + k) * np.conj(t)
                    if sk < 0: t = (-1.0) ** (k + l) * np.conj(t)
                    if sl < 0: t = (-1.0) ** (h + l) * np.conj(t)
                    full[(sh * h) % nx, (sk * k) % ny, (sl * l) % nz] = t
        rho = (v * np.fft.fftn(full)).real
        q = rho.transpose(1, 0, 2)[:, :, :c].astype(np.float32)
        with open(out, 'wb') as w:
            w.write(o.tobytes()); w.write(q.tobytes())
if sys.argv[1] == 'batch':
    for line in open(sys.argv[2]):
        if line.strip():
            one(line.split())
else:
    one(sys.argv[1:])
)";

struct Box {
  int nx, ny, nz, mh, mk, ml;
};

// The reference's arguments before the output file.
std::string referenceArgs(char mode, const Box& b, int seed, double v) {
  char args[256];
  std::snprintf(args, sizeof args, "%c %d %d %d %d %d %d %d %.9g", mode, b.nx, b.ny, b.nz, b.mh, b.mk, b.ml, seed, v);
  return args;
}

const Box kBoxes[] = {
    {12, 8, 16, 4, 3, 5},    // the non-cubic grid
    {12, 8, 16, 1, 3, 7},    // maxh 1: the factor i of h = 1 alone
    {20, 20, 20, 9, 9, 9},   // the grid limits
    {10, 14, 24, 3, 6, 11},  // odd halves along x and y
    {6, 4, 8, 0, 0, 0},      // F(000) only
};
const char* const kOrders[] = {"yxz", "zyx", "xzy"};

// The answers the tests ask of the reference, from one start of the
// interpreter for the whole program, each in a file of a folder of its own
// (the quarter maps' cell {10 12 14} has the volume 1680). A test whose
// arguments are not here, or any test after a failed batch, runs the
// reference itself.
class Shared {
public:
  Shared() {
    std::vector<std::string> lines;
    const float volume = 10.f * 12.f * 14.f;
    for (const Box& b : kBoxes) {
      lines.push_back(referenceArgs('a', b, 7, volume));
      lines.push_back(referenceArgs('s', b, 11, 1.0));
      lines.push_back(referenceArgs('s', b, 11, 1.0 / volume));
    }
    lines.push_back(referenceArgs('s', Box{12, 8, 16, 4, 3, 5}, 3, 1.0));  // the round trip
    lines.push_back(referenceArgs('s', Box{12, 8, 16, 4, 3, 5}, 5, 1.0));  // below the Nyquist plane
    lines.push_back(referenceArgs('a', Box{12, 8, 16, 5, 3, 7}, 9, volume));  // the corrected limits
    char pattern[] = "/tmp/sfref_XXXXXX";
    if (!mkdtemp(pattern)) return;
    dir = pattern;
    const std::string script = dir + "/sfref.py", list = dir + "/batch.txt";
    std::ofstream(script) << kReference;
    std::map<std::string, std::string> files;
    {
      std::ofstream out(list);
      for (const std::string& l : lines) {
        const std::string file = dir + "/" + std::to_string(files.size()) + ".bin";
        files[l] = file;
        out << l << " " << file << "\n";
      }
    }
    if (std::system(("/usr/bin/python3 " + script + " batch " + list).c_str()) == 0) answers = files;
  }
  ~Shared() {
    if (!dir.empty()) testfiles::removeTree(dir);
  }
  // The file of the answer to the arguments, or "".
  std::string answer(const std::string& args) const {
    auto it = answers.find(args);
    return it == answers.end() ? std::string() : it->second;
  }

private:
  std::string dir;
  std::map<std::string, std::string> answers;
};

const Shared& shared() {
  static const Shared s;
  return s;
}

class P212121Test : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 1);
    setLogical("l_info", 0);
    setInteger("defSymGroup", 19);
  }
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
  // A zero quarter map m_q of the grid in the order given.
  S_VAMP* quarter(int nx, int ny, int nz, const char* order = "yxz", const char* cell = "{10. 12. 14.}") {
    char line[160];
    std::snprintf(line, sizeof line, "make map %s {%d %d %d} name=\"m_q\" \"%s\"\n", cell, nx, ny, nz, order);
    run(line);
    int index = -1;
    return fnimna("m_q", &index) == WD_MAP && index >= 0 ? &sh->vamp[index] : nullptr;
  }
  static int32_t word(const S_VAMP* m, int i) {
    int32_t v;
    std::memcpy(&v, static_cast<const char*>(m->fi) + 4 * i, 4);
    return v;
  }
  static void setWord(S_VAMP* m, int i, int32_t v) { std::memcpy(static_cast<char*>(m->fi) + 4 * i, &v, 4); }
  static void setReal(S_VAMP* m, int i, float v) { std::memcpy(static_cast<char*>(m->fi) + 4 * i, &v, 4); }
  static float volume(const S_VAMP* m) {
    float e[3];
    std::memcpy(e, static_cast<const char*>(m->fi) + 40, 12);
    return e[0] * e[1] * e[2];
  }
  // Data index of grid point (x, y, z) in the map's own order.
  static long long at(const S_VAMP* m, int x, int y, int z) {
    const int p[3] = {x, y, z};
    const long long nc = word(m, 0), nr = word(m, 1);
    return p[word(m, 16) - 1] + nc * (p[word(m, 17) - 1] + nr * p[word(m, 18) - 1]);
  }
  // Runs the reference (or takes its answer to the same arguments from the
  // program's batch); the first part (quarter or octant) into first, the
  // second into second.
  void reference(char mode, const Box& b, int seed, double v, std::vector<float>& first, std::vector<float>& second) {
    const std::string args = referenceArgs(mode, b, seed, v);
    std::string out = shared().answer(args);
    if (out.empty()) {
      const std::string script = home + "/sfref.py";
      out = home + "/sfref.bin";
      std::ofstream(script) << kReference;
      ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + args + " " + out).c_str()), 0)
          << "the reference needs numpy in /usr/bin/python3";
    }
    const long long q = static_cast<long long>(b.nx) * b.ny * (b.nz / 4 + 1);
    const long long o = 2LL * (b.mk + 1) * (b.mh + 1) * (b.ml + 1);
    std::ifstream in(out, std::ios::binary);
    first.resize(mode == 'a' ? q : o), second.resize(mode == 'a' ? o : q);
    in.read(reinterpret_cast<char*>(first.data()), static_cast<std::streamsize>(first.size() * 4));
    in.read(reinterpret_cast<char*>(second.data()), static_cast<std::streamsize>(second.size() * 4));
    ASSERT_TRUE(in.good()) << "short reference output";
  }
  // Copies a quarter in "yxz" order into the map's own order.
  static void fill(S_VAMP* m, const std::vector<float>& q, int nx, int ny, int c) {
    for (int y = 0; y < ny; y++)
      for (int x = 0; x < nx; x++)
        for (int z = 0; z < c; z++) m->grid[at(m, x, y, z)] = q[(static_cast<long long>(y) * nx + x) * c + z];
  }
  static float scaleOf(const std::vector<float>& v) {
    float s = 0;
    for (float e : v) s = std::max(s, std::fabs(e));
    return s;
  }
  // Runs a driver call, keeping what it printed and reported in said.
  template <class F>
  int call(F f) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int r = f();
    const std::string o = testing::internal::GetCapturedStdout();
    said = testshell::drain(out) + o + testing::internal::GetCapturedStderr() + testshell::drain(err);
    return r;
  }
  std::string said;
};

// The analysis of the quarter equals the whole-cell transform of the
// expanded density in the octant, in every stored order.
TEST_F(P212121Test, AnalysisMatchesNumpy) {
  for (const Box& b : kBoxes)
    for (const char* order : kOrders) {
      SCOPED_TRACE(std::string(order) + " " + std::to_string(b.nx) + "x" + std::to_string(b.ny) + "x" +
                   std::to_string(b.nz));
      S_VAMP* m = quarter(b.nx, b.ny, b.nz, order);
      ASSERT_NE(m, nullptr) << reported;
      std::vector<float> q, f;
      reference('a', b, 7, volume(m), q, f);
      ASSERT_FALSE(HasFatalFailure());
      fill(m, q, b.nx, b.ny, b.nz / 4 + 1);
      ASSERT_EQ(call([&] { return map2factor019(m, b.mh, b.mk, b.ml); }), 1) << said;
      EXPECT_EQ(said, "");
      const float tol = 2e-5f * scaleOf(f) + 1e-6f;
      for (size_t i = 0; i < f.size(); i++) ASSERT_NEAR(m->grid[i], f[i], tol) << "float " << i;
    }
}

// The synthesis of a random octant (forced zeros included, which it must
// clear) equals numpy's sum over the expanded factors, with and without
// the 1/V scale, and lands in the map's own order.
TEST_F(P212121Test, SynthesisMatchesNumpy) {
  for (const Box& b : kBoxes)
    for (const char* order : kOrders)
      for (int scale = 0; scale < 2; scale++) {
        SCOPED_TRACE(std::string(order) + " " + std::to_string(b.nx) + "x" + std::to_string(b.ny) + "x" +
                     std::to_string(b.nz) + " scale " + std::to_string(scale));
        S_VAMP* m = quarter(b.nx, b.ny, b.nz, order);
        ASSERT_NE(m, nullptr) << reported;
        std::vector<float> f, q;
        reference('s', b, 11, scale ? 1.0 / volume(m) : 1.0, f, q);
        ASSERT_FALSE(HasFatalFailure());
        std::memcpy(m->grid, f.data(), f.size() * 4);
        ASSERT_EQ(call([&] { return factor2map019(m, b.mh, b.mk, b.ml, static_cast<unsigned char>(scale)); }), 1)
            << said;
        EXPECT_EQ(said, " IN_FUTURE> don't forget to alloc extra(+2) space for CNMP\n");
        const int c = b.nz / 4 + 1;
        const float tol = 2e-5f * scaleOf(q) + 1e-6f;
        for (int y = 0; y < b.ny; y++)
          for (int x = 0; x < b.nx; x++)
            for (int z = 0; z < c; z++)
              ASSERT_NEAR(m->grid[at(m, x, y, z)], q[(static_cast<long long>(y) * b.nx + x) * c + z], tol)
                  << x << " " << y << " " << z;
      }
}

// Synthesis with the scale then analysis gives back the octant, the forced
// zeros exactly 0; analysis then synthesis gives back a band-limited map.
TEST_F(P212121Test, RoundTrip) {
  const Box b{12, 8, 16, 4, 3, 5};
  S_VAMP* m = quarter(b.nx, b.ny, b.nz);
  ASSERT_NE(m, nullptr);
  std::vector<float> f, q;
  reference('s', b, 3, 1.0, f, q);
  ASSERT_FALSE(HasFatalFailure());
  std::memcpy(m->grid, f.data(), f.size() * 4);
  ASSERT_EQ(call([&] { return factor2map019(m, b.mh, b.mk, b.ml, 1); }), 1);
  std::vector<float> map(m->grid, m->grid + q.size());
  ASSERT_EQ(call([&] { return map2factor019(m, b.mh, b.mk, b.ml); }), 1);
  for (int k = 0; k <= b.mk; k++)
    for (int h = 0; h <= b.mh; h++)
      for (int l = 0; l <= b.ml; l++) {
        const long long i = sfIndex019(h, k, l, b.mh, b.ml);
        float re = f[i], im = f[i + 1];
        if (l == 0) (h % 2 ? re : im) = 0;
        if (k == 0) (l % 2 ? re : im) = 0;
        if (h == 0) (k % 2 ? re : im) = 0;
        SCOPED_TRACE(std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l));
        if (re == 0) {
          EXPECT_EQ(m->grid[i], 0.f);
        }
        if (im == 0) {
          EXPECT_EQ(m->grid[i + 1], 0.f);
        }
        EXPECT_NEAR(m->grid[i], re, 1e-4);
        EXPECT_NEAR(m->grid[i + 1], im, 1e-4);
      }
  ASSERT_EQ(call([&] { return factor2map019(m, b.mh, b.mk, b.ml, 1); }), 1);
  for (size_t i = 0; i < map.size(); i++) ASSERT_NEAR(m->grid[i], map[i], 1e-4 * scaleOf(map)) << i;
}

// One reflection set in the octant against the direct sum of its images:
// the forced parts vanish, the others give the symmetric cosine and sine
// waves (odd h through the factor i, the -h rows mirrored with (-1)^k).
TEST_F(P212121Test, SingleReflections) {
  struct Case {
    int h, k, l;
    float re, im;
    bool zero;  // the whole input is forced to 0
  };
  const Case cases[] = {
      {2, 0, 0, 1, 0, false}, {3, 0, 0, 1, 1, true},  {2, 1, 0, 0, 1, true},  {2, 1, 0, 1, 0, false},
      {1, 1, 1, 0.5f, -2, false}, {1, 2, 0, 0, 1, false}, {0, 3, 2, 0, 1.5f, false}, {3, 2, 5, 1, 1, false},
      {0, 0, 3, 1, 0, true},  {0, 0, 2, 1, 0, false}, {4, 3, 0, 1, 1, false},
  };
  const int nx = 12, ny = 8, nz = 16, mh = 4, mk = 3, ml = 5, c = nz / 4 + 1;
  for (const Case& t : cases) {
    SCOPED_TRACE(std::to_string(t.h) + " " + std::to_string(t.k) + " " + std::to_string(t.l));
    S_VAMP* m = quarter(nx, ny, nz);
    ASSERT_NE(m, nullptr);
    std::memset(m->grid, 0, 2 * sizeof(float) * (mk + 1) * (mh + 1) * (ml + 1));
    const long long i = sfIndex019(t.h, t.k, t.l, mh, ml);
    m->grid[i] = t.re, m->grid[i + 1] = t.im;
    ASSERT_EQ(call([&] { return factor2map019(m, mh, mk, ml, 0); }), 1);
    // The cleared input and its images by the relations of the group.
    std::complex<double> g(t.re, t.im);
    if (t.l == 0) g = t.h % 2 ? std::complex<double>(0, g.imag()) : std::complex<double>(g.real(), 0);
    if (t.k == 0) g = t.l % 2 ? std::complex<double>(0, g.imag()) : std::complex<double>(g.real(), 0);
    if (t.h == 0) g = t.k % 2 ? std::complex<double>(0, g.imag()) : std::complex<double>(g.real(), 0);
    float worst = 0;
    for (int y = 0; y < ny; y++)
      for (int x = 0; x < nx; x++)
        for (int z = 0; z < c; z++) {
          std::complex<double> sum = 0;
          for (int s = 0; s < 8; s++) {
            const int sh = s & 1 ? -1 : 1, sk = s & 2 ? -1 : 1, sl = s & 4 ? -1 : 1;
            std::complex<double> v = g;
            if (sh < 0) v = std::conj(v) * ((t.h + t.k) % 2 ? -1. : 1.);
            if (sk < 0) v = std::conj(v) * ((t.k + t.l) % 2 ? -1. : 1.);
            if (sl < 0) v = std::conj(v) * ((t.h + t.l) % 2 ? -1. : 1.);
            // An index 0 has one image, not two.
            if ((sh < 0 && t.h == 0) || (sk < 0 && t.k == 0) || (sl < 0 && t.l == 0)) continue;
            const double a =
                -2 * M_PI * (sh * t.h * x / double(nx) + sk * t.k * y / double(ny) + sl * t.l * z / double(nz));
            sum += v * std::complex<double>(std::cos(a), std::sin(a));
          }
          const float got = m->grid[(static_cast<long long>(y) * nx + x) * c + z];
          EXPECT_NEAR(got, sum.real(), 1e-4) << x << " " << y << " " << z;
          worst = std::max(worst, std::fabs(got));
        }
    if (t.zero) {
      EXPECT_EQ(worst, 0.f);
    } else {
      EXPECT_GT(worst, 0.5f);
    }
  }
}

// maxk = NY/2: the reflections of the Nyquist plane contribute nothing (the
// limits are corrected, and with k slowest the rows below it are the same).
TEST_F(P212121Test, NyquistPlaneDropped) {
  const int nx = 12, ny = 8, nz = 16, mh = 4, ml = 5;
  const Box low{nx, ny, nz, mh, ny / 2 - 1, ml};
  std::vector<float> f, q;
  S_VAMP* m = quarter(nx, ny, nz);
  ASSERT_NE(m, nullptr);
  reference('s', low, 5, 1.0, f, q);
  ASSERT_FALSE(HasFatalFailure());
  std::memcpy(m->grid, f.data(), f.size() * 4);
  for (int h = 0; h <= mh; h++)
    for (int l = 0; l <= ml; l++) {  // the plane k = NY/2 after the others
      const long long i = sfIndex019(h, ny / 2, l, mh, ml);
      m->grid[i] = 3.f + h, m->grid[i + 1] = 1.f - l;
    }
  ASSERT_EQ(call([&] { return factor2map019(m, mh, ny / 2, ml, 0); }), 1);
  EXPECT_EQ(said, " IN_FUTURE> don't forget to alloc extra(+2) space for CNMP\n"
                        " Warning> [366] MaxHKL corrected from {4,4,5} to {4,3,5}\n");
  for (size_t i = 0; i < q.size(); i++) ASSERT_NEAR(m->grid[i], q[i], 2e-5 * scaleOf(q)) << i;
}

// Limits beyond the grid are corrected before the block is touched, the
// warning whatever l_warn says; the corrected limits give the same factors.
TEST_F(P212121Test, LimitsCorrected) {
  const Box b{12, 8, 16, 5, 3, 7};
  struct Case {
    int mh, mk, ml, warn;
    const char* text;
  };
  const Case cases[] = {
      {100, 100, 100, 1, " Warning> [366] MaxHKL corrected from {100,100,100} to {5,3,7}\n"},
      {6, 3, 7, 1, " Warning> [366] MaxHKL corrected from {6,3,7} to {5,3,7}\n"},
      {5, 3, 8, 0, " Warning> [366] MaxHKL corrected from {5,3,8} to {5,3,7}\n"},
      {5, 3, 7, 1, ""},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.text);
    setLogical("l_warn", static_cast<unsigned char>(t.warn));
    S_VAMP* m = quarter(b.nx, b.ny, b.nz);
    ASSERT_NE(m, nullptr);
    std::vector<float> q, f;
    reference('a', b, 9, volume(m), q, f);
    ASSERT_FALSE(HasFatalFailure());
    fill(m, q, b.nx, b.ny, b.nz / 4 + 1);
    ASSERT_EQ(call([&] { return map2factor019(m, t.mh, t.mk, t.ml); }), 1);
    EXPECT_EQ(said, t.text);
    for (size_t i = 0; i < f.size(); i++) ASSERT_NEAR(m->grid[i], f[i], 2e-5 * scaleOf(f)) << i;
  }
}

// Refusals: grid counts, a degenerate cell, the order words and stored
// counts that are not the quarter; each leaves the map as it was.
TEST_F(P212121Test, Refusals) {
  struct Case {
    const char* what;
    int wordIndex;
    int32_t value;
    const char* analysis;
    const char* synthesis;
  };
  const char* fa = "[1202] map  m_q  doesn't meet FFT requirements";
  const char* fs = "[1204] map  m_q  doesn't meet FFT requirements";
  const char* order = "[3039] strange sectioning order";
  const Case cases[] = {
      {"NZ 18", 9, 18, fa, fs},
      {"NX 11", 7, 11, fa, fs},
      {"NY 46", 8, 46, fa, fs},
      {"rows along z as the columns", 17, 3, order, order},
      {"counts of a zyx order", 16, 1, fa, fs},
      {"a column count not the quarter", 0, 17, fa, fs},
      {"angles of 0 degrees", -1, 0, "[1203] 3 crystallographic axes in plane",
       "[1205] 3 crystallographic axes in plane"},
  };

  for (const Case& t : cases)
    for (int synthesis = 0; synthesis < 2; synthesis++) {
      SCOPED_TRACE(std::string(t.what) + (synthesis ? " synthesis" : " analysis"));
      S_VAMP* m = quarter(12, 8, 16);
      ASSERT_NE(m, nullptr);
      if (t.wordIndex == 16) setWord(m, 18, 3), setWord(m, 17, 2);  // zyx words over yxz counts
      if (t.wordIndex >= 0) setWord(m, t.wordIndex, t.value);
      if (t.wordIndex < 0)
        for (int i = 13; i < 16; i++) setReal(m, i, 0.f);
      for (int i = 0; i < 12 * 8 * 5; i++) m->grid[i] = static_cast<float>(i % 7);
      const std::vector<char> before(static_cast<char*>(m->fi), static_cast<char*>(m->fi) + m->bytes);
      EXPECT_EQ(call([&] { return synthesis ? factor2map019(m, 2, 2, 2, 1) : map2factor019(m, 2, 2, 2); }), 0);
      EXPECT_NE(said.find(synthesis ? t.synthesis : t.analysis), std::string::npos) << said;
      ASSERT_EQ(static_cast<size_t>(m->bytes), before.size());
      EXPECT_EQ(std::memcmp(m->fi, before.data(), before.size()), 0);
    }
}

// maxHKL beyond the line layout: [1206] with NX/2 - 1, NY/2, NZ/2 + 1 and
// the packed array untouched.
TEST_F(P212121Test, TooBigForLines) {
  const int nx = 12, ny = 8, nz = 16, c2 = 2 * (nz / 4 + 1);
  struct Case {
    int mh, mk, ml;
  };
  const Case cases[] = {{nx / 2, 1, 1}, {1, ny / 2 + 1, 1}, {1, 1, nz / 2 + 2}};
  std::vector<float> w(static_cast<size_t>(c2) * nx * (ny + 2));
  for (const Case& t : cases) {
    for (size_t i = 0; i < w.size(); i++) w[i] = static_cast<float>(i % 13);
    const std::vector<float> before = w;
    EXPECT_EQ(call([&] { return inf019(w.data(), c2, nx / 2, ny / 2 + 1, t.ml, t.mk, t.mh); }), 0);
    EXPECT_NE(said.find("[1206] maxHKL is too big for FFT (>{5,4,9})"), std::string::npos);
    EXPECT_EQ(w, before);
  }
  EXPECT_EQ(call([&] { return inf019(w.data(), c2, nx / 2, ny / 2 + 1, nz / 2 + 1, ny / 2, nx / 2 - 1); }), 1);
  EXPECT_EQ(said, "");
}

// The block grows by two sections: the synthesis says so always, the
// analysis only under l_bug; a block already large enough says nothing.
TEST_F(P212121Test, WorkBlockEnlarged) {
  const long long need = 12LL * (8 + 2) * 5 * 4 + 1024;
  struct Case {
    int synthesis, bug;
    const char* text;
  };
  const Case cases[] = {
      {1, 0, " IN_FUTURE> don't forget to alloc extra(+2) space for CNMP\n"},
      {0, 0, ""},
      {0, 1, " IN_FUTURE> don't forget to alloc extra(+2) space for CNMP\n"},
  };
  for (const Case& t : cases) {
    setLogical("l_bug", static_cast<unsigned char>(t.bug));
    S_VAMP* m = quarter(12, 8, 16);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->bytes, 12LL * 8 * 5 * 4 + 1024);
    auto both = [&] { return t.synthesis ? factor2map019(m, 2, 2, 2, 1) : map2factor019(m, 2, 2, 2); };
    EXPECT_EQ(call(both), 1);
    // l_bug also lets the FFT passes trace themselves after the line.
    EXPECT_EQ(said.substr(0, std::strlen(t.text)), t.text);
    if (!*t.text) {
      EXPECT_EQ(said.find("IN_FUTURE"), std::string::npos);
    }
    EXPECT_EQ(said.find("IN_FUTURE", 2), std::string::npos);
    EXPECT_EQ(m->bytes, need);
    EXPECT_EQ(reinterpret_cast<char*>(m->grid), static_cast<char*>(m->fi) + 1024);
    EXPECT_EQ(call(both), 1);
    EXPECT_EQ(said.find("IN_FUTURE"), std::string::npos);
  }
  setLogical("l_bug", 0);
}

// A header whose grid needs a work block beyond what the transforms'
// records address is refused before anything is allocated.
TEST_F(P212121Test, WorkBlockTooBig) {
  for (int synthesis = 0; synthesis < 2; synthesis++) {
    S_VAMP* m = quarter(12, 8, 16);
    ASSERT_NE(m, nullptr);
    setWord(m, 7, 32768), setWord(m, 8, 32768), setWord(m, 9, 16384);
    const std::vector<char> before(static_cast<char*>(m->fi), static_cast<char*>(m->fi) + m->bytes);
    void* fi = m->fi;
    EXPECT_EQ(call([&] { return synthesis ? factor2map019(m, 2, 2, 2, 1) : map2factor019(m, 2, 2, 2); }), 0);
    EXPECT_EQ(m->fi, fi);
    ASSERT_EQ(static_cast<size_t>(m->bytes), before.size());
    EXPECT_EQ(std::memcmp(m->fi, before.data(), before.size()), 0);
  }
}

// make map's model density of one carbon atom under the group: the
// P212121 analysis of the quarter equals the P1 analysis of the whole cell
// made by the same model, in the octant.
TEST_F(P212121Test, AgreesWithWholeCellP1) {
  const std::string pdb = home + "/one.pdb";
  testshell::writeFile(pdb, "HETATM    1 C1   LIG A   1       1.000   2.000   3.000  1.00 20.00           C  \nEND\n");
  run(("read pdb \"" + pdb + "\" mute\n").c_str());
  ASSERT_NE(sh->cuob, nullptr) << reported;
  const int ny = 24, nz = 28, mh = 6, mk = 7, ml = 9;
  run("make map {10. 12. 14.} {20 24 28} a_one. name=\"m_q\"\n"
      "make map {10. 12. 14.} {20 24 28} a_one. {0 0 0 20 24 28} name=\"m_w\" \"zyx\"\n");
  int qi = -1, wi = -1;
  ASSERT_EQ(fnimna("m_q", &qi), WD_MAP) << reported;
  ASSERT_EQ(fnimna("m_w", &wi), WD_MAP) << reported;
  S_VAMP* q = &sh->vamp[qi];
  S_VAMP* w = &sh->vamp[wi];
  ASSERT_EQ(word(q, 2), ny);  // "yxz" quarter: the sections are y
  ASSERT_EQ(word(w, 2), nz);  // "zyx" whole cell: the sections are z
  ASSERT_EQ(call([&] { return map2factor019(q, mh, mk, ml) && map2factor001(w, mh, mk, ml); }), 1) << said;
  float top = 0;
  for (int k = 0; k <= mk; k++)
    for (int h = 0; h <= mh; h++) top = std::max(top, std::fabs(w->grid[sfIndex001(h, k, 0, mh, mk, ml)]));
  ASSERT_GT(top, 0.1f);
  for (int k = 0; k <= mk; k++)
    for (int h = 0; h <= mh; h++)
      for (int l = 0; l <= ml; l++) {
        const float* a = q->grid + sfIndex019(h, k, l, mh, ml);
        const float* b = w->grid + sfIndex001(h, k, l, mh, mk, ml);
        ASSERT_NEAR(a[0], b[0], 1e-4 * top) << h << " " << k << " " << l;
        ASSERT_NEAR(a[1], b[1], 1e-4 * top) << h << " " << k << " " << l;
      }
}

}  // namespace sfp19_test
