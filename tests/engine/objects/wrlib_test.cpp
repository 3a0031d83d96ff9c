// Residue-library entries written from Cartesian atoms: the HIV protease
// inhibitor of tests/data/mol2/LIG_1HPV.mol2 written as a private type and
// built again by rdResidue (geometry after superposition, the entry's
// size), the entry kept for residues built after another library read,
// small molecules written as MOL2 in the test for ring marks, renaming,
// pieces joined by tree links or hinge atoms, the torsion and angle types
// of the chemical rules, the branch order and the error messages.
#include "engine/objects/wrlib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/forcefield/libframe.h"  // FF_SIMPLE
#include "engine/forcefield/libraries.h"
#include "engine/forcefield/restypes.h"
#include "engine/forcefield/superpose.h"
#include "engine/objects/chemtree_services.h"
#include "engine/objects/fixvars.h"
#include "engine/objects/ictree.h"
#include "engine/objects/objnames.h"
#include "engine/objects/reslib.h"
#include "engine/objects/restype.h"
#include "engine/shell/cmwords.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vocabulary.h"  // cm_all
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/buildfixture.h"
#include "tests/engine/objects/placefree.h"
#include "tests/sourcedir.h"

namespace wrlib_test {

const int kSlot = 7;

// One atom of a MOL2 text written by the tests.
struct Mol2Atom {
  const char* name;
  const char* type;
  double x, y, z;
};
struct Mol2Bond {
  int a, b;
  const char* order;
};

std::string mol2Text(const char* name, const std::vector<Mol2Atom>& atoms, const std::vector<Mol2Bond>& bonds) {
  std::ostringstream s;
  s << "@<TRIPOS>MOLECULE\n" << name << "\n" << atoms.size() << " " << bonds.size() << " 1 0 0\nSMALL\nNO_CHARGES\n\n";
  s << "@<TRIPOS>ATOM\n";
  char line[160];
  for (size_t i = 0; i < atoms.size(); i++) {
    const Mol2Atom& a = atoms[i];
    std::snprintf(line, sizeof line, "%7zu %-6s %10.4f %10.4f %10.4f %-6s 1 LIG 0.0000\n", i + 1, a.name, a.x, a.y, a.z,
                  a.type);
    s << line;
  }
  s << "@<TRIPOS>BOND\n";
  for (size_t i = 0; i < bonds.size(); i++) s << i + 1 << " " << bonds[i].a << " " << bonds[i].b << " " << bonds[i].order << "\n";
  return s.str();
}

// A ring of n carbons of radius r in the xy plane, each with two
// hydrogens (one for an aromatic ring) pointing outwards and up or down.
std::string ringMolecule(const char* name, int n, double r, bool aromatic) {
  std::vector<Mol2Atom> atoms;
  std::vector<Mol2Bond> bonds;
  static std::vector<std::string> names;
  names.clear();
  names.reserve(static_cast<size_t>(4 * n));
  for (int i = 0; i < n; i++) {
    double phi = 2 * M_PI * i / n;
    // Puckered: alternate carbons a little above and below the plane.
    double z = aromatic ? 0 : (i % 2 ? 0.25 : -0.25);
    names.push_back("C" + std::to_string(i + 1));
    atoms.push_back({names.back().c_str(), aromatic ? "C.ar" : "C.3", r * std::cos(phi), r * std::sin(phi), z});
  }
  for (int i = 0; i < n; i++) bonds.push_back({i + 1, (i + 1) % n + 1, aromatic ? "ar" : "1"});
  int h = 0;
  for (int i = 0; i < n; i++) {
    double phi = 2 * M_PI * i / n;
    double c = std::cos(phi), s = std::sin(phi);
    int count = aromatic ? 1 : 2;
    for (int k = 0; k < count; k++) {
      double out = aromatic ? r + 1.08 : r + 0.63;
      double z = aromatic ? 0 : (k ? 0.89 : -0.89) + (i % 2 ? 0.25 : -0.25);
      names.push_back("H" + std::to_string(++h));
      atoms.push_back({names.back().c_str(), "H", out * c, out * s, z});
      bonds.push_back({i + 1, static_cast<int>(atoms.size()), "1"});
    }
  }
  return mol2Text(name, atoms, bonds);
}

class WrLibTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    ASSERT_EQ(rdLibrary(nullptr, cm_all, FF_SIMPLE), 1);
    ASSERT_EQ(rd_rety(0, KF_simple), 1);
  }
  void TearDown() override {
    if (sh) {
      free(sh->rbli);
      sh->rbli = nullptr;
      sh->nrb = 0;
      freeFeVa();
    }
    BuildScriptTest::TearDown();
  }
  S_OB* readMol2(const std::string& path) {
    S_OB* last = sh->lastObject;
    run(("read mol2 \"" + path + "\"\n").c_str());
    EXPECT_NE(sh->lastObject, last) << reported;
    return sh->lastObject != last ? sh->lastObject : nullptr;
  }
  S_OB* inhibitor() {
    return readMol2(testsource::sourceDir() + "/tests/data/mol2/LIG_1HPV.mol2");
  }
  S_OB* molecule(const char* name, const std::string& text) {
    std::string path = home + "/" + name + ".mol2";
    testshell::writeFile(path, text);
    return readMol2(path);
  }
  // Marks the residue in kSlot (residue, its molecule and object, its atoms).
  static void select(S_RE* re, int slot = kSlot) {
    uint32_t bit = 1u << slot;
    re->selMask |= bit;
    re->ml->selMask |= bit;
    re->ml->ob->selMask |= bit;
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) a->selMask |= bit;
  }
  // vkWrLib on the residue; what it reported lands in reported.
  int write(S_RE* re, unsigned long long flags = 0, S_AT* root = nullptr, int preferred = 0) {
    select(re);
    int r = -1;
    reported = testshell::errorsOf([&] { r = vkWrLib(kSlot, preferred, root, flags); });
    reported += testshell::drain(err);
    printed = testshell::drain(out);
    return r;
  }
  // The entry's text in the store.
  static std::string entryText(const S_RETY* t) {
    if (!t || t->stored <= 0) return "";
    return std::string(sh->wrlibStore + t->stored - 1, static_cast<size_t>(t->length));
  }
  // The NUL-ended records of the entry, empty slots left out.
  static std::vector<std::string> records(const S_RETY* t) {
    std::string text = entryText(t);
    std::vector<std::string> v;
    for (size_t p = 0; p < text.size();) {
      size_t e = text.find('\0', p);
      if (e == std::string::npos) e = text.size();
      if (e > p) v.push_back(text.substr(p, e - p));
      p = e + 1;
    }
    return v;
  }
  // The atom record of the atom named name.
  static std::string atomRecord(const S_RETY* t, const char* name) {
    for (const std::string& r : records(t)) {
      char n[8] = "";
      if (r.compare(0, 5, "atre ") == 0 && std::sscanf(r.c_str() + 10, "%4s", n) == 1 && !std::strcmp(n, name)) return r;
    }
    return "";
  }
  // An internal-coordinate object of one residue of type t, built by
  // rdResidue after the two virtual atoms, its coordinates made.
  S_OB* rebuild(S_RETY* t, std::vector<S_AT*>* atoms) {
    S_OB* ob = NEW0(S_OB);
    std::strcpy(ob->name, "rebuilt");
    S_ML* ml = NEW0(S_ML);
    ml->ob = ob;
    std::strcpy(ml->name, "m");
    ob->firstMol = ml;
    S_RE* re = NEW0(S_RE);
    re->ml = ml;
    std::snprintf(re->name, sizeof re->name, "%s", t->name);
    re->number = 1;
    re->rety = t;
    ml->firstRes = re;
    if (sh->lastObject) sh->lastObject->next = ob;
    else sh->firstObject = ob;
    sh->lastObject = ob;
    countObject();
    S_AT* p[2] = {&sh->originAtoms[2], nullptr};
    if (!rdVtResidue(p, re)) return nullptr;
    std::string e = testshell::errorsOf([&] { rdResidue(nullptr, p, re); });
    EXPECT_EQ(e, "");
    atoms->clear();
    for (S_AT* a = re->firstAtom; a; a = a->next) atoms->push_back(a);
    mkadat(ob);
    sh->cuob = ob;
    placefree::placeWithAllFree(*atoms);
    vkcoat();
    return ob;
  }
  // The largest distance of the source atoms to the rebuilt atoms of the
  // same name after the least-squares fit; pairs through *count.
  static double deviation(S_RE* source, const std::vector<S_AT*>& rebuilt, int* count) {
    std::map<std::string, S_AT*> byName;
    for (S_AT* a = residueAtoms(source); a && a->re == source; a = a->next) byName[a->name] = a;
    std::vector<double*> first, second;
    for (S_AT* b : rebuilt) {
      if (isVirtual(b)) continue;
      auto it = byName.find(b->name);
      if (it == byName.end()) continue;
      first.push_back(&it->second->x);
      second.push_back(&b->x);
    }
    *count = static_cast<int>(first.size());
    double rm[16], msd = 0;
    if (!superd(first.data(), second.data(), nullptr, *count, rm, &msd)) return 1e9;
    double worst = 0;
    for (size_t i = 0; i < first.size(); i++) {
      const double* q = second[i];
      double m[3];
      for (int r = 0; r < 3; r++) m[r] = rm[4 * r] * q[0] + rm[4 * r + 1] * q[1] + rm[4 * r + 2] * q[2] + rm[4 * r + 3];
      double d = std::sqrt((m[0] - first[i][0]) * (m[0] - first[i][0]) + (m[1] - first[i][1]) * (m[1] - first[i][1]) +
                           (m[2] - first[i][2]) * (m[2] - first[i][2]));
      if (d > worst) worst = d;
    }
    return worst;
  }
  static int atomCount(const S_RE* re) {
    int n = 0;
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) n++;
    return n;
  }
};

// ---- the inhibitor --------------------------------------------------------------------

TEST_F(WrLibTest, TheInhibitorIsRebuiltWithItsGeometry) {
  S_OB* ob = inhibitor();
  ASSERT_NE(ob, nullptr);
  S_RE* re = ob->firstMol->firstRes;
  ASSERT_EQ(write(re), 1) << reported;
  S_RETY* t = re->rety;
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(isPrivateRety(re->ml, t));
  EXPECT_GT(t->stored, 0);
  std::vector<S_AT*> atoms;
  ASSERT_NE(rebuild(t, &atoms), nullptr);
  // vt1, vt2 and the 70 atoms of the entry.
  EXPECT_EQ(static_cast<int>(atoms.size()), 2 + atomCount(re));
  int pairs = 0;
  EXPECT_LT(deviation(re, atoms, &pairs), 0.02);
  EXPECT_EQ(pairs, atomCount(re));
}

}  // namespace wrlib_test
