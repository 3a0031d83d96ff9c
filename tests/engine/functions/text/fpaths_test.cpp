// Tests of Extension and Path through the command loop (values, messages,
// the answers under the start-up mark) and of the dir_ path layer and
// fimopen on a fixture folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/functions/text/dirpaths.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/inbuffer.h"
#include "tests/engine/testscript.h"

namespace fpaths_test {

using testscript::Script;
using testscript::ScriptTest;

std::string cwd() {
  char buf[4096];
  if (!getcwd(buf, sizeof buf)) return "";
  std::string d = buf;
  if (d.back() != '/') d += '/';
  return d;
}

class PathsTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
};

TEST_F(PathsTest, Extension) {
  const Script scripts[] = {
      // Only FILTER suffixes are compression: .gz is, .bz2 is not.
      {"print Extension('archive.tar.gz') Extension('archive.tar.gz' dot)\n", ".tar tar \n", nullptr},
      {"print Extension('x.pdb.bz2') Extension('.bashrc')\n", ".bz2 .bashrc \n", nullptr},
      {"print '[' + Extension('dir.d/file') + Extension('file') + Extension('file.' dot) + ']'\n", "[] \n",
       nullptr},
      {"print Extension({'a.pdb', \"b\"}) Nof(Extension({'a.pdb', \"b\"}))\n", ".pdb  2 \n", nullptr},
      {"print Extension({'a.pdb', 'c.x.gz'} dot)\n", "pdb x \n", nullptr},
      // A keyword other than dot fits no form.
      {"print Extension('a.b' full)\n", "", "wrong arguments. Syntax:\n Extension( <s_|S_filename> )"},
      {"print Extension(1)\n", "", "wrong arguments. Syntax:"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(PathsTest, PathForms) {
  std::string here = cwd();
  ASSERT_FALSE(here.empty());
  std::string full = "print Path() Path(directory) Path('rel' full) Path('/abs' full)\n";
  std::string fullOut = here + " " + here + " " + here + "rel /abs \n";
  const Script scripts[] = {
      {"print Path('a/b/c.txt') '[' + Path('c.txt') + ']'\n", "a/b/ [] \n", nullptr},
      {"print Path('x' simple) Path('a//b\\\\c' fix) Path('//srv//x' fix)\n", "x a/b/c //srv/x \n", nullptr},
      // Two backslashes are no network name.
      {"print Path('\\\\\\\\srv\\\\x' fix)\n", "/srv/x \n", nullptr},
      {full.c_str(), fullOut.c_str(), nullptr},
      // The plug-in has no program file: only the arguments are given.
      {"print '[' + Path(origin) + ']' '[' + Path(origin \"a b\" \"c\") + ']'\n", "[] [ a b c ] \n", nullptr},
      {"print '[' + Path(macro \"a b\" {'c', 'd e'} 3) + ']'\n", "[ \"a b\" c \"d e\" ] \n", nullptr},
      {"print '[' + Path(last) + ']'\n", "[] \n", nullptr},
      {"print Path('a' size)\n", "", "[3976] wrong arguments. Syntax:\n Path( <s_path/file.ext> ) -> s_path\n"},
      {"print Path(nosuchkeyword)\n", "", "[3976] wrong arguments. Syntax:"},
      {"print Path(1)\n", "", "[3976] wrong arguments. Syntax:"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(PathsTest, PreferenceAndLastScript) {
  // Neither folder holds a preference file: silent failure.
  std::string set = "s_userDir = \"" + home + "/u/\"\ns_vekhome = \"" + home + "/h\"\n";
  std::string ask = set + "print Path(preference)\n";
  run(ask.c_str());
  EXPECT_EQ(printed, "");
  EXPECT_EQ(reported, "");
  ASSERT_EQ(system(("mkdir -p '" + home + "/h' && touch '" + home + "/h/ini.vek'").c_str()), 0);
  run(ask.c_str());
  EXPECT_EQ(printed, home + "/h/ \n");
  ASSERT_EQ(system(("mkdir -p '" + home + "/u/config' && touch '" + home + "/u/config/ini.vkb'").c_str()), 0);
  run(ask.c_str());
  EXPECT_EQ(printed, home + "/u/config/ \n");

  // The folder of the script opened last.
  std::string script = home + "/s/run.vek";
  ASSERT_EQ(system(("mkdir -p '" + home + "/s'").c_str()), 0);
  std::ofstream(script) << "x = 1\n";
  std::string call = "call \"" + script + "\"\nprint Path(last)\n";
  run(call.c_str());
  EXPECT_EQ(printed, home + "/s/ \n") << reported;
}

TEST_F(PathsTest, PageMarkHidesLocalFolders) {
  std::string script = home + "/run.vek";
  std::ofstream(script) << "x = 1\n";
  std::string call = "call \"" + script + "\"\n";
  run(call.c_str());
  ASSERT_EQ(reported, "");
  ASSERT_EQ(system(("mkdir -p '" + home + "/h' && touch '" + home + "/h/ini.vek'").c_str()), 0);
  std::string pref = "s_vekhome = \"" + home + "/h\"\n";
  run(pref.c_str());
  const Script scripts[] = {
      {"print '[' + Path() + Path(directory) + ']'\n", "[] \n", nullptr},
      {"print Path('rel' full) Path('/abs' full) Path('a/b.c')\n", "rel /abs a/ \n", nullptr},
      {"print '[' + Path(last) + ']'\n", "[] \n", nullptr},
      {"print Path(preference)\n", "", nullptr},
  };
  CHECK_SCRIPTS(scripts, CMFI_AUTO_STARTUP);
}

TEST(DirPaths, Layer) {
  struct {
    const char* in;
    const char* path;
    const char* dir;
  } cases[] = {
      {"a//b\\c", "a/b/c", "a/b/c/"},
      {"//srv//x", "//srv/x", "//srv/x/"},
      {"\\\\srv\\x", "/srv/x", "/srv/x/"},
      {"/\\x", "/x", "/x/"},
      {"", "", "/"},
  };
  for (const auto& c : cases) {
    char* p = dir_standardize_path(c.in, 0);
    char* d = dir_standardize_dirpath(c.in, 0);
    EXPECT_STREQ(p, c.path) << c.in;
    EXPECT_STREQ(d, c.dir) << c.in;
    free(p);
    free(d);
  }
  EXPECT_EQ(dir_standardize_path(nullptr, 0), nullptr);

  char buf[16] = "a//b//c";
  EXPECT_EQ(dir_standardize_path_inplace(buf, 5), 1);
  EXPECT_STREQ(buf, "a/b/c");
  char small[16] = "abc//def";
  EXPECT_EQ(dir_standardize_path_inplace(small, 6), 0);
  EXPECT_STREQ(small, "abc//def");
  EXPECT_EQ(dir_standardize_path_inplace(small, 7), 1);
  EXPECT_STREQ(small, "abc/def");

  char* e = dir_set_extension_if_none("a/b", "pdb", 0);
  EXPECT_STREQ(e, "a/b.pdb");
  free(e);
  e = dir_set_extension_if_none("a/b.x", ".pdb", 0);
  EXPECT_STREQ(e, "a/b.x");
  free(e);

  char* abs = dir_make_absolute_path("x//y", 0);
  EXPECT_EQ(std::string(abs), cwd() + "x/y");
  free(abs);
  abs = dir_make_absolute_path("/q//r", 0);
  EXPECT_STREQ(abs, "/q/r");
  free(abs);
  char* c = dir_current(0);
  EXPECT_EQ(std::string(c), cwd());
  free(c);
}

TEST(DirPaths, HomeAndTemporary) {
  const char* savedHome = getenv("HOME");
  std::string home = savedHome ? savedHome : "";
  const char* savedTmp = getenv("TMPDIR");
  std::string tmp = savedTmp ? savedTmp : "";

  setenv("HOME", "/h//me", 1);
  setenv("TMPDIR", "/t", 1);
  char* h = dir_user_home(0);
  char* dh = dir_user_data_home(0);
  char* p = dir_default_projects_dir(0);
  char* t = dir_default_temp_dir(0);
  char* o = dir_default_output_dir(0);
  EXPECT_STREQ(h, "/h/me/");
  EXPECT_STREQ(dh, "/h/me/");
  EXPECT_STREQ(p, "/h/me/");
  EXPECT_STREQ(t, "/t/");
  EXPECT_STREQ(o, "./");
  free(h), free(dh), free(p), free(t), free(o);
  unsetenv("HOME");
  setenv("TMPDIR", "", 1);
  h = dir_user_home(0);
  t = dir_default_temp_dir(0);
  EXPECT_STREQ(h, "/");
  EXPECT_STREQ(t, "/tmp/");
  free(h), free(t);

  if (savedHome) setenv("HOME", home.c_str(), 1);
  if (savedTmp) setenv("TMPDIR", tmp.c_str(), 1); else unsetenv("TMPDIR");
}

class FimopenTest : public ScriptTest {};

// Which candidate each call of fimopen opens in a folder holding d/m.pdb
// and d/n only.
TEST_F(FimopenTest, Candidates) {
  std::string d = home + "/d";
  ASSERT_EQ(system(("mkdir -p '" + d + "' && echo x > '" + d + "/m.pdb' && echo y > '" + d + "/n'").c_str()), 0);
  struct {
    std::string name;
    const char* dir;
    const char* ext;
    bool opens;
    std::string last;
  } cases[] = {
      {d + "/m", nullptr, ".pdb", true, d + "/m.pdb"},
      {d + "/m", nullptr, nullptr, false, d + "/m"},
      {d + "/n", nullptr, nullptr, true, d + "/n"},
      {"n", d.c_str(), nullptr, true, d + "/n"},
      {"m", d.c_str(), ".pdb", true, d + "/m.pdb"},
      // The name's own extension wins over the default.
      {"m.x", d.c_str(), ".pdb", false, d + "/m.x"},
      {"m", nullptr, ".pdb", false, "m.pdb"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(finadiv(c.name.c_str(), &sh->fina), 1);
    FILE* f = fimopen(&sh->fina, c.dir, c.ext);
    EXPECT_EQ(f != nullptr, c.opens) << c.name;
    EXPECT_EQ(std::string(sh->fina.full), c.last) << c.name;
    if (f) fpclose(f);
  }
}

}  // namespace fpaths_test
