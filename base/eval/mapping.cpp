// Mapping: building both directions of an index map from target numbers,
// composing and printing maps, and the operations on index vectors.
#include "base/eval/mapping.h"

#include <climits>
#include <string>

#include "base/io/ustream.h"
#include "base/values/kivstring.h"

// Turns target numbers into a forward vector AtoB and an inverse BtoA, with -1 as the null entry
// in both. Constructors hand over to an initByIndexVector overload, which fills AtoB first,
// because safeSetBtoA derives the inverse by scanning it. The two setBtoA variants rebuild the
// inverse alone, after AtoB was changed directly, and report nothing. filter joins two maps by
// rewriting both vectors. The static functions work on bare vectors passed in and touch no Mapping
// object.
Mapping::Mapping(const NumVector<int>& targets, int nB, bool lenient, int base) {
  AtoB = NumVector<int>(targets.size(), -1);
  BtoA = NumVector<int>(nB < 0 ? 0 : nB, -1);
  initByIndexVector(targets.data(), targets.size(), nB, lenient, base);
}

Mapping::Mapping(const int* targets, int nA, int nB, bool lenient, int base) {
  AtoB = NumVector<int>(nA < 0 ? 0 : nA, -1);
  BtoA = NumVector<int>(nB < 0 ? 0 : nB, -1);
  initByIndexVector(targets, nA, nB, lenient, base);
}

Mapping::Mapping(const NumVector<int>& targets, int base) : Mapping(targets.data(), targets.size(), base) {}

Mapping::Mapping(const int* targets, int nA, int base) {
  AtoB = NumVector<int>(nA < 0 ? 0 : nA, -1);
  // Failure is visible to the caller only through sizeA() being 0, since a constructor returns
  // nothing.
  if (!initByIndexVector(targets, nA, base)) AtoB = NumVector<int>();
}

// Derives nB from the data: targets 3, 1, 2 with base 1 give AtoB 2, 0, 1, a highest index of 2
// and so nB = 3. If all targets are nulls, hi is -1 and BtoA gets no entries.
bool Mapping::initByIndexVector(const int* targets, int nA, int base) {
  if (nA <= 0) return false;
  if (AtoB.size() != nA) AtoB = NumVector<int>(nA, -1);
  int* a = AtoB.refData();
  long long lo = LLONG_MAX, hi = LLONG_MIN;
  for (int i = 0; i < nA; ++i) {
    long long c = static_cast<long long>(targets[i]) - base;
    // Numbers the index range cannot hold are refused like those below -1.
    if (c > INT_MAX - 1) return false;
    // Clamping keeps the cast below in int range, while lo still records that a target was too
    // small.
    if (c < -1) c = -2;
    a[i] = static_cast<int>(c);
    if (c < lo) lo = c;
    if (c > hi) hi = c;
  }
  if (lo < -1) return false;
  return safeSetBtoA(static_cast<int>(hi + 1), false);
}

bool Mapping::initByIndexVector(const int* targets, int nA, int nB, bool lenient, int base) {
  if (nA < 0 || (nA == 0 && !lenient) || nB < 0) return false;
  if (AtoB.size() != nA) AtoB = NumVector<int>(nA, -1);
  bool result = true;
  int* a = AtoB.refData();
  for (int i = 0; i < nA; ++i) {
    // Subtracting in 64 bits keeps an extreme target or base from overflowing int before the range
    // test.
    long long c = static_cast<long long>(targets[i]) - base;
    if (c < 0 || c >= nB) {
      if (!lenient) return false;  // the entries before i stay stored
      c = -1;
      result = false;
    }
    a[i] = static_cast<int>(c);
  }
  // A shared target gives false even with lenient, though both vectors are then filled.
  if (!safeSetBtoA(nB, lenient)) return false;
  return result;
}

