// Tests of select chemical through the command loop: the symmetry mode
// (largest symmetric fragment, by multiplicity, one row by index=), off
// removing every mark, inverse flipping the atom marks, a missing array;
// the pattern mode (first or every match, append, off, index=, a query
// chemical), the filter mode, painting and its colour forms, and parse
// errors.
#include <gtest/gtest.h>

#include <string>

#include "chem/model/chemdata.h"
#include "engine/forcefield/energy/colortable.h"
#include "engine/io/write/colorlookup.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "tests/chem/shell/atomsfixture.h"
#include "tests/engine/testshell.h"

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
}

class ChemSelectPattern : public ChemSelect {
protected:
  void SetUp() override {
    ChemSelect::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    // Nitrobenzene, 1,3-dinitrobenzene and toluene.
    testshell::writeFile(home + "/n.smi",
                         "c1ccccc1[N+](=O)[O-]\n[O-][N+](=O)c1cccc([N+](=O)[O-])c1\nCc1ccccc1\n");
    run(("read smiles \"" + home + "/n.smi\" name=\"n\"\n").c_str());
  }
  const S_VAPTAY* rows() {
    int type = 0;
    return static_cast<const S_VAPTAY*>(fnimnaValue("n.mol", &type));
  }
  // "atoms/bonds" marked in each row, comma-separated.
  std::string marked() {
    const S_VAPTAY* p = rows();
    if (!p) return "none";
    std::string out;
    for (int r = 0; r < p->size; r++) {
      const ChemicalData* c = static_cast<const ChemicalData*>(p->pt[r]);
      int a = 0, b = 0;
      for (int i = 0; c && i < c->nAtoms(); i++) a += (c->atom(i).flags & AT_MARKED) ? 1 : 0;
      for (int i = 0; c && i < c->nBonds(); i++) b += (c->bond(i).flags & BO_MARKED) ? 1 : 0;
      out += (r ? "," : "") + std::to_string(a) + "/" + std::to_string(b);
    }
    return out;
  }
  // The colours of the first row's atoms that have one, "r g b" joined by
  // "|"; "" when none has.
  std::string colours() {
    const ChemicalData* c = static_cast<const ChemicalData*>(rows()->pt[0]);
    std::string out;
    for (int i = 0; i < c->atomKr.size(); i++) {
      const S_KIV_AT_KR& k = c->atomKr[i];
      if (!k.bytes[3]) continue;
      out += (out.empty() ? "" : "|") + std::to_string(k.bytes[0]) + " " + std::to_string(k.bytes[1]) + " " +
             std::to_string(k.bytes[2]);
    }
    return out;
  }
};

TEST_F(ChemSelectPattern, PatternModes) {
  testshell::writeFile(home + "/q.smi", "[N+](=O)[O-]\n");
  run(("read smiles \"" + home + "/q.smi\" name=\"q\"\n").c_str());
  struct Case {
    const char* command;
    const char* marked;
  };
  const Case cases[] = {
      {"select chemical n.mol \"[N+](=O)[O-]\" all\n", "3/2,6/4,0/0"},
      {"select chemical n.mol \"[N+](=O)[O-]\"\n", "3/2,3/4,0/0"},
      // Bond marks stay through a reset; atom marks go.
      {"select chemical n.mol \"c1ccccc1\"\n", "6/8,6/10,6/6"},
      {"select chemical n.mol off\n", "0/0,0/0,0/0"},
      {"select chemical n.mol \"[N+](=O)[O-]\" all\n", "3/2,6/4,0/0"},
      {"select chemical n.mol \"[CH3]\" append\n", "3/2,6/4,1/0"},
      {"select chemical n.mol \"[O-]\" all off\n", "2/2,4/4,1/0"},
      {"select chemical n.mol off\n", "0/0,0/0,0/0"},
      {"select chemical n.mol \"[N+](=O)[O-]\" all index=2\n", "0/0,6/4,0/0"},
      {"select chemical n.mol inverse\n", "9/0,6/4,7/0"},
      {"select chemical n.mol off\n", "0/0,0/0,0/0"},
      {"select chemical n.mol q.mol all\n", "3/2,6/4,0/0"},
      {"select chemical n.mol off\n", "0/0,0/0,0/0"},
      {"select chemical n.mol filter=\"Mass > 13\"\n", "3/0,6/0,0/0"},
      {"select chemical n.mol filter=\"Mass > 15\" off append\n", "1/0,2/0,0/0"},
  };
  for (const Case& k : cases) {
    run(k.command);
    EXPECT_EQ(marked(), k.marked) << k.command << reported;
  }
}

TEST_F(ChemSelectPattern, PaintingUnmarks) {
  struct Case {
    const char* command;
    const char* colours;
  };
  const Case cases[] = {
      {"select chemical n.mol \"[O-]\" color=\"#ff8000\"\n", "255 128 0"},
      // Another length after # paints black; a new colour pass clears the old.
      {"select chemical n.mol \"[N+]\" color=\"#ff80\"\n", "0 0 0"},
      {"select chemical n.mol \"[N+]\" color={0,255,0}\n", "0 255 0"},
      {"select chemical n.mol \"[N+]\" color=\"red\"\n", "255 0 0"},
      {"select chemical n.mol \"[N+]\" color={0,255,0}\n", "0 255 0"},
      {"select chemical n.mol \"[N+]\" color=\"#00ff00\" append\n", "0 255 0"},
      {"select chemical n.mol \"[O-]\" color=\"#0000ff\" append\n", "0 255 0|0 0 255"},
      {"select chemical n.mol off\n", ""},
  };
  for (const Case& k : cases) {
    run(k.command);
    EXPECT_EQ(colours(), k.colours) << k.command << reported;
    EXPECT_EQ(marked().substr(0, 2), "0/") << k.command;
  }
  // An undefined word names a palette colour, as the palette holds it.
  run("select chemical n.mol \"[N+]\" color=yellow\n");
  const S_KRCD* yellow = fukrna(vkfnkr("yellow"));
  ASSERT_NE(yellow, nullptr);
  EXPECT_EQ(colours(), std::to_string(int(255 * yellow->r)) + " " + std::to_string(int(255 * yellow->g)) + " " +
                           std::to_string(int(255 * yellow->b)))
      << reported;
}

TEST_F(ChemSelectPattern, ParseErrors) {
  run("select chemical n.mol \"[N+](=O)[O-]\" all\n");
  const std::string before = marked();
  run("select chemical n.mol \"C((((\"\n");
  EXPECT_NE(reported.find("Error in smarts: '"), std::string::npos) << reported;
  run("select chemical n.mol filter=\"Weight() > 3\"\n");
  EXPECT_NE(reported.find("in filter expression: "), std::string::npos) << reported;
  EXPECT_EQ(marked(), before);
}

}  // namespace chemselect_test
