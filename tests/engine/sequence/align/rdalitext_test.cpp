// The reader of the engine's own alignment text: small texts as a table
// (blocks, gaps, names, the failures), sequences of the shell reused or
// replaced, secondary-structure, comment and mask lines, the alignment's
// name, title and matrix line, the writer's texts read back with the same
// maps, and read alignment through the command loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/projectfile/seqlines.h"
#include "engine/projectfile/seqwrite.h"
#include "engine/sequence/align/seqreaders.h"
#include "engine/shell/vars/copyvar.h"
#include "engine/shell/vars/varstore.h"
#include "tests/engine/sequence/align/seqfilefixture.h"

namespace rdalitext_test {

using seqfilefixture::SeqReaderTest;

class OwnTextReaderTest : public SeqReaderTest {
protected:
  int readAli(const std::string& file, const std::string& text, bool group = false, const char* name = nullptr) {
    return readText(file, text, [&] { return rdVEKalignment(group, true, name); }, "read alignment");
  }
  // A shell sequence with those residues and a description.
  static S_VASE* sequence(const char* name, const char* residues) {
    int index = -1;
    if (!mkshva(name, WD_SEQUENCE, &index)) return nullptr;
    S_VASE* s = &sh->vase[index];
    std::free(s->se);
    s->se = msncpy(residues, -1);
    s->length = static_cast<int>(std::strlen(residues));
    s->de = msncpy("mine", -1);
    return s;
  }
  static std::string ss(const char* name) {
    const S_VASE* s = seq(name);
    return s && s->seex && s->seex->ss ? s->seex->ss : "-";
  }
};

// A row as the writer lays it out: the label in 11 columns and two blanks.
std::string row(const std::string& label, const std::string& text) {
  std::string l = label;
  if (l.size() < 11) l.resize(11, ' ');
  return l + "  " + text + "\n";
}

struct TextCase {
  const char* what;
  const char* text;
  int result;
  const char* rows;      // of the alignment "t", "-" for none
  const char* reported;  // a part of what was reported, or ""
};

const TextCase kCases[] = {
    {"one block of two rows", "a MKV\nb M-V\n", 2, "a=MKV b=M-V", ""},
    {"blocks follow one another, blank lines between", "a MK\nb M-\n\n \na V\nb V\n", 2, "a=MKV b=M-V", ""},
    {"'.' is a gap, letters keep their case", "a mk.v\nb MKLV\n", 2, "a=mk-v b=MKLV", ""},
    {"blanks and digits are no columns", "a MK VL 4\nb MK -L 3\n", 2, "a=MKVL b=MK-L", ""},
    {"carriage returns end lines", "a MK\r\nb M-\r\n\r\n", 2, "a=MK b=M-", ""},
    {"other '#' lines are skipped", "# Consensus  MK\na MK\n##a  *.\n###trans### x\nb MK\n# a b nID 1\n", 2,
     "a=MK b=MK", ""},
    {"a later block finds a name by its legal form", "a.b MK\nc MK\n\na.b V\nc V\n", 2, "a_b=MKV c=MKV", ""},
    {"a later block finds a name by the file's form", "12 MK\nb MK\n\n12 V\nb L\n", 2, "12s=MKV b=MKL", ""},
    {"rows of a later block in any order", "a MK\nb AC\nc GG\n\na V\nc H\nb D\n", 3, "a=MKV b=ACD c=GGH", ""},
    {"a repeated name in the first block is a row of its own", "a MK\nb MK\nb AC\n\na V\nb V\nb D\n", 3, "", ""},
    {"block 2 lacks a row", "a MK\nb MK\n\na V\n", 0, "-", "[2534] missing (or extra) sequences in lines 4:4"},
    {"block 2 has a row too many", "a MK\nb MK\n\na V\nb V\nc V\n\na L\nb L\n", 0, "-",
     "[2534] missing (or extra) sequences in lines 4:7"},
    {"rows of a block differ in length", "a MKV\nb MK\n", 0, "-",
     "[2535] seq.lengths not equal within alignment fragment (lines 2 and 1, 2 vs.3)"},
    {"a name new in block 2", "a MK\nb MK\n\na V\nc V\n", 0, "-", "[2536] unexpected new seq.name in line 5 of file "},
    {"a row twice in block 2", "a MK\nb MK\nc MK\n\na V\nb V\nb V\n", 0, "-",
     "[2536] unexpected new seq.name in line 7 of file "},
    {"a row of gaps only", "a MK\nb --\n", 0, "-", "[2537] sequence b has zero length in alignment file "},
    {"no columns at all", "a 12\nb 34\n", 0, "-", "[2537] sequence a has zero length in alignment file "},
    {"no sequence line", "# only a comment\n\n", 0, "-", ""},
};

TEST_F(OwnTextReaderTest, BlocksGapsNamesAndFailures) {
  for (const TextCase& c : kCases) {
    int r = readAli("t.ali", c.text);
    EXPECT_EQ(r, c.result) << c.what << "\n" << reported;
    if (*c.rows) {
      EXPECT_EQ(rows("t"), c.rows) << c.what;
    }
    if (*c.reported)
      EXPECT_NE(reported.find(c.reported), std::string::npos) << c.what << " reported: " << reported;
    else
      EXPECT_EQ(reported, "") << c.what;
    if (!r) {
      EXPECT_EQ(cual, nullptr) << c.what;
      EXPECT_EQ(sequences(), 0) << c.what << ": a failed reading leaves no sequence";
    } else {
      const S_VAAL* a = ali("t");
      ASSERT_NE(a, nullptr) << c.what;
      EXPECT_EQ(a->nseq, r) << c.what;
      EXPECT_EQ(npseli, r) << c.what;
      for (int k = 0; k < a->nseq; k++)
        for (int j = k + 1; j < a->nseq; j++) EXPECT_NE(a->se[k], a->se[j]) << c.what;
    }
    EXPECT_EQ(sh->appendMode, 0) << c.what;
    clearSequences();
  }
}

TEST_F(OwnTextReaderTest, ShellSequencesAreReusedWhenTheyAgreeElseReplaced) {
  struct {
    const char* what;
    const char* before;  // x in the shell
    const char* file;    // x's row
    bool replaced;
  } cases[] = {
      {"the same residues", "MKV", "MK-V", false},
      {"one residue differs", "MKV", "MR-V", true},
      {"the shell's text is shorter than the row", "MK", "MK-V", true},
      {"the shell's text is longer than the row", "MKVLL", "MK-V", true},
      {"the case differs", "MKV", "mk-v", true},
  };
  for (const auto& c : cases) {
    S_VASE* x = sequence("x", c.before);
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(readAli("r.ali", std::string("x ") + c.file + "\ny MKLV\n"), 2) << c.what << reported;
    const std::string warning = " Warning> [295] sequence  x  is unlinked and replaced";
    EXPECT_EQ(reported.find(warning) != std::string::npos, c.replaced) << c.what << ": " << reported;
    std::string want = c.file;
    want.erase(want.find('-'), 1);
    EXPECT_EQ(residues("x"), want) << c.what;
    EXPECT_EQ(seq("x"), x) << c.what << ": the record stays";
    EXPECT_EQ(description("x"), c.replaced ? "" : "mine") << c.what;
    EXPECT_EQ(rows("r"), std::string("x=") + c.file + " y=MKLV") << c.what;
    clearSequences();
  }
}

TEST_F(OwnTextReaderTest, AReplacedSequenceLeavesTheAlignmentsItWasIn) {
  ASSERT_EQ(readAli("old.ali", "x MKV\ny MKV\nz MKV\n"), 3) << reported;
  ASSERT_EQ(readAli("fresh.ali", "x MRV\ny MKV\n"), 2) << reported;
  EXPECT_NE(reported.find("[295] sequence  x  is unlinked"), std::string::npos) << reported;
  const S_VAAL* old = ali("old");
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(rows("old"), "y=MKV z=MKV");
  EXPECT_EQ(rows("fresh"), "x=MRV y=MKV");
}

TEST_F(OwnTextReaderTest, AFailedReadingChangesNoShellSequence) {
  sequence("x", "MKV");
  ASSERT_EQ(readAli("bad.ali", "x MR\ny MK\n\nx V\nq V\n"), 0);
  EXPECT_NE(reported.find("[2536]"), std::string::npos) << reported;
  EXPECT_EQ(reported.find("[295]"), std::string::npos) << reported;
  EXPECT_EQ(residues("x"), "MKV");
  EXPECT_EQ(description("x"), "mine");
  EXPECT_EQ(seq("y"), nullptr);
}

TEST_F(OwnTextReaderTest, SecondaryStructureLines) {
  struct {
    const char* what;
    const char* lines;  // after the rows "a M-KV" and "b MLKV"
    const char* ss;
    const char* reported;
  } cases[] = {
      {"one character per residue, blanks at gaps", "#a  H EE\n", "HEE", ""},
      {"one character more", "#a  H EEE\n", "-",
       " Warning> [296] sec/structure string for  a  disregarded: longer than sequence"},
      {"one character less", "#a  H E\n", "-",
       " Warning> [296] sec/structure string for  a  disregarded: shorter than sequence"},
      {"a name that is no row's", "#c  HHH\n", "-", ""},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(readAli("s.ali", std::string("a  M-KV\nb  MLKV\n") + c.lines), 2) << c.what << reported;
    EXPECT_EQ(ss("a"), c.ss) << c.what;
    if (*c.reported)
      EXPECT_NE(reported.find(c.reported), std::string::npos) << c.what << ": " << reported;
    else
      EXPECT_EQ(reported, "") << c.what;
    clearSequences();
  }
  // The lines of two blocks continue one text.
  ASSERT_EQ(readAli("s2.ali", "a  M-\nb  ML\n#a  H\n\na  KV\nb  KV\n#a  EE\n"), 2) << reported;
  EXPECT_EQ(ss("a"), "HEE");
}

TEST_F(OwnTextReaderTest, CommentAndMaskLinesStandInTheColumnsOfTheirBlock) {
  // Comment line 1 under both blocks fills columns 1-2 and 3-5; the mask
  // only under block 2 goes to columns 3-5 all the same; "# Comment4:" is
  // ignored.
  std::string text = row("a", "MK") + row("b", "M-") + row("# Comment1:", "ab") + row("# Comment4:", "zz") + "\n" +
                     row("a", "VLA") + row("b", "VLA") + row("# Comment1:", "cde") + row("# Mask:", "x*x");
  ASSERT_EQ(readAli("c.ali", text), 2) << reported;
  const S_VAAL* a = ali("c");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->length, 5);
  ASSERT_NE(a->text1, nullptr);
  EXPECT_EQ(std::string(a->text1), "abcde");
  EXPECT_EQ(a->text2, nullptr);
  EXPECT_EQ(a->text3, nullptr);
  ASSERT_NE(a->mask, nullptr);
  EXPECT_EQ(std::string(a->mask), "  x*x");
  // A copy of the alignment owns its own mask line.
  int index = -1;
  ASSERT_EQ(mkshva("cp", WD_ALIGNMENT, &index), 1);
  a = ali("c");
  ASSERT_EQ(copyVar(WD_ALIGNMENT, &sh->vaal[index], a, 0), 1);
  const S_VAAL* copy = ali("cp");
  ASSERT_NE(copy->mask, nullptr);
  EXPECT_NE(copy->mask, a->mask);
  EXPECT_EQ(std::string(copy->mask), "  x*x");
  // A comment shorter than its block, and one longer than the width.
  clearSequences();
  text = row("a", "MKV") + row("b", "MKV") + row("# Comment2:", "q") + row("# Comment3:", "12345");
  ASSERT_EQ(readAli("c2.ali", text), 2) << reported;
  a = ali("c2");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(std::string(a->text2), "q  ");
  EXPECT_EQ(std::string(a->text3), "123");
}

