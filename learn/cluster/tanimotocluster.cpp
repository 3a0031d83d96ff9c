// TanimotoCluster and its fingerprint sources: the passes over a source,
// segment hashing, group statistics and centres, the tree of the centres,
// its expansion into member trees, and the representatives.
#include "learn/cluster/tanimotocluster.h"

#include <limits>
#include <string>

#include "learn/cluster/cluster.h"
#include "learn/data/vectorset.h"

// Groups fingerprints by a segment hash and clusters the group centres instead of the fingerprints
// themselves. makeTree runs two passes over the source: the first fills stats, from which
// initGroups derives segment lengths and averages, and the second hashes each fingerprint into
// groups. The tree's entry i is the i-th group in listFolders, and expandToFullTree and
// taxonEntries rely on that same numbering. Both therefore need the groups, and taxonEntries also
// the segment averages, just as makeTree left them. Each pass goes through reset and then next
// until it returns false.
double FpTanimotoDistance(const KivBitSet& a, const KivBitSet& b) { return TanimotoDistance(a, b, 5); }

// A null progress function makes the pass silent; the source is rewound before its size is asked
// for.
void ChemicalDBInterface::reset(ProgressFn p, const KivString& title) {
  counter = 0;
  progress = p;
  reset_v();
  if (progress) progress(title.isNull() ? "" : title.c_str(), estimateSize());
}

// The first step reports 0, as counter rises afterwards. A stop request discards the fingerprint
// just fetched and sends no closing newline, and the caller sees the same false as at the end.
bool ChemicalDBInterface::next(int* id, KivBitSet* bits) {
  const bool ok = next_v(id, bits);
  if (progress) {
    if (ok) {
      if (progress(".", counter)) return false;
    } else {
      progress("\n", -1);
    }
  }
  counter++;
  return ok;
}

int ChemSetInterface::exactSize() const { return set ? set->nofVectors : 0; }

bool ChemSetInterface::next_v(int* id, KivBitSet* bits) {
  if (!set || cursor >= set->nofVectors) return false;
  if (id) *id = cursor;
  if (bits) {
    // A missing vector is delivered as an empty bit set, so the pass goes on and ids stay equal to
    // indices.
    const KivBitSet* v = set->getVector(cursor);
    *bits = v ? *v : KivBitSet();
  }
  cursor++;
  return true;
}

// Leaves *bits untouched when the id is out of range or the vector is missing.
void ChemSetInterface::getById(int id, KivBitSet* bits) const {
  if (!bits || id < 0 || id >= exactSize()) return;
  const KivBitSet* v = set->getVector(id);
  if (v) *bits = *v;
}

// Does not clear members; initGroups gets empty lists by assigning fresh GroupStats first.
void TanimotoCluster::GroupStats::uInit(int nBits) {
  bitCounts = NumVector<int>(nBits > 0 ? nBits : 0, 0);
  count = 0;
}

// Bits beyond bitCounts are ignored, yet the fingerprint still counts. Bit 37, for example, is bit
// 5 of word 1.
void TanimotoCluster::GroupStats::updateStats(const KivBitSet& bits) {
  int* c = bitCounts.refData();
  const int n = bits.size() < bitCounts.size() ? bits.size() : bitCounts.size();
  const uint32_t* w = bits.data();
  for (int i = 0; i < n && w; i++)
    if ((w[i >> 5] >> (i & 31)) & 1u) c[i]++;
  count++;
}

// For the profile, which the constructor starts with no bits at all: updateStats alone would never
// count any.
void TanimotoCluster::GroupStats::safeUpdateStats(const KivBitSet& bits) {
  if (bitCounts.size() != bits.size()) {
    NumVector<int> sized(bits.size(), 0);
    int* p = sized.refData();
    for (int i = 0; i < bits.size() && i < bitCounts.size(); i++) p[i] = bitCounts[i];
    bitCounts = sized;
  }
  updateStats(bits);
}

// With 5 fingerprints a bit needs 3 of them, with 4 it needs 2. For an empty group the test is 0
// >= 0 and sets every bit, so calcCenters is given the non-empty groups from listFolders.
KivBitSet TanimotoCluster::GroupStats::calcCenter() const {
  KivBitSet c(bitCounts.size());
  for (int i = 0; i < bitCounts.size(); i++)
    if (bitCounts[i] >= 0.5 * count) c.setBit(i);
  return c;
}

TanimotoCluster::TanimotoCluster(ProgressFn p) : progress(p) { stats.uInit(0); }

