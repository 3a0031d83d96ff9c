// Accessible surface by dot counting (vksfac) and MIMEL electrostatics
// (clMimel), called directly on objects made in code: lone and
// overlapping spheres against their closed forms, burial in big atoms,
// the surface methods, entropy and preparation mode, the refusals; and
// ubiquitin (python3-prody-tests) against freesasa's Shrake-Rupley total
// (Debian freesasa, through tools/forcefield/peer_sasa.py) with the same
// spheres and dot count.
#include "engine/forcefield/energy/surface.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/nbtypes.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknolb
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/forcefield/surface/peersasa.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace surface_test {

using seltree::Mol;
using seltree::Res;
using testshell::drain;

const double kPi = 3.14159265358979323846;
const char* kUbiquitin = "/usr/lib/python3/dist-packages/prody/tests/datafiles/pdb1ubi.pdb";

// Hydration types of the built-in table used here.
enum { HD_HYDROGEN = 1, HD_CARBON = 5, HD_AMIDE_N = 12, HD_OXYGEN = 15, HD_ION = 25 };

struct Ball {
  double x, y, z;
  int type;
  float charge = 0;
};

// Exposed area of sphere 1 (radius r1) beside sphere 2 at distance d.
double lensExposed(double r1, double r2, double d) {
  if (d >= r1 + r2) return 4 * kPi * r1 * r1;
  const double h = r1 - (d * d + r1 * r1 - r2 * r2) / (2 * d);
  return 4 * kPi * r1 * r1 - 2 * kPi * r1 * h;
}

S_TERM* term(const char* code) {
  for (S_TERM* t = sh->terms; t->code && t->code[0]; t++)
    if (!std::strcmp(t->code, code)) return t;
  return nullptr;
}

class SurfaceTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(vknolb(1, 0), 0);
    ASSERT_NE(sh->hdty, nullptr);
    ASSERT_EQ(sh->rwater, 1.4);
    setLogical("l_warn", 1);
    term("sf")->active = 1;
    term("en")->active = 1;
  }
  void setReal(const char* name, double value) {
    int type = 0;
    S_VADB* r = static_cast<S_VADB*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_REAL) << name;
    r->value = value;
  }
  void choose(const char* preference, const char* word) {
    run((std::string(preference) + " = \"" + word + "\"\n").c_str());
    ASSERT_EQ(reported, "") << preference;
  }
  // The first atom code of hydration type t.
  S_ATCD_* codeOf(int t) {
    for (int k = 1; k < sh->natcd; k++)
      if (sh->atomCodes[k].defined && sh->atomCodes[k].hydrationType == t) return &sh->atomCodes[k];
    ADD_FAILURE() << "no atom code of hydration type " << t;
    return &sh->atomCodes[0];
  }
  double rw(int t) { return sh->hdty[t].radius + settingReal("waterRadius", 1.4); }
  // A Cartesian object of one residue named residue with one atom per
  // ball, named by names (or "c"), every atom in slot 0.
  S_OB* balls(const std::vector<Ball>& bs, const char* residue = "xxx", std::vector<const char*> names = {}) {
    names.resize(bs.size(), "c");
    S_OB* ob = seltree::addObject("s", 1, {Mol{"m", {Res{residue, 1, names}}}});
    S_AT* a = obFirstAtom(ob);
    for (const Ball& b : bs) {
      a->x = b.x, a->y = b.y, a->z = b.z;
      a->code = codeOf(b.type);
      a->charge = b.charge;
      a = a->next;
    }
    return ob;
  }
  S_AT* atom(int k) { return seltree::atomAt(sh->cuob, k); }
  // vksfac over slot 0 with what it reported.
  int surface(double* total, unsigned long long options = 0, int slot1 = 0, int slot2 = 0) {
    drain(err);
    int r = 0;
    reported = testshell::errorsOf([&] { r = vksfac(slot1, slot2, total, options); });
    reported += drain(err);
    return r;
  }
  int mimel() {
    drain(err);
    drain(out);
    int r = 0;
    reported = testshell::errorsOf([&] { r = clMimel(0, 0); });
    reported += drain(err);
    printed = drain(out);
    return r;
  }
};

// ---- areas

