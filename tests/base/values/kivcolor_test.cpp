// Tests of KivColor and KivPen: parsing of names and hex texts, the named
// table and its priorities, channel setters, HSV, light, blend, saturate,
// and the 4-byte, old and pen binary forms with truncated input.
#include "base/values/kivcolor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/io/ubinstream.h"
#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"

namespace kivcolor_test {

// Checks colours as 32-bit values with alpha in the top byte, then red, green and blue, and pens
// as plain 32-bit values. Most tests run a table of inputs through one call and compare the packed
// result. One value, 0x00010101, stands for an unknown colour, and several tests make sure that
// ordinary channel arithmetic arriving at it stores 0 instead. Binary tests build their input byte
// by byte, and where reading must fail, the target starts with a recognisable value that has to
// remain.
const unsigned int kUnknown = KivColor::Unknown;

// Appends one character at a time, so zero bytes become part of the input, where a text literal
// would end at them.
KivString bytes(std::initializer_list<unsigned char> b) {
  KivString s("");
  for (unsigned char c : b) s.append(static_cast<char>(c));
  return s;
}

// Lowest byte first, the order the binary readers expect; the casts keep the low eight bits of the
// shifted value.
KivString le32(unsigned int v) {
  return bytes({static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)});
}

struct ParseCase {
  const char* text;
  unsigned int rgba;
};

TEST(KivColorParse, NamesAndHexTexts) {
  // In the 3 and 4 digit forms a digit becomes the high half of its channel and the low half is 0,
  // so #fff gives F0F0F0 and not FFFFFF. A fourth digit, or the last two of eight, is checked for
  // but does not set alpha: the result is opaque.
  const ParseCase cases[] = {
      {"#FF8000", 0xFFFF8000},   {"#ff8000", 0xFFFF8000},  {"#f80", 0xFFF08000},
      {"#F80A", 0xFFF08000},     {"#FF800080", 0xFFFF8000}, {"#abcdef", 0xFFABCDEF},
      {"#fff", 0xFFF0F0F0},      {"#000", 0xFF000000},     {"red", 0xFFFF0000},
      {"grey", 0xFF808080},      {"green", 0xFF008000},    {"fuchsia", 0xFFFF00FF},
      {"transparent", 0x00000000}, {"void", 0x00000000},   {"yellowgreen", 0xFF9ACD32},
      // Names are exact and case-sensitive; only 3, 4, 6 or 8 digits count.
      {"Red", kUnknown},         {"RED", kUnknown},        {" red", kUnknown},
      {"red ", kUnknown},        {"reds", kUnknown},       {"#12", kUnknown},
      {"#12345", kUnknown},      {"#1234567", kUnknown},   {"#123456789", kUnknown},
      {"#", kUnknown},           {"#GG0000", kUnknown},    {"#12 456", kUnknown},
      {"FF8000", kUnknown},      {"", kUnknown},
  };
  for (const ParseCase& c : cases)
    EXPECT_EQ(KivColor::fromString(KivString(c.text)).rgba(), c.rgba) << c.text;
  EXPECT_EQ(KivColor::fromString(KivString()).rgba(), kUnknown);
}

// Transparent is 0 and unknown is 0x00010101. Both have alpha 0, so alpha alone cannot tell them
// apart.
TEST(KivColorParse, TransparentDiffersFromUnknown) {
  KivColor t = KivColor::fromString("transparent");
  EXPECT_FALSE(t.isUnknown());
  EXPECT_TRUE(KivColor::fromString("nosuchcolour").isUnknown());
}

TEST(KivColorText, HexNameWritesRgbWithoutAlpha) {
  EXPECT_EQ(KivColor(0x80FF8000u).hexName("#"), "#FF8000");
  EXPECT_EQ(KivColor(0x0000000Au).hexName("0x"), "0x00000A");
  EXPECT_EQ(KivColor(0xFFABCDEFu).hexName(""), "ABCDEF");
  // niceName is always the "#" hex text, also for a colour that has a name.
  EXPECT_EQ(KivColor(0xFFFF0000u).niceName(), "#FF0000");
  // An unknown colour prints its stored channels like any other, so the text does not show that it
  // is unknown.
  EXPECT_EQ(KivColor().niceName(), "#010101");
}

