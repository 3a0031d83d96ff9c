// Tests of align with two residue selections: the window tables and the
// diagonal sweep on synthetic C-alpha chains (a chain and its rigidly
// moved copy), the refusals through the command loop, the deviation
// matrix, the 3D score matrix of NW_al_didi, and on real entries (2hhb of
// emboss-test, trypsin and thrombin of theseus-examples) against TMalign.
#include "engine/sequence/analysis/align3d.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/surface/superpose.h"
#include "engine/objects/build/molseq.h"
#include "engine/objects/model/objtree.h"
#include "engine/functions/objects/aligndidi.h"
#include "engine/sequence/analysis/mergesolutions.h"
#include "engine/sequence/analysis/solutions.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/sequence/analysis/hbpair.h"

namespace align3d_test {

using hbpair::kHaemoglobin;
const char kTrypsins[] = "/usr/share/doc/theseus/examples/trypsins/";

using Points = std::vector<std::vector<double>>;

// A chain of n C-alpha points 3.8 A apart in directions drawn from a
// fixed generator: no two stretches of it have the same shape.
Points walk(int n, unsigned start = 12345) {
  Points p;
  unsigned state = start;
  auto next = [&state]() {
    state = state * 1103515245u + 12345u;
    return ((state >> 8) & 0xffff) / 65536.0 - 0.5;
  };
  double x = 0, y = 0, z = 0, dx = 1, dy = 0, dz = 0;
  for (int k = 0; k < n; k++) {
    p.push_back({x, y, z});
    dx = next(), dy = next(), dz = next();
    double l = std::sqrt(dx * dx + dy * dy + dz * dz);
    dx /= l, dy /= l, dz /= l;
    x += 3.8 * dx, y += 3.8 * dy, z += 3.8 * dz;
  }
  return p;
}

// The points turned by 30 degrees about z and moved by (5, -3, 2).
Points moved(const Points& p) {
  Points q;
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  for (const auto& v : p) q.push_back({c * v[0] - s * v[1] + 5, s * v[0] + c * v[1] - 3, v[2] + 2});
  return q;
}

std::vector<const double*> pointers(const Points& p) {
  std::vector<const double*> r;
  for (const auto& v : p) r.push_back(v.data());
  return r;
}

// A PDB text of one chain A with N, CA and C at each point; residue k is
// tryptophan where names has a W, tyrosine for Y, else alanine.
std::string pdbText(const Points& ca, const char* names = "") {
  std::string text;
  char line[96];
  int serial = 1;
  for (size_t k = 0; k < ca.size(); k++) {
    const char* atoms[3] = {" N  ", " CA ", " C  "};
    const double shift[3] = {-1.0, 0.0, 1.0};
    const char letter = k < std::strlen(names) ? names[k] : 'A';
    const char* residue = letter == 'W' ? "TRP" : letter == 'Y' ? "TYR" : "ALA";
    for (int a = 0; a < 3; a++) {
      std::snprintf(line, sizeof line, "ATOM  %5d %s %s A%4d    %8.3f%8.3f%8.3f  1.00 10.00\n", serial++, atoms[a],
                    residue, static_cast<int>(k) + 1, ca[k][0] + shift[a] * 0.5, ca[k][1] + shift[a] * 1.2, ca[k][2]);
      text += line;
    }
  }
  return text + "END\n";
}

class Align3dTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
  }
  // Objects p and q from the two chains.
  void readPair(const Points& one, const Points& two, const char* names1 = "", const char* names2 = "") {
    testshell::writeFile(home + "/p.pdb", pdbText(one, names1));
    testshell::writeFile(home + "/q.pdb", pdbText(two, names2));
    run("read pdb \"p.pdb\" mute\nread pdb \"q.pdb\" mute\n");
    ASSERT_TRUE(sh->firstObject && sh->firstObject->next) << reported;
  }
  void readFile(const std::string& path, const std::string& as, const char* package) {
    ASSERT_EQ(0, access(path.c_str(), R_OK)) << path << " is missing: install " << package;
    std::string text = testshell::readFile(path);
    testshell::writeFile(home + "/" + as + ".pdb", text);
    run(("read pdb \"" + as + ".pdb\" mute\n").c_str());
    ASSERT_NE(sh->lastObject, nullptr) << reported;
  }
  // A gzipped entry of the trypsin folder read as the object as.
  void readGz(const std::string& entry, const std::string& as) {
    std::string path = kTrypsins + entry + ".pdb.gz";
    ASSERT_EQ(0, access(path.c_str(), R_OK)) << path << " is missing: install theseus-examples";
    ASSERT_EQ(0, std::system(("gzip -dc \"" + path + "\" > \"" + home + "/" + as + ".pdb\"").c_str()));
    run(("read pdb \"" + as + ".pdb\" mute\n").c_str());
    ASSERT_NE(sh->lastObject, nullptr) << reported;
  }
  static S_ML* molecule(const char* object, const char* name) { return hbpair::molecule(object, name); }
  // A sequence of its own for the molecule (reading links molecules of
  // equal letters to one sequence).
  static bool link(S_ML* ml, const char* name) {
    ml->seq = nullptr;
    return mkmlse(ml, 0, name) != 0 && ml->seq && !std::strcmp(ml->seq->name, name);
  }
  static S_VAMT* matrixNamed(const char* name) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    return type == WD_MATRIX ? static_cast<S_VAMT*>(v) : nullptr;
  }
  static S_VAAL* alignmentNamed(const char* name) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    return type == WD_ALIGNMENT ? static_cast<S_VAAL*>(v) : nullptr;
  }
  // The aligned pairs of ali_out between ml1 and ml2 and their rmsd in
  // the molecules' current places (their label atoms).
  static int alignedRmsd(const S_ML* ml1, const S_ML* ml2, double* rmsd) {
    const S_VAAL* a = alignmentNamed("ali_out");
    if (!a || a->nseq != 2) return 0;
    std::vector<const S_RE*> r1, r2;
    for (const S_RE* re = ml1->firstRes; re; re = re->next) r1.push_back(re);
    for (const S_RE* re = ml2->firstRes; re; re = re->next) r2.push_back(re);
    double sum = 0;
    int n = 0;
    for (int c = 0; c < a->length; c++) {
      int i = a->al[0][c], j = a->al[1][c];
      if (i < 0 || j < 0 || i >= static_cast<int>(r1.size()) || j >= static_cast<int>(r2.size())) continue;
      const S_AT* x = r1[static_cast<size_t>(i)]->labelAtom;
      const S_AT* y = r2[static_cast<size_t>(j)]->labelAtom;
      if (!x || !y) continue;
      double dx = x->x - y->x, dy = x->y - y->y, dz = x->z - y->z;
      sum += dx * dx + dy * dy + dz * dz;
      n++;
    }
    *rmsd = n ? std::sqrt(sum / n) : 0;
    return n;
  }
};

