// Tests of the scan kernels of the database search: hit records against a
// full-matrix reference of the recurrences on random inputs for every
// alignment method and gap setting, hand cases per recurrence family, the
// frame diagonal, ties, statistics sums, significance, coverage, the
// weighted kernel, and the vector lanes of the first pass against the
// scalar pass, bit for bit.
#include "engine/sequence/align/profscan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/sequence/align/profscan_simd.h"
#include "engine/sequence/analysis/dbscan.h"  // S_DBHIT
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/sequence/analysis/dbscanfixture.h"  // realEntries
#include "tests/engine/testscript.h"

namespace profscan_test {

const double kInf = -1.7014117e38f;

std::string codes(const std::string& letters) {
  std::string c;
  for (char ch : letters) c.push_back(static_cast<char>(ch - 'A'));
  return c;
}

// A query profile: 27 rows of lj scores.
struct Profile {
  std::vector<std::vector<float>> v;
  std::vector<const float*> rows;
  explicit Profile(int lj) : v(27, std::vector<float>(lj, 0)) { point(); }
  void point() {
    rows.clear();
    for (auto& r : v) rows.push_back(r.data());
  }
  // match where the database code equals the query code, else other.
  static Profile identity(const std::string& query, float match, float other) {
    Profile p(static_cast<int>(query.size()));
    for (int c = 0; c < 27; c++)
      for (size_t j = 0; j < query.size(); j++) p.v[c][j] = query[j] == c ? match : other;
    return p;
  }
};

// A statistics row whose c9 ... c12 are a1, b1, a2, b2; the others are
// set apart so that reading the wrong ones shows.
S_CMMTPA statistics(double a1, double b1, double a2, double b2) {
  S_CMMTPA row = {};
  for (double& v : row.stat) v = 1000;
  row.stat[8] = a1, row.stat[9] = b1, row.stat[10] = a2, row.stat[11] = b2;
  return row;
}

struct Rec {
  int row = 0, col = 0, pairs = 0, ident = 0;
};

// The recurrences written out over full matrices, one record per state
// and cell, from the definition of the kernels' two passes.
struct Reference {
  double first = 0;  // score-only pass
  double best = kInf;
  Rec start;
  int endRow = -1, endCol = -1;
};

Reference reference(const std::string& a, const std::string& b, const Profile& p, const std::vector<double>& rowWeight,
                    int method, const std::vector<double>& g) {
  const int li = static_cast<int>(a.size()), lj = static_cast<int>(b.size());
  const int n = static_cast<int>(g.size());
  const double open = g[0], ext = n > 1 ? g[1] : 0, u2 = n == 4 ? g[3] : 0;
  const double open2 = n >= 3 ? open + (ext - u2) * (g[2] - 1) : 0;
  const bool local = method != 4 && method != 5, frame = method == 3;
  const int family = n >= 3 ? 2 : (method == 1 || method == 5) ? 1 : 0;  // affine, one, two pieces
  auto s = [&](int i, int j) { return static_cast<double>(p.v[a[i]][j] * static_cast<float>(rowWeight[i])); };
  auto same = [&](int i, int j) { return a[i] == b[j] ? 1 : 0; };
  using M = std::vector<std::vector<double>>;
  using R = std::vector<std::vector<Rec>>;
  M H(li, std::vector<double>(lj)), A = H, B = H;  // A: G1 or vertical E; B: G2 or horizontal F
  R RH(li, std::vector<Rec>(lj)), RA = RH, RB = RH;
  Reference out;
  out.first = local ? kInf : 0;
  for (int i = 0; i < li; i++)
    for (int j = 0; j < lj; j++) {
      if (i == 0 || j == 0) {
        const int k = i == 0 ? j : i;
        H[i][j] = local ? std::max(0.0, s(i, j)) : s(i, j);
        A[i][j] = local ? kInf : -(open - ext) - k * ext;
        B[i][j] = local ? kInf : family == 2 ? -(open2 - u2) - k * u2 : -(open - ext) - k * ext;
        RH[i][j] = {i, j, 0, same(i, j)};
        RA[i][j] = RB[i][j] = Rec();
        continue;
      }
      const double dg = (frame ? (j >= 3 ? H[i - 1][j - 3] : kInf) : H[i - 1][j - 1]) + s(i, j);
      Rec dr = frame ? (j >= 3 ? RH[i - 1][j - 3] : Rec()) : RH[i - 1][j - 1];
      // A floored cell holds no path: the step starts a new one here.
      if (dr.pairs < 0)
        dr = {i, j, 0, same(i, j)};
      else
        dr.pairs++, dr.ident += same(i, j);
      double h;
      Rec m;
      if (family == 0) {
        const double eo = H[i - 1][j] - open, ee = A[i - 1][j] - ext;
        A[i][j] = std::max(eo, ee);
        RA[i][j] = eo >= ee ? RH[i - 1][j] : RA[i - 1][j];
        const double fo = H[i][j - 1] - open, fe = B[i][j - 1] - ext;
        B[i][j] = std::max(fo, fe);
        RB[i][j] = fo >= fe ? RH[i][j - 1] : RB[i][j - 1];
        h = std::max({dg, A[i][j], B[i][j]});
        m = A[i][j] > dg && A[i][j] > B[i][j] ? RA[i][j] : B[i][j] > dg ? RB[i][j] : dr;
      } else {
        // Opening neighbour: left, diagonal if strictly larger, up if
        // strictly larger.
        int ni = i, nj = j - 1;
        double nv = H[i][j - 1];
        if (H[i - 1][j - 1] > nv) nv = H[i - 1][j - 1], ni = i - 1, nj = j - 1;
        if (H[i - 1][j] > nv) nv = H[i - 1][j], ni = i - 1, nj = j;
        auto gap = [&](M& G, R& RG, double o, double e) {
          int pi = i, pj = j - 1;
          if (G[i - 1][j - 1] > G[pi][pj]) pi = i - 1, pj = j - 1;
          if (G[i - 1][j] > G[pi][pj]) pi = i - 1, pj = j;
          const double xo = nv - o, xe = G[pi][pj] - e;
          G[i][j] = std::max(xo, xe);
          RG[i][j] = xo >= xe ? RH[ni][nj] : RG[pi][pj];
        };
        gap(A, RA, open, ext);
        if (family == 2) gap(B, RB, open2, u2);
        if (family == 2) {
          h = std::max({dg, A[i][j], B[i][j]});
          m = A[i][j] > dg && A[i][j] > B[i][j] ? RA[i][j] : B[i][j] > dg ? RB[i][j] : dr;
        } else {
          h = std::max(dg, A[i][j]);
          m = A[i][j] > dg ? RA[i][j] : dr;
        }
      }
      if (local && h < 0) {
        h = 0;
        m = {i, j, -1, 0};
      } else if (h >= out.best) {
        out.best = h, out.start = m, out.endRow = i, out.endCol = j;
      }
      H[i][j] = h;
      RH[i][j] = m;
      out.first = std::max(out.first, h);
    }
  return out;
}

struct Call {
  int ok = 0;
  S_DBHIT hit;
  std::string printed;
};

// A scalar call and its statistics sums, kept for the next lane setting.
struct Scalar {
  bool made = false;
  Call call;
  double sums[6] = {0, 0, 0, 0, 0, 0};
};

class ProfScanTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    testscript::ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    savedIdentity = sh->cmIdentity;
    sh->cmIdentity = 1;
    setScanStatistics(nullptr);
    savedLanes = profscan_simd::useLanes(-1);
  }
  void TearDown() override {
    profscan_simd::useLanes(savedLanes);
    setScanStatistics(nullptr);
    if (sh) sh->cmIdentity = savedIdentity;
    testscript::ScriptTest::TearDown();
  }
  void gaps(const std::vector<double>& g) {
    std::string text = "gapFunction = {";
    for (size_t k = 0; k < g.size(); k++) text += (k ? ", " : "") + std::to_string(g[k]);
    run((text + "}\n").c_str());
  }
  void choose(const char* setting, int value) {
    S_VAPREF* p = static_cast<S_VAPREF*>(settingRecord(setting, WD_PREFERENCE));
    ASSERT_NE(p, nullptr) << setting;
    p->current = value;
  }
  // Everything through: no significance or coverage test can refuse.
  void permissive() {
    setSettingReal("alignOldStatWeight", 0);
    setSettingReal("alignMinCoverage", 0);
  }
  // One kernel call with buffers of exactly the sizes the search gives.
  Call scan(const std::string& db, const std::string& query, const Profile& p, double threshold = -1e30,
            const std::string* weightCodes = nullptr, const float* factor = nullptr) {
    const int li = static_cast<int>(db.size()), lj = static_cast<int>(query.size());
    std::vector<float> dp(3 * static_cast<size_t>(lj));
    std::vector<numt_t> trk(3 * static_cast<size_t>(lj) + 12);
    Call c;
    std::memset(&c.hit, 0, sizeof c.hit);
    testshell::drain(out);
    c.ok = weightCodes ? NW_paalsepfnA(db.data(), query.data(), li, lj, &c.hit, dp.data(), threshold, trk.data(),
                                       p.rows.data(), stat, weightCodes->data(), factor)
                       : NW_paalsepfn(db.data(), query.data(), li, lj, &c.hit, dp.data(), threshold, trk.data(),
                                      p.rows.data(), stat);
    c.printed = testshell::drain(out);
    return c;
  }
  // The same call through the scalar pass and through the given lanes:
  // hit, decision, statistics sums and printed text must be identical.
  // kept: the scalar call and sums of the same inputs from an earlier lane
  // setting, or an empty record that receives them.
  void sameAsScalar(int lanes, const std::string& db, const std::string& query, const Profile& p,
                    const std::string& what, const std::string* weightCodes = nullptr, const float* factor = nullptr,
                    double threshold = -1e30, Scalar* kept = nullptr) {
    double sums[2][6];
    Call c[2];
    for (int k = 0; k < 2; k++) {
      if (k == 0 && kept && kept->made) {
        c[0] = kept->call;
        std::memcpy(sums[0], kept->sums, sizeof sums[0]);
        continue;
      }
      profscan_simd::useLanes(k ? lanes : 0);
      std::fill(stat, stat + 6, 0.0);
      c[k] = scan(db, query, p, threshold, weightCodes, factor);
      std::memcpy(sums[k], stat, sizeof stat);
      if (k == 0 && kept) {
        kept->call = c[0];
        std::memcpy(kept->sums, sums[0], sizeof sums[0]);
        kept->made = true;
      }
    }
    const std::string at = what + " lanes " + std::to_string(lanes) + " " + std::to_string(db.size()) + "x" +
                           std::to_string(query.size());
    ASSERT_EQ(c[1].ok, c[0].ok) << at;
    EXPECT_EQ(std::memcmp(&c[1].hit, &c[0].hit, sizeof c[0].hit), 0) << at << " SC " << c[1].hit.SC << " vs "
                                                                       << c[0].hit.SC;
    EXPECT_EQ(std::memcmp(sums[1], sums[0], sizeof sums[0]), 0) << at << " first " << sums[1][4] << " vs "
                                                                << sums[0][4];
    EXPECT_EQ(c[1].printed, c[0].printed) << at;
  }
  double stat[6] = {0, 0, 0, 0, 0, 0};
  double savedIdentity = 0;
  int savedLanes = 0;
};

