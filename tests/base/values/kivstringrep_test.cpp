// Tests of KivStringRep: placeholder order and repetition, the percent-sign
// rules of templates and values, the numeric arg forms, plurals and the
// human-readable byte sizes.
#include "base/values/kivstringrep.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace kivstringrep_test {

// Builds from pointer and length, so a NUL byte inside the string would show up in a comparison
// instead of ending it early.
std::string str(const KivString& s) { return std::string(s.data(), static_cast<size_t>(s.length())); }

// Values fill markers by number, not by position in the template: the first value goes to %1, the
// second to %2, and so on across calls. A value whose marker is absent is dropped but still uses
// up its number, which is why "c" reaches %3. A marker has one digit, so "%11" is %1 followed by a
// plain 1.
TEST(KivStringRep, PlaceholderRules) {
  struct Case {
    // Storing a KivString converts the builder at once, while the temporary at the head of the arg
    // chain still exists.
    KivString got;
    const char* want;
  } cases[] = {
      {KivStringRep("%1 of %1").arg(5), "5 of 5"},
      {KivStringRep("%2 then %1").arg("x").arg("y"), "y then x"},
      {KivStringRep("%1 %2 %3").arg("a", "b"), "a b %3"},
      {KivStringRep("%1%2%3%4").arg("a", "b", "c", "d"), "abcd"},
      {KivStringRep("%1-%2-%3").arg("a", "b", "c"), "a-b-c"},
      {KivStringRep("no placeholder").arg("x").arg(2), "no placeholder"},
      {KivStringRep("%1 and %3").arg("a").arg("unused").arg("c"), "a and c"},
      {KivStringRep("%11").arg("x"), "x1"},
      // A value's text is never scanned again for the marker it replaced.
      {KivStringRep("%1").arg("%1%1"), "%1%1"},
      {KivStringRep("[%1] %2").arg("%2").arg("z"), "[%2] z"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, str(c.got));
}

// The template and the values follow different rules. In the template %% yields one percent sign
// and a lone % stays as it is; in a value the percent signs come out unchanged, even where they
// look like a marker or an escape.
TEST(KivStringRep, PercentSigns) {
  struct Case {
    KivString got;
    const char* want;
  } cases[] = {
      {KivStringRep("100%% done: %1").arg("a%1b"), "100% done: a%1b"},
      {KivStringRep("%1%%").arg(50), "50%"},
      {KivStringRep("%%1 %1").arg("x"), "%1 x"},  // an escaped percent sign is no placeholder
      {KivStringRep("50%").arg("x"), "50%"},
      {KivStringRep("a%0b").arg("x"), "a%b"},     // the template's own %0 comes out as %
      {KivStringRep("%1").arg("%%"), "%%"},
      {KivStringRep("%1").arg("%0"), "%0"},
      {KivStringRep("%1 %2").arg("%2").arg("y"), "%2 y"},
      {KivStringRep("%1").arg("100%"), "100%"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, str(c.got));
}

TEST(KivStringRep, TenthValueFillsOnlyALiteralMarkerThenNothing) {
  // In ASCII ':' is the character after '9', so a marker made by counting up from '1' becomes "%:"
  // for the tenth value. Values 11 and 12 find no marker here and leave the text alone.
  KivStringRep r("%1|%9|%:");
  for (int i = 1; i <= 12; ++i) r.arg(i);
  EXPECT_EQ("1|9|10", str(r.s()));  // only a literal %: takes the tenth
  KivStringRep first("%1");
  for (int i = 1; i <= 10; ++i) first.arg(i);
  EXPECT_EQ("1", str(first.s()));
}

// The second argument of an integer is a minimum width: 3 pads on the left, -3 on the right. An
// unsigned char prints as a number, a plain char as a character. A double without a format, or
// with a null one, gets the default short form, which keeps the point in "1."; the 5000000000L
// case needs a 64-bit long.
TEST(KivStringRep, NumericForms) {
  struct Case {
    KivString got;
    const char* want;
  } cases[] = {
      {KivStringRep("[%1]").arg(7, 3), "[  7]"},
      {KivStringRep("[%1]").arg(7, -3), "[7  ]"},
      {KivStringRep("[%1]").arg(-42), "[-42]"},
      {KivStringRep("%1").arg(INT_MIN), "-2147483648"},
      {KivStringRep("%1").arg(static_cast<short>(-3)), "-3"},
      {KivStringRep("%1").arg(static_cast<unsigned char>(200)), "200"},
      {KivStringRep("%1").arg(static_cast<unsigned short>(65535)), "65535"},
      {KivStringRep("%1").arg(4000000000u), "4000000000"},
      {KivStringRep("%1").arg(5000000000L), "5000000000"},
      {KivStringRep("%1").arg(18446744073709551615UL), "18446744073709551615"},
      {KivStringRep("<%1>").arg('x'), "<x>"},
      {KivStringRep("%1").arg(2.5), "2.5"},
      {KivStringRep("%1").arg(1.0), "1."},
      {KivStringRep("%1").arg(2.5, "%.3f"), "2.500"},
      {KivStringRep("%1").arg(2.5, KivString("%.1f")), "2.5"},
      {KivStringRep("%1").arg(2.5, KivString()), "2.5"},
      {KivStringRep("%1").arg(0.5f), "0.5"},
      {KivStringRep("%1").arg(1e-6), "1e-6"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, str(c.got));
}

// plur writes the count, the separator and the word, and adds the ending unless the count is 1. A
// null ending stands for "s", while "ren" turns child into children.
TEST(KivStringRep, Plural) {
  EXPECT_EQ("read 3 files", str(KivStringRep("read %1").plur(3, "file", KivString(), " ")));
  EXPECT_EQ("1 file, 2 children",
            str(KivStringRep("%1, %2").plur(1, "file", KivString(), " ").plur(2, "child", "ren", " ")));
}

// Units step by 1024, and at most two are shown, with the rest cut off rather than rounded:
// 1500000 is 1048576 + 451424, and 451424 / 1024 is 440.8, so "1 MB 440 KB". The second unit can
// also be left out: 1000000 is 976 KB and 576 bytes but prints as "976 KB".
TEST(KivStringRep, ByteSize) {
  struct Case {
    long n;
    const char* want;
  } cases[] = {
      {0, "0 B"},           {1, "1 B"},           {1023, "1023 B"},
      {1536, "1 KB 512 B"}, {1048576, "1 MB"},    {1049600, "1 MB"},
      {1500000, "1 MB 440 KB"}, {1000000, "976 KB"}, {1L << 50, "1 PB"},
      {(1L << 40) + (1L << 31), "1 TB 2 GB"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, str(KivStringRep("%1").byteSize(c.n))) << c.n;
  // A negative size consumes nothing: the next value fills %1.
  EXPECT_EQ("x %2", str(KivStringRep("%1 %2").byteSize(-1).arg("x")));
}

TEST(KivStringRep, ResultForms) {
  KivStringRep r("%1%% of %2");
  // arg changes r itself, so the result of the chain need not be kept.
  r.arg(10).arg("all");
  EXPECT_STREQ("10% of all", r.cs());
  EXPECT_EQ("10% of all", str(r.s()));
  KivString converted = r;
  EXPECT_EQ("10% of all", str(converted));

  // Braces are needed, since round brackets would declare a function here. A null template stays
  // null through s(), but cs() gives an empty C string that can be passed on without a null check.
  KivStringRep none{KivString()};
  EXPECT_STREQ("", none.cs());
  EXPECT_TRUE(none.s().isNull());
}

TEST(KivStringRep, CopiesAdvanceTheirOwnMarker) {
  KivStringRep a("%1 %2");
  // The copy is made before any value is filled in. Interleaving the calls shows that the text and
  // the next marker number belong to one object: a using up %1 and %2 does not move b past its own
  // %2.
  KivStringRep b(a);
  b.arg("b1");
  a.arg("a1").arg("a2");
  b.arg("b2");
  EXPECT_EQ("a1 a2", str(a.s()));
  EXPECT_EQ("b1 b2", str(b.s()));
}

}  // namespace kivstringrep_test
