// Tests of the sequence line layout and of the "#>ali" alignment text,
// called directly with the shell's output captured: lines, groups,
// position numbers and the star; label widths, the refused widths, site
// and comment rows and the blank comment line left out.
#include "engine/projectfile/seqlines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/shell/seqextras.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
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
  EXPECT_EQ(shown([&] { return wrfmal(&ali, 0, 3, 0); }),
            "\n#>ali x\na            MKV\nb            M-V\n##a          *..\n# Comment2:  ab\n");
  EXPECT_EQ(shown([&] { return wrfmal(&ali, 2, 2, 0); }),
            "\n#>ali x\na            MK\nb            M-\n##a          *.\n# Comment2:  ab\n"
            "\na            V\nb            V\n##a          .\n");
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

}  // namespace seqlines_test
