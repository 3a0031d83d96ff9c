// KivBitSet: the copy-on-write bit vector over 32-bit words in a shared
// payload BitSetDSO: set algebra, counts, masks, Tanimoto similarity, and
// the text, current binary, old binary and packet forms stored in files.
// Invariant: the bits at positions n and above of the last word in use are 0.
#ifndef VKB_BASE_VALUES_KIVBITSET_H
#define VKB_BASE_VALUES_KIVBITSET_H

#include <cstdint>  // for uint32_t

class KivString;
class OBinStream;
class IBinStream;
class UOStream;
class UIStream;
template <class T> class GVector;

// Entry v: the number of set bits of the byte value v.
extern const unsigned char lookup_char_nbits[256];

// The payload: words on the C heap, bit count, capacity in words, flags and
// a plain reference count.
class BitSetDSO {
public:
  uint32_t* words;      // capacity words, null when capacity is 0
  int n;                // bits
  int capacity;         // words allocated, at least ceil(n/32)
  unsigned char flags;  // bit 0: words not owned; never set here
  int refCount;

  // n bits in cap words (at least ceil(n/32)), contents unspecified.
  BitSetDSO(int bits, int cap);
  ~BitSetDSO();
  BitSetDSO(const BitSetDSO&) = delete;
  BitSetDSO& operator=(const BitSetDSO&) = delete;

  static int wordsFor(long long bits);  // ceil(bits/32); bad_alloc beyond int
  int nWords() const { return wordsFor(n); }
  BitSetDSO* makeCopy() const;          // capacity exactly ceil(n/32)
  void reallocate(long long bits);      // room for bits, growing by half again
};

class KivBitSet {
public:
  KivBitSet() : d(nullptr) {}
  explicit KivBitSet(int n);
  KivBitSet(int n, int fill);
  KivBitSet(int n, int w, const uint32_t* words);
  KivBitSet(const GVector<int>& positions, int n);
  KivBitSet(const KivBitSet& o);
  KivBitSet& operator=(const KivBitSet& o);
  ~KivBitSet();

  void qCreate_h(int n);
  void fromMask(unsigned int mask, short n, bool reverse);
  static KivBitSet* fromMaskNew(unsigned int mask, short n, bool reverse);
  void mask(const char* text);
  static KivBitSet* fromMaskNew(const char* text);
  void hex(const char* text);
  void bernoulli(int n, double p);

  // Plain access; a null set has size 0.
  bool isNull() const { return d == nullptr; }
  int size() const { return d ? d->n : 0; }
  int nWords() const { return d ? d->nWords() : 0; }
  const uint32_t* data() const { return d ? d->words : nullptr; }
  bool operator[](int i) const { return (d->words[i >> 5] >> (i & 31)) & 1u; }
  int refCount() const { return d ? d->refCount : 0; }

  // Queries.
  int weight() const;
  double weight(int count, const double* weights) const;
  int findSetBit(int k) const;
  int findUnsetBit(int k) const;
  inline bool nextSetBit(int* position) const;  // inline: hot loops walk small masks
  bool nextUnsetBit(int* position) const;
  unsigned int mid_int32(int position, int count) const;
  unsigned int intAt(int position, int count) const;
  KivBitSet mid(int position, int count) const;
  bool isEmptySet() const;
  bool isFullSet() const;
  bool isSuperSetOf(const KivBitSet& o) const;
  bool operator==(const KivBitSet& o) const;
  bool operator!=(const KivBitSet& o) const { return !(*this == o); }
  int compareTo(const KivBitSet& o) const;
  static int ip(const KivBitSet& a, const KivBitSet& b);
  static int sqrDist(const KivBitSet& a, const KivBitSet& b);
  bool isCorrect() const;

  // Mutators; they detach first unless their names begin with q.
  void unlink();
  void setBit(int position, bool value = true);
  void setBits(const GVector<int>& positions, bool value);
  void setIntAt(int position, unsigned int value, int count);
  void setAll(bool value);
  void invert();
  void swap(int a, int b);
  void qSetFromTo(bool value, int from, int to);
  void setFrom(bool value, int from);
  void append(bool value);
  void qAppend(bool value);
  void resizeDataSafe(int size, bool value);
  void uResize(int size, bool value);
  void qResize(int size);
  void qGrow(int size);
  void insertAt(int position, bool value, int count = 1);
  void insertAt(int position, const KivBitSet& o);
  void insertBitsAt(int position, unsigned int value, short count);
  void qShr(int position, int count);
  void remove(int position, int count);
  void shl(int position, int count);
  bool increase(unsigned int k);
  void qClearRem_h();
  void qSetByteAt(int k, unsigned char byte);

