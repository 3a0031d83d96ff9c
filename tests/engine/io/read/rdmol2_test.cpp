// Tests of the MOL2 reader through read mol2 and of the read-object
// skeleton it builds: real ligand files, records and their objects, atom
// names against their codes, bond codes and their placement in the packed
// lists, the split into molecules (salts, bonds listed backwards, empty
// objects), missing sections, CRYSIN cells, and the bad records that delete
// the object being built.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/read/rdmol2.h"
#include "engine/io/read/rdobjskel.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/inbuffer.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace rdmol2_test {

struct Atom {
  const char* name;
  const char* type;
  double x;
};
struct Bond {
  int a, b;
  const char* type;
};

// A MOL2 record; charges "" gives NO_CHARGES and six-field atom lines.
std::string record(const char* name, const std::vector<Atom>& atoms, const std::vector<Bond>& bonds,
                   bool charges = true, bool bondSection = true) {
  char l[200];
  std::string s = "@<TRIPOS>MOLECULE\n" + std::string(name) + "\n";
  std::snprintf(l, sizeof l, "%5d %5d     1     0     0\n", static_cast<int>(atoms.size()),
                static_cast<int>(bonds.size()));
  s += l;
  s += std::string("SMALL\n") + (charges ? "USER_CHARGES\n" : "NO_CHARGES\n") + "****\nA TITLE LINE\n";
  s += "@<TRIPOS>ATOM\n";
  for (size_t k = 0; k < atoms.size(); k++) {
    if (charges)
      std::snprintf(l, sizeof l, "%7d %-8s %9.4f %9.4f %9.4f %-6s 1 LIG %8.4f\n", static_cast<int>(k + 1),
                    atoms[k].name, atoms[k].x, 0.0, 0.0, atoms[k].type, 0.25);
    else
      std::snprintf(l, sizeof l, "%7d %-8s %9.4f %9.4f %9.4f %-6s\n", static_cast<int>(k + 1), atoms[k].name,
                    atoms[k].x, 0.0, 0.0, atoms[k].type);
    s += l;
  }
  if (!bondSection) return s;
  s += "@<TRIPOS>BOND\n";
  for (size_t k = 0; k < bonds.size(); k++) {
    std::snprintf(l, sizeof l, "%6d %5d %5d %s\n", static_cast<int>(k + 1), bonds[k].a, bonds[k].b, bonds[k].type);
    s += l;
  }
  return s;
}

std::string moleculeNames(const S_OB* ob) {
  std::string s;
  for (const S_ML* ml = ob ? ob->firstMol : nullptr; ml; ml = ml->next) {
    int n = 0;
    for (const S_RE* re = ml->firstRes; re; re = re->next)
      for (const S_AT* a = re->firstAtom; a && a->re == re; a = a->next) n++;
    s += std::string(ml->name) + ":" + std::to_string(n) + " ";
  }
  return s;
}

// The bonded atoms of an atom with their codes, as "name/code".
std::string bondsOf(const S_AT* a) {
  std::string s;
  for (int k = 0; a->nb && a->nb[k]; k++)
    s += std::string(a->nb[k]->name) + "/" + std::to_string((a->bondCodes >> (4 * k)) & 15) + " ";
  return s;
}

S_AT* atomNamed(S_OB* ob, const char* name) {
  for (S_ML* ml = ob ? ob->firstMol : nullptr; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next)
        if (!std::strcmp(a->name, name)) return a;
  return nullptr;
}

int objectCount() {
  int n = 0;
  for (S_OB* o = sh->firstObject; o; o = o->next) n++;
  return n;
}

class Mol2Test : public testscript::ScriptTest {
protected:
  // Reads text as a MOL2 file; the number of objects it added.
  int read(const std::string& text, const char* options = "") {
    testshell::writeFile(home + "/t.mol2", text);
    int before = objectCount();
    run(("read mol2 \"" + home + "/t.mol2\" " + options + "\n").c_str());
    return objectCount() - before;
  }
  // Ethane-like chain c1-c2 and a chloride, as a salt.
  std::vector<Atom> salt = {{"C1", "C.3", 0}, {"C2", "C.3", 1.5}, {"N3", "N.4", 3.0}, {"CL", "Cl", 9.0}};
};

