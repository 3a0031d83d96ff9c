// The energy evaluation fugd on a built Ace-Ala-Gly-NMe: the derivatives
// of every pair-term kind against central differences over the free
// variables, the edge cases of the terms (switched off, soft limits,
// cut-off, virtual atoms, continuity of the soft electrostatics, restraint
// bounds, tethers, shapes), and the conversion of body sums into torsion,
// angle, bond and phase-angle derivatives on hand-made chains.
#include "engine/forcefield/energy/energy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/forcefield/energy/pairlists.h"
#include "engine/forcefield/energy/pmf.h"
#include "engine/forcefield/energy/restraints.h"  // addRestraint
#include "engine/forcefield/energy/restrainty.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/commands/minimizecmd.h"  // ML_TRANSPARENT_FLAG
#include "engine/objects/build/ictree.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"  // KF_mute
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/forcefield/energy/gradcheck.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/objects/build/placefree.h"
#include "tests/engine/objects/model/seltree.h"

namespace energy_test {

using seltree::Mol;
using seltree::Res;

double term(int t) { return sh->terms[t].val; }

void onlyTerms(const std::vector<int>& on) {
  for (int t = 0; t < TM_FUNC; t++) sh->terms[t].active = 0;
  for (int t : on) sh->terms[t].active = 1;
}

S_AT* atomNamed(S_OB* ob, int residue, const char* name) {
  int k = 0;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re && re->ml == ml; re = re->next, k++)
      if (k == residue)
        for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next)
          if (!std::strcmp(a->name, name)) return a;
  return nullptr;
}

double dist(const S_AT* a, const S_AT* b) { return buildfixture::distance(a, b); }

class EnergyTest : public buildfixture::BuildScriptTest {
public:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    run("build string \"se 0 acet ala gly cmet\" name=\"pep\"\n");
    ob = sh->cuob;
    ASSERT_NE(ob, nullptr) << reported;
    ASSERT_EQ(ob->type, 0);
    run("vwCutoff = 30.\n");
    sh->slat1 = sh->slat2 = 0;
    sh->nslat = 0;
    // A bond and an angle free besides the library's torsions, so that
    // every derivative kind meets the pair terms. The caps join the end
    // residues: residue 0 is Ace-Ala, 1 is Gly-NMe.
    S_AT* ca = atomNamed(ob, 1, "ca");
    S_AT* o = atomNamed(ob, 0, "o");
    ASSERT_NE(ca, nullptr);
    ASSERT_NE(o, nullptr);
    ca->vk->aMask |= 1;
    o->vk->bMask |= 1;
    ASSERT_EQ(vkge(), 1) << reported;
    ASSERT_GT(sh->nvafe, 3);
    vkcoat();
  }
  void TearDown() override {
    if (sh) freeSfli();
    BuildScriptTest::TearDown();
  }
  // The lists of the terms on (with vw for the runs the electrostatic
  // cases borrow), then exactly those terms.
  void lists(const std::vector<int>& on, bool elFromRuns) {
    std::vector<int> build = on;
    build.push_back(TM_VW);
    onlyTerms(build);
    ASSERT_EQ(mksfli(0, 0, KF_mute), 1) << reported;
    // The set-up builds no electrostatic list yet: the van der Waals runs
    // have its form and partners. Switch to mksfli's once it builds one.
    if (elFromRuns)
      for (S_AT* a = obFirstAtom(ob); a; a = a->next)
        if (a->vk) a->vk->elList = a->vk->vwList;
    onlyTerms(on);
  }
  std::vector<S_AT*> realAtoms() {
    std::vector<S_AT*> v;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->vk && !isVirtual(a)) v.push_back(a);
    return v;
  }
  S_AT* virtualAtom(int k) {
    int n = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (isVirtual(a) && n++ == k) return a;
    return nullptr;
  }
  void restraint(S_AT* a, S_AT* b, S_CNTY* type, float lo, float up, float w, S_AT** more = nullptr) {
    S_CNLI e{};
    e.type = type;
    e.partner = b;
    e.more = more;
    e.lo = lo, e.up = up, e.w = w;
    e.active = 1;
    ASSERT_EQ(addRestraint(a, e), 1);
  }
  // A null-terminated copy in malloc'd memory (the restraint owns it).
  static S_AT** group(const std::vector<S_AT*>& atoms) {
    S_AT** g = static_cast<S_AT**>(std::malloc((atoms.size() + 1) * sizeof(S_AT*)));
    for (size_t i = 0; i < atoms.size(); i++) g[i] = atoms[i];
    g[atoms.size()] = nullptr;
    return g;
  }
  // Pair-only lists: a's electrostatic or van der Waals run is (b, b).
  void onePair(S_AT* a, S_AT* b, bool el) {
    for (S_AT* x = obFirstAtom(ob); x; x = x->next)
      if (x->vk) x->vk->vwList = x->vk->elList = x->vk->list14 = x->vk->hbList = sfliEmpty;
    runs[0] = b, runs[1] = b, runs[2] = nullptr;
    (el ? a->vk->elList : a->vk->vwList) = runs;
  }
  // Places b at distance r from a along x (coordinates as they stand).
  static void placeAt(S_AT* a, S_AT* b, double r) {
    b->x = a->x + r;
    b->y = a->y;
    b->z = a->z;
  }
  void expectGradients(const char* what) {
    std::vector<gradcheck::Mismatch> m = gradcheck::variableMismatches([] { return fugd(); });
    EXPECT_TRUE(m.empty()) << what << "\n" << gradcheck::describe(m);
  }
  void script(const char* text) { run(text); }
  // MMFF94 types and charges on the peptide, the libraries loaded first.
  void mmffTyped() {
    run("ffMethod = \"mmff\"\n");
    lists({TM_VW}, false);
    run("read library mmff\nset type mmff a_pep. charge\n");
    EXPECT_EQ(reported.find("Error"), std::string::npos) << reported;
    for (S_AT* a : realAtoms()) a->vk->chargeCopy = a->charge;
  }
  S_OB* ob = nullptr;
  void* runs[3] = {nullptr, nullptr, nullptr};
  void* one4[2] = {nullptr, nullptr};
};

