// Tests of the function Energy: sums of term lists over the term table, the
// refused forms, the forms of a made conformation stack, and residue
// energies of a built Ace-Ala-Ala-Ala-NMe (sums, subsets, restored term
// flags and settings, out values, the reference energies of the types).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/forcefield/energy/energy.h"  // TM_*
#include "engine/forcefield/energy/pairlists.h"  // freeSfli
#include "engine/functions/science/reeyfu.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/forcefield/energy/energyfixture.h"

namespace fenergy_test {

using testscript::Script;

class EnergyFunctionTest : public energyfixture::EnergyScriptTest {
protected:
  void TearDown() override {
    if (sh) freeSfli();
    EnergyScriptTest::TearDown();
  }
  void values() {
    for (int t = 0; t <= TM_PNLT; t++) sh->terms[t].val = 0;
    sh->terms[TM_VW].val = 1.5;
    sh->terms[TM_EL].val = -2.25;
    sh->terms[TM_GP].val = 0.5;
    sh->terms[TM_14].val = 3;
    sh->terms[TM_FUNC].val = 10;
    sh->terms[TM_ENER].val = 7;
    sh->terms[TM_PNLT].val = 3;
  }
  const S_VADBAY* realArray(const char* name) {
    return static_cast<const S_VADBAY*>(settingRecord(name, WD_RARRAY));
  }
  void build() {
    run("build string \"se 0 acet ala ala ala cmet\" name=\"pep\"\nset type mmff a_*. charge\nvwCutoff = 30.\n");
    ASSERT_NE(sh->cuob, nullptr) << reported;
  }
};

// Term lists: any separators, every entry of the table including the
// totals, and the unknown token named in the message.
TEST_F(EnergyFunctionTest, TermSums) {
  values();
  const Script scripts[] = {
      {"print Energy(\"el,gp\")\n", "-1.75 \n", nullptr},
      {"print Energy(\"vw el\") Energy(\"(vw+el)\") Energy(\" [vw]:{el}\")\n", "-0.75 -0.75 -0.75 \n", nullptr},
      {"print Energy(\"14\") Energy(\"func,ener,pnlt\")\n", "3. 20. \n", nullptr},
      {"print Energy(\"\") Energy(\",,\")\n", "0. 0. \n", nullptr},
      {"print Energy(\"vw,xx\")\n", "", "[1470] Energy(s_terms): unrecognized term \"xx\" in  Energy()"},
      // A token runs to a delimiter: a point belongs to it.
      {"print Energy(\"vw.el\")\n", "", "[1470] Energy(s_terms): unrecognized term \"vw.el\" in  Energy()"},
      {"print Energy(\"VW\")\n", "", "[1470] Energy(s_terms): unrecognized term \"VW\" in  Energy()"},
  };
  check(scripts, sizeof scripts / sizeof *scripts);
}

// A term list combined with conf and other keywords are wrong calls; the
// stack forms without a stack say so.
TEST_F(EnergyFunctionTest, OtherForms) {
  build();
  const Script scripts[] = {
      {"print Energy(\"vw\" stack)\n", "", "[1471] stack is not loaded in function Energy"},
      {"print Energy(conf)\n", "", "[1471] stack is not loaded in function Energy"},
      {"print Energy(conf 1)\n", "", "[1472] stack is not loaded in function Energy"},
      {"print Energy(\"vw\" conf)\n", "", "[1477] wrong arguments in Energy. returns previously calculated energies."},
      {"print Energy(atom)\n", "", "[1477] wrong arguments in Energy."},
      {"print Energy(a_/* atom)\n", "", "[1477] wrong arguments in Energy."},
      {"print Energy(1)\n", "", "[1477] wrong arguments in Energy."},
  };
  check(scripts, sizeof scripts / sizeof *scripts);
}

// Three stored conformations given their energies and terms: totals, sums
// of listed terms, the table of the active terms, the conformation limits.
TEST_F(EnergyFunctionTest, StackForms) {
  build();
  run("store conf\nstore conf\nstore conf\n");
  ASSERT_TRUE(sh->ak && sh->ak->count == 3 && sh->ak->data) << reported;
  for (int i = 0; i < 3; i++) {
    S_CF* cf = reinterpret_cast<S_CF*>(static_cast<char*>(sh->ak->data) +
                                       static_cast<long long>(i) * sh->ak->blocks * CF_BLOCK);
    cf->energy = -10 - i;
    for (int t = 0; t < CF_TERMS; t++) cf->terms[t] = 0;
    cf->terms[TM_VW] = 1 + i;
    cf->terms[TM_EL] = 0.5 * i;
  }
  for (int t = 0; t < TM_FUNC; t++) sh->terms[t].active = t == TM_VW || t == TM_EL;
  const Script scripts[] = {
      {"print Energy(stack)\n", "-10. -11. -12. \n", nullptr},
      {"print Energy(conf)\n", "-10. -11. -12. \n", nullptr},
      {"print Energy(\"vw,el\" stack)\n", "1. 2.5 4. \n", nullptr},
      {"print Energy(\"xx\" stack)\n", "", "[1470] Energy(s_terms): unrecognized term \"xx\""},
      {"print Energy(conf 0)\n", "", "[1473] conf number (0) is out of limits [1:3] in function Energy()"},
      {"print Energy(stack 4)\n", "", "[1473] conf number (4) is out of limits [1:3] in function Energy()"},
  };
  check(scripts, sizeof scripts / sizeof *scripts);
  run("T_e = Energy(stack 2)\n");
  EXPECT_EQ(reported, "");
  const S_VATB* t = static_cast<const S_VATB*>(settingRecord("T_e", WD_TABLE));
  ASSERT_TRUE(t && t->nRow == 2 && t->nCol == 2);
  const S_VASTAY* hd = static_cast<const S_VASTAY*>(t->tb[0]);
  const S_VADBAY* ey = static_cast<const S_VADBAY*>(t->tb[1]);
  EXPECT_EQ(std::string(hd->pt[0]), "vw");
  EXPECT_EQ(std::string(hd->pt[1]), "el");
  EXPECT_EQ(ey->pt[0], 2);
  EXPECT_EQ(ey->pt[1], 0.5);
  for (int k = 0; k < TM_FUNC; k++) sh->terms[k].active = 0;
  const Script none[] = {{"print Energy(stack 1)\n", "", "[1474] no terms are active in function Energy"}};
  check(none, 1);
}

// base and simple set the energies off against the reference of each
// type; the terms and the four settings are back as they were.
TEST_F(EnergyFunctionTest, ReferenceResidueEnergies) {
  build();
  // Under the settings base and simple choose, the energies of the seven
  // terms they evaluate, less the mean of alanine (and over its spread).
  for (int t = 0; t < TM_FUNC; t++)
    sh->terms[t].active = t == TM_VW || t == TM_14 || t == TM_HB || t == TM_EL || t == TM_TO || t == TM_EN || t == TM_SF;
  const char* const methods[3] = {"vwMethod", "ffMethod", "electroMethod"};
  const int reference[3] = {1, 0, 1};  // soft, ecepp, distance dependent
  int before[3];
  for (int k = 0; k < 3; k++) {
    S_VAPREF* m = static_cast<S_VAPREF*>(settingRecord(methods[k], WD_PREFERENCE));
    ASSERT_NE(m, nullptr) << methods[k];
    before[k] = m->current;
    m->current = reference[k];
  }
  run("R_p = Energy(a_/*)\n");
  for (int k = 0; k < 3; k++) static_cast<S_VAPREF*>(settingRecord(methods[k], WD_PREFERENCE))->current = before[k];
  for (int t = 0; t < TM_FUNC; t++) sh->terms[t].active = t == TM_SS || t == TM_TO;
  run("R_b = Energy(a_/* base)\nR_s = Energy(a_/* simple)\n");
  EXPECT_EQ(reported, "");
  const S_VADBAY* p = realArray("R_p");
  const S_VADBAY* b = realArray("R_b");
  const S_VADBAY* s = realArray("R_s");
  ASSERT_TRUE(p && b && s && p->size == 3 && b->size == 3 && s->size == 3);
  const double mean = reeyfu("ala", 1), spread = reeyfu("ala", 0);
  for (int k = 0; k < 3; k++) {
    EXPECT_NEAR(b->pt[k], p->pt[k] - mean, 1e-6 * (1 + std::fabs(p->pt[k]))) << k;
    EXPECT_NEAR(s->pt[k], (p->pt[k] - mean) / spread, 1e-6 * (1 + std::fabs(p->pt[k]))) << k;
  }
  for (int t = 0; t < TM_FUNC; t++) EXPECT_EQ(sh->terms[t].active, t == TM_SS || t == TM_TO) << sh->terms[t].code;
  // Other settings come back after the evaluation.
  run("vwSoftMaxEnergy = 3.5\nset vwMethod \"exact\"\nR_b = Energy(a_/* base)\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(settingReal("vwSoftMaxEnergy", 0), 3.5);
  EXPECT_EQ(settingChoice("vwMethod", -1), 0);
  EXPECT_EQ(settingChoice("ffMethod", -1), before[1]);
}

TEST(ReferenceEnergies, ByTheFirstThreeLetters) {
  EXPECT_EQ(reeyfu("ala", 1), -5.80);
  EXPECT_EQ(reeyfu("ala", 0), 1.88);
  EXPECT_EQ(reeyfu("alanine", 1), -5.80);
  EXPECT_EQ(reeyfu("tyr", 1), -14.58);
  EXPECT_EQ(reeyfu("xxx", 0), 2.93);
  EXPECT_EQ(reeyfu("ALA", 1), 0);
  EXPECT_EQ(reeyfu("ALA", 0), 10);
  EXPECT_EQ(reeyfu(nullptr, 0), 10);
}

// Residue energies over a term list: one value per residue summing to the
// listed terms of the evaluation, a subset giving the same values, the
// active flags back as they were, and the out values.
TEST_F(EnergyFunctionTest, ResidueEnergies) {
  build();
  for (int t = 0; t < TM_FUNC; t++) sh->terms[t].active = 0;
  sh->terms[TM_TO].active = 1;
  run("R_e = Energy(a_/* \"vw,14,el\")\nr_t = Energy(\"vw,14,el\")\nR_one = Energy(a_/2 \"vw,14,el\")\n");
  EXPECT_EQ(reported, "");
  const S_VADBAY* all = realArray("R_e");
  const S_VADBAY* one = realArray("R_one");
  ASSERT_TRUE(all && one);
  ASSERT_EQ(all->size, 3);
  ASSERT_EQ(one->size, 1);
  double sum = 0;
  for (int k = 0; k < all->size; k++) sum += all->pt[k];
  const double total = settingReal("r_t", 0);
  EXPECT_NE(sh->terms[TM_VW].val, 0);
  EXPECT_NE(sh->terms[TM_EL].val, 0);
  EXPECT_EQ(sh->terms[TM_TO].val, 0);
  EXPECT_NEAR(sum, total, 1e-4 * (1 + std::fabs(total)));
  EXPECT_DOUBLE_EQ(one->pt[0], all->pt[1]);
  EXPECT_EQ(settingInteger("i_out", 0), 1);
  EXPECT_NEAR(settingReal("r_out", 0), one->pt[0], 1e-12);
  EXPECT_NEAR(settingReal("r_2out", 0), std::fabs(one->pt[0]), 1e-12);
  for (int t = 0; t < TM_FUNC; t++) EXPECT_EQ(sh->terms[t].active, t == TM_TO ? 1 : 0) << sh->terms[t].code;
  // Without a list the active terms decide; out values of all three.
  for (int t = 0; t < TM_FUNC; t++) sh->terms[t].active = t == TM_VW;
  run("R_vw = Energy(a_/*)\n");
  const S_VADBAY* vw = realArray("R_vw");
  ASSERT_TRUE(vw && vw->size == 3);
  double vsum = 0, vsq = 0;
  for (int k = 0; k < 3; k++) vsum += vw->pt[k], vsq += vw->pt[k] * vw->pt[k];
  EXPECT_NEAR(vsum, sh->terms[TM_VW].val, 1e-4 * (1 + std::fabs(vsum)));
  EXPECT_EQ(settingInteger("i_out", 0), 3);
  EXPECT_NEAR(settingReal("r_out", 0), vsum / std::sqrt(3.0), 1e-9);
  EXPECT_NEAR(settingReal("r_2out", 0), std::sqrt(vsq / 3), 1e-9);
  // A list that is empty or does not begin with a letter counts as none.
  run("R_empty = Energy(a_/* \"\")\nR_digit = Energy(a_/* \"14,el\")\n");
  EXPECT_EQ(reported, "");
  for (const char* name : {"R_empty", "R_digit"}) {
    const S_VADBAY* v = realArray(name);
    ASSERT_TRUE(v && v->size == 3) << name;
    for (int k = 0; k < 3; k++) EXPECT_DOUBLE_EQ(v->pt[k], vw->pt[k]) << name << " " << k;
  }
}

TEST_F(EnergyFunctionTest, ResidueErrors) {
  build();
  const Script built[] = {
      {"print Energy(a_/999 \"vw\")\n", "", "[1475] Energy(a..):  no residues selected"},
  };
  check(built, 1);
  readUbiquitin();
  const S_OB* xray = nullptr;
  for (const S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->type != 0) xray = ob;
  ASSERT_NE(xray, nullptr) << reported;
  const std::string current = "set object a_" + std::string(xray->name) + ".\nprint Energy(a_/* \"vw\")\n";
  const Script scripts[] = {
      {current.c_str(), "", "[1476] Energy(rs): cannot calculate residue energies for non-VEK objects"},
  };
  check(scripts, 1);
}

}  // namespace fenergy_test
