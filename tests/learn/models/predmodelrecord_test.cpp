// Tests of the model record of the shell's prediction model: the round
// trip of every field, byte-exact rewriting, trailing bytes inside the
// rest size, truncated and oversized records, old column lists, the
// bounded counts of records from outside, and numeric prediction through
// a model item.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/io/ubinstream.h"
#include "base/io/ustream.h"
#include "base/values/kivvariant.h"
#include "base/values/umatrix.h"
#include "chem/fingerprints/fpdefinition.h"
#include "learn/models/predictionmodel.h"
#include "learn/models/regressionmachine.h"
#include "chem/shell/predmodel_services.h"
#include "engine/io/read/rdmatrix.h"
#include "learn/models/vekpredmodel.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"

namespace predmodelrecord_test {

using SVM::RegressionModel;

// A PLS model y = 0.5 a - 2 b + 1 with its statistics and one experiment.
VekPredModel* plsModel() {
  // The coefficient matrix has one row for each response and one column for each input, so one
  // response and two inputs give 1 by 2.
  UMatrix<double> b(1, 2, 0.0);
  b.q(0, 0) = 0.5;
  b.q(0, 1) = -2.0;
  NumVector<double> bias(1, 1.0);
  RegressionModel* r = new RegressionModel(SVM::PlsRegression, b, bias, 2);
  NumVector<double> s1(0), s2(0);
  for (double v : {1.0, 2.0, 3.0}) s1.append(v);
  for (double v : {-1.0, 0.5, 4.0}) s2.append(v);
  // Two score vectors match the latent vector count of 2 given to the constructor. Each has three
  // values, so the last value of the second vector, 4.0 at scores[1][2], shows that no tail was
  // lost in a round trip.
  r->scores.append(s1);
  r->scores.append(s2);
  // The counted pointer takes over r, so r is not deleted separately. The caller gets m itself and
  // must release it with predictor_free.
  VekPredModel* m = new VekPredModel(URefPointer<SVM::PredictionModel>(r), KivString("ypred"));
  // The constructor leaves room for a second name: entry 0 holds "ypred", and entry 1 is set here
  // through r(), which gives write access to an existing entry.
  m->names.r(1) = KivString("second");
  m->columns.append(KivString("a,num"));
  m->columns.append(KivString("b,num,612B62"));
  m->yNames.append(KivString("y"));
  // Three entries are made but only two are filled. The third stays null, and the round trip must
  // bring it back as null.
  m->colStats = GVector<NumVector<double> >(3);
  // The length 2 must equal the model's input count, otherwise the reader refuses the record.
  m->colStats.r(0) = NumVector<double>(2, 1.5);
  m->colStats.r(1) = NumVector<double>(2, 0.25);
  // The number of statistic names fixes how many values each experiment needs. Two names go with
  // the two values 0.67 and 1.57 below.
  m->statNames.append(KivString("Corr_R2"));
  m->statNames.append(KivString("rmsError"));
  m->expNames.append(KivString("self:"));
  KivVariantVector v(0);
  v.append(KivVariant(0.67));
  v.append(KivVariant(1.57));
  m->expValues.append(v);
  return m;
}

// Returns the binary record as a string. It is built from pointer and length because a record
// holds zero bytes, at which a C string would end. The buffer from predictor_as_bin belongs to the
// caller and is released with std::free; a null buffer fails the expectation and yields an empty
// string.
std::string record(const VekPredModel* m) {
  int n = 0;
  char* bytes = predictor_as_bin(m, &n);
  EXPECT_NE(bytes, nullptr);
  std::string s(bytes ? bytes : "", bytes ? size_t(n) : 0);
  std::free(bytes);
  return s;
}

TEST(PredModelRecord, RoundTripKeepsEveryFieldAndRewritesByteForByte) {
  VekPredModel* m = plsModel();
  std::string bytes = record(m);
  ASSERT_GT(bytes.size(), 20u);
  // The first byte is the version number, and the current writer puts 7 there.
  EXPECT_EQ(bytes[0], 7);
  int used = 0;
  VekPredModel* back = predictor_from_bin(bytes.data(), int(bytes.size()), &used);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(used, int(bytes.size()));
  EXPECT_STREQ(predictor_get_name(back), "ypred");
  ASSERT_EQ(back->names.size(), 2);
  EXPECT_STREQ(back->names[1].c_str(), "second");
  ASSERT_EQ(back->columns.size(), 2);
  EXPECT_STREQ(back->columns[1].c_str(), "b,num,612B62");
  EXPECT_STREQ(back->yNames[0].c_str(), "y");
  ASSERT_EQ(back->colStats.size(), 3);
  EXPECT_EQ(back->colStats[1][1], 0.25);
  // An unset statistic must come back as null and not as a vector of zeros, so that readers can
  // still tell that it was never computed.
  EXPECT_TRUE(back->colStats[2].isNull());
  ASSERT_EQ(back->expValues.size(), 1);
  EXPECT_EQ(back->expValues[0][1].toReal(), 1.57);
  // The cast is unchecked, so the model type is asserted before any member of the regression model
  // is used.
  RegressionModel* r = static_cast<RegressionModel*>(back->model.get());
  ASSERT_EQ(r->modelType, SVM::PlsRegression);
  EXPECT_EQ(r->nofLatVecs, 2);
  ASSERT_EQ(r->scores.size(), 2);
  EXPECT_EQ(r->scores[1][2], 4.0);
  // Writing the model again and comparing the bytes also covers the fields that are not compared
  // one by one above.
  EXPECT_EQ(record(back), bytes);
  VekPredModel* copy = predictor_make_copy(back);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(record(copy), bytes);
  // The model predicts through an item: 0.5 * 2 - 2 * 1 + 1 = 0.
  void* items[1] = {copy};
  // A model item is an array of untyped pointers plus an item kind. With one pointer, size 1 and
  // PT_MODEL, this stack value is enough for prediction, and it does not own the model it points
  // to.
  S_VAPTAY a{};
  a.pt = items;
  a.size = 1;
  a.itemKind = PT_MODEL;
  double x[2] = {2, 1};
  // The flag starts at 9, a value that is neither success nor failure, so finding 1 afterwards
  // proves that the prediction has set it.
  unsigned char ok = 9;
  EXPECT_NEAR(predictor_num_predict(&a, 2, x, &ok), 0.0, 1e-12);
  EXPECT_EQ(ok, 1);
  predictor_free(copy);
  predictor_free(back);
  predictor_free(m);
}

// Patches the 8-byte rest size that follows the model body.
void setRest(std::string& bytes, size_t at, unsigned long long rest) {
  // Writes the lowest byte first. A rest of 300, which is 0x12C, becomes 0x2C, 0x01 and six zero
  // bytes. The caller must make sure that eight bytes exist from at onwards.
  for (int k = 0; k < 8; ++k) bytes[at + size_t(k)] = char((rest >> (8 * k)) & 0xff);
}

TEST(PredModelRecord, RestSizeBoundsTheRecord) {
  VekPredModel* m = plsModel();
  std::string bytes = record(m);
  // The rest size sits just before the names: find it by its value.
  size_t at = 0;
  // Starting at 1 skips the version byte and leaves 0 free to mean "not found", which the
  // assertion after the loop relies on.
  for (size_t i = 1; i + 8 <= bytes.size(); ++i) {
    unsigned long long v = 0;
    for (int k = 0; k < 8; ++k) v |= (unsigned long long)(unsigned char)bytes[i + size_t(k)] << (8 * k);
    // The field is recognised because it holds the number of bytes that follow it. In a record of
    // 100 bytes with the field at 40, the value is 100 - 40 - 8 = 52. Only the first match is
    // kept.
    if (v == bytes.size() - i - 8 && at == 0) at = i;
  }
  ASSERT_GT(at, 0u);
  // One trailing byte inside the rest size is skipped.
  std::string longer = bytes + "x";
  // The size is computed from the unextended record, so the added 1 stands for the "x". The reader
  // must then report the longer length as used, although it has no field for that byte.
  setRest(longer, at, bytes.size() - at - 8 + 1);
  int used = 0;
  VekPredModel* back = predictor_from_bin(longer.data(), int(longer.size()), &used);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(used, int(longer.size()));
  predictor_free(back);
  // A rest size past the input gives no model.
  std::string past = bytes;
  // The whole record length is too large by at + 8, since that many bytes lie before the end of
  // the size field.
  setRest(past, at, bytes.size());
  EXPECT_EQ(predictor_from_bin(past.data(), int(past.size()), &used), nullptr);
  // Every truncation fails without reading past the end.
  for (size_t n = 1; n < bytes.size(); ++n) {
    // With -1 as the start value the upper bound below also holds if the reader gives up without
    // touching the count.
    used = -1;
    VekPredModel* cut = predictor_from_bin(bytes.data(), int(n), &used);
    EXPECT_EQ(cut, nullptr) << n;
    EXPECT_LE(used, int(n));
    predictor_free(cut);
  }
  // Versions outside 6 and 7 are refused at once; no bytes, no model.
  for (char v : {char(0), char(1), char(8)}) {
    std::string other = bytes;
    other[0] = v;
    EXPECT_EQ(predictor_from_bin(other.data(), int(other.size()), &used), nullptr) << int(v);
  }
  // With no input the count must stay as the caller set it, which the odd start value 5 makes
  // visible.
  used = 5;
  EXPECT_EQ(predictor_from_bin(bytes.data(), 0, &used), nullptr);
  EXPECT_EQ(used, 5);
  predictor_free(m);
}

TEST(PredModelRecord, StatisticsMustFitTheModel) {
  // An input statistic of another length than the model's dimension, and
  // an experiment of another count than the statistic names, are refused.
  VekPredModel* m = plsModel();
  // The writer does not check the fit: it still produces a record with five values for a model of
  // two inputs. The refusal therefore has to come from the reader.
  m->colStats.r(0) = NumVector<double>(5, 1.0);
  std::string bytes = record(m);
  int used = 0;
  EXPECT_EQ(predictor_from_bin(bytes.data(), int(bytes.size()), &used), nullptr);
  // Puts back a fitting length, so that the second refusal can only come from the third statistic
  // name, which has no third experiment value.
  m->colStats.r(0) = NumVector<double>(2, 1.0);
  m->statNames.append(KivString("third"));
  bytes = record(m);
  EXPECT_EQ(predictor_from_bin(bytes.data(), int(bytes.size()), &used), nullptr);
  predictor_free(m);
}

TEST(PredModelRecord, ModelsWithoutColumnsGetOneVectorColumn) {
  VekPredModel* m = plsModel();
  // An empty list is written, and the reader fills the gap with one vector column whose width 2 is
  // taken from the model's input count.
  m->columns = KivStringVector(0);
  std::string bytes = record(m);
  int used = 0;
  VekPredModel* back = predictor_from_bin(bytes.data(), int(bytes.size()), &used);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->columns.size(), 1);
  EXPECT_STREQ(back->columns[0].c_str(), "m,RVector,2");
  EXPECT_EQ(back->getColDim(0), 2);
  predictor_free(back);
  predictor_free(m);
}

