// The SQLite session's catalogue and DDL slots: escaped table names, table
// existence and lists from sqlite_master, a table's columns and indexes
// from the table_info, index_list and index_info pragmas, plain and
// full-text indexes, copies of a table's structure, and the schema queries
// an SQLite file does not answer.
#include <sqlite3.h>

#include "base/values/kivstringrep.h"
#include "base/values/kivmap.h"
#include "base/values/kivvariant.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"
#include "sql/client/vksqlfield.h"
#include "sql/client/vksqlschema.h"

namespace {

// A pragma's result: its column names and rows; ok false when it could
// not be run.
struct PragmaResult {
  bool ok = false;
  KivStringVector names;
  GVector<KivVariantVector> rows;
  int column(const char* name) const {
    for (int i = 0; i < names.size(); ++i)
      if (names[i] == name) return i;
    return -1;
  }
};

PragmaResult pragmaRows(VekSqlite* session, const KivString& text) {
  PragmaResult r;
  r.names = KivStringVector(0);
  r.rows = GVector<KivVariantVector>(0);
  sqlite3_stmt* st = nullptr;
  if (!session->prepareQuery(text, &st)) return r;
  const int n = sqlite3_column_count(st);
  for (int i = 0; i < n; ++i) r.names.append(KivString(sqlite3_column_name(st, i)));
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    KivVariantVector row(n);
    for (int i = 0; i < n; ++i) {
      switch (sqlite3_column_type(st, i)) {
        // The row's value stays as it was constructed; cell later gives a null string for a value
        // of type KV_Null.
        case SQLITE_NULL:
          break;
        case SQLITE_INTEGER:
          // Integers keep their type, for cellInt to read flags such as pk, notnull and unique.
          row.r(i) = KivVariant(static_cast<int64_t>(sqlite3_column_int64(st, i)));
          break;
        default:
        {
          // The text first, then its length: the order SQLite asks for.
          const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
          // The byte count is passed along, so a zero byte inside the value does not end it. Reals
          // and blobs take this path too and arrive as text.
          row.r(i) = KivVariant(KivString(text, sqlite3_column_bytes(st, i)));
        }
          break;
      }
    }
    r.rows.append(row);
  }
  // The loop ends on any code but a row, and SQLITE_DONE alone means the result is whole. The
  // error is reported before the finalize, while the failed step is still the latest call on the
  // connection.
  if (rc != SQLITE_DONE) {
    session->sqlError();
    sqlite3_finalize(st);
    return r;
  }
  r.ok = session->finalizeQuery(st);
  return r;
}

// Null stands for a missing column, a short row and an SQL null alike, and stays distinct from an
// empty text. describeTable relies on this to tell a column without a default.
KivString cell(const KivVariantVector& row, int c) {
  return c >= 0 && c < row.size() && row[c].type() != KV_Null ? row[c].toString() : KivString();
}

int64_t cellInt(const KivVariantVector& row, int c) { return c >= 0 && c < row.size() ? row[c].toInt() : 0; }

// The value type of a declared column type.
KivVariantType declaredType(const KivString& declared) {
  // The tests run from top to bottom and the first match decides, so their order matters. Null
  // means no type was read, while an empty text, as table_info gives for a column declared without
  // a type, gets as far as the isEmpty test and yields KV_Null.
  if (declared.isNull()) return KV_String;
  const KivString t = declared.asUpper();
  // INT counts anywhere in the name, so "BIGINT" and "TINYINT(1)" are integers. CHAR must be the
  // whole name: "CHAR(20)" matches no rule and ends as a string at the last return.
  if (t == "INTEGER" || t == "CHAR" || t.index("INT") >= 0) return KV_Int;
  if (t == "REAL" || t.startsWith("DOUBLE") || t.startsWith("FLOAT")) return KV_Real;
  if (t == "NULL") return KV_Null;
  if (t.endsWith("TEXT") || t.startsWith("VARCHAR")) return KV_String;
  // KV_Variant marks the type as open; describeTable then looks for a recorded kind.
  if (t.endsWith("BLOB") || t.startsWith("BINARY") || t.startsWith("VARBINARY") || t.endsWith(" BINARY"))
    return KV_Variant;
  if (t.isEmpty()) return KV_Null;
  // Names that no rule knows, such as "DATE" or "NUMERIC(10,2)", are handled as strings.
  return KV_String;
}

}  // namespace

