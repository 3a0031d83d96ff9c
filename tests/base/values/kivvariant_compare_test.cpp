// Tests of KivVariant comparison, matching and arithmetic: the order across
// types, lists and maps of variants, pattern tests through the regular
// expressions, the in-place operators with their overflow and division
// cases, operand promotion and powers.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/io/kivimage.h"
#include "base/io/kivregex.h"
#include "base/values/extreal.h"
#include "base/values/kivabstractvector.h"
#include "base/values/kivbitset.h"
#include "base/values/kivcolor.h"
#include "base/values/kivdate.h"
#include "base/values/kivforeign.h"
#include "base/values/kivmap.h"
#include "base/values/kivpointer.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "tests/base/values/testvalues.h"

namespace kivvariant_compare_test {

using testvalues::ivec;
using testvalues::list;
using testvalues::map;
using testvalues::real;
using testvalues::rvec;
using testvalues::str;
using testvalues::svec;
using testvalues::variantVector;

KivVariant inl(KivVariantType type, int64_t v) { return KivVariant::inlineValue(type, v); }

KivVariant date(int y, int m, int d) {
  KivDate out;
  out.year = static_cast<int16_t>(y);
  // Month and day are stored counting from zero, so 2020-03-01 becomes month 2, day 0. The
  // comparison with the text 2020-03-01 further down depends on this.
  out.month = static_cast<uint8_t>(m - 1);
  out.day = static_cast<uint8_t>(d - 1);
  return KivVariant(out);
}

// A Vector of dates, one per year, every element's mark clear.
KivVariant dates(std::initializer_list<int> years, int elementType = KV_Date) {
  // The returned variant refers to this same vector, which starts empty and grows with each
  // append. A test can set its marks afterwards through vectorRef().
  URefPointer<KivAbstractVector> v(KivAbstractVector::create(0, elementType));
  for (int y : years) v->append(date(y, 1, 1));
  return KivVariant(v);
}

// The type name, then the display text: what a result holds.
std::string describe(const KivVariant& v) {
  // A Null gives its name and a trailing space, as its text is empty. The qualifier does not
  // appear, so tests that care about it check it separately.
  return str(KivVariant::typeName(v.type())) + " " + str(v.toString());
}

// Reduces a result to its direction, for comparisons where the size of the number does not matter.
int sign(int x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }

// ---- compareTo ----

TEST(KivVariantCompare, AcrossTypes) {
  struct Case {
    const char* name;
    KivVariant a, b;
    // Numbers beyond 1 have a meaning of their own. Between unlike types they are the difference
    // of the type codes, as 4 - 11 = -7 for a Collection with an SVector. For dates they are
    // seconds, so one day is -86400. A Real that is compared with a value that is not determined,
    // or the reverse, gives -2 or 2.
    int expected;  // the exact result where the order fixes it
  };
  // Swapping the two values can change the result, since the left type guides the conversion: Int
  // 3 with Real 3.4 rounds the Real and gives 0, while Real 3.4 with Int 3 gives 1. Int 10 is
  // above the text 9 because the text is read as a number. Texts compare by signed bytes: E9 is
  // -23, which puts it below the letter a and also below the 0 that ends an empty text.
  const Case cases[] = {
      {"text with a number's text", KivVariant("b"), KivVariant(10), 1},
      {"first bytes as signed characters", KivVariant("\xE9"), KivVariant("a"), -1},
      {"empty text before a high byte", KivVariant(""), KivVariant("\xE9"), 1},
      {"equal texts", KivVariant("abc"), KivVariant("abc"), 0},
      {"null and empty text", KivVariant(KivString()), KivVariant(""), 0},
      {"text with the Int of its digits", KivVariant("10"), KivVariant(10), 0},
      {"Int with a Real rounded", KivVariant(3), KivVariant(3.4), 0},
      {"Real with an Int", KivVariant(3.4), KivVariant(3), 1},
      {"Ints", KivVariant(2), KivVariant(10), -1},
      {"Int with a text read as number", KivVariant(10), KivVariant("9"), 1},
      {"Logical with an Int", KivVariant(true), KivVariant(1), 0},
      {"Types", inl(KV_Type, 12), inl(KV_Type, 3), 1},
      {"Real with Null: Null is not determined", KivVariant(1.0), KivVariant(), -2},
      {"Real ND with a plain Real", real(0, DBSPEC_ND), KivVariant(1.0), 2},
      {"two Reals ND", real(0, DBSPEC_ND), real(5, DBSPEC_ND), 0},
      {"Reals within the tolerance", KivVariant(1.0), KivVariant(1.0 + 1e-16), 0},
      {"Real below a bound", real(5, DBSPEC_BELOW), KivVariant(6.0), -1},
      {"Real with an unreadable text", KivVariant(1.0), KivVariant("x"), 1},
      {"IVector with an RVector: type codes", ivec({1}), rvec({1}), -1},
      {"IVectors element by element", ivec({1, 2}), ivec({1, 3}), -1},
      {"IVector prefix first", ivec({1, 2}), ivec({1, 2, 3}), -1},
      {"equal IVectors", ivec({1, 2}), ivec({1, 2}), 0},
      {"SVectors", svec({"b"}), svec({"a", "z"}), 1},
      {"RVectors", rvec({1.5}), rvec({1.5}), 0},
      {"Collections", list({1, "x"}), list({1, "y"}), -1},
      {"Collection with an SVector", list({}), svec({}), 4 - 11},
      {"maps: a prefix first", map({{"a", 1}}), map({{"a", 1}, {"b", 2}}), -1},
      {"maps: the greater key", map({{"b", 1}}), map({{"a", 1}, {"c", 2}}), 1},
      {"maps: values decide", map({{"a", 1}}), map({{"a", 2}}), -1},
      {"maps: more entries", map({{"a", 1}, {"b", 2}}), map({{"a", 1}}), 1},
      {"empty maps", map({}), map({}), 0},
      {"Map with an Int", map({}), KivVariant(5), 30 - 2},
      {"colours unsigned", inl(KV_Color, 0xFF000000), inl(KV_Color, 1), 1},
      {"colour with its name", inl(KV_Color, 0xFFFF0000), KivVariant("red"), 0},
      {"dates one day apart", date(2020, 1, 1), date(2020, 1, 2), -86400},
      {"Nulls", KivVariant(), KivVariant(), 0},
      {"Null with an Int", KivVariant(), KivVariant(5), -2},
      {"bit sets always equal", KivVariant(KivBitSet(3, 1)), KivVariant(KivBitSet(5)), 0},
      {"images always equal", KivVariant(KivImage()), KivVariant(KivImage()), 0},
      {"NullVector with a Char", inl(KV_NullVector, 2), inl(KV_Char, 'a'), 25 - 20},
      {"Vector with an Int", dates({2000}), KivVariant(1), 21 - 2},
      {"Vectors of one element type", dates({2000, 2001}), dates({2000, 2001}), 0},
      {"Vectors: elements decide", dates({2000, 2001}), dates({2000, 2002}), -1},
      {"Vectors: shorter first", dates({2000}), dates({2000, 1990}), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int r = c.a.compareTo(c.b);
    // Expected values of -1, 0 and 1 are checked by sign alone, so a result of another size in the
    // same direction passes too. Larger ones must match exactly.
    if (c.expected == 1 || c.expected == -1 || c.expected == 0)
      EXPECT_EQ(sign(r), c.expected);
    else
      EXPECT_EQ(r, c.expected);
  }
}

TEST(KivVariantCompare, VectorsOfDifferentElementTypesAndMarks) {
  // Element types: an LVector vector (5) before an IVector vector (12).
  URefPointer<KivAbstractVector> bits(KivAbstractVector::create(1, KV_LVector));
  URefPointer<KivAbstractVector> ints(KivAbstractVector::create(1, KV_IVector));
  // Both vectors have one element, so the count cannot decide, and the result is the difference of
  // the element type codes, -7.
  EXPECT_EQ(KivVariant(bits).compareTo(KivVariant(ints)), 5 - 12);

  // A marked element sorts before an unmarked one, before the elements
  // themselves are looked at.
  KivVariant a = dates({2005});
  // The date in a is the later one, so a mark on a has to reverse the order that the elements
  // give.
  KivVariant b = dates({2000});
  EXPECT_GT(a.compareTo(b), 0);
  // Sets the mark of the single element. From here on a comes first although its date is later.
  a.vectorRef()->elementFlags = KivBitSet(1, 1);
  EXPECT_EQ(a.compareTo(b), -1);
  EXPECT_EQ(b.compareTo(a), 1);
  // With both elements marked the marks are level and the dates decide again, so a is the greater
  // one as at the start.
  b.vectorRef()->elementFlags = KivBitSet(1, 1);
  EXPECT_GT(a.compareTo(b), 0);
}

TEST(KivVariantCompare, DateDifferenceWrapsAt32Bits) {
  // 2100 and 1900 lie about 6.3e9 seconds apart: the 32-bit difference
  // wraps instead of overflowing.
  KivVariant late = date(2100, 1, 1), early = date(1900, 1, 1);
  // Both times are widened to 64 bits before the subtraction, so the difference computed by the
  // test itself is exact.
  int64_t full = static_cast<int64_t>(late.dateValue().to_time_t()) -
                 static_cast<int64_t>(early.dateValue().to_time_t());
  // The conversion to uint32_t keeps the low 32 bits with defined wraparound, and the cast back to
  // a signed type gives the number that compareTo has to return.
  EXPECT_EQ(late.compareTo(early), static_cast<int32_t>(static_cast<uint32_t>(full)));
  // A text is read as a date.
  EXPECT_EQ(date(2020, 3, 1).compareTo(KivVariant("2020-03-01")), 0);
}

TEST(KivVariantCompare, OrderOfMapKeys) {
  // As map keys, Int 1 and Real 1.0 are the same key; Null sorts first.
  KivMap<KivVariant, int> m;
  // The keys go in out of order, so the iteration below shows the map's own order and not that of
  // insertion.
  m[KivVariant(5)] = 5;
  m[KivVariant(1)] = 1;
  m[KivVariant(2.5)] = 3;
  // Real 1.0 compares equal to Int 1, so this finds the existing entry and replaces its value 1 by
  // 2, while the key stays the Int that came first. Five assignments thus leave four entries.
  m[KivVariant(1.0)] = 2;
  m[KivVariant()] = 4;
  ASSERT_EQ(m.count(), 4);
  // The const reference makes begin() give the ConstIterator declared below.
  const KivMap<KivVariant, int>& cm = m;
  KivMap<KivVariant, int>::ConstIterator it = cm.begin();
  EXPECT_EQ(describe(it.key()), "Null ");
  ++it;
  EXPECT_EQ(describe(it.key()), "Int 1");
  EXPECT_EQ(it.value(), 2);
  ++it;
  EXPECT_EQ(describe(it.key()), "Real 2.5");
  ++it;
  EXPECT_EQ(describe(it.key()), "Int 5");
}

TEST(KivVariantVectorCompare, CompareToAndEqual) {
  // The lists agree as far as the shorter one goes, so the length decides and the shorter one
  // comes first.
  EXPECT_EQ(variantVector({1, 2}).compareTo(variantVector({1, 2, 3})), -1);
  // The second elements, 3 and 2, decide before the lengths are looked at, so the shorter list is
  // the greater one here.
  EXPECT_GT(variantVector({1, 3}).compareTo(variantVector({1, 2, 3})), 0);
  EXPECT_EQ(variantVector({1, 2}).compareTo(variantVector({1, 2})), 0);
  EXPECT_EQ(KivVariantVector().compareTo(KivVariantVector(0)), 0);

  // equal also asks for the same element types and, as shown below, the same qualifiers. Code that
  // needs identical lists therefore cannot test compareTo for 0 instead.
  EXPECT_FALSE(variantVector({1}).equal(variantVector({1.0})));  // compareTo alone says equal
  EXPECT_EQ(variantVector({1}).compareTo(variantVector({1.0})), 0);
  EXPECT_TRUE(variantVector({1, "a"}).equal(variantVector({1, "a"})));
  // The qualifiers differ.
  EXPECT_FALSE(variantVector({real(2, DBSPEC_BELOW)}).equal(variantVector({2.0})));
  EXPECT_FALSE(variantVector({1}).equal(variantVector({1, 1})));
  // Null and empty lists count as the same for equal and for compareTo, although their binary
  // records differ, F9 against 80.
  EXPECT_TRUE(KivVariantVector().equal(KivVariantVector(0)));
}

// ---- chemicals through their table ----

int g_compareCalls = 0;

// The cast is unchecked, so the pointer must be to an object made by fakeChemical, which is a
// KivString.
const KivString& textOf(const void* p) { return *static_cast<const KivString*>(p); }

// A stand-in chemical: its text is its unique SMILES; Strings convert.
const KivForeignType fakeChemical = {
    []() -> void* { return new KivString(); },
    [](const void* p) -> void* { return new KivString(textOf(p)); },
    [](void* p) { delete static_cast<KivString*>(p); },
    [](const void* p) { return !textOf(p).isEmpty(); },
    [](const void*, OBinStream*) { return false; },
    [](void*, IBinStream*) { return false; },
    [](const void* p) { return textOf(p); },
    [](void*, const KivString&, KivForeignTextKind) { return false; },
    [](void* p, const KivVariant& v) {
      // Only a String converts. For another type the target stays the empty text it was made with,
      // and that is what the comparison of a chemical with Int 5 then uses.
      if (v.type() != KV_String) return false;
      *static_cast<KivString*>(p) = v.stringRef();
      return true;
    },
    [](const void* a, const void* b) {
      ++g_compareCalls;
      return textOf(a).compare(textOf(b));
    },
    [](int) -> KivAbstractVector* { return nullptr; },
};

KivVariant chemical(const char* smiles) {
  // The table must be installed before this call: the empty value comes from the table's first
  // function, and ownedPtr() is the KivString it made. That is why the tests using chemicals run
  // in the ChemicalTable fixture.
  KivVariant v = KivVariant::createEmpty(KV_Chemical);
  *static_cast<KivString*>(v.ownedPtr()) = KivString(smiles);
  return v;
}

class ChemicalTable : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(KivForeignType::install(KV_Chemical, &fakeChemical));
    // The counter is global and would otherwise carry over the calls of the test that ran before.
    g_compareCalls = 0;
  }
  // This runs after the test body has returned and its local chemicals are destroyed, so the table
  // is still in place when they need it.
  void TearDown() override { KivForeignType::install(KV_Chemical, nullptr); }
};

