// Tests of the pair splitter behind split group bond, called on command
// words built by hand (the split verb reaches it through the r-group
// splitter): the default pattern, whose leading R1 and R2 are R-group
// labels (any atom) in this SMARTS, cutting every acyclic bond between two
// non-terminal atoms; rdkit-data's ChEMBL_11265 actives cut at acyclic
// bonds between ring atoms (the peer's count of "[R]!@[R]"), the
// attachment points on the cut ends, name=, a broken pattern and a missing
// array.
#include "chem/commands/pairsplit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "chem/model/chemdata.h"
#include "engine/shell/interp/vocabulary.h"
#include "tables/shell/pitem.h"  // PT_MOL
#include "tables/shell/vektable.h"
#include "tests/engine/io/read/chemtablefixture.h"
#include "tests/engine/wordline.h"

namespace pairsplit_test {

using wordline::Tok;

const char kActives[] = "/usr/share/RDKit/Contrib/fraggle/data/ChEMBL_11265_actives.smi";

// The peer's number of matches of smarts over the SMILES of the file.
int peerMatches(const char* path, const char* smarts) {
  const std::string cmd = std::string("/usr/bin/python3 -c \"import sys\nfrom rdkit import Chem\n") +
                          "p = Chem.MolFromSmarts(sys.argv[2])\nprint(sum(len(Chem.MolFromSmiles(l.split()[0])" +
                          ".GetSubstructMatches(p)) for l in open(sys.argv[1])))\" " + path + " '" + smarts +
                          "' 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  int n = -1;
  if (std::fscanf(p, "%d", &n) != 1) n = -1;
  pclose(p);
  return n;
}

class PairSplitTest : public chemtablefixture::ChemTableReaderTest, public wordline::WordLine {
protected:
  void SetUp() override {
    ChemTableReaderTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(std::ifstream(kActives).good()) << kActives << " (package rdkit-data)";
    run(("read smiles \"" + std::string(kActives) + "\" name=\"t\"\n").c_str());
    ASSERT_NE(table("t"), nullptr) << reported;
  }
  void smallSet(const char* lines) {
    file("s.smi", lines);
    run("read smiles \"s.smi\" name=\"t\"\n");
  }
  // split group bond t.mol and the words after it, the handler called
  // directly; what it reported goes to reported.
  int split(const std::vector<Tok>& after, bool withArray = true) {
    std::vector<Tok> words;
    if (withArray) words.push_back(wordline::typed(WD_PARRAYCONST, PT_MOL));
    words.insert(words.end(), after.begin(), after.end());
    build(cm_split, words);
    if (withArray) sh->command->next->value = VekTable(table("t")).findParrayColumnByName("mol", 1);
    testing::internal::CaptureStderr();
    const int r = vkSplitChemicalPair();
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    return r;
  }
  // Rows whose two pieces each carry an attachment point.
  int openPairs(const char* name) {
    const S_VATB* t = table(name);
    VekTable v(const_cast<S_VATB*>(t));
    const S_VAPTAY* a = v.findParrayColumnByName("mol1", 1);
    const S_VAPTAY* b = v.findParrayColumnByName("mol2", 1);
    int n = 0;
    for (int i = 0; a && b && i < t->nRow; i++) {
      bool both = true;
      for (const S_VAPTAY* col : {a, b}) {
        const ChemicalData* c = static_cast<const ChemicalData*>(col->pt[i]);
        bool apo = false;
        for (int k = 0; c && k < c->nAtoms(); k++) apo = apo || (c->atom(k).flags & AT_APO);
        both = both && apo;
      }
      n += both;
    }
    return n;
  }
};

TEST_F(PairSplitTest, TheDefaultCutsAcyclicBondsBetweenInnerAtoms) {
  // Butane: the middle bond; bibenzyl: the three chain bonds; ring bonds
  // and bonds to terminal atoms stay.
  smallSet("CCCC\nc1ccccc1CCc1ccccc1\nC1CCCCC1\n");
  EXPECT_EQ(split({}), 1) << reported;
  EXPECT_EQ(shape("T_pairs"), "4: mol1:P mol2:P");
  EXPECT_EQ(openPairs("T_pairs"), 4);
  // The chain pieces as the model trims them beside a ring.
  EXPECT_EQ(cells("T_pairs", "mol1") + " " + cells("T_pairs", "mol2"), "#2|#2|#7|#2 #2|#6|#7|#6");
  smallSet("C1CCCCC1\nCC\n");
  EXPECT_EQ(shape("t"), "2: mol:P") << reported;
  EXPECT_EQ(split({}), 1) << reported;
  EXPECT_EQ(shape("T_pairs"), "0: mol1:P mol2:P") << reported;
}

TEST_F(PairSplitTest, AcyclicBondsBetweenRingsAsThePeerCounts) {
  const int peer = peerMatches(kActives, "[R]!@[R]");
  ASSERT_GT(peer, 0) << "the peer did not run (package python3-rdkit)";
  // A ring-count primitive after the first place: "[*;R]" is the peer's "[R]".
  EXPECT_EQ(split({wordline::st("[*;R]!@[*;R]"), wordline::opt(cm_name), wordline::st("P")}), 1) << reported;
  EXPECT_EQ(shape("P"), std::to_string(peer) + ": mol1:P mol2:P");
  EXPECT_EQ(openPairs("P"), peer);
}

TEST_F(PairSplitTest, ABrokenPatternOrNoArrayIsAnError) {
  EXPECT_EQ(split({wordline::st("C((")}), 0);
  EXPECT_NE(reported.find("Error in SMARTS: 'C(('\n"), std::string::npos) << reported;
  EXPECT_EQ(split({wordline::st("[R]!@[R]")}, false), 0);
  EXPECT_NE(reported.find("Syntax:\n  split group bond <X_chemarray> s_smarts"), std::string::npos) << reported;
  EXPECT_EQ(table("T_pairs"), nullptr);
}

}  // namespace pairsplit_test
