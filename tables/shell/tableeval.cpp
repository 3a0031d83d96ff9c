// The row evaluator of column expressions (VekTableEval: the columns' short
// names, LABEL, ROW and SHELLVAR, evaluated row by row; a number column
// compared with a constant read straight from the cells), generated columns
// recomputed from their stored expressions one at a time or all of a table
// in dependency order, and the build column command.
#include "tables/shell/tableeval.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "base/eval/kivevalhooks.h"  // kivEvalChemHooks
#include "base/values/kivbitset.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "chem/model/chemevalhooks.h"  // ChemPatternScope
#include "chem/model/chemical.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/columnkeys.h"
#include "tables/shell/pitem.h"  // PT_MOL
#include "tables/shell/tablecmds.h"
#include "tables/shell/tablevariant.h"

namespace tableeval {

// Row bit 30: the rows chosen for recomputation.
const unsigned int kChosenRows = 0x40000000u;
// funcHash gives indices below this; the registry's start here.
const int kIndexLimit = 0x100000;

int columnCount(const VekTable& t) { return t.record() ? t.record()->nCol : 0; }

// The shell variable name as SHELLVAR gives it: null when there is none.
// Page input reads no system variable: settings may hold passwords and
// private paths, and cells leave with a saved project.
KivVariant shellVariable(const KivString& name) {
  int index = -1;
  const int type = fnimna(name.c_str(), &index);
  if (type < WD_INTEGER || type > WD_PARRAY || !(type & 1)) return KivVariant();
  int isSystem = 0;
  const S_VAANY* record = static_cast<const S_VAANY*>(getVarByType(index, type, &isSystem));
  if (!record) return KivVariant();
  if (pageInput() && (isSystem || (record->flags & VA_PROTECTED))) return KivVariant();
  // Arrays as collections; a text stays a text.
  KivVariant v = var2variant(type - 1, record);
  if (v.type() == KV_String || v.type() == KV_Collection || !KivVariant::isVectorType(v.type())) return v;
  return KivVariant(v.toVVector());
}

// The values into column col for the rows of mask, the records marked
// changed; false after the message.
bool storeValues(VekTable& t, int col, const KivVariant& values, unsigned int mask) {
  S_VATB* r = t.record();
  if (r->nRow <= 0) return true;  // nothing to write
  const bool stored = t.setVariantColumn(col, values, mask);
  r->flags |= VA_MODIFIED;
  static_cast<S_VAANY*>(r->tb[col])->flags |= VA_MODIFIED;
  if (!stored) wrer("unable to generate values for column '%s'", t.descFullName(col).c_str());
  return stored;
}

// What storeValues does to a column whose values stay as they are: the
// records marked changed, the rows of the mask marked updated.
void keepValues(VekTable& t, int col, unsigned int mask) {
  S_VATB* r = t.record();
  if (r->nRow <= 0) return;
  r->flags |= VA_MODIFIED;
  static_cast<S_VAANY*>(r->tb[col])->flags |= VA_MODIFIED;
  for (int i = 0; r->ms && i < r->nRow; i++)
    if (static_cast<unsigned int>(r->ms[i]) & mask) t.markRowUpdated(i, -1);
}

// Column col computed from eval (parsed from expression) for the rows of
// mask, or left as it is when it holds what that would give (noted with
// the same inputs, its values unchanged); the note made again after a
// computation. False after the message of storeValues.
bool computeColumn(VekTable& t, int col, VekTableEval& eval, const KivString& expression, unsigned int mask) {
  if (columnValuesCurrent(t, col, eval, expression)) {
    keepValues(t, col, mask);
    return true;
  }
  KivVariant values = eval.evalEachRow();
  // The expression may have edited the chemicals the kept keys are of.
  freshKeysChanged();
  const bool stored = storeValues(t, col, values, mask);
  noteColumnValues(t, col, expression, mask, stored ? eval.inputsKey : 0);
  return stored;
}

// A generated column whose dependencies are being computed.
struct Pending {
  int col;
  KivString expression;
  std::unique_ptr<VekTableEval> eval;
  int next;  // the next entry of its dependency list
};

// Column col entered into a run: done at once when it was visited or has
// no expression, else parsed, marked as being computed and pushed. False
// after the parse message.
bool enter(VekTable& t, NumVector<unsigned char>& state, int col, unsigned int mask,
           std::vector<Pending>& stack) {
  if (state[col] != 0) return true;
  KivString expression = t.columnGeneratingEval(col);
  if (expression.isNull()) {
    state.r(col) = 1;
    return true;
  }
  std::unique_ptr<VekTableEval> eval(new VekTableEval(t, mask));
  if (!eval->setExpression(expression.c_str())) {
    wrer("in function expression for column '%s': %s", t.descFullName(col).c_str(), eval->errorText.c_str());
    return false;
  }
  state.r(col) = 2;
  stack.push_back(Pending{col, expression, std::move(eval), 0});
  return true;
}

// Every column of the run in index order, stopping at the first failure.
bool allColumns(VekTable& t, unsigned int mask) {
  FreshColumnKeys keys;
  const int n = columnCount(t);
  NumVector<unsigned char> state(n, 0);
  for (int c = 0; c < n; c++)
    if (!recalculateColumnValuesInBatch(t, state, c, mask)) return false;
  return true;
}

// ---- a column compared with a constant, straight from the cells

// An expression "column op constant" or "constant op column" of one of the
// six comparisons, on an integer or real column. The row's value is what
// KivEval::evalComparison gives for the cell and the constant.
struct SimpleComparison {
  int op = -1;  // -1: the expression has another shape
  bool columnLeft = false;
  int type = 0;                     // the column's word type
  const void* column = nullptr;     // its descriptor
  KivVariant constant;  // the operand's value, as the tree walk makes it
  // Integer cells against a constant read as an integer: compareTo of an
  // Int on the left compares o.toInt (), as does an Int or Logical constant
  // on the left with the cell's integer; an Int is always ordered.
  bool direct = false;
  int64_t k = 0;
};

bool isComparison(int op) {
  return op == OpEq || op == OpLs || op == OpGt || op == OpLse || op == OpGte || op == OpNeq;
}

// A leaf that funcI answers with a cell of an integer or real column.
bool isNumberColumn(const KivEvalNode* node, const S_VATB* t) {
  if (!node || !node->isLeaf() || node->children.size() != 0) return false;
  if (node->index < 0 || node->index >= t->nCol || !t->tb[node->index]) return false;
  const int element = VekTable::columnElementVariantType(t->tbty[node->index], 0);
  return element == KV_Int || element == KV_Real;
}

// A constant the tree walk compares as it stands (KivEvalNode::isExactConstant).
bool isScalarConstant(const KivEvalNode* node) {
  return node && node->children.size() == 0 && node->isExactConstant();
}

// A scalar constant, or one negated (a literal "-3" is the minus of 3).
bool isConstantOperand(const KivEvalNode* node) {
  if (node && !node->isLeaf() && node->op == OpMinus && node->children.size() == 1)
    return isScalarConstant(node->child(0));
  return isScalarConstant(node);
}

KivVariant constantOperand(const KivEvalNode* node) {
  return node->isLeaf() ? node->value : -node->child(0)->value;
}

SimpleComparison simpleComparison(const KivEvalNode* root, const S_VATB* t) {
  SimpleComparison s;
  if (!t || !t->tb || !t->tbty || !root || root->isLeaf() || !isComparison(root->op) ||
      root->children.size() != 2)
    return s;
  const KivEvalNode* left = root->child(0);
  const KivEvalNode* right = root->child(1);
  s.columnLeft = isNumberColumn(left, t) && isConstantOperand(right);
  if (!s.columnLeft && !(isNumberColumn(right, t) && isConstantOperand(left))) return s;
  const KivEvalNode* cell = s.columnLeft ? left : right;
  s.op = root->op;
  s.type = t->tbty[cell->index];
  s.column = t->tb[cell->index];
  s.constant = constantOperand(s.columnLeft ? right : left);
  const int constantType = s.constant.type();
  s.direct = VekTable::columnElementVariantType(s.type, 0) == KV_Int &&
             static_cast<const S_VAIIAY*>(s.column)->pt &&
             (s.columnLeft || constantType == KV_Int || constantType == KV_Logical);
  if (s.direct) s.k = s.constant.toInt();
  return s;
}

int threeWay(int64_t a, int64_t b) { return a > b ? 1 : a < b ? -1 : 0; }

// The comparison's value at the row.
bool holds(const SimpleComparison& s, int row) {
  int c;
  bool ordered = true;
  const S_VAIIAY* ints = static_cast<const S_VAIIAY*>(s.column);
  if (s.direct && row < ints->size) {
    const int64_t x = ints->pt[row];
    c = s.columnLeft ? threeWay(x, s.k) : threeWay(s.k, x);
  } else {
    const KivVariant cell = VekTable::elementAsVariant(s.type, s.column, row);
    const KivVariant& l = s.columnLeft ? cell : s.constant;
    const KivVariant& r = s.columnLeft ? s.constant : cell;
    c = l.compareTo(r);
    ordered = l.ordered(c);
  }
  switch (s.op) {
    case OpEq: return c == 0;
    case OpLs: return ordered && c < 0;
    case OpGt: return ordered && c > 0;
    case OpLse: return ordered && c <= 0;
    case OpGte: return ordered && c >= 0;
    default: return c != 0;
  }
}

// Whether row i is evaluated: its row word shares a bit with the mask.
inline bool inMask(const S_VATB* t, unsigned int mask, int i) {
  return t->ms && (static_cast<unsigned int>(t->ms[i]) & mask);
}

}  // namespace tableeval

