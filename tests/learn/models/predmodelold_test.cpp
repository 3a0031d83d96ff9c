// Tests of the model records of older files, written field by field as the
// older writers did: versions 2 to 5 with their names, fingerprint
// parameters and statistics, the input statistics replaced when k is not
// 2, old kernel models whose support vectors are split into fingerprint
// counts and numeric inputs, refused types and sizes; model file names
// carrying fingerprint parameters; "ibm" project files and the standard
// model loader over the model folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/io/ustream.h"
#include "base/values/kivvariant.h"
#include "base/values/umatrix.h"
#include "chem/fingerprints/fpdefinition.h"
#include "chem/shell/predmodel_services.h"  // chemmodels
#include "engine/io/read/rdmatrix.h"        // rdPredictionModels
#include "engine/projectfile/projwrite.h"     // vkWriteBinary
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "learn/data/vectorset.h"
#include "learn/models/kernel.h"
#include "learn/models/regressionmachine.h"
#include "learn/models/svmmodels.h"
#include "learn/models/vekpredmodel.h"
#include "tables/shell/pitem.h"
#include "tests/engine/lexline.h"
#include "tests/engine/testscript.h"
#include "tests/learn/models/nci_data.h"
#include "tests/learn/models/oldrecords.h"

namespace predmodelold_test {

URefPointer<SVM::PredictionModel> regression(SVM::ModelType t, int dim) {
  UMatrix<double> b(1, dim, 0.25);
  return URefPointer<SVM::PredictionModel>(new SVM::RegressionModel(t, b, NumVector<double>(1, 1.0), 2));
}

// A regression kernel model of dim inputs over two support vectors whose
// components are 0.5 k + i (k the component, i the vector).
URefPointer<SVM::PredictionModel> kernelRegression(int dim) {
  std::vector<std::vector<double> > x(2, std::vector<double>(static_cast<size_t>(dim)));
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < dim; ++k) x[size_t(i)][size_t(k)] = 0.5 * k + i;
  URefPointer<VectorSet> sv(nci_data::vectors(x));
  return URefPointer<SVM::PredictionModel>(new SVM::SVMRModel(
      SVM::KernelRegression, dim, URefPointer<SVM::Kernel>(new SVM::Kernel_Dot), 0.0, sv, NumVector<double>(2, 1.0)));
}

KivStringVector list(std::initializer_list<const char*> v) {
  KivStringVector out(0);
  for (const char* s : v) out.append(KivString(s));
  return out;
}

std::vector<std::string> texts(const KivStringVector& v) {
  std::vector<std::string> out;
  for (int i = 0; i < v.size(); ++i) out.push_back(v[i].c_str());
  return out;
}

using oldrecords::Old;

VekPredModel* read(const std::string& bytes, int* consumed = nullptr) {
  int used = -1;
  VekPredModel* m = predictor_from_bin(bytes.data(), int(bytes.size()), &used);
  if (consumed) *consumed = used;
  return m;
}

// The current record of a converted model reads back and writes the same
// bytes again.
void expectCurrentRecordStable(const VekPredModel* m) {
  int n = 0;
  char* first = predictor_as_bin(m, &n);
  ASSERT_NE(first, nullptr);
  VekPredModel* again = predictor_from_bin(first, n, nullptr);
  ASSERT_NE(again, nullptr);
  int n2 = 0;
  char* second = predictor_as_bin(again, &n2);
  EXPECT_EQ(std::string(first, size_t(n)), std::string(second, size_t(n2)));
  std::free(first);
  std::free(second);
  predictor_free(again);
}

TEST(OldModelRecords, VersionByteOutsideTwoToSevenIsRefused) {
  Old o;
  o.body = regression(SVM::PlsRegression, 2);
  for (int v : {0, 1, 8, 200}) {
    std::string b = o.bytes();
    b[0] = char(v);
    EXPECT_EQ(read(b), nullptr) << v;
  }
}

TEST(OldModelRecords, Version5KeepsNamesStatisticsAndColumns) {
  Old o;
  o.body = regression(SVM::PlsRegression, 2);
  o.extraRest = 3;
  std::string b = o.bytes() + "tail";
  int consumed = 0;
  VekPredModel* m = read(b, &consumed);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(consumed, int(b.size()) - 4);  // the rest size ends the record
  EXPECT_EQ(texts(m->names), (std::vector<std::string>{"old5", "second"}));
  EXPECT_EQ(texts(m->yNames), (std::vector<std::string>{"y"}));
  EXPECT_EQ(texts(m->columns), (std::vector<std::string>{"a,num", "b,num"}));
  EXPECT_EQ(texts(m->expNames), (std::vector<std::string>{"self:", "test:"}));
  ASSERT_EQ(m->statNames.size(), 4);
  EXPECT_STREQ(m->statNames[0].c_str(), "R2");
  ASSERT_EQ(m->colStats.size(), 3);
  EXPECT_EQ(m->colStats[0][0], 3.0);
  EXPECT_EQ(m->colStats[1][1], 0.5);
  EXPECT_EQ(static_cast<SVM::RegressionModel*>(m->model.get())->nofLatVecs, 3);
  expectCurrentRecordStable(m);
  predictor_free(m);
}

