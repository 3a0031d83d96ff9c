// KivVariantRowEval: column lookup for the parser, column values for the
// evaluator, and the conversion of a parsed expression into a row filter:
// comparisons of a column (on the left) with a constant (on the right)
// become conditions, & and | become operation nodes, ! negates its
// operand's subtree; everything else is refused with a message.
#include "base/eval/kivvariantroweval.h"

#include "base/values/kivstringrep.h"
#include "base/values/kivvariantvector.h"

namespace kivvariantroweval_h {

bool isComparisonOp(int op) {
  switch (op) {
    case OpEq:
    case OpLs:
    case OpGt:
    case OpLse:
    case OpGte:
    case OpNeq:
    case OpMatch:
    case OpNotMatch:
    case OpContains:
    case OpNotContains:
    case OpStarts:
    case OpNotStarts:
    case OpEnds:
    case OpNotEnds: return true;
    default: return false;
  }
}

bool isBuiltinIndex(int index) {
  return index >= KivEval::BuiltinBase && index <= KivEval::BuiltinLast;
}

// A minus before a number: a negative constant.
bool isNegativeNumber(const KivEvalNode* node) {
  if (!node || node->op != OpMinus || node->children.size() != 1) return false;
  const KivEvalNode* operand = node->child(0);
  return operand && operand->isLeaf() && operand->index == KivEval::ConstantLeaf &&
         (operand->value.type() == KV_Int || operand->value.type() == KV_Real);
}

void setErrorText(KivString* error, const KivString& text) {
  if (error) *error = text;
}

KivString withArg(const char* text, const KivString& arg) {
  return KivStringRep(text).arg(arg).s();
}

// How a leaf reads in a message: its name, or its constant.
KivString leafText(const KivEvalNode* node) {
  if (!node->name.isNull()) return node->name;
  return node->value.toEvalString();
}

}  // namespace kivvariantroweval_h

using namespace kivvariantroweval_h;

KivVariantRowEval::KivVariantRowEval(const KivStringVector& names,
                                     const GVector<KivVariantType>& types)
    : columnNames(names), columnTypes(types), row(names.size()), namesAsColumns(false) {}

int KivVariantRowEval::columnIndexByName(const KivString& name) const {
  for (int i = 0; i < columnNames.size(); ++i)
    if (columnNames[i].isNull() == name.isNull() && columnNames[i].equals(name, ExactBytes))
      return i;
  return -1;
}

KivVariant KivVariantRowEval::funcI(int index, const KivVariantVector&) const {
  // While parsing there is no row: a column must not fold into a constant.
  if ((flags & ParsingFlag) || index < 0 || index >= row.size()) return KivVariant();
  return row[index];
}

int KivVariantRowEval::funcHash(const KivString& name, int nofArgs, KivVariantType& type) {
  type = KV_Null;
  int column = columnIndexByName(name);
  if (column < 0) return UnknownName;
  if (nofArgs > 0) return BadArgumentCount;
  if (column >= BuiltinBase) return IndexTooLarge;
  type = column < columnTypes.size() ? columnTypes[column] : KV_Null;
  return column;
}

bool KivVariantRowEval::noopNodeValue(const KivEvalNode* node, int& column, KivVariant& value,
                                      bool allowColumnNames) const {
  column = -1;
  value = KivVariant();
  if (!node) return false;
  int index = node->index;
  bool byName = allowColumnNames && namesAsColumns;
  if (index == ConstantLeaf) {
    value = node->value;
    return true;
  }
  if (index == NamedConstantLeaf) {
    int c = byName ? columnIndexByName(node->name) : -1;
    if (c >= 0)
      column = c;
    else
      value = node->value;
    return true;
  }
  if (isBuiltinIndex(index)) {
    int c = byName ? columnIndexByName(node->name) : -1;
    if (c < 0) return false;
    column = c;
    return true;
  }
  if (index >= columnNames.size()) return false;
  // A negative mark of another kind (the implicit argument) reads as a
  // constant of the node's value.
  column = index;
  if (index < 0) value = node->value;
  return true;
}