// Random sequences and profiles: the hit equals the reference's best cell
// and its path record, the two passes agree (no ATTENTION line) except for
// the unfloored methods over all-negative cells, and the statistics sum
// the first-pass scores.
TEST_F(ProfScanTest, EveryMethodAndGapSettingMatchesTheReference) {
  permissive();
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> len(1, 40), code(0, 4), score(-4, 5);
  const std::vector<std::vector<double>> settings = {{3}, {3, 1}, {2.5, 0.5}, {3, 1, 3}, {3, 1, 2, 0.5}};
  for (const auto& g : settings) {
    gaps(g);
    for (int method = 0; method < 8; method++) {
      choose("alignMethod", method);
      for (int round = 0; round < 25; round++) {
        std::string a(len(rng), 0), b(len(rng), 0);
        for (auto& ch : a) ch = static_cast<char>(code(rng));
        for (auto& ch : b) ch = static_cast<char>(code(rng));
        Profile p(static_cast<int>(b.size()));
        for (auto& row : p.v)
          for (auto& v : row) v = static_cast<float>(score(rng));
        Reference r = reference(a, b, p, std::vector<double>(a.size(), 1), method, g);
        const double before = stat[4];
        Call c = scan(a, b, p);
        const std::string what = "gaps " + std::to_string(g.size()) + " method " + std::to_string(method) +
                                 " round " + std::to_string(round) + " " + std::to_string(a.size()) + "x" +
                                 std::to_string(b.size());
        const bool local = method != 4 && method != 5;
        const bool hit = (!local || r.first > 0) && a.size() > 1 && b.size() > 1;
        ASSERT_EQ(c.ok, hit ? 1 : 0) << what;
        EXPECT_EQ(stat[4] - before, local && r.first <= 0 ? 0 : r.first) << what;
        if (!hit) continue;
        // Only the unfloored methods, whose first pass starts at 0, can
        // disagree: when every cell is negative.
        const bool differ = r.best != r.first;
        EXPECT_EQ(differ, !local && r.best < 0) << what;
        EXPECT_EQ(c.printed.find("ATTENTION") != std::string::npos, differ) << what << c.printed;
        EXPECT_EQ(c.hit.SC, static_cast<float>(r.best)) << what;
        EXPECT_EQ(c.hit.MI, r.start.row + 1) << what;
        EXPECT_EQ(c.hit.QMI, r.start.col + 1) << what;
        EXPECT_EQ(c.hit.MX, r.endRow + 1) << what;
        EXPECT_EQ(c.hit.QMX, r.endCol + 1) << what;
        const int L = static_cast<int>(std::min(a.size(), b.size()));
        EXPECT_FLOAT_EQ(c.hit.Ident, static_cast<float>(r.start.ident * 100.0 / L)) << what;
        EXPECT_FLOAT_EQ(c.hit.H, static_cast<float>((r.start.pairs + 1.0) / a.size())) << what;
        if (HasFailure()) return;
      }
    }
  }
}

