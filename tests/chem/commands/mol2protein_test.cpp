// The MOL2 reader of residue molecules: a protein file into an object with
// residues, small molecules through the MOL2 reader of objects, residue
// numbers, chains and orders, repaired atom names, waters, bonds (also
// from atoms without residue name), the PDB text it writes, files that
// end early or hold no atoms, and the standard names of residues.
#include "chem/commands/mol2protein.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "chem/commands/stdresidues.h"
#include "engine/objects/build/bondlists.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace mol2protein {
void fixed3(std::string& out, double v);
}

namespace mol2protein_test {

const char kSmall03[] = "/usr/share/pymol/test/dat/small03.mol2";

// A MOLECULE record of the type, then the lines of the ATOM section and
// of the BOND section.
std::string mol2(const char* name, const char* type, const std::string& atoms, const std::string& bonds = "",
                 const std::string& rest = "") {
  std::string s = std::string("@<TRIPOS>MOLECULE\n") + name + "\n 1 0 0\n" + type + "\nNO_CHARGES\n\n@<TRIPOS>ATOM\n" +
                  atoms;
  if (!bonds.empty()) s += "@<TRIPOS>BOND\n" + bonds;
  return s + rest;
}

class Mol2ProteinTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
  // Writes the text as file.mol2 in the home and reads it.
  void read(const char* file, const std::string& text, const char* options = "") {
    testshell::writeFile(home + "/" + file, text);
    run((std::string("read mol2 \"") + file + "\" " + options + "\n").c_str());
  }
  std::string value(const std::string& expression) {
    run(("print " + expression + "\n").c_str());
    std::string s = printed;
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
  }
  static S_OB* object(const char* name) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if (!std::strcmp(ob->name, name)) return ob;
    return nullptr;
  }
  // The bonds of the object, each once.
  static int bonds(const S_OB* ob) {
    int n = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      for (S_AT** b = a->nb; b && *b; b++) n++;
    return n / 2;
  }
};

TEST_F(Mol2ProteinTest, ProteinFileGivesResiduesWatersAndNames) {
  run(("read mol2 \"" + testsource::sourceDir() + "/tests/data/mol2/1ubi_protein.mol2\"\n").c_str());
  EXPECT_EQ(value("Nof(a_1ubi.*/*)"), "157");
  EXPECT_EQ(value("Nof(a_1ubi.*/*/*)"), "683");
  EXPECT_EQ(value("Nof(a_1ubi.*/hoh)"), "81");
  EXPECT_EQ(value("Name(a_1ubi.*/1/*)"), "n ca c o cb cg sd ce");
  EXPECT_EQ(value("Name(a_1ubi.*/1:3)"), "met gln ile");
  // The bonds are the file's: 608 records, none of them to a water.
  S_OB* ob = object("1ubi");
  ASSERT_NE(ob, nullptr);
  EXPECT_EQ(bonds(ob), 608);
}

TEST_F(Mol2ProteinTest, SmallMoleculesGoToTheObjectReader) {
  struct stat st;
  ASSERT_EQ(stat(kSmall03, &st), 0) << kSmall03 << " is missing: install the Debian package pymol-data";
  run((std::string("read mol2 \"") + kSmall03 + "\"\n").c_str());
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) n++;
  EXPECT_EQ(n, 16);
}

struct NameCase {
  const char* line;     // the molecule name line
  const char* options;  // of the read command
  const char* object;   // the object made
};

TEST_F(Mol2ProteinTest, ObjectNames) {
  const NameCase cases[] = {
      {"unknown", "", "named"},
      {"", "", "named"},
      {"pep", "", "pep"},
      {"pep", "name=\"other\"", "other"},
  };
  for (const NameCase& c : cases) {
    read("named.mol2", mol2(c.line, "PROTEIN", " 1 N 0 0 0 N.3 1 ALA 0\n"), c.options);
    EXPECT_NE(object(c.object), nullptr) << c.line << " " << c.options;
    while (sh->firstObject) dtObject(sh->firstObject, 0);
  }
}