TEST_F(Mol2Test, RealLigandFiles) {
  std::string dir = testsource::sourceDir() + "/tests/data/mol2/";
  run(("read mol2 \"" + dir + "LIG_1HPV.mol2\"\n").c_str());
  EXPECT_NE(printed.find(" Info> object  a_lim_478_200_pdb1hpv_1. (lim_478_20..; 1 molecule with 70 atoms) loaded "
                         "from  "),
            std::string::npos)
      << printed << reported;
  S_OB* ob = sh->cuob;
  ASSERT_NE(ob, nullptr);
  int bonds = 0;
  for (S_AT* a = ob->firstMol->firstRes->firstAtom; a; a = a->next)
    for (S_AT** b = a->nb; b && *b; b++) bonds++;
  EXPECT_EQ(bonds, 2 * 72);
  EXPECT_FLOAT_EQ(ob->firstMol->firstRes->firstAtom->charge, 0.0f);  // NO_CHARGES
  EXPECT_DOUBLE_EQ(ob->firstMol->firstRes->firstAtom->x, 11.169);
  EXPECT_EQ(ob->type, 1);
  run(("read mol2 \"" + dir + "LIG_1ABF.mol2\"\n").c_str());
  EXPECT_NE(printed.find("1 molecule with 23 atoms) loaded from  "), std::string::npos) << printed << reported;
}

TEST_F(Mol2Test, RecordsObjectsAndMolecules) {
  // Two records give two objects named after their molecule lines.
  ASSERT_EQ(read(record("FIRST", {{"C1", "C.3", 0}}, {}) + record("SECOND", {{"O1", "O.3", 0}}, {})), 2) << reported;
  EXPECT_STREQ(sh->lastObject->name, "second");
  // A salt: the larger group first, named after the object's first letter.
  ASSERT_EQ(read(record("XSALT", salt, {{1, 2, "1"}, {2, 3, "1"}})), 1) << reported;
  EXPECT_EQ(moleculeNames(sh->cuob), "x1:3 x2:1 ");
  EXPECT_STREQ(sh->cuob->firstMol->next->firstRes->name, "x2");
  EXPECT_EQ(sh->cuob->firstMol->next->firstRes->number, 2);
  // Bonds listed backwards make the same groups.
  ASSERT_EQ(read(record("XBACK", salt, {{3, 2, "1"}, {2, 1, "1"}})), 1);
  EXPECT_EQ(moleculeNames(sh->cuob), "x1:3 x2:1 ");
  // The object's atom chain runs through every molecule.
  int chained = 0;
  for (S_AT* a = sh->cuob->firstMol->firstRes->firstAtom; a; a = a->next) chained++;
  EXPECT_EQ(chained, 4);
  // The chloride first in the file: the larger group still comes first.
  std::vector<Atom> ionFirst = {{"CL", "Cl", 9.0}, {"C1", "C.3", 0}, {"C2", "C.3", 1.5}};
  ASSERT_EQ(read(record("ZION", ionFirst, {{2, 3, "1"}})), 1);
  EXPECT_EQ(moleculeNames(sh->cuob), "z1:2 z2:1 ");
  EXPECT_STREQ(sh->cuob->firstMol->firstRes->firstAtom->name, "c1");
  // One connected structure keeps its names.
  ASSERT_EQ(read(record("ONE", {{"C1", "C.3", 0}, {"C2", "C.3", 1.5}}, {{1, 2, "1"}})), 1);
  EXPECT_EQ(moleculeNames(sh->cuob), "one:2 ");
  // The same name again is made unique; with delete the old object goes.
  std::string one = record("ONE", {{"C1", "C.3", 0}}, {});
  ASSERT_EQ(read(one), 1);
  EXPECT_STREQ(sh->cuob->name, "one_1");
  int before = objectCount();
  EXPECT_EQ(read(one, "delete"), 0);
  EXPECT_EQ(objectCount(), before);
  EXPECT_STREQ(sh->lastObject->name, "one");
  // A record without a name takes the file's.
  ASSERT_EQ(read(record("   ", {{"C1", "C.3", 0}}, {})), 1);
  EXPECT_STREQ(sh->cuob->name, "t");
  EXPECT_NE(reported.find("[408] no compound name provided, using file name (t) instead"), std::string::npos)
      << reported;
}

