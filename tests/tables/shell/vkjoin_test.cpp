// Tests of join and of append on tables: the four modes, default and
// listed columns, names of clashing columns, the duplicate rule of the
// binary search, multi-valued variant keys, the headers of a rewritten
// first table, the refusals that change no table, and inner and left
// joins checked against sqlite3.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"
#include "tests/tables/shell/tablescript.h"

namespace vkjoin_test {

using tablescript::Columns;

// Runs join and append as shell commands on small tables, then reads the result back as a column
// order plus one string per column, whose first letter gives the type and whose bars part the
// rows. The text in printed and reported tells success from refusal. Tests that call tables()
// start from the same a and b.
class JoinTest : public tablescript::TableScriptTest {
protected:
  // Key 1 stands twice in both tables and key 2 only in a, so one pair of tables shows duplicates,
  // an unmatched row and, through name, a column clash.
  void tables() {
    table("a", "id,name\n1,a\n2,b\n3,c\n1,d\n");
    table("b", "id,w,name,r\n1,10,x,0.5\n3,30,y,ND\n1,11,z,1.5\n");
  }
};

// The first two modes walk a and search b, right walks b and searches a, and local writes b's
// values into a's own column. The row with id 2 has no partner: the inner join drops it, left
// fills it with 0, an empty text and ND, and local keeps its old name b. The key comes out once,
// and the clashing name as b_name.
TEST_F(JoinTest, ModesAndTheirRows) {
  tables();
  struct {
    const char* words;
    const char* order;
    Columns columns;
  } cases[] = {
      {"", "id,name,w,b_name,r",
       {{"id", "i=1|3|1"}, {"name", "s=a|c|d"}, {"w", "i=11|30|11"}, {"b_name", "s=z|y|z"},
        {"r", "r=1.5|ND|1.5"}}},
      {"left", "id,name,w,b_name,r",
       {{"id", "i=1|2|3|1"}, {"name", "s=a|b|c|d"}, {"w", "i=11|0|30|11"}, {"b_name", "s=z||y|z"},
        {"r", "r=1.5|ND|ND|1.5"}}},
      {"right", "name,id,w,b_name,r",
       {{"name", "s=d|c|d"}, {"id", "i=1|3|1"}, {"w", "i=10|30|11"}, {"b_name", "s=x|y|z"},
        {"r", "r=0.5|ND|1.5"}}},
      {"local", "id,name", {{"id", "i=1|2|3|1"}, {"name", "s=z|b|y|z"}}},
      {"column=\"a.*,b.w\"", "id,name,w", {{"id", "i=1|3|1"}, {"name", "s=a|c|d"}, {"w", "i=11|30|11"}}},
  };
  for (const auto& c : cases) {
    // Each run replaces the J left by the case before it.
    run((std::string("join a.id b.id name=\"J\" ") + c.words + "\n").c_str());
    EXPECT_EQ(order("J"), c.order) << c.words;
    EXPECT_EQ(columns("J"), c.columns) << c.words;
    EXPECT_NE(printed.find(" Info> table 'J' is created"), std::string::npos) << printed;
  }
  run("join a.id b.id\n");
  EXPECT_TRUE(exists("T_join"));
}

TEST_F(JoinTest, AmongDuplicatesTheSearchProbeDecides) {
  table("d", "k\n1\n");
  table("e", "k,v\n1,a\n1,b\n1,c\n1,d\n1,e\n");
  // The five equal keys sort into row order, so a first probe at (0+4)/2 = 2 lands on c, neither
  // the first match nor the last.
  run("join d.k e.k name=\"J\"\n");
  EXPECT_EQ(columns("J")["v"], "s=c");
  // Each driving row gives one row, however often its key is there.
  table("f", "k\n1\n1\n2\n");
  table("g", "k,v\n2,x\n1,y\n2,z\n1,w\n");
  // Ordered by key and then by row, g reads y, w, x, z. A search over positions 0 to 3 probes 1
  // first, which gives w for key 1; for key 2 it goes on over 2 to 3 and probes 2, giving x.
  run("join f.k g.k name=\"J\"\n");
  EXPECT_EQ(columns("J")["v"], "s=w|w|x");
}

TEST_F(JoinTest, ListedColumnsAndWarnings) {
  tables();
  table("c", "x\n1\n");
  // Table c exists but takes no part in this join, and zz names no column of a or b. The remaining
  // columns follow the order of the list, and a.name needs no prefix because b.name is not listed.
  run("join a.id b.id column=\"b.w,c.x,a.name,zz\" name=\"J\"\n");
  EXPECT_EQ(order("J"), "w,name");
  EXPECT_NE(reported.find(" Warning> skiping wrong column 'c.x'"), std::string::npos) << reported;
  EXPECT_NE(reported.find(" Warning> skiping wrong column 'zz'"), std::string::npos) << reported;
  run("join a.id b.id column=\"zz\" name=\"J\"\n");
  EXPECT_EQ(order("J"), "");
}

TEST_F(JoinTest, RefusalsChangeNoTable) {
  tables();
  table("s", "id\nx\n");
  // J exists beforehand, so a join that removed its target before checking its arguments would
  // lose the column keep.
  table("J", "keep\n1\n");
  struct {
    const char* words;
    const char* message;
  } cases[] = {
      {"a.id s.id", "[3854] Both join columns must have the same type"},
      {"", "[3850]  Syntax:"},
      {"a", "[3851] Table column expected."},
      {"a.id", " Syntax:\n   join t1.A t2.B"},
      {"a.id b", "[3852] Table column expected."},
  };
  for (const auto& c : cases) {
    run((std::string("join ") + c.words + " name=\"J\"\n").c_str());
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.words << ": " << reported;
    EXPECT_EQ(columns("J"), (Columns{{"keep", "i=1"}})) << c.words;
    EXPECT_EQ(columns("a").size(), 2u);
  }
  // The name belongs to a string variable here, so the result table cannot take it.
  run("s_taken = \"x\"\njoin a.id b.id name=\"s_taken\"\n");
  EXPECT_NE(reported.find("[3989] name 's_taken' is busy"), std::string::npos) << reported;
}

TEST_F(JoinTest, AppendRewritesTheFirstTableWithItsHeaders) {
  tables();
  int index = -1;
  ASSERT_EQ(fnimna("a", &index), WD_TABLE);
  ASSERT_NE(VekTable(&sh->vatb[index]).addSHeader(KivString("note"), KivString("kept"), -1, 0), nullptr);
  // The cells are those of the left join, written over a itself: the row with id 2 stays, with
  // fillers.
  run("append a.id b.id\n");
  EXPECT_EQ(columns("a"), (Columns{{"id", "i=1|2|3|1"}, {"name", "s=a|b|c|d"}, {"w", "i=11|0|30|11"},
                                   {"b_name", "s=z||y|z"}, {"r", "r=1.5|ND|ND|1.5"}}));
  EXPECT_NE(printed.find(" Info> table 'a' is modified"), std::string::npos) << printed;
  // The table is looked up and wrapped again because append has rewritten it. A count of one shows
  // that the header was neither lost nor doubled.
  ASSERT_EQ(fnimna("a", &index), WD_TABLE);
  VekTable t(&sh->vatb[index]);
  EXPECT_EQ(t.record()->nHeader, 1);
  EXPECT_STREQ(t.getSHeader(KivString("note"), KivString("")).c_str(), "kept");
}

TEST_F(JoinTest, KeyKinds) {
  struct {
    const char* first;
    const char* second;
    const char* values;
  } cases[] = {
      {"k\n2.5\n1\n", "k,v\n1,x\n2.5,y\n", "s=y|x"},
      {"k\nabc\nABC\n\"abc \"\n", "k,v\nabc,x\n", "s=x||"},  // bytes, blanks included
  };
  for (const auto& c : cases) {
    table("p", c.first);
    table("q", c.second);
    // With left, a key that finds nothing stays visible as an empty text: ABC differs from abc by
    // case, the third key by its trailing blank.
    run("join p.k q.k left name=\"J\"\n");
    EXPECT_EQ(columns("J")["v"], c.values) << c.first;
  }
  // NaN keys: ordered after every number, so the search still finds the
  // numbers; a NaN itself matches nothing.
  double searched[] = {3, NAN, 1, NAN, 2};
  double driving[] = {1, 2, 3, NAN};
  VekTable s, d;
  s.makeInShell(KivString("ns"), 5, false);
  d.makeInShell(KivString("nd"), 4, false);
  S_VADBAY* sk = s.addRarrayColumn(KivString("k"), -1);
  S_VAIIAY* sv = s.addIarrayColumn(KivString("v"), -1);
  S_VADBAY* dk = d.addRarrayColumn(KivString("k"), -1);
  ASSERT_TRUE(sk && sv && dk);
  for (int i = 0; i < 5; i++) {
    sk->pt[i] = searched[i];
    sv->pt[i] = 10 * (i + 1);
  }
  for (int i = 0; i < 4; i++) dk->pt[i] = driving[i];
  run("join nd.k ns.k left name=\"J\"\n");
  // Each value is ten times the searched row counted from 1: key 1 is in row 3, key 2 in row 5,
  // key 3 in row 1. The driving NaN gets the 0 of an unmatched row although the searched column
  // holds two NaNs.
  EXPECT_EQ(columns("J")["v"], "i=30|50|10|0");
}

TEST_F(JoinTest, MultiValuedKeysCollectEveryMatch) {
  table("b", "id,w\n2,20\n5,50\n");
  VekTable t;
  t.makeInShell(KivString("m"), 2, false);
  S_VAPTAY* keys = t.addParrayColumn(KivString("k"), PT_VARIANT, -1);
  ASSERT_NE(keys, nullptr);
  KivVariantVector both(0);
  both.append(KivVariant(2));
  both.append(KivVariant(5));
  // The column holds pointers to variants, so each cell is allocated here; the test itself never
  // deletes them.
  keys->pt[0] = new KivVariant(both);
  keys->pt[1] = new KivVariant(KivVariantVector(1, KivVariant(7)));
  run("join m.k b.id left name=\"J\"\n");
  ASSERT_TRUE(exists("J")) << reported;
  // w is an integer column in b, but one row of m can collect several values, so the result column
  // holds variants.
  EXPECT_EQ(columns("J")["w"].substr(0, 2), "p=");
  int index = -1;
  ASSERT_EQ(fnimna("J", &index), WD_TABLE);
  VekTable j(&sh->vatb[index]);
  int w = j.columnIndex(KivString("w"));
  ASSERT_GE(w, 0);
  KivVariant first = VekTable::elementAsVariant(WD_PARRAYCONST, j.record()->tb[w], 0);
  KivVariantVector values = first.toVVector();
  ASSERT_EQ(values.size(), 2);
  EXPECT_EQ(values[0].toInt(), 20);
  EXPECT_EQ(values[1].toInt(), 50);
  // Key 7 is not in b. The left join still yields a vector for that row, with a single null in it
  // and not zero elements.
  KivVariantVector none = VekTable::elementAsVariant(WD_PARRAYCONST, j.record()->tb[w], 1).toVVector();
  ASSERT_EQ(none.size(), 1);
  EXPECT_TRUE(none[0].isNull());
  run("join m.k b.id name=\"J\"\n");
  EXPECT_EQ(columns("J")["w"].find("|"), std::string::npos);  // the unmatched row is left out
  // With right, the multi-valued column would be the one searched, which is refused as a type
  // mismatch. The new name J2 shows that no table was made, since J is still there from the runs
  // above.
  run("join m.k b.id right name=\"J2\"\n");
  EXPECT_NE(reported.find("[3854]"), std::string::npos) << reported;
  EXPECT_FALSE(exists("J2"));
}

}  // namespace vkjoin_test

