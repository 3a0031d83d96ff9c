// The session's names and definitions: escaping and quoting of table,
// column and index names, catalogue and qualified names, index names, the
// SQL type and column declarations, and the CREATE, ALTER and DROP texts
// of tables, indexes and foreign keys.
#include <cstdio>

#include "base/values/kivvariant.h"
#include "sql/client/sqlplatform.h"
#include "sql/client/sqlstatement.h"  // TempObjects
#include "sql/client/vksql.h"
#include "sql/client/vksql_filter.h"  // appendSqlLiteral
#include "sql/client/vksqlfield.h"
#include "sql/client/vksqlquery.h"
#include "sql/client/vksqlschema.h"

namespace {

// The name between backticks, a backtick inside it written twice.
KivString backticked(const KivString& name) {
  KivString s("`");
  const char* p = name.c_str();
  for (int i = 0, n = name.length(); i < n; ++i) {
    // A backtick in the name would otherwise close the quotes early: a`b becomes `a``b`.
    if (p[i] == '`') s.append('`');
    s.append(p[i]);
  }
  return s.append('`');
}

}  // namespace

// ---- escaping and quoting

KivString VekSql::escapedTableName(const KivString& name) const {
  // The parts are counted from the end, so main.t gives the schema main and the table t, while a
  // bare t gives an empty schema. Each part is quoted on its own, `main`.`t`, because one pair of
  // backticks around the whole would name a single table with a dot in its name.
  KivString schema = name.field(-2, '.');
  KivString table = name.field(-1, '.');
  if (!schema.isEmpty()) return backticked(schema) + "." + backticked(table);
  return backticked(table);
}

// A star passes through bare so that it can stand for all columns in a select list. A column that
// is really called * has to go through declaredColumnName.
KivString VekSql::escapedColumnName(const KivString& name) const {
  if (name == "*") return name;
  return backticked(name);
}

KivString VekSql::escapedIndexName(const KivString& name) const { return backticked(name); }
KivString VekSql::escapedTriggerName(const KivString& name) const { return escapedIndexName(name); }
KivString VekSql::escapedBackslah(const KivString& text) const { return text; }
KivString VekSql::castToBinary(const KivString& expression) const { return expression; }

// Uses the platform's quote character, whereas the escaped names always use backticks. A null name
// is treated as empty, so the result is a pair of quotes and never null.
KivString VekSql::quoted(const KivString& name) const {
  const char q = platform->quoteChar;
  KivString s(name.isNull() ? KivString("") : name);
  // Inner quotes are replaced before the outer ones are added, or the outer ones would be replaced
  // as well.
  s.replace(q, SqlPlatform::metaquoteReplacement);
  return KivString(1, q) + s + q;
}

KivString VekSql::sqlConstant(const KivString& text) {
  return KivString::dressSingleQuote(text, true);
}

// Without parens an empty list gives a null text; with parens it gives "()". Each name goes
// through quoted, so this belongs with the dbSchemaTableName texts rather than with the backticked
// ones.
KivString VekSql::vec2names(const KivStringVector& names, bool parens) const {
  if (names.isEmpty() && !parens) return KivString();
  KivString s(parens ? "(" : "");
  for (int i = 0; i < names.size(); ++i) {
    if (i) s += ",";
    s += quoted(names[i]);
  }
  if (parens) s += ")";
  return s;
}

KivString VekSql::addEscapedColumnList(KivString& out, const KivStringVector& columns, const KivString& separator,
                                       const KivString& table) const {
  if (out.isNull()) out = KivString("");
  KivString prefix = table.isEmpty() ? KivString("") : escapedTableName(table) + ".";
  for (int i = 0; i < columns.size(); ++i) {
    if (i) out += separator;
    out += prefix;
    out += escapedColumnName(columns[i]);
  }
  return out;
}

KivString VekSql::escapedColumnList(const KivStringVector& columns, const KivString& separator,
                                    const KivString& table) const {
  KivString out("");
  return addEscapedColumnList(out, columns, separator, table);
}

// In a declaration * is a column name like any other and must be quoted; escapedColumnName would
// leave it bare.
KivString VekSql::declaredColumnName(const KivString& name) const {
  return name == "*" ? backticked(name) : escapedColumnName(name);
}

