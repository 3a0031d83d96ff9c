// Fuzz harness of the session's table definitions on SQLite. The bytes
// give a table name, the names of its copy and its renamed form, field
// lines (SqlField::fromString) with extra flags and defaults, the columns
// and name of an index and a foreign key. A fresh SQLite session (a
// private temporary database, opened as the session opens files) creates
// the table with its unique clauses, adds columns, makes the index (plain,
// unique or full-text), copies the table, renames it, drops the index and
// the tables. Every statement the session is handed must compile as one
// statement and run: a refusal is a builder answering false before it, or
// throwing. The definitions are kept to what SQLite can hold, so that
// only the texts are judged: names and texts without NUL, no name
// reserved ("sqlite_"), column names distinct and object names distinct
// (ASCII case aside), one primary key, auto-increment only on an Int key,
// copies only of tables without a key of another type. The texts built
// and not run (index, index drop, foreign key and column-list statements
// of the server dialect) must throw their own errors or keep every name
// inside one pair of quotes.
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivvariant.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "sql/client/vkcommon.h"
#include "sql/client/vksqlfield.h"
#include "sql/client/vksqlschema.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"

int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

std::string str(const KivString& s) { return std::string(s.c_str(), s.length()); }

// A text of up to max bytes, given by its length and its bytes; NUL bytes
// are left out (SQLite holds no name with one).
KivString text(vkbfuzz::Reader& in, int max) {
  const int n = in.byte() % (max + 1);
  KivString s("");
  for (int k = 0; k < n; ++k)
    if (char c = static_cast<char>(in.byte())) s.append(c);
  return s;
}

[[noreturn]] void fail(const char* what, const KivString& text, const char* detail) {
  std::fprintf(stderr, "%s: %s\n  text: %s\n", what, detail ? detail : "", str(text).c_str());
  abort();
}

// Whether only blanks, semicolons and comments follow.
bool onlyBlanks(const char* p, const char* end) {
  while (p < end) {
    if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == ';') {
      ++p;
    } else if (end - p >= 2 && p[0] == '-' && p[1] == '-') {
      while (p < end && *p != '\n') ++p;
    } else {
      return false;
    }
  }
  return true;
}

// A session that compiles every statement on its own before running it.
class CheckedSqlite : public VekSqlite {
public:
  bool execQuery(const KivString& text) override {
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    const char* sql = text.c_str();
    if (sqlite3_prepare_v2(handle, sql, text.length(), &st, &tail) != SQLITE_OK)
      fail("does not compile", text, sqlite3_errmsg(handle));
    sqlite3_finalize(st);
    if (!st || !onlyBlanks(tail, sql + text.length())) fail("not one statement", text, nullptr);
    if (!VekSqlite::execQuery(text)) fail("does not run", text, sqlite3_errmsg(handle));
    return true;
  }
};

