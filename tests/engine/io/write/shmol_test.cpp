// Tests of the molfile/SD and MOL2 writers: real ligands written and read
// back by RDKit (atoms, bonds, orders, charges, coordinates, SD items), the
// exact lines of a small object (charge codes and lines, bond types, the
// score items of a comment, the cell), virtual atoms left out and out of
// the slot, the MOL2 molecule types, and the refusal of records whose
// counts do not fit the molfile's three columns.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/read/atomnames.h"
#include "engine/io/read/rdobjskel.h"
#include "engine/io/read/rdpdb.h"
#include "engine/io/write/shmol.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interrupt.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"
#include "tests/engine/wordline.h"

namespace shmol_test {

using wordline::kw;

struct Data {
  const char* path;
  const char* package;
};
const Data kLig1hpv = {"/usr/share/doc/pdb2pqr/examples/ligands/LIG_1HPV.mol2", "pdb2pqr-doc"};
const Data kSmall03 = {"/usr/share/pymol/test/dat/small03.mol2", "pymol-data"};
const Data kCdk2 = {"/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf", "rdkit-data"};
const Data k4jsv = {"/usr/lib/python3/dist-packages/pdbfixer/tests/data/4JSV.pdb", "python3-pdbfixer"};

// Fails the test, naming the package, when the file is missing.
#define REQUIRE_DATA(d) \
  ASSERT_EQ(access((d).path, R_OK), 0) << (d).path << " is missing: scripts/setup installs it with " << (d).package

// What RDKit reads from a molfile/SD ("sdf") or MOL2 ("mol2") file: per
// molecule a line "atoms bonds", then per atom "symbol charge x y z", per
// bond "i j order", per SD item "<name>=value"; "ERROR" when it reads none.
const char* kRdkit = R"(
import sys
from rdkit import Chem
kind, path = sys.argv[1], sys.argv[2]
if kind == "sdf":
    mols = list(Chem.SDMolSupplier(path, sanitize=False, removeHs=False))
else:
    mols = [Chem.MolFromMol2File(path, sanitize=False, removeHs=False)]
if not mols or any(m is None for m in mols):
    print("ERROR")
for m in mols:
    if m is None:
        continue
    print(m.GetNumAtoms(), m.GetNumBonds())
    c = m.GetConformer()
    for a in m.GetAtoms():
        p = c.GetAtomPosition(a.GetIdx())
        print(a.GetSymbol(), a.GetFormalCharge(), "%.4f %.4f %.4f" % (p.x, p.y, p.z))
    bonds = sorted((min(b.GetBeginAtomIdx(), b.GetEndAtomIdx()) + 1, max(b.GetBeginAtomIdx(), b.GetEndAtomIdx()) + 1,
                    b.GetBondTypeAsDouble()) for b in m.GetBonds())
    for b in bonds:
        print(*b)
    if kind == "sdf":
        for k in m.GetPropNames():
            print("<%s>=%s" % (k, m.GetProp(k)))
)";

class ShMolTest : public testscript::ScriptTest, protected wordline::WordLine {
protected:
  void TearDown() override {
    if (sh) sh->command = nullptr;
    testscript::ScriptTest::TearDown();
  }
  // RDKit's reading of text (kind "sdf" or "mol2").
  std::string rdkit(const std::string& text, const char* kind) {
    std::string file = home + "/rd." + kind, script = home + "/rd.py";
    testshell::writeFile(file, text);
    testshell::writeFile(script, kRdkit);
    std::string errors;
    std::string got = testshell::runIn(home, std::string("/usr/bin/python3 rd.py ") + kind + " " + file, &errors);
    if (errors.find("ModuleNotFoundError") != std::string::npos)
      ADD_FAILURE() << "RDKit is missing: scripts/setup installs it with python3-rdkit";
    else if (got.empty())
      ADD_FAILURE() << "RDKit read nothing: " << errors;
    return got;
  }
  std::string mol(int slot, const char* name = "", const S_VASTAY* items = nullptr, unsigned long long flags = 0) {
    testshell::drain(out);
    errors = testshell::errorsOf([&] { result = shMol(slot, name, items, flags); });
    testshell::drain(err);
    return testshell::drain(out);
  }
  std::string mol2(int slot, const std::vector<int>& keywords = {}) {
    testshell::drain(out);
    std::vector<wordline::Tok> words;
    for (int k : keywords) words.push_back(kw(k));
    build(cm_show, words);
    errors = testshell::errorsOf([&] { result = shMol2(slot); });
    sh->command = nullptr;
    testshell::drain(err);
    return testshell::drain(out);
  }
  void readMol2(const char* path) {
    run(("read mol2 \"" + std::string(path) + "\"\n").c_str());
    ASSERT_NE(sh->cuob, nullptr) << reported;
  }
  int result = 0;
  std::string errors;
};