TEST_F(OwnTextReaderTest, NameTitleMatrixAndGapCosts) {
  const std::string text = "\n#>ali mine\n# Title:    A title\na MK\nb MK\n#MATGAP blosum62xyz 2.4 0.15\n";
  ASSERT_EQ(readAli("f.ali", text), 2) << reported;
  S_VAAL* a = ali("mine");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(cual, a);
  EXPECT_EQ(ali("f"), nullptr);
  ASSERT_NE(a->de, nullptr);
  EXPECT_EQ(std::string(a->de), "A title");
  EXPECT_EQ(std::string(a->type), "blosum62xy");
  EXPECT_DOUBLE_EQ(a->gapOpen, 2.4);
  EXPECT_DOUBLE_EQ(a->gapExtension, 0.15);
  ASSERT_NE(a->sourceFile, nullptr);
  EXPECT_NE(std::string(a->sourceFile).find("f.ali"), std::string::npos);
  ASSERT_NE(a->m1, nullptr);  // the distances without group
  clearSequences();
  // The name given wins; group leaves out the distances.
  ASSERT_EQ(readAli("f.ali", text, true, "given"), 2) << reported;
  a = ali("given");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->m1, nullptr);
  clearSequences();
  // No "#>ali" line: the base name; a MATGAP line without two numbers is
  // not taken.
  ASSERT_EQ(readAli("plain.ali", "a MK\nb MK\n#MATGAP pam250 3\n"), 2) << reported;
  a = ali("plain");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(std::string(a->type), "");
  clearSequences();
  // A given name held by a variable of another kind: the file's name with a
  // digit for its last character.
  run("busy = 1\n");
  ASSERT_EQ(readAli("f.ali", text, false, "busy"), 2) << reported;
  EXPECT_NE(ali("min0"), nullptr);
  EXPECT_NE(reported.find(" Warning> [3669] name of the alignment 'mine' was changed to 'min0'"), std::string::npos)
      << reported;
  clearSequences();
  std::string all = "mine = 1\n";
  for (char d = '0'; d <= '9'; d++) all += std::string("min") + d + " = 1\n";
  run(all.c_str());
  ASSERT_EQ(readAli("f.ali", text), 0);
  EXPECT_NE(reported.find("[2538] can not create alignment"), std::string::npos) << reported;
  EXPECT_EQ(sequences(), 2) << "the sequences stay";
}

