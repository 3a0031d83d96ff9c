// ASite and its plain kinds: construction and copies, the text form,
// feature ranges with open ends, and the point edits behind residue
// insertions and deletions. The site record is in sequence_binary.cpp.
#include "engine/sequence/align/asite.h"

#include <climits>  // for INT_MIN, INT_MAX

#include "base/values/kivbitset.h"  // for BitWeightFromTo
#include "base/values/kivstring.h"

ASite::ASite(int kind)
    : type(kind), refCount(0), texts(TextCount), tag(0), number(-1) {}

ASite::ASite(const ASite& o)
    : RangeList<int>(o),
      type(o.type),
      refCount(0),
      texts(o.texts),
      colors(o.colors),
      tag(o.tag),
      number(o.number) {}

ASite::~ASite() {}

void ASite::removeRange(int i) { RangeList<int>::removeRange(i); }

ASite* ASite::makeCopy() const { return new ASite(*this); }

bool ASite::writeBinaryExtra(OBinStream*) const { return true; }

bool ASite::readBinaryExtra(IBinStream*) { return true; }

KivString ASite::text(int i) const { return i >= 0 && i < texts.size() ? texts[i] : KivString(); }

KivString ASite::print() const {
  KivString out("");
  KivString name = text(TextName), key = text(TextKey);
  if (!name.isEmpty()) out += name + ": ";
  if (!key.isEmpty()) out += key + " ";
  out += "[";
  out += toString(1);
  out += "]";
  out += text(TextDescription);
  return out;
}

bool ASite::addSwissSiteRange(int from, int to, bool openFrom, bool openTo) {
  if (openFrom && openTo) return addFullOpenRange(true);
  if (openFrom) return addLeftOpenRange(to, true);
  if (openTo) return addRightOpenRange(from, true);
  if (from > to) return false;
  return from == to ? addPoint(from, true) : addRange(from, to, true);
}

// ---- point edits ----

bool ASite::hasPointFrom(int p) const { return nData() > 0 && lastPoint() >= p; }

void ASite::shiftPointsFrom(int from, long long by) {
  if (!hasPointFrom(from)) return;
  int* p = points.refData();
  for (int i = 0; i < nData(); ++i) {
    if (p[i] < from) continue;
    long long x = p[i] + by;
    p[i] = x < INT_MIN ? INT_MIN : x > INT_MAX ? INT_MAX : static_cast<int>(x);
  }
}

// Point k is the right end of a range [x, x]: the gap before k-1 is clear,
// the one before k set. Point k goes with its gap flag, so point k-1 takes
// over the flag after the range.
bool ASite::isEqualEndsAt(int k) const {
  return !gap(k - 1) && gap(k) && points[k - 1] == points[k];
}

bool ASite::hasEqualEnds() const {
  for (int k = 1; k < nData(); ++k)
    if (isEqualEndsAt(k)) return true;
  return false;
}

void ASite::collapseEqualEnds() {
  for (int k = 1; k < nData(); ++k) {
    if (!isEqualEndsAt(k)) continue;
    points.remove(k);
    gaps.remove(k, 1);
  }
}

// ---- segments and checks ----

// Segments start at every point whose gap before is clear; a set first gap
// adds the open segment that point 0 closes.
int ASite::segmentOfPoint(int i) const {
  int flags = gaps.size();
  int set = flags > 0 ? BitWeightFromTo(flags, gaps.data(), 0, i < flags ? i : flags - 1) : 0;
  return (i + 1 - set) + (gap(0) ? 1 : 0) - 1;
}

bool ASite::isWellFormed() const {
  for (int i = 0; i < nData(); ++i) {
    if (i > 0 && points[i] < points[i - 1]) return false;
    if (gap(i) && gap(i + 1)) return false;
  }
  return true;
}

long long ASite::coveredCount() const {
  if (isOpen()) return -1;
  if (nData() == 0) return 0;
  return capacity(firstPoint(), lastPoint(), 1);
}

// ---- plain kinds ----

ASite_Comment::ASite_Comment(const KivString& text, int first, int length) : ASite(Comment) {
  texts.setAt(TextDescription, text);
  long long last = static_cast<long long>(first) + length - 1;
  if (length == 1)
    addPoint(first, true);
  else if (length > 1)
    addRange(first, last > INT_MAX ? INT_MAX : static_cast<int>(last), true);
}
