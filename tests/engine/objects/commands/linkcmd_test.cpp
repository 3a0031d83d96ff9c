// Tests of make function stack (dependence types from the shell's stack)
// and of the link command: dependence groups, plain groups, the guards of
// sequence linking, the molecule form and the crystal-cell group's count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/commands/confload.h"
#include "engine/objects/commands/linkcmd.h"
#include "engine/objects/model/eqvars.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/modelcmd_services.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/delparts.h"
#include "engine/shell/vars/seqextras.h"
#include "tables/shell/pitem.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace linkcmd_test {

using seltree::Mol;
using seltree::Res;
using testscript::Script;

class LinkTest : public testscript::ScriptTest {
protected:
  // If the base set-up fails, the shell may not be usable, so nothing more is set.
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 1);
  }
  // This also runs after a failed set-up, hence the check of sh. Groups, dependence types and the
  // stack are released while the shell and its object list still exist, before the base class
  // tears them down.
  void TearDown() override {
    if (sh) {
      for (S_OB* ob = sh->firstObject; ob; ob = ob->next) freeEqGroups(ob);
      freeEqCouplings();
      dtStack(sh->ak);
    }
    ScriptTest::TearDown();
  }
  // An internal-coordinate object of two residues with named variables.
  S_OB* icObject(const char* name) {
    // Atoms are numbered through the object: 0 and 1 are n and ca of residue 1, 2 and 3 those of
    // residue 2. So phi and chi are the torsions of atoms 0 and 1, psi and omg those of atoms 2
    // and 3.
    S_OB* ob = seltree::addObject(name, 0, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}, Res{"ala", 2, {"n", "ca"}}}}});
    const char* names[4][3] = {{"phi", "a1", "b1"}, {"chi", "a2", "b2"}, {"psi", "a3", "b3"}, {"omg", "a4", "b4"}};
    for (int i = 0; i < 4; i++) {
      S_VK* vk = seltree::atomAt(ob, i)->vk;
      std::strcpy(vk->tName, names[i][0]);
      std::strcpy(vk->aName, names[i][1]);
      std::strcpy(vk->bName, names[i][2]);
      vk->tKind = 3;
      // The masks start with bit 4 clear, so a test that later finds it set knows that link put it
      // there.
      vk->tMask = vk->aMask = vk->bMask = 1;
      vk->bond = 1.5;
      vk->angle = 1.9;
    }
    return ob;
  }
  // One conformation per main value: phi takes it, chi its square.
  void stack(S_OB* ob, const std::vector<double>& phi) {
    // The old stack is dropped first, so a test can call this again with other values. For phi of
    // 0, 0.5 and 1.0 the stored chi values are 0, 0.25 and 1.0. The object is left with the last
    // pair.
    dtStack(sh->ak);
    for (size_t k = 0; k < phi.size(); k++) {
      seltree::atomAt(ob, 0)->vk->torsion = phi[k];
      seltree::atomAt(ob, 1)->vk->torsion = phi[k] * phi[k];
      sh->terms[26].val = static_cast<double>(k);
      // A fatal assertion leaves only this helper; the calling test goes on.
      ASSERT_EQ(storeConf(sh->ak, -1, 0), 1);
    }
  }
};

