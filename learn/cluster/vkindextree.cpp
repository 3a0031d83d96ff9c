// Trees kept with tables: the VekIndexTree item over a shared root, its
// companion column names, rows to entries through the tree-order column,
// cluster numbers into the split column, the wrapper record of project
// files, the plain tree item functions and the owner of the index-tree item
// kind of table columns.
#include <cstdlib>  // for malloc
#include <cstring>

#include "base/io/ubinstream.h"
#include "base/io/ustream.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"  // for KivVariantMap
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"   // for settingOn
#include "engine/shell/interp/shellnames.h"  // for getUniqueVekName
#include "engine/shell/interp/tablecols.h"   // for columnIndexByName
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "learn/cluster/cluster.h"
#include "learn/cluster/vkcluster.h"
#include "tables/shell/pitem.h"

namespace vkindextree {

// The reader compares with a literal 1 of its own, so a new version has to be raised in
// createFromBinary as well.
constexpr unsigned short kWrapperVersion = 1;

// The text after the first ".", or the whole text.
KivString afterPoint(const KivString& s) {
  // Cuts at the first point: "T.a.b" gives "a.b".
  int p = s.index('.');
  return p < 0 ? s : s.mid(p + 1);
}

bool isClusteringKind(const IndexTreeRoot* r) {
  return r && (r->kind == IndexTreeRoot::Cluster || r->kind == IndexTreeRoot::KCluster);
}

// Accepts an index of -1, so callers may pass the result of a failed column lookup straight in.
// The type tag is checked before the cast because tb holds untyped pointers.
S_VAIIAY* integerColumn(const S_VATB* table, int c) {
  if (!table || c < 0 || c >= table->nCol || table->tbty[c] != WD_IARRAYCONST) return nullptr;
  return static_cast<S_VAIIAY*>(table->tb[c]);
}

}  // namespace vkindextree

using vkindextree::afterPoint;

// Each item holds one reference on its root, taken here and dropped in the destructor. The names
// always get their twelve slots, which setRainbowForColumn relies on when it indexes them without
// a size check.
VekIndexTree::VekIndexTree(IndexTreeRoot* r) : root(r ? r : new IndexTreeRoot()), names(NofNames) {
  root->refCount++;
}

// The copy shares the tree but has names of its own. A change to the root is therefore seen by
// both items until makePrivate separates them, while a changed column name is not.
VekIndexTree::VekIndexTree(const VekIndexTree& other) : root(other.root), names(other.names) { root->refCount++; }

VekIndexTree::~VekIndexTree() {
  if (--root->refCount <= 0) delete root;
}

// The kind is what makes the cast valid. Callers test the result for null instead of looking at
// the kind themselves.
DMatrixCluster* VekIndexTree::clustering() const {
  return vkindextree::isClusteringKind(root) ? static_cast<DMatrixCluster*>(root) : nullptr;
}

KivString VekIndexTree::rainbowForColumn(const char* column, const KivString& fallback) const {
  const KivString& text = names.size() > RainbowColumns ? names[RainbowColumns] : KivString();
  KivVariantMap map;
  // The fallback serves only when there is no readable map. A column missing from a readable map
  // gives the text of an empty variant instead.
  if (text.isEmpty() || !map.fromString(text)) return fallback;
  auto it = map.find(KivString(column ? column : ""));
  KivVariant v;
  if (it != map.end()) v = *it;
  return v.toString();
}

// The ramps of all columns share one name slot as the text of a map, so setting one column reads
// the map, inserts the entry and writes the whole text back.
void VekIndexTree::setRainbowForColumn(const char* column, const KivString& ramp) {
  KivVariantMap map;
  const KivString& text = names[RainbowColumns];
  if (!text.isEmpty()) map.fromString(text);
  map.insert(KivString(column ? column : ""), KivVariant(ramp));
  setName(RainbowColumns, map.toString());
}

void VekIndexTree::setName(int kind, const KivString& text) {
  // NoName equals NofNames and is therefore ignored here too.
  if (kind < 0 || kind >= NofNames) return;
  names.setAt(kind, text);
}

void VekIndexTree::setTableColName(int kind, const char* table, const char* column) {
  KivString s(table ? table : "");
  s += ".";
  s += column ? column : "";
  setName(kind, s);
}

// Gives "cl" for a stored "T.cl". The column lookups below search the table they are handed and
// not the table named in the text, so the stored table part does not affect them.
KivString VekIndexTree::nameOf(int kind) const {
  if (kind < 0 || kind >= names.size()) return KivString("");
  return afterPoint(names[kind]);
}

