// Tests of set bond topology, chiral and vector through the command loop
// on the capped alanine of tests/data/mol2 (CC(=O)NC(C)C(=O)NC with its
// hydrogens): the amide bonds typed from a SMILES template, a template
// that agrees everywhere, a template larger than the selection, a charged
// nitrogen whose hydrogens are rebuilt (and removed again), atom names
// from a chemical array cut to four characters, the failures, and wedges
// drawn on a flattened chemical.
#include "chem/commands/bondtopo.h"

#include <gtest/gtest.h>

#include <string>

#include "chem/model/chemdata.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // residueAtoms
#include "engine/shell/interp/vkshell.h"
#include "tables/shell/vektable.h"
#include "tests/engine/io/read/chemtablefixture.h"
#include "tests/sourcedir.h"

namespace bondtopo_test {

const char kCapped[] = "CC(=O)NC(C)C(=O)NC";

std::string report(int bonds, int charges, int names, int hydrogens, const char* way) {
  return " Info> " + std::to_string(bonds) + " bonds, " + std::to_string(charges) + " formal charges, " +
         std::to_string(names) + " atom names were set. " + std::to_string(hydrogens) + " hydrogens were " + way +
         "\n";
}

class BondTopologyTest : public chemtablefixture::ChemTableReaderTest {
protected:
  void SetUp() override {
    ChemTableReaderTest::SetUp();
    if (HasFatalFailure()) return;
    run(("read mol2 \"" + testsource::sourceDir() + "/tests/data/mol2/" + fixture() + "\"\n").c_str());
    ASSERT_NE(sh->firstObject, nullptr) << reported;
  }
  virtual const char* fixture() const { return "ace_ala_nme.mol2"; }
  template <class F>
  void eachAtom(F f) {
    for (S_ML* ml = sh->firstObject->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next)
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) f(a);
  }
  int atoms() {
    int n = 0;
    eachAtom([&](S_AT*) { n++; });
    return n;
  }
  int charge() {
    int q = 0;
    eachAtom([&](S_AT* a) { q += a->fcharge12; });
    return q;
  }
  std::string names() {
    std::string s;
    eachAtom([&](S_AT* a) {
      if (a->name[0] != 'h') s += std::string(s.empty() ? "" : " ") + a->name;
    });
    return s;
  }
  void topology(const std::string& words) { run(("set bond topology a_ " + words + "\n").c_str()); }
};

TEST_F(BondTopologyTest, AnAgreeingTemplateChangesNothing) {
  topology(std::string("\"") + kCapped + "\"");
  // The two amide bonds of the file become plain single bonds.
  EXPECT_NE(printed.find(report(2, 0, 0, 0, "added")), std::string::npos) << printed << reported;
  const std::string before = names();
  topology(std::string("\"") + kCapped + "\"");
  EXPECT_NE(printed.find(report(0, 0, 0, 0, "added")), std::string::npos) << printed << reported;
  EXPECT_EQ(names(), before);
  EXPECT_EQ(atoms(), 22);
}

TEST_F(BondTopologyTest, ChargedNitrogenGetsItsHydrogensRebuilt) {
  topology(std::string("\"") + kCapped + "\"");
  topology("\"CC(=O)NC(C)C(=O)[NH2+]C\"");
  EXPECT_NE(printed.find(report(0, 1, 0, 1, "added")), std::string::npos) << printed << reported;
  EXPECT_EQ(atoms(), 23);
  EXPECT_EQ(charge(), 12);
  topology(std::string("\"") + kCapped + "\"");
  EXPECT_NE(printed.find(report(0, 1, 0, 1, "removed")), std::string::npos) << printed << reported;
  EXPECT_EQ(atoms(), 22);
  EXPECT_EQ(charge(), 0);
}

TEST_F(BondTopologyTest, ALargerTemplateStillTransfers) {
  // The selection is the substructure: the template has a longer tail.
  topology("\"CC(=O)NC(C)C(=O)[NH2+]CCCC\"");
  EXPECT_NE(printed.find(report(2, 1, 0, 1, "added")), std::string::npos) << printed << reported;
  EXPECT_EQ(charge(), 12);
}

