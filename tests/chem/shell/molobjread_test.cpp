// Tests of the Molfile and SD reader into objects through read mol: real
// SD files of rdkit-data and pymol-data (objects, information lines, the
// chiral report, formal charges against RDKit's net charges), and small
// records made in code for the atom names, charge and parity codes, the
// fixed columns, wedge lifts, bond-line errors and the deletion of the half
// built object, attachment atoms, R-group labels, the property count, data
// fields naming and titling objects, crystal symmetry, record choice and
// conformation stacks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "chem/shell/molobjread.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace molobjread_test {

struct Atom {
  const char* symbol;
  double x, y, z;
  int charge;  // the charge column's code
  int parity;
};
struct Bond {
  int a, b, type, stereo;
};

// One V2000 record; props are the lines after the bond block before
// "M  END", data the text after it.
std::string record(const char* name, const std::vector<Atom>& atoms, const std::vector<Bond>& bonds,
                   const std::vector<std::string>& props = {}, const std::string& data = "", int nprop = 999,
                   int chiral = 0, const char* program = "  TESTPROG0101261200") {
  char l[200];
  std::string s = std::string(name) + "\n" + program + "\n\n";
  std::snprintf(l, sizeof l, "%3d%3d  0  0%3d  0  0  0  0  0%3d V2000\n", static_cast<int>(atoms.size()),
                static_cast<int>(bonds.size()), chiral, nprop);
  s += l;
  for (const Atom& a : atoms) {
    std::snprintf(l, sizeof l, "%10.4f%10.4f%10.4f %-3s 0%3d%3d  0  0  0\n", a.x, a.y, a.z, a.symbol, a.charge,
                  a.parity);
    s += l;
  }
  for (const Bond& b : bonds) {
    std::snprintf(l, sizeof l, "%3d%3d%3d%3d\n", b.a, b.b, b.type, b.stereo);
    s += l;
  }
  for (const std::string& p : props) s += p + "\n";
  s += "M  END\n" + data + "$$$$\n";
  return s;
}

std::vector<S_AT*> atomsOf(const S_OB* ob) {
  std::vector<S_AT*> v;
  for (const S_ML* ml = ob ? ob->firstMol : nullptr; ml; ml = ml->next)
    for (const S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next) v.push_back(a);
  return v;
}

std::string namesOf(const S_OB* ob) {
  std::string s;
  for (S_AT* a : atomsOf(ob)) s += std::string(a->name) + " ";
  return s;
}

S_AT* atomNamed(const S_OB* ob, const char* name) {
  for (S_AT* a : atomsOf(ob))
    if (!std::strcmp(a->name, name)) return a;
  return nullptr;
}

std::vector<S_OB*> objects() {
  std::vector<S_OB*> v;
  for (S_OB* o = sh->firstObject; o; o = o->next) v.push_back(o);
  return v;
}

S_OB* objectNamed(const char* name) {
  for (S_OB* o : objects())
    if (!std::strcmp(o->name, name)) return o;
  return nullptr;
}

std::string bondsOf(const S_AT* a) {
  std::string s;
  for (int k = 0; a->nb && a->nb[k]; k++)
    s += std::string(a->nb[k]->name) + "/" + std::to_string((a->bondCodes >> (4 * k)) & 15) + " ";
  return s;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A file of a Debian package the test needs: its text, or a failure
// naming the package.
bool packageFile(const std::string& path, const char* package, std::string* text) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    ADD_FAILURE() << path << " missing: install the Debian package " << package;
    return false;
  }
  *text = readFile(path);
  return true;
}

// The atom count and net charge of every record of SD text, the charge
// columns superseded by "M  CHG" lines.
std::vector<std::pair<int, int>> writtenAtomsAndCharges(const std::string& text) {
  std::vector<std::pair<int, int>> out;
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    if (l.compare(0, 4, "$$$$")) {
      lines.push_back(l);
      continue;
    }
    if (lines.size() < 4) return out;
    int nat = std::atoi(lines[3].substr(0, 3).c_str()), columns = 0, chg = 0;
    bool chgLines = false;
    for (int a = 0; a < nat && 4 + a < static_cast<int>(lines.size()); a++) {
      const std::string& al = lines[4 + a];
      int c = al.size() > 38 ? std::atoi(al.substr(36, 3).c_str()) : 0;
      columns += c >= 1 && c <= 7 ? 4 - c : 0;
    }
    for (const std::string& pl : lines)
      if (!pl.compare(0, 6, "M  CHG")) {
        chgLines = true;
        int n = std::atoi(pl.substr(6, 3).c_str());
        for (int k = 0; k < n && 17 + 8 * k <= static_cast<int>(pl.size()); k++)
          chg += std::atoi(pl.substr(13 + 8 * k, 4).c_str());
      }
    out.push_back({nat, chgLines ? chg : columns});
    lines.clear();
  }
  return out;
}

const std::vector<Atom> kEthanol = {{"C", 0, 0, 0, 0, 0}, {"C", 1.5, 0, 0, 0, 0}, {"O", 2.2, 1.2, 0, 0, 0}};
const std::vector<Bond> kEthanolBonds = {{1, 2, 1, 0}, {2, 3, 1, 0}};

