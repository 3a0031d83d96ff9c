// The model factory, the text-header and binary frames of model records,
// and the prediction data record with its subset form.
#include "learn/models/predictionmodel.h"

#include <cstring>

#include "base/io/ubinstream.h"
#include "base/io/ustream.h"
#include "base/values/kivbitset.h"
#include "learn/models/bayesmodel.h"
#include "learn/models/naivedensity.h"
#include "learn/models/kplsmachine.h"
#include "learn/models/regressionmachine.h"
#include "learn/models/svmmodels.h"

namespace SVM {

// Indexed directly by the numeric ModelType, as the predict command does, so the order must follow
// the enum and a new type needs its entry at the matching place.
const char* const ModelTypeNameFull[17] = {
    "unknown",         "kernelClassifier", "kernelMultiClass", "kernelRegression",   "plsRegression",
    "kernelPlsRegression", "pcRegression",  "annetRegression", "nuSvmClassifier",    "nuSvmMultiClass",
    "nuSvmRegression", "knnClassifier",    "kernelQuantile",   "bayesianClassifier", "kernelDensity",
    "voterMultiClass", "linearRegression"};
// Same order and length as the full names.
const char* const ModelTypeNameShort[17] = {"unknown", "kernelC", "kernelMC", "kernelR", "plsR",   "kplsR",
                                            "pcR",     "annetR",  "nusvC",    "nusvMC",  "nusvR",  "knnC",
                                            "kernelQ", "bayesC",  "kdeD",     "voterMC", "linearR"};

// Gives an empty model of the right class, to be filled by initFrom or initFromBinary. Several
// types share RegressionModel and differ only in the type passed in. Callers cast numbers read
// from a stream to ModelType, so an unknown value must end in the default and come back as null,
// which each of them tests.
URefPointer<PredictionModel> createModelByDescr(ModelType t) {
  // The latent-vector, kernel PLS, Bayes and density models join here as
  // their classes arrive.
  switch (t) {
    case KernelClassifier: return new SVMCModel(KernelClassifier, 0);
    case KernelMultiClass: return new SVMMModel;
    case KernelRegression: return new SVMRModel(KernelRegression, 0);
    case BayesianClassifier: return new BayesCModel;
    case KernelDensity: return new NaiveDensity;
    case PlsRegression: return new RegressionModel(PlsRegression);
    case KernelPlsRegression: return new KPLSRModel;
    case PcRegression: return new RegressionModel(PcRegression);
    case LinearRegression: return new RegressionModel(LinearRegression);
    default: return URefPointer<PredictionModel>();
  }
}

namespace {

// The word up to the delimiter (at most 99 bytes), the delimiter consumed.
bool word(UIStream* in, char delim, char* buf) {
  // The delimiter is tested before the length, so a word of exactly 99 bytes still fits with its
  // terminating zero in buf[99]. A longer word or the end of the input gives false.
  for (int n = 0; n < 100; ++n) {
    int c = in->get();
    if (c < 0) return false;
    if (c == static_cast<unsigned char>(delim)) {
      buf[n] = 0;
      return true;
    }
    if (n == 99) return false;
    buf[n] = static_cast<char>(c);
  }
  return false;
}

}  // namespace

// Reads a header of four words, such as {t|svm|classifier|...} with a pattern type name last, and
// hands the rest of the stream to the model. Null is returned for a word that is not known and for
// a body that cannot be read.
URefPointer<PredictionModel> PredictionModel::createModel(const KivString& text, VectorSet::PatternType* kind) {
  URefPointer<PredictionModel> none;
  UIStrStream in(text.c_str(), text.length());
  in.eatWhite();
  char a[100], b[100], c[100], p[100];
  if (!word(&in, '|', a) || std::strcmp(a, "{t") != 0) return none;
  if (!word(&in, '|', b)) return none;
  ModelType t = UnknownModel;
  if (!word(&in, '|', c)) return none;
  if (std::strcmp(b, "svm") == 0) {
    if (std::strcmp(c, "classifier") == 0)
      t = KernelClassifier;
    else if (std::strcmp(c, "multi-classifier") == 0)
      t = KernelMultiClass;
    else if (std::strcmp(c, "regression") == 0)
      t = KernelRegression;
  } else if (std::strcmp(c, "regression") == 0) {
    if (std::strcmp(b, "pls") == 0 || std::strcmp(b, "pc") == 0)
      t = PlsRegression;
    else if (std::strcmp(b, "kpls") == 0)
      t = KernelPlsRegression;
  }
  // A known first word with an unknown second one also ends here, since t is set only by a
  // matching pair.
  if (t == UnknownModel) return none;
  if (!word(&in, '}', p)) return none;
  int pt = -1;
  // The position in PatternTypeName is the enum value itself, hence the cast below.
  for (int k = 0; k < 8; ++k)
    if (std::strcmp(p, PatternTypeName[k]) == 0) {
      pt = k;
      break;
    }
  if (pt < 0) return none;
  URefPointer<PredictionModel> m = createModelByDescr(t);
  // The stream now stands just behind the closing brace, where the model's own data starts.
  if (!m || !m->initFrom(&in, static_cast<VectorSet::PatternType>(pt))) return none;
  if (kind) *kind = static_cast<VectorSet::PatternType>(pt);
  return m;
}

// The frame is a version byte, an 8-byte size, two 4-byte numbers for model and pattern type, and
// the body. An unknown model is a single 0 byte.
bool PredictionModel::writeBinary(OBinStream* out) const {
  if (modelType == UnknownModel) return out->write1(static_cast<unsigned char>(0));
  if (!out->write1(static_cast<unsigned char>(2))) return false;
  // The size is not known before the body is written, so its place is remembered and filled in at
  // the end.
  long at = out->length();
  if (!out->write8(0UL) || !out->write4(static_cast<int>(modelType)) ||
      !out->write4(static_cast<int>(patternType())))
    return false;
  if (!writeBinaryBody(out)) return false;
  // The size counts what follows the size field: a body of 100 bytes gives 8 + 100 = 108.
  return out->modify8(at, static_cast<unsigned long>(out->length() - at - 8));
}

// This layout has one-byte type numbers and no size, so the stream ends up wherever the model's
// reader stops.
URefPointer<PredictionModel> PredictionModel::createFromBinary_v1(IBinStream* in, VectorSet::PatternType* kind) {
  URefPointer<PredictionModel> none;
  signed char t = 0, pt = 0;
  if (!in->read1(t) || !in->read1(pt)) return none;
  URefPointer<PredictionModel> m = createModelByDescr(static_cast<ModelType>(t));
  if (!m) return none;
  if (kind) *kind = static_cast<VectorSet::PatternType>(pt);
  return m->initFromBinary(in) ? m : none;
}

URefPointer<PredictionModel> PredictionModel::createFromBinary(IBinStream* in, VectorSet::PatternType* kind) {
  URefPointer<PredictionModel> none;
  unsigned char version = 0;
  if (!in->read1(version)) return none;
  if (version == 0) return new PredictionModel0;
  // Any version other than 0 and 1 is read in the layout that writeBinary produces.
  if (version == 1) return createFromBinary_v1(in, kind);
  long size = 0;
  int t = 0, pt = 0;
  if (!in->read8(size)) return none;
  // Taken just behind the size field, the point from which writeBinary counts.
  int64_t p = in->position();
  if (!in->read4(t) || !in->read4(pt)) return none;
  URefPointer<PredictionModel> m = createModelByDescr(static_cast<ModelType>(t));
  if (!m) return none;
  // Set before the body is read, so kind can be filled in even when the result is null; callers
  // have to test the model first.
  if (kind) *kind = static_cast<VectorSet::PatternType>(pt);
  if (!m->initFromBinary(in)) return none;
  int64_t c = in->position() - p;
  // A body that read past its own frame has taken bytes of whatever follows, so the model is
  // rejected.
  if (size < 0 || c > size) return none;
  // Skips the part of the frame that the model did not read: with size 108 and 98 bytes consumed
  // it moves on by 10. Comparing with the bytes left avoids adding a huge size to p. If the frame
  // claims more than the stream holds, the position stays where the body ended.
  if (size <= in->size - p) in->next = in->first + p + size;
  return m;
}

// ---- data records ----

PredictionData::PredictionData(const URefPointer<VectorSet>& v, const URefPointer<LabelSet>& l, ProgressCallback p)
    : size(l ? l->size : 0), labels(l), vectors(v), progress(p) {}

// The vectors are a view on the parent's, so the parent must outlive this record, which the count
// raised here ensures. The parent needs both labels and vectors.
PredictionData::PredictionData(PredictionData* from, const SubSet& s) : size(s.indexes.size()), parent(from) {
  ++parent->refCount;
  subset.bits = s.bits;
  subset.indexes = s.indexes;
  NumVector<int> members(s.indexes);
  labels = parent->labels->copyElements(members);
  vectors = parent->vectors->makeSubSet(s, VectorSet::View);
  // outList reads subset.bits, so the bits must have been set above.
  outLabels = parent->labels->copyElements(outList());
}

PredictionData::~PredictionData() {
  // Members are normally destroyed after this body, which would be after the parent. Clearing them
  // by hand releases the view while the parent still exists.
  labels = nullptr;
  vectors = nullptr;
  outLabels = nullptr;
  if (parent && --parent->refCount == 0) delete parent;
}

// The items left out of the subset, ascending: of five items with 0 and 3 in the subset, the list
// is 1, 2, 4.
NumVector<int> PredictionData::outList() const {
  KivBitSet out(subset.bits);
  out.invert();
  NumVector<int> list(0);
  for (int i = 0; i < out.size(); ++i)
    if (out[i]) list.append(i);
  return list;
}

// The model writes into a partial label set, which is copied back only after success, so a failed
// prediction does not reach the labels in all.
bool PredictionData::predictSubSet(const URefPointer<PredictionModel>& m, const URefPointer<LabelSet>& all,
                                   const SubSet& s) {
  if (!m || !all) return false;
  URefPointer<LabelSet> part = all->copyElements(NumVector<int>(s.indexes));
  URefPointer<VectorSet> view = vectors->makeSubSet(s, VectorSet::View);
  if (!part || !view) return false;
  if (!m->predict(view, part)) return false;
  return all->assignToSubSet(s, part);
}

}  // namespace SVM
