// Row filter trees: negation, copies, the kinds of condition each column
// type offers, the editing operations (which copy shared nodes on the way
// down before they change them, so other trees holding those nodes stay as
// they were) and the expression text of a tree.
#include "base/eval/tablefilter.h"

#include <charconv>  // for from_chars
#include <cmath>  // for fabs
#include <cstdint>  // for INT32_MIN, INT32_MAX

#include "base/eval/kiveval.h"  // for the operator codes and texts
#include "base/values/kivvariant.h"  // for sqlRealText

namespace tablefilter_h {

int indexOfChild(const TableFilterOperation* parent, const TableFilterBase* node) {
  for (int i = 0; i < parent->children.size(); ++i)
    if (parent->children[i].get() == node) return i;
  return -1;
}

TableFilterOperation* asOperation(TableFilterBase* node) {
  return node && !node->isCondition() ? static_cast<TableFilterOperation*>(node) : nullptr;
}

// A text as a literal that reads back as the same text with the same
// options: in single quotes with its option letters, or, when it holds a
// line feed or a NUL (which single quotes cannot carry), in double quotes
// with escapes (without options).
KivString textLiteral(const KivString& text, unsigned options) {
  const char* p = text.data();
  int n = text.length();
  bool plain = true;
  for (int i = 0; i < n && plain; ++i) plain = p[i] != '\n' && p[i] != '\0';
  if (plain) {
    KivString out = KivString::dressSingleQuote(text, true);
    if (options & (KivRegex::IgnoreCase | KivRegex::DotMatchesAll | KivRegex::SkipQuoted)) {
      out.append(':');
      if (options & KivRegex::IgnoreCase) out.append('i');
      if (options & KivRegex::DotMatchesAll) out.append('n');
      if (options & KivRegex::SkipQuoted) out.append('q');
    }
    return out;
  }
  KivString out("\"");
  for (int i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (c == '"' || c == '\\') {
      out.append('\\');
      out.append(static_cast<char>(c));
    } else if (c < 0x20) {
      // Three decimal digits: a digit after the escape stays a digit.
      out.append('\\');
      out += KivString::printf("%03d", c);
    } else {
      out.append(static_cast<char>(c));
    }
  }
  out.append('"');
  return out;
}

// A number with as many digits as it takes to read back as the same number
// (the short display form would move a bound such as 300.0000001); an
// infinity as the literal it came from, the language having no name for it.
KivString realLiteral(double x) {
  if (x == 0) x = 0;  // a negative zero compares as zero: "-0" would read back as 0
  KivString digits = sqlRealText(x, 15);
  double back = 0;
  std::from_chars(digits.c_str(), digits.c_str() + digits.length(), back);
  if (back != x) digits = sqlRealText(x, 17);
  const char* text = digits.c_str();
  KivString out;
  bool integral = true;
  for (const char* p = text; *p; ++p) {
    if (!(*p == '+' && p > text && p[-1] == 'e')) out.append(*p);  // 1e+300 as 1e300
    if (*p != '-' && (*p < '0' || *p > '9')) integral = false;
  }
  // Digits alone read as an integer: a wide real keeps its ".0" and reads
  // back as a real.
  if (integral && std::fabs(x) > 2147483647.0) out += ".0";
  return out;
}

// An integer as a literal: integer literals read in 64 bits, so every
// integer reads back as itself (as a real, one beyond 2^53 would not).
KivString intLiteral(int64_t v) { return KivVariant(v).toEvalString(); }

// A condition's value as an expression constant.
KivString constantText(const KivVariant& v) {
  if (v.type() == KV_String) return textLiteral(v.stringRef(), v.stringRef().optionByte());
  if (v.type() == KV_Regexp && v.regexPtr())
    return textLiteral(v.regexPtr()->pattern(), v.regexPtr()->options());
  if (v.type() == KV_Real && v.qualifier() == 0) return realLiteral(v.rawReal());
  if (v.type() == KV_Int) return intLiteral(v.rawInt());
  return v.toEvalString();
}

bool isFilterableType(int type) {
  return type == KV_String || type == KV_Int || type == KV_Real || type == KV_Chemical;
}

}  // namespace tablefilter_h

