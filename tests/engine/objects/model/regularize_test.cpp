// Tests of the fast regularisation on tethers: a built peptide tethered to
// a second build of itself (unchanged, or with every torsion and some
// angles changed) is fitted back onto it; the restraint list, tzWeight,
// the table end, the tree order and the term switches are what they were
// after a success and after a failed measurement; the progress lines and
// the interrupt between variables; setVt1 places an untethered atom beside
// tethered ones and a hinge atom by the fit of its neighbours;
// minTetherWindow below 3 refuses.
#include "engine/objects/model/regularize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/energy.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace regularize_test {

class RegularizeTest : public buildfixture::BuildScriptTest {
protected:
  // Two builds of the same peptide: "mov", every variable free, and its
  // targets "ref"; mov's atoms tethered to ref's, atom by atom.
  void buildPair(const char* sequence) {
    run((std::string("build string \"") + sequence + "\" name=\"ref\"\n").c_str());
    ref = sh->cuob;
    run((std::string("build string \"") + sequence + "\" name=\"mov\"\nunfix V_//*\n").c_str());
    mov = sh->cuob;
    ASSERT_NE(ref, nullptr);
    ASSERT_NE(mov, ref);
    S_AT* b = obFirstAtom(ref);
    for (S_AT* a = obFirstAtom(mov); a; a = a->next, b = b->next) {
      ASSERT_NE(b, nullptr);
      ASSERT_STREQ(a->name, b->name);
      a->vk->tetherTo = b;
    }
    sh->cuob = mov;
    ASSERT_EQ(vkge(), 1);
  }
  // Changes every free torsion of mov and its angles by delta (radians).
  void perturb(double dt, double da) {
    for (S_AT* a = obFirstAtom(mov); a; a = a->next) {
      if (isVirtual(a)) continue;
      if (varFree(a, 0)) a->vk->torsion += dt;
      if (varFree(a, 1)) a->vk->angle += da;
    }
    vkcoat();
  }
  // Root-mean-square distance of mov's real atoms to their targets.
  double rmsToTargets() const {
    double s = 0;
    int n = 0;
    for (S_AT* a = obFirstAtom(mov); a; a = a->next) {
      if (isVirtual(a) || !a->vk->tetherTo) continue;
      const S_AT* t = a->vk->tetherTo;
      s += (a->x - t->x) * (a->x - t->x) + (a->y - t->y) * (a->y - t->y) + (a->z - t->z) * (a->z - t->z);
      n++;
    }
    return std::sqrt(s / n);
  }
  // What the run must give back: restraint records, tzWeight, term
  // switches, the table (vkge's, rebuilt by the run) and the tree order.
  struct Snapshot {
    std::vector<std::string> restraints;
    double tzWeight = 0;
    std::vector<int> active, saved;
    std::vector<S_AT*> entries, order;
    int count = 0;
  };
  Snapshot snapshot() const {
    Snapshot s;
    for (S_RS* r = mov->rs; r && r->on; r++) {
      std::string t = std::to_string(r->e) + " " + std::to_string(r->kind);
      for (S_ON* on = r->on; on->atom; on++) t += " " + std::string(on->atom->name) + std::to_string(on->centre);
      s.restraints.push_back(t);
    }
    s.tzWeight = settingReal("tzWeight", -1);
    for (int k = 0; k < 26; k++) {
      s.active.push_back(sh->terms[k].active);
      s.saved.push_back(sh->terms[k].saved);
    }
    s.count = sh->nrb;
    for (int i = 0; i < sh->nrb && sh->rbli[i].first; i++) s.entries.push_back(sh->rbli[i].first);
    for (S_AT* a = sh->rbli[1].first; a; a = a->vk->orderNext) s.order.push_back(a);
    return s;
  }
  void expectSame(const Snapshot& a, const Snapshot& b) {
    EXPECT_EQ(a.restraints, b.restraints);
    EXPECT_EQ(a.tzWeight, b.tzWeight);
    EXPECT_EQ(a.active, b.active);
    EXPECT_EQ(a.saved, b.saved);
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.entries, b.entries);
    EXPECT_EQ(a.order, b.order);
  }
  // One restraint of the object's own before the run.
  void addOwnRestraint() {
    mov->rs = static_cast<S_RS*>(calloc(2, sizeof(S_RS)));
    mov->rs[0].on = static_cast<S_ON*>(calloc(2, sizeof(S_ON)));
    S_AT* a = obFirstAtom(mov)->next->next->next;
    mov->rs[0].on[0] = {a, 0, 1.0, 0.5, 4.0};
    mov->rs[0].e = -3;
    mov->rs[0].kind = 1;  // not evaluated by the rs term: it only has to survive
  }
  // Regularize with its messages in reported and printed.
  int regularize() {
    testing::internal::CaptureStderr();
    const int r = Regularize();
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    return r;
  }
  S_OB* ref = nullptr;
  S_OB* mov = nullptr;
};

