// Tests of database views through the command loop, checked with Python's
// sqlite3: load dravex (selection, the headers that repeat it, absent
// against empty options, search words, refresh with and without keep),
// modify dravex (updates, inserts, deletes, unique exclusions, key tables,
// conformations and the full-text index kept in step), their errors and
// page input; and the text builders of the search words and the sort.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/values/kivvariant.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/vars/vkvars.h"
#include "sql/client/vksqlfield.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"
#include "sql/dravex/vksql_views.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testshell.h"
#include "tests/sql/dravex/sqlite/sqlitecopy.h"

namespace dravex_views_test {

using sqlitecopy::peerInteger;
using sqlitecopy::pythonRows;

typedef std::vector<std::string> Rows;

class ViewsTest : public sqlitecopy::SqliteCopyTest {
protected:
  void SetUp() override {
    SqliteCopyTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
    setLogical("l_confirm", 0);
    db = home + "/x";
    file = db + ".dxvt";
  }
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = home + "/" + name;
    testshell::writeFile(path, text);
    return path;
  }
  // Ten compounds named a1 ... a10 in nci; the file the current connection.
  void makeNci() {
    std::string smi;
    const char* structures[] = {"CCO", "CCN", "CCC", "CCCl", "CCBr", "c1ccccc1", "CC(=O)O", "CCCC", "OCCO", "NCCN"};
    for (int i = 0; i < 10; ++i) smi += std::string(structures[i]) + " a" + std::to_string(i + 1) + "\n";
    makeTable("\"" + write("n.smi", smi) + "\"", "nci");
    connect();
  }
  void makeTable(const std::string& words, const std::string& table) {
    run(("make dravex table " + words + " name=\"" + table + "\" filename=\"" + db + "\"\n").c_str());
    ASSERT_EQ(reported.find("Error>"), std::string::npos) << reported;
  }
  void connect() {
    run(("connect dravex filename=\"" + file + "\"\n").c_str());
    ASSERT_EQ(reported.find("Error>"), std::string::npos) << reported;
  }
  void sql(const std::string& statement) {
    run(("Sql(\"" + statement + "\")\n").c_str());
    ASSERT_EQ(reported.find("Error>"), std::string::npos) << statement << ": " << reported;
  }
  VekTable table(const char* name) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    return VekTable(type == WD_TABLE ? static_cast<S_VATB*>(v) : nullptr);
  }
  // The integer column's cells joined by blanks; "none" without the column.
  std::string ints(const char* name, const char* column) {
    VekTable t = table(name);
    S_VAIIAY* a = t.isNull() ? nullptr : t.findIarrayColumnByName(column);
    if (!a) return "none";
    std::string s;
    for (int i = 0; i < t.record()->nRow; ++i) s += (i ? " " : "") + std::to_string(a->pt[i]);
    return s;
  }
  std::string text(const char* name, const char* column, int row) {
    VekTable t = table(name);
    S_VASTAY* a = t.isNull() ? nullptr : t.findSarrayColumnByName(column);
    return a && row < a->size && a->pt[row] ? a->pt[row] : "none";
  }
  std::string header(const char* name, const char* h) {
    VekTable t = table(name);
    const KivVariant v = t.getHeader(h, KivVariant(KivString("absent")));
    return v.toString().c_str();
  }
  // Marks row's extra flags (allocating the extras).
  void mark(const char* name, int row, unsigned bits) {
    VekTable t = table(name);
    ASSERT_TRUE(t.allocRowex());
    static_cast<S_ROW_EX*>(t.record()->rowex)[row].mask |= bits;
  }
  unsigned marks(const char* name, int row) {
    VekTable t = table(name);
    const S_ROW_EX* x = static_cast<const S_ROW_EX*>(t.record()->rowex);
    return x ? x[row].mask : 0;
  }
  long long count(const std::string& statement) { return peerInteger(file, statement.c_str()); }
  // Each key table holds exactly one row per compound of nci.
  void expectOneKeyRowPerCompound(const std::string& t) {
    const long long n = count("select count(*) from " + t);
    for (const char* suffix : {"_key", "_keysim", "_ukey"}) {
      const std::string k = t + suffix;
      EXPECT_EQ(count("select count(*) from " + k), n) << k;
      EXPECT_EQ(count("select count(*) from " + t + " join " + k + " using (molid)"), n) << k;
    }
  }
  std::string db, file;
};

