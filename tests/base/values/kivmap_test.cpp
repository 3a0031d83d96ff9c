// Tests of the ordered map KivMap: reads of null maps, insertion, removal,
// key order of strings, copy-on-write, tree shape and invariants against
// std::map, iteration, KivSet, KivUniqueIndex and lifetime of keys and values.
#include "base/values/kivmap.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/values/kivstring.h"

namespace kivmap_test {

std::string str(const KivString& s) { return std::string(s.c_str(), s.length()); }

// Taking the map by const reference selects the const begin and end, so listing the keys never
// detaches a shared map.
template <class K, class V>
std::vector<K> keysOf(const KivMap<K, V>& m) {
  std::vector<K> out;
  for (typename KivMap<K, V>::ConstIterator it = m.begin(); it != m.end(); ++it)
    out.push_back(it.key());
  return out;
}

// A null map has no payload, hence the reference count of 0, yet it can be read like an empty one.
TEST(KivMapTest, NullMapReadsAsEmpty) {
  const KivMap<int, int> m;
  EXPECT_TRUE(m.isNull());
  EXPECT_FALSE(m.contains(1));
  EXPECT_EQ(0, m.count());
  EXPECT_EQ(0, m.refCount());
  EXPECT_TRUE(m.begin() == m.end());
  EXPECT_TRUE(m.find(1) == m.end());
  EXPECT_TRUE(m.checkTree());
}

// begin and find on a non-const map detach shared data, but they must not create a payload for a
// null map as operator[] does.
TEST(KivMapTest, NonConstReadsKeepNullMapNull) {
  KivMap<int, int> m;
  EXPECT_TRUE(m.begin() == m.end());
  EXPECT_TRUE(m.find(3) == m.end());
  EXPECT_TRUE(m.isNull());
}

TEST(KivMapTest, IndexOnNullMapCreatesOneEntry) {
  KivMap<int, int> m;
  // The bare index expression is enough to create the entry, because operator[] must return a
  // reference to a value.
  m[7];
  EXPECT_FALSE(m.isNull());
  EXPECT_EQ(1, m.count());
  EXPECT_EQ(1, m.refCount());
  EXPECT_TRUE(m.contains(7));
  EXPECT_EQ(0, m.find(7).value());  // plain int values start at 0
  EXPECT_TRUE(m.checkTree());
}

// Null and empty are separate states: detach allocates a payload, so isNull turns false while the
// count stays 0.
TEST(KivMapTest, DetachGivesNullMapEmptyPayload) {
  KivMap<int, int> m;
  m.detach();
  EXPECT_FALSE(m.isNull());
  EXPECT_EQ(0, m.count());
  EXPECT_TRUE(m.begin() == m.end());
  EXPECT_TRUE(m.checkTree());
}

TEST(KivMapTest, UInitializedDefaults) {
  // The second argument of UInitialized is the value that a new entry starts with. Here -1 can
  // mark a key as not yet numbered, but looking it up with [] still inserts it; contains or find
  // does not.
  KivMap<KivString, UInitialized<int, -1>> index;
  EXPECT_EQ(-1, static_cast<int>(index["absent"]));
  EXPECT_EQ(1, index.count());
  index["x"] = 4;
  EXPECT_EQ(4, static_cast<int>(index["x"]));

  KivMap<KivString, UInitialized<int, 0>> counter;
  // The first increment creates the entry at 0, so two increments give 2.
  ++counter["a"];
  ++counter["a"];
  counter["b"] += 5;
  EXPECT_EQ(2, static_cast<int>(counter["a"]));
  EXPECT_EQ(5, static_cast<int>(counter["b"]));

  KivMap<int, UInitialized<short, 0>> shorts;
  EXPECT_EQ(0, static_cast<short>(shorts[3]));
}

TEST(KivMapTest, InsertReplacesPresentKey) {
  KivMap<int, int> m;
  m.insert(1, 10);
  m.insert(2, 20);
  // The returned iterator stands on the entry that was overwritten, not on a new one.
  KivMap<int, int>::Iterator it = m.insert(1, 11);
  EXPECT_EQ(2, m.count());
  EXPECT_EQ(1, it.key());
  EXPECT_EQ(11, it.value());
  EXPECT_EQ(11, m[1]);
  EXPECT_TRUE(m.checkTree());
}

TEST(KivMapTest, RefValueInsertsGivenValueOnlyWhenAbsent) {
  KivMap<int, int> m;
  EXPECT_EQ(5, m.refValue(1, 5));
  EXPECT_EQ(5, m.refValue(1, 9));
  // The given 0 is ignored because the key exists; the 8 goes through the returned reference into
  // the map.
  m.refValue(1, 0) = 8;
  EXPECT_EQ(8, m[1]);
  EXPECT_EQ(1, m.count());
}

// erase reports whether the key was there, and a null map simply answers false.
TEST(KivMapTest, EraseAndRemove) {
  KivMap<int, int> m;
  EXPECT_FALSE(m.erase(1));  // null map
  EXPECT_EQ(0, m.count());
  m[1] = 1;
  m[2] = 2;
  EXPECT_FALSE(m.erase(3));
  EXPECT_EQ(2, m.count());
  EXPECT_TRUE(m.erase(1));
  EXPECT_FALSE(m.contains(1));
  m.remove(2);
  EXPECT_EQ(0, m.count());
  EXPECT_TRUE(m.begin() == m.end());
  EXPECT_TRUE(m.checkTree());
}

TEST(KivMapTest, StringKeyOrder) {
  KivMap<KivString, int> m;
  m["b"] = 1;
  m["a"] = 2;
  m[""] = 3;
  m["B"] = 4;
  // The first bytes compare as signed values: 0x80 is -128, 0xff is -1, the terminator of the
  // empty key is 0, 'B' is 66 and 'a' is 97. The 'z' also ends the hex escape, as it is no hex
  // digit.
  m["\x80z"] = 5;
  m["\xff"] = 6;
  std::vector<std::string> got;
  for (const KivString& k : keysOf(m)) got.push_back(str(k));
  // A first byte of 0x80 or above is negative and sorts first.
  std::vector<std::string> want = {"\x80z", "\xff", "", "B", "a", "b"};
  EXPECT_EQ(want, got);
  EXPECT_TRUE(m.checkTree());
}

// Neither key is less than the other, so the second write lands on the first entry.
TEST(KivMapTest, NullAndEmptyStringAreOneKey) {
  KivMap<KivString, int> m;
  m[KivString()] = 1;
  m[""] = 2;
  EXPECT_EQ(1, m.count());
  EXPECT_EQ(2, m[KivString()]);
}

// A key whose order ignores letter case: equality comes from operator< alone.
struct CaselessKey {
  char c;
};
// Setting bit 0x20 maps 'A' (65) onto 'a' (97), so neither is less than the other and the map
// takes them as equal.
bool operator<(const CaselessKey& a, const CaselessKey& b) { return (a.c | 0x20) < (b.c | 0x20); }

TEST(KivMapTest, EqualityComesFromOperatorLess) {
  KivMap<CaselessKey, int> m;
  m.insert({'a'}, 1);
  m.insert({'A'}, 2);
  m.insert({'b'}, 3);
  EXPECT_EQ(2, m.count());
  EXPECT_EQ(2, m[CaselessKey{'a'}]);
  EXPECT_EQ('a', m.begin().key().c);  // the first key stays, the value changes
  EXPECT_TRUE(m.erase({'B'}));
  EXPECT_EQ(1, m.count());
}

// The copy only raises the reference count. The erase then gives b its own tree before removing
// the key, after which both maps have a count of 1.
TEST(KivMapTest, CopySharesUntilWrite) {
  KivMap<KivString, int> a;
  a["k"] = 1;
  a["l"] = 2;
  KivMap<KivString, int> b = a;
  EXPECT_EQ(2, a.refCount());
  EXPECT_TRUE(b.erase("k"));
  EXPECT_TRUE(a.contains("k"));
  EXPECT_FALSE(b.contains("k"));
  EXPECT_EQ(1, a.refCount());
  EXPECT_EQ(1, b.refCount());
  EXPECT_EQ(2, a.count());
  EXPECT_EQ(1, b.count());
  EXPECT_TRUE(a.checkTree());
  EXPECT_TRUE(b.checkTree());
}

TEST(KivMapTest, AssignmentReleasesOldPayload) {
  KivMap<int, int> a, b, c;
  a[1] = 1;
  b[2] = 2;
  c = b;
  EXPECT_EQ(2, b.refCount());
  // The assignment must drop the hold on b's payload as well as take one on a's, which the two
  // counts below confirm.
  c = a;
  EXPECT_EQ(1, b.refCount());
  EXPECT_EQ(2, a.refCount());
  auto& sameC = c;  // assigned to itself
  // Assigning to itself must leave the count at 2, for a and c. The reference hides the
  // self-assignment from compiler warnings.
  c = sameC;
  EXPECT_EQ(2, a.refCount());
  EXPECT_EQ(1, c[1]);
  // Gives up this map's hold and leaves it null; the payload lives on because a still uses it.
  c.killPriv();
  EXPECT_TRUE(c.isNull());
  EXPECT_EQ(1, a.refCount());
}

TEST(KivMapTest, ConstReadsOfSharedMapDoNotCopy) {
  KivMap<int, int> a;
  a[1] = 1;
  const KivMap<int, int> b = a;
  int sum = 0;
  // The const map makes the loop use const iterators. With a non-const map, begin would detach and
  // the count below would drop to 1.
  for (int v : b) sum += v;
  EXPECT_EQ(1, sum);
  EXPECT_TRUE(b.contains(1));
  EXPECT_TRUE(b.find(1) != b.end());
  EXPECT_EQ(2, a.refCount());
}

TEST(KivMapTest, NonConstIterationDetaches) {
  KivMap<int, int> a;
  a[1] = 1;
  a[2] = 2;
  KivMap<int, int> b = a;
  // The first begin detaches b before anything is written, so the products land in b's own tree.
  // The later calls of end find b already unshared and return a position in that same tree.
  for (KivMap<int, int>::Iterator it = b.begin(); it != b.end(); ++it) *it *= 10;
  b.find(2).value() = 7;
  EXPECT_EQ(1, a[1]);
  EXPECT_EQ(2, a[2]);
  EXPECT_EQ(10, b[1]);
  EXPECT_EQ(7, b[2]);
  EXPECT_TRUE(b.checkTree());
}

// clear acts in three ways: a null map stays null, a shared map leaves the other owner's entries
// alone, and an unshared map is emptied but keeps its payload.
TEST(KivMapTest, ClearUnsharedSharedAndNull) {
  KivMap<int, int> n;
  n.clear();
  EXPECT_TRUE(n.isNull());

  KivMap<int, int> a;
  for (int i = 0; i < 10; ++i) a[i] = i;
  KivMap<int, int> b = a;
  b.clear();
  EXPECT_EQ(0, b.count());
  EXPECT_EQ(10, a.count());
  EXPECT_EQ(1, a.refCount());
  EXPECT_EQ(1, b.refCount());

  a.clear();
  EXPECT_FALSE(a.isNull());
  EXPECT_EQ(0, a.count());
  EXPECT_TRUE(a.begin() == a.end());
  EXPECT_TRUE(a.checkTree());
  a[3] = 3;  // the emptied tree is usable again
  EXPECT_EQ(1, a.count());
  EXPECT_TRUE(a.checkTree());
}

// Works on the payload directly to see its nodes. 1 becomes the black root and 2 its red right
// child; 3 would then be a red child of a red node, so a left rotation lifts 2 to the root and
// recolouring leaves 1 and 3 red below it.
TEST(KivMapTest, ShapeAfterInsertingOneTwoThree) {
  KivMapPrivate<int, int> p;
  for (int k : {1, 2, 3}) p.insertSingle(k);
  const KivMapNodeBase* root = p.header->parent;
  ASSERT_NE(nullptr, root);
  EXPECT_EQ(2, p.keyOf(root));
  EXPECT_EQ(KivMapNodeBase::Black, root->color);
  ASSERT_NE(nullptr, root->left);
  ASSERT_NE(nullptr, root->right);
  EXPECT_EQ(1, p.keyOf(root->left));
  EXPECT_EQ(3, p.keyOf(root->right));
  EXPECT_EQ(KivMapNodeBase::Red, root->left->color);
  EXPECT_EQ(KivMapNodeBase::Red, root->right->color);
  // The header's left and right point at the smallest and largest node, which gives begin and the
  // last entry without a search.
  EXPECT_EQ(root->left, p.header->left);
  EXPECT_EQ(root->right, p.header->right);
  // Header and root are each other's parent. The header is red and the root black, so the colour
  // tells them apart.
  EXPECT_EQ(p.header, root->parent);
  EXPECT_EQ(KivMapNodeBase::Red, p.header->color);
  EXPECT_EQ(3, p.nodeCount);
}

// The header's links to the smallest and largest node must follow each erasure: without 1 the
// smallest is 3, and without 8 the largest is 5.
TEST(KivMapTest, ErasingLeftmostMovesHeaderLeft) {
  KivMapPrivate<int, int> p;
  for (int k : {5, 3, 8, 1, 4}) p.insertSingle(k);
  EXPECT_EQ(1, p.keyOf(p.header->left));
  p.eraseNode(p.find(1));
  EXPECT_EQ(3, p.keyOf(p.header->left));
  p.eraseNode(p.find(8));
  EXPECT_EQ(5, p.keyOf(p.header->right));
  EXPECT_TRUE(p.check());
  for (int k : {3, 4, 5}) p.eraseNode(p.find(k));
  // In an empty tree the header has no parent and its left and right point back at itself, so
  // begin equals end.
  EXPECT_EQ(nullptr, p.header->parent);
  EXPECT_EQ(p.header, p.header->left);
  EXPECT_EQ(p.header, p.header->right);
  EXPECT_TRUE(p.check());
}

// Each fault is undone before the next one is made, so every failed check has a single cause. The
// last check shows that the tree is whole again before it is destroyed.
TEST(KivMapTest, CheckTreeCatchesBrokenTrees) {
  KivMapPrivate<int, int> p;
  for (int k = 0; k < 7; ++k) p.insertSingle(k);
  ASSERT_TRUE(p.check());
  KivMapNodeBase* root = p.header->parent;

  root->color = KivMapNodeBase::Red;  // red root
  EXPECT_FALSE(p.check());
  root->color = KivMapNodeBase::Black;

  ++p.nodeCount;  // count off by one
  EXPECT_FALSE(p.check());
  --p.nodeCount;

  KivMapNodeBase* oldLeft = p.header->left;  // stale leftmost
  // With seven keys the root cannot be the smallest node.
  p.header->left = root;
  EXPECT_FALSE(p.check());
  p.header->left = oldLeft;

  // The links have the base node type, which has no key; the cast reaches the full node.
  KivMapNode<int, int>* n = static_cast<KivMapNode<int, int>*>(root);
  int key = n->key;
  // 100 in the root exceeds all keys in its right subtree.
  n->key = 100;  // keys out of order
  EXPECT_FALSE(p.check());
  n->key = key;
  EXPECT_TRUE(p.check());
}

TEST(KivMapTest, IterationBothWays) {
  KivMap<int, int> m;
  for (int k : {4, 1, 3, 5, 2}) m[k] = k * k;
  std::vector<int> fwd, back;
  for (KivMap<int, int>::ConstIterator it = m.begin(); it != m.end(); it++) fwd.push_back(it.key());
  KivMap<int, int>::ConstIterator it = m.end();
  // Stepping back before reading is needed because end holds no entry. The test at the bottom of
  // the loop lets the first entry be recorded; an empty map must not enter such a loop.
  do {
    --it;
    back.push_back(it.key());
  } while (it != m.begin());
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), fwd);
  EXPECT_EQ((std::vector<int>{5, 4, 3, 2, 1}), back);
  EXPECT_EQ(25, *(--m.end()));
  EXPECT_TRUE(++(--m.end()) == m.end());
}

