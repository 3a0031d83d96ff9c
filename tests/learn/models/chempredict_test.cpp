// Tests of prediction on chemicals: a fingerprint model learnt on
// rdkit-data's NCI records applied by chemPredict, models that cannot be
// applied to chemicals, per-atom predictions and their lengths, the
// fixed-size bit fingerprints, and the result columns of Predict.
#include "learn/models/chempredict.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/values/kivbitset.h"
#include "chem/fingerprints/fpdefinition.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemrecords.h"
#include "chem/shell/predmodel_services.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/vkvars.h"
#include "learn/models/predictionmodel.h"
#include "learn/models/vekpredmodel.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testscript.h"

namespace chempredict_test {

// nci() checks that this installed data file is readable before reading it, so a missing package
// shows up as such and not as a failed table read.
const char* const kNci = "/usr/share/RDKit/Data/NCI/first_200.props.sdf";

class ChemPredictTest : public testscript::ScriptTest {
protected:
  // A fatal failure in the base SetUp only leaves that function, hence the explicit check before
  // going on. Info output starts switched off; warnings are on because the refusal test compares
  // the warning text exactly.
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
  }
  // Null unless the variable has exactly the wanted type, so the callers' static_casts are reached
  // only with a matching object.
  static void* value(const char* name, int want) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    return type == want ? v : nullptr;
  }
  // A model variable is a pointer array of kind PT_MODEL. The size is checked before pt[0] is
  // read, and an array with more than one model also gives null.
  static VekPredModel* model(const char* name) {
    S_VAPTAY* p = static_cast<S_VAPTAY*>(value(name, WD_PARRAY));
    return p && p->itemKind == PT_MODEL && p->size == 1 ? static_cast<VekPredModel*>(p->pt[0]) : nullptr;
  }
  // The VekTable here is a temporary wrapper; the column returned must belong to the S_VATB below
  // it, as the tests go on using it afterwards.
  static S_VAPTAY* chemicals(const char* tableName) {
    S_VATB* t = static_cast<S_VATB*>(value(tableName, WD_TABLE));
    return t ? VekTable(t).findParrayColumnByName("mol", PT_MOL) : nullptr;
  }
  // Only a cast of the pointer slots: the calls work on the table's own chemicals, which is how
  // the charge test sees its atoms change.
  static ChemicalData* const* items(const S_VAPTAY* p) { return reinterpret_cast<ChemicalData* const*>(p->pt); }
  // No name is given to the read command; the table takes the file's base name, so "q" becomes
  // q.smi and then table q. The ASSERT leaves only this helper, not the calling test.
  void smiles(const char* name, const std::string& lines) {
    testshell::writeFile(home + "/" + name + ".smi", lines);
    run(("read smiles \"" + home + "/" + name + ".smi\"\n").c_str());
    ASSERT_NE(chemicals(name), nullptr) << reported;
  }
  // s: the 200 NCI records as a chemical table.
  void nci() {
    ASSERT_EQ(access(kNci, R_OK), 0) << kNci << " missing (package rdkit-data)";
    run((std::string("read table \"") + kNci + "\" name=\"s\"\n").c_str());
    ASSERT_NE(chemicals("s"), nullptr) << reported;
  }
};

TEST_F(ChemPredictTest, AFingerprintModelPredictsItsTrainingChemicalsAsItFittedThem) {
  nci();
  // Switched on only after loading, since the FP statistics searched for below are Info lines of
  // the learn command.
  setLogical("l_info", 1);
  run("learn s.CLOGP\n");
  EXPECT_NE(printed.find(" Info> FP statistics: size=1024 "), std::string::npos) << printed;
  EXPECT_NE(printed.find(" Info> FP statistics: maxatw="), std::string::npos) << printed;
  VekPredModel* m = model("CLOGPpred");
  ASSERT_NE(m, nullptr) << reported;
  ASSERT_NE(m->fpStat, nullptr);
  ASSERT_EQ(m->columns.size(), 1);
  EXPECT_STREQ(m->columns[0].c_str(), "mol,chem");
  S_VADBAY* fitted = VekTable(static_cast<S_VATB*>(value("s", WD_TABLE))).findRarrayColumnByName("CLOGPpred");
  ASSERT_NE(fitted, nullptr);
  S_VAPTAY* c = chemicals("s");
  // The -99 fill makes an entry that chemPredict leaves unwritten differ from the fitted value.
  std::vector<double> out(size_t(c->size), -99.0);
  ASSERT_EQ(chemPredict(m, items(c), c->size, out.data(), 0x40000), 1);
  for (int i = 0; i < c->size; ++i) {
    // A null spec means that no row is marked; otherwise rows marked DB_ND have no fitted value to
    // compare with.
    if (!fitted->spec || fitted->spec[i] != DB_ND) {
      EXPECT_NEAR(out[size_t(i)], fitted->pt[i], 1e-9) << i;
    }
  }
  // The same through the table form of the inputs.
  URefPointer<VectorSet> x = vectorSetForChemarray(c, m, nullptr);
  ASSERT_TRUE(x);
  // One vector per chemical, and as wide as the fingerprint alone: the model has no further
  // inputs.
  EXPECT_EQ(x->nofVectors, c->size);
  EXPECT_EQ(x->vectorDim(), m->fpStat->nbits());
}