// One atom of an object built here: name, SYBYL type, position, formal
// charge in twelfths.
struct AtomSpec {
  std::string name;
  const char* type;
  double x, y, z;
  int charge12 = 0;
};
struct BondSpec {
  int i, j, code;  // 0-based atoms
};

// An object of one residue as the structure readers make it.
S_OB* makeObject(const char* name, const std::vector<AtomSpec>& atoms, const std::vector<BondSpec>& bonds) {
  S_READSKEL s;
  if (!mkReadSkeleton(&s, name, name, nullptr, static_cast<int>(atoms.size()), static_cast<int>(bonds.size())))
    return nullptr;
  for (size_t k = 0; k < atoms.size(); k++) {
    S_AT* a = s.atoms + k;
    std::snprintf(a->name, sizeof a->name, "%s", atoms[k].name.c_str());
    a->x = atoms[k].x;
    a->y = atoms[k].y;
    a->z = atoms[k].z;
    a->code = mol2_atcd(atoms[k].type);
    a->fcharge12 = static_cast<signed char>(atoms[k].charge12);
  }
  for (const BondSpec& b : bonds) skelAddBond(&s, b.i, b.j, b.code);
  endReadObject(s.ob, true, false, "test");
  return s.ob;
}

// The first record of a molfile/SD text as atoms and bonds (our own names:
// symbol and number; charges of the atom block and of "M  CHG").
void parseMolfile(const std::string& text, std::vector<AtomSpec>* atoms, std::vector<BondSpec>* bonds) {
  std::istringstream in(text);
  std::string l;
  for (int k = 0; k < 3; k++) std::getline(in, l);
  std::getline(in, l);
  int na = std::atoi(l.substr(0, 3).c_str()), nb = std::atoi(l.substr(3, 3).c_str());
  for (int k = 0; k < na && std::getline(in, l); k++) {
    AtomSpec a;
    std::istringstream f(l);
    std::string symbol;
    f >> a.x >> a.y >> a.z >> symbol;
    a.name = symbol + std::to_string(k + 1);
    static const char* const kTypes[][2] = {{"C", "C.3"}, {"N", "N.3"}, {"O", "O.3"}, {"S", "S.3"},
                                            {"H", "H"},   {"F", "F"},   {"Cl", "Cl"}, {"Br", "Br"}};
    a.type = "C.3";
    for (const auto& t : kTypes)
      if (symbol == t[0]) a.type = t[1];
    atoms->push_back(a);
  }
  for (int k = 0; k < nb && std::getline(in, l); k++) {
    int i = std::atoi(l.substr(0, 3).c_str()), j = std::atoi(l.substr(3, 3).c_str()),
        t = std::atoi(l.substr(6, 3).c_str());
    bonds->push_back({i - 1, j - 1, t});
  }
  while (std::getline(in, l) && l.compare(0, 6, "M  END")) {
    if (l.compare(0, 6, "M  CHG")) continue;
    int n = std::atoi(l.substr(6, 3).c_str());
    for (int k = 0; k < n; k++) {
      int i = std::atoi(l.substr(9 + 8 * k, 4).c_str()), q = std::atoi(l.substr(13 + 8 * k, 4).c_str());
      (*atoms)[static_cast<size_t>(i - 1)].charge12 = 12 * q;
    }
  }
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) v.push_back(l);
  return v;
}

// ---- read back by RDKit ----