// Spreads n bits over 12 segments whose lengths differ by at most one, the short ones first: 1024
// bits give 8 segments of 85 and 4 of 86, together 680 + 344.
void TanimotoCluster::initSegments(int n) {
  nSegments = 12;
  segmentLength = n / 12;
  nShortSegments = 12 * (segmentLength + 1) - n;
}

// Average number of set bits per segment and fingerprint: bit counts 3, 1 and 2 over 4
// fingerprints give 1.5. An empty profile returns zeros instead of dividing by zero.
NumVector<double> TanimotoCluster::segmentAvgWeights(const GroupStats& s) const {
  NumVector<double> avg(nSegments > 0 ? nSegments : 0, 0.0);
  if (s.count == 0) return avg;
  const double f = 1.0 / s.count;
  double* a = avg.refData();
  int bit = 0;
  for (int k = 0; k < nSegments && bit < s.bitCounts.size(); k++) {
    double sum = 0;
    const int end = bit + segmentLengthOf(k);
    for (; bit < end && bit < s.bitCounts.size(); bit++) sum += s.bitCounts[bit];
    a[k] = sum * f;
  }
  return avg;
}

// The result indexes groups directly, so it must stay below 1 << nSegments; the limit of 31 keeps
// the shift inside an int. An empty fingerprint hashes to 0.
int TanimotoCluster::hashGroup(const KivBitSet& bits) const {
  if (nSegments < 1 || nSegments > 31) return 0;
  const uint32_t* w = bits.data();
  int hash = 0;
  int bit = 0;
  for (int k = 0; k < nSegments && bit < bits.size() && w; k++) {
    const int end = bit + segmentLengthOf(k) < bits.size() ? bit + segmentLengthOf(k) : bits.size();
    int set = end > bit ? BitWeightFromTo(bits.size(), w, bit, end - 1) : 0;
    // At an average of 1.5 two set bits turn the hash bit on and one does not. Where the average
    // is 0 the bit is on for every fingerprint that reaches the segment.
    if (k < segmentAverages.size() && static_cast<double>(set) >= segmentAverages[k]) hash |= 1 << k;
    bit = end;
  }
  return hash;
}

// Call it once the profile is complete: the averages are fixed here, and hashGroup compares
// against them in every later pass.
bool TanimotoCluster::initGroups() {
  const int n = stats.bitCounts.size();
  initSegments(n);
  segmentAverages = segmentAvgWeights(stats);
  membersKept = false;
  groups.assign(static_cast<size_t>(1) << nSegments, GroupStats());
  // A run's member lists start empty: an expansion needs those of one run.
  for (GroupStats& g : groups) g.uInit(n);
  nClustered = 0;
  return stats.count > 0;
}

// Ascending hash order; a group's place in this list is its row in the distance matrix and its
// entry number in the tree.
NumVector<int> TanimotoCluster::listFolders() const {
  NumVector<int> folders(0);
  for (size_t h = 0; h < groups.size(); h++)
    if (groups[h].count != 0) folders.append(static_cast<int>(h));
  return folders;
}

GVector<KivBitSet> TanimotoCluster::calcCenters(const NumVector<int>& folders) const {
  GVector<KivBitSet> centres(folders.size());
  for (int i = 0; i < folders.size(); i++) centres.r(i) = groups[static_cast<size_t>(folders[i])].calcCenter();
  return centres;
}

UMatrix<float> TanimotoCluster::distanceMatrix(const NumVector<int>& folders) const {
  const int n = folders.size();
  UMatrix<float> m(n, n, 0.0f);
  GVector<KivBitSet> c = calcCenters(folders);
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++) {
      const float d = static_cast<float>(FpTanimotoDistance(c[i], c[j]));
      m.refRowData(i)[j] = d;
      m.refRowData(j)[i] = d;
    }
  return m;
}

DMatrixCluster* TanimotoCluster::makeTree(ChemicalDBInterface& source, bool keepMembers) {
  KivBitSet bits;
  source.reset(progress, KivString("Profiling database"));
  while (source.next(nullptr, &bits)) stats.safeUpdateStats(bits);
  initGroups();
  nClustered = 0;
  // Has to follow initGroups, which clears the flag.
  if (keepMembers) membersKept = true;
  source.reset(progress, KivString("Clustering"));
  int id = 0;
  while (source.next(&id, &bits)) {
    const int h = hashGroup(bits);
    GroupStats& g = groups[static_cast<size_t>(h)];
    g.updateStats(bits);
    if (keepMembers) g.members.append(id);
    nClustered++;
  }
  const NumVector<int> folders = listFolders();
  const UMatrix<float> matrix = distanceMatrix(folders);
  DMatrixCluster* tree = new DMatrixCluster(IndexTreeRoot::Cluster);
  if (!tree->setMatrix(&matrix) || !tree->clusterize(DMatrixCluster::UPGMA, progress)) {
    delete tree;
    return nullptr;
  }
  return tree;
}

