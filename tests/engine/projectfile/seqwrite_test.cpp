// The write command's sequence and alignment files: the GCG checksum
// against values computed by its formula, the GCG, PIR, FASTA, SWISS-PROT
// and default records of sequences with their default names, the MSF,
// aligned FASTA and own texts of alignments, the refusals, and a read-back
// of the files by an outside sequence reader when one is installed.
#include "engine/projectfile/seqwrite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "tests/engine/projectfile/seqfixture.h"
#include "tests/engine/testseq.h"

namespace seqwrite_test {

class SeqWriteTest : public seqfixture::SeqFileTest {
protected:
  int writeSequence(const std::string& words, S_VASE* s) {
    return call("write " + words, {}, [s] { return wrSequence(s); });
  }
  int writeAlignment(const std::string& words, S_VAAL* a) {
    return call("write " + words, {}, [a] { return wrAlignment(a); });
  }
};

// An alignment outside the store (a temporary value): members and rows.
struct Ali {
  std::vector<S_VASE*> se;
  std::vector<std::vector<int>> rows;
  std::vector<int*> al;
  S_VAAL a = {};
  Ali(std::vector<S_VASE*> members, std::vector<std::vector<int>> r) : se(members), rows(r) {
    std::strcpy(a.name, "x");
    for (auto& row : rows) al.push_back(row.data());
    a.se = se.data();
    a.al = al.data();
    a.nseq = static_cast<int>(se.size());
    a.length = static_cast<int>(rows[0].size());
  }
};

std::vector<int> upTo(int n, int gapAt = -1) {
  std::vector<int> r;
  for (int i = 0, k = 0; i < n; i++) r.push_back(i == gapAt ? -1 : k++);
  return r;
}

TEST_F(SeqWriteTest, GcgChecksumOfKnownTexts) {
  // Values of the sum of ((i mod 57) + 1) x upper-case byte, mod 10000.
  struct {
    std::string text;
    int check;
  } cases[] = {
      {"", 0},
      {"A", 65},
      {"ACDEFGHIK", 3218},
      {"acdefghik", 3218},           // case-blind
      {std::string(57, 'A'), 7445},  // weights 1 .. 57
      {std::string(58, 'A'), 7510},  // the 58th weighs 1 again
      {"MKVL-IL", 1984},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SeqGCGCheck(c.text.c_str(), static_cast<int>(c.text.size())), c.check) << c.text;
  std::string dna;
  for (int i = 0; i < 30; i++) dna += "ACGT";
  EXPECT_EQ(SeqGCGCheck(dna.c_str(), 120), 8587);
  EXPECT_EQ(SeqGCGCheck(dna.c_str(), 0), 0);

  // The same texts through Biopython's GCG checksum, in one process.
  std::string lines, want;
  for (const auto& c : cases) {
    lines += "'" + c.text + "',";
    want += std::to_string(c.check) + "\n";
  }
  testshell::writeFile(home + "/gcg.py", "from Bio.SeqUtils.CheckSum import gcg\nfor t in [" + lines + "'" + dna +
                                             "']: print(gcg(t))\n");
  std::string errors, got = testshell::runIn(home, "/usr/bin/python3 gcg.py", &errors);
  if (errors.find("ModuleNotFoundError") != std::string::npos)
    FAIL() << "Biopython is missing: scripts/setup installs it with python3-biopython";
  EXPECT_EQ(got, want + "8587\n") << errors;
}

TEST_F(SeqWriteTest, SequenceForms) {
  S_VASE* s = sequence("s1", "MKVLA", "the first");
  S_SEEX* x = ownSeex(s);
  x->ss = msncpy("HHHEE", -1);
  x->ac = msncpy("!!5~~", -1);
  setLogical("l_showSstructure", 1);
  setLogical("l_showSites", 0);
  setLogical("l_showAccessibility", 0);
  setInteger("sequenceLine", 4);
  setInteger("sequenceBlock", 2);
  struct {
    const char* words;
    const char* file;
    std::string text;
  } cases[] = {
      {"gcg \"one\"", "one.gcg", "s1  Length: 5  Check: 1114  ..\n\n       1  MK VL\n       5  A\n"},
      {"pir", "s1.pir", ">P1;s1\n    Length: 5\nMK VL\nA*\n"},
      {"", "s1.seq", ">s1 the first\nMK VL\nA\n>\nHH HE\nE\n"},
      {"number", "s1.seq", ">s1 the first\n       1  MK VL\n       5  A\n>\n       1  HH HE\n       5  E\n"},
      // FASTA leaves the annotation rows out whatever the logicals say.
      {"fasta \"f\"", "f.seq", ">s1 the first\nMK VL\nA\n"},
      {"msf", "s1.msf", ">s1 the first\nMK VL\nA\n>\nHH HE\nE\n"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(writeSequence(c.words, s), 1) << c.words << reported;
    EXPECT_EQ(file(c.file), c.text) << c.words;
    EXPECT_EQ(printed, std::string(" Info> 1 sequence written to file  ") + c.file + "\n") << c.words;
  }
  EXPECT_EQ(SeqGCGCheck("MKVLA", 5), 1114);
  EXPECT_EQ(settingOn("l_showSstructure"), true);
  // An accessibility row is written as digits and brings the numbers.
  setLogical("l_showSstructure", 0);
  setLogical("l_showAccessibility", 1);
  ASSERT_EQ(writeSequence("", s), 1);
  EXPECT_EQ(file("s1.seq"), ">s1 the first\n       1  MK VL\n       5  A\n>#\n       1  00 29\n       5  9\n");
  setLogical("l_showAccessibility", 0);
  ASSERT_EQ(writeSequence("swiss", s), 1);
  std::string swiss = file("s1.dat");
  EXPECT_EQ(swiss.substr(0, 8), "ID   s1\n");
  EXPECT_NE(swiss.find("SQ   SEQUENCE     5 AA;\n     MKVLA\n//\n"), std::string::npos) << swiss;
  // Under SEQUENCE.restoreOrigNames the Orig.name heads the records.
  sequence("s2", "MK", "kept Orig.name: old2");
  setLogical("SEQUENCE.restoreOrigNames", 1);
  int type = 0;
  S_VASE* s2 = static_cast<S_VASE*>(fnimnaValue("s2", &type));
  ASSERT_EQ(writeSequence("pir", s2), 1);
  EXPECT_EQ(file("s2.pir"), ">P1;old2\n    Length: 2\nMK*\n");
  ASSERT_EQ(writeSequence("", s2), 1);
  EXPECT_EQ(file("s2.seq"), ">old2 kept\nMK\n");
  setLogical("SEQUENCE.restoreOrigNames", 0);
}

TEST_F(SeqWriteTest, StoreSelectionNamesAndRefusals) {
  sequence("s1", "MK");
  S_VASE* s2 = sequence("s2", "VL", "two");
  setInteger("sequenceLine", 60);
  ASSERT_EQ(writeSequence("", nullptr), 1);
  EXPECT_EQ(file("seqs.seq"), ">s1\nMK\n>s2 two\nVL\n");
  EXPECT_EQ(printed, " Info> 2 sequences written to file  seqs.seq\n");
  s2->flags |= VA_SELECTED;
  ASSERT_EQ(writeSequence("selection \"sel\"", nullptr), 1);
  EXPECT_EQ(file("sel.seq"), ">s2 two\nVL\n");
  ASSERT_EQ(writeSequence("append \"sel\"", s2), 1);
  EXPECT_EQ(file("sel.seq"), ">s2 two\nVL\n>s2 two\nVL\n");
  EXPECT_EQ(printed, " Info> 1 sequence appended to file  sel.seq\n");
  // A value outside the store is written to "seq" by default.
  testseq::Seq t("t", "WW");
  ASSERT_EQ(writeSequence("", &t.se), 1);
  EXPECT_EQ(file("seq.seq"), ">t\nWW\n");
  // A GCG file holds one sequence: the first stays, the command fails.
  EXPECT_EQ(writeSequence("gcg \"two\"", nullptr), 0);
  EXPECT_NE(reported.find("[2815] can not write several sequences in one gcg sequence file"), std::string::npos);
  EXPECT_EQ(file("two.gcg"), "s1  Length: 2  Check: 227  ..\n\n       1  MK\n");
  // Words left over: nothing is written.
  EXPECT_EQ(writeSequence("\"a\" \"b\"", s2), 0);
  EXPECT_NE(reported.find("[2814] wrong arguments. usage: write [append] [type] Sequence \"file\""),
            std::string::npos);
  EXPECT_FALSE(exists("a.seq"));
  EXPECT_FALSE(exists("b.seq"));
  // The type word given beside a sequence is redundant.
  ASSERT_EQ(writeSequence("sequence \"r\"", s2), 1);
  EXPECT_EQ(printed,
            " Info> Redundancy. Word  sequence  could have been skipped\n"
            " Info> 1 sequence written to file  r.seq\n");
}

// Two members of 25 columns with the line width 50: one block whose ruler
// starts with 1 and ends with 25 right-aligned, gaps as full stops.
TEST_F(SeqWriteTest, MsfOfTwentyFiveColumns) {
  testseq::Seq a("a", "MKVL" + std::string(21, 'A')), b("bb", "MKVL" + std::string(20, 'A'));
  Ali x({&a.se, &b.se}, {upTo(25), upTo(25, 24)});
  setInteger("sequenceLine", 50);
  ASSERT_EQ(writeAlignment("msf", &x.a), 1) << reported;
  EXPECT_EQ(file("ali.msf"),
            "MSF: 25  Type: P  Check: 2028  ..\n\n"
            " Name: a             Len:     25  Check: 1264  Weight: 1\n"
            " Name: bb            Len:     25  Check:  764  Weight: 1\n"
            "\n//\n"
            "\n    1                        25\n"
            " a  MKVLAAAAAA AAAAAAAAAA AAAAA \n"
            "bb  MKVLAAAAAA AAAAAAAAAA AAAA. \n"
            "\n");
  EXPECT_EQ(printed, " Info> 2 sequences written to file  ali.msf\n");
  // Line width 10: three blocks, the last of five columns.
  setInteger("sequenceLine", 10);
  ASSERT_EQ(writeAlignment("msf \"m10\"", &x.a), 1);
  std::string m = file("m10.msf");
  EXPECT_NE(m.find("\n    1       10\n a  MKVLAAAAAA \nbb  MKVLAAAAAA \n"), std::string::npos) << m;
  EXPECT_NE(m.find("\n    21      25\n a  AAAAA \nbb  AAAA. \n\n"), std::string::npos) << m;
  // A nucleotide member changes nothing in the type.
  testseq::Seq d("d", "ACGT");
  d.x.reso = 2;
  Ali y({&a.se, &d.se}, {upTo(4), upTo(4)});
  ASSERT_EQ(writeAlignment("msf \"nuc\"", &y.a), 1);
  EXPECT_EQ(file("nuc.msf").substr(0, 20), "MSF: 4  Type: P  Che");
}

TEST_F(SeqWriteTest, AlignmentFormsAndRefusals) {
  testseq::Seq a("a", "MKV", "first"), b("b", "MV");
  Ali x({&a.se, &b.se}, {{0, 1, 2}, {0, -1, 1}});
  setInteger("sequenceLine", 60);
  setInteger("sequenceBlock", 2);
  ASSERT_EQ(writeAlignment("fasta", &x.a), 1);
  EXPECT_EQ(file("ali.seq"), ">a first\nMK V \n>b\nM- V \n");
  setLogical("l_info", 0);
  setLogical("l_showSstructure", 0);
  ASSERT_EQ(writeAlignment("\"own\"", &x.a), 1);
  // No matrix loaded: the scorer of the statistics installs the identity
  // and says so.
  EXPECT_EQ(file("own.ali"),
            "\n#>ali x\n# Consensus  M.V\na            MKV\nb            M-V\n"
            "\n# WARNING> pairAliScore: comp_matrix is not loaded, using identity matrix\n");
  setLogical("l_info", 1);
  EXPECT_EQ(writeAlignment("pir", &x.a), 0);
  EXPECT_NE(reported.find("[2818] write alignment pir  is not active"), std::string::npos) << reported;
  EXPECT_EQ(file("ali.pir"), "");
  // A group of sequences (one column, not marked aligned) is written as
  // FASTA records, to ".seq".
  Ali g({&a.se, &b.se}, {{0}, {0}});
  ASSERT_EQ(writeAlignment("\"grp\"", &g.a), 1);
  EXPECT_EQ(file("grp.seq"), ">a first\nMK V\n>b\nMV\n");
  ASSERT_EQ(writeAlignment("fasta \"grp\"", &g.a), 1);
  EXPECT_EQ(file("grp.seq"), ">a first\nMK V \n>b\nMV - \n");
  // Nothing to write.
  EXPECT_EQ(writeAlignment("", nullptr), 0);
  EXPECT_NE(reported.find("[2819] no alignments to write"), std::string::npos) << reported;
  // Names longer than 99 characters are refused by MSF, nothing written.
  testseq::Seq n(std::string(100, 'n'), "MK");
  Ali l({&n.se, &b.se}, {{0, 1}, {0, 1}});
  EXPECT_EQ(writeAlignment("msf \"long\"", &l.a), 0);
  EXPECT_NE(reported.find("[2816] vek-absurd in wrfmal"), std::string::npos) << reported;
  EXPECT_EQ(file("long.msf"), "");
}

// An alignment of the store is written under its own name; without one
// the store's last is written, to "ali".
TEST_F(SeqWriteTest, StoreAlignmentNames) {
  testseq::Seq a("a", "MK"), b("b", "MK");
  Ali x({&a.se, &b.se}, {{0, 1}, {0, 1}});
  S_VAAL* stored = &sh->vaal[variable("al1", WD_ALIGNMENT)];
  stored->se = x.a.se, stored->al = x.a.al, stored->nseq = 2, stored->length = 2;
  setLogical("l_showSstructure", 0);
  EXPECT_EQ(writeAlignment("fasta", stored), 1);
  EXPECT_EQ(file("al1.seq"), ">a\nMK \n>b\nMK \n");
  EXPECT_EQ(writeAlignment("fasta", nullptr), 1);
  EXPECT_EQ(file("ali.seq"), ">a\nMK \n>b\nMK \n");
  EXPECT_EQ(writeAlignment("alignment msf", stored), 1);
  EXPECT_EQ(printed,
            " Info> Redundancy. Word  alignment  could have been skipped\n"
            " Info> 2 sequences written to file  al1.msf\n");
  // The rows belong to the test, not to the store.
  stored->se = nullptr, stored->al = nullptr, stored->nseq = 0, stored->length = 0;
}

// The residues of each written file as an outside reader sees them: one
// shell for all files, each converted to FASTA on standard output.
TEST_F(SeqWriteTest, OutsideReaderReadsTheSameResidues) {
  ASSERT_EQ(std::system("command -v seqret >/dev/null 2>&1"), 0)
      << "seqret is missing: scripts/setup installs it with emboss";
  S_VASE* s = sequence("s1", "MKVLAWWC");
  sequence("s2", "ACDEFGHIKL");
  setInteger("sequenceLine", 60);
  setInteger("sequenceBlock", 10);
  ASSERT_EQ(writeSequence("gcg \"g\"", s), 1);
  ASSERT_EQ(writeSequence("pir \"p\"", nullptr), 1);
  ASSERT_EQ(writeSequence("fasta \"f\"", nullptr), 1);
  testseq::Seq a("a", "MKVLAWWC"), b("b", "MKLAWC");
  Ali x({&a.se, &b.se}, {upTo(8), {0, 1, -1, 2, 3, 4, -1, 5}});
  ASSERT_EQ(writeAlignment("msf \"m\"", &x.a), 1);
  ASSERT_EQ(writeAlignment("fasta \"af\"", &x.a), 1);
  std::string script = "cd '" + home + "' && for f in g.gcg p.pir f.seq m.msf af.seq; do echo \"=$f\"; "
                       "seqret -auto -sequence \"$f\" -outseq stdout -osformat2 fasta 2>/dev/null; done > read.txt";
  ASSERT_EQ(std::system(script.c_str()), 0);
  std::map<std::string, std::vector<std::string>> read;
  std::istringstream in(file("read.txt"));
  std::string line, current;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("=", 0) == 0) current = l.substr(1);
    else if (l.rfind(">", 0) == 0) read[current].push_back("");
    else if (!read[current].empty())
      for (char c : l)
        if (std::isalpha(static_cast<unsigned char>(c))) read[current].back() += c;
  }
  EXPECT_EQ(read["g.gcg"], (std::vector<std::string>{"MKVLAWWC"}));
  EXPECT_EQ(read["p.pir"], (std::vector<std::string>{"MKVLAWWC", "ACDEFGHIKL"}));
  EXPECT_EQ(read["f.seq"], (std::vector<std::string>{"MKVLAWWC", "ACDEFGHIKL"}));
  EXPECT_EQ(read["m.msf"], (std::vector<std::string>{"MKVLAWWC", "MKLAWC"}));
  EXPECT_EQ(read["af.seq"], (std::vector<std::string>{"MKVLAWWC", "MKLAWC"}));
}

}  // namespace seqwrite_test