bool Mapping::safeSetBtoA(int nB, bool lenient) {
  if (nB < 0) return false;
  // The previous inverse is gone from here on, even when the result is false.
  BtoA = NumVector<int>(nB, -1);
  int* b = BtoA.refData();
  bool result = true;
  for (int i = 0; i < AtoB.size(); ++i) {
    int t = AtoB[i];
    if (t < 0 || t >= nB) continue;
    // -1 marks a free slot. For AtoB 0, 0 with lenient, BtoA[0] stays 0 and AtoB[1] still points
    // at 0, so the two directions no longer mirror each other.
    if (b[t] == -1) {
      b[t] = i;
    } else {
      result = false;
      if (!lenient) return false;
    }
  }
  return result;
}

void Mapping::setBtoA(int nB) {
  BtoA = NumVector<int>(nB < 0 ? 0 : nB, -1);
  int* b = BtoA.refData();
  for (int i = 0; i < AtoB.size(); ++i) {
    int t = AtoB[i];
    if (t >= 0 && t < nB) b[t] = i;
  }
}

void Mapping::setBijectiveBtoA() {
  int n = AtoB.size();
  BtoA = NumVector<int>(n, -1);
  int* b = BtoA.refData();
  for (int i = 0; i < n; ++i)
    if (AtoB[i] >= 0 && AtoB[i] < n) b[AtoB[i]] = i;
}

bool Mapping::filter(const Mapping& next) {
  if (sizeB() != next.sizeA()) return false;
  // The way back from C to A goes through the old inverse, which is replaced below. AtoB 1, 0
  // followed by next.AtoB 2, 0 with three C entries gives AtoB 0, 2 and BtoA 0, -1, 1.
  NumVector<int> oldB = BtoA;
  int* a = AtoB.refData();
  for (int i = 0; i < AtoB.size(); ++i) {
    int t = a[i];
    a[i] = (t >= 0 && t < next.sizeA()) ? next.AtoB[t] : -1;
  }
  int nC = next.sizeB();
  BtoA = NumVector<int>(nC, -1);
  int* b = BtoA.refData();
  for (int c = 0; c < nC; ++c) {
    int t = next.BtoA[c];
    b[c] = (t >= 0 && t < oldB.size()) ? oldB[t] : -1;
  }
  return true;
}

namespace mapping_cpp {

bool printLine(UOStream* out, const NumVector<int>& v, const char* separator, bool brackets, bool sizes) {
  bool ok = true;
  // The write stands before && so that it still runs after an earlier one failed; ok only collects
  // the results.
  if (brackets) ok = out->write("(") && ok;
  if (sizes) ok = out->printf(" [%d] ", v.size()) && ok;
  for (int i = 0; i < v.size(); ++i) {
    if (i > 0) ok = out->write(separator) && ok;
    ok = out->write(v[i]) && ok;
  }
  size_t n = std::char_traits<char>::length(separator);
  // A separator ending in a blank also closes the list with one: 1 and 0 print as (1 0 ).
  if (v.size() > 0 && n > 0 && separator[n - 1] == ' ') ok = out->write(" ") && ok;
  if (brackets) ok = out->write(")") && ok;
  return ok;
}

}  // namespace mapping_cpp

bool Mapping::printTo(UOStream* out, const char* separator, const char* options) const {
  bool brackets = true, sizes = false;
  for (const char* p = options ? options : ""; *p; ++p) {
    if (*p == 'B') brackets = true;
    else if (*p == 'b') brackets = false;
    else if (*p == 'S') sizes = true;
    else if (*p == 's') sizes = false;
  }
  const char* sep = separator ? separator : "";
  out->write("{\n");
  mapping_cpp::printLine(out, AtoB, sep, brackets, sizes);
  out->write("\n");
  mapping_cpp::printLine(out, BtoA, sep, brackets, sizes);
  out->write("\n");
  out->write("}");
  return out->good();
}

KivString Mapping::toString() const {
  UOStrStream out;
  printTo(&out, " ", "");
  return out.str();
}

