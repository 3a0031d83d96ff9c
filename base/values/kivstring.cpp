// KivString storage, copy-on-write, growth, assignment, comparison, the
// editing primitives and the two binary forms (packed and old). Records are
// allocated with new and freed with delete; own buffers use malloc/realloc.
#include "base/values/kivstring.h"

#include <climits>  // for INT_MAX
#include <cstdlib>  // for malloc, realloc, free, wcstombs
#include <cstring>  // for memcpy, memmove, memset, strlen, strncmp
#include <functional>  // for std::less (pointer containment test)
#include <new>      // for std::bad_alloc
#include <strings.h>  // for strncasecmp

#include "base/io/ubinstream.h"
#include "base/values/kivctools.h"  // for isCSpace

const char* const KivString::emptyStr = "";
const KivString KivString::newline("\n");

namespace {

// Longest string the old binary form writes in its one-byte length.
constexpr int kShortBinaryLength = 120;

// n + (reserve ? n/2 : 0) + 1, computed in 64 bits; a capacity that does not
// fit the 32-bit field is refused like any other exhausted allocation.
int checkedCapacity(long long n, bool reserve) {
  if (n < 0) throw std::bad_alloc();
  long long cap = n + (reserve ? n / 2 : 0) + 1;
  if (cap > INT_MAX) throw std::bad_alloc();
  return static_cast<int>(cap);
}

// Capacity of a string made from a text: half again plus one, at least 10.
int textCapacity(long long n) {
  int cap = checkedCapacity(n, true);
  return cap <= 1 ? 10 : cap;
}

int checkedLength(long long n) {
  if (n < 0 || n >= INT_MAX) throw std::bad_alloc();
  return static_cast<int>(n);
}

char* allocBuffer(int cap) {
  char* p = static_cast<char*>(std::malloc(static_cast<size_t>(cap)));
  if (!p) throw std::bad_alloc();
  return p;
}

// A new own record with a buffer of cap bytes, length set, bytes not filled.
StrData* newRecord(int length, int cap) {
  char* buf = allocBuffer(cap);
  return new StrData{buf, 1, cap, length, 0, 0};
}

StrData* newCopiedRecord(const char* p, int n, int cap) {
  StrData* d = newRecord(n, cap);
  if (n > 0) std::memcpy(d->buffer, p, static_cast<size_t>(n));
  d->buffer[n] = 0;
  return d;
}

// First byte of a string for ordering: an empty operand reads its NUL.
int firstSigned(const char* p, int n) {
  return n > 0 ? static_cast<signed char>(p[0]) : 0;
}

// +1/-1 from the first unsigned byte difference over n bytes, else 0.
int unsignedDiff(const char* a, const char* b, int n) {
  // memcmp compares as unsigned char, which is exactly the order wanted.
  if (n <= 0) return 0;
  int c = std::memcmp(a, b, static_cast<size_t>(n));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// strcmp(text, t) == 0 where text is the first n bytes of p, read as a C text
// (it ends at its first NUL or after n bytes, so views without terminator
// are never read past their end).
bool textEqualsC(const char* p, int n, const char* t) {
  for (int i = 0;; ++i) {
    char ca = i < n ? p[i] : 0;
    if (ca != t[i]) return false;
    if (ca == 0) return true;
  }
}


}  // namespace

// ---- Construction and release -------------------------------------------

KivString::KivString(const char* s) : d_(nullptr) {
  if (!s) return;
  int n = checkedLength(static_cast<long long>(std::strlen(s)));
  d_ = newCopiedRecord(s, n, textCapacity(n));
}

KivString::KivString(const char* p, int n) : d_(nullptr) {
  if (n < 0 || !p) n = 0;
  d_ = newCopiedRecord(p, n, textCapacity(n));
}

KivString::KivString(int n, const char* p) : KivString(p, n) {}

KivString::KivString(int n, char c) : d_(nullptr) {
  if (n < 0) n = 0;
  d_ = newRecord(n, checkedCapacity(n, false));
  std::memset(d_->buffer, c, static_cast<size_t>(n));
  d_->buffer[n] = 0;
}

KivString::KivString(const wchar_t* w, int n) : d_(nullptr) {
  if (n < 0) n = 0;
  d_ = newRecord(n, textCapacity(n));
  std::memset(d_->buffer, 0, static_cast<size_t>(n) + 1);
  if (w && n > 0) std::wcstombs(d_->buffer, w, static_cast<size_t>(n));
  d_->buffer[n] = 0;
}

KivString::KivString(const KivString& o) : d_(o.d_) {
  if (d_) ++d_->useCount;
}

KivString::KivString(StrData* d) : d_(d) {
  if (d_) ++d_->useCount;
}

KivString::~KivString() { release(); }

KivString KivString::fromChar(char c) {
  KivString s;
  s.d_ = newRecord(1, 8);
  s.d_->buffer[0] = c;
  s.d_->buffer[1] = 0;
  return s;
}

void KivString::release() {
  if (!d_) return;
  if (--d_->useCount <= 0) {
    if (d_->buffer && !(d_->bufferMode & StrData::BufferBorrowed)) std::free(d_->buffer);
    delete d_;
  }
  d_ = nullptr;
}

KivString& KivString::operator=(const KivString& o) {
  StrData* taken = o.d_;  // o may be this string
  if (taken) ++taken->useCount;  // first, so that self-assignment is safe
  release();
  d_ = taken;
  return *this;
}

KivString& KivString::operator=(const char* s) {
  if (!s) {
    release();
    return *this;
  }
  int n = checkedLength(static_cast<long long>(std::strlen(s)));
  int cap = textCapacity(n);
  // Copy before the old buffer goes: s may point into it.
  char* buf = allocBuffer(cap);
  std::memcpy(buf, s, static_cast<size_t>(n) + 1);
  if (d_ && d_->useCount == 1) {
    if (d_->buffer && !(d_->bufferMode & StrData::BufferBorrowed)) std::free(d_->buffer);
    d_->bufferMode = 0;
  } else {
    if (d_) --d_->useCount;
    d_ = new StrData{nullptr, 1, 0, 0, 0, 0};
  }
  d_->buffer = buf;
  d_->capacity = cap;
  d_->length = n;
  return *this;
}

// ---- Copy-on-write and storage ------------------------------------------

void KivString::unlink() {
  if (!d_) {
    d_ = new StrData{nullptr, 1, 0, 0, 0, 0};
    return;
  }
  bool shared = d_->useCount > 1;
  if (!shared && !(d_->bufferMode & StrData::BufferReadOnly)) return;
  StrData* old = d_;
  int cap = old->capacity > old->length ? old->capacity : old->length + 1;
  StrData* copy = newCopiedRecord(old->buffer, old->length, cap);
  copy->optionByte = old->optionByte;
  if (shared) {
    --old->useCount;
    d_ = copy;
  } else {
    release();  // the last use of a read-only view: a borrowed buffer stays
    d_ = copy;
  }
}

char* KivString::chars() {
  unlink();
  return d_->buffer;
}

void KivString::qAllocate(int n, bool reserve) {
  if (!d_) d_ = new StrData{nullptr, 1, 0, 0, 0, 0};
  int cap = checkedCapacity(n, reserve);
  if (d_->bufferMode & StrData::BufferBorrowed) {
    // Never reallocate foreign bytes: move them into an own buffer.
    char* buf = allocBuffer(cap);
    int keep = d_->length < cap ? d_->length : cap - 1;
    if (keep > 0) std::memcpy(buf, d_->buffer, static_cast<size_t>(keep));
    d_->buffer = buf;
    d_->bufferMode = 0;
  } else {
    char* buf = static_cast<char*>(std::realloc(d_->buffer, static_cast<size_t>(cap)));
    if (!buf) throw std::bad_alloc();
    d_->buffer = buf;
  }
  d_->capacity = cap;
  if (d_->length >= cap) d_->length = cap - 1;
  d_->buffer[d_->length] = 0;
}

void KivString::squeeze() {
  unlink();
  qAllocate(d_->length, false);
}

void KivString::nullify() { release(); }

void KivString::clear() {
  unlink();
  d_->length = 0;
  terminate();
}

// The string must be detached. Grows with reserve when newLength would not
// leave room for the terminator.
void KivString::ensureCapacity(long long newLength) {
  int n = checkedLength(newLength);
  if (n >= d_->capacity) qAllocate(n, true);
}

void KivString::terminate() {
  if (d_->buffer && d_->length < d_->capacity) d_->buffer[d_->length] = 0;
}

bool KivString::pointsIntoBuffer(const char* p) const {
  if (!d_ || !d_->buffer || !p) return false;
  std::less<const char*> lt;
  return !lt(p, d_->buffer) && lt(p, d_->buffer + d_->capacity);
}

// Appends n bytes, detaching first when asked; p may point into this
// string's buffer, which detaching or growing may move or free.
void KivString::appendBytes(const char* p, int n, bool writeNul, bool detach) {
  if (n > 0 && pointsIntoBuffer(p)) {
    KivString keep(p, n);
    appendBytes(keep.c_str(), n, writeNul, detach);
    return;
  }
  if (detach) unlink();
  if (!d_) d_ = new StrData{nullptr, 1, 0, 0, 0, 0};
  if (n <= 0) {
    if (writeNul) terminate();
    return;
  }
  ensureCapacity(static_cast<long long>(d_->length) + n);
  std::memcpy(d_->buffer + d_->length, p, static_cast<size_t>(n));
  d_->length += n;
  if (writeNul) terminate();
}

// ---- Editing primitives -------------------------------------------------

KivString& KivString::operator+=(const char* s) {
  int n = checkedLength(static_cast<long long>(std::strlen(s)));
  appendBytes(s, n, true, true);
  return *this;
}

KivString& KivString::operator+=(const KivString& o) {
  KivString keep(o);  // holds o's bytes when o shares this record (or is this)
  appendBytes(keep.c_str(), keep.length(), true, true);
  return *this;
}

KivString& KivString::appendSlow(char c) {
  appendBytes(&c, 1, true, true);
  return *this;
}

KivString& KivString::append(const char* s) {
  int n = checkedLength(static_cast<long long>(std::strlen(s)));
  return insert(length(), n, s);
}

void KivString::quickAdd(const char* p, int n) { appendBytes(p, n, true, false); }

void KivString::qAdd(const KivString& o) {
  KivString keep(o);
  appendBytes(keep.c_str(), keep.length(), false, false);
}

KivString& KivString::appendWithSep(int n, const char* sep, const KivString& t) {
  if (t.isEmpty()) return *this;
  KivString keep(t);
  bool withSep = !isEmpty();
  appendBytes(withSep ? sep : nullptr, withSep ? n : 0, true, true);
  appendBytes(keep.c_str(), keep.length(), true, false);
  return *this;
}

KivString& KivString::appendWithSep(const KivString& sep, const KivString& t) {
  KivString keep(sep);
  return appendWithSep(keep.length(), keep.c_str(), t);
}

KivString& KivString::insert(int pos, char c) { return insert(pos, 1, &c); }

KivString& KivString::insert(int pos, int n, const char* p) {
  if (pos < 0 || pos > length() || n <= 0) return *this;
  if (pointsIntoBuffer(p)) {
    KivString keep(p, n);
    return insert(pos, n, keep.c_str());
  }
  unlink();
  ensureCapacity(static_cast<long long>(d_->length) + n);
  char* b = d_->buffer;
  std::memmove(b + pos + n, b + pos, static_cast<size_t>(d_->length - pos));
  std::memcpy(b + pos, p, static_cast<size_t>(n));
  d_->length += n;
  terminate();
  return *this;
}

KivString& KivString::remove(int pos, int n) {
  int len = length();
  if (pos < 0 || pos >= len || n <= 0) return *this;
  unlink();
  if (static_cast<long long>(pos) + n >= len) {
    d_->length = pos;
  } else {
    char* b = d_->buffer;
    std::memmove(b + pos, b + pos + n, static_cast<size_t>(len - pos - n));
    d_->length = len - n;
  }
  terminate();
  return *this;
}

KivString& KivString::replace(int pos, int len, int n, const char* p) {
  int old = length();
  if (pos < 0 || pos > old) return *this;
  if (len < 0) len = 0;
  if (len > old - pos) len = old - pos;
  if (n < 0) n = 0;
  if (pointsIntoBuffer(p)) {
    KivString keep(p, n);
    return replace(pos, len, n, keep.c_str());
  }
  unlink();
  ensureCapacity(static_cast<long long>(old) - len + n);
  char* b = d_->buffer;
  if (n != len)
    std::memmove(b + pos + n, b + pos + len, static_cast<size_t>(old - pos - len));
  if (n > 0) std::memcpy(b + pos, p, static_cast<size_t>(n));
  d_->length = old - len + n;
  terminate();
  return *this;
}

KivString& KivString::setAll(char c, int pos, int n) {
  int len = length();
  if (pos < 0) pos = 0;
  if (pos >= len) return *this;
  if (n < 0 || n > len - pos) n = len - pos;
  unlink();
  std::memset(d_->buffer + pos, c, static_cast<size_t>(n));
  return *this;
}

bool KivString::resize(int n) {
  if (n < 0) return false;
  unlink();
  if (n >= d_->capacity) qAllocate(n, false);
  d_->length = n;
  terminate();
  return true;
}

bool KivString::resize(int n, char fill) {
  if (!resize(n)) return false;
  std::memset(d_->buffer, fill, static_cast<size_t>(n));
  return true;
}

bool KivString::resizeDataSafe(int n, char fill) {
  int old = length();
  if (!resize(n)) return false;
  if (n > old) std::memset(d_->buffer + old, fill, static_cast<size_t>(n - old));
  return true;
}

void KivString::expandedTo(int n, char fill) {
  if (length() < n) resizeDataSafe(n, fill);
}

void KivString::setLength(int n) {
  unlink();
  // Stay inside the buffer: an own buffer keeps room for its terminator.
  int limit = (d_->bufferMode & StrData::BufferBorrowed) ? d_->capacity : d_->capacity - 1;
  if (n > limit) n = limit;
  d_->length = n < 0 ? 0 : n;
}

int KivString::count(char c) const {
  const char* p = c_str();
  int k = 0;
  for (int i = 0, n = length(); i < n; ++i)
    if (p[i] == c) ++k;
  return k;
}

bool KivString::isAllSpace() const {
  const char* p = c_str();
  for (int i = 0, n = length(); i < n; ++i)
    if (!isCSpace(p[i])) return false;
  return true;
}

// ---- Comparison ---------------------------------------------------------

char KivString::UpcaseChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if ((u >= 'a' && u <= 'z') || u >= 0xE0) return static_cast<char>(u - 32);
  return c;
}

