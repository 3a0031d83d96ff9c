// Tests of objects built from SMILES and SLN through the build command: the
// phenol of the build row with its MMFF94 types and charges, atom names
// and hydrogens of a table of strings (only the first fragment built),
// bond codes, small rings that start flat and closed, branches and
// hydrogens in their own directions, chirality marks, the variables left
// free, the errors (each leaves no object behind), SLN, the tree option,
// the four-character name limit, and the cdk2 and ZINC ligands of
// rdkit-data against the comparison peer (python3-rdkit, through
// tools/chem/peer_smilesbuild.py): formula, flat aromatic rings and the
// written SMILES read back.
#include "engine/objects/build/smilesbuild.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/forcefield/energy/energy.h"     // TM_*
#include "engine/forcefield/energy/mmfftypes.h"  // mmffTypeOf
#include "engine/forcefield/energy/termstack.h"  // TERMS_SWITCHED
#include "engine/objects/build/interlists.h"
#include "engine/objects/commands/bondtype.h"      // bondType
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vocabulary.h"  // S_TERM
#include "engine/util/random.h"           // gasdev
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/sourcedir.h"

namespace smilesbuild_test {

using buildfixture::angleAt;
using buildfixture::distance;

class SmilesBuildTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_confirm", 0);
    // The generator's seed line comes once per process, before any test's
    // output; then a fixed seed, so that the builds' random shakes are the
    // same in every run.
    gasdev();
    seedRandom(20261220);
  }
  // Builds smiles quietly as object name; null when it was not made.
  S_OB* build(const std::string& smiles, const char* name = "t") {
    run(("build smiles \"" + smiles + "\" name=\"" + name + "\"\n").c_str());
    return object(name);
  }
  static S_OB* object(const char* name) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if (!std::strcmp(ob->name, name)) return ob;
    return nullptr;
  }
  // The object's atoms after its two virtual atoms.
  static std::vector<S_AT*> atoms(const S_OB* ob) {
    std::vector<S_AT*> out;
    const S_RE* re = ob->firstMol->firstRes;
    for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next)
      if (std::strncmp(a->name, "vt", 2)) out.push_back(a);
    return out;
  }
  static std::string names(const S_OB* ob) {
    std::string s;
    for (const S_AT* a : atoms(ob)) s += (s.empty() ? "" : " ") + std::string(a->name);
    return s;
  }
  static S_AT* atom(const S_OB* ob, const char* name) {
    for (S_AT* a : atoms(ob))
      if (!std::strcmp(a->name, name)) return a;
    return nullptr;
  }
};

// ---- the build row

TEST_F(SmilesBuildTest, PhenolIsBuiltTypedAndCharged) {
  setLogical("l_info", 1);
  run("build smiles \"c1ccccc1O\" name=\"phl\"\n");
  // With l_info on the settling minimisation shows its progress, then
  // its summary line, before the builder's own line.
  EXPECT_EQ(printed.rfind(" Minimizing ", 0), 0u) << printed;
  EXPECT_NE(printed.find("\n mi_> icer= "), std::string::npos) << printed;
  const std::string built = " Info> Object  a_phl.  has been successfully built\n";
  ASSERT_GE(printed.size(), built.size());
  EXPECT_EQ(printed.substr(printed.size() - built.size()), built);
  EXPECT_EQ(reported, "");
  S_OB* ob = object("phl");
  ASSERT_NE(ob, nullptr);
  EXPECT_EQ(sh->cuob, ob);
  EXPECT_EQ(ob->type, 0);
  std::vector<S_AT*> all = atoms(ob);
  ASSERT_EQ(all.size(), 13u);
  // Aromatic carbons, the phenol oxygen, its hydrogen and those on carbon.
  std::map<int, int> types;
  double total = 0;
  for (S_AT* a : all) {
    types[mmffTypeOf(a)]++;
    total += a->charge;
  }
  EXPECT_EQ(types, (std::map<int, int>{{5, 5}, {6, 1}, {29, 1}, {37, 6}}));
  EXPECT_NEAR(total, 0, 1e-3);
  S_AT* o = atom(ob, "o1");
  ASSERT_NE(o, nullptr);
  EXPECT_LT(o->charge, -0.3);
  EXPECT_GT(atom(ob, "h6")->charge, 0.3);
  // The charge the energy uses is the atom's.
  EXPECT_FLOAT_EQ(o->vk->chargeCopy, o->charge);
}

