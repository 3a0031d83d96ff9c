// Tests of pixel buffer scaling (nearest, bilinear, bell filter), fitting to
// size limits, blending, monochrome buffers, masks and size completion.
#include "base/io/pixelbuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/values/kivcolor.h"

namespace pixelbuffer_test {

typedef NumVector<unsigned char> Bytes;

// Narrows ints to bytes one by one, so expected and input rows can be written as plain numbers; a
// value outside 0 to 255 would wrap silently.
Bytes bytesOf(const std::vector<int>& v) {
  Bytes b(static_cast<int>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) b.setAt(static_cast<int>(i), static_cast<unsigned char>(v[i]));
  return b;
}

// Widens to int so that results compare with integer lists and a failed check prints numbers
// instead of characters.
std::vector<int> toInts(const Bytes& b) {
  std::vector<int> v;
  for (int i = 0; i < b.size(); ++i) v.push_back(b[i]);
  return v;
}

TEST(ScaleImageFiltered, SameSizeSharesAndBadInputGivesNull) {
  // A 4 x 3 image of 3 components, 36 bytes. The sizes go in as components, source width and
  // height, then target width and height.
  Bytes src(4 * 3 * 3, 7);
  Bytes same = scaleImageFiltered(src, 3, 4, 3, 4, 3, ImageFilterBell);
  // The buffer is uniform, so its contents could not tell a copy from the original; the pointers
  // can.
  EXPECT_EQ(same.data(), src.data());
  // 35 bytes are one short of 3 x 4 x 3, so the source would be read past its end if the size were
  // not checked.
  EXPECT_TRUE(scaleImageFiltered(Bytes(35, 7), 3, 4, 3, 8, 6, ImageFilterNearest).isNull());
  EXPECT_TRUE(scaleImageFiltered(src, 3, 4, 3, 0, 3, ImageFilterNearest).isNull());
  EXPECT_TRUE(scaleImageFiltered(src, 3, 4, 3, 4, -1, ImageFilterNearest).isNull());
  // A product past the int range is refused, not wrapped into a small buffer.
  EXPECT_TRUE(scaleImageFiltered(src, 3, 4, 3, 65536, 65536, ImageFilterNearest).isNull());
}

TEST(ScaleImageFiltered, NearestAndBilinearRows) {
  // Corner-aligned sampling: the step is (3 - 1) / (5 - 1) = 0.5, giving positions 0, 0.5, 1, 1.5
  // and 2. Halves go to the right-hand pixel, so 0.5 picks 20 and 1.5 picks 30.
  EXPECT_EQ(toInts(scaleImageFiltered(bytesOf({10, 20, 30}), 1, 3, 1, 5, 1, ImageFilterNearest)),
            (std::vector<int>{10, 20, 20, 30, 30}));
  // The middle pixel is 127.5 and is cut to 127, not rounded up.
  EXPECT_EQ(toInts(scaleImageFiltered(bytesOf({0, 255}), 1, 2, 1, 3, 1, ImageFilterBilinear)),
            (std::vector<int>{0, 127, 255}));
  // Components are scaled as separate planes.
  EXPECT_EQ(toInts(scaleImageFiltered(bytesOf({0, 100, 255, 50}), 2, 2, 1, 3, 1,
                                      ImageFilterBilinear)),
            (std::vector<int>{0, 100, 127, 75, 255, 50}));
  // Down to one pixel: the corner-aligned step stays at the first pixel.
  EXPECT_EQ(toInts(scaleImageFiltered(bytesOf({9, 1, 1, 1}), 1, 2, 2, 1, 1, ImageFilterBilinear)),
            (std::vector<int>{9}));
}

TEST(ScaleImageFiltered, BellWeightsAreNotNormalised) {
  // A 10 x 1 row reduced to 7 x 1: the vertical pass on one row has weight
  // sums of 1 (bell at unit spacing), so the horizontal pass shows through.
  Bytes row(10, 200);
  // Normalised weights would leave this uniform row at 200. Here 196 means that the weights of
  // that pixel add up to about 0.98, and 203 that they add up to about 1.015.
  EXPECT_EQ(toInts(scaleImageFiltered(row, 1, 10, 1, 7, 1, ImageFilterBell)),
            (std::vector<int>{196, 203, 197, 200, 200, 197, 203}));
  // Enlarging: the weights add up to 1 up to rounding, and the sums are
  // truncated, so a value may come out one below.
  for (int v : toInts(scaleImageFiltered(Bytes(5, 200), 1, 5, 1, 9, 1, ImageFilterBell))) {
    EXPECT_GE(v, 199);
    EXPECT_LE(v, 200);
  }
}

TEST(CalculateContributions, TapsStayInsideNarrowSources) {
  struct Case { int src, dst; };
  // Sources narrower than the reach of the filter are the hard cases. For 3 to 1 the lowest tap is
  // -4, and one reflection gives 4, still past the last index 2, so reflecting once is not enough
  // to keep every tap inside.
  for (Case c : {Case{1, 4}, Case{3, 1}, Case{2, 1}, Case{1, 1}, Case{10, 7}, Case{4, 9}}) {
    KivContribLists lists = calculateContributions(bell_filter, 1.5, c.src, c.dst);
    ASSERT_EQ(lists.size(), c.dst);
    for (int i = 0; i < lists.size(); ++i) {
      for (int e = 0; e < lists[i].size(); ++e) {
        EXPECT_GE(lists[i][e].pixel, 0) << c.src << "->" << c.dst;
        EXPECT_LT(lists[i][e].pixel, c.src) << c.src << "->" << c.dst;
      }
    }
  }
  // Reducing 3 to 1 reaches -4..4: nine taps, all inside the source.
  EXPECT_EQ(calculateContributions(bell_filter, 1.5, 3, 1)[0].size(), 9);
  // Single mirroring at the edges: index -1 maps to 1.
  KivContribLists m = calculateContributions(bell_filter, 1.5, 5, 5);
  // At equal size the taps of output 0 start at -1. The bell is 0.125 at distance 1 and 0.75 at 0,
  // so the three taps add up to 1.
  EXPECT_EQ(m[0][0].pixel, 1);
  EXPECT_DOUBLE_EQ(m[0][0].weight, 0.125);
  // A one-pixel source scaled up is read without leaving the buffer.
  EXPECT_EQ(toInts(scaleImageFiltered(Bytes(1, 100), 1, 1, 1, 3, 2, ImageFilterBell)).size(), 6u);
}

TEST(FilterFunctions, ValuesAndSupports) {
  struct Case { double (*f)(double); double t; double want; };
  // The box is half open: 0.5 lies inside and -0.5 outside, so an edge between two neighbouring
  // boxes counts once.
  const Case cases[] = {
      {filter, 0.5, 0.5},          {filter, 1.0, 0.0},
      {box_filter, 0.5, 1.0},      {box_filter, -0.5, 0.0},
      {triangle_filter, -0.25, 0.75},
      {bell_filter, 0.0, 0.75},    {bell_filter, 1.0, 0.125}, {bell_filter, 1.5, 0.0},
      {B_spline_filter, 0.0, 2.0 / 3.0}, {B_spline_filter, 1.0, 1.0 / 6.0},
      {B_spline_filter, 2.0, 0.0},
      {Mitchell_filter, 0.0, 16.0 / 18.0}, {Mitchell_filter, 2.5, 0.0},
      {Lanczos3_filter, 0.0, 1.0}, {Lanczos3_filter, 3.0, 0.0},
      {sinc, 0.0, 1.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.f(c.t), c.want, 1e-12) << c.t;
  // Checked apart from the table because sin(pi) in doubles is a tiny nonzero number, so the
  // result is close to zero but not equal to it.
  EXPECT_NEAR(sinc(1.0), 0.0, 1e-15);
}

TEST(ScaleImageToPowersOfTwo, Targets) {
  Bytes src(100 * 60, 5);
  int w = 0, h = 0;
  // A limit of -1 means no limit: 100 becomes 128 and 60 becomes 64.
  Bytes r = scaleImageToPowersOfTwo(src, 1, 100, 60, -1, &w, &h);
  EXPECT_EQ(w, 128);
  EXPECT_EQ(h, 64);
  EXPECT_EQ(r.size(), 128 * 64);
  // With a limit of 100 the width can no longer be 128 and drops to 64, while the height of 64
  // already fits.
  scaleImageToPowersOfTwo(src, 1, 100, 60, 100, &w, &h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 64);
  // maxSize 0 and bad sizes: the source itself, outputs untouched.
  w = h = -7;
  // The -7 set above is a marker no scaling could produce, so it shows whether the outputs were
  // written.
  EXPECT_EQ(scaleImageToPowersOfTwo(src, 1, 100, 60, 0, &w, &h).data(), src.data());
  EXPECT_EQ(scaleImageToPowersOfTwo(src, 1, 0, 60, -1, &w, &h).data(), src.data());
  EXPECT_EQ(w, -7);
  Bytes sq(64 * 64, 1);
  // Sizes that are already powers of two also share the source, but unlike the refusals above they
  // do fill in the outputs.
  EXPECT_EQ(scaleImageToPowersOfTwo(sq, 1, 64, 64, -1, &w, &h).data(), sq.data());
  EXPECT_EQ(w, 64);
}

TEST(ScaleImageNotToExceed, LimitsAndMultiplesOfFour) {
  Bytes src(1000 * 500, 3);
  int w = 0, h = 0;
  Bytes r = scaleImageNotToExceed(300, src, 1, 1000, 500, &w, &h);
  // The longer side is set to 300 and the other follows the aspect to 150, which is no multiple of
  // four and becomes 152.
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 152);
  EXPECT_EQ(r.size(), 300 * 152);
  EXPECT_EQ(scaleImageNotToExceed(2000, src, 1, 1000, 500, &w, &h).data(), src.data());
  EXPECT_EQ(w, 1000);
  EXPECT_EQ(h, 500);
  Bytes tall(10 * 100, 3);
  scaleImageNotToExceed(50, tall, 1, 10, 100, &w, &h);
  // The limit wins over rounding: 50 would round up to 52, which exceeds it, so the height is 48.
  // The width, near 5, becomes 4.
  EXPECT_EQ(h, 48);
  EXPECT_EQ(w, 4);
  // No positive multiple of four is 3 or less, so there is no size to scale to.
  EXPECT_TRUE(scaleImageNotToExceed(3, src, 1, 1000, 500, &w, &h).isNull());
  EXPECT_TRUE(scaleImageNotToExceed(300, src, 1, 0, 500, &w, &h).isNull());
}

TEST(Blend, OpacityAndFormats) {
  Bytes d = bytesOf({0, 0, 0});
  EXPECT_TRUE(KivImagePixels::blend(d, PixelFormatRGB, bytesOf({255, 255, 255}), PixelFormatRGB, 0.5));
  // Half of 255 is 127.5 and comes out as 128, so blending rounds where the bilinear scaler
  // truncates.
  EXPECT_EQ(toInts(d), (std::vector<int>{128, 128, 128}));
  Bytes keep = bytesOf({1, 2, 3});
  // Opacity above 1 is refused before any byte is written; the next check relies on that.
  EXPECT_FALSE(KivImagePixels::blend(keep, PixelFormatRGB, bytesOf({9, 9, 9}), PixelFormatRGB, 1.5));
  EXPECT_EQ(toInts(keep), (std::vector<int>{1, 2, 3}));
  // RGBA over RGB: three colour bytes, destination alpha untouched.
  Bytes rgba = bytesOf({0, 0, 0, 77, 10, 10, 10, 88});
  EXPECT_TRUE(KivImagePixels::blend(rgba, PixelFormatRGBA, bytesOf({100, 200, 50, 250, 250, 250}),
                                    PixelFormatRGB, 1.0));
  EXPECT_EQ(toInts(rgba), (std::vector<int>{100, 200, 50, 77, 250, 250, 250, 88}));
  // Shared destinations are detached first.
  Bytes a = bytesOf({0, 0, 0});
  // Both handles stand for one buffer until the blend writes through the first, so this one would
  // show a missing detach.
  Bytes shared = a;
  KivImagePixels::blend(a, PixelFormatRGB, bytesOf({255, 255, 255}), PixelFormatRGB, 1.0);
  EXPECT_EQ(toInts(shared), (std::vector<int>{0, 0, 0}));
}

TEST(Blend, RefusesWithoutReadingOutside) {
  Bytes d = bytesOf({1, 2, 3});
  EXPECT_FALSE(KivImagePixels::blend(d, static_cast<KivPixelFormat>(0), bytesOf({1, 2, 3}),
                                     PixelFormatRGB, 0.5));
  EXPECT_FALSE(KivImagePixels::blend(d, PixelFormatRGB, bytesOf({1, 2, 3, 4}),
                                     static_cast<KivPixelFormat>(7), 0.5));
  // Two source pixels against one destination pixel: the pixel counts must agree, or the copy
  // would run past the destination.
  EXPECT_FALSE(KivImagePixels::blend(d, PixelFormatRGB, bytesOf({1, 2, 3, 4, 5, 6}),
                                     PixelFormatRGB, 0.5));
  // Comparisons with NaN are false, so a check of the form "below 0 or above 1" would let it
  // through.
  EXPECT_FALSE(KivImagePixels::blend(d, PixelFormatRGB, bytesOf({1, 2, 3}), PixelFormatRGB,
                                     std::nan("")));
  // Byte counts that are no multiple of the components: whole pixels only.
  Bytes odd = bytesOf({0, 0, 0, 9});
  EXPECT_TRUE(KivImagePixels::blend(odd, PixelFormatRGB, bytesOf({200, 200, 200, 1, 1}),
                                    PixelFormatRGB, 1.0));
  // Four and five bytes both hold one whole RGB pixel, so the counts agree; the trailing 9 belongs
  // to no pixel and stays.
  EXPECT_EQ(toInts(odd), (std::vector<int>{200, 200, 200, 9}));
}

TEST(Monochrome, FillsAndRefusals) {
  KivColor grey(0xFF808080u);
  EXPECT_EQ(toInts(KivImagePixels::monochrome(2, 1, grey, PixelFormatRGB)),
            (std::vector<int>(6, 0x80)));
  EXPECT_EQ(toInts(KivImagePixels::monochrome(2, 1, grey, PixelFormatRGBA)),
            (std::vector<int>{0x80, 0x80, 0x80, 0xFF, 0x80, 0x80, 0x80, 0xFF}));
  // Four different bytes expose a swapped channel, which grey would hide. The top byte is alpha;
  // RGB output drops it and does not scale the colours by it.
  EXPECT_EQ(toInts(KivImagePixels::monochrome(1, 1, KivColor(0x40102030u), PixelFormatRGB)),
            (std::vector<int>{0x10, 0x20, 0x30}));
  EXPECT_TRUE(KivImagePixels::monochrome(2, 1, grey, static_cast<KivPixelFormat>(3)).isNull());
  EXPECT_TRUE(KivImagePixels::monochrome(0, 1, grey, PixelFormatRGB).isNull());
  // 65536 x 65536 is 2 to the power 32, which would wrap to 0 in 32-bit arithmetic and pass for a
  // tiny buffer.
  EXPECT_TRUE(KivImagePixels::monochrome(65536, 65536, grey, PixelFormatRGB).isNull());
}

TEST(OddEvenMask, AlternatesBytes) {
  EXPECT_EQ(toInts(KivImagePixels::oddEvenMask(3, 1)), (std::vector<int>{0xFF, 0, 0xFF}));
  // Both rows carry the same pattern at an even width, so the mask forms columns and not a
  // chequerboard.
  EXPECT_EQ(toInts(KivImagePixels::oddEvenMask(2, 2)), (std::vector<int>{0xFF, 0, 0xFF, 0}));
}

TEST(AutoCorrectSizes, CompletesFromAspect) {
  // A size of 0 means "work it out". With a 200 x 100 source, height 50 gives width 50 * 200 / 100
  // = 100; with both missing, the source size is taken. In the last row a source width of 0 leaves
  // the width at 0.
  struct Case { int w, h, sw, sh; int wantW, wantH; bool answer; };
  const Case cases[] = {
      {0, 50, 200, 100, 100, 50, false},
      {0, 0, 200, 100, 200, 100, false},
      {30, 0, 200, 100, 30, 15, false},
      {30, 40, 200, 100, 30, 40, true},
      {0, 50, 0, 100, 0, 50, false},
  };
  for (const Case& c : cases) {
    int w = c.w, h = c.h;
    // The answer is true only in the row where both sizes were given; completing one still answers
    // false.
    EXPECT_EQ(KivImagePixels::autoCorrectSizes(&w, &h, c.sw, c.sh), c.answer);
    EXPECT_EQ(w, c.wantW);
    EXPECT_EQ(h, c.wantH);
  }
  int h = 5;
  EXPECT_FALSE(KivImagePixels::autoCorrectSizes(nullptr, &h, 10, 10));
}

}  // namespace pixelbuffer_test
