// Tests of the Monte Carlo alignment by tethers on molecules built in
// code: the score of tether alignments (breaks, stretches, insertions),
// the tethers as an alignment, the tether window and its scrolling, and
// montecarlo align with its refusals. The tether edits of the display are
// replaced here by one scripted edit per trial.
#include "engine/sequence/align/mcali.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/random.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace mcali_test {

// The display's tether edit, as the test scripts it: null edits nothing.
std::function<int(int)> tetherEdit;
int editCalls = 0;

}  // namespace mcali_test

int mcAliMoveTz(int code) {
  mcali_test::editCalls++;
  return mcali_test::tetherEdit ? mcali_test::tetherEdit(code) : 0;
}

namespace mcali_test {

using seltree::Mol;
using seltree::Res;
using testshell::drain;

const double kGap = 2.0;  // AVIDCMMT 1 x gapFunction[0] 2

// One residue of a chain: letter, the x of its only atom, ca, and its
// class (0 amino acid, 2 nucleotide).
struct Site {
  char letter;
  double x;
  int klass = 0;
};

class McAliTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    tetherEdit = nullptr;
    editCalls = 0;
    // A comparison matrix of 5 for equal letters, -1 otherwise.
    if (sh->ncmmt < 1 || !sh->cmmt[0]) rd_aacmmt(nullptr, 0x40000000ULL);
    ASSERT_GT(sh->ncmmt, 0);
    for (int a = 0; a < CM_LETTERS; a++)
      for (int b = 0; b < CM_LETTERS; b++) sh->cmmt[0]->m[a][b] = a == b ? 5.0f : -1.0f;
    sh->cmIdentity = 1;
    int type = 0;
    S_VADBAY* g = static_cast<S_VADBAY*>(fnimnaValue("gapFunction", &type));
    ASSERT_TRUE(g && g->pt && g->size > 0);
    g->pt[0] = kGap;
    setLogical("l_info", 1);
    setLogical("l_warn", 0);
    setLogical("l_bug", 0);
    drain(err);
  }
  void TearDown() override {
    tetherEdit = nullptr;
    if (sh && sh->ext) sh->ext->cursorResidue = nullptr;
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
  // An object of one molecule "a" of amino acids numbered from 1.
  S_OB* chain(const char* name, int kind, const std::vector<Site>& sites) {
    Mol m{"a", {}};
    for (size_t k = 0; k < sites.size(); k++)
      m.residues.push_back(Res{"ala", static_cast<int>(k) + 1, {"ca"}, sites[k].klass, sites[k].letter});
    S_OB* ob = seltree::addObject(name, kind, {m});
    // Everything is marked in slot 0, as a read leaves it.
    ob->selMask |= 1;
    ob->firstMol->selMask |= 1;
    size_t k = 0;
    for (S_RE* r = ob->firstMol->firstRes; r; r = r->next, k++) {
      r->firstAtom->x = sites[k].x;
      r->selMask |= 1;
    }
    return ob;
  }
  // Letters evenly spaced by 3.8 A.
  static std::vector<Site> spaced(const std::string& letters) {
    std::vector<Site> v;
    for (size_t k = 0; k < letters.size(); k++) v.push_back({letters[k], 3.8 * static_cast<double>(k)});
    return v;
  }
  void build(const std::vector<Site>& model, const std::vector<Site>& templ) {
    m = chain("m", 0, model);
    t = chain("t", 3, templ);
    sh->cuob = m;
  }
  S_RE* res(S_OB* ob, int index) {
    S_RE* r = ob->firstMol->firstRes;
    while (r && index--) r = r->next;
    return r;
  }
  // partners[k]: the template residue (from 0) of model residue k, -1 none.
  void tether(const std::vector<int>& partners) {
    for (size_t k = 0; k < partners.size(); k++) {
      S_AT* a = res(m, static_cast<int>(k))->firstAtom;
      a->vk->tetherTo = partners[k] < 0 ? nullptr : res(t, partners[k])->firstAtom;
    }
  }
  // The template residue (from 0) of each model residue's tether, -1 none.
  std::vector<int> tethers() {
    std::vector<int> v;
    for (S_RE* r = m->firstMol->firstRes; r; r = r->next) {
      const S_AT* to = r->firstAtom->vk->tetherTo;
      int k = 0;
      S_RE* q = t->firstMol->firstRes;
      for (; to && q && q != to->re; q = q->next) k++;
      v.push_back(to && q ? k : -1);
    }
    return v;
  }
  // Template residues with a reference area of 100 and the given areas.
  void areas(const std::vector<double>& values) {
    for (size_t k = 0; k < values.size(); k++) {
      S_RE* r = res(t, static_cast<int>(k));
      types.push_back(*r->rety);
      types.back().referenceArea = 100;
      r->rety = &types.back();
      r->area = static_cast<float>(values[k]);
    }
  }
  // What f reported on the error channels.
  std::string errorsOf(const std::function<void()>& f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr() + drain(err);
  }
  double energy() {
    char label[16];
    return aliScore(m->firstMol, label);
  }
  S_OB* m = nullptr;
  S_OB* t = nullptr;
  std::deque<S_RETY> types;
};