TEST(KivColorTable, SortedCompleteAndSelfFinding) {
  // The outputs may be null, and priority 0 lists the whole table.
  KivStringVector names = KivColor::listNamedColors(nullptr, 0, nullptr);
  ASSERT_EQ(names.size(), KivColor::NamedColorCount);
  for (int i = 0; i < names.size(); ++i) {
    if (i > 0) {
      // Strictly rising order in byte comparison also rules out duplicate names. The position in
      // this list must be the index that namedColorIndex() finds.
      EXPECT_LT(std::strcmp(names[i - 1].c_str(), names[i].c_str()), 0) << i;
    }
    EXPECT_EQ(KivColor::namedColorIndex(names[i].c_str()), i) << names[i].c_str();
  }
  EXPECT_EQ(KivColor::namedColorIndex("aliceblue"), 0);
  // The last of 149 entries. Lookup needs the full name in exact case; a prefix, an empty text and
  // a null pointer give -1.
  EXPECT_EQ(KivColor::namedColorIndex("yellowgreen"), 148);
  EXPECT_EQ(KivColor::namedColorIndex("Aliceblue"), -1);
  EXPECT_EQ(KivColor::namedColorIndex("a"), -1);
  EXPECT_EQ(KivColor::namedColorIndex("zzz"), -1);
  EXPECT_EQ(KivColor::namedColorIndex(""), -1);
  EXPECT_EQ(KivColor::namedColorIndex(nullptr), -1);
  EXPECT_EQ(KivColor::namedColorByIndex(0).rgba(), 0xFFF0F8FFu);
  EXPECT_EQ(KivColor::namedColorByIndex(148).rgba(), 0xFF9ACD32u);
}

TEST(KivColorTable, SpotValues) {
  const ParseCase cases[] = {
      {"aqua", 0xFF00FFFF},   {"crimson", 0xFFDC143C}, {"darkgrey", 0xFFA9A9A9},
      {"indigo", 0xFF4B0082}, {"lime", 0xFF00FF00},    {"maroon", 0xFF800000},
      {"olive", 0xFF808000},  {"purple", 0xFF800080},  {"rebeccapurple", kUnknown},
      {"silver", 0xFFC0C0C0}, {"teal", 0xFF008080},    {"white", 0xFFFFFFFF},
  };
  for (const ParseCase& c : cases)
    EXPECT_EQ(KivColor::fromString(KivString(c.text)).rgba(), c.rgba) << c.text;
}

TEST(KivColorTable, ListsByPriority) {
  GVector<KivColor> colors;
  GVector<int> indices;
  // The number is a minimum priority, so lower values give longer lists that include the shorter
  // ones: 17 names at 3, 24 at 2, 140 at 1. colors and indices are filled in step with the names.
  KivStringVector top = KivColor::listNamedColors(&colors, 3, &indices);
  EXPECT_EQ(top.join(","),
            "black,blue,cyan,darkblue,darkcyan,darkgray,darkgreen,darkmagenta,darkred,"
            "gray,lightgray,lightyellow,lime,magenta,red,white,yellow");
  ASSERT_EQ(colors.size(), top.size());
  ASSERT_EQ(indices.size(), top.size());
  for (int i = 0; i < top.size(); ++i) {
    EXPECT_EQ(indices[i], KivColor::namedColorIndex(top[i].c_str()));
    EXPECT_EQ(colors[i], KivColor::namedColorByIndex(indices[i]));
  }

  KivStringVector two = KivColor::listNamedColors(nullptr, 2, nullptr);
  EXPECT_EQ(two.size(), 17 + 7);
  for (const char* n : {"brown", "gold", "maroon", "olive", "orange", "pink", "turquoise"})
    EXPECT_GE(two.find(KivString(n)), 0) << n;

  KivStringVector one = KivColor::listNamedColors(nullptr, 1, nullptr);
  // The nine names of priority 0 are the seven spellings with grey, whose gray forms stay listed,
  // and the two fully transparent names.
  EXPECT_EQ(one.size(), 149 - 9);
  for (const char* n : {"darkgrey", "darkslategrey", "dimgrey", "grey", "lightgrey",
                        "lightslategrey", "slategrey", "transparent", "void"})
    EXPECT_LT(one.find(KivString(n)), 0) << n;
  EXPECT_GE(one.find(KivString("darkslategray")), 0);

  // Nothing has priority 4. colors still holds 17 entries from the first call, so a size of 0
  // shows that the call empties its outputs.
  KivStringVector none = KivColor::listNamedColors(&colors, 4, &indices);
  EXPECT_FALSE(none.isNull());
  EXPECT_EQ(none.size(), 0);
  EXPECT_EQ(colors.size(), 0);
}

