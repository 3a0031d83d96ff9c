// Tests of the selection, property and coordinate functions and of Name and
// Nof on selections, run through the command loop over trees built in
// code: a capped chain with a disulfide cysteine, a proline and a site,
// a second chain, a metal, a ligand, a one-residue chain and waters; an
// internal-coordinate object with a branched tree and named variables;
// and a Cartesian copy of its shape; then two read entries, a small one
// committed here and 1hpv of pymol-data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "engine/functions/objects/fusw.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vekenv.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/matrix.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace fselect_test {

using seltree::Mol;
using seltree::Res;
using testscript::Script;
using testscript::ScriptTest;

// Residue kinds of the caps.
enum { START_CAP = 5, END_CAP = 6 };

class SelectionFunctionsTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
    buildProtein();
    buildTree();
    sh->cuob = p;
  }
  void TearDown() override {
    exprvalues::freeSequenceTexts();
    ScriptTest::TearDown();
  }

  // Object p: chain a (ace, ala 1, cyss 2, pro 3, gly 4, ser 5, nme),
  // chain b (gly 1, gly 2), a zinc, a ligand, a lone alanine and two waters (one
  // molecule each, as the reader makes them).
  void buildProtein() {
    Res ace{"ace", 0, {"c", "o", "ch3"}, START_CAP, 'X'};
    Res nme{"nme", 6, {"n", "ch3"}, END_CAP, 'X'};
    p = seltree::addObject(
        "p", 1,
        {Mol{"a",
             {ace,
              {"ala", 1, {"n", "ca", "c", "o", "cb"}, 0, 'A'},
              {"cyss", 2, {"n", "ca", "c", "o", "cb", "sg"}, 0, 'C'},
              {"pro", 3, {"n", "ca", "c", "o", "cb", "cg", "cd"}, 0, 'P'},
              {"gly", 4, {"n", "ca", "c", "o", "ha"}, 0, 'G'},
              {"ser", 5, {"n", "ca", "c", "o", "cb", "og"}, 0, 'S'},
              nme},
             'A'},
         Mol{"b", {{"gly", 1, {"n", "ca", "c", "o"}, 0, 'G'}, {"gly", 2, {"n", "ca", "c", "o"}, 0, 'G'}}, 'B'},
         Mol{"zn", {{"zn", 1, {"zn"}, 10, 'Z'}}},
         Mol{"lig", {{"lig", 1, {"c1", "c2", "o3", "n4"}, 1, 'L'}}},
         Mol{"x", {{"ala", 1, {"n", "ca", "c", "o", "cb"}, 0, 'A'}}},
         Mol{"w", {{"hoh", 1, {"o"}, 11, 'W'}}}, Mol{"w2", {{"hoh", 2, {"o"}, 11, 'W'}}}});
    // Backbone bonds within and between the residues of each chain.
    for (S_ML* ml = p->firstMol; ml; ml = ml->next) {
      S_AT* previousC = nullptr;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        S_AT* n = atom(re, "n");
        S_AT* ca = atom(re, "ca");
        S_AT* c = atom(re, "c");
        if (n && previousC) seltree::bond(previousC, n);
        if (n && ca) seltree::bond(n, ca);
        if (ca && c) seltree::bond(ca, c);
        if (c && atom(re, "o")) seltree::bond(c, atom(re, "o"));
        if (ca && atom(re, "cb")) seltree::bond(ca, atom(re, "cb"));
        if (!std::strcmp(re->name, "ace")) seltree::bond(c, atom(re, "ch3"));
        if (c) previousC = c;
      }
    }
    // Coordinates of a zig-zag chain; the zinc near cyss 2's sg.
    int k = 0;
    for (S_AT* a = obFirstAtom(p); a; a = a->next, k++) {
      a->x = k * 1.5;
      a->y = (k % 2) * 1.2;
      a->z = (k % 3) * 0.7;
      a->bfac = 20;
      a->charge = 0.1f;
    }
    S_AT* sg = atom(seltree::residueOf(p, 2), "sg");
    S_AT* zn = p->firstMol->next->next->firstRes->firstAtom;
    zn->x = sg->x + 2.1, zn->y = sg->y, zn->z = sg->z;
    // B-factors of ala 1 rise by tens; gly 4's hydrogen is far off.
    int b = 10;
    for (S_AT* a = seltree::residueOf(p, 1)->firstAtom; a->re->number == 1; a = a->next, b += 10) a->bfac = b;
    atom(seltree::residueOf(p, 4), "ha")->bfac = 500;
    // Charges: ala 1's cb formal +1 and its c formal +1/2; a virtual atom
    // and one not placed by a reader do not count in sums.
    S_RE* ala = seltree::residueOf(p, 1);
    atom(ala, "cb")->fcharge12 = 12;
    atom(ala, "c")->fcharge12 = 6;
    atom(ala, "o")->code = &sh->atomCodes[VK_FIRST_VIRTUAL];
    atom(ala, "o")->charge = 5;
    atom(ala, "n")->selMask &= ~1u;
    atom(ala, "n")->charge = 7;
    // A site of kind 'A' on the serine (the fifth amino acid) and the
    // object's crystal cell.
    S_SWFT* site = NEW0(S_SWFT);
    std::strcpy(site->key, "ACT_SITE");
    site->kind = 'A';
    site->ftclass = 0x01;
    setSitePoints(site, 1);
    site->from = site->to = 5;
    p->firstMol->sites = site;
    p->symmetry = NEW0(S_SY);
    p->symmetry->valid = true;
    const float cell[6] = {10, 10, 10, 1.5707963267948966f, 1.5707963267948966f, 1.5707963267948966f};
    std::memcpy(p->symmetry->cell, cell, sizeof cell);
  }

  // Object t (internal coordinates): n - ca, ca - c - o and ca - cb, with
  // the torsion of ca named "phi" and the bond angle of cb "acb"; object u
  // a Cartesian copy of its shape.
  void buildTree() {
    Res r{"ala", 1, {"n", "ca", "c", "o", "cb"}, 0, 'A'};
    t = seltree::addObject("t", 0, {Mol{"m", {r}}});
    u = seltree::addObject("u", 1, {Mol{"m", {r}}});
    S_RE* re = t->firstMol->firstRes;
    S_AT *n = atom(re, "n"), *ca = atom(re, "ca"), *c = atom(re, "c"), *o = atom(re, "o"), *cb = atom(re, "cb");
    cb->vk->parent = ca;
    seltree::bond(n, ca);
    seltree::bond(ca, c);
    seltree::bond(c, o);
    seltree::bond(ca, cb);
    std::strcpy(ca->vk->tName, "phi");
    std::strcpy(cb->vk->aName, "acb");
    std::strcpy(c->vk->bName, "bc");
    ca->vk->torsion = -1.0;
    cb->vk->angle = 2.0;
    c->vk->bond = 1.53;
    ca->vk->tKind = 3;
  }

  static S_AT* atom(S_RE* re, const char* name) {
    for (S_AT* a = re ? re->firstAtom : nullptr; a && a->re == re; a = a->next)
      if (!std::strcmp(a->name, name)) return a;
    return nullptr;
  }

  S_OB* p = nullptr;
  S_OB* t = nullptr;
  S_OB* u = nullptr;
};

