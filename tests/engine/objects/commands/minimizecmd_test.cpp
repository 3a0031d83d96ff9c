// Tests of the minimize command through the command loop: a PDB object is
// refused; a term list holds for one command; the Cartesian/MMFF form adds
// "bs,bb,af" only without a term list and keeps backbone names fixed
// unless full; the stack form on an empty stack; ffMethod, the term
// switches and the free set given back on every way out; selftether= only
// with ts; transparent= drops exactly the van der Waals pairs between the
// marked molecules; the tether form fits onto the partners; the stack form
// minimises every conformation; the search preparation filters omega.
#include "engine/objects/commands/minimizecmd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/minimize.h"  // setMinEvaluator
#include "engine/objects/build/ictree.h"
#include "engine/objects/commands/confload.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/termsel.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace minimizecmd_test {

class MinimizeCmdTest : public buildfixture::BuildScriptTest {
protected:
  void buildPeptide() {
    run("build string \"ml a\\nse 0 acet ala gly cmet\\n\" name=\"pep\"\n");
    ASSERT_NE(sh->cuob, nullptr) << reported;
    ob = sh->cuob;
  }
  // Every variable of the object fixed.
  void fixAll() {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      for (int k = 0; k < 3; k++) setVarFree(a, k, false);
    ASSERT_EQ(vkge(), 1);
  }
  std::string activeTerms() { return s_energyTerms(0); }
  // The free bits of every variable of the object, in atom order.
  std::vector<int> freeSet() {
    std::vector<int> v;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      for (int k = 0; k < 3; k++) v.push_back(varFree(a, k));
    return v;
  }
  int freeCount() {
    int n = 0;
    for (int f : freeSet()) n += f;
    return n;
  }
  bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
  S_OB* ob = nullptr;
};

TEST_F(MinimizeCmdTest, PdbObjectNeedsConversion) {
  readUbiquitin();
  run("minimize 5\n");
  EXPECT_TRUE(has(reported, "[2765] Current object is NOT a true VEK-object, it needs conversion")) << reported;
}

// A term list holds for the one command, also when the command fails.
TEST_F(MinimizeCmdTest, TermListHoldsForOneCommand) {
  buildPeptide();
  setEnergyTerms("vw,to", TERMS_RESET);
  run("unfix V_//phi,psi\nminimize \"el,hb\" 3\n");
  EXPECT_EQ(reported, "");
  EXPECT_GT(integer("i_out"), 0);
  EXPECT_EQ(activeTerms(), "vw,to");
  run("minimize \"el\" stack 3\n");
  EXPECT_TRUE(has(reported, "[1996] stack is empty")) << reported;
  EXPECT_TRUE(has(reported, "[1997] wrong minimize command")) << reported;
  EXPECT_EQ(activeTerms(), "vw,to");
}

// A failing run gives back the term switches, ffMethod and the free set,
// also after the Cartesian form switched the force field and the terms.
TEST_F(MinimizeCmdTest, FailureGivesEverythingBack) {
  const char* commands[] = {"minimize stack 3\n", "minimize \"el\" stack 3\n", "minimize mmff stack 3\n",
                            "minimize cartesian type charge stack 2\n", "minimize cartesian V_//psi stack 2\n"};
  for (const char* c : commands) {
    buildPeptide();
    setEnergyTerms("vw,to", TERMS_RESET);
    run("unfix V_//phi\n");
    const std::vector<int> before = freeSet();
    run(c);
    EXPECT_TRUE(has(reported, "[1996] stack is empty")) << c << reported;
    EXPECT_TRUE(has(reported, "[1997] wrong minimize command")) << c << reported;
    EXPECT_EQ(activeTerms(), "vw,to") << c;
    EXPECT_EQ(settingChoice("ffMethod", -1), 0) << c;
    EXPECT_EQ(freeSet(), before) << c;
  }
}

