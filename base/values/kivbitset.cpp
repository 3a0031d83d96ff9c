// KivBitSet and its payload BitSetDSO: construction, queries, mutators, set
// algebra, masks, Tanimoto measures, and the text, binary, old and packet
// forms. Readers check every stored count against the bytes that remain
// before they allocate, and write only inside the block they sized.
#include "base/values/kivbitset.h"

#include <climits>  // for INT_MAX
#include <cstdio>   // for snprintf
#include <cstdlib>  // for malloc, realloc, free
#include <cstring>  // for memcpy, memset, memcmp, strlen
#include <new>      // for bad_alloc
#include <vector>   // for the words of the text reader

#include "base/io/ubinstream.h"
#include "base/io/ustream.h"
#include "base/values/gvector.h"
#include "base/values/kivctools.h"  // for dbrnnu_, rev_bits
#include "base/values/kivstring.h"

#define B2(n) n, n + 1, n + 1, n + 2
#define B4(n) B2(n), B2(n + 1), B2(n + 1), B2(n + 2)
#define B6(n) B4(n), B4(n + 1), B4(n + 1), B4(n + 2)
const unsigned char lookup_char_nbits[256] = {B6(0), B6(1), B6(1), B6(2)};
#undef B6
#undef B4
#undef B2

namespace {

constexpr int kPacketHeader = 8;  // int32 bit count, int32 word count

// The k lowest bits set (k from 0 to 32).
uint32_t lowMask(int k) { return k >= 32 ? ~0u : (1u << k) - 1u; }

int wordWeight(uint32_t w) {
  if (!w) return 0;
  return lookup_char_nbits[w & 0xFF] + lookup_char_nbits[(w >> 8) & 0xFF] +
         lookup_char_nbits[(w >> 16) & 0xFF] + lookup_char_nbits[w >> 24];
}

void putLE32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t getLE32(const char* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  return v;
}

int hexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

// ==== BitSetDSO ====

BitSetDSO::BitSetDSO(int bits, int cap)
    : words(nullptr), n(bits), capacity(cap), flags(0), refCount(1) {
  if (cap > 0) {
    words = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * static_cast<size_t>(cap)));
    if (!words) throw std::bad_alloc();
  }
}

BitSetDSO::~BitSetDSO() { std::free(words); }

int BitSetDSO::wordsFor(long long bits) {
  if (bits <= 0) return 0;
  if (bits > INT_MAX) throw std::bad_alloc();
  return static_cast<int>((bits >> 5) + ((bits & 31) ? 1 : 0));
}

BitSetDSO* BitSetDSO::makeCopy() const {
  int w = nWords();
  BitSetDSO* c = new BitSetDSO(n, w);
  if (w) std::memcpy(c->words, words, sizeof(uint32_t) * static_cast<size_t>(w));
  return c;
}

void BitSetDSO::reallocate(long long bits) {
  int needed = wordsFor(bits);
  if (capacity >= needed) return;
  long long grown = static_cast<long long>(capacity) + capacity / 2 + 1;
  int newCap = grown > needed && grown <= INT_MAX ? static_cast<int>(grown) : needed;
  void* p = std::realloc(words, sizeof(uint32_t) * static_cast<size_t>(newCap));
  if (!p) throw std::bad_alloc();  // the old words are still intact
  words = static_cast<uint32_t*>(p);
  capacity = newCap;
}

// ==== construction ====

KivBitSet::KivBitSet(int n) : d(nullptr) { qCreate_h(n); }

KivBitSet::KivBitSet(int n, int fill) : d(nullptr) {
  qCreate_h(n);
  if (fill) setAll(true);
}

KivBitSet::KivBitSet(int n, int w, const uint32_t* words) : d(nullptr) {
  if (n < 0) n = 0;
  if (w < 0) w = 0;
  int needed = BitSetDSO::wordsFor(n);
  d = new BitSetDSO(n, w > needed ? w : needed);
  clearWords();
  if (w && words) std::memcpy(d->words, words, sizeof(uint32_t) * static_cast<size_t>(w));
  qClearRem_h();
}

KivBitSet::KivBitSet(const GVector<int>& positions, int n) : d(nullptr) {
  qCreate_h(n);
  setBits(positions, true);
}

KivBitSet::KivBitSet(const KivBitSet& o) : d(o.d) {
  if (d) ++d->refCount;
}