TableFilterRef KivVariantRowEval::leafToFilter(TableFilterBase* current, const KivEvalNode* node,
                                               KivString* error, bool allowColumnNames) {
  int column = -1;
  KivVariant value;
  if (!noopNodeValue(node, column, value, allowColumnNames)) {
    setErrorText(error, isBuiltinIndex(node->index)
                            ? KivString("calls to built-in functions not supported in filters")
                            : KivString("absurd node function call"));
    return TableFilterRef();
  }
  // A leaf fills a condition; directly below & or | it would stand alone.
  if (!current || !current->isCondition()) {
    setErrorText(error, withArg("a column or constant can not be a condition alone: %1",
                                leafText(node)));
    return TableFilterRef();
  }
  TableFilterCondition* c = static_cast<TableFilterCondition*>(current);
  if (column >= 0) {
    if (c->column >= 0) {
      setErrorText(error, KivString("two column names in one condition"));
      return TableFilterRef();
    }
    if (!c->value.isNull()) {
      setErrorText(error, withArg("column name %1 should be at the left side of expression",
                                  columnNames[column]));
      return TableFilterRef();
    }
    c->column = column;
    return TableFilterRef(c);
  }
  if (!c->value.isNull()) {
    setErrorText(error, KivString("two constants in one condition"));
    return TableFilterRef();
  }
  c->value = value;
  return TableFilterRef(c);
}

// The node an operand fills: current itself, or below an operation the
// condition last appended to it (a copy of its own when it is shared).
TableFilterBase* KivVariantRowEval::nodeToFill(TableFilterBase* current) {
  if (!current || current->isCondition()) return current;
  TableFilterOperation* parent = static_cast<TableFilterOperation*>(current);
  if (parent->children.size() == 0) return nullptr;
  TableFilterRef& last = parent->children.refLast();
  if (last && last->refCount > 1) last = last->makeCopy();
  return last.get();
}

TableFilterRef KivVariantRowEval::comparisonToFilter(TableFilter& filter, TableFilterBase* current,
                                                     const KivEvalNode* node, KivString* error) {
  int op = node->op;
  KivString opText = opAsString(op);
  TableFilterBase* target = nodeToFill(current);
  if (!target || !target->isCondition() || node->children.size() != 2) {
    setErrorText(error, withArg("operation not supported in filters: %1", opText));
    return TableFilterRef();
  }
  TableFilterCondition* c = static_cast<TableFilterCondition*>(target);
  TableFilterRef held(c);
  for (int side = 0; side < 2; ++side) {
    // Each side is a column or a constant: a comparison on a side would
    // fill this same condition and lose its own operator.
    const KivEvalNode* operand = node->child(side);
    if (operand && !operand->isLeaf() && !isNegativeNumber(operand)) {
      setErrorText(error, withArg("operation not supported in filters: %1",
                                  isComparisonOp(operand->op) ? opText : opAsString(operand->op)));
      return TableFilterRef();
    }
    KivString sideError;
    TableFilterRef r = evalNodeToFilter(filter, c, node->child(side), &sideError, side == 0);
    if (r.get() != c) {
      // An operand that is itself a filter (a & b) has no place here.
      setErrorText(error, sideError.isNull()
                              ? withArg("operation not supported in filters: %1", opText)
                              : sideError);
      return TableFilterRef();
    }
  }
  if (c->column < 0) {
    setErrorText(error, withArg("column name not specified when used with operation %1", opText));
    return TableFilterRef();
  }
  if (c->setFilterFromEvalOperation(op) == FL_TY_NONE) {
    setErrorText(error, withArg("operation %1 not recognized", opText));
    return TableFilterRef();
  }
  // Only == and != compare with null (as "not set" and "set"); an order
  // or pattern against null has no filter, and its text would drop it.
  if (c->value.isNull() && c->filterType != FL_TY_NOT_SET && c->filterType != FL_TY_SET) {
    setErrorText(error, withArg("operation %1 not supported with null", opText));
    return TableFilterRef();
  }
  KivVariantType type = c->column < filter.columnTypes.size() ? filter.columnTypes[c->column] : KV_Null;
  if (!TableFilter::isSupportedFilterForType(type, c->filterType, 0)) {
    setErrorText(error, KivStringRep("operation %1 not supported for columns of %2 type")
                            .arg(opText)
                            .arg(KivVariant::typeFullName(type))
                            .s());
    return TableFilterRef();
  }
  return held;
}

