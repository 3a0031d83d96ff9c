// Tests of the torsion and tautomer forms of the set command: a phase angle
// made the dihedral with the geometry kept, a free dihedral turned by pi in
// the current or another object, and the protonation marks of universal
// histidines, with the refusals of each form.
#include "engine/objects/commands/settorsion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/build/ictree.h"   // vkcoat, dropVariableTree
#include "engine/objects/model/objgeom.h"  // cotoad
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"  // setHistidineTemplates
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/objects/commands/setscript.h"
#include "tests/engine/objects/model/seltree.h"

namespace settorsion_test {

using testscript::Script;

const double kPi = 3.141592653589793;

// The atom of the residue numbered res in the object.
S_AT* atomOf(S_OB* ob, int res, const char* name) {
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (a->re && a->re->number == res && !std::strcmp(a->name, name)) return a;
  return nullptr;
}

// The dihedral that places the atom, measured on the coordinates (radians).
double measured(const S_AT* a) {
  const S_AT* c = a->vk->parent;
  const S_AT* b = c->vk->parent;
  const S_AT* x = b->vk->parent;
  double bond = 0, angle = 0, torsion = 0;
  cotoad(x, b, c, a, &bond, &angle, &torsion);
  return torsion;
}

double wrap(double d) { return std::remainder(d, 2 * kPi); }

// What an internal-coordinate record says of its torsion.
struct TorsionState {
  double torsion;
  const S_AT* phaseBase;
  int kind;
  char letter;
  bool operator==(const TorsionState& o) const {
    return torsion == o.torsion && phaseBase == o.phaseBase && kind == o.kind && letter == o.letter;
  }
};

std::vector<TorsionState> torsions(S_OB* ob) {
  std::vector<TorsionState> s;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (a->vk) s.push_back({a->vk->torsion, a->vk->phaseBase, a->vk->tKind, a->vk->tName[0]});
  return s;
}

std::vector<double> coordinates(S_OB* ob) {
  std::vector<double> p;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) p.insert(p.end(), {a->x, a->y, a->z});
  return p;
}

// Largest coordinate difference between two snapshots.
double moved(const std::vector<double>& a, const std::vector<double>& b) {
  double m = a.size() == b.size() ? 0 : 1e9;
  for (size_t i = 0; i < a.size() && i < b.size(); i++) m = std::fmax(m, std::fabs(a[i] - b[i]));
  return m;
}

// ---- set torsion

// A built penta-alanine p: in residue 3, c carries the free dihedral phi
// and ha (fha) and cb (fcb) are phase angles measured from it.
class SetTorsionTest : public setscript::PentaAlanineTest {
protected:
  void SetUp() override {
    PentaAlanineTest::SetUp();
    if (HasFatalFailure()) return;
    p = sh->cuob;
  }
  S_AT* at(int res, const char* name) { return atomOf(p, res, name); }
  S_OB* p = nullptr;
};

