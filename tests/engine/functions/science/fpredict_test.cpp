// Predict and Descriptor with models made in the test: the standard
// models by name and as a table, the table of a fingerprint model learnt
// on rdkit-data's NCI records and its input vectors, the column names and
// kinds of the result table, per-atom values of an atom-level model on a
// pdb2pqr-doc ligand with the atoms' user fields restored, the atom
// contributions of a fingerprint model, a linear model applied to a
// vector, and the defaults of the fingerprint counts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"
#include "chem/fingerprints/fpdefinition.h"
#include "chem/shell/predmodel_services.h"  // chemmodels
#include "learn/models/predictionmodel.h"
#include "engine/functions/science/fpredict.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "learn/models/chempredict.h"
#include "learn/models/vekpredmodel.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testscript.h"

namespace fpredict_test {

using testscript::Script;

// Both input files come from installed packages. The tests check access to them first, so an
// absent file fails with the name of its package. The sizes of 200 expected further down rest on
// the number of records in this one.
const char* const kNci = "/usr/share/RDKit/Data/NCI/first_200.props.sdf";
const char* const kLigand = "/usr/share/doc/pdb2pqr/examples/ligands/LIG_1HPX.mol2";

// The model builders work through the command loop and leave their tables and models as shell
// variables, which the static lookups then fetch by name. A test therefore calls the builder it
// needs before running a command that names its model.
class PredictTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so this one has to stop
    // by itself.
    if (HasFatalFailure()) return;
    enterHome();
    // Information and warning messages are switched off because the tests take an empty report as
    // success.
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
  // Gives the data of a shell variable only when its kind is the wanted one, so the casts in the
  // callers cannot land on a record of another type. The pointer refers to the variable's own data
  // and is not for the caller to free.
  static void* value(const char* name, int want) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    return type == want ? v : nullptr;
  }
  static const S_VAPTAY* parray(const char* name) { return static_cast<const S_VAPTAY*>(value(name, WD_PARRAY)); }
  // Accepts a parray of exactly one model. The model still belongs to the shell variable, so a
  // test that wants to change or free one works on a copy.
  static VekPredModel* model(const char* name) {
    const S_VAPTAY* p = parray(name);
    return p && p->itemKind == PT_MODEL && p->size == 1 ? static_cast<VekPredModel*>(p->pt[0]) : nullptr;
  }
  // A name that is no table gives a VekTable around null, which isNull reports.
  static VekTable table(const char* name) { return VekTable(static_cast<S_VATB*>(value(name, WD_TABLE))); }
  // s: the NCI records; CLOGPpred: a fingerprint model of their CLOGP.
  void nciModel() {
    ASSERT_EQ(access(kNci, R_OK), 0) << kNci << " missing (package rdkit-data)";
    // Learning leaves two things named CLOGPpred: the model variable, and a column of fitted
    // values in table s that later serves as the reference for Predict.
    run((std::string("read table \"") + kNci + "\" name=\"s\"\nlearn s.CLOGP\n").c_str());
    ASSERT_NE(model("CLOGPpred"), nullptr) << reported;
  }
  // a: acids and alcohols with marked sites; R_pk_mod: their atom model.
  void atomModel() {
    // Each of the six molecules has one marked oxygen, and R_pk lists its value in the same order.
    // The first, acetic acid, has 4 heavy atoms, which is the vector length the tests expect for
    // item 0.
    testshell::writeFile(home + "/a.smi",
                         "CC(=O)[OH*]\nc1ccccc1C(=O)[OH*]\nCCC(=O)[OH*]\nc1ccc([OH*])cc1\nCC[OH*]\nCCC[OH*]\n");
    run(("read smiles \"" + home + "/a.smi\"\nR_pk = {4.8,4.2,4.9,9.9,16.0,16.1}\n"
         "learn atom a.mol R_pk test=2\n").c_str());
    ASSERT_NE(model("R_pk_mod"), nullptr) << reported;
    ASSERT_TRUE(model("R_pk_mod")->fpStat->options & 0x40);
  }
  // P: w = {0.5, 3}, b = 1.
  void linearModel() {
    S_VATB* t = csvTable("wt", "w,name\n0.5,x\n3,y\n");
    ASSERT_TRUE(t);
    // The constant term is a header value of the table and not a row, so it has to be added before
    // LinearModel reads wt.
    ASSERT_TRUE(VekTable(t).addRHeader("b", 1.0, -1, 0));
    run("P = LinearModel(wt)\n");
    ASSERT_NE(model("P"), nullptr) << reported;
  }
};

