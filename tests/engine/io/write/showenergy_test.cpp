// Tests of the force-field state listings through the show command on a
// small native object built by hand: atom and residue tethers with their
// threshold and as_out, self-tethers with their results and Nof, the
// energy rows' grid-map check with the active terms kept, and the
// restraint deviation sum.
#include "engine/io/write/showenergy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/forcefield/energy/restrainty.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace showenergy_test {

using testscript::Script;

const double kRad = M_PI / 180;

// Object t, molecule a, residues ala 1 and gly 2 with atoms n and ca on
// the x axis 1.5 apart; every node in slot 0.
class ShowEnergyTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    testscript::ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    std::strcpy(ob.name, "t"), std::strcpy(ml.name, "a");
    ob.firstMol = &ml, ob.number = 1, ob.nMol = 1, ob.type = 0, ob.selMask = 1;
    ml.ob = &ob, ml.firstRes = &re[0], ml.number = 1, ml.nRes = 2, ml.selMask = 1, ml.type = 'P';
    types[0].code = 'A', std::strcpy(types[0].name, "ala");
    types[1].code = 'G', std::strcpy(types[1].name, "gly");
    for (int r = 0; r < 2; r++) {
      re[r].ml = &ml, re[r].number = static_cast<int16_t>(r + 1), re[r].firstAtom = &at[2 * r];
      re[r].rety = &types[r], re[r].next = r == 0 ? &re[1] : nullptr, re[r].selMask = 1;
      std::strcpy(re[r].name, types[r].name);
      re[r].labelAtom = &at[2 * r + 1];
    }
    for (int i = 0; i < 4; i++) {
      at[i].re = &re[i / 2], at[i].vk = &vk[i], at[i].x = 1.5 * i, at[i].selMask = 1;
      at[i].next = i < 3 ? &at[i + 1] : nullptr, at[i].prev = i > 0 ? &at[i - 1] : nullptr;
      std::strcpy(at[i].name, i % 2 ? "ca" : "n");
    }
    sh->firstObject = sh->cuob = &ob;
    sh->natcd = sh->nvwty = sh->ntoty = sh->nbbty = sh->nbsty = sh->nretys = 1;
  }
  void TearDown() override {
    if (sh) {
      sh->firstObject = sh->cuob = nullptr;
      sh->natcd = sh->nvwty = sh->ntoty = sh->nbbty = sh->nbsty = sh->nretys = 0;
    }
    testscript::ScriptTest::TearDown();
  }
  double real(const char* name) {
    int type = 0;
    const S_VADB* r = static_cast<const S_VADB*>(fnimnaValue(name, &type));
    return type == WD_REAL && r ? r->value : -999;
  }
  bool inAsOut(const S_AT& a) { return (a.selMask >> 4) & 1; }
  S_OB ob = {};
  S_ML ml = {};
  S_RE re[2] = {};
  S_AT at[4] = {};
  S_VK vk[4] = {};
  S_RETY types[2] = {};
};

