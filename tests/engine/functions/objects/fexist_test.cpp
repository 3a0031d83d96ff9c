// Tests of Exist and Length through the command loop over a fixture folder
// (file, folder, FIFO, symbolic link, unreadable file), the key table, the
// answers under the start-up mark, and fileExist's status record.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "engine/functions/objects/fnfiles.h"
#include "engine/objects/commands/keys.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace fexist_test {

using testscript::Script;
using testscript::ScriptTest;

class ExistTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    dir = home + "/fx";
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    std::ofstream(dir + "/f") << "hello";
    ASSERT_EQ(mkdir((dir + "/d").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((dir + "/p").c_str(), 0644), 0);
    ASSERT_EQ(symlink((dir + "/f").c_str(), (dir + "/l").c_str()), 0);
    ASSERT_EQ(symlink((dir + "/none").c_str(), (dir + "/dangling").c_str()), 0);
    std::ofstream(dir + "/hidden") << "x";
    ASSERT_EQ(chmod((dir + "/hidden").c_str(), 0), 0);
  }
  // A script line with every "@" replaced by the fixture folder.
  std::string at(const char* text) {
    std::string s = text;
    for (size_t i = s.find('@'); i != std::string::npos; i = s.find('@', i + dir.size())) s.replace(i, 1, dir);
    return s;
  }
  std::string dir;
};

TEST_F(ExistTest, Files) {
  struct {
    const char* script;
    const char* printed;
  } cases[] = {
      {"print Exist('/') Exist('@/f') Exist('@/d') Exist('@/p') Exist('@/l')\n", "yes yes yes yes yes \n"},
      // A trailing slash asks for a folder; runs of slashes are one.
      {"print Exist('@/d/') Exist('@/d//') Exist('@/f/') Exist('@/l/')\n", "yes yes no no \n"},
      {"print Exist('@/none') Exist('@/dangling') Exist('')\n", "no no no \n"},
      {"print Exist('@/d' directory) Exist('@/f' directory) Exist('@/f' read) Exist('@/f' write)\n",
       "yes no yes yes \n"},
      {"print Exist('@/none' read) Exist('@/none' write) Exist('@/none' directory)\n", "no no no \n"},
  };
  for (const auto& c : cases) {
    std::string s = at(c.script);
    const Script scripts[] = {{s.c_str(), c.printed, nullptr}};
    CHECK_SCRIPTS(scripts);
  }
  // Unreadable for its owner, unless the tests run with every right.
  if (geteuid() != 0) {
    std::string s = at("print Exist('@/hidden') Exist('@/hidden' read)\n");
    const Script scripts[] = {{s.c_str(), "no no \n", nullptr}};
    CHECK_SCRIPTS(scripts);
  }
}

TEST_F(ExistTest, NamesKeysAndState) {
  const Script scripts[] = {
      {"print Exist(nosuchname) Exist(ND) Exist(0) Exist(1.5) Exist(\"\" + \"\")\n", "no no yes yes no \n", nullptr},
      {"print Exist(gui) Exist(box) Exist(object) Exist(view binary)\n", "no no no no \n", nullptr},
      {"print Exist(variable \"l_info\") Exist(variable \"nosuchname\")\n", "yes no \n", nullptr},
      {"print Exist(key 'Ctrl-D') Exist(key 'Alt-L') Exist(key 'F1') Exist(key 'Ctrl-K') Exist(key 'Alt-9')\n",
       "yes yes no no no \n", nullptr},
      {"print Exist(key 'Ctrl-d')\n", "", "[1716] unrecognized key 'Ctrl-d'"},
      // The entries without a name are never matched.
      {"print Exist(key '')\n", "", "[1716] unrecognized key ''"},
      {"print Exist(frobnicate)\n", "no \n", nullptr},
      // No connection is open: the quiet form says no, the table form fails.
      {"print Exist(dravex)\n", "no \n", nullptr},
      {"print Exist(\"t\" sql table)\n", "", "unable to find connection ''"},
      {"print Exist(sequence)\n", "", "wrong arguments. Syntax:\n Exist( <s_filename> ) => <l_>\n"},
  };
  CHECK_SCRIPTS(scripts);
}

