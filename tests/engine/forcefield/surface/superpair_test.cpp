// The pairing rules of calcRmsd through the superimpose command, on a
// three-residue fixture (ala, asp, gly) and an edited copy of it: residue
// equivalence and backbone names, occupancy skips, alternate locations,
// plain order and order inside residues, names alone, leading virtual
// atoms, molecules linked to one alignment, chemical mapping and pair sets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/pairdist.h"
#include "engine/forcefield/surface/superpair.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testshell.h"

namespace superpair_test {

struct Atom {
  int res;
  std::string resName, name;
  char alt;
  double occ, x, y, z;
};
using Atoms = std::vector<Atom>;

// ala 1, asp 2, gly 3 (17 atoms) on a helix of 1.5 A steps, so that no two
// atoms share a place and every fit is well defined.
Atoms peptide() {
  struct Res {
    int number;
    const char* name;
    std::vector<const char*> atoms;
  } residues[] = {{1, "ALA", {"N", "CA", "C", "O", "CB"}},
                  {2, "ASP", {"N", "CA", "C", "O", "CB", "CG", "OD1", "OD2"}},
                  {3, "GLY", {"N", "CA", "C", "O"}}};
  Atoms v;
  int k = 0;
  for (const Res& r : residues)
    for (const char* a : r.atoms) {
      const double t = k++ * 100 * M_PI / 180;
      v.push_back({r.number, r.name, a, ' ', 1.0, 0.9 * std::cos(t), 0.9 * std::sin(t), 0.6 * k});
    }
  return v;
}

std::string pdbText(const Atoms& atoms) {
  std::string out;
  int serial = 1;
  for (const Atom& a : atoms) {
    char line[100];
    const std::string name = a.name.size() < 4 ? " " + a.name : a.name;
    std::snprintf(line, sizeof line, "ATOM  %5d %-4s%c%-3s A%4d    %8.3f%8.3f%8.3f%6.2f%6.2f          %2c\n",
                  serial++, name.c_str(), a.alt, a.resName.c_str(), a.res, a.x, a.y, a.z, a.occ, 0.0, a.name[0]);
    out += line;
  }
  return out + "END\n";
}

// Edits of a copy.
using Edit = std::function<void(Atoms&)>;
Edit none() {
  return [](Atoms&) {};
}
Edit renamed(int res, const char* name) {
  return [=](Atoms& v) {
    for (Atom& a : v)
      if (a.res == res) a.resName = name;
  };
}
Edit without(int res, const char* name) {
  return [=](Atoms& v) {
    for (size_t i = 0; i < v.size(); i++)
      if (v[i].res == res && v[i].name == name) v.erase(v.begin() + static_cast<long>(i--));
  };
}
// Occupancy 0 for the named atoms of the residue ("*": all; the reader
// sets a file without any positive occupancy to 1).
Edit unoccupied(int res, const char* name) {
  return [=](Atoms& v) {
    for (Atom& a : v)
      if (a.res == res && (!std::strcmp(name, "*") || a.name == name)) a.occ = 0;
  };
}
// The atom gets location 'A' and a location 'B' copy 0.7 A away; keep is
// the location that stays ('A', 'B' or 0 for both).
Edit alternates(int res, const char* name, char keep) {
  return [=](Atoms& v) {
    for (size_t i = 0; i < v.size(); i++)
      if (v[i].res == res && v[i].name == name) {
        Atom b = v[i];
        b.alt = 'B';
        b.x += 0.7;
        v[i].alt = 'A';
        if (keep == 'B') v[i] = b;
        else if (!keep) v.insert(v.begin() + static_cast<long>(i + 1), b);
        return;
      }
  };
}
Edit both(Edit one, Edit two) {
  return [=](Atoms& v) {
    one(v);
    two(v);
  };
}

class SuperpairTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHomeForWriting();
  }
  void TearDown() override {
    unlink();
    BuildScriptTest::TearDown();
  }
  // Objects m1 and m2 from the edited copies of the fixture.
  void readCopies(const Edit& one, const Edit& two) {
    unlink();
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    Atoms a = peptide(), b = peptide();
    one(a);
    two(b);
    testshell::writeFile(home + "/m1.pdb", pdbText(a));
    testshell::writeFile(home + "/m2.pdb", pdbText(b));
    run(("read pdb \"" + home + "/m1.pdb\" mute\nread pdb \"" + home + "/m2.pdb\" mute\n").c_str());
    ASSERT_TRUE(sh->firstObject && sh->firstObject->next) << reported;
  }
  S_OB* m1() { return sh->firstObject; }
  S_OB* m2() { return sh->firstObject->next; }
  // The first molecules of both objects linked to one sequence each and
  // to the same alignment (auto pairing compares the links only).
  void link() {
    for (S_OB* ob : {m1(), m2()}) {
      ob->firstMol->seq = &sequence;
      ob->firstMol->ali = &alignment;
    }
  }
  void unlink() {
    for (S_OB* ob = sh ? sh->firstObject : nullptr; ob; ob = ob->next)
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
        if (ml->ali == &alignment) ml->seq = nullptr, ml->ali = nullptr;
  }
  static void makeVirtual(S_OB* ob, int count) {
    S_AT* a = obFirstAtom(ob);
    for (int k = 0; a && k < count; k++, a = a->next) a->code = sh->firstVirtualCode;
  }
  static int marked(const S_OB* ob, int k) {
    const uint32_t bit = slotBit(sh->vaslat[k].slot);
    int n = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) n += (a->selMask & bit) != 0;
    return n;
  }
  S_VASE sequence = {};
  S_VAAL alignment = {};
};