char KivString::LowcaseChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDF)) return static_cast<char>(u + 32);
  return c;
}

int KivString::compare(const KivString& o, StringCmpMode m) const {
  const char* a = c_str();
  const char* b = o.c_str();
  int la = length();
  int lb = o.length();
  int shorter = la < lb ? la : lb;
  if (m == CaseInsensitive) {
    for (int i = 0; i < shorter; ++i) {
      signed char ua = static_cast<signed char>(UpcaseChar(a[i]));
      signed char ub = static_cast<signed char>(UpcaseChar(b[i]));
      if (ua != ub) return ua - ub;
    }
    return la - lb;
  }
  int fa = firstSigned(a, la);
  int fb = firstSigned(b, lb);
  if (fa != fb) return fa - fb;
  int d = unsignedDiff(a, b, shorter);
  return d != 0 ? d : la - lb;
}

bool KivString::equals(const KivString& o, StringCmpMode m) const {
  int n = length();
  if (n != o.length()) return false;
  if (n == 0) return true;
  switch (m) {
    case CaseInsensitive: return strncasecmp(c_str(), o.c_str(), static_cast<size_t>(n)) == 0;
    case CaseSensitive: return std::strncmp(c_str(), o.c_str(), static_cast<size_t>(n)) == 0;
    default: return std::memcmp(c_str(), o.c_str(), static_cast<size_t>(n)) == 0;
  }
}

