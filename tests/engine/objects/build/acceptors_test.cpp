// The lone-pair rule of acceptors: the cases by name and coordination, the
// peptide oxygen's wider angle, and the "strange" warnings of atoms whose
// bonding fits no case (only with l_warn).
#include "engine/objects/build/acceptors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/objgeom.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace acceptors_test {

using seltree::Mol;
using seltree::Res;

class AcceptorTest : public testscript::ScriptTest {
protected:
  void warn(bool on) {
    int type = 0;
    S_VALO* v = static_cast<S_VALO*>(fnimnaValue("l_warn", &type));
    ASSERT_TRUE(v && type == WD_LOGICAL);
    v->value = on ? 1 : 0;
  }
};

TEST_F(AcceptorTest, CentresByNameAndBonding) {
  // x0 - x1 - x2: the acceptor is x1 or x2, renamed per case.
  const struct {
    const char* name;  // of the acceptor
    int at;            // its place, 1 (two bonds) or 2 (one bond)
    int code;          // its atom code, 0 to keep the fixture's
    int centres;
    double angle;  // degrees
    const char* warning;
  } cases[] = {
      {"o", 2, 0, 2, 120, nullptr},
      {"o", 2, 81, 2, 140, nullptr},  // peptide oxygen
      {"n", 2, 0, 1, 179, nullptr},
      {"n", 1, 0, 1, 120, nullptr},
      {"c", 2, 0, 0, 120, nullptr},
      {"o", 1, 0, 0, 120, nullptr},  // an ether class this atom code is not
  };
  for (const auto& c : cases) {
    S_OB* ob = seltree::addObject("t", 1, {Mol{"m", {Res{"ala", 1, {"x0", "x1", "x2"}}}}});
    S_AT *a0 = seltree::atomAt(ob, 0), *a1 = seltree::atomAt(ob, 1), *a2 = seltree::atomAt(ob, 2);
    seltree::bond(a0, a1);
    seltree::bond(a1, a2);
    a1->x = 1.5, a2->x = 2.5, a2->y = 1;
    S_AT* acc = c.at == 1 ? a1 : a2;
    std::snprintf(acc->name, sizeof acc->name, "%s", c.name);
    if (c.code) acc->code = &sh->atomCodes[c.code];
    double angle = 0, step = 0;
    S_AT *r1 = nullptr, *r2 = nullptr;
    EXPECT_EQ(calcAcceptorParams(acc, &angle, &step, &r1, &r2), c.centres) << c.name << c.at << " " << c.code;
    EXPECT_NEAR(angle * 180 / M_PI, c.angle, 1e-9) << c.name << c.at;
    if (c.centres) {
      EXPECT_EQ(r1, a1 == acc ? a0 : a1) << c.name << c.at;
      EXPECT_NE(r2, nullptr);
    }
    dtObject(ob, 0);
  }
}

TEST_F(AcceptorTest, StrangeAtomsWarnWithLWarn) {
  S_OB* ob = seltree::addObject("t", 1, {Mol{"m", {Res{"ala", 1, {"n", "c", "o"}}}}});
  S_AT *n = seltree::atomAt(ob, 0), *c = seltree::atomAt(ob, 1), *o = seltree::atomAt(ob, 2);
  double angle = 0, step = 0;
  S_AT *r1 = nullptr, *r2 = nullptr;
  warn(true);
  // A nitrogen without neighbours: [74].
  testing::internal::CaptureStderr();
  EXPECT_EQ(calcAcceptorParams(n, &angle, &step, &r1, &r2), 0);
  std::string e = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(e.find(" Warning> [74] strange nitrogen a_t.m/^A1/n, no acceptor centers built\n"), std::string::npos) << e;
  // A terminal oxygen on an atom with no other neighbour: [71]; a nitrogen
  // on it: [76].
  seltree::bond(c, o);
  seltree::bond(n, c);
  c->nb[0] = o, c->nb[1] = nullptr;  // c keeps only o
  testing::internal::CaptureStderr();
  EXPECT_EQ(calcAcceptorParams(o, &angle, &step, &r1, &r2), 0);
  e = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(e.find("[71] strange oxygen a_t.m/^A1/o"), std::string::npos) << e;
  c->nb[0] = n;
  testing::internal::CaptureStderr();
  EXPECT_EQ(calcAcceptorParams(n, &angle, &step, &r1, &r2), 0);
  e = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(e.find("[76] strange nitrogen a_t.m/^A1/n"), std::string::npos) << e;
  // Without l_warn nothing is said.
  warn(false);
  testing::internal::CaptureStderr();
  EXPECT_EQ(calcAcceptorParams(n, &angle, &step, &r1, &r2), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr() + testshell::drain(err), "");
  dtObject(ob, 0);
}