// What the writer shows reads back with the same maps, residues, comment,
// mask and structure lines, title, matrix and gap costs: in one block, in
// blocks of 4 columns and in chunks of 3 within blocks of 7.
TEST_F(OwnTextReaderTest, TheWritersTextReadsBack) {
  ASSERT_EQ(readAli("src.ali", "p  MKV-LAGIW--T\nq  -KVELAG-WRRT\nlong_name_x  MK-ELAGIWR-T\n"), 3) << reported;
  S_VAAL* a = ali("src");
  ASSERT_NE(a, nullptr);
  a->text1 = msncpy("*** comment", -1);
  a->mask = msncpy("   mm", -1);
  a->de = msncpy("round trip", -1);
  std::strcpy(a->type, "blosum62");
  a->gapOpen = 2.5;
  a->gapExtension = 0.25;
  ASSERT_NE(ownSeex(seq("p")), nullptr);
  seq("p")->seex->ss = msncpy("HHHEEEEEC", -1);
  setLogical("l_showSstructure", 1);
  std::vector<std::vector<int>> maps(3);
  for (int k = 0; k < 3; k++) maps[k].assign(a->al[k], a->al[k] + a->length);
  const std::vector<std::string> names = {a->se[0]->name, a->se[1]->name, a->se[2]->name};
  const std::vector<std::string> letters = {residues("p"), residues("q"), residues("long_name_x")};
  const struct {
    int block, width;
  } layouts[] = {{12, 12}, {4, 4}, {7, 3}};
  for (const auto& l : layouts) {
    a = ali("src");
    std::string text = shown([&] { return wrfmal(a, l.block, l.width, 0); });
    SCOPED_TRACE(text);
    // The sequences of src are in the shell: read back, they are reused.
    ASSERT_EQ(readAli("back.ali", text, false, "back"), 3) << reported;
    const S_VAAL* b = ali("back");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reported.find("[295]"), std::string::npos) << reported;
    ASSERT_EQ(b->length, 12);
    for (int k = 0; k < 3; k++) {
      EXPECT_EQ(std::string(b->se[k]->name), names[k]);
      EXPECT_EQ(std::vector<int>(b->al[k], b->al[k] + b->length), maps[k]) << names[k];
      EXPECT_EQ(residues(names[k].c_str()), letters[k]);
    }
    ASSERT_NE(b->text1, nullptr);
    EXPECT_EQ(std::string(b->text1), "*** comment ");
    ASSERT_NE(b->mask, nullptr);
    EXPECT_EQ(std::string(b->mask), "   mm       ");
    ASSERT_NE(b->de, nullptr);
    EXPECT_EQ(std::string(b->de), "round trip");
    EXPECT_EQ(std::string(b->type), "blosum62");
    EXPECT_DOUBLE_EQ(b->gapOpen, 2.5);
    EXPECT_DOUBLE_EQ(b->gapExtension, 0.25);
    EXPECT_EQ(ss("p"), "HHHEEEEEC");
    dtAlignment(static_cast<int>(b - sh->vaal));
  }
  // Into a shell without the sequences: they are made afresh.
  a = ali("src");
  std::string text = shown([&] { return wrfmal(a, 5, 5, 0); });
  clearSequences();
  ASSERT_EQ(readAli("back.ali", text, false, "back"), 3) << reported;
  for (int k = 0; k < 3; k++) EXPECT_EQ(residues(names[k].c_str()), letters[k]);
  EXPECT_EQ(ss("p"), "HHHEEEEEC");
  const S_VAAL* b = ali("back");
  ASSERT_NE(b, nullptr);
  for (int k = 0; k < 3; k++) EXPECT_EQ(std::vector<int>(b->al[k], b->al[k] + b->length), maps[k]);
}