TEST(KivColorTable, RandomNamedColorIsFromTable) {
  // Tests membership and not distribution, so the outcome does not depend on which colours are
  // drawn.
  for (int k = 0; k < 200; ++k) {
    KivColor c = KivColor::randomNamedColor();
    bool found = false;
    for (int i = 0; i < KivColor::NamedColorCount && !found; ++i)
      found = KivColor::namedColorByIndex(i) == c;
    EXPECT_TRUE(found) << std::hex << c.rgba();
  }
}

TEST(KivColorChannels, DefaultIsUnknown) {
  EXPECT_EQ(KivColor().rgba(), kUnknown);
  // Elements made by the vector start as unknown too, not as transparent black.
  GVector<KivColor> v(3);
  for (const KivColor& c : v) EXPECT_TRUE(c.isUnknown());
  KivColor c(0x12345678u);
  EXPECT_EQ(c.alpha(), 0x12);
  EXPECT_EQ(c.red(), 0x34);
  EXPECT_EQ(c.green(), 0x56);
  EXPECT_EQ(c.blue(), 0x78);
}

TEST(KivColorChannels, RealSetters) {
  // Rounds to the nearest step: 0.5 * 255 = 127.5 becomes 128.
  EXPECT_EQ(KivColor::colorF(0.5), 128u);
  EXPECT_EQ(KivColor::colorF(1.0), 255u);
  EXPECT_EQ(KivColor(1.0, 0.5, 0.0).rgba(), 0xFFFF8000u);

  KivColor c;
  c.setRgbaF(1.0 / 255, 1.0 / 255, 1.0 / 255, 0);  // would read as unknown
  EXPECT_EQ(c.rgba(), 0u);
  c.setRgbaF(1, 0, 0, 0.5);
  EXPECT_EQ(c.rgba(), 0x80FF0000u);
  c.setRgbOpaqueF(0, 0, 1);
  EXPECT_EQ(c.rgba(), 0xFF0000FFu);
}

TEST(KivColorChannels, CheckedSetterRefusesOutOfRange) {
  // Values slightly outside 0..1 are tolerated: 1.001 and -0.001 pass, 1.01 and -0.01 do not. NaN
  // is refused, and a refusal leaves the colour as it was, alpha included.
  struct Case {
    double r, g, b;
    bool ok;
  } cases[] = {
      {0, 0.5, 1, true},      {1.001, 0, 0, true},  {-0.001, 0, 0, true},
      {1.01, 0, 0, false},    {0, -0.01, 0, false}, {0, 0, 2, false},
      {NAN, 0, 0, false},
  };
  for (const Case& k : cases) {
    KivColor c(0x11223344u);
    EXPECT_EQ(c.checkSetRgbOpaqueF(k.r, k.g, k.b), k.ok) << k.r << " " << k.g << " " << k.b;
    if (!k.ok) {
      EXPECT_EQ(c.rgba(), 0x11223344u);
    }
  }
  KivColor c;
  ASSERT_TRUE(c.checkSetRgbOpaqueF(0, 0.5, 1));
  EXPECT_EQ(c.rgba(), 0xFF0080FFu);
}

// Hue is in degrees, saturation and value run from 0 to 1. A hue of -1 marks a grey, which has
// none.
struct HsvCase {
  unsigned int rgba;
  double h, s, v;
};