TEST_F(SurfaceTest, LoneAtomHasTheWholeSphereAtEveryAccuracy) {
  for (int accuracy : {0, 1, 3, 8, 12}) {
    setInteger("surfaceAccuracy", accuracy);
    balls({{0, 0, 0, HD_CARBON}});
    double total = 0;
    ASSERT_EQ(surface(&total), 1) << reported;
    const double full = 4 * kPi * rw(HD_CARBON) * rw(HD_CARBON);
    EXPECT_NEAR(total, full, 1e-3 * full) << accuracy;
    EXPECT_NEAR(atom(0)->area, full, 1e-3 * full);
    EXPECT_NEAR(atom(0)->re->area, full, 1e-3 * full);
    EXPECT_EQ(reported, "");
    dtObject(sh->cuob, 0);
  }
}

TEST_F(SurfaceTest, OverlappingSpheresMatchTheLens) {
  setInteger("surfaceAccuracy", 8);  // 2585 points
  struct Case {
    int t1, t2;
    double d;
  } cases[] = {
      {HD_CARBON, HD_CARBON, 1.5},   // bonded distance: deep overlap
      {HD_CARBON, HD_CARBON, 4.0},
      {HD_CARBON, HD_OXYGEN, 3.2},   // unequal radii
      {HD_HYDROGEN, HD_CARBON, 2.0},
      {HD_CARBON, HD_CARBON, 6.2},   // just touching: nothing hidden
  };
  for (const Case& c : cases) {
    balls({{0, 0, 0, c.t1}, {c.d * 0.6, -c.d * 0.8, 0, c.t2}});
    double total = 0;
    ASSERT_EQ(surface(&total), 1) << reported;
    const double r1 = rw(c.t1), r2 = rw(c.t2);
    const double a1 = lensExposed(r1, r2, c.d), a2 = lensExposed(r2, r1, c.d);
    EXPECT_NEAR(atom(0)->area, a1, 0.01 * a1) << c.d;
    EXPECT_NEAR(atom(1)->area, a2, 0.01 * a2) << c.d;
    EXPECT_NEAR(total, atom(0)->area + atom(1)->area, 1e-6 * total);
    dtObject(sh->cuob, 0);
  }
}

TEST_F(SurfaceTest, SecondSlotAndHydrationTypeDecideWhatCovers) {
  setInteger("surfaceAccuracy", 8);
  balls({{0, 0, 0, HD_CARBON}, {2.0, 0, 0, HD_CARBON}, {-2.0, 0, 0, HD_CARBON}});
  // The third atom has no hydration type, the second is not in slot 3.
  atom(2)->code = &sh->atomCodes[0];
  const unsigned measured = 1u << 2, covering = 1u << 3;
  for (int k = 0; k < 3; k++) atom(k)->selMask |= measured;
  atom(0)->selMask |= covering;
  atom(2)->selMask |= covering;
  double total = 0;
  ASSERT_EQ(surface(&total, 0, 2, 3), 1) << reported;
  const double full = 4 * kPi * rw(HD_CARBON) * rw(HD_CARBON);
  EXPECT_NEAR(atom(0)->area, full, 1e-3 * full);
  // The second atom is covered by the first, which is in slot 3.
  const double a = lensExposed(rw(HD_CARBON), rw(HD_CARBON), 2.0);
  EXPECT_NEAR(atom(1)->area, a, 0.01 * a);
  EXPECT_NEAR(total, atom(0)->area + atom(1)->area, 1e-6 * total);
}

TEST_F(SurfaceTest, BigAtomsBuryWhatTheyHoldAndCoverTheirEdge) {
  // A probe of 2.2 A makes the ion a big atom (2.4 + 2.2 > 4.5) and leaves
  // the hydrogens small (1.2 + 2.2).
  setReal("waterRadius", 2.2);
  setInteger("surfaceAccuracy", 8);
  balls({{0, 0, 0, HD_ION}, {0.5, 0, 0, HD_HYDROGEN}, {0, 6.0, 0, HD_HYDROGEN}});
  double total = 0;
  ASSERT_EQ(surface(&total), 1) << reported;
  EXPECT_NE(reported.find(" Warning> [319] energy parameters in vek.hdt file are calculated with\n"
                          "   waterRadius=1.400000 which is different from the current one = 2.200000.\n"),
            std::string::npos)
      << reported;
  EXPECT_NE(reported.find(" Warning> [320] surface energy of large atom (hd type 25) is set to 0\n"),
            std::string::npos)
      << reported;
  EXPECT_EQ(atom(0)->area, 0.0f);
  EXPECT_EQ(atom(1)->area, 0.0f);
  const double a = lensExposed(rw(HD_HYDROGEN), rw(HD_ION), 6.0);
  EXPECT_NEAR(atom(2)->area, a, 0.01 * a);
  EXPECT_NEAR(total, atom(2)->area, 1e-6 * total);
}

