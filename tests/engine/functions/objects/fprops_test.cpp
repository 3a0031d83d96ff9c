// Tests of Charge over chemicals: the total formal charge of every record
// of three SD files (rdkit-data, pymol-data) equals the net charge RDKit
// reads for it (tests/data/molfile/charges.tsv, written by
// tools/chem/gen_molfile_charges.py), and chemicals made from SMILES texts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/functions/objects/valuefixture.h"
#include "tests/sourcedir.h"

namespace fprops_test {

// Adds nothing to ValueTest, whose run, reals and expectNear do the work; it only gives these
// tests a suite name of their own.
class ChargeTest : public valuefixture::ValueTest {};

TEST_F(ChargeTest, FormalChargesOfSdRecordsAgainstRdkit) {
  // A missing file needs no check here: the reads fail, the map stays empty and the size assertion
  // below reports it.
  std::ifstream in(testsource::sourceDir() + "/tests/data/molfile/charges.tsv");
  std::map<std::string, std::vector<double>> want;
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::istringstream cells(line);
    std::string file;
    int row = 0, atoms = 0;
    double charge = 0;
    // Cells are split at white space, so file names must not contain any. The row and atom columns
    // are read only to get to the charge.
    cells >> file >> row >> atoms >> charge;
    // Charges are kept in line order, which must be the record order of the SD file, since they
    // are compared by index.
    want[file].push_back(charge);
  }
  ASSERT_EQ(want.size(), 3u) << "charges.tsv: run tools/chem/gen_molfile_charges.py";
  const std::map<std::string, std::pair<std::string, std::string>> paths = {
      {"first_200.props.sdf", {"/usr/share/RDKit/Data/NCI/first_200.props.sdf", "rdkit-data"}},
      {"cdk2.sdf", {"/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf", "rdkit-data"}},
      {"ligs3d.sdf", {"/usr/share/pymol/test/dat/ligs3d.sdf", "pymol-data"}},
  };
  for (const auto& [file, charges] : want) {
    // at throws for a file name that the table above lacks, so a new file in charges.tsv needs an
    // entry there too.
    const std::string& path = paths.at(file).first;
    ASSERT_EQ(access(path.c_str(), R_OK), 0) << path << " is missing: scripts/setup installs it with "
                                             << paths.at(file).second;
    run(("read table \"" + path + "\" name=\"T\" mute\n").c_str());
    ASSERT_EQ(reported, "") << file;
    const std::vector<double> got = reals("Charge(T.mol)");
    // Fatal, because the loop below uses the index of one list in the other.
    ASSERT_EQ(got.size(), charges.size()) << file;
    int charged = 0;
    for (size_t i = 0; i < got.size(); i++) {
      EXPECT_EQ(got[i], charges[i]) << file << " record " << i + 1;
      if (charges[i] != 0) charged++;
    }
    // If all expected charges were 0, a Charge that always answers 0 would pass; each file must
    // therefore have a charged record.
    EXPECT_GT(charged, 0) << file << ": the table should hold charged records";
  }
}

TEST_F(ChargeTest, ChemicalsFromSmiles) {
  const struct {
    const char* smiles;
    std::vector<double> charges;
  } cases[] = {
      {"{\"CC(=O)[O-]\" \"C[N+](C)(C)C\" \"CCO\"}", {-1, 1, 0}},
      {"{\"[O-]C(=O)CC[NH3+]\" \"[Fe+3]\"}", {0, 3}},
      {"{\"OP(=O)([O-])[O-]\"}", {-2}},
  };
  // The tolerance is 0 because formal charges are whole numbers. Charges add up over the atoms of
  // a chemical: the one with both O- and NH3+ gives -1 + 1 = 0, and the phosphate with two O-
  // gives -2.
  for (const auto& c : cases) expectNear(reals(std::string("Charge(Chemical(") + c.smiles + "))"), c.charges, 0, c.smiles);
}

}  // namespace fprops_test