TEST_F(ChemicalTable, ChemicalsCompareThroughTheTable) {
  EXPECT_EQ(chemical("CCO").compareTo(chemical("CCO")), 0);
  EXPECT_LT(chemical("CCN").compareTo(chemical("CCO")), 0);
  // Two calls for two comparisons show that the results came from the table, and not from the type
  // codes, which are equal here.
  EXPECT_EQ(g_compareCalls, 2);
  // The other value is turned into a chemical first.
  EXPECT_GT(chemical("CCO").compareTo(KivVariant("CCN")), 0);
  EXPECT_EQ(chemical("CCO").compareTo(KivVariant("CCO")), 0);
  // A value that does not convert is the empty chemical.
  EXPECT_GT(chemical("C").compareTo(KivVariant(5)), 0);
  // Three more calls: even the Int that does not convert reaches the table's comparison, as the
  // text C against the empty text.
  EXPECT_EQ(g_compareCalls, 5);
}

TEST_F(ChemicalTable, WithoutTheTableTypeCodesDecide) {
  // The value has to be made while the table is there. Once the table is gone, the order falls
  // back to the type codes, 6 - 2 = 4, and the counter stays at 0.
  KivVariant c = chemical("CCO");
  KivForeignType::install(KV_Chemical, nullptr);
  EXPECT_EQ(c.compareTo(KivVariant(1)), KV_Chemical - KV_Int);
  EXPECT_EQ(g_compareCalls, 0);
  KivForeignType::install(KV_Chemical, &fakeChemical);  // so that c is freed
}