TEST_F(SurfaceTest, RelativeSurfaceCountsOnlyWhatNonBondedAtomsCover) {
  setInteger("surfaceAccuracy", 8);
  choose("accessMethod", "relative surface");
  balls({{0, 0, 0, HD_CARBON}, {1.5, 0, 0, HD_CARBON}});
  seltree::bond(atom(0), atom(1));
  double total = 0;
  ASSERT_EQ(surface(&total), 1) << reported;
  EXPECT_DOUBLE_EQ(atom(0)->area, 1.0);
  EXPECT_DOUBLE_EQ(total, 2.0);
  dtObject(sh->cuob, 0);
  // A third atom, not bonded, on the other side hides a further cap.
  balls({{0, 0, 0, HD_CARBON}, {1.5, 0, 0, HD_CARBON}, {-4.0, 0, 0, HD_CARBON}});
  seltree::bond(atom(0), atom(1));
  ASSERT_EQ(surface(&total), 1) << reported;
  const double r = rw(HD_CARBON), full = 4 * kPi * r * r;
  const double nearCap = full - lensExposed(r, r, 1.5), farCap = full - lensExposed(r, r, 4.0);
  EXPECT_NEAR(atom(0)->area, (full - nearCap - farCap) / (full - nearCap), 0.01);
}

// ---- energies

TEST_F(SurfaceTest, SurfaceMethodsWeighTheFreePoints) {
  balls({{0, 0, 0, HD_CARBON}, {20, 0, 0, HD_OXYGEN}});
  setReal("sfWeight", 2.0);
  const double aC = 4 * kPi * rw(HD_CARBON) * rw(HD_CARBON), aO = 4 * kPi * rw(HD_OXYGEN) * rw(HD_OXYGEN);
  const S_HDTY &c = sh->hdty[HD_CARBON], &o = sh->hdty[HD_OXYGEN];
  struct Case {
    const char* method;
    double expected;
  } cases[] = {
      {"constant tension", 2.0 * 0.012 * (aC + aO)},
      {"atomic solvation", 2.0 * (c.water * aC + o.water * aO)},
      {"apolar", 2.0 * (c.apolar * aC + o.apolar * aO)},
      // both atoms at z = 0: on the bottom edge of the default slab
      {"membrane", 2.0 * (c.water * aC + o.water * aO)},
  };
  for (const Case& k : cases) {
    choose("surfaceMethod", k.method);
    double total = 0;
    ASSERT_EQ(surface(&total), 1) << reported;
    EXPECT_NEAR(term("sf")->val, k.expected, 1e-6 * std::fabs(k.expected) + 1e-9) << k.method;
    EXPECT_EQ(term("en")->val, 0.0) << k.method;
  }
  // Switched off, the term is 0 while the areas are still measured.
  term("sf")->active = 0;
  double total = 0;
  ASSERT_EQ(surface(&total), 1);
  EXPECT_EQ(term("sf")->val, 0.0);
  EXPECT_NEAR(total, aC + aO, 1e-3 * total);
}

TEST_F(SurfaceTest, MembraneFactorFollowsTheShapes) {
  balls({{0, 0, 15, HD_CARBON}, {0, 0, 2.5, HD_CARBON}, {0, 0, -1, HD_CARBON}});
  const S_HDTY& h = sh->hdty[HD_CARBON];
  EXPECT_DOUBLE_EQ(calcEyTyMembrane(atom(0)), h.membrane);
  EXPECT_DOUBLE_EQ(calcEyTyMembrane(atom(1)), 0.5 * (h.membrane + h.water));
  EXPECT_DOUBLE_EQ(calcEyTyMembrane(atom(2)), h.water);
  EXPECT_EQ(calcEyTyMembrane(nullptr), 0.0);
  // A later group overrides: a water-filled sphere (negative code) around
  // the first atom, a membrane cube around the third.
  run("TOOLS.membrane = {1.,0.,30.,5.,5., -5.,0.,0.,15.,3., 4.,0.,0.,-1.,0.5}\n");
  ASSERT_EQ(reported, "");
  EXPECT_DOUBLE_EQ(calcEyTyMembrane(atom(0)), h.water);
  EXPECT_DOUBLE_EQ(calcEyTyMembrane(atom(1)), 0.5 * (h.membrane + h.water));
  EXPECT_DOUBLE_EQ(calcEyTyMembrane(atom(2)), h.membrane);
}

