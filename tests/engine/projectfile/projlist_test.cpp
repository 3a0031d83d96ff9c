// Project listing and the small project commands through the command loop:
// list binary on the screen, read binary list into a table (short form,
// named table, double-click command), compress binary with and without
// delete and its refusals, and fix version.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <string>

#include "engine/projectfile/projlist.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/projectfile/vkbbuilder.h"
#include "tests/engine/testscript.h"

namespace projlist_test {

using vkbbuilder::Body;
using vkbbuilder::Project;

std::string gunzip(const std::string& path) {
  gzFile g = gzopen(path.c_str(), "rb");
  std::string s;
  if (!g) return s;
  char b[4096];
  int n;
  while ((n = gzread(g, b, sizeof b)) > 0) s.append(b, static_cast<size_t>(n));
  gzclose(g);
  return s;
}

std::string readFile(const std::string& path) {
  std::string s;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return s;
  char b[4096];
  size_t n;
  while ((n = std::fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
  std::fclose(f);
  return s;
}

class ProjListTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(chdir(home.c_str()), 0);
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
    Project p;
    p.add("userinfo", 48, vkbbuilder::settingsBody(0));
    p.add("n", 7, vkbbuilder::intBody(5));
    p.add("a_long_name_of_thirty_one_chars", 13, Body().i4(0x8000000).i4(1).i4(3));
    p.add("sa", 17, Body().i4(0).i4(1).text("x"), 0x8000);
    p.add("displayView", 43, Body().i4(0));
    p.add("misc", 54, Body());
    p.add("d", 52, Body().i4(0));
    testshell::writeFile(home + "/p.vkb", p.bytes());
  }
  S_VATB* table(const char* name) {
    int type = 0;
    void* r = fnimnaValue(name, &type);
    return type == WD_TABLE ? static_cast<S_VATB*>(r) : nullptr;
  }
  template <typename T>
  T* member(const char* name, int wanted) {
    int type = 0;
    void* r = fnimnaValue(name, &type);
    return type == wanted ? static_cast<T*>(r) : nullptr;
  }
};

// On the screen: the version line and one row per listed record; kinds 52
// and 54 never, the short form leaves scalars and display state out.
TEST_F(ProjListTest, ListOnTheScreen) {
  run("list binary \"p.vkb\"\n");
  EXPECT_EQ(printed,
            "Binary file version: 16\n"
            "   1 userinfo                       user information         45          0\n"
            "   2 n                              integer                  4          0\n"
            "   3 a_long_name_of_thirty_one_chars iarray                  12          0\n"
            "   4 sa                             sarray                  14          1\n"
            "   5 displayView                    graphical view           4          0\n");
  EXPECT_EQ(reported, "");
}

// Into a table: FileContents by default, the four columns, the
// double-click command; a named table and the short form.
TEST_F(ProjListTest, ReadBinaryListFillsATable) {
  run("read binary list \"p.vkb\"\n");
  EXPECT_EQ(printed, " Info> 5 objects from p.vkb kept in FileContents\n");
  S_VATB* t = table("FileContents");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->nRow, 5);
  S_VASTAY* names = member<S_VASTAY>("FileContents.name", WD_SARRAY);
  S_VASTAY* types = member<S_VASTAY>("FileContents.type", WD_SARRAY);
  S_VAIIAY* sizes = member<S_VAIIAY>("FileContents.size", WD_IARRAY);
  S_VAIIAY* marks = member<S_VAIIAY>("FileContents.vkbidx", WD_IARRAY);
  ASSERT_TRUE(names && types && sizes && marks);
  EXPECT_STREQ(names->pt[3], "sa");
  EXPECT_STREQ(types->pt[0], "user information");
  EXPECT_EQ(sizes->pt[1], 4);
  EXPECT_EQ(marks->pt[3], 1);
  EXPECT_EQ(marks->pt[2], 0);
  S_VAST* click = member<S_VAST>("FileContents.doubleClick", WD_STRING);
  ASSERT_NE(click, nullptr);
  EXPECT_STREQ(click->vu, "read binary \"p.vkb\" name=%@.name[%#] only");
  run("read binary list only name=\"L\" \"p.vkb\"\n");
  EXPECT_EQ(printed, " Info> 3 objects from p.vkb kept in L\n");
  ASSERT_NE(table("L"), nullptr);
  EXPECT_EQ(table("L")->nRow, 3);
}

