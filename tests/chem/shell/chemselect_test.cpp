// Tests of select chemical through the command loop: the symmetry mode
// (largest symmetric fragment, by multiplicity, one row by index=), off
// removing every mark, inverse flipping the atom marks, the modes not
// built yet, and a missing array.
#include <gtest/gtest.h>

#include <string>

#include "chem/model/chemdata.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "tests/chem/shell/atomsfixture.h"

namespace chemselect_test {

using atomsfixture::AtomsTest;

class ChemSelect : public AtomsTest {
protected:
  // The marked atoms of each row of the chemical array c, as "n,n,..".
  std::string marks() {
    int type = 0;
    const S_VAPTAY* p = static_cast<const S_VAPTAY*>(fnimnaValue("c", &type));
    if (!p) return "none";
    std::string out;
    for (int r = 0; r < p->size; r++) {
      const ChemicalData* c = static_cast<const ChemicalData*>(p->pt[r]);
      int n = 0;
      for (int i = 0; c && i < c->nAtoms(); i++) n += (c->atom(i).flags & AT_MARKED) ? 1 : 0;
      out += (r ? "," : "") + std::to_string(n);
    }
    return out;
  }
};

TEST_F(ChemSelect, SymmetryOffAndInverse) {
  // tert-butanol twice (two molecules, two rows).
  const std::vector<atomsfixture::PdbAtom> tbu = {{" C1 ", ' ', 0, 0, 0},
                                                  {" C2 ", ' ', 0.888, 0.888, 0.888},
                                                  {" C3 ", ' ', 0.888, -0.888, -0.888},
                                                  {" C4 ", ' ', -0.888, 0.888, -0.888},
                                                  {" O1 ", ' ', -0.830, -0.830, 0.830}};
  ASSERT_NE(readHet("tba", "TBU", tbu), nullptr);
  ASSERT_NE(readHet("tbb", "TBU", tbu), nullptr);
  run("c = Chemical(a_tba. | a_tbb.)\n");
  ASSERT_EQ(marks(), "0,0") << reported;
  struct Case {
    const char* command;
    const char* marks;
  } cases[] = {
      {"select chemical c symmetry\n", "5,5"},
      {"select chemical c off\n", "0,0"},
      {"select chemical c symmetry 3 index=2\n", "0,5"},
      {"select chemical c symmetry 2\n", "0,0"},
      {"select chemical c inverse\n", "5,5"},
      {"select chemical c symmetry 2 append\n", "5,5"},
      {"select chemical c off index=1\n", "0,5"},
  };
  for (const Case& k : cases) {
    reported.clear();
    run(k.command);
    EXPECT_EQ(marks(), k.marks) << k.command << reported;
  }
  reported.clear();
  run("select chemical symmetry\n");
  EXPECT_NE(reported.find("select chemical <chemarray>"), std::string::npos) << reported;
  reported.clear();
  run("select chemical c \"CO\"\n");
  EXPECT_NE(reported.find("not supported"), std::string::npos) << reported;
}

}  // namespace chemselect_test
