// Tests of the growable arrays Array and FastArray, the pair KivPair and the
// pointer holders URefPointer, UPointer, Deleter and UExtPointer.
#include "base/values/kivarray.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/values/gvector.h"
#include "base/values/kivpointer.h"

namespace kivarray_test {

// A class element counting live objects; default value -1.
struct Item {
  // Goes up in each constructor and down in the destructor, so it also counts spare slots of an
  // array, and a value left over shows a leak.
  static int live;
  int v;
  Item() : v(-1) { ++live; }
  Item(int x) : v(x) { ++live; }
  Item(const Item& o) : v(o.v) { ++live; }
  // Assignment neither begins nor ends an object, so the count must not move.
  Item& operator=(const Item&) = default;
  ~Item() { --live; }
};
int Item::live = 0;

std::vector<int> items(const Array<int>& a) {
  // Takes the elements in use; the spare slots from count up to capacity are left out.
  return std::vector<int>(a.block, a.block + a.count);
}

// --- Array ---------------------------------------------------------------

TEST(Array, CapacityTenDoublesOnTheEleventhInsert) {
  Array<int> a(0);
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(a.capacity, 10);
  EXPECT_TRUE(a.ownsBlock);
  // Inserting at count appends, and ten elements just fill the first block.
  for (int i = 0; i < 10; ++i) a.insertAt(a.count, i);
  EXPECT_EQ(a.capacity, 10);
  a.insertAt(a.count, 10);
  EXPECT_EQ(a.capacity, 20);
  EXPECT_EQ(a.count, 11);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(a[i], i);
}

TEST(Array, SizedConstructorHasTwiceTheRoomOfDefaultElements) {
  Item::live = 0;
  {
    Array<Item> a(3);
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(a.capacity, 6);
    // All six slots hold constructed items, not only the three in use.
    EXPECT_EQ(Item::live, 6);
    EXPECT_EQ(a[2].v, -1);
    a.grow();
    EXPECT_EQ(a.capacity, 12);
    // Growing builds twelve items and destroys the old six; without the second step 18 would be
    // live.
    EXPECT_EQ(Item::live, 12);
  }
  EXPECT_EQ(Item::live, 0);
}

TEST(Array, InsertAtClampsItsIndex) {
  struct Case {
    int index;
    std::vector<int> result;
  };
  // Any index outside 0 to 3 appends the 9 to the three elements. Index 3 is the count itself and
  // so also means the end.
  const Case cases[] = {
      {-5, {1, 2, 3, 9}},
      {3, {1, 2, 3, 9}},
      {40, {1, 2, 3, 9}},
      {0, {9, 1, 2, 3}},
      {1, {1, 9, 2, 3}},
  };
  for (const Case& c : cases) {
    Array<int> a(0);
    a.append(1);
    a.append(2);
    a.append(3);
    a.insertAt(c.index, 9);
    EXPECT_EQ(items(a), c.result) << "index " << c.index;
  }
}

TEST(Array, InsertOfOwnElementSurvivesGrowth) {
  Array<Item> a(0);
  // Ten items fill the block, so the next insertion has to grow.
  for (int i = 0; i < 10; ++i) a.append(Item(i));
  a.insertAt(0, a[9]);  // grows first: the reference points into the old block
  EXPECT_EQ(a.count, 11);
  EXPECT_EQ(a[0].v, 9);
  // The original last item has moved up by one, and the copy at the front has the same value.
  EXPECT_EQ(a[10].v, 9);
}

TEST(Array, DeleteChecksItsIndex) {
  struct Case {
    int index, n;
    bool ok;
    std::vector<int> result;
  };
  // The index must name an existing element, so 4 is refused in an array of four and nothing
  // changes. A count of zero succeeds and removes nothing.
  const Case cases[] = {
      {4, 1, false, {0, 1, 2, 3}},
      {-1, 1, false, {0, 1, 2, 3}},
      {1, 2, true, {0, 3}},
      {3, 1, true, {0, 1, 2}},
      {0, 4, true, {}},
      {2, 9, true, {0, 1}},  // n is clamped to the elements that follow
      {1, 0, true, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    Array<int> a(0);
    for (int i = 0; i < 4; ++i) a.append(i);
    EXPECT_EQ(a.Delete(c.index, c.n), c.ok) << c.index << "," << c.n;
    EXPECT_EQ(items(a), c.result) << c.index << "," << c.n;
  }
}

TEST(Array, CopiesAreIndependent) {
  Array<int> a(0);
  a.append(1);
  a.append(2);
  Array<int> b(a);
  EXPECT_EQ(b.capacity, a.capacity);
  EXPECT_NE(b.block, a.block);
  b[0] = 7;
  EXPECT_EQ(a[0], 1);
  Array<int> c(0);
  c = a;
  c.append(3);
  EXPECT_EQ(items(a), (std::vector<int>{1, 2}));
  EXPECT_EQ(items(c), (std::vector<int>{1, 2, 3}));
}

TEST(Array, UnownedBlockIsNeverFreed) {
  int storage[4] = {5, 6, 0, 0};
  {
    // With -1 the array starts without a block of its own, and the test sets block, count and
    // capacity by hand.
    Array<int> a(-1);
    EXPECT_FALSE(a.ownsBlock);
    a.block = storage;
    a.count = 2;
    a.capacity = 4;
    // There is room for this element, so it is written straight into the caller's storage. That
    // storage is a local array, which the destructor must leave alone.
    a.append(7);
    EXPECT_EQ(storage[2], 7);
  }
  Array<int> b(-1);
  b.block = storage;
  // The storage now reads 5, 6, 7, 0, since the append above wrote the 7. Count equals capacity,
  // so the next append doubles 4 to 8 in an owned block and copies these four.
  b.count = 4;
  b.capacity = 4;
  b.append(8);  // full: grows into a block of its own
  EXPECT_TRUE(b.ownsBlock);
  EXPECT_EQ(b.capacity, 8);
  EXPECT_EQ(items(b), (std::vector<int>{5, 6, 7, 0, 8}));
}

// --- FastArray -----------------------------------------------------------

// A record in the manner of a bond: plain fields and a shared vector.
struct Rec {
  int a;
  double b;
  // Its reference count lets the tests follow how many records hold the payload.
  GVector<int> list;
};

// Compares raw bytes, so padding between the fields has to be zero as well.
bool zeroBytes(const void* p, size_t n) {
  const unsigned char* c = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (c[i]) return false;
  return true;
}

TEST(FastArray, ZeroFilledBlocksDoubleWhenFull) {
  FastArray<Rec> f;
  EXPECT_EQ(f.count, 0);
  EXPECT_EQ(f.capacity, 10);
  EXPECT_TRUE(zeroBytes(f.block, 10 * sizeof(Rec)));
  Rec r;
  r.a = 3;
  r.b = 1.5;
  for (int i = 0; i < 11; ++i) f.append(r);
  EXPECT_EQ(f.count, 11);
  EXPECT_EQ(f.capacity, 20);
  EXPECT_EQ(f[10].a, 3);
  // After doubling to 20, the nine slots behind the eleven records must be zero again.
  EXPECT_TRUE(zeroBytes(f.block + 11, 9 * sizeof(Rec)));

  FastArray<int> g(3);
  EXPECT_EQ(g.count, 3);
  EXPECT_EQ(g.capacity, 6);
  EXPECT_EQ(g[2], 0);
}

TEST(FastArray, RecordsShareAndReleaseTheirPayloads) {
  GVector<int> list;
  list.append(1);
  {
    // Holders of the list: the local and r make 2, the two records in f make 4, and the two in the
    // copy make 6. At the end of the block all but the local must be released.
    FastArray<Rec> f;
    Rec r{};
    r.list = list;
    EXPECT_EQ(list.refCount(), 2);
    f.append(r);
    f.append(r);
    EXPECT_EQ(list.refCount(), 4);
    FastArray<Rec> copy(f);
    EXPECT_EQ(copy.count, 2);
    EXPECT_EQ(list.refCount(), 6);
  }
  EXPECT_EQ(list.refCount(), 1);
}

// --- KivPair -------------------------------------------------------------

TEST(KivPair, OrderByFirstThenSecond) {
  typedef KivPair<int, int> P;
  struct Case {
    P a, b;
    bool less;
  };
  // The first members decide whenever they differ, even if the second ones point the other way:
  // (1, 9) is before (2, 0). A pair is not less than its equal, as sorting requires.
  const Case cases[] = {
      {P(1, 9), P(2, 0), true},
      {P(2, 0), P(1, 9), false},
      {P(1, 1), P(1, 2), true},
      {P(1, 2), P(1, 1), false},
      {P(1, 1), P(1, 1), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.a < c.b, c.less);
}

TEST(KivPair, DefaultPairIsZeroAndAClassElement) {
  KivPair<int, int> p;
  EXPECT_EQ(p.first, 0);
  EXPECT_EQ(p.second, 0);
  GVector<KivPair<int, int> > v;
  v.append(KivPair<int, int>(1, 2));
  v.append(KivPair<int, int>(3, 4));
  v.remove(0);
  EXPECT_EQ(v[0].first, 3);
  // Index 1 is past the size but still inside the capacity, so it is read through data().
  EXPECT_EQ(v.data()[1].first, 0);  // the vacated slot holds the default pair
}

// --- pointers ------------------------------------------------------------

struct Counted {
  static int deleted;
  // The field that URefPointer counts in. It starts at zero because the first holder adds itself.
  int refCount = 0;
  // Virtual, so that deleting a DerivedCounted through a Counted pointer runs both destructors and
  // moves both counters.
  virtual ~Counted() { ++deleted; }
};
int Counted::deleted = 0;

struct DerivedCounted : Counted {
  static int derivedDeleted;
  ~DerivedCounted() override { ++derivedDeleted; }
};
int DerivedCounted::derivedDeleted = 0;

TEST(URefPointer, CountsHolders) {
  Counted::deleted = 0;
  Counted* obj = new Counted;
  {
    // Two separate holders of one object, each filled from the raw pointer; the count lives in the
    // object, so they agree on it.
    URefPointer<Counted> a, b;
    a = obj;
    b = obj;
    EXPECT_EQ(obj->refCount, 2);
    a = obj;  // the object already held
    EXPECT_EQ(obj->refCount, 2);
    auto& sameA = a;  // assigned to itself
    a = sameA;
    EXPECT_EQ(obj->refCount, 2);
    URefPointer<Counted> c(b);
    EXPECT_EQ(obj->refCount, 3);
    c = nullptr;
    EXPECT_EQ(obj->refCount, 2);
    EXPECT_EQ(Counted::deleted, 0);
  }
  // Both a and b have gone, yet the object was deleted just once, by the last of them.
  EXPECT_EQ(Counted::deleted, 1);
}

TEST(URefPointer, SoleHolderReassignedToItsObjectKeepsIt) {
  Counted::deleted = 0;
  URefPointer<Counted> a(new Counted);
  // With a single holder, dropping the old reference before taking the new one would bring the
  // count to zero and delete the object being assigned.
  a = a.get();
  EXPECT_EQ(Counted::deleted, 0);
  EXPECT_EQ(a->refCount, 1);
  a = new Counted;  // the first object loses its last holder
  EXPECT_EQ(Counted::deleted, 1);
  URefPointer<Counted> n;
  EXPECT_EQ(n.get(), nullptr);
}

TEST(URefPointer, DeletesThroughTheVirtualDestructor) {
  DerivedCounted::derivedDeleted = 0;
  { URefPointer<Counted> p(new DerivedCounted); }
  EXPECT_EQ(DerivedCounted::derivedDeleted, 1);
}

TEST(URefPointer, AsVectorElementsSharedByCopies) {
  Counted::deleted = 0;
  {
    GVector<URefPointer<Counted> > v;
    v.append(URefPointer<Counted>(new Counted));
    // Sharing the block leaves the object's count at 1. The append then gives w its own block, and
    // copying the element into it adds the second holder.
    GVector<URefPointer<Counted> > w = v;
    w.append(URefPointer<Counted>());  // detach: the copy holds the object too
    EXPECT_EQ(v[0]->refCount, 2);
  }
  EXPECT_EQ(Counted::deleted, 1);
}

TEST(UPointer, OwnsAndDeletes) {
  DerivedCounted::derivedDeleted = 0;
  Counted::deleted = 0;
  { UPointer<Counted> p(new DerivedCounted); }
  EXPECT_EQ(DerivedCounted::derivedDeleted, 1);
  Counted* kept;
  {
    UPointer<Counted, Counted> p(new Counted);
    // release hands the object over and empties the holder, whose destructor then has nothing to
    // delete.
    kept = p.release();
    EXPECT_EQ(p.get(), nullptr);
  }
  // The one deletion is the base part of the DerivedCounted above; kept is still alive and now
  // belongs to the test.
  EXPECT_EQ(Counted::deleted, 1);
  Deleter<Counted>::del(kept);
  // A null pointer is accepted and deletes nothing, so the total goes from 1 to 2 only.
  Deleter<Counted>::del(nullptr);
  EXPECT_EQ(Counted::deleted, 2);
  { UPointer<Counted> empty; }
  EXPECT_EQ(Counted::deleted, 2);
}

TEST(UExtPointer, NeverFreesItsObject) {
  Counted::deleted = 0;
  // A local object, which must not be passed to delete. It lives until the end of the test, so the
  // counter has to be zero at the last check.
  Counted local;
  {
    GVector<UExtPointer<Counted> > v;
    v.append(UExtPointer<Counted>(&local));
    UExtPointer<Counted> copy = v[0];
    EXPECT_EQ(copy.get(), &local);
    EXPECT_EQ(UExtPointer<Counted>().get(), nullptr);
  }
  EXPECT_EQ(Counted::deleted, 0);
}

}  // namespace kivarray_test
