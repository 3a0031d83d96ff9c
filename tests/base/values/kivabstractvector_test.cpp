// Tests of the abstract vectors of heavy elements: creation by element type
// (the upper layers' types through their tables), element access, growth,
// cutting, the two levels of sharing and conversion of mismatched values.
#include "base/values/kivabstractvector.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/io/kivimage.h"
#include "base/values/kivbitset.h"
#include "base/values/kivdate.h"
#include "base/values/kivforeign.h"
#include "base/values/kivpointer.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"

namespace kivabstractvector_test {

typedef KivAbstractGVector<NumVector<int> > IVectors;

NumVector<int> ivec(int x) { return NumVector<int>(1, x); }

// Elements {1}, {2}, ... {n}.
IVectors* ivectors(int n) {
  // The new vector has no holder yet; callers hand it to a URefPointer, which counts itself and
  // deletes the vector in the end.
  IVectors* v = new IVectors(KV_IVector, n);
  for (int i = 0; i < n; ++i) v->elements.r(i) = ivec(i + 1);
  return v;
}

// The first number of each element, -1 for a null or empty element.
std::vector<int> firsts(const KivAbstractVector& v) {
  std::vector<int> out;
  for (int i = 0; i < v.size(); ++i) {
    // The variant is kept in a local because x refers to the vector inside it.
    KivVariant e = v.at(i);
    const NumVector<int>& x = e.iVectorRef();
    // The tests store only positive numbers, so -1 cannot be mistaken for an element's value.
    out.push_back(x.size() > 0 ? x[0] : -1);
  }
  return out;
}

KivImage imageOfWidth(int width) {
  KivImage image;
  image.setImage(ImageTypePng, width, 1, KivString("bytes"));
  return image;
}

int widthOf(const KivVariant& v) {
  return v.imagePtr()->intFields[KivImage::WidthSlot];
}

TEST(KivAbstractVectorCreate, ByElementType) {
  struct Case {
    int code;
    int atType;
  } cases[] = {{KV_LVector, KV_LVector}, {KV_SVector, KV_SVector}, {KV_IVector, KV_IVector},
               {KV_RVector, KV_RVector}, {KV_Image, KV_Image},     {KV_Date, KV_Date}};
  for (const Case& c : cases) {
    URefPointer<KivAbstractVector> v(KivAbstractVector::create(3, c.code));
    ASSERT_TRUE(v.get()) << c.code;
    EXPECT_EQ(v->elementType, c.code);
    // create returns an object with a count of zero; the URefPointer brings it to one.
    EXPECT_EQ(v->refCount, 1);  // only the holder here
    EXPECT_TRUE(v->elementFlags.isNull());
    EXPECT_EQ(v->size(), 3);
    EXPECT_EQ(v->at(2).type(), c.atType) << c.code;
  }
  // Default elements: a null vector, the zero date, an image without type.
  URefPointer<KivAbstractVector> iv(KivAbstractVector::create(1, KV_IVector));
  // The outer vector has one element, and that element is itself a null vector.
  EXPECT_TRUE(iv->at(0).iVectorRef().isNull());
  URefPointer<KivAbstractVector> dv(KivAbstractVector::create(1, KV_Date));
  EXPECT_TRUE(dv->at(0).dateValue().isNull());
  URefPointer<KivAbstractVector> im(KivAbstractVector::create(1, KV_Image));
  EXPECT_EQ(im->at(0).imagePtr()->type, ImageTypeUnknown);
  // A count of zero still gives a vector object, in contrast to the nullptr for an unsupported
  // code.
  URefPointer<KivAbstractVector> none(KivAbstractVector::create(0, KV_RVector));
  EXPECT_EQ(none->size(), 0);
}

TEST(KivAbstractVectorCreate, OtherCodesGiveNull) {
  // These codes are skipped below. Chemical, Reaction, Sequence and Molob are among them because
  // their result depends on the installed table, which a later test covers.
  const int supported[] = {KV_LVector, KV_Chemical, KV_Reaction, KV_Sequence, KV_SVector,
                           KV_IVector, KV_RVector,  KV_Molob,    KV_Image,    KV_Date};
  for (int code = -1; code <= 32; ++code) {
    bool isSupported = false;
    for (int s : supported) isSupported = isSupported || s == code;
    if (isSupported) continue;
    EXPECT_EQ(KivAbstractVector::create(3, code), nullptr) << code;
  }
}

// fakeVector stores its argument here so that the test can see the count that create passed on.
int requestedCount = -1;

KivAbstractVector* fakeVector(int n) {
  requestedCount = n;
  // Dates serve as elements under the KV_Molob code, since the test looks only at the code and the
  // size.
  return new KivAbstractGVector<KivDate>(KV_Molob, n);
}

KivForeignType tableWithVectors() {
  // The empty braces zero every other entry, so createVector is the only one set.
  KivForeignType t = {};
  t.createVector = fakeVector;
  return t;
}

TEST(KivAbstractVectorCreate, ForeignTypesThroughTheirTables) {
  // Without registered tables (base alone) there is no vector.
  for (int code : {KV_Chemical, KV_Reaction, KV_Sequence, KV_Molob})
    EXPECT_EQ(KivAbstractVector::create(3, code), nullptr) << code;
  // The table is registered by address, so it is static to outlive the registration.
  static const KivForeignType table = tableWithVectors();
  ASSERT_TRUE(KivForeignType::install(KV_Molob, &table));
  URefPointer<KivAbstractVector> v(KivAbstractVector::create(4, KV_Molob));
  // The table is removed before the first fatal check. An ASSERT that failed earlier would leave
  // the test at once, and the table would stay installed for the tests that follow.
  KivForeignType::install(KV_Molob, nullptr);
  ASSERT_TRUE(v.get());
  EXPECT_EQ(requestedCount, 4);
  EXPECT_EQ(v->elementType, KV_Molob);
  EXPECT_EQ(v->size(), 4);
}

TEST(KivAbstractVectorElements, ResizeSetAt) {
  // Index 5 in a vector of two grows it to six; the gap at 2 to 4 is filled with null elements,
  // shown as -1.
  URefPointer<KivAbstractVector> grow(ivectors(2));
  grow->resizeSetAt(5, KivVariant(ivec(60)));
  EXPECT_EQ(firsts(*grow), (std::vector<int>{1, 2, -1, -1, -1, 60}));

  // An index inside the vector only replaces the element; the size stays 4 and is not cut to index
  // + 1.
  URefPointer<KivAbstractVector> keep(ivectors(4));
  keep->resizeSetAt(0, KivVariant(ivec(10)));
  EXPECT_EQ(firsts(*keep), (std::vector<int>{10, 2, 3, 4}));

  URefPointer<KivAbstractVector> empty(new IVectors(KV_IVector, GVector<NumVector<int> >()));
  empty->resizeSetAt(1, KivVariant(ivec(7)));
  EXPECT_EQ(firsts(*empty), (std::vector<int>{-1, 7}));
}

TEST(KivAbstractVectorElements, InsertAppendRemoveSetAll) {
  URefPointer<KivAbstractVector> v(ivectors(3));
  v->insertAt(1, KivVariant(ivec(9)));
  EXPECT_EQ(firsts(*v), (std::vector<int>{1, 9, 2, 3}));
  // Index 4 equals the size here, so this insertion adds at the end.
  v->insertAt(4, KivVariant(ivec(8)));
  v->append(KivVariant(ivec(7)));
  EXPECT_EQ(firsts(*v), (std::vector<int>{1, 9, 2, 3, 8, 7}));
  // The arguments are an index and a count: the elements 9 and 2 go.
  v->remove(1, 2);
  EXPECT_EQ(firsts(*v), (std::vector<int>{1, 3, 8, 7}));
  v->setAll(KivVariant(ivec(5)));
  EXPECT_EQ(firsts(*v), (std::vector<int>{5, 5, 5, 5}));
}

TEST(KivAbstractVectorElements, NullElementVector) {
  // The typed pointer gives access to the elements field; the URefPointer on the next line owns
  // the object.
  IVectors* raw = new IVectors(KV_IVector, GVector<NumVector<int> >());
  URefPointer<KivAbstractVector> v(raw);
  // With no elements there is nothing to set, and the null vector must not become an empty one.
  v->setAll(KivVariant(ivec(1)));
  EXPECT_TRUE(raw->elements.isNull());
  v->append(KivVariant(ivec(4)));
  EXPECT_EQ(firsts(*v), (std::vector<int>{4}));
  // The growth rule n + n/2 + 1 gives 1 + 0 + 1 = 2 for the first element.
  EXPECT_EQ(raw->elements.capacity(), 2);
}

TEST(KivAbstractVectorElements, AtSharesOrCopies) {
  // These vectors live on the stack, so they must not be put into a URefPointer, which would
  // delete them.
  KivAbstractGVector<KivBitSet> bits(KV_LVector, 1);
  bits.elements.r(0) = KivBitSet(8);
  {
    // The variant lives only in this block. While it exists the bit set has two holders; when it
    // goes the count falls back to one.
    KivVariant e = bits.at(0);
    ASSERT_EQ(e.type(), KV_LVector);
    EXPECT_EQ(bits.elements[0].refCount(), 2);  // shared with the variant
  }
  EXPECT_EQ(bits.elements[0].refCount(), 1);

  KivAbstractGVector<KivDate> dates(KV_Date, 1);
  KivDate d;
  d.year = 2001;
  d.month = 2;
  d.second = 9;
  // A nonzero value makes it visible that this field is lost on the way through the variant, while
  // the others survive.
  d.spare = 0x55;
  dates.elements.r(0) = d;
  KivDate back = dates.at(0).dateValue();
  EXPECT_TRUE(back.year == 2001 && back.month == 2 && back.second == 9);
  EXPECT_EQ(back.spare, 0);  // the variant keeps seven bytes

  KivAbstractGVector<KivStringVector> strings(KV_SVector, 0);
  KivStringVector sv;
  sv.append(KivString("a"));
  strings.append(KivVariant(sv));
  EXPECT_STREQ(strings.at(0).sVectorRef()[0].c_str(), "a");
}

TEST(KivAbstractVectorElements, MismatchedValuesAreConverted) {
  URefPointer<KivAbstractVector> v(ivectors(1));
  v->append(KivVariant(2.5));  // a Real yields the null integer vector
  EXPECT_TRUE(v->at(1).iVectorRef().isNull());
  KivVariantVector list;
  list.append(KivVariant(int64_t(4)));
  // 3.6 becomes 4 in the integer vector, so the conversion rounds and does not cut off to 3.
  list.append(KivVariant(3.6));
  v->append(KivVariant(list));  // a list of numbers converts element-wise
  EXPECT_EQ(v->at(2).iVectorRef().size(), 2);
  EXPECT_EQ(v->at(2).iVectorRef()[1], 4);

  KivAbstractGVector<NumVector<double> > reals(KV_RVector, 0);
  // An integer vector {3, 3} is accepted by a vector of real vectors and arrives as {3.0, 3.0}.
  reals.append(KivVariant(NumVector<int>(2, 3)));
  EXPECT_EQ(reals.at(0).rVectorRef()[1], 3.0);

  KivAbstractGVector<KivDate> dates(KV_Date, 0);
  // A plain number is no date, and the element stored for it is the null date.
  dates.append(KivVariant(1.0));
  EXPECT_TRUE(dates.at(0).dateValue().isNull());
}

TEST(KivAbstractVectorSharing, CopyWritesLeaveTheSourceUnchanged) {
  // Each case applies one write to a copy of {1, 2, 3} and lists what the copy then holds; the
  // source must still read {1, 2, 3}.
  struct Case {
    const char* name;
    std::function<void(KivAbstractVector&)> write;
    std::vector<int> copyAfter;
  } cases[] = {
      {"resizeSetAt last", [](KivAbstractVector& c) { c.resizeSetAt(2, KivVariant(ivec(9))); },
       {1, 2, 9}},
      {"resizeSetAt beyond", [](KivAbstractVector& c) { c.resizeSetAt(3, KivVariant(ivec(9))); },
       {1, 2, 3, 9}},
      {"insertAt", [](KivAbstractVector& c) { c.insertAt(0, KivVariant(ivec(9))); }, {9, 1, 2, 3}},
      {"append", [](KivAbstractVector& c) { c.append(KivVariant(ivec(9))); }, {1, 2, 3, 9}},
      {"setAll", [](KivAbstractVector& c) { c.setAll(KivVariant(ivec(9))); }, {9, 9, 9}},
      {"remove", [](KivAbstractVector& c) { c.remove(0, 1); }, {2, 3}},
      {"unlink then qSetAt",
       [](KivAbstractVector& c) {
         // unlink gives the copy elements of its own before qSetAt writes. The other writes in
         // this table are called without that step.
         c.unlink();
         c.qSetAt(1, KivVariant(ivec(9)));
       },
       {1, 9, 3}},
  };
  for (const Case& c : cases) {
    URefPointer<KivAbstractVector> source(ivectors(3));
    // makeCopy makes a new object with a count of its own, but its elements still share the
    // source's block. The cast below is needed to see that second count, as the elements belong to
    // the typed class.
    URefPointer<KivAbstractVector> copy(source->makeCopy());
    EXPECT_EQ(copy->refCount, 1);
    EXPECT_EQ(copy->elementType, KV_IVector);
    EXPECT_EQ(static_cast<IVectors*>(source.get())->elements.refCount(), 2) << c.name;
    c.write(*copy);
    EXPECT_EQ(firsts(*copy), c.copyAfter) << c.name;
    EXPECT_EQ(firsts(*source), (std::vector<int>{1, 2, 3})) << c.name;
  }
}

TEST(KivAbstractVectorSharing, MidGivesAVectorVariant) {
  KivAbstractGVector<KivImage> images(KV_Image, 0);
  for (int w = 10; w <= 30; w += 10) images.append(KivVariant(imageOfWidth(w)));
  // A count of -1 means up to the end, so this takes the images of width 20 and 30.
  KivVariant tail = images.mid(1, -1);
  ASSERT_EQ(tail.type(), KV_Vector);
  const KivAbstractVector& t = *tail.vectorRef();
  EXPECT_EQ(t.elementType, KV_Image);
  EXPECT_EQ(t.refCount, 1);  // held by the variant alone
  EXPECT_TRUE(t.elementFlags.isNull());
  ASSERT_EQ(t.size(), 2);
  EXPECT_EQ(widthOf(t.at(0)), 20);
  EXPECT_EQ(widthOf(t.at(1)), 30);
  KivVariant first = images.mid(0, 1);
  ASSERT_EQ(first.vectorRef()->size(), 1);
  EXPECT_EQ(widthOf(first.vectorRef()->at(0)), 10);
}

TEST(KivAbstractVectorSharing, VariantCopiesShareUntilQVector) {
  // Copying a variant shares the vector object itself, one level above the shared element block:
  // both variants hold the same address and its count is 2.
  KivVariant a(URefPointer<KivAbstractVector>(ivectors(2)));
  KivVariant b(a);
  EXPECT_EQ(a.vectorRef().get(), b.vectorRef().get());
  EXPECT_EQ(a.vectorRef()->refCount, 2);
  // qVector gives b a vector object of its own first. Writing through the plain vectorRef would
  // reach the object that a holds too.
  b.qVector().vectorRef()->resizeSetAt(0, KivVariant(ivec(9)));
  EXPECT_NE(a.vectorRef().get(), b.vectorRef().get());
  EXPECT_EQ(firsts(*a.vectorRef()), (std::vector<int>{1, 2}));
  EXPECT_EQ(firsts(*b.vectorRef()), (std::vector<int>{9, 2}));
  EXPECT_EQ(a.elementType(), KV_IVector);
  EXPECT_EQ(a.vectorSize(), 2);
}

}  // namespace kivabstractvector_test
