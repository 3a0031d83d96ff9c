// Tests of RangeList: the text form both ways with its failures, queries,
// adding with and without merging (each branch, plus a random check of the
// union against a plain set), removing, the segment walk, read-out, the
// binary form both ways and damaged or truncated stored bytes.
#include "base/values/rangelist.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/values/kivstring.h"

namespace rangelist_test {

// Exposes the points and gap bits, and records the segments removed.
class Probe : public RangeList<int> {
public:
  Probe() {}
  // Copies the list only; the record of removed indices starts empty.
  Probe(const RangeList<int>& o) : RangeList<int>(o) {}

  // The points are the ends of the segments in order. A singleton is stored once, while a range
  // whose two ends are equal is stored as two equal points.
  std::vector<int> pts() const { return std::vector<int>(points.begin(), points.end()); }
  // Character i tells whether the positions between point i - 1 and point i are covered. The first
  // stands for everything before the first point and the last for everything after the last, so a
  // finished list has one more gap than points.
  std::string gapBits() const {
    std::string s;
    for (int i = 0; i < gaps.size(); ++i) s += gaps[i] ? '1' : '0';
    return s;
  }
  // Records the index, then lets the base class do the removal, so the list behaves as it would
  // without the probe.
  void removeRange(int i) override {
    removed.push_back(i);
    RangeList<int>::removeRange(i);
  }
  std::vector<int> removed;
};

// A failed parse is reported but does not stop the caller, which goes on with whatever was read.
Probe parse(const char* text, int offset = 0) {
  Probe p;
  EXPECT_TRUE(p.initFromString(text, offset)) << text;
  return p;
}

std::string str(const RangeList<int>& l, int offset = 0) {
  return l.toString(offset).c_str();
}

// The cast to unsigned char matters: where char is signed, a byte such as 0xF9 would be negative
// and c >> 4 would index before the table.
std::string hex(const KivString& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < bytes.length(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    s += digits[c >> 4];
    s += digits[c & 15];
  }
  return s;
}

// The length is passed explicitly because the stored bytes contain zeros, at which a C string
// would end.
KivString bytesOf(const std::vector<unsigned char>& v) {
  return KivString(reinterpret_cast<const char*>(v.data()), static_cast<int>(v.size()));
}

// Collects what the iterator yields as (start, end) pairs, both inclusive and clipped to the
// window from..to.
std::vector<std::pair<int, int> > walk(const RangeList<int>& l, int from, int to) {
  std::vector<std::pair<int, int> > out;
  for (RangeListIterator<int> it(l, from, to); it.more(); it.next())
    out.push_back(std::make_pair(it.start(), it.end()));
  return out;
}

// ==== text form ====

struct ParseCase {
  const char* text;
  // Subtracted from each number when reading and added again when printing: with offset 1 the text
  // "1:5" is stored as 0 and 4.
  int offset;
  std::vector<int> points;
  // In the form gapBits() returns, one character longer than the number of points.
  const char* gaps;
  const char* printed;  // toString with the same offset
};

TEST(RangeListText, ParsesAndPrints) {
  // In "1:5,7,10:" the points are 1, 5, 7, 10 and the gaps 01001: the second is covered because of
  // 1:5, the last because the list is open to the right. White space can separate like a comma,
  // and ranges that touch, as in 3:7,7:9, are kept apart with 7 stored twice.
  const ParseCase cases[] = {
      {"1:5,7,10:", 0, {1, 5, 7, 10}, "01001", "1:5,7,10:"},
      {"1:5,7,10:", 1, {0, 4, 6, 9}, "01001", "1:5,7,10:"},
      {"", 0, {}, "0", ""},
      {"   ", 0, {}, "0", ""},
      {":", 0, {}, "1", ":"},
      {":5", 0, {5}, "10", ":5"},
      {"10:", 0, {10}, "01", "10:"},
      {"10:abc", 0, {10}, "01", "10:"},
      {"5:5", 0, {5, 5}, "010", "5:5"},
      {"3:7,7:9", 0, {3, 7, 7, 9}, "01010", "3:7,7:9"},
      {"1 5", 0, {1, 5}, "000", "1,5"},
      {"1,:5", 0, {1, 5}, "010", "1:5"},
      {" 1 , 5 ", 0, {1, 5}, "000", "1,5"},
      {"\t:5 ,8:", 0, {5, 8}, "101", ":5,8:"},
      {"-3:-1,0x10", 0, {-3, -1, 16}, "0100", "-3:-1,16"},
      {"2147483647", 0, {INT_MAX}, "00", "2147483647"},
      {"-2147483648:", 0, {INT_MIN}, "01", "-2147483648:"},
  };
  for (const ParseCase& c : cases) {
    Probe p = parse(c.text, c.offset);
    EXPECT_EQ(c.points, p.pts()) << c.text;
    EXPECT_EQ(std::string(c.gaps), p.gapBits()) << c.text;
    EXPECT_EQ(std::string(c.printed), str(p, c.offset)) << c.text;
    // The printed text reads back to the same list.
    Probe again = parse(c.printed, c.offset);
    EXPECT_TRUE(again == p) << c.text;
  }
}

TEST(RangeListText, RejectsMalformedText) {
  const char* bad[] = {
      "1:5:7",  // a range after a range
      ":5:7",   // a range after the open start
      ",5",     // a leading comma
      "5,3",    // a point below the one before
      "5:3",    // a reversed range
      "5,",     // a trailing comma
      "5, ",    // a trailing comma before white space
      "5,,6",   // nothing between the commas
      "5 x",    // a word where a point belongs
      "-3:-1,0x10,010",  // octal 010 is 8, below 16
      "2147483648",      // beyond 32 bits: no integer there
  };
  for (const char* text : bad) {
    // A new list for each text, because a failed parse leaves behind what it had read.
    Probe p;
    EXPECT_FALSE(p.initFromString(text, 0)) << text;
  }
}

// The second colon is refused after 1:5 has been stored. The closing gap bit is not there yet, so
// two points have two bits instead of three; after a failure the usual count does not hold.
TEST(RangeListText, FailedParseKeepsWhatWasRead) {
  Probe p;
  EXPECT_FALSE(p.initFromString("1:5:7", 0));
  EXPECT_EQ(std::vector<int>({1, 5}), p.pts());
  EXPECT_EQ("01", p.gapBits());
}

TEST(RangeListText, ShiftedValuesOutsideIntFail) {
  // value - offset is checked in 64 bits instead of wrapping around.
  Probe p;
  // 2147483647 - (-1) is 2^31, one above INT_MAX. In the third text the first number already
  // fails, since 5 - INT_MIN is 2^31 + 5.
  EXPECT_FALSE(p.initFromString("2147483647", -1));
  EXPECT_FALSE(p.initFromString("-2147483648", 1));
  EXPECT_FALSE(p.initFromString("5:2147483647", INT_MIN));
  EXPECT_TRUE(p.initFromString("2147483647", 1));
  // A single point is left, so initFromString started afresh despite the failed calls on the same
  // object.
  EXPECT_EQ(std::vector<int>({INT_MAX - 1}), p.pts());
}

TEST(RangeListText, HugeNumberAfterColonEndsOpen) {
  // A number too large for 32 bits is no number: after ":" the list ends
  // open to the right, as before any other non-number.
  Probe p = parse("5:99999999999");
  EXPECT_EQ("5:", str(p));
}

// The offset is added in a type wider than int, so values one beyond either limit print correctly.
TEST(RangeListText, PrintingWithOffsetDoesNotWrap) {
  Probe p = parse("2147483647");
  EXPECT_EQ("2147483648", str(p, 1));
  Probe q = parse("-2147483648");
  EXPECT_EQ("-2147483649", str(q, -1));
}

TEST(RangeListText, FromStringAndNullList) {
  RangeList<int> l = RangeList<int>::fromString("0:3,9", 1);
  EXPECT_EQ("0:3,9", str(l, 1));
  EXPECT_EQ("-1:2,8", str(l));
  // A null list counts as empty, prints nothing and compares equal to an empty one; isNull() alone
  // tells the two apart.
  RangeList<int> none;
  EXPECT_TRUE(none.isNull());
  EXPECT_TRUE(none.isEmpty());
  EXPECT_EQ("", str(none));
  EXPECT_FALSE(RangeList<int>::fromString("", 0).isNull());
  EXPECT_TRUE(none == RangeList<int>::fromString("", 0));
}

// ==== queries ====

TEST(RangeListQuery, Contains) {
  // Both ends of a range belong to it, a singleton covers just itself, and the open end reaches up
  // to INT_MAX.
  Probe p = parse("1:5,7,10:");
  for (int x : {1, 3, 5, 7, 10, 1000, INT_MAX}) EXPECT_TRUE(p.contains(x)) << x;
  for (int x : {6, 8, 9, 0, -4, INT_MIN}) EXPECT_FALSE(p.contains(x)) << x;
  Probe left = parse(":5");
  EXPECT_TRUE(left.contains(INT_MIN));
  EXPECT_TRUE(left.contains(5));
  EXPECT_FALSE(left.contains(6));
  // Without points the single gap bit decides: covered for ":", uncovered for the empty list.
  EXPECT_TRUE(parse(":").contains(0));
  EXPECT_FALSE(parse("").contains(0));
}

struct ShapeCase {
  const char* text;
  bool empty, full, left, right;
  // Open parts count as segments too, and touching ranges count separately, so 3:7,7:9 has two.
  int nSegm;
};

TEST(RangeListQuery, OpenEndsAndSegmentCount) {
  const ShapeCase cases[] = {
      {"", true, false, false, false, 0},      {":", false, true, true, true, 1},
      {":5", false, false, true, false, 1},    {"5:", false, false, false, true, 1},
      {":2,5:", false, false, true, true, 2},  {"1:5,7,10:", false, false, false, true, 3},
      {"3:7,7:9", false, false, false, false, 2}, {"5:5", false, false, false, false, 1},
  };
  for (const ShapeCase& c : cases) {
    Probe p = parse(c.text);
    EXPECT_EQ(c.empty, p.isEmpty()) << c.text;
    EXPECT_EQ(c.full, p.isFullOpen()) << c.text;
    EXPECT_EQ(c.left, p.isLeftOpen()) << c.text;
    EXPECT_EQ(c.right, p.isRightOpen()) << c.text;
    EXPECT_EQ(c.left || c.right, p.isOpen()) << c.text;
    // nOpen() is 1 as soon as either end is open. It is not a count of open ends: ":2,5:" gives 1
    // as well.
    EXPECT_EQ(c.left || c.right ? 1 : 0, p.nOpen()) << c.text;
    EXPECT_EQ(c.nSegm, p.nSegm()) << c.text;
  }
}

// The kind of a point follows from the gaps on its two sides. The points are 2, 4, 6, 8, 10, so
// index 0 closes the open start, and index 4 begins the open end and is therefore a left end, not
// a singleton.
TEST(RangeListQuery, PointKinds) {
  Probe p = parse(":2,4,6:8,10:");
  EXPECT_TRUE(p.isRightEnd(0));
  EXPECT_TRUE(p.isSingleton(1));
  EXPECT_TRUE(p.isLeftEnd(2));
  EXPECT_TRUE(p.isRightEnd(3));
  EXPECT_TRUE(p.isLeftEnd(4));
  EXPECT_FALSE(p.isSingleton(4));
}

TEST(RangeListQuery, PointsInRangeAndContainment) {
  Probe p = parse("1:5,7,10:");
  int first = -9, last = -9;
  // Returns the indices, not the values, of the first and last point in the window: 5 and 7 lie in
  // 2..7 at indices 1 and 2. When no point lies inside, first ends up one above last, as in the 3
  // and 2 below.
  EXPECT_TRUE(p.pointsInRange_h(2, 7, first, last));
  EXPECT_EQ(1, first);
  EXPECT_EQ(2, last);
  EXPECT_FALSE(p.pointsInRange_h(8, 9, first, last));
  EXPECT_EQ(3, first);
  EXPECT_EQ(2, last);
  // Reset to a marker value to show that a reversed window, and a list without points, leave both
  // outputs untouched.
  first = last = -9;
  EXPECT_FALSE(p.pointsInRange_h(9, 8, first, last));
  EXPECT_EQ(-9, first);
  EXPECT_FALSE(parse(":").pointsInRange_h(0, 9, first, last));
  EXPECT_EQ(-9, first);

  // The question is whether the given segment takes in the list's points, not the other way round:
  // 1..10 reaches from the first point to the last although 6, 8 and 9 are uncovered. The open end
  // is ignored, and a list without points passes.
  EXPECT_TRUE(p.isContainedInSegment(1, 10));
  EXPECT_TRUE(p.isContainedInSegment(0, 12));
  EXPECT_FALSE(p.isContainedInSegment(2, 10));
  EXPECT_FALSE(p.isContainedInSegment(1, 9));
  EXPECT_TRUE(parse(":").isContainedInSegment(5, 6));
}

// Points and gaps must both match. 1:5 and 1,5 have the same points, and ":" and "" have none, so
// in these pairs the gaps alone make the difference.
TEST(RangeListQuery, Equality) {
  EXPECT_TRUE(parse("1:5") == parse("1:5"));
  EXPECT_TRUE(parse("1:5") != parse("1,5"));
  EXPECT_TRUE(parse("1:5") != parse("1:6"));
  EXPECT_TRUE(parse(":") != parse(""));
  RangeList<int> copy(parse("3:4,9"));
  EXPECT_EQ("3:4,9", str(copy));
}

// ==== adding ====

enum AddKind { Point, Range, Left, Right, Full };

struct AddCase {
  const char* before;
  AddKind kind;
  // b is used by the Range kind alone; Full uses neither value.
  int a, b;
  // Without merging, an addition that would overlap what is there is refused and the list stays as
  // it was. With merging, the overlapped segments are joined.
  bool merge;
  bool result;
  // Printed form of the list afterwards, given for refused additions too, to show that they
  // changed nothing.
  const char* after;
};

bool apply(RangeList<int>& l, const AddCase& c) {
  switch (c.kind) {
    case Point: return l.addPoint(c.a, c.merge);
    case Range: return l.addRange(c.a, c.b, c.merge);
    case Left: return l.addLeftOpenRange(c.a, c.merge);
    case Right: return l.addRightOpenRange(c.a, c.merge);
    case Full: return l.addFullOpenRange(c.merge);
  }
  // Each kind returns from the switch, so this is reached just for a value outside the enum.
  return false;
}

TEST(RangeListAdd, TableOfCases) {
  // Without merging, touching is allowed where overlapping is not: 7:9 can follow 3:7, and 8:15 is
  // refused on 3:9,12. A point equal to the last one is stored again, giving 3:7,7, while one
  // equal to an earlier point is refused. With merging, points inside the new range disappear:
  // 5:12 on 5,10 leaves 5:12.
  const AddCase cases[] = {
      // The examples, in sequence.
      {"", Range, 3, 7, true, true, "3:7"},
      {"3:7", Range, 5, 9, true, true, "3:9"},
      {"3:9", Point, 12, 0, false, true, "3:9,12"},
      {"3:9,12", Range, 8, 15, false, false, "3:9,12"},
      {"5,10", Range, 5, 12, true, true, "5:12"},
      {"5,10", Right, 5, 0, true, true, "5:"},
      // At or after the last point.
      {"", Point, 4, 0, false, true, "4"},
      {"", Left, 4, 0, false, true, ":4"},
      {"3:7", Point, 7, 0, false, true, "3:7,7"},
      {"3:7", Range, 7, 9, false, true, "3:7,7:9"},
      {"3:", Point, 10, 0, false, false, "3:"},
      {"3:", Point, 10, 0, true, true, "3:"},
      {"3,5", Left, 8, 0, false, false, "3,5"},
      {"3,5", Left, 8, 0, true, true, ":8"},
      {"3:5", Right, 9, 0, false, true, "3:5,9:"},
      {"3:5", Range, 8, 9, false, true, "3:5,8:9"},
      // Inside a covered gap.
      {"3:9", Point, 5, 0, false, false, "3:9"},
      {"3:9", Point, 5, 0, true, true, "3:9"},
      {"3:9", Range, 4, 6, true, true, "3:9"},
      {"1:4,6", Range, 3, 8, true, true, "1:8"},
      {"3:7,10:12", Range, 5, 11, true, true, "3:12"},
      {"3:7,9,20", Range, 5, 12, true, true, "3:12,20"},
      {":5", Range, 1, 8, true, true, ":8"},
      {":5", Range, 1, 3, true, true, ":5"},  // inside the open start
      {"3:7,9", Left, 5, 0, true, true, ":7,9"},
      {"3:7,9", Right, 5, 0, true, true, "3:"},
      // Inside an uncovered gap.
      {"5,10", Right, 7, 0, false, false, "5,10"},
      {"5,10", Right, 7, 0, true, true, "5,7:"},
      {"1:5,10", Right, 5, 0, true, true, "1:"},
      {":5,10", Right, 5, 0, true, true, ":"},
      {"5,10", Left, 3, 0, false, true, ":3,5,10"},
      {"5,10", Left, 7, 0, false, false, "5,10"},
      {"5,10", Left, 7, 0, true, true, ":7,10"},
      {"1,3,10", Left, 5, 0, true, true, ":5,10"},
      {"5,10", Range, 6, 8, false, true, "5,6:8,10"},
      {"3:5,10", Range, 5, 7, false, true, "3:5,5:7,10"},
      {"1,5,10", Range, 3, 7, false, false, "1,5,10"},
      {"1,5,10", Range, 3, 7, true, true, "1,3:7,10"},
      {"1,5,10", Range, 3, 10, true, true, "1,3:10"},
      {"1,5,10:20", Range, 3, 15, true, true, "1,3:20"},
      {"1:2,5,10", Range, 2, 7, true, true, "1:7,10"},
      {"5,10", Range, 1, 7, true, true, "1:7,10"},
      {"5,10", Range, 1, 30, true, true, "1:30"},
      {"5,10:", Range, 1, 30, true, true, "1:"},
      {"5,10", Point, 7, 0, false, true, "5,7,10"},
      {"5,10", Point, 5, 0, false, false, "5,10"},
      {"5,10", Point, 5, 0, true, true, "5,10"},
      // A reversed range is refused.
      {"", Range, 7, 3, true, false, ""},
      {"1,20", Range, 9, 3, true, false, "1,20"},
      // The full list.
      {"3:5", Full, 0, 0, false, false, "3:5"},
      {"3:5", Full, 0, 0, true, true, ":"},
      {"", Full, 0, 0, false, true, ":"},
      {":", Point, 4, 0, false, false, ":"},
      // An open start merged into a list open to the right: everything.
      {"0:", Left, 4, 0, false, false, "0:"},
      {"0:", Left, 4, 0, true, true, ":"},
      {"1,3:", Left, 9, 0, true, true, ":"},
  };
  for (const AddCase& c : cases) {
    Probe p = parse(c.before);
    EXPECT_EQ(c.result, apply(p, c)) << c.before << " + " << c.a << "," << c.b;
    EXPECT_EQ(std::string(c.after), str(p)) << c.before << " + " << c.a << "," << c.b;
    // One gap more than points must hold after refused additions as well as accepted ones.
    EXPECT_EQ(p.pts().size() + 1, p.gapBits().size()) << c.before;
  }
}

TEST(RangeListAdd, StaticConstructors) {
  EXPECT_EQ("4", str(RangeList<int>::point(4)));
  EXPECT_EQ("2:9", str(RangeList<int>::range(2, 9)));
  // A reversed range is refused by the addition, so the list comes back empty.
  EXPECT_EQ("", str(RangeList<int>::range(9, 2)));
}

// A small position set with open ends, the model the merged list must match.
struct Model {
  // The margin of five positions on each side shows whether an open end really runs on and whether
  // a closed one stops.
  static const int lo = -5, hi = 45;  // checked window; operations use 0..40
  // Position x is stored at index x - lo, so -5 is at index 0.
  bool covered[hi - lo + 1] = {};
  // Clips the segment to the window. Passing lo or hi as an end therefore models an open one.
  void set(int a, int b) {
    for (int x = a < lo ? lo : a; x <= b && x <= hi; ++x) covered[x - lo] = true;
  }
};

TEST(RangeListAdd, MergingCoversTheUnion) {
  // A fixed seed repeats the same sequence on a given C library, so a failure can be reproduced.
  std::srand(12345);
  for (int round = 0; round < 400; ++round) {
    Probe p;
    Model m;
    std::string log;
    for (int step = 0; step < 12; ++step) {
      // Of ten values, 0 to 3 add a range, 4 to 6 a point, 7 an open start and 8 or 9 an open end.
      // Open starts and ends are kept rarer because each covers a large part of the list at once.
      int kind = std::rand() % 10;
      int a = std::rand() % 41, b = std::rand() % 41;
      // addRange refuses a reversed range even when merging, so the ends are put in order first.
      if (a > b) std::swap(a, b);
      if (kind < 4) {
        ASSERT_TRUE(p.addRange(a, b, true));
        m.set(a, b);
        log += " r" + std::to_string(a) + "-" + std::to_string(b);
      } else if (kind < 7) {
        ASSERT_TRUE(p.addPoint(a, true));
        m.set(a, a);
        log += " p" + std::to_string(a);
      } else if (kind == 7) {
        ASSERT_TRUE(p.addLeftOpenRange(a, true));
        m.set(Model::lo, a);
        log += " l" + std::to_string(a);
      } else {
        ASSERT_TRUE(p.addRightOpenRange(a, true));
        m.set(a, Model::hi);
        log += " R" + std::to_string(a);
      }
      // Compared after each addition rather than at the end of the round, so the log stops at the
      // step that broke the list.
      for (int x = Model::lo; x <= Model::hi; ++x)
        ASSERT_EQ(m.covered[x - Model::lo], p.contains(x))
            << "x=" << x << " after" << log << " list " << str(p);
      std::vector<int> pts = p.pts();
      // Equal neighbours are allowed, since a range may start and end at the same position.
      for (size_t i = 1; i < pts.size(); ++i) ASSERT_LE(pts[i - 1], pts[i]) << log;
      std::string g = p.gapBits();
      // Must come before the loop below, which reads g[i + 1] up to the last point.
      ASSERT_EQ(pts.size() + 1, g.size()) << log;
      for (size_t i = 0; i < pts.size(); ++i)  // no point inside a segment
        ASSERT_FALSE(g[i] == '1' && g[i + 1] == '1') << log << " list " << str(p);
    }
  }
}

// ==== removing ====

TEST(RangeListRemove, RemoveInRange) {
  struct Case {
    const char* before;
    // Both ends belong to the window. A segment is cut only if one of its points lies inside:
    // 3..10 on 1:5,8:12 catches 5 and 8 and leaves 1:2,11:12, whereas 3..5 on 1:10 catches no
    // point and changes nothing.
    int from, to;
    const char* after;
  } cases[] = {
      {"1:5,8:12", 3, 10, "1:2,11:12"},
      {"1:10", 3, 5, "1:10"},  // no point inside the window
      {"1:5,7,9:12,20", 6, 15, "1:5,20"},
      {"1:5,7,9:12,20", 5, 9, "1:4,10:12,20"},
      {"1:5", 2, 5, "1:1"},  // a one-position outside part keeps two equal ends
      {":10", 5, 20, ":4"},
      {"10:", 5, 12, "13:"},
      {"3,5,7", 0, 10, ""},
      {"3,5,7", 6, 6, "3,5,7"},
  };
  for (const Case& c : cases) {
    Probe p = parse(c.before);
    p.removeInRange(c.from, c.to);
    EXPECT_EQ(std::string(c.after), str(p)) << c.before << " - " << c.from << ":" << c.to;
  }
}

TEST(RangeListRemove, RemoveInRangeCallsTheOverride) {
  Probe p = parse("1:5,7,9:12,20");
  p.removeInRange(6, 15);
  // The points are 1, 5, 7, 9, 12, 20; index 4 closes 9:12 and index 2 is the singleton 7.
  // Removing from the back keeps the smaller indices valid.
  EXPECT_EQ(std::vector<int>({4, 2}), p.removed);  // last collected first
}

// The index names the point that closes the segment. Index 4 is the 12 of 9:12, so its left end
// goes with it; index 2 is the singleton 7, so one point goes.
TEST(RangeListRemove, RemoveRangeByClosingIndex) {
  Probe p = parse("1:5,7,9:12");
  p.removeRange(4);
  EXPECT_EQ("1:5,7", str(p));
  p.removeRange(2);
  EXPECT_EQ("1:5", str(p));
  p.removeRange(1);
  EXPECT_EQ("", str(p));
  Probe left = parse(":5,8");
  left.removeRange(0);  // the open start: no left end before it
  EXPECT_EQ("8", str(left));
}

// clear() leaves a usable empty list with its single uncovered gap, while nullify() makes the list
// null. isEmpty() is true after both.
TEST(RangeListRemove, ClearAndNullify) {
  Probe p = parse("1:5");
  p.clear();
  EXPECT_TRUE(p.isEmpty());
  EXPECT_FALSE(p.isNull());
  EXPECT_EQ("0", p.gapBits());
  p = parse(":");
  p.nullify();
  EXPECT_TRUE(p.isNull());
  EXPECT_TRUE(p.isEmpty());
}

// ==== building and reading out ====

TEST(RangeListBuild, InitAppends) {
  // The calls must come in ascending order between a begin and an end. initBeginOpen(1) opens the
  // list with :1, and initEndOpen(9) closes it with 9:.
  Probe p;
  p.initBeginOpen(1);
  p.initAppendRange(3, 5);
  p.initAppendPoint(7);
  p.initEndOpen(9);
  EXPECT_EQ(":1,3:5,7,9:", str(p));
  // Starting again discards the earlier list.
  p.initBegin();
  p.initAppendPoint(2);
  p.initEnd();
  EXPECT_EQ("2", str(p));
  // One point needs two gap bits, and the second is supplied by initEnd().
  EXPECT_EQ("00", p.gapBits());
  p.initBegin();
  p.initEnd();
  EXPECT_TRUE(p.isEmpty());
}

TEST(RangeListRead, ListFromTo) {
  Probe p = parse("3:7,9,15:");
  // The result is a flat list of start and end pairs, with the third argument added to each value.
  // The singleton 9 gives 10, 10, and the open end is clipped to 20 before the shift makes it 21.
  GVector<int> all = p.listFromTo(0, 20, 1);
  EXPECT_EQ(std::vector<int>({4, 8, 10, 10, 16, 21}), std::vector<int>(all.begin(), all.end()));
  GVector<int> clipped = p.listFromTo(5, 9);
  EXPECT_EQ(std::vector<int>({5, 7, 9, 9}), std::vector<int>(clipped.begin(), clipped.end()));
  GVector<int> inside = p.listFromTo(4, 6);  // inside one segment
  EXPECT_FALSE(inside.isNull());
  EXPECT_EQ(0, inside.size());
  EXPECT_EQ(0, RangeList<int>().listFromTo(0, 9).size());
  EXPECT_FALSE(RangeList<int>().listFromTo(0, 9).isNull());
  GVector<int> top = parse("2147483647").listFromTo(0, INT_MAX, 5);
  EXPECT_EQ(INT_MAX, top[0]);  // shifted values saturate instead of wrapping
}

TEST(RangeListRead, Bitmask) {
  // Bit i stands for position i, so the open end fills the mask up to bit 9.
  KivBitSet b = parse(":1,3:4,6,8:").bitmask(10);
  ASSERT_EQ(10, b.size());
  std::string bits;
  for (int i = 0; i < 10; ++i) bits += b[i] ? '1' : '0';
  EXPECT_EQ("1101101011", bits);
  // The full list has no points and gives a mask with no bit set, although contains() is true
  // everywhere.
  EXPECT_EQ(0, parse(":").bitmask(8).weight());
  // Cut off at the size of the mask: positions 2 to 7 make six bits.
  EXPECT_EQ(6, parse("2:30").bitmask(8).weight());
  EXPECT_EQ(0, parse("3:5").bitmask(0).size());
}

TEST(RangeListRead, Walk) {
  typedef std::vector<std::pair<int, int> > Segs;
  Probe p = parse("1:5,7,10:");
  EXPECT_EQ(Segs({{1, 5}, {7, 7}, {10, 20}}), walk(p, 0, 20));
  // 1:5 is clipped at the left to 3:5, and the open end starts beyond the window, so it is not
  // reported.
  EXPECT_EQ(Segs({{3, 5}, {7, 7}}), walk(p, 3, 8));
  EXPECT_EQ(Segs({{5, 5}, {7, 7}}), walk(p, 5, 7));
  EXPECT_EQ(Segs(), walk(p, 6, 6));
  EXPECT_EQ(Segs(), walk(p, 2, 4));  // inside one segment
  // A window that lies wholly within the open end is reported, unlike one that lies strictly
  // inside a closed range.
  EXPECT_EQ(Segs({{12, 30}}), walk(p, 12, 30));
  EXPECT_EQ(Segs(), walk(p, 9, 3));
  EXPECT_EQ(Segs({{-3, 3}}), walk(parse(":"), -3, 3));
  EXPECT_EQ(Segs(), walk(parse(""), -3, 3));
  EXPECT_EQ(Segs({{0, 5}}), walk(parse(":5"), 0, 10));
  RangeListIterator<int> it(p, 0, 20);
  // Index of the point that closes the current segment, here the 5 of 1:5.
  EXPECT_EQ(1, it.index());
}

TEST(RangeListRead, Capacity) {
  Probe p = parse("1:5,7,10:");
  // Counts covered positions inside the window: five in 1:5, one for 7 and eleven in 10..20. With
  // step 2 each segment is counted from its own start and rounded up, giving 3, 1 and 6. A step of
  // 0 counts like 1.
  EXPECT_EQ(5 + 1 + 11, p.capacity(0, 20, 1));
  EXPECT_EQ(3 + 1 + 6, p.capacity(0, 20, 2));
  EXPECT_EQ(5 + 1 + 11, p.capacity(0, 20, 0));
  EXPECT_EQ(0, p.capacity(20, 0, 1));
  // The full list over every int: 2^32 positions, no 32-bit overflow.
  EXPECT_EQ(4294967296LL, parse(":").capacity(INT_MIN, INT_MAX, 1));
}

// ==== binary form ====

TEST(RangeListBinary, KnownBytes) {
  struct Case {
    const char* text;
    // A packed point count, the points as 4-byte integers with the low byte first, then the gap
    // bits, lowest bit first. 3:7 has gaps 010, so bit 1 gives 02; 1:5,7,10: has 01001, so bits 1
    // and 4 give 12.
    const char* bytes;
  } cases[] = {
      {"3:7", "82030000000700000002"},
      {"", "8000"},
      {":", "8001"},
      {"1:5,7,10:", "84010000000500000007000000" "0a00000012"},
  };
  for (const Case& c : cases) {
    OBinStream os;
    ASSERT_TRUE(parse(c.text).writeRangeList(&os));
    EXPECT_EQ(std::string(c.bytes), hex(os)) << c.text;
  }
  OBinStream os;
  ASSERT_TRUE(RangeList<int>().writeRangeList(&os));
  // Null has its own length byte but is still followed by a gap byte.
  EXPECT_EQ("f900", hex(os));
}

TEST(RangeListBinary, RoundTrips) {
  // The last text has eight points and therefore nine gaps, which needs a second gap byte.
  for (const char* text : {"", ":", ":5", "5:", "3:7", "1:5,7,10:", "3:7,7:9", ":1,3,5,7,9,11,13,15:"}) {
    OBinStream os;
    Probe p = parse(text);
    ASSERT_TRUE(p.writeRangeList(&os));
    KivString bytes(os);
    IBinStream is(bytes);
    Probe q;
    ASSERT_TRUE(q.readRangeList(&is)) << text;
    // Nothing may be left over, or whatever is stored after the list would be read from the wrong
    // place.
    EXPECT_EQ(0, is.bytesLeft()) << text;
    EXPECT_TRUE(p == q) << text;
    EXPECT_EQ(std::string(text), str(q));
  }
  OBinStream os;
  RangeList<int>().writeRangeList(&os);
  KivString bytes(os);
  IBinStream is(bytes);
  // Starts with a range, so the read must replace it to yield null.
  Probe q = parse("1:2");
  ASSERT_TRUE(q.readRangeList(&is));
  EXPECT_TRUE(q.isNull());
  EXPECT_TRUE(q.isEmpty());
}

TEST(RangeListBinary, MidBuildListWritesAllGaps) {
  Probe p;
  p.initBegin();
  p.initAppendPoint(4);  // no final gap bit yet
  OBinStream os;
  ASSERT_TRUE(p.writeRangeList(&os));
  // One point requires two gap bits; the one not yet appended is written as 0, so the bytes have
  // the same layout as those of a finished list.
  EXPECT_EQ("810400000000", hex(os));
}

TEST(RangeListBinary, TruncatedBytesFail) {
  OBinStream os;
  parse("1:5,7,10:").writeRangeList(&os);
  KivString full(os);
  // Tries each proper prefix, so the cut falls in the length, within a point, between points and
  // before the gap byte.
  for (int n = 0; n < full.length(); ++n) {
    IBinStream is(full.c_str(), n);
    Probe q;
    EXPECT_FALSE(q.readRangeList(&is)) << n;
  }
  // The null marker alone is not enough, because its gap byte is missing.
  IBinStream nullOnly("\xF9", 1);
  Probe q;
  EXPECT_FALSE(q.readRangeList(&nullOnly));
}

TEST(RangeListBinary, StoredCountBeyondBytesFails) {
  struct Case {
    std::vector<unsigned char> bytes;
  } cases[] = {
      {{0x7F, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5}},  // 2^31 - 1 points claimed
      {{0x20, 0x00, 0x00, 0x00, 1, 2, 3, 4}},     // 4n would wrap in 32 bits
      {{0xC0, 0, 0, 0, 0}},                       // 64 points, 4 bytes
      {{0xFA}},                                   // not a packed length
  };
  // A claimed count has to be checked against the bytes left: 0xC0 stands for 64 points, which
  // would need 256 bytes, and four follow.
  for (const Case& c : cases) {
    KivString bytes = bytesOf(c.bytes);
    IBinStream is(bytes);
    Probe q = parse("2:3");
    EXPECT_FALSE(q.readRangeList(&is));
    EXPECT_EQ("2:3", str(q));  // nothing sized or changed from the count
  }
}

TEST(RangeListBinary, DamagedListsStayInBounds) {
  // Unsorted points with every gap covered, and points with both gaps
  // covered: walks end and read only inside the points.
  const std::vector<unsigned char> damaged[] = {
      {0x83, 9, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0x0F},
      {0x84, 1, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0, 7, 0, 0, 0, 0x0E},
      {0x82, 5, 0, 0, 0, 5, 0, 0, 0, 0x07},
  };
  for (const std::vector<unsigned char>& raw : damaged) {
    KivString bytes = bytesOf(raw);
    IBinStream is(bytes);
    Probe q;
    // These lists are accepted: reading checks that the bytes suffice, not that the points ascend
    // or that the gaps make sense. The other methods therefore have to cope with them.
    ASSERT_TRUE(q.readRangeList(&is));
    GVector<int> pairs = q.listFromTo(-100, 100);
    EXPECT_EQ(0, pairs.size() % 2);
    EXPECT_LE(q.bitmask(12).size(), 12);
    EXPECT_GE(q.capacity(-100, 100, 1), 0);
    // A list has one gap more than points, which bounds the number of segments a walk can yield.
    EXPECT_LE(walk(q, -100, 100).size(), q.pts().size() + 1);
    // The results of these calls are not compared, as a damaged list has no defined contents. What
    // counts is that they return and that the gap count still fits the points afterwards.
    q.contains(4);
    q.toString();
    q.removeInRange(2, 6);
    q.addRange(0, 8, true);
    q.addPoint(3, false);
    EXPECT_EQ(q.pts().size() + 1, q.gapBits().size());
  }
}

}  // namespace rangelist_test
