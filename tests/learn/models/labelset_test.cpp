// Tests of label sets: the statistics of each kind with their zero
// denominators, statistics by name and as a vector, the text forms,
// copies and subsets, decision values, counts expanded to labels, and the
// binary record: golden bytes, skipped versions, cuts and bad counts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/values/kivbitset.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "learn/data/setsplit.h"
#include "learn/models/labelset.h"

namespace labelset_test {

using namespace SVM;
const double kInf = std::numeric_limits<double>::infinity();

// Copies a plain vector into the library's int vector. r.r(k) is the writable access, while the []
// used further down only reads.
NumVector<int> iv(std::vector<int> v) {
  NumVector<int> r(static_cast<int>(v.size()));
  for (size_t k = 0; k < v.size(); ++k) r.r(static_cast<int>(k)) = v[k];
  return r;
}

NumVector<double> dv(std::vector<double> v) {
  NumVector<double> r(static_cast<int>(v.size()));
  for (size_t k = 0; k < v.size(); ++k) r.r(static_cast<int>(k)) = v[k];
  return r;
}

// Returns a new object that the caller must hand to a URefPointer. An empty pred leaves predicted
// null, which is not the same as a vector of length zero, and several tests depend on that. The
// result of calcStatistics is ignored here, so bad labels would pass through unnoticed.
ClassifierLabelSet* classifier(std::vector<int> obs, std::vector<int> pred) {
  ClassifierLabelSet* c = new ClassifierLabelSet(static_cast<int>(obs.size()));
  c->observed = iv(obs);
  if (!pred.empty()) c->predicted = iv(pred);
  c->calcStatistics();
  return c;
}

// The length goes in explicitly because a record is full of zero bytes and would be cut at the
// first one if taken as a C string.
std::string bytes(const LabelSet& l) {
  OBinStream out;
  EXPECT_TRUE(l.writeBinary(&out));
  return std::string(out.c_str(), static_cast<size_t>(out.length()));
}

// When end is given it receives the stream position after the attempt, whether or not a label set
// came back. A refused record gives a null pointer, so callers test the pointer itself.
URefPointer<LabelSet> read(const std::string& b, int64_t* end = nullptr) {
  IBinStream in(b.data(), static_cast<int64_t>(b.size()));
  URefPointer<LabelSet> l = LabelSet::createFromBinary(&in);
  if (end) *end = in.position();
  return l;
}

// The loop variable is unsigned char so that bytes of 0x80 and above do not become negative
// indexes into d. Byte 0x3F gives "3F".
std::string hex(const std::string& b) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (unsigned char c : b) {
    s += d[c >> 4];
    s += d[c & 15];
  }
  return s;
}