// With one entry the root is both the smallest and the largest node, so stepping has no neighbour
// to go to and must reach the header and return.
TEST(KivMapTest, SingleEntryStepsToEndAndBack) {
  KivMap<int, int> m;
  m[1] = 1;
  KivMap<int, int>::Iterator it = m.begin();
  EXPECT_TRUE(++it == m.end());
  EXPECT_EQ(1, (--it).key());
  EXPECT_TRUE(it == m.begin());
}

// Comparison must work with either iterator type on the left.
TEST(KivMapTest, IteratorsConvertAndCompare) {
  KivMap<int, int> m;
  m[1] = 1;
  KivMap<int, int>::Iterator it = m.begin();
  KivMap<int, int>::ConstIterator cit = it;
  EXPECT_TRUE(cit == it);
  EXPECT_TRUE(it == cit);
  EXPECT_FALSE(it != cit);
}

TEST(KivMapTest, MatchesStdMapUnderRandomChanges) {
  // The fixed seed repeats the same operations on each run, so a failure can be reproduced.
  std::mt19937 rng(12345);
  KivMap<int, int> m;
  std::map<int, int> ref;
  KivMap<int, int> snapshot;
  std::map<int, int> snapshotRef;
  for (int batch = 0; batch < 40; ++batch) {
    for (int op = 0; op < 500; ++op) {
      int key = static_cast<int>(rng() % 600);
      int value = static_cast<int>(rng() % 1000);
      // Two of the five outcomes fall to the default, so about 40 percent of the operations are
      // erasures and 60 percent try to insert or write.
      switch (rng() % 5) {
        case 0:
          m.insert(key, value);
          ref[key] = value;
          break;
        case 1:
          m[key] = value;
          ref[key] = value;
          break;
        case 2:
          // emplace keeps a value that is already there and returns the entry in effect, which is
          // the same rule as refValue.
          ASSERT_EQ(ref.emplace(key, value).first->second, m.refValue(key, value));
          break;
        default:
          // The comparison itself does the erasing, once in each map, and checks that both agree
          // on whether the key existed.
          ASSERT_EQ(ref.erase(key) == 1, m.erase(key));
          break;
      }
      ASSERT_EQ(static_cast<int>(ref.size()), m.count());
    }
    // A big batch of erasures now and then drives the tree down to small sizes.
    if (batch % 10 == 9) {
      // The step depends on the batch: batches 9 and 39 remove every key, batch 19 every second
      // one and batch 29 every third.
      for (int key = 0; key < 600; key += 1 + batch % 3) {
        ASSERT_EQ(ref.erase(key) == 1, m.erase(key));
      }
    }
    ASSERT_TRUE(m.checkTree()) << "batch " << batch;
    // Reading through a const reference keeps the map from detaching while it is shared with the
    // snapshot.
    const KivMap<int, int>& cm = m;
    std::map<int, int>::const_iterator r = ref.begin();
    for (KivMap<int, int>::ConstIterator it = cm.begin(); it != cm.end(); ++it, ++r) {
      ASSERT_TRUE(r != ref.end());
      ASSERT_EQ(r->first, it.key());
      ASSERT_EQ(r->second, it.value());
    }
    ASSERT_TRUE(r == ref.end());
    std::map<int, int>::const_reverse_iterator rr = ref.rbegin();
    // The decrement stands in the body, before the read, because the start position is end.
    for (KivMap<int, int>::ConstIterator it = cm.end(); it != cm.begin(); ++rr) {
      --it;
      ASSERT_EQ(rr->first, it.key());
    }
    for (int key = 0; key < 600; key += 7) ASSERT_EQ(ref.count(key) == 1, cm.contains(key));

    // Every few batches keep a shared copy; later writes must not reach it.
    ASSERT_EQ(static_cast<int>(snapshotRef.size()), snapshot.count());
    ASSERT_TRUE(snapshot.checkTree());
    // The const view again avoids a detach, which would compare a fresh copy rather than the
    // shared tree.
    const KivMap<int, int>& cs = snapshot;
    for (const auto& kv : snapshotRef) ASSERT_EQ(kv.second, cs.find(kv.first).value());
    // Batches 0, 4, 8 and so on share the tree with snapshot, and the first write of the next
    // batch has to split them. The checks above then compare the old copy after 500 further
    // operations.
    if (batch % 4 == 0) {
      snapshot = m;
      snapshotRef = ref;
    }
  }
}

