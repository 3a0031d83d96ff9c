// Tests of the KivVariant conversions: the typed accessors per type with
// their flags, convertTo, the list conversions, and type guessing from text,
// with stand-in tables for the chemistry types.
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
#include "base/values/kivpointer.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "base/values/sparsevector.h"
#include "base/values/umatrix.h"
#include "tests/base/values/testvalues.h"

namespace kivvariant_convert_test {

using testvalues::intVector;
using testvalues::real;
using testvalues::realVector;
using testvalues::str;
using testvalues::stringVector;
using testvalues::variantVector;

// Copies the elements into a std::vector, which gtest can compare and print. A null vector and an
// empty one both come out as {}, so tests that care about the difference check isNull() as well.
std::vector<int> ints(const NumVector<int>& v) { return std::vector<int>(v.begin(), v.end()); }
std::vector<double> reals(const NumVector<double>& v) {
  return std::vector<double>(v.begin(), v.end());
}

// KivDate counts month and day from zero, so date(2024, 3, 5) stores month 2 and day 4. Pass month
// and day from 1 up, since a 0 would wrap to 255 in the unsigned bytes. The time fields keep what
// the default constructor gives them.
KivDate date(int y, int m, int d) {
  KivDate out;
  out.year = static_cast<int16_t>(y);
  out.month = static_cast<uint8_t>(m - 1);
  out.day = static_cast<uint8_t>(d - 1);
  return out;
}

// Compares the time of day too, so a text without a time matches date() only if its reader leaves
// hour, minute and second at their defaults.
bool sameDate(const KivDate& a, const KivDate& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}

// ---- scalar accessors ----

TEST(KivVariantConvert, ToInt) {
  struct Case {
    const char* name;
    KivVariant value;
    int64_t result;
    bool ok;
  };
  // When a text fails, the result is still what was read up to that point: "12abc" gives 12, the
  // text with the NUL gives 1, and a number past 64 bits gives the nearer limit. Reals round as
  // floor(x + 0.5): 2.5 becomes 3, -2.5 becomes -2 and -2.6 becomes -3. The types that are no
  // numbers give 0 and false.
  const Case cases[] = {
      {"digits", KivVariant("12"), 12, true},
      {"leading blanks and sign", KivVariant("  -12"), -12, true},
      {"plus sign", KivVariant("+7"), 7, true},
      {"trailing blank", KivVariant("12 "), 12, false},
      {"trailing letters", KivVariant("12abc"), 12, false},
      {"hex is not read", KivVariant("0x10"), 0, false},
      {"real text", KivVariant("2.5"), 2, false},
      {"letters", KivVariant("abc"), 0, false},
      {"empty text", KivVariant(""), 0, false},
      {"null text", KivVariant(KivString()), 0, false},
      {"largest", KivVariant("9223372036854775807"), INT64_MAX, true},
      {"smallest", KivVariant("-9223372036854775808"), INT64_MIN, true},
      {"beyond 64 bits", KivVariant("9223372036854775808"), INT64_MAX, false},
      {"far below", KivVariant("-99999999999999999999"), INT64_MIN, false},
      {"embedded NUL", KivVariant(KivString("1\0002", 3)), 1, false},
      {"int", KivVariant(static_cast<int64_t>(1) << 40), int64_t(1) << 40, true},
      {"logical", KivVariant(true), 1, true},
      {"type", KivVariant::inlineValue(KV_Type, 12), 12, true},
      {"enum", KivVariant::inlineValue(KV_Enum, -3), -3, true},
      {"half rounds up", KivVariant(2.5), 3, true},
      {"negative half rounds up", KivVariant(-2.5), -2, true},
      {"below half", KivVariant(2.49), 2, true},
      {"negative", KivVariant(-2.6), -3, true},
      {"qualifier ignored", real(4, DBSPEC_BELOW), 4, true},
      {"real beyond 64 bits", KivVariant(1e300), INT64_MIN, true},
      {"NaN", KivVariant(std::nan("")), INT64_MIN, true},
      {"null", KivVariant(), 0, false},
      {"char", KivVariant::inlineValue(KV_Char, 'a'), 0, false},
      {"color", KivVariant::inlineValue(KV_Color, 5), 0, false},
      {"collection", KivVariant(variantVector({KivVariant(1)})), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The flag starts as the opposite of the expected value, so an accessor that forgets to write
    // it fails the check. The other case loops here do the same.
    bool ok = !c.ok;
    EXPECT_EQ(c.value.toInt(&ok), c.result);
    EXPECT_EQ(ok, c.ok);
    // The flag pointer may be left out, and the result must not depend on it.
    EXPECT_EQ(c.value.toInt(), c.result);
  }
}

TEST(KivVariantConvert, ToRealAndToBool) {
  struct RealCase {
    const char* name;
    KivVariant value;
    double result;
    bool ok;
  };
  // toReal gives the bare number. The qualifier of a Real is dropped without failure, but a text
  // with a qualifier, such as "<5", is refused with 0. The hex float "0x1p3" is 1 times 2 to the
  // 3rd, so 8. A Logical is no number here, although toInt accepts it.
  const RealCase realCases[] = {
      {"int", KivVariant(-3), -3.0, true},
      {"real", KivVariant(2.5), 2.5, true},
      {"ND payload", real(0, DBSPEC_ND), 0.0, true},
      {"below keeps the value only", real(5, DBSPEC_BELOW), 5.0, true},
      {"text", KivVariant(" 2.5e1"), 25.0, true},
      {"text with rest", KivVariant("2.5x"), 2.5, false},
      {"qualified text", KivVariant("<5"), 0.0, false},
      {"empty text", KivVariant(""), 0.0, false},
      {"hex float", KivVariant("0x1p3"), 8.0, true},
      {"overflow", KivVariant("1e400"), HUGE_VAL, false},
      {"logical", KivVariant(true), 0.0, false},
      {"null", KivVariant(), 0.0, false},
  };
  for (const RealCase& c : realCases) {
    SCOPED_TRACE(c.name);
    bool ok = !c.ok;
    EXPECT_EQ(c.value.toReal(&ok), c.result);
    EXPECT_EQ(ok, c.ok);
  }
  bool ok = false;
  // Infinity written out is a successful read, while "1e400" above also gives infinity but fails.
  // Only the flag tells the two apart.
  EXPECT_TRUE(std::isinf(KivVariant("inf").toReal(&ok)));
  EXPECT_TRUE(ok);

  struct BoolCase {
    const char* name;
    KivVariant value;
    bool result;
    bool ok;
  };
  // A text is true when it has at least one character, whatever it says, so "0" and a lone blank
  // are true. Empty and null texts are false but count as converted. A Real is refused even when
  // it is 1.0, so its false result says nothing about the number.
  const BoolCase boolCases[] = {
      {"text 0", KivVariant("0"), true, true},
      {"blank", KivVariant(" "), true, true},
      {"empty text", KivVariant(""), false, true},
      {"null text", KivVariant(KivString()), false, true},
      {"int 0", KivVariant(0), false, true},
      {"int", KivVariant(-4), true, true},
      {"logical", KivVariant(true), true, true},
      {"real", KivVariant(1.0), false, false},
      {"null", KivVariant(), false, false},
  };
  for (const BoolCase& c : boolCases) {
    SCOPED_TRACE(c.name);
    bool flag = !c.ok;
    EXPECT_EQ(c.value.toBool(&flag), c.result);
    EXPECT_EQ(flag, c.ok);
  }
}

TEST(KivVariantConvert, ToChar) {
  struct Case {
    const char* name;
    KivVariant value;
    int result;
    bool ok;
  };
  // The result is an int with two ranges: a byte from a text is taken as unsigned, so 0xE9 gives
  // 233, while an Int or Char keeps its sign, as with -128. Texts of two letters and Ints that do
  // not fit, such as 200 and -129, give 0 with the flag still true, so 0 does not prove that a NUL
  // character was stored.
  const Case cases[] = {
      {"one letter", KivVariant("a"), 'a', true},
      {"high byte unsigned", KivVariant("\xE9"), 233, true},
      {"two letters", KivVariant("ab"), 0, true},
      {"empty text", KivVariant(""), 0, true},
      {"int", KivVariant(65), 65, true},
      {"int too large", KivVariant(200), 0, true},
      {"int lowest", KivVariant(-128), -128, true},
      {"int too small", KivVariant(-129), 0, true},
      {"logical", KivVariant(true), 1, true},
      {"char", KivVariant::inlineValue(KV_Char, -5), -5, true},
      {"real", KivVariant(65.0), 0, false},
      {"null", KivVariant(), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool ok = !c.ok;
    EXPECT_EQ(c.value.toChar(&ok), c.result);
    EXPECT_EQ(ok, c.ok);
  }
}

TEST(KivVariantConvert, ToDateAndToColor) {
  bool ok = false;
  // Null converts to the null date as a success. The same null date from an unreadable text or
  // from an Int comes with a false flag, so callers need the flag to tell "no date" from "not a
  // date".
  EXPECT_TRUE(KivVariant().toDate(&ok).isNull());
  EXPECT_TRUE(ok);
  EXPECT_TRUE(sameDate(KivVariant("2024-03-05").toDate(&ok), date(2024, 3, 5)));
  EXPECT_TRUE(ok);
  EXPECT_TRUE(KivVariant("no date").toDate(&ok).isNull());
  EXPECT_FALSE(ok);
  EXPECT_TRUE(sameDate(KivVariant(date(1999, 12, 31)).toDate(&ok), date(1999, 12, 31)));
  EXPECT_TRUE(ok);
  EXPECT_TRUE(KivVariant(5).toDate(&ok).isNull());
  EXPECT_FALSE(ok);

  EXPECT_EQ(KivVariant("#FF0000").toColor(&ok), KivColor::fromString("#FF0000"));
  EXPECT_TRUE(ok);
  EXPECT_EQ(KivVariant("red").toColor(&ok), KivColor::fromString("red"));
  EXPECT_TRUE(ok);
  EXPECT_TRUE(KivVariant("no such colour").toColor(&ok).isUnknown());
  EXPECT_FALSE(ok);
  // The payload of a Color is the 32-bit rgba value itself and comes back unchanged, top byte
  // included.
  EXPECT_EQ(KivVariant::inlineValue(KV_Color, 0xFF123456).toColor(&ok).rgba(), 0xFF123456u);
  EXPECT_TRUE(ok);
  // A plain Int is never taken as a colour, even if its number would make one; it has to be typed
  // KV_Color first.
  EXPECT_TRUE(KivVariant(0x123456).toColor(&ok).isUnknown());
  EXPECT_FALSE(ok);
}

// ---- vector accessors ----

TEST(KivVariantConvert, ToIVector) {
  struct Case {
    const char* name;
    KivVariant value;
    std::vector<int> result;
    bool ok;
  };
  KivBitSet bits(3);
  bits.setBit(1);
  // Ints in a list are narrowed differently at each end. 3000000000 is above INT_MAX and is capped
  // to 2147483647, while -3000000000 keeps its low 32 bits: -3000000000 + 4294967296 = 1294967296.
  // A list also succeeds when an item does not read ("x" gives 0), whereas a string vector with
  // the same "x" gives 0 and reports failure.
  const Case cases[] = {
      {"reals round half up", KivVariant(realVector({1.5, -1.5, 2.4})), {2, -1, 2}, true},
      {"list capped above", KivVariant(variantVector({KivVariant(int64_t(3000000000))})),
       {INT_MAX}, true},
      {"list keeps low bits below",
       KivVariant(variantVector({KivVariant(int64_t(-3000000000))})), {1294967296}, true},
      {"list of mixed items",
       KivVariant(
           variantVector({KivVariant(2.5), KivVariant("7"), KivVariant("x"), KivVariant(true)})),
       {3, 7, 0, 1}, true},
      {"bits", KivVariant(bits), {0, 1, 0}, true},
      {"strings", KivVariant(stringVector({"1", "-2"})), {1, -2}, true},
      {"strings that do not read", KivVariant(stringVector({"1", "x"})), {1, 0}, false},
      {"null vector", KivVariant::inlineValue(KV_NullVector, 3), {0, 0, 0}, true},
      {"int", KivVariant(4), {}, false},
      {"null", KivVariant(), {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool ok = !c.ok;
    EXPECT_EQ(ints(c.value.toIVector(&ok)), c.result);
    EXPECT_EQ(ok, c.ok);
  }

  NumVector<int> v = intVector({1, 2});
  KivVariant iv(v);
  bool ok = false;
  NumVector<int> shared = iv.toIVector(&ok);
  EXPECT_TRUE(ok);
  // Equal data pointers show that a value already holding an int vector hands out the same storage
  // instead of copying the elements.
  EXPECT_EQ(shared.data(), v.data());
  // A NullVector without a count is the null vector, and no failure.
  EXPECT_TRUE(KivVariant::inlineValue(KV_NullVector, -1).toIVector(&ok).isNull());
  EXPECT_TRUE(ok);
  // A count no vector can have is refused rather than sized.
  EXPECT_TRUE(KivVariant::inlineValue(KV_NullVector, int64_t(1) << 40).toIVector(&ok).isNull());
  EXPECT_FALSE(ok);
  // A failed conversion gives the null vector, not one of size zero. The table above cannot show
  // this, because ints() turns both into {}.
  EXPECT_TRUE(KivVariant(4).toIVector().isNull());
}

TEST(KivVariantConvert, ToRVectorAndToSVector) {
  KivBitSet bits(2);
  bits.setBit(0);
  struct RCase {
    const char* name;
    KivVariant value;
    std::vector<double> result;
    bool ok;
  };
  // An element that does not read keeps its place: "<1" becomes 0 in a vector of size one and only
  // the flag shows the failure. A single Real is not wrapped into a vector but refused.
  const RCase rcases[] = {
      {"list", KivVariant(variantVector({KivVariant(1), KivVariant(2.5), KivVariant("3")})),
       {1, 2.5, 3}, true},
      {"bits", KivVariant(bits), {1.0, 0.0}, true},
      {"strings", KivVariant(stringVector({"1.5", "-2"})), {1.5, -2}, true},
      {"strings that do not read", KivVariant(stringVector({"<1"})), {0}, false},
      {"ints", KivVariant(intVector({3, -4})), {3, -4}, true},
      {"null vector", KivVariant::inlineValue(KV_NullVector, 2), {0, 0}, true},
      {"real", KivVariant(1.0), {}, false},
  };
  for (const RCase& c : rcases) {
    SCOPED_TRACE(c.name);
    bool ok = !c.ok;
    EXPECT_EQ(reals(c.value.toRVector(&ok)), c.result);
    EXPECT_EQ(ok, c.ok);
  }
  NumVector<double> rv = realVector({1.0});
  // As with int vectors, asking for the type already held shares the buffer.
  EXPECT_EQ(KivVariant(rv).toRVector().data(), rv.data());

  struct SCase {
    const char* name;
    KivVariant value;
    std::vector<std::string> result;
    bool ok;
  };
  // Numbers are written in two ways. A Real inside a list uses its display text, so 2.5 gives
  // "2.5", but a real vector goes through ftoa, which leaves the point on whole numbers, so 1.0
  // gives "1.".
  const SCase scases[] = {
      {"list",
       KivVariant(
           variantVector({KivVariant(1), KivVariant("a"), KivVariant(2.5), KivVariant(true)})),
       {"1", "a", "2.5", "1"}, true},
      {"ints", KivVariant(intVector({1, -2})), {"1", "-2"}, true},
      {"reals by ftoa", KivVariant(realVector({1.0, 0.25})), {"1.", "0.25"}, true},
      {"null vector", KivVariant::inlineValue(KV_NullVector, 2), {"", ""}, true},
      {"string", KivVariant("a"), {}, false},
  };
  for (const SCase& c : scases) {
    SCOPED_TRACE(c.name);
    bool ok = !c.ok;
    KivStringVector got = c.value.toSVector(&ok);
    std::vector<std::string> texts;
    // str() turns a null string into "", so the comparison cannot tell null elements from empty
    // ones. The NullVector check at the end of this test covers that.
    for (const KivString& s : got) texts.push_back(str(s));
    EXPECT_EQ(texts, c.result);
    EXPECT_EQ(ok, c.ok);
  }
  KivStringVector names = stringVector({"x"});
  EXPECT_EQ(KivVariant(names).toSVector().data(), names.data());
  KivStringVector nulls = KivVariant::inlineValue(KV_NullVector, 2).toSVector();
  // The elements made from a NullVector's count are null strings, not empty ones.
  EXPECT_TRUE(nulls[0].isNull());
}

TEST(KivVariantConvert, ToVVector) {
  bool ok = false;
  // Unlike the typed vector accessors, toVVector accepts a scalar and wraps it as a list of one
  // item.
  KivVariantVector one = KivVariant(5).toVVector(&ok);
  EXPECT_TRUE(ok);
  ASSERT_EQ(one.size(), 1);
  EXPECT_EQ(one[0].type(), KV_Int);
  EXPECT_EQ(one[0].rawInt(), 5);

  // Null is wrapped too, so the result is a list with one Null item and not an empty list.
  KivVariantVector ofNull = KivVariant().toVVector(&ok);
  EXPECT_TRUE(ok);
  ASSERT_EQ(ofNull.size(), 1);
  EXPECT_TRUE(ofNull[0].isNull());

  struct Case {
    const char* name;
    KivVariant value;
    KivVariantType itemType;
    int count;
  };
  // The two dates are left as constructed, yet their items must still be typed KV_Date rather than
  // turn into Null.
  KivDateVector dates(2);
  const Case cases[] = {
      {"strings", KivVariant(stringVector({"a", "b"})), KV_String, 2},
      {"ints", KivVariant(intVector({1, 2, 3})), KV_Int, 3},
      {"reals", KivVariant(realVector({0.5})), KV_Real, 1},
      {"dates", KivVariant(dates), KV_Date, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KivVariantVector items = c.value.toVVector(&ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(items.size(), c.count);
    for (const KivVariant& item : items) EXPECT_EQ(item.type(), c.itemType);
  }
  EXPECT_EQ(str(KivVariant(stringVector({"a", "b"})).toVVector()[1].stringRef()), "b");
  EXPECT_EQ(KivVariant(realVector({0.5})).toVVector()[0].rawReal(), 0.5);

  KivVariantVector items = variantVector({KivVariant(1)});
  // A value that already holds a list returns that list's own storage.
  EXPECT_EQ(KivVariant(items).toVVector().data(), items.data());
}

TEST(KivVariantConvert, MatricesDatesMapsAndSparseVectors) {
  bool ok = false;
  // A vector of n numbers becomes a matrix with one row and n columns, so the last of three
  // elements is at (0, 2).
  UMatrix<int> im = KivVariant(intVector({1, 2, 3})).toIMatrix(&ok);
  EXPECT_TRUE(ok);
  ASSERT_EQ(im.rows(), 1);
  ASSERT_EQ(im.cols(), 3);
  EXPECT_EQ(im.at(0, 2), 3);
  UMatrix<int> square(2, 2, 7);
  // A value holding a matrix shares its data with the result.
  EXPECT_EQ(KivVariant(square).toIMatrix().getData(), square.getData());
  // Element types are not converted on the way to a matrix: reals give no int matrix, and ints
  // give no real matrix further down.
  EXPECT_TRUE(KivVariant(realVector({1})).toIMatrix(&ok).isNull());
  EXPECT_FALSE(ok);

  UMatrix<double> rm = KivVariant(realVector({0.5, 1.5})).toRMatrix(&ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(rm.hasSize(1, 2));
  EXPECT_EQ(rm.at(0, 1), 1.5);
  EXPECT_TRUE(KivVariant(intVector({1})).toRMatrix(&ok).isNull());
  EXPECT_FALSE(ok);

  KivDateVector dates = KivVariant(stringVector({"2024-01-02", "2023-05-06"})).toDateVector(&ok);
  EXPECT_TRUE(ok);
  ASSERT_EQ(dates.size(), 2);
  EXPECT_TRUE(sameDate(dates[1], date(2023, 5, 6)));
  // An unreadable text keeps its slot, so the result still has two entries and positions match the
  // source. Only the flag reports that one of them failed.
  dates = KivVariant(stringVector({"2024-01-02", "not a date"})).toDateVector(&ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(dates.size(), 2);
  // A single text is not wrapped into a vector of one date, even when it reads as a date.
  EXPECT_TRUE(KivVariant("2024-01-02").toDateVector(&ok).isNull());
  EXPECT_FALSE(ok);

  KivVariantMap map;
  map["k"] = KivVariant(1);
  // The value is a named variable because the reference count checked below includes its copy; a
  // temporary would be gone by then and the count would be 2.
  KivVariant mv(map);
  KivVariantMap back = mv.toMap(&ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(back.refCount(), 3);  // map, the value's copy and back share one tree
  EXPECT_TRUE(KivVariant(1).toMap(&ok).isNull());
  EXPECT_FALSE(ok);

  // Braces are needed here: with parentheses the line would declare a function named si instead of
  // a variable.
  KivVariant si{SparseVector<int, int>()};
  si.toSparseIVector(&ok);
  EXPECT_TRUE(ok);
  KivVariant(1).toSparseIVector(&ok);
  EXPECT_FALSE(ok);
  KivVariant sr{SparseVector<int, double>()};
  sr.toSparseRVector(&ok);
  EXPECT_TRUE(ok);
  // A sparse vector of ints is not converted to one of reals.
  si.toSparseRVector(&ok);
  EXPECT_FALSE(ok);
}

TEST(KivVariantConvert, AbstractVectors) {
  URefPointer<KivAbstractVector> p(KivAbstractVector::create(3, KV_Date));
  KivVariant v(p);
  bool ok = false;
  URefPointer<KivAbstractVector> back = v.toVector(&ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(back.get(), p.get());
  EXPECT_EQ(p->refCount, 3);  // p, the value and back

  // Converting to the type already held copies the value, but both copies point to the same vector
  // object. The flag is not checked because such a conversion does not set it.
  KivVariant copy = v.convertTo(KV_Vector, &ok);
  EXPECT_EQ(copy.type(), KV_Vector);
  EXPECT_EQ(copy.vectorRef().get(), p.get());

  EXPECT_EQ(KivVariant(intVector({1})).toVector(&ok).get(), nullptr);
  EXPECT_FALSE(ok);
  // Nothing to hold: the conversion gives Null and reports the failure.
  EXPECT_TRUE(KivVariant(1).convertTo(KV_Vector, &ok).isNull());
  EXPECT_FALSE(ok);
  // The other vector accessors take no Vector.
  EXPECT_TRUE(v.toSVector(&ok).isNull());
  EXPECT_FALSE(ok);
}

TEST(KivVariantConvert, RegexAndImage) {
  bool ok = false;
  KivRegex r = KivVariant("a.c").toRegex(&ok);
  EXPECT_TRUE(ok);
  // The expression may match anywhere in the text: "a.c" finds "abc" inside "xabcx".
  EXPECT_TRUE(r.match(KivString("xabcx")));

  // The option byte of the text's payload is the expression's flags.
  KivString pattern("abc");
  // The option byte has to be set before the text is put into the value, since the value is built
  // from the pattern as it is at that moment.
  pattern.setOptionByte(KivRegex::IgnoreCase);
  KivRegex folded = KivVariant(pattern).toRegex(&ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(folded.match(KivString("ABC")));

  KivRegex broken = KivVariant("[abc").toRegex(&ok);
  EXPECT_FALSE(ok);
  // A pattern that does not compile keeps its text, so the caller can still show it. A value of
  // the wrong type, checked below, gives a null pattern instead.
  EXPECT_EQ(str(broken.pattern()), "[abc");

  KivRegex copy = KivVariant(KivRegex(KivString("x+"), 0)).toRegex(&ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(copy.match(KivString("xx")));
  EXPECT_TRUE(KivVariant(1).toRegex(&ok).pattern().isNull());
  EXPECT_FALSE(ok);

  EXPECT_EQ(KivVariant("not an image").toImage(&ok).type, ImageTypeUnknown);
  EXPECT_FALSE(ok);
  KivImage image;
  image.setImage(ImageTypePng, 2, 3, KivString("bytes"));
  KivImage back = KivVariant(image).toImage(&ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(back.type, ImageTypePng);
  // The copy shares the vector of integer fields with the original image.
  EXPECT_EQ(back.intFields.data(), image.intFields.data());
  EXPECT_EQ(KivVariant(1).toImage(&ok).type, ImageTypeUnknown);
  EXPECT_FALSE(ok);
}

TEST(KivVariantConvert, CopyToAssignsAlsoOnFailure) {
  // The target starts with a real date, so the null date after the failed copy can only come from
  // the assignment.
  KivDate d = date(2000, 1, 1);
  EXPECT_TRUE(KivVariant("2024-03-05").copyTo(d));
  EXPECT_TRUE(sameDate(d, date(2024, 3, 5)));
  EXPECT_FALSE(KivVariant("garbage").copyTo(d));
  EXPECT_TRUE(d.isNull());

  KivStringVector names = stringVector({"a"});
  EXPECT_TRUE(KivVariant(intVector({4})).copyTo(names));
  EXPECT_EQ(str(names[0]), "4");
  // The target still holds "4" from the copy before, and the failure must replace it with the null
  // vector. Callers that want to keep an old value need a temporary.
  EXPECT_FALSE(KivVariant(4).copyTo(names));
  EXPECT_TRUE(names.isNull());

  KivImage image;
  image.setImage(ImageTypePng, 2, 3, KivString("bytes"));
  EXPECT_FALSE(KivVariant(4).copyTo(image));
  EXPECT_EQ(image.type, ImageTypeUnknown);
}

// ---- convertTo ----

TEST(KivVariantConvert, ConvertTo) {
  struct Case {
    const char* name;
    KivVariant value;
    // The target is a plain int so that codes outside the type list, such as 31 and -1, can be
    // passed too.
    int target;
    KivVariantType type;  // type of the result
    const char* text;     // its display text
    bool ok;
  };
  // Failures come in two forms. If the target has a conversion, the result has the target type
  // even when the flag is false: "12x" gives an Int of 12, and an Int asked for as a map gives an
  // empty map. If there is no conversion, as for Enum, Type, the sparse targets or an unknown
  // code, the result is Null.
  const Case cases[] = {
      {"text to int", KivVariant("12"), KV_Int, KV_Int, "12", true},
      {"bad text to int", KivVariant("12x"), KV_Int, KV_Int, "12", false},
      {"real to int", KivVariant(2.5), KV_Int, KV_Int, "3", true},
      {"text to logical", KivVariant("0"), KV_Logical, KV_Logical, "1", true},
      {"real to logical", KivVariant(1.0), KV_Logical, KV_Logical, "0", false},
      {"text below", KivVariant("<5"), KV_Real, KV_Real, "<5", true},
      {"text ND", KivVariant("ND"), KV_Real, KV_Real, "ND", true},
      {"text +INF", KivVariant("+INF"), KV_Real, KV_Real, "+INF", true},
      {"plain text", KivVariant("2.5"), KV_Real, KV_Real, "2.5", true},
      {"bad text to real", KivVariant("2.5 x"), KV_Real, KV_Real, nullptr, false},
      {"int to real", KivVariant(3), KV_Real, KV_Real, "3", true},
      {"logical to real", KivVariant(true), KV_Real, KV_Real, "0", false},
      {"int to string", KivVariant(7), KV_String, KV_String, "7", true},
      {"char to string", KivVariant::inlineValue(KV_Char, 'x'), KV_String, KV_String, nullptr,
       false},
      {"text to date", KivVariant("2024-03-05"), KV_Date, KV_Date, "2024-03-05", true},
      {"text to color", KivVariant("#00FF00"), KV_Color, KV_Color, "#00FF00", true},
      {"ints to strings", KivVariant(intVector({1, 2})), KV_SVector, KV_SVector, "{1,2}", true},
      {"strings to ints", KivVariant(stringVector({"1", "x"})), KV_IVector, KV_IVector, "{1,0}",
       false},
      {"int to list", KivVariant(5), KV_Collection, KV_Collection, "[ 5 ]", true},
      {"null vector to reals", KivVariant::inlineValue(KV_NullVector, 2), KV_RVector, KV_RVector,
       "{0.,0.}", true},
      {"ints to matrix", KivVariant(intVector({1, 2})), KV_IMatrix, KV_IMatrix, "   1   2 \n",
       true},
      {"text to regexp", KivVariant("a+"), KV_Regexp, KV_Regexp, "a+", true},
      {"int to map", KivVariant(1), KV_Map, KV_Map, "{\n\n}", false},
      {"reals to sparse", KivVariant(realVector({1})), KV_SparseRVector, KV_Null, nullptr, false},
      {"int to sparse ints", KivVariant(1), KV_SparseIVector, KV_Null, nullptr, false},
      {"int to enum", KivVariant(1), KV_Enum, KV_Null, nullptr, false},
      {"int to variant", KivVariant(1), KV_Variant, KV_Null, nullptr, false},
      {"int to type", KivVariant(1), KV_Type, KV_Null, nullptr, false},
      {"int to xrvector", KivVariant(1), KV_XRVector, KV_Null, nullptr, false},
      {"code above 30", KivVariant(1), 31, KV_Null, nullptr, false},
      {"negative code", KivVariant(1), -1, KV_Null, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool ok = !c.ok;
    KivVariant got = c.value.convertTo(c.target, &ok);
    EXPECT_EQ(got.type(), c.type);
    // A null text in the table expects the null string as display text. For Real results it leaves
    // the text unchecked, so the "2.5 x" case pins only the type and the flag.
    if (c.text)
      EXPECT_EQ(str(got.toString()), c.text);
    else
      EXPECT_TRUE(got.toString().isNull() || c.type == KV_Real);
    EXPECT_EQ(ok, c.ok);
  }

  KivVariant below = KivVariant("<5").convertTo(KV_Real);
  // The qualifier and the number are stored side by side: "<5" gives the number 5 with
  // DBSPEC_BELOW.
  EXPECT_EQ(below.rawReal(), 5.0);
  EXPECT_EQ(below.qualifier(), DBSPEC_BELOW);
  EXPECT_EQ(KivVariant(3).convertTo(KV_Real).qualifier(), DBSPEC_PLAIN);
  // toReal can return only a double, so it refuses the same "<5" that convertTo has just read in
  // full. The flag starts true to show that it is written.
  bool ok = true;
  KivVariant("<5").toReal(&ok);
  EXPECT_FALSE(ok);

  // Characters are stored sign-extended.
  EXPECT_EQ(KivVariant("\xE9").convertTo(KV_Char).rawInt(), -23);
  EXPECT_EQ(KivVariant(-3).convertTo(KV_Char).rawInt(), -3);
  // 200 does not fit a signed character and becomes 0 instead of wrapping to -56. The byte 0xE9
  // above is kept by its bits: 233 - 256 = -23.
  EXPECT_EQ(KivVariant(200).convertTo(KV_Char).rawInt(), 0);
  // A NullVector without a count.
  KivVariant nv = KivVariant(intVector({1})).convertTo(KV_NullVector);
  EXPECT_EQ(nv.type(), KV_NullVector);
  // The length of the source vector is dropped: one element does not become a count of 1, but -1,
  // which stands for no count.
  EXPECT_EQ(nv.rawInt(), -1);
}

TEST(KivVariantConvert, ConvertToSetsOnlyTheAccessorsFlag) {
  // To the value's own type: a copy, the flag left as the caller set it.
  for (bool start : {false, true}) {
    // Both starting values are tried because code that always wrote true, or always wrote false,
    // would pass with one of them.
    bool ok = start;
    KivVariant copy = KivVariant(real(0, DBSPEC_ND)).convertTo(KV_Real, &ok);
    EXPECT_EQ(ok, start);
    // The ND mark survives because the value is copied whole; going through toReal would keep only
    // the 0.
    EXPECT_EQ(copy.qualifier(), DBSPEC_ND);
    ok = start;
    EXPECT_EQ(str(KivVariant("x").convertTo(KV_String, &ok).toString()), "x");
    EXPECT_EQ(ok, start);
    ok = start;
    EXPECT_TRUE(KivVariant(4).convertTo(KV_Null, &ok).isNull());
    EXPECT_EQ(ok, start);
    ok = start;
    EXPECT_EQ(KivVariant(4).convertTo(KV_NullVector, &ok).type(), KV_NullVector);
    EXPECT_EQ(ok, start);
    ok = start;
    // Null becomes a Real of 0 marked ND, so a missing value stays missing and does not turn into
    // a plain zero. No accessor runs, so the flag stays as it was.
    KivVariant nd = KivVariant().convertTo(KV_Real, &ok);
    EXPECT_EQ(ok, start);
    EXPECT_EQ(nd.type(), KV_Real);
    EXPECT_EQ(nd.qualifier(), DBSPEC_ND);
    EXPECT_EQ(nd.rawReal(), 0.0);
  }
  // The flag is optional.
  EXPECT_EQ(KivVariant("12").convertTo(KV_Int).rawInt(), 12);
}

// ---- conversions of lists ----

TEST(KivVariantConvert, ListToNumbers) {
  KivVariantVector items =
      variantVector({real(5, DBSPEC_BELOW), KivVariant(int64_t(3000000000)), real(0, DBSPEC_ND),
                     KivVariant("2.5"), KivVariant(true)});
  // "2.5" gives what its reader read before failing.
  EXPECT_EQ(ints(items.toIVector()), (std::vector<int>{5, INT_MAX, 0, 2, 1}));

  // Each entry starts as DBSPEC_PINF, which no item in the list carries, so an entry that was not
  // written can be recognised afterwards.
  GVector<E_DBSPEC> q(5, DBSPEC_PINF);
  // This second handle shares the buffer of q, so a write that did not detach first would show up
  // in it.
  GVector<E_DBSPEC> qShared(q);
  NumVector<double> r = items.toRVector(&q);
  // The Logical item counts as 0 here but as 1 in the int conversion, because each list conversion
  // follows the scalar accessor for its element type.
  EXPECT_EQ(reals(r), (std::vector<double>{5, 3e9, 0, 2.5, 0}));
  // Only the entries of Real elements change; the vector was detached.
  EXPECT_EQ(q[0], DBSPEC_BELOW);
  EXPECT_EQ(q[1], DBSPEC_PINF);
  EXPECT_EQ(q[2], DBSPEC_ND);
  EXPECT_EQ(q[3], DBSPEC_PINF);
  EXPECT_EQ(qShared[0], DBSPEC_PINF);

  // A qualifier vector too short for the list is left alone where it ends.
  GVector<E_DBSPEC> shortQ(1, DBSPEC_PLAIN);
  items.toRVector(&shortQ);
  // The vector is not grown to the length of the list; the qualifiers of later items are dropped,
  // while the numbers are still converted.
  EXPECT_EQ(shortQ.size(), 1);
  EXPECT_EQ(shortQ[0], DBSPEC_BELOW);

  // A list without items converts to an empty vector that is not null, so it can be told from a
  // failed conversion, which gives null.
  EXPECT_FALSE(KivVariantVector().toIVector().isNull());
  EXPECT_EQ(KivVariantVector().toIVector().size(), 0);
  EXPECT_FALSE(KivVariantVector().toRVector().isNull());
}

// ---- guessing from text ----

TEST(KivVariantGuess, SimpleType) {
  struct Case {
    const char* text;
    int allowed;
    KivVariantType type;
    const char* display;  // null: the null string
  };
  // The allowed type is the narrowest one the guess may give, in the order Int, Real, String. With
  // KV_Int, "4.5" still widens to Real; with KV_Real, "42" is no longer an Int; with KV_String or
  // KV_Chemical no number is tried. The empty text is Null only when nothing was asked for, and a
  // String when a number type was.
  const Case cases[] = {
      {"42", KV_Null, KV_Int, "42"},
      {" -7", KV_Null, KV_Int, "-7"},
      {"4.2e1", KV_Null, KV_Real, "42"},
      {"42 ", KV_Null, KV_String, "42 "},
      {"", KV_Null, KV_Null, nullptr},
      {"", KV_Int, KV_String, ""},
      {"", KV_Real, KV_String, ""},
      {"42", KV_Int, KV_Int, "42"},
      {"42", KV_Real, KV_Real, "42"},
      {"4.5", KV_Int, KV_Real, "4.5"},
      {"42", KV_String, KV_String, "42"},
      {"42", KV_Chemical, KV_String, "42"},
      {"inf", KV_Null, KV_Real, "inf"},
      {"0x1p3", KV_Null, KV_Real, "8"},
      {"abc", KV_Null, KV_String, "abc"},
      {"9223372036854775807", KV_Null, KV_Int, "9223372036854775807"},
      // Beyond 64 bits an integer text is a real, not the clamped limit.
      {"99999999999999999999", KV_Null, KV_Real, "1e+20"},
      // A real beyond the double range stays text.
      {"1e400", KV_Null, KV_String, "1e400"},
  };
  for (const Case& c : cases) {
    // The allowed code is part of the trace because the same text, such as "42", appears in
    // several rows.
    SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.allowed));
    KivVariant v = KivVariant::fromStringGuessSimpleType(KivString(c.text), c.allowed);
    EXPECT_EQ(v.type(), c.type);
    if (c.display)
      EXPECT_EQ(str(v.toString()), c.display);
    else
      EXPECT_TRUE(v.toString().isNull());
  }
  EXPECT_TRUE(KivVariant::fromStringGuessSimpleType(KivString(), KV_Null).isNull());
  // Only the type is checked, since NaN does not compare equal to itself.
  EXPECT_EQ(KivVariant::fromStringGuessSimpleType(KivString("nan"), KV_Null).type(), KV_Real);
  // An octal escape takes at most three digits, so the literal is '1', NUL, '2'. The length has to
  // be given, or the text would end at the NUL and read as the number 1.
  EXPECT_EQ(KivVariant::fromStringGuessSimpleType(KivString("1\0002", 3), KV_Null).type(),
            KV_String);
}

TEST(KivVariantGuess, ColumnOfTexts) {
  struct Case {
    KivStringVector texts;
    int start;
    KivVariantType type;
  };
  // The type found so far is carried to the next text and only widens. Leading empty texts leave
  // it at Null, so "", "", "3" gives Int, but an empty text after "1" meets Int and widens to
  // String. Without any texts the starting type is returned.
  const Case cases[] = {
      {stringVector({"1", "2.5", "x"}), KV_Null, KV_String},
      {stringVector({"1", "2"}), KV_Null, KV_Int},
      {stringVector({"1", "2.5"}), KV_Null, KV_Real},
      {stringVector({"2.5", "1"}), KV_Null, KV_Real},
      {stringVector({"1", ""}), KV_Null, KV_String},
      {stringVector({"", "", "3"}), KV_Null, KV_Int},
      {stringVector({"1"}), KV_String, KV_String},
      {KivStringVector(0), KV_Real, KV_Real},
      {KivStringVector(), KV_Null, KV_Null},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(str(c.texts.join(KivString(","))));
    EXPECT_EQ(KivVariant::guessSimpleType(c.texts, c.start), c.type);
  }
}

TEST(KivVariantGuess, CreateFromString) {
  struct Case {
    const char* text;
    KivVariantType type;
  };
  // Ints are accepted in a narrower range than in the guessing functions: 3000000000 is above
  // INT_MAX and becomes a Real here, while fromStringGuessSimpleType keeps even the largest 64-bit
  // number as an Int. Empty text is a String, not Null.
  const Case cases[] = {
      {"12", KV_Int},        {"-12", KV_Int}, {"3000000000", KV_Real}, {"2.5", KV_Real},
      {"", KV_String},       {"x", KV_String}, {"12 ", KV_String},     {"1e400", KV_String},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(KivVariant::createFromString(KivString(c.text)).type(), c.type);
  }
  EXPECT_EQ(KivVariant::createFromString(KivString("3000000000")).rawReal(), 3e9);
  EXPECT_EQ(KivVariant::createFromString(KivString()).type(), KV_String);
}

// ---- chemistry through stand-in tables ----

// Stand-in tables: the heap object is a KivString holding the text read.
// The Chemical table reads SMILES of letters only and Molfiles holding
// "M  END"; the Reaction table reads "$RXN" records and texts with ">".
KivForeignTextKind g_lastKind;
// Counts the calls of fakeRead, which has no test object to report to. It is shared by the
// fixture's tests, so SetUp sets it back to zero.
int g_readCount = 0;

// Digits, bonds and brackets are refused, so "C1=C" serves as the unreadable SMILES. The empty
// text is refused as well, because the loop alone would accept it.
bool letters(const KivString& t) {
  if (t.isEmpty()) return false;
  for (int i = 0; i < t.length(); ++i)
    if (!std::isalpha(static_cast<unsigned char>(t[i]))) return false;
  return true;
}

// Notes the kind and counts the call before judging the text, so failed reads are recorded too.
// The object is written only on success and otherwise keeps its old content. Kinds without a case
// of their own fail.
bool fakeRead(void* p, const KivString& text, KivForeignTextKind kind) {
  g_lastKind = kind;
  ++g_readCount;
  bool ok = false;
  switch (kind) {
    case ForeignSmarts: ok = letters(text); break;
    case ForeignMolfile: ok = text.index("M  END") >= 0; break;
    case ForeignRxn: ok = text.startsWith("$RXN"); break;
    case ForeignReactionSmiles: ok = text.index('>') >= 0; break;
    default: break;
  }
  if (ok) *static_cast<KivString*>(p) = text;
  return ok;
}

// Valid only for objects made by the create or copy entry of the table below, since the cast is
// not checked.
const KivString& textOf(const void* p) { return *static_cast<const KivString*>(p); }

// The entries are matched by position, so their order has to follow the fields of KivForeignType.
// Streaming fails, comparison finds everything equal and no vector is created, as these tests use
// none of that.
const KivForeignType fakeTable = {
    []() -> void* { return new KivString(); },
    [](const void* p) -> void* { return new KivString(textOf(p)); },
    [](void* p) { delete static_cast<KivString*>(p); },
    [](const void* p) { return !textOf(p).isEmpty(); },
    [](const void*, OBinStream*) { return false; },
    [](void*, IBinStream*) { return false; },
    [](const void* p) { return textOf(p); },
    fakeRead,
    // Only a String converts; its text is kept.
    [](void* p, const KivVariant& v) {
      // Any other type leaves the new object with its empty text, which the table reports as not
      // defined. A String is kept without being read, so the one text "CCO" converts to all four
      // chemistry types.
      if (v.type() != KV_String) return false;
      *static_cast<KivString*>(p) = v.stringRef();
      return true;
    },
    [](const void*, const void*) { return 0; },
    [](int) -> KivAbstractVector* { return nullptr; },
};

// The installed tables are global state, not part of the fixture object. They are put in place
// before each test and removed after it, so that tests outside the fixture run without them.
class ForeignTables : public ::testing::Test {
protected:
  void SetUp() override {
    for (int type : {KV_Chemical, KV_Reaction, KV_Sequence, KV_Molob})
      KivForeignType::install(type, &fakeTable);
    g_readCount = 0;
  }
  void TearDown() override {
    // Values made in a test body are destroyed before this runs, so their objects are still freed
    // through the table.
    for (int type : {KV_Chemical, KV_Reaction, KV_Sequence, KV_Molob})
      KivForeignType::install(type, nullptr);
  }
};

// The line feed after "M  END" matters: the guess without a requested type does not take "xM
// END", which lacks it, for a molfile.
const char* const kMolfile = "name\n  prog\n\n  0  0  0  0  0  0            999 V2000\nM  END\n";
const char* const kRxn = "$RXN\n\n  prog\n\n  1  1\n";

TEST_F(ForeignTables, ExtendedGuess) {
  struct Case {
    const char* name;
    const char* text;
    int type;
    KivVariantType result;
  };
  // Without a requested type only the molfile and the "$RXN" record are recognised; "CCO" and
  // "C>>O" stay Strings until Chemical or Reaction is asked for. A text the requested reader
  // refuses falls back to String rather than Null, as "CCO" does for Reaction because it has no
  // ">".
  const Case cases[] = {
      {"SMILES without a requested type", "CCO", KV_Null, KV_String},
      {"SMILES as chemical", "CCO", KV_Chemical, KV_Chemical},
      {"molfile", kMolfile, KV_Null, KV_Chemical},
      {"molfile as chemical", kMolfile, KV_Chemical, KV_Chemical},
      {"M  END without a line feed", "xM  END", KV_Null, KV_String},
      {"rxn", kRxn, KV_Null, KV_Reaction},
      {"reaction SMILES as reaction", "C>>O", KV_Reaction, KV_Reaction},
      {"rxn as reaction", kRxn, KV_Reaction, KV_Reaction},
      {"reaction SMILES without a requested type", "C>>O", KV_Null, KV_String},
      {"unreadable chemical", "C1=C", KV_Chemical, KV_String},
      {"unreadable reaction", "CCO", KV_Reaction, KV_String},
      {"number", "12", KV_Null, KV_Int},
      {"empty text", "", KV_Null, KV_String},
      {"number with a requested simple type", "12", KV_Real, KV_Real},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KivVariant v = KivVariant::fromStringGuessExtendedType(KivString(c.text), c.type);
    EXPECT_EQ(v.type(), c.result);
    // Chemistry values must give back their source text unchanged; for the simple types only the
    // type is checked here.
    if (c.result == KV_Chemical || c.result == KV_Reaction) {
      EXPECT_EQ(str(v.toString()), c.text);
    }
  }
  // The empty text without a type is a String, not Null.
  KivVariant empty = KivVariant::fromStringGuessExtendedType(KivString(""), KV_Null);
  // Empty and null texts both give a String, but the difference survives inside it, so the two
  // checks use isNull() on the stored string.
  EXPECT_FALSE(empty.stringRef().isNull());
  EXPECT_TRUE(KivVariant::fromStringGuessExtendedType(KivString(), KV_Null).stringRef().isNull());

  // A molfile goes to the Molfile reader, a SMILES to the SMARTS reader.
  KivVariant::fromStringGuessExtendedType(KivString(kMolfile), KV_Chemical);
  EXPECT_EQ(g_lastKind, ForeignMolfile);
  KivVariant::fromStringGuessExtendedType(KivString("CCO"), KV_Chemical);
  EXPECT_EQ(g_lastKind, ForeignSmarts);
  KivVariant::fromStringGuessExtendedType(KivString("C>>O"), KV_Reaction);
  EXPECT_EQ(g_lastKind, ForeignReactionSmiles);
  // The calls above have already raised the counter, so it is cleared to count the next guess
  // alone.
  g_readCount = 0;
  KivVariant::fromStringGuessExtendedType(KivString("CCO"), KV_Null);
  EXPECT_EQ(g_readCount, 0);  // a plain text asks no chemical reader
}

TEST_F(ForeignTables, ConvertToThroughTheTables) {
  for (int type : {KV_Chemical, KV_Reaction, KV_Sequence, KV_Molob}) {
    SCOPED_TRACE(type);
    bool ok = false;
    KivVariant v = KivVariant("CCO").convertTo(type, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(v.type(), type);
    EXPECT_EQ(str(v.toString()), "CCO");
    // The accessor's result is wrapped also when it fails.
    v = KivVariant(5).convertTo(type, &ok);
    // With a table installed, a failed conversion still gives a value of the target type around an
    // empty object, so callers must look at the flag and not test for Null.
    EXPECT_FALSE(ok);
    EXPECT_EQ(v.type(), type);
    if (type == KV_Chemical || type == KV_Sequence) {
      EXPECT_FALSE(v.defined());
    }
  }
}

// Relies on no tables being installed, which the fixture restores after each of its tests. The
// assertion comes first and ends the test at once, since the later checks would mean nothing with
// a table in place.
TEST(KivVariantGuessWithoutTables, ChemistryFailsCleanly) {
  for (int type : {KV_Chemical, KV_Reaction, KV_Sequence, KV_Molob})
    ASSERT_EQ(KivForeignType::find(type), nullptr);
  EXPECT_EQ(KivVariant::fromStringGuessExtendedType(KivString(kMolfile), KV_Null).type(),
            KV_String);
  // Asking for Chemical explicitly does not change the outcome: without a reader the text is kept
  // as a String.
  EXPECT_EQ(KivVariant::fromStringGuessExtendedType(KivString("CCO"), KV_Chemical).type(),
            KV_String);
  EXPECT_EQ(KivVariant::fromStringGuessExtendedType(KivString(kRxn), KV_Reaction).type(),
            KV_String);
  for (int type : {KV_Chemical, KV_Reaction, KV_Sequence, KV_Molob}) {
    bool ok = true;
    // Without a table there is no object to wrap, so the result is Null here, unlike the failed
    // conversion with a table installed, which keeps the target type.
    EXPECT_TRUE(KivVariant("CCO").convertTo(type, &ok).isNull());
    EXPECT_FALSE(ok);
  }
}

}  // namespace kivvariant_convert_test