// One acceptor A (atom 0) and its neighbourhood in a Cartesian object.
struct Site {
  const char* label;
  std::vector<const char*> names;            // atom 0 is the acceptor
  std::vector<std::vector<double>> xyz;      // one position per atom
  std::vector<std::pair<int, int>> bonds;    // index pairs
  std::vector<std::pair<int, int>> mmff;     // atom index, MMFF type of its code
  int code81;                                // index given atom code 81, or -1
  int built;
  std::vector<double> angles;                // degrees from each neighbour of A, in bond order
};

double angleAt(const S_AT* a, const S_AT* p, const S_AT* b) {
  const double u[3] = {a->x - p->x, a->y - p->y, a->z - p->z}, v[3] = {b->x - p->x, b->y - p->y, b->z - p->z};
  const double d = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
  return std::acos(d / std::sqrt((u[0] * u[0] + u[1] * u[1] + u[2] * u[2]) * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]))) *
         180 / M_PI;
}

// The pseudo-atoms of a Cartesian object are placed 1.7 A from their
// acceptor by the rule's angle and torsion steps and bonded to it.
TEST_F(AcceptorTest, PseudoAtomsInCartesianObjects) {
  const double t = 0.9;  // tetrahedral corners at (+-t, +-t, +-t)
  const Site sites[] = {
      {"peptide carbonyl", {"o", "c", "ca", "n"}, {{0, 1.23, 0}, {0, 0, 0}, {-1.25, -0.7, 0}, {1.2, -0.7, 0}},
       {{0, 1}, {1, 2}, {1, 3}}, {}, 0, 2, {140}},
      {"ketone", {"o", "c", "ca", "cb"}, {{0, 1.23, 0}, {0, 0, 0}, {-1.25, -0.7, 0}, {1.25, -0.7, 0}},
       {{0, 1}, {1, 2}, {1, 3}}, {}, -1, 2, {120}},
      {"sulfonyl", {"o1", "s", "o2", "c1", "c2"}, {{0, 0, 1.45}, {0, 0, 0}, {1.37, 0, -0.48}, {-0.9, 1.3, -0.5}, {-0.9, -1.3, -0.5}},
       {{0, 1}, {1, 2}, {1, 3}, {1, 4}}, {{1, 18}}, -1, 3, {120}},
      {"ether", {"o", "c1", "c2"}, {{0, 0, 0}, {t, t, t}, {t, -t, -t}}, {{0, 1}, {0, 2}}, {{0, 6}}, -1, 2, {109, 109}},
      {"phenol", {"oh", "cz", "ce1", "ce2", "hh"}, {{0, 0, 0}, {1.36, 0, 0}, {2.06, 1.2, 0}, {2.06, -1.2, 0}, {-0.33, 0.94, 0}},
       {{0, 1}, {1, 2}, {1, 3}, {0, 4}}, {{0, 6}}, -1, 1, {120, 130.7}},
      {"pyridine", {"n1", "c2", "c6"}, {{0, 0, 0}, {1.16, 0.67, 0}, {-1.16, 0.67, 0}}, {{0, 1}, {0, 2}}, {}, -1, 1,
       {120, 120}},
      {"nitrile", {"n", "c", "ck"}, {{0, 0, 0}, {1.16, 0, 0}, {2.62, 0, 0}}, {{0, 1}, {1, 2}}, {}, -1, 1, {179}},
      {"amine", {"n", "c1", "h1", "h2"}, {{0, 0, 0}, {t, t, t}, {t, -t, -t}, {-t, t, -t}}, {{0, 1}, {0, 2}, {0, 3}},
       {{0, 8}}, -1, 1, {109, 109.47, 109.47}},
      {"amine of the other hand", {"n", "c1", "h1", "h2"}, {{0, 0, 0}, {t, t, t}, {-t, t, -t}, {t, -t, -t}},
       {{0, 1}, {0, 2}, {0, 3}}, {{0, 8}}, -1, 1, {109, 109.47, 109.47}},
      {"amide nitrogen", {"n", "c", "ca", "h"}, {{0, 0, 0}, {1.33, 0, 0}, {-0.7, 1.2, 0}, {-0.5, -0.87, 0}},
       {{0, 1}, {0, 2}, {0, 3}}, {}, -1, 0, {}},
  };
  warn(true);
  for (const Site& c : sites) {
    S_OB* ob = seltree::addObject("t", 1, {Mol{"m", {Res{"res", 1, c.names}}}});
    std::vector<S_AT*> at;
    for (size_t i = 0; i < c.names.size(); i++) at.push_back(seltree::atomAt(ob, static_cast<int>(i)));
    std::vector<S_ATCD> typed(c.mmff.size());
    for (size_t i = 0; i < at.size(); i++) at[i]->x = c.xyz[i][0], at[i]->y = c.xyz[i][1], at[i]->z = c.xyz[i][2];
    for (auto b : c.bonds) seltree::bond(at[static_cast<size_t>(b.first)], at[static_cast<size_t>(b.second)]);
    for (size_t k = 0; k < c.mmff.size(); k++) {
      typed[k] = *at[static_cast<size_t>(c.mmff[k].first)]->code;
      typed[k].mmffType = static_cast<int16_t>(c.mmff[k].second);
      at[static_cast<size_t>(c.mmff[k].first)]->code = &typed[k];
    }
    if (c.code81 >= 0) at[static_cast<size_t>(c.code81)]->code = &sh->atomCodes[81];
    S_AT* a = at[0];
    std::vector<S_AT*> neighbours(a->nb, a->nb + bondCount(a));
    testshell::drain(out);
    testing::internal::CaptureStderr();
    EXPECT_EQ(mkAcceptor(a), c.built) << c.label;
    EXPECT_EQ(testing::internal::GetCapturedStderr() + testshell::drain(err), "") << c.label;
    EXPECT_EQ(testshell::drain(out), c.built ? " converted " + std::to_string(c.built) + " \n" : "") << c.label;
    std::vector<S_AT*> v;
    for (S_AT* x = a->next; x && x->name[0] == 'v'; x = x->next) v.push_back(x);
    ASSERT_EQ(static_cast<int>(v.size()), c.built) << c.label;
    for (size_t i = 0; i < v.size(); i++) {
      EXPECT_EQ(std::string(v[i]->name), "vb" + std::string(a->name + 1) + std::to_string(i + 1)) << c.label;
      EXPECT_EQ(atomCode(v[i]), 310) << c.label;
      EXPECT_EQ(bondType(a, v[i]), 1) << c.label;
      const double d = std::sqrt((v[i]->x - a->x) * (v[i]->x - a->x) + (v[i]->y - a->y) * (v[i]->y - a->y) +
                                 (v[i]->z - a->z) * (v[i]->z - a->z));
      EXPECT_NEAR(d, 1.7, 1e-9) << c.label;
      for (size_t k = 0; k < c.angles.size(); k++)
        EXPECT_NEAR(angleAt(neighbours[k], a, v[i]), c.angles[k], 1.5) << c.label << " " << v[i]->name << " from "
                                                                        << neighbours[k]->name;
      for (size_t j = 0; j < i; j++)  // no two in one place
        EXPECT_GT(std::fabs(v[i]->x - v[j]->x) + std::fabs(v[i]->y - v[j]->y) + std::fabs(v[i]->z - v[j]->z), 1)
            << c.label;
    }
    // Planar groups keep their lone pairs in the plane.
    if (!std::strcmp(c.label, "peptide carbonyl") || !std::strcmp(c.label, "phenol") || !std::strcmp(c.label, "pyridine")) {
      for (S_AT* x : v) EXPECT_NEAR(x->z, 0, 1e-9) << c.label;
    }
    dtObject(ob, 0);
  }
}