TEST(KivMapTest, SequentialInsertAndEraseKeepInvariants) {
  KivMap<int, int> m;
  // Keys in rising order always go in at the right edge, which would turn an unbalanced tree into
  // a list.
  for (int i = 0; i < 1000; ++i) m[i] = i;
  ASSERT_TRUE(m.checkTree());
  // Removes the odd keys from 999 down to 1, which leaves the 500 even keys from 0 to 998.
  for (int i = 999; i >= 0; i -= 2) ASSERT_TRUE(m.erase(i));
  ASSERT_TRUE(m.checkTree());
  EXPECT_EQ(500, m.count());
  EXPECT_EQ(0, m.begin().key());
  EXPECT_EQ(998, (--m.end()).key());
  for (int i = 0; i < 1000; i += 2) ASSERT_TRUE(m.erase(i));
  EXPECT_EQ(0, m.count());
  EXPECT_TRUE(m.checkTree());
}

TEST(KivSetTest, MembershipAndOrder) {
  KivSet<KivString> s;
  EXPECT_TRUE(s.isNull());
  EXPECT_FALSE(s.contains("a"));
  s.insert("pear");
  // Indexing a set inserts the member, as it does for a map.
  s["apple"];
  s.insert("fig");
  s.insert("pear");
  EXPECT_EQ(3, s.count());
  EXPECT_TRUE(s.contains("fig"));
  std::vector<std::string> got;
  for (KivSet<KivString>::ConstIterator it = s.begin(); it != s.end(); ++it) got.push_back(str(it.key()));
  EXPECT_EQ((std::vector<std::string>{"apple", "fig", "pear"}), got);
  EXPECT_TRUE(s.erase("fig"));
  EXPECT_FALSE(s.erase("fig"));
  EXPECT_EQ(2, s.count());
  EXPECT_TRUE(s.checkTree());
  KivSet<KivString> t = s;
  // t shares the data until this removal; s keeps "pear".
  t.remove("pear");
  EXPECT_TRUE(s.contains("pear"));
  s.clear();
  EXPECT_EQ(0, s.count());
  EXPECT_EQ(1, t.count());
}