KivBitSet& KivBitSet::operator=(const KivBitSet& o) {
  if (d == o.d) return *this;
  if (o.d) ++o.d->refCount;
  replace(o.d);
  return *this;
}

KivBitSet::~KivBitSet() { release(d); }

void KivBitSet::release(BitSetDSO* p) {
  if (p && --p->refCount == 0) delete p;
}

void KivBitSet::replace(BitSetDSO* p) {
  release(d);
  d = p;
}

void KivBitSet::unlink() {
  if (!d || d->refCount == 1) return;
  BitSetDSO* c = d->makeCopy();
  --d->refCount;
  d = c;
}

// The words are cleared, although the bits may be left unspecified: a
// deterministic start costs one memset.
void KivBitSet::qCreate_h(int n) {
  if (n < 0) n = 0;
  replace(new BitSetDSO(n, BitSetDSO::wordsFor(n)));
  clearWords();
}

void KivBitSet::clearWords() {
  if (d && d->nWords()) std::memset(d->words, 0, sizeof(uint32_t) * static_cast<size_t>(d->nWords()));
}

// Creates or grows the payload to bits; new bits are not set.
void KivBitSet::resizeTo(long long bits) {
  if (bits < 0) bits = 0;
  if (!d) {
    int w = BitSetDSO::wordsFor(bits);
    d = new BitSetDSO(static_cast<int>(bits), w);
    clearWords();
    return;
  }
  d->reallocate(bits);
  d->n = static_cast<int>(bits);
}

void KivBitSet::fromMask(unsigned int mask, short n, bool reverse) {
  int bits = n == -1 ? 32 : n;
  if (bits < 0) bits = 0;
  if (bits > 32) bits = 32;
  uint32_t v = reverse ? rev_bits(mask, bits) : mask;
  qCreate_h(bits);
  if (bits) d->words[0] = v & lowMask(bits);
}

KivBitSet* KivBitSet::fromMaskNew(unsigned int mask, short n, bool reverse) {
  KivBitSet* s = new KivBitSet;
  s->fromMask(mask, n, reverse);
  return s;
}

void KivBitSet::mask(const char* text) {
  int len = text ? static_cast<int>(std::strlen(text)) : 0;
  int bits = len > 0 && text[len - 1] == 'L' ? len - 1 : len;
  qCreate_h(bits);
  for (int i = 0; i < bits; ++i)
    if (text[i] != '0') d->words[i >> 5] |= 1u << (i & 31);
}

KivBitSet* KivBitSet::fromMaskNew(const char* text) {
  KivBitSet* s = new KivBitSet;
  s->mask(text);
  return s;
}

// The text is one hexadecimal number: its last digit holds bits 0-3.
void KivBitSet::hex(const char* text) {
  long long len = text ? static_cast<long long>(std::strlen(text)) : 0;
  BitSetDSO::wordsFor(4 * len);  // refuses a size beyond the int range
  qCreate_h(static_cast<int>(4 * len));
  for (long long j = 0; j < len; ++j) {
    int v = hexValue(static_cast<unsigned char>(text[len - 1 - j]));
    if (v > 0) d->words[(4 * j) >> 5] |= static_cast<uint32_t>(v) << ((4 * j) & 31);
  }
}

void KivBitSet::bernoulli(int n, double p) {
  if (n < 0) {
    replace(nullptr);
    return;
  }
  if (p < 0) p = 0;
  if (p > 1) p = 1;
  qCreate_h(n);
  for (int i = 0; i < n; ++i)
    if (dbrnnu_(0, 1) < p) d->words[i >> 5] |= 1u << (i & 31);
}

// ==== bit access helpers ====

// count (1-32) bits from position; bits at n and beyond read as 0, and no
// word beyond those in use is touched.
uint32_t KivBitSet::getBits(int position, int count) const {
  if (!d || position < 0 || position >= d->n || count <= 0) return 0;
  if (count > 32) count = 32;
  int avail = d->n - position;
  if (count > avail) count = avail;
  int w = position >> 5, b = position & 31;
  uint64_t v = d->words[w];
  if (b + count > 32) v |= static_cast<uint64_t>(d->words[w + 1]) << 32;
  return static_cast<uint32_t>(v >> b) & lowMask(count);
}