// The dependent selection comes first in the command and the main variable second.
TEST_F(LinkTest, MakeFunctionStackTabulatesTheDependentVariables) {
  S_OB* ob = icObject("k");
  stack(ob, {0, 0.5, 1.0, 1.5, 2.0});
  setLogical("l_info", 1);
  run("make function stack V_//chi V_//phi\n");
  EXPECT_EQ(printed, " Info> dependence type 1 with 1 variables and 5 interpolation points created\n") << reported;
  // One type gives a count of 2 because numbering starts at 1: type 1 is eqCouplings[1], and slot
  // 0 is not a type made here.
  ASSERT_EQ(sh->neqCouplings, 2);
  const S_EQCP* cp = sh->eqCouplings[1];
  ASSERT_NE(cp, nullptr);
  // The coefficients take six numbers per point, row after row. For row 1 and point 2 the block
  // starts at (5 + 2) * 6 = 42, and its value, at 45, is the square of phi = 1.0.
  EXPECT_EQ(cp->n, 5);
  EXPECT_FLOAT_EQ(cp->period, 2.0f);
  // The main variable is counted here, while the message above counts just the dependent ones.
  EXPECT_EQ(cp->nMembers, 2);
  // Index 0 is the main variable, index 1 the first dependent one. Kind 0 is a torsion; the planar
  // angles a1 and a2 below give kind 1.
  EXPECT_EQ(cp->kinds[1], 0);
  // The cubic of row 1 passes through the tabulated squares.
  for (int k = 0; k + 1 < cp->n; k++) EXPECT_NEAR(cp->coef[(cp->n + k) * 6 + 3], 0.25 * k * k, 1e-5) << k;
  run("make function stack V_//a1,a2 V_//phi\n");
  EXPECT_NE(printed.find("dependence type 2 with 2 variables"), std::string::npos) << printed << reported;
  EXPECT_EQ(sh->eqCouplings[2]->kinds[1], 1);
}

// The stack is changed between the tables so that each refusal is reached: first no stack, then
// uneven values, then a valid stack with wrong arguments, last a stack that no longer fits.
TEST_F(LinkTest, MakeFunctionStackRefusals) {
  S_OB* ob = icObject("k");
  const Script none[] = {
      {"make function stack V_//chi V_//phi\n", "", "stack should contain at least two conformations"},
  };
  CHECK_SCRIPTS(none);
  stack(ob, {0, 0.5, 1.1, 1.5, 2.0});
  // Five values from 0 to 2.0 should be 0.5 apart, so item 2 should be 1.0. The printed line gives
  // the value found, the value expected, their difference and the index.
  const Script uneven[] = {
      {"make function stack V_//chi V_//phi\n", "1.100000 1.000000 0.100000 2\n",
       "master variable values should be evenly spaced in 0. to maximum range"},
  };
  CHECK_SCRIPTS(uneven);
  // Two conformations are the least accepted and are evenly spaced by nature, so the refusals
  // below come from the arguments. In both "bad master" rows the main variable is also among the
  // dependent ones.
  stack(ob, {0, 1.0});
  const Script refusals[] = {
      {"make function V_//chi V_//phi\n", "", "currently can only make dependence from stack"},
      {"make function stack V_//chi\n", "", "two variable selections expected"},
      {"make function stack V_//phi V_//phi\n", "", "bad master variable selection"},
      {"make function stack V_//phi,chi V_//chi\n", "", "bad master variable selection"},
  };
  CHECK_SCRIPTS(refusals);
  // A refused command must not leave a half-made type behind; the first success would make this 2.
  EXPECT_EQ(sh->neqCouplings, 0);
  // The same command that could use the stack before is refused once another object is added after
  // the stack was stored.
  seltree::addObject("more", 0, {Mol{"a", {Res{"ala", 1, {"n"}}}}});
  const Script other[] = {
      {"make function stack V_//chi V_//phi\n", "", "[1004] existing stack is incompatible with the object."},
  };
  CHECK_SCRIPTS(other);
}