TEST_F(PredictTest, TableOfAUserModelHoldsItsPredictions) {
  nciModel();
  run("T = Predict(s.mol CLOGPpred)\n");
  ASSERT_EQ(reported, "");
  VekTable t = table("T");
  ASSERT_FALSE(t.isNull());
  S_VADBAY* got = t.findRarrayColumnByName("CLOGPpred");
  S_VADBAY* fitted = table("s").findRarrayColumnByName("CLOGPpred");
  ASSERT_NE(got, nullptr);
  ASSERT_NE(fitted, nullptr);
  ASSERT_EQ(got->size, 200);
  int compared = 0;
  for (int i = 0; i < got->size; i++) {
    // Records marked as having no data are left out of the comparison. The spec array can be null,
    // so it is tested before it is indexed.
    if (fitted->spec && fitted->spec[i] == DB_ND) continue;
    EXPECT_NEAR(got->pt[i], fitted->pt[i], 1e-9) << i;
    compared++;
  }
  // Keeps the loop from passing because nearly everything was skipped: more than 150 of the 200
  // records must really have been compared.
  EXPECT_GT(compared, 150);
  // The model's input vectors: one per chemical, of the definition's size.
  run("D = Descriptor(s.mol CLOGPpred)\n");
  ASSERT_EQ(reported, "");
  const S_VAPTAY* d = parray("D");
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->itemKind, PT_RVECTOR);
  ASSERT_EQ(d->size, 200);
  const int bits = model("CLOGPpred")->fpStat->nbits();
  // The reference vectors are computed directly from the same chemicals and model, and must equal
  // those of Descriptor exactly, without a tolerance.
  URefPointer<VectorSet> x = vectorSetForChemarray(table("s").findParrayColumnByName("mol", PT_MOL),
                                                   model("CLOGPpred"), nullptr);
  ASSERT_TRUE(x);
  NumVector<double> want(bits);
  // The first, an inner and the last record are enough to show that the rows keep the order of the
  // chemicals.
  for (int k : {0, 57, 199}) {
    ASSERT_NE(d->pt[k], nullptr) << k;
    const NumVector<double>& v = *static_cast<const NumVector<double>*>(d->pt[k]);
    ASSERT_EQ(v.size(), bits);
    ASSERT_TRUE(x->asRVector(k, want.refData(), bits));
    EXPECT_EQ(v, want) << k;
  }
}