class MolReadTest : public testscript::ScriptTest {
 protected:
  // Reads text as a Molfile; the number of objects it added.
  int read(const std::string& text, const char* options = "") {
    testshell::writeFile(home + "/t.sdf", text);
    int before = static_cast<int>(objects().size());
    run(("read mol \"" + home + "/t.sdf\" " + options + "\n").c_str());
    return static_cast<int>(objects().size()) - before;
  }
  void clear() { run("delete a_*.\n"); }
};

TEST_F(MolReadTest, HelpPrintsTheSyntax) {
  run("read mol help\n");
  EXPECT_EQ(printed,
            " Syntax: read mol <s_file>|<X>|input=<s> [auto|bond|delete|exact|label|simple|split|select|stack] "
            "[name=<s>] [number=<I>|<i>] or [<i_from> <i_to>]  \n");
}

// cdk2.sdf: 47 objects, the first information line, and the chiral report
// exactly for the records whose counts line sets the flag and that have no
// stereo bond.
TEST_F(MolReadTest, Cdk2Records) {
  const std::string path = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf";
  std::string text;
  if (!packageFile(path, "rdkit-data", &text)) return;
  run(("read mol \"" + path + "\" auto\n").c_str());
  EXPECT_EQ(objects().size(), 47u) << reported;
  EXPECT_NE(printed.find(" Info> object  a_ZINC03814457. (ZINC038144..; 1 molecule with 30 atoms) loaded from  " +
                         path + "\n"),
            std::string::npos)
      << printed.substr(0, 400);
  // The records' own flags and stereo bonds.
  int flagged = 0, withStereo = 0;
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  for (size_t k = 0; k + 3 < lines.size();) {
    const std::string& c = lines[k + 3];
    int nat = std::atoi(c.substr(0, 3).c_str()), nbo = std::atoi(c.substr(3, 3).c_str());
    int chiral = std::atoi(c.substr(12, 3).c_str());
    bool stereo = false;
    for (int b = 0; b < nbo; b++) {
      const std::string& l = lines[k + 4 + nat + b];
      if (l.size() > 11 && std::atoi(l.substr(11, 3).c_str()) != 0) stereo = true;
    }
    if (stereo)
      withStereo++;
    else if (chiral)
      flagged++;
    while (k < lines.size() && lines[k].compare(0, 4, "$$$$")) k++;
    k++;
  }
  EXPECT_EQ(count(printed, " is reported CHIRAL\n"), static_cast<size_t>(flagged));
  EXPECT_EQ(count(printed, " has CHIRAL bonds, but not reported CHIRAL\n"), static_cast<size_t>(withStereo));
}

// A chemical array argument: each chemical written as a Molfile record
// and read from the input named "chemical".
TEST_F(MolReadTest, ChemicalArrayArgument) {
  const std::string path = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf";
  std::string text;
  if (!packageFile(path, "rdkit-data", &text)) return;
  run(("read table mol \"" + path + "\"\nread mol cdk2.mol auto\n").c_str());
  EXPECT_EQ(objects().size(), 47u) << reported;
  EXPECT_NE(
      printed.find(" Info> object  a_ZINC03814457. (ZINC038144..; 1 molecule with 30 atoms) loaded from  chemical\n"),
      std::string::npos)
      << printed.substr(0, 600);
  EXPECT_EQ(settingInteger("i_out", -1), 47);
}

// The net formal charge of every record, "M  CHG" lines included, is the
// one RDKit reads (tests/data/molfile/charges.tsv, written by
// tools/chem/gen_molfile_charges.py).
TEST_F(MolReadTest, FormalChargesMatchThePeer) {
  struct Row {
    int atoms, charge;
  };
  std::map<std::string, std::vector<Row>> peer;
  std::istringstream table(readFile(testsource::sourceDir() + "/tests/data/molfile/charges.tsv"));
  std::string line;
  std::getline(table, line);
  while (std::getline(table, line)) {
    char file[64];
    int k = 0, atoms = 0, charge = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%63s %d %d %d", file, &k, &atoms, &charge), 4) << line;
    peer[file].push_back({atoms, charge});
  }
  ASSERT_EQ(peer.size(), 3u);
  struct Source {
    const char* path;
    const char* package;
  } sources[] = {{"/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf", "rdkit-data"},
                 {"/usr/share/RDKit/Data/NCI/first_200.props.sdf", "rdkit-data"},
                 {"/usr/share/pymol/test/dat/ligs3d.sdf", "pymol-data"}};
  for (const Source& s : sources) {
    std::string text;
    if (!packageFile(s.path, s.package, &text)) continue;
    clear();
    run((std::string("read mol \"") + s.path + "\" auto\n").c_str());
    std::string base = std::strrchr(s.path, '/') + 1;
    const std::vector<Row>& rows = peer[base];
    std::vector<S_OB*> obs = objects();
    ASSERT_EQ(obs.size(), rows.size()) << base << reported;
    int charged = 0;
    for (size_t k = 0; k < obs.size(); k++) {
      std::vector<S_AT*> atoms = atomsOf(obs[k]);
      int twelfths = 0;
      for (S_AT* a : atoms) twelfths += a->fcharge12;
      EXPECT_EQ(static_cast<int>(atoms.size()), rows[k].atoms) << base << " record " << k + 1;
      EXPECT_EQ(twelfths, 12 * rows[k].charge) << base << " record " << k + 1 << " " << obs[k]->name;
      if (rows[k].charge) charged++;
    }
    if (base == "cdk2.sdf") {
      EXPECT_GT(charged, 0);
    }
    // What show ... mol writes of the objects carries the same charges.
    run("show a_*. mol\n");
    std::vector<std::pair<int, int>> written = writtenAtomsAndCharges(printed);
    ASSERT_EQ(written.size(), rows.size()) << base;
    for (size_t k = 0; k < rows.size(); k++) {
      EXPECT_EQ(written[k].first, rows[k].atoms) << base << " written record " << k + 1;
      EXPECT_EQ(written[k].second, rows[k].charge) << base << " written record " << k + 1;
    }
  }
}

