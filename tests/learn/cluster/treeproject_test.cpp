// A table holding trees goes through a project and back: the tree items are
// stored through their record and read back with the same tree text and
// companion columns; the second save equals the first byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "learn/cluster/cluster.h"
#include "learn/cluster/vkcluster.h"
#include "tables/shell/pitem.h"
#include "tests/engine/projectfile/tripfixture.h"
#include "tests/engine/testscript.h"

namespace treeproject_test {

class TreeProject : public tripfixture::Trip<testscript::ScriptTest> {
protected:
  void SetUp() override {
    Trip::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_info", 0);
    FILE* f = fopen("q.csv", "w");
    ASSERT_NE(f, nullptr);
    fprintf(f, "a,b\n");
    for (int k = 0; k < 12; k++) fprintf(f, "%d,%.2f\n", (k * 7) % 12, (k * k) % 5 + 0.25 * k);
    fclose(f);
    run("read table \"q.csv\" header name=\"q\"\n");
  }
  std::string treeText(int item) {
    int type = 0;
    const S_VAPTAY* t = static_cast<const S_VAPTAY*>(fnimnaValue("q.cluster", &type));
    if (!t || item >= t->size) return "";
    return static_cast<VekIndexTree*>(t->pt[item])->root->toText(IndexTreeRoot::FormatNative).c_str();
  }
};

TEST_F(TreeProject, TreesOfATableComeBackFromTheProject) {
  run("make tree q \"ward\" exact separator=3.0\nmake tree append q 3 exact\n");
  ASSERT_EQ(reported.find("Error>"), std::string::npos) << reported;
  std::string first = treeText(0), second = treeText(1);
  ASSERT_EQ(first.rfind("{Tree: type=cluster, name=; ", 0), 0u) << first;
  ASSERT_EQ(second.rfind("{Tree: type=kcluster, name=; ", 0), 0u) << second;
  trip("table with trees", 33);
  EXPECT_EQ(treeText(0), first);
  EXPECT_EQ(treeText(1), second);
}

}  // namespace treeproject_test