TEST_F(SurfaceTest, EntropyCountsSideChainAtomsBeyondCb) {
  // An internal-coordinate chain n - ca - cb - cg - cd, atoms 10 A apart:
  // cg and cd hang beyond cb.
  S_OB* ob = seltree::addObject("t", 0, {Mol{"m", {Res{"lys", 1, {"n", "ca", "cb", "cg", "cd"}}}}});
  int k = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next, k++) a->x = 10.0 * k, a->code = codeOf(HD_CARBON);
  S_RETY* type = ob->firstMol->firstRes->rety;
  const float saved = type->value2;
  type->value2 = 0.25f;
  double total = 0;
  ASSERT_EQ(surface(&total), 1) << reported;
  const double full = 4 * kPi * rw(HD_CARBON) * rw(HD_CARBON);
  EXPECT_NEAR(term("en")->val, 2 * 0.25 * full, 1e-3 * full);
  term("en")->active = 0;
  ASSERT_EQ(surface(&total), 1);
  EXPECT_EQ(term("en")->val, 0.0);
  type->value2 = saved;
}

TEST_F(SurfaceTest, PreparationLeavesEachAtomsEnergyInItsBfactor) {
  balls({{0, 0, 0, HD_CARBON}, {1.5, 0, 0, HD_CARBON}, {10, 0, 0, HD_CARBON}});
  atom(2)->code = &sh->atomCodes[0];  // no hydration type: no energy
  double total = 0;
  ASSERT_EQ(surface(&total, SF_PREPARE), 1) << reported;
  const double density = sh->hdty[HD_CARBON].water;
  EXPECT_NEAR(atom(0)->bfac, density * atom(0)->area, 1e-5);
  EXPECT_NEAR(atom(1)->bfac, density * atom(1)->area, 1e-5);
  EXPECT_EQ(atom(2)->bfac, 0.0f);
  EXPECT_NEAR(term("sf")->val, atom(0)->bfac + atom(1)->bfac, 1e-5);
  // Without the option the B-factors stay.
  atom(0)->bfac = 7.0f;
  ASSERT_EQ(surface(&total), 1);
  EXPECT_EQ(atom(0)->bfac, 7.0f);
}

TEST_F(SurfaceTest, AccessibilityMapScalesTheFreePoints) {
  // With a map "m_ga" the atoms' area fields hold the accessibility the
  // grid terms read from it; 234 points per lone atom.
  int index = -1;
  ASSERT_EQ(mkshva("m_ga", WD_MAP, &index), 1);
  const double full = 4 * kPi * rw(HD_CARBON) * rw(HD_CARBON), a = full / 234;
  const double density = sh->hdty[HD_CARBON].water;
  struct Case {
    const char* access;
    unsigned long long options;
    float factor;
    int used;  // free points counted
  } cases[] = {
      {"multByAccMap", 0, 0.5f, 117},
      {"multByAccMap", 0, 0.3f, 70},                 // truncated
      {"absolute surface", 0, 0.5f, 234 - 38},       // less 0.33 N (1 - factor), truncated
      {"absolute surface", 0, 1.0f, 234},
      {"multByAccMap", SF_PREPARE, 0.5f, 234},       // the preparation counts every point
  };
  for (const Case& c : cases) {
    choose("accessMethod", c.access);
    balls({{0, 0, 0, HD_CARBON}});
    atom(0)->area = c.factor;
    double total = 0;
    ASSERT_EQ(surface(&total, c.options), 1) << reported;
    EXPECT_NEAR(atom(0)->area, c.used * a, 1e-3) << c.access << " " << c.factor;
    EXPECT_NEAR(term("sf")->val, density * c.used * a, 1e-6) << c.access << " " << c.factor;
    dtObject(sh->cuob, 0);
  }
}

// ---- refusals

