// The evaluation with residue energies (fugd1) on a built Ace-Ala-Ala-Ala-NMe
// with MMFF types and charges: the term table equal to fugd's under every
// force field, electrostatics and van der Waals method, the residue shares
// summing to the pair terms, one pair of each kind across two residues
// halved, a tether to self whole, the vekff 1-4 weight, the raised soft
// limit, and the covalent terms alone.
#include "engine/forcefield/energy/residueenergy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/pairlists.h"
#include "engine/forcefield/energy/restraints.h"  // addRestraint
#include "engine/objects/build/ictree.h"
#include "engine/objects/build/interlists.h"  // mkvali
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"  // KF_mute
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/forcefield/energy/energyfixture.h"

namespace residueenergy_test {

void onlyTerms(const std::vector<int>& on) {
  for (int t = 0; t < TM_FUNC; t++) sh->terms[t].active = 0;
  for (int t : on) sh->terms[t].active = 1;
}

std::vector<S_RE*> residues(S_OB* ob) {
  std::vector<S_RE*> v;
  for (S_ML* m = ob->firstMol; m; m = m->next)
    for (S_RE* r = m->firstRes; r && r->ml == m; r = r->next) v.push_back(r);
  return v;
}

double residueSum(S_OB* ob) {
  double s = 0;
  for (S_RE* r : residues(ob)) s += r->reey;
  return s;
}

bool near(double a, double b, double rel) { return std::fabs(a - b) <= rel * (1 + std::fabs(a) + std::fabs(b)); }

class ResidueEnergyTest : public energyfixture::EnergyScriptTest {
public:
  void SetUp() override {
    EnergyScriptTest::SetUp();
    if (HasFatalFailure()) return;
    run("build string \"se 0 acet ala ala ala cmet\" name=\"pep\"\nset type mmff a_*. charge\nvwCutoff = 30.\n");
    ob = sh->cuob;
    ASSERT_NE(ob, nullptr) << reported;
    ASSERT_EQ(ob->type, 0);
    sh->slat1 = sh->slat2 = 0;
    sh->nslat = 0;
    ASSERT_EQ(vkge(), 1) << reported;
    vkcoat();
  }
  void TearDown() override {
    if (sh) freeSfli();
    EnergyScriptTest::TearDown();
  }
  void methods(const char* ff, const char* el, const char* vw) {
    run(("ffMethod = \"" + std::string(ff) + "\"\nelectroMethod = \"" + el + "\"\nvwMethod = \"" + vw + "\"\n").c_str());
  }
  // The lists of the terms on; the MMFF covalent lists when mmff.
  void lists(const std::vector<int>& on) {
    onlyTerms(on);
    ASSERT_EQ(mksfli(0, 0, KF_mute), 1) << reported;
    if (settingChoice("ffMethod", 0) == 1) {
      ASSERT_EQ(mkvali(ob, 0), 1) << reported;
    }
  }
  void freeLists() {
    freeSfli();
    freeVali(ob);
  }
  S_OB* ob = nullptr;
};

// fugd1 and fugd over the same lists give the same table, term by term,
// bit for bit (the same kernels in the same order); the residues share out
// exactly the pair terms.
TEST_F(ResidueEnergyTest, EqualsFugdUnderEveryMethod) {
  const char* ffs[] = {"ecepp", "mmff", "vxff", "vekff"};
  const char* els[] = {"Coulomb", "distance dependent", "MIMEL", "boundary element", "generalized Born"};
  const char* vws[] = {"exact", "soft", "old soft", "intersoft"};
  const std::vector<int> on = {TM_VW, TM_14, TM_HB, TM_EL, TM_TO, TM_BS, TM_BB, TM_AF};
  for (const char* ff : ffs)
    for (const char* el : els)
      for (const char* vw : vws) {
        SCOPED_TRACE(std::string(ff) + " / " + el + " / " + vw);
        methods(ff, el, vw);
        lists(on);
        fugd();
        double expect[TM_PNLT + 1];
        for (int t = 0; t <= TM_PNLT; t++) expect[t] = sh->terms[t].val;
        for (S_RE* r : residues(ob)) r->reey = 12345;
        fugd1();
        for (int t = 0; t <= TM_PNLT; t++)
          EXPECT_EQ(sh->terms[t].val, expect[t]) << sh->terms[t].code;
        // Generalized Born adds its energy after the pass: no residue has it.
        const bool born = std::string(el) == "generalized Born";
        const double pairs = sh->terms[TM_VW].val + sh->terms[TM_14].val + sh->terms[TM_HB].val +
                             (born ? 0 : sh->terms[TM_EL].val);
        EXPECT_TRUE(near(residueSum(ob), pairs, 1e-5)) << residueSum(ob) << " against " << pairs;
        for (int t : {TM_VW, TM_14, TM_TO}) EXPECT_NE(sh->terms[t].val, 0) << sh->terms[t].code;
        if (!born) {
          EXPECT_NE(sh->terms[TM_EL].val, 0);
        }
        freeLists();
      }
}

// The pair loops form no gradients: after fugd1 with pair terms, tethers
// and restraints alone every atom's gradient is 0, where fugd's are not.
TEST_F(ResidueEnergyTest, PairTermsLeaveNoGradients) {
  methods("ecepp", "distance dependent", "exact");
  lists({TM_VW, TM_14, TM_HB, TM_EL, TM_TS});
  S_AT* t = obFirstAtom(ob)->next->next;
  t->vk->tetherPoint[0] = static_cast<float>(t->x + 1);
  auto gradNorm = [&] {
    double g = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      for (int k = 0; a->vk && k < 3; k++) g += std::fabs(a->vk->grad[k]);
    return g;
  };
  fugd();
  const double func = sh->terms[TM_FUNC].val;
  EXPECT_GT(gradNorm(), 1);
  fugd1();
  EXPECT_EQ(sh->terms[TM_FUNC].val, func);
  EXPECT_NE(sh->terms[TM_TS].val, 0);
  EXPECT_EQ(gradNorm(), 0);
  t->vk->tetherPoint[0] = 0;
}

// One pair of each list kind between two residues: each residue gets half,
// the others nothing; a pair inside one residue stays whole there.
TEST_F(ResidueEnergyTest, PairSharedHalfToEachResidue) {
  methods("ecepp", "distance dependent", "exact");
  lists({TM_VW, TM_14, TM_EL, TM_CN});
  std::vector<S_RE*> re = residues(ob);
  ASSERT_EQ(re.size(), 3u);
  enum Kind { VW, EL, ONE4, CN };
  struct Case {
    Kind kind;
    int term, ra, rb;
  } cases[] = {
      {VW, TM_VW, 0, 2}, {VW, TM_VW, 1, 1}, {VW, TM_VW, 2, 0}, {EL, TM_EL, 0, 2}, {EL, TM_EL, 1, 1},
      {ONE4, TM_14, 2, 1}, {ONE4, TM_14, 0, 0}, {CN, TM_CN, 0, 2}, {CN, TM_CN, 1, 1},
  };
  // A real, charged atom of residue k, the n-th of them.
  auto atomOf = [&](int k, int n) {
    for (S_AT* a = re[k]->firstAtom; a && a->re == re[k]; a = a->next)
      if (a->vk && !isVirtual(a) && a->vk->chargeCopy != 0 && n-- == 0) return a;
    return static_cast<S_AT*>(nullptr);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + ": " + std::to_string(c.ra) + "-" + std::to_string(c.rb));
    S_AT* a = atomOf(c.ra, 0);
    S_AT* b = atomOf(c.rb, c.ra == c.rb ? 1 : 0);
    ASSERT_TRUE(a && b);
    for (S_AT* x = obFirstAtom(ob); x; x = x->next)
      if (x->vk) x->vk->vwList = x->vk->elList = x->vk->list14 = x->vk->hbList = sfliEmpty;
    S_AT* run[3] = {b, b, nullptr};
    S_AT* one[2] = {b, nullptr};
    if (c.kind == VW) a->vk->vwList = run;
    if (c.kind == EL) a->vk->elList = run;
    if (c.kind == ONE4) a->vk->list14 = one;
    if (c.kind == CN) {
      S_CNLI e{};
      e.partner = b;
      e.w = 2;
      e.active = 1;
      ASSERT_EQ(addRestraint(a, e), 1);
    }
    fugd1();
    const double E = sh->terms[c.term].val;
    ASSERT_NE(E, 0);
    EXPECT_NEAR(sh->terms[TM_FUNC].val, E, 1e-9 * (1 + std::fabs(E)));
    for (size_t k = 0; k < re.size(); k++) {
      const double want = (int(k) == c.ra ? E / 2 : 0) + (int(k) == c.rb ? E / 2 : 0);
      EXPECT_NEAR(re[k]->reey, want, 1e-5 * (1 + std::fabs(E))) << "residue " << k;
    }
    for (S_AT* x = obFirstAtom(ob); x; x = x->next)
      if (x->vk) x->vk->vwList = x->vk->elList = x->vk->list14 = sfliEmpty;
    if (c.kind == CN) a->vk->cn[0].active = 0, a->vk->cn[0].w = 0;
  }
}

