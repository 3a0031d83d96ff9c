// Tests of the predictor's input files: the kind of a file, the FASTA,
// CLUSTAL, MSF, STRIDE and DSSP readers with their fatal messages, the
// kinds without sequences, the append rule, the choice of the sequences to
// predict and the observed states of a structure file (a DSSP file of
// mkdssp and emboss-test's globin MSF among them); every block is released.
#include "engine/sequence/analysis/predict/prdread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/sequence/analysis/predict/prddriver.h"
#include "engine/sequence/analysis/predict/prdmem.h"
#include "engine/sequence/analysis/predict/prdrecords.h"
#include "tests/engine/testshell.h"
#include "tests/sourcedir.h"

namespace prdread_test {

const char kGlobinsMsf[] = "/usr/share/EMBOSS/test/data/globins.msf";

std::string fixture(const char* name) { return testsource::sourceDir() + "/tests/data/dssp/" + name; }

// A DSSP residue line: chain at column 12, residue at 14, state at 17.
std::string dsspLine(int i, char chain, char residue, char state) {
  char line[160];
  std::snprintf(line, sizeof line, "%5d%5d %c %c  %c     0   0   10      0, 0.0     0, 0.0\n", i, i, chain, residue,
                state);
  return line;
}

const char kDsspHead[] =
    "==== Secondary Structure Definition by the program DSSP ====\n"
    "REFERENCE W. KABSCH AND C.SANDER, BIOPOLYMERS 22 (1983) 2577-2637\n"
    "HEADER    TEST PROTEIN                            01-JAN-00   9XYZ\n"
    "  #  RESIDUE AA STRUCTURE BP1 BP2  ACC\n";

// STRIDE lines: residues and states start at column 11.
std::string strideSeq(const std::string& residues) { return "SEQ  1    " + residues + "   50\n"; }
std::string strideStr(const std::string& states) { return "STR       " + states + "\n"; }

class PrdReadTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    prdReleaseAll();
    newTable();
    DefaultCmd(&cmd, 0);
  }
  void TearDown() override {
    release();
    EXPECT_EQ(prdLiveBlocks(), 0u);
    prdReleaseAll();
    ShellOutputTest::TearDown();
  }
  void newTable() {
    seqs = static_cast<PrdSequence**>(ckalloc(sizeof(PrdSequence*) * PRD_MAX_SEQUENCES));
    for (int i = 0; i < PRD_MAX_SEQUENCES; i++) seqs[i] = nullptr;
    n = 0;
  }
  void release() {
    for (int i = 0; i < n; i++) FreeSeq(seqs[i]);
    prdFree(seqs);
    seqs = nullptr;
    n = 0;
  }
  std::string write(const std::string& text, const std::string& name = "in.txt") {
    std::string path = home + "/" + name;
    testshell::writeFile(path, text);
    return path;
  }
  // Reads text as an input file into the table (the previous records released).
  int read(const std::string& text) {
    release();
    newTable();
    n = ReadSeq(seqs, write(text).c_str());
    return n;
  }
  // The message of a fatal read of text ("" when the read succeeds); the
  // call's blocks are released as the driver releases them.
  template <class F>
  std::string fatalOf(F f) {
    try {
      f();
    } catch (const PrdFatal&) {
      prdReleaseAll();
      seqs = nullptr;
      n = 0;
      newTable();
      return testshell::drain(err);
    }
    return "";
  }
  std::string fatal(const std::string& text) {
    return fatalOf([&] { read(text); });
  }
  std::string residues(int i) const { return std::string(seqs[i]->residues, static_cast<size_t>(seqs[i]->length)); }
  std::string observed(int i) const { return seqs[i]->observed ? seqs[i]->observed : "(none)"; }
  std::string names() const {
    std::string all;
    for (int i = 0; i < n; i++) all += std::string(i ? " " : "") + seqs[i]->name;
    return all;
  }

  PrdSequence** seqs = nullptr;
  int n = 0;
  PrdOptions cmd;
};

