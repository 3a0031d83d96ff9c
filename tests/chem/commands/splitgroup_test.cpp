// Tests of split group through the command loop: the scaffold road (one
// table per R number with its counts and attachment points, the hydrogen
// piece of an empty position, a floating R1 over a ring, simple, the
// prefix, silent replacement, a table name held by another variable, the
// published FreeWilson set against the peer's count) and the fragmenter
// road (distinct products counted, the reactant-count error).
#include "chem/commands/splitgroup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>

#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemhandles.h"
#include "tables/shell/vektable.h"
#include "tests/chem/commands/floatingr1.h"
#include "tests/engine/io/read/chemtablefixture.h"

namespace splitgroup_test {

class SplitGroupTest : public chemtablefixture::ChemTableReaderTest {
protected:
  // Compounds as table c, the scaffold as table S.
  void load(const std::string& compounds, const std::string& scaffold) {
    file("c.smi", compounds);
    file("s.smi", scaffold + "\n");
    run("read smiles \"c.smi\" name=\"c\"\nread smiles \"s.smi\" name=\"S\"\n");
  }
  // The unique SMILES of a chemical column, joined by "|".
  std::string smilesOf(const char* name, const char* col = "mol") {
    const S_VATB* t = table(name);
    const S_VAPTAY* p = t ? VekTable(const_cast<S_VATB*>(t)).findParrayColumnByName(col, 1) : nullptr;
    if (!p) return "no column";
    std::string s;
    for (int i = 0; i < p->size; i++) {
      char* u = chemical_as_smiles(static_cast<ChemicalData*>(p->pt[i]), true, false);
      s += (i ? "|" : "") + std::string(u ? u : "");
      std::free(u);
    }
    return s;
  }
  // Atoms carrying the attachment-point flag over a chemical column.
  int apoFlags(const char* name) {
    const S_VATB* t = table(name);
    const S_VAPTAY* p = t ? VekTable(const_cast<S_VATB*>(t)).findParrayColumnByName("mol", 1) : nullptr;
    int n = 0;
    for (int i = 0; p && i < p->size; i++) {
      const ChemicalData* c = static_cast<const ChemicalData*>(p->pt[i]);
      for (int a = 0; c && a < c->nAtoms(); a++) n += (c->atom(a).flags & AT_APO) ? 1 : 0;
    }
    return n;
  }
};

TEST_F(SplitGroupTest, OneTablePerRNumber) {
  // Ten compounds with a methyl at R1; R2 chlorine, bromine or nothing.
  std::string lines;
  const char* r2[] = {"Cl", "Br", "Cl", "", "Cl", "Br", "", "", "Cl", "Br"};
  for (const char* s : r2) lines += std::string("Cc1ccc(") + (*s ? s : "[H]") + ")cc1\n";
  load(lines, "[R1]c1ccc([R2])cc1");
  run("split group c.mol S.mol\n");
  EXPECT_EQ(shape("R_R1"), "1: mol:P cnt:I n_apo:I") << reported;
  EXPECT_EQ(cells("R_R1", "cnt"), "10");
  EXPECT_EQ(cells("R_R1", "n_apo"), "1");
  EXPECT_EQ(shape("R_R2"), "3: mol:P cnt:I n_apo:I");
  // Every row once, its count the compounds that carry it; the hydrogen of
  // an empty position is a one-atom piece.
  std::string rows;
  const std::string mols = smilesOf("R_R2");
  std::stringstream ms(mols), cs(cells("R_R2", "cnt")), as(cells("R_R2", "n_apo"));
  std::string m, c, a;
  int total = 0;
  while (std::getline(ms, m, '|') && std::getline(cs, c, '|') && std::getline(as, a, '|')) {
    total += std::atoi(c.c_str());
    EXPECT_EQ(a, "1") << m;
    if (m.find("Cl") != std::string::npos) EXPECT_EQ(c, "4") << m;
    else if (m.find("Br") != std::string::npos) EXPECT_EQ(c, "3") << m;
    else EXPECT_EQ(c, "3") << "hydrogen piece " << m;
  }
  EXPECT_EQ(total, 10) << mols;
}

TEST_F(SplitGroupTest, SimplePrefixAndReplacement) {
  load("Cc1ccc(Cl)cc1\nCCc1ccc(Br)cc1\n", "[R1]c1ccc([R2])cc1");
  run("split group c.mol S.mol simple name=\"core\"\n");
  EXPECT_EQ(shape("core_R1"), "2: mol:P cnt:I") << reported;
  EXPECT_EQ(shape("core_R2"), "2: mol:P cnt:I");
  EXPECT_EQ(apoFlags("core_R1") + apoFlags("core_R2"), 0);
  EXPECT_EQ(shape("R_R1"), "none");
  // A second run under the same prefix replaces the tables, no warning.
  file("d.smi", "Oc1ccc(Cl)cc1\n");
  run("read smiles \"d.smi\" name=\"d\"\nsplit group d.mol S.mol name=\"core\"\n");
  EXPECT_EQ(shape("core_R1"), "1: mol:P cnt:I n_apo:I") << reported;
  EXPECT_EQ(reported.find("overwriting"), std::string::npos) << reported;
}

TEST_F(SplitGroupTest, FloatingR1GetsTheHydrogenPlaceholder) {
  file("float.mol", std::string(floatingr1::kFloatingR1) + "$$$$\n");
  file("c.smi", "c1ccccc1\nc1ccccc1\nClc1ccccc1\n");
  run("read smiles \"c.smi\" name=\"c\"\nread table mol \"float.mol\" name=\"F\"\nsplit group c.mol F.mol\n");
  ASSERT_NE(table("R_R1"), nullptr) << reported;
  const std::string mols = smilesOf("R_R1");
  std::stringstream ms(mols), cs(cells("R_R1", "cnt"));
  std::string m, c;
  bool placeholder = false;
  while (std::getline(ms, m, '|') && std::getline(cs, c, '|'))
    if (m.find("Cl") == std::string::npos) {
      placeholder = true;
      EXPECT_EQ(c, "2") << m;
    }
  EXPECT_TRUE(placeholder) << mols;
}

TEST_F(SplitGroupTest, ATableNameHeldByAnotherVariableStops) {
  load("Cc1ccc(Cl)cc1\n", "[R1]c1ccc([R2])cc1");
  run("R_R1 = \"text\"\nsplit group c.mol S.mol\n");
  EXPECT_NE(reported.find("cannot create result table 'R_R1'"), std::string::npos) << reported;
  EXPECT_EQ(table("R_R2"), nullptr);
}

TEST_F(SplitGroupTest, WrongArgumentsGiveTheSyntax) {
  run("split group\n");
  EXPECT_NE(reported.find("Syntax:\n  split group <X_chemarray> {<X_scaffold|s_smarts|R_reactionRules>}"),
            std::string::npos)
      << reported;
}

TEST_F(SplitGroupTest, FreeWilsonSetAgainstThePeer) {
  // The peer decomposes 628 of the 1017 compounds on the scaffold.
  const std::string dir = "/usr/share/RDKit/Contrib/FreeWilson/data/";
  std::ifstream smi(dir + "CHEMBL2321810.smi"), mol(dir + "CHEMBL2321810_scaffold.mol");
  ASSERT_TRUE(smi && mol) << "CHEMBL2321810 files missing: install the package rdkit-data";
  std::stringstream a, b;
  a << smi.rdbuf();
  b << mol.rdbuf();
  file("c.smi", a.str());
  file("s.mol", b.str() + "$$$$\n");
  run("read smiles \"c.smi\" name=\"c\"\nread table mol \"s.mol\" name=\"S\"\nsplit group c.mol S.mol\n");
  for (const char* name : {"R_R1", "R_R3", "R_R10"}) {
    std::stringstream cs(cells(name, "cnt"));
    std::string c;
    int total = 0;
    while (std::getline(cs, c, '|')) total += std::atoi(c.c_str());
    EXPECT_NEAR(total, 628, 628 * 0.15) << name << reported;
  }
}

TEST_F(SplitGroupTest, FragmenterCountsDistinctProducts) {
  Reaction hydrolysis, coupling;
  ASSERT_TRUE(hydrolysis.fromSmiles(KivString("[R1]C(=O)N[R2]>>[R1]C(=O)O.[R2]N"), nullptr, true));
  ASSERT_TRUE(coupling.fromSmiles(KivString("[R1]C(=O)O.[R2]N>>[R1]C(=O)N[R2]"), nullptr, true));
  file("h.rxn", hydrolysis.asString().c_str());
  file("k.rxn", coupling.asString().c_str());
  file("c.smi", "CC(=O)NC\nCC(=O)Nc1ccccc1\nCC(=O)NC\n");
  run("read smiles \"c.smi\" name=\"c\"\nread reaction \"h.rxn\" name=\"H\"\nread reaction \"k.rxn\" name=\"K\"\n");
  run("split group c.mol H.rxn name=\"pieces\"\n");
  EXPECT_EQ(shape("pieces"), "3: mol:P cnt:I") << reported;
  std::stringstream cs(cells("pieces", "cnt"));
  std::string c;
  int total = 0;
  while (std::getline(cs, c, '|')) total += std::atoi(c.c_str());
  EXPECT_EQ(total, 6) << smilesOf("pieces") << " " << cells("pieces", "cnt");
  EXPECT_NE(std::string(printed).find("  Info> 3 number of compounds were stored into 'pieces'\n"), std::string::npos)
      << printed;
  // The compounds are left as they were.
  EXPECT_EQ(cells("c", "mol"), "#5|#10|#5");

  run("split group c.mol K.rxn\n");
  EXPECT_NE(reported.find("Reaction number 1 has 2 reactants for input. Only one is allowed for fragmenter"),
            std::string::npos)
      << reported;
  EXPECT_EQ(table("fragments"), nullptr);
}

}  // namespace splitgroup_test