// One hand case per recurrence family, worked out on paper: match 4,
// mismatch -4, opening 3, slope 1 (second piece: opening 4, slope 0).
TEST_F(ProfScanTest, HandCasesPerFamily) {
  permissive();
  struct Case {
    const char* what;
    int method;
    std::vector<double> gaps;
    const char *db, *query;
    float score;
    int QMI, QMX, MI, MX;
    float ident;
  } cases[] = {
      // Diagonal only: row 0 counts its identity, three steps add three.
      {"affine, diagonal", 6, {3, 1}, "ACDE", "ACDE", 16, 1, 4, 1, 4, 100},
      // One horizontal gap over G.
      {"affine, one gap", 0, {3, 1}, "ACDE", "ACGDE", 13, 1, 5, 1, 4, 100},
      // W against G: the affine path takes the mismatch ...
      {"affine, mismatch", 0, {3, 1}, "ACWDE", "ACGDE", 12, 1, 5, 1, 5, 80},
      // ... the gap region skips both residues for one opening.
      {"one piece skips both", 1, {3, 1}, "ACWDE", "ACGDE", 13, 1, 5, 1, 5, 80},
      // Three skipped residues: 3 + 2 as one piece, 4 on the flat second.
      {"one piece, long gap", 1, {3, 1}, "ACDE", "ACGGGDE", 11, 1, 7, 1, 4, 100},
      {"two pieces, long gap", 6, {3, 1, 2, 0}, "ACDE", "ACGGGDE", 12, 1, 7, 1, 4, 100},
      // A local path that starts inside the matrix starts at its first
      // pair, not at the floored cell before it.
      {"affine, inner start", 0, {3, 1}, "DDDDDDDDDACEFDDD", "WWACEFWW", 16, 3, 6, 10, 13, 50},
      {"one piece, inner start", 1, {3, 1}, "DDDDDDDDDACEFDDD", "WWACEFWW", 16, 3, 6, 10, 13, 50},
      {"two pieces, inner start", 6, {3, 1, 2, 0}, "DDDDDDDDDACEFDDD", "WWACEFWW", 16, 3, 6, 10, 13, 50},
  };
  for (const Case& k : cases) {
    gaps(k.gaps);
    choose("alignMethod", k.method);
    const std::string a = codes(k.db), b = codes(k.query);
    Profile p = Profile::identity(b, 4, -4);
    Call c = scan(a, b, p);
    ASSERT_EQ(c.ok, 1) << k.what;
    EXPECT_EQ(c.hit.SC, k.score) << k.what;
    EXPECT_EQ(c.hit.QMI, k.QMI) << k.what;
    EXPECT_EQ(c.hit.QMX, k.QMX) << k.what;
    EXPECT_EQ(c.hit.MI, k.MI) << k.what;
    EXPECT_EQ(c.hit.MX, k.MX) << k.what;
    EXPECT_FLOAT_EQ(c.hit.Ident, k.ident) << k.what;
    Reference r = reference(a, b, p, std::vector<double>(a.size(), 1), k.method, k.gaps);
    EXPECT_EQ(r.best, k.score) << k.what;
    // Costs are in units of the matrix's mean identity score; the
    // breakpoint is a length and stays.
    std::vector<double> half = k.gaps;
    for (size_t v = 0; v < half.size(); v++)
      if (v != 2) half[v] /= 2;
    gaps(half);
    sh->cmIdentity = 2;
    c = scan(a, b, p);
    sh->cmIdentity = 1;
    ASSERT_EQ(c.ok, 1) << k.what;
    EXPECT_EQ(c.hit.SC, k.score) << k.what << " (identity 2)";
  }
}