// Writes count (1-32) bits at position; the caller keeps them inside the words in use.
void KivBitSet::putBits(int position, uint32_t value, int count) {
  if (count <= 0) return;
  int w = position >> 5, b = position & 31;
  uint64_t m = static_cast<uint64_t>(lowMask(count)) << b;
  uint64_t v = static_cast<uint64_t>(value & lowMask(count)) << b;
  d->words[w] = (d->words[w] & ~static_cast<uint32_t>(m)) | static_cast<uint32_t>(v);
  if (m >> 32)
    d->words[w + 1] = (d->words[w + 1] & ~static_cast<uint32_t>(m >> 32)) | static_cast<uint32_t>(v >> 32);
}

void KivBitSet::qClearRem_h() {
  if (d && (d->n & 31)) d->words[d->nWords() - 1] &= lowMask(d->n & 31);
}

bool KivBitSet::isCorrect() const {
  if (!d || !(d->n & 31)) return true;
  return (d->words[d->nWords() - 1] & ~lowMask(d->n & 31)) == 0;
}

void KivBitSet::qSetByteAt(int k, unsigned char byte) {
  int shift = 8 * (k & 3);
  uint32_t& w = d->words[k >> 2];
  w = (w & ~(0xFFu << shift)) | (static_cast<uint32_t>(byte) << shift);
}

// ==== queries ====

int KivBitSet::weight() const { return d ? BitWeight(d->nWords(), d->words) : 0; }

double KivBitSet::weight(int count, const double* weights) const {
  if (!d || count != d->n || d->n < 1) return 0.0;
  double sum = 0.0;
  for (int i = -1; nextSetBit(&i);) sum += weights[i];
  return sum;
}

int KivBitSet::findBit(int k, bool value) const {
  int n = size();
  if (k < 0 || n == 0) return -1;
  if (k == 0) return (*this)[0] != value ? 0 : -1;
  int nw = d->nWords();
  for (int i = 0; i < nw; ++i) {
    int inUse = n - 32 * i < 32 ? n - 32 * i : 32;
    uint32_t x = (value ? d->words[i] : ~d->words[i]) & lowMask(inUse);
    int c = wordWeight(x);
    if (c < k) {
      k -= c;
      continue;
    }
    for (int b = 0;; ++b)
      if (((x >> b) & 1u) && --k == 0) return 32 * i + b;
  }
  return -1;
}

int KivBitSet::findSetBit(int k) const { return findBit(k, true); }
int KivBitSet::findUnsetBit(int k) const { return findBit(k, false); }

bool KivBitSet::nextBit(int* position, bool value) const {
  return NextBitIn(data(), nWords(), size(), position, value ? 0u : ~0u);
}

bool KivBitSet::nextUnsetBit(int* position) const { return nextBit(position, false); }

unsigned int KivBitSet::mid_int32(int position, int count) const {
  if (count < 1 || count > 32) return 0;
  return getBits(position, count);
}

unsigned int KivBitSet::intAt(int position, int count) const { return getBits(position, count); }

KivBitSet KivBitSet::mid(int position, int count) const {
  KivBitSet r(count < 0 ? 0 : count);
  for (long long j = 0; j < count; j += 32) {
    int c = count - j < 32 ? static_cast<int>(count - j) : 32;
    long long from = position + j;
    if (from >= size()) break;
    r.putBits(static_cast<int>(j), getBits(static_cast<int>(from), c), c);
  }
  return r;
}

bool KivBitSet::isEmptySet() const {
  int nw = nWords();
  for (int i = 0; i < nw; ++i)
    if (d->words[i]) return false;
  return true;
}

bool KivBitSet::isFullSet() const { return weight() == size(); }

bool KivBitSet::isSuperSetOf(const KivBitSet& o) const {
  if (size() < o.size()) return false;
  int nw = o.nWords();
  for (int i = 0; i < nw; ++i)
    if (o.d->words[i] & ~d->words[i]) return false;
  return true;
}

bool KivBitSet::operator==(const KivBitSet& o) const {
  if (!d || !o.d) return d == o.d;
  if (d->n != o.d->n) return false;
  if (d->n == 0) return true;
  return std::memcmp(d->words, o.d->words, sizeof(uint32_t) * static_cast<size_t>(d->nWords())) == 0;
}

int KivBitSet::compareTo(const KivBitSet& o) const {
  if (size() != o.size()) return size() - o.size();
  int nw = nWords();
  for (int i = 0; i < nw; ++i) {
    if (d->words[i] > o.d->words[i]) return 1;
    if (d->words[i] < o.d->words[i]) return -1;
  }
  return 0;
}