bool operator==(const KivString& a, const KivString& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  int n = a.length();
  if (n != b.length()) return false;
  return n == 0 || std::memcmp(a.c_str(), b.c_str(), static_cast<size_t>(n)) == 0;
}

bool operator!=(const KivString& a, const KivString& b) { return !(a == b); }

bool operator==(const KivString& a, const char* t) {
  if (!t) return a.isNull();
  if (a.isNull()) return false;
  return textEqualsC(a.c_str(), a.length(), t);
}

bool operator!=(const KivString& a, const char* t) {
  if (!t) return !a.isNull();
  if (a.isNull()) return true;
  return !textEqualsC(a.c_str(), a.length(), t);
}

// Signed first byte, then unsigned bytes, then length: null and empty are
// equivalent, and a leading byte of 0x80 or above sorts before ASCII.
bool operator<(const KivString& a, const KivString& b) {
  int la = a.length();
  int lb = b.length();
  int fa = firstSigned(a.c_str(), la);
  int fb = firstSigned(b.c_str(), lb);
  if (fa != fb) return fa < fb;
  int d = unsignedDiff(a.c_str(), b.c_str(), la < lb ? la : lb);
  if (d != 0) return d < 0;
  return la < lb;
}

// ---- Concatenation ------------------------------------------------------

