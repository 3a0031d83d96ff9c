// Tests of the database search's filter, its 16-bit and 8-bit stages:
// each one's best against the integer recurrence written out over full
// matrices (gap-heavy costs, opening equal to the extension, no
// extension, every query length across the stripes), the saturation
// limit, and the search's calls with and without the filter over the real
// entries, which must give the same decisions, hit records and sums while
// each stage's bound stays above every float score.
#include "engine/sequence/align/profscan16.h"
#include "engine/sequence/align/profscan8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/sequence/align/aligncodes.h"  // residueCode
#include "engine/sequence/align/profscan.h"
#include "engine/sequence/analysis/dbscan.h"  // S_DBHIT
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/sequence/analysis/dbscanfixture.h"  // realEntries
#include "tests/engine/testscript.h"

namespace profscan16_test {

// Profile rows of lj scores for 27 codes.
struct Profile {
  std::vector<std::vector<float>> v;
  std::vector<const float*> rows;
  explicit Profile(int lj) : v(27, std::vector<float>(static_cast<size_t>(lj), 0)) { point(); }
  void point() {
    rows.clear();
    for (auto& r : v) rows.push_back(r.data());
  }
};

// Local alignment with affine gaps over every cell, H floored at 0 and
// row and column -1 at 0, in the filter's units.
// lowest: the least unit score (lower ones are raised to it).
template <class Q>
int reference(const Q& q, const Profile& p, const std::string& a, double lowest) {
  const int li = static_cast<int>(a.size()), lj = q.lj;
  auto unit = [&](int i, int j) {
    const double v = std::ceil(static_cast<double>(p.v[static_cast<unsigned char>(a[i])][j]) * q.unit);
    return static_cast<int>(std::max(v, lowest));
  };
  const int minf = -(1 << 28);
  std::vector<int> H(static_cast<size_t>(lj) + 1, 0), E(static_cast<size_t>(lj) + 1, minf);
  int best = 0;
  for (int i = 0; i < li; i++) {
    int diag = 0, left = 0, F = minf;
    for (int j = 0; j < lj; j++) {
      const int up = H[j + 1];
      E[j + 1] = std::max(E[j + 1] - q.ext, up - q.open);
      F = std::max(F - q.ext, left - q.open);
      const int h = std::max({0, diag + unit(i, j), E[j + 1], F});
      diag = up, left = h;
      H[j + 1] = h;
      best = std::max(best, h);
    }
  }
  return best;
}

std::vector<int> laneWidths() {
  profscan16::Query probe;
  Profile one(1);
  std::vector<int> out;
  for (int w : {16, 8})
    if (profscan16::prepare(&probe, one.rows.data(), 27, 1, 1, 0, w) && probe.lanes == w) out.push_back(w);
  return out;
}

std::vector<int> narrowWidths() {
  profscan8::Query probe;
  Profile one(1);
  std::vector<int> out;
  for (int w : {32, 16})
    if (profscan8::prepare(&probe, one.rows.data(), 27, 1, 1, 0, w) && probe.lanes == w) out.push_back(w);
  return out;
}

class ProfScan16Test : public testscript::ScriptTest {
protected:
  void SetUp() override {
    testscript::ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    savedIdentity = sh->cmIdentity;
    sh->cmIdentity = 1;
    setScanStatistics(nullptr);
  }
  void TearDown() override {
    setScanStatistics(nullptr);
    if (sh) sh->cmIdentity = savedIdentity;
    testscript::ScriptTest::TearDown();
  }
  void gaps(double open, double ext) {
    run(("gapFunction = {" + std::to_string(open) + ", " + std::to_string(ext) + "}\n").c_str());
  }
  void choose(const char* setting, int value) {
    S_VAPREF* p = static_cast<S_VAPREF*>(settingRecord(setting, WD_PREFERENCE));
    ASSERT_NE(p, nullptr) << setting;
    p->current = value;
  }
  double savedIdentity = 0;
};

// Random entries and profiles against the written-out recurrence, for
// both lane widths: query lengths 1 to 80 cross every stripe count of
// both widths; costs from gap-heavy (openings below most matches, a
// small or no extension) to an opening equal to the extension.
TEST_F(ProfScan16Test, BestIsTheIntegerRecurrence) {
  std::mt19937 rng(29);
  std::uniform_int_distribution<int> len(1, 80), code(0, 19), score(-40, 50);
  const float costs[][2] = {{2.4f, 0.15f}, {0.3f, 0.02f}, {0.5f, 0}, {1.2f, 1.2f}, {0, 0}, {6, 2}, {0.9f, 0.45f}};
  for (int w : laneWidths())
    for (const auto& g : costs)
      for (int round = 0; round < 40; round++) {
        const int lj = len(rng);
        std::string a(static_cast<size_t>(len(rng)) * 2, 0);
        for (auto& ch : a) ch = static_cast<char>(code(rng));
        Profile p(lj);
        for (auto& row : p.v)
          for (auto& v : row) v = static_cast<float>(score(rng)) * 0.0731f;
        profscan16::Query q;
        ASSERT_EQ(profscan16::prepare(&q, p.rows.data(), 27, lj, g[0], g[1], w), 1);
        ASSERT_EQ(q.lanes, w);
        int b = -1;
        ASSERT_EQ(profscan16::best(q, reinterpret_cast<const unsigned char*>(a.data()), static_cast<int>(a.size()), &b),
                  1);
        EXPECT_EQ(b, reference(q, p, a, -32768)) << "lanes " << w << " costs " << g[0] << " " << g[1] << " round " << round
                                         << " " << a.size() << "x" << lj;
        if (HasFailure()) return;
      }
}

// The 8-bit stage the same way, against the recurrence on the scores
// raised to minus its bias; a best past the 8-bit limit gives none. A
// small extension its unit rounds to nothing makes no stage.
TEST_F(ProfScan16Test, NarrowBestIsTheIntegerRecurrence) {
  std::mt19937 rng(31);
  std::uniform_int_distribution<int> len(1, 80), code(0, 19), score(-40, 50), shift(0, 3);
  const float costs[][2] = {{2.4f, 0.15f}, {0.3f, 0.02f}, {0.5f, 0}, {1.2f, 1.2f}, {0, 0}, {6, 2}, {0.9f, 0.45f}};
  int exact = 0, saturated = 0;
  for (int w : narrowWidths())
    for (const auto& g : costs)
      for (int round = 0; round < 40; round++) {
        const int lj = len(rng);
        std::string a(static_cast<size_t>(len(rng)), 0);
        for (auto& ch : a) ch = static_cast<char>(code(rng));
        Profile p(lj);
        // Mostly mismatches, so that many bests stay below the limit.
        const int up = shift(rng) * 10;
        for (auto& row : p.v)
          for (auto& v : row) v = static_cast<float>(score(rng) - up) * 0.0731f;
        profscan8::Query q;
        const int made = profscan8::prepare(&q, p.rows.data(), 27, lj, g[0], g[1], w);
        const std::string at = "lanes " + std::to_string(w) + " costs " + std::to_string(g[0]) + " " +
                               std::to_string(g[1]) + " round " + std::to_string(round);
        if (g[1] > 0 && std::floor(g[1] * q.unit) < 1) {
          EXPECT_EQ(made, 0) << at;
          continue;
        }
        ASSERT_EQ(made, 1) << at;
        ASSERT_EQ(q.lanes, w);
        const int want = reference(q, p, a, -static_cast<double>(q.bias));
        int b = -1;
        if (profscan8::best(q, reinterpret_cast<const unsigned char*>(a.data()), static_cast<int>(a.size()), &b)) {
          EXPECT_EQ(b, want) << at;
          exact++;
        } else {
          EXPECT_GE(want + q.most, 255) << at;
          saturated++;
        }
        if (HasFailure()) return;
      }
  if (!narrowWidths().empty()) {
    EXPECT_GT(exact, 100);
    EXPECT_GT(saturated, 0);
  }
}

// A long run of the best score reaches the 16-bit limit: the lanes give
// no best; one stripe's worth less stays below it with the exact value.
// Profiles the lanes cannot bound (not a number, plus infinity) and costs
// out of order make no filter.
TEST_F(ProfScan16Test, SaturationAndInputsWithoutAFilter) {
  for (int w : laneWidths()) {
    Profile p(200);
    for (auto& row : p.v) std::fill(row.begin(), row.end(), -1.0f);
    for (int j = 0; j < 200; j++) p.v[0][j] = 1.0f;  // code 0 matches everywhere
    profscan16::Query q;
    ASSERT_EQ(profscan16::prepare(&q, p.rows.data(), 27, 200, 1, 0.5f, w), 1);
    ASSERT_EQ(q.top, 256);  // the unit puts the largest score at 256
    // Each row of code 0 adds 256 along the diagonal: 40 rows reach
    // 40 x 256 = 10240, 200 rows would pass 32767.
    std::string rows(40, 0);
    int b = 0;
    ASSERT_EQ(profscan16::best(q, reinterpret_cast<const unsigned char*>(rows.data()), 40, &b), 1);
    EXPECT_EQ(b, 40 * 256);
    std::string many(200, 0);
    EXPECT_EQ(profscan16::best(q, reinterpret_cast<const unsigned char*>(many.data()), 200, &b), 0) << w;
  }
  Profile p(5);
  profscan16::Query q;
  EXPECT_EQ(profscan16::prepare(&q, p.rows.data(), 27, 5, 1, 2), 0);  // extension above the opening
  EXPECT_EQ(q.ok, 0);
  EXPECT_EQ(profscan16::prepare(&q, p.rows.data(), 27, 5, 1, -0.5f), 0);
  p.v[3][2] = NAN;
  EXPECT_EQ(profscan16::prepare(&q, p.rows.data(), 27, 5, 1, 0), 0);
  p.v[3][2] = INFINITY;
  EXPECT_EQ(profscan16::prepare(&q, p.rows.data(), 27, 5, 1, 0), 0);
  // Minus infinity and the matrix's no-score value only score the least.
  p.v[3][2] = -INFINITY;
  p.v[4][1] = -4.2535293e37f;
  EXPECT_EQ(profscan16::prepare(&q, p.rows.data(), 27, 5, 1, 0), 1);
  // The 8-bit stage refuses the same inputs, and raises those scores to
  // its bias.
  if (narrowWidths().empty()) return;
  profscan8::Query n;
  EXPECT_EQ(profscan8::prepare(&n, p.rows.data(), 27, 5, 1, 0), 1);
  EXPECT_EQ(n.bias, 64);
  EXPECT_EQ(profscan8::prepare(&n, p.rows.data(), 27, 5, 1, 2), 0);
  EXPECT_EQ(n.ok, 0);
  p.v[3][2] = NAN;
  EXPECT_EQ(profscan8::prepare(&n, p.rows.data(), 27, 5, 1, 0), 0);
  p.v[3][2] = INFINITY;
  EXPECT_EQ(profscan8::prepare(&n, p.rows.data(), 27, 5, 1, 0), 0);
}

// The real entries against two queries scored by the comparison matrix
// (a globin, and the longest entry three times over, which is also added
// as an entry: its match with itself saturates the lanes), under the default costs and gap-heavy ones, local methods
// with affine gaps, statistics as the search has them and thresholds
// from none to above every hit: with the filter every call gives the
// decision, hit record and printed text it gives without, the sums of
// the lengths stay, and all sums stay when the search keeps statistics
// (alignOldStatWeight below 1). The filter's bound is at least the float
// score of every entry.
TEST_F(ProfScan16Test, FilteredSearchGivesTheSameHitsOnRealEntries) {
  REQUIRE_REAL_ENTRIES();
  run("read comp_matrix\n");
  ASSERT_GE(sh->ncmmt, 1);
  setSettingReal("alignMinCoverage", 0.2);
  S_CMMTPA row = {};
  row.stat[8] = 2.088, row.stat[9] = 0.11, row.stat[10] = 1.872, row.stat[11] = 0.0085;
  setScanStatistics(&row);
  std::vector<dbscanfixture::Entry> entries = dbscanfixture::realEntries();
  auto codesOf = [](const std::string& letters) {
    std::string c;
    for (char ch : letters) c.push_back(static_cast<char>(residueCode(static_cast<unsigned char>(ch))));
    return c;
  };
  std::string globin, longest;
  for (const auto& e : entries) {
    if (e.id.find("HBB") != std::string::npos && globin.empty()) globin = codesOf(e.residues);
    if (e.residues.size() > longest.size()) longest = codesOf(e.residues);
  }
  ASSERT_FALSE(globin.empty());
  // The longest entry three times over, as a query and as one more entry.
  std::string letters;
  for (const auto& e : entries)
    if (codesOf(e.residues) == longest) letters = e.residues + e.residues + e.residues;
  longest = codesOf(letters);
  entries.push_back(dbscanfixture::Entry{"LONG3", "", letters});
  std::vector<std::string> entryCodes;
  for (const auto& e : entries) entryCodes.push_back(codesOf(e.residues));
  int saturated = 0, settledSome = 0, narrowSettled = 0;
  for (const std::string* query : {&globin, &longest}) {
    const int lj = static_cast<int>(query->size());
    Profile p(lj);
    for (int c = 0; c < 27; c++)
      for (int j = 0; j < lj; j++) p.v[c][j] = sh->cmmt[0]->m[static_cast<unsigned char>((*query)[j])][c];
    std::vector<float> dp(3 * static_cast<size_t>(lj));
    std::vector<numt_t> trk(3 * static_cast<size_t>(lj) + 12);
    const double costs[][2] = {{2.4, 0.15}, {0.6, 0.03}, {1.5, 1.5}};
    // The long query under the default costs only: its tracking passes
    // are long.
    for (const auto& g : costs)
      for (int method : {0, 6})
        for (double weight : {1.0, 0.5}) {
          if (query == &longest && (&g != &costs[0] || method != 0)) continue;
          gaps(g[0], g[1]);
          choose("alignMethod", method);
          setSettingReal("alignOldStatWeight", weight);
          profscan16::Query f;
          ASSERT_EQ(NW_paalsepfnFilter(&f, p.rows.data(), 27, lj), 1);
          profscan8::Query f8;
          const bool narrow = NW_paalsepfnNarrow(&f8, p.rows.data(), 27, lj) == 1;
          // The 16-bit stage's best of each entry does not depend on the
          // threshold: made at the first one.
          std::vector<int> fits(entries.size()), unitBest(entries.size());
          for (double threshold : {-1e30, 3.0, 8.0, 1e30})
            for (size_t n = 0; n < entries.size(); n++) {
              const auto& e = entries[n];
              const std::string& a = entryCodes[n];
              const int li = static_cast<int>(a.size());
              // Without the filter, with both stages, with the 8-bit one alone.
              S_DBHIT hit[3];
              double sums[3][6] = {};
              int ok[3];
              std::string printed[3];
              for (int k = 0; k < 3; k++) {
                std::memset(&hit[k], 0, sizeof hit[k]);
                testshell::drain(out);
                ok[k] = NW_paalsepfn(a.data(), query->data(), li, lj, &hit[k], dp.data(), threshold, trk.data(),
                                     p.rows.data(), sums[k], k == 1 ? &f : nullptr, k ? &f8 : nullptr);
                printed[k] = testshell::drain(out);
              }
              const std::string at = e.id + " query " + std::to_string(lj) + " costs " + std::to_string(g[0]) + " " +
                                     std::to_string(g[1]) + " method " + std::to_string(method) + " weight " +
                                     std::to_string(weight) + " threshold " + std::to_string(threshold);
              for (int k = 1; k < 3; k++) {
                ASSERT_EQ(ok[k], ok[0]) << at << " stages " << k;
                if (ok[0]) {
                  EXPECT_EQ(std::memcmp(&hit[k], &hit[0], sizeof hit[0]), 0) << at << " stages " << k;
                }
                EXPECT_EQ(printed[k], printed[0]) << at << " stages " << k;
                EXPECT_EQ(sums[k][0], sums[0][0]) << at;
                EXPECT_EQ(sums[k][1], sums[0][1]) << at;
                EXPECT_EQ(sums[k][3], sums[0][3]) << at;
                if (weight < 1) {
                  EXPECT_EQ(std::memcmp(sums[k], sums[0], sizeof sums[0]), 0) << at << " stages " << k;
                }
              }
              if (sums[1][4] != sums[0][4]) settledSome++;
              if (sums[2][4] != sums[0][4]) narrowSettled++;
              int b = 0;
              const unsigned char* codes = reinterpret_cast<const unsigned char*>(a.data());
              if (threshold == -1e30) fits[n] = profscan16::best(f, codes, li, &unitBest[n]);
              if (!fits[n]) {
                saturated++;
              } else if (threshold == -1e30) {
                // The float score: the sum the unfiltered call added (0
                // when it added none, its best not above 0).
                EXPECT_GE(profscan16::upper(f, unitBest[n], li, lj), static_cast<float>(sums[0][4])) << at;
              }
              if (threshold == -1e30 && narrow && profscan8::best(f8, codes, li, &b)) {
                EXPECT_GE(profscan8::upper(f8, b, li, lj), static_cast<float>(sums[0][4])) << at;
              }
              if (HasFailure()) return;
            }
        }
  }
  EXPECT_GT(saturated, 0);
  EXPECT_GT(settledSome, 0);
  if (!narrowWidths().empty()) {
    EXPECT_GT(narrowSettled, 0);
  }
}

}  // namespace profscan16_test
