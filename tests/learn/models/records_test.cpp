// Tests of the model, label-set and kernel records under edits: every byte
// of a record of each kind set to values that make counts large, negative
// or null; a record that still reads must predict (models) or compute its
// statistics (label sets) without reading outside its data, which the
// sanitizer build checks, and must leave the input position inside the
// input. Text models with counts no text can hold are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/io/ustream.h"
#include "learn/models/svmmodels.h"

namespace records_test {

using namespace SVM;

// The text holds one parenthesised vector to a line, and n tells the reader how many to expect.
URefPointer<VectorSet> dense(const char* text, int n) {
  UIStrStream in(text);
  return VectorSet::create(&in, VectorSet::RVector, n);
}

NumVector<double> dv(std::vector<double> v) {
  NumVector<double> r(static_cast<int>(v.size()));
  for (size_t k = 0; k < v.size(); ++k) r.r(static_cast<int>(k)) = v[k];
  return r;
}

std::string bytes(const OBinStream& out) { return std::string(out.c_str(), static_cast<size_t>(out.length())); }

// Makes a label set of the kind that a model asks for. An edited record can still load as some
// other type, so the kind is taken from the loaded model, with an unknown set for the remaining
// types.
URefPointer<LabelSet> labelsFor(LabelSet::Type t, int n) {
  switch (t) {
    case LabelSet::Classifier: return new ClassifierLabelSet(n);
    case LabelSet::MultiClassifier: return new MultiClassLabelSet(n);
    case LabelSet::Regression: return new RegressionLabelSet(n);
    default: return new LabelSet(LabelSet::Unknown, n);
  }
}

std::vector<std::string> modelRecords() {
  URefPointer<VectorSet> sv = dense("|(0 0 )\n|(1 0 )\n", 2);
  SVMCModel c(KernelClassifier, 2, Kernel::createFromString(KivString("radial 0.5")), 0.25, sv, dv({1, -1}));
  SVMRModel r(KernelRegression, 2, Kernel::createFromString(KivString("polynomial 2 1")), 1, sv, dv({0.5, 2}));
  // Two classes form a single class pair, so the multi-class model has one entry in each of its
  // per-pair lists. Three classes would form three pairs.
  GVector<NumVector<double> > pc(0);
  pc.append(dv({1, -1}));
  GVector<NumVector<int> > pi(0);
  pi.append(NumVector<int>(1, 0));
  SVMMModel m(Kernel::createFromString(KivString("dot")), sv, 2, dv({0.5}), pc, pi);
  std::vector<std::string> out;
  // The models live on the stack and only their bytes are returned, so nothing refers to them
  // after the function ends. The casts give the braced list a single type.
  for (const PredictionModel* p : {static_cast<const PredictionModel*>(&c), static_cast<const PredictionModel*>(&r),
                                   static_cast<const PredictionModel*>(&m)}) {
    OBinStream b;
    EXPECT_TRUE(p->writeBinary(&b));
    out.push_back(bytes(b));
  }
  return out;
}

// The values aim at the limits of counts: zero, one, the largest positive signed byte 0x7F, the
// sign bit alone in 0x80, and 0xFF with its eight bits set, which is -1 as a signed byte.
const unsigned char kEdits[] = {0x00, 0x01, 0x7F, 0x80, 0xF9, 0xFF};

TEST(Records, EditedModelRecords) {
  // The third vector has one component where the models need two. Predicting this set must be
  // refused, even when an edit has left the model readable.
  URefPointer<VectorSet> query = dense("|(0.5 0.5 )\n|(2 1 )\n|(1 )\n", 3);
  URefPointer<VectorSet> good = dense("|(0.5 0.5 )\n|(2 1 )\n", 2);
  int read = 0;
  for (const std::string& rec : modelRecords()) {
    for (size_t at = 0; at < rec.size(); ++at)
      for (unsigned char v : kEdits) {
        // A fresh copy for each edit keeps the records one byte apart from the original. A record
        // of 200 bytes leads to 200 * 6 = 1200 reads.
        std::string e = rec;
        e[at] = static_cast<char>(v);
        IBinStream in(e.data(), static_cast<int64_t>(e.size()));
        URefPointer<PredictionModel> m = PredictionModel::createFromBinary(&in);
        // A refused record is a good outcome, so only the records that still read are examined
        // further.
        if (!m) continue;
        ++read;
        EXPECT_LE(in.position(), static_cast<int64_t>(e.size())) << at;
        EXPECT_FALSE(m->predict(query, labelsFor(m->labelType(), 3))) << "a short query vector, edit at " << at;
        // The result is not checked, since an edit may rightly change or prevent the prediction.
        // The call is made for its memory accesses, as is linearWeights below.
        m->predict(good, labelsFor(m->labelType(), 2));
        m->linearWeights();
      }
  }
  // Without this count the test would also pass if the reader refused everything and no prediction
  // were ever tried.
  EXPECT_GT(read, 0);
}

TEST(Records, EditedLabelAndKernelRecords) {
  ClassifierLabelSet l(3);
  // Observed classes, decision values and weights are filled in so that their lengths are part of
  // the record and get edited too.
  l.observed = NumVector<int>(3, 1);
  l.setDecisionValues(dv({1, -1, 2}), 0);
  l.setWeights(dv({1, 2, 3}));
  OBinStream lb;
  ASSERT_TRUE(l.writeBinary(&lb));
  OBinStream kb;
  ASSERT_TRUE(Kernel::createFromString(KivString("sigmoid 1 2"))->writeBinary(&kb));
  std::string lrec = bytes(lb), krec = bytes(kb);
  for (size_t at = 0; at < lrec.size(); ++at)
    for (unsigned char v : kEdits) {
      std::string e = lrec;
      e[at] = static_cast<char>(v);
      IBinStream in(e.data(), static_cast<int64_t>(e.size()));
      URefPointer<LabelSet> back = LabelSet::createFromBinary(&in);
      if (!back) continue;
      EXPECT_LE(in.position(), static_cast<int64_t>(e.size())) << at;
      // The statistics combine several of the stored vectors, so this is where disagreeing lengths
      // would lead outside the data. Formatting and writing the set again walk over the same
      // fields.
      back->calcStatistics();
      back->asString();
      OBinStream again;
      back->writeBinary(&again);
    }
  for (size_t at = 0; at < krec.size(); ++at)
    for (unsigned char v : kEdits) {
      std::string e = krec;
      e[at] = static_cast<char>(v);
      IBinStream in(e.data(), static_cast<int64_t>(e.size()));
      URefPointer<Kernel> k = Kernel::createFromBinary(&in);
      if (!k) continue;
      EXPECT_LE(in.position(), static_cast<int64_t>(e.size())) << at;
      // A kernel type outside 1 to 5 must be refused while reading, so no loaded kernel may show
      // one.
      EXPECT_GE(k->kernelType, 1);
      EXPECT_LE(k->kernelType, 5);
    }
}

TEST(Records, TextCountsBeyondAnyText) {
  // The first text promises two billion vectors but has one. The second asks for 100000 classes,
  // which is 100000 * 99999 / 2 = 4999950000 pairs, too many for a 32-bit count. The third has
  // three classes but no p section, and the last gives b before the class count m that fixes its
  // length.
  const char* texts[] = {
      "{t|svm|classifier|RVector}\n{k|dot}\n{n|2000000000}\n{x\n|(1 )\n}\n{b|0}\n{c|(1 )}\n",
      "{t|svm|multi-classifier|RVector}\n{k|dot}\n{m|100000}\n{n|1}\n{x\n|(1 )\n}\n",
      "{t|svm|multi-classifier|RVector}\n{k|dot}\n{m|3}\n{n|1}\n{x\n|(1 )\n}\n{b|(0 0 0 )}\n{c\n|(1 )\n}\n",
      "{t|svm|multi-classifier|RVector}\n{k|dot}\n{b|(0 )}\n{m|2}\n{n|1}\n{x\n|(1 )\n}\n{c\n|(1 )\n}\n{p\n|()\n}\n",
  };
  for (const char* t : texts) EXPECT_FALSE(PredictionModel::createModel(KivString(t))) << t;
  // The counterpart with two classes, one pair and m ahead of b must load. This shows that the
  // texts above are not refused for their general layout.
  const char* fine = "{t|svm|multi-classifier|RVector}\n{k|dot}\n{m|2}\n{n|1}\n{x\n|(1 )\n}\n{b|(0 )}\n{c\n|(1 )\n}\n{p\n|()\n}\n";
  EXPECT_TRUE(PredictionModel::createModel(KivString(fine)));
}

}  // namespace records_test
