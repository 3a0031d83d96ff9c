// Tests of find molecule's superposition, tethers and distance restraints
// through the command loop: the common-substructure superposition of two
// copies of pdb2pqr-doc's LIG_1HPV.mol2, one moved by a known rigid motion
// (pairs, deviation, transformation, output selection, the modes and the
// distance threshold), small chains built in code for the partial common
// part, the tethers and placeholder restraints on an internal-coordinate
// target, the refusals, and a page's search stopped at its time mark.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "chem/shell/bestsuper.h"
#include "chem/smiles/objsearch.h"
#include "engine/forcefield/energy/restraints.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace objsearch_super_test {

const char* kLigand = "/usr/share/doc/pdb2pqr/examples/ligands/LIG_1HPV.mol2";

using seltree::Mol;
using seltree::Res;

template <class T>
T* outVar(const char* name, int type) {
  int t = 0;
  void* r = fnimnaValue(name, &t);
  EXPECT_EQ(t, type) << name;
  return t == type ? static_cast<T*>(r) : nullptr;
}

long long intOut() { return outVar<S_VAII>("i_out", WD_INTEGER)->value; }
double realOut() { return outVar<S_VADB>("r_out", WD_REAL)->value; }
std::vector<double> realsOut() {
  S_VADBAY* r = outVar<S_VADBAY>("R_out", WD_RARRAY);
  return std::vector<double>(r->pt, r->pt + r->size);
}
std::vector<std::string> stringsOut() {
  S_VASTAY* r = outVar<S_VASTAY>("S_out", WD_SARRAY);
  std::vector<std::string> v;
  for (int k = 0; k < r->size; k++) v.push_back(r->pt[k] ? r->pt[k] : "");
  return v;
}

std::vector<S_AT*> atomsOf(S_OB* ob) {
  std::vector<S_AT*> v;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next) v.push_back(a);
  return v;
}

// The atoms of the output selection.
int outSelected(S_OB* ob) {
  int n = 0;
  for (S_AT* a : atomsOf(ob)) n += (a->selMask >> 4) & 1;
  return n;
}

// A zigzag chain c1-c2-c3-<last> in the xy plane, shifted by dz, in an
// object of the kind (0: internal coordinates).
S_OB* chain(const char* name, int kind, const char* last, double dz) {
  S_OB* ob = seltree::addObject(name, kind, {Mol{"m", {Res{"lig", 1, {"c1", "c2", "c3", last}}}}});
  const double xy[4][2] = {{0, 0}, {1.25, 0.8}, {2.5, 0}, {3.75, 0.8}};
  std::vector<S_AT*> at = atomsOf(ob);
  for (int i = 0; i < 4; i++) {
    at[i]->x = xy[i][0];
    at[i]->y = xy[i][1];
    at[i]->z = dz;
    if (i) seltree::bond(at[i - 1], at[i]);
  }
  return ob;
}

class ObjSuperTest : public testscript::ScriptTest {
protected:
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
  // Two copies of the ligand, objects 1 and 2; the second is turned a
  // quarter about z and moved by (1, 2, 3): (x, y, z) -> (1 - y, 2 + x, 3 + z).
  void readTwoLigands() {
    ASSERT_EQ(access(kLigand, R_OK), 0) << "pdb2pqr-doc is not installed";
    setLogical("l_info", 0);
    run((std::string("read mol2 \"") + kLigand + "\"\nread mol2 \"" + kLigand + "\"\n").c_str());
    ASSERT_TRUE(sh->firstObject && sh->firstObject->next);
    for (S_AT* a : atomsOf(sh->firstObject->next)) {
      const double x = a->x, y = a->y;
      a->x = 1 - y;
      a->y = 2 + x;
      a->z += 3;
    }
  }
};

