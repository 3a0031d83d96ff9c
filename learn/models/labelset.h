// Label sets of learning and test sets: the observed and predicted labels
// of n items (two-class, multi-class, regression, multiple regression),
// optional weights, the quality statistics comparing the two, statistics
// by name, their text form and the binary label-set record.
#ifndef VKB_LEARN_MODELS_LABELSET_H
#define VKB_LEARN_MODELS_LABELSET_H

#include "base/eval/subset.h"
#include "base/values/kivpointer.h"
#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "base/values/umatrix.h"

// Keeps observed values beside predicted ones for the same items and gives copies, subsets,
// statistics and stored records a common interface. The base carries the type, size, weights and
// reference count; many of its virtual methods refuse or do nothing, so a derived set supports
// what it overrides. A new set knows only its size: observed values are assigned next, predicted
// ones are allocated and filled, and calcStatistics then compares the two. The statistics are
// stored fields, so writing to the public vectors leaves them as they were until they are
// calculated again.
class OBinStream;
class IBinStream;
class KivStringVector;
class KivVariant;
class KivBitSet;
class SetSplit;

namespace SVM {

class LabelSet {
public:
  // The values run from 0 to 4 without gaps, matching the five entries of LabelTypeName; a new
  // type needs an entry in both.
  enum Type : int { Unknown = 0, Classifier = 1, MultiClassifier = 2, Regression = 3, MultipleRegression = 4 };
  static const char* const LabelTypeName[5];

  Type type;
  int size;
  // Optional: weightOf reads an empty vector as weight 1 for each item, so unweighted sets need
  // not fill it. A filled one needs an entry for each item, as weightOf does not check the index.
  NumVector<double> weights;
  // Starts at zero, with no owner counted yet. The copy constructor and assignment are deleted
  // because a memberwise copy would carry over the source's count; duplicates come from makeCopy
  // or copyElements.
  int refCount = 0;

  LabelSet(Type t, int n) : type(t), size(n) {}
  LabelSet(const LabelSet&) = delete;
  LabelSet& operator=(const LabelSet&) = delete;

  virtual LabelSet* makeCopy() const;
  virtual ~LabelSet() {}
  virtual bool hasPredicted() const { return false; }
  virtual bool calcStatistics() { return false; }
  virtual URefPointer<LabelSet> copyElements(const NumVector<int>& indices) const;
  // True here means there was nothing to copy; the two-class and regression sets, which hold
  // several statistics, override it.
  virtual bool copyStatsFrom(const LabelSet*) { return true; }
  // The source's vectors scattered to the members of s.
  virtual bool assignToSubSet(const SubSet&, const LabelSet*) { return false; }
  virtual void destroyData() {}
  virtual void allocatePredicted() {}
  virtual SetSplit strata() const;
  virtual KivString asString() const { return KivString(); }
  // Keys matched as prefixes of name, letter case ignored.
  virtual bool getStatByName(const KivString&, double* = nullptr) const { return false; }
  virtual GVector<KivVariant> getStatsVector(KivStringVector* names = nullptr) const;
  // In this header only the two-class set overrides this method and initFromBinary, so the other
  // kinds keep the refusal and callers must check the result.
  virtual bool writeBinaryBody(OBinStream*) const { return false; }
  virtual bool initFromBinary(IBinStream*) { return false; }

  // An empty label set of type 1, 2 or 3; null otherwise.
  static LabelSet* createModelByDescr(Type t);
  bool resize(int n);
  void clear();
  bool setWeights(const NumVector<double>& w);
  LabelSet* copyDataTo(LabelSet* target) const;
  URefPointer<LabelSet> makeCopyObserved() const;
  bool writeBinary(OBinStream* out) const;
  static URefPointer<LabelSet> createFromBinary(IBinStream* in);

protected:
  double weightOf(int i) const { return weights.isEmpty() ? 1.0 : weights[i]; }
};

template <class T>
class OPELabelSet : public LabelSet {
public:
  NumVector<T> observed;
  NumVector<T> predicted;
  // Records the type and size but fills neither vector; the caller must supply observed values
  // numbering exactly n.
  OPELabelSet(Type t, int n) : LabelSet(t, n) {}
  // A null vector, not a flag, marks missing predictions, so no separate state has to be kept in
  // step.
  bool hasPredicted() const override { return !predicted.isNull(); }
};

class ClassifierLabelSet : public OPELabelSet<int> {
public:
  // Held as doubles, so they can take fractional sums as well as plain counts.
  double truePos = 0, falseNeg = 0, falsePos = 0, trueNeg = 0;
  // The scores behind predicted. Assigning this field directly leaves predicted unchanged, so go
  // through setDecisionValues; with threshold 0.5, a score of exactly 0.5 is predicted +1.
  NumVector<double> decisionValues;

