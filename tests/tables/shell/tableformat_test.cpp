// Tests of the display commands of tables: set format (each setting, the
// format always replaced, colours with all growing cumulatively, the show
// flags, the errors and what they leave), the 3D browse mode of set
// property display (its columns, flags and headers, a column in the way,
// off, the molecule-file reader's display keyword), fixed rows and columns,
// the group column and the table links of objects.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/vektable.h"
#include "tests/engine/sdrecord.h"
#include "tests/tables/shell/tablescript.h"

namespace tableformat_test {

const char kFormatSyntax[] = "Syntax:\n set format <IRS_column>|<T_table> [i_width] [s_format]";
const char kAbc[] = "a,b,s\n1,2.5,x\n2,3.5,y\n3,4.5,z\n";

using sdrecord::record;

class TableFormatTest : public tablescript::TableScriptTest {
protected:
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    TableScriptTest::TearDown();
  }
  static S_VATB* rec(const char* table) {
    int index = -1;
    return fnimna(table, &index) == WD_TABLE ? &sh->vatb[index] : nullptr;
  }
  // The column record of table.column; null when there is none.
  static S_VAANY* column(const char* table, const char* name) {
    S_VATB* t = rec(table);
    int c = columnIndexByName(t, name, false, true, false);
    return c < 0 ? nullptr : static_cast<S_VAANY*>(t->tb[c]);
  }
  static const ArrayExtra* extra(const char* table, const char* name) {
    S_VAANY* c = column(table, name);
    return c ? static_cast<const ArrayExtra*>(static_cast<S_VAAY*>(c)->extra) : nullptr;
  }
  // The display extras of a column as "format|width|displayName|colorSpec|
  // generating|filter", null texts as "-"; "none" without extras.
  static std::string shown(const char* table, const char* name) {
    const ArrayExtra* e = extra(table, name);
    if (!e) return "none";
    auto text = [](const KivString& s) { return s.isNull() ? std::string("-") : std::string(s.c_str()); };
    return text(e->format) + "|" + std::to_string(e->width) + "|" + text(e->displayName) + "|" +
           text(e->colorSpec) + "|" + text(e->expressions.getIfExists(0, KivString())) + "|" +
           text(e->expressions.getIfExists(1, KivString()));
  }
  static unsigned int flags(const char* table, const char* name) {
    S_VAANY* c = column(table, name);
    return c ? c->flags : 0xFFFFFFFFu;
  }
  static std::string header(const char* table, const char* name) {
    return VekTable(rec(table)).getSHeader(name, "absent").c_str();
  }
  // The table m of three chemicals with the items L (text) and V: columns
  // mol, NAME_, L, V.
  void chemicals(const char* options = "") {
    std::string sd = record("one", 2, {{"L", "p"}, {"V", "1"}}) + record("two", 3, {{"L", "q"}, {"V", "2"}}) +
                     record("three", 1, {{"L", "r"}, {"V", "3"}});
    testshell::writeFile(path("m.sdf"), sd);
    run(("read table mol \"" + path("m.sdf") + "\" name=\"m\" " + options + "\n").c_str());
  }
};

TEST_F(TableFormatTest, FormatWritesEachSettingOfItsColumns) {
  struct {
    const char* before;
    const char* command;
    const char* a;
    const char* b;
  } cases[] = {
      {"", "set format t.a 8 \"%.2f\" name=\"A (mol)\"", "%.2f|8|A (mol)|-|-|-", "none"},
      // The format is always replaced, also by none; a width of 0 keeps
      // the width.
      {"set format t.a 8 \"%.2f\"\n", "set format t.a 5", "|5|-|-|-|-", "none"},
      {"set format t.a 8 \"%.2f\"\n", "set format t.a \"%x\"", "%x|8|-|-|-|-", "none"},
      {"", "set format t.a filter=\"a > 1\"", "|0|-|-|-|a > 1", "none"},
      {"", "set format t.a function=\"b * 2\"", "|0|-|-|b * 2|-", "none"},
      {"set format t.a filter=\"a > 1\" function=\"b\"\n", "set format t.a filter=\"\" function=\"\"",
       "|0|-|-|-|-", "none"},
      {"", "set format t.a t.b \"%g\"", "%g|0|-|-|-|-", "%g|0|-|-|-|-"},
      {"", "set format t \"%g\" 3", "%g|3|-|-|-|-", "%g|3|-|-|-|-"},
      // A ramp on one column; an empty colour clears it.
      {"", "set format t.a color=\"rainbow\"", "|0|-|rainbow|-|-", "none"},
      {"set format t.a color=\"rainbow\"\n", "set format t.a color=\"\"", "|0|-|-|-|-", "none"},
      // With all every column of the table is coloured by the column named.
      {"", "set format t.b color=\"rainbow\" all", "|0|-|rainbow;;column=b|-|-", "|0|-|rainbow;;column=b|-|-"},
      {"", "set format t.b color=\"distrainbow 3\" all", "|0|-|distrainbow 3;;column=b|-|-",
       "|0|-|distrainbow 3;;column=b|-|-"},
      // The pieces of all accumulate over the arguments.
      {"", "set format t.a t.b color=\"rainbow\" all", "|0|-|rainbow;;column=a;;column=b|-|-",
       "|0|-|rainbow;;column=a;;column=b|-|-"},
  };
  for (const auto& c : cases) {
    table("t", kAbc);
    if (*c.before) run(c.before);
    run((std::string(c.command) + "\n").c_str());
    EXPECT_EQ(reported, "") << c.command;
    EXPECT_EQ(shown("t", "a"), c.a) << c.command;
    EXPECT_EQ(shown("t", "b"), c.b) << c.command;
  }
}