using namespace tablefilter_h;

TableFilterBase::~TableFilterBase() {}

// ---- operation nodes ----

void TableFilterOperation::negate() {
  operation = operation == FL_OP_AND ? FL_OP_OR : FL_OP_AND;
  children.unlink();
  for (int i = 0; i < children.size(); ++i) {
    TableFilterRef& child = children.r(i);
    if (!child) continue;
    if (child->refCount > 1) child = child->makeCopy();
    child->negate();
  }
}

int TableFilterOperation::maxDepth() const {
  int deepest = 0;
  for (int i = 0; i < children.size(); ++i) {
    int d = children[i] ? children[i]->maxDepth() : 0;
    if (d > deepest) deepest = d;
  }
  return 1 + deepest;
}

TableFilterBase* TableFilterOperation::makeCopy() const {
  TableFilterOperation* copy = new TableFilterOperation(operation);
  copy->children = children;
  return copy;
}

int TableFilterOperation::toEvalOperation(int kind) {
  if (kind == FL_OP_AND) return OpAnd;
  if (kind == FL_OP_OR) return OpOr;
  return -1;
}

int TableFilterOperation::fromEvalOperation(int op) {
  if (op == OpAnd) return FL_OP_AND;
  if (op == OpOr) return FL_OP_OR;
  return FL_OP_NONE;
}

// ---- conditions ----

TableFilterBase* TableFilterCondition::makeCopy() const {
  TableFilterCondition* copy = new TableFilterCondition();
  copy->filterType = filterType;
  copy->negated = negated;
  copy->valid = valid;
  copy->column = column;
  copy->value = value;
  return copy;
}

E_FL_TY TableFilterCondition::setFilterFromEvalOperation(int op) {
  switch (op) {
    case OpEq: filterType = value.isNull() ? FL_TY_NOT_SET : FL_TY_EQ; break;
    case OpNeq: filterType = value.isNull() ? FL_TY_SET : FL_TY_NEQ; break;
    case OpLs: filterType = FL_TY_LS; break;
    case OpGt: filterType = FL_TY_GT; break;
    case OpLse: filterType = FL_TY_LSE; break;
    case OpGte: filterType = FL_TY_GTE; break;
    case OpMatch: filterType = FL_TY_MATCH; break;
    case OpNotMatch: filterType = FL_TY_NOT_MATCH; break;
    case OpIn: filterType = FL_TY_IN; break;
    case OpNotIn: filterType = FL_TY_NOT_IN; break;
    case OpContains: filterType = FL_TY_CONTAINS; break;
    case OpNotContains: filterType = FL_TY_NOT_CONTAINS; break;
    case OpStarts: filterType = FL_TY_STARTS; break;
    case OpNotStarts: filterType = FL_TY_NOT_STARTS; break;
    case OpEnds: filterType = FL_TY_ENDS; break;
    case OpNotEnds: filterType = FL_TY_NOT_ENDS; break;
    default: filterType = FL_TY_NONE; break;
  }
  return filterType;
}

int TableFilterCondition::toEvalFormat(int kind, KivVariant& v) {
  static const int ops[] = {OpNeq,      OpEq,        OpEq,   OpNeq,     OpGt,          OpGte,
                            OpLs,       OpLse,       OpStarts, OpNotStarts, OpEnds,   OpNotEnds,
                            OpContains, OpNotContains, OpMatch, OpNotMatch, OpIn,     OpNotIn};
  if (kind < 0 || kind > FL_TY_NOT_IN) return -1;
  if (kind == FL_TY_SET || kind == FL_TY_NOT_SET) v = KivVariant();
  return ops[kind];
}

bool TableFilterCondition::setValueAndValidate(const KivString& text, KivVariantType columnType) {
  if (filterType == FL_TY_SET || filterType == FL_TY_NOT_SET) {
    valid = text.isNull();
    return valid;
  }
  int target = filterType == FL_TY_MATCH || filterType == FL_TY_NOT_MATCH ? KV_Regexp : columnType;
  bool ok = true;
  value = KivVariant(text).convertTo(target, &ok);
  valid = ok && !text.isNull();
  return valid;
}

