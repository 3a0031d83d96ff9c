// ZdbFP_VS: reading a fingerprint column into the chunk store, Tanimoto
// dissimilarities (with per-vector bit counts while a clustering runs),
// bit statistics, and the two hashing passes of the bit-space index.
#include "learn/cluster/zdbfpset.h"

#include <unistd.h>  // for pread

#include <cstring>
#include <string>

#include "base/values/kivbitset.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "engine/shell/interp/messages.h"
#include "learn/cluster/bitspaceindex.h"
#include "tables/indexed/vekzdb.h"
#include "tables/indexed/zdb.h"

namespace zdbfpset {

inline int popcount(uint32_t w) { return __builtin_popcount(w); }

}  // namespace zdbfpset

ZdbFP_VS::ZdbFP_VS(ProgressFn p) : bitWeights(), progress(p) {}

ZdbFP_VS::~ZdbFP_VS() { bitWeights = NumVector<int>(); }

// Copies row by row into the store and opens it for reading only after the whole copy has been
// checked. Once writeBegin has succeeded, every way out goes through writeEnd.
bool ZdbFP_VS::init(FILE* file, VekTableEssence& layout) {
  if (layout.columns.size() < 1 || !file) return false;
  const int column = layout.findColumnByType(KV_LVector);
  if (column < 0) return false;
  if (!store.setSizes(kChunk, kBuffer)) return false;
  nofVectors = layout.index.count();
  if (!store.writeBegin()) return false;
  windowFirst = -1;
  chunks = 0;
  if (progress) progress("Reading data", nofVectors);
  if (!layout.begin(file)) {
    store.writeEnd();
    if (progress) progress("\n", -1);
    return false;
  }
  bool ok = true;
  bool fits = true;
  KivString buffer;
  uint32_t words[kWords];
  for (int r = 0; layout.readNextRow(file, &ok, buffer); r++) {
    if (progress && r % kReadStep == 0) progress(".", r);
    const ColumnPack* c = layout.columns[column].get();
    KivVariant value = c && c->hasValue ? c->getAsVariant_v() : KivVariant();
    bool converted = false;
    KivBitSet bits = value.toBitVector(&converted);
    // A row that does not convert, or is wider than a chunk, ends the copy. The flag carries the
    // failure past the loop, so that the store is still closed for writing before false is
    // returned.
    if (!converted || bits.size() > kBits) {
      fits = false;
      break;
    }
    // Cleared for every row: a short fingerprint would otherwise keep the tail of the row before
    // it and gain bits it does not have.
    std::memset(words, 0, sizeof words);
    if (bits.size() > 0 && bits.data()) std::memcpy(words, bits.data(), sizeof(uint32_t) * static_cast<size_t>(bits.nWords()));
    if (!store.writeChunks(1, reinterpret_cast<const unsigned char*>(words))) {
      fits = false;
      break;
    }
    chunks++;
  }
  const bool written = store.writeEnd();
  if (progress) progress("\n", -1);
  // The passes read as many chunks as there are vectors: a file whose rows
  // differ from its index would send them past the store.
  if (!fits || !ok || !written || chunks != nofVectors) return false;
  return store.readBegin();
}

// The buffer is a window on the store, chunks windowFirst to windowFirst + windowCount - 1. With
// 1920000 bytes of buffer and 192 per chunk a full window has 10000 chunks, so after a window from
// 0 the request for j = 10000 reloads from there. The pointer returned holds only until the buffer
// moves again.
const uint32_t* ZdbFP_VS::chunkAt(int j) const {
  if (j < 0 || j >= chunks) return nullptr;
  if (windowFirst < 0 || j < windowFirst || j >= windowFirst + windowCount) {
    // Invalidated before the read: if readFrom fails, the old window numbers must not be matched
    // with whatever the buffer then holds.
    windowFirst = -1;
    if (!store.readFrom(j, -1)) return nullptr;
    windowFirst = j;
    // Taken from the bytes really held, since the last window of the store can be shorter than a
    // full one.
    windowCount = store.buffer.length() / kChunk;
  }
  return reinterpret_cast<const uint32_t*>(store.buffer.data() + static_cast<size_t>(j - windowFirst) * kChunk);
}