TEST_F(Mol2Test, BondCodesAndPlacement) {
  struct {
    const char* type;
    int code;
  } cases[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 9}, {"ar", 4}, {"am", 10}, {"du", 1},
               {"nc", 1}, {"un", 0}, {"a", 0},  {"ab", 0}, {"", 0},   {nullptr, 0}};
  for (const auto& c : cases) EXPECT_EQ(mol2BondCode(c.type), c.code) << (c.type ? c.type : "null");
  // The higher atom goes to the end of the lower's list, the lower to the
  // front of the higher's, each with its code.
  std::vector<Atom> atoms = {{"C1", "C.ar", 0}, {"C2", "C.ar", 1.4}, {"N3", "N.am", 2.8}, {"C4", "C.3", 4.2}};
  ASSERT_EQ(read(record("CODES", atoms, {{1, 2, "ar"}, {2, 3, "am"}, {1, 3, "2"}, {3, 4, ""}})), 1) << reported;
  S_OB* ob = sh->cuob;
  EXPECT_EQ(bondsOf(atomNamed(ob, "c1")), "c2/4 n3/2 ");
  EXPECT_EQ(bondsOf(atomNamed(ob, "c2")), "c1/4 n3/10 ");
  EXPECT_EQ(bondsOf(atomNamed(ob, "n3")), "c1/2 c2/10 c4/0 ");
  EXPECT_EQ(bondsOf(atomNamed(ob, "c4")), "n3/0 ");
}

TEST_F(Mol2Test, AtomNamesChargesAndCodes) {
  std::vector<Atom> atoms = {{"CL1", "Cl", 0}, {"BR2", "Br", 2}, {"H1", "C.3", 4}, {"C1", "C.3", 5.5},
                             {"CAAAA", "C.3", 7}};
  ASSERT_EQ(read(record("NAMES", atoms, {{3, 4, "1"}, {4, 5, "1"}})), 1) << reported;
  S_OB* ob = sh->cuob;
  S_AT* cl = atomNamed(ob, "Cl1");
  S_AT* br = atomNamed(ob, "Br2");
  ASSERT_NE(cl, nullptr) << moleculeNames(ob);
  ASSERT_NE(br, nullptr);
  EXPECT_EQ(cl->code->mmffType, 12);
  EXPECT_EQ(br->code->mmffType, 13);
  EXPECT_FLOAT_EQ(cl->charge, 0.25f);
  // H1 typed as a carbon takes the carbon's letter and is selected.
  EXPECT_NE(reported.find("Warning> [4091] mol2 atom name changed to c1 to match atom type. Atom selected in as_out"),
            std::string::npos)
      << reported;
  EXPECT_NE(reported.find("[4093] truncating mol2 atom name caaaa to 4 letters"), std::string::npos) << reported;
  int out = 0, out2 = 0;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_AT* a = ml->firstRes->firstAtom; a && a->re->ml == ml; a = a->next) {
      out += (a->selMask >> 4) & 1;
      out2 += (a->selMask >> 5) & 1;
    }
  EXPECT_EQ(out, 1);
  EXPECT_EQ(out2, 1);
  EXPECT_NE(atomNamed(ob, "caaa"), nullptr);
  // NO_CHARGES reads six fields and leaves the charges at 0.
  ASSERT_EQ(read(record("PLAIN", {{"O1", "O.3", 0}, {"C1", "C.3", 1.4}}, {{1, 2, "1"}}, false)), 1) << reported;
  EXPECT_FLOAT_EQ(sh->cuob->firstMol->firstRes->firstAtom->charge, 0.0f);
  EXPECT_EQ(sh->cuob->firstMol->firstRes->firstAtom->code->mmffType, 6);
}