// The type line decides the reader ("small" in any case: the object
// reader); a name= value names every object of the file.
TEST_F(Mol2ProteinTest, TypeLinesAndOneNameForAll) {
  const std::string two = mol2("lig", "small", " 1 C1 0 0 0 C.3 1 LIG\n") +
                          mol2("dna", "NUCLEIC_ACID", " 1 P 0 0 0 P.3 1 DA_1\n");
  read("two.mol2", two);
  EXPECT_EQ(value("Name(a_dna.*/*)"), "da");
  EXPECT_EQ(value("Nof(a_lig.*/*/*)"), "1");
  while (sh->firstObject) dtObject(sh->firstObject, 0);
  read("two.mol2", two, "name=\"same\" delete");
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) n += !std::strcmp(ob->name, "same");
  EXPECT_EQ(n, 1);
  EXPECT_EQ(value("Name(a_same.*/*)"), "da");
}

// The residue number is the digits of subst_name, else subst_id: digits
// in later fields such as the charge are not residue numbers.
TEST_F(Mol2ProteinTest, ResidueNumbers) {
  read("num.mol2", mol2("pep", "PROTEIN",
                        " 1 N 0 0 0 N.3 7 ALA 0.0123\n"
                        " 2 N 5 0 0 N.3 3 GLY12 -0.5\n"
                        " 3 P 9 0 0 P.3 1 RA_5 0.0\n"));
  EXPECT_EQ(value("Nof(a_pep.*/7)"), "1");
  EXPECT_EQ(value("Nof(a_pep.*/12)"), "1");
  EXPECT_EQ(value("Name(a_pep.*/5)"), "ra");
  EXPECT_EQ(value("Nof(a_pep.*/0)"), "0");
}

struct NamingCase {
  const char* atoms;  // ATOM lines of one residue
  const char* names;  // the names read
};

TEST_F(Mol2ProteinTest, DuplicateAndStarredAtomNames) {
  const NamingCase cases[] = {
      {" 1 CA 0 0 0 C.3 1 LIG\n 2 CA 3 0 0 C.3 1 LIG\n", "ca ca1"},
      {" 1 H1 0 0 0 H 1 LIG\n 2 H1 3 0 0 H 1 LIG\n", "h1 h2"},
      {" 1 1 0 0 0 H 1 LIG\n 2 1 3 0 0 H 1 LIG\n", "1 H2"},
      {" 17 * 0 0 0 C.ar 1 LIG\n", "C17"},
  };
  for (const NamingCase& c : cases) {
    read("dup.mol2", mol2("lig", "PROTEIN", c.atoms));
    EXPECT_EQ(value("Name(a_lig.*/*/*)"), c.names) << c.atoms;
    while (sh->firstObject) dtObject(sh->firstObject, 0);
  }
}

// Without a SUBSTRUCTURE section residues are ordered by first
// appearance; a lone hydrogen joins its residue, a water goes last.
TEST_F(Mol2ProteinTest, OrderLoneHydrogenAndWater) {
  read("ord.mol2", mol2("pep", "PROTEIN",
                        " 1 O 0 0 0 O.3 9 HOH 0 WATER\n"
                        " 2 H1 0.9 0 0 H 9 HOH 0 WATER\n"
                        " 3 CA 5 0 0 C.3 1 LYS1\n"
                        " 4 CA 8 0 0 C.3 2 GLY2\n"
                        " 5 H 9 9 9 H 1 LYS1\n",
                        " 1 1 2 1\n"));
  EXPECT_EQ(value("Name(a_pep.*/*)"), "lys gly hoh");
  EXPECT_EQ(value("Name(a_pep.*/1/*)"), "ca h");
  EXPECT_EQ(value("Nof(a_pep.*/hoh/*)"), "2");
}