// A file that is missing or no project.
TEST_F(ProjListTest, ListFailures) {
  testshell::writeFile(home + "/text.vkb", "just text, no project header at all........................");
  const testscript::Script scripts[] = {
      {"list binary \"none.vkb\"\n", "", "cannot open 'none.vkb' for reading"},
      {"list binary \"text.vkb\"\n", "", "cannot open 'text.vkb' for reading"},
  };
  CHECK_SCRIPTS(scripts);
}

// The implicit ".gz" name keeps the input; a second run stops; "delete"
// leaves only the compressed content under the input's name.
TEST_F(ProjListTest, CompressBinary) {
  std::string content;
  for (int i = 0; i < 100000; i++) content += "line " + std::to_string(i) + "\n";
  testshell::writeFile(home + "/f.txt", content);
  run("compress binary \"f.txt\"\n");
  EXPECT_NE(printed.find(" Info> File f.txt ("), std::string::npos) << printed;
  EXPECT_NE(printed.find("succesfully compressed to f.txt.gz ("), std::string::npos) << printed;
  EXPECT_EQ(gunzip(home + "/f.txt.gz"), content);
  EXPECT_EQ(readFile(home + "/f.txt"), content);
  run("compress binary \"f.txt\"\n");
  EXPECT_NE(reported.find("implicit output file f.txt.gz already exists. Please specify the output file explicitly."),
            std::string::npos)
      << reported;
  run("compress binary filename=\"g.gz\" \"f.txt\"\n");
  EXPECT_EQ(gunzip(home + "/g.gz"), content);
  run("compress binary delete \"f.txt\"\n");
  EXPECT_NE(printed.find(" Info> File f.txt succesfully compressed from "), std::string::npos) << printed;
  EXPECT_EQ(gunzip(home + "/f.txt"), content);
  EXPECT_LT(readFile(home + "/f.txt").size(), content.size());
  // The temporary output of "delete" is gone.
  EXPECT_EQ(system("ls tmpgz* >/dev/null 2>&1"), 256 * 2);
}

TEST_F(ProjListTest, CompressRefusals) {
  testshell::writeFile(home + "/f.txt", "abc");
  const testscript::Script scripts[] = {
      {"compress binary\n", "", "file not specified. compress binary <s_inputfile>"},
      {"compress binary \"missing.txt\"\n", "", "cannot open file missing.txt for reading."},
      {"compress binary filename=\"nodir/x.gz\" \"f.txt\"\n", "", "cannot open file nodir/x.gz for writing."},
      {"compress \"f.txt\"\n", "", "[1025] can not compress that. Syntax:"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(readFile(home + "/f.txt"), "abc");
}

// A page's script may not compress: the command writes and deletes files.
TEST_F(ProjListTest, CompressIsRefusedForPageInput) {
  testshell::writeFile(home + "/f.txt", "abc");
  const testscript::Script scripts[] = {
      {"compress binary delete \"f.txt\"\n", "", "[3252]"},
  };
  CHECK_SCRIPTS(scripts, CMFI_AUTO_STARTUP);
  EXPECT_EQ(readFile(home + "/f.txt"), "abc");
  EXPECT_NE(access((home + "/f.txt.gz").c_str(), F_OK), 0);
}

// Without the display the slides' conversion is the least form's.
TEST_F(ProjListTest, FixVersion) {
  const testscript::Script scripts[] = {
      {"fix version 33\n", "", "wrong version."},
      {"fix version\n", "", "wrong version."},
      {"fix version 34\n", "", "[2796] not supported in this configuration"},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace projlist_test
