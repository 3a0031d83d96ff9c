// KivStringVector operations: construction helpers, length and prefix
// queries, pattern searches, number conversion, joining and CSV records,
// unique names, sorting and the current and old binary forms.
#include "base/values/kivstringvector.h"

#include <climits>  // for INT_MAX
#include <cstdio>   // for snprintf

#include "base/io/kivregex.h"
#include "base/io/ubinstream.h"
#include "base/values/extreal.h"    // for atodspec
#include "base/values/gvectorbin.h"  // for readBinaryGVectorHeader
#include "base/values/kivsort.h"
#include "base/values/numvector.h"

namespace kivstringvector_cpp {

// Characters of v in decimal, the sign included.
int decimalWidth(long long v) {
  char buf[24];
  return std::snprintf(buf, sizeof buf, "%lld", v);
}

// Number of leading bytes a and b share.
int commonPrefixLength(const KivString& a, const KivString& b) {
  int n = a.length() < b.length() ? a.length() : b.length();
  const char* p = a.data();
  const char* q = b.data();
  int k = 0;
  while (k < n && p[k] == q[k]) ++k;
  return k;
}

}  // namespace kivstringvector_cpp

using namespace kivstringvector_cpp;

void KivStringVector::list(const KivString& text) { *this = KivStringVector(1, text); }

void KivStringVector::copyFrom(int argc, const char* const* argv) {
  KivStringVector v(argc > 0 ? argc : 0);
  for (int i = 0; i < argc; ++i) v.d->block[i] = KivString(argv[i]);
  *this = v;
}

void KivStringVector::copyFromList(const char* const* list) {
  KivStringVector v;
  v.clear();
  for (; list && *list; ++list) v.append(KivString(*list));
  *this = v;
}

void KivStringVector::enumerate(const KivString& base, int n, int start) {
  if (n < 0) {
    destroy();
    return;
  }
  KivStringVector v(n);
  int width = decimalWidth(static_cast<long long>(start) + n - 1);
  for (int i = 0; i < n; ++i) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%0*lld", width, static_cast<long long>(start) + i);
    KivString name("");
    name += base;  // taken literally, never as a format
    name += digits;
    v.d->block[i] = name;
  }
  *this = v;
}

void KivStringVector::clear() {
  if (!d || d->refCount > 1) {
    destroy();
    reserve(0);
    return;
  }
  for (int i = 0; i < d->count; ++i) d->block[i] = KivString();
  d->count = 0;
}

void KivStringVector::resizeSetAt(int index, const KivString& text) {
  KivString t(text);  // text may live in the block that growth replaces
  if (index >= size()) resizeDataSafe(index + 1, KivString());
  setAt(index, t);
}

KivString KivStringVector::getIfExists(int index, const KivString& fallback) const {
  return index < size() ? (*this)[index] : fallback;
}

KivStringVector KivStringVector::fromNumVector(const NumVector<int>& v) {
  if (v.isNull()) return KivStringVector();
  KivStringVector out(v.size());
  for (int i = 0; i < v.size(); ++i) out.d->block[i] = itoa(v[i]);
  return out;
}

KivStringVector KivStringVector::fromNumVector(const NumVector<double>& v) {
  if (v.isNull()) return KivStringVector();
  KivStringVector out(v.size());
  for (int i = 0; i < v.size(); ++i) out.d->block[i] = ftoa(v[i]);
  return out;
}

int KivStringVector::maxLength() const {
  int m = 0;
  for (const KivString& s : *this)
    if (s.length() > m) m = s.length();
  return m;
}

int KivStringVector::minLength() const {
  int m = INT_MAX;
  for (const KivString& s : *this)
    if (s.length() < m) m = s.length();
  return m;
}

KivString KivStringVector::maxCommonPrefix() const {
  if (isEmpty()) return KivString();
  const KivString& first = (*this)[0];
  int k = first.length();
  for (int i = 1; i < size() && k > 0; ++i) {
    int c = commonPrefixLength(first, (*this)[i]);
    if (c < k) k = c;
  }
  return k == first.length() ? first : KivString(first.data(), k);
}

int KivStringVector::findRegex(const KivString& pattern, int* error) const {
  KivRegex rx(pattern);
  int e = rx.compile(0);
  if (e) {
    if (error) *error = e;
    return -1;
  }
  for (int i = 0; i < size(); ++i)
    if (rx.match((*this)[i], nullptr)) return i;
  return -1;
}

NumVector<int> KivStringVector::findRegexAll(const KivString& pattern, int* error) const {
  NumVector<int> found;
  KivRegex rx(pattern);
  int e = rx.compile(0);
  if (e) {
    if (error) *error = e;
    return found;
  }
  for (int i = 0; i < size(); ++i)
    if (rx.match((*this)[i], nullptr)) found.append(i);
  return found;
}

KivStringVector KivStringVector::grep(const KivRegex& regex, bool invert) const {
  KivStringVector chosen;
  for (const KivString& s : *this)
    if (regex.match(s, nullptr) != invert) chosen.append(s);
  return chosen;
}

NumVector<int> KivStringVector::toIVector(bool* ok) const {
  bool all = true;
  NumVector<int> out;
  if (!isNull()) out = NumVector<int>(size());
  int* values = out.refData();
  for (int i = 0; i < size(); ++i) {
    bool one = false;
    values[i] = (*this)[i].toInt(&one, 10);
    all = all && one;
  }
  if (ok) *ok = all;
  return out;
}

