// ZdbFP_VS: the 1536-bit fingerprints of one column of a ZDB file as a
// vector set with Tanimoto dissimilarities. The fingerprints are copied
// once into a temporary chunk store and read back from there, so that only
// one buffer of them is held in memory whatever the file's length; the
// bit statistics and the two hashing passes of the bit-space index read the
// store sequentially.
#ifndef VKB_LEARN_CLUSTER_ZDBFPSET_H
#define VKB_LEARN_CLUSTER_ZDBFPSET_H

#include <cstdint>
#include <cstdio>

#include "learn/cluster/progress.h"
#include "learn/data/vectorset.h"
#include "tables/indexed/chunkymemory.h"

class BitSpaceIndex;
class VekTableEssence;

class ZdbFP_VS : public VectorSet {
public:
  enum : int {
    kBits = 1536,
    kWords = 48,
    kChunk = 192,
    kBuffer = 1920000,
    kOffset = 5,        // added to the union count of the Tanimoto distance
    kReadStep = 1000    // rows between progress steps while reading
  };

  explicit ZdbFP_VS(ProgressFn progress);
  ~ZdbFP_VS() override;

  // Copies the first logical-vector column of the file into the store: one
  // chunk per row, shorter fingerprints padded with zero bits. False for a
  // layout without such a column, a row without a bit set or with more
  // than 1536 bits, a read error, rows other than the row index counts, or
  // a store that cannot be made.
  bool init(FILE* file, VekTableEssence& layout);

  double diss(int i, int j) const override;
  void fillDissRow(int i, double* row, int start, int count) const override;
  void fillDissRow(int i, float* row, int start, int count) const override;
  void accelerateDiss(bool on) override;

  // Per bit, the vectors that have it set; null when the store fails.
  NumVector<long> countBits();
  // Twelve segments of 128 bits.
  NumVector<int> lengthArray() const;
  // The first-level hash of every vector, filling index when given; null
  // on failure.
  NumVector<int> hashes(BitSpaceIndex* index);
  // The second-level hash of every vector (-1 outside split cells) with an
  // index and the result of hashes; null on failure.
  NumVector<int> hashes2(BitSpaceIndex& index, const NumVector<int>& first);

  // The number of chunks the store holds.
  int stored() const { return chunks; }

private:
  // fillDissRow for either element type.
  template <class T>
  void dissRow(int i, T* row, int start, int count) const;
  // The words of vector j through the store's buffer, read in runs of a
  // buffer so that rising j cost one read per buffer; null past the store.
  const uint32_t* chunkAt(int j) const;
  // The words of vector i copied out without moving the buffer.
  bool wordsOf(int i, uint32_t* out) const;
  // Positions the store at chunk 0 for a whole pass.
  bool rewind();
  double tanimoto(const uint32_t* a, int wa, const uint32_t* b, int wb) const;

  mutable ChunkyMemory store;
  NumVector<int> bitWeights;
  ProgressFn progress;
  int chunks = 0;
  mutable int windowFirst = -1;  // chunk number at the start of the buffer
  mutable int windowCount = 0;
};

class KivString;
// find zdb <file> center [k]: k centres (fewer fingerprints lower k) of the
// file's fingerprints in a new table with the tree, "entry", "hash",
// "hash2" and the tree order, and the per-bit table "<name>_W". 0 after the
// message when the fingerprints cannot be read or hashed, else 1 (also when
// the clustering gives no tree).
int vkFindZdbCenters(FILE* file, VekTableEssence& layout, const KivString& fileName, int centers);

#endif
