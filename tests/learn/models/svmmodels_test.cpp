// Tests of the kernel models and the model records: the factory, text
// headers, the empty model, versioned records, the bodies of the two-class,
// regression and multi-class models (golden bytes of the null and empty
// pair-bias vectors), voting, refused records and queries, progress stops
// and linear weights.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/io/ustream.h"
#include "base/values/sparsevector.h"
#include "learn/models/svmmodels.h"

namespace svmmodels_test {

using namespace SVM;

// The text has one "|(...)" line per vector, and n must be their number, as the reader is told the
// count beforehand.
URefPointer<VectorSet> dense(const char* text, int n) {
  UIStrStream in(text);
  return VectorSet::create(&in, VectorSet::RVector, n);
}

// An empty list gives a vector of size 0, which is not the same as the null NumVector<double>().
// The multi-class records below tell the two apart.
NumVector<double> dv(std::vector<double> v) {
  NumVector<double> r(static_cast<int>(v.size()));
  for (size_t k = 0; k < v.size(); ++k) r.r(static_cast<int>(k)) = v[k];
  return r;
}

NumVector<int> iv(std::vector<int> v) {
  NumVector<int> r(static_cast<int>(v.size()));
  for (size_t k = 0; k < v.size(); ++k) r.r(static_cast<int>(k)) = v[k];
  return r;
}

// The length is passed explicitly because records contain zero bytes, which would cut a string
// built from the pointer alone.
std::string binary(const PredictionModel& m) {
  OBinStream out;
  EXPECT_TRUE(m.writeBinary(&out));
  return std::string(out.c_str(), static_cast<size_t>(out.length()));
}

// end receives the stream position whether or not a model was read, so a caller can check how much
// of the input a record took.
URefPointer<PredictionModel> fromBinary(const std::string& b, int64_t* end = nullptr) {
  IBinStream in(b.data(), static_cast<int64_t>(b.size()));
  URefPointer<PredictionModel> m = PredictionModel::createFromBinary(&in);
  if (end) *end = in.position();
  return m;
}

std::string text(const PredictionModel& m) {
  UOStrStream out;
  EXPECT_TRUE(m.write(&out));
  return std::string(out.str().c_str(), static_cast<size_t>(out.str().length()));
}

// Serves both as the support vectors of twoClass and as a pair of queries for it.
const char* kTwo = "|(0 0 )\n|(1 0 )\n";

// Decides by f(x) = 0.25 + K(x, (0 0)) - K(x, (1 0)) with K = exp(-0.5 * squared distance), simple
// enough to work out expected values by hand.
URefPointer<PredictionModel> twoClass() {
  return new SVMCModel(KernelClassifier, 2, Kernel::createFromString(KivString("radial 0.5")), 0.25, dense(kTwo, 2),
                       dv({1, -1}));
}

// Three classes over three support vectors; pair (1,2) votes 2, (1,3)
// votes 1, (2,3) votes 3: one vote each.
URefPointer<PredictionModel> threeClass(NumVector<double> biases) {
  // Coefficient k of a pair weighs support vector k, and a shorter list leaves out the later
  // vectors. For x = (1 0) pair (1,3) gives -1 * 1 + 0 * 0 = -1. Applying the list {1, 2} to those
  // coefficients would give 0 instead and turn the vote, so the expected votes rest on position
  // alone.
  GVector<NumVector<double> > c(0);
  c.append(dv({1}));
  c.append(dv({-1, 0}));
  c.append(dv({0, 0, 1}));
  GVector<NumVector<int> > p(0);
  p.append(iv({0}));
  p.append(iv({1, 2}));
  p.append(NumVector<int>());
  return new SVMMModel(Kernel::createFromString(KivString("dot")), dense("|(1 0 )\n|(0 1 )\n|(1 1 )\n", 3), 3,
                       biases, c, p);
}

// A failed predict is recorded as a test failure but does not stop the caller, which then gets
// whatever the fresh label set holds.
NumVector<double> decide(const PredictionModel& m, const URefPointer<VectorSet>& x) {
  URefPointer<LabelSet> l(new ClassifierLabelSet(x->nofVectors));
  EXPECT_TRUE(m.predict(x, l));
  return static_cast<ClassifierLabelSet*>(l.get())->decisionValues;
}

TEST(SVMModels, Factory) {
  // These type numbers give a null pointer, not an empty model. The cast lets -1 and 17 through as
  // well, so the factory has to cope with values outside the name tables' use.
  for (int t : {0, 7, 8, 9, 10, 11, 12, 15, 17, -1})
    EXPECT_FALSE(createModelByDescr(static_cast<ModelType>(t))) << t;
  struct Case {
    int type;
    LabelSet::Type labels;
  } cases[] = {{1, LabelSet::Classifier}, {2, LabelSet::MultiClassifier}, {3, LabelSet::Regression}};
  for (const Case& c : cases) {
    URefPointer<PredictionModel> m = createModelByDescr(static_cast<ModelType>(c.type));
    ASSERT_TRUE(m) << c.type;
    EXPECT_EQ(m->modelType, c.type);
    EXPECT_EQ(m->labelType(), c.labels);
    // A model fresh from the factory has its type and label kind but no kernel or vectors. Its
    // dimension is 0, and it refuses to be written.
    EXPECT_EQ(m->vectorDim(), 0);
    OBinStream out;
    EXPECT_FALSE(m->writeBinary(&out)) << "an empty model has no body";
  }
  EXPECT_FALSE(VotingMulticlassifier::makeModel(URefPointer<PredictionData>(), nullptr));
  EXPECT_STREQ(ModelTypeNameShort[16], "linearR");
  // The name tables reach further than the factory: type 11 has a name here although
  // createModelByDescr refuses it above.
  EXPECT_STREQ(ModelTypeNameFull[11], "knnClassifier");
}

TEST(SVMModels, EmptyModelRecord) {
  PredictionModel0 zero;
  // The explicit length 1 matters, since the literal alone would make an empty string. The first
  // byte of a record is its version, and 0 stands for the empty model with nothing after it.
  EXPECT_EQ(binary(zero), std::string("\0", 1));
  URefPointer<PredictionModel> back = fromBinary(std::string("\0", 1));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->modelType, UnknownModel);
  EXPECT_FALSE(back->predict(dense(kTwo, 2), new ClassifierLabelSet(2)));
}

