// Tests of the energy-term table: its 29 entries with their starting
// flags, and the push and pop of the active flags over the first 26.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/termstack.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/testshell.h"

namespace termstack_test {

std::string activeCodes(const S_TERM* t) {
  std::string s;
  for (int k = 0; k < VK_N_TERMS; k++)
    if (t[k].active) s += std::string(t[k].code) + " ";
  return s;
}

TEST(TermTable, TwentyNineEntriesWithTheirStartingFlags) {
  const char* codes[] = {"vw", "14", "hb", "el", "to", "af", "bb", "bs", "cn", "ss", "tz", "rs", "xr", "gh", "gc",
                         "gb", "ge", "gs", "gp", "dc", "mf", "nm", "en", "sf", "ts", "dp", "func", "ener", "pnlt"};
  for (int k = 0; k < VK_N_TERMS; k++) {
    EXPECT_STREQ(terms_[k].code, codes[k]) << k;
    EXPECT_EQ(terms_[k].grid, k >= 13 && k <= 18) << k;
    EXPECT_EQ(terms_[k].saved, 0) << k;
  }
  EXPECT_STREQ(terms_[VK_N_TERMS].code, "");
  EXPECT_EQ(activeCodes(terms_), "vw 14 hb el to ss ");
  EXPECT_STREQ(terms_[9].descr, "(ss) Disulfide and covalent bridges");
  EXPECT_STREQ(terms_[26].descr, "");
}

TEST(TermTable, PushAndPopNestOverTheTwentySixTerms) {
  std::vector<S_TERM> t(terms_, terms_ + VK_N_TERMS + 1);
  // The totals carry flags that push and pop must leave alone.
  for (int k = 26; k < VK_N_TERMS; k++) t[k].active = 1, t[k].saved = 5;
  pushTerms(t.data());
  for (int k = 0; k < VK_N_TERMS; k++) t[k].active = k == 25 || k == 27;
  pushTerms(t.data());
  for (int k = 0; k < VK_N_TERMS; k++) t[k].active = 0;
  t[0].active = 1;
  EXPECT_EQ(t[0].saved, 0b10);
  EXPECT_EQ(t[25].saved, 0b01);
  EXPECT_EQ(t[9].saved, 0b10);
  popTerms(t.data());
  EXPECT_EQ(activeCodes(t.data()), "dp ");  // the totals were cleared above, not by pop
  popTerms(t.data());
  EXPECT_EQ(activeCodes(t.data()), "vw 14 hb el to ss ");
  for (int k = 0; k < 26; k++) EXPECT_EQ(t[k].saved, 0) << k;
  for (int k = 26; k < VK_N_TERMS; k++) EXPECT_EQ(t[k].saved, 5) << k;
}

class TermShellTest : public testshell::ShellTest {};

// Each shell switches its own copy: a push in one leaves the template and
// the other shell's table as they were.
TEST_F(TermShellTest, ShellTablesPushApartFromTheTemplate) {
  ASSERT_NE(sh->terms, nullptr);
  ASSERT_NE(sh->terms, terms_);
  pushTerms(sh->terms);
  sh->terms[0].active = 0;
  EXPECT_EQ(terms_[0].saved, 0);
  EXPECT_EQ(terms_[0].active, 1);
  popTerms(sh->terms);
  EXPECT_EQ(sh->terms[0].active, 1);
}

}  // namespace termstack_test
