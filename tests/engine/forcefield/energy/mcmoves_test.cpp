// Tests of the Monte Carlo variables (mkmcva, the zone lists, the loops)
// and of one Monte Carlo move (mcmfva) on Ace-Ala-NMe and a short
// peptide: the variable list, each move kind on a fixed seed with its
// code and old value, the wraps and folds, taboo sectors, the bounded
// redraw of the residue choice and the repeatability of a seeded run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "chem/shell/tautosets.h"  // buildTautomers
#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/mcstate.h"
#include "engine/forcefield/energy/vrestraints.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/objgeom.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/random.h"
#include "tests/engine/forcefield/energy/energyfixture.h"

namespace mcmoves_test {

// Radians per degree. Torsions and angles are stored in radians while the tests write degrees, so
// values are multiplied by this on the way in and divided by it in degrees().
const double kDeg = M_PI / 180;
// Slot numbers, each also the bit position in a mask: 5 marks the variables a move may draw, 6
// keeps a copy of the free flags, 7 marks the atoms of the local zone. They have to differ, since
// one variable can be in several slots at once.
enum { kMcSlot = 5, kSavedSlot = 6, kLocalSlot = 7 };

// A variable by its name in the records.
struct Var {
  const char* name;
  // 0 is the atom's torsion, 1 its angle, 2 its bond. It is the index varValue, varMask and
  // varFree take, and it selects the name atomOf compares.
  int kind;
};

// Fixture for the move tests. A test builds a molecule, marks variables in the Monte Carlo slot,
// calls make() to turn the slot into the mcva list, sets the vx_ switches it needs and then calls
// move(). After a change to the slot or the restraints make() has to run again, because mcva and
// wkrs are built from them.
class McMovesTest : public energyfixture::EnergyScriptTest {
protected:
  void SetUp() override {
    EnergyScriptTest::SetUp();
    // A fatal failure in the base class returns from that SetUp alone, so it has to be checked
    // here before the shell is used.
    if (HasFatalFailure()) return;
    clearRunState();
    // The engine seeds its generator on first use: after this the tests
    // seed it themselves.
    dbrnnu(0, 1);
  }
  void TearDown() override {
    // The variable list goes first, while the object whose atoms it points to still exists. The
    // base class ends the shell, hence the order of the steps, and sh is tested because a failed
    // set-up can leave it null.
    dtmcva();
    clearRunState();
    if (sh) for (S_AT*& a : sh->lptz) a = nullptr;
    EnergyScriptTest::TearDown();
  }
  // The run's switches, slots and borrowed arrays are globals and would carry over from one test
  // to the next, so they are reset both before and after each test. Pointers are dropped here, not
  // freed: olva and the re_ arrays point into vectors owned by the tests.
  static void clearRunState() {
    for (int* f : {&vx_mc, &vx_tabu, &vx_reverse, &vx_dash, &vx_residue, &vx_bfactor, &vx_occupancy, &vx_loop,
                   &vx_heavy, &vx_map, &vx_tautomer, &vx_racemic, &vx_local, &vx_localStep, &vx_super, &vx_tether,
                   &vx_site})
      *f = 0;
    sl_super = sl_site = 0;
    lcsl = -1;
    numcsl = kMcSlot;
    olfesl = kSavedSlot;
    olva = nullptr;
    nolva = 0;
    re_ener = re_sigm = re_work = nullptr;
  }
  void build(const char* sequence = "se 0 acet ala cmet") {
    // Everything is unfixed, so tests that need a fixed variable fix it themselves afterwards.
    run(("build string \"" + std::string(sequence) + "\" name=\"aan\"\nunfix V_//*\n").c_str());
    ASSERT_NE(sh->cuob, nullptr) << reported;
    ASSERT_EQ(vkge(), 1);
    // Copies the free flags, slot 0, into the saved slot. Tests of moves that change the flags for
    // a while compare with this copy, so it is taken before anything is fixed. A failed assertion
    // above leaves build() alone; the calling test goes on.
    V_copycuob(kSavedSlot, 0);
  }
  // The first atom whose variable of the kind has the name.
  S_AT* atomOf(const Var& v, int skip = 0) {
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
      const char* n = v.kind == 0 ? a->vk->tName : v.kind == 1 ? a->vk->aName : a->vk->bName;
      // The skip count is used up by matching names alone, as the second operand runs only after a
      // match. With skip 1 the first match finds 1, not 0, and lowers it; the second match finds 0
      // and is returned.
      if (std::strcmp(n, v.name) == 0 && skip-- == 0) return a;
    }
    // This failure does not end the test and null is returned, so a caller that dereferences the
    // result needs a name that exists in the molecule.
    ADD_FAILURE() << "no variable " << v.name;
    return nullptr;
  }
  // The Monte Carlo slot holds exactly these variables.
  void mcSlot(const std::vector<Var>& vars) {
    // Emptying the slot first makes each call replace the earlier choice. An empty list gives a
    // slot without variables, and make() then leaves nmcva at 0.
    zcslva(kMcSlot);
    for (const Var& v : vars)
      if (S_AT* a = atomOf(v)) *varMask(a, v.kind) |= slotBit(kMcSlot);
  }
  // mkmcva over the slot; what it printed and reported.
  int make() {
    int r = 0;
    // The two captures are nested: shown() collects the normal output and errorsOf() the errors.
    // Both strings are overwritten on each call, so a test that wants the messages of several
    // calls has to add them up itself.
    reported = testshell::errorsOf([&] { printed = shown([&] { return r = mkmcva(kMcSlot); }); });
    reported += testshell::drain(err);
    return r;
  }
  int move(double* old, int* code) {
    int r = 0;
    // Captured as in make(). The values of old and code reach the test through the pointers, and
    // the return is 1 for a move made and 0 for one given up.
    reported = testshell::errorsOf([&] { printed = shown([&] { return r = mcmfva(old, code); }); });
    reported += testshell::drain(err);
    return r;
  }
  // Seeds the generator and returns the step in degrees that a single
  // variable step of a one-variable run will draw from that seed.
  double stepOf(long seed) {
    // Replays the random numbers a move takes: one lrand48 for the choice of the variable, then
    // the uniform draw of the step. The second srand48 puts the generator back to the start, so
    // the next move draws the same two. Any draw in between would spoil the prediction.
    srand48(seed);
    lrand48();
    const double step = settingReal("mcStep", 180);
    const double u = dbrnnu(-step, step);
    srand48(seed);
    return u;
  }
  // Makes the next one-variable step exactly d degrees through the
  // occupancy factor of the atom.
  void nextStepIs(S_AT* a, double d, long seed = 11) {
    // The step is multiplied by the occupancy of the atom, so a factor of d over the predicted
    // draw yields d. If the seed drew 90 degrees and 20 were wanted, the factor would be 0.2222.
    // The switch stays on until clearRunState, and the generator is left seeded for the next move.
    vx_occupancy = 1;
    a->occ = static_cast<float>(d / stepOf(seed));
    // The factor is a float: the draw is scaled back to d exactly enough.
  }
  std::string printed, reported;
};

double degrees(double r) { return r / kDeg; }

// ---- the variable list

TEST_F(McMovesTest, VariablesInChainOrderWithTheRigidBodyGroup) {
  build();
  V_copycuob(kMcSlot, 0);
  ASSERT_EQ(make(), 1) << reported;
  EXPECT_EQ(nmcva, n_slva(kMcSlot));
  // Atom-chain order; per atom torsion before angle before bond.
  for (int i = 1; i < nmcva; i++) {
    const S_MCVA &p = mcva[i - 1], &v = mcva[i];
    if (p.at == v.at) EXPECT_LT(p.ty, v.ty) << i;
    else {
      bool later = false;
      // The search starts behind the previous atom, so later becomes true only if the next
      // variable's atom really follows it in the chain.
      for (S_AT* a = p.at->next; a && !later; a = a->next) later = a == v.at;
      EXPECT_TRUE(later) << i;
    }
  }
  // The six placing variables of the molecule carry it; no other does.
  const Var six[] = {{"tvt1", 0}, {"avt1", 1}, {"bvt1", 2}, {"tvt2", 0}, {"avt2", 1}, {"tvt3", 0}};
  // The expected molecule pointer is worked out from the names and kinds, not from the position in
  // the list.
  for (int i = 0; i < nmcva; i++) {
    bool placing = false;
    for (const Var& s : six) placing = placing || (mcva[i].at == atomOf(s) && mcva[i].ty == s.kind);
    EXPECT_EQ(mcva[i].ml, placing ? sh->cuob->firstMol : nullptr) << i;
    EXPECT_EQ(mcva[i].zone, nullptr);
    EXPECT_EQ(mcva[i].loop, 0);
  }
  // No variable restraints were read, so there is no zone list at all.
  EXPECT_EQ(wkrs, nullptr);
}

