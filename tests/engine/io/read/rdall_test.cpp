// Tests of the all-file reader through the read command: sections of every
// kind read by their readers, the header rules, the errors, and tables
// assembled from dotted names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/io/read/rdall.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/inbuffer.h"
#include "engine/objects/model/objtree.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace rdall_test {

using testscript::Script;

class AllFileTest : public testscript::ScriptTest {
protected:
  // The section readers' information lines are left out but where a test
  // asks for them: what matters here is what the sections make.
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
  std::string file(const char* name, const std::string& text) {
    std::string path = home + "/" + name;
    testshell::writeFile(path, text);
    return path;
  }
  int typeOf(const char* name) { return fnimna(name, nullptr); }
  const S_VATB* table(const char* name) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    return type == WD_TABLE ? static_cast<const S_VATB*>(v) : nullptr;
  }
};

const char kThree[] = "junk before\n#>i a\n 3\n#>R b\n 1.5\n 2\n#>s c\nhello there\n";

// read all and a quoted file name read the same sections.
TEST_F(AllFileTest, SectionsBecomeVariables) {
  const std::string v = file("v.txt", kThree);
  for (const std::string& command : {"read all \"" + v + "\"\n", "read \"" + v + "\"\n"}) {
    run("delete a\ndelete b\ndelete c\n");
    run((command + "print a\nprint b\nprint c\n").c_str());
    EXPECT_EQ(printed, "3 \n1.5 2. \nhello there \n") << command;
    EXPECT_EQ(reported, "") << command;
    EXPECT_EQ(sh->sectionMode, 0) << command;
  }
  // Each section's reader says what it made, naming the all-file.
  setLogical("l_info", 1);
  run(("read all \"" + v + "\"\n").c_str());
  EXPECT_EQ(reported, " Info> integer 'a' loaded from " + v + "\n Info> 2 elements of rarray 'b' loaded from " + v +
                          "\n Info> string 'c' loaded from " + v + "\n");
}

TEST_F(AllFileTest, HeaderRules) {
  const struct {
    const char* text;
    const char* check;
    const char* printed;
  } cases[] = {
      {"no header at all\n 5\n", "", ""},
      // A kind word alone names the section def.
      {"#>i\n 7\n", "print def\n", "7 \n"},
      {"#>i \n 8\n", "print def\n", "8 \n"},
      // Trailing blanks of a name go.
      {"#>i i_t  \t\n 9\n", "print i_t\n", "9 \n"},
      // A "#>" not followed by a letter is no header.
      {"#>i i_h\n 4\n#>-x\n", "print i_h\n", "4 \n"},
      // An empty section is still read by its reader.
      {"#>S S_e\n#>i i_after\n 2\n", "print i_after\n", "2 \n"},
  };
  for (const auto& c : cases) {
    const std::string f = file("h.txt", c.text);
    run(("read all \"" + f + "\"\n" + c.check).c_str());
    EXPECT_EQ(printed, c.printed) << c.text;
    EXPECT_EQ(reported.find("Error"), std::string::npos) << c.text << reported;
  }
}

TEST_F(AllFileTest, Refusals) {
  const struct {
    const char* text;
    const char* reported;
  } cases[] = {
      {"#>xyz q\n1\n", "[2323] unrecognized section in #>xyz q of "},
      {"#>P p\n1\n", "[2321] can't read this"},
      {"#>map m\n1\n", "[2321] can't read this"},
      // Damaged sections of the kinds read by the sequence and variable
      // readers: their own messages.
      {"#>seq s1\n!!!! ::\n", "[3424] unrecognized sequence file format"},
      {"#>ali a1\nxyz\n", "[2537] sequence xyz has zero length in alignment file "},
      // Variables need an object to set.
      {"#>var v\nva psi  + n       2  gly  a1 def   0    1   -60.0\n", "[2764] object not found"},
      // A variable section goes to the variable reader, which needs an
      // object.
      {"#>var v\nva 1 ala phi -60\n", "[2764] object not found"},
  };
  for (const auto& c : cases) {
    const std::string f = file("bad.txt", c.text);
    run(("read all \"" + f + "\"\n").c_str());
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << reported;
    EXPECT_EQ(sh->sectionMode, 0) << c.text;
  }
  run(("read all \"" + home + "/missing.txt\"\n").c_str());
  EXPECT_NE(reported.find("[2779] all-file"), std::string::npos) << reported;
}