TEST_F(ChemPredictTest, ModelsThatCannotBeAppliedToChemicals) {
  smiles("m", "CCO\nc1ccccc1\n");
  ASSERT_NE(csvTable("t", "a,y\n1.5,2.5\n2.5,4.5\n3.5,7.5\n4.5,8.5\n5.5,11.5\n6.5,12.5\n"), nullptr);
  // Both models learn from the numeric column a of table t, so neither has an input that could be
  // computed from a chemical.
  run("learn t.y name=\"lin\"\nlearn t.y type=\"kernelr\" select={1.0,0.1} name=\"svr\"\n");
  ASSERT_NE(model("lin"), nullptr) << reported;
  ASSERT_NE(model("svr"), nullptr) << reported;
  S_VAPTAY* c = chemicals("m");
  // A numeric input without formula: zeros, and the warning under l_warn.
  double out[2] = {5, 5};
  // The call still reports 1. The buffer held 5s, so the zeros show that it was written.
  EXPECT_EQ(chemPredict(model("lin"), items(c), 2, out, 0), 1);
  EXPECT_EQ(out[0], 0.0);
  EXPECT_EQ(out[1], 0.0);
  // drain also empties err, so the check after the second call sees only what that call wrote.
  EXPECT_EQ(testshell::drain(err), " Warning> chemical monitor does not support this type of model\n");
  setLogical("l_warn", 0);
  // l_warn silences the message only; the return value stays the same.
  EXPECT_EQ(chemPredict(model("lin"), items(c), 2, out, 0), 1);
  EXPECT_EQ(testshell::drain(err), "");
  // Kernel regression is no chemical model: nothing written.
  out[0] = out[1] = 7;
  EXPECT_EQ(chemPredict(model("svr"), items(c), 2, out, 0), 0);
  EXPECT_EQ(out[0], 7.0);
  EXPECT_EQ(chemPredict(nullptr, items(c), 2, out, 0), 0);
}

TEST_F(ChemPredictTest, AtomLevelPredictionsHaveOneValuePerAtom) {
  // Six molecules with one starred atom each, matched by position with the six values of R_pk.
  smiles("m", "CC(=O)[OH*]\nc1ccccc1C(=O)[OH*]\nCCC(=O)[OH*]\nc1ccc([OH*])cc1\nCC[OH*]\nCCC[OH*]\n");
  run("R_pk = {4.8,4.2,4.9,9.9,16.0,16.1}\nlearn atom m.mol R_pk test=2\n");
  VekPredModel* m = model("R_pk_mod");
  ASSERT_NE(m, nullptr) << reported;
  ASSERT_NE(m->fpStat, nullptr);
  // A model from "learn atom" is expected to carry option bit 0x40 in its fingerprint definition.
  EXPECT_TRUE(m->fpStat->options & 0x40);
  smiles("q", "CCCCO\nCCCCCCO\n");
  S_VAPTAY* c = chemicals("q");
  // The null in the middle must keep its place as an empty vector, or the results would no longer
  // line up with the inputs. CCCCO has 4 C and 1 O, so 5 values; CCCCCCO has 7. Hydrogens are not
  // counted.
  ChemicalData* three[3] = {items(c)[0], nullptr, items(c)[1]};
  GVector<NumVector<double> >* v = atomBasePredict(3, three, m);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->size(), 3);
  EXPECT_EQ((*v)[0].size(), 5);
  EXPECT_EQ((*v)[1].size(), 0);
  EXPECT_EQ((*v)[2].size(), 7);
  // The result vector belongs to the caller.
  delete v;
  // Predict's result columns: [atom model, molecule model], the atom
  // model's column filled only with the flag.
  ASSERT_NE(csvTable("t", "a,y\n1.5,2.5\n2.5,4.5\n3.5,7.5\n4.5,8.5\n"), nullptr);
  run("learn t.y name=\"lin\"\n");
  S_VAPTAY list;
  // The order matters: model 0 fills column 0 and model 1 column 1, so the columns added below
  // must follow it. The list points into this local array.
  void* both[2] = {m, model("lin")};
  list.pt = both;
  list.size = 2;
  list.itemKind = PT_MODEL;
  for (bool atoms : {true, false}) {
    VekTable result;
    result.make(2);
    // The atom model needs a column of vectors, as one chemical yields several numbers.
    S_VAPTAY* perAtom = result.addParrayColumn(KivString("sites"), PT_RVECTOR, -1);
    ASSERT_NE(perAtom, nullptr);
    ASSERT_NE(result.addRarrayColumn(KivString("value"), -1), nullptr);
    EXPECT_EQ(chem_predict(c, &list, result.record(), atoms), 1);
    const NumVector<double>* first = static_cast<const NumVector<double>*>(perAtom->pt[0]);
    if (atoms) {
      ASSERT_NE(first, nullptr);
      EXPECT_EQ(first->size(), 5);
      // The molecule model has only a numeric input: zeros in column 1.
      EXPECT_EQ(static_cast<S_VADBAY*>(result.record()->tb[1])->pt[0], 0.0);
    } else {
      // Without the flag the cell may stay null or hold an empty vector; both count as not filled.
      EXPECT_TRUE(first == nullptr || first->size() == 0);
    }
    result.kill();
  }
  testshell::drain(err);
  // The same prediction through the command: name= is the new column, added to q itself.
  run("predict q R_pk_mod name=\"sites\"\n");
  S_VAPTAY* sites = VekTable(static_cast<S_VATB*>(value("q", WD_TABLE))).findParrayColumnByName("sites", PT_RVECTOR);
  ASSERT_NE(sites, nullptr) << reported;
  EXPECT_EQ(static_cast<NumVector<double>*>(sites->pt[0])->size(), 5);
  EXPECT_EQ(static_cast<NumVector<double>*>(sites->pt[1])->size(), 7);
}

