// Tests of row operations and the undo stack on an editable table copy:
// ids given to inserts into an empty copy, reverses that restore what an
// operation replaced, groups undone newest first and redone oldest first,
// and adds after an undo that drop what was undone.
#include <gtest/gtest.h>

#include <string>

#include "base/eval/kivtable.h"
#include "base/values/kivvariantvector.h"
#include "sql/dravex/kivdbtable.h"
#include "tests/base/values/testvalues.h"

namespace kivtableoperation_test {

using testvalues::str;
using testvalues::stringVector;
using testvalues::variantVector;

KivTable emptyTable() {
  KivTable t;
  t.setColumns(stringVector({"id", "a", "b"}), GVector<KivVariantType>());
  return t;
}

// Every row as "id:a:b", joined by "|".
std::string rows(const KivDBTable& t) {
  std::string out;
  for (int r = 0; r < t.rowCount(); ++r) {
    if (r) out += "|";
    for (int c = 0; c < t.columnCount(); ++c) out += (c ? ":" : "") + str(t.cell(r, c).toString());
  }
  return out;
}

KivTableOperation insertOp(const char* a, const char* b) {
  return KivTableOperation(OpInsert, "main.t", "id", 0, stringVector({"a", "b"}),
                           variantVector({KivVariant(a), KivVariant(b)}));
}
KivTableOperation updateOp(int64_t id, const char* column, const char* value) {
  return KivTableOperation(OpUpdate, "main.t", "id", id, stringVector({column}), variantVector({KivVariant(value)}));
}
KivTableOperation deleteOp(int64_t id) {
  return KivTableOperation(OpDelete, "main.t", "id", id, KivStringVector(0), KivVariantVector(0));
}

TEST(KivTableOperationTest, AppliedOperationsRememberWhereTheyActed) {
  KivDBTable t(emptyTable(), "id");
  KivTableOperation insert = insertOp("x", "y");
  ASSERT_TRUE(insert.applyTo(t));
  EXPECT_EQ(insert.rowId, 1);
  EXPECT_EQ(insert.row, 0);
  EXPECT_EQ(rows(t), "1:x:y");
  KivTableOperation update = updateOp(1, "b", "z");
  ASSERT_TRUE(update.applyTo(t));
  ASSERT_EQ(update.oldValues.size(), 1);
  EXPECT_EQ(str(update.oldValues[0].toString()), "y");
  KivTableOperation remove = deleteOp(1);
  ASSERT_TRUE(remove.applyTo(t));
  EXPECT_EQ(testvalues::joined(remove.columns), "id|a|b");
  EXPECT_EQ(remove.oldValues.size(), 3);
  EXPECT_EQ(rows(t), "0:x:z");
  // The reverse of the delete brings the whole row back under its id.
  KivTableOperation back = remove.reverseOperation();
  EXPECT_EQ(back.type, OpInsert);
  EXPECT_EQ(back.row, 0);
  EXPECT_EQ(str(back.tableName), "main.t");
  EXPECT_TRUE(back.oldValues.isNull());
  ASSERT_TRUE(back.applyTo(t));
  EXPECT_EQ(rows(t), "1:x:z");
  // An update of an id the copy lacks saves nothing and fails.
  KivTableOperation missing = updateOp(9, "a", "q");
  EXPECT_FALSE(missing.applyTo(t));
  EXPECT_FALSE(missing.oldValues.isNull());
  EXPECT_EQ(missing.oldValues.size(), 0);
  KivTableOperation none;
  EXPECT_FALSE(none.applyTo(t));
  const KivTableOperation noneBack = none.reverseOperation();
  EXPECT_EQ(noneBack.type, OpNone);
  EXPECT_EQ(noneBack.row, -1);
  EXPECT_EQ(rows(t), "1:x:z");
}

TEST(KivTableOperationTest, ReversesByType) {
  KivDBTable t(emptyTable(), "id");
  KivTableOperation insert = insertOp("x", "y");
  insert.applyTo(t);
  KivTableOperation update = updateOp(1, "a", "w");
  update.applyTo(t);
  struct Case {
    KivTableOperation op;
    KivTableOperationType type;
    int64_t rowId;
    const char* columns;
    const char* values;
  } cases[] = {
      {update, OpUpdate, 1, "a", "x"},
      {insert, OpDelete, 1, "", ""},
  };
  for (const Case& c : cases) {
    const KivTableOperation back = c.op.reverseOperation();
    EXPECT_EQ(back.type, c.type);
    EXPECT_EQ(back.rowId, c.rowId);
    EXPECT_EQ(back.group, 0);
    EXPECT_EQ(testvalues::joined(back.columns), c.columns);
    std::string values;
    for (int i = 0; i < back.values.size(); ++i) values += (i ? "|" : "") + str(back.values[i].toString());
    EXPECT_EQ(values, c.values);
  }
}

TEST(KivTableOperationTest, GroupsUndoNewestFirstAndRedoOldestFirst) {
  KivDBTable t(emptyTable(), "id");
  KivTableOperationStack stack;
  EXPECT_FALSE(stack.undoLastGroup(t));
  EXPECT_FALSE(stack.redoLastGroup(t));
  EXPECT_EQ(stack.findLastGroupBeginning(), 0);
  GVector<KivTableOperation> group(0);
  group.append(insertOp("x", "y"));
  group.append(updateOp(1, "a", "x2"));
  group.append(updateOp(1, "a", "x3"));
  stack.addOperations(group);
  EXPECT_EQ(rows(t), "");  // adding does not apply
  stack.applyLastGroupTo(t);
  EXPECT_EQ(rows(t), "1:x3:y");
  stack.addOperation(updateOp(1, "b", "y2"));
  stack.applyLastGroupTo(t);
  EXPECT_EQ(stack.operations[3].group, 2);
  EXPECT_EQ(stack.findLastGroupBeginning(), 3);
  ASSERT_TRUE(stack.undoLastGroup(t));
  EXPECT_EQ(rows(t), "1:x3:y");
  ASSERT_TRUE(stack.undoLastGroup(t));
  EXPECT_EQ(stack.position, 0);
  EXPECT_EQ(rows(t), "0:x:y");  // updates undone newest first, then the insert marked deleted
  EXPECT_FALSE(stack.undoLastGroup(t));
  ASSERT_TRUE(stack.redoLastGroup(t));
  EXPECT_EQ(stack.position, 3);
  EXPECT_EQ(rows(t), "1:x3:y");  // the same row, the same id
  EXPECT_EQ(t.rowCount(), 1);
  // An add after an undo drops every undone operation.
  stack.addOperation(deleteOp(1));
  EXPECT_EQ(stack.operations.size(), 4);
  EXPECT_EQ(stack.operations[3].type, OpDelete);
  stack.applyLastGroupTo(t);
  EXPECT_EQ(rows(t), "0:x3:y");
  EXPECT_FALSE(stack.redoLastGroup(t));
  ASSERT_TRUE(stack.undoLastGroup(t));
  EXPECT_EQ(rows(t), "1:x3:y");
}

TEST(KivTableOperationTest, AFixedGroupGathersAddCalls) {
  KivDBTable t(emptyTable(), "id");
  KivTableOperationStack stack;
  stack.fixedGroup = 7;
  stack.addOperation(insertOp("x", "y"));
  stack.addOperation(insertOp("p", "q"));
  stack.addOperations(GVector<KivTableOperation>());  // nothing
  EXPECT_EQ(stack.position, 2);
  EXPECT_EQ(stack.findLastGroupBeginning(), 0);
  stack.applyLastGroupTo(t);
  EXPECT_EQ(rows(t), "1:x:y|2:p:q");
  ASSERT_TRUE(stack.undoLastGroup(t));
  EXPECT_EQ(stack.position, 0);
  EXPECT_EQ(rows(t), "0:x:y|0:p:q");
}

// A failing operation does not stop its group: undo and redo move over it.
TEST(KivTableOperationTest, AFailingOperationDoesNotStopItsGroup) {
  KivDBTable t(emptyTable(), "id");
  KivTableOperationStack stack;
  GVector<KivTableOperation> group(0);
  group.append(insertOp("x", "y"));
  group.append(updateOp(1, "id", "5"));
  group.append(updateOp(1, "b", "z"));
  stack.addOperations(group);
  stack.applyLastGroupTo(t);
  EXPECT_EQ(rows(t), "1:x:z");
  ASSERT_TRUE(stack.undoLastGroup(t));
  EXPECT_EQ(stack.position, 0);
  EXPECT_EQ(rows(t), "0:x:y");
}

// Undoing must give back the table: an update that stopped at a name it
// could not write has its earlier cells restored, and an insert that met a
// row of its id is undone as an update, not as a delete of that row.
TEST(KivTableOperationTest, UndoRestoresWhatPartialWritesChanged) {
  KivDBTable t(emptyTable(), "id");
  KivTableOperation first = insertOp("x", "y");
  first.applyTo(t);
  struct Case {
    KivTableOperation op;
    const char* applied;
    KivTableOperationType storedType;
  } cases[] = {
      {KivTableOperation(OpUpdate, "t", "id", 1, stringVector({"a", "nope", "b"}),
                         variantVector({KivVariant("p"), KivVariant("q"), KivVariant("r")})),
       "1:p:y", OpUpdate},
      {KivTableOperation(OpUpdate, "t", "id", 1, stringVector({"b", "id"}), variantVector({KivVariant("p"), KivVariant(9)})),
       "1:x:p", OpUpdate},
      {KivTableOperation(OpInsert, "t", "id", 1, stringVector({"a"}), variantVector({KivVariant("again")})), "1:again:y",
       OpUpdate},
  };
  for (const Case& c : cases) {
    KivTableOperationStack stack;
    stack.addOperation(c.op);
    stack.applyLastGroupTo(t);
    EXPECT_EQ(rows(t), c.applied);
    EXPECT_EQ(stack.operations[0].type, c.storedType);
    ASSERT_TRUE(stack.undoLastGroup(t));
    EXPECT_EQ(rows(t), "1:x:y") << c.applied;
    ASSERT_TRUE(stack.redoLastGroup(t));
    EXPECT_EQ(rows(t), c.applied);
    ASSERT_TRUE(stack.undoLastGroup(t));
  }
  EXPECT_EQ(t.rowCount(), 1);
  // Deleting a row twice and undoing both leaves it live, undoing its
  // insert as well leaves it deleted, as before the first delete came.
  KivTableOperationStack stack;
  stack.addOperation(insertOp("n", "m"));
  stack.applyLastGroupTo(t);
  for (int i = 0; i < 2; ++i) {
    stack.addOperation(deleteOp(2));
    stack.applyLastGroupTo(t);
  }
  EXPECT_EQ(stack.operations[2].reverseOperation().type, OpNone);
  ASSERT_TRUE(stack.undoLastGroup(t));
  EXPECT_EQ(rows(t), "1:x:y|0:n:m");
  ASSERT_TRUE(stack.undoLastGroup(t));
  EXPECT_EQ(rows(t), "1:x:y|2:n:m");
  ASSERT_TRUE(stack.undoLastGroup(t));
  EXPECT_EQ(rows(t), "1:x:y|0:n:m");
}

}  // namespace kivtableoperation_test