// The frame method steps three query positions per database residue.
TEST_F(ProfScanTest, FrameDiagonalReachesThreeColumnsBack) {
  permissive();
  const std::string a = codes("ACD"), b = codes("AKKCKKD");
  Profile p(7);
  for (auto& row : p.v) std::fill(row.begin(), row.end(), -5.0f);
  p.v[0][0] = p.v[2][3] = p.v[3][6] = 5;
  for (const std::vector<double>& g : {std::vector<double>{3, 1}, std::vector<double>{3, 1, 2, 0}}) {
    gaps(g);
    choose("alignMethod", 3);
    Call c = scan(a, b, p);
    ASSERT_EQ(c.ok, 1) << g.size();
    EXPECT_EQ(c.hit.SC, 15) << g.size();
    EXPECT_EQ(c.hit.QMI, 1);
    EXPECT_EQ(c.hit.QMX, 7);
    EXPECT_EQ(c.hit.MI, 1);
    EXPECT_EQ(c.hit.MX, 3);
    EXPECT_FLOAT_EQ(c.hit.Ident, 100);  // three identities over L = 3
    EXPECT_FLOAT_EQ(c.hit.H, 1);        // two steps plus one over 3
    // The plain diagonal cannot chain the three scores.
    choose("alignMethod", 0);
    c = scan(a, b, p);
    Reference r = reference(a, b, p, std::vector<double>(a.size(), 1), 0, g);
    ASSERT_EQ(c.ok, 1);
    EXPECT_EQ(c.hit.SC, r.best);
    EXPECT_LT(c.hit.SC, 10);
  }
}