KivString VekSql::declaredColumnList(const KivStringVector& columns, const KivString& separator) const {
  KivString out("");
  for (int i = 0; i < columns.size(); ++i) {
    if (i) out += separator;
    out += declaredColumnName(columns[i]);
  }
  return out;
}

// ---- catalogue and qualified names

KivString VekSql::dbTableName(const KivString& name, bool quote) const {
  // Lower-casing comes before the quoting, so where names ignore case two spellings of one name
  // end up as the same quoted text.
  KivString s = caseInsensitiveNames ? name.asLower() : name;
  return quote ? quoted(s) : s;
}

// Both parts are written even when one is empty, unlike escapedTableName, which leaves out an
// empty schema. Callers therefore need to have a schema at hand.
KivString VekSql::dbSchemaTableName(const KivString& schema, const KivString& table) const {
  return dbTableName(schema, true) + "." + dbTableName(table, true);
}

// Joins only when both parts are present: an empty table gives back the empty table, not a schema
// with a trailing dot.
KivString sqlFullTableName(const KivString& schema, const KivString& table) {
  if (!schema.isEmpty() && !table.isEmpty()) return schema + "." + table;
  return table;
}

KivString VekSql::ensureFullTableName(const KivString& name) const {
  if (!name.field(-2, '.').isEmpty()) return name;
  return sqlFullTableName(connectParams.database, name);
}

// Any dot at all counts as qualified here, while ensureFullTableName asks for a part with text
// before the last dot. Only names without a dot get the connected database put in front.
KivString VekSql::makeFullTableName(const KivString& name) const {
  if (name.index('.') >= 0) return name;
  return ensureFullTableName(name);
}

KivString VekSql::defaultSchemaName() const {
  if (databaseType == 1) return connectParams.database;
  if (databaseType == 2) return connectParams.user;
  return KivString();
}

// Gives the name createIndex uses when the index has none. Table main.t with the column id gives
// i_main.tid and, after the replacement, i_main_tid. Several columns are joined by underscores and
// cut to 20 characters, so column lists of one table that agree in those characters get the same
// name and need explicit ones.
KivString VekSql::makeIndexName(const KivString& table, const KivStringVector& columns) {
  KivString s = "i_" + (table.isNull() ? KivString("") : table);
  if (columns.size() == 1)
    s += columns[0];
  else
    s += columns.join("_").mid(0, 20);
  // Runs last so that dots from the table and from the columns are both replaced; a dot left in
  // would read as a schema separator in names that are split by field.
  s.replace('.', '_');
  return s;
}

void VekSql::setQuerySqlName(VekSqlQuery& query, const KivString& name, int position) const {
  // Bound-parameter queries take the name as a text value; the others get
  // it written into their statement.
  // A null name (the schema of a file database) is the empty text.
  const KivString text = name.isNull() ? KivString("") : name;
  bool bound = query.bindParameters ? query.bindField(position, KivVariant(text))
                                    : query.statement.bindNonPrepared(position, text);
  // A refused name stops the work here, before the query can run with that position unset.
  if (!bound) throw VekSqlError(0, "Cannot bind the name " + KivString::dress(text.c_str(), true), KivString());
}

// ---- declarations