// Checks one direction only: a btoa entry that no atob entry names goes unnoticed, so a full check
// needs a second call with the arguments swapped.
bool Mapping::checkCorrectAtoB(const NumVector<int>& atob, const NumVector<int>& btoa) {
  for (int a = 0; a < atob.size(); ++a) {
    int b = atob[a];
    if (b == -1) continue;
    if (b < 0 || b >= btoa.size() || btoa[b] != a) return false;
  }
  return true;
}

bool Mapping::isPermutation(const NumVector<int>& v) {
  int n = v.size();
  NumVector<int> seen(n, 0);
  int* s = seen.refData();
  for (int i = 0; i < n; ++i) {
    int x = v[i];
    // n entries in range without a repeat must cover 0..n-1, so no final scan of seen is needed.
    // An empty vector passes.
    if (x < 0 || x >= n || s[x]) return false;
    s[x] = 1;
  }
  return true;
}

NumVector<int> Mapping::removeNulls(const NumVector<int>& atob, NumVector<int>& btoa, int* nullCount) {
  int k = 0;
  for (int i = 0; i < atob.size(); ++i) k += atob[i] == -1;
  if (nullCount) *nullCount = k;
  if (k == 0) return atob;
  NumVector<int> r(atob.size() - k, -1);
  int* out = r.refData();
  int* inv = btoa.refData();
  int p = 0;
  for (int i = 0; i < atob.size(); ++i) {
    int b = atob[i];
    if (b == -1) continue;
    out[p] = b;
    // p counts kept entries only: atob 2, -1, 0 becomes 2, 0, with btoa[2] = 0 and btoa[0] = 1.
    if (b >= 0 && b < btoa.size()) inv[b] = p;
    ++p;
  }
  return r;
}

NumVector<int> Mapping::composition(const NumVector<int>& first, const NumVector<int>& second) {
  NumVector<int> r(first.size(), -1);
  int* out = r.refData();
  for (int i = 0; i < first.size(); ++i) {
    int t = first[i];
    out[i] = (t >= 0 && t < second.size()) ? second[t] : -1;
  }
  return r;
}

bool Mapping::nextPerm(NumVector<int>& v) {
  int n = v.size();
  if (n < 2) return false;
  int* p = v.refData();
  int i = n - 2;
  while (i >= 0 && p[i] > p[i + 1]) --i;
  // No entry is smaller than its successor, so this is the last permutation and v stays as it was.
  if (i < 0) return false;
  int j = n - 1;
  while (p[j] < p[i]) --j;
  int t = p[i];
  p[i] = p[j];
  p[j] = t;
  // The tail is still descending after the swap; reversing it makes it the smallest possible: 1,
  // 3, 2 becomes 2, 3, 1 and then 2, 1, 3.
  for (int l = i + 1, r = n - 1; l < r; ++l, --r) {
    t = p[l];
    p[l] = p[r];
    p[r] = t;
  }
  return true;
}

void Mapping::insertNullsAt(NumVector<int>& map, NumVector<int>& inverse, int position, int count) {
  if (count <= 0) return;
  int old = map.size();
  if (map.isNull()) map = NumVector<int>(count, -1);
  else map.uResize(old + count);
  int* m = map.refData();
  for (int c = old; c < old + count; ++c) m[c] = -1;
  int* inv = inverse.size() > 0 ? inverse.refData() : nullptr;
  // Runs from the end so that no entry is overwritten before it has moved. Map 0, 1, 2 with two
  // nulls at position 1 becomes 0, -1, -1, 1, 2, and the inverse 0, 1, 2 becomes 0, 3, 4.
  for (int c = old - 1; c >= position && c >= 0; --c) {
    int g = m[c];
    m[c + count] = g;
    m[c] = -1;
    if (g != -1 && inv && g >= 0 && g < inverse.size()) inv[g] += count;
  }
}
