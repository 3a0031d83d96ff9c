// MMFF94s on the pdb2pqr ligands through the command loop against the
// comparison peer's reference table (tests/data/forcefield/
// mmff_reference.txt, written by tools/forcefield/write_mmff_reference.py;
// the peer is only needed to write it): each ligand read, converted,
// typed and charged; one evaluation of minimize mmff gives the peer's van
// der Waals, torsion and angle terms and the shifted Coulomb sum over the
// peer's charges; the residue-share evaluation gives the same three pair
// terms; a minimisation to convergence ends near the peer's own minimum.
// Molecules of the MMFF94 validation suite minimise to convergence too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/forcefield/energy/energy.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/objdelete.h"  // dtObject
#include "engine/objects/build/objnames.h"  // obst
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/termsel.h"
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/forcefield/energy/gradcheck.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/sourcedir.h"

namespace minimizepeer_test {

struct Reference {
  double vdw, torsion, angle, el, minimum;
};

// The committed table: name -> the peer's values.
std::map<std::string, Reference> referenceTable() {
  std::map<std::string, Reference> table;
  std::ifstream in(testsource::sourceDir() + "/tests/data/forcefield/mmff_reference.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name;
    Reference r{};
    if (words >> name >> r.vdw >> r.torsion >> r.angle >> r.el >> r.minimum) table[name] = r;
  }
  return table;
}

// LIG_1ABF and LIG_1HPV are committed; the other two come from the package.
std::string ligandFile(const std::string& name) {
  if (name == "LIG_1ABF" || name == "LIG_1HPV") return testsource::sourceDir() + "/tests/data/mol2/" + name + ".mol2";
  return "/usr/share/doc/pdb2pqr/examples/ligands/" + name + ".mol2";
}

// The peer's tolerance for one evaluation: 1e-3 kcal/mol + 1e-5 relative.
double within(double peer) { return 1e-3 + 1e-5 * std::fabs(peer); }

class MinimizePeer : public buildfixture::BuildScriptTest, public testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    std::map<std::string, Reference> table = referenceTable();
    ASSERT_EQ(table.count(GetParam()), 1u) << "no row for " << GetParam() << " in mmff_reference.txt";
    ref = table[GetParam()];
    load();
  }
  // The ligand read, converted, typed and charged, with the Coulomb settings.
  void load() {
    const std::string file = ligandFile(GetParam());
    ASSERT_EQ(0, access(file.c_str(), R_OK)) << file << " is missing: install pdb2pqr-doc";
    run(("read mol2 \"" + file + "\"\nconvert\nset type mmff\nset charge mmff\nffMethod = \"mmff\"\n"
         "electroMethod = \"Coulomb\"\ndielConst = 1\nvwCutoff = 50\n")
            .c_str());
    ASSERT_NE(sh->cuob, nullptr) << reported;
    setLogical("l_warn", 1);
  }
  double energy(int term) { return sh->terms[term].val; }
  // The numbers that print wrote, in order.
  std::vector<double> printedNumbers(const std::string& text) {
    std::istringstream words(text);
    std::vector<double> v;
    double x;
    while (words >> x) v.push_back(x);
    return v;
  }
  Reference ref{};
};

TEST_P(MinimizePeer, OneEvaluationGivesThePeersTerms) {
  run("minimize mmff 1 \"vw,14,el,to,bb\"\n");
  EXPECT_NE(reported.find("[210]"), std::string::npos) << reported;
  EXPECT_EQ(reported.find("[211]"), std::string::npos) << reported;
  const double vw = energy(TM_VW) + energy(TM_14), el = energy(TM_EL);
  EXPECT_NEAR(vw, ref.vdw, within(ref.vdw));
  EXPECT_NEAR(energy(TM_TO), ref.torsion, within(ref.torsion));
  EXPECT_NEAR(energy(TM_BB), ref.angle, within(ref.angle));
  EXPECT_NEAR(el, ref.el, within(ref.el));
  // The residue-share evaluation over the same pairs: every variable free,
  // as the MMFF form frees them, so that no pair sits inside a rigid body.
  const std::string residues = std::string(obst(sh->cuob)) + "*";
  run(("unfix V_//*\nprint Energy(" + residues + " \"vw,14,el\")\nprint r_out\n").c_str());
  EXPECT_EQ(reported.find("Error"), std::string::npos) << reported;
  EXPECT_NEAR(energy(TM_VW) + energy(TM_14), ref.vdw, within(ref.vdw));
  EXPECT_NEAR(energy(TM_EL), ref.el, within(ref.el));
  // One residue: its energy, and r_out as the sum over sqrt(1); residue
  // energies are 32-bit sums.
  std::vector<double> shares = printedNumbers(printed);
  ASSERT_EQ(shares.size(), 2u) << printed;
  EXPECT_NEAR(shares[0], vw + el, 1e-3 + 1e-5 * (std::fabs(vw) + std::fabs(el)));
  EXPECT_NEAR(shares[1], shares[0], 1e-4);
}

