// Tests of the test folders' removal helper: a nested tree goes whole,
// links are removed without touching what they point at, folders without
// rights go too, and a missing path counts as removed.
#include "tests/removetree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace removetree_test {

bool exists(const std::string& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

void touch(const std::string& p) {
  std::FILE* f = std::fopen(p.c_str(), "w");
  ASSERT_NE(f, nullptr) << p;
  std::fputs("x", f);
  std::fclose(f);
}

class RemoveTree : public ::testing::Test {
protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    top_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/removetree_XXXXXX";
    ASSERT_NE(mkdtemp(&top_[0]), nullptr);
    tree_ = top_ + "/tree";
    outside_ = top_ + "/outside";
    ASSERT_EQ(mkdir(tree_.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(outside_.c_str(), 0700), 0);
  }
  void TearDown() override {
    // Plain calls, so that a broken helper leaves no folder behind.
    chmod(tree_.c_str(), 0700);
    std::system(("rm -rf '" + top_ + "'").c_str());
  }
  std::string top_, tree_, outside_;
};

TEST_F(RemoveTree, RemovesNestedFoldersAndFiles) {
  ASSERT_EQ(mkdir((tree_ + "/a").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((tree_ + "/a/b").c_str(), 0700), 0);
  touch(tree_ + "/f");
  touch(tree_ + "/a/b/g");
  touch(tree_ + "/.hidden");
  EXPECT_TRUE(testfiles::removeTree(tree_));
  EXPECT_FALSE(exists(tree_));
}

TEST_F(RemoveTree, RemovesLinksButNotWhatTheyPointAt) {
  touch(outside_ + "/kept");
  ASSERT_EQ(symlink(outside_.c_str(), (tree_ + "/folderlink").c_str()), 0);
  ASSERT_EQ(symlink((outside_ + "/kept").c_str(), (tree_ + "/filelink").c_str()), 0);
  ASSERT_EQ(symlink("/nonexistent/x", (tree_ + "/dangling").c_str()), 0);
  EXPECT_TRUE(testfiles::removeTree(tree_));
  EXPECT_FALSE(exists(tree_));
  EXPECT_TRUE(exists(outside_ + "/kept"));
  // A link given as the path itself goes, its target stays.
  ASSERT_EQ(symlink(outside_.c_str(), (top_ + "/link").c_str()), 0);
  EXPECT_TRUE(testfiles::removeTree(top_ + "/link"));
  EXPECT_FALSE(exists(top_ + "/link"));
  EXPECT_TRUE(exists(outside_ + "/kept"));
}

TEST_F(RemoveTree, OpensUpFoldersWithoutRights) {
  ASSERT_EQ(mkdir((tree_ + "/closed").c_str(), 0700), 0);
  touch(tree_ + "/closed/f");
  ASSERT_EQ(chmod((tree_ + "/closed").c_str(), 0), 0);
  ASSERT_EQ(chmod(tree_.c_str(), 0500), 0);
  EXPECT_TRUE(testfiles::removeTree(tree_));
  EXPECT_FALSE(exists(tree_));
}

TEST_F(RemoveTree, MissingPathCountsAsRemoved) {
  EXPECT_TRUE(testfiles::removeTree(top_ + "/never"));
  touch(top_ + "/file");
  EXPECT_TRUE(testfiles::removeTree(top_ + "/file"));
  EXPECT_FALSE(exists(top_ + "/file"));
}

}  // namespace removetree_test
