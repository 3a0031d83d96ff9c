// Tests of make pca and make weight through the command loop: the
// components and cumulative variance against scikit-learn and numpy (the
// figures of tools/learn/pca_weight_peer.py), the contribution matrix,
// row selection, reruns and other commands' columns, the clamps and
// refusals; the triangular density of the Part's three-row example, the
// bandwidth parameter, name= reuse, the column road's squared distances
// and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "learn/models/naivedensity.h"
#include "tests/engine/testscript.h"
#include "tests/learn/models/nci_data.h"

namespace makepca_test {

// PCA(3, svd_solver='full') of scikit-learn 1.2.1: cumulative explained_variance_ratio_
const double kCumulative[3] = {0.913274271, 0.988076266, 0.998390656};
// numpy U[:, 0] of the centred rows, sign with a positive first entry
const double kPC1[8] = {0.121909504, -0.262554401, -0.691532797, -0.169483090,
                        -0.060433373, 0.422153626,  0.213590484,  0.426350045};
// triangular density over squared distances, h = 100
const double kWeights[8] = {0.0069140050125, 0.005406423875, 0.002298567475, 0.0057774908875,
                            0.006173140775,  0.00432889755,  0.00639354165,  0.0045836376};

const char kRows[] =
    "a,b,c,d\n"
    "0.284,1.818,-0.466,0.966\n"
    "2.977,5.695,-0.131,-3.236\n"
    "5.699,11.556,-0.021,-5.542\n"
    "2.188,5.504,-0.015,-1.062\n"
    "1.764,2.554,-0.183,-2.738\n"
    "-1.314,-3.961,-0.754,-0.018\n"
    "0.731,0.412,1.207,2.113\n"
    "-2.442,-1.175,0.338,3.871\n";

class MakePCA : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
    ASSERT_NE(csvTable("t", kRows), nullptr);
  }
  std::vector<double> reals(const char* name) {
    int type = 0;
    const S_VADBAY* a = static_cast<const S_VADBAY*>(fnimnaValue(name, &type));
    if (!a || type != WD_RARRAY) return {};
    return std::vector<double>(a->pt, a->pt + a->size);
  }
  bool known(const char* name) {
    int type = 0;
    return fnimnaValue(name, &type) != nullptr;
  }
  // Scores up to sign: flipped so that the first entry is positive.
  static std::vector<double> signed_(std::vector<double> v) {
    if (!v.empty() && v[0] < 0)
      for (double& x : v) x = -x;
    return v;
  }
};

TEST_F(MakePCA, ComponentsAndVarianceAreThePeers) {
  run("make pca t 3 0. weight=\"w\"\n");
  EXPECT_NE(printed.find(" Info> 3 PC columns added to t (use weights=\"w\" to add t.w matrix with col "
                         "contributions). Cumulative data variance: { 91.33%, 98.81%, 99.84% } Also stored into R_out.\n"),
            std::string::npos)
      << printed << reported;
  std::vector<double> out = reals("R_out");
  ASSERT_EQ(out.size(), 3u);
  for (int k = 0; k < 3; k++) EXPECT_NEAR(out[k], kCumulative[k], 1e-6) << k;
  std::vector<double> pc1 = signed_(reals("t.PC1"));
  ASSERT_EQ(pc1.size(), 8u);
  for (int r = 0; r < 8; r++) EXPECT_NEAR(pc1[r], kPC1[r], 1e-6) << r;
  // Unit scores, and the components orthogonal.
  std::vector<double> pc2 = reals("t.PC2");
  double norm = 0, dot = 0;
  for (int r = 0; r < 8; r++) norm += pc1[r] * pc1[r], dot += pc1[r] * pc2[r];
  EXPECT_NEAR(norm, 1.0, 1e-9);
  EXPECT_NEAR(dot, 0.0, 1e-9);
  // The contributions: one row per component, one column per data column.
  int type = 0;
  const S_VAMT* w = static_cast<const S_VAMT*>(fnimnaValue("t.w", &type));
  ASSERT_EQ(type, WD_MATRIX);
  EXPECT_EQ(w->rows, 3);
  EXPECT_EQ(w->cols, 4);
}

