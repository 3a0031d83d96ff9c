// Tests of extended reals (parsing, text, format rewriting, equality and the
// comparison table), RRange with its text form and outlier-trimmed range,
// the norm names, and trimSmart's bounds, counts and scratch treatment.
#include "base/values/extreal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "base/values/kivstring.h"
#include "base/values/trimsmart.h"

namespace extreal_test {

// Tables of inputs with worked results drive many of these tests: a loop feeds each row to the
// function and streams the row's data into the failure message, so a broken rule points at its own
// case. Several outputs are seeded with a wrong value first, which exposes one that was left
// unwritten. An extended real travels as a double plus a qualifier, and for ND and the infinities
// the double carries no information. The range and trimming tests rest on the same arithmetic, two
// order statistics widened by a fraction of their span, so the figures 0.425 and 10.929375 recur
// in them.
struct ParseCase {
  const char* text;
  int length;  // -1: the whole C string
  // When set, text left over after the number clears ok but keeps what was read: "12abc" still
  // yields 12 and the plain qualifier. When not set, the leading part is enough and the same text
  // succeeds.
  bool whole;
  double value;
  E_DBSPEC qualifier;
  bool ok;
};

TEST(Atodspec, Table) {
  // Blanks are skipped in front but not behind, so "  3.25" passes and "3.25 " does not when the
  // whole text must match. A lone "<" without a number falls back to 0 and ND. Infinity names are
  // stricter than ND: "INFINITY" is refused even when trailing text is allowed, while "NDx" is
  // then accepted.
  const ParseCase cases[] = {
      {"ND", -1, true, 0, DBSPEC_ND, true},
      {"", -1, false, 0, DBSPEC_ND, false},
      {"   ", -1, false, 0, DBSPEC_ND, false},
      {"<=5", -1, true, 5, DBSPEC_BELOW, true},
      {"<5", -1, true, 5, DBSPEC_BELOW, true},
      {"> 7", -1, true, 7, DBSPEC_ABOVE, true},
      {">=-1.5e2", -1, true, -150, DBSPEC_ABOVE, true},
      {"<", -1, false, 0, DBSPEC_ND, false},
      {"<x", -1, false, 0, DBSPEC_ND, false},
      {"+INF", -1, true, 1, DBSPEC_PINF, true},
      {"-INF", -1, true, -1, DBSPEC_MINF, true},
      {"INF", -1, true, 1, DBSPEC_PINF, true},
      {"  INF", -1, true, 1, DBSPEC_PINF, true},
      {"INFINITY", -1, false, 0, DBSPEC_ND, false},
      {"Inf", -1, false, 0, DBSPEC_ND, false},
      {"12abc", -1, true, 12, DBSPEC_PLAIN, false},
      {"12abc", -1, false, 12, DBSPEC_PLAIN, true},
      {"  3.25", -1, true, 3.25, DBSPEC_PLAIN, true},
      {"3.25 ", -1, true, 3.25, DBSPEC_PLAIN, false},
      {"-5", -1, true, -5, DBSPEC_PLAIN, true},
      {"+3", -1, true, 3, DBSPEC_PLAIN, true},
      {"abc", -1, false, 0, DBSPEC_ND, false},
      {"NDx", -1, true, 0, DBSPEC_ND, false},
      {"NDx", -1, false, 0, DBSPEC_ND, true},
      {"N/A", -1, false, 0, DBSPEC_ND, false},
      // Bounded texts: only the first length bytes count.
      {"123", 2, true, 12, DBSPEC_PLAIN, true},
      {"5,7", 1, true, 5, DBSPEC_PLAIN, true},
      {"+INF,3", 4, true, 1, DBSPEC_PINF, true},
      {"<=9;", 3, true, 9, DBSPEC_BELOW, true},
      {"ND", 1, false, 0, DBSPEC_ND, false},
      {"7", 0, false, 0, DBSPEC_ND, false},
  };
  for (const ParseCase& c : cases) {
    // Both outputs start out wrong, the qualifier as a code outside the table and ok as the
    // opposite of the expected flag, so a path that forgets to write either one fails.
    E_DBSPEC q = static_cast<E_DBSPEC>(99);
    bool ok = !c.ok;
    double v = atodspec(c.length, c.text, &q, &ok, c.whole);
    EXPECT_EQ(v, c.value) << "'" << c.text << "' " << c.length;
    EXPECT_EQ(q, c.qualifier) << "'" << c.text << "' " << c.length;
    EXPECT_EQ(ok, c.ok) << "'" << c.text << "' " << c.length;
  }
}

// Null text behaves like unparsable text: value 0, qualifier ND, ok false. The qualifier and ok
// pointers may themselves be null, and the shorter overload takes neither a length nor an ok flag,
// so its callers see a failure only as ND.
TEST(Atodspec, NullTextAndOptionalOutputs) {
  E_DBSPEC q = DBSPEC_PLAIN;
  bool ok = true;
  EXPECT_EQ(atodspec(-1, nullptr, &q, &ok, false), 0);
  EXPECT_EQ(q, DBSPEC_ND);
  EXPECT_FALSE(ok);
  EXPECT_EQ(atodspec(-1, ">2", nullptr, nullptr, true), 2);

  q = DBSPEC_PLAIN;
  EXPECT_EQ(atodspec(nullptr, &q, false), 0);
  EXPECT_EQ(q, DBSPEC_ND);
  EXPECT_EQ(atodspec("  \t-INF", &q, true), -1);
  EXPECT_EQ(q, DBSPEC_MINF);
  EXPECT_EQ(atodspec(" 4.5", &q, false), 4.5);
  EXPECT_EQ(q, DBSPEC_PLAIN);
}

TEST(Dspectoa, Table) {
  struct Case {
    double value;
    // Kept as an int so that codes outside the enumeration, here 6 and -1, can sit in the table.
    // They give the null string rather than an empty one.
    int qualifier;
    const char* format;
    const char* text;  // null: the null string
  };
  // A null or empty format selects the default text, which writes 2.5 as "2.5" and 5 as "5." with
  // a trailing point. ND and the infinities ignore both value and format.
  const Case cases[] = {
      {5, 2, "%.1f", "<5.0"},  {5, 1, "%.1f", "ND"},     {99, 1, nullptr, "ND"},
      {5, 3, nullptr, ">5."},  {2.5, 0, nullptr, "2.5"}, {2.5, 0, "", "2.5"},
      {2.5, 0, "%.3f", "2.500"}, {7, 4, "%g", "-INF"},  {7, 5, "%g", "+INF"},
      {1, 6, nullptr, nullptr}, {1, -1, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    KivString s = dspectoa(c.value, static_cast<E_DBSPEC>(c.qualifier), c.format);
    if (!c.text) {
      EXPECT_TRUE(s.isNull()) << c.qualifier;
    } else {
      EXPECT_STREQ(s.c_str(), c.text) << c.qualifier;
    }
  }
}

TEST(DspecProcessFormat, Table) {
  struct Case {
    int qualifier;
    bool html;
    const char* format;
    const char* result;
    // True when the conversion was replaced by fixed text such as ND, so the result has no
    // floating-point conversion left to take the value. It stays false when a mark was only put in
    // front of the conversion.
    bool textOnly;
  };
  // Only floating conversions are touched: in "%d pts: %5.1f%%" the mark lands before %5.1f, while
  // %d and the doubled percent sign stay. The html flag escapes the marks, and plain or invalid
  // codes return the format unchanged.
  const Case cases[] = {
      {2, false, "x=%.2f units", "x=<%.2f units", false},
      {2, true, "x=%.2f units", "x=&lt;%.2f units", false},
      {3, false, "%g", ">%g", false},
      {3, true, "%g", "&gt;%g", false},
      {1, false, "x=%.2f units", "x=ND units", true},
      {4, false, "[%8.3e]", "[-INF]", true},
      {5, true, "%G", "+INF", true},
      {0, true, "x=%.2f", "x=%.2f", false},
      {7, false, "x=%.2f", "x=%.2f", false},
      {2, false, "%d pts: %5.1f%%", "%d pts: <%5.1f%%", false},
      // The conversion is the shortest run up to a real letter, so "%d ite"
      // (the e of "items") counts as one.
      {3, false, "%d items", ">%d items", false},
      {1, false, "%f/%E", "ND/ND", true},
      {2, false, "no conversion", "no conversion", false},
  };
  for (const Case& c : cases) {
    bool textOnly = !c.textOnly;
    KivString r = dspecProcessFormat(static_cast<E_DBSPEC>(c.qualifier), c.format, &textOnly,
                                     c.html);
    EXPECT_STREQ(r.c_str(), c.result) << c.qualifier << " " << c.format;
    EXPECT_EQ(textOnly, c.textOnly) << c.qualifier << " " << c.format;
  }
  // The textOnly output is optional, so a caller that always has a value to print may pass null.
  EXPECT_STREQ(dspecProcessFormat(DBSPEC_BELOW, "%f", nullptr, false).c_str(), "<%f");
}

TEST(DspecEqual, Table) {
  struct Case {
    int a, b;
    double va, vb;
    bool equal;
  };
  // Plain values compare with a small tolerance: a difference of about 1e-15 at 1.0 is equal,
  // 1e-14 is not. Two NDs, or two infinities of the same sign, are equal whatever their doubles
  // hold. An invalid code is not equal even to itself, and neither is a plain NaN.
  const Case cases[] = {
      {0, 0, 1.0, 1.0 + 1e-15, true}, {0, 0, 1.0, 1.0 + 1e-14, false},
      {2, 2, 5, 5, true},             {3, 3, 5, 6, false},
      {0, 2, 5, 5, false},            {1, 1, 3, 4, true},
      {4, 4, 0, 9, true},             {5, 5, 1, -1, true},
      {4, 5, 0, 0, false},            {6, 6, 0, 0, false},
      {0, 0, NAN, NAN, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dspecEqual(static_cast<E_DBSPEC>(c.a), static_cast<E_DBSPEC>(c.b), c.va, c.vb),
              c.equal)
        << c.a << " " << c.b << " " << c.va << " " << c.vb;
  }
}

// The whole comparison table, for a value below, equal to and above b's.
TEST(DspecCmp, FullTable) {
  // [a][b] for va < vb, va == vb, va > vb; b = 6 stands for any invalid code.
  const int expected[7][7][3] = {
      // a plain
      {{-1, 0, 1}, {-2, -2, -2}, {-2, 1, 1}, {-1, -1, -2}, {1, 1, 1}, {-1, -1, -1}, {2, 2, 2}},
      // a ND
      {{2, 2, 2}, {0, 0, 0}, {2, 2, 2}, {2, 2, 2}, {2, 2, 2}, {2, 2, 2}, {2, 2, 2}},
      // a below
      {{-1, -1, -2}, {-2, -2, -2}, {-2, -2, -2}, {-1, -1, -2}, {1, 1, 1}, {-1, -1, -1}, {2, 2, 2}},
      // a above
      {{-2, 1, 1}, {-2, -2, -2}, {-2, 1, 1}, {-2, -2, -2}, {1, 1, 1}, {-1, -1, -1}, {2, 2, 2}},
      // a -INF
      {{-1, -1, -1}, {-2, -2, -2}, {-1, -1, -1}, {-1, -1, -1}, {0, 0, 0}, {-1, -1, -1},
       {-1, -1, -1}},
      // a +INF
      {{1, 1, 1}, {-2, -2, -2}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}},
      // a invalid
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
  };
  // With b's value fixed at 2, these give the three columns. For a plain and b below, 2 against
  // "<2" gives 1, but 1 against "<2" gives -2, because something under 2 may lie on either side of
  // 1.
  const double va[3] = {1, 2, 3};
  // The table is not antisymmetric, so both orders of each pair are run: ND against a plain value
  // gives 2, the reverse gives -2. Row order matters too, since an infinite a is decided before an
  // invalid b is noticed.
  for (int a = 0; a < 7; ++a)
    for (int b = 0; b < 7; ++b)
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(dspecCmp(static_cast<E_DBSPEC>(a), static_cast<E_DBSPEC>(b), va[k], 2),
                  expected[a][b][k])
            << "a=" << a << " b=" << b << " va=" << va[k];
}

// The double stored beside an infinity must not take part, hence 1e300 still lies below +INF with
// value 0. A plain NaN against 1 gives 0 because it is neither less nor greater, so 0 from
// dspecCmp does not imply that dspecEqual holds.
TEST(DspecCmp, ExamplesAndUnorderedValues) {
  EXPECT_EQ(dspecCmp(DBSPEC_PLAIN, DBSPEC_PINF, 1e300, 0), -1);
  EXPECT_EQ(dspecCmp(DBSPEC_PINF, DBSPEC_PLAIN, 0, 1e300), 1);
  EXPECT_EQ(dspecCmp(DBSPEC_ND, DBSPEC_ND, 1, 2), 0);
  EXPECT_EQ(dspecCmp(DBSPEC_PLAIN, DBSPEC_PLAIN, NAN, 1), 0);
  EXPECT_EQ(dspecCmp(DBSPEC_PLAIN, static_cast<E_DBSPEC>(-3), 1, 1), 2);
  EXPECT_EQ(dspecCmp(static_cast<E_DBSPEC>(200), DBSPEC_PLAIN, 1, 1), 0);
}

// An empty range is recognised by min exceeding max, not by a flag. The stored max is the smallest
// positive normal double, not the most negative one. A single point such as 2 to 2 still counts as
// valid.
TEST(RRange, EmptyRangeConstants) {
  RRange r;
  EXPECT_EQ(r.min, 1.7976931348623157e308);
  EXPECT_EQ(r.max, 2.2250738585072014e-308);
  EXPECT_FALSE(r.isValid());
  EXPECT_TRUE(r.toString(':').isNull());
  EXPECT_TRUE(RRange(2, 2).isValid());
}

TEST(RRange, FromStringTable) {
  struct Case {
    const char* text;
    char sep;
    bool valid;
    double min, max;
  };
  // Each side must parse in full, with blanks allowed only in front: "1: 3" is accepted, "1 :3"
  // and "1:3 " are not. "1:2:3" fails because "2:3" remains as the second number. A reversed pair
  // such as "3:1.5" parses but is still refused. The zeros in refused rows are fillers and are not
  // compared.
  const Case cases[] = {
      {"1.5:3", ':', true, 1.5, 3},   {"3:1.5", ':', false, 0, 0},
      {":3", ':', false, 0, 0},       {"1:", ':', false, 0, 0},
      {"-2,-2", ',', true, -2, -2},   {"1e2/2e2", '/', true, 100, 200},
      {"1 :3", ':', false, 0, 0},     {"1:3x", ':', false, 0, 0},
      {"1:3 ", ':', false, 0, 0},     {"1: 3", ':', true, 1, 3},
      {"a:3", ':', false, 0, 0},      {"1.5", ':', false, 0, 0},
      {"1:2:3", ':', false, 0, 0},    {"", ':', false, 0, 0},
      {"0:nan", ':', false, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting from a valid range shows that a refused text resets both ends to the empty
    // constants instead of keeping the old ones or a half-parsed pair.
    RRange r(-7, 7);
    EXPECT_EQ(r.fromString(c.text, c.sep), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(r.min, c.min) << c.text;
      EXPECT_EQ(r.max, c.max) << c.text;
    } else {
      EXPECT_EQ(r.min, RRange::emptyMin) << c.text;
      EXPECT_EQ(r.max, RRange::emptyMax) << c.text;
    }
  }
  RRange r;
  EXPECT_FALSE(r.fromString(nullptr, ':'));
}

TEST(RRange, ToString) {
  // Whole numbers keep a trailing point and exponents are not padded. The parser has to accept
  // what this writes, which the round trip below checks with "-0.25,1e+9".
  EXPECT_STREQ(RRange(1.5, 3).toString(':').c_str(), "1.5:3.");
  EXPECT_STREQ(RRange(-0.25, 1e9).toString(',').c_str(), "-0.25,1e+9");
  RRange back;
  ASSERT_TRUE(back.fromString(RRange(-0.25, 1e9).toString(',').c_str(), ','));
  EXPECT_EQ(back.max, 1e9);
}

TEST(RRange, WithoutOutliers) {
  // A count of zero never needs the array, so null is allowed with it.
  RRange e = RRange::rangeWithoutOutliers(0, nullptr);
  EXPECT_EQ(e.min, RRange::emptyMin);
  EXPECT_EQ(e.max, RRange::emptyMax);

  const double one[] = {4};
  RRange r1 = RRange::rangeWithoutOutliers(1, one);
  EXPECT_EQ(r1.min, 4);
  EXPECT_EQ(r1.max, 4);

  // 1..9 and a far outlier: k = 1, fractions 1/8 + 0.1, order statistics
  // 2 and 9; the outlier does not stretch the range.
  std::vector<double> v;
  for (int i = 1; i <= 9; ++i) v.push_back(i);
  v.push_back(1000);
  RRange r = RRange::rangeWithoutOutliers(10, v.data());
  // The low end is 2 - (9 - 2) * 0.225 = 0.425. The high end is then widened from that new low
  // end, 9 + (9 - 0.425) * 0.225 = 10.929375, so computing the two in the other order would change
  // both.
  EXPECT_DOUBLE_EQ(r.min, 0.425);
  EXPECT_DOUBLE_EQ(r.max, 10.929375);
}

TEST(NormTypeByName, Table) {
  struct Case {
    const char* name;
    int code;
  };
  // Aliases share a code and mixed-case spellings are accepted, but the name must match in full:
  // the prefix "euclid" and the padded " l2" give 0, as do an empty and a null name.
  const Case cases[] = {{"range", 1},     {"RMSD", 2},     {"l1", 3},     {"CityBlock", 3},
                        {"manhattan", 3}, {"L2", 4},       {"Euclidean", 4}, {"linf", 5},
                        {"LInfinity", 5}, {"l3", 0},       {"", 0},       {"euclid", 0},
                        {" l2", 0},       {nullptr, 0}};
  for (const Case& c : cases) EXPECT_EQ(normTypeByName(c.name), c.code) << (c.name ? c.name : "null");
}

TEST(TrimSmart, SmallCounts) {
  // Seeded outside the expected results, so the 0 and 1 returned for an empty input must really
  // have been written.
  double lo = -9, hi = -9;
  EXPECT_EQ(trimSmart(0, nullptr, nullptr, 0.1, 0.1, 0, &lo, &hi), 0);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 1);
  const double three[] = {5, NAN, -2};
  // Up to three values are not trimmed: the bounds are the plain minimum and maximum of the
  // numbers, with NaN left out. If every value is NaN, the bounds are NaN as well.
  EXPECT_EQ(trimSmart(3, three, nullptr, 0.1, 0.1, 0, &lo, &hi), 0);
  EXPECT_EQ(lo, -2);
  EXPECT_EQ(hi, 5);
  const double nans[] = {NAN, NAN};
  trimSmart(2, nans, nullptr, 0.1, 0.1, 0, &lo, &hi);
  EXPECT_TRUE(std::isnan(lo));
  EXPECT_TRUE(std::isnan(hi));
  EXPECT_EQ(trimSmart(1, three, nullptr, 0.1, 0.1, 0, nullptr, nullptr), 0);
}

TEST(TrimSmart, WidenedOrderStatistics) {
  struct Case {
    int n;
    double low, high;
    double lower, upper;
    int outside;
  };
  // Values 1..n. n = 20, 0.1: k = 2, statistics 3 and 18, widened by 0.2.
  // n = 10, 0.1: k = 1 and the low fraction becomes 1/8.
  const Case cases[] = {
      {20, 0.1, 0.1, 0.0, 21.6, 0},
      {10, 0.1, 0.1, 0.425, 10.929375, 0},
      {4, 0.1, 0.0, 2 - 1 * 0.5, 3 + (3 - 1.5) * 0.5, 2},            // 1 and 4 outside
      {40, 0.25, 0.0, 11 - 19 * 0.25, 30 + (30 - 6.25) * 0.25, 11},  // 1..6, 36..40
  };
  // For n = 4 the statistics are 2 and 3, as k is at least 1 although 4 * 0.1 is less than one.
  // Their span of 1 is widened by 1/2, giving 1.5 and then 3 + 1.5 * 0.5 = 3.75, which leaves 1
  // and 4 outside.
  for (const Case& c : cases) {
    std::vector<double> v;
    for (int i = 1; i <= c.n; ++i) v.push_back(c.n + 1 - i);  // descending input
    double lo = 0, hi = 0;
    EXPECT_EQ(trimSmart(c.n, v.data(), nullptr, c.low, c.high, 0, &lo, &hi), c.outside) << c.n;
    EXPECT_DOUBLE_EQ(lo, c.lower) << c.n;
    EXPECT_DOUBLE_EQ(hi, c.upper) << c.n;
    EXPECT_EQ(v[0], c.n);  // the values themselves are untouched
  }
}

TEST(TrimSmart, ClipsOrCompressesOutliersInScratch) {
  std::vector<double> v = {-500, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 1000};
  int n = static_cast<int>(v.size());
  std::vector<double> scratch(v.size());
  double lo = 0, hi = 0;
  EXPECT_EQ(trimSmart(n, v.data(), scratch.data(), 0.1, 0.1, 0, &lo, &hi), 2);
  // k = 2: statistics 2 and 17.
  EXPECT_DOUBLE_EQ(lo, 2 - 15 * 0.2);
  EXPECT_DOUBLE_EQ(hi, 17 + (17 - lo) * 0.2);
  // Mode 0 moves an outlier exactly onto the nearer bound, here -1 or 20.6, so the extremes of the
  // scratch array equal the bounds. Values inside, such as 9, are copied as they are.
  EXPECT_EQ(*std::min_element(scratch.begin(), scratch.end()), lo);
  EXPECT_EQ(*std::max_element(scratch.begin(), scratch.end()), hi);
  EXPECT_EQ(std::count(scratch.begin(), scratch.end(), 9.0), 1);

  // Mode 1 compresses instead of clipping: an outlier stays beyond its bound, which keeps it
  // recognisable, but lands closer than it was. The bounds and the count do not depend on the
  // mode.
  EXPECT_EQ(trimSmart(n, v.data(), scratch.data(), 0.1, 0.1, 1, &lo, &hi), 2);
  double top = *std::max_element(scratch.begin(), scratch.end());
  double bottom = *std::min_element(scratch.begin(), scratch.end());
  EXPECT_GT(top, hi);
  EXPECT_LT(top, 1000);
  EXPECT_LT(bottom, lo);
  EXPECT_GT(bottom, -500);
}

TEST(TrimSmart, NanValuesAndLargeFractionsStayInBounds) {
  // NaN orders after every number: with one NaN among ten values the high
  // statistic (index 8) is still the number 9.
  std::vector<double> v = {3, NAN, 1, 2, 8, 5, 4, 6, 7, 9};
  double lo = 0, hi = 0;
  // The NaN is not counted as outside, and the bounds equal those of 1 to 9 with a far outlier,
  // since only the last sorted place differs.
  EXPECT_EQ(trimSmart(10, v.data(), nullptr, 0.1, 0.1, 0, &lo, &hi), 0);
  EXPECT_DOUBLE_EQ(lo, 0.425);
  EXPECT_DOUBLE_EQ(hi, 9 + (9 - 0.425) * 0.225);

  std::vector<double> w = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // k = floor(10 * 0.9) is held to the middle: both statistics stay inside.
  EXPECT_GE(trimSmart(10, w.data(), nullptr, 0.9, 0.9, 0, &lo, &hi), 0);
  EXPECT_LE(lo, hi);
}

}  // namespace extreal_test