TEST_F(MolReadTest, RGroupLabelsAreNumbered) {
  const std::string path = "/usr/share/RDKit/Contrib/FreeWilson/data/CHEMBL2321810_scaffold.mol";
  std::string text;
  if (!packageFile(path, "rdkit-data", &text)) return;
  run(("read mol \"" + path + "\"\n").c_str());
  S_OB* ob = sh->cuob;
  ASSERT_NE(ob, nullptr) << reported;
  for (const char* name : {"r1", "r3", "r10"}) EXPECT_NE(atomNamed(ob, name), nullptr) << name << namesOf(ob);
  EXPECT_EQ(namesOf(ob).find("r:"), std::string::npos);
}

TEST_F(MolReadTest, AtomNamesPerFirstCharacter) {
  std::vector<Atom> atoms = {{"C", 0, 0, 0, 0, 0},   {"C", 1.5, 0, 0, 0, 0}, {"Cl", 3, 0, 0, 0, 0},
                             {"N", 4.5, 0, 0, 0, 0}, {"Ca", 6, 0, 0, 0, 0},  {"*", 7.5, 0, 0, 0, 0},
                             {"R#", 9, 0, 0, 0, 0}};
  ASSERT_EQ(read(record("NAMES", atoms, {{1, 2, 1, 0}, {2, 3, 1, 0}, {2, 4, 1, 0}}) +
                 record("AGAIN", {{"C", 0, 0, 0, 0, 0}, {"Cl", 1.7, 0, 0, 0, 0}}, {{1, 2, 1, 0}})),
            2)
      << reported;
  S_OB* first = objects()[0];
  EXPECT_EQ(namesOf(first), "c1 c2 Cl1 n1 Ca2 x1 r# ");
  // The counters start again for every record.
  EXPECT_EQ(namesOf(sh->cuob), "c1 Cl1 ");
  // Blank lines after the last record end the text without an error.
  ASSERT_EQ(read(record("TAIL", kEthanol, kEthanolBonds) + "\n\n"), 1);
  EXPECT_EQ(reported, "");
  EXPECT_STREQ(first->firstMol->name, "N1") << "split: the object's letter and the molecule's number";
}

TEST_F(MolReadTest, ChargeAndParityCodes) {
  struct Case {
    int code;
    int twelfths;
  } charges[] = {{0, 0}, {1, 36}, {2, 24}, {3, 12}, {4, 0}, {5, -12}, {6, -24}, {7, -36}, {8, 0}};
  std::vector<Atom> atoms;
  for (const Case& c : charges) atoms.push_back({"Na", 3.0 * static_cast<double>(atoms.size()), 0, 0, c.code, 0});
  ASSERT_EQ(read(record("IONS", atoms, {}), "split"), 1) << reported;
  std::vector<S_AT*> got = atomsOf(sh->cuob);
  ASSERT_EQ(got.size(), atoms.size());
  for (size_t k = 0; k < got.size(); k++) {
    EXPECT_EQ(got[k]->fcharge12, charges[k].twelfths) << "code " << charges[k].code;
    EXPECT_FLOAT_EQ(got[k]->charge, charges[k].twelfths / 12.0f);
    EXPECT_EQ(got[k]->re->marks & 0xF, 1) << "charges assigned";
  }
  // Parities of a record the engine wrote stay as stored: 1 and 2 swap,
  // 3 stays, each with the stereo-given bit.
  struct Parity {
    int file, stored;
  } parities[] = {{0, 0}, {1, 2 | 0x40}, {2, 1 | 0x40}, {3, 3 | 0x40}};
  atoms.clear();
  for (const Parity& p : parities) atoms.push_back({"Na", 3.0 * static_cast<double>(atoms.size()), 0, 0, 0, p.file});
  ASSERT_EQ(read(record("PARITY", atoms, {}, {}, "", 999, 0, "  ORVANTA 0101261200"), "split"), 1);
  got = atomsOf(sh->cuob);
  for (size_t k = 0; k < got.size(); k++) EXPECT_EQ(got[k]->stereo & 0x43, static_cast<uint32_t>(parities[k].stored));
}