// Equal best cells: the last in row order gives the reported end.
TEST_F(ProfScanTest, TiesTakeTheLastMaximalCell) {
  permissive();
  gaps({10, 1});
  choose("alignMethod", 6);
  struct Case {
    const char *db, *query;
    int QMI, QMX, MI, MX;
  } cases[] = {
      {"AAXAA", "AA", 1, 2, 4, 5},  // (1, 1) and (4, 1): later row
      {"AA", "AAXAA", 4, 5, 1, 2},  // (1, 1) and (1, 4): later column
  };
  for (const Case& k : cases) {
    const std::string a = codes(k.db), b = codes(k.query);
    Call c = scan(a, b, Profile::identity(b, 2, -5));
    ASSERT_EQ(c.ok, 1) << k.db;
    EXPECT_EQ(c.hit.SC, 4) << k.db;
    EXPECT_EQ(c.hit.QMI, k.QMI) << k.db;
    EXPECT_EQ(c.hit.QMX, k.QMX) << k.db;
    EXPECT_EQ(c.hit.MI, k.MI) << k.db;
    EXPECT_EQ(c.hit.MX, k.MX) << k.db;
  }
}

TEST_F(ProfScanTest, StatisticsAndEmptyOrScorelessSequences) {
  permissive();
  gaps({3, 1});
  choose("alignMethod", 0);
  const std::string q = codes("ACDE");
  Profile p = Profile::identity(q, 4, -4);
  // Empty sequences: nothing counted, the hit untouched.
  for (const auto& in : {std::make_pair(std::string(), q), std::make_pair(q, std::string())}) {
    Call c = scan(in.first, in.second, p);
    EXPECT_EQ(c.ok, 0);
    EXPECT_EQ(c.hit.SC, 0);
    for (double v : stat) EXPECT_EQ(v, 0);
  }
  // No positive cell: only the counts.
  Profile negative = Profile::identity(q, -1, -1);
  Call c = scan(codes("ACDEF"), q, negative);
  EXPECT_EQ(c.ok, 0);
  const double counts[6] = {1.0 / 4, 1, 0, 4, 0, 0};
  for (int k = 0; k < 6; k++) EXPECT_DOUBLE_EQ(stat[k], counts[k]) << k;
  // A hit completes the sums: score 16 over L = 4.
  c = scan(codes("ACDEF"), q, p);
  EXPECT_EQ(c.ok, 1);
  const double sums[6] = {2.0 / 4, 2, 16.0 / 4, 8, 16, 16.0 * 16 / 4};
  for (int k = 0; k < 6; k++) EXPECT_DOUBLE_EQ(stat[k], sums[k]) << k;
  // One residue: no cell past row and column 0, so only the counts.
  c = scan(codes("A"), q, p);
  EXPECT_EQ(c.ok, 0);
  EXPECT_DOUBLE_EQ(stat[1], 3);
  EXPECT_DOUBLE_EQ(stat[4], 16);
}