namespace vkjoin_test {

// The inner and left joins of generated tables with unique keys in the
// second table against sqlite3 on the same rows, in the first table's
// order.
class JoinAgreementTest : public tablescript::TableScriptTest {};

TEST_F(JoinAgreementTest, InnerAndLeftAgreeWithSqlite) {
  std::mt19937 rng(11);
  std::string a = "id,x\n", b = "id,w,s\n";
  std::vector<int> ids;
  // Distinct multiples of 3 keep the keys of b unique. This matters because SQL returns a row for
  // each match, while join takes one match per driving row.
  for (int i = 0; i < 300; i++) ids.push_back(i * 3);
  std::shuffle(ids.begin(), ids.end(), rng);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  // Column r stores the row number of a, since SQL promises no order without the ORDER BY on it.
  sqlite3_exec(db, "CREATE TABLE a(r INTEGER, id INTEGER, x REAL); CREATE TABLE b(id INTEGER, w INTEGER, s TEXT)",
               nullptr, nullptr, nullptr);
  for (int i = 0; i < 200; i++) {
    int id = ids[static_cast<size_t>(i)];
    std::string row = std::to_string(id) + "," + std::to_string(id * 7 % 101) + "," + "t" + std::to_string(id % 17);
    b += row + "\n";
    sqlite3_exec(db, ("INSERT INTO b VALUES(" + std::to_string(id) + "," + std::to_string(id * 7 % 101) + ",'t" +
                      std::to_string(id % 17) + "')").c_str(),
                 nullptr, nullptr, nullptr);
  }
  for (int i = 0; i < 250; i++) {
    int id = static_cast<int>(rng() % 900);
    // Eighths print exactly with three decimals, as in 0.125, so both sides read the same number
    // from the same text.
    double x = static_cast<double>(rng() % 1000) / 8;
    char cell[32];
    std::snprintf(cell, sizeof cell, "%.3f", x);
    a += std::to_string(id) + "," + cell + "\n";
    sqlite3_exec(db, ("INSERT INTO a VALUES(" + std::to_string(i) + "," + std::to_string(id) + "," + cell + ")").c_str(),
                 nullptr, nullptr, nullptr);
  }
  table("a", a);
  table("b", b);
  struct {
    const char* mode;
    const char* sql;
  } cases[] = {
      {"", "SELECT a.id, a.x, b.w, b.s FROM a JOIN b ON a.id = b.id ORDER BY a.r"},
      {"left", "SELECT a.id, a.x, coalesce(b.w, 0), coalesce(b.s, '') FROM a LEFT JOIN b ON a.id = b.id ORDER BY a.r"},
  };
  for (const auto& c : cases) {
    run((std::string("join a.id b.id name=\"J\" ") + c.mode + "\n").c_str());
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, c.sql, -1, &st, nullptr), SQLITE_OK);
    std::string ids, xs, ws, ss;
    for (int row = 0; sqlite3_step(st) == SQLITE_ROW; row++) {
      std::string sep = row ? "|" : "";
      char x[32];
      std::snprintf(x, sizeof x, "%.12g", sqlite3_column_double(st, 1));
      ids += sep + std::to_string(sqlite3_column_int(st, 0));
      xs += sep + x;
      ws += sep + std::to_string(sqlite3_column_int(st, 2));
      // The text is never null here: the inner query returns matched rows only, and the left one
      // replaces null by an empty string.
      ss += sep + reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
    }
    // sqlite3_close refuses to close a connection that still has unfinalized statements.
    sqlite3_finalize(st);
    Columns got = columns("J");
    EXPECT_EQ(got["id"], "i=" + ids) << c.mode;
    EXPECT_EQ(got["x"], "r=" + xs) << c.mode;
    EXPECT_EQ(got["w"], "i=" + ws) << c.mode;
    EXPECT_EQ(got["s"], "s=" + ss) << c.mode;
  }
  sqlite3_close(db);
}

}  // namespace vkjoin_test