// A tetrahedral centre in 3D gets its chirality from the chemical model,
// the same centre mirrored the other one; a record the engine wrote keeps
// the parities of the file instead.
TEST_F(MolReadTest, ChiralityFromTheChemicalModel) {
  std::vector<Atom> centre = {{"C", 0, 0, 0, 0, 0},
                              {"F", 0, 0, 1.4, 0, 0},
                              {"Cl", 1.6, 0, -0.5, 0, 0},
                              {"Br", -0.9, 1.5, -0.6, 0, 0},
                              {"H", -0.5, -0.9, -0.4, 0, 0}};
  std::vector<Bond> bonds = {{1, 2, 1, 0}, {1, 3, 1, 0}, {1, 4, 1, 0}, {1, 5, 1, 0}};
  std::vector<Atom> mirror = centre;
  for (Atom& a : mirror) a.x = -a.x;
  ASSERT_EQ(read(record("CHIRAL", centre, bonds) + record("MIRROR", mirror, bonds)), 2) << reported;
  uint32_t one = atomNamed(objects()[0], "c1")->stereo & 3, other = atomNamed(objects()[1], "c1")->stereo & 3;
  EXPECT_TRUE((one == 1 && other == 2) || (one == 2 && other == 1)) << one << " " << other;
  centre[0].parity = 3;
  ASSERT_EQ(read(record("KEPT", centre, bonds, {}, "", 999, 0, "  ORVANTA 0101261200")), 1);
  EXPECT_EQ(atomNamed(sh->cuob, "c1")->stereo & 0x43, 0x43u);
}

TEST_F(MolReadTest, NeighbourListsInAtomOrder) {
  std::vector<Atom> atoms = {
      {"C", 0, 0, 0, 0, 0}, {"C", 1.4, 0, 0, 0, 0}, {"N", 2.1, 1.2, 0, 0, 0}, {"O", 0, 1.4, 0, 0, 0}};
  // Bonds given against the atom order.
  ASSERT_EQ(read(record("ORDER", atoms, {{3, 1, 2, 0}, {4, 1, 1, 0}, {1, 2, 3, 0}, {3, 2, 1, 0}})), 1) << reported;
  EXPECT_EQ(bondsOf(atomNamed(sh->cuob, "c1")), "c2/3 n1/2 o1/1 ");
  EXPECT_EQ(bondsOf(atomNamed(sh->cuob, "n1")), "c1/2 c2/1 ");
}

TEST_F(MolReadTest, ColumnThirtyOneIsRealigned) {
  std::string text = record("SHIFTED", kEthanol, kEthanolBonds);
  // The third atom's symbol one column to the left.
  size_t at = text.find("    0.0000 O");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 12, "     0.0000O");
  ASSERT_EQ(read(text), 1) << reported;
  EXPECT_NE(reported.find(" Warning> [419] bad coordinates in line 7 of file "), std::string::npos) << reported;
  EXPECT_EQ(namesOf(sh->cuob), "c1 c2 o1 ");
}

// Lines that end the read: the message, and the half-built object goes.
TEST_F(MolReadTest, BadLinesDeleteTheObject) {
  std::string good = record("GOOD", kEthanol, kEthanolBonds);
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {record("ZERO", kEthanol, {{1, 2, 1, 0}, {0, 3, 1, 0}}),
       "[3520] out-of-range 1st atom number in bond descr. (line 20)\n |  0  3  1  0"},
      {record("HIGH", kEthanol, {{1, 2, 1, 0}, {2, 4, 1, 0}}),
       "[3521] out-of-range 2nd atom number in bond descr. (line 20)\n |  2  4  1  0"},
      {"SHORT\n  TESTPROG\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n    0.0000    0.0000    0.0000 C   0  0\n"
       "    1.5\n  1  2  1  0\nM  END\n$$$$\n",
       "[3518] reading ATOM BLOCK: line 17 of file "},
      {"CUT\n  TESTPROG\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n    0.0000    0.0000    0.0000 C   0  0\n"
       "    1.5000    0.0000    0.0000 C   0  0\n  1  2\nM  END\n$$$$\n",
       "[3519] reading BOND BLOCK: line 18 of file "},
      {"NONE\n  TESTPROG\n\n -1  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n$$$$\n",
       "[3517] reading COUNTS record: line 15 of file "},
  };
  for (const Case& c : cases) {
    clear();
    EXPECT_EQ(read(good + c.text + good), 1) << c.error;
    EXPECT_NE(reported.find(c.error), std::string::npos) << reported;
    ASSERT_EQ(objects().size(), 1u);
    EXPECT_STREQ(objects()[0]->name, "GOOD");
  }
}

TEST_F(MolReadTest, SelfBondIsSkipped) {
  ASSERT_EQ(read(record("SELF", kEthanol, {{1, 2, 1, 0}, {3, 3, 1, 0}, {2, 3, 1, 0}})), 1) << reported;
  EXPECT_NE(reported.find(" Warning> [423] ridiculous bond from atom to itself skipped (line 9)\n |  3  3  1  0\n"),
            std::string::npos)
      << reported;
  EXPECT_EQ(bondsOf(atomNamed(sh->cuob, "o1")), "c2/1 ");
}