bool ZdbFP_VS::wordsOf(int i, uint32_t* out) const {
  if (i < 0 || i >= chunks || !store.readFile) return false;
  if (windowFirst >= 0 && i >= windowFirst && i < windowFirst + windowCount) {
    std::memcpy(out, store.buffer.data() + static_cast<size_t>(i - windowFirst) * kChunk, kChunk);
    return true;
  }
  // One chunk by position, leaving the buffer and the stream's position as
  // they are: the other side of a pair runs on through the buffer.
  const off_t at = static_cast<off_t>(i) * kChunk;
  // The chunk's byte position is its number times 192, so chunk 3 starts at 576. A short read
  // counts as a failure.
  return pread(fileno(store.readFile), out, kChunk, at) == kChunk;
}

bool ZdbFP_VS::rewind() {
  // A pass with readNextChunk changes the buffer without keeping the window numbers up to date, so
  // they are dropped here and dropped again when the pass ends. An empty store gives false.
  windowFirst = -1;
  return chunks > 0 && store.readFrom(0, -1);
}

// The distance is (wa + wb - 2 both) / (wa + wb - both + 5). With 60 and 50 bits set and 40 in
// common that is 30 / 75 = 0.4. The offset keeps the divisor positive, so two empty fingerprints
// have distance 0. Without cached bit counts wa and wb are ignored and TanimotoDistance does the
// whole work.
double ZdbFP_VS::tanimoto(const uint32_t* a, int wa, const uint32_t* b, int wb) const {
  if (bitWeights.isNull()) return TanimotoDistance(kWords, a, b, kOffset);
  int both = 0;
  for (int k = 0; k < kWords; k++) both += zdbfpset::popcount(a[k] & b[k]);
  const long long num = static_cast<long long>(wa) + wb - 2LL * both;
  const long long den = static_cast<long long>(wa) + wb - both + kOffset;
  return static_cast<double>(num) / static_cast<double>(den);
}

double ZdbFP_VS::diss(int i, int j) const {
  uint32_t a[kWords];
  // Vectors past the store are as far as they can be.
  if (!wordsOf(i, a)) return 1.0;
  // Vector i has been copied out first because this call may reload the buffer, which would pull a
  // pointer to i away.
  const uint32_t* b = chunkAt(j);
  if (!b) return 1.0;
  const bool weighted = !bitWeights.isNull();
  return tanimoto(a, weighted ? bitWeights[i] : 0, b, weighted ? bitWeights[j] : 0);
}

// The row is indexed by vector number, not from zero: start = 100 and count = 50 write row[100] to
// row[149]. If vector i cannot be read the whole range becomes 1.0.
template <class T>
void ZdbFP_VS::dissRow(int i, T* row, int start, int count) const {
  uint32_t a[kWords];
  const bool have = wordsOf(i, a);
  const bool weighted = !bitWeights.isNull();
  const int wa = weighted && have ? bitWeights[i] : 0;
  for (int k = start; k < start + count; k++) {
    const uint32_t* b = have ? chunkAt(k) : nullptr;
    row[k] = static_cast<T>(b ? tanimoto(a, wa, b, weighted ? bitWeights[k] : 0) : 1.0);
  }
}

void ZdbFP_VS::fillDissRow(int i, double* row, int start, int count) const { dissRow(i, row, start, count); }
void ZdbFP_VS::fillDissRow(int i, float* row, int start, int count) const { dissRow(i, row, start, count); }

// Caches the bit count of each vector, which switches tanimoto to its short form with a single
// count per word pair. The cache is replaced only after a complete pass; a failed read leaves the
// earlier state, and distances still come out.
void ZdbFP_VS::accelerateDiss(bool on) {
  if (!on) {
    bitWeights = NumVector<int>();
    return;
  }
  if (!rewind()) return;
  NumVector<int> w(nofVectors, 0);
  int* p = w.refData();
  for (int i = 0; i < nofVectors; i++) {
    const uint32_t* c = static_cast<const uint32_t*>(store.readNextChunk());
    if (!c) return;
    p[i] = BitWeight(kWords, c);
  }
  windowFirst = -1;
  bitWeights = w;
}

