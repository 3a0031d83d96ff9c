// SqlSyntaxProducingEval: a parsed filter expression written as an SQL
// condition, node by node: arithmetic, AND, OR and NOT, comparisons (with
// IS NULL for a null on the right), REGEXP, and the text tests written
// with instr and substr, which compare case-sensitively as the evaluator
// does (SQLite's LIKE ignores ASCII case). Also the LIKE pattern and id
// condition builders and the session's base full-text condition.
#include "sql/client/vksql_filter.h"

#include <cmath>

#include "base/values/kivstringrep.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/numvector.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlschema.h"

namespace vksql_filter_h {

// Callers who do not want the reason pass null, so every report in the evaluator goes through this
// check.
void setErrorText(KivString* error, const KivString& text) {
  if (error) *error = text;
}

// A literal or named-constant leaf: the operand whose value stands for
// itself.
bool isValueLeaf(const KivEvalNode* node) {
  return node && node->isLeaf() &&
         (node->index == KivEval::ConstantLeaf || node->index == KivEval::NamedConstantLeaf);
}

// Only a literal or named constant can count as null. A column whose rows may hold null does not,
// since that is known only when the database runs the query.
bool isNullLeaf(const KivEvalNode* node) {
  return isValueLeaf(node) && node->value.isNull();
}

// The SQL text of each operator of the table; null for the others.
const char* operatorTemplate(int op) {
  // Each template carries its own parentheses, so nested texts keep the grouping of the tree
  // whatever the precedence in SQL: a + b * c becomes (a + (b * c)).
  switch (op) {
    case OpPlus: return "(%1 + %2)";
    case OpMinus: return "(%1 - %2)";
    case OpMul: return "(%1 * %2)";
    case OpDiv: return "(%1 / %2)";
    case OpAnd: return "(%1 AND %2)";
    case OpOr: return "(%1 OR %2)";
    case OpEq: return "(%1 = %2)";
    case OpLs: return "(%1 < %2)";
    case OpGt: return "(%1 > %2)";
    case OpLse: return "(%1 <= %2)";
    case OpGte: return "(%1 >= %2)";
    case OpNeq: return "(%1 <> %2)";
    default: return nullptr;
  }
}

// The comparisons read their left operand as a column by name.
bool leftByName(int op) {
  // Arithmetic and the logical operators are not in this set, so their left operand is read
  // without the by-name rule.
  return op == OpEq || op == OpLs || op == OpGt || op == OpLse || op == OpGte || op == OpNeq;
}

// The text tests: subject s and pattern p, each evaluated as text the way
// the evaluator reads them (null as the empty text). p may be used twice.
const char* textTestTemplate(bool atStart, bool atEnd, bool negate) {
  // The ifnull keeps null subjects in the logic: without it both the test and its negation would
  // be null and the row would pass neither. For the subject abc and the pattern ab, the first 2
  // characters are cut out and compared.
  if (atStart) return negate ? "(substr(ifnull(%1, ''), 1, length(%2)) <> %2)"
                             : "(substr(ifnull(%1, ''), 1, length(%2)) = %2)";
  // The cut starts at length(s) - length(p) + 1: for abc and bc that is 3 - 2 + 1 = 2, which
  // leaves bc. If the pattern is longer than the subject, whatever is cut out is shorter than the
  // pattern and cannot equal it.
  if (atEnd)
    return negate
               ? "(substr(ifnull(%1, ''), length(ifnull(%1, '')) - length(%2) + 1) <> %2)"
               : "(substr(ifnull(%1, ''), length(ifnull(%1, '')) - length(%2) + 1) = %2)";
  // instr counts positions from 1 and gives 0 when the pattern is absent.
  return negate ? "(instr(ifnull(%1, ''), %2) = 0)" : "(instr(ifnull(%1, ''), %2) > 0)";
}

}  // namespace vksql_filter_h

