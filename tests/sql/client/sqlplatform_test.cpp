// SQL platforms: the registry and the SQLite dialect's description, the
// name rules that every dialect accepts, new object names that skip the
// registered temporary tables, and the temporary-table registry itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sql/client/sqlplatform.h"
#include "sql/client/sqlstatement.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"
#include "tests/sql/client/sqlfake.h"

namespace sqlplatform_test {

// Takes the length from the string, so bytes after a zero byte still take part in a comparison.
std::string text(const KivString& s) { return std::string(s.c_str(), s.length()); }

// Registers temporary tables for a test and removes them afterwards.
class Registered {
public:
  // A failed ASSERT leaves only this method, before the name is recorded. A name that somebody
  // else registered is therefore never erased by the destructor.
  void add(const char* schema, const char* name) {
    ASSERT_TRUE(TempObjects::insert(schema, name)) << schema << "." << name;
    names_.push_back({schema, name});
  }
  // Runs on an early return from the test as well, so the names do not stay in the static registry
  // and disturb later tests.
  ~Registered() {
    for (const auto& n : names_) TempObjects::erase(n.first.c_str(), n.second.c_str());
  }

private:
  // Holds copies, because callers may pass the c_str() of a temporary string that is gone after
  // the call.
  std::vector<std::pair<std::string, std::string>> names_;
};

// The list has three slots and only slot 0 is filled, so code that walks it has to expect null
// entries.
TEST(SqlPlatformTest, RegistryHoldsSqliteAlone) {
  const GVector<const SqlPlatform*>& platforms = sqlPlatforms();
  // Stops the test on a wrong size, since the lines below index the list directly.
  ASSERT_EQ(platforms.size(), 3);
  EXPECT_EQ(platforms[0], SqlitePlatform::get());
  EXPECT_EQ(platforms[1], nullptr);
  EXPECT_EQ(platforms[2], nullptr);
  EXPECT_EQ(SqlitePlatform::get(), SqlitePlatform::get());
  EXPECT_EQ(maxSqlNameLen(), 30u);
  EXPECT_EQ(getMaxIndexPrefix(), 4000u);
}

// The answer for SQLite is its index in the registry, 0; a name that matches nothing gives 3, one
// past the last slot. Case is ignored, but the whole name must match: a leading blank or a
// trailing "3" is enough to miss.
TEST(SqlPlatformTest, DatabaseNameToType) {
  struct Case {
    const char* name;
    int type;
  };
  const Case cases[] = {
      {"SQLite", 0}, {"sqlite", 0}, {"SQLITE", 0}, {"sqLIte", 0},
      {"sqlite3", 3}, {" SQLite", 3}, {"", 3}, {"Fake", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(sqlDatabaseName2type(c.name), c.type) << c.name;
  // A default-constructed string has to be accepted too and counts as unknown, like the "" in the
  // table.
  EXPECT_EQ(sqlDatabaseName2type(KivString()), 3);
}

TEST(SqlPlatformTest, SqliteDialect) {
  const SqlitePlatform* p = SqlitePlatform::get();
  EXPECT_EQ(text(p->name), "SQLite");
  EXPECT_EQ(p->dialectNumber, 0);
  EXPECT_EQ(p->indexPrefixLimit, 4000u);
  EXPECT_FALSE(p->noTemporaryTables);
  EXPECT_FALSE(p->readOnlyRepeatableRead);
  EXPECT_EQ(p->maxNameLength, 30u);
  EXPECT_EQ(p->quoteChar, '"');
  EXPECT_EQ(text(p->nullFunction), "ifNull");
  EXPECT_EQ(text(p->nowExpression), "datetime()");
  EXPECT_TRUE(p->hasVersionFunction);
  EXPECT_FALSE(p->noReferencesPrivilege);
  EXPECT_TRUE(p->dropPrivilege);
  EXPECT_EQ(text(p->joinSeparator), ",");
  EXPECT_EQ(text(p->joinKeyword), "inner join");
  EXPECT_EQ(SqlPlatform::metaquoteReplacement, '_');
  EXPECT_EQ(text(p->oneRowTableSql()), "(select null)");
  EXPECT_EQ(p->getIcon(), nullptr);
  EXPECT_EQ(text(p->str2date("2024-01-02")), "datetime('2024-01-02')");
  // Each quote in the value is doubled, so the value stays one literal: the quote after x and the
  // one before 1 both become two, and the brackets around them remain plain characters.
  EXPECT_EQ(text(p->str2date("x') or ('1")), "datetime('x'') or (''1')");

  // This dialect keeps no null indicator: allocateInd gives a null pointer, and the other calls
  // must cope with receiving it. Hence isNull is still false right after setNull.
  void* ind = p->allocateInd();
  EXPECT_EQ(ind, nullptr);
  p->setNull(ind);
  EXPECT_FALSE(p->isNull(ind));
  p->setNotNull(ind);
  p->freeInd(ind);
  void* size = p->allocateDataSize();
  EXPECT_EQ(size, nullptr);
  // The size is not stored anywhere, so 17 is dropped and getDataSize reads 0.
  p->setDataSize(size, 17);
  EXPECT_EQ(p->getDataSize(size), 0u);
  p->freeDataSize(size);
}

// The directory and the extension are both cut off. The extension is looked for in the last path
// part only: "/dir.d/file" gives "file", although the directory has a point in it. An empty file
// name gives an empty connection name.
TEST(SqlPlatformTest, SqliteConnectionNameIsTheFilesBaseName) {
  struct Case {
    const char* file;
    const char* name;
  };
  const Case cases[] = {
      {"/data/db/bzr.dxvt", "bzr"},
      {"rel/Compounds.sqlt", "Compounds"},
      {"plain", "plain"},
      {"/dir.d/file", "file"},
      {"", ""},
  };
  for (const Case& c : cases) {
    DBConnectParams params;
    params.fileName = c.file;
    EXPECT_EQ(text(SqlitePlatform::get()->dBConnectParams2name(params)), c.name) << c.file;
  }
}

// The exceptions are caught by hand rather than with EXPECT_THROW because their codes are compared
// as well. ADD_FAILURE marks the case where the call returns normally.
TEST(SqlPlatformTest, SqliteRefusesPlaceholdersAndDateFunctions) {
  const SqlitePlatform* p = SqlitePlatform::get();
  try {
    p->addPlaceholder(0);
    ADD_FAILURE() << "placeholder given";
  } catch (const Virova_ri::NotImplemented& e) {
    EXPECT_EQ(e.code(), 4784);
  }
  sqlfake::FakeSession session(true, p);
  sqlfake::FakeQuery query(&session, false);
  try {
    p->addDateFunc(query, SqlStatement(), SqlStatement());
    ADD_FAILURE() << "date function added";
  } catch (const Virova_ri::NotImplemented& e) {
    EXPECT_EQ(e.code(), 4688);
  }
}

// Everything before the first ASCII letter is dropped, the rest is put in upper case, and each
// byte that is not a letter or digit becomes an underscore. The accented letter in the "caf" case
// is two bytes, so with the blank after it three underscores appear. If no letter is found the
// name is "X".
TEST(SqlPlatformTest, NameToSql) {
  struct Case {
    KivString name;
    const char* sql;
  };
  // The leading part goes before the cut to 30: in the last case "1 " is removed first, and 26
  // letters plus "0123" fill the limit.
  const Case cases[] = {
      {"3-methyl butane", "METHYL_BUTANE"},
      {"12345", "X"},
      {"_a", "A"},
      {"__9_z", "Z"},
      {"", "X"},
      {KivString(), "X"},
      {"-- ;", "X"},
      {"a.b c", "A_B_C"},
      {"caf\xc3\xa9 au lait", "CAF___AU_LAIT"},
      {"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD"},
      {"1 abcdefghijklmnopqrstuvwxyz0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(name2sql(c.name)), c.sql) << text(c.name);
}

// The catalogue of the fake knows no index or constraint name.
void noIndexesNorConstraints(sqlfake::FakeSession& session) {
  // Both lookups are answered with one row holding the number 0, which stands for "no such name".
  session.answer("indexExistsQuery", sqlfake::rowsReply({KivVariantVector(1, KivVariant(int64_t(0)))}));
  session.answer("constraintExistsQuery", sqlfake::rowsReply({KivVariantVector(1, KivVariant(int64_t(0)))}));
}

TEST(SqlPlatformTest, NewSchemaObjectNameFitsThirtyCharacters) {
  sqlfake::FakePlatform platform("Fake", false, "?");
  sqlfake::FakeSession session(true, &platform);
  noIndexesNorConstraints(session);
  const std::string forty = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
  struct Case {
    std::string base, suffix, name;
  };
  // With a suffix, the base gets what is left of 30 after the underscore and the suffix: for "key"
  // that is 26. Blanks are trimmed after the cut too: 25 letters and two blanks cut to 26 end in a
  // blank, which goes, leaving 29 characters in all. The 33-character suffix leaves no room for
  // the base, so just the underscore and the suffix remain.
  const Case cases[] = {
      {forty, "key", forty.substr(0, 26) + "_key"},
      {forty, "", forty.substr(0, 30)},
      {"short", "fp", "short_fp"},
      {"  padded  ", "", "padded"},
      {"abcdefghijklmnopqrstuvwxy  z", "key", "abcdefghijklmnopqrstuvwxy_key"},
      // A free name is taken uncut, even beyond the limit.
      {"base", "a_suffix_longer_than_thirty_chars", "_a_suffix_longer_than_thirty_chars"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text(getNewSchemaObjectName(&session, "main", c.base.c_str(), c.suffix.c_str())), c.name)
        << c.base << " / " << c.suffix;
}

// A taken name is followed by name_0, name_1, ... with the name cut so that
// the suffix fits; the name itself is tried uncut. Names are taken by the
// schema's tables and views or by registered temporary tables.
TEST(SqlPlatformTest, NewObjectNamesSkipTakenNames) {
  sqlfake::FakePlatform platform("Fake", false, "?");
  sqlfake::FakeSession session(true, &platform);
  noIndexesNorConstraints(session);
  const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
  std::vector<KivVariantVector> tables;
  // Together with the names registered below, mytabl_0 to mytabl_9 are all taken, half by the
  // catalogue and half by the registry, so both sources must be asked for each candidate.
  for (const char* t : {"mytable", "mytabl_0", "mytabl_1", "mytabl_2", "mytabl_3", "mytabl_4"})
    tables.push_back(KivVariantVector(1, KivVariant(KivString(t))));
  session.answer("tablesQuery", sqlfake::rowsReply(tables));
  session.answer("viewsQuery", sqlfake::rowsReply({KivVariantVector(1, KivVariant(KivString("v")))}));
  Registered reg;
  for (int k = 5; k <= 9; ++k) reg.add("main", ("mytabl_" + std::to_string(k)).c_str());
  reg.add("main", "tmp");
  reg.add("main", thirty.c_str());
  struct Case {
    const char* schema;
    std::string name;
    unsigned maxLength;
    std::string answer;
  };
  // For "mytable" with limit 8, the ten names with a one-digit number are taken; "_10" needs three
  // characters, so the stem shrinks to "mytab". "Tmp" clashes with "tmp" but keeps its own
  // spelling in the answer. With limit 1 the stem is empty and "_0" is returned whole, longer than
  // the limit.
  const Case cases[] = {
      {"main", "free", 30, "free"},
      {"main", "tmp", 30, "tmp_0"},
      {"main", "Tmp", 30, "Tmp_0"},
      {"other", "tmp", 30, "tmp"},
      {"main", "v", 30, "v_0"},
      {"main", thirty + "xyz", 30, thirty + "xyz"},
      {"main", thirty, 30, thirty.substr(0, 28) + "_0"},
      {"main", "mytable", 8, "mytab_10"},
      {"main", "tmp", 1, "_0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text(session.getNewObjectName(c.schema, c.name.c_str(), c.maxLength)), c.answer)
        << c.schema << "." << c.name << " " << c.maxLength;
  // Any transaction opened during the searches must have been closed again.
  EXPECT_EQ(session.transactionDepth, 0);
}

// The key is the schema, a point and the name, all in upper case. Since it is one joined string,
// ("a.b", "c") and ("a", "b.c") are the same entry.
TEST(TempObjectsTest, NamesIgnoreCaseAndJoinAtThePoint) {
  EXPECT_EQ(text(TempObjects::toName("main", "Tmp1")), "MAIN.TMP1");
  EXPECT_EQ(text(TempObjects::toName("", "t")), ".T");
  EXPECT_EQ(text(TempObjects::toName("a.b", "c")), text(TempObjects::toName("a", "b.c")));

  EXPECT_TRUE(TempObjects::insert("main", "tmp1"));
  // insert tells by its result whether the name was new; the other spelling finds the existing
  // entry.
  EXPECT_FALSE(TempObjects::insert("MAIN", "Tmp1"));
  EXPECT_TRUE(TempObjects::contains("Main", "TMP1"));
  EXPECT_FALSE(TempObjects::contains("main", "tmp2"));
  EXPECT_FALSE(TempObjects::contains("temp", "tmp1"));

  EXPECT_TRUE(TempObjects::insert("a.b", "c"));
  EXPECT_FALSE(TempObjects::insert("a", "b.c"));
  EXPECT_TRUE(TempObjects::contains("A", "B.C"));

  // Counted while both MAIN.TMP1 and A.B.C are registered, which is why the last count is two
  // lower. Erasing an unknown name changes nothing.
  int before = TempObjects::set.count();
  TempObjects::erase("main", "never");
  EXPECT_EQ(TempObjects::set.count(), before);
  TempObjects::erase("Main", "TMP1");
  EXPECT_FALSE(TempObjects::contains("main", "tmp1"));
  EXPECT_TRUE(TempObjects::insert("main", "tmp1"));

  TempObjects::erase("main", "tmp1");
  // Removes the entry that was inserted as ("a.b", "c").
  TempObjects::erase("a", "b.c");
  EXPECT_EQ(TempObjects::set.count(), before - 2);
  // The registry's semaphore is free again after every operation.
  EXPECT_FALSE(TempObjects::sem.locked);
}

}  // namespace sqlplatform_test