struct ScoreCase {
  const char* what;
  std::vector<Site> model, templ;
  std::vector<int> partners;
  std::vector<double> areas;  // template areas (of 100); none: not computed
  double similarity, cost;
  const char* debug;  // a piece of the diagnostic lines
};

double sq(double x) { return x * x; }

// Model "A???C" over a template of seven residues: A to the first, C to
// the last, its reference atom d from the first's (i = 4, k = 6).
ScoreCase jump46(double d, double cost, const char* debug) {
  return {"i=4 k=6",
          {{'A', 0}, {'G', 3.8}, {'G', 7.6}, {'G', 11.4}, {'C', d}},
          {{'A', 0}, {'W', 1}, {'W', 2}, {'W', 3}, {'W', 4}, {'W', 5}, {'C', d}},
          {0, -1, -1, -1, 6},
          {},
          10,
          cost,
          debug};
}

TEST_F(McAliTest, ScoreOfTetherAlignments) {
  const ScoreCase cases[] = {
      {"one to one on consecutive residues", spaced("ACDE"), spaced("ACDE"), {0, 1, 2, 3}, {}, 20, 0, "Score 20.0"},
      {"mismatches count their matrix values", spaced("ACDE"), spaced("ACDW"), {0, 1, 2, 3}, {}, 14, 0, ""},
      {"untethered ends count nothing", spaced("GACG"), spaced("AC"), {-1, 0, 1, -1}, {}, 10, 0, ""},
      {"a jump over 3 template residues 15 A apart", {{'A', 0}, {'C', 3.8}},
       {{'A', 0}, {'W', 3}, {'W', 6}, {'W', 9}, {'C', 15}}, {0, 4}, {}, 10, 3 * kGap + sq(15 - 3.612),
       "Loop A C g 135.7 [1 4] di=15.0 * Break"},
      {"i 1 k 2 just beyond 3.612 A breaks", {{'A', 0}, {'C', 3.8}}, {{'A', 0}, {'W', 2}, {'C', 3.7}}, {0, 2}, {},
       10, 3 * kGap + sq(3.7 - 3.612), "* Break"},
      {"i 1 k 2 within 3.612 A costs g", {{'A', 0}, {'C', 3.8}}, {{'A', 0}, {'W', 2}, {'C', 3.5}}, {0, 2}, {}, 10,
       kGap, "[1 2] di=3.5 \n"},
      jump46(3.72, 1.25 * kGap, "[4 6] di=3.7 \n"),
      jump46(9.144, 2.25 * kGap, "[4 6] di=9.1   Stretched"),
      jump46(20, 3 * kGap + sq(20 - 14.448), "[4 6] di=20.0 * Break"),
      jump46(3.5, kGap, "[4 6] di=3.5 \n"),
      {"a partner before the previous one costs g", {{'A', 0}, {'C', 3.8}}, spaced("CAW"), {1, 0}, {}, 10, kGap,
       "[1 1]"},
      {"after the last template residue's partner g", {{'A', 0}, {'C', 3.8}}, spaced("WCA"), {2, 1}, {}, 10,
       kGap, "[1 0]"},
      {"an insertion against neighbours costs g", spaced("AGC"), spaced("AC"), {0, -1, 1}, {}, 10, kGap,
       "loop A C g 2.0 [2 1] (1.0 1.0)"},
      {"a buried insertion", spaced("AGC"), spaced("AC"), {0, -1, 1}, {12.5, 12.5}, 10,
       32 * kGap * std::sqrt(1.0) * 0.125 * 0.125, "(0.1 0.1)"},
      {"a buried insertion of two", spaced("AGGC"), spaced("AC"), {0, -1, -1, 1}, {12.5, 12.5}, 10,
       32 * kGap * std::sqrt(2.0) * 0.125 * 0.125, "[3 1]"},
      {"fewer molecule residues than template steps, buried", spaced("AGC"),
       {{'A', 0}, {'W', 1}, {'W', 2}, {'W', 3}, {'C', 3.7}}, {0, -1, 4}, {12.5, 50, 50, 50, 12.5}, 10,
       kGap + 16 * kGap * 0.125 * 0.125, "[2 4] di=3.7"},
      {"one buried partner is not enough", spaced("AGC"), spaced("AC"), {0, -1, 1}, {12.5, 50}, 10, kGap,
       "(0.1 0.5)"},
  };
  for (const ScoreCase& c : cases) {
    SCOPED_TRACE(c.what);
    build(c.model, c.templ);
    tether(c.partners);
    if (!c.areas.empty()) areas(c.areas);
    setLogical("l_bug", 1);
    drain(out);
    const double e = energy();
    const std::string lines = drain(out);
    setLogical("l_bug", 0);
    EXPECT_NEAR(e, -(c.similarity - c.cost), 1e-9);
    EXPECT_NE(lines.find(c.debug), std::string::npos) << lines;
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  }
}