TEST(KivColorHsv, ToHsv) {
  const HsvCase cases[] = {
      {0xFF808080, -1, 0, 128 / 255.0}, {0xFF000000, -1, 0, 0},
      {0xFF0000FF, 240, 1, 1},          {0xFFFF0000, 0, 1, 1},
      {0xFF00FF00, 120, 1, 1},          {0xFFFF00FF, 300, 1, 1},
      {0x00FFFF00, 60, 1, 1},           {0xFFFF0080, 360 - 60 * (128 / 255.0), 1, 1},
      {0xFF804020, 60 * (32.0 / 96), 0.75, 128 / 255.0},
  };
  for (const HsvCase& c : cases) {
    // Starts the outputs at 99, which no case expects, so an output left unwritten would show. For
    // 804020 the channels are 128, 64 and 32: hue 60 * 32 / 96 = 20, saturation 96 / 128 = 0.75.
    double h = 99, s = 99, v = 99;
    KivColor(c.rgba).toHsv(h, s, v);
    EXPECT_NEAR(h, c.h, 1e-9) << std::hex << c.rgba;
    EXPECT_NEAR(s, c.s, 1e-12) << std::hex << c.rgba;
    EXPECT_NEAR(v, c.v, 1e-12) << std::hex << c.rgba;
  }
}

TEST(KivColorHsv, FromHsv) {
  const HsvCase cases[] = {
      {0x40808080, 0, 0, 0.5},  // grey: floor(127.5 + 0.5), alpha kept
      {0x40FF0000, 0, 1, 1},      {0x4000FF00, 120, 1, 1},   {0x40000080, 240, 1, 0.5},
      {0x40FFFF00, 60, 1, 1},     {0x40FF00FF, 300, 1, 1},   {0x40FF8080, 0, 0.5, 1},
  };
  for (const HsvCase& c : cases) {
    KivColor k(0x40123456u);
    k.fromHsv(c.h, c.s, c.v);
    EXPECT_EQ(k.rgba(), c.rgba) << c.h << " " << c.s << " " << c.v;
  }
  // The hue must lie in 0 up to but not including 360. Other values, NaN among them, leave the
  // colour unchanged instead of being wrapped round.
  for (double h : {360.0, 400.0, -1.0, -60.0, std::nan("")}) {
    KivColor k(0xFF123456u);
    k.fromHsv(h, 1, 1);
    EXPECT_EQ(k.rgba(), 0xFF123456u) << h;
  }
  KivColor k(0x00FFFFFFu);
  k.fromHsv(0, 0, 1.0 / 255);  // 0x00010101 is stored as 0
  EXPECT_EQ(k.rgba(), 0u);
}

TEST(KivColorHsv, RoundTripKeepsPureAndMixedColours) {
  for (unsigned int rgba : {0xFFFF8000u, 0xFF123456u, 0x7F00FF7Fu, 0xFFFFFFFFu, 0xFF804020u}) {
    double h, s, v;
    KivColor(rgba).toHsv(h, s, v);
    KivColor k(rgba & 0xFF000000u);
    // toHsv() gives -1 for white, which fromHsv() would refuse, so a negative hue is replaced by
    // 0. k starts with the alpha alone, so the other channels must come from the conversion.
    k.fromHsv(h < 0 ? 0 : h, s, v);
    EXPECT_EQ(k.rgba(), rgba) << std::hex << rgba;
  }
}

TEST(KivColorDerived, Light) {
  // The value grows by half, 128 to 192, and alpha is kept. Red is already at full value, so it
  // gets lighter by losing saturation; black has nothing to grow from.
  EXPECT_EQ(KivColor(0x40808080u).light().rgba(), 0x40C0C0C0u);
  EXPECT_EQ(KivColor(0xFFFF0000u).light().rgba(), 0xFFFF8080u);  // s 1 - 0.5
  EXPECT_EQ(KivColor(0xFFFFFFFFu).light().rgba(), 0xFFFFFFFFu);  // s stays 0
  EXPECT_EQ(KivColor(0xFF000000u).light().rgba(), 0xFF000000u);
}

TEST(KivColorDerived, Blend) {
  KivColor black(0xFF000000u), white(0x00FFFFFFu);
  // The number is the share of the argument: 0 keeps black, 1 gives white. Alpha comes from the
  // colour called on, so white's alpha of 0 has no effect. In the last case the mean is
  // 0x00010101, which is stored as 0.
  EXPECT_EQ(black.blendOpaqueWith(white, 0.5).rgba(), 0xFF808080u);
  EXPECT_EQ(black.blendOpaqueWith(white, 0).rgba(), 0xFF000000u);
  EXPECT_EQ(black.blendOpaqueWith(white, 1).rgba(), 0xFFFFFFFFu);
  EXPECT_EQ(KivColor(0x00000000u).blendOpaqueWith(KivColor(0x00020202u), 0.5).rgba(), 0u);
}