// ---- gradients of every pair-term kind ----

struct GradCase {
  const char* name;
  std::vector<int> terms;
  const char* script;  // settings of the case
  bool elFromRuns;
  int nonzero;         // the term that must have an energy
  std::function<void(EnergyTest*)> extra;
};

// Each case from the same start: its settings, lists and extras, then
// the derivatives against central differences over the free variables.
void runGradientCases(EnergyTest* f, const GradCase* cases, size_t n) {
  std::vector<S_AT*> at = f->realAtoms();
  S_OB* ob = f->ob;
  // Tether targets stand still: atoms of an object of their own, with the
  // function form's radii and weights: an outer and an inner radius, none,
  // a direction.
  S_OB* targets = seltree::addObject("tgt", 1, {Mol{"t", {Res{"tgt", 1, {"c1", "c2", "c3"}}}}});
  S_AT* tg[3] = {seltree::atomAt(targets, 0), seltree::atomAt(targets, 1), seltree::atomAt(targets, 2)};
  tg[0]->y = 2, tg[0]->z = -1, tg[0]->area = 1.2f, tg[0]->charge = 0.5f, tg[0]->bfac = 2.0f;
  tg[1]->y = -1.5, tg[1]->z = 2, tg[1]->area = 0, tg[1]->charge = 0, tg[1]->bfac = 1.5f;
  tg[2]->y = 1, tg[2]->z = 1, tg[2]->fcharge12 = '<', tg[2]->bfac = 0.8f;
  sh->cuob = ob;
  for (size_t k = 0; k < n; k++) {
    const GradCase& c = cases[k];
    SCOPED_TRACE(c.name);
    f->script("vwMethod = \"exact\"\nelectroMethod = \"distance dependent\"\nvwCutoff = 30.\nvwWeight = 1.\n");
    f->script("cnDirWeight = 0.\ncnMethodAverage = \"R6\"\n");
    f->script("tzMethod = \"simple\"\nTOOLS.tsShape = \"none\"\nTOOLS.tsToleranceRadius = 0.\n");
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!a->vk) continue;
      a->vk->tetherTo = nullptr;
      std::memset(a->vk->tetherPoint, 0, sizeof a->vk->tetherPoint);
      for (S_CNLI* e = a->vk->cn; e && e->partner; e++) free(e->more);
      free(a->vk->cn);
      a->vk->cn = nullptr;
    }
    f->script(c.script);
    f->lists(c.terms, c.elFromRuns);
    if (c.extra) c.extra(f);
    if (c.terms[0] == TM_TZ) {
      for (size_t i = 0; i < at.size(); i++) {
        at[i]->vk->tetherTo = tg[i % 3];
        at[i]->bfac = i % 3 ? 15.0f + i : 0.0f;
      }
    }
    if (c.terms[0] == TM_TS)
      for (size_t i = 0; i < at.size(); i++) {
        float* p = at[i]->vk->tetherPoint;
        p[0] = static_cast<float>(at[i]->x + 0.6 * std::cos(i));
        p[1] = static_cast<float>(at[i]->y - 0.4);
        p[2] = static_cast<float>(at[i]->z + 0.3 * std::sin(i));
        at[i]->fcharge12 = i == 4 ? 12 : i == 9 ? -6 : 0;
      }
    fugd();
    EXPECT_NE(term(c.nonzero), 0.0);
    f->expectGradients(c.name);
  }
}

