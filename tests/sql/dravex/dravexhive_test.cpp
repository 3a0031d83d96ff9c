// Tests of the in-memory hive: the definitions of its tables, the names and
// links its accessors read, and the node edits as row operations applied
// through the undo stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/eval/kivtable.h"
#include "base/values/kivvariantvector.h"
#include "sql/client/vksqlfield.h"
#include "sql/dravex/dravexhive.h"
#include "tests/base/values/testvalues.h"
#include "tests/sql/dravex/hivefixture.h"

namespace dravexhive_test {

using testvalues::str;
using testvalues::stringVector;
using hivefixture::hive;

// compound (1: molid 2, name 3), batch (4: molid 5 -> 2, vendor_id 6), and
// a column 7 of batch that links to a node that is not there.
DravexHive sample() {
  // Each row gives id, parent id, node type, schema, table, column and linked id. Ids run from 1
  // in row order, so row r holds id r + 1. The tests below mix row numbers and ids and depend on
  // this: batch is id 4 but row 3.
  return hive({{1, 0, "table", "", "compound", "", 0},
               {2, 1, "column", "", "compound", "molid", 0},
               {3, 1, "column", "", "compound", "name", 0},
               {4, 0, "table", "", "batch", "", 0},
               {5, 4, "column", "", "batch", "molid", 2},
               {6, 4, "column", "", "batch", "vendor_id", 0},
               {7, 4, "column", "", "batch", "lost", 99}});
}

std::vector<int> rowsOf(const GVector<int>& v) { return std::vector<int>(v.begin(), v.end()); }

TEST(DravexHiveTest, TableDefinitions) {
  const SqlFieldVector hiveDef = DravexHive::hiveTableDefinition();
  std::vector<std::string> lines;
  for (int i = 0; i < hiveDef.size(); ++i) {
    const SqlField& f = hiveDef[i];
    // Flattens a field to name, type, length, flags and default. A null default prints as "-",
    // which keeps "no default" apart from a default of 0: parent_id ends in 0, display_order in
    // "-".
    lines.push_back(str(f.name) + " " + str(f.typeName()) + " " + std::to_string(f.length) + " " +
                    std::to_string(f.flags) + " " + (f.defaultValue.isNull() ? "-" : str(f.defaultValue.toString())));
  }
  const std::vector<std::string> want = {
      "id int 0 7 -",           "parent_id int 0 0 0", "node_type string 200 0 -", "vorevov_node_id string 0 0 -",
      "schema_name string 0 0 -", "table_name string 0 0 -", "column_name string 0 0 -", "title string 0 0 -",
      "display_order int 0 0 -", "description string 0 0 -", "linked_id int 0 0 0", "link_weight real 0 0 -"};
  EXPECT_EQ(lines, want);
  const SqlFieldVector views = DravexHive::viewsTableDefinition();
  EXPECT_EQ(testvalues::joined(views.listColumnNames(true)), "schema_name|table_name|query");
}

TEST(DravexHiveTest, UltimateNamesAndColumnNodes) {
  const DravexHive h = hive({{1, 0, "column", "", "t", "c", 0},
                             {2, 0, "table", "s", "t", "", 0},
                             {3, 0, "Table", "s", "t", "", 0},
                             {4, 0, "column", "s", "", "c", 0},
                             {5, 0, "", "s", "t", "c", 0}});
  // The node type decides which names are joined, and its spelling is exact: "Table" in row 2 and
  // the empty type in row 4 both fall back to the schema alone. An empty part leaves no dot, so
  // row 3, with no table name, gives "s.c".
  const char* const names[] = {"t.c", "s.t", "s", "s.c", "s"};
  for (int r = 0; r < h.rowCount(); ++r) EXPECT_EQ(str(h.ultimateName(r)), names[r]) << r;
  EXPECT_TRUE(h.isColumn(0));
  EXPECT_FALSE(h.isColumn(1));
  // Row 4 has a column name but an empty type, so a filled column name does not make a column
  // node.
  EXPECT_FALSE(h.isColumn(4));
}

TEST(DravexHiveTest, DirectlyLinkedNodes) {
  DravexHive h = sample();
  // Argument and results are row numbers, while the stored links are ids. Links count in both
  // directions: here the linking column's row is returned, in the next check the row of the link's
  // target.
  EXPECT_EQ(rowsOf(h.listDirectlyLinkedNodesFor(0)), std::vector<int>({4}));  // batch.molid links to compound.molid
  EXPECT_EQ(rowsOf(h.listDirectlyLinkedNodesFor(3)), std::vector<int>({1}));  // the lost link adds nothing
  EXPECT_TRUE(h.listDirectlyLinkedNodesFor(1).isNull());                      // a column node
  // Two columns linking to one node report it once; a link inside the
  // table reports both of its nodes.
  DravexHive twice = hive({{1, 0, "table", "", "a", "", 0},
                           {2, 1, "column", "", "a", "x", 4},
                           {3, 1, "column", "", "a", "y", 4},
                           {4, 0, "column", "", "b", "z", 0},
                           {5, 1, "column", "", "a", "w", 2}});
  // x and y both link to id 4, which is row 3 and is listed once. w in row 4 links to id 2, which
  // is row 1, so both ends appear. The rows come out ascending.
  EXPECT_EQ(rowsOf(twice.listDirectlyLinkedNodesFor(0)), std::vector<int>({1, 3, 4}));
  DravexHive alone = hive({{1, 0, "table", "", "a", "", 0}, {2, 1, "column", "", "a", "x", 0}});
  // A table node without links gives null, not an empty list, the same answer as for a column
  // node.
  EXPECT_TRUE(alone.listDirectlyLinkedNodesFor(0).isNull());
}

TEST(DravexHiveTest, SetLinkedRowsWritesTheCopy) {
  DravexHive h = sample();
  // Takes two rows but stores an id: row 2 is the node with id 3, so 3 is what linked_id receives.
  h.setLinkedRows(5, 2, 0.5);
  EXPECT_EQ(h.cell(5, DravexHive::ColLinkedId).toInt(), 3);
  EXPECT_DOUBLE_EQ(h.cell(5, DravexHive::ColLinkWeight).toReal(), 0.5);
}

TEST(DravexHiveTest, NodeOperations) {
  DravexHive h = sample();
  h.hiveSchemaName = "main";
  // Inserts carry row id 0 because the id is assigned only when the operation is applied. Renaming
  // touches the title alone; the table and column names keep their values.
  struct Case {
    KivTableOperation op;
    KivTableOperationType type;
    int64_t rowId;
    const char* columns;
    const char* values;
  } cases[] = {
      {h.newTableNodeOperation("s", "vendor", 0), OpInsert, 0, "schema_name|table_name|parent_id|title|node_type",
       "s|vendor|0|vendor|table"},
      {h.newColumnNodeOperation("s", "vendor", "id", 8), OpInsert, 0,
       "schema_name|table_name|column_name|parent_id|title|node_type", "s|vendor|id|8|id|column"},
      {h.renameNodeOperation(3, "Name"), OpUpdate, 3, "title", "Name"},
      {h.linkNodeOperation(6, 9, 1.5), OpUpdate, 6, "linked_id|link_weight", "9|1.5"},
      {h.unlinkNodeOperation(5), OpUpdate, 5, "linked_id|link_weight", "0|0"},
      {h.deleteNodeOperation(4), OpDelete, 4, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.op.type, c.type) << c.columns;
    EXPECT_EQ(str(c.op.tableName), "main.DRAVEX_HIVE");
    EXPECT_EQ(str(c.op.keyColumnName), "id");
    EXPECT_EQ(c.op.rowId, c.rowId);
    EXPECT_EQ(testvalues::joined(c.op.columns), c.columns);
    std::string values;
    for (int i = 0; i < c.op.values.size(); ++i) values += (i ? "|" : "") + str(c.op.values[i].toString());
    EXPECT_EQ(values, c.values);
  }
  // Unlinking writes values, not nulls.
  const KivTableOperation unlink = h.unlinkNodeOperation(5);
  // The loop above compares values as text, where an integer 0 and a real 0 both read "0", so the
  // types need their own check.
  EXPECT_EQ(unlink.values[0].type(), KV_Int);
  EXPECT_EQ(unlink.values[1].type(), KV_Real);
}

TEST(DravexHiveTest, NodeEditsThroughTheStack) {
  DravexHive empty = hive({});
  KivTableOperationStack stack;
  stack.addOperation(empty.newTableNodeOperation("", "vendor", 0));
  stack.applyLastGroupTo(empty);
  ASSERT_EQ(empty.rowCount(), 1);
  // Applying writes the new id back into the stacked operation, which was added with row id 0.
  EXPECT_EQ(stack.operations[0].rowId, 1);
  EXPECT_EQ(str(empty.ultimateName(0)), "vendor");
  // Deleting a table node marks that node alone.
  DravexHive h = sample();
  stack = KivTableOperationStack();
  stack.addOperation(h.deleteNodeOperation(4));
  stack.applyLastGroupTo(h);
  // A deleted node keeps its row and only its id becomes 0, so later row numbers do not shift. Its
  // child in row 4 still has id 5.
  EXPECT_EQ(h.cell(3, 0).toInt(), 0);
  EXPECT_EQ(h.cell(4, 0).toInt(), 5);
  stack.addOperation(h.newColumnNodeOperation("", "batch", "lot", 4));
  stack.applyLastGroupTo(h);
  EXPECT_EQ(h.rowCount(), 8);
  // The new node gets id 8 in a row of its own; the id 4 given up by the deletion is not reused.
  EXPECT_EQ(h.cell(7, 0).toInt(), 8);
  // Each operation was added as its own group, and groups are undone newest first: the insert,
  // then the deletion. That is why two calls are needed before row 3 has id 4 again.
  ASSERT_TRUE(stack.undoLastGroup(h));
  ASSERT_TRUE(stack.undoLastGroup(h));
  EXPECT_EQ(h.cell(3, 0).toInt(), 4);
  EXPECT_EQ(h.cell(7, 0).toInt(), 0);
}

}  // namespace dravexhive_test