TEST(SVMModels, TextHeaders) {
  std::string body = text(*twoClass());
  ASSERT_EQ(body.compare(0, 27, "{t|svm|classifier|RVector}\n"), 0) << body;
  // The header with its newline takes 27 characters; what is left is a valid body that can be put
  // behind other headers. The regression header is accepted with it because both kinds share the
  // same body layout.
  std::string rest = body.substr(27);
  struct Case {
    std::string header;
    bool ok;
  } cases[] = {
      {"{t|svm|classifier|RVector}", true},
      {" \n\t {t|svm|classifier|RVector}", true},
      {"{t|svm|classifier|rvector}", false},
      {"{t|svm|regression|RVector}", true},
      {"{t|svm|quantile|RVector}", false},
      {"{t|unknown|regression|RVector}", false},
      {"{T|svm|classifier|RVector}", false},
      {"{t|svm|classifier|RVector", false},
  };
  for (const Case& c : cases) {
    // Starting from Unknown shows that createModel really set the kind.
    VectorSet::PatternType kind = VectorSet::Unknown;
    URefPointer<PredictionModel> m = PredictionModel::createModel(KivString((c.header + "\n" + rest).c_str()), &kind);
    EXPECT_EQ(bool(m), c.ok) << c.header;
    if (m) {
      EXPECT_EQ(kind, VectorSet::RVector);
    }
  }
  // The "pc" family reads as latent-vector regression (type 4), whose body
  // is read by that model's class.
  EXPECT_FALSE(PredictionModel::createModel(KivString("{t|pc|classifier|Unknown}")));
  // The vectors need their count first.
  std::string late = "{t|svm|classifier|RVector}\n{k|dot}\n{x\n|(1 )\n}\n{n|1}\n{b|0}\n{c|(1 )}\n";
  EXPECT_FALSE(PredictionModel::createModel(KivString(late.c_str())));
  // The same fields as in the text above, with {n|1} moved before {x ...}, so the order alone
  // decides between refusal and success.
  std::string ok = "{t|svm|classifier|RVector}\n{k|dot}\n{n|1}\n{x\n|(1 )\n}\n{b|0}\n{c|(1 )}\n";
  EXPECT_TRUE(PredictionModel::createModel(KivString(ok.c_str())));
  // One coefficient per support vector.
  std::string few = "{t|svm|classifier|RVector}\n{k|dot}\n{n|2}\n{x\n|(1 )\n|(2 )\n}\n{b|0}\n{c|(1 )}\n";
  EXPECT_FALSE(PredictionModel::createModel(KivString(few.c_str())));
}

