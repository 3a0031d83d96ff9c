// Hydrogens: the counts and geometry on a real protein entry against the
// comparison peer's counts, the valence rule's cases on small molecules,
// the tree object's hydroxyl torsion, the re-placement of existing
// hydrogens and the command's messages.
#include "engine/objects/build/mkhydrogens.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/forcefield/energy/mmfftypes.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/model/objgeom.h"
#include "engine/objects/model/selslots.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/objects/model/seltree.h"
#include "engine/shell/vars/delparts.h"  // dtStack
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace mkhydrogens_test {

using seltree::Mol;
using seltree::Res;

const double kDeg = 180 / M_PI;

using buildfixture::distance;
double angle(const S_AT* a, const S_AT* b, const S_AT* c) { return buildfixture::angleAt(a, b, c); }
// The hydrogens bonded to the atom.
std::vector<S_AT*> hydrogensOf(const S_AT* a) {
  std::vector<S_AT*> h;
  for (int k = 0; a->nb && a->nb[k]; k++)
    if (a->nb[k]->name[0] == 'h') h.push_back(a->nb[k]);
  return h;
}
// The names of the residue's atoms in chain order.
std::string namesOf(const S_RE* re) {
  std::string s;
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) s += std::string(s.empty() ? "" : " ") + a->name;
  return s;
}

class HydrogenTest : public buildfixture::BuildScriptTest {
protected:
  // Hydrogens of the object by the element letter of their parent.
  std::map<char, int> countsByParent(S_OB* ob) {
    std::map<char, int> n;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->name[0] == 'h' && a->nb && a->nb[0]) n[a->nb[0]->name[0]]++;
    return n;
  }
  S_AT* atomNamed(S_RE* re, const char* name) {
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
      if (!std::strcmp(a->name, name)) return a;
    return nullptr;
  }
};

// The hydrogens the peer (python3-pdbfixer at pH 7, through
// tools/chem/peer_hydrogens.py) adds to the entry by parent element, and
// their total.
std::map<char, int> peerHydrogens(const std::string& home, const std::string& entry, int* total) {
  std::map<char, int> n;
  EXPECT_EQ(0, access("/usr/bin/python3", X_OK)) << "python3 is missing: install python3";
  std::string errors;
  std::string line = testshell::runIn(
      home, "/usr/bin/python3 '" + testsource::sourceDir() + "/tools/chem/peer_hydrogens.py' '" + entry + "'", &errors);
  EXPECT_EQ("", errors) << "install python3-pdbfixer";
  std::istringstream words(line);
  std::string w;
  while (words >> w) {
    size_t colon = w.find(':');
    if (colon == std::string::npos) *total = std::atoi(w.c_str());
    else n[static_cast<char>(std::tolower(static_cast<unsigned char>(w[0])))] = std::atoi(w.c_str() + colon + 1);
  }
  return n;
}

// Carbon-bound hydrogens as the peer's (485). The valence rule reads no
// charges from the entry: the eleven Asp and Glu carboxylates and the
// C-terminal carboxyl keep one hydrogen each, and the N-terminal amine
// gets two where the peer's charged one has three.
TEST_F(HydrogenTest, UbiquitinCountsByParentElement) {
  const std::string entry = testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb";
  int peerTotal = 0;
  std::map<char, int> peer = peerHydrogens(home, entry, &peerTotal);
  readUbiquitin();
  setLogical("l_info", 1);
  run("build hydrogen\n");
  S_OB* ob = sh->firstObject;
  std::map<char, int> n = countsByParent(ob);
  EXPECT_EQ(n['c'], peer['c']);
  EXPECT_EQ(n['c'], 485);
  EXPECT_EQ(n['n'], peer['n'] - 1);
  EXPECT_EQ(n['o'], peer['o'] + 12);
  const int total = n['c'] + n['n'] + n['o'];
  EXPECT_EQ(static_cast<int>(n.size()), 3);  // none on sulfur: Met sd has two bonds
  EXPECT_NEAR(total, peerTotal, peerTotal * 0.03);
  EXPECT_EQ(printed, " Info> " + std::to_string(total) + " hydrogens were added\n");
  EXPECT_EQ(reported, "");
  // Every atom has its hydrogens now, the charged lysine amines too.
  run("build hydrogen\n");
  EXPECT_EQ(printed, " Info> 0 hydrogens were added\n");
}

