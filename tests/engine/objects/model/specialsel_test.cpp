// Tests of the special selections on small trees: property relations at
// every level, accessibility at its two levels with the values exactly at
// the fraction, spheres by radius and van der Waals contact, the plane,
// moving a selection between objects, long bonds and peptide links,
// neighbour counts, added hydrogens and terminal atoms, hydrogens taken
// out, displayed atoms, tethers, fixed torsions, biological units and
// sequence similarity.
#include "engine/objects/model/specialsel.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "engine/forcefield/energy/vdw.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace specialsel_test {

using seltree::atomAt;
using seltree::marked;
using seltree::Mol;
using seltree::Res;
using testshell::drain;

const int S = 5, D = 6;  // source and destination slots of the tests

class SpecialTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
  // Marks every node of every object in slot s at level.
  void all(int s, int level) {
    slalob(s);
    sh->slotLevel[s] = level;
  }
  // What f reported.
  template <class F>
  std::string reportOf(F f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr() + drain(err);
  }
  // A van der Waals table of the radii given; atoms take type t through
  // their code. The shell frees the table.
  void vdwTable(std::initializer_list<double> radii) {
    free(sh->vwty);
    sh->nvwty = static_cast<int>(radii.size());
    sh->vwty = NNEW0(S_VWTY, sh->nvwty);
    int i = 0;
    for (double r : radii) sh->vwty[i++].rvw = r;
  }
  void place(S_AT* a, double x, double y = 0, double z = 0) { a->x = x, a->y = y, a->z = z; }
};

// ---- property relations

class PropTest : public SpecialTest {
protected:
  void SetUp() override {
    SpecialTest::SetUp();
    if (HasFatalFailure()) return;
    // m: ten residues; k: two residues; b-factors 10, 20, ... by residue.
    std::vector<Res> ten;
    for (int i = 1; i <= 10; i++) ten.push_back(Res{"ala", i, {"n", "ca"}});
    ob = seltree::addObject("p", 3, {Mol{"m", ten}, Mol{"k", {Res{"gly", 11, {"ca"}}, Res{"gly", 12, {"ca"}}}}});
    int k = 0;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        k++;
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) a->bfac = 10.0f * k;
        // The label atom's value decides at residue level.
        re->labelAtom->bfac = 5.0f * k;
      }
  }
  S_OB* ob = nullptr;
};

TEST_F(PropTest, RelationsAtEachLevel) {
  struct Case {
    int level;
    const char* text;
    float value;
    std::string kept;
  } cases[] = {
      {LEVEL_MOLECULE, "n>=10", FLT_MAX, "p.m"},
      {LEVEL_MOLECULE, "N < 10", FLT_MAX, "p.k"},
      {LEVEL_MOLECULE, "n==", 2.0f, "p.k"},
      // Label atoms: 5, 10, ... 60; b > 30 keeps residues 7 to 12.
      {LEVEL_RESIDUE, "b>30", FLT_MAX, "m/7 m/8 m/9 m/10 k/11 k/12"},
      {LEVEL_RESIDUE, "b <= 10", FLT_MAX, "m/1 m/2"},
      {LEVEL_RESIDUE, "x != 1", FLT_MAX, "m/2 m/3 m/4 m/5 m/6 m/7 m/8 m/9 m/10 k/11 k/12"},
      // Atoms: ca 10 k in m, the single (label) atoms of k 55 and 60.
      {LEVEL_ATOM, "b>95", FLT_MAX, "m/10/ca"},
      {LEVEL_ATOM, "B>=", 90.0f, "m/9/ca m/10/ca"},
      // The text operators leave numeric properties alone.
      {LEVEL_MOLECULE, "n~3", FLT_MAX, "p.m p.k"},
      {LEVEL_MOLECULE, "n = 3", FLT_MAX, "p.m p.k"},
      {LEVEL_MOLECULE, "n!~3", FLT_MAX, "p.m p.k"},
  };
  for (const Case& c : cases) {
    all(S, c.level);
    EXPECT_EQ(slProp(S, c.text, c.value), 1) << c.text;
    EXPECT_EQ(marked(S, c.level), c.kept) << c.text;
  }
  // A letter that is no lone property names a field: no atom has "f".
  all(S, LEVEL_ATOM);
  EXPECT_EQ(slProp(S, "f", FLT_MAX), 1);
  EXPECT_EQ(marked(S, LEVEL_ATOM), "");
  // The slot is consistent again: residue 10 alone keeps its molecule.
  all(S, LEVEL_ATOM);
  slProp(S, "b>95", FLT_MAX);
  EXPECT_EQ(marked(S, LEVEL_MOLECULE), "p.m");
  EXPECT_EQ(marked(S, LEVEL_RESIDUE), "m/10");
}