// A nitrogen keeps the charge the text writes: the aromatic charge pass
// would make three-connected ring nitrogens cations, which mistypes the
// whole five-membered ring.
TEST_F(SmilesBuildTest, NitrogensKeepTheirWrittenCharge) {
  struct Case {
    const char* smiles;
    const char* nitrogen;
    int fcharge12, type;
    double total;
  };
  const Case cases[] = {
      {"c1cc[nH]c1", "n1", 0, 39, 0},     {"Cn1ccnc1", "n1", 0, 39, 0},       {"c1ccncc1", "n1", 0, 38, 0},
      {"c1cc[nH+]cc1", "n1", 12, 58, 1},  {"C[NH+](C)C", "n1", 12, 34, 1},    {"CN(C)C", "n1", 0, 8, 0},
      {"c1ccccc1[N+](=O)[O-]", "n1", 0, 45, 0},
  };
  for (const Case& c : cases) {
    S_OB* ob = build(c.smiles);
    ASSERT_NE(ob, nullptr) << c.smiles << ": " << reported;
    S_AT* n = atom(ob, c.nitrogen);
    ASSERT_NE(n, nullptr) << c.smiles;
    EXPECT_EQ(n->fcharge12, c.fcharge12) << c.smiles;
    EXPECT_EQ(mmffTypeOf(n), c.type) << c.smiles;
    double total = 0;
    for (const S_AT* a : atoms(ob)) total += a->charge;
    EXPECT_NEAR(total, c.total, 1e-3) << c.smiles;
    dtObject(ob, KF_simple);
  }
  // The pyrrole carbons are the five-ring aromatic types next to and away
  // from the nitrogen.
  S_OB* ob = build("c1cc[nH]c1");
  ASSERT_NE(ob, nullptr);
  EXPECT_EQ(mmffTypeOf(atom(ob, "c1")), 64);
  EXPECT_EQ(mmffTypeOf(atom(ob, "c3")), 63);
}

TEST_F(SmilesBuildTest, AtomsAndHydrogensFollowTheString) {
  struct Case {
    const char* smiles;
    const char* names;
  };
  const Case cases[] = {
      // The first atom's first hydrogen is the root of the tree.
      {"C", "h1 c1 h2 h3 h4"},
      {"CCO", "h1 c1 h2 h3 c2 h4 h5 o1 h6"},
      {"Cl", "h1 Cl1"},
      {"ClC(Br)I", "Cl1 c1 h1 Br1 i1"},
      {"[NH4+]", "h1 n1 h2 h3 h4"},
      {"[Na+]", "Na1"},
      // Only the part before the "." is built.
      {"CC(=O)[O-].[Na+]", "h1 c1 h2 h3 c2 o1 o2"},
      {"[2H]C", "d1 c1 h1 h2 h3"},
      {"*C", "x1 c1 h1 h2 h3"},
      {"N#C", "n1 c1 h1"},
      {"C=C=O", "h1 c1 h2 c2 o1"},
      {"c1ccncc1", "h1 c1 c2 h2 c3 h3 n1 c4 h4 c5 h5"},
      {"c1cc[nH]c1", "h1 c1 c2 h2 c3 h3 n1 h4 c4 h5"},
      {"OC(=O)C(N)C", "h1 o1 c1 o2 c2 h2 n1 h3 h4 c3 h5 h6 h7"},
      {"[Fe+2]", "Fe1"},
      {"[CH2]=C", "h1 c1 h2 c2 h3 h4"},
  };
  int k = 0;
  for (const Case& c : cases) {
    const std::string name = "m" + std::to_string(k++);
    S_OB* ob = build(c.smiles, name.c_str());
    ASSERT_NE(ob, nullptr) << c.smiles << ": " << reported;
    EXPECT_EQ(names(ob), c.names) << c.smiles;
  }
}

TEST_F(SmilesBuildTest, MethaneHangsFromItsFirstHydrogen) {
  S_OB* ob = build("C");
  ASSERT_NE(ob, nullptr);
  std::vector<S_AT*> all = atoms(ob);
  ASSERT_EQ(all.size(), 5u);
  S_AT* h1 = all[0];
  S_AT* c = all[1];
  EXPECT_STREQ(h1->vk->parent->name, "vt2");
  EXPECT_EQ(c->vk->parent, h1);
  for (size_t i = 2; i < all.size(); i++) EXPECT_EQ(all[i]->vk->parent, c) << all[i]->name;
  // Four C-H bonds of the library length, roughly tetrahedral.
  for (size_t i = 0; i < all.size(); i++) {
    if (i == 1) continue;
    EXPECT_NEAR(distance(c, all[i]), 1.09, 0.25) << all[i]->name;
    for (size_t j = i + 1; j < all.size(); j++) {
      if (j == 1) continue;
      EXPECT_NEAR(angleAt(all[i], c, all[j]), 109.5, 25) << all[i]->name << all[j]->name;
    }
  }
}