TableFilterRef KivVariantRowEval::evalNodeToFilter(TableFilter& filter, TableFilterBase* current,
                                                   const KivEvalNode* node, KivString* error,
                                                   bool allowColumnNames) {
  if (!node) {
    setErrorText(error, KivString("empty node"));
    return TableFilterRef();
  }
  if (node->isLeaf()) return leafToFilter(current, node, error, allowColumnNames);
  int op = node->op;
  if (op == OpAnd || op == OpOr) return evalOperationNodeToFilter(filter, current, node, error);
  if (op == OpNot) {
    const KivEvalNode* operand = node->child(0);
    if (operand && operand->isLeaf()) {
      setErrorText(error, withArg("a column or constant can not be a condition alone: %1",
                                  leafText(operand)));
      return TableFilterRef();
    }
    // The operand fills the condition waiting for it, never the operation
    // above: negating it must not reach that operation's other children
    // (a | !(b | c) would otherwise merge b and c into the outer OR).
    TableFilterBase* target = nodeToFill(current);
    if (!target) {
      setErrorText(error, withArg("operation not supported in filters: %1", opAsString(op)));
      return TableFilterRef();
    }
    TableFilterRef r = evalNodeToFilter(filter, target, operand, error, allowColumnNames);
    if (r) r->negate();
    return r;
  }
  if (isComparisonOp(op)) return comparisonToFilter(filter, current, node, error);
  // A minus before a number is a negative constant: filter texts write
  // negative values so.
  if (isNegativeNumber(node)) {
    KivEvalNode negative(-1, ConstantLeaf);
    negative.value = -node->child(0)->value;
    return leafToFilter(current, &negative, error, allowColumnNames);
  }
  setErrorText(error, withArg("operation not supported in filters: %1", opAsString(op)));
  return TableFilterRef();
}

TableFilterRef KivVariantRowEval::evalOperationNodeToFilter(TableFilter& filter,
                                                            TableFilterBase* current,
                                                            const KivEvalNode* node,
                                                            KivString* error) {
  int kind = TableFilterOperation::fromEvalOperation(node->op);
  for (int side = 0; side < 2; ++side) {
    const KivEvalNode* operand = node->child(side);
    if (operand && operand->isLeaf()) {
      setErrorText(error, withArg("a column or constant can not be a condition alone: %1",
                                  leafText(operand)));
      return TableFilterRef();
    }
  }
  // The left operand joins current only through a chain of the same
  // operation: under an operation of the other kind it starts afresh, or
  // (a & (b & c | d)) would merge b and c into the outer AND, which then
  // holds the OR that holds it.
  TableFilterRef fresh;
  TableFilterBase* below = current;
  if (current && !current->isCondition() && current->operation != kind) {
    fresh = TableFilterRef(new TableFilterCondition());
    below = fresh.get();
  }
  TableFilterRef left = evalNodeToFilter(filter, below, node->child(0), error, false);
  if (!left) return TableFilterRef();
  TableFilterRef x;
  if (left->isCondition()) {
    if (below == current && current && current->operation == kind)
      x = current;
    else
      x = TableFilter::newOperation(kind, left);
  } else {
    x = left->operation == kind ? left.get() : TableFilter::newOperation(kind, left);
  }
  TableFilterOperation* collect = static_cast<TableFilterOperation*>(x.get());
  collect->children.append(TableFilterRef(new TableFilterCondition()));
  TableFilterRef right = evalNodeToFilter(filter, collect, node->child(1), error, false);
  if (!right) return TableFilterRef();
  if (right.get() != collect) collect->children.refLast() = right;
  return x;
}

bool KivVariantRowEval::initializeFilter(TableFilter& filter, KivString* error) {
  filter.root = nullptr;
  filter.setColumnInfo(columnNames, columnTypes);
  TableFilterRef start(new TableFilterCondition());
  filter.root = start;
  TableFilterRef result = evalNodeToFilter(filter, start.get(), root.get(), error, false);
  filter.root = result;
  return filter.root;
}
