// The prediction framework: model types and their names, the model and
// machine bases with their defaults, the empty model, the simple machine,
// the prediction data record (whole or a subset of a parent), the model
// factory and the frames of the text and binary model records.
#ifndef VKB_LEARN_MODELS_PREDICTIONMODEL_H
#define VKB_LEARN_MODELS_PREDICTIONMODEL_H

#include <cstdint>

#include "base/eval/subset.h"
#include "base/values/kivpointer.h"
#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "learn/data/vectorset.h"
#include "learn/models/labelset.h"

class OBinStream;
class IBinStream;
class UIStream;
class UOStream;
class SetSplit;

namespace SVM {

enum ModelType : int {
  UnknownModel = 0,
  KernelClassifier = 1,
  KernelMultiClass = 2,
  KernelRegression = 3,
  PlsRegression = 4,
  KernelPlsRegression = 5,
  PcRegression = 6,
  AnnetRegression = 7,
  NuSvmClassifier = 8,
  NuSvmMultiClass = 9,
  NuSvmRegression = 10,
  KnnClassifier = 11,
  KernelQuantile = 12,
  BayesianClassifier = 13,
  KernelDensity = 14,
  VoterMultiClass = 15,
  LinearRegression = 16
};
extern const char* const ModelTypeNameFull[17];
extern const char* const ModelTypeNameShort[17];

// Called after each predicted item with "." and its index; non-zero stops.
typedef int (*ProgressCallback)(const char* text, int index);
typedef void (*ReportCallback)(const char* text);

class PredictionModel {
public:
  ModelType modelType;
  ProgressCallback progress = nullptr;
  int refCount = 0;

  explicit PredictionModel(ModelType t) : modelType(t) {}
  PredictionModel(const PredictionModel&) = delete;
  PredictionModel& operator=(const PredictionModel&) = delete;
  virtual ~PredictionModel() {}

  virtual bool predict(const URefPointer<VectorSet>& x, const URefPointer<LabelSet>& labels) const = 0;
  virtual bool write(UOStream*) const { return false; }
  virtual bool initFrom(UIStream*, VectorSet::PatternType) { return false; }
  virtual bool writeBinaryBody(OBinStream*) const { return false; }
  virtual bool initFromBinary(IBinStream*) { return false; }
  virtual LabelSet::Type labelType() const { return LabelSet::Unknown; }
  virtual VectorSet::PatternType patternType() const { return VectorSet::Unknown; }
  virtual int vectorDim() const = 0;
  virtual NumVector<double> linearWeights() const { return NumVector<double>(); }
  virtual double linearBias() const { return 0.0; }

  // The text form: a "{t|family|labels|patterns}" header, then the body.
  static URefPointer<PredictionModel> createModel(const KivString& text, VectorSet::PatternType* kind = nullptr);
  static URefPointer<PredictionModel> createFromBinary(IBinStream* in, VectorSet::PatternType* kind = nullptr);
  static URefPointer<PredictionModel> createFromBinary_v1(IBinStream* in, VectorSet::PatternType* kind);
  bool writeBinary(OBinStream* out) const;
};

// What a record of version byte 0 holds: no model.
class PredictionModel0 : public PredictionModel {
public:
  PredictionModel0() : PredictionModel(UnknownModel) {}
  bool predict(const URefPointer<VectorSet>&, const URefPointer<LabelSet>&) const override { return false; }
  int vectorDim() const override { return 0; }
};

// An empty model of the type, for the readers; null for types without one.
URefPointer<PredictionModel> createModelByDescr(ModelType t);

class PredictionData {
public:
  int size = 0;
  URefPointer<LabelSet> labels;
  URefPointer<VectorSet> vectors;
  ProgressCallback progress = nullptr;
  int refCount = 0;
  URefPointer<LabelSet> outLabels;
  PredictionData* parent = nullptr;
  SubSet subset;

  PredictionData(const URefPointer<VectorSet>& v, const URefPointer<LabelSet>& l, ProgressCallback p);
  // The members of s (a subset of the parent's items) as a record of their own.
  PredictionData(PredictionData* parent, const SubSet& s);
  ~PredictionData();
  PredictionData(const PredictionData&) = delete;
  PredictionData& operator=(const PredictionData&) = delete;

  // The complement of the subset's members, ascending.
  NumVector<int> outList() const;
  // Predicts the members of s and writes them into labels (all n items).
  bool predictSubSet(const URefPointer<PredictionModel>& m, const URefPointer<LabelSet>& labels, const SubSet& s);
};

class PredictionMachine {
public:
  ModelType modelType;
  int verbosity = 0;
  uint64_t cacheMegabytes = 400;
  ProgressCallback progress = nullptr;
  ReportCallback report = nullptr;
  int refCount = 0;

  explicit PredictionMachine(ModelType t) : modelType(t) {}
  PredictionMachine(const PredictionMachine&) = delete;
  PredictionMachine& operator=(const PredictionMachine&) = delete;
  virtual ~PredictionMachine() {}

  virtual bool prepareLearn(PredictionData*) { return true; }
  virtual bool finishedLearn(PredictionData*) { return true; }
  // complete: the machine prepares and cleans up around this one run.
  virtual URefPointer<PredictionModel> bareLearn(const URefPointer<PredictionData>& data, bool complete) = 0;

  // Trains outside the test subset and predicts it into labels.
  bool holdOut(const URefPointer<PredictionData>& data, const URefPointer<LabelSet>& labels, const SubSet& test);
  // Trains once per group without it and predicts the group into labels.
  bool crossValidation(const URefPointer<PredictionData>& data, const URefPointer<LabelSet>& labels,
                       const SetSplit& split, bool prepare);
};

class SimpleMachine : public PredictionMachine {
public:
  typedef URefPointer<PredictionModel> (*MakeModel)(const URefPointer<PredictionData>&);
  MakeModel makeModel;
  SimpleMachine(ModelType t, MakeModel m) : PredictionMachine(t), makeModel(m) {}
  URefPointer<PredictionModel> bareLearn(const URefPointer<PredictionData>& data, bool) override {
    return makeModel ? makeModel(data) : URefPointer<PredictionModel>();
  }
};

// Voting over two-class machines has no learner: no model.
class VotingMulticlassifier {
public:
  static URefPointer<PredictionModel> makeModel(const URefPointer<PredictionData>&, PredictionMachine*) {
    return URefPointer<PredictionModel>();
  }
};

}  // namespace SVM

#endif
