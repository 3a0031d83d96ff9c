// Tests of parray items by kind: defaults, copies that share payloads,
// release, ordering and equality with their kind-specific rules, items from
// shell values, and the kinds whose owners have not landed failing loudly.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/io/kivimage.h"
#include "base/values/kivbitset.h"
#include "base/values/kivdate.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "base/values/sparsevector.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tests/engine/testshell.h"

namespace pitem_test {

typedef NumVector<double> RV;
typedef NumVector<int> IV;
typedef SparseVector<int, double> SRV;

class PitemTest : public testshell::ShellOutputTest {
protected:
};

// Starting from RV(0) makes an empty vector rather than a null one, so reals({}) would differ from
// a default-constructed RV even though both have size 0.
RV reals(std::initializer_list<double> v) {
  RV r(0);
  for (double x : v) r.append(x);
  return r;
}

// A nullptr entry becomes a default-constructed KivString, not "". The equality cases depend on
// the two staying distinct.
KivStringVector strings(std::initializer_list<const char*> v) {
  KivStringVector s(0);
  for (const char* x : v) s.append(x ? KivString(x) : KivString());
  return s;
}

// Dimension 0 also sets the last init flag, which makes the vector open-ended. Any other dimension
// is a fixed bound. Entries go in through append in the order given, and the callers list them by
// rising index.
SRV sparse(double def, int dimension, std::initializer_list<std::pair<int, double>> entries) {
  SRV v;
  v.init(0, 0, dimension, def, dimension == 0);
  for (const auto& e : entries) v.append(e.first, e.second);
  return v;
}

TEST_F(PitemTest, DefaultsByKind) {
  // Kinds without items, owned kinds aside.
  for (int kind : {0, 2, 15, 18, 19, 20, 27, 99, -1})
    EXPECT_EQ(pitem_make_default(kind), nullptr) << kind;
  // The default date is the current time, not a zero date. The item is made before now is read, so
  // the clock may tick in between, and the check allows two seconds either way.
  void* date = pitem_make_default(PT_DATE);
  ASSERT_NE(date, nullptr);
  KivDate now = KivDate::system();
  EXPECT_LE(std::abs(static_cast<double>(now.to_time_t() -
                                         static_cast<KivDate*>(date)->to_time_t())),
            2.0);
  // An item is a bare void pointer, so the kind passed here must be the one it was made with. It
  // is what selects the type to destroy.
  pitem_free(PT_DATE, date);
  struct {
    int kind;
    bool nullPayload;
  } nulls[] = {{PT_BITVECTOR, true}, {PT_RVECTOR, true}, {PT_SVECTOR, true}, {PT_COLLECTION, true}};
  for (const auto& c : nulls) {
    void* item = pitem_make_default(c.kind);
    ASSERT_NE(item, nullptr) << c.kind;
    // The cast has to follow the kind. The last branch takes everything not named above it as a
    // KivVariantMap, so a new row in the table needs its own branch here.
    bool isNull = c.kind == PT_BITVECTOR   ? static_cast<KivBitSet*>(item)->isNull()
                  : c.kind == PT_RVECTOR   ? static_cast<RV*>(item)->isNull()
                  : c.kind == PT_SVECTOR   ? static_cast<KivStringVector*>(item)->isNull()
                                           : static_cast<KivVariantMap*>(item)->isNull();
    EXPECT_EQ(isNull, c.nullPayload) << c.kind;
    pitem_free(c.kind, item);
  }
  void* v = pitem_make_default(PT_VARIANT);
  EXPECT_TRUE(static_cast<KivVariant*>(v)->isNull());
  pitem_free(PT_VARIANT, v);
  void* ob = pitem_make_default(PT_OBJECT);
  // The default object item exists but holds no object: the VekMolob is there and its object() is
  // null.
  EXPECT_EQ(static_cast<VekMolob*>(ob)->object(), nullptr);
  pitem_free(PT_OBJECT, ob);
}

TEST_F(PitemTest, CopiesOfVectorKindsShareThePayload) {
  // The originals are allocated with new because pitem_free destroys them at the end. A stack
  // object could not be handed to it.
  RV* r = new RV(reals({1, 2}));
  KivStringVector* s = new KivStringVector(strings({"a"}));
  KivVariantMap* m = new KivVariantMap();
  (*m)[KivString("k")] = KivVariant(static_cast<int64_t>(1));
  void* rc = pitem_make_copy(PT_RVECTOR, r);
  void* sc = pitem_make_copy(PT_SVECTOR, s);
  void* mc = pitem_make_copy(PT_COLLECTION, m);
  // A copy is a second holder of the same payload, so each count goes from 1 to 2 and no elements
  // are duplicated.
  EXPECT_EQ(r->refCount(), 2);
  EXPECT_EQ(s->refCount(), 2);
  EXPECT_EQ(m->refCount(), 2);
  pitem_free(PT_RVECTOR, rc);
  // Freeing the copy takes the count from 2 back to 1. The original still owns its payload and is
  // released separately below.
  EXPECT_EQ(r->refCount(), 1);
  pitem_free(PT_SVECTOR, sc);
  pitem_free(PT_COLLECTION, mc);
  pitem_free(PT_RVECTOR, r);
  pitem_free(PT_SVECTOR, s);
  pitem_free(PT_COLLECTION, m);
  // Copying an absent item gives an absent item, so callers need no null check of their own.
  EXPECT_EQ(pitem_make_copy(PT_RVECTOR, nullptr), nullptr);
  pitem_free(PT_RVECTOR, nullptr);  // absent items are ignored
}

TEST_F(PitemTest, EqualityFollowsTheKind) {
  // The default-constructed vector is null and RV(0) is empty. Real vectors treat the two as equal
  // while string vectors do not, so both pairs are needed in the table.
  RV nullR, emptyR(0), oneNaN = reals({NAN, 2}), plain = reals({1, 2});
  KivStringVector nullS, emptyS(0), withNull = strings({nullptr}), withEmpty = strings({""});
  // a and b differ by a stored 0 at index 5, which is also their default, so they are equal. c and
  // d have defaults 1 and 0, but two entries in dimension 2 leave no position to the default. e
  // and f hold the same entries in dimension 3, so one position reads 1 in e and 0 in f, and they
  // differ.
  SRV a = sparse(0, 10, {{3, 1.5}}), b = sparse(0, 10, {{3, 1.5}, {5, 0}}),
      c = sparse(1, 2, {{1, 4}, {2, 5}}), d = sparse(0, 2, {{1, 4}, {2, 5}}),
      e = sparse(1, 3, {{1, 4}, {2, 5}}), f = sparse(0, 3, {{1, 4}, {2, 5}});
  // Two separate objects with one time show that dates compare by value and not by address.
  KivDate d1(static_cast<time_t>(1000000)), d2(static_cast<time_t>(1000000));
  // The variant is compared with itself below and must still come out unequal. For a kind without
  // a rule, the same pointer on both sides is no shortcut to equality.
  KivVariant v(static_cast<int64_t>(3));
  struct {
    const char* what;
    int kind;
    const void *x, *y;
    bool equal;
  } cases[] = {
      {"rvector null and empty", PT_RVECTOR, &nullR, &emptyR, true},
      {"rvector absent and empty", PT_RVECTOR, nullptr, &emptyR, true},
      {"rvector NaN equals anything", PT_RVECTOR, &oneNaN, &plain, true},
      {"rvector lengths", PT_RVECTOR, &plain, &emptyR, false},
      {"svector null and empty", PT_SVECTOR, &nullS, &emptyS, false},
      {"svector both null", PT_SVECTOR, &nullS, nullptr, true},
      {"svector null string and empty string", PT_SVECTOR, &withNull, &withEmpty, false},
      {"svector same", PT_SVECTOR, &withEmpty, &withEmpty, true},
      {"sparse stored default", PT_SPARSE_RVECTOR, &a, &b, true},
      {"sparse defaults differ, all stored", PT_SPARSE_RVECTOR, &c, &d, true},
      {"sparse defaults differ, a gap", PT_SPARSE_RVECTOR, &e, &f, false},
      {"dates by time", PT_DATE, &d1, &d2, true},
      {"date absent is the zero date", PT_DATE, nullptr, &d1, false},
      {"variants have no rule", PT_VARIANT, &v, &v, false},
      {"sequences have no rule", PT_SEQUENCE, &v, &v, false},
      {"two absent slides", PT_SLIDE, nullptr, nullptr, true},
  };
  // The result is an int used as a truth value, so it is reduced to a bool before the comparison
  // with the expected one.
  for (const auto& c : cases) EXPECT_EQ(pitem_equal(c.kind, c.x, c.y) != 0, c.equal) << c.what;
}

TEST_F(PitemTest, OrderingByKind) {
  KivDate early(static_cast<time_t>(1000)), late(static_cast<time_t>(5000));
  EXPECT_LT(pitem_compare(PT_DATE, &early, &late), 0);
  EXPECT_GT(pitem_compare(PT_DATE, &late, &early), 0);
  KivVariant one(static_cast<int64_t>(1)), two(static_cast<int64_t>(2));
  EXPECT_LT(pitem_compare(PT_VARIANT, &one, &two), 0);
  EXPECT_EQ(pitem_compare(PT_VARIANT, &two, &two), 0);
  KivVariantMap small, big;
  big[KivString("a")] = one;
  // The test fixes that an empty map and a map with one entry are not tied. It leaves open which
  // of them sorts first.
  EXPECT_NE(pitem_compare(PT_COLLECTION, &small, &big), 0);
  RV x = reals({1}), y = reals({2});
  EXPECT_EQ(pitem_compare(PT_RVECTOR, &x, &y), 0);  // no order among vectors
  // The column comparison also returns 0 for vectors, so a sort by such a column sees every pair
  // as tied. Dates keep their order through both functions.
  EXPECT_EQ(pitem_column_compare(PT_RVECTOR, &x, &y), 0);
  EXPECT_LT(pitem_column_compare(PT_DATE, &early, &late), 0);
}

TEST_F(PitemTest, ItemsFromShellValues) {
  S_VADBAY* r = mkbfdbay(2);
  r->pt[0] = 1.5;
  r->pt[1] = -2;
  // The word tells the function what the void pointer refers to: WD_RARRAYCONST goes with an
  // S_VADBAY, WD_IARRAY with an S_VAIIAY. A word that does not match the pointer would have the
  // memory read as the wrong type.
  void* item = pitem_from_shell_object(PT_RVECTOR, WD_RARRAYCONST, r);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(static_cast<RV*>(item)->size(), 2);
  EXPECT_EQ((*static_cast<RV*>(item))[1], -2);
  pitem_free(PT_RVECTOR, item);
  S_VAIIAY* i = mkbfiiay(1);
  i->pt[0] = 7;
  item = pitem_from_shell_object(PT_IVECTOR, WD_IARRAY, i);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ((*static_cast<IV*>(item))[0], 7);
  pitem_free(PT_IVECTOR, item);
  // A real array is refused for an integer vector with a null result; its 1.5 is not cut to 1. The
  // array r from the top of the test is used again here, so it must outlive the item made from it.
  EXPECT_EQ(pitem_from_shell_object(PT_IVECTOR, WD_RARRAYCONST, r), nullptr);
  EXPECT_EQ(pitem_from_shell_object(PT_SVECTOR, WD_SARRAYCONST, mkbfstay(1)), nullptr);
}

TEST_F(PitemTest, KindsOfLaterOwnersFailLoudly) {
  // The address of an int stands in for a slide. That works because the copy has to fail before it
  // reads the item.
  int dummy = 0;
  // Comments (kind 17) have their owner in the project-file folder, pair
  // distances (kind 16) theirs beside the object model, sequences (kind 5)
  // theirs in engine/sequence/align/seqitems.cpp, chemicals and reactions
  // (kinds 1 and 7) theirs in chem/shell, models (kind 3) theirs in
  // learn/models, trees (kind 4) theirs in learn/cluster.
  for (int kind : {PT_SLIDE}) {
    // The inner expectation runs while the messages are being collected, so one call checks both
    // the null result and the reported text.
    std::string e = errorsReported([&] { EXPECT_EQ(pitem_make_default(kind), nullptr) << kind; });
    EXPECT_NE(e.find("[2796] not supported in this configuration"), std::string::npos) << kind;
    e = errorsReported([&] { EXPECT_EQ(pitem_make_copy(kind, &dummy), nullptr) << kind; });
    EXPECT_NE(e.find("[2796]"), std::string::npos) << kind;
  }
  // Kinds without items stay quiet.
  std::string e = errorsReported([&] {
    // The result is null here too, just as for the unsupported kind above. The empty error text is
    // what tells a kind that has no items from one that cannot be handled.
    for (int kind : {2, 15, 18, 19, 20}) EXPECT_EQ(pitem_make_default(kind), nullptr);
  });
  EXPECT_EQ(e, "");
}

// An owner installed for a kind takes its operations over.
int ownedItems = 0;
// The comma expression counts the item first and then returns the new int. Every item holds 5, so
// any two are equal in content but differ in address.
void* makeOwned() { return ++ownedItems, new int(5); }
// Null is accepted and leaves the count alone, so ownedItems stays equal to the number of live
// items.
void releaseOwned(void* p) {
  if (p) --ownedItems, delete static_cast<int*>(p);
}
// Two absent items are unequal under this rule, because both pointers must be set before the
// values are compared.
int equalOwned(const void* a, const void* b) {
  return a && b && *static_cast<const int*>(a) == *static_cast<const int*>(b);
}

TEST_F(PitemTest, AnInstalledOwnerSuppliesItsKind) {
  // The empty braces zero every operation. The ones not assigned below stay null, so the test may
  // use just making, releasing and comparing.
  S_PITEM_OWNER owner = {};
  owner.makeDefault = makeOwned;
  owner.release = releaseOwned;
  owner.equal = equalOwned;
  EXPECT_EQ(pitem_set_owner(PT_RVECTOR, &owner), 0);  // a kind of this Part
  // The steps below need the owner in place, hence ASSERT. Without it they would cast and count
  // items that makeOwned never made.
  ASSERT_EQ(pitem_set_owner(PT_MOL, &owner), 1);
  void* a = pitem_make_default(PT_MOL);
  void* b = pitem_make_default(PT_MOL);
  EXPECT_EQ(ownedItems, 2);
  // a and b are different allocations that both hold 5, so a true result shows that equalOwned was
  // called.
  EXPECT_TRUE(pitem_equal(PT_MOL, a, b));
  pitem_free(PT_MOL, a);
  pitem_free(PT_MOL, b);
  EXPECT_EQ(ownedItems, 0);
  // A null owner takes the installed one out again before the local struct goes out of scope.
  pitem_set_owner(PT_MOL, nullptr);
  // A kind without an equality rule stays unequal whatever its owner has;
  // the models' own owner comes back afterwards.
  const S_PITEM_OWNER* models = pitem_owner(PT_MODEL);
  ASSERT_EQ(pitem_set_owner(PT_MODEL, &owner), 1);
  a = pitem_make_default(PT_MODEL);
  // equalOwned would return 1 for a against itself, since 5 equals 5. The false result therefore
  // shows that the owner's rule is not consulted for this kind.
  EXPECT_FALSE(pitem_equal(PT_MODEL, a, a));
  pitem_free(PT_MODEL, a);
  // The former owner returns after the item is freed. Freed later, an int from makeOwned would go
  // to a release function that expects another type.
  pitem_set_owner(PT_MODEL, models);
}

TEST_F(PitemTest, KindNamesAndVectorKinds) {
  EXPECT_STREQ(pitemKindName(PT_SPARSE_RVECTOR), "sparservector");
  EXPECT_STREQ(pitemKindName(PT_DATE), "date");
  EXPECT_STREQ(pitemKindName(0), "");
  EXPECT_STREQ(pitemKindName(PT_COLLECTION), "");  // kinds 24-26 have no name
  for (int kind = -1; kind <= 27; kind++) {
    // The vector kinds are written as plain numbers, so this expectation does not move with the
    // PT_ constants. The loop also covers -1 and 27, which have no items.
    bool vector = kind == 9 || kind == 10 || kind == 11 || kind == 13 || kind == 14 || kind == 22;
    EXPECT_EQ(parray_is_vector_type(kind) != 0, vector) << kind;
  }
}

}  // namespace pitem_test
