// Fuzz harness of the model records: the bytes go through the model
// record reader, the label-set record reader and the kernel record reader,
// and as text through the model text reader. A model that reads predicts
// a copy of its own support vectors (a compatible set) into a label set of
// its kind, and refuses a dense set of another dimension; a label set that
// reads computes and writes its statistics; a kernel that reads evaluates
// a small set and writes a record that reads back. Seeds are records of
// every kind written by our own writers (the multi-class model hand-built).
// The shell's model record reader takes the same bytes: a model that reads
// answers its column questions, lists its description and tables, and its
// record reads back. Its seeds wrap the models above with columns,
// statistics and an experiment, and add records of the older versions 2
// to 6.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/eval/typedesc.h"
#include "base/io/ubinstream.h"
#include "base/io/ustream.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "fuzz/fuzzseeds.h"
#include "learn/data/vectorset.h"
#include "learn/models/bayesmodel.h"
#include "learn/models/kernel.h"
#include "learn/models/kplsmachine.h"
#include "learn/models/labelset.h"
#include "learn/models/naivedensity.h"
#include "learn/models/regressionmachine.h"
#include "learn/models/svmmodels.h"
#include "learn/models/vekpredmodel.h"
#include "tests/learn/models/oldrecords.h"

namespace {

using namespace SVM;

// Parses n real vectors from text, each written as a bar and a parenthesised row. n has to match
// the number of rows in the text, as it does in the calls here.
URefPointer<VectorSet> dense(const char* text, int n) {
  UIStrStream in(text);
  return VectorSet::create(&in, VectorSet::RVector, n);
}

// The label set's class has to follow the model's label type, since predict writes its results
// into it. Types outside the three cases get a plain set marked Unknown, so the result is never
// null.
URefPointer<LabelSet> labelsFor(LabelSet::Type t, int n) {
  switch (t) {
    case LabelSet::Classifier: return new ClassifierLabelSet(n);
    case LabelSet::MultiClassifier: return new MultiClassLabelSet(n);
    case LabelSet::Regression: return new RegressionLabelSet(n);
    default: return new LabelSet(LabelSet::Unknown, n);
  }
}

// The pointer is borrowed from the model and lives no longer than it does. Null means the model is
// none of the three vector-keeping kinds, and exercise uses that to pick its other query.
const VectorSet* supportOf(const PredictionModel* m) {
  if (const SVMPredictionModel* s = dynamic_cast<const SVMPredictionModel*>(m)) return s->supportVectors.get();
  if (const SVMMModel* s = dynamic_cast<const SVMMModel*>(m)) return s->supportVectors.get();
  if (const KPLSRModel* s = dynamic_cast<const KPLSRModel*>(m)) return s->vectors.get();
  return nullptr;
}

void exercise(PredictionModel* m) {
  const VectorSet* sv = supportOf(m);
  // The limit of 64 vectors bounds the cost, because predicting a set on itself grows with the
  // square of its size.
  if (sv && sv->nofVectors <= 64) {
    // The query is a set apart from the model's own one, and the prediction is skipped when no
    // copy can be made.
    URefPointer<VectorSet> q(sv->makeCopy());
    if (q) {
      URefPointer<LabelSet> l = labelsFor(m->labelType(), q->nofVectors);
      m->predict(q, l);
      l->calcStatistics();
    }
    m->linearWeights();
  }
  // Density and Bayes models keep no vectors: a dense query of their size.
  int d = m->vectorDim();
  // The dimension comes from the input bytes, so it is bounded before two vectors of that length
  // are allocated.
  if (!sv && d > 0 && d <= 64) {
    // q gives typed access to the vectors while keep holds the reference that frees the set, so q
    // must not be used after keep is gone.
    CArrayPatternSet<NumVector<double> >* q = new CArrayPatternSet<NumVector<double> >(2);
    URefPointer<VectorSet> keep(q);
    q->refVector(0) = NumVector<double>(d, 0.5);
    q->refVector(1) = NumVector<double>(d, -3.0);
    URefPointer<LabelSet> l = labelsFor(m->labelType(), 2);
    m->predict(keep, l);
  }
  // The rows have 11 entries and 1 entry. The result of predict is ignored: a refusal is as good
  // as an answer, as long as the call returns.
  URefPointer<VectorSet> other = dense("|(1 2 3 4 5 6 7 8 9 10 11 )\n|(1 )\n", 2);
  URefPointer<LabelSet> l = labelsFor(m->labelType(), 2);
  m->predict(other, l);
  UOStrStream text;
  m->write(&text);
  OBinStream out;
  m->writeBinary(&out);
}

// The shell's model of the body with one numeric column per dimension.
std::string shellRecord(const PredictionModel* body, int dim) {
  // The body is const and belongs to the caller, so the shell model gets its own one by writing a
  // record and reading it back. A failure at any step gives an empty string.
  OBinStream b;
  if (!body->writeBinary(&b)) return std::string();
  IBinStream in(b.c_str(), b.length());
  VekPredModel m(PredictionModel::createFromBinary(&in), KivString("seed"));
  if (!m.model.get()) return std::string();
  // With dim 2 the columns become "x1,num" and "x2,num".
  for (int k = 0; k < dim; ++k) {
    KivString c;
    c.sprintf("x%d,num", k + 1);
    m.columns.append(c);
  }
  m.yNames.append(KivString("y"));
  // Only the middle of the three statistics rows is filled, with one value per column; the other
  // two stay empty, so the record holds both forms.
  m.colStats = GVector<NumVector<double> >(3);
  m.colStats.r(1) = NumVector<double>(dim, 0.5);
  m.statNames.append(KivString("rmsError"));
  m.expNames.append(KivString("self:"));
  // The single value row holds one number, matching the one statistic name and the one experiment
  // name.
  KivVariantVector v(0);
  v.append(KivVariant(0.25));
  m.expValues.append(v);
  OBinStream out;
  if (!m.writeBinary(&out)) return std::string();
  return std::string(out.c_str(), static_cast<size_t>(out.length()));
}

void exerciseShellModel(VekPredModel* m) {
  // The column count comes from the record, so at most 64 columns are asked.
  for (int i = 0; i < m->columns.size() && i < 64; ++i) {
    m->getColDim(i);
    m->getColSubnames(i);
    m->getColEval(i);
  }
  m->requiredColumns();
  NumVector<double> w = m->linearWeights();
  m->relativeWeights(w);
  KivStringVector keys;
  KivVariantVector values;
  m->listStdStats(&keys, &values, true);
  // Keys and values are parallel lists, so differing sizes are an error.
  if (keys.size() != values.size()) __builtin_trap();
  m->showModel();
  int n = 0;
  // A model that was read must also be writable. The buffer is released with free, but the model
  // read back from it with predictor_free.
  char* again = predictor_as_bin(m, &n);
  if (!again) __builtin_trap();
  int used = 0;
  VekPredModel* back = predictor_from_bin(again, n, &used);
  // The reader must use exactly the n bytes written: fewer would mean that writer and reader
  // disagree on the layout.
  if (!back || used != n) __builtin_trap();
  predictor_free(back);
  std::free(again);
}

// The length is passed explicitly because records contain zero bytes, at which a plain C string
// would end.
std::string bytes(const OBinStream& out) { return std::string(out.c_str(), static_cast<size_t>(out.length())); }

// A version 6 record: no yNames, the old column list in the columns.
std::string version6(const PredictionModel* body) {
  OBinStream out;
  out.write1(static_cast<unsigned char>(6));
  if (!body->writeBinary(&out)) return std::string();
  long at = out.length();
  // Holds the place of the length of what follows, which is known only once the rest is written;
  // at remembers where to patch it.
  out.write8(0UL);
  oldrecords::texts({"seed", ""}).writeBinary(&out);
  oldrecords::texts({"y", "a", "b", "mol"}).writeBinary(&out);
  out.write1(static_cast<unsigned char>(0));
  out.writePackedNull();
  KivStringVector(0).writeBinary(&out);
  KivStringVector(0).writeBinary(&out);
  writeBinary(&out, KivVariantVector(0));
  // The length leaves out its own 8 bytes: with the field at 100 and the record ending at 160, 52
  // is stored.
  out.modify8(at, static_cast<unsigned long>(out.length() - at - 8));
  return bytes(out);
}

NumVector<double> reals(std::initializer_list<double> v) {
  NumVector<double> r(static_cast<int>(v.size()));
  int k = 0;
  for (double x : v) r.r(k++) = x;
  return r;
}

}  // namespace

