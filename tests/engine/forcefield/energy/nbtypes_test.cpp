// Tests of the hydrogen-bond, hydration and charge-increment readers on
// small fixture texts: their records, limits and errors.
#include "engine/forcefield/energy/nbtypes.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/forcefield/energy/partexts.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testshell.h"

namespace nbtypes_test {

// Each test hands a reader a small text of its own through read(), then checks the tables the
// reader left in the shell and the messages gathered in `reported`.
class NbTest : public testshell::ShellOutputTest {
protected:
  void TearDown() override {
    // These are the three texts that the tests replace; resetting them keeps one test's fixture
    // from reaching the next.
    for (int k : {PT_VEKHBT, PT_VEKHDT, PT_VEKBCI}) parTextOverride(k, nullptr);
    ShellOutputTest::TearDown();
  }
  // Returns the reader's own result. `reported` starts afresh on each call, with the captured
  // errors first and then what is drained from `err` and `out`, so a test can compare the whole
  // output.
  int read(int (*reader)(const char*, unsigned long long), int text, const char* fixture) {
    parTextOverride(text, fixture);
    int r = 0;
    reported = testshell::errorsOf([&] { r = reader(nullptr, 0); });
    reported += testshell::drain(err) + testshell::drain(out);
    return r;
  }
  // Rows are as long as the current type count, so an index holds only for the last table read:
  // pair(4, 2) is element 62 with 15 types, while pair(24, 20) is element 620 with 25.
  const S_HBSQ& pair(int i, int j) { return sh->hbsq[i * sh->nhbty + j]; }
  std::string reported;
};

// `reported` here is only a part of the expected message, because the checks search for it and
// other output may surround it.
struct Case {
  const char* text;
  int result;
  const char* reported;
};

TEST_F(NbTest, HydrogenBondPairs) {
  // The number after "nhbty" is the highest type, not the count: 14 gives types 0 to 14, hence the
  // 15 in the message.
  ASSERT_EQ(read(rd_hbty, PT_VEKHBT,
                 "nhbty 14\nhbt 2 4 8244.0 32897.0 0 0\naho 2405.5\nach 308591.98\n"), 1);
  EXPECT_EQ(reported, " Info>   15 hydrogen bonding types read from built-in vekhbt\n");
  EXPECT_DOUBLE_EQ(pair(2, 4).a, 32897.0);
  // One record serves both orders of the pair. The second number is stored as `a`, and `ba` is the
  // first divided by it, about 0.2506.
  EXPECT_DOUBLE_EQ(pair(4, 2).ba, 8244.0 / 32897.0);
  EXPECT_FALSE(pair(2, 3).defined);
  EXPECT_DOUBLE_EQ(sh->hbCoef[0], 2405.5);
  EXPECT_DOUBLE_EQ(sh->hbCoef[3], 308591.98);
  // A pair before any "nhbty" line goes into the default 25 x 25 table.
  ASSERT_EQ(read(rd_hbty, PT_VEKHBT, "hbt 20 24 1.0 2.0 0 0\n"), 1);
  EXPECT_EQ(sh->nhbty, 25);
  EXPECT_DOUBLE_EQ(pair(24, 20).a, 2.0);
  const Case cases[] = {
      {"nhbty -1\n", 0, "[3556] wrong nhbty (i.e. number of hb types) = -1 in file built-in vekhbt"},
      {"nhbty 4\n#\nhbt 2 5 1 2 0 0\n", 0, "[3555] inconsistent lines 1 and 3 in library file built-in vekhbt"},
      {"hbt 2 -1 1 2 0 0\n", 0, "[3555] inconsistent lines 0 and 1"},
      {"hbt 2 3 1 2 0\n", 0, "[3554] while reading line 1 from built-in vekhbt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(rd_hbty, PT_VEKHBT, c.text), c.result) << c.text;
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << " reported: " << reported;
  }
}

TEST_F(NbTest, HydrationTypes) {
  int type = 0;
  // This points at the live setting, so the check after the second read sees the value that the
  // reader stored.
  S_VADB* radius = static_cast<S_VADB*>(fnimnaValue("waterRadius", &type));
  ASSERT_EQ(type, WD_REAL);
  ASSERT_EQ(read(rd_hdty, PT_VEKHDT,
                 "rwater 1.4\nhdt 7 -0.1 0.2 1.9 10.5 3.5\nhdt 3 0.5 0.0 1.6\n"), 1);
  // The count follows the last type read, not the highest.
  EXPECT_EQ(sh->nhdty, 4);
  // The exact match also shows that a radius equal to the current setting gives no warning.
  EXPECT_EQ(reported, " Info>    4 hydration types read from built-in vekhdt\n");
  EXPECT_DOUBLE_EQ(sh->hdty[7].membrane, 3.5);
  EXPECT_DOUBLE_EQ(sh->hdty[7].volume, 10.5);
  EXPECT_DOUBLE_EQ(sh->hdty[3].radius, 1.6);
  EXPECT_DOUBLE_EQ(sh->hdty[3].volume, 0);
  // Another water radius changes the setting, with a warning.
  ASSERT_EQ(read(rd_hdty, PT_VEKHDT, "rwater 1.6\nhdt 1 0 0 1\n"), 1);
  EXPECT_NE(reported.find("[262] waterRadius redefined from 1.400000 to 1.600000"), std::string::npos)
      << reported;
  EXPECT_DOUBLE_EQ(radius->value, 1.6);
  // Type 7 came from the previous text; a new read does not keep old types.
  EXPECT_FALSE(sh->hdty[7].defined);
  // The last case fails although earlier texts gave a radius: each text needs its own "rwater"
  // line.
  const Case cases[] = {
      {"rwater 1.4\nhdt 1 0 0\n", 0, "[3557] while reading line 2 from built-in vekhdt"},
      {"rwater 1.4\nhdt 400 0 0 1\n", 0, "[3557]"},
      {"hdt 1 0 0 1\n", 0, "[3558] wrong or missing water radius ( rwater ) in built-in vekhdt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(rd_hdty, PT_VEKHDT, c.text), c.result) << c.text;
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << " reported: " << reported;
  }
}

TEST_F(NbTest, ChargeIncrements) {
  ASSERT_EQ(read(rd_chty, PT_VEKBCI,
                 "# partial increments\n"
                 "pbci 0 1 0.000 0.0\n"
                 "pbci 0 5 -0.023 0.5\n"
                 "pbci 0 6 -0.100 0.0\n"
                 "* bond increments\n"
                 "0 5 1 0.0000\n"      // the smaller type second
                 "0 1 6 -0.2800\n"     // the smaller type first: stored negated
                 "1 1 5 0.1000\n"      // class 1 goes above the diagonal, negated too
                 "2 1 6 0.5\n"),      // classes above 1 are skipped
            1);
  EXPECT_EQ(reported, " Info>    6x6 bond charge increment parameters read from built-in vekbci\n");
  EXPECT_FLOAT_EQ(bciAt(6, 1), 0.28f);
  // An explicit zero counts as a record: it replaces the default of 0.000 + 0.023 from the partial
  // increments.
  EXPECT_FLOAT_EQ(bciAt(5, 1), 0.0f);
  EXPECT_FLOAT_EQ(bciAt(1, 5), -0.1f);
  // Pairs without a bond increment keep the default from the partial ones.
  EXPECT_FLOAT_EQ(bciAt(6, 5), -0.023f + 0.100f);
  EXPECT_FLOAT_EQ(sh->bciFactor[5], 0.5f);
  // Malformed records stop the reader with 0, while well-formed but unusable data is reported and
  // the result stays 1.
  const Case cases[] = {
      // Anything but '#', '*' or 'p' at the start is a record.
      {"pbci 0 1 0 0\n; comment\n", 0, "[3553] while reading line 2 from built-in vekbci"},
      {"pbci 0 1 0 0\n0 -1 1 0.1\n", 0, "[3553]"},
      {"pbci 0 x 0 0\n", 0, "[3552] while reading line 1 from built-in vekbci"},
      {"pbci 0 250 0 0\npbci 0 1 0 0\n", 1, "[2357] ignored data for MMFF atom type 250>199"},
      {"pbci 0 1 0 0\n0 3 3 0.1\n", 1, "[2359] ignored data for MMFF atom types 3==3 with bci=0.100 != 0.0"},
      {"pbci 0 1 0 0\n0 1 250 0.1\n", 1, "[2360] ignored data for MMFF atom type 250>199"},
      {"0 1 2 0.1\n", 1, "[2358] pbci-data was not found in built-in vekbci"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(rd_chty, PT_VEKBCI, c.text), c.result) << c.text;
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << " reported: " << reported;
  }
}

}  // namespace nbtypes_test