// One run of partners across two residues, van der Waals and
// electrostatic pairs together: each residue gets half of the pairs with
// its own atoms, as the partners give them one at a time.
TEST_F(ResidueEnergyTest, RunAcrossResiduesSharedPerPartner) {
  methods("mmff", "Coulomb", "exact");
  lists({TM_VW, TM_EL});
  std::vector<S_RE*> re = residues(ob);
  ASSERT_EQ(re.size(), 3u);
  for (S_AT* x = obFirstAtom(ob); x; x = x->next)
    if (x->vk) x->vk->vwList = x->vk->elList = x->vk->list14 = x->vk->hbList = sfliEmpty;
  S_AT* a = re[0]->firstAtom;
  while (a && (!a->vk || isVirtual(a) || a->vk->chargeCopy == 0)) a = a->next;
  // From the middle of residue 1 to the middle of residue 2.
  std::vector<S_AT*> chain;
  for (S_AT* x = re[1]->firstAtom; x && x->re != re[2]; x = x->next) chain.push_back(x);
  const size_t mid1 = chain.size() / 2;
  for (S_AT* x = re[2]->firstAtom; x && x->re == re[2]; x = x->next) chain.push_back(x);
  ASSERT_TRUE(a && chain.size() > mid1 + 4);
  const std::vector<S_AT*> partners(chain.begin() + static_cast<long>(mid1), chain.end() - 2);
  double want[3] = {0, 0, 0};
  for (S_AT* b : partners) {
    S_AT* one[3] = {b, b, nullptr};
    a->vk->vwList = a->vk->elList = one;
    fugd1();
    const double e = sh->terms[TM_VW].val + sh->terms[TM_EL].val;
    want[0] += e / 2;
    want[b->re == re[1] ? 1 : 2] += e / 2;
  }
  ASSERT_NE(want[1], 0);
  ASSERT_NE(want[2], 0);
  S_AT* run[3] = {partners.front(), partners.back(), nullptr};
  a->vk->vwList = a->vk->elList = run;
  fugd1();
  EXPECT_NEAR(sh->terms[TM_VW].val + sh->terms[TM_EL].val, want[0] * 2, 1e-9);
  for (int k = 0; k < 3; k++) EXPECT_NEAR(re[static_cast<size_t>(k)]->reey, want[k], 1e-5) << "residue " << k;
  a->vk->vwList = a->vk->elList = sfliEmpty;
}