TEST_F(PropTest, FieldsAndRefusals) {
  set_obj_int(ob, "score", 7);
  seltree::addObject("q", 3, {Mol{"m", {Res{"ala", 1, {"ca"}}}}});
  struct Case {
    const char* text;
    int result;
    std::string kept, message;
  } cases[] = {
      {"score>5", 1, "p", ""},
      {"score>8", 1, "", ""},
      // A name alone: the nodes that have such a field.
      {"score", 1, "p", ""},
      // A lone property letter of the level has no relation.
      {"n", 0, "p q", "[3166] relation [i.e. > < >= <= == !=] not found"},
      {"n!3", 0, "p q", "[3167] relation [i.e. > < >= <= == !=] not found"},
  };
  for (const Case& c : cases) {
    all(S, LEVEL_OBJECT);
    std::string r = reportOf([&] { EXPECT_EQ(slProp(S, c.text, FLT_MAX), c.result) << c.text; });
    EXPECT_EQ(marked(S, LEVEL_OBJECT), c.kept) << c.text;
    if (c.message.empty()) EXPECT_EQ(r, "") << c.text;
    else EXPECT_NE(r.find(c.message), std::string::npos) << c.text << r;
  }
  sh->slotLevel[S] = 0;
  EXPECT_NE(reportOf([&] { EXPECT_EQ(slProp(S, "b>1", FLT_MAX), 0); }).find("[3171] wrong selection level"),
            std::string::npos);
}

// ---- accessibility

TEST_F(SpecialTest, AccessibilityAtTheFraction) {
  S_OB* ob = seltree::addObject("s", 3, {Mol{"m", {Res{"ser", 1, {"n", "ca"}}, Res{"ser", 2, {"n", "ca"}}}}});
  S_RETY* type = ob->firstMol->firstRes->rety;
  float savedArea = type->referenceArea;
  type->referenceArea = 10.0f;
  sh->atomCodes[60].surface = 10.0f;
  // Residue 1: 2 of 10 exactly (stays); residue 2: 1 of 10 (goes).
  // Atoms: 2 and 3 of 10 exactly and above; 0.5 and 0.5 below.
  atomAt(ob, 0)->area = 2.0f;
  atomAt(ob, 1)->area = 0.0f;
  atomAt(ob, 2)->area = 0.5f;
  atomAt(ob, 3)->area = 0.5f;
  all(S, LEVEL_RESIDUE);
  EXPECT_EQ(slAccess(S, 0.2), 1);
  EXPECT_EQ(marked(S, LEVEL_RESIDUE), "m/1");
  EXPECT_FLOAT_EQ(ob->firstMol->firstRes->area, 2.0f);
  atomAt(ob, 1)->area = 3.0f;
  all(S, LEVEL_ATOM);
  EXPECT_EQ(slAccess(S, 0.2), 1);
  EXPECT_EQ(marked(S, LEVEL_ATOM), "m/1/ca");
  // An atom code without a surface parameter takes every mark away.
  sh->atomCodes[60].surface = 0.00005f;
  all(S, LEVEL_ATOM);
  EXPECT_EQ(slAccess(S, 0.0), 1);
  EXPECT_EQ(marked(S, LEVEL_ATOM), "");
  type->referenceArea = savedArea;
  struct Case {
    int level;
    const char* message;
  } cases[] = {
      {LEVEL_OBJECT, "[3162] invalid  accesibility  selection at the Object level"},
      {LEVEL_MOLECULE, "[3163] invalid  accesibility  selection at the Molecule level"},
      {LEVEL_RESIDUE, "[3164] surface not calculated; use command:  show surface area [a_select1 [a_select2]] "},
      {LEVEL_ATOM, "[3165] surface not calculated; use command:  show surface area [a_select1 [a_select2]] "},
  };
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->area = 0;
  for (const Case& c : cases) {
    all(S, c.level);
    std::string r = reportOf([&] { EXPECT_EQ(slAccess(S, 0.2), 0); });
    EXPECT_NE(r.find(c.message), std::string::npos) << r;
  }
}

