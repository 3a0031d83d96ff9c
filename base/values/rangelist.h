// RangeList: a set of integer positions held as sorted boundary points with
// a covered or uncovered gap around each, so that single positions, closed
// ranges and ranges open to either side take a few points each; its text
// form (1:5,7,10:), binary form and the segment walk RangeListIterator.
#ifndef VKB_BASE_VALUES_RANGELIST_H
#define VKB_BASE_VALUES_RANGELIST_H

#include "base/values/gvector.h"
#include "base/values/kivbitset.h"

class KivString;
class OBinStream;
class IBinStream;
template <class T> class RangeListIterator;

// Points p[0..n-1] and gap bits g[0..n]: g[0] is everything below p[0],
// g[i] the positions strictly between p[i-1] and p[i], g[n] everything
// above p[n-1]. Points are covered; a set gap bit covers its gap.
// Instantiated for int.
template <class T>
class RangeList {
public:
  RangeList();
  RangeList(const RangeList& o) = default;
  RangeList& operator=(const RangeList& o) = default;
  ~RangeList();  // not virtual: subclasses add their own virtual destructor

  static RangeList point(T x);
  static RangeList range(T a, T b);
  static RangeList fromString(const KivString& text, int offset = 0);

  // Queries.
  int nData() const { return points.size(); }
  bool isNull() const { return points.isNull(); }
  bool isEmpty() const { return nData() == 0 && !gap(0); }
  bool isFullOpen() const { return nData() == 0 && gap(0); }
  bool isLeftOpen() const { return gap(0); }
  bool isRightOpen() const { return gap(nData()); }
  bool isOpen() const { return isLeftOpen() || isRightOpen(); }
  int nOpen() const { return isOpen() ? 1 : 0; }
  bool isSingleton(int i) const { return !gap(i) && !gap(i + 1); }
  bool isLeftEnd(int i) const { return !gap(i) && gap(i + 1); }
  bool isRightEnd(int i) const { return gap(i); }
  // The number of segments, also for lists open at both ends and the full
  // list: points minus covered gaps, plus one for each open end.
  int nSegm() const;
  bool contains(T x) const;
  // True without points, else a <= first point and last point <= b.
  bool isContainedInSegment(T a, T b) const;
  // first = points below from, last = points at or below to, minus 1; false
  // (outputs untouched) without points or for from > to, else first <= last.
  bool pointsInRange_h(T from, T to, int& first, int& last) const;
  bool operator==(const RangeList& o) const;
  bool operator!=(const RangeList& o) const { return !(*this == o); }

  // Adding; with merge the list covers the union afterwards (true), without
  // it an overlapping range leaves the list unchanged (false).
  bool addRange_h(T from, T to, bool merge, int count, bool leftOpen, bool rightOpen);
  bool addPoint(T x, bool merge) { return addRange_h(x, x, merge, 1, false, false); }
  bool addRange(T a, T b, bool merge) { return addRange_h(a, b, merge, 2, false, false); }
  bool addLeftOpenRange(T x, bool merge) { return addRange_h(x, x, merge, 1, true, false); }
  bool addRightOpenRange(T x, bool merge) { return addRange_h(x, x, merge, 1, false, true); }
  bool addFullOpenRange(bool merge);

  // Removing. removeRange drops the segment closed by point i; subclasses
  // that keep data per segment override it and call this one.
  virtual void removeRange(int i);
  // Cuts positions from..to out; segments cut there keep their outside part.
  void removeInRange(T from, T to);
  void clear();
  void nullify();

  // Building from increasing input, nothing compared or merged:
  // initBegin or initBeginOpen, appends, then initEnd or initEndOpen.
  void initBegin();
  void initBeginOpen(T x);
  void initAppendPoint(T x);
  void initAppendRange(T a, T b);
  void initEnd();
  void initEndOpen(T x);

  // Reading out.
  // Pairs start + offset, end + offset of the segments with an end point in
  // [from, to], clipped to the window; never null.
  GVector<T> listFromTo(T from, T to, int offset = 0) const;
  // n bits, the covered positions 0..n-1 set.
  KivBitSet bitmask(int n) const;
  // Positions (step 1) or step-spaced samples over the segments that
  // RangeListIterator walks in [from, to]; a step below 1 counts as 1.
  long long capacity(T from, T to, int step) const;
  KivString toString(int offset = 0) const;
  bool initFromString(const KivString& text, int offset = 0);

  // Packed count (packed null for no point vector), the points as int32
  // little-endian, then ceil((n + 1) / 8) gap bytes.
  bool writeRangeList(OBinStream* s) const;
  bool readRangeList(IBinStream* s);

protected:
  GVector<T> points;  // boundary points, increasing in a well-formed list
  KivBitSet gaps;     // n + 1 gap bits

  // Gap bit i; a bit the gap set does not have reads as uncovered.
  bool gap(int i) const { return i >= 0 && i < gaps.size() && gaps[i]; }

private:
  void setGap(int i, bool value);
  // count points and their gap bits from index at.
  void removePoints(int at, int count);
  // x at index at, with gapBefore as gap bit at.
  void insertPoint(int at, T x, bool gapBefore);
  // Keeps k points and k + 1 gap bits.
  void cutTo(int k);
  // Binary searches over the points from index from on.
  int countBelow(T x, int from = 0) const;
  int countAtOrBelow(T x, int from = 0) const;
  // The three cases of addRange_h by where from falls: at or after the last
  // point, inside a covered gap, inside an uncovered gap.
  bool addAtTail(T from, T to, bool merge, int count, bool leftOpen, bool rightOpen);
  bool addInCovered(int k, T to, bool merge, int count, bool leftOpen, bool rightOpen);
  bool addInUncovered(int k, T from, T to, bool merge, int count, bool leftOpen,
                      bool rightOpen);
  // Where a merged range that starts at from in uncovered gap k begins.
  int mergeStart_h(int k, T from);

  friend class RangeListIterator<T>;
};

// Walks the segments of a list that meet the window [from, to]; the index
// names the point that closes the current segment.
template <class T>
class RangeListIterator {
public:
  RangeListIterator(const RangeList<T>& list, T from, T to);

  // Whether there is a current segment; start and end are read only then.
  bool more() const;
  void next();
  T start() const;
  T end() const;
  int index() const { return current; }

private:
  const RangeList<T>* list;
  int current;
  int first;
  int last;
  T from;
  T to;
};

#endif