TEST_F(EnergyTest, EveryEceppTermKindHasTheNumericGradient) {
  // Restraint types (name, w, lo, up, sharpness, target, kind): they
  // outlive the restraints, deleted with the object after the test.
  static S_CNTY types[] = {
      {nullptr, 2.0, 1.0, 2.5, 3.0, 0, 0, 1}, {nullptr, 1.5, 9.0, 12.0, 2.0, 0, 0, 1},
      {nullptr, 3.0, 1.0, 2.0, 0, 0, 1, 1},   {nullptr, 0.5, 0, 0, 0, 0, 1, 1},
      {nullptr, 2.0, 1.5, 2.0, 4.0, 0, 2, 1}, {nullptr, 4.0, 1.0, 2.2, 0, 0, 3, 1},
  };
  S_CNTY *well = &types[0], *wellLow = &types[1], *harmonic1 = &types[2], *zero1 = &types[3];
  S_CNTY *bridge2 = &types[4], *half3 = &types[5];
  std::vector<S_AT*> at = realAtoms();
  ASSERT_GT(at.size(), 20u);
  S_AT* first = at[2];
  S_AT* last = at[at.size() - 2];
  auto typed = [&](S_CNTY* t) {
    return [=](EnergyTest* f) {
      f->restraint(last, first, t, 0, 0, 0);
      f->restraint(at[at.size() / 2], at[1], t, 0, 0, 0);
    };
  };
  const GradCase cases[] = {
      {"vw ecepp exact", {TM_VW}, "vwMethod = \"exact\"\n", false, TM_VW, nullptr},
      {"vw ecepp soft", {TM_VW}, "vwMethod = \"soft\"\nvwSoftMaxEnergy = 0.3\n", false, TM_VW, nullptr},
      {"vw old soft", {TM_VW}, "vwMethod = \"old soft\"\n", false, TM_VW, nullptr},
      {"vw weighted", {TM_VW}, "vwMethod = \"exact\"\nvwWeight = 0.4\n", false, TM_VW, nullptr},
      {"14 ecepp exact", {TM_14}, "vwMethod = \"exact\"\n", false, TM_14, nullptr},
      {"14 ecepp soft", {TM_14}, "vwMethod = \"soft\"\nvwSoftMaxEnergy = 0.2\n", false, TM_14, nullptr},
      {"hb ecepp", {TM_HB}, "vwMethod = \"exact\"\nhbCutoff = 30.\n", false, TM_HB, nullptr},
      {"el Coulomb exact vw", {TM_EL}, "electroMethod = \"Coulomb\"\nvwMethod = \"exact\"\n", true, TM_EL, nullptr},
      {"el Coulomb soft vw", {TM_EL}, "electroMethod = \"Coulomb\"\nvwMethod = \"soft\"\nvwCutoff = 6.\n", true,
       TM_EL, nullptr},
      {"el distance dependent exact vw", {TM_EL}, "electroMethod = \"distance dependent\"\nvwMethod = \"exact\"\n",
       true, TM_EL, nullptr},
      {"el distance dependent soft vw", {TM_EL},
       "electroMethod = \"distance dependent\"\nvwMethod = \"soft\"\nvwCutoff = 6.\n", true, TM_EL, nullptr},
      {"cn plain", {TM_CN}, "", false, TM_CN,
       [&](EnergyTest* f) {
         f->restraint(last, first, nullptr, 1.0f, 2.0f, 0.7f);
         f->restraint(at[5], at[at.size() - 5], nullptr, 40.0f, 50.0f, 0.5f);
         f->restraint(at[6], at[1], nullptr, 0, 0, 0.3f);
       }},
      {"cn well above", {TM_CN}, "", false, TM_CN, typed(well)},
      {"cn well below", {TM_CN}, "", false, TM_CN, typed(wellLow)},
      {"cn kind 1", {TM_CN}, "", false, TM_CN, typed(harmonic1)},
      {"cn kind 1 zero length", {TM_CN}, "", false, TM_CN, typed(zero1)},
      {"cn directional", {TM_CN}, "cnDirWeight = 2.\n", false, TM_CN,
       [&](EnergyTest* f) {
         f->restraint(last->vk->parent, first->vk->parent, zero1, 0, 0, 0);
         f->restraint(last, first, zero1, 0, 0, 0);
       }},
      {"ss kind 2", {TM_SS}, "", false, TM_SS, typed(bridge2)},
      {"ss kind 3", {TM_SS}, "", false, TM_SS, typed(half3)},
      {"cn ambiguous R6", {TM_CN}, "cnMethodAverage = \"R6\"\n", false, TM_CN,
       [&](EnergyTest* f) {
         f->restraint(last, first, well, 0, 0, 0, group({at[0], at[1], nullptr, last, at[at.size() - 3]}));
       }},
      {"cn ambiguous nR6", {TM_CN}, "cnMethodAverage = \"nR6\"\n", false, TM_CN,
       [&](EnergyTest* f) {
         f->restraint(last, first, wellLow, 0, 0, 0, group({at[0], at[1], at[4], nullptr, last, at[7]}));
       }},
      {"tz simple", {TM_TZ}, "tzMethod = \"simple\"\n", false, TM_TZ, nullptr},
      {"tz weighted", {TM_TZ}, "tzMethod = \"weighted\"\n", false, TM_TZ, nullptr},
      {"tz z_only", {TM_TZ}, "tzMethod = \"z_only\"\n", false, TM_TZ, nullptr},
      {"tz function", {TM_TZ}, "tzMethod = \"function\"\n", false, TM_TZ, nullptr},
      {"ts", {TM_TS}, "TOOLS.tsToleranceRadius = 0.\n", false, TM_TS, nullptr},
      {"ts with tolerance", {TM_TS}, "TOOLS.tsToleranceRadius = 0.5\n", false, TM_TS, nullptr},
      {"ts sphere", {TM_TS}, "TOOLS.tsShape = \"sphere\"\nTOOLS.tsShapeData = {3.,1.5,0.5,0.5,0.}\n", false,
       TM_TS, nullptr},
      {"ts box", {TM_TS}, "TOOLS.tsShape = \"box\"\nTOOLS.tsShapeData = {-1.,-1.,-1.,1.,1.,1.}\n", false, TM_TS,
       nullptr},
  };
  runGradientCases(this, cases, sizeof cases / sizeof cases[0]);
}