// ---- the evaluator

VekTableEval::VekTableEval(const VekTable& t) : VekTableEval(t, 1) {}

VekTableEval::VekTableEval(const VekTable& t, unsigned int mask)
    : inputsKey(0), table(t), rowMask(mask), currentRow(-1), selfColumn(-1), simpleShapes(true) {
  dependencies.bits = KivBitSet(tableeval::columnCount(t), 0);
  dependencies.indexes = GVector<int>(0);
}

VekTableEval::~VekTableEval() {}

KivStringVector VekTableEval::supportedFunctions() const { return table.columnNames(true); }

int VekTableEval::funcHash(const KivString& name, int, KivVariantType& type) {
  const int nCol = tableeval::columnCount(table);
  const char* text = name.c_str();
  int index;
  if (!strcmp(text, "LABEL")) index = nCol;
  else if (!strcmp(text, "ROW")) index = nCol + 2;
  else if (!strcmp(text, "_")) index = selfColumn;
  else if (!strcmp(text, "SHELLVAR")) index = nCol + 1;
  else index = table.columnIndex(name);
  if (index < 0) return UnknownName;
  if (index < nCol) {
    if (index < dependencies.bits.size() && !dependencies.bits[index]) {
      dependencies.bits.setBit(index);
      dependencies.indexes.append(index);
    }
    type = static_cast<KivVariantType>(table.columnElementVariantType(index));
  }
  return index < tableeval::kIndexLimit ? index : IndexTooLarge;
}

