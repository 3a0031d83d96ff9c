// Tests of the van der Waals readers: MMFF combination rules against pairs
// computed by hand, the ECEPP/2 pair coefficients and soft cores, the
// choice of ECEPP/05 value sets, pairs of equal values sharing a spline,
// the spline of one pair, the combinations and searches an engine load
// leaves for first use, and errors.
#include "engine/forcefield/energy/vdw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/libframe.h"
#include "engine/forcefield/energy/partexts.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testshell.h"

namespace vdw_test {

class VdwTest : public testshell::ShellOutputTest {
protected:
  void TearDown() override {
    parTextOverride(PT_VEKVWT, nullptr);
    parTextOverride(PT_MMFFVWT, nullptr);
    ShellOutputTest::TearDown();
  }
  int read(int (*reader)(const char*, unsigned long long), int text, const std::string& fixture) {
    texts = fixture;
    parTextOverride(text, texts.c_str());
    int r = 0;
    reported = testshell::errorsOf([&] { r = reader(nullptr, 0); });
    reported += testshell::drain(err) + testshell::drain(out);
    return r;
  }
  const double* mm(int i, int j) { return sh->mmffvw[i * MMFF_VW_TYPES + j]; }
  std::string texts, reported;
};

const char kMmff[] =
    "* MMFF94 van der Waals\n"
    "0.25 0.2 12 0.8 0.5\n"
    "1   1.050  2.490  3.890  1.282 - C94\n"
    "6   0.70   3.150  3.890  1.282 A\n"
    "21  0.150  0.800  4.200  1.209 D\n";

TEST_F(VdwTest, MmffCombinationRules) {
  ASSERT_EQ(read(rd_vwty, PT_MMFFVWT, kMmff), 1);
  EXPECT_EQ(reported, " Info>   21 vw parameters read from built-in mmffvwt\n");
  EXPECT_NEAR(mm(1, 1)[2], 3.937739, 1e-6);
  EXPECT_NEAR(mm(1, 1)[0], 0.067797, 1e-6);
  EXPECT_NEAR(mm(1, 1)[1], std::pow(mm(1, 1)[2], 7), 1e-9);
  // A donor-acceptor pair: no gamma term, then scaled by DARAD and DAEPS.
  EXPECT_NEAR(mm(6, 21)[2], 2.468779, 1e-6);
  EXPECT_NEAR(mm(6, 21)[0], 0.018872, 1e-6);
  EXPECT_DOUBLE_EQ(mm(21, 6)[0], mm(6, 21)[0]);
  EXPECT_EQ(mm(2, 2)[2], 0);
  // Without the header line the first record is taken as the header.
  ASSERT_EQ(read(rd_vwty, PT_MMFFVWT, "1 1.050 2.490 3.890 1.282 -\n6 0.70 3.150 3.890 1.282 A\n"), 1);
  EXPECT_EQ(sh->nmmffvw, 6);
  EXPECT_EQ(mm(1, 1)[0], 0);
  EXPECT_EQ(read(rd_vwty, PT_MMFFVWT, "0.25 0.2 12 0.8 0.5\n200 1 1 1 1 A\n"), 0);
  EXPECT_NE(reported.find("[3530] while reading line 2 from built-in mmffvwt"), std::string::npos);
  ASSERT_EQ(read(rd_vwty, PT_MMFFVWT, "0 0 0 0 0\n1 1 1 1 1 A\n"), 1);
  EXPECT_NE(reported.find("[259] old vwt file"), std::string::npos);
}

TEST_F(VdwTest, Ecepp2Pairs) {
  ASSERT_EQ(read(rd_vwty_old, PT_VEKVWT,
                 "vwt 1 0.42 0.9 0.0 2.9 1.2\n"
                 "vwt 2 0.0 0.0 0.1 3.2 1.6 1.7 6\n"
                 "vwt 3 0.0 0.0 0.4 3.6 1.8\n"),
            1);
  EXPECT_EQ(reported, " Info>    4 van der Waals parameters read from built-in vekvwt\n");
  EXPECT_DOUBLE_EQ(sh->vwty[1].rel, 1.2);  // five values: radius twice
  EXPECT_DOUBLE_EQ(sh->vwty[2].rel, 1.7);
  const S_VWSQ& p = sh->vwsq[2 * 4 + 3];
  double eps = std::sqrt(0.1 * 0.4), r0 = 3.4;
  EXPECT_NEAR(p.b, 12 * eps * std::pow(r0, 6), 1e-6);
  EXPECT_NEAR(p.a, 6 * eps * std::pow(r0, 12), 1e-3);
  EXPECT_DOUBLE_EQ(p.rs, 3.4);
  EXPECT_DOUBLE_EQ(sh->vwsq[3 * 4 + 2].a, p.a);
  double g = 1.1 * 3.4;
  EXPECT_NEAR(p.s2, 3 * g * g - 2 * 3.4 * 3.4, 1e-9);
  EXPECT_NEAR(p.s1, -1.5 * eps / std::pow(g * g - 3.4 * 3.4, 3), 1e-12);
  const S_VWSQ& self = sh->vwsq[1 * 4 + 1];
  EXPECT_NEAR(self.b, 6 * 0.42 * 0.42 / (2 * std::sqrt(0.42 / 0.9) * 0.00275767), 1e-6);
  EXPECT_DOUBLE_EQ(sh->vwty[1].bii, self.b);
  EXPECT_EQ(read(rd_vwty_old, PT_VEKVWT, "vwt 1 1 1 1\n"), 0);
  EXPECT_NE(reported.find("[3532] while reading line 1 from built-in vekvwt"), std::string::npos);
  EXPECT_EQ(read(rd_vwty_old, PT_VEKVWT, "vwt x 1 1 1\n"), 0);
  EXPECT_NE(reported.find("[3531]"), std::string::npos);
}

TEST_F(VdwTest, Ecepp05ValueSets) {
  ASSERT_EQ(read(rd_vwty_old, PT_VEKVWT,
                 "vwt 1 0.42 0.9 0.1 2.9 1.2\n"
                 "vw5 1 900 90000 3.6 H\n"
                 "vw5h 1 400 40000 3.9 H\n"
                 "vw5 2 2000 300000 3.7 C\n"
                 "vw5h 2 1000 100000 3.8 C\n"
                 "vw5 3 1500 200000 3.5 O\n"),
            1);
  ASSERT_EQ(sh->nvwty05, 4);
  auto pair = [](int i, int j) { return sh->vwsq05[i * 4 + j]; };
  // Hydrogen with hydrogen: the plain values.
  EXPECT_DOUBLE_EQ(pair(1, 1).p0, 900);
  // Hydrogen with a heavy atom that has "vw5h" values: those.
  EXPECT_DOUBLE_EQ(pair(1, 2).p0, std::sqrt(400.0 * 1000));
  EXPECT_DOUBLE_EQ(pair(2, 1).p2, (3.9 + 3.8) / 2);
  // ... and with one that has none: the plain values again.
  EXPECT_DOUBLE_EQ(pair(1, 3).p0, std::sqrt(900.0 * 1500));
}

// Pairs whose three values equal an earlier pair's take its spline: each
// pair's spline is the one a search of its own gives, and a search that
// warns still warns for every pair it is made for.
TEST_F(VdwTest, PairsOfEqualValuesTakeTheirOwnSearchesSpline) {
  ASSERT_EQ(read(rd_vwty_old, PT_VEKVWT,
                 "vw5 1 1000 300000 3.6 C\n"
                 "vw5 2 1000 300000 3.6 C\n"  // the values of 1
                 "vw5 3 2000 300000 3.7 N\n"
                 "vw5 4 1e-9 1 0.1 X\n"  // no minimum in the scan: warns
                 "vw5 5 1e-9 1 0.1 X\n"
                 "vw5 6 1000 300000 3.9 C\n"),  // the first two values of 1
            1);
  ASSERT_EQ(sh->nvwty05, 7);
  const double* soft = ffReal("vwSoftMaxEnergy");
  double emax = soft ? *soft : 7;
  int warned = 0;
  for (int i = 0; i < 7; i++)
    for (int j = 0; j <= i; j++) {
      const S_VWSQ05& p = sh->vwsq05[i * 7 + j];
      S_VWSPLINE own{};
      std::string err = testshell::errorsOf([&] { vwSplineParameters(p.p0, p.p1, p.p2, emax, &own); });
      if (err.find("[4124]") != std::string::npos) warned++;
      EXPECT_EQ(std::memcmp(&own, &p.s, sizeof own), 0) << i << " " << j;
      EXPECT_EQ(std::memcmp(&sh->vwsq05[j * 7 + i], &p, sizeof p), 0) << i << " " << j;
    }
  EXPECT_GE(warned, 3);
  size_t messages = 0;
  for (size_t at = reported.find("[4124]"); at != std::string::npos; at = reported.find("[4124]", at + 1)) messages++;
  EXPECT_EQ(messages, static_cast<size_t>(warned)) << reported;
}

// A load from inside the engine leaves the soft-core searches for the
// first use of the pairs: they are then byte for byte those a command's
// read gives, with the largest energy of the load even when it changed
// since; a later command read searches at once again.
TEST_F(VdwTest, AnEngineLoadSearchesThePairsOnFirstUse) {
  double* soft = ffReal("vwSoftMaxEnergy");
  ASSERT_NE(soft, nullptr);
  ASSERT_EQ(rd_vwty_old(nullptr, 0), 1);
  ASSERT_EQ(sh->vwsq05Pending, 0);
  const size_t n = static_cast<size_t>(sh->nvwty05) * sh->nvwty05;
  ASSERT_GT(n, 0u);
  const std::vector<S_VWSQ05> searched(sh->vwsq05, sh->vwsq05 + n);
  ASSERT_EQ(rd_vwty_old(nullptr, FF_SIMPLE), 1);
  EXPECT_EQ(sh->vwsq05Pending, 1);
  const double was = *soft;
  *soft = was + 3;
  const S_VWSQ05* pairs = vwsq05Pairs();
  *soft = was;
  EXPECT_EQ(sh->vwsq05Pending, 0);
  EXPECT_EQ(pairs, sh->vwsq05);
  EXPECT_EQ(std::memcmp(pairs, searched.data(), n * sizeof(S_VWSQ05)), 0);
  ASSERT_EQ(rd_vwty_old(nullptr, FF_SIMPLE), 1);
  ASSERT_EQ(rd_vwty_old(nullptr, 0), 1);
  EXPECT_EQ(sh->vwsq05Pending, 0);
  EXPECT_EQ(std::memcmp(sh->vwsq05, searched.data(), n * sizeof(S_VWSQ05)), 0);
}

// The ECEPP/2 pairs and the types' own-pair coefficients of an engine
// load are made at their first use, equal to those of a command's read; a
// read that fails leaves nothing of an earlier load to be made.
TEST_F(VdwTest, AnEngineLoadCombinesTheEcepp2PairsOnFirstUse) {
  ASSERT_EQ(rd_vwty_old(nullptr, 0), 1);
  EXPECT_EQ(sh->vwsqPending, 0);
  const int types = sh->nvwty;
  const size_t n = static_cast<size_t>(types) * types;
  ASSERT_GT(n, 0u);
  const std::vector<S_VWSQ> combined(sh->vwsq, sh->vwsq + n);
  const std::vector<S_VWTY> own(sh->vwty, sh->vwty + types);
  ASSERT_EQ(rd_vwty_old(nullptr, FF_SIMPLE), 1);
  EXPECT_EQ(sh->vwsqPending, 1);
  const S_VWSQ* pairs = vwsqPairs();
  EXPECT_EQ(sh->vwsqPending, 0);
  ASSERT_EQ(pairs, sh->vwsq);
  EXPECT_EQ(std::memcmp(pairs, combined.data(), n * sizeof(S_VWSQ)), 0);
  for (int i = 0; i < types; i++) {
    EXPECT_EQ(sh->vwty[i].aii, own[i].aii) << i;
    EXPECT_EQ(sh->vwty[i].bii, own[i].bii) << i;
  }
  ASSERT_EQ(rd_vwty_old(nullptr, FF_SIMPLE), 1);
  EXPECT_EQ(read(rd_vwty_old, PT_VEKVWT, "vwt 1 0.42 0.9 0.0 2.9 1.2\nvwt 1 1 1 1\n"), 0);
  EXPECT_EQ(sh->vwsqPending, 0);
  EXPECT_EQ(sh->vwsq05Pending, 0);
}

TEST_F(VdwTest, SplineOfOnePair) {
  S_VWSPLINE s{};
  vwSplineParameters(0, 1, 1, 7, &s);
  EXPECT_EQ(s.rs, 0);
  EXPECT_EQ(s.n, 1);
  // A typical pair: the core law meets the potential at rs.
  double a = 1000, b = 300000, c = 3.6;
  vwSplineParameters(a, b, c, 7, &s);
  auto e = [&](double r) { return -a / std::pow(r, 6) + b * std::exp(-c * r); };
  ASSERT_GT(s.rs, 0);
  EXPECT_NEAR(s.c + s.k * std::pow(s.rs, s.n), e(s.rs), 1e-6);
  EXPECT_NEAR(s.emax + s.kc * std::pow(s.r0, s.m), e(s.r0), 1e-6);
  EXPECT_DOUBLE_EQ(s.emax, 7);
  // No minimum inside the scan.
  std::string err = testshell::errorsOf([&] { vwSplineParameters(1e-9, 1, 0.1, 7, &s); });
  EXPECT_NE(err.find("[4124] No minimum between 0 and 5 A"), std::string::npos) << err;
}

}  // namespace vdw_test