class Align3dSweepTest : public testshell::ShellTest {
protected:
  S_VESTORE* store(float th0) {
    S_VESTORE* st = resetSolutions();
    st->th0 = th0;
    st->thsc = th0 * th0;
    st->count = 0;
    st->k1 = VESV_K1;
    return st;
  }
};

TEST_F(Align3dSweepTest, TableHoldsTheDistancesFromThreeOnAndZerosPastTheEnd) {
  Points line;
  for (int k = 0; k < 8; k++) line.push_back({2.0 * k, 0, 0});
  auto p = pointers(line);
  const float* d = windowTable(p.data(), 8, 6);
  ASSERT_NE(d, nullptr);
  const int K = 3;
  for (int r = 0; r < 8; r++)
    for (int k = 0; k < K; k++) EXPECT_FLOAT_EQ(d[r * K + k], r + k + 3 < 8 ? 2.0f * (k + 3) : 0.0f) << r << " " << k;
}

TEST_F(Align3dSweepTest, MovedCopyGivesOneSolutionOnDiagonalZeroGrownToTheChain) {
  // The first window of diagonal 0 starts the run at 1, 1 with K rows; each
  // further full window grows it by one up to n; its rmsd becomes th0.
  struct Case {
    int n, w;
  } cases[] = {{40, 20}, {60, 14}, {36, 12}};
  for (const Case& c : cases) {
    Points a = walk(c.n), b = moved(a);
    auto pa = pointers(a), pb = pointers(b);
    const float* d1 = windowTable(pa.data(), c.n, c.w);
    const float* d2 = windowTable(pb.data(), c.n, c.w);
    ASSERT_TRUE(d1 && d2);
    S_VESTORE* st = store(1.0f);
    ASSERT_EQ(windowSweep(d1, c.n, d2, c.n, c.w, nullptr, st), 1) << c.n << " " << c.w;
    const S_VESV& s = st->sv[0];
    EXPECT_EQ(s.start1, 1);
    EXPECT_EQ(s.start2, 1);
    EXPECT_EQ(s.length, c.n);
    EXPECT_EQ(s.count, c.n);
    EXPECT_EQ(s.next, 0);
    EXPECT_FLOAT_EQ(s.rmsd, 1.0f);
  }
}