// build pseudo in an object without a tree, and without objects.
TEST_F(AcceptorTest, BuildPseudoCommand) {
  run("build pseudo\n");
  EXPECT_NE(reported.find(" no object found. Syntax:\n  build ... [ name=<s> ]"), std::string::npos) << reported;
  S_OB* ob = seltree::addObject("t", 1, {Mol{"m", {Res{"res", 1, {"o", "c", "ca", "x"}}}}});
  S_AT *o = seltree::atomAt(ob, 0), *c = seltree::atomAt(ob, 1), *ca = seltree::atomAt(ob, 2);
  o->y = 1.23, c->x = 0, ca->x = -1.25, ca->y = -0.7;
  seltree::bond(o, c, 2);
  seltree::bond(c, ca);
  setLogical("l_info", 0);
  run("build pseudo\n");
  EXPECT_EQ(printed, " converted 2 \n Info> 2 HB acceptor pseudo-atom(s) built\n");
  EXPECT_EQ(reported, "");
  // A second run builds a second set; the new atoms take new names.
  run("build pseudo\n");
  EXPECT_EQ(printed, " converted 2 \n Info> 2 HB acceptor pseudo-atom(s) built\n");
  std::string names;
  for (S_AT* x = o; x; x = x->next) names += std::string(x->name) + " ";
  EXPECT_EQ(names, "o v01 v02 vb1 vb2 c ca x ");
}