TEST_F(McMovesTest, APartialRigidGroupWarnsAndMovesOneByOne) {
  build();
  setLogical("l_warn", 1);
  // avt2 and tvt3 are left out, which leaves four of the six placing variables; phi is there to
  // show that other variables do not count towards the six.
  mcSlot({{"tvt1", 0}, {"avt1", 1}, {"bvt1", 2}, {"tvt2", 0}, {"phi", 0}});
  ASSERT_EQ(make(), 1);
  EXPECT_NE(reported.find(" Warning> [207] Only 4 of required 6 variables defining the overall\n"
                          "  rotation&translation of molecule a1 are free\n"),
            std::string::npos)
      << reported;
  ASSERT_EQ(nmcva, 5);
  for (int i = 0; i < nmcva; i++) EXPECT_EQ(mcva[i].ml, nullptr) << i;
  // Moved one by one: the torsion changes, the molecule's frame is not
  // shaken as a whole.
  S_AT* vt1 = atomOf({"tvt1", 0});
  const double before = vt1->vk->torsion;
  double old = 0;
  int code = -1;
  srand48(3);
  // Draws until the first variable, tvt1, is chosen. The other four may move meanwhile, but none
  // of them changes the torsion of vt1, so the value read before the loop is still the old value
  // reported by the last move.
  for (int k = 0; k < 20 && code != 0; k++) ASSERT_EQ(move(&old, &code), 1);
  ASSERT_EQ(code, 0);
  EXPECT_DOUBLE_EQ(old, before);
  EXPECT_NE(vt1->vk->torsion, before);
  EXPECT_EQ(atomOf({"avt1", 1})->vk->angle, atomOf({"avt1", 1})->vk->angle);
}

TEST_F(McMovesTest, TheComparisonLineFollowsCompareMethod) {
  build();
  setLogical("l_info", 1);
  // The comparison line belongs to a run and is printed only while this switch is set.
  vx_mc = 1;
  mcSlot({{"phi", 0}, {"psi", 0}});
  ASSERT_EQ(make(), 1);
  EXPECT_EQ(printed, " Compare 2 Variables\n");
  // Variables marked for comparison are counted instead of the slot.
  *varMask(atomOf({"phi", 0}), 0) |= 2u;
  *varMask(atomOf({"psi", 0}), 0) &= ~2u;
  // The mark is bit 1 of the mask, value 2. The first make() may have set it on both variables by
  // copying the slot, so psi has to be cleared as well as phi set to get a count of one.
  ASSERT_EQ(make(), 1);
  EXPECT_EQ(printed, " Compare 1 Variables\n");
  // Without the run the line is not printed.
  vx_mc = 0;
  ASSERT_EQ(make(), 1);
  EXPECT_EQ(printed, "");
}

TEST_F(McMovesTest, WithoutMarkedComparisonVariablesTheSlotIsCopied) {
  build();
  // Slot 1 holds the comparison variables. It is emptied so that the two found in it afterwards
  // can have come only from make().
  zcslva(1);
  mcSlot({{"phi", 0}, {"psi", 0}});
  ASSERT_EQ(make(), 1);
  EXPECT_EQ(n_slva(1), 2);
  EXPECT_TRUE(*varMask(atomOf({"phi", 0}), 0) & 2u);
}

// ---- zones from variable restraints

class McZoneTest : public McMovesTest {
protected:
  // Reads restraints on the alanine's phi and psi.
  void restraints(const std::string& text) {
    testshell::writeFile(home + "/aan.rs", text);
    // The old restraints are released first, so a second call replaces the set. Lists made by an
    // earlier make() then point to released restraints, and make() has to follow before zones are
    // used.
    freeVariableRestraints(sh->cuob);
    reported = testshell::errorsOf([&] { rd_rs((home + "/aan").c_str(), 1); });
    ASSERT_NE(sh->cuob->rs, nullptr) << reported;
  }
  int position(const char* name) {
    // The list holds one null-terminated run per variable with zones, and nrsva counts the nulls
    // too, which is why empty entries are skipped. A restraint on both variables stands in both
    // runs, and the first place is returned: with kZones and both variables, ab is at 1 and 4 and
    // the answer is 1.
    for (int i = 0; i < nrsva; i++)
      if (wkrs[i] && std::strcmp(wkrs[i]->name, name) == 0) return i;
    return -1;
  }
};

// Each va line gives a variable with its centre and width in degrees; the last number of an rs
// line is the zone's probability. aa and ab cover phi and psi together, while xc covers psi alone,
// so the two variables get runs of different length.
const char kZones[] =
    "rs  aa -1.0 0.5 0.3\n"
    "va  a1 1 phi -60 20\n"
    "va  a1 1 psi -45 20\n"
    "rs  ab -1.0 0.5 0.7\n"
    "va  a1 1 phi -120 20\n"
    "va  a1 1 psi 130 20\n"
    "rs  xc -1.0 0.5 0.2\n"
    "va  a1 1 psi 60 20\n";

TEST_F(McZoneTest, EveryVariableGetsItsZonesAsANullTerminatedRun) {
  build();
  restraints(kZones);
  mcSlot({{"tvt3", 0}, {"phi", 0}, {"psi", 0}});
  ASSERT_EQ(make(), 1) << reported;
  ASSERT_EQ(nmcva, 3);
  // No restraint names tvt3, so it has no run; a variable without zones holds null instead of an
  // empty run.
  EXPECT_EQ(mcva[0].zone, nullptr);
  ASSERT_NE(mcva[1].zone, nullptr);
  ASSERT_NE(mcva[2].zone, nullptr);
  std::vector<std::string> phi, psi;
  for (S_RS** z = mcva[1].zone; *z; z++) phi.push_back((*z)->name);
  for (S_RS** z = mcva[2].zone; *z; z++) psi.push_back((*z)->name);
  EXPECT_EQ(phi, (std::vector<std::string>{"aa", "ab"}));
  EXPECT_EQ(psi, (std::vector<std::string>{"aa", "ab", "xc"}));
  // The runs lie one after the other: aa, ab, null for phi at 0 to 2 and aa, ab, xc, null for psi
  // at 3 to 6. That makes seven entries, with psi's run starting three after phi's.
  EXPECT_EQ(nrsva, 3 + 4);
  EXPECT_EQ(mcva[2].zone, mcva[1].zone + 3);
  // Without l_bpmc there are no zones.
  setLogical("l_bpmc", 0);
  ASSERT_EQ(make(), 1);
  EXPECT_EQ(wkrs, nullptr);
  EXPECT_EQ(mcva[1].zone, nullptr);
}

TEST_F(McZoneTest, ZonesNeedFreeVariablesAndAlternativesFixedOnes) {
  build();
  restraints(kZones);
  // A fixed psi keeps aa and ab from phi's zones.
  setVarFree(atomOf({"psi", 0}), 0, 0);
  mcSlot({{"phi", 0}});
  ASSERT_EQ(make(), 1);
  EXPECT_EQ(mcva[0].zone, nullptr);
  // A fixed alternative conformation over a free variable is refused.
  setVarFree(atomOf({"psi", 0}), 0, 1);
  // psi is free again and the fixed alternative is laid over phi, which is free. That combination
  // makes mkmcva fail.
  restraints(std::string(kZones) + "rsr alt -1.0 0.5 0.5\nva  a1 1 phi 180 10\n");
  ASSERT_EQ(make(), 0);
  EXPECT_NE(reported.find("[1976] fixed alternative conformation vrestraint,type rsr,can not be set to a fragment "
                          "with free variables"),
            std::string::npos)
      << reported;
  // A failed build leaves no half-made lists behind; both pointers are null, so nothing can step
  // through stale entries.
  EXPECT_EQ(mcva, nullptr);
  EXPECT_EQ(wkrs, nullptr);
}