TEST(LabelSet, ClassifierStatistics) {
  // Items 0 and 1 are hits, item 2 is a missed positive, item 3 a false alarm, and items 4 to 6
  // are correct negatives. That gives 2, 1, 1 and 3 for the four counts checked next.
  URefPointer<LabelSet> l(classifier({1, 1, 1, -1, -1, -1, -1}, {1, 1, -1, 1, -1, -1, -1}));
  const ClassifierLabelSet* c = static_cast<const ClassifierLabelSet*>(l.get());
  EXPECT_EQ(c->truePos, 2);
  EXPECT_EQ(c->falseNeg, 1);
  EXPECT_EQ(c->falsePos, 1);
  EXPECT_EQ(c->trueNeg, 3);
  EXPECT_DOUBLE_EQ(c->accuracy(), 5.0 / 7);
  EXPECT_DOUBLE_EQ(c->error(), 2.0 / 7);
  EXPECT_DOUBLE_EQ(c->precision(), 2.0 / 3);
  // F1 is 2*TP / (2*TP + FP + FN), here 4 / (4 + 1 + 1).
  EXPECT_DOUBLE_EQ(c->F1(), 4.0 / 6);
  // The numerator is TP*TN - FP*FN = 6 - 1, and the root holds the four margins TP+FP = 3, TP+FN =
  // 3, TN+FP = 4 and TN+FN = 4. The result, 5/12, is the 0.4167 in the text form.
  EXPECT_DOUBLE_EQ(c->matthewsCorr(), (2.0 * 3 - 1) / std::sqrt(3.0 * 3 * 4 * 4));
  EXPECT_EQ(std::string(c->asString().c_str()),
            "Acc(0.7143) Prec(0.6667) Rec(0.6667) F1(0.6667) TPos(2.00) FNeg(1.00) FPos(1.00) TNeg(3.00) "
            "Sens(0.6667) Spec(0.7500) MattCorr(0.4167)");
  // Weights count items; a wrong label stops the walk.
  ClassifierLabelSet* w = static_cast<ClassifierLabelSet*>(l.get());
  // Two weights for seven items are refused; the count must match the size of the set.
  EXPECT_FALSE(w->setWeights(dv({1, 2})));
  // Setting weights also refreshes the counts, with no separate call. The hits weigh 2 + 1 = 3 and
  // the correct negatives 1 + 1 + 0.5 = 2.5, so the counts need not be whole numbers.
  EXPECT_TRUE(w->setWeights(dv({2, 1, 1, 1, 1, 1, 0.5})));
  EXPECT_EQ(w->truePos, 3);
  EXPECT_EQ(w->trueNeg, 2.5);
  // A label of 0 is neither +1 nor -1, so the statistics report failure.
  w->observed.r(4) = 0;
  EXPECT_FALSE(w->calcStatistics());
}

TEST(LabelSet, EmptyClassifierAndZeroDenominators) {
  ClassifierLabelSet e(0);
  // With no items, accuracy and error are infinite, while the ratios below fall back to 0. Callers
  // who compare models must expect both conventions.
  EXPECT_EQ(e.accuracy(), kInf);
  EXPECT_EQ(e.error(), kInf);
  EXPECT_EQ(e.precision(), 0);
  EXPECT_EQ(e.recall(), 0);
  EXPECT_EQ(e.specificity(), 0);
  EXPECT_EQ(e.F1(), 0);
  EXPECT_EQ(e.matthewsCorr(), 0);
  EXPECT_FALSE(e.calcStatistics());  // no labels
  ClassifierLabelSet p(0);
  // The counts come in the order true positives, false negatives, false positives, true negatives.
  // Three hits alone leave specificity as 0/0, which gives 0, but precision as 3/3 = 1. Two
  // margins of the Matthews root are zero, so that value is 0 as well.
  p.initPosAndNeg(3, 0, 0, 0, false);
  EXPECT_EQ(p.specificity(), 0);
  EXPECT_EQ(p.precision(), 1);
  EXPECT_EQ(p.matthewsCorr(), 0);
}