  explicit ClassifierLabelSet(int n) : OPELabelSet<int>(Classifier, n) {}
  LabelSet* makeCopy() const override;
  bool calcStatistics() override;
  URefPointer<LabelSet> copyElements(const NumVector<int>& indices) const override;
  bool copyStatsFrom(const LabelSet* o) override;
  bool assignToSubSet(const SubSet& s, const LabelSet* src) override;
  void destroyData() override;
  void allocatePredicted() override;
  SetSplit strata() const override;
  KivString asString() const override;
  bool getStatByName(const KivString& name, double* value = nullptr) const override;
  GVector<KivVariant> getStatsVector(KivStringVector* names = nullptr) const override;
  bool writeBinaryBody(OBinStream* out) const override;
  bool initFromBinary(IBinStream* in) override;

  static bool validateValues(int n, const int* values);
  bool validate(const NumVector<int>& v) const;
  // Predicted +1 where the decision value is at least the threshold.
  bool setDecisionValues(const NumVector<double>& dv, double threshold);
  bool initPosAndNeg(double tp, double fn, double fp, double tn, bool expand);
  KivBitSet observedAsBitset() const;
  KivBitSet predictedAsBitset() const;

  double accuracy() const;
  double error() const;
  double precision() const;
  double recall() const;
  double specificity() const;
  double F1() const;
  double matthewsCorr() const;
};

// Shares its storage type with the two-class set, so the type field or a dynamic cast is needed to
// tell them apart. It does not override the named statistics or text form, which therefore stay at
// the base's false and empty string.
class MultiClassLabelSet : public OPELabelSet<int> {
public:
  int nofErrors = 0;
  explicit MultiClassLabelSet(int n) : OPELabelSet<int>(MultiClassifier, n) {}
  LabelSet* makeCopy() const override;
  bool calcStatistics() override;
  URefPointer<LabelSet> copyElements(const NumVector<int>& indices) const override;
  bool assignToSubSet(const SubSet& s, const LabelSet* src) override;
  void destroyData() override;
  void allocatePredicted() override;
  double accuracy() const;
  double error() const;
};

class RegressionLabelSet : public OPELabelSet<double> {
public:
  // Zero until calculated, so a zero alone does not show whether calcStatistics has run.
  double r2 = 0, rmse = 0, expAvg = 0;
  explicit RegressionLabelSet(int n) : OPELabelSet<double>(Regression, n) {}
  LabelSet* makeCopy() const override;
  bool calcStatistics() override;
  URefPointer<LabelSet> copyElements(const NumVector<int>& indices) const override;
  bool copyStatsFrom(const LabelSet* o) override;
  bool assignToSubSet(const SubSet& s, const LabelSet* src) override;
  void destroyData() override;
  void allocatePredicted() override;
  KivString asString() const override;
  bool getStatByName(const KivString& name, double* value = nullptr) const override;
  GVector<KivVariant> getStatsVector(KivStringVector* names = nullptr) const override;

  typedef NumVector<double> V;
  static double correlationCoefSqr(const V& x, const V& y);
  static double correlationCoefSqrAsym(const V& x, const V& y);
  static double exponentialAverage(const V& x, const V& y);
  static double spearmanRankCorr(const V& x, const V& y);
  static double meanAbsoluteError(const V& x, const V& y, bool perElement);
  static double rootMeanSquareError(const V& x, const V& y, bool perElement);
};

// Derives from LabelSet directly because its observed and predicted values are matrices, with
// several values per item, which the one-value-per-item template cannot hold.
class MultiRegressionLabelSet : public LabelSet {
public:
  UMatrix<double> observed;
  UMatrix<double> predicted;
  int dimension;
  MultiRegressionLabelSet(int n, int d) : LabelSet(MultipleRegression, n), dimension(d) {}
  bool hasPredicted() const override { return !predicted.isNull(); }
  // Reports success without computing anything: this class has no statistics fields, so true says
  // nothing about the quality of the fit.
  bool calcStatistics() override { return true; }
  URefPointer<LabelSet> copyElements(const NumVector<int>& indices) const override;
  void destroyData() override;
  void allocatePredicted() override;
};

// The positions of v that hold value, ascending, over a universe of v's size.
SubSet selectEqualTo(const GVector<int>& v, int value);
// target[s.indexes[k]] := source[k]; false, nothing written, unless target
// covers the universe and source the members.
template <class T>
bool assignToSubSet(GVector<T>& target, const GVector<T>& source, const SubSet& s);
// Takes one value for all members instead of a source vector: members {1, 3} with value 5 set
// target[1] and target[3] to 5.
bool assignToSubSetConst(GVector<int>& target, int value, const SubSet& s);

}  // namespace SVM

#endif
