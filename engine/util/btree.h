// Walks over binary trees whose nodes begin with their left and right
// child pointers: pre-order and post-order visits and freeing, iterative
// with a bounded path so that a degenerate tree cannot exhaust the stack.
#ifndef VKB_ENGINE_UTIL_BTREE_H
#define VKB_ENGINE_UTIL_BTREE_H

// The head every node record starts with.
struct S_BTNODE {
  S_BTNODE* left;
  S_BTNODE* right;
};

// A visitor returns false to stop the walk.
typedef bool (*BtreeVisitor)(void* node);

// Deepest path the walks hold; a longer one stops them with a message.
enum { BTREE_MAX_PATH = 511 };

// Node, left subtree, right subtree. 1 when finished, 0 when the visitor
// stopped it or after "[538] binary tree is deeper than %d".
int btree_from_root(void* root, BtreeVisitor visit);
// Left subtree, right subtree, node; the depth message is [537].
int btree_to_root(void* root, BtreeVisitor visit);
// Frees every node with free, children before parents; [536].
int free_btree(void* root);

#endif