// Works in place on a tree from makeTree, whose entries are still group numbers.
bool TanimotoCluster::expandToFullTree(DMatrixCluster& tree, ChemicalDBInterface& source) const {
  const NumVector<int> folders = listFolders();
  if (!membersKept) return false;
  for (int i = 0; i < folders.size(); i++) {
    ClusterTree* leaf = tree.firstTreeForEntry(i);
    if (!leaf) return false;
    const NumVector<int>& members = groups[static_cast<size_t>(folders[i])].members;
    const int m = members.size();
    if (m == 0) return false;
    // A group of one needs no subtree: its leaf just trades the group number for the member's id.
    if (m == 1) {
      leaf->index = members[0];
      continue;
    }
    UpperMatrix upper;
    if (!upper.alloc(m)) return false;
    if (source.hasRandomAccess()) {
      std::vector<KivBitSet> fps(static_cast<size_t>(m));
      for (int j = 0; j < m; j++) source.getById(members[j], &fps[static_cast<size_t>(j)]);
      for (int j = 0; j < m; j++)
        for (int k = j + 1; k < m; k++)
          upper.at(j, k) = static_cast<float>(FpTanimotoDistance(fps[static_cast<size_t>(j)], fps[static_cast<size_t>(k)]));
    }
    NumVector<int> nearest;
    ClusterTree* sub = DMatrixCluster::clusterize_h(DMatrixCluster::UPGMA, m, &upper, nearest, nullptr, members);
    if (!sub) return false;
    // The group leaf becomes the subtree's root by taking over its contents, so the parent's
    // pointer to it stays valid. The emptied node gives up its children before it is deleted.
    leaf->left = sub->left;
    leaf->right = sub->right;
    leaf->index = sub->index;
    leaf->distance = sub->distance;
    sub->left = nullptr;
    sub->right = nullptr;
    delete sub;
  }
  // Entries are now source ids rather than groups, so the tree is set up again with the source's
  // size.
  return tree.setNewTree(tree.root, source.exactSize(), NumVector<int>());
}

// Runs a further pass and hashes again, so it works without kept members. A group keeps -1 if the
// pass stops before one of its members comes up.
NumVector<int> TanimotoCluster::taxonEntries(ChemicalDBInterface& source) const {
  const NumVector<int> folders = listFolders();
  const GVector<KivBitSet> centres = calcCenters(folders);
  std::vector<double> best(static_cast<size_t>(folders.size()), std::numeric_limits<double>::infinity());
  NumVector<int> chosen(folders.size(), -1);
  std::vector<int> position(groups.size(), -1);
  // Inverse of folders: with folders {3, 70}, position[70] is 1 and unused hashes stay -1.
  for (int i = 0; i < folders.size(); i++) position[static_cast<size_t>(folders[i])] = i;
  source.reset(progress, KivString("Extracting representatives"));
  KivBitSet bits;
  int id = 0;
  while (source.next(&id, &bits)) {
    const int h = hashGroup(bits);
    const int p = h >= 0 && h < static_cast<int>(position.size()) ? position[static_cast<size_t>(h)] : -1;
    if (p < 0) continue;
    const double d = FpTanimotoDistance(bits, centres[p]);
    // The strict comparison lets the earliest fingerprint win a tie.
    if (d < best[static_cast<size_t>(p)]) {
      best[static_cast<size_t>(p)] = d;
      chosen.r(p) = id;
    }
  }
  return chosen;
}

// Prints one line per group, empty ones included, so 4096 lines once initGroups has run.
KivString TanimotoCluster::toString() const {
  std::string s = std::to_string(stats.count) + " {";
  for (int k = 0; k < segmentAverages.size(); k++) {
    if (k) s += ",";
    s += ftoa(segmentAverages[k]).c_str();
  }
  s += "}\n";
  for (size_t h = 0; h < groups.size(); h++) {
    s += std::to_string(h) + ":" + std::to_string(groups[h].count) + "  " +
         groups[h].calcCenter().toString(nullptr, nullptr).c_str() + "\n";
  }
  return KivString(s.c_str());
}
