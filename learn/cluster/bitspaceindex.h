// BitSpaceIndex: cells of fingerprints sorted by a 12-bit hash that tells,
// segment by segment, whether a fingerprint has at least the file's
// average number of set bits; crowded cells are split once more by a
// second hash over the last half of each segment's bits against the cell's
// own averages. The static helpers cut bit ranges into segments and count.
#ifndef VKB_LEARN_CLUSTER_BITSPACEINDEX_H
#define VKB_LEARN_CLUSTER_BITSPACEINDEX_H

#include <cstdint>

#include "base/values/gvector.h"
#include "base/values/numvector.h"

class KivBitSet;

class BitSpaceIndex {
public:
  struct Cell {
    NumVector<int> members;     // vector indices in the order added
    GVector<Cell> subCells;     // kept empty
    NumVector<long> bitCounts;  // per bit, the members with it set
  };

  // Cells whose members exceed this are split by the second hash.
  static constexpr int kSplitAbove = 500;

  // nGroups lengths covering nBits as equally as possible, shorter first.
  static NumVector<int> lengthArray(int nBits, int nGroups);
  // Per bit, the 1-based number of its group.
  static NumVector<int> splitMask(const NumVector<int>& lengths);
  // Per group, its bits' counts summed over total; null for total < 0 or
  // counts that end before the last group.
  static NumVector<double> groupAverages(int64_t total, const NumVector<long>& counts, const NumVector<int>& lengths);
  // Set bits per group of consecutive bits; false when a group starts past
  // the end of bits (out keeps what was counted).
  static bool weightsForGroups(const KivBitSet& bits, const NumVector<int>& lengths, NumVector<int>& out);
  // The same over raw words of nBits bits.
  static bool weightsForGroups(const uint32_t* words, int nBits, const NumVector<int>& lengths, NumVector<int>& out);
  // Set bits per segment named by mask (0: in none).
  static bool weightsForMask(const KivBitSet& bits, const NumVector<int>& mask, int nSegments, NumVector<int>& out);
  static bool weightsForMask(const uint32_t* words, int nBits, const NumVector<int>& mask, int nSegments,
                             NumVector<int>& out);
  // Bit k set when weight k is at least average k.
  static int groupHash(const NumVector<int>& weights, const NumVector<double>& averages);

  // Empties 2^nSegments cells and builds the mask; a count outside 1..30
  // does nothing.
  void init(int nBits, int nSegments);
  void addToCell(int cell, int vector, const KivBitSet& bits);
  void addToCell(int cell, int vector, const uint32_t* words, int nBits);
  // The second-level mask of a cell (each segment's first half dropped)
  // and, through weights, a member's expected set bits per kept segment.
  NumVector<int> cellSplitMask(int cell, NumVector<double>* weights) const;

  int64_t total = 0;
  NumVector<long> bitCounts;
  NumVector<int> mask;
  GVector<Cell> cells;
  int nSegments = 0;
};

#endif
