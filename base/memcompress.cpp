// MemCompress: distinct-record analysis, minimum-redundancy code lengths
// (in place, after Moffat and Katajainen), canonical codes, the writers of
// the plain and compressed block forms and the bounds-checked reader.
#include "base/memcompress.h"

#include <climits>  // for INT_MAX
#include <cmath>    // for log2
#include <cstdint>  // for uint32_t, uint64_t, int64_t
#include <cstdio>   // for snprintf
#include <cstring>  // for memcmp, memcpy

#include "base/gvector.h"
#include "base/kivmap.h"
#include "base/kivsort.h"
#include "base/kivstring.h"
#include "base/ubinstream.h"

namespace {

// Form byte of a stored block.
constexpr unsigned char PlainForm = 0;
constexpr unsigned char CompressedForm = 1;

bool validShape(unsigned long n, unsigned long width) {
  bool knownWidth = width == 1 || width == 2 || width == 4 || width == 8;
  return knownWidth && n > 0 && n % width == 0;
}

// Per-length tables of a stored code, indexed by length 1..MaxCodeLength.
// Values stay far below 2^62: every number is at most count < 2^31.
struct CodeTable {
  int lmax = 0;
  int64_t distinct = 0;                                 // D
  int64_t start[MemCompress::MaxCodeLength + 1] = {};   // first code of each length
  int64_t first[MemCompress::MaxCodeLength + 1] = {};   // index of its first record
  uint64_t aligned[MemCompress::MaxCodeLength + 1] = {};  // start << (32 - L)
};

// Reads the Lmax per-length numbers and derives the canonical tables.
bool readCodeTable(IBinStream& in, int lmax, int count, CodeTable& t) {
  t.lmax = lmax;
  if (lmax == 0) {
    t.distinct = 1;
    return true;
  }
  int64_t number[MemCompress::MaxCodeLength + 1] = {};
  for (int len = lmax; len >= 1; --len) {
    int v = 0;
    if (!MemCompress::readBinaryLengthStat(&in, len, v) || v < 0) return false;
    number[len] = v;
    t.first[len] = t.distinct;
    t.distinct += v;
  }
  if (t.distinct < 1 || t.distinct > count) return false;
  t.start[lmax] = 0;
  for (int len = lmax; len > 1; --len) t.start[len - 1] = (t.start[len] + number[len]) >> 1;
  // A start of 2^len or more lies beyond every 32-bit window and never matches.
  for (int len = 1; len <= lmax; ++len)
    t.aligned[len] = static_cast<uint64_t>(t.start[len]) << (32 - len);
  return true;
}

// The shortest length whose left-aligned first code is not above the window:
// the left-aligned starts never increase with the length, and equal starts
// belong to lengths without codes in front of the next shorter one.
int codeLengthOf(const CodeTable& t, uint32_t window) {
  int lo = 1, hi = t.lmax;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (t.aligned[mid] <= window)
      hi = mid;
    else
      lo = mid + 1;
  }
  return t.aligned[lo] <= window ? lo : 0;  // 0: a malformed table
}

// Decodes count codes from bits[0, bitBytes) and copies their records.
bool decodeRecords(const CodeTable& t, const unsigned char* records, const unsigned char* bits,
                   uint64_t bitBytes, int count, unsigned char* out, unsigned long n,
                   unsigned long stride) {
  const unsigned char* end = bits + bitBytes;
  uint64_t acc = 0;  // pending bits, left-aligned
  int have = 0;      // number of pending bits that came from the stream
  for (int i = 0; i < count; ++i) {
    while (have <= 56 && bits < end) {
      acc |= static_cast<uint64_t>(*bits++) << (56 - have);
      have += 8;
    }
    uint32_t window = static_cast<uint32_t>(acc >> 32);
    int len = codeLengthOf(t, window);
    if (len == 0 || len > have) return false;  // bad table or stream too short
    int64_t index = t.first[len] + static_cast<int64_t>(window >> (32 - len)) - t.start[len];
    if (index < 0 || index >= t.distinct) return false;
    memcpy(out + static_cast<uint64_t>(i) * stride, records + static_cast<uint64_t>(index) * n, n);
    acc <<= len;
    have -= len;
  }
  return true;
}

bool copyPlain(const unsigned char* src, uint64_t available, int count, unsigned char* out,
               unsigned long n, unsigned long stride) {
  if (available / static_cast<uint64_t>(count) < n) return false;
  for (int i = 0; i < count; ++i)
    memcpy(out + static_cast<uint64_t>(i) * stride, src + static_cast<uint64_t>(i) * n, n);
  return true;
}

int appendLine(char* buf, int used, int size, const char* format, double value) {
  int w = snprintf(buf + used, size - used, format, value);
  return w > 0 ? used + w : used;
}

}  // namespace