TEST(PredModelRecord, OldColumnListsBecomeDefinitions) {
  // The model pointer is null here, so converting the old list depends on nothing but the names
  // and the absent fingerprint definition.
  VekPredModel m(URefPointer<SVM::PredictionModel>(), KivString("m"));
  KivStringVector old(0);
  for (const char* s : {"y", "a", "b", "mol"}) old.append(KivString(s));
  // In the old form the first name is the response, the middle names are numeric inputs and the
  // last one is the chemical column. The call splits them into yNames and columns and adds the
  // ",num" suffix.
  ASSERT_TRUE(m.fixColumnNames_v6(old));
  ASSERT_EQ(m.yNames.size(), 1);
  EXPECT_STREQ(m.yNames[0].c_str(), "y");
  // Without a fingerprint definition the chemical column is dropped.
  ASSERT_EQ(m.columns.size(), 2);
  EXPECT_STREQ(m.columns[0].c_str(), "a,num");
  EXPECT_STREQ(m.columns[1].c_str(), "b,num");
  // An empty list and a null list both lack even a response name, and the conversion reports that
  // by returning false.
  EXPECT_FALSE(m.fixColumnNames_v6(KivStringVector(0)));
  EXPECT_FALSE(m.fixColumnNames_v6(KivStringVector()));
}

}  // namespace predmodelrecord_test