TEST_F(Align3dSweepTest, RunBegunBySlidWindowRecordsItsOwnStartAndKPlusTwo) {
  // The copy's first residues are bent away: the first window of diagonal
  // 0 fails, the windows past the bend match from their own start.
  const int n = 50, w = 12, K = w - 3;
  Points a = walk(n), b = a;
  for (int k = 0; k < 3; k++) b[static_cast<size_t>(k)][1] += 9.0 - 3 * k;
  auto pa = pointers(a), pb = pointers(b);
  const float* d1 = windowTable(pa.data(), n, w);
  const float* d2 = windowTable(pb.data(), n, w);
  S_VESTORE* st = store(0.5f);
  windowSweep(d1, n, d2, n, w, nullptr, st);
  const S_VESV* onZero = nullptr;
  for (int k = 0; k < st->count; k++)
    if (st->sv[k].start1 == st->sv[k].start2) onZero = &st->sv[k];
  ASSERT_NE(onZero, nullptr);
  // Windows from 0-based 3 on leave the bend; the run starts there at K + 2
  // and grows by one per further full window (n - K - 3 of them).
  EXPECT_EQ(onZero->start1, 3);
  EXPECT_EQ(onZero->length, K + 2 + (n - K - 3));
  EXPECT_FLOAT_EQ(onZero->rmsd, 0.5f);
}

TEST_F(Align3dSweepTest, EmptyDiagonalRangeAndMatrixOfEvaluatedDiagonals) {
  Points a = walk(30), b = walk(40, 777);
  auto pa = pointers(a), pb = pointers(b);
  // 2W >= N1 + N2: no diagonal at all.
  S_VESTORE* st = store(1.0f);
  const float* d1 = windowTable(pa.data(), 30, 35);
  const float* d2 = windowTable(pb.data(), 40, 35);
  EXPECT_EQ(windowSweep(d1, 30, d2, 40, 35, nullptr, st), 0);
  // A deviation matrix: cells off the diagonals W - N2 ... N1 - W - 1 stay
  // 0, the first cell of each evaluated diagonal does not.
  const int w = 10;
  d1 = windowTable(pa.data(), 30, w);
  d2 = windowTable(pb.data(), 40, w);
  std::vector<std::vector<float>> cells(30, std::vector<float>(40, 0));
  std::vector<float*> rows;
  for (auto& r : cells) rows.push_back(r.data());
  store(0.01f);
  windowSweep(d1, 30, d2, 40, w, rows.data(), solutionStore());
  for (int i = 0; i < 30; i++)
    for (int j = 0; j < 40; j++) {
      int d = i - j;
      if (d < w - 40 || d > 30 - w - 1) {
        EXPECT_EQ(cells[i][j], 0) << i << " " << j;
      }
    }
  for (int d = w - 40; d <= 30 - w - 1; d++) {
    int i = d > 0 ? d : 0;
    EXPECT_GT(cells[i][i - d], 0) << d;
  }
}