TEST_F(TableFormatTest, FormatMarksColumnAndTableChanged) {
  table("t", kAbc);
  column("t", "a")->flags &= ~VA_MODIFIED;
  rec("t")->flags &= ~VA_MODIFIED;
  run("set format t.a \"%d\"\n");
  EXPECT_TRUE(flags("t", "a") & VA_MODIFIED);
  EXPECT_TRUE(rec("t")->flags & VA_MODIFIED);
  EXPECT_FALSE(flags("t", "b") & VA_MODIFIED);
}

TEST_F(TableFormatTest, DisplayNameOnlyWithLongColumnNames) {
  table("t", kAbc);
  setLogical("TOOLS.useLongTableColumns", 0);
  run("set format t.a name=\"A (mol)\" \"%d\"\n");
  setLogical("TOOLS.useLongTableColumns", 1);
  EXPECT_EQ(shown("t", "a"), "%d|0|-|-|-|-");
}

TEST_F(TableFormatTest, ShowFlagsOfTheViews) {
  const unsigned int kShowBits = 0x400 | 0x800 | 0x2000;
  struct {
    const char* before;
    const char* words;
    unsigned int flags;
  } cases[] = {
      {"", "show table off", 0x2000},
      {"set format t.a show off\n", "show table", 0x800},
      {"", "show grid", 0x400},
      {"set format t.a show grid\n", "show grid off", 0},
      {"", "show view off", 0x800},
      {"set format t.a show off\n", "show view", 0x2000},
      // show alone concerns both hidden bits and never the grid.
      {"", "show off", 0x2800},
      {"set format t.a show off\nset format t.a show grid\n", "show", 0x400},
      // off without show changes nothing.
      {"set format t.a show table off\n", "off", 0x2000},
  };
  for (const auto& c : cases) {
    table("t", kAbc);
    if (*c.before) run(c.before);
    run((std::string("set format t.a ") + c.words + "\n").c_str());
    EXPECT_EQ(reported, "") << c.words;
    EXPECT_EQ(flags("t", "a") & kShowBits, c.flags) << c.words;
    EXPECT_EQ(flags("t", "b") & kShowBits, 0u) << c.words;
  }
}

TEST_F(TableFormatTest, FormatErrorsStopAtTheirArgument) {
  struct {
    const char* command;
    const char* reported;
    const char* a;
    const char* b;
  } cases[] = {
      // all without color= stays in the command.
      {"set format t.a \"%d\" all", kFormatSyntax, "%d|0|-|-|-|-", "none"},
      // form is no keyword of set format: show alone hides both views of
      // t.a before the word is refused.
      {"set format t.a show form off", kFormatSyntax, "|0|-|-|-|-", "none"},
      {"set format 5 t.a", nullptr, "|5|-|-|-|-", "none"},
      {"set format t.a \"%d\" 1.5", kFormatSyntax, "%d|0|-|-|-|-", "none"},
      // A colour that does not parse: the columns before keep their
      // settings, the failing one its format with its colours cleared.
      {"set format t.b t.a \"%d\" color=\"1 +\"", "in color expression '", "none", "%d|0|-|-|-|-"},
      // Ramp names are case-sensitive: anything else is an expression.
      {"set format t.a color=\"Rainbow\"", "in color expression '", "|0|-|-|-|-", "none"},
  };
  for (const auto& c : cases) {
    table("t", kAbc);
    run("set format t.b color=\"rainbow\"\n");
    run((std::string(c.command) + "\n").c_str());
    if (c.reported) EXPECT_NE(reported.find(c.reported), std::string::npos) << c.command << ": " << reported;
    else EXPECT_EQ(reported, "") << c.command;
    EXPECT_EQ(shown("t", "a"), c.a) << c.command;
    // t.b keeps its colour unless the command reached it.
    std::string b = shown("t", "b");
    EXPECT_EQ(b, std::string(c.b) == "none" ? "|0|-|rainbow|-|-" : c.b) << c.command;
  }
  // show form off hid both views before the refusal.
  table("t", kAbc);
  run("set format t.a show form off\n");
  EXPECT_EQ(flags("t", "a") & 0x2800u, 0x2800u);
}

