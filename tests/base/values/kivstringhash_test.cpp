// Tests of KivStringHash: the bucket function on known keys, unique and
// repeated adds, findOrAdd, take keeping bucket order, null against empty
// keys, clear, copies that share until written, and tables without buckets.
#include "base/values/kivstringhash.h"

#include <gtest/gtest.h>

namespace kivstringhash_test {

typedef KivStringHash<int> Table;

struct BucketCase {
  KivString key;
  int buckets;
  int expected;
};

// The expected numbers fit a step of h = (h * 37 + byte) mod n. For "abc" with 100 buckets that
// gives 97, then 97 * 37 + 98 = 3687, so 87, then 87 * 37 + 99 = 3318, so 18. The byte 0xE9 is
// taken as -23, which is 4294967273 as an unsigned 32-bit number, hence 73. A change to the
// multiplier or to the signedness of the byte breaks these cases.
TEST(KivStringHash, BucketOfKnownKeys) {
  const BucketCase cases[] = {
      {"a", 100, 97},
      {"abc", 100, 18},
      {KivString("\xE9", 1), 100, 73},  // signed byte: -23 wraps in 32 bits
      {"ab", 7, 5},
      {KivString(), 100, 0},
      {"", 100, 0},
      {"anything", 1, 0},
  };
  for (const BucketCase& c : cases) {
    Table t(c.buckets);
    // The start value -5 is neither a bucket nor the -1 that a miss stores, so the checks below
    // prove that find_h wrote both outputs even though the key was absent.
    int bucket = -5, slot = -5;
    EXPECT_FALSE(t.find_h(c.key, &bucket, &slot)) << c.key.c_str();
    EXPECT_EQ(c.expected, bucket) << c.key.c_str();
    EXPECT_EQ(-1, slot);
    ASSERT_TRUE(t.add(c.key, 1));
    EXPECT_TRUE(t.find_h(c.key, &bucket, &slot));
    EXPECT_EQ(c.expected, bucket);
    EXPECT_EQ(0, slot);
  }
}

TEST(KivStringHash, LongKeyWrapsWithoutOverflow) {
  // Every step reduces mod n, so a long run of high bytes stays in range.
  KivString key(5000, '\xFF');
  Table t(97);
  int bucket = -1;
  // The slot pointer may be null when the caller wants just the bucket.
  t.find_h(key, &bucket, nullptr);
  EXPECT_GE(bucket, 0);
  EXPECT_LT(bucket, 97);
}

TEST(KivStringHash, UniqueAddKeepsFirstValue) {
  Table t(100);
  // With true as third argument, add refuses a key that is already there: it returns false and
  // leaves both the stored value and the count alone.
  EXPECT_TRUE(t.add("x", 1, true));
  EXPECT_FALSE(t.add("x", 2, true));
  EXPECT_EQ(1, t.count());
  int v = 0;
  EXPECT_TRUE(t.find("x", &v));
  EXPECT_EQ(1, v);
}

// With false as third argument a key may occur more than once. find and take both stop at the
// oldest entry, so the second value becomes visible only after take has removed the first.
TEST(KivStringHash, RepeatedAddStoresSecondEntryFoundSecond) {
  Table t(100);
  EXPECT_TRUE(t.add("x", 1, false));
  EXPECT_TRUE(t.add("x", 2, false));
  EXPECT_EQ(2, t.count());
  int v = 0;
  EXPECT_TRUE(t.find("x", &v));
  EXPECT_EQ(1, v);
  EXPECT_TRUE(t.take("x", &v));
  EXPECT_EQ(1, v);
  EXPECT_TRUE(t.find("x", &v));
  EXPECT_EQ(2, v);
}

TEST(KivStringHash, FindWithoutOutputAndAbsentKey) {
  Table t(10);
  t.add("k", 3);
  EXPECT_TRUE(t.find("k"));
  EXPECT_FALSE(t.find("K"));
  EXPECT_FALSE(t.find("k "));
  // A miss must not touch the output, so a caller can preset a default such as 42 here.
  int v = 42;
  EXPECT_FALSE(t.find("missing", &v));
  EXPECT_EQ(42, v);
}

TEST(KivStringHash, FindOrAdd) {
  Table t(100);
  EXPECT_EQ(5, t.findOrAdd("k", 5));
  EXPECT_EQ(1, t.count());
  int v = 0;
  EXPECT_TRUE(t.find("k", &v));
  EXPECT_EQ(5, v);
  // The key is present now, so the call returns the stored 5 and drops the 9 instead of
  // overwriting or adding.
  EXPECT_EQ(5, t.findOrAdd("k", 9));
  EXPECT_EQ(1, t.count());
}

// Removal closes the gap by moving later entries down one slot: after "a" goes, "b" is in slot 0
// and "c" in slot 1. Filling the hole with the last entry would swap them, and repeated keys would
// then lose their first-in, first-found order.
TEST(KivStringHash, TakeInOneBucketKeepsOrder) {
  Table t(1);  // every key in bucket 0
  t.add("a", 1);
  t.add("b", 2);
  t.add("c", 3);
  int v = 0;
  EXPECT_TRUE(t.take("a", &v));
  EXPECT_EQ(1, v);
  EXPECT_EQ(2, t.count());
  EXPECT_FALSE(t.find("a"));
  int slot = -1;
  EXPECT_TRUE(t.find_h("b", nullptr, &slot));
  EXPECT_EQ(0, slot);
  EXPECT_TRUE(t.find_h("c", nullptr, &slot));
  EXPECT_EQ(1, slot);
  EXPECT_TRUE(t.find("c", &v));
  EXPECT_EQ(3, v);
  EXPECT_FALSE(t.take("a"));
  EXPECT_EQ(2, t.count());
}

// Neither key has bytes to hash, so both land in bucket 0, and only the key comparison keeps them
// apart. It has to look at nullness as well as length, or the second add and the take would hit
// the wrong entry.
TEST(KivStringHash, NullAndEmptyKeysAreDistinct) {
  Table t(100);
  EXPECT_TRUE(t.add(KivString(), 1));
  EXPECT_TRUE(t.add(KivString(""), 2));
  EXPECT_EQ(2, t.count());
  int b1 = -1, b2 = -1, v = 0;
  EXPECT_TRUE(t.find_h(KivString(), &b1, nullptr));
  EXPECT_TRUE(t.find_h(KivString(""), &b2, nullptr));
  EXPECT_EQ(0, b1);
  EXPECT_EQ(0, b2);
  EXPECT_TRUE(t.find(KivString(), &v));
  EXPECT_EQ(1, v);
  EXPECT_TRUE(t.find(KivString(""), &v));
  EXPECT_EQ(2, v);
  EXPECT_TRUE(t.take(KivString(), &v));
  EXPECT_FALSE(t.find(KivString()));
  EXPECT_TRUE(t.find(KivString("")));
}

TEST(KivStringHash, ClearKeepsBuckets) {
  Table t(100);
  t.add("a", 1);
  t.add("abc", 2);
  t.clear();
  EXPECT_EQ(0, t.count());
  EXPECT_FALSE(t.find("a"));
  EXPECT_TRUE(t.add("a", 7));
  // Bucket 97 again shows that the table still has its 100 buckets after clear; "a" would hash
  // elsewhere with most other counts.
  int bucket = -1, v = 0;
  EXPECT_TRUE(t.find_h("a", &bucket, nullptr));
  EXPECT_EQ(97, bucket);
  EXPECT_TRUE(t.find("a", &v));
  EXPECT_EQ(7, v);
  EXPECT_EQ(1, t.count());
}

TEST(KivStringHash, CopiesShareUntilWritten) {
  KivStringHash<KivString> a(3);
  a.add("one", "1");
  a.add("two", "2");
  // From here a and b may use the same storage. The first write to b has to detach it, and the
  // later a.clear() must not empty what b still holds.
  KivStringHash<KivString> b(a);
  b.add("three", "3");
  b.take("one");
  KivString v;
  EXPECT_TRUE(a.find("one", &v));
  EXPECT_EQ(KivString("1"), v);
  EXPECT_FALSE(a.find("three"));
  EXPECT_EQ(2, a.count());
  EXPECT_FALSE(b.find("one"));
  EXPECT_TRUE(b.find("three", &v));
  EXPECT_EQ(KivString("3"), v);
  a.clear();
  EXPECT_TRUE(b.find("two", &v));
  EXPECT_EQ(KivString("2"), v);
}

TEST(KivStringHash, TableWithoutBuckets) {
  Table t(0);
  // Without buckets find_h returns before it writes, so 11 and 12 survive. This differs from a
  // miss in a normal table, which stores the bucket and a slot of -1.
  int bucket = 11, slot = 12;
  EXPECT_FALSE(t.find_h("a", &bucket, &slot));
  EXPECT_EQ(11, bucket);
  EXPECT_EQ(12, slot);
  EXPECT_FALSE(t.add("a", 1));
  EXPECT_EQ(0, t.count());
  // findOrAdd still hands back the given value although nothing can be stored, so its result does
  // not prove that the key is now in the table.
  EXPECT_EQ(4, t.findOrAdd("a", 4));
  EXPECT_FALSE(t.take("a"));
  t.clear();
  Table negative(-3);
  EXPECT_FALSE(negative.add("a", 1));
}

// Seven buckets for 500 keys force long chains, about 71 entries on average. Taking the even
// numbers removes entries from the middle of those chains, and the last loop checks that the odd
// ones kept their own values.
TEST(KivStringHash, ManyEntriesInFewBuckets) {
  Table t(7);
  for (int i = 0; i < 500; ++i) ASSERT_TRUE(t.add(itoa(i), i));
  EXPECT_EQ(500, t.count());
  for (int i = 0; i < 500; i += 2) ASSERT_TRUE(t.take(itoa(i)));
  EXPECT_EQ(250, t.count());
  for (int i = 0; i < 500; ++i) {
    int v = -1;
    EXPECT_EQ(i % 2 == 1, t.find(itoa(i), &v)) << i;
    if (i % 2 == 1) {
      EXPECT_EQ(i, v);
    }
  }
}

}  // namespace kivstringhash_test