// The other force fields on the same peptide, typed and charged by MMFF94.
TEST_F(EnergyTest, EveryOtherForceFieldKindHasTheNumericGradient) {
  mmffTyped();
  ASSERT_NE(sh->mmffvw, nullptr) << reported;
  const GradCase cases[] = {
      {"vw mmff", {TM_VW}, "ffMethod = \"mmff\"\n", false, TM_VW, nullptr},
      {"vw mmff soft", {TM_VW}, "ffMethod = \"mmff\"\nvwMethod = \"soft\"\nvwSoftMaxEnergy = 0.2\n", false, TM_VW,
       nullptr},
      {"vw vxff", {TM_VW}, "ffMethod = \"voza\"\n", false, TM_VW, nullptr},
      {"14 mmff", {TM_14}, "ffMethod = \"mmff\"\n", false, TM_14, nullptr},
      {"14 mmff soft", {TM_14}, "ffMethod = \"mmff\"\nvwMethod = \"soft\"\nvwSoftMaxEnergy = 0.1\n", false,
       TM_14, nullptr},
      {"el Coulomb mmff with 1-4", {TM_EL}, "ffMethod = \"mmff\"\nelectroMethod = \"Coulomb\"\n", true, TM_EL,
       nullptr},
      {"el distance dependent mmff", {TM_EL}, "ffMethod = \"mmff\"\n", true, TM_EL, nullptr},
      {"vw vekff", {TM_VW}, "ffMethod = \"vekff\"\n", false, TM_VW, nullptr},
      {"vw vekff soft", {TM_VW}, "ffMethod = \"vekff\"\nvwMethod = \"soft\"\n", false, TM_VW, nullptr},
      {"14 vekff", {TM_14}, "ffMethod = \"vekff\"\n", false, TM_14, nullptr},
      {"el distance dependent vekff", {TM_EL}, "ffMethod = \"vekff\"\n", true, TM_EL, nullptr},
  };
  runGradientCases(this, cases, sizeof cases / sizeof cases[0]);
  run("ffMethod = \"ecepp\"\n");
}

// Coulomb 1-4 pairs count three quarters with mmff and vxff.
TEST_F(EnergyTest, MmffCoulombCountsOneFourPairsThreeQuarters) {
  mmffTyped();
  run("electroMethod = \"Coulomb\"\ndielConst = 1.\n");
  std::vector<S_AT*> at = realAtoms();
  lists({TM_14, TM_EL}, false);
  S_AT* a = nullptr;
  for (S_AT* x : at)
    if (static_cast<S_AT**>(x->vk->list14)[0]) a = x;
  ASSERT_NE(a, nullptr);
  S_AT* b = static_cast<S_AT**>(a->vk->list14)[0];
  onePair(a, b, true);
  one4[0] = b, one4[1] = nullptr;
  a->vk->list14 = one4;
  a->vk->chargeCopy = 0.3f, b->vk->chargeCopy = -0.4f;
  const double r = dist(a, b), q = 332.0 * 0.3f * -0.4f, rc = settingReal("vwCutoff", 0);
  const double pairE = q / (r + 0.05) - q / rc;
  for (const char* ff : {"mmff", "voza", "ecepp"}) {
    SCOPED_TRACE(ff);
    run(("ffMethod = \"" + std::string(ff) + "\"\n").c_str());
    onlyTerms({TM_EL});
    fugd();
    const double buffer = std::string(ff) == "ecepp" ? 0.0036 : 0.05;
    const double e = q / (r + buffer) - q / rc;
    EXPECT_NEAR(term(TM_EL), std::string(ff) == "ecepp" ? e : 0.75 * pairE, 1e-9);
  }
}

}  // namespace energy_test

// ---- edge cases of the terms ----

