// Tests of set drestraint through the command loop: what every form needs
// (libraries, an object, a true internal-coordinate current object), the
// type form (next free number, redefinition, local types, growth with the
// restraints' references kept, the refusals), the pairwise form (typed and
// own bounds, self pairs, only, the refusals, the pairs kept before an
// error), the multicentre form (the group list the energy walks) and the
// field form (1/d^2 weights with their knee, scale, matrix bounds).
#include "engine/objects/commands/restraintcmds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/forcefield/energy/libframe.h"  // FF_SIMPLE
#include "engine/forcefield/energy/libraries.h"
#include "engine/forcefield/energy/restraints.h"
#include "engine/forcefield/energy/restrainty.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/objects/commands/setscript.h"
#include "tests/engine/objects/model/seltree.h"

namespace restraintcmdsdist_test {

using seltree::Mol;
using seltree::Res;
using testscript::Script;

const char kTypeSyntax[] =
    "Syntax:\n  set drestraint type [<i_type>] <r_weight> <r_lower> <r_upper> <r_target_dist> [<r_bs> local] # "
    "<i_type> returned in i_2out if not specified\n";

// Objects v and w (internal coordinates, atoms a0 ... a5 along x) and c
// (Cartesian, a0 and a1); v is current. The built-in libraries define the
// numbered types 1-20.
class SetDrestraintTest : public setscript::SetScriptTest {
protected:
  void SetUp() override {
    SetScriptTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(rdLibrary(nullptr, cm_all, FF_SIMPLE), 1);
  }
  static S_OB* object(const char* name, int kind, int atoms) {
    static const char* names[] = {"a0", "a1", "a2", "a3", "a4", "a5"};
    Res r{"ala", 1, {}};
    for (int i = 0; i < atoms; i++) r.atoms.push_back(names[i]);
    return seltree::addObject(name, kind, {Mol{"m", {r}}});
  }
  // The chain is v, w, c.
  void makeObjects() {
    v = object("v", 0, 6);
    w = object("w", 0, 6);
    c = object("c", 1, 2);
    sh->cuob = v;
  }
  static S_AT* at(S_OB* ob, int k) { return seltree::atomAt(ob, k); }
  // An atom's restraints as "partner lo up w" or "partner #type" entries.
  static std::string restraints(const S_AT* a) {
    std::string out;
    for (const S_CNLI* r = a->vk ? a->vk->cn : nullptr; r && r->partner; r++) {
      char line[160];
      if (r->type)
        std::snprintf(line, sizeof line, "%s.%s #%d%s;", r->partner->re->ml->ob->name, r->partner->name,
                      static_cast<int>(r->type - sh->cnty), r->more ? " group" : "");
      else
        std::snprintf(line, sizeof line, "%s.%s %.3f %.3f %.4f%s;", r->partner->re->ml->ob->name, r->partner->name,
                      r->lo, r->up, r->w, r->more ? " group" : "");
      out += line;
    }
    return out;
  }
  int restraintCount() {
    int n = 0;
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      for (S_AT* a = ob->firstMol->firstRes->firstAtom; a; a = a->next)
        for (const S_CNLI* r = a->vk ? a->vk->cn : nullptr; r && r->partner; r++) n++;
    return n;
  }
  S_OB* v = nullptr;
  S_OB* w = nullptr;
  S_OB* c = nullptr;
};

// ---- what every form needs

TEST_F(SetDrestraintTest, FormsNeedLibrariesAndATrueObject) {
  const Script noObject[] = {
      {"set drestraint type 1. 2. 3.\n", "", "[2764] object not found. Command skipped"},
  };
  CHECK_SCRIPTS(noObject);
  makeObjects();
  const Script scripts[] = {
      {"set object a_c.\nset drestraint type 1. 2. 3.\n", "",
       "[2765] Current object is NOT a true VEK-object, it needs conversion"},
      {"set object a_c.\nset drestraint 5 a_v.//a0 a_v.//a1\n", "", "[2765] Current object is NOT a true VEK-object"},
      {"set object a_v.\nset drestraint\n", "", "[2642] Syntax: (only atoms in VEK object can be restrainted)\n"},
      {"set drestraint 5 a_v.//a0\n", "", "[2642] Syntax: (only atoms"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(restraintCount(), 0);
}

// Without the libraries (nothing loads them here) no form runs.
class SetDrestraintBareTest : public setscript::SetScriptTest {};

TEST_F(SetDrestraintBareTest, FormsNeedTheLibrariesLoaded) {
  seltree::addObject("v", 0, {Mol{"m", {Res{"ala", 1, {"a0", "a1"}}}}});
  for (const char* command : {"set drestraint type 1. 2. 3.\n", "set drestraint {1.,2.} a_v.//a0 a_v.//a1\n"}) {
    run(command);
    EXPECT_NE(reported.find("[2763] libraries not loaded"), std::string::npos) << reported;
  }
}

// ---- the type form

TEST_F(SetDrestraintTest, TypeFormDefinesNumberedTypes) {
  makeObjects();
  setLogical("l_info", 1);
  ASSERT_EQ(sh->ncnty, 21);
  struct Case {
    const char* command;
    const char* printed;
    int number;
    unsigned char kind;
    double weight, lower, upper, sharpness, target;
  } cases[] = {
      // Without a number: the next free one.
      {"set drestraint type 1. 2. 3.\n", " Info> dist.restraint type #21 is set\n", 21, CN_GLOBAL, 1, 2, 3, 0, 2.5},
      {"set drestraint type 21 2. 1. 4. 3.\n", " Info> dist.restraint type #21 is RESET\n", 21, CN_GLOBAL, 2, 1, 4, 0,
       3},
      // A local type takes the fourth number as its sharpness.
      {"set drestraint type 3 1. 2. 3. 5. local\n", " Info> dist.restraint type #3 is RESET\n", 3, CN_LOCAL, 1, 2, 3,
       5, 2.5},
      {"set drestraint type 4 local 1. 2. 4.\n", " Info> dist.restraint type #4 is RESET\n", 4, CN_LOCAL, 1, 2, 4, 0,
       3},
      // Integers after the number are values; the rest is dropped.
      {"set drestraint type 0 1 2 4 3. 7. 8.\n", " Info> dist.restraint type #0 is set\n", 0, CN_GLOBAL, 1, 2, 4, 0,
       3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.command);
    run(k.command);
    EXPECT_EQ(reported, "");
    EXPECT_EQ(printed, k.printed);
    EXPECT_EQ(integer("i_2out"), k.number);
    const S_CNTY& t = sh->cnty[k.number];
    EXPECT_EQ(t.defined, 1);
    EXPECT_EQ(t.kind, k.kind);
    EXPECT_DOUBLE_EQ(t.w, k.weight);
    EXPECT_DOUBLE_EQ(t.lo, k.lower);
    EXPECT_DOUBLE_EQ(t.up, k.upper);
    EXPECT_DOUBLE_EQ(t.sharp, k.sharpness);
    EXPECT_DOUBLE_EQ(t.target2, k.target * k.target);
  }
  EXPECT_EQ(sh->ncnty, 22);
}

// A number beyond the table grows it: the types between stay undefined
// and the restraints keep their types, numbered and special.
TEST_F(SetDrestraintTest, TypeBeyondTheTableGrowsIt) {
  makeObjects();
  run("set drestraint 5 a_v.//a0 a_v.//a1\n");
  ASSERT_EQ(reported, "");
  S_CNLI special{};
  special.type = &sh->sscnty[8];  // ssCN
  special.partner = at(v, 2);
  special.active = 1;
  ASSERT_EQ(addRestraint(at(v, 0), special), 1);
  run("set drestraint type 5000 1. 0.5 2.\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->ncnty, 5001);
  EXPECT_EQ(sh->cnty[5000].defined, 1);
  for (int k : {21, 100, 4999}) EXPECT_EQ(sh->cnty[k].defined, 0) << k;
  EXPECT_EQ(at(v, 0)->vk->cn[0].type, &sh->cnty[5]);
  EXPECT_EQ(at(v, 0)->vk->cn[1].type, &sh->sscnty[8]);
  run("set drestraint 4999 a_v.//a0 a_v.//a1\n");
  EXPECT_NE(reported.find("[2643] non-existing dist.restraint type #4999. "), std::string::npos) << reported;
}

TEST_F(SetDrestraintTest, TypeFormRefusals) {
  makeObjects();
  const std::string syntax = kTypeSyntax;
  const Script scripts[] = {
      {"set drestraint type 1. 2. 0.\n", "", "[2641]. Syntax:\n  set drestraint type [<i_type>]"},
      {"set drestraint type 7 1. 2.\n", "", "[2641]. Syntax:"},
      {"set drestraint type 7\n", "", "[2641]. Syntax:"},
      {"set drestraint type -2 1. 2. 3.\n", "", "[2640] Negative numbers are designed for other purposes. Syntax:"},
      // A number past the table's int count is no wrap-around into it.
      {"set drestraint type 4294967301 1. 2. 3.\n", "", "*** NO MORE MEMORY, COMMAND FAILED ***"},
  };
  CHECK_SCRIPTS(scripts);
  run("set drestraint type 30 1. 2. 0.\n");
  EXPECT_NE(reported.find(syntax), std::string::npos) << reported;
  // Nothing was defined or grown.
  EXPECT_EQ(sh->ncnty, 21);
  EXPECT_DOUBLE_EQ(sh->cnty[7].up, 3.052);
}

// ---- the pairwise form

TEST_F(SetDrestraintTest, PairwiseRestraintsOnTheFirstAtoms) {
  makeObjects();
  setLogical("l_info", 1);
  struct Case {
    const char* command;
    const char* printed;
    long long count;
    const char* a0;
    const char* a1;
  } cases[] = {
      {"set drestraint 5 a_v.//a0,a1 a_v.//a2,a3\n", " Info> 2 dist.restraints imposed\n", 2, "v.a2 #5;", "v.a3 #5;"},
      {"set drestraint {1.,2.,3.} a_v.//a1 a_v.//a0\n", " Info> 1 dist.restraint imposed\n", 1, "",
       "v.a0 1.000 2.000 3.0000;"},
      // Without a type the partner may lie in another object.
      {"set drestraint {1.,2.} a_v.//a0 a_c.//a1\n", " Info> 1 dist.restraint imposed\n", 1,
       "c.a1 1.000 2.000 1.0000;", ""},
      // With all and one atom on each side the restraint is a pair.
      {"set drestraint all 6 a_v.//a1 a_v.//a4\n", " Info> 1 dist.restraint imposed\n", 1, "", "v.a4 #6;"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.command);
    run(k.command);
    EXPECT_EQ(reported, "");
    EXPECT_EQ(printed, k.printed);
    EXPECT_EQ(integer("i_out"), k.count);
    EXPECT_EQ(restraints(at(v, 0)), k.a0);
    EXPECT_EQ(restraints(at(v, 1)), k.a1);
    deleteRestraints(nullptr);
  }
}

TEST_F(SetDrestraintTest, PairToItselfIsSkipped) {
  makeObjects();
  setLogical("l_warn", 1);
  run("set drestraint 5 a_v.//a0,a1 a_v.//a0,a2\n");
  EXPECT_NE(reported.find(" Warning> [316] skipping drestraint for "), std::string::npos) << reported;
  EXPECT_NE(reported.find("(to itself)\n"), std::string::npos) << reported;
  EXPECT_EQ(integer("i_out"), 1);
  EXPECT_EQ(restraints(at(v, 0)), "");
  EXPECT_EQ(restraints(at(v, 1)), "v.a2 #5;");
  setLogical("l_warn", 0);
  run("set drestraint 5 a_v.//a0 a_v.//a0\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(integer("i_out"), 0);
}

// only drops the restraints between the two selections, once; the others
// stay.
TEST_F(SetDrestraintTest, OnlyReplacesTheRestraintsBetweenTheSelections) {
  makeObjects();
  run("set drestraint 5 a_v.//a0,a1,a2 a_v.//a3,a4,a5\n");
  run("set drestraint 6 a_v.//a0 a_v.//a1\n");
  run("set drestraint 7 a_v.//a0,a1,a2 a_v.//a3,a4,a5 only\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(integer("i_out"), 3);
  EXPECT_EQ(restraints(at(v, 0)), "v.a1 #6;v.a3 #7;");
  EXPECT_EQ(restraints(at(v, 1)), "v.a4 #7;");
  EXPECT_EQ(restraints(at(v, 2)), "v.a5 #7;");
}

TEST_F(SetDrestraintTest, PairwiseRefusalsChangeNothing) {
  makeObjects();
  run("set drestraint 5 a_v.//a4 a_v.//a5\n");
  const Script scripts[] = {
      {"set drestraint 5 a_v.//a0,a1 a_v.//a2\n", "",
       "[2645] a_selections must select equal number of atoms. Do you mean: set drestraint all ...? Syntax:"},
      {"set drestraint 5 a_v.//zz a_v.//a2 only\n", "", "[2644] empty 1st selection. Syntax:"},
      {"set drestraint 5 a_v.//a0 a_v.//zz only\n", "", "[2644] empty 2nd selection. Syntax:"},
      {"set drestraint 99 a_v.//a0 a_v.//a1\n", "", "[2643] non-existing dist.restraint type #99. Syntax:"},
      {"set drestraint 0 a_v.//a0 a_v.//a1\n", "", "[2643] non-existing dist.restraint type #0. Syntax:"},
      {"set drestraint -3 a_v.//a0 a_v.//a1\n", "", "[2643] non-existing dist.restraint type #-3. Syntax:"},
      {"set drestraint 5 a_v.//a4 a_c.//a0 only\n", "", "[2647] cannot set drestraint to other object. Syntax:"},
      {"set drestraint {1.,2.} a_c.//a0 a_v.//a4 only\n", "", "[2646] non-VEK atoms in 1st selection. Syntax:"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(restraints(at(v, 4)), "v.a5 #5;");
  EXPECT_EQ(restraintCount(), 1);
}

// An error on a later pair keeps the pairs set before it, with their
// count; an error on the first pair sets nothing and deletes nothing.
TEST_F(SetDrestraintTest, PairsBeforeAnErrorStay) {
  makeObjects();
  run("set drestraint {1.,2.} a_v.//a0 a_v.//a2\nset drestraint {1.,2.} a_v.//a0 a_w.//a4\n");
  ASSERT_EQ(reported, "");
  // v comes before w: v.a0-v.a4 is set, w.a0-v.a5 is refused.
  run("set drestraint 5 a_v,w.//a0 a_v.//a4,a5 only\n");
  EXPECT_NE(reported.find("[2647] cannot set drestraint to other object"), std::string::npos) << reported;
  EXPECT_EQ(integer("i_out"), 1);
  EXPECT_EQ(restraints(at(v, 0)), "v.a2 1.000 2.000 1.0000;w.a4 1.000 2.000 1.0000;v.a4 #5;");
  EXPECT_EQ(restraints(at(w, 0)), "");
  run("set drestraint {3.,4.} a_v,c.//a1 a_v.//a2,a3\n");
  EXPECT_NE(reported.find("[2646] non-VEK atoms in 1st selection"), std::string::npos) << reported;
  EXPECT_EQ(integer("i_out"), 1);
  EXPECT_EQ(restraints(at(v, 1)), "v.a2 3.000 4.000 1.0000;");
  run("set drestraint 5 a_v.//a0 a_w.//a4 only\n");
  EXPECT_NE(reported.find("[2647]"), std::string::npos) << reported;
  EXPECT_EQ(integer("i_out"), 0);
  EXPECT_EQ(restraints(at(v, 0)), "v.a2 1.000 2.000 1.0000;w.a4 1.000 2.000 1.0000;v.a4 #5;");
}

// ---- the multicentre form

TEST_F(SetDrestraintTest, AllMakesOneGroupRestraint) {
  makeObjects();
  setLogical("l_info", 1);
  run("set drestraint all 5 a_v.//a0,a1 a_v.//a3,a4,a5\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, " Info> one multicenter (2x3) dist. restraint imposed\n");
  EXPECT_EQ(integer("i_out"), 0);
  EXPECT_EQ(restraints(at(v, 0)), "v.a3 #5 group;");
  EXPECT_EQ(restraintCount(), 1);
  // The first group, an end mark, the second group, an end mark.
  S_AT** g = at(v, 0)->vk->cn[0].more;
  ASSERT_NE(g, nullptr);
  const std::vector<S_AT*> expected = {at(v, 0), at(v, 1), nullptr, at(v, 3), at(v, 4), at(v, 5), nullptr};
  for (size_t i = 0; i < expected.size(); i++) EXPECT_EQ(g[i], expected[i]) << i;
  // only drops the earlier group first.
  run("set drestraint all 6 a_v.//a0,a1 a_v.//a3,a4,a5 only\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(restraints(at(v, 0)), "v.a3 #6 group;");
}

// The energy counts a group restraint only through its type: own bounds
// (or none) would make a restraint that adds nothing, so the form is
// refused with the syntax and the earlier restraints stay, only or not.
TEST_F(SetDrestraintTest, GroupsNeedAType) {
  makeObjects();
  run("set drestraint all 5 a_v.//a0,a1 a_v.//a3,a4,a5\n");
  const Script scripts[] = {
      {"set drestraint all {2.,4.,0.5} a_v.//a0,a1 a_v.//a3,a4,a5 only\n", "", "[2642] Syntax: (only atoms"},
      {"set drestraint all a_v.//a0,a1 a_v.//a3,a4,a5\n", "", "[2642] Syntax: (only atoms"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(restraints(at(v, 0)), "v.a3 #5 group;");
  // One atom on each side is a pair, which may carry its own bounds.
  run("set drestraint all {2.,4.,0.5} a_v.//a1 a_v.//a4\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(restraints(at(v, 1)), "v.a4 2.000 4.000 0.5000;");
}

TEST_F(SetDrestraintTest, GroupRefusals) {
  makeObjects();
  const Script scripts[] = {
      {"set drestraint all 5 a_w,c.//a0 a_v.//a3,a4\n", "", "[2646] non-VEK atoms in 1st selection. Syntax:"},
      {"set drestraint all 5 a_v.//a0,a1 a_c.//a0,a1\n", "", "[2646] non-VEK atoms in 2nd selection"},
      {"set drestraint all 5 a_w,v.//a0 a_v.//a3,a4\n", "", "[2647] cannot set drestraint to other object. Syntax:"},
      {"set drestraint all 5 a_v.//a0,a1 a_w,v.//a3\n", "",
       "[2647] cannot 'set drestraint' between diff. objects. Syntax:"},
      {"set drestraint all 9999 a_v.//a0,a1 a_v.//a3\n", "", "[2643] non-existing dist.restraint type #9999."},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(restraintCount(), 0);
}

// ---- the field form

TEST_F(SetDrestraintTest, FieldRestraintsFromTheMatrix) {
  makeObjects();
  // Atoms 3 to 5 of v pair within a 5 x 5 matrix: (3,4), (3,5), (4,5).
  std::vector<float> m(25, 7.0f);
  m[2 * 5 + 3] = 0.5f;  // weight 1/d^2 = 4
  m[2 * 5 + 4] = 0.2f;  // 25, above the knee: 10 + atan(15)
  m[3 * 5 + 4] = 0.0f;  // closest: bounds 0.001
  matrix("M", 5, 5, m);
  setLogical("l_info", 1);
  run("set drestraint M field\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, " 3 drestraints weighted as 1./d^2 and from distance matrix 'M' multiplied by dscale= 1.0 set\n");
  char knee[64];
  std::snprintf(knee, sizeof knee, "v.a4 0.200 0.200 %.4f;", 10 + std::atan(15.0));
  EXPECT_EQ(restraints(at(v, 2)), std::string("v.a3 0.500 0.500 4.0000;") + knee);
  EXPECT_EQ(restraints(at(v, 3)), "v.a4 0.001 0.001 11.5708;");
  EXPECT_EQ(restraintCount(), 3);
  // A scale multiplies the matrix; the restraints already there stay.
  run("set drestraint M field 2.\n");
  EXPECT_EQ(printed, " 3 drestraints weighted as 1./d^2 and from distance matrix 'M' multiplied by dscale= 2.0 set\n");
  EXPECT_EQ(restraints(at(v, 2)), std::string("v.a3 0.500 0.500 4.0000;") + knee +
                                      "v.a3 1.000 1.000 1.0000;v.a4 0.400 0.400 6.2500;");
  EXPECT_EQ(restraints(at(v, 3)), "v.a4 0.001 0.001 11.5708;v.a4 0.001 0.001 11.5708;");
  EXPECT_EQ(restraintCount(), 6);
}

TEST_F(SetDrestraintTest, FieldOnTheSelectedObjectWithinARectangle) {
  makeObjects();
  matrix("R", 6, 4, std::vector<float>(24, 2.0f));
  run("set drestraint R field a_w.\n");
  EXPECT_EQ(reported, "");
  // Rows reach atom 6, columns atom 4: only (3,4).
  EXPECT_EQ(restraints(at(w, 2)), "w.a3 2.000 2.000 0.2500;");
  EXPECT_EQ(restraintCount(), 1);
  const Script scripts[] = {
      {"set drestraint R\n", "",
       " use 'field'. the default behavior is not designed yet, sorry, .. it is coming if you ask for it"},
      {"set drestraint R field a_c.\n", "", " object not defined"},
      {"set drestraint field\n", "", "[2642] Syntax: (only atoms"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(restraintCount(), 1);
}

}  // namespace restraintcmdsdist_test