// A tether to self goes whole to its atom's residue.
TEST_F(ResidueEnergyTest, SelfTetherWholeToItsResidue) {
  methods("ecepp", "distance dependent", "exact");
  lists({TM_TS, TM_VW});
  std::vector<S_RE*> re = residues(ob);
  ASSERT_EQ(re.size(), 3u);
  S_AT* a = re[1]->firstAtom;
  while (a && (!a->vk || isVirtual(a))) a = a->next;
  ASSERT_NE(a, nullptr);
  for (S_AT* x = obFirstAtom(ob); x; x = x->next)
    if (x->vk) x->vk->vwList = x->vk->elList = x->vk->list14 = x->vk->hbList = sfliEmpty;
  a->vk->tetherPoint[0] = static_cast<float>(a->x + 2);
  a->vk->tetherPoint[1] = static_cast<float>(a->y);
  a->vk->tetherPoint[2] = static_cast<float>(a->z);
  fugd1();
  const double ts = sh->terms[TM_TS].val;
  EXPECT_NEAR(ts, 4 * settingReal("TOOLS.tsWeight", 1), 1e-4);
  for (size_t k = 0; k < re.size(); k++) EXPECT_NEAR(re[k]->reey, k == 1 ? ts : 0, 1e-5) << "residue " << k;
  a->vk->tetherPoint[0] = a->vk->tetherPoint[1] = a->vk->tetherPoint[2] = 0;
}