// Query attributes: a SMILES with an atom primitive carries them, plain
// structures and the records of an SD file do not.
TEST_F(ExistTest, ChemicalPatterns) {
  const char* sdf = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf";
  ASSERT_EQ(access(sdf, R_OK), 0) << sdf << " is missing: scripts/setup installs it with rdkit-data";
  const std::string table = std::string("read table \"") + sdf + "\" name=\"T\"\nprint Exist(T.mol pattern)\n";
  const Script scripts[] = {
      {"x = Chemical({\"CCO\" \"c1ccccc1\"})\nprint Exist(x pattern)\n", "no \n", nullptr},
      {"x = Chemical({\"CCO\" \"[C;H3]CO\"})\nprint Exist(x pattern)\n", "yes \n", nullptr},
      {"x = Chemical({\"C[N;R]\"})\nprint Exist(x pattern)\n", "yes \n", nullptr},
      {table.c_str(), "no \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ExistTest, LongNames) {
  std::string longDir(1023, 'a');
  longDir += "/";
  // Longer than a command line may be: asked directly.
  struct stat st;
  testing::internal::CaptureStderr();
  EXPECT_EQ(fileExist(longDir.c_str(), &st), 0);
  std::string said = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(said.find("[3642] file name too long"), std::string::npos) << said;
  std::string fits = std::string(1020, 'a') + "//";
  testing::internal::CaptureStderr();
  EXPECT_EQ(fileExist(fits.c_str(), &st), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr() + testshell::drain(err), "");
  std::string f = dir + "/f";
  EXPECT_EQ(fileExist(f.c_str(), &st), 1);
  EXPECT_EQ(st.st_size, 5);
  EXPECT_EQ(fileExist(nullptr, &st), 0);
}

TEST_F(ExistTest, PageMarkAnswersMissing) {
  ASSERT_EQ(pageMakePrivateDir(), 1);
  std::string priv = pagePrivateDir();
  std::ofstream(priv + "mine") << "x";
  std::string s = at("print Exist('@/f') Exist('@/d/') Exist('@/f' read) Exist('@/d' directory) Exist('/')\n");
  std::string p = "print Exist('" + priv + "mine') Exist('" + priv + "mine' read)\n";
  const Script scripts[] = {
      {s.c_str(), "no no no no no \n", nullptr},
      {p.c_str(), "yes yes \n", nullptr},
  };
  CHECK_SCRIPTS(scripts, CMFI_AUTO_STARTUP);
}

TEST_F(ExistTest, Length) {
  const Script scripts[] = {
      {"print Length({3, 4}) Length({50000}) Length({3., 4.}) Length({0.})\n", "5. 50000. 5. 0. \n", nullptr},
      // Squares as reals: no integer overflow.
      {"printf \"%.0f\\n\" Length({2000000000, 2000000000})\n", "2828427125\n", nullptr},
      {"print Length(\"abc\") Length(\"\") Length({\"ab\", \"\", \"xyz\"})\n", "3 0 2 0 3 \n", nullptr},
      {"print Length(\"abc\") + 1\n", "4 \n", nullptr},
      {"print Length(sequence)\n", "", "[1723] no sequences present in function Length"},
      {"print Length()\n", "", "[1625] wrong arguments. Syntax:\n  Length( <s>|<matrix_>|"},
      {"print Length(3)\n", "", "[1625] wrong arguments."},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ExistTest, KeyTable) {
  struct {
    int entry;
    const char* name;
  } names[] = {{0, "F1"},       {11, "F12"},      {12, ""},        {59, ""},        {60, "Alt-0"},
               {69, "Alt-9"},   {70, "Alt-A"},    {95, "Alt-Z"},   {96, "Ctrl-F1"}, {107, "Ctrl-F12"},
               {108, "Ctrl-0"}, {117, "Ctrl-9"},  {118, "Ctrl-A"}, {143, "Ctrl-Z"}};
  for (const auto& n : names) EXPECT_STREQ(sh->keyName[n.entry], n.name) << n.entry;
  int bound = 0;
  for (int k = 0; k < S_VKSHELL_::VK_N_KEYS; k++) {
    ASSERT_NE(sh->keyText[k], nullptr) << k;
    if (sh->keyText[k][0]) {
      bound++;
      EXPECT_EQ(sh->keyText[k][0], '#') << k;
    }
  }
  EXPECT_EQ(bound, 12);
  EXPECT_EQ(findKey("Ctrl-U"), 138);
  EXPECT_STREQ(sh->keyText[findKey("Alt-E")], "# change grob wire color (next)");
  EXPECT_EQ(findKey("ctrl-u"), -1);
  EXPECT_EQ(findKey(""), -1);
}

// Display planes and rendering switches of a graphics object.
TEST_F(ExistTest, GraphicsObjects) {
  S_VAGROB* shown = &sh->vagrob[variable("g_shown", WD_GROB)];
  S_VAGROB* plain = &sh->vagrob[variable("g_plain", WD_GROB)];
  shown->display[0] = 0x800;   // dots
  plain->display[1] = 0x1;     // shown in another plane only
  shown->drawopt = GROB_FULL | GROB_GRID | GROB_NO_TEXTURE;
  plain->drawopt = GROB_SURFACE | GROB_NO_MATERIAL;
  shown->flags |= GROB_HEAVY;
  const Script scripts[] = {
      {"print Exist(g_shown display) Exist(g_plain display)\n", "yes no \n", nullptr},
      {"print Exist(g_shown box)\n", "", "wrong arguments. Syntax:\n Exist( <s_filename> )"},
      {"print Property(g_shown full) Property(g_shown surface) Property(g_shown texture) Property(g_shown grid) "
       "Property(g_shown material) Property(g_shown heavy)\n",
       "yes no no yes yes yes \n", nullptr},
      {"print Property(g_plain full) Property(g_plain surface) Property(g_plain texture) Property(g_plain grid) "
       "Property(g_plain material) Property(g_plain heavy)\n",
       "no yes yes no no no \n", nullptr},
      {"print Property(g_plain display)\n", "", " wrong arguments. Syntax:\n Property( <g>"},
  };
  CHECK_SCRIPTS(scripts);
}

// An atom selection shows the flags of the object of its first atom.
TEST_F(ExistTest, PropertyOfASelection) {
  using seltree::Mol;
  using seltree::Res;
  S_OB* x = seltree::addObject("x", 3, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}}}});
  x->flags = 1u | (1u << 3);
  const Script scripts[] = {
      {"print Property(a_x.a/1/ca) Property(a_x.zz//)\n",
       "0__3____________________________ ________________________________ \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ExistTest, Property) {
  const Script scripts[] = {
      {"x = 5\nprint Property(x) Property(2)\n", "________________________________ ________________________________ \n",
       nullptr},
      {"print Property(print)\n", "", " wrong arguments. Syntax:\n Property( <g> full|surface|texture|material|grid|heavy )"},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace fexist_test
