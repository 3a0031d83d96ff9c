// Energy-term selection from texts of codes, operators and group words, and
// the comma-joined text of the active terms.
#include <gtest/gtest.h>

#include <string>

#include "engine/shell/interp/termsel.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/testshell.h"

namespace termsel_test {

class TermSelTest : public testshell::ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    for (int i = 0; i <= VK_N_TERMS; i++) saved[i] = terms_[i].active;
  }
  void TearDown() override {
    for (int i = 0; i <= VK_N_TERMS; i++) terms_[i].active = saved[i];
    ShellTest::TearDown();
  }
  unsigned char saved[VK_N_TERMS + 1];
};

TEST_F(TermSelTest, ReplacingTheSet) {
  const struct {
    const char* text;
    const char* terms;
  } cases[] = {
      {"vw,el", "vw,el"},
      {"vw+14&hb", "vw,14,hb"},          // operators separate like commas
      {"  [el] (to)=ss", "el,to,ss"},
      {"mmff", "vw,14,hb,el,to,af,bb,bs,ss"},
      {"ecepp", "vw,14,hb,el,to,ss"},
      {"energy|dp", "vw,14,hb,el,to,ss,dp"},
      {"VW", ""},                          // case matters
      {"func ener pnlt", ""},              // the totals are never switched
      {"vwx vw.", ""},                     // whole words only; "." is no separator
      {"", ""},
      {"dp ts sf en nm mf dc gp gs ge gb gc gh xr rs tz ss cn bs bb af to el hb 14 vw",
       "vw,14,hb,el,to,af,bb,bs,cn,ss,tz,rs,xr,gh,gc,gb,ge,gs,gp,dc,mf,nm,en,sf,ts,dp"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(setEnergyTerms(c.text, TERMS_RESET), 1);
    EXPECT_EQ(std::string(s_energyTerms(0)), c.terms) << c.text;
  }
  for (int i = VK_N_TERMS - 3; i < VK_N_TERMS; i++) EXPECT_EQ(terms_[i].active, saved[i]) << i;
}

TEST_F(TermSelTest, AddingKeepsTheActiveTerms) {
  setEnergyTerms("vw", TERMS_RESET);
  setEnergyTerms("bs,VW", 0);
  EXPECT_STREQ(s_energyTerms(0), "vw,bs");
  setEnergyTerms(nullptr, 0);
  EXPECT_STREQ(s_energyTerms(0), "vw,bs");
}

TEST_F(TermSelTest, MapWordTakesTheGridTermsOfExistingMaps) {
  setEnergyTerms("map", TERMS_RESET);
  EXPECT_STREQ(s_energyTerms(0), "");
  int index = -1;
  ASSERT_EQ(mkshva("m_gh", WD_MAP, &index), 1);
  ASSERT_EQ(mkshva("m_g3", WD_MAP, &index), 1);
  // A variable of another kind with a map's name does not count.
  ASSERT_EQ(mkshva("m_ge", WD_INTEGER, &index), 1);
  setEnergyTerms("map", TERMS_RESET);
  EXPECT_STREQ(s_energyTerms(0), "gh,gp");
  setEnergyTerms("vw mp", TERMS_RESET);
  EXPECT_STREQ(s_energyTerms(0), "vw,gh,gp");
}

// Switching terms in one shell leaves the table a new shell starts from.
TEST_F(TermSelTest, EachShellSwitchesItsOwnTerms) {
  const char* start = "vw,14,hb,el,to,ss";
  ASSERT_STREQ(s_energyTerms(0), start);
  setEnergyTerms("dp", TERMS_RESET);
  EXPECT_STREQ(s_energyTerms(0), "dp");
  EXPECT_EQ(terms_[0].active, 1);
  EXPECT_EQ(terms_[25].active, 0);
  deleteShell();
  ASSERT_EQ(createShell(), 1);
  ASSERT_EQ(vkit(), 1);
  EXPECT_STREQ(s_energyTerms(0), start);
}

}  // namespace termsel_test
