// Tests of make directory, delete directory, delete stack of an object
// parray and set sstructure: parents made, repeated runs, files in the way,
// backslashes, removal of empty and full directories, what page input may
// touch (only below its private directory, links resolved), parray kinds
// and sequence and structure arrays of different sizes.
#include "engine/shell/interp/dircmds.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/pagegate.h"
#include "tables/shell/pitem.h"
#include "tests/engine/testscript.h"

namespace dircmds_test {

using testscript::Script;

bool isDir(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class DirCommandTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
  }
  void TearDown() override {
    if (sh) {
      sh->autoStartup = 0;
      pageRemovePrivateDir();
    }
    ScriptTest::TearDown();
  }
  void expect(const std::string& script, const std::string& printed, const char* reported) {
    Script s{script.c_str(), printed.c_str(), reported};
    check(&s, 1);
  }
};

TEST_F(DirCommandTest, MakeDirectory) {
  const std::string d = home + "/a/b/c";
  expect("make directory \"" + d + "\"\n", " Info> '" + d + "' is created\n", nullptr);
  EXPECT_TRUE(isDir(home + "/a") && isDir(home + "/a/b") && isDir(d));
  // Again: every part exists, and the message comes again.
  expect("make directory \"" + d + "/\"\n", " Info> '" + d + "' is created\n", nullptr);
  // Backslashes separate parts as slashes do; empty parts are dropped.
  expect("make directory \"" + home + "\\\\x\\\\\\\\y\"\n", " Info> '" + home + "/x/y' is created\n", nullptr);
  EXPECT_TRUE(isDir(home + "/x/y"));
  testshell::writeFile(home + "/f", "file\n");
  expect("make directory \"" + home + "/f/g\"\n", "", ("'" + home + "/f' exists and it is not a directory").c_str());
  expect("make directory\n", "", "[3640] wrong arguments in 'make directory'");
  expect("make directory \"\"\n", "", "[3640] wrong arguments in 'make directory'");
  expect("make directory \"///\"\n", "", "[3640] wrong arguments in 'make directory'");
  ASSERT_EQ(chmod((home + "/a").c_str(), 0500), 0);
  if (geteuid() != 0)
    expect("make directory \"" + home + "/a/z\"\n", "",
           ("[3641] cannot create directory '" + home + "/a/z'").c_str());
  chmod((home + "/a").c_str(), 0700);
}