TEST_F(Align3dTest, RefusalsAndQuietEnds) {
  Points a = walk(40);
  readPair(a, moved(a));
  struct Case {
    const char* text;
    const char* printed;
    const char* reported;
  } cases[] = {
      {"align a_p.a/1:5 a_p.a/10:20\n", "",
       " Warning> [1246] skipping the alignment of a molecule to itself (Hint: copy object)"},
      {"align a_p.a/1:3 a_q.a heavy\n", "", "[1247] less than 4 residues selected in 1st molecule"},
      {"align a_p.a a_q.a/7:9 heavy\n", "", "[1248] less than 4 residues selected in 2nd molecule"},
      {"align a_p.a/1:10 a_q.a/1:10 heavy\n", " Info> no matches found within specified window and rmsd\n", nullptr},
  };
  for (const Case& c : cases) {
    run(c.text);
    EXPECT_EQ(printed, c.printed) << c.text;
    if (c.reported) {
      EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << reported;
    }
  }
}

TEST_F(Align3dTest, HeavyListsTheSolutionsAndFillsTheMatrix) {
  const int n = 40;
  Points a = walk(n);
  readPair(a, moved(a));
  run("align a_p.a a_q.a heavy 20 30 1.0 0.1 Dev\n");
  EXPECT_NE(printed.find("___#_Nre_rmsd__selection1___________________selection2\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("   1> "), std::string::npos) << printed;
  S_VAMT* m = matrixNamed("Dev");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->rows, n);
  EXPECT_EQ(m->cols, n);
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++)
      if (i - j < 20 - n || i - j > n - 20 - 1) {
        EXPECT_EQ(m->mt[i][j], 0) << i << " " << j;
      }
  // The first window off the main diagonal differs; the copy's does not.
  EXPECT_GT(m->mt[1][0], 0);
  EXPECT_NEAR(m->mt[0][0], 0, 1e-6);
  const S_VESTORE* st = solutionStore();
  EXPECT_EQ(st->ml1, molecule("p", "a"));
  EXPECT_EQ(st->ml2, molecule("q", "a"));
}

TEST_F(Align3dTest, AlignDidiScoresTheChainsAndAlignsACopyOneToOne) {
  // A chain and its moved copy: superposition and distance windows find the
  // same residue pairs; in contact mode the copy lies in place.
  const int n = 30;
  Points a = walk(n);
  struct Case {
    const char* mode;
    int window;
    bool inPlace;
  } cases[] = {{"superimpose", 14, false}, {"distance", 9, false}, {"superimpose", 0, true}};
  for (const Case& c : cases) {
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    readPair(a, c.inPlace ? a : moved(a));
    S_ML* p = molecule("p", "a");
    S_ML* q = molecule("q", "a");
    ASSERT_TRUE(p && q && link(p, "sp") && link(q, "sq"));
    S_VAAL* al = nullptr;
    ASSERT_EQ(NW_al_didi(p->seq, q->seq, c.mode, c.window, &al, 0), 1) << c.mode << reported;
    ASSERT_EQ(al->nseq, 2);
    int pairs = 0;
    for (int k = 0; k < al->length; k++) {
      if (al->al[0][k] >= 0 && al->al[1][k] >= 0) {
        EXPECT_EQ(al->al[0][k], al->al[1][k]) << c.mode << " column " << k;
        pairs++;
      }
    }
    EXPECT_GE(pairs, n - 2) << c.mode;
    S_VAMT* M = matrixNamed("M_out");
    ASSERT_TRUE(M && M->rows == n && M->cols == n);
    // The far corners hold -1 in window mode; the top-right cell balances
    // the range in every mode.
    if (c.window) {
      EXPECT_FLOAT_EQ(M->mt[n - 1][0], -1);
    }
    float lo = 0, hi = 0;
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) lo = std::fmin(lo, M->mt[i][j]), hi = std::fmax(hi, M->mt[i][j]);
    EXPECT_FLOAT_EQ(lo, -hi) << c.mode;
  }
}