// ---- matches ----

TEST(KivVariantMatches, Cases) {
  // The capital B is found in abc only through IgnoreCase, so the case fails if the flag is
  // dropped on the way into the variant or the match.
  KivRegex noCase(KivString("B"), KivRegex::IgnoreCase);
  // A text pattern is an expression searched anywhere in the subject's text, so Int 123 matches
  // the text 2. Two numbers compare by value: 3 matches 3.0 but not 4. With a map as pattern, each
  // of its keys must be in the subject with a matching value; other entries of the subject are
  // ignored, so an empty pattern map matches. A map tested with a text needs one value that
  // matches. A broken expression gives false and no error.
  const struct Case {
    const char* name;
    KivVariant subject, pattern;
    bool expected;
  } cases[] = {
      {"unanchored expression", KivVariant("abc"), KivVariant("b"), true},
      {"anchored expression", KivVariant("abc"), KivVariant("^b"), false},
      {"anchored at the start", KivVariant("abc"), KivVariant("^a"), true},
      {"expression syntax", KivVariant("a1b22"), KivVariant("[0-9]{2}"), true},
      {"Int with an equal Real", KivVariant(3), KivVariant(3.0), true},
      {"Int with another Int", KivVariant(3), KivVariant(4), false},
      {"Real with an Int", KivVariant(2.0), KivVariant(2), true},
      {"number's text searched", KivVariant(123), KivVariant("2"), true},
      {"Real's text searched", KivVariant(2.5), KivVariant("^2\\.5$"), true},
      {"map entry by entry", map({{"a", "x1"}, {"b", 2}}), map({{"a", "x"}}), true},
      {"map: key missing", map({{"a", "x1"}, {"b", 2}}), map({{"c", 1}}), false},
      {"map: value does not match", map({{"a", "x1"}}), map({{"a", "y"}}), false},
      {"map: numbers by value", map({{"a", 5}}), map({{"a", 5.0}}), true},
      {"map: empty pattern", map({{"a", 1}}), map({}), true},
      {"map with a text: any value", map({{"a", "x"}, {"b", "y1"}}), KivVariant("1"), true},
      {"map with a text: no value", map({{"a", "x"}}), KivVariant("z"), false},
      {"compiled expression", KivVariant("abc"), KivVariant(noCase), true},
      {"expression that does not compile", KivVariant("a(b"), KivVariant("("), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.subject.matches(c.pattern), c.expected);
  }
}

