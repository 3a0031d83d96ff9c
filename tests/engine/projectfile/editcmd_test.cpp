// Tests of the edit command through a script standing in for the editor
// (strings, arrays, tables, sequences, alignments and graphics objects
// changed in their text form and read back; profiles and maps, whose
// listings are not read back, left as they were),
// its refusals, the exclusive temporary file, the quoting of the file name
// for /bin/sh in the editor's and the image viewer's command lines, and
// the least all-file reader behind it.
#include "engine/projectfile/editcmd.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/io/read/rdall.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/projectfile/mapfixture.h"
#include "tests/engine/testscript.h"

namespace editcmd_test {

using testshell::readFile;
using testshell::writeFile;

int modeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// The names in folder (without "." and "..").
std::vector<std::string> listing(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

class EditTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
    temp = home + "/temp";
    ASSERT_EQ(mkdir(temp.c_str(), 0700), 0);
    setString("s_tempDir", temp);
    // The editor's shell starts in the home.
    enterHome();
  }
  // The editor: a shell script that runs body on the file "$1".
  void editor(const std::string& body) {
    writeFile(home + "/ed.sh", "f=\"$1\"\n" + body + "\n");
    setString("s_editor", "sh " + home + "/ed.sh");
  }
  std::string temp;
};

// The variable is written in its text form, changed by the editor and read
// back; the temporary file goes afterwards.
TEST_F(EditTest, VariablesChangedByTheEditor) {
  const struct {
    const char* setup;
    const char* edit;  // a sed program applied to the file
    const char* check;
    const char* printed;
  } cases[] = {
      {"i_x = 5\n", "s/^ 5$/ 42/", "print i_x\n", "42 \n"},
      {"s_y = \"hello\"\n", "s/^hello$/bye there/", "print s_y\n", "bye there \n"},
      {"I_a = {1, 2, 3}\n", "s/^  2$/  7/", "print I_a\n", "1 7 3 \n"},
      {"R_b = {1.5, 2.5}\n", "$a\\\n  -4.25", "print R_b\n", "1.5 2.5 -4.25 \n"},
      {"S_c = {\"a\", \"b\"}\n", "s/^b$/x y/", "print S_c[2]\n", "x y \n"},
      {"l_z = yes\n", "s/yes/no/", "print l_z\n", "no \n"},
  };
  for (const auto& c : cases) {
    run(c.setup);
    editor(std::string("sed -i -e '") + c.edit + "' \"$f\"");
    run(("edit " + std::string(c.setup).substr(0, 3) + "\n").c_str());
    EXPECT_EQ(reported, "") << c.setup;
    run(c.check);
    EXPECT_EQ(printed, c.printed) << c.setup;
    EXPECT_TRUE(listing(temp).empty()) << c.setup;
  }
}

// A table goes through its "#>T" form: a row added by the editor is a row
// of the table read back, its columns keep their kinds.
TEST_F(EditTest, TableChangedByTheEditor) {
  ASSERT_NE(csvTable("T", "a,b\n1,x\n2,y\n"), nullptr);
  editor("printf '  3           \"z w\"\\n' >> \"$f\"");
  run("edit T\n");
  EXPECT_EQ(reported, "");
  int type = 0;
  const S_VATB* t = static_cast<const S_VATB*>(fnimnaValue("T", &type));
  ASSERT_EQ(type, WD_TABLE);
  ASSERT_EQ(t->nCol, 2);
  EXPECT_EQ(t->nRow, 3);
  run("print T.a\nprint T.b[3]\n");
  EXPECT_EQ(printed, "1 2 3 \nz w \n");
}