// The evaluation count: given, negative as 0, else mncalls bounds it.
TEST_F(MinimizeCmdTest, EvaluationCount) {
  buildPeptide();
  setEnergyTerms("vw,el,to", TERMS_RESET);
  run("unfix V_//phi,psi\n");
  struct Case {
    const char* command;
    int most;
  } cases[] = {{"minimize 0\n", 0}, {"minimize -4\n", 0}, {"minimize 7\n", 7}, {"mncalls = 5\nminimize\n", 5}};
  for (const Case& c : cases) {
    run(c.command);
    EXPECT_EQ(reported, "") << c.command;
    // The minimiser's final evaluation comes on top of the count.
    EXPECT_LE(integer("i_out"), c.most + 1) << c.command;
    if (c.most > 0) {
      EXPECT_GT(integer("i_out"), 0) << c.command;
    }
  }
}

// The variable selection is the free set for the run only.
TEST_F(MinimizeCmdTest, VariableSelectionGivesFreeSetBack) {
  buildPeptide();
  setEnergyTerms("vw,el,to", TERMS_RESET);
  run("unfix V_//phi\n");
  const std::vector<int> before = freeSet();
  run("minimize V_//psi 4\n");
  EXPECT_EQ(reported, "");
  EXPECT_GT(integer("i_out"), 0);
  EXPECT_EQ(freeSet(), before);
}

// minimize mmff: [210] whenever a covalent term is off, [211] and exactly
// "bs,bb,af" only without a term list; afterwards the old terms and
// ffMethod are back.
TEST_F(MinimizeCmdTest, MmffCovalentTerms) {
  struct Case {
    const char* command;
    bool adds;
    int onTerm, offTerm;  // a term that ran with a value, one that stayed silent
  } cases[] = {
      {"minimize mmff type charge 3\n", true, TM_BS, TM_VW},
      {"minimize \"vw,el\" mmff type charge 3\n", false, TM_VW, TM_BS},
  };
  for (const Case& c : cases) {
    buildPeptide();
    setEnergyTerms("vw,to", TERMS_RESET);
    setLogical("l_warn", 1);
    for (int t = 0; t < TM_FUNC; t++) sh->terms[t].val = 0;
    run(c.command);
    EXPECT_TRUE(has(reported, "[210] not all covalent geometry terms ( \"bs,bb,af\" ) are on.")) << c.command << reported;
    EXPECT_EQ(has(reported, "[211] adding terms \"bs,bb,af\""), c.adds) << c.command << reported;
    EXPECT_GT(integer("i_out"), 0) << c.command << reported;
    EXPECT_NE(sh->terms[c.onTerm].val, 0) << c.command;
    EXPECT_EQ(sh->terms[c.offTerm].val, 0) << c.command;
    EXPECT_EQ(activeTerms(), "vw,to") << c.command;
    EXPECT_EQ(settingChoice("ffMethod", -1), 0) << c.command;
  }
}

// The Cartesian form over an atom selection of backbone names frees
// nothing unless full is given; the free set is given back afterwards.
TEST_F(MinimizeCmdTest, CartesianBackboneNamesStayFixed) {
  struct Case {
    const char* command;
    const char* info;
  } cases[] = {
      {"minimize cartesian a_pep.a/1,2/ca,n,c 2\n", " Info> 0 atoms unfixed\n"},
      {"minimize cartesian full a_pep.a/1,2/ca,n,c 2\n", " Info> 8 atoms unfixed\n"},
      {"minimize cartesian a_pep.a/1/ca,cb,n 2\n", " Info> 1 atoms unfixed\n"},
      {"minimize cartesian a_pep.a/1/zz 2\n", ""},
  };
  for (const Case& c : cases) {
    buildPeptide();
    setEnergyTerms("bs,bb,af,vw", TERMS_RESET);
    run("unfix V_//phi\n");
    const std::vector<int> before = freeSet();
    setLogical("l_info", 1);
    run(c.command);
    setLogical("l_info", 0);
    EXPECT_TRUE(has(printed, c.info)) << c.command << printed << reported;
    if (!*c.info) {
      EXPECT_FALSE(has(printed, "atoms unfixed")) << c.command << printed;
    }
    EXPECT_EQ(freeSet(), before) << c.command;
    EXPECT_EQ(activeTerms(), "vw,af,bb,bs") << c.command;
  }
}