TEST(LabelSet, StatisticsByName) {
  // One hit, one missed positive and two correct negatives: accuracy is 3/4, F1 is 2/(2+1), and
  // the Matthews value is 2/sqrt(1*2*2*3) = 1/sqrt(3).
  URefPointer<LabelSet> c(classifier({1, 1, -1, -1}, {1, -1, -1, -1}));
  // With means 2 and 7/3 the cross sum is 3 and the square sums are 2 and 14/3, so r2 is 9/(28/3)
  // = 27/28, the 0.9643 of the text form. The only miss is 1 on the last item.
  RegressionLabelSet r(3);
  r.observed = dv({1, 2, 3});
  r.predicted = dv({1, 2, 4});
  r.calcStatistics();
  // Lookup ignores letter case, and "Matthews" may be followed by more text. The short labels of
  // asString are not all valid names: "TPos" is found, but "acc" and "sens" are not.
  struct Case {
    const LabelSet* l;
    const char* name;
    bool found;
    double value;
  } cases[] = {
      {c, "f1", true, 2.0 / 3},
      {c, "Matthews and more", true, 1 / std::sqrt(3.0)},
      {c, "ACCURACY", true, 0.75},
      {c, "TPos", true, 1},
      {c, "sens", false, 0},
      {c, "acc", false, 0},
      {c, "R2", false, 0},
      {&r, "R", false, 0},
      {&r, "r2", true, r.r2},
      {&r, "rmse", true, std::sqrt(1.0 / 3)},
      {&r, "MAE", true, 1.0 / 3},
      {&r, "spearman", true, 1},
      {&r, "expAvg", true, r.expAvg},
  };
  for (const Case& k : cases) {
    double v = -99;
    EXPECT_EQ(k.l->getStatByName(KivString(k.name), &v), k.found) << k.name;
    if (k.found) {
      EXPECT_NEAR(v, k.value, 1e-12) << k.name;
    }
    // The value pointer may be left out when only the existence of a name matters.
    EXPECT_EQ(k.l->getStatByName(KivString(k.name)), k.found) << k.name;
  }
  KivStringVector names;
  GVector<KivVariant> v = c->getStatsVector(&names);
  ASSERT_EQ(v.size(), 8);
  EXPECT_EQ(std::string(names.join(KivString(",")).c_str()), "accuracy,specificity,sensitivity,Matthews,TPos,FNeg,FPos,TNeg");
  EXPECT_EQ(v[0].toReal(), 0.75);
  v = r.getStatsVector(&names);
  ASSERT_EQ(v.size(), 4);
  EXPECT_EQ(std::string(names.join(KivString(",")).c_str()), "R2,RMSE,MAE,Spearman");
  EXPECT_EQ(std::string(r.asString().c_str()), "R^2=0.9643 RMSE=0.5774");
  // A multi-class set offers no statistics vector, and the names from the regression call before
  // it stay untouched, hence still four.
  MultiClassLabelSet m(2);
  EXPECT_TRUE(m.getStatsVector(&names).isNull());
  EXPECT_EQ(names.size(), 4);
}

TEST(LabelSet, RegressionFunctions) {
  typedef RegressionLabelSet R;
  // none is a null vector and empty has length zero. The calls below check that a pair of either
  // kind counts as perfectly correlated, while a null vector against real data gives 0.
  NumVector<double> none, empty(0), x = dv({1, 2, 3, 4}), y = dv({2, 4, 5, 9}), flat = dv({2, 2, 2, 2});
  EXPECT_EQ(R::correlationCoefSqr(x, none), 0);
  EXPECT_EQ(R::correlationCoefSqr(none, none), 1);
  EXPECT_EQ(R::correlationCoefSqr(empty, empty), 1);
  EXPECT_EQ(R::correlationCoefSqr(x, dv({1, 2})), 0);
  // A first argument without spread makes the symmetric form infinite, whereas the asymmetric form
  // and the exponential average return 0 for the same input.
  EXPECT_EQ(R::correlationCoefSqr(flat, y), kInf);
  // Around the means 2.5 and 5 the cross sum is 11 and the square sums are 5 and 26, so the result
  // is 11*11 / (5*26).
  EXPECT_DOUBLE_EQ(R::correlationCoefSqr(x, y), 121.0 / 130);
  EXPECT_EQ(R::exponentialAverage(flat, y), 0);
  EXPECT_DOUBLE_EQ(R::correlationCoefSqrAsym(x, x), 1);
  EXPECT_EQ(R::correlationCoefSqrAsym(flat, y), 0);
  // A single pair has no spread to rank but still counts as full correlation. Vectors of different
  // length give 0.
  EXPECT_EQ(R::spearmanRankCorr(dv({5}), dv({1})), 1);
  EXPECT_EQ(R::spearmanRankCorr(x, dv({1})), 0);
  EXPECT_EQ(R::spearmanRankCorr(x, dv({4, 3, 2, 1})), -1);
  // The values take at most 13 and 17 distinct levels over 2000 items, so ranks are heavily tied.
  // The coefficient must stay within -1 and 1 even then.
  NumVector<double> a(2000), b(2000);
  for (int i = 0; i < 2000; ++i) {
    a.r(i) = (i * 7919) % 13;
    b.r(i) = (i * 104729) % 17;
  }
  double s = R::spearmanRankCorr(a, b);
  EXPECT_GE(s, -1);
  EXPECT_LE(s, 1);
  EXPECT_EQ(R::meanAbsoluteError(x, none, false), 0);
  // The differences are 1, 2, 2 and 5: their mean is 10/4, and their squares sum to 34 for the
  // root mean square below.
  EXPECT_DOUBLE_EQ(R::meanAbsoluteError(x, y, true), 2.5);
  EXPECT_DOUBLE_EQ(R::meanAbsoluteError(x, y, false), 2.5);
  // For missing predictions the last argument decides the outcome here: false gives NaN and true
  // gives 0. The mean absolute error gives 0 with false.
  EXPECT_TRUE(std::isnan(R::rootMeanSquareError(x, none, false)));
  EXPECT_EQ(R::rootMeanSquareError(x, none, true), 0);
  EXPECT_DOUBLE_EQ(R::rootMeanSquareError(x, y, false), std::sqrt(34.0 / 4));
  RegressionLabelSet same(4);
  same.observed = flat;
  same.predicted = y;
  // An infinite r2 is no failure: calcStatistics still succeeds when the observed values are all
  // equal.
  ASSERT_TRUE(same.calcStatistics());
  EXPECT_EQ(same.r2, kInf);
  EXPECT_EQ(same.expAvg, 0);
}

