// Tests of the function Profile through the command loop: the weighted
// profile of an alignment read from a gapped FASTA file, stored in a
// profile variable, the profiles of sequence patterns, and the answers of
// wrong patterns and of arguments that fit no form.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace fprofile_test {

class ProfileFunctionTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_info", 0);
    testshell::writeFile(home + "/trio.fa", ">a\nMK-VW\n>b\nMKAVW\n>c\nMR-IW\n");
    run("read comp_matrix\nread alignment \"trio.fa\"\n");
    ASSERT_NE(settingRecord("trio", WD_ALIGNMENT), nullptr) << reported;
  }
};

// a and b share every residue of a (distance 0), c differs at two of four:
// c weighs more than each of the pair; every full column sums to 1.
TEST_F(ProfileFunctionTest, AlignmentForm) {
  run("pf = Profile(trio)\nprint Length(pf)\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, "5 \n");
  const S_VAPF* p = static_cast<const S_VAPF*>(settingRecord("pf", WD_PROFILE));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->length, 5);
  ASSERT_NE(p->mx, nullptr);
  const float wa = p->mx[1]['K' - 'A'] / 2, wc = p->mx[1]['R' - 'A'];
  EXPECT_NEAR(wa + wa + wc, 1.0f, 1e-5f);
  EXPECT_GT(wc, wa);
  EXPECT_NEAR(p->mx[0]['M' - 'A'], 1.0f, 1e-5f);
  EXPECT_NEAR(p->mx[2]['A' - 'A'], wa, 1e-6f);  // only b has a residue there
  EXPECT_NEAR(p->mx[3]['V' - 'A'] + p->mx[3]['I' - 'A'], 1.0f, 1e-5f);
  EXPECT_GT(p->mx[4][27], 0.0f);
  EXPECT_EQ(p->mx[4][26], 0.0f);
  EXPECT_EQ(p->mx[4][28], 0.0f);
}

TEST_F(ProfileFunctionTest, OtherForms) {
  const struct {
    const char* text;
    const char* reported;
  } cases[] = {
      {"pf = Profile(1)\n",
       "[1754] wrong arguments in function Profile. sequence profile or positional weight matrix. Syntax:\n"
       "  Profile(<ali>) => <profile>\n  Profile(<s_seqPattern> pattern) => <profile> # e.g. Profile(\"A?A[AC]\" "
       "pattern)\n"},
      {"pf = Profile(trio \"x\")\n", "[1754] wrong arguments in function Profile."},
  };
  for (const auto& c : cases) {
    run(c.text);
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << reported;
    EXPECT_EQ(settingRecord("pf", WD_PROFILE), nullptr) << c.text;
  }
}

// Each pattern position is a row: a letter 1, a class its share, an
// excluded class the share of the other letters, a wildcard nothing, a
// repetition copies of the row before.
TEST_F(ProfileFunctionTest, PatternForm) {
  const float third = 1.0f / 3, rest24 = 1.0f / 24;
  const struct {
    const char* pattern;
    int length;
    std::vector<std::vector<std::pair<char, float>>> rows;  // the letters that are not 0
  } cases[] = {
      {"A[GS]?\\\\{3\\\\}", 5, {{{'A', 1}}, {{'G', 0.5f}, {'S', 0.5f}}, {}, {}, {}}},
      {"^A*C$", 2, {{{'A', 1}}, {{'C', 1}}}},
      {"[AAC]", 1, {{{'A', 2 * third}, {'C', third}}}},
      {"[GS]\\\\{2,3\\\\}K", 3, {{{'G', 0.5f}, {'S', 0.5f}}, {{'G', 0.5f}, {'S', 0.5f}}, {{'K', 1}}}},
      // A count of 0 leaves the letter out of the pattern's length.
      {"AW\\\\{0\\\\}", 1, {{{'A', 1}}}},
      {"AW\\\\{0\\\\}C", 2, {{{'A', 1}}, {{'C', 1}}}},
      {"A$", 1, {{{'A', 1}}}},
  };
  for (const auto& c : cases) {
    run(("pf = Profile(\"" + std::string(c.pattern) + "\" pattern)\n").c_str());
    EXPECT_EQ(reported, "") << c.pattern;
    const S_VAPF* p = static_cast<const S_VAPF*>(settingRecord("pf", WD_PROFILE));
    ASSERT_NE(p, nullptr) << c.pattern;
    ASSERT_EQ(p->length, c.length) << c.pattern;
    for (int i = 0; i < c.length; i++)
      for (int k = 0; k < 29; k++) {
        float want = 0;
        for (const auto& e : c.rows[static_cast<size_t>(i)])
          if (e.first - 'A' == k) want = e.second;
        EXPECT_NEAR(p->mx[i][k], want, 1e-6f) << c.pattern << " row " << i << " value " << k;
      }
  }
  run("pf = Profile(\"[!AC]\" pattern)\n");
  const S_VAPF* p = static_cast<const S_VAPF*>(settingRecord("pf", WD_PROFILE));
  ASSERT_NE(p, nullptr);
  for (int k = 0; k < 26; k++) EXPECT_NEAR(p->mx[0][k], k == 0 || k == 2 ? 0 : rest24, 1e-7f) << k;
  run("pf = Profile(\"[!ABCDEFGHIJKLMNOPQRSTUVWXYZ]\" pattern)\n");
  p = static_cast<const S_VAPF*>(settingRecord("pf", WD_PROFILE));
  ASSERT_NE(p, nullptr);
  for (int k = 0; k < 27; k++) EXPECT_EQ(p->mx[0][k], 0) << k;
  run("print Length(Profile(\"A[GS]?\\\\{3\\\\}\" pattern))\n");
  EXPECT_EQ(printed, "5 \n");
}

TEST_F(ProfileFunctionTest, WrongPatterns) {
  for (const char* pattern : {"A$G", "[]", "[!]", "[a]", "a", "A[GS", "A\\\\{3,2\\\\}", "A\\\\{3", "", "*", "^",
                              "\\\\{2\\\\}A", "A-C", "W\\\\{0\\\\}", "A\\\\{2000000\\\\}",
                              "A\\\\{1000000000\\\\}\\\\{1000000000\\\\}"}) {
    run(("print Profile(\"" + std::string(pattern) + "\" pattern)\n").c_str());
    EXPECT_NE(reported.find("[1372] Profile(s_ pattern): wrong pattern"), std::string::npos) << pattern << reported;
    EXPECT_EQ(printed, "") << pattern;
  }
}

}  // namespace fprofile_test