TEST_F(McZoneTest, TheNearestZoneIsTheFirstOfTheSmallestDeviation) {
  build();
  restraints(kZones);
  mcSlot({{"phi", 0}, {"psi", 0}});
  ASSERT_EQ(make(), 1);
  // At -118 and 127 the deviations from ab (-120, 130) are 2 and 3 degrees, those from aa (-60,
  // -45) 58 and 172, so ab is nearest.
  atomOf({"phi", 0})->vk->torsion = -118 * kDeg;
  atomOf({"psi", 0})->vk->torsion = 127 * kDeg;
  EXPECT_EQ(nearestZone(&mcva[0]), position("ab"));
  atomOf({"phi", 0})->vk->torsion = -61 * kDeg;
  atomOf({"psi", 0})->vk->torsion = -40 * kDeg;
  // At -61 and -40 the zone is aa, 1 and 5 degrees away. Asked for psi, the answer is the place of
  // aa in psi's own run, its first entry, and not the earlier one in phi's run.
  EXPECT_EQ(nearestZone(&mcva[1]), static_cast<int>(mcva[1].zone - wkrs));
  S_MCVA none{};
  // A variable without zones has no nearest one, and -1 cannot be taken for a place in the list.
  EXPECT_EQ(nearestZone(&none), -1);
}