TEST_F(MakePCA, DescriptorsOfTheNciRecords) {
  // scikit-learn's PCA(3, svd_solver='full') of the eight count columns:
  // cumulative explained_variance_ratio_ 0.60975751, 0.86387082, 0.92355404.
  nci_data::Data d = nci_data::load(false);
  ASSERT_TRUE(d.ok) << nci_data::kPath << " missing: install rdkit-data";
  std::string csv = "amw,hacc,hdon,hetero,lhacc,lhdon,rings,rotb,rotbo\n";
  char cell[64];
  for (const auto& row : d.x)
    for (size_t k = 0; k < row.size(); k++) {
      std::snprintf(cell, sizeof cell, "%.17g%c", row[k], k + 1 < row.size() ? ',' : '\n');
      csv += cell;
    }
  ASSERT_NE(csvTable("nci", csv), nullptr);
  run("make pca nci 3 0. column={\"hacc\" \"hdon\" \"hetero\" \"lhacc\" \"lhdon\" \"rings\" \"rotb\" \"rotbo\"}\n");
  EXPECT_NE(printed.find(" Info> 3 PC columns added to nci (use weights=\"w\" to add nci.w matrix with col "
                         "contributions). Cumulative data variance: { 60.98%, 86.39%, 92.36% } Also stored into R_out."),
            std::string::npos)
      << printed << reported;
  std::vector<double> out = reals("R_out");
  ASSERT_EQ(out.size(), 3u);
  const double peer[3] = {0.60975751, 0.86387082, 0.92355404};
  for (int k = 0; k < 3; k++) EXPECT_NEAR(out[k], peer[k], 1e-6) << k;
}

TEST_F(MakePCA, SyntaxClampsAndRefusals) {
  struct {
    const char* line;
    const char* printed;
    const char* reported;
  } cases[] = {
      {"make pca print\n", "i_nPC=3] [r_tradeoff=0.010000]", nullptr},
      {"make pca t print\n", "Syntax: \n  make pca [append] T [i_nPC=3]", nullptr},
      {"make pca\n", nullptr, " [3911] table required. Syntax: \n  make pca"},
      {"make pca t -1\n", nullptr, " [3948] negative number of PC (-1) not supported. Syntax:"},
      {"make pca t 2 (-0.5)\n", " Info> 2 PC columns", " Warning> tradeoff should be in [0.,1.] range. Set to 0."},
      // Nothing is left to explain above a tradeoff of 1.
      {"make pca t 2 2.\n", nullptr, " Warning> tradeoff should be in [0.,1.] range. Set to 1."},
      {"make pca t 2 2.\n", nullptr, " [3949] unable to PCA \n."},
  };
  for (auto& c : cases) {
    run(c.line);
    if (c.printed) {
      EXPECT_NE(printed.find(c.printed), std::string::npos) << c.line << printed;
    }
    if (c.reported) {
      EXPECT_NE(reported.find(c.reported), std::string::npos) << c.line << reported;
    } else {
      EXPECT_EQ(reported.find("Error>"), std::string::npos) << c.line << reported;
    }
  }
}

TEST_F(MakePCA, RerunKeepsOtherCommandsColumns) {
  run("make tree t \"upgma\" exact\n");
  ASSERT_TRUE(known("t.ord")) << reported;
  run("make weight t column={\"a\" \"b\"} \"kde,100\" name=\"w1\"\n");
  run("make pca t 3 0.\n");
  // Without column= the columns other commands made are not data.
  std::vector<double> out = reals("R_out");
  ASSERT_EQ(out.size(), 3u);
  EXPECT_NEAR(out[0], kCumulative[0], 1e-6);
  run("make pca t 2 0.\n");
  EXPECT_TRUE(known("t.PC1"));
  EXPECT_TRUE(known("t.PC2"));
  EXPECT_FALSE(known("t.PC3"));
  EXPECT_TRUE(known("t.ord"));
  EXPECT_TRUE(known("t.w1"));
  // append keeps them: the new first component takes a free name.
  run("make pca append t 1\n");
  EXPECT_TRUE(known("t.PC2"));
  EXPECT_EQ(reals("t.R_out").size(), 0u);
  EXPECT_EQ(reals("R_out").size(), 1u);
}

TEST_F(MakePCA, SelectedRowsAndPrefix) {
  run("make pca t 1 name=\"F\" select={2,5}\n");
  EXPECT_EQ(reported.find("Error>"), std::string::npos) << reported;
  std::vector<double> f1 = reals("t.F1");
  ASSERT_EQ(f1.size(), 8u);
  EXPECT_FALSE(known("t.PC1"));
  // Two rows: unit scores of +-1/sqrt(2) in rows 2 and 5 only.
  for (int r = 0; r < 8; r++) {
    if (r == 1 || r == 4) {
      EXPECT_NEAR(std::fabs(f1[r]), std::sqrt(0.5), 1e-9) << r;
    } else {
      EXPECT_EQ(f1[r], 0.0) << r;
    }
  }
  EXPECT_NEAR(f1[1], -f1[4], 1e-12);
}