TEST(SVMModels, TwoClassRecordsAndPrediction) {
  URefPointer<PredictionModel> m = twoClass();
  URefPointer<VectorSet> q = dense("|(0 0 )\n|(1 0 )\n|(0.5 0 )\n|(3 3 )\n", 4);
  NumVector<double> f = decide(*m, q);
  ASSERT_EQ(f.size(), 4);
  // The query (0 0) coincides with the first vector (K = 1) and lies at distance 1 from the second
  // (K = exp(-0.5)).
  EXPECT_DOUBLE_EQ(f[0], 0.25 + 1 - std::exp(-0.5));
  // (0.5 0) is equally far from both support vectors, so their terms cancel and the bias 0.25 is
  // left.
  EXPECT_DOUBLE_EQ(f[2], 0.25);
  std::string b = binary(*m);
  EXPECT_EQ(static_cast<unsigned char>(b[0]), 2);
  int64_t end = 0;
  URefPointer<PredictionModel> back = fromBinary(b, &end);
  ASSERT_TRUE(back);
  EXPECT_EQ(end, static_cast<int64_t>(b.size()));
  NumVector<double> g = decide(*back, q);
  // Binary records keep the doubles bit for bit, so equality is exact; the text form below rounds
  // and gets a tolerance.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g[i], f[i]);
  // Every proper prefix must be refused, from the empty string up to one byte short.
  for (size_t cut = 0; cut < b.size(); ++cut) EXPECT_FALSE(fromBinary(b.substr(0, cut))) << cut;
  URefPointer<PredictionModel> t = PredictionModel::createModel(KivString(text(*m).c_str()));
  ASSERT_TRUE(t);
  NumVector<double> h = decide(*t, q);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(h[i], f[i], 1e-6);
  // A size beyond the body is skipped to; one short of it is refused.
  std::string longer = b + "xyz";
  // Byte 1 is the low byte of the 8-byte size that follows the version. The edit touches this byte
  // alone, so it holds only while the sum does not carry into the next one.
  longer[1] = static_cast<char>(longer[1] + 3);
  back = fromBinary(longer + "tail", &end);
  ASSERT_TRUE(back);
  // The reader ends after the three padding bytes and leaves "tail" unread, which lets records
  // stand one after another in a stream.
  EXPECT_EQ(end, static_cast<int64_t>(b.size() + 3));
  std::string shorter = b;
  shorter[1] = static_cast<char>(shorter[1] - 1);
  EXPECT_FALSE(fromBinary(shorter));
}

TEST(SVMModels, RefusedRecordsAndQueries) {
  std::string b = binary(*twoClass());
  // The coefficient count sits after the version, size, type, pattern type,
  // the 29-byte kernel record and the bias.
  size_t count = 1 + 8 + 4 + 4 + 29 + 8;
  ASSERT_EQ(static_cast<unsigned char>(b[count]), 2);
  // Writes a count of 1 and drops one 8-byte coefficient. The size is lowered by 8 as well, so the
  // record is consistent in length and is refused for the mismatch with its two support vectors.
  std::string one = b.substr(0, count) + std::string("\x01\0\0\0", 4) + b.substr(count + 4 + 8);
  one[1] = static_cast<char>(one[1] - 8);
  EXPECT_FALSE(fromBinary(one)) << "one coefficient for two support vectors";
  std::string huge = b;
  // Setting the high byte turns the count 2 into 0x7F000002, far more coefficients than the record
  // has bytes for.
  huge[count + 3] = 0x7F;
  EXPECT_FALSE(fromBinary(huge));
  std::string badKernel = b;
  // The kernel record starts at byte 17 = 1 + 8 + 4 + 4, so this changes a byte inside it.
  badKernel[17 + 13] = 9;
  EXPECT_FALSE(fromBinary(badKernel));
  URefPointer<PredictionModel> m = twoClass();
  URefPointer<LabelSet> l(new ClassifierLabelSet(2));
  EXPECT_FALSE(m->predict(dense("|(1 2 3 )\n|(1 2 3 )\n", 2), l)) << "other dimension";
  // The first vector has the right dimension, so checking only that one would let the short second
  // vector through.
  EXPECT_FALSE(m->predict(dense("|(1 2 )\n|(1 )\n", 2), l)) << "a short vector after the first";
  EXPECT_FALSE(m->predict(dense(kTwo, 2), new RegressionLabelSet(2)));
  // The label set must have as many items as there are query vectors: 3 against 2 is refused.
  EXPECT_FALSE(m->predict(dense(kTwo, 2), new ClassifierLabelSet(3)));
  CArrayPatternSet<SparseRVec>* sparse = new CArrayPatternSet<SparseRVec>(2);
  EXPECT_FALSE(m->predict(URefPointer<VectorSet>(sparse), l)) << "sparse against dense";
}