// ---- spheres, the plane and one atom

class NearTest : public SpecialTest {
protected:
  void SetUp() override {
    SpecialTest::SetUp();
    if (HasFatalFailure()) return;
    // Atoms on the x axis at 0, 1, 2.5, 5 (object u) and 0, 1 (object v).
    u = seltree::addObject("u", 3, {Mol{"m", {Res{"ala", 1, {"a", "b"}}, Res{"ala", 2, {"c", "d"}}}}});
    v = seltree::addObject("v", 3, {Mol{"m", {Res{"ala", 1, {"a", "b"}}}}});
    const double xs[] = {0, 1, 2.5, 5};
    for (int i = 0; i < 4; i++) place(atomAt(u, i), xs[i]);
    place(atomAt(v, 0), 0);
    place(atomAt(v, 1), 1);
  }
  void only(S_OB* ob, int k, int s = S) {
    zcslat(s);
    atomAt(ob, k)->selMask |= 1u << s;
    sh->slotLevel[s] = LEVEL_ATOM;
    a_ascend(s);
  }
  S_OB* u = nullptr;
  S_OB* v = nullptr;
};

TEST_F(NearTest, SphereByRadiusAndContact) {
  only(u, 0);
  EXPECT_EQ(slSphere(S, 1.0), 0);
  // Within the object only, bounds included; added atoms do not grow it.
  EXPECT_EQ(marked(S, LEVEL_ATOM), "m/1/a m/1/b");
  EXPECT_EQ(marked(S, LEVEL_RESIDUE), "m/1");
  only(u, 2);
  slSphere(S, 1.6);
  EXPECT_EQ(marked(S, LEVEL_ATOM), "m/1/b m/2/c");
  EXPECT_EQ(marked(S, LEVEL_RESIDUE), "m/1 m/2");
  // Contact: radii 1.0 and 0.5 plus 0.1; c (type 1) reaches d at 2.5.
  vdwTable({1.0, 0.5, 1.4});
  sh->atomCodes[61].vdwType = 1;
  sh->atomCodes[62].vdwType = 2;
  atomAt(u, 2)->code = &sh->atomCodes[61];
  atomAt(u, 3)->code = &sh->atomCodes[62];
  only(u, 2);
  slSphere(S, -0.1);
  // c-b: 0.5 + 1.0 + 0.1 = 1.6 >= 1.5; c-d: 0.5 + 1.4 + 0.1 = 2.0 < 2.5.
  EXPECT_EQ(marked(S, LEVEL_ATOM), "m/1/b m/2/c");
  sh->tmpAtomSlot = sh->nAtomSelections + 3;
  std::string r = reportOf([&] { EXPECT_EQ(slSphere(S, 1.0), -1); });
  EXPECT_NE(r.find("[3160] too many a_selections"), std::string::npos) << r;
}