TEST(KivColorDerived, Saturate) {
  EXPECT_EQ(KivColor(0xFF808080u).saturate().rgba(), 0xFF000000u);
  // The smallest channel, 32, is subtracted, leaving 96, 32 and 0. The factor (255 + 96) / (2 *
  // 96) then moves the largest halfway to 255: 175.5 and 58.5 round to B0 and 3B. A grey leaves no
  // range and turns black.
  EXPECT_EQ(KivColor(0xFF804020u).saturate().rgba(), 0xFFB03B00u);
  EXPECT_EQ(KivColor(0x10FF0000u).saturate().rgba(), 0x10FF0000u);  // factor 510/510
  EXPECT_EQ(KivColor(0x00010101u).saturate().rgba(), 0x00000000u);
}

TEST(KivColorBinary, FourByteForm) {
  OBinStream os;
  ASSERT_TRUE(KivColor(0x80FF4020u).writeBinary4(&os));
  ASSERT_TRUE(KivColor().writeBinary4(&os));
  EXPECT_EQ(KivString(os), bytes({0x20, 0x40, 0xFF, 0x80, 0x01, 0x01, 0x01, 0x00}));
  IBinStream is(os);
  // b starts as 0 and not as unknown, so the later check proves that the unknown value was read
  // from the stream.
  KivColor a, b(0u);
  ASSERT_TRUE(a.readBinary4(&is));
  ASSERT_TRUE(b.readBinary4(&is));
  EXPECT_EQ(a.rgba(), 0x80FF4020u);
  EXPECT_TRUE(b.isUnknown());  // the 4-byte form keeps the unknown value

  KivString shortInput = bytes({1, 2, 3});
  IBinStream ts(shortInput);
  KivColor c(0x11223344u);
  EXPECT_FALSE(c.readBinary4(&ts));
  EXPECT_EQ(c.rgba(), 0x11223344u);
}

// rgba is ignored when ok is false.
struct OldCase {
  KivString input;
  bool ok;
  unsigned int rgba;
};

TEST(KivColorBinary, OldFormReader) {
  // The old word has the channels in its upper three bytes and an alpha code in the lowest. Codes
  // 0 to 250 are scaled to 0 to 255, so 125 gives 127.5, rounded to 128. Code 252 is opaque and
  // announces a trailer: a 4-byte count and that many bytes to pass over. The last two counts
  // would be negative as signed numbers.
  const OldCase cases[] = {
      {le32(0xFF0000FA), true, 0xFFFF0000},   // code 250: alpha 255
      {le32(0x000000FB), true, kUnknown},     // code 251: unknown
      {le32(0x12345600), true, 0x00123456},   // code 0: alpha 0
      {le32(0x1234567D), true, 0x80123456},   // code 125: alpha 128
      {le32(0x123456FD), true, 0xFF123456},   // codes 253..255: opaque
      {le32(0x123456FF), true, 0xFF123456},
      {le32(0x01010100), true, 0x00000000},   // would be unknown: 0
      {le32(0x123456FC) + le32(3) + "abc", true, 0xFF123456},  // skipped trailer
      {le32(0x123456FC) + le32(0), true, 0xFF123456},
      // Truncated words, counts and trailers fail without reading past the end.
      {bytes({0xFA, 0, 0}), false, 0},
      {le32(0x123456FC), false, 0},
      {le32(0x123456FC) + bytes({3, 0}), false, 0},
      {le32(0x123456FC) + le32(4) + "abc", false, 0},
      {le32(0x123456FC) + le32(0xFFFFFFFF) + "abc", false, 0},
      {le32(0x123456FC) + le32(0x80000000) + "abc", false, 0},
  };
  for (const OldCase& c : cases) {
    IBinStream is(c.input);
    KivColor k(0x5A5A5A5Au);
    EXPECT_EQ(k.readBinary_old(&is), c.ok) << c.input.toHex().c_str();
    if (c.ok) {
      EXPECT_EQ(k.rgba(), c.rgba) << c.input.toHex().c_str();
      // A trailer must be consumed completely, otherwise the next value in a stream would be read
      // from its middle.
      EXPECT_EQ(is.bytesLeft(), 0);
    }
  }
}