int KivBitSet::ip(const KivBitSet& a, const KivBitSet& b) {
  int m = a.nWords() < b.nWords() ? a.nWords() : b.nWords();
  int sum = 0;
  for (int i = 0; i < m; ++i) sum += wordWeight(a.d->words[i] & b.d->words[i]);
  return sum;
}

// Counted over the smaller size, as operator^ forms the set.
int KivBitSet::sqrDist(const KivBitSet& a, const KivBitSet& b) {
  int m = a.size() < b.size() ? a.size() : b.size();
  int nw = BitSetDSO::wordsFor(m);
  int sum = 0;
  for (int i = 0; i < nw; ++i) {
    uint32_t x = a.d->words[i] ^ b.d->words[i];
    if (i == nw - 1 && (m & 31)) x &= lowMask(m & 31);
    sum += wordWeight(x);
  }
  return sum;
}

// ==== mutators ====

void KivBitSet::setBit(int position, bool value) {
  if (!d) return;
  unlink();
  if (value)
    d->words[position >> 5] |= 1u << (position & 31);
  else
    d->words[position >> 5] &= ~(1u << (position & 31));
}

void KivBitSet::setBits(const GVector<int>& positions, bool value) {
  if (!d) return;
  unlink();
  for (int i = 0; i < positions.size(); ++i) {
    int p = positions[i];
    if (p < 0 || p >= d->n) continue;
    if (value)
      d->words[p >> 5] |= 1u << (p & 31);
    else
      d->words[p >> 5] &= ~(1u << (p & 31));
  }
}

void KivBitSet::setIntAt(int position, unsigned int value, int count) {
  if (!d || position < 0 || position >= d->n || count <= 0) return;
  int room = 32 - (position & 31);
  if (count > room) count = room;
  unlink();
  putBits(position, value, count);
  qClearRem_h();
}

void KivBitSet::setAll(bool value) {
  if (!d) return;
  unlink();
  int nw = d->nWords();
  if (nw) std::memset(d->words, value ? 0xFF : 0, sizeof(uint32_t) * static_cast<size_t>(nw));
  qClearRem_h();
}

void KivBitSet::invert() {
  if (!d) return;
  unlink();
  int nw = d->nWords();
  for (int i = 0; i < nw; ++i) d->words[i] = ~d->words[i];
  qClearRem_h();
}

void KivBitSet::swap(int a, int b) {
  if (a < 0 || b < 0 || a >= size() || b >= size()) return;
  bool va = (*this)[a], vb = (*this)[b];
  if (va == vb) return;
  setBit(a, vb);
  setBit(b, va);
}

void KivBitSet::qSetFromTo(bool value, int from, int to) {
  if (!d || from > to) return;
  int fw = from >> 5, tw = to >> 5;
  uint32_t first = ~lowMask(from & 31);
  uint32_t last = lowMask((to & 31) + 1);
  auto apply = [&](int w, uint32_t m) {
    if (value)
      d->words[w] |= m;
    else
      d->words[w] &= ~m;
  };
  if (fw == tw) {
    apply(fw, first & last);
    return;
  }
  apply(fw, first);
  if (tw > fw + 1)
    std::memset(d->words + fw + 1, value ? 0xFF : 0, sizeof(uint32_t) * static_cast<size_t>(tw - fw - 1));
  apply(tw, last);
}

void KivBitSet::setFrom(bool value, int from) {
  if (!d) return;
  unlink();
  if (from != d->n) qSetFromTo(value, from, d->n - 1);
}

void KivBitSet::append(bool value) {
  unlink();
  qAppend(value);
}

void KivBitSet::qAppend(bool value) {
  int old = size();
  resizeTo(static_cast<long long>(old) + 1);
  if (!(old & 31)) d->words[old >> 5] = 0;  // a fresh word may hold old bits
  if (value) d->words[old >> 5] |= 1u << (old & 31);
}

void KivBitSet::resizeDataSafe(int size, bool value) {
  if (size < 0) size = 0;
  if (!d) {
    qCreate_h(size);
    if (value) setAll(true);
    return;
  }
  unlink();
  int old = d->n;
  resizeTo(size);
  if (size > old) qSetFromTo(value, old, size - 1);
  qClearRem_h();
}

void KivBitSet::uResize(int size, bool value) {
  unlink();
  resizeTo(size < 0 ? 0 : size);
  setAll(value);
}

void KivBitSet::qResize(int size) {
  resizeTo(size < 0 ? 0 : size);
  if (d->n & 31) d->words[d->nWords() - 1] = 0;
}