KivString VekIndexTree::uniqueName(const S_VATB* table, const char* base, int kind, bool strip, int rootNameCount) {
  KivString text(table ? table->name : "");
  text += ".";
  text += base ? base : "";
  // A positive count appends that many leading characters of the root's name, a negative one the
  // whole name, zero nothing. With table T, base "cl", root name "abc" and count 2 the wanted name
  // is "T.clab", which is then made unique.
  if (rootNameCount > 0)
    text += root->name.mid(0, rootNameCount < root->name.length() ? rootNameCount : root->name.length());
  else if (rootNameCount < 0)
    text += root->name;
  KivString unique = getUniqueVekName(text, WD_UNKNOWN, nullptr);
  // The full form with the table is stored even when the caller gets the stripped one.
  if (kind != NoName) setName(kind, unique);
  return strip ? afterPoint(unique) : unique;
}

// A missing tree, table, name or column gives null without a message; only a column of the wrong
// type is reported. The index is written on success alone.
S_VAIIAY* VekIndexTree::getOrderColumn(const S_VATB* table, const VekIndexTree* tree, int* index) {
  if (!tree || !table) return nullptr;
  KivString name = tree->nameOf(OrderColumn);
  if (name.isEmpty()) return nullptr;
  int c = columnIndexByName(table, name.c_str(), false, true, false);
  if (c < 0) return nullptr;
  S_VAIIAY* column = vkindextree::integerColumn(table, c);
  if (!column) {
    wrer(" [3923] tree order column \"%s\" in table %s has non-integer type", name.c_str(), table->name);
    return nullptr;
  }
  if (index) *index = c;
  return column;
}

S_VAIIAY* VekIndexTree::getSplitColumn(const S_VATB* table, int* index) {
  KivString name = nameOf(SplitColumn);
  if (name.isEmpty() || !table) {
    if (index) *index = -1;
    return nullptr;
  }
  int c = columnIndexByName(table, name.c_str(), false, true, false);
  S_VAIIAY* column = vkindextree::integerColumn(table, c);
  if (!column) {
    if (settingOn("l_warn")) {
      if (c < 0)
        wrwarn(" Warning> tree(cluster) split column %s.%s not found\n", table->name, name.c_str());
      else
        wrwarn(" Warning> tree(cluster) split column %s.%s has wrong type\n", table->name, name.c_str());
    }
    // Forgetting the name makes the warning appear once: the next call finds an empty name and
    // returns quietly.
    setName(SplitColumn, KivString(""));
    if (index) *index = -1;
    return nullptr;
  }
  return column;
}

// Builds the two-way map between table rows (A) and tree entries (B), with -1 for no partner. The
// order column holds 1-based tree positions, 0 meaning not in the tree, and a second map turns
// positions into entries. The call can change the table, since it resets colliding positions in
// the order column.
Mapping VekIndexTree::mapTabCluIndex(S_VATB* table, const VekIndexTree* tree, const Mapping* start) {
  Mapping out;
  if (!tree) return out;
  DMatrixCluster* c = tree->clustering();
  // Without a table the entries stand for the rows, so the map is the identity.
  if (!table) {
    if (!c) return out;
    int n = c->entryOrder.sizeA();
    NumVector<int> id(n);
    for (int e = 0; e < n; e++) id.setAt(e, e);
    out.AtoB = id;
    out.BtoA = id.makeCopy();
    return out;
  }
  S_VAIIAY* order = getOrderColumn(table, tree, nullptr);
  if (!order) return out;
  // The caller's start map replaces the one from the clustering, so a tree of another kind can be
  // mapped only with it.
  if (!start && !c) return out;
  Mapping M;
  if (start) {
    M = *start;
  } else {
    // The root's record spans the whole tree, so its size is the number of positions; a tree
    // without a root gives 0.
    int range = c->root ? c->records[static_cast<size_t>(c->root->index)].size : 0;
    M = Mapping(c->entryOrder.AtoB, range, true, 0);
  }
  NumVector<int> rowToEntry(order->size, -1), entryToRow(M.AtoB.size(), -1);
  for (int r = 0; r < order->size; r++) {
    // A stored 3 in row 4 means position 2; if entry 7 stands there, row 4 maps to entry 7 and
    // entry 7 back to row 4. A stored 0 becomes -1 and the row stays unmapped.
    int p = order->pt[r] - 1;
    if (p < 0 || p >= M.BtoA.size()) continue;
    int e = M.BtoA[p];
    rowToEntry.setAt(r, e);
    if (e < 0 || e >= entryToRow.size()) continue;
    // The first row that names an entry keeps it. A later one is taken out of both the map and the
    // column, so that the map stays one to one.
    if (entryToRow[e] == -1) {
      entryToRow.setAt(e, r);
      continue;
    }
    if (settingOn("l_warn"))
      wrwarn(" Warning> [3924] index collision in tree order column %s.%s for rows %d and %d. Order for row %d "
             "reset to 0(='not in tree').\n",
             table->name, tree->nameOf(OrderColumn).c_str(), entryToRow[e] + 1, r + 1, r + 1);
    rowToEntry.setAt(r, -1);
    order->pt[r] = 0;
  }
  out.AtoB = rowToEntry;
  out.BtoA = entryToRow;
  return out;
}

