// RangeList and RangeListIterator: adding and merging ranges, cutting
// positions out, the segment walk, the text form and the binary form.
// Every walk reads gap bits through gap(), so a damaged list (from stored
// bytes) neither loops forever nor reads outside its points.
#include "base/values/rangelist.h"

#include <climits>  // for INT_MIN, INT_MAX

#include "base/io/ubinstream.h"
#include "base/values/kivstring.h"

namespace {

// x saturated to the int range: shifted and neighbouring positions at the
// ends of the range must not overflow.
int clampToInt(long long x) {
  if (x < INT_MIN) return INT_MIN;
  if (x > INT_MAX) return INT_MAX;
  return static_cast<int>(x);
}

// White space skipped before the text form; codes 0 and above 127 are not.
bool isLeadingWhite(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u == ' ' || (u >= '\t' && u <= '\r');
}

void appendPair(GVector<int>& out, int a, int b, int offset) {
  out.append(clampToInt(static_cast<long long>(a) + offset));
  out.append(clampToInt(static_cast<long long>(b) + offset));
}

}  // namespace

// ==== construction and queries ====

template <class T>
RangeList<T>::RangeList() : gaps(1) {}

template <class T>
RangeList<T>::~RangeList() {}

template <class T>
RangeList<T> RangeList<T>::point(T x) {
  RangeList l;
  l.addRange_h(x, x, true, 1, false, false);
  return l;
}

template <class T>
RangeList<T> RangeList<T>::range(T a, T b) {
  RangeList l;
  l.addRange_h(a, b, true, 2, false, false);
  return l;
}

template <class T>
RangeList<T> RangeList<T>::fromString(const KivString& text, int offset) {
  RangeList l;
  l.initFromString(text, offset);
  return l;
}

template <class T>
int RangeList<T>::nSegm() const {
  int n = nData();
  int covered = 0;
  for (int i = 0; i <= n; ++i) covered += gap(i);
  return n - covered + gap(0) + gap(n);
}