// names and fields must run in parallel: the base class resolves a name to a column number, and
// leafToSql uses that number as an index into fields.
SqlSyntaxProducingEval::SqlSyntaxProducingEval(const URefPointer<VekSql>& session,
                                               const SqlFieldVector& fields,
                                               const KivStringVector& names)
    : KivVariantRowEval(names, fields.listColumnElementTypes(true)), session(session),
      fields(fields) {}

SqlSyntaxProducingEval::~SqlSyntaxProducingEval() {
  fields = SqlFieldVector();
  session = URefPointer<VekSql>();
}

// Recursive: the operands are written first through evalNeighborsToSql, which calls back here, and
// their texts are then placed into the operator's template. A failure anywhere below ends the
// whole translation, so no partial condition is passed off as complete.
bool SqlSyntaxProducingEval::evalNodeToSql(KivString& out, const URefPointer<KivEvalNode>& node,
                                           KivString* error, bool byName, int* column) const {
  using namespace vksql_filter_h;
  if (!node) {
    setErrorText(error, KivString("empty node"));
    return false;
  }
  // Reset before the branches, so that an operator or a literal leaves -1 and only leafToSql can
  // set a column number.
  if (column) *column = -1;
  const KivEvalNode* n = node.get();
  if (n->isLeaf()) return leafToSql(out, n, error, byName, column);
  int op = n->op;
  KivString opText = opAsString(op);
  KivString unsupported = KivStringRep("operation not supported in SQL: %1").arg(opText).s();
  // Three operands make a list filter of the evaluator, which SQL has not.
  if (n->children.size() > 2) {
    setErrorText(error, unsupported);
    return false;
  }
  switch (op) {
    case OpMatch: return evalBinaryLogicalOpToSql(KivString("REGEXP"), out, node, error);
    case OpNotMatch: return evalBinaryLogicalOpToSql(KivString("NOT REGEXP"), out, node, error);
    case OpContains:
    case OpNotContains: return evalLikeOpToSql(op, false, false, out, node, error);
    case OpStarts:
    case OpNotStarts: return evalLikeOpToSql(op, true, false, out, node, error);
    case OpEnds:
    case OpNotEnds: return evalLikeOpToSql(op, false, true, out, node, error);
    default: break;
  }
  KivStringVector parts;
  // Minus is one operator with two forms; the operand count tells -x from a - b.
  if (op == OpNot || (op == OpMinus && n->children.size() == 1)) {
    if (!evalNeighborsToSql(1, parts, node, error, false, nullptr)) return false;
    out = KivStringRep(op == OpNot ? "(NOT %1)" : "(-%1)").arg(parts[0]).s();
    return true;
  }
  const char* tmpl = operatorTemplate(op);
  if (!tmpl) {
    setErrorText(error, unsupported);
    return false;
  }
  // A null on the right of == and != asks whether the value is set.
  if ((op == OpEq || op == OpNeq) && isNullLeaf(n->child(1))) {
    if (!evalNeighborsToSql(1, parts, node, error, true, nullptr)) return false;
    out = KivStringRep(op == OpEq ? "(%1 IS NULL)" : "(%1 NOT NULL)").arg(parts[0]).s();
    return true;
  }
  // The by-name rule reaches the left operand only: with x a column, x == 5 becomes (`x` = 5).
  if (!evalNeighborsToSql(2, parts, node, error, leftByName(op), nullptr)) return false;
  out = KivStringRep(tmpl).arg(parts[0], parts[1]).s();
  return true;
}

bool SqlSyntaxProducingEval::leafToSql(KivString& out, const KivEvalNode* node, KivString* error,
                                       bool byName, int* column) const {
  int c = -1;
  KivVariant value;
  // noopNodeValue gives either a column number in c or a value with c left below 0. When it fails,
  // only built-in functions get a reason; other failures leave *error as it was.
  if (!noopNodeValue(node, c, value, byName)) {
    if (node->index >= BuiltinBase && node->index <= BuiltinLast)
      vksql_filter_h::setErrorText(error,
                                   KivString("calls to built-in functions not supported yet"));
    return false;
  }
  if (c < 0) {
    // Written to a local text first, because appendSqlLiteral appends while out is to be replaced,
    // and a failure must leave out alone.
    KivString literal;
    if (!appendSqlLiteral(literal, value, error)) return false;
    out = literal;
    return true;
  }
  // The fields bound the column numbers as the names do.
  if (c >= fields.size() || !session) return false;
  // The field's own database name is written, which may differ from the name the expression used.
  out = session->escapedColumnName(fields[c].sqlName());
  if (column) *column = c;
  return true;
}

