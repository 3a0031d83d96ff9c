// Tests of the binary tree walks: visiting orders, a visitor that stops
// the walk, the deepest path walked and the one too deep, and freeing.
#include "engine/util/btree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/engine/testshell.h"
#include "tests/engine/util/testerrors.h"

namespace btree_test {

struct Node {
  S_BTNODE links;
  char name;
};

std::string visited;
char stopAt;

bool record(void* n) {
  char c = static_cast<Node*>(n)->name;
  visited += c;
  return c != stopAt;
}

Node* make(char name, Node* left = nullptr, Node* right = nullptr) {
  Node* n = static_cast<Node*>(std::calloc(1, sizeof(Node)));
  n->name = name;
  n->links.left = left ? &left->links : nullptr;
  n->links.right = right ? &right->links : nullptr;
  return n;
}

// A chain of n nodes, each the left child of the one before.
Node* chain(int n) {
  Node* root = nullptr;
  for (int i = 0; i < n; i++) root = make('x', root);
  return root;
}

class BtreeTest : public testshell::ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    visited.clear();
    stopAt = 0;
    gErrors.clear();
  }
};

TEST_F(BtreeTest, Orders) {
  // r(L(a, b), R(-, c))
  Node* tree = make('r', make('L', make('a'), make('b')), make('R', nullptr, make('c')));
  EXPECT_EQ(btree_from_root(tree, record), 1);
  EXPECT_EQ(visited, "rLabRc");
  visited.clear();
  EXPECT_EQ(btree_to_root(tree, record), 1);
  EXPECT_EQ(visited, "abLcRr");
  // A visitor saying no stops either walk with 0.
  struct Case {
    char stop;
    bool pre;
    const char* seen;
  } cases[] = {{'L', true, "rL"}, {'L', false, "abL"}, {'a', false, "a"}, {'r', true, "r"}};
  for (const Case& c : cases) {
    visited.clear();
    stopAt = c.stop;
    EXPECT_EQ(c.pre ? btree_from_root(tree, record) : btree_to_root(tree, record), 0) << c.stop;
    EXPECT_EQ(visited, c.seen) << c.stop;
  }
  EXPECT_EQ(free_btree(tree), 1);
  EXPECT_EQ(btree_from_root(nullptr, record), 1);
  EXPECT_EQ(free_btree(nullptr), 1);
  EXPECT_EQ(gErrors, "");
}

TEST_F(BtreeTest, DepthLimit) {
  Node* ok = chain(511);
  EXPECT_EQ(btree_from_root(ok, record), 1);
  EXPECT_EQ(visited.size(), 511u);
  EXPECT_EQ(btree_to_root(ok, record), 1);
  EXPECT_EQ(free_btree(ok), 1);
  EXPECT_EQ(gErrors, "");

  struct Case {
    int (*walk)(void*);
    const char* message;
  };
  auto pre = [](void* r) { return btree_from_root(r, record); };
  auto post = [](void* r) { return btree_to_root(r, record); };
  const Case cases[] = {{pre, "[538] binary tree is deeper than 512"},
                        {post, "[537] binary tree is deeper than 512"}};
  Node* deep = chain(512);
  for (const Case& c : cases) {
    EXPECT_EQ(c.walk(deep), 0);
    EXPECT_NE(gErrors.find(c.message), std::string::npos) << gErrors;
    gErrors.clear();
  }
  // A right-leaning path counts the same. Freeing stops too; what it left
  // is freed here by a walk from below the top.
  Node* top = make('t', nullptr, deep);
  EXPECT_EQ(free_btree(top), 0);
  EXPECT_NE(gErrors.find("[536] binary tree is deeper than 512"), std::string::npos) << gErrors;
  std::free(top);
  EXPECT_EQ(free_btree(deep), 0);
  Node* below = reinterpret_cast<Node*>(deep->links.left);
  std::free(deep);
  EXPECT_EQ(free_btree(below), 1);
}

}  // namespace btree_test