TEST_F(EditTest, Refusals) {
  editor("echo ran > \"$f.ran\"");
  const testscript::Script scripts[] = {
      {"edit\n", "", "[2797] edit what?"},
      {"edit 3+4\n", "", "[2799] cannot edit a constant (Hint: assign this expression to a variable)"},
      {"edit i_none\n", "", "[2798] i_none is not a shell variable"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_TRUE(listing(temp).empty());
  // Two at once: the first is edited, with a warning.
  run("i_p = 1\ni_q = 2\nedit i_p i_q\n");
  EXPECT_NE(reported.find("[331] only one VEK-shell object may be edited at a time"), std::string::npos)
      << reported;
}

// Sequences and alignments go through their "#>seq" and "#>ali" forms
// (emboss-test's prot.fasta and the globins of its globins.msf): the
// editor's change is what the shell holds afterwards, and an alignment's
// members are made anew, none twice.
class EditObjectsTest : public EditTest {
protected:
  void SetUp() override {
    EditTest::SetUp();
    if (HasFatalFailure()) return;
    const std::string data = "/usr/share/EMBOSS/test/data/";
    ASSERT_EQ(access((data + "globins.msf").c_str(), R_OK), 0) << data << " is missing: install emboss-test";
    run(("read sequence \"" + data + "prot.fasta\"\n").c_str());
    ASSERT_EQ(fnimna("FASTA", nullptr), WD_SEQUENCE) << reported;
    run(("read alignment msf \"" + data + "globins.msf\" name=\"ga\"\n").c_str());
    ASSERT_EQ(fnimna("ga", nullptr), WD_ALIGNMENT) << reported;
  }
  static int sequences() {
    int n = 0;
    for (int i = 0; i < sh->nSequences; i++) n += sh->vase[i].name[0] != 0;
    return n;
  }
};

TEST_F(EditObjectsTest, ChangedByTheEditorAndReadBack) {
  const struct {
    const char* target;
    const char* edit;  // a sed program applied to the file
    const char* check;
    const char* holds;  // in what check printed
  } cases[] = {
      {"FASTA", "s/^ACDEFGHIKL MNPQRSTVWY ACDEFGHIKL/ACDEFGHIKL MNPQRSTVWY WWWWWWWWWW/", "show FASTA\n",
       "\nACDEFGHIKL MNPQRSTVWY WWWWWWWWWW MNPQRSTVWY"},
      {"ga", "s/^HBB_HUMAN     --------VH/HBB_HUMAN     -------VH-/", "show alignment ga\n",
       "\nHBB_HUMAN     -------VH- LTPEEKSAVT"},
  };
  const int members = sequences();
  ASSERT_EQ(members, 8);
  for (const auto& c : cases) {
    editor(std::string("sed -i -e '") + c.edit + "' \"$f\"");
    run(("edit " + std::string(c.target) + "\n").c_str());
    EXPECT_EQ(reported, "") << c.target;
    EXPECT_TRUE(listing(temp).empty()) << c.target;
    run(c.check);
    EXPECT_NE(printed.find(c.holds), std::string::npos) << c.target << printed;
    EXPECT_EQ(sequences(), members) << c.target;
  }
  int index = -1;
  ASSERT_EQ(fnimna("ga", &index), WD_ALIGNMENT);
  EXPECT_EQ(sh->vaal[index].nseq, 7);
}

// A profile or a map is shown as a listing that the reader does not take
// back: after the editor the variable is as it was and the edited file
// stays for the user.
TEST_F(EditTest, ListingsAreNotReadBack) {
  writeFile(home + "/pf.prf", "Length: 2\nCons A K ..\n M 1 5\n K 4 1\n*\n");
  run(("read profile \"" + home + "/pf.prf\"\n").c_str());
  ASSERT_EQ(fnimna("pf", nullptr), WD_PROFILE) << reported;
  S_VAMP* map = &sh->vamp[variable("mp", WD_MAP)];
  mapfixture::fillMap(map, 2, 2, 2, 1);
  editor("echo edited >> \"$f\"");
  for (const char* target : {"pf", "mp"}) {
    run(("edit " + std::string(target) + "\n").c_str());
    EXPECT_NE(reported.find("is not read back: the edited file " + temp + "/Vek"), std::string::npos)
        << target << reported;
    const std::vector<std::string> left = listing(temp);
    ASSERT_EQ(left.size(), 1u) << target;
    EXPECT_NE(readFile(temp + "/" + left[0]).find("edited\n"), std::string::npos);
    std::remove((temp + "/" + left[0]).c_str());
  }
  int index = -1;
  ASSERT_EQ(fnimna("pf", &index), WD_PROFILE);
  EXPECT_EQ(sh->vapf[index].length, 2);
  EXPECT_FLOAT_EQ(map->grid[3], 3.5f);
}

// edit image checks the album and the image's number and does nothing more.
TEST_F(EditTest, AlbumImageChecked) {
  const testscript::Script scripts[] = {
      {"edit image\n", "", " image album not found."},
      {"edit image 1\n", "", " image album not found."},
  };
  CHECK_SCRIPTS(scripts);
}

// Page input starts no editor and writes no file.
TEST_F(EditTest, RefusedForPageInput) {
  editor("sed -i -e 's/^ 5$/ 6/' \"$f\"");
  run("i_x = 5\n");
  run("edit i_x\n", CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("cannot start a program"), std::string::npos) << reported;
  EXPECT_TRUE(listing(temp).empty());
  EXPECT_EQ(integer("i_x"), 5);
}

// The file name reaches the editor and the viewer as one word, whatever
// the folder's name holds: a blank, ";", a quote or a command substitution
// run nothing.
TEST_F(EditTest, FileNameQuotedForTheShell) {
  const char* folders[] = {"with blank", "semi;touch PWNED;", "quote'd", "$(touch PWNED)", "back`touch PWNED`"};
  writeFile(home + "/args.sh", "printf '%s|%d' \"$1\" $# > \"" + home + "/args.txt\"\n");
  for (const char* f : folders) {
    const std::string dir = home + "/" + f;
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0) << f;
    setString("s_tempDir", dir);
    editor("sed -i -e 's/^ 5$/ 9/' \"$f\"");
    run("i_x = 5\nedit i_x\n");
    EXPECT_EQ(integer("i_x"), 9) << f;
    EXPECT_TRUE(listing(dir).empty()) << f;

    setString("s_imageViewer", "sh " + home + "/args.sh");
    const std::string picture = dir + "/a b.png";
    imgView(picture.c_str());
    EXPECT_EQ(readFile(home + "/args.txt"), picture + "|1") << f;
  }
  EXPECT_EQ(modeOf(home + "/PWNED"), -1);
  EXPECT_EQ(modeOf("PWNED"), -1);
}

// A taken name, a plain file or a link, is skipped for the next number;
// the new file is the owner's only and what was there stays.
TEST_F(EditTest, TemporaryFileCreatedExclusively) {
  writeFile(temp + "/Vek7.tmp", "mine\n");
  ASSERT_EQ(symlink((home + "/target").c_str(), (temp + "/Vek8.tmp").c_str()), 0);
  EXPECT_EQ(newEditFile(temp.c_str(), 7), temp + "/Vek9.tmp");
  EXPECT_EQ(modeOf(temp + "/Vek9.tmp"), 0600);
  EXPECT_EQ(readFile(temp + "/Vek7.tmp"), "mine\n");
  EXPECT_EQ(modeOf(home + "/target"), -1);
  // The numbers wrap after 99999; a folder given without its slash.
  EXPECT_EQ(newEditFile((temp + "/").c_str(), 99999), temp + "/Vek99999.tmp");
  EXPECT_EQ(newEditFile(temp.c_str(), 99999), temp + "/Vek0.tmp");
  EXPECT_EQ(newEditFile((home + "/missing").c_str(), 1), "");
}

// The all-file reader: the kinds and names of headers, the def name, text
// before the first header, and the kinds it does not read.
TEST_F(EditTest, AllFileSections) {
  const struct {
    const char* file;
    int result;
    const char* check;
    const char* printed;
    const char* reported;
  } cases[] = {
      {"no header\n", 1, "", "", nullptr},
      {"ignored\n#>i\n 3\n#>r r_x \t \n  2.5\n", 1, "print def\nprint r_x\n", "3 \n2.5 \n", nullptr},
      // A name with a leading blank is not a name of the shell.
      {"#>r  x\n  2.5\n", 0, "", "", "[767]"},
      {"#>i i_m   \n 4\n#>M m_a\n1 2 \n3 4 \n", 1, "print i_m\nprint m_a[2][1]\n", "4 \n3. \n", nullptr},
      {"#>i i_n\n 1\n#>P p\nx\n#>i i_n\n 2\n", 0, "print i_n\n", "1 \n", "[2321] can't read this"},
      {"#>xyz q\n 1\n", 0, "", "", "[2323] unrecognized section in #>xyz q of"},
      // A value line holding no number is 0.
      {"#>i i_zero\n one\n", 1, "print i_zero\n", "0 \n", nullptr},
  };
  for (const auto& c : cases) {
    writeFile(home + "/all.txt", c.file);
    testing::internal::CaptureStderr();
    int r = rdAll((home + "/all.txt").c_str(), 0);
    std::string said = testing::internal::GetCapturedStderr() + testshell::drain(err);
    EXPECT_EQ(r, c.result) << c.file;
    if (c.reported) EXPECT_NE(said.find(c.reported), std::string::npos) << c.file << said;
    else EXPECT_EQ(said, "") << c.file;
    EXPECT_EQ(sh->sectionMode, 0) << c.file;
    if (*c.check) {
      run(c.check);
      EXPECT_EQ(printed, c.printed) << c.file;
    }
  }
}

}  // namespace editcmd_test

