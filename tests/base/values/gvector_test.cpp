// Tests of the copy-on-write vector GVector: growth and capacities, null
// against empty, isolation of shared payloads under every writer, slots of
// class elements, removal, slicing, conversion and ordering.
#include "base/values/gvector.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "base/values/kivstring.h"

namespace gvector_test {

// A class element that counts live objects; its default value is -1.
struct Slot {
  // Counts constructed minus destroyed objects, so a test can see how many slots of a block are
  // live. It is shared by the whole program, and a test that reads it resets it first.
  static int live;
  int v;
  Slot() : v(-1) { ++live; }
  // Left implicit so that a braced list of ints can build the initializer list that make<Slot>
  // takes.
  Slot(int x) : v(x) { ++live; }
  // Declaring this suppresses the implicit move constructor, so moves also come through here and
  // are counted.
  Slot(const Slot& o) : v(o.v) { ++live; }
  // Assignment changes the value of an existing object and creates none, so the count must stay as
  // it is.
  Slot& operator=(const Slot& o) = default;
  ~Slot() { --live; }
  bool operator==(const Slot& o) const { return v == o.v; }
  bool operator<(const Slot& o) const { return v < o.v; }
};
int Slot::live = 0;

static_assert(gvector_h::isPlain<int>, "int is plain");
static_assert(gvector_h::isPlain<double*>, "pointers are plain");
// The slot tests depend on this: if Slot counted as plain, they would no longer exercise the
// handling of class elements.
static_assert(!gvector_h::isPlain<Slot>, "Slot is a class element");
static_assert(!gvector_h::isPlain<KivString>, "KivString is a class element");

template <class T>
GVector<T> make(std::initializer_list<T> xs) {
  GVector<T> v;
  // Appending one by one from null makes the capacity follow the growth rule, so three or four
  // elements give a capacity of 4. Several tests below rely on that figure, which a count
  // constructor would not produce.
  for (const T& x : xs) v.append(x);
  return v;
}

// The const reference keeps this a read, so looking at a vector in an assertion cannot detach it
// and disturb the reference counts being tested.
std::vector<int> items(const GVector<int>& v) { return std::vector<int>(v.begin(), v.end()); }

std::vector<int> items(const GVector<Slot>& v) {
  std::vector<int> out;
  for (const Slot& s : v) out.push_back(s.v);
  return out;
}

// --- growth --------------------------------------------------------------

TEST(GVectorGrowth, AppendingToNullFollowsHalfAgainPlusOne) {
  GVector<int> v;
  std::vector<int> caps;
  for (int i = 0; i < 26; ++i) {
    v.append(i);
    // Records a capacity only when it changes. Each step is c + c/2 + 1 in integers: 4 gives 7, 7
    // gives 11, 11 gives 17, and 17 gives 26, which the last append fills exactly.
    if (caps.empty() || caps.back() != v.capacity()) caps.push_back(v.capacity());
  }
  EXPECT_EQ(caps, (std::vector<int>{2, 4, 7, 11, 17, 26}));
  EXPECT_EQ(v.size(), 26);
  for (int i = 0; i < 26; ++i) EXPECT_EQ(v[i], i);
}

TEST(GVectorGrowth, ThirdAppendGivesFourFifthGivesSeven) {
  GVector<int> v;
  v << 1 << 2 << 3;
  EXPECT_EQ(v.capacity(), 4);
  v << 4;
  EXPECT_EQ(v.capacity(), 4);
  v << 5;
  EXPECT_EQ(v.capacity(), 7);
}

TEST(GVectorGrowth, QCreateCapacities) {
  // The same formula is applied to the requested count: 10 gives 10 + 5 + 1 = 16 and 7 gives 7 + 3
  // + 1 = 11. Even 0 gives one slot, so the vector is empty but not null.
  const int cases[][2] = {{0, 1}, {1, 2}, {2, 4}, {10, 16}, {7, 11}};
  for (const auto& c : cases) {
    GVector<int> v;
    EXPECT_TRUE(v.qCreate_h(c[0]));
    EXPECT_FALSE(v.isNull());
    EXPECT_EQ(v.size(), 0);
    EXPECT_EQ(v.capacity(), c[1]) << "n = " << c[0];
  }
}

TEST(GVectorGrowth, CountConstructorsHaveExactCapacity) {
  GVector<int> v(5);
  EXPECT_EQ(v.size(), 5);
  EXPECT_EQ(v.capacity(), 5);
  GVector<int> w(3, 7);
  EXPECT_EQ(items(w), (std::vector<int>{7, 7, 7}));
  EXPECT_EQ(w.capacity(), 3);
  // A count of zero gives a payload without a block: not null, yet data() is nullptr. This differs
  // from qCreate_h(0), which has a capacity of 1.
  GVector<int> e(0);
  EXPECT_FALSE(e.isNull());
  EXPECT_EQ(e.capacity(), 0);
  EXPECT_EQ(e.data(), nullptr);
}

TEST(GVectorGrowth, DetachedCopyIsExactSoNextAppendGrows) {
  GVector<int> a = make({1, 2, 3});  // capacity 4
  GVector<int> b = a;
  // Detaching drops the spare slot, so the copy is full at 3 and must grow at once: 3 + 1 + 1 = 5,
  // which exceeds the 4 needed. The original keeps its own capacity.
  b.append(4);
  EXPECT_EQ(items(a), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(a.capacity(), 4);
  EXPECT_EQ(items(b), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(b.capacity(), 5);  // exact copy of 3, then reallocate(4)
}

TEST(GVectorGrowth, ReallocateTakesTheLargerOfNeedAndGrowth) {
  GVector<int> v(4);
  // Growth from 4 offers 7, more than the 5 asked for. The next request of 20 beats the growth
  // step 7 + 3 + 1 = 11 and is taken exactly. A smaller request never shrinks the block.
  v.reallocate(5);
  EXPECT_EQ(v.capacity(), 7);
  v.reallocate(20);
  EXPECT_EQ(v.capacity(), 20);
  v.reallocate(3);
  EXPECT_EQ(v.capacity(), 20);
  EXPECT_EQ(v.size(), 4);
}

TEST(GVectorGrowth, ReserveOnNullGivesExactCapacity) {
  GVector<int> v;
  // Unlike qCreate_h, which would turn 9 into 14, reserve adds no headroom.
  v.reserve(9);
  EXPECT_FALSE(v.isNull());
  EXPECT_EQ(v.size(), 0);
  EXPECT_EQ(v.capacity(), 9);
}

TEST(GVectorGrowth, CapacityBeyondInt32IsExhaustedMemory) {
  EXPECT_THROW(gvector_h::grownCapacity(INT_MAX), std::bad_alloc);
  EXPECT_THROW(gvector_h::grownCapacity(1500000000), std::bad_alloc);
  // The largest input that still fits: 1431655764 + 715827882 + 1 is exactly 2147483647. The two
  // inputs above it would pass that limit.
  EXPECT_EQ(gvector_h::grownCapacity(1431655764), 2147483647);

  GVector<int> v;
  // The capacity is checked before the vector changes, so after the exception it is still null.
  EXPECT_THROW(v.qCreate_h(2000000000), std::bad_alloc);
  EXPECT_TRUE(v.isNull());
}

TEST(GVectorGrowth, GrowthStepPastInt32ThrowsAndKeepsThePayload) {
  // A payload that claims 1.5e9 slots: its growth step would pass INT32_MAX.
  VectorDSO<char> d(0);
  d.capacity = 1500000000;
  // The request itself fits in 32 bits, but the growth step of 2250000001 does not. The throw must
  // come before any field is changed, as the next two checks show.
  EXPECT_THROW(d.reallocate(1500000001), std::bad_alloc);
  EXPECT_EQ(d.capacity, 1500000000);
  EXPECT_EQ(d.block, nullptr);
  // Puts the true capacity back before the destructor runs, as no slots exist behind the claimed
  // ones.
  d.capacity = 0;
}

// --- null and empty ------------------------------------------------------

TEST(GVectorNull, NullAndEmptyDifferInEquality) {
  GVector<int> null1, null2;
  GVector<int> empty1(0), empty2;
  // This empty vector has capacity 5 and the other 0, yet they compare equal: spare capacity plays
  // no part in equality, while null against empty does.
  empty2.qCreate_h(3);
  EXPECT_EQ(null1.size(), 0);
  EXPECT_EQ(empty1.size(), 0);
  EXPECT_TRUE(null1.isEmpty());
  EXPECT_TRUE(empty1.isEmpty());
  EXPECT_TRUE(null1 == null2);
  EXPECT_FALSE(null1 == empty1);
  EXPECT_FALSE(empty1 == null1);
  EXPECT_TRUE(empty1 == empty2);
  EXPECT_EQ(null1.data(), nullptr);
  EXPECT_EQ(null1.refCount(), 0);
}

// Operations with nothing to store must not create a payload, or a null vector would turn into an
// empty one, and the two compare as different. Even refData() returns nullptr here instead of
// allocating.
TEST(GVectorNull, OperationsThatKeepNullNull) {
  GVector<int> v;
  EXPECT_EQ(v.find(0), -1);
  v.clear();
  v.setAll(3);
  v.sort([](const void*, const void*) { return 0; });
  v.shuffle();
  v.unlink();
  v.append(GVector<int>());
  v.append(GVector<int>(0));
  v.insertAt(0, 1, 0);
  EXPECT_EQ(v.refData(), nullptr);
  EXPECT_TRUE(v.isNull());
}

TEST(GVectorNull, ResizeAndRemovalOnNull) {
  GVector<int> v;
  EXPECT_EQ(v.removeAllOf(1), 0);
  EXPECT_TRUE(v.isNull());
  // In contrast to the calls above, resize goes through creation even for zero elements, which
  // leaves the single slot that qCreate_h(0) gives.
  v.resize(0);
  EXPECT_FALSE(v.isNull());  // resize creates the payload first
  EXPECT_EQ(v.capacity(), 1);
  GVector<int> w;
  w.resizeDataSafe(2, 8);
  EXPECT_EQ(items(w), (std::vector<int>{8, 8}));
  EXPECT_EQ(w.capacity(), 4);
}

TEST(GVectorNull, DestroyAndNullAssignmentMakeNull) {
  GVector<int> v = make({1, 2});
  GVector<int> keep = v;
  // Destroying releases just this holder's reference, so the payload lives on in keep with a count
  // of 1.
  v.destroy();
  EXPECT_TRUE(v.isNull());
  EXPECT_EQ(keep.refCount(), 1);
  keep = GVector<int>();
  EXPECT_TRUE(keep.isNull());
}

TEST(GVectorNull, FindOfNullStringAmongEmptyStrings) {
  GVector<KivString> v(3, KivString(""));
  // The search uses the element's own equality, in which a null string differs from an empty one.
  EXPECT_EQ(v.find(KivString()), -1);
  EXPECT_EQ(v.find(KivString("")), 0);
}

// --- copy-on-write -------------------------------------------------------

struct Writer {
  const char* name;
  std::function<void(GVector<int>&)> write;
};

const std::vector<Writer>& detachingWriters() {
  // Each writer is given exactly the elements 1, 2, 3, and the indices and values used here depend
  // on that. Some leave the size unchanged, such as uResize(3), and must detach all the same,
  // because the caller may write to the slots next.
  static const std::vector<Writer> w = {
      {"r", [](GVector<int>& v) { v.r(0) = 9; }},
      {"refData", [](GVector<int>& v) { v.refData()[1] = 9; }},
      {"refLast", [](GVector<int>& v) { v.refLast() = 9; }},
      {"setAt", [](GVector<int>& v) { v.setAt(2, 9); }},
      {"setMid", [](GVector<int>& v) { const int s[] = {8, 9}; v.setMid(1, 2, s); }},
      {"setAll", [](GVector<int>& v) { v.setAll(9); }},
      {"append", [](GVector<int>& v) { v.append(9); }},
      {"operator<<", [](GVector<int>& v) { v << 9; }},
      {"append vector", [](GVector<int>& v) { v.append(make({9})); }},
      {"append self", [](GVector<int>& v) { v.append(v); }},
      {"insertAt", [](GVector<int>& v) { v.insertAt(1, 9, 2); }},
      {"resize", [](GVector<int>& v) { v.resize(1); }},
      {"resize value", [](GVector<int>& v) { v.resize(3, 9); }},
      {"uResize same", [](GVector<int>& v) { v.uResize(3); }},
      {"uResizeGreedy", [](GVector<int>& v) { v.uResizeGreedy(5); }},
      {"uResize value", [](GVector<int>& v) { v.uResize(2, 9); }},
      {"resizeDataSafe", [](GVector<int>& v) { v.resizeDataSafe(1, 9); }},
      {"reserve", [](GVector<int>& v) { v.reserve(50); }},
      {"reallocate", [](GVector<int>& v) { v.reallocate(50); }},
      {"clear", [](GVector<int>& v) { v.clear(); }},
      {"remove", [](GVector<int>& v) { v.remove(0); }},
      {"removeLast", [](GVector<int>& v) { v.removeLast(); }},
      {"removeAllOf", [](GVector<int>& v) { v.removeAllOf(2); }},
      {"sort", [](GVector<int>& v) {
         // Sorts in descending order so that the ascending input really changes. Subtraction is
         // enough as a comparison because these small values cannot overflow.
         v.sort([](const void* a, const void* b) {
           return *static_cast<const int*>(b) - *static_cast<const int*>(a);
         });
       }},
      {"shuffle", [](GVector<int>& v) { v.shuffle(); }},
      {"copy", [](GVector<int>& v) { const int s[] = {9}; v.copy(1, s); }},
      {"unlink", [](GVector<int>& v) { v.unlink(); }},
  };
  return w;
}

TEST(GVectorCopyOnWrite, EveryWriterLeavesOtherHoldersUntouched) {
  for (const Writer& w : detachingWriters()) {
    GVector<int> original = make({1, 2, 3});
    GVector<int> copy = original;
    ASSERT_EQ(original.refCount(), 2);
    w.write(copy);
    EXPECT_EQ(items(original), (std::vector<int>{1, 2, 3})) << w.name;
    EXPECT_EQ(original.capacity(), 4) << w.name;
    // A count of 1 on each side shows that the writer left the shared payload and released its
    // reference. A leaked reference would still read 2 here, even with correct contents.
    EXPECT_EQ(original.refCount(), 1) << w.name;
    EXPECT_EQ(copy.refCount(), 1) << w.name;
    EXPECT_NE(copy.data(), original.data()) << w.name;
  }
}

TEST(GVectorCopyOnWrite, EarlyExitsKeepThePayloadShared) {
  // Calls that change nothing must not pay for a copy. Note the pair resize(3), which returns
  // early here, and uResize(3), which detaches in the list above.
  const std::vector<Writer> keepers = {
      {"remove 0", [](GVector<int>& v) { EXPECT_EQ(v.remove(1, 0), 0); }},
      {"removeAllOf absent", [](GVector<int>& v) { EXPECT_EQ(v.removeAllOf(7), 0); }},
      {"resize same", [](GVector<int>& v) { v.resize(3); }},
      {"resizeDataSafe same", [](GVector<int>& v) { v.resizeDataSafe(3, 9); }},
      {"insertAt 0", [](GVector<int>& v) { v.insertAt(0, 9, 0); }},
      {"append empty", [](GVector<int>& v) { v.append(GVector<int>(0)); }},
      {"read", [](GVector<int>& v) { EXPECT_EQ(v.find(3), 2); EXPECT_EQ(v[0], 1); }},
  };
  for (const Writer& w : keepers) {
    GVector<int> original = make({1, 2, 3});
    GVector<int> copy = original;
    w.write(copy);
    EXPECT_EQ(original.refCount(), 2) << w.name;
    EXPECT_EQ(copy.data(), original.data()) << w.name;
  }
}

TEST(GVectorCopyOnWrite, AssignmentSharesAndReleases) {
  GVector<int> a = make({1});
  GVector<int> b = make({2});
  b = a;
  EXPECT_EQ(a.refCount(), 2);
  auto& sameB = b;  // assigned to itself
  // Assigning a vector to itself must leave the count balanced at 2, neither leaking a reference
  // nor dropping one that is still held.
  b = sameB;
  EXPECT_EQ(a.refCount(), 2);
  b = GVector<int>();
  EXPECT_EQ(a.refCount(), 1);
}

// qAppend is not in the list of detaching writers, so it is used here on a vector with a single
// holder. It still creates the payload from null and grows by the usual steps, 2 and then 4.
TEST(GVectorCopyOnWrite, QAppendWritesInPlace) {
  GVector<int> v;
  v.qAppend(1);
  v.qAppend(2);
  v.qAppend(3);
  EXPECT_EQ(items(v), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(v.capacity(), 4);
}

TEST(GVectorCopyOnWrite, MakeCopyIsPrivateAndExact) {
  GVector<int> a = make({1, 2, 3});
  // Unlike plain copying, this does not raise the source's count, and the spare slot is not
  // carried over: capacity 3 instead of 4. A null vector gives a null copy.
  GVector<int> c = a.makeCopy();
  EXPECT_EQ(a.refCount(), 1);
  EXPECT_EQ(c.refCount(), 1);
  EXPECT_EQ(c.capacity(), 3);
  EXPECT_TRUE(c == a);
  EXPECT_TRUE(GVector<int>().makeCopy().isNull());
}

// --- class elements ------------------------------------------------------

TEST(GVectorSlots, EveryCapacitySlotIsALiveObject) {
  Slot::live = 0;
  {
    GVector<Slot> v(3);
    EXPECT_EQ(Slot::live, 3);
    v.reserve(10);
    // Reserving builds an object in every slot, not just in the three used ones, and the old
    // block's three are destroyed. Slots past the size can therefore be assigned to without being
    // constructed first.
    EXPECT_EQ(Slot::live, 10);
    EXPECT_EQ(v[2].v, -1);
    GVector<Slot> w = v;
    EXPECT_EQ(Slot::live, 10);
    w.r(0) = Slot(5);  // detach: an exact copy of 3 more slots
    EXPECT_EQ(Slot::live, 13);
    v.resize(1);
    EXPECT_EQ(Slot::live, 13);  // shrinking destroys no slot
  }
  // The braces end the lives of both vectors before this check, so the 10 and 3 slots of their two
  // blocks must all have been destroyed.
  EXPECT_EQ(Slot::live, 0);
}

TEST(GVectorSlots, RemoveLeavesDefaultValuesInTheTail) {
  GVector<Slot> v = make<Slot>({1, 2, 3, 4, 5});
  // Returns the first of the removed values and closes the gap. The vacated slots at indices 3 and
  // 4 stay live but go back to the default, so they do not hold on to what the old elements owned.
  Slot out = v.remove(1, 2);
  EXPECT_EQ(out.v, 2);
  EXPECT_EQ(items(v), (std::vector<int>{1, 4, 5}));
  EXPECT_EQ(v.data()[3].v, -1);
  EXPECT_EQ(v.data()[4].v, -1);
}

TEST(GVectorSlots, RemoveAllOfCompactsAndDefaultsTheTail) {
  GVector<Slot> v = make<Slot>({7, 1, 7, 2});
  EXPECT_EQ(v.removeAllOf(Slot(7)), 2);
  EXPECT_EQ(items(v), (std::vector<int>{1, 2}));
  EXPECT_EQ(v.data()[2].v, -1);
  EXPECT_EQ(v.data()[3].v, -1);
}

TEST(GVectorSlots, SlotsBeyondTheCountKeepTheirValueUntilReused) {
  GVector<Slot> v = make<Slot>({1, 2, 3});
  v.resize(1);
  // Shrinking by resize does not reset slots as remove does, so growing again within the capacity
  // brings the old values back. Callers that need fresh elements must set them.
  EXPECT_EQ(v.data()[2].v, 3);
  v.resize(3);
  EXPECT_EQ(items(v), (std::vector<int>{1, 2, 3}));
}

TEST(GVectorSlots, ValueMayBeAnElementOfTheSameVector) {
  // Each of these reallocates the block the reference points into.
  GVector<Slot> a = make<Slot>({1, 2, 3, 4});  // full at capacity 4
  // The argument refers to the block that is about to be replaced, so its value has to survive
  // until the new element is written.
  a.append(a[0]);
  EXPECT_EQ(items(a), (std::vector<int>{1, 2, 3, 4, 1}));
  GVector<Slot> b = make<Slot>({1, 2, 3, 4});
  b.insertAt(0, b[3], 3);
  EXPECT_EQ(items(b), (std::vector<int>{4, 4, 4, 1, 2, 3, 4}));
  GVector<Slot> c = make<Slot>({1, 2});
  // Needs 6 slots and has 2, so the fill value's own block goes away before the four new slots are
  // filled.
  c.resizeDataSafe(6, c[1]);
  EXPECT_EQ(items(c), (std::vector<int>{1, 2, 2, 2, 2, 2}));
  GVector<Slot> d = make<Slot>({5, 6, 5});
  // Here compaction is the danger: it moves 6 into slot 0, the very slot the argument refers to.
  // Comparing through the reference afterwards would look for 6 and keep the last 5.
  EXPECT_EQ(d.removeAllOf(d[0]), 2);
  EXPECT_EQ(items(d), (std::vector<int>{6}));
  GVector<Slot> e = make<Slot>({1, 2, 3, 4});
  e.qAppend(e[3]);
  EXPECT_EQ(items(e), (std::vector<int>{1, 2, 3, 4, 4}));
}

// --- edits ---------------------------------------------------------------

TEST(GVectorEdit, RemoveAndRemoveLast) {
  GVector<int> v = make({1, 2, 3, 4, 5});
  EXPECT_EQ(v.remove(1, 2), 2);
  EXPECT_EQ(items(v), (std::vector<int>{1, 4, 5}));
  EXPECT_EQ(v.removeLast(), 5);
  EXPECT_EQ(items(v), (std::vector<int>{1, 4}));
  EXPECT_EQ(v.remove(0), 1);
  EXPECT_EQ(items(v), (std::vector<int>{4}));
}

TEST(GVectorEdit, RemoveAllOf) {
  GVector<int> v = make({1, 2, 1, 3});
  EXPECT_EQ(v.removeAllOf(1), 2);
  EXPECT_EQ(items(v), (std::vector<int>{2, 3}));
  EXPECT_EQ(v.removeAllOf(4), 0);
  EXPECT_EQ(items(v), (std::vector<int>{2, 3}));
}

TEST(GVectorEdit, InsertAt) {
  GVector<int> n;
  n.insertAt(0, 5, 2);
  // The null vector is created for two elements, hence the capacity 2 + 1 + 1 = 4.
  EXPECT_EQ(items(n), (std::vector<int>{5, 5}));
  EXPECT_EQ(n.capacity(), 4);

  GVector<int> v = make({1, 2, 3});
  v.insertAt(1, 9);
  EXPECT_EQ(items(v), (std::vector<int>{1, 9, 2, 3}));
  v.insertAt(4, 8, 3);  // at the end
  EXPECT_EQ(items(v), (std::vector<int>{1, 9, 2, 3, 8, 8, 8}));
  v.insertAt(0, 0);
  EXPECT_EQ(items(v), (std::vector<int>{0, 1, 9, 2, 3, 8, 8, 8}));
}

TEST(GVectorEdit, AppendVectorAndSelf) {
  GVector<int> a = make({1, 2});
  a.append(make({3}));
  EXPECT_EQ(items(a), (std::vector<int>{1, 2, 3}));
  // The source grows while it is being read, so the count to copy must be fixed beforehand: three
  // elements become six.
  a.append(a);
  EXPECT_EQ(items(a), (std::vector<int>{1, 2, 3, 1, 2, 3}));
  GVector<int> shared = a;
  // Both names hold one payload at this point. The append must detach a and still read all six
  // elements, leaving shared at its old length.
  a.append(shared);
  EXPECT_EQ(a.size(), 12);
  EXPECT_EQ(shared.size(), 6);

  GVector<int> n;
  n.append(make({1, 2, 3}));
  EXPECT_EQ(items(n), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(n.capacity(), 5);  // qCreate_h(3)
}

TEST(GVectorEdit, ResizeVariants) {
  GVector<int> a = make({1, 2});
  a.resizeDataSafe(5, 7);
  EXPECT_EQ(items(a), (std::vector<int>{1, 2, 7, 7, 7}));
  a.resizeDataSafe(1, 0);
  EXPECT_EQ(items(a), (std::vector<int>{1}));

  GVector<int> b = make({1, 2});
  // With a value, resize overwrites all elements, old ones included, whereas resizeDataSafe above
  // keeps 1, 2 and fills just the new slots.
  b.resize(5, 7);
  EXPECT_EQ(items(b), (std::vector<int>{7, 7, 7, 7, 7}));
  b.uResize(2, 4);
  EXPECT_EQ(items(b), (std::vector<int>{4, 4}));

  GVector<int> c = make({1, 2, 3});
  c.resize(2);
  EXPECT_EQ(items(c), (std::vector<int>{1, 2}));
  c.resize(3);  // the slot kept its value
  EXPECT_EQ(items(c), (std::vector<int>{1, 2, 3}));
}

TEST(GVectorEdit, ClearKeepsTheBlock) {
  GVector<int> v = make({1, 2, 3});
  // The block is kept for reuse when the vector is its single holder, so refilling it up to 4
  // elements needs no allocation.
  v.clear();
  EXPECT_FALSE(v.isNull());
  EXPECT_EQ(v.size(), 0);
  EXPECT_EQ(v.capacity(), 4);
}

TEST(GVectorEdit, CopyFromArrayIsExact) {
  const int src[] = {4, 5, 6};
  GVector<int> v = make({1});
  GVector<int> old = v;
  v.copy(3, src);
  EXPECT_EQ(items(v), (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(v.capacity(), 3);
  EXPECT_EQ(items(old), (std::vector<int>{1}));
  EXPECT_EQ(old.refCount(), 1);
}

TEST(GVectorEdit, SetMidAndSetAll) {
  GVector<int> v = make({1, 2, 3, 4});
  const int src[] = {8, 9};
  v.setMid(1, 2, src);
  EXPECT_EQ(items(v), (std::vector<int>{1, 8, 9, 4}));
  v.setAll(0);
  EXPECT_EQ(items(v), (std::vector<int>{0, 0, 0, 0}));
}

// --- queries -------------------------------------------------------------

TEST(GVectorQuery, Find) {
  GVector<int> v = make({4, 5, 4});
  EXPECT_EQ(v.find(4), 0);
  // The second argument is the first index searched and the third the last, inclusive, with -1
  // meaning the end. So find(5, 0, 0) looks at index 0 alone and misses the 5 at index 1.
  EXPECT_EQ(v.find(4, 1, -1), 2);
  EXPECT_EQ(v.find(5, 0, 0), -1);
  EXPECT_EQ(v.find(6), -1);
  EXPECT_EQ(GVector<int>(0).find(0), -1);
}

TEST(GVectorQuery, Mid) {
  struct Case {
    int start, n;
    int count, capacity;
    std::vector<int> head;  // the copied elements
  };
  const Case cases[] = {
      {1, -1, 2, 2, {2, 3}},
      {2, 5, 5, 5, {3}},
      {5, -1, 0, 0, {}},
      {0, 2, 2, 2, {1, 2}},
      {3, -1, 0, 0, {}},
  };
  GVector<int> src = make({1, 2, 3});
  for (const Case& c : cases) {
    // A count of -1 takes what remains from start, and nothing if start is past the end. Any other
    // count sets the result's size even beyond the source: mid(2, 5) has five elements, of which
    // just the first is copied.
    GVector<int> m = src.mid(c.start, c.n);
    EXPECT_FALSE(m.isNull());
    EXPECT_EQ(m.size(), c.count) << c.start << "," << c.n;
    EXPECT_EQ(m.capacity(), c.capacity);
    // Stops at the copied elements, because the table makes no promise about plain elements past
    // the source.
    for (size_t i = 0; i < c.head.size(); ++i) EXPECT_EQ(m[int(i)], c.head[i]);
  }
  EXPECT_EQ(src.refCount(), 1);
  GVector<int> fromNull = GVector<int>().mid(0, 3);
  EXPECT_FALSE(fromNull.isNull());
  EXPECT_EQ(fromNull.size(), 3);
}

TEST(GVectorQuery, MidPastTheSourceHoldsDefaultClassValues) {
  GVector<Slot> src = make<Slot>({1, 2, 3});
  GVector<Slot> m = src.mid(2, 3);
  // For class elements the part past the source is defined: those slots hold the default value -1.
  EXPECT_EQ(items(m), (std::vector<int>{3, -1, -1}));
}

TEST(GVectorQuery, Convert) {
  GVector<int> v = make({1, -2});
  GVector<double> d = v.convert<double>();
  ASSERT_EQ(d.size(), 2);
  EXPECT_EQ(d.capacity(), 2);
  EXPECT_DOUBLE_EQ(d[1], -2.0);
  GVector<double> n = GVector<int>().convert<double>();
  // Converting null gives an empty vector, not a null one, in contrast to makeCopy.
  EXPECT_FALSE(n.isNull());
  EXPECT_EQ(n.size(), 0);
}

TEST(GVectorQuery, LexicographicOrder) {
  struct Case {
    GVector<int> a, b;
    bool less, greater;
  };
  // A proper prefix sorts first, and the first differing element outweighs length, so {2} follows
  // {1, 5}. Null and empty are unordered here although == tells them apart, so neither being less
  // does not mean equal.
  const Case cases[] = {
      {make({1, 2}), make({1, 3}), true, false},
      {make({1}), make({1, 0}), true, false},
      {make({2}), make({1, 5}), false, true},
      {make({1, 2}), make({1, 2}), false, false},
      {GVector<int>(), GVector<int>(0), false, false},
      {GVector<int>(), make({0}), true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a < c.b, c.less);
    EXPECT_EQ(c.b < c.a, c.greater);
  }
}

TEST(GVectorQuery, Equality) {
  EXPECT_TRUE(make({1, 2}) == make({1, 2}));
  EXPECT_FALSE(make({1, 2}) == make({1, 3}));
  EXPECT_FALSE(make({1, 2}) == make({1}));
  GVector<int> a = make({1});
  GVector<int> b = a;
  EXPECT_TRUE(a == b);
}

TEST(GVectorQuery, SortAndShuffle) {
  GVector<int> v;
  // As 37 and 50 share no factor, this yields each of 0 to 49 once in scattered order, so after
  // sorting each element must equal its index.
  for (int i = 0; i < 50; ++i) v.append((i * 37) % 50);
  v.sort([](const void* a, const void* b) {
    return *static_cast<const int*>(a) - *static_cast<const int*>(b);
  });
  for (int i = 0; i < 50; ++i) EXPECT_EQ(v[i], i);
  v.shuffle();
  EXPECT_EQ(v.size(), 50);
  std::vector<bool> seen(50, false);
  for (int x : v) seen[x] = true;
  // With the size still 50, every value being seen proves that shuffling neither lost nor
  // duplicated an element. The resulting order is not checked, as it is random.
  EXPECT_EQ(std::vector<bool>(50, true), seen);
}

}  // namespace gvector_test