TEST_F(PrdReadTest, KindOfAFile) {
  std::string msfAtTen, msfAtEleven;
  for (int i = 0; i < 9; i++) msfAtTen += "line\n";
  msfAtEleven = msfAtTen + "line\n";
  struct Case {
    std::string text;
    int kind;
  } cases[] = {
      {">a\nAC\n", PRD_FASTA},
      {">CLUSTAL sander\n", PRD_FASTA},  // the first character decides first
      {"%gde\n", PRD_GDE},
      {"REM  stride\n", PRD_STRIDE},
      {"rem\n", PRD_STRIDE},
      {"== dssp\nREFERENCE W. KABSCH AND C.SANDER\n", PRD_DSSP},
      {"by Sander\n", PRD_DSSP},
      {"CLUSTAL W (1.83) multiple sequence alignment\n", PRD_CLUSTAL},
      {"x clustal x\nsander in line two\n", PRD_DSSP},
      {"PileUp\n\n   x.msf  MSF: 10  Type: P  Check: 1 ..\n", PRD_MSF},
      {msfAtTen + "MSF: 3 ..\n", PRD_MSF},
      // The rest of a line longer than 1023 characters is no line of its own.
      {std::string(1500, 'x') + "\nsander\n", PRD_DSSP},
  };
  for (const Case& c : cases) {
    std::string path = write(c.text);
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PrdGetFileType(f, path.c_str()), c.kind) << c.text;
    std::fclose(f);
  }
  // Only ten lines are looked at; "sander" counts in lines 1 and 2 only;
  // "msf" and ".." must share a line.
  for (const std::string& text : {msfAtEleven + "MSF: 3 ..\n", std::string("a\nb\nsander\n"),
                                  std::string("msf\n..\n"), std::string("\n")}) {
    std::string path = write(text);
    EXPECT_EQ(fatalOf([&] {
                FILE* f = std::fopen(path.c_str(), "r");
                try {
                  PrdGetFileType(f, path.c_str());
                } catch (const PrdFatal&) {
                  std::fclose(f);
                  throw;
                }
                std::fclose(f);
              }),
              "Unknown file type " + path + "\n")
        << text;
  }
}

TEST_F(PrdReadTest, UnreadableEmptyUnknownAndSequenceLessFiles) {
  const std::string path = home + "/in.txt";
  EXPECT_EQ(fatalOf([&] { ReadSeq(seqs, (home + "/none.fa").c_str()); }),
            "Can not open input file " + home + "/none.fa\n");
  EXPECT_EQ(fatal(""), "Empty file " + path + "\n");
  EXPECT_EQ(fatal("just text\n"), "Unknown file type " + path + "\n");
  // GDE is recognised by its first character but not read; an MSF file
  // without "//" and a DSSP file without residue lines have no records.
  for (const char* text : {"%gde\nACDE\n", "x MSF: 4 ..\nname ACDE\n", "x\nREFERENCE SANDER\n  #  RESIDUE\n"})
    EXPECT_EQ(fatal(text), "No sequence in " + path + "\n") << text;
  // The other recognised kinds have no reader of their sequences.
  FILE* f = std::fopen(write(">a\nAC\n").c_str(), "r");
  ASSERT_NE(f, nullptr);
  for (auto reader : {ReadGCG, ReadEMBL, ReadPIR, ReadGDE, ReadHSSP}) {
    std::rewind(f);
    EXPECT_EQ(reader(f, seqs), 0);
    EXPECT_EQ(seqs[0], nullptr);
  }
  std::fclose(f);
}

TEST_F(PrdReadTest, AppendRule) {
  char* text = nullptr;
  char a[] = "ac-.x*1 z\n";
  Add(&text, a, ALNSYMBOLS);
  EXPECT_STREQ(text, "AC-.XZ");
  EXPECT_STREQ(a, "AC-.X*1 Z\n");  // upper-cased in place
  char b[] = "b j";
  Add(&text, b, "");
  EXPECT_STREQ(text, "AC-.XZB J");
  char c[] = "HEC_x";
  Add(&text, c, "HEC");
  EXPECT_STREQ(text, "AC-.XZB JHEC");
  prdFree(text);
}