TEST_F(HydrogenTest, UbiquitinGeometry) {
  readUbiquitin();
  run("build hydrogen\n");
  S_OB* ob = sh->firstObject;
  int methylAngles = 0, lysines = 0, waters = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    std::vector<S_AT*> h = hydrogensOf(a);
    const double len = a->name[0] == 'c' ? 1.09 : a->name[0] == 's' ? 1.34 : 1.0;
    // The amide and guanidinium hydrogens put in their group's plane lie
    // a unit step along the bisector, about 0.96 to 1 A off; the rest
    // keep their lengths up to the rule's rounded factors.
    const bool planar = a->name[0] == 'n' && a->re->rety && std::strchr("NQR", a->re->rety->code);
    for (S_AT* x : h) {
      EXPECT_NEAR(distance(a, x), len, planar ? 0.05 : 0.002) << atst(x);
      EXPECT_EQ(bondType(a, x), 1) << atst(x);
      EXPECT_EQ(x->re, a->re);
    }
    // Two or three hydrogens on an sp3 carbon: tetrahedral.
    if (a->name[0] == 'c' && h.size() >= 2) {
      for (size_t i = 0; i + 1 < h.size(); i++, methylAngles++)
        EXPECT_NEAR(angle(h[i], a, h[i + 1]), 109.47, 0.05) << atst(a);
    }
    if (!std::strcmp(a->name, "nz")) {
      lysines++;
      EXPECT_EQ(namesOf(a->re).substr(namesOf(a->re).find("nz")), "nz hz1 hz2 hz3") << rest(a->re);
    }
    if (!std::strcmp(a->re->name, "hoh") && a->name[0] == 'o') {
      waters++;
      EXPECT_EQ(namesOf(a->re), "o h1 h2");
      EXPECT_EQ(h.size(), 2u);
    }
  }
  EXPECT_GT(methylAngles, 200);
  EXPECT_EQ(lysines, 7);
  EXPECT_EQ(waters, 81);
  // The Arg guanidinium hydrogens lie in the plane of cz, nh1 and nh2.
  int arginines = 0;
  for (S_RE* re = ob->firstMol->firstRes; re; re = re->next) {
    if (std::strcmp(re->name, "arg")) continue;
    arginines++;
    S_AT* cz = atomNamed(re, "cz");
    S_AT* nh[2] = {atomNamed(re, "nh1"), atomNamed(re, "nh2")};
    for (const char* hn : {"hh11", "hh12", "hh21", "hh22"}) {
      S_AT* h = atomNamed(re, hn);
      ASSERT_NE(h, nullptr) << rest(re) << " " << hn << ": " << namesOf(re);
      double bond = 0, ang = 0, tor = 0;
      const int own = hn[2] == '1' ? 0 : 1;  // the plane of cz and both nh
      cotoad(nh[1 - own], cz, nh[own], h, &bond, &ang, &tor);
      EXPECT_NEAR(std::sin(tor), 0, 1e-6) << rest(re) << " " << hn;
    }
  }
  EXPECT_EQ(arginines, 4);
  // The Asn and Gln amide hydrogens lie in the plane of their group.
  for (S_RE* re = ob->firstMol->firstRes; re; re = re->next) {
    if (std::strcmp(re->name, "asn") && std::strcmp(re->name, "gln")) continue;
    const bool asn = re->name[0] == 'a';
    S_AT* c = atomNamed(re, asn ? "cg" : "cd");
    S_AT* o = atomNamed(re, asn ? "od1" : "oe1");
    S_AT* nn = atomNamed(re, asn ? "nd2" : "ne2");
    ASSERT_TRUE(c && o && nn) << rest(re);
    for (const char* hn : asn ? std::vector<const char*>{"hd21", "hd22"} : std::vector<const char*>{"he21", "he22"}) {
      S_AT* h = atomNamed(re, hn);
      ASSERT_NE(h, nullptr) << rest(re) << " " << hn << ": " << namesOf(re);
      double bond = 0, ang = 0, tor = 0;
      cotoad(o, c, nn, h, &bond, &ang, &tor);
      EXPECT_NEAR(std::sin(tor), 0, 1e-6) << rest(re) << " " << hn;
    }
  }
}

