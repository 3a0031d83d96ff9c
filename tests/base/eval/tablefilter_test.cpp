// Tests of row filters: expressions turned into filter trees and back into
// text, the refusals, the kinds each column type offers, condition values,
// and the editing of trees, shared ones included.
#include <gtest/gtest.h>

#include <string>

#include "base/eval/kivvariantroweval.h"
#include "base/eval/tablefilter.h"
#include "tests/base/values/testvalues.h"

namespace tablefilter_test {

using testvalues::str;

KivStringVector names() {
  return testvalues::stringVector({"Mass", "Name", "Mol", "n", "Flag", "Pi", "Sum", "Weight"});
}

GVector<KivVariantType> types() {
  GVector<KivVariantType> t(8);
  t.r(0) = KV_Real;
  t.r(1) = KV_String;
  t.r(2) = KV_Chemical;
  t.r(3) = KV_Int;
  t.r(4) = KV_Logical;
  t.r(5) = KV_Real;
  t.r(6) = KV_Int;
  t.r(7) = KV_Real;
  return t;
}

// The filter text of an expression, "error: ..." when it is refused, or
// "parse: ..." when it does not parse.
std::string filterOf(const char* expression, bool namesAsColumns = false,
                     TableFilter* out = nullptr) {
  KivVariantRowEval e(names(), types());
  e.namesAsColumns = namesAsColumns;
  if (!e.setExpression(expression)) return "parse: " + str(e.errorText);
  TableFilter local;
  TableFilter& f = out ? *out : local;
  KivString error;
  if (!e.initializeFilter(f, &error)) {
    EXPECT_FALSE(f.root);
    return "error: " + str(error);
  }
  KivString text = f.toFilterString();
  return text.isNull() ? "<null>" : str(text);
}

// The tree's shape: AND(..) / OR(..) and each condition's text.
std::string shape(const TableFilter& f, const TableFilterBase* n) {
  if (!n) return "null";
  if (n->isCondition()) return str(f.toFilterString(n));
  const TableFilterOperation* op = static_cast<const TableFilterOperation*>(n);
  std::string out = op->operation == FL_OP_AND ? "AND(" : "OR(";
  for (int i = 0; i < op->children.size(); ++i)
    out += (i ? ", " : "") + shape(f, op->children[i].get());
  return out + ")";
}

std::string shapeOf(const char* expression) {
  TableFilter f;
  std::string text = filterOf(expression, false, &f);
  if (!f.root) return text;
  return shape(f, f.root.get());
}

TEST(TableFilterFromExpression, TextsAndRefusals) {
  struct Case {
    const char* expression;
    const char* expected;
  } cases[] = {
      {"Mass > 300", "Mass > 300"},
      {"Mass > 300 & Name ~^ 'ab1'", "Mass > 300 & Name ~^ 'ab1'"},
      {"!(Mass > 3 & Mass < 9)", "!(Mass > 3) | !(Mass < 9)"},
      {"Mass > 1 | n <= 2 & Name ~~ 'x'", "Mass > 1 | n <= 2 & Name ~~ 'x'"},
      {"(Mass > 1 | n <= 2) & Name !~$ 'x'", "(Mass > 1 | n <= 2) & Name !~$ 'x'"},
      {"Name ~ 'a.c'", "Name ~ 'a.c'"},
      // Texts keep their options and line ends through the filter text.
      {"Name ~~ 'Ab':i & Name ~ 'a.c':nq", "Name ~~ 'Ab':i & Name ~ 'a.c':nq"},
      {"Name == \"a\\nb\"", "Name == \"a\\010b\""},
      {"Name == \"it's \\\\ \\\"\"", "Name == 'it''s \\ \"'"},
      {"Mass != null", "Mass != null"},
      {"Mol ~~ 'C'", "Mol ~~ 'C'"},
      {"Flag != null", "Flag != null"},
      // A bare leaf as the whole expression: a condition without a kind.
      {"Mass", "<null>"},
      {"300 < Mass", "error: column name Mass should be at the left side of expression"},
      {"Mass > Weight", "error: two column names in one condition"},
      {"1 < 2", "error: two constants in one condition"},
      {"Mol > 'a'", "error: operation > not supported for columns of Chemical type"},
      {"Mass == null", "error: operation == not supported for columns of Real type"},
      {"Flag == yes", "error: operation == not supported for columns of Logical type"},
      // Only == and != compare with null: an order against it has no filter.
      {"!(Mass < 0) | n <= null", "error: operation <= not supported with null"},
      {"Name ~~ null", "error: operation ~~ not supported with null"},
      {"Name ~~ 1 & Mass > 'x' | n in {1, 2}", "error: operation not supported in filters: in"},
      {"n !in {1, 2}", "error: operation not supported in filters: !in"},
      {"Mass + 1 > 2", "error: operation not supported in filters: +"},
      // Negative numbers are constants; a minus before anything else is not.
      {"n > -1 & Mass <= -2.5", "n > -1 & Mass <= -2.5"},
      {"n > -n", "error: operation not supported in filters: -"},
      {"Mass < 1e999 & Mass > -1e999", "Mass < 1e999 & Mass > -1e999"},
      // Numbers keep every digit that matters.
      {"Mass > 300.0000001 & Mass < 2.5e300 & Mass != 0.1", "Mass > 300.0000001 & Mass < 2.5e300 & Mass != 0.1"},
      {"Mass > 1e-300", "Mass > 1e-300"},
      // A negative zero is the zero it compares as.
      {"n > -0. & Mass < -0.0", "n > 0 & Mass < 0"},
      {"Mass > 3e9 & Mass < -4e9", "Mass > 3000000000.0 & Mass < -4000000000.0"},
      {"Mass > Real('nd')", "error: calls to built-in functions not supported in filters"},
      {"-n > 1", "error: operation not supported in filters: -"},
      {"Mass && n > 1", "error: operation not supported in filters: &&"},
      {"Sqrt(Mass) > 2", "error: calls to built-in functions not supported in filters"},
      {"1 == 1 & 2 < 3", "error: two constants in one condition"},
      {"(Mass > 1 & n > 2) > 3", "error: operation not supported in filters: &"},
      {"(n != null) > 0", "error: operation not supported in filters: >"},
      {"n > (Mass < 2)", "error: operation not supported in filters: >"},
      {"n > (1)", "n > 1"},
      // Bare columns and constants below & | ! are refused.
      {"Mass & n > 1", "error: a column or constant can not be a condition alone: Mass"},
      {"n > 1 | 5", "error: a column or constant can not be a condition alone: 5"},
      {"!Flag", "error: a column or constant can not be a condition alone: Flag"},
      {"n > 1 & !Flag", "error: a column or constant can not be a condition alone: Flag"},
  };
  for (const Case& c : cases) {
    std::string text = filterOf(c.expression);
    EXPECT_EQ(text, c.expected) << c.expression;
    // A filter's text reads back as the same filter.
    if (text == c.expected && text[0] != '<' && text.rfind("error:", 0) != 0) {
      EXPECT_EQ(filterOf(text.c_str()), text);
    }
  }
}

// A column named like a named constant or a built-in function counts as
// that column on the left of a comparison only with namesAsColumns.
TEST(TableFilterFromExpression, NamesAsColumns) {
  EXPECT_EQ(filterOf("Pi > 3"), "error: two constants in one condition");
  EXPECT_EQ(filterOf("Pi > 3", true), "Pi > 3");
  EXPECT_EQ(filterOf("n > Pi", true), "n > 3.1415926535897931");
  std::string sum = filterOf("Sum > 3");
  EXPECT_TRUE(sum == "error: calls to built-in functions not supported in filters" ||
              sum.rfind("parse:", 0) == 0)
      << sum;
}

TEST(TableFilterFromExpression, TreeShapes) {
  struct Case {
    const char* expression;
    const char* shape;
  } cases[] = {
      {"n > 1 & n > 2 & n > 3", "AND(n > 1, n > 2, n > 3)"},
      {"n > 1 & (n > 2 | n > 3)", "AND(n > 1, OR(n > 2, n > 3))"},
      {"(n > 1 | n > 2) & n > 3", "AND(OR(n > 1, n > 2), n > 3)"},
      {"n > 1 & !(n > 2 | n > 3)", "AND(n > 1, AND(!(n > 2), !(n > 3)))"},
      {"n > 1 & ((n > 2 | n > 3) & n > 4)", "AND(n > 1, AND(OR(n > 2, n > 3), n > 4))"},
      {"n > 1 & (n > 2 & n > 3)", "AND(n > 1, n > 2, n > 3)"},
      {"!(n > 1 & n > 2)", "OR(!(n > 1), !(n > 2))"},
      // A negated group of the outer operation's own kind stays a group:
      // its negation must not reach the outer operation's other children.
      {"n > 1 | !(n > 2 | n > 3)", "OR(n > 1, AND(!(n > 2), !(n > 3)))"},
      {"n > 1 & !(n > 2 & n > 3)", "AND(n > 1, OR(!(n > 2), !(n > 3)))"},
      {"n > 1 & !(n > 2) & n > 3", "AND(n > 1, !(n > 2), n > 3)"},
      {"!(n > 1 | n > 2) & n > 3", "AND(!(n > 1), !(n > 2), n > 3)"},
      // A group of the outer kind below one of the other kind stays there:
      // it once joined the outer operation, which then held itself.
      {"n > 1 & (n > 2 & n > 3 | n > 4)", "AND(n > 1, OR(AND(n > 2, n > 3), n > 4))"},
      {"n > 1 | (n > 2 | n > 3) & n > 4", "OR(n > 1, AND(OR(n > 2, n > 3), n > 4))"},
  };
  for (const Case& c : cases) EXPECT_EQ(shapeOf(c.expression), c.shape) << c.expression;
  TableFilter f;
  filterOf("Mass > 300", false, &f);
  ASSERT_TRUE(f.root && f.root->isCondition());
  EXPECT_EQ(static_cast<TableFilterCondition*>(f.root.get())->filterType, FL_TY_GT);
  EXPECT_EQ(f.root->maxDepth(), 0);
  filterOf("n > 1 & (n > 2 | n > 3)", false, &f);
  EXPECT_EQ(f.root->maxDepth(), 2);
}

TEST(TableFilterRowEval, EvaluatesOnTheCurrentRow) {
  KivVariantRowEval e(names(), types());
  ASSERT_TRUE(e.setExpression("Mass > 300 & Name ~^ 'ab1'"));
  e.row.r(0) = KivVariant(301.5);
  e.row.r(1) = KivVariant("ab123");
  EXPECT_TRUE(e.eval().toBool());
  e.row.r(1) = KivVariant("xab1");
  EXPECT_FALSE(e.eval().toBool());
  ASSERT_TRUE(e.setExpression("Mass*2 + n"));
  e.row.r(0) = KivVariant(1.5);
  e.row.r(3) = KivVariant(4);
  EXPECT_DOUBLE_EQ(e.eval().toReal(), 7.0);
  // Columns are not folded into constants while parsing.
  ASSERT_TRUE(e.setExpression("n"));
  e.row.r(3) = KivVariant(9);
  EXPECT_EQ(e.eval().toInt(), 9);
}

TEST(TableFilterRowEval, ColumnLookup) {
  KivStringVector withNull = testvalues::stringVector({"a", ""});
  withNull.append(KivString());
  GVector<KivVariantType> t(3, KV_Int);
  KivVariantRowEval e(withNull, t);
  EXPECT_EQ(e.columnIndexByName(KivString("a")), 0);
  EXPECT_EQ(e.columnIndexByName(KivString("A")), -1);
  EXPECT_EQ(e.columnIndexByName(KivString("")), 1);
  EXPECT_EQ(e.columnIndexByName(KivString()), 2);
  KivVariantType type = KV_Null;
  EXPECT_EQ(e.funcHash(KivString("a"), 0, type), 0);
  EXPECT_EQ(type, KV_Int);
  EXPECT_EQ(e.funcHash(KivString("a"), 1, type), KivEval::BadArgumentCount);
  EXPECT_EQ(e.funcHash(KivString("b"), 0, type), KivEval::UnknownName);
  EXPECT_FALSE(e.setExpression("a(1) > 2"));
  EXPECT_FALSE(e.setExpression("zz > 2"));
}

TEST(TableFilterKinds, ByColumnType) {
  auto list = [](KivVariantType t, FilterStyle s) {
    GVector<E_FL_TY> k = TableFilter::listSupportedFiltersForType(t, s);
    std::string out;
    for (int i = 0; i < k.size(); ++i) out += (i ? "," : "") + std::to_string(k[i]);
    return out;
  };
  EXPECT_EQ(list(KV_Int, 0), "2,3,4,5,6,7,0");
  EXPECT_EQ(list(KV_Real, 1), "2,3,4,5,6,7");
  EXPECT_EQ(list(KV_String, 0), "2,3,8,9,10,11,12,13,14,15,0");
  EXPECT_EQ(list(KV_Chemical, 0), "12,13,0");
  EXPECT_EQ(list(KV_Logical, 0), "0");
  EXPECT_EQ(list(KV_Logical, 1), "");
  EXPECT_TRUE(TableFilter::isSupportedFilterForType(KV_String, FL_TY_MATCH, 1));
  EXPECT_FALSE(TableFilter::isSupportedFilterForType(KV_Int, FL_TY_SET, 1));
  EXPECT_EQ(TableFilter::defaultFilterForType(KV_String), FL_TY_CONTAINS);
  EXPECT_EQ(TableFilter::defaultFilterForType(KV_Real), FL_TY_LSE);
  EXPECT_EQ(TableFilter::defaultFilterForType(KV_Chemical), FL_TY_CONTAINS);
  EXPECT_EQ(TableFilter::defaultFilterForType(KV_Date), FL_TY_NONE);
}

TEST(TableFilterKinds, OperatorsBothWays) {
  TableFilterCondition c;
  EXPECT_EQ(c.setFilterFromEvalOperation(OpEq), FL_TY_NOT_SET);
  EXPECT_EQ(c.setFilterFromEvalOperation(OpNeq), FL_TY_SET);
  c.value = KivVariant(1);
  EXPECT_EQ(c.setFilterFromEvalOperation(OpEq), FL_TY_EQ);
  EXPECT_EQ(c.setFilterFromEvalOperation(OpNotEnds), FL_TY_NOT_ENDS);
  EXPECT_EQ(c.setFilterFromEvalOperation(OpPlus), FL_TY_NONE);
  EXPECT_EQ(c.filterType, FL_TY_NONE);
  for (int kind = 0; kind <= FL_TY_NOT_IN; ++kind) {
    KivVariant v(5);
    TableFilterCondition d;
    d.value = v;
    int op = TableFilterCondition::toEvalFormat(kind, v);
    if (kind > FL_TY_NOT_SET) {
      EXPECT_EQ(d.setFilterFromEvalOperation(op), kind) << kind;
    }
    EXPECT_EQ(v.isNull(), kind <= FL_TY_NOT_SET) << kind;
  }
  KivVariant v;
  EXPECT_EQ(TableFilterCondition::toEvalFormat(-1, v), -1);
  EXPECT_EQ(TableFilterCondition::toEvalFormat(18, v), -1);
  EXPECT_EQ(TableFilterOperation::toEvalOperation(FL_OP_OR), OpOr);
  EXPECT_EQ(TableFilterOperation::fromEvalOperation(OpAnd), FL_OP_AND);
  EXPECT_EQ(TableFilterOperation::fromEvalOperation(OpAndAnd), FL_OP_NONE);
}

TEST(TableFilterKinds, ValuesAndValidity) {
  TableFilterCondition c;
  c.filterType = FL_TY_GT;
  EXPECT_TRUE(c.setValueAndValidate(KivString("2.5"), KV_Real));
  EXPECT_EQ(c.value.type(), KV_Real);
  EXPECT_FALSE(c.setValueAndValidate(KivString(), KV_Real));
  c.filterType = FL_TY_MATCH;
  EXPECT_TRUE(c.setValueAndValidate(KivString("a+"), KV_String));
  EXPECT_EQ(c.value.type(), KV_Regexp);
  c.filterType = FL_TY_SET;
  EXPECT_TRUE(c.setValueAndValidate(KivString(), KV_Int));
  EXPECT_FALSE(c.setValueAndValidate(KivString("1"), KV_Int));
  // An invalid condition is left out of the text.
  TableFilter f;
  f.setColumnInfo(names(), types());
  c.column = 3;
  EXPECT_TRUE(f.toFilterString(&c).isNull());
  // Integers beyond 32 bits are written as integers, which read in 64
  // bits: also one that a real could not hold exactly.
  for (int64_t v : {int64_t(3000000000LL), int64_t(11111111111111111LL), INT64_MIN}) {
    TableFilterCondition wide;
    wide.column = 3;
    wide.value = KivVariant(v);
    wide.setFilterFromEvalOperation(OpGt);
    EXPECT_EQ(str(f.toFilterString(&wide)), "n > " + std::to_string(v));
    EXPECT_EQ(filterOf(("n > " + std::to_string(v)).c_str()), "n > " + std::to_string(v));
  }
  EXPECT_EQ(f.filterableColumns.sizeA(), 7);  // all but the Logical column
  EXPECT_EQ(f.filterableColumns.BtoA[4], -1);
  EXPECT_EQ(f.filterableColumns.AtoB[4], 5);
}

// Conditions n > k built by hand.
TableFilterCondition* cond(int k) {
  TableFilterCondition* c = new TableFilterCondition();
  c->column = 3;
  c->value = KivVariant(k);
  c->setFilterFromEvalOperation(OpGt);
  return c;
}

TableFilter handFilter() {
  TableFilter f;
  f.setColumnInfo(names(), types());
  return f;
}

TEST(TableFilterEdits, AddAndCondition) {
  TableFilter f = handFilter();
  TableFilterRef a(cond(1));
  f.root = a;
  f.addAndConditionToNode(a, cond(2));
  EXPECT_EQ(shape(f, f.root), "AND(n > 1, n > 2)");
  // Next to a node under AND: inserted right after it.
  f.addAndConditionToNode(a, cond(3));
  EXPECT_EQ(shape(f, f.root), "AND(n > 1, n > 3, n > 2)");
  // Under OR: the node becomes AND(node, condition) in its place.
  TableFilter g = handFilter();
  TableFilterRef b(cond(1)), c(cond(2));
  g.root = TableFilter::newOperation(FL_OP_OR, b);
  static_cast<TableFilterOperation*>(g.root.get())->children.append(c);
  g.addAndConditionToNode(c, cond(5));
  EXPECT_EQ(shape(g, g.root), "OR(n > 1, AND(n > 2, n > 5))");
  EXPECT_EQ(str(g.toFilterString()), "n > 1 | n > 2 & n > 5");
  // A node outside the tree: the new AND becomes the whole filter.
  TableFilterRef stray(cond(7));
  g.addAndConditionToNode(stray, cond(8));
  EXPECT_EQ(shape(g, g.root), "AND(n > 7, n > 8)");
}

TEST(TableFilterEdits, RemoveNode) {
  TableFilter f = handFilter();
  TableFilterRef a(cond(1)), b(cond(2)), c(cond(3));
  f.root = TableFilter::newOperation(FL_OP_AND, a);
  TableFilterOperation* top = static_cast<TableFilterOperation*>(f.root.get());
  top->children.append(b);
  top->children.append(c);
  f.removeNode(b);
  EXPECT_EQ(shape(f, f.root), "AND(n > 1, n > 3)");
  f.removeNode(a);  // of two: the other child takes the AND's place
  EXPECT_EQ(shape(f, f.root), "n > 3");
  f.removeNode(nullptr);
  EXPECT_EQ(shape(f, f.root), "n > 3");
  f.removeNode(c);  // the root: the filter is empty
  EXPECT_FALSE(f.root);
  EXPECT_TRUE(f.toFilterString().isNull());
  // Inside a deeper tree the grandparent takes the other child.
  TableFilter g;
  filterOf("n > 1 & (n > 2 | n > 3)", false, &g);
  TableFilterOperation* outer = static_cast<TableFilterOperation*>(g.root.get());
  TableFilterOperation* inner = static_cast<TableFilterOperation*>(outer->children[1].get());
  g.removeNode(inner->children[0].get());
  EXPECT_EQ(shape(g, g.root), "AND(n > 1, n > 3)");
  int index = -1;
  EXPECT_EQ(g.findParentOf(outer->children[1].get(), &index), outer);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(g.findParentOf(g.root.get(), &index), nullptr);
}

// Two trees sharing nodes: negating or editing one leaves the other.
TEST(TableFilterEdits, SharedNodesAreCopiedBeforeTheyChange) {
  // Editing h changes h's tree only.
  TableFilter h;
  filterOf("n > 1 & (n > 2 | n > 3)", false, &h);
  TableFilter k = h;
  std::string kept = shape(k, k.root);
  TableFilterOperation* outer = static_cast<TableFilterOperation*>(h.root.get());
  TableFilterOperation* inner = static_cast<TableFilterOperation*>(outer->children[1].get());
  TableFilterBase* target = inner->children[1].get();
  h.removeNode(inner->children[0].get());
  EXPECT_EQ(shape(h, h.root), "AND(n > 1, n > 3)");
  EXPECT_EQ(shape(k, k.root), kept);
  h.addAndConditionToNode(target, cond(9));
  EXPECT_EQ(shape(h, h.root), "AND(n > 1, n > 3, n > 9)");
  EXPECT_EQ(shape(k, k.root), kept);
}

TEST(TableFilterEdits, NegateCopiesSharedChildren) {
  TableFilterRef shared(cond(1));
  TableFilterRef a(TableFilter::newOperation(FL_OP_AND, shared));
  static_cast<TableFilterOperation*>(a.get())->children.append(TableFilterRef(cond(2)));
  TableFilterRef b(a->makeCopy());  // shares a's children vector
  b->negate();
  TableFilter f = handFilter();
  EXPECT_EQ(shape(f, b), "OR(!(n > 1), !(n > 2))");
  EXPECT_EQ(shape(f, a), "AND(n > 1, n > 2)");
  EXPECT_FALSE(static_cast<TableFilterCondition*>(shared.get())->negated);
}

}  // namespace tablefilter_test