namespace {

KivString concat(const char* a, int la, const char* b, int lb) {
  int n = checkedLength(static_cast<long long>(la) + lb);
  StrData* d = newRecord(n, checkedCapacity(n, true));
  if (la > 0) std::memcpy(d->buffer, a, static_cast<size_t>(la));
  if (lb > 0) std::memcpy(d->buffer + la, b, static_cast<size_t>(lb));
  d->buffer[n] = 0;
  d->useCount = 0;  // the constructor from a record takes the one use
  return KivString(d);
}

}  // namespace

KivString operator+(const KivString& a, const KivString& b) {
  return concat(a.c_str(), a.length(), b.c_str(), b.length());
}

KivString KivString::operator+(const char* s) const {
  long long n = static_cast<long long>(std::strlen(s));
  return concat(c_str(), length(), s, checkedLength(n));
}

KivString KivString::operator+(char c) const {
  if (isEmpty()) {
    KivString s;
    s.d_ = newRecord(1, 4);
    s.d_->buffer[0] = c;
    s.d_->buffer[1] = 0;
    return s;
  }
  return concat(c_str(), length(), &c, 1);
}

KivString operator+(const char* s, const KivString& b) {
  KivString r(s);
  r += b;
  return r;
}

// ---- Binary forms -------------------------------------------------------

