// Filter expressions of the table evaluator written as SQL conditions
// (SqlSyntaxProducingEval), and the text builders of conditions: a LIKE
// pattern, and a condition on an id column by list or by range.
#ifndef VKB_SQL_CLIENT_VKSQL_FILTER_H
#define VKB_SQL_CLIENT_VKSQL_FILTER_H

#include <cstdint>

#include "base/eval/kivvariantroweval.h"
#include "base/values/kivpointer.h"
#include "sql/client/vksqlfield.h"  // the fields member

class VekSql;
template <class T> class NumVector;

// An evaluator over the columns of a database table that writes a parsed
// expression as the text of an SQL condition, so that the database
// filters the rows. Column numbers index fields; column references are
// written by the session's escaping of column names.
class SqlSyntaxProducingEval : public KivVariantRowEval {
public:
  // The column types are those of the fields; names are the names the
  // expression uses for the columns.
  SqlSyntaxProducingEval(const URefPointer<VekSql>& session, const SqlFieldVector& fields,
                         const KivStringVector& names);
  ~SqlSyntaxProducingEval() override;

  // The SQL text of a node into out; false with the reason in *error
  // (when given; some failures leave it unchanged). byName lets a bare
  // name leaf name a column; *column (when given) receives the column
  // number of a column reference, else -1.
  bool evalNodeToSql(KivString& out, const URefPointer<KivEvalNode>& node, KivString* error,
                     bool byName, int* column) const;
  // The first count operands of node into parts; byName and column apply
  // to the first one. Stops with false at the first that fails.
  bool evalNeighborsToSql(int count, KivStringVector& parts, const URefPointer<KivEvalNode>& node,
                          KivString* error, bool byName, int* column) const;
  // "(first op second)".
  bool evalBinaryLogicalOpToSql(const KivString& op, KivString& out,
                                const URefPointer<KivEvalNode>& node, KivString* error) const;
  // The text tests ~~, ~^, ~$ and their negations, case-sensitive as the
  // evaluator's; ~~ and !~~ on a chemical column are a substructure match.
  bool evalLikeOpToSql(int opType, bool atStart, bool atEnd, KivString& out,
                       const URefPointer<KivEvalNode>& node, KivString* error) const;

  URefPointer<VekSql> session;
  SqlFieldVector fields;

private:
  bool leafToSql(KivString& out, const KivEvalNode* node, KivString* error, bool byName,
                 int* column) const;
};

// Appends value as an SQL literal: NULL, an Int in decimal, a Real that
// reads back the same, a String's or Regexp's text between single quotes
// with inner quotes doubled, any other value as X'..' over the upper-case
// hex of its blob. A real that is not finite has no literal: false, out
// unchanged, the reason in *error when given.
bool appendSqlLiteral(KivString& out, const KivVariant& value, KivString* error = nullptr);

// A LIKE pattern of text: "%" before it unless atStart, "%" after it
// unless atEnd, "%", "_" and the backslash escaped by a backslash and a
// single quote doubled. quoted: between single quotes and followed by
// " ESCAPE '\'", which the backslashes need to act on SQLite.
KivString escapedForSqlLike(const KivString& text, bool atStart, bool atEnd, bool quoted);

// Appends to sql the condition on column: without a list (ids null) the
// range start to start + count - 1, else the ids from index start, at most
// count of them, as an in-list; an empty in-list when the list has no
// element at start.
void addWhereClause(KivString& sql, const KivString& column, int start, int count,
                    const NumVector<int>& ids);
// Appends to sql the condition on column of the ids first to last, which
// may lie beyond 32 bits.
void addWhereRange(KivString& sql, const KivString& column, int64_t first, int64_t last);

#endif