TEST(OldModelRecords, LatentRegressionStatisticsOfAnotherKindAreReset) {
  Old o;
  o.version = 3;
  o.body = regression(SVM::PcRegression, 3);
  o.k = 1;
  VekPredModel* m = read(o.bytes());
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(predictor_get_name(m), "old");
  ASSERT_EQ(m->colStats[0].size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(m->colStats[0][i], 0.0);
    EXPECT_EQ(m->colStats[1][i], 1.0);
  }
  expectCurrentRecordStable(m);
  predictor_free(m);
}

TEST(OldModelRecords, KernelClassifierCountsAndPaddedInputStatistics) {
  Old o;
  o.version = 5;
  o.body = URefPointer<SVM::PredictionModel>(new SVM::SVMCModel(
      SVM::KernelClassifier, 3, URefPointer<SVM::Kernel>(new SVM::Kernel_Dot), 0.0,
      URefPointer<VectorSet>(nci_data::vectors({{1, 2, 3}})), NumVector<double>(1, 1.0)));
  o.columns = list({"act", "x", "y", "z", ""});
  o.inputStats = true;
  VekPredModel* m = read(o.bytes());
  ASSERT_NE(m, nullptr);
  // Self: 8 true positives, 2 false negatives, 1 false positive, 9 true negatives.
  ASSERT_GE(m->expValues.size(), 2);
  EXPECT_STREQ(m->statNames[0].c_str(), "accuracy");
  EXPECT_DOUBLE_EQ(m->expValues[0][0].toReal(), 17.0 / 20);
  EXPECT_DOUBLE_EQ(m->expValues[1][0].toReal(), 8.0 / 10);
  // Means short by one are padded with 0, rmsds long by one cut.
  EXPECT_EQ(texts(m->columns), (std::vector<std::string>{"x,num", "y,num", "z,num"}));
  ASSERT_EQ(m->colStats[0].size(), 3);
  EXPECT_EQ(m->colStats[0][1], 2.0);
  EXPECT_EQ(m->colStats[0][2], 0.0);
  ASSERT_EQ(m->colStats[1].size(), 3);
  EXPECT_EQ(m->colStats[1][2], 0.25);
  predictor_free(m);
  // Without them: means 0 and rmsds 1.
  o.inputStats = false;
  m = read(o.bytes());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->colStats[0][0], 0.0);
  EXPECT_EQ(m->colStats[1][0], 1.0);
  predictor_free(m);
}