TEST_F(Align3dTest, AlignDidiShortChainsAndContactDistance) {
  // Three residues each: only the three cells with three pairs are scored.
  // Equal dissimilarities give no spread; the cells stay finite.
  Points bent = {{0, 0, 0}, {3.8, 0, 0}, {3.8, 3.8, 0}};
  Points line = {{0, 0, 0}, {3.8, 0, 0}, {7.6, 0, 0}};
  readPair(line, bent);
  S_ML* p = molecule("p", "a");
  S_ML* q = molecule("q", "a");
  ASSERT_TRUE(p && q && link(p, "sp") && link(q, "sq"));
  S_VAAL* al = nullptr;
  ASSERT_EQ(NW_al_didi(p->seq, q->seq, "distance", 5, &al, 0), 1) << reported;
  S_VAMT* M = matrixNamed("M_out");
  ASSERT_TRUE(M && M->rows == 3 && M->cols == 3);
  for (int i = 0; i < 3; i++) {
    EXPECT_NEAR(M->mt[i][i], 0, 1e-5) << i;
    for (int j = 0; j < 3; j++) EXPECT_TRUE(std::isfinite(M->mt[i][j])) << i << " " << j;
  }
  // Window 0, weight 0: contact distance 4, so a pair 4 A apart scores 0.
  Points far = {{0, 4, 0}, {3.8, 4, 0}, {7.6, 4, 0}};
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  readPair(line, far);
  p = molecule("p", "a");
  q = molecule("q", "a");
  ASSERT_TRUE(p && q && link(p, "sp") && link(q, "sq"));
  ASSERT_EQ(NW_al_didi(p->seq, q->seq, "superimpose", 0, &al, 0), 1) << reported;
  M = matrixNamed("M_out");
  EXPECT_NEAR(M->mt[1][1], 0, 1e-4);
  EXPECT_LT(M->mt[2][0], 0);
}

TEST_F(Align3dTest, AlignDidiSequenceWeightPairsSimilarLetters) {
  // Two stretches of one ideal helix fit every shift alike; with a weight
  // the letters decide, and W and Y pair with their own kind.
  Points helix;
  for (int k = 0; k < 16; k++) helix.push_back({2.3 * std::cos(k * 1.745), 2.3 * std::sin(k * 1.745), 1.5 * k});
  readPair(helix, helix, "AAAAWAAAAAYAAAAA", "AAAAAAAWAAAAAAYA");
  S_ML* p = molecule("p", "a");
  S_ML* q = molecule("q", "a");
  ASSERT_TRUE(p && q && link(p, "sp") && link(q, "sq"));
  ASSERT_STREQ(p->seq->se, "AAAAWAAAAAYAAAAA");
  S_VAAL* al = nullptr;
  ASSERT_EQ(NW_al_didi(p->seq, q->seq, "superimpose", 7, &al, 1.0), 1) << reported;
  int w = -1, y = -1;
  for (int k = 0; k < al->length; k++) {
    if (al->al[0][k] == 4) w = al->al[1][k];
    if (al->al[0][k] == 10) y = al->al[1][k];
  }
  EXPECT_EQ(w, 7);
  EXPECT_EQ(y, 14);
}

TEST_F(Align3dTest, AlignDidiRefusals) {
  Points a = walk(10);
  readPair(a, a);
  S_ML* p = molecule("p", "a");
  ASSERT_TRUE(p && link(p, "sp"));
  S_VASE* seq = p->seq;
  // A sequence linked to no molecule.
  S_ML* q = molecule("q", "a");
  ASSERT_TRUE(q && link(q, "sq"));
  S_VASE* loose = q->seq;
  q->seq = nullptr;
  struct Case {
    const char* mode;
    int window;
    S_VASE* second;
    const char* message;
  } cases[] = {
      {"nearby", 14, seq, "[1386] wrong arguments in function Align"},
      {"distance", 4, seq, "[1378] i_window parameter must be >=5"},
      {"distance", -1, seq, "[1378] i_window parameter must be >=5"},
      {"distance", 14, loose, "[1383] 2nd sequence ("},
  };
  for (const Case& c : cases) {
    S_VAAL* al = nullptr;
    testing::internal::CaptureStderr();
    int r = NW_al_didi(seq, c.second, c.mode, c.window, &al, 0);
    std::string said = testing::internal::GetCapturedStderr() + testshell::drain(err);
    EXPECT_EQ(r, 0) << c.mode;
    EXPECT_NE(said.find(c.message), std::string::npos) << c.mode << " " << c.window << ": " << said;
  }
  // Letters that no longer match the molecule's residues.
  q->seq = loose;
  loose->length = 5;
  S_VAAL* al = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(NW_al_didi(seq, loose, "distance", 14, &al, 0), 0);
  std::string said = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(said.find("[1385] 2nd sequence ("), std::string::npos) << said;
}

