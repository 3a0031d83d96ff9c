// The X-ray term "xr": the reflection weights, the energy of a table whose
// fo are the model's own amplitudes (and twice them), the gradient against
// central differences in P1 and P212121 with both methods, test rows and
// the w column, the current map left as it was, the refusals, set term
// with a current factor table and the term through the command loop.
#include "engine/maps/xrayterm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <strings.h>  // strcasecmp

#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/residueenergy.h"  // fugd1
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "base/values/kivstring.h"
#include "engine/objects/commands/settable.h"  // currentFactorTable
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/forcefield/energy/energyfixture.h"
#include "tests/engine/forcefield/energy/gradcheck.h"
#include "tables/shell/vektable.h"  // addNewHeader
#include "tests/engine/objects/model/seltree.h"

namespace xrayterm_test {

using testshell::drain;

// One reflection row of a factor table.
struct Row {
  int h, k, l;
  double fo;
  int test;
  double w;
};

// The reflections of the group's packed range up to m along each index.
std::vector<Row> reflections(int group, int m) {
  std::vector<Row> rows;
  const int lo = group == 19 ? 0 : -m;
  for (int h = lo; h <= m; h++)
    for (int k = lo; k <= m; k++)
      for (int l = 0; l <= m; l++) rows.push_back({h, k, l, 1.0 + 0.01 * (rows.size() % 17), 0, 1.0});
  return rows;
}

const double kAtoms[3][3] = {{1.3, 2.1, 3.4}, {2.2, 3.0, 4.1}, {6.3, 8.6, 9.9}};

class XrayTermTest : public energyfixture::EnergyScriptTest {
protected:
  void SetUp() override {
    EnergyScriptTest::SetUp();
    if (HasFatalFailure()) return;
    for (int t = 0; t < TM_FUNC; t++) sh->terms[t].active = 0;
    setSettingReal("xrWeight", 1);
    choose("corr Fc:Fo");
  }
  void choose(const char* method) {
    run((std::string("xrMethod = \"") + method + "\"\n").c_str());
    ASSERT_EQ(reported, "") << method;
  }
  // Three atoms (c, n, o) of a new internal-coordinate object in slot 0.
  void threeAtoms() {
    S_OB* ob = seltree::addObject("t", 0, {seltree::Mol{"m", {seltree::Res{"tri", 1, {"c1", "n2", "o3"}, 1}}}});
    const char* const parents[] = {nullptr, "c1", "n2"};
    seltree::treeByParents(ob, parents, false);
    const char* elements[] = {"C", "N", "O"};
    int i = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next, i++) {
      a->code = codeOf(elements[i]);
      a->x = kAtoms[i][0], a->y = kAtoms[i][1], a->z = kAtoms[i][2];
      a->bfac = 12.0f + 4 * i;
      a->occ = 1.0f;
      a->selMask |= 1u;
    }
    sh->slat1 = 0;
  }
  static S_ATCD_* codeOf(const char* element) {
    for (int k = 0; k < sh->natcd; k++)
      if (!strcasecmp(sh->atomCodes[k].element, element)) return &sh->atomCodes[k];
    return nullptr;
  }
  // The atoms and the model map m_x of the group in a 10 x 11 x 12 A cell
  // on a 0.5 A grid (a "zyx" whole cell in group 1, the "yxz" quarter in
  // group 19, or the order given).
  S_VAMP* modelMap(int group, const char* order = nullptr) {
    threeAtoms();
    std::string script = "defSymGroup = " + std::to_string(group) + "\nmake map {10. 11. 12.} 0.5 name=\"m_x\"";
    if (order) script += std::string(" \"") + order + "\"";
    run((script + "\n").c_str());
    EXPECT_EQ(reported, "");
    return sh->currentMap;
  }
  // The factor table f of the rows, made the current factor table.
  S_VATB* factorTable(const std::vector<Row>& rows, bool test = false, bool w = false, const char* name = "f") {
    std::string csv = "h,k,l,fo";
    if (test) csv += ",test";
    if (w) csv += ",w";
    csv += "\n";
    char line[160];
    for (const Row& r : rows) {
      std::snprintf(line, sizeof line, "%d,%d,%d,%.6f", r.h, r.k, r.l, r.fo);
      csv += line;
      if (test) csv += "," + std::to_string(r.test);
      if (w) {
        std::snprintf(line, sizeof line, ",%.6f", r.w);
        csv += line;
      }
      csv += "\n";
    }
    S_VATB* t = csvTable(name, csv);
    if (!t) return nullptr;
    t->flags |= 0x1000;
    run((std::string("set factor ") + name + "\n").c_str());
    EXPECT_EQ(reported, "");
    EXPECT_EQ(currentFactorTable(), t);
    return t;
  }
  S_VADBAY* real(const S_VATB* t, const char* column) {
    const std::string name = std::string(t->name) + "." + column;
    for (int i = 0; i < t->nCol; i++)
      if (!std::strcmp(static_cast<const S_VAANY*>(t->tb[i])->name, name.c_str()) &&
          (t->tbty[i] & ~1) == WD_RARRAYCONST)
        return static_cast<S_VADBAY*>(t->tb[i]);
    return nullptr;
  }
  // The header HKL of the table with the three limits.
  void hklHeader(S_VATB* t, int h, int k, int l) {
    S_VAIIAY* a = static_cast<S_VAIIAY*>(addNewHeader(t, WD_IARRAY, KivString("HKL"), -1, nullptr));
    ASSERT_NE(a, nullptr);
    a->pt = static_cast<int*>(std::malloc(3 * sizeof(int)));
    a->pt[0] = h, a->pt[1] = k, a->pt[2] = l;
    a->size = 3;
  }
  void clearGradients() {
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
      if (a->vk) a->vk->grad[0] = a->vk->grad[1] = a->vk->grad[2] = 0;
  }
  // One evaluation of the term with the gradients cleared first; NAN on
  // failure, with what it reported.
  double evaluate() {
    clearGradients();
    drain(err);
    double e = NAN;
    int r = 0;
    reported = testshell::errorsOf([&] { r = fugdRF(&e); });
    reported += drain(err);
    return r ? e : NAN;
  }
  double largestGradient() {
    double g = 0;
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
      if (a->vk)
        for (double v : a->vk->grad) g = std::fmax(g, std::fabs(v));
    return g;
  }
  // fo of every row from the model's amplitudes times scale.
  void ownAmplitudes(S_VATB* t, double scale) {
    S_VADBAY *fo = real(t, "fo"), *fc = real(t, "fc");
    ASSERT_NE(fo, nullptr);
    ASSERT_NE(fc, nullptr);
    for (int i = 0; i < t->nRow; i++) fo->pt[i] = scale * fc->pt[i];
  }
  void shift(double dx, double dy, double dz) {
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) a->x += dx, a->y += dy, a->z += dz;
  }
  // fo from the atoms moved apart a little, so that the energy is clearly
  // above 0: the first atom moved by (0.25, -0.2, 0.15).
  void displacedAmplitudes(S_VATB* t) {
    S_AT* a = obFirstAtom(sh->cuob);
    a->x += 0.25, a->y -= 0.2, a->z += 0.15;
    evaluate();
    ASSERT_EQ(reported, "");
    ownAmplitudes(t, 1.0);
    a->x -= 0.25, a->y += 0.2, a->z -= 0.15;
  }
  void checkGradient(double h, double rel, const char* what) {
    evaluate();
    const double most = largestGradient();
    ASSERT_GT(most, 0) << what << " " << reported;
    const std::vector<gradcheck::Mismatch> m =
        gradcheck::cartesianMismatches(obFirstAtom(sh->cuob), [this] { return evaluate(); }, h, rel, rel * most);
    EXPECT_TRUE(m.empty()) << what << "\n" << gradcheck::describe(m);
  }
};