TEST(OldModelRecords, OldKernelModelsSplitTheirSupportVectors) {
  S_FP_STAT def(256, 1, 4, "cd", "bt", "", 1024);
  Old o;
  o.version = 4;
  o.body = kernelRegression(266);
  o.print[3] = 256;
  o.fp = &def;
  o.columns = list({"y", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9", "n10", ""});
  VekPredModel* m = read(o.bytes());
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->fpStat, nullptr);
  EXPECT_EQ(m->fpStat->nbits(), 256);
  ASSERT_EQ(m->columns.size(), 11);
  EXPECT_STREQ(m->columns[9].c_str(), "n10,num");
  EXPECT_STREQ(m->columns[10].c_str(), "mol,chem");
  const SVM::SVMPredictionModel* k = static_cast<const SVM::SVMPredictionModel*>(m->model.get());
  ASSERT_NE(k->supportVectors.get(), nullptr);
  ASSERT_EQ(k->supportVectors->type(), VectorSet::MixedVector);
  const MixedVectorSet* mixed = static_cast<const MixedVectorSet*>(k->supportVectors.get());
  ASSERT_EQ(mixed->parts.size(), 2);
  EXPECT_EQ(mixed->parts[0]->type(), VectorSet::IVector);
  EXPECT_EQ(mixed->parts[0]->vectorDim(), 256);
  EXPECT_EQ(mixed->parts[1]->type(), VectorSet::RVector);
  EXPECT_EQ(mixed->parts[1]->vectorDim(), 10);
  // Counts are the components after the numeric ones, truncated.
  const NumVector<int>* counts = static_cast<const CArrayPatternSet<NumVector<int> >*>(mixed->parts[0].get())->getVector(1);
  EXPECT_EQ((*counts)[0], 6);   // 0.5 * 10 + 1
  EXPECT_EQ((*counts)[1], 6);   // 5.5 + 1 = 6.5
  const NumVector<double>* numbers =
      static_cast<const CArrayPatternSet<NumVector<double> >*>(mixed->parts[1].get())->getVector(1);
  EXPECT_EQ((*numbers)[9], 5.5);
  EXPECT_EQ(mixed->weights[0], 1.0);
  EXPECT_EQ(mixed->weights[1], 1.0);
  expectCurrentRecordStable(m);
  predictor_free(m);
  // A fingerprint wider than the model is no old kernel model.
  o.body = kernelRegression(100);
  EXPECT_EQ(read(o.bytes()), nullptr);
}

TEST(OldModelRecords, Version2AndRefusedRecords) {
  Old o;
  o.version = 2;
  o.body = regression(SVM::PlsRegression, 2);
  o.name = KivString("v2");
  VekPredModel* m = read(o.bytes());
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(predictor_get_name(m), "v2");
  EXPECT_EQ(texts(m->columns), (std::vector<std::string>{"a,num", "b,num"}));
  // The fingerprint parameters make a definition of that many bits.
  ASSERT_NE(m->fpStat, nullptr);
  EXPECT_EQ(m->fpStat->nbits(), 0);
  expectCurrentRecordStable(m);
  predictor_free(m);
  o.body = URefPointer<SVM::PredictionModel>(new SVM::SVMCModel(
      SVM::KernelClassifier, 1, URefPointer<SVM::Kernel>(new SVM::Kernel_Dot), 0.0,
      URefPointer<VectorSet>(nci_data::vectors({{1}})), NumVector<double>(1, 1.0)));
  EXPECT_EQ(read(o.bytes()), nullptr);  // version 2 knew regressions only

  Old r;
  r.body = regression(SVM::PlsRegression, 2);
  std::string good = r.bytes();
  VekPredModel* whole = read(good);
  ASSERT_NE(whole, nullptr);
  predictor_free(whole);
  for (size_t cut = 1; cut < good.size(); cut += 7) EXPECT_EQ(read(good.substr(0, cut)), nullptr) << cut;
  r.restDelta = -2;  // fields beyond the rest size
  EXPECT_EQ(read(r.bytes()), nullptr);
  r.restDelta = 1000;  // a rest beyond the bytes
  VekPredModel* beyond = read(r.bytes());
  predictor_free(beyond);
  Old empty;
  empty.body = regression(SVM::PlsRegression, 2);
  empty.columns = KivStringVector(0);
  EXPECT_EQ(read(empty.bytes()), nullptr);  // no column list to convert
}

TEST(ModelFileNames, FingerprintParametersFromTheName) {
  struct Case {
    const char* file;
    bool changed;
    const char* name;
    int minLen, maxLen, bits;
    bool flag8;
  } cases[] = {
      {"logP_1_6_512_2.m", true, "logP", 1, 6, 512, false},
      {"logP_2_7_1024_2_x.sm", true, "logP", 2, 7, 1024, true},
      {"logP_1_6.m", false, "Model", 0, 0, 0, false},
      {"a_1_6_99999999_2.m", true, "a", 1, 6, 0, false},  // no such size
  };
  for (const Case& c : cases) {
    VekPredModel* m = new VekPredModel(regression(SVM::PlsRegression, 2), KivString("Model"));
    EXPECT_EQ(m->setParamsFromFname(c.file), c.changed) << c.file;
    EXPECT_STREQ(predictor_get_name(m), c.name) << c.file;
    if (c.changed) {
      ASSERT_NE(m->fpStat, nullptr) << c.file;
      EXPECT_EQ(m->fpStat->minLen, c.minLen) << c.file;
      EXPECT_EQ(m->fpStat->maxLen, c.maxLen) << c.file;
      EXPECT_EQ(m->fpStat->nbits(), c.bits) << c.file;
      EXPECT_TRUE(m->fpStat->options & 4u) << c.file;
      EXPECT_EQ((m->fpStat->options & 8u) != 0, c.flag8) << c.file;
    } else {
      EXPECT_EQ(m->fpStat, nullptr) << c.file;
    }
    predictor_free(m);
  }
}

class ModelFolderTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHomeForWriting();
    setLogical("l_info", 0);
    folder = home + "/models/";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    setString("s_vekhome", folder);
    forget();
  }
  void TearDown() override {
    forget();
    ScriptTest::TearDown();
  }
  static void forget() {
    for (VekPredModel* m : chemmodels()) predictor_free(m);
    chemmodels().clear();
  }
  // The model as the variable P_m, written as a project file.
  void project(VekPredModel* m, const std::string& path) {
    ASSERT_TRUE(m->makeShellVariable(KivString("P_m")));
    // The project writer on the lexed line (the write verb is closed in
    // this configuration), under the project extension, then renamed.
    std::string written = home + "/m.vkb";
    testing::internal::CaptureStderr();
    int wrote = 0;
    if (lexline::lexLine("write binary all \"" + written + "\"")) {
      gecmop(cm_binary);
      wrote = vkWriteBinary(0, 0);
    }
    sh->command = nullptr;
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    testshell::drain(out);
    ASSERT_EQ(wrote, 1) << reported;
    run("delete P_m\n");
    ASSERT_EQ(std::rename(written.c_str(), path.c_str()), 0);
  }
  std::string folder;
};

