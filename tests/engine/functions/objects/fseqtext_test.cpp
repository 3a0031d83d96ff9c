// The sequence and text functions through the command loop: Temperature
// (texts and sequences with the default and with given DNA and salt
// concentrations, the error value of texts that are no DNA and of
// concentrations that are not positive); the residue-name translations,
// case changes, wildcard positions and list differences; and Consensus,
// Reference, Turn and Align_wl on emboss-test's SWISS-PROT entries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/shell/interp/nametable.h"  // settingReal
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace fseqtext_test {

using testscript::Script;

// Each test sends command lines to the interpreter with run() and compares what was printed, what
// was reported and which variables were left behind. The fixtures build on each other: one sets up
// a single 20-base sequence for the melting temperatures, another loads the library for the text
// functions, and the last extends that one with database entries and an alignment. Tables of cases
// go either through value(), which reads a number back from r_t, or through CHECK_SCRIPTS. Steps
// that later ones depend on use ASSERT, so a broken setup ends the test early.
class TemperatureTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A failed ASSERT inside the base SetUp only returns from that function, so it has to be
    // checked here before sh is used.
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    S_VASE* s = &sh->vase[variable("oligo", WD_SEQUENCE)];
    // The same 20 bases as the literal in the table, so the text and sequence forms must give
    // equal temperatures. The length is stored separately and must change with the text.
    s->se = msncpy("ACGTTGCAAGCTTAGGCATC", -1);
    s->length = 20;
  }
  // The value of the expression, NaN after a report.
  double value(const std::string& expression) {
    run(("r_t = " + expression + "\n").c_str());
    EXPECT_EQ(reported, "") << expression;
    // After a report r_t may still hold the previous case's number. NaN is within no tolerance, so
    // EXPECT_NEAR fails instead of accepting the old value.
    return reported.empty() ? settingReal("r_t", NAN) : NAN;
  }
};

TEST_F(TemperatureTest, TextsAndSequences) {
  // Leaving out both concentrations must equal giving 0.25 and 50. Lower case, U and the empty
  // text all count as no DNA and give the error value without a report.
  const struct {
    const char* expression;
    double tm;
  } cases[] = {
      {"Temperature(\"ACGTTGCAAGCTTAGGCATC\")", 52.18},
      {"Temperature(\"ACGTTGCAAGCTTAGGCATC\" 0.25 50.)", 52.18},
      {"Temperature(\"ACGTTGCAAGCTTAGGCATC\" 1. 50.)", 54.30},
      {"Temperature(\"ACGTTGCAAGCTTAGGCATC\" 1 50)", 54.30},  // integers are taken as reals
      {"Temperature(oligo)", 52.18},
      {"Temperature(oligo 1. 50.)", 54.30},
      {"Temperature(\"acgt\")", -999999.9999},
      {"Temperature(\"ACGU\")", -999999.9999},
      {"Temperature(\"\")", -999999.9999},
      {"Temperature(\"ACGT\" 0. 50.)", -999999.9999},
      {"Temperature(\"ACGT\" 0.25 0.)", -999999.9999},
  };
  for (const auto& c : cases) EXPECT_NEAR(value(c.expression), c.tm, 0.005) << c.expression;
  // Salt raises the temperature by 16.6 per tenfold concentration.
  EXPECT_NEAR(value("Temperature(oligo 0.25 500.)") - value("Temperature(oligo)"), 16.6, 1e-9);
}

TEST_F(TemperatureTest, WrongArguments) {
  // Held in a named string because the table rows keep only its c_str() pointer; it must outlive
  // them.
  const std::string wrong =
      "[1754] wrong arguments in function Temperature. oligonucleotide melting Celcius temperature. Syntax:\n"
      "  Temperature(<s_seq>|<seq_> [<r_DNA_C_nM>(0.25) <r_Salt_C_mM>(50.)] )=>r_meltingT\n";
  // The two concentrations come together or not at all: one number alone is refused just as three
  // are.
  const Script scripts[] = {
      {"print Temperature(1)\n", "", wrong.c_str()},
      {"print Temperature(\"ACGT\" 1.)\n", "", wrong.c_str()},
      {"print Temperature(oligo 1. 2. 3.)\n", "", wrong.c_str()},
      {"print Temperature()\n", "", wrong.c_str()},
  };
  CHECK_SCRIPTS(scripts);
}

class TextFunctionTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    run("read library all\n");
  }
};

TEST_F(TextFunctionTest, ResidueNamesCasesPatternsAndLists) {
  // Positions count from 1, and 0 means no match: "A?x" fits "ABx" at the third character of
  // "xxABx". NotInList returns the members of the second list missing from the first and keeps
  // duplicates, hence "c c". The appended "|" makes a trailing blank or an empty result visible.
  // The row that turns l_caseSensitivity off turns it on again itself, so that the rows after it
  // are unaffected.
  const Script scripts[] = {
      {"print Tr321(\"ala his\")\n", "AH \n", nullptr},
      {"print Tr123(\"AH\") + \"|\"\n", "ala his | \n", nullptr},
      {"print Tr123(\"\") + \"|\"\n", "| \n", nullptr},
      // Names shorter than three characters: one letter per name read.
      {"print Tr321(\"a\") Tr321(\"ala h\") Tr321(\"1 gly,,cys\")\n", "A AH GC \n", nullptr},
      {"print Toupper(\"jon smith\" 1)\n", "Jon Smith \n", nullptr},
      {"print Toupper(\"jon smith\" 2)\n", "JOn smith \n", nullptr},
      {"print Toupper(\"jon smith\")\n", "JON SMITH \n", nullptr},
      {"print Toupper({\"ab cd\",\"e\"} 1)\n", "Ab Cd E \n", nullptr},
      {"print Tolower({\"AB\",\"Cd\"}) Tolower(\"XyZ\")\n", "ab cd xyz \n", nullptr},
      {"print Indexx(\"xxABx\" \"A?x\") Indexx(\"abc\" \"^b\") Indexx(\"abc\" \"^a\")\n", "3 0 1 \n", nullptr},
      {"print Indexx(\"abc\" \"c$\") Indexx(\"abc\" \"b$\") Indexx(\"aBc\" \"b\") Indexx(\"abc\" \"z\")\n",
       "3 0 0 0 \n", nullptr},
      {"l_caseSensitivity = no\nprint Indexx(\"aBc\" \"b\")\nl_caseSensitivity = yes\n", "2 \n", nullptr},
      {"print NotInList({\"a\",\"b\"} {\"b\",\"c\",\"c\"})\n", "c c \n", nullptr},
      {"print Nof(NotInList({\"a\",\"b\"} {\"a\"}))\n", "0 \n", nullptr},
      {"print Indexx(\"abc\" \"[b\")\n", "", "[3182] invalid pattern \"[b\""},
      {"print Tr321(1)\n", "", "[1754] wrong arguments in function Tr321. Syntax:\n  Tr321( <s_3letterAAcode> )"},
      {"print Toupper(1)\n", "", "[1754] wrong arguments in function Toupper. Syntax:"},
      {"print NotInList({\"a\"})\n", "", "[1754] wrong arguments in function NotInList. if a string"},
  };
  CHECK_SCRIPTS(scripts);
}

