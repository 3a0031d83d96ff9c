// Tests of the KivVariant texts: display text per type, expression literals,
// double-quoted and CSV cells, the matrix layout and the JSON writers of
// lists and maps, on a string and on the engine output (wrou, recorded by the test program).
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "base/io/kivimage.h"
#include "base/io/kivregex.h"
#include "base/values/extreal.h"
#include "base/values/kivabstractvector.h"
#include "base/values/kivbitset.h"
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
#include "tests/base/io/testengine.h"
#include "tests/base/values/testvalues.h"

namespace kivvariant_text_test {

// The pieces the JSON writers print on VekOut, recorded by the test
// program's wrou (tests/base/io/testengine.cpp).
using testengine::printed;

// True when every piece was printed with the format "%s".
static bool allPercentS() {
  // An empty recording also gives true, so the caller separately checks that pieces were printed.
  for (const testengine::Printed& p : printed)
    if (p.format != "%s") return false;
  return true;
}

using testvalues::intVector;
using testvalues::real;
using testvalues::realVector;
using testvalues::str;
using testvalues::stringVector;
using testvalues::variantVector;

// KivDate stores month and day counted from zero, so both are lowered by one here: date(2024, 3,
// 5) stores month 2 and day 4 and prints as 2024-03-05. Pass calendar numbers from 1 up; a month
// of 0 would wrap to 255 in the uint8_t.
KivDate date(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
  KivDate out;
  out.year = static_cast<int16_t>(y);
  out.month = static_cast<uint8_t>(m - 1);
  out.day = static_cast<uint8_t>(d - 1);
  out.hour = static_cast<uint8_t>(hh);
  out.minute = static_cast<uint8_t>(mm);
  out.second = static_cast<uint8_t>(ss);
  return out;
}

// One row of a text table: the value, the text expected from it and the success flag expected with
// that text. The flag is separate from the text because a null variant gives the null string and
// still reports success, while a char gives the null string and reports failure.
struct TextCase {
  const char* name;
  KivVariant value;
  const char* text;  // null: the null string expected
  bool ok;
};

// A null expectation is checked with isNull, so an empty string does not pass for the null string.
// The trace adds the row's name to a failure, which would otherwise point only at this shared
// helper.
void expectText(const TextCase& c, const KivString& got, bool ok) {
  SCOPED_TRACE(c.name);
  EXPECT_EQ(ok, c.ok);
  if (!c.text) {
    EXPECT_TRUE(got.isNull()) << str(got);
  } else {
    EXPECT_EQ(str(got), c.text);
  }
}

TEST(KivVariantText, DisplayTextPerType) {
  KivBitSet bits(40);
  // The bits are chosen to show the word order in the text: bits 0 to 3 give the first group
  // 0000000F and bits 32 to 39 give the second group 000000FF. Each 32-bit word prints as eight
  // hex digits, lowest word first, after the length [40].
  for (int i : {0, 1, 2, 3, 32, 33, 34, 35, 36, 37, 38, 39}) bits.setBit(i);
  KivImage image;
  image.setImage(ImageTypePng, 4, 3, KivString("png bytes"));
  image.stringFields.r(KivImage::NameSlot) = "pic";
  KivVariantMap map;
  map["a"] = KivVariant(1);
  // A single real prints in %g, so 1.0 gives 1, but inside an rvector the default form keeps the
  // point and 2.0 gives "2.". A color drops its top byte: 0xFF12AB34 prints as #12AB34. Strings in
  // an svector are not quoted, so {x,y,'q'} comes from two elements, not three.
  const TextCase cases[] = {
      {"null", KivVariant(), nullptr, true},
      {"string", KivVariant("abc"), "abc", true},
      {"empty string", KivVariant(""), "", true},
      {"int", KivVariant(42), "42", true},
      {"negative int", KivVariant(-7), "-7", true},
      {"int64 min", KivVariant(static_cast<int64_t>(INT64_MIN)), "-9223372036854775808", true},
      {"real", KivVariant(2.5), "2.5", true},
      {"whole real in %g", KivVariant(1.0), "1", true},
      {"large real in %g", KivVariant(1e20), "1e+20", true},
      {"real ND", real(0, DBSPEC_ND), "ND", true},
      {"real below", real(5, DBSPEC_BELOW), "<5", true},
      {"real above", real(0.25, DBSPEC_ABOVE), ">0.25", true},
      {"real -INF", real(-1, DBSPEC_MINF), "-INF", true},
      {"real +INF", real(1, DBSPEC_PINF), "+INF", true},
      {"logical true", KivVariant(true), "1", true},
      {"logical false", KivVariant(false), "0", true},
      {"lvector", KivVariant(bits), "([40]0000000F000000FF)", true},
      {"svector", KivVariant(stringVector({"a", "b"})), "{a,b}", true},
      {"svector unquoted", KivVariant(stringVector({"x,y", "'q'"})), "{x,y,'q'}", true},
      {"empty svector", KivVariant(KivStringVector(0)), "{}", true},
      {"ivector", KivVariant(intVector({1, -2, 30})), "{1,-2,30}", true},
      {"rvector", KivVariant(realVector({1.5, 2.0})), "{1.5,2.}", true},
      {"type", KivVariant::inlineValue(KV_Type, 12), "T12", true},
      {"color", KivVariant::inlineValue(KV_Color, 0xFF12AB34), "#12AB34", true},
      {"date", KivVariant(date(2024, 3, 5)), "2024-03-05", true},
      {"date and time", KivVariant(date(1999, 12, 31, 23, 5, 9)), "1999-12-31 23:05:09", true},
      {"null date", KivVariant(KivDate()), "null", true},
      {"regexp", KivVariant(KivRegex(KivString("a+b"))), "a+b", true},
      {"image", KivVariant(image), "pic,png,4x3", true},
      {"collection", KivVariant(variantVector({KivVariant(1), KivVariant("s")})), "[ 1, \"s\" ]",
       true},
      {"map", KivVariant(map), "{\n \"a\": 1\n}", true},
      {"char", KivVariant::inlineValue(KV_Char, 'x'), nullptr, false},
      {"enum", KivVariant::inlineValue(KV_Enum, 3), nullptr, false},
      {"null vector", KivVariant::inlineValue(KV_NullVector, 4), nullptr, false},
      {"date vector", KivVariant(KivDateVector(2)), nullptr, false},
      {"sparse int", KivVariant(SparseVector<int, int>()), nullptr, false},
      {"sparse real", KivVariant(SparseVector<int, double>()), nullptr, false},
      {"variant", KivVariant::inlineValue(KV_Variant, 0), nullptr, false},
      {"xrvector", KivVariant::inlineValue(KV_XRVector, 0), nullptr, false},
  };
  for (const TextCase& c : cases) {
    // The flag starts as the opposite of what is expected, so a toString that left it untouched
    // would fail the row.
    bool ok = !c.ok;
    KivString got = c.value.toString(&ok);
    expectText(c, got, ok);
    EXPECT_EQ(str(c.value.toString()), str(got)) << c.name;  // the flag is optional
  }
}

TEST(KivVariantText, MatrixLayout) {
  // Each number is right-aligned in three places with a blank before it, and each row ends with a
  // blank and a line feed. The values 1 to 4 are all different, so swapped rows and columns would
  // show.
  UMatrix<int> im(2, 2);
  im.setAt(0, 0, 1);
  im.setAt(0, 1, 2);
  im.setAt(1, 0, 3);
  im.setAt(1, 1, 4);
  EXPECT_EQ(str(KivVariant(im).toString()), "   1   2 \n   3   4 \n");

  // Reals use the same layout and drop the point when whole: 0.5 fills its three places, while 2
  // prints as "  2".
  UMatrix<double> rm(2, 2);
  rm.setAt(0, 0, 0.5);
  rm.setAt(0, 1, 2);
  rm.setAt(1, 0, 3);
  rm.setAt(1, 1, 4);
  EXPECT_EQ(str(KivVariant(rm).toString()), " 0.5   2 \n   3   4 \n");

  // Elements above the diagonal of a lower triangle print as 0; wide
  // numbers overflow their field.
  UMatrix<int> lt = UMatrix<int>::makeLT(2);
  // Only the three elements on and below the diagonal are set; the 0 in the first row comes from
  // position (0, 1), which is not. The four digits of 1234 exceed the three places, and the blank
  // in front still keeps them apart from the 2.
  lt.setAt(0, 0, 1);
  lt.setAt(1, 0, 2);
  lt.setAt(1, 1, 1234);
  EXPECT_EQ(str(KivVariant(lt).toString()), "   1   0 \n   2 1234 \n");

  EXPECT_EQ(str(KivVariant(UMatrix<int>()).toString()), "");
}

TEST(KivVariantText, EvalLiterals) {
  // Literals differ from display texts so that the type stays visible: strings take single quotes
  // with inner ones doubled, a whole real keeps its point (1.0 gives "1."), logicals become yes
  // and no, and qualified reals are wrapped as Real('<5.'). List elements follow the same rules at
  // any depth shown here. A null string gives '', whereas a null value gives the word null.
  const TextCase cases[] = {
      {"null", KivVariant(), "null", true},
      {"string", KivVariant("abc"), "'abc'", true},
      {"inner quote doubled", KivVariant("it's"), "'it''s'", true},
      {"null string", KivVariant(KivString()), "''", true},
      {"int", KivVariant(-3), "-3", true},
      {"real default form", KivVariant(2.5), "2.5", true},
      {"whole real", KivVariant(1.0), "1.", true},
      {"real ND", real(0, DBSPEC_ND), "Real('ND')", true},
      {"real below", real(5, DBSPEC_BELOW), "Real('<5.')", true},
      {"real +INF", real(1, DBSPEC_PINF), "Real('+INF')", true},
      {"logical true", KivVariant(true), "yes", true},
      {"logical false", KivVariant(false), "no", true},
      {"collection",
       KivVariant(
           variantVector({KivVariant(1), KivVariant("a'b"), KivVariant(), KivVariant(true)})),
       "{1,'a''b',null,yes}", true},
      {"nested collection", KivVariant(variantVector({KivVariant(variantVector({KivVariant(2)}))})),
       "{{2}}", true},
      {"empty collection", KivVariant(KivVariantVector(0)), "{}", true},
      {"svector", KivVariant(stringVector({"a", "b'c"})), "{'a','b''c'}", true},
      {"ivector", KivVariant(intVector({1, 2})), "{1,2}", true},
      {"type", KivVariant::inlineValue(KV_Type, 3), "T3", true},
      {"char falls back", KivVariant::inlineValue(KV_Char, 'x'), nullptr, false},
  };
  for (const TextCase& c : cases) {
    bool ok = !c.ok;
    KivString got = c.value.toEvalString(&ok);
    expectText(c, got, ok);
  }
}

TEST(KivVariantText, DressedAndCsvTexts) {
  // Dressed texts use double quotes and backslash escapes, where literals double the quote. The
  // first row holds a quote, a backslash and a line feed, and each becomes a two-character escape.
  // Values without strings keep their display text, so true stays 1 here and does not become yes.
  const TextCase dressed[] = {
      {"string", KivVariant("a\"b\\c\n"), "\"a\\\"b\\\\c\\n\"", true},
      {"plain string", KivVariant("abc"), "\"abc\"", true},
      {"svector", KivVariant(stringVector({"a", "b\"c"})), "{\"a\",\"b\\\"c\"}", true},
      {"int", KivVariant(5), "5", true},
      {"logical", KivVariant(true), "1", true},
      {"char falls back", KivVariant::inlineValue(KV_Char, 'x'), nullptr, false},
  };
  for (const TextCase& c : dressed) {
    bool ok = !c.ok;
    KivString got = c.value.toDressedString(&ok);
    expectText(c, got, ok);
  }

  // A cell is quoted only when its text needs it: when it holds the separator, a double quote or a
  // line feed, or has a blank at its edge. The test applies to the finished text, so the svector
  // {a,b} is quoted as a whole because of the comma between its elements.
  const TextCase csv[] = {
      {"plain string", KivVariant("abc"), "abc", true},
      {"separator", KivVariant("a,b"), "\"a,b\"", true},
      {"quote doubled", KivVariant("say \"hi\""), "\"say \"\"hi\"\"\"", true},
      {"line feed", KivVariant("a\nb"), "\"a\nb\"", true},
      {"edge blank", KivVariant(" a"), "\" a\"", true},
      {"int", KivVariant(-12), "-12", true},
      {"real below", real(5, DBSPEC_BELOW), "<5", true},
      {"svector holding the separator", KivVariant(stringVector({"a", "b"})), "\"{a,b}\"", true},
      {"char falls back", KivVariant::inlineValue(KV_Char, 'x'), nullptr, false},
  };
  for (const TextCase& c : csv) {
    bool ok = !c.ok;
    KivString got = c.value.toCsvEscapedString(',', &ok);
    expectText(c, got, ok);
  }
  // Another separator leaves the comma alone.
  EXPECT_EQ(str(KivVariant("a,b").toCsvEscapedString(';')), "a,b");
  // The separator passed in decides about quoting: a;b is quoted here, though it would need no
  // quotes in a comma-separated line.
  EXPECT_EQ(str(KivVariant("a;b").toCsvEscapedString(';')), "\"a;b\"");
}

TEST(KivVariantJson, Lists) {
  struct Case {
    const char* name;
    KivVariantVector items;
    const char* json;
  };
  KivVariantMap m;
  m["x"] = KivVariant(1);
  // Lists of ints, strings and reals stay on one line; a logical, null, date or map puts each item
  // on a line of its own. Indents add up for the nested list that is not simple: the outer list
  // writes one blank for the item and the inner one two for its bracket, giving three, while the
  // closing bracket gets just the two. A map item gets only its own two.
  const Case cases[] = {
      {"empty", KivVariantVector(0), "[  ]"},
      {"null list", KivVariantVector(), "[  ]"},
      {"ints", variantVector({KivVariant(1), KivVariant(2)}), "[ 1, 2 ]"},
      {"strings dressed", variantVector({KivVariant("a\"b"), KivVariant("c")}),
       "[ \"a\\\"b\", \"c\" ]"},
      {"reals in %g", variantVector({KivVariant(1.0), KivVariant(0.5)}), "[ 1, 0.5 ]"},
      {"logicals print as numbers", variantVector({KivVariant(true), KivVariant(false)}),
       "[\n 1,\n 0\n]"},
      {"null item", variantVector({KivVariant(), KivVariant(1)}), "[\n null,\n 1\n]"},
      {"date unquoted", variantVector({KivVariant(date(2020, 1, 2))}), "[\n 2020-01-02\n]"},
      {"map item writes its own indent", variantVector({KivVariant(m)}),
       "[\n  {\n   \"x\": 1\n  }\n]"},
      {"nested simple list",
       variantVector({KivVariant(true), KivVariant(variantVector({KivVariant(3)}))}),
       "[\n 1,\n [ 3 ]\n]"},
      {"nested list that is not simple",
       variantVector({KivVariant(true), KivVariant(variantVector({KivVariant(false)}))}),
       "[\n 1,\n   [\n   0\n  ]\n]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list, a variant holding it and the static writer must all give the same text.
    EXPECT_EQ(str(c.items.toString()), c.json);
    EXPECT_EQ(str(KivVariant(c.items).toString()), c.json);
    // The text starts as "<" to show that the writer appends to what is there and does not replace
    // it.
    KivString out("<");
    VariantVectorHelper<KivString, KivVariant>::toJSON(out, 0, c.items.data(), c.items.size());
    EXPECT_EQ(str(out), std::string("<") + c.json);
  }
}

TEST(KivVariantJson, Maps) {
  KivVariantMap example;
  example["a"] = KivVariant(1);
  example["b"] = KivVariant(variantVector({KivVariant(1), KivVariant(2)}));
  EXPECT_EQ(str(example.toString()), "{\n \"a\": 1,\n \"b\": [ 1, 2 ]\n}");

  struct Case {
    const char* name;
    KivVariant value;
    const char* json;  // the text after "{\n \"k\": " and before "\n}"
  };
  KivVariantMap inner;
  inner["x"] = KivVariant();
  // Map values are typed more exactly than list items: logicals print as true and false, not 1 and
  // 0, and a whole real gets ".0". Below 5 loses its qualifier and prints as 5.0. A nested map or
  // a list that is not simple starts on a new line two blanks in, which leaves the blank after the
  // colon at the end of the line before.
  const Case cases[] = {
      {"logical true", KivVariant(true), "true"},
      {"logical false", KivVariant(false), "false"},
      {"null", KivVariant(), "null"},
      {"string dressed", KivVariant("a\nb"), "\"a\\nb\""},
      {"whole real gets a zero", KivVariant(1.0), "1.0"},
      {"real default form", KivVariant(0.25), "0.25"},
      {"qualifier not written", real(5, DBSPEC_BELOW), "5.0"},
      {"large int", KivVariant(static_cast<int64_t>(1) << 40), "1099511627776"},
      {"svector", KivVariant(stringVector({"a", "b\"c"})), "[\"a\",\"b\\\"c\"]"},
      {"empty svector", KivVariant(KivStringVector(0)), "[]"},
      {"ivector", KivVariant(intVector({1, -2})), "[1,-2]"},
      {"rvector", KivVariant(realVector({1.0, 2.5})), "[1.0,2.5]"},
      {"simple list", KivVariant(variantVector({KivVariant("s"), KivVariant(2.5)})),
       "[ \"s\", 2.5 ]"},
      {"list that is not simple", KivVariant(variantVector({KivVariant(true)})),
       "\n  [\n   1\n  ]"},
      {"nested map", KivVariant(inner), "\n  {\n   \"x\": null\n  }"},
      {"date unquoted", KivVariant(date(2020, 1, 2)), "2020-01-02"},
      {"color", KivVariant::inlineValue(KV_Color, 0x00FF00), "#00FF00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh map for each row keeps "k" the only entry, so the fixed start and end around c.json
    // hold.
    KivVariantMap m;
    m["k"] = c.value;
    EXPECT_EQ(str(m.toString()), std::string("{\n \"k\": ") + c.json + "\n}");
  }

  KivVariantMap quotedKey;
  // Keys are escaped like string values: a"b is written as "a\"b".
  quotedKey["a\"b"] = KivVariant(1);
  EXPECT_EQ(str(quotedKey.toString()), "{\n \"a\\\"b\": 1\n}");
  // Without entries the braces still take a line each.
  EXPECT_EQ(str(KivVariantMap().toString()), "{\n\n}");

  // An indent pads the braces and the entries; nested values indent by two.
  KivVariantMap outer;
  // With an indent of 2 the outer braces get two blanks and the entries three; the inner map is
  // written at indent 4, so its own entry gets five.
  outer["m"] = KivVariant(inner);
  outer["n"] = KivVariant(2);
  KivString out("");
  outer.toJSON(out, 2);
  EXPECT_EQ(str(out), "  {\n   \"m\": \n    {\n     \"x\": null\n    },\n   \"n\": 2\n  }");
}

// A Vector of two integer vectors, {1,2} and a null one.
KivVariant vectorOfIVectors() {
  // Only slot 0 is set. Slot 1 stays as create left it, which is what the tests below expect to
  // print as {}.
  URefPointer<KivAbstractVector> p(KivAbstractVector::create(2, KV_IVector));
  p->qSetAt(0, KivVariant(intVector({1, 2})));
  return KivVariant(p);
}

TEST(KivVariantJson, AbstractVectorsOneElementPerLine) {
  KivVariant v = vectorOfIVectors();
  // An assertion that ends the test, since the texts below apply only to this type.
  ASSERT_EQ(v.type(), KV_Vector);
  bool ok = true;
  EXPECT_TRUE(v.toString(&ok).isNull());  // a Vector has no display text of its own
  EXPECT_FALSE(ok);

  KivVariantMap m;
  m["v"] = v;
  // The brackets stand two blanks in and the elements three, each element in its display form with
  // braces, as in {1,2}. Starting at indent 1 moves each of these by one blank.
  EXPECT_EQ(str(m.toString()), "{\n \"v\": \n  [\n   {1,2},\n   {}\n  ]\n}");
  KivString indented("");
  m.toJSON(indented, 1);
  EXPECT_EQ(str(indented), " {\n  \"v\": \n   [\n    {1,2},\n    {}\n   ]\n }");
  // As a list item the vector gets the item's one blank plus its own two before the opening
  // bracket, as a nested list that is not simple does.
  EXPECT_EQ(str(variantVector({v}).toString()), "[\n   [\n   {1,2},\n   {}\n  ]\n]");

  URefPointer<KivAbstractVector> empty(KivAbstractVector::create(0, KV_IVector));
  // Assigning to the same key replaces the earlier vector. With no elements an empty line remains
  // between the brackets.
  m["v"] = KivVariant(empty);
  EXPECT_EQ(str(m.toString()), "{\n \"v\": \n  [\n\n  ]\n}");
}

TEST(KivVariantJson, EngineOutputPrintsTheSameTextPieceByPiece) {
  // The values take the writer through different branches: a list that breaks into lines because
  // of its logical, a nested map and a string.
  KivVariantMap inner;
  inner["x"] = KivVariant(true);
  KivVariantMap m;
  m["a"] = KivVariant(variantVector({KivVariant(1), KivVariant(false)}));
  m["b"] = KivVariant(inner);
  m["c"] = KivVariant("t");
  // The string writer's text at the same indent is the reference for the engine output.
  KivString expected("");
  m.toJSON(expected, 1);

  // The recording is shared and keeps growing, so it must be emptied before each write that is to
  // be compared.
  printed.clear();
  VekOut out;
  m.toJSON(out, 1);
  std::string joined;
  // Only the joined text is compared, so the writer may cut its output into pieces anywhere.
  for (const testengine::Printed& piece : printed) joined += piece.text;
  EXPECT_EQ(joined, str(expected));
  // More than one piece shows that output arrived in parts, and it keeps the format check below
  // from passing on an empty recording.
  EXPECT_GT(printed.size(), 1u);
  // With "%s" as the format, a percent sign inside a value is printed as text and not taken for a
  // conversion.
  EXPECT_TRUE(allPercentS());

  // The map is now an item of a list, so the list and map writers call each other, this time from
  // indent 3.
  KivVariantVector items = variantVector({KivVariant(true), KivVariant(m)});
  KivString listText("");
  VariantVectorHelper<KivString, KivVariant>::toJSON(listText, 3, items.data(), items.size());
  printed.clear();
  VariantVectorHelper<VekOut, KivVariant>::toJSON(out, 3, items.data(), items.size());
  joined.clear();
  for (const testengine::Printed& piece : printed) joined += piece.text;
  EXPECT_EQ(joined, str(listText));
}

TEST(KivVariantText, ListTexts) {
  KivVariantVector items =
      variantVector({KivVariant(1), KivVariant("a"), KivVariant(), KivVariant(true)});
  // Each item becomes its display text: the null item gives a null string, not an empty one, and
  // true gives "1", while the literal of the same list below has yes.
  KivStringVector texts = items.toSVector();
  ASSERT_EQ(texts.size(), 4);
  EXPECT_EQ(str(texts[0]), "1");
  EXPECT_EQ(str(texts[1]), "a");
  EXPECT_TRUE(texts[2].isNull());
  EXPECT_EQ(str(texts[3]), "1");
  // A null list still gives a vector that is not null, just without elements.
  KivStringVector none = KivVariantVector().toSVector();
  EXPECT_FALSE(none.isNull());
  EXPECT_EQ(none.size(), 0);
  EXPECT_EQ(str(items.toEvalString()), "{1,'a',null,yes}");
}

// ---- values of the upper layers through a stand-in table ----

// A stand-in for a foreign type: the heap object is a KivString holding the
// value's text.
const KivString& textOf(const void* p) { return *static_cast<const KivString*>(p); }

// The entries are matched to the members of KivForeignType by position, so their order must follow
// that type. Creating, copying and deleting must agree on KivString, because the pointers pass
// through as void*. The stream entries refuse, and the comparison returns 0 for any two values, so
// this table is fit for text tests only.
const KivForeignType fakeChemical = {
    []() -> void* { return new KivString(); },
    [](const void* p) -> void* { return new KivString(textOf(p)); },
    [](void* p) { delete static_cast<KivString*>(p); },
    [](const void* p) { return !textOf(p).isEmpty(); },
    [](const void*, OBinStream*) { return false; },
    [](void*, IBinStream*) { return false; },
    [](const void* p) { return textOf(p); },
    [](void* p, const KivString& text, KivForeignTextKind) {
      *static_cast<KivString*>(p) = text;
      // Any text is accepted and stored unchanged, whatever its kind.
      return true;
    },
    [](void*, const KivVariant&) { return false; },
    [](const void*, const void*) { return 0; },
    [](int) -> KivAbstractVector* { return nullptr; },
};

KivVariant fakeValue(int type, const char* text) {
  // A table whose objects are KivStrings must be installed for this type beforehand, since the
  // cast below relies on it. The text is written straight into the object, without the table's
  // text reader.
  KivVariant v = KivVariant::createEmpty(type);
  *static_cast<KivString*>(v.ownedPtr()) = text;
  return v;
}

TEST(KivVariantText, ForeignTypesPrintThroughTheirTables) {
  // The four types share one table, so differences between their literals come from the type code
  // and not from the table.
  for (int type : {KV_Chemical, KV_Reaction, KV_Sequence, KV_Molob})
    ASSERT_TRUE(KivForeignType::install(type, &fakeChemical));
  {
    // The values live in this inner block so that they are destroyed while the tables are still
    // installed; the loop after it removes them.
    KivVariant chem = fakeValue(KV_Chemical, "C'O");
    // Starts false, so success has to be reported explicitly.
    bool ok = false;
    EXPECT_EQ(str(chem.toString(&ok)), "C'O");
    EXPECT_TRUE(ok);
    EXPECT_EQ(str(chem.toEvalString()), "'C''O'");
    EXPECT_EQ(str(fakeValue(KV_Reaction, "C>>O").toEvalString()), "'C>>O'");
    // Sequences and objects print bare in literals.
    EXPECT_EQ(str(fakeValue(KV_Sequence, "ACGT").toEvalString()), "ACGT");
    EXPECT_EQ(str(fakeValue(KV_Molob, "a[nat=3,nre=1]").toString()), "a[nat=3,nre=1]");

    // With the table gone the text is null and reported as a failure.
    KivForeignType::install(KV_Chemical, nullptr);
    ok = true;
    EXPECT_TRUE(chem.toString(&ok).isNull());
    EXPECT_FALSE(ok);
    ok = true;
    // Unlike the display text, the literal is not null here but an empty pair of quotes, so only
    // the flag tells it from the literal of an empty text.
    EXPECT_EQ(str(chem.toEvalString(&ok)), "''");
    EXPECT_FALSE(ok);
    KivForeignType::install(KV_Chemical, &fakeChemical);  // so that chem is freed
  }
  // The tables are global to the program, so they are taken out again to keep them from reaching
  // later tests.
  for (int type : {KV_Chemical, KV_Reaction, KV_Sequence, KV_Molob})
    KivForeignType::install(type, nullptr);
}

}  // namespace kivvariant_text_test
