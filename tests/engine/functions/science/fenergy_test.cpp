// Tests of the function Energy: sums of term lists over the term table, the
// refused and not yet supported forms, and residue energies of a built
// Ace-Ala-Ala-Ala-NMe (sums, subsets, restored term flags, out values).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/forcefield/energy/energy.h"  // TM_*
#include "engine/forcefield/energy/pairlists.h"  // freeSfli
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

// The conformation-stack and normalised forms are not built here; a term
// list with conf and other keywords are wrong calls.
TEST_F(EnergyFunctionTest, OtherForms) {
  build();
  const Script scripts[] = {
      {"print Energy(\"vw\" stack)\n", "", "[2796] not supported in this configuration"},
      {"print Energy(stack)\n", "", "[2796] not supported in this configuration"},
      {"print Energy(conf 1)\n", "", "[2796] not supported in this configuration"},
      {"print Energy(a_/* base)\n", "", "[2796] not supported in this configuration"},
      {"print Energy(\"vw\" conf)\n", "", "[1477] wrong arguments in Energy. returns previously calculated energies."},
      {"print Energy(atom)\n", "", "[1477] wrong arguments in Energy."},
      {"print Energy(a_/* atom)\n", "", "[1477] wrong arguments in Energy."},
      {"print Energy(1)\n", "", "[1477] wrong arguments in Energy."},
  };
  check(scripts, sizeof scripts / sizeof *scripts);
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
