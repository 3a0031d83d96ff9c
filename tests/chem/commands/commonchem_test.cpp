// Tests of find sstructure through the command loop (the common part of
// identical chemicals, of a chemical inside a larger one with its R
// atoms, nothing in common, a null member, heavy mode, the arguments) and
// of unique over the canonical SMILES of an array.
#include "chem/commands/commonchem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemhandles.h"
#include "chem/shell/saltnorm.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/vektable.h"
#include "tests/engine/io/read/chemtablefixture.h"

namespace commonchem_test {

// The number of R-group atoms (codes 121 to 139) of a chemical.
int rAtoms(const ChemicalData* c) {
  int n = 0;
  for (int i = 0; c && i < c->nAtoms(); i++) n += c->atom(i).element() >= 121 && c->atom(i).element() <= 139;
  return n;
}

int heavyAtoms(const ChemicalData* c) { return c ? c->nAtoms() - rAtoms(c) : 0; }

class CommonChemTest : public chemtablefixture::ChemTableReaderTest {
protected:
  // The rows of T_common after find sstructure over the SMILES lines:
  // "heavy+R" per row, "|" between rows; "none" without a table.
  std::string common(const std::string& lines, const char* words = "") {
    file("in.smi", lines);
    run(("read smiles \"in.smi\" name=\"in\"\nfind sstructure in.mol " + std::string(words) + "\n").c_str());
    const S_VATB* t = table("T_common");
    if (!t) return "none";
    const S_VAPTAY* p = VekTable(const_cast<S_VATB*>(t)).findParrayColumnByName("mol", 1);
    if (!p) return "no mol";
    std::string s;
    for (int i = 0; i < p->size; i++) {
      const ChemicalData* c = static_cast<const ChemicalData*>(p->pt[i]);
      s += (i ? "|" : "") + std::to_string(heavyAtoms(c)) + "+" + std::to_string(rAtoms(c));
    }
    return s;
  }
};

TEST_F(CommonChemTest, CommonPartsOfArrays) {
  struct Case {
    const char* what;
    const char* lines;
    const char* words;
    const char* rows;
  };
  const Case cases[] = {
      {"two identical chemicals", "Oc1ccccc1\nOc1ccccc1\n", "", "7+0"},
      {"a chemical inside the other", "c1ccccc1\nCc1ccccc1\n", "", "6+1"},
      {"two attachment points", "c1ccccc1\nCc1ccc(C)cc1\n", "", "6+2"},
      {"nothing in common", "O\nN\n", "", "0+0"},
      {"a null member after the first", "CCCC\nxx(\n", "", ""},
      // In heavy mode the one-neighbour attachment atom becomes the R atom.
      {"heavy mode", "CCCC\nCCCCO\n", "heavy", "3+1"},
  };
  for (const Case& c : cases) {
    run("delete T_common\n");
    EXPECT_EQ(common(c.lines, c.words), c.rows) << c.what << reported;
  }
}

TEST_F(CommonChemTest, WrongArgumentsGiveTheSyntax) {
  file("one.smi", "CCO\n");
  run("read smiles \"one.smi\" name=\"one\"\nfind sstructure one.mol\n");
  EXPECT_NE(reported.find("Syntax:\n  find sstructure <chem> [heavy|fast]"), std::string::npos) << reported;
  EXPECT_EQ(table("T_common"), nullptr);
  run("find sstructure\n");
  EXPECT_NE(reported.find("find sstructure <chem>"), std::string::npos) << reported;
}

TEST_F(CommonChemTest, NameGivesTheTable) {
  file("in.smi", "c1ccccc1\nCc1ccccc1\n");
  run("read smiles \"in.smi\" name=\"in\"\nfind sstructure in.mol name=\"core\"\n");
  EXPECT_EQ(shape("core"), "1: mol:P") << reported;
}

// The first count records of the cdk2 ligands (rdkit-data), hydrogens
// written as atoms.
std::string cdk2Records(int count) {
  std::ifstream in("/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf");
  if (!in) return "";
  std::string out, line;
  for (int n = 0; n < count && std::getline(in, line);) {
    out += line + "\n";
    n += line.rfind("$$$$", 0) == 0 ? 1 : 0;
  }
  return out;
}

TEST_F(CommonChemTest, CdkLigandsShareTheAminopurine) {
  // Heavy atoms of the common part against the peer's (exact bond
  // orders, ring atoms only with ring atoms, as our atom test has it):
  // the first five share 12 (the peer's looser default, aromatic bonds
  // matching single ones, finds 15); with the ligands of more than 29
  // atoms, whose rings are collapsed for the search, the first eight
  // share the 10-atom aminopurine, which a part collapsed to one group
  // atom used to lose; all 47 share no 3 atoms (the peer: 2).
  struct Case {
    int count;
    int heavy;
  };
  const Case cases[] = {{5, 12}, {8, 10}, {47, 0}};
  for (const Case& c : cases) {
    const std::string records = cdk2Records(c.count);
    ASSERT_FALSE(records.empty()) << "cdk2.sdf missing: install the package rdkit-data";
    file("k.sdf", records);
    run("delete T_common\nread table mol \"k.sdf\" name=\"k\"\nfind sstructure k.mol\n");
    const S_VATB* t = table("T_common");
    ASSERT_NE(t, nullptr) << reported;
    const S_VAPTAY* p = VekTable(const_cast<S_VATB*>(t)).findParrayColumnByName("mol", 1);
    ASSERT_TRUE(p && p->size == 1) << c.count << reported;
    const ChemicalData* m = static_cast<const ChemicalData*>(p->pt[0]);
    int heavy = 0;
    for (int i = 0; m && i < m->nAtoms(); i++) heavy += m->atom(i).element() > 1 && m->atom(i).element() < 121;
    EXPECT_EQ(heavy, c.heavy) << c.count << " ligands" << reported;
  }
}

TEST(CommonParts, NoLabelPastR19) {
  // 21 chain atoms each carry a further atom in the second member: R1 to
  // R19 are given, the last two attachment atoms stay unlabelled.
  std::string chain, decorated;
  for (int i = 0; i < 21; i++) chain += "C", decorated += "C(O)";
  ChemicalData* items[2] = {chemical_from_smiles(chain.c_str(), nullptr, 0),
                            chemical_from_smiles(decorated.c_str(), nullptr, 0)};
  GVector<Chemical> out = ChemContainer<ChemicalData*>::MCS(items, 2, 0, 3, 10);
  ASSERT_EQ(out.size(), 1);
  int above = 0;
  for (int i = 0; i < out[0]->nAtoms(); i++) above += out[0]->atom(i).element() > 139;
  EXPECT_EQ(rAtoms(out[0].data()), 19);
  EXPECT_EQ(above, 0);
  EXPECT_EQ(heavyAtoms(out[0].data()), 21);
  for (ChemicalData* c : items) free_chemical(c);
}

std::string uniqueOf(const Chemical& c) {
  char* s = chemical_as_smiles(c.data(), true, false);
  std::string r = s ? s : "";
  std::free(s);
  return r;
}

TEST(UniqueChemicals, CopiesCountedByCanonicalSmiles) {
  const std::vector<const char*> orders[] = {{"c1ccccc1", "c1ccncc1", "C1=CC=CC=C1", "c1ccccc1"},
                                             {"c1ccncc1", "c1ccccc1", "c1ccccc1", "c1ccccc1"}};
  for (const auto& order : orders) {
    GVector<Chemical> items;
    for (const char* s : order) items.append(Chemical(KivString(s), nullptr));
    GVector<int> counts;
    GVector<Chemical> out = ChemContainer<Chemical>::unique(items.data(), items.size(), &counts);
    ASSERT_EQ(out.size(), 2);
    ASSERT_EQ(counts.size(), 2);
    // The groups stand in ascending order of their canonical texts.
    EXPECT_LT(std::string(out[0]->smiles(6, -1).c_str()), std::string(out[1]->smiles(6, -1).c_str()));
    const bool benzeneFirst = uniqueOf(out[0]).find('n') == std::string::npos;
    EXPECT_EQ(counts[benzeneFirst ? 0 : 1], 3);
    EXPECT_EQ(counts[benzeneFirst ? 1 : 0], 1);
  }
  GVector<int> none;
  EXPECT_EQ(ChemContainer<Chemical>::unique(nullptr, 0, &none).size(), 0);
  EXPECT_EQ(none.size(), 0);
}

}  // namespace commonchem_test
