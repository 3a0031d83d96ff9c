// Tests of the KivVariant core: type names both ways, empty values, how
// copies keep or share each kind of payload, destroy and self-assignment,
// defined, the type-code queries, and the list and map of variants.
#include "base/values/kivvariant.h"

#include <gtest/gtest.h>

#include <cstring>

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
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "base/values/sparsevector.h"
#include "base/values/umatrix.h"

namespace kivvariant_test {

// The 8 payload bytes, the first field of a value.
bool samePayload(const KivVariant& a, const KivVariant& b) {
  // For a shared type the payload is a pointer, so equal bytes mean the same object and not just
  // equal contents.
  return std::memcmp(&a, &b, 8) == 0;
}

KivVariantMap mapOf(const char* key, const KivVariant& value) {
  KivVariantMap m;
  m[key] = value;
  return m;
}

// Holds 1 to n: ivector(3) is 1, 2, 3.
NumVector<int> ivector(int n) {
  NumVector<int> v(n);
  for (int i = 0; i < n; ++i) v.r(i) = i + 1;
  return v;
}

// ---- names ----

TEST(KivVariantNames, TablesHoldThirtyOneNamesAndANull) {
  struct Case {
    int code;
    const char* name;
    const char* full;
  } cases[] = {
      {0, "Null", "Null"},           {1, "String", "String"},
      {2, "Int", "Integer"},         {3, "Real", "Real"},
      {5, "LVector", "Logical Vector"}, {9, "Regexp", "Regular Expression"},
      {12, "IVector", "Integer Vector"}, {15, "SparseRVector", "Sparse Real Vector"},
      {18, "Enum", "Enumeration"},   {20, "Char", "Character"},
      {23, "Molob", "Molecular Object"}, {25, "NullVector", "Null Vector"},
      {27, "XRVector", "Extended Real Vector"}, {28, "Date", "Date and Time"},
      {29, "DateVector", "Date and Time Vector"}, {30, "Map", "String Map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_STREQ(KivVariant::typeName(c.code).c_str(), c.name);
    EXPECT_STREQ(KivVariant::typeFullName(c.code).c_str(), c.full);
  }
  // 31 is the first code past the last type. The lookups give the null string, and the tables
  // themselves have a null pointer as an extra entry at that index.
  EXPECT_TRUE(KivVariant::typeName(31).isNull());
  EXPECT_TRUE(KivVariant::typeFullName(31).isNull());
  EXPECT_EQ(KivVariant::typeNames[31], nullptr);
  EXPECT_EQ(KivVariant::typeFullNames[31], nullptr);
}

// An unknown name gives 0, the code of Null, so code 0 would pass even if its name were not found.
// For the other codes the loop also shows that no two names are the same, for short names even
// when case is ignored.
TEST(KivVariantNames, EveryNameLooksUpItsOwnCode) {
  for (int code = 0; code < KV_TypeCount; ++code) {
    SCOPED_TRACE(code);
    KivString name = KivVariant::typeName(code);
    EXPECT_EQ(KivVariant::typeFromName(name), code);
    EXPECT_EQ(KivVariant::typeFromName(name.asUpper()), code);
    EXPECT_EQ(KivVariant::typeFromFullName(KivVariant::typeFullName(code)), code);
  }
}

TEST(KivVariantNames, ShortNamesIgnoreCaseFullNamesDoNot) {
  // The two lookups do not fall back on each other: IVector is unknown as a full name, and Integer
  // Vector as a short one. A text that is not found gives 0.
  struct Case {
    const char* text;
    int byName;
    int byFullName;
  } cases[] = {
      {"IVector", 12, 0},  {"ivector", 12, 0},         {"IVECTOR", 12, 0},
      {"Integer Vector", 0, 12}, {"integer vector", 0, 0}, {"", 0, 0},
      {"Vectors", 0, 0},   {"map", 30, 0},             {"String Map", 0, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(KivVariant::typeFromName(c.text), c.byName);
    EXPECT_EQ(KivVariant::typeFromFullName(c.text), c.byFullName);
  }
}

// ---- construction and empty values ----

TEST(KivVariantConstruct, ConstructorsSetTypeAndClearTheQualifier) {
  // The literal "text" needs a constructor for const char*: without one, C++ would prefer the
  // built-in conversion from pointer to bool over the one to KivString and make a Logical.
  // Default-built containers keep their type, whereas a null KivAbstractVector pointer gives
  // KV_Null.
  struct Case {
    KivVariant v;
    KivVariantType type;
  } cases[] = {
      {KivVariant(), KV_Null},
      {KivVariant(KivString("a")), KV_String},
      {KivVariant("text"), KV_String},
      {KivVariant(7), KV_Int},
      {KivVariant(int64_t(1) << 40), KV_Int},
      {KivVariant(2.5), KV_Real},
      {KivVariant(true), KV_Logical},
      {KivVariant(KivBitSet(3)), KV_LVector},
      {KivVariant(KivStringVector()), KV_SVector},
      {KivVariant(NumVector<int>()), KV_IVector},
      {KivVariant(NumVector<double>()), KV_RVector},
      {KivVariant(SparseVector<int, int>()), KV_SparseIVector},
      {KivVariant(SparseVector<int, double>()), KV_SparseRVector},
      {KivVariant(UMatrix<int>()), KV_IMatrix},
      {KivVariant(UMatrix<double>()), KV_RMatrix},
      {KivVariant(KivDateVector()), KV_DateVector},
      {KivVariant(KivDate()), KV_Date},
      {KivVariant(KivVariantVector()), KV_Collection},
      {KivVariant(KivVariantMap()), KV_Map},
      {KivVariant(KivImage()), KV_Image},
      {KivVariant(KivRegex(KivString("a+"), 0)), KV_Regexp},
      {KivVariant(URefPointer<KivAbstractVector>()), KV_Null},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(c.v.type(), c.type);
    EXPECT_EQ(c.v.qualifier(), 0);
  }
  EXPECT_EQ(KivVariant(7).rawInt(), 7);
  EXPECT_EQ(KivVariant(true).rawInt(), 1);
  EXPECT_STREQ(KivVariant("text").stringRef().c_str(), "text");
}

TEST(KivVariantConstruct, SharedArgumentsAreSharedNullStaysNull) {
  NumVector<int> iv = ivector(3);
  KivVariant v(iv);
  // One reference is held by iv and one by v; the vector data is not copied.
  EXPECT_EQ(iv.refCount(), 2);
  EXPECT_EQ(v.iVectorRef().data(), iv.data());
  // Braces are needed: with parentheses the line would declare a function named c.
  KivVariant c{KivVariantVector()};
  EXPECT_EQ(c.type(), KV_Collection);
  EXPECT_TRUE(c.collectionRef().isNull());
}

TEST(KivVariantConstruct, DateKeepsItsSevenBytes) {
  KivDate d;
  d.year = 2021;
  d.month = 4;
  d.day = 9;
  d.hour = 13;
  d.minute = 7;
  d.second = 59;
  // Not zero, so that the 0 read back below shows the byte was dropped and not carried along.
  d.spare = 0xAB;
  KivDate back = KivVariant(d).dateValue();
  EXPECT_EQ(back.year, 2021);
  EXPECT_EQ(back.month, 4);
  EXPECT_EQ(back.day, 9);
  EXPECT_EQ(back.hour, 13);
  EXPECT_EQ(back.minute, 7);
  EXPECT_EQ(back.second, 59);
  EXPECT_EQ(back.spare, 0);  // the eighth byte is not stored
}

TEST(KivVariantConstruct, CreateEmptyOfEveryCode) {
  // Types that cannot be made empty come back as Null, among them the matrices, Enum, Char, Vector
  // and Color, and so do the codes 31, 200 and -1, which are no types. The foreign types are left
  // to a test of their own.
  struct Case {
    int code;
    KivVariantType type;
  } cases[] = {
      {KV_Null, KV_Null},           {KV_String, KV_String},       {KV_Int, KV_Int},
      {KV_Real, KV_Real},           {KV_Collection, KV_Collection}, {KV_LVector, KV_LVector},
      {KV_Regexp, KV_Regexp},       {KV_Logical, KV_Logical},     {KV_SVector, KV_SVector},
      {KV_IVector, KV_IVector},     {KV_RVector, KV_RVector},
      {KV_SparseIVector, KV_SparseIVector}, {KV_SparseRVector, KV_SparseRVector},
      {KV_IMatrix, KV_Null},        {KV_RMatrix, KV_Null},        {KV_Enum, KV_Null},
      {KV_Variant, KV_Null},        {KV_Char, KV_Null},           {KV_Vector, KV_Null},
      {KV_Type, KV_Null},           {KV_Color, KV_Null},          {KV_NullVector, KV_NullVector},
      {KV_Image, KV_Image},         {KV_XRVector, KV_Null},       {KV_Date, KV_Date},
      {KV_DateVector, KV_DateVector}, {KV_Map, KV_Map},           {31, KV_Null},
      {200, KV_Null},               {-1, KV_Null},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    KivVariant v = KivVariant::createEmpty(c.code);
    EXPECT_EQ(v.type(), c.type);
    EXPECT_EQ(v.qualifier(), 0);
    EXPECT_EQ(v.vectorSize(), 0);
  }
  EXPECT_TRUE(KivVariant::createEmpty(KV_String).stringRef().isNull());
  EXPECT_EQ(KivVariant::createEmpty(KV_Int).rawInt(), 0);
  EXPECT_EQ(KivVariant::createEmpty(KV_Real).rawReal(), 0.0);
  EXPECT_EQ(KivVariant::createEmpty(KV_Logical).rawInt(), 0);
  // A NullVector holds its length as payload. The empty one stores -1, which vectorSize must not
  // pass on: the loop above expects 0.
  EXPECT_EQ(KivVariant::createEmpty(KV_NullVector).rawInt(), -1);
  EXPECT_TRUE(KivVariant::createEmpty(KV_Date).dateValue().isNull());
  EXPECT_TRUE(KivVariant::createEmpty(KV_Map).mapRef().isNull());
  EXPECT_TRUE(KivVariant::createEmpty(KV_LVector).bitSetRef().isNull());
  EXPECT_TRUE(KivVariant::createEmpty(KV_SparseRVector).sparseRVectorRef().isNull());
  // An empty Regexp and an empty Image still own an object, so these pointers can be followed.
  EXPECT_NE(KivVariant::createEmpty(KV_Regexp).regexPtr(), nullptr);
  EXPECT_EQ(KivVariant::createEmpty(KV_Image).imagePtr()->type, ImageTypeUnknown);
}

TEST(KivVariantConstruct, CreateEmptyND) {
  // The number is 0.0 as in an ordinary empty Real; the qualifier alone marks it as having no
  // value, and defined() goes by that. Int does not take the qualifier, and a code that cannot be
  // made empty still gives Null.
  KivVariant nd = KivVariant::createEmptyND(KV_Real);
  EXPECT_EQ(nd.type(), KV_Real);
  EXPECT_EQ(nd.qualifier(), DBSPEC_ND);
  EXPECT_EQ(nd.rawReal(), 0.0);
  KivVariant i = KivVariant::createEmptyND(KV_Int);
  EXPECT_EQ(i.type(), KV_Int);
  EXPECT_EQ(i.qualifier(), 0);
  EXPECT_EQ(KivVariant::createEmptyND(KV_Char).type(), KV_Null);
}

// Without an upper layer linked in, the foreign types have no table: they
// cannot be made, and nothing about them crashes.
TEST(KivVariantConstruct, ForeignTypesWithoutTablesGiveNull) {
  for (int code : {KV_Chemical, KV_Reaction, KV_Sequence, KV_Molob}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(KivForeignType::find(code), nullptr);
    KivVariant v = KivVariant::createEmpty(code);
    EXPECT_EQ(v.type(), KV_Null);
    EXPECT_FALSE(v.defined());
  }
  EXPECT_FALSE(KivForeignType::install(KV_String, nullptr));
  EXPECT_FALSE(KivForeignType::install(31, nullptr));
}

// ---- copies ----

TEST(KivVariantCopy, InlineValuesAndQualifiers) {
  KivVariant nd = KivVariant::createEmptyND(KV_Real);
  KivVariant copy(nd);
  EXPECT_EQ(copy.qualifier(), DBSPEC_ND);
  // Made as a copy and then overwritten, so the assignment has to replace the type and payload of
  // an existing value.
  KivVariant over = nd;
  over = KivVariant(5);
  EXPECT_EQ(over.type(), KV_Int);
  EXPECT_EQ(over.rawInt(), 5);

  // The Color is 4279246896, which does not fit a signed 32-bit int; narrowed to one it would read
  // back as -15720400. The negative Enum and Char check that the sign survives.
  struct Case {
    KivVariantType type;
    int64_t value;
  } cases[] = {{KV_Color, 0xFF102030}, {KV_Type, KV_Map}, {KV_Enum, -3}, {KV_Char, -5},
               {KV_NullVector, 12},    {KV_Logical, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    KivVariant v = KivVariant::inlineValue(c.type, c.value);
    KivVariant w(v);
    KivVariant a;
    a = v;
    EXPECT_EQ(w.type(), c.type);
    EXPECT_EQ(w.rawInt(), c.value);
    EXPECT_EQ(a.type(), c.type);
    EXPECT_EQ(a.rawInt(), c.value);
  }
}

TEST(KivVariantCopy, SharedPayloadsAreShared) {
  KivVariantVector list(2);
  KivStringVector strings;
  strings.append(KivString("x"));
  SparseVector<int, double> sparse;
  sparse.init(0, 0, 3, 0.0, false);
  KivDateVector dates(2);
  KivVariant values[] = {
      KivVariant("abc"),
      KivVariant(list),
      KivVariant(KivBitSet(10)),
      KivVariant(strings),
      KivVariant(ivector(2)),
      KivVariant(NumVector<double>(3, 1.5)),
      KivVariant(sparse),
      KivVariant(UMatrix<int>(2, 2)),
      KivVariant(UMatrix<double>(1, 3)),
      KivVariant(dates),
      KivVariant(mapOf("k", KivVariant(1))),
  };
  for (const KivVariant& v : values) {
    SCOPED_TRACE(v.type());
    KivVariant copy(v);
    EXPECT_TRUE(samePayload(copy, v));
    KivVariant assigned;
    assigned = v;
    EXPECT_TRUE(samePayload(assigned, v));
    EXPECT_EQ(copy.vectorSize(), v.vectorSize());
  }
  // Equal pointers alone do not show that the copy took a reference. The count does: without that
  // reference the first holder to go would free the payload under the other.
  KivVariant s("abc");
  KivVariant t(s);
  EXPECT_EQ(s.stringRef().useCount(), 2);
  KivVariant m(mapOf("k", KivVariant(1)));
  KivVariant n(m);
  EXPECT_EQ(m.mapRef().refCount(), 2);
}

TEST(KivVariantCopy, OwnedPayloadsAreCopies) {
  KivImage img;
  img.type = ImageTypePng;
  img.stringFields.append(KivString("name"));
  KivVariant values[] = {
      KivVariant(img),
      KivVariant(KivRegex(KivString("ab+c"), 0)),
      KivVariant::createEmpty(KV_Regexp),
  };
  for (const KivVariant& v : values) {
    SCOPED_TRACE(v.type());
    // On the heap, so the source can be destroyed while its copy lives on. A copy that kept the
    // same pointer would then read freed memory and free it a second time.
    KivVariant* source = new KivVariant(v);
    KivVariant copy(*source);
    EXPECT_NE(copy.ownedPtr(), source->ownedPtr());
    EXPECT_NE(copy.ownedPtr(), nullptr);
    delete source;
    // The copy is intact once its source is gone (checked under the
    // address sanitizer as well).
    if (copy.type() == KV_Image) {
      EXPECT_EQ(copy.imagePtr()->type, ImageTypePng);
      EXPECT_STREQ(copy.imagePtr()->stringFields[0].c_str(), "name");
    } else {
      EXPECT_STREQ(copy.regexPtr()->pattern().c_str(), v.regexPtr()->pattern().c_str());
    }
  }
}

TEST(KivVariantCopy, RegexpCopyIsRecompiled) {
  KivVariant v(KivRegex(KivString("b+"), 0));
  KivVariant copy(v);
  // An equal pattern text would not prove that the copy can match. The pattern b+ is found inside
  // abbbc, so match does not need the whole text to fit.
  EXPECT_TRUE(copy.regexPtr()->match(KivString("abbbc")));
  EXPECT_FALSE(copy.regexPtr()->match(KivString("ac")));
}

TEST(KivVariantCopy, SelfAssignmentKeepsTheOnlyReference) {
  KivVariant v(KivString("only"));
  // The count of 1 matters: an assignment that released the old payload before taking the new one
  // would free the string it is about to copy. A second holder would keep the string alive and
  // hide that.
  ASSERT_EQ(v.stringRef().useCount(), 1);
  KivVariant& alias = v;
  v = alias;
  EXPECT_STREQ(v.stringRef().c_str(), "only");
  EXPECT_EQ(v.stringRef().useCount(), 1);
}

TEST(KivVariantCopy, AssigningAnElementOfItsOwnList) {
  KivVariantVector list;
  list.append(KivVariant(KivString("inner")));
  KivVariant v(list);
  list = KivVariantVector();  // v holds the only reference
  // The right side lives inside the list that this assignment releases. The element must be taken
  // over before the list is let go, or it is gone when read.
  v = v.collectionRef()[0];
  EXPECT_EQ(v.type(), KV_String);
  EXPECT_STREQ(v.stringRef().c_str(), "inner");
}

TEST(KivVariantCopy, DestroyTwiceReleasesOnce) {
  NumVector<int> iv = ivector(4);
  KivVariant values[] = {KivVariant(iv), KivVariant("s"), KivVariant(KivImage()),
                         KivVariant(2.0), KivVariant(mapOf("a", KivVariant(1)))};
  for (KivVariant& v : values) {
    SCOPED_TRACE(v.type());
    KivVariantType t = v.type();
    v.destroy();
    // The first call leaves a zero payload, so this one finds nothing to release.
    v.destroy();
    EXPECT_EQ(v.type(), t);  // type and qualifier bytes are left
    EXPECT_EQ(v.rawInt(), 0);
    v.copyToEmptyFrom(KivVariant(3));
    EXPECT_EQ(v.type(), KV_Int);
  }
  // iv had two holders, itself and the first value. A second release by the repeated destroy would
  // have brought the count to 0 and freed data that iv still uses.
  EXPECT_EQ(iv.refCount(), 1);
}

TEST(KivVariantCopy, InlineValueRefusesPayloadTypes) {
  // A number stored under one of these types would later be taken for a pointer, and destroying
  // the value would try to release address 0x1234. Null is returned instead.
  for (KivVariantType t : {KV_String, KV_Collection, KV_Chemical, KV_Image, KV_Map}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(KivVariant::inlineValue(t, 0x1234).type(), KV_Null);
  }
  // KV_Variant is accepted as a type but carries no number, so the 9 is dropped.
  KivVariant any = KivVariant::inlineValue(KV_Variant, 9);
  EXPECT_EQ(any.type(), KV_Variant);
  EXPECT_EQ(any.rawInt(), 0);
  EXPECT_EQ(KivVariant(any).type(), KV_Variant);
}

TEST(KivVariantCopy, CodesAboveThirtyHoldNothing) {
  KivVariant bad = KivVariant::inlineValue(static_cast<KivVariantType>(77), 5);
  // Copying and destroying must cope with a code past the last type. The copy keeps the code 77
  // but not the number 5.
  KivVariant copy(bad);
  EXPECT_EQ(copy.type(), 77);
  EXPECT_EQ(copy.rawInt(), 0);
  copy.destroy();
}

// ---- queries ----

TEST(KivVariantQuery, Defined) {
  KivDate someDate;
  someDate.year = 2000;
  KivImage png;
  png.type = ImageTypePng;
  // Null and empty strings are both undefined, while a single blank is defined. Zero is a value
  // like others; a Real becomes undefined through its ND qualifier. An Image needs a known type,
  // and a Date must not be null. Default-built vectors and maps count as defined although they
  // hold nothing.
  struct Case {
    KivVariant v;
    bool defined;
  } cases[] = {
      {KivVariant(), false},
      {KivVariant(KivString()), false},
      {KivVariant(KivString("")), false},
      {KivVariant(KivString(" ")), true},
      {KivVariant::createEmptyND(KV_Real), false},
      {KivVariant(0.0), true},
      {KivVariant(0), true},
      {KivVariant(KivImage()), false},
      {KivVariant(png), true},
      {KivVariant(KivDate()), false},
      {KivVariant(someDate), true},
      {KivVariant(KivDateVector()), true},
      {KivVariant(KivVariantMap()), true},
      {KivVariant(NumVector<int>()), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.v.type());
    EXPECT_EQ(c.v.defined(), c.defined);
  }
}

TEST(KivVariantQuery, GuessColumnType) {
  // Combines the type of a column so far with that of one more cell. An Int and then a Real cell
  // take a Null column to Int and on to Real. A Null cell leaves the column as it is, and types
  // that do not mix give String. A Date cell on a Null column gives String too, so a column of
  // dates has to start as KV_Date.
  struct Case {
    int column, cell, result;
  } cases[] = {
      {KV_Int, KV_Real, KV_Real},       {KV_Real, KV_Int, KV_Real},
      {KV_Logical, KV_Int, KV_String},  {KV_Logical, KV_Logical, KV_Logical},
      {KV_Logical, KV_Null, KV_Logical}, {KV_Date, KV_Null, KV_Date},
      {KV_Null, KV_Int, KV_Int},        {KV_Int, KV_Int, KV_Int},
      {KV_String, KV_Int, KV_String},   {KV_Null, KV_Real, KV_Real},
      {KV_Date, KV_Real, KV_String},    {KV_Int, KV_String, KV_String},
      {KV_Null, KV_Date, KV_String},    {KV_Date, KV_Date, KV_Date},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.column << "," << c.cell);
    EXPECT_EQ(KivVariant::guessColumnType(c.column, c.cell), c.result);
  }
}

TEST(KivVariantQuery, VectorTypesAndTheirElements) {
  // vectorOf is the type that holds many values of the code: Int goes to IVector, Char to String,
  // Variant to Collection. Codes with no such type of their own get the general KV_Vector.
  // SparseIVector and IMatrix do not count as vectors.
  struct Case {
    int code;
    bool isVector;
    int vectorOf;
  } cases[] = {
      {KV_Null, false, KV_NullVector},     {KV_String, true, KV_SVector},
      {KV_Int, false, KV_IVector},         {KV_Real, false, KV_RVector},
      {KV_Collection, true, KV_Vector},    {KV_LVector, true, KV_Vector},
      {KV_Chemical, false, KV_Vector},     {KV_Logical, false, KV_LVector},
      {KV_SVector, true, KV_Vector},       {KV_IVector, true, KV_Vector},
      {KV_RVector, true, KV_Vector},       {KV_SparseIVector, false, KV_Vector},
      {KV_IMatrix, false, KV_Vector},      {KV_Variant, false, KV_Collection},
      {KV_Char, false, KV_String},         {KV_Vector, true, KV_Vector},
      {KV_NullVector, true, KV_Vector},    {KV_Date, false, KV_DateVector},
      {KV_DateVector, true, KV_Vector},    {KV_Map, false, KV_Vector},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(KivVariant::isVectorType(c.code), c.isVector);
    EXPECT_EQ(KivVariant::vectorType(c.code), c.vectorOf);
  }

  // The opposite direction, from a vector value to the type of its elements. NullVector answers
  // Null, as do values that are no vectors, so Null does not tell the two apart.
  struct Element {
    KivVariant v;
    KivVariantType element;
  } elements[] = {
      {KivVariant("ab"), KV_Char},
      {KivVariant(KivVariantVector()), KV_Variant},
      {KivVariant(KivBitSet()), KV_Logical},
      {KivVariant(KivStringVector()), KV_String},
      {KivVariant(NumVector<int>()), KV_Int},
      {KivVariant(NumVector<double>()), KV_Real},
      {KivVariant(KivDateVector()), KV_Date},
      {KivVariant(3), KV_Null},
      {KivVariant(KivVariantMap()), KV_Null},
      {KivVariant::inlineValue(KV_NullVector, 4), KV_Null},
  };
  for (const Element& e : elements) {
    SCOPED_TRACE(e.v.type());
    EXPECT_EQ(e.v.elementType(), e.element);
  }
}

TEST(KivVariantQuery, VectorSize) {
  KivVariantVector list(3);
  // A KivBitSet is measured in bits. A NullVector has its length as payload, with -1 read as 0.
  // The 3 by 3 matrix is no vector and gives 0, not 9.
  struct Case {
    KivVariant v;
    int size;
  } cases[] = {
      {KivVariant("abcd"), 4},
      {KivVariant(list), 3},
      {KivVariant(KivBitSet(70)), 70},
      {KivVariant(ivector(5)), 5},
      {KivVariant(NumVector<double>(2, 0.0)), 2},
      {KivVariant(KivDateVector(6)), 6},
      {KivVariant::inlineValue(KV_NullVector, 9), 9},
      {KivVariant::inlineValue(KV_NullVector, -1), 0},
      {KivVariant(UMatrix<int>(3, 3)), 0},
      {KivVariant(7), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v.type());
    EXPECT_EQ(c.v.vectorSize(), c.size);
  }
}

TEST(KivVariantQuery, AbstractVectorValues) {
  KivAbstractVector* av = KivAbstractVector::create(3, KV_IVector);
  ASSERT_NE(av, nullptr);
  URefPointer<KivAbstractVector> p(av);
  KivVariant v(p);
  EXPECT_EQ(v.type(), KV_Vector);
  EXPECT_EQ(av->refCount, 2);
  EXPECT_EQ(v.vectorSize(), 3);
  EXPECT_EQ(v.elementType(), KV_IVector);

  // qVector gives a value shared with other holders a vector of its own.
  KivVariant copy(v);
  EXPECT_EQ(av->refCount, 3);
  // p, v and copy hold the vector before this call. copy gives up its reference, which takes the
  // count from 3 to 2, and ends as sole holder of a new vector of the same size.
  copy.qVector();
  EXPECT_NE(copy.vectorRef().get(), av);
  EXPECT_EQ(copy.vectorRef()->refCount, 1);
  EXPECT_EQ(av->refCount, 2);
  EXPECT_EQ(copy.vectorSize(), 3);
  // A sole holder keeps its vector.
  KivAbstractVector* own = copy.vectorRef().get();
  copy.qVector();
  EXPECT_EQ(copy.vectorRef().get(), own);
}

// ---- list and map ----

TEST(KivVariantVector, Constructors) {
  // Size 0 gives an empty list that is not null, unlike KivVariantVector::null below.
  KivVariantVector empty(0);
  EXPECT_FALSE(empty.isNull());
  EXPECT_EQ(empty.size(), 0);
  KivVariantVector nulls(3);
  EXPECT_TRUE(nulls.allType(KV_Null));
  KivVariantVector copies(3, KivVariant("x"));
  ASSERT_EQ(copies.size(), 3);
  EXPECT_TRUE(copies.allType(KV_String));
  EXPECT_STREQ(copies[2].stringRef().c_str(), "x");
  EXPECT_TRUE(KivVariantVector::null.isNull());
}

TEST(KivVariantVector, ResizeSetAt) {
  KivVariantVector list;
  // Setting past the end grows the list to index + 1, here 4, and fills the gap with Null values.
  list.resizeSetAt(3, KivVariant(9));
  ASSERT_EQ(list.size(), 4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list[i].type(), KV_Null);
  EXPECT_EQ(list[3].rawInt(), 9);

  // copy shares the storage at first, so the writes below must detach list from it; otherwise copy
  // would show the String at index 1.
  KivVariantVector copy = list;
  list.resizeSetAt(1, KivVariant("b"));
  list.resizeSetAt(5, KivVariant(2.0));
  EXPECT_EQ(copy.size(), 4);
  EXPECT_EQ(copy[1].type(), KV_Null);
  EXPECT_EQ(list.size(), 6);
  EXPECT_EQ(list[1].type(), KV_String);

  // The value may be an element of the list itself.
  list.resizeSetAt(40, list[1]);
  EXPECT_STREQ(list[40].stringRef().c_str(), "b");
}

TEST(KivVariantVector, ElementTypeAndAllType) {
  KivVariantVector list;
  EXPECT_EQ(list.elementType(), KV_Null);
  // True on an empty list, since no element contradicts it. A caller that needs an element must
  // check the size as well.
  EXPECT_TRUE(list.allType(KV_Int));
  list.append(KivVariant(1));
  list.append(KivVariant(2));
  EXPECT_EQ(list.elementType(), KV_Int);
  EXPECT_TRUE(list.allType(KV_Int));
  list.append(KivVariant("a"));
  EXPECT_FALSE(list.allType(KV_Int));
}

TEST(KivVariantVector, GuessSimpleArrayType) {
  auto listOf = [](std::initializer_list<KivVariant> items) {
    // Starts at size 0 and not null, so listOf({}) and the default-built list cover the empty and
    // the null list separately.
    KivVariantVector v(0);
    for (const KivVariant& x : items) v.append(x);
    return v;
  };
  // The widest type wins whatever the order, from Logical over Int and Real to String: 1, "a", 2.5
  // gives SVector although a Real comes last. One Null or Date makes it a Collection. Logical with
  // Int gives IVector here, while guessColumnType answers String.
  struct Case {
    KivVariantVector list;
    KivVariantType type;
  } cases[] = {
      {listOf({KivVariant(1), KivVariant(2.5)}), KV_RVector},
      {listOf({KivVariant(1), KivVariant("a"), KivVariant(2.5)}), KV_SVector},
      {listOf({KivVariant(true), KivVariant(2)}), KV_IVector},
      {listOf({KivVariant(1), KivVariant()}), KV_Collection},
      {listOf({KivVariant(1), KivVariant(KivDate())}), KV_Collection},
      {listOf({}), KV_Collection},
      {KivVariantVector(), KV_Collection},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].list.guessSimpleArrayType(), cases[i].type);
  }
}

TEST(KivVariantVector, CountDeep) {
  KivVariantMap m;
  m["a"] = KivVariant(1);
  m["b"] = KivVariant(2);
  KivVariantVector list;
  list.append(KivVariant("text"));
  list.append(KivVariant(ivector(3)));
  list.append(KivVariant(m));
  // The text counts as one whatever its length, the vector as 3 and the map by its two values: 1 +
  // 3 + 2 = 6.
  EXPECT_EQ(list.countDeep(), 6);
  EXPECT_EQ(m.countDeep(), 2);

  KivVariantVector outer;
  outer.append(KivVariant(list));
  outer.append(KivVariant(4.0));
  outer.append(KivVariant::inlineValue(KV_NullVector, 2));
  // The inner list adds its 6, the Real 1 and the NullVector its length 2.
  EXPECT_EQ(outer.countDeep(), 9);
  EXPECT_EQ(KivVariantVector().countDeep(), 0);
}

// Accepts the Int values above a bound.
class AboveFilter : public KivVariantVectorFilter {
public:
  explicit AboveFilter(int bound) : bound_(bound) {}
  bool operator()(const KivVariant& v) const override {
    // The type is tested first, since the raw payload of another type is not a number to compare.
    return v.type() == KV_Int && v.rawInt() > bound_;
  }

private:
  int bound_;
};

TEST(KivVariantVector, Filter) {
  KivVariantVector rows;
  rows.append(KivVariant(mapOf("n", KivVariant(5))));   // passes
  rows.append(KivVariant(mapOf("n", KivVariant(1))));   // fails
  rows.append(KivVariant(mapOf("m", KivVariant(9))));   // no key
  rows.append(KivVariant(KivVariantMap()));             // no payload
  rows.append(KivVariant(7));                           // no map
  rows.append(KivVariant(mapOf("n", KivVariant(8))));   // passes

  // The last argument selects the rows that fail instead of those that pass. Rows without a map or
  // without the key are left out either way, so the two results together hold 3 of the 6 rows.
  KivVariantVector kept = rows.filter("n", AboveFilter(3), false);
  ASSERT_EQ(kept.size(), 2);
  // The results keep the order of the rows and share their maps.
  EXPECT_TRUE(samePayload(kept[0], rows[0]));
  EXPECT_TRUE(samePayload(kept[1], rows[5]));

  KivVariantVector rejected = rows.filter("n", AboveFilter(3), true);
  ASSERT_EQ(rejected.size(), 1);
  EXPECT_TRUE(samePayload(rejected[0], rows[1]));

  // The base filter accepts nothing, so inverted it yields the three rows that have the key: 0, 1
  // and 5.
  EXPECT_EQ(rows.filter("n", KivVariantVectorFilter(), false).size(), 0);
  EXPECT_EQ(rows.filter("n", KivVariantVectorFilter(), true).size(), 3);
}

TEST(KivVariantMap, CopiesShareAndDetachOnWrite) {
  KivVariantMap a;
  a["x"] = KivVariant(1);
  KivVariantMap b = a;
  EXPECT_EQ(a.refCount(), 2);
  // b shares its map with a until this write, which gives b one of its own. Without that the new
  // key would appear in a too.
  b["y"] = KivVariant(2);
  EXPECT_EQ(a.count(), 1);
  EXPECT_EQ(b.count(), 2);
  EXPECT_EQ(a["x"].rawInt(), 1);
  EXPECT_EQ(b["z"].type(), KV_Null);  // a new key gets a Null value
}

TEST(KivVariantMap, FromStringOfNoMapFailsAndKeepsTheMap) {
  KivVariantMap m;
  m["kept"] = KivVariant(1);
  KivString error;
  EXPECT_FALSE(m.fromString("{a: 1}", &error));  // keys are quoted texts
  EXPECT_STREQ(error.c_str(), "String constant expected");
  // The text 3 is a number and no map, and it fails even with no place given for the error. The
  // old entry must outlast both failures, so the map may not be cleared before the text has proved
  // to be a map.
  EXPECT_FALSE(m.fromString("3"));
  EXPECT_EQ(m.count(), 1);
  EXPECT_EQ(m["kept"].rawInt(), 1);
}

}  // namespace kivvariant_test