TEST_F(ViewsTest, LoadSelectsAndKeepsTheSelectionInHeaders) {
  makeNci();
  run("load dravex table=\"nci\" filter=\"molid < 8\" sort=\"-molid\" number=3\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(ints("result", "molid"), "7 6 5");
  EXPECT_EQ(text("result", "A", 0), "a7");
  EXPECT_EQ(header("result", "queryFilter"), "molid < 8");
  EXPECT_EQ(header("result", "queryOrder"), "-molid");
  EXPECT_EQ(header("result", "queryLimit"), "3");
  EXPECT_EQ(header("result", "querySource"), "nci");
  EXPECT_EQ(header("result", "queryConnection"), "filename=" + file);
  VekTable t = table("result");
  EXPECT_TRUE(t.record()->flags & TB_SQL_LINKED);
  int key = -1;
  EXPECT_NE(t.findSqlPKeyColumn(&key), nullptr);
  EXPECT_EQ(key, 0);
  // The chemical column holds the stored structures.
  const KivVariant mol = VekTable::elementAsVariant(t.record()->tbty[1], t.record()->tb[1], 0);
  EXPECT_EQ(mol.type(), KV_Chemical);
  // Without number= the limit is 100000 rows.
  run("load dravex table=\"nci\" name=\"whole\"\n");
  EXPECT_EQ(ints("whole", "molid"), "1 2 3 4 5 6 7 8 9 10");
  EXPECT_EQ(header("whole", "queryLimit"), "100000");
  EXPECT_EQ(header("whole", "queryFilter"), "absent");
}

// An absent option repeats the stored part of the selection, an empty one
// clears it; a negative number falls back to the stored limit.
TEST_F(ViewsTest, AbsentOptionsRepeatEmptyOnesClear) {
  makeNci();
  struct Case {
    const char* options;
    const char* molids;
    const char* filter;
    const char* order;
    const char* limit;
  } cases[] = {
      {"", "7 6 5", "molid < 8", "-molid", "3"},
      {"filter=\"\"", "10 9 8", "absent", "-molid", "3"},
      {"sort=\"\"", "1 2 3", "molid < 8", "absent", "3"},
      {"number=-1", "7 6 5", "molid < 8", "-molid", "3"},
      {"number=0", "", "molid < 8", "-molid", "0"},
      {"number=5", "7 6 5 4 3", "molid < 8", "-molid", "5"},
      {"find=\"a1\"", "1", "molid < 8", "-molid", "3"},
      {"filter=\"molid > 8\" sort=\"molid\"", "9 10", "molid > 8", "molid", "3"},
  };
  for (const Case& c : cases) {
    run("load dravex table=\"nci\" filter=\"molid < 8\" sort=\"-molid\" number=3 name=\"v\"\n");
    run((std::string("load dravex table v ") + c.options + "\n").c_str());
    EXPECT_EQ(reported, "") << c.options;
    EXPECT_EQ(ints("v", "molid"), c.molids) << c.options;
    EXPECT_EQ(header("v", "queryFilter"), c.filter) << c.options;
    EXPECT_EQ(header("v", "queryOrder"), c.order) << c.options;
    EXPECT_EQ(header("v", "queryLimit"), c.limit) << c.options;
  }
}

// A filter that does not parse is reported and ignored for the load, and
// stays stored: the next load reports it again.
TEST_F(ViewsTest, BadFilterIsIgnoredButKept) {
  makeNci();
  run("load dravex table=\"nci\" filter=\"molid <\" number=2 name=\"v\"\n");
  EXPECT_NE(reported.find("bad filter expression, filter will be ignored: "), std::string::npos) << reported;
  EXPECT_EQ(ints("v", "molid"), "1 2");
  EXPECT_EQ(header("v", "queryFilter"), "molid <");
  run("load dravex table v\n");
  EXPECT_NE(reported.find("bad filter expression, filter will be ignored: "), std::string::npos) << reported;
  // A call has no SQL form.
  run("load dravex table=\"nci\" filter=\"Sqrt(molid) > 2\" name=\"w\"\n");
  EXPECT_NE(reported.find("bad filter expression does not evaluate to SQL expression, filter will be ignored: "),
            std::string::npos)
      << reported;
  EXPECT_EQ(ints("w", "molid"), "1 2 3 4 5 6 7 8 9 10");
}

TEST_F(ViewsTest, SearchWordsFindTextRows) {
  const std::string csv = write("notes.csv", "name\n50% ethanol\n5 ethanol\nwater\n");
  makeTable("separator header \"" + csv + "\"", "notes");
  connect();
  struct Case {
    const char* words;
    const char* ids;
  } cases[] = {
      {"50%", "1"},
      {"ethanol NOT water", "1 2"},
      {"water OR 5", "1 2 3"},
      {"ethanol AND water", ""},
      {"not", ""},
      {"_", ""},
  };
  for (const Case& c : cases) {
    run((std::string("load dravex table=\"notes\" name=\"n\" find=\"") + c.words + "\"\n").c_str());
    EXPECT_EQ(reported, "") << c.words;
    EXPECT_EQ(ints("n", "id"), c.ids) << c.words;
    EXPECT_EQ(header("n", "queryString"), c.words);
  }
}

class ViewTextTest : public ViewsTest {
protected:
  void SetUp() override {
    ViewsTest::SetUp();
    if (HasFatalFailure()) return;
    session = open(copy());
    ASSERT_TRUE(session);
    session->writable = true;
    ASSERT_TRUE(session->execQuery("create table w (id integer primary key, n int, r real, s text, b blob)"));
    int key = -1;
    fields = session->describeTable("w", 0xffff, &key);
    ASSERT_EQ(fields.size(), 5);
    ASSERT_EQ(key, 0);
    numbers = SqlFieldVector(0);
    numbers.append(fields[0]);
    numbers.append(fields[2]);
  }
  std::string words(const char* text, const char* start = "", bool numeric = false) {
    KivString tail(start);
    appendSearchWords(tail, *start != 0, *session, numeric ? numbers : fields, KivString(text));
    return tail.c_str();
  }
  URefPointer<VekSqlite> session;
  SqlFieldVector fields, numbers;
};

TEST_F(ViewTextTest, SearchWordsAsConditions) {
  const std::string like = " LIKE '%";
  const std::string esc = "%' ESCAPE '\\'";
  struct Case {
    const char* words;
    const char* start;
    bool numeric;
    std::string sql;
  } cases[] = {
      {"aspirin OR 42 NOT x", "", false,
       "where (`s`" + like + "aspirin" + esc + ") or (`id` = 42 or `n` = 42 or `r` = 42 or `s`" + like + "42" + esc +
           ") and not (`s`" + like + "x" + esc + ")"},
      {"not", "", false, "where (`s`" + like + "not" + esc + ")"},
      {"x", "where (`n` = 1)", false, "where (`n` = 1) and (`s`" + like + "x" + esc + ")"},
      // A term without a condition still ends NOT and OR.
      {"NOT x 5", "", true, "where (`id` = 5 or `r` = 5)"},
      {"OR x 5", "where (`n` = 1)", true, "where (`n` = 1) and (`id` = 5 or `r` = 5)"},
      // Numbers are written as converted; what is not a decimal number
      // (inf, nan, hexadecimal) is no number, however a converter reads it.
      {"+5 007", "", true, "where (`id` = 5 or `r` = 5) and (`id` = 7 or `r` = 7)"},
      {"1e3 2.50", "", true, "where (`r` = 1000) and (`r` = 2.5)"},
      {"inf nan 0x10 1e999 -", "", true, ""},
      {"50% it's a\\b", "", false,
       "where (`s`" + like + "50\\%" + esc + ") and (`s`" + like + "it''s" + esc + ") and (`s`" + like + "a\\\\b" +
           esc + ")"},
      {"  ", "", false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(words(c.words, c.start, c.numeric), c.sql) << c.words;
}

TEST_F(ViewTextTest, SortOrder) {
  struct Case {
    const char* sort;
    const char* start;
    const char* sql;
  } cases[] = {
      {"-a, b", "", "order by `a` desc, `b` asc"},
      {",,", "", ""},
      {"", "where x", "where x"},
      {"n`x", "where x", "where x order by `n``x` asc"},
  };
  for (const Case& c : cases) {
    KivString tail(c.start);
    appendSortOrder(tail, *session, KivString(c.sort));
    EXPECT_STREQ(tail.c_str(), c.sql) << c.sort;
  }
}

// Refresh with keep updates the rows in place by key: rows deleted in the
// database stay, new database rows are not added, excluded rows are left
// alone. Without keep the view holds what the database holds of its keys.
TEST_F(ViewsTest, RefreshWithAndWithoutKeep) {
  makeNci();
  run("load dravex table=\"nci\" filter=\"molid <= 4\" sort=\"-molid\" name=\"v\"\n");
  ASSERT_EQ(ints("v", "molid"), "4 3 2 1");
  sql("update nci set A = 'z' where molid = 2");
  sql("update nci set A = 'y' where molid = 4");
  sql("delete from nci where molid = 3");
  sql("update nci set molid = 44 where molid = 1");
  mark("v", 0, 0x4);
  run("load dravex table v refresh keep\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(ints("v", "molid"), "4 3 2 1");
  EXPECT_EQ(text("v", "A", 0), "a4");  // excluded: not overwritten
  EXPECT_EQ(text("v", "A", 1), "a3");
  EXPECT_EQ(text("v", "A", 2), "z");
  EXPECT_EQ(text("v", "A", 3), "a1");
  EXPECT_EQ(marks("v", 2) & 0x2, 0u);  // no update marks from a refresh
  int key = -1;
  EXPECT_NE(table("v").findSqlPKeyColumn(&key), nullptr);
  run("load dravex table v refresh\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(ints("v", "molid"), "2 4");
  EXPECT_EQ(text("v", "A", 1), "y");
  // With the key column gone from its place there are no keys: columns, no rows.
  VekTable t = table("v");
  ASSERT_TRUE(t.moveColumn(0, 2));
  run("load dravex table v refresh\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(ints("v", "molid"), "");
  EXPECT_EQ(table("v").record()->nCol, 3);
}

TEST_F(ViewsTest, LoadErrors) {
  makeNci();
  ASSERT_NE(csvTable("plain", "molid,a\n1,x\n"), nullptr);
  run("load dravex table=\"nci\" name=\"v\" number=1\n");
  const testscript::Script scripts[] = {
      {"load dravex table=\"nosuch\"\n", "", "table 'nosuch' does not exist"},
      {"load dravex table plain\n", "", "only SQL table views can be used"},
      {"load dravex\n", "", "sql table not specified. Syntax:\n load dravex table[=<s_sql_table>]"},
      {"load dravex v\n", "", "sql table not specified. Syntax:"},
      {"load dravex table=\"nci\" refresh\n", "", "table is required. Syntax:"},
      {"load dravex table=\"nci\" connect=\"nosuch\"\n", "", "nosuch"},
  };
  check(scripts, sizeof scripts / sizeof *scripts);
  // A table without a primary key loads with a warning; its refresh fails.
  sql("create table nokey (a int, b text)");
  sql("insert into nokey values (1, 'p')");
  run("load dravex table=\"nokey\" name=\"k\"\n");
  EXPECT_NE(reported.find(" Warning> Primary key column not found in nokey"), std::string::npos) << reported;
  EXPECT_EQ(ints("k", "a"), "1");
  run("load dravex table k refresh\n");
  EXPECT_NE(reported.find("this operation is only available for tables with a primary key."), std::string::npos)
      << reported;
}

// The summary example: two edited rows that both exist, one new row.
TEST_F(ViewsTest, ModifyUpdatesAndInserts) {
  makeNci();
  run("load dravex table=\"nci\" filter=\"molid <= 3\" name=\"v\"\n");
  VekTable t = table("v");
  S_VATB* r = t.record();
  ASSERT_TRUE(VekTable::setVariantElement(r->tbty[2], r->tb[2], 0, KivVariant(KivString("b1")), false));
  ASSERT_TRUE(VekTable::setVariantElement(r->tbty[2], r->tb[2], 1, KivVariant(KivString("b2")), false));
  ASSERT_TRUE(t.insertRows(3, 1, false));
  ASSERT_TRUE(VekTable::setVariantElement(r->tbty[1], r->tb[1], 3, KivVariant(KivString("CCCCCC")), false));
  ASSERT_TRUE(VekTable::setVariantElement(r->tbty[2], r->tb[2], 3, KivVariant(KivString("new")), false));
  r->ms[3] = r->ms[0];
  for (int row : {0, 1, 3}) t.markRowUpdated(row, 2);
  t.markRowUpdated(3, 1);
  setLogical("l_info", 1);
  run("modify dravex v\n");
  EXPECT_EQ(reported.find("Error>"), std::string::npos) << reported;
  EXPECT_NE(printed.find(" Info> 2 rows updated (2 actually changed), 0 rows removed, 1 row inserted.\n"),
            std::string::npos)
      << printed;
  EXPECT_EQ(ints("v", "molid"), "1 2 3 11");
  for (int row = 0; row < 4; ++row) EXPECT_EQ(marks("v", row) & 0x6, 0u) << row;
  EXPECT_EQ(pythonRows(file, "select molid, A from nci where molid in (1, 2, 3, 11) order by molid", false),
            (Rows{"1|b1", "2|b2", "3|a3", "11|new"}));
  expectOneKeyRowPerCompound("nci");
  EXPECT_EQ(pythonRows(file, "select molkey from nci_ukey where molid = 11", false), (Rows{"CCCCCC"}));
  // Nothing left to write: every count 0, in the plural.
  run("modify dravex v\n");
  EXPECT_NE(printed.find(" Info> 0 rows updated (0 actually changed), 0 rows removed, 0 rows inserted.\n"),
            std::string::npos)
      << printed;
  // all: every row of the selection, marked or not; the chemicals go back
  // as they came.
  run("modify dravex v all\n");
  EXPECT_NE(printed.find(" Info> 4 rows updated (4 actually changed), 0 rows removed, 0 rows inserted.\n"),
            std::string::npos)
      << printed;
  EXPECT_EQ(count("select count(*) from nci where mol is null"), 0);
  EXPECT_EQ(pythonRows(file, "select molkey from nci_ukey where molid in (1, 11) order by molid", false),
            (Rows{"CCO", "CCCCCC"}));
  expectOneKeyRowPerCompound("nci");
}

// Deleting: the row goes with its key rows and its conformations; an
// update keeps the conformations of its compound.
TEST_F(ViewsTest, ModifyDeletesAndKeepsConformations) {
  makeNci();
  sql("create table nci_conf (id integer primary key autoincrement, molid int, confid int, conf blob, "
      "energy real)");
  sql("insert into nci_conf (molid, confid) values (1, 1), (1, 2), (2, 1)");
  run("load dravex table=\"nci\" filter=\"molid <= 3\" name=\"v\"\n");
  mark("v", 0, 0x2);
  mark("v", 1, 0x1);
  VekTable t = table("v");
  S_VATB* r = t.record();
  ASSERT_TRUE(t.insertRows(3, 1, false));
  r->ms[3] = r->ms[0];
  mark("v", 3, 0x1);  // a new row marked for deletion: nothing to do
  setLogical("l_info", 1);
  run("modify dravex v\n");
  EXPECT_EQ(reported.find("Error>"), std::string::npos) << reported;
  EXPECT_NE(printed.find(" Info> 1 row updated (1 actually changed), 1 row removed, 0 rows inserted.\n"),
            std::string::npos)
      << printed;
  EXPECT_EQ(marks("v", 1) & 0x1, 0u);
  EXPECT_EQ(count("select count(*) from nci"), 9);
  EXPECT_EQ(pythonRows(file, "select molid, confid from nci_conf order by id", false), (Rows{"1|1", "1|2"}));
  expectOneKeyRowPerCompound("nci");
  // A row the database no longer holds: a warning with the row number in
  // the whole table, an error count, its marks kept, no key rows left.
  sql("delete from nci where molid = 3");
  mark("v", 2, 0x1);
  run("modify dravex v\n");
  EXPECT_NE(printed.find(" Warning> error deleting table row 3.\n"), std::string::npos) << printed;
  EXPECT_NE(reported.find("Operation performed with 1 errors."), std::string::npos) << reported;
  EXPECT_EQ(marks("v", 2) & 0x1, 0x1u);
  EXPECT_EQ(count("select count(*) from nci_key where molid = 3"), 0);
}

// A row whose chemical is edited gets its key rows made anew, beside rows
// written back with the chemical they were loaded with.
TEST_F(ViewsTest, ModifyRemakesTheKeysOfAChangedChemical) {
  makeNci();
  const Rows fingerprint = pythonRows(file, "select hex(molkey) from nci_keysim where molid = 1", false);
  run("load dravex table=\"nci\" filter=\"molid <= 3\" name=\"v\"\n");
  VekTable t = table("v");
  S_VATB* r = t.record();
  ASSERT_TRUE(VekTable::setVariantElement(r->tbty[1], r->tb[1], 0, KivVariant(KivString("CCCCCCCC")), false));
  run("modify dravex v all\n");
  EXPECT_EQ(reported.find("Error>"), std::string::npos) << reported;
  EXPECT_EQ(pythonRows(file, "select molid, molkey from nci_ukey where molid <= 3 order by molid", false),
            (Rows{"1|CCCCCCCC", "2|CCN", "3|CCC"}));
  EXPECT_NE(pythonRows(file, "select hex(molkey) from nci_keysim where molid = 1", false), fingerprint);
  expectOneKeyRowPerCompound("nci");
}

// Cells the view cannot hold as their column's type (a text in an integer
// or real column; here the integer column becomes a text column, where
// the first text shows as 0) are shown as something else: the load says
// so, and written back unchanged they keep what the database holds. A
// cell the user changed is written; a refreshed view keeps the account.
TEST_F(ViewsTest, ModifyKeepsTheCellsTheViewCannotHold) {
  makeNci();
  sql("create table t (id integer primary key autoincrement, n integer, r real, s varchar(10))");
  sql("insert into t (n, r, s) values (5, 1.5, 'a'), ('abc', 'xyz', 'b'), (5000000000, 3, 'c'), ('12x', 2, 'd')");
  run("load dravex table=\"t\" name=\"v\"\n");
  ASSERT_EQ(reported.find("Error>"), std::string::npos) << reported;
  EXPECT_NE(printed.find(" Warning> v cannot show some cells of 't' as their columns' types"), std::string::npos)
      << printed;
  VekTable t = table("v");
  S_VATB* r = t.record();
  const int n = t.columnIndex(KivString("n")), s = t.columnIndex(KivString("s"));
  ASSERT_GE(n, 0);
  ASSERT_GE(s, 0);
  ASSERT_TRUE(VekTable::setVariantElement(r->tbty[n], r->tb[n], 3, KivVariant(static_cast<int64_t>(9)), false));
  ASSERT_TRUE(VekTable::setVariantElement(r->tbty[s], r->tb[s], 1, KivVariant(KivString("B")), false));
  run("modify dravex v all\n");
  EXPECT_EQ(reported.find("Error>"), std::string::npos) << reported;
  EXPECT_NE(printed.find(" Warning> 2 cells kept as the database holds them"), std::string::npos) << printed;
  EXPECT_EQ(pythonRows(file, "select id, n, typeof(n), r, typeof(r), s from t order by id", false),
            (Rows{"1|5|integer|1.5|real|a", "2|abc|text|xyz|text|B", "3|5000000000|integer|3.0|real|c",
                  "4|9|integer|2.0|real|d"}));
  sql("update t set n = 'def' where id = 1");
  run("load dravex table v refresh\n");
  run("modify dravex v all\n");
  EXPECT_EQ(reported.find("Error>"), std::string::npos) << reported;
  EXPECT_EQ(pythonRows(file, "select n from t where id <= 2 order by id", false), (Rows{"def", "abc"}));
}

// column= names the columns written; the key column and names the
// database table lacks are left out without a message.
TEST_F(ViewsTest, ModifyWritesTheNamedColumns) {
  makeNci();
  run("load dravex table=\"nci\" filter=\"molid <= 3\" name=\"v\"\n");
  VekTable t = table("v");
  S_VATB* r = t.record();
  for (int row = 0; row < 3; ++row)
    ASSERT_TRUE(VekTable::setVariantElement(r->tbty[2], r->tb[2], row, KivVariant(KivString("c")), false));
  // The chemicals are changed in the view but not named for writing.
  ASSERT_TRUE(VekTable::setVariantElement(r->tbty[1], r->tb[1], 0, KivVariant(KivString("CCCCCCCC")), false));
  setLogical("l_info", 1);
  run("modify dravex v all column={\"molid\",\"A\",\"nosuch\"}\n");
  EXPECT_EQ(reported.find("Error>"), std::string::npos) << reported;
  EXPECT_NE(printed.find(" Info> 3 rows updated (3 actually changed), 0 rows removed, 0 rows inserted.\n"),
            std::string::npos)
      << printed;
  EXPECT_EQ(pythonRows(file, "select A from nci where molid <= 3 order by molid", false), (Rows{"c", "c", "c"}));
  EXPECT_EQ(pythonRows(file, "select molkey from nci_ukey where molid = 1", false), (Rows{"CCO"}));
  // The chemical column is left as it was when only A is named.
  EXPECT_EQ(count("select count(*) from nci where mol is null"), 0);
}

// A chemical column with a unique constraint keeps its keys row by row: a
// row that repeats another's structure is excluded and keeps its marks.
TEST_F(ViewsTest, ModifyExcludesRowsBreakingUniqueConstraints) {
  const std::string smi = write("u.smi", "CCO one\nCCN two\nCCC three\n");
  makeTable("\"" + smi + "\" column={\"1 chemical mol unique\",\"2 string name\"}", "u");
  connect();
  run("load dravex table=\"u\" name=\"v\"\n");
  VekTable t = table("v");
  S_VATB* r = t.record();
  ASSERT_TRUE(VekTable::setVariantElement(r->tbty[1], r->tb[1], 1, KivVariant(KivString("OCC")), false));
  ASSERT_TRUE(VekTable::setVariantElement(r->tbty[1], r->tb[1], 2, KivVariant(KivString("CCCl")), false));
  t.markRowUpdated(1, 1);
  t.markRowUpdated(2, 1);
  setLogical("l_info", 1);
  run("modify dravex v\n");
  EXPECT_NE(printed.find(" Warning> 1 entry was excluded by unique constraints.\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find(" Info> 1 row updated (1 actually changed), 0 rows removed, 0 rows inserted.\n"),
            std::string::npos)
      << printed;
  EXPECT_EQ(marks("v", 1) & 0x6, 0x6u);
  EXPECT_EQ(marks("v", 2) & 0x6, 0u);
  EXPECT_EQ(pythonRows(file, "select molid, molkey from u_ukey order by molid", false),
            (Rows{"1|CCO", "2|CCN", "3|CC[Cl]"}));
  // A refresh with keep leaves the excluded row as the user left it.
  sql("update u set name = 'changed'");
  run("load dravex table v refresh keep\n");
  EXPECT_EQ(text("v", "name", 1), "two");
  EXPECT_EQ(text("v", "name", 2), "changed");
  EXPECT_EQ(marks("v", 1) & 0x4, 0x4u);
}

// A table with a full-text index: its triggers keep the index in step.
TEST_F(ViewsTest, ModifyKeepsTheFullTextIndex) {
  const std::string csv = write("c.txt", "smiles,code\nCCO,K1\nCCN,K2\n");
  makeTable("separator header \"" + csv + "\" column={\"1 chemical mol\",\"code string(8) code fulltext\"}", "ch");
  connect();
  run("load dravex table=\"ch\" name=\"v\"\n");
  VekTable t = table("v");
  S_VATB* r = t.record();
  const int code = t.columnIndex(KivString("code"));
  ASSERT_GE(code, 0);
  ASSERT_TRUE(VekTable::setVariantElement(r->tbty[code], r->tb[code], 1, KivVariant(KivString("K99")), false));
  setLogical("l_info", 1);
  run("modify dravex v all\n");
  EXPECT_EQ(reported.find("Error>"), std::string::npos) << reported;
  EXPECT_NE(printed.find(" Info> 2 rows updated (2 actually changed)"), std::string::npos) << printed;
  EXPECT_EQ(pythonRows(file, "select docid from ch_fullts where ch_fullts match 'K99'", false), (Rows{"2"}));
  EXPECT_EQ(pythonRows(file, "select docid from ch_fullts where ch_fullts match 'K2'", false), (Rows{}));
  EXPECT_EQ(pythonRows(file, "select docid from ch_fullts where ch_fullts match 'K1'", false), (Rows{"1"}));
}

TEST_F(ViewsTest, ModifyErrors) {
  makeNci();
  ASSERT_NE(csvTable("plain", "molid,a\n1,x\n"), nullptr);
  run("load dravex table=\"nci\" name=\"v\" number=1\n");
  run("load dravex table=\"nci\" name=\"w\" number=1\n");
  VekTable w = table("w");
  ASSERT_TRUE(w.deleteHeader(KivString("querySource")));
  const testscript::Script scripts[] = {
      {"modify dravex\n", "", "no table specified. Syntax:\n modify dravex <T_> [all]"},
      {"modify dravex plain\n", "", "only SQL table views can be used"},
      {"modify dravex v table=\"nosuch\"\n", "", "[3988] dravex table 'nosuch' not found"},
      {"modify dravex w\n", "", "unable to get the database table name. Syntax:"},
      {"modify dravex v table=\"notes_none\" connect=\"nosuch\"\n", "", "nosuch"},
  };
  check(scripts, sizeof scripts / sizeof *scripts);
  // A database table whose key is not the view's.
  sql("create table other (id integer primary key, A text)");
  run("modify dravex v table=\"other\"\n");
  EXPECT_NE(reported.find("primary key column in database table 'other' does not correspond to the table pkey 'molid'"),
            std::string::npos)
      << reported;
}

TEST_F(ViewsTest, PageInputMayNotModify) {
  makeNci();
  run("load dravex table=\"nci\" name=\"v\" number=1\n");
  {
    sqlitecopy::PageInput page;
    run("modify dravex v all\n");
  }
  EXPECT_NE(reported.find("[3252] modify dravex"), std::string::npos) << reported;
  // A page opens no database file of the user's for a view.
  run("connect dravex off local\n");
  {
    sqlitecopy::PageInput page;
    run(("load dravex table=\"nci\" name=\"p\" filename=\"" + file + "\"\n").c_str());
  }
  EXPECT_TRUE(table("p").isNull());
  EXPECT_NE(reported.find("Error>"), std::string::npos) << reported;
}

}  // namespace dravex_views_test
