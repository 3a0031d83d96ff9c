// The ligand interaction plot: contacts of receptor residues with the
// ligand molecule become sites of its chemical in the table "ligplot".
// A small ligand and receptor written as PDB text in the test's home put
// residues at squared distances 10.0 and 10.01, near a ligand hydrogen
// only, near by a receptor hydrogen only, and two on one ligand atom; the
// ligand of 1hpv (pymol-data) checks the contacts of a real complex.
#include "chem/shell/ligplot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "base/values/kivstring.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemrecords.h"
#include "engine/objects/model/objdelete.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace ligplot_test {

const char kHpv[] = "/usr/share/pymol/data/tut/1hpv.pdb";

// An ATOM record (a HETATM one with het): the reader makes each het
// residue a molecule of its own.
std::string atom(int serial, const char* name, const char* res, int resNo, double x, double y, double z,
                 const char* element, bool het = false) {
  char line[96];
  std::snprintf(line, sizeof line, "%-6s%5d %-4s %3s A%4d    %8.3f%8.3f%8.3f  1.00  0.00          %2s\n",
                het ? "HETATM" : "ATOM", serial, name, res, resNo, x, y, z, element);
  return line;
}

// Ligand: C1 at the origin, C2 1.5 along x, a hydrogen 1.0 the other way.
std::string ligandPdb() {
  return atom(1, " C1", "LIG", 1, 0, 0, 0, "C", true) + atom(2, " C2", "LIG", 1, 1.5, 0, 0, "C", true) +
         atom(3, " H1", "LIG", 1, -1.0, 0, 0, "H", true) + "END\n";
}

// Receptor residues, in order: ALA at squared distance 10 from C1 (5 from
// the ligand hydrogen, which does not count); GLY at 10.01 from C2; SER
// whose hydrogen is 9 from C2 (its oxygen far off); THR at 6.25 from C2.
std::string receptorPdb() {
  return atom(1, " CA", "ALA", 1, -3, -1, 0, "C") + atom(2, " CA", "GLY", 2, 4.5, 1, 0.1, "C") +
         atom(3, " OG", "SER", 3, 1.5, 12, 0, "O") + atom(4, " HG", "SER", 3, 1.5, 0, 3, "H") +
         atom(5, " CA", "THR", 4, 1.5, 0, -2.5, "C") + "END\n";
}

class LigPlotTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
  void TearDown() override {
    if (sh) {
      while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
      run("LIGAND.selection = \"\"\nLIGAND.receptor = \"\"\n");
    }
    ScriptTest::TearDown();
  }
  void readSmall() {
    testshell::writeFile(home + "/lig.pdb", ligandPdb());
    testshell::writeFile(home + "/rec.pdb", receptorPdb());
    run(("read pdb \"" + home + "/lig.pdb\" name=\"L\"\n").c_str());
    run(("read pdb \"" + home + "/rec.pdb\" name=\"R\"\n").c_str());
    ASSERT_NE(named("L"), nullptr) << reported;
    ASSERT_NE(named("R"), nullptr) << reported;
  }
  static S_OB* named(const char* name) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if (!std::strcmp(ob->name, name)) return ob;
    return nullptr;
  }
  static S_VATB* plotTable() {
    int index = -1;
    if (fnimna("ligplot", &index) != WD_TABLE) return nullptr;
    return &sh->vatb[index];
  }
  // "atom:text" of every site of the plot table's chemical, joined by "|".
  static std::string sites() {
    S_VATB* t = plotTable();
    if (!t || t->nRow != 1 || t->nCol != 1) return "<no table>";
    const S_VAPTAY* column = static_cast<const S_VAPTAY*>(t->tb[0]);
    if (std::strcmp(column->name, "ligplot.mol") || column->size != 1) return "<no mol column>";
    return describe(static_cast<const ChemicalData*>(column->pt[0]));
  }
  static std::string describe(const ChemicalData* d) {
    if (!d) return "<no chemical>";
    std::string s;
    for (int i = 0; d->texts && i < d->texts->count; i++) {
      const S_TEXT_ENTRY& e = (*d->texts)[i];
      if (!s.empty()) s += "|";
      const int at = e.atoms.size() == 1 ? e.atoms[0] : -1;
      const bool on = at >= 0 && at < d->nAtoms() && d->atom(at).x == e.x && d->atom(at).y == e.y;
      s += std::to_string(at) + (on ? "@" : "") + ":" + e.text.c_str();
    }
    return s;
  }
};