// ---- in-place arithmetic ----

enum Op { Add, Sub, Mul, Div };

// The left value is taken by value, so the operator changes a copy and the case tables stay as
// they are. Values that share a list or vector with that copy must not change either.
KivVariant applied(KivVariant v, Op op, const KivVariant& o) {
  switch (op) {
    case Add: v += o; break;
    case Sub: v -= o; break;
    case Mul: v *= o; break;
    case Div: v /= o; break;
  }
  return v;
}

TEST(KivVariantArithmetic, OperatorsByType) {
  // The left value keeps its type and the other is converted to it: Int 5 plus 2.6 adds 3. An
  // operation that the type lacks gives Null. Vectors combine only at equal counts; otherwise the
  // left one stays, so {1,2} plus {10,20,30} is {1,2}. IVector elements have 32 bits: the scalar
  // 0x100000001 is cut to 1, which makes {1} into {2}, and INT_MAX plus 1 wraps.
  const struct Case {
    const char* name;
    KivVariant a;
    Op op;
    KivVariant b;
    const char* expected;  // describe () of the result
  } cases[] = {
      {"text appends", KivVariant("a"), Add, KivVariant(1), "String a1"},
      {"text minus", KivVariant("a"), Sub, KivVariant(1), "Null "},
      {"text times", KivVariant("a"), Mul, KivVariant("b"), "Null "},
      {"text divided", KivVariant("a"), Div, KivVariant(1), "Null "},
      {"Int plus", KivVariant(5), Add, KivVariant(3), "Int 8"},
      {"Int minus", KivVariant(5), Sub, KivVariant(3), "Int 2"},
      {"Int times", KivVariant(5), Mul, KivVariant(3), "Int 15"},
      {"Int divided, truncating", KivVariant(-7), Div, KivVariant(2), "Int -3"},
      {"Int plus a rounded Real", KivVariant(5), Add, KivVariant(2.6), "Int 8"},
      {"Int plus a text", KivVariant(5), Add, KivVariant("4"), "Int 9"},
      {"Int divided by 0", KivVariant(5), Div, KivVariant(0), "Null "},
      {"Int divided by a Real that rounds to 0", KivVariant(5), Div, KivVariant(0.4), "Null "},
      {"Int divided by a non-number", KivVariant(5), Div, KivVariant("x"), "Null "},
      {"Real plus a text", KivVariant(1.5), Add, KivVariant("2"), "Real 3.5"},
      {"Real times", KivVariant(1.5), Mul, KivVariant(2), "Real 3"},
      {"Real divided", KivVariant(1.0), Div, KivVariant(4), "Real 0.25"},
      {"IVector with a longer vector", ivec({1, 2}), Add, ivec({10, 20, 30}), "IVector {1,2}"},
      {"IVector plus a scalar", ivec({1, 2}), Add, KivVariant(5), "IVector {6,7}"},
      {"IVector plus an RVector rounded", ivec({1, 2}), Add, rvec({0.6, 0.6}), "IVector {2,3}"},
      {"IVector minus", ivec({1, 2}), Sub, ivec({1, 1}), "IVector {0,1}"},
      {"IVector times a vector", ivec({1, 2}), Mul, ivec({3, 4}), "IVector {3,8}"},
      {"IVector times a scalar", ivec({1, 2}), Mul, KivVariant(3), "IVector {3,6}"},
      {"IVector divided", ivec({4}), Div, KivVariant(2), "Null "},
      {"IVector element wraps", ivec({INT_MAX}), Add, KivVariant(1), "IVector {-2147483648}"},
      {"IVector scalar to 32 bits", ivec({1}), Add, KivVariant(int64_t(0x100000001LL)),
       "IVector {2}"},
      {"IVector plus a text: a vector type", ivec({1}), Add, KivVariant("5"), "IVector {1}"},
      {"RVector plus a scalar", rvec({1.5}), Add, KivVariant(1), "RVector {2.5}"},
      {"RVector times a vector", rvec({1.5}), Mul, rvec({2}), "RVector {3.}"},
      {"RVector minus a shorter vector", rvec({1, 2}), Sub, ivec({1}), "RVector {1.,2.}"},
      {"RVector divided", rvec({1}), Div, KivVariant(1), "Null "},
      {"SVector joined", svec({"a", "b"}), Add, svec({"x", "y"}), "SVector {ax,by}"},
      {"SVector plus a scalar", svec({"a", "b"}), Add, KivVariant(1), "SVector {a1,b1}"},
      {"SVector plus a vector of other count", svec({"a", "b"}), Add, svec({"x"}),
       "SVector {a,b}"},
      {"SVector plus numbers as texts", svec({"a"}), Add, ivec({7}), "SVector {a7}"},
      // A String is a vector of characters, which gives no string list.
      {"SVector plus a text", svec({"a"}), Add, KivVariant("x"), "SVector {a}"},
      {"SVector minus", svec({"a"}), Sub, svec({"a"}), "Null "},
      {"bit set", KivVariant(KivBitSet(2)), Add, KivVariant(1), "Null "},
      {"map", map({}), Mul, KivVariant(1), "Null "},
      {"Null", KivVariant(), Add, KivVariant(1), "Null "},
      {"date", date(2020, 1, 1), Add, KivVariant(1), "Null "},
  };
  // For an Int the divisor is tested after its conversion: 0.4 rounds to 0 and the text x gives no
  // number, so both lead to Null just as a plain 0 does.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KivVariant r = applied(c.a, c.op, c.b);
    EXPECT_EQ(describe(r), c.expected);
    // describe does not show the qualifier, so without this check a result left with a state would
    // pass unnoticed.
    EXPECT_EQ(r.qualifier(), 0);
  }
}