void KivBitSet::qGrow(int size) {
  if (size < 0) size = 0;
  if (!d) {
    qCreate_h(size);
    return;
  }
  int oldCap = d->capacity;
  resizeTo(size);
  if (d->capacity > oldCap)
    std::memset(d->words + oldCap, 0, sizeof(uint32_t) * static_cast<size_t>(d->capacity - oldCap));
  qClearRem_h();
}

void KivBitSet::qShr(int position, int count) {
  int old = size();
  if (position < 0 || position > old || count < 0) return;
  long long grown = static_cast<long long>(old) + count;
  if (grown < position + 1LL) grown = position + 1LL;
  BitSetDSO::wordsFor(grown);  // refuses a size beyond the int range
  resizeDataSafe(static_cast<int>(grown), false);
  // Move [position, old) up by count, highest chunk first, so that no source
  // bit is overwritten before it is read.
  for (int end = old; end > position;) {
    int c = end - position < 32 ? end - position : 32;
    int src = end - c;
    putBits(src + count, getBits(src, c), c);
    end = src;
  }
  if (count > 0) qSetFromTo(false, position, position + count - 1);
  qClearRem_h();
}

void KivBitSet::insertAt(int position, bool value, int count) {
  if (count <= 0 || position < 0 || position > size()) return;
  unlink();
  if (!d) qCreate_h(0);
  qShr(position, count);
  if (value) qSetFromTo(true, position, position + count - 1);
}

void KivBitSet::insertAt(int position, const KivBitSet& o) {
  KivBitSet src(o);  // o may be this set
  int count = src.size();
  if (count == 0 || position < 0 || position > size()) return;
  unlink();
  if (!d) qCreate_h(0);
  qShr(position, count);
  for (int j = 0; j < count; j += 32) {
    int c = count - j < 32 ? count - j : 32;
    putBits(position + j, src.getBits(j, c), c);
  }
}

void KivBitSet::insertBitsAt(int position, unsigned int value, short count) {
  if (count <= 0 || position < 0 || position > size()) return;
  int c = count > 32 ? 32 : count;
  unlink();
  if (!d) qCreate_h(0);
  qShr(position, c);
  putBits(position, rev_bits(value, c), c);
}

void KivBitSet::remove(int position, int count) {
  if (!d || count < 1 || position < 0 || static_cast<long long>(position) + count > d->n) return;
  unlink();
  int n = d->n;
  for (int dst = position, src = position + count; src < n;) {
    int c = n - src < 32 ? n - src : 32;
    putBits(dst, getBits(src, c), c);
    dst += c;
    src += c;
  }
  d->n = n - count;
  qClearRem_h();
}

// Like remove, but a count reaching past the end removes the tail.
void KivBitSet::shl(int position, int count) {
  if (!d || position < 0 || position >= d->n || count < 1) return;
  if (count > d->n - position) count = d->n - position;
  remove(position, count);
}

bool KivBitSet::increase(unsigned int k) {
  if (!d || d->n == 0) return false;
  unlink();
  uint64_t sum = static_cast<uint64_t>(d->words[0]) + k;
  if (d->n <= 32 && (sum >> d->n) != 0) {
    d->words[0] = static_cast<uint32_t>(sum) & lowMask(d->n);
    return false;
  }
  d->words[0] = static_cast<uint32_t>(sum);
  return true;
}

// ==== algebra ====

KivBitSet& KivBitSet::combine(const KivBitSet& o, int op) {
  if (!d || !o.d) return *this;
  KivBitSet other(o);  // keeps o's words while this set detaches
  unlink();
  int m = nWords() < other.nWords() ? nWords() : other.nWords();
  uint32_t* w = d->words;
  const uint32_t* v = other.d->words;
  for (int i = 0; i < m; ++i) {
    switch (op) {
      case 0: w[i] &= v[i]; break;
      case 1: w[i] |= v[i]; break;
      case 2: w[i] ^= v[i]; break;
      default: w[i] &= ~v[i]; break;
    }
  }
  qClearRem_h();  // a larger other set may carry bits beyond this size
  return *this;
}

KivBitSet& KivBitSet::operator&=(const KivBitSet& o) { return combine(o, 0); }
KivBitSet& KivBitSet::operator|=(const KivBitSet& o) { return combine(o, 1); }
KivBitSet& KivBitSet::operator^=(const KivBitSet& o) { return combine(o, 2); }
KivBitSet& KivBitSet::operator-=(const KivBitSet& o) { return combine(o, 3); }