TEST_F(PrdReadTest, FastaRecords) {
  std::string many = ">a";
  for (int i = 2; i <= 150; i++) many += " w" + std::to_string(i);
  std::string kept = "w2";
  for (int i = 3; i <= 100; i++) kept += " W" + std::to_string(i);
  struct Case {
    std::string text, name, description, residues;
  } cases[] = {
      {">\nACD\n", "", "", "ACD"},
      {">seq1\nACD\n", "seq1", "", "ACD"},
      {">seq1 human\nACD\n", "seq1", "human", "ACD"},
      {">seq1 human beta globin chain\nACD\n", "seq1", "human BETA GLOBIN CHAIN", "ACD"},
      {">s\tsecond\r\nac-d.\r\n# a comment line\nx*12 zb\n\nW\n", "s", "second", "AC-D.XZBW"},
      {">empty\n", "empty", "", ""},
      {">s d\nAC", "s", "d", "AC"},  // the last line without a line end
      {many + "\nA\n", "a", kept, "A"},  // at most 100 fields
      {">long\n" + std::string(30000, 'w') + "\n", "long", "", std::string(30000, 'W')},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(read(c.text), 1) << c.text;
    EXPECT_STREQ(seqs[0]->name, c.name.c_str()) << c.text;
    EXPECT_STREQ(seqs[0]->description, c.description.c_str()) << c.text;
    EXPECT_EQ(residues(0), c.residues) << c.text;
  }
  // Through ReadSeq a FASTA file starts with its header; read on its own,
  // sequence lines before the first header belong to no record.
  release();
  newTable();
  FILE* f = std::fopen(write("MKV\n>late\nGG\n").c_str(), "r");
  ASSERT_NE(f, nullptr);
  n = ReadFasta(f, seqs);
  std::fclose(f);
  ASSERT_EQ(n, 1);
  EXPECT_STREQ(seqs[0]->residues, "GG");
  ASSERT_EQ(read(">one\nAC\nDE\n>two x\nww\n>three\n"), 3);
  EXPECT_EQ(names(), "one two three");
  EXPECT_EQ(residues(0), "ACDE");
  EXPECT_EQ(residues(1), "WW");
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(seqs[i]->kind, PRD_FASTA);
    EXPECT_EQ(seqs[i]->selected, 0);
    EXPECT_EQ(seqs[i]->kept, 1);
    EXPECT_EQ(seqs[i]->chain, '$');
  }
  EXPECT_EQ(std::string(seqs[0]->gapped, 4), "ACDE");
  EXPECT_GE(MaxNameLength, 5);
}

TEST_F(PrdReadTest, AtMost5000Sequences) {
  std::string text;
  for (int i = 0; i < PRD_MAX_SEQUENCES; i++) text += ">s" + std::to_string(i) + "\nA\n";
  ASSERT_EQ(read(text), PRD_MAX_SEQUENCES);
  EXPECT_STREQ(seqs[PRD_MAX_SEQUENCES - 1]->name, "s4999");
  EXPECT_EQ(fatal(text + ">one more\nA\n"), "More than 5000 sequences in input file\n");
}

const char kClustal[] =
    "CLUSTAL W (1.83) multiple sequence alignment\n"
    "\n"
    "\n"
    "first      AC-DE\n"
    "second     ACWDE\n"
    "third      a..de\n"
    "            * **\n"
    "\n"
    "first      FGH\n"
    "second     FGY\n"
    "third      FG-\n"
    "\n"
    "\n"
    "first      KL\n"
    "second     KM\n";

