// Tests of the sequence line layout and of the "#>ali" alignment text,
// called directly with the shell's output captured: lines, groups,
// position numbers and the star; label widths, the refused widths, site
// and comment rows and the blank comment line left out.
#include "engine/projectfile/seqlines.h"

#include "engine/sequence/align/alitext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testseq.h"

namespace seqlines_test {

using testshell::drain;

class SeqLinesTest : public testscript::ScriptTest {};

TEST_F(SeqLinesTest, LinesGroupsNumbersAndStar) {
  std::string text;
  for (int i = 0; i < 120; i++) text += static_cast<char>('A' + i % 26);
  auto grouped = [&](int from) {
    std::string line;
    for (int i = from; i < from + 60; i++) {
      if (i > from && (i - from) % 10 == 0) line += ' ';
      line += text[i];
    }
    return line;
  };
  struct {
    const char* what;
    int n, line, group, numbers, star;
    std::string want;
  } cases[] = {
      {"numbers", 120, 60, 10, 1, 0, "       1  " + grouped(0) + "\n      61  " + grouped(60) + "\n"},
      {"star", 120, 60, 10, 1, 1, "       1  " + grouped(0) + "\n      61  " + grouped(60) + "*\n"},
      {"defaults: 60 in one group", 70, 0, 0, 0, 0, text.substr(0, 60) + "\n" + text.substr(60, 10) + "\n"},
      {"group wider than the line", 5, 3, 9, 0, 0, text.substr(0, 3) + "\n" + text.substr(3, 2) + "\n"},
      {"n past the text", 500, 100, 50, 0, 1,
       text.substr(0, 50) + " " + text.substr(50, 50) + "\n" + text.substr(100) + "*\n"},
      {"empty with star", 0, 60, 10, 1, 1, "*\n"},
      {"empty", 0, 60, 10, 0, 0, "\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shown([&] { wrfmse(text.c_str(), c.n, c.line, c.group, c.numbers, c.star);
                          return 1;
                        }), c.want) << c.what;
  EXPECT_EQ(shown([] {
              wrfmse(nullptr, 3, 60, 10, 0, 1);
              return 1;
            }), "*\n");
}

using Member = testseq::Seq;

TEST_F(SeqLinesTest, AlignmentTextRowsAndRefusedWidths) {
  Member a("a", "MKV"), b("b", "MV");
  std::string marks = "*..";
  a.x.ftmask = &marks[0];
  S_VASE* members[2] = {&a.se, &b.se};
  int rowA[3] = {0, 1, 2}, rowB[3] = {0, -1, 1};
  int* rows[2] = {rowA, rowB};
  S_VAAL ali = {};
  std::strcpy(ali.name, "x");
  ali.se = members;
  ali.al = rows;
  ali.nseq = 2;
  ali.length = 3;
  ali.text1 = const_cast<char*>("   ");   // blank: no row
  ali.text2 = const_cast<char*>("ab");    // past its end: no text in the block
  setLogical("l_showSstructure", 0);
  // Site rows ("##" and the name in 11 columns), comment rows with the row
  // label while the block reaches into their text.
  // The statistics line of two members ends each text (no matrix loaded:
  // the scorer installs the identity, saying so once; identities score 1;
  // gapFunction 2.4 0.15: one gap of one residue).
  const std::string stats = "\n# a b nID 2 Lmin 2 ID 100.0 % Score -0.40 Sim 100.00 Gap 2.40 nOverlap 2\n";
  EXPECT_EQ(shown([&] { return wrfmal(&ali, 0, 3, 0); }),
            "\n#>ali x\n# Consensus  M.V\na            MKV\nb            M-V\n##a          *..\n# Comment2:  ab\n" +
                std::string("\n# WARNING> pairAliScore: comp_matrix is not loaded, using identity matrix\n") + stats);
  EXPECT_EQ(shown([&] { return wrfmal(&ali, 2, 2, 0); }),
            "\n#>ali x\n# Consensus  M.\na            MK\nb            M-\n##a          *.\n# Comment2:  ab\n"
            "\n# Consensus  V\na            V\nb            V\n##a          .\n" +
                stats);
  // Names beyond 99 characters are refused; so is a window too narrow for
  // the labels when the width comes from the terminal.
  Member longName(std::string(100, 'n'), "M");
  members[1] = &longName.se;
  int result = 1;
  std::string reported = testshell::errorsOf([&] {
    EXPECT_EQ(shown([&] { return wrfmal(&ali, 0, 3, 0); }, &result), "");
  });
  EXPECT_EQ(result, 0);
  EXPECT_NE((reported + drain(err)).find("[2822] vek-absurd in wrfmal"), std::string::npos);
  Member wide(std::string(90, 'w'), "M");
  members[1] = &wide.se;
  reported = testshell::errorsOf([&] {
    EXPECT_EQ(shown([&] { return wrfmal(&ali, 0, 0, 0); }, &result), "");
  });
  EXPECT_EQ(result, 0);
  EXPECT_NE((reported + drain(err)).find("[2823] window is too narrow to show x"), std::string::npos);
}

