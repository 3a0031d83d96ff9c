// Node operations of cluster trees and the root object's lifecycle, text
// frame and copy. Walks use explicit stacks: a single-linkage tree over n
// entries can be a chain n deep.
#include "learn/cluster/indextree.h"

#include <utility>  // for std::pair
#include <vector>

#include "base/io/ubinstream.h"
#include "base/io/ustream.h"
#include "base/values/gvector.h"
#include "base/values/kivsort.h"

// Indexed by the kind value, so the order must follow the Type enumeration; a kind past the table
// reads as unknown.
const char* const IndexTreeTypeName[5] = {"unknown", "index", "cluster", "evolution", "kcluster"};

const char* indexTreeTypeName(unsigned int kind) { return kind < 5 ? IndexTreeTypeName[kind] : "unknown"; }

IndexTree* IndexTree::leftMost(IndexTree* node) {
  while (node && node->left) node = node->left;
  return node;
}

int IndexTree::calcSize() const {
  int leaves = 0;
  std::vector<const IndexTree*> stack{this};
  while (!stack.empty()) {
    const IndexTree* t = stack.back();
    stack.pop_back();
    if (t->isLeaf()) {
      leaves++;
    } else {
      stack.push_back(t->right);
      stack.push_back(t->left);
    }
  }
  return leaves;
}

int IndexTree::calcMaxDepth() const {
  int deepest = 0;
  std::vector<std::pair<const IndexTree*, int> > stack{{this, 0}};
  while (!stack.empty()) {
    auto [t, depth] = stack.back();
    stack.pop_back();
    if (depth > deepest) deepest = depth;
    if (!t->isLeaf()) {
      stack.push_back({t->right, depth + 1});
      stack.push_back({t->left, depth + 1});
    }
  }
  return deepest;
}

// Looks at the whole tree, because a parent need not have a larger distance than its children, for
// example after modifyDistance.
double ClusterTree::findMaxDistance() const {
  double largest = distance;
  std::vector<const ClusterTree*> stack{this};
  while (!stack.empty()) {
    const ClusterTree* t = stack.back();
    stack.pop_back();
    if (t->distance > largest) largest = t->distance;
    if (!t->isLeaf()) {
      stack.push_back(t->rightC());
      stack.push_back(t->leftC());
    }
  }
  return largest;
}

void ClusterTree::modifyDistance(double (*f)(double)) {
  // Every node is changed exactly once, so the order among them does not
  // show; children still go first as the callers may expect.
  std::vector<std::pair<ClusterTree*, bool> > stack{{this, false}};
  while (!stack.empty()) {
    auto [t, expanded] = stack.back();
    stack.pop_back();
    if (t->isLeaf() || expanded) {
      t->distance = f(t->distance);
      continue;
    }
    stack.push_back({t, true});
    stack.push_back({t->rightC(), false});
    stack.push_back({t->leftC(), false});
  }
}

// The odd leaf goes left: count 5 from entry 10 puts 10 to 12 left and 13 and 14 right. A node
// lies one step above its higher child, which makes 3 * step at the top here. Inner nodes all get
// index 0 and have yet to be numbered.
ClusterTree* ClusterTree::makeCompleteTree(int count, int first, double step) {
  if (count <= 1) return new ClusterTree(first, 0.0);
  // Balanced: the recursion is only log2(count) deep.
  int leftCount = count - count / 2;
  ClusterTree* l = makeCompleteTree(leftCount, first, step);
  ClusterTree* r = makeCompleteTree(count / 2, first + leftCount, step);
  ClusterTree* node = new ClusterTree(0, step + (l->distance > r->distance ? l->distance : r->distance));
  node->left = l;
  node->right = r;
  return node;
}