bool SqlSyntaxProducingEval::evalNeighborsToSql(int count, KivStringVector& parts,
                                                const URefPointer<KivEvalNode>& node,
                                                KivString* error, bool byName,
                                                int* column) const {
  // Sized up front so that each operand can be written in its place. After a failure the later
  // places are still empty, so parts is of use only when the result is true.
  parts = KivStringVector(count);
  for (int i = 0; i < count; ++i) {
    // A missing operand reads as a null node.
    URefPointer<KivEvalNode> operand =
        i < node->children.size() ? node->children[i] : URefPointer<KivEvalNode>();
    if (!evalNodeToSql(parts.r(i), operand, error, i == 0 && byName, i == 0 ? column : nullptr))
      return false;
  }
  return true;
}

bool SqlSyntaxProducingEval::evalBinaryLogicalOpToSql(const KivString& op, KivString& out,
                                                      const URefPointer<KivEvalNode>& node,
                                                      KivString* error) const {
  // The left side may be a bare column name, the right side any expression. The operator word is
  // set in as it is, which lets NOT REGEXP share this path.
  KivStringVector parts;
  if (!evalNeighborsToSql(2, parts, node, error, true, nullptr)) return false;
  out = KivString("(") + parts[0] + " " + op + " " + parts[1] + ")";
  return true;
}

bool SqlSyntaxProducingEval::evalLikeOpToSql(int opType, bool atStart, bool atEnd,
                                             KivString& out,
                                             const URefPointer<KivEvalNode>& node,
                                             KivString* error) const {
  using namespace vksql_filter_h;
  KivStringVector parts;
  int c = -1;
  // The subject is translated first because its column number decides between the substructure and
  // the text test.
  if (!evalNeighborsToSql(1, parts, node, error, true, &c)) return false;
  const KivEvalNode* second = node->child(1);
  // Only a direct reference to a chemical column counts. A computed subject leaves c at -1 and
  // takes the text test.
  bool chemical = c >= 0 && c < fields.size() && fields[c].type == KV_Chemical;
  if ((opType == OpContains || opType == OpNotContains) && chemical) {
    // A substructure match by the database's molmatch.
    if (!isValueLeaf(second)) return false;
    bool needsQuotes = false;
    bool isBlob = false;
    KivString smarts = variantToSqlString(second->value, needsQuotes, isBlob);
    // A pattern is text; a blob's bytes have no place in a quoted one.
    if (isBlob) {
      setErrorText(error, "a substructure pattern must be a text");
      return false;
    }
    // A match is a non-zero result, so "contains" compares with != 0 and its negation with = 0.
    out = KivStringRep("molmatch(%1,%2,'smarts') %3 0")
              .arg(parts[0], KivString::dressSingleQuote(smarts, true),
                   KivString(opType == OpContains ? "!=" : "="))
              .s();
    return true;
  }
  KivString pattern;
  // Quoting the value's text turns the number 5 into '5'. The literal path of evalNodeToSql would
  // write a bare 5 instead.
  if (isValueLeaf(second)) {
    // The evaluator tests against the value's text.
    pattern = KivString::dressSingleQuote(second->value.toString(), true);
  } else {
    URefPointer<KivEvalNode> operand =
        node->children.size() > 1 ? node->children[1] : URefPointer<KivEvalNode>();
    if (!evalNodeToSql(pattern, operand, error, false, nullptr)) return false;
  }
  bool negate = opType == OpNotContains || opType == OpNotStarts || opType == OpNotEnds;
  out = KivStringRep(textTestTemplate(atStart, atEnd, negate)).arg(parts[0], pattern).s();
  return true;
}

