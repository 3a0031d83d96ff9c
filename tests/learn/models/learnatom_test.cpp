// Tests of learn atom through the command loop: acid sites marked as
// attachment points, the model variable, the count checks, a value not
// determined (one correction pass and result columns), corrections that
// add atoms, and values given per atom as real vectors.
#include <gtest/gtest.h>

#include <string>

#include "chem/fingerprints/fpdefinition.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/vkvars.h"
#include "learn/models/vekpredmodel.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testscript.h"

namespace learnatom_test {

// Twelve molecules, each with its titrated atom as attachment point.
const char* const kSites =
    "CC(=O)[OH*]\nc1ccccc1C(=O)[OH*]\nCCC(=O)[OH*]\nc1ccc([OH*])cc1\nClc1ccc([OH*])cc1\nCC[OH*]\nCCC[OH*]\n"
    "[NH2*]CC\n[NH2*]c1ccccc1\nCC[NH*]C\nc1cc[n*]cc1\nClCC(=O)[OH*]\n";
// One value per line of kSites in the same order; values and marked atoms are paired by position
// only.
const char* const kValues = "R_pk = {4.8,4.2,4.9,9.9,9.4,16.0,16.1,10.6,4.6,10.9,5.2,2.9}\n";

class LearnAtomTest : public testscript::ScriptTest {
protected:
  // A fatal failure in the base SetUp only returns from that function, so it is checked before
  // going on. The two logicals are switched on because the tests look for the Info and Warning
  // lines.
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
  }
  // The table takes its name from the file, so m.smi becomes the table m that table() looks up. A
  // failed read ends in the assertion with the reported text.
  void sites(const std::string& lines) {
    testshell::writeFile(home + "/m.smi", lines);
    run(("read smiles \"" + home + "/m.smi\"\n").c_str());
    ASSERT_NE(table(), nullptr) << reported;
  }
  // The type is checked before the cast, since the name may be unset or belong to another kind of
  // variable. The pointer is borrowed from the shell.
  static S_VATB* table() {
    int type = 0;
    void* v = fnimnaValue("m", &type);
    return type == WD_TABLE ? static_cast<S_VATB*>(v) : nullptr;
  }
  // A model variable is a pointer array of kind PT_MODEL with exactly one element. Anything else
  // gives null, so tests can also use this to show that no model was made.
  static const VekPredModel* model(const char* name) {
    int type = 0;
    const S_VAPTAY* p = static_cast<const S_VAPTAY*>(fnimnaValue(name, &type));
    return type == WD_PARRAY && p && p->itemKind == PT_MODEL && p->size == 1
               ? static_cast<const VekPredModel*>(p->pt[0])
               : nullptr;
  }
  bool said(const char* text) const { return printed.find(text) != std::string::npos; }
};

TEST_F(LearnAtomTest, OneSitePerMoleculeGivesAnAtomModelAndNoColumns) {
  sites(kSites);
  run(kValues);
  // Counted before learning: with one value per molecule and none missing, the command must add no
  // column to the table.
  int columns = table()->nCol;
  run("learn atom m.mol R_pk test=3\n");
  EXPECT_TRUE(said(" Info> plsRegression model for property 'R_pk' built for 12 records. R2=")) << printed << reported;
  EXPECT_TRUE(said(" Info> FP statistics: size=1024 ")) << printed;
  // Without a name option the model is called after the value array with "_mod" added; the run
  // with name="acid" below replaces that whole name.
  const VekPredModel* m = model("R_pk_mod");
  ASSERT_NE(m, nullptr) << reported;
  ASSERT_NE(m->fpStat, nullptr);
  EXPECT_TRUE(m->fpStat->options & 0x40);
  EXPECT_STREQ(m->columns[0].c_str(), "mol,chem");
  EXPECT_EQ(table()->nCol, columns);
  run("learn atom m.mol R_pk test=3 name=\"acid\"\n");
  EXPECT_NE(model("acid"), nullptr);
}

