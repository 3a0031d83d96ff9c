// Tests of the text entry points: the refusal of undefined tautomers through
// the shell preference, and the preference pointer the shell sets.
#include "chem/model/textentry.h"

#include <gtest/gtest.h>

#include "chem/model/chemdata.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "tests/chem/chemfixture.h"
#include "tests/engine/testshell.h"

namespace textentry_test {

// Restores the preference pointer a test points elsewhere.
class TautomerPreference : public ::testing::Test {
protected:
  void TearDown() override { pTOOLS_SMILESIGNOREUNDEFINEDTAUTOMERS = saved_; }
  unsigned char* saved_ = pTOOLS_SMILESIGNOREUNDEFINEDTAUTOMERS;
};

TEST_F(TautomerPreference, UndefinedTautomersAreRefusedUnlessThePreferenceIsOn) {
  unsigned char off = 0, on = 1;
  struct Case {
    unsigned char* preference;
    bool undefined;
    bool kept;
  } cases[] = {
      {nullptr, true, false},  // no shell: the preference reads as off
      {&off, true, false},
      {&on, true, true},
      {&off, false, true},
  };
  for (const Case& t : cases) {
    pTOOLS_SMILESIGNOREUNDEFINEDTAUTOMERS = t.preference;
    Chemical c = carbonRing(5);
    if (t.undefined) c->flags |= CH_UNDEF_TAUTOMER;
    KivString error("untouched");
    EXPECT_EQ(t.kept, acceptPerceivedText(c, &error, 0));
    EXPECT_EQ(t.kept, !c.isNull());
    EXPECT_EQ(KivString(t.kept ? "untouched" : kUndefinedTautomerMessage), error);
    // Without an error text the refusal is the same.
    Chemical d = carbonRing(5);
    if (t.undefined) d->flags |= CH_UNDEF_TAUTOMER;
    EXPECT_EQ(t.kept, acceptPerceivedText(d, nullptr, 0));
  }
  EXPECT_STREQ("Undefined tautomer provided. Cannot restore single/double bonds for aromatic "
               "system. (Example: 'c1ncnc1' -> 'c1[nH]cnc1')",
               kUndefinedTautomerMessage);
}

// Checks after the shell is gone that nothing points into its logicals.
class ShellPreference : public testshell::ShellTest {
protected:
  void TearDown() override {
    deleteShell();
    EXPECT_EQ(nullptr, pTOOLS_SMILESIGNOREUNDEFINEDTAUTOMERS);
    testshell::ShellTest::TearDown();
  }
};

TEST_F(ShellPreference, TheShellPointsAtItsPreference) {
  S_VALO* p = static_cast<S_VALO*>(
      settingRecord("TOOLS.smilesIgnoreUndefinedTautomers", WD_LOGICAL));
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(&p->value, pTOOLS_SMILESIGNOREUNDEFINEDTAUTOMERS);
  EXPECT_EQ(1, *pTOOLS_SMILESIGNOREUNDEFINEDTAUTOMERS);  // on by default
  p->value = 0;
  Chemical c = carbonRing(5);
  c->flags |= CH_UNDEF_TAUTOMER;
  EXPECT_FALSE(acceptPerceivedText(c, nullptr, 0));
}

}  // namespace textentry_test
