// MemCompress coder: distinct records through a hash dictionary that
// remembers each record's index, minimum-redundancy code lengths (in place,
// after Moffat and Katajainen), canonical codes and the writers of the
// plain and compressed block forms. The reader is in memcompress_read.cpp.
#include "base/io/memcompress.h"

#include <algorithm>  // for std::sort
#include <climits>    // for INT_MAX
#include <cmath>      // for log2
#include <cstdint>    // for uint32_t, uint64_t, int64_t
#include <cstdio>     // for snprintf
#include <cstring>    // for memcmp, memcpy
#include <utility>    // for std::pair
#include <vector>

#include "base/io/ubinstream.h"
#include "base/values/gvector.h"
#include "base/values/kivsort.h"
#include "base/values/kivstring.h"

namespace {

// Form byte of a stored block.
constexpr unsigned char PlainForm = 0;
constexpr unsigned char CompressedForm = 1;

bool validShape(unsigned long n, unsigned long width) {
  bool knownWidth = width == 1 || width == 2 || width == 4 || width == 8;
  return knownWidth && n > 0 && n % width == 0;
}

// The key of a record: for records of 1, 2, 4 or 8 bytes (N) their bytes as
// one integer, which decides equality; otherwise (N 0) a hash of the bytes,
// equal keys then compared with memcmp.
template <unsigned N>
inline uint64_t recordKey(const unsigned char* p, unsigned long n) {
  if constexpr (N == 0) {
    uint64_t h = 0x84222325cbf29ce4ull ^ n;
    unsigned long i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      memcpy(&w, p + i, 8);
      h = (h ^ w) * 0x9E3779B97F4A7C15ull;
      h ^= h >> 32;
    }
    for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
  } else if constexpr (N == 1) {
    return *p;
  } else if constexpr (N == 2) {
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
  } else if constexpr (N == 4) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
  } else {
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
  }
}

template <unsigned N>
inline bool sameRecord(uint64_t keyA, const unsigned char* a, uint64_t keyB,
                       const unsigned char* b, unsigned long n) {
  if constexpr (N == 0)
    return keyA == keyB && memcmp(a, b, n) == 0;
  else
    return keyA == keyB;
}

// One slot of the dictionary; index -1 marks an empty slot.
struct RecordSlot {
  uint64_t key;
  int index;
};

// Open addressing with linear probing, kept at most half full, so that the
// table grows with the distinct records rather than with the count.
class RecordDictionary {
public:
  explicit RecordDictionary(int count) {
    int bits = 4;
    while (bits < 12 && (int64_t(1) << bits) < 2 * int64_t(count)) ++bits;
    reset(bits);
  }
  // The slot of key: either the one holding it or the empty one where it
  // belongs.
  RecordSlot* probe(uint64_t key) {
    size_t h = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
    for (;;) {
      RecordSlot* s = &slots_[h];
      if (s->index < 0 || s->key == key) return s;
      h = (h + 1) & mask_;
    }
  }
  // Probing on past a slot whose key matched but whose bytes did not.
  RecordSlot* next(RecordSlot* s, uint64_t key) {
    for (;;) {
      s = s + 1 == slots_.data() + slots_.size() ? slots_.data() : s + 1;
      if (s->index < 0 || s->key == key) return s;
    }
  }
  // Fills the empty slot s; the caller then checks needsGrowth.
  void fill(RecordSlot* s, uint64_t key, int index) {
    s->key = key;
    s->index = index;
    ++used_;
  }
  bool needsGrowth() const { return 2 * used_ > slots_.size(); }
  // Doubles the table; keys stay unique, so no comparison is needed.
  void grow() {
    std::vector<RecordSlot> old;
    old.swap(slots_);
    reset(64 - shift_ + 1);
    for (const RecordSlot& s : old)
      if (s.index >= 0) {
        size_t h = static_cast<size_t>((s.key * 0x9E3779B97F4A7C15ull) >> shift_);
        while (slots_[h].index >= 0) h = (h + 1) & mask_;
        slots_[h] = s;
        ++used_;
      }
  }

private:
  void reset(int bits) {
    slots_.assign(size_t(1) << bits, RecordSlot{0, -1});
    shift_ = 64 - bits;
    mask_ = (size_t(1) << bits) - 1;
    used_ = 0;
  }
  std::vector<RecordSlot> slots_;
  int shift_ = 0;
  size_t mask_ = 0;
  size_t used_ = 0;
};