TEST(LabelSet, MultiClass) {
  MultiClassLabelSet m(4);
  m.observed = iv({1, 2, 3, 1});
  // Only item 1 is predicted correctly, so three of four are errors.
  m.predicted = iv({2, 2, 1, 3});
  ASSERT_TRUE(m.calcStatistics());
  EXPECT_EQ(m.nofErrors, 3);
  EXPECT_EQ(m.error(), 0.75);
  EXPECT_EQ(m.accuracy(), 0.25);
  // Both rates are 0 for an empty multi-class set, unlike the infinity of an empty classifier.
  MultiClassLabelSet e(0);
  EXPECT_EQ(e.error(), 0);
  EXPECT_EQ(e.accuracy(), 0);
}

TEST(LabelSet, DecisionValuesAndCounts) {
  ClassifierLabelSet c(3);
  EXPECT_FALSE(c.setDecisionValues(dv({1, 2}), 0));
  // A value equal to the threshold counts as positive, so 0.0 gives +1. NaN compares false with
  // everything and ends up as -1.
  ASSERT_TRUE(c.setDecisionValues(dv({0.0, std::nan(""), -0.5}), 0));
  EXPECT_EQ(c.predicted[0], 1);
  EXPECT_EQ(c.predicted[1], -1);
  EXPECT_EQ(c.predicted[2], -1);
  ClassifierLabelSet e(0);
  // A negative count is refused. The successful call afterwards uses the same object, so the
  // refusal must not spoil it.
  EXPECT_FALSE(e.initPosAndNeg(1, -1, 0, 0, true));
  // The last argument asks for label vectors that match the counts. Negatives come first, then the
  // one missed positive, then the two hits, and size grows from 0 to 2 + 1 + 0 + 3 = 6.
  ASSERT_TRUE(e.initPosAndNeg(2, 1, 0, 3, true));
  EXPECT_EQ(e.size, 6);
  std::vector<int> o(e.observed.begin(), e.observed.end()), p(e.predicted.begin(), e.predicted.end());
  EXPECT_EQ(o, std::vector<int>({-1, -1, -1, 1, 1, 1}));
  EXPECT_EQ(p, std::vector<int>({-1, -1, -1, -1, 1, 1}));
  EXPECT_DOUBLE_EQ(e.accuracy(), 5.0 / 6);
  SetSplit s = e.strata();
  ASSERT_EQ(s.nGroups(), 2);
  EXPECT_EQ(s.groups[1].size(), 3);
  EXPECT_TRUE(RegressionLabelSet(2).strata().isNull());
}

