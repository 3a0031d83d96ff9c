// Tests of reaction, RD and SMILES files read into tables: read reaction of
// RXN and RD files (structure column by the first record, data fields as
// typed columns in any case), the RD road of read table mol, read smiles
// of a real SMILES file and of small ones (chemical column found by its
// first value, typed columns, header names, quotes, separators, short and
// empty lines), table names, and the inputs that make no table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/model/molwriter.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tests/engine/io/read/chemtablefixture.h"
#include "tests/engine/io/read/rdtextfixture.h"
#include "tests/engine/testshell.h"

namespace rdrxntable_test {

// The real file is read under its full path, and the table is still expected to be called bzr, the
// file name without directory and extension.
const char kBzrSmiles[] = "/usr/share/RDKit/Projects/DbCLI/testData/bzr.smi";

// The length is passed along, so the copy does not depend on where a zero byte stands.
std::string str(const KivString& s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }

// The chemical lives only in this function, so its MOL text is returned as a std::string of its
// own.
std::string molBlock(const char* smiles) {
  Chemical c(KivString(smiles), nullptr);
  return str(chemAsString(c.data(), MOL_HEADER, nullptr));
}

// A SMILES that does not parse is marked with EXPECT, because the ASSERT macros of gtest return
// without a value and do not compile in a function that returns one.
std::string rxnBlock(const char* smiles) {
  Reaction r;
  EXPECT_TRUE(r.fromSmiles(KivString(smiles), nullptr, false)) << smiles;
  return str(r.asString());
}

// An RD record of a molecule (smiles) or a reaction (with ">>") and its
// fields.
std::string rdRecord(const char* smiles, const std::vector<std::pair<std::string, std::string>>& fields) {
  // The marker line tells the reader which kind of block follows: "CC.O>>CCO" gives $RFMT and an
  // RXN block, "CCO" gives $MFMT and a MOL block.
  std::string s = std::strstr(smiles, ">>") ? "$RFMT\n" + rxnBlock(smiles) : "$MFMT\n" + molBlock(smiles);
  // Fields are written in the order given, and the expected shapes rely on it: MW and NAME of the
  // first record come before LATE, which first appears in the second.
  for (const auto& f : fields) s += "$DTYPE " + f.first + "\n$DATUM " + f.second + "\n";
  return s;
}

// An empty subclass gives these tests a suite name of their own while the helpers come from the
// shared fixture.
class ChemTableTest : public chemtablefixture::ChemTableReaderTest {};

struct Case {
  const char* what;
  const char* file;
  std::string text;
  const char* options;
  const char* table;
  const char* shape;
  const char* column;
  // The cells of one column, top to bottom, with "|" between them. A chemical shows its atoms
  // without hydrogens, so CCO is #3, and "-" when there is none; a reaction shows
  // reactants>products, so CC.O>>CCO is 2>1.
  const char* cells;
};

TEST_F(ChemTableTest, ReactionAndRdFilesMakeTables) {
  std::string twoRxn = rxnBlock("CC.O>>CCO") + rxnBlock("C=C>>CC");
  // The three records spell one field MW, mw and Mw, and the column keeps the first spelling. Only
  // the second has LATE, so its integer column reads 0|7|0, while the missing NAME texts read as
  // empty.
  std::string mols = rdRecord("CCO", {{"MW", "46.07"}, {"NAME", "ethanol"}}) +
                     rdRecord("C", {{"mw", "16.04"}, {"LATE", "7"}}) + rdRecord("CC", {{"Mw", "30"}});
  std::string rxns = rdRecord("CC.O>>CCO", {{"YIELD", "85"}}) + rdRecord("C=C>>CC", {{"YIELD", "40"}});
  const Case cases[] = {
      {"RXN records, one row each", "two.rxn", twoRxn, "", "two", "2: rxn:X", "rxn", "2>1|1>1"},
      {"an RD file of molecules", "m.rdf", "$RDFILE 1\n$DATM 2026\n" + mols, "", "m",
       "3: mol:P MW:R NAME:S LATE:I", "mol", "#3|#1|#2"},
      {"field names in any case fill one column", "m.rdf", mols, "", "m", "3: mol:P MW:R NAME:S LATE:I", "MW",
       "46.07|16.04|30"},
      {"a field of later records only", "m.rdf", mols, "", "m", "3: mol:P MW:R NAME:S LATE:I", "LATE", "0|7|0"},
      {"empty string cells are empty texts", "m.rdf", mols, "", "m", "3: mol:P MW:R NAME:S LATE:I", "NAME",
       "ethanol||"},
      {"an RD file of reactions", "r.rdf", rxns, "", "r", "2: rxn:X YIELD:I", "YIELD", "85|40"},
      {"the RD extension in any case", "R2.RDF", rxns, "", "R2", "2: rxn:X YIELD:I", "rxn", "2>1|1>1"},
      {"a text field mol leaves the chemicals", "t.rdf", rdRecord("CCO", {{"mol", "text"}, {"A", "x"}}), "",
       "t", "1: mol:P A:S", "mol", "#3"},
      {"name= names the table", "two.rxn", twoRxn, "name=\"pairs\"", "pairs", "2: rxn:X", "rxn", "2>1|1>1"},
  };
  // The case with a field called mol checks a clash of names: the column of chemicals stays, the
  // text is dropped, and the next field A still gets its column.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    readFile("reaction", c.file, c.text, c.options);
    EXPECT_EQ(shape(c.table), c.shape) << reported;
    EXPECT_EQ(cells(c.table, c.column), c.cells);
    // Cases reuse file names such as m.rdf, and a table left behind would push the next one to a
    // name like m_1.
    run((std::string("delete ") + c.table + "\n").c_str());
  }
}