KivString VekSqlite::escapedTableName(const KivString& name) const {
  // The last part of a dotted name is what gets escaped: "main.orders" becomes the escaped
  // "orders". A caller that needs the schema writes it in front of the result.
  return VekSql::escapedTableName(name.field(-1, '.'));
}

// False covers both a missing table and a query that failed. Virtual tables are also stored with
// type 'table', which is how hasFulltextIndex finds its index. Views do not count, nor do
// temporary tables, which are listed in a schema table of their own.
bool VekSqlite::tableExists(const KivString& name) {
  int64_t n = 0;
  return simpleIntQuery("select count(*) from " + escapedTableName("sqlite_master") +
                            " where type='table' and name=" + sqlConstant(name.field(-1, '.')),
                        &n) &&
         n == 1;
}

// The argument is ignored. In LIKE an underscore matches any character, so it is escaped to
// exclude just the names that begin with "sqlite_". Full-text tables and the shadow tables fts3
// keeps for them are in the list.
KivStringVector VekSqlite::tableList(const KivString&) {
  return simpleVectorQuery("select name from " + escapedTableName("sqlite_master") +
                               " where type='table' and name not like 'sqlite\\_%' escape '\\'",
                           0);
}

// The index is recognised by its name alone, the one createIndex gives when the index has none:
// "orders" is looked up as "orders_fullts".
bool VekSqlite::hasFulltextIndex(const KivString& table) { return tableExists(table + "_fullts"); }

bool VekSqlite::fulltextQueryConditions(const KivString& table, const KivString& queryTable,
                                        const KivString& idColumn, const KivString& pattern, KivString* from,
                                        KivString* where) {
  // Without an index neither output is touched, so the caller must check the result before using
  // them. Either pointer may be null.
  if (!hasFulltextIndex(table)) return false;
  const KivString join = escapedTableName(table + "_fullts");
  // Just the full-text table is named here; the caller's query supplies queryTable itself, and the
  // condition below joins the two. For table docs queried as d with id column id, and escaping
  // aside, it reads (d.id=docs_fullts.docid) and (docs_fullts match 'word'). With the table's name
  // left of match, all indexed columns are searched.
  if (from) *from = join;
  if (where)
    *where = KivStringRep("(%1.%2=%3.docid) and (%3 match %4)")
                 .arg(escapedTableName(queryTable), escapedColumnName(idColumn), join,
                      KivString::dressSingleQuote(pattern, true))
                 .s();
  return true;
}