TEST_F(SmilesBuildTest, BondCodesFollowTheString) {
  struct Case {
    const char* smiles;
    const char *a, *b;
    int code;
  };
  const Case cases[] = {
      {"CC=O", "c2", "o1", 2},
      {"CC#N", "c2", "n1", 3},
      {"CC#N", "c1", "c2", 1},
      {"c1ccccc1", "c1", "c2", 4},
      // The closing bond of an aromatic ring.
      {"c1ccccc1", "c6", "c1", 4},
      // An aromatic bond between two rings turns freely and becomes single.
      {"c1ccccc1c1ccccc1", "c6", "c7", 1},
      {"c1ccccc1c1ccccc1", "c7", "c8", 4},
      {"C1CCCCC1", "c6", "c1", 1},
      {"C=1CCC=1", "c4", "c1", 2},
  };
  int k = 0;
  for (const Case& c : cases) {
    const std::string name = "b" + std::to_string(k++);
    S_OB* ob = build(c.smiles, name.c_str());
    ASSERT_NE(ob, nullptr) << c.smiles << ": " << reported;
    S_AT* a = atom(ob, c.a);
    S_AT* b = atom(ob, c.b);
    ASSERT_TRUE(a && b) << c.smiles;
    ASSERT_TRUE(isBond(a, b)) << c.smiles << " " << c.a << "-" << c.b;
    EXPECT_EQ(bondType(a, b), c.code) << c.smiles << " " << c.a << "-" << c.b;
  }
}

// ---- geometry

// Largest distance of the atoms from the plane through their centre whose
// normal is the smallest principal axis.
double planeDeviation(const std::vector<S_AT*>& ring) {
  double c[3] = {0, 0, 0};
  for (const S_AT* a : ring) c[0] += a->x / ring.size(), c[1] += a->y / ring.size(), c[2] += a->z / ring.size();
  // The normal of the best plane from the summed cross products of
  // successive spokes.
  double n[3] = {0, 0, 0};
  for (size_t i = 0; i < ring.size(); i++) {
    const S_AT* p = ring[i];
    const S_AT* q = ring[(i + 1) % ring.size()];
    double u[3] = {p->x - c[0], p->y - c[1], p->z - c[2]}, v[3] = {q->x - c[0], q->y - c[1], q->z - c[2]};
    n[0] += u[1] * v[2] - u[2] * v[1];
    n[1] += u[2] * v[0] - u[0] * v[2];
    n[2] += u[0] * v[1] - u[1] * v[0];
  }
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  double worst = 0;
  for (const S_AT* a : ring)
    worst = std::fmax(worst, std::fabs(((a->x - c[0]) * n[0] + (a->y - c[1]) * n[1] + (a->z - c[2]) * n[2]) / len));
  return worst;
}

// Rings of up to six atoms start closed and regular: the ring bond of the
// closure has a bond's length, the interior angles average the polygon's,
// aromatic rings lie flat, and hydrogens of aromatic rings lie in the ring's
// plane (the coordinates carry the 0.05 A shake of the build; the settled
// shape keeps all of this).
TEST_F(SmilesBuildTest, SmallRingsStartClosedAndRegular) {
  struct Case {
    const char* smiles;
    const char* ring;  // the ring atoms in ring order
    double angle;      // the regular polygon's interior angle
    bool flat;
  };
  const Case cases[] = {
      {"c1ccccc1", "c1 c2 c3 c4 c5 c6", 120, true},
      // Alternating double bonds count as aromatic.
      {"C1=CC=CC=C1", "c1 c2 c3 c4 c5 c6", 120, true},
      {"c1ccncc1", "c1 c2 c3 n1 c4 c5", 120, true},
      {"c1cc[nH]c1", "c1 c2 c3 n1 c4", 108, true},
      {"o1cccc1", "o1 c1 c2 c3 c4", 108, true},
      {"C1CC1", "c1 c2 c3", 60, true},
      {"C1CCC1", "c1 c2 c3 c4", 90, false},
      {"C1CCCCC1", "c1 c2 c3 c4 c5 c6", 0, false},
      // A ring opened after a chain and closed on a substituent.
      {"CC1CCC(O)CC1", "c2 c3 c4 c5 c6 c7", 0, false},
      {"c1ccc2ccccc2c1", "c4 c5 c6 c7 c8 c9", 120, true},
      // Rings opened in a branch of the atom they hang from.
      {"C(C1)CC1", "c1 c2 c4 c3", 90, false},
      {"OC(C1)CCC1", "c1 c2 c5 c4 c3", 108, false},
  };
  int k = 0;
  for (const Case& c : cases) {
    const std::string name = "r" + std::to_string(k++);
    S_OB* ob = build(c.smiles, name.c_str());
    ASSERT_NE(ob, nullptr) << c.smiles << ": " << reported;
    std::vector<S_AT*> ring;
    std::istringstream words(c.ring);
    for (std::string w; words >> w;) {
      ring.push_back(atom(ob, w.c_str()));
      ASSERT_NE(ring.back(), nullptr) << c.smiles << " " << w;
    }
    const size_t n = ring.size();
    double sum = 0;
    for (size_t i = 0; i < n; i++) {
      const S_AT* a = ring[i];
      const S_AT* b = ring[(i + 1) % n];
      EXPECT_TRUE(isBond(a, b)) << c.smiles << " " << a->name << "-" << b->name;
      EXPECT_GT(distance(a, b), 1.0) << c.smiles << " " << a->name << "-" << b->name;
      EXPECT_LT(distance(a, b), 2.0) << c.smiles << " " << a->name << "-" << b->name;
      sum += angleAt(ring[(i + n - 1) % n], a, b);
    }
    if (c.angle > 0) {
      EXPECT_NEAR(sum / n, c.angle, 5) << c.smiles;
    }
    if (!c.flat) continue;
    EXPECT_LT(planeDeviation(ring), 0.25) << c.smiles;
    for (S_AT* a : ring)
      for (S_AT** nb = a->nb; nb && *nb; nb++) {
        if ((*nb)->name[0] != 'h' || n == 3) continue;
        std::vector<S_AT*> withH = ring;
        withH.push_back(*nb);
        EXPECT_LT(planeDeviation(withH), 0.5) << c.smiles << " " << (*nb)->name;
      }
  }
}

