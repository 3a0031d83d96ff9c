// BitSpaceIndex: segment lengths and masks, segment averages and weights,
// the hash of a weight vector, and the cells of an index.
#include "learn/cluster/bitspaceindex.h"

#include <vector>

#include "base/values/kivbitset.h"

namespace bitspaceindex {

// Cuts a bit range into segments, counts set bits per segment and turns the counts into a hash
// that picks a cell. Lengths from lengthArray feed splitMask, whose per-bit segment numbers drive
// weightsForMask; groupHash then compares the weights with averages from groupAverages. init must
// run before addToCell, because it creates the cells and the mask. Each cell keeps its members and
// per-bit counts, from which cellSplitMask derives a finer mask and the matching averages for a
// second hash.
inline bool bitAt(const uint32_t* words, int i) { return (words[i >> 5] >> (i & 31)) & 1u; }

}  // namespace bitspaceindex

NumVector<int> BitSpaceIndex::lengthArray(int nBits, int nGroups) {
  if (nGroups <= 0) return NumVector<int>(0);
  const int c = nBits / nGroups;
  // s is the number of groups that keep the shorter length c. For 10 bits in 4 groups c is 2 and s
  // is 4 * 3 - 10 = 2, giving 2, 2, 3, 3.
  const int s = nGroups * (c + 1) - nBits;
  NumVector<int> lengths(nGroups, c);
  int* p = lengths.refData();
  for (int k = s; k < nGroups; k++) p[k] = c + 1;
  return lengths;
}

NumVector<int> BitSpaceIndex::splitMask(const NumVector<int>& lengths) {
  int n = 0;
  for (int k = 0; k < lengths.size(); k++) n += lengths[k] > 0 ? lengths[k] : 0;
  NumVector<int> mask(n, 0);
  int* p = mask.refData();
  int at = 0;
  for (int k = 0; k < lengths.size(); k++)
    for (int j = 0; j < lengths[k]; j++) p[at++] = k + 1;
  return mask;
}

NumVector<double> BitSpaceIndex::groupAverages(int64_t total, const NumVector<long>& counts,
                                               const NumVector<int>& lengths) {
  if (total < 0) return NumVector<double>();
  NumVector<double> averages(lengths.size(), 0.0);
  if (total == 0) return averages;
  const double f = 1.0 / static_cast<double>(total);
  int first = 0;
  for (int k = 0; k < lengths.size(); k++) {
    // A group starting past the counts voids the whole result, whereas a last group that merely
    // runs over the end is summed as far as counts go.
    if (first >= counts.size()) return NumVector<double>();
    double sum = 0;
    for (int i = first; i < first + lengths[k] && i < counts.size(); i++) sum += static_cast<double>(counts[i]);
    averages.r(k) = sum * f;
    first += lengths[k];
  }
  return averages;
}

bool BitSpaceIndex::weightsForGroups(const uint32_t* words, int nBits, const NumVector<int>& lengths,
                                     NumVector<int>& out) {
  out = NumVector<int>(lengths.size(), 0);
  int* w = out.refData();
  int first = 0;
  for (int k = 0; k < lengths.size(); k++) {
    // out is already zeroed, so after an early false the groups not reached read 0.
    if (first >= nBits || !words) return false;
    const int end = first + lengths[k] < nBits ? first + lengths[k] : nBits;
    // The upper bound passed is inclusive, hence end - 1; an empty group must skip the call since
    // its range would be reversed.
    w[k] = lengths[k] > 0 ? BitWeightFromTo(nBits, words, first, end - 1) : 0;
    first += lengths[k];
  }
  return true;
}

bool BitSpaceIndex::weightsForGroups(const KivBitSet& bits, const NumVector<int>& lengths, NumVector<int>& out) {
  return weightsForGroups(bits.data(), bits.size(), lengths, out);
}