KivBitSet KivBitSet::operator&(const KivBitSet& o) const { return KivBitSet(*this) &= o; }
KivBitSet KivBitSet::operator|(const KivBitSet& o) const { return KivBitSet(*this) |= o; }
KivBitSet KivBitSet::operator-(const KivBitSet& o) const { return KivBitSet(*this) -= o; }

KivBitSet KivBitSet::operator^(const KivBitSet& o) const {
  int m = size() < o.size() ? size() : o.size();
  KivBitSet r(m);
  int nw = r.nWords();
  for (int i = 0; i < nw; ++i) r.d->words[i] = d->words[i] ^ o.d->words[i];
  r.qClearRem_h();
  return r;
}

// ==== derived sets ====

KivBitSet KivBitSet::insertedAt(const KivBitSet& mask, bool value) const {
  int size = mask.size();
  KivBitSet r(size);
  int k = 0;
  for (int i = 0; i < size; ++i) {
    bool v = mask[i] ? value : (k < this->size() && (*this)[k]);
    if (!mask[i]) ++k;
    if (v) r.d->words[i >> 5] |= 1u << (i & 31);
  }
  return r;
}

// Positions beyond the mask's size count as clear in the mask.
KivBitSet KivBitSet::removed(const KivBitSet& mask) const {
  int n = size();
  int kept = 0;
  for (int i = 0; i < n; ++i)
    if (i >= mask.size() || !mask[i]) ++kept;
  KivBitSet r(kept);
  int k = 0;
  for (int i = 0; i < n; ++i) {
    if (i < mask.size() && mask[i]) continue;
    if ((*this)[i]) r.d->words[k >> 5] |= 1u << (k & 31);
    ++k;
  }
  return r;
}

KivBitSet KivBitSet::filtered(const KivBitSet& mask) const {
  KivBitSet r(mask.weight());
  int k = 0;
  for (int i = -1; mask.nextSetBit(&i); ++k)
    if (i < size() && (*this)[i]) r.d->words[k >> 5] |= 1u << (k & 31);
  return r;
}

// ==== text forms ====

bool KivBitSet::printTo(UOStream* s, const char* separator, const char* options) const {
  bool brackets = true, sizePart = true;
  for (const char* p = options; p && *p; ++p) {
    switch (*p) {
      case 'B': brackets = true; break;
      case 'b': brackets = false; break;
      case 'S': sizePart = true; break;
      case 's': sizePart = false; break;
      default: break;
    }
  }
  const char* sep = separator ? separator : "";
  bool ok = true;
  if (brackets) ok = s->write("(") && s->write(sep) && ok;
  if (sizePart) {
    char count[16];
    std::snprintf(count, sizeof count, "[%d]", size());
    ok = s->write(count) && s->write(sep) && ok;
  }
  int oldFlags = s->flags(UIOS::Hex | UIOS::Upper);
  char oldFill = s->fill('0');
  for (int i = 0; i < nWords(); ++i) {
    s->width(8);
    ok = s->write(static_cast<unsigned int>(d->words[i])) && s->write(sep) && ok;
  }
  s->flags(oldFlags);
  s->fill(oldFill);
  if (brackets) ok = s->write(")") && ok;
  return ok;
}

KivString KivBitSet::toString(const char* separator, const char* options) const {
  UOStrStream os;
  printTo(&os, separator, options);
  return os.str();
}

// The character after white space, read with get() alone (a file stream
// cannot put a character back).
static int nextNonSpace(UIStream* s) {
  int c = s->get();
  while (c >= 0 && isSpace(c)) c = s->get();
  return c;
}