TEST(XrayWeights, ReflectionWeights) {
  const struct {
    int group, h, k, l;
    double w;
  } cases[] = {
      {19, 1, 0, 0, 0}, {19, 2, 0, 0, 2}, {19, 1, 2, 3, 8}, {19, 0, 0, 3, 0}, {19, 0, 3, 0, 0},
      {19, 0, 0, 0, 1}, {19, 0, 4, 0, 2}, {19, 3, 1, 0, 4}, {19, 0, 1, 1, 4}, {1, 1, 0, 0, 1},
      {1, -2, 3, 0, 1}, {1, 0, 0, 1, 2},  {1, -1, -1, 5, 2}, {4, 1, 2, 3, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(xrReflectionWeight(c.group, c.h, c.k, c.l), c.w) << c.group << " " << c.h << c.k << c.l;
}

// fo equal to the model's own amplitudes, or twice them, gives energy 0
// with either method; the current map is left as it was.
TEST_F(XrayTermTest, OwnAmplitudesGiveZero) {
  for (int group : {1, 19}) {
    SCOPED_TRACE(group);
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    S_VAMP* m = modelMap(group);
    ASSERT_NE(m, nullptr);
    const std::vector<char> before(static_cast<char*>(m->fi), static_cast<char*>(m->fi) + m->bytes);
    const long long bytes = m->bytes;
    S_VATB* t = factorTable(reflections(group, 3));
    ASSERT_NE(t, nullptr);
    evaluate();
    ASSERT_EQ(reported, "");
    for (const char* method : {"corr Fc:Fo", "corr Fc2:Fo2"}) {
      choose(method);
      for (double scale : {1.0, 2.0}) {
        ownAmplitudes(t, scale);
        EXPECT_NEAR(evaluate(), 0, 1e-6) << method << " " << scale << " " << reported;
        EXPECT_LT(largestGradient(), 1e-4) << method << " " << scale;
      }
    }
    choose("corr Fc:Fo");
    ASSERT_EQ(sh->currentMap, m);
    ASSERT_EQ(m->bytes, bytes);
    EXPECT_EQ(std::memcmp(m->fi, before.data(), before.size()), 0);
    run("delete f\n");
  }
}

// The gradient against central differences, P1 and P212121, both
// methods, with a fourth of the rows flagged as test rows and a w column.
TEST_F(XrayTermTest, GradientMatchesDifferences) {
  struct Case {
    int group;
    const char* order;
    const char* method;
    bool extras;
  } cases[] = {
      {1, nullptr, "corr Fc:Fo", false},  {1, nullptr, "corr Fc2:Fo2", false}, {1, "yxz", "corr Fc:Fo", true},
      {19, nullptr, "corr Fc:Fo", false}, {19, nullptr, "corr Fc2:Fo2", true},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.group) + " " + (c.order ? c.order : "") + " " + c.method;
    SCOPED_TRACE(what);
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    run("delete f\n");
    ASSERT_NE(modelMap(c.group, c.order), nullptr);
    std::vector<Row> rows = reflections(c.group, 3);
    for (size_t i = 0; i < rows.size(); i++) {
      rows[i].test = c.extras && i % 4 == 1;
      rows[i].w = 0.5 + 0.1 * (i % 7);
    }
    S_VATB* t = factorTable(rows, c.extras, c.extras);
    ASSERT_NE(t, nullptr);
    choose(c.method);
    displacedAmplitudes(t);
    const double e = evaluate();
    EXPECT_GT(e, 1e-3) << reported;
    checkGradient(1e-3, 1e-3, what.c_str());
  }
}

// Test rows change neither the energy nor their own fc, ac and bc; rows
// out of the limits keep theirs too. Only the first rows left out are
// warned of: a row out of the limits after more than one left-out row
// (test rows count) passes quietly.
TEST_F(XrayTermTest, TestRowsAndRowsOutOfLimits) {
  ASSERT_NE(modelMap(1), nullptr);
  std::vector<Row> rows = {{12, 0, 0, 3.0, 0, 1}};
  for (const Row& r : reflections(1, 2)) rows.push_back(r);
  for (size_t i = 1; i < rows.size(); i++) rows[i].test = i % 5 == 2;
  rows.push_back({0, 0, -1, 3.0, 0, 1});
  const int n = static_cast<int>(rows.size());
  auto kept = [&](int i) { return rows[static_cast<size_t>(i)].test || i == 0 || i == n - 1; };
  S_VATB* t = factorTable(rows, true);
  ASSERT_NE(t, nullptr);
  setLogical("l_warn", 1);
  hklHeader(t, 2, 2, 2);
  if (HasFatalFailure()) return;
  const double e0 = evaluate();
  EXPECT_NE(reported.find(" Warning> [370] reflection {12,0,0} is out of MaxHKL"), std::string::npos) << reported;
  EXPECT_EQ(reported.find("{0,0,-1}"), std::string::npos) << reported;
  S_VADBAY *fo = real(t, "fo"), *fc = real(t, "fc"), *ac = real(t, "ac"), *bc = real(t, "bc");
  ASSERT_TRUE(fo && fc && ac && bc);
  for (int i = 0; i < n; i++) {
    if (kept(i)) {
      EXPECT_EQ(fc->pt[i], 0) << i;
      fc->pt[i] = ac->pt[i] = bc->pt[i] = -5;
      fo->pt[i] = 100;
    } else {
      EXPECT_GT(fc->pt[i], 0) << i;
    }
  }
  EXPECT_DOUBLE_EQ(evaluate(), e0);
  for (int i = 0; i < n; i++)
    if (kept(i)) {
      EXPECT_EQ(fc->pt[i], -5) << i;
      EXPECT_EQ(ac->pt[i], -5) << i;
      EXPECT_EQ(bc->pt[i], -5) << i;
    }
}

// With a larger index range than the grid allows the limits are clamped
// with [369], whatever l_warn says.
TEST_F(XrayTermTest, LimitsClampedToTheGrid) {
  ASSERT_NE(modelMap(1), nullptr);
  S_VATB* t = factorTable(reflections(1, 2));
  ASSERT_NE(t, nullptr);
  setLogical("l_warn", 0);
  hklHeader(t, 30, 2, 2);
  if (HasFatalFailure()) return;
  const double e = evaluate();
  EXPECT_FALSE(std::isnan(e)) << reported;
  EXPECT_NE(reported.find(" Warning> [369] MaxHKL corrected from {30,2,2} to {9,2,2}"), std::string::npos)
      << reported;
}

// The refusals: no energy, no gradient, the message.
TEST_F(XrayTermTest, Refusals) {
  S_VAMP* m = modelMap(1);
  ASSERT_NE(m, nullptr);
  S_VATB* t = factorTable(reflections(1, 2));
  ASSERT_NE(t, nullptr);
  int32_t* words = static_cast<int32_t*>(m->fi);
  struct Case {
    const char* what;
    std::function<void()> set, undo;
    const char* message;
  } cases[] = {
      {"R-factor", [this] { choose("R-factor"); }, [this] { choose("corr Fc:Fo"); },
       "[3066] xrMethod = \"R-factor\" is not available yet"},
      {"no map", [] { sh->currentMap = nullptr; }, [m] { sh->currentMap = m; },
       "[3067] (current) map is necessary for XR energy term\n        Hint: use  make map a_!* "
       "[...cell/symmetry parameters...]"},
      {"group 4", [words] { words[22] = 4; }, [words] { words[22] = 1; },
       "[3070] only sym.groups 1 and 19 (P1 and P212121) are supported currently.\n        Hint: downgrade to "
       "either, and set defSymGroup"},
      {"part of the cell", [words] { words[2] -= 1; }, [words] { words[2] += 1; },
       "[3068] in group P1 ZYX-ordered full map is needed"},
      {"quarter wanted", [words] { words[22] = 19; }, [words] { words[22] = 1; },
       "[3069] in group P212121 YXZ-ordered map (NC=Nz/4+1) is needed"},
  };
  auto refused = [&](const char* what, const char* message) {
    const double e = evaluate();
    EXPECT_TRUE(std::isnan(e)) << what;
    EXPECT_NE(reported.find(message), std::string::npos) << what << ": " << reported;
    EXPECT_EQ(largestGradient(), 0) << what;
  };
  for (const Case& c : cases) {
    c.set();
    refused(c.what, c.message);
    c.undo();
  }
  // A map of group 4 is refused even under defSymGroup 1.
  run("defSymGroup = 1\n");
  words[22] = 4;
  refused("group 4 under defSymGroup 1", "[3070]");
  words[22] = 1;
  EXPECT_FALSE(std::isnan(evaluate())) << reported;

  // Tables: one row, columns missing or short, nothing usable.
  struct TableCase {
    const char* csv;
    const char* message;
  } tables[] = {
      {"h,k,l,fo\n1,0,0,2.5\n", "[3071] (current) str.factors are necessary for RF energy term"},
      {"h,k,fo\n1,0,2.5\n0,1,3.5\n", "[3074] h, k, and/or l columns not found in the table  g"},
      {"h,k,l,fx\n1,0,0,2.5\n0,1,0,3.5\n", "[3075] couldn't find Fobs data  g.fo"},
      {"h,k,l,fo,test\n1,0,0,2.5,1\n0,1,0,3.5,1\n", "[3079] zero sum of weights (within MaxHKL)"},
      {"h,k,l,fo\n0,1,1,2.5\n0,1,0,3.5\n", "[3076] maxh,maxk,maxl are supposed to be nonzero"},
      {"h,k,l,fo\n1,0,0,2.5\n0,1,0,2.5\n1,1,0,2.5\n", "zero spread of the calculated or observed amplitudes"},
  };
  for (const TableCase& c : tables) {
    run("delete g\n");
    S_VATB* g = csvTable("g", c.csv);
    ASSERT_NE(g, nullptr) << c.csv;
    g->flags |= 0x1000;
    run("set factor g\n");
    refused(c.csv, c.message);
  }
  // Columns shorter than the table.
  run("set factor f\n");
  ASSERT_EQ(currentFactorTable(), t);
  S_VAIIAY* h = nullptr;
  for (int i = 0; i < t->nCol; i++)
    if (!std::strcmp(static_cast<S_VAANY*>(t->tb[i])->name, "f.h")) h = static_cast<S_VAIIAY*>(t->tb[i]);
  ASSERT_NE(h, nullptr);
  h->size--;
  refused("short h", "[3072] Nof(f.h) != Nof(f)");
  h->size++;
  S_VADBAY* fo = real(t, "fo");
  fo->size--;
  refused("short fo", "[3073] Nof(f.fo) != Nof(f)");
  fo->size++;
  // Without a current factor table.
  sh->factorTable[0] = 0;
  refused("no factor table", "[3071] (current) str.factors are necessary for RF energy term");
}

// set term keeps xr on with a current factor table; the force field's
// evaluation and show energy give the term's value, scaled by xrWeight.
TEST_F(XrayTermTest, ThroughTheCommandLoop) {
  ASSERT_NE(modelMap(1), nullptr);
  S_VATB* t = factorTable(reflections(1, 2));
  ASSERT_NE(t, nullptr);
  displacedAmplitudes(t);
  const double e = evaluate();
  ASSERT_GT(e, 1e-3);
  run("set term \"xr\" only\nshow energy mute\nprint Energy(\"xr\")\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->terms[TM_XR].active, 1);
  EXPECT_NEAR(std::atof(printed.c_str()), e, 1e-6 + 1e-5 * e);
  run("xrWeight = 3.\nshow energy mute\nprint Energy(\"xr\")\n");
  EXPECT_NEAR(std::atof(printed.c_str()), 3 * e, 1e-5);
  // The residue energies evaluate the term as well.
  sh->terms[TM_XR].val = 0;
  fugd1();
  EXPECT_NEAR(sh->terms[TM_XR].val, 3 * e, 1e-5);
  // Without a current factor table set term switches it off.
  sh->factorTable[0] = 0;
  run("set term \"xr\" only\n");
  EXPECT_NE(reported.find("[2605]"), std::string::npos) << reported;
  EXPECT_EQ(sh->terms[TM_XR].active, 0);
}

}  // namespace xrayterm_test