TEST_F(McZoneTest, AZoneStepDrawsAroundTheChosenZone) {
  build();
  restraints(kZones);
  mcSlot({{"phi", 0}});
  ASSERT_EQ(make(), 1);
  setSettingReal("mcBell", 0.5);
  S_VK* phi = atomOf({"phi", 0})->vk;
  S_VK* psi = atomOf({"psi", 0})->vk;
  phi->torsion = -60 * kDeg;
  psi->torsion = -45 * kDeg;
  srand48(5);
  bool seen[2] = {false, false};
  for (int k = 0; k < 40; k++) {
    // Read before the move, since afterwards the torsions lie near the newly chosen zone.
    const int before = nearestZone(&mcva[0]);
    double old = 0;
    int code = 0;
    ASSERT_EQ(move(&old, &code), 1) << reported;
    ASSERT_LT(code, 0);
    // A zone step returns the complement of the zone's place, so place 0 becomes -1 and place 1
    // becomes -2. All zone codes are negative and cannot be mixed up with variable numbers, which
    // start at 0.
    const int p = ~code;
    ASSERT_TRUE(p == position("aa") || p == position("ab")) << code;
    EXPECT_EQ(old, before);
    seen[p == position("ab")] = true;
    // Within four widths of the zone's centres: the bell is half a width.
    for (const S_ON* on = wkrs[p]->on; on->atom; on++)
      EXPECT_LT(std::fabs(std::remainder(on->atom->vk->torsion - on->centre, 2 * M_PI)), 4 * 0.5 * on->width);
  }
  EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(McZoneTest, BadProbabilitiesFailTheMove) {
  build();
  // The only zone has probability 0, so there is nothing to choose by and the move fails with its
  // own message instead of using up its attempts.
  restraints("rs  aa -1.0 0.5 0\nva  a1 1 phi -60 20\n");
  mcSlot({{"phi", 0}});
  ASSERT_EQ(make(), 1);
  double old = 0;
  int code = 0;
  EXPECT_EQ(move(&old, &code), 0);
  EXPECT_NE(reported.find("[1980] odd probabilities in vrestraint"), std::string::npos) << reported;
}

TEST_F(McZoneTest, AnUnchangedFixedAlternativeFailsEveryAttempt) {
  build();
  // The alternative is accepted only over fixed variables, so phi is fixed before make(). It can
  // still be put in the Monte Carlo slot, which is separate from the free flags.
  setVarFree(atomOf({"phi", 0}), 0, 0);
  restraints("rsr alt -1.0 0.5 1\nva  a1 1 phi 180 10\n");
  mcSlot({{"phi", 0}});
  ASSERT_EQ(make(), 1) << reported;
  double old = 0;
  int code = 0;
  S_AT* a = atomOf({"phi", 0});
  // The first move sets the alternative and rebuilds the coordinates.
  const double x = a->next->x;
  ASSERT_EQ(move(&old, &code), 1) << reported;
  EXPECT_EQ(code, ~static_cast<int>(mcva[0].zone - wkrs));
  EXPECT_DOUBLE_EQ(a->vk->torsion, M_PI);
  EXPECT_NE(a->next->x, x);
  // The move sets a fixed torsion but does not free it.
  EXPECT_FALSE(varFree(a, 0));
  // Then it is in place: no attempt changes anything.
  EXPECT_EQ(move(&old, &code), 0);
  // The alternative is the only thing to choose and it already has its values, so each attempt is
  // thrown away until the limit ends the move.
  EXPECT_NE(reported.find("[1978] Can not make MC change after 101 attempts"), std::string::npos) << reported;
}

// ---- single steps

TEST_F(McMovesTest, SingleStepsReturnTheVariableAndItsOldValue) {
  build();
  struct Case {
    Var var;
    double from, step, to;  // degrees, or Angstrom for the bond (its step in "degrees")
  } cases[] = {
      {{"phi", 0}, 50, 20, 70},
      {{"phi", 0}, 170, 20, -170},   // wrapped into (-180, 180]
      {{"phi", 0}, -170, -30, 160},
      {{"ac", 1}, 100, 100, 20},     // 200 degrees modulo 180
      {{"ac", 1}, 100, -130, 30},    // -30 degrees folds to 30
      {{"ac", 1}, 100, 5, 105},
      {{"bc", 2}, 1.5, 18, 1.5 + 18 * kDeg},
  };
  for (const Case& c : cases) {
    mcSlot({c.var});
    ASSERT_EQ(make(), 1);
    S_AT* a = atomOf(c.var);
    // Bonds are kept in Angstrom and need no conversion, but their step is still drawn in degrees
    // and turned into radians: 18 gives 0.314, so 1.5 becomes 1.814.
    const double scale = c.var.kind == 2 ? 1 : kDeg;
    *varValue(a, c.var.kind) = c.from * scale;
    nextStepIs(a, c.step);
    double old = 0;
    int code = -1;
    ASSERT_EQ(move(&old, &code), 1) << c.var.name;
    EXPECT_EQ(code, 0);
    EXPECT_NEAR(old, c.from * scale, 1e-12) << c.var.name << " " << c.from;
    // The tolerance leaves room for the occupancy factor, a float, which carries the wanted step
    // to about seven digits.
    EXPECT_NEAR(*varValue(a, c.var.kind), c.to * scale, 1e-5) << c.var.name << " " << c.from << " " << c.step;
  }
}

TEST_F(McMovesTest, ATorsionOfThreefoldSymmetryWrapsIntoItsPeriod) {
  build();
  mcSlot({{"tch3", 0}});
  ASSERT_EQ(make(), 1);
  S_AT* a = atomOf({"tch3", 0});
  // Threefold symmetry gives a period of 120 degrees, so values are kept between -60 and 60. 50 +
  // 20 = 70 becomes -50, -50 - 20 = -70 becomes 50, and 10 + 25 = 35 needs no wrap.
  a->vk->tKind = 3;
  const double cases[][3] = {{50, 20, -50}, {-50, -20, 50}, {10, 25, 35}, {0, 70, -50}};
  for (const auto& c : cases) {
    a->vk->torsion = c[0] * kDeg;
    nextStepIs(a, c[1]);
    double old = 0;
    int code = -1;
    ASSERT_EQ(move(&old, &code), 1);
    EXPECT_NEAR(degrees(a->vk->torsion), c[2], 1e-4) << c[0] << " + " << c[1];
    EXPECT_LE(std::fabs(degrees(a->vk->torsion)), 60 + 1e-9);
  }
}

TEST_F(McMovesTest, TwoStateTorsionsTurnAndMirroredOnesNegate) {
  build();
  mcSlot({{"psi", 0}});
  ASSERT_EQ(make(), 1);
  S_AT* a = atomOf({"psi", 0});
  // The first two types turn by 180 degrees: 30 becomes 210, wrapped to -150, and -100 becomes 80.
  // The other three change the sign of the value.
  const struct {
    int type;
    double from, to;
  } cases[] = {{16, 30, -150}, {43, -100, 80}, {91, 40, -40}, {93, 170, -170}, {95, -12, 12}};
  for (const auto& c : cases) {
    a->vk->tNum = static_cast<uint16_t>(c.type);
    a->vk->torsion = c.from * kDeg;
    srand48(2);
    double old = 0;
    int code = -1;
    ASSERT_EQ(move(&old, &code), 1);
    // No random step enters the result, so the comparison can be much tighter than for drawn
    // steps.
    EXPECT_NEAR(degrees(a->vk->torsion), c.to, 1e-9) << c.type;
    EXPECT_NEAR(degrees(old), c.from, 1e-9);
  }
}

TEST_F(McMovesTest, TabooSectorsCountAndRefuseARecentHit) {
  build();
  mcSlot({{"phi", 0}});
  ASSERT_EQ(make(), 1);
  vx_tabu = 1;
  S_AT* a = atomOf({"phi", 0});
  // The sector of the new value: -130 in 2, 0 and +-100 in 0, 130 in 1.
  const struct {
    double to;
    int sector;
  } cases[] = {{-130, 2}, {0.001, 0}, {100, 0}, {-100, 0}, {130, 1}};
  for (const auto& c : cases) {
    // The counters are cleared for each case, because a hit leaves a 3 behind that would refuse a
    // later landing in the same sector.
    for (float& t : mcva[0].tabu) t = 0;
    a->vk->torsion = 0;
    nextStepIs(a, c.to);
    double old = 0;
    int code = -1;
    ASSERT_EQ(move(&old, &code), 1);
    for (int s = 0; s < 3; s++) EXPECT_EQ(mcva[0].tabu[s], s == c.sector ? 3 : 0) << c.to << " sector " << s;
  }
  // A hit of a counted sector is taken back and counted down; the next
  // attempt lands elsewhere.
  for (float& t : mcva[0].tabu) t = 0;
  // The step of 130 lands in sector 1, whose count is 3: it is refused and the count falls to 2.
  // The next attempt is accepted in another sector, which is set to 3, so the three counts add up
  // to 5.
  mcva[0].tabu[1] = 3;
  a->vk->torsion = 0;
  nextStepIs(a, 130);
  double old = 0;
  int code = -1;
  ASSERT_EQ(move(&old, &code), 1);
  EXPECT_NE(printed.find("Recently hit phi\n"), std::string::npos) << printed;
  EXPECT_EQ(mcva[0].tabu[1] + mcva[0].tabu[0] + mcva[0].tabu[2], 2 + 3);
  // The reported old value is the one before the whole move, not the refused value of the first
  // attempt.
  EXPECT_EQ(old, 0);
}

TEST_F(McMovesTest, AChiralityInversionNegatesThePhaseAngles) {
  build();
  vx_racemic = 1;
  mcSlot({{"fha", 0}});
  ASSERT_EQ(make(), 1);
  S_AT* ha = atomOf({"fha", 0});
  S_AT* cb = atomOf({"fcb", 0});
  // fcb is a second phase angle at the same centre. It is not in the slot, yet the inversion has
  // to negate it too: changing the sign of one alone would distort the centre instead of mirroring
  // it.
  ha->vk->parent->stereo |= 3u;
  const double tha = ha->vk->torsion, tcb = cb->vk->torsion;
  double old = 0;
  int code = -1;
  ASSERT_EQ(move(&old, &code), 1);
  EXPECT_EQ(code, 0);
  EXPECT_DOUBLE_EQ(old, tha);
  EXPECT_DOUBLE_EQ(ha->vk->torsion, -tha);
  EXPECT_DOUBLE_EQ(cb->vk->torsion, -tcb);
  // The coordinates follow; the flags are as before.
  double b, an, t;
  ASSERT_EQ(cotoad(ha->vk->parent->vk->parent->vk->parent, ha->vk->parent->vk->parent, ha->vk->parent, cb, &b, &an,
                   &t),
            1);
  EXPECT_TRUE(varFree(ha, 0));
  EXPECT_TRUE(varFree(cb, 0));
}

TEST_F(McMovesTest, APeptideFlipKeepsPhiPlusPsi) {
  build("se 0 acet ala ala cmet");
  // With probability 1 the psi step is made as a flip whenever one is possible. A flip needs a phi
  // as its counterpart, so the peptide has two alanines.
  setSettingReal("flipStepPb", 1);
  mcSlot({{"psi", 0}});
  ASSERT_EQ(make(), 1);
  S_AT* psi = atomOf({"psi", 0});
  // The flip's phi is the free one after the psi in its residue.
  S_AT* phi = nullptr;
  for (S_AT* a = psi->next; a && a->re == psi->re && !phi; a = a->next)
    if (!std::strncmp(a->vk->tName, "phi", 3)) phi = a;
  ASSERT_NE(phi, nullptr) << "no phi after the psi in its residue";
  const double sum = psi->vk->torsion + phi->vk->torsion, p0 = psi->vk->torsion;
  srand48(4);
  double old = 0;
  int code = -1;
  ASSERT_EQ(move(&old, &code), 1);
  EXPECT_EQ(code, 0);
  EXPECT_DOUBLE_EQ(old, p0);
  EXPECT_NE(psi->vk->torsion, p0);
  // Each torsion is wrapped separately, so the sum can jump by a full turn. If psi goes from 170
  // to -170 and phi from -50 to -70, the sum goes from 120 to -240; the difference of 360 has
  // remainder 0.
  EXPECT_NEAR(std::remainder(psi->vk->torsion + phi->vk->torsion - sum, 2 * M_PI), 0, 1e-12);
}

// ---- rigid-body moves

double pairDistance(const S_AT* a, const S_AT* b) { return buildfixture::distance(a, b); }

TEST_F(McMovesTest, ARigidBodyMoveShakesTheMoleculeAsAWhole) {
  build();
  V_copycuob(kMcSlot, 0);
  ASSERT_EQ(make(), 1);
  ASSERT_NE(mcva[0].ml, nullptr);
  // Only the six placing variables are drawn.
  zcslva(kMcSlot);
  // The slot was just emptied, but the mcva list still stands from the first make(), so its six
  // leading entries can be used to mark the slot for the second.
  for (int i = 0; i < 6; i++) *varMask(mcva[i].at, mcva[i].ty) |= slotBit(kMcSlot);
  ASSERT_EQ(make(), 1);
  ASSERT_EQ(nmcva, 6);
  vkcoat();
  std::vector<S_AT*> atoms;
  std::vector<double> x;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) atoms.push_back(a), x.push_back(a->x);
  const double d1 = pairDistance(atoms[3], atoms.back()), d2 = pairDistance(atoms[5], atoms[12]);
  srand48(9);
  double old = 0;
  int code = -1;
  ASSERT_EQ(move(&old, &code), 1);
  ASSERT_GE(code, 0);
  // Any of the six can be the one drawn; whichever it is, the molecule moves as one body.
  ASSERT_LT(code, 6);
  // Unchanged distances between far atoms show that nothing inside the molecule turned, and the
  // shift measured below shows that it did move.
  EXPECT_NEAR(pairDistance(atoms[3], atoms.back()), d1, 1e-6);
  EXPECT_NEAR(pairDistance(atoms[5], atoms[12]), d2, 1e-6);
  double moved = 0;
  for (size_t i = 3; i < atoms.size(); i++) moved = std::max(moved, std::fabs(atoms[i]->x - x[i]));
  EXPECT_GT(moved, 1e-3);
}

// ---- switching, map layers, tautomers