#ifdef VKB_CONSOLE
namespace editcmd_test {

// A graphics object goes through its "#>g" form (the name line, then OBJ
// text), read back by the graphics-object reader that the console links: a
// square of two triangles whose corner the editor moves.
TEST_F(EditTest, GraphicsObjectChangedByTheEditorInTheConsole) {
  writeFile(home + "/sq.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 2 4 3\n");
  editor("sed -i -e 's/^v 1.000000 1.000000/v 2.000000 3.000000/' \"$f\"");
  writeFile(home + "/script.vek", "s_tempDir = \"" + temp + "\"\ns_editor = \"sh " + home +
                                      "/ed.sh\"\nl_info = no\nread grob \"sq.obj\" name=\"sq\"\nedit sq\n"
                                      "show grob sq\nprint Nof(grob)\n");
  std::string errors;
  const std::string out = testshell::runIn(home, "'" + std::string(VKB_CONSOLE) + "' script.vek </dev/null", &errors);
  EXPECT_EQ(errors, "");
  const size_t shown = out.find("v 0.000000 0.000000 0.000000\nv 1.000000 0.000000 0.000000\n"
                                "v 0.000000 1.000000 0.000000\nv 2.000000 3.000000 0.000000\n");
  ASSERT_NE(shown, std::string::npos) << out;
  EXPECT_NE(out.find("f 2//2 4//4 3//3\n", shown), std::string::npos) << out;
  EXPECT_NE(out.find("\n1 \n", shown), std::string::npos) << out;
  EXPECT_TRUE(listing(temp).empty());
}

}  // namespace editcmd_test
#endif