TEST_F(SelectionFunctionsTest, ObjResMolAndNext) {
  const Script scripts[] = {
      {"print Name(Obj(a_p.a/2/ca))\n", "p \n", nullptr},
      {"print Name(Res(a_p.a/2/ca))\n", "cyss \n", nullptr},
      {"print Name(Mol(a_p.b/2/ca))\n", "b \n", nullptr},
      // append adds the capping groups beside the chain's first and last
      // ordinary residues, and nothing beside inner ones.
      {"print Name(Res(a_p.a/1,5))\n", "ala ser \n", nullptr},
      {"print Name(Res(a_p.a/1,5 append))\n", "ace ala ser nme \n", nullptr},
      {"print Name(Res(a_p.a/2,4 append))\n", "cyss gly \n", nullptr},
      // The named source keeps its marks and level.
      {"as_ = a_p.a/2/ca\nr = Res(as_ append)\no = Obj(as_)\nprint Name(as_)\n", "ca \n", nullptr},
      // The following atom, residue and molecule; nothing after the last.
      {"print Name(Next(a_p.a/2/ca))\n", "c \n", nullptr},
      {"print Name(Next(a_p.a/2))\n", "pro \n", nullptr},
      {"print Name(Next(a_p.a))\n", "b \n", nullptr},
      {"print Nof(Next(a_p.a/6))\n", "0 \n", nullptr},
      // reverse: when nothing follows, the first object.
      {"print Name(Next(a_u. reverse))\n", "p \n", nullptr},
      {"print Name(Next(a_p. reverse))\n", "t \n", nullptr},
      // Bonded neighbours; tree is bond outside internal-coordinate objects.
      {"print Name(Next(a_p.a/2/ca bond))\n", "n c cb \n", nullptr},
      {"print Name(Next(a_p.a/2/ca tree))\n", "n c cb \n", nullptr},
      {"print Name(Next(a_t.m/1/ca bond))\n", "n c cb \n", nullptr},
      {"print Name(Next(a_t.m/1/ca tree))\n", "c cb \n", nullptr},
      // Tree parents, branch and stem.
      {"print Name(Next(a_t.m/1/c,cb tree reverse))\n", "ca \n", nullptr},
      {"print Name(Next(a_t.m/1/ca tree all))\n", "ca c o cb \n", nullptr},
      {"print Name(Next(a_t.m/1/c tree all))\n", "c o \n", nullptr},
      {"print Name(Next(a_t.m/1/o reverse all))\n", "n ca c o \n", nullptr},
      {"print Name(Next(a_t.m/1/cb reverse all))\n", "n ca cb \n", nullptr},
      // The nearest atom of the second selection, one of them.
      {"print Name(Next(a_p.a/2/sg a_p.zn,lig))\n", "zn \n", nullptr},
      {"print Nof(Next(a_p.a/2/sg a_p.zn,lig))\n", "1 \n", nullptr},
      {"print Nof(Next(a_p.a/2/sg a_p.a/99))\n", "0 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(SelectionFunctionsTest, SelectionFunctionRefusals) {
  const Script scripts[] = {
      {"print Obj(1)\n", "", "[1754] wrong arguments in function Obj. object level function. Syntax:"},
      {"print Next(a_p.a/1 water)\n", "", "[1754] wrong arguments in function Next. returns next element"},
      {"print Res(a_p.a/1 water)\n", "", "[1754] wrong arguments in function Res. residue level selection"},
      {"print Acc(\"x\")\n", "", "[1754] wrong arguments in function Acc. Syntax:"},
      {"print Mol(1)\n", "", "[1653] wrong arguments. Syntax: \n Mol( <as_> ) => <as_>"},
      // No surface was computed.
      {"print Acc(a_p.a/1/*)\n", "", "[3165] surface not calculated"},
      {"print Acc(a_p.a/1)\n", "", "[1754] wrong arguments in function Acc. \n"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(SelectionFunctionsTest, TooDeepNestingLeavesTheNextLineWhole) {
  std::string nested = "a_p.a/1";
  for (int i = 0; i < 30; i++) nested = "Obj(" + nested + ")";
  run(("print Nof(" + nested + ")\n").c_str());
  EXPECT_NE(reported.find("too many a_selections"), std::string::npos) << reported;
  EXPECT_EQ(printed, "");
  const Script after[] = {{"print Nof(Obj(Obj(a_p.a/1)))\n", "1 \n", nullptr}};
  CHECK_SCRIPTS(after);
}

TEST_F(SelectionFunctionsTest, ResidueOfAlignmentSequence) {
  S_VASE* s1 = exprvalues::sequence("s1", "GG");
  S_VASE* s2 = exprvalues::sequence("s2", "GAG");
  exprvalues::sequence("s3", "W");
  // Column 2 of s1 is a gap: only its first residue is in the alignment's
  // map at the columns that name it, the second is at column 3.
  exprvalues::alignment("al", {s2, s1}, {{0, 1, 2}, {0, -1, -1}});
  p->firstMol->next->seq = s1;
  const Script scripts[] = {
      {"print Name(Res(al 2) full)\n", "a_p.b/^G1 \n", nullptr},
      {"print Name(Res(al s1) full)\n", "a_p.b/^G1 \n", nullptr},
      {"print Nof(Res(al 1))\n", "0 \n", nullptr},
      {"print Res(al s3)\n", "", "[1738] sequence not in the alignment"},
      {"print Res(al 0)\n", "", "[1739] Sequence number out of range 1:2"},
      {"print Res(al 3)\n", "", "[1754] wrong arguments in function Res."},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(SelectionFunctionsTest, AccessibleAtomsAndResidues) {
  // Reference areas of 100 (atoms) and 200 (the alanine type); exposed
  // areas 10, 15, 25, 30, 0 for ala 1's atoms.
  sh->atomCodes[60].surface = 100;
  S_RE* ala = seltree::residueOf(p, 1);
  const float areas[] = {10, 15, 25, 30, 0};
  int i = 0;
  for (S_AT* a = ala->firstAtom; a && a->re == ala; a = a->next) a->area = areas[i++];
  ala->area = 80;
  ala->rety->referenceArea = 200;
  seltree::residueOf(p, 2)->area = 20;
  seltree::residueOf(p, 2)->rety->referenceArea = 200;
  const Script scripts[] = {
      {"print Name(Acc(a_p.a/1/n,ca,c,cb 0.2))\n", "c \n", nullptr},
      // Atoms default to 0.1 (15 of 100 passes, 10 does not).
      {"print Name(Acc(a_p.a/1/n,ca,c,cb))\n", "ca c \n", nullptr},
      // Residues: 80 of 200 passes 0.2 and the default 0.25, 20 of 200 none.
      {"print Name(Acc(a_p.a/1,2 0.2))\n", "ala \n", nullptr},
      {"print Name(Acc(a_p.a/1,2))\n", "ala \n", nullptr},
      {"print Name(Acc(a_p.a/1,2 0.5))\n", "\n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(SelectionFunctionsTest, SelectForms) {
  exprvalues::iarray("ie", {});
  const Script scripts[] = {
      // Nothing picked or shown: the current object, i_out 0.
      {"print Name(Select() full) i_out\n", "a_p. 0 \n", nullptr},
      {"print Nof(Select(a_p.a/1/* \"b>30\"))\n", "2 \n", nullptr},
      {"print Nof(Select(a_p.a/1/* \"b>=30\"))\n", "3 \n", nullptr},
      {"print Nof(Select(a_p.a/1/* \"b>\" 30))\n", "2 \n", nullptr},
      {"print Nof(Select(a_p.a/1/* \"b>\" 30.5))\n", "2 \n", nullptr},
      // The named source stays as it was.
      {"as_ = a_p.a/1/*\ns = Select(as_ \"b>30\")\nm = Select(as_ {4})\nprint Nof(as_) Nof(s) Nof(m)\n", "5 2 1 \n",
       nullptr},
      {"as_ = a_p.a/1:2,4\ns = Select(as_ 1)\nprint Nof(as_) Nof(s)\n", "3 4 \n", nullptr},
      {"print Select(a_p.a/1/* \"b!3\")\n", "", "[3167] relation [i.e. > < >= <= == !=] not found"},
      {"print Select(a_p.a/1/* \"b!3\")\n", "", "[1754] wrong arguments in function Select."},
      // Atom numbers count in the object: out-of-order numbers are lost.
      // Atom numbers count in the object (ala 1's atoms are 4 to 8); a number
      // out of order is never met.
      {"print Name(Select(a_p.a/1/* {2,4,3}))\n", "n \n",
       " Warning> [447] atom numbers in iarray out of possible range [1:54]"},
      {"print Name(Select(a_p.a/1/* {4,6,8}))\n", "n c cb \n", nullptr},
      {"print Name(Select(a_p.a/1/* {4,5}))\n", "n ca \n", nullptr},
      {"print Select(a_p.a/1 | a_t.m/1 {1})\n", "", "[3654] more than one object selected"},
      {"print Select(a_p.a/1 ie)\n", "", "[1754] wrong arguments in function Select."},
      // Gaps of at most 2 between residue patches; margins.
      {"print Name(Select(a_p.a/1:2,4:5 2))\n", "ala cyss pro gly ser \n", nullptr},
      {"print Name(Select(a_p.a/1:2,5 1))\n", "ala cyss ser \n", nullptr},
      {"print Name(Select(a_p.a/1:2,4:5 0))\n", "ala cyss gly ser \n", nullptr},
      {"print Name(Select(a_p.a/3 margin 1))\n", "cyss pro gly \n", nullptr},
      {"print Name(Select(a_p.a/1 smooth 3))\n", "ala \n", nullptr},
      {"print Select(a_p.a/3/ca margin 1)\n", "", "[1754] wrong arguments in function Select."},
      {"print Select(a_p.a/3 margin -1)\n", "", "[1754] wrong arguments in function Select."},
      // Keywords.
      {"print Name(Select(a_p.a/2/* bond 1))\n", "o cb \n", nullptr},
      {"print Name(Select(a_p.a/2/* bond 3))\n", "ca c \n", nullptr},
      {"print Select(a_p.a/2 water)\n", "", "[1754] wrong arguments in function Select."},
      // The source moved onto an object of the same shape.
      {"print Name(Select(a_t.m/1/ca,o a_u.) full)\n", "a_u.m/^A1/ca a_u.m/^A1/o \n", nullptr},
      // Variables of every text that parses; the others are skipped.
      {"print Name(Select({\"V_t.m/1/phi\", \"V_t.m/1/bc\", \"V_((\"} variable))\n", "phi bc \n", nullptr},
      // An atom selection among the texts adds no variables.
      {"print Name(Select({\"a_t.m/1/ca\", \"V_t.m/1/acb\"} variable))\n", "acb \n", nullptr},
      {"print Select({\"V_t.m/1/phi\"} water)\n", "", "[1754] wrong arguments in function Select."},
  };
  CHECK_SCRIPTS(scripts);
}

// The sequence form marks molecules of the source, not every amino-acid
// molecule of an object that the source touches (identity 0 marks each
// molecule of fitting length).
TEST_F(SelectionFunctionsTest, SequenceFormKeepsToTheSourceMolecules) {
  for (S_ML* ml = p->firstMol; ml; ml = ml->next)
    if (!std::strcmp(ml->name, "a") || !std::strcmp(ml->name, "b") || !std::strcmp(ml->name, "x")) ml->type = 'A';
  exprvalues::sequence("sx", "GG");
  const Script scripts[] = {
      {"print Name(Select(a_p.b sx 0))\n", "b \n", nullptr},
      {"print Name(Select(a_p.a,x sx 0))\n", "a x \n", nullptr},
      {"print Name(Select(a_p.a/1 sx 0))\n", "a \n", nullptr},
      {"print Name(Select(a_p.zn,w sx 0))\n", "\n", nullptr},
      {"print Name(Select(a_p. sx 0))\n", "a b x \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(SelectionFunctionsTest, LongSelectionTextsAreCut) {
  // A text past 1023 bytes is cut before parsing: here the cut ends right
  // after a whole "phi" and drops the unbalanced rest.
  std::string longText = "V_t.m/1/";
  while (longText.size() < 1300) longText += "phi,";
  longText += "((((";
  exprvalues::sarray("texts", {longText.c_str(), "V_t.m/1/bc"});
  run("print Name(Select(texts variable))\n");
  EXPECT_EQ(printed, "phi bc \n") << reported;
}

TEST_F(SelectionFunctionsTest, SelectOfTheDisplay) {
  // Two atoms shown (one only by the hidden-mark flag 0x8000, which does not
  // count); the start cap is shown beside a drawn residue.
  seltree::residueOf(p, 2)->firstAtom->dsw[0] = 1;
  seltree::residueOf(p, 3)->firstAtom->next->dsw[0] = 0x8000;
  atom(seltree::residueOf(p, 4), "c")->dsw[0] = 0x8001;
  seltree::residueOf(p, 1)->dsw[0] = 1u << 17;
  const Script scripts[] = {
      {"s = Select()\nprint Name(s) i_out\n", "ch3 n n c 4 \n", nullptr},
      {"print Name(Select(residue))\n", "ace ala cyss gly \n", nullptr},
      {"print Name(Select(object))\n", "p \n", nullptr},
      {"print Select(help)\n", "", " Select(): object not found. atom/molecular selections. Syntax:"},
      // Atoms picked on the screen come first, exactly those.
      {"as_graph = a_p.b/1/ca,c\ns = Select()\nprint Name(s) i_out\n", "ca c 2 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(SelectionFunctionsTest, Properties) {
  t->extText = msncpy("read from p.pdb", -1);
  const Script scripts[] = {
      {"print Bfactor(a_p.a/1/*)\n", "10. 20. 30. 40. 50. \n", nullptr},
      // Residue means leave out hydrogens.
      {"print Bfactor(a_p.a/1,4)\n", "30. 20. \n", nullptr},
      {"print Bfactor(a_p.a/1/ca water)\n", "", "[1754] wrong arguments in function Bfactor. Syntax:\n Bfactor("},
      {"print Occupancy(a_p.a/1)\n", "1. \n", nullptr},
      // Atom charges of atoms placed by a reader; sums over every such
      // non-virtual atom of the node, marked or not.
      {"print Charge(a_p.a/1/ca,cb)\n", "0.1 0.1 \n", nullptr},
      {"print Charge(Res(a_p.a/1/ca))\n", "0.3 \n", nullptr},
      {"print Charge(a_p.a/1/cb,c formal)\n", "0.5 1. \n", nullptr},
      {"print Charge(a_p.x)\n", "0.5 \n", nullptr},
      {"print Charge(a_p.a/1 water)\n", "", "[1754] wrong arguments in function Charge."},
      // One radius per atom whatever the level.
      {"print Nof(Radius(a_p.a/1))\n", "5 \n", nullptr},
      {"print Nof(Radius(a_p.a/1 surface))\n", "5 \n", nullptr},
      {"print Potential(a_p.a/1 a_p.b)\n", "", "[1736] Boundary is not calculated"},
      {"print Header(a_p.)\n", " \n", nullptr},
      {"print Header(a_p. | a_t.)\n", " read from p.pdb \n", nullptr},
      {"print Header(a_p.a/99)\n", "", "[1730] empty selection"},
      // Variables: torsion, angle and bond length in object order.
      {"print Value(V_t.m/1/phi,acb,bc)\n", "-57.29578 1.53 114.591559 \n", nullptr},
      {"print Value(V_t.m/1/phi,acb,bc symmetry)\n", "3 0 0 \n", nullptr},
      {"print Nof(Value(V_t.m/1/*))\n", "15 \n", nullptr},
      {"print Value(a_p.a/1 \"xyz\")\n", "", "wrong arguments.  Syntax:\n  Value( <vs_n_vars_inVEKobj> )"},
      {"print Value(a_p.a/1 \"\")\n", "", "wrong arguments.  Syntax:"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(SelectionFunctionsTest, BackboneTorsions) {
  // gly 1 of chain b begins its chain: phi -60; the lone alanine has no
  // following n: psi from n-ca-c-o plus 180. Non-amino residues give 0.
  run("print Value(a_p.b/1 \"phi\") Value(a_p.x/1 \"psi\") Value(a_p.lig \"phi\")\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed.substr(0, 4), "-60.");
  EXPECT_EQ(printed.substr(printed.size() - 5), " 0. \n") << printed;
  // The torsions that the coordinates give, in degrees.
  S_RE* pro = seltree::residueOf(p, 3);
  S_AT *cp = atom(seltree::residueOf(p, 2), "c"), *n = atom(pro, "n"), *ca = atom(pro, "ca"), *c = atom(pro, "c");
  S_AT* nn = atom(seltree::residueOf(p, 4), "n");
  auto torsion = [](const S_AT* a, const S_AT* b, const S_AT* cc, const S_AT* d) {
    double b1[3] = {b->x - a->x, b->y - a->y, b->z - a->z}, b2[3] = {cc->x - b->x, cc->y - b->y, cc->z - b->z},
           b3[3] = {d->x - cc->x, d->y - cc->y, d->z - cc->z};
    auto cross = [](const double* u, const double* v, double* r) {
      r[0] = u[1] * v[2] - u[2] * v[1], r[1] = u[2] * v[0] - u[0] * v[2], r[2] = u[0] * v[1] - u[1] * v[0];
    };
    double n1[3], n2[3], m[3];
    cross(b1, b2, n1);
    cross(b2, b3, n2);
    double len = std::sqrt(b2[0] * b2[0] + b2[1] * b2[1] + b2[2] * b2[2]);
    double u2[3] = {b2[0] / len, b2[1] / len, b2[2] / len};
    cross(n1, u2, m);
    double x = n1[0] * n2[0] + n1[1] * n2[1] + n1[2] * n2[2], y = m[0] * n2[0] + m[1] * n2[1] + m[2] * n2[2];
    return -std::atan2(y, x) * 57.29577951308232;
  };
  run("printf \"%.4f %.4f\\n\" Value(a_p.a/3 \"phi\")[1] Value(a_p.a/3 \"psi\")[1]\n");
  char expected[64];
  std::snprintf(expected, sizeof expected, "%.4f %.4f\n", torsion(cp, n, ca, c), torsion(n, ca, c, nn));
  EXPECT_EQ(printed, expected) << reported;
}

TEST_F(SelectionFunctionsTest, Coordinates) {
  const Script scripts[] = {
      {"print Nof(Xyz(a_p.a/99/*))\n", "0 \n", nullptr},
      {"print Xyz(a_p.a/99/* {1. 2. 3.})\n", "1. 2. 3. \n", nullptr},
      {"print Xyz(a_p.a/99/* {1. 2.})\n", "", " Syntax:\n Xyz( [<as_|grob_|chem_>] )"},
      {"print Xyz(a_p.a/1 water)\n", "", "[1754] wrong arguments in function Xyz. \n"},
      {"print Xyz(Xyz({10. 20. 30.}) {10. 10. 10.})\n", "1. 2. 3. \n", nullptr},
      {"print Xyz(Xyz({1. 2. 3.}) {10. 10. 10.} reverse)\n", "10. 20. 30. \n", nullptr},
      {"print Xyz(Xyz({1. 2. 3.}) {10. 10. 10.} cell)\n", "10. 20. 30. \n", nullptr},
      {"print Xyz(Xyz({10. 20. 30.}) a_p.)\n", "1. 2. 3. \n", nullptr},
      {"print Xyz(Xyz({10. 20. 30.}) a_t.)\n", "", "[3835] Xyz(M os [cell]): no symmetry for object a_t."},
      {"print Xyz(Xyz({1. 1. 1.}) {1. 0. 0. 1.  0. 1. 0. 2.  0. 0. 1. 3.})\n", "2. 3. 4. \n", nullptr},
      {"print Xyz(Xyz({1. 1. 1.}) {1. 0. 0. 1.} transform)\n", "", " Syntax:\n Xyz( [<as_|grob_|chem_>] )"},
      {"print Xyz(Xyz({1. 1. 1.}) {1. 2. 3. 4.})\n", "", "Xyz(M R3_6): {a,b,c} or {a b c alpha beta gamma}"},
      {"print Xyz({10. 20. 30. 90. 90. 90.} axis)\n", "10. 0. 0. \n0. 20. 0. \n0. 0. 30. \n", nullptr},
      {"printf \"%.2g\\n\" Xyz({10. 20. 30. 90. 90. 90.} axis)[2,1]\n", "5.3e-13\n", nullptr},
      {"print Xyz({10. 20. 30. 90. 90. 0.} axis)\n", "", "[1410] 3 crystallographic axes are in the same plane."},
      {"print Xyz({10. 20. 30. 90. 90.} axis)\n", "", " R_6 cell expected"},
      {"print Xyz({1. 2. 3. 4. 5. 6. 7.})\n", "", " The number of coordinates must be a multiple of 3"},
      {"print Xyz(Xyz({1. 2. 3.}) 2 \"P1\" {10. 10.})\n", "", "expected as the fourth argument"},
      {"print Xyz(\"x\")\n", "", " Syntax:\n Xyz( [<as_|grob_|chem_>] )"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(SelectionFunctionsTest, CoordinateMatricesAreFloats) {
  run("m = Xyz(a_p.a/1/ca,cb)\nprint Type(m) Nof(m)\nr = Xyz(a_p.a/1 residue)\nprint Nof(r)\n");
  EXPECT_EQ(printed, "matrix 2 \n1 \n") << reported;
  S_AT* ca = atom(seltree::residueOf(p, 1), "ca");
  run("printf \"%.4f %.4f\\n\" Xyz(a_p.a/1/ca)[1,1] Xyz(a_p.a/1/ca)[1,2]\n");
  char expected[64];
  std::snprintf(expected, sizeof expected, "%.4f %.4f\n", ca->x, ca->y);
  EXPECT_EQ(printed, expected) << reported;
  // A residue's row is the centre of its marked atoms.
  S_RE* ala = seltree::residueOf(p, 1);
  double x = (atom(ala, "ca")->x + atom(ala, "cb")->x) / 2, z = (atom(ala, "ca")->z + atom(ala, "cb")->z) / 2;
  run("printf \"%.4f %.4f\\n\" Xyz(a_p.a/1/ca,cb residue)[1,1] Xyz(a_p.a/1/ca,cb residue)[1,3]\n");
  std::snprintf(expected, sizeof expected, "%.4f %.4f\n", x, z);
  EXPECT_EQ(printed, expected) << reported;
}

TEST(CrystalCoordinatesTest, CubicCellAndFlatCell) {
  const double h = 1.5707963267948966;
  const double cubic[6] = {10, 10, 10, h, h, h};
  float point[3] = {0.5f, 0.5f, 0.5f};
  float* rows[1] = {point};
  ASSERT_EQ(calcFractionalCoordinates(cubic, rows, rows, 1, true), 1);
  EXPECT_NEAR(point[0], 5, 1e-5);
  EXPECT_NEAR(point[1], 5, 1e-5);
  EXPECT_NEAR(point[2], 5, 1e-5);
  ASSERT_EQ(calcFractionalCoordinates(cubic, rows, rows, 1, false), 1);
  EXPECT_NEAR(point[0], 0.5, 1e-6);
  // A monoclinic cell goes there and back.
  const double mono[6] = {8, 9, 11, h, 1.9, h};
  float q[3] = {0.2f, -0.3f, 0.7f}, back[3];
  float* in[1] = {q};
  float* out[1] = {back};
  ASSERT_EQ(calcFractionalCoordinates(mono, out, in, 1, true), 1);
  ASSERT_EQ(calcFractionalCoordinates(mono, out, out, 1, false), 1);
  for (int k = 0; k < 3; k++) EXPECT_NEAR(back[k], q[k], 1e-5);
}

TEST_F(SelectionFunctionsTest, CrystalAxesInAPlane) {
  const double flat[6] = {10, 10, 10, 0, 0, 0};
  float point[3] = {1, 1, 1};
  float* rows[1] = {point};
  std::string e = testshell::errorsOf([&] { EXPECT_EQ(calcFractionalCoordinates(flat, rows, rows, 1, false), 0); });
  EXPECT_NE(e.find("[3831] 3 crystallographic axes in plane"), std::string::npos) << e;
  EXPECT_EQ(point[0], 1);
}

TEST_F(SelectionFunctionsTest, NamesOfSelections) {
  set_atom_tag(atom(seltree::residueOf(p, 1), "ca"), "x");
  set_atom_tag(atom(seltree::residueOf(p, 1), "cb"), "y");
  set_atom_tag(atom(seltree::residueOf(p, 2), "ca"), "x");
  S_VASE* sb = exprvalues::sequence("sb", "GG");
  S_VASE* s2 = exprvalues::sequence("s2", "GAG");
  S_VASE* s3 = exprvalues::sequence("s3", "GT");
  // Chain b's second glycine lies past a gap of its sequence.
  S_VAAL* al = exprvalues::alignment("al", {sb, s2, s3}, {{0, -1, 1}, {0, 1, 2}, {0, 1, -1}});
  S_ML* b = p->firstMol->next;
  b->seq = sb;
  b->ali = al;
  // Chain a has five amino acids, its alignment two columns: the columns
  // stop at the alignment's end.
  S_VASE* sa = exprvalues::sequence("sa", "AC");
  S_VASE* sq = exprvalues::sequence("sq", "AW");
  S_ML* a = p->firstMol;
  a->seq = sa;
  a->ali = exprvalues::alignment("al2", {sq, sa}, {{0, 1}, {0, 1}});
  const Script scripts[] = {
      {"print Name(a_p.a/1:3)\n", "ala cyss pro \n", nullptr},
      {"print Name(a_p.a/1:3 molecule)\n", "a a a \n", nullptr},
      {"print Name(a_p.a/1/ca,cb object)\n", "p p \n", nullptr},
      {"print Name(a_p.a/1 atom)\n", "n \n", nullptr},
      {"print Name(a_p.a,b full)\n", "a_p.a a_p.b \n", nullptr},
      {"print Name(a_p.a/1 full)\n", "a_p.a/^A1 \n", nullptr},
      {"print Name(a_p.a/1/* field)\n", "x y \n", nullptr},
      {"print Name(a_p.a/1,2/ca field)\n", "x \n", nullptr},
      {"print Name(a_p. table)\n", " \n", nullptr},
      {"print Name(a_p.a,b sequence)\n", "sa sb \n", nullptr},
      {"print Name(a_p.a,b alignment)\n", "al2 al \n", nullptr},
      {"print Name(a_p.x sequence)\n", " \n", nullptr},
      {"print Name(a_p.b/* alignment)\n", "GGG GG- \n", nullptr},
      {"print Name(a_p.b/2 alignment)\n", "GG- \n", nullptr},
      {"print Name(a_p.a/* alignment)\n", "AA WC -- -- -- \n", nullptr},
      {"print Name(a_p.a/1/ca sequence)\n", " \n", nullptr},
      {"print Name(a_p.a/1 sequence)\n", "", "wrong selection level, select molecules, e.g. a_1,2"},
      {"print Name(a_p.a/1 swiss)\n", "", "[1530] wrong arguments. Syntax:"},
      {"print Name(a_p.a swiss)\n", " \n", nullptr},
      {"print Name(a_p.a water)\n", "", "[1530] wrong arguments. Syntax:"},
      {"print Name(V_t.m/1/phi,acb,bc)\n", "phi bc acb \n", nullptr},
      {"print Name(V_t.m/1/acb)\n", "acb \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(SelectionFunctionsTest, NameOfVariablesOfACartesianObjectOnly) {
  // Variables marked in the Cartesian object u are not read.
  u->firstMol->firstRes->firstAtom->vk = t->firstMol->firstRes->firstAtom->vk;
  t->type = 1;
  run("print Name(V_t.m/1/*)\n");
  EXPECT_NE(reported.find("[1528] Name(v): no variables selected"), std::string::npos) << reported;
  t->type = 0;
  u->firstMol->firstRes->firstAtom->vk = nullptr;
}

// Three numbers per atom of t (n, ca, c, o, cb): the torsion of ca, the
// bond of c and the angle of cb.
TEST_F(SelectionFunctionsTest, IndexOfSelectedVariables) {
  setLogical("l_warn", 1);
  const Script scripts[] = {
      {"print Index(V_t.m/1/phi,acb,bc)\n", "4 9 14 \n", nullptr},
      {"print Index(V_t.m/1/acb)\n", "14 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(SelectionFunctionsTest, NofOfSelections) {
  // A site of kind 4 with four residue positions among the 5 amino acids
  // of chain a, and one whose fourth position is out of range.
  S_SWFT* four = NEW0(S_SWFT);
  std::strcpy(four->key, "BINDING");
  four->ftclass = 4 << 2 | 0x02;
  setSitePoints(four, 4);
  four->from = 1, four->to = 2, four->pos3 = 3, four->pos4 = 5;
  S_SWFT* bad = NEW0(S_SWFT);
  std::strcpy(bad->key, "BINDING");
  bad->ftclass = 4 << 2 | 0x02;
  setSitePoints(bad, 4);
  bad->from = 1, bad->to = 2, bad->pos3 = 3, bad->pos4 = 99;
  S_SWFT* wrongFirst = NEW0(S_SWFT);
  std::strcpy(wrongFirst->key, "SITE");
  wrongFirst->ftclass = 0x01;
  wrongFirst->from = 40, wrongFirst->to = 40;
  p->firstMol->sites->next = four;
  four->next = bad;
  bad->next = wrongFirst;
  S_VASE* s1 = exprvalues::sequence("s1", "AGC");
  S_VASE* s2 = exprvalues::sequence("s2", "GAA");
  exprvalues::alignment("al", {s1, s2}, {{0, 1, 2}, {-1, 0, 1}});
  const Script scripts[] = {
      {"print Nof(a_p.a/1:3 atom)\n", "5 6 7 \n", nullptr},
      {"print Nof(a_p.a,zn atom)\n", "34 1 \n", nullptr},
      {"print Nof(a_p. | a_t. atom)\n", "54 5 \n", nullptr},
      {"print Nof(a_p.a/1/ca atom)\n", "", "[1534]  use Nof( as_ ) function "},
      {"print Nof(a_p.a/1/ca atom)\n", "", "[4051] wrong arguments. Syntax:"},
      {"print Nof(a_p.a/1:3) Nof(a_p.a/1:3/c*) Nof(a_p. | a_t.) Nof(a_p.a,b)\n", "3 11 2 2 \n", nullptr},
      {"print Nof(V_t.m/1/*) Nof(V_t.m/1/phi,bc) Nof(v_t.m/1/*)\n", "15 2 0 \n", nullptr},
      // Sites: the one on ser 5 and the kind-4 site; the others are skipped
      // with their messages.
      {"print Nof(site a_p.a)\n", "4 \n", nullptr},
      {"print Nof(site a_p.a/5)\n", "2 \n", "[1536] bad 4th residue number in a site (res.# 99)"},
      {"print Nof(site a_p.a/3)\n", "1 \n", "[1532] bad 1st residue number in a site (res.# 40)"},
      {"print Nof(site a_p.a/4)\n", "0 \n", "[1536]"},
      {"print Nof(a_p. \"biological\")\n", "0 \n", nullptr},
      {"print Nof(a_p. \"bo\")\n", "", "[3849] unrecognized keyword bo' . Syntax:"},
      {"print Nof(a_p. | a_t. conf) Nof(a_p. | a_t. grid)\n", "0 2 \n", nullptr},
      {"print Nof(a_p.a/1/ca tautomer)\n", "", "wrong selection level. Mol or Res is expected"},
      {"print Nof(a_p.a/99 tautomer)\n", "", "empty selection provided"},
      {"print Nof(a_p. water)\n", "", "[4051] wrong arguments. Syntax:"},
      {"print Nof(al \"AG\" 2) Nof(al \"AA\" 3) Nof(al \"\" 2) Nof(al \"A\" 1) Nof(al \"G\" 1)\n", "2 2 0 1 0 \n", nullptr},
      {"print Nof(al \"A\" 4)\n", "", " position 4 out of alignment length, 1:3"},
      {"i_a = 1\ni_b = 2\nprint Nof(integer selection) Nof(integer display)\n", "0 2 \n", nullptr},
      {"print Nof(map type)\n", "", "[4051] wrong arguments. Syntax:"},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace fselect_test

namespace fselect_test {

// The selection of one line of the start-up macro "cool": the text from its
// first selection word, with the macro's argument as_ standing for a_.
std::string coolSelection(int line) {
  std::string text = VekEnv::cool.c_str();
  size_t start = 0;
  for (int i = 1; i < line; i++) start = text.find('\n', start) + 1;
  std::string l = text.substr(start, text.find('\n', start) - start);
  size_t from = std::string::npos;
  for (const char* word : {"Obj(", "Select(", "a_ "}) from = std::min(from, l.find(word));
  std::string s = l.substr(from == std::string::npos ? 0 : from);
  for (size_t p = s.find("as_"); p != std::string::npos; p = s.find("as_", p)) s.replace(p, 3, "a_");
  return s;
}

// One line of the default display: the atoms its selection takes with
// nothing drawn yet, and once the chains' amino acids are ribbons.
struct DisplayLine {
  int line;
  int atoms;
  int withRibbons;
};

// Counts each line's selection through Nof, first with nothing drawn, then
// with the amino acids of the molecules from first up to stop drawn as
// ribbons; run runs a command line and gives what it printed and reported.
template <class Run>
void checkDisplayLines(const std::vector<DisplayLine>& cases, S_ML* first, S_ML* stop, Run run) {
  for (bool ribbons : {false, true}) {
    if (ribbons)
      for (S_ML* ml = first; ml != stop; ml = ml->next)
        for (S_RE* re = ml->firstRes; re; re = re->next)
          if (re->rety->classIndex == 0) re->dsw[0] |= 1u << 17;
    for (const DisplayLine& c : cases) {
      std::string selection = coolSelection(c.line);
      std::pair<std::string, std::string> out = run("print Nof(( " + selection + " ) & a_//*)\n");
      EXPECT_EQ(out.second, "") << c.line << ": " << selection;
      EXPECT_EQ(out.first, std::to_string(ribbons ? c.withRibbons : c.atoms) + " \n") << c.line << ": " << selection;
    }
  }
}

TEST_F(SelectionFunctionsTest, LinesOfTheDefaultDisplay) {
  // A second site, on the proline, so that line 7 adds its ring's n.
  S_SWFT* site = NEW0(S_SWFT);
  std::strcpy(site->key, "BINDING");
  site->kind = 'L';
  site->ftclass = 0x01;
  setSitePoints(site, 1);
  site->from = site->to = 3;
  p->firstMol->sites->next = site;
  const std::vector<DisplayLine> cases = {
      {3, 54, 54},  // the object
      {4, 42, 42},  // chains a and b, not the lone alanine, ligand, metal or waters
      {5, 0, 0},    // no nucleic acid
      {6, 13, 13},  // side chains of cyss 2, the site residues pro 3 and ser 5
      {7, 14, 14},  // the same and the proline's n
      {8, 1, 1},    // the zinc
      {9, 5, 5},    // the one-residue chain
      // Every molecule but the waters that is not drawn yet; once the
      // ribbons are drawn, the zinc, ligand and lone alanine (the caps
      // beside drawn residues count as drawn).
      {10, 52, 10},
  };
  checkDisplayLines(cases, p->firstMol, p->firstMol->next->next, [this](const std::string& line) {
    run(line.c_str());
    return std::make_pair(printed, reported);
  });
}

// read pdb of a committed entry made for these tests (two chains, a lone
// alanine, a zinc, a ligand and two waters, idealised geometry), then the
// default display's selections and spot checks of the functions.
class ReadEntryTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
  }
};

TEST_F(ReadEntryTest, NoObjectLoaded) {
  const Script scripts[] = {
      {"print Nof(Next(a_))\n", "", "[2764] object not found. Command skipped"},
      {"print Nof(Acc(a_))\n", "", "[2764] object not found. Command skipped"},
      {"print Select()\n", "", " Select(): object not found. atom/molecular selections. Syntax:"},
      // Obj and Mol end the line without a message; Res gives nothing.
      {"print Nof(Obj(a_))\n", "", nullptr},
      {"print Nof(Mol(a_))\n", "", nullptr},
      {"print Nof(Res(a_)) Nof(a_)\n", "0 0 \n", nullptr},
      {"print Nof(Xyz(a_)) Nof(Bfactor(a_)) Nof(Name(a_))\n", "0 0 0 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ReadEntryTest, ConsoleScript) {
  std::string path = testsource::sourceDir() + "/tests/engine/functions/objects/twochains.pdb";
  run(("read pdb \"" + path + "\"\n").c_str());
  ASSERT_EQ(reported.find("Error"), std::string::npos) << printed << reported;
  ASSERT_NE(sh->cuob, nullptr);
  ASSERT_STREQ(sh->cuob->name, "twochains");
  const Script scripts[] = {
      {"print Nof(Obj(a_) & a_//*)\n", "42 \n", nullptr},
      {"s = Select( a_!*_ca.!H & Mol( a_ ) \"n>1\" )\nprint Nof(s) Nof(s & a_//*)\n", "2 30 \n", nullptr},
      {"print Nof(( a_ & a_*.M ) & a_//*) Nof(( a_*.A,N & Mol( a_ ) ) & a_//*)\n", "1 35 \n", nullptr},
      {"print Nof(( Select( a_*.A,N & Mol( a_ ) \"n==1\" ) ) & a_//*)\n", "5 \n", nullptr},
      {"print Nof(( a_ & a_*.!W & !Res(a_*.//DD) ) & a_//*)\n", "40 \n", nullptr},
      {"print Value(a_a/1 \"phi\") Value(a_b/1 \"phi\")\n", "-60. -60. \n", nullptr},
      {"printf \"%.0f %.0f\\n\" Value(a_a/2 \"phi\")[1] Value(a_a/2 \"psi\")[1]\n", "-120 130\n", nullptr},
      {"print Name(Next(a_a/2/ca))\n", "c \n", nullptr},
      {"print Name(Next(a_a/1/ca a_alig/*))\n", "c1 \n", nullptr},
      {"print Nof(Mol(a_.) atom)\n", "21 9 5 1 4 1 1 \n", nullptr},
      {"print Name(a_a/2/ca full)\n", "a_twochains.a/^P2/ca \n", nullptr},
      {"print Nof(Select(a_a/1/* {1,3,2}))\n", "2 \n", " Warning> [447] atom numbers in iarray out of possible range [1:42]"},
      {"print Name(Select(a_a/1,2,4 1))\n", "ala pro gly ser \n", nullptr},
      {"print Name(Select(a_a/3 margin 1))\n", "pro gly ser \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// read pdb of 1hpv as Debian's pymol-data ships it: the protease's two
// chains of 99 residues, the inhibitor 478 and 80 waters, counted through
// the selection functions and the default display's selections.
TEST_F(ReadEntryTest, TheProteaseWithItsInhibitor) {
  const char* path = "/usr/share/pymol/data/tut/1hpv.pdb";
  ASSERT_EQ(access(path, R_OK), 0) << path << " is missing: scripts/setup installs it with pymol-data";
  run((std::string("read pdb \"") + path + "\"\n").c_str());
  ASSERT_EQ(reported.find("Error"), std::string::npos) << printed << reported;
  ASSERT_NE(sh->cuob, nullptr);
  ASSERT_STREQ(sh->cuob->name, "1hpv");
  const Script scripts[] = {
      // Atoms, residues and molecules: each water is a molecule of its own.
      {"print Nof(a_//*) Nof(a_/*) Nof(a_*)\n", "1631 279 83 \n", nullptr},
      {"print Nof(a_a/*) Nof(a_b/*) Nof(a_*.W) Nof(a_*.m478/*/*)\n", "99 99 80 35 \n", nullptr},
      {"print Nof(a_a//ca) Nof(a_b//ca) Nof(Res(a_*.m478)) Nof(a_*.!W//*)\n", "99 99 1 1551 \n", nullptr},
      {"print Nof(Mol(a_a,b,m478) atom)\n", "758 758 35 \n", nullptr},
      {"print Name(a_a/1,99) Name(a_*.m478/*)\n", "pro phe 478 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  const std::vector<DisplayLine> cases = {
      {3, 1631, 1631},  // the object
      {4, 1516, 1516},  // both chains, not the inhibitor or the waters
      {5, 0, 0},        // no nucleic acid
      {6, 0, 0},        // no disulfide and no site: no side chain as sticks
      {7, 0, 0},
      {8, 0, 0},        // no metal
      {9, 0, 0},        // no one-residue chain
      // Everything but the waters; once the ribbons are drawn, the inhibitor.
      {10, 1551, 35},
  };
  checkDisplayLines(cases, sh->cuob->firstMol, nullptr, [this](const std::string& line) {
    run(line.c_str());
    return std::make_pair(printed, reported);
  });
}

}  // namespace fselect_test

namespace fselect_test {

// A closed box from (x0, y0, z0) to (x1, y1, z1) as a shell graphics object,
// its faces wound counter-clockwise seen from outside.
void boxGrob(const char* name, const float* lo, const float* hi) {
  S_VAGROB* g = exprvalues::newVariable<S_VAGROB>(name, WD_GROB);
  g->npoints = 8;
  g->points = static_cast<float*>(std::malloc(24 * sizeof(float)));
  for (int k = 0; k < 8; k++)
    for (int d = 0; d < 3; d++) g->points[3 * k + d] = (k >> d) & 1 ? hi[d] : lo[d];
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  g->ntr = 12;
  g->tr = static_cast<int*>(std::malloc(36 * sizeof(int)));
  int* t = g->tr;
  for (const auto& q : quads) {
    const int six[6] = {q[0], q[1], q[2], q[0], q[2], q[3]};
    for (int v : six) *t++ = v;
  }
  g->display[0] = GROB_SOLID;
}

TEST_F(SelectionFunctionsTest, GraphicsObjects) {
  // The first seven atoms of the chain (x from 0 to 9) lie inside.
  const float lo[3] = {-0.5f, -1, -1}, hi[3] = {9.8f, 3, 3};
  boxGrob("hull", lo, hi);
  exprvalues::newVariable<S_VAGROB>("g_open", WD_GROB);
  const Script scripts[] = {
      {"print Name(Select(a_p.a/0,1/* hull) full)\n",
       "a_p.a/0/c a_p.a/0/o a_p.a/0/ch3 a_p.a/^A1/n a_p.a/^A1/ca a_p.a/^A1/c a_p.a/^A1/o \n", nullptr},
      // The current object's atoms inside.
      {"print Nof(Select(hull))\n", "7 \n", nullptr},
      {"print Select(a_p.a/1 g_open)\n", "", "[3421] grob is NOT solid in function Select()"},
      {"print Nof(Xyz(hull))\n", "8 \n", nullptr},
      {"print Xyz(hull)[8]\n", "9.8 3. 3. \n", nullptr},
      {"print Xyz(hull gradient)\n", "", " this grob has no normals"},
      {"print Xyz(hull axis)\n", "", " Syntax:\n Xyz( [<as_|grob_|chem_>] )"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(SelectionFunctionsTest, MoleculesBySequence) {
  exprvalues::sequence("gg", "GG");
  // Two letters never make a fragment, so the fragment comparison gives its
  // no-fragment similarity 2.0 for every molecule: identity 2 / min(nRes, L)
  // is 0.5 for a (L = 2 + 2 for its caps), 1 for b and 2 for the
  // one-residue molecules x and m.
  const Script scripts[] = {
      {"print Name(Select(gg))\n", "a b x m m \n", nullptr},
      {"print Name(Select(gg a_p. 0.9))\n", "b x \n", nullptr},
      // 150 is read as a percentage and, still above 1, as the default 0.2;
      // 50 as 0.5 (a's identity is 0.5), 60 as 0.6.
      {"print Name(Select(gg a_p. 150.))\n", "a b x \n", nullptr},
      {"print Name(Select(gg a_p. 50.))\n", "a b x \n", nullptr},
      {"print Name(Select(gg a_p. 60.))\n", "b x \n", nullptr},
      {"print Name(Select(a_p. gg 0.9))\n", "b x \n", nullptr},
      // Within object t: its m only, not u's.
      {"print Nof(Select(gg a_t.))\n", "1 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(SelectionFunctionsTest, KeywordSelectionsAndTheCursor) {
  const Script scripts[] = {
      // Terminal atoms bonded to the source (o and cb of ala 1 to its c and ca).
      {"print Name(Select(a_p.a/1/ca,c smooth))\n", "ca c o cb \n", nullptr},
      {"print Name(Select(a_p.a/1/* undisplay))\n", "n ca c o cb \n", nullptr},
      {"print Name(Res(cursor))\n", "\n", "No cursor displayed"},
      {"print Res(water)\n", "", "[1754] wrong arguments in function Res."},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace fselect_test
