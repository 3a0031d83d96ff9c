// Residue-library entries written from Cartesian atoms: the HIV protease
// inhibitor of tests/data/mol2/LIG_1HPV.mol2 written as a private type and
// built again by rdResidue (geometry after superposition, the records and
// their slots), so too other ligands, and from the crystal structure of
// 1hpv the inhibitor, the inhibitor with waters and a run of residues; the
// entry kept in the shell's store for residues built after other library
// reads, inside a library hold and next to a second entry; small molecules written as MOL2 or made in code for ring marks,
// the rename counter, pieces joined by tree links or hinge atoms, the moved
// dummy atom, errors, the command's options, the class rules and the entry
// atom; the torsion, angle and phase types of the chemical rules on
// molecules made in code; the branch order of the spanning tree.
#include "engine/objects/build/wrlib.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>  // access

#include "tests/engine/libraryfiles.h"
#include "engine/forcefield/energy/atomcodes.h"  // MMFFtoCD
#include "engine/forcefield/energy/libframe.h"  // FF_SIMPLE
#include "engine/forcefield/energy/libraries.h"
#include "engine/forcefield/energy/restypes.h"
#include "engine/forcefield/surface/superpose.h"
#include "chem/shell/smilestree.h"  // clbrwt, isSmilesRingClosure
#include "engine/objects/model/fixvars.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/model/objgeom.h"  // cotoad
#include "engine/objects/build/objnames.h"
#include "engine/objects/build/reslib.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/build/wrlibwork.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // cm_all
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/objects/build/placefree.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/wordline.h"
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
  // rdResidue after the two virtual atoms, its coordinates made. Its
  // molecule owns a copy of t, so that deleting t's object leaves it whole.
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
    re->rety = ml->ownTypes = copyRety(t);
    if (!re->rety) return nullptr;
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
  // The largest distance of the first points to the second ones after the
  // least-squares fit of the second onto the first.
  static double worstAfterFit(std::vector<double*>& first, std::vector<double*>& second) {
    const int n = static_cast<int>(first.size());
    double rm[16], msd = 0;
    if (!superd(first.data(), second.data(), nullptr, n, rm, &msd)) return 1e9;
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
    return worstAfterFit(first, second);
  }
  // An internal-coordinate object of one empty residue "ala".
  static S_OB* seltreeResidue() { return seltree::addObject("lib", 0, {seltree::Mol{"a", {seltree::Res{"ala", 1, {}}}}}); }
  void libraries(std::initializer_list<std::string> files) { libraryfiles::setResidueLibraries(files); }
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