// The formal charges of the atom-attribute section: a lone ion takes its
// charge as its partial charge too (the file gives no charge column) and
// types as the ion; a bonded atom's partial charge stays; an attribute of
// an atom beyond the record is ignored.
TEST_F(Mol2Test, AttributeChargesMakeLoneIons) {
  std::string text = record("SALT", {{"O1", "O.3", 0}, {"C1", "C.3", 1.4}, {"BR", "Br", 6}}, {{1, 2, "1"}}, false);
  const std::string attributes = "@<TRIPOS>UNITY_ATOM_ATTR\n3 1\ncharge -1\n1 2\ncharge -1\nnote x\n9 1\ncharge 2\n";
  text.insert(text.find("@<TRIPOS>BOND"), attributes);
  ASSERT_EQ(read(text), 1) << reported;
  S_AT* br = atomNamed(sh->cuob, "Br");
  S_AT* o = atomNamed(sh->cuob, "o1");
  ASSERT_NE(br, nullptr) << moleculeNames(sh->cuob);
  ASSERT_NE(o, nullptr) << moleculeNames(sh->cuob);
  EXPECT_EQ(br->fcharge12, -12);
  EXPECT_FLOAT_EQ(br->charge, -1.0f);
  EXPECT_EQ(o->fcharge12, -12);
  EXPECT_FLOAT_EQ(o->charge, 0.0f);
  run("set type mmff a_salt. charge\n");
  EXPECT_EQ(br->code->mmffType, 91);
  EXPECT_FLOAT_EQ(br->charge, -1.0f);
}

TEST_F(Mol2Test, MissingSectionsAndCrystalCells) {
  // No bond section: the library is asked and a warning given.
  EXPECT_EQ(read(record("NOBONDS", {{"C1", "C.3", 0}}, {}, true, false)), 1);
  EXPECT_NE(reported.find("[411] auto-assigning missing bonds in object a_nobonds. (in MOL2-file"), std::string::npos)
      << reported;
  // Fewer bonds than declared.
  std::string few = record("FEW", salt, {{1, 2, "1"}});
  few.replace(few.find("    4     1"), 11, "    4     2");
  EXPECT_EQ(read(few), 1);
  EXPECT_NE(reported.find("[412] BOND count mismatch in object  a_few. (1, less than declared in HEADER=2)"),
            std::string::npos)
      << reported;
  // No molecule header at all.
  EXPECT_EQ(read("just text\nno records\n"), 0);
  EXPECT_NE(reported.find("[413] file  "), std::string::npos) << reported;
  EXPECT_NE(reported.find("doesn't seem to contain MOL2-formatted data (maybe it is not a MOL2-, but a MOL-file)"),
            std::string::npos);
  // CRYSIN after a molecule: 8 and 10 fields.
  std::string one = record("CELL", {{"C1", "C.3", 0}}, {});
  ASSERT_EQ(read(one + "@<TRIPOS>CRYSIN\n   10.0 11.0 12.0 90.0 90.0 90.0 19 1\n"), 1) << reported;
  const S_SY* sy = sh->cuob->symmetry;
  ASSERT_NE(sy, nullptr);
  EXPECT_TRUE(sy->valid);
  EXPECT_EQ(sy->number, 19);
  EXPECT_STREQ(sy->group, "P212121");
  EXPECT_FLOAT_EQ(sy->cell[1], 11.0f);
  EXPECT_NEAR(sy->cell[3], M_PI / 2, 1e-6);
  ASSERT_EQ(read(one + "@<TRIPOS>CRYSIN\n 5 5 5 90 90 90 3 2 2 x\n"), 1);
  EXPECT_STREQ(sh->cuob->symmetry->group, "P112");
  EXPECT_EQ(sh->cuob->symmetry->number, 3);
  ASSERT_EQ(read(one + "@<TRIPOS>CRYSIN\n 5 5 5 90 90 90 3 9\n"), 1);
  EXPECT_NE(reported.find("[407] unknown setting 9 of the group #3 (P121,P2;P112;P211)"), std::string::npos)
      << reported;
  EXPECT_STREQ(sh->cuob->symmetry->group, "P121");
  // A wrong field count ends the read with its message.
  EXPECT_EQ(read(one + "@<TRIPOS>CRYSIN\n 5 5 5 90\n"), 1);  // the molecule before it stays
  EXPECT_NE(reported.find("assertion failed. Wrong number of fields 4 in the crysin record\n"), std::string::npos)
      << reported;
}