// Four bits of a 32-bit word per bond: a ninth bond is refused.
TEST_F(MolReadTest, NinthBondRefusesTheRecord) {
  std::vector<Atom> atoms = {{"S", 0, 0, 0, 0, 0}};
  std::vector<Bond> bonds;
  for (int k = 0; k < 9; k++) {
    atoms.push_back({"F", std::cos(k * 0.7) * 1.6, std::sin(k * 0.7) * 1.6, 0.1 * k, 0, 0});
    bonds.push_back({1, k + 2, 1, 0});
  }
  std::vector<Bond> eight(bonds.begin(), bonds.begin() + 8);
  std::vector<Atom> nine(atoms.begin(), atoms.begin() + 9);
  ASSERT_EQ(read(record("EIGHT", nine, eight)), 1) << reported;
  EXPECT_EQ(read(record("NINE", atoms, bonds)), 0);
  EXPECT_NE(reported.find("[3519] reading BOND BLOCK: line 23 of file "), std::string::npos) << reported;
  EXPECT_EQ(objectNamed("NINE"), nullptr);
}

TEST_F(MolReadTest, ThreeThousandRecordIsRefused) {
  std::string v3000 =
      "ethanol\n  TESTPROG3D\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  V30 COUNTS 3 2 0 0 0\n"
      "M  V30 BEGIN ATOM\nM  V30 1 C 0 0 0 0\nM  V30 2 C 1.5 0 0 0\nM  V30 3 O 2.2 1.2 0 0\nM  V30 END ATOM\n"
      "M  V30 BEGIN BOND\nM  V30 1 1 1 2\nM  V30 2 1 2 3\nM  V30 END BOND\nM  V30 END CTAB\nM  END\n$$$$\n";
  EXPECT_EQ(read(v3000), 0);
  EXPECT_NE(reported.find("[3516] no atoms in the object: line 4 of file " + home +
                          "/t.sdf (maybe it is not a MOL-, but a MOL2-file)"),
            std::string::npos)
      << reported;
}

// A flat drawing with wedges: the hydrogen of a wedge rises by 0.6 and the
// centre stays; with a hash to a heavy atom as well the centre goes up 0.3
// and the other end down 0.3, and the correction puts the centre back,
// the lone hydrogen beside it following.
TEST_F(MolReadTest, WedgesLiftFlatRecords) {
  std::vector<Atom> atoms = {{"C", 0, 0, 0, 0, 0},
                             {"H", 0, 1, 0, 0, 0},
                             {"O", 1.4, 0, 0, 0, 0},
                             {"N", -1, -1, 0, 0, 0},
                             {"C", 1, -1, 0, 0, 0}};
  struct Case {
    int hash;  // stereo of the bond from the centre to c2
    double centre, hydrogen, carbon;
  } cases[] = {{0, 0, 0.6, 0}, {6, 0, 0.3, -0.3}};
  for (const Case& c : cases) {
    clear();
    ASSERT_EQ(read(record("WEDGE", atoms, {{1, 2, 1, 1}, {1, 3, 1, 0}, {1, 4, 1, 0}, {1, 5, 1, c.hash}})), 1)
        << reported;
    S_OB* ob = sh->cuob;
    EXPECT_NEAR(atomNamed(ob, "c1")->z, c.centre, 1e-12) << c.hash;
    EXPECT_NEAR(atomNamed(ob, "h1")->z, c.hydrogen, 1e-12) << c.hash;
    EXPECT_NEAR(atomNamed(ob, "c2")->z, c.carbon, 1e-12) << c.hash;
    EXPECT_NEAR(atomNamed(ob, "o1")->z, 0, 1e-12);
    EXPECT_NE(printed.find("has CHIRAL bonds, but not reported CHIRAL"), std::string::npos) << printed;
  }
}

// "M  APO" atoms: room in the block for each, placed from the neighbours,
// across a straight chain at a bond's length instead of nowhere.
TEST_F(MolReadTest, AttachmentAtoms) {
  struct Case {
    std::vector<Atom> atoms;
    std::vector<Bond> bonds;
    double x, y, z;
  } cases[] = {
      // One neighbour: its vector turned by -120 degrees about z.
      {{{"C", 0, 0, 0, 0, 0}, {"C", 1.5, 0, 0, 0, 0}}, {{1, 2, 1, 0}}, -0.75, -1.299038105676658, 0},
      // Three neighbours: opposite their sum at their mean length.
      {{{"N", 0, 0, 0, 0, 0}, {"C", 1, 0, 0, 0, 0}, {"C", 0, 1, 0, 0, 0}, {"C", 0, 0, 1, 0, 0}},
       {{1, 2, 1, 0}, {1, 3, 1, 0}, {1, 4, 1, 0}},
       -1 / std::sqrt(3.0),
       -1 / std::sqrt(3.0),
       -1 / std::sqrt(3.0)},
      // Two neighbours in line: no direction from their sum.
      {{{"C", 0, 0, 0, 0, 0}, {"C", 1.5, 0, 0, 0, 0}, {"C", -1.5, 0, 0, 0, 0}},
       {{1, 2, 1, 0}, {1, 3, 1, 0}},
       0,
       -1.4,
       0},
  };
  for (const Case& c : cases) {
    clear();
    ASSERT_EQ(read(record("APO", c.atoms, c.bonds, {"M  APO  1   1   1"})), 1) << reported;
    S_AT* a = atomNamed(sh->cuob, "a");
    ASSERT_NE(a, nullptr) << namesOf(sh->cuob);
    EXPECT_NEAR(a->x, c.x, 1e-9);
    EXPECT_NEAR(a->y, c.y, 1e-9);
    EXPECT_NEAR(a->z, c.z, 1e-9);
    S_AT* at = atomsOf(sh->cuob)[0];
    EXPECT_EQ(at->next, a);
    std::string list = bondsOf(at);
    EXPECT_EQ(list.substr(list.size() - 4), "a/1 ") << list;
    EXPECT_EQ(bondsOf(a), std::string(at->name) + "/1 ");
    EXPECT_NE(
        reported.find(" Warning> [427] added extra atom 'a' for the attachment point at " + std::string(at->name)),
        std::string::npos);
    // The information line counts the atom block only.
    EXPECT_NE(printed.find("with " + std::to_string(c.atoms.size()) + " atoms)"), std::string::npos) << printed;
  }
  // Two attachment points on the same atom, each with its room.
  clear();
  ASSERT_EQ(read(record("TWO", kEthanol, kEthanolBonds, {"M  APO  1   1   1", "M  APO  1   3   1"})), 1) << reported;
  EXPECT_EQ(namesOf(sh->cuob), "c1 a c2 o1 a ");
}

