// Tests of the kernel density model: the sorted value index with its
// multiplicities and windows, the kernel table, bandwidths, densities over
// all or selected dimensions against scikit-learn's KernelDensity on the
// AMW column of rdkit-data's first_200.props.sdf, refused inputs, and the
// binary body read back and rejected when crafted.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/io/ustream.h"
#include "base/values/kivbitset.h"
#include "learn/models/naivedensity.h"
#include "tests/learn/models/nci_data.h"

namespace naivedensity_test {

using namespace SVM;

// Written by tools/learn/gen_density_refs.py (scikit-learn 1.2.1).
const double kAmwBandwidth = 37.513071399629176;
const double kAmwDensity[5] = {0.0018970336957725977, 0.0044381781340027075, 0.0049071680341535272,
                               0.0019575258249221131, 0.00029409357927502139};
const double kAmwAt[5] = {100, 150, 200, 300, 500};

URefPointer<VectorSet> rows(const std::vector<std::vector<double> >& x) { return nci_data::vectors(x); }

URefPointer<VectorSet> column(const std::vector<double>& v) {
  std::vector<std::vector<double> > x;
  for (double e : v) x.push_back({e});
  return rows(x);
}

GVector<double> gv(const std::vector<double>& v) {
  GVector<double> g(0);
  for (double e : v) g.append(e);
  return g;
}

std::vector<double> values(const NumVector<double>& v) { return std::vector<double>(v.begin(), v.end()); }

// Densities of x under m, or an empty list when prediction fails.
std::vector<double> densities(const NaiveDensity& m, const URefPointer<VectorSet>& x) {
  // The label set must have as many entries as x has vectors; predictions into a set of another
  // size are refused.
  URefPointer<LabelSet> l = new RegressionLabelSet(x->nofVectors);
  if (!m.predict(x, l)) return {};
  return values(static_cast<RegressionLabelSet*>(l.get())->predicted);
}

std::string record(const PredictionModel& m) {
  OBinStream out;
  EXPECT_TRUE(m.writeBinary(&out));
  // The length is given explicitly because a binary record can hold zero bytes, at which a plain C
  // string would end.
  return std::string(out.c_str(), static_cast<size_t>(out.length()));
}

URefPointer<PredictionModel> readBack(const std::string& rec) {
  IBinStream in(rec.data(), static_cast<int64_t>(rec.size()));
  return PredictionModel::createFromBinary(&in);
}

TEST(PointSearch, MultiplicitiesListsAndWindows) {
  PointSearch p;
  // Three points but two keys: 2 with multiplicity 2, and 5 with 1. nofPoints counts repeats,
  // points.count() does not.
  p.addPoints(gv({5, 2, 2}));
  EXPECT_EQ(p.nofPoints, 3);
  EXPECT_EQ(p.points.count(), 2);
  NumVector<double> out;
  EXPECT_EQ(p.listAllPoints(out), 3);
  EXPECT_EQ(values(out), (std::vector<double>{2, 2, 5}));
  struct Case {
    double a, b;
    std::vector<double> want;
  } cases[] = {
      {2, 5, {2, 2, 5}},  // both ends belong to the window
      {2.5, 4.9, {}},     // nothing between the values
      {-1, 2, {2, 2}},    // repeated values come with their multiplicity
      {5, 2, {}},         // a > b
      {5, 5, {5}},
  };
  for (const Case& c : cases) {
    p.findPointsInSegment(c.a, c.b, out);
    EXPECT_EQ(values(out), c.want) << c.a << " " << c.b;
  }
  // A copy shares the map until it changes; the original keeps its index.
  PointSearch q = p;
  // q starts from the same map as p, so adding 3 must first give q a map of its own; the same
  // window is then asked of both.
  q.addPoints(gv({3}));
  p.findPointsInSegment(2.5, 4, out);
  EXPECT_TRUE(values(out).empty());
  q.findPointsInSegment(2.5, 4, out);
  EXPECT_EQ(values(out), (std::vector<double>{3}));
}

TEST(PointSearch, RecordReadsBackWithMultiplicities) {
  PointSearch p;
  p.addPoints(gv({2, 5, 2}));
  OBinStream out;
  ASSERT_TRUE(writeBinary(&out, p));
  IBinStream in(out.c_str(), out.length());
  PointSearch q;
  ASSERT_TRUE(readBinary(&in, q));
  EXPECT_EQ(q.nofPoints, 3);
  EXPECT_EQ(q.points.count(), 2);
  EXPECT_EQ(q.points[2.0], 2);
  EXPECT_EQ(q.points[5.0], 1);
  // The reader must stop exactly at the end of the record, or whatever is stored behind it would
  // be read from the wrong place.
  EXPECT_EQ(in.position(), out.length());
}

TEST(NaiveDensity, KernelTable) {
  struct Case {
    const char* name;
    double at0, atHalf;
  } cases[] = {
      {"uniform", 0.5, 0.5},
      {"triangle", 1, 0.5},
      {"epanechnikov", 0.75, 0.5625},
      {"quartic", 0.9375, 0.52734375},
      {"triweight", 1.09375, 0.46142578125},
      {"gaussian", 0.7978845608028654, 0.7978845608028654 * std::exp(-0.125)},
      {"cosinus", 0.7853981633974483, 0.7853981633974483 * std::cos(0.7853981633974483)},
  };
  // kernelKind is a position in this table and goes into the model records, so the order of the
  // entries matters.
  for (int k = 0; k < 7; ++k) {
    EXPECT_STREQ(kernel_names[k], cases[k].name);
    EXPECT_NEAR(kernel_list[k](0), cases[k].at0, 1e-15) << cases[k].name;
    // At -0.5, 1 - u^2 is 0.75: epanechnikov gives 0.75 * 0.75 = 0.5625, quartic 0.9375 * 0.75^2 =
    // 0.527. The negative argument also shows that the kernels are even.
    EXPECT_NEAR(kernel_list[k](-0.5), cases[k].atHalf, 1e-15) << cases[k].name;
  }
}

TEST(NaiveDensity, BandWidths) {
  struct Case {
    std::vector<double> v;
    double want;
  } cases[] = {
      {{1, 1, 2}, std::sqrt(1.0 / 3) * std::pow(3.0, -0.2)},
      {{7}, 0.1},                            // one value
      {{2, 2, 2}, 0.1},                      // no spread
      {{1, 4}, 0.1 * std::pow(2.0, -0.2)},  // two values: the fixed spread
  };
  // The first case by hand: the mean is 4/3, and the squared deviations, 6/9 in sum, divided by n
  // - 1 = 2 give the variance 1/3; its root 0.577 times 3^-0.2 = 0.803 is 0.4635.
  for (const Case& c : cases) {
    NaiveDensity m;
    ASSERT_TRUE(m.learn(column(c.v), NumVector<double>()));
    ASSERT_EQ(m.bandWidths.size(), 1);
    EXPECT_NEAR(m.bandWidths[0], c.want, 1e-15) << c.v.size();
  }
  NaiveDensity given;
  ASSERT_TRUE(given.learn(column({1, 2, 3}), NumVector<double>(1, 0.5)));
  EXPECT_EQ(given.bandWidths[0], 0.5);
  NaiveDensity wrongCount;
  // Two widths for one dimension are no error: they are passed over and the width is estimated as
  // in the first case above.
  ASSERT_TRUE(wrongCount.learn(column({1, 1, 2}), NumVector<double>(2, 0.5)));
  EXPECT_NEAR(wrongCount.bandWidths[0], 0.463463, 1e-6);
}

TEST(NaiveDensity, WindowEndsAndEmptyWindows) {
  NaiveDensity m;
  ASSERT_TRUE(m.learn(column({0}), NumVector<double>()));
  // One value gives the width 0.1, and the default kernel has height 0.75, so the peak is 0.75 /
  // 0.1 = 7.5. At 0.1 the point lies on the window's edge, where the kernel is 0; at 0.2 the
  // window is empty; at -0.05 the kernel falls to 0.5625.
  std::vector<double> d = densities(m, column({0, 0.1, 0.2, -0.05}));
  ASSERT_EQ(d.size(), 4u);
  EXPECT_NEAR(d[0], 7.5, 1e-12);
  EXPECT_NEAR(d[1], 0, 1e-12);
  EXPECT_EQ(d[2], 0);
  EXPECT_NEAR(d[3], 7.5 * 0.75, 1e-12);
}

TEST(NaiveDensity, AmwAgainstScikitLearn) {
  nci_data::Data data = nci_data::load(false);
  ASSERT_TRUE(data.ok) << nci_data::kPath << " missing (rdkit-data)";
  std::vector<double> amw;
  // Column 0 is AMW in kColumns, and load(false) keeps it unscaled, as the reference values need.
  for (const std::vector<double>& r : data.x) amw.push_back(r[0]);
  NaiveDensity m;
  ASSERT_TRUE(m.learn(column(amw), NumVector<double>()));
  EXPECT_NEAR(m.bandWidths[0], kAmwBandwidth, 1e-9 * kAmwBandwidth);
  std::vector<double> d = densities(m, column(std::vector<double>(kAmwAt, kAmwAt + 5)));
  ASSERT_EQ(d.size(), 5u);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(d[k], kAmwDensity[k], 1e-9 * kAmwDensity[k]) << kAmwAt[k];
}

TEST(NaiveDensity, SelectedDimensionsAreProducts) {
  NaiveDensity m;
  ASSERT_TRUE(m.learn(rows({{0, 10}, {1, 10}, {0.5, 12}, {2, 11}}), NumVector<double>()));
  URefPointer<VectorSet> x = rows({{0.5, 11}, {9, 11}});
  RegressionLabelSet all(2), first(2), second(2);
  KivBitSet s0(2), s1(2);
  s0.setBit(0);
  s1.setBit(1);
  ASSERT_TRUE(m.predictDimensions(KivBitSet(2, 1), x.get(), &all));
  ASSERT_TRUE(m.predictDimensions(s0, x.get(), &first));
  ASSERT_TRUE(m.predictDimensions(s1, x.get(), &second));
  EXPECT_GT(first.predicted[0], 0);
  EXPECT_NEAR(all.predicted[0], first.predicted[0] * second.predicted[0], 1e-15);
  // Far from every training value in a selected dimension: density 0.
  EXPECT_EQ(first.predicted[1], 0);
  EXPECT_EQ(all.predicted[1], 0);
  // This selection leaves out dimension 0, so the distant 9 has no influence.
  EXPECT_GT(second.predicted[1], 0);
  RegressionLabelSet none(2);
  // With no dimension selected the product is empty and stays 1.
  ASSERT_TRUE(m.predictDimensions(KivBitSet(2), x.get(), &none));
  EXPECT_EQ(values(none.predicted), (std::vector<double>{1, 1}));
}

TEST(NaiveDensity, RefusedInputs) {
  NaiveDensity m;
  ASSERT_TRUE(m.learn(rows({{0, 1}, {1, 2}, {2, 2}}), NumVector<double>()));
  URefPointer<VectorSet> x = rows({{0.5, 1.5}});
  RegressionLabelSet l(1);
  // The mark 42 shows that a refused call leaves the predictions as they were.
  l.predicted = NumVector<double>(1, 42.0);
  EXPECT_FALSE(m.predictDimensions(KivBitSet(3, 1), x.get(), &l));  // selection of the wrong size
  EXPECT_EQ(l.predicted[0], 42.0);
  RegressionLabelSet two(2);
  EXPECT_FALSE(m.predictDimensions(KivBitSet(2, 1), x.get(), &two));
  EXPECT_FALSE(m.predictDimensions(KivBitSet(2, 1), rows({{0.5}}).get(), &l));
  EXPECT_FALSE(m.predict(x, new ClassifierLabelSet(1)));
  NaiveDensity bare;
  bare.dims = m.dims;
  EXPECT_FALSE(bare.predict(x, new RegressionLabelSet(1)));  // no bandwidths
  NaiveDensity zero;
  // A width of 0 passes learn and is refused by predict, where distances are measured in units of
  // the width.
  ASSERT_TRUE(zero.learn(rows({{0, 1}}), NumVector<double>(2, 0.0)));
  EXPECT_FALSE(zero.predict(x, new RegressionLabelSet(1)));
  // A value that is not finite cannot be placed in the sorted index.
  NaiveDensity nan;
  // NAN is neither less nor greater than another number, which breaks the order a sorted map
  // relies on.
  EXPECT_FALSE(nan.learn(rows({{0, 1}, {NAN, 2}}), NumVector<double>()));
  EXPECT_TRUE(nan.bandWidths.isNull());
  EXPECT_FALSE(nan.learn(rows({{0, 1}, {INFINITY, 2}}), NumVector<double>()));
}

TEST(NaiveDensity, RecordReadsBack) {
  NaiveDensity m;
  ASSERT_TRUE(m.learn(rows({{0, 1}, {1, 2}, {1, 2}, {2, 4}}), NumVector<double>()));
  // 5 is the gaussian and not the default, so a reader that dropped the field would be noticed.
  m.kernelKind = 5;
  URefPointer<PredictionModel> r = readBack(record(m));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->modelType, KernelDensity);
  const NaiveDensity* back = dynamic_cast<const NaiveDensity*>(r.get());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->kernelKind, 5);
  EXPECT_EQ(back->vectorDim(), 2);
  // Column 1 holds 1, 2, 2, 4: the repeated 2 must survive as a multiplicity.
  EXPECT_EQ(back->dims[1].nofPoints, 4);
  URefPointer<VectorSet> x = rows({{0.9, 2.1}, {1.5, 3}});
  // Exact equality can be asked for, because the record stores doubles in binary and not as
  // rounded text.
  EXPECT_EQ(densities(*back, x), densities(m, x));
  NaiveDensity unlearnt;
  r = readBack(record(unlearnt));
  ASSERT_TRUE(r);
  EXPECT_TRUE(static_cast<const NaiveDensity*>(r.get())->bandWidths.isNull());
}