namespace wrlib_test {

// ---- entries and their size ---------------------------------------------------------------

struct RecordCounts {
  int nare = 0, atre = 0, lwat = 0, exbo = 0;
};

RecordCounts countRecords(const std::vector<std::string>& records) {
  RecordCounts c;
  for (const std::string& r : records) {
    if (!r.compare(0, 5, "nare ")) c.nare++;
    if (!r.compare(0, 5, "atre ")) c.atre++;
    if (!r.compare(0, 5, "lwat ")) c.lwat++;
    if (!r.compare(0, 5, "exbo ")) c.exbo++;
  }
  return c;
}

TEST_F(WrLibTest, TheEntryHoldsItsRecordsInSlotsOfFixedSize) {
  S_OB* ob = inhibitor();
  ASSERT_NE(ob, nullptr);
  S_RE* re = ob->firstMol->firstRes;
  setLogical("l_info", 1);
  ASSERT_EQ(write(re), 1) << reported;
  const S_RETY* t = re->rety;
  // 70 atoms and the three rings: two benzene rings and the furan.
  EXPECT_EQ(t->length, 93 * 70 + 46 + 20 * 3);
  RecordCounts c = countRecords(records(t));
  EXPECT_EQ(c.nare, 1);
  EXPECT_EQ(c.atre, 70);
  EXPECT_EQ(c.lwat, 1);
  EXPECT_EQ(c.exbo, 3);
  // The name slot holds only the type's name, right-justified.
  char head[16];
  std::snprintf(head, sizeof head, "nare %4s", t->name);
  EXPECT_EQ(records(t)[0], head);
  // The accessible area is the entry's and r_out's.
  double area = settingReal("r_out", -1);
  EXPECT_GT(area, 300.0);
  EXPECT_FLOAT_EQ(t->referenceArea, static_cast<float>(area));
  EXPECT_EQ(printed, std::string(" Info> Hetatm residue type `") + re->name + "' of 70 atoms appended to a temporary library\n");
  // Each atom record's parent comes before it; the first hangs on the
  // previous residue.
  int n = 0;
  for (const std::string& r : records(t)) {
    if (r.compare(0, 5, "atre ")) continue;
    int number = 0, code = 0, parent = -1;
    char name[8];
    ASSERT_EQ(std::sscanf(r.c_str() + 4, "%d %4s %d %d", &number, name, &code, &parent), 4) << r;
    EXPECT_EQ(number, ++n);
    EXPECT_EQ(parent == 0, n == 1) << r;
    EXPECT_LT(parent, number) << r;
    EXPECT_EQ(r.size(), 92u) << r;
  }
}

// The entry survives every later opening of the libraries, whatever they
// hold before it.
TEST_F(WrLibTest, AResidueBuiltAfterAnotherLibraryReadFindsItsEntry) {
  S_OB* ob = inhibitor();
  ASSERT_NE(ob, nullptr);
  S_RE* re = ob->firstMol->firstRes;
  ASSERT_EQ(write(re), 1) << reported;
  S_RETY* t = re->rety;
  int before = t->entry;
  // A library residue read opens and closes the libraries; the types are
  // read again; a user library now comes before the store.
  std::vector<S_AT*> atoms;
  S_OB* lib = seltreeResidue();
  S_AT* p[2] = {&sh->originAtoms[2], nullptr};
  ASSERT_NE(rdResidue("ala", p, lib->firstMol->firstRes), nullptr);
  ASSERT_EQ(rd_rety(0, KF_simple), 1);
  std::string user = home + "/mine.res";
  testshell::writeFile(user, "nare zzz  X Hetatm 10.0 0.0 user entry\n"
                             "atre    1 c1   100    0  0.000   0 tc1  +  180.000  0 ac1  .  90.000  1 bc1  . 1.000  0  0  \n");
  libraries({user});
  ASSERT_EQ(rd_rety(0, KF_simple), 1);
  S_OB* rebuilt = rebuild(t, &atoms);
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_GT(rebuilt->firstMol->firstRes->rety->entry, before);  // renewed behind the user library
  int pairs = 0;
  EXPECT_LT(deviation(re, atoms, &pairs), 0.02);
  EXPECT_EQ(pairs, 70);
}

TEST_F(WrLibTest, AnEntryWrittenWhileTheLibrariesAreHeldIsReadInTheHold) {
  S_OB* ob = inhibitor();
  ASSERT_NE(ob, nullptr);
  S_RE* re = ob->firstMol->firstRes;
  std::vector<S_AT*> atoms;
  {
    ResidueLibraryHold hold;
    ASSERT_TRUE(hold.ok());
    ASSERT_EQ(write(re), 1) << reported;
    std::string label = sh->gbfina;
    EXPECT_EQ(label.substr(label.size() - 14), "+(new entries)") << label;
    ASSERT_NE(rebuild(re->rety, &atoms), nullptr);
  }
  int pairs = 0;
  EXPECT_LT(deviation(re, atoms, &pairs), 0.02);
  // And again after the hold.
  ASSERT_NE(rebuild(re->rety, &atoms), nullptr);
  EXPECT_LT(deviation(re, atoms, &pairs), 0.02);
}

TEST_F(WrLibTest, TwoEntriesFollowEachOtherInTheStore) {
  S_OB* first = inhibitor();
  S_OB* second = molecule("benzene", ringMolecule("benzene", 6, 1.39, true));
  ASSERT_TRUE(first && second);
  S_RE* a = first->firstMol->firstRes;
  S_RE* b = second->firstMol->firstRes;
  ASSERT_EQ(write(a), 1) << reported;
  for (S_AT* x = residueAtoms(a); x && x->re == a; x = x->next) x->selMask &= ~(1u << kSlot);
  a->selMask = a->ml->selMask = first->selMask = 0;
  ASSERT_EQ(write(b), 1) << reported;
  // Two bytes after the last byte of the first entry that is not NUL.
  std::string one = entryText(a->rety);
  size_t last = one.find_last_not_of('\0');
  EXPECT_EQ(b->rety->stored, a->rety->stored + static_cast<int>(last) + 2);
  // Benzene: 12 atoms and one ring closure.
  EXPECT_EQ(b->rety->length, 93 * 12 + 46 + 20);
  std::vector<S_AT*> atoms;
  int pairs = 0;
  ASSERT_NE(rebuild(b->rety, &atoms), nullptr);
  EXPECT_LT(deviation(b, atoms, &pairs), 0.02);
  EXPECT_EQ(pairs, 12);
  ASSERT_NE(rebuild(a->rety, &atoms), nullptr);
  EXPECT_LT(deviation(a, atoms, &pairs), 0.02);
  EXPECT_EQ(pairs, 70);
}

// Entries written from real structures and rebuilt: ligands of other
// complexes, and from the crystal structure of 1hpv (heavy atoms, bonds
// from CONECT records and distances) the inhibitor alone, the inhibitor
// with two waters of their own molecules (joined by hinge atoms), and the
// first twenty residues of chain A (one entry over many residues, its
// repeated names renamed).
struct RealCase {
  const char* label;
  const char* file;             // a MOL2 file, or the PDB file of 1hpv
  const char* package;
  std::vector<int> residues;    // indices of the residues written, in chain order
  int atoms;                    // atoms of the entry
  int rings;                    // ring closures: bonds - atoms + 1 of a ligand
  int hinges;                   // [352] warnings
};

TEST_F(WrLibTest, EntriesOfRealStructuresRebuildTheirGeometry) {
  const char* kLigands = "/usr/share/doc/pdb2pqr/examples/ligands/";
  const char* kHpv = "/usr/share/pymol/data/tut/1hpv.pdb";
  std::vector<int> first20;
  for (int i = 0; i < 20; i++) first20.push_back(i);
  const RealCase cases[] = {
      {"1abf ligand", "LIG_1ABF.mol2", "pdb2pqr-doc", {0}, 23, 1, 0},
      {"1hpx ligand", "LIG_1HPX.mol2", "pdb2pqr-doc", {0}, 87, 4, 0},
      {"1qbs ligand", "LIG_1QBS.mol2", "pdb2pqr-doc", {0}, 80, 5, 0},
      {"1xl5 ligand", "LIG_1XL5.mol2", "pdb2pqr-doc", {0}, 76, 3, 0},
      // Chains A and B have 99 residues each, the inhibitor follows.
      {"inhibitor", nullptr, "pymol-data", {198}, 35, 3, 0},
      {"inhibitor and two waters", nullptr, "pymol-data", {198, 199, 200}, 39, 3, 2},
      {"twenty residues", nullptr, "pymol-data", first20, 0, 0, 0},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::string path = c.file ? std::string(kLigands) + c.file : kHpv;
    ASSERT_EQ(access(path.c_str(), R_OK), 0) << path << " is missing: scripts/setup installs it with " << c.package;
    S_OB* ob = nullptr;
    if (c.file) {
      ob = readMol2(path);
    } else {
      run(("read pdb \"" + path + "\" mute\n").c_str());
      ob = sh->lastObject;
    }
    ASSERT_NE(ob, nullptr) << reported;
    std::vector<S_RE*> all;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* r = ml->firstRes; r; r = r->next) all.push_back(r);
    std::vector<S_RE*> chosen;
    int atoms = 0;
    for (int i : c.residues) {
      ASSERT_LT(static_cast<size_t>(i), all.size());
      chosen.push_back(all[static_cast<size_t>(i)]);
      select(chosen.back());
      atoms += atomCount(chosen.back());
    }
    if (c.atoms) {
      EXPECT_EQ(atoms + c.hinges, c.atoms);
    }
    setLogical("l_warn", 1);
    int r = -1;
    reported = testshell::errorsOf([&] { r = vkWrLib(kSlot, 0, nullptr, 0); });
    reported += testshell::drain(err);
    testshell::drain(out);
    setLogical("l_warn", 0);
    ASSERT_EQ(r, 1) << reported;
    int hinges = 0;
    for (size_t p = reported.find("[352]"); p != std::string::npos; p = reported.find("[352]", p + 1)) hinges++;
    EXPECT_EQ(hinges, c.hinges) << reported;
    // The entry hangs on the residue of its entry atom: the one whose type
    // got an entry last.
    S_RETY* t = nullptr;
    for (S_RE* re : chosen)
      if (re->rety && re->rety->stored > 0 && (!t || re->rety->stored > t->stored)) t = re->rety;
    ASSERT_NE(t, nullptr);
    RecordCounts n = countRecords(records(t));
    EXPECT_EQ(n.atre, atoms + c.hinges);
    if (c.atoms) {
      EXPECT_EQ(n.exbo, c.rings);
    }
    EXPECT_EQ(t->length, 93 * n.atre + 46 + 20 * n.exbo);
    // Names are unique in the entry, so they pair the atoms.
    std::map<std::string, S_AT*> byName;
    for (S_RE* re : chosen)
      for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) EXPECT_TRUE(byName.emplace(a->name, a).second) << a->name;
    std::vector<S_AT*> rebuilt;
    ASSERT_NE(rebuild(t, &rebuilt), nullptr);
    EXPECT_EQ(static_cast<int>(rebuilt.size()), 2 + atoms + c.hinges);
    std::vector<double*> source, built;
    for (S_AT* b : rebuilt) {
      auto it = isVirtual(b) ? byName.end() : byName.find(b->name);
      if (it == byName.end()) continue;
      source.push_back(&it->second->x);
      built.push_back(&b->x);
    }
    ASSERT_EQ(static_cast<int>(source.size()), atoms);
    EXPECT_LT(worstAfterFit(source, built), 0.02);
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  }
}

}  // namespace wrlib_test

namespace wrlib_test {

// The fields of an atom record that the tests read.
struct AtomFields {
  int number = 0, code = 0, parent = 0;
  std::string name, torsion;
  char flag = 0;
  double value = 0, angle = 0, bond = 0;
  int torsionType = 0, angleType = 0, bondType = 0;
};

std::vector<AtomFields> atomFields(const std::vector<std::string>& records) {
  std::vector<AtomFields> v;
  for (const std::string& r : records) {
    if (r.compare(0, 5, "atre ")) continue;
    AtomFields f;
    char name[8] = "", tname[8] = "", flag[4] = "", an[8] = "", bn[8] = "";
    double q = 0;
    int group = 0;
    int k = std::sscanf(r.c_str() + 4, "%d %4s %d %d%lf %d %4s %1s %lf %d %4s . %lf %d %4s .%lf %d", &f.number, name,
                        &f.code, &f.parent, &q, &group, tname, flag, &f.value, &f.torsionType, an, &f.angle,
                        &f.angleType, bn, &f.bond, &f.bondType);
    EXPECT_EQ(k, 16) << r;
    f.name = name;
    f.torsion = tname;
    f.flag = flag[0];
    v.push_back(f);
  }
  return v;
}

// ---- rings --------------------------------------------------------------------------------

struct RingCase {
  const char* label;
  int size;
  double radius;
  bool aromatic;
  char mark;   // the ring atoms' mark, the flag of their children's own torsions
  char letter; // the first letter of those torsions
};

TEST_F(WrLibTest, RingAtomsAreMarkedRigidOrFlexible) {
  const RingCase cases[] = {
      {"benzene", 6, 1.39, true, 'Q', 't'},
      {"cyclohexane", 6, 1.45, false, 'R', 'r'},
      {"cyclopentane", 5, 1.31, false, 'R', 'r'},
      {"cyclopropane", 3, 0.872, false, 'Q', 't'},
  };
  for (const RingCase& c : cases) {
    S_OB* ob = molecule(c.label, ringMolecule(c.label, c.size, c.radius, c.aromatic));
    ASSERT_NE(ob, nullptr) << c.label;
    S_RE* re = ob->firstMol->firstRes;
    ASSERT_EQ(write(re), 1) << c.label << reported;
    std::vector<AtomFields> atoms = atomFields(records(re->rety));
    std::map<int, std::string> names;
    for (const AtomFields& f : atoms) names[f.number] = f.name;
    // Every ring carbon but the ring's top atom carries the mark, which its
    // child with the own torsion shows.
    int marked = 0;
    for (const AtomFields& f : atoms) {
      if (f.torsion[0] == 'f' || f.parent == 0 || names[f.parent][0] != 'c') continue;
      if (f.flag == c.mark) {
        marked++;
        EXPECT_EQ(f.torsion[0], c.letter) << c.label << " " << f.name;
      }
    }
    EXPECT_EQ(marked, c.size - 1) << c.label;
    RecordCounts n = countRecords(records(re->rety));
    EXPECT_EQ(n.exbo, 1) << c.label;
    EXPECT_EQ(re->rety->length, 93 * n.atre + 46 + 20) << c.label;
    std::vector<S_AT*> rebuilt;
    int pairs = 0;
    ASSERT_NE(rebuild(re->rety, &rebuilt), nullptr) << c.label;
    EXPECT_LT(deviation(re, rebuilt, &pairs), 0.02) << c.label;
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) a->selMask &= ~(1u << kSlot);
    re->selMask = re->ml->selMask = ob->selMask = 0;
  }
}