// An alignment of members made by hand: rows of residue indexes (-1 gap).
struct Ali {
  std::vector<Member*> members;
  std::vector<S_VASE*> se;
  std::vector<std::vector<int>> rows;
  std::vector<int*> al;
  S_VAAL a = {};
  Ali(const char* name, std::vector<Member*> m, std::vector<std::vector<int>> r) : members(m), rows(r) {
    std::strcpy(a.name, name);
    for (Member* x : members) se.push_back(&x->se);
    for (auto& row : rows) al.push_back(row.data());
    a.se = se.data();
    a.al = al.data();
    a.nseq = static_cast<int>(members.size());
    a.length = static_cast<int>(rows[0].size());
  }
};

TEST_F(SeqLinesTest, ConsensusStatisticsAndMatrixLine) {
  Member a("a", "MKVL"), b("b", "MKIL"), c("c", "MRVL");
  Ali x("x", {&a, &b, &c}, {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}});
  x.a.de = const_cast<char*>("T");
  std::strcpy(x.a.type, "blosum62");
  x.a.gapOpen = 2.4;
  x.a.gapExtension = 0.15;
  setLogical("l_showSstructure", 0);
  setLogical("l_info", 1);
  EXPECT_EQ(shown([&] { return wrfmal(&x.a, 4, 4, 0); }),
            "\n#>ali x\n# Title:     T\n"
            "# Consensus  M+#L\na            MKVL\nb            MKIL\nc            MRVL\n"
            "\n# nID 2 Lmin 4 ID 50.0 %\n#MATGAP blosum62 2.4 0.15\n");
  EXPECT_EQ(x.a.nID, 2);
  EXPECT_EQ(x.a.Lmin, 4);
  // The span of a member runs from its first to its last residue.
  x.rows[2] = {-1, 0, 1, -1};
  x.al[2] = x.rows[2].data();
  std::string text = shown([&] { return wrfmal(&x.a, 4, 4, 0); });
  EXPECT_NE(text.find("# Consensus  ....\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n# nID 0 Lmin 2 ID 0.0 %\n"), std::string::npos) << text;
  // Without l_info neither the statistics nor the matrix line.
  setLogical("l_info", 0);
  text = shown([&] { return wrfmal(&x.a, 4, 4, 0); });
  EXPECT_EQ(text.find("# nID"), std::string::npos) << text;
  EXPECT_EQ(text.find("#MATGAP"), std::string::npos) << text;
  setLogical("l_info", 1);
}

// Two members whose shorter one has no residue: Lmin 0, so neither the
// statistics nor the matrix line is written.
TEST_F(SeqLinesTest, LminZeroEndsTheText) {
  Member a("a", "MK"), b("b", "");
  Ali x("x", {&a, &b}, {{0, 1}, {-1, -1}});
  std::strcpy(x.a.type, "blosum62");
  setLogical("l_showSstructure", 0);
  setLogical("l_info", 1);
  EXPECT_EQ(shown([&] { return wrfmal(&x.a, 2, 2, 0); }),
            "\n#>ali x\n# Consensus  ..\na            MK\nb            --\n"
            "\n# WARNING> pairAliScore: comp_matrix is not loaded, using identity matrix\n");
  EXPECT_EQ(x.a.Lmin, 0);
}