KivVariant VekTableEval::funcI(int index, const KivVariantVector& args) const {
  const S_VATB* t = table.record();
  const int nCol = t ? t->nCol : 0;
  // SHELLVAR of a constant name folds when the expression is parsed.
  if (index == nCol + 1) {
    if (args.size() != 1 || args[0].type() != KV_String) return KivVariant();
    return tableeval::shellVariable(args[0].toString());
  }
  // While parsing, per-row names must not fold into constants.
  if ((flags & ParsingFlag) || !t) return KivVariant();
  if (index == nCol + 2) return KivVariant(currentRow + 1);
  if (index == nCol) {
    const S_ROW_EX* rx = static_cast<const S_ROW_EX*>(t->rowex);
    if (!rx || currentRow < 0 || currentRow >= t->nRow) return KivVariant(0);
    return KivVariant(static_cast<int>(rx[currentRow].label));
  }
  if (index < 0 || index >= nCol || !t->tb || !t->tbty) return KivVariant();
  if (currentRow < 0) return item2variant(t->tbty[index], static_cast<const S_VAANY*>(t->tb[index]));
  // Integer and real cells as elementAsVariant gives them, read here.
  const S_VAAY* a = static_cast<const S_VAAY*>(t->tb[index]);
  if (a && a->pt && currentRow < a->size) {
    switch (t->tbty[index] | 1) {
      case WD_IARRAY: return KivVariant(static_cast<int64_t>(static_cast<const S_VAIIAY*>(t->tb[index])->pt[currentRow]));
      case WD_RARRAY: {
        const S_VADBAY* r = static_cast<const S_VADBAY*>(t->tb[index]);
        KivVariant v(r->pt[currentRow]);
        v.setQualifier(r->spec ? r->spec[currentRow] : 0);
        return v;
      }
      case WD_PARRAY: {
        // The cells' variant form leaves chemicals to their owner: the
        // row's chemical is shared with the column, not copied.
        const S_VAPTAY* p = static_cast<const S_VAPTAY*>(t->tb[index]);
        if (p->itemKind == PT_MOL) return KivVariant(cellChemical(p->pt[currentRow]));
        break;
      }
      default: break;
    }
  }
  return VekTable::elementAsVariant(t->tbty[index], t->tb[index], currentRow);
}