TEST(SVMModels, SingleAndEmptySolutions) {
  SVMCModel zero(KernelClassifier, 2, Kernel::createFromString(KivString("dot")), 0.0, dense("|(5 5 )\n", 1),
                 dv({0.0}));
  URefPointer<VectorSet> q = dense("|(-1 -1 )\n|(2 1 )\n", 2);
  URefPointer<LabelSet> l(new ClassifierLabelSet(2));
  ASSERT_TRUE(zero.predict(q, l));
  // With its single coefficient 0 and bias 0 the model gives f = 0 everywhere, which counts as
  // class 1.
  EXPECT_EQ(static_cast<ClassifierLabelSet*>(l.get())->predicted[0], 1);
  EXPECT_EQ(static_cast<ClassifierLabelSet*>(l.get())->predicted[1], 1);
  NumVector<double> w = zero.linearWeights();
  ASSERT_EQ(w.size(), 2);
  EXPECT_EQ(w[0], 0);
  SVMRModel lin(KernelRegression, 2, Kernel::createFromString(KivString("dot")), 1.5,
                dense("|(1 0 )\n|(0 2 )\n", 2), dv({2, -1}));
  w = lin.linearWeights();
  ASSERT_EQ(w.size(), 2);
  // For the dot kernel the weights are the sum of coefficient times support vector: 2 * (1 0) - 1
  // * (0 2) = (2 -2).
  EXPECT_EQ(w[0], 2);
  EXPECT_EQ(w[1], -2);
  EXPECT_EQ(lin.linearBias(), 1.5);
  URefPointer<LabelSet> r(new RegressionLabelSet(2));
  ASSERT_TRUE(lin.predict(q, r));
  // For the query (2 1) this is 1.5 + 2 * 2 - 2 * 1 = 3.5, so predict and the linear weights
  // agree.
  EXPECT_EQ(static_cast<RegressionLabelSet*>(r.get())->predicted[1], 1.5 + 4 - 2);
  // Built without kernel and vectors, the model must refuse both calls instead of reaching for
  // them.
  SVMCModel empty(KernelClassifier, 0);
  EXPECT_FALSE(empty.predict(q, l));
  UOStrStream out;
  EXPECT_FALSE(empty.write(&out));
}

// A nonzero result from the progress callback asks predict to stop.
int stopAtOnce(const char*, int) { return 1; }

TEST(SVMModels, ProgressStops) {
  URefPointer<PredictionModel> m = twoClass();
  m->progress = stopAtOnce;
  URefPointer<LabelSet> l(new ClassifierLabelSet(2));
  EXPECT_FALSE(m->predict(dense(kTwo, 2), l));
  // A stopped run returns false and leaves predicted null, so no partial result can pass for a
  // complete one.
  EXPECT_TRUE(static_cast<ClassifierLabelSet*>(l.get())->predicted.isNull());
}