namespace predmodelrecord_test {

TEST(PredModelRecord, ModelItemsGoThroughTheItemLayer) {
  // Checks first that a handler is registered for model items, since the pitem calls below depend
  // on it.
  ASSERT_NE(pitem_owner(PT_MODEL), nullptr);
  VekPredModel* m = plsModel();
  unsigned int n = 0;
  char* bytes = pitem_as_bin(PT_MODEL, m, &n, 0);
  ASSERT_NE(bytes, nullptr);
  // The item layer must add nothing of its own: its bytes equal those of predictor_as_bin.
  EXPECT_EQ(std::string(bytes, n), record(m));
  unsigned int used = 0;
  void* back = pitem_from_bin(PT_MODEL, bytes, n, &used, nullptr);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(used, n);
  EXPECT_STREQ(pitemToString(PT_MODEL, back, 0).c_str(), "ypred");
  void* copy = pitem_make_copy(PT_MODEL, back);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(record(static_cast<VekPredModel*>(copy)), record(m));
  void* empty = pitem_make_default(PT_MODEL);
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(predictor_get_name(static_cast<VekPredModel*>(empty)), "");
  // An empty model's record reads back too.
  void* emptyCopy = pitem_make_copy(PT_MODEL, empty);
  EXPECT_NE(emptyCopy, nullptr);
  // Items made by the item layer are released through it, while m came from plsModel and goes to
  // predictor_free. The byte buffer is plain malloc memory.
  for (void* item : {back, copy, empty, emptyCopy}) pitem_free(PT_MODEL, item);
  std::free(bytes);
  predictor_free(m);
}

}  // namespace predmodelrecord_test