KivString VekSql::sqlTypeDeclaration(KivVariantType type, int size, unsigned flags, bool* canDefault) const {
  // Tells the caller whether a default clause may follow the type. The unbounded text and the blob
  // types clear it, and sqlFieldDeclaration then leaves the default out.
  bool can = true;
  KivString s;
  const KivString n = itoa(size);
  switch (type) {
    case KV_Null:
      s = "NULL";
      break;
    case KV_String:
      // Size 0 means no length limit. Otherwise size 20 gives VARCHAR(20), or CHAR(20) with
      // FIELD_FIXED. The field declarations in this file pass flags 0 and so get the
      // variable-length forms.
      if (size == 0) {
        s = "MEDIUMTEXT";
        can = false;
      } else {
        s = ((flags & FIELD_FIXED) ? "CHAR(" : "VARCHAR(") + n + ")";
      }
      break;
    case KV_Int:
      s = "INTEGER";
      break;
    case KV_Real:
      s = "DOUBLE PRECISION";
      break;
    case KV_LVector:
      // Unlike the group of types below, this one takes FIELD_FIXED_BINARY as well as FIELD_FIXED
      // as a request for fixed length.
      can = false;
      if (size == 0)
        s = "MEDIUMBLOB";
      else
        s = ((flags & (FIELD_FIXED | FIELD_FIXED_BINARY)) ? "BINARY(" : "VARBINARY(") + n + ")";
      break;
    // These values are stored as bytes, so they share the blob declarations and take no default.
    case KV_Chemical:
    case KV_Reaction:
    case KV_Sequence:
    case KV_SVector:
    case KV_IVector:
    case KV_RVector:
    case KV_SparseIVector:
    case KV_SparseRVector:
    case KV_IMatrix:
    case KV_RMatrix:
    case KV_Variant:
    case KV_Molob:
    case KV_Image:
      can = false;
      if (size == 0)
        s = "MEDIUMBLOB";
      else
        s = ((flags & FIELD_FIXED) ? "BINARY(" : "VARBINARY(") + n + ")";
      break;
    case KV_Regexp:
      s = "TEXT";
      break;
    case KV_Logical:
      s = "BOOLEAN";
      break;
    case KV_Type:
    case KV_Color:
      s = "VARCHAR(80)";
      break;
    case KV_Date:
      s = "DATE";
      break;
    // A type without a case is not an error here: the text stays null and canDefault still reports
    // true.
    default:
      break;
  }
  if (canDefault) *canDefault = can;
  return s;
}

// Builds name, type and then the constraints in a fixed order. An INTEGER field id with the
// primary key and auto-increment flags becomes `id` INTEGER primary key, followed by the session's
// auto-increment words if it has any.
KivString VekSql::sqlFieldDeclaration(const SqlField& field) {
  bool canDefault = true;
  KivString s =
      declaredColumnName(field.sqlName()) + " " + sqlTypeDeclaration(field.type, field.length, 0, &canDefault);
  if (field.flags & FIELD_PKEY) s += " primary key";
  if (field.flags & FIELD_AUTOINC) {
    KivString autoinc = autoIncrementDeclaration();
    if (!autoinc.isEmpty()) s += " " + autoinc;
  }
  // The primary key clause stands in for not null, so a key column does not get both.
  if ((field.flags & FIELD_NOT_NULL) && !(field.flags & FIELD_PKEY)) s += " not null";
  if (field.flags & FIELD_UNIQUE) s += " unique";
  if ((field.flags & FIELD_BINARY) && databaseType == 1) s += " binary";
  // An auto-increment column takes its value from the database, so a default is left out even if
  // the field carries one. A null default value likewise means no clause.
  if (canDefault && field.defaultValue.type() != KV_Null && !(field.flags & FIELD_AUTOINC)) {
    // A blob as X'..' (its bytes may hold a zero byte, which would end
    // the text); a real that is not finite has no literal, so no default.
    KivString value("");
    if (appendSqlLiteral(value, field.defaultValue)) s += " default " + value;
  }
  return s;
}

// Empty and null differ here: a plain index gives the empty text, an unknown type gives null, and
// createIndex refuses the null.
KivString VekSql::indexDeclaration(SqlIndexType type) const {
  switch (type) {
    case IndexPlain:
      return "";
    case IndexUnique:
      return "unique";
    case IndexFulltext:
      return "fulltext";
    default:
      return KivString();
  }
}

KivString VekSql::createTableExtraDeclaration(const SqlTableHints*) const { return KivString(); }

// tableCreateQuery asks for this once per column, so on a session where this body is in force no
// such text can be built, and the exception passes through its cleanup.
KivString VekSql::column2datatype(const SqlColumn&) const { throw Virova_ri::NotImplemented(4240); }

// ---- tables

KivString VekSql::tableCreateQuery(const KivString& schema, const KivString& table, const GVector<SqlColumn>& columns,
                                   bool options, bool temporary) {
  // Checked before the temporary name is registered, so that this failure has nothing to undo.
  if (columns.isEmpty()) throw VekSql::Error(4176, "Table " + schema + "." + table + " has no columns", this);
  // insert both tests and claims the name: false means it is already taken. The claim is made
  // before the text is built, which is why a later failure has to erase it. On success the name
  // stays claimed although no statement has run yet.
  if (temporary && !TempObjects::insert(schema, table))
    throw VekSql::Error(4220, "temporary table " + schema + "." + table + " already exists", this);
  KivString s = KivString("create ") + (temporary ? "temporary " : "") + "table " + dbSchemaTableName(schema, table) +
                " (\n";
  try {
    for (int i = 0; i < columns.size(); ++i) {
      const SqlColumn& c = columns[i];
      // The first column line starts with a space and the later ones with a comma, which puts
      // separators between columns only.
      s += i ? "," : " ";
      s += quoted(c.name) + " " + column2datatype(c) + (c.nullable ? " " : " not null") + "\n";
    }
  } catch (...) {
    // No table comes of it: the name is free again.
    if (temporary) TempObjects::erase(schema, table);
    throw;
  }
  return s + ") " + tablePerformanceOptions(options);
}