// One nucleotide member among proteins gets the translation row; two of
// them among proteins give the warning and no translation.
TEST_F(SeqLinesTest, TranslationRowOfTheOneNucleotideMember) {
  Member p("p", "MK"), d("d", "ATGAAATAA"), q("q", "MR");
  d.x.reso = 2;
  Ali x("x", {&p, &d, &q},
        {{0, -1, -1, 1, -1, -1, -1, -1, -1}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, -1, -1, 1, -1, -1, -1, -1, -1}});
  setLogical("l_showSstructure", 0);
  setLogical("l_info", 0);
  std::string text = shown([&] { return wrfmal(&x.a, 9, 9, 0); });
  EXPECT_NE(text.find("\nd            ATGAAATAA\n###trans###  M  K  *  \nq "), std::string::npos) << text;
  Member e("e", "ATG");
  e.x.reso = 2;
  Ali y("y", {&p, &d, &e}, {{0, 1, -1}, {0, 1, 2}, {0, 1, 2}});
  std::string warned = testshell::errorsOf([&] {
    text = shown([&] { return wrfmal(&y.a, 3, 3, 0); });
  });
  EXPECT_EQ(text.find("###trans###"), std::string::npos) << text;
  EXPECT_NE((warned + drain(err)).find(" Warning> [336] y: can only show nucl./amino alignments with 1 nucl.seq"),
            std::string::npos);
  setLogical("l_info", 1);
}

// Colour rows: a run of one colour goes on with bare letters, black-text
// backgrounds (2, 3, 5, 6, 7) switch the text colour, gaps close the colour.
TEST_F(SeqLinesTest, ColourRows) {
  Member p("p", "AACPAG"), n("n", "ACGTX");
  n.x.reso = 2;
  Ali x("x", {&p, &n}, {{0, 1, 2, -1, 3, 4, 5}, {0, 1, 2, 3, 4, -1, -1}});
  char buffer[12 * 7 + 1];
  ASSERT_EQ(trseal(8, &x.a, buffer, 0, 0, 7, 0, sizeof buffer), buffer);
  EXPECT_STREQ(buffer, "\033[40mAA\033[30;45mC\033[m.\033[30;42mP\033[m\033[40mAG\033[m");
  ASSERT_EQ(trseal(8, &x.a, buffer, 1, 0, 7, 0, sizeof buffer), buffer);
  EXPECT_STREQ(buffer, "\033[30;42mA\033[m\033[41mC\033[44mG\033[40mT\033[30;43mX\033[m..");
  ASSERT_EQ(trseal(8, &x.a, buffer, 0, 4, 2, 0, sizeof buffer), buffer);
  EXPECT_STREQ(buffer, "\033[30;42mP\033[m\033[40mA\033[m");
  // In colour mode with the block as wide as the line, a member that has
  // nothing in the block is left out.
  setLogical("l_showSstructure", 0);
  setLogical("l_info", 0);
  std::string text = shown([&] { return wrfmal(&x.a, 2, 2, 8); });
  EXPECT_NE(text.find("\n# Consensus  A#\np            \033[40mAA\033[m\nn            \033[30;42mA\033[m\033[41mC\033[m\n"),
            std::string::npos)
      << text;
  const std::string lastBlock = "\n\n# Consensus  .\np            \033[40mG\033[m\n"
                                "\n# WARNING> pairAliScore: comp_matrix is not loaded, using identity matrix\n";
  ASSERT_GE(text.size(), lastBlock.size());
  EXPECT_EQ(text.substr(text.size() - lastBlock.size()), lastBlock) << text;
  setLogical("l_info", 1);
}

}  // namespace seqlines_test
