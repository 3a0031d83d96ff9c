// The console's MolWeight over real SMILES sets (rdkit-data) against the
// formulas of the comparison peer (python3-rdkit, through
// tools/chem/peer_formulas.py): the monoisotopic mass of the peer's formula,
// hydrogens included, weighed with this model's element table. Where the
// models differ on purpose, the table below holds the hydrogen difference.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/elements.h"
#include "tests/chem/model/consolepath.h"
#include "tests/engine/testshell.h"

namespace molweight_console_test {

// The peer's script, found from this file's place in the source tree.
std::string scriptPath() {
  std::string here = __FILE__;
  size_t at = here.rfind("tests/chem/model/");
  return (at == std::string::npos ? std::string() : here.substr(0, at)) +
         "tools/chem/peer_formulas.py";
}

struct Molecule {
  std::string smiles;
  bool known = false;          // the peer read it
  std::map<int, int> counts;   // element code -> atoms, 1 = all hydrogens
  int isotopeShift = 0;
};

// One line of the script: SMILES, "Z:n ..." or "none", isotope shift.
Molecule parseLine(const std::string& line) {
  Molecule m;
  std::istringstream fields(line);
  std::string formula;
  std::getline(fields, m.smiles, '\t');
  std::getline(fields, formula, '\t');
  fields >> m.isotopeShift;
  if (formula == "none" || formula.empty()) return m;
  m.known = true;
  std::istringstream pairs(formula);
  std::string pair;
  while (pairs >> pair) {
    size_t colon = pair.find(':');
    m.counts[std::stoi(pair.substr(0, colon))] = std::stoi(pair.substr(colon + 1));
  }
  return m;
}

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

// The texts read here and the reasons this model's hydrogens differ from
// the peer's; the difference is this model's hydrogens minus the peer's.
struct Known {
  const char* smiles;
  int hydrogens;
};
const Known knownDifferences[] = {
    // Phosphorus with a bond order sum of 4 has valence 3 here (an H-phosphonate
    // or a neutral four-bonded phosphine gets no hydrogen); the peer gives it 5.
    {"CCCCC(CC)COP(=O)OCC(CC)CCCC", -1},
    {"CCOP(=O)OCC", -1},
    {"CCCCOP(=O)OCCCC", -1},
    {"OP(=O)C1=CC=CC=C1", -1},
    {"OC1=CC(=C(O)C=C1)P(C2=CC=CC=C2)(C3=CC=CC=C3)C4=CC=CC=C4", -1},
    // Aromatic sulfur carrying two exocyclic oxygens (benzothiophene and
    // benzisothiazole 1,1-dioxides): not aromatic in this model, so the ring
    // keeps its aromatic bonds without a Kekule form.
    {"s1(nc(c2c1cccc2)N(N=Cc3cc4c(cc3)OCO4)C)(=O)=O", 2},
    {"s1(nc(c2c1cccc2)N(NC(=O)CN3CCCCCC3)C)(=O)=O", 2},
    {"s1(c2c(c(c1)C(=O)O)cccc2)(=O)=O", 2},
    {"FC(F)(F)c1c(cccc1)Nc2ns(c3c2cccc3)(=O)=O", 2},
    {"s1(nc(c2c1cccc2)NN=Cc3occc3)(=O)=O", 2},
    {"s1(nc(c2c1cccc2)N(N=Cc3cnccc3)CCO)(=O)=O", 2},
    {"s1(c2c(cc1)ccc(c2)NS(=O)(=O)c3ccc(cc3)C(CC)(C)C)(=O)=O", 2},
    {"s1(c2c(cc1)ccc(c2)NS(=O)(=O)c3ccc(cc3)OCCCC)(=O)=O", 2},
    {"Clc1ccc(cc1)N(CCO)c2ns(c3c2cccc3)(=O)=O", 2},
    {"s1(c2c(c(c1)C(=O)OCC=C)cccc2)(=O)=O", 2},
    {"Clc1c(s(c2c1cccc2)(=O)=O)C(=O)OC", 2},
    {"s1(nc(c2c1cccc2)N3CCN(CC3)C(=O)c4occc4)(=O)=O", 2},
    {"s1(nc(c2c1cccc2)Nc3scc(n3)-c4ccccc4)(=O)=O", 2},
    {"Fc1c(cc(cc1)S(=O)(=O)Nc3cc2s(ccc2cc3)(=O)=O)Cl", 2},
    {"Fc1c(cccc1)C(=O)N2CCN(CC2)c3ns(c4c3cccc4)(=O)=O", 2},
    {"Fc1c(cccc1)OCCNc2ns(c3c2cccc3)(=O)=O", 2},
    // Fused five-membered systems with a bridgehead nitrogen (imidazo-
    // benzimidazoles, imidazopurines, triazolo and oxadiazolo fusions): this
    // model's aromaticity and Kekule form leave the hydrogens elsewhere.
    {"Clc1ccc(cc1)-c4n(c2n(c3c(n2)N(C(=O)N(C3=O)C)C)c4)CCCC", 1},
    {"n21c(nnc1)c(nc3nonc32)N(CC)c4ccccc4", 2},
    {"n31c(n(c(c1)C(C)(C)C)CCCNC2CCCCC2)nc4c3cccc4", 1},
    {"n21c(n(c(c1)C(C)(C)C)CCCO)nc3c2cccc3", 1},
    {"n21c(n(c(c1)C)CCO)nc3c2cccc3", 1},
    {"s1c(ccc1)-c4n(c2n(c3c(n2)N(C(=O)N(C3=O)C)C)c4)CCO", 1},
    {"S(CCCC)c2n1ncn(c1nn2)N=Cc3cc(c(cc3)O)OC", 1},
    // A flavin: the pyrimidinedione ring keeps the exocyclic C=O veto.
    {"Cc1cc2nc3c(=O)[nH]c(=O)nc-3n(CC(O)C(O)C(O)CO)c2cc1C", 1},
};

int knownDifference(const std::string& smiles) {
  for (const Known& k : knownDifferences)
    if (smiles == k.smiles) return k.hydrogens;
  return 0;
}

TEST(MolWeightPrinting, SixSignificantDigits) {
  EXPECT_TRUE(samePrinted(94.0419, 94.041865));
  EXPECT_FALSE(samePrinted(94.0422, 94.041865));
  EXPECT_TRUE(samePrinted(1068.32, 1068.317));
  EXPECT_FALSE(samePrinted(1068.32, 1068.313));
}

class MolWeightConsole : public testshell::ShellTest {};

TEST_F(MolWeightConsole, EqualsThePeersFormulaMass) {
  std::string console = chemConsolePath();
  if (access(console.c_str(), X_OK) != 0) {
#ifdef VKB_CONSOLE
    FAIL() << "the console is missing: " << console;
#else
    GTEST_SKIP() << "the console is not built: " << console;
#endif
  }
  ASSERT_EQ(0, access("/usr/bin/python3", X_OK)) << "python3 is missing: install python3";
  struct Set {
    const char* path;
    const char* options;  // column and format for the script
  } sets[] = {
      {"/usr/share/RDKit/Data/NCI/first_5K.smi", "0"},
      {"/usr/share/RDKit/Contrib/Fastcluster/cdk2.smi", "1"},
      {"/usr/share/RDKit/Contrib/SA_Score/data/zim.100.txt", "0 header"},
      {"/usr/share/RDKit/Contrib/FreeWilson/data/CHEMBL2321810.smi", "0"},
      {"/usr/share/RDKit/Data/Pains/test_data/wehi_mols.csv", "0 csv"},
  };
  for (const Set& set : sets) {
    SCOPED_TRACE(set.path);
    ASSERT_EQ(0, access(set.path, R_OK)) << set.path << " is missing: install rdkit-data";
    std::string errors;
    std::string peer = testshell::runIn(
        home, "/usr/bin/python3 '" + scriptPath() + "' '" + set.path + "' " + set.options, &errors);
    ASSERT_EQ("", errors) << "install python3-rdkit";
    std::vector<Molecule> molecules;
    std::istringstream lines(peer);
    std::string line;
    while (std::getline(lines, line)) molecules.push_back(parseLine(line));
    ASSERT_FALSE(molecules.empty());
    std::string script;
    for (const Molecule& m : molecules)
      script += "test filter \"MolWeight('" + m.smiles + "')\"\n";
    std::string path = home + "/weights.vek";
    testshell::writeFile(path, script);
    std::istringstream printed(
        testshell::runIn(home, "'" + console + "' '" + path + "'", &errors));
    EXPECT_EQ("", errors);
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