// The moved copy goes back onto the first: the transformation is the
// inverse motion, (x, y, z) -> (y - 2, 1 - x, z - 3), and nothing remains.
TEST_F(ObjSuperTest, SuperimposesAMovedCopy) {
  readTwoLigands();
  const double expected[12] = {0, 1, 0, -2, -1, 0, 0, 1, 0, 0, 1, -3};
  struct Case {
    const char* options;
    int pairs;  // the probe is found whole in the target: every atom pairs, whatever the mode
  } cases[] = {{"", 35}, {"heavy", 35}, {"fast", 35}, {"all", 35}, {"cartesian=100.", 35}};
  for (const Case& c : cases) {
    setLogical("l_info", 1);
    run((std::string("find molecule a_2. a_1. sstructure ") + c.options + "\n").c_str());
    // Every symmetry mapping of the probe is fitted; the first is the copy's own.
    const std::string line = " find molecule> " + std::to_string(c.pairs) + " matching atoms found  in lim_478_200_pdb1hpv_1\n";
    EXPECT_EQ(printed.find(" Info> 0 rmsd=0.000000\n"), 0u) << c.options << printed;
    EXPECT_NE(printed.find(" Info> permutations processed = 16\n" + line), std::string::npos) << c.options << printed;
    EXPECT_EQ(reported, "") << c.options;
    EXPECT_EQ(intOut(), c.pairs) << c.options;
    EXPECT_NEAR(realOut(), 0, 1e-3) << c.options;
    std::vector<double> t = realsOut();
    ASSERT_EQ(t.size(), 12u);
    for (int k = 0; k < 12; k++) EXPECT_NEAR(t[k], expected[k], 1e-3) << c.options << " element " << k;
    S_VAMT* m = outVar<S_VAMT>("M_out", WD_MATRIX);
    ASSERT_TRUE(m && m->rows == 3 && m->cols == 3);
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) EXPECT_NEAR(m->mt[i][j], expected[4 * i + j], 1e-3) << c.options;
    // Pairs name the same atom on both sides; the rest of the probe's
    // entries stay empty.
    std::vector<std::string> names = stringsOut();
    ASSERT_EQ(names.size(), 35u);
    for (int k = 0; k < 35; k++) {
      if (k >= c.pairs) {
        EXPECT_EQ(names[k], "") << c.options;
        continue;
      }
      size_t bar = names[k].find('|');
      ASSERT_NE(bar, std::string::npos) << names[k];
      EXPECT_EQ(names[k].substr(0, bar), names[k].substr(bar + 1)) << c.options;
    }
    EXPECT_EQ(outSelected(sh->firstObject), c.pairs) << c.options;
    EXPECT_EQ(outSelected(sh->firstObject->next), 0) << c.options;
  }
}

// Pairs farther apart than the cartesian threshold are not taken: the
// moved copy lies more than 2.5 away everywhere.
TEST_F(ObjSuperTest, DistanceThresholdDropsFarPairs) {
  readTwoLigands();
  setLogical("l_info", 1);
  run("find molecule a_2. a_1. sstructure cartesian=0.5\nprint l_out i_out\n");
  EXPECT_EQ(printed, " find molecule> NO match found\nno 0 \n");
  EXPECT_EQ(outSelected(sh->firstObject), 0);
  // The threshold is kept for the next search and reset without the option.
  run("find molecule a_2. a_1. sstructure\nprint i_out\n");
  EXPECT_NE(printed.find(" find molecule> 35 matching atoms found  in lim_478_200_pdb1hpv_1\n35 \n"), std::string::npos)
      << printed;
}

// The chains share c1-c2-c3: three pairs, each atom with its namesake;
// pieces below minMCSFragmentSize give none.
TEST_F(ObjSuperTest, PartialCommonPart) {
  chain("t", 1, "o1", 0);
  chain("p", 1, "n1", 5);
  setLogical("l_info", 1);
  const testscript::Script scripts[] = {
      {"find molecule a_p. a_t. sstructure\nprint i_out\nprint S_out\nprint R_out\n",
       " Info> maximum common substructure mode\n Info> 0 rmsd=0.000000\n Info> permutations processed = 1\n"
       " find molecule> 3 matching atoms found  in m\n3 \nc1|c1 c2|c2 c3|c3  \n1. 0. 0. 0. 0. 1. 0. 0. 0. 0. 1. -5. \n",
       nullptr},
      {"minMCSFragmentSize = 4\nfind molecule a_p. a_t. sstructure\nprint l_out i_out\n",
       " Info> maximum common substructure mode\n find molecule> NO match found\nno 0 \n", nullptr},
      {"minMCSFragmentSize = 3\nfind molecule a_p. a_t. sstructure\nprint i_out\n",
       " Info> maximum common substructure mode\n Info> 0 rmsd=0.000000\n Info> permutations processed = 1\n"
       " find molecule> 3 matching atoms found  in m\n3 \n", nullptr},
  };
  check(scripts, sizeof scripts / sizeof *scripts);
}