// Methods 4 and 5 are not floored: their first pass starts at 0, so an
// all-negative matrix gives two different best scores, the warning line,
// and still a hit.
TEST_F(ProfScanTest, UnflooredMethodsReportDifferingPasses) {
  permissive();
  gaps({3, 1});
  const std::string a = codes("AA");
  Profile p = Profile::identity(a, -1, -1);
  for (int method : {4, 5}) {
    choose("alignMethod", method);
    const double counted = stat[1];
    Call c = scan(a, a, p);
    ASSERT_EQ(c.ok, 1) << method;
    EXPECT_EQ(c.printed, "\rATTENTION: li=2 lj=2 [1 2 over=2] bescO=0 besc=-2 d=2\n") << method;
    EXPECT_EQ(c.hit.SC, -2);
    EXPECT_FLOAT_EQ(c.hit.pP, (0 - 2) * 100 / 2.0f);  // from the first pass
    EXPECT_FLOAT_EQ(c.hit.Ident, 100);
    EXPECT_EQ(stat[1], counted + 1);
  }
  // One residue: score 0, nothing to track.
  choose("alignMethod", 4);
  Call c = scan(codes("A"), a, p);
  EXPECT_EQ(c.ok, 0);
  EXPECT_EQ(c.printed, "");
}

TEST_F(ProfScanTest, SignificanceAndThreshold) {
  permissive();
  gaps({3, 1});
  choose("alignMethod", 0);
  const std::string q = codes("ACDE");
  Profile p = Profile::identity(q, 4, -4);  // score 16, L 4
  Call c = scan(codes("ACDE"), q, p, 0);
  ASSERT_EQ(c.ok, 1);
  EXPECT_FLOAT_EQ(c.hit.pP, (16 - 2) * 100 / 4.0f);
  // Above the threshold only: refused, the score already written.
  c = scan(codes("ACDE"), q, p, 351);
  EXPECT_EQ(c.ok, 0);
  EXPECT_EQ(c.hit.SC, 16);
  // Weighted statistics: expected 1 + 0.5 L, spread 2.
  setSettingReal("alignOldStatWeight", 1);
  S_CMMTPA row = statistics(1, 0.5, 2, 0);
  setScanStatistics(&row);
  EXPECT_EQ(scanStatistics(), &row);
  const double z = (16 - 3) / 2.0;
  const double expected = -std::log10(1 - std::exp(-std::exp(-1.618 * z)));
  c = scan(codes("ACDE"), q, p, 0);
  ASSERT_EQ(c.ok, 1);
  EXPECT_FLOAT_EQ(c.hit.pP, static_cast<float>(expected));
  // Far below the expectation the transform gives 0.
  S_CMMTPA high = statistics(100, 0, 2, 0);
  setScanStatistics(&high);
  c = scan(codes("ACDE"), q, p, 0);
  ASSERT_EQ(c.ok, 1);
  EXPECT_EQ(c.hit.pP, 0);
  // A very strong hit stays finite.
  S_CMMTPA strong = statistics(0, 0, 0.01, 0);
  setScanStatistics(&strong);
  c = scan(codes("ACDE"), q, p, 0);
  ASSERT_EQ(c.ok, 1);
  EXPECT_TRUE(std::isfinite(c.hit.pP));
  EXPECT_NEAR(c.hit.pP, 1.618 * 1600 / std::log(10.0), 1);
  // No spread: significance 0 rather than a division by zero.
  for (double a2 : {0.0, -8.0}) {
    S_CMMTPA flat = statistics(0, 0, a2, 0);
    setScanStatistics(&flat);
    c = scan(codes("ACDE"), q, p, 0);
    ASSERT_EQ(c.ok, 1) << a2;
    EXPECT_EQ(c.hit.pP, 0) << a2;
  }
  // No statistics: significance 0, refused by a positive threshold.
  setScanStatistics(nullptr);
  c = scan(codes("ACDE"), q, p, 1);
  EXPECT_EQ(c.ok, 0);
}