// In a tree object the pseudo-atoms hang from their acceptor as tree
// variables: a carbonyl oxygen's two at 120 degrees from the carbon, the
// first a torsion of its own, the second its phase angle half a turn on.
TEST_F(AcceptorTest, PseudoAtomsInATreeObject) {
  S_OB* ob = seltree::addObject("t", 0, {Mol{"m", {Res{"res", 1, {"ca", "c", "o"}}}}});
  S_AT *ca = seltree::atomAt(ob, 0), *c = seltree::atomAt(ob, 1), *o = seltree::atomAt(ob, 2);
  const double geometry[3][3] = {{M_PI, M_PI / 2, 1.0}, {M_PI, 1.9, 1.52}, {M_PI / 3, 2.1, 1.23}};
  S_AT* chain[3] = {ca, c, o};
  for (int i = 0; i < 3; i++) {
    S_VK* v = chain[i]->vk;
    v->torsion = geometry[i][0], v->angle = geometry[i][1], v->bond = geometry[i][2];
    v->tKind = 1, v->phaseBase = chain[i], v->tMask = 1, v->aMask = 1, v->bMask = 1;
  }
  seltree::bond(ca, c);
  seltree::bond(c, o, 2);
  sh->cuob = ob;
  run("build pseudo\n");
  EXPECT_EQ(printed, " Info> 2 HB acceptor pseudo-atom(s) built\n");
  EXPECT_EQ(reported, "");
  S_AT* v1 = o->next;
  ASSERT_NE(v1, nullptr);
  S_AT* v2 = v1->next;
  ASSERT_NE(v2, nullptr);
  EXPECT_STREQ(v1->name, "vb1");
  EXPECT_EQ(v1->vk->parent, o);
  EXPECT_EQ(v1->vk->tKind, 1);
  EXPECT_EQ(v1->vk->tName[0], 't');
  EXPECT_EQ(v2->vk->tKind, 0);
  EXPECT_EQ(v2->vk->phaseBase, v1);
  EXPECT_NEAR(v2->vk->torsion, M_PI, 1e-12);
  for (S_AT* v : {v1, v2}) {
    EXPECT_EQ(atomCode(v), 310);
    EXPECT_NEAR(v->vk->bond, 1.7, 1e-12);
    double bond = 0, ang = 0, tor = 0;
    ASSERT_EQ(cotoad(ca, c, o, v, &bond, &ang, &tor), 1);
    EXPECT_NEAR(bond, 1.7, 1e-9);
    EXPECT_NEAR(ang * 180 / M_PI, 120, 1e-9);
    EXPECT_NEAR(std::sin(tor), 0, 1e-9);  // in the plane of ca, c and o
    EXPECT_EQ(v->vk->tMask | v->vk->aMask | v->vk->bMask, 0u);  // fixed, as inserted
  }
  EXPECT_EQ(o->vk->tMask, 1u);  // the saved free flags are back
  EXPECT_EQ(c->vk->aMask, 1u);
}

}  // namespace acceptors_test