// The Cartesian form without selections frees the whole object for the
// run and gives the free set back.
TEST_F(MinimizeCmdTest, CartesianWholeObject) {
  buildPeptide();
  setEnergyTerms("bs,bb,af,vw,el", TERMS_RESET);
  run("unfix V_//phi\n");
  const std::vector<int> before = freeSet();
  ASSERT_LT(freeCount(), static_cast<int>(before.size()));
  run("minimize cartesian type charge 3\n");
  EXPECT_GT(integer("i_out"), 0);
  EXPECT_EQ(freeSet(), before);
  EXPECT_EQ(settingChoice("ffMethod", -1), 0);
}

// selftether= sets the points only while ts is active.
TEST_F(MinimizeCmdTest, SelfTetherOnlyWithTs) {
  struct Case {
    const char* terms;
    bool set;
  } cases[] = {{"vw,ts", true}, {"vw", false}};
  for (const Case& c : cases) {
    buildPeptide();
    setEnergyTerms(c.terms, TERMS_RESET);
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->vk->tetherPoint[0] = 99;
    run("minimize 0 selftether=a_pep.a/2\n");
    int selected = 0, cleared = 0, untouched = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      const float x = a->vk->tetherPoint[0];
      if (x == 99) untouched++;
      else if (a->re->number == 2 && !isVirtual(a) && std::fabs(x - a->x) < 1e-4) selected++;
      else if (x == 0) cleared++;
    }
    if (c.set) {
      EXPECT_GT(selected, 0) << c.terms;
      EXPECT_GT(cleared, 0) << c.terms;
      EXPECT_EQ(untouched, 0) << c.terms;
    } else {
      EXPECT_EQ(selected + cleared, 0) << c.terms;
    }
  }
}

// minimize tether without free variables has nothing to do.
TEST_F(MinimizeCmdTest, TetherWithoutVariables) {
  buildPeptide();
  fixAll();
  setEnergyTerms("vw", TERMS_RESET);
  setLogical("l_warn", 1);
  run("minimize \"el\" tether\n");
  EXPECT_TRUE(has(reported, "[1990] zero number of variables. Nothing to do")) << reported;
  EXPECT_EQ(activeTerms(), "vw");
}

// minimize tether fits a perturbed copy onto its tether partners; the
// term list is gone afterwards and the free set is back.
TEST_F(MinimizeCmdTest, TetherFitsOntoPartners) {
  run("build string \"ml a\\nse 0 acet ala gly ala cmet\\n\" name=\"ref\"\n");
  S_OB* ref = sh->cuob;
  buildPeptide();
  ASSERT_NE(ref, ob);
  run("build string \"ml a\\nse 0 acet ala gly ala cmet\\n\" name=\"mov\"\nunfix V_//*\n");
  ob = sh->cuob;
  S_AT* b = obFirstAtom(ref);
  for (S_AT* a = obFirstAtom(ob); a && b; a = a->next, b = b->next) a->vk->tetherTo = b;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (!isVirtual(a) && varFree(a, 0)) a->vk->torsion += 0.3;
  ASSERT_EQ(vkge(), 1);
  vkcoat();
  auto rms = [&] {
    double sum = 0;
    int n = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (isVirtual(a) || !a->vk->tetherTo) continue;
      const double d = buildfixture::distance(a, a->vk->tetherTo);
      sum += d * d, n++;
    }
    return std::sqrt(sum / n);
  };
  const double before = rms();
  ASSERT_GT(before, 0.5);
  const std::vector<int> free = freeSet();
  setEnergyTerms("vw,el", TERMS_RESET);
  run("minimize \"to\" tether\n");
  EXPECT_EQ(reported, "");
  EXPECT_LT(rms(), before / 4);
  EXPECT_EQ(activeTerms(), "vw,el");
  EXPECT_EQ(freeSet(), free);
}