// The standard models by name and as the table of every one of them, in
// which the atom model has no column.
TEST_F(PredictTest, StandardModels) {
  nciModel();
  atomModel();
  // The list of standard models is shared beyond this test, so it must start empty and is emptied
  // again below.
  ASSERT_TRUE(chemmodels().empty());
  // Copies are used because they get new names and are freed here, while the originals stay with
  // their shell variables.
  VekPredModel* logP = predictor_make_copy(model("CLOGPpred"));
  VekPredModel* pka = predictor_make_copy(model("R_pk_mod"));
  ASSERT_TRUE(logP && pka);
  logP->setName(KivString("MolLogP"));
  pka->setName(KivString("MolpKa"));
  // The atom model comes first, so the single column expected in T must belong to the second
  // model.
  chemmodels() = {pka, logP};
  run("T = Predict(s.mol)\nR_l = Predict(s.mol \"MolLogP\")\nK = Predict(a.mol \"MolpKa\")\n");
  // The report and the results are taken into locals before any assertion on them. A failing one
  // returns at once, and would otherwise leave the copies in the shared list for the next test.
  const std::string errors = reported;
  VekTable t = table("T");
  const S_VADBAY* byName = static_cast<const S_VADBAY*>(value("R_l", WD_RARRAY));
  const S_VAPTAY* sites = parray("K");
  const S_VADBAY* fitted = table("s").findRarrayColumnByName("CLOGPpred");
  const int columns = t.isNull() ? -1 : t.record()->nCol;
  const S_VADBAY* column = t.isNull() ? nullptr : t.findRarrayColumnByName("MolLogP");
  for (VekPredModel* m : chemmodels()) predictor_free(m);
  chemmodels().clear();
  ASSERT_EQ(errors, "");
  EXPECT_EQ(columns, 1);
  ASSERT_NE(column, nullptr);
  ASSERT_NE(byName, nullptr);
  ASSERT_NE(fitted, nullptr);
  ASSERT_EQ(column->size, 200);
  ASSERT_EQ(byName->size, 200);
  for (int i = 0; i < 200; i += 37) {
    EXPECT_NEAR(column->pt[i], fitted->pt[i], 1e-9) << i;
    EXPECT_NEAR(byName->pt[i], fitted->pt[i], 1e-9) << i;
  }
  ASSERT_NE(sites, nullptr);
  EXPECT_EQ(sites->itemKind, PT_RVECTOR);
  ASSERT_EQ(sites->size, 6);
  EXPECT_EQ(static_cast<const NumVector<double>*>(sites->pt[0])->size(), 4);
}

TEST_F(PredictTest, ResultColumnsAreNamedAfterTheModelOrItsParray) {
  atomModel();
  VekPredModel* unnamed = predictor_create();
  VekPredModel* atom = model("R_pk_mod");
  // Only the naming of columns is checked with this model, so it needs no prediction model behind
  // it.
  VekPredModel* named = new VekPredModel(URefPointer<SVM::PredictionModel>(), KivString("logP"));
  struct Case {
    std::vector<VekPredModel*> models;
    bool user;
    std::vector<std::string> names;
    std::vector<int> types;
  };
  // A model's own name wins. Otherwise the column takes the name of the parray, here L, followed
  // by the position from 1 when the list holds several models. The position counts skipped models
  // too: with an atom model first and the user flag false, the one remaining column is L2.
  const Case cases[] = {
      {{unnamed}, true, {"L"}, {WD_RARRAY}},
      {{unnamed, unnamed}, true, {"L1", "L2"}, {WD_RARRAY, WD_RARRAY}},
      {{atom, named}, true, {"L1", "logP"}, {WD_PARRAY, WD_RARRAY}},
      // The standard atom models have no column.
      {{atom, unnamed}, false, {"L2"}, {WD_RARRAY}},
      {{named, unnamed}, false, {"logP", "L2"}, {WD_RARRAY, WD_RARRAY}},
      {{}, true, {}, {}},
  };
  for (const Case& c : cases) {
    S_VAPTAY list{};
    snprintf(list.name, sizeof list.name, "%s", "L");
    // The list points into this vector's buffer, so the vector must live until the table is made.
    // It holds borrowed models, which several cases share.
    std::vector<VekPredModel*> models = c.models;
    list.pt = reinterpret_cast<void**>(models.data());
    list.size = static_cast<int>(models.size());
    list.itemKind = PT_MODEL;
    S_VATB* t = mkbftb_from_pred(3, &list, c.user);
    ASSERT_NE(t, nullptr);
    const KivStringVector names = VekTable(t).columnNames(true);
    ASSERT_EQ(t->nCol, static_cast<int>(c.names.size())) << c.names.size();
    ASSERT_EQ(names.size(), t->nCol);
    for (int i = 0; i < t->nCol; i++) {
      EXPECT_EQ(std::string(names[i].c_str()), c.names[size_t(i)]);
      // The lowest bit of the column type is set before comparing, so types that differ only in
      // that bit count as equal.
      EXPECT_EQ(t->tbty[i] | 1, c.types[size_t(i)]) << c.names[size_t(i)];
    }
  }
  // Each model is released in the way that matches its creation. The atom model belongs to its
  // shell variable and is not freed.
  predictor_free(unnamed);
  delete named;
  // Through the command loop: the atom model's column holds one value per
  // atom of each chemical.
  run("T = Predict(a.mol R_pk_mod)\n");
  ASSERT_EQ(reported, "");
  S_VAPTAY* sites = table("T").findParrayColumnByName("R_pk_mod", PT_RVECTOR);
  ASSERT_NE(sites, nullptr);
  ASSERT_EQ(sites->size, 6);
  ASSERT_NE(sites->pt[0], nullptr);
  EXPECT_EQ(static_cast<const NumVector<double>*>(sites->pt[0])->size(), 4);
}