namespace trimsmart_order_test {

TEST(TrimSmart, TreatedValuesKeepTheInputOrder) {
  std::vector<double> v = {1, 2, 3, 4, 5, 6, 7, 8, 9, 100};
  std::vector<double> y(v.size());
  double lo = 0, hi = 0;
  EXPECT_EQ(trimSmart(10, v.data(), y.data(), 0.1, 0.1, 0, &lo, &hi), 1);
  EXPECT_DOUBLE_EQ(hi, 10.929375);
  // Selecting the statistics needs reordering, but the treated values must still line up with the
  // input by index, because callers pair them with other data by position.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(y[i], v[i]) << i;
  EXPECT_DOUBLE_EQ(y[9], 10.929375);
  EXPECT_EQ(trimSmart(10, v.data(), y.data(), 0.1, 0.1, 1, &lo, &hi), 1);
  // The excess over the bound is measured in units of the range, 10.929375 - 0.425 = 10.504375,
  // and passed through log(t + 1). That is 0 at the bound, so the mapping is continuous, and 100
  // becomes about 34.6.
  EXPECT_NEAR(y[9], 10.929375 + 10.504375 * std::log((100 - 10.929375) / 10.504375 + 1), 1e-12);
  // Equal values make the range zero, which would be the divisor in the compression formula.
  // Nothing lies outside, so the values must come through unchanged.
  std::vector<double> same(4, 2.0), out(4);
  EXPECT_EQ(trimSmart(4, same.data(), out.data(), 0.1, 0.1, 1, &lo, &hi), 0);
  EXPECT_EQ(lo, hi);
  EXPECT_EQ(out, same);
}

TEST(TrimSmart, QuantileSelection) {
  std::vector<double> a = {5, 1, 4, 2, 3};
  // The bounds are inclusive and the selection works in place: afterwards index 2 holds what a
  // full sort would put there, with smaller values before it and larger ones after, in no
  // particular order.
  QuantileGeneral(ArrayAccessHelper<double>(a.data()), 0, 4, 2);
  EXPECT_EQ(a[2], 3);
  for (int i = 0; i < 2; ++i) EXPECT_LT(a[i], 3);
  for (int i = 3; i < 5; ++i) EXPECT_GT(a[i], 3);
  std::vector<double> b = {9, 9, 1, 9, 1, 5, 5, 2, 8, 0, 7};
  // Repeated values are the hard case for partitioning, so each position is checked against a full
  // sort. A fresh copy is taken every time because the previous selection has already reordered
  // its array.
  for (int k = 0; k < 11; ++k) {
    std::vector<double> c = b, sorted = b;
    std::sort(sorted.begin(), sorted.end());
    QuantileGeneral(ArrayAccessHelper<double>(c.data()), 0, 10, k);
    EXPECT_EQ(c[k], sorted[k]) << k;
  }
  std::vector<double> nan = {NAN, 3, NAN, 1, 2, NAN};
  // No result is asserted, since NaN compares false with everything and leaves no sorted order to
  // expect.
  QuantileGeneral(ArrayAccessHelper<double>(nan.data()), 0, 5, 3);  // stays within the array
}

}  // namespace trimsmart_order_test