// Writes base + i for the rows of the i-th part; other values are left as they are, so the caller
// sets them beforehand. The values are indexed by row, or by entry when table is null, and must
// have room for that many.
bool VekIndexTree::fillSplitArray(S_VATB* table, const std::vector<ClusterTree*>& parts, int* values, int base) const {
  DMatrixCluster* c = clustering();
  if (!c || !values) return true;
  Mapping M = mapTabCluIndex(table, this, nullptr);
  for (size_t i = 0; i < parts.size(); i++) {
    const ClusterRecord& r = c->records[static_cast<size_t>(parts[i]->index)];
    // A record covers the positions order to order + size - 1: order 3 and size 2 mean positions 3
    // and 4. A negative order runs no step.
    for (int p = r.order; p >= 0 && p < r.order + r.size && p < c->entryOrder.sizeB(); p++) {
      int e = c->entryOrder.BtoA[p];
      if (e < 0 || e >= M.BtoA.size() || M.BtoA[e] < 0) continue;
      values[M.BtoA[e]] = base + static_cast<int>(i);
    }
  }
  return true;
}

namespace vkindextree {

// Groups numbered 0, 1, ... in tree order by position; -1 outside.
std::vector<int> groupsAt(const DMatrixCluster* c, double level, int* count) {
  std::vector<int> groups(static_cast<size_t>(c->entryOrder.sizeB() > 0 ? c->entryOrder.sizeB() : 0), -1);
  // The counter holds the last number given, so it starts at -1 and the number of groups is one
  // more. Without a root the groups all stay -1 and the count is 0.
  int counter = -1;
  if (c->root) c->assignGroupsToBound_h(c->root, level, counter, groups.data(), false);
  if (count) *count = counter + 1;
  return groups;
}

}  // namespace vkindextree

bool VekIndexTree::makePrivate() {
  if (!root || !root->root) return false;
  if (root->refCount <= 1) return true;
  // The copy is made before the shared reference is given up, so a failure leaves the item as it
  // was. No delete is needed below, because the old root still has another holder.
  IndexTreeRoot* copy = root->makeCopy();
  if (!copy) return false;
  root->refCount--;
  root = copy;
  root->refCount++;
  return true;
}

bool VekIndexTree::splitAt(S_VATB* table, double level) {
  // The kind first: a copy of a kind without binary form is null, and the
  // item must keep its root then.
  if (!vkindextree::isClusteringKind(root)) return false;
  // The level is stored in the root, so the root is separated first; otherwise the items sharing
  // it would change their level too.
  makePrivate();
  DMatrixCluster* c = clustering();
  if (!c) return false;
  // Stored before the split column is looked up, so the new level stays even when the function
  // returns false for want of a fitting column.
  c->splitLevel = level;
  std::vector<int> groups = vkindextree::groupsAt(c, level, nullptr);
  Mapping M = mapTabCluIndex(table, this, nullptr);
  S_VAIIAY* C = getSplitColumn(table, nullptr);
  if (!C || !C->pt || !table || C->size != table->nRow || M.AtoB.isNull()) return false;
  // Goes from row to entry to tree position to group. Group 0 is written as cluster 1 and a
  // position outside the groups as 0; rows that are not in the tree keep their old number.
  for (int r = 0; r < M.AtoB.size() && r < C->size; r++) {
    int e = M.AtoB[r];
    if (e < 0 || e >= c->entryOrder.sizeA()) continue;
    int p = c->entryOrder.AtoB[e];
    if (p >= 0 && p < static_cast<int>(groups.size())) C->pt[r] = groups[static_cast<size_t>(p)] + 1;
  }
  return true;
}