TEST_F(ModelFolderTest, ProjectModelFilesAndTheStandardLoader) {
  // An empty folder is reported on every lookup: the list stays empty.
  for (int i = 0; i < 2; ++i) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(loadStandardPredictionModel("MolpKaAcid"), nullptr);
    std::string said = testing::internal::GetCapturedStderr() + testshell::drain(err);
    EXPECT_NE(said.find(" no models found in '" + folder + "'"), std::string::npos) << said;
  }
  VekPredModel* m = new VekPredModel(regression(SVM::PlsRegression, 2), KivString("inner"));
  m->columns = list({"a,num", "b,num"});
  project(m, folder + "MolpKaAcid.ibm");
  std::string notProject = "not a project";
  testshell::writeFile(folder + "broken.ibm", notProject);
  testing::internal::CaptureStderr();
  VekPredModel* acid = loadStandardPredictionModel("MolpKaAcid");
  std::string said = testing::internal::GetCapturedStderr() + testshell::drain(err);
  ASSERT_NE(acid, nullptr) << said;
  EXPECT_EQ(said, "");  // the file that holds no model is passed over silently
  EXPECT_EQ(acid->model->modelType, SVM::PlsRegression);
  // A folder model has one chemical input and predicts its own name.
  EXPECT_EQ(texts(acid->columns), (std::vector<std::string>{"mol,chem"}));
  EXPECT_EQ(texts(acid->yNames), (std::vector<std::string>{"MolpKaAcid"}));
  EXPECT_EQ(find_builtin_model("MolpKaAcid"), acid);
  EXPECT_EQ(predictor_by_name("MolpKaAcid"), acid);
  testing::internal::CaptureStderr();
  EXPECT_EQ(loadStandardPredictionModel("MolpKaBase"), nullptr);
  said = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(said.find(" cannot find model 'MolpKaBase' in '" + folder + "'"), std::string::npos) << said;
  testing::internal::CaptureStderr();
  EXPECT_EQ(find_builtin_model("MolpKaBase"), nullptr);
  EXPECT_EQ(loadStandardPredictionModel(nullptr), nullptr);
  said = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_EQ(said, "");
  // The project reader alone, and a file that is no project.
  EXPECT_TRUE(readOrCheckModel((folder + "MolpKaAcid.ibm").c_str(), nullptr));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(readOrCheckModel((folder + "broken.ibm").c_str(), nullptr));
  EXPECT_FALSE(readOrCheckModel(folder.c_str(), nullptr));
  testing::internal::GetCapturedStderr();
  testshell::drain(err);
}

TEST_F(ModelFolderTest, TextModelsTakeTheirNamesFromTheFile) {
  VekPredModel* m = new VekPredModel(regression(SVM::PlsRegression, 2), KivString("x"));
  UOStrStream text;
  ASSERT_TRUE(m->model->write(&text));
  predictor_free(m);
  std::string body(text.str().c_str(), size_t(text.str().length()));
  testshell::writeFile(folder + "logP_1_6_512_2.m", body);
  testshell::writeFile(folder + "plain.m", body);
  int count = 0;
  ASSERT_EQ(rdPredictionModels(folder.c_str(), &count), 1);
  EXPECT_EQ(count, 2);
  VekPredModel* logP = predictor_by_name("logP");
  ASSERT_NE(logP, nullptr);
  ASSERT_NE(logP->fpStat, nullptr);
  EXPECT_EQ(logP->fpStat->nbits(), 512);
  EXPECT_EQ(logP->getColDim(0), 512);  // the chemical column is the fingerprint
  EXPECT_NE(predictor_by_name("Model"), nullptr);
}

}  // namespace predmodelold_test
