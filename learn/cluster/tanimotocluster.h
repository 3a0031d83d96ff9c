// Tanimoto clustering of a large source of fingerprints in passes: a
// profile of how often each bit is set, then a 12-bit hash per fingerprint
// (one bit per segment: at least the average number of set bits there)
// that sorts it into one of 4096 groups with their bit statistics; the
// majority-bit centres of the groups are clustered by UPGMA over their
// Tanimoto distances. Group leaves can be expanded into trees of their
// members, and each group's member nearest its centre picked. The sources
// deliver fingerprints one by one (ChemSetInterface: a set held in memory).
#ifndef VKB_LEARN_CLUSTER_TANIMOTOCLUSTER_H
#define VKB_LEARN_CLUSTER_TANIMOTOCLUSTER_H

#include <vector>

#include "base/values/gvector.h"
#include "base/values/kivbitset.h"
#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "base/values/umatrix.h"
#include "learn/cluster/progress.h"

class DMatrixCluster;
template <class T>
class PatternSet;

// Tanimoto distance with offset 5, the distance of every pass here.
double FpTanimotoDistance(const KivBitSet& a, const KivBitSet& b);

class ChemicalDBInterface {
public:
  ChemicalDBInterface() = default;
  ChemicalDBInterface(const ChemicalDBInterface&) = delete;
  ChemicalDBInterface& operator=(const ChemicalDBInterface&) = delete;
  virtual ~ChemicalDBInterface() {}

  virtual int estimateSize() const { return 0; }
  virtual void reset_v() = 0;
  virtual bool next_v(int* id, KivBitSet* bits) = 0;
  virtual bool hasRandomAccess() const { return false; }
  virtual int exactSize() const { return 0; }
  virtual void getById(int, KivBitSet*) const {}

  // Starts a pass: the progress line titled with the estimated size.
  void reset(ProgressFn p, const KivString& title);
  // The next fingerprint; false at the end or when the progress function
  // asks to stop.
  bool next(int* id, KivBitSet* bits);

  ProgressFn progress = nullptr;
  int counter = 0;
};

// The vectors of a pattern set of bit sets, ids their indices; not owned.
class ChemSetInterface : public ChemicalDBInterface {
public:
  explicit ChemSetInterface(const PatternSet<KivBitSet>* vectors) : set(vectors) {}

  int estimateSize() const override { return exactSize(); }
  void reset_v() override { cursor = 0; }
  bool next_v(int* id, KivBitSet* bits) override;
  bool hasRandomAccess() const override { return true; }
  int exactSize() const override;
  void getById(int id, KivBitSet* bits) const override;

  const PatternSet<KivBitSet>* set;
  int cursor = 0;
};

class TanimotoCluster {
public:
  struct GroupStats {
    NumVector<int> bitCounts;
    int count = 0;
    NumVector<int> members;

    void uInit(int nBits);
    void updateStats(const KivBitSet& bits);
    void safeUpdateStats(const KivBitSet& bits);
    // Bit i set when at least half of the fingerprints have it.
    KivBitSet calcCenter() const;
  };

  explicit TanimotoCluster(ProgressFn p = nullptr);

  // The UPGMA tree of the group centres (entry i: the i-th non-empty
  // group); null when the clustering fails. The caller owns it.
  DMatrixCluster* makeTree(ChemicalDBInterface& source, bool keepMembers);
  // Group leaves replaced by trees of their members; needs makeTree with
  // keepMembers.
  bool expandToFullTree(DMatrixCluster& tree, ChemicalDBInterface& source) const;
  // Per non-empty group, the id of its member nearest the centre.
  NumVector<int> taxonEntries(ChemicalDBInterface& source) const;

  bool initGroups();
  void initSegments(int nBits);
  int hashGroup(const KivBitSet& bits) const;
  NumVector<double> segmentAvgWeights(const GroupStats& s) const;
  NumVector<int> listFolders() const;
  GVector<KivBitSet> calcCenters(const NumVector<int>& folders) const;
  UMatrix<float> distanceMatrix(const NumVector<int>& folders) const;
  KivString toString() const;

  int nSegments = 0;
  int segmentLength = 0;
  int nShortSegments = 0;
  NumVector<double> segmentAverages;
  bool membersKept = false;
  GroupStats stats;
  int nClustered = 0;
  std::vector<GroupStats> groups;
  ProgressFn progress;

private:
  int segmentLengthOf(int k) const { return k < nShortSegments ? segmentLength : segmentLength + 1; }
};

#endif
