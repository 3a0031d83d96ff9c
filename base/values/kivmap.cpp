// Red-black tree algorithms of KivMap that need neither the key nor the
// value type: stepping, rotations, insertion and deletion fix-ups, linking
// below a found parent and the structural self-check.
#include "base/values/kivmap.h"

namespace {

typedef KivMapNodeBase Node;

const int Red = KivMapNodeBase::Red;
const int Black = KivMapNodeBase::Black;

bool isBlack(const Node* x) { return !x || x->color == Black; }

// Deeper than any tree of 2^31 nodes: a longer path means a cycle.
const int MaxDepth = 130;

// Black height of the subtree at x, or -1 when a rule is broken below it.
// Counts the nodes into *n.
int checkSubtree(const Node* x, const Node* parent, int depth, long* n) {
  if (!x) return 1;
  if (depth > MaxDepth || x->parent != parent) return -1;
  if (x->color != Red && x->color != Black) return -1;
  if (x->color == Red && (!isBlack(x->left) || !isBlack(x->right))) return -1;
  ++*n;
  int l = checkSubtree(x->left, x, depth + 1, n);
  if (l < 0) return -1;
  int r = checkSubtree(x->right, x, depth + 1, n);
  if (r != l) return -1;
  return l + (x->color == Black ? 1 : 0);
}

}  // namespace

Node* KivMapPrivateBase::minimum(Node* x) {
  while (x->left) x = x->left;
  return x;
}

Node* KivMapPrivateBase::maximum(Node* x) {
  while (x->right) x = x->right;
  return x;
}

Node* KivMapPrivateBase::successor(const Node* x) {
  if (x->right) return minimum(x->right);
  const Node* y = x->parent;
  while (x == y->right) {
    x = y;
    y = y->parent;
  }
  // When the root is the rightmost node the climb passes through the
  // header (whose right is the root) and back to the root; x is then the
  // header, which is the end.
  if (x->right != y) x = y;
  return const_cast<Node*>(x);
}

Node* KivMapPrivateBase::predecessor(const Node* x) {
  // The header is the only red node whose grandparent is itself (an empty
  // header has no parent at all).
  if (x->color == Red && (!x->parent || x->parent->parent == x)) return x->right;
  if (x->left) return maximum(x->left);
  const Node* y = x->parent;
  while (x == y->left) {
    x = y;
    y = y->parent;
  }
  return const_cast<Node*>(y);
}

void KivMapPrivateBase::rotateLeft(Node* x, Node*& root) {
  Node* y = x->right;
  x->right = y->left;
  if (y->left) y->left->parent = x;
  y->parent = x->parent;
  if (x == root)
    root = y;
  else if (x == x->parent->left)
    x->parent->left = y;
  else
    x->parent->right = y;
  y->left = x;
  x->parent = y;
}

void KivMapPrivateBase::rotateRight(Node* x, Node*& root) {
  Node* y = x->left;
  x->left = y->right;
  if (y->right) y->right->parent = x;
  y->parent = x->parent;
  if (x == root)
    root = y;
  else if (x == x->parent->right)
    x->parent->right = y;
  else
    x->parent->left = y;
  y->right = x;
  x->parent = y;
}

void KivMapPrivateBase::rebalance(Node* x, Node*& root) {
  x->color = Red;
  while (x != root && x->parent->color == Red) {
    Node* g = x->parent->parent;
    if (x->parent == g->left) {
      Node* u = g->right;
      if (u && u->color == Red) {
        x->parent->color = Black;
        u->color = Black;
        g->color = Red;
        x = g;
      } else {
        if (x == x->parent->right) {
          x = x->parent;
          rotateLeft(x, root);
        }
        x->parent->color = Black;
        x->parent->parent->color = Red;
        rotateRight(x->parent->parent, root);
      }
    } else {
      Node* u = g->left;
      if (u && u->color == Red) {
        x->parent->color = Black;
        u->color = Black;
        g->color = Red;
        x = g;
      } else {
        if (x == x->parent->left) {
          x = x->parent;
          rotateRight(x, root);
        }
        x->parent->color = Black;
        x->parent->parent->color = Red;
        rotateLeft(x->parent->parent, root);
      }
    }
  }
  root->color = Black;
}