// The bits of request choose what is filled in: 1 the name, 2 the value type, 4 the declared type,
// 8 the default and the not-null flag, 32 the key flags. The key position is reported whatever the
// bits are.
SqlFieldVector VekSqlite::describeTable(const KivString& table, unsigned request, int* keyPosition) {
  if (keyPosition) *keyPosition = -1;
  PragmaResult r = pragmaRows(this, "pragma table_info(" + escapedTableName(table) + ")");
  const int name = r.column("name"), type = r.column("type"), notnull = r.column("notnull"),
            dflt = r.column("dflt_value"), pk = r.column("pk");
  // table_info answers an unknown table with no rows rather than an error, so an empty result
  // counts as a failure here.
  if (!r.ok || name < 0 || type < 0 || notnull < 0 || dflt < 0 || pk < 0 || r.rows.isEmpty()) return SqlFieldVector();
  const int n = r.rows.size();
  // A column the declared type leaves open (a blob) takes the kind the
  // database recorded for it, read when the first such column turns up.
  KivMap<KivString, KivVariantType> recorded;
  // Set after the first read even if nothing was recorded, so a table with several blobs asks
  // once.
  bool kindsRead = false;
  SqlFieldVector fields(n);
  for (int i = 0; i < n; ++i) {
    const KivVariantVector& row = r.rows[i];
    SqlField& f = fields.r(i);
    // The default is converted to the column's kind, so bit 8 needs the kind as much as bit 2
    // does. With neither set it stays KV_Null and the recorded types are not read.
    KivVariantType kind = (request & (2 | 8)) ? declaredType(cell(row, type)) : KV_Null;
    if (kind == KV_Variant && !kindsRead) {
      recorded = getDravexColumnTypes(table);
      kindsRead = true;
    }
    // A column without a recorded kind keeps KV_Variant.
    if (kind == KV_Variant && recorded.contains(cell(row, name))) kind = recorded.find(cell(row, name)).value();
    // pk is 0 outside the key and otherwise the column's place in it counted from 1, so every
    // column of a composite key passes.
    const bool isKey = cellInt(row, pk) > 0;
    if (request & 1) f.name = cell(row, name);
    if (request & 2) f.type = kind;
    if (request & 4) f.sqlType = cell(row, type);
    if (request & 8) {
      if (!cell(row, dflt).isNull()) f.defaultValue = KivVariant(cell(row, dflt)).convertTo(kind);
      if (cellInt(row, notnull) == 1)
        f.flags |= FIELD_NOT_NULL;
      else
        f.flags &= ~FIELD_NOT_NULL;
    }
    if (request & 32) {
      if (isKey)
        f.flags |= FIELD_PKEY | FIELD_AUTOINC;
      else
        f.flags &= ~(FIELD_PKEY | FIELD_AUTOINC);
    }
    // The first key column in table order wins, not the first in the key: for columns (a,b) with
    // primary key (b,a) the position is 0.
    if (isKey && keyPosition && *keyPosition < 0) *keyPosition = i;
  }
  return fields;
}

GVector<SqlIndex> VekSqlite::tableIndexList(const KivString& table) {
  PragmaResult list = pragmaRows(this, "pragma index_list(" + escapedTableName(table) + ")");
  if (!list.ok) return GVector<SqlIndex>();
  const int name = list.column("name"), unique = list.column("unique");
  if (!list.rows.isEmpty() && (name < 0 || unique < 0)) return GVector<SqlIndex>();
  GVector<SqlIndex> indexes(0);
  for (int i = 0; i < list.rows.size(); ++i) {
    const KivString index = cell(list.rows[i], name);
    PragmaResult info = pragmaRows(this, "pragma index_info(" + escapedTableName(index) + ")");
    const int column = info.column("name");
    if (!info.ok || info.column("seqno") < 0 || info.column("cid") < 0 || column < 0) return GVector<SqlIndex>();
    KivStringVector columns(0);
    // An indexed expression has no column name; it adds a null string, which keeps the later
    // columns at their places.
    for (int k = 0; k < info.rows.size(); ++k) columns.append(cell(info.rows[k], column));
    indexes.append(SqlIndex(cellInt(list.rows[i], unique) == 1 ? IndexUnique : IndexPlain, table, columns, index));
  }
  const KivString fulltext = table + "_fullts";
  // The full-text index is a table of its own, so index_list does not report it; it is looked up
  // by name and added last.
  if (tableExists(fulltext)) indexes.append(SqlIndex(IndexFulltext, table, tableColumnList(fulltext), fulltext));
  return indexes;
}

// A full-text index is a virtual table of the indexed columns whose row id
// is the base row's key, kept in step by three triggers.
bool VekSqlite::createIndex(const SqlIndex& index) {
  if (index.type != IndexFulltext) return VekSql::createIndex(index);
  const KivString key = tablePrimaryKey(index.table);
  // The key's value becomes the docid that ties each full-text row to its base row; without a key
  // there is nothing to join on.
  if (key.isNull())
    return dravexError("unable to create fulltext search index for a table without a primary key");
  const KivString f = index.name.isEmpty() ? index.table + "_fullts" : index.name;
  const KivString ef = escapedTableName(f), et = escapedTableName(index.table);
  const KivString c = declaredColumnList(index.columns, ",");
  const KivString k = declaredColumnName(key);
  // Becomes the set list of the update trigger: columns title and body give
  // title=new.title,body=new.body.
  KivString assign("");
  for (int i = 0; i < index.columns.size(); ++i) {
    const KivString col = declaredColumnName(index.columns[i]);
    assign += (i ? "," : "") + col + "=new." + col;
  }
  // The virtual table comes first because the copy and the triggers write to it. The copy then
  // takes in the rows already present. The insert trigger must be an after trigger: it selects the
  // new row back from the base table by its key. The first failing statement ends the chain, and
  // nothing here undoes the ones before it.
  return execQuery("create virtual table " + ef + " using fts3 (" + c + ")") &&
         execQuery("insert into " + ef + " (docid," + c + ") select " + k + " as docid, " + c + " from " + et) &&
         execQuery("create trigger " + escapedTriggerName(f + "_tginsert") + " after insert on " + et +
                   " for each row begin insert into " + ef + " (docid," + c + ") select " + k + " as docid, " + c +
                   " from " + et + " where " + k + "=new." + k + "; end") &&
         execQuery("create trigger " + escapedTriggerName(f + "_tgupdate") + " update of " + c + " on " + et +
                   " for each row begin update " + ef + " set " + assign + " where docid=new." + k + "; end") &&
         execQuery("create trigger " + escapedTriggerName(f + "_tgdelete") + " delete on " + et +
                   " for each row begin delete from " + ef + " where docid=old." + k + "; end");
}