TEST_F(NearTest, PlaneAlongTheViewingAxis) {
  for (int i = 0; i < 4; i++) atomAt(u, i)->z = i;  // z 0, 1, 2, 3
  setLogical("l_warn", 1);
  all(S, LEVEL_ATOM);
  std::string r = reportOf([&] { EXPECT_EQ(slXYZ(S, -1, 0, 1.5), 1); });
  EXPECT_NE(r.find(" Warning> [430] absolute coords considered, since there's no graphics"), std::string::npos);
  EXPECT_EQ(marked(S, LEVEL_ATOM), "m/2/c m/2/d");
  // Residues by their atoms' mean: 0.5 and 2.5; v's atoms all at 0.
  all(S, LEVEL_RESIDUE);
  slXYZ(S, -1, 0, 1.0);
  EXPECT_EQ(marked(S, LEVEL_RESIDUE), "m/2");
  // The threshold from the reference atoms' mean: b and c, 1.5.
  zcslat(D);
  atomAt(u, 1)->selMask |= 1u << D;
  atomAt(u, 2)->selMask |= 1u << D;
  u->selMask |= 1u << D;
  all(S, LEVEL_ATOM);
  slXYZ(S, D, 0, 99);
  EXPECT_EQ(marked(S, LEVEL_ATOM), "m/2/c m/2/d");
  zcslat(D);
  r = reportOf([&] { EXPECT_EQ(slXYZ(S, D, 0, 0), 0); });
  EXPECT_NE(r.find("[3173] no atoms in reference selection"), std::string::npos);
  sh->slotLevel[S] = 7;
  r = reportOf([&] { EXPECT_EQ(slXYZ(S, -1, 0, 0), 0); });
  EXPECT_NE(r.find("[3174] vek-absurd in slXYZ"), std::string::npos);
}

TEST_F(NearTest, OneAtomInTheSlotBelowTheNextTemporary) {
  int slot = sl_one_atom(atomAt(u, 3));
  EXPECT_EQ(slot, sh->tmpAtomSlot - 1);
  EXPECT_EQ(sh->slotLevel[slot], LEVEL_ATOM);
  EXPECT_EQ(marked(slot, LEVEL_ATOM), "m/2/d");
  EXPECT_EQ(marked(slot, LEVEL_OBJECT), "u");
  sh->tmpAtomSlot = sh->nAtomSelections + 3;
  std::string r = reportOf([&] { EXPECT_EQ(sl_one_atom(atomAt(u, 3)), 0); });
  EXPECT_NE(r.find("too many a_selections"), std::string::npos);
}

// ---- moving a selection

TEST_F(NearTest, MoveBetweenObjectsOfOneShape) {
  S_OB* w = seltree::addObject("w", 3, {Mol{"m", {Res{"ala", 1, {"a", "b"}}, Res{"ala", 2, {"c", "d"}}}}});
  only(u, 1);
  zcslat(D);
  w->selMask |= 1u << D;
  sh->slotLevel[D] = LEVEL_OBJECT;
  EXPECT_EQ(slMove(S, D), 1);
  EXPECT_EQ(marked(S, LEVEL_OBJECT), "w");
  EXPECT_EQ(marked(S, LEVEL_ATOM), "m/1/b");
  EXPECT_FALSE(atomAt(u, 1)->selMask & (1u << S));
  EXPECT_FALSE(u->firstMol->firstRes->selMask & (1u << S));
  // Shapes that differ are refused; the same object or nothing clears.
  only(u, 1);
  zcslat(D);
  v->selMask |= 1u << D;
  std::string r = reportOf([&] { EXPECT_EQ(slMove(S, D), 0); });
  EXPECT_NE(r.find("[3313] can not transfer, the number of atoms is different: 4 vs 2"), std::string::npos) << r;
  S_OB* two = seltree::addObject("two", 3, {Mol{"m", {Res{"ala", 1, {"a", "b"}}}}, Mol{"n", {Res{"ala", 2, {"c", "d"}}}}});
  zcslat(D);
  two->selMask |= 1u << D;
  r = reportOf([&] { EXPECT_EQ(slMove(S, D), 0); });
  EXPECT_NE(r.find("[3311] can not transfer, the number of molecules is different: 1 vs 2"), std::string::npos) << r;
  setLogical("l_warn", 1);
  zcslat(D);
  u->selMask |= 1u << D;
  sh->slotLevel[D] = LEVEL_MOLECULE;
  r = reportOf([&] { EXPECT_EQ(slMove(S, D), 1); });
  EXPECT_NE(r.find(" Warning> [3310] can not transfer to the SAME object: target 'u', source: 'u'"), std::string::npos);
  EXPECT_EQ(marked(S, LEVEL_OBJECT), "");
  EXPECT_EQ(sh->slotLevel[S], LEVEL_MOLECULE);
  only(u, 1);
  zcslat(D);
  r = reportOf([&] { EXPECT_EQ(slMove(S, D), 1); });
  EXPECT_NE(r.find(" Warning> [3314] empty selection in Select(as_source os_target)"), std::string::npos);
}