bool BitSpaceIndex::weightsForMask(const uint32_t* words, int nBits, const NumVector<int>& mask, int nSegments,
                                   NumVector<int>& out) {
  out = NumVector<int>(nSegments > 0 ? nSegments : 0, 0);
  int* w = out.refData();
  const int n = nBits < mask.size() ? nBits : mask.size();
  for (int i = 0; i < n && words; i++) {
    if (!bitspaceindex::bitAt(words, i)) continue;
    const int m = mask[i];
    if (m > 0 && m <= nSegments) w[m - 1]++;
  }
  return true;
}

bool BitSpaceIndex::weightsForMask(const KivBitSet& bits, const NumVector<int>& mask, int nSegments,
                                   NumVector<int>& out) {
  return weightsForMask(bits.data(), bits.size(), mask, nSegments, out);
}

int BitSpaceIndex::groupHash(const NumVector<int>& weights, const NumVector<double>& averages) {
  int hash = 0;
  // The limit of 31 keeps the shift off the sign bit. Weights 3, 1, 5 against averages 2.5, 1.5,
  // 5.0 set bits 0 and 2, so the hash is 5.
  for (int k = 0; k < weights.size() && k < averages.size() && k < 31; k++)
    if (static_cast<double>(weights[k]) >= averages[k]) hash |= 1 << k;
  return hash;
}

void BitSpaceIndex::init(int nBits, int n) {
  // Above 30 the cell count 1 << n would no longer fit an int.
  if (n < 1 || n > 30) return;
  nSegments = n;
  cells = GVector<Cell>(1 << n);
  mask = splitMask(lengthArray(nBits, n));
}

void BitSpaceIndex::addToCell(int cell, int vector, const uint32_t* words, int nBits) {
  if (cell < 0 || cell >= cells.size()) return;
  Cell& c = cells.r(cell);
  c.members.append(vector);
  // The first member fixes how many bits the cell counts; bits of later, longer vectors beyond
  // that are ignored.
  if (c.bitCounts.isNull()) c.bitCounts = NumVector<long>(nBits, 0L);
  long* counts = c.bitCounts.refData();
  const int n = nBits < c.bitCounts.size() ? nBits : c.bitCounts.size();
  for (int i = 0; i < n && words; i++)
    if (bitspaceindex::bitAt(words, i)) counts[i]++;
}

void BitSpaceIndex::addToCell(int cell, int vector, const KivBitSet& bits) {
  addToCell(cell, vector, bits.data(), bits.size());
}

NumVector<int> BitSpaceIndex::cellSplitMask(int cell, NumVector<double>* weights) const {
  if (weights) *weights = NumVector<double>(nSegments, 0.0);
  if (cell < 0 || cell >= cells.size()) return NumVector<int>();
  const Cell& c = cells[cell];
  const int n = c.members.size();
  const double f = n > 0 ? 1.0 / n : 0.0;
  NumVector<int> copy = mask;
  int* m = copy.refData();
  // The quota comes from the index-wide bitCounts, not the cell's. With 10 bits and 4 segments it
  // is 1.25 cut to 1, so the mask 1122333444 becomes 0102033044.
  const int quota = static_cast<int>(bitCounts.size() * 0.5 / (nSegments > 0 ? nSegments : 1));
  std::vector<int> left(static_cast<size_t>(nSegments > 0 ? nSegments : 0), quota);
  double* w = weights ? weights->refData() : nullptr;
  for (int i = 0; i < bitCounts.size() && i < copy.size(); i++) {
    const int s = m[i];
    if (s <= 0 || s > nSegments) continue;
    if (left[static_cast<size_t>(s - 1)] > 0) {
      m[i] = 0;
      left[static_cast<size_t>(s - 1)]--;
    } else if (w && i < c.bitCounts.size()) {
      // Dividing a bit's count by the member number gives its share of members; summed over the
      // kept bits this is the mean weight per segment.
      w[s - 1] += static_cast<double>(c.bitCounts[i]) * f;
    }
  }
  return copy;
}