KivVariant VekTableEval::evalEachRow() {
  using namespace tableeval;
  const S_VATB* t = table.record();
  inputsKey = 0;
  if (!t || t->nRow <= 0) return KivVariant(KivStringVector());
  const SimpleComparison s = simpleShapes ? simpleComparison(root.get(), t) : SimpleComparison();
  if (s.op >= 0) {
    flags = 0;  // as eval () leaves them
    const bool first = holds(s, 0);
    KivVariantVector values(t->nRow, KivVariant(first));
    KivVariant* v = values.refData();
    for (int i = 0; i < t->nRow; i++)
      if (inMask(t, rowMask, i) && holds(s, i) != first) v[i] = KivVariant(!first);
    return KivVariant(values);
  }
  // The rows read a pattern text of the expression once.
  ChemPatternScope patterns;
  currentRow = 0;
  KivVariantVector values(t->nRow, eval());
  KivVariant* v = values.refData();
  // A count of a constant pattern in a column of chemicals (the first row
  // above made by the evaluator, as every other kind of row is) goes to
  // the count the function makes, with what the evaluator would hand it:
  // the row's chemical and the pattern's value.
  const KivVariant* pattern = nullptr;
  const int counted = countedPattern(*this, &pattern);
  const KivEvalChemHooks* hooks = counted >= 0 ? kivEvalChemHooks() : nullptr;
  for (int i = 0; i < t->nRow; i++) {
    if (!inMask(t, rowMask, i)) continue;
    currentRow = i;
    // The value is made in its slot, not copied there.
    KivVariant* slot = v + i;
    slot->~KivVariant();
    try {
      if (hooks && i > 0) {
        const Chemical chemical = cellChemical(static_cast<const S_VAPTAY*>(t->tb[counted])->pt[i]);
        if (!chemical.isEmpty()) {
          flags = 0;  // as eval () leaves them
          new (slot) KivVariant(hooks->countFragment(&chemical, *pattern));
          continue;
        }
      }
      new (slot) KivVariant(eval());
    } catch (...) {
      new (slot) KivVariant();
      throw;
    }
  }
  currentRow = -1;
  // In the pass: the chemicals' keys as the counts saw them.
  inputsKey = columnInputsKey(*this, true);
  return KivVariant(values);
}

bool VekTableEval::simpleRowTruths(KivBitSet& rows) {
  using namespace tableeval;
  const S_VATB* t = table.record();
  const SimpleComparison s = simpleShapes && t && t->nRow > 0 ? simpleComparison(root.get(), t) : SimpleComparison();
  if (s.op < 0) return false;
  flags = 0;
  const int n = t->nRow;
  std::vector<uint32_t> words(static_cast<size_t>(n / 32 + 1), 0);
  const bool first = holds(s, 0);
  for (int i = 0; i < n; i++)
    if (inMask(t, rowMask, i) ? holds(s, i) : first) words[static_cast<size_t>(i >> 5)] |= 1u << (i & 31);
  rows = KivBitSet(n, static_cast<int>(words.size()), words.data());
  return true;
}

// ---- one column, a run in dependency order