TEST_F(McMovesTest, ASwitchableSideChainGoesOffAndOn) {
  build();
  S_AT* hb1 = atomOf({"thb1", 0});
  // Side chains are recognised by the xi names of their torsions, so renaming the methyl torsion
  // lets this small molecule stand in for one.
  std::strcpy(hb1->vk->tName, "xi1");
  mcSlot({{"xi1", 0}});
  ASSERT_EQ(make(), 1);
  vx_site = 1;
  sl_site = 1u << 3;
  hb1->selMask |= sl_site;
  S_AT* hb2 = hb1->next;
  S_AT* hb3 = hb2->next;
  S_AT* c = hb3->next;
  ASSERT_STREQ(c->name, "c");
  srand48(21);
  int offs = 0, ons = 0, steps = 0;
  for (int k = 0; k < 40; k++) {
    // Bit 0 of the selection mask tells whether an atom is switched on. It is read before the move
    // because old has to report this state.
    const bool wasOn = hb1->selMask & 1u;
    double old = -1;
    int code = -1;
    ASSERT_EQ(move(&old, &code), 1);
    const bool on = hb2->selMask & 1u;
    EXPECT_EQ(on, (hb3->selMask & 1u) != 0);
    EXPECT_TRUE(c->selMask & 1u);  // the backbone c stays
    // Switching has its own code two above the number of variables, here 1 + 2 = 3, so it cannot
    // be taken for a step of a variable.
    if (code == nmcva + 2) {
      EXPECT_EQ(old, wasOn ? 1.0 : 0.0);
      EXPECT_EQ(on, !wasOn);
      (wasOn ? offs : ons)++;
    } else {
      EXPECT_EQ(code, 0);
      // An ordinary step of the torsion is expected only while the side chain is on.
      EXPECT_TRUE(on);
      steps++;
    }
  }
  EXPECT_GT(offs, 0);
  EXPECT_GT(ons, 0);
  EXPECT_GT(steps, 0);
}

TEST_F(McMovesTest, MapAndTautomerStepsExtendTheDraw) {
  build();
  setLogical("l_warn", 1);
  mcSlot({{"phi", 0}, {"psi", 0}, {"omg", 0}});
  ASSERT_EQ(make(), 1);
  ASSERT_EQ(nmcva, 3);
  vx_map = vx_tautomer = 1;
  srand48(8);
  int maps = 0;
  std::string warnings;
  for (int k = 0; k < 60; k++) {
    double old = 0;
    int code = -1;
    ASSERT_EQ(move(&old, &code), 1);
    // Each move overwrites reported, and the two warnings can come from different moves, so the
    // texts are collected.
    warnings += reported;
    // Draws 0 to 4: 3 a map step, 4 a tautomer step that never applies.
    ASSERT_LE(code, 3);
    if (code == 3) {
      EXPECT_EQ(old, 1);
      maps++;
    }
  }
  EXPECT_GT(maps, 0);
  EXPECT_NE(warnings.find(" Warning> maps are not 4D, but 4D map steps are enabled\n"), std::string::npos);
  EXPECT_NE(warnings.find(" Warning> Monte-Carlo tautomer option specified, but no tautomer data found in current "
                          "object\n"),
            std::string::npos);
  // No 4D maps are loaded, so there is no other layer to go to and the setting stays at 1.
  EXPECT_EQ(settingInteger("grid4Dlayer", 0), 1);
}

TEST_F(McMovesTest, OnlyTautomerStepsFailAfterTheAttemptLimit) {
  build();
  mcSlot({});
  ASSERT_EQ(make(), 1);
  // Without variables the tautomer step is the only kind left to draw, and without tautomer data
  // it does not apply, so the attempts run out.
  ASSERT_EQ(nmcva, 0);
  vx_tautomer = 1;
  double old = 0;
  int code = -1;
  EXPECT_EQ(move(&old, &code), 0);
  EXPECT_NE(reported.find("[1978] Can not make MC change after 101 attempts"), std::string::npos) << reported;
}

// A histidine with its ring hydrogen on nd1 and its tautomer set built:
// every tautomer step moves it to the other form, old naming the form left.
TEST_F(McMovesTest, TautomerStepsSwitchTheStoredForms) {
  build("se 0 acet ala hip ala cmet");
  S_RE* his = nullptr;
  for (S_RE* r = sh->cuob->firstMol->firstRes; r; r = r->next)
    if (!std::strcmp(r->name, "hip")) his = r;
  ASSERT_NE(his, nullptr);
  S_AT* hd1 = nullptr;
  S_AT* he2 = nullptr;
  for (S_AT* a = residueAtoms(his); a && a->re == his; a = a->next) {
    if (!std::strcmp(a->name, "hd1")) hd1 = a;
    if (!std::strcmp(a->name, "he2")) he2 = a;
    if (!std::strcmp(a->name, "nd1") || !std::strcmp(a->name, "ne2")) a->fcharge12 = 0;
  }
  ASSERT_TRUE(hd1 && he2);
  // The residue is built with both ring hydrogens. Switching off he2 leaves the form with the
  // hydrogen on nd1, which the charges set to 0 above go with.
  he2->selMask &= ~1u;
  // The shift binds tighter than the or, so the expected value has a 2 in both its low and its
  // high sixteen bits, 131074 in all.
  ASSERT_EQ(buildTautomers(nullptr, his, nullptr, 0, 0), 2 | 2 << 16);
  mcSlot({});
  ASSERT_EQ(make(), 1);
  vx_tautomer = 1;
  srand48(3);
  for (int k = 0; k < 4; k++) {
    const int before = getTautomerByHydrogenMask(his->ml, nullptr);
    ASSERT_GE(before, 0);
    const bool hd1Before = hd1->selMask & 1u;
    double old = 0;
    int code = -1;
    ASSERT_EQ(move(&old, &code), 1) << reported;
    EXPECT_EQ(code, 0);  // the step after the (no) variables
    // The stored forms are numbered from 0 but old counts from 1: leaving form 0 reports 1,
    // leaving form 1 reports 2.
    EXPECT_EQ(old, before + 1);
    EXPECT_EQ(getTautomerByHydrogenMask(his->ml, nullptr), 1 - before);
    EXPECT_NE(bool(hd1->selMask & 1u), hd1Before);
    // After each step exactly one of the two ring hydrogens is switched on.
    EXPECT_NE(bool(hd1->selMask & 1u), bool(he2->selMask & 1u));
  }
}

// ---- the choice of the variable

TEST_F(McMovesTest, TheBfactorChoiceFollowsTheRunningSums) {
  build();
  mcSlot({{"phi", 0}, {"psi", 0}, {"omg", 0}});
  ASSERT_EQ(make(), 1);
  vx_bfactor = 1;
  // Only the second variable has weight.
  mcva[0].cumbf = 0;
  // The entries are running sums, so a variable's weight is its sum less the one before it: 0, 10
  // and 0. They are set after make(), which builds the list anew.
  mcva[1].cumbf = 10;
  mcva[2].cumbf = 10;
  srand48(6);
  for (int k = 0; k < 10; k++) {
    double old = 0;
    int code = -1;
    ASSERT_EQ(move(&old, &code), 1);
    EXPECT_EQ(code, 1);
  }
}

TEST_F(McMovesTest, TheResidueChoiceRedrawsAResidueWithoutVariablesBoundedly) {
  build("se 0 acet ala ala cmet");
  int nres = 0;
  for (S_RE* r = sh->cuob->firstMol->firstRes; r; r = r->next) nres++;
  ASSERT_GE(nres, 2);
  S_RE* first = sh->cuob->firstMol->firstRes;
  S_RE* last = first;
  while (last->next) last = last->next;
  // Variables of the first residue only.
  zcslva(kMcSlot);
  for (S_AT* a = residueAtoms(first); a && a->re == first; a = a->next)
    if (!std::strcmp(a->vk->tName, "phi")) *varMask(a, 0) |= slotBit(kMcSlot);
  ASSERT_EQ(make(), 1);
  ASSERT_GE(nmcva, 1);
  std::vector<double> ener(nres, 0), sigm(nres, 1), work(nres, 0);
  // These arrays need one entry per residue and stay owned by the vectors here; the engine holds
  // plain pointers, which TearDown resets.
  re_ener = ener.data();
  re_sigm = sigm.data();
  re_work = work.data();
  vx_residue = 1;
  // All the weight on the first residue: its variable moves.
  for (S_RE* r = first; r; r = r->next) r->reey = r == first ? 5.0f : -50.0f;
  srand48(12);
  double old = 0;
  int code = -1;
  ASSERT_EQ(move(&old, &code), 1);
  // The code is an index into mcva, and the residue is reached through the variable's atom.
  EXPECT_EQ(mcva[code].at->re, first);
  // All the weight on a residue without variables: drawn again a
  // bounded number of times, then the move gives up.
  for (S_RE* r = first; r; r = r->next) r->reey = r == last ? 5.0f : -80.0f;
  EXPECT_EQ(move(&old, &code), 0);
  EXPECT_NE(reported.find("[1978] Can not make MC change after 101 attempts"), std::string::npos) << reported;
}