TEST_F(Mol2Test, BadRecordsDeleteTheObject) {
  std::string good = record("BAD", salt, {{1, 2, "1"}, {2, 3, "1"}});
  struct {
    std::string from, to;
    const char* error;
  } cases[] = {
      {"      2 C2", "      3 C2", "[3123] ATOM number mismatch in object  a_bad. (#3 after #1)"},
      {"      2 C2       ", "      2 C2 x y z ", "[3121] bad ATOM record in object  a_bad."},
      {"     2     2     3 1", "     2     9     3 1",
       "[3127] out-of-range 2nd atom number in BOND record (HEADER declared 4 atoms)"},
      {"     2     2     3 1", "     2     0     3 1",
       "[3126] out-of-range 1st atom number in BOND record (HEADER declared 4 atoms)"},
      {"     2     2     3 1", "     5     2     3 1", "[3125] BOND number mismatch in object  a_bad. (#5 after #1)"},
      {"     2     2     3 1", "     2     2     3 1\n     3     1     4 1",
       "[3128] BOND count mismatch in object  a_bad. (more than declared in HEADER=2)"},
      {"     2     2     3 1", "  nonsense", "[3124] bad BOND record in object  a_bad."},
  };
  for (const auto& c : cases) {
    std::string text = good;
    size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    EXPECT_EQ(read(text), 0) << c.to;
    EXPECT_NE(reported.find(c.error), std::string::npos) << c.to << "\n" << reported;
    EXPECT_NE(reported.find("[3512] in line "), std::string::npos) << c.to;
  }
  // Counts that the lines left cannot hold are refused before anything is made.
  for (const char* counts : {"99999999     1", "    4 99999999", "   -1     0", "    4"}) {
    std::string text = good;
    const std::string line = "    4     2     1     0     0";
    text.replace(text.find(line), line.size(), counts);
    EXPECT_EQ(read(text), 0) << counts;
    EXPECT_NE(reported.find("[3509] reading atoms/bonds info, line 3 of file"), std::string::npos) << counts << reported;
  }
  EXPECT_EQ(read("@<TRIPOS>MOLECULE\n"), 0);
  EXPECT_NE(reported.find("[3508] reading name of the molecule, line 2"), std::string::npos) << reported;
  EXPECT_EQ(read("@<TRIPOS>MOLECULE\nNAME\n 1 0\nSMALL\nNO_CHARGES\n"), 0);
  EXPECT_NE(reported.find("[3511] no ATOM section"), std::string::npos) << reported;
  // An earlier record's object stays when a later one fails.
  std::string bad = good;
  bad.replace(bad.find("      2 C2"), 10, "      3 C2");
  EXPECT_EQ(read(record("KEPT", {{"C1", "C.3", 0}}, {}) + bad), 1);
  EXPECT_STREQ(sh->lastObject->name, "kept");
}

// A PROTEIN record goes to the residue reader, the SMALL one before it to
// this reader: both become objects.
TEST_F(Mol2Test, ProteinRecordsGoToTheResidueReader) {
  std::string protein = record("PROT", {{"N", "N.am", 0}}, {});
  protein.replace(protein.find("SMALL"), 5, "PROTEIN");
  EXPECT_EQ(read(record("LIG", {{"C1", "C.3", 0}}, {}) + protein), 2) << reported;
  EXPECT_STREQ(sh->lastObject->name, "PROT");
}

TEST_F(Mol2Test, ResidueNamesOfManyMoleculesKeepFourCharacters) {
  std::vector<Atom> atoms;
  for (int k = 0; k < 1001; k++) atoms.push_back({"C1", "C.3", 3.0 * k});
  ASSERT_EQ(read(record("XMANY", atoms, {})), 1) << reported;
  int k = 0;
  const S_ML* ml = sh->cuob->firstMol;
  for (; ml && k < 999; ml = ml->next) k++;
  ASSERT_NE(ml, nullptr);
  EXPECT_STREQ(ml->name, "x1000");
  EXPECT_STREQ(ml->firstRes->name, "x100");
  EXPECT_EQ(ml->firstRes->number, 1000);
  EXPECT_DOUBLE_EQ(ml->firstRes->firstAtom->x, 3.0 * 999);  // equal sizes keep the file's order
}

TEST_F(Mol2Test, AStopRequestEndsTheReadAfterAMolecule) {
  std::string two = record("FIRST", {{"C1", "C.3", 0}}, {}) + record("SECOND", {{"O1", "O.3", 0}}, {});
  ASSERT_NE(bstropen(two.c_str()), nullptr);
  int before = objectCount();
  sh->interruptRequest = 1;
  EXPECT_EQ(rdMol2(nullptr, MOL2_MEMORY), 1);
  EXPECT_EQ(sh->interruptRequest, 0);
  EXPECT_EQ(objectCount(), before + 1);
  EXPECT_STREQ(sh->lastObject->name, "first");
  EXPECT_EQ(sh->gbfibf, nullptr);
}

