// Tests of make pirtal through the command loop: the renumbered R
// columns, the symmetric scaffold settled by SMILES, compounds without the
// scaffold, several matches, automatic labels, the sort command and its
// name check, the syntax and limit errors, and the corpus of a real SAR
// series (rdkit-data).
#include "chem/commands/sartable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "tables/shell/vektable.h"
#include "tests/chem/commands/floatingr1.h"
#include "tests/engine/io/read/chemtablefixture.h"

namespace sartable_test {

class SarTableTest : public chemtablefixture::ChemTableReaderTest {
protected:
  // Compounds from SMILES lines as table t, the scaffold as table S.
  void load(const std::string& compounds, const std::string& scaffold) {
    file("t.smi", compounds);
    file("s.smi", scaffold + " scaffold\n");
    run("read smiles \"t.smi\" name=\"t\"\nread smiles \"s.smi\" name=\"S\"\n");
    ASSERT_NE(table("t"), nullptr) << reported;
    ASSERT_NE(table("S"), nullptr) << reported;
  }
  // The cells of a chemical column as unique SMILES ("" for an empty
  // cell), joined by "|"; "no column" without it.
  std::string smiles(const char* name, const char* col) {
    const S_VATB* t = table(name);
    for (int k = 0; t && k < t->nCol; k++) {
      const S_VAPTAY* v = static_cast<const S_VAPTAY*>(t->tb[k]);
      const char* dot = std::strchr(v->name, '.');
      if (t->tbty[k] != WD_PARRAYCONST || std::strcmp(dot ? dot + 1 : v->name, col) != 0) continue;
      std::string s;
      for (int i = 0; i < t->nRow; i++) {
        ChemicalData* c = static_cast<ChemicalData*>(v->pt[i]);
        s += (i ? "|" : "") + std::string(c && c->nAtoms() ? c->smiles(2, -1).c_str() : "");
      }
      return s;
    }
    return "no column";
  }
  std::string labels(const char* name) {
    const S_VATB* t = table(name);
    if (!t || !t->rowex) return "none";
    std::string s;
    for (int i = 0; i < t->nRow; i++)
      s += (i ? " " : "") + std::to_string(static_cast<const S_ROW_EX*>(t->rowex)[i].label);
    return s;
  }
};

TEST_F(SarTableTest, LabelsAreRenumberedInLabelOrder) {
  load("Clc1ccc(C)nc1 a\nc1ccncc1 b\nCC a2\n", "[R5]c1ccc([R3])nc1");
  run("make pirtal t S.mol name=\"sar\"\n");
  std::string s = shape("sar");
  EXPECT_EQ(s.substr(0, s.find(" NAME_")), "3: R1:P R2:P B:S") << s << reported;
  // The sorted codes put the old R3 first: it is R1 now.
  EXPECT_EQ(smiles("sar", "R1"), "[C*]|[H*]|") << reported;
  EXPECT_EQ(smiles("sar", "R2"), "[Cl*]|[H*]|");
  EXPECT_NE(printed.find("  Warning> 1 compounds were skipped in decomposition. (no scaffold match)"),
            std::string::npos)
      << printed;
  const S_VATB* t = table("sar");
  ASSERT_NE(t, nullptr);
  EXPECT_NE(VekTable(const_cast<S_VATB*>(t)).getSHeader(KivString("scaffold"), KivString("")).find(KivString("R1")),
            -1);
}

TEST_F(SarTableTest, TwoLabelsOfOneNumberBecomeTwoColumns) {
  load("Clc1ccc(C)nc1 a\nClc1ccc(CC)nc1 b\n", "[R1]c1ccc([R1])nc1");
  run("make pirtal t S.mol name=\"sar\"\n");
  std::string s = shape("sar");
  EXPECT_EQ(s.substr(0, s.find(" NAME_")), "2: R1:P R2:P B:S") << s << reported;
  EXPECT_EQ(smiles("sar", "R1"), "[Cl*]|[Cl*]");
  // Above the scaffold's own highest number a column of one substituent
  // says nothing and is dropped.
  file("u.smi", "Clc1ccc(C)nc1 a\n");
  run("read smiles \"u.smi\" name=\"u\"\nmake pirtal u S.mol name=\"one\"\n");
  s = shape("one");
  EXPECT_EQ(s.substr(0, s.find(" NAME_")), "1: R1:P B:S") << s << reported;
}

TEST_F(SarTableTest, SymmetricScaffoldGivesOneRowWhateverTheAtomOrder) {
  load("Cc1ccc(Cl)cc1 a\nClc1ccc(C)cc1 b\n", "[R1]c1ccc([R2])cc1");
  run("make pirtal t S.mol name=\"sar\"\n");
  std::string r1 = smiles("sar", "R1"), r2 = smiles("sar", "R2");
  ASSERT_EQ(r1.find('|') != std::string::npos, true) << r1 << reported;
  EXPECT_EQ(r1.substr(0, r1.find('|')), r1.substr(r1.find('|') + 1)) << r1;
  EXPECT_EQ(r2.substr(0, r2.find('|')), r2.substr(r2.find('|') + 1)) << r2;
  // The arrangement with the smallest SMILES list over the R atoms.
  EXPECT_EQ(r1.substr(0, r1.find('|')), "[C*]") << r1;
}

TEST_F(SarTableTest, FloatingLabelGivesARowPerSubstituent) {
  file("float.mol", floatingr1::kFloatingR1);
  file("t.smi", "Cc1ccc(Cl)cc1 a\nBrc1ccccc1 b\n");
  run("read smiles \"t.smi\" name=\"t\"\nread table mol \"float.mol\" name=\"S\"\nmake pirtal t S.mol name=\"sar\"\n");
  EXPECT_EQ(smiles("sar", "R1"), "[C*]|[Cl*]|[Br*]") << reported;
  EXPECT_EQ(cells("sar", "B"), "a|a|b");
}

TEST_F(SarTableTest, SeveralMatchesAreHighlightedUnlessAll) {
  load("c1ccccc1Cc1ccccc1 a\nCc1ccccc1 b\n", "[R1]c1ccccc1");
  run("make pirtal t S.mol name=\"sar\"\n");
  EXPECT_EQ(labels("sar").substr(0, 1), "1") << reported;
  EXPECT_NE(printed.find("  Warning> 1 compounds has mutiple matches. (see highlighted rows in the result)"),
            std::string::npos)
      << printed;
  run("make pirtal t S.mol name=\"sar2\" all\n");
  EXPECT_EQ(labels("sar2"), "none");
  EXPECT_EQ(printed.find("mutiple"), std::string::npos) << printed;
}

TEST_F(SarTableTest, SourceColumnsFollowTheRowsAndAppendAddsTheCompounds) {
  load("Clc1ccccc1 a 1\nBrc1ccccc1 b 2\n", "[R1]c1ccccc1");
  run("make pirtal t S.mol name=\"sar\" append\n");
  std::string s = shape("sar");
  EXPECT_NE(s.find(" mol:P"), std::string::npos) << s << reported;
  EXPECT_EQ(smiles("sar", "R1"), "[Cl*]|[Br*]");
}

TEST_F(SarTableTest, SortIsQueuedWithTheKeptColumns) {
  load("Ic1ccccc1 a\nClc1ccccc1 b\nBrc1ccccc1 c\n", "[R1]c1ccccc1");
  run("make pirtal t S.mol name=\"sar\" sort\n");
  EXPECT_EQ(smiles("sar", "R1"), "[Br*]|[Cl*]|[I*]") << reported;
  // A name that could carry a second command is refused before any queueing.
  run("make pirtal t S.mol sort name=\"q;print 'X'\"\n");
  EXPECT_NE(reported.find("[3989]"), std::string::npos) << reported;
  EXPECT_EQ(printed.find("X\n"), std::string::npos) << printed;
}

TEST_F(SarTableTest, AutomaticLabelsKeepOnlyTheVaryingPositions) {
  load("Clc1ccccc1 a\nc1ccccc1 b\nBrc1ccccc1 c\n", "c1ccccc1");
  run("make pirtal t S.mol name=\"sar\" auto sort\n");
  std::string s = shape("sar");
  EXPECT_EQ(s.substr(0, s.find(" NAME_")), "3: R1:P B:S") << s << reported;
  // The bare scaffold is decomposed without the added labels: the
  // placeholder stands in every column, and the compound counts as skipped.
  EXPECT_EQ(smiles("sar", "R1"), "[Br*]|[Cl*]|[H*]") << reported;
  EXPECT_NE(printed.find("  Warning> 1 compounds were skipped"), std::string::npos) << printed;
  // Only the kept label stays on the stored scaffold.
  KivString scaffold = VekTable(table("sar")).getSHeader(KivString("scaffold"), KivString(""));
  EXPECT_NE(scaffold.find(KivString("M  RGP  1")), -1) << scaffold.c_str();
}

TEST_F(SarTableTest, ArgumentErrors) {
  load("Clc1ccccc1 a\n", "ClC(Cl)(Cl)Cl");
  struct Case {
    const char* command;
    const char* reported;
  };
  const Case cases[] = {
      {"make pirtal t\n", "make pirtal {<T_chemTable>|<X_chemArray>} <X_scaffold> [name=<s_sarTable>] [auto] [only]"},
      {"make pirtal t S.mol auto\n", "No R-group atoms found in the scaffold"},
  };
  for (const Case& c : cases) {
    run(c.command);
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.command << reported;
  }
}

TEST_F(SarTableTest, MoreThanNineteenLabelsAreRefused) {
  std::string scaffold = "C";
  for (int i = 0; i < 10; i++) scaffold += "C([R1])([R2])";
  load("CC a\n", scaffold);
  run("make pirtal t S.mol\n");
  EXPECT_NE(reported.find("at most 19"), std::string::npos) << reported;
}

TEST_F(SarTableTest, RealSeriesMatchesThePeer) {
  const char* dir = "/usr/share/RDKit/Contrib/FreeWilson/data/";
  std::ifstream smi(std::string(dir) + "CHEMBL2321810.smi"), mol(std::string(dir) + "CHEMBL2321810_scaffold.mol");
  ASSERT_TRUE(smi && mol) << "CHEMBL2321810 files missing: install the package rdkit-data";
  std::stringstream a, b;
  a << smi.rdbuf();
  b << mol.rdbuf();
  file("c.smi", a.str());
  file("s.mol", b.str());
  run("read smiles \"c.smi\" name=\"t\"\nread table mol \"s.mol\" name=\"S\"\nmake pirtal t S.mol name=\"sar\"\n");
  std::string s = shape("sar");
  EXPECT_EQ(s.substr(0, s.find(" NAME_")).substr(s.find(':')), ": R1:P R2:P R3:P B:I") << s << reported;
  size_t at = printed.find("  Warning> ");
  ASSERT_NE(at, std::string::npos) << printed;
  int skipped = std::atoi(printed.c_str() + at + 11);
  // The peer leaves 389 compounds unmatched.
  EXPECT_NEAR(skipped, 389, 389 * 0.15) << reported;
  const int peer[3] = {73, 445, 2};
  for (int k = 0; k < 3; k++) {
    std::string col = "R" + std::to_string(k + 1), cells = smiles("sar", col.c_str());
    std::set<std::string> distinct;
    std::stringstream in(cells);
    for (std::string v; std::getline(in, v, '|');)
      if (!v.empty()) distinct.insert(v);
    EXPECT_NEAR(int(distinct.size()), peer[k], peer[k] * 0.15 + 1) << col;
  }
  EXPECT_GE(table("sar")->nRow, 1017);
}

}  // namespace sartable_test
