// Tests of find chemical ring through the command loop: shared and fused
// ring systems counted once, index= and name=, a missing array, and the
// ChEMBL actives of rdkit-data against the peer's count of distinct ring
// systems.
#include "chem/commands/ringsystems.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/engine/io/read/chemtablefixture.h"

namespace ringsystems_test {

class RingSystemsTest : public chemtablefixture::ChemTableReaderTest {};

TEST_F(RingSystemsTest, DistinctSystemsOfTheRows) {
  file("c.smi", "Cc1ccccc1\nOc1ccccc1\nc1ccc2ccccc2c1\nC1CC1c1ccncc1\nCCCC\n");
  run("read smiles \"c.smi\" name=\"c\"\n");
  struct Case {
    const char* command;
    const char* table;
    const char* shape;
  };
  // Toluene and phenol share benzene; naphthalene is one fused system;
  // cyclopropylpyridine has two; butane none.
  const Case cases[] = {
      {"find chemical ring c.mol\n", "T_rings", "4: mol:P"},
      {"find chemical ring c.mol index={1,2} name=\"b\"\n", "b", "1: mol:P"},
      {"find chemical ring c.mol index={3,5,9} name=\"n\"\n", "n", "1: mol:P"},
      {"find chemical ring c.mol index={5} name=\"z\"\n", "z", "0: mol:P"},
  };
  for (const Case& c : cases) {
    run(c.command);
    EXPECT_EQ(shape(c.table), c.shape) << c.command << reported;
  }
  EXPECT_EQ(cells("n", "mol"), "#10");
  run("find chemical ring\n");
  EXPECT_NE(reported.find("Syntax:\n  find chemical ring chemarray"), std::string::npos) << reported;
}

TEST_F(RingSystemsTest, ChemblActivesAgainstThePeer) {
  std::ifstream in("/usr/share/RDKit/Contrib/fraggle/data/ChEMBL_11265_actives.smi");
  ASSERT_TRUE(in) << "ChEMBL_11265_actives.smi missing: install the package rdkit-data";
  std::stringstream all;
  all << in.rdbuf();
  file("t.smi", all.str());
  run("read smiles \"t.smi\" name=\"t\"\nfind chemical ring t.mol\n");
  const S_VATB* t = table("T_rings");
  ASSERT_NE(t, nullptr) << reported;
  // The peer finds 30 distinct systems (rings sharing a bond merged,
  // keyed by fragment SMILES).
  EXPECT_NEAR(t->nRow, 30, 30 * 0.2);
}

}  // namespace ringsystems_test