bool VekSql::createTable(const KivString& table, const SqlFieldVector& fields, SqlCreateMode mode,
                         const SqlTableHints* hints, const GVector<SqlIndex>& indexes) {
  KivString s = KivString("create table ") + ((mode & 1) ? "if not exists " : "") + escapedTableName(table) + " ( ";
  for (int i = 0; i < fields.size(); ++i) {
    if (i) s += ", ";
    s += sqlFieldDeclaration(fields[i]);
  }
  if (!indexes.isEmpty()) {
    // With indexes asked for, a table without fields is refused before any statement is sent.
    if (fields.isEmpty()) return false;
    for (int i = 0; i < indexes.size(); ++i) {
      const SqlIndex& x = indexes[i];
      // Only unique indexes can be written into the table as constraints. Plain and full-text ones
      // are skipped without notice and need createIndex afterwards. A unique index over a and b
      // adds ", unique (`a`,`b`)".
      if (x.type != IndexUnique) continue;
      s += ", unique (";
      s += declaredColumnList(x.columns, ",") + ")";
    }
  }
  s += " )";
  KivString extra = createTableExtraDeclaration(hints);
  if (!extra.isEmpty()) s += " " + extra;
  return execQuery(s);
}

bool VekSql::createTableLike(const KivString& table, const KivString& like, SqlCreateMode mode) {
  return execQuery(KivString("create table") + ((mode & 1) ? " if not exists" : "") + " " + escapedTableName(table) +
                   " like " + escapedTableName(like));
}

// Sends one statement per field and stops at the first failure, so columns added before it are not
// taken back here. Only name and type are passed on: flags and defaults of the fields have no
// effect.
bool VekSql::addColumnsToTable(const KivString& table, const SqlFieldVector& fields) {
  for (int i = 0; i < fields.size(); ++i) {
    const SqlField& f = fields[i];
    if (!execQuery("alter table " + escapedTableName(table) + " add column " + declaredColumnName(f.sqlName()) + " " +
                   sqlTypeDeclaration(f.type, f.length, 0, nullptr)))
      return false;
  }
  return true;
}

// The order matters: the catalogue rows of the table are deleted only once the drop has succeeded,
// so a failed drop keeps its column and constraint rows.
bool VekSql::dropTable(const KivString& table, SqlDropMode mode) {
  return execQuery(KivString("drop table") + ((mode & 1) ? " if exists" : "") + " " + escapedTableName(table)) &&
         deleteDravexColumnsOfTable(table) && deleteDravexConstraintsOfTable(table);
}

// The catalogue rows naming the old table (navigation views, column kinds,
// unique constraints) follow the rename, the names bound; their updates
// are not checked.
bool VekSql::renameTable(const KivString& from, const KivString& to) {
  // A new name without a schema stays in the old one: renaming main.a to b gives main.b.
  KivString schema = to.field(-2, '.');
  if (schema.isEmpty()) schema = from.field(-2, '.');
  // Never null: a missing part is the empty name.
  auto part = [](const KivString& name, int field) {
    const KivString p = name.field(field, '.');
    return KivVariant(p.isNull() ? KivString("") : p);
  };
  const KivString oldSchema = from.field(-2, '.');
  const KivString newBare = to.field(-1, '.');
  // The rename goes first; if it fails, the catalogue rows still match the table that exists.
  if (!execQuery("alter table " + escapedTableName(from) + " rename to " +
                 escapedTableName(sqlFullTableName(schema, newBare))))
    return false;
  const KivString views = sqlFullTableName(oldSchema, "DRAVEX_VIEWS");
  // The catalogue tables are optional, so each is looked for before it is updated.
  if (tableExists(views))
    runBound("update " + escapedTableName(views) + " set table_name=?1 where schema_name=?2 and table_name=?3",
             sqlValues({part(to, -1), part(from, -2), part(from, -1)}), nullptr, false);
  // These two tables are matched by the bare table name alone, whereas the views above are matched
  // by schema and table.
  const char* const kinds[] = {"DRAVEX_COLUMNS", "DRAVEX_CONSTRAINTS"};
  for (const char* kind : kinds) {
    const KivString meta = sqlFullTableName(oldSchema, kind);
    if (tableExists(meta))
      runBound("update " + escapedTableName(meta) + " set table_name=?1 where table_name=?2",
               sqlValues({part(to, -1), part(from, -1)}), nullptr, false);
  }
  return true;
}