// read alignment through the command loop on a Debian MSF file written by
// the alignment writer as the engine's own text: the same rows come back.
TEST_F(OwnTextReaderTest, ReadAlignmentOfTheOwnTextThroughTheCommandLoop) {
  const char* msf = "/usr/share/EMBOSS/test/data/globins.msf";
  REQUIRE_FILE(msf, "emboss-test");
  setLogical("l_confirm", 0);
  run((std::string("read alignment \"") + msf + "\" name=\"g\"\n").c_str());
  const S_VAAL* g = ali("g");
  ASSERT_NE(g, nullptr) << reported;
  std::vector<std::string> want;
  for (int k = 0; k < g->nseq; k++) want.push_back(std::string(g->se[k]->name) + "=" + gapped(g, k));
  const int n = g->nseq;
  ASSERT_EQ(wrAli(g, (home + "/own.ali").c_str(), "w", 0), 1);
  clearSequences();
  run(("read alignment \"" + home + "/own.ali\"\n").c_str());
  EXPECT_NE(printed.find(" Info> " + std::to_string(n) + " sequences and one alignment own (s_out) read from"),
            std::string::npos)
      << printed << reported;
  EXPECT_EQ(integer("i_out"), n);
  const S_VAAL* own = ali("own");
  ASSERT_NE(own, nullptr) << reported;
  ASSERT_EQ(own->nseq, n);
  for (int k = 0; k < n; k++) EXPECT_EQ(std::string(own->se[k]->name) + "=" + gapped(own, k), want[k]);
  // A text whose block 2 misses a row fails with the reader's message and
  // the dispatcher's.
  testshell::writeFile(home + "/short.ali", "a MK\nb MK\n\na V\n");
  run(("read alignment \"" + home + "/short.ali\"\n").c_str());
  EXPECT_NE(reported.find("[2534] missing (or extra) sequences in lines 4:4"), std::string::npos) << reported;
  EXPECT_NE(reported.find("[3424] unrecognized sequence file format"), std::string::npos) << reported;
  EXPECT_EQ(ali("short"), nullptr);
}

}  // namespace rdalitext_test