// No two substituents of an atom start in one direction: branches and
// hydrogens each take their own place about the bond, and the atom a small
// ring hangs from stays outside it.
TEST_F(SmilesBuildTest, BranchesAndHydrogensTakeTheirOwnDirections) {
  const char* cases[] = {"CC(C)C", "CC(C)(C)C", "CC(O)CC", "CC(C)(C)", "CC(=O)", "OC(F)(Cl)Br", "C(C)(C)",
                         "NC(C)C(=O)O", "C1CC1", "CC1CC1", "C1CCC1", "OC1CCC1", "C(C1)CC1",
                         "OC(C1)CCC1"};
  int k = 0;
  for (const char* smiles : cases) {
    const std::string name = "d" + std::to_string(k++);
    S_OB* ob = build(smiles, name.c_str());
    ASSERT_NE(ob, nullptr) << smiles << ": " << reported;
    for (S_AT* a : atoms(ob)) {
      std::vector<S_AT*> nb;
      for (S_AT** p = a->nb; p && *p; p++)
        if (std::strncmp((*p)->name, "vt", 2)) nb.push_back(*p);
      // Two neighbours bonded to each other close a three-ring.
      for (size_t i = 0; i < nb.size(); i++)
        for (size_t j = i + 1; j < nb.size(); j++) {
          if (isBond(nb[i], nb[j])) continue;
          EXPECT_GT(angleAt(nb[i], a, nb[j]), 70) << smiles << " " << nb[i]->name << "-" << a->name << "-"
                                                  << nb[j]->name;
        }
    }
  }
}

TEST_F(SmilesBuildTest, ChiralityMarksFollowTheBondList) {
  struct Case {
    const char* smiles;
    const char* atom;
    unsigned mark;
  };
  const Case cases[] = {
      {"N[C@@H](C)C(=O)O", "c1", 2},
      {"N[C@H](C)C(=O)O", "c1", 1},
      {"NC(C)C(=O)O", "c1", 0},
      // The ring partner stands fourth in the bond list, after the
      // hydrogen: the mark of the string's order is inverted.
      {"C[C@@H]1CCC1", "c2", 1},
      {"C[C@H]1CCC1", "c2", 2},
  };
  int k = 0;
  for (const Case& c : cases) {
    const std::string name = "s" + std::to_string(k++);
    S_OB* ob = build(c.smiles, name.c_str());
    ASSERT_NE(ob, nullptr) << c.smiles << ": " << reported;
    S_AT* a = atom(ob, c.atom);
    ASSERT_NE(a, nullptr) << c.smiles;
    EXPECT_EQ(a->stereo & 3u, c.mark) << c.smiles;
  }
}

// ---- variables

// Whether the bond a-b lies in a ring: b is reached from a without it.
bool ringBond(const S_AT* a, const S_AT* b) {
  std::vector<const S_AT*> todo = {a}, seen = {a};
  while (!todo.empty()) {
    const S_AT* x = todo.back();
    todo.pop_back();
    for (S_AT** n = x->nb; n && *n; n++) {
      if ((x == a && *n == b) || std::find(seen.begin(), seen.end(), *n) != seen.end()) continue;
      if (*n == b) return true;
      seen.push_back(*n);
      todo.push_back(*n);
    }
  }
  return false;
}

