// Tests of element access of vector-valued KivVariant values: reading,
// setting, growing, appending, inserting and cutting per vector type, the
// NullVector taking its first type, 1-based and key lookup, vectors made
// from one value or for an element type, copy-on-write and bad indices.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "base/io/kivimage.h"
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
#include "tests/base/values/testvalues.h"

namespace kivvariant_element_test {

using testvalues::ivec;
using testvalues::list;
using testvalues::map;
using testvalues::rvec;
using testvalues::str;
using testvalues::svec;

// Any non-zero int becomes a set bit, and list order is index order, so bits({0, 1}) is an LVector
// with bit 1 set.
KivVariant bits(std::initializer_list<int> values) {
  KivBitSet b(0);
  for (int x : values) b.append(x != 0);
  return KivVariant(b);
}

// The other fields keep what KivDate's constructor gives them. The year is narrowed to 16 bits, so
// it must lie between -32768 and 32767.
KivDate dateOf(int year) {
  KivDate d;
  d.year = static_cast<int16_t>(year);
  return d;
}

// Makes the typed DateVector. dates() below holds the same elements behind the abstract interface,
// and describe() tells the two apart by "DateVector" and "Vector".
KivVariant dvec(std::initializer_list<int> years) {
  KivDateVector v(0);
  for (int y : years) v.append(dateOf(y));
  return KivVariant(v);
}

// A Vector (abstract vector) of dates, one per year.
KivVariant dates(std::initializer_list<int> years) {
  // The element type has to be named when the vector is created, since it starts with no elements
  // to take it from. Appends go through KivVariant because the abstract interface has no date
  // overload in use here.
  URefPointer<KivAbstractVector> v(KivAbstractVector::create(0, KV_Date));
  for (int y : years) v->append(KivVariant(dateOf(y)));
  return KivVariant(v);
}

// A NullVector stores no elements, just this inline count. The tests use -1 for a vector without a
// count, which can still grow, and other negative numbers for counts that writes refuse.
KivVariant nullVector(int64_t count) { return KivVariant::inlineValue(KV_NullVector, count); }

// A readable text of any vector-valued value: its type and its elements.
std::string describe(const KivVariant& v);

// Turns one element into text and calls describe() for a nested Collection, which is why
// describe() is declared ahead of it. Type and text are both needed to identify an element: the
// Logical true and the Int 1 both read "1".
std::string element(const KivVariant& e) {
  switch (e.type()) {
    case KV_Null: return "Null";
    case KV_Char: return "'" + std::string(1, static_cast<char>(e.rawInt())) + "'";
    // Dates are reduced to their year, so month, day and time are not compared by tests that go
    // through describe(). A zero date reads "D0".
    case KV_Date: return "D" + std::to_string(e.dateValue().year);
    // A null string reads "null" and an empty one reads as nothing, so SVector cases can tell fill
    // from empty text.
    case KV_String: return e.stringRef().isNull() ? "null" : str(e.stringRef());
    case KV_Collection: return describe(e);
    case KV_Image: return "Image";
    default: return str(e.toString());
  }
}

// Gives a value one comparable line, such as "IVector {1,2}". The NullVector is handled first
// because its count is all it holds; this also makes negative counts visible, as in "NullVector
// -1".
std::string describe(const KivVariant& v) {
  std::string out = str(KivVariant::typeName(v.type()));
  if (v.type() == KV_NullVector) return out + " " + std::to_string(v.rawInt());
  // Null has no text, so it comes out as "Null " with a trailing space. Expected strings for a
  // Null result must carry that space.
  if (!KivVariant::isVectorType(v.type())) return out + " " + str(v.toString());
  if (v.type() == KV_String) {
    // Bytes, NULs shown as 0.
    out += " \"";
    // Runs by length, not to the first NUL, so embedded NULs are kept. A real digit 0 would look
    // the same as a NUL, so String cases should avoid that digit.
    for (int i = 0; i < v.stringRef().length(); ++i)
      out += v.stringRef()[i] ? v.stringRef()[i] : '0';
    return out + "\"";
  }
  out += " {";
  for (int i = 0; i < v.vectorSize(); ++i) out += (i ? "," : "") + element(v.elementAt(i));
  return out + "}";
}

// ---- reading ----

TEST(KivVariantElement, ElementAtPerType) {
  // Each row checks the type as well as the text, because different types can print alike.
  const struct Case {
    const char* name;
    KivVariant v;
    int index;
    KivVariantType type;
    const char* text;  // element () of the result
  } cases[] = {
      {"String: a Char", KivVariant("ab"), 1, KV_Char, "'b'"},
      {"Collection: a copy", list({1, "x"}), 1, KV_String, "x"},
      {"LVector: a Logical", bits({0, 1}), 1, KV_Logical, "1"},
      {"SVector: a String", svec({"x", "y"}), 0, KV_String, "x"},
      {"IVector: an Int", ivec({4, 5}), 1, KV_Int, "5"},
      {"RVector: a Real", rvec({1.5}), 0, KV_Real, "1.5"},
      {"DateVector: a Date", dvec({1999}), 0, KV_Date, "D1999"},
      {"Vector: its element", dates({2001, 2002}), 1, KV_Date, "D2002"},
      {"NullVector: Null", nullVector(3), 1, KV_Null, "Null"},
      {"not a vector: the Int 0", KivVariant(5), 0, KV_Int, "0"},
      {"a map is not a vector", map({{"a", 1}}), 0, KV_Int, "0"},
      {"past the end", ivec({4, 5}), 2, KV_Null, "Null"},
      {"before the start", svec({"x"}), -1, KV_Null, "Null"},
      {"null payload", KivVariant(NumVector<int>()), 0, KV_Null, "Null"},
      {"empty text", KivVariant(""), 0, KV_Null, "Null"},
  };
  // The rows fix two different answers for a miss: a value that is not a vector, maps included,
  // gives the Int 0, while a vector read outside its range gives Null. A null payload and an empty
  // text count as vectors of size zero and so give Null.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KivVariant e = c.v.elementAt(c.index);
    EXPECT_EQ(e.type(), c.type);
    EXPECT_EQ(element(e), c.text);
  }
  // A byte above 127 reads as a negative Char.
  EXPECT_EQ(KivVariant("\xE9").elementAt(0).rawInt(), -23);
  // The String element shares the vector's text.
  KivVariant sv = svec({"shared"});
  // Compares the records and not the characters, because a separate copy of the text would also
  // read "shared".
  EXPECT_EQ(sv.elementAt(0).stringRef().record(), sv.sVectorRef()[0].record());
}