TEST(KivVariantArithmetic, IntegersWrapAndNeverTrap) {
  // Signed overflow is undefined in C++, and INT64_MIN / -1 traps on common processors, so the
  // operators cannot simply use the plain signed operations. The results expected are those modulo
  // 2^64: INT64_MAX * 2 is 2^64 - 2, which reads as -2, and INT64_MIN negated is INT64_MIN again.
  struct Case {
    int64_t a;
    Op op;
    int64_t b;
    int64_t expected;
  } cases[] = {
      {INT64_MAX, Add, 1, INT64_MIN},
      {INT64_MIN, Sub, 1, INT64_MAX},
      {INT64_MAX, Mul, 2, -2},
      {INT64_MIN, Div, -1, INT64_MIN},
      {INT64_MIN, Div, 1, INT64_MIN},
      {INT64_MAX, Div, -1, -INT64_MAX},
  };
  for (const Case& c : cases) {
    KivVariant r = applied(KivVariant(c.a), c.op, KivVariant(c.b));
    ASSERT_EQ(r.type(), KV_Int);
    EXPECT_EQ(r.rawInt(), c.expected) << c.a << " op " << c.op << " " << c.b;
  }
  // A zero divisor gives Null for the smallest Int and for 0 itself, apart from the wrapping cases
  // above.
  EXPECT_TRUE(applied(KivVariant(INT64_MIN), Div, KivVariant(0)).isNull());
  EXPECT_TRUE(applied(KivVariant(0), Div, KivVariant(0)).isNull());
}