TEST_F(ShowEnergyTest, TethersAndTheirThreshold) {
  vk[1].tetherTo = &at[3];  // ala ca onto gly ca, 3 apart
  vk[2].tetherTo = &at[2];  // gly n onto itself
  const Script scripts[] = {
      {"show tether\n",
       "tz a       1  ala    ca   a       2  gly    ca     3.00\n"
       "tz a       2  gly     n   a       2  gly     n     0.00\n",
       nullptr},
      {"show tether 1.0\n", "tz a       1  ala    ca   a       2  gly    ca     3.00\n", nullptr},
      {"show tether 3.5\n", "", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  // The last listing found nothing: as_out is empty.
  for (const S_AT& a : at) EXPECT_FALSE(inAsOut(a));
  run("show tether 1.0 mute\n");
  EXPECT_EQ(printed, "");
  EXPECT_TRUE(inAsOut(at[1]));
  EXPECT_FALSE(inAsOut(at[2]));
  EXPECT_TRUE((ob.selMask >> 4) & 1);  // propagated upwards
}

TEST_F(ShowEnergyTest, ResidueTethersAndChecks) {
  re[1].linkedRes = &re[0];
  run("show tether a_t.a/2\n");
  EXPECT_EQ(printed, "tz G A  a       2  gly    a       1  ala      0.00\n") << reported;
  EXPECT_TRUE((re[1].selMask >> 4) & 1);
  EXPECT_TRUE(inAsOut(at[3]));  // the residue's representative atom
  EXPECT_FALSE(inAsOut(at[1]));
  // A molecule selection lists nothing.
  run("show tether a_t.a\n");
  EXPECT_EQ(printed, "");
  sh->nretys = 0;
  run("show tether\n");
  EXPECT_NE(reported.find("[2763] libraries not loaded"), std::string::npos) << reported;
  sh->nretys = 1;
  sh->firstObject = nullptr;
  run("show tether\n");
  EXPECT_NE(reported.find("[2764] object not found. Command skipped"), std::string::npos) << reported;
}

// Self-tether points: the origin marks none, a point on the atom is a
// self-tether without deviation; minimum 0 lists every one. Atoms go by
// their selection names (with the residue codes, the default).
TEST_F(ShowEnergyTest, SelfTethers) {
  float off[3] = {1.5f, 0.0f, 0.3f}, on[3] = {4.5f, 0.0f, 0.0f};
  std::memcpy(vk[1].tetherPoint, off, sizeof off);
  std::memcpy(vk[3].tetherPoint, on, sizeof on);
  setLogical("l_info", 1);
  run("show selftether\n");
  EXPECT_EQ(printed,
            "a_t.a/^A1/ca                 0.3    1.500    0.000    0.000    1.5   0.0   0.3\n"
            "a_t.a/^G2/ca                 0.0    4.500    0.000    0.000    4.5   0.0   0.0\n"
            " Info> 2 selftethers (i_out) for 4 atoms. 1 (i_2out) deviations. max_dev is 0.3 (r_out)\n")
      << reported;
  EXPECT_EQ(integer("i_out"), 2);
  EXPECT_EQ(integer("i_2out"), 1);
  EXPECT_NEAR(real("r_out"), 0.3, 1e-6);
  setLogical("l_info", 0);
  run("show selftether a_t.a/1 0.2\n");
  EXPECT_EQ(printed, "a_t.a/^A1/ca                 0.3    1.500    0.000    0.000    1.5   0.0   0.3\n") << reported;
  EXPECT_EQ(integer("i_out"), 1);
  run("show selftether 0.5\n");
  EXPECT_EQ(printed, "");
  // Nof counts the same quietly, whatever l_info says.
  setLogical("l_info", 1);
  run("n = Nof(a_t. selftether)\nm = Nof(a_t. selftether error)\n");
  EXPECT_EQ(printed, "");
  EXPECT_EQ(integer("n"), 2);
  EXPECT_EQ(integer("m"), 1);
}

// The energy rows check the grid maps of the active grid terms first and
// evaluate nothing without them; a term string chooses the terms for the
// command only (the evaluation: tests/engine/forcefield/energy/energyentry_test.cpp).
TEST_F(ShowEnergyTest, EnergyChecksItsMapsAndKeepsTheTerms) {
  setLogical("l_warn", 1);
  const char* active = " \"vw,14,hb,el,to,ss\" terms are currently active\n";
  const Script scripts[] = {
      {"show energy \"ge\"\nshow term\n", active, " Warning> grid map 'm_ge' not found. Can not evaluate term \"ge\"\n"},
  };
  CHECK_SCRIPTS(scripts);
  run("show energy mute \"ge\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, "");
}

// Variable restraints of the current object: the penalty by the deviation
// sum (the smooth rise between the flat limit and 1, 0 from 1 on), the
// variables in degrees, bond lengths in Angstrom; a restraint with a
// variable outside the selection is left out whole.
TEST_F(ShowEnergyTest, VariableRestraintsOfTheObject) {
  vk[1].torsion = 70 * kRad, vk[1].tKind = 1, std::strcpy(vk[1].tName, "phi");
  vk[2].angle = 112 * kRad, std::strcpy(vk[2].aName, "tau");
  vk[3].bond = 1.6, std::strcpy(vk[3].bName, "bca");
  vk[1].tMask = vk[2].aMask = vk[3].bMask = 1;
  S_ON a[3] = {{&at[1], 0, 60 * kRad, 20 * kRad, 1 / (20 * kRad * 20 * kRad)},
               {&at[2], 1, 110 * kRad, 10 * kRad, 1 / (10 * kRad * 10 * kRad)},
               {}};
  S_ON b[2] = {{&at[3], 2, 1.5, 0.1, 100}, {}};
  S_RS rs[3] = {};
  rs[0].on = a, rs[0].kind = 1, rs[0].e = -2, rs[0].w2 = 0.25, rs[0].prob = 0.4, std::strcpy(rs[0].name, "well");
  rs[0].q = (3 * 0.25 - 1) / 2, rs[0].r = 2 * -2 / std::pow(0.75, 3);
  rs[1].on = b, rs[1].kind = 0, rs[1].e = 1, rs[1].w2 = 0.04, std::strcpy(rs[1].name, "bond");
  ob.rs = rs;
  const std::string head =
      "#-------- multidimensional variable restraints -------\n#- Format:\n"
      "#-rs name          depth flatRatio prob.\n#-va mol res       center    radius\n"
      "#-     res_name  variable  deviation_from_rs_center\n..... \n";
  const std::string well =
      "------------------ Penalty=-1.983540 Radius=0.538516 ---\n"
      "rs  well           -2.000  0.500  0.400\n"
      "va a 1  phi     60.000     20.000\n#       ala        70.000     10.000\n"
      "va a 2  tau    110.000     10.000\n#       gly       112.000      2.000\n";
  run("show vrestraint\n");
  EXPECT_EQ(printed, head + well +
                         "------------------ Penalty=0.000000 Radius=1.000000 ---\n"
                         "rse bond            1.000  0.200  0.000\n"
                         "va a 2  bca      1.500      0.100\n#       gly         1.600      0.100\n")
      << reported;
  vk[3].bMask = 0;
  run("show vrestraint\n");
  EXPECT_EQ(printed, head + well);
  ob.rs = nullptr;
}

// Distance restraints violated beyond the threshold: a restraint exactly
// at its upper bound is listed only while the threshold is negative (the
// default); a typed one by its type's bounds, with center from the
// target (shorter written as 0.00); the atoms go into as_out / as2_out.
TEST_F(ShowEnergyTest, ViolatedDistanceRestraints) {
  S_CNTY types[3] = {};
  types[2].defined = 1, types[2].kind = CN_GLOBAL, types[2].lo = 1, types[2].up = 2, types[2].target2 = 3.5 * 3.5;
  S_CNTY* savedTypes = sh->cnty;
  int savedN = sh->ncnty;
  sh->cnty = types, sh->ncnty = 3;
  S_CNLI own[2] = {}, typed[2] = {};
  own[0].partner = &at[3], own[0].lo = 2, own[0].up = 3, own[0].w = 0.5;  // 3.0 apart: at the bound
  typed[0].partner = &at[2], typed[0].type = &types[2];                  // ala n to gly n, 3.0 apart
  vk[1].cn = own, vk[0].cn = typed;
  const Script scripts[] = {
      {"show drestraint\nprint i_out\n",
       "cn a       1  ala     n  a       2  gly     n  2      3.00   1.00\n"
       " cn> a_t.a/^A1/ca [2] a_t.a/^G2/ca [4] 0 lw=2.00 up=3.00 wt=0.5 di=3.00 en=0.00\n2 \n",
       nullptr},
      {"show drestraint 0.0\nprint i_out\n", "cn a       1  ala     n  a       2  gly     n  2      3.00   1.00\n1 \n",
       nullptr},
      {"show drestraint center 0.0\n", "", nullptr},  // 3.0 is short of the target 3.5
      // center changes only typed restraints.
      {"show drestraint center\n",
       "cn a       1  ala     n  a       2  gly     n  2      3.00   0.00\n"
       " cn> a_t.a/^A1/ca [2] a_t.a/^G2/ca [4] 0 lw=2.00 up=3.00 wt=0.5 di=3.00 en=0.00\n",
       nullptr},
      {"show drestraint mute\nprint i_out\n", "2 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_TRUE((at[0].selMask >> 4) & 1);  // the A side
  EXPECT_TRUE((at[2].selMask >> 5) & 1);  // the other side
  EXPECT_TRUE((at[1].selMask >> 4) & 1);
  EXPECT_TRUE((at[3].selMask >> 5) & 1);
  EXPECT_FALSE((at[3].selMask >> 4) & 1);
  vk[1].cn = vk[0].cn = nullptr;
  sh->cnty = savedTypes, sh->ncnty = savedN;
}

// A restraint between two atom groups ({n 1, ca 1} and {ca 2}, partner
// ca 2) is listed with the distance the energy uses: the r^-6 average over
// the pairs of the two groups (4.5 and 3.0 apart), as mean (R6) or sum
// (nR6), and each side's names joined by commas. A type in neither table
// (the tree break's repair type) shows the number -1.
TEST_F(ShowEnergyTest, GroupRestraintsAndTypesOutsideTheTables) {
  S_CNTY types[2] = {};
  types[1].defined = 1, types[1].kind = CN_GLOBAL, types[1].lo = 1, types[1].up = 1.2;
  S_CNTY outside = types[1];
  S_CNTY* savedTypes = sh->cnty;
  int savedN = sh->ncnty;
  sh->cnty = types, sh->ncnty = 2;
  S_AT* groups[] = {&at[0], &at[1], nullptr, &at[3], nullptr};
  S_CNLI group[2] = {}, repair[2] = {};
  group[0].partner = &at[3], group[0].type = &types[1], group[0].more = groups;
  repair[0].partner = &at[3], repair[0].type = &outside;  // ca 1 to ca 2, 3.0 apart
  vk[0].cn = group;
  const Script scripts[] = {
      {"show drestraint\n", "cn a       1  ala  n,ca  a       2  gly    ca  1      3.32   2.12\n", nullptr},
      {"cnMethodAverage = \"nR6\"\nshow drestraint\n",
       "cn a       1  ala  n,ca  a       2  gly    ca  1      2.96   1.76\n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  run("cnMethodAverage = \"R6\"\n");
  vk[0].cn = nullptr, vk[1].cn = repair;
  run("show drestraint\n");
  EXPECT_EQ(printed, "cn a       1  ala    ca  a       2  gly    ca -1      3.00   1.80\n") << reported;
  vk[1].cn = nullptr;
  sh->cnty = savedTypes, sh->ncnty = savedN;
}

// Variables of a selection: the header, then the marked variables.
TEST_F(ShowEnergyTest, VariablesOfASlot) {
  std::string none = shown([] { return shVariable(3); });
  EXPECT_EQ(none, "rem Va fx Atom  Residue  Mol Obj VaType Symm  Value\n");
  vk[1].tMask = vk[1].bMask = 1u << 3;
  std::string two = shown([] { return shVariable(3); });
  EXPECT_EQ(std::count(two.begin(), two.end(), '\n'), 3) << two;
  EXPECT_EQ(two.compare(0, none.size(), none), 0);
}

// The deviation sum: a torsion of periodicity 3 wraps at 120 degrees;
// angles and bond lengths are plain differences.
TEST_F(ShowEnergyTest, RestraintDeviationSum) {
  vk[1].torsion = 125 * kRad, vk[1].tKind = 3;
  vk[2].angle = 112 * kRad, vk[3].bond = 1.6;
  S_ON on[4] = {};
  on[0] = S_ON{&at[1], 0, 0.0, 1.0, 1.0};
  on[1] = S_ON{&at[2], 1, 110 * kRad, 1.0, 2.0};
  on[2] = S_ON{&at[3], 2, 1.5, 1.0, 4.0};
  S_RS rs = {};
  rs.on = on;
  double five = 5 * kRad, two = 2 * kRad;
  EXPECT_NEAR(d2tors(&rs), five * five + 2 * two * two + 4 * 0.01, 1e-12);
  vk[1].tKind = 1;  // periodicity 1 wraps at 360 degrees: 125 stays, 235 is -125
  double own = 125 * kRad;
  EXPECT_NEAR(d2tors(&rs), own * own + 2 * two * two + 4 * 0.01, 1e-12);
  vk[1].torsion = 235 * kRad;
  EXPECT_NEAR(d2tors(&rs), own * own + 2 * two * two + 4 * 0.01, 1e-12);
  S_RS empty = {};
  EXPECT_EQ(d2tors(&empty), 0.0);
}

}  // namespace showenergy_test