// One nucleotide member: the consensus reads its codon at every base (ATG
// is M, like the protein's first residue), and the member keeps its bases.
TEST_F(TextFunctionTest, ConsensusWithOneNucleotideMember) {
  enterHome();
  // The codons starting at columns 1 to 4 are ATG, TGA, GAA and AAA, that is M, stop, E and K,
  // against M, K, V and L in the protein. Only the first column agrees, and the rest face gaps,
  // which gives one M and eleven dots.
  testshell::writeFile(home + "/mixed.fa", ">n\nATGAAAGTTCTG\n>q\nMKVL--------\n");
  run("read alignment \"mixed.fa\"\n");
  ASSERT_EQ(reported, "");
  const Script scripts[] = {
      {"print Consensus(mixed)\n", "M........... \n", nullptr},
      {"print n\n", "ATGAAAGTTCTG \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  // Two nucleotide members beside a protein: shown as they are, with a warning.
  testshell::writeFile(home + "/mixed3.fa", ">n1\nATGAAA\n>n2\nATGAAC\n>q3\nMK----\n");
  setLogical("l_warn", 1);
  run("read alignment \"mixed3.fa\"\nprint Length(Consensus(mixed3))\n");
  EXPECT_EQ(printed, "6 \n");
  // The warning does not stop the command: the length 6 is still printed, so both outcomes are
  // checked.
  EXPECT_NE(reported.find(" Warning> [178] mixed3: can only show nucl./amino alignments with 1 nucl.seq"),
            std::string::npos)
      << reported;
}

class SwissEntriesTest : public TextFunctionTest {
protected:
  void SetUp() override {
    TextFunctionTest::SetUp();
    if (HasFatalFailure()) return;
    const char* path = "/usr/share/EMBOSS/test/swiss/seq.dat";
    // Stops here with the package to install, rather than letting the later read and align
    // commands fail less clearly.
    ASSERT_TRUE(std::ifstream(path).good()) << path << " is missing: install the Debian package emboss-test";
    enterHome();
    testshell::writeFile(home + "/two.fa", ">f1\nMKV\n>f2\nMRV\n");
    // The order matters: align names two entries that the preceding read must have loaded. f1 and
    // f2 come from plain FASTA and so carry no reference text.
    run("read comp_matrix\nread sequence \"/usr/share/EMBOSS/test/swiss/seq.dat\"\nread sequence \"two.fa\"\n"
        "align HBA_HUMAN HBB_HUMAN name=\"p\"\n");
    ASSERT_EQ(reported, "");
  }
};

TEST_F(SwissEntriesTest, ConsensusReferenceTurnAndWordAlignment) {
  // A member is chosen by number from 1 or by name, and its consensus has that member's own
  // length, 142 or 147, not the alignment's. VHLTPEE is found at 2 because the entry begins with
  // one residue before it, which is also why "^VHL" gives 0.
  const Script scripts[] = {
      {"print Length(Consensus(p)) == Length(p)\n", "yes \n", nullptr},
      {"print Length(Consensus(p 1)) Length(Consensus(p HBB_HUMAN))\n", "142 147 \n", nullptr},
      {"print Consensus(p 0)\n", "", "[1707] Sequence number out of range 1:2"},
      {"print Consensus(p 3)\n", "", "[1754] wrong arguments in function Consensus. Syntax:"},
      {"print Consensus(p CRU4_ARATH)\n", "", "[1706] sequence not in the alignment"},
      {"print Indexx(Reference(HBB_HUMAN) \"M25079\") > 0\n", "yes \n", nullptr},
      {"print Reference(HBB_HUMAN \"XX\") + \"|\" Reference(f1) + \"|\"\n", "| | \n", nullptr},
      {"print Nof(Turn(HBB_HUMAN)) Nof(Turn(\"MKV\"))\n", "147 3 \n", nullptr},
      {"print Indexx(HBB_HUMAN \"VHLTPEE\") Indexx(HBB_HUMAN \"^VHL\")\n", "2 0 \n", nullptr},
      {"print Align_wl(\"ab\" \"cd\")\n", "", "[1704] can not align two sequences"},
      {"print Nof(Align_wl(HBA_HUMAN HBB_HUMAN))\n", "2 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  // The projection keeps the consensus characters of the member's columns.
  run("s = Consensus(p)\nt = Consensus(p 2)\n");
  ASSERT_EQ(reported, "");
  const S_VAAL* p = static_cast<const S_VAAL*>(settingRecord("p", WD_ALIGNMENT));
  const S_VAST* s = static_cast<const S_VAST*>(settingRecord("s", WD_STRING));
  const S_VAST* t = static_cast<const S_VAST*>(settingRecord("t", WD_STRING));
  // The records are looked up by name and cast, so all three must be non-null before the loop
  // reads through them.
  ASSERT_TRUE(p && s && t);
  std::string projected;
  // Member 2 of the command language is row 1 here. A negative entry in al marks a gap in that
  // column; skipping those leaves one consensus character per residue of the member, which must
  // equal t.
  for (int c = 0; c < p->length; c++)
    if (p->al[1][c] >= 0) projected += s->vu[c];
  EXPECT_EQ(projected, t->vu);
}

}  // namespace fseqtext_test