// pairs 0: the command fails with the message, i_out stays. marks -1: as
// many atoms in as_out and as2_out as pairs.
struct Case {
  const char* line;
  Edit one, two;
  int virtual1, virtual2;
  bool linked;
  int pairs;
  bool exact;  // same atoms paired: rmsd 0
  const char* message;
  int marks;
};

TEST_F(SuperpairTest, PairingRules) {
  ASSERT_NE(sh->firstVirtualCode, nullptr);
  const Case cases[] = {
      {"superimpose a_m1. a_m2.\n", none(), none(), 0, 0, false, 17, true, nullptr, -1},
      // Equivalent residues pair every name; others only backbone names.
      {"superimpose a_m1. a_m2.\n", none(), renamed(2, "ASN"), 0, 0, false, 17, true, nullptr, -1},
      {"superimpose a_m1. a_m2.\n", renamed(2, "GLU"), renamed(2, "GLN"), 0, 0, false, 17, true, nullptr, -1},
      {"superimpose a_m1. a_m2. residue\n", none(), renamed(2, "TRP"), 0, 0, false, 13, true, nullptr, -1},
      {"superimpose a_m1. a_m2. residue\n", renamed(2, "PHE"), renamed(2, "TYR"), 0, 0, false, 17, true, nullptr,
       -1},
      // An atom-level selection searches every name.
      {"superimpose a_m1.//* a_m2.//* residue\n", none(), renamed(2, "TRP"), 0, 0, false, 17, true, nullptr, -1},
      // Occupancies of 0 on either side skip the pair.
      {"superimpose a_m1. a_m2.\n", none(), unoccupied(2, "CG"), 0, 0, false, 16, true,
       " Warning> [110] skipped 1 atom pair with zero occupancies\n", -1},
      {"superimpose a_m1. a_m2.\n", unoccupied(1, "CB"), unoccupied(2, "OD1"), 0, 0, false, 15, true,
       " Warning> [110] skipped 2 atom pairs with zero occupancies\n", -1},
      {"superimpose a_m1./2 a_m2./2\n", none(), unoccupied(2, "*"), 0, 0, false, 0, true,
       "[1128] cannot superimpose: no equivalent atoms found. (with non-zero occupancies)\n\tHint: set occupancy 1.0 "
       "a_*.* ",
       0},
      {"superimpose a_m1.//cb a_m2.//cg residue\n", none(), none(), 0, 0, false, 0, true,
       "[1129] cannot superimpose: no equivalent atoms found. (with the same names and ALTER records)\n\tHint: "
       "show a_*.*//A ",
       0},
      // Alternate locations pair only with the same location.
      {"superimpose a_m1. a_m2.\n", alternates(2, "CB", 0), alternates(2, "CB", 'B'), 0, 0, false, 17, true, nullptr,
       -1},
      {"superimpose a_m1. a_m2.\n", alternates(2, "CB", 'A'), none(), 0, 0, false, 16, true, nullptr, -1},
      // Plain order, the surplus named.
      {"superimpose a_m1./1:2 a_m2. exact residue\n", none(), none(), 0, 0, false, 13, true,
       " Warning> [108] extra atoms in 2nd selection, starting from a_m2.a/^G3/n\n", -1},
      {"superimpose a_m1. a_m2./1:2 exact residue\n", none(), none(), 0, 0, false, 13, true,
       " Warning> [107] extra atoms in 1st selection, starting from a_m1.a/^G3/n\n", -1},
      // Without residue the pairing requires equal atom counts.
      {"superimpose a_m1. a_m2. exact\n", none(), without(2, "CG"), 0, 0, false, 0, true,
       "[1588] number of atoms (17 and 16) in   exact   mode must be equal", 0},
      // Order inside aligned residues.
      {"superimpose a_m1. a_m2. exact align\n", none(), none(), 0, 0, false, 17, true, nullptr, -1},
      {"superimpose a_m1. a_m2. exact align\n", none(), without(2, "OD2"), 0, 0, false, 0, true,
       "[1127] no exact atom corresponding to a_m1.a/^D2/od2", 0},
      // A shorter static residue: the cursors go on as they stand, so the
      // movable side leaves the next residue pair early.
      {"superimpose a_m1. a_m2. exact align\n", without(2, "OD2"), none(), 0, 0, false, 0, true,
       "[1127] no exact atom corresponding to a_m1.a/^G3/ca", 0},
      {"superimpose a_m1./1:2 a_m2./1:2 exact align\n", without(2, "OD2"), none(), 0, 0, false, 12, true, nullptr,
       -1},
      // Every same-named atom.
      {"superimpose a_m1.//ca a_m2.//ca name\n", none(), none(), 0, 0, false, 9, false, nullptr, 3},
      // Up to two leading virtual atoms leave a selection unless virtual.
      {"superimpose a_m1. a_m2.\n", none(), none(), 0, 2, false, 15, true, nullptr, -1},
      {"superimpose a_m1. a_m2.\n", none(), none(), 3, 3, false, 15, true, nullptr, -1},
      {"superimpose a_m1. a_m2. virtual\n", none(), none(), 0, 2, false, 17, true, nullptr, -1},
      // Molecules linked to one alignment pair names in every residue pair.
      {"superimpose a_m1. a_m2. auto residue\n", none(), renamed(2, "TRP"), 0, 0, true, 17, true, nullptr, -1},
      {"superimpose a_m1. a_m2. auto residue\n", none(), none(), 0, 0, false, 0, true, "[1129]", 0},
  };
  setLogical("l_warn", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    readCopies(c.one, c.two);
    makeVirtual(m1(), c.virtual1);
    makeVirtual(m2(), c.virtual2);
    if (c.linked) link();
    setInteger("i_out", -1);
    run(c.line);
    if (!c.pairs) {
      EXPECT_EQ(integer("i_out"), -1);
      EXPECT_NE(reported.find(c.message), std::string::npos) << reported;
      continue;
    }
    EXPECT_EQ(integer("i_out"), c.pairs) << reported;
    if (c.exact) EXPECT_NEAR(settingReal("r_out", 1), 0, 1e-5);
    else EXPECT_GT(settingReal("r_out", 0), 0.1);
    if (c.message) EXPECT_NE(reported.find(c.message), std::string::npos) << reported;
    else EXPECT_EQ(reported, "");
    const int marks = c.marks < 0 ? c.pairs : c.marks;
    EXPECT_EQ(marked(m1(), 0), marks);
    EXPECT_EQ(marked(m2(), 1), marks);
  }
}