Node* KivMapPrivateBase::removeAndRebalance(Node* z, Node*& root, Node*& leftmost,
                                            Node*& rightmost) {
  Node* y = z;
  Node* x = nullptr;
  Node* xp = nullptr;
  if (!y->left) {
    x = y->right;
  } else if (!y->right) {
    x = y->left;
  } else {
    y = minimum(y->right);
    x = y->right;
  }

  if (y != z) {
    // Two children: the successor y takes z's place in the tree.
    z->left->parent = y;
    y->left = z->left;
    if (y != z->right) {
      xp = y->parent;
      if (x) x->parent = y->parent;
      y->parent->left = x;
      y->right = z->right;
      z->right->parent = y;
    } else {
      xp = y;
    }
    if (root == z)
      root = y;
    else if (z->parent->left == z)
      z->parent->left = y;
    else
      z->parent->right = y;
    y->parent = z->parent;
    int c = y->color;
    y->color = z->color;
    z->color = c;
    y = z;  // y now names the removed position, which carries z's colour
  } else {
    xp = y->parent;
    if (x) x->parent = y->parent;
    if (root == z)
      root = x;
    else if (z->parent->left == z)
      z->parent->left = x;
    else
      z->parent->right = x;
    if (leftmost == z) leftmost = z->right ? minimum(x) : z->parent;
    if (rightmost == z) rightmost = z->left ? maximum(x) : z->parent;
  }

  if (y->color != Red) {
    while (x != root && isBlack(x)) {
      if (x == xp->left) {
        Node* w = xp->right;
        if (w->color == Red) {
          w->color = Black;
          xp->color = Red;
          rotateLeft(xp, root);
          w = xp->right;
        }
        if (isBlack(w->left) && isBlack(w->right)) {
          w->color = Red;
          x = xp;
          xp = xp->parent;
        } else {
          if (isBlack(w->right)) {
            if (w->left) w->left->color = Black;
            w->color = Red;
            rotateRight(w, root);
            w = xp->right;
          }
          w->color = xp->color;
          xp->color = Black;
          if (w->right) w->right->color = Black;
          rotateLeft(xp, root);
          break;
        }
      } else {
        Node* w = xp->left;
        if (w->color == Red) {
          w->color = Black;
          xp->color = Red;
          rotateRight(xp, root);
          w = xp->left;
        }
        if (isBlack(w->right) && isBlack(w->left)) {
          w->color = Red;
          x = xp;
          xp = xp->parent;
        } else {
          if (isBlack(w->left)) {
            if (w->right) w->right->color = Black;
            w->color = Red;
            rotateLeft(w, root);
            w = xp->left;
          }
          w->color = xp->color;
          xp->color = Black;
          if (w->left) w->left->color = Black;
          rotateRight(xp, root);
          break;
        }
      }
    }
    if (x) x->color = Black;
  }
  return z;
}

void KivMapPrivateBase::linkNode(Node* z, Node* y, bool toLeft) {
  if (toLeft) {
    y->left = z;  // for an empty tree this sets the header's leftmost
    if (y == header) {
      header->parent = z;
      header->right = z;
    } else if (y == header->left) {
      header->left = z;
    }
  } else {
    y->right = z;
    if (y == header->right) header->right = z;
  }
  z->parent = y;
  z->left = nullptr;
  z->right = nullptr;
  rebalance(z, header->parent);
  ++nodeCount;
}

void KivMapPrivateBase::resetHeader() {
  header->parent = nullptr;
  header->left = header;
  header->right = header;
  nodeCount = 0;
}

bool KivMapPrivateBase::checkStructure() const {
  if (refs < 1 || nodeCount < 0 || !header || header->color != Red) return false;
  const Node* root = header->parent;
  if (!root) return nodeCount == 0 && header->left == header && header->right == header;
  if (root->color != Black) return false;
  long n = 0;
  if (checkSubtree(root, header, 0, &n) < 0 || n != nodeCount) return false;
  if (header->left != minimum(const_cast<Node*>(root)) ||
      header->right != maximum(const_cast<Node*>(root)))
    return false;
  // Stepping forward from the smallest and back from the end both visit
  // every node once.
  long steps = 0;
  for (const Node* p = header->left; p != header; p = successor(p))
    if (++steps > n) return false;
  if (steps != n) return false;
  steps = 0;
  for (const Node* p = predecessor(header); p != header; p = predecessor(p)) {
    if (++steps > n) return false;
    if (p == header->left) break;
  }
  return steps == n;
}
