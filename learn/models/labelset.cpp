// Label sets: copies and subsets, the statistics of each kind, statistics
// by name and as a vector, the text form and the binary record.
#include "learn/models/labelset.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "base/io/ubinstream.h"
#include "base/values/kivbitset.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "learn/data/setsplit.h"

namespace SVM {

namespace {

// Holds observed and predicted labels for several kinds of learning problem, together with quality
// measures derived from them. Counts and errors are stored by calcStatistics, and the accessors
// mostly work from those stored values, so it has to run again after labels change. Copies fill
// their vectors first and then pass through copyDataTo, which sets the weights and refreshes the
// statistics. The binary record has a common frame with type, size and weights, written and read
// by the base class, around a body supplied by each kind.
const double kInf = std::numeric_limits<double>::infinity();

// A ratio whose zero denominator gives 0 for a zero numerator, else +inf.
double ratio(double num, double den) {
  if (den == 0) return num == 0 ? 0.0 : kInf;
  return num / den;
}

// Clears *ok for an index outside v and never sets it, so the caller must start with true. A null
// or shorter v therefore fails unless the indices stay within it.
template <class T>
NumVector<T> gather(const NumVector<T>& v, const NumVector<int>& indices, bool* ok) {
  NumVector<T> out(GVector<T>(indices.size()));
  for (int k = 0; k < indices.size(); ++k) {
    int i = indices[k];
    if (i < 0 || i >= v.size()) {
      *ok = false;
      return NumVector<T>();
    }
    out.r(k) = v[i];
  }
  return out;
}

}  // namespace

// Indexed by the numeric label type, also by model writers, so the order must follow the
// enumeration.
const char* const LabelSet::LabelTypeName[5] = {"unknown", "classifier", "multi-classifier", "regression",
                                                "multiple-regression"};

// ---- base ----

LabelSet* LabelSet::makeCopy() const { return copyDataTo(new LabelSet(type, size)); }
// The base class has no label values to select from, so it answers with a null pointer, an empty
// split or an empty vector; the kinds override what they support.
URefPointer<LabelSet> LabelSet::copyElements(const NumVector<int>&) const { return URefPointer<LabelSet>(); }
SetSplit LabelSet::strata() const { return SetSplit(); }
GVector<KivVariant> LabelSet::getStatsVector(KivStringVector*) const { return GVector<KivVariant>(); }

LabelSet* LabelSet::createModelByDescr(Type t) {
  switch (t) {
    case Classifier: return new ClassifierLabelSet(0);
    case MultiClassifier: return new MultiClassLabelSet(0);
    case Regression: return new RegressionLabelSet(0);
    // Types without a case give null, which createFromBinary turns into a failed read.
    default: return nullptr;
  }
}

bool LabelSet::resize(int n) {
  // False means the size was already right and the data is kept; a real change discards labels and
  // weights.
  if (n == size) return false;
  clear();
  size = n;
  return true;
}

void LabelSet::clear() {
  destroyData();
  weights = NumVector<double>();
}

bool LabelSet::setWeights(const NumVector<double>& w) {
  // An empty vector is accepted and removes the weighting; otherwise one weight per item is
  // required.
  if (!w.isEmpty() && w.size() != size) return false;
  weights = w;
  // Classifier counts are sums of weights, so they go stale as soon as the weights change.
  calcStatistics();
  return true;
}

LabelSet* LabelSet::copyDataTo(LabelSet* target) const {
  // setWeights recomputes the target's statistics, so a derived makeCopy must assign its label
  // vectors before it calls this.
  target->setWeights(weights);
  return target;
}

URefPointer<LabelSet> LabelSet::makeCopyObserved() const {
  // Selecting every index in order reuses copyElements, which carries over observed values but no
  // predictions or weights.
  return copyElements(NumVector<int>::arProgression(0, size, 1));
}

bool LabelSet::writeBinary(OBinStream* out) const {
  // An unknown set is the single byte 0, with no length or body after it.
  if (type == Unknown) return out->write1(static_cast<unsigned char>(0));
  if (!out->write1(static_cast<unsigned char>(1))) return false;
  long at = out->length();
  // The length is written as 0 and patched at the end, when the body's size is known. It counts
  // the bytes after its own eight: without weights that is 2 + 4 + 4 plus the body.
  if (!out->write8(0UL) || !out->write2(static_cast<unsigned short>(type)) || !out->write4(size)) return false;
  int nw = weights.size();
  if (!out->write4(static_cast<unsigned int>(nw))) return false;
  for (int k = 0; k < nw; ++k)
    if (!out->write8(weights[k])) return false;
  if (!writeBinaryBody(out)) return false;
  return out->modify8(at, static_cast<unsigned long>(out->length() - at - 8));
}

URefPointer<LabelSet> LabelSet::createFromBinary(IBinStream* in) {
  URefPointer<LabelSet> none;
  unsigned char version = 0;
  if (!in->read1(version)) return none;
  if (version == 0) return new LabelSet(Unknown, 0);
  unsigned long size = 0;
  if (!in->read8(size)) return none;
  int64_t p = in->position();
  bool inside = size <= static_cast<unsigned long>(in->size - p);
  if (version != 1) {
    // A record of another version is stepped over by its length, provided it fits the stream, so
    // that reading can go on behind it; the result is still null.
    if (inside) in->next = in->first + p + static_cast<int64_t>(size);
    return none;
  }
  unsigned short t = 0;
  int n = 0;
  if (!in->read2(t) || !in->read4(n) || n < 0) return none;
  URefPointer<LabelSet> ls = createModelByDescr(static_cast<Type>(t));
  if (!ls) return none;
  // The size has to be set before the body is read, because the body's vectors are checked against
  // it.
  ls->resize(n);
  unsigned int nw = 0;
  // The count is checked against the bytes left before memory is allocated for it. Multiplying in
  // double avoids the wrap that a 32-bit product could have.
  if (!in->read4(nw) || 8.0 * nw > static_cast<double>(in->bytesLeft())) return none;
  if (nw != 0 && static_cast<int>(nw) != n) return none;
  if (nw > 0) {
    NumVector<double> w(GVector<double>(static_cast<int>(nw)));
    for (unsigned k = 0; k < nw; ++k)
      if (!in->read8(w.r(static_cast<int>(k)))) return none;
    // Assigned directly instead of through setWeights, as there are no labels to count yet; the
    // classifier's body reader computes the statistics once they are in place.
    ls->weights = w;
  }
  if (!ls->initFromBinary(in)) return none;
  // A body that ran past its declared length is rejected, while unread bytes at its end are
  // skipped by the next line.
  if (!inside || p + static_cast<int64_t>(size) < in->position()) return none;
  in->next = in->first + p + static_cast<int64_t>(size);
  return ls;
}

// ---- free helpers ----

SubSet selectEqualTo(const GVector<int>& v, int value) {
  SubSet s;
  s.bits = KivBitSet(v.size(), 0);
  s.indexes = GVector<int>(0);
  for (int i = 0; i < v.size(); ++i)
    if (v[i] == value) {
      s.bits.setBit(i);
      s.indexes.append(i);
    }
  return s;
}

template <class T>
bool assignToSubSet(GVector<T>& target, const GVector<T>& source, const SubSet& s) {
  int n = target.size(), m = s.indexes.size();
  // The target must already cover the full set, and source holds one value per selected index.
  if (n != s.bits.size() || source.size() != m) return false;
  // Every index is checked before the first write, so a failure leaves the target as it was.
  for (int k = 0; k < m; ++k)
    if (s.indexes[k] < 0 || s.indexes[k] >= n) return false;
  GVector<T> keep(source);
  T* p = target.refData();
  // For target {1, 1, 1, 1}, indexes {1, 3} and source {5, 6} the result is {1, 5, 1, 6}.
  for (int k = 0; k < m; ++k) p[s.indexes[k]] = keep[k];
  return true;
}
template bool assignToSubSet<int>(GVector<int>&, const GVector<int>&, const SubSet&);
template bool assignToSubSet<double>(GVector<double>&, const GVector<double>&, const SubSet&);

bool assignToSubSetConst(GVector<int>& target, int value, const SubSet& s) {
  int n = target.size();
  if (n != s.bits.size()) return false;
  // As above, the indexes are checked in full before anything is written.
  for (int k = 0; k < s.indexes.size(); ++k)
    if (s.indexes[k] < 0 || s.indexes[k] >= n) return false;
  int* p = target.refData();
  for (int k = 0; k < s.indexes.size(); ++k) p[s.indexes[k]] = value;
  return true;
}

// ---- classifier ----

LabelSet* ClassifierLabelSet::makeCopy() const {
  ClassifierLabelSet* c = new ClassifierLabelSet(size);
  c->observed = observed;
  c->predicted = predicted;
  c->decisionValues = decisionValues;
  return copyDataTo(c);
}

bool ClassifierLabelSet::calcStatistics() {
  if (observed.isNull() || predicted.isNull()) return false;
  if (observed.size() != size || predicted.size() != size) return false;
  truePos = falseNeg = falsePos = trueNeg = 0;
  // Without a weight per item each one counts as 1.
  bool weighted = weights.size() == size && !weights.isEmpty();
  for (int i = 0; i < size; ++i) {
    // With observed {1, 1, -1}, predicted {1, -1, -1} and weights {2, 1, 1}, truePos becomes 2,
    // falseNeg 1 and trueNeg 1.
    double w = weighted ? weights[i] : 1.0;
    int o = observed[i], p = predicted[i];
    if (o != 1 && o != -1) return false;
    if (p != 1 && p != -1) return false;
    if (o == 1)
      (p == 1 ? truePos : falseNeg) += w;
    else
      (p == 1 ? falsePos : trueNeg) += w;
  }
  return true;
}

URefPointer<LabelSet> ClassifierLabelSet::copyElements(const NumVector<int>& indices) const {
  bool ok = true;
  ClassifierLabelSet* c = new ClassifierLabelSet(indices.size());
  // The reference pointer takes the new set at once, so it is released when gather reports a bad
  // index.
  URefPointer<LabelSet> r(c);
  c->observed = gather(observed, indices, &ok);
  return ok ? r : URefPointer<LabelSet>();
}

bool ClassifierLabelSet::copyStatsFrom(const LabelSet* o) {
  // The type check is what makes the static_cast below valid.
  if (!o || o->type != Classifier) return false;
  const ClassifierLabelSet* c = static_cast<const ClassifierLabelSet*>(o);
  truePos = c->truePos;
  falseNeg = c->falseNeg;
  falsePos = c->falsePos;
  trueNeg = c->trueNeg;
  return true;
}

bool ClassifierLabelSet::assignToSubSet(const SubSet& s, const LabelSet* src) {
  const ClassifierLabelSet* c = dynamic_cast<const ClassifierLabelSet*>(src);
  if (!c) return false;
  bool r = false;
  // The SVM:: prefix is needed because the member of the same name hides the free function.
  // Vectors that are null in src leave their counterparts here alone.
  if (!c->observed.isNull()) r = SVM::assignToSubSet<int>(observed, c->observed, s);
  if (!c->predicted.isNull()) r = SVM::assignToSubSet<int>(predicted, c->predicted, s);
  if (!c->decisionValues.isNull()) r = SVM::assignToSubSet<double>(decisionValues, c->decisionValues, s);
  return r;
}

void ClassifierLabelSet::destroyData() {
  observed = NumVector<int>();
  predicted = NumVector<int>();
  decisionValues = NumVector<double>();
}

void ClassifierLabelSet::allocatePredicted() {
  // Zero decision values with a zero threshold meet the >= test, so every item starts out
  // predicted as 1.
  setDecisionValues(NumVector<double>(size, 0.0), 0.0);
}

// The split follows the observed class, positives against the rest.
SetSplit ClassifierLabelSet::strata() const { return SetSplit::binarySplit(observedAsBitset()); }

bool ClassifierLabelSet::validateValues(int n, const int* values) {
  for (int i = 0; i < n; ++i)
    if (values[i] * values[i] != 1) return false;
  return true;
}

bool ClassifierLabelSet::validate(const NumVector<int>& v) const {
  return v.size() == size && validateValues(v.size(), v.data());
}

bool ClassifierLabelSet::setDecisionValues(const NumVector<double>& dv, double threshold) {
  if (dv.size() != size) return false;
  decisionValues = dv;
  NumVector<int> p(size);
  // The threshold itself counts as positive: at 0.5 the values {0.5, 0.2} give {1, -1}. A NaN
  // compares false and becomes -1. The counts are not refreshed here; that takes a call of
  // calcStatistics.
  for (int i = 0; i < size; ++i) p.r(i) = dv[i] >= threshold ? 1 : -1;
  predicted = p;
  return true;
}

bool ClassifierLabelSet::initPosAndNeg(double tp, double fn, double fp, double tn, bool expand) {
  // Written as a negated >= so that NaN is refused along with negative counts.
  if (!(tp >= 0 && fn >= 0 && fp >= 0 && tn >= 0)) return false;
  // Without expansion only the four counts are stored, and the label vectors stay as they are.
  if (!expand) {
    truePos = tp;
    falseNeg = fn;
    falsePos = fp;
    trueNeg = tn;
    return true;
  }
  // Rounding up keeps at least one item for any nonzero count. The order is TN, FP, FN, TP and
  // must match the obs and pre tables.
  double c[4] = {std::ceil(tn), std::ceil(fp), std::ceil(fn), std::ceil(tp)};
  if (c[0] + c[1] + c[2] + c[3] > 1e8) return false;  // a count no label vector can hold
  const int obs[4] = {-1, -1, 1, 1}, pre[4] = {-1, 1, -1, 1};
  int n = static_cast<int>(c[0] + c[1] + c[2] + c[3]);
  // This also drops the weights, so the final calcStatistics counts each generated item as 1.
  clear();
  size = n;
  NumVector<int> o(n), p(n);
  int at = 0;
  // Counts of TN 1.5, FP 0, FN 1 and TP 2 give observed {-1, -1, 1, 1, 1} and predicted {-1, -1,
  // -1, 1, 1}; trueNeg is then stored as 2.
  for (int g = 0; g < 4; ++g)
    for (int k = 0; k < static_cast<int>(c[g]); ++k, ++at) {
      o.r(at) = obs[g];
      p.r(at) = pre[g];
    }
  observed = o;
  predicted = p;
  calcStatistics();
  return true;
}

KivBitSet ClassifierLabelSet::observedAsBitset() const {
  // Null labels give an empty bit set, which the binary form uses to mark an absent vector.
  if (observed.isNull()) return KivBitSet();
  KivBitSet b(observed.size(), 0);
  for (int i = 0; i < observed.size(); ++i)
    if (observed[i] == 1) b.setBit(i);
  return b;
}

KivBitSet ClassifierLabelSet::predictedAsBitset() const {
  if (predicted.isNull()) return KivBitSet();
  KivBitSet b(predicted.size(), 0);
  for (int i = 0; i < predicted.size(); ++i)
    if (predicted[i] == 1) b.setBit(i);
  return b;
}

double ClassifierLabelSet::accuracy() const {
  double all = truePos + falseNeg + falsePos + trueNeg;
  // With nothing counted the result is infinity, which marks the measure as undefined; error does
  // the same.
  return all == 0 ? kInf : (truePos + trueNeg) / all;
}
double ClassifierLabelSet::error() const {
  double all = truePos + falseNeg + falsePos + trueNeg;
  return all == 0 ? kInf : (falseNeg + falsePos) / all;
}
// When nothing was predicted positive both terms are 0 and ratio gives 0 instead of dividing by
// zero.
double ClassifierLabelSet::precision() const { return ratio(truePos, truePos + falsePos); }
double ClassifierLabelSet::recall() const { return ratio(truePos, truePos + falseNeg); }
double ClassifierLabelSet::specificity() const { return ratio(trueNeg, trueNeg + falsePos); }
// The harmonic mean of precision and recall written directly in counts: TP 8, FN 2 and FP 4 give
// 16 / 22, about 0.727.
double ClassifierLabelSet::F1() const { return ratio(2 * truePos, 2 * truePos + falseNeg + falsePos); }
double ClassifierLabelSet::matthewsCorr() const {
  double q = (truePos + falseNeg) * (truePos + falsePos) * (falsePos + trueNeg) * (falseNeg + trueNeg);
  // An empty row or column of the confusion table makes the product 0, and the correlation is then
  // reported as 0. With TP and TN 3 and FP and FN 1, q is 256 and the result (9 - 1) / 16 = 0.5.
  if (std::fabs(q) < 1e-10) return 0.0;
  return (truePos * trueNeg - falsePos * falseNeg) / std::sqrt(q);
}

KivString ClassifierLabelSet::asString() const {
  KivString s;
  s.sprintf("Acc(%.4f) Prec(%.4f) Rec(%.4f) F1(%.4f) TPos(%.2f) FNeg(%.2f) FPos(%.2f) TNeg(%.2f) Sens(%.4f) "
            "Spec(%.4f) MattCorr(%.4f)",
            accuracy(), precision(), recall(), F1(), truePos, falseNeg, falsePos, trueNeg, recall(),
            specificity(), matthewsCorr());
  return s;
}

bool ClassifierLabelSet::getStatByName(const KivString& name, double* value) const {
  // The values stand in the same order as the keys below, and recall appears twice because
  // sensitivity is the same measure.
  const double v[11] = {accuracy(), specificity(), recall(), matthewsCorr(), truePos, falseNeg,
                        falsePos,   trueNeg,       precision(), recall(),    F1()};
  static const char* const keys[11] = {"accuracy", "specificity", "sensitivity", "Matthews", "TPos", "FNeg",
                                       "FPos",     "TNeg",        "precision",   "recall",   "F1"};
  for (int k = 0; k < 11; ++k)
    if (name.startsWith(keys[k], CaseInsensitive)) {
      if (value) *value = v[k];
      return true;
    }
  return false;
}

GVector<KivVariant> ClassifierLabelSet::getStatsVector(KivStringVector* names) const {
  static const char* const keys[8] = {"accuracy", "specificity", "sensitivity", "Matthews",
                                      "TPos",     "FNeg",        "FPos",        "TNeg"};
  const double v[8] = {accuracy(), specificity(), recall(), matthewsCorr(), truePos, falseNeg, falsePos, trueNeg};
  GVector<KivVariant> out(8);
  // names is optional; when given, its old content is replaced and its entries run parallel to the
  // values.
  if (names) names->clear();
  for (int k = 0; k < 8; ++k) {
    out.r(k) = KivVariant(v[k]);
    if (names) names->append(KivString(keys[k]));
  }
  return out;
}

bool ClassifierLabelSet::writeBinaryBody(OBinStream* out) const {
  if (!out->write1(static_cast<unsigned char>(1))) return false;
  // One bit per label suffices for 1 and -1. Decision values follow in full, since the bits cannot
  // restore them.
  if (!observedAsBitset().writeBinary_old(out) || !predictedAsBitset().writeBinary_old(out)) return false;
  int nd = decisionValues.size();
  if (!out->write4(static_cast<unsigned int>(nd))) return false;
  for (int k = 0; k < nd; ++k)
    if (!out->write8(decisionValues[k])) return false;
  return true;
}

bool ClassifierLabelSet::initFromBinary(IBinStream* in) {
  signed char version = 0;
  if (!in->read1(version) || version > 1) return false;
  NumVector<int>* targets[2] = {&observed, &predicted};
  for (int v = 0; v < 2; ++v) {
    KivBitSet b;
    if (!b.readBinary_old(in)) return false;
    // An empty bit set stands for a vector that was null when written, so it is restored as null
    // and not as a size mismatch.
    if (b.size() == 0) {
      *targets[v] = NumVector<int>();
      continue;
    }
    if (b.size() != size) return false;
    // Labels start at -1 and set bits turn them to 1, the reverse of observedAsBitset and
    // predictedAsBitset.
    NumVector<int> l(size, -1);
    int* p = l.refData();
    for (int i = 0; i < size; ++i)
      if (b[i]) p[i] = 1;
    *targets[v] = l;
  }
  unsigned int nd = 0;
  // The announced count is held against the remaining bytes before the vector is allocated, and
  // below against the set's size.
  if (!in->read4(nd) || 8.0 * nd > static_cast<double>(in->bytesLeft())) return false;
  if (nd != 0 && static_cast<int>(nd) != size) return false;
  decisionValues = NumVector<double>();
  if (nd > 0) {
    NumVector<double> d(GVector<double>(static_cast<int>(nd)));
    for (unsigned k = 0; k < nd; ++k)
      if (!in->read8(d.r(static_cast<int>(k)))) return false;
    decisionValues = d;
  }
  // The counts are not in the record; they are rebuilt here, using the weights that
  // createFromBinary stored beforehand.
  calcStatistics();
  return true;
}

// ---- multi-class ----

LabelSet* MultiClassLabelSet::makeCopy() const {
  MultiClassLabelSet* c = new MultiClassLabelSet(size);
  c->observed = observed;
  c->predicted = predicted;
  return copyDataTo(c);
}

bool MultiClassLabelSet::calcStatistics() {
  if (observed.isNull() || predicted.isNull()) return false;
  // Compares the common length of the two vectors. Weights play no part in this count.
  int n = observed.size() < predicted.size() ? observed.size() : predicted.size();
  nofErrors = 0;
  for (int i = 0; i < n; ++i)
    if (observed[i] != predicted[i]) ++nofErrors;
  return true;
}

URefPointer<LabelSet> MultiClassLabelSet::copyElements(const NumVector<int>& indices) const {
  bool ok = true;
  MultiClassLabelSet* c = new MultiClassLabelSet(indices.size());
  URefPointer<LabelSet> r(c);
  c->observed = gather(observed, indices, &ok);
  return ok ? r : URefPointer<LabelSet>();
}

bool MultiClassLabelSet::assignToSubSet(const SubSet& s, const LabelSet* src) {
  const MultiClassLabelSet* c = dynamic_cast<const MultiClassLabelSet*>(src);
  if (!c) return false;
  bool r = false;
  if (!c->observed.isNull()) r = SVM::assignToSubSet<int>(observed, c->observed, s);
  if (!c->predicted.isNull()) r = SVM::assignToSubSet<int>(predicted, c->predicted, s);
  return r;
}

void MultiClassLabelSet::destroyData() {
  observed = NumVector<int>();
  predicted = NumVector<int>();
}

void MultiClassLabelSet::allocatePredicted() { predicted = NumVector<int>(size, 0); }

// Uses the count left by the last calcStatistics: 2 errors among 8 items give 0.25.
double MultiClassLabelSet::error() const { return size == 0 ? 0.0 : static_cast<double>(nofErrors) / size; }
// The empty set is handled apart because 1 - error() would otherwise report it as fully accurate.
double MultiClassLabelSet::accuracy() const { return size == 0 ? 0.0 : 1.0 - error(); }

// ---- regression ----

LabelSet* RegressionLabelSet::makeCopy() const {
  RegressionLabelSet* c = new RegressionLabelSet(size);
  c->observed = observed;
  c->predicted = predicted;
  return copyDataTo(c);
}

bool RegressionLabelSet::calcStatistics() {
  if (observed.isNull() || predicted.isNull()) return false;
  // These three are stored for later queries; mean absolute error and rank correlation are
  // computed from the vectors when asked for.
  r2 = correlationCoefSqr(observed, predicted);
  rmse = rootMeanSquareError(observed, predicted, false);
  expAvg = exponentialAverage(observed, predicted);
  return true;
}

URefPointer<LabelSet> RegressionLabelSet::copyElements(const NumVector<int>& indices) const {
  bool ok = true;
  RegressionLabelSet* c = new RegressionLabelSet(indices.size());
  URefPointer<LabelSet> r(c);
  c->observed = gather(observed, indices, &ok);
  return ok ? r : URefPointer<LabelSet>();
}

bool RegressionLabelSet::copyStatsFrom(const LabelSet* o) {
  if (!o || o->type != Regression) return false;
  const RegressionLabelSet* c = static_cast<const RegressionLabelSet*>(o);
  r2 = c->r2;
  rmse = c->rmse;
  expAvg = c->expAvg;
  return true;
}

bool RegressionLabelSet::assignToSubSet(const SubSet& s, const LabelSet* src) {
  const RegressionLabelSet* c = dynamic_cast<const RegressionLabelSet*>(src);
  if (!c) return false;
  bool r = false;
  if (!c->observed.isNull()) r = SVM::assignToSubSet<double>(observed, c->observed, s);
  if (!c->predicted.isNull()) r = SVM::assignToSubSet<double>(predicted, c->predicted, s);
  return r;
}

void RegressionLabelSet::destroyData() {
  observed = NumVector<double>();
  predicted = NumVector<double>();
}

void RegressionLabelSet::allocatePredicted() { predicted = NumVector<double>(size, 0.0); }

KivString RegressionLabelSet::asString() const {
  KivString s;
  s.sprintf("R^2=%.4f RMSE=%.4f", r2, rmse);
  return s;
}

bool RegressionLabelSet::getStatByName(const KivString& name, double* value) const {
  static const char* const keys[5] = {"R2", "RMSE", "MAE", "Spearman", "expAvg"};
  for (int k = 0; k < 5; ++k) {
    if (!name.startsWith(keys[k], CaseInsensitive)) continue;
    if (value) {
      // The case numbers are positions in keys, so both lists must change together. Nothing is
      // computed when value is null.
      switch (k) {
        case 0: *value = r2; break;
        case 1: *value = rmse; break;
        case 2: *value = meanAbsoluteError(observed, predicted, true); break;
        case 3: *value = spearmanRankCorr(observed, predicted); break;
        default: *value = expAvg; break;
      }
    }
    return true;
  }
  return false;
}

GVector<KivVariant> RegressionLabelSet::getStatsVector(KivStringVector* names) const {
  static const char* const keys[4] = {"R2", "RMSE", "MAE", "Spearman"};
  const double v[4] = {r2, rmse, meanAbsoluteError(observed, predicted, true), spearmanRankCorr(observed, predicted)};
  GVector<KivVariant> out(4);
  if (names) names->clear();
  for (int k = 0; k < 4; ++k) {
    out.r(k) = KivVariant(v[k]);
    if (names) names->append(KivString(keys[k]));
  }
  return out;
}

namespace {

// The shared guards: 0 for exactly one null vector or differing lengths,
// 1 for two null or empty vectors; -1: go on.
int guard(const NumVector<double>& x, const NumVector<double>& y) {
  if (x.isNull() != y.isNull() || x.size() != y.size()) return 0;
  if (x.isEmpty()) return 1;
  return -1;
}

}  // namespace

double RegressionLabelSet::correlationCoefSqr(const V& x, const V& y) {
  // The guard returns the final answer for mismatched or empty input and -1 when there is data to
  // work on.
  int g = guard(x, y);
  if (g >= 0) return g;
  int n = x.size();
  double a = 1.0 / n, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (int i = 0; i < n; ++i) {
    // Accumulates means directly by scaling each term with 1/n. For x = {1, 2, 3} and y = {2, 4,
    // 6} the variances come to 2/3 and 8/3 and the covariance to 4/3, so the result is 1.
    sx += a * x[i];
    sy += a * y[i];
    sxx += x[i] * x[i] * a;
    syy += y[i] * y[i] * a;
    sxy += x[i] * y[i] * a;
  }
  double v = (sxx - sx * sx) * (syy - sy * sy);
  // A constant vector has no variance and hence no correlation; infinity marks that.
  if (std::fabs(v) < 1e-100) return kInf;
  double r = (sxy - sx * sy) / std::sqrt(v);
  return r * r;
}

// x is the reference here, so swapping the arguments changes the result. It can be negative: x =
// {1, 2, 3} with y = {3, 2, 1} gives 1 - 8 / 2 = -3, although the squared correlation of the two
// is 1.
double RegressionLabelSet::correlationCoefSqrAsym(const V& x, const V& y) {
  int g = guard(x, y);
  if (g >= 0) return g;
  int n = x.size();
  double m = 0;
  for (int i = 0; i < n; ++i) m += x[i];
  m /= n;
  double tot = 0, res = 0;
  for (int i = 0; i < n; ++i) {
    tot += (x[i] - m) * (x[i] - m);
    res += (x[i] - y[i]) * (x[i] - y[i]);
  }
  return tot == 0 ? 0.0 : 1.0 - res / tot;
}

double RegressionLabelSet::exponentialAverage(const V& x, const V& y) {
  int g = guard(x, y);
  if (g >= 0) return g;
  int n = x.size();
  double m = 0;
  for (int i = 0; i < n; ++i) m += x[i];
  m /= n;
  double v = 0;
  for (int i = 0; i < n; ++i) v += (x[i] - m) * (x[i] - m);
  v /= n;
  // A constant x gives no scale to measure the errors by.
  if (v == 0) return 0.0;
  double s = 0;
  // Each item scores between 0 and 1 by its error relative to the variance of x: no error gives 1,
  // an error of one standard deviation gives exp(-2), about 0.135.
  for (int i = 0; i < n; ++i) s += std::exp(-2 * (y[i] - x[i]) * (y[i] - x[i]) / v);
  return s / n;
}

double RegressionLabelSet::spearmanRankCorr(const V& x, const V& y) {
  if (x.size() != y.size()) return 0.0;
  int n = x.size();
  if (n < 2) return 1.0;
  // The sort works on copies, so the caller's vectors keep their order.
  GVector<double> cx(x.makeCopy()), cy(y.makeCopy());
  NumVector<int> px = kivSortTellOrder(cx, 0), py = kivSortTellOrder(cy, 0);
  NumVector<int> rx(n), ry(n);
  for (int k = 0; k < n; ++k) {
    // px[k] is the item in sorted place k, so this inverts the order into ranks. Equal values get
    // different ranks, as the sort happened to place them.
    rx.r(px[k]) = k;
    ry.r(py[k]) = k;
  }
  int64_t d = 0;
  for (int i = 0; i < n; ++i) {
    // Squared rank differences are summed in 64 bits, because their total grows with the cube of
    // n.
    int64_t e = rx[i] - ry[i];
    d += e * e;
  }
  double nn = n;
  // For x = {10, 20, 30} and y = {1, 3, 2} the ranks are {0, 1, 2} and {0, 2, 1}, so d = 2 and the
  // result is 1 - 12 / 24 = 0.5.
  return 1.0 - 6.0 * static_cast<double>(d) / (nn * (nn * nn - 1.0));
}

double RegressionLabelSet::meanAbsoluteError(const V& x, const V& y, bool perElement) {
  V d = x - y;
  int n = d.size();
  if (n == 0) return 0.0;
  double s = 0, a = 1.0 / n;
  // perElement scales each term as it is added, which keeps the sum at the size of the result; the
  // other way divides once at the end. They differ only in rounding unless the plain sum
  // overflows.
  for (int i = 0; i < n; ++i) s += perElement ? std::fabs(d[i]) * a : std::fabs(d[i]);
  return perElement ? s : s / n;
}

double RegressionLabelSet::rootMeanSquareError(const V& x, const V& y, bool perElement) {
  V d = x - y;
  int n = d.size();
  if (!perElement) {
    double s = 0;
    for (int i = 0; i < n; ++i) s += d[i] * d[i];
    return std::sqrt(s / n);  // no differences: 0 / 0, NaN
  }
  // Unlike the branch above, this one gives 0 when there are no differences.
  if (n == 0) return 0.0;
  double s = 0, a = 1.0 / n;
  for (int i = 0; i < n; ++i) s += d[i] * d[i] * a;
  return s > 0 ? std::sqrt(s) : 0.0;
}

// ---- multiple regression ----

URefPointer<LabelSet> MultiRegressionLabelSet::copyElements(const NumVector<int>& indices) const {
  return new MultiRegressionLabelSet(indices.size(), dimension);
}

void MultiRegressionLabelSet::destroyData() {
  observed = UMatrix<double>();
  predicted = UMatrix<double>();
}

void MultiRegressionLabelSet::allocatePredicted() { predicted = UMatrix<double>(size, dimension); }

}  // namespace SVM