TEST_F(RegularizeTest, WindowBelowThreeRefuses) {
  buildPair("AG");
  const Snapshot before = snapshot();
  setSettingInteger("minTetherWindow", 2);
  setSettingReal("r_out", -7);
  EXPECT_EQ(regularize(), 0);
  EXPECT_NE(reported.find("[3013] parameter minTetherWindow = 2 must be bigger than 2"), std::string::npos);
  expectSame(before, snapshot());
  EXPECT_EQ(settingReal("r_out", 0), -7);
  setSettingInteger("minTetherWindow", 3);
  EXPECT_EQ(regularize(), 1);
}

// Tethered to an unchanged copy: nothing to move, r_out near 0, and the
// object's own restraint is all that is left in its list.
TEST_F(RegularizeTest, TetheredToItselfStaysAndGivesBack) {
  buildPair("se 0 acet ala ala cmet");
  addOwnRestraint();
  setSettingReal("tzWeight", 0.3);
  setSettingReal("r_out", -1);
  const Snapshot before = snapshot();
  EXPECT_EQ(regularize(), 1) << reported;
  expectSame(before, snapshot());
  EXPECT_GE(settingReal("r_out", -1), 0);
  EXPECT_LT(settingReal("r_out", -1), 1e-3);
  EXPECT_LT(rmsToTargets(), 1e-3);
  for (S_AT* a = obFirstAtom(mov); a; a = a->next) EXPECT_NE(a->vk->tetherTo, a) << a->name;
  for (int k = 0; k < 3; k++) EXPECT_EQ(sh->originAtoms[k].vk->tetherTo, nullptr);
}

// Every torsion turned by 40 degrees and every angle opened by 6 degrees
// puts the atoms 9 A off on average. Where an entry's atom and its three
// ancestors are tethered, its variables are measured on the targets, so
// the tethered atoms come back to rounding (bound 1e-4). With the second
// alpha carbon untethered, its entries are found by the window
// minimisations alone: the run reaches 0.013 A; the bound 0.05 is four
// times that and far below what a lost window leaves (whole Angstroms).
struct Untether {
  const char* what;
  bool (*untethered)(const S_AT* atom, int* seen);
  double bound;
};
const Untether kUntether[] = {
    {"none", [](const S_AT*, int*) { return false; }, 1e-4},
    {"hydrogens", [](const S_AT* a, int*) { return a->name[0] == 'h'; }, 1e-4},
    {"second ca", [](const S_AT* a, int* seen) { return !std::strcmp(a->name, "ca") && ++*seen == 2; }, 0.05},
};

TEST_F(RegularizeTest, PerturbedCopyComesBack) {
  for (const Untether& c : kUntether) {
    SCOPED_TRACE(c.what);
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    buildPair("se 0 acet ala ala ala cmet");
    int seen = 0;
    for (S_AT* a = obFirstAtom(mov); a; a = a->next)
      if (c.untethered(a, &seen)) a->vk->tetherTo = nullptr;
    perturb(40 * M_PI / 180, 6 * M_PI / 180);
    const double start = rmsToTargets();
    ASSERT_GT(start, 5.0);
    const Snapshot before = snapshot();
    EXPECT_EQ(regularize(), 1) << reported;
    expectSame(before, snapshot());
    EXPECT_LT(rmsToTargets(), c.bound);
    EXPECT_LT(settingReal("r_out", -1), c.bound);
    EXPECT_GE(settingReal("r_out", -1), 0);
  }
}

// One " Info> REG" line per entry of the table; an interrupt raised
// before the run ends the walk after the first entry and is cleared.
TEST_F(RegularizeTest, ProgressLinesAndInterrupt) {
  buildPair("se 0 acet ala cmet");
  setLogical("l_info", 1);
  setLogical("l_showMinSteps", 0);
  int entries = 0;
  while (entries + 1 < sh->nrb && sh->rbli[entries + 1].first) entries++;
  auto regLines = [this]() {
    int n = 0;
    for (size_t at = printed.find(" Info> REG "); at != std::string::npos; at = printed.find(" Info> REG ", at + 1)) n++;
    return n;
  };
  EXPECT_EQ(regularize(), 1) << reported;
  EXPECT_EQ(regLines(), entries) << printed;
  // The terminal groups belong to the one residue; each measured torsion
  // restraint sits at its centre, in its well of depth 10.
  EXPECT_EQ(printed.find(" Info> REG    1 ala  vt1  tz= 0.00 rs= -10.00  nCalls= "), 0u) << printed;
  EXPECT_NE(printed.find(" Info> REG    1 ala  vt2  tz= 0.00 rs= -20.00  nCalls= "), std::string::npos);
  sh->userInterrupt = 1;
  EXPECT_EQ(regularize(), 1) << reported;
  EXPECT_EQ(regLines(), 1) << printed;
  EXPECT_EQ(sh->userInterrupt, 0);
}

