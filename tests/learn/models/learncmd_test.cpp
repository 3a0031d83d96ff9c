// Tests of the learn command through the command loop on rdkit-data's NCI
// descriptors (table t: amw ... rotbo, clogp, lipv of +1 for a Lipinski
// violation): the fit's report, R_out and I_out, the result columns and
// their names, reruns over marked columns, rows with not-determined values,
// the density form, the refusals with their numbered messages, and the
// model variable in a project file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/vkvars.h"
#include "learn/models/vekpredmodel.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"
#include "tests/engine/projectfile/tripfixture.h"
#include "tests/engine/testscript.h"
#include "tests/learn/models/nci_data.h"

namespace learncmd_test {

// The nine descriptors only. Leaving out clogp and lipv keeps either target from serving as an
// input for the other.
const char* const kInputs = "S_in = {\"amw\",\"hacc\",\"hdon\",\"hetero\",\"lhacc\",\"lhdon\",\"rings\",\"rotb\",\"rotbo\"}\n";

// The table text of the NCI records: nine descriptors, clogp and lipv.
std::string nciCsv(const nci_data::Data& d) {
  std::string s = "amw,hacc,hdon,hetero,lhacc,lhdon,rings,rotb,rotbo,clogp,lipv\n";
  char cell[64];
  for (size_t i = 0; i < d.x.size(); ++i) {
    for (double v : d.x[i]) {
      std::snprintf(cell, sizeof cell, "%.17g,", v);
      s += cell;
    }
    std::snprintf(cell, sizeof cell, "%.17g,%d\n", d.z[i], d.y[i]);
    s += cell;
  }
  return s;
}

class LearnTest : public tripfixture::Trip<testscript::ScriptTest> {
protected:
  // Each test starts from freshly read tables. The steps stop at the first fatal failure, because
  // the commands below would otherwise run without their data.
  void SetUp() override {
    Trip::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
    nci_data::Data d = nci_data::load(false);
    ASSERT_TRUE(d.ok) << nci_data::kPath << " missing (package rdkit-data)";
    testshell::writeFile(home + "/t.csv", nciCsv(d));
    // The same file is read twice. Table t is the one that learn writes to, and u stays free of
    // result columns so that a model can be applied to it separately.
    run(("read table \"" + home + "/t.csv\" header mute\nread table \"" + home + "/t.csv\" header mute name=\"u\"\n")
            .c_str());
    ASSERT_NE(table("t"), nullptr) << reported;
    run(kInputs);
    nci_data::repeatableFolds();
  }
  static S_VATB* table(const char* name) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    return type == WD_TABLE ? static_cast<S_VATB*>(v) : nullptr;
  }
  // Copies the array out of the shell. A missing variable or one of another type gives an empty
  // vector, so a size check fails cleanly before elements are read.
  static NumVector<double> reals(const char* name) {
    int type = 0;
    const S_VADBAY* a = static_cast<const S_VADBAY*>(fnimnaValue(name, &type));
    NumVector<double> v(0);
    if (type == WD_RARRAY && a)
      for (int i = 0; i < a->size; ++i) v.append(a->pt[i]);
    return v;
  }
  static NumVector<int> ints(const char* name) {
    int type = 0;
    const S_VAIIAY* a = static_cast<const S_VAIIAY*>(fnimnaValue(name, &type));
    NumVector<int> v(0);
    if (type == WD_IARRAY && a)
      for (int i = 0; i < a->size; ++i) v.append(a->pt[i]);
    return v;
  }
  // Null stands for a name that is unset, of another type, or not a single model. The model still
  // belongs to the shell variable and must not be freed here.
  static const VekPredModel* model(const char* name) {
    int type = 0;
    const S_VAPTAY* p = static_cast<const S_VAPTAY*>(fnimnaValue(name, &type));
    if (type != WD_PARRAY || !p || p->itemKind != PT_MODEL || p->size != 1) return nullptr;
    return static_cast<const VekPredModel*>(p->pt[0]);
  }
  // Gives null when the table has no real column of that name, which some tests expect as the
  // right outcome.
  static S_VADBAY* realColumn(const char* t, const char* c) { return VekTable(table(t)).findRarrayColumnByName(c); }
  static S_VAIIAY* intColumn(const char* t, const char* c) { return VekTable(table(t)).findIarrayColumnByName(c); }
  // The array of cell states may be null, and then no cell counts as not determined. Rows start at
  // 0 here but at 1 in shell commands.
  static bool nd(const S_VADBAY* a, int row) { return a->spec && a->spec[row] == DB_ND; }
  bool said(const std::string& text) const { return printed.find(text) != std::string::npos; }
};