TEST_F(LinkTest, DependenceGroups) {
  S_OB* ob = icObject("k");
  stack(ob, {0, 0.5, 1.0, 1.5, 2.0});
  run("make function stack V_//chi V_//phi\n");
  // Type 1 describes one torsion that depends on one main variable. Type 2 does not exist, a2 is a
  // planar angle where a torsion is due, and chi, psi and phi together are three variables where
  // the type has two.
  const Script refusals[] = {
      {"link V_//chi V_//phi\n", "", "cannot automatocally assign the dependence type yet"},
      {"link V_//chi V_//phi 2\n", "", "unknown variable dependence type"},
      {"link V_//a2 V_//phi 1\n", "", "variable 2 in the dependence type 1 is not supposed to be a planar angle"},
      {"link V_//chi,psi V_//phi 1\n", "", "dependence type 1 only has 2 variables"},
      {"link V_//chi V_//phi,psi 1\n", "", "only one main variable expected"},
  };
  CHECK_SCRIPTS(refusals);
  // None of the refusals may leave a group on the object.
  EXPECT_EQ(eqGroupsOf(ob), nullptr);
  run("link V_//chi V_//phi 1\n");
  S_EQGR* g = eqGroupsOf(ob);
  ASSERT_NE(g, nullptr) << reported;
  // For a dependence group, relation holds the number of the dependence type; plain groups have 0.
  EXPECT_EQ(g->relation, 1);
  EXPECT_EQ(g->kind, 0);
  ASSERT_EQ(eqMemberCount(g), 2);
  // The main variable is stored first, although the command names it second.
  EXPECT_EQ(g->members[0], seltree::atomAt(ob, 0));
  EXPECT_EQ(g->members[1], seltree::atomAt(ob, 1));
  // Bit 4 marks a variable that follows another; the main one stays without it.
  EXPECT_TRUE(seltree::atomAt(ob, 1)->vk->tMask & 4);
  EXPECT_FALSE(seltree::atomAt(ob, 0)->vk->tMask & 4);
  // The dependent torsion follows the main one.
  seltree::atomAt(ob, 0)->vk->torsion = 1.0;
  // Setting phi does not move chi by itself. stack() left phi at 2.0 and chi at 4.0; phi = 1.0 is
  // a tabulated point, whose square is 1.0.
  eqAllImpose();
  EXPECT_NEAR(seltree::atomAt(ob, 1)->vk->torsion, 1.0, 1e-4);
}

TEST_F(LinkTest, PlainGroupsTakeTheFirstSelectedKind) {
  S_OB* ob = icObject("k");
  setLogical("l_info", 1);
  // The selection takes in torsions, angles and lengths of residue 2, but one plain group holds
  // one kind. The torsion comes first, so psi and omg are tied and the angles stay free.
  run("link V_/2/*\n");
  S_EQGR* g = eqGroupsOf(ob);
  ASSERT_NE(g, nullptr) << reported;
  EXPECT_EQ(g->relation, 0);
  EXPECT_EQ(g->kind, 0);
  ASSERT_EQ(eqMemberCount(g), 2);
  EXPECT_EQ(g->members[0], seltree::atomAt(ob, 2));
  EXPECT_TRUE(seltree::atomAt(ob, 3)->vk->tMask & 4);
  EXPECT_FALSE(seltree::atomAt(ob, 3)->vk->aMask & 4);
  // The message counts followers: two members make one linked variable. It needs l_info on.
  EXPECT_NE(printed.find(" Info> 1 variables linked to "), std::string::npos) << printed;
}

