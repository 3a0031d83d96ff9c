// Tests of chemical files and shell values made into the chemistry's
// forms: RD, RXN, mol2 and SMILES files read into tables through the
// command loop (real mol2 data of pymol-data too), the reaction array of
// RXN records, the engine's data tables read once under their prefixed
// base name (user copy first, fresh reads, system marks, the shell state
// put back), and vectors of chemicals from string arrays and parrays.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/values/gvector.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemhandles.h"
#include "chem/shell/chemtables.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"
#include "tests/engine/io/read/chemtablefixture.h"

namespace chemtables_test {

// The path is where the pymol-data package installs its test data. RealMol2File asserts that the
// file exists, so a machine without the package fails that test rather than skipping it.
const char kSmall03[] = "/usr/share/pymol/test/dat/small03.mol2";

// A Molfile of the atoms in a row, bonded in order (single bonds).
std::string molBlock(const std::vector<const char*>& atoms) {
  // The list needs at least one atom: the bond count is size() - 1 in an unsigned type and would
  // wrap for an empty list. A single atom is fine, giving a count of 0 and no bond lines.
  char line[128];
  // The Molfile header takes three lines, here blank, "test" and blank, so the counts line must
  // come fourth. Its fields are three columns wide: {"C", "C", "O"} gives "  3  2".
  std::snprintf(line, sizeof line, "\n  test\n\n%3zu%3zu  0  0  0  0  0  0  0  0999 V2000\n", atoms.size(),
                atoms.size() - 1);
  std::string s = line;
  for (size_t i = 0; i < atoms.size(); i++) {
    std::snprintf(line, sizeof line, "%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n",
                  1.5 * static_cast<double>(i), 0.0, 0.0, atoms[i]);
    s += line;
  }
  // Molfile atoms are numbered from 1, so bond i joins atoms i and i + 1. Three atoms give the
  // bonds 1-2 and 2-3.
  for (size_t i = 1; i < atoms.size(); i++) {
    std::snprintf(line, sizeof line, "%3zu%3zu  1  0\n", i, i + 1);
    s += line;
  }
  return s + "M  END\n";
}

// An RXN record of one reactant and one product.
std::string rxnBlock(const std::vector<const char*>& reactant, const std::vector<const char*>& product) {
  // The counts line is fixed at "  1  1", so exactly one reactant and one product block must
  // follow. Nothing closes the record; when several are joined, the next $RXN line starts a new
  // one.
  return "$RXN\n\n  test\n\n  1  1\n$MOL\n" + molBlock(reactant) + "$MOL\n" + molBlock(product);
}

// A mol2 molecule of a chain of atoms with two data sections.
std::string mol2Molecule(const char* name, const std::vector<const char*>& atoms, const char* comment,
                         const char* priority) {
  // The molecule name and the two closing sections come back as the columns NAME_, COMMENT and
  // PRIORITY. For three atoms the counts line reads "3 2 1 0 0": atoms, bonds, then one
  // substructure.
  std::string s = std::string("@<TRIPOS>MOLECULE\n") + name + "\n" + std::to_string(atoms.size()) + " " +
                  std::to_string(atoms.size() - 1) + " 1 0 0\nSMALL\nNO_CHARGES\n\n@<TRIPOS>ATOM\n";
  for (size_t i = 0; i < atoms.size(); i++)
    s += "  " + std::to_string(i + 1) + " " + atoms[i] + std::to_string(i + 1) + " " + std::to_string(1.5 * i) +
         " 0.0 0.0 " + atoms[i] + ".3 1 LIG 0.0\n";
  s += "@<TRIPOS>BOND\n";
  // A bond line holds its own number, its two atoms and the order. As atom lines are numbered from
  // i + 1, bond 1 joins atoms 1 and 2.
  for (size_t i = 1; i < atoms.size(); i++)
    s += "  " + std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(i + 1) + " 1\n";
  return s + "@<TRIPOS>COMMENT\n" + comment + "\n@<TRIPOS>PRIORITY\n" + priority + "\n";
}

class ChemTableReadersTest : public chemtablefixture::ChemTableReaderTest {
protected:
  // The test's home directory stands in for the installed data directory. A null prefix names the
  // table by the bare base name of the file.
  S_VATB* systemTable(const char* file, bool chemical, unsigned long long options, const char* prefix = "sys_") {
    return rdGetTable(home.c_str(), file, chemical, nullptr, options, prefix);
  }
};

// One file read and what is checked of the resulting table. The shape is the row count followed by
// each column as name:type. The cells are those of one column joined by "|": "#3" is a chemical of
// three atoms, "1>1" a reaction of one reactant and one product, "-" a cell without a structure,
// and nothing between bars an empty cell.
struct Case {
  const char* what;
  const char* command;
  const char* file;
  std::string text;
  const char* table;
  const char* shape;
  const char* column;
  const char* cells;
};

TEST_F(ChemTableReadersTest, ChemicalFilesMakeTables) {
  // The two records differ on purpose: NOTE occurs only in the second, so the column has to be
  // added late and the first row stays empty, giving "|late". The chains of three and seven atoms
  // tell the rows apart as "#3|#7".
  std::string two = "$RDFILE 1\n$DATM 2026\n$MFMT\n" + molBlock({"C", "C", "O"}) +
                    "$DTYPE NAME\n$DATUM ethanol\n$DTYPE MW\n$DATUM 46\n$MFMT\n" +
                    molBlock({"C", "C", "C", "C", "C", "C", "O"}) +
                    "$DTYPE NAME\n$DATUM heptanol\n$DTYPE MW\n$DATUM 94\n$DTYPE NOTE\n$DATUM late\n";
  // A reaction after a molecule has no column of its kind to go to.
  std::string mixed = "$MFMT\n" + molBlock({"C", "O"}) + "$DTYPE N\n$DATUM 1\n$RFMT\n" +
                      rxnBlock({"C", "C"}, {"C", "O"}) + "$DTYPE N\n$DATUM 2\n";
  // The records differ in elements and size, yet each has one molecule per side, hence "1>1" three
  // times. The reactants N and S also cover molecules without bonds.
  std::string three = rxnBlock({"C", "C"}, {"C", "O"}) + rxnBlock({"N"}, {"N", "O"}) + rxnBlock({"S"}, {"S", "S"});
  std::string mol2 = mol2Molecule("ethanol", {"C", "C", "O"}, "first", "12") +
                     mol2Molecule("methanol", {"C", "O"}, "second", "7");
  // Several rows repeat the same file and shape and differ only in the column they look at. In the
  // mixed file the reaction still makes a row and fills N; only its mol cell is "-".
  const Case cases[] = {
      {"RD fields typed by their first value", "table", "two.rdf", two, "two", "2: mol:P NAME:S MW:I NOTE:S",
       "MW", "46|94"},
      {"an RD field of the second record only", "table", "two.rdf", two, "two", "2: mol:P NAME:S MW:I NOTE:S",
       "NOTE", "|late"},
      {"RD structures", "table", "two.rdf", two, "two", "2: mol:P NAME:S MW:I NOTE:S", "mol", "#3|#7"},
      {"a reaction after a molecule", "reaction", "mixed.rdf", mixed, "mixed", "2: mol:P N:I", "mol", "#2|-"},
      {"three RXN records", "reaction", "three.rxn", three, "three", "3: rxn:X", "rxn", "1>1|1>1|1>1"},
      {"mol2 molecules", "table", "two.mol2", mol2, "two", "2: mol:P NAME_:S COMMENT:S PRIORITY:I", "mol",
       "#3|#2"},
      {"a mol2 section of every molecule is one column", "table", "two.mol2", mol2, "two",
       "2: mol:P NAME_:S COMMENT:S PRIORITY:I", "PRIORITY", "12|7"},
      {"read mol2 table", "mol2 table", "two.mol2", mol2, "two", "2: mol:P NAME_:S COMMENT:S PRIORITY:I",
       "COMMENT", "first|second"},
      {"mol2 names", "table mol2", "two.mol2", mol2, "two", "2: mol:P NAME_:S COMMENT:S PRIORITY:I", "NAME_",
       "ethanol|methanol"},
      {"quoted SMILES in a CSV with a header", "smiles", "q.smi", "ID,SMILES,NOTE\n12,\"CCO\",\"a,b\"\n13,\"C\",c\n",
       "q", "2: ID:I SMILES:P NOTE:S", "SMILES", "#3|#1"},
      {"quotes kept out of text cells", "smiles", "q.smi", "ID,SMILES,NOTE\n12,\"CCO\",\"a,b\"\n13,\"C\",c\n",
       "q", "2: ID:I SMILES:P NOTE:S", "NOTE", "a,b|c"},
      {"numbers then SMILES without a header", "smiles", "n.smi", "7 CCO\n8 C\n", "n", "2: A:I mol:P", "mol",
       "#3|#1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only SMILES texts with a comma are read as CSV with a header. "7 CCO\n8 C\n" has none, so it
    // gets no options and its columns take the default names A and mol.
    const char* options = std::strcmp(c.command, "smiles") == 0 && c.text.find(',') != std::string::npos
                              ? "separator=\",\" header"
                              : "";
    readFile(c.command, c.file, c.text, options);
    EXPECT_EQ(shape(c.table), c.shape) << reported << printed;
    EXPECT_EQ(cells(c.table, c.column), c.cells);
    // Many rows make a table of the same name, such as "two". Without the delete, a read that
    // failed could be judged by the table left from the row before.
    run((std::string("delete ") + c.table + "\n").c_str());
  }
}

TEST_F(ChemTableReadersTest, RealMol2File) {
  ASSERT_TRUE(std::filesystem::exists(kSmall03)) << kSmall03 << " is missing: install pymol-data";
  run((std::string("read table \"") + kSmall03 + "\"\n").c_str());
  // The row count is checked, but the number of columns is left open: the text after it is
  // searched for separately.
  EXPECT_NE(reported.find(" Info> table 'small03' 16 rows, "), std::string::npos) << printed << reported;
  EXPECT_NE(reported.find(" columns created"), std::string::npos) << reported;
  S_VATB* t = table("small03");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->nRow, 16);
  // Glycine with its hydrogens first.
  EXPECT_EQ(cells("small03", "mol").substr(0, 4), "#10|");
  // The nine characters include the separating bar, so the first name must end there and not
  // merely begin with AGLYSL01.
  EXPECT_EQ(cells("small03", "NAME_").substr(0, 9), "AGLYSL01|");
}

TEST_F(ChemTableReadersTest, Mol2FilesThatMakeNoTable) {
  file("bad.mol2", "a data line first\n@<TRIPOS>MOLECULE\nx\n");
  const struct {
    const char* command;
    const char* reported;
  } cases[] = {
      {"read table \"bad.mol2\"\n", "Can not read 'bad.mol2' as mol2 file. stopped at line 1"},
      {"read table mol2 \"missing.mol2\"\n", "not found"},
  };
  for (const auto& c : cases) {
    run(c.command);
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.command << reported;
  }
  EXPECT_EQ(table("bad"), nullptr);
}

TEST_F(ChemTableReadersTest, ReactionArrayOfRxnRecords) {
  std::string three = rxnBlock({"C", "C"}, {"C", "O"}) + rxnBlock({"N"}, {"N", "O"}) + rxnBlock({"S"}, {"S", "S"});
  // Starting from -1 shows that the call itself sets the count. The junk text later has to bring
  // it from 3 down to 0.
  int n = -1;
  Reaction** r = reaction_from_molfile_multi(three.data(), static_cast<long long>(three.size()), &n);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(n, 3);
  for (int i = 0; i < n; i++) {
    ASSERT_NE(r[i], nullptr);
    EXPECT_EQ(r[i]->reactants.size(), 1);
    EXPECT_EQ(r[i]->products.size(), 1);
    // The caller owns both the reactions and the array. Each reaction is released first, because
    // the array holds the pointers to them, and the array itself then goes back through std::free.
    free_reaction(r[i]);
  }
  std::free(r);
  const std::string junk = "not a reaction\n";
  EXPECT_EQ(reaction_from_molfile_multi(junk.data(), static_cast<long long>(junk.size()), &n), nullptr);
  EXPECT_EQ(n, 0);
}

TEST_F(ChemTableReadersTest, SystemTablesAreReadOnce) {
  // The "#" line is skipped and the next one names the columns, which leaves one data row.
  file("CHEMNORMRULES.tab", "# rules\nfrom\tto\tname\n[N+](=O)[O-]\tN(=O)=O\tnitro\n");
  S_VATB* t = systemTable("CHEMNORMRULES.tab", false, SYSTABLE_READ);
  ASSERT_NE(t, nullptr) << reported;
  EXPECT_STREQ(t->name, "sys_CHEMNORMRULES");
  EXPECT_EQ(shape("sys_CHEMNORMRULES"), "1: from:S to:S name:S");
  EXPECT_EQ(cells("sys_CHEMNORMRULES", "name"), "nitro");
  // A system table and its columns are marked, and delete leaves them.
  EXPECT_EQ(t->flags & 0x48u, 0x48u);
  // Comparing with the whole mask demands both of its bits; other flags may be set as well.
  EXPECT_EQ(static_cast<S_VAANY*>(t->tb[0])->flags & 0x48u, 0x48u);
  run("delete sys_CHEMNORMRULES\n");
  EXPECT_NE(table("sys_CHEMNORMRULES"), nullptr);
  // Found again, not read: the changed file is not looked at.
  file("CHEMNORMRULES.tab", "from\tto\tname\na\tb\tfirst\nc\td\tsecond\n");
  // The same pointer shows that the existing table was returned. The file now holds two rows, so a
  // reread would also change the name cells checked next.
  EXPECT_EQ(systemTable("CHEMNORMRULES.tab", false, SYSTABLE_READ), t);
  EXPECT_EQ(cells("sys_CHEMNORMRULES", "name"), "nitro");
  // A fresh read replaces it.
  ASSERT_NE(systemTable("CHEMNORMRULES.tab", false, SYSTABLE_READ | 0x100), nullptr);
  // Two rows instead of one show that adding 0x100 to the options made the changed file count.
  EXPECT_EQ(cells("sys_CHEMNORMRULES", "name"), "first|second");
  // Without a prefix the table is the base name; a missing file gives none.
  ASSERT_NE(systemTable("CHEMNORMRULES.tab", false, SYSTABLE_READ, nullptr), nullptr);
  EXPECT_EQ(shape("CHEMNORMRULES"), "2: from:S to:S name:S");
  // The message may go to the process's stderr or to the shell's error stream, so both are
  // collected and joined before the search.
  testing::internal::CaptureStderr();
  EXPECT_EQ(systemTable("MISSING.tab", false, SYSTABLE_READ), nullptr);
  std::string missing = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(missing.find("MISSING.tab\" not found"), std::string::npos) << missing;
  EXPECT_EQ(table("sys_MISSING"), nullptr);
}

TEST_F(ChemTableReadersTest, SystemTablesPreferTheUserCopyAndPutTheShellBack) {
  std::filesystem::create_directory(home + "/user");
  file("TAUTOFILTER.tab", "smarts\n[#6]\n");
  // The two copies hold different patterns, so the cells tell which file was read: "[#6]" would
  // mean the installed one.
  file("user/TAUTOFILTER.tab", "smarts\n[#7]\n[#8]\n");
  setString("s_userDir", home + "/user");
  setLogical("l_info", 1);
  // A nonzero nesting level imitates a call from inside macros. The loader must create the table
  // outside that level and then restore it.
  sh->macroLevel = 3;
  S_VATB* t = systemTable("TAUTOFILTER.tab", false, SYSTABLE_READ);
  ASSERT_NE(t, nullptr) << reported;
  EXPECT_EQ(cells("sys_TAUTOFILTER", "smarts"), "[#7]|[#8]");
  // Made as a global variable, with the nesting level and l_info back.
  EXPECT_EQ(sh->macroLevel, 3);
  sh->macroLevel = 0;
  int type = 0;
  EXPECT_EQ(static_cast<S_VALO*>(fnimnaValue("l_info", &type))->value, 1);
  // The level was 3 during the call, so a bound of 2 shows that the table was not made at the
  // caller's level.
  EXPECT_LE(t->level, 2);
}

TEST_F(ChemTableReadersTest, PageInputReadsOnlyTheInstalledData) {
  std::filesystem::create_directory(home + "/user");
  file("TAUTOFILTER.tab", "smarts\n[#6]\n");
  file("user/TAUTOFILTER.tab", "smarts\n[#7]\n");
  setString("s_userDir", home + "/user");
  setString("s_vekhome", home + "/");
  sh->autoStartup = 1;
  S_VATB* t = rdGetTable(settingText("s_vekhome"), "TAUTOFILTER.tab", false, nullptr, SYSTABLE_READ, "sys_");
  // The flag is cleared before the first assertion, since a failing ASSERT returns at once and
  // would leave it set.
  sh->autoStartup = 0;
  ASSERT_NE(t, nullptr) << reported;
  EXPECT_EQ(cells("sys_TAUTOFILTER", "smarts"), "[#6]");
}

TEST_F(ChemTableReadersTest, ChemicalSystemTables) {
  std::string sd = molBlock({"C", "Cl"}) + ">  <Name>\nchloride\n\n$$$$\n" + molBlock({"C", "C", "O"}) +
                   ">  <Name>\nalcohol\n\n$$$$\n";
  file("CHEMFILTER.sdf", sd);
  S_VATB* t = systemTable("CHEMFILTER.sdf", true, SYSTABLE_READ);
  ASSERT_NE(t, nullptr) << reported;
  EXPECT_STREQ(t->name, "sys_CHEMFILTER");
  EXPECT_EQ(cells("sys_CHEMFILTER", "mol"), "#2|#3");
  EXPECT_EQ(cells("sys_CHEMFILTER", "Name"), "chloride|alcohol");
  EXPECT_EQ(printed.find("Info>"), std::string::npos) << printed;
}

TEST_F(ChemTableReadersTest, ChemicalVectorsFromArrays) {
  run("sm = {\"CCO\",\"C((\",\"c1ccccc1\"}\n");
  int type = 0;
  const S_VASTAY* s = static_cast<const S_VASTAY*>(fnimnaValue("sm", &type));
  ASSERT_EQ(type, WD_SARRAY) << reported;
  // "C((" does not parse, but it keeps its place as a null chemical. The vector therefore has the
  // array's size, and indices match between the two.
  GVector<Chemical> v = sarray2chemarray(s);
  ASSERT_EQ(v.size(), 3);
  EXPECT_EQ(chemical_nof_atom(v[0].data()), 3);
  EXPECT_TRUE(v[1].isNull());
  EXPECT_EQ(chemical_nof_atom(v[2].data()), 6);

  file("three.smi", "CCO\nC\nCC\n");
  run("read smiles \"three.smi\"\n");
  S_VATB* t = table("three");
  ASSERT_NE(t, nullptr) << reported;
  S_VAPTAY* p = static_cast<S_VAPTAY*>(t->tb[0]);
  // A limit of -1 takes all rows and 0 takes none. A limit above the row count is cut to it, so 5
  // gives 3, while 2 stops after two rows.
  struct {
    bool copy;
    int limit;
    int size;
  } cases[] = {{false, -1, 3}, {false, 0, 0}, {false, 5, 3}, {true, 2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    GVector<Chemical> chemicals = parray2chemarray(p, c.copy, c.limit);
    ASSERT_EQ(chemicals.size(), c.size);
    for (int i = 0; i < chemicals.size(); i++) {
      // Shared records or copies with the same structure.
      EXPECT_EQ(chemicals[i].data() == p->pt[i], !c.copy);
      EXPECT_EQ(chemical_nof_atom(chemicals[i].data()), chemical_nof_atom(static_cast<ChemicalData*>(p->pt[i])));
    }
  }
  // The shared references are given back with the vector.
  int before = static_cast<ChemicalData*>(p->pt[0])->refCount;
  { GVector<Chemical> shared = parray2chemarray(p, false, -1); }
  // The inner braces destroy the vector before the count is read again. A reference not given back
  // would leave the count too high, and one released twice would leave it too low.
  EXPECT_EQ(static_cast<ChemicalData*>(p->pt[0])->refCount, before);
}

}  // namespace chemtables_test
