// Tests of set vrestraint through the command loop on the peptide
// Ala-Ala-Ala-Ala: what it needs (libraries, an object, the types), the
// variable-selection form (probability zone, energy well or bump, fixed
// energy; centres now or from an array, bond lengths in Angstrom, the
// name, the refusals), and the residue form (named types, every type that
// fits, a next residue that is missing, sstructure on helix and strand
// residues, energy and fix, only, the refusals).
#include "engine/objects/commands/restraintcmds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/forcefield/energy/libframe.h"  // FF_SIMPLE
#include "engine/forcefield/energy/libraries.h"
#include "engine/forcefield/energy/vrestrainty.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/objects/model/seltree.h"

namespace restraintcmdsvar_test {

using testscript::Script;

const double kDegree = M_PI / 180;
const char kUse[] = "Use: set vrestraint <a_residue(s)> [\"rsName1\", \"rsName2\", ...]\n";

class SetVrestraintTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    ASSERT_EQ(rdLibrary(nullptr, cm_all, FF_SIMPLE), 1);
  }
  S_OB* peptide() {
    run("build string \"se ala ala ala ala\" name=\"p\"\n");
    EXPECT_NE(sh->lastObject, nullptr) << reported;
    p = sh->lastObject;
    return p;
  }
  S_RE* residue(int number) {
    for (S_RE* re = p->firstMol->firstRes; re; re = re->next)
      if (re->number == number) return re;
    return nullptr;
  }
  // The residue's atom of that name.
  S_AT* atom(int number, const char* name) {
    S_RE* re = residue(number);
    for (S_AT* a = re ? re->firstAtom : nullptr; a && a->re == re; a = a->next)
      if (!std::strcmp(a->name, name)) return a;
    return nullptr;
  }
  int count() {
    int n = 0;
    while (p->rs && p->rs[n].on) n++;
    return n;
  }
  // A restraint as "name kind e w2 prob: atom/residue kind centre width
  // ...", angles in degrees.
  std::string describe(int k) {
    const S_RS& r = p->rs[k];
    char text[256];
    std::snprintf(text, sizeof text, "%s %d %.3f %.4f %.5f:", r.name, r.kind, r.e, r.w2, r.prob);
    std::string out = text;
    for (const S_ON* on = r.on; on->atom; on++) {
      const double unit = on->kind == 2 ? 1 : 1 / kDegree;
      std::snprintf(text, sizeof text, " %s/%d %d %.2f %.2f", on->atom->name, on->atom->re->number, on->kind,
                    on->centre * unit, on->width * unit);
      out += text;
      EXPECT_NEAR(on->inv2, 1 / (on->width * on->width), 1e-9);
    }
    EXPECT_NEAR(r.q, (3 * r.w2 - 1) / 2, 1e-12);
    if (r.w2 != 1) {
      EXPECT_NEAR(r.r, 2 * r.e / std::pow(1 - r.w2, 3), 1e-9);
    }
    return out;
  }
  S_OB* p = nullptr;
};

// ---- what both forms need

class SetVrestraintBareTest : public buildfixture::BuildScriptTest {};

TEST_F(SetVrestraintBareTest, NeedsTheLibraries) {
  seltree::addObject("v", 0, {seltree::Mol{"m", {seltree::Res{"ala", 1, {"n", "ca"}}}}});
  run("set vrestraint a_v./1\n");
  EXPECT_NE(reported.find("[2763] libraries not loaded"), std::string::npos) << reported;
}

TEST_F(SetVrestraintTest, NeedsAnObjectAndTheTypes) {
  run("set vrestraint a_/1\n");
  EXPECT_NE(reported.find("[2764] object not found. Command skipped"), std::string::npos) << reported;
  peptide();
  freeVariableRestraintTypes();
  run("set vrestraint a_p./2\n");
  EXPECT_NE(reported.find("[2766] multidimensional variable restraint types not found. Command skipped"),
            std::string::npos)
      << reported;
  EXPECT_EQ(count(), 0);
}

// ---- the variable-selection form