// One pass in source order: each new record gets the next index into uniq,
// and index[i] remembers the index of record i for the code writer. A run of
// equal records is recognised without a look-up.
template <unsigned N>
void indexRecords(const unsigned char* data, int count, unsigned long n, unsigned long stride,
                  GVector<UniqRecord>& uniq, int* index) {
  RecordDictionary dict(count);
  std::vector<int> counts;
  const unsigned char* prev = nullptr;
  uint64_t prevKey = 0;
  int prevIndex = -1;
  for (int i = 0; i < count; ++i) {
    const unsigned char* p = data + static_cast<uint64_t>(i) * stride;
    const uint64_t key = recordKey<N>(p, n);
    if (prevIndex >= 0 && sameRecord<N>(key, p, prevKey, prev, n)) {
      ++counts[prevIndex];
      index[i] = prevIndex;
      continue;
    }
    RecordSlot* s = dict.probe(key);
    if constexpr (N == 0)
      while (s->index >= 0 && memcmp(uniq[s->index].data, p, n) != 0) s = dict.next(s, key);
    int k = s->index;
    if (k < 0) {
      k = uniq.size();
      UniqRecord u;
      u.data = p;
      uniq.qAppend(u);
      counts.push_back(0);
      dict.fill(s, key, k);
      if (dict.needsGrowth()) dict.grow();
    }
    ++counts[k];
    index[i] = k;
    prev = p;
    prevKey = key;
    prevIndex = k;
  }
  UniqRecord* u = uniq.refData();
  for (int k = 0; k < uniq.size(); ++k) u[k].count = counts[k];
}

// The indices of the distinct records in ascending memcmp order of their
// bytes; records of up to 8 bytes compare as big-endian integers.
std::vector<int> indicesInByteOrder(const GVector<UniqRecord>& uniq, unsigned long n) {
  const int d = uniq.size();
  std::vector<int> order(d);
  if (n <= 8) {
    std::vector<std::pair<uint64_t, int>> keyed(d);
    for (int k = 0; k < d; ++k) {
      uint64_t v = 0;
      for (unsigned long b = 0; b < n; ++b) v = v << 8 | uniq[k].data[b];
      keyed[k] = {v, k};
    }
    std::sort(keyed.begin(), keyed.end());
    for (int k = 0; k < d; ++k) order[k] = keyed[k].second;
    return order;
  }
  for (int k = 0; k < d; ++k) order[k] = k;
  const UniqRecord* u = uniq.data();
  std::sort(order.begin(), order.end(),
            [u, n](int a, int b) { return memcmp(u[a].data, u[b].data, n) < 0; });
  return order;
}

inline void storeBigEndian32(unsigned char* out, uint32_t v) {
  out[0] = static_cast<unsigned char>(v >> 24);
  out[1] = static_cast<unsigned char>(v >> 16);
  out[2] = static_cast<unsigned char>(v >> 8);
  out[3] = static_cast<unsigned char>(v);
}

int appendLine(char* buf, int used, int size, const char* format, double value) {
  int w = snprintf(buf + used, size - used, format, value);
  return w > 0 ? used + w : used;
}

}  // namespace

// The analysis that setData builds and clear frees.
struct MemCompress::Analysis {
  GVector<UniqRecord> uniq;        // in order of first occurrence
  GVector<int> recordIndex;        // of each source record, into uniq
  GVector<HuffNode> nodes;         // ascending by count: the stored order
  GVector<int> lengths;            // code lengths, aligned with nodes
  unsigned long n = 0;
  unsigned long stride = 0;
  unsigned long width = 0;
  int count = 0;
  const unsigned char* data = nullptr;
  bool entropyKnown = false;
  double entropy = 0;     // bits per record
  int64_t totalBits = 0;  // B; 64 bits since 24 x count may pass 2^31
};

MemCompress::MemCompress(int options) : options_(options) {}

MemCompress::~MemCompress() { clear(); }

void MemCompress::clear() {
  delete a_;
  a_ = nullptr;
  headerSize_ = 0;
  compressedSize_ = 0;
  maxCodeLength_ = 0;
}

int MemCompress::uncompressedSize() const {
  return a_ ? static_cast<int>(static_cast<uint64_t>(a_->count) * a_->n + 1) : 0;
}

bool MemCompress::setData(int count, const void* data, unsigned long n, unsigned long stride,
                          unsigned long width) {
  clear();
  if (count <= 0 || data == nullptr || !validShape(n, width)) return false;
  // Both forms must fit in a string: the plain one is count x n + 1 bytes.
  if (n > static_cast<unsigned long>(INT_MAX - 1) / static_cast<unsigned long>(count)) return false;
  a_ = new Analysis;
  a_->n = n;
  a_->stride = stride ? stride : n;
  a_->width = width;
  a_->count = count;
  a_->data = static_cast<const unsigned char*>(data);
  buildDictionary();
  sortDistinctRecords();
  if (!computeCodeLengths()) {
    clear();
    return false;
  }
  return true;
}