bool VekIndexTree::writeBinary(OBinStream* out) const {
  if (!out || !root->writeBinary(out)) return false;
  // The record after the root begins with its own length, unknown until the names are written. A
  // zero holds the place and is overwritten at the end. The length leaves out its own four bytes:
  // a field at 100 and an end at 180 give 76.
  long sizeAt = out->length();
  if (!out->write4(0u) || !out->write2(vkindextree::kWrapperVersion) || !out->write4(static_cast<unsigned int>(NofNames)))
    return false;
  for (int k = 0; k < NofNames; k++)
    if (!(k < names.size() ? names[k] : KivString()).writeBinary_old(out)) return false;
  return out->modify4(sizeAt, static_cast<unsigned int>(out->length() - sizeAt - 4));
}

VekIndexTree* VekIndexTree::createFromBinary(IBinStream* in) {
  IndexTreeRoot* r = IndexTreeRoot::createFromBinary(in);
  if (!r) return nullptr;
  // The item now owns the root, so deleting the item on the failures below releases the root as
  // well.
  VekIndexTree* item = new VekIndexTree(r);
  unsigned int size = 0;
  unsigned short version = 0;
  KivStringVector read;
  bool ok = in->read4(size);
  int64_t start = in->position();
  ok = ok && in->read2(version) && version <= 1 && read.readBinary_old(in);
  if (!ok) {
    delete item;
    return nullptr;
  }
  // Brings the list to twelve names whatever was stored: missing ones become empty, surplus ones
  // are dropped.
  KivStringVector twelve(NofNames);
  for (int k = 0; k < NofNames; k++) twelve.setAt(k, k < read.size() ? read[k] : KivString(""));
  item->names = twelve;
  int64_t used = in->position() - start;
  // More bytes read than the record claims means a damaged record. Fewer mean extra data at its
  // end, which is skipped so that the stream stands behind the record.
  if (used > static_cast<int64_t>(size)) {
    delete item;
    return nullptr;
  }
  int64_t rest = static_cast<int64_t>(size) - used;
  if (rest > 0 && rest <= in->bytesLeft()) in->skip(rest);
  return item;
}

void VekIndexTree::write(UOStream* out) const { root->write(out, IndexTreeRoot::FormatNative); }

// ---- tree item functions ----

VekIndexTree* tree_create() { return new VekIndexTree(nullptr); }

void tree_free(VekIndexTree* item) { delete item; }

VekIndexTree* tree_make_copy(const VekIndexTree* item) { return item ? new VekIndexTree(*item) : nullptr; }

char* tree_as_bin(const VekIndexTree* item, int* length) {
  if (length) *length = 0;
  if (!item) return nullptr;
  OBinStream out;
  if (!item->writeBinary(&out)) return nullptr;
  // The caller frees the bytes with free. The extra byte keeps the request above zero and is not
  // part of the reported length.
  char* bytes = static_cast<char*>(malloc(static_cast<size_t>(out.length()) + 1));
  if (!bytes) return nullptr;
  memcpy(bytes, out.c_str(), static_cast<size_t>(out.length()));
  if (length) *length = out.length();
  return bytes;
}

VekIndexTree* tree_from_bin(const char* bytes, int length, int* consumed) {
  if (length <= 0 || !bytes) return nullptr;
  IBinStream in(bytes, length);
  VekIndexTree* item = VekIndexTree::createFromBinary(&in);
  // Reported even when no item could be read, and never more than length.
  if (consumed) *consumed = static_cast<int>(in.position() < length ? in.position() : length);
  return item;
}

char* tree_as_string(const VekIndexTree* item) {
  if (!item) return nullptr;
  KivString text = item->root->toText(IndexTreeRoot::FormatNative);
  if (text.isNull()) return nullptr;
  char* s = static_cast<char*>(malloc(static_cast<size_t>(text.length()) + 1));
  if (s) memcpy(s, text.c_str(), static_cast<size_t>(text.length()) + 1);
  return s;
}

// Leaves are numbered 0 to nofLeaves - 1, so the node with number nofLeaves is the first inner one
// and its distance is the answer.
double tree_get_min(const VekIndexTree* item) {
  const DMatrixCluster* c = item ? item->clustering() : nullptr;
  if (!c || !c->root) return 0.0;
  // A single leaf has no first inner node.
  const ClusterTree* t = c->nofLeaves > 1 ? c->nodeOf(c->nofLeaves) : nullptr;
  return t ? t->distance : 0.0;
}

double tree_get_max(const VekIndexTree* item) {
  const DMatrixCluster* c = item ? item->clustering() : nullptr;
  return c && c->root ? c->root->distance : 0.0;
}

int tree_get_nof_entries(const VekIndexTree* item) {
  const DMatrixCluster* c = item ? item->clustering() : nullptr;
  return c && !c->entryOrder.AtoB.isNull() ? c->entryOrder.sizeA() : 0;
}

