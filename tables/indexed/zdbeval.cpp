// TessEval: a filter expression over the columns of a ZDB table, and the
// scan that evaluates it on the rows of a file in order. The scan walks the
// rows through blocks of the file and decodes only the columns the
// expression names; comparisons of one column with a constant, joined by &
// and |, are answered without the tree walk, with the same comparison the
// tree walk makes.
#include <sys/types.h>  // for off_t

#include <climits>  // for INT_MAX
#include <cstdint>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/values/extreal.h"
#include "base/values/kivvariantvector.h"
#include "tables/indexed/zdb.h"
#include "tables/indexed/zdbblocks.h"

namespace zdbeval {

// The columns whose values the expression reads: the leaves that funcI
// answers with a column.
std::vector<char> namedColumns(const KivEvalNode* root, int columns) {
  std::vector<char> named(static_cast<size_t>(columns), 0);
  std::vector<const KivEvalNode*> stack;
  if (root) stack.push_back(root);
  while (!stack.empty()) {
    const KivEvalNode* node = stack.back();
    stack.pop_back();
    if (node->isLeaf() && node->index >= 0 && node->index < columns) named[static_cast<size_t>(node->index)] = 1;
    for (int i = 0; i < node->children.size(); ++i)
      if (node->child(i)) stack.push_back(node->child(i));
  }
  return named;
}

// The unsigned number of width bytes, least significant first.
inline unsigned long littleEndian(const char* p, int width) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
  unsigned long v = 0;
  for (int b = width - 1; b >= 0; --b) v = (v << 8) | u[b];
  return v;
}

// What the scan needs of each field, taken from the layout once: whether
// it is nullable, the width of its length in the row (variable strings) or
// of its value (numbers), and whether the filter names its column.
struct Field {
  bool nullable;
  bool fixedString;  // no column reads these
  int lengthWidth;   // variable strings: bytes of the length in the row header
  unsigned long width;
  bool named;
};

struct RowLayout {
  std::vector<Field> fields;
  long bitBytes = 0;  // presence bytes of the nullable fields
  // Per row: presence and value lengths of the fields.
  std::vector<char> present;
  std::vector<unsigned long> lengths;
};

RowLayout layoutOf(const TableEssence& t, const std::vector<char>& named) {
  RowLayout l;
  const RawEssence& raw = t.raw;
  const int n = raw.types.size();
  long nullable = 0;
  for (int i = 0; i < n; ++i) {
    const RESS_FIELD_TYPE type = raw.types[i];
    Field f;
    f.nullable = !raw.notNull[i];
    f.fixedString = type == RESS_FSTRING1 || type == RESS_FSTRING8;
    f.lengthWidth = isVariableStringType(type) ? RawEssence::dfieldLenLen(type) : 0;
    f.width = raw.fieldLengths[i];
    f.named = named[static_cast<size_t>(i)] != 0;
    if (f.nullable) ++nullable;
    l.fields.push_back(f);
  }
  l.bitBytes = (nullable + 7) / 8;
  l.present.assign(static_cast<size_t>(n), 1);
  l.lengths.assign(static_cast<size_t>(n), 0);
  return l;
}

// The body of a row whose signature was read, into the named columns. The
// checks are those of readRowHeaderBody and readRowBody: the presence bits
// and the lengths of the present variable strings within the body, then
// every present field within the bytes left, which the fields must use up
// exactly; the other columns' values are not made.
bool readNamed(TableEssence& t, RowLayout& l, const char* body, unsigned long size) {
  if (t.columns.size() != static_cast<int>(l.fields.size())) return false;
  if (static_cast<unsigned long>(l.bitBytes) > size) return false;
  const unsigned char* bits = reinterpret_cast<const unsigned char*>(body);
  const size_t n = l.fields.size();
  // Presence and lengths in one pass: a length is read only where the
  // header so far leaves room for it in the body.
  unsigned long header = static_cast<unsigned long>(l.bitBytes);
  for (size_t i = 0, j = 0; i < n; ++i) {
    const Field& f = l.fields[i];
    bool on = true;
    if (f.nullable) {
      on = (bits[j >> 3] >> (j & 7)) & 1u;
      ++j;
    }
    l.present[i] = on;
    if (!on) continue;
    if (f.lengthWidth == 0) {
      l.lengths[i] = f.width;
      continue;
    }
    if (static_cast<unsigned long>(f.lengthWidth) > size - header) return false;
    l.lengths[i] = littleEndian(body + header, f.lengthWidth);
    header += static_cast<unsigned long>(f.lengthWidth);
  }
  const char* data = body + header;
  unsigned long left = size - header;
  for (size_t i = 0; i < n; ++i) {
    const Field& f = l.fields[i];
    ColumnPack* c = t.columns[static_cast<int>(i)];
    if (!l.present[i]) {
      c->hasValue = false;
      continue;
    }
    const unsigned long len = l.lengths[i];
    if (f.fixedString || len > left) return false;
    if (f.named) {
      IBinStream field(data, static_cast<int64_t>(len));
      if (!c->readValue(len, field) || field.bytesLeft() != 0) return false;
    }
    data += len;
    left -= len;
  }
  return left == 0;
}

