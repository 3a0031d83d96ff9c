// Tests of the function Profile through the command loop: the weighted
// profile of an alignment read from a gapped FASTA file, stored in a
// profile variable, and the answers of the pattern form and of arguments
// that fit no form.
#include <gtest/gtest.h>

#include <string>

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
      {"pf = Profile(\"A?A[AC]\" pattern)\n", "[2796] not supported in this configuration"},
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

}  // namespace fprofile_test