// The first forty rows as the test set.
const char* const kTestRows =
    "{1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36,37,38,39,"
    "40}";

TEST_F(LearnTest, PlsOnATestSetReportsTheFitAndWritesTheSelfPrediction) {
  // The forty test rows are still included in the 200 records of the message; the figures in
  // parentheses are those for the test set.
  run((std::string("learn t.clogp type=\"pls\" column=S_in select={2} test=") + kTestRows + "\n").c_str());
  EXPECT_NE(printed.find(" Info> plsRegression model for property 'clogp' built for 200 records. Corr_R2=0.67 "
                         "(Test=0.58),  rmsError=1.57 (Test=1.74)\n"),
            std::string::npos)
      << printed;
  EXPECT_TRUE(said(" Info> Column 'clogppred' (self-prediction) has been appended to table t\n")) << printed;
  // pls takes no kernel, so no kernel is named.
  EXPECT_FALSE(said("kernel")) << printed;
  NumVector<double> r = reals("R_out");
  ASSERT_EQ(r.size(), 4);
  // R_out holds the fit's R2 first, the test R2 second and the fit's error third. Rounded, these
  // are the 0.67, 0.58 and 1.57 of the printed line.
  EXPECT_NEAR(r[0], 0.671588, 1e-6);
  EXPECT_NEAR(r[2], 1.574813, 1e-6);
  EXPECT_NEAR(r[1], 0.577447, 1e-6);
  const VekPredModel* m = model("clogppred");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->model->modelType, SVM::PlsRegression);
  ASSERT_EQ(m->columns.size(), 9);
  // The model stores each input as a name with its kind after a comma, while the name of Y is
  // stored bare.
  EXPECT_STREQ(m->columns[0].c_str(), "amw,num");
  EXPECT_STREQ(m->yNames[0].c_str(), "clogp");
  ASSERT_EQ(m->expNames.size(), 2);
  EXPECT_STREQ(m->expNames[1].c_str(), "test:");
  S_VADBAY* self = realColumn("t", "clogppred");
  ASSERT_NE(self, nullptr);
  EXPECT_TRUE(self->flags & 0x200);
  // A test set writes no validation column.
  EXPECT_EQ(realColumn("t", "clogpprex"), nullptr);
}

TEST_F(LearnTest, CrossValidationWritesBothColumnsAndRerunsReuseThem) {
  run("learn t.clogp column=S_in\n");
  EXPECT_TRUE(said("Corr_R2=") && said("(CV=")) << printed;
  EXPECT_TRUE(said(" Info> Column 'clogpprex' (test values) has been appended to table t\n")) << printed;
  // Taken after the first run, so an equal number after the second shows that both result columns
  // were reused.
  int columns = table("t")->nCol;
  S_VADBAY* self = realColumn("t", "clogppred");
  ASSERT_NE(self, nullptr);
  // Run again over all columns: the marked results and Y are left out and
  // the marked columns are overwritten in place.
  run("learn t.clogp\n");
  // Without a column option the whole table is the source, so Y itself has to be dropped. The
  // warning is accepted in either of the two output texts, and the checks below search them joined
  // together.
  EXPECT_TRUE(said(" Warning> excluding 'clogp' column from learning source -- column which is being predicted\n") ||
              reported.find("column which is being predicted") != std::string::npos)
      << printed << reported;
  std::string all = printed + reported;
  EXPECT_NE(all.find(" Warning> excluding 'clogppred' column from learning source -- suspecting previous prediction "
                     "results\n"),
            std::string::npos)
      << all;
  EXPECT_NE(all.find("excluding 'clogpprex' column"), std::string::npos) << all;
  EXPECT_EQ(all.find("has been appended"), std::string::npos) << all;
  EXPECT_EQ(table("t")->nCol, columns);
  EXPECT_EQ(reals("R_out").size(), 4);
}

TEST_F(LearnTest, AColumnTheUserMadeIsNeverOverwritten) {
  std::string csv = "a,b,y,ypred\n";
  // Row i has y = 2i + (7i mod 5) + 0.5 and ypred = -(i + 0.5). Row 3 therefore holds -3.5, the
  // value that must survive the run.
  for (int i = 0; i < 12; ++i)
    csv += std::to_string(i) + "," + std::to_string((i * 7) % 5) + "," + std::to_string(2 * i + (i * 7) % 5) + ".5,-" +
           std::to_string(i) + ".5\n";
  ASSERT_NE(csvTable("v", csv), nullptr);
  run("learn v.y\n");
  // A name ending in pred is not enough to exclude a column; only columns marked as results are
  // left out. This one stays an input, as the third entry of the model's columns shows.
  EXPECT_EQ(printed.find("excluding 'ypred'"), std::string::npos) << printed;
  EXPECT_TRUE(said(" Info> Column 'ypred_1' (self-prediction) has been appended to table v\n")) << printed;
  EXPECT_EQ(realColumn("v", "ypred")->pt[3], -3.5);
  // The model keeps the plain name ypred, because only the table column clashed and needed the
  // suffix _1.
  const VekPredModel* m = model("ypred");
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->columns.size(), 3);
  EXPECT_STREQ(m->columns[2].c_str(), "ypred,num");
}