TEST_F(ShMolTest, Mol2LigandsWrittenInBothFormsReadBackByRDKit) {
  struct Case {
    Data data;
    int atoms, bonds;
  } cases[] = {{kLig1hpv, 70, 72}, {kSmall03, 10, 9}};
  for (const Case& c : cases) {
    REQUIRE_DATA(c.data);
    // The file's first molecule, which RDKit reads.
    std::string original = testshell::readFile(c.data.path);
    size_t next = original.find("@<TRIPOS>MOLECULE", original.find("@<TRIPOS>MOLECULE") + 1);
    if (next != std::string::npos) original.resize(next);
    testshell::writeFile(home + "/first.mol2", original);
    readMol2((home + "/first.mol2").c_str());
    std::string want = rdkit(original, "mol2");
    ASSERT_EQ(want.substr(0, want.find('\n')), std::to_string(c.atoms) + " " + std::to_string(c.bonds)) << want;
    std::string written2 = mol2(0);
    EXPECT_EQ(result, 1);
    std::string got2 = rdkit(written2, "mol2");
    // The same atoms at the same places with the same bonds.
    EXPECT_EQ(got2, want) << c.data.path << "\n" << written2;
    std::string written = mol(0);
    EXPECT_EQ(result, 1);
    std::string got = rdkit(written, "sdf");
    EXPECT_EQ(got.substr(0, got.find('\n')), std::to_string(c.atoms) + " " + std::to_string(c.bonds)) << written;
    // Atom lines (symbols, positions) as from the MOL2 file; bond orders
    // differ where MOL2 says aromatic or amide.
    std::vector<std::string> a = lines(got), b = lines(want);
    ASSERT_EQ(a.size(), b.size()) << got;
    for (int k = 1; k <= c.atoms; k++) EXPECT_EQ(a[static_cast<size_t>(k)], b[static_cast<size_t>(k)]) << k;
    sh->command = nullptr;
    run("delete a_*\n");
  }
}

TEST_F(ShMolTest, SdRecordOfCdk2ReadBackByRDKitWithChargesAndItems) {
  REQUIRE_DATA(kCdk2);
  std::string sdf = testshell::readFile(kCdk2.path);
  std::string first = sdf.substr(0, sdf.find("$$$$") + 5);
  std::vector<AtomSpec> atoms;
  std::vector<BondSpec> bonds;
  parseMolfile(first, &atoms, &bonds);
  ASSERT_EQ(atoms.size(), 30u);
  // A charged pair, so that charge lines are written.
  atoms[0].charge12 = 12;
  atoms[1].charge12 = -24;
  S_OB* ob = makeObject("cdk2", atoms, bonds);
  ASSERT_NE(ob, nullptr);
  std::vector<std::string> texts = {"source cdk2.sdf", "empty", "", "rank 1 of 47"};
  std::vector<char*> pt;
  for (std::string& t : texts) pt.push_back(&t[0]);
  S_VASTAY items{};
  items.pt = pt.data();
  items.size = static_cast<int>(pt.size());
  std::string written = mol(0, "ZINC03814457", &items, KF_charge);
  EXPECT_EQ(result, 1) << errors;
  std::string got = rdkit(written, "sdf");
  std::string want = rdkit(first, "sdf");
  // Atoms, charges, coordinates and bond orders as in the file, but for
  // the two charges set here; the items given.
  std::vector<std::string> g = lines(got), w = lines(want);
  ASSERT_GE(g.size(), 1u + 30 + bonds.size()) << got;
  EXPECT_EQ(g[0], "30 31");
  EXPECT_EQ(g[1].substr(0, 4), "C 1 ");
  EXPECT_EQ(g[2].substr(0, 5), "C -2 ");
  for (size_t k = 3; k <= 30 + bonds.size(); k++) EXPECT_EQ(g[k], w[k]) << k;
  EXPECT_NE(got.find("<source>=cdk2.sdf\n"), std::string::npos) << got;
  EXPECT_NE(got.find("<rank>=1 of 47\n"), std::string::npos) << got;
  EXPECT_EQ(got.find("<empty>"), std::string::npos) << got;
  EXPECT_EQ(lines(written)[0], "ZINC03814457");
}

// ---- exact lines ----