bool KivString::writeBinary(OBinStream* os) const {
  if (isNull()) return os->writePackedNull();
  return os->writePackedLength(length()) && os->writeBytes(length(), c_str());
}

// Reads n announced bytes. A length larger than what the stream still holds
// fails before anything is allocated: the string is left unchanged and the
// stream is moved to its end, so later reads fail too.
bool KivString::readBytesOfLength(IBinStream* is, int n) {
  if (n < 0) return false;
  if (n > is->bytesLeft()) {
    is->skip(is->bytesLeft());
    return false;
  }
  resize(n);
  return is->sgetn(d_->buffer, n) == n;
}

bool KivString::readBinary(IBinStream* is) {
  int n = 0;
  bool isNullString = false;
  if (!is->readPackedLength(n, &isNullString)) return false;
  if (isNullString) {
    nullify();
    return true;
  }
  return readBytesOfLength(is, n);
}

bool KivString::writeBinary_old(OBinStream* os) const {
  int n = length();
  bool ok;
  if (n <= kShortBinaryLength) {
    ok = os->write1(static_cast<unsigned char>(0x80 | n));
  } else {
    ok = os->write1(static_cast<unsigned char>(n >> 24)) &&
         os->write1(static_cast<unsigned char>((n >> 16) & 0xFF)) &&
         os->write2(static_cast<unsigned short>(n & 0xFFFF));
  }
  return ok && os->writeBytes(n, c_str());
}

bool KivString::readBinary_old(IBinStream* is) {
  unsigned char b0 = 0;
  if (!is->read1(b0)) return false;
  int n;
  if (b0 & 0x80) {
    n = b0 & 0x7F;
  } else {
    unsigned char b1 = 0;
    unsigned short v = 0;
    if (!is->read1(b1) || !is->read2(v)) return false;
    n = (b0 << 24) | (b1 << 16) | v;
  }
  return readBytesOfLength(is, n);
}

int KivString::sizeBinary() const {
  if (isNull()) return 1;
  int n = length();
  return n <= kShortBinaryLength ? n + 1 : n + 4;
}

template <>
KivString KivString::binary<int>(const int& v) {
  KivString s(32, '0');
  unsigned int u = static_cast<unsigned int>(v);
  for (int i = 0; i < 32; ++i)
    if (u & (1u << (31 - i))) s.d_->buffer[i] = '1';
  return s;
}