bool isComparison(int op) {
  return op == OpEq || op == OpLs || op == OpGt || op == OpLse || op == OpGte || op == OpNeq;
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

// A leaf that funcI answers with a numeric or text column.
bool isPlainColumn(const KivEvalNode* node, const TableEssence& t) {
  if (!node || !node->isLeaf() || node->children.size() != 0) return false;
  if (node->index < 0 || node->index >= t.columns.size()) return false;
  const int kind = t.columns[node->index]->kind;
  return kind == ColumnPack::NumericKind || kind == ColumnPack::StringKind;
}

// The expression as comparisons of a column with a constant joined by &
// and |: each step is a comparison or the join of two earlier steps; the
// last step is the whole expression.
struct Step {
  int op = -1;
  int column = -1;  // comparisons
  bool columnLeft = false;
  KivVariant constant;
  // Present cells compared as compareTo compares them, without a variant:
  // an integer cell with a constant read as an integer (an Int on the left
  // compares o.toInt (), as an Int or Logical constant on the left does
  // with the cell), a real cell with a real constant (extended reals).
  enum { ByVariant, IntegerCell, RealCell } direct = ByVariant;
  int64_t k = 0;
  double r = 0.0;
  E_DBSPEC q = DBSPEC_PLAIN;
  int first = -1, second = -1;  // joins
};

void setDirect(Step& s, const ColumnPack& c) {
  const int type = s.constant.type();
  if ((c.storage == 1 || c.storage == 2) && (s.columnLeft || type == KV_Int || type == KV_Logical)) {
    s.direct = Step::IntegerCell;
    s.k = s.constant.toInt();
  } else if (c.storage == 3 && type == KV_Real) {
    s.direct = Step::RealCell;
    s.r = s.constant.toReal();
    s.q = static_cast<E_DBSPEC>(s.constant.qualifier());
  }
}

int threeWay(int64_t a, int64_t b) { return a > b ? 1 : a < b ? -1 : 0; }

// Real against real as KivVariant::compareTo orders them.
int realOrder(E_DBSPEC qa, E_DBSPEC qb, double a, double b) {
  return dspecEqual(qa, qb, a, b) ? 0 : dspecCmp(qa, qb, a, b);
}

// Appends the steps of the node; its step number, or -1 for another shape.
int addSteps(const KivEvalNode* node, const TableEssence& t, std::vector<Step>& steps) {
  if (!node || node->isLeaf() || node->children.size() != 2) return -1;
  const KivEvalNode* left = node->child(0);
  const KivEvalNode* right = node->child(1);
  Step s;
  s.op = node->op;
  if (node->op == OpAnd || node->op == OpOr) {
    s.first = addSteps(left, t, steps);
    if (s.first < 0) return -1;
    s.second = addSteps(right, t, steps);
    if (s.second < 0) return -1;
  } else if (isComparison(node->op)) {
    s.columnLeft = isPlainColumn(left, t) && isConstantOperand(right);
    if (!s.columnLeft && !(isPlainColumn(right, t) && isConstantOperand(left))) return -1;
    s.column = (s.columnLeft ? left : right)->index;
    s.constant = constantOperand(s.columnLeft ? right : left);
    setDirect(s, *t.columns[s.column]);
  } else {
    return -1;
  }
  steps.push_back(s);
  return static_cast<int>(steps.size()) - 1;
}

// The steps of the whole expression, or none.
std::vector<Step> stepsOf(const KivEvalNode* root, const TableEssence& t) {
  std::vector<Step> steps;
  if (addSteps(root, t, steps) < 0) steps.clear();
  return steps;
}

// The comparison's value on the current row, as KivEval::evalComparison
// gives it for the column's value and the constant.
bool holds(const Step& s, const TableEssence& t) {
  const ColumnPack* c = t.columns[s.column];
  int v;
  bool ordered = true;
  if (c->hasValue && s.direct == Step::IntegerCell) {
    v = s.columnLeft ? threeWay(c->value.i, s.k) : threeWay(s.k, c->value.i);
  } else if (c->hasValue && s.direct == Step::RealCell) {
    v = s.columnLeft ? realOrder(DBSPEC_PLAIN, s.q, c->value.d, s.r) : realOrder(s.q, DBSPEC_PLAIN, s.r, c->value.d);
    ordered = dspecOrdered(v);
  } else {
    const KivVariant cell = c->hasValue ? c->getAsVariant_v() : KivVariant();
    const KivVariant& l = s.columnLeft ? cell : s.constant;
    const KivVariant& r = s.columnLeft ? s.constant : cell;
    v = l.compareTo(r);
    ordered = l.ordered(v);
  }
  switch (s.op) {
    case OpEq: return v == 0;
    case OpLs: return ordered && v < 0;
    case OpGt: return ordered && v > 0;
    case OpLse: return ordered && v <= 0;
    case OpGte: return ordered && v >= 0;
    default: return v != 0;
  }
}

// The value of every step in order; the last one is the row's answer.
bool stepsHold(const std::vector<Step>& steps, const TableEssence& t, std::vector<char>& values) {
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    if (s.op == OpAnd) values[i] = values[static_cast<size_t>(s.first)] && values[static_cast<size_t>(s.second)];
    else if (s.op == OpOr) values[i] = values[static_cast<size_t>(s.first)] || values[static_cast<size_t>(s.second)];
    else values[i] = holds(s, t);
  }
  return values.back() != 0;
}

}  // namespace zdbeval