// The finished object keeps free only the six variables that place it and
// the torsions about its rotatable bonds: no bond angle or length of a
// real atom, no phase angle, no torsion about a ring bond.
TEST_F(SmilesBuildTest, OnlyRotorsAndPlacementStayFree) {
  S_OB* ob = build("Oc1ccccc1CCN");
  ASSERT_NE(ob, nullptr) << reported;
  int positional = 0;
  std::vector<std::string> rotors;
  const S_RE* re = ob->firstMol->firstRes;
  for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next) {
    S_VK* v = a->vk;
    const bool virtualAtom = !std::strncmp(a->name, "vt", 2);
    if (virtualAtom) {
      positional += (v->tMask & 1) + (v->aMask & 1) + (v->bMask & 1);
      continue;
    }
    EXPECT_FALSE(v->aMask & 1u) << a->name;
    EXPECT_FALSE(v->bMask & 1u) << a->name;
    if (!(v->tMask & 1u)) continue;
    EXPECT_EQ(v->tKind, 1) << a->name;
    S_AT* p = v->parent;
    S_AT* g = p && p->vk ? p->vk->parent : nullptr;
    ASSERT_NE(g, nullptr) << a->name;
    if (!std::strcmp(a->name, "h1")) {
      positional++;
      continue;
    }
    EXPECT_FALSE(ringBond(g, p)) << a->name << " turns about " << g->name << "-" << p->name;
    rotors.push_back(a->name);
  }
  EXPECT_EQ(positional, 6);
  // The bond c1-o1 turns with the hydrogen of the hydroxyl, the chain
  // bonds with the next chain atom or hydrogen; the ring's own torsions
  // are fixed.
  EXPECT_EQ(rotors, (std::vector<std::string>{"c2", "c8", "n1", "h11"}));
}

// The settling run switches terms and settings for itself only.
TEST_F(SmilesBuildTest, SettlingLeavesTermsAndSettingsAsFound) {
  run("ffMethod = \"ecepp\"\nvwMethod = \"exact\"\nvwSoftMaxEnergy = 7.5\nrsChiralWeight = 2.\nmncalls = 123\n");
  sh->terms[TM_BB].active = 0;
  sh->terms[TM_EL].active = 1;
  sh->terms[TM_SS].saved = 2;
  std::vector<unsigned char> active, saved;
  for (int k = 0; k < TERMS_SWITCHED; k++) active.push_back(sh->terms[k].active), saved.push_back(sh->terms[k].saved);
  ASSERT_NE(build("c1ccccc1CC(=O)O"), nullptr) << reported;
  for (int k = 0; k < TERMS_SWITCHED; k++) {
    EXPECT_EQ(sh->terms[k].active, active[static_cast<size_t>(k)]) << sh->terms[k].code;
    EXPECT_EQ(sh->terms[k].saved, saved[static_cast<size_t>(k)]) << sh->terms[k].code;
  }
  EXPECT_STREQ(settingWord("ffMethod", ""), "ecepp");
  EXPECT_STREQ(settingWord("vwMethod", ""), "exact");
  EXPECT_DOUBLE_EQ(settingReal("vwSoftMaxEnergy", 0), 7.5);
  EXPECT_DOUBLE_EQ(settingReal("rsChiralWeight", 0), 2);
  EXPECT_EQ(settingInteger("mncalls", 0), 123);
  EXPECT_FALSE(settingOn("l_warn"));
  // The object has no interaction lists left over.
  S_OB* ob = object("t");
  EXPECT_EQ(ob->exbl, nullptr);
  EXPECT_EQ(ob->exap, nullptr);
  EXPECT_EQ(ob->exto, nullptr);
  EXPECT_EQ(ob->exop, nullptr);
}

// An aromatic atom whose bonds leave an odd budget is reported, and the
// odd half goes to the next atom: up first, then down.
TEST_F(SmilesBuildTest, OddHydrogenBudgetsAreReportedAndCarried) {
  S_OB* ob = build("cc");
  ASSERT_NE(ob, nullptr) << reported;
  EXPECT_EQ(reported, " Error> [883] aromatic bonds disordered (nh=5/2)\n");
  EXPECT_EQ(names(ob), "h1 c1 h2 h3 c2 h4 h5");
  ob = build("ccc", "u");
  ASSERT_NE(ob, nullptr) << reported;
  EXPECT_EQ(reported, " Error> [883] aromatic bonds disordered (nh=5/2)\n Error> [883] aromatic bonds disordered (nh=1/2)\n");
  // 5 half-bonds up to three hydrogens; the middle atom's 2 less the half
  // taken rounds down to none; the last atom's 5 and the half make three.
  EXPECT_EQ(names(ob), "h1 c1 h2 h3 c2 c3 h4 h5 h6");
}

// ---- errors

