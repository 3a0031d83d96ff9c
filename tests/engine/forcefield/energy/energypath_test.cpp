// The library force fields on a built 20-residue peptide (the twenty amino
// acids): finite energies whose derivatives over the free variables agree
// with central differences, for the ecepp and vekff paths with torsion and
// phase types, angle and bond terms and electrostatics; and the minimiser
// lowering that energy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/libframe.h"  // FF_SIMPLE
#include "engine/forcefield/energy/libraries.h"
#include "engine/objects/model/fixvars.h"
#include "engine/shell/interp/termsel.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/forcefield/energy/energyfixture.h"
#include "tests/engine/forcefield/energy/gradcheck.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace energypath_test {

class EnergyPathTest : public energyfixture::EnergyScriptTest {
protected:
  void SetUp() override {
    EnergyScriptTest::SetUp();
    if (HasFatalFailure()) return;
    run("build string \"ACDEFGHIKLMNPQRSTVWY\" name=\"p20\"\n");
    ASSERT_NE(sh->cuob, nullptr) << reported;
  }
};

struct Case {
  const char* ff;     // ffMethod
  const char* terms;  // the terms switched on
};

class EnergyPath : public EnergyPathTest, public testing::WithParamInterface<Case> {};

TEST_P(EnergyPath, GradientsAgreeWithDifferences) {
  const Case& c = GetParam();
  // The variables of three alpha carbons free besides the library's
  // torsions, so that angle and bond derivatives are met too.
  run(("ffMethod = \"" + std::string(c.ff) + "\"\nunfix V_/3:5/ca\n").c_str());
  EXPECT_EQ(reported, "");
  setEnergyTerms(c.terms, TERMS_RESET);
  ASSERT_EQ(opfuli(0, 0), 1) << reported;
  const double e = fugd();
  EXPECT_TRUE(std::isfinite(e)) << c.ff << " " << c.terms;
  // The built chain clashes: its pair terms are large and their rounding
  // shows in differences over small steps, so the step is 1e-4 and the
  // absolute tolerance grows with the energy.
  const double noise = 1e-4 + 1e-10 * std::fabs(e);
  std::vector<gradcheck::Mismatch> m = gradcheck::variableMismatches([] { return fugd(); }, 1e-4, 2e-3, noise);
  EXPECT_TRUE(m.empty()) << c.ff << " " << c.terms << "\n" << gradcheck::describe(m);
}

INSTANTIATE_TEST_SUITE_P(Paths, EnergyPath,
                         testing::Values(Case{"ecepp", "vw,14,hb,el,to,af,bb,bs"},
                                         Case{"ecepp", "vw,14,hb,el,to,ss"},
                                         Case{"vekff", "vw,14,el,to,af,bb,bs"}));

// Minimising the library energy over the free variables lowers it.
TEST_F(EnergyPathTest, MinimizeLowersTheLibraryEnergy) {
  run("show energy \"vw,14,hb,el,to\" mute\n");
  const double before = sh->terms[TM_FUNC].val;
  run("minimize \"vw,14,hb,el,to\" 200\n");
  EXPECT_EQ(reported, "");
  run("show energy \"vw,14,hb,el,to\" mute\n");
  EXPECT_LT(sh->terms[TM_FUNC].val, before);
}

}  // namespace energypath_test