TEST(LabelSet, CopiesAndSubsets) {
  URefPointer<LabelSet> c(classifier({1, -1, 1, -1}, {1, 1, 1, -1}));
  // The subset follows the order of the indexes: item 2 (+1) comes first, then item 1 (-1). Only
  // the observed labels are carried over, and predictions stay null.
  URefPointer<LabelSet> part = c->copyElements(iv({2, 1}));
  ASSERT_TRUE(part);
  const ClassifierLabelSet* pc = static_cast<const ClassifierLabelSet*>(part.get());
  EXPECT_EQ(pc->size, 2);
  EXPECT_EQ(pc->observed[0], 1);
  EXPECT_EQ(pc->observed[1], -1);
  EXPECT_TRUE(pc->predicted.isNull());
  // Index 4 is one past the last of four items, so no subset is made.
  EXPECT_FALSE(c->copyElements(iv({4})));
  // Unlike a subset, a full copy keeps the counts; item 1 is its one false positive.
  URefPointer<LabelSet> copy(c->makeCopy());
  EXPECT_EQ(static_cast<ClassifierLabelSet*>(copy.get())->falsePos, 1);
  // Scatter back: decision values and predictions into the members.
  ClassifierLabelSet* all = static_cast<ClassifierLabelSet*>(c.get());
  all->allocatePredicted();
  // The part now holds -2 for its item 0 and 3 for its item 1. Its indexes {2, 1} send these to
  // items 2 and 1 of the full set, and item 0 must keep its earlier prediction of +1.
  static_cast<ClassifierLabelSet*>(part.get())->setDecisionValues(dv({-2, 3}), 0);
  SubSet s;
  // The bit set is as long as the full set and marks the members, while indexes gives the order in
  // which the part's items map to them. Both must describe the same selection.
  s.bits = KivBitSet(4, 0);
  s.bits.setBit(1);
  s.bits.setBit(2);
  s.indexes = iv({2, 1});
  ASSERT_TRUE(c->assignToSubSet(s, part));
  EXPECT_EQ(all->decisionValues[2], -2);
  EXPECT_EQ(all->predicted[1], 1);
  EXPECT_EQ(all->predicted[0], 1);
  SubSet other;
  // Five bits do not fit a set of four items. The refusal must leave the target as it was, which
  // the decision value below confirms.
  other.bits = KivBitSet(5, 0);
  other.indexes = iv({2, 1});
  EXPECT_FALSE(c->assignToSubSet(other, part));
  EXPECT_EQ(all->decisionValues[2], -2);
  RegressionLabelSet r(2);
  EXPECT_FALSE(r.assignToSubSet(s, part));
  SubSet sel = selectEqualTo(iv({3, 1, 3}), 3);
  EXPECT_EQ(sel.bits.size(), 3);
  EXPECT_EQ(std::vector<int>(sel.indexes.begin(), sel.indexes.end()), std::vector<int>({0, 2}));
  GVector<int> t(3, 0);
  // Only selected positions are written, so t becomes {7, 0, 7}.
  EXPECT_TRUE(assignToSubSetConst(t, 7, sel));
  EXPECT_EQ(t[2], 7);
  EXPECT_EQ(t[1], 0);
}

TEST(LabelSet, GoldenClassifierRecord) {
  URefPointer<LabelSet> c(classifier({1, -1, 1}, {1, 1, -1}));
  static_cast<ClassifierLabelSet*>(c.get())->decisionValues = dv({0.5});
  // This call replaces the single value assigned before it and derives the predictions again: 0.5
  // and 2 give +1, -1 gives -1, the same labels as at the start.
  static_cast<ClassifierLabelSet*>(c.get())->setDecisionValues(dv({0.5, 2, -1}), 0);
  std::string b = bytes(*c);
  // Numbers are little endian. Each label vector is an item count, a word count and the words,
  // with one bit per item: +1 at items 0 and 2 is binary 101, or 5. The parts after the size add
  // up to 6 + 4 + 1 + 12 + 12 + 28 = 63 bytes.
  EXPECT_EQ(hex(b),
            "01"                  // version
            "3F00000000000000"    // size: the 63 bytes that follow
            "0100" "03000000"     // classifier, 3 items
            "00000000"            // no weights
            "01"                  // body version
            "03000000" "01000000" "05000000"   // observed +1 at 0 and 2
            "03000000" "01000000" "03000000"   // predicted +1 at 0 and 1
            "03000000" "000000000000E03F" "0000000000000040" "000000000000F0BF");
  int64_t end = 0;
  URefPointer<LabelSet> back = read(b, &end);
  ASSERT_TRUE(back);
  EXPECT_EQ(end, static_cast<int64_t>(b.size()));
  EXPECT_EQ(bytes(*back), b);
  // The record carries no counts, so reading has to compute them again from the labels.
  EXPECT_EQ(static_cast<ClassifierLabelSet*>(back.get())->falsePos, 1);
  // Each proper prefix of the record, the empty one included, must be refused.
  for (size_t cut = 0; cut < b.size(); ++cut) EXPECT_FALSE(read(b.substr(0, cut))) << cut;
}