// Every failure reports its message and leaves no object: a build that
// fails after its object existed deletes it again ([890]).
TEST_F(SmilesBuildTest, ErrorsLeaveNoObject) {
  struct Case {
    const char* command;
    const char* reported;
  };
  const Case cases[] = {
      {"build smiles", "[877] Use: build smiles s_SMILES [name=s_object_name]"},
      {"build sln", "[877] Use: build sln s_SLN [name=s_object_name]"},
      {"build smiles \"\"", "[878] SMILES string is empty"},
      {"build smiles \"CC)C\"", " Error> CC)C\n Error>   ^---unmatched ) in SMILES string\n"},
      {"build smiles \"C(C\"", "[879] missing ) in SMILES string"},
      {"build smiles \"(C)C\"", " Error> ^---cannot branch from the very start in SMILES string"},
      {"build smiles \"C+C\"", " Error>  ^---unrecognized token in SMILES string"},
      {"build smiles \"C1CC\"", " Error>  ^---ring is not closed in SMILES string"},
      {"build smiles \"1CC\"", " Error> ^---bad ring in SMILES string"},
      {"build smiles \"C%00C\"", "[890] while building from SMILES string"},
      {"build smiles \"C%3\"", "[890] while building from SMILES string"},
      {"build smiles \"C[=C]\"", "[890] while building from SMILES string"},
      {"build smiles \"Zn\"",
       " Error> ^---unknown chemical element (atoms other than B,C,N,O,P,S,F,Cl,Br,I need to be bracketed)"},
      {"build smiles \"C[Xx]\"", " Error>   ^---unknown chemical element"},
      {"build smiles \"[C+++++++++++]\"", " Error> ^---charge out of range in SMILES string"},
      {"build smiles \".C\"", "[884] vek-absurd: no atoms in SMILES string\n Error> [890] while building from"},
      {"build smiles \"C11\"", "[887] vek-absurd: bad connectivity in ring #1 near c1\n Error> [890]"},
      {"build smiles \"C1C1\"", "[888] vek-absurd: non-aromatic flat 2-ring near c2\n Error> [890]"},
      {"build sln \"CC)\"", " Error>   ^---unmatched ) in SLN string"},
      {"build sln \".\"", "[884] vek-absurd: no atoms in SLN string\n Error> [890] while building from SLN string"},
  };
  for (const Case& c : cases) {
    run((std::string(c.command) + " name=\"bad\"\n").c_str());
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.command << " reported: " << reported;
    EXPECT_EQ(sh->firstObject, nullptr) << c.command;
  }
}

TEST_F(SmilesBuildTest, AFailedBuildLeavesTheCurrentObject) {
  S_OB* keep = build("CC", "keep");
  ASSERT_NE(keep, nullptr);
  run("build smiles \"C1C1\" name=\"bad\"\n");
  EXPECT_EQ(object("bad"), nullptr);
  EXPECT_EQ(sh->cuob, keep);
  EXPECT_EQ(sh->firstObject, keep);
  EXPECT_EQ(keep->next, nullptr);
}

TEST_F(SmilesBuildTest, AnObjectOfTheSameNameIsReplaced) {
  ASSERT_NE(build("C", "x"), nullptr);
  S_OB* ob = build("CC", "x");
  ASSERT_NE(ob, nullptr);
  EXPECT_EQ(sh->firstObject, ob);
  EXPECT_EQ(ob->next, nullptr);
  EXPECT_EQ(atoms(ob).size(), 8u);
  // Without a name the object gets one of its own.
  run("build smiles \"O\"\n");
  ASSERT_NE(ob->next, nullptr);
  EXPECT_STREQ(ob->next->name, "def");
}

// Names keep four characters: the 999th carbon and the 99th chlorine still
// get names, one more is refused, before an object is made, and so are
// more than 999 hydrogens, whose object goes again. (The strings are
// longer than a command line takes.)
TEST_F(SmilesBuildTest, NamesHoldFourCharacters) {
  auto direct = [&](const std::string& smiles, const char* name) {
    int r = -1;
    reported = testshell::errorsOf([&] { r = buildSmilesSln(smiles.c_str(), name, 0); });
    reported += testshell::drain(err);
    return r == 1 ? object(name) : nullptr;
  };
  std::string carbons;
  for (int i = 0; i < 499; i++) carbons += "C#C";
  S_OB* ob = direct(carbons + "C", "c999");
  ASSERT_NE(ob, nullptr) << reported.substr(0, 300);
  EXPECT_NE(atom(ob, "c999"), nullptr);
  EXPECT_EQ(direct(carbons + "C#C", "c1000"), nullptr);
  EXPECT_EQ(reported, " Error> more than 999 atoms named c..: atom names hold four characters (SMILES string)\n");
  EXPECT_EQ(object("c1000"), nullptr);
  std::string chlorines;
  for (int i = 0; i < 99; i++) chlorines += "Cl";
  ob = direct(chlorines, "cl99");
  ASSERT_NE(ob, nullptr) << reported;
  EXPECT_NE(atom(ob, "Cl99"), nullptr);
  EXPECT_EQ(direct(chlorines + "Cl", "cl100"), nullptr);
  EXPECT_NE(reported.find(" Error> more than 99 atoms named Cl..:"), std::string::npos) << reported;
  // 499 carbons in a chain carry 1000 hydrogens.
  EXPECT_EQ(direct(std::string(499, 'C'), "h1000"), nullptr);
  EXPECT_NE(reported.find(" Error> more than 999 atoms named h..: atom names hold four characters (SMILES string)\n"
                          " Error> [890] while building from SMILES string"),
            std::string::npos)
      << reported;
  EXPECT_EQ(object("h1000"), nullptr);
  EXPECT_NE(direct(std::string(498, 'C'), "h998"), nullptr) << reported.substr(0, 300);
}

