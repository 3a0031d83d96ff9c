// find zdb ... center: the fingerprints of a ZDB file hashed into the
// bit-space index and clustered into k centres by farthest-first traversal;
// the result table holds the tree, the entry numbers, both hashes and the
// tree order, and a second table the per-bit statistics.
#include <memory>

#include "base/io/kivdir.h"
#include "base/values/kivbitset.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vekenv.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "learn/cluster/bitspaceindex.h"
#include "learn/cluster/kcluster.h"
#include "learn/cluster/vkcluster.h"
#include "learn/cluster/zdbfpset.h"
#include "tables/indexed/vekzdb.h"
#include "tables/shell/pitem.h"
#include "tables/shell/tablefind.h"
#include "tables/shell/vektable.h"

namespace vkzdbcenters {

constexpr unsigned int kMadeByCommand = 0x100;
constexpr unsigned int kClusteredOptions = 0x1000;
constexpr unsigned int kTableHasTree = 0x4000;

// Gives back one reference instead of deleting outright: the set is freed when the count falls to
// zero and stays alive while another holder still counts it.
struct Drop {
  void operator()(ZdbFP_VS* v) const {
    if (v && --v->refCount <= 0) delete v;
  }
};

// Entry and bit numbers are one-based in the tables: n = 3 gives 1, 2, 3.
NumVector<int> counting(int n) {
  NumVector<int> v(n, 0);
  int* p = v.refData();
  for (int i = 0; i < n; i++) p[i] = i + 1;
  return v;
}

// The table of the centres; false after the message.
bool centreTable(const KivString& base, KCluster* kc, const NumVector<int>& first, const NumVector<int>& second,
                 int n, KivString* made) {
  // kc is owned here from the call on: the early returns delete it, and once the VekIndexTree has
  // been built on it a failed append deletes that item instead. The caller must not delete kc,
  // whatever the result.
  const KivString name = vkGetResultTableName(base, KivString());
  if (name.isNull()) {
    delete kc;
    return false;
  }
  VekTable table;
  table.makeInShell(name, n, false);
  if (table.isNull()) {
    delete kc;
    return wrer("cannot make table %s.", name.c_str()) != 0;
  }
  S_VATB* t = table.record();
  kc->options |= kClusteredOptions;
  VekIndexTree* item = new VekIndexTree(kc);
  if (VekEnv::appendToParrayHeader(t, "cluster", PT_TREE, item, 0, true) < 0) {
    delete item;
    return wrer(" [3915] problems with appending to table header \"%s\" or it has a wrong type", "cluster") != 0;
  }
  NumVector<int> order(n, 0);
  int* p = order.refData();
  for (int e = 0; e < n; e++) {
    // AtoB holds zero-based places and the column one-based ones, so place 4 is written as 5; an
    // entry with a negative place, or past the end of the order, gets 0.
    int at = e < kc->entryOrder.sizeA() ? kc->entryOrder.AtoB[e] : -1;
    p[e] = at >= 0 ? at + 1 : 0;
  }
  const KivString orderName = item->uniqueName(t, "ord", VekIndexTree::OrderColumn, true, 0);
  // The chain stops at the first column that fails. A null second, which hashes2 returns on
  // failure, becomes a column of -1, so "hash2" is present either way.
  if (!table.addIarrayColumn(KivString("entry"), counting(n), -1, 0) ||
      !table.addIarrayColumn(KivString("hash"), first, -1, 0) ||
      !table.addIarrayColumn(KivString("hash2"), second.isNull() ? NumVector<int>(n, -1) : second, -1, 0) ||
      !table.addIarrayColumn(orderName, order, -1, kMadeByCommand))
    return wrer("cannot add the columns of table %s.", name.c_str()) != 0;
  // Flag and name are set only after the header item and the four columns are in, so a false
  // result leaves made untouched.
  t->flags |= kTableHasTree;
  *made = name;
  return true;
}

// The per-bit table: bit number, percentage of entries with it, segment.
void bitTable(const KivString& base, ZdbFP_VS* vs) {
  NumVector<long> counts = vs->countBits();
  if (counts.isNull()) return;
  const KivString name = vkGetResultTableName(base, base + "_W");
  if (name.isNull()) return;
  const int n = counts.size();
  VekTable table;
  table.makeInShell(name, n, false);
  if (table.isNull()) return;
  NumVector<double> w(n, 0.0);
  double* p = w.refData();
  // The factor 100.0 makes the division a floating one: 30 of 120 vectors give 25.0. An empty set
  // gives 0.
  for (int i = 0; i < n; i++) p[i] = vs->nofVectors > 0 ? counts[i] * 100.0 / vs->nofVectors : 0.0;
  table.addIarrayColumn(KivString("bit"), counting(n), -1, 0);
  table.addRarrayColumn(KivString("w"), w, -1, 0);
  table.addIarrayColumn(KivString("gr"), BitSpaceIndex::splitMask(vs->lengthArray()), -1, 0);
}

}  // namespace vkzdbcenters

int vkFindZdbCenters(FILE* file, VekTableEssence& layout, const KivString& fileName, int centers) {
  using namespace vkzdbcenters;
  std::unique_ptr<ZdbFP_VS, Drop> vs(new ZdbFP_VS(rdots));
  // Taken before init, so that the early returns and the normal end alike give it back through
  // Drop.
  vs->refCount++;
  if (!vs->init(file, layout))
    return wrer("the fingerprints of %s cannot be read (a logical-vector column of 1536-bit values is needed).",
                fileName.c_str());
  BitSpaceIndex index;
  // This call also fills index with the cells that hashes2 goes through, so the two passes cannot
  // change places.
  NumVector<int> first = vs->hashes(&index);
  if (first.isNull()) return 0;
  NumVector<int> second = vs->hashes2(index, first);
  const int n = vs->nofVectors;
  int K = centers;
  if (K > n) {
    if (settingOn("l_warn")) wrwarn(" Warning> invalid K value %d (> data size %d), changed to %d \n", K, n, n);
    K = n;
  }
  KCluster* kc = new KCluster;
  if (!kc->clusterizeFarthestFirst(vs.get(), K, -1.0, rdots, wrou_info_strz,
                                   settingOn("l_bug") ? wrou_info_strz : nullptr)) {
    // centreTable, which takes kc over, has not been called on this path, so kc is still freed
    // here.
    delete kc;
    return 1;
  }
  const KivString base = KivDir::fileNameSplit(fileName);
  KivString made;
  if (!centreTable(base, kc, first, second, n, &made)) return 0;
  bitTable(made, vs.get());
  return 1;
}