TEST_F(SurfaceTest, NonPositiveWaterRadiusIsRefusedAfterTheWarning) {
  balls({{0, 0, 0, HD_CARBON}});
  term("sf")->val = 3.5;
  for (double radius : {0.0, -1.0}) {
    setReal("waterRadius", radius);
    double total = -2;
    EXPECT_EQ(surface(&total), 0);
    char error[80];
    std::snprintf(error, sizeof error, "[2670] zero or negative waterRadius = %f", radius);
    EXPECT_NE(reported.find(" Warning> [319] "), std::string::npos) << reported;
    EXPECT_NE(reported.find(error), std::string::npos) << reported;
    EXPECT_EQ(total, -2.0);
    EXPECT_EQ(term("sf")->val, 3.5);  // the term keeps its value
  }
}

TEST_F(SurfaceTest, CrowdsAreRefusedByBothTerms) {
  // 4002 atoms on one spot: every atom has 4001 neighbours.
  std::vector<Ball> crowd(4002, Ball{0, 0, 0, HD_CARBON, 0.5f});
  for (size_t k = 0; k < crowd.size(); k++) crowd[k].x = 1e-4 * static_cast<double>(k);
  balls(crowd);
  double total = 0;
  EXPECT_EQ(surface(&total), 0);
  EXPECT_NE(reported.find("[2672] too dense protein around atom "), std::string::npos) << reported;
  EXPECT_NE(reported.find(" and make sure that soft vw is not used with the \"el\" term"), std::string::npos);
  EXPECT_EQ(mimel(), 0);
  EXPECT_NE(reported.find("[2674] too dense protein around atom "), std::string::npos) << reported;
  dtObject(sh->cuob, 0);
  // 301 big atoms (the probe makes every ion big).
  setReal("waterRadius", 2.2);
  balls(std::vector<Ball>(301, Ball{0, 0, 0, HD_ION}));
  EXPECT_EQ(surface(&total), 0);
  EXPECT_NE(reported.find("[2671] too many big atoms"), std::string::npos) << reported;
  EXPECT_EQ(mimel(), 0);
  EXPECT_NE(reported.find("[2673] too many big atoms"), std::string::npos) << reported;
}

// ---- ubiquitin against the peer

TEST_F(SurfaceTest, UbiquitinTotalMatchesThePeerWithTheSameSpheres) {
  ASSERT_EQ(access(kUbiquitin, R_OK), 0) << kUbiquitin << " is missing: install python3-prody-tests";
  run((std::string("read pdb \"") + kUbiquitin + "\" mute\n").c_str());
  ASSERT_NE(sh->cuob, nullptr) << reported;
  // The protein's atoms in slot 20, written with their radii in the
  // occupancy columns for the peer.
  const int slot = 20;
  zcslat(slot);
  const std::string path = home + "/ubi_radii.pdb";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  int serial = 0;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    if (!std::strcmp(a->re->name, "hoh")) continue;
    const int t = sfType(a);
    ASSERT_NE(t, 0) << a->re->name << " " << a->name;
    a->selMask |= 1u << slot;
    std::string name = a->name, residue = a->re->name;
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (char& ch : residue) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    std::fprintf(f, "ATOM  %5d %-4s %3s A%4d    %8.3f%8.3f%8.3f%6.2f%6.2f           %c\n", ++serial,
                 (name.size() < 4 ? " " + name : name).c_str(), residue.c_str(), a->re->number, a->x, a->y, a->z,
                 sh->hdty[t].radius, 0.0, name[0]);
  }
  std::fclose(f);
  ASSERT_EQ(serial, 602);
  setInteger("surfaceAccuracy", 6);  // 988 points
  double total = 0;
  ASSERT_EQ(surface(&total, 0, slot, slot), 1) << reported;

  std::string said;
  const double peer = peersasa::total(path, 988, &said);
  ASSERT_GT(peer, 0) << said << " (freesasa comes with the Debian package freesasa)";
  EXPECT_NEAR(total, peer, 0.005 * peer) << "ours " << total << ", the peer's " << peer;
}

// ---- MIMEL