// A new key gets the number of keys added so far, and adding a known key returns its old number.
// Numbers therefore run from 0 without gaps.
TEST(KivUniqueIndexTest, NumbersKeysByFirstAddition) {
  KivUniqueIndex<KivString> idx;
  EXPECT_TRUE(idx.isNull());
  EXPECT_EQ(0, idx.add("c"));
  EXPECT_EQ(1, idx.add("a"));
  EXPECT_EQ(0, idx.add("c"));
  EXPECT_EQ(2, idx.add("b"));
  EXPECT_EQ(1, idx.add("a"));
  EXPECT_EQ(3, idx.count());
  EXPECT_TRUE(idx.contains("b"));
  EXPECT_FALSE(idx.contains("d"));

  // The map walks keys in order, each with its number.
  std::vector<std::pair<std::string, int>> got;
  for (KivMap<KivString, int>::ConstIterator it = idx.map().begin(); it != idx.map().end(); ++it)
    got.emplace_back(str(it.key()), it.value());
  EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"a", 1}, {"b", 2}, {"c", 0}}), got);

  KivUniqueIndex<KivString> copy = idx;
  // The copy continues from its three keys, and its new entry does not reach idx.
  EXPECT_EQ(3, copy.add("z"));
  EXPECT_FALSE(idx.contains("z"));
  idx.clear();
  // After clear the numbering starts again at 0.
  EXPECT_EQ(0, idx.add("z"));
}