int recalculateColumnValues(S_VATB* record, int col, unsigned int rowMask) {
  if (!record || col < 0 || col >= record->nCol) return 0;
  VekTable t(record);
  KivString expression = t.columnGeneratingEval(col);
  if (expression.isNull())
    return wrer("table column '%s' does not store its generating expression", t.descFullName(col).c_str());
  VekTableEval eval(t, rowMask);
  if (!eval.setExpression(expression.c_str()))
    return wrer("in function expression for column '%s': %s", t.descFullName(col).c_str(), eval.errorText.c_str());
  return tableeval::computeColumn(t, col, eval, expression, rowMask) ? 1 : 0;
}

// Depth first over the dependency lists, with the pending columns on a
// stack of their own: a chain of expressions as long as the table is wide
// (a project can hold any) must not exhaust the call stack.
bool recalculateColumnValuesInBatch(VekTable& t, NumVector<unsigned char>& state, int col,
                                    unsigned int rowMask) {
  using namespace tableeval;
  const int n = columnCount(t);
  if (col < 0 || col >= n || state.size() < n) return false;
  std::vector<Pending> stack;
  if (!enter(t, state, col, rowMask, stack)) return false;
  while (!stack.empty()) {
    Pending& p = stack.back();
    const GVector<int>& deps = p.eval->dependencies.indexes;
    if (p.next < deps.size()) {
      const int d = deps[p.next++];
      if (state[d] == 2)
        return wrer("cyclical dependence detected: %s = %s and %s = %s", t.descName(d).c_str(),
                    t.columnGeneratingEval(d).c_str(), t.descName(p.col).c_str(), p.expression.c_str());
      if (!enter(t, state, d, rowMask, stack)) return false;
      continue;
    }
    if (settingOn("l_info")) wrou(" Info> calculating %s = %s\n", t.descName(p.col).c_str(), p.expression.c_str());
    if (!computeColumn(t, p.col, *p.eval, p.expression, rowMask)) return false;
    state.r(p.col) = 1;
    stack.pop_back();
  }
  return true;
}

// ---- the table's members

KivString VekTable::columnGeneratingEval(int col) const {
  if (!isColumn(col)) return KivString();
  const ArrayExtra* x = static_cast<const ArrayExtra*>(static_cast<const S_VAAY*>(t->tb[col])->extra);
  if (!x || x->expressions.size() <= ArrayExtra::GENERATING_EXPRESSION) return KivString();
  const KivString& e = x->expressions[ArrayExtra::GENERATING_EXPRESSION];
  return e.isEmpty() ? KivString() : e;
}

bool VekTable::hasColumnGeneratingEvals() const {
  for (int c = 0; t && c < t->nCol; c++)
    if (!columnGeneratingEval(c).isNull()) return true;
  return false;
}

bool VekTable::recalculateRows(unsigned int rowMask) {
  const bool info = settingOn("l_info");
  setSettingLogical("l_info", 0);
  const bool ok = tableeval::allColumns(*this, rowMask);
  setSettingLogical("l_info", info);
  return ok;
}

bool VekTable::recalculateRow(int row) { return recalculateRows(NumVector<int>(1, row)); }

bool VekTable::recalculateRows(const NumVector<int>& rows) {
  const unsigned int chosen = tableeval::kChosenRows;
  for (int i = 0; t && t->ms && i < t->nRow; i++) t->ms[i] &= ~static_cast<int>(chosen);
  for (int k = 0; t && t->ms && k < rows.size(); k++)
    if (rows[k] >= 0 && rows[k] < t->nRow) t->ms[rows[k]] |= static_cast<int>(chosen);
  return recalculateRows(chosen);
}

// ---- build column <T.col>|<T>

int vkBuildColumn(const char* syntax) {
  if (!syntax) syntax = "";
  unsigned int mask = 0;
  if (S_VATB* record = gecmtb(&mask)) {
    VekTable t(record);
    return tableeval::allColumns(t, mask) ? 1 : 0;
  }
  S_CMWD* word = gecmay();
  if (!word) return wrer("wrong arguments. %s", syntax);
  int col = -1;
  const int table = tableColumnOfWord(word, &col);
  if (table < 0) return wrer("table array required. %s", syntax);
  return recalculateColumnValues(&sh->vatb[table], col, 1);
}
