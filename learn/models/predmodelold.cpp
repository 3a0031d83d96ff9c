// The model records of older files (versions 2 to 5): their names and
// fingerprint parameters, the statistics they kept by model type, the old
// column lists, and the conversion of old kernel models whose support
// vectors held the fingerprint counts behind the numeric inputs. Like the
// current reader, every count is checked before anything is sized by it.
#include <cstdlib>

#include "base/io/ubinstream.h"
#include "base/values/kivvariant.h"
#include "chem/fingerprints/fpdefinition.h"
#include "learn/data/vectorset.h"
#include "learn/models/labelset.h"
#include "learn/models/predictionmodel.h"
#include "learn/models/regressionmachine.h"
#include "learn/models/svmmodels.h"
#include "learn/models/vekpredmodel.h"

namespace predmodelold {

// The name and the six fingerprint integers of versions 2 to 4.
bool readNameAndPrint(IBinStream* in, KivString& name, int p[6]) {
  // The name comes first in the stream, then the six integers. The loop reads p[0] as well, which
  // keeps the stream in step, though both callers pass on just p[1] to p[5]. After a false return,
  // name and p may be partly filled.
  if (!name.readBinary_old(in)) return false;
  for (int i = 0; i < 6; ++i)
    if (!in->read4(p[i])) return false;
  return true;
}

// A vector of the dimension: the stored entries, then fill.
NumVector<double> fitted(const NumVector<double>& v, int dim, double fill) {
  // With v = {4, 7} and fill 0, dim 3 gives {4, 7, 0} and dim 1 gives {4}. The result has dim
  // entries whatever the record stored.
  NumVector<double> out(dim);
  for (int i = 0; i < dim; ++i) out.r(i) = i < v.size() ? v[i] : fill;
  return out;
}

// The empty source vector makes fitted take the fill value for each entry.
NumVector<double> constant(int dim, double value) { return fitted(NumVector<double>(), dim, value); }

// Field 7: the self and test label sets of the model type, and for the
// latent-vector regressions the input statistics and the count.
bool readStatistics(IBinStream* in, VekPredModel* m, URefPointer<SVM::LabelSet>& self,
                    URefPointer<SVM::LabelSet>& test) {
  SVM::PredictionModel* body = m->model.get();
  int dim = body->vectorDim();
  // The layout of this field depends on the body's type, so the body must be read before it. A
  // type without a case here fails the whole record.
  switch (body->modelType) {
    case SVM::KernelClassifier: {
      SVM::ClassifierLabelSet* l[2] = {new SVM::ClassifierLabelSet(0), new SVM::ClassifierLabelSet(0)};
      // Both sets are handed to self and test before the first read, so a failing read can simply
      // return and the reference pointers still hold them.
      self = l[0];
      test = l[1];
      for (SVM::ClassifierLabelSet* s : l) {
        double c[4];
        for (double& x : c)
          if (!in->read8(x)) return false;
        s->initPosAndNeg(c[0], c[1], c[2], c[3], false);
      }
      return true;
    }
    case SVM::KernelRegression: case SVM::PlsRegression: case SVM::PcRegression: {
      SVM::RegressionLabelSet* l[2] = {new SVM::RegressionLabelSet(0), new SVM::RegressionLabelSet(0)};
      self = l[0];
      test = l[1];
      for (SVM::RegressionLabelSet* s : l)
        if (!in->read8(s->r2) || !in->read8(s->rmse)) return false;
      if (body->modelType == SVM::KernelRegression) return true;
      NumVector<double> means, rmsds;
      int k = 0, count = 0;
      if (!means.readBinary_old(in) || !rmsds.readBinary_old(in) || !in->read4(k) || !in->read4(count)) return false;
      // Unless k is 2, the stored vectors give way to means of 0 and rmsds of 1 with dim entries
      // each. The size check below therefore bears on the vectors that were kept.
      if (k != 2) {
        means = constant(dim, 0);
        rmsds = constant(dim, 1);
      }
      if (means.size() != dim || rmsds.size() != dim) return false;
      // The cast holds because KernelRegression has already returned above, which leaves
      // PlsRegression and PcRegression.
      static_cast<SVM::RegressionModel*>(body)->nofLatVecs = count;
      m->colStats = GVector<NumVector<double> >(3);
      m->colStats.r(0) = means;
      m->colStats.r(1) = rmsds;
      return true;
    }
    case SVM::BayesianClassifier:
      self = SVM::LabelSet::createFromBinary(in);
      if (!self.get()) return false;
      test = SVM::LabelSet::createFromBinary(in);
      return test.get() != nullptr;
    default:
      return false;
  }
}

// The fingerprint flag and definition of versions 4 and 5.
bool readOldFingerprint(IBinStream* in, VekPredModel* m) {
  unsigned char flag = 0;
  if (!in->read1(flag)) return false;
  // A zero flag means that no definition follows. That is a success, and m->fpStat keeps its
  // present value.
  if (!flag) return true;
  KivString text;
  if (!text.readBinary_old(in)) return false;
  S_FP_STAT* def = new S_FP_STAT(0, 0, 0, "", "", "", 0);
  // The text is parsed into a fresh definition, and the one m owns is deleted only once that has
  // succeeded. A bad text therefore leaves m->fpStat as it was.
  if (!def->fromBinString(text, true)) {
    delete def;
    return false;
  }
  delete m->fpStat;
  m->fpStat = def;
  return true;
}

// Frees the half-built model and yields null, so that each failing step of a reader is a single
// return.
VekPredModel* fail(VekPredModel* m) {
  delete m;
  return nullptr;
}

}  // namespace predmodelold