// An option as typed after the command, with the two column names that must come out of it. The
// prediction name is also the name of the model variable.
struct NameCase {
  const char* option;
  const char* prediction;
  const char* validation;
};

TEST_F(LearnTest, NamesOfTheResultColumns) {
  // The validation name is the prediction name with its last letter turned into x: activity gives
  // activitx and clogppred gives clogpprex. If the name already ends in x, the capital X keeps the
  // two apart. A table prefix such as "t." is not part of the column name.
  const NameCase cases[] = {
      {"", "clogppred", "clogpprex"},
      {" name=\"activity\"", "activity", "activitx"},
      {" name=\"xx\"", "xx", "xX"},
      // Only the column part is changed, whatever the letter case.
      {" name=\"ActivityPRED\"", "ActivityPRED", "ActivityPREX"},
      {" name=\"t.pKpred\"", "pKpred", "pKprex"},
  };
  for (const NameCase& c : cases) {
    run((std::string("learn t.clogp column=S_in") + c.option + "\n").c_str());
    EXPECT_NE(realColumn("t", c.prediction), nullptr) << c.option << printed << reported;
    EXPECT_NE(realColumn("t", c.validation), nullptr) << c.option << printed << reported;
    EXPECT_NE(model(c.prediction), nullptr) << c.option;
  }
}

TEST_F(LearnTest, RowsWithNotDeterminedValuesAreNoTrainingItems) {
  // Shell rows 3 and 7 are rows 2 and 6 in the checks below. They leave 198 of 200 records, and
  // their predictions are not determined either.
  run("t.clogp[3] = ND\nt.clogp[7] = ND\n");
  run("learn t.clogp column=S_in\n");
  EXPECT_TRUE(said(" Info> excluding 2 rows with ND values from prediction\n")) << printed;
  EXPECT_TRUE(said("built for 198 records")) << printed;
  S_VADBAY* self = realColumn("t", "clogppred");
  ASSERT_NE(self, nullptr);
  EXPECT_TRUE(nd(self, 2));
  EXPECT_TRUE(nd(self, 6));
  EXPECT_FALSE(nd(self, 0));
  // An input not determined leaves its row out too, and a reused column
  // keeps no stale value there.
  run("t.amw[1] = ND\n");
  run("learn t.clogp column=S_in\n");
  EXPECT_TRUE(said(" Info> excluding 3 rows with ND values from prediction\n")) << printed;
  EXPECT_TRUE(said("built for 197 records")) << printed;
  // Row 0 got a prediction in the first run. Its input is now missing, so the reused column must
  // show not determined there instead of the old number.
  EXPECT_TRUE(nd(realColumn("t", "clogppred"), 0));
  // With both Y values back, only the row with the missing amw is left out, which also covers the
  // singular wording of the message.
  run("t.clogp[3] = 1.5\nt.clogp[7] = 2.5\n");
  run("learn t.clogp column=S_in\n");
  EXPECT_TRUE(said(" Info> excluding 1 row with ND values from prediction\n")) << printed;
}