// minimize stack minimises every conformation and stores it back.
TEST_F(MinimizeCmdTest, StackMinimisesEveryConformation) {
  buildPeptide();
  setEnergyTerms("vw,el,to", TERMS_RESET);
  run("unfix V_//phi,psi\n");
  auto energy = [&] {
    run("show energy \"vw,el,to\" mute\n");
    return sh->terms[TM_FUNC].val;
  };
  std::vector<double> before;
  for (double turn : {0.4, -0.7}) {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (!isVirtual(a) && varFree(a, 0)) a->vk->torsion += turn;
    vkcoat();
    before.push_back(energy());
    run("store conf\n");
  }
  ASSERT_NE(sh->ak, nullptr);
  ASSERT_EQ(sh->ak->count, 2);
  // The evaluations of each conformation alone (nothing stored).
  long long each = 0;
  for (int i = 0; i < 2; i++) {
    ASSERT_EQ(loadConf(sh->ak, i, 0), 1);
    run("minimize 30\n");
    each += integer("i_out");
  }
  run("minimize stack 30\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(integer("i_out"), each);
  ASSERT_EQ(sh->ak->count, 2);
  for (int i = 0; i < 2; i++) {
    ASSERT_EQ(loadConf(sh->ak, i, 0), 1);
    EXPECT_LT(energy(), before[i] - 1e-3) << i;
  }
}

// The search preparation drops omega torsions unless all is given; with
// nothing left it says so and the free set is back.
TEST_F(MinimizeCmdTest, SearchSelectionFiltersOmega) {
  struct Case {
    const char* words;
    bool empty;
  } cases[] = {{"V_pep.//omg", true}, {"V_pep.//omg all", false}, {"V_pep.//phi", false}};
  for (const Case& c : cases) {
    buildPeptide();
    setEnergyTerms("vw,to", TERMS_RESET);
    run("unfix V_//psi\n");
    const std::vector<int> before = freeSet();
    setLogical("l_warn", 1);
    run((std::string("set conf ") + c.words + " 1\n").c_str());
    setLogical("l_warn", 0);
    EXPECT_EQ(has(reported, "[1998] no variables remained in  v_select1 after mc filtering. Nothing to do"), c.empty)
        << c.words << reported;
    EXPECT_EQ(freeSet(), before) << c.words;
  }
}

// A real array as long as the free-variable list weights the variables
// for the run; another length is not a weighting.
TEST_F(MinimizeCmdTest, WeightsFromRealArray) {
  buildPeptide();
  setEnergyTerms("vw,to", TERMS_RESET);
  ASSERT_EQ(vkge(), 1);
  const int n = sh->nvafe;
  ASSERT_GT(n, 0);
  for (int extra : {0, 1}) {
    std::string values;
    for (int i = 0; i < n + extra; i++) values += " 0.5";
    setLogical("l_info", 1);
    run(("R_w = {" + values + "}\nminimize R_w 3\n").c_str());
    setLogical("l_info", 0);
    EXPECT_EQ(has(printed, " Info> weighting variables for minimizer\n"), extra == 0) << extra << printed;
    EXPECT_EQ(sh->vawt, 0) << extra;
  }
}

// An interrupt during the stack form ends the loop: the interrupted
// conformation and those after it are not stored back.
namespace {
int interruptCalls = 0;
// A bowl at 1 in every variable; the third call raises the interrupt.
int interruptingBowl(double* f, const double* x, double* g, int n, void*) {
  *f = 0;
  for (int i = 0; i < n; i++) *f += (x[i] - 1) * (x[i] - 1), g[i] = 2 * (x[i] - 1);
  if (++interruptCalls == 3) sh->userInterrupt = 1;
  return 1;
}
}  // namespace

TEST_F(MinimizeCmdTest, InterruptEndsTheStackLoop) {
  buildPeptide();
  setEnergyTerms("vw,to", TERMS_RESET);
  run("unfix V_//phi,psi\nstore conf\nstore conf\n");
  ASSERT_NE(sh->ak, nullptr);
  ASSERT_EQ(sh->ak->count, 2);
  const std::vector<double> start = [&] {
    std::vector<double> t;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) t.push_back(a->vk->torsion);
    return t;
  }();
  interruptCalls = 0;
  setMinEvaluator(interruptingBowl, nullptr);
  run("minimize stack 30\n");
  setMinEvaluator(nullptr, nullptr);
  const bool raised = sh->userInterrupt;
  sh->userInterrupt = 0;
  EXPECT_TRUE(raised);
  // The interrupted run's calls and its closing evaluation; the second
  // conformation never ran.
  EXPECT_EQ(interruptCalls, 4);
  for (int i = 0; i < 2; i++) {
    ASSERT_EQ(loadConf(sh->ak, i, 0), 1);
    std::vector<double> t;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) t.push_back(a->vk->torsion);
    EXPECT_EQ(t, start) << i;
  }
}