// The new hydrogens take their MMFF types from the typing: 5 on carbon,
// and a hydrogen type on every other parent.
TEST_F(HydrogenTest, UbiquitinHydrogensTakeMmffTypes) {
  readUbiquitin();
  run("build hydrogen\n");
  S_OB* ob = sh->firstObject;
  int hydrogens = 0;
  setMMFFtypes(ob, &hydrogens, 0);
  int counted = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (a->name[0] != 'h') continue;
    counted++;
    ASSERT_NE(a->code, nullptr) << atst(a);
    const int t = a->code->mmffType;
    if (a->nb[0]->name[0] == 'c') EXPECT_EQ(t, 5) << atst(a);
    else EXPECT_TRUE(t == 21 || t == 23 || t == 24 || t == 27 || t == 28 || t == 29 || t == 31 || t == 36 ||
                     t == 50 || t == 52)
        << atst(a) << " " << t;
  }
  EXPECT_EQ(hydrogens, counted);
}

// The object's stored stack takes the new atoms in every conformation.
TEST_F(HydrogenTest, StoredStackGrowsByTheNewAtoms) {
  const std::string path = home + "/alt.pdb";
  testshell::writeFile(path,
                       "ATOM      1  N   SER A   1       0.000   0.000   0.000  1.00 10.00\n"
                       "ATOM      2  CA ASER A   1       1.450   0.000   0.000  0.50 10.00\n"
                       "ATOM      3  CA BSER A   1       1.470   0.100   0.000  0.50 10.00\n");
  run(("read pdb \"" + path + "\" mute\nmake stack\n").c_str());
  S_OB* ob = sh->firstObject;
  ASSERT_NE(ob, nullptr);
  ASSERT_NE(ob->storedStack, nullptr) << reported;
  int n = 0;
  ASSERT_EQ(mkHydrogens(ob, 0, &n, -1, 0), 1);
  ASSERT_GT(n, 0);
  int atoms = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) atoms++;
  S_AK loaded{};
  ASSERT_TRUE(loadStackFromOb(ob, &loaded, KF_mute));
  EXPECT_EQ(loaded.nAtoms, atoms);
  EXPECT_EQ(loaded.count, 2);
  dtStack(&loaded);
}

// set hydrogen puts moved hydrogens back where their neighbours place them.
TEST_F(HydrogenTest, RecalculationPutsHydrogensBack) {
  readUbiquitin();
  run("build hydrogen\n");
  S_OB* ob = sh->firstObject;
  std::vector<S_AT*> h;
  std::vector<double> place;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (a->name[0] == 'h') h.push_back(a), place.insert(place.end(), {a->x, a->y, a->z});
  for (S_AT* a : h) a->x += 0.3, a->y -= 0.2;
  setLogical("l_info", 1);
  run("set hydrogen\n");
  EXPECT_EQ(printed, " Info> coordinates for " + std::to_string(h.size()) + " hydrogens were recalculated\n");
  for (size_t i = 0; i < h.size(); i++) {
    EXPECT_NEAR(h[i]->x, place[3 * i], 1e-9) << atst(h[i]);
    EXPECT_NEAR(h[i]->y, place[3 * i + 1], 1e-9) << atst(h[i]);
  }
  // Only the selected atoms' hydrogens move; an atom without any counts 0.
  run("set hydrogen a_1ubi.a/1/cb,c\n");
  EXPECT_EQ(printed, " Info> coordinates for 2 hydrogens were recalculated\n");
}

// One atom and its heavy neighbours in a Cartesian object, the neighbours
// spread around it 1.5 A away.
struct Centre {
  const char* label;
  const char* name;
  std::vector<unsigned> bonds;  // codes of its bonds, one neighbour each
  int number;                   // -1: the automatic count
  int built;
  char residueCode = 'A';
  int fcharge12 = 0;
  int mmff = 0;                 // the code of this MMFF type; 0: the fixture's
};