// One restraint over the selected variables, atom by atom: residue 2's
// psi lies on its n, its phi on its c.
TEST_F(SetVrestraintTest, VariableFormOptions) {
  peptide();
  const double psi = atom(2, "n")->vk->torsion / kDegree, phi = atom(2, "c")->vk->torsion / kDegree;
  char now[96];
  setLogical("l_info", 1);
  struct Case {
    const char* options;
    const char* printed;
    const char* described;  // with %1$.2f psi, %2$.2f phi
  } cases[] = {
      {"", " Info> 1 multidimensional vrestraint (zones for biased jumps with relative probability 1.00 ) imposed\n",
       "lc 1 -10.000 0.0000 1.00000: n/2 0 %.2f 30.00 c/2 0 %.2f 30.00"},
      {"0.25 45.", " Info> 1 multidimensional vrestraint (zones for biased jumps with relative probability 0.25 ) imposed\n",
       "lc 1 -10.000 0.0000 0.25000: n/2 0 %.2f 45.00 c/2 0 %.2f 45.00"},
      {"energy -4. 0.5 20.",
       " Info> 1 vrestraint (energy well of depth 4.0,action radius of 20.0 with 0.50 flat center) imposed\n",
       "lc 0 -4.000 0.2500 1.00000: n/2 0 %.2f 20.00 c/2 0 %.2f 20.00"},
      {"energy 3.",
       " Info> 1 vrestraint (energy bump of height 3.0,action radius of 30.0 with 0.00 flat center) imposed\n",
       "lc 0 3.000 0.0000 1.00000: n/2 0 %.2f 30.00 c/2 0 %.2f 30.00"},
      {"fix -2. 0.5",
       " Info> 1 vrestraint (energy well of depth 2.0,action radius of 30.0 with 0.00 flat center) imposed\n",
       "lc 2 -2.000 0.0000 0.50000: n/2 0 %.2f 30.00 c/2 0 %.2f 30.00"},
      {"name=\"abcdefghijklmnopqrs\" mute", "", "abcdefghijklmno 1 -10.000 0.0000 1.00000: n/2 0 %.2f 30.00 c/2 0 %.2f 30.00"},
  };
  int k = 0;
  for (const Case& c : cases) {
    const std::string command = std::string("set vrestraint v_p./2/phi,psi ") + c.options + "\n";
    SCOPED_TRACE(command);
    run(command.c_str());
    EXPECT_EQ(reported, "");
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(integer("i_out"), 1);
    ASSERT_EQ(count(), k + 1);
    std::snprintf(now, sizeof now, c.described, psi, phi);
    EXPECT_EQ(describe(k), now);
    k++;
  }
}

// Centres from an array in selection order (degrees, Angstrom for a bond
// length); only replaces the object's restraints.
TEST_F(SetVrestraintTest, VariableFormCentresFromAnArray) {
  peptide();
  // A free bond length of its own name (variable selections take free
  // variables only).
  std::strcpy(atom(3, "ca")->vk->bName, "bxx");
  atom(3, "ca")->vk->bMask |= 1;
  run("set vrestraint v_p./2/phi,psi\nset vrestraint v_p./2/phi,psi\n");
  ASSERT_EQ(count(), 2);
  run("set vrestraint v_p./2/phi,psi | v_p./3/bxx {10.,-20.,1.6} 0.5 12. only\n");
  EXPECT_EQ(reported, "");
  ASSERT_EQ(count(), 1);
  EXPECT_EQ(describe(0), "lc 1 -10.000 0.0000 0.50000: n/2 0 10.00 12.00 c/2 0 -20.00 12.00 ca/3 2 1.60 12.00");
}

