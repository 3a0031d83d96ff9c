// The column and field model: column categories and their texts, the fit,
// narrowing and widening rules between two columns, values read from SQL
// texts, the database integer clamps, the field text form and the list
// builders of a field vector.
#include "sql/client/vksqlfield.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/values/kivdate.h"
#include "base/values/kivmap.h"
#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"
#include "sql/client/vksql.h"
#include "tests/base/values/testvalues.h"

namespace vksqlfield_test {

using testvalues::joined;
using testvalues::strOrNull;

// A number column with this scale is a float: num(6, U) reads as FLOAT(6), while num(6, 0) is a
// fixed number.
const int32_t U = SqlColumn::undefScale;

// The builders make columns nullable unless told otherwise, so a table row mentions nullability
// only where it matters. The null string at the end means no default value.
SqlColumn num(uint32_t precision, int32_t scale, bool nullable = true) {
  return SqlColumn("n", SqlColumn::Number(), nullable, precision, scale, KivString());
}
SqlColumn chars(uint32_t length, bool fixed = false, bool nullable = true) {
  return SqlColumn("s", SqlColumn::String(), nullable, length, fixed, true, KivString());
}
// Differs from chars only in the character flag, which turns VARCHAR and CHAR into VARBIN and BIN.
SqlColumn bins(uint32_t length, bool fixed = false) {
  return SqlColumn("b", SqlColumn::String(), true, length, fixed, false, KivString());
}
// Has no length to give: the column is unlimited, and the flag chooses between text and binary.
SqlColumn lob(bool character) {
  return SqlColumn("l", SqlColumn::Lob(), true, character, KivString());
}
SqlColumn date(bool nullable = true) { return SqlColumn("d", SqlColumn::Date(), nullable, KivString()); }

// The code of the VekSqlError that f throws, -1 when it throws none.
template <class F>
int errorCode(F f, std::string* message = nullptr) {
  try {
    // Only VekSqlError is turned into a code; any other exception passes through and fails the
    // test. The message is left untouched if nothing is thrown.
    f();
  } catch (const VekSqlError& e) {
    if (message) *message = strOrNull(e.message());
    return e.code();
  }
  return -1;
}

// ---- columns

TEST(SqlColumnTest, CategoriesGiveTheirTypeTextValueTypeAndBufferSize) {
  // A number is read as an int only if it has no decimals and at most nine integer digits. The
  // digits are precision minus scale, so (5,-2) has 7 and is an int, while (10,0) has 10 and
  // becomes a real.
  struct Case {
    SqlColumn column;
    const char* type;
    KivVariantType value;
    // Strings need their length plus 9 bytes, as VARCHAR(80) gives 89 and BIN(4) gives 13. The
    // other limited categories take 9, and an unlimited column answers UINT64_MAX, which must not
    // be used as a size to allocate.
    uint64_t resultSize;
  } cases[] = {
      {num(9, 0), "INTEGER(9,0)", KV_Int, 9},
      {num(10, 0), "INTEGER(10,0)", KV_Real, 9},
      {num(9, 1), "INTEGER(9,1)", KV_Real, 9},
      {num(11, 2), "INTEGER(11,2)", KV_Real, 9},  // nine integer digits, but decimals
      {num(5, -2), "INTEGER(5,-2)", KV_Int, 9},
      {num(6, U), "FLOAT(6)", KV_Real, 9},
      {num(9, 0, false), "INTEGER(9,0)", KV_Int, 9},
      {SqlColumn("f", SqlColumn::Boolean(), true, KivString()), "INTEGER(1,0)", KV_Int, 9},
      {chars(80), "VARCHAR(80)", KV_String, 89},
      {chars(3, true), "CHAR(3)", KV_String, 12},
      {bins(16), "VARBIN(16)", KV_String, 25},
      {SqlColumn("c", SqlColumn::KivColor(), true, KivString()), "BIN(4)", KV_String, 13},
      {lob(true), "VARCHAR(unlimited)", KV_String, UINT64_MAX},
      {lob(false), "VARBIN(unlimited)", KV_String, UINT64_MAX},
      {date(), "DATE", KV_Date, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(strOrNull(c.column.type()), c.type);
    EXPECT_EQ(c.column.getKivVariantType(), c.value);
    EXPECT_EQ(c.column.getResultSize(), c.resultSize);
    // No constructor sets this flag; a caller has to do so afterwards.
    EXPECT_FALSE(c.column.autoPopulated);
  }
}

TEST(SqlColumnTest, TheEmptyColumnIsOfTheNullCategoryAndHasNoValueType) {
  SqlColumn empty;
  EXPECT_EQ(empty.dataType, SqlColumn::DataNull);
  EXPECT_TRUE(empty.name.isNull());
  EXPECT_FALSE(empty.nullable);
  EXPECT_EQ(strOrNull(empty.type()), "NULL");
  std::string message;
  // The null category has no value type, so asking for one throws instead of giving a default, and
  // the message names the member at fault.
  EXPECT_EQ(errorCode([&] { empty.getKivVariantType(); }, &message), 4153);
  EXPECT_EQ(message, "SqlColumn::dataType");
  EXPECT_EQ(errorCode([&] { empty.getResultSize(); }), 4153);
  // The text is not null here. A null text would give a null value even for this category, as the
  // reading test below shows.
  EXPECT_EQ(errorCode([&] { empty.getKivVariant("1"); }), 4153);
}

// This shared column is what others are measured against to see whether they fit an int. Nine
// digits go up to 999999999, which is below 2147483647, while ten digits could exceed it.
TEST(SqlColumnTest, IntegerIsTheNullableNineDigitYardstick) {
  const SqlColumn& i = SqlColumn::integer;
  EXPECT_EQ(strOrNull(i.name), "Integer");
  EXPECT_EQ(i.dataType, SqlColumn::DataNumber);
  EXPECT_TRUE(i.nullable);
  EXPECT_EQ(i.precision, 9u);
  EXPECT_EQ(i.scale, 0);
  EXPECT_TRUE(i.defaultValue.isNull());
  EXPECT_EQ(SqlColumn::undefScale, 2147483647);
}

TEST(SqlColumnTest, FitsDecidesWhetherEveryValueCanBeStored) {
  // Between fixed numbers neither the scale nor the count of integer digits may shrink. (6,2) and
  // (7,3) both have 4 integer digits and fit; (7,2) has 5 and does not. (4,-3) stands for up to 7
  // digits, so it needs (7,0).
  struct Case {
    const char* what;
    // A fixed number fits a float if its precision is no larger, 12 into 12 but not 13. The other
    // way is refused even for 3 digits into 30, since a float may hold decimals that a fixed
    // number would lose.
    SqlColumn from, into;
    // Strings are judged by length alone, not by being fixed or binary. Different categories do
    // not fit, even where the text of the number would be short enough, and a nullable column
    // never fits one that is not null.
    bool fits;
  } cases[] = {
      {"same integer", num(9, 0), SqlColumn::integer, true},
      {"one digit more", num(10, 0), SqlColumn::integer, false},
      {"a decimal", num(9, 1), SqlColumn::integer, false},
      {"nullable into not null", num(5, 0), num(5, 0, false), false},
      {"not null into nullable", num(5, 0, false), num(5, 0), true},
      {"float into fixed", num(3, U), num(30, 0), false},
      {"fixed into wider float", num(12, 4), num(12, U), true},
      {"fixed into narrower float", num(13, 0), num(12, U), false},
      {"float into float", num(8, U), num(8, U), true},
      {"scale into smaller scale", num(5, 2), num(20, 1), false},
      {"integer digits fit", num(6, 2), num(7, 3), true},
      {"integer digits too many", num(7, 2), num(7, 3), false},
      {"negative scale", num(4, -3), num(7, 0), true},
      {"number into string", num(3, 0), chars(10), false},
      {"short string", chars(10), chars(10, true), true},
      {"long string", chars(11), chars(10), false},
      {"into unlimited", chars(100000), lob(false), true},
      {"unlimited into limited", lob(true), chars(1000), false},
      {"nullable string into not null", chars(1), chars(5, false, false), false},
      {"dates", date(false), date(), true},
      {"nullable date into not null", date(), date(false), false},
      {"null categories", SqlColumn(), SqlColumn(), true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.from.fits(c.into), c.fits) << c.what;
}

TEST(SqlColumnTest, MakeFitNarrowsOrReportsImpossibility) {
  // Two fixed numbers keep the smaller count of integer digits and the smaller scale. (10,2) into
  // (6,4) has 8 against 2 integer digits and scale 2 against 4, which leaves 2 + 2 digits: (4,2).
  struct Case {
    const char* what;
    // (3,3) has no integer digits and (2,-1) has no decimals to share, so the sum is 0 - 1 and no
    // digit is left: makeFit answers false and the type stays.
    SqlColumn column, other;
    // False does not always mean unchanged: when no digit is left, the column has already become
    // not null, while a column of another category is turned down before its nullability is
    // touched.
    bool ok;
    // For strings the shorter length wins, and in these rows the result is fixed or character as
    // soon as either side is. So BIN(8) into VARCHAR(4) becomes CHAR(4), and an unlimited column
    // takes the limit of the other.
    const char* str;  // str(false) afterwards
  } cases[] = {
      {"both fixed", num(10, 2), num(6, 4), true, "INTEGER(4,2)"},
      {"no digit left", num(3, 3), num(2, -1), false, "INTEGER(3,3)"},
      {"no digit left, nullability lowered", num(3, 3), num(2, -1, false), false,
       "INTEGER(3,3)  not null"},
      {"float into fixed", num(15, U), num(9, 2), true, "INTEGER(9,2)"},
      {"narrow float into fixed", num(4, U), num(9, 2), true, "INTEGER(4,2)"},
      {"fixed into float", num(12, 3), num(8, U), true, "INTEGER(8,3)"},
      {"float into float", num(12, U), num(8, U), true, "FLOAT(8)"},
      {"into not null", num(5, 0), num(7, 0, false), true, "INTEGER(5,0)  not null"},
      {"unlimited takes the limit", lob(false), chars(10), true, "VARCHAR(10)"},
      {"unlimited into unlimited", lob(false), lob(false), true, "VARBIN(unlimited)"},
      {"shorter and fixed", chars(50), chars(20, true), true, "CHAR(20)"},
      {"longer other keeps the length", chars(5), chars(20), true, "VARCHAR(5)"},
      {"limited into unlimited", chars(5), lob(false), true, "VARCHAR(5)"},
      {"binary into character", bins(8, true), chars(4), true, "CHAR(4)"},
      {"dates", date(), date(false), true, "DATE  not null"},
      {"other category", num(5, 0), chars(10), false, "INTEGER(5,0)"},
      {"other category keeps nullability", date(), num(5, 0, false), false, "DATE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // makeFit works in place, so it needs a copy of the constant table row.
    SqlColumn column = c.column;
    EXPECT_EQ(column.makeFit(c.other), c.ok);
    EXPECT_EQ(strOrNull(column.str(false)), c.str);
    if (c.ok) {
      // This is the promise of makeFit: after true, every value of the narrowed column can be
      // stored in the other, nullability included.
      EXPECT_TRUE(column.fits(c.other));
    }
  }
}

TEST(SqlColumnTest, GeneralizeWidensToHoldBoth) {
  // Fixed numbers take the larger count of integer digits and the larger scale: (5,2) with (7,0)
  // needs 7 + 2 digits, so (9,2). (5,-2) has 7 integer digits and with (3,1) becomes (8,1). As
  // soon as one side is a float the result is a float of the larger precision.
  struct Case {
    const char* what;
    // Unlike categories meet in a string long enough for either text. A date takes 19 characters,
    // (30,2) takes 31 with its decimal point, and a float of precision 25 takes 31 as well, so the
    // longer of the two texts decides.
    SqlColumn column, other;
    // Here the flags go the opposite way from makeFit: one binary side makes the result binary,
    // and it stays fixed only if both are fixed and equally long. The result is nullable if either
    // side is, and a null-category column adds nothing.
    const char* str;  // str(false) afterwards
  } cases[] = {
      {"fixed numbers", num(5, 2), num(7, 0), "INTEGER(9,2)"},
      {"negative scale", num(5, -2), num(3, 1), "INTEGER(8,1)"},
      {"float with fixed", num(5, U), num(9, 0), "FLOAT(9)"},
      {"fixed with float", num(4, 0), num(12, U), "FLOAT(12)"},
      {"number with date", num(5, 0), date(), "VARCHAR(19)"},
      {"long number with date", num(30, 2), date(), "VARCHAR(31)"},
      {"number with short string", num(10, 2), chars(3), "VARCHAR(11)"},
      {"number with long fixed binary", num(10, 2), bins(40, true), "VARBIN(40)"},
      {"number with unlimited", num(10, 2), lob(true), "VARCHAR(unlimited)"},
      {"longer string", chars(10, true), chars(20, true), "VARCHAR(20)"},
      {"shorter string", chars(30), chars(20, true), "VARCHAR(30)"},
      {"equal fixed strings", chars(10, true), chars(10, true), "CHAR(10)"},
      {"equal lengths, other varying", chars(10, true), chars(10), "VARCHAR(10)"},
      {"limited with unlimited binary", chars(10, true), lob(false), "VARBIN(unlimited)"},
      {"unlimited with limited", lob(true), bins(10, true), "VARBIN(unlimited)"},
      {"string with number", chars(5, true), num(10, 2), "VARCHAR(11)"},
      {"long string with number", chars(50), num(10, 2), "VARCHAR(50)"},
      {"string with date", chars(5, true), date(), "VARCHAR(19)"},
      {"date with number", date(), num(25, U), "VARCHAR(31)"},
      {"date with binary", date(), bins(40, true), "VARBIN(40)"},
      {"date with short string", date(), chars(4), "VARCHAR(19)"},
      {"date with unlimited", date(), lob(true), "VARCHAR(unlimited)"},
      {"dates", date(false), date(false), "DATE  not null"},
      {"not null with nullable", num(3, 0, false), num(2, 0), "INTEGER(3,0)"},
      {"with a null-category column", num(3, 0, false), SqlColumn(), "INTEGER(3,0)  not null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SqlColumn column = c.column;
    column.generalize(c.other);
    EXPECT_EQ(strOrNull(column.str(false)), c.str);
    // fits refuses to compare different categories, so a number widened to a string cannot be
    // checked this way; the guard keeps those rows to the text comparison above.
    if (column.dataType == c.other.dataType) {
      EXPECT_TRUE(c.other.fits(column));
    }
    // The widened column has to hold the values it held before, not only those of the other
    // column.
    if (column.dataType == c.column.dataType) {
      EXPECT_TRUE(c.column.fits(column));
    }
  }
}

TEST(SqlColumnTest, GeneralizeOfANullCategoryColumnCopiesTheOtherWhole) {
  SqlColumn other("code", SqlColumn::String(), false, 12, true, true, KivString("x"));
  other.autoPopulated = true;
  SqlColumn column;
  // The column gets a name of its own to show that this is overwritten too, along with the default
  // and the auto-populated flag that an ordinary widening leaves alone.
  column.name = "empty";
  column.generalize(other);
  EXPECT_TRUE(column == other);
  EXPECT_EQ(strOrNull(column.str(true)), "code CHAR(12)  not null  default 'x'  auto-populated");
}

TEST(SqlColumnTest, NumberTextSizes) {
  // The length adds a decimal point only where there are decimals: (10,2) gives 11 but (9,0) gives
  // 9. A negative scale adds its zeros, so (5,-2) gives 7, and a float adds 6 to its precision, 15
  // to 21.
  struct Case {
    SqlColumn column;
    uint32_t maxLength, bytes;
  } cases[] = {
      {num(9, 0), 9, 4},    // 29 bits
      {num(10, 2), 11, 4},  // 8 integer digits, 26 bits
      {num(5, -2), 7, 3},   // 7 digits, 23 bits
      {num(3, 0), 3, 2},
      {num(19, 0), 19, 8},
      {num(15, U), 21, 0},  // integer2bytes has no meaning for a float
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(strOrNull(c.column.type()));
    EXPECT_EQ(c.column.num2maxLength(), c.maxLength);
    if (c.column.scale != U) {
      EXPECT_EQ(c.column.integer2bytes(), c.bytes);
    }
  }
}

TEST(SqlColumnTest, Num2precisionCountsDecimalDigits) {
  // The count must come from whole numbers, since rounding near a power of ten changes the answer.
  // Zero counts as one digit, and UINT64_MAX with its 20 digits is the top of the range.
  struct Case {
    uint64_t n;
    uint32_t digits;
  } cases[] = {
      {0, 1},          {1, 1},           {9, 1}, {10, 2}, {99, 2}, {100, 3}, {2147483648u, 10},
      {999999999999999999ull, 18},  // a double rounds this to 10^18
      {1000000000000000000ull, 19}, {UINT64_MAX, 20},
  };
  for (const Case& c : cases) EXPECT_EQ(SqlColumn::num2precision(c.n), c.digits) << c.n;
}

TEST(SqlColumnTest, StrDescribesNameTypeNullabilityDefaultAndPopulation) {
  // The parts come in a fixed order with two blanks between them. A default is quoted for strings
  // and dates but bare for numbers, as 'abc' against 0.
  SqlColumn code("code", SqlColumn::String(), false, 10, false, true, KivString("abc"));
  SqlColumn weight("mw", SqlColumn::Number(), true, 8, 2, KivString("0"));
  SqlColumn when("at", SqlColumn::Date(), true, KivString("2020-01-02"));
  SqlColumn filled("id", SqlColumn::Number(), false, 9, 0, KivString());
  // Auto-population is a flag outside the type, so it is set after construction and printed last.
  filled.autoPopulated = true;
  SqlColumn emptyDefault = SqlColumn();
  emptyDefault.name = "x";
  emptyDefault.defaultValue = "1";
  SqlColumn unnamed("", SqlColumn::Date(), true, KivString());
  struct Case {
    SqlColumn column;
    bool withName;
    const char* str;
  } cases[] = {
      {code, true, "code VARCHAR(10)  not null  default 'abc'"},
      {code, false, "VARCHAR(10)  not null  default 'abc'"},
      {weight, true, "mw INTEGER(8,2)  default 0"},
      {when, true, "at DATE  default '2020-01-02'"},
      {filled, true, "id INTEGER(9,0)  not null  auto-populated"},
      {emptyDefault, true, "x NULL  not null  default "},
      {unnamed, true, "DATE"},
  };
  for (const Case& c : cases) EXPECT_EQ(strOrNull(c.column.str(c.withName)), c.str);
}

TEST(SqlColumnTest, ToStringMakesAStringColumnWithoutDefault) {
  // A column that is a string already comes back whole, with its default, its binary type and its
  // auto-populated flag. For the others only the name and nullability survive, as the rows without
  // a default show.
  SqlColumn code("code", SqlColumn::String(), false, 10, true, false, KivString("abc"));
  code.autoPopulated = true;
  struct Case {
    SqlColumn column;
    const char* str;
  } cases[] = {
      {code, "code BIN(10)  not null  default 'abc'  auto-populated"},  // unchanged
      {SqlColumn("at", SqlColumn::Date(), false, KivString("2020-01-02")), "at VARCHAR(19)  not null"},
      {SqlColumn("mw", SqlColumn::Number(), true, 10, 2, KivString("1")), "mw VARCHAR(11)"},
      {SqlColumn("r", SqlColumn::Number(), true, 15, U, KivString()), "r VARCHAR(21)"},
  };
  // The length of the new string comes from the widest text of a value: 19 for a date, 11 for the
  // number (10,2), 21 for a float of precision 15.
  for (const Case& c : cases) EXPECT_EQ(strOrNull(c.column.toString().str(true)), c.str);

  // The null category has no string form, so the answer is a fresh empty column. Name, nullability
  // and precision are set here only to show that none of them is carried over.
  SqlColumn nothing;
  nothing.name = "x";
  nothing.nullable = true;
  nothing.precision = 4;
  SqlColumn converted = nothing.toString();
  EXPECT_TRUE(converted.name.isNull());
  EXPECT_EQ(converted.dataType, SqlColumn::DataNull);
  EXPECT_FALSE(converted.nullable);
  EXPECT_EQ(converted.precision, 0u);
}

TEST(SqlColumnTest, GetKivVariantReadsTheSqlTextOfAValue) {
  // 29 February exists in 2024 but not in 2023, so the same day serves as a good date here and as
  // a bad one below.
  KivDate leap;
  ASSERT_TRUE(leap.fromString("2024-02-29 10:11:12"));
  struct Case {
    const char* what;
    SqlColumn column;
    // Numbers may begin with blanks and a sign, but the text has to end with the number: "  -7" is
    // read, while "12 " and "12x" are errors. A decimal is refused for an int and not cut off.
    KivString sql;
    int error;  // -1: none
    // A null text gives a null value in every category listed, the null one included, and is never
    // an error. An int keeps 64 bits, so 3000000000 comes through although it is above 2147483647.
    KivVariant value;
  } cases[] = {
      {"int", num(9, 0), "12", -1, KivVariant(12)},
      {"int with blanks and sign", num(9, 0), "  -7", -1, KivVariant(-7)},
      {"int with a plus", num(9, 0), "+5", -1, KivVariant(5)},
      {"row id beyond 2^31", num(9, 0), "3000000000", -1, KivVariant(int64_t(3000000000))},
      {"int beyond 64 bits", num(9, 0), "99999999999999999999", 4154, KivVariant()},
      {"int followed by text", num(9, 0), "12x", 4154, KivVariant()},
      {"int followed by a blank", num(9, 0), "12 ", 4154, KivVariant()},
      {"empty int", num(9, 0), "", 4154, KivVariant()},
      {"a decimal in an int", num(9, 0), "1.5", 4154, KivVariant()},
      {"real", num(12, 2), "1.25", -1, KivVariant(1.25)},
      {"real exponent", num(6, U), " 1e3", -1, KivVariant(1000.0)},
      {"empty real", num(6, U), "", 4155, KivVariant()},
      {"real followed by text", num(6, U), "1.5kg", 4155, KivVariant()},
      {"string", chars(10), "abc", -1, KivVariant("abc")},
      {"empty string", chars(10), "", -1, KivVariant("")},
      {"date", date(), "2024-02-29 10:11:12", -1, KivVariant(leap)},
      {"no such day", date(), "2023-02-29", 4156, KivVariant()},
      {"not a date", date(), "yesterday", 4156, KivVariant()},
      {"null int", num(9, 0), KivString(), -1, KivVariant()},
      {"null real", num(6, U), KivString(), -1, KivVariant()},
      {"null string", lob(true), KivString(), -1, KivVariant()},
      {"null date", date(), KivString(), -1, KivVariant()},
      {"null text, null category", SqlColumn(), KivString(), -1, KivVariant()},
  };
  // The order follows the error codes from 4154 to 4156, since the code minus 4154 is the index;
  // 4155 picks "SqlColumn: Bad double".
  const char* messages[] = {"SqlColumn: Bad int", "SqlColumn: Bad double", "SqlColumn: Bad date"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KivVariant got;
    std::string message;
    int code = errorCode([&] { got = c.column.getKivVariant(c.sql); }, &message);
    EXPECT_EQ(code, c.error);
    // Guards the index, because an unexpected code such as -1 would read outside the array.
    if (code >= 4154 && code <= 4156) {
      EXPECT_EQ(message, messages[code - 4154]);
    }
    if (c.error >= 0) continue;
    // The types must agree before the raw accessors below are used, as each of them reads the
    // value as one certain type. A mismatch therefore ends the test.
    ASSERT_EQ(got.type(), c.value.type());
    switch (got.type()) {
      case KV_Int: EXPECT_EQ(got.rawInt(), c.value.rawInt()); break;
      case KV_Real: EXPECT_EQ(got.rawReal(), c.value.rawReal()); break;
      case KV_String: EXPECT_EQ(strOrNull(got.stringRef()), strOrNull(c.value.stringRef())); break;
      // Dates are compared by their text, and always with leap, because the table has a single row
      // that yields a date.
      case KV_Date: EXPECT_EQ(strOrNull(got.dateValue().toString()), strOrNull(leap.toString())); break;
      default: break;
    }
  }
}

// Only members that mean something for the category count: a precision on a string or a length on
// a number is ignored. Two columns of the null category are unequal even if both are new, so
// equality cannot be used to find an empty column.
TEST(SqlColumnTest, EqualityComparesTheMembersOfTheCategory) {
  SqlColumn base("a", SqlColumn::String(), true, 10, false, true, KivString("x"));
  // Gives a copy of base with one edit, so each row differs in a single member and a failure
  // points to that member.
  auto changed = [&](void (*edit)(SqlColumn&)) {
    SqlColumn c = base;
    edit(c);
    return c;
  };
  SqlColumn numbered = num(5, 2);
  SqlColumn otherPrecision = num(6, 2);
  SqlColumn unnamedDate = date();
  unnamedDate.name = KivString();
  SqlColumn emptyNamedDate = date();
  emptyNamedDate.name = "";
  struct Case {
    const char* what;
    SqlColumn a, b;
    bool equal;
  } cases[] = {
      {"copy", base, SqlColumn(base), true},
      {"length", base, changed([](SqlColumn& c) { c.length = 11; }), false},
      {"fixed", base, changed([](SqlColumn& c) { c.fixedLength = true; }), false},
      {"character", base, changed([](SqlColumn& c) { c.character = false; }), false},
      {"unlimited", base, changed([](SqlColumn& c) { c.unlimited = true; }), false},
      {"null default", base, changed([](SqlColumn& c) { c.defaultValue = KivString(); }), false},
      {"empty default", base, changed([](SqlColumn& c) { c.defaultValue = ""; }), false},
      {"populated", base, changed([](SqlColumn& c) { c.autoPopulated = true; }), false},
      {"nullable", base, changed([](SqlColumn& c) { c.nullable = false; }), false},
      {"name", base, changed([](SqlColumn& c) { c.name = "A"; }), false},
      {"precision ignored by strings", base, changed([](SqlColumn& c) { c.precision = 3; }), true},
      {"numbers", numbered, num(5, 2), true},
      {"precision", numbered, otherPrecision, false},
      {"scale", numbered, num(5, 3), false},
      {"length ignored by numbers", numbered,
       [&] {
         // A number is described by precision and scale, so this stray length must not make the
         // two columns differ.
         SqlColumn c = numbered;
         c.length = 9;
         return c;
       }(),
       true},
      {"dates", date(), date(), true},
      {"null name against empty name", unnamedDate, emptyNamedDate, false},
      {"null names", unnamedDate, unnamedDate, true},
      {"null categories", SqlColumn(), SqlColumn(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.what;
}

TEST(SqlColumnTest, DatabaseIntegerClamps) {
  // Both functions cut at 2147483647, so 5000000000 becomes that limit without an error. Below
  // zero they part: toDbInt stops at -2147483648, while toDbUInt throws for every negative number
  // in the table.
  struct Case {
    int64_t n, dbInt, dbUInt;  // dbUInt -1: throws
  } cases[] = {
      {0, 0, 0},
      {42, 42, 42},
      {2147483647, 2147483647, 2147483647},
      {2147483648, 2147483647, 2147483647},
      {5000000000, 2147483647, 2147483647},
      {-1, -1, -1},
      {-2147483648LL, -2147483648LL, -1},
      {-5000000000LL, -2147483648LL, -1},
      {INT64_MIN, -2147483648LL, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(toDbInt(c.n), c.dbInt);
    // No row expects a negative result from toDbUInt, so -1 is free to mark the rows that must
    // throw.
    if (c.dbUInt >= 0) {
      EXPECT_EQ(toDbUInt(c.n), c.dbUInt);
      continue;
    }
    std::string message;
    EXPECT_EQ(errorCode([&] { toDbUInt(c.n); }, &message), 4123);
    // The message carries the number as it was passed in, before any clamping, down to INT64_MIN.
    EXPECT_EQ(message, "Negative number " + std::to_string(c.n));
  }
}

// ---- fields

TEST(SqlFieldTest, ConstructionPrimaryKeyAndNames) {
  SqlField f("mw", KV_Real, 0);
  // -1 means that the field has no column in the imported data yet; valid positions start at 0.
  EXPECT_EQ(f.columnIndex, -1);
  EXPECT_EQ(f.flags, 0);
  EXPECT_EQ(f.indexType, IndexNone);
  EXPECT_TRUE(f.sqlName_.isNull());
  EXPECT_TRUE(f.sqlType.isNull());
  EXPECT_TRUE(f.defaultValue.isNull());
  // Without an SQL name of its own the field answers with its plain name, so callers should ask
  // sqlName() and not read sqlName_, which may be null.
  EXPECT_EQ(strOrNull(f.sqlName()), "mw");
  f.sqlName_ = "";
  EXPECT_EQ(strOrNull(f.sqlName()), "mw");
  f.sqlName_ = "mol_wt";
  EXPECT_EQ(strOrNull(f.sqlName()), "mol_wt");
  EXPECT_EQ(strOrNull(f.typeName()), "real");

  SqlField key = SqlField::primary("id");
  EXPECT_EQ(key.type, KV_Int);
  EXPECT_EQ(key.length, 0);
  // Three flag bits are set, though the field line of the same key, checked below, names just pkey
  // and autoinc.
  EXPECT_EQ(key.flags, 7);
  EXPECT_EQ(key.columnIndex, -1);

  // The short name is what follows the last dot: "a.b.c" gives c, and a name without a dot is
  // returned whole. A trailing dot leaves nothing, and a null name stays null.
  struct Case {
    KivString table;
    const char* shortName;
  } tables[] = {{"main.molecules", "molecules"}, {"a.b.c", "c"}, {"t", "t"}, {"s.", ""}, {KivString(), "<null>"}};
  for (const Case& c : tables) {
    f.tableName = c.table;
    EXPECT_EQ(strOrNull(f.shortTableName()), c.shortName) << strOrNull(c.table);
  }
}

TEST(SqlFieldTest, MakeSqlNameReplacesEachRunOfNonWordCharacters) {
  // A whole run of characters other than ASCII letters, digits and underscores becomes one
  // underscore. In "mol wt (g/mol)" the blank and the bracket together give one, and the closing
  // bracket leaves one at the end.
  struct Case {
    KivString in;
    const char* out;
  } cases[] = {
      {"mol wt (g/mol)", "mol_wt_g_mol_"}, {"abc_1", "abc_1"}, {"--a--b", "_a_b"},
      {"caf\xe9", "caf_"},  // letters are ASCII letters
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(strOrNull(SqlField::makeSqlName(c.in)), c.out) << strOrNull(c.in);
}

TEST(SqlFieldTest, ToStringWritesTheFieldLine) {
  SqlField title("title", KV_String, 40);
  // The line counts columns from 1, so index 2 is written as 3; a field with index -1 gets no
  // number, and its line begins with the name.
  title.columnIndex = 2;
  // Of these four flags only unique reaches the line. The other three are lost when the text is
  // read back.
  title.flags = FIELD_UNIQUE | FIELD_NOT_NULL | FIELD_MAY_BE_UNIQUE | FIELD_BINARY;
  SqlField key = SqlField::primary("id");
  SqlField text_("abstract", KV_String, 0);
  text_.sqlName_ = "abs";
  text_.indexType = IndexFulltext;
  text_.columnIndex = 0;
  SqlField all("x", KV_Chemical, 0);
  // The flag words have a fixed order, pkey, autoinc, unique and then fulltext, whatever the order
  // in which they were set.
  all.flags = FIELD_PKEY | FIELD_AUTOINC | FIELD_UNIQUE;
  all.indexType = IndexFulltext;
  SqlField plain("when", KV_Date, 0);
  // A plain index has no word in the line, so it does not survive the way through text either.
  plain.indexType = IndexPlain;
  struct Case {
    SqlField field;
    const char* line;
  } cases[] = {
      {title, "3 string(40) title unique"},
      {SqlField("mw", KV_Real, 0), "mw real mw"},
      {key, "id int id pkey autoinc"},
      {text_, "1 string abs fulltext"},
      {all, "x chemical x pkey autoinc unique fulltext"},
      {plain, "when date when"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(strOrNull(c.field.toString()), c.line);
    SqlField back;
    ASSERT_TRUE(back.fromString(c.field.toString())) << c.line;
    // Reading and writing again must give the same line. Type and length are compared as well, but
    // flags and index type are not, since the line does not hold all of them.
    EXPECT_EQ(strOrNull(back.toString()), c.line);
    EXPECT_EQ(back.type, c.field.type);
    EXPECT_EQ(back.length, c.field.length);
  }
}

TEST(SqlFieldTest, FromStringReadsTheFieldLine) {
  // Every case starts from this field, so that members left alone show.
  SqlField start("old", KV_Date, 77);
  // These values differ from what a parsed line would give, so a reset and a member left alone can
  // be told apart.
  start.flags = FIELD_NOT_NULL | FIELD_MAY_BE_UNIQUE;
  start.indexType = IndexPlain;
  const int startFlags = start.flags;
  struct Case {
    // The words are position or name, type with optional length, SQL name, then flags. The third
    // word is always the SQL name, which is why "x string unique" gives a field called unique in
    // SQL and no flag.
    KivString line;
    bool ok;
    // The number in the text minus one: 3 gives 2, and 0 gives -1, the same as no number. A number
    // too large is held at 2147483647 first and so ends as 2147483646.
    int columnIndex;
    // If the first word is only a number, the name comes from the SQL name, and with no such word
    // the old name stays, as in "3 int". A word such as "3abc" serves twice, for column 3 and as
    // the name.
    const char* name;
    const char* sqlName;
    // The type word is read without regard to case, as STRING shows. An unknown type leaves
    // KV_Null behind, while a line that ends before the type leaves the old one.
    KivVariantType type;
    // The length is 0 without a closed pair of brackets, so "string(12 y" gives 0. A negative
    // number is taken as it is, and one too large is held at 2147483647.
    int length;
    // On success flags and index are rebuilt from the words alone, so the old ones vanish; unknown
    // words such as junk are skipped. On failure they keep the values of start.
    int flags;
    SqlIndexType index;
  } cases[] = {
      {"3 real(8) logp", true, 2, "logp", "logp", KV_Real, 8, 0, IndexNone},
      {"mw real", true, -1, "mw", "<null>", KV_Real, 0, 0, IndexNone},
      {"3 int", true, 2, "old", "<null>", KV_Int, 0, 0, IndexNone},
      {"3abc int", true, 2, "3abc", "<null>", KV_Int, 0, 0, IndexNone},
      {"+4 int n", true, 3, "n", "n", KV_Int, 0, 0, IndexNone},
      {"0 int n", true, -1, "n", "n", KV_Int, 0, 0, IndexNone},
      {"x string y unique", true, -1, "x", "y", KV_String, 0, FIELD_UNIQUE, IndexNone},
      {"x string unique", true, -1, "x", "unique", KV_String, 0, 0, IndexNone},
      {"x STRING(12) y fulltext autoinc pkey junk  unique UNIQUE", true, -1, "x", "y", KV_String, 12,
       FIELD_PKEY | FIELD_AUTOINC | FIELD_UNIQUE, IndexFulltext},
      {"x string(12 y", true, -1, "x", "y", KV_String, 0, 0, IndexNone},
      {"x string(1)2) y", true, -1, "x", "y", KV_String, 1, 0, IndexNone},
      {"x int(-3) y", true, -1, "x", "y", KV_Int, -3, 0, IndexNone},
      {"x chemical(99999999999) y", true, -1, "x", "y", KV_Chemical, 2147483647, 0, IndexNone},
      {"99999999999 int y", true, 2147483646, "y", "y", KV_Int, 0, 0, IndexNone},
      {"x string ", true, -1, "x", "", KV_String, 0, 0, IndexNone},
      // failures: members set before the failing step keep their values
      {"a  real", false, -1, "a", "<null>", KV_Null, 77, startFlags, IndexPlain},
      {"x foo y", false, -1, "x", "<null>", KV_Null, 77, startFlags, IndexPlain},
      {"x null y", false, -1, "x", "<null>", KV_Null, 77, startFlags, IndexPlain},
      {"x (3) y", false, -1, "x", "<null>", KV_Null, 77, startFlags, IndexPlain},
      {"x", false, -1, "x", "<null>", KV_Date, 77, startFlags, IndexPlain},
      {"7", false, 6, "old", "<null>", KV_Date, 77, startFlags, IndexPlain},
      {"", false, -1, "", "<null>", KV_Date, 77, startFlags, IndexPlain},
      {KivString(), false, -1, "", "<null>", KV_Date, 77, startFlags, IndexPlain},
      {" int y", true, -1, "", "y", KV_Int, 0, 0, IndexNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(strOrNull(c.line));
    // Each line is read into a fresh copy, or members set by one row would show up in the next.
    SqlField f = start;
    EXPECT_EQ(f.fromString(c.line), c.ok);
    EXPECT_EQ(f.columnIndex, c.columnIndex);
    EXPECT_EQ(strOrNull(f.name), c.name);
    EXPECT_EQ(strOrNull(f.sqlName_), c.sqlName);
    EXPECT_EQ(f.type, c.type);
    EXPECT_EQ(f.length, c.length);
    EXPECT_EQ(f.flags, c.flags);
    EXPECT_EQ(f.indexType, c.index);
  }
}

// ---- field vectors

// A key, a real from column 3 with an SQL type, a full-text string with an
// SQL name and a chemical column.
SqlFieldVector sample() {
  SqlFieldVector v;
  v.append(SqlField::primary("id"));
  SqlField mw("mw", KV_Real, 0);
  // The column positions 2, 0 and 1 differ from the order of the fields, so a builder that sorted
  // by column or returned the field's own index would be noticed.
  mw.columnIndex = 2;
  mw.sqlType = "REAL";
  v.append(mw);
  SqlField title("title", KV_String, 40);
  title.columnIndex = 0;
  // The SQL name differs from the name, which lets the lists of names and of SQL names be told
  // apart.
  title.sqlName_ = "ttl";
  title.indexType = IndexFulltext;
  v.append(title);
  SqlField mol("mol", KV_Chemical, 0);
  mol.columnIndex = 1;
  mol.sqlName_ = "molecule";
  v.append(mol);
  return v;
}

// Writes the numbers with single blanks between them, so a whole vector can be compared with one
// text.
std::string numbers(const NumVector<int>& v) {
  std::string out;
  for (int i = 0; i < v.size(); ++i) out += (i ? " " : "") + std::to_string(v[i]);
  return out;
}

TEST(SqlFieldVectorTest, ListBuildersKeepTheOrderAndSkipTheKeyOnRequest) {
  SqlFieldVector v = sample();
  struct Case {
    bool withPkey;
    // One text for each list, in the order of the fields. An SQL type that was never set shows as
    // <null> and keeps its place, so the lists stay parallel to each other.
    const char *order, *types, *names, *sqlNames, *sqlTypes, *namesAndTypes;
  } cases[] = {
      {true, "-1 2 0 1", "2 3 1 6", "id|mw|title|mol", "id|mw|ttl|molecule", "<null>|REAL|<null>|<null>",
       "id int|mw real|title string|mol chemical"},
      {false, "2 0 1", "3 1 6", "mw|title|mol", "mw|ttl|molecule", "REAL|<null>|<null>",
       "mw real|title string|mol chemical"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.withPkey);
    EXPECT_EQ(numbers(v.listColumnOrder(c.withPkey)), c.order);
    GVector<KivVariantType> types = v.listColumnElementTypes(c.withPkey);
    // The types are copied into an int vector because numbers only takes that kind; the texts
    // above therefore hold the numeric type codes.
    NumVector<int> codes;
    for (KivVariantType t : types) codes.append(t);
    EXPECT_EQ(numbers(codes), c.types);
    EXPECT_EQ(joined(v.listColumnNames(c.withPkey)), c.names);
    EXPECT_EQ(joined(v.listColumnSqlNames(c.withPkey)), c.sqlNames);
    EXPECT_EQ(joined(v.listColumnSqlTypes(c.withPkey)), c.sqlTypes);
    EXPECT_EQ(joined(v.listColumnNamesAndTypes(c.withPkey)), c.namesAndTypes);
  }
  // Both answers are SQL names, ttl and not title, ready to be put into a statement.
  EXPECT_EQ(joined(v.fulltextFieldList()), "ttl");
  EXPECT_EQ(strOrNull(v.chemicalColumnSqlName()), "molecule");

  SqlFieldVector copy = v.copyNonPkeyFields();
  EXPECT_EQ(joined(copy.listColumnNames(true)), "mw|title|mol");
  // The copy lacks the key, so its field 0 is field 1 of v. Renaming it must not reach the
  // original, which means the fields are not shared.
  copy.r(0).name = "changed";
  EXPECT_EQ(strOrNull(v[1].name), "mw");
}

TEST(SqlFieldVectorTest, BuildersOfListsWithoutFieldsLeftAnswerEmptyVectors) {
  SqlFieldVector keyOnly;
  keyOnly.append(SqlField::primary("id"));
  // The key-only vector becomes empty by leaving out the key, the other has no fields from the
  // start. Both have to give a vector that is empty but not null, so a caller can use the result
  // without a null check.
  for (const SqlFieldVector& v : {keyOnly, SqlFieldVector()}) {
    EXPECT_FALSE(v.listColumnOrder(false).isNull());
    EXPECT_FALSE(v.listColumnElementTypes(false).isNull());
    EXPECT_FALSE(v.listColumnNames(false).isNull());
    EXPECT_EQ(v.listColumnSqlNames(false).size(), 0);
    EXPECT_FALSE(v.listColumnSqlTypes(false).isNull());
    EXPECT_FALSE(v.listColumnNamesAndTypes(false).isNull());
    EXPECT_FALSE(v.copyNonPkeyFields().isNull());
    EXPECT_EQ(v.copyNonPkeyFields().size(), 0);
    // These two answer null when no such field exists, unlike the list builders above, so callers
    // have to test for it.
    EXPECT_TRUE(v.fulltextFieldList().isNull());
    EXPECT_TRUE(v.chemicalColumnSqlName().isNull());
  }
}

TEST(SqlFieldVectorTest, NameSearchKeysOnSqlNamesAndFindByNameOnNames) {
  SqlFieldVector v;
  // Each pair is a name and an SQL name. The third field is called x but has the SQL name a, which
  // collides with the first field.
  const char* names[][2] = {{"a", nullptr}, {"b", nullptr}, {"x", "a"}, {"c", nullptr}};
  for (auto& n : names) {
    SqlField f(n[0], KV_Int, 0);
    if (n[1]) f.sqlName_ = n[1];
    v.append(f);
  }
  KivMap<KivString, int> search = v.buildNameSearch();
  // Four fields leave three keys, since the SQL name of x falls on the key a that is already
  // there.
  EXPECT_EQ(search.count(), 3);
  struct Entry {
    const char* key;
    int value;
  } entries[] = {{"a", 2}, {"b", 1}, {"c", 2}};  // a re-entered when the map held two names
  for (const Entry& e : entries) {
    ASSERT_TRUE(search.contains(e.key)) << e.key;
    EXPECT_EQ(search.find(e.key).value(), e.value) << e.key;
  }

  // A field without a name goes in at index 4, so that a search for the null name has something to
  // find.
  SqlField unnamed;
  v.append(unnamed);
  struct Case {
    KivString name;
    int index;
  } cases[] = {{"a", 0}, {"x", 2}, {"c", 3}, {"A", -1}, {"", -1}, {KivString(), 4}};
  // Names are compared with regard to case, and SQL names are not looked at: "a" finds field 0 and
  // not x. An unknown name gives -1, as does any search in an empty vector.
  for (const Case& c : cases) EXPECT_EQ(v.findByName(c.name), c.index) << strOrNull(c.name);
  EXPECT_EQ(SqlFieldVector().findByName("a"), -1);
}

}  // namespace vksqlfield_test
