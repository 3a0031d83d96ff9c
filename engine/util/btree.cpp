// Binary tree walks over an explicit path of at most BTREE_MAX_PATH nodes
// from the root.
#include "engine/util/btree.h"

#include <cstdlib>

#include "engine/shell/interp/messages.h"

namespace btree {

struct Path {
  S_BTNODE* node[BTREE_MAX_PATH];
  int depth = 0;
  // Pushes n; false (after the message with code) when the path is full.
  bool push(S_BTNODE* n, int code) {
    if (depth == BTREE_MAX_PATH) {
      wrer("[%d] binary tree is deeper than %d", code, BTREE_MAX_PATH + 1);
      return false;
    }
    node[depth++] = n;
    return true;
  }
  // Goes down from n, left where possible, else right, to a leaf.
  bool descend(S_BTNODE* n, int code) {
    for (;;) {
      if (!push(n, code)) return false;
      if (n->left) n = n->left;
      else if (n->right) n = n->right;
      else return true;
    }
  }
};

// The post-order walk behind btree_to_root and free_btree: the visitor may
// free the node it gets, whose address is then only compared.
int postOrder(void* root, BtreeVisitor visit, int code) {
  if (!root) return 1;
  Path p;
  if (!p.descend(static_cast<S_BTNODE*>(root), code)) return 0;
  for (;;) {
    S_BTNODE* child = p.node[--p.depth];
    if (!visit(child)) return 0;
    if (p.depth == 0) return 1;
    S_BTNODE* parent = p.node[p.depth - 1];
    if (child == parent->left && parent->right && !p.descend(parent->right, code)) return 0;
  }
}

bool freeNode(void* node) {
  std::free(node);
  return true;
}

}  // namespace btree

int btree_from_root(void* root, BtreeVisitor visit) {
  if (!root) return 1;
  btree::Path p;
  S_BTNODE* n = static_cast<S_BTNODE*>(root);
  for (;;) {
    if (!p.push(n, 538)) return 0;
    if (!visit(n)) return 0;
    if (n->left) {
      n = n->left;
      continue;
    }
    if (n->right) {
      n = n->right;
      continue;
    }
    // Climb until coming up from a left child whose parent has a right one.
    for (;;) {
      S_BTNODE* child = p.node[--p.depth];
      if (p.depth == 0) return 1;
      S_BTNODE* parent = p.node[p.depth - 1];
      if (child == parent->left && parent->right) {
        n = parent->right;
        break;
      }
    }
  }
}

int btree_to_root(void* root, BtreeVisitor visit) { return btree::postOrder(root, visit, 537); }

int free_btree(void* root) { return btree::postOrder(root, btree::freeNode, 536); }
