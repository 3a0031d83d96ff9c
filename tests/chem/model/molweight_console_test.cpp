// The console's MolWeight over real SMILES sets (rdkit-data) against the
// formulas of the comparison peer (python3-rdkit, through
// tools/chem/peer_formulas.py): the monoisotopic mass of the peer's formula,
// hydrogens included, weighed with this model's element table. Where the
// models differ on purpose, the table below holds the hydrogen difference.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/elements.h"
#include "tests/chem/model/consolepath.h"
#include "tests/chem/model/peerformulas.h"
#include "tests/engine/testshell.h"

namespace molweight_console_test {

using peerformulas::knownDifference;
using peerformulas::Molecule;
using peerformulas::parseLine;

double monoMass(const Molecule& m, int extraHydrogens) {
  double w = m.isotopeShift + extraHydrogens * Elements[1].monoWeight;
  for (const auto& zn : m.counts) w += zn.second * Elements[zn.first].monoWeight;
  return w;
}

// The console prints six significant digits.
bool samePrinted(double printed, double mass) {
  double unit = std::pow(10.0, std::floor(std::log10(mass > 1 ? mass : 1)) - 5);
  return std::fabs(printed - mass) <= 0.51 * unit;
}

TEST(MolWeightPrinting, SixSignificantDigits) {
  EXPECT_TRUE(samePrinted(94.0419, 94.041865));
  EXPECT_FALSE(samePrinted(94.0422, 94.041865));
  EXPECT_TRUE(samePrinted(1068.32, 1068.317));
  EXPECT_FALSE(samePrinted(1068.32, 1068.313));
}

class MolWeightConsole : public testshell::ShellTest {};

TEST_F(MolWeightConsole, EqualsThePeersFormulaMass) {
  std::string console = peerformulas::requireConsole();
  if (console.empty()) GTEST_SKIP() << "the console is not built beside the test programs";
  std::vector<std::vector<Molecule>> ofSets = peerformulas::peerMoleculesOfSets(home, __FILE__);
  for (size_t k = 0; k < ofSets.size(); ++k) {
    const peerformulas::Set& set = peerformulas::sets[k];
    SCOPED_TRACE(set.path);
    const std::vector<Molecule>& molecules = ofSets[k];
    std::istringstream printed(peerformulas::consoleAnswers(home, console, "MolWeight", molecules));
    for (const Molecule& m : molecules) {
      double ours = -1;
      printed >> ours;
      ASSERT_TRUE(printed) << "the output ends before " << m.smiles;
      if (!m.known) continue;  // the peer rejects the text
      double want = monoMass(m, knownDifference(m.smiles));
      EXPECT_TRUE(samePrinted(ours, want))
          << m.smiles << ": " << ours << " against " << want << " ("
          << std::lround((ours - monoMass(m, 0)) / Elements[1].monoWeight) << " H)";
    }
  }
}

}  // namespace molweight_console_test