// A two-residue match (over = 2) measured against the reference length
// of alignMinMethod, database 4 residues, query 10.
TEST_F(ProfScanTest, CoverageAgainstTheReferenceLength) {
  setSettingReal("alignOldStatWeight", 0);
  gaps({10, 1});
  choose("alignMethod", 0);
  const std::string a = codes("AAKL"), b = codes("AARSTVWYCD");
  Profile p = Profile::identity(b, 2, -5);
  struct Case {
    int minMethod;  // query, database, min.length, both
    double coverage;
    int ok;
  } cases[] = {{2, 0.5, 1}, {0, 0.5, 0}, {1, 0.5, 1}, {3, 0.5, 0}, {0, 0.2, 1}, {2, 0.51, 0}};
  for (const Case& k : cases) {
    choose("alignMinMethod", k.minMethod);
    setSettingReal("alignMinCoverage", k.coverage);
    Call c = scan(a, b, p);
    EXPECT_EQ(c.ok, k.ok) << k.minMethod << " " << k.coverage;
    if (c.ok) {
      EXPECT_FLOAT_EQ(c.hit.H, 2 / 4.0f);
      EXPECT_FLOAT_EQ(c.hit.LN, static_cast<float>(std::log(10.0) / std::log(4.0)));
      EXPECT_EQ(c.hit.LMIN, 4);
    }
  }
}

// Factors all 1 give the unweighted hit; other factors scale each row's
// scores, as the reference with row weights shows.
TEST_F(ProfScanTest, WeightedKernel) {
  permissive();
  std::mt19937 rng(9);
  std::uniform_int_distribution<int> len(2, 30), code(0, 4), score(-4, 5), acc(33, 40);
  const float factors[8] = {1, 0.5f, 2, 1.5f, 0.25f, 1, 3, 0.75f};
  std::vector<float> ones(256, 1.0f), table(256, 1.0f);
  for (int k = 0; k < 8; k++) table[33 + k] = factors[k];
  for (const std::vector<double>& g : {std::vector<double>{3, 1}, std::vector<double>{3, 1, 2, 0.5}})
    for (int method : {0, 1, 3, 4}) {
      gaps(g);
      choose("alignMethod", method);
      for (int round = 0; round < 15; round++) {
        std::string a(len(rng), 0), b(len(rng), 0), w(a.size(), 0);
        for (auto& ch : a) ch = static_cast<char>(code(rng));
        for (auto& ch : b) ch = static_cast<char>(code(rng));
        for (auto& ch : w) ch = static_cast<char>(acc(rng));
        Profile p(static_cast<int>(b.size()));
        for (auto& row : p.v)
          for (auto& v : row) v = static_cast<float>(score(rng));
        Call plain = scan(a, b, p), same = scan(a, b, p, -1e30, &w, ones.data());
        ASSERT_EQ(plain.ok, same.ok);
        EXPECT_EQ(std::memcmp(&plain.hit, &same.hit, sizeof plain.hit), 0);
        std::vector<double> rowWeight;
        for (char ch : w) rowWeight.push_back(factors[ch - 33]);
        Reference r = reference(a, b, p, rowWeight, method, g);
        Call weighted = scan(a, b, p, -1e30, &w, table.data());
        if (!weighted.ok) continue;
        EXPECT_FLOAT_EQ(weighted.hit.SC, static_cast<float>(r.best)) << method << " " << round;
        EXPECT_EQ(weighted.hit.MX, r.endRow + 1);
        EXPECT_EQ(weighted.hit.QMX, r.endCol + 1);
        EXPECT_EQ(weighted.hit.MI, r.start.row + 1);
        EXPECT_EQ(weighted.printed.find("ATTENTION") != std::string::npos, r.best != r.first);
      }
    }
}

// The lanes the processor has: AVX2 (2) where it has it, SSE2 (1).
std::vector<int> laneSettings() {
  const int widest = profscan_simd::useLanes(-1);
  std::vector<int> out;
  for (int k = widest; k >= 1; k--) out.push_back(k);
  return out;
}