// A bond of type nc and one naming an atom not read are dropped; a bond
// from an atom without residue name keeps itself and every later bond.
TEST_F(Mol2ProteinTest, BondRecords) {
  read("bo.mol2", mol2("lig", "PROTEIN",
                       " 1 C1 0 0 0 C.3 1 LIG\n"
                       " 2 C2 5 0 0 C.3 1 LIG\n"
                       " 3 C3 10 0 0 C.3 2\n"
                       " 4 C4 15 0 0 C.3 2\n",
                       " 1 3 4 1\n 2 1 2 1\n 3 2 3 nc\n 4 2 99 1\n"));
  S_OB* ob = object("lig");
  ASSERT_NE(ob, nullptr);
  EXPECT_EQ(bonds(ob), 2);
}

TEST_F(Mol2ProteinTest, BadFiles) {
  testshell::writeFile(home + "/none.mol2", "@<TRIPOS>MOLECULE\nx\n 0 0\nPROTEIN\nNO_CHARGES\n\n@<TRIPOS>ATOM\n");
  testshell::writeFile(home + "/early.mol2", "@<TRIPOS>MOLECULE\nx\n 0 0\nPROTEIN\n");
  run("read mol2 \"none.mol2\"\n");
  EXPECT_NE(reported.find("[34510] error reading MOL2"), std::string::npos) << reported;
  // A text ending inside the MOLECULE record: the object reader names what
  // is missing, the read ends and the console goes on.
  run("read mol2 \"early.mol2\"\nprint 2\n");
  EXPECT_NE(reported.find("[3509] reading atoms/bonds info"), std::string::npos) << reported;
  EXPECT_NE(reported.find("[34510] error reading MOL2"), std::string::npos) << reported;
  EXPECT_EQ(printed, "2 \n");
  EXPECT_EQ(sh->firstObject, nullptr);
}

TEST_F(Mol2ProteinTest, PdbTextColumns) {
  S_MOL2_AT a;
  a.name = "ca";
  a.resName = "ALA12";
  a.element = "C";
  a.resNum = 12;
  a.x = 1.5;
  a.y = -2.25;
  a.z = 1000.125;
  a.standard = true;
  S_MOL2_AT b = a;
  b.name = "c8";
  b.resName = "ra5";
  b.nucleic = true;
  b.standard = false;
  b.chain = 'B';
  std::string text = pdbText({a, b});
  EXPECT_EQ(text,
            "atom      1  ca  ala a  12       1.500  -2.2501000.125  1.00 20.00           C\n"
            "hetatm    2  c8  ra  b  12       1.500  -2.2501000.125  1.00 20.00           C\n");
  EXPECT_EQ(text.find('\n'), 78u);
}

// The coordinates' fast form writes what "%8.3f" writes, for coordinates
// as files give them (four decimals), ties, signs and large values.
TEST(PdbText, CoordinatesAsPrintfWritesThem) {
  std::vector<double> values = {0.0, -0.0, -0.0004, 0.0005, -0.0005, 1.0005, 2.0015, 999.9995, -27.3435, 12345.678,
                                 1e7, -1e7, 123456789.0};
  unsigned seed = 7;
  for (int k = 0; k < 200000; k++) {
    seed = seed * 1103515245u + 12345u;
    values.push_back((static_cast<int>(seed >> 4) % 2000000 - 1000000) / 10000.0);
  }
  for (double v : values) {
    std::string ours;
    mol2protein::fixed3(ours, v);
    char want[64];
    std::snprintf(want, sizeof want, "%8.3f", v);
    ASSERT_EQ(ours, want) << v;
  }
}

TEST(StdResidues, NamesAreExact) {
  EXPECT_EQ(isStdResName("ala"), 1);
  EXPECT_EQ(isStdResName("pro"), 1);
  EXPECT_EQ(isStdResName("ALA"), 0);
  EXPECT_EQ(isStdResName("alanine"), 0);
  EXPECT_EQ(isStdResName(nullptr), 0);
  EXPECT_EQ(isStdResNameNucl("dt"), 1);
  EXPECT_EQ(isStdResNameNucl("dt_"), 0);
}

