// The variable-tree table of an internal-coordinate object is forgotten
// when atoms of the object go: the next energy builds it again instead of
// placing freed atoms.
#include <gtest/gtest.h>

#include <string>

#include "engine/shell/interp/vkshell.h"
#include "tests/engine/forcefield/energy/energyfixture.h"

namespace vartreedrop_test {

class VarTreeDropTest : public energyfixture::EnergyScriptTest {
protected:
  // The energy line the listing prints for the current object.
  std::string energyLine() {
    run("show energy \"vw,el,to\"\n");
    const size_t at = printed.find(" vw ");
    return at == std::string::npos ? printed : printed.substr(at, printed.find('\n', at) - at);
  }
};

// Deleting the second molecule of a two-molecule peptide leaves the first
// with the energy of the same molecule built alone.
TEST_F(VarTreeDropTest, DeletingAMoleculeBuildsTheTreeAgain) {
  run("build string \"ml a\\nse 0 acet ala ser gly cmet\\n\" name=\"q\"\n");
  ASSERT_NE(sh->cuob, nullptr) << reported;
  const std::string alone = energyLine();
  run("build string \"ml a\\nse 0 acet ala ser gly cmet\\nml b\\nse 0 acet ala ser gly cmet\\n\" name=\"p\"\n");
  ASSERT_NE(sh->cuob, nullptr) << reported;
  const std::string both = energyLine();
  EXPECT_EQ(sh->rbob, sh->cuob);
  run("delete a_p.b/*/*\n");
  EXPECT_EQ(sh->rbob, nullptr) << "the table named the deleted atoms";
  EXPECT_NE(both, alone);
  EXPECT_EQ(energyLine(), alone);
}

}  // namespace vartreedrop_test