namespace predmodelrecord_test {

TEST(PredModelRecord, VectorColumnsWiderThanTheModelAreRefused) {
  VekPredModel* m = plsModel();
  m->columns = KivStringVector(0);
  // The column claims a billion components while the model has two inputs. The reader must refuse
  // this instead of trusting the width.
  m->columns.append(KivString("p,RVector,1000000000"));
  std::string bytes = record(m);
  int used = 0;
  EXPECT_EQ(predictor_from_bin(bytes.data(), int(bytes.size()), &used), nullptr);
  // Now the width agrees with the model, and the fourth part of the definition names the two
  // components, separated by a colon.
  m->columns.r(0) = KivString("p,RVector,2,u:v");
  bytes = record(m);
  VekPredModel* back = predictor_from_bin(bytes.data(), int(bytes.size()), &used);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getColSubnames(0).join(':'), KivString("u:v"));
  predictor_free(back);
  predictor_free(m);
}

}  // namespace predmodelrecord_test

namespace predmodelrecord_test {

// A fresh folder of this test's own: the shell fixtures of other tests
// point TMPDIR at folders they remove again.
std::string scratchDir() {
  // mkdtemp replaces the six X characters in place, so this has to be a writable array and not a
  // pointer to a literal. The result is copied into the returned string.
  char dir[] = "/tmp/predmodelsXXXXXX";
  EXPECT_NE(mkdtemp(dir), nullptr);
  return dir;
}

TEST(PredModelRecord, TextModelFilesOfTheFolder) {
  std::string dir = scratchDir();
  const struct {
    const char* name;
    bool pls;     // the PLS model's text, else a multi-class model
    bool loads;
  } cases[] = {{"pls.m", true, true}, {"multi.m", false, false}};
  for (const auto& c : cases) {
    std::string path = dir + "/" + c.name;
    std::string text;
    if (c.pls) {
      VekPredModel* m = plsModel();
      UOStrStream t;
      m->model->write(&t);
      text.assign(t.str().c_str(), size_t(t.str().length()));
      predictor_free(m);
    } else {
      // PredictionModel::createModel accepts this same text in the record tests. The null result
      // here thus comes from the model type and not from a mistake in the text.
      text = "{t|svm|multi-classifier|RVector}\n{k|dot}\n{m|2}\n{n|1}\n{x\n|(1 )\n}\n{b|(0 )}\n{c\n|(1 )\n}\n{p\n|()\n}\n";
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    VekPredModel* m = predictor_from_textfile(path.c_str());
    EXPECT_EQ(m != nullptr, c.loads) << c.name;
    if (m) {
      // A text model does not take its name from the file: "pls.m" still gives "Model".
      EXPECT_STREQ(predictor_get_name(m), "Model");
      EXPECT_EQ(m->model->modelType, SVM::PlsRegression);
    }
    predictor_free(m);
    std::remove(path.c_str());
  }
  EXPECT_EQ(predictor_from_textfile((dir + "/missing.m").c_str()), nullptr);
  EXPECT_EQ(predictor_from_textfile(dir.c_str()), nullptr);  // a folder is no model file
  EXPECT_EQ(predictor_from_textfile(nullptr), nullptr);
  // rmdir works only on an empty folder, which holds because each case removes its own file.
  rmdir(dir.c_str());
}

}  // namespace predmodelrecord_test

namespace predmodelrecord_test {

// A version 6 record of the PLS body with an old column list, written
// field by field as the older writer did.
std::string version6(const KivStringVector& old, const S_FP_STAT* def) {
  VekPredModel* m = plsModel();
  OBinStream out;
  EXPECT_TRUE(out.write1(static_cast<unsigned char>(6)));
  EXPECT_TRUE(m->model->writeBinary(&out));
  // Remembers where the rest size goes. It is not known until the later fields are written, so a
  // zero holds its place and modify8 fills it in at the end.
  long at = out.length();
  EXPECT_TRUE(out.write8(0UL));
  EXPECT_TRUE(m->names.writeBinary(&out));
  // The old list stands where the current form has separate input columns and response names.
  EXPECT_TRUE(old.writeBinary(&out));
  // One byte tells the reader whether a fingerprint definition follows, and it must agree with the
  // branch below.
  EXPECT_TRUE(out.write1(static_cast<unsigned char>(def ? 1 : 0)));
  if (def) {
    EXPECT_TRUE(def->asBinString().writeBinary(&out));
  }
  // The remaining fields are still required by the layout, so they are written as null or empty
  // instead of being left out.
  EXPECT_TRUE(out.writePackedNull());
  EXPECT_TRUE(KivStringVector(0).writeBinary(&out));
  EXPECT_TRUE(KivStringVector(0).writeBinary(&out));
  EXPECT_TRUE(::writeBinary(&out, KivVariantVector(0)));
  // The size counts only what comes after the field itself. With the field at 40 and a total of
  // 100 the patched value is 52.
  EXPECT_TRUE(out.modify8(at, static_cast<unsigned long>(out.length() - at - 8)));
  predictor_free(m);
  return std::string(out.c_str(), size_t(out.length()));
}

TEST(PredModelRecord, FingerprintDefinitionsAndVersion6ColumnLists) {
  S_FP_STAT def(64, 1, 3, "cd", "bt", "", FP_HASHED);
  KivStringVector old(0);
  for (const char* s : {"y", "a", "b", "mol"}) old.append(KivString(s));
  // The casts give both entries one type, which the braced list needs. The first pass runs with a
  // definition, the second without.
  for (const S_FP_STAT* d : {static_cast<const S_FP_STAT*>(&def), static_cast<const S_FP_STAT*>(nullptr)}) {
    std::string bytes = version6(old, d);
    int used = 0;
    VekPredModel* m = predictor_from_bin(bytes.data(), int(bytes.size()), &used);
    ASSERT_NE(m, nullptr) << (d ? "with" : "without");
    EXPECT_EQ(used, int(bytes.size()));
    ASSERT_EQ(m->yNames.size(), 1);
    EXPECT_STREQ(m->yNames[0].c_str(), "y");
    ASSERT_EQ(m->columns.size(), d ? 3 : 2);
    EXPECT_STREQ(m->columns[0].c_str(), "a,num");
    EXPECT_STREQ(m->columns[1].c_str(), "b,num");
    if (d) {
      EXPECT_STREQ(m->columns[2].c_str(), "mol,chem");
      ASSERT_NE(m->fpStat, nullptr);
      // The width of the chemical column is the bit count of the definition, and each of the 64
      // bits gets a subname.
      EXPECT_EQ(m->getColDim(2), 64);
      EXPECT_EQ(m->getColSubnames(2).size(), 64);
      // The current form keeps the definition byte for byte.
      EXPECT_EQ(std::string(m->fpStat->asBinString().c_str(), size_t(m->fpStat->asBinString().length())),
                std::string(def.asBinString().c_str(), size_t(def.asBinString().length())));
      // The rewritten record is in the current form, so it cannot be compared with the version 6
      // bytes. It is read and written once more instead, and those two records must agree.
      std::string again = record(m);
      VekPredModel* back = predictor_from_bin(again.data(), int(again.size()), &used);
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(record(back), again);
      predictor_free(back);
    }
    predictor_free(m);
  }
  // A deep copy of the definition, and its removal.
  VekPredModel m(URefPointer<SVM::PredictionModel>(), KivString("m"));
  m.setChemicalData(&def);
  ASSERT_NE(m.fpStat, nullptr);
  // Another address shows that the model keeps its own definition, so the caller's stack object
  // may go away first.
  EXPECT_NE(m.fpStat, &def);
  EXPECT_EQ(m.fpStat->nbits(), 64);
  m.setChemicalData(nullptr);
  EXPECT_EQ(m.fpStat, nullptr);
}

}  // namespace predmodelrecord_test

namespace predmodelrecord_test {

// Returns void because ASSERT macros need that. A failed assertion leaves only this helper, and
// the calling test continues.
void writeFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

TEST(PredModelRecord, ModelFolderReadsBinaryAndTextModelFiles) {
  // The slash is added here because file names are appended directly, both in this test and in the
  // paths given to the folder reader.
  std::string dir = scratchDir() + "/";
  mkdir((dir + "folder.m").c_str(), 0700);  // a folder with a model's name is passed over
  VekPredModel* m = plsModel();
  // "bm": the body, then a fingerprint definition of length 0.
  OBinStream bm;
  ASSERT_TRUE(m->model->writeBinary(&bm));
  ASSERT_TRUE(bm.write4(0));
  writeFile(dir + "MoldHf.bm", std::string(bm.c_str(), size_t(bm.length())));
  UOStrStream t;
  m->model->write(&t);
  writeFile(dir + "text.m", std::string(t.str().c_str(), size_t(t.str().length())));
  writeFile(dir + "notes.txt", "not a model");
  writeFile(dir + "broken.sm", "{t|nothing}");
  predictor_free(m);
  int count = -1;
  // Success means that the folder could be listed. The unreadable "broken.sm" and the unrelated
  // "notes.txt" do not turn the result into a failure, they are only missing from the count of 2.
  ASSERT_EQ(rdPredictionModels(dir.c_str(), &count), 1);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(chemmodels().size(), 2u);
  // A "bm" body carries no name, so the file name without its suffix serves both as model name and
  // as response name.
  VekPredModel* hf = predictor_by_name("MoldHf");
  ASSERT_NE(hf, nullptr);
  EXPECT_EQ(hf->model->modelType, SVM::PlsRegression);
  ASSERT_EQ(hf->columns.size(), 1);
  EXPECT_STREQ(hf->columns[0].c_str(), "mol,chem");
  EXPECT_STREQ(hf->yNames[0].c_str(), "MoldHf");
  // The text model is found under its fixed name "Model" and not under its file name "text".
  EXPECT_NE(predictor_by_name("Model"), nullptr);
  EXPECT_EQ(predictor_by_name("text"), nullptr);
  // Reading again replaces the list; a folder that cannot be listed fails.
  ASSERT_EQ(rdPredictionModels(dir.c_str(), &count), 1);
  // Still two entries and not four, because a second read does not append to the list.
  EXPECT_EQ(chemmodels().size(), 2u);
  EXPECT_EQ(rdPredictionModels((dir + "missing/").c_str(), &count), 0);
  EXPECT_EQ(count, 0);
  for (const char* f : {"MoldHf.bm", "text.m", "notes.txt", "broken.sm"}) std::remove((dir + f).c_str());
  rmdir((dir + "folder.m").c_str());
  // An empty folder is a success with count 0. It also empties the shared model list, so this test
  // leaves no models behind for later ones.
  ASSERT_EQ(rdPredictionModels(dir.c_str(), &count), 1);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(chemmodels().empty());
  rmdir(dir.c_str());
}

}  // namespace predmodelrecord_test