// Random entries and scores of no simple form (fractions, some -0) under
// every method and gap setting: negative costs and an opening below the
// slope take the masked lanes; lengths from 1 to 90 cover the scalar
// fallback, partial bands and queries shorter than a band's skew. Each
// entry is also weighted by factors that include zero and negative ones
// (an accessibility function may give them), which must not lift the
// lanes outside the matrix.
TEST_F(ProfScanTest, VectorLanesGiveTheScalarResultsOnRandomEntries) {
  permissive();
  std::mt19937 rng(17);
  std::uniform_int_distribution<int> len(1, 90), code(0, 19), score(-40, 50), zero(0, 30), byte(0, 255);
  std::vector<float> factor(256);
  const float factors[6] = {-1, -0.25f, 0, 0.5f, 1, 1.75f};
  for (int k = 0; k < 256; k++) factor[k] = factors[k % 6];
  const std::vector<std::vector<double>> settings = {{3},           {2.4, 0.15},       {3, 1},       {1, 2},
                                                     {-0.5, 0.2},   {3, 1, 3},         {3, 1, 2, 0.5},
                                                     {2, 0.5, 4, 1.5}};
  for (int lanes : laneSettings())
    for (const auto& g : settings) {
      gaps(g);
      for (int method = 0; method < 8; method++) {
        choose("alignMethod", method);
        for (int round = 0; round < 6; round++) {
          std::string a(len(rng), 0), b(len(rng), 0);
          for (auto& ch : a) ch = static_cast<char>(code(rng));
          for (auto& ch : b) ch = static_cast<char>(code(rng));
          Profile p(static_cast<int>(b.size()));
          for (auto& row : p.v)
            for (auto& v : row) v = zero(rng) == 0 ? -0.0f : static_cast<float>(score(rng)) * 0.137f;
          const std::string what = "gaps " + std::to_string(g.size()) + " " + std::to_string(g[0]) + " method " +
                                   std::to_string(method) + " round " + std::to_string(round);
          sameAsScalar(lanes, a, b, p, what);
          std::string w(a.size(), 0);
          for (auto& ch : w) ch = static_cast<char>(byte(rng));
          sameAsScalar(lanes, a, b, p, what + " weighted", &w, factor.data());
          if (HasFailure()) return;
        }
      }
    }
}

// The 188 real entries against a globin scored by the comparison
// matrix, under the default gap costs and two-piece gaps, and with rows
// weighted by accessibility-like factors. Past the default method the
// threshold stops each call after the first pass (the score and sums
// still compared), which keeps the test short.
TEST_F(ProfScanTest, VectorLanesGiveTheScalarResultsOnRealEntries) {
  REQUIRE_REAL_ENTRIES();
  permissive();
  run("read comp_matrix\n");
  ASSERT_GE(sh->ncmmt, 1);
  const std::vector<dbscanfixture::Entry>& entries = dbscanfixture::realEntries();
  auto codesOf = [](const std::string& letters) {
    std::string c;
    for (char ch : letters) c.push_back(static_cast<char>(residueCode(static_cast<unsigned char>(ch))));
    return c;
  };
  std::string query;
  for (const auto& e : entries)
    if (e.id.find("HBB") != std::string::npos) query = codesOf(e.residues);
  ASSERT_FALSE(query.empty());
  Profile p(static_cast<int>(query.size()));
  for (int c = 0; c < 26; c++)
    for (size_t j = 0; j < query.size(); j++) p.v[c][j] = sh->cmmt[0]->m[static_cast<int>(query[j])][c];
  std::vector<float> factor(256);
  for (int k = 0; k < 256; k++) factor[k] = 0.55f + 0.0123f * static_cast<float>(k % 97);
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> acc(33, 127);
  // The unweighted scalar calls are the same for every lane setting; the
  // weights are drawn anew for each.
  std::vector<Scalar> unweighted(2 * 5 * entries.size());
  for (int lanes : laneSettings())
    for (const std::vector<double>& g : {std::vector<double>{2.4, 0.15}, std::vector<double>{3, 1, 2, 0.5}})
      for (int method : {0, 1, 3, 4, 6}) {
        gaps(g);
        choose("alignMethod", method);
        const int slot = method == 6 ? 4 : method == 4 ? 3 : method == 3 ? 2 : method;
        const size_t setting = (g.size() == 2 ? 0 : 5) + static_cast<size_t>(slot);
        for (size_t n = 0; n < entries.size(); n++) {
          const auto& e = entries[n];
          const std::string a = codesOf(e.residues);
          const std::string what = e.id + " gaps " + std::to_string(g.size()) + " method " + std::to_string(method);
          std::string w(a.size(), 0);
          for (auto& ch : w) ch = static_cast<char>(acc(rng));
          const double threshold = method == 0 ? -1e30 : 1e30;
          sameAsScalar(lanes, a, query, p, what, nullptr, nullptr, threshold,
                       &unweighted[setting * entries.size() + n]);
          sameAsScalar(lanes, a, query, p, what + " weighted", &w, factor.data(), threshold);
          if (HasFailure()) return;
        }
      }
}

}  // namespace profscan_test