// A bracketed bit count must match the words the text holds; without one the
// size is 32 bits per word read. So the text itself bounds the allocation and
// no word is stored beyond the set.
bool KivBitSet::readFrom(UIStream* s) {
  int c = nextNonSpace(s);
  if (c == '(') c = nextNonSpace(s);
  long long bits = -1;
  if (c == '[') {
    int count;
    if (!s->read(count) || count < 0) return false;
    bits = count;
    s->get();  // the "]"
    c = nextNonSpace(s);
  }
  std::vector<uint32_t> words;
  uint32_t cur = 0;
  int digits = 0;
  for (; c >= 0 && c != ')'; c = s->get()) {
    if (c == ' ' || c == '\t' || c == '\n') continue;
    int v = hexValue(c);
    if (v < 0) return false;
    cur = (cur << 4) | static_cast<uint32_t>(v);
    if (++digits == 8) {
      words.push_back(cur);
      cur = 0;
      digits = 0;
    }
  }
  if (digits) words.push_back(cur << (4 * (8 - digits)));
  long long nw = static_cast<long long>(words.size());
  if (bits < 0) {
    bits = 32 * nw;
    if (bits > INT_MAX) return false;
  } else if (BitSetDSO::wordsFor(bits) != nw) {
    return false;
  }
  KivBitSet r(static_cast<int>(bits), static_cast<int>(nw), words.data());
  *this = r;
  return true;
}

bool KivBitSet::fromString(const KivString& text) {
  UIStrStream s(text);
  return readFrom(&s);
}

KivString KivBitSet::toHexString(int group, const char* separator) const {
  static const char digitsOf[] = "0123456789ABCDEF";
  KivString text("");
  int nd = (size() + 3) / 4;
  for (int i = 0; i < nd; ++i) {
    if (i > 0 && group >= 1 && i % group == 0 && separator) text.append(separator);
    int bit = 4 * i;
    text.append(digitsOf[(d->words[bit >> 5] >> (bit & 31)) & 0xF]);
  }
  return text;
}

// ==== binary forms ====

int KivBitSet::sizeBinary() const {
  if (!d) return 1;
  int bytes = (d->n + 7) / 8;
  return bytes + (d->n < 121 ? 1 : 4);
}

bool KivBitSet::writeBinary(OBinStream* s) const {
  if (!d) return s->writePackedNull();
  return s->writePackedLength(d->n) && writeDataAsBytes(s);
}

bool KivBitSet::writeDataAsBytes(OBinStream* s) const {
  int nbytes = (size() + 7) / 8;
  char chunk[256];
  for (int k = 0; k < nbytes;) {
    int c = nbytes - k < static_cast<int>(sizeof chunk) ? nbytes - k : static_cast<int>(sizeof chunk);
    for (int j = 0; j < c; ++j, ++k)
      chunk[j] = static_cast<char>((d->words[k >> 2] >> (8 * (k & 3))) & 0xFF);
    if (!s->writeBytes(c, chunk)) return false;
  }
  return true;
}

// Stores what the stream holds, up to the set's size; a short stream is
// read to its end and gives false.
bool KivBitSet::readDataAsBytes(IBinStream* s) {
  int nbytes = (size() + 7) / 8;
  if (nbytes == 0) return true;
  unlink();
  char chunk[256];
  for (int k = 0; k < nbytes;) {
    long want = nbytes - k < static_cast<int>(sizeof chunk) ? nbytes - k : static_cast<long>(sizeof chunk);
    long got = s->sgetn(chunk, want);
    for (long j = 0; j < got; ++j, ++k) qSetByteAt(k, static_cast<unsigned char>(chunk[j]));
    if (got < want) {
      qClearRem_h();
      return false;
    }
  }
  qClearRem_h();
  return true;
}

bool KivBitSet::readBinary(IBinStream* s) {
  int n;
  bool isNull = false;
  if (!s->readPackedLength(n, &isNull)) return false;
  if (isNull) {
    replace(nullptr);
    return true;
  }
  // The stored count must be backed by the bytes that follow before any
  // storage is sized from it.
  if (n < 0 || (static_cast<long long>(n) + 7) / 8 > s->bytesLeft()) return false;
  unlink();
  resizeTo(n);
  clearWords();
  return readDataAsBytes(s);
}

KivString KivBitSet::asBinString() const {
  OBinStream os;
  if (!writeBinary(&os)) return KivString();
  return os;
}

bool KivBitSet::fromBinString(const KivString& bytes) {
  IBinStream s(bytes);
  KivBitSet r;
  if (!r.readBinary(&s) || s.bytesLeft() != 0) return false;
  *this = r;
  return true;
}

bool KivBitSet::writeBinary_old(OBinStream* s) const {
  int nw = nWords();
  if (!s->write4(size()) || !s->write4(nw)) return false;
  for (int i = 0; i < nw; ++i)
    if (!s->write4(static_cast<unsigned int>(d->words[i]))) return false;
  return true;
}