TEST_F(SetTorsionTest, PhaseAngleBecomesTheDihedralAndNothingMoves) {
  S_AT* c = at(3, "c");
  S_AT* cb = at(3, "cb");
  S_AT* ha = at(3, "ha");
  ASSERT_TRUE(c && cb && ha);
  ASSERT_EQ(cb->vk->phaseBase, c);
  ASSERT_EQ(ha->vk->phaseBase, c);
  double phi = c->vk->torsion, fcb = cb->vk->torsion, fha = ha->vk->torsion;
  std::vector<double> before = coordinates(p);
  run("set torsion V_p./3/fcb\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(cb->vk->phaseBase, cb);
  EXPECT_EQ(cb->vk->tKind, 1);
  EXPECT_EQ(cb->vk->tName[0], 't');
  EXPECT_NEAR(cb->vk->torsion, fcb + phi, 1e-12);
  EXPECT_EQ(c->vk->phaseBase, cb);
  EXPECT_EQ(c->vk->tKind, 0);
  EXPECT_EQ(c->vk->tName[0], 'f');
  EXPECT_NEAR(c->vk->torsion, -fcb, 1e-12);
  // The master's other phase angle is measured from the new dihedral.
  EXPECT_EQ(ha->vk->phaseBase, cb);
  EXPECT_NEAR(ha->vk->torsion, fha - fcb, 1e-12);
  // Placing the atoms from the new internal coordinates keeps them all.
  EXPECT_LT(moved(before, coordinates(p)), 1e-4);
  vkcoat();
  EXPECT_LT(moved(before, coordinates(p)), 1e-4);
}

TEST_F(SetTorsionTest, RefusalsChangeNothing) {
  const Script scripts[] = {
      {"set torsion V_p./3/fcb,fha\n", "", "provide single phase angle selection"},
      {"set torsion V_p./2:3/fcb\n", "", "provide single phase angle selection"},
      {"set torsion V_p./3/phi\n", "", "selected angle is already a dihedral"},
      {"set torsion V_p./3/aca\n", "", "provide single phase angle selection"},  // no torsion in it
      {"set torsion a_p./3/c,cb\n", "", "provide single phase angle selection"},
      {"set torsion\n", "", "[2570] wrong arguments of  set  command"},
  };
  std::vector<TorsionState> before = torsions(p);
  std::vector<double> where = coordinates(p);
  CHECK_SCRIPTS(scripts);
  EXPECT_TRUE(torsions(p) == before);
  EXPECT_EQ(moved(where, coordinates(p)), 0);
}

// The atom's own dihedral, or the one its phase angle is measured from,
// turns by pi when it is free; a fixed one stays.
TEST_F(SetTorsionTest, AtomSelectionTurnsAFreeDihedralByPi) {
  struct Case {
    const char* setup;
    const char* selection;
    int res;
    const char* dihedral;  // the atom that owns the referenced dihedral
    bool turned;
  } cases[] = {
      {"", "a_p./3/c", 3, "c", true},
      {"", "a_p./3/cb", 3, "c", true},  // a phase angle of phi
      {"", "a_p./1/ca", 1, "ca", false},  // the first omega is fixed
      {"fix v_p./4/phi\n", "a_p./4/cb", 4, "c", false},
      {"as_one = a_p./5/c\n", "as_one", 5, "c", true},  // a named selection
  };
  for (const Case& k : cases) {
    if (*k.setup) run(k.setup);
    S_AT* d = at(k.res, k.dihedral);
    ASSERT_NE(d, nullptr) << k.selection;
    d->vk->torsion = 3.0;
    vkcoat();
    double angle = measured(d);
    std::vector<double> before = coordinates(p);
    run(("set torsion " + std::string(k.selection) + "\n").c_str());
    EXPECT_EQ(reported, "") << k.selection;
    if (k.turned) {
      EXPECT_NEAR(d->vk->torsion, 3.0 + kPi - 2 * kPi, 1e-12) << k.selection;
      EXPECT_NEAR(d->vk->torsion, -0.1416, 1e-4) << k.selection;
      EXPECT_NEAR(wrap(measured(d) - angle - kPi), 0, 1e-6) << k.selection;
    } else {
      EXPECT_EQ(d->vk->torsion, 3.0) << k.selection;
      EXPECT_EQ(moved(before, coordinates(p)), 0) << k.selection;
    }
  }
}

// The atom's object need not be current, nor its tree built: the turn
// lands in its coordinates and the current object keeps its own tree.
TEST_F(SetTorsionTest, TurnsInAnotherObjectAndWithoutABuiltTree) {
  for (bool other : {false, true}) {
    S_OB* q = p;
    if (other) {
      run("build string \"se ala ala ala ala ala\" name=\"q\"\n");
      q = sh->cuob;
      ASSERT_NE(q, p);
    } else {
      dropVariableTree(nullptr);
    }
    S_AT* c = at(3, "c");
    double angle = measured(c);
    std::vector<double> current = coordinates(q);
    run("set torsion a_p./3/c\n");
    EXPECT_EQ(reported, "") << other;
    EXPECT_NEAR(wrap(measured(c) - angle - kPi), 0, 1e-6) << other;
    EXPECT_EQ(sh->cuob, q) << other;
    if (!other) continue;
    EXPECT_EQ(moved(current, coordinates(q)), 0);
    // The current object's variables still place its atoms.
    run("set v_q./3/phi 60.\n");
    EXPECT_EQ(reported, "");
    EXPECT_NEAR(wrap(measured(atomOf(q, 3, "c")) - 60 * kPi / 180), 0, 1e-6);
  }
}

TEST_F(SetTorsionTest, CartesianObjectIsLeftAlone) {
  seltree::addObject("x", 3, {seltree::Mol{"m", {seltree::Res{"ala", 1, {"n", "ca", "c"}}}}});
  S_OB* x = sh->cuob;
  std::vector<double> before = coordinates(x);
  run("set torsion a_x./1/ca\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(moved(before, coordinates(x)), 0);
  EXPECT_EQ(sh->cuob, x);
}

// ---- set tautomer

const char* const kHis[18] = {"n", "h", "ca", "ha", "cb", "hb2", "hb3", "cg", "nd1",
                              "hd1", "cd2", "hd2", "ce1", "he1", "ne2", "he2", "c", "o"};

// Universal histidines 7 and 9 and an alanine 8 in object h, and three
// template residues (hip, hie, his) whose atom codes (from 100, 150, 200)
// tell which form the protonation update gave a residue.
class SetTautomerTest : public setscript::SetScriptTest {
protected:
  void SetUp() override {
    SetScriptTest::SetUp();
    if (HasFatalFailure()) return;
    std::vector<const char*> hip(kHis, kHis + 18), hie, his;
    for (const char* n : hip) {
      if (std::strcmp(n, "hd1") != 0) hie.push_back(n);
      if (std::strcmp(n, "he2") != 0) his.push_back(n);
    }
    S_OB* t = seltree::addObject("t", 0, {seltree::Mol{"t", {{"hip", 1, hip}, {"hie", 2, hie}, {"his", 3, his}}}});
    int form = 0;
    for (S_RE* re = t->firstMol->firstRes; re; re = re->next, form++) {
      int i = 0;
      for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next, i++)
        a->code = &sh->atomCodes[100 + 50 * form + i];
    }
    S_RE* r = t->firstMol->firstRes;
    setHistidineTemplates(r, r->next, r->next->next);
    h = seltree::addObject("h", 0, {seltree::Mol{"a", {{"hisu", 7, hip}, {"ala", 8, {"n", "ca"}}, {"hisu", 9, hip}}}});
  }
  void TearDown() override {
    setHistidineTemplates(nullptr, nullptr, nullptr);
    SetScriptTest::TearDown();
  }
  S_AT* at(int res, const char* name) { return atomOf(h, res, name); }
  bool marked(int res, const char* name) { return at(res, name)->selMask & 1u; }
  // The form residue res took: 1 hip, 2 hie, 3 his, 0 none yet.
  int formOf(int res) {
    int code = static_cast<int>(at(res, "ca")->code - sh->atomCodes);
    return code == 60 ? 0 : (code - 100) / 50 + 1;
  }
  S_OB* h = nullptr;
};

TEST_F(SetTautomerTest, NamesMarkTheProtonatingHydrogens) {
  struct Case {
    const char* name;
    bool hd1, he2;
    int form;
  } cases[] = {{"hid", true, false, 3}, {"hie", false, true, 2}, {"hip", true, true, 1}};
  for (const Case& c : cases) {
    run(("set tautomer a_h.a/7 \"" + std::string(c.name) + "\"\n").c_str());
    EXPECT_EQ(reported, "") << c.name;
    EXPECT_EQ(marked(7, "hd1"), c.hd1) << c.name;
    EXPECT_EQ(marked(7, "he2"), c.he2) << c.name;
    EXPECT_EQ(formOf(7), c.form) << c.name;
    EXPECT_TRUE(marked(7, "he1")) << c.name;
    EXPECT_EQ(formOf(9), 0) << c.name;  // not selected
  }
}

TEST_F(SetTautomerTest, Refusals) {
  const Script scripts[] = {
      {"set tautomer a_h.a/7/ca \"hid\"\n", "", "select histidine residue(s)"},
      {"set tautomer a_h.a \"hid\"\n", "", "select histidine residue(s)"},
      {"set tautomer \"hid\"\n", "", "select histidine residue(s)"},
      {"set tautomer a_h.a/7 \"his\"\n", "", "hid/hie/hip tautomer name expected"},
      {"set tautomer a_h.a/8 \"hid\"\n", "", "tautomer can be set only for universal histidine residues"},
      // Without a name, a form of the stored set, and none was built.
      {"set tautomer a_h.a/7\n", "", "tautomers were not generated. Use: 'build tautomer a_h.a/"},
      {"set tautomer a_h.a\n", "", "tautomers were not generated. Use: 'build tautomer a_h.a'"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(formOf(7), 0);
  EXPECT_TRUE(marked(7, "hd1") && marked(7, "he2"));
}

// The first residue that is no universal histidine stops the command; the
// ones before it are changed.
TEST_F(SetTautomerTest, StopsAtTheFirstOtherResidue) {
  run("set tautomer a_h.a/7:9 \"hie\"\n");
  EXPECT_NE(reported.find("tautomer can be set only for universal histidine residues"), std::string::npos)
      << reported;
  EXPECT_EQ(formOf(7), 2);
  EXPECT_FALSE(marked(7, "hd1"));
  EXPECT_EQ(formOf(9), 0);
  EXPECT_TRUE(marked(9, "hd1"));
}

}  // namespace settorsion_test
