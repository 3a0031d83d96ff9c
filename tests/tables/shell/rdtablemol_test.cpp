// Tests of tables from molecule files through read table: the column kinds
// that the cells decide (forward only, blanks, empty cells, 32-bit
// integers, qualifiers), index mode, the molecule-name column "NAME_", the
// display extras of renamed columns, the flag of flat chemicals, the
// messages of names that cannot be had, and the real bzr.sdf.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/read/rdsdtable.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/rdtablemol.h"
#include "tables/shell/vektable.h"
#include "tests/engine/sdrecord.h"
#include "tests/tables/shell/tablescript.h"

namespace rdtablemol_test {

const char kBzr[] = "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf";

using Items = std::vector<std::pair<std::string, std::string>>;

// One SD record: a chain of n carbons titled title, flat unless z, with
// its data items.
std::string record(const char* title, const Items& items, int n = 2, double z = 0) {
  // Each record ends with its own delimiter, so a file of several molecules is made by adding the
  // strings together.
  return sdrecord::record(title, n, items, "$$$$", true, z);
}

// Adds reading of SD text and access to column records to the table fixture. The listed columns
// show names, kinds and cells; the helpers here reach the flags and extras, which that listing
// does not give.
class TableMolTest : public tablescript::TableScriptTest {
protected:
  // File and table are the same on each call. A new read replaces the table t of the one before,
  // so the loops need no delete between their cases.
  void read(const std::string& sd, const std::string& options = "") {
    testshell::writeFile(path("t.sdf"), sd);
    run(("read table mol \"" + path("t.sdf") + "\" name=\"t\" " + options + "\n").c_str());
  }
  // Gives null when the name is unknown or belongs to a variable of another kind. The pointer
  // leads into the shell's table array, so fetch it again after a read, which can replace the
  // table.
  S_VATB* tableRecord(const char* name) {
    int index = -1;
    return fnimna(name, &index) == WD_TABLE ? &sh->vatb[index] : nullptr;
  }
  // A missing table and a missing column both end as null. The result is the common head of the
  // array kinds; a caller that needs more has to cast it to the fuller record.
  const S_VAANY* column(const char* table, const char* name) {
    S_VATB* t = tableRecord(table);
    int c = t ? VekTable(t).columnIndex(KivString(name)) : -1;
    return c >= 0 ? static_cast<const S_VAANY*>(t->tb[c]) : nullptr;
  }
  // A missing column gives all bits set, so a check that some bit is clear fails for it instead of
  // passing by accident.
  unsigned flags(const char* table, const char* name) {
    const S_VAANY* a = column(table, name);
    return a ? a->flags : 0xffffffffu;
  }
};

// Values are taken from the first record to the last, and the kind can only widen, from integer to
// real to text. With "1" then "2.5" the column turns real at the second record, and with "2.5"
// then "3" the whole number does not turn it back. With "a b" then "5" the first value is passed
// over, 5 makes the column integer, and the first cell ends as 0.
TEST_F(TableMolTest, CellsDecideTheKindsForwardOnly) {
  struct Case {
    const char* what;
    std::vector<std::string> values;  // item A of one record each; "-" no item
    const char* options;
    // The kind letter and then the cells as listed. A cell without a value shows as 0 in an
    // integer column, as ND in a real one and as nothing in a text one.
    const char* cells;
  } cases[] = {
      {"integers", {"1", "2", "3"}, "", "i=1|2|3"},
      {"an integer then a real", {"1", "2.5"}, "", "r=1|2.5"},
      {"a real then an integer stays real", {"2.5", "3"}, "", "r=2.5|3"},
      {"a word makes a string", {"1", "abc"}, "", "s=1|abc"},
      {"a string stays a string", {"abc", "1"}, "", "s=abc|1"},
      {"an inner blank decides nothing while undecided", {"a b", "5"}, "", "i=0|5"},
      {"an inner blank after the decision", {"5", "a b"}, "", "s=5|a b"},
      {"only blank-holding values", {"a b", "c d"}, "", "s=a b|c d"},
      {"trailing blanks are cut", {"abc \t ", "x"}, "", "s=abc|x"},
      {"a missing item", {"-", "5"}, "", "i=0|5"},
      {"a missing real", {"2.5", "-"}, "", "r=2.5|ND"},
      {"a missing text", {"x", "-"}, "", "s=x|"},
      {"an empty value decides nothing", {"", "5"}, "", "i=0|5"},
      {"exact makes an empty value a string", {"", "5"}, "exact", "s=|5"},
      {"qualifiers", {"<5", "ND", ">7", "2"}, "", "r=<5|ND|>7|2"},
      // Cells hold 32 bits: a wider integer makes the column real.
      {"beyond 32 bits", {"12345678901", "5"}, "", "r=12345678901|5"},
      {"the 32-bit bounds", {"-2147483648", "2147483647"}, "", "i=-2147483648|2147483647"},
      {"one past the bound", {"2147483648", "1"}, "", "r=2147483648|1"},
  };
  for (const Case& c : cases) {
    std::string sd;
    // Every value gets a record of its own, so row i of the table belongs to value i.
    for (size_t i = 0; i < c.values.size(); i++) {
      std::string title = "m" + std::to_string(i);
      // The item B is in all records, so a record without A still has a data item and is told
      // apart from one whose A is empty.
      sd += record(title.c_str(), c.values[i] == "-" ? Items{{"B", "1"}} : Items{{"A", c.values[i]}, {"B", "1"}});
    }
    read(sd, c.options);
    EXPECT_EQ(columns("t")["A"], c.cells) << c.what << "\n" << reported;
  }
}

TEST_F(TableMolTest, IndexModeLeavesOutIxAndNameItems) {
  // The IX values 9 and 8 differ from the row numbers 1 and 2 on purpose: they show below whether
  // the column holds the file's item or the made index.
  std::string sd = record("a", {{"IX", "9"}, {"IXOTHER", "1"}, {"_NAME", "x"}, {"B", "1"}}) +
                   record("b", {{"IX", "8"}, {"IXOTHER", "2"}, {"_NAME", "y"}, {"B", "2"}});
  read(sd);
  // Without the option all items become columns, and _NAME loses its leading underscore.
  EXPECT_EQ(order("t"), "mol,NAME_,IX,IXOTHER,NAME,B") << reported;
  read(sd, "index");
  // Three of the four items are gone, and the IX at the end is the new one, placed after the
  // file's columns.
  EXPECT_EQ(order("t"), "mol,NAME_,B,IX") << reported;
  EXPECT_EQ(columns("t")["IX"], "i=1|2");
  size_t first = reported.find("[3866] skipping original column \"IX\" because of the 'index' option");
  // Asserted because the next search starts at first + 1; with npos that would wrap to 0 and
  // search from the beginning.
  ASSERT_NE(first, std::string::npos) << reported;
  // One warning for each item beginning "IX".
  EXPECT_NE(reported.find("[3866]", first + 1), std::string::npos) << reported;
}

// An item NAME_ serves as the name column only if it equals the title in every row. In the third
// case the first row agrees, x with x, but the second has "other" against y, so a column from the
// titles is put after mol and the item is kept whole under NAME_1.
TEST_F(TableMolTest, TheMoleculeNameColumn) {
  struct Case {
    const char* what;
    std::string sd;
    const char* order;
    const char* names;   // the NAME_ column
    const char* moved;   // the column the item NAME_ moved to, or ""
    const char* old;     // its cells
  } cases[] = {
      {"made from the titles after the chemicals", record("x", {{"A", "1"}}) + record("y", {{"A", "2"}}),
       "mol,NAME_,A", "s=x|y", "", ""},
      {"an item that holds the titles is it", record("x", {{"A", "1"}, {"NAME_", "x"}}) + record("y", {{"A", "2"}, {"NAME_", "y"}}),
       "mol,A,NAME_", "s=x|y", "", ""},
      {"an item that differs in one row moves aside",
       record("x", {{"A", "1"}, {"NAME_", "x"}}) + record("y", {{"A", "2"}, {"NAME_", "other"}}),
       "mol,NAME_,A,NAME_1", "s=x|y", "NAME_1", "s=x|other"},
      {"a missing item differs from a title", record("x", {{"A", "1"}, {"NAME_", "x"}}) + record("y", {{"A", "2"}}),
       "mol,NAME_,A,NAME_1", "s=x|y", "NAME_1", "s=x|"},
      {"a numeric item moves aside", record("x", {{"NAME_", "1"}}) + record("y", {{"NAME_", "2"}}),
       "mol,NAME_,NAME_1", "s=x|y", "NAME_1", "i=1|2"},
  };
  for (const Case& c : cases) {
    read(c.sd);
    EXPECT_EQ(order("t"), c.order) << c.what << "\n" << reported;
    tablescript::Columns cols = columns("t");
    EXPECT_EQ(cols["NAME_"], c.names) << c.what;
    // Both bits are wanted whether the column was made from the titles or taken over from the
    // item.
    EXPECT_EQ(flags("t", "NAME_") & 0x400020u, 0x400020u) << c.what;
    if (*c.moved) {
      EXPECT_EQ(cols[c.moved], c.old) << c.what;
      // Of the two bits tested above, this one has to be clear on the column that moved aside, so
      // that it tells the real name column from the former one.
      EXPECT_EQ(flags("t", c.moved) & 0x400000u, 0u) << c.what;
    }
  }
}

TEST_F(TableMolTest, RenamedColumnsKeepTheirNamesInTheExtras) {
  // The blank in "my prop" cannot stay in a column name, so this item is renamed, while A keeps
  // its name and serves as the contrast.
  std::string sd = record("x", {{"my prop", "1"}, {"A", "2"}});
  for (bool longNames : {true, false}) {
    // Set before the read, so that the table is built under the setting being tested.
    run(longNames ? "TOOLS.useLongTableColumns = yes\n" : "TOOLS.useLongTableColumns = no\n");
    read(sd);
    ASSERT_EQ(order("t"), "mol,NAME_,my_prop,A") << reported;
    const S_VAAY* renamed = reinterpret_cast<const S_VAAY*>(column("t", "my_prop"));
    ASSERT_NE(renamed, nullptr);
    // Extras hang on the fuller array record, not on the common head that column returns, hence
    // the cast above.
    const ArrayExtra* x = static_cast<const ArrayExtra*>(renamed->extra);
    ASSERT_NE(x, nullptr) << longNames;
    // A renamed column has extras under both settings, and only the display name depends on the
    // setting. An empty name may come back as a null pointer, which EXPECT_STREQ would not take as
    // equal to "", so it is replaced first.
    EXPECT_STREQ(x->displayName.c_str() ? x->displayName.c_str() : "", longNames ? "my prop" : "") << longNames;
    // A column that kept its name has no extras.
    EXPECT_EQ(reinterpret_cast<const S_VAAY*>(column("t", "A"))->extra, nullptr);
  }
}

// The flag belongs to the whole column: one molecule with a depth of 1.2 among flat ones is enough
// to clear it.
TEST_F(TableMolTest, FlatChemicalsAreFlagged) {
  struct Case {
    const char* what;
    std::string sd;
    unsigned flag;
  } cases[] = {
      {"all flat", record("a", {}, 2) + record("b", {}, 3), 0x20},
      {"one in 3D", record("a", {}, 2) + record("b", {}, 3, 1.2), 0},
  };
  for (const Case& c : cases) {
    read(c.sd);
    EXPECT_EQ(flags("t", "mol") & 0x20u, c.flag) << c.what << "\n" << reported;
  }
}

TEST_F(TableMolTest, NamesThatCannotBeHad) {
  // A name held by a variable of another kind.
  run("t = \"text\"\n");
  // t is a text variable now, so unlike in the other tests the read may not replace it.
  read(record("a", {{"A", "1"}}));
  EXPECT_NE(reported.find("[3812] name 't' is busy"), std::string::npos) << reported;
  EXPECT_FALSE(exists("t"));
  // A table name beyond 123 characters, given by the caller.
  std::string longName(124, 'n');
  S_TBMOLRD r;
  std::memset(&r, 0, sizeof r);
  // A molecule block of one carbon, held in arrays that can be written to, since the function
  // takes its cells and names as plain char pointers.
  char title[] = "a\n  test\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
                 "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\nM  END";
  char* cells0[] = {title};
  char** cells[] = {cells0};
  char mol[] = "mol";
  char* names[] = {mol};
  int kinds[] = {17}, orders[] = {-1};
  // This call does not pass through run, so its messages are collected by hand, from standard
  // error and from the fixture's own stream. The local err hides the member of that name, hence
  // this->err.
  testing::internal::CaptureStderr();
  int made = mkShellTable(longName.c_str(), 1, 1, names, kinds, cells, 0, nullptr, orders, 0x40000);
  std::string err = testing::internal::GetCapturedStderr() + testshell::drain(this->err);
  // Zero is the refusal and 1 the success, as the call with the shorter name shows.
  EXPECT_EQ(made, 0);
  EXPECT_NE(err.find("[3813] name '" + longName + "' is too long"), std::string::npos) << err;
  // 123 characters are fine.
  longName.pop_back();
  // The arrays go in a second time, so the refused call must have left them unchanged. They live
  // on the stack, so the function must not free them either.
  EXPECT_EQ(mkShellTable(longName.c_str(), 1, 1, names, kinds, cells, 0, nullptr, orders, 0x40000), 1);
  EXPECT_TRUE(exists(longName.c_str()));
}

TEST_F(TableMolTest, TheRealBzrFile) {
  ASSERT_TRUE(std::filesystem::exists(kBzr)) << kBzr << " is missing: install rdkit-data";
  // Neither the kind of file nor a name is given here: the reader has to recognise the molecule
  // file itself and call the table bzr after it.
  run((std::string("read table \"") + kBzr + "\"\n").c_str());
  EXPECT_EQ(order("bzr"), "mol,NAME_,ACTIVITY") << reported;
  S_VATB* t = tableRecord("bzr");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->nRow, 163);
  // The kinds are read by position: 0 is mol and 2 is ACTIVITY, as the order checked above says.
  EXPECT_EQ(t->tbty[0], WD_PARRAYCONST);
  EXPECT_EQ(t->tbty[2], WD_RARRAYCONST);
  EXPECT_EQ(flags("bzr", "NAME_") & 0x400020u, 0x400020u);
  tablescript::Columns cols = columns("bzr");
  // Only the start of each column is compared. The 24 characters cover the kind and the first two
  // names with their bars; the 12 of the next line end in the first digit of the third value.
  EXPECT_EQ(cols["NAME_"].substr(0, 24), "s=Adinazolam|Alprazolam|");
  EXPECT_EQ(cols["ACTIVITY"].substr(0, 12), "r=6.87|7.7|7");
  // Its structures have depth.
  EXPECT_EQ(flags("bzr", "mol") & 0x20u, 0u);
  // The progress line, on the message stream.
  EXPECT_NE(reported.find("Reading"), std::string::npos) << reported;
}

}  // namespace rdtablemol_test