// The merge skips disjoint pairs whose fit surely fails the threshold (a
// bound from the distances between the parts' centroids). Under l_bug it
// fits every pair: both runs must give the same composites, on alpha against
// beta and on alpha against alpha.
TEST_F(Align3dTest, MergeGivesTheSameCompositesWithAndWithoutTheBound) {
  readFile(kHaemoglobin, "h1", "emboss-test");
  readFile(kHaemoglobin, "h2", "emboss-test");
  const int slot = 9;
  struct Case {
    const char* second;
    float th0;
    int w;  // each fills the store in the second phase: both runs stop at the same composite
  } cases[] = {{"b", 1.0f, 20}, {"c", 1.0f, 20}, {"b", 1.5f, 14}};
  for (const Case& c : cases) {
    const char* second = c.second;
    const float th0 = c.th0;
    S_ML* ml1 = molecule("h1", "a");
    S_ML* ml2 = molecule("h2", second);
    ASSERT_TRUE(ml1 && ml2);
    Points p1, p2;
    for (S_ML* ml : {ml1, ml2})
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (!re->labelAtom) continue;
        re->selMask |= 1u << slot;
        (ml == ml1 ? p1 : p2).push_back({re->labelAtom->x, re->labelAtom->y, re->labelAtom->z});
      }
    ASSERT_EQ(residueTrace(ml1, slot), 1);
    ASSERT_EQ(residueTrace(ml2, slot), 1);
    auto a = pointers(p1), b = pointers(p2);
    const int n1 = static_cast<int>(p1.size()), n2 = static_cast<int>(p2.size());
    const float* d1 = windowTable(a.data(), n1, c.w);
    const float* d2 = windowTable(b.data(), n2, c.w);
    ASSERT_TRUE(d1 && d2);
    S_VESTORE* st = resetSolutions();
    st->th0 = th0, st->thsc = th0 * th0, st->knut = 0.1f, st->thNN = 21;
    windowSweep(d1, n1, d2, n2, c.w, nullptr, st);
    ASSERT_GT(st->count, 3) << second;
    std::qsort(st->sv, static_cast<size_t>(st->count), sizeof(S_VESV), cevesv_l);
    const std::vector<S_VESV> simple(st->sv, st->sv + st->count);
    auto composites = [&](bool bug) {
      S_VESTORE* s = resetSolutions();
      s->th0 = th0, s->thsc = th0 * th0, s->knut = 0.1f, s->thNN = 21;
      std::copy(simple.begin(), simple.end(), s->sv);
      s->count = static_cast<int>(simple.size());
      setLogical("l_bug", bug ? 1 : 0);
      testing::internal::CaptureStdout();
      const int r = mergeSolutions2(ml1->segments, ml2->segments);
      testing::internal::GetCapturedStdout();
      testshell::drain(out);
      setLogical("l_bug", 0);
      std::vector<std::string> v{"result " + std::to_string(r)};
      for (int i = static_cast<int>(simple.size()); i < s->count; i++) {
        std::string t;
        for (int k = i, g = 0; g < VESV_FRAGMENTS; g++) {
          const S_VESV& f = s->sv[k];
          t += std::to_string(f.start1) + "," + std::to_string(f.start2) + "," + std::to_string(f.length) + ";";
          if (!f.next) break;
          k = f.next;
        }
        v.push_back(t + " " + std::to_string(s->sv[i].count));
      }
      return v;
    };
    const std::vector<std::string> bounded = composites(false);
    EXPECT_GT(bounded.size(), 1u) << second;
    EXPECT_EQ(bounded, composites(true)) << second;
  }
}

// What Debian's TMalign 20170708 (tm-align) prints for the same chains,
// each chain written to its own file: "Aligned length" and "RMSD".
struct Peer {
  const char* what;
  int aligned;
  double rmsd;
};
const Peer kHbAC = {"2hhb A on C", 141, 0.23};
const Peer kHbAB = {"2hhb A on B", 139, 1.41};
const Peer kTrypsinThrombin = {"1C1N_A on 1ID5_H", 222, 1.30};