TEST_F(BondTopologyTest, LabelTakesNamesCutToFourCharacters) {
  file("p.smi", std::string(kCapped) + "\n");
  run("read smiles \"p.smi\" name=\"p\"\n");
  S_VATB* t = table("p");
  ASSERT_NE(t, nullptr);
  ChemicalData* c = static_cast<ChemicalData*>(VekTable(t).findParrayColumnByName("mol", 1)->pt[0]);
  // Every atom named but the first, by its element (the engine's hydrogen
  // count reads it) and its number; the fifth character goes.
  for (int i = 1; i < c->nAtoms(); i++) {
    const std::string symbol = c->atom(i).element() == EL_C ? "c" : c->atom(i).element() == EL_N ? "n" : "o";
    c->atom(i).text = KivString((symbol + std::to_string(i) + "xyzw").c_str());
  }
  topology("p.mol label");
  EXPECT_NE(printed.find(report(2, 0, 9, 0, "added")), std::string::npos) << printed << reported;
  EXPECT_NE(reported.find("empty atom name for atom 1 in pattern\n"), std::string::npos) << reported;
  EXPECT_EQ(names(), "c1 c1xy o2xy n3xy c4xy c5xy c6xy o7xy n8xy c9xy");
}

TEST_F(BondTopologyTest, FailuresStopBeforeAnyChange) {
  const struct {
    const char* words;
    const char* error;
  } cases[] = {
      {"\"c1ccccc1\"", "no matching atoms found"},
      {"\"\"", "no matching atoms found"},
      {"\"C((((\"", "in smiles string: '"},
      {"", "set bond topology <as_> [<s_smiles>|<chem1> [label (atom-names transfer)]]"},
  };
  for (const auto& c : cases) {
    topology(c.words);
    EXPECT_NE(reported.find(c.error), std::string::npos) << c.words << reported;
    EXPECT_EQ(atoms(), 22);
  }
  run("set bond topology\nset bond vector\nset bond chiral\n");
  EXPECT_NE(reported.find("\n  set bond topology <as_>"), std::string::npos) << reported;
  EXPECT_NE(reported.find("\n  set bond vector os_\n"), std::string::npos) << reported;
  EXPECT_NE(reported.find("\n  set bond chiral <chemarray>"), std::string::npos) << reported;
}

TEST_F(BondTopologyTest, ChiralDrawsWedgesOnFlatCentres) {
  file("w.smi", "F[C@H](Cl)Br\nCCO\nCC\n");
  run("read smiles \"w.smi\" name=\"w\"\nmake flat w.mol\n");
  S_VAPTAY* p = VekTable(table("w")).findParrayColumnByName("mol", 1);
  ASSERT_NE(p, nullptr);
  // The third row is emptied of its atoms: it is passed over.
  ChemicalData* empty = static_cast<ChemicalData*>(p->pt[2]);
  for (int i = 0; i < empty->nAtoms(); i++) empty->atom(i).flags |= AT_MARKED;
  empty->delete_aselection(AT_MARKED);
  ASSERT_EQ(empty->nAtoms(), 0);
  run("set bond chiral w.mol\n");
  EXPECT_EQ(reported, "");
  auto wedges = [&](int row) {
    const ChemicalData* c = static_cast<const ChemicalData*>(p->pt[row]);
    int n = 0;
    for (int k = 0; k < c->nBonds(); k++) n += c->bond(k).stereo == BS_WEDGE || c->bond(k).stereo == BS_HASH;
    return n;
  };
  EXPECT_EQ(wedges(0), 1) << reported;
  EXPECT_EQ(wedges(1), 0);
}

// Ala-Gly-Ser, neutral, with its hydrogens.
class TripeptideTest : public BondTopologyTest {
protected:
  const char* fixture() const override { return "ala_gly_ser.mol2"; }
};

TEST_F(TripeptideTest, ZwitterionMovesAProtonFromTheAcidToTheAmine) {
  const char kNeutral[] = "\"NC(C)C(=O)NCC(=O)NC(CO)C(=O)O\"";
  run((std::string("set bond topology a_ags. ") + kNeutral + "\n").c_str());
  EXPECT_NE(printed.find(report(2, 0, 0, 0, "added")), std::string::npos) << printed << reported;
  run("set bond topology a_ags. \"[NH3+]C(C)C(=O)NCC(=O)NC(CO)C(=O)[O-]\"\n");
  EXPECT_NE(printed.find(report(0, 2, 0, 0, "added")), std::string::npos) << printed << reported;
  EXPECT_EQ(atoms(), 31);
  EXPECT_EQ(charge(), 0);
  int charged = 0;
  eachAtom([&](S_AT* a) { charged += a->fcharge12 != 0; });
  EXPECT_EQ(charged, 2);
}

}  // namespace bondtopo_test