void MemCompress::buildDictionary() {
  Analysis& a = *a_;
  a.recordIndex.uResize(a.count);
  int* index = a.recordIndex.refData();
  switch (a.n) {
    case 1: indexRecords<1>(a.data, a.count, a.n, a.stride, a.uniq, index); break;
    case 2: indexRecords<2>(a.data, a.count, a.n, a.stride, a.uniq, index); break;
    case 4: indexRecords<4>(a.data, a.count, a.n, a.stride, a.uniq, index); break;
    case 8: indexRecords<8>(a.data, a.count, a.n, a.stride, a.uniq, index); break;
    default: indexRecords<0>(a.data, a.count, a.n, a.stride, a.uniq, index); break;
  }
}

// Nodes in byte order of the records, then the system sort by count: its tie
// order fixes the stored order of the distinct records.
void MemCompress::sortDistinctRecords() {
  Analysis& a = *a_;
  std::vector<int> order = indicesInByteOrder(a.uniq, a.n);
  a.nodes.uResize(static_cast<int>(order.size()));
  HuffNode* nodes = a.nodes.refData();
  for (size_t k = 0; k < order.size(); ++k) {
    nodes[k].index = order[k];
    nodes[k].count = a.uniq[order[k]].count;
  }
  kivSort(a.nodes, 1, static_cast<GVector<int>*>(nullptr));
}

bool MemCompress::computeCodeLengths() {
  Analysis& a = *a_;
  int d = a.nodes.size();
  a.lengths.resize(d);
  int* len = a.lengths.refData();
  a.entropyKnown = (options_ & ComputeEntropy) != 0;
  for (int i = 0; i < d; ++i) {
    len[i] = a.nodes[i].count;
    if (a.entropyKnown) {
      double p = static_cast<double>(len[i]) / a.count;
      a.entropy -= p * std::log2(p);
    }
  }
  calcCodeLengths(d, len);
  maxCodeLength_ = len[0];
  if (maxCodeLength_ > MaxCodeLength) return false;
  for (int i = 0; i < d; ++i) a.totalBits += static_cast<int64_t>(len[i]) * a.nodes[i].count;
  uint64_t header = static_cast<uint64_t>(sizeBinaryLengthHeaderUniqs24(maxCodeLength_)) +
                    static_cast<uint64_t>(d) * a.n;
  uint64_t total = header + static_cast<uint64_t>((a.totalBits + 7) / 8);
  if (total > static_cast<uint64_t>(INT_MAX)) return false;
  headerSize_ = static_cast<int>(header);
  compressedSize_ = static_cast<int>(total);
  return true;
}

void MemCompress::calcCodeLengths(int n, int* A) {
  if (n <= 0) return;
  if (n == 1) {
    A[0] = 0;
    return;
  }
  // First pass, left to right: pair the two smallest items (leaves from
  // `leaf`, roots of subtrees from `root`), leaving parent pointers behind.
  A[0] += A[1];
  int root = 0, leaf = 2;
  for (int next = 1; next < n - 1; ++next) {
    if (leaf >= n || A[root] < A[leaf]) {
      A[next] = A[root];
      A[root++] = next;
    } else {
      A[next] = A[leaf++];
    }
    if (leaf >= n || (root < next && A[root] < A[leaf])) {
      A[next] += A[root];
      A[root++] = next;
    } else {
      A[next] += A[leaf++];
    }
  }
  // Second pass, right to left: parent pointers become internal depths.
  A[n - 2] = 0;
  for (int next = n - 3; next >= 0; --next) A[next] = A[A[next]] + 1;
  // Third pass: the leaves fill the slots the internal nodes leave free at
  // each depth, assigned from the right.
  int available = 1, used = 0, depth = 0;
  root = n - 2;
  int next = n - 1;
  while (available > 0) {
    while (root >= 0 && A[root] == depth) {
      ++used;
      --root;
    }
    while (available > used) {
      A[next--] = depth;
      --available;
    }
    available = 2 * used;
    ++depth;
    used = 0;
  }
}

int MemCompress::sizeBinaryLengthHeaderUniqs24(int Lmax) {
  if (Lmax < 0) return 2;
  if (Lmax <= 7) return Lmax + 2;
  if (Lmax <= 15) return 2 * Lmax - 5;
  return 4 * Lmax - 35;
}

bool MemCompress::writeBinaryLengthStat(OBinStream* os, int L, int number) {
  if (L < 8) return os->write1(static_cast<unsigned char>(number));
  if (L <= 15) return os->write2(static_cast<unsigned short>(number));
  return os->write4(number);
}

