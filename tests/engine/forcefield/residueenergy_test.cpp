// The evaluation with residue energies (fugd1) on a built Ace-Ala-Ala-Ala-NMe
// with MMFF types and charges: the term table equal to fugd's under every
// force field, electrostatics and van der Waals method, the residue shares
// summing to the pair terms, one pair across two residues halved, the raised
// soft limit, and the covalent terms alone.
#include "engine/forcefield/residueenergy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/forcefield/energy.h"
#include "engine/forcefield/pairlists.h"
#include "engine/objects/ictree.h"
#include "engine/objects/interlists.h"  // mkvali
#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "engine/shell/cmwords.h"  // KF_mute
#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vocabulary.h"
#include "tests/engine/forcefield/energyfixture.h"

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
    if (settingChoice("ffMethod", 0) == 1) ASSERT_EQ(mkvali(ob, 0), 1) << reported;
  }
  void freeLists() {
    freeSfli();
    freeVali(ob);
  }
  S_OB* ob = nullptr;
};

// fugd1 and fugd over the same lists give the same table, term by term,
// and the residues share out exactly the pair terms.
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
          EXPECT_TRUE(near(sh->terms[t].val, expect[t], 1e-12))
              << sh->terms[t].code << ": fugd1 " << sh->terms[t].val << " fugd " << expect[t];
        // Generalized Born adds its energy after the pass: no residue has it.
        const bool born = std::string(el) == "generalized Born";
        const double pairs = sh->terms[TM_VW].val + sh->terms[TM_14].val + sh->terms[TM_HB].val +
                             (born ? 0 : sh->terms[TM_EL].val);
        EXPECT_TRUE(near(residueSum(ob), pairs, 1e-5)) << residueSum(ob) << " against " << pairs;
        for (int t : {TM_VW, TM_14, TM_TO}) EXPECT_NE(sh->terms[t].val, 0) << sh->terms[t].code;
        if (!born) EXPECT_NE(sh->terms[TM_EL].val, 0);
        freeLists();
      }
}

// One van der Waals pair between residues 0 and 2: each gets half, the
// residue between them nothing; a pair inside residue 1 stays whole there.
TEST_F(ResidueEnergyTest, PairSharedHalfToEachResidue) {
  methods("ecepp", "distance dependent", "exact");
  onlyTerms({TM_VW});
  ASSERT_EQ(mksfli(0, 0, KF_mute), 1) << reported;
  std::vector<S_RE*> re = residues(ob);
  ASSERT_GE(re.size(), 3u);
  struct Case {
    int ra, rb;
  } cases[] = {{0, 2}, {1, 1}, {2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ra) + "-" + std::to_string(c.rb));
    S_AT* a = re[c.ra]->firstAtom;
    S_AT* b = re[c.rb]->firstAtom;
    if (c.ra == c.rb) b = b->next;
    while (a && isVirtual(a)) a = a->next;
    while (b && isVirtual(b)) b = b->next;
    ASSERT_TRUE(a && b && a != b && a->re == re[c.ra] && b->re == re[c.rb]);
    for (S_AT* x = obFirstAtom(ob); x; x = x->next)
      if (x->vk) x->vk->vwList = x->vk->elList = x->vk->list14 = x->vk->hbList = sfliEmpty;
    S_AT* run[3] = {b, b, nullptr};
    a->vk->vwList = run;
    fugd1();
    const double vw = sh->terms[TM_VW].val;
    ASSERT_NE(vw, 0);
    for (size_t k = 0; k < re.size(); k++) {
      const double want = (int(k) == c.ra ? vw / 2 : 0) + (int(k) == c.rb ? vw / 2 : 0);
      EXPECT_NEAR(re[k]->reey, want, 1e-5 * (1 + std::fabs(vw))) << "residue " << k;
    }
    for (S_AT* x = obFirstAtom(ob); x; x = x->next)
      if (x->vk) x->vk->vwList = sfliEmpty;
  }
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