bool operator<(const MemorySegment& a, const MemorySegment& b) {
  unsigned long n = a.n < b.n ? a.n : b.n;
  int c = n > 0 ? memcmp(a.p, b.p, n) : 0;
  return c < 0 || (c == 0 && a.n < b.n);
}

// The analysis that setData builds and clear frees.
struct MemCompress::Analysis {
  KivMap<MemorySegment, int> map;  // record bytes -> index into uniq
  GVector<UniqRecord> uniq;        // in order of first occurrence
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

// One pass in source order: each new record gets the next table index.
void MemCompress::buildDictionary() {
  Analysis& a = *a_;
  for (int i = 0; i < a.count; ++i) {
    MemorySegment seg;
    seg.p = a.data + static_cast<uint64_t>(i) * a.stride;
    seg.n = a.n;
    int next = a.uniq.size();
    int index = a.map.refValue(seg, next);
    if (index == next) {
      UniqRecord u;
      u.count = 1;
      u.data = seg.p;
      a.uniq.qAppend(u);
    } else {
      ++a.uniq.r(index).count;
    }
  }
}

// Nodes in byte order of the records, then the system sort by count: its tie
// order fixes the stored order of the distinct records.
void MemCompress::sortDistinctRecords() {
  Analysis& a = *a_;
  const KivMap<MemorySegment, int>& map = a.map;
  a.nodes.reserve(a.uniq.size());
  for (KivMap<MemorySegment, int>::ConstIterator it = map.begin(); it != map.end(); ++it) {
    HuffNode node;
    node.index = it.value();
    node.count = a.uniq[node.index].count;
    a.nodes.qAppend(node);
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

bool MemCompress::readBinaryLengthStat(IBinStream* is, int L, int& number) {
  if (L < 8) {
    unsigned char v;
    if (!is->read1(v)) return false;
    number = v;
    return true;
  }
  if (L <= 15) {
    unsigned short v;
    if (!is->read2(v)) return false;
    number = v;
    return true;
  }
  return is->read4(number);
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
// At most 7 bits wait in the accumulator when a code of at most 24 is added.
unsigned char* MemCompress::writeBitStream(unsigned char* out) const {
  const Analysis& a = *a_;
  const KivMap<MemorySegment, int>& map = a.map;
  uint32_t acc = 0;
  int pending = 0;
  for (int i = 0; i < a.count; ++i) {
    MemorySegment seg;
    seg.p = a.data + static_cast<uint64_t>(i) * a.stride;
    seg.n = a.n;
    const UniqRecord& u = a.uniq[map.find(seg).value()];
    acc = (acc << u.codeLength) | u.code;
    pending += u.codeLength;
    while (pending >= 8) {
      *out++ = static_cast<unsigned char>(acc >> (pending - 8));
      pending -= 8;
    }
  }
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

bool MemCompress::decompress(const KivString& block, int count, void* dst, unsigned long n,
                             unsigned long stride, unsigned long width) {
  if (count == 0) return true;
  return decompress(reinterpret_cast<const unsigned char*>(block.data()), count, dst, n, stride,
                    width, static_cast<unsigned long>(block.length()), nullptr);
}

bool MemCompress::decompress(const unsigned char* block, int count, void* dst, unsigned long n,
                             unsigned long stride, unsigned long width, unsigned long blockLength,
                             void*) {
  if (count <= 0 || block == nullptr || dst == nullptr || !validShape(n, width)) return false;
  if (blockLength > static_cast<unsigned long>(INT64_MAX)) return false;
  if (stride == 0) stride = n;
  unsigned char* out = static_cast<unsigned char*>(dst);
  IBinStream in(reinterpret_cast<const char*>(block), static_cast<int64_t>(blockLength));
  unsigned char form = 0, lmax = 0;
  if (!in.read1(form)) return false;
  if (form == PlainForm) return copyPlain(block + 1, blockLength - 1, count, out, n, stride);
  if (form != CompressedForm) return false;
  if (!in.read1(lmax) || lmax > MaxCodeLength) return false;
  CodeTable table;
  if (!readCodeTable(in, lmax, count, table)) return false;

  uint64_t left = static_cast<uint64_t>(in.bytesLeft());
  if (left / static_cast<uint64_t>(table.distinct) < n) return false;
  const unsigned char* records = block + in.position();
  uint64_t recordBytes = static_cast<uint64_t>(table.distinct) * n;
  if (lmax == 0) {
    for (int i = 0; i < count; ++i) memcpy(out + static_cast<uint64_t>(i) * stride, records, n);
    return true;
  }
  return decodeRecords(table, records, records + recordBytes, left - recordBytes, count, out, n,
                       stride);
}
