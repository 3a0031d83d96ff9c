// Tests of query dravex and of the expansion of shell variables in SQL
// text: one table of texts and their expansions (or the failure), and the
// command through the command loop on a copy of the compound database:
// rows into a shell table, affected counts, the statements not run after
// a change, failures and page input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "sql/dravex/vksql_commands.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"
#include "tests/sql/dravex/sqlite/sqlitecopy.h"

namespace dravex_query_test {

using sqlitecopy::peerInteger;

class QueryTest : public sqlitecopy::SqliteCopyTest {
protected:
  void connect(const std::string& path, int mode = 0) {
    setLogical("l_info", 0);
    run(("connect dravex filename=\"" + path + "\"\n").c_str(), mode);
    ASSERT_EQ(reported, "");
    setLogical("l_info", 1);
  }
  // The shell table's cells, row by row, in column-name order, joined by "|".
  std::vector<std::string> rows(const char* table) {
    std::vector<std::string> out;
    int type = 0;
    void* v = fnimnaValue(table, &type);
    if (type != WD_TABLE || !v) return out;
    VekTable t(static_cast<S_VATB*>(v));
    for (int r = 0; r < t.record()->nRow; ++r) {
      const KivMap<KivString, KivVariant> row = t.rowAsCollection(r);
      std::string text;
      for (auto it = row.begin(); it != row.end(); ++it)
        text += (text.empty() ? "" : "|") + std::string(it.value().toString().c_str());
      out.push_back(text);
    }
    return out;
  }
  // A collection variable whose one map holds the entries.
  void collection(const char* name, const std::vector<std::pair<const char*, KivVariant>>& entries) {
    int index = -1;
    ASSERT_EQ(nwshva(name, WD_PARRAY, &index), 1);
    S_VAPTAY* p = &sh->vaptay[index];
    p->pt = NNEW0(void*, 1);
    KivVariantMap* m = new KivVariantMap();
    for (const auto& e : entries) m->insert(KivString(e.first), e.second);
    p->pt[0] = m;
    p->size = 1;
    p->itemKind = PT_COLLECTION;
  }
  std::string expand(const char* text) {
    const KivString out = statementMacroSubstitue(KivString(text));
    return out.isNull() ? std::string("<null>") : std::string(out.c_str());
  }
};

TEST_F(QueryTest, SubstitutionFollowsTheLexicalRules) {
  run("n = 5\ns = \"O'Hara\"\nS = {\"a\",\"b\"}\nt = \"mytable\"\nr = 2.5\nq = 3.0\nm = -4\nI = {1,-2}\n"
      "R = {1.5,2.0}\nS1 = {\"x'y\"}\n");
  ASSERT_EQ(reported, "");
  int index = -1;
  ASSERT_EQ(nwshva("E", WD_IARRAY, &index), 1);
  KivVariant below(1.5);
  below.setQualifier(2);
  collection("C", {{"b", KivVariant(2.5)}, {"a", KivVariant(KivString("it's"))}, {"c", KivVariant(3)},
                   {"d", below}, {"x y", KivVariant(1)}});
  struct Case {
    const char* text;
    const char* expanded;  // "<null>": it fails
    const char* reported;  // "" when nothing is reported
  } cases[] = {
      {"select :n, :s, :S, '$s'", "select 5, 'O''Hara', ('a','b'), '$s'", ""},
      {"select * from $t", "select * from mytable", ""},
      {"select :r, :q, :m, x-:m", "select 2.5, 3., (-4), x-(-4)", ""},
      {"select :I, :R, :E, :S1", "select (1,(-2)), (1.5,2.), (), ('x''y')", ""},
      {"update t set :C", "update t set a='it''s',b=2.5,c=3,d=null,`x y`=1", ""},
      {"select \":n\", `:n`, [:n], 'it''s :n'", "select \":n\", `:n`, [:n], 'it''s :n'", ""},
      // A quote inside a comment or a quoted name does not open a literal.
      {"select :n /* it's */, ':s'", "select 5 /* it's */, ':s'", ""},
      {"select :n -- it's\n, :n", "select 5 -- it's\n, 5", ""},
      {"select `it's` , :n, [a'b], :n", "select `it's` , 5, [a'b], 5", ""},
      {"select \"a\"\"b\", :n", "select \"a\"\"b\", 5", ""},
      {"select x'00', :n", "select x'00', 5", ""},
      {"select a::b", "<null>", "cannot substitute :\n"},
      {"select 12:30", "<null>", "cannot substitute :30\n"},
      {"select $ x", "<null>", "cannot substitute $\n"},
      {"select :nosuch", "<null>", "cannot substitute :nosuch\n"},
      {"select $n", "<null>", "cannot substitute $n\n"},
      {"select 1 /* open :n", "select 1 /* open :n", ""},
  };
  for (const Case& c : cases) {
    std::string got;
    const std::string e = testshell::errorsOf([&] { got = expand(c.text); });
    EXPECT_EQ(got, c.expanded) << c.text;
    if (*c.reported)
      EXPECT_NE(e.find(c.reported), std::string::npos) << c.text << " reported: " << e;
    else
      EXPECT_EQ(e, "") << c.text;
  }
}

TEST_F(QueryTest, RowsIntoATableAndCounts) {
  const std::string file = copy();
  connect(file);
  setLogical("l_info", 0);
  run("n = 5\ns = \"O'Hara\"\nS = {\"n1\",\"n2\"}\n"
      "query dravex \"select :n as a, :s as b, '$s' as c\" name=\"q\"\nprint i_out\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, "1 \n");
  EXPECT_EQ(rows("q"), std::vector<std::string>{"5|O'Hara|$s"});
  const long long inS = peerInteger(file, "select count(*) from molecules where compound_id in ('n1','n2')");
  run("query dravex \"select guid from molecules where compound_id in :S\" name=\"q\"\nprint i_out\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, std::to_string(inS) + " \n");
  setLogical("l_info", 1);
  // Two queries: both stored, the second one's rows stay.
  run("query dravex {\"select 1 a\", \"select guid from molecules where guid <= 2\"} name=\"q\"\n");
  EXPECT_NE(printed.find(" Info> 1 elements stored into table 'q'\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find(" Info> 2 elements stored into table 'q'\n"), std::string::npos) << printed;
  EXPECT_EQ(rows("q"), (std::vector<std::string>{"1", "2"}));
  // A change ends the list: the select after it is not run.
  run("query dravex {\"update molecules set smiles = smiles where guid <= 3\", \"select 7 a\"} name=\"q\"\n");
  EXPECT_EQ(printed, " Info> 3 elements affected\n");
  EXPECT_EQ(rows("q"), (std::vector<std::string>{"1", "2"}));
  run("query dravex \"insert into molecules(guid, compound_id) values (900, 'x')\"\n");
  EXPECT_EQ(printed, " Info> 1 elements affected\n");
  EXPECT_EQ(peerInteger(file, "select count(*) from molecules where guid = 900"), 1);
}

TEST_F(QueryTest, Failures) {
  run("query dravex \"select 1\"\n");
  EXPECT_NE(reported.find("No database connection"), std::string::npos) << reported;
  const std::string file = copy();
  connect(file);
  run("query dravex\n");
  EXPECT_NE(reported.find("Syntax:\n query dravex {<s_sql>|<S_sql>}"), std::string::npos) << reported;
  // Statements before the failing one stay done; those after it do not run.
  run("query dravex {\"select 1 a\", \"select :nosuch\", \"delete from molecules\"} name=\"q\"\n");
  EXPECT_EQ(rows("q"), std::vector<std::string>{"1"});
  EXPECT_NE(reported.find("cannot substitute :nosuch\n"), std::string::npos) << reported << printed;
  EXPECT_NE(reported.find("Empty statement"), std::string::npos) << reported;
  EXPECT_EQ(peerInteger(file, "select count(*) from molecules"), 20);
  run("query dravex \"select * from no_such_table\"\nprint i_out\n");
  EXPECT_NE(reported.find("no such table: no_such_table"), std::string::npos) << reported;
  run("query dravex \"select 1\" connect=\"nosuch\"\n");
  EXPECT_NE(reported.find("unable to find connection 'nosuch'"), std::string::npos) << reported;
  EXPECT_NE(reported.find("No database connection"), std::string::npos) << reported;
  // A file of one command: changed, then closed; the list stays as it was.
  const std::string other = copy("other");
  setLogical("l_info", 0);
  run(("query dravex \"delete from molecules where guid <= 5\" filename=\"" + other + "\"\n").c_str());
  EXPECT_EQ(reported, "");
  EXPECT_EQ(peerInteger(other, "select count(*) from molecules"), 15);
  EXPECT_EQ(VekSql::instanceCount(), 1);
}

// Page input runs reading statements only.
TEST_F(QueryTest, PageInputReadsOnly) {
  const std::string file = copy();
  connect(file);
  URefPointer<VekSql> user = VekSql::instance(KivString());
  ASSERT_TRUE(user);
  user->ownerShell = sh;
  {
    sqlitecopy::PageInput page;
    VekSql::setCurrentInstance(VekSql::findInstanceByConnectionId(user->connectionId));
  }
  setLogical("l_info", 0);
  run("query dravex \"select count(*) n from molecules\" name=\"p\"\n", CMFI_AUTO_STARTUP);
  EXPECT_EQ(reported, "");
  EXPECT_EQ(rows("p"), std::vector<std::string>{"20"});
  run("query dravex \"delete from molecules\"\n", CMFI_AUTO_STARTUP);
  EXPECT_NE(reported, "");
  run("query dravex \"select 1; delete from molecules\"\n", CMFI_AUTO_STARTUP);
  EXPECT_EQ(peerInteger(file, "select count(*) from molecules"), 20);
  // The user's own input changes the file.
  run("query dravex \"delete from molecules where guid = 1\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(peerInteger(file, "select count(*) from molecules"), 19);
}

}  // namespace dravex_query_test