class StdNamesTest : public Mol2ProteinTest {
protected:
  std::vector<S_MOL2_AT> atoms;
  std::vector<S_MOL2_BO> bonds;
  void atom(const char* name, const char* element, const char* res, int num, int order = 1) {
    S_MOL2_AT a;
    a.id = static_cast<int>(atoms.size()) + 1;
    a.name = name;
    a.element = element;
    a.resName = res;
    a.resNum = num;
    a.order = order;
    atoms.push_back(a);
  }
  void bond(int i, int j, int order = 1) {
    S_MOL2_BO b;
    std::memset(&b, 0, sizeof b);
    b.orig = i;
    b.targ = j;
    b.bord = order;
    b.names[0] = 'x';
    bonds.push_back(b);
  }
  // A backbone n ca c o named x1 to x4 with the hydrogen h1 on n.
  void backbone(const char* res) {
    const char* el[] = {"N", "C", "C", "O", "H"};
    for (int k = 0; k < 5; k++) atom(k < 4 ? ("x" + std::to_string(k + 1)).c_str() : "h1", el[k], res, 12);
    bond(0, 1);
    bond(1, 2);
    bond(2, 3, 2);
    bond(0, 4);
  }
  std::string names() {
    assignStandardNames(atoms, bonds.data(), static_cast<int>(bonds.size()));
    std::string s;
    for (const S_MOL2_AT& a : atoms) s += (s.empty() ? "" : " ") + a.name;
    return s;
  }
};

TEST_F(StdNamesTest, AlanineByItsGraph) {
  backbone("ALA12");
  atom("x6", "C", "ALA12", 12);
  bond(1, 5);
  EXPECT_EQ(names(), "n ca c o hn cb");
}

TEST_F(StdNamesTest, PrefixGivesTheTemplate) {
  backbone("GLYX12");
  EXPECT_EQ(names(), "n ca c o hn");
}

TEST_F(StdNamesTest, NoTemplateKeepsNames) {
  backbone("HOH1");
  EXPECT_EQ(names(), "x1 x2 x3 x4 h1");
}

// A lysine whose side chain stops after cg takes the generic names.
TEST_F(StdNamesTest, BrokenLysineTakesAGenericPattern) {
  backbone("LYS3");
  atom("x6", "C", "LYS3", 12);
  atom("x7", "C", "LYS3", 12);
  bond(1, 5);
  bond(5, 6);
  EXPECT_EQ(names(), "n ca c o hn cb cg");
}

// Nothing fits: the warning only under l_warn, and the hydrogen on n
// still becomes hn once the backbone n is named.
TEST_F(StdNamesTest, UnmatchedResidueWarnsOnlyWhenAsked) {
  atom("n", "N", "SER4", 4);
  atom("h", "H", "SER4", 4);
  bond(0, 1);
  std::vector<S_MOL2_AT> kept = atoms;
  std::string quiet = testshell::errorsOf([&] { EXPECT_EQ(names(), "n hn"); });
  quiet += testshell::drain(err);
  EXPECT_EQ(quiet.find("cannot set atom names"), std::string::npos) << quiet;
  setLogical("l_warn", 1);
  atoms = kept;
  std::string loud = testshell::errorsOf([&] { names(); });
  loud += testshell::drain(err);
  EXPECT_NE(loud.find(" Warning> cannot set atom names for ser4. Probably incorrect connectivity is provided ("),
            std::string::npos)
      << loud;
}

// Atoms after the last ordered residue keep their names; an empty list
// stays empty.
TEST_F(StdNamesTest, UnorderedAtomsAndEmptyList) {
  EXPECT_EQ(names(), "");
  backbone("ALA1");
  for (size_t k = 0; k < atoms.size(); k++) atoms[k].order = k == 0 ? 1 : INT_MAX;
  atoms[0].resNum = 1;
  for (size_t k = 1; k < atoms.size(); k++) atoms[k].resNum = 2;
  EXPECT_EQ(names(), "x1 x2 x3 x4 h1");
}

}  // namespace mol2protein_test