// Column names in colour expressions need the row evaluator; the lead
// enables this once it is merged.
TEST_F(TableFormatTest, ColorExpressionOverTheColumns) {
  table("t", kAbc);
  run("set format t.a t.b color=\"a > 1 && s != 'y'\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(shown("t", "a"), "|0|-|a > 1 && s != 'y'|-|-");
  EXPECT_EQ(shown("t", "b"), "|0|-|a > 1 && s != 'y'|-|-");
  run("set format t.a color=\"nocolumn > 1\"\n");
  EXPECT_NE(reported.find("in color expression '"), std::string::npos) << reported;
}

TEST_F(TableFormatTest, BrowseModeAddsLockAndOrderColumns) {
  chemicals();
  ASSERT_EQ(order("m"), "mol,NAME_,L,V") << reported;
  run("set property display m\n");
  EXPECT_EQ(reported, "");
  // The item L moves aside for the lock column.
  EXPECT_EQ(order("m"), "mol,L,NAME_,L_1,V,O");
  auto got = columns("m");
  EXPECT_EQ(got["L"], "i=0|0|0");
  EXPECT_EQ(got["L_1"], "s=p|q|r");
  EXPECT_EQ(got["O"], "i=1|2|3");
  EXPECT_EQ(flags("m", "L") & 0xE000u, 0x4000u);
  EXPECT_EQ(flags("m", "O") & 0xE000u, 0xA000u);
  EXPECT_EQ(header("m", "lockAction"), "dsChemLock_new \"%@\" \"%@\" %# yes");
  EXPECT_EQ(header("m", "cursor"), "dsChemTemp_new \"%@\" %# yes");

  // Again: the columns are kept and the order column numbered anew.
  static_cast<S_VAIIAY*>(static_cast<void*>(column("m", "O")))->pt[0] = 7;
  run("set property display m simple \"lock\" \"temp\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(order("m"), "mol,L,NAME_,L_1,V,O");
  EXPECT_EQ(columns("m")["O"], "i=1|2|3");
  // The first text is the lock action.
  EXPECT_EQ(header("m", "lockAction"), "lock \"%@\" \"%@\" %# no");
  EXPECT_EQ(header("m", "cursor"), "temp \"%@\" %# no");

  run("set property display m off\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(order("m"), "mol,NAME_,L_1,V");
  EXPECT_EQ(header("m", "lockAction"), "");
  EXPECT_EQ(header("m", "cursor"), "");
}

// read table mol ... display: the browse mode with its defaults.
TEST_F(TableFormatTest, MoleculeReaderSetsTheBrowseMode) {
  chemicals("display");
  EXPECT_EQ(order("m"), "mol,L,NAME_,L_1,V,O") << reported;
  EXPECT_EQ(columns("m")["O"], "i=1|2|3");
  EXPECT_EQ(header("m", "lockAction"), "dsChemLock_new \"%@\" \"%@\" %# yes");
  EXPECT_EQ(header("m", "cursor"), "dsChemTemp_new \"%@\" %# yes");
}

TEST_F(TableFormatTest, BrowseModeErrors) {
  table("t", "mol,a\nC,1\n");
  const testscript::Script scripts[] = {
      {"set property display t\n", "", "Table t has no 'mol' column"},
      {"set property display t\n", "", "cannot set 3D browse mode for table 't'"},
      {"set property display\n", "", " the table name was not specified. \n set property display T_table"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(order("t"), "mol,a");
  EXPECT_EQ(header("t", "lockAction"), "absent");
}

TEST_F(TableFormatTest, FixedRowsAndColumns) {
  table("t", kAbc);
  VekTable(rec("t")).addIHeader("h", 4, -1, 0);
  setLogical("l_warn", 1);
  struct {
    const char* command;
    const char* rows;  // fixed bit of each row; columns leave the rows alone
    unsigned int a, b, s;
    const char* reported;
  } cases[] = {
      {"set property fix t[2:3]", "011", 0, 0, 0, nullptr},
      {"set property fix t", "111", 0, 0, 0, nullptr},
      {"set property fix t[1:2] off", "001", 0, 0, 0, nullptr},
      {"set property fix t.a t.s", "001", 0x40002000, 0, 0x40002000, nullptr},
      {"set property fix t.a off", "001", 0, 0, 0x40002000, nullptr},
      // A header is skipped; a value of no table ends the arguments.
      {"set property fix t.h t.b", "001", 0, 0x40002000, 0x40002000, " Warning> skipping non-array argument\n"},
      {"set property fix t.s off 5 t.a", "001", 0, 0x40002000, 0, "redundant"},
  };
  for (const auto& c : cases) {
    run((std::string(c.command) + "\n").c_str());
    if (c.reported) EXPECT_NE(reported.find(c.reported), std::string::npos) << c.command << ": " << reported;
    else EXPECT_EQ(reported, "") << c.command;
    std::string rows;
    for (int i = 0; i < rec("t")->nRow; i++) rows += (rec("t")->ms[i] & 0x4000000) ? "1" : "0";
    EXPECT_EQ(rows, c.rows) << c.command;
    EXPECT_EQ(flags("t", "a") & 0x40002000u, c.a) << c.command;
    EXPECT_EQ(flags("t", "b") & 0x40002000u, c.b) << c.command;
    EXPECT_EQ(flags("t", "s") & 0x40002000u, c.s) << c.command;
  }
}

TEST_F(TableFormatTest, GroupColumn) {
  table("g", "k,v\n1,a\n1,b\n2,c\n2,d\n2,e\n1,f\n");
  auto hidden = [&]() {
    std::string s;
    for (int i = 0; i < rec("g")->nRow; i++) s += (rec("g")->ms[i] & 0x8000000) ? "1" : "0";
    return s;
  };
  run("set group g.k\n");
  EXPECT_EQ(reported, "");
  EXPECT_TRUE(flags("g", "k") & 0x800000);
  EXPECT_EQ(hidden(), "010110");
  run("set group column g.k off\n");
  EXPECT_EQ(reported, "");
  EXPECT_FALSE(flags("g", "k") & 0x800000);
  EXPECT_EQ(hidden(), "000000");
  // The string column when no integer column is given.
  run("set group g.v\n");
  EXPECT_TRUE(flags("g", "v") & 0x800000);
  EXPECT_EQ(hidden(), "000000");

  run("x = {1, 2}\n");
  const testscript::Script scripts[] = {
      {"set group\n", "", "\n  set group [column] <tableName.colName> [off]\n  "},
      {"set group x\n", "", "\n  set group [column] <tableName.colName> [off]\n  "},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(TableFormatTest, TableLinksOfObjects) {
  setLogical("l_info", 0);
  run("build string \"se ala ala\" name=\"p\"\nbuild string \"se ala\" name=\"q\"\n");
  S_OB* p = sh->firstObject;
  ASSERT_NE(p, nullptr);
  S_OB* q = p->next;
  ASSERT_NE(q, nullptr);
  p->flags |= 0x80;
  q->flags &= ~0x80u;
  auto link = [](const S_OB* ob) {
    return std::string(ob->tableName ? ob->tableName : "-") + ":" + std::to_string(ob->tableRow);
  };
  const char kSyntax[] = "\n    link table {s_tableName i_row|os_from} os_ \n";
  struct {
    const char* command;
    const char* p;
    const char* q;
    const char* reported;
  } cases[] = {
      {"set link \"t\" 3 a_p.", "t:3", "-:0", nullptr},
      {"set link table \"u\" 2 a_q.", "t:3", "u:2", nullptr},
      // From another object: its link, and its flag 0x80.
      {"set link off a_q.", "t:3", "-:0", nullptr},
      {"set link a_p. a_q.", "t:3", "t:3", nullptr},
      // An object linked to itself keeps its link.
      {"set link a_q. a_q.", "t:3", "t:3", nullptr},
      {"set link \"v\" a_p.", "t:3", "t:3", kSyntax},
      {"set link \"v\" 1", "t:3", "t:3", kSyntax},
      {"set link", "t:3", "t:3", kSyntax},
  };
  for (const auto& c : cases) {
    run((std::string(c.command) + "\n").c_str());
    if (c.reported) EXPECT_NE(reported.find(c.reported), std::string::npos) << c.command << ": " << reported;
    else EXPECT_EQ(reported, "") << c.command;
    EXPECT_EQ(link(p), c.p) << c.command;
    EXPECT_EQ(link(q), c.q) << c.command;
  }
  EXPECT_TRUE(q->flags & 0x80);
  // The link goes with the copy of an object, and with its deletion.
  run("copy a_q. name=\"r\"\n");
  S_OB* r = q->next;
  ASSERT_NE(r, nullptr) << reported;
  EXPECT_EQ(link(r), "t:3");
  EXPECT_NE(r->tableName, q->tableName);
}

}  // namespace tableformat_test
