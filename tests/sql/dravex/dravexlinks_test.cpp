// Tests of the link lists between the tables of a content: from the hive's
// links and from a naming pattern, Dijkstra's predecessors (every link one
// step, the lower table settled first), breadth-first distances and the
// tables a table reaches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/eval/kivtable.h"
#include "sql/client/vksqlaccess.h"
#include "sql/client/vksqlfield.h"
#include "sql/dravex/dravexhive.h"
#include "sql/dravex/dravexlinks.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"
#include "tests/base/values/testvalues.h"
#include "tests/sql/dravex/hivefixture.h"

namespace dravexlinks_test {

using testvalues::stringVector;
using hivefixture::content;

// Hive rows of an id, a table, a column and a linked id.
struct Link {
  int id;
  const char* table;
  const char* column;
  int linked;
};

DravexHive hive(std::initializer_list<Link> rows) {
  DravexHive h = hivefixture::hive({});
  for (const Link& r : rows) {
    int row = -1;
    h.insertRow(row, r.id, stringVector({"table_name", "column_name", "linked_id"}),
                testvalues::variantVector({KivVariant(r.table), KivVariant(r.column), KivVariant(r.linked)}));
  }
  return h;
}

// Each list as "from.col>to.col" entries ("<" for a reversed one).
std::vector<std::string> listsText(const GVector<DravexForeignKeyList>& lists) {
  std::vector<std::string> out;
  for (int t = 0; t < lists.size(); ++t) {
    std::string line;
    for (int k = 0; k < lists[t].size(); ++k) {
      const DravexForeignKey& e = lists[t][k];
      if (k) line += " ";
      line += std::to_string(e.fromTable) + "." + std::to_string(e.fromColumn) + (e.reversed ? "<" : ">") +
              std::to_string(e.toTable) + "." + std::to_string(e.toColumn);
    }
    out.push_back(line);
  }
  return out;
}

std::vector<int> ints(const NumVector<int>& v) { return std::vector<int>(v.begin(), v.end()); }

GVector<DravexForeignKeyList> links(int n, std::initializer_list<std::pair<int, int>> pairs) {
  GVector<DravexForeignKeyList> lists(n, DravexForeignKeyList(0));
  for (const auto& p : pairs) addDravexLink(lists, p.first, 0, p.second, 0);
  return lists;
}

TEST(DravexLinksTest, DijkstraSettlesTheLowerTableFirst) {
  const GVector<DravexForeignKeyList> lists = links(4, {{0, 1}, {0, 2}, {1, 3}, {2, 3}});
  NumVector<int> distances;
  const NumVector<int> predecessors = DravexForeignKeyList::calcShortestPathDijkstra(lists, 0, distances);
  EXPECT_EQ(ints(distances), std::vector<int>({0, 1, 1, 2}));
  EXPECT_EQ(ints(predecessors), std::vector<int>({-1, 0, 0, 1}));
  EXPECT_EQ(ints(DravexForeignKeyList::distancesToTables(lists, 3)), std::vector<int>({2, 1, 1, 0}));
  // Table 4 has no link; a link of table 5 to itself changes nothing.
  const GVector<DravexForeignKeyList> apart = links(6, {{0, 1}, {5, 5}});
  EXPECT_EQ(listsText(apart)[5], "5.0>5.0 5.0<5.0");
  DravexForeignKeyList::calcShortestPathDijkstra(apart, 0, distances);
  EXPECT_EQ(ints(distances), std::vector<int>({0, 1, kDravexNoPath, kDravexNoPath, kDravexNoPath, kDravexNoPath}));
  EXPECT_EQ(ints(DravexForeignKeyList::distancesToTables(apart, 4)),
            std::vector<int>({16777216, 16777216, 16777216, 16777216, 0, 16777216}));
  EXPECT_EQ(ints(DravexForeignKeyList::distancesToTables(apart, 5))[5], 0);
}

TEST(DravexLinksTest, HiveLinksBecomeListEntries) {
  const SqlDatabaseContent c = content({{"compound", {"molid", "mol"}, -1},
                                        {"batch", {"id", "molid", "vendor_id"}, -1},
                                        {"vendor", {"id", "name"}, -1}});
  const DravexHive h = hive({{1, "compound", "molid", 0},
                             {2, "batch", "molid", 1},
                             {3, "batch", "vendor_id", 4},
                             {4, "vendor", "id", 0},
                             {5, "batch", "id", 77},      // no such node
                             {6, "nosuch", "x", 1},       // no such table
                             {7, "batch", "MOLID", 1},    // names are exact
                             {8, "vendor", "name", 3}});  // a second link of the pair
  EXPECT_EQ(listsText(buildHiveLinkLists(c, h)),
            std::vector<std::string>({"1.1<0.0", "1.1>0.0 1.2>2.0 2.1<1.2", "1.2<2.0 2.1>1.2"}));
  SqlDatabaseContent noFields = c;
  noFields.fields = GVector<SqlFieldVector>();
  EXPECT_TRUE(buildHiveLinkLists(noFields, h).isNull());
}

TEST(DravexLinksTest, PatternLinksOrdinaryTablesOnly) {
  // %t_%c: a column named after a table and one of its columns links to it.
  const SqlDatabaseContent c = content({{"compound", {"molid", "vendor_id"}, -1},
                                        {"vendor", {"id", "compound_molid"}, -1},
                                        {"compound_key", {"molid", "vendor_id"}, 0},
                                        {"DRAVEX_HIVE", {"id", "vendor_id"}, -2}});
  EXPECT_EQ(listsText(detectForeignKeys(c, "%t_%c")),
            std::vector<std::string>({"0.1>1.0 1.1<0.0", "0.1<1.0 1.1>0.0", "", ""}));
  // %f inside the pattern: a column named after its own table.
  const SqlDatabaseContent self = content({{"node", {"id", "node_id"}, -1}});
  EXPECT_EQ(listsText(detectForeignKeys(self, "%f_%c")), std::vector<std::string>({"0.1>0.0 0.1<0.0"}));
}

TEST(DravexLinksTest, LinkedTables) {
  VekSqlite session;
  const SqlDatabaseContent c = content({{"compound", {"molid"}, -1},
                                        {"batch", {"molid", "vendor_id"}, -1},
                                        {"vendor", {"id"}, -1},
                                        {"alone", {"id"}, -1}});
  const DravexHive h = hive({{1, "compound", "molid", 0},
                             {2, "batch", "molid", 1},
                             {3, "batch", "vendor_id", 4},
                             {4, "vendor", "id", 0}});
  EXPECT_EQ(testvalues::joined(session.listLinkedTables(h, c, "compound")), "main.batch|main.vendor");
  EXPECT_EQ(testvalues::joined(session.listLinkedTables(h, c, "vendor")), "main.compound|main.batch");
  const KivStringVector none = session.listLinkedTables(h, c, "alone");
  EXPECT_FALSE(none.isNull());
  EXPECT_EQ(none.size(), 0);
  EXPECT_TRUE(session.listLinkedTables(h, c, "Compound").isNull());
}

}  // namespace dravexlinks_test