// The word count must cover the bits and fit in the bytes left; surplus
// words are read and dropped.
bool KivBitSet::readBinary_old(IBinStream* s) {
  int n, w;
  if (!s->read4(n) || !s->read4(w)) return false;
  if (n < 0 || w < 0) return false;
  int needed = BitSetDSO::wordsFor(n);
  if (w < needed || 4LL * w > s->bytesLeft()) return false;
  KivBitSet r(n);
  for (int i = 0; i < w; ++i) {
    unsigned int v;
    if (!s->read4(v)) return false;
    if (i < needed) r.d->words[i] = v;
  }
  r.qClearRem_h();
  *this = r;
  return true;
}

int KivBitSet::get_packet_size() const { return kPacketHeader + 4 * nWords(); }

int KivBitSet::get_as_packet(char* buffer, int room) const {
  int total = get_packet_size();
  if (room < total) return 0;
  int nw = nWords();
  putLE32(buffer, static_cast<uint32_t>(size()));
  putLE32(buffer + 4, static_cast<uint32_t>(nw));
  for (int i = 0; i < nw; ++i) putLE32(buffer + kPacketHeader + 4 * i, d->words[i]);
  return total;
}

int KivBitSet::from_bin_packet(const char* buffer, int length) {
  if (!buffer || length < kPacketHeader) return 0;
  int n = static_cast<int>(getLE32(buffer));
  int w = static_cast<int>(getLE32(buffer + 4));
  if (n < 0) return 0;
  int needed = BitSetDSO::wordsFor(n);
  if (w <= 0) {
    if (needed) return 0;
    qCreate_h(0);
    return kPacketHeader;
  }
  if (w < needed || w > (length - kPacketHeader) / 4) return 0;
  KivBitSet r(n);
  for (int i = 0; i < needed; ++i) r.d->words[i] = getLE32(buffer + kPacketHeader + 4 * i);
  r.qClearRem_h();
  *this = r;
  return kPacketHeader + 4 * w;
}

// ==== free functions ====

int BitWeight(int nWords, const uint32_t* words) {
  int sum = 0;
  for (int i = 0; i < nWords; ++i) sum += wordWeight(words[i]);
  return sum;
}

int BitWeightFromTo(int n, const uint32_t* words, int from, int to) {
  if (to < 0) to += n;
  if (from < 0) from = 0;
  if (to > n - 1) to = n - 1;
  if (from > to) return 0;
  int fw = from >> 5, tw = to >> 5;
  uint32_t first = ~lowMask(from & 31), last = lowMask((to & 31) + 1);
  if (fw == tw) return wordWeight(words[fw] & first & last);
  int sum = wordWeight(words[fw] & first) + wordWeight(words[tw] & last);
  for (int i = fw + 1; i < tw; ++i) sum += wordWeight(words[i]);
  return sum;
}

double TanimotoDistance32(uint32_t a, uint32_t b) {
  int u = wordWeight(a | b);
  return u ? static_cast<double>(wordWeight(a ^ b)) / u : 0.0;
}

double TanimotoDistance(int nWords, const uint32_t* a, const uint32_t* b, int extra) {
  long long x = 0, u = 0;
  for (int i = 0; i < nWords; ++i) {
    x += wordWeight(a[i] ^ b[i]);
    u += wordWeight(a[i] | b[i]);
  }
  double denominator = static_cast<double>(extra) + static_cast<double>(u);
  return denominator != 0 ? static_cast<double>(x) / denominator : 0.0;
}

double TanimotoDistance(const KivBitSet& a, const KivBitSet& b, int extra) {
  int m = a.nWords() < b.nWords() ? a.nWords() : b.nWords();
  return TanimotoDistance(m, a.data(), b.data(), extra);
}

// Each differing bit weighs weights[i] against the weight of the union, over
// the first n positions that both sets have; without weights it is the plain
// Tanimoto distance.
double TanimotoDistanceWeighted(const KivBitSet& a, const KivBitSet& b, int n,
                                const double* weights) {
  if (!weights) return TanimotoDistance(a, b, 0);
  int m = n;
  if (a.size() < m) m = a.size();
  if (b.size() < m) m = b.size();
  double x = 0.0, u = 0.0;
  for (int i = 0; i < m; ++i) {
    bool va = a[i], vb = b[i];
    if (va || vb) u += weights[i];
    if (va != vb) x += weights[i];
  }
  return u != 0 ? x / u : 0.0;
}

int XorDistance(const KivBitSet& a, const KivBitSet& b) {
  KivBitSet c(a);
  c ^= b;
  return c.weight();
}
