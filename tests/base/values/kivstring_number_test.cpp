// Tests of numbers as text: the readers at a position, whole-string
// conversion, integer and real formatting (also under a comma locale),
// plurals, column names, appendf and the system's own printf.
#include "base/values/kivstring.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

namespace kivstring_number_test {

// Takes the length from the string and not from a terminator, so embedded NULs and views without
// one compare correctly.
std::string str(const KivString& s) { return std::string(s.data(), static_cast<size_t>(s.length())); }

// A read-only view on the first n bytes at p (no terminator of its own).
KivString makeView(const char* p, int n) {
  // The view does not own the bytes, so they must outlive it; the string literals used here do.
  // The const_cast only fits the field's type, and the flags mark the buffer as borrowed and
  // read-only.
  return KivString(new StrData{const_cast<char*>(p), 0, n, n, 0,
                               StrData::BufferBorrowed | StrData::BufferReadOnly});
}

const KivString kNull;

// ---- Readers at a position ----------------------------------------------

TEST(ReadInt, ParsesBaseZeroAndRejectsOutOfRange) {
  // Base zero lets the prefix decide: "010" is octal 8 and "0x1F" is 31. endPos counts skipped
  // blanks, so "  -12x" ends at 5, while a failure leaves the position at its start. "4294967296"
  // is 2^32 and would become 0 if cut to 32 bits.
  struct Case {
    const char* text;
    int start;
    bool ok;
    int value;
    int endPos;
  } cases[] = {
      {"010", 0, true, 8, 3},           {"0x1F", 0, true, 31, 4},
      {"  -12x", 0, true, -12, 5},      {"a 42", 1, true, 42, 4},
      {"2147483647", 0, true, INT_MAX, 10}, {"-2147483648", 0, true, INT_MIN, 11},
      {"4294967296", 0, false, 0, 0},   {"2147483648", 0, false, 0, 0},
      {"-2147483649", 0, false, 0, 0},  {"abc", 0, false, 0, 0},
      {"12", 2, false, 0, 2},           {"", 0, false, 0, 0},
      {"   ", 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    KivString s(c.text);
    // No case yields -777, so finding it afterwards proves that a failed read leaves the output
    // untouched.
    int pos = c.start, out = -777;
    EXPECT_EQ(c.ok, s.readInt(pos, &out)) << c.text;
    EXPECT_EQ(c.endPos, pos) << c.text;
    EXPECT_EQ(c.ok ? c.value : -777, out) << c.text;
  }
  int pos = 0;
  EXPECT_TRUE(KivString("5").readInt(pos, nullptr));
  EXPECT_EQ(1, pos);
  pos = 0;
  EXPECT_FALSE(kNull.readInt(pos, nullptr));
}

TEST(ReadLong, RejectsTheOverflowValues) {
  // LONG_MAX and LONG_MIN are what strtol returns on overflow, so these two values are refused
  // even when the text spells them exactly. 9223372036854775806, one below the maximum, is still
  // read.
  struct Case {
    const char* text;
    bool ok;
    long value;
  } cases[] = {
      {"5000000000", true, 5000000000L},
      {"9223372036854775806", true, 9223372036854775806L},
      {"9223372036854775807", false, 0},
      {"-9223372036854775808", false, 0},
      {"99999999999999999999", false, 0},
      {"-0x10", true, -16},
  };
  for (const Case& c : cases) {
    int pos = 0;
    long out = -1;
    EXPECT_EQ(c.ok, KivString(c.text).readLong(pos, &out)) << c.text;
    EXPECT_EQ(c.ok ? c.value : -1, out) << c.text;
    if (!c.ok) {
      EXPECT_EQ(0, pos) << c.text;
    }
  }
}

TEST(ReadDouble, FailsOnInfinityAcceptsNan) {
  // Underflow and overflow differ: "1e-999" is accepted as 0 with all 6 characters consumed, but
  // "1e999" is refused and the position stays at 0. A spelled-out "inf" is refused as well.
  struct Case {
    const char* text;
    bool ok;
    double value;
    int endPos;
  } cases[] = {
      {"2.5xyz", true, 2.5, 3}, {" -1e3,", true, -1000, 5}, {"1e-999", true, 0, 6},
      {"1e999", false, 0, 0},   {"-1e999", false, 0, 0},     {"inf", false, 0, 0},
      {"x1", false, 0, 0},
  };
  for (const Case& c : cases) {
    int pos = 0;
    double out = -7;
    EXPECT_EQ(c.ok, KivString(c.text).readDouble(pos, &out)) << c.text;
    EXPECT_EQ(c.endPos, pos) << c.text;
    EXPECT_EQ(c.ok ? c.value : -7, out) << c.text;
  }
  int pos = 0;
  double out = 0;
  EXPECT_TRUE(KivString("nan").readDouble(pos, &out));
  // NaN compares unequal to itself, so this case cannot go through the table's EXPECT_EQ.
  EXPECT_TRUE(std::isnan(out));
}

TEST(Readers, StopAtTheEndOfAView) {
  // The bytes after the view's length belong to someone else.
  const char* bytes = "123456 7.25";
  KivString view = makeView(bytes, 3);
  int pos = 0, i = 0;
  EXPECT_TRUE(view.readInt(pos, &i));
  EXPECT_EQ(123, i);
  EXPECT_EQ(3, pos);
  bool ok = false;
  // ok means that the whole string was consumed, so it is true only if the end is taken at the
  // view's 3 characters and not at the literal's terminator.
  EXPECT_EQ(123, view.toInt(&ok));
  EXPECT_TRUE(ok);
  KivString real = makeView(bytes + 7, 3);  // "7.2"
  pos = 0;
  double d = 0;
  EXPECT_TRUE(real.readDouble(pos, &d));
  EXPECT_DOUBLE_EQ(7.2, d);
  EXPECT_DOUBLE_EQ(7.2, real.toDouble(&ok));
  EXPECT_TRUE(ok);
}

TEST(Readers, EatWhiteAndReadUntilWhite) {
  KivString s(" \t\nab\x80 cd");
  // Three blanks lead to position 3 and the word's three bytes lead to 6. Each reader returns
  // false when it cannot advance.
  int pos = 0;
  EXPECT_TRUE(s.eatWhite(pos));
  EXPECT_EQ(3, pos);
  EXPECT_FALSE(s.eatWhite(pos));
  EXPECT_EQ(3, pos);
  KivString word;
  EXPECT_TRUE(s.readUntilWhite(pos, &word));
  EXPECT_EQ("ab\x80", str(word));  // a byte from 0x80 is never white space
  EXPECT_EQ(6, pos);
  // Position 6 is a blank, so there is no word to read, and both the position and the earlier word
  // stay as they were.
  EXPECT_FALSE(s.readUntilWhite(pos, &word));
  EXPECT_EQ("ab\x80", str(word));
  EXPECT_TRUE(s.eatWhite(pos));
  EXPECT_TRUE(s.readUntilWhite(pos, nullptr));
  EXPECT_EQ(s.length(), pos);
  EXPECT_FALSE(s.eatWhite(pos));
  EXPECT_FALSE(s.readUntilWhite(pos, &word));

  KivString nul(" \0 x", 4);  // a NUL stops the white space too
  pos = 0;
  EXPECT_TRUE(nul.eatWhite(pos));
  EXPECT_EQ(1, pos);
}

TEST(ParseFixedDecimal, MovesTrailingZerosIntoTheExponent) {
  // The value is mantissa times ten to the exponent. "1.50" is first 150 with exponent -2, and
  // dropping the trailing zero gives 15 and -1; "500.0" becomes 5 and 2. Zero has exponent 0
  // however it is written. Leading zeros do not count towards overflow, but one above LONG_MAX is
  // refused.
  struct Case {
    const char* text;
    bool ok;
    long mantissa;
    int exponent;
  } cases[] = {
      {"1.50", true, 15, -1},  {"100", true, 1, 2},   {"0.05", true, 5, -2},
      {".5", true, 5, -1},     {"5.", true, 5, 0},    {"0", true, 0, 0},
      {"0.000", true, 0, 0},   {"10.5", true, 105, -1}, {"500.0", true, 5, 2},
      {"0000000000000000000000000001", true, 1, 0},
      {"9223372036854775807", true, 9223372036854775807L, 0},
      {"9223372036854775808", false, 0, 0},
      {"123456789012345678901", false, 0, 0},
      {"1.2.3", false, 0, 0},  {"-1", false, 0, 0},  {"+1", false, 0, 0},
      {"1 ", false, 0, 0},     {"", false, 0, 0},    {"1e5", false, 0, 0},
  };
  for (const Case& c : cases) {
    // No accepted case gives -1 or -99, so these values show that a refusal leaves both outputs
    // alone.
    long m = -1;
    int e = -99;
    EXPECT_EQ(c.ok, KivString(c.text).parseFixedDecimal(&m, &e)) << c.text;
    EXPECT_EQ(c.ok ? c.mantissa : -1, m) << c.text;
    EXPECT_EQ(c.ok ? c.exponent : -99, e) << c.text;
  }
  long m = 0;
  int e = 0;
  EXPECT_FALSE(kNull.parseFixedDecimal(&m, &e));
}

// ---- Whole-string conversion --------------------------------------------

TEST(ToInt, WholeStringAndThirtyTwoBitRange) {
  // With trailing text the number read so far is still returned, so "12a" gives 12 with ok false.
  // Out of range gives 0. A caller must therefore look at ok and not at the value.
  struct Case {
    const char* text;
    int base;
    bool ok;
    int value;
  } cases[] = {
      {"12", 10, true, 12},           {"12 ", 10, false, 12},
      {"", 10, false, 0},             {"-2147483648", 10, true, INT_MIN},
      {"ff", 16, true, 255},          {"0x10", 0, true, 16},
      {"010", 10, true, 10},          {"12a", 10, false, 12},
      // Out of the 32-bit range: refused instead of cut to 32 bits.
      {"4294967296", 10, false, 0},   {"2147483648", 10, false, 0},
      {"-2147483649", 10, false, 0},  {"99999999999999999999", 10, false, 0},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected flag, so a call that did not set it would fail the
    // check.
    bool ok = !c.ok;
    EXPECT_EQ(c.value, KivString(c.text).toInt(&ok, c.base)) << c.text;
    EXPECT_EQ(c.ok, ok) << c.text;
  }
  bool ok = true;
  EXPECT_EQ(0, kNull.toInt(&ok));
  EXPECT_FALSE(ok);
  EXPECT_EQ(7, KivString("7").toInt());
  // The octal escape takes three digits, so the bytes are '1', '2', NUL and '3'. The explicit
  // length 4 keeps the part after the NUL.
  EXPECT_EQ(12, KivString(std::string("12\0003", 4).c_str(), 4).toInt(&ok));
  EXPECT_FALSE(ok);  // an embedded NUL is not consumed
}

TEST(ToDouble, WholeStringAndToNumber) {
  bool ok = false;
  EXPECT_DOUBLE_EQ(1.5, KivString("1.5").toDouble(&ok));
  EXPECT_TRUE(ok);
  EXPECT_DOUBLE_EQ(1.5, KivString("1.5x").toDouble(&ok));
  EXPECT_FALSE(ok);
  EXPECT_DOUBLE_EQ(0, KivString("").toDouble(&ok));
  EXPECT_FALSE(ok);

  double out = -1;
  EXPECT_TRUE(KivString("2e3").toNumber(out));
  EXPECT_DOUBLE_EQ(2000, out);
  EXPECT_FALSE(KivString("2e3 ").toNumber(out));
  EXPECT_FALSE(KivString("").toNumber(out));
  EXPECT_FALSE(kNull.toNumber(out));
  // out held 2000 after the successful call, so a refused conversion stores 0, whereas the
  // position readers leave their output unchanged.
  EXPECT_DOUBLE_EQ(0, out);
}

// ---- Integer formatting -------------------------------------------------

TEST(UpboundFormattedIntWidth, BoundsAndRefusals) {
  // A plain conversion is allowed 30 characters and literal text adds to that, so "x%5d" gives 31.
  // A width of 40 gives 41. A refused format may still return a number, as "abc" does with 3, so
  // only ok tells whether the bound can be used.
  struct Case {
    const char* format;
    int bound;
    bool ok;
  } cases[] = {
      {"%d", 30, true},      {"x%5d", 31, true},     {"%-40d", 41, true},
      {"%05d", 30, true},    {"%d%%", 31, true},     {"[%x]", 32, true},
      {"%5%", 31, true},     {"%c", 30, true},       {"%.100d", 101, true},
      {"%ld", 0, false},     {"%s", 0, false},       {"%f", 0, false},
      {"%n", 0, false},      {"%d%d", 30, false},    {"abc", 3, false},
      {"", 0, false},        {"%", 0, false},        {"%*d", 0, false},
      {"%.*d", 0, false},    {"%99999999999d", 0, false}, {"%1$d", 0, false},
  };
  for (const Case& c : cases) {
    bool ok = !c.ok;
    EXPECT_EQ(c.bound, upboundFormattedIntWidth(c.format, &ok)) << c.format;
    EXPECT_EQ(c.ok, ok) << c.format;
  }
  bool ok = true;
  EXPECT_EQ(0, upboundFormattedIntWidth(nullptr, &ok));
  EXPECT_FALSE(ok);
  EXPECT_EQ(30, upboundFormattedIntWidth("%i", nullptr));
}

TEST(Itoa, FormatsOrFallsBackToDecimal) {
  // Formats that do not fit exactly one int fall back to plain decimal. "%ld" would read a long,
  // "%s" a pointer, and "%d%d" and "%*d" a second argument that is not passed.
  struct Case {
    int value;
    const char* format;
    const char* text;
  } cases[] = {
      {7, "%03d", "007"},     {7, "%ld", "7"},       {7, "%s", "7"},
      {7, "%n", "7"},         {7, "%d%d", "7"},      {7, "%*d", "7"},
      {7, "x%5dy", "x    7y"}, {-5, "%-4d|", "-5  |"}, {65, "%c", "A"},
      {255, "%X", "FF"},      {7, "", "7"},          {7, nullptr, "7"},
      {12, "%d%%", "12%"},    {INT_MIN, "%d", "-2147483648"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.text, str(itoa(c.value, c.format))) << (c.format ? c.format : "null");
  EXPECT_EQ("-42", str(itoa(-42)));
  // A width of 201 gives 200 blanks and the digit, so wide results must not be cut at a small
  // buffer.
  EXPECT_EQ(std::string(200, ' ') + "1", str(itoa(1, "%201d")));
}

TEST(IntegerText, LongUnsignedAndNumber) {
  // LONG_MIN has no positive counterpart in a long, so a conversion that simply negated the value
  // first would overflow.
  EXPECT_EQ("-9223372036854775808", str(ltoa(LONG_MIN)));
  EXPECT_EQ("5000000000", str(i64toa(5000000000L)));
  EXPECT_EQ("18446744073709551615", str(ui64toa(ULONG_MAX)));
  EXPECT_EQ("4000000000", str(KivString::number(4000000000u)));
  EXPECT_EQ("0042", str(KivString::number(42, KivString("%04d"))));
  EXPECT_EQ("42", str(KivString::number(42, kNull)));
}

TEST(AlignedIntFormat, DigitsOfTheLargestValue) {
  // The width is the number of digits without the sign: -99 gives 2 and INT_MIN gives 10. Zero
  // still needs one digit. The second argument is placed right after the percent sign, so '-'
  // makes a left-aligned format.
  struct Case {
    int max;
    const char* format;
  } cases[] = {
      {1234, "%04d"}, {0, "%01d"}, {9, "%01d"}, {10, "%02d"},
      {-99, "%02d"},  {999999, "%06d"}, {INT_MIN, "%010d"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.format, str(KivString::alignedIntFormat(c.max, '0')));
  EXPECT_EQ("%-3d", str(KivString::alignedIntFormat(100, '-')));
}

TEST(StdColumnName, SpreadsheetNames) {
  // There is no zero digit as in ordinary numbers: after "Z" comes "AA" and not "BA". With radix
  // 26, the 26 one-letter names cover 0 to 25 and the 676 two-letter names cover 26 to 701, so 702
  // starts the three-letter ones.
  struct Case {
    int n;
    char first;
    int radix;
    const char* name;
  } cases[] = {
      {0, 'A', 26, "A"},   {25, 'A', 26, "Z"},    {26, 'A', 26, "AA"},
      {701, 'A', 26, "ZZ"}, {702, 'A', 26, "AAA"}, {27, 'a', 26, "ab"},
      {9, '0', 10, "9"},   {10, '0', 10, "00"},   {109, '0', 10, "99"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.name, str(KivString::stdColumnName(c.n, c.first, c.radix))) << c.n;
  EXPECT_EQ("AB", str(KivString::stdColumnName(27)));
  // A radix of 0 cannot be divided by, so it yields a null string instead of a name.
  EXPECT_TRUE(KivString::stdColumnName(5, 'A', 0).isNull());
}

TEST(Commaize, GroupsOfThreeFromTheEnd) {
  // Works on characters and not on a number, so letters are grouped just like digits.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"1234567", "1,234,567"}, {"-123", "-,123"}, {"123", "123"},
      {"1234", "1,234"},        {"12", "12"},      {"", ""},
      {"abcdefg", "a,bcd,efg"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.out, str(commaize(KivString(c.in)))) << c.in;
  EXPECT_TRUE(commaize(kNull).isNull());
}

TEST(AddIndex, UnderscoreAfterADigit) {
  KivString a("atom");
  a.addIndex(3);
  EXPECT_EQ("atom3", str(a));
  // The text now ends in a digit, so an underscore goes in between; without it 3 and 12 would run
  // together as "atom312". The null string below ends in no digit and gets none.
  a.addIndex(12);
  EXPECT_EQ("atom3_12", str(a));
  KivString n;
  n.addIndex(0);
  EXPECT_EQ("0", str(n));
}

// ---- Real formatting ----------------------------------------------------

TEST(Ftoa, DefaultText) {
  // Whole numbers keep their point, as in "1.". Values from 1e8 up, or below 0.00001, use an
  // exponent without padding zeros. 12345678 does too, because it has more than the seven
  // significant digits kept, and so becomes "1.234568e+7".
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {1.0, "1."},          {0.0, "0."},           {2.5, "2.5"},
      {-2.5, "-2.5"},       {0.1, "0.1"},          {100.0, "100."},
      {10000000.0, "10000000."}, {0.00001, "0.00001"}, {1.23456789, "1.234568"},
      {1e-6, "1e-6"},       {-1e-6, "-1e-6"},      {1.5e-7, "1.5e-7"},
      {1e8, "1e+8"},        {1.234568e10, "1.234568e+10"}, {2.5e10, "2.5e+10"},
      {1.5e100, "1.5e+100"}, {1.5e-300, "1.5e-300"}, {12345678.0, "1.234568e+7"},
      {INFINITY, "inf"},    {-INFINITY, "-inf"},   {NAN, "null"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.text, str(ftoa(c.x))) << c.text;
    EXPECT_EQ(c.text, str(ftoa(c.x, ""))) << c.text;
  }
}

TEST(Ftoa, ExplicitFormat) {
  EXPECT_EQ("3.14", str(ftoa(3.14159, "%.2f")));
  EXPECT_EQ("x  1.0y", str(ftoa(1, "x%5.1fy")));
  // An explicit format keeps the C library's two-digit exponent, where the default text would
  // shorten it.
  EXPECT_EQ("1.5e+00", str(ftoa(1.5, "%.1e")));
  EXPECT_EQ("50%", str(ftoa(50, "%.0f%%")));
  EXPECT_EQ(1024, ftoa(1, "%2000f").length());  // cut at 1024 characters
  // Formats that would read arguments other than the one double are ignored.
  for (const char* f : {"%s", "%n", "%d", "%f%f", "%*f", "%Lf", "abc", "%.2f%s"})
    EXPECT_EQ("2.5", str(ftoa(2.5, f))) << f;
}

TEST(Ftoa, DecimalPointOfTheEngineLocale) {
  // A copy of the record is changed, so the C library's own one stays intact. Both comma and point
  // are locals, so currentLconv must be moved off them before the test ends.
  struct lconv comma = *std::localeconv();
  char point[] = ",";
  comma.decimal_point = point;
  currentLconv = &comma;
  EXPECT_EQ("2,5", str(ftoa(2.5)));
  EXPECT_EQ("1,", str(ftoa(1.0)));
  EXPECT_EQ("0,", str(ftoa(0.0)));
  EXPECT_EQ("1,5e-7", str(ftoa(1.5e-7)));
  EXPECT_EQ("1e+8", str(ftoa(1e8)));
  EXPECT_EQ("null", str(ftoa(NAN)));
  currentLconv = std::localeconv();  // the "C" record itself: a point
  EXPECT_EQ("2.5", str(ftoa(2.5)));
  // Without a locale record the decimal point is used, and this is also the state left for later
  // tests.
  currentLconv = nullptr;
  EXPECT_EQ("2.5", str(ftoa(2.5)));
}

// ---- Plurals ------------------------------------------------------------

TEST(EngPlural, EndingsAndSeparators) {
  const KivString sp(" ");
  // A given suffix replaces the ending rules, as in "children", and is ignored for the singular. A
  // null separator drops the number. An 'h' alone is not enough for "es": "dish" and "church" take
  // it but "bath" does not. Endings are matched in lower case only, so "BOX" just gets an 's'.
  struct Case {
    int n;
    const char* word;
    KivString suffix;
    KivString separator;
    const char* text;
  } cases[] = {
      {2, "box", kNull, sp, "2 boxes"},     {1, "box", kNull, sp, "1 box"},
      {3, "city", kNull, kNull, "cities"},  {0, "child", "ren", sp, "0 children"},
      {2, "day", kNull, sp, "2 daies"},     {2, "bus", kNull, sp, "2 buses"},
      {2, "dish", kNull, sp, "2 dishes"},   {2, "church", kNull, sp, "2 churches"},
      {2, "buzz", kNull, sp, "2 buzzes"},   {2, "zh", kNull, sp, "2 zhes"},
      {2, "bath", kNull, sp, "2 baths"},    {2, "file", kNull, sp, "2 files"},
      {2, "BOX", kNull, sp, "2 BOXs"},      {-1, "file", kNull, sp, "-1 files"},
      {1, "file", "zz", KivString(": "), "1: file"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.text, str(KivString::engPlural(c.n, c.word, c.suffix, c.separator))) << c.text;
}

TEST(EngPluralChoice, SingularOnlyForOne) {
  EXPECT_EQ("1 mouse", str(KivString::engPluralChoice(1, "mouse", "mice", " ")));
  EXPECT_EQ("2 mice", str(KivString::engPluralChoice(2, "mouse", "mice", " ")));
  // A null separator only removes the gap here; the number stays, unlike in engPlural.
  EXPECT_EQ("0mice", str(KivString::engPluralChoice(0, "mouse", "mice", kNull)));
}

// ---- appendf ------------------------------------------------------------

TEST(Appendf, AppendsTheCLibraryText) {
  KivString s("n=");
  EXPECT_TRUE(s.appendf(0, "%d|%s|%.2f", 42, "x", 0.5));
  EXPECT_EQ("n=42|x|0.50", str(s));

  KivString n;
  // Appending an empty text succeeds and turns a null string into an empty one that is not null.
  EXPECT_TRUE(n.appendf(0, "%s", ""));
  EXPECT_FALSE(n.isNull());
  EXPECT_EQ(0, n.length());

  // Longer than any scratch buffer: stored whole.
  std::string big(5000, 'q');
  KivString b("<");
  EXPECT_TRUE(b.appendf(10, "%s>", big.c_str()));
  EXPECT_EQ("<" + big + ">", str(b));
}

TEST(Appendf, GrowsOnceByTheReserve) {
  KivString s("");  // capacity 10
  EXPECT_TRUE(s.appendf(40, "%s", "abcdefghijklmnopqrstuvwxyz"));
  EXPECT_EQ(26, s.length());
  EXPECT_EQ(40 + 20 + 1, s.capacity());
  // The 27 characters and the terminator fit into 61, so the reserve of 1000 is not used: it
  // counts only when the buffer has to grow.
  EXPECT_TRUE(s.appendf(1000, "%d", 1));  // fits: no growth
  EXPECT_EQ(61, s.capacity());
}

TEST(Appendf, DetachesAndReadsArgumentsFromItself) {
  KivString a("abc");
  KivString shared(a);
  // Both arguments point into the string's own buffer, which is also shared with the copy. The new
  // text must be complete before that buffer is released or overwritten.
  EXPECT_TRUE(a.appendf(0, "-%s-%s", a.c_str(), a.c_str()));
  EXPECT_EQ("abc-abc-abc", str(a));
  EXPECT_EQ("abc", str(shared));
}

TEST(Appendf, FailureLeavesTheStringUnchanged) {
  // A width beyond what the C library formats, built at run time so the
  // compiler does not flag the literal.
  const std::string tooWide = std::string("%") + "3000000000d";
  // The width exceeds INT_MAX, so the C library reports an error instead of a length, and nothing
  // may have been changed by then.
  KivString s("keep");
  EXPECT_FALSE(s.appendf(0, tooWide.c_str(), 1));
  EXPECT_EQ("keep", str(s));
  KivString n;
  EXPECT_FALSE(n.appendf(0, tooWide.c_str(), 1));
  EXPECT_TRUE(n.isNull());
}

// ---- The own printf -----------------------------------------------------

TEST(OwnPrintf, Conversions) {
  int dummy = 0;
  // Some results differ from the C library's. "%p" shows only the low 32 bits, so
  // 0x123456789abcdef0 becomes 0x9abcdef0. A null "%s" prints nothing, and a lone percent sign at
  // the end is dropped. "%hd" cuts 65537 to 16 bits, which leaves 1.
  struct Case {
    KivString got;
    const char* want;
  } cases[] = {
      {KivString::printf("%5s", "ab"), "   ab"},
      {KivString::printf("%-5s|", "ab"), "ab   |"},
      {KivString::printf("%.2s", "abcdef"), "ab"},
      {KivString::printf("100%%"), "100%"},
      {KivString::printf("%d %i %u", -1, 2, 3u), "-1 2 3"},
      {KivString::printf("%o %x %X", 8, 255, 255), "10 ff FF"},
      {KivString::printf("%ld", 5000000000L), "5000000000"},
      {KivString::printf("%I64d|%Ld", 5000000000L, -5000000000L), "5000000000|-5000000000"},
      {KivString::printf("%hd", 65537), "1"},
      {KivString::printf("%+d % d %05d %-3d|", 1, 2, 3, 4), "+1  2 00003 4  |"},
      {KivString::printf("%c%c", 'o', 'k'), "ok"},
      {KivString::printf("%.3f %e %g %E %G", 1.0, 1.5, 0.25, 2.0, 3.0),
       "1.000 1.500000e+00 0.25 2.000000E+00 3"},
      {KivString::printf("%lf", 0.5), "0.500000"},
      {KivString::printf("[%s]", static_cast<const char*>(nullptr)), "[]"},
      {KivString::printf("%p", reinterpret_cast<void*>(0x123456789abcdef0UL)), "0x9abcdef0"},
      {KivString::printf("plain"), "plain"},
      {KivString::printf(""), ""},
      {KivString::printf("abc%"), "abc"},
      // Conversions that take no argument: the next one still gets its own.
      {KivString::printf("%q%d", 5), "5"},
      {KivString::printf("%ls%d", 6), "6"},
      {KivString::printf("%lc%d", 7), "7"},
      {KivString::printf("%5%%d", 8), "8"},
      {KivString::printf("%+-d|%d", 9), "d|9"},  // one flag only: '-' ends it
      {KivString::printf("%n%d", &dummy, 10), "10"},
  };
  for (const Case& c : cases) {
    // Even an empty format gives a string that is not null, since null stands for a refused
    // format.
    EXPECT_FALSE(c.got.isNull()) << c.want;
    EXPECT_EQ(c.want, str(c.got));
  }
}

TEST(OwnPrintf, PercentNNeverWritesThroughItsArgument) {
  int target = -1;
  // "%n" takes its pointer from the argument list without writing to it. If it did not take it,
  // "%s" would receive &target instead of "!".
  KivString s = KivString::printf("ab%ncd%s", &target, "!");
  EXPECT_EQ("abcd!", str(s));
  EXPECT_EQ(-1, target);
  s = KivString::printf("%n%d", static_cast<int*>(nullptr), 3);
  EXPECT_EQ("3", str(s));
}

TEST(OwnPrintf, RefusedFormats) {
  // The 'I' prefix is accepted with 64 in the conversions above; alone or with 32 the whole format
  // is refused and the result is null.
  EXPECT_TRUE(KivString::printf("%Id", 1).isNull());
  EXPECT_TRUE(KivString::printf("%I32d", 1).isNull());
  EXPECT_TRUE(KivString::printf("%3000000000d", 1).isNull());
  EXPECT_TRUE(KivString::printf(nullptr).isNull());
}

TEST(OwnPrintf, SprintfReplacesTheContent) {
  KivString s("old text");
  EXPECT_TRUE(s.sprintf("%d-%s", 1, "x"));
  EXPECT_EQ("1-x", str(s));
  KivString copy(s);
  EXPECT_TRUE(s.sprintf("[%s|%s]", s.c_str(), s.c_str()));  // its own text as argument
  EXPECT_EQ("[1-x|1-x]", str(s));
  EXPECT_EQ("1-x", str(copy));
  // sprintf reports the refusal by its result and keeps the partial text, while the static printf
  // returns null for a refused format.
  EXPECT_FALSE(s.sprintf("a%Ib"));
  EXPECT_EQ("a", str(s));  // what was made before the refused conversion
  KivString n;
  EXPECT_TRUE(n.sprintf("%s", ""));
  EXPECT_FALSE(n.isNull());
}

TEST(OwnPrintf, LongTextsAndWidths) {
  std::string big(3000, 'z');
  KivString s = KivString::printf("%s|%400d", big.c_str(), 1);
  // 3000 letters, the bar and a field of 400 make 3401 characters, so neither a long argument nor
  // a wide field is cut.
  ASSERT_EQ(3000 + 1 + 400, s.length());
  EXPECT_EQ(big + "|" + std::string(399, ' ') + "1", str(s));
  EXPECT_EQ(std::string(500, ' ') + "2.5", str(KivString::printf("%503.1f", 2.5)));
}

}  // namespace kivstring_number_test