// Under vekff one 1-4 pair weighs half the same pair as a van der Waals
// pair, in fugd and fugd1 alike: the minimiser and the residue energies
// report the same func.
TEST_F(ResidueEnergyTest, VekffOneFourAtHalfWeight) {
  methods("vekff", "distance dependent", "exact");
  lists({TM_VW, TM_14});
  std::vector<S_RE*> re = residues(ob);
  S_AT* a = nullptr;
  S_AT* b = nullptr;
  for (S_AT* x = obFirstAtom(ob); x && !a; x = x->next)
    if (x->vk && x->vk->list14 && static_cast<S_AT**>(x->vk->list14)[0]) {
      a = x;
      b = static_cast<S_AT**>(x->vk->list14)[0];
    }
  ASSERT_TRUE(a && b);
  for (S_AT* x = obFirstAtom(ob); x; x = x->next)
    if (x->vk) x->vk->vwList = x->vk->elList = x->vk->list14 = x->vk->hbList = sfliEmpty;
  S_AT* run[3] = {b, b, nullptr};
  S_AT* one[2] = {b, nullptr};
  void (*evaluations[])() = {[] { fugd(); }, fugd1};
  for (auto evaluate : evaluations) {
    a->vk->vwList = run;
    a->vk->list14 = sfliEmpty;
    evaluate();
    const double vw = sh->terms[TM_VW].val;
    a->vk->vwList = sfliEmpty;
    a->vk->list14 = one;
    evaluate();
    ASSERT_NE(vw, 0);
    EXPECT_NEAR(sh->terms[TM_14].val, vw / 2, 1e-12 * (1 + std::fabs(vw)));
    EXPECT_EQ(sh->terms[TM_VW].val, 0);
  }
  a->vk->list14 = sfliEmpty;
  freeLists();
}

// The soft limit below 0.1 is raised, and the setting keeps the raised value.
TEST_F(ResidueEnergyTest, SoftLimitRaised) {
  methods("ecepp", "Coulomb", "soft");
  onlyTerms({TM_VW, TM_EL});
  ASSERT_EQ(mksfli(0, 0, KF_mute), 1) << reported;
  setSettingReal("vwSoftMaxEnergy", 0.05);
  fugd1();
  EXPECT_DOUBLE_EQ(settingReal("vwSoftMaxEnergy", 0), 0.1);
}

// Covalent terms alone: no pair term and no residue energy, func = ener.
TEST_F(ResidueEnergyTest, CovalentTermsOnly) {
  const char* ffs[] = {"ecepp", "mmff"};
  for (const char* ff : ffs) {
    SCOPED_TRACE(ff);
    methods(ff, "distance dependent", "exact");
    lists({TM_BS, TM_BB, TM_TO});
    for (S_RE* r : residues(ob)) r->reey = 7;
    fugd1();
    const int pairTerms[] = {TM_VW, TM_14, TM_HB, TM_EL, TM_MF, TM_CN, TM_SS, TM_TZ, TM_TS};
    for (int t : pairTerms) EXPECT_EQ(sh->terms[t].val, 0) << sh->terms[t].code;
    EXPECT_EQ(sh->terms[TM_FUNC].val, sh->terms[TM_ENER].val);
    EXPECT_NE(sh->terms[TM_TO].val, 0);
    for (S_RE* r : residues(ob)) EXPECT_EQ(r->reey, 0);
    freeLists();
  }
}

}  // namespace residueenergy_test