TEST_F(HydrogenTest, CountsByValence) {
  const Centre cases[] = {
      {"methyl", "cb", {1}, -1, 3},
      {"carbonyl oxygen", "o", {2}, -1, 0},
      {"hydroxyl oxygen", "og", {1}, -1, 1},
      {"thiol", "sg", {1}, -1, 1},
      {"aromatic carbon", "cd1", {4, 4}, -1, 1},
      {"aromatic carbon with a substituent", "cg", {4, 4, 1}, -1, 0},
      {"aromatic single and double codes", "ce1", {5, 6}, -1, 1},
      {"amide nitrogen", "n", {1, 1}, -1, 1},
      {"ammonium", "n", {1}, -1, 3, 'A', 12},
      {"half-charged carboxylate oxygen", "od2", {1}, -1, 0, 'D', -6},
      {"carbanion by the charge's size", "c", {1, 1}, -1, 1, 'A', -12},
      {"Lys nz always three", "nz", {1}, -1, 3, 'K'},
      {"Lys nz charged", "nz", {1}, -1, 3, 'K', 12},
      {"Lys nz with its hydrogens", "nz", {1, 1, 1}, -1, 0, 'K'},
      {"Arg cz with three single bonds", "cz", {1, 1, 1}, -1, 0, 'R'},
      {"cz elsewhere", "cz", {1, 1, 1}, -1, 1, 'F'},
      {"nitrile nitrogen", "nd", {3}, -1, 0},
      {"quadruple code", "c", {9}, -1, 0},
      {"uncertain code counts single", "c", {8}, -1, 3},
      {"four neighbours: none", "c", {1, 1, 1, 1}, -1, 0},
      {"four neighbours: asked number", "c", {1, 1, 1, 1}, 2, 2},
      {"phosphorus with one bond", "p", {1}, -1, 2},
      {"phosphorus with three bonds", "p", {1, 1, 1}, -1, 0},
      {"chlorine", "Cl", {1}, -1, 0},
      {"silicon", "Si", {1, 1}, -1, 2},
      {"no valence for the name", "x1", {1}, -1, 0},
      {"MMFF type 57 reduces", "c", {1}, -1, 2, 'A', 0, 57},
      {"MMFF type 57 with one asked", "c", {1}, 1, 0, 'A', 0, 57},
  };
  const double dir[4][3] = {{1.5, 0, 0}, {-0.75, 1.3, 0}, {-0.75, -0.65, 1.12}, {-0.5, -0.65, -1.3}};
  for (const Centre& c : cases) {
    std::vector<const char*> names{c.name, "a1", "a2", "a3", "a4"};
    names.resize(1 + c.bonds.size());
    Res r{"res", 1, names};
    r.code = c.residueCode;
    S_OB* ob = seltree::addObject("t", 1, {Mol{"m", {r}}});
    S_AT* a = seltree::atomAt(ob, 0);
    a->x = a->y = a->z = 0;
    a->fcharge12 = static_cast<signed char>(c.fcharge12);
    S_ATCD typed = *a->code;  // no code of the table has every type
    typed.mmffType = static_cast<int16_t>(c.mmff);
    if (c.mmff) a->code = &typed;
    for (size_t k = 0; k < c.bonds.size(); k++) {
      S_AT* b = seltree::atomAt(ob, static_cast<int>(k + 1));
      b->x = dir[k][0], b->y = dir[k][1], b->z = dir[k][2];
      seltree::bond(a, b, c.bonds[k]);
    }
    EXPECT_EQ(mkHydrogen(a, c.number, 0), c.built) << c.label;
    EXPECT_EQ(static_cast<int>(hydrogensOf(a).size()), c.built) << c.label;
    dtObject(ob, 0);
  }
}

// Only real neighbours present in slot 0 count, and a virtual atom gets
// none.
TEST_F(HydrogenTest, AbsentAndVirtualNeighboursDoNotCount) {
  S_OB* ob = seltree::addObject("t", 1, {Mol{"m", {Res{"res", 1, {"cb", "ca", "cg", "vt1"}}}}});
  S_AT *cb = seltree::atomAt(ob, 0), *ca = seltree::atomAt(ob, 1), *cg = seltree::atomAt(ob, 2),
       *vt = seltree::atomAt(ob, 3);
  cb->x = 0, ca->x = 1.5, cg->x = -0.75, cg->y = 1.3, vt->y = -1.5;
  seltree::bond(cb, ca);
  seltree::bond(cb, cg);
  seltree::bond(cb, vt);
  cg->selMask = 0;
  vt->code = &sh->atomCodes[302];
  EXPECT_EQ(mkHydrogen(vt, -1, 0), 0);
  EXPECT_EQ(mkHydrogen(cb, -1, 0), 3);
  // The hydrogens leave the only counted neighbour on a tetrahedral cone.
  for (S_AT* h : hydrogensOf(cb)) EXPECT_NEAR(angle(ca, cb, h), 109.47, 0.05) << h->name;
}

