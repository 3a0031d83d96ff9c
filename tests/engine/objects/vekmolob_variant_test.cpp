// Tests of molecular objects held in KivVariant through the minimal handle:
// reference counting of the object record, the printed form, copy
// independence, the typed accessor and clean failure without a table.
#include "engine/objects/vekmolob.h"

#include <gtest/gtest.h>

#include "base/kivabstractvector.h"
#include "base/kivforeign.h"
#include "base/kivvariant.h"
#include "base/ubinstream.h"

namespace {

// The new record passes straight to the handle, which does the counting: with one handle alive
// refCount is 1, so callers never delete the record themselves.
VekMolob objectNamed(const char* name, int atoms, int residues) {
  VekMolobRecord* r = new VekMolobRecord;
  r->name = name;
  r->nAtoms = atoms;
  r->nResidues = residues;
  return VekMolob(r);
}

}  // namespace

TEST(VekMolobHandle, CountsReferencesToTheRecord) {
  VekMolob a = objectNamed("crambin", 327, 46);
  VekMolobRecord* r = a.object();
  EXPECT_EQ(r->refCount, 1);
  {
    VekMolob b(a);
    VekMolob c;
    c = b;
    c = a;  // the same object: nothing happens
    // Three handles share the record: a, b and c. Assigning b to c raised the count from 2 to 3,
    // and assigning a left it there.
    EXPECT_EQ(r->refCount, 3);
  }
  EXPECT_EQ(r->refCount, 1);
  // This drops the last reference, so r must not be read from here on.
  a = VekMolob();
  EXPECT_EQ(a.object(), nullptr);
}

TEST(VekMolobHandle, PrintAndBinaryForm) {
  EXPECT_STREQ(objectNamed("ab", 3, 1).print().c_str(), "ab[nat=3,nre=1]");
  EXPECT_TRUE(VekMolob().print().isNull());
  OBinStream out;
  EXPECT_FALSE(objectNamed("x", 1, 1).writeBinary(&out, 0));
  const char bytes[] = {0, 1};
  IBinStream in(bytes, sizeof bytes);
  VekMolob m;
  EXPECT_FALSE(m.readBinary(&in));
}

TEST(VekMolobVariant, EmptyValueCopiesAndText) {
  ASSERT_NE(KivForeignType::find(KV_Molob), nullptr);
  KivVariant e = KivVariant::createEmpty(KV_Molob);
  ASSERT_EQ(e.type(), KV_Molob);
  EXPECT_EQ(e.molobPtr()->object(), nullptr);
  EXPECT_TRUE(e.defined());

  VekMolob m = objectNamed("lig", 12, 1);
  // Allocated on the heap so that it can be destroyed while the copy lives on.
  KivVariant* source = new KivVariant(m);
  KivVariant copy(*source);
  EXPECT_NE(copy.molobPtr(), source->molobPtr());
  // One reference each for m, the source and the copy; deleting the source leaves 2.
  EXPECT_EQ(m.object()->refCount, 3);
  delete source;
  EXPECT_EQ(m.object()->refCount, 2);
  EXPECT_STREQ(KivForeignType::find(KV_Molob)->toText(copy.molobPtr()).c_str(),
               "lig[nat=12,nre=1]");
}

TEST(VekMolobVariant, ToMolob) {
  VekMolob m = objectNamed("p", 1, 1);
  bool ok = false;
  EXPECT_EQ(KivVariant(m).toMolob(&ok).object(), m.object());
  EXPECT_TRUE(ok);
  // ok is still true from the call before, so the false below shows that a failed conversion
  // writes it.
  EXPECT_EQ(KivVariant("p").toMolob(&ok).object(), nullptr);
  EXPECT_FALSE(ok);
  // The target starts with an object, so the null after the failed copy shows that copyTo empties
  // it.
  VekMolob target = objectNamed("q", 2, 2);
  EXPECT_FALSE(KivVariant(4).copyTo(target));
  EXPECT_EQ(target.object(), nullptr);
  EXPECT_TRUE(KivVariant(m).copyTo(target));
  EXPECT_EQ(target.object(), m.object());
}

TEST(VekMolobVariant, MissingTableFailsCleanly) {
  // The table is shared by the whole process, so it has to be put back for later tests. The checks
  // in between are EXPECTs, which carry on after a failure and still reach the restore.
  const KivForeignType* saved = KivForeignType::find(KV_Molob);
  VekMolob m = objectNamed("z", 1, 0);
  KivVariant held(m);
  ASSERT_TRUE(KivForeignType::install(KV_Molob, nullptr));
  EXPECT_EQ(KivVariant::createEmpty(KV_Molob).type(), KV_Null);
  KivVariant copy(held);
  EXPECT_EQ(copy.molobPtr(), nullptr);
  // Only m and held count; the failed copy took no reference.
  EXPECT_EQ(m.object()->refCount, 2);
  ASSERT_TRUE(KivForeignType::install(KV_Molob, saved));
}

TEST(VekMolobVariant, AbstractVectorOfObjects) {
  // The vector starts with one empty element, so the appended object lands at index 1.
  URefPointer<KivAbstractVector> v(KivAbstractVector::create(1, KV_Molob));
  ASSERT_NE(v.get(), nullptr);
  VekMolob m = objectNamed("o", 5, 1);
  v->append(KivVariant(m));
  ASSERT_EQ(v->size(), 2);
  EXPECT_EQ(v->at(0).molobPtr()->object(), nullptr);
  EXPECT_EQ(v->at(1).molobPtr()->object(), m.object());
}