// ---- names --------------------------------------------------------------------------------

TEST_F(WrLibTest, IdenticalNamesGetOneRunningCounter) {
  S_OB* ob = molecule("names", mol2Text("names",
                                        {{"C1", "C.3", 0, 0, 0},
                                         {"C1", "C.3", 1.5, 0.2, 0},
                                         {"C1", "C.3", 2.1, 1.6, 0.1},
                                         {"O1", "O.3", 3.5, 1.7, 0.3},
                                         {"O1", "O.3", 4.0, 3.0, 0.2}},
                                        {{1, 2, "1"}, {2, 3, "1"}, {3, 4, "1"}, {4, 5, "1"}}));
  ASSERT_NE(ob, nullptr);
  setLogical("l_warn", 1);
  S_RE* re = ob->firstMol->firstRes;
  ASSERT_EQ(write(re), 1) << reported;
  EXPECT_EQ(reported,
            " Warning> [353] renaming atom \"c1\" to \"c01\" to avoid identical names\n"
            " Warning> [353] renaming atom \"c1\" to \"c02\" to avoid identical names\n"
            " Warning> [353] renaming atom \"o1\" to \"o03\" to avoid identical names\n");
  std::vector<std::string> names;
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) names.push_back(a->name);
  EXPECT_EQ(names, (std::vector<std::string>{"c1", "c01", "c02", "o1", "o03"}));
  std::vector<std::string> written;
  for (const AtomFields& f : atomFields(records(re->rety))) written.push_back(f.name + " " + f.torsion);
  EXPECT_EQ(written, (std::vector<std::string>{"c1 tc1", "c01 tc01", "c02 tc02", "o1 to1", "o03 to03"}));
}

// A chain of 1002 carbons all named "c": the counter's two characters run
// through digits, a letter and a digit, and two letters, and stop above
// 1000.
TEST_F(WrLibTest, TheRenameCounterStopsAboveOneThousand) {
  std::vector<Mol2Atom> atoms;
  std::vector<Mol2Bond> bonds;
  for (int i = 0; i < 1002; i++) {
    atoms.push_back({"C", "C.3", 1.25 * i, i % 2 ? 0.8 : 0.0, 0});
    if (i) bonds.push_back({i, i + 1, "1"});
  }
  S_OB* ob = molecule("chain", mol2Text("chain", atoms, bonds));
  ASSERT_NE(ob, nullptr);
  S_RE* re = ob->firstMol->firstRes;
  EXPECT_EQ(write(re), 0);
  EXPECT_NE(reported.find("[2955] More than 1000 atoms with identical names"), std::string::npos) << reported;
  EXPECT_NE(reported.find("[2957] error while making library entry for the new residue \"" + std::string(re->name) + "\""),
            std::string::npos)
      << reported;
  std::vector<std::string> names;
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) names.push_back(a->name);
  ASSERT_EQ(names.size(), 1002u);
  const std::pair<int, const char*> expected[] = {{0, "c"},     {1, "c01"},   {7, "c07"},   {99, "c99"}, {100, "ca0"},
                                                  {359, "cz9"}, {360, "caa"}, {1000, "cyq"}, {1001, "c"}};
  for (const auto& e : expected) EXPECT_EQ(names[static_cast<size_t>(e.first)], e.second) << e.first;
}

// ---- pieces -------------------------------------------------------------------------------

struct PieceCase {
  double distance;
  unsigned long long flags;
  bool hinge;
};

TEST_F(WrLibTest, UnbondedPiecesAreJoinedByALinkOrAHingeAtom) {
  const PieceCase cases[] = {
      {1.5, 0, false},          // d2 = 2.25
      {2.0, 0, true},           // d2 = 4
      {0.9, 0, true},           // d2 = 0.81
      {2.0, KF_simple, false},  // bonds whatever the distance
  };
  int k = 0;
  for (const PieceCase& c : cases) {
    std::string name = "piece" + std::to_string(k++);
    // Read bonded, so that both lie in one residue, then parted.
    S_OB* ob = molecule(name.c_str(),
                        mol2Text(name.c_str(), {{"C1", "C.3", 0, 0, 0}, {"C2", "C.3", 0, c.distance, 0}}, {{1, 2, "1"}}));
    ASSERT_NE(ob, nullptr);
    S_RE* re = ob->firstMol->firstRes;
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
      a->nb[0] = nullptr;
      a->bondCodes = 0;
    }
    setLogical("l_warn", 1);
    ASSERT_EQ(write(re, c.flags), 1) << reported;
    setLogical("l_warn", 0);
    S_AT* c1 = residueAtoms(re);
    S_AT* c2 = c1->next;
    std::string rn = re->name;
    char text[256];
    if (c.hinge)
      std::snprintf(text, sizeof text, " Warning> [352] adding virtual hinge atom between %s,c1 in residue type %s\n",
                    atst(c2), rn.c_str());
    else
      std::snprintf(text, sizeof text, " Warning> [351] adding bond between %s,c1 (dist=%.3f) in residue type %s\n",
                    atst(c2), c.distance, rn.c_str());
    EXPECT_EQ(reported, text) << c.distance;
    std::vector<AtomFields> f = atomFields(records(re->rety));
    ASSERT_EQ(f.size(), c.hinge ? 3u : 2u) << c.distance;
    if (c.hinge) {
      // The hinge hangs on c1, c2 on the hinge; torsions about it fixed.
      EXPECT_EQ(f[1].name, "vc2");
      EXPECT_EQ(f[1].code, 304);
      EXPECT_EQ(f[1].parent, 1);
      EXPECT_EQ(f[1].flag, '.');
      EXPECT_EQ(f[2].parent, 2);
      EXPECT_NEAR(f[1].bond, c.distance / std::sqrt(2.0), 0.002);
    } else {
      EXPECT_EQ(f[1].parent, 1);
      EXPECT_EQ(f[1].bondType, 0);  // a tree link, no bond
      EXPECT_NEAR(f[1].bond, c.distance, 0.001);
    }
    // The pieces lie as they did.
    std::vector<S_AT*> rebuilt;
    int pairs = 0;
    ASSERT_NE(rebuild(re->rety, &rebuilt), nullptr);
    EXPECT_LT(deviation(re, rebuilt, &pairs), 0.02) << c.distance;
    EXPECT_EQ(pairs, 2);
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) a->selMask &= ~(1u << kSlot);
    re->selMask = re->ml->selMask = ob->selMask = 0;
  }
}