TEST_F(DirCommandTest, DeleteDirectory) {
  ASSERT_EQ(mkdir((home + "/e").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((home + "/full").c_str(), 0700), 0);
  testshell::writeFile(home + "/full/x", "x\n");
  expect("delete directory \"" + home + "/e\"\n", " Info> '" + home + "/e' is deleted\n", nullptr);
  EXPECT_FALSE(isDir(home + "/e"));
  expect("delete directory \"" + home + "/full\"\n", "",
         ("[3644] cannot delete directory '" + home + "/full'").c_str());
  EXPECT_TRUE(isDir(home + "/full"));
  expect("delete directory\n", "", "[3643] wrong arguments in 'delete directory'");
}

TEST_F(DirCommandTest, PageInputStaysInItsPrivateDirectory) {
  ASSERT_EQ(pageMakePrivateDir(), 1);
  const std::string priv = pagePrivateDir();
  ASSERT_EQ(symlink(home.c_str(), (priv + "out").c_str()), 0);
  ASSERT_EQ(mkdir((home + "/victim").c_str(), 0700), 0);
  const std::string refused = ": a script from a web page cannot write this file";
  struct Case {
    std::string script, printed, reported;
  } cases[] = {
      {"make directory \"" + priv + "p/q\"\n", " Info> '" + priv + "p/q' is created\n", ""},
      {"delete directory \"" + priv + "p/q\"\n", " Info> '" + priv + "p/q' is deleted\n", ""},
      {"make directory \"" + home + "/made\"\n", "", "[3252] " + home + "/made" + refused},
      {"make directory \"" + priv + "../made\"\n", "", "[3252] " + priv + "../made" + refused},
      {"make directory \"" + priv + "out/made/deeper\"\n", "", "[3252] " + priv + "out/made" + refused},
      {"delete directory \"" + home + "/victim\"\n", "", "[3252] " + home + "/victim" + refused},
      {"delete directory \"" + priv + "out/victim\"\n", "", "[3252] " + priv + "out/victim" + refused},
      // The private directory itself is not below itself.
      {"delete directory \"" + priv + "\"\n", "", "[3252] " + priv + refused},
      {"make directory \"" + home + "\"\n", "", "[3252] " + home + refused},
  };
  for (const Case& c : cases) {
    Script s{c.script.c_str(), c.printed.c_str(), c.reported.empty() ? nullptr : c.reported.c_str()};
    check(&s, 1, CMFI_AUTO_STARTUP);
  }
  EXPECT_FALSE(isDir(home + "/made"));
  EXPECT_TRUE(isDir(home + "/victim"));
  EXPECT_TRUE(isDir(priv + "p"));
  EXPECT_TRUE(isDir(priv));
  // The same commands from the local user are not judged.
  expect("make directory \"" + home + "/made\"\n", " Info> '" + home + "/made' is created\n", nullptr);
}

TEST_F(DirCommandTest, ObjectStacksOfParrays) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(vkDeleteObjectStack(nullptr), 0);
  S_VAPTAY sequences{};
  sequences.itemKind = PT_SEQUENCE;
  EXPECT_EQ(vkDeleteObjectStack(&sequences), 0);
  S_VAPTAY objects{};
  objects.itemKind = PT_OBJECT;
  void* items[2] = {nullptr, nullptr};
  objects.pt = items;
  objects.size = 2;
  EXPECT_EQ(vkDeleteObjectStack(&objects), 1);
  std::string e = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_EQ(e.find(" wrong parray type."), e.rfind(" wrong parray type.")) << e;
  EXPECT_NE(e.find(" wrong parray type."), std::string::npos) << e;
  // Through the delete command: every parray argument is asked.
  sh->vaptay[variable("pseq", WD_PARRAY)].itemKind = PT_SEQUENCE;
  sh->vaptay[variable("pobj", WD_PARRAY)].itemKind = PT_OBJECT;
  const Script scripts[] = {
      {"delete stack pobj\n", "", nullptr},
      {"delete stack pobj pseq\n", "", " wrong parray type."},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(DirCommandTest, SetSStructure) {
  S_VASE* s = &sh->vase[variable("sq", WD_SEQUENCE)];
  s->se = msncpy("ACDEFGHIKL", -1);
  s->length = 10;
  S_VAPTAY* p = &sh->vaptay[variable("ps", WD_PARRAY)];
  p->itemKind = PT_SEQUENCE;
  p->pt = static_cast<void**>(calloc(3, sizeof(void*)));
  p->size = 3;
  S_VASTAY* t = &sh->vastay[variable("S", WD_SARRAY)];
  t->pt = static_cast<char**>(calloc(2, sizeof(char*)));
  t->pt[0] = msncpy("HHH", -1);
  t->pt[1] = msncpy("EEE", -1);
  t->size = 2;
  const Script scripts[] = {
      {"set sstructure ps S\n", "", "sequence and sstructure array sizes do not match (3 vs 2)."},
      {"set sstructure sq\n", "", "[2571] secondary structure string not specified. Syntax:\n  set <seq> sstructure"},
      {"set sstructure sq \"HHHH\"\n", "", "[2572] ss-string and sequence have different lengths: 4 10."},
      {"set sstructure sq \"HHH\" 5 3\n", " Info> sstructure for 'sq' set to '__HHH_____'\n", nullptr},
      {"set sstructure sq \"HHH\" 9 11\n", "", "[2572] from=9 to=11 out of range [1:10]."},
      {"set sstructure sq \"HH\" 3 5\n", "", "[2572] ss-string and sub-sequence have different lengths: 2 3."},
      {"set sstructure 5\n", "", "wrong arguments. Syntax:\n set sstructure <seq>"},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace dircmds_test