double tree_get_split_level(const VekIndexTree* item) {
  const DMatrixCluster* c = item ? item->clustering() : nullptr;
  return c ? c->splitLevel : 0.0;
}

// Fills one number per entry, so out needs tree_get_nof_entries places. With base 1 the groups
// become 1, 2 and so on, and an entry outside them 0. Unlike splitAt it leaves the stored level
// alone.
int tree_split_at(const VekIndexTree* item, int* out, int base, double level) {
  const DMatrixCluster* c = item ? item->clustering() : nullptr;
  if (!c || !out) return 0;
  int count = 0;
  std::vector<int> groups = vkindextree::groupsAt(c, level, &count);
  for (int e = 0; e < c->entryOrder.sizeA(); e++) {
    int p = c->entryOrder.AtoB[e];
    out[e] = base + (p >= 0 && p < static_cast<int>(groups.size()) ? groups[static_cast<size_t>(p)] : -1);
  }
  return count;
}

// Adds to counts without clearing them, at the representative entry of each subtree that passes
// the bound. A subtree without a valid entry still counts in the result.
int treeAssignTaxonsToBound(const DMatrixCluster* c, ClusterTree* node, int* counts, double bound) {
  if (!c || !node || !counts) return 0;
  std::vector<ClusterTree*> parts;
  c->splitToBound_h(node, bound, parts);
  int found = 0;
  for (ClusterTree* t : parts) {
    double b = bound;
    // A leaf above the bound is not a subtree below it.
    if (!c->isAfter(t, b)) continue;
    int e = c->taxonEntry(t);
    if (e >= 0 && e < c->entryOrder.sizeA()) counts[e]++;
    found++;
  }
  return found;
}

int tree_centers_at(const VekIndexTree* item, int* counts, double level) {
  const DMatrixCluster* c = item ? item->clustering() : nullptr;
  if (!c || !counts) return 0;
  for (int e = 0; e < c->entryOrder.sizeA(); e++) counts[e] = 0;
  return treeAssignTaxonsToBound(c, c->root, counts, level);
}

int tree_set_split_level(S_VATB* table, void* item, double level) {
  if (!item) return 0;
  return static_cast<VekIndexTree*>(item)->splitAt(table, level) ? 1 : 0;
}

// Drops one reference as the item's destructor does, for holders of a bare root.
void cluster_free(IndexTreeRoot* root) {
  if (root && --root->refCount <= 0) delete root;
}

// ---- the owner of the index-tree item kind ----

namespace vkindextree {

void* makeDefault() { return tree_create(); }
void* copyItem(const void* item) { return tree_make_copy(static_cast<const VekIndexTree*>(item)); }
void releaseItem(void* item) { tree_free(static_cast<VekIndexTree*>(item)); }

char* asBin(const void* item, unsigned int* length, int) {
  int n = 0;
  const VekIndexTree* t = static_cast<const VekIndexTree*>(item);
  char* bytes = tree_as_bin(t, &n);
  if (length) *length = bytes ? static_cast<unsigned int>(n) : 0;
  // A tree without binary form would vanish from a project without a word.
  if (!bytes && t && settingOn("l_warn"))
    wrwarn(" Warning> tree '%s' of type %s cannot be stored\n", t->root->name.c_str(),
           indexTreeTypeName(t->root->kind));
  return bytes;
}

void* fromBin(const char* bytes, unsigned int length, unsigned int* consumed, const char*) {
  // tree_from_bin takes an int, so a longer length would turn negative in the cast.
  if (length > 0x7fffffffu) return nullptr;
  int used = 0;
  VekIndexTree* t = tree_from_bin(bytes, static_cast<int>(length), &used);
  if (consumed) *consumed = static_cast<unsigned int>(used);
  return t;
}

// Needs a real item; null is not caught here as it is in tree_as_string.
KivString toText(const void* item, unsigned long long) {
  return static_cast<const VekIndexTree*>(item)->root->toText(IndexTreeRoot::FormatNative);
}

// Filled by position, so the order must follow the fields of S_PITEM_OWNER. The null slots are
// operations this kind does not supply.
const S_PITEM_OWNER kItemOwner = {makeDefault, copyItem, releaseItem, nullptr, nullptr, nullptr,
                                  nullptr,     asBin,    fromBin,     toText};

}  // namespace vkindextree

bool installTreeItems() { return pitem_set_owner(PT_TREE, &vkindextree::kItemOwner) == 1; }

namespace vkindextree {
// The initialiser is there for its side effect: it registers the owner while the program loads.
[[maybe_unused]] const bool installedAtLoad = installTreeItems();
}