TEST_F(ChemPredictTest, FixedSizeDefinitionsGivePathBitsOf2048) {
  smiles("m", "CCO\nc1ccccc1\n");
  S_VAPTAY* c = chemicals("m");
  // Bit 0x4 decides the width: with it the set has 2048 bits although the definition asks for 64,
  // and without it, as in plain below, the 64 holds.
  S_FP_STAT def(64, 1, 4, "cd", "bt", "", 1024 | 0x4);
  VectorSet* bits = createVectorSetFpstat(VectorSet::BitVector, &def, items(c), 2);
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(bits->vectorDim(), 2048);
  delete bits;
  S_FP_STAT plain(64, 1, 4, "cd", "bt", "", 1024);
  bits = createVectorSetFpstat(VectorSet::BitVector, &plain, items(c), 2);
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(bits->vectorDim(), 64);
  delete bits;
  // A sparse real set is refused with null for the very definition that has just given a bit set.
  EXPECT_EQ(createVectorSetFpstat(VectorSet::SparseRVector, &plain, items(c), 2), nullptr);
}

}  // namespace chempredict_test

namespace chempredict_test {

// With one atom model as acid and base model: the amine site predicted
// above pH 7 is protonated, the charge lands on the chemical given in, and
// the counts come back.
TEST_F(ChemPredictTest, FormalChargesFromAtomLevelPkaModels) {
  // Four acids with values from 2.9 to 4.9 and four amines from 10.6 to 10.9, so one model covers
  // sites on both sides of pH 7.
  smiles("m", "CC(=O)[OH*]\nc1ccccc1C(=O)[OH*]\nCCC(=O)[OH*]\nClCC(=O)[OH*]\n[NH2*]CC\n[NH2*]CCC\nCC[NH*]C\n"
              "[NH2*]CCCC\n");
  run("R_pk = {4.8,4.2,4.9,2.9,10.6,10.6,10.9,10.7}\nlearn atom m.mol R_pk test=2\n");
  VekPredModel* pka = model("R_pk_mod");
  ASSERT_NE(pka, nullptr) << reported;
  // The same molecule as the last training entry (10.7), without the star, so a prediction well
  // above 7.0 is expected.
  smiles("q", "CCCCN\n");
  S_VAPTAY* c = chemicals("q");
  ChemicalData* amine = items(c)[0];
  ASSERT_NE(amine, nullptr);
  // A missing first model gives 0 and must leave the amine uncharged, because the atoms are
  // counted only after the second call.
  EXPECT_EQ(setFChargePkaChemArray_h2(nullptr, pka, 1, items(c), 7.0, nullptr, nullptr, 0x40000), 0);
  int set = setFChargePkaChemArray_h2(pka, pka, 1, items(c), 7.0, nullptr, nullptr, 0x40000);
  EXPECT_GE(set, 1);
  int charged = 0;
  // Atoms of charge 0 are passed over; exactly one may remain, and it must be the nitrogen
  // (element 7).
  for (int a = 0; a < amine->nAtoms(); ++a) {
    if (amine->atom(a).common.charge == 0) continue;
    ++charged;
    EXPECT_EQ(amine->atom(a).element(), 7) << a;
    EXPECT_EQ(amine->atom(a).common.charge, 12) << a;
  }
  EXPECT_EQ(charged, 1);
}

}  // namespace chempredict_test