// ---- indexes

KivString VekSql::indexCreateQuery(const KivString& schema, const KivString& table, const KivStringVector& columns,
                                   bool unique, const KivString& name) const {
  if (columns.isEmpty())
    throw VekSqlError(4180, "Table " + schema + "." + table + ": empty index " + name, KivString());
  return KivString("create ") + (unique ? "unique " : "") + "index " + dbTableName(name, true) + " on " +
         dbSchemaTableName(schema, table) + " " + vec2names(columns, true);
}

bool VekSql::createIndex(const SqlIndex& index) {
  KivString declaration = indexDeclaration(index.type);
  // Null marks a type that cannot be declared. An empty declaration is a plain index and goes on
  // without the extra space.
  if (declaration.isNull()) return false;
  if (!declaration.isEmpty()) declaration += " ";
  KivString name = index.name.isEmpty() ? makeIndexName(index.table, index.columns) : index.name;
  KivString s = "create " + declaration + "index " + escapedIndexName(name) + " on " + escapedTableName(index.table) +
                " (";
  return execQuery(s + declaredColumnList(index.columns, ",") + ")");
}

// The name is used as given. For an index created without one, the caller has to supply the name
// that makeIndexName produced.
bool VekSql::dropIndex(const SqlIndex& index) {
  return execQuery("drop index " + escapedIndexName(index.name) + " on " + escapedTableName(index.table));
}

// The index is addressed by schema and name alone, so the table is not needed.
KivString VekSql::indexDropQuery(const KivString& schema, const KivString&, const KivString& name) const {
  return "drop index " + dbSchemaTableName(schema, name);
}

// ---- foreign keys

bool SqlForeignKey::operator==(const SqlForeignKey& o) const {
  // Column lists are compared by position: (a,b) and (b,a) are different keys, since each column
  // is paired with the referenced one at the same place.
  auto same = [](const KivStringVector& a, const KivStringVector& b) {
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i)
      if (!(a[i] == b[i])) return false;
    return true;
  };
  // A key without a name and one with an empty name are kept apart, so nullness is compared before
  // the text.
  if (name.isNull() != o.name.isNull() || !(name == o.name)) return false;
  return onDelete == o.onDelete && schema == o.schema && table == o.table && same(columns, o.columns) &&
         refSchema == o.refSchema && refTable == o.refTable && same(refColumns, o.refColumns);
}

KivString VekSql::foreignKeyCreateQuery(const SqlForeignKey& key) const {
  const KivString prefix = "Table " + key.schema + "." + key.table + ": ";
  if (key.columns.isEmpty()) throw VekSqlError(4177, prefix + "empty foreign key " + key.name, KivString());
  // Columns and referenced columns pair up by position, so their counts must agree. An empty key
  // has been reported above and does not reach this test.
  if (key.refColumns.isNull() || key.refColumns.size() != key.columns.size())
    throw VekSqlError(4178, prefix + "foreign key column number is different from primary key column number",
                      KivString());
  KivString s = "alter table " + dbSchemaTableName(key.schema, key.table) + " add constraint " + quoted(key.name) +
                " foreign key " + vec2names(key.columns, true) + " references " +
                dbSchemaTableName(key.refSchema, key.refTable) + vec2names(key.refColumns, true);
  switch (key.onDelete) {
    case 0:
      return s;
    case 1:
      return s + " on delete " + "cascade";
    case 2:
      return s + " on delete " + " set null";
    default:
      // An unknown option is refused rather than dropped, since dropping it would create a key
      // with a different delete behaviour from the one asked for.
      throw VekSqlError(4179, "Bad on-delete option", KivString());
  }
}