KivString escapedForSqlLike(const KivString& text, bool atStart, bool atEnd, bool quoted) {
  KivString out("");
  if (quoted) out.append('\'');
  if (!atStart) out.append('%');
  for (int i = 0; i < text.length(); ++i) {
    char ch = text[i];
    // For the text 50% with open ends and quoted set, the result is '%50\%%' ESCAPE '\': the outer
    // percent signs match anything, the escaped one only itself.
    if (ch == '%' || ch == '_' || ch == '\\') out.append('\\');
    // Doubled even when quoted is false, so that result still belongs between single quotes
    // supplied by the caller.
    if (ch == '\'') out.append('\'');
    out.append(ch);
  }
  if (!atEnd) out.append('%');
  if (quoted) out += "' ESCAPE '\\'";
  return out;
}

// Both ends are included. The column is inserted as it stands, so the caller must have escaped it
// already.
void addWhereRange(KivString& sql, const KivString& column, int64_t first, int64_t last) {
  sql += KivStringRep(" where %1 >= %2 and %1 <= %3").arg(column).arg(i64toa(first)).arg(i64toa(last)).s();
}

void addWhereClause(KivString& sql, const KivString& column, int start, int count,
                    const NumVector<int>& ids) {
  // start is widened before the addition so that the sum cannot overflow 32 bits. Start 5 and
  // count 10 give the range 5 to 14.
  if (ids.isNull()) {
    addWhereRange(sql, column, start, static_cast<int64_t>(start) + count - 1);
    return;
  }
  sql += KivStringRep(" where %1 in (").arg(column).s();
  // With a list, start is a position in it and not an id: for the ids 7, 9, 12, start 1 and count
  // 5 give (9,12), the end being cut at the list's size.
  if (start >= 0 && start < ids.size()) {
    sql += i64toa(ids[start]);
    long end = static_cast<long>(start) + count;
    for (int i = start + 1; i < end && i < ids.size(); ++i) {
      sql.append(',');
      sql += i64toa(ids[i]);
    }
  }
  sql.append(')');
}

bool appendSqlLiteral(KivString& out, const KivVariant& value, KivString* error) {
  // Tested before anything is appended, which is how out stays unchanged on failure. The text of
  // an infinity or a NaN would not read back as a number.
  if (value.type() == KV_Real && !std::isfinite(value.rawReal())) {
    vksql_filter_h::setErrorText(error, KivStringRep("no SQL literal of the number %1").arg(value.toString()).s());
    return false;
  }
  bool needsQuotes = false;
  bool isBlob = false;
  KivString text = variantToSqlString(value, needsQuotes, isBlob);
  // Hex keeps zero bytes and quotes inside the blob from ending or altering the statement.
  if (isBlob)
    out += KivString("X'") + text.toHex() + "'";
  else
    out += needsQuotes ? KivString::dressSingleQuote(text, true) : text;
  return true;
}

bool VekSql::fulltextQueryConditions(const KivString& table, const KivString& queryTable,
                                     const KivString&, const KivString& pattern, KivString* from,
                                     KivString* where) {
  GVector<SqlIndex> indexes = tableIndexList(table);
  KivStringVector columns;
  // The columns of all full-text indexes of the table are gathered into one match list. Without
  // such an index the result is false and neither output is touched.
  for (int i = 0; i < indexes.size(); ++i)
    if (indexes[i].type == IndexFulltext) columns.append(indexes[i].columns);
  if (columns.isEmpty()) return false;
  // This condition needs no further table, so the from part is cleared.
  if (from) *from = KivString();
  if (where) {
    KivString list;
    // The columns are found through table but prefixed with queryTable, the name the surrounding
    // query uses. The list starts null and is made empty by the call.
    addEscapedColumnList(list, columns, KivString(","), queryTable);
    *where = KivStringRep("match (%1) against (%2)")
                 .arg(list, KivString::dressSingleQuote(pattern, true))
                 .s();
  }
  return true;
}