// A planar atom whose count is uncertain gets no single hydrogen (warning
// [78]); more than one are built after error [875].
TEST_F(HydrogenTest, PlanarAtomWithUncertainBonds) {
  setLogical("l_warn", 1);
  const struct {
    unsigned code;
    const char* name;
    int built;
    const char* reported;
  } cases[] = {
      {8, "n", 0, " Warning> [78] planar configuration in atom a_t.m/^A1/n , 1 hydrogen WAS NOT built"},
      {8, "c", 2, "[875] adding 2 hydrogens: planar configuration in atom c"},
      {1, "c", 2, nullptr},
  };
  for (const auto& c : cases) {
    S_OB* ob = seltree::addObject("t", 1, {Mol{"m", {Res{"res", 1, {c.name, "a1", "a2"}}}}});
    S_AT *a = seltree::atomAt(ob, 0), *b1 = seltree::atomAt(ob, 1), *b2 = seltree::atomAt(ob, 2);
    a->x = 0, b1->x = 1.4, b2->x = -1.4;  // a line through the atom
    seltree::bond(a, b1, c.code);
    seltree::bond(a, b2, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(mkHydrogen(a, -1, 0), c.built) << c.name << c.code;
    std::string e = testing::internal::GetCapturedStderr() + testshell::drain(err);
    if (c.reported) EXPECT_NE(e.find(c.reported), std::string::npos) << e;
    else EXPECT_EQ(e.find("planar"), std::string::npos) << e;
    for (S_AT* h : hydrogensOf(a)) EXPECT_NEAR(distance(a, h), a->name[0] == 'c' ? 1.09 : 1.0, 0.002) << c.name;
    dtObject(ob, 0);
  }
}

// At most ten hydrogens of one atom are re-placed, with a warning.
TEST_F(HydrogenTest, RecalculationStopsAtTenHydrogens) {
  S_OB* ob = seltree::addObject("t", 1, {Mol{"m", {Res{"res", 1, {"c", "a1"}}}}});
  S_AT* c = seltree::atomAt(ob, 0);
  S_AT* a1 = seltree::atomAt(ob, 1);
  c->x = 0, a1->x = 1.5;
  seltree::bond(c, a1);
  ASSERT_EQ(mkHydrogen(c, 12, 0), 12);
  std::vector<S_AT*> h = hydrogensOf(c);
  ASSERT_EQ(h.size(), 12u);
  for (S_AT* x : h) x->x = x->y = x->z = 9;
  setLogical("l_warn", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(mkHydrogen(c, -1, -1), 10);
  std::string e = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(e.find(" Warning> only 10 of the 12 hydrogens of a_t.m/^A1/c are recalculated\n"), std::string::npos)
      << e;
  for (size_t i = 0; i < h.size(); i++) EXPECT_EQ(h[i]->x == 9, i >= 10) << i;
  // An atom without hydrogens: nothing.
  EXPECT_EQ(mkHydrogen(a1, -1, -1), 0);
}

TEST_F(HydrogenTest, CommandCountsAndMessages) {
  setLogical("l_info", 1);
  run("build hydrogen\n");
  EXPECT_NE(reported.find("[2764] object not found. Command skipped"), std::string::npos) << reported;
  // A methyl (3) and a methylene with a hydroxyl (2 + 1) in two objects;
  // the hydroxyl's second hydrogen, asked for, takes a new name.
  S_OB* t1 = seltree::addObject("t1", 1, {Mol{"m", {Res{"res", 1, {"cb", "ca"}}}}});
  S_OB* t2 = seltree::addObject("t2", 1, {Mol{"m", {Res{"res", 1, {"cb", "og", "ca"}}}}});
  for (S_OB* ob : {t1, t2})
    for (int k = 1; seltree::atomAt(ob, k); k++) {
      S_AT* b = seltree::atomAt(ob, k);
      b->x = seltree::atomAt(ob, 0)->x + (k == 1 ? 1.5 : -0.75), b->y = k == 1 ? 0 : 1.3;
      seltree::bond(seltree::atomAt(ob, 0), b);
    }
  const testscript::Script scripts[] = {
      {"build hydrogen a_*.m/*/cb,og\n", " Info> 6 hydrogens were added\n", nullptr},
      {"build hydrogen a_t2./*/og 1\n", " Info> 1 hydrogen was added\n", nullptr},
      {"set hydrogen a_t1.\n", " Info> coordinates for 3 hydrogens were recalculated\n", nullptr},
      // Without a selection the current object, t2.
      {"set hydrogen\n", " Info> coordinates for 4 hydrogens were recalculated\n", nullptr},
      {"build hydrogen a_t1. cartesian\n", " Info> coordinates for 3 hydrogens were recalculated\n", nullptr},
  };
  check(scripts, sizeof scripts / sizeof *scripts);
  EXPECT_EQ(namesOf(t2->firstMol->firstRes), "cb hb1 hb2 og h01 hg1 ca");
}

// In an internal-coordinate object the hydrogens hang in the tree: a
// methyl as a three-fold torsion of type 9, a hydroxyl hydrogen as a free
// torsion of type 16 starting trans, hydrogens of an atom with a torsion
// child as its phase angles.
TEST_F(HydrogenTest, TreeObjectHydrogens) {
  S_OB* ob = seltree::addObject("t", 0, {Mol{"m", {Res{"ser", 1, {"ca", "cb", "og"}}}}});
  S_AT *ca = seltree::atomAt(ob, 0), *cb = seltree::atomAt(ob, 1), *og = seltree::atomAt(ob, 2);
  const double geometry[3][3] = {{M_PI, M_PI / 2, 1.0}, {M_PI, 1.9, 1.53}, {60 / kDeg, 1.91, 1.43}};
  S_AT* chain[3] = {ca, cb, og};
  for (int i = 0; i < 3; i++) {
    S_VK* v = chain[i]->vk;
    v->torsion = geometry[i][0], v->angle = geometry[i][1], v->bond = geometry[i][2];
    v->tKind = 1, v->phaseBase = chain[i], v->tMask = 1, v->aMask = 1, v->bMask = 1;
  }
  seltree::bond(ca, cb);
  seltree::bond(cb, og);
  sh->cuob = ob;
  ASSERT_EQ(vkge(), 1);
  vkcoat();
  int n = 0;
  ASSERT_EQ(mkHydrogens(ob, 0, &n, -1, 0), 1) << testshell::drain(err);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(namesOf(ob->firstMol->firstRes), "ca ha1 ha2 ha3 cb hb1 hb2 og hg1");
  S_RE* re = ob->firstMol->firstRes;
  S_AT* hg = atomNamed(re, "hg1");
  ASSERT_NE(hg, nullptr);
  EXPECT_EQ(hg->vk->parent, og);
  EXPECT_EQ(hg->vk->tNum, 16);
  EXPECT_EQ(hg->vk->tKind, 1);
  EXPECT_EQ(hg->vk->tMask & 1u, 1u);
  EXPECT_STREQ(hg->vk->tName, "thg1");
  double bond = 0, ang = 0, tor = 0;
  cotoad(ca, cb, og, hg, &bond, &ang, &tor);
  EXPECT_NEAR(std::fabs(tor), M_PI, 1e-6);
  EXPECT_NEAR(bond, 1.0, 0.002);
  // cb's hydrogens follow og's torsion; ca's follow cb's.
  for (const char* name : {"hb1", "hb2"}) {
    S_AT* h = atomNamed(re, name);
    EXPECT_EQ(h->vk->phaseBase, og) << name;
    EXPECT_EQ(h->vk->tKind, 0) << name;
    EXPECT_NEAR(distance(h, cb), 1.09, 0.002) << name;
  }
  for (const char* name : {"ha1", "ha2", "ha3"}) EXPECT_EQ(atomNamed(re, name)->vk->phaseBase, cb) << name;
  // The bond lists came from the tree.
  EXPECT_EQ(bondIndex(og, hg) >= 0, true);
  // Recalculation puts the hydrogens where the rule places them and the
  // tree takes those places as its values.
  hg->x += 0.5;
  n = 0;
  ASSERT_EQ(mkHydrogens(ob, 0, &n, -1, -1), 1) << testshell::drain(err);
  EXPECT_NEAR(distance(og, hg), 1.0, 0.002);
  EXPECT_NEAR(angle(cb, og, hg), 109.47, 0.05);
  EXPECT_NEAR(hg->vk->bond, distance(og, hg), 1e-9);
  for (const char* name : {"ha1", "ha2", "ha3", "hb1", "hb2"}) {
    S_AT* h = atomNamed(re, name);
    EXPECT_NEAR(distance(h, h->vk->parent), 1.09, 0.002) << name;
  }
}

}  // namespace mkhydrogens_test