TEST_F(McAliTest, ScoreLabelMarksANewBest) {
  build(spaced("AC"), spaced("AC"));
  tether({0, -1});
  char label[16];
  aliScore(m->firstMol, label);
  EXPECT_STREQ(label, "  5.0");
  // Far above any score of the process so far.
  build(spaced(std::string(60, 'W')), spaced(std::string(60, 'W')));
  std::vector<int> all;
  for (int k = 0; k < 60; k++) all.push_back(k);
  tether(all);
  EXPECT_DOUBLE_EQ(aliScore(m->firstMol, label), -300);
  EXPECT_STREQ(label, "* 300.0");
  aliScore(m->firstMol, label);
  EXPECT_STREQ(label, "  300.0");
}

TEST_F(McAliTest, NoPartnerScoresZero) {
  build(spaced("AC"), spaced("AC"));
  EXPECT_EQ(energy(), 0);
}

// The columns as "model/template" position pairs.
std::string columns(const S_VAAL* a) {
  std::string s;
  for (int k = 0; k < a->length; k++)
    s += (k ? " " : "") + std::to_string(a->al[0][k]) + "/" + std::to_string(a->al[1][k]);
  return s;
}

TEST_F(McAliTest, TethersAsAnAlignment) {
  const struct {
    const char* what;
    const char* model;
    const char* templ;
    std::vector<int> partners;
    const char* columns;  // null: no alignment
    const char* error;
  } cases[] = {
      {"one to one", "ACD", "ACD", {0, 1, 2}, "0/0 1/1 2/2", nullptr},
      {"gaps on both sides", "ACDEF", "ACGDEW", {0, 1, 3, 4, -1}, "0/0 1/1 -1/2 2/3 3/4 4/-1 -1/5", nullptr},
      {"untethered start", "GAC", "AC", {-1, 0, 1}, "0/-1 1/0 2/1", nullptr},
      {"crossing tethers", "AC", "CA", {1, 0}, nullptr, "[672] illegal pattern of tethers"},
      {"no tethers", "AC", "AC", {-1, -1}, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    build(spaced(c.model), spaced(c.templ));
    tether(c.partners);
    S_VAAL* a = nullptr;
    int r = -1;
    const std::string errors = errorsOf([&] { r = mkTzAlignment(m->firstMol, &a); });
    EXPECT_EQ(r, c.columns ? 1 : 0);
    if (c.columns) {
      ASSERT_NE(a, nullptr);
      ASSERT_EQ(a->nseq, 2);
      EXPECT_EQ(columns(a), c.columns);
      EXPECT_STREQ(a->se[0]->se, c.model);
      EXPECT_STREQ(a->se[1]->se, c.templ);
      EXPECT_EQ(a->se[0], m->firstMol->seq);
    }
    if (c.error) {
      EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
    }
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  }
}

// Line n (0 to 4) of a window, without its newline.
std::string windowLine(const char* w, int n) {
  std::string s(w + 100 * n, 99);
  return s.substr(0, s.find('\0'));
}

std::string padded(const std::string& s) { return s + std::string(99 - s.size(), ' '); }

TEST_F(McAliTest, WindowOfASmallAlignment) {
  build({{'A', 0}, {'C', 3.8}, {'D', 7.6}, {'E', 11.4}, {'F', 15.2}},
        {{'A', 0}, {'C', 3.8}, {'G', 7.6}, {'D', 11.0}, {'E', 14.8}, {'W', 18.6}});
  tether({0, 1, 3, 4, -1});
  const char ss[] = "HHHE_";
  for (int k = 0; k < 5; k++) res(m, k)->ss = ss[k];
  sh->ext->cursorResidue = res(m, 1);
  sh->ext->cursorChar = '^';
  const char* w = stTzAlignment(1);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(windowLine(w, 0), padded("AC DE"));
  EXPECT_EQ(windowLine(w, 1), padded("AC-DEF-"));
  EXPECT_EQ(windowLine(w, 2), padded("ACGDE-W"));
  EXPECT_EQ(windowLine(w, 3), padded("H^ HE_"));
  for (int n = 0; n < 4; n++) EXPECT_EQ(w[100 * n + 99], '\n') << n;
  // Position 0, the jump of the cursor's partner past the next template
  // residue (7.2 A to the next tethered residue's), and the score label
  // from the 81st character: 20 less the break, 3 g + (7.2 - 3.612)^2.
  const std::string ruler = windowLine(w, 4);
  EXPECT_EQ(ruler.substr(0, 80), "0<1 7.2>" + std::string(72, ' '));
  EXPECT_EQ(ruler.substr(81), " 1.1");
  // An untethered cursor has no jump; the feature mask shows on the ruler.
  S_SEEX* x = ownSeex(m->firstMol->seq);
  ASSERT_NE(x, nullptr);
  x->ftmask = msncpy("__s_z", -1);
  sh->ext->cursorResidue = res(m, 4);
  w = stTzAlignment(0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(windowLine(w, 3), padded("HH HE^"));
  EXPECT_EQ(windowLine(w, 4), padded("0  s z"));
  EXPECT_EQ(w[499], 0);
}

TEST_F(McAliTest, WindowWithoutTethersOrCursor) {
  build(spaced("AC"), spaced("AC"));
  EXPECT_EQ(stTzAlignment(0), nullptr);  // no cursor
  sh->ext->cursorResidue = res(m, 0);
  setLogical("l_bug", 1);
  drain(out);
  const char* w = "";
  const std::string warned = errorsOf([&] { w = stTzAlignment(0); }) + drain(out);
  EXPECT_EQ(w, nullptr);
  EXPECT_NE(warned.find(" Warning> [36] no tethers for a_m.a\n  Hint: set tether ms_1 ms_2 ali_\n"),
            std::string::npos)
      << warned;
  setLogical("l_bug", 0);
  // A nucleotide among amino acids has no place in the molecule's sequence.
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  build({{'A', 0}, {'C', 3.8}, {'G', 7.6, 2}}, spaced("AC"));
  tether({0, 1, -1});
  sh->ext->cursorResidue = res(m, 0);
  w = "";
  EXPECT_NE(errorsOf([&] { w = stTzAlignment(0); })
                .find("[674] illegal pattern of tethers. Hint: use option 'only' in the 'set tether' command "
                      "le=2, i=2 j=-1 k=2 li=2 lj=2"),
            std::string::npos);
  EXPECT_EQ(w, nullptr);
  S_VAAL* a = nullptr;
  int r = -1;
  EXPECT_NE(errorsOf([&] { r = mkTzAlignment(m->firstMol, &a); }).find("[672] illegal pattern of tethers"),
            std::string::npos);
  EXPECT_EQ(r, 0);
}

// A window that started at column 75 stays while the cursor is within
// ten columns of the next half-window, and follows beyond.
TEST_F(McAliTest, WindowStartFollowsTheCursorWithSlack) {
  std::vector<Site> sites;
  std::vector<int> all;
  for (int k = 0; k < 220; k++) sites.push_back({"ACDEFGHIKL"[k % 10], 3.8 * k}), all.push_back(k);
  build(sites, sites);
  tether(all);
  const struct {
    int cursor, start;
  } steps[] = {{110, 75}, {130, 75}, {155, 75}, {160, 125}, {140, 125}, {139, 75}, {20, 0}, {74, 25}};
  for (const auto& s : steps) {
    sh->ext->cursorResidue = res(m, s.cursor);
    const char* w = stTzAlignment(0);
    ASSERT_NE(w, nullptr) << s.cursor;
    // The ruler's first number and its place give the first column.
    const std::string ruler = windowLine(w, 4);
    const size_t at = ruler.find_first_not_of(' ');
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(std::stoi(ruler.substr(at)) - static_cast<int>(at), s.start) << s.cursor;
    EXPECT_EQ(w[300 + s.cursor - s.start], '>') << s.cursor;
  }
}

// The trial's status, with the scripted edit, the temperature, and the
// tethers and lines it leaves.
struct TrialCase {
  const char* what;
  std::vector<int> edited;  // the tethers the edit sets
  double temperature;
  const char* status;
  std::vector<int> after;
  const char* steps;
  const char* best;
};

TEST_F(McAliTest, TrialKeepsTheTethersOfTheLowerEnergy) {
  // A, C and E on A, C and D: 5 + 5 - 1 less g for the unpaired D.
  const std::vector<int> start = {0, 1, -1, 2};
  const char* accepted = " MC> nSteps=      1, nTrials=       1, AcceptRatio= 1.00000,\n";
  const char* kept = " MC> BestEnergy=    -7.00, Step      0;\n";
  const TrialCase cases[] = {
      {"downhill", {0, 1, 2, 3}, 300, " DY ", {0, 1, 2, 3}, accepted, " MC> BestEnergy=   -20.00, Step      1;\n"},
      {"uphill accepted", {0, -1, -1, 2}, 1e9, " _Y ", start, accepted, kept},
      {"uphill rejected", {0, -1, -1, 2}, 1e-6, " __ ", start,
       " MC> nSteps=      0, nTrials=       1, AcceptRatio= 0.00000,\n", kept},
      {"equal energy", {1, -1, 2, 3}, 300, " DY ", start, accepted, kept},
  };
  for (const TrialCase& c : cases) {
    SCOPED_TRACE(c.what);
    build(spaced("ACDE"), spaced("ACDE"));
    tether(start);
    ASSERT_DOUBLE_EQ(energy(), -7);
    setSettingReal("temperature", c.temperature);
    seedRandom(7);
    S_RE* before = res(m, 3);
    sh->ext->cursorResidue = before;
    bool done = false;
    tetherEdit = [&](int) {
      if (done) return 0;
      done = true;
      tether(c.edited);
      return 1;
    };
    run("montecarlo align\n");
    EXPECT_EQ(tethers(), c.after);
    EXPECT_NE(printed.find("nIt=1 "), std::string::npos) << printed;
    EXPECT_NE(printed.find(c.status), std::string::npos) << printed;
    EXPECT_NE(printed.find(c.steps), std::string::npos) << printed;
    EXPECT_NE(printed.find(c.best), std::string::npos) << printed;
    EXPECT_EQ(sh->ext->cursorResidue, before);
    EXPECT_EQ(reported, "");
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  }
}

TEST_F(McAliTest, TrialOfTethersThatCannotMoveEnds) {
  build(spaced("ACDE"), spaced("ACDE"));
  tether({0, 1, 2, 3});
  run("montecarlo align\n");
  EXPECT_NE(reported.find("no tether of a_m.a could be moved in 1000 draws"), std::string::npos) << reported;
  EXPECT_GE(editCalls, 1000);
  EXPECT_LE(editCalls, 4000);
  EXPECT_EQ(printed.find(" MC> "), std::string::npos) << printed;
  EXPECT_EQ(tethers(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(McAliTest, RefusalsOfTheCommand) {
  run("montecarlo align\n");
  EXPECT_NE(reported.find("[677] can not find object"), std::string::npos) << reported;
  // A current object of another kind.
  build(spaced("AC"), spaced("AC"));
  sh->cuob = t;
  run("montecarlo align\n");
  EXPECT_NE(reported.find("[677] can not find object"), std::string::npos) << reported;
  sh->cuob = m;
  run("montecarlo align\n");
  EXPECT_NE(reported.find("[679]  tethers not found for molecule a_a"), std::string::npos) << reported;
  // The selection marks only the template's molecule.
  tether({0, 1});
  run("montecarlo align a_t.\n");
  EXPECT_NE(reported.find("[678] molecule not found"), std::string::npos) << reported;
  EXPECT_EQ(editCalls, 0);
}

}  // namespace mcali_test