// Each seed is made by building a small object in memory and writing it out, so the seeds follow
// the current writers. The vector set sv is shared by the kernel models, whose coefficient lists
// therefore have three entries or rows to match its three vectors.
VKB_FUZZ_SEEDS(out) {
  const char* kernels[] = {"dot", "polynomial 3 1", "radial 0.5", "radial", "sigmoid 2 0.5", "tanimoto"};
  for (int k = 0; k < 6; ++k) {
    OBinStream b;
    Kernel::createFromString(KivString(kernels[k]))->writeBinary(&b);
    out.add(std::string("kernel") + char('0' + k), bytes(b));
  }
  URefPointer<VectorSet> sv = dense("|(0 0 )\n|(1 0 )\n|(0 1 )\n", 3);
  SVMCModel c(KernelClassifier, 2, Kernel::createFromString(KivString("radial 0.5")), 0.25, sv, reals({1, -1, 0.5}));
  SVMRModel r(KernelRegression, 2, Kernel::createFromString(KivString("dot")), -1, sv, reals({0.5, 2, -1}));
  // The coefficient rows have lengths 1, 2 and 3. The index rows below are a one-element, a
  // default-made and a zero-length vector, so the empty forms are written too.
  GVector<NumVector<double> > pc(0);
  pc.append(reals({1}));
  pc.append(reals({-1, 0}));
  pc.append(reals({0, 0, 1}));
  GVector<NumVector<int> > pi(0);
  pi.append(NumVector<int>(1, 0));
  pi.append(NumVector<int>());
  pi.append(NumVector<int>(0));
  SVMMModel mc(Kernel::createFromString(KivString("polynomial 2 1")), sv, 3, reals({0, 0.5, -0.5}), pc, pi);
  // The same model with a default-made vector in place of the three offsets.
  SVMMModel mnull(Kernel::createFromString(KivString("dot")), sv, 3, NumVector<double>(), pc, pi);
  UMatrix<double> b3(3, 2, 0.5);
  b3.q(1, 0) = -1;
  RegressionModel pls(PlsRegression, b3, reals({1, 2, 3}), 2);
  RegressionModel pcr(PcRegression, UMatrix<double>(1, 2, 0.25), reals({-1}), 1);
  UMatrix<double> dual(3, 1, 0.5);
  dual.q(2, 0) = -2;
  KPLSRModel kpls(Kernel::createFromString(KivString("radial 0.5")), sv, dual, reals({0.1, -0.2, 0.1}), reals({4}));
  // models and names are parallel and the loop below counts to 7, so a new model needs an entry in
  // both and a higher bound.
  const PredictionModel* models[] = {&c, &r, &mc, &mnull, &pls, &pcr, &kpls};
  const char* names[] = {"classifier", "regression", "multiclass", "multiclass-null", "pls", "pcr", "kpls"};
  for (int k = 0; k < 7; ++k) {
    OBinStream b;
    models[k]->writeBinary(&b);
    out.add(std::string("model-") + names[k], bytes(b));
    UOStrStream t;
    models[k]->write(&t);
    out.add(std::string("text-") + names[k], std::string(t.str().c_str(), static_cast<size_t>(t.str().length())));
    out.add(std::string("shell-") + names[k], shellRecord(models[k], models[k]->vectorDim()));
  }
  NaiveDensity kde;
  kde.learn(dense("|(0 1 )\n|(0.5 1 )\n|(2 3 )\n", 3), NumVector<double>());
  URefPointer<PredictionData> two = new PredictionData(
      dense("|(0 1 )\n|(0.5 1 )\n|(2 3 )\n|(1 1 )\n", 4), new ClassifierLabelSet(4), nullptr);
  // Four labels for the four vectors: all 1 except index 2, the vector (2 3), which is -1, so that
  // both classes occur.
  static_cast<ClassifierLabelSet*>(two->labels.get())->observed = NumVector<int>(4, 1);
  static_cast<ClassifierLabelSet*>(two->labels.get())->observed.r(2) = -1;
  URefPointer<PredictionModel> bayes = BayesCModel::makeModel(two);
  const PredictionModel* densities[] = {&kde, bayes.get()};
  for (int k = 0; k < 2; ++k) {
    OBinStream b;
    // makeModel's result may be null. Its "model-" seed is then an empty input and its "shell-"
    // seed is left out.
    if (densities[k]) densities[k]->writeBinary(&b);
    out.add(std::string("model-") + (k ? "bayes" : "density"), bytes(b));
    if (densities[k])
      out.add(std::string("shell-") + (k ? "bayes" : "density"), shellRecord(densities[k], densities[k]->vectorDim()));
  }
  // Older records: versions 2 to 5 of the types each knew, and 6.
  const struct {
    int version;
    const PredictionModel* body;
    const char* name;
  } old[] = {{2, &pls, "v2-pls"}, {2, &r, "v2-regression"}, {3, &pcr, "v3-pcr"}, {4, &c, "v4-classifier"},
             {5, &r, "v5-regression"}, {5, &pls, "v5-pls"}};
  for (const auto& o : old) {
    OBinStream b;
    o.body->writeBinary(&b);
    // Each old record gets a body of its own, read from a fresh record, as the models above are
    // locals used by several seeds.
    IBinStream in(b.c_str(), b.length());
    oldrecords::Old rec;
    rec.version = o.version;
    rec.body = PredictionModel::createFromBinary(&in);
    if (!rec.body.get()) continue;
    // Version 3 is used only with pcr, which was built with 1 as its last argument; the pls model
    // was built with 2.
    rec.k = o.version == 3 ? 1 : 2;
    // True for "v5-regression" alone: "v5-pls" has the version but another model type.
    rec.inputStats = o.version == 5 && o.body->modelType == KernelRegression;
    out.add(std::string("shell-") + o.name, rec.bytes());
  }
  out.add("shell-v6-pls", version6(&pls));
  ClassifierLabelSet ls(3);
  // Observed values, decision values and weights each have three entries, one per label.
  ls.observed = NumVector<int>(3, 1);
  ls.observed.r(1) = -1;
  ls.setDecisionValues(reals({0.5, -2, 1}), 0);
  ls.setWeights(reals({1, 2, 0.5}));
  OBinStream lb;
  ls.writeBinary(&lb);
  out.add("labels", bytes(lb));
}

