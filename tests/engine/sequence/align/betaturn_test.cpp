// Tests of the beta-turn profile: window means, the best window per
// residue, the stand-in letters, short sequences and unknown letters.
#include "engine/sequence/align/betaturn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/testscript.h"

namespace betaturn_test {

class BetaTurnTest : public testscript::ScriptTest {
protected:
  std::vector<double> profile(const std::string& s, int* r) {
    std::vector<double> out(s.size() + 1, -7);
    *r = betaTurn(s.c_str(), static_cast<int>(s.size()), out.data());
    EXPECT_EQ(out[s.size()], -7) << s;  // nothing past the residues
    out.pop_back();
    return out;
  }
};

TEST_F(BetaTurnTest, BestWindowPerResidue) {
  // NPDG: (1.54 + 2.45 + 1.86 + 1.64) / 4; AAAA: (0.81 + 0.96 + 0.66 + 0.89) / 4.
  const double npdg = (1.54 + 2.45 + 1.86 + 1.64) / 4, aaaa = (0.81 + 0.96 + 0.66 + 0.89) / 4;
  // AAAAN: windows AAAA and AAAN.
  const double aaan = (0.81 + 0.96 + 0.66 + 1.06) / 4;
  struct {
    const char* residues;
    std::vector<double> want;
  } cases[] = {
      {"NPDG", {npdg, npdg, npdg, npdg}},
      {"BPDX", {npdg, npdg, npdg, npdg}},  // B as N, X as G
      {"AAAA", {aaaa, aaaa, aaaa, aaaa}},
      {"AAAAN", {aaaa, aaan, aaan, aaan, aaan}},
      // Windows NPDG, PDGA, DGAA, GAAA, AAAA: each residue its best cover.
      {"NPDGAAAA", {npdg, npdg, npdg, npdg, (1.48 + 1.24 + 2.14 + 0.89) / 4, (1.56 + 1.04 + 0.66 + 0.89) / 4,
                    (1.09 + 0.96 + 0.66 + 0.89) / 4, aaaa}},
      {"ACD", {0, 0, 0}},
      {"", {}},
  };
  for (const auto& t : cases) {
    int r = 0;
    std::vector<double> got = profile(t.residues, &r);
    EXPECT_EQ(r, 1) << t.residues;
    ASSERT_EQ(got.size(), t.want.size()) << t.residues;
    for (size_t i = 0; i < got.size(); i++)
      EXPECT_NEAR(got[i], t.want[i], 1e-12) << t.residues << " at " << i;
  }
  // Z counts as Q.
  int r = 0;
  std::vector<double> z = profile("ZAAA", &r), q = profile("QAAA", &r);
  EXPECT_EQ(z, q);
}

TEST_F(BetaTurnTest, UnknownLetterFails) {
  struct {
    const char* residues;
    const char* message;
  } cases[] = {
      {"ACJDE", "[2558] Unknown AA character J in position 3"},
      {"aCDE", "[2558] Unknown AA character a in position 1"},
      {"ACDE*", "[2558] Unknown AA character * in position 5"},
  };
  for (const auto& t : cases) {
    int r = 1;
    testing::internal::CaptureStderr();
    profile(t.residues, &r);
    std::string reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    EXPECT_EQ(r, 0) << t.residues;
    EXPECT_NE(reported.find(t.message), std::string::npos) << reported;
  }
}

}  // namespace betaturn_test