// Handles versions 3 to 5, since readBinaryCreate sends version 2 elsewhere. After the body and a
// length, the fields must be read in stored order: names, old column list, statistics, the part
// initFromBinary takes, and from version 4 the fingerprint. The column list is converted last
// because fixColumnNames_v6 looks at fpStat.
VekPredModel* VekPredModel::readBinaryCreate_v5(IBinStream* in, int version) {
  URefPointer<SVM::PredictionModel> body = SVM::PredictionModel::createFromBinary(in);
  if (!body.get()) return nullptr;
  unsigned int rest = 0;
  if (!in->read4(rest)) return nullptr;
  int64_t start = in->position();
  VekPredModel* m = new VekPredModel(body, KivString(""));
  if (version <= 4) {
    KivString name;
    int p[6];
    if (!predmodelold::readNameAndPrint(in, name, p)) return predmodelold::fail(m);
    m->setName(name);
    m->setChemicalData(p[1], p[2], p[3], p[4], p[5] != 0);
  } else {
    KivStringVector n;
    if (!n.readBinary_old(in)) return predmodelold::fail(m);
    m->names = KivStringVector(2);
    for (int i = 0; i < 2 && i < n.size(); ++i) m->names.r(i) = n[i];
  }
  KivStringVector old;
  if (!old.readBinary_old(in)) return predmodelold::fail(m);
  URefPointer<SVM::LabelSet> self, test;
  if (body->modelType >= 14 || !predmodelold::readStatistics(in, m, self, test)) return predmodelold::fail(m);
  m->setStats(self, test);
  if (!m->initFromBinary(in)) return predmodelold::fail(m);
  if (version >= 4 && !predmodelold::readOldFingerprint(in, m)) return predmodelold::fail(m);
  int dim = body->vectorDim();
  // PLS and PC models got their colStats in readStatistics. For the other types the two vectors
  // are an optional tail: when the counted bytes are used up, both stay empty and fitted turns
  // them into means of 0 and rmsds of 1.
  if (body->modelType != SVM::PlsRegression && body->modelType != SVM::PcRegression) {
    m->colStats = GVector<NumVector<double> >(3);
    NumVector<double> means, rmsds;
    if (in->position() - start < int64_t(rest)) {
      if (!means.readBinary(in) || !rmsds.readBinary(in)) return predmodelold::fail(m);
    }
    m->colStats.r(0) = predmodelold::fitted(means, dim, 0);
    m->colStats.r(1) = predmodelold::fitted(rmsds, dim, 1);
  }
  // Reading beyond the counted length fails the record, while unread bytes within it are skipped
  // if the stream has them. With start 100, rest 50 and position 140, 10 bytes are skipped.
  if (in->position() - start > int64_t(rest)) return predmodelold::fail(m);
  if (start + int64_t(rest) - in->position() <= in->bytesLeft()) in->skip(start + int64_t(rest) - in->position());
  if (version <= 4 && !m->convertPatternSet_v4()) return predmodelold::fail(m);
  if (!m->fixColumnNames_v6(old)) return predmodelold::fail(m);
  return m;
}