// Each block reads the same bytes from the start with its own stream and objects, so a refusal by
// one reader does not keep the later ones from running. Failed checks trap, which the fuzzer
// reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* p = reinterpret_cast<const char*>(data);
  int64_t n = static_cast<int64_t>(size);
  {
    IBinStream in(p, n);
    VectorSet::PatternType kind = VectorSet::Unknown;
    URefPointer<PredictionModel> m = PredictionModel::createFromBinary(&in, &kind);
    // A position past n means that the reader accepted a record longer than its input. It is
    // checked only when a model came back; a refused read may stop anywhere.
    if (m && in.position() > n) __builtin_trap();
    if (m) exercise(m);
  }
  {
    IBinStream in(p, n);
    URefPointer<LabelSet> l = LabelSet::createFromBinary(&in);
    if (l && in.position() > n) __builtin_trap();
    if (l) {
      l->calcStatistics();
      l->asString();
      l->getStatsVector();
      OBinStream out;
      l->writeBinary(&out);
    }
  }
  {
    IBinStream in(p, n);
    URefPointer<Kernel> k = Kernel::createFromBinary(&in);
    if (k && in.position() > n) __builtin_trap();
    if (k) {
      URefPointer<VectorSet> s = dense("|(1 2 )\n|(0 -1 )\n", 2);
      // Must come before the products, as a kernel may rely on stored squares. For these rows the
      // squares are 5 and 1 and the dot product is -2, so the squared distance is 5 + 1 + 4 = 10.
      s->calculateNormSquares(k->needsNormSquares());
      // The two calls cover both forms of the product: two vectors of one set, and vectors of two
      // sets given separately.
      k->kProduct(s, 0, 1);
      k->kProduct(s, 1, s, 0);
      OBinStream out;
      // A kernel that was read has to be writable, and its record readable; the two kernels are
      // not compared.
      if (!k->writeBinary(&out)) __builtin_trap();
      IBinStream back(out.c_str(), out.length());
      if (!Kernel::createFromBinary(&back)) __builtin_trap();
    }
  }
  {
    int used = 0;
    // The length is an int here, so a size beyond its range is passed as 0 rather than wrapped to
    // a wrong or negative number.
    VekPredModel* m = predictor_from_bin(p, size > 0x7fffffff ? 0 : static_cast<int>(size), &used);
    if (m && used > static_cast<int>(size)) __builtin_trap();
    if (m) exerciseShellModel(m);
    predictor_free(m);
  }
  {
    // The input has no terminating zero, so it is first copied into a string. Going through c_str
    // cuts the text at the first zero byte: "ab", a zero and "cd" are read as "ab".
    KivString text(std::string(p, size).c_str());
    URefPointer<PredictionModel> m = PredictionModel::createModel(text);
    if (m) exercise(m);
  }
  return 0;
}