TEST(KivColorBinary, OldFormTrailerIsSkippedBeforeNextValue) {
  KivString input = le32(0x123456FC) + le32(2) + "xy" + le32(0xABCDEFFA);
  IBinStream is(input);
  KivColor a, b;
  ASSERT_TRUE(a.readBinary_old(&is));
  ASSERT_TRUE(b.readBinary_old(&is));
  EXPECT_EQ(a.rgba(), 0xFF123456u);
  EXPECT_EQ(b.rgba(), 0xFFABCDEFu);
}

TEST(KivColorBinary, OldFormWriterAndRoundTrip) {
  OBinStream os;
  ASSERT_TRUE(KivColor(0xFFFF8000u).writeBinary_old(&os));
  ASSERT_TRUE(KivColor(0x00123456u).writeBinary_old(&os));
  EXPECT_EQ(KivString(os), le32(0xFF8000FA) + le32(0x12345600));

  // 256 alpha values share 251 codes, so some cannot come back exactly; one step of difference is
  // allowed. The other three channels must be exact.
  for (unsigned int a = 0; a < 256; ++a) {
    OBinStream o;
    KivColor c(a << 24 | 0x00A0B0C0u);
    ASSERT_TRUE(c.writeBinary_old(&o));
    IBinStream is(o);
    KivColor back;
    ASSERT_TRUE(back.readBinary_old(&is));
    EXPECT_EQ(back.rgba() & 0x00FFFFFFu, 0x00A0B0C0u);
    EXPECT_LE(std::abs(back.alpha() - static_cast<int>(a)), 1) << a;
  }

  // The writer never writes code 251: an unknown colour comes back as 0.
  OBinStream o;
  // An unknown colour has alpha 0 and is written with code 0. The reader then meets 0x00010101 and
  // stores 0, so unknown is lost in the old form but kept in the 4-byte one.
  ASSERT_TRUE(KivColor().writeBinary_old(&o));
  IBinStream is(o);
  KivColor back;
  ASSERT_TRUE(back.readBinary_old(&is));
  EXPECT_EQ(back.rgba(), 0u);
}

TEST(KivPenBinary, RoundTripAndTrailer) {
  OBinStream os;
  ASSERT_TRUE(KivPen().writeBinary(&os));
  EXPECT_EQ(KivString(os), le32(0x00010001));
  IBinStream is(os);
  // Starts at 5, unlike the default pen, so the value found afterwards must come from the stream.
  KivPen p(5);
  ASSERT_TRUE(p.readBinary(&is));
  EXPECT_EQ(p.value(), 0x00010001u);

  // Bit 31 of a pen announces a trailer, a count and that many bytes, and stays part of the value.
  // The 9 that follows is read correctly only if the trailer was passed over exactly.
  KivString input = le32(0x80000007) + le32(3) + "abc" + le32(9);
  IBinStream ts(input);
  KivPen a, b;
  ASSERT_TRUE(a.readBinary(&ts));
  ASSERT_TRUE(b.readBinary(&ts));
  EXPECT_EQ(a.value(), 0x80000007u);
  EXPECT_EQ(b.value(), 9u);

  // A pen with bit 31 set is written with an empty trailer, so it reads back.
  OBinStream o2;
  ASSERT_TRUE(KivPen(0x80000001u).writeBinary(&o2));
  IBinStream i2(o2);
  KivPen c;
  ASSERT_TRUE(c.readBinary(&i2));
  EXPECT_EQ(c.value(), 0x80000001u);
  EXPECT_EQ(i2.bytesLeft(), 0);
}

TEST(KivPenBinary, TruncatedInputFails) {
  // The inputs end in turn inside the value, before the count, inside the count and inside the
  // trailer; the last has a huge count and no bytes after it. The pen must keep 42 even where its
  // own four bytes were complete.
  const KivString inputs[] = {
      bytes({1, 0, 0}),
      le32(0x80000000),
      le32(0x80000000) + bytes({1}),
      le32(0x80000000) + le32(4) + "abc",
      le32(0x80000000) + le32(0xFFFFFFFF),
  };
  for (const KivString& in : inputs) {
    IBinStream is(in);
    KivPen p(42);
    EXPECT_FALSE(p.readBinary(&is)) << in.toHex().c_str();
    EXPECT_EQ(p.value(), 42u);
  }
}

}  // namespace kivcolor_test
