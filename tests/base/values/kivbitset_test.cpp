// Tests of KivBitSet: construction, queries, editing against a plain bool
// model, set algebra, Tanimoto measures, and the text, current binary, old
// binary and packet forms with their truncated and oversized inputs.
#include "base/values/kivbitset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/io/ustream.h"
#include "base/values/gvector.h"
#include "base/values/kivstring.h"

namespace kivbitset_test {

// Checks a bit set by setting it beside something simpler: a vector of bools, a hand-written list
// of positions, or exact text and bytes. The helpers at the top carry data between the two sides,
// and an edit is judged by making the same change to both and converting the set back. That
// conversion sees just the positions below the size, so isCorrect() is asserted beside it where
// bits past the end matter. Tests of refused input start from a set holding bit 3 and demand that
// it is unchanged afterwards. The tests build their own sets and pass nothing on to one another.
typedef std::vector<bool> Model;

// Starts from a cleared set of the model's size and sets single bits, so the result depends on
// setBit() and not on the bulk operations under test.
KivBitSet fromModel(const Model& m) {
  KivBitSet s(static_cast<int>(m.size()), 0);
  for (size_t i = 0; i < m.size(); ++i)
    if (m[i]) s.setBit(static_cast<int>(i));
  return s;
}

// Goes through size() and operator[], so comparing two models compares length as well as content.
// A null set and a set of size 0 both give an empty model; tests that must tell them apart ask
// isNull() or use ==.
Model toModel(const KivBitSet& s) {
  Model m(static_cast<size_t>(s.size()));
  for (int i = 0; i < s.size(); ++i) m[static_cast<size_t>(i)] = s[i];
  return m;
}

// A reproducible pattern of n bits.
Model pattern(int n, unsigned seed) {
  Model m(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // A linear congruential step; unsigned arithmetic wraps, so it is well defined for any seed.
    // The low bits of such a generator repeat after very few steps, so bit 16 is used for the
    // pattern.
    seed = seed * 1103515245u + 12345u;
    m[static_cast<size_t>(i)] = (seed >> 16) & 1u;
  }
  return m;
}

// Positions must lie in 0..n-1. Their order does not matter, and an empty list gives n clear bits.
KivBitSet withBits(int n, std::initializer_list<int> bits) {
  KivBitSet s(n, 0);
  for (int b : bits) s.setBit(b);
  return s;
}

std::string bytesOf(const KivString& s) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (int i = 0; i < s.length(); ++i) {
    // Without the cast a byte such as 0xF9 would be negative where char is signed, and c >> 4
    // would index before the start of the digit table.
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (i) out += ' ';
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

// Takes the length from the string itself, so a zero byte inside it would be compared and not end
// the text.
std::string str(const KivString& s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }

// ==== construction and queries ====

TEST(KivBitSetBuild, Constructors) {
  KivBitSet null;
  EXPECT_TRUE(null.isNull());
  EXPECT_EQ(null.size(), 0);
  EXPECT_EQ(null.weight(), 0);

  // 40 bits fill one 32-bit word and 8 bits of a second, so a weight of 40 also shows that the
  // remaining 24 bits of word 1 are not counted.
  KivBitSet full(40, 1);
  EXPECT_EQ(full.size(), 40);
  EXPECT_EQ(full.weight(), 40);
  EXPECT_TRUE(full.isCorrect());

  // Word 0 gives 4 bits. Word 1 has all 32 set, but only positions 32 to 39 belong to the set,
  // which adds 8.
  const uint32_t words[2] = {0xF, 0xFFFFFFFF};
  KivBitSet fromWords(40, 2, words);
  EXPECT_EQ(fromWords.weight(), 4 + 8);  // bits beyond 40 are cleared
  EXPECT_TRUE(fromWords.isCorrect());

  GVector<int> positions;
  // The positions are deliberately out of order, and 33 falls in the second word.
  positions << 1 << 33 << 7;
  KivBitSet listed(positions, 40);
  EXPECT_EQ(toModel(listed), toModel(withBits(40, {1, 7, 33})));
}

TEST(KivBitSetBuild, MasksAndHex) {
  KivBitSet s;
  // Character i describes bit i, and the L adds no bit. In the next mask the x at index 1 counts
  // as a set bit, so both masks give the same set of size 4.
  s.mask("0110L");
  EXPECT_EQ(toModel(s), toModel(withBits(4, {1, 2})));
  s.mask("0x10");
  EXPECT_EQ(toModel(s), toModel(withBits(4, {1, 2})));
  s.mask("L");
  EXPECT_EQ(s.size(), 0);

  // The last digit is the lowest: F gives bits 0 to 3 and 1 gives bit 4. toHexString() prints the
  // lowest digit first, so the same set reads back as F1.
  s.hex("1F");
  EXPECT_EQ(toModel(s), toModel(withBits(8, {0, 1, 2, 3, 4})));
  EXPECT_STREQ(s.toHexString(8, "").c_str(), "F1");
  s.hex("a0");
  EXPECT_EQ(toModel(s), toModel(withBits(8, {5, 7})));

  // 0xB is 1011. With false its lowest bit goes to position 0, giving 0, 1 and 3; with true the
  // highest of the 4 bits goes there, giving 0, 2 and 3. A count of -1 takes the whole 32-bit
  // word.
  s.fromMask(0xB, 4, false);
  EXPECT_EQ(toModel(s), toModel(withBits(4, {0, 1, 3})));
  s.fromMask(0xB, 4, true);
  EXPECT_EQ(toModel(s), toModel(withBits(4, {0, 2, 3})));
  s.fromMask(0x80000001u, -1, false);
  EXPECT_EQ(s.size(), 32);
  EXPECT_EQ(toModel(s), toModel(withBits(32, {0, 31})));

  // The caller owns the set that fromMaskNew() returns, hence the delete before the pointer is
  // used again.
  KivBitSet* heap = KivBitSet::fromMaskNew("101");
  EXPECT_EQ(toModel(*heap), toModel(withBits(3, {0, 2})));
  delete heap;
  heap = KivBitSet::fromMaskNew(0x6, 3, false);
  EXPECT_EQ(toModel(*heap), toModel(withBits(3, {1, 2})));
  delete heap;
}

TEST(KivBitSetBuild, Bernoulli) {
  KivBitSet s;
  s.bernoulli(-1, 0.5);
  EXPECT_TRUE(s.isNull());
  s.bernoulli(100, 0.0);
  EXPECT_TRUE(s.isEmptySet());
  s.bernoulli(100, 2.0);  // clipped to 1
  EXPECT_TRUE(s.isFullSet());
  // The expected weight is 500 with a standard deviation of about 16, so the limits lie more than
  // nine deviations away and a random failure is practically excluded.
  s.bernoulli(1000, 0.5);
  EXPECT_GT(s.weight(), 350);
  EXPECT_LT(s.weight(), 650);
  EXPECT_TRUE(s.isCorrect());
}

TEST(KivBitSetQuery, FindKthBit) {
  KivBitSet five = withBits(10, {5});
  // Ranks count from 1. With bit 5 set, the sixth clear bit is position 6, because position 5 is
  // stepped over, and there is no tenth clear bit. Rank 0 is pinned separately: findSetBit()
  // answers 0 and findUnsetBit() answers -1.
  struct Case {
    int k, set, unset;
  } cases[] = {{1, 5, 0}, {2, -1, 1}, {0, 0, -1}, {6, -1, 6}, {9, -1, 9}, {10, -1, -1}, {-1, -1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(five.findSetBit(c.k), c.set) << c.k;
    EXPECT_EQ(five.findUnsetBit(c.k), c.unset) << c.k;
  }
  KivBitSet wide = withBits(100, {3, 40, 99});
  EXPECT_EQ(wide.findSetBit(2), 40);
  EXPECT_EQ(wide.findSetBit(3), 99);
  // Three of the 100 bits are set, so there are 97 clear ones. Position 99 is set, which makes 98
  // the last of them.
  EXPECT_EQ(wide.findUnsetBit(97), 98);
  EXPECT_EQ(KivBitSet().findSetBit(0), -1);
}

TEST(KivBitSetQuery, NextBitWalks) {
  KivBitSet s = withBits(70, {0, 31, 32, 69});
  std::vector<int> seen;
  // The loop has no increment because nextSetBit() itself moves i to the next set position after
  // it. Starting at -1 lets bit 0 be found.
  for (int i = -1; s.nextSetBit(&i);) seen.push_back(i);
  EXPECT_EQ(seen, (std::vector<int>{0, 31, 32, 69}));
  // Starting from the last set bit ends the walk and puts the position back to -1, from where a
  // new walk can begin.
  int pos = 69;
  EXPECT_FALSE(s.nextSetBit(&pos));
  EXPECT_EQ(pos, -1);

  KivBitSet f(35, 1);
  f.setBit(2, false);
  // Position 34 is the last one of the set. The walk must report it and then stop, although its
  // word has room for 29 more bits.
  f.setBit(34, false);
  seen.clear();
  for (int i = -1; f.nextUnsetBit(&i);) seen.push_back(i);
  EXPECT_EQ(seen, (std::vector<int>{2, 34}));
  pos = -1;
  EXPECT_FALSE(KivBitSet().nextSetBit(&pos));
}

TEST(KivBitSetQuery, IntegerFields) {
  KivBitSet s = withBits(40, {28, 29, 30, 31, 32, 33, 39});
  // The field covers bits 28 to 33 and so joins the top of word 0 to the bottom of word 1. In the
  // next call bit 39 lies at offset 3 of a field starting at 36, which gives 0x8. Widths of 0 and
  // 33 give 0.
  EXPECT_EQ(s.mid_int32(28, 6), 0x3Fu);
  EXPECT_EQ(s.mid_int32(36, 8), 0x8u);  // stops at bit 39
  EXPECT_EQ(s.mid_int32(0, 33), 0u);
  EXPECT_EQ(s.mid_int32(0, 0), 0u);
  EXPECT_EQ(s.intAt(28, 4), 0xFu);

  s.setIntAt(4, 0xA, 4);
  EXPECT_EQ(s.intAt(4, 4), 0xAu);
  s.setIntAt(40, 0xF, 4);  // outside: nothing
  EXPECT_EQ(s.size(), 40);
  // The value is wider than the field, and the field ends exactly at the last bit, so the surplus
  // bits must not reach the unused part of word 1.
  s.setIntAt(36, 0xFF, 4);
  EXPECT_TRUE(s.isCorrect());
}

TEST(KivBitSetQuery, WeightsEmptyFullSuperset) {
  KivBitSet s = withBits(4, {1, 3});
  const double w[4] = {1, 2, 4, 8};
  // Bits 1 and 3 pick the weights 2 and 8. The count passed must equal the size of the set: with 3
  // for a 4-bit set the answer is 0.
  EXPECT_DOUBLE_EQ(s.weight(4, w), 10.0);
  EXPECT_DOUBLE_EQ(s.weight(3, w), 0.0);
  EXPECT_DOUBLE_EQ(KivBitSet(0).weight(0, w), 0.0);

  // A null set has no bit that is set and none that is clear, so it passes as empty and as full.
  EXPECT_TRUE(KivBitSet().isEmptySet());
  EXPECT_TRUE(KivBitSet().isFullSet());
  EXPECT_TRUE(KivBitSet(33, 1).isFullSet());
  EXPECT_FALSE(withBits(33, {32}).isFullSet());

  // The sizes may differ: the 4-bit set is contained in the 64-bit one because bits 1 and 3 are
  // set in both.
  KivBitSet big = withBits(64, {1, 3, 50});
  EXPECT_TRUE(big.isSuperSetOf(s));
  EXPECT_FALSE(s.isSuperSetOf(big));
  EXPECT_FALSE(big.isSuperSetOf(withBits(64, {2})));
  EXPECT_TRUE(big.isSuperSetOf(KivBitSet()));
}

TEST(KivBitSetQuery, EqualityAndOrder) {
  // Null and size 0 are different values here, although both have no bits. Size also takes part in
  // equality, so the same bit in 40 and in 41 positions is not equal.
  EXPECT_FALSE(KivBitSet() == KivBitSet(0));
  EXPECT_TRUE(KivBitSet() == KivBitSet());
  EXPECT_TRUE(KivBitSet(0) == KivBitSet(0));
  EXPECT_TRUE(withBits(40, {3}) == withBits(40, {3}));
  EXPECT_FALSE(withBits(40, {3}) == withBits(41, {3}));

  // Different sizes are compared first and give their difference, 40 - 37 = 3. Equal sizes give
  // -1, 0 or 1 from the first word that differs, beginning with word 0.
  EXPECT_EQ(withBits(40, {}).compareTo(withBits(37, {})), 3);
  EXPECT_EQ(withBits(64, {33}).compareTo(withBits(64, {0})), -1);  // word 0 decides first
  EXPECT_EQ(withBits(64, {0, 33}).compareTo(withBits(64, {0})), 1);
  EXPECT_EQ(withBits(64, {31}).compareTo(withBits(64, {31, 32})), -1);  // unsigned words
  EXPECT_EQ(withBits(64, {5}).compareTo(withBits(64, {5})), 0);

  KivBitSet a = withBits(40, {0, 1, 2, 35}), b = withBits(40, {1, 2, 3});
  // Bits 1 and 2 are common. Bits 0, 3 and 35 occur in one set alone, which makes the distance 3.
  // Against a 3-bit set, bit 35 is out of reach and just bits 1 and 2 differ.
  EXPECT_EQ(KivBitSet::ip(a, b), 2);
  EXPECT_EQ(KivBitSet::sqrDist(a, b), 3);
  EXPECT_EQ(KivBitSet::sqrDist(a, withBits(3, {0})), 2);  // over the smaller size
}

// ==== copy-on-write and editing ====

TEST(KivBitSetEdit, CopiesShareUntilWritten) {
  KivBitSet a = withBits(40, {1});
  KivBitSet b = a;
  EXPECT_EQ(a.refCount(), 2);
  EXPECT_EQ(a.data(), b.data());
  // The write makes b leave the shared storage, so a is its sole owner again and keeps bit 2
  // clear.
  b.setBit(2);
  EXPECT_EQ(a.refCount(), 1);
  EXPECT_FALSE(a[2]);
  EXPECT_TRUE(b[2]);
  KivBitSet c = a;
  c.invert();
  EXPECT_EQ(a.weight(), 1);
  // Inverting 40 bits with one set leaves 39. A count of 63 would mean that the unused part of
  // word 1 had been inverted as well.
  EXPECT_EQ(c.weight(), 39);
  EXPECT_TRUE(c.isCorrect());
}

TEST(KivBitSetEdit, RemoveKeepsHeadAndMovesTail) {
  KivBitSet s = fromModel(pattern(100, 7));
  s.setBit(43);
  Model before = toModel(s);
  // Takes out positions 3 to 42, so bit 43 moves to position 3. The bits below 3 share word 0 with
  // the moved ones and must survive the shift.
  s.remove(3, 40);
  ASSERT_EQ(s.size(), 60);
  EXPECT_TRUE(s[3]);  // was bit 43
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s[i], before[static_cast<size_t>(i)]);
  EXPECT_TRUE(s.isCorrect());
}

// Every editing operation checked against the same edit of a bool model,
// over positions and counts that cross and align with word boundaries.
TEST(KivBitSetEdit, EditsMatchModel) {
  // Sizes and counts lie on, just below and just above multiples of 32, where a shift by a whole
  // word or a partly filled last word takes a different path.
  const int sizes[] = {1, 31, 32, 33, 64, 100, 130};
  const int counts[] = {1, 5, 31, 32, 33, 64, 70};
  for (int n : sizes) {
    Model base = pattern(n, static_cast<unsigned>(n));
    for (int count : counts) {
      for (int pos : {0, 1, n / 3, n - 1, n}) {
        if (pos > n) continue;
        // Adds the three loop values to a failure message inside this scope; without them a
        // failing comparison would not tell which combination it came from.
        SCOPED_TRACE("n=" + std::to_string(n) + " pos=" + std::to_string(pos) +
                     " count=" + std::to_string(count));
        // remove() is compared just where the whole range lies inside the set, since erasing past
        // the end of a vector is undefined.
        if (pos + count <= n) {
          KivBitSet s = fromModel(base);
          Model m = base;
          s.remove(pos, count);
          m.erase(m.begin() + pos, m.begin() + pos + count);
          EXPECT_EQ(toModel(s), m);
          EXPECT_TRUE(s.isCorrect());
        }
        for (bool value : {false, true}) {
          KivBitSet s = fromModel(base);
          Model m = base;
          // Position n is allowed and appends.
          s.insertAt(pos, value, count);
          m.insert(m.begin() + pos, static_cast<size_t>(count), value);
          EXPECT_EQ(toModel(s), m);
          EXPECT_TRUE(s.isCorrect());
        }
        {
          KivBitSet s = fromModel(base);
          Model other = pattern(count, 99u);
          Model m = base;
          s.insertAt(pos, fromModel(other));
          m.insert(m.begin() + pos, other.begin(), other.end());
          EXPECT_EQ(toModel(s), m);
        }
        {
          KivBitSet s = fromModel(base);
          Model m(static_cast<size_t>(count));
          // mid() returns count bits even when the range runs past the end, with the missing ones
          // clear. The test pos + i < n must come first, as it guards the access to the model.
          for (int i = 0; i < count; ++i)
            m[static_cast<size_t>(i)] = pos + i < n && base[static_cast<size_t>(pos + i)];
          EXPECT_EQ(toModel(s.mid(pos, count)), m);
        }
        if (pos < n) {
          KivBitSet s = fromModel(base);
          Model m = base;
          s.shl(pos, count);
          // shl() closes the gap by shortening the set, and a count past the end takes just what
          // is there. With n = 33, pos = 11 and count = 70, k is 22 and 11 bits remain.
          int k = count < n - pos ? count : n - pos;
          m.erase(m.begin() + pos, m.begin() + pos + k);
          EXPECT_EQ(toModel(s), m);
        }
      }
    }
  }
}

TEST(KivBitSetEdit, InsertSelfAndBitsFromAnInteger) {
  KivBitSet s = withBits(3, {0});
  // The argument is the set being changed, so its old bits must still be readable while room is
  // made. Inserting 100 after the first bit of 100 gives 110000.
  s.insertAt(1, s);
  EXPECT_EQ(toModel(s), toModel(withBits(6, {0, 1})));

  KivBitSet t(4, 0);
  t.insertBitsAt(2, 0x6, 3);  // 110: position 2 gets the highest bit
  EXPECT_EQ(toModel(t), toModel(withBits(7, {2, 3})));

  KivBitSet e;
  // A null set accepts an insertion at 0 and becomes an ordinary set. A count of 0 or a position
  // beyond the end changes nothing.
  e.insertAt(0, true, 3);
  EXPECT_EQ(e.size(), 3);
  EXPECT_EQ(e.weight(), 3);
  e.insertAt(0, true, 0);
  EXPECT_EQ(e.size(), 3);
  e.insertAt(5, true, 2);  // beyond the end: nothing
  EXPECT_EQ(e.size(), 3);
}

TEST(KivBitSetEdit, ShiftRightGrowsWithClearBits) {
  KivBitSet s = withBits(10, {0, 9});
  // Opens a gap of 40 clear bits at position 5: bit 0 lies before it and stays, bit 9 moves to 49.
  s.qShr(5, 40);
  EXPECT_EQ(s.size(), 50);
  EXPECT_EQ(toModel(s), toModel(withBits(50, {0, 49})));
  s.qShr(51, 3);  // outside 0..n: nothing
  EXPECT_EQ(s.size(), 50);
}

TEST(KivBitSetEdit, RangesAndResizing) {
  KivBitSet s(100, 0);
  // Both ends are included: 30 to 70 is 41 bits, and clearing 33 to 34 takes away 2. setFrom() at
  // 90 then adds the last 10.
  s.qSetFromTo(true, 30, 70);
  EXPECT_EQ(s.weight(), 41);
  EXPECT_EQ(s.findSetBit(1), 30);
  s.qSetFromTo(false, 33, 34);
  EXPECT_EQ(s.weight(), 39);
  s.setFrom(true, 90);
  EXPECT_EQ(s.weight(), 49);
  s.setFrom(true, 100);  // from = n: nothing
  EXPECT_EQ(s.weight(), 49);

  KivBitSet r = withBits(10, {9});
  // The 60 new positions are set and bit 9 is kept, which makes 61. Cutting to 5 then drops them
  // all, and the later growth to 40 must find clean storage in the last word.
  r.resizeDataSafe(70, true);
  EXPECT_EQ(r.size(), 70);
  EXPECT_EQ(r.weight(), 61);
  r.resizeDataSafe(5, true);
  EXPECT_EQ(r.weight(), 0);
  EXPECT_TRUE(r.isCorrect());
  r.resizeDataSafe(40, false);
  EXPECT_EQ(r.weight(), 0);  // bits cut off earlier do not come back

  KivBitSet n;
  n.resizeDataSafe(33, true);
  EXPECT_EQ(n.weight(), 33);
  // Unlike resizeDataSafe(), the 33 bits set before are gone: after uResize() the set holds the
  // fill value throughout.
  n.uResize(70, false);
  EXPECT_EQ(n.size(), 70);
  EXPECT_TRUE(n.isEmptySet());

  KivBitSet g = withBits(40, {39});
  g.qGrow(200);
  EXPECT_EQ(g.size(), 200);
  EXPECT_EQ(g.weight(), 1);
  g.qResize(50);
  EXPECT_EQ(g.size(), 50);
  EXPECT_TRUE(g.isCorrect());
}

TEST(KivBitSetEdit, AppendSwapSetAllIncrease) {
  KivBitSet s;
  // Grows a null set bit by bit across the word boundary. The multiples of 3 from 0 to 39 are 14.
  for (int i = 0; i < 40; ++i) s.append(i % 3 == 0);
  EXPECT_EQ(s.size(), 40);
  EXPECT_EQ(s.weight(), 14);
  s.swap(0, 1);
  EXPECT_FALSE(s[0]);
  EXPECT_TRUE(s[1]);
  s.swap(1, 40);  // outside: nothing
  EXPECT_TRUE(s[1]);
  s.setAll(true);
  EXPECT_TRUE(s.isFullSet());
  EXPECT_TRUE(s.isCorrect());
  KivBitSet null;
  null.setAll(true);
  EXPECT_TRUE(null.isNull());

  KivBitSet small(4, 0);
  small.setIntAt(0, 14, 4);
  EXPECT_TRUE(small.increase(1));
  EXPECT_EQ(small.intAt(0, 4), 15u);
  EXPECT_FALSE(small.increase(3));  // 18 does not fit 4 bits: cut to 2
  EXPECT_EQ(small.intAt(0, 4), 2u);
  KivBitSet wide(40, 0);
  // With 40 bits the number is held in word 0 alone. It wraps from 0xFFFFFFFF to 0 and the call
  // still answers true, while the 4-bit set above answers false when its sum is cut.
  wide.setIntAt(0, 0xFFFFFFFFu, 32);
  EXPECT_TRUE(wide.increase(1));  // no carry into word 1
  EXPECT_EQ(wide.weight(), 0);
  EXPECT_FALSE(KivBitSet().increase(1));
  EXPECT_FALSE(KivBitSet(0).increase(1));
}

// ==== algebra and derived sets ====

TEST(KivBitSetAlgebra, WordWiseOperators) {
  KivBitSet a = withBits(40, {0, 1, 35, 39});
  // The second set has one word and the first has two. The assigning operators work on the words
  // both have and leave bits 35 and 39 of the longer left side alone, while a ^ b returns a set of
  // the smaller size.
  KivBitSet b = withBits(8, {1, 2});
  EXPECT_EQ(toModel(a & b), toModel(withBits(40, {1, 35, 39})));  // word 1 kept
  EXPECT_EQ(toModel(a | b), toModel(withBits(40, {0, 1, 2, 35, 39})));
  EXPECT_EQ(toModel(a - b), toModel(withBits(40, {0, 35, 39})));
  KivBitSet x = a;
  x ^= b;
  EXPECT_EQ(toModel(x), toModel(withBits(40, {0, 2, 35, 39})));
  EXPECT_EQ(toModel(a ^ b), toModel(withBits(8, {0, 2})));  // the smaller size

  // A larger other set never leaves bits beyond this set's size.
  KivBitSet small = withBits(4, {0});
  small |= KivBitSet(40, 1);
  EXPECT_EQ(small.size(), 4);
  EXPECT_EQ(small.weight(), 4);
  EXPECT_TRUE(small.isCorrect());

  KivBitSet self = a;
  KivBitSet& same = self;  // the operand is the set being changed
  self ^= same;
  EXPECT_TRUE(self.isEmptySet());
  // self shared its storage with a until the change, so a must still have its 4 bits.
  EXPECT_EQ(a.weight(), 4);
  // Bits 0 and 2 differ in word 0, and 35 and 39 are counted although b has no second word.
  EXPECT_EQ(XorDistance(a, b), 4);
}

TEST(KivBitSetAlgebra, MaskDerivedSets) {
  KivBitSet data = withBits(3, {0, 2});
  KivBitSet mask = withBits(5, {1, 3});
  // The result has the size of the mask. Positions set in the mask get the given value, the others
  // take the data bits in order: 1, 0, 1 go to 0, 2 and 4. The data must have as many bits as the
  // mask has clear ones.
  EXPECT_EQ(toModel(data.insertedAt(mask, true)), toModel(withBits(5, {0, 1, 3, 4})));
  EXPECT_EQ(toModel(data.insertedAt(mask, false)), toModel(withBits(5, {0, 4})));

  KivBitSet s = withBits(6, {0, 3, 4});
  KivBitSet m = withBits(6, {0, 1, 4});
  // removed() keeps positions 2, 3 and 5, where the mask is clear, and reads 0, 1, 0. filtered()
  // keeps 0, 1 and 4 and reads 1, 0, 1.
  EXPECT_EQ(toModel(s.removed(m)), toModel(withBits(3, {1})));
  EXPECT_EQ(toModel(s.filtered(m)), toModel(withBits(3, {0, 2})));
}

TEST(KivBitSetSimilarity, TanimotoAndCounts) {
  KivBitSet empty1(64, 0), empty2(64, 0);
  EXPECT_DOUBLE_EQ(TanimotoDistance(empty1, empty2, 0), 0.0);
  EXPECT_DOUBLE_EQ(TanimotoDistance(empty1, empty2, 5), 0.0);
  EXPECT_DOUBLE_EQ(TanimotoDistance(KivBitSet(), KivBitSet(), 0), 0.0);

  KivBitSet a = withBits(64, {0, 1, 2}), b = withBits(64, {1, 2, 3});
  // Two bits differ and four occur in either set, so the distance is 2 / 4. The third argument
  // enlarges the denominator: 2 / (4 + 5). Two empty sets give 0 and not a division of zero by
  // zero.
  EXPECT_DOUBLE_EQ(TanimotoDistance(a, b, 0), 0.5);
  EXPECT_DOUBLE_EQ(TanimotoDistance(a, b, 5), 2.0 / 9.0);
  EXPECT_DOUBLE_EQ(TanimotoDistance32(0x7, 0xE), 0.5);
  EXPECT_DOUBLE_EQ(TanimotoDistance32(0, 0), 0.0);

  EXPECT_DOUBLE_EQ(TanimotoDistanceWeighted(a, b, 64, nullptr), 0.5);
  std::vector<double> w(64, 1.0);
  // Bits 0 and 3 differ with weights 3 and 1, and the union weighs 6, hence 4 / 6. A null weight
  // pointer counts bits equally.
  w[0] = 3.0;
  EXPECT_DOUBLE_EQ(TanimotoDistanceWeighted(a, b, 64, w.data()), 4.0 / 6.0);
  EXPECT_DOUBLE_EQ(TanimotoDistanceWeighted(empty1, empty2, 64, w.data()), 0.0);

  KivBitSet c = withBits(70, {0, 5, 31, 32, 69});
  EXPECT_EQ(BitWeight(c.nWords(), c.data()), 5);
  // Both ends are included, so 5, 31 and 32 are counted. An end of -1 means up to the last bit.
  EXPECT_EQ(BitWeightFromTo(70, c.data(), 5, 32), 3);
  EXPECT_EQ(BitWeightFromTo(70, c.data(), 32, -1), 2);
  EXPECT_EQ(BitWeightFromTo(70, c.data(), 6, 30), 0);
  EXPECT_EQ(lookup_char_nbits[0xFF], 8);
  EXPECT_EQ(lookup_char_nbits[0xA5], 4);
}

// ==== text forms ====

TEST(KivBitSetText, PrintOptions) {
  KivBitSet s = withBits(40, {0, 1, 2, 3, 32, 33, 34, 35, 36, 37, 38, 39});
  // A small b leaves out the round brackets and a small s leaves out the bracketed size. Capitals
  // and unknown letters change nothing, and null options act like an empty text.
  struct Case {
    const char* sep;
    const char* options;
    const char* expected;
  } cases[] = {
      {" ", "", "( [40] 0000000F 000000FF )"},
      {" ", nullptr, "( [40] 0000000F 000000FF )"},
      {"", "", "([40]0000000F000000FF)"},
      {" ", "bs", "0000000F 000000FF "},
      {" ", "BbS", "[40] 0000000F 000000FF "},
      {",", "sxB", "(,0000000F,000000FF,)"},
  };
  for (const Case& c : cases) EXPECT_EQ(str(s.toString(c.sep, c.options)), c.expected);
  EXPECT_EQ(str(KivBitSet().toString("", "")), "([0])");

  // The stream's own flags and fill survive the hexadecimal words.
  UOStrStream os;
  os.flags(UIOS::Left);
  os.fill('*');
  // The words are padded with zeros to eight digits although the stream is set to fill with stars,
  // so printing must use its own settings and put the old ones back.
  ASSERT_TRUE(s.printTo(&os, "", "bs"));
  EXPECT_EQ(os.flags(), UIOS::Left);
  EXPECT_EQ(os.fill(), '*');
  EXPECT_EQ(str(os.str()), "0000000F000000FF");
}

TEST(KivBitSetText, ReadsPrintedForms) {
  KivBitSet s = withBits(40, {0, 1, 2, 3, 32, 39});
  for (const char* options : {"", "s", "b", "bs"}) {
    KivBitSet back;
    ASSERT_TRUE(back.fromString(s.toString(" ", options))) << options;
    // Under option s the size is not in the text and comes back as 64, so the set is compared by
    // its fields and not with ==. Bits 32 and 39 read as 0x81.
    EXPECT_EQ(back.mid_int32(0, 32), 0xFu) << options;
    EXPECT_EQ(back.mid_int32(32, 8), 0x81u) << options;
  }
  KivBitSet back;
  // White space may split a word anywhere, and small letters are accepted. 8f in the second word
  // gives bits 32 to 35 and 39.
  ASSERT_TRUE(back.fromString("  ( [40]\n0000 000f\t0000008f )"));
  EXPECT_TRUE(back == withBits(40, {0, 1, 2, 3, 32, 33, 34, 35, 39}));
  // Without a count: 32 bits per word; a short group fills the high nibbles.
  ASSERT_TRUE(back.fromString("(0000000F FF)"));
  EXPECT_EQ(back.size(), 64);
  EXPECT_EQ(back.mid_int32(32, 32), 0xFF000000u);
  // A null set prints the same text, so null does not survive the text form: reading gives a set
  // of size 0.
  ASSERT_TRUE(back.fromString("([0])"));
  EXPECT_EQ(back.size(), 0);
  EXPECT_FALSE(back.isNull());

  // Random sets round-trip.
  for (int n : {1, 31, 32, 33, 100}) {
    KivBitSet r = fromModel(pattern(n, 3u));
    KivBitSet t;
    ASSERT_TRUE(t.fromString(r.toString("", "")));
    EXPECT_TRUE(t == r) << n;
  }
}

// The bracketed count must match the words in the text: more words would be
// stored past the set, fewer would size the set from the count alone.
TEST(KivBitSetText, RefusesMalformedText) {
  // The last text has the right number of words for 40 bits; the comma alone makes it fail.
  const char* cases[] = {
      "([8]0G)", "([8]0000000F 00000000)", "([64]0000000F)", "([-5])",
      "([2000000000]0)", "([x]0)", "([40]0000000F,000000FF)",
  };
  for (const char* text : cases) {
    KivBitSet s = withBits(8, {3});
    EXPECT_FALSE(s.fromString(text)) << text;
    EXPECT_TRUE(s == withBits(8, {3})) << text;
  }
}

TEST(KivBitSetText, HexString) {
  // Digits run from the lowest four bits upwards: 1, 3, 0, F. The separator stands between groups
  // and not after the last one.
  KivBitSet s = withBits(16, {0, 4, 5, 12, 13, 14, 15});
  EXPECT_STREQ(s.toHexString(8, "").c_str(), "130F");
  EXPECT_STREQ(s.toHexString(2, "-").c_str(), "13-0F");
  EXPECT_STREQ(withBits(5, {4}).toHexString(1, " ").c_str(), "0 1");
  EXPECT_STREQ(KivBitSet().toHexString(8, "").c_str(), "");
}

// ==== binary forms ====

TEST(KivBitSetBinary, ExactBytes) {
  // Up to 120 bits the first byte is 0x80 plus the size, so 10 bits give 8A, and F9 marks null.
  // The data follows in as few bytes as hold the bits, lowest first: bit 9 is bit 1 of the second
  // byte, 02.
  struct Case {
    KivBitSet set;
    const char* expected;
  } cases[] = {
      {KivBitSet(), "F9"},
      {KivBitSet(0), "80"},
      {withBits(10, {0, 9}), "8A 01 02"},
      {withBits(17, {16}), "91 00 00 01"},
  };
  for (const Case& c : cases) {
    OBinStream os;
    ASSERT_TRUE(c.set.writeBinary(&os));
    EXPECT_EQ(bytesOf(os), c.expected);
    EXPECT_EQ(c.set.sizeBinary(), os.length());
  }
  OBinStream os120;
  ASSERT_TRUE(KivBitSet(120, 1).writeBinary(&os120));
  ASSERT_EQ(os120.length(), 16);
  EXPECT_EQ(static_cast<unsigned char>(os120[0]), 0xF8);
  EXPECT_EQ(static_cast<unsigned char>(os120[15]), 0xFF);
  OBinStream os121;
  ASSERT_TRUE(KivBitSet(121, 1).writeBinary(&os121));
  // From 121 bits on the size takes four bytes, highest first, before 16 data bytes. The last byte
  // holds bit 120 alone.
  ASSERT_EQ(os121.length(), 20);
  EXPECT_EQ(bytesOf(KivString(os121.c_str(), 4)), "00 00 00 79");
  EXPECT_EQ(static_cast<unsigned char>(os121[19]), 0x01);
  EXPECT_EQ(KivBitSet(121).sizeBinary(), 20);
}

TEST(KivBitSetBinary, RoundTrips) {
  // Includes 120 and 121, where the form of the size changes, besides the word boundaries and size
  // 0.
  for (int n : {0, 1, 8, 31, 32, 33, 120, 121, 1000}) {
    KivBitSet s = fromModel(pattern(n, 11u));
    KivBitSet back = withBits(3, {1});
    ASSERT_TRUE(back.fromBinString(s.asBinString())) << n;
    EXPECT_TRUE(back == s) << n;

    OBinStream old;
    ASSERT_TRUE(s.writeBinary_old(&old));
    // The old form has two 4-byte counts before whole words, so its length depends on the number
    // of words and not of bytes.
    EXPECT_EQ(old.length(), 8 + 4 * s.nWords());
    IBinStream is(old);
    KivBitSet oldBack;
    ASSERT_TRUE(oldBack.readBinary_old(&is)) << n;
    EXPECT_TRUE(oldBack == s) << n;

    std::vector<char> packet(static_cast<size_t>(s.get_packet_size()));
    ASSERT_EQ(s.get_as_packet(packet.data(), static_cast<int>(packet.size())), s.get_packet_size());
    KivBitSet packBack;
    EXPECT_EQ(packBack.from_bin_packet(packet.data(), static_cast<int>(packet.size())),
              s.get_packet_size());
    EXPECT_TRUE(packBack == s) << n;
  }
  KivBitSet null = withBits(3, {1});
  ASSERT_TRUE(null.fromBinString(KivBitSet().asBinString()));
  EXPECT_TRUE(null.isNull());
  EXPECT_EQ(KivBitSet().get_packet_size(), 8);
}

TEST(KivBitSetBinary, TruncatedCurrentFormFails) {
  // 200 bits make 4 size bytes and 25 data bytes. Cutting anywhere, inside the size or the data,
  // must fail and leave the target as it was.
  KivString bytes = fromModel(pattern(200, 5u)).asBinString();
  for (int n = 0; n < bytes.length(); ++n) {
    KivBitSet s = withBits(8, {3});
    EXPECT_FALSE(s.fromBinString(KivString(bytes.c_str(), n))) << n;
    EXPECT_TRUE(s == withBits(8, {3})) << n;
  }
  KivBitSet s;
  EXPECT_FALSE(s.fromBinString(bytes + "x"));  // bytes left over
  KivString bad("\xFA", 1);                    // not a packed length
  EXPECT_FALSE(s.fromBinString(bad));
}

// A count of two billion bits in a seven-byte input fails before any
// storage is sized from the count.
TEST(KivBitSetBinary, OversizedCountFails) {
  // The first byte is below 0x80, so four bytes are read as the size. The FF bytes are written as
  // characters because the number 0xFF would be a narrowing error in a char array where char is
  // signed.
  const char bytes[] = {0x7F, '\xFF', '\xFF', '\xFF', 1, 2, 3};
  KivBitSet s = withBits(8, {3});
  IBinStream is(bytes, sizeof bytes);
  EXPECT_FALSE(s.readBinary(&is));
  EXPECT_TRUE(s == withBits(8, {3}));
}

TEST(KivBitSetBinary, DataBytesAlone) {
  KivBitSet s = withBits(12, {0, 11});
  OBinStream os;
  // No size is written, so the reader must already have the right one; target is therefore built
  // with 12 bits.
  ASSERT_TRUE(s.writeDataAsBytes(&os));
  EXPECT_EQ(bytesOf(os), "01 08");

  KivBitSet target(12, 0);
  IBinStream is(os);
  ASSERT_TRUE(target.readDataAsBytes(&is));
  EXPECT_TRUE(target == s);

  // Bits beyond the size in the last byte are dropped; a short input fails.
  const char full[2] = {'\xFF', '\xFF'};
  IBinStream all(full, 2);
  ASSERT_TRUE(target.readDataAsBytes(&all));
  EXPECT_EQ(target.weight(), 12);
  EXPECT_TRUE(target.isCorrect());
  IBinStream one(full, 1);
  KivBitSet t2(12, 0);
  EXPECT_FALSE(t2.readDataAsBytes(&one));
  EXPECT_EQ(t2.weight(), 8);  // what was read stays

  KivBitSet q(16, 0);
  // Byte 1 covers positions 8 to 15, and 0x81 sets its first and last.
  q.qSetByteAt(1, 0x81);
  EXPECT_TRUE(q == withBits(16, {8, 15}));
}

TEST(KivBitSetBinary, OldFormCounts) {
  // n and w are the counts written into the header; dataWords is the number of words that really
  // follow. In the two-billion case w fits n exactly, so it is the length of the input that must
  // make it fail.
  struct Case {
    int n, w;
    int dataWords;
    bool ok;
  } cases[] = {
      {40, 2, 2, true},        // exact
      {40, 3, 3, true},        // a surplus word is read and dropped
      {40, 1, 1, false},       // too few words for the bits
      {-1, 0, 0, false},       // negative count
      {40, -2, 2, false},      // negative word count
      {40, 2, 1, false},       // short stream
      {2000000000, 62500000, 1, false},  // count far beyond the bytes left
      {0, 0, 0, true},
  };
  for (const Case& c : cases) {
    OBinStream os;
    os.write4(c.n);
    os.write4(c.w);
    // Words of ones make the weight equal n exactly when the bits beyond n are cleared.
    for (int i = 0; i < c.dataWords; ++i) os.write4(0xFFFFFFFFu);
    IBinStream is(os);
    KivBitSet s = withBits(8, {3});
    EXPECT_EQ(s.readBinary_old(&is), c.ok) << c.n << "/" << c.w;
    if (c.ok) {
      EXPECT_EQ(s.size(), c.n);
      EXPECT_EQ(s.weight(), c.n);  // bits beyond n are cleared
      EXPECT_TRUE(s.isCorrect());
      EXPECT_EQ(is.bytesLeft(), 0);
    } else {
      EXPECT_TRUE(s == withBits(8, {3}));
    }
  }
}

TEST(KivBitSetBinary, PacketCounts) {
  // Builds a packet by hand: bit count and word count, lowest byte first, then words of ones. The
  // counts are shifted as unsigned so that negative ones can be written too.
  auto packet = [](int n, int w, int words) {
    std::vector<char> p(static_cast<size_t>(8 + 4 * words), '\xFF');
    for (int i = 0; i < 4; ++i) {
      p[static_cast<size_t>(i)] = static_cast<char>((static_cast<unsigned>(n) >> (8 * i)) & 0xFF);
      p[static_cast<size_t>(4 + i)] = static_cast<char>((static_cast<unsigned>(w) >> (8 * i)) & 0xFF);
    }
    return p;
  };
  // used is the number of bytes taken, with 0 for refusal. A surplus word counts as taken, 8 + 3 *
  // 4 = 20. With n = 0 a negative word count is accepted and just the 8 header bytes are used.
  struct Case {
    int n, w, words, used;
  } cases[] = {
      {40, 2, 2, 16}, {40, 3, 3, 20}, {40, 1, 1, 0}, {40, 2, 1, 0},
      {0, 0, 0, 8}, {0, -3, 0, 8}, {40, 0, 0, 0}, {-1, 1, 1, 0},
      {2000000000, 62500000, 1, 0},
  };
  for (const Case& c : cases) {
    std::vector<char> p = packet(c.n, c.w, c.words);
    KivBitSet s = withBits(8, {3});
    EXPECT_EQ(s.from_bin_packet(p.data(), static_cast<int>(p.size())), c.used) << c.n << "/" << c.w;
    if (c.used) {
      EXPECT_EQ(s.size(), c.n);
      EXPECT_EQ(s.weight(), c.n);
    } else {
      EXPECT_TRUE(s == withBits(8, {3}));
    }
  }
  KivBitSet s;
  EXPECT_EQ(s.from_bin_packet("1234567", 7), 0);
  char small[8];
  EXPECT_EQ(withBits(40, {1}).get_as_packet(small, 8), 0);  // needs 16 bytes
}

}  // namespace kivbitset_test