TEST(NaiveDensity, CraftedRecordsRefused) {
  NaiveDensity m;
  ASSERT_TRUE(m.learn(rows({{0, 1}, {1, 2}}), NumVector<double>()));
  std::string good = record(m);
  ASSERT_TRUE(readBack(good));
  // Frame: version byte, size, type, pattern type; body: version, size, d.
  const size_t body = 1 + 8 + 4 + 4;
  std::string e = good;
  // Counted from the end: two widths of 8 bytes, one byte of packed count, then the 4 bytes of the
  // kernel kind, 21 in all.
  size_t kindAt = good.size() - (1 + 2 * 8) - 4;  // before the packed count and two widths
  // The table ends at 6, so 7 is the first kind without a kernel. The low byte comes first, so
  // this one write sets the whole number.
  e[kindAt] = 7;
  EXPECT_FALSE(readBack(e)) << "kernel kind 7";
  e = good;
  e[body] = 2;
  EXPECT_FALSE(readBack(e)) << "body version 2";
  e = good;
  // The number of dimensions follows the 4-byte body version and the 8-byte size; it grows from 2
  // to 3 while the indexes stored stay two.
  e[body + 4 + 8] = 3;  // three dimensions, two records
  EXPECT_FALSE(readBack(e));
  NaiveDensity odd;
  ASSERT_TRUE(odd.learn(rows({{0, 1}, {1, 2}}), NumVector<double>()));
  // The writer lets the mismatch through; the reader is the one to refuse it.
  odd.bandWidths = NumVector<double>(1, 0.5);
  EXPECT_FALSE(readBack(record(odd))) << "one bandwidth for two dimensions";
  // Each shorter prefix, from the empty one to the record less its last byte, must give no model.
  for (size_t cut = 0; cut < good.size(); ++cut) EXPECT_FALSE(readBack(good.substr(0, cut))) << cut;
}

}  // namespace naivedensity_test