// ---- bonds

class BondTest : public SpecialTest {
protected:
  void SetUp() override {
    SpecialTest::SetUp();
    if (HasFatalFailure()) return;
    // Two amino-acid residues n ca c, a hydrogen h on n and on ca.
    ob = seltree::addObject("b", 3, {Mol{"m", {Res{"ala", 1, {"n", "ca", "c", "h", "h2"}}, Res{"ala", 2, {"n", "ca", "c"}}}}});
    at = [this](int k) { return atomAt(ob, k); };
    const double xy[8][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {3, 0}, {4, 0}, {5, 0}};
    for (int i = 0; i < 8; i++) place(at(i), xy[i][0], xy[i][1]);
    seltree::bond(at(0), at(1));
    seltree::bond(at(1), at(2));
    seltree::bond(at(0), at(3));
    seltree::bond(at(1), at(4));
    seltree::bond(at(5), at(6));
    seltree::bond(at(6), at(7));
    at(3)->code = at(4)->code = &sh->atomCodes[1];  // hydrogens
    vdwTable({1.0});
    sh->atomCodes[60].vdwType = 0;
    sh->atomCodes[1].vdwType = 0;
    all(S, LEVEL_ATOM);
  }
  S_OB* ob = nullptr;
  std::function<S_AT*(int)> at;
};

TEST_F(BondTest, LongBondsAndPeptideLinks) {
  // The limit is 0.72 x 2 = 1.44: every bond is 1 long, c1-n2 too.
  EXPECT_EQ(selectLongBonds(S, D), 1);
  EXPECT_EQ(marked(D, LEVEL_ATOM), "");
  EXPECT_EQ(sh->slotLevel[D], LEVEL_ATOM);
  place(at(2), 1.0, 1.5);   // c1 off the axis: ca1-c1 1.8, c1-n2 4.3
  EXPECT_EQ(selectLongBonds(S, D), 1);
  EXPECT_EQ(marked(D, LEVEL_ATOM), "m/1/ca m/1/c m/2/n");
  // Only bonds within the source count.
  at(1)->selMask &= ~(1u << S);
  selectLongBonds(S, D);
  EXPECT_EQ(marked(D, LEVEL_ATOM), "m/1/c m/2/n");
}

TEST_F(BondTest, NeighbourCounts) {
  EXPECT_EQ(selectByNofNeighbors(S, D, 3), 1);
  EXPECT_EQ(marked(D, LEVEL_ATOM), "m/1/ca");
  selectByNofNeighbors(S, D, 1);
  EXPECT_EQ(marked(D, LEVEL_ATOM), "m/1/c m/1/h m/1/h2 m/2/n m/2/c");
  // Virtual partners do not count.
  at(4)->code = sh->firstVirtualCode;
  selectByNofNeighbors(S, D, 2);
  EXPECT_EQ(marked(D, LEVEL_ATOM), "m/1/n m/1/ca m/2/ca");
  EXPECT_EQ(selectByNofNeighbors(S, D, 9), 1);
  EXPECT_EQ(marked(D, LEVEL_OBJECT), "");
}

TEST_F(BondTest, HydrogensAndTerminalAtomsAdded) {
  zcslat(S);
  at(0)->selMask |= 1u << S;
  at(1)->selMask |= 1u << S;
  sh->slotLevel[S] = LEVEL_ATOM;
  a_ascend(S);
  // Hydrogens on non-carbons: h on n, not h2 on ca.
  EXPECT_EQ(addTerminalAtoms(S, D, 0x8000000), 1);
  EXPECT_EQ(marked(D, LEVEL_ATOM), "m/1/n m/1/ca m/1/h");
  addTerminalAtoms(S, D, 0x8000004);
  EXPECT_EQ(marked(D, LEVEL_ATOM), "m/1/n m/1/ca m/1/h m/1/h2");
  // Terminal atoms: c1 (bonded to ca only), h and h2.
  addTerminalAtoms(S, D, 0);
  EXPECT_EQ(marked(D, LEVEL_ATOM), "m/1/n m/1/ca m/1/c m/1/h m/1/h2");
  EXPECT_EQ(marked(S, LEVEL_ATOM), "m/1/n m/1/ca");
  addTerminalAtomsInplace(S, 0x8000004);
  EXPECT_EQ(marked(S, LEVEL_ATOM), "m/1/n m/1/ca m/1/h m/1/h2");
}