// The ligand and receptor texts name objects L (the ligand above), H (two
// hydrogens only), R (the receptor above) and R2 (one residue at squared
// distance 4 from C1), read in that order. Sites read "atom:text", the
// atom the chemical's and "@" when the site lies on it.
TEST_F(LigPlotTest, SitesByLigandAndReceptor) {
  readSmall();
  testshell::writeFile(home + "/h.pdb", atom(1, " H1", "HYD", 1, 0, 0, 0, "H", true) +
                                            atom(2, " H2", "HYD", 1, 0.74, 0, 0, "H", true) + "END\n");
  testshell::writeFile(home + "/r2.pdb", atom(1, " CA", "VAL", 7, 0, 2, 0, "C") + "END\n");
  run(("read pdb \"" + home + "/h.pdb\" name=\"H\"\n").c_str());
  run(("read pdb \"" + home + "/r2.pdb\" name=\"R2\"\n").c_str());
  ASSERT_NE(named("H"), nullptr) << reported;
  ASSERT_NE(named("R2"), nullptr) << reported;
  const char* const full = "0@:_SITE_;;ala;;;;7.;;|1@:_SITE_;;ser;;;;6.3;;|1@:_SITE_;;thr;;;;4.375;;";
  struct {
    const char* ligand;
    const char* receptor;
    int made;
    const char* sites;
  } cases[] = {
      // ALA at exactly 10.0 counts, GLY at 10.01 does not; the ligand's
      // hydrogen is not a partner, the receptor's is; SER and THR share C2.
      {"a_L.", "a_R.", 1, full},
      {"a_L.alig", "a_R.", 1, full},
      {"a_H.", "a_R.", 1, ""},
      {"a_L.", "a_R2.", 1, "0@:_SITE_;;val;;;;2.8;;"},
      // Receptor objects in shell order, the first alone.
      {"a_L.", "a_R2,R.", 1, full},
      {"", "a_R.", 0, "<no table>"},
      {"a_L.nosuch", "a_R.", 0, "<no table>"},
      {"a_L.", "", 0, "<no table>"},
      {"a_L.", "a_nosuch.", 0, "<no table>"},
  };
  for (const auto& c : cases) {
    run((std::string("LIGAND.selection = \"") + c.ligand + "\"\nLIGAND.receptor = \"" + c.receptor + "\"\n").c_str());
    EXPECT_EQ(vkMakeLigPlot(), c.made) << c.ligand << " " << c.receptor;
    EXPECT_EQ(sites(), c.sites) << c.ligand << " " << c.receptor;
    if (plotTable()) run("delete ligplot\n");
    EXPECT_EQ(plotTable(), nullptr) << reported;
  }
  // A second plot replaces the table of the first.
  run("LIGAND.selection = \"a_L.\"\nLIGAND.receptor = \"a_R2.\"\n");
  EXPECT_EQ(vkMakeLigPlot(), 1);
  run("LIGAND.receptor = \"a_R.\"\n");
  EXPECT_EQ(vkMakeLigPlot(), 1);
  EXPECT_EQ(sites(), full);
}

TEST_F(LigPlotTest, EmptyShellMakesNoTable) {
  run("LIGAND.selection = \"a_L.\"\nLIGAND.receptor = \"a_R.\"\n");
  ASSERT_EQ(sh->firstObject, nullptr);
  EXPECT_EQ(vkMakeLigPlot(), 0);
  EXPECT_EQ(plotTable(), nullptr);
}

// The nearest atom by residue, asked directly: the first of equal
// distances wins, and a residue without atoms or a ligand without heavy
// atoms gives no atom.
TEST_F(LigPlotTest, ClosestAtom) {
  readSmall();
  S_ML* ligand = named("L")->firstMol;
  S_RE* ala = named("R")->firstMol->firstRes;
  S_AT* nearest = nullptr;
  EXPECT_EQ(findClosestAtom(ala, ligand, &nearest), 10.0);
  ASSERT_NE(nearest, nullptr);
  EXPECT_STREQ(nearest->name, "c1");
  S_RE* gly = ala->next;
  ASSERT_NE(gly, nullptr);
  EXPECT_FLOAT_EQ(static_cast<float>(findClosestAtom(gly, ligand, &nearest)), 10.01f);
  EXPECT_STREQ(nearest->name, "c2");
  // Midway between C1 and C2: both at 0.5625, C1 first.
  S_AT* ca = gly->firstAtom;
  ca->x = 0.75, ca->y = 0, ca->z = 0;
  EXPECT_EQ(findClosestAtom(gly, ligand, &nearest), 0.5625);
  EXPECT_STREQ(nearest->name, "c1");
  S_RE empty = *gly;
  empty.firstAtom = nullptr;
  nearest = ca;
  EXPECT_EQ(findClosestAtom(&empty, ligand, &nearest), 3.4028234663852886e38);
  EXPECT_EQ(nearest, nullptr);
}

// 1hpv's ligand 478 against the whole complex: the residues within a
// squared distance of 10 (counted independently from the file's
// coordinates) are ASP 25 of both chains, ASP 30 and GLY 49 of chain B,
// the ligand's own residue and two waters.
TEST_F(LigPlotTest, LigandOf1hpv) {
  struct stat st;
  ASSERT_EQ(stat(kHpv, &st), 0) << kHpv << " is missing: install the Debian package pymol-data";
  run((std::string("read pdb \"") + kHpv + "\"\n").c_str());
  ASSERT_NE(named("1hpv"), nullptr) << reported;
  run("LIGAND.selection = \"a_1hpv.m478\"\nLIGAND.receptor = \"a_1hpv.\"\n");
  ASSERT_EQ(vkMakeLigPlot(), 1);
  EXPECT_EQ(sites(),
            "30@:_SITE_;;asp;;;;4.664162;;|30@:_SITE_;;asp;;;;4.94942;;|27@:_SITE_;;asp;;;;6.934478;;|"
            "32@:_SITE_;;gly;;;;6.66657;;|0@:_SITE_;;478;;;;0.;;|32@:_SITE_;;hoh;;;;5.369529;;|"
            "20@:_SITE_;;hoh;;;;6.663948;;");
}

}  // namespace ligplot_test