// Inner nodes go into the list in pre-order from start on, overwriting existing elements first and
// appending once the list is too short. The return value counts them.
int ClusterTreeElement::listNodes(ClusterTree* node, GVector<ClusterTreeElement>& list, int start) {
  int count = 0;
  if (!node) return 0;
  std::vector<ClusterTree*> stack{node};
  while (!stack.empty()) {
    ClusterTree* t = stack.back();
    stack.pop_back();
    if (t->isLeaf()) continue;
    ClusterTreeElement e;
    e.node = t;
    if (start + count < list.size())
      list.setAt(start + count, e);
    else
      list.append(e);
    count++;
    stack.push_back(t->rightC());
    stack.push_back(t->leftC());
  }
  return count;
}

// size is the leaf count, or -1 to have it counted. Four leaves give the inner nodes 4, 5, 6 in
// sorted order, or 6, 5, 4 when descending; leaves keep their indices.
void ClusterTree::sortNodeIndicesByDistance(ClusterTree* root, int size, bool descending) {
  if (!root) return;
  if (size == -1) size = root->calcSize();
  if (size < 2) return;
  GVector<ClusterTreeElement> list(size - 1);
  int n = ClusterTreeElement::listNodes(root, list, 0);
  if (n < 1) return;
  kivSort(list.refData(), 0, n - 1, 1);
  for (int i = 0; i < n; i++) list[i].node->index = descending ? size + (size - i - 2) : size + i;
}

template <class T>
void destroyTree(IndexTree* node) {
  if (!node) return;
  // Null links are tolerated, so a tree with a child still missing can be freed, as the binary
  // reader does when it fails.
  std::vector<IndexTree*> stack{node};
  while (!stack.empty()) {
    IndexTree* t = stack.back();
    stack.pop_back();
    if (t->left) stack.push_back(t->left);
    if (t->right) stack.push_back(t->right);
    // T must be the class the nodes were created as. It cannot be deduced from the argument, so
    // callers name it.
    delete static_cast<T*>(t);
  }
}
// The template body stands in this .cpp, so a further node class used elsewhere needs its own line
// here.
template void destroyTree<IndexTree>(IndexTree*);
template void destroyTree<ClusterTree>(IndexTree*);
template void destroyTree<EvolTree>(IndexTree*);

IndexTreeRoot::IndexTreeRoot(Type type) : kind(type) {}

// Members of derived classes are already gone at this point, so killRoot may rely on kind and root
// alone.
IndexTreeRoot::~IndexTreeRoot() { killRoot(); }

void IndexTreeRoot::killRoot() {
  if (!root) return;
  if (kind == Index)
    destroyTree<IndexTree>(root);
  else if (kind == Evolution)
    destroyTree<EvolTree>(root);
  else
    destroyTree<ClusterTree>(root);
  root = nullptr;
}

// Defaults for roots without a body: they fail, which makes writing such a root in these forms
// fail too.
bool IndexTreeRoot::writeBody(UOStream*, WriteFormat) const { return false; }
bool IndexTreeRoot::writeBinaryBody(OBinStream*) const { return false; }
bool IndexTreeRoot::initFromBinary(IBinStream*, unsigned int, int64_t) { return false; }

bool IndexTreeRoot::write(UOStream* out, WriteFormat format) const {
  if (!out) return false;
  if (format == FormatNative) {
    out->write("{Tree: type=");
    out->write(indexTreeTypeName(kind));
    out->write(", name=");
    out->write(name);
    if (!writeBody(out, format)) return false;
    out->write("}");
  } else if (format == FormatNewick) {
    if (!writeBody(out, format)) return false;
  }
  return out->good();
}

KivString IndexTreeRoot::toText(WriteFormat format) const {
  UOStrStream out;
  if (!write(&out, format)) return KivString();
  return out.str();
}

// A deep copy by way of the binary form, so a kind without one, such as Evolution, gives null. An
// Unknown root is written as its kind alone, and its copy loses the name. The caller owns the
// result.
IndexTreeRoot* IndexTreeRoot::makeCopy() const {
  OBinStream bytes;
  if (!writeBinary(&bytes)) return nullptr;
  IBinStream in(bytes);
  return createFromBinary(&in);
}