// Engine lines within the property count, "M  CHG" by the Molfile rule
// whatever the count says.
TEST_F(MolReadTest, PropertyLines) {
  std::vector<std::string> props = {"M  CHG  2   1   1   3  -1", "M  ZZB   2 15.5", "M  ZZK   3 7",
                                    "M  ZZQ   1 0.25",           "M  ZZC   2 &ca2", "M  ZZS   1 3"};
  std::vector<Atom> charged = kEthanol;
  charged[1].charge = 3;  // superseded by the charge lines
  ASSERT_EQ(read(record("PROPS", charged, kEthanolBonds, props), "label select"), 1) << reported;
  S_OB* ob = sh->cuob;
  std::vector<S_AT*> atoms = atomsOf(ob);
  ASSERT_EQ(atoms.size(), 3u);
  EXPECT_EQ(atoms[0]->fcharge12, 12);
  EXPECT_FLOAT_EQ(atoms[0]->charge, 0.25f);
  EXPECT_EQ(atoms[1]->fcharge12, 0);
  EXPECT_EQ(atoms[2]->fcharge12, -12);
  EXPECT_FLOAT_EQ(atoms[1]->bfac, 15.5f);
  EXPECT_FLOAT_EQ(atoms[2]->bfac, 7.0f);
  EXPECT_STREQ(atoms[1]->name, "Ca2");
  EXPECT_NE(atoms[1]->selMask & (1u << sh->vaslat[0].slot), 0u);
  EXPECT_NE(atoms[0]->selMask & (1u << sh->vaslat[2].slot), 0u);
  EXPECT_NE(atoms[2]->selMask & (1u << sh->vaslat[2].slot), 0u);
  EXPECT_EQ(atoms[1]->selMask & (1u << sh->vaslat[2].slot), 0u);
  // Property count 0: only the charge lines are read.
  ASSERT_EQ(read(record("NOCOUNT", charged, kEthanolBonds, props, "", 0), "label select"), 1);
  atoms = atomsOf(sh->cuob);
  EXPECT_EQ(atoms[2]->fcharge12, -12);
  EXPECT_FLOAT_EQ(atoms[1]->bfac, 0.0f);
  EXPECT_STREQ(atoms[1]->name, "c2");
}

TEST_F(MolReadTest, DataFieldsNameAndTitle) {
  std::string titled = record("FIRST", kEthanol, kEthanolBonds, {}, "> <NAME>\nAspirin  \n\n> <MW>\n46.07\n\n");
  std::string named = record("SECOND", kEthanol, kEthanolBonds, {}, ">  <IDNUMBER>\nAbc 12\n\n");
  ASSERT_EQ(read(titled + named + named, "auto"), 3) << reported;
  std::vector<S_OB*> obs = objects();
  EXPECT_STREQ(obs[0]->origName, "aspirin");
  EXPECT_STREQ(obs[0]->extText, "aspirin");
  EXPECT_STREQ(obs[1]->name, "abc_12");
  EXPECT_STREQ(obs[2]->name, "abc_120");
  int type = 0;
  S_VASTAY* out = static_cast<S_VASTAY*>(fnimnaValue("S_out", &type));
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->size, 3);
  EXPECT_STREQ(out->pt[0], "MW 46.07\n");
  EXPECT_STREQ(out->pt[1], "");
}

// readMolNames: the fields whose names begin with its entries name and
// title the object; an empty entry matches nothing.
TEST_F(MolReadTest, FieldsChosenByReadMolNames) {
  std::string data = "> <ZINC_ID> (1)\nZinc 7\n\n> <MYTITLE>\nA Title\n\n> <NAME>\nOther\n\n";
  run("readMolNames = {\"<zinc\", \"<mytitle\"}\n");
  ASSERT_EQ(read(record("LINE1", kEthanol, kEthanolBonds, {}, data)), 1) << reported;
  EXPECT_STREQ(sh->cuob->name, "zinc_7");
  // The built-in title field comes after and wins.
  EXPECT_STREQ(sh->cuob->origName, "other");
  run("readMolNames = {\"\", \"<mytitle\"}\n");
  ASSERT_EQ(read(record("LINE2", kEthanol, kEthanolBonds, {}, "> <ZINC_ID>\nZinc 8\n\n> <MYTITLE>\nA Title\n\n")), 1);
  EXPECT_STREQ(sh->cuob->name, "LINE2");
  EXPECT_STREQ(sh->cuob->origName, "a title");
}