TEST_F(LearnTest, TheKernelClassifierReportsItsMachineAndDecisionValues) {
  // The target holds only +1 and -1, so a kernel yields a classifier here; 25 positives and 175
  // negatives account for all 200 rows.
  run("learn t.lipv column=S_in kernel=\"radial\" key\n");
  EXPECT_TRUE(said(" Info> using 'radial")) << printed;
  EXPECT_TRUE(said(" Info> Training label balance: 25 positives, 175 negatives.\n")) << printed;
  EXPECT_TRUE(said(" Info> kernelClassifier statistics:\n")) << printed;
  EXPECT_TRUE(said("     > cache size = ")) << printed;
  EXPECT_TRUE(said("     > Cpos = ")) << printed;
  EXPECT_TRUE(said("     > violation = ")) << printed;
  NumVector<int> out = ints("I_out");
  // I_out holds the number of vectors, the support vectors and the bounded ones among them.
  ASSERT_EQ(out.size(), 3);
  EXPECT_EQ(out[0], 200);
  char line[96];
  // The expected line is built from I_out, so the test ties the report to the variable without
  // fixing counts that depend on the solver.
  std::snprintf(line, sizeof line, "     > nof SV = %d (nof BSV = %d) of 200 vectors\n", out[1], out[2]);
  EXPECT_TRUE(said(line)) << printed;
  EXPECT_TRUE(said("Acc=")) << printed;
  EXPECT_TRUE(said("     > Sensitivity(PosAcc)=")) << printed;
  EXPECT_TRUE(said("     > MatthewsCorr=")) << printed;
  // A classifier sets two values in R_out, where the regression runs set four.
  EXPECT_EQ(reals("R_out").size(), 2);
  // Predicted labels go to integer columns. The decision values behind them go to real columns of
  // the same name with a v added.
  EXPECT_NE(intColumn("t", "lipvpred"), nullptr);
  EXPECT_NE(intColumn("t", "lipvprex"), nullptr);
  EXPECT_NE(realColumn("t", "lipvpredv"), nullptr);
  EXPECT_NE(realColumn("t", "lipvprexv"), nullptr);
  ASSERT_NE(model("lipvpred"), nullptr);
  EXPECT_EQ(model("lipvpred")->model->modelType, SVM::KernelClassifier);
}

TEST_F(LearnTest, ScramblingAndBackwardSearch) {
  // Only the message and the result column are checked, since shuffled Y values give no fit worth
  // comparing.
  run("learn t.clogp column=S_in randomize\n");
  EXPECT_TRUE(said(" Info> Y-scrambling enabled.\n")) << printed;
  EXPECT_NE(realColumn("t", "clogppred"), nullptr);
  // The trial-by-trial search: its final fit predicts no training item, so
  // only the validation column is written.
  run("learn t.clogp column=S_in name=\"bwpred\" bw\n");
  // The prediction name bwpred still decides the validation name, bwprex, although no bwpred
  // column is expected.
  EXPECT_NE(realColumn("t", "bwprex"), nullptr) << printed;
  EXPECT_NE(model("bwpred"), nullptr);
}

TEST_F(LearnTest, TheDensityModelIsThePeersKernelDensity) {
  // Five points at which the density is evaluated. The column must be called amw, like the model's
  // input, for predict to find it.
  testshell::writeFile(home + "/g.csv", "amw\n100\n200\n300\n400\n500\n");
  run(("read table \"" + home + "/g.csv\" header mute\n").c_str());
  int columns = table("t")->nCol;
  run("learn type=\"kde\" t.amw name=\"dens\"\n");
  EXPECT_FALSE(said("model for property")) << printed;
  // Learning a density has no target to compare with, so it leaves table t as it was and prints no
  // line about a property.
  EXPECT_EQ(table("t")->nCol, columns);
  ASSERT_NE(model("dens"), nullptr) << reported;
  EXPECT_EQ(model("dens")->model->modelType, SVM::KernelDensity);
  run("predict g dens\n");
  // Without a name option, predict calls its column after the model.
  S_VADBAY* d = realColumn("g", "dens");
  ASSERT_NE(d, nullptr) << reported;
  // scikit-learn's KernelDensity(kernel="epanechnikov") at the bandwidth
  // sd * n^-0.2 (sample deviation) over the 200 weights
  // (tools/learn/gen_learncmd_refs.py).
  const double peer[5] = {0.0018970336957725977, 0.004907168034153527, 0.001957525824922113, 0.0005581553697471931,
                          0.0002940935792750214};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(d->pt[i], peer[i], 1e-9) << i;
}

