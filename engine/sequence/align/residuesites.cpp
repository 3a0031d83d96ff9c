// The per-residue sites: secondary-structure segments from and to
// structure strings, segment lookup by position, accessibility values from
// and to the shell's accessibility strings and from relative values, the
// values following residue edits, and the structure string of a Sequence.
// Their binary extras are in sequence_binary.cpp.
#include "engine/sequence/align/residuesites.h"

#include <climits>  // for INT_MIN, INT_MAX
#include <cmath>    // for floor, isnan
#include <cstring>  // for strlen, memset

#include "base/values/kivstring.h"
#include "engine/sequence/align/sequence.h"

namespace residuesites_cpp {

// Accessibility characters run from '!' (33) for 0 over 93.99 codes to
// the character 127 for the largest value.
const double kCharBase = 33.0;
const double kCharSpan = 93.99;

unsigned char clampValue(double v) {
  if (!(v > 0)) return 0;  // also NaN
  if (v > ASite_Surface::MaxValue) return ASite_Surface::MaxValue;
  return static_cast<unsigned char>(v);
}

// The old position of new position q after n positions were inserted or
// deleted at p; -1 for an inserted position.
long long positionBefore(long long q, long long p, long long n, bool inserted) {
  if (q < p) return q;
  if (!inserted) return q + n;
  return q >= p + n ? q - n : -1;
}

}  // namespace residuesites_cpp

using namespace residuesites_cpp;

// ---- secondary structure ----

void ASite_SStruct::removeRange(int i) {
  if (i < 0 || i >= nData()) return;
  int k = segmentOfPoint(i);
  if (k >= 0 && k < kinds.size()) kinds.remove(k);
  ASite::removeRange(i);
}

bool ASite_SStruct::fromSeqLenString(const char* text, int length) {
  if (text && length == -1) length = static_cast<int>(std::strlen(text));
  if (!text || length < 0) length = 0;
  clear();
  kinds = NumVector<char>(0);
  for (int s = 0; s < length;) {
    int e = s;
    while (e + 1 < length && text[e + 1] == text[s]) ++e;
    appendSStruct_h(text[s], s, e);
    s = e + 1;
  }
  return true;
}

void ASite_SStruct::appendSStruct_h(char kind, int start, int end) {
  if (kind == NoStructure) return;
  // A finished list carries the flag after its last point: it moves behind
  // the new segment.
  int n = nData();
  bool finished = gaps.size() == n + 1;
  bool openEnd = finished && gap(n);
  if (finished) gaps.remove(n, 1);
  kinds.append(kind);
  if (start == end)
    initAppendPoint(start);
  else
    initAppendRange(start, end);
  if (finished) gaps.append(openEnd);
}

bool ASite_SStruct::writeToSeqLenString(char* buffer, int n) const {
  if (n <= 0) return true;
  std::memset(buffer, NoStructure, static_cast<size_t>(n));
  int k = 0;
  for (RangeListIterator<int> it(*this, 0, n - 1); it.more(); it.next(), ++k) {
    char c = k < kinds.size() ? kinds[k] : static_cast<char>(NoStructure);
    for (int p = it.start(); p <= it.end(); ++p) buffer[p] = c;
  }
  return true;
}

int ASite_SStruct::segmByPoint(int p) const {
  int m = nData();
  if (m == 0 || p < 0) return -1;
  int lo = 0, hi = m;  // the first point at or after p
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (points[mid] < p)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == m) return gap(m) ? segmentOfPoint(m - 1) : -1;
  if (points[lo] == p || gap(lo)) return segmentOfPoint(lo);
  return -1;
}

char ASite_SStruct::typeByIndex(int p) const {
  int k = segmByPoint(p);
  return k >= 0 && k < kinds.size() ? kinds[k] : static_cast<char>(NoStructure);
}

// ---- surface accessibility ----

unsigned char ASite_Surface::valueOfChar(unsigned char c) {
  return clampValue(std::floor((c - kCharBase) / kCharSpan * MaxValue + 0.5));
}