// On an internal-coordinate target: tether ties each matched target atom
// to its probe atom (graph match and superposition), drestraint gives each
// pair a placeholder restraint (own bounds 0 and weight 1).
TEST_F(ObjSuperTest, TethersAndRestraints) {
  S_OB* target = chain("t", 0, "c4", 0);
  S_OB* probe = chain("p", 1, "c4", 5);
  std::vector<S_AT*> ta = atomsOf(target), pa = atomsOf(probe);
  setLogical("l_info", 1);
  struct Case {
    const char* command;
    const char* printed;
    bool tethered, restrained, superimposed;
  } cases[] = {
      {"find molecule a_p. a_t. tether\n", " find molecule> 4 matching atoms found and tethered in m\n", true, false,
       false},
      {"find molecule a_p. a_t. sstructure tether\n", " find molecule> 4 matching atoms found and tethered in m\n",
       true, false, true},
      {"find molecule a_p. a_t. sstructure drestraint\n", " find molecule> 4 matching atoms found  in m\n", false,
       true, true},
      {"find molecule a_p. a_t.\n", " find molecule> 4 matching atoms found  in m\n", false, false, false},
  };
  for (const Case& c : cases) {
    for (S_AT* a : ta) {
      a->vk->tetherTo = nullptr;
      std::free(a->vk->cn);
      a->vk->cn = nullptr;
    }
    run(c.command);
    // The superposition fits both numberings of the symmetric chain first.
    const std::string fits = c.superimposed
                                 ? " Info> 0 rmsd=0.000000\n Info> 1 rmsd=0.000000\n Info> permutations processed = 2\n"
                                 : "";
    EXPECT_EQ(printed, fits + c.printed) << c.command;
    EXPECT_EQ(reported, "") << c.command;
    EXPECT_EQ(outSelected(target), 4) << c.command;
    // The chain is symmetric: each target atom goes with the probe atom at
    // its place or at the mirrored one.
    for (int i = 0; i < 4; i++) {
      S_AT* partner = c.tethered ? ta[i]->vk->tetherTo : nullptr;
      if (c.tethered) {
        EXPECT_TRUE(partner == pa[i] || partner == pa[3 - i]) << c.command << " atom " << i;
      } else {
        EXPECT_EQ(ta[i]->vk->tetherTo, nullptr) << c.command;
      }
      if (!c.restrained) {
        EXPECT_EQ(ta[i]->vk->cn, nullptr) << c.command;
        continue;
      }
      ASSERT_NE(ta[i]->vk->cn, nullptr) << c.command;
      const S_CNLI& r = ta[i]->vk->cn[0];
      EXPECT_TRUE(r.partner == pa[i] || r.partner == pa[3 - i]) << c.command << " atom " << i;
      EXPECT_EQ(r.lo, 0.0f);
      EXPECT_EQ(r.up, 0.0f);
      EXPECT_EQ(r.w, 1.0f);
      EXPECT_EQ(ta[i]->vk->cn[1].partner, nullptr);
    }
  }
}

TEST_F(ObjSuperTest, Refusals) {
  chain("t", 1, "o1", 0);
  chain("v", 0, "o1", 0);
  chain("p", 1, "o1", 5);
  setLogical("l_info", 1);
  setLogical("l_warn", 1);
  const testscript::Script scripts[] = {
      {"find molecule \"CCCO\" a_t. sstructure\n", "", "two atom selectors required"},
      {"find molecule a_p. \"CCCO\" sstructure\n", "", "two atom selectors required"},
      {"find molecule a_p. a_t. tether\n", "", "[907] tether option can only be used with VEK target object"},
      {"find molecule a_p. a_t. drestraint\n", "", "[907] drestraint option can only be used with VEK object"},
      {"find molecule a_p. \"CCCO\" drestraint\n", "", "[907] drestraint option can only be used with VEK object"},
      {"find molecule \"CCCO\" a_v. reverse tether\n", "",
       "[906] tether option can only be used with two molecular objects"},
      // An empty selection ends a tether search, successfully.
      {"find molecule a_p.c9 a_v. tether\nprint \"after\"\n",
       " Warning> [3907] one of two selections is empty\nafter \n", nullptr},
  };
  check(scripts, sizeof scripts / sizeof *scripts);
}

// A search that the time limit would let run on ends at the page's time
// mark when the page asked for it: a graphite-like sheet against itself
// in mode 2 has a product of thousands of bond pairs.
TEST_F(ObjSuperTest, PageSearchEndsAtItsTimeMark) {
  const int side = 7;
  static std::vector<std::string> texts;
  texts.clear();
  for (int i = 0; i < side * side; i++) texts.push_back("c" + std::to_string(i + 1));
  // A different hetero atom at one corner of each grid: neither holds the
  // other whole, so the common substructure is searched.
  for (const char* name : {"s1", "s2"}) {
    texts[0] = name[1] == '1' ? "n1" : "o1";
    std::vector<const char*> names;
    for (const std::string& t : texts) names.push_back(t.c_str());
    S_OB* ob = seltree::addObject(name, 1, {Mol{"m", {Res{"grd", 1, names}}}});
    std::vector<S_AT*> at = atomsOf(ob);
    for (int r = 0; r < side; r++)
      for (int c = 0; c < side; c++) {
        S_AT* a = at[r * side + c];
        a->x = 1.4 * c;
        a->y = 1.4 * r;
        if (c) seltree::bond(at[r * side + c - 1], a);
        if (r) seltree::bond(at[(r - 1) * side + c], a);
      }
  }
  // mcsTimeout alone would let it run 100 s: the page's mark ends it.
  run("mcsTimeout = 100\nPAGE.timeBudgetMs = 300\n");
  run("find molecule a_s2. a_s1. sstructure heavy\nprint \"after\"\n", CMFI_AUTO_STARTUP);
  while (sh->inputDepth > 0) czcmfi();
  EXPECT_NE(reported.find("[3266]"), std::string::npos) << reported;
}

}  // namespace objsearch_super_test
