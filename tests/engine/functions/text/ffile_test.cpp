// Tests of File over a fixture folder (file, folder, FIFO, symbolic link),
// its messages and page-mark answers, of guessFileType on contents and on
// files that are not regular, and of the two name classifiers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <fstream>
#include <string>

#include "base/values/kivstring.h"
#include "engine/functions/text/ffile.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace ffile_test {

using testscript::Script;
using testscript::ScriptTest;

// A null KivString is shown as "(null)", so a failed comparison can print it and a null answer
// stays distinct from an empty one.
std::string text(const KivString& s) { return s.isNull() ? "(null)" : s.c_str(); }

// SetUp builds the folder dir under the test's home, and at() turns scripts written with '@' into
// scripts naming files in that folder. The sizes and modes chosen here reappear as literal numbers
// and letters in the expected output, so a change to either must be made in both places.
class FileTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A failed ASSERT in the base SetUp leaves only that function, so the check is repeated here
    // before home is used.
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    dir = home + "/fx";
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    // These five bytes are the 5 in the expected answers for f and for the link l.
    write("f", "hello");
    // The umask affects the mode of a newly created file, so chmod sets the modes the answers
    // depend on: f has no execute bit and prints "-", while x with 0750 prints "x".
    ASSERT_EQ(chmod((dir + "/f").c_str(), 0644), 0);
    write("x", "#!/bin/sh\n");
    ASSERT_EQ(chmod((dir + "/x").c_str(), 0750), 0);
    ASSERT_EQ(mkdir((dir + "/d").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((dir + "/p").c_str(), 0644), 0);
    ASSERT_EQ(symlink((dir + "/f").c_str(), (dir + "/l").c_str()), 0);
    write("a.txt", "HEADER    PROTEIN\nATOM      1  N   ALA A   1\n");
    write("h.txt", "<HTML>\n<body></body>\n");
    // The marker stands on the third line, in the middle of it and in mixed case, and still has to
    // give "html".
    write("m.txt", "header\nsecond\nthird <HtMl> tail\n");
    write("t.txt", "plain text\nwithout markers\n");
    write("r.txt", "$RXN\n");
    write("2.txt", "# x\n@<TRIPOS>MOLECULE\n");
    write("mol.txt", "title\n\n\n  0  0\nM  END\n");
    // A marker at the start of the second piece of a long line counts.
    write("long.txt", std::string(1023, 'a') + "ATOM\n");
  }
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the next step looks at it.
  void write(const char* name, const std::string& content) { std::ofstream(dir + "/" + name) << content; }
  std::string at(const char* t) {
    std::string s = t;
    // The search resumes behind the inserted path, so an '@' inside dir itself is not expanded
    // again. With dir "/h/fx", "File('@/f')" becomes "File('/h/fx/f')".
    for (size_t i = s.find('@'); i != std::string::npos; i = s.find('@', i + dir.size())) s.replace(i, 1, dir);
    return s;
  }
  std::string dir;
};

TEST_F(FileTest, StatusLengthAndTime) {
  ASSERT_EQ(utime((dir + "/f").c_str(), nullptr), 0);
  // Access and modification time get the same value, and File('@/x' "time") must give back
  // 1234567.
  struct utimbuf t = {1234567, 1234567};
  ASSERT_EQ(utime((dir + "/x").c_str(), &t), 0);
  struct {
    const char* script;
    const char* printed;
  } cases[] = {
      {"print File('@/f') File('@/x') File('@/none')\n", "f r w - 5 f r w x 10 - - - - 0 \n"},
      // One trailing slash is dropped; a link reports its target.
      {"print File('@/l') File('@/f/') File('@/p')\n", "f r w - 5 f r w - 5 p r w - 0 \n"},
      {"print File('@/f' \"length\") File('@/x' \"time\") File('@/none' \"length\") File('@/none' \"time\")\n",
       "5 1234567 -1 -1 \n"},
  };
  for (const auto& c : cases) {
    // The expanded script is kept in a named string because the table below holds a pointer into
    // it until CHECK_SCRIPTS has run.
    std::string s = at(c.script);
    const Script scripts[] = {{s.c_str(), c.printed, nullptr}};
    CHECK_SCRIPTS(scripts);
  }
  std::string d = at("print File('@/d/')\n");
  run(d.c_str());
  // Only the kind and the three permission marks, eight characters, are compared, because the size
  // of a folder depends on the file system.
  EXPECT_EQ(printed.substr(0, 8), "d r w x ");
}