// Plain form without free variables.
TEST_F(MinimizeCmdTest, PlainWithoutVariables) {
  buildPeptide();
  fixAll();
  setLogical("l_warn", 1);
  run("minimize 5\n");
  EXPECT_TRUE(has(reported, "[1995] zero number of variables. Nothing to do")) << reported;
  EXPECT_EQ(integer("i_out"), 0);
}

// transparent= over three overlapping molecules: the van der Waals energy
// without the pairs between the marked molecules. With E0 the energy of
// no marks and Eall that of all three marked, the three pairs of
// molecules marked in turn add up to Eall + 2 E0 exactly when each drops
// only the pairs between its two molecules.
TEST_F(MinimizeCmdTest, TransparentDropsPairsBetweenMarkedMolecules) {
  run("build string \"ml a\\nse 0 acet ala cmet\\nml b\\nse 0 acet gly cmet\\nml c\\nse 0 acet ala cmet\\n\" "
      "name=\"tri\"\n");
  ob = sh->cuob;
  ASSERT_NE(ob, nullptr) << reported;
  ASSERT_EQ(vkge(), 1) << reported;
  vkcoat();
  S_ML* m[3] = {ob->firstMol, nullptr, nullptr};
  ASSERT_NE(m[0], nullptr);
  m[1] = m[0]->next;
  ASSERT_NE(m[1], nullptr);
  m[2] = m[1]->next;
  ASSERT_NE(m[2], nullptr);
  // The molecules laid close over each other.
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (a->re->ml == m[1]) a->x -= 2.5;
    if (a->re->ml == m[2]) a->y += 2.5;
  }
  setEnergyTerms("vw", TERMS_RESET);
  auto energy = [&](const char* option) {
    run((std::string("show energy \"vw\" mute ") + option + "\n").c_str());
    EXPECT_EQ(reported, "") << option;
    return sh->terms[TM_VW].val;
  };
  const double none = energy("");
  const double all = energy("transparent=a_tri.a,b,c");
  const double ab = energy("transparent=a_tri.a,b");
  const bool flags[3] = {(m[0]->flags & ML_TRANSPARENT_FLAG) != 0, (m[1]->flags & ML_TRANSPARENT_FLAG) != 0,
                         (m[2]->flags & ML_TRANSPARENT_FLAG) != 0};
  EXPECT_TRUE(flags[0] && flags[1] && !flags[2]);
  EXPECT_TRUE(ob->flags & OB_TRANSPARENT_FLAG);
  const double ac = energy("transparent=a_tri.a,c"), bc = energy("transparent=a_tri.b,c");
  EXPECT_NE(ab, none);
  EXPECT_NE(ab, all);
  EXPECT_NEAR(ab + ac + bc, all + 2 * none, 1e-6 * (1 + std::fabs(none)));
  // Without the option the flags follow l_intraMolVW.
  energy("");
  EXPECT_FALSE(ob->flags & OB_TRANSPARENT_FLAG);
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) EXPECT_FALSE(ml->flags & ML_TRANSPARENT_FLAG);
  setLogical("l_intraMolVW", 1);
  energy("");
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) EXPECT_TRUE(ml->flags & ML_TRANSPARENT_FLAG);
  setLogical("l_intraMolVW", 0);
}

}  // namespace minimizecmd_test
