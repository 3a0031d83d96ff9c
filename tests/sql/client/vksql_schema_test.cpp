// Tests of the session's catalogue reading on the recording fake: the row
// layouts of the schema queries (tables, keys, indexes, foreign keys, name
// checks), the parameters bound to them, and the operations built on the
// back-end's table list, column description and privileges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/eval/typedesc.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "sql/client/vkcommon.h"
#include "sql/client/vksqlfield.h"
#include "sql/client/vksqlschema.h"
#include "tests/base/values/testvalues.h"
#include "tests/engine/testshell.h"
#include "tests/sql/client/sqlfake.h"

namespace vksql_schema_test {

using testvalues::joined;
using testvalues::strOrNull;
using testvalues::variantVector;
using sqlfake::FakeSession;
using sqlfake::rowsReply;

KivVariant v(const char* s) { return s ? KivVariant(KivString(s)) : KivVariant(); }
KivVariant v(int64_t n) { return KivVariant(n); }

// The code and message of the VekSqlError f throws; code 0 when none.
template <class F>
std::pair<int, std::string> errorOf(F f) {
  try {
    f();
  } catch (const VekSqlError& e) {
    return {e.code(), strOrNull(e.message())};
  }
  return {0, ""};
}

class SchemaTest : public testshell::ShellOutputTest {
protected:
  std::string bound(const char* query) {
    std::string s;
    for (const auto& b : fake.schemaBindings[query])
      s += std::to_string(b.first) + "=" + strOrNull(b.second.toString()) + ";";
    return s;
  }
  FakeSession fake;
};

TEST_F(SchemaTest, TablesAndViewsSortedByName) {
  fake.answer("tablesQuery", rowsReply({variantVector({v("b")}), variantVector({v("a")}), variantVector({v("B")})}));
  fake.answer("viewsQuery", rowsReply({variantVector({v("c")})}));
  GVector<VekSql::TableKind> t = fake.getTables("s", true, true);
  ASSERT_EQ(t.size(), 4);
  const char* const expected[] = {"B", "a", "b", "c"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(strOrNull(t[i].name), expected[i]);
  EXPECT_EQ(t[3].kind, VekSql::TableKind::View);
  EXPECT_EQ(t[1].kind, VekSql::TableKind::Table);
  EXPECT_EQ(bound("tablesQuery"), "0=s;");
  EXPECT_EQ(fake.getTables("s", true, false).size(), 3);
}

TEST_F(SchemaTest, MaterializedViewsAreMarkedAmongTheTables) {
  fake.withMatViews = true;
  fake.answer("tablesQuery", rowsReply({variantVector({v("b")}), variantVector({v("a")}), variantVector({v("m")})}));
  fake.answer("matViewsQuery", rowsReply({variantVector({v("m")})}));
  GVector<VekSql::TableKind> t = fake.getTables("s", true, false);
  ASSERT_EQ(t.size(), 3);
  EXPECT_EQ(t[2].kind, VekSql::TableKind::MaterializedView);
  EXPECT_EQ(t[0].kind, VekSql::TableKind::Table);
  fake.answer("matViewsQuery", rowsReply({variantVector({v("x\"y")})}));
  auto e = errorOf([&] { fake.getTables("s", true, false); });
  EXPECT_EQ(e.first, 5086);
  EXPECT_EQ(e.second, "Materialized view \"x\\\"y\" is not found among tables");
}

TEST_F(SchemaTest, KindNames) {
  EXPECT_EQ(strOrNull(VekSql::TableKind::kindName(0)), "Table");
  EXPECT_EQ(strOrNull(VekSql::TableKind::kindName(1)), "View");
  EXPECT_EQ(strOrNull(VekSql::TableKind::kindName(2)), "Materialized View");
  try {
    VekSql::TableKind::kindName(3);
    ADD_FAILURE() << "no error";
  } catch (const Virova_ri::NeverCall& e) {
    EXPECT_EQ(e.code(), 5085);
  }
  EXPECT_LT(VekSql::TableKind::comp(VekSql::TableKind(KivString(), VekSql::TableKind::Table),
                                    VekSql::TableKind("a", VekSql::TableKind::Table)),
            0);
}

TEST_F(SchemaTest, NonSystemTablesLeaveOutMetadataAndCompanionTables) {
  fake.tables = KivStringVector(0);
  for (const char* t : {"molecules", "dravex_users", "DRAVEX_ROLES", "Dravex_x", "mol_fullts_content", "mol_key",
                        "mol_keysim", "mol_conf", "mol_fullts", "mol_KEY", "keys", "DRAVEXT"})
    fake.tables.append(t);
  EXPECT_EQ(joined(fake.nonSystemTableList("s"), ","), "molecules,mol_KEY,keys,DRAVEXT");
  KivString base = "untouched";
  EXPECT_TRUE(fake.isAuxiliaryTableName("a_fullts_b_fullts_c", &base));
  EXPECT_EQ(strOrNull(base), "a");
  EXPECT_TRUE(fake.isAuxiliaryTableName("mol_key3d", &base));
  EXPECT_EQ(strOrNull(base), "mol");
  base = "untouched";
  EXPECT_FALSE(fake.isAuxiliaryTableName("molecules", &base));
  EXPECT_EQ(strOrNull(base), "untouched");
}

TEST_F(SchemaTest, BaseTableExistsAsksForThePrivilege) {
  fake.privilege = 0;
  EXPECT_FALSE(fake.tableExists("s.t"));
  fake.privilege = 2;
  EXPECT_TRUE(fake.tableExists("t"));
  ASSERT_EQ(fake.privilegeAsked.size(), 2u);
  EXPECT_EQ(strOrNull(fake.privilegeAsked[0].first), "s");
  EXPECT_EQ(strOrNull(fake.privilegeAsked[0].second), "t");
  EXPECT_TRUE(fake.privilegeAsked[1].first.isNull());  // no default schema on type 0
  fake.databaseType = 1;
  fake.connectParams.database = "db";
  fake.tableExists("t");
  EXPECT_EQ(strOrNull(fake.privilegeAsked[2].first), "db");
}

TEST_F(SchemaTest, PrimaryKeyRows) {
  fake.answer("primaryKeyQuery", rowsReply({variantVector({v("pk"), v("a")}), variantVector({v("pk"), v("b")})}));
  SqlIndex pk = fake.getPrimaryKey("s", "t");
  EXPECT_EQ(pk.type, IndexUnique);
  EXPECT_EQ(strOrNull(pk.name), "pk");
  EXPECT_EQ(strOrNull(pk.table), "t");
  EXPECT_EQ(joined(pk.columns, ","), "a,b");
  EXPECT_EQ(bound("primaryKeyQuery"), "0=s;1=t;");

  fake.answer("primaryKeyQuery", rowsReply({}));
  SqlIndex none = fake.getPrimaryKey("s", "t");
  EXPECT_EQ(none.type, IndexNone);
  EXPECT_TRUE(none.name.isNull());
  EXPECT_TRUE(none.columns.isNull());

  struct Bad {
    std::vector<KivVariantVector> rows;
    int code;
    const char* message;
  };
  const Bad bad[] = {
      {{variantVector({v("pk"), v("a")}), variantVector({v("pk2"), v("b")})}, 4198, "PK: more than 1"},
      {{variantVector({v(""), v("a")})}, 4196, "PK: empty constraint name"},
      {{variantVector({v("pk"), v(nullptr)})}, 4197, "PK: empty column name"},
  };
  for (const Bad& b : bad) {
    fake.answer("primaryKeyQuery", rowsReply(b.rows));
    auto e = errorOf([&] { fake.getPrimaryKey("s", "t"); });
    EXPECT_EQ(e.first, b.code);
    EXPECT_EQ(e.second, b.message);
  }
}

TEST_F(SchemaTest, UniqueKeysGroupedByRunsAndThePrimaryKeyFirst) {
  fake.answer("alternateKeyQuery", rowsReply({variantVector({v("u1"), v("a")}), variantVector({v("u1"), v("b")}),
                                              variantVector({v("u2"), v("c")}), variantVector({v("u1"), v("d")})}));
  GVector<SqlIndex> keys = fake.getAlternateKeys("s", "t");
  ASSERT_EQ(keys.size(), 3);
  EXPECT_EQ(strOrNull(keys[0].name) + ":" + joined(keys[0].columns, ","), "u1:a,b");
  EXPECT_EQ(strOrNull(keys[1].name) + ":" + joined(keys[1].columns, ","), "u2:c");
  EXPECT_EQ(strOrNull(keys[2].name) + ":" + joined(keys[2].columns, ","), "u1:d");

  fake.answer("primaryKeyQuery", rowsReply({variantVector({v("pk"), v("id")})}));
  GVector<SqlIndex> all = fake.getKeys("s", "t");
  ASSERT_EQ(all.size(), 4);
  EXPECT_EQ(strOrNull(all[0].name), "pk");
  fake.answer("primaryKeyQuery", rowsReply({}));
  EXPECT_EQ(fake.getKeys("s", "t").size(), 3);

  fake.answer("alternateKeyQuery", rowsReply({variantVector({v(nullptr), v("a")})}));
  auto e = errorOf([&] { fake.getAlternateKeys("s", "t"); });
  EXPECT_EQ(e.first, 4199);
  EXPECT_EQ(e.second, "Unique key constraint name is empty");
}

TEST_F(SchemaTest, IndexRows) {
  fake.answer("indexQuery", rowsReply({variantVector({v("x"), v("i1"), v(int64_t(1)), v("a")}),
                                       variantVector({v("y"), v("i1"), v(int64_t(0)), v("b")}),
                                       variantVector({v("z"), v("i2"), v(int64_t(0)), v("c")})}));
  GVector<SqlIndex> ix = fake.getIndexes("s", "t");
  ASSERT_EQ(ix.size(), 2);
  EXPECT_EQ(ix[0].type, IndexUnique);
  EXPECT_EQ(strOrNull(ix[0].name) + ":" + joined(ix[0].columns, ",") + ":" + strOrNull(ix[0].info), "i1:a,b:x");
  EXPECT_EQ(ix[1].type, IndexPlain);
  EXPECT_EQ(strOrNull(ix[1].name) + ":" + joined(ix[1].columns, ",") + ":" + strOrNull(ix[1].table), "i2:c:t");
  EXPECT_EQ(ix[1].tag, 0);
  EXPECT_EQ(bound("indexQuery"), "0=s;1=t;");
  fake.answer("indexQuery", rowsReply({variantVector({v("x"), v(""), v(int64_t(1)), v("a")})}));
  auto e = errorOf([&] { fake.getIndexes("s", "t"); });
  EXPECT_EQ(e.first, 4994);
  EXPECT_EQ(e.second, "Index name is empty");
}

TEST_F(SchemaTest, ForeignKeyRows) {
  auto fk = [](const char* name, KivVariant rule, const char* refTable, const char* column, const char* refColumn) {
    return variantVector({v(name), rule, v("s"), v("t"), v(column), v("rs"), v(refTable), v(refColumn)});
  };
  fake.answer("foreignKeyFromQuery", rowsReply({fk("fk1", v("SET NULL"), "r", "a", "x"),
                                                fk("fk1", v("SET NULL"), "r", "b", "y"),
                                                fk("fk2", v("CASCADE"), "q", "c", "z"),
                                                fk("fk3", v("NO ACTION"), "q", "c", "z"),
                                                fk("fk4", v("RESTRICT"), "q", "c", "z")}));
  GVector<SqlForeignKey> keys = fake.getForeignKeysFrom("s", "t");
  ASSERT_EQ(keys.size(), 4);
  EXPECT_EQ(keys[0].onDelete, 2);
  EXPECT_EQ(joined(keys[0].columns, ",") + ">" + joined(keys[0].refColumns, ","), "a,b>x,y");
  EXPECT_EQ(strOrNull(keys[0].refSchema) + "." + strOrNull(keys[0].refTable), "rs.r");
  EXPECT_EQ(keys[1].onDelete, 1);
  EXPECT_EQ(keys[2].onDelete, 0);
  EXPECT_EQ(keys[3].onDelete, 0);
  EXPECT_EQ(bound("foreignKeyFromQuery"), "0=s;1=t;");

  struct Bad {
    std::vector<KivVariantVector> rows;
    int code;
    const char* message;
  };
  const Bad bad[] = {
      {{fk("fk1", v("set null"), "r", "a", "x")}, 4200, "Bad foreign key delete rule"},
      {{fk("fk1", KivVariant(), "r", "a", "x")}, 4200, "Bad foreign key delete rule"},
      {{fk("", v("CASCADE"), "r", "a", "x")}, 4201, "Foreign key constraint name is empty"},
      {{fk("fk1", v("CASCADE"), "r", "a", "x"), fk("fk1", v("CASCADE"), "other", "b", "y")}, 4202,
       "Bad foreign key data"},
      {{fk("fk1", v("CASCADE"), "r", "a", "x"), fk("fk1", v("SET NULL"), "r", "b", "y")}, 4202,
       "Bad foreign key data"},
  };
  for (const Bad& b : bad) {
    fake.answer("foreignKeyToQuery", rowsReply(b.rows));
    auto e = errorOf([&] { fake.getForeignKeysTo("s", "t"); });
    EXPECT_EQ(e.first, b.code);
    EXPECT_EQ(e.second, b.message);
  }
}

TEST_F(SchemaTest, NameChecksReadOneTruthValue) {
  fake.caseInsensitiveNames = true;
  fake.answer("indexExistsQuery", rowsReply({variantVector({v(int64_t(1))})}));
  const int executes = fake.executes;
  EXPECT_TRUE(fake.indexExistsInSchema(nullptr, "s", "MyIndex"));
  EXPECT_EQ(fake.executes, executes + 1);  // run once
  EXPECT_EQ(bound("indexExistsQuery"), "0=s;1=myindex;");
  fake.answer("constraintExistsQuery", rowsReply({variantVector({KivVariant(0.0)})}));
  EXPECT_FALSE(fake.constraintExistsInSchema("s", "c"));
  fake.answer("constraintExistsQuery", rowsReply({variantVector({v(int64_t(2))})}));
  auto e = errorOf([&] { fake.constraintExistsInSchema("s", "c"); });
  EXPECT_EQ(e.first, 4194);
  EXPECT_EQ(e.second, "query2bool: ty=2 value=2");
  fake.answer("constraintExistsQuery", rowsReply({}));
  e = errorOf([&] { fake.constraintExistsInSchema("s", "c"); });
  EXPECT_EQ(e.first, 4133);
  EXPECT_EQ(e.second, "Data is not found");
}

TEST_F(SchemaTest, CommentsAreTheFirstValueOfTheOnlyRow) {
  fake.answer("tableCommentQuery", rowsReply({variantVector({v("about t")})}));
  EXPECT_EQ(strOrNull(fake.getTableComment("s", "t")), "about t");
  EXPECT_EQ(strOrNull(fake.getColumnComment("s", "t", "c")), "<null>");
  EXPECT_EQ(bound("columnCommentQuery"), "0=s;1=t;2=c;");
}

TEST_F(SchemaTest, ColumnListsFromTheDescription) {
  fake.described = SqlFieldVector(0);
  SqlField id("id", KV_Int, 0);
  id.sqlName_ = "ID_SQL";
  fake.described.append(id);
  fake.described.append(SqlField("name", KV_String, 0));
  fake.describedKey = 0;
  KivStringVector names;
  GVector<KivVariantType> types;
  int key = -7;
  EXPECT_TRUE(fake.tableColumnTypeList("t", &names, &types, &key));
  EXPECT_EQ(joined(names, ","), "id,name");
  ASSERT_EQ(types.size(), 2);
  EXPECT_EQ(types[1], KV_String);
  EXPECT_EQ(key, 0);
  EXPECT_TRUE(fake.tableColumnTypeList("t", nullptr, nullptr, nullptr));
  EXPECT_EQ(joined(fake.tableColumnList("t"), ","), "id,name");
  EXPECT_EQ(strOrNull(fake.tablePrimaryKey("t")), "ID_SQL");
  ASSERT_EQ(fake.describeRequests.size(), 4u);
  EXPECT_EQ(fake.describeRequests[0], 35u);
  EXPECT_EQ(fake.describeRequests[1], 0u);
  EXPECT_EQ(fake.describeRequests[2], 1u);
  EXPECT_EQ(fake.describeRequests[3], 33u);
  fake.describedKey = -1;
  EXPECT_EQ(strOrNull(fake.tablePrimaryKey("t")), "<null>");

  fake.described = SqlFieldVector();
  names = KivStringVector(1, "kept");
  EXPECT_FALSE(fake.tableColumnTypeList("t", &names, nullptr, nullptr));
  EXPECT_EQ(joined(names, ","), "kept");
  EXPECT_TRUE(fake.tableColumnList("t").isNull());
}

TEST_F(SchemaTest, TableSignatureOfArrayTypes) {
  fake.described = SqlFieldVector(0);
  fake.described.append(SqlField("id", KV_Int, 0));
  fake.described.append(SqlField("mw", KV_Real, 0));
  int key = 5;
  TableSignature s = fake.tableSignature("s.mols", &key);
  EXPECT_EQ(strOrNull(s.name), "mols");
  EXPECT_EQ(key, -1);
  EXPECT_EQ(strOrNull(s.toString()), "(I:id R:mw)");  // the array forms
  fake.described = SqlFieldVector();
  EXPECT_EQ(fake.tableSignature("s.mols", nullptr).nofArgs(), 0);
}

TEST_F(SchemaTest, FulltextIndexAmongTheTableIndexes) {
  EXPECT_FALSE(fake.hasFulltextIndex("t"));
  fake.indexList = GVector<SqlIndex>(0);
  fake.indexList.append(SqlIndex(IndexUnique, KivStringVector(1, "a")));
  EXPECT_FALSE(fake.hasFulltextIndex("t"));
  fake.indexList.append(SqlIndex(IndexFulltext, KivStringVector(1, "a")));
  EXPECT_TRUE(fake.hasFulltextIndex("t"));
}

TEST_F(SchemaTest, SizeAndLargestKey) {
  fake.answer("select count(*) from `s`.`t`", rowsReply({variantVector({v(int64_t(20))})}));
  EXPECT_EQ(fake.tableSize("s.t"), 20);
  fake.fail("select count(*) from `u`");
  EXPECT_EQ(fake.tableSize("u"), -1);
  fake.answer("select Max(`id`) from `t`", rowsReply({variantVector({v(int64_t(5000000000))})}));
  EXPECT_EQ(fake.maxPkey("t", "id"), int64_t(5000000000));
  fake.answer("select Max(`id`) from `t`", rowsReply({variantVector({KivVariant()})}));
  EXPECT_EQ(fake.maxPkey("t", "id"), 0);
}

}  // namespace vksql_schema_test