TEST_F(MakePCA, KernelDensityOfTheThreeRowExample) {
  ASSERT_NE(csvTable("t3", "a\n1\n2\n3\n"), nullptr);
  matrix("M_m", 3, 3, {0, 0.5f, 2, 0.5f, 0, 2, 2, 2, 0});
  run("make weight t3 M_m \"kde\"\n");
  std::vector<double> w = reals("t3.W");
  ASSERT_EQ(w.size(), 3u) << reported;
  EXPECT_NEAR(w[0], 0.5, 1e-12);
  EXPECT_NEAR(w[1], 0.5, 1e-12);
  EXPECT_NEAR(w[2], 1.0 / 3, 1e-12);
  // h = 0.5: the pair at 0.5 no longer counts, each row only itself.
  run("make weight t3 M_m \"kde,0.5\" name=\"W\"\n");
  w = reals("t3.W");
  for (double v : w) EXPECT_NEAR(v, 1 / 1.5, 1e-12);
  EXPECT_FALSE(known("t3.W_1"));
}

TEST_F(MakePCA, WeightsOfColumnsAreThePeersDensity) {
  run("make weight t column={\"a\" \"b\" \"c\" \"d\"} \"kde,100\" name=\"wq\"\n");
  std::vector<double> w = reals("t.wq");
  ASSERT_EQ(w.size(), 8u) << reported;
  for (int r = 0; r < 8; r++) EXPECT_NEAR(w[r], kWeights[r], 1e-9) << r;
  // name= of an existing real column writes into it.
  run("make weight t column={\"a\" \"b\" \"c\" \"d\"} \"kde,100\" name=\"wq\"\n");
  EXPECT_FALSE(known("t.wq_1"));
  EXPECT_NEAR(reals("t.wq")[0], kWeights[0], 1e-9);
}

TEST_F(MakePCA, WeightRefusals) {
  ASSERT_NE(csvTable("q", "x\n1\n2\n3\n4\n"), nullptr);
  matrix("M_b", 4, 5, std::vector<float>(20, 1.f));
  matrix("M_s", 4, 4, std::vector<float>(16, 1.f));
  struct {
    const char* line;
    const char* reported;
  } cases[] = {
      {"make weight\n", " [3911] table required. Syntax: \n make weight <T>"},
      {"make weight q\n", " [4002] distance matrix not specified. Syntax:"},
      {"make weight q M_b\n", " [4003] distance matrix has wrong size [4,5] vs. [4,4]"},
      {"make weight q M_s \"KDE\"\n", "[4004] unknown density type 'KDE'. Syntax:"},
      {"make weight q column={\"nope\"}\n", " no data available.\n"},
      // A bandwidth that is not positive would give infinite weights.
      {"make weight q M_s \"kde,0\"\n", "'kde,0'"},
      {"make weight q M_s \"kde,-1\"\n", "'kde,-1'"},
  };
  for (auto& c : cases) {
    run(c.line);
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.line << reported;
  }
}

TEST_F(MakePCA, ScoreWeightsSkipPairsWithoutScale) {
  // Without score statistics the threshold is 0: self scores of 0 give no
  // pair a scale and every weight stays at its start, never inf or NaN.
  ASSERT_NE(csvTable("q", "x\n1\n2\n3\n4\n"), nullptr);
  matrix("M_z", 4, 4, {0, 5, 5, 5, 5, 0, 5, 5, 5, 5, 0, 5, 5, 5, 5, 0});
  run("make weight q M_z \"experiment_with_score\"\n");
  std::vector<double> w = reals("q.W");
  ASSERT_EQ(w.size(), 4u) << reported;
  for (double v : w) EXPECT_DOUBLE_EQ(v, 1e-5 / 4);
}

TEST(PointDensity, TriangularKernelOverDistances) {
  float r0[] = {0, 1, 3}, r1[] = {1, 0, 0.5f}, r2[] = {3, 0.5f, 0};
  float* rows[] = {r0, r1, r2};
  NumVector<double> w = SVM::NaiveDensity::calcPointDensityByDistanceMatrix(3, rows, 2.0);
  ASSERT_EQ(w.size(), 3);
  EXPECT_NEAR(w[0], (1 + 0.5) / 6, 1e-12);
  EXPECT_NEAR(w[1], (0.5 + 1 + 0.75) / 6, 1e-12);
  EXPECT_NEAR(w[2], (0.75 + 1) / 6, 1e-12);
  EXPECT_EQ(SVM::NaiveDensity::calcPointDensityByDistanceMatrix(0, rows, 1.0).size(), 0);
}

}  // namespace makepca_test