TEST_F(LinkTest, MoleculeFormTiesCorrespondingVariablesAcrossMolecules) {
  // Molecule a has two atoms, b two, c only one: the second group skips c.
  S_OB* ob = seltree::addObject("m", 0,
                                {Mol{"a", {Res{"ala", 1, {"n", "ca"}}}}, Mol{"b", {Res{"ala", 1, {"n", "ca"}}}},
                                 Mol{"c", {Res{"ala", 1, {"n"}}}}});
  // Across the molecules, atoms 0 and 1 belong to a, 2 and 3 to b, and 4 to c.
  for (int i = 0; i < 5; i++) {
    S_VK* vk = seltree::atomAt(ob, i)->vk;
    std::strcpy(vk->tName, "tor");
    std::strcpy(vk->aName, "ang");
    std::strcpy(vk->bName, "len");
    vk->tMask = vk->aMask = vk->bMask = 1;
    vk->bond = 1.5;
    vk->angle = 1.9;
    // The torsions run from 0 to 0.4. Atoms 0, 2 and 4 average 0.2, and so do atoms 1 and 3, so
    // one expected value serves all five atoms at the end. Taking the leader's value instead would
    // give 0 and 0.1.
    vk->torsion = 0.1 * i;
  }
  run("link V_//tor,len molecule\n");
  ASSERT_EQ(reported, "");
  struct Want {
    int kind;
    std::vector<int> atoms;
  };
  // Groups are ordered by the atom's place in its molecule, then by kind: 0 for torsions, 2 for
  // bond lengths. The second place has no atom in c.
  const Want want[] = {{0, {0, 2, 4}}, {2, {0, 2, 4}}, {0, {1, 3}}, {2, {1, 3}}};
  S_EQGR* g = eqGroupsOf(ob);
  for (const Want& w : want) {
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->relation, 0);
    EXPECT_EQ(g->kind, w.kind);
    ASSERT_EQ(eqMemberCount(g), static_cast<int>(w.atoms.size()));
    for (size_t i = 0; i < w.atoms.size(); i++) EXPECT_EQ(g->members[i], seltree::atomAt(ob, w.atoms[i])) << i;
    g = g->next;
  }
  // The list must end after the four groups; no angle group may follow.
  EXPECT_EQ(g, nullptr);
  // Followers carry the linked mark in the kinds linked, not in the angle.
  EXPECT_TRUE(seltree::atomAt(ob, 2)->vk->tMask & 4);
  EXPECT_TRUE(seltree::atomAt(ob, 4)->vk->bMask & 4);
  EXPECT_FALSE(seltree::atomAt(ob, 2)->vk->aMask & 4);
  EXPECT_FALSE(seltree::atomAt(ob, 0)->vk->tMask & 4);
  // Imposing the groups made their torsions equal (0, 0.2, 0.4 and 0.1,
  // 0.3 before).
  for (int i = 0; i < 5; i++) EXPECT_NEAR(seltree::atomAt(ob, i)->vk->torsion, 0.2, 1e-6) << i;
}

TEST_F(LinkTest, MoleculeFormWithNothingSelected) {
  icObject("k");
  const Script none[] = {{"link V_//zzz molecule\n", "", "no variables selected\n"}};
  CHECK_SCRIPTS(none);
  EXPECT_EQ(eqGroupsOf(sh->cuob), nullptr);
}

// The order of the steps matters: the first rows need a shell without objects, the next ones a
// chemical array, and the last ones first a Cartesian and then an internal-coordinate object.
TEST_F(LinkTest, GuardsOfTheCommand) {
  S_VAPTAY* chems = &sh->vaptay[variable("chems", WD_PARRAY)];
  chems->itemKind = PT_MOL;
  const Script empty[] = {
      {"link\n", "", "[2764] object not found. Command skipped"},
      // The group form needs no object: it goes to the chemistry first.
      {"link group\n", "", "Syntax:\n  link group scaffold i_rnum [filter=s_filter]"},
      {"link group chems 1 delete\n", "", "Syntax:\n  link group scaffold i_rnum"},  // no scaffold in it
  };
  CHECK_SCRIPTS(empty);
  void* scaffold[1] = {nullptr};
  chems->pt = scaffold;
  chems->size = 1;
  // An empty first item is no scaffold either.
  const Script chemistry[] = {{"link group chems 1 delete\n", "", "Syntax:\n  link group scaffold i_rnum"}};
  CHECK_SCRIPTS(chemistry);
  // The item array is a local of this test, so the variable must let go of it before the shell is
  // torn down.
  chems->pt = nullptr;
  chems->size = 0;
  // The 3 makes an object that link refuses for variables and cells, unlike the 0 in icObject.
  // With an object present, a bare "link" now gets as far as the syntax message.
  seltree::addObject("x", 3, {Mol{"a", {Res{"ala", 1, {"n"}}}}});
  const Script cartesian[] = {
      {"link V_//n\n", "", "[2008] Current object is NOT a true VEK-object, it needs conversion"},
      {"link cell\n", "", "[2008] Current object is NOT a true VEK-object, it needs conversion"},
      {"link\n", "", "[2020]\n Syntax: link v_select [v_select2]\n"},
      {"link a_x.\n", "", " Warning> no alignments found."},
      {"link a_x.a/1 sequence\n", "", "[2017]  Syntax: link <ms_>"},
      {"link help\n",
       " Syntax: link <ms_>  {<ali1> .. [only] | alignment | sequence | <seq1> <seq2>  ... <seqN>}\n", nullptr},
  };
  CHECK_SCRIPTS(cartesian);
  // This object passes the conversion check, so "link cell" fails later, on the number of
  // molecules.
  icObject("k");
  const Script cell[] = {{"link cell\n", "", " could not find the right number of molecules to be linked"}};
  CHECK_SCRIPTS(cell);
}