// The measuring form (static) fits nothing: R_out gets the distances and
// the RMSD is their root mean square; M_out and the matrix stay. A plain
// fit with output stores the distances as the atoms stand in R_2out.
TEST_F(SuperpairTest, MeasuringAndDeviations) {
  readCopies(none(), [](Atoms& v) {
    for (Atom& a : v) a.x += a.res == 2 && a.name == "CB" ? 1.7 : 1;
  });
  const int s1 = 20, s2 = 21;
  S_OB* keep = sh->cuob;
  sh->cuob = m1();
  slcuob(s1);
  sh->cuob = m2();
  slcuob(s2);
  sh->cuob = keep;
  double rm[16], rmsd = -1;
  for (double& e : rm) e = 7;
  matrix("M_out", 3, 3, {9, 9, 9, 9, 9, 9, 9, 9, 9});
  ASSERT_EQ(calcRmsd(s1, s2, -1, nullptr, nullptr, nullptr, nullptr, 0, SP_STATIC | SP_NUMBER, nullptr, &rmsd, rm),
            17);
  int type = 0;
  auto* r = static_cast<S_VADBAY*>(fnimnaValue("R_out", &type));
  ASSERT_TRUE(r && type == WD_RARRAY);
  ASSERT_EQ(r->size, 17);
  double sum = 0;
  for (int i = 0; i < 17; i++) sum += r->pt[i] * r->pt[i];
  EXPECT_NEAR(r->pt[0], 1, 1e-9);
  EXPECT_NEAR(r->pt[9], 1.7, 1e-3);  // the asp cb, 0.7 further
  EXPECT_NEAR(rmsd, std::sqrt(sum / 17), 1e-9);
  for (double e : rm) EXPECT_EQ(e, 7);
  auto* m = static_cast<S_VAMT*>(fnimnaValue("M_out", &type));
  ASSERT_TRUE(m && m->mt);
  EXPECT_EQ(m->mt[0][0], 9);
  run("superimpose a_m1. a_m2. output\n");
  EXPECT_NE(printed.find("Deviations in R_2out"), std::string::npos) << printed;
  r = static_cast<S_VADBAY*>(fnimnaValue("R_2out", &type));
  ASSERT_TRUE(r && type == WD_RARRAY);
  ASSERT_EQ(r->size, 17);
  EXPECT_NEAR(r->pt[0], 1, 1e-9);
  EXPECT_NEAR(r->pt[9], 1.7, 1e-3);
  m = static_cast<S_VAMT*>(fnimnaValue("M_out", &type));
  EXPECT_NEAR(m->mt[0][0], 1, 0.1);
}