TEST_F(ShMolTest, MolfileLinesOfASmallObject) {
  std::vector<AtomSpec> atoms;
  // Nine charged atoms: -1 and +4 among them, and an uncharged chlorine.
  const int charges[] = {-12, 48, 12, 24, 36, -24, -36, 12, 12, 0, 6};
  for (int k = 0; k < 11; k++)
    atoms.push_back({k == 9 ? "Cl10" : "c" + std::to_string(k + 1), "C.3", 1.0 * k, -0.5 * k,
                     0.25, charges[k]});
  S_OB* ob = makeObject("small", atoms, {{0, 1, 0}, {1, 2, 8}, {2, 3, 10}, {3, 4, 4}, {4, 5, 6}, {8, 9, 13}});
  ASSERT_NE(ob, nullptr);
  free(ob->remark);
  ob->remark = strdup("docked pose SCORES> No 3 Nat= 25 mfScore= -7.5 Score= -12.25");
  std::vector<std::string> l = lines(mol(0, "", nullptr, KF_charge));
  ASSERT_GE(l.size(), 4u + 11 + 6 + 3);
  EXPECT_EQ(l[0], "small");
  char program[32];
  std::snprintf(program, sizeof program, "  %-8s", sfwna);
  EXPECT_EQ(l[1].substr(0, 10), program);
  EXPECT_EQ(l[1].substr(20), "3D                              ");
  EXPECT_EQ(l[2], "");
  EXPECT_EQ(l[3], " 11  6                          3 V2000");
  // Charge codes: -1 gives 5, +4 does not fit (0), +1/2 is not whole (0).
  EXPECT_EQ(l[4], "    0.0000   -0.0000    0.2500 C   0  5  0");
  EXPECT_EQ(l[5], "    1.0000   -0.5000    0.2500 C   0  0  0");
  EXPECT_EQ(l[6].substr(30), " C   0  3  0");
  EXPECT_EQ(l[13].substr(30), " Cl  0  0  0");
  EXPECT_EQ(l[14].substr(30), " C   0  0  0");
  // Bond types: 0 any (8), 8 any, 10 kept, 4 aromatic, 6 double, 13 kept.
  std::vector<std::string> bondLines(l.begin() + 15, l.begin() + 21);
  EXPECT_EQ(bondLines, (std::vector<std::string>{"  1  2  8", "  2  3  8", "  3  4 10", "  4  5  4", "  5  6  2",
                                                 "  9 10 13"}));
  EXPECT_EQ(l[21], "M  CHG  8   1  -1   2   4   3   1   4   2   5   3   6  -2   7  -3   8   1");
  EXPECT_EQ(l[22], "M  CHG  1   9   1");
  EXPECT_EQ(l[23], "M  END");
  // The scores in their order, mfScore's value under Score (the first
  // place "Score=" occurs), the text before them as REMARK.
  std::vector<std::string> rest(l.begin() + 24, l.end());
  EXPECT_EQ(rest, (std::vector<std::string>{">  <No>", "3", "", ">  <Nat>", "25", "", ">  <Score>", "-7.5", "",
                                            ">  <mfScore>", "-7.5", "", ">  <REMARK>", "docked pose ", "", "$$$$"}));
  // Without charge lines the property count is 0.
  EXPECT_EQ(lines(mol(0))[3], " 11  6                          0 V2000");
}

TEST_F(ShMolTest, FindValue) {
  struct Case {
    const char* text;
    const char* key;
    bool found;
    const char* value;
  } cases[] = {
      {"Nat= 25 Score=-3", "Nat=", true, "25"},
      {"Nat=\t 25\tx", "Nat=", true, "25"},
      {"Score=-3 mfScore=1", "Score=", true, "-3"},
      {"Nat=", "Nat=", false, ""},
      {"Nat=   ", "Nat=", false, ""},
      {"No 7\nnext", "No ", true, "7"},
      {"nothing", "Nat=", false, ""},
  };
  for (const Case& c : cases) {
    char out[8] = "";
    EXPECT_EQ(findValue(c.text, c.key, out, sizeof out), c.found) << c.text;
    if (c.found) {
      EXPECT_STREQ(out, c.value) << c.text;
    }
  }
  char small[4];
  EXPECT_TRUE(findValue("k=123456", "k=", small, sizeof small));
  EXPECT_STREQ(small, "123");
}