// Counts live instances; copies throw on demand to drive failure paths.
struct Counted {
  static int live;
  static int copiesBeforeThrow;  // < 0: never throw
  int v;

  Counted(int x = 0) : v(x) { ++live; }
  Counted(const Counted& o) : v(o.v) {
    // Throws before the count goes up. No destructor runs for an object whose constructor failed,
    // so live stays right.
    if (copiesBeforeThrow == 0) throw std::runtime_error("copy");
    if (copiesBeforeThrow > 0) --copiesBeforeThrow;
    ++live;
  }
  // Assignment creates no object, so it leaves live alone, and it never throws.
  Counted& operator=(const Counted& o) = default;
  ~Counted() { --live; }
};
int Counted::live = 0;
int Counted::copiesBeforeThrow = -1;
bool operator<(const Counted& a, const Counted& b) { return a.v < b.v; }

// TearDown runs after the test body has ended and its maps are destroyed, so any instance still
// counted there was leaked. Throwing is turned off on both sides so that no test hands it on to
// another.
class KivMapLifetimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Counted::live = 0;
    Counted::copiesBeforeThrow = -1;
  }
  void TearDown() override {
    Counted::copiesBeforeThrow = -1;
    EXPECT_EQ(0, Counted::live);
  }
};

// The expected numbers follow one rule: two objects for the header plus two for each entry.
TEST_F(KivMapLifetimeTest, NodesHoldOneKeyAndOneValue) {
  {
    KivMap<Counted, Counted> m;
    m.detach();
    EXPECT_EQ(2, Counted::live);  // the header's unused key and value
    for (int i = 0; i < 50; ++i) m.insert(Counted(i), Counted(i * 2));
    EXPECT_EQ(2 + 2 * 50, Counted::live);
    m.insert(Counted(3), Counted(9));  // replacing makes no node
    EXPECT_EQ(2 + 2 * 50, Counted::live);
    // Erasing the even keys destroys 25 nodes with two objects each, so 52 remain.
    for (int i = 0; i < 50; i += 2) ASSERT_TRUE(m.erase(Counted(i)));
    EXPECT_EQ(2 + 2 * 25, Counted::live);
    {
      KivMap<Counted, Counted> c = m;
      EXPECT_EQ(2 + 2 * 25, Counted::live);  // shared, not copied
      // The write gives c its own tree of 52 objects and adds a node with two more: 2 * 52 + 2 =
      // 106. The temporary key is gone before the count is checked.
      c[Counted(100)];
      EXPECT_EQ(2 * (2 + 2 * 25) + 2, Counted::live);
    }
    EXPECT_EQ(2 + 2 * 25, Counted::live);
    // Destroys the entries but keeps the header, so two objects remain.
    m.clear();
    EXPECT_EQ(2, Counted::live);
    EXPECT_TRUE(m.checkTree());
  }
}