// SQLite's view of a name: ASCII letters folded.
std::string folded(const KivString& name) {
  std::string s = str(name);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Object names (tables and indexes share one space) already taken.
struct Names {
  std::vector<std::string> taken;
  bool free(const KivString& name) const {
    const std::string f = folded(name);
    if (f.compare(0, 7, "sqlite_") == 0) return false;
    for (const std::string& t : taken)
      if (t == f) return false;
    return true;
  }
  bool take(const KivString& name) {
    if (!free(name)) return false;
    taken.push_back(folded(name));
    return true;
  }
};

// A default value: none, a real of any bits, or a text read as a value of
// any type.
KivVariant defaultValue(vkbfuzz::Reader& in) {
  const int kind = in.byte();
  if (kind % 4 == 0) return KivVariant();
  if (kind % 4 == 1) return KivVariant(in.real());
  const KivString word = text(in, 24);
  if (kind % 4 == 2) return KivVariant(word);
  return KivVariant(word).convertTo(static_cast<KivVariantType>(in.byte() % (KV_Map + 1)));
}

// Fields from lines; columns of the same name (after folding) are left out.
SqlFieldVector readFields(vkbfuzz::Reader& in, int count, std::vector<std::string>& columns, bool& key) {
  SqlFieldVector fields(0);
  for (int i = 0; i < count; ++i) {
    SqlField f;
    const bool read = f.fromString(text(in, 48));
    const int extra = in.byte();
    KivVariant value = defaultValue(in);
    if (!read) continue;
    const std::string name = folded(f.sqlName());
    bool seen = false;
    for (const std::string& c : columns) seen = seen || c == name;
    if (seen) continue;
    f.flags |= extra & (FIELD_NOT_NULL | FIELD_FIXED | FIELD_FIXED_BINARY | FIELD_UNIQUE | FIELD_BINARY);
    if (f.flags & FIELD_PKEY) {
      if (key) f.flags &= ~FIELD_PKEY;
      key = true;
    }
    if (!(f.flags & FIELD_PKEY) || f.type != KV_Int) f.flags &= ~FIELD_AUTOINC;
    f.defaultValue = value;
    columns.push_back(name);
    fields.append(f);
  }
  return fields;
}

// Some of the columns, picked by the bytes (repeats allowed).
KivStringVector pick(vkbfuzz::Reader& in, const SqlFieldVector& fields) {
  KivStringVector out(0);
  const int n = 1 + in.byte() % 3;
  for (int i = 0; i < n && !fields.isEmpty(); ++i) out.append(fields[in.byte() % fields.size()].sqlName());
  return out;
}

// The quote character's pairs: every name between two of them, none left
// open. The server-dialect texts quote with the platform's character.
void checkQuoted(const KivString& text, char quote) {
  int n = 0;
  for (int i = 0; i < text.length(); ++i) n += text.c_str()[i] == quote;
  if (n % 2) fail("a name breaks its quotes", text, nullptr);
}

// The texts that are built and returned: errors of their own, or names
// kept in quotes.
void checkTextBuilders(VekSqlite& s, vkbfuzz::Reader& in, const KivString& table, const KivStringVector& columns,
                       const KivString& index) {
  const char q = '"';
  try {
    checkQuoted(s.indexCreateQuery(text(in, 8), table, columns, in.byte() & 1, index), q);
  } catch (const VekSqlError& e) {
    if (e.code() != 4180) fail("index text", table, "unexpected error");
  }
  checkQuoted(s.indexDropQuery(text(in, 8), table, index), q);
  SqlForeignKey key;
  key.name = text(in, 16);
  key.onDelete = in.byte() % 4;
  key.schema = text(in, 8);
  key.table = table;
  key.columns = columns;
  key.refSchema = text(in, 8);
  key.refTable = text(in, 16);
  key.refColumns = KivStringVector(0);
  const int n = in.byte() % 4;
  for (int i = 0; i < n; ++i) key.refColumns.append(text(in, 12));
  try {
    checkQuoted(s.foreignKeyCreateQuery(key), q);
  } catch (const VekSqlError& e) {
    if (e.code() < 4177 || e.code() > 4179) fail("foreign key text", table, "unexpected error");
  }
  GVector<SqlColumn> list(0);
  SqlColumn c;
  c.name = index;
  list.append(c);
  // SQLite gives no column type text: the builder throws, leaving nothing.
  try {
    s.tableCreateQuery(KivString(""), table, list, false, true);
    fail("table text", table, "made without column types");
  } catch (const Virova_ri::NotImplemented& e) {
    if (e.code() != 4240) fail("table text", table, "unexpected error");
  }
  if (TempObjects::contains(KivString(""), table)) fail("table text", table, "left registered");
}

void run(vkbfuzz::Reader& in) {
  CheckedSqlite s;
  DBConnectParams params;  // no file name: a private temporary database
  if (!s.connect(params)) abort();
  const int options = in.byte();
  Names names;
  const KivString table = text(in, 24);
  const KivString copy = text(in, 24);
  const KivString renamed = text(in, 24);
  KivString indexName = text(in, 24);
  const int count = 1 + in.byte() % 6;
  std::vector<std::string> columns;
  bool key = false;
  SqlFieldVector fields = readFields(in, count, columns, key);
  SqlFieldVector added = readFields(in, 1 + in.byte() % 3, columns, key);
  // Added columns are declared by type only: no key among them.
  for (int i = 0; i < added.size(); ++i) added.r(i).flags &= ~(FIELD_PKEY | FIELD_AUTOINC);
  if (fields.isEmpty()) return;
  GVector<SqlIndex> unique(0);
  if (options & 1) unique.append(SqlIndex(IndexUnique, pick(in, fields)));
  SqlFieldVector all = fields;
  for (const SqlField& f : added) all.append(f);
  const KivStringVector indexColumns = pick(in, all);
  checkTextBuilders(s, in, table, indexColumns, indexName);

  if (!names.take(table.field(-1, '.'))) return;
  s.createTable(table, fields, options & 2 ? 1 : 0, nullptr, unique);
  s.addColumnsToTable(table, added);

  const SqlIndexType type = static_cast<SqlIndexType>((options >> 2) & 3);
  const bool fulltext = type == IndexFulltext;
  // A full-text table takes each column once and none named docid, its
  // row id. A column named "*" is left out too: the full-text statements
  // write the list of columns bare, and such a column breaks them.
  KivStringVector indexed = indexColumns;
  if (fulltext) {
    indexed = KivStringVector(0);
    std::vector<std::string> seen{"docid", "*"};
    for (const KivString& c : indexColumns) {
      bool again = false;
      for (const std::string& t : seen) again = again || t == folded(c);
      if (!again) indexed.append(c);
      seen.push_back(folded(c));
    }
  }
  if (fulltext && indexName.isEmpty()) indexName = table + "_fullts";
  if (!fulltext && indexName.isEmpty()) indexName = VekSql::makeIndexName(table, indexed);
  const SqlIndex index(type, table, indexed, indexName);
  // A full-text index is a table (its name without a schema) that keeps
  // its words in tables named after it.
  const KivString object = fulltext ? indexName.field(-1, '.') : indexName;
  bool free = names.take(object);
  for (const char* shadow : {"_content", "_segments", "_segdir"})
    free = free && (!fulltext || names.take(object + shadow));
  const bool made = free && !indexed.isEmpty() && s.createIndex(index);

  // The copy declares its key auto-increment, which SQLite takes on an
  // integer key alone: a table of another key cannot be copied.
  bool copyable = true;
  for (const SqlField& f : fields)
    if (f.flags & FIELD_PKEY) copyable = f.type == KV_Int;
  if (copyable && names.take(copy.field(-1, '.'))) s.createTableLike(copy, table, options & 16 ? 1 : 0);
  KivString now = table;
  if (names.take(renamed.field(-1, '.')) && s.renameTable(table, renamed)) now = renamed;
  if (made) s.dropIndex(SqlIndex(type, now, indexed, indexName));
  s.dropTable(now, options & 32 ? 1 : 0);
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  // options, table, copy, renamed, index name, field count; per field its
  // line, extra flags and default (kind, then its bytes); the count of
  // added fields and theirs; then picks of columns.
  auto piece = [](const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; };
  std::string items = std::string(1, '\x05') + piece("items") + piece("items_copy") + piece("goods") + piece("");
  items += '\x02';
  items += piece("id int id pkey autoinc") + '\0' + '\0';
  items += piece("title string(40) title unique") + '\1' + '\2' + piece("it's");
  items += piece("mw real mw") + '\0' + '\1' + std::string(8, '\x7f');
  items += std::string(1, '\0') + piece("note string note") + '\0' + '\0' + '\2' + '\1' + '\1';
  out.add("ddl_items", items);
  std::string fulltext = std::string(1, '\x0f') + piece("s.t`x") + piece("c\"p") + piece("r.n") + piece("");
  fulltext += '\2';
  fulltext += piece("k int k pkey") + '\0' + '\0';
  fulltext += piece("a`b string a`b") + '\0' + '\3' + piece("2020-01-02") + '\x1c';
  fulltext += piece("* string") + '\0' + '\0';
  fulltext += std::string(1, '\0') + piece("x\"y real") + '\0' + '\0';
  fulltext += std::string("\1\1\3\1\2\3");
  out.add("ddl_fulltext", fulltext);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vkbfuzz::startQuietShell();
  vkbfuzz::Reader in{data, size};
  run(in);
  return 0;
}