// The entry atom's child on the line of the first dummy atom: the dummy
// moves by 1 A in y, so the angle is defined.
TEST_F(WrLibTest, ADummyOnTheLineOfTheFirstBondMoves) {
  S_OB* ob = molecule("line", mol2Text("line", {{"C1", "C.3", 0, 0, 0}, {"C2", "C.3", 1.5, 0, 0}}, {{1, 2, "1"}}));
  ASSERT_NE(ob, nullptr);
  setLogical("l_bug", 1);
  S_RE* re = ob->firstMol->firstRes;
  ASSERT_EQ(write(re), 1) << reported;
  setLogical("l_bug", 0);
  EXPECT_NE(printed.find(" imwrlib> avoiding singularity under c1\n"), std::string::npos) << printed;
  std::vector<AtomFields> f = atomFields(records(re->rety));
  ASSERT_EQ(f.size(), 2u);
  // c1 on the moved dummy (-1, 1, 0) and the second one, (-1, 0, -1).
  EXPECT_NEAR(f[0].angle, 60.0, 1e-3);
  EXPECT_NEAR(f[1].angle, 135.0, 1e-3);  // c2-c1 against the moved dummy
  EXPECT_NEAR(f[1].bond, 1.5, 1e-3);
}

}  // namespace wrlib_test

namespace wrlib_test {

// ---- errors and options ---------------------------------------------------------------------

// A Cartesian object "e" made in code: residue lig (c1-c2-c3-c4 in a
// zigzag) and residue wat (o) of one molecule.
class WrLibCodeTest : public WrLibTest, public wordline::WordLine {
protected:
  void SetUp() override {
    WrLibTest::SetUp();
    if (HasFatalFailure()) return;
    ob = seltree::addObject("e", 1, {seltree::Mol{"m", {seltree::Res{"lig", 1, {"c1", "c2", "c3", "c4"}, 1},
                                                        seltree::Res{"wat", 2, {"o"}, 1}}}});
    lig = ob->firstMol->firstRes;
    c = atomsOf(lig);
    const double xyz[4][3] = {{0, 0, 0}, {1.5, 0.3, 0}, {2.1, 1.7, 0.2}, {3.6, 1.9, -0.1}};
    for (int i = 0; i < 4; i++) c[i]->x = xyz[i][0], c[i]->y = xyz[i][1], c[i]->z = xyz[i][2];
    S_AT* o = residueAtoms(lig->next);
    o->x = 8, o->y = 8, o->z = 8;
    for (int i = 0; i < 3; i++) seltree::bond(c[i], c[i + 1], 1);
  }
  void TearDown() override {
    if (sh) sh->command = nullptr;
    WrLibTest::TearDown();
  }
  static std::vector<S_AT*> atomsOf(S_RE* re) {
    std::vector<S_AT*> v;
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) v.push_back(a);
    return v;
  }

public:
  // What the table's preparations change.
  S_OB* ob = nullptr;
  S_RE* lig = nullptr;
  std::vector<S_AT*> c;
  S_AT* root = nullptr;
};

struct ErrorCase {
  const char* label;
  std::function<void(WrLibCodeTest&)> prepare;
  int slot;            // -2: the fixture's slot
  const char* reported;  // null: nothing
  const char* printed;   // null: not compared
};

TEST_F(WrLibCodeTest, ErrorsAreReportedAndGiveZero) {
  const ErrorCase cases[] = {
      {"command form", [](WrLibCodeTest&) {}, -1, "[2796] not supported in this configuration", nullptr},
      {"no object", [](WrLibCodeTest&) {}, 9, nullptr, nullptr},
      {"object without atoms", [](WrLibCodeTest& t) { t.ob->selMask |= 1u << 9; }, 9,
       " possible problem: alternatives. Try: delete a_//Ab,Ac,Ad,A2,A3,A4  before convert", nullptr},
      {"alternatives only",
       [](WrLibCodeTest& t) {
         for (S_AT* a : t.c) a->altLoc = 'B';
       },
       -2, "[2947] no valid atoms selected in residue lig; e.g. a_e.m/1/c1:B has ALTER='B'", nullptr},
      {"root not eligible",
       [](WrLibCodeTest& t) {
         t.c[0]->altLoc = 'B';
         t.root = t.c[0];
       },
       -2, " Could not find a valid first atom in residue a_e.m/1", nullptr},
      {"every atom at one point",
       [](WrLibCodeTest& t) {
         for (S_AT* a : t.c) a->x = a->y = a->z = 1;
       },
       -2, "[2949] selected atoms have no or all zero or equal coordinates",
       " Hint>  if you are converting this entry to use Smiles() function, use:\n\trandomize a_e.m/lig/* 1.\n"
       "\tconvert a_e.\n\tshow Smiles(a_)\n"},
      {"entry and exit at one point",
       [](WrLibCodeTest& t) {
         t.c[3]->x = t.c[0]->x, t.c[3]->y = t.c[0]->y, t.c[3]->z = t.c[0]->z;
       },
       -2, "[2950] 50.0% of selected atoms have the same coordinates (within 0.01A)", nullptr},
      {"bonded atoms at one point",
       [](WrLibCodeTest& t) {
         t.c[1]->x = t.c[0]->x, t.c[1]->y = t.c[0]->y, t.c[1]->z = t.c[0]->z;
       },
       -2, "[2957] error while making library entry for the new residue \"lig\"", " Hint> randomize a_e.m/1/c2 0.001\n"},
  };
  for (const ErrorCase& e : cases) {
    // Each case on a fresh object.
    TearDown();
    SetUp();
    root = nullptr;
    e.prepare(*this);
    int slot = e.slot == -2 ? kSlot : e.slot;
    if (slot == kSlot) select(lig);
    int r = -1;
    reported = testshell::errorsOf([&] { r = vkWrLib(slot, 0, root, 0); });
    reported += testshell::drain(err);
    printed = testshell::drain(out);
    EXPECT_EQ(r, 0) << e.label;
    if (e.reported) {
      EXPECT_NE(reported.find(e.reported), std::string::npos) << e.label << ": " << reported;
    } else {
      EXPECT_EQ(reported, "") << e.label;
    }
    if (e.printed) {
      EXPECT_NE(printed.find(e.printed), std::string::npos) << e.label << ": " << printed;
    }
  }
}

// A private type made without a name (as furetyad makes them) is named
// after the residue, so that rdResidue finds its entry.
TEST_F(WrLibCodeTest, AnUnnamedPrivateTypeTakesTheResidueName) {
  S_RETY* own = NEW0(S_RETY);
  ASSERT_NE(own, nullptr);
  own->classIndex = RETY_HETERO_CLASS;
  own->entry = -1;
  own->next = lig->ml->ownTypes;
  lig->ml->ownTypes = own;
  lig->rety = own;
  ASSERT_EQ(write(lig), 1) << reported;
  EXPECT_EQ(lig->rety, own);
  EXPECT_STREQ(own->name, "lig");
  std::vector<S_AT*> rebuilt;
  int pairs = 0;
  ASSERT_NE(rebuild(own, &rebuilt), nullptr);
  EXPECT_LT(deviation(lig, rebuilt, &pairs), 0.02);
  EXPECT_EQ(pairs, 4);
}