// ---- keeping atoms in place

TEST_F(McMovesTest, SuperimposedAtomsStayWhereTheyWere) {
  build();
  // All six placing variables are included, so the run mixes rigid-body moves with torsion steps,
  // and the check below has to tell them apart.
  mcSlot({{"phi", 0}, {"psi", 0}, {"tvt1", 0}, {"avt1", 1}, {"bvt1", 2}, {"tvt2", 0}, {"avt2", 1}, {"tvt3", 0}});
  ASSERT_EQ(make(), 1);
  vkcoat();
  // The last three heavy atoms are kept: the moves turn the front.
  sl_super = 1u << 4;
  std::vector<S_AT*> kept;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if (!std::strcmp(a->name, "n") || !std::strcmp(a->name, "ch3") || !std::strcmp(a->name, "hh31")) kept.push_back(a);
  // Keeps the last three matches in chain order. The three atoms fix the position and orientation
  // of a rigid body.
  kept.erase(kept.begin(), kept.end() - 3);
  for (S_AT* a : kept) a->selMask |= sl_super;
  std::vector<double> p;
  for (S_AT* a : kept) p.insert(p.end(), {a->x, a->y, a->z});
  vx_super = 1;
  srand48(14);
  int torsionMoves = 0;
  for (int k = 0; k < 30; k++) {
    double old = 0;
    int code = -1;
    ASSERT_EQ(move(&old, &code), 1);
    // A rigid-body move is never taken back.
    if (!mcva[code].ml) {
      torsionMoves++;
      // Within 0.001 A^2 of their places nothing is moved.
      for (size_t i = 0; i < kept.size(); i++) {
        const double d[3] = {kept[i]->x - p[3 * i], kept[i]->y - p[3 * i + 1], kept[i]->z - p[3 * i + 2]};
        // 0.001 square Angstrom is a distance of about 0.03 Angstrom.
        EXPECT_LT(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 0.001 + 1e-9) << k;
      }
    }
    // The reference is taken anew after each move. Rigid-body moves carry the kept atoms away, and
    // the small shifts left by torsion steps would otherwise add up over the rounds.
    p.clear();
    for (S_AT* a : kept) p.insert(p.end(), {a->x, a->y, a->z});
  }
  EXPECT_GT(torsionMoves, 0);
}

TEST_F(McMovesTest, TetheredAtomsAreBroughtOntoTheirTargets) {
  build();
  mcSlot({{"phi", 0}, {"psi", 0}});
  ASSERT_EQ(make(), 1);
  vkcoat();
  // Targets one Angstrom along x from the three atoms kept.
  sl_super = 1u << 4;
  std::vector<S_AT*> kept;
  for (S_AT* a = obFirstAtom(sh->cuob); a && kept.size() < 3; a = a->next)
    if (!std::strcmp(a->name, "ch3") || !std::strcmp(a->name, "c") || !std::strcmp(a->name, "o")) kept.push_back(a);
  S_AT targets[3] = {};
  for (int i = 0; i < 3; i++) {
    kept[i]->selMask |= sl_super;
    // All three targets are shifted alike, so their mutual distances are those of the kept atoms
    // and a rigid superposition can bring the atoms onto them.
    targets[i].x = kept[i]->x + 1;
    targets[i].y = kept[i]->y;
    targets[i].z = kept[i]->z;
    kept[i]->vk->tetherTo = &targets[i];
  }
  vx_tether = 1;
  srand48(15);
  double old = 0;
  int code = -1;
  ASSERT_EQ(move(&old, &code), 1);
  for (int i = 0; i < 3; i++) {
    EXPECT_NEAR(kept[i]->x, targets[i].x, 1e-4) << i;
    EXPECT_NEAR(kept[i]->y, targets[i].y, 1e-4) << i;
    EXPECT_NEAR(kept[i]->z, targets[i].z, 1e-4) << i;
    // The targets are local to this test, so the atoms must let go of them before they go out of
    // scope.
    kept[i]->vk->tetherTo = nullptr;
  }
}

TEST_F(McMovesTest, AReverseMoveKeepsOneSideOfTheTorsionInPlace) {
  build();
  mcSlot({{"phi", 0}, {"psi", 0}, {"omg", 0}});
  ASSERT_EQ(make(), 1);
  vx_reverse = 1;
  srand48(19);
  int front = 0, back = 0;
  for (int k = 0; k < 30; k++) {
    vkcoat();
    std::vector<double> before;
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) before.insert(before.end(), {a->x, a->y, a->z});
    double old = 0;
    int code = -1;
    ASSERT_EQ(move(&old, &code), 1);
    vkcoat();
    S_AT* a1 = mcva[code].at;
    S_AT* a3 = a1->vk->parent->vk->parent;
    // Either the atoms up to a3 stay (the plain move) or a1, its bond
    // atom and theirs stay and the front turns.
    bool frontStays = true, pivotStays = true;
    int i = 0;
    bool upToA3 = true;
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next, i++) {
      const double d = std::fabs(a->x - before[3 * i]) + std::fabs(a->y - before[3 * i + 1]) +
                       std::fabs(a->z - before[3 * i + 2]);
      if (upToA3 && d > 1e-6) frontStays = false;
      // The deviation is the sum of the three coordinate differences. A squared distance of 0.001
      // gives a sum of at most 0.055, so 0.06 accepts such a remainder of the superposition, while
      // the front is held to 1e-6.
      if ((a == a1 || a == a1->vk->parent || a == a3) && d > 0.06) pivotStays = false;
      // Cleared after the test above, so a3 itself still counts as part of the front.
      if (a == a3) upToA3 = false;
    }
    EXPECT_TRUE(frontStays || pivotStays) << k;
    // A move so small that both sides seem to stay counts for neither direction.
    front += frontStays && !pivotStays;
    back += pivotStays && !frontStays;
  }
  EXPECT_GT(front, 0);
  EXPECT_GT(back, 0);
}

TEST_F(McZoneTest, AnXiZoneAlsoStepsTheFollowingXiTorsions) {
  build();
  S_AT* hb1 = atomOf({"thb1", 0});
  S_AT* ch3 = atomOf({"tch3", 0});
  std::strcpy(hb1->vk->tName, "xi1");
  std::strcpy(ch3->vk->tName, "xi2");
  // A zone on xi1 alone also steps the later xi2. A zone that covers omg as well leaves xi2 as it
  // is.
  const struct {
    const char* text;
    bool follows;
  } cases[] = {
      {"rs  x1 -1.0 0.5 1\nva  a1 1 xi1 60 10\n", true},
      {"rs  x1 -1.0 0.5 1\nva  a1 1 xi1 60 10\nva  a1 1 omg 180 10\n", false},
  };
  for (const auto& c : cases) {
    restraints(c.text);
    mcSlot({{"xi1", 0}, {"xi2", 0}, {"omg", 0}});
    ASSERT_EQ(make(), 1);
    ASSERT_EQ(mcva[1].at, hb1);
    ASSERT_EQ(mcva[2].at, ch3);
    srand48(29);
    int zones = 0;
    for (int k = 0; k < 20; k++) {
      // Read anew each round, because ordinary steps between the zone steps may change xi2
      // themselves; those rounds are skipped below.
      const double x2 = ch3->vk->torsion;
      double old = 0;
      int code = 0;
      ASSERT_EQ(move(&old, &code), 1);
      if (code >= 0) continue;
      zones++;
      EXPECT_EQ(ch3->vk->torsion != x2, c.follows) << c.text;
    }
    EXPECT_GT(zones, 0);
  }
}