// ---- the filter: column information and kinds ----

void TableFilter::setColumnInfo(const KivStringVector& names, const GVector<KivVariantType>& types) {
  columnNames = names;
  columnTypes = types;
  NumVector<int> filterable(0);
  for (int i = 0; i < types.size() && i < names.size(); ++i)
    if (isFilterableType(types[i])) filterable.append(i);
  filterableColumns = Mapping(filterable, names.size(), false, 0);
}

GVector<E_FL_TY> TableFilter::listSupportedFiltersForType(KivVariantType type, FilterStyle style) {
  static const E_FL_TY numbers[] = {FL_TY_EQ, FL_TY_NEQ, FL_TY_GT, FL_TY_GTE, FL_TY_LS, FL_TY_LSE};
  static const E_FL_TY texts[] = {FL_TY_EQ,       FL_TY_NEQ,          FL_TY_STARTS,
                                  FL_TY_NOT_STARTS, FL_TY_ENDS,       FL_TY_NOT_ENDS,
                                  FL_TY_CONTAINS, FL_TY_NOT_CONTAINS, FL_TY_MATCH,
                                  FL_TY_NOT_MATCH};
  static const E_FL_TY chemicals[] = {FL_TY_CONTAINS, FL_TY_NOT_CONTAINS};
  GVector<E_FL_TY> out(0);
  const E_FL_TY* kinds = nullptr;
  int n = 0;
  if (type == KV_Int || type == KV_Real) {
    kinds = numbers;
    n = 6;
  } else if (type == KV_String) {
    kinds = texts;
    n = 10;
  } else if (type == KV_Chemical) {
    kinds = chemicals;
    n = 2;
  }
  for (int i = 0; i < n; ++i) out.append(kinds[i]);
  if (style == 0) out.append(FL_TY_SET);
  return out;
}

bool TableFilter::isSupportedFilterForType(KivVariantType type, int kind, FilterStyle style) {
  GVector<E_FL_TY> kinds = listSupportedFiltersForType(type, style);
  for (int i = 0; i < kinds.size(); ++i)
    if (kinds[i] == kind) return true;
  return false;
}

E_FL_TY TableFilter::defaultFilterForType(KivVariantType type) {
  switch (type) {
    case KV_String:
    case KV_Chemical: return FL_TY_CONTAINS;
    case KV_Int:
    case KV_Real: return FL_TY_LSE;
    default: return FL_TY_NONE;
  }
}

TableFilterOperation* TableFilter::newOperation(int kind, TableFilterBase* first) {
  TableFilterOperation* op = new TableFilterOperation(kind);
  op->children.append(TableFilterRef(first));
  return op;
}

// ---- finding and editing ----

TableFilterOperation* TableFilter::findParentIn(TableFilterBase* start, const TableFilterBase* node,
                                                int* index) const {
  TableFilterOperation* op = asOperation(start);
  if (!op || !node) return nullptr;
  for (int i = 0; i < op->children.size(); ++i) {
    TableFilterBase* child = op->children[i].get();
    if (child == node) {
      if (index) *index = i;
      return op;
    }
    if (TableFilterOperation* found = findParentIn(child, node, index)) return found;
  }
  return nullptr;
}

TableFilterOperation* TableFilter::findParentOf(const TableFilterBase* node, int* index) const {
  return root ? findParentIn(root.get(), node, index) : nullptr;
}

// The nodes from `from` down to node, both included; false when node is
// not below from.
bool TableFilter::pathTo(TableFilterBase* from, const TableFilterBase* node,
                         GVector<TableFilterBase*>& path) const {
  if (!from) return false;
  path.append(from);
  if (from == node) return true;
  if (TableFilterOperation* op = asOperation(from))
    for (int i = 0; i < op->children.size(); ++i)
      if (pathTo(op->children[i].get(), node, path)) return true;
  path.remove(path.size() - 1);
  return false;
}