TEST(KivVariantArithmetic, RealsFollowIeee) {
  // With a Real on the left the Int 0 is converted to 0.0 and the division gives infinity, where
  // an Int on the left would give Null.
  KivVariant inf = applied(KivVariant(1.0), Div, KivVariant(0));
  ASSERT_EQ(inf.type(), KV_Real);
  EXPECT_TRUE(std::isinf(inf.rawReal()) && inf.rawReal() > 0);
  KivVariant nan = applied(KivVariant(0.0), Div, KivVariant(0.0));
  EXPECT_TRUE(std::isnan(nan.rawReal()));
}

TEST(KivVariantArithmetic, NotDeterminedIsKept) {
  for (Op op : {Add, Sub, Mul, Div}) {
    SCOPED_TRACE(op);
    // A Real ND keeps its value and state whatever the other value.
    KivVariant nd = applied(real(4, DBSPEC_ND), op, KivVariant(2));
    EXPECT_EQ(nd.type(), KV_Real);
    EXPECT_EQ(nd.qualifier(), DBSPEC_ND);
    EXPECT_EQ(nd.rawReal(), 4.0);
    // A Real ND as the other value leaves this value, marked ND (in place:
    // copies of an Int do not carry the qualifier).
    KivVariant i(3);
    KivVariant other = real(1, DBSPEC_ND);
    switch (op) {
      case Add: i += other; break;
      case Sub: i -= other; break;
      case Mul: i *= other; break;
      case Div: i /= other; break;
    }
    // The Int stays 3 under each of the four operators, Div included; only its state changes.
    EXPECT_EQ(i.type(), KV_Int);
    EXPECT_EQ(i.rawInt(), 3);
    EXPECT_EQ(i.qualifier(), DBSPEC_ND);
    // Subtracting from, multiplying or dividing a String otherwise gives Null. That the text stays
    // shows that the ND state of the other value is looked at before the operation is chosen by
    // type.
    KivVariant s = applied(KivVariant("a"), op, real(1, DBSPEC_ND));
    EXPECT_EQ(describe(s), "String a");
  }
  // Other qualifiers are ignored, and this value's stays.
  KivVariant below = applied(real(2, DBSPEC_BELOW), Add, real(1, DBSPEC_ABOVE));
  EXPECT_EQ(below.rawReal(), 3.0);
  EXPECT_EQ(below.qualifier(), DBSPEC_BELOW);
}