TEST_F(BondTest, HydrogensTakenOut) {
  EXPECT_EQ(unsl_h(S, 0), 1);
  EXPECT_EQ(marked(S, LEVEL_ATOM), "m/1/n m/1/ca m/1/c m/1/h m/1/h2 m/2/n m/2/ca m/2/c");
  // Kind 1 outside full objects: h-named atoms bonded first to a carbon.
  unsl_h(S, 1);
  EXPECT_EQ(marked(S, LEVEL_ATOM), "m/1/n m/1/ca m/1/c m/1/h m/2/n m/2/ca m/2/c");
  unsl_h(S, 2);
  EXPECT_EQ(marked(S, LEVEL_ATOM), "m/1/n m/1/ca m/1/c m/2/n m/2/ca m/2/c");
  // Kind 3 keeps them in hetero residues (class 1).
  all(S, LEVEL_ATOM);
  S_RETY* saved = ob->firstMol->firstRes->rety;
  ob->firstMol->firstRes->rety = seltree::typeOf(1, 'X');
  unsl_h(S, 3);
  EXPECT_EQ(marked(S, LEVEL_ATOM), "m/1/n m/1/ca m/1/c m/1/h m/1/h2 m/2/n m/2/ca m/2/c");
  ob->firstMol->firstRes->rety = saved;
}

TEST_F(BondTest, DisplayedAtoms) {
  zcslat(S);
  sh->slotLevel[S] = LEVEL_ATOM;
  at(2)->dsw[0] = 1;
  ob->firstMol->firstRes->next->dsw[0] = 4;
  EXPECT_EQ(sldsat(S), 1);
  EXPECT_EQ(marked(S, LEVEL_ATOM), "m/1/c m/2/n m/2/ca m/2/c");
  EXPECT_EQ(marked(S, LEVEL_RESIDUE), "m/1 m/2");
}

// ---- full objects: tethers and fixed torsions

TEST_F(SpecialTest, TethersAndFixedTorsions) {
  S_OB* ob = seltree::addObject("f", 0, {Mol{"m", {Res{"ala", 1, {"n", "ca", "c", "o"}}}}});
  S_AT* a[4];
  for (int i = 0; i < 4; i++) a[i] = atomAt(ob, i), place(a[i], i);
  float near[3] = {0.2f, 0, 0}, far[3] = {3.5f, 0, 0};
  std::memcpy(a[0]->vk->tetherPoint, near, sizeof near);
  std::memcpy(a[3]->vk->tetherPoint, far, sizeof far);
  all(S, LEVEL_ATOM);
  EXPECT_EQ(selectSelftethers(S, D, 0), 1);
  EXPECT_EQ(marked(D, LEVEL_ATOM), "m/1/n m/1/o");
  // With the error bit only those more than sqrt(0.1) away.
  selectSelftethers(S, D, 1ull << 61);
  EXPECT_EQ(marked(D, LEVEL_ATOM), "m/1/o");
  // ca and c hang on n's torsion (free, slot 0), o on c's (fixed).
  a[1]->vk->phaseBase = a[0];
  a[2]->vk->phaseBase = a[0];
  a[3]->vk->phaseBase = a[2];
  a[0]->vk->tMask = 1;
  a[2]->vk->tMask = 0;
  EXPECT_EQ(selectFixedAtoms(S, D, 0), 1);
  EXPECT_EQ(marked(D, LEVEL_ATOM), "m/1/o");
  selectFixedAtoms(S, D, 0x10000000);
  EXPECT_EQ(marked(D, LEVEL_ATOM), "m/1/ca m/1/c");
  // Tether partners.
  a[1]->vk->tetherTo = a[3];
  zcslat(S);
  a[1]->selMask |= 1u << S;
  sh->slotLevel[S] = LEVEL_ATOM;
  a_ascend(S);
  EXPECT_EQ(slCustom(S, D, "tz", 0), 1);
  EXPECT_EQ(marked(D, LEVEL_ATOM), "m/1/o");
}