// Every one-character suffix taken: a numbered name, not "~".
TEST_F(MolReadTest, SixtyFourthNameClash) {
  std::string text = record("x", kEthanol, kEthanolBonds);
  for (const char* c = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz"; *c; c++)
    text += record((std::string("x") + *c).c_str(), kEthanol, kEthanolBonds);
  text += record("other", kEthanol, kEthanolBonds, {}, "> <CODE>\nx\n\n");
  ASSERT_EQ(read(text), 65) << reported;
  std::string last = sh->lastObject->name;
  EXPECT_EQ(last.find('~'), std::string::npos) << last;
  EXPECT_NE(last, "x");
  EXPECT_EQ(objectNamed(last.c_str()), sh->lastObject);
}

TEST_F(MolReadTest, CrystalSymmetryField) {
  struct Case {
    const char* value;
    bool valid;
  } cases[] = {{"19 1 4 10.5 12.25 30 90 90 90", true},
               {"231 1 4 10.5 12.25 30 90 90 90", false},
               {"19 1 4 -10.5 12.25 30 90 90 90", false},
               {"19 1 4 10.5 12.25 30 90 90", false},
               {"19 1 4 10.5 12.25 30 90 190 90", false}};
  for (const Case& c : cases) {
    clear();
    ASSERT_EQ(read(record("CELL", kEthanol, kEthanolBonds, {}, std::string("> <CRYSYM>\n") + c.value + "\n\n")), 1);
    S_SY* sy = sh->cuob->symmetry;
    if (c.valid) {
      ASSERT_NE(sy, nullptr) << c.value << reported;
      EXPECT_TRUE(sy->valid);
      EXPECT_EQ(sy->number, 19);
      EXPECT_FLOAT_EQ(sy->cell[1], 12.25f);
      EXPECT_NEAR(sy->cell[3], M_PI / 2, 1e-6);
      EXPECT_NE(printed.find(" Info> XXXX assigning symmetry to CELL from "), std::string::npos) << printed;
    } else {
      EXPECT_EQ(sy, nullptr) << c.value;
      EXPECT_NE(reported.find("bad crystal symmetry"), std::string::npos) << c.value << reported;
    }
  }
}

// The words split, bond, delete and auto.
TEST_F(MolReadTest, SplitBondDeleteAndAuto) {
  std::vector<Atom> salt = {{"C", 0, 0, 0, 0, 0}, {"O", 1.3, 0, 0, 5, 0}, {"Na", 5, 0, 0, 3, 0}};
  ASSERT_EQ(read(record("SALT", salt, {{1, 2, 1, 0}})), 1) << reported;
  EXPECT_STREQ(sh->cuob->firstMol->name, "S1");
  EXPECT_STREQ(sh->cuob->firstMol->next->name, "S2");
  ASSERT_EQ(read(record("WHOLE", salt, {{1, 2, 1, 0}}), "split"), 1);
  EXPECT_STREQ(sh->cuob->firstMol->name, "m");
  EXPECT_STREQ(sh->cuob->firstMol->firstRes->name, "res");
  EXPECT_EQ(sh->cuob->firstMol->next, nullptr);
  // Without bond lines the bond word builds them from distances.
  ASSERT_EQ(read(record("NOBONDS", kEthanol, {}), "bond"), 1);
  EXPECT_NE(reported.find(" Warning> [420] auto-assigning missing bonds in object a_NOBONDS. (in MOL2-file "),
            std::string::npos)
      << reported;
  EXPECT_EQ(bondsOf(atomNamed(sh->cuob, "c2")), "c1/1 o1/1 ");
  clear();
  std::string one = record("ONE", kEthanol, kEthanolBonds);
  ASSERT_EQ(read(one), 1);
  EXPECT_EQ(read(one, "delete"), 0);
  EXPECT_EQ(objects().size(), 1u);
  EXPECT_EQ(read(one), 0) << "replaced";
  ASSERT_EQ(read(one, "auto"), 1);
  EXPECT_STRNE(sh->cuob->name, "ONE");
  EXPECT_NE(objectNamed("ONE"), nullptr);
}

// The names of one read settle against the objects the same read made,
// replaced, deleted and renamed before them: each name below depends on
// an earlier record of its file.
TEST_F(MolReadTest, NamesSettleAgainstTheObjectsOfTheSameRead) {
  auto names = [&]() {
    std::string all;
    for (S_OB* ob : objects()) all += std::string(ob->name) + " ";
    return all;
  };
  auto code = [](const char* title, const char* value) {
    return record(title, kEthanol, kEthanolBonds, {}, std::string("> <CODE>\n") + value + "\n\n");
  };
  // Field values name objects in lower case.
  const std::string a = record("a", kEthanol, kEthanolBonds), b = record("b", kEthanol, kEthanolBonds);
  const std::string blank = record("", kEthanol, kEthanolBonds);
  struct Case {
    std::string file;
    const char* options;
    const char* names;  // the chain after the read, from an empty one
  } cases[] = {
      // The second a replaces the first; b renamed to a finds it and takes
      // a suffix; the last a replaces the second.
      {a + a + code("b", "a") + a, "", "a0 a "},
      {a + b + a + b, "delete", "a b "},
      {a + a + a, "auto", "a aa_1 aa_2 "},
      // c renamed to d leaves c free; the last d replaces the renamed one.
      {code("c", "d") + record("c", kEthanol, kEthanolBonds) + record("d", kEthanol, kEthanolBonds), "", "c d "},
      {blank + blank + a + blank, "", "m m_1 a m_2 "},
      {a + a + b, "name=\"x\"", "x x_1 x_2 "},
  };
  for (const Case& c : cases) {
    clear();
    read(c.file, c.options);
    EXPECT_EQ(names(), c.names) << c.options << reported;
    // Every object is found by its name.
    for (S_OB* ob : objects()) EXPECT_EQ(objectNamed(ob->name), ob) << ob->name;
  }
}

TEST_F(MolReadTest, RecordChoice) {
  std::string text;
  for (int k = 1; k <= 7; k++) text += record(("R" + std::to_string(k)).c_str(), kEthanol, kEthanolBonds);
  struct Case {
    const char* options;
    const char* names;
  } cases[] = {{"2 5", "R5 R6 "}, {"number=5", "R5 "},          {"number=3 2", "R3 R4 "}, {"number={2,4}", "R2 R3 R4 "},
               {"1", "R1 "},      {"", "R1 R2 R3 R4 R5 R6 R7 "}};
  for (const Case& c : cases) {
    clear();
    read(text, c.options);
    std::string names;
    for (S_OB* o : objects()) names += std::string(o->name) + " ";
    EXPECT_EQ(names, c.names) << c.options << reported;
  }
}

TEST_F(MolReadTest, StackOfConformations) {
  std::string text;
  for (int k = 0; k < 5; k++) {
    std::vector<Atom> atoms = kEthanol;
    for (Atom& a : atoms) a.z = 0.1 * k;
    text += record("CONF", atoms, kEthanolBonds);
    if (k == 2) text += record("FOREIGN", {{"O", 0, 0, 0, 0, 0}}, {});
  }
  ASSERT_EQ(read(text, "stack"), 1) << reported;
  EXPECT_NE(printed.find(" Info> 5 confomarmations stored in the object's CONF stack\n"), std::string::npos) << printed;
  EXPECT_NE(reported.find(" Warning> skipping incorrect confomation 3. Number of atoms 1 (expected 3)"),
            std::string::npos)
      << reported;
  // The last conformation's coordinates stay in the object.
  EXPECT_DOUBLE_EQ(atomsOf(sh->cuob)[0]->z, 0.4);
}

// Every prefix of a record using each kind of line, and the record with
// single bytes changed, read as the viewer reads a streamed text: the
// buffer is released, and every object left has a sound chain, bond lists
// within it of at most eight atoms, and finite places.
TEST_F(MolReadTest, CutAndChangedTextsLeaveSoundObjects) {
  std::vector<Atom> atoms = {{"C", 0, 0, 0, 0, 0},
                             {"N", 1.5, 0, 0, 3, 0},
                             {"O", 0, 1.5, 0, 5, 0},
                             {"Cl", 0, 0, 1.5, 0, 0},
                             {"R#", -1, -1, 0, 0, 0}};
  std::string text = record("probe", atoms, {{1, 2, 1, 1}, {1, 3, 2, 0}, {1, 4, 1, 6}, {1, 5, 1, 0}},
                            {"M  CHG  2   2   1   3  -1", "M  RGP  1   5  10", "M  APO  1   2   1", "M  APO  1   1   1",
                             "M  ZZB   1 12.5", "M  ZZE   1 1,2,3,4,5,6,7,8;1,2,3,4,5,6,7,8,9,10,11", "M  ZZS   1 2"},
                            "> <NAME>\nProbe\n\n> <CRYSYM>\n19 1 4 10.5 12.25 30 90 90 90\n\n> <X>\n1\n\n");
  text += text;
  run("l_info = no\nl_warn = no\n");
  auto check = [&](const std::string& input) {
    ASSERT_NE(bstropen(input.c_str()), nullptr);
    testing::internal::CaptureStderr();
    rdMol(nullptr, RDMOL_FROM_CODE);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(sh->gbfibf, nullptr);
    for (S_OB* ob : objects()) {
      std::vector<S_AT*> chain = atomsOf(ob);
      std::set<const S_AT*> in(chain.begin(), chain.end());
      ASSERT_EQ(in.size(), chain.size());
      for (S_AT* a : chain) {
        int n = 0;
        for (; a->nb && a->nb[n]; n++) ASSERT_TRUE(in.count(a->nb[n])) << input;
        ASSERT_LE(n, 8);
        for (double v : {a->x, a->y, a->z}) ASSERT_TRUE(std::isfinite(v)) << input;
      }
    }
    while (sh->firstObject) dtObject(sh->firstObject, 0);
  };
  for (size_t n = 0; n <= text.size(); n++) check(text.substr(0, n));
  for (size_t k = 0; k < text.size(); k++)
    for (char c : {'9', '-', ' ', '\n', '$', '>', 'x'}) {
      std::string changed = text;
      changed[k] = c;
      check(changed);
      if (HasFatalFailure()) return;
    }
}

}  // namespace molobjread_test