TessEval::TessEval(TableEssence* t) : table(t) {}

TessEval::~TessEval() {}

int TessEval::funcHash(const KivString& name, int, KivVariantType& type) {
  const int i = table ? table->findColumnByName(name) : -1;
  if (i < 0) return UnknownName;
  if (i >= BuiltinBase) return IndexTooLarge;
  type = table->columns[i]->variantType();
  return i;
}

KivVariant TessEval::funcI(int id, const KivVariantVector&) const {
  // While parsing, column names must not fold into constants.
  if ((flags & ParsingFlag) || !table || id < 0 || id >= table->columns.size()) return KivVariant();
  const ColumnPack* c = table->columns[id];
  return c->hasValue ? c->getAsVariant_v() : KivVariant();
}

// A row frame of fewer than 12 bytes at the end of the file ends the rows;
// a damaged frame or body gives the null set.
KivBitSet TessEval::runSelectQuery(FILE* f, int maxHits) {
  using namespace zdbeval;
  if (!table || table->columns.isEmpty()) return KivBitSet();
  if (!table->begin(f)) return KivBitSet();
  off_t position = ftello(f);
  if (position < 0) return KivBitSet();
  const std::vector<char> named = namedColumns(root.get(), table->columns.size());
  RowLayout layout = layoutOf(*table, named);
  const std::vector<Step> steps = stepsOf(root.get(), *table);
  std::vector<char> values(steps.size(), 0);
  ZdbBlocks blocks(f);
  std::vector<uint32_t> words;
  int rows = 0;
  const int limit = maxHits == -1 ? INT_MAX : (maxHits < 0 ? 0 : maxHits);
  for (int hits = 0; hits < limit;) {
    const char* frame = nullptr;
    long got = 0;
    bool readFailed = false;
    if (!blocks.at(position, 12, &frame, &got, &readFailed)) return KivBitSet();
    if (got < 12) break;
    unsigned long size = 0;
    if (littleEndian(frame, 4) != RawEssence::kRowSignature ||
        (size = littleEndian(frame + 4, 8)) > RawEssence::kMaxBlock)
      return KivBitSet();
    // The body must be in the file before room is made for it.
    const off_t bodyAt = position + 12;
    if (blocks.fileSize() >= 0 && static_cast<off_t>(size) > blocks.fileSize() - bodyAt) return KivBitSet();
    const char* body = nullptr;
    if (!blocks.at(bodyAt, static_cast<long>(size), &body, &got, &readFailed) || got != static_cast<long>(size))
      return KivBitSet();
    position = bodyAt + static_cast<off_t>(size);
    if (!readNamed(*table, layout, body, size)) return KivBitSet();
    bool match;
    if (!steps.empty()) {
      flags = 0;  // as eval () leaves them
      match = stepsHold(steps, *table, values);
    } else {
      match = eval().toBool();
    }
    if ((rows & 31) == 0) words.push_back(0);
    if (match) {
      words.back() |= 1u << (rows & 31);
      ++hits;
    }
    ++rows;
  }
  if (rows == 0) return KivBitSet(0);
  return KivBitSet(rows, static_cast<int>(words.size()), words.data());
}