TEST(KivVariantArithmetic, CollectionsElementByElement) {
  KivVariant c = list({1, 2.5});
  // Both variants start with the same list, so the operator has to give c a list of its own before
  // it changes an element.
  KivVariant before = c;
  // The elements follow the rules of their own types: Int 1 becomes Int 2, and Real 2.5 becomes
  // Real 3.5.
  c += KivVariant(1);
  ASSERT_EQ(c.type(), KV_Collection);
  EXPECT_EQ(describe(c.collectionRef()[0]), "Int 2");
  EXPECT_EQ(describe(c.collectionRef()[1]), "Real 3.5");
  // The copy taken before still holds the old list.
  EXPECT_EQ(describe(before.collectionRef()[0]), "Int 1");
  EXPECT_EQ(describe(before.collectionRef()[1]), "Real 2.5");

  // Unsupported elements become Null; nested lists recurse.
  KivVariant mixed = list({1, "a", list({10})});
  // The text becomes Null as a String multiplied on its own would, but the outer value stays a
  // Collection and the other elements still get their results.
  mixed *= KivVariant(2);
  EXPECT_EQ(describe(mixed.collectionRef()[0]), "Int 2");
  EXPECT_TRUE(mixed.collectionRef()[1].isNull());
  EXPECT_EQ(describe(mixed.collectionRef()[2].collectionRef()[0]), "Int 20");
}

TEST(KivVariantArithmetic, OperandMayBeTheValueItself) {
  KivVariant s("ab");
  // The text to append must be settled before the target grows; otherwise the operator would read
  // from a text that it is just changing.
  s += s;
  EXPECT_EQ(describe(s), "String abab");
  KivVariant iv = ivec({1, 2});
  KivVariant shared = iv;
  // At this point the operand, the target and shared all have the same elements. The sum must be
  // {2,4} while shared stays {1,2}, so the target needs elements of its own before the first one
  // is written.
  iv += iv;
  EXPECT_EQ(describe(iv), "IVector {2,4}");
  EXPECT_EQ(describe(shared), "IVector {1,2}");
  KivVariant sv = svec({"a", "b"});
  sv += sv;
  EXPECT_EQ(describe(sv), "SVector {aa,bb}");
  // Each element is combined with the list as it was: an Int plus a list
  // adds the list's toInt, 0.
  KivVariant c = list({1, 2});
  c += c;
  EXPECT_EQ(describe(c.collectionRef()[0]), "Int 1");
  // Adding a list to a list does not append: the two elements remain two.
  EXPECT_EQ(c.vectorSize(), 2);
}

TEST(KivVariantArithmetic, UnaryMinus) {
  // A text is negated as a number and gives a Real even when its digits form a whole number.
  EXPECT_EQ(describe(-KivVariant("3")), "Real -3");
  EXPECT_EQ(describe(-KivVariant(3)), "Int -3");
  EXPECT_EQ(describe(-KivVariant(2.5)), "Real -2.5");
  // 2^63 does not fit into 64 signed bits, so the negation wraps back to INT64_MIN.
  EXPECT_EQ((-KivVariant(INT64_MIN)).rawInt(), INT64_MIN);
  // Null counts as 0.0, and its negative is minus zero. An equality test could not tell that from
  // 0.0, hence the check of the sign bit.
  KivVariant z = -KivVariant();
  ASSERT_EQ(z.type(), KV_Real);
  EXPECT_TRUE(std::signbit(z.rawReal()));
  // Negation builds a new value without the state, unlike the in-place operators, which keep ND.
  EXPECT_EQ((-real(2, DBSPEC_ND)).qualifier(), 0);  // plain
}

// ---- promotion and powers ----