TEST_F(LearnTest, RefusalsCarryTheirNumberedMessages) {
  // Each entry pairs a command with a part of the text it must report; the empty middle field is
  // not compared here. In test={0,999} both numbers lie outside rows 1 to 200, so nothing is left
  // of the test set. The last two commands ask for a classifier on targets with values other than
  // -1 and 1.
  const testscript::Script scripts[] = {
      {"learn t.clogp type=\"kpls\"\n", "", "[3897] unrecognized type=\"kpls\""},
      {"learn t.clogp type=\"nusvm\"\n", "", "[3897] unrecognized type=\"nusvm\""},
      {"learn t.clogp type=\"pls\" kernel=\"radial\"\n", "", "[3890] model type=\"plsR\" does not need a kernel"},
      {"learn t.clogp type=\"pcr\" kernel=\"dot\"\n", "", "[3890] model type=\"pcR\" does not need a kernel"},
      {"learn t.lipv kernel=\"radial2\"\n", "", "[3891] unrecognizied kernel=\"radial2\""},
      {"learn type=\"kde\"\n", "", "[3970] supported type not found for density estimation.Syntax:\n"},
      {"learn\n", "", "[3883] Y array not found. Syntax:\n  learn t.Y | { Y t } | {Y t M} [all] [ <options> ]\n"},
      {"learn t.clogp t.lipv\n", "", "[3894] more than one candidate for Y. "},
      {"learn t.clogp column=S_in test=1\n", "", "[3889] wrong number of groups. If you mean 'leave-one-out' use test=200"},
      {"learn t.clogp column=S_in test=500\n", "", "[3889] wrong number of groups."},
      {"learn t.clogp column=S_in group={1,2,1}\n", "", "[3935] split for cross-validation has a wrong size 3 (instead of 200).\n"},
      {"learn t.clogp column=S_in test={0,999}\n", "", "[3978] empty test set specified"},
      {"learn t.clogp column={\"nothing\"}\n", "", "[3886] data not found. "},
      {"learn t.clogp column=S_in transform={\"log\"}\n", "", "unsupported mode"},
      {"learn t.clogp column=S_in type=\"kernel\"\n", "", "[3904] predicted data column '' should contain only -1,1 values.\n"},
      {"learn t.hacc column=S_in type=\"kernel\"\n", "", "[3904] predicted data column 'hacc' should contain only -1,1 values.\n"},
  };
  setLogical("l_info", 0);
  setLogical("l_warn", 0);
  for (const testscript::Script& s : scripts) {
    run(s.text);
    EXPECT_NE(reported.find(s.reported), std::string::npos) << s.text << " reported: " << reported;
  }
  // These are the default names for the two targets, so null here shows that no refused command
  // left a model behind.
  EXPECT_EQ(model("clogppred"), nullptr);
  EXPECT_EQ(model("lipvpred"), nullptr);
  // The syntax text ends in a line of one blank without a line feed.
  run("learn\n");
  EXPECT_NE(reported.find("  Example: learn t.pK test=4 select={2,10,20,30} type=\"pls\"\n \n"), std::string::npos)
      << reported;
  // Guards the exact ending: the blank line must not be followed by a further line feed.
  EXPECT_EQ(reported.find("type=\"pls\"\n \n\n"), std::string::npos) << reported;
}

TEST_F(LearnTest, LatentVectorSelections) {
  // A count given twice is one count.
  run("learn t.clogp column=S_in select={2,2}\n");
  EXPECT_NE(model("clogppred"), nullptr) << reported;
  EXPECT_EQ(reals("R_out").size(), 4);
  // Zero is not a usable number of latent vectors, so the list draws a warning even though 4 is
  // valid.
  run("learn t.clogp column=S_in select={0,4}\n");
  EXPECT_NE((printed + reported)
                .find(" Warning> recommended latent vector selection is empty or contains non-positive numbers.\n"),
            std::string::npos)
      << printed << reported;
}

TEST_F(LearnTest, AMatrixOfOtherRowsIsRefused) {
  // Three matrix rows cannot be matched to the 200 table rows. The number of matrix columns plays
  // no part in the message.
  matrix("M", 3, 2, {1, 2, 3, 4, 5, 6});
  run("learn t.clogp M\n");
  EXPECT_NE(reported.find("[3910] matrix and table sizes(3 vs 200) mismatch.Syntax:\n"), std::string::npos)
      << reported;
}

TEST_F(LearnTest, ModelsComeBackFromProjectsAndPredictTheSame) {
  setLogical("l_info", 0);
  // The first prediction is made before saving, on table u, and stays there as the reference for
  // the restored model.
  run("learn t.clogp column=S_in\npredict u clogppred\n");
  ASSERT_NE(model("clogppred"), nullptr) << reported;
  trip("model variable", 33, {{41, "clogppred"}});
  // The model is looked up by name again after the trip instead of through a pointer kept from
  // before it.
  ASSERT_NE(model("clogppred"), nullptr);
  // A separate name keeps the reference column from being overwritten by the second prediction.
  run("predict u clogppred name=\"again\"\n");
  S_VADBAY* a = realColumn("u", "clogppred");
  S_VADBAY* b = realColumn("u", "again");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr) << reported;
  // The comparison is exact, without tolerance, so the restored model must reproduce each
  // prediction to the last bit.
  for (int i = 0; i < a->size; ++i) EXPECT_EQ(a->pt[i], b->pt[i]) << i;
}

}  // namespace learncmd_test