TEST_F(WrLibCodeTest, TheExitOptionOfASingleAtom) {
  struct ExitCase {
    const char* label;
    int exitAtoms;  // the atoms of the exit slot: indices into c, -1 the water
    std::vector<int> atoms;
    const char* reported;
  };
  const ExitCase cases[] = {
      {"two atoms", 2, {2, 3}, "[2940] wrong exit atom selection (exit=as_): must specify a single atom"},
      {"another residue", 1, {-1}, "[2941] wrong exit atom selection (exit=as_): must belong to a_e.m/1 residue"},
      {"the entry atom", 1, {1}, "[2942] wrong exit atom selection (exit=as_): must differ from entry atom a_e.m/1/c2"},
      {"the third atom", 1, {2}, nullptr},
  };
  const int exitSlot = 8;
  for (const ExitCase& x : cases) {
    TearDown();
    SetUp();
    // c2 alone in the slot: its residue joins.
    c[1]->selMask |= 1u << kSlot;
    lig->selMask |= 1u << kSlot;
    ob->selMask |= 1u << kSlot;
    ob->firstMol->selMask |= 1u << kSlot;
    for (int k : x.atoms) (k < 0 ? residueAtoms(lig->next) : c[static_cast<size_t>(k)])->selMask |= 1u << exitSlot;
    build(cm_convert, {wordline::opt(cm_exit), wordline::typed(WD_ASELCONST, exitSlot)});
    int r = -1;
    reported = testshell::errorsOf([&] { r = vkWrLib(kSlot, 0, nullptr, 0); });
    reported += testshell::drain(err);
    testshell::drain(out);
    for (S_AT* a : c) EXPECT_TRUE(a->selMask & (1u << kSlot)) << x.label << " " << a->name;
    if (x.reported) {
      EXPECT_EQ(r, 0) << x.label;
      EXPECT_NE(reported.find(x.reported), std::string::npos) << x.label << ": " << reported;
      continue;
    }
    ASSERT_EQ(r, 1) << x.label << reported;
    std::vector<AtomFields> f = atomFields(records(lig->rety));
    ASSERT_EQ(f.size(), 4u);
    // The single atom is the entry atom, the exit atom's branch comes last.
    std::vector<std::string> order;
    for (const AtomFields& a : f) order.push_back(a.name);
    EXPECT_EQ(order, (std::vector<std::string>{"c2", "c1", "c3", "c4"}));
    int exitNumber = f[2].number;
    char lwat[16];
    std::snprintf(lwat, sizeof lwat, "lwat%5d", exitNumber);
    bool found = false;
    for (const std::string& rec : records(lig->rety)) found = found || rec == lwat;
    EXPECT_TRUE(found) << lwat;
  }
}

TEST_F(WrLibCodeTest, GroupChargeAndSurfaceOptions) {
  for (size_t i = 0; i < c.size(); i++) {
    c[i]->charge = 0.25f * static_cast<float>(i + 1);
    c[i]->bfac = -0.5f * static_cast<float>(i + 1);
  }
  struct OptionCase {
    std::vector<int> words;
    int group;
    bool fromBfac;
    bool surface;
  };
  const OptionCase cases[] = {
      {{}, 0, false, true},
      {{cm_group}, 1, false, true},
      {{cm_charge}, 0, true, true},
      {{cm_surface}, 0, false, false},
  };
  for (const OptionCase& o : cases) {
    std::vector<wordline::Tok> words;
    for (int w : o.words) words.push_back(wordline::kw(w));
    build(cm_convert, words);
    ASSERT_EQ(write(lig), 1) << reported;
    for (const std::string& r : records(lig->rety)) {
      if (r.compare(0, 5, "atre ")) continue;
      char name[8];
      double q = 0;
      int group = -1;
      ASSERT_EQ(std::sscanf(r.c_str() + 10, "%4s %*d %*d%lf %d", name, &q, &group), 3) << r;
      const S_AT* a = c[static_cast<size_t>(name[1] - '1')];
      EXPECT_EQ(group, o.group) << r;
      EXPECT_NEAR(q, o.fromBfac ? a->bfac : a->charge, 1e-4) << r;
    }
    double area = settingReal("r_out", -1);
    if (o.surface) {
      EXPECT_GT(area, 100.0);
    } else {
      EXPECT_EQ(area, 100.0);
    }
    EXPECT_FLOAT_EQ(lig->rety->referenceArea, static_cast<float>(area));
  }
}

}  // namespace wrlib_test

namespace wrlib_test {

// ---- variable types -------------------------------------------------------------------------

// One atom of a molecule made in code: name and MMFF94 type.
struct TypedAtom {
  const char* name;
  int type;
};
struct Bond3 {
  int a, b;
  unsigned code;
};

// Atoms and bonds of the molecules of the type rules.
struct Molecule {
  std::vector<TypedAtom> atoms;
  std::vector<Bond3> bonds;
};

const Molecule kEthane = {{{"c1", 1}, {"c2", 1}, {"h11", 5}, {"h12", 5}, {"h13", 5}, {"h21", 5}, {"h22", 5}, {"h23", 5}},
                          {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}, {1, 5, 1}, {1, 6, 1}, {1, 7, 1}}};
const Molecule kMethylammonium = {{{"n1", 34}, {"c1", 1}, {"hn1", 36}, {"hn2", 36}, {"hn3", 36}, {"h1", 5}},
                                  {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}, {1, 5, 1}}};
const Molecule kTrifluoroethane = {{{"c1", 1}, {"c2", 1}, {"f1", 11}, {"f2", 11}, {"f3", 11}, {"h1", 5}},
                                   {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}, {1, 5, 1}}};
// Ethylbenzene; with ortho true a methyl in place of h2.
Molecule ethylbenzene(bool ortho) {
  Molecule m;
  const char* ring[6] = {"c1", "c2", "c3", "c4", "c5", "c6"};
  for (const char* r : ring) m.atoms.push_back({r, 37});
  for (int i = 0; i < 6; i++) m.bonds.push_back({i, (i + 1) % 6, 4});
  const char* hs[5] = {"h2", "h3", "h4", "h5", "h6"};
  for (int i = 0; i < 5; i++) {
    bool methyl = ortho && i == 0;
    m.atoms.push_back({methyl ? "c9" : hs[i], methyl ? 1 : 5});
    m.bonds.push_back({i + 1, static_cast<int>(m.atoms.size()) - 1, 1});
  }
  m.atoms.push_back({"c7", 1});  // 11
  m.atoms.push_back({"c8", 1});  // 12
  m.bonds.push_back({0, 11, 1});
  m.bonds.push_back({11, 12, 1});
  return m;
}
// N-methylacetamide: c1 c2(=o) n(hn) c3; tertiary: c4 in place of hn;
// formamide: h in place of c1.
Molecule amide(bool tertiary, bool formyl) {
  Molecule m{{{formyl ? "h1" : "c1", formyl ? 5 : 1}, {"c2", 3}, {"o", 7}, {"n", 10}, {tertiary ? "c4" : "hn", tertiary ? 1 : 28}, {"c3", 1}},
             {{0, 1, 1}, {1, 2, 2}, {1, 3, 1}, {3, 4, 1}, {3, 5, 1}}};
  return m;
}
const Molecule kEthene = {{{"c1", 2}, {"c2", 2}, {"h11", 5}, {"h21", 5}}, {{0, 1, 2}, {0, 2, 1}, {1, 3, 1}}};
const Molecule kImine = {{{"c1", 3}, {"n1", 9}, {"h1", 5}, {"hn", 27}}, {{0, 1, 2}, {0, 2, 1}, {1, 3, 1}}};
const Molecule kEthyne = {{{"c1", 4}, {"c2", 4}, {"h1", 5}, {"h2", 5}}, {{0, 1, 3}, {0, 2, 1}, {1, 3, 1}}};
const Molecule kSulfonamide = {{{"s1", 18}, {"n1", 43}, {"o1", 32}, {"hn", 28}}, {{0, 1, 1}, {0, 2, 1}, {1, 3, 1}}};

class WrLibTypeTest : public WrLibTest {
protected:
  std::vector<S_AT*> make(const Molecule& m) {
    std::vector<const char*> names;
    for (const TypedAtom& a : m.atoms) names.push_back(a.name);
    S_OB* ob = seltree::addObject("t", 1, {seltree::Mol{"m", {seltree::Res{"lig", 1, names, 1}}}});
    std::vector<S_AT*> atoms;
    for (size_t i = 0; i < m.atoms.size(); i++) {
      S_AT* a = seltree::atomAt(ob, static_cast<int>(i));
      int code = MMFFtoCD(m.atoms[i].type);
      EXPECT_GT(code, 0) << m.atoms[i].type;
      a->code = &sh->atomCodes[code];
      atoms.push_back(a);
    }
    for (const Bond3& b : m.bonds) seltree::bond(atoms[static_cast<size_t>(b.a)], atoms[static_cast<size_t>(b.b)], b.code);
    return atoms;
  }
  S_AT* dummy() {
    dummies.push_back(S_AT{});
    dummies.back().code = &sh->atomCodes[300];
    return &dummies.back();
  }
  std::deque<S_AT> dummies;
};

struct TorsionCase {
  const char* label;
  Molecule molecule;
  int a, b, c, d;  // atom indices; d -1: a dummy atom
  char mark;       // b's mark
  int type;
  char flag, letter;
};

