// Tests of restraints, tethers and superposition pairs taken from
// pair-distance sets: the bound rule, the one-restraint primitive (own,
// placeholder and typed records), set drestraint and set tether on a set
// through the command loop (target choice, the refusals of objects without
// internal coordinates, only, find), the target guess, the superposition
// lists and the restraint type nearest to two atoms' radii.
#include "engine/objects/commands/pairrestraint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/forcefield/energy/restraints.h"  // realloc_cnli
#include "engine/forcefield/energy/restrainty.h"
#include "engine/forcefield/energy/vdw.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/pairdist.h"
#include "engine/shell/interp/vkshell.h"
#include "tables/shell/pitem.h"
#include "tests/engine/objects/commands/setscript.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"

namespace pairrestraint_test {

using seltree::Mol;
using seltree::Res;
using testscript::Script;

// Every atom has the van der Waals radius 1.6, so two atoms have the
// radius sum 3.2. Objects: v (internal coordinates, atoms at x = 1, 2.5,
// 4), c (Cartesian, atoms at x = 10, 11.5) and, where a test needs it, a
// Cartesian copy of v's places.
class PairRestraintTest : public setscript::SetScriptTest {
protected:
  void SetUp() override {
    SetScriptTest::SetUp();
    if (HasFatalFailure()) return;
    sh->vwty = static_cast<S_VWTY*>(calloc(2, sizeof(S_VWTY)));
    sh->nvwty = 2;
    sh->vwty[1].rvw = 1.6;
    sh->vwty[1].defined = 1;
    sh->atomCodes[60].vdwType = 1;
  }
  static S_OB* object(const char* name, int kind, int number, int atoms) {
    static const char* names[] = {"a0", "a1", "a2", "a3"};
    Res r{"ala", number, {}};
    for (int i = 0; i < atoms; i++) r.atoms.push_back(names[i]);
    return seltree::addObject(name, kind, {Mol{"m", {r}}});
  }
  void makeObjects() {
    v = object("v", 0, 1, 3);
    c = object("c", 1, 10, 2);
  }
  struct Ref {
    S_OB* ob;
    int position;
  };
  // A pair-distance set of the pairs, stored in the user parray name.
  VekPairDist* pairs(const char* name, const std::vector<std::pair<Ref, Ref>>& list) {
    auto* set = static_cast<VekPairDist*>(pitem_make_default(PT_LABEL3D));
    set->type = ADIST_DISTANCE;
    for (const auto& p : list) {
      AtomDescr a, b;
      a.obIndex = slotOf(set, p.first.ob);
      a.atomIndex = p.first.position;
      b.obIndex = slotOf(set, p.second.ob);
      b.atomIndex = p.second.position;
      set->qAddPair(AtomPair(a, b, Vek2DLabel(), 0xA00));
    }
    parrays.push_back(exprvalues::parray(name, PT_LABEL3D, {set}));
    return set;
  }
  static int slotOf(VekPairDist* set, S_OB* ob) {
    int slot = set->findObject(ob);
    return slot >= 0 ? slot : set->qAddObject(ob);
  }
  // The restraints of an atom as "partner lo up w form" lines.
  static std::string restraints(const S_AT* a) {
    std::string out;
    for (const S_CNLI* r = a->vk ? a->vk->cn : nullptr; r && r->partner; r++) {
      char line[160];
      snprintf(line, sizeof line, "%s.%s %.2f %.2f %.2f %d%s%s;", r->partner->re->ml->ob->name, r->partner->name,
               r->lo, r->up, r->w, static_cast<signed char>(r->form), r->type ? " typed" : "",
               r->active ? "" : " inactive");
      out += line;
    }
    return out;
  }
  // Numbered restraint types with the given kinds and upper bounds.
  static void types(const std::vector<std::pair<int, double>>& list) {
    ASSERT_EQ(realloc_cnli(static_cast<int>(list.size())), 1);
    for (size_t i = 0; i < list.size(); i++) {
      S_CNTY& t = sh->cnty[sh->ncnty - static_cast<int>(list.size()) + static_cast<int>(i)];
      t.kind = static_cast<unsigned char>(list[i].first);
      t.w = 1;
      t.lo = 1;
      t.up = list[i].second;
      t.sharp = 4;
      t.defined = 1;
    }
  }
  static S_AT* at(S_OB* ob, int k) { return seltree::atomAt(ob, k); }
  // What a direct call reported on the error channel.
  std::string errorOf(const std::function<void()>& f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr() + testshell::drain(err);
  }
  S_OB* v = nullptr;
  S_OB* c = nullptr;
  std::vector<S_VAPTAY*> parrays;
};

TEST_F(PairRestraintTest, BoundsFromValuesRadiiAndDistance) {
  makeObjects();
  // v/a0 at x = 1 and c/a0 at x = 10: distance 9, radius sum 3.2.
  const double nan = std::nan("");
  struct Case {
    std::vector<double> values;
    float lower, upper, weight;
  } cases[] = {
      {{}, 0, 3.2f, 1},
      {{-1, -2, 5}, 3.2f, 9, 5},
      {{2.5}, 2.5f, 3.2f, 1},
      {{0, 7}, 0, 7, 1},
      {{-0.5, -1.4}, 3.7f, 2.8f, 1},
      {{-1.5, -3}, 9.5f, 8, 1},
      {{-3.5, nan, 2}, 0, 0, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::PrintToString(k.values));
    signed char code = 9;
    float lower = -9, upper = -9, weight = -9;
    EXPECT_TRUE(get_distance_params(at(v, 0), at(c, 0), k.values.empty() ? nullptr : k.values.data(),
                                    static_cast<int>(k.values.size()), &code, &lower, &upper, &weight));
    EXPECT_NEAR(lower, k.lower, 1e-5);
    EXPECT_NEAR(upper, k.upper, 1e-5);
    EXPECT_FLOAT_EQ(weight, k.weight);
    EXPECT_EQ(code, 0);
  }
  // A missing atom gives radius sum and distance 0; outs may be null.
  const double relative[] = {-1, -2};
  float lower = -9, upper = -9;
  EXPECT_TRUE(get_distance_params(at(v, 0), nullptr, relative, 2, nullptr, &lower, &upper, nullptr));
  EXPECT_FLOAT_EQ(lower, 0);
  EXPECT_FLOAT_EQ(upper, 0);
}

// Own bounds, the placeholder record and a typed record, whose own fields
// are 0 rather than left as they were.
TEST_F(PairRestraintTest, OneRestraintRecordPerForm) {
  makeObjects();
  types({{CN_GLOBAL, 4.0}});
  struct Case {
    const char* what;
    int type;
    std::vector<double> values;
    unsigned long long options;
    const char* record;
  } cases[] = {
      {"own bounds", -1, {-1, -2, 5}, 0, "c.a0 3.20 9.00 5.00 0;"},
      {"no values", -1, {}, 0, "c.a0 0.00 3.20 1.00 0;"},
      {"placeholder", -1, {-1, -2, 5}, PR_PLACEHOLDER, "c.a0 0.00 0.00 1.00 -1;"},
      {"typed", 0, {-1, -2, 5}, 0, "c.a0 0.00 0.00 0.00 0 typed;"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    S_AT* a = at(v, 0);
    int index = -1;
    ASSERT_EQ(set_cn_for_two_atoms(a, at(c, 0), k.type, k.values.empty() ? nullptr : k.values.data(),
                                   static_cast<int>(k.values.size()), &index, k.options),
              1);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(restraints(a), k.record);
    EXPECT_EQ(a->vk->cn[0].type, k.type >= 0 ? sh->cnty + k.type : nullptr);
    EXPECT_EQ(a->vk->cn[0].more, nullptr);
    // A second restraint goes after the first.
    ASSERT_EQ(set_cn_for_two_atoms(a, at(c, 1), -1, nullptr, 0, &index, 0), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(a->vk->cn[2].partner, nullptr);
    deleteRestraints(v);
  }
  // Refusals change nothing.
  int index = -1;
  EXPECT_NE(errorOf([&] { EXPECT_EQ(set_cn_for_two_atoms(at(v, 0), at(c, 0), 9999, nullptr, 0, &index, 0), 0); })
                .find("[2643] non-existing dist.restraint type #9999"),
            std::string::npos);
  EXPECT_EQ(set_cn_for_two_atoms(at(c, 0), at(v, 0), -1, nullptr, 0, &index, 0), 0);  // no internal coordinates
  EXPECT_EQ(set_cn_for_two_atoms(at(v, 0), nullptr, -1, nullptr, 0, &index, 0), 0);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(restraints(at(v, 0)), "");
}

// set drestraint on a set: the pairs that touch the target become its
// restraints, on the target's atom; i_out counts them.
TEST_F(PairRestraintTest, SetDrestraintImposesThePairsOnTheTarget) {
  makeObjects();
  types({{CN_GLOBAL, 4.0}});
  pairs("dd", {{{v, 0}, {c, 0}},    // into v
               {{c, 1}, {v, 2}},    // the other way round: on v/a2
               {{v, 1}, {v, 2}},    // inside v: on its first atom
               {{c, 0}, {c, 1}}});  // outside v: nothing
  struct Case {
    const char* script;
    long long count;
    const char* a0;
    const char* a1;
    const char* a2;
  } cases[] = {
      {"set drestraint dd\n", 3, "c.a0 0.00 3.20 1.00 0;", "v.a2 0.00 3.20 1.00 0;", "c.a1 0.00 3.20 1.00 0;"},
      {"set drestraint dd {-1.,-2.,5.}\n", 3, "c.a0 3.20 9.00 5.00 0;", "v.a2 3.20 1.50 5.00 0;",
       "c.a1 3.20 7.50 5.00 0;"},
      {"set drestraint dd a_v. 0\n", 3, "c.a0 0.00 0.00 0.00 0 typed;", "v.a2 0.00 0.00 0.00 0 typed;",
       "c.a1 0.00 0.00 0.00 0 typed;"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.script);
    run(k.script);
    EXPECT_EQ(reported, "");
    EXPECT_EQ(integer("i_out"), k.count);
    EXPECT_EQ(restraints(at(v, 0)), k.a0);
    EXPECT_EQ(restraints(at(v, 1)), k.a1);
    EXPECT_EQ(restraints(at(v, 2)), k.a2);
    EXPECT_EQ(restraints(at(c, 0)), "");
    deleteRestraints(v);
  }
  // A second run appends; with only the old ones go first.
  run("set drestraint dd\nset drestraint dd\n");
  EXPECT_EQ(restraints(at(v, 0)), "c.a0 0.00 3.20 1.00 0;c.a0 0.00 3.20 1.00 0;");
  run("set drestraint dd {1.,2.} only\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(restraints(at(v, 0)), "c.a0 1.00 2.00 1.00 0;");
  EXPECT_EQ(restraints(at(v, 1)), "v.a2 1.00 2.00 1.00 0;");
  setLogical("l_info", 1);
  run("set drestraint dd\n");
  EXPECT_EQ(printed, " Info> 3 drestraints(s) from 4 atom pair(s) of 'dd' imposed to object a_v.\n");
}

TEST_F(PairRestraintTest, SetDrestraintRefusals) {
  makeObjects();
  S_OB* w = object("w", 1, 20, 2);
  pairs("dd", {{{c, 0}, {w, 0}}});   // no internal-coordinate object
  pairs("ee", {{{c, 0}, {v, 0}}});
  const Script scripts[] = {
      {"set drestraint dd\n", "", " no atom pairs in an VEK object found in 'dd'. Syntax: \n  set drestraint <distpairs>"},
      {"set drestraint ee a_c.\n", "", " can not impose drestraints to a non vek object 'a_c.'. It needs convertion. "},
      {"set object a_w.\nset drestraint ee find\n", "",
       " object a_w. is not of VEK type. It needs to be converted. Syntax: \n"},
      {"set drestraint ee 9999\n", "", "[2643] non-existing dist.restraint type #9999"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(restraints(at(v, 0)), "");
  // Without a set the form is the atom-pair one, which needs the libraries.
  run("set drestraint 1 a_v.//a0 a_c.//a0\n");
  EXPECT_NE(reported.find("[2763] libraries not loaded"), std::string::npos) << reported;
}

// With find the pair atoms are looked up at their places in the target:
// a pair between two Cartesian objects restrains the target atom lying
// where the first one lies.
TEST_F(PairRestraintTest, FindTakesTheTargetAtomAtTheSamePlace) {
  makeObjects();
  S_OB* copy = object("copy", 1, 1, 3);  // v's places
  pairs("dd", {{{copy, 1}, {c, 0}}, {{c, 1}, {copy, 2}}});
  run("set drestraint dd a_v. find\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(integer("i_out"), 2);
  EXPECT_EQ(restraints(at(v, 1)), "c.a0 0.00 3.20 1.00 0;");
  EXPECT_EQ(restraints(at(v, 2)), "c.a1 0.00 3.20 1.00 0;");
  // Without find the same pairs touch no atom of v.
  deleteRestraints(v);
  run("set drestraint dd a_v.\n");
  EXPECT_EQ(integer("i_out"), 0);
  EXPECT_EQ(restraints(at(v, 1)), "");
}

// With edit only pairs whose two atoms are each in the ligand molecule or
// the receptor object count.
TEST_F(PairRestraintTest, EditKeepsLigandAndReceptorPairs) {
  makeObjects();
  pairs("dd", {{{v, 0}, {c, 0}}, {{v, 1}, {v, 2}}});
  struct Case {
    const char* what;
    bool receptorV, ligandC;
    long long count;
  } cases[] = {
      {"neither", false, false, 0},
      {"receptor only", true, false, 1},
      {"receptor and ligand", true, true, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    setString("LIGAND.receptor", k.receptorV ? "a_v." : "");
    setString("LIGAND.selection", k.ligandC ? "a_c." : "");
    run("set drestraint dd a_v. find edit only\n");
    EXPECT_EQ(reported, "");
    EXPECT_EQ(integer("i_out"), k.count);
  }
}

TEST_F(PairRestraintTest, TargetGuessPrefersTheCurrentObject) {
  makeObjects();
  S_OB* u = object("u", 0, 30, 2);
  S_OB* w = object("w", 1, 20, 2);
  struct Case {
    const char* what;
    std::vector<std::pair<Ref, Ref>> list;
    S_OB* current;
    unsigned long long options;
    S_OB* expected;
  } cases[] = {
      {"first object", {{{v, 0}, {u, 0}}}, w, 0, v},
      {"current second", {{{v, 0}, {u, 0}}}, u, 0, u},
      {"current first", {{{v, 0}, {u, 0}}}, v, 0, v},
      {"any kind", {{{c, 0}, {w, 0}}}, v, 0, c},
      {"vek only: the first VEK object", {{{v, 0}, {c, 0}}}, w, PR_VEK_ONLY, v},
      {"vek only: the VEK second", {{{c, 0}, {u, 0}}}, w, PR_VEK_ONLY, u},
      {"vek only: the current VEK second", {{{v, 0}, {u, 0}}}, u, PR_VEK_ONLY, u},
      {"vek only: next pair decides", {{{c, 0}, {w, 0}}, {{w, 1}, {v, 1}}}, c, PR_VEK_ONLY, v},
      {"vek only: none", {{{c, 0}, {w, 0}}}, c, PR_VEK_ONLY, nullptr},
  };
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::string name = "g" + std::to_string(n++);
    pairs(name.c_str(), k.list);
    sh->cuob = k.current;
    EXPECT_EQ(guess_pob_from_pairs(parrays.back(), k.options), k.expected);
  }
}

TEST_F(PairRestraintTest, TethersFromPairsJoiningTheObjectToAnother) {
  makeObjects();
  S_OB* w = object("w", 1, 20, 2);
  pairs("dd", {{{v, 0}, {c, 0}}, {{w, 1}, {v, 2}}, {{v, 1}, {v, 2}}, {{c, 1}, {w, 0}}});
  setLogical("l_info", 1);
  run("set tether dd a_v.\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, " Info> 2 tether(s) from 4 atom pair(s) of 'dd' imposed to object a_v.\n");
  EXPECT_EQ(at(v, 0)->vk->tetherTo, at(c, 0));
  EXPECT_EQ(at(v, 1)->vk->tetherTo, nullptr);  // the pair inside v
  EXPECT_EQ(at(v, 2)->vk->tetherTo, at(w, 1));
  setLogical("l_info", 0);
  // The current object serves without a selection; it must have internal
  // coordinates, a selected object is refused by the pair operation.
  at(v, 0)->vk->tetherTo = nullptr;
  sh->cuob = v;
  run("set tether dd\n");
  EXPECT_EQ(at(v, 0)->vk->tetherTo, at(c, 0));
  const Script scripts[] = {
      {"set object a_c.\nset tether dd\n", "", " [4118] VEK object not found. Syntax: set tether <atompairs> <os_VEK>"},
      {"set tether dd a_c.\n", "", " object a_c. is not of VEK type. It needs to be converted"},
  };
  CHECK_SCRIPTS(scripts);
}

// The moved object's atoms always go to the second list, their partners
// to the first, in pair order; pairs not touching it are left out.
TEST_F(PairRestraintTest, SuperpositionListsPutTheMovedAtomsSecond) {
  makeObjects();
  S_OB* w = object("w", 1, 20, 2);
  pairs("dd", {{{v, 0}, {c, 0}}, {{c, 1}, {v, 2}}, {{w, 0}, {v, 1}}, {{v, 1}, {w, 1}}});
  struct Case {
    S_OB* moved;
    std::vector<S_AT*> first, second;
  } cases[] = {
      {c, {at(v, 0), at(v, 2)}, {at(c, 0), at(c, 1)}},
      {v, {at(c, 0), at(c, 1), at(w, 0), at(w, 1)}, {at(v, 0), at(v, 2), at(v, 1), at(v, 1)}},
      {nullptr, {}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.moved ? k.moved->name : "none");
    double** first = nullptr;
    double** second = nullptr;
    int count = -1;
    ASSERT_TRUE(make_ab_from_pairs_for_super(parrays.back(), k.moved, &first, &second, &count));
    ASSERT_EQ(count, static_cast<int>(k.first.size()));
    for (int i = 0; i < count; i++) {
      EXPECT_EQ(first[i], &k.first[i]->x) << i;
      EXPECT_EQ(second[i], &k.second[i]->x) << i;
    }
  }
  double** first = nullptr;
  double** second = nullptr;
  int count = -1;
  EXPECT_FALSE(make_ab_from_pairs_for_super(nullptr, v, &first, &second, &count));
  EXPECT_EQ(count, 0);
}

TEST_F(PairRestraintTest, RestraintTypeNearestToTheRadiusSum) {
  makeObjects();
  // Radius sum 3.2.
  types({{CN_GLOBAL, 5.0}, {CN_LOCAL, 3.3}, {CN_GLOBAL, 3.0}, {CN_GLOBAL, 3.4}, {CN_LOCAL, 6.0}});
  sh->cnty[3].defined = 0;
  struct Case {
    unsigned long long options;
    int type;
  } cases[] = {
      {0, 2},                                // global only; 3.4 is undefined
      {PR_LOCAL_TYPES, 1},                   // local only
      {PR_ALL_TYPES, 1},                     // every type
      {PR_ALL_TYPES | PR_LOCAL_TYPES, 1},
  };
  for (const Case& k : cases) {
    int type = -1;
    EXPECT_EQ(findDrestraintType(at(v, 0), at(c, 0), &type, k.options), 1) << k.options;
    EXPECT_EQ(type, k.type) << k.options;
  }
  int type = -1;
  EXPECT_EQ(findDrestraintType(at(v, 0), nullptr, &type, 0), 0);
  EXPECT_EQ(testshell::drain(out), "");
  EXPECT_EQ(findDrestraintType(at(v, 0), at(c, 0), &type, PR_INFO), 1);
  EXPECT_EQ(testshell::drain(out), " Info> best type for a_v.m/^A1/a0 a_c.m/^A10/a0 (3.2):    2      1.0      1.0      3.0      2.0\n");
  sh->cnty[1].defined = sh->cnty[4].defined = 0;
  EXPECT_NE(errorOf([&] { EXPECT_EQ(findDrestraintType(at(v, 0), at(c, 0), &type, PR_LOCAL_TYPES), 0); })
                .find("assertion failed: non-existing dist.restraint type #-1"),
            std::string::npos);
}

}  // namespace pairrestraint_test