// SQLite names no table in "drop index": the base's "drop index x on t"
// would always fail here.
bool VekSqlite::dropIndex(const SqlIndex& index) {
  if (index.type != IndexFulltext) return execQuery("drop index " + escapedIndexName(index.name));
  return execQuery("drop table " + escapedTableName(index.name));
}

// Builds the new table from the column descriptions of the old one. No rows are copied, and the
// index list passed on is empty. A source that cannot be described gives false before anything is
// created.
bool VekSqlite::createTableLike(const KivString& table, const KivString& like, SqlCreateMode mode) {
  SqlFieldVector fields = describeTable(like, 0xffff, nullptr);
  if (fields.isEmpty()) return false;
  return createTable(table, fields, mode, nullptr, GVector<SqlIndex>());
}

// ---- what an SQLite file does not answer

KivString VekSqlite::column2datatype(const SqlColumn&) const { throw Virova_ri::NotImplemented(4240); }
// The slots from here on throw instead of returning an empty value, so a caller cannot mistake an
// unsupported question for an answer of none.
int VekSqlite::table2privilege(const KivString&, const KivString&, int) { throw Virova_ri::NotImplemented(4142); }
KivString VekSqlite::analyzeTableQuery(const KivString&, const KivString&) const {
  throw Virova_ri::NotImplemented(4151);
}
SqlField VekSqlite::describeColumn(const KivString&, const KivString&) { throw Virova_ri::NotImplemented(4241); }
KivStringVector VekSqlite::getUpdatableColumns(const KivString&, const KivString&) {
  throw Virova_ri::NotImplemented(4977);
}
URefPointer<VekSqlQuery> VekSqlite::tablesQuery(bool) { throw Virova_ri::NotImplemented(4141); }
URefPointer<VekSqlQuery> VekSqlite::viewsQuery() { throw Virova_ri::NotImplemented(5084); }
URefPointer<VekSqlQuery> VekSqlite::tableCommentQuery() { throw Virova_ri::NotImplemented(4143); }
URefPointer<VekSqlQuery> VekSqlite::columnCommentQuery() { throw Virova_ri::NotImplemented(4145); }
URefPointer<VekSqlQuery> VekSqlite::primaryKeyQuery() { throw Virova_ri::NotImplemented(4146); }
URefPointer<VekSqlQuery> VekSqlite::alternateKeyQuery() { throw Virova_ri::NotImplemented(4183); }
URefPointer<VekSqlQuery> VekSqlite::foreignKeyFromQuery() { throw Virova_ri::NotImplemented(4148); }
URefPointer<VekSqlQuery> VekSqlite::foreignKeyToQuery() { throw Virova_ri::NotImplemented(4149); }
URefPointer<VekSqlQuery> VekSqlite::indexExistsQuery() { throw Virova_ri::NotImplemented(4150); }
URefPointer<VekSqlQuery> VekSqlite::indexQuery() { throw Virova_ri::NotImplemented(4993); }
URefPointer<VekSqlQuery> VekSqlite::constraintExistsQuery() { throw Virova_ri::NotImplemented(4789); }