// Assigns the canonical codes in stored order and writes the number of codes
// of every length from Lmax down to 1.
void MemCompress::writeCodeHeader(OBinStream* os) {
  Analysis& a = *a_;
  const int d = a.nodes.size();
  const int* len = a.lengths.refData();
  unsigned int code = 0;
  int prev = len[0];
  int run = 0;  // codes of length prev so far
  for (int i = 0; i < d; ++i) {
    if (i > 0) {
      code = (code + 1) >> (prev - len[i]);
      if (len[i] < prev) {
        writeBinaryLengthStat(os, prev, run);
        for (int l = prev - 1; l > len[i]; --l) writeBinaryLengthStat(os, l, 0);
        run = 0;
      }
    }
    UniqRecord& u = a.uniq.r(a.nodes[i].index);
    u.code = code;
    u.codeLength = len[i];
    ++run;
    prev = len[i];
  }
  writeBinaryLengthStat(os, prev, run);
  for (int l = prev - 1; l >= 1; --l) writeBinaryLengthStat(os, l, 0);
}

// The codes of all records in source order, most significant bit first.
// Fewer than 32 bits wait in the accumulator when a code of at most 24 is
// added, and whole 32-bit words of the stream leave it at once.
unsigned char* MemCompress::writeBitStream(unsigned char* out) const {
  const Analysis& a = *a_;
  const UniqRecord* uniq = a.uniq.data();
  const int* index = a.recordIndex.data();
  uint64_t acc = 0;
  int pending = 0;
  for (int i = 0; i < a.count; ++i) {
    const UniqRecord& u = uniq[index[i]];
    acc = (acc << u.codeLength) | u.code;
    pending += u.codeLength;
    if (pending >= 32) {
      pending -= 32;
      storeBigEndian32(out, static_cast<uint32_t>(acc >> pending));
      out += 4;
    }
  }
  for (; pending >= 8; pending -= 8) *out++ = static_cast<unsigned char>(acc >> (pending - 8));
  if (pending > 0) *out++ = static_cast<unsigned char>(acc << (8 - pending));
  return out;
}

bool MemCompress::writeCompressed(unsigned char* out) {
  if (!a_ || out == nullptr) return false;
  OBinStream header;
  header.write1(CompressedForm);
  header.write1(static_cast<unsigned char>(maxCodeLength_));
  if (maxCodeLength_ > 0) writeCodeHeader(&header);
  memcpy(out, header.data(), header.length());
  out += header.length();
  for (int i = 0; i < a_->nodes.size(); ++i) {
    memcpy(out, a_->uniq[a_->nodes[i].index].data, a_->n);
    out += a_->n;
  }
  if (maxCodeLength_ > 0) writeBitStream(out);
  return true;
}

bool MemCompress::writeUncompressed(unsigned char* out) const {
  if (!a_ || out == nullptr) return false;
  *out++ = PlainForm;
  if (a_->stride == a_->n) {
    memcpy(out, a_->data, static_cast<uint64_t>(a_->count) * a_->n);
    return true;
  }
  for (int i = 0; i < a_->count; ++i)
    memcpy(out + static_cast<uint64_t>(i) * a_->n, a_->data + static_cast<uint64_t>(i) * a_->stride,
           a_->n);
  return true;
}

KivString MemCompress::statistics() const {
  if (!a_) return KivString();
  char buf[256];
  int used = 0;
  double perRecord = static_cast<double>(a_->totalBits) / a_->count;
  if (a_->entropyKnown)
    used = appendLine(buf, used, sizeof buf, "Entropy                 = %.2f bits.\n", a_->entropy);
  else
    used = snprintf(buf, sizeof buf, "Entropy unknown.\n");
  used = appendLine(buf, used, sizeof buf, "Minimum-redundancy code = %.2f bits.\n", perRecord);
  if (a_->entropyKnown && a_->entropy > 1e-10)
    used = appendLine(buf, used, sizeof buf, "Inefficency             = %5.2f%%.\n",
                      (perRecord / a_->entropy - 1) * 100);
  return KivString(buf, used);
}

KivString MemCompress::compress(int count, const void* data, unsigned long n, unsigned long stride,
                                unsigned long width) {
  if (count == 0) return KivString("", 0);
  MemCompress mc(ComputeEntropy);
  if (!mc.setData(count, data, n, stride, width)) return KivString();
  bool packed = mc.compressedSize() < mc.uncompressedSize();
  KivString block(packed ? mc.compressedSize() : mc.uncompressedSize(), '\0');
  unsigned char* out = reinterpret_cast<unsigned char*>(block.chars());
  if (packed)
    mc.writeCompressed(out);
  else
    mc.writeUncompressed(out);
  return block;
}