TEST_F(FileTest, Kinds) {
  // The answer for long.txt is "pdb" because its ATOM comes after exactly 1023 letters. One letter
  // more or less would move the marker away from the start of the second piece.
  std::string s = at(
      "print File('@/a.txt' type) File('@/h.txt' type) File('@/m.txt' type) File('@/t.txt' type) "
      "File('@/r.txt' type) File('@/2.txt' type) File('@/mol.txt' type) File('@/long.txt' type)\n");
  std::string p = at("print File('@/p' type) File('@/d' type) File('@/none' type)\n");
  const Script scripts[] = {
      {s.c_str(), "pdb html html unknown rxn mol2 mol pdb \n", nullptr},
      // Not opened: neither the FIFO nor the folder.
      {p.c_str(), "unknown unknown unknown \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  // Contents without a marker give null here, while File with the type option prints "unknown" for
  // the same file.
  EXPECT_EQ(text(guessFileType(KivString((dir + "/t.txt").c_str()))), "(null)");
  EXPECT_EQ(text(guessFileType(KivString((dir + "/a.txt").c_str()))), "pdb");
  // A device would never end and a FIFO would block: both answer at once.
  EXPECT_EQ(text(guessFileType(KivString("/dev/zero"))), "(null)");
  EXPECT_EQ(text(guessFileType(KivString((dir + "/p").c_str()))), "(null)");
  EXPECT_EQ(text(guessFileType(KivString())), "(null)");
}

TEST_F(FileTest, MessagesAndRememberedPaths) {
  // The limit is tested from both sides: 256 letters are accepted and answer -1 as a missing file,
  // 257 are refused. The longer name runs twice below, to look for two parts of its error text.
  std::string name256 = "print File('" + std::string(256, 'n') + "' \"length\")\n";
  std::string name257 = "print File('" + std::string(257, 'n') + "' \"length\")\n";
  std::string size = at("print File('@/f' \"size\")\n");
  std::string script = dir + "/run.vek";
  std::ofstream(script) << "x = 1\n";
  // Calling the script is what makes File(last) answer its path. The expected text has a space
  // before the line end because print puts one after each value.
  std::string last = "call \"" + script + "\"\nprint File(last)\n";
  std::string lastOut = script + " \n";
  const Script scripts[] = {
      {name256.c_str(), "-1 \n", nullptr},
      {name257.c_str(), "", " file name length (l=257) exceeds 256"},
      {name257.c_str(), "", "[4042] wrong arguments. Syntax: \n File( <s_file> ) =>"},
      {size.c_str(), "", "[4042] wrong arguments."},
      {"print File(nosuchkeyword)\n", "", "[4042] wrong arguments."},
      {"print File(1)\n", "", "[4042] wrong arguments."},
      {"print '[' + File(binary) + ']'\n", "[] \n", nullptr},
      {last.c_str(), lastOut.c_str(), nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(FileTest, PageMarkAnswersMissing) {
  std::string script = dir + "/run.vek";
  std::ofstream(script) << "x = 1\n";
  std::string call = "call \"" + script + "\"\n";
  // The script is called before the page mark is set, so there is a remembered path. The "[]"
  // expected below therefore shows that the path is withheld, not that none exists.
  run(call.c_str());
  ASSERT_EQ(pageMakePrivateDir(), 1);
  // The file name is appended directly, so the returned folder has to end in a slash.
  std::string priv = pagePrivateDir();
  std::ofstream(priv + "mine.txt") << "ATOM\n";
  // These files exist, yet the answers must equal those for missing ones: "- - - - 0", "unknown"
  // and -1 twice. The file in the private folder is still described in full.
  std::string outside = at(
      "print File('@/f') File('@/a.txt' type) File('@/f' \"length\") File('@/f' \"time\") '[' + File(last) + ']'\n");
  std::string inside =
      "print File('" + priv + "mine.txt') File('" + priv + "mine.txt' type) File('" + priv + "mine.txt' \"length\")\n";
  const Script scripts[] = {
      {outside.c_str(), "- - - - 0 unknown -1 -1 [] \n", nullptr},
      {inside.c_str(), "f r w - 5 pdb 5 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts, CMFI_AUTO_STARTUP);
}

// The files objects and shell values were read from; under the start-up
// mark only their base names.
class FileSourceTest : public FileTest {
protected:
  void SetUp() override {
    FileTest::SetUp();
    if (HasFatalFailure()) return;
    using seltree::Mol;
    using seltree::Res;
    S_OB* x = seltree::addObject("x", 3, {Mol{"a", {Res{"ala", 1, {"n"}}}}});
    S_OB* y = seltree::addObject("y", 3, {Mol{"a", {Res{"ala", 1, {"n"}}}}});
    // The source names are written straight into the records, so nothing under /data has to exist.
    std::strcpy(x->sourceFile, "/data/x.pdb");
    std::strcpy(y->sourceFile, "/data/y.pdb");
    sh->vagrob[variable("g", WD_GROB)].filename = msncpy("/data/g.off", -1);
    sh->vamt[variable("M_m", WD_MATRIX)].sourceFile = msncpy("/data/m.txt", -1);
    // A path with backslashes checks that the base name is cut at either kind of separator: the
    // page run expects "i.txt".
    sh->vaiiay[variable("I_i", WD_IARRAY)].sourceFile = msncpy("c:\\in\\i.txt", -1);
    variable("R_r", WD_RARRAY);  // no source
    sh->vatb[variable("T_t", WD_TABLE)].sourceFile = msncpy("/data/t.csv", -1);
  }
};

TEST_F(FileSourceTest, SourcesOfObjectsAndValues) {
  // Warnings are switched on for the case that selects two objects, which expects one.
  setLogical("l_warn", 1);
  const Script scripts[] = {
      {"print File(a_x.)\n", "/data/x.pdb \n", nullptr},
      // Several objects: the last one's, with a warning.
      {"print File(a_x,y.)\n", "/data/y.pdb \n", " Warning> [445] more than 1 obj.selected."},
      {"print File(g) File(M_m) File(I_i) '[' + File(R_r) + ']'\n", "/data/g.off /data/m.txt c:\\in\\i.txt [] \n",
       nullptr},
      {"print File(a_x.a)\n", "", "[3643] object selection level expected"},
      // No table links database files yet.
      {"print File(T_t)\n", "/data/t.csv \n", nullptr},
      {"print File(T_t database)\n", "", "[4042] wrong arguments."},
  };
  CHECK_SCRIPTS(scripts);
  const Script page[] = {
      {"print File(a_x.) File(g) File(I_i)\n", "x.pdb g.off i.txt \n", nullptr},
  };
  CHECK_SCRIPTS(page, CMFI_AUTO_STARTUP);
}

TEST(FileNames, Classifiers) {
  // The two answers are independent: "run.VEK" is both data and script, "noext" is neither. Case
  // matters for the data answer but not for the script answer, as "run.vek" and "run.VEK" show. A
  // dot in a folder name is no extension, and a leading underscore counts in the base name, as in
  // "x/_y".
  struct {
    const char* name;
    int data, script;
  } cases[] = {
      {"a.pdb", 1, 0},    {"run.vek", 0, 1},  {"run.VEK", 1, 1},     {"run.CGI", 0, 1},
      {"_setup.txt", 1, 1}, {"noext", 0, 0},  {"dir.d/file", 0, 0},  {"x/_y", 0, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isDataFile(c.name), c.data) << c.name;
    EXPECT_EQ(isVekScript(c.name), c.script) << c.name;
  }
}

}  // namespace ffile_test