TEST_F(KivMapLifetimeTest, FailedCopyOnWriteLeavesBothIntact) {
  KivMap<Counted, Counted> a;
  for (int i = 0; i < 20; ++i) a.insert(Counted(i), Counted(i));
  int before = Counted::live;
  KivMap<Counted, Counted> b = a;
  // The 20 entries hold 40 objects, so the allowance of 15 runs out while the tree is being
  // copied. The nodes built so far must be destroyed again.
  Counted::copiesBeforeThrow = 15;  // fails part-way through the tree copy
  EXPECT_THROW(b[Counted(99)], std::runtime_error);
  Counted::copiesBeforeThrow = -1;
  EXPECT_EQ(before, Counted::live);
  // Still 2: b may release the shared payload only once its own copy is complete.
  EXPECT_EQ(2, a.refCount());
  EXPECT_EQ(20, b.count());
  EXPECT_TRUE(a.checkTree());
  // With throwing off, the same write succeeds and now separates the two maps.
  b[Counted(99)];
  EXPECT_EQ(1, a.refCount());
  EXPECT_EQ(21, b.count());
}

TEST_F(KivMapLifetimeTest, FailedNodeBuildLinksNothing) {
  KivMap<Counted, Counted> m;
  for (int i = 0; i < 5; ++i) m.insert(Counted(i), Counted(i));
  int before = Counted::live;
  Counted::copiesBeforeThrow = 1;  // the value copies, the key throws
  EXPECT_THROW(m.insert(Counted(7), Counted(7)), std::runtime_error);
  Counted::copiesBeforeThrow = -1;
  // m is not shared, so no tree copy uses up the one allowed copy. The value already built has to
  // be destroyed when the key fails, and the count may rise only after the node exists.
  EXPECT_EQ(before, Counted::live);
  EXPECT_EQ(5, m.count());
  EXPECT_FALSE(m.contains(Counted(7)));
  EXPECT_TRUE(m.checkTree());
}

TEST_F(KivMapLifetimeTest, MapsAsValues) {
  KivMap<int, KivMap<Counted, Counted>> outer;
  outer[1].insert(Counted(1), Counted(1));
  // The inner maps share one payload after this. Growing the outer tree links new nodes without
  // moving old ones, so the references from both index calls stay valid in either order of
  // evaluation.
  outer[2] = outer[1];
  // Detaches only the inner map under 2.
  outer[2][Counted(2)];
  EXPECT_EQ(1, outer[1].count());
  EXPECT_EQ(2, outer[2].count());
  KivMap<int, KivMap<Counted, Counted>> copy = outer;
  // outer detaches before the erase, so copy keeps its entry 1 and the inner map in it.
  outer.erase(1);
  EXPECT_EQ(1, copy[1].count());
}

}  // namespace kivmap_test