TEST_P(MinimizePeer, GradientAtTheMinimumAgreesWithDifferences) {
  run("minimize mmff 5000 \"bs,bb,to,vw,14,el\"\nunfix V_//*\n");
  ASSERT_EQ(fix6Virtuals(sh->cuob), 1);
  ASSERT_EQ(vkge(), 1);
  setEnergyTerms("bs,bb,to,vw,14,el", TERMS_RESET);
  ASSERT_EQ(opfuli(0, 0), 1) << reported;
  std::vector<gradcheck::Mismatch> m = gradcheck::variableMismatches([] { return fugd(); }, 1e-5, 2e-3, 1e-4);
  EXPECT_TRUE(m.empty()) << gradcheck::describe(m);
}

// Both minimisers converge near the peer's minimum: a converged code (the
// gradient test met), an RMS gradient below 0.01 and a value within 0.3
// of the peer's. On LIG_1ABF (63 variables, so "auto" takes the
// quasi-Newton method) the stiff ring-closing variables once made every
// short step near the minimum count as a failed line search.
TEST_P(MinimizePeer, MinimizationConvergesNearThePeersMinimum) {
  for (const char* method : {"auto", "conjugate"}) {
    SCOPED_TRACE(method);
    run((std::string("minimizeMethod = \"") + method +
         "\"\ntolGrad = 0.005\nminimize mmff 5000 \"bs,bb,to,vw,14,el\"\nprint R_out\n")
            .c_str());
    std::vector<double> out = printedNumbers(printed.substr(printed.rfind('\n', printed.size() - 2) + 1));
    ASSERT_EQ(out.size(), 3u) << printed << reported;
    EXPECT_TRUE(out[0] == 0 || out[0] == 2) << "code " << out[0] << "\n" << reported;
    EXPECT_LT(out[2], 0.01);
    EXPECT_LE(sh->terms[TM_FUNC].val, ref.minimum + 0.3);
    // Each method from the file's coordinates.
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    load();
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Ligands, MinimizePeer, testing::Values("LIG_1ABF", "LIG_1HPV", "LIG_1HPX", "LIG_1QBS"));

// ---- molecules of the MMFF94 validation suite

// The MOL2 record of the suite molecule name (tests/data/forcefield/
// mmff94-suite/suite.mol2), empty when it is not there.
std::string suiteRecord(const std::string& name) {
  std::ifstream in(testsource::sourceDir() + "/tests/data/forcefield/mmff94-suite/suite.mol2");
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string head = "@<TRIPOS>MOLECULE\n" + name + "\n";
  const size_t at = all.find(head);
  if (at == std::string::npos) return "";
  const size_t next = all.find("@<TRIPOS>MOLECULE", at + 1);
  return all.substr(at, next == std::string::npos ? std::string::npos : next - at);
}

class SuiteMinimize : public buildfixture::BuildScriptTest {};

// Suite molecules typed and charged, minimised over every variable with
// the MMFF94 terms, end converged with an RMS gradient below 0.01: small
// ones under the quasi-Newton method, the larger (more than 100
// variables) under conjugate gradients, among them the ones that need
// the most evaluations.
TEST_F(SuiteMinimize, MoleculesConverge) {
  for (const char* name : {"AGLYSL01", "ARGIND11", "BIPYCL01", "BODKOU", "CONBAI", "DAKDOI"}) {
    SCOPED_TRACE(name);
    const std::string record = suiteRecord(name);
    ASSERT_FALSE(record.empty()) << "no record " << name << " in suite.mol2";
    testshell::writeFile(home + "/suite.mol2", record);
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    run(("read mol2 \"" + home + "/suite.mol2\"\nconvert\nset type mmff\nset charge mmff\nffMethod = \"mmff\"\n"
         "electroMethod = \"Coulomb\"\ndielConst = 1\nvwCutoff = 50\ntolGrad = 0.005\n"
         "minimize mmff 5000 \"bs,bb,to,af,vw,14,el\"\nprint R_out\n")
            .c_str());
    std::istringstream words(printed.substr(printed.rfind('\n', printed.size() - 2) + 1));
    double code = -1, calls = 0, rms = -1;
    ASSERT_TRUE(words >> code >> calls >> rms) << printed << reported;
    EXPECT_TRUE(code == 0 || code == 2) << "code " << code << "\n" << reported;
    EXPECT_LT(rms, 0.01);
    EXPECT_GT(calls, 2);
  }
}

}  // namespace minimizepeer_test
