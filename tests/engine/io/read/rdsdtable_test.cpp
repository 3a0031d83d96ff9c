// Tests of SD files read into tables of chemicals through read table and
// read table mol: real SD files, records and their data items (line ends,
// item names in any case, missing and repeated items, first value lines
// that look like headers), the column kinds, column= and index, the table
// header item, and the inputs that make no table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "chem/model/chemical.h"
#include "chem/model/chemdata.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "tests/engine/io/read/chemtablefixture.h"
#include "tests/engine/io/read/rdtextfixture.h"
#include "tests/engine/testshell.h"
#include "tests/engine/sdrecord.h"

namespace rdsdtable_test {

// The literal row counts and leading values below are taken from these installed files, 163
// records in this one and 200 in the next, so different data under the same paths would need new
// expected values.
const char kBzr[] = "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf";
const char kNciProps[] = "/usr/share/RDKit/Data/NCI/first_200.props.sdf";

using sdrecord::record;

class SdTableTest : public chemtablefixture::ChemTableReaderTest {};

TEST_F(SdTableTest, RealFilesGiveOneRowPerRecordWithTheirItems) {
  // Both files are checked before the first read, so a machine without the data stops here with a
  // message that says what to install.
  for (const char* path : {kBzr, kNciProps})
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing: scripts/setup installs it with rdkit-data";
  // The table is named after the file.
  run((std::string("read table \"") + kBzr + "\"\n").c_str());
  EXPECT_EQ(shape("bzr"), "163: mol:P NAME_:S ACTIVITY:R") << reported;
  std::string activity = cells("bzr", "ACTIVITY");
  // The substring lengths must match the literals: 9 characters take in two whole values with
  // their separators, so a longer second value such as 7.71 would fail.
  EXPECT_EQ(activity.substr(0, 9), "6.87|7.7|");
  EXPECT_EQ(activity.substr(activity.size() - 5), "|8.38");
  std::string chemicals = cells("bzr", "mol");
  EXPECT_EQ(chemicals.find("-"), std::string::npos);
  // Adinazolam, C19H21N5 without its hydrogens.
  EXPECT_EQ(chemicals.substr(0, 4), "#25|") << chemicals.substr(0, 40);

  run((std::string("read table mol \"") + kNciProps + "\" name=\"nci\"\n").c_str());
  std::string s = shape("nci");
  // The 28 characters stop inside the fourth column's name, which pins the order of the first
  // columns without listing them all. The loop below then looks for some of the others at any
  // position.
  EXPECT_EQ(s.substr(0, 28), "200: mol:P NAME_:S AMW:R CLO") << s;
  // The leading blank keeps a name from matching the tail of a longer one. P1 has no kind letter
  // after its colon, so its kind is left open.
  for (const char* col : {" NUM_RINGS:I", " SMILES:S", " CP:S", " P1:", " DAYLIGHT_FPG:S"})
    EXPECT_NE(s.find(col), std::string::npos) << col << " in " << s;
  EXPECT_EQ(cells("nci", "AMW").substr(0, 24), "122.123|332.495|218.553|");
  // P1 is an item of 30 records: the others have empty cells.
  std::string p1 = cells("nci", "P1");
  // The text "no column" is what cells gives for a name the table lacks, so this proves that the
  // column exists and says nothing about its values.
  EXPECT_NE(p1, "no column");
}

// read mol table is the same road as read table mol.
TEST_F(SdTableTest, ReadMolTableIsTheTableRoad) {
  ASSERT_TRUE(std::filesystem::exists(kBzr)) << kBzr << " is missing: scripts/setup installs it with rdkit-data";
  run((std::string("read mol table \"") + kBzr + "\" name=\"viamol\"\n").c_str());
  EXPECT_EQ(shape("viamol"), "163: mol:P NAME_:S ACTIVITY:R") << reported;
  // A chemical cell shows as its unique SMILES (TOOLS.smilesExportAsUnique
  // is on by default); adinazolam comes first.
  run("show viamol[1:1]\n");
  EXPECT_NE(printed.find("\"CN(C)Cc1nnc2CN=C(c3ccccc3)c3cc(ccc3n12)[Cl]\""), std::string::npos)
      << printed << reported;
  EXPECT_EQ(reported.find("[2796]"), std::string::npos) << reported;
}

// One row of the table below: an SD text read with some options, the layout expected of the whole
// table, and the cells expected in one chosen column. A text appears in several rows when more
// than one of its columns is of interest.
struct Case {
  const char* what;
  std::string text;
  // Put at the end of the read command after name="t", so it can hold a bare word such as index or
  // a setting such as column=.
  const char* options;
  const char* shape;
  const char* column;
  const char* cells;
};

TEST_F(SdTableTest, RecordsItemsAndKindsMakeTheColumns) {
  // MW is integer in two records and 44.1 in the third, which makes the whole column real. NAME
  // becomes a string column through methane, since a value with a blank, like propane gas, does
  // not settle a kind.
  std::string mwName =
      record("a", 2, {{"MW", "16"}, {"NAME", "methane"}}) + record("b", 3, {{"MW", "30"}, {"NAME", "ethane"}}) +
      record("c", 1, {{"MW", "44.1"}, {"NAME", "propane gas"}});
  auto crlf = [](std::string s) {
    std::string o;
    for (char c : s) o += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return o;
  };
  // The parameter is a copy, so changing it in place leaves mwName with its LF line ends for the
  // rows that follow.
  auto cr = [](std::string s) {
    for (char& c : s)
      if (c == '\n') c = '\r';
    return s;
  };
  // Missing and empty items differ by column kind. A missing item shows as ND in a real column and
  // as an empty cell in a string column, while an empty value in an integer column reads as 0.
  // With exact, the empty value turns the column into strings and stays empty.
  const Case cases[] = {
      {"items of three records", mwName, "", "3: mol:P NAME_:S MW:R NAME:S", "NAME", "methane|ethane|propane gas"},
      {"chemicals of the molfile part", mwName, "", "3: mol:P NAME_:S MW:R NAME:S", "mol", "#2|#3|#1"},
      {"CR LF line ends", crlf(mwName), "", "3: mol:P NAME_:S MW:R NAME:S", "MW", "16|30|44.1"},
      {"lone CR line ends", cr(mwName), "", "3: mol:P NAME_:S MW:R NAME:S", "NAME", "methane|ethane|propane gas"},
      {"lone CR line ends in the molfile part", cr(mwName), "", "3: mol:P NAME_:S MW:R NAME:S", "mol", "#2|#3|#1"},
      {"CR LF line ends in the molfile part", crlf(mwName), "", "3: mol:P NAME_:S MW:R NAME:S", "mol", "#2|#3|#1"},
      {"items without M  END", record("a", 1, {{"X", "7"}}, "$$$$", false) + record("b", 1, {{"X", "8"}}),
       "", "2: mol:P NAME_:S X:I", "X", "7|8"},
      {"names in any case, first spelling kept", record("a", 1, {{"Mw", "1"}}) + record("b", 1, {{"MW", "2"}}),
       "", "2: mol:P NAME_:S Mw:I", "Mw", "1|2"},
      {"an item of the fifth record only",
       record("a", 1, {{"A", "1"}}) + record("b", 1, {{"A", "2"}}) + record("c", 1, {{"A", "3"}}) +
           record("d", 1, {{"A", "4"}}) + record("e", 1, {{"A", "5"}, {"LATE", "x"}}),
       "", "5: mol:P NAME_:S A:I LATE:S", "LATE", "||||x"},
      {"a last record without $$$$", record("a", 1, {{"A", "1"}}) + record("b", 1, {{"A", "2"}}, ""), "",
       "2: mol:P NAME_:S A:I", "A", "1|2"},
      {"a record without items", record("a", 1, {}) + record("b", 1, {{"A", "2.5"}}), "", "2: mol:P NAME_:S A:R", "A",
       "ND|2.5"},
      {"the first value line is value", record("a", 1, {{"A", "> <B>"}, {"C", "$$$$"}}), "", "1: mol:P NAME_:S A:S C:S",
       "A", "> <B>"},
      {"a repeated item keeps its first value", record("a", 1, {{"A", "first"}, {"A", "second"}}), "",
       "1: mol:P NAME_:S A:S", "A", "first"},
      {"values of several lines", record("a", 1, {{"A", "one\ntwo"}}), "", "1: mol:P NAME_:S A:S", "A", "one\ntwo"},
      {"integer, then real, then string",
       record("a", 1, {{"I", "1"}, {"R", "1"}, {"S", "1"}}) + record("b", 1, {{"I", "2"}, {"R", "2.5"}, {"S", "abc"}}),
       "", "2: mol:P NAME_:S I:I R:R S:S", "S", "1|abc"},
      {"a value with a blank decides nothing",
       record("a", 1, {{"A", "a b"}}) + record("b", 1, {{"A", "5"}}), "", "2: mol:P NAME_:S A:I", "A", "0|5"},
      {"empty values leave numbers",
       record("a", 1, {{"A", ""}}) + record("b", 1, {{"A", "5"}}), "", "2: mol:P NAME_:S A:I", "A", "0|5"},
      {"exact makes an empty value a string",
       record("a", 1, {{"A", ""}}) + record("b", 1, {{"A", "5"}}), "exact", "2: mol:P NAME_:S A:S", "A", "|5"},
      {"column= keeps the named items", mwName, "column={\"MW\"}", "3: mol:P NAME_:S MW:R", "MW", "16|30|44.1"},
      {"index adds the row numbers", mwName, "index", "3: mol:P NAME_:S MW:R NAME:S IX:I", "IX", "1|2|3"},
      {"index leaves out an item IX",
       record("a", 1, {{"IX", "9"}, {"B", "1"}}) + record("b", 1, {{"IX", "8"}, {"B", "2"}}), "index",
       "2: mol:P NAME_:S B:I IX:I", "IX", "1|2"},
  };
  // The file and the table name are the same for every case. Shapes differ from case to case, so
  // the checks also show that a repeated name= yields the new table under that name, with no
  // numbered variant.
  for (const Case& c : cases) {
    file("t.sdf", c.text);
    run((std::string("read table mol \"t.sdf\" name=\"t\" ") + c.options + "\n").c_str());
    EXPECT_EQ(shape("t"), c.shape) << c.what << "\n" << reported;
    EXPECT_EQ(cells("t", c.column), c.cells) << c.what;
  }
  // This looks at the messages after the loop, so the case with an item IX should stay last in the
  // list: its message is then there whether or not a run clears earlier output.
  EXPECT_NE(reported.find("[3866] skipping original column \"IX\" because of the 'index' option"),
            std::string::npos);
}

// Positions by record are 1 then 3 for B, 2 then 1 for A, and 2 in the second record alone for X.
// The largest ones are therefore B 3, A 2 and X 2, which gives the order A, X, B.
TEST_F(SdTableTest, ColumnsFollowTheItemsPositions) {
  // B is seen first, but its largest position (3) puts it after A and X
  // (2 each, kept in the order they were seen).
  file("o.sdf", record("a", 1, {{"B", "1"}, {"A", "1"}}) + record("b", 1, {{"A", "2"}, {"X", "2"}, {"B", "2"}}));
  run("read table \"o.sdf\"\n");
  EXPECT_EQ(shape("o"), "2: mol:P NAME_:S A:I X:I B:I") << reported;
}

TEST_F(SdTableTest, TheFileNameNamesTheTableUniqueUnlessDelete) {
  file("same.sdf", record("a", 1, {{"A", "1"}}));
  run("read table \"same.sdf\"\n");
  EXPECT_EQ(shape("same"), "1: mol:P NAME_:S A:I") << reported;
  run("read table \"same.sdf\"\n");
  EXPECT_EQ(shape("same_1"), "1: mol:P NAME_:S A:I") << reported;
  // With delete the new table takes over the name same. Without it this third read would have gone
  // on to the next free name, which is why same_2 is looked for below.
  run("read table mol \"same.sdf\" delete\n");
  EXPECT_EQ(table("same_2"), nullptr);
  EXPECT_EQ(shape("same"), "1: mol:P NAME_:S A:I");
}

TEST_F(SdTableTest, InputsThatMakeNoTable) {
  const testscript::Script scripts[] = {
      {"read table \"empty.sdf\"\n", "", "[3800] unrecognized sdf/mol file format"},
      {"read table \"noend.sdf\"\n", "", "[3800] unrecognized sdf/mol file format"},
      {"read table mol \"r.RDF\"\n", "", "can not read reactions from 'r.RDF'"},
      {"read table \"missing.sdf\"\n", "", "not found"},
  };
  file("empty.sdf", "");
  // The counts line announces one atom, but the text ends before any atom line, so the molfile
  // part is incomplete.
  file("noend.sdf", "title\n\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n");
  file("r.RDF", "$RDFILE 1\n");
  // The input files have to be written before this line runs the scripts. No file is written for
  // missing.sdf, which is the point of that entry.
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(table("empty"), nullptr);
  EXPECT_EQ(table("r"), nullptr);
}

TEST_F(SdTableTest, DeletingTheTableReleasesItsChemicals) {
  file("d.sdf", record("a", 2, {{"A", "1"}}));
  run("read table \"d.sdf\"\n");
  S_VATB* t = table("d");
  ASSERT_NE(t, nullptr) << reported;
  // The first pt is the first row of the first column, mol. The casts are valid because that
  // column has kind P and its cells point to ChemicalData.
  ChemicalData* d = static_cast<ChemicalData*>(static_cast<S_VAPTAY*>(t->tb[0])->pt[0]);
  ASSERT_NE(d, nullptr);
  // The handle keeps the chemical alive past the deletion of the table, so that refCount can still
  // be read at the end. Building it from a raw pointer does not count a reference, hence the
  // increment by hand: one for the table and one for the handle make 2.
  Chemical held(d);
  d->refCount++;  // the handle's own reference
  EXPECT_EQ(d->refCount, 2);
  int index = -1;
  // The lookup by name supplies the index that dtTable needs, and confirms that d names a table.
  ASSERT_EQ(fnimna("d", &index), WD_TABLE);
  dtTable(index, 1);
  EXPECT_EQ(table("d"), nullptr);
  EXPECT_EQ(d->refCount, 1);
}

TEST_F(SdTableTest, HeaderItemSectionsFollowTheNewTableName) {
  std::string header = "> <ORVANTA_TABLE_HEADER>\n#>s old.comment\nsaved text\n\n";
  // The empty end mark leaves the first record open, so the header item becomes its last item and
  // the $$$$ added here closes it. The shape below shows that the header item makes no column.
  file("h.sdf", record("a", 1, {{"A", "1"}}, "") + header + "$$$$\n" + record("b", 1, {{"A", "2"}}));
  run("read table mol \"h.sdf\" name=\"fresh\"\n");
  EXPECT_EQ(shape("fresh"), "2: mol:P NAME_:S A:I") << reported;
  // The section was stored as old.comment, but its text arrives under the name given by name=. The
  // leading s in the expected value is the kind, followed by the text.
  EXPECT_EQ(value("fresh.comment"), "s saved text") << reported;
  EXPECT_EQ(value("old.comment"), "none");
}

}  // namespace rdsdtable_test