TEST_F(WrLibTypeTest, OwnTorsionsAreTypedByTheChemicalRules) {
  const TorsionCase cases[] = {
      {"methyl", kEthane, 5, 1, 0, 2, '+', 9, '+', 't'},
      {"methyl against a dummy", kEthane, 5, 1, 0, -1, '+', 9, 'V', 't'},
      {"ammonium", kMethylammonium, 2, 0, 1, 5, '+', 8, '+', 't'},
      {"trifluoromethyl", kTrifluoroethane, 2, 0, 1, 5, '+', 9, '+', 't'},
      {"benzyl", ethylbenzene(false), 1, 0, 11, 12, '+', 17, '+', 't'},
      {"benzyl with an ortho methyl", ethylbenzene(true), 1, 0, 11, 12, '+', 0, '+', 't'},
      {"H-N-C=O", amide(false, false), 4, 3, 1, 2, '+', 3, '+', 't'},
      {"C-N-C-C", amide(false, false), 5, 3, 1, 0, '+', 3, '+', 't'},
      {"H-N-C-C", amide(false, false), 4, 3, 1, 0, '+', 45, '+', 't'},
      {"C-N-C=O", amide(false, false), 5, 3, 1, 2, '+', 45, '+', 't'},
      {"O=C-N-H", amide(false, false), 2, 1, 3, 4, '+', 3, '+', 't'},
      {"tertiary amide", amide(true, false), 5, 3, 1, 2, '+', 24, '+', 't'},
      {"formamide", amide(false, true), 4, 3, 1, 2, '+', 24, '+', 't'},
      {"double bond", kEthene, 3, 1, 0, 2, '+', 49, 'D', 't'},
      {"double bond in a ring", kEthene, 3, 1, 0, 2, 'R', 49, 'R', 'r'},
      {"imine hydrogen", kImine, 3, 1, 0, 2, 'Q', 16, '+', 't'},
      {"triple bond", kEthyne, 3, 1, 0, 2, '+', 54, 'T', 't'},
      {"aromatic bond", ethylbenzene(false), 2, 1, 0, 11, 'Q', 0, 'Q', 't'},
      {"single bond in a ring", kEthane, 5, 1, 0, 2, 'R', 9, 'R', 'r'},
  };
  for (const TorsionCase& t : cases) {
    std::vector<S_AT*> m = make(t.molecule);
    auto at = [&](int i) { return i < 0 ? dummy() : m[static_cast<size_t>(i)]; };
    char flag = t.mark, letter = 't';
    EXPECT_EQ(wrlib::torsionType(at(t.a), at(t.b), at(t.c), at(t.d), &flag, &letter), t.type) << t.label;
    EXPECT_EQ(flag, t.flag) << t.label;
    EXPECT_EQ(letter, t.letter) << t.label;
  }
}

TEST_F(WrLibTypeTest, TorsionsOnVirtualAtomsHaveNoType) {
  std::vector<S_AT*> m = make(kEthane);
  char flag = '+', letter = 't';
  EXPECT_EQ(wrlib::torsionType(m[5], dummy(), dummy(), dummy(), &flag, &letter), 0);
  EXPECT_EQ(flag, '+');  // b virtual: no V
  EXPECT_EQ(wrlib::torsionType(m[5], m[1], dummy(), dummy(), &flag, &letter), 0);
  EXPECT_EQ(flag, 'V');
}

TEST_F(WrLibTypeTest, AngleAndPhaseTypes) {
  std::vector<S_AT*> ethene = make(kEthene);
  std::vector<S_AT*> ethane = make(kEthane);
  EXPECT_EQ(wrlib::angleType(ethene[3], ethene[1], ethene[0]), 2);  // conjugating centre
  EXPECT_EQ(wrlib::angleType(ethane[5], ethane[1], ethane[0]), 1);
  std::vector<S_AT*> s = make(kSulfonamide);
  struct PhaseCase {
    S_AT *a, *b, *master;
    int type;
  };
  S_AT* other = make(kEthane)[1];
  other->code = &sh->atomCodes[214];
  const PhaseCase cases[] = {
      {s[0], s[1], s[0], 92},            // on a sulfonamide nitrogen
      {s[3], s[1], s[0], 91},            // a hydrogen
      {s[0], s[1], s[3], 91},            // a hydrogen master
      {ethane[6], other, ethane[5], 93},  // atom code 214
      {ethane[6], ethane[1], ethane[5], 0},
  };
  for (const PhaseCase& c : cases) EXPECT_EQ(wrlib::phaseType(c.a, c.b, c.master), c.type) << c.a->name << " " << c.b->name;
}

// ---- branch order ---------------------------------------------------------------------------

TEST(WrLibNames, GreekPositionKeys) {
  const char* ordered[] = {"ca", "cb", "cg", "cd", "ce", "cz", "ch", "cx", "c1"};
  for (size_t i = 0; i + 1 < sizeof ordered / sizeof *ordered; i++)
    EXPECT_LT(TrGreek2int(ordered[i]), TrGreek2int(ordered[i + 1])) << ordered[i] << " " << ordered[i + 1];
  EXPECT_GT(TrGreek2int("cg1"), TrGreek2int("cb2"));
  EXPECT_LT(TrGreek2int("cg1"), TrGreek2int("cd"));
  EXPECT_EQ(TrGreek2int("n"), 0);
  EXPECT_EQ(TrGreek2int(""), 0);
  EXPECT_EQ(TrGreek2int("ca"), 'a' * 65536);
  EXPECT_EQ(TrGreek2int("c1"), '1' * 65536 + 8388608);
  EXPECT_EQ(TrGreek2int("cd12"), 'd' * 65536 + '1' * 256 + '2');
}

class WrLibTreeTest : public WrLibTypeTest {
protected:
  // x hangs on p and carries the branches named; each branch atom may
  // have a tail atom (the exit atom, or a ring partner).
  void makeTree(int klass, const std::vector<const char*>& branches) {
    std::vector<const char*> names = {"p", "x"};
    for (const char* b : branches) names.push_back(b);
    names.push_back("tail");
    ob = seltree::addObject("t", 1, {seltree::Mol{"m", {seltree::Res{"lig", 1, names, klass}}}});
    for (size_t i = 0; i < names.size(); i++) atoms.push_back(seltree::atomAt(ob, static_cast<int>(i)));
    x = atoms[1];
    seltree::bond(x, atoms[0], 1);
    for (size_t i = 0; i < branches.size(); i++) seltree::bond(x, atoms[i + 2], static_cast<unsigned>(i + 2));
    w.msat = 1;
    for (S_AT* a : atoms) w.at(a) = wrlib::Work{};
    w.at(x).parent = atoms[0];
    w.patii = atoms[0];
  }
  std::vector<std::string> order() const {
    std::vector<std::string> v;
    for (int k = 0; x->nb[k]; k++) v.push_back(x->nb[k]->name);
    return v;
  }
  S_OB* ob = nullptr;
  S_AT* x = nullptr;
  std::vector<S_AT*> atoms;
  wrlib::Writer w;
};

TEST_F(WrLibTreeTest, LighterBranchesComeFirstWithTheirCodes) {
  struct StereoCase {
    unsigned before, after;
  };
  const StereoCase cases[] = {{0, 0}, {1, 5}, {2, 6}, {3, 3}, {5, 1}};
  for (const StereoCase& c : cases) {
    atoms.clear();
    w = wrlib::Writer{};
    makeTree(0, {"cb", "ca"});
    x->stereo = c.before;
    wrlib::growTree(w, x);
    EXPECT_EQ(order(), (std::vector<std::string>{"p", "ca", "cb"}));
    // The codes moved with their atoms: cb had 2, ca 3.
    EXPECT_EQ(bondNibble(x->bondCodes, 1), 3u);
    EXPECT_EQ(bondNibble(x->bondCodes, 2), 2u);
    EXPECT_EQ(x->stereo, c.after) << c.before;
  }
}