TEST(KivVariantArithmetic, NumBinOpConvert) {
  // The result is the left value in a type that suits both operands. Text wins over Real and Real
  // over Int, and a vector on either side makes the result a vector. A scalar is repeated to the
  // count of the right vector, so Int 7 with {1,2,3} gives {7,7,7}, and Real 1.5 with the IVector
  // {1,2} gives the RVector {1.5,1.5}. A Collection comes back as it was.
  const struct Case {
    const char* name;
    KivVariant a, b;
    const char* expected;
  } cases[] = {
      {"text with an SVector", KivVariant("x"), svec({"a", "b"}), "SVector {x,x}"},
      {"text with an IVector", KivVariant("x"), ivec({1, 2, 3}), "SVector {x,x,x}"},
      {"text with an Int", KivVariant("x"), KivVariant(1), "String x"},
      {"Int with a text", KivVariant(7), KivVariant("a"), "String 7"},
      {"Int with a Real", KivVariant(7), KivVariant(0.5), "Real 7"},
      {"Int with an SVector", KivVariant(7), svec({"a", "b"}), "SVector {7,7}"},
      {"Int with an IVector", KivVariant(7), ivec({1, 2, 3}), "IVector {7,7,7}"},
      {"Int with an RVector", KivVariant(7), rvec({1}), "RVector {7.}"},
      {"Int with an Int", KivVariant(7), KivVariant(1), "Int 7"},
      {"Real with a text", KivVariant(1.5), KivVariant("a"), "String 1.5"},
      {"Real with an SVector", KivVariant(1.5), svec({"a"}), "SVector {1.5}"},
      {"Real with an IVector", KivVariant(1.5), ivec({1, 2}), "RVector {1.5,1.5}"},
      {"Real with an RVector", KivVariant(1.5), rvec({1}), "RVector {1.5}"},
      {"IVector with a text", ivec({1, 2}), KivVariant("a"), "SVector {1,2}"},
      {"IVector with an SVector", ivec({1}), svec({"a"}), "SVector {1}"},
      {"IVector with a Real", ivec({1, 2}), KivVariant(0.5), "RVector {1.,2.}"},
      {"IVector with an Int", ivec({1, 2}), KivVariant(1), "IVector {1,2}"},
      {"RVector with an SVector", rvec({1.5}), svec({"a"}), "SVector {1.5}"},
      {"RVector with an Int", rvec({1.5}), KivVariant(1), "RVector {1.5}"},
      {"Collection", list({1}), ivec({1}), "Collection [ 1 ]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The call converts the left value and computes nothing: the right one supplies its type and
    // count, and its contents do not show in the result.
    EXPECT_EQ(describe(c.a.numBinOpConvert(c.b)), c.expected);
  }
}

TEST(KivVariantArithmetic, ToPower) {
  // Int powers are taken modulo 2^64, so 2 to the power 64 is 0. Of an Int exponent the low 32
  // bits count: 0x100000003 acts as 3 and gives 8. A negative exponent works as 1 divided by the
  // positive power: 1 / 2 is 0, 1 / -1 is -1, and base 0 would divide by zero and gives Null. A
  // Real on either side makes the result a Real.
  const struct Case {
    const char* name;
    KivVariant base, exponent;
    const char* expected;
  } cases[] = {
      {"Int power", KivVariant(2), KivVariant(10), "Int 1024"},
      {"odd exponent", KivVariant(3), KivVariant(3), "Int 27"},
      {"negative base", KivVariant(-2), KivVariant(3), "Int -8"},
      {"zero exponent", KivVariant(3), KivVariant(0), "Int 1"},
      {"wrapping", KivVariant(2), KivVariant(64), "Int 0"},
      {"low 32 bits of the exponent", KivVariant(2), KivVariant(int64_t(0x100000003LL)), "Int 8"},
      {"Int to a Real", KivVariant(2), KivVariant(0.5), "Real 1.41421"},
      {"Reals", KivVariant(9.0), KivVariant(0.5), "Real 3"},
      {"Real to an Int", KivVariant(1.5), KivVariant(2), "Real 2.25"},
      {"vector", ivec({1, 2}), KivVariant(2), "Null "},
      {"text", KivVariant("2"), KivVariant(2), "Null "},
      // Negative exponents truncate toward zero as integer division does.
      {"negative exponent", KivVariant(2), KivVariant(-1), "Int 0"},
      {"one to a negative power", KivVariant(1), KivVariant(-5), "Int 1"},
      {"minus one to an odd negative power", KivVariant(-1), KivVariant(-3), "Int -1"},
      {"minus one to an even negative power", KivVariant(-1), KivVariant(-2), "Int 1"},
      {"zero to a negative power", KivVariant(0), KivVariant(-1), "Null "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(describe(c.base.toPower(c.exponent)), c.expected);
  }
  // An ND base gives an ND result whose number is 0.0, neither the base 2 nor the power 4. The
  // in-place operators differ here, as they keep the left number.
  KivVariant nd = real(2, DBSPEC_ND).toPower(KivVariant(2));
  EXPECT_EQ(nd.qualifier(), DBSPEC_ND);
  EXPECT_EQ(nd.rawReal(), 0.0);
  EXPECT_EQ(KivVariant(2.0).toPower(real(1, DBSPEC_ND)).qualifier(), DBSPEC_ND);
  // An ND exponent marks the result for an Int base just as it does for a Real one.
  EXPECT_EQ(KivVariant(2).toPower(real(1, DBSPEC_ND)).qualifier(), DBSPEC_ND);
}

}  // namespace kivvariant_compare_test
