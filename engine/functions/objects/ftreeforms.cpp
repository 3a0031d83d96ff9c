// Nof, Name and Index of cluster trees: the leaf count and the cluster
// counts of a tree, the names a tree keeps, and the table rows of the
// selected entries or of the cluster centres.
#include <cstring>
#include <vector>

#include "engine/functions/objects/fnlines.h"  // isKeywordOf
#include "engine/functions/objects/fnresult.h"
#include "engine/functions/text/ftreeargs.h"
#include "engine/shell/interp/tempvals.h"  // mkbfiiay
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "learn/cluster/cluster.h"
#include "learn/cluster/vkcluster.h"

namespace ftreeforms {

int integerResult(S_CMWD* w, long long n) {
  w->code = static_cast<long>(n);
  w->real = static_cast<double>(n);
  return 1;
}

int arrayResult(S_CMWD* w, const std::vector<int>& v) {
  S_VAIIAY* r = fnIntArray(v);
  if (!r) return 0;
  w->value = r;
  return 1;
}

// The first tree of the array as a clustering, null when the array is
// empty or its first tree is of another kind.
const VekIndexTree* firstTree(const S_VAPTAY* trees) {
  return trees && trees->pt && trees->size > 0 ? static_cast<const VekIndexTree*>(trees->pt[0]) : nullptr;
}

// Table rows from 1 of the entries (0 for an entry without a row): the
// rows of the table holding the tree array, else the entries themselves.
std::vector<int> rowsOf(const S_VAPTAY* trees, const VekIndexTree* t, const std::vector<int>& entries) {
  const Mapping M = VekIndexTree::mapTabCluIndex(treeArgTable(trees), t, nullptr);
  std::vector<int> rows;
  rows.reserve(entries.size());
  for (int e : entries) rows.push_back(e >= 0 && e < M.BtoA.size() && M.BtoA[e] >= 0 ? M.BtoA[e] + 1 : 0);
  return rows;
}

// The list of names a tree keeps by the keyword that asks for them; the
// column names lose their table prefix.
struct NameKind {
  const char* keyword;
  int entry;
  bool column;
};
const NameKind kNameKinds[] = {
    {"index", 0, true}, {"label", 1, false}, {"sort", 2, true},    {"matrix", 3, true},
    {"color", 4, true}, {"split", 5, true},  {"format", 6, false},
};

}  // namespace ftreeforms

// "i(Yi)", "i(Y{all})": the number of leaves of tree i (all: tree 1).
int nofTreeEntries(S_CMWD* w, const S_VAPTAY* trees, int index) {
  bool ok = false;
  const VekIndexTree* t = treeArgAt(trees, index, &ok);
  return ok ? ftreeforms::integerResult(w, tree_get_nof_entries(t)) : 0;
}

int nofTreeEntriesOf(S_CMWD* w, long long* s) {  // "i(Yi)"
  return nofTreeEntries(w, fnSlotPointer<const S_VAPTAY*>(s[0]), static_cast<int>(s[1]));
}

int nofTreeEntriesFirst(S_CMWD* w, long long* s) {  // "i(Y{all})"
  return nofTreeEntries(w, fnSlotPointer<const S_VAPTAY*>(s[0]), 1);
}

// "i(Yic)", "i(Yc)" with auto or tree: the suggested number of clusters,
// or the number of clusters at the kept cut level.
int nofTreeClusters(S_CMWD* w, long long* s, int index, const S_CMWD* keyword) {
  const S_VAPTAY* trees = fnSlotPointer<const S_VAPTAY*>(s[0]);
  bool ok = false;
  const VekIndexTree* t = treeArgAt(trees, index, &ok);
  if (!ok) return 0;
  const DMatrixCluster* c = t ? t->clustering() : nullptr;
  if (!c) return ftreeforms::integerResult(w, 0);
  if (isKeywordOf(keyword, "auto")) return ftreeforms::integerResult(w, c->autoCut());
  return ftreeforms::integerResult(w, static_cast<long long>(c->splitToBound(c->splitLevel).size()));
}

int nofTreeClustersOf(S_CMWD* w, long long* s) {  // "i(Yic)"
  return nofTreeClusters(w, s, static_cast<int>(s[1]), fnSlotPointer<const S_CMWD*>(s[2]));
}

int nofTreeClustersFirst(S_CMWD* w, long long* s) {  // "i(Yc)"
  return nofTreeClusters(w, s, 1, fnSlotPointer<const S_CMWD*>(s[1]));
}

// "s(Yi)", "s(Yic)": the name of tree i, or one of the names it keeps;
// an unknown keyword or a name never set fails without a message.
int nameTree(S_CMWD* w, long long* s, const S_CMWD* keyword) {
  const S_VAPTAY* trees = fnSlotPointer<const S_VAPTAY*>(s[0]);
  bool ok = false;
  const VekIndexTree* t = treeArgAt(trees, static_cast<int>(s[1]), &ok);
  if (!ok) return 0;
  if (!keyword) return fnStringResult(w, t && t->root ? t->root->name.c_str() : "");
  for (const ftreeforms::NameKind& k : ftreeforms::kNameKinds) {
    if (!isKeywordOf(keyword, k.keyword)) continue;
    if (!t || k.entry >= t->names.size() || t->names[k.entry].isNull()) return 0;
    return fnStringResult(w, (k.column ? t->nameOf(k.entry) : t->names[k.entry]).c_str());
  }
  return 0;
}

int nameTreeItem(S_CMWD* w, long long* s) { return nameTree(w, s, nullptr); }  // "s(Yi)"
int nameTreeItemKeyword(S_CMWD* w, long long* s) {                             // "s(Yic)"
  return nameTree(w, s, fnSlotPointer<const S_CMWD*>(s[2]));
}

// "I(Y{selection})": the rows of the entries selected in the first tree.
int indexTreeSelection(S_CMWD* w, long long* s) {
  const S_VAPTAY* trees = fnSlotPointer<const S_VAPTAY*>(s[0]);
  const VekIndexTree* t = ftreeforms::firstTree(trees);
  if (!t) return 0;
  std::vector<int> entries;
  if (const DMatrixCluster* c = t->clustering()) {
    const KivBitSet selected = c->getSelectedEntries();
    for (int e = -1; selected.nextSetBit(&e);) entries.push_back(e);
  }
  return ftreeforms::arrayResult(w, ftreeforms::rowsOf(trees, t, entries));
}

// "I(Y{center})", "I(Y{center}d)": the rows of the entries that stand for
// the clusters of the first tree cut at d (the kept level when negative).
int indexTreeCenters(S_CMWD* w, const S_VAPTAY* trees, double d) {
  const VekIndexTree* t = ftreeforms::firstTree(trees);
  if (!t) return 0;
  std::vector<int> entries;
  if (const DMatrixCluster* c = t->clustering())
    for (ClusterTree* part : c->splitToBound(d < 0 ? tree_get_split_level(t) : d)) entries.push_back(c->taxonEntry(part));
  return ftreeforms::arrayResult(w, ftreeforms::rowsOf(trees, t, entries));
}

int indexTreeCentersAt(S_CMWD* w, long long* s) {  // "I(Y{center})"
  return indexTreeCenters(w, fnSlotPointer<const S_VAPTAY*>(s[0]), -1.0);
}

int indexTreeCentersBelow(S_CMWD* w, long long* s) {  // "I(Y{center}d)"
  double d = 0;
  std::memcpy(&d, &s[2], sizeof d);
  return indexTreeCenters(w, fnSlotPointer<const S_VAPTAY*>(s[0]), d);
}