TEST_F(WrLibTreeTest, TheExitBranchComesLastAndCarriesTheOwnTorsion) {
  for (unsigned long long flags : {0ULL, static_cast<unsigned long long>(KF_tree)}) {
    atoms.clear();
    w = wrlib::Writer{};
    w.flags = flags;
    makeTree(0, {"ca", "cb"});
    // The exit atom hangs on ca, the lighter branch.
    S_AT* tail = atoms.back();
    seltree::bond(atoms[2], tail, 1);
    w.patou = tail;
    wrlib::growTree(w, x);
    wrlib::enumTree(w, x);
    if (flags & KF_tree) {
      // By weight only: the first pass's order stays.
      EXPECT_EQ(order(), (std::vector<std::string>{"p", "ca", "cb"}));
      EXPECT_EQ(w.at(x).master, atoms[3]);
    } else {
      EXPECT_EQ(order(), (std::vector<std::string>{"p", "cb", "ca"}));
      EXPECT_EQ(w.at(x).master, atoms[2]);
      EXPECT_EQ(w.number(tail), 4);  // x, cb, ca, tail: numbered last
    }
    EXPECT_EQ(w.ii, 4);
  }
}

TEST_F(WrLibTreeTest, AnAtomReachedTwiceClosesARing) {
  makeTree(1, {"c1", "c2"});
  seltree::bond(atoms[2], atoms[3], 1);  // c1-c2: a ring x, c1, c2
  wrlib::growTree(w, x);
  wrlib::enumTree(w, x);
  EXPECT_EQ(w.ii, 3);
  EXPECT_EQ(w.number(x), 1);
  EXPECT_EQ(w.number(atoms[2]), 2);
  EXPECT_EQ(w.number(atoms[3]), 3);
  EXPECT_EQ(w.parent(atoms[3]), atoms[2]);
  // c2 is a closure of x (x's entry 2) and x one of c2 (c2's entry 0);
  // c1 has none.
  EXPECT_EQ(w.at(x).closures, 1u << 2);
  EXPECT_EQ(w.at(atoms[3]).closures, 1u << 0);
  EXPECT_EQ(w.at(atoms[2]).closures, 0u);
}

TEST_F(WrLibTreeTest, BranchWeights) {
  makeTree(1, {"c10", "c2", "h1"});
  // Class 1: the characters as a number.
  EXPECT_EQ(clbrwt(atoms[2], 0), ('c' << 24) + ('1' << 16) + ('0' << 8));
  EXPECT_LT(clbrwt(atoms[2], 0), clbrwt(atoms[3], 0));
  EXPECT_EQ(clbrwt(atoms[2], KF_tree), 500 + clbrwt(atoms[2], 0));
  EXPECT_EQ(isSmilesRingClosure(atoms[2], atoms[3]), 0);
  atoms.clear();
  w = wrlib::Writer{};
  makeTree(0, {"cb", "ca"});
  EXPECT_EQ(clbrwt(atoms[2], 0), TrGreek2int("cb"));
  atoms[2]->stereo = 2;
  EXPECT_EQ(clbrwt(atoms[2], 0), TrGreek2int("cb") + 1000000);
}

}  // namespace wrlib_test

namespace wrlib_test {

// ---- entry, exit and base atoms ---------------------------------------------------------------

// Valine 5 of ubiquitin under a private amino-acid type: the class rules
// take n as the entry atom and c as the exit, the previous residue's c and
// ca before it, the next residue's n after it.
TEST_F(WrLibTest, AnAminoAcidHangsOnItsNeighbours) {
  readUbiquitin();
  S_OB* ob = sh->firstObject;
  S_RE* val = nullptr;
  for (S_RE* re = ob->firstMol->firstRes; re; re = re->next)
    if (re->number == 5) val = re;
  ASSERT_NE(val, nullptr);
  ASSERT_STREQ(val->name, "val");
  S_RETY* own = copyRety(val->rety);
  ASSERT_NE(own, nullptr);
  own->next = val->ml->ownTypes;
  val->ml->ownTypes = own;
  val->rety = own;
  setLogical("l_bug", 1);
  setLogical("l_info", 1);
  ASSERT_EQ(write(val), 1) << reported;
  setLogical("l_bug", 0);
  auto atom = [](S_RE* re, const char* name) {
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
      if (!std::strcmp(a->name, name)) return a;
    return static_cast<S_AT*>(nullptr);
  };
  S_RE* phe = nullptr;
  for (S_RE* re = ob->firstMol->firstRes; re && re != val; re = re->next) phe = re;
  const std::pair<int, S_AT*> bases[] = {{0, atom(val, "n")},   {1, atom(phe, "c")}, {2, atom(phe, "ca")},
                                         {3, atom(phe, "cb")},  // n sits at position 3 already: its neighbour
                                         {4, atom(val, "c")},   {5, atom(val->next, "n")}};
  for (const auto& b : bases) {
    ASSERT_NE(b.second, nullptr) << b.first;
    std::string line = " baseAtom_" + std::to_string(b.first) + "> " + atst(b.second) + "\n";
    EXPECT_NE(printed.find(line), std::string::npos) << line << printed;
  }
  EXPECT_NE(printed.find(" Info> Amino residue type `val' of 7 atoms appended to a temporary library\n"), std::string::npos)
      << printed;
  std::vector<AtomFields> f = atomFields(records(own));
  ASSERT_EQ(f.size(), 7u);
  EXPECT_EQ(f[0].name, "n");
  EXPECT_EQ(f[0].parent, 0);
  EXPECT_EQ(f[0].torsion, "tn");
  EXPECT_EQ(f[0].flag, '+');  // measured against real atoms: no V
  // The exit atom ends the entry's numbering of its branch; its child o
  // takes a phase angle against the next residue's n.
  int exitNumber = 0;
  for (const AtomFields& a : f) {
    if (a.name == "c") exitNumber = a.number;
    if (a.name == "o") {
      EXPECT_EQ(a.torsion, "fo");
      EXPECT_EQ(a.flag, '.');
    }
  }
  char lwat[16];
  std::snprintf(lwat, sizeof lwat, "lwat%5d", exitNumber);
  bool found = false;
  for (const std::string& r : records(own)) found = found || r == lwat;
  EXPECT_TRUE(found) << lwat;
  // n's variables are measured against the previous residue's atoms, so
  // that the residue continues the chain where it was.
  double bond = 0, angle = 0, torsion = 0;
  ASSERT_EQ(cotoad(atom(phe, "cb"), atom(phe, "ca"), atom(phe, "c"), atom(val, "n"), &bond, &angle, &torsion), 1);
  EXPECT_NEAR(f[0].bond, bond, 1e-3);
  EXPECT_NEAR(f[0].angle, angle * 180 / M_PI, 1e-3);
  EXPECT_NEAR(f[0].value, torsion * 180 / M_PI, 1e-3);
}

struct EntryCase {
  const char* label;
  int preferred;      // the preferred slot's atom, -1 none
  int root;           // -1 none
  const char* entry;  // the entry atom's name
  bool warned;
};

// A branched molecule of one residue: c1-c2(-c3)-c4-o5-c7, c2-n6.
TEST_F(WrLibTest, TheEntryAtomByScoreRootAndPreference) {
  const int preferredSlot = 9;
  const EntryCase cases[] = {
      {"lowest score, first of equals", -1, -1, "c1", false},
      {"outside the preferred slot 1.5 more", 4, -1, "o5", false},
      {"a root with one bond", -1, 5, "n6", false},
      {"a root's first neighbour with one bond", -1, 1, "c1", false},
      {"a root without such a neighbour", -1, 3, "c1", true},  // c4: c2 and o5 have two bonds
  };
  int k = 0;
  for (const EntryCase& c : cases) {
    std::string name = "branch" + std::to_string(k++);
    S_OB* ob = molecule(name.c_str(), mol2Text(name.c_str(),
                                               {{"C1", "C.3", 0, 0, 0},
                                                {"C2", "C.3", 1.5, 0.2, 0},
                                                {"C3", "C.3", 2.0, -1.2, 0.3},
                                                {"C4", "C.3", 2.2, 1.5, 0.1},
                                                {"O5", "O.3", 3.6, 1.6, -0.2},
                                                {"N6", "N.3", 1.9, 0.4, 1.4},
                                                {"C7", "C.3", 4.1, 2.9, -0.3}},
                                               {{1, 2, "1"}, {2, 3, "1"}, {2, 4, "1"}, {4, 5, "1"}, {2, 6, "1"}, {5, 7, "1"}}));
    ASSERT_NE(ob, nullptr);
    S_RE* re = ob->firstMol->firstRes;
    std::vector<S_AT*> atoms;
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) atoms.push_back(a);
    if (c.preferred >= 0) atoms[static_cast<size_t>(c.preferred)]->selMask |= 1u << preferredSlot;
    setLogical("l_warn", 1);
    ASSERT_EQ(write(re, 0, c.root >= 0 ? atoms[static_cast<size_t>(c.root)] : nullptr, c.preferred >= 0 ? preferredSlot : 0), 1)
        << c.label << reported;
    setLogical("l_warn", 0);
    std::vector<AtomFields> f = atomFields(records(re->rety));
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f[0].name, c.entry) << c.label;
    std::string warning = c.root >= 0 ? std::string("cannot use first atom the smiles '") +
                                            atst(atoms[static_cast<size_t>(c.root)]) + "' as a root\n"
                                      : "";
    EXPECT_EQ(reported, c.warned ? warning : "") << c.label;
    for (S_AT* a : atoms) a->selMask &= ~(1u << kSlot);
    re->selMask = re->ml->selMask = ob->selMask = 0;
  }
}

}  // namespace wrlib_test