TEST(SVMModels, MultiClassVotesAndRecords) {
  URefPointer<PredictionModel> m = threeClass(dv({0, 0, 0}));
  // x = (1 0): pair (1,2): 1 >= 0 votes 2; (1,3): -1 votes 1; (2,3): 1 votes 3.
  URefPointer<VectorSet> q = dense("|(1 0 )\n|(0 0 )\n", 2);
  MultiClassLabelSet* l = new MultiClassLabelSet(2);
  l->observed = iv({1, 3});
  URefPointer<LabelSet> ls(l);
  ASSERT_TRUE(m->predict(q, ls));
  // Classes 1, 2 and 3 get one vote each, and the tie goes to the lowest.
  EXPECT_EQ(l->predicted[0], 1);
  EXPECT_EQ(l->predicted[1], 3);  // every f is 0: votes to 2, 3, 3
  // predict also compares its result with the observed classes 1 and 3 and updates the error
  // count.
  EXPECT_EQ(l->nofErrors, 0);
  std::string b = binary(*m);
  URefPointer<PredictionModel> back = fromBinary(b);
  ASSERT_TRUE(back);
  std::string again = binary(*back);
  EXPECT_EQ(again, b);
  for (size_t cut = 0; cut < b.size(); ++cut) EXPECT_FALSE(fromBinary(b.substr(0, cut))) << cut;
  URefPointer<PredictionModel> t = PredictionModel::createModel(KivString(text(*m).c_str()));
  ASSERT_TRUE(t) << text(*m);
  MultiClassLabelSet* tl = new MultiClassLabelSet(2);
  URefPointer<LabelSet> tls(tl);
  ASSERT_TRUE(t->predict(q, tls));
  EXPECT_EQ(tl->predicted[0], 1);
  EXPECT_EQ(tl->predicted[1], 3);
  // Null and empty pair-bias vectors: 0xF9 and 0x80 after the kernel record.
  size_t at = 1 + 8 + 4 + 4 + 17;
  std::string nul = binary(*threeClass(NumVector<double>()));
  EXPECT_EQ(static_cast<unsigned char>(nul[at]), 0xF9);
  URefPointer<PredictionModel> nb = fromBinary(nul);
  ASSERT_TRUE(nb);
  EXPECT_TRUE(static_cast<SVMMModel*>(nb.get())->pairBiases.isNull());
  std::string empty = binary(*threeClass(NumVector<double>(0)));
  EXPECT_EQ(static_cast<unsigned char>(empty[at]), 0x80);
  // Null means that the model has no biases and is accepted. A vector of size 0 is a bias vector
  // of the wrong length, as three classes need three entries.
  EXPECT_FALSE(fromBinary(empty)) << "an empty pair-bias vector for three pairs";
  // In text both are "()", which reads as no biases.
  URefPointer<PredictionModel> nt = PredictionModel::createModel(KivString(text(*threeClass(NumVector<double>())).c_str()));
  ASSERT_TRUE(nt);
  EXPECT_TRUE(static_cast<SVMMModel*>(nt.get())->pairBiases.isNull());
}

TEST(SVMModels, CraftedMultiClassRecords) {
  std::string b = binary(*threeClass(dv({0, 0, 0})));
  // nofClasses, then the coefficients (9, 17, 25 bytes) and the indices of
  // the three pairs (5, 9 and the null marker).
  size_t classesAt = b.size() - (1 + 4) - (1 + 8) - 1 - (1 + 8) - (1 + 16) - (1 + 24) - 4;
  ASSERT_EQ(static_cast<unsigned char>(b[classesAt]), 3);
  struct Case {
    const char* what;
    int classes;
  } cases[] = {{"65536 classes", 65536}, {"2^31 - 1 classes", 0x7FFFFFFF}, {"negative", -2}, {"four", 4}};
  for (const Case& c : cases) {
    std::string e = b;
    // Writes the int in little-endian order, low byte first, as the record stores it.
    for (int k = 0; k < 4; ++k) e[classesAt + k] = static_cast<char>((c.classes >> (8 * k)) & 0xFF);
    EXPECT_FALSE(fromBinary(e)) << c.what;
  }
  // A pair vector longer than the support vectors.
  GVector<NumVector<double> > c(0);
  c.append(dv({1, 1, 1, 1}));
  SVMMModel wide(Kernel::createFromString(KivString("dot")), dense("|(1 )\n", 1), 2, dv({0}), c,
                 GVector<NumVector<int> >(1));
  // Writing succeeds, as binary() expects, so the reader has to catch the four coefficients over
  // one support vector. predict makes the same check for a model built in memory.
  EXPECT_FALSE(fromBinary(binary(wide)));
  URefPointer<LabelSet> l(new MultiClassLabelSet(1));
  EXPECT_FALSE(wide.predict(dense("|(1 )\n", 1), l));
}

}  // namespace svmmodels_test