TEST_F(PrdReadTest, ClustalBlocks) {
  ASSERT_EQ(read(kClustal), 3);
  EXPECT_EQ(names(), "first second third");
  EXPECT_EQ(residues(0), "AC-DEFGHKL");
  EXPECT_EQ(residues(1), "ACWDEFGYKM");
  EXPECT_EQ(residues(2), "A..DEFG-");  // the last block was shorter
  EXPECT_EQ(seqs[2]->kind, PRD_CLUSTAL);
  // Names of later blocks are not compared: lines fill by position.
  ASSERT_EQ(read("CLUSTAL\n\na AC\nb AD\n\nx EE\ny FF\n"), 2);
  EXPECT_EQ(residues(0), "ACEE");
  EXPECT_EQ(residues(1), "ADFF");
  struct Case {
    std::string text, message;
  } cases[] = {
      {std::string(kClustal) + "\nfirst NN\n", "Inconsistent number of sequences in alignment blocks\n"},
      {"CLUSTAL\n\na AC\nb AD\n\na E\n\na F\nb F\n", "Inconsistent number of sequences in alignment blocks\n"},
      {"CLUSTAL\n\na AC\n\na E\nb E\n", "Inconsistent number of sequences in alignment blocks\n"},
      {"CLUSTAL\n\na AC 2\n", "Strange line a AC 2 in input file\n"},
      {"CLUSTAL\n\na AC\nlonely\n", "Strange line lonely in input file\n"},
      {"CLUSTAL W\n", "No sequence in " + home + "/in.txt\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(fatal(c.text), c.message) << c.text;
}

TEST_F(PrdReadTest, MsfBlocks) {
  const char text[] =
      "PileUp\n"
      "\n"
      "   small.msf  MSF: 9  Type: P  Check: 1 ..\n"
      "\n"
      " Name: one  Len: 9\n"
      " Name: two  Len: 9\n"
      "\n"
      "//\n"
      "\n"
      "           1        9\n"
      "one        ~~ACD EFG\n"
      "two        KLM.. -NP\n"
      "\n"
      "           10\n"
      "one        WY\n"
      "two        VV\n";
  ASSERT_EQ(read(text), 2);
  EXPECT_EQ(names(), "one two");
  EXPECT_EQ(residues(0), "ACDEFGWY");  // '~' is no alignment letter
  EXPECT_EQ(residues(1), "KLM..-NPVV");
  EXPECT_EQ(seqs[0]->kind, PRD_MSF);
  EXPECT_EQ(fatal("x MSF: 1 ..\n//\na AC\nb AC\n\na D\n\na E\nb E\n"),
            "Inconsistent number of sequences in alignment blocks\n");
  EXPECT_EQ(fatal("x MSF: 1 ..\n//\na AC\n\na D\nb D\n"), "Inconsistent number of sequences in alignment blocks\n");
}

TEST_F(PrdReadTest, RealMsfFile) {
  ASSERT_EQ(access(kGlobinsMsf, R_OK), 0) << kGlobinsMsf << " is missing: install emboss-test";
  FILE* f = std::fopen(kGlobinsMsf, "r");
  std::string text;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
  std::fclose(f);
  ASSERT_EQ(read(text), 7);
  EXPECT_EQ(names(), "HBB_HUMAN HBB_HORSE HBA_HUMAN HBA_HORSE MYG_PHYCA GLB5_PETMA LGB2_LUPLU");
  EXPECT_EQ(residues(0).substr(0, 24), "VHLTPEEKSAVTALWGKVN.VDEV");
  // The '~' ends are dropped, the '.' gaps kept: without them the chains
  // have their own lengths (146 for human beta, 141 for alpha, 153 for
  // sperm whale myoglobin).
  std::vector<size_t> gapped, plain;
  for (int i = 0; i < n; i++) {
    std::string r = residues(i);
    gapped.push_back(r.size());
    plain.push_back(r.size() - static_cast<size_t>(std::count(r.begin(), r.end(), '.')));
  }
  EXPECT_EQ(gapped, (std::vector<size_t>{150, 150, 144, 144, 157, 151, 153}));
  EXPECT_EQ(plain, (std::vector<size_t>{146, 146, 141, 141, 153, 149, 153}));
  EXPECT_EQ(residues(5).substr(0, 10), "PIVDTGSVAP");
  EXPECT_EQ(residues(2).find('~'), std::string::npos);
}

TEST_F(PrdReadTest, StrideChains) {
  std::string text = "REM  -------- Secondary structure summary --------\n"
                     "CHN  /tmp/9xyz.pdb A\n"
                     "REM                .         .\n" +
                     strideSeq("MKTAYIAKQR") + strideStr("  HHHHTTGE") + "REM\n" + strideSeq("AUbcd") +
                     strideStr("EbBIg") + "CHN  /tmp/9xyz.pdb B\n" + strideSeq("WW") + strideStr("E") +
                     "LOC  AlphaHelix    ALA     3 A\n" + strideSeq("GG") + strideStr("HH");
  ASSERT_EQ(read(text), 2);
  EXPECT_EQ(names(), "/tmp/9xyz.pdb /tmp/9xyz.pdb");
  EXPECT_STREQ(seqs[0]->description, "/tmp/9xyz.pdb");
  EXPECT_EQ(seqs[0]->chain, 'A');
  EXPECT_EQ(seqs[1]->chain, 'B');
  // 'U' is no residue letter; 'b' and 'g' are no state letters once
  // upper-cased; T, B, I, G and blanks are coil.
  EXPECT_EQ(residues(0), "MKTAYIAKQRABCD");
  EXPECT_EQ(observed(0), "CCHHHHCCCEECC");
  EXPECT_EQ(residues(1), "WW");
  EXPECT_EQ(observed(1), "EC");  // a short state line reads as blanks
  EXPECT_EQ(seqs[0]->kind, PRD_STRIDE);
  // Residues stop at the first blank and at column 60.
  ASSERT_EQ(read("REM\nCHN x A\nSEQ  1    AC DE\nSTR       HHHH\n" + strideSeq(std::string(55, 'G')) +
                 strideStr(std::string(55, 'E'))),
            1);
  EXPECT_EQ(residues(0), "AC" + std::string(50, 'G'));
  EXPECT_EQ(observed(0), "HH" + std::string(50, 'E'));
  for (const std::string& bad : {std::string("REM\nCHN x\n"), "REM\nCHN x A\n" + strideSeq("AC") + "REM\n",
                                 "REM\nCHN x A\n" + strideSeq("AC"), "REM\n" + strideSeq("AC") + strideStr("HH")})
    EXPECT_EQ(fatal(bad), "Error in stride file\n") << bad;
}

TEST_F(PrdReadTest, DsspFileOfMkdssp) {
  std::string path = fixture("1a0j_frag.dssp");
  ASSERT_EQ(access(path.c_str(), R_OK), 0) << path;
  ASSERT_EQ(n = ReadSeq(seqs, path.c_str()), 2);
  EXPECT_EQ(names(), "1A0J 1A0J");
  EXPECT_EQ(seqs[0]->chain, 'A');
  EXPECT_EQ(seqs[1]->chain, 'B');
  // The chain break is skipped, bridged cysteines (a, b) read as C.
  EXPECT_EQ(residues(0), "HFCGGSLISSWVVSAAHCYK");
  EXPECT_EQ(observed(0), "CCCCCEESCCCEECCGGGCC");
  EXPECT_EQ(residues(1), "SSCASSGTRCLVSG");
  EXPECT_EQ(observed(1), "CCPPPTTCCCCCCC");
  EXPECT_EQ(seqs[1]->kind, PRD_DSSP);
}

TEST_F(PrdReadTest, DsspChains) {
  std::string text = std::string(kDsspHead) + dsspLine(1, ' ', 'M', 'H') + dsspLine(2, ' ', 'b', ' ') +
                     "    3        !              0   0    0\n" + dsspLine(4, 'X', 'K', 'E') + "short\n" +
                     dsspLine(5, 'X', 'L', 'T');
  ASSERT_EQ(read(text), 2);
  EXPECT_EQ(names(), "9XYZ 9XYZ");
  EXPECT_EQ(seqs[0]->chain, '-');
  EXPECT_EQ(residues(0), "MC");
  EXPECT_EQ(observed(0), "HC");
  EXPECT_EQ(residues(1), "KL");
  EXPECT_EQ(observed(1), "ET");
  // A chain met again ends the reading; what was read stays.
  text = std::string(kDsspHead) + dsspLine(1, 'A', 'M', 'H') + dsspLine(2, 'B', 'K', 'E') + dsspLine(3, 'A', 'L', 'H');
  ASSERT_EQ(read(text), 2);
  EXPECT_EQ(testshell::drain(err), "# Duplicate chain(s) in DSSP file\n");
  EXPECT_EQ(residues(1), "K");
  // A header line too short for the name; a residue line without states.
  ASSERT_EQ(read("x\nSANDER\nHEADER  X\n  #\n    1    1 A G\n"), 1);
  EXPECT_STREQ(seqs[0]->name, "");
  EXPECT_EQ(residues(0), "G");
  EXPECT_EQ(observed(0), "C");
}

TEST_F(PrdReadTest, DsspChainOf10000Residues) {
  std::string text = kDsspHead;
  for (int i = 1; i <= 10002; i++) text += dsspLine(i % 100000, 'A', i > 10000 ? 'W' : 'G', 'H');
  text += dsspLine(1, 'B', 'K', 'E');
  ASSERT_EQ(read(text), 2);
  EXPECT_EQ(seqs[0]->length, 10000);
  EXPECT_EQ(residues(0), std::string(10000, 'G'));
  EXPECT_EQ(residues(1), "K");
}

TEST_F(PrdReadTest, SelectSequences) {
  ASSERT_EQ(read(">a\nA\n>b\nC\n>b\nD\n"), 3);
  std::snprintf(cmd.inputPath, PRD_PATH, "%s", "in.fa");
  struct Case {
    const char* name;
    int all;
    const char* selected;
  } cases[] = {{"", 0, "100"}, {"b", 0, "010"}, {"", 1, "111"}, {"a", 1, "111"}};
  for (const Case& c : cases) {
    for (int i = 0; i < n; i++) seqs[i]->selected = 0;
    std::snprintf(cmd.seqName, PRD_PATH, "%s", c.name);
    cmd.allSeqs = static_cast<unsigned char>(c.all);
    SelectSequences(seqs, n, &cmd);
    std::string got;
    for (int i = 0; i < n; i++) got += static_cast<char>('0' + seqs[i]->selected);
    EXPECT_EQ(got, c.selected) << c.name << " " << c.all;
  }
  cmd.allSeqs = 0;
  std::snprintf(cmd.seqName, PRD_PATH, "%s", "zz");
  EXPECT_EQ(fatalOf([&] { SelectSequences(seqs, n, &cmd); }), "Sequence zz not found in file in.fa\n");
  // One sequence is selected whatever the name.
  ASSERT_EQ(read(">a\nA\n"), 1);
  SelectSequences(seqs, n, &cmd);
  EXPECT_EQ(seqs[0]->selected, 1);
}

TEST_F(PrdReadTest, ConcordLinesUpTheStarts) {
  struct Case {
    const char *seq, *structure, *seqAfter, *structureAfter;
  } cases[] = {
      {"MKVLAAGI", "KVLAAGI", "KVLAAGI", "KVLAAGI"},   // a leading residue more
      {"MKVLAAG", "KVLAAG", "KVLAAG", "KVLAAG"},       // six residues are enough
      {"MKVLAA", "KVLAA", "MKVLA", "KVLAA"},           // fewer: only cut
      {"KVLAAGIW", "KVLAAG", "KVLAAG", "KVLAAG"},      // the sequence is cut
      {"KVL", "KVLAAGIW", "KVL", "KVL"},               // the structure is cut
      {"MKVLAAGIIII", "KVLAAGI", "KVLAAGI", "KVLAAGI"},
  };
  for (const Case& c : cases) {
    PrdSequence* s = Init1Seq("s");
    PrdSequence* st = Init1Seq("st");
    s->residues = prdStrdup(c.seq, -1);
    s->length = static_cast<int>(std::strlen(c.seq));
    st->residues = prdStrdup(c.structure, -1);
    st->length = static_cast<int>(std::strlen(c.structure));
    Concord(s, st);
    EXPECT_EQ(std::string(s->residues, static_cast<size_t>(s->length)), c.seqAfter) << c.seq << " " << c.structure;
    EXPECT_EQ(std::string(st->residues, static_cast<size_t>(st->length)), c.structureAfter)
        << c.seq << " " << c.structure;
    FreeSeq(s);
    FreeSeq(st);
  }
}

TEST_F(PrdReadTest, ObservedStatesFromAStructureFile) {
  const std::string dssp = fixture("1a0j_frag.dssp");
  ASSERT_EQ(access(dssp.c_str(), R_OK), 0) << dssp;
  // Without a structure file every state is '?'.
  ASSERT_EQ(read(">q\nMSSCASSGTRCLVSG\n>other\nHFCGG\n"), 2);
  Get3D(seqs, n, &cmd);
  EXPECT_EQ(observed(0), std::string(15, '?'));
  EXPECT_EQ(observed(1), "?????");
  // Chain B of the DSSP file: the leading M is dropped by the alignment of
  // the starts; the record not selected keeps '?'.
  seqs[0]->selected = 1;
  std::snprintf(cmd.dsspPath, PRD_PATH, "%s", dssp.c_str());
  cmd.chain = 'B';
  Get3D(seqs, n, &cmd);
  EXPECT_EQ(residues(0), "SSCASSGTRCLVSG");
  EXPECT_EQ(observed(0), "CCPPPTTCCCCCCC");
  EXPECT_EQ(observed(1), "?????");
  // Any chain: the first; a sequence longer than the chain is cut.
  ASSERT_EQ(read(">q\nHFCGGSLISSWVVSAAHCYKAAAA\n"), 1);
  seqs[0]->selected = 1;
  cmd.chain = '$';
  Get3D(seqs, n, &cmd);
  EXPECT_EQ(seqs[0]->length, 20);
  EXPECT_EQ(observed(0), "CCCCCEESCCCEECCGGGCC");
  // The STRIDE path serves when no DSSP path is set.
  std::string stride = write("REM\nCHN p.pdb A\n" + strideSeq("ACDEF") + strideStr("HHbEE"), "x.stride");
  cmd.dsspPath[0] = 0;
  std::snprintf(cmd.stridePath, PRD_PATH, "%s", stride.c_str());
  ASSERT_EQ(read(">q\nACDEF\n"), 1);
  seqs[0]->selected = 1;
  Get3D(seqs, n, &cmd);
  EXPECT_EQ(observed(0), "HHEE?");  // the dropped state letter leaves a state short
  // Failures.
  cmd.chain = 'Q';
  std::snprintf(cmd.dsspPath, PRD_PATH, "%s", dssp.c_str());
  ASSERT_EQ(read(">q\nHFCGG\n"), 1);
  seqs[0]->selected = 1;
  EXPECT_EQ(fatalOf([&] { Get3D(seqs, n, &cmd); }), "PDB chain Q not found in " + dssp + "\n");
  cmd.chain = 'A';
  ASSERT_EQ(read(">q\nHFCGA\n"), 1);
  seqs[0]->selected = 1;
  EXPECT_EQ(fatalOf([&] { Get3D(seqs, n, &cmd); }), "Sequences q and 1A0J differ\n");
}

}  // namespace prdread_test
