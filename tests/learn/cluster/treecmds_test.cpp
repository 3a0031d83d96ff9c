// Tests of the commands on tree columns: split cuts a kept tree into the
// table's split column, set tree sets the label format of every tree, and
// select center makes a shared tree the item's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "learn/cluster/cluster.h"
#include "learn/cluster/vkcluster.h"
#include "tables/shell/pitem.h"
#include "tests/engine/testscript.h"

namespace treecmds_test {

class TreeCommands : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
    FILE* f = fopen("q.csv", "w");
    ASSERT_NE(f, nullptr);
    // Two groups of four on a line, far apart.
    fprintf(f, "x\n0\n1\n2\n3\n100\n101\n102\n103\n");
    fclose(f);
    run("read table \"q.csv\" header name=\"q\"\nmake tree q \"single\" exact split\n");
    ASSERT_EQ(reported.find("Error>"), std::string::npos) << reported;
  }
  S_VAPTAY* trees() {
    int type = 0;
    return static_cast<S_VAPTAY*>(fnimnaValue("q.cluster", &type));
  }
  std::vector<int> ints(const char* name) {
    int type = 0;
    const S_VAIIAY* a = static_cast<const S_VAIIAY*>(fnimnaValue(name, &type));
    return a ? std::vector<int>(a->pt, a->pt + a->size) : std::vector<int>();
  }
};

TEST_F(TreeCommands, SplitCutsIntoTheSplitColumn) {
  EXPECT_EQ(ints("q.cl"), std::vector<int>(8, 0));
  run("split q.cluster 1 10.\n");
  EXPECT_EQ(reported, "");
  std::vector<int> cl = ints("q.cl");
  ASSERT_EQ(cl.size(), 8u);
  for (int r = 1; r < 4; r++) EXPECT_EQ(cl[r], cl[0]);
  for (int r = 5; r < 8; r++) EXPECT_EQ(cl[r], cl[4]);
  EXPECT_NE(cl[0], cl[4]);
  EXPECT_TRUE(trees()->flags & VA_MODIFIED);
  EXPECT_DOUBLE_EQ(tree_get_split_level(static_cast<VekIndexTree*>(trees()->pt[0])), 10.0);
  run("split q.cluster 3 10.\n");
  EXPECT_NE(reported.find(" tree index 3 out of range 1..1"), std::string::npos) << reported;
}

TEST_F(TreeCommands, SetTreeFormatAndSelectCenter) {
  run("set tree \"%n\" format q.cluster\n");
  EXPECT_EQ(reported, "");
  VekIndexTree* item = static_cast<VekIndexTree*>(trees()->pt[0]);
  EXPECT_STREQ(item->names[VekIndexTree::LabelFormat].c_str(), "%n");
  // A second holder of the root: select center gives the item its own.
  VekIndexTree* other = tree_make_copy(item);
  EXPECT_EQ(other->root, item->root);
  run("select center q.cluster 1\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(other->root, item->root);
  EXPECT_STREQ(other->root->toText(IndexTreeRoot::FormatNative).c_str(),
               item->root->toText(IndexTreeRoot::FormatNative).c_str());
  tree_free(other);
  run("select center q.cluster 2\n");
  EXPECT_NE(reported.find(" tree index 2 out of range 1..1"), std::string::npos) << reported;
}

}  // namespace treecmds_test
