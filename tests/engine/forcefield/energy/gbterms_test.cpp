// Tests of the generalized-Born and cell-dipole terms and of the surface
// Born radii on Ace-Ala-NMe built from its sequence: Cartesian gradients
// of opelBorn (fixed radii and radii that move with their atoms, through
// the atoms' Born slots) and of opxrdp, the close-contact softening, the
// self energies and the dielectric limits; mkSurfaceBorn on one atom and
// on the peptide.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/forcefield/energy/bem.h"  // atomVdwRadius
#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/libframe.h"  // FF_SIMPLE
#include "engine/forcefield/energy/libraries.h"
#include "engine/forcefield/energy/pairlists.h"  // bornSlots
#include "engine/forcefield/energy/vdw.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/model/eqvars.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/forcefield/energy/gradcheck.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace gbterms_test {

class GbTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    run("build string \"se 0 acet ala cmet\" name=\"aan\"\n");
    ASSERT_NE(sh->cuob, nullptr) << reported;
    ASSERT_EQ(vkge(), 1);
    vkcoat();
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
      all.push_back(a);
      saved[a] = a->vk->elList;
      if (isVirtual(a)) continue;
      real.push_back(a);
      a->brad = static_cast<float>(1.2 + 0.1 * (real.size() % 7));
    }
  }
  void TearDown() override {
    for (auto& s : saved) s.first->vk->elList = s.second;
    if (sh) sh->sfliBorn = 0, sh->mksfliob = nullptr;
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    if (sh) {
      free(sh->rbli);
      sh->rbli = nullptr;
      sh->nrb = 0;
      freeFeVa();
    }
    BuildScriptTest::TearDown();
  }
  // Every atom's electrostatic list: the four Born floats (two words),
  // then its partners as one-atom runs, ended by a null word.
  void setPairs(const std::multimap<S_AT*, S_AT*>& pairs) {
    lists.assign(all.size(), {});
    for (size_t i = 0; i < all.size(); i++) {
      std::vector<void*>& l = lists[i];
      l.assign(2, nullptr);
      auto range = pairs.equal_range(all[i]);
      for (auto p = range.first; p != range.second; ++p) l.push_back(p->second), l.push_back(p->second);
      l.push_back(nullptr);
      all[i]->vk->elList = l.data() + 2;
    }
    ownLists();
  }
  // The hand-made lists stand for generalized-Born lists of this object.
  void ownLists() {
    sh->sfliBorn = 1;
    sh->mksfliob = sh->cuob;
  }
  // Every real atom with all real atoms before it in one run.
  void allPairs() {
    lists.assign(all.size(), {});
    for (size_t i = 0; i < all.size(); i++) {
      std::vector<void*>& l = lists[i];
      l.assign(2, nullptr);
      if (!isVirtual(all[i]) && all[i] != real[0]) l.push_back(real[0]), l.push_back(all[i]->prev);
      l.push_back(nullptr);
      all[i]->vk->elList = l.data() + 2;
    }
    ownLists();
  }
  void dielectric(double in, double out) {
    run(("dielConst = " + std::to_string(in) + "\ndielConstExtern = " + std::to_string(out) + "\n").c_str());
  }
  // Zeroes gradients and Born accumulators, then evaluates.
  double born() {
    for (S_AT* a : all) {
      a->vk->grad[0] = a->vk->grad[1] = a->vk->grad[2] = 0;
      bornSlots(a)[3] = 0;
    }
    return opelBorn(1);
  }
  S_AT* atom(const char* name, int n = 0) {
    for (S_AT* a : all)
      if (!std::strcmp(a->name, name) && n-- == 0) return a;
    ADD_FAILURE() << "no atom " << name;
    return all[0];
  }
  std::vector<S_AT*> all, real;
  std::map<S_AT*, void*> saved;
  std::vector<std::vector<void*>> lists;
};

// The screened pair energy of charges qq at distance r with radii ri, rj.
double pairEnergy(double qq, double r, double ri, double rj, double in, double out) {
  const double k = 332 * (1 / in - 1 / out), q = ri * rj;
  return 332 * qq / (in * r) - k * qq / std::sqrt(r * r + q * std::exp(-r * r / (4 * q)));
}
double selfEnergy(double q, double r, double in, double out) { return -332 * (1 / in - 1 / out) * q * q / (2 * r); }