TEST_F(ChemTableTest, ReactionReaderReportsAndNamesUniquely) {
  file("two.rxn", rxnBlock("CC.O>>CCO") + rxnBlock("C=C>>CC"));
  run("read reaction \"two.rxn\"\n");
  EXPECT_NE(printed.find(" Info> 2 reactions read from 'two.rxn' into 'two'"), std::string::npos) << printed;
  // A second read does not replace the first table.
  run("read reaction \"two.rxn\"\n");
  // The taken name gets a suffix, and the two checks below show that the old table and the new one
  // both stand whole.
  EXPECT_NE(printed.find("into 'two_1'"), std::string::npos) << printed << reported;
  EXPECT_EQ(shape("two"), "2: rxn:X");
  EXPECT_EQ(shape("two_1"), "2: rxn:X");
  // read table mol of an RD file takes the RD road and reports like it.
  file("r.RDF", rdRecord("CC.O>>CCO", {{"YIELD", "85"}}));
  // The upper-case extension alone must send read table mol to the RD reader, which makes a rxn
  // column and reports reactions.
  run("read table mol \"r.RDF\"\n");
  EXPECT_EQ(shape("r"), "1: rxn:X YIELD:I") << reported;
  EXPECT_NE(printed.find(" Info> 1 reactions read from 'r.RDF' into 'r'"), std::string::npos) << printed;
}