TEST_F(PredictTest, AtomsOfASelectionGetValuesAndKeepTheirUserFields) {
  atomModel();
  linearModel();
  ASSERT_EQ(access(kLigand, R_OK), 0) << kLigand << " missing (package pdb2pqr-doc)";
  run((std::string("read mol2 \"") + kLigand + "\"\n").c_str());
  ASSERT_NE(sh->firstObject, nullptr) << reported;
  std::vector<S_AT*> atoms;
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next) atoms.push_back(a);
  // Every atom gets a different value, so fields restored to the wrong atoms would show. Multiples
  // of 0.25 are exact in a float, which allows the comparison by equality.
  for (size_t i = 0; i < atoms.size(); i++) atoms[i]->uVal = 0.25f * static_cast<float>(i);
  run("R = Predict(a_ R_pk_mod)\n");
  ASSERT_EQ(reported, "");
  const S_VADBAY* r = static_cast<const S_VADBAY*>(value("R", WD_RARRAY));
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->size, static_cast<int>(atoms.size()));
  int sites = 0;
  for (int i = 0; i < r->size; i++) sites += r->pt[i] != 0;
  EXPECT_GT(sites, 0);
  EXPECT_LT(sites, r->size) << "hydrogens take no value";
  for (size_t i = 0; i < atoms.size(); i++) EXPECT_EQ(atoms[i]->uVal, 0.25f * static_cast<float>(i)) << i;
  // Without atom contributions the fields stay as well.
  const Script scripts[] = {
      {"R = Predict(a_ P)\n", "", "cannot calculate atom-based values"},
      {"R = Predict(a_ \"NoSuchModel\")\n", "", "cannot find model NoSuchModel"},
  };
  CHECK_SCRIPTS(scripts);
  for (size_t i = 0; i < atoms.size(); i++) EXPECT_EQ(atoms[i]->uVal, 0.25f * static_cast<float>(i)) << i;
}

// A fingerprint model's contributions: values between 0 and 1 on the
// atoms its features cover, the user fields kept.
TEST_F(PredictTest, AtomContributionsOfAFingerprintModel) {
  nciModel();
  ASSERT_EQ(access(kLigand, R_OK), 0) << kLigand << " missing (package pdb2pqr-doc)";
  run((std::string("read mol2 \"") + kLigand + "\"\n").c_str());
  ASSERT_NE(sh->firstObject, nullptr) << reported;
  std::vector<S_AT*> atoms;
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next) atoms.push_back(a);
  // The value lies outside the range from 0 to 1 checked below, so a user field that leaked into
  // the result would fail the test.
  for (S_AT* a : atoms) a->uVal = -3;
  run("R = Predict(a_ CLOGPpred)\n");
  ASSERT_EQ(reported, "");
  const S_VADBAY* r = static_cast<const S_VADBAY*>(value("R", WD_RARRAY));
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->size, static_cast<int>(atoms.size()));
  int covered = 0;
  for (int i = 0; i < r->size; i++) {
    EXPECT_GE(r->pt[i], 0) << i;
    EXPECT_LE(r->pt[i], 1) << i;
    covered += r->pt[i] != 0;
  }
  // Zeros alone would satisfy the range checks, so at least one atom must have a contribution.
  EXPECT_GT(covered, 0);
  for (S_AT* a : atoms) EXPECT_EQ(a->uVal, -3);
}

