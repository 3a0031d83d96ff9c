// Tests of filter expressions written as SQL: the texts of the operators
// and leaves, the refusals, the LIKE pattern and id condition builders,
// and every condition run by SQLite on the compound database of rdkit-data
// and on a small table of awkward texts, giving the rows the evaluator
// gives in memory on the same data.
#include "sql/client/vksql_filter.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/numvector.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlschema.h"
#include "tests/sql/client/sqlfake.h"
#include "tests/sql/dravex/sqlite/sqlitecopy.h"

namespace vksql_filter_test {

using sqlfake::field;

std::string str(const KivString& s) { return std::string(s.data() ? s.data() : "", s.length()); }

// Columns of the translation tests: label is stored under another SQL
// name, odd under one with a backtick.
SqlFieldVector testFields() {
  SqlFieldVector v;
  v.append(field("mw", KV_Real));
  v.append(field("name", KV_String));
  v.append(field("mol", KV_Chemical));
  v.append(field("n", KV_Int));
  v.append(field("label", KV_String, 0, "lbl"));
  v.append(field("odd", KV_String, 0, "we`ird"));
  v.append(field("Pi", KV_Real));
  return v;
}

KivStringVector namesOf(const SqlFieldVector& fields) {
  KivStringVector names;
  for (int i = 0; i < fields.size(); ++i) names.append(fields[i].name);
  return names;
}

URefPointer<VekSql> fakeSession() { return URefPointer<VekSql>(new sqlfake::FakeSession()); }

// The SQL of an expression, "error: ..." when it is refused, or
// "parse: ..." when it does not parse.
std::string sqlOf(const char* expression, bool namesAsColumns = true) {
  SqlFieldVector fields = testFields();
  SqlSyntaxProducingEval e(fakeSession(), fields, namesOf(fields));
  e.namesAsColumns = namesAsColumns;
  if (!e.setExpression(expression)) return "parse: " + str(e.errorText);
  KivString out;
  KivString error("untouched");
  if (!e.evalNodeToSql(out, e.root, &error, false, nullptr)) return "error: " + str(error);
  return str(out);
}

TEST(SqlFilterTest, OperatorsAndLeavesBecomeSql) {
  struct Case {
    const char* expression;
    const char* sql;
  } cases[] = {
      {"mw > 300 & mw < 500", "((`mw` > 300) AND (`mw` < 500))"},
      {"name == null", "(`name` IS NULL)"},
      {"name != null", "(`name` NOT NULL)"},
      {"name == \"O'Neil\"", "(`name` = 'O''Neil')"},
      {"mw + 1 >= n * 2", "((`mw` + 1) >= (`n` * 2))"},
      {"mw - n / 4 <= 3", "((`mw` - (`n` / 4)) <= 3)"},
      {"-mw < 3", "((-`mw`) < 3)"},
      {"!(n == 3) | mw != 2.5", "((NOT (`n` = 3)) OR (`mw` <> 2.5))"},
      {"name ~ \"^a.c\"", "(`name` REGEXP '^a.c')"},
      {"name !~ \"x\"", "(`name` NOT REGEXP 'x')"},
      {"name ~~ \"a%b\"", "(instr(ifnull(`name`, ''), 'a%b') > 0)"},
      {"name !~~ \"it's\"", "(instr(ifnull(`name`, ''), 'it''s') = 0)"},
      {"name ~^ \"ab\"", "(substr(ifnull(`name`, ''), 1, length('ab')) = 'ab')"},
      {"name !~^ \"ab\"", "(substr(ifnull(`name`, ''), 1, length('ab')) <> 'ab')"},
      {"name ~$ \"ab\"",
       "(substr(ifnull(`name`, ''), length(ifnull(`name`, '')) - length('ab') + 1) = 'ab')"},
      {"name !~$ \"ab\"",
       "(substr(ifnull(`name`, ''), length(ifnull(`name`, '')) - length('ab') + 1) <> 'ab')"},
      // A column as the pattern, and a number read as its text.
      {"name ~~ label", "(instr(ifnull(`name`, ''), `lbl`) > 0)"},
      {"name ~~ 12", "(instr(ifnull(`name`, ''), '12') > 0)"},
      // The chemical column: ~~ and !~~ match substructures, ~^ tests text.
      {"mol ~~ \"c1ccccc1\"", "molmatch(`mol`,'c1ccccc1','smarts') != 0"},
      {"mol !~~ \"C(=O)O\"", "molmatch(`mol`,'C(=O)O','smarts') = 0"},
      {"mol ~~ \"[C;H1]'\"", "molmatch(`mol`,'[C;H1]''','smarts') != 0"},
      {"mol ~^ \"C\"", "(substr(ifnull(`mol`, ''), 1, length('C')) = 'C')"},
      // Columns under their SQL names, escaped.
      {"label == 1", "(`lbl` = 1)"},
      {"odd == \"x\"", "(`we``ird` = 'x')"},
      // A named constant names its column on the left of a comparison only.
      {"Pi > 3", "(`Pi` > 3)"},
      {"n > Pi", "(`n` > 3.141592653589793)"},
  };
  for (const Case& c : cases) EXPECT_EQ(sqlOf(c.expression), c.sql) << c.expression;
}

TEST(SqlFilterTest, NamedConstantStaysAValueWithoutNameLookup) {
  EXPECT_EQ(sqlOf("Pi > 3", false), "(3.141592653589793 > 3)");
}

TEST(SqlFilterTest, RefusalsNameTheirReason) {
  struct Case {
    const char* expression;
    const char* result;
  } cases[] = {
      {"mw > 1 && n < 2", "error: operation not supported in SQL: &&"},
      {"mw > 1 || n < 2", "error: operation not supported in SQL: ||"},
      {"n % 2 == 0", "error: operation not supported in SQL: %"},
      {"n // 2 == 0", "error: operation not supported in SQL: //"},
      // The evaluator's filter of a list of maps by a key.
      {"name:k == 3", "error: operation not supported in SQL: =="},
      {"name:\"k\" ~~ \"a\"", "error: operation not supported in SQL: ~~"},
      // An operand's failure is the node's.
      {"n > 1 & (n ** 2 > 3)", "error: operation not supported in SQL: **"},
  };
  for (const Case& c : cases) EXPECT_EQ(sqlOf(c.expression), c.result) << c.expression;
}

TEST(SqlFilterTest, BuiltinCallIsRefused) {
  EXPECT_EQ(sqlOf("Sqrt(mw) > 2"), "error: calls to built-in functions not supported yet");
  EXPECT_EQ(sqlOf("n > 1 & Floor(mw) > 2"), "error: calls to built-in functions not supported yet");
}

TEST(SqlFilterTest, EmptyNodeAndColumnNumbers) {
  SqlFieldVector fields = testFields();
  SqlSyntaxProducingEval e(fakeSession(), fields, namesOf(fields));
  KivString out;
  KivString error;
  int column = 7;
  EXPECT_FALSE(e.evalNodeToSql(out, URefPointer<KivEvalNode>(), &error, false, &column));
  EXPECT_EQ(str(error), "empty node");

  ASSERT_TRUE(e.setExpression("n"));
  ASSERT_TRUE(e.evalNodeToSql(out, e.root, &error, false, &column));
  EXPECT_EQ(str(out), "`n`");
  EXPECT_EQ(column, 3);
  ASSERT_TRUE(e.setExpression("n > 2"));
  ASSERT_TRUE(e.evalNodeToSql(out, e.root, &error, false, &column));
  EXPECT_EQ(column, -1);
}

TEST(SqlFilterTest, ColumnBeyondTheFieldsFailsWithoutText) {
  SqlFieldVector fields = testFields();
  KivStringVector names = namesOf(fields);
  names.append(KivString("extra"));  // a name without a field
  SqlSyntaxProducingEval e(fakeSession(), fields, names);
  ASSERT_TRUE(e.setExpression("extra > 1"));
  KivString out;
  KivString error("untouched");
  EXPECT_FALSE(e.evalNodeToSql(out, e.root, &error, false, nullptr));
  EXPECT_EQ(str(error), "untouched");
}

// A pattern that is not a constant cannot be a SMARTS text.
TEST(SqlFilterTest, ChemicalMatchNeedsAConstantPattern) {
  EXPECT_EQ(sqlOf("mol ~~ name"), "error: untouched");
}

TEST(SqlFilterTest, ValuesWithoutPlainSqlText) {
  // A value of another type is a blob literal, never raw bytes in quotes.
  std::string blob = sqlOf("name == {1, 2}");
  EXPECT_EQ(blob.rfind("(`name` = X'", 0), 0u) << blob;
  EXPECT_EQ(blob.find('\'', 12), blob.size() - 2) << blob;
  // A number that is not finite has no literal.
  EXPECT_EQ(sqlOf("mw > 1e999"), "error: no SQL literal of the number inf");
}

TEST(SqlFilterTest, LikePatterns) {
  struct Case {
    const char* text;
    bool atStart;
    bool atEnd;
    bool quoted;
    const char* pattern;
  } cases[] = {
      {"it's", false, false, false, "%it''s%"},
      {"a%b", false, false, true, "'%a\\%b%' ESCAPE '\\'"},
      {"a_b\\", true, false, true, "'a\\_b\\\\%' ESCAPE '\\'"},
      {"ab", false, true, false, "%ab"},
      {"x", true, true, false, "x"},
      {"", false, false, false, "%%"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(str(escapedForSqlLike(KivString(c.text), c.atStart, c.atEnd, c.quoted)), c.pattern)
        << c.text;
}

TEST(SqlFilterTest, WhereClauseByRangeOrList) {
  NumVector<int> list(4);
  list.r(0) = 4;
  list.r(1) = 8;
  list.r(2) = 15;
  list.r(3) = 16;
  struct Case {
    int start;
    int count;
    bool withList;
    const char* clause;
  } cases[] = {
      {10, 5, false, "select 1 where id >= 10 and id <= 14"},
      {1, 10, true, "select 1 where id in (8,15,16)"},
      {0, 2, true, "select 1 where id in (4,8)"},
      {3, 1, true, "select 1 where id in (16)"},
      // No element at start: no id, not an element beyond the list.
      {4, 2, true, "select 1 where id in ()"},
      {-1, 2, true, "select 1 where id in ()"},
  };
  for (const Case& c : cases) {
    KivString sql("select 1");
    addWhereClause(sql, KivString("id"), c.start, c.count, c.withList ? list : NumVector<int>());
    EXPECT_EQ(str(sql), c.clause) << c.start << " " << c.count;
  }
}

KivStringVector words(std::vector<const char*> list) {
  KivStringVector v;
  for (const char* w : list) v.append(KivString(w));
  return v;
}

TEST(SqlFilterTest, FulltextConditionMatchesTheColumnsOfTheFulltextIndexes) {
  sqlfake::FakeSession s;
  s.indexList.append(SqlIndex(IndexPlain, words({"a"})));
  s.indexList.append(SqlIndex(IndexFulltext, words({"title", "abstract"})));
  s.indexList.append(SqlIndex(IndexUnique, words({"b"})));
  s.indexList.append(SqlIndex(IndexFulltext, words({"body"})));
  KivString from("kept");
  KivString where;
  ASSERT_TRUE(s.fulltextQueryConditions(KivString("papers"), KivString("t"), KivString("id"),
                                        KivString("it's"), &from, &where));
  EXPECT_TRUE(from.isNull());
  EXPECT_EQ(str(where), "match (`t`.`title`,`t`.`abstract`,`t`.`body`) against ('it''s')");
  // Without a query table the columns stand alone; either output may be absent.
  ASSERT_TRUE(s.fulltextQueryConditions(KivString("papers"), KivString(), KivString("id"),
                                        KivString("x"), nullptr, &where));
  EXPECT_EQ(str(where), "match (`title`,`abstract`,`body`) against ('x')");
  EXPECT_TRUE(s.fulltextQueryConditions(KivString("papers"), KivString("t"), KivString("id"),
                                        KivString("x"), nullptr, nullptr));
}

TEST(SqlFilterTest, FulltextConditionWithoutFulltextIndexLeavesTheOutputs) {
  sqlfake::FakeSession s;
  for (int withIndex = 0; withIndex < 2; ++withIndex) {
    if (withIndex) s.indexList.append(SqlIndex(IndexUnique, words({"title"})));
    KivString from("from");
    KivString where("where");
    EXPECT_FALSE(s.fulltextQueryConditions(KivString("papers"), KivString("t"), KivString("id"),
                                           KivString("x"), &from, &where));
    EXPECT_EQ(str(from), "from");
    EXPECT_EQ(str(where), "where");
  }
}

// ---- conditions run by SQLite against the evaluator in memory

// Rows read by a plain SQLite connection: each row's values in the
// order of the statement's columns (Int, String or Null).
std::vector<KivVariantVector> peerRows(const std::string& file, const char* sql) {
  std::vector<KivVariantVector> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        KivVariantVector row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
          int type = sqlite3_column_type(st, i);
          if (type == SQLITE_INTEGER) {
            row.append(KivVariant(static_cast<int64_t>(sqlite3_column_int64(st, i))));
          } else if (type == SQLITE_NULL) {
            row.append(KivVariant());
          } else {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            row.append(KivVariant(KivString(text, sqlite3_column_bytes(st, i))));
          }
        }
        rows.push_back(row);
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return rows;
}

class SqlFilterOnSqliteTest : public sqlitecopy::SqliteCopyTest {
protected:
  // For each filter: the ids (first column, below 63) of the rows the
  // evaluator accepts in memory as a bit mask, against the mask SQLite
  // gives for the condition written from the same parse.
  void expectSameRows(const std::string& file, const char* table, const SqlFieldVector& fields,
                      const std::vector<const char*>& filters) {
    KivStringVector names = namesOf(fields);
    std::string columns;
    for (int i = 0; i < fields.size(); ++i) columns += (i ? "," : "") + str(fields[i].name);
    std::vector<KivVariantVector> rows =
        peerRows(file, ("select " + columns + " from " + table).c_str());
    ASSERT_FALSE(rows.empty()) << file;
    for (const char* filter : filters) {
      SqlSyntaxProducingEval e(fakeSession(), fields, names);
      e.namesAsColumns = true;
      ASSERT_TRUE(e.setExpression(filter)) << filter << ": " << str(e.errorText);
      long long mask = 0;
      for (const KivVariantVector& row : rows) {
        e.row = row;
        if (e.eval().toBool()) mask |= 1LL << row[0].toInt();
      }
      KivString condition;
      KivString error;
      ASSERT_TRUE(e.evalNodeToSql(condition, e.root, &error, false, nullptr))
          << filter << ": " << str(error);
      std::string sql = "select ifnull(sum(1 << " + str(fields[0].name) + "), 0) from " +
                        std::string(table) + " where " + str(condition);
      EXPECT_EQ(sqlitecopy::peerInteger(file, sql.c_str()), mask) << filter << "\n" << sql;
    }
  }
};

TEST_F(SqlFilterOnSqliteTest, CompoundFiltersGiveTheRowsOfTheEvaluator) {
  std::string file = copy();
  SqlFieldVector fields;
  fields.append(field("guid", KV_Int));
  fields.append(field("compound_id", KV_String));
  fields.append(field("smiles", KV_String));
  // SQLite's LIKE would find 14 rows for the first one.
  ASSERT_EQ(sqlitecopy::peerInteger(
                file, "select count(*) from molecules where compound_id like '%AM%'"),
            14);
  expectSameRows(file, "molecules", fields,
                 {"compound_id ~~ \"AM\"", "compound_id ~~ \"am\"", "smiles ~~ \"Cl\"",
                  "compound_id !~~ \"zep\"", "compound_id ~^ \"Al\"", "compound_id ~^ \"al\"",
                  "compound_id !~^ \"Al\"", "compound_id ~$ \"pam\"", "compound_id !~$ \"AM\"",
                  "smiles ~~ compound_id", "guid > 5 & guid <= 10", "guid < 3 | guid >= 19",
                  "!(guid == 4)", "guid * 2 - 1 == 9", "guid / 3 == 2", "-guid > -3",
                  "guid + 1 != 5",
                  "compound_id == null", "compound_id != null", "compound_id == \"Alprazolam\"",
                  "compound_id ~~ \"\""});
}

// Texts with the LIKE wildcards, its escape character, a quote, capitals
// and a null.
TEST_F(SqlFilterOnSqliteTest, AwkwardTextsGiveTheRowsOfTheEvaluator) {
  std::string file = home + "/awkward.sqlite";
  const char* texts[] = {"a%b", "a\\xxb", "A%B", "xa_bx", "axb", nullptr, "it's", "ab"};
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "create table t (id integer primary key, name text)", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "insert into t values (?, ?)", -1, &st, nullptr);
  for (int i = 0; i < 8; ++i) {
    sqlite3_bind_int(st, 1, i + 1);
    if (texts[i])
      sqlite3_bind_text(st, 2, texts[i], -1, SQLITE_STATIC);
    else
      sqlite3_bind_null(st, 2);
    ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);

  SqlFieldVector fields;
  fields.append(field("id", KV_Int));
  fields.append(field("name", KV_String));
  expectSameRows(file, "t", fields,
                 {"name ~~ \"a%b\"", "name ~~ \"a_b\"", "name ~^ \"a\\\\\"", "name !~~ \"%\"",
                  "name ~~ \"it's\"", "name ~$ \"b\"", "name ~$ \"\"", "name !~$ \"xxb\"",
                  "name ~^ \"abc\"", "name ~$ \"zzzzzzab\"", "name == null", "name != null"});
}

// The quoted pattern carries its escape character: on SQLite a%b then
// finds the texts a%b (and A%B: LIKE ignores ASCII case), never a\xxb.
TEST_F(SqlFilterOnSqliteTest, QuotedLikePatternEscapesItsWildcards) {
  std::string file = home + "/like.sqlite";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "create table t (id integer, name text);"
                         "insert into t values (1, 'a%b'), (2, 'a\\xxb'), (3, 'A%B'), (4, 'a_b');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  struct Case {
    const char* text;
    long long mask;
  } cases[] = {{"a%b", (1 << 1) | (1 << 3)}, {"a_b", 1 << 4}, {"a\\", 1 << 2}};
  for (const Case& c : cases) {
    std::string sql = "select ifnull(sum(1 << id), 0) from t where name like " +
                      str(escapedForSqlLike(KivString(c.text), false, false, true));
    EXPECT_EQ(sqlitecopy::peerInteger(file, sql.c_str()), c.mask) << sql;
  }
}

TEST_F(SqlFilterOnSqliteTest, WhereClausesSelectTheirRows) {
  std::string file = copy();
  NumVector<int> list(4);
  list.r(0) = 4;
  list.r(1) = 8;
  list.r(2) = 15;
  list.r(3) = 16;
  struct Case {
    int start;
    int count;
    bool withList;
    long long rows;
  } cases[] = {{10, 5, false, 5}, {18, 10, false, 3}, {1, 10, true, 3}, {4, 1, true, 0}};
  for (const Case& c : cases) {
    KivString sql("select count(*) from molecules");
    addWhereClause(sql, KivString("guid"), c.start, c.count, c.withList ? list : NumVector<int>());
    EXPECT_EQ(sqlitecopy::peerInteger(file, sql.c_str()), c.rows) << str(sql);
  }
}

}  // namespace vksql_filter_test