TEST_F(ChemTableTest, SmilesFilesMakeTables) {
  // Without a header, columns are named by position, A, B, C, and the chemical column takes the
  // name mol in place of its letter: "12 CCO 1.5" gives A, mol, C. A header overrides this as far
  // as it reaches, so "ID SMILES" names the chemicals SMILES, while a lone "ID" leaves them as
  // mol. The first data line sets the width: after "CCO x", the z of "CC y z" is cut.
  const Case cases[] = {
      {"SMILES then a name", "a.smi", "CCO ethanol\nC methane\n", "", "a", "2: mol:P B:S", "B", "ethanol|methane"},
      {"numbers before the SMILES", "n.smi", "12 CCO 1.5\n13 C 2\n", "", "n", "2: A:I mol:P C:R", "A", "12|13"},
      {"the chemicals of the lines", "n.smi", "12 CCO 1.5\n13 C 2\n", "", "n", "2: A:I mol:P C:R", "mol", "#3|#1"},
      {"header names the columns", "h.smi", "ID SMILES\n12 CCO\n13 C\n", "header", "h", "2: ID:I SMILES:P",
       "SMILES", "#3|#1"},
      {"a header shorter than the lines", "h2.smi", "ID\n12 CCO\n13 C\n", "header", "h2", "2: ID:I mol:P", "ID",
       "12|13"},
      {"only the first SMILES column holds chemicals", "two.smi", "CCO CC\nC O\n", "", "two", "2: mol:P B:S", "B",
       "CC|O"},
      {"quoted SMILES with the separator inside", "q.smi", "\"CCO\",\"x,y\"\n\"CC\",z\n", "separator=\",\"",
       "q", "2: mol:P B:S", "B", "x,y|z"},
      {"quoted chemicals are read without the quotes", "q.smi", "\"CCO\",\"x,y\"\n\"CC\",z\n",
       "separator=\",\"", "q", "2: mol:P B:S", "mol", "#3|#2"},
      {"a regular expression separator", "t.smi", "CCO\t\t5\nC\t6\n", "separator=\"\\t+\"", "t",
       "2: mol:P B:I", "B", "5|6"},
      {"empty lines are skipped", "e.smi", "CCO 1\n\n\nC 2\n", "", "e", "2: mol:P B:I", "B", "1|2"},
      {"short lines give empty cells, long ones are cut", "s.smi", "CCO x\nC\nCC y z\n", "", "s",
       "3: mol:P B:S", "B", "x||y"},
      {"CR LF line ends", "c.smi", "CCO x\r\nC y\r\n", "", "c", "2: mol:P B:S", "B", "x|y"},
      {"an unreadable SMILES gives no chemical", "u.smi", "CCO 1\nC(( 2\n", "", "u", "2: mol:P B:I", "mol",
       "#3|-"},
      {"name= names the table", "a.smi", "CCO ethanol\n", "name=\"sm\"", "sm", "1: mol:P B:S", "B", "ethanol"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The text is written and read again for every case, also where two cases share a file to look
    // at different columns.
    readFile("smiles", c.file, c.text, c.options);
    EXPECT_EQ(shape(c.table), c.shape) << reported;
    EXPECT_EQ(cells(c.table, c.column), c.cells);
    run((std::string("delete ") + c.table + "\n").c_str());
  }
}

TEST_F(ChemTableTest, RealSmilesFile) {
  // ASSERT ends the test here, since every later check would fail for the same missing file.
  ASSERT_TRUE(std::filesystem::exists(kBzrSmiles))
      << kBzrSmiles << " is missing: scripts/setup installs it with rdkit-data";
  run((std::string("read smiles \"") + kBzrSmiles + "\"\n").c_str());
  EXPECT_NE(printed.find(" Info> 10 smiles read from "), std::string::npos) << printed << reported;
  EXPECT_EQ(shape("bzr"), "10: mol:P B:S") << reported;
  // Adinazolam, C19H21N5 without its hydrogens.
  EXPECT_EQ(cells("bzr", "mol").substr(0, 4), "#25|");
  // The prefix is 22 characters long: two names of ten letters, each with its "|".
  EXPECT_EQ(cells("bzr", "B").substr(0, 22), "Adinazolam|Alprazolam|");
}

TEST_F(ChemTableTest, InputsThatMakeNoTable) {
  // The scripts are only listed here. They run in CHECK_SCRIPTS, after the files below are
  // written; the two missing files are left out on purpose.
  const testscript::Script scripts[] = {
      {"read reaction \"empty.rxn\"\n", "", "can not read reactions from 'empty.rxn'"},
      {"read reaction \"junk.rxn\"\n", "", "can not read reactions from 'junk.rxn'"},
      {"read reaction \"none.rdf\"\n", "", "can not read reactions from 'none.rdf'"},
      {"read reaction \"missing.rxn\"\n", "", "not found"},
      {"read smiles \"empty.smi\"\n", "", "can not read smiles from 'empty.smi'"},
      {"read smiles \"blank.smi\"\n", "", "can not read smiles from 'blank.smi'"},
      {"read smiles \"missing.smi\"\n", "", "not found"},
  };
  file("empty.rxn", "");
  file("junk.rxn", "not a reaction\n");
  // A header without any record must be refused like an empty file, not give a table of no rows.
  file("none.rdf", "$RDFILE 1\n$DATM 2026\n");
  file("empty.smi", "");
  // Line ends alone, one of them CR LF, so a lone carriage return must not count as a value.
  file("blank.smi", "\n\r\n\n");
  CHECK_SCRIPTS(scripts);
  // These are the names the tables would have taken from their files.
  for (const char* name : {"empty", "junk", "none", "blank"}) EXPECT_EQ(table(name), nullptr) << name;
}

}  // namespace rdrxntable_test