// With l_bug each pair is listed: names, residue codes and locations.
TEST_F(SuperpairTest, DebugLinesListThePairs) {
  readCopies(alternates(2, "CA", 'B'), alternates(2, "CA", 'B'));
  setLogical("l_bug", 1);
  run("superimpose a_m1./1:2/ca a_m2./1:2/ca residue\n");
  setLogical("l_bug", 0);
  EXPECT_NE(printed.find(" super> a_m1.a/^A1/ca   A <--> A a_m2.a/^A1/ca   \n"), std::string::npos) << printed;
  EXPECT_NE(printed.find(" super> a_m1.a/^D2/ca:b Db<-->bD a_m2.a/^D2/ca:b \n"), std::string::npos) << printed;
}

// The heavy atoms of the asp of both copies mapped chemically; the copy is
// turned and shifted, the fit brings it back.
TEST_F(SuperpairTest, ChemicalMappingOfOneResidue) {
  readCopies(none(), [](Atoms& v) {
    for (Atom& a : v) {
      const double x = a.x, y = a.y;
      a.x = -y + 4, a.y = x - 1, a.z += 2;
    }
  });
  run("superimpose a_m1./2 a_m2./2 chemical\n");
  EXPECT_EQ(integer("i_out"), 8) << reported;
  EXPECT_NEAR(settingReal("r_out", 1), 0, 1e-3);
  for (S_AT *a = obFirstAtom(m1()), *b = obFirstAtom(m2()); a && b; a = a->next, b = b->next)
    EXPECT_NEAR(a->x, b->x, 1e-3) << a->name;
}

// A pair-distance set joining atoms of m1 to atoms of m2 (0-based chain
// positions); pairs inside one object are not for the fit.
S_VAPTAY* pairSet(const char* name, S_OB* one, S_OB* two, const std::vector<std::pair<int, int>>& pairs) {
  auto* set = static_cast<VekPairDist*>(pitem_make_default(PT_LABEL3D));
  set->type = ADIST_DISTANCE;
  const int s1 = set->qAddObject(one), s2 = two == one ? s1 : set->qAddObject(two);
  for (const auto& p : pairs) {
    AtomDescr a, b;
    a.obIndex = s1;
    a.atomIndex = p.first;
    b.obIndex = p.second < 0 ? s1 : s2;
    b.atomIndex = p.second < 0 ? -p.second : p.second;
    set->qAddPair(AtomPair(a, b, Vek2DLabel(), set->defaultGfMask()));
  }
  return exprvalues::parray(name, PT_LABEL3D, {set});
}

TEST_F(SuperpairTest, PairSetsFitTheirPairsOnly) {
  readCopies(none(), [](Atoms& v) {
    for (Atom& a : v) a.x += 3;
  });
  pairSet("pp", m1(), m2(), {{0, 0}, {3, 3}, {6, 6}, {9, 9}, {1, -2}});
  pairSet("pq", m1(), m1(), {{0, 1}, {2, 3}});
  run("superimpose a_m2. pp\n");
  EXPECT_EQ(integer("i_out"), 4) << reported;
  EXPECT_NE(printed.find(" Info> 4 atoms superimposed (i_out), rmsd=0.000000 (r_out).  Option 'output' for "
                         "deviations\n"),
            std::string::npos)
      << printed;
  for (S_AT *a = obFirstAtom(m1()), *b = obFirstAtom(m2()); a && b; a = a->next, b = b->next)
    EXPECT_NEAR(a->x, b->x, 1e-4) << a->name;
  setInteger("i_out", -1);
  run("superimpose a_m2. pq\n");
  EXPECT_NE(reported.find(" no suitable atom pairs found in pq for m2\n"), std::string::npos) << reported;
  EXPECT_EQ(integer("i_out"), -1);
}

}  // namespace superpair_test
