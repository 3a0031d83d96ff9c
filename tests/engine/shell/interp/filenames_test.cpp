// Tests of file-name records: splitting with and without the FILTER
// suffixes, rebuilding with default directory and extension, replacing an
// extension, and the two extension finders.
#include "engine/shell/interp/filenames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testshell.h"

namespace filenames_test {

using testshell::drain;

// Some tests need the suffix table emptied for a while, so the class keeps what is needed to put
// it back.
class FilenamesTest : public testshell::ShellOutputTest {
protected:
  // Hides every member of the FILTER table until the test ends.
  void hideFilterMembers() {
    int type = 0;
    table = static_cast<S_VATB*>(fnimnaValue("FILTER", &type));
    ASSERT_EQ(type, WD_TABLE);
    savedArrays = table->nCol;
    savedHeaders = table->nHeader;
    // Only the counts are set to zero; the entries stay where they are, so restoring the two
    // numbers brings the whole table back.
    table->nCol = table->nHeader = 0;
  }
  void TearDown() override {
    // table is null unless the test has hidden the members. The counts go back before the base
    // class's TearDown, so that it finds the table complete.
    if (table) {
      table->nCol = savedArrays;
      table->nHeader = savedHeaders;
    }
    testshell::ShellOutputTest::TearDown();
  }
  S_VATB* table = nullptr;
  int savedArrays = 0, savedHeaders = 0;
};

struct SplitCase {
  const char* name;
  const char* dir;
  const char* base;
  const char* ext;
  const char* comp;
};

void expectSplit(const SplitCase& c, const S_FINA& f) {
  SCOPED_TRACE(c.name);
  EXPECT_STREQ(f.dir, c.dir);
  EXPECT_STREQ(f.base, c.base);
  EXPECT_STREQ(f.ext, c.ext);
  EXPECT_STREQ(f.comp, c.comp);
  // Splitting must leave full empty, since only finacat fills it; the caller puts "stale" there
  // beforehand to show that it is really cleared.
  EXPECT_STREQ(f.full, "");
}

TEST_F(FilenamesTest, FinadivSplitsNames) {
  // Only the last dot of the name counts, and dots in the directory do not. A known suffix is
  // split off as comp only at the very end, so "a.gz.pdb" keeps ".gz" in its base. A name that
  // starts with its only dot is all extension. The backslash ends a directory as the slash does.
  const SplitCase cases[] = {
      {"dir/x.pdb.gz", "dir/", "x", ".pdb", ".gz"},
      {"x", "", "x", "", ""},
      {".cshrc", "", "", ".cshrc", ""},
      {"home/.cshrc", "home/", "", ".cshrc", ""},
      {"a/b.c/d", "a/b.c/", "d", "", ""},
      {"C:\\w\\m.sdf", "C:\\w\\", "m", ".sdf", ""},
      {"x.gz", "", "x", "", ".gz"},
      {"/tmp/a.b.Z", "/tmp/", "a", ".b", ".Z"},
      {"arch.tar.zip", "", "arch", ".tar", ".zip"},
      {"a.gz.pdb", "", "a.gz", ".pdb", ""},
      {"", "", "", "", ""},
  };
  for (const SplitCase& c : cases) {
    S_FINA f;
    std::strcpy(f.full, "stale");
    ASSERT_EQ(finadiv(c.name, &f), 1);
    expectSplit(c, f);
  }
}

TEST_F(FilenamesTest, FinadivWithoutFilterMembersKeepsTheSuffixAsExtension) {
  hideFilterMembers();
  S_FINA f;
  ASSERT_EQ(finadiv("dir/x.pdb.gz", &f), 1);
  // With no suffixes to compare with, ".gz" is an ordinary extension and ".pdb" stays in the base.
  expectSplit({"dir/x.pdb.gz", "dir/", "x.pdb", ".gz", ""}, f);
}

TEST_F(FilenamesTest, FilterSuffixListsTheStringMembers) {
  std::string all;
  const char* command = nullptr;
  // The index runs from 0 until the null that marks the end of the list.
  for (int k = 0; const char* s = filterSuffix(k, &command); k++) {
    all += s;
    // The space closes each suffix, so a search for ".Z " cannot match a longer one that begins
    // the same way.
    all += " ";
    if (std::strcmp(s, ".gz") == 0) {
      EXPECT_STREQ(command, "vek; gunzip -c %s");
    }
  }
  EXPECT_NE(all.find(".gz "), std::string::npos) << all;
  EXPECT_NE(all.find(".Z "), std::string::npos) << all;
  EXPECT_NE(all.find(".uue "), std::string::npos) << all;
  EXPECT_EQ(filterSuffix(-1, &command), nullptr);
}

TEST_F(FilenamesTest, FinacatFillsDefaults) {
  S_FINA f;
  ASSERT_EQ(finadiv("x.pdb", &f), 1);
  // A slash is added between directory and name when it is missing, and not doubled when it is
  // there.
  EXPECT_STREQ(finacat(&f, "/tmp", nullptr), "/tmp/x.pdb");
  EXPECT_STREQ(finacat(&f, "/tmp/", ".sdf"), "/tmp/x.pdb");
  EXPECT_STREQ(finacat(&f, nullptr, nullptr), "x.pdb");
  EXPECT_STREQ(finacat(&f, "", nullptr), "x.pdb");
  ASSERT_EQ(finadiv("d/x", &f), 1);
  // The defaults fill only what is missing: the name's own "d/" wins over "/tmp", while the absent
  // extension is supplied.
  EXPECT_STREQ(finacat(&f, "/tmp", ".mol"), "d/x.mol");
  EXPECT_STREQ(f.full, "d/x.mol");
  ASSERT_EQ(finadiv("x.pdb.gz", &f), 1);
  // The compression suffix goes back on after the extension.
  EXPECT_STREQ(finacat(&f, "in", nullptr), "in/x.pdb.gz");
}

TEST_F(FilenamesTest, AdfiexReplacesOrAppends) {
  EXPECT_STREQ(adfiex("a.txt", ".pdb"), "a.pdb");
  // A warning is given only when a different extension is replaced; adding a missing one or
  // finding the right one stays silent, as the empty drain below shows.
  EXPECT_EQ(drain(err), " Warning> [330] unexpected file extension .txt: replaced by .pdb\n");
  // The parts of the name just built are left in the shell's own record.
  EXPECT_STREQ(sh->fina.base, "a");
  EXPECT_STREQ(sh->fina.ext, ".pdb");
  EXPECT_STREQ(adfiex("dir.v/a", ".pdb"), "dir.v/a.pdb");
  EXPECT_STREQ(adfiex("a.pdb", ".pdb"), "a.pdb");
  EXPECT_EQ(drain(err), "");
  std::string longName(1023, 'n');
  // With the extension the name would have 1023 + 4 = 1027 characters. It is not extended: the
  // argument's own pointer comes back, which is why addresses are compared.
  EXPECT_EQ(adfiex(longName.c_str(), ".pdb"), longName.c_str());
}

struct FinderCase {
  const char* name;
  const char* gefiex;        // text after the pointer
  const char* splitResult;   // null: split_filename returns null
};

TEST_F(FilenamesTest, ExtensionFinders) {
  // gefiex takes the last dot wherever it is, even in a directory, so "a.b/c" gives "b/c", while
  // split_filename gives null there. Both ignore a dot that is the very first character, but
  // accept the one in "dir/.x".
  const FinderCase cases[] = {
      {"a.pdb", "pdb", "pdb"},
      {".bashrc", "", nullptr},
      {"a.b/c", "b/c", nullptr},
      {"dir/.x", "x", "x"},
      {"x.tar.gz", "gz", "gz"},
      {"plain", "", nullptr},
      {"", "", nullptr},
  };
  for (const FinderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const char* g = gefiex(c.name);
    EXPECT_STREQ(g, c.gefiex);
    // The result always points into the name itself; without an extension it points at the closing
    // NUL and is never null.
    EXPECT_TRUE(g >= c.name && g <= c.name + std::strlen(c.name));
    const char* s = split_filename(c.name);
    if (c.splitResult) {
      EXPECT_STREQ(s, c.splitResult);
    } else {
      EXPECT_EQ(s, nullptr);
    }
  }
}

// A command's output becomes the buffer, line ends turned into NULs; empty
// output is an empty text of length 1; page input runs no command.
TEST_F(FilenamesTest, UopenInstallsCommandOutput) {
  char* text = uopen("printf 'a\\nbc\\n'", 0);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(sh->gbfina, "PIPE");
  // Two line ends became NULs, so the buffer holds "a", NUL, "bc", NUL, and the second line starts
  // at offset 2.
  EXPECT_EQ(sh->gbfinl, 2);
  EXPECT_STREQ(text, "a");
  EXPECT_STREQ(text + 2, "bc");

  text = uopen("printf 'a\\nb'", kUopenBinary);
  ASSERT_NE(text, nullptr);
  // In binary mode the line end stays in the text and no lines are counted; the length of 3 is the
  // only measure of the data.
  EXPECT_EQ(sh->gbfinl, 0);
  EXPECT_EQ(sh->gbfiln, 3);
  EXPECT_EQ(std::string(text, 3), "a\nb");

  text = uopen("true", 0);
  // No output is still a success, so the pointer must not be null; null is kept for the refusal
  // below.
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(sh->gbfinl, 0);
  EXPECT_EQ(sh->gbfiln, 1);
  EXPECT_STREQ(text, "");

  sh->autoStartup = 1;
  EXPECT_EQ(uopen("echo no", 0), nullptr);
  sh->autoStartup = 0;
}

}  // namespace filenames_test