namespace wrlib_test {

struct ClassCase {
  const char* label;
  int klass;
  std::vector<const char*> atoms;   // residue 1; residue 2 holds "n2"
  std::vector<std::pair<int, int>> bonds;  // indices; 99 stands for n2
  const char* entry;
  const char* exit;                 // null: not the class rule's
};

TEST_F(WrLibTest, ClassRulesChooseTheEntryAndExitAtoms) {
  const ClassCase cases[] = {
      {"amino acid", 0, {"ca", "n", "c", "o", "hn"}, {{1, 0}, {0, 2}, {2, 3}, {1, 4}, {2, 99}}, "n", "c"},
      // A terminal carboxyl carbon (ca, o and oxt of its residue first) is
      // no exit.
      {"carboxyl", 0, {"ca", "n", "c", "o", "oxt"}, {{1, 0}, {0, 2}, {2, 3}, {2, 4}, {3, 99}}, "n", nullptr},
      {"nucleotide", 2, {"c5*", "p", "o5*", "o3*", "o1p"}, {{1, 2}, {2, 0}, {0, 3}, {1, 4}, {3, 99}}, "p", "o3*"},
  };
  int k = 0;
  for (const ClassCase& c : cases) {
    std::string name = "cls" + std::to_string(k++);
    S_OB* ob = seltree::addObject(name.c_str(), 1, {seltree::Mol{"m", {seltree::Res{"aaa", 1, c.atoms, 1},
                                                                      seltree::Res{"bbb", 2, {"n2"}, 1}}}});
    S_RE* re = ob->firstMol->firstRes;
    std::vector<S_AT*> atoms;
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) atoms.push_back(a);
    S_AT* n2 = residueAtoms(re->next);
    for (size_t i = 0; i < atoms.size(); i++) {
      atoms[i]->x = 1.4 * static_cast<double>(i);
      atoms[i]->y = i % 2 ? 0.9 : 0;
      atoms[i]->z = 0.1 * static_cast<double>(i * i);
    }
    n2->x = 3, n2->y = 3, n2->z = 3;
    for (const auto& b : c.bonds) seltree::bond(atoms[static_cast<size_t>(b.first)], b.second == 99 ? n2 : atoms[static_cast<size_t>(b.second)], 1);
    S_RETY* own = NEW0(S_RETY);
    ASSERT_NE(own, nullptr);
    own->classIndex = c.klass;
    std::strcpy(own->name, "aaa");
    own->entry = -1;
    own->next = re->ml->ownTypes;
    re->ml->ownTypes = own;
    re->rety = own;
    ASSERT_EQ(write(re), 1) << c.label << reported;
    std::vector<AtomFields> f = atomFields(records(own));
    ASSERT_EQ(f.size(), atoms.size()) << c.label;
    EXPECT_EQ(f[0].name, c.entry) << c.label;
    EXPECT_EQ(f[0].parent, 0) << c.label;
    int lwat = 0, ruled = 0;
    for (const std::string& r : records(own))
      if (!r.compare(0, 5, "lwat ")) lwat = std::atoi(r.c_str() + 4);
    for (const AtomFields& a : f)
      if (a.name == (c.exit ? c.exit : "c")) ruled = a.number;
    if (c.exit) {
      EXPECT_EQ(lwat, ruled) << c.label;
    } else {
      EXPECT_NE(lwat, ruled) << c.label;
    }
    for (S_AT* a : atoms) a->selMask &= ~(1u << kSlot);
    re->selMask = re->ml->selMask = ob->selMask = 0;
  }
}

}  // namespace wrlib_test

namespace wrlib_test {

struct JoinCase {
  const char* label;
  std::vector<std::array<double, 3>> xyz;  // atoms a0, a1, ... of one residue
  std::vector<std::pair<int, int>> bonds;
  std::vector<std::string> order;          // the entry's atoms in numbering order
  std::vector<std::string> warnings;       // "351 x,y" or "352 x,y" in turn
};

// Pieces join nearest first; a hinge avoids atoms near the dummy atoms.
TEST_F(WrLibTest, PiecesJoinNearestFirstAndHingesAvoidTheDummies) {
  const JoinCase cases[] = {
      {"a chain of pieces",
       {{0, 0, 0}, {0, 1.5, 0}, {0, 5, 0}, {0, 3, 0}},
       {},
       {"a0", "a1", "a3", "va2", "a2"},
       {"351 a1,a0", "351 a3,a1", "352 a2,a3"}},
      {"a hinge on the atom farthest from the dummies",
       {{0, 0, 0}, {1.5, 0, 0}, {2.0, 1.4, 0}, {-2.5, 0, 0}},
       {{0, 1}, {1, 2}},
       {"a0", "a1", "a2", "va3", "a3"},
       {"352 a3,a2"}},
  };
  int k = 0;
  for (const JoinCase& c : cases) {
    std::vector<const char*> names;
    static const char* const all[] = {"a0", "a1", "a2", "a3", "a4", "a5"};
    for (size_t i = 0; i < c.xyz.size(); i++) names.push_back(all[i]);
    std::string name = "join" + std::to_string(k++);
    S_OB* ob = seltree::addObject(name.c_str(), 1, {seltree::Mol{"m", {seltree::Res{"lig", 1, names, 1}}}});
    S_RE* re = ob->firstMol->firstRes;
    std::vector<S_AT*> atoms;
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) atoms.push_back(a);
    for (size_t i = 0; i < atoms.size(); i++) atoms[i]->x = c.xyz[i][0], atoms[i]->y = c.xyz[i][1], atoms[i]->z = c.xyz[i][2];
    for (const auto& b : c.bonds) seltree::bond(atoms[static_cast<size_t>(b.first)], atoms[static_cast<size_t>(b.second)], 1);
    setLogical("l_warn", 1);
    ASSERT_EQ(write(re), 1) << c.label << reported;
    setLogical("l_warn", 0);
    std::vector<std::string> order;
    for (const AtomFields& f : atomFields(records(re->rety))) order.push_back(f.name);
    EXPECT_EQ(order, c.order) << c.label;
    std::vector<std::string> warnings;
    for (size_t at = 0; (at = reported.find(" Warning> [35", at)) != std::string::npos; at++) {
      std::string number = reported.substr(at + 11, 3);
      size_t between = reported.find("between ", at) + 8;
      size_t comma = reported.find(',', between);
      size_t end = reported.find_first_of(" \n", comma);
      std::string x = reported.substr(between, comma - between);
      x = x.substr(x.rfind('/') + 1);
      warnings.push_back(number + " " + x + "," + reported.substr(comma + 1, end - comma - 1));
    }
    EXPECT_EQ(warnings, c.warnings) << c.label << reported;
    for (S_AT* a : atoms) a->selMask &= ~(1u << kSlot);
    re->selMask = re->ml->selMask = ob->selMask = 0;
  }
}

}  // namespace wrlib_test
