// Tests of Random through the command loop: draws under a fixed seed
// against a transcription of the 48-bit recurrence, the shuffle, Gaussian
// moments, and the refusals of bad counts, ranges and probabilities.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>

#include "engine/util/random.h"
#include "tests/engine/testscript.h"

namespace frandom_test {

using testscript::Script;
using testscript::ScriptTest;

// The C library's 48-bit linear congruential generator as seeded by srand48.
struct Lcg48 {
  uint64_t x;
  explicit Lcg48(long seed) : x((static_cast<uint64_t>(static_cast<uint32_t>(seed)) << 16) | 0x330E) {}
  uint64_t next() {
    x = (0x5DEECE66DULL * x + 0xB) & ((1ULL << 48) - 1);
    return x;
  }
  long lrand() { return static_cast<long>(next() >> 17); }
};

class RandomTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    seedRandom(12345);
  }
};

TEST_F(RandomTest, DrawsFollowTheSeed) {
  Lcg48 g(12345);
  std::ostringstream want;
  for (int i = 0; i < 6; i++) want << 3 + g.lrand() % 998 << ' ';
  // Then Random(6) draws in 1..6.
  want << 1 + g.lrand() % 6 << " \n";
  run("print Random(3 1000 6) Random(6)\n");
  EXPECT_EQ(printed, want.str());
}

TEST_F(RandomTest, ShuffleFromTheEnd) {
  Lcg48 g(12345);
  int a[10];
  for (int i = 0; i < 10; i++) a[i] = i + 1;
  for (int k = 9; k >= 1; k--) {
    const int j = static_cast<int>(g.lrand() % (k + 1));
    if (j < k) std::swap(a[j], a[k]);
  }
  std::ostringstream want;
  for (int v : a) want << v << ' ';
  want << '\n';
  run("print Random({1,2,3,4,5,6,7,8,9,10})\n");
  EXPECT_EQ(printed, want.str());
  EXPECT_EQ(printed, "5 8 9 10 4 6 1 2 3 7 \n");
}

TEST_F(RandomTest, GaussianMoments) {
  // 10^5 draws: the mean within 5 standard errors, the deviation within 2%.
  run("g = Random(100001 2. 3. \"gauss\")\nprint Nof(g) Sum(g)/100001. Norm(g \"rmsd\")\n");
  std::istringstream in(printed);
  double n = 0, mean = 0, rms = 0;
  in >> n >> mean >> rms;
  EXPECT_EQ(n, 100001);
  EXPECT_NEAR(mean, 2., 5 * 3. / std::sqrt(1e5));
  EXPECT_NEAR(rms, 3., 0.06);
}

TEST_F(RandomTest, Forms) {
  const Script scripts[] = {
      {"print Random(5 5) Nof(Random(2 4 0.5 1.)) Nof(Random(0. 1. 3)) Nof(Random(2 0. 1. \"g\"))\n", "5 2 3 2 \n",
       nullptr},
      {"print Random({4} \"a\") Random({0} \"a-c\") Random(3 {\"q\"}) Nof(Random(0 {\"q\"}))\n", "aaaa  q q q 0 \n",
       nullptr},
      {"print Sum(Random({2,3} 0.)) Sum(Random({2,3} 1.))\n", "0 0 2 3 \n", nullptr},
      {"print Random(5 0. 1. \"normal\")\n", "", "[1737] Use: Random(n ave rms \"gauss\")"},
      {"print Random({3,5} 1.5)\n", "", "[4021] probability should be in [0,1] range\n"},
      {"print Random({2,-2} 1 3)\n", "", "[4022] negative length -2 at position 2\n"},
      {"print Random({2,1} 3 1)\n", "", "to > fr range\n"},
      {"print Random(-1 {\"a\"})\n", "", "negative array size -1.  Syntax:"},
      {"print Random(3 Sarray(0))\n", "", "empty word list."},
      {"print Random({3} \"[\")\n", "", "error in char set definition: '"},
      // Reversed ranges and counts below 1 are refused.
      {"print Random(0)\n", "", "wrong arguments.  Syntax:\n Random()"},
      {"print Random(5 1)\n", "", "wrong arguments.  Syntax:"},
      {"print Random(1 5 0)\n", "", "wrong arguments.  Syntax:"},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace frandom_test