namespace energy_test {

TEST_F(EnergyTest, AllTermsOffWriteZeroAndFuncIsTheGridEnergy) {
  std::vector<S_AT*> at = realAtoms();
  lists({TM_VW, TM_14, TM_HB, TM_EL}, true);
  // Restraints, tethers and self-tethers present, every term off.
  restraint(at[10], at[1], nullptr, 0, 0, 1.0f);
  at[5]->vk->tetherTo = at[0];
  at[6]->vk->tetherPoint[0] = 3;
  run("TOOLS.tsShape = \"sphere\"\n");
  for (int t = 0; t <= TM_PNLT; t++) sh->terms[t].val = 7;
  onlyTerms({});
  const double f = fugd();
  for (int t = 0; t <= TM_PNLT; t++) {
    if (t == TM_NM || t == TM_EN || t == TM_SF) {
      EXPECT_EQ(term(t), 7.0) << sh->terms[t].code << " is not the evaluation's";
      continue;
    }
    EXPECT_EQ(term(t), 0.0) << sh->terms[t].code;
  }
  EXPECT_EQ(f, 0.0);
  for (S_AT* a : at)
    for (int k = 0; k < 3; k++) EXPECT_EQ(a->vk->grad[k], 0.0) << a->name;
}

TEST_F(EnergyTest, SoftMaximumBelowATenthIsRaisedAndWrittenBack) {
  run("vwMethod = \"soft\"\nvwSoftMaxEnergy = 0.01\n");
  lists({TM_VW}, false);
  fugd();
  EXPECT_DOUBLE_EQ(settingReal("vwSoftMaxEnergy", 0), 0.1);
  const double once = term(TM_VW);
  fugd();
  EXPECT_DOUBLE_EQ(settingReal("vwSoftMaxEnergy", 0), 0.1);
  EXPECT_EQ(term(TM_VW), once);
}

TEST_F(EnergyTest, EceppExactPairAtTheCutoffContributesNothing) {
  std::vector<S_AT*> at = realAtoms();
  S_AT *a = at[12], *b = at[3];
  lists({TM_VW}, false);
  onePair(a, b, false);
  placeAt(a, b, 4.0);
  setSettingReal("vwCutoff", 4.0);
  fugd();
  EXPECT_NEAR(term(TM_VW), 0, 1e-12);
  setSettingReal("vwCutoff", 8.0);
  fugd();
  EXPECT_LT(term(TM_VW), -1e-4) << "a pair inside the cut-off attracts";
}

TEST_F(EnergyTest, VirtualAtomHasNoPairTermsButItsTethersCount) {
  std::vector<S_AT*> at = realAtoms();
  S_AT* vt = virtualAtom(1);
  ASSERT_NE(vt, nullptr);
  run("electroMethod = \"Coulomb\"\n");
  lists({TM_VW, TM_EL, TM_TZ, TM_TS}, false);
  const double r = 3.0;
  for (S_AT* a : {vt, at[8]}) {
    SCOPED_TRACE(a->name);
    onePair(a, at[2], false);
    a->vk->elList = runs;
    placeAt(a, at[2], r);
    a->vk->chargeCopy = 0.4f;
    at[2]->vk->chargeCopy = -0.5f;
    a->vk->tetherTo = at[0];
    a->vk->tetherPoint[0] = static_cast<float>(a->x + 1), a->vk->tetherPoint[1] = static_cast<float>(a->y);
    a->vk->tetherPoint[2] = static_cast<float>(a->z);
    fugd();
    const bool real = a != vt;
    EXPECT_EQ(term(TM_VW) != 0, real);
    EXPECT_EQ(term(TM_EL) != 0, real);
    EXPECT_NEAR(term(TM_TZ), std::pow(dist(a, at[0]), 2), 1e-9);
    EXPECT_NEAR(term(TM_TS), 1.0, 1e-6);
    a->vk->tetherTo = nullptr;
    std::memset(a->vk->tetherPoint, 0, sizeof a->vk->tetherPoint);
  }
}

// The soft electrostatics meet their outer polynomial at 0.75 rc and
// vanish at rc.
TEST_F(EnergyTest, SoftElectrostaticsAreContinuousAndEndAtTheCutoff) {
  std::vector<S_AT*> at = realAtoms();
  S_AT *a = at[12], *b = at[3];
  a->vk->chargeCopy = 0.5f;
  b->vk->chargeCopy = -0.8f;
  const double rc = 8.0, q = 332.0 / 4 * 0.5 * -0.8f;
  struct Form {
    const char* method;
    double atJoin;  // the value at 0.75 rc
  } forms[] = {{"Coulomb", 2.0 / 9 * q / rc}, {"distance dependent", 16.0 / 27 * q / (rc * rc)}};
  for (const Form& f : forms) {
    SCOPED_TRACE(f.method);
    run(("electroMethod = \"" + std::string(f.method) + "\"\nvwMethod = \"soft\"\ndielConst = 4.\n").c_str());
    setSettingReal("vwCutoff", rc);
    onlyTerms({TM_EL});
    onePair(a, b, true);
    for (double r : {0.75 * rc * (1 - 1e-9), 0.75 * rc * (1 + 1e-9)}) {
      placeAt(a, b, r);
      fugd();
      EXPECT_NEAR(term(TM_EL), f.atJoin, 1e-6) << r;
    }
    for (double r : {rc * (1 - 1e-7), rc}) {
      placeAt(a, b, r);
      fugd();
      EXPECT_NEAR(term(TM_EL), 0, 1e-9) << r;
    }
  }
}

TEST_F(EnergyTest, PlainRestraintByItsBounds) {
  std::vector<S_AT*> at = realAtoms();
  S_AT *a = at[14], *b = at[2];
  const double r = dist(a, b);
  // Bounds as offsets from the distance: inside, above the upper one, below
  // the lower one, and the zero-length form.
  struct Case {
    double lo, up;
    float w;
    double energy;  // by the bound the distance passes (the bounds are floats)
  } cases[] = {
      {-1, 1, 2, 0},
      {-2, -0.5, 2, 2 * std::pow(r - static_cast<float>(r - 0.5), 2)},
      {0.25, 3, 4, 4 * std::pow(r - static_cast<float>(r + 0.25), 2)},
      {-r, -r, 0.5f, 0.5 * r * r},
  };
  run("cnWeight = 1.\n");
  onlyTerms({TM_CN});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lo);
    free(a->vk->cn);
    a->vk->cn = nullptr;
    restraint(a, b, nullptr, static_cast<float>(r + c.lo), static_cast<float>(r + c.up), c.w);
    fugd();
    EXPECT_NEAR(term(TM_CN), c.energy, 1e-9);
  }
  // With the bridges on and cn off the plain restraint stays out.
  onlyTerms({TM_SS});
  fugd();
  EXPECT_EQ(term(TM_CN), 0.0);
}

