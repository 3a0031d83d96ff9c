// Tests of the potential-of-mean-force reader on small files: the table
// layout, each error of the grammar, the size bound and the default name.
#include "engine/forcefield/energy/pmf.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testshell.h"

namespace pmf_test {

class PmfTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    sh->natcd = 20;  // as if the atom codes were read
  }
  // Writes text as file name in the home and reads it.
  int read(const std::string& name, const std::string& text) {
    testshell::writeFile(home + "/" + name, text);
    int r = 0;
    std::string path = home + "/" + name;
    reported = testshell::errorsOf([&] { r = rd_pmf(path.c_str()); });
    reported += testshell::drain(err);
    return r;
  }
  std::string reported;
};

const char kHeader[] = "# types\npmft 3 2\npmft 4 5\npmft 7 1\npmfh 1.5 0.5 3\n";

TEST_F(PmfTest, ProfilesByTypePair) {
  ASSERT_EQ(read("t.pmf", std::string(kHeader) + "pmf 2 5 1.0 2.0 3.5\npmf 1 1 -1 -2 -3\n"), 1);
  EXPECT_NE(reported.find(" Info>    5 PMF types read from "), std::string::npos) << reported;
  ASSERT_EQ(sh->npmfty, 6);
  EXPECT_EQ(sh->npmfpt, 2);
  EXPECT_DOUBLE_EQ(sh->pmfd0, 1.5);
  EXPECT_DOUBLE_EQ(sh->pmfdd, 0.5);
  EXPECT_EQ(sh->atomCodes[4].pmfType, 5);
  EXPECT_EQ(sh->atomCodes[5].pmfType, 0);
  // The pair (2, 5) is entry 2 + 5T; its mirror stays zero.
  const float* row = sh->pmf[2 + 5 * 6];
  EXPECT_FLOAT_EQ(row[0], 1.0f);
  EXPECT_FLOAT_EQ(row[2], 3.5f);
  const float* mirror = sh->pmf[5 + 2 * 6];
  EXPECT_FLOAT_EQ(mirror[0] + mirror[1] + mirror[2], 0.0f);
  EXPECT_FLOAT_EQ(sh->pmf[1 + 1 * 6][1], -2.0f);
  // Reading again clears the types of the codes the new file does not name.
  ASSERT_EQ(read("u.pmf", "pmft 3 1\npmfh 0 1 1\npmf 0 1 9\n"), 1);
  EXPECT_EQ(sh->atomCodes[4].pmfType, 0);
  EXPECT_EQ(sh->npmfty, 2);
}

TEST_F(PmfTest, GrammarErrors) {
  struct Case {
    const char* text;
    const char* reported;
  };
  const std::string h = kHeader;
  const Case cases[] = {
      {"pmft 3\n", "[3559] while reading line 1 from "},
      {"pmft 20 1\n", "[3559]"},  // beyond the atom codes read
      {"pmft -1 1\n", "[3559]"},
      {"pmft 3 -2\n", "[3559]"},
      {"pmfh 1.5 x 3\n", "[3560] while reading line 1 from "},
      {"pmfh 1 1 3\npmf 0 0 1 2 3\n", "[3561] missing pmft section in "},
      {"pmft 3 2\npmf 0 0 1 2 3\n", "[3562] missing pmfh section in "},
      {"pmft 3 2\npmfh 1 1 -3\npmf 0 0 1\n", "[3566] in PMF line 3, File "},
      {"pmft 3 2\npmfh 1 1 2\npmf 0 3 1 2\n", "[3563] while reading line 3 from "},
      {"pmft 3 2\npmfh 1 1 2\npmf 0 1 1 x\n", "[3565] in PMF line 3, File "},
      {"pmft 3 2\npmfh 1 1 2\npmf 0 1 1\n", "[3567] in PMF line 3, File "},
      {"pmft 3 2\npmfh 1 1 2\npmf 0 1 1 2 3\n", "[3566] in PMF line 3, File "},
      // A second header would resize rows that exist already.
      {"pmft 3 2\npmfh 1 1 2\npmf 0 1 1 2\npmfh 1 1 9\n", "[3560] while reading line 4 from "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read("e.pmf", c.text), 0) << c.text;
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << " reported: " << reported;
    EXPECT_EQ(sh->nLineBufs, 0);
    EXPECT_EQ(sh->gbfibf, nullptr);
  }
  // Rows read before an error stay.
  ASSERT_EQ(read("e.pmf", h + "pmf 1 2 7 8 9\npmf 1 1 1\n"), 0);
  EXPECT_FLOAT_EQ(sh->pmf[1 + 2 * 6][0], 7.0f);
}

TEST_F(PmfTest, RefusesTablesBeyondTheBound) {
  // 30000 types squared are 9e8 pointers: refused before any allocation.
  ASSERT_EQ(read("big.pmf", "pmft 3 29999\npmfh 0 1 100\npmf 0 0 1\n"), 0);
  EXPECT_NE(reported.find("[3564] PMF table of 30000 types and 100 points needs"), std::string::npos)
      << reported;
  EXPECT_EQ(sh->pmf, nullptr);
  // Many points on few types as well.
  ASSERT_EQ(read("long.pmf", "pmft 3 1\npmfh 0 1 2000000000\npmf 0 0 1\n"), 0);
  EXPECT_NE(reported.find("[3564]"), std::string::npos) << reported;
}

TEST_F(PmfTest, NamesAndMissingFiles) {
  // ".pmf" is added to a name without extension.
  testshell::writeFile(home + "/n.pmf", "pmft 3 1\npmfh 0 1 1\npmf 1 1 4\n");
  std::string path = home + "/n";
  EXPECT_EQ(rd_pmf(path.c_str()), 1);
  EXPECT_FLOAT_EQ(sh->pmf[1 + 1 * 2][0], 4.0f);
  std::string missing = home + "/none";
  reported = testshell::errorsOf([&] { EXPECT_EQ(rd_pmf(missing.c_str()), 0); });
  EXPECT_NE(reported.find("[1823] couldn't open file"), std::string::npos) << reported;
  EXPECT_EQ(sh->pmf, nullptr);
  EXPECT_EQ(sh->nLineBufs, 0);
}

}  // namespace pmf_test
