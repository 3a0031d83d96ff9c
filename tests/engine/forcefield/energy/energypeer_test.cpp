// The MMFF94 energy of built objects through the energy listing, term by
// term, against the comparison peer's MMFF94s terms (python3-rdkit,
// through tools/forcefield/peer_mmff_energy.py) on the same atoms and
// coordinates, the object written as a molfile (mmffmolfile.h).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/libframe.h"  // FF_SIMPLE
#include "engine/forcefield/energy/libraries.h"
#include "engine/objects/model/fixvars.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/forcefield/energy/energyfixture.h"
#include "tests/engine/forcefield/energy/mmffmolfile.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/testshell.h"
#include "tests/sourcedir.h"

namespace energypeer_test {

class EnergyPeerTest : public energyfixture::EnergyScriptTest {
protected:
  std::map<std::string, double> peer(const std::string& file) {
    std::map<std::string, double> terms;
    EXPECT_EQ(0, access("/usr/bin/python3", X_OK)) << "python3 is missing: install python3";
    std::string errors;
    std::string text = testshell::runIn(
        home, "/usr/bin/python3 '" + testsource::sourceDir() + "/tools/forcefield/peer_mmff_energy.py' '" + file + "'",
        &errors);
    EXPECT_EQ("", errors) << "install python3-rdkit";
    std::istringstream lines(text);
    std::string name;
    double value;
    while (lines >> name >> value) terms[name] = value;
    return terms;
  }
  // The current object's atoms as a molfile of their MMFF94 bond orders
  // and charges.
  std::string writeMol() {
    std::string file = home + "/built.mol";
    testshell::writeFile(file, mmffmolfile::molBlock(sh->cuob));
    return file;
  }
  double term(int t) const { return sh->terms[t].val; }
};

struct Case {
  const char* build;  // the build command
};

class EnergyPeerBuilt : public EnergyPeerTest, public testing::WithParamInterface<Case> {};

// Every MMFF94 term of the listing within 1% of the peer's: bond
// stretching, angle bending, torsions, out-of-plane bending (our af) and
// van der Waals (our vw with its 1-4 part). Stretch-bend and
// electrostatics are not compared: the listing's terms leave them out.
// The pair lists leave out the pairs inside a rigid body, whose distance
// no free variable changes; with every variable free each atom is a body
// of its own and all pairs count, as the peer counts them.
TEST_P(EnergyPeerBuilt, TermsAgreeWithPeer) {
  run((std::string(GetParam().build) + "\n").c_str());
  ASSERT_NE(sh->cuob, nullptr) << reported;
  run("set type mmff a_*. charge\nffMethod = \"mmff\"\nvwCutoff = 100.\nunfix V_//*\nshow energy \"bs,bb,to,af,vw,14\" mute\n");
  const double bs = term(TM_BS), bb = term(TM_BB), to = term(TM_TO), af = term(TM_AF),
               vw = term(TM_VW) + term(TM_14);
  std::map<std::string, double> p = peer(writeMol());
  ASSERT_EQ(p.count("vdw"), 1u) << "the peer printed no terms";
  struct Pair {
    const char* name;
    double ours, theirs;
  } pairs[] = {{"bond", bs, p["bond"]}, {"angle", bb, p["angle"]}, {"torsion", to, p["torsion"]},
               {"oop", af, p["oop"]},   {"vdw", vw, p["vdw"]}};
  for (const Pair& x : pairs)
    EXPECT_NEAR(x.ours, x.theirs, 0.01 * std::fabs(x.theirs) + 1e-4) << x.name << " of " << GetParam().build;
}

INSTANTIATE_TEST_SUITE_P(Built, EnergyPeerBuilt,
                         testing::Values(Case{"build string \"se 0 acet ala cmet\""},
                                         Case{"build string \"se 0 acet ser phe lys cmet\""}));

}  // namespace energypeer_test