TEST_F(SetVrestraintTest, VariableFormRefusals) {
  peptide();
  const Script scripts[] = {
      {"set vrestraint v_p./2/phi,psi {10.}\n", "",
       "[2649] the array of values (1 elements) must correspond to the selection (2 elements)"},
      {"set vrestraint v_p./2/phi,psi -0.5\n", "",
       "[2648] negative probability [-0.50]. To impose an energy well, use 'set vrestraint energy ..'"},
      {"set vrestraint v_p./2/phi,psi fix -1., -2.\n", "", "[2648] negative probability [-2.00]."},
      {"set vrestraint v_p./2/phi,psi 1. 0.\n", "", " the action radius must not be 0"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(count(), 0);
}

// ---- the residue form

TEST_F(SetVrestraintTest, NamedTypesOnAResidue) {
  peptide();
  setLogical("l_info", 1);
  run("set vrestraint a_p./2 \"aa\" \"ab\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed,
            " Info> imposing to  2 ala:   aa   ab\n"
            " Info> 2 multidimensional vrestraints (zones for biased jumps with relative probability 1.00 ) "
            "imposed\n");
  EXPECT_EQ(integer("i_out"), 2);
  ASSERT_EQ(count(), 2);
  // phi of the residue (its c), psi of the next one (residue 3's n).
  EXPECT_EQ(describe(0), "aa 1 -0.870 0.2500 0.48237: c/2 0 -63.16 20.39 n/3 0 -40.25 19.41");
  EXPECT_EQ(describe(1), "ab 1 -0.317 0.2500 0.18965: c/2 0 -137.36 44.02 n/3 0 148.19 31.34");
}

// Every type whose first pattern matches and whose variables exist: the
// nine alanine regions on residue 2, on the last residue only the region
// that restrains phi alone (its psi would lie in a residue 5).
TEST_F(SetVrestraintTest, EveryFittingTypeOnTheResidues) {
  peptide();
  struct Case {
    const char* command;
    const char* names;
  } cases[] = {
      {"set vrestraint a_p./2 only\n", "aa ab ap ad ag al ae ay az"},
      {"set vrestraint a_p./4 only\n", "ae"},
      {"set vrestraint a_p./2:3 energy only\n", "aa ab ap ad ag al ae ay az aa ab ap ad ag al ae ay az"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    run(c.command);
    EXPECT_EQ(reported, "");
    std::string names;
    for (int k = 0; k < count(); k++) names += std::string(k ? " " : "") + p->rs[k].name;
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(integer("i_out"), count());
  }
  for (int k = 0; k < count(); k++) EXPECT_EQ(p->rs[k].kind, 0) << k;
}

// sstructure keeps a helix residue to the "?a" phi/psi regions and a
// strand residue to the "?b" ones; a coil residue gets all.
TEST_F(SetVrestraintTest, SstructurePicksTheRegion) {
  peptide();
  residue(2)->ss = 'H';
  residue(3)->ss = 'E';
  residue(1)->ss = '_';
  run("set vrestraint a_p./1:3 sstructure fix\n");
  EXPECT_EQ(reported, "");
  std::string names;
  for (int k = 0; k < count(); k++) names += std::string(k ? " " : "") + p->rs[k].name;
  EXPECT_EQ(names, "aa ab ap ad ag al ae ay az aa ab");
  for (int k = 0; k < count(); k++) EXPECT_EQ(p->rs[k].kind, 2) << k;
}

TEST_F(SetVrestraintTest, ResidueFormRefusals) {
  peptide();
  seltree::addObject("c", 1, {seltree::Mol{"m", {seltree::Res{"ala", 1, {"n", "ca"}}}}});
  const std::string none = std::string("[2650] specify residues. ") + kUse;
  const std::string level = std::string("[2651] wrong selection level. ") + kUse;
  const Script scripts[] = {
      {"set vrestraint\n", "", none.c_str()},
      {"set vrestraint a_p./2/ca\n", "", level.c_str()},
      {"set vrestraint a_p. \"aa\"\n", "", "[2651] wrong selection level."},
      {"set vrestraint a_p./2 \"aa\" \"zz\"\n", "", "[2652] unrecognized 2-th restraint type"},
      {"set vrestraint a_c./1\n", "", "[2765] Current object is NOT a true VEK-object"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(count(), 0);
}

}  // namespace restraintcmdsvar_test