// ---- SLN and the tree option

TEST_F(SmilesBuildTest, SlnWarnsAndIsReadAsSmiles) {
  setLogical("l_warn", 1);
  run("build sln \"CCO\" name=\"e\"\n");
  EXPECT_EQ(reported, " Warning> [79] build sln s_sln  is under construction (may behave as a hybrid with smiles)\n");
  S_OB* ob = object("e");
  ASSERT_NE(ob, nullptr) << reported;
  EXPECT_EQ(names(ob), "h1 c1 h2 h3 c2 h4 h5 o1 h6");
  setLogical("l_warn", 0);
  run("build sln \"CO\" name=\"m\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(object("m"), nullptr);
}

TEST_F(SmilesBuildTest, TreeOptionPrintsTheMatricesOnly) {
  run("build smiles \"CC=O\" tree name=\"no\"\n");
  EXPECT_EQ(printed, "   cco   \n c .1. c \n c 1.2 c \n o .2. o \n   cco   \n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->firstObject, nullptr);
  run("build smiles \"CC)\" tree\n");
  EXPECT_NE(reported.find("^---unmatched ) in SMILES string"), std::string::npos) << reported;
}

// ---- against the peer

// One molecule of the peer's script: element number to atom count.
typedef std::map<int, int> Formula;

Formula formulaOf(const std::string& text) {
  Formula f;
  std::istringstream pairs(text);
  for (std::string pair; pairs >> pair;) {
    const size_t colon = pair.find(':');
    f[std::stoi(pair.substr(0, colon))] = std::stoi(pair.substr(colon + 1));
  }
  return f;
}

int elementOf(const char* name) {
  static const std::map<std::string, int> kElements = {{"h", 1}, {"c", 6}, {"n", 7},   {"o", 8},   {"f", 9},
                                                       {"p", 15}, {"s", 16}, {"Cl", 17}, {"Br", 35}, {"i", 53}};
  const std::string key = std::isupper(static_cast<unsigned char>(name[0])) ? std::string(name, 2) : std::string(name, 1);
  auto it = kElements.find(key);
  return it == kElements.end() ? -1 : it->second;
}

// Largest distance of the atoms from their mean plane, the plane's normal
// taken as the sum of the cross products around the ring.
double ringPucker(const std::vector<const S_AT*>& ring) {
  double c[3] = {0, 0, 0};
  for (const S_AT* a : ring) c[0] += a->x, c[1] += a->y, c[2] += a->z;
  for (double& v : c) v /= static_cast<double>(ring.size());
  double n[3] = {0, 0, 0};
  for (size_t k = 0; k < ring.size(); k++) {
    const S_AT* p = ring[k];
    const S_AT* q = ring[(k + 1) % ring.size()];
    const double u[3] = {p->x - c[0], p->y - c[1], p->z - c[2]};
    const double v[3] = {q->x - c[0], q->y - c[1], q->z - c[2]};
    n[0] += u[1] * v[2] - u[2] * v[1];
    n[1] += u[2] * v[0] - u[0] * v[2];
    n[2] += u[0] * v[1] - u[1] * v[0];
  }
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  double worst = 0;
  for (const S_AT* a : ring)
    worst = std::max(worst, std::fabs((a->x - c[0]) * n[0] + (a->y - c[1]) * n[1] + (a->z - c[2]) * n[2]) / len);
  return worst;
}

// One line of tools/chem/peer_smilesbuild.py.
struct PeerMolecule {
  std::string smiles, formula, rings, canonical, types;
};

std::vector<PeerMolecule> peerRead(const std::string& home, const std::string& file, int column, bool header) {
  std::string errors;
  const std::string text = testshell::runIn(home,
                                            "/usr/bin/python3 '" + testsource::sourceDir() +
                                                "/tools/chem/peer_smilesbuild.py' '" + file + "' " +
                                                std::to_string(column) + (header ? " header" : ""),
                                            &errors);
  EXPECT_EQ(errors, "") << "install python3-rdkit";
  std::vector<PeerMolecule> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    PeerMolecule m;
    std::getline(fields, m.smiles, '\t');
    std::getline(fields, m.formula, '\t');
    std::getline(fields, m.rings, '\t');
    std::getline(fields, m.canonical, '\t');
    std::getline(fields, m.types, '\t');
    out.push_back(m);
  }
  return out;
}

// What a built object shows of one molecule.
struct Ours {
  Formula formula;
  double pucker = 0;  // of its least flat aromatic ring
  std::string smiles;
  std::string types;  // MMFF94 types of the heavy atoms, comma-separated
};

// Molecules whose heavy atoms the MMFF94 typing gives other types than
// the peer, with the reason (none now: the ring carbonyls, bridge
// nitrogens and ring N-oxides are typed from a Kekule form of the text).
const std::map<std::string, const char*> kOtherTypes = {};

// The sets of rdkit-data whose molecules build smiles must read as the
// peer does.
struct PeerSet {
  const char* path;
  int column;
  bool header;
  size_t count;
};

// Every molecule of the two sets: the heavy atoms by element and the
// hydrogens agree with the peer's molecule with hydrogens added, the
// heavy atoms have the peer's MMFF94 types unless kOtherTypes names why
// not, the peer's aromatic rings are flat within 0.1 A (a puckered ring
// leaves the plane by 0.2 A and more) in the settled object, and
// String(... smiles) of the object reads back in the peer to the input's
// canonical text (stereo marks aside); a charge the object shares over
// a group's atoms is written in one valence-bond form.
TEST_F(SmilesBuildTest, LigandSetsAgreeWithThePeer) {
  const PeerSet kSets[] = {
      {"/usr/share/RDKit/Contrib/Fastcluster/cdk2.smi", 1, false, 47},
      {"/usr/share/RDKit/Contrib/SA_Score/data/zim.100.txt", 0, true, 100},
  };
  ASSERT_EQ(access("/usr/bin/python3", X_OK), 0) << "python3 is missing: install python3";
  for (const PeerSet& set : kSets) {
    ASSERT_EQ(access(set.path, R_OK), 0) << set.path << " is missing: install rdkit-data";
    const std::vector<PeerMolecule> peer = peerRead(home, set.path, set.column, set.header);
    ASSERT_EQ(peer.size(), set.count) << set.path;
    std::vector<Ours> ours;
    for (const PeerMolecule& m : peer) {
      ASSERT_NE(m.formula, "none") << m.smiles;
      S_OB* ob = build(m.smiles, "z");
      ASSERT_NE(ob, nullptr) << m.smiles << ": " << reported;
      Ours o;
      std::vector<const S_AT*> heavy;
      for (const S_AT* a : atoms(ob)) {
        const int z = elementOf(a->name);
        o.formula[z]++;
        if (z == 1) continue;
        heavy.push_back(a);
        o.types += (o.types.empty() ? "" : ",") + std::to_string(mmffTypeOf(a));
      }
      std::istringstream rings(m.rings == "-" ? "" : m.rings);
      for (std::string ring; rings >> ring;) {
        std::vector<const S_AT*> members;
        std::istringstream indices(ring);
        for (std::string k; std::getline(indices, k, ',');)
          if (std::stoul(k) < heavy.size()) members.push_back(heavy[std::stoul(k)]);
        if (members.size() > 2) o.pucker = std::max(o.pucker, ringPucker(members));
      }
      run("print String(a_z. smiles)\n");
      o.smiles = printed.substr(0, printed.find_first_of(" \n"));
      ours.push_back(o);
      dtObject(ob, KF_simple);
    }
    std::string written;
    for (const Ours& o : ours) written += (o.smiles.empty() ? "-" : o.smiles) + "\n";
    testshell::writeFile(home + "/ours.smi", written);
    const std::vector<PeerMolecule> back = peerRead(home, home + "/ours.smi", 0, false);
    ASSERT_EQ(back.size(), peer.size());
    for (size_t k = 0; k < peer.size(); k++) {
      const PeerMolecule& m = peer[k];
      EXPECT_EQ(ours[k].formula, formulaOf(m.formula)) << m.smiles << " peer " << m.formula;
      EXPECT_LT(ours[k].pucker, 0.1) << m.smiles << " rings " << m.rings;
      auto typed = kOtherTypes.find(m.smiles);
      if (typed == kOtherTypes.end())
        EXPECT_EQ(ours[k].types, m.types) << m.smiles;
      else
        EXPECT_NE(ours[k].types, m.types) << m.smiles << " now typed as the peer; no longer: " << typed->second;
      EXPECT_EQ(back[k].canonical, m.canonical) << m.smiles << " written " << ours[k].smiles;
    }
  }
}

}  // namespace smilesbuild_test