// Fixed radii, and radii that move with their own atoms (the slots hold
// their gradient): the whole gradient against differences.
TEST_F(GbTest, GradientsMatchDifferences) {
  allPairs();
  dielectric(2, 80);
  std::map<S_AT*, std::vector<double>> start;
  for (S_AT* a : real) start[a] = {a->x, a->y, a->z, a->brad};
  for (double slope : {0.0, 0.08}) {
    SCOPED_TRACE(slope);
    auto energy = [&] {
      int k = 0;
      for (S_AT* a : real) {
        const double w[3] = {slope, -0.5 * slope * (k % 3), 0.3 * slope};
        const std::vector<double>& s = start[a];
        a->brad = static_cast<float>(s[3] + w[0] * (a->x - s[0]) + w[1] * (a->y - s[1]) + w[2] * (a->z - s[2]));
        float* slot = bornSlots(a);
        for (int c = 0; c < 3; c++) slot[c] = static_cast<float>(w[c]);
        k++;
      }
      return born();
    };
    const double e = energy();
    EXPECT_NE(e, 0);
    // Born radii are floats: steps large enough for their resolution.
    auto m = gradcheck::cartesianMismatches(obFirstAtom(sh->cuob), energy, 1e-3, 2e-3, 1e-4);
    EXPECT_TRUE(m.empty()) << gradcheck::describe(m);
  }
}

