// The index colours of the ambient occlusion without GL: the channel
// layout chosen from the framebuffer's bits, numbers encoded and decoded
// in the layouts k = 4, b = 6 and k = 3, b = 8 or 5 (with the low bits a
// 5/6/5 read-back adds), and the counting of read-back pixels in one and
// two passes with its warnings.
#include "graphics/render/occlusion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "tests/engine/testshell.h"

namespace occlusion_test {

using occlusion::Layout;

TEST(OcclusionIndexTest, LayoutFromTheFramebufferBits) {
  const struct {
    int alpha, red, b, k;
  } cases[] = {{8, 8, 6, 4}, {6, 5, 6, 4}, {5, 8, 8, 3}, {0, 8, 8, 3}, {0, 5, 5, 3}};
  for (const auto& c : cases) {
    const Layout L = occlusion::channelLayout(c.alpha, c.red);
    EXPECT_EQ(L.b, c.b) << c.alpha << "/" << c.red;
    EXPECT_EQ(L.k, c.k) << c.alpha << "/" << c.red;
  }
}

TEST(OcclusionIndexTest, NumbersInTheTopBitsOfEachChannel) {
  const struct {
    long long i;
    int b;
    unsigned char rgba[4];
  } cases[] = {
      {1, 8, {1, 0, 0, 0}},          {0x123456, 8, {0x56, 0x34, 0x12, 0}}, {1, 6, {4, 0, 0, 0}},
      {64, 6, {0, 4, 0, 0}},         {0xffffff, 6, {252, 252, 252, 252}},  {31, 5, {248, 0, 0, 0}},
      {32, 5, {0, 8, 0, 0}},         {(1 << 15) - 1, 5, {248, 248, 248, 0}},
  };
  for (const auto& c : cases) {
    unsigned char got[4];
    occlusion::indexColour(c.i, c.b, got);
    for (int k = 0; k < 4; k++) EXPECT_EQ(got[k], c.rgba[k]) << c.i << " b=" << c.b << " channel " << k;
  }
}

// What a channel of `bits` bits gives back as a byte: the stored value
// with its top bits repeated below.
unsigned char readBack(unsigned char written, int bits) {
  const unsigned v = written >> (8 - bits);
  unsigned out = 0;
  for (int shift = 8 - bits; shift > -bits; shift -= bits) out |= shift >= 0 ? v << shift : v >> -shift;
  return static_cast<unsigned char>(out);
}

TEST(OcclusionIndexTest, NumbersComeBackInEachLayout) {
  const struct {
    const char* name;
    Layout L;
    int bits[4];  // of the framebuffer's channels; 0: none
  } layouts[] = {
      {"k=4 b=6", {6, 4}, {8, 8, 8, 8}},
      {"k=3 b=8", {8, 3}, {8, 8, 8, 0}},
      {"k=3 b=5 on 5/6/5", {5, 3}, {5, 6, 5, 0}},
  };
  for (const auto& l : layouts) {
    const long long full = (1LL << (l.L.k * l.L.b)) - 1;
    const long long m = (1LL << l.L.b) - 1;
    for (long long i : {1LL, m, m + 1, 3 * m + 7, full / 3, full - 1, full}) {
      unsigned char p[4];
      occlusion::indexColour(i, l.L.b, p);
      for (int c = 0; c < 4; c++) p[c] = l.bits[c] ? readBack(p[c], l.bits[c]) : 255;  // no alpha: reads 255
      EXPECT_EQ(occlusion::pixelNumber(p, l.L.b, l.L.k), i) << l.name << " number " << i;
    }
  }
}

class OcclusionCountTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    int type = 0;
    auto* warn = static_cast<S_VALO*>(fnimnaValue("l_warn", &type));
    ASSERT_EQ(type, WD_LOGICAL);
    warn->value = 1;
  }
  // Pixels of the numbers given in layout L (0: background), alpha 255
  // where k is 3, as a visual without alpha reads: that byte is ignored.
  static std::vector<unsigned char> pixels(const std::vector<long long>& numbers, Layout L) {
    std::vector<unsigned char> p;
    for (long long n : numbers) {
      unsigned char c[4];
      occlusion::indexColour(n, L.b, c);
      if (L.k == 3) c[3] = 255;
      p.insert(p.end(), c, c + 4);
    }
    return p;
  }
};

TEST_F(OcclusionCountTest, OnePassCountsNumbersAndWarnsOncePerRun) {
  const Layout L{8, 3};
  std::vector<unsigned char> p = pixels({0, 1, 1, 3, 0, 9, 9, 3, 9, 2}, L);
  std::vector<double> counts(3, 0);
  ASSERT_EQ(occlusion::countPixels(p.data(), nullptr, 10, L, 3, counts.data()), 1);
  EXPECT_EQ(counts, (std::vector<double>{2, 1, 2}));
  const std::string w = " Warning> can not get color on that computer, triangle index 8 out of range 0:3\n";
  EXPECT_EQ(testshell::drain(err), w + w);  // two runs of 8, one of two pixels
}

// Two passes with b = 2, k = 3: 64 numbers a pass. The high buffer holds
// (i >> 6) + 1; a pixel whose low number is 0 is background.
TEST_F(OcclusionCountTest, TwoPassesJoinHighAndLowParts) {
  const Layout L{2, 3};
  const std::vector<long long> triangles = {1, 63, 64, 65, 70, 128, 200};
  std::vector<long long> low, high;
  for (long long i : triangles) low.push_back(i & 63), high.push_back((i >> 6) + 1);
  std::vector<unsigned char> lo = pixels(low, L), hi = pixels(high, L);
  std::vector<double> counts(200, 0);
  ASSERT_EQ(occlusion::countPixels(lo.data(), hi.data(), triangles.size(), L, 200, counts.data()), 1);
  for (long long i : {1, 63, 65, 70, 200}) EXPECT_EQ(counts[i - 1], 1) << i;
  EXPECT_EQ(counts[63], 0) << "64 reads as background";
  EXPECT_EQ(counts[127], 0) << "128 reads as background";
  EXPECT_EQ(testshell::drain(err), "");
}

TEST_F(OcclusionCountTest, InterruptStopsAtABadIndex) {
  const Layout L{8, 3};
  std::vector<unsigned char> p = pixels({1, 5, 1}, L);
  std::vector<double> counts(2, 0);
  sh->interruptRequest = 1;
  EXPECT_EQ(occlusion::countPixels(p.data(), nullptr, 3, L, 2, counts.data()), 0);
  sh->interruptRequest = 0;
  EXPECT_EQ(counts[0], 1);  // the pixel after the bad one is not counted
  testshell::drain(err);
}

}  // namespace occlusion_test