TEST_F(EnergyTest, AmbiguousRestraintOfOnePairEqualsTheTypedOne) {
  static S_CNTY types[] = {
      {nullptr, 2.0, 1.0, 2.5, 3.0, 0, 0, 1}, {nullptr, 3.0, 1.0, 2.0, 0, 0, 1, 1},
      {nullptr, 0.5, 0, 0, 0, 0, 1, 1},       {nullptr, 2.0, 7.5, 9.0, 4.0, 0, 2, 1},
      {nullptr, 4.0, 1.0, 2.2, 0, 0, 3, 1},
  };
  std::vector<S_AT*> at = realAtoms();
  S_AT *a = at[14], *b = at[2];
  onlyTerms({TM_CN, TM_SS});
  for (const char* mode : {"R6", "nR6"})
    for (S_CNTY& t : types) {
      SCOPED_TRACE(std::string(mode) + " kind " + std::to_string(t.kind));
      run(("cnMethodAverage = \"" + std::string(mode) + "\"\n").c_str());
      double e[2], g[2][3];
      for (int k = 0; k < 2; k++) {
        for (S_CNLI* c = a->vk->cn; c && c->partner; c++) free(c->more);
        free(a->vk->cn);
        a->vk->cn = nullptr;
        restraint(a, b, &t, 0, 0, 0, k ? group({a, nullptr, b}) : nullptr);
        fugd();
        e[k] = term(TM_CN) + term(TM_SS);
        for (int c = 0; c < 3; c++) g[k][c] = a->vk->grad[c];
      }
      EXPECT_NE(e[0], 0.0);
      EXPECT_NEAR(e[1], e[0], 1e-9 * std::fabs(e[0]));
      for (int c = 0; c < 3; c++) EXPECT_NEAR(g[1][c], g[0][c], 1e-9 * (1 + std::fabs(g[0][c])));
    }
}

TEST_F(EnergyTest, TetherCountsWhenOnlyTethersToSelfAreOn) {
  std::vector<S_AT*> at = realAtoms();
  at[9]->vk->tetherTo = at[0];
  onlyTerms({TM_TZ});
  fugd();
  const double withTz = term(TM_TZ);
  EXPECT_GT(withTz, 0);
  onlyTerms({TM_TS});
  fugd();
  EXPECT_EQ(term(TM_TZ), withTz);
  onlyTerms({TM_CN});
  fugd();
  EXPECT_EQ(term(TM_TZ), 0.0);
}

// Shape restraints on the atoms outside the fixed frame: a box needs six
// values, a sphere takes its outer radius from the first.
TEST_F(EnergyTest, ShapeRestraintsByTheirData) {
  struct Case {
    const char* script;
    bool applies;
  } cases[] = {
      {"TOOLS.tsShape = \"box\"\nTOOLS.tsShapeData = {-1.,-1.,-1.,1.,1.}\n", false},
      {"TOOLS.tsShape = \"box\"\nTOOLS.tsShapeData = {-1.,-1.,-1.,1.,1.,1.}\n", true},
      {"TOOLS.tsShape = \"sphere\"\nTOOLS.tsShapeData = {2.}\n", true},
      {"TOOLS.tsShape = \"sphere\"\nTOOLS.tsShapeData = {500.,400.}\n", true},
      {"TOOLS.tsShape = \"sphere\"\nTOOLS.tsShapeData = {500.,0.,0.,0.}\n", false},
      {"TOOLS.tsShape = \"none\"\nTOOLS.tsShapeData = {2.}\n", false},
  };
  onlyTerms({TM_TS});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    run(c.script);
    fugd();
    const S_VADBAY* d = static_cast<const S_VADBAY*>(settingRecord("TOOLS.tsShapeData", WD_RARRAY));
    EXPECT_EQ(term(TM_TS) > 0, c.applies) << term(TM_TS) << " " << (d ? d->size : -1) << reported;
  }
}

TEST_F(EnergyTest, LoopTetherMovesItsAtomAndBetaStepItsSecondAtom) {
  std::vector<S_AT*> at = realAtoms();
  S_OB* targets = seltree::addObject("tgt", 1, {Mol{"t", {Res{"tgt", 1, {"c1"}}}}});
  S_AT* t = seltree::atomAt(targets, 0);
  sh->cuob = ob;
  t->y = 1.5, t->occ = 0.5f;
  t->prev = at[7];
  sh->lptz[0] = t;
  run("tzWeight = 2.\n");
  lists({}, false);
  onlyTerms({});
  fugd();
  const double d = dist(at[7], t);
  EXPECT_NEAR(term(TM_TZ), 2 * 0.5 * d * d, 1e-9);
  EXPECT_NEAR(at[7]->vk->grad[0], 2 * 2 * 0.5 * (at[7]->x - t->x), 1e-9);
  t->prev = nullptr;
  EXPECT_EQ((fugd(), term(TM_TZ)), 0.0) << "a target without its atom ends the list";
  sh->lptz[0] = nullptr;
  if (!sh->cnty) {
    ASSERT_EQ(rd_cnty(nullptr, 0), 1) << reported;
  }
  ASSERT_GT(sh->ncnty, 20) << "the built-in types reach 20";
  S_CNTY& b = sh->cnty[20];
  const S_CNTY saved = b;
  b.w = 3, b.lo = 1, b.up = 4;  // compared with the squared distance
  sh->bsat[0] = at[3], sh->bsat[1] = at[15];
  fugd();
  const double q = std::pow(dist(at[3], at[15]), 2);
  ASSERT_GT(q, 4);
  EXPECT_NEAR(term(TM_CN), 0.25 * 3 * (q - 4) * (q - 4) / 4, 1e-9);
  EXPECT_NEAR(at[15]->vk->grad[1], -3 * (q - 4) / 4 * (at[3]->y - at[15]->y), 1e-9);
  EXPECT_EQ(at[3]->vk->grad[1], 0.0);
  sh->bsat[0] = sh->bsat[1] = nullptr;
  b = saved;
}

// ---- the conversion into variable derivatives ----