// ---- setting ----

TEST(KivVariantElement, SetElementAtConvertsPerType) {
  // The vector keeps its type and the value is converted to fit. Int 66 goes into a String as the
  // byte 'B', Real 2.5 goes into an IVector as 3, and 300000000000 is capped at 2147483647, the
  // largest int.
  const struct Case {
    const char* name;
    KivVariant v;
    int index;
    KivVariant value;
    const char* expected;  // describe () after the write
  } cases[] = {
      {"String from a text", KivVariant("ab"), 0, KivVariant("z"), "String \"zb\""},
      {"String from an Int", KivVariant("ab"), 1, KivVariant(66), "String \"aB\""},
      {"Collection keeps the value", list({1, 2}), 0, KivVariant("x"), "Collection {x,2}"},
      {"LVector from a text", bits({0, 0}), 1, KivVariant("yes"), "LVector {0,1}"},
      {"SVector from an Int", svec({"a"}), 0, KivVariant(7), "SVector {7}"},
      {"IVector capped above", ivec({1}), 0, KivVariant(int64_t(300000000000LL)),
       "IVector {2147483647}"},
      {"IVector from a negative", ivec({1}), 0, KivVariant(-5), "IVector {-5}"},
      {"IVector from a Real", ivec({1}), 0, KivVariant(2.5), "IVector {3}"},
      {"RVector from an Int", rvec({1.5}), 0, KivVariant(2), "RVector {2}"},
      {"DateVector from a Date", dvec({1999}), 0, KivVariant(dateOf(2024)), "DateVector {D2024}"},
      {"Vector through its element type", dates({2001, 2002}), 0, KivVariant(dateOf(1990)),
       "Vector {D1990,D2002}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KivVariant v = c.v;
    KivVariant before = v;  // shares the payload
    // The text has to be taken before the write. Describing the second reference afterwards alone
    // could not show whether the write had reached the shared payload.
    std::string old = describe(before);
    EXPECT_TRUE(v.setElementAt(c.index, c.value));
    EXPECT_EQ(describe(v), c.expected);
    EXPECT_EQ(describe(before), old);  // the write detached first
  }
}

TEST(KivVariantElement, SetElementAtRefusesBadIndicesAndTypes) {
  // The index must lie from 0 to size - 1, so an index equal to the size is refused here. Growing
  // is left to resizeSetElementAt(), which takes the same index and succeeds.
  const struct Case {
    const char* name;
    KivVariant v;
    int index;
  } cases[] = {
      {"String past the end", KivVariant("ab"), 2},
      {"Collection before the start", list({1}), -1},
      {"LVector past the end", bits({1}), 1},
      {"SVector null", KivVariant(KivStringVector()), 0},
      {"IVector past the end", ivec({1, 2}), 2},
      {"RVector far past the end", rvec({1}), INT_MAX},
      {"DateVector empty", dvec({}), 0},
      {"Vector past the end", dates({2000}), 1},
      {"NullVector past its count", nullVector(2), 2},
      {"NullVector without a count", nullVector(-1), 0},
      {"NullVector with a count no vector has", nullVector(-7), 0},
      {"Int", KivVariant(5), 0},
      {"Map", map({{"a", 1}}), 0},
      {"Null", KivVariant(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KivVariant v = c.v;
    std::string old = describe(v);
    // An Int is a value a NullVector can take, so the NullVector rows fail because of their index
    // or count and not because of the value.
    EXPECT_FALSE(v.setElementAt(c.index, KivVariant(1)));
    // A refused write must leave both type and elements alone; a NullVector may not have turned
    // into an IVector on the way to failing.
    EXPECT_EQ(describe(v), old);
  }
}

TEST(KivVariantElement, NullVectorTakesTheFirstTypeWritten) {
  KivVariant v = nullVector(3);
  // Writing Null succeeds although nothing happens, since a NullVector already reads as Null at
  // each index in range.
  EXPECT_TRUE(v.setElementAt(0, KivVariant()));  // Null: nothing changes
  EXPECT_EQ(describe(v), "NullVector 3");
  // The first value that is not Null decides the type. Int 7 turns the three Nulls into an IVector
  // of the same size, with 0 in the places not written.
  EXPECT_TRUE(v.setElementAt(0, KivVariant(7)));
  EXPECT_EQ(describe(v), "IVector {7,0,0}");

  const struct Case {
    KivVariant value;
    const char* expected;
  } cases[] = {
      {KivVariant("s"), "SVector {null,s}"},
      {KivVariant(1.5), "RVector {0,1.5}"},
      {KivVariant(true), "LVector {0,1}"},
      {KivVariant::inlineValue(KV_Char, 'c'), "String \"0c\""},
      {KivVariant(dateOf(2000)), "DateVector {D0,D2000}"},
      {KivVariant(KivImage()), "Vector {Image,Image}"},
  };
  // Writing at index 1 leaves index 0 to show the fill of the new type: a null string, 0, a clear
  // bit, a NUL byte, the zero date or an empty image. Images have no typed vector, so they end up
  // in an abstract Vector.
  for (const Case& c : cases) {
    KivVariant n = nullVector(2);
    EXPECT_TRUE(n.setElementAt(1, c.value));
    EXPECT_EQ(describe(n), c.expected);
  }
  // A value whose type has no vector leaves the NullVector as it was.
  KivVariant n = nullVector(2);
  // The refusal must come before the change of type, or the count would be lost.
  EXPECT_FALSE(n.setElementAt(0, map({})));
  EXPECT_EQ(describe(n), "NullVector 2");
}

// The value argument may be the variant being written or something inside it. The write must
// therefore keep hold of the old value before it detaches, resizes or stores, or a list could end
// up containing itself.
TEST(KivVariantElement, WritesMayReadTheValueItself) {
  KivVariant c = list({1, 2});
  EXPECT_TRUE(c.setElementAt(0, c));
  EXPECT_EQ(describe(c), "Collection {Collection {1,2},2}");
  KivVariant g = list({1, 2});
  // The argument is an element of the list that is being grown. Going from 2 to 41 elements can
  // move the storage, so the value 2 must be secured before the resize.
  EXPECT_TRUE(g.resizeSetElementAt(40, g.collectionRef()[1]));
  EXPECT_EQ(g.vectorSize(), 41);
  EXPECT_EQ(element(g.elementAt(40)), "2");
  KivVariant a = list({1});
  // What gets appended is the list as it was before the call: {1} becomes {1,{1}}, with no cycle.
  EXPECT_TRUE(a.appendElement(a));
  EXPECT_EQ(describe(a), "Collection {1,Collection {1}}");
  KivVariant i = list({1});
  EXPECT_TRUE(i.insertElementAt(0, i));
  EXPECT_EQ(describe(i), "Collection {Collection {1},1}");
}

// ---- growing ----

TEST(KivVariantElement, ResizeSetElementAtGrowsWithTheTypesFill) {
  // An index past the end grows the vector to index + 1 elements and fills the gap. With "ab" and
  // index 4 the size becomes 5, bytes 2 and 3 are NUL and byte 4 is 'z'.
  const struct Case {
    const char* name;
    KivVariant v;
    int index;
    KivVariant value;
    const char* expected;
  } cases[] = {
      {"SVector with null strings", svec({"a"}), 4, KivVariant("z"),
       "SVector {a,null,null,null,z}"},
      {"String with NUL bytes", KivVariant("ab"), 4, KivVariant::inlineValue(KV_Char, 'z'),
       "String \"ab00z\""},
      {"null String", KivVariant(KivString()), 1, KivVariant("q"), "String \"0q\""},
      {"Collection with Null", list({}), 2, KivVariant(5), "Collection {Null,Null,5}"},
      {"LVector with clear bits", bits({1}), 3, KivVariant(true), "LVector {1,0,0,1}"},
      {"IVector with 0", ivec({1}), 2, KivVariant(9), "IVector {1,0,9}"},
      {"null IVector", KivVariant(NumVector<int>()), 1, KivVariant(9), "IVector {0,9}"},
      {"RVector with 0.0", rvec({1}), 1, KivVariant(2), "RVector {1,2}"},
      {"DateVector with the zero date", dvec({1999}), 2, KivVariant(dateOf(2000)),
       "DateVector {D1999,D0,D2000}"},
      {"Vector through its resizeSetAt", dates({2001}), 2, KivVariant(dateOf(2003)),
       "Vector {D2001,D0,D2003}"},
      {"in range: only the element", ivec({1, 2, 3}), 1, KivVariant(7), "IVector {1,7,3}"},
      {"NullVector with Null", nullVector(2), 4, KivVariant(), "NullVector 5"},
      {"NullVector with Null in range", nullVector(2), 1, KivVariant(), "NullVector 2"},
      {"NullVector without a count", nullVector(-1), 0, KivVariant(), "NullVector 1"},
      {"NullVector typed and grown", nullVector(1), 2, KivVariant(7), "IVector {0,0,7}"},
  };
  // The NullVector rows show that a Null value can raise the count but never lowers it: index 4
  // turns count 2 into 5, while index 1 leaves it at 2. A typed value converts and grows in one
  // call, so count 1 with 7 at index 2 gives {0,0,7}.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KivVariant v = c.v;
    KivVariant before = v;
    std::string old = describe(before);
    EXPECT_TRUE(v.resizeSetElementAt(c.index, c.value));
    EXPECT_EQ(describe(v), c.expected);
    EXPECT_EQ(describe(before), old);
  }
  // The count -3 is refused although -1 is accepted in the table above, because -1 alone among the
  // negative counts tested stands for "no count yet".
  for (KivVariant bad : {KivVariant(5), map({}), nullVector(-3)}) {
    EXPECT_FALSE(bad.resizeSetElementAt(0, KivVariant(1)));
  }
  KivVariant v = ivec({1});
  EXPECT_FALSE(v.resizeSetElementAt(-1, KivVariant(1)));
  EXPECT_FALSE(v.resizeSetElementAt(INT_MAX, KivVariant(1)));  // INT_MAX + 1 elements
  // One check covers both refusals above, as either of them changing the vector would show here.
  EXPECT_EQ(describe(v), "IVector {1}");
  KivVariant n = nullVector(1);
  // Index 3 would also need growth. The count staying at 1 shows that a value without a vector
  // type is turned down before the NullVector is enlarged.
  EXPECT_FALSE(n.resizeSetElementAt(3, map({})));
  EXPECT_EQ(describe(n), "NullVector 1");
}

TEST(KivVariantElement, AppendElement) {
  // Appending to a NullVector adds one to its count and ignores the value, so unlike
  // setElementAt() it does not take on a type: count 2 plus the Int 1 is still a NullVector, of
  // count 3. Without a count, it starts from zero.
  const struct Case {
    const char* name;
    KivVariant v;
    KivVariant value;
    const char* expected;
  } cases[] = {
      {"IVector capped", ivec({1}), KivVariant(int64_t(300000000000LL)),
       "IVector {1,2147483647}"},
      {"null IVector", KivVariant(NumVector<int>()), KivVariant(3), "IVector {3}"},
      {"String", KivVariant("a"), KivVariant("b"), "String \"ab\""},
      {"String from a long text: NUL", KivVariant("a"), KivVariant("bc"), "String \"a0\""},
      {"Collection", list({1}), KivVariant("x"), "Collection {1,x}"},
      {"null Collection", KivVariant(KivVariantVector()), KivVariant(1), "Collection {1}"},
      {"LVector", bits({0}), KivVariant(1), "LVector {0,1}"},
      {"SVector", svec({"a"}), KivVariant(1.5), "SVector {a,1.5}"},
      {"RVector", rvec({}), KivVariant("2.5"), "RVector {2.5}"},
      {"DateVector", dvec({}), KivVariant(dateOf(1)), "DateVector {D1}"},
      {"Vector", dates({5}), KivVariant(dateOf(6)), "Vector {D5,D6}"},
      {"NullVector counted", nullVector(2), KivVariant(1), "NullVector 3"},
      {"NullVector without a count", nullVector(-1), KivVariant("x"), "NullVector 1"},
  };
  // A text becomes a Char when it is one byte long. "bc" is longer, so a NUL is appended, shown as
  // "a0"; the call still returns true.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KivVariant v = c.v;
    KivVariant before = v;
    std::string old = describe(before);
    EXPECT_TRUE(v.appendElement(c.value));
    EXPECT_EQ(describe(v), c.expected);
    EXPECT_EQ(describe(before), old);
  }
  // None of these can take one more element: three are not vectors, and the last has a count that
  // cannot be raised without overflowing an int.
  for (KivVariant bad : {KivVariant(5), map({}), KivVariant(), nullVector(INT_MAX)}) {
    EXPECT_FALSE(bad.appendElement(KivVariant(1)));
  }
}

TEST(KivVariantElement, InsertElementAt) {
  // The index may equal the size, which inserts at the end, so the valid range is one wider than
  // for setElementAt(). A NullVector again just counts up and keeps its type.
  const struct Case {
    const char* name;
    KivVariant v;
    int index;
    KivVariant value;
    const char* expected;
  } cases[] = {
      {"String", KivVariant("ac"), 1, KivVariant("b"), "String \"abc\""},
      {"Collection", list({1, 3}), 1, KivVariant(2), "Collection {1,2,3}"},
      {"LVector", bits({1, 0}), 1, KivVariant(true), "LVector {1,1,0}"},
      {"SVector at the end", svec({"a"}), 1, KivVariant("b"), "SVector {a,b}"},
      {"IVector at the start", ivec({2}), 0, KivVariant(1), "IVector {1,2}"},
      {"null IVector", KivVariant(NumVector<int>()), 0, KivVariant(1), "IVector {1}"},
      {"RVector", rvec({1, 3}), 1, KivVariant(2), "RVector {1,2,3}"},
      {"DateVector", dvec({1, 3}), 1, KivVariant(dateOf(2)), "DateVector {D1,D2,D3}"},
      {"Vector", dates({1, 3}), 1, KivVariant(dateOf(2)), "Vector {D1,D2,D3}"},
      {"NullVector", nullVector(2), 2, KivVariant(1), "NullVector 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KivVariant v = c.v;
    KivVariant before = v;
    std::string old = describe(before);
    EXPECT_TRUE(v.insertElementAt(c.index, c.value));
    EXPECT_EQ(describe(v), c.expected);
    EXPECT_EQ(describe(before), old);
  }
  const struct Bad {
    KivVariant v;
    int index;
  } bad[] = {
      {KivVariant("ab"), 3}, {list({}), 1},      {bits({1}), -1}, {ivec({1}), 2},
      {dates({1}), 2},       {nullVector(1), 2}, {KivVariant(1), 0},
  };
  // The vector rows use an index below zero or one above the size, the nearest values that must
  // fail; for "ab" that is 3, since 2 would append. The last row fails for its type, although its
  // index is 0.
  for (const Bad& b : bad) {
    KivVariant v = b.v;
    std::string old = describe(v);
    // These rows have no name, so the old text is printed to tell which one failed.
    EXPECT_FALSE(v.insertElementAt(b.index, KivVariant(1))) << old;
    EXPECT_EQ(describe(v), old);
  }
}

// ---- cutting ----

TEST(KivVariantElement, VectorMid) {
  // A count of -1 means up to the end, and a larger count than there are elements pads with the
  // type's fill: {1,2,3} from 2 with count 3 gives {3,0,0}. A start past the end with -1 gives an
  // empty vector of the same type.
  const struct Case {
    const char* name;
    KivVariant v;
    int start, count;
    const char* expected;
  } cases[] = {
      {"IVector to the end", ivec({1, 2, 3}), 1, -1, "IVector {2,3}"},
      {"IVector padded", ivec({1, 2, 3}), 2, 3, "IVector {3,0,0}"},
      {"IVector past the end", ivec({1}), 5, -1, "IVector {}"},
      {"Collection padded with Null", list({"a", "b", "c"}), 2, 3, "Collection {c,Null,Null}"},
      {"RVector", rvec({1, 2, 3}), 0, 2, "RVector {1,2}"},
      {"String", KivVariant("hello"), 1, 3, "String \"ell\""},
      {"String to the end", KivVariant("hello"), 1, -1, "String \"ello\""},
      {"LVector to the end", bits({1, 0, 1}), 1, -1, "LVector {0,1}"},
      {"SVector", svec({"a", "b", "c"}), 1, -1, "SVector {b,c}"},
      {"DateVector", dvec({1, 2, 3}), 0, 1, "DateVector {D1}"},
      {"Vector", dates({1, 2, 3}), 1, -1, "Vector {D2,D3}"},
      {"NullVector to the end", nullVector(5), 2, -1, "NullVector 3"},
      {"NullVector past its count", nullVector(5), 7, -1, "NullVector 0"},
      {"NullVector with a count", nullVector(1), 0, 10, "NullVector 10"},
      {"not a vector", KivVariant(5), 0, 1, "Int 0"},
      {"negative start", ivec({1, 2}), -1, 1, "Null "},
      {"negative start of a bit set", bits({1}), -40, 10, "Null "},
      {"count below -1", list({1}), 0, -2, "Null "},
  };
  // A NullVector is cut by arithmetic alone: count 5 from 2 to the end leaves 3, from 7 it stops
  // at 0, and an explicit count of 10 is taken as it is. Bad arguments give Null, while a value
  // that is not a vector gives the Int 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(describe(c.v.vectorMid(c.start, c.count)), c.expected);
  }
}

// ---- lookup by index or key ----

TEST(KivVariantElement, IndexAt) {
  // The ok flag and a Null result mean different things. An absent map key is a successful lookup
  // that yields Null; a vector index out of range yields Null with ok false.
  const struct Case {
    const char* name;
    KivVariant v, index;
    bool ok;
    const char* expected;  // element () of the result
  } cases[] = {
      {"1-based", svec({"x", "y"}), KivVariant(1), true, "x"},
      {"index 0", svec({"x", "y"}), KivVariant(0), false, "Null"},
      {"past the end", svec({"x", "y"}), KivVariant(3), false, "Null"},
      {"index from a text", svec({"x", "y"}), KivVariant("2"), true, "y"},
      {"index from a rounded Real", svec({"x", "y"}), KivVariant(1.6), true, "y"},
      {"index not a number", ivec({1}), KivVariant(list({})), false, "Null"},
      {"huge index", ivec({1}), KivVariant(int64_t(1) << 40), false, "Null"},
      {"negative index", ivec({1}), KivVariant(-1), false, "Null"},
      {"map key", map({{"k", 5}}), KivVariant("k"), true, "5"},
      {"map key from a number", map({{"1", "one"}}), KivVariant(1), true, "one"},
      {"absent key", map({{"k", 5}}), KivVariant("j"), true, "Null"},
      {"map without payload", KivVariant(KivVariantMap()), KivVariant("k"), true, "Null"},
      {"not a vector", KivVariant(5), KivVariant(1), false, "Null"},
  };
  // The type of the container decides how the index is read. A map turns a number into a text key,
  // so 1 finds "1"; a vector turns a text or Real into a number, so "2" and 1.6, rounded to 2,
  // both reach the second element.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as the opposite of the expected flag, so the check fails if indexAt() leaves it
    // unwritten.
    bool ok = !c.ok;
    KivVariant r = c.v.indexAt(c.index, &ok);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(element(r), c.expected);
  }
  // A String key over a list of maps looks up every map.
  KivVariant rows = list({map({{"k", 5}}), KivVariant(3), map({{"j", 1}}), KivVariant(KivVariantMap())});
  bool ok = false;
  // The result has one entry per row of the list. The Int 3, the map without "k" and the map
  // without payload each give Null in their place, so positions still match the rows.
  KivVariant column = rows.indexAt(KivVariant("k"), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(describe(column), "Collection {5,Null,Null,Null}");
  // A number over the same list is a 1-based index.
  EXPECT_EQ(element(rows.indexAt(KivVariant(2))), "3");
}

// ---- building vectors ----

TEST(KivVariantElement, Vectorize) {
  // Repeats one converted value n times. Zero elements give an empty vector of the requested type,
  // but a negative count gives Null, as does a target that is no vector or an abstract Vector for
  // an element type that has none, such as Int.
  const struct Case {
    const char* name;
    KivVariant v;
    int type, n;
    const char* expected;
  } cases[] = {
      {"Int as strings", KivVariant(7), KV_SVector, 3, "SVector {7,7,7}"},
      {"Int as characters", KivVariant(65), KV_String, 2, "String \"AA\""},
      {"Real rounded", KivVariant(2.5), KV_IVector, 2, "IVector {3,3}"},
      {"Int capped", KivVariant(int64_t(1) << 40), KV_IVector, 1, "IVector {2147483647}"},
      {"Real", KivVariant(2.5), KV_RVector, 1, "RVector {2.5}"},
      {"true bits", KivVariant(1), KV_LVector, 3, "LVector {1,1,1}"},
      {"false bits", KivVariant(0), KV_LVector, 2, "LVector {0,0}"},
      {"copies in a list", KivVariant("x"), KV_Collection, 2, "Collection {x,x}"},
      {"NullVector", KivVariant(1), KV_NullVector, 4, "NullVector 4"},
      {"abstract vector", KivVariant(dateOf(2000)), KV_Vector, 2, "Vector {D2000,D2000}"},
      {"no vector for the type", KivVariant(1), KV_Vector, 2, "Null "},
      {"not a vector type", KivVariant(1), KV_Map, 2, "Null "},
      {"negative count", KivVariant(1), KV_IVector, -1, "Null "},
      {"no elements", KivVariant(1), KV_IVector, 0, "IVector {}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(describe(c.v.vectorize(c.type, c.n)), c.expected);
  }
  // Dates go to seconds by local time and back by universal time.
  KivDate d = dateOf(2000);
  // Asking for a DateVector takes the path through seconds, whereas KV_Vector in the table above
  // keeps the date as it is.
  KivVariant dv = KivVariant(d).vectorize(KV_DateVector, 2);
  // Type and size are asserted, not just expected, because the lines below read element 1 through
  // the typed reference.
  ASSERT_EQ(dv.type(), KV_DateVector);
  ASSERT_EQ(dv.vectorSize(), 2);
  // The expected date makes the same round trip as the code under test. Comparing with d itself
  // would fail wherever the zone offset moves the hour.
  KivDate expected(d.to_time_t());
  EXPECT_EQ(dv.dateVectorRef()[1].year, expected.year);
  EXPECT_EQ(dv.dateVectorRef()[1].hour, expected.hour);
}

TEST(KivVariantElement, CreateDefaultVectorOf) {
  // Maps an element type to the vector that holds it: KV_Variant gives a Collection, and KV_Null a
  // NullVector. KV_Collection and KV_Map have none and give Null. A negative count is treated as
  // zero here, unlike in vectorize().
  const struct Case {
    int elementType, n;
    bool initialise;
    const char* expected;
  } cases[] = {
      {KV_Int, 4, true, "IVector {0,0,0,0}"},
      {KV_Int, 2, false, "IVector {0,0}"},  // filled all the same
      {KV_Null, 2, false, "NullVector 2"},
      {KV_Char, 3, true, "String \"000\""},
      {KV_Variant, 2, true, "Collection {Null,Null}"},
      {KV_Logical, 3, true, "LVector {0,0,0}"},
      {KV_String, 2, true, "SVector {null,null}"},
      {KV_Real, 1, false, "RVector {0}"},
      {KV_Date, 1, true, "DateVector {D0}"},
      {KV_Date, 0, true, "DateVector {}"},
      {KV_Int, -3, true, "IVector {}"},
      {KV_Map, 2, true, "Null "},
      {KV_Collection, 2, true, "Null "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(describe(KivVariant::createDefaultVectorOf(c.elementType, c.n, c.initialise)),
              c.expected);
  }
  KivVariant images = KivVariant::createDefaultVectorOf(KV_Image, 2, true);
  ASSERT_EQ(images.type(), KV_Vector);
  // The abstract Vector carries its element type itself, so it is checked separately from the
  // value's own type.
  EXPECT_EQ(images.elementType(), KV_Image);
  EXPECT_EQ(images.vectorSize(), 2);
}

TEST(KivVariantElement, ConvertToVectorOf) {
  // The number of elements is kept even when one cannot be converted: "x" becomes the Int 0 and
  // does not drop out or fail the call. Dates asked for as dates keep their year.
  const struct Case {
    const char* name;
    KivVariant v;
    int type;
    const char* expected;
  } cases[] = {
      {"to reals", ivec({1, 2}), KV_Real, "RVector {1,2}"},
      {"to strings", ivec({1, 2}), KV_String, "SVector {1,2}"},
      {"to integers", svec({"1", "x"}), KV_Int, "IVector {1,0}"},
      {"to a list", ivec({1}), KV_Variant, "Collection {1}"},
      {"dates stay dates", dvec({2000, 2001}), KV_Date, "DateVector {D2000,D2001}"},
      {"to no vector", ivec({1}), KV_Map, "Null "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(describe(c.v.convertToVectorOf(c.type)), c.expected);
  }
  // Element types held by abstract vectors: each element converted.
  KivVariant texts = svec({"2020-01-01", "x"});
  KivVariant images = texts.convertToVectorOf(KV_Image);
  ASSERT_EQ(images.type(), KV_Vector);
  EXPECT_EQ(images.elementType(), KV_Image);
  // Neither text is an image, yet both places are still there.
  EXPECT_EQ(images.vectorSize(), 2);
}

// ---- chemicals through their table ----

const KivString& textOf(const void* p) { return *static_cast<const KivString*>(p); }

// An abstract vector of stand-in chemicals (their texts).
class TextVector : public KivAbstractVector {
public:
  // The texts behind the abstract interface. Reads use items[i] and writes use items.r(i).
  GVector<KivString> items;

  // Starts with n default texts, which print as nothing. This is what fills the unwritten places
  // when a NullVector becomes a Vector of chemicals.
  explicit TextVector(int n) : KivAbstractVector(KV_Chemical), items(n) {}
  KivAbstractVector* makeCopy() const override {
    // Size 0 is enough, as the assignment on the next line replaces the contents and brings the
    // size with it.
    TextVector* c = new TextVector(0);
    c->items = items;
    return c;
  }
  // The second level of copy-on-write: after makeCopy() the two objects may still share the
  // storage of items, and this gives the object its own before a write.
  void unlink() override { items.unlink(); }
  // Builds an owned chemical and overwrites its text. The cast is valid because createEmpty() gets
  // its object from the installed table, whose first entry makes a KivString. The index must be in
  // range.
  KivVariant at(int i) const override {
    KivVariant v = KivVariant::createEmpty(KV_Chemical);
    *static_cast<KivString*>(v.ownedPtr()) = items[i];
    return v;
  }
  // The new vector is wrapped in a counted pointer at once, and the returned value takes over from
  // there.
  KivVariant mid(int start, int n) const override {
    TextVector* m = new TextVector(0);
    m->items = items.mid(start, n);
    return KivVariant(URefPointer<KivAbstractVector>(m));
  }
  // Does not grow, so i must already be in range. The value is stored as its text whatever its
  // type, which lets a plain String such as "N" be written as a chemical.
  void qSetAt(int i, const KivVariant& v) override { items.r(i) = v.toString(); }
  void setAll(const KivVariant& v) override { items.setAll(v.toString()); }
  void resizeSetAt(int i, const KivVariant& v) override {
    // Without this step the write below would land outside the storage. With size 1 and i = 3 the
    // vector grows to 4, places 1 and 2 hold null strings and place 3 takes the value.
    if (i >= items.size()) items.resizeDataSafe(i + 1, KivString());
    items.r(i) = v.toString();
  }
  void insertAt(int i, const KivVariant& v) override { items.insertAt(i, v.toString(), 1); }
  int size() const override { return items.size(); }
  void remove(int i, int n) override { items.remove(i, n); }
};

// The entries are matched by position, so their order must follow the declaration of
// KivForeignType. The first three must agree on the object type, since what the first two create
// the third deletes as a KivString. The two stream entries and the one taking a text and a kind do
// nothing and return false.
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
      *static_cast<KivString*>(p) = v.toString();
      // The text of the value is taken as it comes, so the conversion reports success even if that
      // text is empty.
      return true;
    },
    [](const void* a, const void* b) { return textOf(a).compare(textOf(b)); },
    [](int n) -> KivAbstractVector* { return new TextVector(n); },
};

// The table is shared by the whole process, so it is installed before each test and taken out
// again after. Locals of a test body are destroyed before TearDown() runs, so chemicals are
// released while the table is still in place.
class ChemicalElementTable : public ::testing::Test {
protected:
  // A failed assertion here keeps the test body from running, which could not create chemicals
  // without the table.
  void SetUp() override { ASSERT_TRUE(KivForeignType::install(KV_Chemical, &fakeChemical)); }
  void TearDown() override { KivForeignType::install(KV_Chemical, nullptr); }
};

TEST_F(ChemicalElementTable, VectorsOfChemicals) {
  KivVariant c = KivVariant::createEmpty(KV_Chemical);
  *static_cast<KivString*>(c.ownedPtr()) = KivString("CCO");
  // The chemical names no vector class itself; the last entry of the table supplies a TextVector
  // of the asked size.
  KivVariant two = c.vectorize(KV_Vector, 2);
  EXPECT_EQ(describe(two), "Vector {CCO,CCO}");
  EXPECT_EQ(two.elementAt(0).type(), KV_Chemical);

  // A NullVector becomes a Vector of chemicals.
  KivVariant n = nullVector(2);
  // Index 0 was not written and holds an empty text, hence nothing before the comma below.
  EXPECT_TRUE(n.setElementAt(1, c));
  EXPECT_EQ(describe(n), "Vector {,CCO}");

  // Writes through a shared Vector detach it at both levels.
  KivVariant copy = two;
  // The first write has to separate the variant from its copy; the append then works on a vector
  // that is no longer shared. Checking the copy after both shows that neither reached it.
  EXPECT_TRUE(two.setElementAt(0, KivVariant("N")));
  EXPECT_TRUE(two.appendElement(KivVariant("O")));
  EXPECT_EQ(describe(two), "Vector {N,CCO,O}");
  EXPECT_EQ(describe(copy), "Vector {CCO,CCO}");

  // Starts from an SVector, so the target Vector comes from the table and each text is converted
  // into it in order.
  KivVariant converted = svec({"C", "N"}).convertToVectorOf(KV_Chemical);
  EXPECT_EQ(describe(converted), "Vector {C,N}");
}

}  // namespace kivvariant_element_test
