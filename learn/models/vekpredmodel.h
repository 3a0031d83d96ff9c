// The shell's prediction model VekPredModel: a learnt model with its name,
// the definition texts of its input columns, the fingerprint
// definition of a chemical input, per-dimension statistics, experiment
// statistics and type extras; how its input columns are matched against a
// table; and the plain functions the item layer and built-in functions use
// to create, name, free and apply model items.
#ifndef VKB_LEARN_MODELS_VEKPREDMODEL_H
#define VKB_LEARN_MODELS_VEKPREDMODEL_H

#include <cstdint>

#include "base/values/gvector.h"
#include "base/values/kivpointer.h"
#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"

#include "base/values/kivvariantvector.h"

class KivBitSet;
class S_FP_STAT;
class TableSignature;
class VekTable;
class VectorSet;
class IBinStream;
class OBinStream;
struct S_VADBAY;
struct S_VAIIAY;
struct S_VAPTAY;
namespace SVM {
class PredictionModel;
class LabelSet;
}

struct VekPredModel {
  URefPointer<SVM::PredictionModel> model;
  KivStringVector yNames;
  KivStringVector columns;  // "name,kind[,extra[,sub:names]]" per input column
  KivStringVector names;    // [0] the model's name, [1] carried along unchanged
  S_FP_STAT* fpStat = nullptr;           // owned
  GVector<NumVector<double> > colStats;  // mean, rmsd, correlation with y
  GVector<KivVariantVector> expValues;  // one vector of statNames' values per experiment
  KivStringVector expNames;
  KivStringVector statNames;
  KivVariantVector params;  // type extras kept for storage

  VekPredModel(const URefPointer<SVM::PredictionModel>& model, const KivString& name);
  VekPredModel(const VekPredModel&) = delete;
  VekPredModel& operator=(const VekPredModel&) = delete;
  virtual ~VekPredModel();

  virtual NumVector<double> linearWeights() const;
  virtual bool initFromBinary(IBinStream*) { return true; }
  virtual bool writeBinaryV(OBinStream*) const { return true; }
  virtual SVM::LabelSet* createLabelSet() const { return nullptr; }

  // Stores this model as the one item of a model parray of that name;
  // the parray owns it afterwards. False when the variable cannot be made.
  bool makeShellVariable(const KivString& name);
  void setName(const KivString& name);
  // A copy of the definition through its byte form (null: none).
  void setChemicalData(const S_FP_STAT* definition);
  // A fresh definition of old model files: chain lengths, bit count, the
  // fourth parameter, and flag bit 8 when flag (bit 4 always).
  void setChemicalData(int minLen, int maxLen, int nbits, int fourth, bool flag);

  // Statistics of learning: "self:" of the training labels and "test:" of
  // the validation labels, with statNames of the training label set.
  void setStats(const URefPointer<SVM::LabelSet>& training, const URefPointer<SVM::LabelSet>& validation);
  // Appends the experiment when it has one value per statistic name.
  void addExperiment(const KivString& name, const KivVariantVector& values);
  // yNames, columns, and the mean, rmsd (and, with y, the correlation with
  // y) of every input dimension; false when the vectors' dimension is not
  // the model's.
  bool setColumnStats(const KivString& yName, const KivStringVector& descriptors, VectorSet* vectors,
                      const NumVector<double>& y);

  // The standard description: keys (short or long labels) and values.
  bool listStdStats(KivStringVector* keys, KivVariantVector* values, bool shortKeys) const;
  // listStdStats as "label   =value" lines.
  KivString showModel() const;
  // The term table (one row per input dimension) and the merit table (one
  // row per experiment).
  bool toTable(VekTable& table) const;
  bool statsToTable(VekTable& table) const;

  // The model record (version 7); false when a write fails.
  bool writeBinary(OBinStream* out) const;
  // A model from a record of version 6 or 7, or null; the read position
  // ends at the end the record's rest size gives.
  static VekPredModel* readBinaryCreate(IBinStream* in);
  // Records of versions 2 and 3 to 5 (after the version byte).
  static VekPredModel* readBinaryCreate_v2(IBinStream* in);
  static VekPredModel* readBinaryCreate_v5(IBinStream* in, int version);
  // Old kernel models: the real support vectors split into the fingerprint
  // counts and the numeric inputs.
  bool convertPatternSet_v4();
  // Name and fingerprint parameters from "name_min_max_bits_fourth[_x].ext".
  bool setParamsFromFname(const char* fname);
  // The old column list [y, inputs..., chemical] as yNames and columns.
  bool fixColumnNames_v6(const KivStringVector& old);
  // Fields 4 to 14 of a record of that version within rest bytes.
  bool readRest(IBinStream* in, int version, int64_t rest);

  // Input dimension of column i: 1 for "num", the fingerprint's bit count
  // for "chem", field 2 for vector kinds.
  int getColDim(int i) const;
  KivStringVector getColSubnames(int i) const;
  // Field 2 of column i (the recomputing expression in hex); null if none.
  KivString getColEval(int i) const;
  TableSignature requiredColumns() const;
  // The weights times the input rmsd as shares in percent.
  NumVector<double>& relativeWeights(NumVector<double>& w) const;
};

// 0 every input column is in the table, 1 the missing ones can be computed
// by their expressions, 2 some input cannot be had.
int checkModelVsTable(const VekTable& table, const VekPredModel* model);

// "name,num".
KivString makeNumColName(const KivString& name);
// The parray's own name and ",chem" for chemicals, "," otherwise; null for null.
KivString makeColName(const S_VAPTAY* array);
// The text after the first point (the whole text without one); null for null.
const char* truncateColumnName(const char* name);
// Marks the entries whose bit is set as not determined (real arrays only).
void setNDMask(S_VADBAY* array, const KivBitSet& mask);
void setNDMask(S_VAIIAY* array, const KivBitSet& mask);

// The plain functions of model items.
const char* predictor_get_name(const VekPredModel* model);
void predictor_free(VekPredModel* model);
VekPredModel* predictor_create();
// The model record in a malloc'd buffer (*length its byte count); null for
// a null model or a failed write.
char* predictor_as_bin(const VekPredModel* model, int* length);
// One record from the bytes; *consumed the bytes read (also on failure).
VekPredModel* predictor_from_bin(const char* bytes, int length, int* consumed);
// A deep copy through the record; null when it cannot be made.
VekPredModel* predictor_make_copy(const VekPredModel* model);
// A kernelClassifier, plsRegression or pcRegression model in text form
// from the file, named "Model"; null for any other file.
VekPredModel* predictor_from_textfile(const char* path);
// The content of a "bm" model file: a model body and a fingerprint
// definition; the name is null. Null without a body.
VekPredModel* readKivBinaryModel(IBinStream* in);
// The model of the shell's list of that name, loading the folder of
// s_vekhome when the list is empty; reports an empty folder and a missing
// model. The list keeps ownership.
VekPredModel* loadStandardPredictionModel(const char* name);
// The same without any message; predictor_by_name does not load.
VekPredModel* find_builtin_model(const char* name);
// The first model parray item of a project file into models (a scratch
// parray when null); false when the file holds none.
bool readOrCheckModel(const char* path, S_VAPTAY* models);
VekPredModel* predictor_by_name(const char* name);
// Installs these functions as the owner of parray items of kind model.
bool installModelItems();
// One value predicted from n numbers by the first model of a model parray;
// *ok 1 on success, 0 on failure, untouched for no model parray.
double predictor_num_predict(const S_VAPTAY* models, int n, const double* values, unsigned char* ok);

#endif