NumVector<long> ZdbFP_VS::countBits() {
  NumVector<long> counts(kBits, 0L);
  if (!rewind()) return NumVector<long>();
  long* n = counts.refData();
  if (progress) progress("Bit statistics", nofVectors);
  for (int i = 0; i < nofVectors; i++) {
    if (progress && !(i & 512)) progress(".", i);
    const uint32_t* c = static_cast<const uint32_t*>(store.readNextChunk());
    if (!c) {
      windowFirst = -1;
      if (progress) progress("\n", -1);
      return NumVector<long>();
    }
    // Each turn handles the lowest set bit and then clears it, so the cost follows the bits set.
    // In word 2 the value 1010 binary raises the counts of bits 65 and 67.
    for (int w = 0; w < kWords; w++)
      for (uint32_t bits = c[w]; bits; bits &= bits - 1) n[32 * w + __builtin_ctz(bits)]++;
  }
  windowFirst = -1;
  if (progress) progress("\n", -1);
  return counts;
}

NumVector<int> ZdbFP_VS::lengthArray() const { return BitSpaceIndex::lengthArray(kBits, 12); }

// Needs two passes over the store: the group averages that groupHash compares with come from the
// counts of all vectors, so they must be complete before the first vector is hashed.
NumVector<int> ZdbFP_VS::hashes(BitSpaceIndex* index) {
  NumVector<int> result(nofVectors > 0 ? nofVectors : 0, 0);
  const NumVector<int> lengths = lengthArray();
  NumVector<long> counts = countBits();
  if (counts.isNull()) return NumVector<int>();
  if (index) {
    index->total = nofVectors;
    index->bitCounts = counts;
  }
  const NumVector<double> averages = BitSpaceIndex::groupAverages(nofVectors, counts, lengths);
  std::string line = "{";
  for (int k = 0; k < averages.size(); k++) {
    if (k) line += ",";
    line += ftoa(averages[k]).c_str();
  }
  line += "}";
  wrou("Cen: %s\n", line.c_str());
  if (index) index->init(kBits, 12);
  if (!rewind()) return NumVector<int>();
  if (progress) progress("Indexing vector space", nofVectors);
  int* out = result.refData();
  NumVector<int> w;
  for (int i = 0; i < nofVectors; i++) {
    if (progress && !(i & 512)) progress(".", i);
    const uint32_t* c = static_cast<const uint32_t*>(store.readNextChunk());
    // Cells filled so far stay in index when this fails, so after a null result the index must not
    // be used.
    if (!c || !BitSpaceIndex::weightsForGroups(c, kBits, lengths, w)) {
      windowFirst = -1;
      if (progress) progress("\n", -1);
      return NumVector<int>();
    }
    const int h = BitSpaceIndex::groupHash(w, averages);
    out[i] = h;
    if (index) index->addToCell(h, i, c, kBits);
  }
  windowFirst = -1;
  if (progress) progress("\n", -1);
  return result;
}

NumVector<int> ZdbFP_VS::hashes2(BitSpaceIndex& index, const NumVector<int>& first) {
  NumVector<int> result(nofVectors > 0 ? nofVectors : 0, -1);
  const int nCells = index.cells.size();
  GVector<NumVector<int> > masks(nCells);
  GVector<NumVector<double> > weights(nCells);
  for (int h = 0; h < nCells; h++) {
    // A cell with exactly kSplitAbove members is not split. Its mask stays null, which is how the
    // pass below recognises the vectors that keep -1.
    if (index.cells[h].members.size() <= BitSpaceIndex::kSplitAbove) continue;
    NumVector<double> w;
    masks.r(h) = index.cellSplitMask(h, &w);
    weights.r(h) = w;
  }
  if (progress) progress("The Second Indexing of the vector space", nofVectors);
  if (!rewind()) {
    if (progress) progress("\n", -1);
    return NumVector<int>();
  }
  int* out = result.refData();
  NumVector<int> w;
  for (int i = 0; i < nofVectors; i++) {
    if (progress && !(i & 512)) progress(".", i);
    // Read before the test for a split cell: skipping the read for unsplit vectors would put the
    // store out of step with i.
    const uint32_t* c = static_cast<const uint32_t*>(store.readNextChunk());
    if (!c) {
      windowFirst = -1;
      if (progress) progress("\n", -1);
      return NumVector<int>();
    }
    const int h = i < first.size() ? first[i] : -1;
    if (h < 0 || h >= nCells || masks[h].isNull()) continue;
    if (!BitSpaceIndex::weightsForMask(c, kBits, masks[h], index.nSegments, w)) {
      windowFirst = -1;
      if (progress) progress("\n", -1);
      return NumVector<int>();
    }
    out[i] = BitSpaceIndex::groupHash(w, weights[h]);
  }
  windowFirst = -1;
  if (progress) progress("\n", -1);
  return result;
}
