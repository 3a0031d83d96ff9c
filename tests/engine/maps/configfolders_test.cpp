// The per-user folders: made fresh with mode 0700, only the missing ones
// of a partial tree, a plain file in the way left alone, a symbolic link
// in the way neither followed nor replaced, nothing without a home.
#include "engine/maps/configfolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/engine/testshell.h"

namespace configfolders_test {

const char* const kSubs[] = {"config", "inx", "log", "blastdb"};

// The permission bits of a path itself (a link not followed); -1 when
// there is nothing.
int modeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

bool isDir(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class ConfigFoldersTest : public testshell::ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    if (HasFatalFailure()) return;
    top = home + "/.vek";
    saved = umask(022);
  }
  void TearDown() override {
    umask(saved);
    ShellTest::TearDown();
  }
  std::string top;
  mode_t saved = 0;
};

TEST_F(ConfigFoldersTest, FreshTreeIsPrivate) {
  EXPECT_STREQ(mkConfigFolders(), home.c_str());
  EXPECT_EQ(modeOf(top), 0700);
  for (const char* s : kSubs) {
    EXPECT_TRUE(isDir(top + "/" + s)) << s;
    EXPECT_EQ(modeOf(top + "/" + s), 0700) << s;
  }
  // A second call finds everything in place.
  EXPECT_STREQ(mkConfigFolders(), home.c_str());
}

// Only log is missing: it alone is made; the others keep their modes.
TEST_F(ConfigFoldersTest, PartialTreeGetsOnlyTheMissingFolder) {
  ASSERT_EQ(mkdir(top.c_str(), 0755), 0);
  for (const char* s : {"config", "inx", "blastdb"}) ASSERT_EQ(mkdir((top + "/" + s).c_str(), 0750), 0);
  EXPECT_STREQ(mkConfigFolders(), home.c_str());
  EXPECT_EQ(modeOf(top), 0755);
  EXPECT_EQ(modeOf(top + "/log"), 0700);
  for (const char* s : {"config", "inx", "blastdb"}) EXPECT_EQ(modeOf(top + "/" + s), 0750) << s;
}

// A plain file in the place of a sub-folder or of the folder itself stays
// as it was; the rest of the tree is still made where it can be.
TEST_F(ConfigFoldersTest, PlainFileInTheWayIsLeftAlone) {
  ASSERT_EQ(mkdir(top.c_str(), 0700), 0);
  testshell::writeFile(top + "/inx", "a file\n");
  EXPECT_STREQ(mkConfigFolders(), home.c_str());
  EXPECT_EQ(testshell::readFile(top + "/inx"), "a file\n");
  for (const char* s : {"config", "log", "blastdb"}) EXPECT_TRUE(isDir(top + "/" + s)) << s;

  ASSERT_TRUE(testfiles::removeTree(top));
  testshell::writeFile(top, "not a folder\n");
  EXPECT_STREQ(mkConfigFolders(), home.c_str());
  EXPECT_EQ(testshell::readFile(top), "not a folder\n");
}

// A link in the place of the folder or of a sub-folder is not followed:
// nothing appears in the folder it points to and the link stays.
TEST_F(ConfigFoldersTest, LinkInTheWayIsNotFollowed) {
  const std::string elsewhere = home + "/elsewhere";
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
  ASSERT_EQ(symlink(elsewhere.c_str(), top.c_str()), 0);
  EXPECT_STREQ(mkConfigFolders(), home.c_str());
  for (const char* s : kSubs) EXPECT_EQ(modeOf(elsewhere + "/" + s), -1) << s;
  struct stat st;
  ASSERT_EQ(lstat(top.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));

  ASSERT_EQ(unlink(top.c_str()), 0);
  ASSERT_EQ(mkdir(top.c_str(), 0700), 0);
  ASSERT_EQ(symlink(elsewhere.c_str(), (top + "/log").c_str()), 0);
  EXPECT_STREQ(mkConfigFolders(), home.c_str());
  ASSERT_EQ(lstat((top + "/log").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(modeOf(elsewhere), 0755);
  for (const char* s : {"config", "inx", "blastdb"}) EXPECT_TRUE(isDir(top + "/" + s)) << s;
}

TEST_F(ConfigFoldersTest, EmptyHomeMakesNothing) {
  setenv("HOME", "", 1);
  EXPECT_EQ(mkConfigFolders(), nullptr);
  setenv("HOME", home.c_str(), 1);
  EXPECT_EQ(modeOf(top), -1);
}

}  // namespace configfolders_test