TEST_F(PredictTest, ALinearModelOfAVector) {
  linearModel();
  // The model is passed once as a stored variable and once as the direct result of LinearModel.
  run("r_a = Predict(P {2. 1.})\nr_b = Predict(LinearModel(wt) {2. 1.})\n");
  ASSERT_EQ(reported, "");
  for (const char* name : {"r_a", "r_b"}) {
    const S_VADB* v = static_cast<const S_VADB*>(value(name, WD_REAL));
    ASSERT_NE(v, nullptr) << name;
    // The weights 0.5 and 3 applied to 2 and 1, plus the constant 1, give 1 + 3 + 1 = 5.
    EXPECT_DOUBLE_EQ(v->value, 0.5 * 2 + 3 * 1 + 1) << name;
  }
  // The model has two weights, so a vector of one element is refused.
  const Script scripts[] = {
      {"r_c = Predict(P {2.})\n", "", "data don't match the model."},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(PredictTest, FingerprintCountsDefaults) {
  // A leaves the numbers empty and B writes them out as 1, 4, -1, 0, so their equality below pins
  // the defaults. C differs from B in the fourth number, which turns counts into presence, and E
  // gives 64 as the third, the vector size.
  run("X = Chemical({\"c1ccccc1\", \"CCO\", \"OCCO\"})\nI_e = Iarray(0)\n"
      "A = Descriptor(X I_e {\"cd,h\"})\nB = Descriptor(X {1,4,-1,0} {\"cd,h\",\"bt\",\"\"})\n"
      "C = Descriptor(X {1,4,-1,1} {\"cd,h\"})\nE = Descriptor(X {1,2,64} {\"cd,h\"})\n");
  ASSERT_EQ(reported, "");
  const S_VAPTAY* a = parray("A");
  const S_VAPTAY* b = parray("B");
  const S_VAPTAY* c = parray("C");
  const S_VAPTAY* e = parray("E");
  ASSERT_TRUE(a && b && c && e);
  ASSERT_EQ(a->itemKind, PT_IVECTOR);
  ASSERT_EQ(a->size, 3);
  typedef NumVector<int> Counts;
  int most = 0, mostBinary = 0;
  for (int i = 0; i < 3; i++) {
    const Counts& x = *static_cast<const Counts*>(a->pt[i]);
    EXPECT_EQ(x, *static_cast<const Counts*>(b->pt[i])) << i;
    for (int k = 0; k < x.size(); k++) most = std::max(most, x[k]);
    const Counts& y = *static_cast<const Counts*>(c->pt[i]);
    for (int k = 0; k < y.size(); k++) mostBinary = std::max(mostBinary, y[k]);
    EXPECT_EQ(static_cast<const Counts*>(e->pt[i])->size(), 64) << "a given size is kept";
  }
  // Benzene's six aromatic carbons count 6 unless presence is asked for.
  EXPECT_EQ(most, 6);
  EXPECT_EQ(mostBinary, 1);
  // The columns are named after the chains of the definition.
  ASSERT_NE(a->extra, nullptr);
  // The names travel in the parray's extra record, one for each element of a count vector.
  const KivStringVector& names = static_cast<const ArrayExtra*>(a->extra)->elementNames;
  ASSERT_EQ(names.size(), static_cast<const Counts*>(a->pt[0])->size());
  EXPECT_NE(std::string(names[0].c_str()) + std::string(names[names.size() - 1].c_str()), "");
}

}  // namespace fpredict_test
