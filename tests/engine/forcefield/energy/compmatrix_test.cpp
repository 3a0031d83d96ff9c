// Tests of the comparison-matrix reader on small fixture texts: scaling by
// the trace or a given divisor, B and Z made from D/N and E/Q, rulers and
// rows that fail, the matrix limit, gap statistics and the singular check.
#include "engine/forcefield/energy/compmatrix.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>

#include "engine/forcefield/energy/partexts.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testshell.h"

namespace compmatrix_test {

class CmpTest : public testshell::ShellOutputTest {
protected:
  void TearDown() override {
    parTextOverride(PT_VEKCMP, nullptr);
    ShellOutputTest::TearDown();
  }
  int read(const std::string& text) {
    fixture = text;
    parTextOverride(PT_VEKCMP, fixture.c_str());
    int r = 0;
    reported = testshell::errorsOf([&] { r = rd_aacmmt(nullptr, 0); });
    reported += testshell::drain(err) + testshell::drain(out);
    return r;
  }
  float at(char a, char b) { return sh->cmmt[0]->m[a - 'A'][b - 'A']; }
  std::string fixture, reported;
};

// Five letters, the upper triangle row by row.
const char kFive[] =
    "#LAMBDA_K_H 1.025 0.0865 0.190\n"
    "   A   D   N   E   Q ..\n"
    " 4.0 1.0 2.0 0.5 0.5\n"
    "     6.0 3.0 1.0 1.0\n"
    "         5.0 0.0 0.0   ignored text\n"
    "             5.0 2.0\n"
    "                 5.0\n";

TEST_F(CmpTest, ScalesByTheTraceAndMakesBAndZ) {
  // Start-up filled the frequencies, so the first trace is not zero.
  EXPECT_FLOAT_EQ(sh->fqaa[0], 0.0785f);
  EXPECT_FALSE(sh->aaLetters['J' - 'A']);
  ASSERT_EQ(read(kFive), 1);
  double trace = 0.0785 * 4 + 0.0517 * 6 + 0.0459 * 5 + 0.0695 * 5 + 0.0409 * 5;
  EXPECT_NEAR(sh->cmDivisor, trace, 1e-5);
  EXPECT_NEAR(at('A', 'A'), 4 / trace, 1e-5);
  EXPECT_NEAR(at('N', 'D'), 3 / trace, 1e-5);
  EXPECT_FLOAT_EQ(at('D', 'N'), at('N', 'D'));
  // B from D and N, Z from E and Q.
  EXPECT_NEAR(at('B', 'A'), 1.5 / trace, 1e-5);
  EXPECT_FLOAT_EQ(at('A', 'B'), at('B', 'A'));
  EXPECT_NEAR(at('Z', 'A'), 0.5 / trace, 1e-5);
  // The average of B's D and N entries is not below 0.95.
  EXPECT_FLOAT_EQ(at('B', 'B'), 0.9f);
  EXPECT_EQ(sh->cmmtLetters, 7);
  EXPECT_DOUBLE_EQ(sh->cmH, 0.190);
  EXPECT_NE(reported.find(" Info> 1 7x7 comp_matrix `vekcmp' read from built-in vekcmp (Scale= "),
            std::string::npos)
      << reported;
  EXPECT_EQ(reported.find("[255]"), std::string::npos);
}

TEST_F(CmpTest, DivisorGivenAndOwnBRow) {
  ASSERT_EQ(read("#DIVIDE_BY 2.0\n A B D N ..\n 2 1 1 1\n 8 0 0\n 4 0\n 6\n"), 1);
  EXPECT_DOUBLE_EQ(sh->cmDivisor, 2.0);
  // The ruler holds B: its own row stays.
  EXPECT_FLOAT_EQ(at('B', 'B'), 4.0f);
  EXPECT_FLOAT_EQ(at('A', 'A'), 1.0f);
  EXPECT_EQ(sh->cmmtLetters, 4);
}

TEST_F(CmpTest, RulerAndRowErrorsLeaveNoMatrix) {
  std::string twenty = "A C D E F G H I K L M N P Q R S T V W Y ..\n";
  for (int l = 0; l < 19; l++) {
    for (int q = l; q < 20; q++) twenty += " 1";
    twenty += "\n";
  }
  struct Case {
    std::string text;
    const char* reported;
  };
  const Case cases[] = {
      {twenty, "[3526] while reading 20 line of residue comparison matrix from built-in vekcmp"},
      {" A D ..\n 1 2\n\n", "[3526] while reading 3 line"},
      {" A D ..\n 1 x\n 1\n", "[3525] while reading 2 line"},
      // A comment holding ".." is a ruler too, and "#" is no letter.
      {"# see A .. D\n A D ..\n 1 0\n 1\n", "[3524] unrecognized ruler while reading 1 line"},
      {" A d ..\n", "[3524]"},
      {" J O ..\n 1 0\n 1\n", "[3527] zero trace in residue comparison matrix from file built-in vekcmp"},
      {"# nothing\n", "[3528] Sorry, but the stuff in  built-in vekcmp  doesn't look like a comp_matrix"},
      {"#LAMBDA_K_H 1 2\n", "[3523] wrong Lambda,K,H parameters"},
  };
  ASSERT_EQ(read(kFive), 1);
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.text), 0) << c.text;
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << " reported: " << reported;
    EXPECT_EQ(sh->ncmmt, 0) << c.text;
  }
}

TEST_F(CmpTest, EleventhRulerIsRefused) {
  std::string text;
  for (int k = 0; k < 11; k++) text += " A C ..\n 2 1\n 3\n";
  ASSERT_EQ(read(text.substr(0, text.size() / 11 * 10)), 1);
  EXPECT_EQ(sh->ncmmt, 10);
  EXPECT_EQ(read(text), 0);
  EXPECT_NE(reported.find("more than 10 rulers at line 31"), std::string::npos) << reported;
  EXPECT_EQ(sh->ncmmt, 0);
}

TEST_F(CmpTest, GapStatisticsAndSingularWarning) {
  const char gaps[] =
      "#MATGAP gonnet 1.6 0.1 1 2 3 4 5 6 7 8 9 10 11 12\n"
      "#MATGAP gonnet 2.0 0.1 1 2 3 4 5 6 7 8 9 10 11 12\n"
      "#MATGAP gonnet 1.6 0.1 9 9 9 9 9 9 9 9 9 9 9 9\n"
      "#MATGAP short 1.6 0.1 1 2\n"
      " A C ..\n 1 1\n 1\n";
  ASSERT_EQ(read(gaps), 1);
  // Rows of a name and penalties the table holds replace them (the default
  // rows of gonnet here, the second time the first row of the file); a row
  // of too few numbers is skipped.
  EXPECT_EQ(sh->ncmmtpa, 64);
  int found = 0;
  for (int i = 0; i < sh->ncmmtpa; i++) {
    const S_CMMTPA& r = sh->cmmtpa[i];
    if (!std::strcmp(r.name, "short")) ADD_FAILURE() << "row of too few numbers kept";
    if (std::strcmp(r.name, "gonnet") || r.extend != 0.1) continue;
    if (r.open == 1.6) {
      EXPECT_DOUBLE_EQ(r.stat[0], 9);
      found++;
    }
    if (r.open == 2.0) {
      EXPECT_DOUBLE_EQ(r.stat[0], 1);
      found++;
    }
  }
  EXPECT_EQ(found, 2);
  EXPECT_STREQ(sh->cmmtName, "gonnet");
  EXPECT_NE(reported.find("[255] comparison matrix gonnet is almost singular (det=0)"), std::string::npos)
      << reported;
}

}  // namespace compmatrix_test