class SkeletonTest : public testscript::ScriptTest {};

TEST_F(SkeletonTest, EmptyObjectAndPackedLists) {
  S_READSKEL s;
  ASSERT_TRUE(mkReadSkeleton(&s, "empty", nullptr, nullptr, 0, 0));
  EXPECT_EQ(splitMolecules(s.ob, 0x40000000), 1);
  EXPECT_EQ(moleculeNames(s.ob), "empty:0 ");
  ASSERT_TRUE(mkReadSkeleton(&s, "pack", "a description", "the whole title", 3, 2));
  EXPECT_STREQ(s.ob->origName, "a description");
  EXPECT_STREQ(s.ob->extText, "the whole title");
  EXPECT_STREQ(s.re->tamm, "ab");
  for (int k = 0; k < 3; k++) std::snprintf(s.atoms[k].name, 5, "a%d", k);
  EXPECT_TRUE(skelAddBond(&s, 1, 2, 2));
  EXPECT_TRUE(skelAddBond(&s, 0, 1, 1));
  // The block is full; bonds out of order or range are refused.
  EXPECT_FALSE(skelAddBond(&s, 0, 2, 1));
  EXPECT_FALSE(skelAddBond(&s, 2, 1, 1));
  EXPECT_EQ(bondsOf(&s.atoms[0]), "a1/1 ");
  EXPECT_EQ(bondsOf(&s.atoms[1]), "a0/1 a2/2 ");
  EXPECT_EQ(bondsOf(&s.atoms[2]), "a1/2 ");
  // The lists stay packed in atom order, each ended by a null entry.
  EXPECT_EQ(s.atoms[0].nb, s.bonds);
  EXPECT_EQ(s.atoms[1].nb, s.bonds + 2);
  EXPECT_EQ(s.atoms[2].nb, s.bonds + 5);
  EXPECT_EQ(s.bonds[6], nullptr);
}

// A writer that types the ring bonds of a pyridinium-like ring "am" (here
// the ring of the protonated N1 of the suite's AMPTRB10, a pteridinium):
// read as the ring's aromatic bonds, the molecule types and charges as
// written with "ar" bonds, N1 the suite's aromatic cation (58).
TEST_F(Mol2Test, AmideBondsOfAnAromaticRingAreItsAromaticBonds) {
  std::ifstream in(testsource::sourceDir() + "/tests/data/forcefield/mmff94-suite/suite.mol2");
  ASSERT_TRUE(in.good());
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  const size_t at = text.find("@<TRIPOS>MOLECULE\nAMPTRB10\n");
  ASSERT_NE(at, std::string::npos);
  const size_t end = text.find("@<TRIPOS>MOLECULE", at + 1);
  const std::string ar = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
  std::string am = ar;
  for (const char* bond : {"     2     1    14   ar", "     3     1     2   ar", "     4     2     4   ar",
                           "     8     4     5   ar", "     9     5     7   ar", "    13     7    14   ar"}) {
    const size_t k = am.find(bond);
    ASSERT_NE(k, std::string::npos) << bond;
    am.replace(k + std::strlen(bond) - 2, 2, "am");
  }
  std::vector<std::string> typed[2];
  for (int k = 0; k < 2; k++) {
    ASSERT_EQ(read(k ? am : ar, "name=\"amptrb\""), 1) << reported;
    run("set type mmff a_amptrb. charge\n");
    for (S_AT* a = sh->cuob->firstMol->firstRes->firstAtom; a; a = a->next) {
      char line[64];
      std::snprintf(line, sizeof line, "%s %d %.3f", a->name, a->code ? a->code->mmffType : -1, a->charge);
      typed[k].push_back(line);
    }
    EXPECT_EQ(typed[k].empty() ? "" : typed[k][0].substr(0, typed[k][0].find(' ', 2)), "n 58") << (k ? "am" : "ar");
    run("delete a_amptrb.\n");
  }
  EXPECT_EQ(typed[1], typed[0]);
}

}  // namespace rdmol2_test