// setVt1 on a copy moved rigidly away from its targets, the second alpha
// carbon untethered: the tethered atoms take their targets' places, the
// carbon is placed backwards from the three tethered atoms below it (the
// variables agree, so exactly on its own unused target) and self-tethered,
// and the placing variables measured at vt1 carry the whole object there.
TEST_F(RegularizeTest, SetVt1PlacesUntetheredBesideTethered) {
  buildPair("se 0 acet ala ala ala cmet");
  for (S_AT* b = obFirstAtom(ref); b; b = b->next) b->x += 3, b->y -= 2, b->z += 1;
  int seen = 0;
  S_AT* ca = nullptr;
  for (S_AT* a = obFirstAtom(mov); a; a = a->next)
    if (!std::strcmp(a->name, "ca") && ++seen == 2) ca = a;
  ASSERT_NE(ca, nullptr);
  S_AT* target = ca->vk->tetherTo;
  ca->vk->tetherTo = nullptr;
  ASSERT_GT(std::fabs(ca->x - target->x), 2.9);
  EXPECT_EQ(setVt1(), 1);
  EXPECT_EQ(ca->vk->tetherTo, ca);
  EXPECT_NEAR(ca->x, target->x, 1e-6);
  EXPECT_NEAR(ca->y, target->y, 1e-6);
  EXPECT_NEAR(ca->z, target->z, 1e-6);
  ca->vk->tetherTo = target;
  vkcoat();
  EXPECT_LT(rmsToTargets(), 1e-6);
}

// The hinge case: a walk's first tethered atom (the last atom), its
// untethered parent and a hinge atom (code 304) below it whose parent is
// tethered. The hinge is placed by the fit of its neighbours and
// self-tethered; the tethered atoms end on their targets.
TEST_F(RegularizeTest, SetVt1PlacesAHinge) {
  buildPair("se 0 acet ala cmet");
  S_AT* x = obFirstAtom(mov);
  while (x->next) x = x->next;
  S_AT* y = x->vk->parent;
  S_AT* hinge = y->vk->parent;
  S_AT* hp = hinge->vk->parent;
  ASSERT_TRUE(hp && hp->vk && !isVirtual(hp));
  y->vk->tetherTo = nullptr;
  hinge->vk->tetherTo = nullptr;
  S_ATCD* code = hinge->code;
  hinge->code = &sh->atomCodes[304];
  const int ok = setVt1();
  hinge->code = code;
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(hinge->vk->tetherTo, hinge);
  EXPECT_EQ(y->vk->tetherTo, y);
  for (S_AT* a : {x, hp}) {
    const S_AT* t = a->vk->tetherTo;
    EXPECT_NEAR(a->x, t->x, 1e-9);
    EXPECT_NEAR(a->y, t->y, 1e-9);
    EXPECT_NEAR(a->z, t->z, 1e-9);
  }
  // Near its parent: the fit includes the parent of the first tethered
  // atom, whose own target is where the walk put it, so the hinge lands
  // 0.3 A off its bond length, not on it.
  const double d = std::sqrt((hinge->x - hp->x) * (hinge->x - hp->x) + (hinge->y - hp->y) * (hinge->y - hp->y) +
                             (hinge->z - hp->z) * (hinge->z - hp->z));
  EXPECT_LT(std::fabs(d - hinge->vk->bond), 0.5);
}

// A target that sits on its parent's target makes the measurement of its
// entry fail (the carbonyl carbon of the alanine, so that entries follow
// and the table end and tree order were cut): the run ends with 0 and
// gives everything back.
TEST_F(RegularizeTest, FailedMeasurementGivesEverythingBack) {
  buildPair("se 0 acet ala cmet");
  addOwnRestraint();
  setSettingReal("tzWeight", 0.5);
  S_AT* c = nullptr;
  for (S_AT* a = obFirstAtom(mov); a; a = a->next)
    if (!std::strcmp(a->re->name, "ala") && !std::strcmp(a->name, "c")) c = a;
  ASSERT_NE(c, nullptr);
  S_RB* entry = static_cast<S_RB*>(c->vk->varEntry);
  ASSERT_EQ(entry->first, c);
  ASSERT_NE(entry[1].first, nullptr);
  S_AT* target = const_cast<S_AT*>(c->vk->tetherTo);
  const S_AT* onto = c->vk->parent->vk->tetherTo;
  target->x = onto->x, target->y = onto->y, target->z = onto->z;
  const Snapshot before = snapshot();
  EXPECT_EQ(regularize(), 0);
  EXPECT_NE(reported.find("[1762]"), std::string::npos) << reported;
  expectSame(before, snapshot());
}

}  // namespace regularize_test