TEST_F(SpecialTest, BiologicalUnits) {
  S_OB* ob = seltree::addObject("c", 3, {Mol{"a", {Res{"ala", 1, {"ca"}}}, 'A'}, Mol{"b", {Res{"ala", 2, {"ca"}}}, 'B'},
                                         Mol{"c", {Res{"ala", 3, {"ca"}}}, 'C'}});
  ob->symmetry = NEW0(S_SY);
  S_BIOSY* bio = ob->symmetry->bio = NEW0(S_BIOSY);
  bio->nUnits = 2;
  bio->units = NNEW0(char*, 2);
  bio->units[0] = msncpy("AC", -1);
  bio->units[1] = msncpy("B", -1);
  bio->values = NNEW0(int32_t, 2);
  all(S, LEVEL_OBJECT);
  EXPECT_EQ(slCustom(S, D, "bio", 1), 1);
  EXPECT_EQ(marked(D, LEVEL_MOLECULE), "c.a c.c");
  EXPECT_EQ(sh->slotLevel[D], LEVEL_MOLECULE);
  EXPECT_EQ(marked(D, LEVEL_ATOM), "a/1/ca c/3/ca");
  EXPECT_EQ(slCustom(S, D, "bio", 2), 1);
  EXPECT_EQ(marked(D, LEVEL_MOLECULE), "c.b");
  EXPECT_EQ(slCustom(S, D, "bio", 3), 0);
  EXPECT_EQ(slCustom(S, D, "bio", 0), 0);
}

TEST_F(SpecialTest, MoleculesSimilarToASequence) {
  S_OB* ob = seltree::addObject("q", 3, {Mol{"p", {Res{"ala", 1, {"ca"}, 0, 'A'}, Res{"cys", 2, {"ca"}, 0, 'C'},
                                                  Res{"asp", 3, {"ca"}, 0, 'D'}, Res{"glu", 4, {"ca"}, 0, 'E'}}},
                                         Mol{"r", {Res{"ala", 5, {"ca"}, 0, 'A'}, Res{"gly", 6, {"ca"}, 0, 'G'}}},
                                         Mol{"w", {Res{"hoh", 7, {"o"}, 11, 'w'}}}});
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) ml->type = ml->firstRes->rety->classIndex == 0 ? 'A' : 'W';
  S_VASE seq{};
  char text[] = "ACDE";
  seq.se = text;
  seq.length = 4;
  struct Case {
    double identity, tolerance;
    std::string kept;
  } cases[] = {
      // p: the chain of its four letters, 4 of 4. r: two letters make no
      // fragment, so its similarity is the no-fragment 2.0, over min(2, 4).
      {1.01, 1.0, ""},
      {1.0, 1.0, "q.p q.r"},
      {0.9, 1.0, "q.p q.r"},
      {0.2, 1.0, "q.p q.r"},
      {0.0, 1.0, "q.p q.r"},      // no identity asked: type and length only
      {0.0, 0.4, "q.p"},          // r: |4 - 2| / 4 = 0.5 beyond the tolerance
  };
  for (const Case& c : cases) {
    EXPECT_EQ(selectBySeqDist(&seq, -1, D, c.identity, c.tolerance), 1);
    EXPECT_EQ(marked(D, LEVEL_MOLECULE), c.kept) << c.identity << " " << c.tolerance;
    EXPECT_EQ(sh->slotLevel[D], LEVEL_MOLECULE);
  }
  // Only objects of the source.
  zcslat(S);
  sh->slotLevel[S] = LEVEL_OBJECT;
  selectBySeqDist(&seq, S, D, 0.0, 1.0);
  EXPECT_EQ(marked(D, LEVEL_MOLECULE), "");
}

}  // namespace specialsel_test
