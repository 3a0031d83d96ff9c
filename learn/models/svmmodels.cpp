// Kernel models: decision values, two-class, regression and voting
// multi-class prediction, linear weights, and the text and binary bodies.
#include "learn/models/svmmodels.h"

#include <climits>

#include "base/io/ubinstream.h"
#include "base/io/ustream.h"
#include "learn/models/labelset.h"

namespace SVM {

namespace {

// Tests the length of each vector if the set stores dense vectors of element type E. A set of
// another type passes, so the answer says something just for that one type.
template <class E>
bool denseOfDim(const VectorSet* s, int d) {
  const PatternSet<NumVector<E> >* p = dynamic_cast<const PatternSet<NumVector<E> >*>(s);
  if (!p) return true;
  for (int i = 0; i < s->nofVectors; ++i)
    if (p->getVector(i)->size() != d) return false;
  return true;
}

// The three tests are joined because each lets foreign types through: a dense set is judged by the
// test of its own element type, and a set that is none of the three passes.
bool uniform(const VectorSet* s, int d) {
  return denseOfDim<double>(s, d) && denseOfDim<float>(s, d) && denseOfDim<int>(s, d);
}

// Each number is followed by a space, also the last one. An empty or null vector becomes "()", so
// the text form cannot tell the two apart.
void writeReals(UOStream* out, const NumVector<double>& v) {
  out->write("(");
  for (int k = 0; k < v.size(); ++k) {
    out->write(v[k]);
    out->write(" ");
  }
  out->write(")");
}

void writeInts(UOStream* out, const NumVector<int>& v) {
  out->write("(");
  for (int k = 0; k < v.size(); ++k) {
    out->write(v[k]);
    out->write(" ");
  }
  out->write(")");
}

bool writeHeader(UOStream* out, const char* labels, VectorSet::PatternType kind) {
  // Float vectors have no pattern name, so no text form.
  if (kind < 0 || kind > VectorSet::MixedVector) return false;
  out->write("{t|svm|");
  out->write(labels);
  out->write("|");
  out->write(PatternTypeName[kind]);
  out->write("}\n");
  return true;
}

// The packed length tells null from empty, and the difference is kept: a null result is a vector
// without storage, which SVMMModel reads as "no biases".
bool readPackedReals(IBinStream* in, NumVector<double>& v) {
  int n = 0;
  bool isNull = false;
  if (!in->readPackedLength(n, &isNull)) return false;
  if (isNull) {
    v = NumVector<double>();
    return true;
  }
  // The length is checked against the remaining input before allocating, so a damaged count cannot
  // ask for a huge vector. The product is formed in double because 8 * 300000000 would overflow a
  // 32-bit int.
  if (n < 0 || 8.0 * n > static_cast<double>(in->bytesLeft())) return false;
  v = NumVector<double>(GVector<double>(n));
  for (int k = 0; k < n; ++k)
    if (!in->read8(v.r(k))) return false;
  return true;
}

bool readPackedInts(IBinStream* in, NumVector<int>& v) {
  int n = 0;
  bool isNull = false;
  if (!in->readPackedLength(n, &isNull)) return false;
  if (isNull) {
    v = NumVector<int>();
    return true;
  }
  // The same guard with four bytes per entry.
  if (n < 0 || 4.0 * n > static_cast<double>(in->bytesLeft())) return false;
  v = NumVector<int>(GVector<int>(n));
  for (int k = 0; k < n; ++k)
    if (!in->read4(v.r(k))) return false;
  return true;
}

// Counterpart of readPackedReals and readPackedInts; reals chooses eight or four bytes per entry
// and must match the reader used for that field. Both branches are compiled for either vector
// type, hence the casts.
template <class V>
bool writePacked(OBinStream* out, const V& v, bool reals) {
  if (v.isNull()) return out->writePackedNull();
  if (!out->writePackedLength(v.size())) return false;
  for (int k = 0; k < v.size(); ++k)
    if (!(reals ? out->write8(static_cast<double>(v[k])) : out->write4(static_cast<int>(v[k])))) return false;
  return true;
}

}  // namespace

namespace bodytext {

// Reads up to and including c; the end of the input fails the stream.
bool skipTo(UIStream* in, char c) {
  for (;;) {
    int x = in->get();
    if (x < 0) {
      in->setGood(false);
      return false;
    }
    // get yields byte values from 0 upward, so c is made unsigned first; where char is signed, a
    // byte above 127 would otherwise be negative and would not match.
    if (x == static_cast<unsigned char>(c)) return true;
  }
}

// Called after the section's tag letter has been read. The text runs up to the closing brace,
// which is consumed too, so the caller must not skip to it again. End of input or a text beyond
// the length limit fails before the kernel is created.
bool readKernel(UIStream* in, URefPointer<Kernel>& k) {
  if (!skipTo(in, '|')) return false;
  KivString text("");
  for (int c = in->get(); c != '}'; c = in->get()) {
    if (c < 0 || text.length() > 1000) return false;
    text.append(static_cast<char>(c));
  }
  k = Kernel::createFromString(text);
  return k.get() != nullptr;
}

bool readCount(UIStream* in, int& n) {
  if (!skipTo(in, '|') || !in->read(n)) return false;
  return skipTo(in, '}');
}

// The vector-set text reader sizes its set from the count before reading;
// a text cannot say how much it holds, so the count is capped instead
// (a million support vectors is far more text than any model file holds).
const int kMaxTextVectors = 1 << 20;

// The count comes from an earlier section. If none was read, n is still 0 and the set is refused,
// so the count must stand before the vectors in the text.
bool readVectors(UIStream* in, VectorSet::PatternType kind, int n, URefPointer<VectorSet>& sv) {
  if (n <= 0 || n > kMaxTextVectors) return false;
  sv = VectorSet::create(in, kind, n);
  if (!sv) return false;
  return skipTo(in, '}');
}

}  // namespace bodytext

using namespace bodytext;

bool sameDimensions(const VectorSet* a, const VectorSet* b) {
  if (!a || !b || !a->compatibleWith(b)) return false;
  if (a->type() == VectorSet::MixedVector) {
    const MixedVectorSet* ma = static_cast<const MixedVectorSet*>(a);
    const MixedVectorSet* mb = static_cast<const MixedVectorSet*>(b);
    // Mixed sets are compared part by part, and each part must agree in its own dimension. The
    // loop indexes b's parts by a's count, so it depends on the compatibleWith test above.
    for (int p = 0; p < ma->parts.size(); ++p)
      if (!sameDimensions(ma->parts[p], mb->parts[p])) return false;
    return true;
  }
  // Both sets are measured against a's dimension. Checking b against its own would let two sets of
  // different length pass.
  int d = a->vectorDim();
  return uniform(a, d) && uniform(b, d);
}

// ---- two-class and regression ----

VectorSet::PatternType SVMPredictionModel::patternType() const {
  return supportVectors ? supportVectors->type() : VectorSet::Unknown;
}

int SVMPredictionModel::vectorDim() const { return supportVectors ? supportVectors->vectorDim() : 0; }

// Computes into a local vector and assigns f at the very end, so a refusal or a stop leaves the
// caller's values untouched. The coefficient count must equal the vector count because the sum
// uses one index for both.
bool SVMPredictionModel::decisionValues(const VectorSet* x, NumVector<double>& f) const {
  if (!kernel || !supportVectors || !x || coefficients.size() != supportVectors->nofVectors) return false;
  if (!sameDimensions(supportVectors, x)) return false;
  const VectorSet* sv = supportVectors.get();
  // Both sets are told whether the kernel needs squared norms before its first evaluation, since
  // the loop below goes straight to kProduct.
  bool norms = kernel->needsNormSquares();
  sv->calculateNormSquares(norms);
  x->calculateNormSquares(norms);
  int n = x->nofVectors, m = sv->nofVectors;
  NumVector<double> out(n);
  const double* c = coefficients.data();
  for (int i = 0; i < n; ++i) {
    double s = bias;
    for (int k = 0; k < m; ++k) s += c[k] * kernel->kProduct(sv, k, x, i);
    out.r(i) = s;
    // A true result from the progress callback means stop, and the values computed so far are
    // discarded.
    if (progress && progress(".", i)) return false;
  }
  f = out;
  return true;
}

bool SVMCModel::predict(const URefPointer<VectorSet>& x, const URefPointer<LabelSet>& labels) const {
  if (!labels || labels->type != LabelSet::Classifier) return false;
  NumVector<double> f;
  if (!decisionValues(x, f)) return false;
  // The threshold is 0 because the bias is already part of f.
  return static_cast<ClassifierLabelSet*>(labels.get())->setDecisionValues(f, 0.0);
}

bool SVMRModel::predict(const URefPointer<VectorSet>& x, const URefPointer<LabelSet>& labels) const {
  if (!labels || labels->type != LabelSet::Regression) return false;
  NumVector<double> f;
  // The count is compared before storing, so predictions of the wrong length do not reach the
  // label set.
  if (!decisionValues(x, f) || f.size() != labels->size) return false;
  static_cast<RegressionLabelSet*>(labels.get())->predicted = f;
  return true;
}

// Adds up coefficient times support vector. For vectors (1, 0) and (0, 3) with coefficients 2 and
// -1 the result is (2, -3). The dot product with x plus the bias reproduces f just for a plain
// dot-product kernel; the kernel is not checked here, so the caller has to know. A null vector
// reports failure, as when there are no support vectors but a dimension.
NumVector<double> SVMPredictionModel::linearWeights() const {
  int d = vectorDim();
  int m = supportVectors ? supportVectors->nofVectors : 0;
  if (m == 0 && d != 0) return NumVector<double>();
  NumVector<double> w(d, 0.0);
  NumVector<double> buf(d, 0.0);
  for (int k = 0; k < m && k < coefficients.size(); ++k) {
    // buf is overwritten for each vector. One that cannot be given as d reals ends the whole
    // computation, since a partial sum would be misleading.
    if (!supportVectors->asRVector(k, buf.refData(), d)) return NumVector<double>();
    double* p = w.refData();
    for (int e = 0; e < d; ++e) p[e] += buf[e] * coefficients[k];
  }
  return w;
}

// Writes tagged sections in braces. The count goes out before the vectors because the reader needs
// it to size the set. A false result can leave part of the text already written.
bool SVMPredictionModel::write(UOStream* out) const {
  if (!kernel || !supportVectors) return false;
  if (!writeHeader(out, LabelSet::LabelTypeName[labelType()], patternType())) return false;
  out->write("{k|");
  out->write(kernel->asString(KivString(",")));
  out->write("}\n{n|");
  out->write(supportVectors->nofVectors);
  out->write("}\n{b|");
  out->write(bias);
  out->write("}\n{c|");
  writeReals(out, coefficients);
  out->write("}\n{x\n");
  if (!supportVectors->write(out)) return false;
  out->write("}\n");
  return out->good();
}

// Reads sections by their tag letter, in any order except that 'n' must come before 'x'. The first
// character after white space that is not an opening brace ends the body, and that character is
// consumed. A repeated section replaces the earlier value.
bool SVMPredictionModel::initFrom(UIStream* in, VectorSet::PatternType kind) {
  int n = 0;
  in->eatWhite();
  for (;;) {
    int c = in->get();
    if (c != '{') break;
    int tag = in->get();
    bool ok = true;
    switch (tag) {
      case 'b': ok = skipTo(in, '|') && in->read(bias) && skipTo(in, '}'); break;
      case 'c': ok = skipTo(in, '|') && readDense(in, coefficients) && skipTo(in, '}'); break;
      case 'k': ok = readKernel(in, kernel); break;
      case 'n': ok = readCount(in, n); break;
      case 'x': ok = readVectors(in, kind, n, supportVectors); break;
      case -1: ok = false; break;
      // An unknown section is passed over up to its first closing brace, so additional tags do not
      // break reading as long as their content has no brace of its own.
      default: ok = skipTo(in, '}'); break;
    }
    if (!ok) return false;
    in->eatWhite();
  }
  // predict sums over the support vectors with one coefficient each.
  return kernel && supportVectors && coefficients.size() == supportVectors->nofVectors;
}

// Order is all that identifies the binary fields: kernel, bias, coefficient count, coefficients,
// vectors. Any change here must be made in initFromBinary as well.
bool SVMPredictionModel::writeBinaryBody(OBinStream* out) const {
  if (!kernel || !supportVectors) return false;
  if (!kernel->writeBinary(out) || !out->write8(bias)) return false;
  if (!out->write4(static_cast<unsigned int>(coefficients.size()))) return false;
  for (int k = 0; k < coefficients.size(); ++k)
    if (!out->write8(coefficients[k])) return false;
  return supportVectors->writeBinary(out);
}

bool SVMPredictionModel::initFromBinary(IBinStream* in) {
  kernel = Kernel::createFromBinary(in);
  if (!kernel || !in->read8(bias)) return false;
  unsigned int n = 0;
  // Eight bytes must remain for each announced coefficient before the vector is allocated.
  if (!in->read4(n) || 8.0 * n > static_cast<double>(in->bytesLeft())) return false;
  NumVector<double> c(GVector<double>(static_cast<int>(n)));
  for (unsigned k = 0; k < n; ++k)
    if (!in->read8(c.r(static_cast<int>(k)))) return false;
  coefficients = c;
  supportVectors = VectorSet::createFromBinary(in);
  // The coefficient count and the vector set are stored independently, so they are compared here;
  // decisionValues refuses a model in which they differ.
  return supportVectors && supportVectors->nofVectors == static_cast<int>(n);
}

// ---- multi-class ----

SVMMModel::SVMMModel(const URefPointer<Kernel>& k, const URefPointer<VectorSet>& sv, int m,
                     const NumVector<double>& biases, const GVector<NumVector<double> >& coefficients,
                     const GVector<NumVector<int> >& indices)
    : PredictionModel(KernelMultiClass), nofClasses(m), nofPairs(m * (m - 1) / 2), pairBiases(biases),
      kernel(k), supportVectors(sv), pairCoefficients(coefficients), pairIndices(indices) {}

VectorSet::PatternType SVMMModel::patternType() const {
  return supportVectors ? supportVectors->type() : VectorSet::Unknown;
}

int SVMMModel::vectorDim() const { return supportVectors ? supportVectors->vectorDim() : 0; }

// Null biases are allowed and stand for zero in each pair. A pair may have fewer coefficients than
// there are support vectors, but not more, because predict uses the coefficient's position as the
// vector number. pairIndices is not checked, so code that uses it must check sizes itself.
bool SVMMModel::consistent() const {
  if (!kernel || !supportVectors || nofClasses < 0 || pairCoefficients.size() != nofPairs) return false;
  if (!pairBiases.isNull() && pairBiases.size() != nofPairs) return false;
  for (int p = 0; p < nofPairs; ++p)
    if (pairCoefficients[p].size() > supportVectors->nofVectors) return false;
  return true;
}

// Each pair of classes casts one vote per item and the class with the most votes wins. With three
// classes and pair values 0.5, -1 and -2 for (0,1), (0,2) and (1,2), the votes go to 1, 0 and 1,
// so class index 1 wins and is stored as 2.
bool SVMMModel::predict(const URefPointer<VectorSet>& x, const URefPointer<LabelSet>& labels) const {
  if (!labels || labels->type != LabelSet::MultiClassifier || !x) return false;
  if (!consistent() || !sameDimensions(supportVectors, x)) return false;
  const VectorSet* sv = supportVectors.get();
  bool norms = kernel->needsNormSquares();
  sv->calculateNormSquares(norms);
  x->calculateNormSquares(norms);
  int n = x->nofVectors, m = nofClasses;
  NumVector<int> classes(n);
  NumVector<int> votes(m, 0);
  for (int i = 0; i < n; ++i) {
    // The vote counts are shared by all items and must start from zero for each one.
    votes.setAll(0);
    int* v = votes.refData();
    for (int k = 0; k < m; ++k)
      for (int l = k + 1; l < m; ++l) {
        // Pairs are numbered row by row: with four classes, (0,1) to (0,3) are 0 to 2, (1,2) is 3
        // and (1,3) is 4. The coefficient lists and biases must follow this order.
        int p = pairNumber(k, l);
        double f = pairBiases.isNull() ? 0.0 : pairBiases[p];
        const NumVector<double>& c = pairCoefficients[p];
        for (int j = 0; j < c.size(); ++j) f += c[j] * kernel->kProduct(sv, j, x, i);
        // A value of exactly 0 votes for the higher class of the pair.
        ++v[f >= 0 ? l : k];
      }
    int best = 0;
    // The strict comparison gives a tie to the lowest class index.
    for (int k = 1; k < m; ++k)
      if (v[k] > v[best]) best = k;
    classes.r(i) = best + 1;
    if (progress && progress(".", i)) return false;
  }
  // The label set is changed after this last check, so a mismatch or a stop leaves its former
  // predictions.
  if (n != labels->size) return false;
  MultiClassLabelSet* ls = static_cast<MultiClassLabelSet*>(labels.get());
  ls->predicted = classes;
  ls->calcStatistics();
  return true;
}

// The class count is written ahead of the biases, coefficients and indices, since the reader
// refuses those three sections until it knows the number of pairs.
bool SVMMModel::write(UOStream* out) const {
  if (!consistent()) return false;
  if (!writeHeader(out, "multi-classifier", patternType())) return false;
  out->write("{k|");
  out->write(kernel->asString(KivString(",")));
  out->write("}\n{m|");
  out->write(nofClasses);
  out->write("}\n{n|");
  out->write(supportVectors->nofVectors);
  out->write("}\n{x\n");
  if (!supportVectors->write(out)) return false;
  out->write("}\n{b|");
  writeReals(out, pairBiases);
  out->write("}\n{c\n");
  for (int p = 0; p < nofPairs; ++p) {
    out->write("|");
    writeReals(out, pairCoefficients[p]);
    out->write("\n");
  }
  out->write("}\n{p\n");
  for (int p = 0; p < nofPairs; ++p) {
    out->write("|");
    // A pair without an index list is written as an empty one, so the reader finds exactly one
    // list per pair.
    writeInts(out, p < pairIndices.size() ? pairIndices[p] : NumVector<int>());
    out->write("\n");
  }
  out->write("}\n");
  return out->good();
}

// Uses the same section scheme as the two-class body, with a second order rule: 'm' must precede
// 'b', 'c' and 'p', besides 'n' before 'x'.
bool SVMMModel::initFrom(UIStream* in, VectorSet::PatternType kind) {
  int n = 0;
  bool haveM = false;
  in->eatWhite();
  for (;;) {
    int c = in->get();
    if (c != '{') break;
    int tag = in->get();
    bool ok = true;
    switch (tag) {
      case 'k': ok = readKernel(in, kernel); break;
      case 'n': ok = readCount(in, n); break;
      case 'x': ok = readVectors(in, kind, n, supportVectors); break;
      case 'm': {
        int m = 0;
        ok = readCount(in, m) && m >= 0 && m <= 65536;  // m(m-1)/2 within int32
        if (ok) {
          nofClasses = m;
          // The product is taken in 64 bits because 65536 * 65535 exceeds int32 before the
          // halving; the halved value, 2147450880, fits.
          nofPairs = static_cast<int>(static_cast<int64_t>(m) * (m - 1) / 2);
          haveM = true;
        }
        break;
      }
      case 'b':
        ok = haveM && skipTo(in, '|') && readDense(in, pairBiases) && skipTo(in, '}');
        // The text has no null vector: absent biases are written "()".
        if (ok && pairBiases.isEmpty()) pairBiases = NumVector<double>();
        break;
      case 'c':
        ok = haveM;
        // Starting from an empty list makes a repeated section replace the earlier one instead of
        // adding to it.
        pairCoefficients = GVector<NumVector<double> >(0);
        for (int p = 0; ok && p < nofPairs; ++p) {
          NumVector<double> v;
          // Each list is introduced by its own bar, so skipping to it also passes the line break
          // left by the previous list.
          ok = skipTo(in, '|') && readDense(in, v);
          pairCoefficients.append(v);
        }
        ok = ok && skipTo(in, '}');
        break;
      case 'p':
        ok = haveM;
        pairIndices = GVector<NumVector<int> >(0);
        for (int p = 0; ok && p < nofPairs; ++p) {
          NumVector<int> v;
          ok = skipTo(in, '|') && readDense(in, v);
          pairIndices.append(v);
        }
        ok = ok && skipTo(in, '}');
        break;
      case -1: ok = false; break;
      default: ok = skipTo(in, '}'); break;
    }
    if (!ok) return false;
    in->eatWhite();
  }
  // Catches absent sections too: with three classes and no 'c' section there are 0 lists instead
  // of 3, and the model is refused.
  return consistent();
}

// All coefficient lists come first, then all index lists, with null standing in for a missing one,
// so the number of lists follows from the class count alone.
bool SVMMModel::writeBinaryBody(OBinStream* out) const {
  if (!kernel || !supportVectors) return false;
  if (!kernel->writeBinary(out) || !writePacked(out, pairBiases, true)) return false;
  if (!supportVectors->writeBinary(out) || !out->write4(nofClasses)) return false;
  for (int p = 0; p < nofPairs; ++p)
    if (!writePacked(out, p < pairCoefficients.size() ? pairCoefficients[p] : NumVector<double>(), true))
      return false;
  for (int p = 0; p < nofPairs; ++p)
    if (!writePacked(out, p < pairIndices.size() ? pairIndices[p] : NumVector<int>(), false)) return false;
  return true;
}

bool SVMMModel::initFromBinary(IBinStream* in) {
  kernel = Kernel::createFromBinary(in);
  if (!kernel || !readPackedReals(in, pairBiases)) return false;
  supportVectors = VectorSet::createFromBinary(in);
  if (!supportVectors || !in->read4(nofClasses) || nofClasses < 0) return false;
  // Each pair takes at least two bytes (two packed lengths).
  int64_t pairs = static_cast<int64_t>(nofClasses) * (nofClasses - 1) / 2;
  // The bound is tested in 64 bits before narrowing: 100000 classes would give 4999950000 pairs,
  // too many for an int. Comparing with the remaining bytes also keeps the loops from running far
  // beyond what the input can hold.
  if (pairs > INT_MAX || 2 * pairs > in->bytesLeft()) return false;
  nofPairs = static_cast<int>(pairs);
  // Both lists are emptied first, since the loops append and the model may already hold pairs.
  pairCoefficients = GVector<NumVector<double> >(0);
  pairIndices = GVector<NumVector<int> >(0);
  for (int p = 0; p < nofPairs; ++p) {
    NumVector<double> v;
    if (!readPackedReals(in, v)) return false;
    pairCoefficients.append(v);
  }
  for (int p = 0; p < nofPairs; ++p) {
    NumVector<int> v;
    if (!readPackedInts(in, v)) return false;
    pairIndices.append(v);
  }
  // The sizes read are individually plausible by now; this checks them against each other, such as
  // no pair having more coefficients than there are vectors.
  return consistent();
}

}  // namespace SVM