NumVector<double> KivStringVector::toRVector(bool* ok, GVector<E_DBSPEC>* qualifiers) const {
  int n = size();
  bool all = true;
  NumVector<double> out;
  if (!isNull()) out = NumVector<double>(n);
  double* values = out.refData();
  if (qualifiers && qualifiers->size() >= n) {
    E_DBSPEC* q = qualifiers->refData();
    for (int i = 0; i < n; ++i) {
      const KivString& s = (*this)[i];
      values[i] = atodspec(s.length(), s.c_str(), &q[i], nullptr, false);
    }
  } else {
    // toDouble reads with strtod and fails an empty text or trailing bytes.
    for (int i = 0; i < n; ++i) {
      bool one = false;
      values[i] = (*this)[i].toDouble(&one);
      all = all && one;
    }
  }
  if (ok) *ok = all;
  return out;
}

KivString KivStringVector::join(const KivString& prefix, const KivString& separator,
                                const KivString& suffix) const {
  KivString out("");
  out += prefix;
  for (int i = 0; i < size(); ++i) {
    if (i > 0) out += separator;
    out += (*this)[i];
  }
  out += suffix;
  return out;
}

KivString KivStringVector::join(const KivString& separator) const {
  return join(KivString(""), separator, KivString(""));
}

KivString KivStringVector::join(char separator) const {
  return join(KivString::fromChar(separator));
}

GVector<KivString> KivStringVector::dressed() const {
  GVector<KivString> out(size());
  for (int i = 0; i < size(); ++i) out.r(i) = (*this)[i].dressed();
  return out;
}

GVector<KivString> KivStringVector::dressedSingleQuote() const {
  GVector<KivString> out(size());
  for (int i = 0; i < size(); ++i) out.r(i) = KivString::dressSingleQuote((*this)[i], true);
  return out;
}

void KivStringVector::writeAsCsvTo(KivString& out, char separator) const {
  for (int i = 0; i < size(); ++i) {
    if (i > 0) out.append(separator);
    out += (*this)[i].escapedForCsv(separator);
  }
}

bool KivStringVector::fromCsvString(const KivString& text, char separator) {
  bool ok = true;
  *this = text.parseCsv(separator, -1, &ok);
  return ok;
}

bool KivStringVector::contains(const KivString& name, int order) const {
  if (order != 1) return find(name) >= 0;
  int lo = 0, hi = size();  // first element not less than name
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if ((*this)[mid] < name)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < size() && (*this)[lo] == name;
}

KivString KivStringVector::getUniqueName(const KivString& base, int order) const {
  if (!contains(base, order)) return base;
  // At most size() candidates can be taken, so the loop ends.
  for (unsigned k = 1;; ++k) {
    KivString candidate = base + itoa(static_cast<int>(k));
    if (!contains(candidate, order)) return candidate;
  }
}

void KivStringVector::sort(int order) { kivSort(*this, order); }

NumVector<int> KivStringVector::sortTellOrder(int order) {
  return kivSortTellOrder(*this, order);
}

void KivStringVector::unique() {
  int before = size();
  if (before < 2) return;
  kivMakeUnique(*this);
  // The dropped slots still hold strings; release them now.
  for (int i = d->count; i < before; ++i) d->block[i] = KivString();
}

KivStringVector& KivStringVector::operator+=(const KivStringVector& other) {
  int n = size();
  if (n != other.size() || n == 0) return *this;
  KivStringVector add(other);  // keeps other's strings if other is this list
  unlink();
  for (int i = 0; i < n; ++i) d->block[i] += add[i];
  return *this;
}

void KivStringVector::makeAllLower() {
  unlink();
  for (int i = 0; i < size(); ++i) d->block[i].makeLower();
}

void KivStringVector::removeFirst(int k) {
  unlink();
  for (int i = 0; i < size(); ++i) d->block[i].remove(0, k);
}

void KivStringVector::appendToAll(const KivString& text) {
  KivString t(text);
  unlink();
  for (int i = 0; i < size(); ++i) d->block[i] += t;
}

void KivStringVector::prependToAll(const KivString& text) {
  KivString t(text);
  unlink();
  for (int i = 0; i < size(); ++i) d->block[i] = t + d->block[i];
}

bool KivStringVector::writeBinary(OBinStream* os) const {
  if (isNull()) return os->writePackedNull();
  if (!os->writePackedLength(size())) return false;
  for (const KivString& s : *this)
    if (!s.writeBinary(os)) return false;
  return true;
}

// Every string takes at least one byte, so the header refuses a count
// larger than the bytes left before the list is sized.
bool KivStringVector::readBinary(IBinStream* is) {
  if (!readBinaryGVectorHeader(is, *this)) return false;
  for (int i = 0; i < size(); ++i)
    if (!d->block[i].readBinary(is)) return false;
  return true;
}

bool KivStringVector::writeBinary_old(OBinStream* os) const {
  if (!os->write4(size())) return false;
  for (const KivString& s : *this)
    if (!s.writeBinary_old(os)) return false;
  return true;
}

bool KivStringVector::readBinary_old(IBinStream* is) {
  int n = 0;
  if (!is->read4(n)) return false;
  if (n < 0 || n > is->bytesLeft()) return false;
  uResize(n);
  for (int i = 0; i < n; ++i)
    if (!d->block[i].readBinary_old(is)) return false;
  return true;
}

// ---- KivString operations through string vectors ----------------------------

KivString KivString::asReplaced(const KivStringVector& from, const KivStringVector& to) const {
  KivString r(*this);
  for (int i = 0; i < from.size() && i < to.size(); ++i) {
    const KivString& f = from[i];
    if (f.isEmpty()) continue;  // an empty search text matches nowhere
    r.replace(f.length(), f.c_str(), to[i].length(), to[i].c_str(), true, false);
  }
  return r;
}

KivString KivString::maxCommonPrefix(const KivString& a, const KivString& b) {
  KivStringVector pair;
  pair.append(a);
  pair.append(b);
  return pair.maxCommonPrefix();
}