// Puts by where path[i] is held: the root or a child of path[i - 1].
void TableFilter::replaceAt(GVector<TableFilterBase*>& path, int i, TableFilterBase* by) {
  if (i == 0) {
    root = by;
  } else {
    TableFilterOperation* parent = static_cast<TableFilterOperation*>(path[i - 1]);
    int k = indexOfChild(parent, path[i]);
    if (k >= 0) parent->children.r(k) = by;
  }
  path.r(i) = by;
}

// Makes path[0] .. path[last] and their children vectors this tree's own:
// a node held elsewhere too is replaced by its copy.
void TableFilter::makePathPrivate(GVector<TableFilterBase*>& path, int last) {
  for (int i = 0; i <= last; ++i) {
    // A vector shared with another node counts each child once.
    if (i > 0) static_cast<TableFilterOperation*>(path[i - 1])->children.unlink();
    if (path[i]->refCount > 1) replaceAt(path, i, path[i]->makeCopy());
  }
  if (TableFilterOperation* op = asOperation(path[last])) op->children.unlink();
}

void TableFilter::addAndConditionToNode(TableFilterBase* node, TableFilterBase* condition) {
  TableFilterRef held(condition);  // a fresh condition goes if nothing takes it
  if (!node || !condition) return;
  GVector<TableFilterBase*> path;
  if (root && pathTo(root.get(), node, path) && path.size() >= 2) {
    int p = path.size() - 2;
    makePathPrivate(path, p);
    TableFilterOperation* parent = static_cast<TableFilterOperation*>(path[p]);
    int k = indexOfChild(parent, node);
    if (parent->operation == FL_OP_AND) {
      parent->children.insertAt(k + 1, held);
      return;
    }
    TableFilterOperation* both = newOperation(FL_OP_AND, node);
    both->children.append(held);
    parent->children.r(k) = both;
    return;
  }
  TableFilterOperation* both = newOperation(FL_OP_AND, node);
  both->children.append(held);
  root = both;
}

void TableFilter::removeNode(TableFilterBase* node) {
  if (!node) return;
  GVector<TableFilterBase*> path;
  if (!root || !pathTo(root.get(), node, path) || path.size() < 2) {
    root = nullptr;
    return;
  }
  int p = path.size() - 2;
  makePathPrivate(path, p);
  TableFilterOperation* parent = static_cast<TableFilterOperation*>(path[p]);
  int k = indexOfChild(parent, node);
  if (parent->children.size() == 2) {
    TableFilterRef other = parent->children[1 - k];
    replaceAt(path, p, other.get());
    return;
  }
  parent->children.remove(k);
}

// ---- text ----

KivString TableFilter::toFilterString() const {
  if (!root || columnNames.size() == 0) return KivString();
  return toFilterString(root.get());
}

KivString TableFilter::toFilterString(const TableFilterBase* node) const {
  if (!node) return KivString();
  if (node->isCondition()) {
    const TableFilterCondition* c = static_cast<const TableFilterCondition*>(node);
    int kind = c->filterType;
    bool bare = kind == FL_TY_SET || kind == FL_TY_NOT_SET;
    if (!c->valid || c->column < 0 || c->column >= columnNames.size() || kind < 0 ||
        (!bare && c->value.isNull()))
      return KivString();
    KivVariant v = c->value;
    int op = TableFilterCondition::toEvalFormat(kind, v);
    // Texts and patterns are written so that the filter text parses again
    // to the same filter.
    KivString constant = bare ? KivString("null") : constantText(v);
    KivString text = columnNames[c->column] + " " + KivEval::opAsString(op) + " " + constant;
    return c->negated ? KivString("!(") + text + ")" : text;
  }
  const TableFilterOperation* op = static_cast<const TableFilterOperation*>(node);
  KivString joint = KivString(" ") + KivEval::opAsString(TableFilterOperation::toEvalOperation(op->operation)) + " ";
  KivString out;
  for (int i = 0; i < op->children.size(); ++i) {
    const TableFilterBase* child = op->children[i].get();
    KivString part = toFilterString(child);
    if (part.isNull()) continue;
    if (child->operation == FL_OP_OR) part = KivString("(") + part + ")";
    out = out.isNull() ? part : out + joint + part;
  }
  return out;
}
