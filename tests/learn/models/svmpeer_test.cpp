// Tests of the kernel machines against scikit-learn on the nine NCI
// descriptors of rdkit-data's first_200.props.sdf: the two-class machine's
// decision values, labels and support vectors, the regression machine's
// predictions, the model records of the fitted models read back, and a
// five-fold cross-validation over one data record.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "base/io/ubinstream.h"
#include "base/io/ustream.h"
#include "learn/data/setsplit.h"
#include "learn/models/svmmachines.h"
#include "learn/models/svmmodels.h"
#include "learn/models/validation.h"
#include "tests/learn/models/nci_data.h"

namespace svmpeer_test {

// Written by tools/learn/gen_kernel_machine_refs.py (scikit-learn 1.2.1).
const int kPeerSupportVectors = 69;
const int kPeerRegressionSupportVectors = 145;
// Entry i belongs to row i of the loaded data, so the table depends on the order of the molecules.
// Its six decimals are far finer than the 0.05 allowed in the comparison.
const double kPeerDecision[200] = {
  -1.156912, -0.999849, -1.000038, -1.094051, -0.999975, -1.000208,
  -1.261702, -0.999796, -1.000028, -0.428036, -1.106157, -1.374831,
  -1.144786, -1.412901, -0.999711, -1.098680, 0.749632, 0.918203,
  -0.999892, -1.186618, -0.999971, -1.000391, -1.605480, -1.147200,
  -1.344053, 0.553055, -1.167952, -1.159427, -1.476796, -1.201744,
  -1.000029, -1.449848, -1.426938, -1.071428, -1.064864, -1.225415,
  -1.000221, -1.601233, -1.526625, -1.921177, -1.652936, -1.020195,
  -1.427230, -1.315047, 0.993179, -0.970381, -1.159448, -1.000049,
  -1.787034, -1.223033, 0.072177, -0.831247, -1.000487, -1.430633,
  -1.768032, -1.637388, -1.150832, 0.893972, -1.162498, -1.278659,
  -1.038970, -1.079630, -1.631371, -0.896835, 0.510348, -0.613408,
  -1.886177, -1.792071, -0.831247, -0.999628, -1.663586, -1.447468,
  -1.775526, -1.356536, -1.660678, -0.999731, -1.410824, 0.828854,
  -1.075209, -1.000380, -1.105253, -0.999952, -1.283650, -1.691311,
  -1.283186, -1.283186, -0.999628, -1.914961, -1.645257, -1.232133,
  -1.214821, -1.126111, -1.073459, -1.163714, -1.131099, -1.407094,
  -1.660038, -1.450670, -1.452518, -1.850505, -1.042871, -1.753143,
  -1.000076, -1.448608, -1.091820, -1.000168, -1.034672, 0.935661,
  -1.365200, -1.073218, -1.264095, -1.161446, -0.999787, -1.000210,
  -1.000055, 1.000124, 1.007427, 0.697600, 1.000435, -0.969645,
  -0.963526, -1.089595, -1.084923, -1.124131, -0.964377, -1.097801,
  -1.141304, -0.511554, -0.240596, -1.258504, -1.176260, -1.000126,
  -1.096465, -1.159139, -1.096465, 0.499778, -1.302670, -1.179873,
  -1.000372, -1.000017, -1.052329, -1.001346, -1.554490, -1.085950,
  -1.076703, -1.301144, -1.136340, -1.000012, -1.258559, -1.121383,
  -1.020857, 0.999924, 0.855877, -0.999952, 0.997419, 0.245704,
  0.999577, -1.349906, -0.261426, -0.261426, -1.141073, -1.475522,
  -1.000053, -0.999591, -0.999650, -0.999717, -1.127447, -1.130812,
  -1.000153, -1.044076, -1.260647, -1.058259, -1.022398, -1.064134,
  -1.066548, -1.217684, -1.217684, -1.217684, -1.009318, -1.202382,
  -1.000408, -1.141672, -1.141672, -1.175113, -1.233861, -1.163550,
  -1.085887, -1.578334, -1.567169, -1.104193, -1.000368, 0.680555,
  -1.029133, 1.000169, -0.999676, -1.784483, -1.784483, -1.610166,
  -1.169145, -1.366556};
// Kept in the same row order as the decision values; the comparison scales its tolerance by the
// spread of the responses.
const double kPeerRegression[200] = {
  1.190179, 3.982396, -0.835128, -0.032320, 2.829881, 3.429566,
  1.780449, 1.568841, 0.838210, 5.187089, 2.990712, 1.666477,
  2.270438, 3.582859, 4.460002, 0.639427, 4.296211, 5.496593,
  2.480047, 0.638014, 1.285269, 1.539952, 2.785662, 2.213575,
  1.267905, 5.623523, 2.445683, -0.198116, 3.900249, 1.342252,
  2.319714, 1.104061, 3.544698, -0.120202, 0.564818, 3.361944,
  4.780048, 3.169750, 3.739349, 3.309184, 4.067067, -0.414531,
  2.909875, 1.338828, 6.286910, 5.192273, 3.770477, 3.504481,
  3.818308, 1.607022, 5.127225, 5.494018, 0.462977, 2.565561,
  4.011185, 4.159896, 2.319926, 5.688039, 3.269515, 1.875652,
  4.808713, 3.400522, 4.187297, 5.413270, 4.507346, 5.631257,
  3.255891, 3.824861, 5.494018, 4.222161, 3.895731, 3.676896,
  3.964988, 1.527100, 3.809907, 4.949872, 3.880729, 4.397463,
  1.622673, 1.868801, 1.349314, 5.140372, 1.632858, 2.370495,
  0.363383, 0.363383, 4.871498, 3.429963, 1.861586, 2.859900,
  2.186945, 1.839240, 4.299488, 1.205708, 1.173843, 1.134106,
  3.800557, 1.321967, 4.649831, 3.408395, 0.673779, 3.890372,
  3.904111, 2.280356, 1.060187, 4.189098, 2.987278, 4.659928,
  1.877514, 2.510087, 1.016708, 2.541389, 1.166641, 2.959663,
  4.100108, 5.854730, 5.867319, 4.260016, 5.479408, 4.079031,
  4.440286, 1.300272, 3.457418, 4.002670, 2.927575, 3.391699,
  2.740021, 3.979653, 4.676405, 2.495913, 1.253289, 0.276523,
  1.409482, 1.458696, 1.409482, 4.525621, 0.295999, 0.320047,
  0.278796, 3.759881, 0.758544, 0.647032, 1.600169, 1.015662,
  1.432379, 0.786828, 0.386346, 0.402622, 1.418367, -0.109143,
  4.177410, 5.869861, 5.550085, 4.189866, 5.810420, 5.409911,
  5.483181, 1.786112, 5.086748, 5.086748, 3.945858, 3.177812,
  2.126537, -0.106218, 2.120045, 0.759440, 1.170673, 1.095762,
  2.467800, 2.479408, 0.832538, 0.839395, 0.657480, 0.754306,
  1.589940, 0.170047, 0.170047, 0.170047, 0.306668, 1.290174,
  0.191831, -0.540444, -0.540444, 1.552452, 1.048944, 0.850196,
  1.344934, 2.494678, 2.349407, 1.555468, 2.830339, 2.219437,
  2.803516, 6.289941, 0.880017, 2.990711, 2.990711, 3.097511,
  2.680051, 1.789862};

using namespace SVM;

// Keeps the raw data together with the objects built from it. data is made from the same x and
// labels that are stored here, so what a machine writes to the record's labels can be read through
// labels.
struct Fit {
  nci_data::Data d;
  URefPointer<VectorSet> x;
  URefPointer<LabelSet> labels;
  URefPointer<PredictionData> data;
};

// If the data file can't be loaded, the pointers stay null and only d.ok tells. Each test must
// therefore assert d.ok before it uses the other fields.
Fit classification() {
  Fit f;
  f.d = nci_data::load();
  if (!f.d.ok) return f;
  f.x = nci_data::vectors(f.d.x);
  f.labels = nci_data::classes(f.d.y);
  f.data = new PredictionData(f.x, f.labels, nullptr);
  return f;
}

// Predicts into a fresh label set, so the training predictions stored in the record's own labels
// are not overwritten.
NumVector<double> decisions(const PredictionModel& m, const URefPointer<VectorSet>& x) {
  URefPointer<LabelSet> out(new ClassifierLabelSet(x->nofVectors));
  EXPECT_TRUE(m.predict(x, out));
  return static_cast<ClassifierLabelSet*>(out.get())->decisionValues;
}

TEST(SVMPeer, TwoClassAgreesWithScikitLearn) {
  Fit f = classification();
  ASSERT_TRUE(f.d.ok) << nci_data::kPath << " missing (package rdkit-data)";
  int pos = 0;
  for (int y : f.d.y) pos += y == 1;
  // The reference values hold for this class balance. Another number of positives would mean other
  // data or another labelling, and comparing further would be pointless.
  ASSERT_EQ(pos, 25);
  // Giving gamma as a number keeps the kernel from deriving its own from the dimension, which
  // would no longer match the reference.
  SVMCMachine m(Kernel::createFromString(KivString("radial 0.25584")));
  // An explicit C also turns off the balancing by class, so the 25 positives and 175 negatives
  // share the same limit.
  m.setC(1);
  m.setTerminationError(1e-3);
  URefPointer<PredictionModel> model = m.bareLearn(f.data, true);
  ASSERT_TRUE(model);
  const SVMCModel* c = static_cast<const SVMCModel*>(model.get());
  // Vectors whose weight is close to zero can fall on either side when the solver stops within its
  // termination error, so the count may differ by a few.
  EXPECT_NEAR(c->supportVectors->nofVectors, kPeerSupportVectors, 3);
  EXPECT_NEAR(c->supportVectors->nofVectors, 69, 3);
  NumVector<double> dv = decisions(*model, f.x);
  ASSERT_EQ(dv.size(), 200);
  int agree = 0;
  double worst = 0;
  for (int i = 0; i < 200; ++i) {
    // Counts equal signs, with 0 taken as positive on both sides as in predict. Values near 0 may
    // flip within the tolerance, hence up to four disagreements in 200 are allowed.
    agree += (dv[i] >= 0) == (kPeerDecision[i] >= 0);
    // Keeps the largest deviation, so a single bad row shows up even when the signs agree.
    worst = std::fmax(worst, std::fabs(dv[i] - kPeerDecision[i]));
  }
  EXPECT_GE(agree, 196);
  EXPECT_LE(worst, 0.05);
  // The training predictions the machine leaves are the model's.
  const ClassifierLabelSet* own = static_cast<const ClassifierLabelSet*>(f.labels.get());
  ASSERT_EQ(own->decisionValues.size(), 200);
  // bareLearn leaves its training predictions in the labels of the record it was given. They need
  // only be close to the model's, not equal bit for bit.
  for (int i = 0; i < 200; ++i) EXPECT_NEAR(own->decisionValues[i], dv[i], 1e-5) << i;
  ASSERT_TRUE(m.stats);
  EXPECT_EQ(m.stats->nofItems, 200);
  EXPECT_EQ(m.stats->nofSupportVectors, c->supportVectors->nofVectors);
  EXPECT_GT(m.stats->nofIterations, 0);
  // The solver ended because the gap fell below the termination error, not because it ran out of
  // iterations.
  EXPECT_LT(m.stats->maxViolation, 1e-3);
  // K(x,x) = exp(0) = 1 for the radial kernel, whatever the vector.
  EXPECT_EQ(m.stats->maxKernelDiagonal, 1.0);
  // One row per item: the default cache holds the whole 200 by 200 kernel matrix.
  EXPECT_EQ(m.stats->cacheRows, 200);
}

TEST(SVMPeer, RegressionAgreesWithScikitLearn) {
  nci_data::Data d = nci_data::load();
  ASSERT_TRUE(d.ok) << nci_data::kPath << " missing (package rdkit-data)";
  URefPointer<VectorSet> x(nci_data::vectors(d.x));
  URefPointer<LabelSet> z(nci_data::responses(d.z));
  URefPointer<PredictionData> data(new PredictionData(x, z, nullptr));
  SVMRMachine m(Kernel::createFromString(KivString("radial 0.25584")));
  m.setC(1);
  // The tube of ±0.4 replaces the default of 0.01 and must equal the one behind the reference
  // values, as it decides which rows become support vectors.
  EXPECT_TRUE(m.setEpsilon(0.4));
  m.setTerminationError(1e-3);
  URefPointer<PredictionModel> model = m.bareLearn(data, true);
  ASSERT_TRUE(model);
  double mean = 0, var = 0;
  for (double v : d.z) mean += v / 200;
  // The sample variance divides by n - 1 = 199. The mean loop has to finish first, and both
  // constants assume 200 responses.
  for (double v : d.z) var += (v - mean) * (v - mean) / 199;
  // Allows 5 percent of the standard deviation of the responses, so the bound follows their scale
  // instead of being an absolute number.
  double bound = 0.05 * std::sqrt(var);
  URefPointer<LabelSet> out(new RegressionLabelSet(200));
  ASSERT_TRUE(model->predict(x, out));
  const NumVector<double>& p = static_cast<RegressionLabelSet*>(out.get())->predicted;
  ASSERT_EQ(p.size(), 200);
  for (int i = 0; i < 200; ++i) EXPECT_NEAR(p[i], kPeerRegression[i], bound) << i;
  const RegressionLabelSet* own = static_cast<const RegressionLabelSet*>(z.get());
  ASSERT_EQ(own->predicted.size(), 200);
  // Spot check on one row that the machine left its predictions in the training labels, as the
  // two-class machine does.
  EXPECT_NEAR(own->predicted[7], p[7], 1e-5);
  EXPECT_GT(own->r2, 0.5);
}

TEST(SVMPeer, FittedModelRecordsReadBack) {
  Fit f = classification();
  ASSERT_TRUE(f.d.ok) << nci_data::kPath << " missing (package rdkit-data)";
  // The termination error is left at its default of 0.001, the same value that the comparison with
  // the reference sets explicitly.
  SVMCMachine m(Kernel::createFromString(KivString("radial 0.25584")));
  m.setC(1);
  URefPointer<PredictionModel> model = m.bareLearn(f.data, true);
  ASSERT_TRUE(model);
  NumVector<double> want = decisions(*model, f.x);
  OBinStream out;
  ASSERT_TRUE(model->writeBinary(&out));
  std::string b(out.c_str(), static_cast<size_t>(out.length()));
  IBinStream in(b.data(), static_cast<int64_t>(b.size()));
  VectorSet::PatternType kind = VectorSet::Unknown;
  URefPointer<PredictionModel> back = PredictionModel::createFromBinary(&in, &kind);
  ASSERT_TRUE(back);
  EXPECT_EQ(kind, VectorSet::RVector);
  // The reader must take the record to its last byte, or a record following it would be read from
  // the wrong place.
  EXPECT_EQ(in.position(), static_cast<int64_t>(b.size()));
  NumVector<double> got = decisions(*back, f.x);
  ASSERT_EQ(got.size(), want.size());
  // The doubles pass through the binary record unchanged, so the decision values have to be
  // identical, not just close.
  for (int i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << i;
  // A fitted record has many more fields than the small ones built by hand, and a cut at any of
  // its bytes must give a null model.
  for (size_t cut = 0; cut < b.size(); ++cut) {
    IBinStream part(b.data(), static_cast<int64_t>(cut));
    EXPECT_FALSE(PredictionModel::createFromBinary(&part)) << cut;
  }
  UOStrStream text;
  ASSERT_TRUE(model->write(&text));
  URefPointer<PredictionModel> fromText = PredictionModel::createModel(text.str(), &kind);
  ASSERT_TRUE(fromText) << text.str().c_str();
  NumVector<double> t = decisions(*fromText, f.x);
  ASSERT_EQ(t.size(), want.size());
  // Text rounds the coefficients and vector entries, and the errors add up over some 69 support
  // vectors. The tolerance is therefore wider than the 1e-6 used for a model with two.
  for (int i = 0; i < want.size(); ++i) EXPECT_NEAR(t[i], want[i], 1e-3) << i;
}

TEST(SVMPeer, FiveFoldCrossValidationOverOneRecord) {
  Fit f = classification();
  ASSERT_TRUE(f.d.ok) << nci_data::kPath << " missing (package rdkit-data)";
  SVMCMachine m(Kernel::createFromString(KivString("radial 0.25584")));
  m.setC(1);
  SetSplit split = SetSplit::kGroups(200, 5, false);
  // Cross-validation writes its predictions here, while f.labels keeps serving as the observed
  // labels from which the folds are trained.
  URefPointer<LabelSet> cv = f.labels->makeCopyObserved();
  ASSERT_TRUE(m.crossValidation(f.data, cv, split, true));
  const ClassifierLabelSet* c = static_cast<const ClassifierLabelSet*>(cv.get());
  ASSERT_EQ(c->predicted.size(), 200);
  ASSERT_EQ(c->decisionValues.size(), 200);
  int zero = 0;
  // A decision value of exactly 0.0 is practically impossible for a trained fold, so a zero would
  // point to an item that no fold has written.
  for (int i = 0; i < 200; ++i) zero += c->decisionValues[i] == 0.0;
  EXPECT_EQ(zero, 0);
  // The confusion counts must cover the 200 items once each, which shows that they were computed
  // over the whole set and not over the last fold.
  EXPECT_EQ(c->truePos + c->falseNeg + c->falsePos + c->trueNeg, 200);
  EXPECT_GT(c->accuracy(), 0.85);
  // Each fold's predictions are those of a machine trained on the other
  // four folds alone, whatever ran before.
  for (int g = 0; g < 5; ++g) {
    SubSet test = split.subset(g);
    SubSet train;
    train.bits = test.bits;
    // Training takes the complement of the test group. Inverting changes just the bits, so the
    // index list has to be rebuilt before anything reads train.indexes.
    train.bits.invert();
    train.rebuildList();
    minimizeSwapOut(train);  // the order the validation trains in
    // Vectors and labels are both taken in the order of train after minimizeSwapOut. Reordering
    // between these two copies would pair vectors with the labels of others.
    URefPointer<VectorSet> tx = f.x->makeSubSet(train, VectorSet::Copy);
    URefPointer<LabelSet> ty = f.labels->copyElements(NumVector<int>(train.indexes));
    URefPointer<PredictionData> alone(new PredictionData(tx, ty, nullptr));
    // A new machine and a new kernel for each fold make sure that nothing is carried over from an
    // earlier one.
    SVMCMachine single(Kernel::createFromString(KivString("radial 0.25584")));
    single.setC(1);
    URefPointer<PredictionModel> model = single.bareLearn(alone, true);
    ASSERT_TRUE(model);
    URefPointer<VectorSet> vx = f.x->makeSubSet(test, VectorSet::Copy);
    NumVector<double> want = decisions(*model, vx);
    // Row k of vx is item test.indexes[k] of the full set, so want[k] is compared with the
    // cross-validated value at that index. The tolerance of 1e-4 is well inside the 1e-3
    // termination error.
    for (int k = 0; k < test.indexes.size(); ++k)
      EXPECT_NEAR(c->decisionValues[test.indexes[k]], want[k], 1e-4) << g << " " << k;
  }
}

}  // namespace svmpeer_test