TEST_F(SurfaceTest, SingleChargeHasOnlyANegativeSelfEnergy) {
  run("electroMethod = \"MIMEL\"\n");
  double self1 = 0;
  for (float q : {1.0f, 2.0f}) {
    balls({{0, 0, 0, HD_AMIDE_N, q}, {1.5, 0, 0, HD_CARBON}});
    ASSERT_EQ(mimel(), 1) << reported;
    EXPECT_EQ(sh->elcoul, 0.0);
    EXPECT_EQ(sh->elcross, 0.0);
    EXPECT_LT(sh->elself, 0.0);
    EXPECT_DOUBLE_EQ(term("el")->val, sh->elself);
    EXPECT_DOUBLE_EQ(settingReal("r_out", 0), sh->elself);
    if (q == 1.0f) self1 = sh->elself;
    else EXPECT_NEAR(sh->elself, 4 * self1, 1e-9 * std::fabs(self1));  // q^2
    dtObject(sh->cuob, 0);
  }
}

TEST_F(SurfaceTest, EqualDielectricsLeaveOnlyCoulomb) {
  setReal("dielConstExtern", 4.0);
  balls({{0, 0, 0, HD_AMIDE_N, 0.5f}, {3.0, 4.0, 0, HD_OXYGEN, -0.25f}, {20, 0, 0, HD_CARBON}});
  ASSERT_EQ(mimel(), 1) << reported;
  const double coulomb = 332.0 / 4.0 * 0.5 * -0.25 / 5.0;
  EXPECT_NEAR(sh->elcoul, coulomb, 1e-6);
  EXPECT_EQ(sh->elcross, 0.0);
  EXPECT_EQ(sh->elself, 0.0);
  EXPECT_NEAR(term("el")->val, coulomb, 1e-6);
}

TEST_F(SurfaceTest, BuriedChargeIsScreenedLessThanAnExposedOne) {
  // A 3 x 3 x 3 block of carbons 1.5 A apart and one atom 30 A away; the
  // charge sits on the centre of the block or on the lone atom.
  std::vector<Ball> bs;
  for (int x = -1; x <= 1; x++)
    for (int y = -1; y <= 1; y++)
      for (int z = -1; z <= 1; z++) bs.push_back({1.5 * x, 1.5 * y, 1.5 * z, HD_CARBON});
  bs.push_back({30, 0, 0, HD_CARBON});
  double self[2];
  for (int k = 0; k < 2; k++) {
    std::vector<Ball> charged = bs;
    charged[k == 0 ? 13 : 27].charge = 1;
    balls(charged);
    ASSERT_EQ(mimel(), 1) << reported;
    self[k] = sh->elself;
    dtObject(sh->cuob, 0);
  }
  EXPECT_LT(self[1], self[0]);
  EXPECT_LT(self[0], 0.0);
}

TEST_F(SurfaceTest, MimelMessagesAndSettingsOutOfRange) {
  balls({{0, 0, 0, HD_AMIDE_N, 1.0f}, {3, 0, 0, HD_OXYGEN, -1.0f}});
  ASSERT_EQ(mimel(), 1);
  EXPECT_EQ(printed, "");
  char line[160];
  std::snprintf(line, sizeof line,
                " MimelCoulomb = %10.6f  MimelSelfEnergy = %10.6f  MimelCrossEnergy = %10.6f\n", sh->elcoul,
                sh->elself, sh->elcross);
  EXPECT_EQ(shown([] {
              wrMimelEnergies();
              return 1;
            }),
            line);
  setLogical("l_bug", 1);
  ASSERT_EQ(mimel(), 1);
  std::snprintf(line, sizeof line, "coulomb=%f cross=%f self=%f\n", sh->elcoul, sh->elcross, sh->elself);
  EXPECT_NE(printed.find(line), std::string::npos) << printed;
  setLogical("l_bug", 0);
  // A depth factor beyond 1 is reported and the energies stay finite.
  setReal("mimelDepth", 1.5);
  ASSERT_EQ(mimel(), 1);
  EXPECT_NE(printed.find("err_clgbel> Mimeldepth out of range 0:1\n"), std::string::npos) << printed;
  EXPECT_TRUE(std::isfinite(term("el")->val));
  setReal("mimelDepth", 0.5);
  // No equivalent sphere without density.
  setReal("mimelMolDensity", 0.0);
  term("el")->val = 1.25;
  EXPECT_EQ(mimel(), 0);
  EXPECT_NE(reported.find("no equivalent sphere"), std::string::npos) << reported;
  EXPECT_EQ(term("el")->val, 1.25);
}

}  // namespace surface_test