// One atom of a hand-made tree: parent index (-1 the third root), values,
// which are free, and a phase master index (-1: own torsion).
struct Node {
  int parent;
  double tor, ang, bond;
  bool freeT, freeA, freeB;
  int master = -1;
};

class ConversionTest : public testscript::ScriptTest {
public:
  void TearDown() override {
    if (sh) {
      free(sh->rbli);
      sh->rbli = nullptr;
      sh->nrb = 0;
      freeFeVa();
    }
    ScriptTest::TearDown();
  }
  void build(const std::vector<Node>& nodes) {
    static const char* names[] = {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7"};
    std::vector<const char*> n(names, names + nodes.size());
    S_OB* ob = seltree::addObject("t", 0, {Mol{"m", {Res{"ala", 1, n}}}});
    atoms.clear();
    for (size_t i = 0; i < nodes.size(); i++) atoms.push_back(seltree::atomAt(ob, static_cast<int>(i)));
    for (size_t i = 0; i < nodes.size(); i++) {
      const Node& d = nodes[i];
      S_VK* v = atoms[i]->vk;
      v->parent = d.parent < 0 ? &sh->originAtoms[2] : atoms[static_cast<size_t>(d.parent)];
      v->torsion = d.tor, v->angle = d.ang, v->bond = d.bond;
      v->tMask = d.freeT, v->aMask = d.freeA, v->bMask = d.freeB;
      v->tKind = d.master < 0 ? 1 : 0;
      v->phaseBase = d.master < 0 ? atoms[i] : atoms[static_cast<size_t>(d.master)];
    }
    placefree::placeWithAllFree(atoms);
    vkcoat();
    // Every atom pulled towards its own point, off its place.
    for (size_t i = 0; i < atoms.size(); i++) {
      float* p = atoms[i]->vk->tetherPoint;
      p[0] = static_cast<float>(atoms[i]->x + 0.7 + 0.1 * i);
      p[1] = static_cast<float>(atoms[i]->y - 0.5 * std::cos(i));
      p[2] = static_cast<float>(atoms[i]->z + 0.9 * std::sin(i + 1));
    }
    onlyTerms({TM_TS});
  }
  S_RB* bodyOf(int i) { return static_cast<S_RB*>(atoms[static_cast<size_t>(i)]->vk->varEntry); }
  std::vector<S_AT*> atoms;
};

TEST_F(ConversionTest, FourAtomChainDerivativesHaveTheirSigns) {
  build({{-1, 0.3, 1.9, 1.5, true, true, true},
         {0, -1.1, 2.0, 1.4, true, true, true},
         {1, 2.5, 1.8, 1.3, true, true, true},
         {2, 0.9, 1.95, 1.1, true, true, true}});
  EXPECT_EQ(sh->nvafe, 12);
  std::vector<gradcheck::Mismatch> m = gradcheck::variableMismatches([] { return fugd(); });
  EXPECT_TRUE(m.empty()) << gradcheck::describe(m);
}

// a2 carries a3 and its phase angle a4; a5 hangs on a3, a6 on a4.
TEST_F(ConversionTest, PhaseAnglesFoldOntoTheirMaster) {
  struct Case {
    const char* name;
    bool masterT, masterA, phaseT, phaseA;
    bool phaseOwnBody;  // a4 heads a body other than a3's
  } cases[] = {
      {"master torsion only, bodies shared", true, false, false, false, false},
      {"master torsion and angle, phase fixed", true, true, false, false, true},
      {"master torsion and free phase", true, false, true, false, true},
      {"free phase, master fixed", false, false, true, false, true},
      {"everything free", true, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    build({{-1, 0.3, 1.9, 1.5, false, false, false},
           {0, -1.1, 2.0, 1.4, true, false, false},
           {1, 2.5, 1.8, 1.3, false, true, false},
           {2, 0.9, 1.95, 1.1, c.masterT, c.masterA, false},
           {2, 2.1, 1.85, 1.0, c.phaseT, c.phaseA, false, 3},
           {3, -2.8, 2.05, 1.6, true, false, true},
           {4, 1.7, 1.9, 1.2, false, true, false}});
    EXPECT_EQ(bodyOf(4) != bodyOf(3), c.phaseOwnBody);
    std::vector<gradcheck::Mismatch> m = gradcheck::variableMismatches([] { return fugd(); });
    EXPECT_TRUE(m.empty()) << gradcheck::describe(m);
  }
}

}  // namespace energy_test

namespace energy_test {

// The backbone hydrogen bond of the library's hydrogen-bond-only oxygen
// and hydrogen: the pair's 12-6 term and the two repulsions against the
// partners' bond atoms, with their Cartesian gradients.
TEST_F(EnergyTest, ThreeSiteHydrogenBondOfTheBackboneCodes) {
  std::vector<S_AT*> at = realAtoms();
  lists({TM_HB}, false);
  const double aho = sh->hbCoef[0], bho = sh->hbCoef[1], ano = sh->hbCoef[2], ach = sh->hbCoef[3];
  ASSERT_TRUE(aho != 0 && bho != 0 && ano != 0 && ach != 0) << "the hydrogen-bond library's coefficients";
  S_AT *a = at[14], *b = at[3];
  S_AT *pa = a->vk->parent, *pb = b->vk->parent;
  S_ATCD_* code = a->code;
  for (int c : {280, 279}) {
    SCOPED_TRACE(c);
    onePair(a, b, false);
    a->vk->vwList = sfliEmpty;
    one4[0] = b, one4[1] = nullptr;
    a->vk->hbList = one4;
    a->code = &sh->atomCodes[c];
    onlyTerms({TM_HB});
    fugd();
    const double r = dist(a, b), r1 = dist(a, pb), r2 = dist(b, pa);
    const double first = c == 280 ? ano : ach, second = c == 280 ? ach : ano;
    EXPECT_NEAR(term(TM_HB), aho / std::pow(r, 12) - bho / std::pow(r, 6) + first / std::pow(r1, 12) +
                                 second / std::pow(r2, 12),
                1e-9);
    std::vector<gradcheck::Mismatch> m = gradcheck::cartesianMismatches(obFirstAtom(ob), [] { return fugd(); });
    EXPECT_TRUE(m.empty()) << gradcheck::describe(m);
  }
  a->code = code;
}

}  // namespace energy_test

namespace energy_test {

// The object's first atom hangs in a body of its own while a later atom,
// fixed on the root, stays in the fixed frame and comes first in the tree
// order: the pass still reaches it.
TEST_F(ConversionTest, PassStartsAtTheHeadOfTheTreeOrder) {
  build({{-1, 0.3, 1.9, 1.5, true, true, true}, {-1, 1.2, 2.1, 1.4, false, false, false},
         {0, 0.9, 1.95, 1.1, true, false, false}});
  ASSERT_EQ(bodyOf(1), &sh->rbli[0]);
  ASSERT_NE(bodyOf(0), &sh->rbli[0]);
  fugd();
  double sum = 0;
  for (S_AT* a : atoms) {
    const float* p = a->vk->tetherPoint;
    sum += std::pow(a->x - p[0], 2) + std::pow(a->y - p[1], 2) + std::pow(a->z - p[2], 2);
  }
  EXPECT_NEAR(term(TM_TS), sum, 1e-9);
  std::vector<gradcheck::Mismatch> m = gradcheck::variableMismatches([] { return fugd(); });
  EXPECT_TRUE(m.empty()) << gradcheck::describe(m);
}

}  // namespace energy_test

namespace energy_test {

// Mean-force profiles of two types over the peptide's atom codes: the
// cubic interpolation's derivative, and no pair within one molecule in the
// intermolecular mode.
TEST_F(EnergyTest, MeanForceProfilesHaveTheNumericGradient) {
  lists({TM_VW}, false);
  std::string text = "pmft 1 1\npmft 2 2\npmfh 1.0 0.5 31\n";
  for (int i = 1; i <= 2; i++)
    for (int j = 1; j <= 2; j++) {
      text += "pmf " + std::to_string(i) + " " + std::to_string(j);
      for (int k = 0; k <= 30; k++) text += " " + std::to_string(std::sin(0.3 * k * i + j) / (1 + 0.1 * k));
      text += "\n";
    }
  testshell::writeFile(home + "/t.pmf", text);
  ASSERT_EQ(rd_pmf((home + "/t.pmf").c_str()), 1) << testshell::drain(err);
  for (S_AT* a : realAtoms()) a->code->pmfType = static_cast<int16_t>(1 + atomCode(a) % 2);
  lists({TM_MF}, false);
  run("mfMethod = \"all\"\n");
  fugd();
  EXPECT_NE(term(TM_MF), 0.0);
  expectGradients("mf all");
  run("mfMethod = \"intermolecular\"\n");
  fugd();
  EXPECT_EQ(term(TM_MF), 0.0);
}

}  // namespace energy_test

namespace energy_test {

// Two molecules in one object: intersoft softens only the pairs between
// them; with l_intraMolVW the pairs between two flagged molecules go.
TEST_F(EnergyTest, PairsBetweenMoleculesBySoftModeAndFlags) {
  run("build string \"ml a\\nse 0 acet ala cmet\\nml b\\nse 0 acet gly cmet\\n\" name=\"two\"\n");
  ob = sh->cuob;
  ASSERT_NE(ob->firstMol, nullptr) << reported;
  ASSERT_NE(ob->firstMol->next, nullptr) << reported;
  ASSERT_EQ(vkge(), 1) << reported;
  vkcoat();
  S_ML *m1 = ob->firstMol, *m2 = m1->next;
  // The second molecule laid over the first, so that pairs between them clash.
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (a->re->ml == m2) a->x -= 2.0;
  lists({TM_VW}, false);
  auto vw = [&](const char* method) {
    run(("vwMethod = \"" + std::string(method) + "\"\nvwSoftMaxEnergy = 1.\n").c_str());
    fugd();
    return term(TM_VW);
  };
  const double exact = vw("exact"), soft = vw("soft"), inter = vw("intersoft");
  EXPECT_GT(exact, inter);
  EXPECT_GE(inter, soft);
  EXPECT_GT(inter, soft) << "pairs inside a molecule stay hard with intersoft";
  m1->flags |= ML_TRANSPARENT_FLAG;
  run("l_intraMolVW = yes\n");
  EXPECT_EQ(vw("exact"), exact) << "one flagged molecule keeps the pairs";
  m2->flags |= ML_TRANSPARENT_FLAG;
  const double intra = vw("exact");
  EXPECT_LT(intra, exact);
  // What is left does not see where the other molecule is.
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (a->re->ml == m2) a->z += 3.0;
  EXPECT_NEAR(vw("exact"), intra, 1e-9);
  run("l_intraMolVW = no\n");
  EXPECT_NE(vw("exact"), exact);
}

}  // namespace energy_test
