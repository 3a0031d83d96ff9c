// Tests of molecular objects held in KivVariant through the handle:
// reference counting of the object record, the printed form, copy
// independence, the typed accessor and clean failure without a table.
#include "engine/objects/model/vekmolob.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "base/io/ubinstream.h"
#include "base/values/kivabstractvector.h"
#include "base/values/kivforeign.h"
#include "base/values/kivvariant.h"
#include "engine/objects/model/objtree.h"

namespace vekmolob_variant_test {

// An object record outside any shell: one molecule of `residues` residues
// sharing `atoms` atoms (the remainder in the last one), one atom chain.
VekMolob objectNamed(const char* name, int atoms, int residues) {
  S_OB* ob = static_cast<S_OB*>(calloc(1, sizeof(S_OB)));
  std::strncpy(ob->name, name, sizeof ob->name - 1);
  ob->type = 1;
  // With no residues there is no molecule either, and the atom count is ignored.
  if (residues > 0) {
    S_ML* ml = static_cast<S_ML*>(calloc(1, sizeof(S_ML)));
    ml->ob = ob;
    ob->firstMol = ml;
    S_RE** tail = &ml->firstRes;
    S_AT* last = nullptr;
    for (int r = 0; r < residues; r++) {
      S_RE* re = static_cast<S_RE*>(calloc(1, sizeof(S_RE)));
      re->ml = ml;
      *tail = re;
      tail = &re->next;
      // All residues but the last get the rounded-down share. For 327 atoms in 46 residues that is
      // 7 each, and the last one gets 327 - 45 * 7 = 12.
      int n = r + 1 < residues ? atoms / residues : atoms - (residues - 1) * (atoms / residues);
      if (n <= 0) continue;
      S_AT* block = static_cast<S_AT*>(calloc(n, sizeof(S_AT)));
      re->mm = static_cast<void**>(calloc(2, sizeof(void*)));
      re->mm[0] = block;
      re->tamm = static_cast<char*>(calloc(2, 1));
      re->tamm[0] = 'a';
      re->firstAtom = block;
      for (int i = 0; i < n; i++) {
        block[i].re = re;
        block[i].prev = last;
        if (last) last->next = &block[i];
        last = &block[i];
      }
    }
  }
  VekMolob m;
  m.ob = ob;
  // The count is set by hand because the pointer was stored directly in the handle.
  ob->refCount = 1;
  return m;
}

TEST(VekMolobHandle, CountsReferencesToTheRecord) {
  VekMolob a = objectNamed("crambin", 327, 46);
  S_OB* r = a.object();
  EXPECT_EQ(r->refCount, 1);
  {
    VekMolob b(a);
    VekMolob c;
    c = b;
    c = a;  // the same object: nothing happens
    // The three references are a, b and c; the inner two end with the block.
    EXPECT_EQ(r->refCount, 3);
  }
  EXPECT_EQ(r->refCount, 1);
  // This releases the last reference and frees the record, so r must not be read from here on.
  a = VekMolob();
  EXPECT_EQ(a.object(), nullptr);
}

TEST(VekMolobHandle, PrintAndBinaryForm) {
  EXPECT_STREQ(objectNamed("ab", 3, 1).print().c_str(), "ab[nat=3,nre=1]");
  EXPECT_TRUE(VekMolob().print().isNull());
  const char bytes[] = {0, 1};
  IBinStream in(bytes, sizeof bytes);
  VekMolob m;
  EXPECT_FALSE(m.readBinary(&in));
}

TEST(VekMolobVariant, EmptyValueCopiesAndText) {
  // The tests with variants need the table of this type to be installed, so that is checked first.
  ASSERT_NE(KivForeignType::find(KV_Molob), nullptr);
  KivVariant e = KivVariant::createEmpty(KV_Molob);
  ASSERT_EQ(e.type(), KV_Molob);
  EXPECT_EQ(e.molobPtr()->object(), nullptr);
  EXPECT_TRUE(e.defined());

  VekMolob m = objectNamed("lig", 12, 1);
  // The source is on the heap so that it can be destroyed while its copy lives on.
  KivVariant* source = new KivVariant(m);
  KivVariant copy(*source);
  EXPECT_NE(copy.molobPtr(), source->molobPtr());
  // The handle m and the two variants hold one reference each. The copy has a handle of its own,
  // but both point to the same record.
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
  // A string is not looked up as an object name, even when it equals one: the result is empty and
  // ok is set to false.
  EXPECT_EQ(KivVariant("p").toMolob(&ok).object(), nullptr);
  EXPECT_FALSE(ok);
  VekMolob target = objectNamed("q", 2, 2);
  // A failed conversion still empties the target, so the object it held before is released.
  EXPECT_FALSE(KivVariant(4).copyTo(target));
  EXPECT_EQ(target.object(), nullptr);
  EXPECT_TRUE(KivVariant(m).copyTo(target));
  EXPECT_EQ(target.object(), m.object());
}

TEST(VekMolobVariant, MissingTableFailsCleanly) {
  // The table is kept so that it can be put back; other tests in the same process depend on it.
  const KivForeignType* saved = KivForeignType::find(KV_Molob);
  VekMolob m = objectNamed("z", 1, 0);
  KivVariant held(m);
  ASSERT_TRUE(KivForeignType::install(KV_Molob, nullptr));
  EXPECT_EQ(KivVariant::createEmpty(KV_Molob).type(), KV_Null);
  // Without the table the copy gets no handle, so the count stays at 2, for m and held.
  KivVariant copy(held);
  EXPECT_EQ(copy.molobPtr(), nullptr);
  EXPECT_EQ(m.object()->refCount, 2);
  // The table has to be back before held is destroyed at the end of the test. The checks above are
  // non-fatal, so a failing one does not skip this step.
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

}  // namespace vekmolob_variant_test