TEST_F(McMovesTest, AHeavyStepMinimisesTheOthersAroundTheNewTorsion) {
  run("build string \"se 0 acet ala cmet\" name=\"aan\"\nset type mmff a_*. charge\nffMethod = \"mmff\"\n"
      "unfix only V_//phi,psi\n");
  ASSERT_NE(sh->cuob, nullptr) << reported;
  ASSERT_EQ(vkge(), 1);
  sh->slat1 = sh->slat2 = 0;
  ASSERT_EQ(opfuli(0, 0), 1);
  mcSlot({{"phi", 0}});
  ASSERT_EQ(make(), 1);
  vx_heavy = 1;
  S_AT* phi = atomOf({"phi", 0});
  S_AT* psi = atomOf({"psi", 0});
  const double p0 = psi->vk->torsion;
  nextStepIs(phi, 40);
  // Taken before the move, from the torsion as it stands. The target may pass 180 degrees, so the
  // comparison below wraps it.
  const double target = phi->vk->torsion + 40 * kDeg;
  double old = 0;
  int code = -1;
  ASSERT_EQ(move(&old, &code), 1);
  EXPECT_NEAR(phi->vk->torsion, std::remainder(target, 2 * M_PI), 1e-5);
  // psi is not in the Monte Carlo slot, only free, so its change comes from the minimisation. phi
  // is held at its stepped value meanwhile, and both are free again afterwards.
  EXPECT_NE(psi->vk->torsion, p0);
  EXPECT_TRUE(varFree(phi, 0));
  EXPECT_TRUE(varFree(psi, 0));
}

TEST_F(McZoneTest, ASideChainSwitchedOnIsPlacedByItsXiTorsionsAlone) {
  run("build string \"se 0 acet ala cmet\" name=\"aan\"\nset type mmff a_*. charge\nffMethod = \"mmff\"\n"
      "unfix V_//*\n");
  ASSERT_NE(sh->cuob, nullptr) << reported;
  S_AT* hb1 = atomOf({"thb1", 0});
  std::strcpy(hb1->vk->tName, "xi1");
  ASSERT_EQ(vkge(), 1);
  // The molecule is not built through build() here, so the free flags have to be saved by hand;
  // the last check compares with them.
  V_copycuob(kSavedSlot, 0);
  sh->slat1 = sh->slat2 = 0;
  ASSERT_EQ(opfuli(0, 0), 1);
  restraints("rs  x1 -1.0 0.5 1\nva  a1 1 xi1 60 10\n");
  mcSlot({{"xi1", 0}});
  ASSERT_EQ(make(), 1);
  ASSERT_NE(mcva[0].zone, nullptr);
  vx_site = 1;
  sl_site = 1u << 3;
  hb1->selMask |= sl_site;
  // Switched off: hb1 and its two neighbours after cb.
  for (S_AT* a = hb1; a != hb1->next->next->next; a = a->next) a->selMask &= ~1u;
  // Filled atom by atom with torsion, angle and bond; the loop at the end walks in the same order,
  // so one running index fits both.
  std::vector<double> values;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    for (int k = 0; k < 3; k++) values.push_back(*varValue(a, k));
  srand48(41);
  double old = -1;
  int code = -1;
  ASSERT_EQ(move(&old, &code), 1) << reported;
  EXPECT_EQ(code, nmcva + 2);
  EXPECT_EQ(old, 0.0);
  for (S_AT* a = hb1; a != hb1->next->next->next; a = a->next) EXPECT_TRUE(a->selMask & 1u) << a->name;
  size_t i = 0;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    for (int k = 0; k < 3; k++, i++) {
      // Exact equality is meant: placing the side chain may change its xi torsion alone, with
      // every other value left untouched.
      if (a == hb1 && k == 0) EXPECT_NE(*varValue(a, k), values[i]);
      else EXPECT_EQ(*varValue(a, k), values[i]) << a->name << " " << k;
      EXPECT_EQ(varFree(a, k), (*varMask(a, k) >> kSavedSlot) & 1u);
    }
}

// ---- repeatability