// The whole default method and the heavy listing on real entries.
// Sequences are linked to the molecules they were made from only: with
// autoLink every copy of a chain would share its sequence, and the 3D
// alignment takes the last molecule linked to a sequence.
class Align3dMergedTest : public Align3dTest {
protected:
  void SetUp() override {
    Align3dTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_autoLink", 0);
  }
  void expectNear(const Peer& peer, const S_ML* ml1, const S_ML* ml2) {
    double rmsd = 0;
    int n = alignedRmsd(ml1, ml2, &rmsd);
    EXPECT_GE(n, peer.aligned * 0.8) << peer.what;
    EXPECT_LE(n, peer.aligned * 1.2) << peer.what;
    EXPECT_GE(rmsd, peer.rmsd * 0.8) << peer.what << " over " << n;
    EXPECT_LE(rmsd, peer.rmsd * 1.2) << peer.what << " over " << n;
  }
};

TEST_F(Align3dMergedTest, HaemoglobinChainsLikeThePeer) {
  readFile(kHaemoglobin, "h1", "emboss-test");
  readFile(kHaemoglobin, "h2", "emboss-test");
  setLogical("l_info", 0);
  run("align a_h1.a a_h2.c\n");
  double rmsd = 0;
  int n = alignedRmsd(molecule("h1", "a"), molecule("h2", "c"), &rmsd);
  EXPECT_GE(n, 135);
  EXPECT_LT(rmsd, 0.8);
  expectNear(kHbAC, molecule("h1", "a"), molecule("h2", "c"));
  run("align a_h1.a a_h2.b\n");
  expectNear(kHbAB, molecule("h1", "a"), molecule("h2", "b"));
}

// With autoLink the copies of a chain share one sequence (h2.c links to
// the sequence of h1.a): the command still compares and moves the chains it
// was given, not the last ones linked to the sequences.
TEST_F(Align3dTest, SharedSequencesStillCompareTheNamedChains) {
  readFile(kHaemoglobin, "h1", "emboss-test");
  readFile(kHaemoglobin, "h2", "emboss-test");
  setLogical("l_info", 0);
  S_ML* a1 = molecule("h1", "a");
  S_ML* c2 = molecule("h2", "c");
  ASSERT_TRUE(a1 && c2);
  ASSERT_EQ(a1->seq, c2->seq) << "the copies were expected to share a sequence";
  const S_AT* fixed = a1->firstRes->labelAtom;
  const double before[3] = {fixed->x, fixed->y, fixed->z};
  run("align a_h1.a a_h2.c\n");
  EXPECT_EQ(fixed->x, before[0]);
  EXPECT_EQ(fixed->y, before[1]);
  EXPECT_EQ(fixed->z, before[2]);
  double rmsd = 0;
  int n = alignedRmsd(a1, c2, &rmsd);
  EXPECT_GE(n, 135);
  EXPECT_LT(rmsd, 0.8);
  // find on the alignment the command wrote takes the same chains again.
  run("find ali_out superimpose\n");
  EXPECT_EQ(fixed->x, before[0]);
  n = alignedRmsd(a1, c2, &rmsd);
  EXPECT_GE(n, 135);
  EXPECT_LT(rmsd, 0.8);
}

TEST_F(Align3dMergedTest, TrypsinOnThrombinLikeThePeer) {
  readGz("1C1N_A", "t1");
  readGz("1ID5_H", "t2");
  setLogical("l_info", 0);
  S_ML* ml1 = sh->firstObject->firstMol;
  S_ML* ml2 = sh->lastObject->firstMol;
  run(("align a_t1." + std::string(ml1->name) + " a_t2." + ml2->name + "\n").c_str());
  expectNear(kTrypsinThrombin, ml1, ml2);
}

TEST_F(Align3dMergedTest, HeavyHaemoglobinListing) {
  readFile(kHaemoglobin, "h1", "emboss-test");
  readFile(kHaemoglobin, "h2", "emboss-test");
  run("align a_h1.a a_h2.c heavy\n");
  EXPECT_NE(printed.find("___#_Nre_rmsd__selection1___________________selection2\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find(" Info> Selections stored "), std::string::npos) << printed;
}

}  // namespace align3d_test