// Sequence and alignment sections go to the sequence reader, each named by
// its header: a sequence, then an alignment with its two members.
TEST_F(AllFileTest, SequencesAndAlignments) {
  const std::string f = file("seq.txt", "#>seq s1\n>s1 first\nACDEFGHIKL\n#>ali a1\nq1     ACD-EF\nq2     AC-DEF\n");
  run(("read all \"" + f + "\"\n").c_str());
  EXPECT_EQ(reported, "");
  run("show s1\nshow alignment a1\n");
  EXPECT_NE(printed.find(">s1 first\nACDEFGHIKL\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("#>ali a1\n# Consensus   AC..EF\nq1            ACD-EF\nq2            AC-DEF\n"),
            std::string::npos)
      << printed;
  EXPECT_EQ(typeOf("q1"), WD_SEQUENCE);
  EXPECT_EQ(typeOf("q2"), WD_SEQUENCE);
  EXPECT_EQ(sh->sectionMode, 0);
}

// A failing section stops the read; what earlier sections made stays.
TEST_F(AllFileTest, EarlierSectionsStayAfterAFailure) {
  for (const char* bad : {"#>P p\nx\n", "#>seq s\n!!!! ::\n"}) {
    run("delete i_one\n");
    const std::string f = file("part.txt", std::string("#>i i_one\n 1\n") + bad + "#>i i_two\n 2\n");
    run(("read all \"" + f + "\"\n").c_str());
    EXPECT_EQ(integer("i_one"), 1) << bad;
    EXPECT_EQ(typeOf("i_two"), WD_UNKNOWN) << bad;
  }
}

// Sequence and alignment sections are read as sequence files, the
// alignment named by its header; a variable section sets the variables of
// the current object; the sections after them are read too.
TEST_F(AllFileTest, SequenceAlignmentAndVariableSections) {
  run("build string \"se ala gly\"\n");
  ASSERT_NE(sh->cuob, nullptr) << reported;
  const std::string f = file("sav.txt",
                             "#>seq sq1\n>sq1\nACDEFGHIKL\n#>seq sq2\n>sq2\nACDEGHIKL\n"
                             "#>ali aa\n# Consensus   ACDE.GHIKL\nsq1           ACDEFGHIKL\nsq2           ACDE-GHIKL\n\n"
                             "#>var def\nva psi  + n       2  gly  a1 def   0    1   -60.0000000\n"
                             "#>i i_after\n 9\n");
  run(("read all \"" + f + "\"\n").c_str());
  EXPECT_EQ(reported, "");
  int index = -1;
  ASSERT_EQ(fnimna("sq1", &index), WD_SEQUENCE);
  EXPECT_STREQ(sh->vase[index].se, "ACDEFGHIKL");
  ASSERT_EQ(fnimna("sq2", &index), WD_SEQUENCE);
  EXPECT_STREQ(sh->vase[index].se, "ACDEGHIKL");
  ASSERT_EQ(fnimna("aa", &index), WD_ALIGNMENT);
  const S_VAAL& a = sh->vaal[index];
  ASSERT_EQ(a.nseq, 2);
  EXPECT_EQ(a.length, 10);
  EXPECT_STREQ(a.se[1]->name, "sq2");
  EXPECT_EQ(a.al[1][4], -1);  // the gap
  EXPECT_EQ(typeOf("aln"), WD_UNKNOWN);
  run("show v_/2/psi\n");
  EXPECT_NE(printed.find("va psi  + n       2  gly  a1 def   0    1   -60.0000000"), std::string::npos) << printed;
  EXPECT_EQ(integer("i_after"), 9);
}

// From a page's script an all-file is opened only where the page gate
// lets page input read.
TEST_F(AllFileTest, PageInputReadsOnlyWhatTheGateAllows) {
  run("read all \"/etc/hostname\"\n", CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("[3251]"), std::string::npos) << reported;
  EXPECT_EQ(sh->sectionMode, 0);
}

// Dotted sections are gathered by their table part and assembled at the
// end; the name option renames the table and keeps the column names.
TEST_F(AllFileTest, TablesFromDottedSections) {
  const std::string t = file("t.txt", "#>I T.a\n 1\n 2\n#>R T.b\n 1.5\n 2.5\n");
  const struct {
    const char* options;
    const char* name;
    const char* check;
    const char* printed;
  } cases[] = {
      {"separator=\"\"", "T", "print T.a\nprint T.b[2]\n", "1 2 \n2.5 \n"},
      {"name=\"U\"", "U", "print U.a\nprint U.b[1]\n", "1 2 \n1.5 \n"},
  };
  for (const auto& c : cases) {
    run(("read table \"" + t + "\" " + c.options + "\n" + c.check).c_str());
    EXPECT_EQ(reported, "") << c.options;
    EXPECT_EQ(printed, c.printed) << c.options;
    const S_VATB* tb = table(c.name);
    ASSERT_NE(tb, nullptr) << c.options;
    EXPECT_EQ(tb->nCol, 2) << c.options;
    EXPECT_EQ(tb->nRow, 2) << c.options;
    ASSERT_NE(tb->ms, nullptr);
    EXPECT_EQ(tb->ms[0] & 1, 1);
    EXPECT_EQ(tb->ms[1] & 1, 1);
  }
  // Without the table flag the arrays are read and no table is made.
  run("delete T\n");
  run(("read all \"" + t + "\"\nprint T.b\n").c_str());
  EXPECT_EQ(printed, "1.5 2.5 \n");
  EXPECT_EQ(table("T"), nullptr);
}

TEST_F(AllFileTest, TableNameReplacedOrBusy) {
  ASSERT_NE(csvTable("T", "a,b,old\n1,x,y\n"), nullptr);
  const std::string t = file("t.txt", "#>I T.a\n 5\n 6\n 7\n#>S T.b\nx\ny\nz\n");
  run(("read table \"" + t + "\" separator=\"\"\n").c_str());
  EXPECT_EQ(reported.find("Error"), std::string::npos) << reported;
  const S_VATB* tb = table("T");
  ASSERT_NE(tb, nullptr);
  EXPECT_EQ(tb->nRow, 3);
  EXPECT_EQ(tb->nCol, 2);
  // A name used by another kind stops the read before its column.
  run("i_busy = 1\n");
  const std::string b = file("b.txt", "#>I i_busy.a\n 1\n");
  run(("read table \"" + b + "\" separator=\"\"\n").c_str());
  EXPECT_NE(reported.find("[2324] name 'i_busy' is busy"), std::string::npos) << reported;
  EXPECT_EQ(typeOf("i_busy.a"), WD_UNKNOWN);
  // Columns of different lengths make no table.
  const std::string d = file("d.txt", "#>I D.a\n 1\n 2\n#>I D.b\n 1\n");
  run(("read table \"" + d + "\" separator=\"\"\n").c_str());
  EXPECT_NE(reported.find("[2325] can not create table  D"), std::string::npos) << reported;
}

// A file name of no known kind in read table is an all-file of tables.
TEST_F(AllFileTest, ReadTableFallsBackToAnAllFile) {
  const std::string t = file("t.dat", "#>I Q.a\n 1\n#>I Q.b\n 2\n");
  run(("read table \"" + t + "\"\n").c_str());
  EXPECT_EQ(reported, "");
  ASSERT_NE(table("Q"), nullptr);
  EXPECT_EQ(table("Q")->nRow, 1);
}

// A pdb section is read by the PDB reader under the section's name.
TEST_F(AllFileTest, PdbSectionNamesTheObject) {
  std::string pdb = testshell::readFile(testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb");
  ASSERT_FALSE(pdb.empty());
  std::string atoms;
  for (size_t p = pdb.find("\nATOM"); p != std::string::npos && atoms.size() < 2000; p = pdb.find("\nATOM", p + 1))
    atoms += pdb.substr(p + 1, pdb.find('\n', p + 1) - p);
  const std::string f = file("p.txt", "#>pdb 1crn\n" + atoms + "#>i i_after\n 5\n");
  run(("read all \"" + f + "\"\n").c_str());
  ASSERT_NE(sh->lastObject, nullptr) << reported;
  EXPECT_STREQ(sh->lastObject->name, "1crn");
  EXPECT_EQ(integer("i_after"), 5);
}

// A text already in the input buffer is read from there and stays the
// caller's.
TEST_F(AllFileTest, TextInTheInputBuffer) {
  ASSERT_NE(bstropen("#>i i_buf\n 12\n"), nullptr);
  char* buffer = sh->gbfibf;
  char* position = bgets();
  EXPECT_EQ(rdAll(nullptr, RDALL_BUFFER), 1);
  EXPECT_EQ(sh->gbfibf, buffer);
  EXPECT_EQ(bgets(), position + std::strlen(position) + 1);
  EXPECT_EQ(integer("i_buf"), 12);
  EXPECT_EQ(sh->sectionMode, 0);
  bclose(0, nullptr);
}

}  // namespace rdall_test