TEST_F(ShMolTest, Mol2LinesOfASmallObject) {
  S_OB* ob = makeObject("lig", {{"c1", "C.ar", 0, 0, 0, 12}, {"n2", "N.am", 1.5, 0, 0}, {"o3", "O.2", 3, 0, 0}},
                   {{0, 1, 4}, {1, 2, 8}});
  ASSERT_NE(ob, nullptr);
  ob->firstMol->firstRes->number = 7;
  std::strcpy(ob->firstMol->firstRes->name, "lig");
  for (S_AT* a = ob->firstMol->firstRes->firstAtom; a; a = a->next) a->charge = 0;
  std::vector<std::string> l = lines(mol2(0, {cm_formal}));
  // The SYBYL type column as the atom codes give it.
  std::vector<std::string> types;
  for (S_AT* a = ob->firstMol->firstRes->firstAtom; a; a = a->next) {
    char t[8];
    std::snprintf(t, sizeof t, "%-4s", mmff2sybyl(a) ? mmff2sybyl(a) : "Du");
    types.push_back(t);
  }
  ASSERT_EQ(types.size(), 3u);
  std::vector<std::string> want = {"",
                                   "@<TRIPOS>MOLECULE",
                                   "lig",
                                   "     3     2     1",
                                   "SMALL       ",
                                   "DICT_CHARGES",
                                   "@<TRIPOS>ATOM",
                                   "    1 C1      0.0000    0.0000    0.0000 " + types[0] + "   1 LIG7       1.0000",
                                   "    2 N2      1.5000    0.0000    0.0000 " + types[1] + "   1 LIG7       0.0000",
                                   "    3 O3      3.0000    0.0000    0.0000 " + types[2] + "   1 LIG7       0.0000",
                                   "@<TRIPOS>BOND",
                                   "    1     1     2 ar",
                                   "    2     2     3 un",
                                   "@<TRIPOS>SUBSTRUCTURE",
                                   "    1   LIG7         1",
                                   ""};
  ASSERT_EQ(l.size(), want.size());
  for (size_t k = 0; k < l.size(); k++) EXPECT_EQ(l[k], want[k]) << k;
  // Partial charges, all 0: no charges.
  EXPECT_EQ(lines(mol2(0))[5], "NO_CHARGES  ");
}


// ---- limits, virtual atoms, molecule types ----

// Atoms c1, c2, ... along x; bonds from each atom to the next `span`.
S_OB* chain(const char* name, int n, int span) {
  std::vector<AtomSpec> atoms;
  std::vector<BondSpec> bonds;
  for (int k = 0; k < n; k++) atoms.push_back({"c" + std::to_string(k % 1000), "C.3", 1.5 * k, 0, 0});
  for (int k = 0; k < n; k++)
    for (int j = k + 1; j <= k + span && j < n; j++) bonds.push_back({k, j, 1});
  return makeObject(name, atoms, bonds);
}

void markAll(S_OB* ob, int slot) {
  uint32_t bit = 1u << slot;
  ob->selMask |= bit;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    ml->selMask |= bit;
    for (S_RE* re = ml->firstRes; re && re->ml == ml; re = re->next) re->selMask |= bit;
  }
  for (S_AT* a = ob->firstMol->firstRes->firstAtom; a; a = a->next) a->selMask |= bit;
}