  // Word-wise algebra over the words both sets have; the size stays.
  KivBitSet& operator&=(const KivBitSet& o);
  KivBitSet& operator|=(const KivBitSet& o);
  KivBitSet& operator^=(const KivBitSet& o);
  KivBitSet& operator-=(const KivBitSet& o);
  KivBitSet operator&(const KivBitSet& o) const;
  KivBitSet operator|(const KivBitSet& o) const;
  KivBitSet operator-(const KivBitSet& o) const;
  KivBitSet operator^(const KivBitSet& o) const;  // size: the smaller one

  // Sets derived with a mask; positions are counted on the mask.
  KivBitSet insertedAt(const KivBitSet& mask, bool value) const;
  KivBitSet removed(const KivBitSet& mask) const;
  KivBitSet filtered(const KivBitSet& mask) const;

  // Text forms: "([n]" then each word as 8 hexadecimal digits, then ")".
  bool printTo(UOStream* s, const char* separator, const char* options) const;
  KivString toString(const char* separator, const char* options) const;
  bool readFrom(UIStream* s);
  bool fromString(const KivString& text);
  KivString toHexString(int group, const char* separator) const;

  // Current binary form: packed bit count (or packed null), then the bytes.
  bool writeBinary(OBinStream* s) const;
  bool readBinary(IBinStream* s);
  int sizeBinary() const;
  bool writeDataAsBytes(OBinStream* s) const;
  bool readDataAsBytes(IBinStream* s);
  KivString asBinString() const;
  bool fromBinString(const KivString& bytes);

  // Old form and packets: int32 bits, int32 words, the words.
  bool writeBinary_old(OBinStream* s) const;
  bool readBinary_old(IBinStream* s);
  int get_packet_size() const;
  int get_as_packet(char* buffer, int room) const;      // bytes written, 0 when short
  int from_bin_packet(const char* buffer, int length);  // bytes used, 0 on failure

private:
  BitSetDSO* d;

  static void release(BitSetDSO* p);
  void replace(BitSetDSO* p);
  void clearWords();
  void resizeTo(long long bits);
  uint32_t getBits(int position, int count) const;
  void putBits(int position, uint32_t value, int count);
  int findBit(int k, bool value) const;
  bool nextBit(int* position, bool value) const;
  KivBitSet& combine(const KivBitSet& o, int op);
};

// The first bit after *position (-1: from the start) among the n bits of
// words that differs from flip's (0: the next set bit, ~0u: the next unset
// one), read word by word; false with *position -1 past the last one.
// Inline for the loops that walk small masks many times.
inline bool NextBitIn(const uint32_t* words, int nWords, int n, int* position, uint32_t flip) {
  long long start = static_cast<long long>(*position) + 1;
  if (start < 0) start = 0;
  if (start < n) {
    int w = static_cast<int>(start >> 5);
    uint32_t x = (words[w] ^ flip) & (~0u << (start & 31));
    for (;;) {
      if (x) {
        int p = 32 * w + __builtin_ctz(x);
        if (p >= n) break;
        *position = p;
        return true;
      }
      if (++w >= nWords) break;
      x = words[w] ^ flip;
    }
  }
  *position = -1;
  return false;
}

inline bool NextSetBitIn(const uint32_t* words, int nWords, int n, int* position) {
  return NextBitIn(words, nWords, n, position, 0);
}

bool KivBitSet::nextSetBit(int* position) const { return NextSetBitIn(data(), nWords(), size(), position); }

// Free counting and similarity functions; each gives 0.0 for a zero denominator.
int BitWeight(int nWords, const uint32_t* words);
int BitWeightFromTo(int n, const uint32_t* words, int from, int to);
double TanimotoDistance32(uint32_t a, uint32_t b);
double TanimotoDistance(int nWords, const uint32_t* a, const uint32_t* b, int extra);
double TanimotoDistance(const KivBitSet& a, const KivBitSet& b, int extra);
double TanimotoDistanceWeighted(const KivBitSet& a, const KivBitSet& b, int n,
                                const double* weights);
int XorDistance(const KivBitSet& a, const KivBitSet& b);

#endif