// The secondary structure of the residues' HELIX and SHEET records (the
// committed entry, tests/data/pdb/README) as one string.
std::string residueCodes(const S_ML* ml) {
  std::string codes;
  // Residues without a type, or of another class, add no letter. For this entry 76 letters remain,
  // as many as the sequence has.
  for (const S_RE* re = ml->firstRes; re; re = re->next)
    if (re->rety && (re->rety->classIndex == 0 || re->rety->classIndex == 2)) codes += re->ss;
  return codes;
}

// Returns a pointer into the shell's own array, or null for an unknown name. The test looks names
// up again after each command instead of keeping the pointer.
S_VASE* seq(const char* name) {
  for (int i = 0; i < sh->nSequences; i++)
    if (!std::strcmp(sh->vase[i].name, name)) return &sh->vase[i];
  return nullptr;
}

// A missing sequence, missing extras or missing codes all give "(none)", so a comparison fails
// with readable text instead of reading through null.
std::string ss(const S_VASE* s) { return s && s->seex && s->seex->ss ? s->seex->ss : "(none)"; }

TEST_F(LinkTest, LinkedSequencesTakeTheResiduesSecondaryStructure) {
  std::string path = testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb";
  // The sequence is read alone first, so it and its copies exist before the structure arrives. The
  // copies are made while it has no codes yet; u3 gets 76 of its own.
  run(("read pdb sequence \"" + path + "\"\n").c_str());
  run(("u1 = 1ubi_a\nu2 = 1ubi_a\nu3 = 1ubi_a\nset sstructure u3 \"" + std::string(76, 'T') + "\"\n").c_str());
  // The automatic link after the read fills the first fitting sequence.
  run(("read pdb \"" + path + "\"\n").c_str());
  S_ML* ml = sh->cuob ? sh->cuob->firstMol : nullptr;
  ASSERT_NE(ml, nullptr) << reported;
  std::string codes = residueCodes(ml);
  ASSERT_EQ(codes.size(), 76u);
  EXPECT_NE(codes.find("HHHH"), std::string::npos) << codes;
  EXPECT_NE(codes.find("EEEE"), std::string::npos) << codes;
  const S_VASE* first = seq("1ubi_a");
  // The copies hold the same residues and would fit as well; the original is the one chosen.
  ASSERT_EQ(ml->seq, first);
  EXPECT_EQ(ss(first), codes);
  // One candidate: linked, nothing copied; several: the chosen one takes
  // the codes unless it has its own.
  const struct {
    const char* line;
    const char* linked;
    // The expected start of the codes; the word "codes" stands for the string taken from the
    // residues.
    const char* filled;
  } cases[] = {
      {"link a_1ubi.a u1\n", "u1", "(none)"},
      {"link a_1ubi.a u3 u2\n", "u3", "TTTT"},
      {"link a_1ubi.a u2 u1\n", "u2", "codes"},
  };
  // The rows build on each other: u1 is linked without being filled, u3 keeps its own codes, and
  // u2 is filled because it comes first and has none.
  for (const auto& c : cases) {
    run(c.line);
    EXPECT_EQ(ml->seq, seq(c.linked)) << c.line << reported;
    std::string want = std::string(c.filled) == "codes" ? codes : c.filled;
    // The comparison covers the length of the wanted text: four letters for "TTTT", 76 for the
    // residue codes.
    EXPECT_EQ(ss(seq(c.linked)).substr(0, want.size()), want) << c.line;
  }
  // u1 was linked once and named again as second choice, yet neither may fill it.
  EXPECT_EQ(ss(seq("u1")), "(none)");
}

}  // namespace linkcmd_test