TEST(LabelSet, RecordForms) {
  // Version 0: no label set, one byte.
  LabelSet none(LabelSet::Unknown, 0);
  // The explicit length is needed, since a string built from "\0" alone would be empty.
  EXPECT_EQ(bytes(none), std::string("\0", 1));
  URefPointer<LabelSet> z = read(std::string("\0", 1));
  ASSERT_TRUE(z);
  EXPECT_EQ(z->type, LabelSet::Unknown);
  // Version 2 is skipped by its size; the next record reads.
  URefPointer<LabelSet> c(classifier({1, -1}, {}));
  std::string next = bytes(*c);
  // One version byte, eight size bytes holding 3 and three bytes of content make 12. That is where
  // the reader must stand after skipping, even though it returns null.
  std::string v2 = std::string("\x02\x03\0\0\0\0\0\0\0abc", 12) + next;
  IBinStream in(v2.data(), static_cast<int64_t>(v2.size()));
  EXPECT_FALSE(LabelSet::createFromBinary(&in));
  EXPECT_EQ(in.position(), 12);
  URefPointer<LabelSet> after = LabelSet::createFromBinary(&in);
  ASSERT_TRUE(after);
  EXPECT_TRUE(static_cast<ClassifierLabelSet*>(after.get())->predicted.isNull());
  // Null observed labels are written as an empty bit set and stay null.
  ClassifierLabelSet bare(2);
  URefPointer<LabelSet> b = read(bytes(bare));
  ASSERT_TRUE(b);
  EXPECT_TRUE(static_cast<ClassifierLabelSet*>(b.get())->observed.isNull());
  EXPECT_EQ(static_cast<ClassifierLabelSet*>(b.get())->truePos, 0);
  // All bits are zero here, but the item count of 3 is still written. This is how all-negative
  // labels stay distinct from null ones.
  URefPointer<LabelSet> neg(classifier({-1, -1, -1}, {}));
  URefPointer<LabelSet> nb = read(bytes(*neg));
  ASSERT_TRUE(nb);
  EXPECT_EQ(static_cast<ClassifierLabelSet*>(nb.get())->observed.size(), 3);
  EXPECT_EQ(static_cast<ClassifierLabelSet*>(nb.get())->observed[1], -1);
  // Only classifiers have a body.
  RegressionLabelSet r(1);
  OBinStream out;
  EXPECT_FALSE(r.writeBinary(&out));
  std::string good = bytes(*c);
  // Each case changes one byte of a good record. The offsets are: version at 0, size at 1 to 8,
  // type at 9, item count at 11 to 14, weight count at 15 and body version at 19. Writing -128 at
  // 14 sets the sign bit of the item count.
  struct Case {
    const char* what;
    size_t at;
    char value;
  } cases[] = {
      {"type 3", 9, 3},          {"type 4", 9, 4},        {"negative n", 14, -128},
      {"n past bits", 11, 3},    {"weights count", 15, 9}, {"body version", 19, 2},
      {"size past end", 1, 90},  {"size short", 1, 4},
  };
  for (const Case& k : cases) {
    // A fresh copy for each case, so that a refusal has a single cause.
    std::string e = good;
    e[k.at] = k.value;
    EXPECT_FALSE(read(e)) << k.what;
  }
}

}  // namespace labelset_test