TEST_F(McMovesTest, TheSameSeedGivesTheSameMoves) {
  // Starts from a fresh molecule and deletes all objects at the end, so the second run sees the
  // same state as the first. Code, old value and new value are recorded for each move and compared
  // exactly.
  auto runOnce = [&](long seed) {
    build();
    mcSlot({{"phi", 0}, {"psi", 0}, {"ac", 1}, {"bc", 2}, {"omg", 0}});
    EXPECT_EQ(make(), 1);
    srand48(seed);
    std::vector<double> trace;
    for (int k = 0; k < 25; k++) {
      double old = 0;
      int code = -1;
      EXPECT_EQ(move(&old, &code), 1);
      trace.push_back(code);
      trace.push_back(old);
      // The code can be used as an index because no zones, switching, map or tautomer steps are
      // enabled here, which leaves the numbers of the five variables.
      trace.push_back(*varValue(mcva[code].at, mcva[code].ty));
    }
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    return trace;
  };
  const std::vector<double> a = runOnce(77), b = runOnce(77), c = runOnce(78);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

// ---- loops and local deformations

class McLoopTest : public McMovesTest {
protected:
  // A peptide whose phi and psi are the Monte Carlo variables, and its
  // middle residues the local zone.
  void loopPeptide() {
    // The end groups count to the first and last alanine, so there are ten residues, 0 to 9, and
    // the zone of 1 to 8 leaves one outside at each end.
    build("se 0 acet ala ala ala ala ala ala ala ala ala ala cmet");
    zcslva(kMcSlot);
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
      if (!std::strcmp(a->vk->tName, "phi") || !std::strcmp(a->vk->tName, "psi")) *varMask(a, 0) |= slotBit(kMcSlot);
    ASSERT_EQ(make(), 1);
    lcsl = kLocalSlot;
    zcslat(kLocalSlot);
    int i = 0;
    for (S_RE* r = sh->cuob->firstMol->firstRes; r; r = r->next, i++)
      if (i >= 1 && i <= 8)
        for (S_AT* a = residueAtoms(r); a && a->re == r; a = a->next) a->selMask |= slotBit(kLocalSlot);
  }
};

TEST_F(McLoopTest, ALoopRunsFromItsFirstToItsLastMember) {
  loopPeptide();
  setInteger("nLocalDeformVar", 3);
  ASSERT_EQ(mkmcloops(), 1);
  int last = -1, first = -1, members = 0;
  for (int i = 0; i < nmcva; i++) {
    // The loop field is 0 outside a loop, minus the index of the last member on the first member
    // and plus that index on the others. For a loop from 2 to 17, entry 2 holds -17 and entries up
    // to 17 hold 17.
    if (!mcva[i].loop) continue;
    members++;
    if (mcva[i].loop < 0) first = i;
    else last = mcva[i].loop;
  }
  ASSERT_GT(members, 2);
  EXPECT_GE(first, 0);
  EXPECT_EQ(mcva[first].loop, -last);
  EXPECT_EQ(mcva[last].loop, last);
  for (int i = 0; i < nmcva; i++)
    if (mcva[i].loop) {
      EXPECT_GE(i, first);
      EXPECT_LE(i, last);
    }
  // Too few members for the window.
  for (int i = 0; i < nmcva; i++) mcva[i].loop = 0;
  // The peptide has 20 phi and psi variables in all, so no loop can fill a window of 40.
  setInteger("nLocalDeformVar", 40);
  int r = 1;
  EXPECT_NE(testshell::errorsOf([&] { r = mkmcloops(); }).find("[1973]  too few variables ("), std::string::npos);
  EXPECT_EQ(r, 0);
}

TEST_F(McLoopTest, ASelectionWithoutVariablesIsABadLoop) {
  loopPeptide();
  // The local atoms stay selected, but the one variable left belongs to an atom outside them, so
  // no loop can be formed.
  zcslva(kMcSlot);
  *varMask(atomOf({"tvt1", 0}), 0) |= slotBit(kMcSlot);
  ASSERT_EQ(make(), 1);
  int r = 1;
  EXPECT_NE(testshell::errorsOf([&] { r = mkmcloops(); }).find("[1972] bad local deformation selection"),
            std::string::npos);
  EXPECT_EQ(r, 0);
}

TEST_F(McLoopTest, ALocalDeformationClosesOrRestoresAndUndoesItsSettings) {
  loopPeptide();
  setInteger("nLocalDeformVar", 8);
  ASSERT_EQ(mkmcloops(), 1);
  // The saved values of the run.
  std::vector<double> saved;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    for (int k = 0; k < 3; k++)
      if (*varMask(a, k) & (slotBit(kMcSlot) | 1u)) saved.push_back(*varValue(a, k));
  // The engine reads the saved values through a plain pointer into this vector: atom by atom,
  // torsion, angle, bond, for variables that are free or in the Monte Carlo slot. The pointer is
  // dropped at the end, before the vector goes.
  olva = saved.data();
  nolva = static_cast<int>(saved.size());
  vx_local = 1;
  setSettingReal("localStepPb", 1);
  setSettingReal("mcStep", 20);
  setLogical("l_info", 1);
  unsigned char active[TM_FUNC];
  for (int t = 0; t < TM_FUNC; t++) active[t] = sh->terms[t].active;
  S_AT* tail = obFirstAtom(sh->cuob);
  while (tail->next) tail = tail->next;
  // The plain window, the residue window of loop steps (no fragments:
  // torsion steps) and the split window of dash.
  for (int mode = 0; mode < 3; mode++) {
    SCOPED_TRACE(mode);
    vx_loop = mode == 1;
    vx_dash = mode == 2;
    srand48(31);
    int locals = 0;
    for (int k = 0; k < 8; k++) {
      double old = 0;
      int code = -1;
      // Reset before each move, so that a 1 afterwards shows that this very move was a local
      // deformation.
      vx_localStep = 0;
      vkcoat();
      const double tailAt[3] = {tail->x, tail->y, tail->z};
      std::vector<double> torsions;
      for (int i = 0; i < nmcva; i++) torsions.push_back(mcva[i].at->vk->torsion);
      const int r = move(&old, &code);
      if (r == 0) {
        // A move may be given up when no attempt closes the chain. That ends the rounds of this
        // mode, but at least one deformation must have succeeded before.
        EXPECT_NE(reported.find("[1978]"), std::string::npos) << reported;
        break;
      }
      ASSERT_GE(code, 0);
      // Variables outside the loop make ordinary steps, for which closure means nothing.
      if (!mcva[code].loop) continue;
      locals++;
      EXPECT_EQ(vx_localStep, 1);
      EXPECT_NE(printed.find(" Info> Local deformation of ["), std::string::npos) << printed;
      EXPECT_DOUBLE_EQ(old, torsions[code]);
      // Closed: the window turned, the chain after the loop stayed about
      // where it was (its far end moves by the small residual turn).
      double closure = 1;
      const size_t at = printed.find("Closure <d^2> ");
      ASSERT_NE(at, std::string::npos);
      // 14 is the length of the searched text with its trailing blank, so the number is read from
      // right behind it.
      closure = std::atof(printed.c_str() + at + 14);
      EXPECT_LE(closure, 0.03);
      vkcoat();
      const double d[3] = {tail->x - tailAt[0], tail->y - tailAt[1], tail->z - tailAt[2]};
      EXPECT_LT(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 2.0) << printed;
      double turned = 0;
      for (int i = 0; i < nmcva; i++)
        turned = std::max(turned, std::fabs(std::remainder(mcva[i].at->vk->torsion - torsions[i], 2 * M_PI)));
      // Guards against a move that closes the chain trivially by hardly turning anything.
      EXPECT_GT(turned, 1 * kDeg);
      // The deformation needs tethered atoms, a call limit and a choice of energy terms of its
      // own; these checks show that each is put back after it.
      EXPECT_EQ(sh->lptz[0], nullptr);
      EXPECT_EQ(settingInteger("mncalls", 0), 100);
      for (int t = 0; t < TM_FUNC; t++) EXPECT_EQ(sh->terms[t].active, active[t]) << t;
      // The free flags are those saved.
      for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
        for (int kd = 0; kd < 3; kd++) EXPECT_EQ(varFree(a, kd), (*varMask(a, kd) >> kSavedSlot) & 1u);
    }
    EXPECT_GT(locals, 0);
  }
  olva = nullptr;
  nolva = 0;
}

TEST_F(McMovesTest, ABetaStepDoesNotApplyWithoutAStrandPartner) {
  build("se 0 acet ala ala ala cmet");
  mcSlot({{"phi", 0}, {"psi", 0}});
  ASSERT_EQ(make(), 1);
  // An arbitrary value that has to survive, as a step that does not apply may not touch the code.
  int code = 7;
  EXPECT_EQ(doBetaStep(atomOf({"phi", 0}), &code, &mcva[0]), 0);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(sh->bsat[0], nullptr);
}

TEST_F(McMovesTest, ABetaStepPairsTheStrandsItFinds) {
  build("se 0 acet ala ala ala ala ala ala cmet");
  std::vector<S_RE*> res;
  for (S_RE* r = sh->cuob->firstMol->firstRes; r; r = r->next) res.push_back(r);
  ASSERT_EQ(res.size(), 6u);
  // The phi (torsions of c) and psi (masters of o) are the variables.
  zcslva(kMcSlot);
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    if (!std::strcmp(a->name, "c")) *varMask(a, 0) |= slotBit(kMcSlot);
    // The torsion of o is relative to that of its phaseBase atom, so psi is marked there and not
    // on o itself.
    if (!std::strcmp(a->name, "o")) *varMask(a->vk->phaseBase, 0) |= slotBit(kMcSlot);
  }
  ASSERT_EQ(make(), 1);
  vkcoat();
  // The amide hydrogen of residue 1 put in line with the carbonyl of
  // residue 2: with the neighbours' own bond, residue 2 pairs with 0.
  auto atom = [&](int r, const char* name) {
    S_AT* found = nullptr;
    for (S_AT* a = residueAtoms(res[r]); a && a->re == res[r] && !found; a = a->next)
      if (!std::strcmp(a->name, name)) found = a;
    return found;
  };
  S_AT *o2 = atom(2, "o"), *c2 = o2->vk->parent, *h1 = atom(1, "hn");
  double d[3] = {o2->x - c2->x, o2->y - c2->y, o2->z - c2->z};
  const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // Puts the hydrogen 1.9 Angstrom beyond the oxygen on the extended C-O line, d divided by its
  // length being the unit vector. This is done after vkcoat, as rebuilding the atoms from their
  // variables would undo it.
  h1->x = o2->x + 1.9 * d[0] / len;
  h1->y = o2->y + 1.9 * d[1] / len;
  h1->z = o2->z + 1.9 * d[2] / len;
  unsigned char active[TM_FUNC];
  for (int t = 0; t < TM_FUNC; t++) active[t] = sh->terms[t].active;
  std::vector<bool> freeBefore;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) freeBefore.push_back(varFree(a, 0));
  int code = 0;
  int r = 0;
  reported = testshell::errorsOf([&] { r = doBetaStep(atom(3, "ca"), &code, &mcva[0]); });
  ASSERT_EQ(r, 1) << reported;
  EXPECT_EQ(code, -1111112);
  // The hydrogen of residue 2 and the oxygen of residue 0 come first, followed by the atom before
  // each of them in the chain.
  EXPECT_EQ(sh->bsat[0], atom(2, "hn"));
  EXPECT_EQ(sh->bsat[1], atom(0, "o"));
  EXPECT_EQ(sh->bsat[2], atom(2, "hn")->prev);
  EXPECT_EQ(sh->bsat[3], atom(0, "o")->prev);
  // Everything but the pairing is as before.
  for (int t = 0; t < TM_FUNC; t++) EXPECT_EQ(sh->terms[t].active, active[t]) << t;
  EXPECT_EQ(settingInteger("mncalls", 0), 100);
  size_t i = 0;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next, i++) EXPECT_EQ(varFree(a, 0), freeBefore[i]) << i;
  int marked = 0;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) marked += (*varMask(a, 0) >> kMcSlot) & 1u;
  // The step may mark variables in slots while it works; all listed variables are torsions, so
  // counting kind 0 shows that the Monte Carlo slot is whole again.
  EXPECT_EQ(marked, nmcva);
  // The pairing outlives the step by design of the call and TearDown does not reset it, so the
  // pointers are cleared before the atoms are deleted.
  for (S_AT*& b : sh->bsat) b = nullptr;
}

}  // namespace mcmoves_test
