// Tests of colour maps: reading the text form, continuous, curved and
// discrete lookups with their edge values, maps without colours or with
// reversed ranges, pinwheels, the text written back, and the helpers.
#include "base/io/rainbow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/values/kivstring.h"

namespace rainbow_test {

// Builds colour maps from text, colour lists, floats and palettes, then checks the fields they
// leave behind and the colours that lookups return. A lookup has two steps: mapValue turns a value
// into a position on the colour list, and getColor or getColorRgbaf turns that position into a
// colour; unmapValue goes the other way. Continuous maps blend between neighbours and hold values
// at the range ends, while discrete maps wrap values around the list. Expected colours are written
// as 0xAARRGGBB. The tests share just these constants and the helpers below, so they can run in
// any order.
const unsigned int kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu,
                   kBlack = 0xFF000000u;

// Asks KivColor for the value of a name, so that a test can expect a named colour without spelling
// out its number.
unsigned int named(const char* name) { return KivColor::fromString(KivString(name)).rgba(); }

// The list starts with length 0 and grows by append, so colours keep the order of the braces. An
// empty pair of braces would give a list of length 0.
GVector<KivColor> colorList(std::initializer_list<unsigned int> rgba) {
  GVector<KivColor> v(0);
  for (unsigned int c : rgba) v.append(KivColor(c));
  return v;
}

void expectColors(const ColorInterpolator& m, std::initializer_list<unsigned int> rgba,
                  const char* what) {
  // The size is checked first because the loop below indexes m.colors by the expected count.
  // ASSERT_EQ leaves only this helper; the calling test goes on.
  ASSERT_EQ(m.colors.size(), static_cast<int>(rgba.size())) << what;
  int i = 0;
  // The macro evaluates its arguments once, before the message is built, so i has already moved on
  // and i - 1 names the colour just compared.
  for (unsigned int c : rgba) EXPECT_EQ(m.colors[i++].rgba(), c) << what << " colour " << i - 1;
}

// Commas split the text into colours, range, and then the discrete word or a curve. A range that
// is refused leaves 0 to 1 and rangeGiven false, while equal ends such as 3:3 count as given. An
// unrecognised name keeps its place as black. With light, red FF0000 becomes FF8080, halfway to
// white, but the black of an unrecognised name stays black.
TEST(ColorInterpolator, ReadsTextForm) {
  struct Case {
    const char* text;
    std::initializer_list<unsigned int> colors;
    double min, max;
    bool rangeGiven, discrete, curve;
  } cases[] = {
      {"blue/white/red", {kBlue, kWhite, kRed}, 0, 1, false, false, false},
      {"blue/white/red,-5:5", {kBlue, kWhite, kRed}, -5, 5, true, false, false},
      {"red/blue,2:1", {kRed, kBlue}, 0, 1, false, false, false},     // reversed: ignored
      {"red/blue,5", {kRed, kBlue}, 0, 1, false, false, false},       // no colon: ignored
      {"red/blue,3:3", {kRed, kBlue}, 3, 3, true, false, false},
      {"red/nosuch/blue", {kRed, kBlack, kBlue}, 0, 1, false, false, false},
      {"", {kBlack}, 0, 1, false, false, false},                      // the one empty name
      {"red/nosuch,,,light", {0xFFFF8080u, kBlack}, 0, 1, false, false, false},
      {"red/blue,,,other,light", {0xFFFF8080u, 0xFF8080FFu}, 0, 1, false, false, false},
      {"red/blue,,,lighter", {kRed, kBlue}, 0, 1, false, false, false},
      {"red/blue,light", {kRed, kBlue}, 0, 1, false, false, false},   // only from field 4 on
      {"blue/red,0:10,linear/0:0/0.5:0.8/1:1", {kBlue, kRed}, 0, 10, true, false, true},
  };
  for (const Case& c : cases) {
    ColorInterpolator m{KivString(c.text)};
    expectColors(m, c.colors, c.text);
    EXPECT_EQ(m.range.min, c.min) << c.text;
    EXPECT_EQ(m.range.max, c.max) << c.text;
    EXPECT_EQ(m.rangeGiven, c.rangeGiven) << c.text;
    EXPECT_EQ(m.discrete, c.discrete) << c.text;
    EXPECT_EQ(m.curve.hasPoints(), c.curve) << c.text;
    EXPECT_FALSE(m.pinwheel) << c.text;
  }
  // The empty second field keeps the discrete word in third place.
  ColorInterpolator d{KivString("red/green/blue,,discrete")};
  EXPECT_TRUE(d.discrete);
  expectColors(d, {kRed, named("green"), kBlue}, "discrete");
}

// Without text the map has the range 0 to 1 and a null colour list, whereas the unlisted palette
// value at the end leaves an invalid range.
TEST(ColorInterpolator, ConstructorsPresetRangeAndDiscrete) {
  ColorInterpolator blank;
  EXPECT_EQ(blank.range.min, 0);
  EXPECT_EQ(blank.range.max, 1);
  EXPECT_TRUE(blank.colors.isNull());

  ColorInterpolator given(KivString("red/blue"), RRange(2, 4), false);
  EXPECT_EQ(given.range.min, 2);
  EXPECT_EQ(given.range.max, 4);
  // With two colours the scale is 1 / (max - min), here 1 / (4 - 2) = 0.5.
  EXPECT_DOUBLE_EQ(given.scale, 0.5);
  // With true as the last argument the range in the text is passed over: -5:5 has no effect, 2 to
  // 4 stays, and rangeGiven remains false.
  ColorInterpolator noRange(KivString("red/blue,-5:5"), RRange(2, 4), true);
  EXPECT_EQ(noRange.range.min, 2);
  EXPECT_EQ(noRange.range.max, 4);
  EXPECT_FALSE(noRange.rangeGiven);

  // The first argument marks the map discrete although the text does not say so. Value 3 then
  // wraps to 3 mod 2 = 1, the blue entry.
  ColorInterpolator preset(true, KivString("red/blue"));
  EXPECT_TRUE(preset.discrete);
  EXPECT_EQ(preset.getColor(3).rgba(), kBlue);

  ColorInterpolator pastel(ColorInterpolator::PastelPalette);
  EXPECT_TRUE(pastel.discrete);
  // The size must hold before the first and last entries, 0 and 43, are read below.
  ASSERT_EQ(pastel.colors.size(), 44);
  EXPECT_EQ(pastel.colors[0].rgba(), 0xFFFFFFA0u);
  EXPECT_EQ(pastel.colors[43].rgba(), 0xFFFFC8D7u);
  EXPECT_EQ(pastel.getColor(45).rgba(), 0xFFAFF0FAu);  // 45 mod 44 = 1

  // The cast produces a palette number that yields no colours, so the list stays null and a lookup
  // answers with the unknown colour.
  ColorInterpolator other(static_cast<ColorInterpolator::Palette>(3));
  EXPECT_TRUE(other.discrete);
  EXPECT_TRUE(other.colors.isNull());
  EXPECT_FALSE(other.range.isValid());  // keeps the empty range
  EXPECT_TRUE(other.getColor(0).isUnknown());
}

TEST(ColorInterpolator, ContinuousLookups) {
  ColorInterpolator m{KivString("red/blue")};
  float c[4];
  // The float form shows the blend before it is rounded to bytes: halfway between red and blue is
  // 0.5 in both channels, with alpha still 1.
  ASSERT_TRUE(m.getColorRgbaf(0.5, c));
  EXPECT_FLOAT_EQ(c[0], 0.5f);
  EXPECT_FLOAT_EQ(c[1], 0.0f);
  EXPECT_FLOAT_EQ(c[2], 0.5f);
  EXPECT_FLOAT_EQ(c[3], 1.0f);
  struct Case { double v; unsigned int rgba; } cases[] = {
      {-3, kRed}, {0, kRed}, {0.5, 0xFF800080u}, {0.25, 0xFFBF0040u}, {1, kBlue}, {7, kBlue},
      {std::numeric_limits<double>::quiet_NaN(), kRed},
  };
  // Channels are rounded to the nearest byte: at 0.25 red is 0.75 * 255 = 191.25, giving BF, and
  // blue is 63.75, giving 40. Values outside the range take the nearer end, and NaN falls on the
  // first colour.
  for (const Case& k : cases) EXPECT_EQ(m.getColor(k.v).rgba(), k.rgba) << k.v;

  ColorInterpolator three{KivString("blue/white/red,-5:5")};
  // Three colours give positions 0 to 2: (0 + 5) / 10 * 2 = 1 is exactly white, and 2.5 gives 7.5
  // / 10 * 2 = 1.5, midway between white and red.
  EXPECT_DOUBLE_EQ(three.mapValue(0), 1);
  EXPECT_DOUBLE_EQ(three.mapValue(2.5), 1.5);
  EXPECT_EQ(three.getColor(0).rgba(), kWhite);
  // The upper end maps to position 2, the last entry, which has no right-hand neighbour to blend
  // with.
  EXPECT_EQ(three.getColor(5).rgba(), kRed);
  // unmapValue inverts mapValue: 0 gives min, n - 1 gives max.
  EXPECT_DOUBLE_EQ(three.unmapValue(0), -5);
  EXPECT_DOUBLE_EQ(three.unmapValue(2), 5);
  EXPECT_DOUBLE_EQ(three.unmapValue(three.mapValue(1.25)), 1.25);

  ColorInterpolator flat{KivString("red/blue,3:3")};
  // Equal ends would mean a division by zero, so the scale is 0 and every value lands on position
  // 0, the first colour.
  EXPECT_EQ(flat.scale, 0);
  for (double v : {-100.0, 3.0, 100.0}) EXPECT_EQ(flat.getColor(v).rgba(), kRed) << v;

  // An empty text still gives one black entry, so lookups succeed but have nothing to blend.
  ColorInterpolator one{KivString("")};
  for (double v : {-1.0, 0.5, 2.0}) EXPECT_EQ(one.getColor(v).rgba(), kBlack) << v;
  EXPECT_EQ(one.unmapValue(0.5), 0);  // fewer than two colours
}

TEST(ColorInterpolator, CurveBendsTheNormalisedValue) {
  ColorInterpolator m{KivString("blue/red,0:10,linear/0:0/0.5:0.8/1:1")};
  // The value is first normalised, then bent by the curve: 5 becomes 0.5 and then 0.8. For 2.5 the
  // normalised 0.25 lies halfway to the point at 0.5, which gives 0.4. With two colours the
  // position equals the bent value.
  EXPECT_NEAR(m.mapValue(5), 0.8, 1e-6);
  EXPECT_NEAR(m.mapValue(2.5), 0.4, 1e-6);
  EXPECT_NEAR(m.mapValue(10), 1, 1e-6);
  // The way back runs through the inverse curve: 0.8 gives 0.5, which is 5 on the range 0 to 10.
  // An error in the normalised value is multiplied by the range width of 10, hence the wider
  // tolerance.
  EXPECT_NEAR(m.unmapValue(0.8), 5, 1e-5);
  EXPECT_NEAR(m.unmapValue(0.4), 2.5, 1e-5);
  // A curve leaving 0 to 1 is held inside it.
  ColorInterpolator wild{KivString("blue/red,,linear/0:-1/1:2")};
  EXPECT_EQ(wild.mapValue(0), 0);
  EXPECT_EQ(wild.mapValue(1), 1);
}

// Discrete maps ignore the range. A value is rounded down, not towards zero, and then reduced by
// the number of colours: 4.7 gives 4 mod 3 = 1, and -2.5 gives -3, whose remainder is 0. For -4
// the remainder is -1, which getColor turns into index 2, blue.
TEST(ColorInterpolator, DiscreteLookups) {
  ColorInterpolator m{KivString("red/lime/blue,,discrete")};
  const unsigned int lime = 0xFF00FF00u;
  ASSERT_EQ(m.colors[1].rgba(), lime);
  struct Case { double v; double position; unsigned int rgba; } cases[] = {
      {0, 0, kRed}, {1.9, 1, lime}, {2, 2, kBlue}, {4.7, 1, lime}, {3, 0, kRed},
      // Negative values give the C remainder; the lookup wraps it to the end.
      {-1, -1, kBlue}, {-2.5, 0, kRed}, {-4, -1, kBlue},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m.mapValue(c.v), c.position) << c.v;
    EXPECT_EQ(m.getColor(c.v).rgba(), c.rgba) << c.v;
  }
  // Positions of a discrete map come back unchanged; a continuous map of three colours over 0 to 1
  // would give 1 here.
  EXPECT_EQ(m.unmapValue(2), 2);
  // Values beyond the int range and NaN still land on a colour.
  for (double v : {1e300, -1e300, 3e9, std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    // Converting such a double straight to int is undefined in C++. The test does not fix which
    // colour comes out, only that it is one of the three.
    unsigned int c = m.getColor(v).rgba();
    EXPECT_TRUE(c == kRed || c == lime || c == kBlue) << v;
  }
}

TEST(ColorInterpolator, MapsWithoutColoursFailCleanly) {
  ColorInterpolator none;
  ColorInterpolator emptyPinwheel(false, KivString("red/blue,pinwheel"), 0);  // discrete, 0 colours
  ColorInterpolator emptyDiscrete(true, KivString("red"));
  // Replaces the red read from the text by a list of length 0.
  emptyDiscrete.allocRainbow(GVector<KivColor>(0), RRange(0, 1));
  ASSERT_TRUE(emptyPinwheel.discrete);
  ASSERT_EQ(emptyPinwheel.colors.size(), 0);
  for (ColorInterpolator* m : {&none, &emptyPinwheel, &emptyDiscrete}) {
    // The array is filled with 9 beforehand, so the zeros checked below prove that a failing
    // lookup still writes all four channels.
    float c[4] = {9, 9, 9, 9};
    EXPECT_FALSE(m->getColorRgbaf(4.5, c));
    for (float f : c) EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(m->getColor(-3).rgba(), KivColor::Unknown);
    if (m->discrete) {
      EXPECT_EQ(m->mapValue(7), 0);  // no remainder by zero
    }
    EXPECT_EQ(m->unmapValue(1), 0);
  }
}

TEST(ColorInterpolator, ReversedAndEmptyRangesStayOnTheList) {
  ColorInterpolator m{KivString("red/blue")};
  // Unlike the text form, setRange accepts reversed ends; the scale is 1 / (0 - 1) = -1. The lower
  // bound is tested first: 0.5 is below min 1, is held to 1 and gives (1 - 1) * -1 = 0, red. Value
  // 5 is held to max 0 and gives (0 - 1) * -1 = 1, blue.
  m.setRange(RRange(1, 0));
  EXPECT_EQ(m.scale, -1);
  EXPECT_EQ(m.getColor(-3).rgba(), kRed);  // below min: min
  EXPECT_EQ(m.getColor(0.5).rgba(), kRed);
  EXPECT_EQ(m.getColor(5).rgba(), kBlue);  // above min, clamped to max

  m.setRange(RRange());  // the empty range: min above max
  for (double v : {-1e308, 0.0, 1e308}) {
    float c[4];
    ASSERT_TRUE(m.getColorRgbaf(v, c)) << v;
    // NaN fails both comparisons, so this also catches an overflow that spoils the blend.
    for (float f : c) EXPECT_TRUE(f >= 0 && f <= 1) << v;
  }
}

TEST(ColorInterpolator, GetColorNeverGivesTheUnknownColour) {
  ColorInterpolator m;
  m.allocRainbow(colorList({0x00000000u, 0x00020202u}), RRange(0, 1));
  float c[4];
  // The lookup itself succeeds, so the 0 expected from getColor is a replaced result and not a
  // failure. The unknown colour stays reserved for maps without colours.
  ASSERT_TRUE(m.getColorRgbaf(0.5, c));
  EXPECT_EQ(m.getColor(0.5).rgba(), 0u);  // blends to 0x00010101
  EXPECT_EQ(m.getColor(1).rgba(), 0x00020202u);
}

// One base by three rotates the channels; other counts rotate the hue by 360 * bases / count
// degrees. The bases come first, followed by their shifted copies, until the count is reached.
TEST(ColorInterpolator, Pinwheels) {
  ColorInterpolator m;
  m.makePinwheel(colorList({kRed}), 3);  // channel rotation
  expectColors(m, {kRed, 0xFF00FF00u, kBlue}, "red by 3");
  // The base keeps its alpha of 40 here, while the colour generated from it is opaque.
  m.makePinwheel(colorList({0x40FF0000u}), 2);
  expectColors(m, {0x40FF0000u, 0xFF00FF00u}, "translucent red by 2");
  m.makePinwheel(colorList({kRed}), 6);  // hue rotation by 60 degrees
  expectColors(m, {kRed, 0xFFFFFF00u, 0xFF00FF00u, 0xFF00FFFFu, kBlue, 0xFFFF00FFu}, "red by 6");
  // The shift is 360 / (4 / 2) = 180, so red gives cyan and blue gives yellow. In this case the
  // translucent base comes out opaque as well.
  m.makePinwheel(colorList({0x40FF0000u, kBlue}), 4);  // two bases, shift 180
  expectColors(m, {kRed, kBlue, 0xFF00FFFFu, 0xFFFFFF00u}, "red, blue by 4");
  m.makePinwheel(colorList({kRed, kBlue}), 3);
  // The quotient 3 / 2 is not rounded: 360 / 1.5 = 240 turns red into a second blue, and the list
  // ends there.
  expectColors(m, {kRed, kBlue, kBlue}, "red, blue by 3");  // shift 240
  m.makePinwheel(colorList({kRed}), 0);
  EXPECT_EQ(m.colors.size(), 0);
  // Without a base to rotate, the requested number of entries is filled with black.
  m.makePinwheel(GVector<KivColor>(0), 2);
  expectColors(m, {kBlack, kBlack}, "no bases");

  // The pinwheel word stands where a range would, and the 0:5 after it is not read as one, so the
  // range stays 0 to 1. Lookups wrap: 4 mod 3 = 1 is green.
  ColorInterpolator text(false, KivString("red,pinwheel,0:5"), 3);
  EXPECT_TRUE(text.pinwheel);
  EXPECT_TRUE(text.discrete);
  EXPECT_FALSE(text.rangeGiven);
  EXPECT_EQ(text.range.min, 0);
  EXPECT_EQ(text.range.max, 1);
  expectColors(text, {kRed, 0xFF00FF00u, kBlue}, "pinwheel text");
  EXPECT_EQ(text.getColor(4).rgba(), 0xFF00FF00u);
}

// Names are written as hex colours and whole numbers keep a trailing point. A range that was not
// given leaves an empty field if something follows. A discrete map with a given range writes 0 to
// its number of colours, so 4:8 with three colours becomes 0.:3.
TEST(ColorInterpolator, WritesTextForm) {
  struct Case { const char* text; const char* written; } cases[] = {
      {"red/blue", "#FF0000/#0000FF"},
      {"red/blue,0:10", "#FF0000/#0000FF,0.:10."},
      {"red/blue,-2.5:5", "#FF0000/#0000FF,-2.5:5."},
      {"red/blue,,discrete", "#FF0000/#0000FF,,discrete"},
      {"red/lime/blue,4:8,discrete", "#FF0000/#00FF00/#0000FF,0.:3.,discrete"},
      {"red/blue,,linear/0:0/1:1", "#FF0000/#0000FF,,linear/0.:0./1.:1."},
      {"red/blue,-5:5,spline/0:0/0.5:0.2/1:1", "#FF0000/#0000FF,-5.:5.,spline/0.:0./0.5:0.2/1.:1."},
      {"", "#000000"},
  };
  for (const Case& c : cases) {
    ColorInterpolator m{KivString(c.text)};
    EXPECT_STREQ(m.toString().c_str(), c.written) << c.text;
    // Reading the written text and writing it again must change nothing, so the form is stable
    // after one pass.
    ColorInterpolator back{m.toString()};
    EXPECT_STREQ(back.toString().c_str(), c.written) << c.text;
  }
  // The pinwheel word lands in the third field, which reads back as a
  // continuous map of the generated colours.
  ColorInterpolator wheel(false, KivString("red,pinwheel"), 3);
  EXPECT_STREQ(wheel.toString().c_str(), "#FF0000/#00FF00/#0000FF,,pinwheel");
  ColorInterpolator back{wheel.toString()};
  EXPECT_FALSE(back.discrete);
  EXPECT_FALSE(back.pinwheel);
  expectColors(back, {kRed, 0xFF00FF00u, kBlue}, "pinwheel read back");
}

TEST(ColorInterpolator, UpdateKeepsMarksAndCurve) {
  ColorInterpolator m{KivString("red/blue,-5:5,linear/0:0/0.5:0.8/1:1")};
  // The new text replaces the colours; whatever it does not mention is kept from before.
  ASSERT_TRUE(m.update(KivString("lime/white")));
  expectColors(m, {0xFF00FF00u, kWhite}, "updated");
  EXPECT_EQ(m.range.min, -5);  // the old range is the default
  EXPECT_EQ(m.range.max, 5);
  EXPECT_TRUE(m.rangeGiven);
  EXPECT_TRUE(m.curve.hasPoints());
  ASSERT_TRUE(m.update(KivString("red/blue,0:20")));
  EXPECT_EQ(m.range.max, 20);
  // A range in the new text also renews the scale: 1 / 20 = 0.05.
  EXPECT_DOUBLE_EQ(m.scale, 0.05);

  ColorInterpolator d{KivString("red/blue,,discrete")};
  // The new text lacks the discrete word, yet the mark from construction survives, and index 2
  // reaches the added third colour.
  d.update(KivString("red/lime/blue"));
  EXPECT_TRUE(d.discrete);
  EXPECT_EQ(d.getColor(2).rgba(), kBlue);

  // update() recomputes the scale from the range as it stands.
  ColorInterpolator r{KivString("red/blue")};
  // Setting the field directly leaves the scale as it was, so update() has to follow before a
  // lookup. Then 2 * 0.25 = 0.5 is the middle blend.
  r.range = RRange(0, 4);
  r.update();
  EXPECT_DOUBLE_EQ(r.scale, 0.25);
  EXPECT_EQ(r.getColor(2).rgba(), 0xFF800080u);
}

TEST(ColorInterpolator, InitFreeAndCopy) {
  ColorInterpolator m{KivString("red/blue,2:6,discrete")};
  // Drops the colours and returns the range to 0 to 1, but does not reset the flags.
  m.initRainbow();
  EXPECT_TRUE(m.colors.isNull());
  EXPECT_EQ(m.range.min, 0);
  EXPECT_EQ(m.range.max, 1);
  EXPECT_TRUE(m.discrete);  // flags stay
  EXPECT_TRUE(m.rangeGiven);

  ColorInterpolator wheel(false, KivString("red,pinwheel"), 3);
  ColorInterpolator src{KivString("red/blue,2:6,linear/0:0/1:1")};
  // Copies colours, range, scale, curve, rangeGiven and the discrete mark. The pinwheel mark keeps
  // its old value, so afterwards it can be set on a map that is no longer discrete.
  wheel.initFrom(src);
  EXPECT_TRUE(wheel.pinwheel);  // not copied
  EXPECT_FALSE(wheel.discrete);
  EXPECT_TRUE(wheel.rangeGiven);
  EXPECT_EQ(wheel.range.max, 6);
  EXPECT_EQ(wheel.scale, src.scale);
  EXPECT_TRUE(wheel.curve.hasPoints());
  expectColors(wheel, {kRed, kBlue}, "copied");
}

TEST(ColorInterpolator, ColoursFromFloatsAndVectors) {
  ColorInterpolator m;
  // Channels are held to 0 to 1 and then rounded to bytes: 0.5 gives 127.5 and so 80, 2 gives FF,
  // -1 gives 00, and 0.2 gives 51, which is 33.
  float a[3] = {1, 0, 0}, b[3] = {0, 0.5f, 1}, c[3] = {2, -1, 0.2f};
  m.makeRainbowRgbf(a, b, RRange(0, 2));
  expectColors(m, {kRed, 0xFF0080FFu}, "two floats");
  EXPECT_EQ(m.range.max, 2);
  m.makeRainbowRgbf(a, b, c, RRange(0, 1));
  expectColors(m, {kRed, 0xFF0080FFu, 0xFFFF0033u}, "three floats, out of range held");

  ColorInterpolator rb{KivString("red/blue")};
  // A null vector of values gives a null list, while an existing vector of length 0 gives an
  // existing list of length 0.
  EXPECT_TRUE(rb.getColors(NumVector<double>()).isNull());
  GVector<KivColor> none = rb.getColors(NumVector<double>(0));
  EXPECT_FALSE(none.isNull());
  EXPECT_EQ(none.size(), 0);
  NumVector<double> values(0);
  for (double v : {0.0, 0.5, 9.0}) values.append(v);
  GVector<KivColor> got = rb.getColors(values);
  ASSERT_EQ(got.size(), 3);
  EXPECT_EQ(got[0].rgba(), kRed);
  EXPECT_EQ(got[1].rgba(), 0xFF800080u);
  EXPECT_EQ(got[2].rgba(), kBlue);
}

}  // namespace rainbow_test