unsigned char ASite_Surface::valueOfReal(double x) {
  return clampValue(std::floor(MaxValue * x + 0.5));
}

// Values above the largest (from stored bytes) write as the largest.
char ASite_Surface::charOfValue(unsigned char v) {
  double x = v > MaxValue ? static_cast<double>(MaxValue) : v;
  return static_cast<char>(static_cast<int>(std::floor(x / MaxValue * kCharSpan + kCharBase + 0.5)));
}

unsigned char* ASite_Surface::coverFirst(int n, bool given) {
  clear();
  values = GVector<unsigned char>(0);
  if (!given || n <= 0) return nullptr;
  if (n == 1)
    addPoint(0, true);
  else
    addRange(0, n - 1, true);
  values.resize(n);
  return values.refData();
}

bool ASite_Surface::fromVekAccessibility(const char* text, int n) {
  if (unsigned char* v = coverFirst(n, text != nullptr))
    for (int i = 0; i < n; ++i) v[i] = valueOfChar(static_cast<unsigned char>(text[i]));
  return true;
}

bool ASite_Surface::setAccessibility(int n, const double* x) {
  if (unsigned char* v = coverFirst(n, x != nullptr))
    for (int i = 0; i < n; ++i) v[i] = valueOfReal(x[i]);
  return true;
}

bool ASite_Surface::writeVekAccessibility(char* buffer, int n) const {
  if (n <= 0) return true;
  std::memset(buffer, charOfValue(0), static_cast<size_t>(n));
  int k = 0;
  for (RangeListIterator<int> it(*this, 0, n - 1); it.more(); it.next())
    for (int p = it.start(); p <= it.end() && k < values.size(); ++p) buffer[p] = charOfValue(values[k++]);
  return true;
}

// Both lists are walked as (start, end) pairs in order; the old position of
// each new one only grows, so one pass over the old pairs finds them all.
void ASite_Surface::followShift(const RangeList<int>& before, int p, int n, bool inserted) {
  if (isOpen() || before.isOpen()) return;
  GVector<int> was = before.listFromTo(INT_MIN, INT_MAX);
  GVector<int> now = listFromTo(INT_MIN, INT_MAX);
  GVector<unsigned char> old = values;
  GVector<unsigned char> next(0);
  int j = 0;              // the old pair at or after the old position
  long long offset = 0;   // values before old pair j
  for (int i = 0; i + 1 < now.size(); i += 2) {
    for (long long q = now[i]; q <= now[i + 1]; ++q) {
      long long o = positionBefore(q, p, n, inserted);
      while (o >= 0 && j + 1 < was.size() && was[j + 1] < o) {
        offset += static_cast<long long>(was[j + 1]) - was[j] + 1;
        j += 2;
      }
      unsigned char v = 0;
      if (o >= 0 && j + 1 < was.size() && was[j] <= o) {
        long long k = offset + (o - was[j]);
        if (k < old.size()) v = old[static_cast<int>(k)];
      }
      next.append(v);
    }
  }
  values = next;
}

// ---- the structure string of a sequence ----

KivString Sequence::getSStructureString() const {
  int i = findSiteByType(ASite::SStruct);
  const ASite_SStruct* st = i < 0 ? nullptr : dynamic_cast<const ASite_SStruct*>(sites[i].get());
  if (!st) return KivString();
  int n = length();
  KivString out(n, ASite_SStruct::NoStructure);
  if (n > 0) st->writeToSeqLenString(out.chars(), n);
  return out;
}

bool Sequence::setSStructureString(const KivString& s) {
  if (s.length() != length()) return false;
  int i = findSiteByType(ASite::SStruct);
  if (i >= 0) {
    // In place: copies of this sequence share the site and see the change.
    ASite_SStruct* st = dynamic_cast<ASite_SStruct*>(sites[i].get());
    return st && st->fromSeqLenString(s.data(), s.length());
  }
  URefPointer<ASite> site(new ASite_SStruct());
  static_cast<ASite_SStruct*>(site.get())->fromSeqLenString(s.data(), s.length());
  return addSite(site);
}