TEST_F(LearnAtomTest, CountsOfValuesAndMarkedAtomsMustAgree) {
  // The thirteenth molecule has two acid groups but only one marked, so the first scripts see 13
  // sites in 13 molecules.
  sites(std::string(kSites) + "OC(=O)CC(=O)[OH*]\n");
  const testscript::Script scripts[] = {
      {"learn atom\n", "", "Syntax:\nlearn atom <chemArray> {<R_learnData>|<RR_learnData>}"},
      {"R_three = {1.0,2.0,3.0}\nlearn atom m.mol R_three\n", "", "Traindata vs molecules size mismatch [3 vs 13]\n"},
  };
  for (const testscript::Script& s : scripts) {
    run(s.text);
    EXPECT_NE(reported.find(s.reported), std::string::npos) << s.text << " reported: " << reported;
  }
  // Two sites in molecule 13 for one value.
  testshell::writeFile(home + "/d.smi", std::string(kSites) + "[OH*]C(=O)CC(=O)[OH*]\n");
  run(("read smiles \"" + home + "/d.smi\"\n").c_str());
  // Thirteen values now match thirteen molecules, so the check on the number of molecules passes.
  // The later check per row is the one that fails, with two marked atoms against one value in row
  // 13.
  run("R_pk = {4.8,4.2,4.9,9.9,9.4,16.0,16.1,10.6,4.6,10.9,5.2,2.9,2.8}\nlearn atom d.mol R_pk\n");
  EXPECT_NE(reported.find("number of atoms marked for prediction vs train data mismatch [2 vs 1] for row 13\n"),
            std::string::npos)
      << reported;
  // A refused command must not leave a model under the default name.
  EXPECT_EQ(model("R_pk_mod"), nullptr);
}

TEST_F(LearnAtomTest, AValueNotDeterminedRunsOnePassAndWritesColumns) {
  sites(kSites);
  run(kValues);
  // Shell indexes start at 1, so R_pk[3] is row 2 in the checks below. One missing value leaves 11
  // of 12 records for the fit.
  run("R_pk[3] = ND\nlearn atom m.mol R_pk test=3\n");
  EXPECT_TRUE(said(" Info> performing correction iteration #1 of 1 \n")) << printed << reported;
  EXPECT_FALSE(said("adding correction")) << printed;
  EXPECT_TRUE(said("built for 11 records")) << printed;
  VekTable t(table());
  S_VADBAY* pred = t.findRarrayColumnByName("pred");
  S_VADBAY* predx = t.findRarrayColumnByName("predx");
  ASSERT_NE(pred, nullptr) << reported;
  ASSERT_NE(predx, nullptr);
  ASSERT_NE(pred->spec, nullptr);
  // The row without a value gets no prediction in either column, while a training row holds a
  // plain number.
  EXPECT_EQ(pred->spec[2], DB_ND);
  EXPECT_EQ(pred->spec[0], DB_PLAIN);
  EXPECT_EQ(predx->spec[2], DB_ND);
}

TEST_F(LearnAtomTest, CorrectionsAddAtomsAndGiveVectorColumns) {
  sites(kSites);
  run(kValues);
  // Asking for two passes lets the command add atoms to the training set, so a molecule may end up
  // with more than one value.
  run("R_pk[3] = ND\nlearn atom m.mol R_pk test=3 exclude=1.0 number=2 name=\"pk2\"\n");
  EXPECT_TRUE(said(" Info> performing correction iteration #2 of 2 \n")) << printed << reported;
  EXPECT_TRUE(said(" Info> adding correction to training set for (mol #")) << printed;
  EXPECT_TRUE(said(" Info> Auto FP statistics: size=")) << printed;
  EXPECT_TRUE(said(" Info> using ")) << printed;
  ASSERT_NE(model("pk2"), nullptr);
  // The column is therefore looked up as pointers to real vectors, not as the plain real array of
  // the test before.
  S_VAPTAY* pred = VekTable(table()).findParrayColumnByName("pred", PT_RVECTOR);
  ASSERT_NE(pred, nullptr) << reported;
  // Molecule 3 is no training row; every other has a value per marked atom.
  EXPECT_EQ(pred->pt[2], nullptr);
  // Row 3 is the fourth molecule, whose vector holds one value. Rows outside the training set have
  // a null pointer, so readers of this column must check before using it.
  ASSERT_NE(pred->pt[3], nullptr);
  EXPECT_EQ(static_cast<const NumVector<double>*>(pred->pt[3])->size(), 1);
}

}  // namespace learnatom_test
