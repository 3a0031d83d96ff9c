// Trees with branch lengths: installing a built tree with heights and the
// size scale, the half-height copy of a clustering, path lengths to the root
// and the older text form. Walks keep their own stacks.
#include "learn/cluster/evolution.h"

#include <utility>

#include "base/io/ustream.h"
#include "base/values/kivsort.h"

namespace evolution {
constexpr double kSmallestBranch = 1e-9;
constexpr double kSmallestScale = 1e-10;
}  // namespace evolution

Evolution::Evolution() : DMatrixCluster(IndexTreeRoot::Evolution) {}

Evolution::Evolution(int, const float* const*) : DMatrixCluster(IndexTreeRoot::Evolution) {}

// Post-order walk: a node is pushed again as expanded, and by then its children's contributions
// lie on top, the right one last. Leaf branches 2 and 3 give the parent height 3; with an own
// branch of 1 it contributes 4. Inner nodes must already be numbered from n, as index - n picks
// the link slot.
double Evolution::setClusterDistances(EvolTree* node, std::vector<EvolSortLink>& links, int n) {
  if (!node) return 0.0;
  std::vector<std::pair<EvolTree*, bool> > stack{{node, false}};
  std::vector<double> contributions;
  while (!stack.empty()) {
    auto [t, expanded] = stack.back();
    stack.pop_back();
    if (t->isLeaf()) {
      contributions.push_back(t->branchLength);
      continue;
    }
    if (!expanded) {
      stack.push_back({t, true});
      stack.push_back({static_cast<EvolTree*>(t->right), false});
      stack.push_back({static_cast<EvolTree*>(t->left), false});
      continue;
    }
    double r = contributions.back();
    contributions.pop_back();
    double l = contributions.back();
    contributions.pop_back();
    t->distance = l > r ? l : r;
    int slot = t->index - n;
    if (slot >= 0 && slot < static_cast<int>(links.size())) {
      links[static_cast<size_t>(slot)].node = t;
      links[static_cast<size_t>(slot)].distance = t->distance;
    }
    // The lower limit lifts a parent above an inner child even when the edge between them is zero
    // or negative. Leaf branches are taken as they are.
    double branch = t->branchLength > evolution::kSmallestBranch ? t->branchLength : evolution::kSmallestBranch;
    contributions.push_back(branch + t->distance);
  }
  return contributions.back();
}

bool Evolution::init(EvolTree* tree, int n) {
  killRoot();
  root = tree;
  nofLeaves = n;
  std::vector<EvolSortLink> links(static_cast<size_t>(n > 1 ? n - 1 : 0));
  double top = setClusterDistances(tree, links, n);
  // The top contribution includes the root's own branch. A tree of practically no height gets
  // scale 1.
  sizeScale = top < evolution::kSmallestScale ? 1.0 : top;
  if (!links.empty()) {
    kivSort(links.data(), 0, static_cast<int>(links.size()) - 1, 1);
    // The first link becomes n and the last 2n - 2. Records are found by node index, so they are
    // rebuilt after this renumbering and not before.
    for (size_t k = 0; k < links.size(); k++)
      if (links[k].node) links[k].node->index = n + static_cast<int>(k);
  }
  records.clear();
  records.resize(static_cast<size_t>(n > 0 ? 2 * n - 1 : 0));
  if (root) {
    rec(root).parent = nullptr;
    rec(root).flags |= ClusterRecord::LeftChild;
    rebuildRecords();
  }
  name = KivString("evolution");
  initMisc(0);
  flags |= BranchLengthMode;
  return true;
}

// A node's branch is its parent's half distance minus its own. With parentHeight 3 over a root of
// distance 6, the root gets 0, a child of distance 4 gets 3 - 2 = 1 and the leaves under it 2, so
// these paths sum to 3. The caller owns the copy.
EvolTree* Evolution::copyUPGMA_h(const ClusterTree* node, double parentHeight) {
  if (!node) return nullptr;
  struct Frame {
    const ClusterTree* source;
    IndexTree** slot;
    double parentHeight;
  };
  IndexTree* top = nullptr;
  std::vector<Frame> stack{{node, &top, parentHeight}};
  while (!stack.empty()) {
    Frame f = stack.back();
    stack.pop_back();
    EvolTree* copy = new EvolTree;
    copy->index = f.source->index;
    copy->distance = 0.0;
    *f.slot = copy;
    if (f.source->isLeaf()) {
      copy->branchLength = f.parentHeight;
      copy->leafMark = -1.0;
      continue;
    }
    double half = f.source->distance / 2;
    copy->branchLength = f.parentHeight - half;
    stack.push_back({f.source->rightC(), &copy->right, half});
    stack.push_back({f.source->leftC(), &copy->left, half});
  }
  return static_cast<EvolTree*>(top);
}

double Evolution::distToRoot(const ClusterTree* node) const {
  double sum = 0.0;
  while (node) {
    sum += static_cast<const EvolTree*>(node)->branchLength;
    node = validIndex(node->index) ? rec(node).parent : nullptr;
  }
  return sum;
}

// Computes no tree itself: it needs one installed as root already, and refuses types other than
// NJTree.
bool Evolution::buildTree(int type, ProgressFn progress) {
  if (type != NJTree) return false;
  allocRecords(nofLeaves);
  mergeType = NJTree;
  if (progress) {
    // Widened before multiplying: 100000 leaves give 4999950000 pairs, beyond an int, so the
    // reported count is clipped.
    int64_t steps = static_cast<int64_t>(nofLeaves) * (nofLeaves - 1) / 2;
    progress("Building NJ-tree", steps > 0x7fffffff ? 0x7fffffff : static_cast<int>(steps));
    progress("\n", -1);
  }
  if (!root) return false;
  setOrder(root, 0);
  name = typeName(NJTree);
  initMisc(0);
  return true;
}

bool Evolution::writeOldBody(UOStream* out) const {
  if (!root) return true;
  out->write("; ");
  // The flag says that the opening part is out. Leaves 0 and 1 under node 2 give (2 (0):b
  // (1):b):b, with b for the branch lengths.
  std::vector<std::pair<const EvolTree*, bool> > stack{{static_cast<const EvolTree*>(root), false}};
  while (!stack.empty()) {
    auto [t, expanded] = stack.back();
    stack.pop_back();
    if (!expanded) {
      out->printf(" (%d", t->index);
      stack.push_back({t, true});
      if (!t->isLeaf()) {
        stack.push_back({static_cast<const EvolTree*>(t->right), false});
        stack.push_back({static_cast<const EvolTree*>(t->left), false});
      }
      continue;
    }
    out->write("):");
    out->write(t->branchLength);
  }
  return out->good();
}