TEST_F(ShMolTest, CountsAbove999AreRefusedAndNothingOfTheRecordIsWritten) {
  struct Case {
    int atoms, span;
    const char* error;   // null: written
    const char* counts;  // the counts line's first six columns
  } cases[] = {
      {999, 1, nullptr, "999998"},
      {1000, 0, "[2749] a_x has 1000 atoms: a molfile holds at most 999; not written", ""},
      {500, 2, nullptr, "500997"},
      {501, 2, nullptr, "501999"},
      {502, 2, "[2749] a_x has 1001 bonds: a molfile holds at most 999; not written", ""},
  };
  for (const Case& c : cases) {
    S_OB* big = chain("x", c.atoms, c.span);
    ASSERT_NE(big, nullptr);
    std::string text = mol(0);
    if (c.error) {
      EXPECT_EQ(text, "") << c.atoms;
      EXPECT_EQ(result, 0) << c.atoms;
      EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
    } else {
      EXPECT_EQ(result, 1) << c.atoms;
      EXPECT_EQ(errors, "") << c.atoms;
      EXPECT_EQ(lines(text)[3].substr(0, 6), c.counts) << c.atoms;
    }
    run("delete a_*\n");
  }
  // Of two objects the one that fits is written.
  S_OB* small = chain("small", 3, 1);
  S_OB* big = chain("x", 1200, 1);
  markAll(small, 5);
  markAll(big, 5);
  std::string text = mol(5);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(lines(text)[0], "small");
  EXPECT_EQ(text.find("x\n"), std::string::npos);
  EXPECT_NE(errors.find("[2749] a_x has 1200 atoms"), std::string::npos) << errors;
}

TEST_F(ShMolTest, The4JSVEntryIsRefused) {
  REQUIRE_DATA(k4jsv);
  errors = testshell::errorsOf([&] { result = rd_pdb(k4jsv.path, 0, "big", 0, nullptr); });
  ASSERT_EQ(result, 1) << errors;
  EXPECT_EQ(mol(0), "");
  EXPECT_EQ(result, 0);
  EXPECT_NE(errors.find("atoms: a molfile holds at most 999; not written"), std::string::npos) << errors;
}

TEST_F(ShMolTest, VirtualAtomsLeaveTheSlotUnlessAskedFor) {
  S_OB* ob = chain("v", 3, 1);
  ASSERT_NE(ob, nullptr);
  ASSERT_NE(sh->firstVirtualCode, nullptr);
  S_AT* second = ob->firstMol->firstRes->firstAtom->next;
  second->code = sh->firstVirtualCode;
  EXPECT_EQ(lines(mol(0, "", nullptr, KF_virtual))[3].substr(0, 6), "  3  2");
  EXPECT_EQ(second->selMask & 1u, 1u);
  EXPECT_EQ(lines(mol(0))[3].substr(0, 6), "  2  0");
  EXPECT_EQ(second->selMask & 1u, 0u);
  second->selMask |= 1;
  EXPECT_EQ(lines(mol2(0))[3], "     2     0     1");
  EXPECT_EQ(second->selMask & 1u, 0u);
  second->selMask |= 1;
  EXPECT_EQ(lines(mol2(0, {cm_virtual}))[3], "     3     2     1");
}

TEST_F(ShMolTest, Mol2MoleculeTypeAndResidueSubstructures) {
  std::string text;
  int serial = 1;
  for (int num = 1; num <= 3; num++)
    for (const char* n : {" N", " CA", " C"}) {
      char l[100];
      std::snprintf(l, sizeof l, "ATOM  %5d %-4s ALA A%4d    %8.3f%8.3f%8.3f  1.00 10.00\n", serial, n, num,
                    1.2 * serial, 0.0, 0.0);
      text += l;
      serial++;
    }
  testshell::writeFile(home + "/p.pdb", text);
  errors = testshell::errorsOf([&] { result = rd_pdb((home + "/p.pdb").c_str(), 0, "p", 0, nullptr); });
  ASSERT_EQ(result, 1) << errors;
  S_RE* first = sh->cuob->firstMol->firstRes;
  std::vector<std::string> l = lines(mol2(0));
  EXPECT_EQ(l[4], "PROTEIN     ");
  std::vector<std::string> subs(std::find(l.begin(), l.end(), "@<TRIPOS>SUBSTRUCTURE") + 1, l.end() - 1);
  EXPECT_EQ(subs, (std::vector<std::string>{"    1   ALA1         1 RESIDUE           1 A",
                                            "    2   ALA2         4 RESIDUE           1 A",
                                            "    3   ALA3         7 RESIDUE           1 A"}));
  // A first residue that is no amino acid, followed by one that is.
  first->rety = furety("hoh");
  EXPECT_EQ(lines(mol2(0))[4], "PROTEIN     ");
  first->next->rety = furety("hoh");
  EXPECT_EQ(lines(mol2(0))[4], "SMALL       ");
}

}  // namespace shmol_test