VekPredModel* VekPredModel::readBinaryCreate_v2(IBinStream* in) {
  KivString name;
  int p[6];
  // Unlike the later versions, this one stores the name and integers before the body and has
  // neither a length nor statistics.
  if (!predmodelold::readNameAndPrint(in, name, p)) return nullptr;
  URefPointer<SVM::PredictionModel> body = SVM::PredictionModel::createFromBinary(in);
  if (!body.get()) return nullptr;
  switch (body->modelType) {
    case SVM::KernelRegression: case SVM::PlsRegression: case SVM::PcRegression:
      break;
    default:
      return nullptr;
  }
  VekPredModel* m = new VekPredModel(body, name);
  m->colStats = GVector<NumVector<double> >(3);  // as every reader leaves them
  m->setChemicalData(p[1], p[2], p[3], p[4], p[5] != 0);
  KivStringVector old;
  // The order counts: the first two calls follow the stream, and the conversions after them rely
  // on what has been read by then.
  if (!old.readBinary_old(in) || !m->initFromBinary(in) || !m->convertPatternSet_v4() || !m->fixColumnNames_v6(old))
    return predmodelold::fail(m);
  return m;
}

bool VekPredModel::convertPatternSet_v4() {
  SVM::PredictionModel* body = model.get();
  if (!body) return false;
  int bits = fpStat ? fpStat->nbits() : 0;
  int dim = body->vectorDim();
  // An old row holds d numeric inputs followed by the counts: dim 1030 with 1024 bits gives d = 6.
  // With d = 0 or no bits there is nothing to split, which counts as success.
  int d = dim - bits;
  if (d == 0 || bits <= 0) return true;
  if (body->modelType != SVM::KernelClassifier && body->modelType != SVM::KernelRegression) return true;
  SVM::SVMPredictionModel* k = static_cast<SVM::SVMPredictionModel*>(body);
  VectorSet* sv = k->supportVectors.get();
  if (d < 0 || !sv || sv->type() != VectorSet::RVector || sv->vectorDim() != dim) return false;
  int n = sv->nofVectors;
  CArrayPatternSet<NumVector<int> >* counts = new CArrayPatternSet<NumVector<int> >(n);
  CArrayPatternSet<NumVector<double> >* numbers = new CArrayPatternSet<NumVector<double> >(n);
  MixedVectorSet* mixed = new MixedVectorSet(n, 2);
  // The counts become part 0 and the numbers part 1, the reverse of their order in the old row.
  mixed->parts.r(0) = counts;
  mixed->parts.r(1) = numbers;
  mixed->weights.r(0) = 1.0;
  mixed->weights.r(1) = 1.0;
  URefPointer<VectorSet> keep(mixed);
  NumVector<double> row(dim);
  for (int i = 0; i < n; ++i) {
    if (!sv->asRVector(i, row.refData(), dim)) return false;
    NumVector<int> c(bits);
    NumVector<double> x(d);
    for (int j = 0; j < d; ++j) x.r(j) = row[j];
    for (int j = 0; j < bits; ++j) c.r(j) = int(row[d + j]);
    counts->refVector(i) = c;
    numbers->refVector(i) = x;
  }
  // The model's set is replaced only after every row has been converted, so a failure on the way
  // leaves the model unchanged.
  k->supportVectors = keep;
  return true;
}

bool VekPredModel::setParamsFromFname(const char* fname) {
  if (!fname) return false;
  // At least five pieces are needed, and a sixth one sets the last flag. "abc_1_7_1024_2" gives
  // the name "abc", the values 1, 7, 1024 and 2, and a false flag. A piece that is not a number
  // reads as 0.
  KivStringVector pieces(KivString(fname).split('_'));
  if (pieces.size() <= 4) return false;
  setName(pieces[0]);
  long v[4];
  for (int i = 0; i < 4; ++i) v[i] = std::strtol(pieces[i + 1].c_str(), nullptr, 10);
  // A file name is no place for sizes beyond what a fingerprint can have.
  int bits = v[2] > 0 && v[2] <= (1 << 20) ? int(v[2]) : 0;
  setChemicalData(int(v[0]), int(v[1]), bits, int(v[3]), pieces.size() == 6);
  return true;
}