template <class T>
int RangeList<T>::countBelow(T x, int from) const {
  int lo = from, hi = nData();
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (points[mid] < x)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

template <class T>
int RangeList<T>::countAtOrBelow(T x, int from) const {
  int lo = from, hi = nData();
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (points[mid] <= x)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

template <class T>
bool RangeList<T>::contains(T x) const {
  int n = nData();
  int k = countBelow(x);
  if (k == n) return gap(n);
  if (points[k] == x) return true;
  return gap(k);
}

template <class T>
bool RangeList<T>::isContainedInSegment(T a, T b) const {
  int n = nData();
  return n == 0 || (a <= points[0] && points[n - 1] <= b);
}

template <class T>
bool RangeList<T>::pointsInRange_h(T from, T to, int& first, int& last) const {
  if (nData() == 0 || from > to) return false;
  first = countBelow(from);
  last = countAtOrBelow(to) - 1;
  return first <= last;
}

template <class T>
bool RangeList<T>::operator==(const RangeList& o) const {
  int n = nData();
  if (n != o.nData()) return false;
  for (int i = 0; i < n; ++i)
    if (points[i] != o.points[i]) return false;
  return gaps == o.gaps;
}

// ==== editing helpers ====

template <class T>
void RangeList<T>::setGap(int i, bool value) {
  if (i >= 0 && i < gaps.size()) gaps.setBit(i, value);
}

template <class T>
void RangeList<T>::removePoints(int at, int count) {
  if (at < 0 || count <= 0 || at + count > nData()) return;
  points.remove(at, count);
  gaps.remove(at, count);
}

template <class T>
void RangeList<T>::insertPoint(int at, T x, bool gapBefore) {
  points.insertAt(at, x);
  gaps.insertAt(at, gapBefore);
}

template <class T>
void RangeList<T>::cutTo(int k) {
  if (k < nData()) points.resize(k);
  gaps.resizeDataSafe(k + 1, false);
}

// ==== adding ====

template <class T>
bool RangeList<T>::addRange_h(T from, T to, bool merge, int count, bool leftOpen,
                              bool rightOpen) {
  if (count == 2 && from > to) return false;  // a reversed range is refused
  int k = countAtOrBelow(from);
  if (k == nData()) return addAtTail(from, to, merge, count, leftOpen, rightOpen);
  if (gap(k)) return addInCovered(k, to, merge, count, leftOpen, rightOpen);
  return addInUncovered(k, from, to, merge, count, leftOpen, rightOpen);
}

// from lies at or after the last point: the new range becomes a segment of
// its own after it, unless the list is already open to the right.
template <class T>
bool RangeList<T>::addAtTail(T from, T to, bool merge, int count, bool leftOpen,
                             bool rightOpen) {
  int n = nData();
  // An open start merged into a list open to the right covers everything.
  bool becomesFull = gap(n) && leftOpen && merge && n > 0;
  if (gap(n) && !becomesFull) return merge;
  int k = n;
  if (leftOpen && n > 0) {
    if (!merge) return false;
    removePoints(0, n);
    if (becomesFull) return true;  // the gap left is the covered gap n
    k = 0;
  }
  if (rightOpen) setGap(k, true);
  for (int c = 0; c < count; ++c) insertPoint(k, from, leftOpen);
  if (count == 2) {
    points.setAt(k + 1, to);
    setGap(k + 1, true);
  }
  return true;
}

// from lies inside covered gap k, before point k.
template <class T>
bool RangeList<T>::addInCovered(int k, T to, bool merge, int count, bool leftOpen,
                                bool rightOpen) {
  if (!merge) return false;
  if (count == 2) {
    int j = countAtOrBelow(to, k);  // the first point from k on beyond to
    if (j == k) return true;        // no point in (from, to]: already covered
    if (!isLeftEnd(j - 1)) {
      points.setAt(j - 1, to);
      setGap(j - 1, true);
      --j;
    }
    removePoints(k, j - k);
  } else if (leftOpen) {
    removePoints(0, k);
  } else if (rightOpen) {
    cutTo(k);
    setGap(k, true);
  }
  return true;
}

template <class T>
int RangeList<T>::mergeStart_h(int k, T from) {
  if (k > 0 && points[k - 1] == from) return gap(k - 1) ? k - 1 : k;
  points.setAt(k, from);
  setGap(k, false);
  return k + 1;
}

// from lies inside uncovered gap k, before point k.
template <class T>
bool RangeList<T>::addInUncovered(int k, T from, T to, bool merge, int count,
                                  bool leftOpen, bool rightOpen) {
  if (rightOpen) {
    if (!merge) return false;
    int s = mergeStart_h(k, from);
    cutTo(s);
    setGap(s, true);
    return true;
  }
  if (leftOpen) {
    if (k == 0) {
      insertPoint(0, from, true);
      return true;
    }
    if (!merge) return false;
    removePoints(0, k - 1);
    points.setAt(0, from);
    setGap(0, true);
    return true;
  }
  if (count == 2) {
    if (to < points[k]) {
      insertPoint(k, from, false);
      insertPoint(k + 1, to, true);
      return true;
    }
    if (!merge) return false;
    int m = countAtOrBelow(to);
    bool t = !gap(m);  // to lies on a point or in an uncovered gap
    int s = mergeStart_h(k, from);
    int r = (t ? m - 1 : m) - s;
    if (r > 0)
      removePoints(s, r);
    else if (r < 0)
      insertPoint(s, to, true);
    if (t) points.setAt(s, to);
    setGap(s, true);
    return true;
  }
  if (k > 0 && points[k - 1] == from) return merge;
  insertPoint(k, from, false);
  return true;
}

template <class T>
bool RangeList<T>::addFullOpenRange(bool merge) {
  if (!merge && !isEmpty()) return false;
  points.clear();
  gaps = KivBitSet(1, 1);
  return true;
}

// ==== removing ====

template <class T>
void RangeList<T>::removeRange(int i) {
  if (i < 0 || i >= nData()) return;
  // A closed segment goes with its left end; at index 0 there is none.
  if ((gap(i) || gap(i + 1)) && i > 0)
    removePoints(i - 1, 2);
  else
    removePoints(i, 1);
}

template <class T>
void RangeList<T>::removeInRange(T from, T to) {
  int first, last;
  if (!pointsInRange_h(from, to, first, last)) return;
  if (gap(first)) {  // the segment of point first began before from
    points.setAt(first, clampToInt(static_cast<long long>(from) - 1));
    ++first;
  }
  if (isLeftEnd(last)) {  // the segment of point last runs on past to
    points.setAt(last, clampToInt(static_cast<long long>(to) + 1));
    --last;
  }
  if (first > last) return;
  GVector<int> closing;
  for (RangeListIterator<T> it(*this, points[first], points[last]); it.more(); it.next())
    closing.append(it.index());
  for (int j = closing.size() - 1; j >= 0; --j) removeRange(closing[j]);
}

template <class T>
void RangeList<T>::clear() {
  points.clear();
  gaps = KivBitSet(1);
}

template <class T>
void RangeList<T>::nullify() {
  clear();
  points.destroy();
}

// ==== building from sorted input ====

template <class T>
void RangeList<T>::initBegin() {
  points.clear();
  gaps = KivBitSet(0);
}

template <class T>
void RangeList<T>::initBeginOpen(T x) {
  points.clear();
  gaps = KivBitSet(1, 1);
  points.append(x);
}

template <class T>
void RangeList<T>::initAppendPoint(T x) {
  gaps.append(false);
  points.append(x);
}

template <class T>
void RangeList<T>::initAppendRange(T a, T b) {
  gaps.append(false);
  points.append(a);
  gaps.append(true);
  points.append(b);
}

template <class T>
void RangeList<T>::initEnd() {
  gaps.append(false);
}

template <class T>
void RangeList<T>::initEndOpen(T x) {
  gaps.append(false);
  points.append(x);
  gaps.append(true);
}

// ==== reading out ====

template <class T>
GVector<T> RangeList<T>::listFromTo(T from, T to, int offset) const {
  GVector<T> out(0);
  int first, last;
  if (!pointsInRange_h(from, to, first, last)) return out;
  if (gap(first)) {
    appendPair(out, from, points[first], offset);
    ++first;
  }
  while (first <= last) {
    if (gap(first + 1)) {
      appendPair(out, points[first], first + 1 > last ? to : points[first + 1], offset);
      first += 2;
    } else {
      appendPair(out, points[first], points[first], offset);
      ++first;
    }
  }
  return out;
}

template <class T>
KivBitSet RangeList<T>::bitmask(int n) const {
  if (n <= 0) return KivBitSet(0);
  KivBitSet bits(n);
  GVector<T> pairs = listFromTo(0, n - 1);
  for (int i = 0; i + 1 < pairs.size(); i += 2) {
    T a = pairs[i] < 0 ? 0 : pairs[i];
    T b = pairs[i + 1] > n - 1 ? n - 1 : pairs[i + 1];
    if (a <= b) bits.qSetFromTo(true, a, b);
  }
  return bits;
}

template <class T>
long long RangeList<T>::capacity(T from, T to, int step) const {
  if (step < 1) step = 1;
  long long sum = 0;
  for (RangeListIterator<T> it(*this, from, to); it.more(); it.next()) {
    long long len = static_cast<long long>(it.end()) - it.start();
    if (len < 0) continue;  // only a damaged list has a reversed segment
    sum += step == 1 ? len + 1 : (len + step - 1) / step + 1;
  }
  return sum;
}

// ==== text form ====

template <class T>
KivString RangeList<T>::toString(int offset) const {
  KivString out("");
  int n = nData();
  for (int i = 0; i < n; ++i) {
    if (gap(i))
      out += ":";
    else if (i > 0)
      out += ",";
    out += ltoa(static_cast<long>(points[i]) + offset);
  }
  if (gap(n)) out += ":";
  return out;
}

template <class T>
bool RangeList<T>::initFromString(const KivString& text, int offset) {
  points.resize(0);
  gaps = KivBitSet(0);
  const char* s = text.c_str();
  int len = text.length();
  int pos = 0;
  while (pos < len && isLeadingWhite(s[pos])) ++pos;
  for (;;) {
    int i = nData();
    if (pos >= len) {
      gaps.append(false);
      return true;
    }
    char c = s[pos];
    if (c == ',') {
      if (i == 0) return false;
      ++pos;
      text.eatWhite(pos);
      if (pos >= len) return false;
      c = s[pos];
    }
    if (c == ':') {
      ++pos;
      if (i > 0 && gap(i - 1)) return false;  // a range after a range
      gaps.append(true);
    } else {
      gaps.append(false);
    }
    int v;
    if (!text.readInt(pos, &v)) return gap(i);  // a covered gap ends the list open
    // The shifted value is checked in 64 bits: it must fit and not go back.
    long long p = static_cast<long long>(v) - offset;
    if (p < INT_MIN || p > INT_MAX || (i > 0 && p < points[i - 1])) return false;
    points.append(static_cast<T>(p));
    text.eatWhite(pos);
  }
}

// ==== binary form ====

template <class T>
bool RangeList<T>::writeRangeList(OBinStream* s) const {
  int n = nData();
  if (!(points.isNull() ? s->writePackedNull() : s->writePackedLength(n))) return false;
  for (int i = 0; i < n; ++i)
    if (!s->write4(static_cast<int>(points[i]))) return false;
  if (gaps.size() == n + 1) return gaps.writeDataAsBytes(s);
  KivBitSet g(gaps);  // a list left mid-build still writes n + 1 bits
  g.resizeDataSafe(n + 1, false);
  return g.writeDataAsBytes(s);
}

template <class T>
bool RangeList<T>::readRangeList(IBinStream* s) {
  int n;
  bool isNullMark = false;
  if (!s->readPackedLength(n, &isNullMark) || n < 0) return false;
  // The stored count must be backed by the bytes that remain before any
  // storage is sized from it.
  long long need = 4LL * n + (n + 1LL + 7) / 8;
  if (need > s->bytesLeft()) return false;
  if (isNullMark) {
    points.destroy();
  } else {
    points = GVector<T>(n);
    T* p = points.refData();
    for (int i = 0; i < n; ++i) {
      int v;
      if (!s->read4(v)) return false;
      p[i] = v;
    }
  }
  gaps = KivBitSet(n + 1);
  return gaps.readDataAsBytes(s);
}

// ==== the segment walk ====

template <class T>
RangeListIterator<T>::RangeListIterator(const RangeList<T>& l, T f, T t)
    : list(&l), current(0), first(0), last(-1), from(f), to(t) {
  int n = l.nData();
  if (from > to) {
    current = last + 2;  // beyond every segment
    return;
  }
  if (n == 0) return;  // index 0 = n: the window once when the list is full
  if (l.pointsInRange_h(from, to, first, last))
    current = l.isLeftEnd(first) ? first + 1 : first;
  else
    current = n;  // over at once unless the window lies in an open tail
}

template <class T>
bool RangeListIterator<T>::more() const {
  return current <= last || (current == last + 1 && list->gap(current));
}

template <class T>
void RangeListIterator<T>::next() {
  current += current + 1 <= last && list->gap(current + 2) ? 2 : 1;
}

template <class T>
T RangeListIterator<T>::end() const {
  return current <= last ? list->points[current] : to;
}

template <class T>
T RangeListIterator<T>::start() const {
  if (current <= last && !list->gap(current)) return list->points[current];
  return first < current ? list->points[current - 1] : from;
}

template class RangeList<int>;
template class RangeListIterator<int>;