// Close pairs of opposite charges are treated at a softened distance,
// continuous where the softening starts: not for like charges, tree bonds,
// or extra-bond partners beyond 0.5 A.
TEST_F(GbTest, CloseContactSoftening) {
  dielectric(4, 78.5);
  S_AT *i = atom("hh31"), *j = atom("o", 1);  // far apart in the tree
  S_AT *c = atom("c", 1), *o = j;              // o hangs from c
  S_AT* extra[] = {i, nullptr};
  S_AT** keep = j->vk->c2;
  struct Case {
    const char* what;
    S_AT *a, *b;  // b is moved, a's list holds b
    double qa, qb, r, used;
    bool extraBond;
  } cases[] = {
      {"opposite at 1.0", j, i, 0.5, -0.4, 1.0, 1.6 + 0.05 * 0.05 / 0.7, false},
      {"opposite at 1.6", j, i, 0.5, -0.4, 1.6, 1.6 + 0.05 * 0.05 / 0.1, false},
      {"opposite at 1.65", j, i, 0.5, -0.4, 1.65, 1.65, false},
      {"opposite at 2.0", j, i, 0.5, -0.4, 2.0, 2.0, false},
      {"like at 1.0", j, i, 0.5, 0.4, 1.0, 1.0, false},
      {"tree bond at 1.0", o, c, 0.5, -0.4, 1.0, 1.0, false},
      {"extra bond at 0.4", j, i, 0.5, -0.4, 0.4, 0.45 + 0.05 * 0.05 / 0.15, true},
      {"extra bond at 1.0", j, i, 0.5, -0.4, 1.0, 1.0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    setPairs({{k.a, k.b}});
    j->vk->c2 = k.extraBond ? extra : keep;
    k.a->vk->chargeCopy = static_cast<float>(k.qa);
    k.b->vk->chargeCopy = static_cast<float>(k.qb);
    k.b->x = k.a->x + k.r, k.b->y = k.a->y, k.b->z = k.a->z;
    // Only these two charged.
    for (S_AT* a : real)
      if (a != k.a && a != k.b) a->vk->chargeCopy = 0;
    const double want = pairEnergy(k.qa * k.qb, k.used, k.a->brad, k.b->brad, 4, 78.5) +
                        selfEnergy(k.qa, k.a->brad, 4, 78.5) + selfEnergy(k.qb, k.b->brad, 4, 78.5);
    EXPECT_NEAR(born(), want, 1e-4 * std::fabs(want));
    auto m = gradcheck::cartesianMismatches(obFirstAtom(sh->cuob), [&] { return born(); });
    EXPECT_TRUE(m.empty()) << gradcheck::describe(m);
  }
  j->vk->c2 = keep;
}

// Self energies: a single ion's, none for an uncharged atom (and no
// gradient through its radius), none for an atom outside the mask.
TEST_F(GbTest, SelfEnergies) {
  dielectric(4, 78.5);
  setPairs({});
  S_AT *a = atom("ca"), *b = atom("cb");
  for (S_AT* x : real) x->vk->chargeCopy = 0;
  a->vk->chargeCopy = 1;
  a->brad = 2;
  b->brad = 1.5;
  float* slot = bornSlots(b);
  EXPECT_NEAR(born(), selfEnergy(1, 2, 4, 78.5), 1e-9);
  slot[0] = slot[1] = slot[2] = 0.5;
  EXPECT_NEAR(born(), selfEnergy(1, 2, 4, 78.5), 1e-9);
  EXPECT_EQ(b->vk->grad[0], 0);
  EXPECT_EQ(b->vk->grad[1], 0);
  EXPECT_EQ(b->vk->grad[2], 0);
  // Self energies only for the atoms of the mask's slot.
  for (S_AT* x : all) x->selMask &= ~(1u << 3);
  born();
  EXPECT_EQ(opelBorn(1u << 3), 0);
  a->selMask |= 1u << 3;
  born();
  EXPECT_NEAR(opelBorn(1u << 3), selfEnergy(1, 2, 4, 78.5), 1e-9);
}

// With e_in = e_out only Coulomb remains: no screening, no self energy.
TEST_F(GbTest, EqualDielectricsLeaveCoulomb) {
  allPairs();
  dielectric(4, 4);
  double want = 0;
  for (size_t x = 0; x < real.size(); x++)
    for (size_t y = 0; y < x; y++) {
      S_AT *p = real[x], *q = real[y];
      const double r = buildfixture::distance(p, q), qq = p->vk->chargeCopy * static_cast<double>(q->vk->chargeCopy);
      const bool bonded = p->vk->parent == q || q->vk->parent == p;
      ASSERT_TRUE(r > 1.65 || qq >= 0 || bonded) << p->name << " " << q->name;
      want += 332 * qq / (4 * r);
    }
  ASSERT_NE(want, 0);
  EXPECT_NEAR(born(), want, 1e-6 * std::fabs(want));
}

// ---- cell dipole

// The cell of three atoms of the N-methyl: the energy -(2 pi / 3)(332 /
// e) |M|^2 / V of the dipole of the atoms before it, the gradient against
// differences, the same energy for the cell atoms in the other hand.
TEST_F(GbTest, CellDipole) {
  dielectric(4, 78.5);
  EXPECT_EQ(opxrdp(), 0);  // no cell group
  S_AT *a = atom("hh31", 1), *b = atom("hh32", 1), *c = atom("hh33", 1);
  S_AT* cell[] = {a, b, c, nullptr};
  ASSERT_NE(addEqGroup(sh->cuob, EQ_CELL, 0, cell), nullptr);
  auto dipole = [] {
    for (S_AT* x = obFirstAtom(sh->cuob); x; x = x->next) x->vk->grad[0] = x->vk->grad[1] = x->vk->grad[2] = 0;
    return opxrdp();
  };
  double m[3] = {0, 0, 0};
  for (S_AT* x : real) {
    if (x == a) break;
    m[0] += x->vk->chargeCopy * x->x, m[1] += x->vk->chargeCopy * x->y, m[2] += x->vk->chargeCopy * x->z;
  }
  const double v = std::fabs((a->y * b->z - a->z * b->y) * c->x + (a->z * b->x - a->x * b->z) * c->y +
                             (a->x * b->y - a->y * b->x) * c->z);
  const double want = -(2 * M_PI / 3) * (332 / 4.0) / v * (m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
  ASSERT_NE(want, 0);
  EXPECT_NEAR(dipole(), want, 1e-9 * std::fabs(want));
  auto mm = gradcheck::cartesianMismatches(obFirstAtom(sh->cuob), dipole);
  EXPECT_TRUE(mm.empty()) << gradcheck::describe(mm);
  freeEqGroups(sh->cuob);
  S_AT* other[] = {a, c, b, nullptr};
  ASSERT_NE(addEqGroup(sh->cuob, EQ_CELL, 0, other), nullptr);
  EXPECT_NEAR(dipole(), want, 1e-9 * std::fabs(want));
  mm = gradcheck::cartesianMismatches(obFirstAtom(sh->cuob), dipole);
  EXPECT_TRUE(mm.empty()) << gradcheck::describe(mm);
}

// ---- surface Born radii

// A lone atom's two shells are whole spheres: its radius is the closed
// form with D = E = 1 / 1.05 + 1 and the electrostatic radius (l_ecep
// on). Inside the peptide buried atoms get larger radii; only the first
// slot's atoms get radii, the second's hide dots.
TEST_F(GbTest, SurfaceBornRadii) {
  run("read library all\n");
  const int slot = 5;
  // The surfaces walk the objects marked in a slot: marks go up.
  auto ascend = [](int s) {
    sh->slotLevel[s] = LEVEL_ATOM;
    a_ascend(s);
  };
  for (S_AT* a : all) a->selMask &= ~(1u << slot);
  S_AT* ion = atom("ca");
  ion->selMask |= 1u << slot;
  ascend(slot);
  ASSERT_EQ(mkSurfaceBorn(slot, slot), 1);
  const double w = sh->vwty[ion->code->vdwType].rel, c = 1.4, d = 1 / 1.05 + 1;
  const double lone = 1 / (0.5529 * d / w + 0.5733 * d / (w + 2 * c) - 0.5142 * d * d / (w + 2 * c) + 0.08383 / w + 0.05868);
  EXPECT_NEAR(ion->brad, lone, 1e-4);
  for (S_AT* a : real) a->selMask |= 1u << slot, a->brad = 0;
  ascend(slot);
  ASSERT_EQ(mkSurfaceBorn(slot, slot), 1);
  for (S_AT* a : real) EXPECT_GT(a->brad, 0.5) << a->name;
  EXPECT_GT(ion->brad, 1.1 * lone);
  for (S_AT* a : real) a->selMask &= ~(1u << 6), a->brad = 0;
  ion->selMask &= ~(1u << slot);
  ion->selMask |= 1u << 6;
  ascend(slot);
  ascend(6);
  ASSERT_EQ(mkSurfaceBorn(6, slot), 1);
  EXPECT_GT(ion->brad, 1.1 * lone);
  EXPECT_EQ(atom("cb")->brad, 0);
}

}  // namespace gbterms_test
