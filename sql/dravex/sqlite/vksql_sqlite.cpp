// The SQLite session: opening a database file safely, the progress handler
// and the heap limit that hold statements to the user's interrupt and the
// page's budgets, the statement routines of its queries, the transaction
// statements, the error text and counters, and the slots an SQLite file
// has no use for.
#include "sql/dravex/sqlite/vksql_sqlite.h"
#include "sql/dravex/sqlite/sqlfunctions.h"

#include <sqlite3.h>

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <strings.h>  // strncasecmp

#include "base/io/kivdir.h"
#include "base/values/kivvariant.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/pagebudget.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/urladdr.h"  // urlShown
#include "sql/client/sqlstatement.h"
#include "sql/client/vksql_filter.h"  // appendSqlLiteral

namespace {

// Refuses attaching and detaching databases and the tokenizer function that
// hands out native pointers, in every statement the connection compiles;
// the rest is left to the rights of the session's user.
int sqliteAuthorize(void* session, int action, const char* a, const char* name, const char* database,
                    const char* trigger) {
  if (action == SQLITE_ATTACH || action == SQLITE_DETACH) return SQLITE_DENY;
  if (action == SQLITE_FUNCTION && name && sqlite3_stricmp(name, "fts3_tokenizer") == 0) return SQLITE_DENY;
  return session ? static_cast<VekSqlite*>(session)->authorizeRights(action, a, name, database, trigger) : SQLITE_OK;
}

// Reading only: selects, recursive common table expressions, column reads
// and functions; every other action, pragmas included, is refused. A
// full-text table connecting itself asks to update the schema table's
// columns, which passes: that table stays unwritable (defensive
// connections, no pragma writable_schema).
int sqliteAuthorizeReads(void* p, int action, const char* a, const char* name, const char* c, const char* d) {
  // The engine's own reads of the rights.
  if (p && static_cast<VekSqlite*>(p)->rightsLoading) return sqliteAuthorize(p, action, a, name, c, d);
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE: return sqliteAuthorize(p, action, a, name, c, d);
    case SQLITE_UPDATE: return a && sqlite3_stricmp(a, "sqlite_master") == 0 ? SQLITE_OK : SQLITE_DENY;
    default: return SQLITE_DENY;
  }
}

// How many virtual-machine steps a statement runs between two questions
// of the progress handler.
const int kProgressSteps = 1000;

// The progress handler: a nonzero answer stops the running statement
// (SQLITE_INTERRUPT), and SQLite rolls back what it changed. The page's
// time budget stops it always; the user's interrupt a statement that runs
// on its own: inside a transaction, the engine's walks over slices look at
// the interrupt between their statements and keep the slices done. Both
// questions are a load and a compare for the user's statements; the
// budget reads the clock for page input only.
int sqliteMayGoOn(void* p) {
  VekSqlite* session = static_cast<VekSqlite*>(p);
  const bool interrupted = sh && sh->userInterrupt && session->handle && sqlite3_get_autocommit(session->handle);
  if (!interrupted && !pageOutOfTime()) return 0;
  session->progressStopped = true;
  return 1;
}

// SQLite's heap: small blocks kept for reuse per thread. Compiling and
// running a statement allocates and frees a few dozen small blocks; the
// engine's own small objects, freed between statements, leave the
// process's allocator to sort its free lists on the next larger request,
// so SQLite's blocks come back from lists of its own instead. A block
// carries its size class and usable size in front of it; blocks of
// classes up to 8 KiB go back on their thread's list, up to
// kKeptBytes a thread, any other to the process's allocator. SQLite keeps
// its own count of the heap in use through sqliteBlockSize, so the heap
// limits and counters see the same sizes.
namespace sqliteheap {

constexpr size_t kHeader = 16;  // keeps malloc's 16-byte alignment
constexpr size_t kStep = 64;
constexpr size_t kSmall = 16;  // 64 to 1,024 bytes by 64
constexpr size_t kWideStep = 512;
constexpr size_t kClasses = kSmall + 14;  // then 1,536 to 8,192 bytes by 512
constexpr size_t kKeptBytes = size_t(2) << 20;

// Set when the thread's lists are gone (its thread-local objects are
// being destroyed): blocks freed after that, by a session closed from a
// destructor that runs later, go straight back to the process.
thread_local bool listsGone = false;

struct Lists {
  void* head[kClasses] = {};
  size_t kept = 0;
  ~Lists() {
    listsGone = true;
    for (void*& h : head)
      while (h) {
        void* next = *static_cast<void**>(h);
        std::free(static_cast<char*>(h) - kHeader);
        h = next;
      }
  }
};
thread_local Lists lists;

// The class of a request (kClasses for a large one) and its usable size.
inline size_t classOf(size_t n) {
  if (n <= kSmall * kStep) return n == 0 ? 0 : (n - 1) / kStep;
  const size_t c = kSmall + (n - kSmall * kStep - 1) / kWideStep;
  return c < kClasses ? c : kClasses;
}
inline size_t usable(size_t n) {
  const size_t c = classOf(n);
  if (c < kSmall) return (c + 1) * kStep;
  if (c < kClasses) return kSmall * kStep + (c - kSmall + 1) * kWideStep;
  return (n + 7) & ~size_t(7);
}

inline size_t* headerOf(void* p) { return reinterpret_cast<size_t*>(static_cast<char*>(p) - kHeader); }

void* sqliteBlockMalloc(int request) {
  if (request <= 0) return nullptr;
  const size_t n = static_cast<size_t>(request);
  const size_t c = classOf(n);
  const size_t size = usable(n);
  if (c < kClasses && !listsGone && lists.head[c]) {
    void* p = lists.head[c];
    lists.head[c] = *static_cast<void**>(p);
    lists.kept -= size;
    return p;
  }
  char* raw = static_cast<char*>(std::malloc(size + kHeader));
  if (!raw) return nullptr;
  size_t* h = reinterpret_cast<size_t*>(raw);
  h[0] = size;
  h[1] = c < kClasses ? c : kClasses;
  return raw + kHeader;
}

void sqliteBlockFree(void* p) {
  if (!p) return;
  size_t* h = headerOf(p);
  const size_t c = h[1];
  if (c < kClasses && !listsGone && lists.kept + h[0] <= kKeptBytes) {
    *static_cast<void**>(p) = lists.head[c];
    lists.head[c] = p;
    lists.kept += h[0];
    return;
  }
  std::free(h);
}

int sqliteBlockSize(void* p) { return p ? static_cast<int>(headerOf(p)[0]) : 0; }

void* sqliteBlockRealloc(void* p, int request) {
  if (!p) return sqliteBlockMalloc(request);
  if (request <= 0) {
    sqliteBlockFree(p);
    return nullptr;
  }
  const size_t have = headerOf(p)[0];
  if (static_cast<size_t>(request) <= have && usable(static_cast<size_t>(request)) == have) return p;
  if (headerOf(p)[1] == kClasses && classOf(static_cast<size_t>(request)) >= kClasses) {
    // Large to large: the process's allocator may grow it in place.
    const size_t size = usable(static_cast<size_t>(request));
    size_t* h = static_cast<size_t*>(std::realloc(headerOf(p), size + kHeader));
    if (!h) return nullptr;
    h[0] = size;
    return reinterpret_cast<char*>(h) + kHeader;
  }
  void* q = sqliteBlockMalloc(request);
  if (!q) return nullptr;
  std::memcpy(q, p, have < static_cast<size_t>(request) ? have : static_cast<size_t>(request));
  sqliteBlockFree(p);
  return q;
}

int sqliteBlockRoundup(int n) { return n <= 0 ? n : static_cast<int>(usable(static_cast<size_t>(n))); }
int sqliteBlockInit(void*) { return SQLITE_OK; }
void sqliteBlockShutdown(void*) {}

// Installed once, before SQLite's first use in the process; a process
// that used SQLite already keeps the allocator it had.
void install() {
  static const bool done = [] {
    static const sqlite3_mem_methods methods = {sqliteBlockMalloc, sqliteBlockFree,   sqliteBlockRealloc,
                                                sqliteBlockSize,   sqliteBlockRoundup, sqliteBlockInit,
                                                sqliteBlockShutdown, nullptr};
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
  }();
  (void)done;
}

}  // namespace sqliteheap

// Defensive settings of a new connection: no schema tricks, no extension
// loading, no attached databases, the progress handler and the authorizer
// above. The schema of a database a page opens is not trusted (its views
// and triggers may use no function or virtual table with side effects);
// the user's own databases keep a trusted schema, without which the
// triggers that keep a full-text table current are refused. False when a
// setting cannot be set.
bool sqliteSecure(sqlite3* db, bool trustSchema, VekSqlite* session) {
  int on = -1;
  if (sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &on) != SQLITE_OK || on != 1) return false;
  const int trust = trustSchema ? 1 : 0;
  if (sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, trust, &on) != SQLITE_OK || on != trust) return false;
  if (sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &on) != SQLITE_OK || on != 0) return false;
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
  // Parameters are bound at positions 0 to 998.
  sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, 999);
  sqlite3_progress_handler(db, kProgressSteps, sqliteMayGoOn, session);
  return sqlite3_set_authorizer(db, sqliteAuthorize, session) == SQLITE_OK;
}

// The statement text lower-cased without surrounding blanks.
KivString sqliteStatementWord(const KivString& text) { return text.trimmed().asLower(); }

// The first letter of the statement, lower-cased; 0 when there is none.
// Most statements are told from the few that need a look by it alone.
char sqliteFirstLetter(const KivString& text) {
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  return KivString::LowcaseChar(*p);
}

// The first ';' of the text outside quoted texts, names and comments (a
// pattern "[N;H2]" in a literal ends no statement); null when none.
const char* sqliteStatementEnd(const char* p) {
  while (*p) {
    const char c = *p;
    if (c == ';') return p;
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const char close = c == '[' ? ']' : c;
      for (++p;; ++p) {
        // Unclosed: the text does not compile, nor run.
        if (!*p) return nullptr;
        if (*p != close) continue;
        // A doubled quote stands for itself.
        if (close != ']' && p[1] == close) {
          ++p;
          continue;
        }
        break;
      }
      ++p;
    } else if (c == '-' && p[1] == '-') {
      while (*p && *p != '\n') ++p;
    } else if (c == '/' && p[1] == '*') {
      const char* close = std::strstr(p + 2, "*/");
      if (!close) return nullptr;
      p = close + 2;
    } else {
      ++p;
    }
  }
  return nullptr;
}

// Whether the text's first word is select.
bool sqliteIsSelect(const KivString& text) {
  const char* p = text.c_str();
  if (!p) return false;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  return strncasecmp(p, "select", 6) == 0 && !std::isalnum(static_cast<unsigned char>(p[6])) && p[6] != '_';
}

// Whether a text run whole leaves the schema as it is: one statement (no
// ';' but a last one) that begins, ends or marks a transaction, changes
// rows or reads them (none of the connection's functions changes the
// schema: a query of rows keeps the store as it does run through a query,
// and a search's pattern settings do not empty it for the search's next
// catalogue reads). Any other may change the schema.
bool sqliteKeepsStatements(const KivString& text) {
  const char* p = text.c_str();
  if (!p) return false;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  const char* end = p;
  while ((*end >= 'a' && *end <= 'z') || (*end >= 'A' && *end <= 'Z')) ++end;
  const char* semicolon = sqliteStatementEnd(end);
  if (semicolon) {
    for (const char* q = semicolon + 1; *q; ++q)
      if (*q != ' ' && *q != '\t' && *q != '\n' && *q != '\r') return false;
  }
  const KivString word = KivString(p, static_cast<int>(end - p)).asLower();
  static const char* const words[] = {"begin",  "commit", "end",     "savepoint", "release",
                                      "insert", "update", "delete",  "replace",   "select"};
  for (const char* w : words)
    if (word == w) return true;
  return false;
}

// Whether page input may open the file: SQLite reads and creates files
// beside a database in write-ahead-log mode (header bytes 18 and 19 are
// 2), which the page gate never judged, so such a file is refused. Files
// too short or not databases are left to the open, which fails on them.
bool sqlitePageFileSound(const KivString& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return true;
  unsigned char head[20];
  size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  if (n < sizeof head || std::memcmp(head, "SQLite format 3", 16) != 0) return true;
  return head[18] == 1 && head[19] == 1;
}

// The address SQLite opens a page's database by: the absolute path with
// every byte but letters, digits, "-._~/" escaped, read-only and
// immutable, so that no journal or lock file beside it is read or made.
KivString sqlitePageUri(const KivString& path) {
  static const char hex[] = "0123456789ABCDEF";
  KivString uri("file:");
  for (const char* p = path.c_str(); *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (std::isalnum(c) || std::strchr("-._~/", c)) {
      uri.append(static_cast<char>(c));
    } else {
      uri.append('%');
      uri.append(hex[c >> 4]);
      uri.append(hex[c & 15]);
    }
  }
  return uri + "?mode=ro&immutable=1";
}

}  // namespace

// The four words read in place, without case, apart by blanks (spaces,
// tabs, line feeds, carriage returns).
bool sqliteIsolationStatement(const KivString& text) {
  static const char* const words[] = {"set", "transaction", "isolation", "level"};
  const char* p = text.c_str();
  const char* end = p + text.length();
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
  for (int w = 0; w < 4; ++w) {
    if (w > 0) {
      const char* gap = p;
      while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
      if (p == gap) return false;
    }
    for (const char* c = words[w]; *c; ++c, ++p)
      if (p == end || KivString::LowcaseChar(*p) != *c) return false;
  }
  return true;
}

long long sqlitePageHeapLimit() {
  const size_t left = pageMemoryLeft();
  if (left == SIZE_MAX) return 0;
  const long long used = sqlite3_memory_used();
  const long long most = LLONG_MAX - used;
  const long long limit = used + (left > static_cast<unsigned long long>(most) ? most : static_cast<long long>(left));
  // 0 would be no limit at all.
  return limit > 0 ? limit : 1;
}

SqliteHeapLimit::SqliteHeapLimit(long long limit) {
  if (limit <= 0) return;
  set_ = true;
  hardBefore_ = sqlite3_hard_heap_limit64(-1);
  softBefore_ = sqlite3_soft_heap_limit64(-1);
  // A tighter limit set already (by the process's owner) stays.
  sqlite3_hard_heap_limit64(hardBefore_ > 0 && hardBefore_ < limit ? hardBefore_ : limit);
}

SqliteHeapLimit::~SqliteHeapLimit() {
  if (!set_) return;
  // Setting the hard limit lowered the soft one to it: both go back.
  sqlite3_hard_heap_limit64(hardBefore_);
  sqlite3_soft_heap_limit64(softBefore_);
}

bool SqliteHeapLimit::refused(int rc) const {
  if (!set_ || rc != SQLITE_NOMEM) return false;
  pageMemoryRefused();
  return true;
}

VekSqlite::VekSqlite() : VekSql(0, SqlitePlatform::get(), false) {}

VekSqlite::VekSqlite(const DBConnectParams& params) : VekSql(0, SqlitePlatform::get(), true) {
  if (!connect(params)) throw VekSql::Error(4239, "SQLite connect", this);
}

VekSqlite::~VekSqlite() {
  if (connected) disconnect();
  if (handle) disconnect_v();
  releaseRights();
}

bool VekSqlite::connectLocation(const KivString& file, const KivString& database) {
  // The page gate prints its own refusal.
  if (pageInput() && !file.isEmpty() && !pageMayRead(file.c_str())) return false;
  DBConnectParams params;
  params.fileName = KivDir::standardize(file);
  params.database = database;
  if (connect(params)) return true;
  wrer("[sqlite] cannot open database %s: %s", urlShown(file.c_str()).c_str(), openError.c_str());
  return false;
}

bool VekSqlite::connectLocationIfValid(bool create, const KivString& file) {
  if (!create && !KivDir::isReadable(file.c_str())) return false;
  if (pageInput() && !file.isEmpty() && !pageMayReadQuietly(file.c_str())) return false;
  DBConnectParams params;
  params.fileName = KivDir::standardize(file);
  return connect(params);
}

int VekSqlite::sqliteVer() { return sqlite3_libversion_number(); }

void VekSqlite::releaseFunctionDefaults() {
  for (int i = 0; i < kFunctionDefaultSlots; ++i) {
    if (functionDefaultReleasers[i] && functionDefaults[i]) functionDefaultReleasers[i](functionDefaults[i]);
    functionDefaults[i] = nullptr;
  }
  matchedRow = KivVariant();
  matchedBytes.clear();
}

void VekSqlite::keepMatchedRow(const char* bytes, int length, const KivVariant& chemical) {
  matchedBytes.assign(bytes ? bytes : "", bytes && length > 0 ? size_t(length) : 0);
  matchedRow = chemical;
}

bool VekSqlite::takeMatchedRow(sqlite3_value* value, KivVariant& cell) {
  if (matchedRow.isNull() || !value || sqlite3_value_type(value) != SQLITE_BLOB) return false;
  const void* bytes = sqlite3_value_blob(value);
  const int length = sqlite3_value_bytes(value);
  if (!bytes || size_t(length) != matchedBytes.size() || std::memcmp(bytes, matchedBytes.data(), size_t(length)) != 0)
    return false;
  cell = matchedRow;
  matchedRow = KivVariant();
  matchedBytes.clear();
  return true;
}

bool VekSqlite::connect_v(const DBConnectParams& params) {
  if (connected) return false;
  if (handle) disconnect_v();
  openError = KivString();
  const KivString& name = params.fileName;
  int flags = mayCreate ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READWRITE;
  if (pageInput()) {
    if (!name.isEmpty() && !pageMayReadQuietly(name.c_str())) {
      openError = "not opened for a script from a web page";
      return false;
    }
    readOnly = true;
  }
  if (readOnly) flags = SQLITE_OPEN_READONLY;
  // An absolute path: a relative "file:" name would be read as a URI.
  KivString path = name.isEmpty() ? KivString("") : KivDir::makeAbsolutePath(name);
  if (pageInput() && !path.isEmpty()) {
    if (!sqlitePageFileSound(path)) {
      openError = "a database in write-ahead-log mode is not opened for a script from a web page";
      return false;
    }
    // A symbolic link put in place after the page gate's check is refused.
    path = sqlitePageUri(path);
    flags |= SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW;
  }
  sqliteheap::install();
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc == SQLITE_OK && !sqliteSecure(db, !pageInput(), this)) rc = SQLITE_ERROR;
  if (rc != SQLITE_OK) {
    openError = db ? KivString(sqlite3_errmsg(db)) : KivString(sqlite3_errstr(rc));
    if (rc == SQLITE_ERROR && openError == "not an error") openError = "cannot apply the safe settings";
    sqlite3_close_v2(db);
    return false;
  }
  handle = db;
  // A file the process may only read opens read-only: it takes no changes.
  if (sqlite3_db_readonly(db, "main") == 1) readOnly = true;
  // The chemistry SQL functions: a connection without them is no use to
  // the commands, so a refused registration fails the open.
  if (!registerDravexFunctions(this)) {
    openError = KivString(sqlite3_errmsg(db));
    sqlite3_close_v2(db);
    handle = nullptr;
    return false;
  }
  return true;
}

bool VekSqlite::disconnect_v() {
  releaseFunctionDefaults();
  dropStatements();
  releaseRights();
  readsOnly = false;
  // close_v2: statements still held by queries keep the connection until
  // they are finalized, instead of leaving it open and lost.
  if (handle) sqlite3_close_v2(handle);
  handle = nullptr;
  return true;
}

void VekSqlite::ping() {}

URefPointer<VekSqlQuery> VekSqlite::createQuery(bool) { return URefPointer<VekSqlQuery>(new VekSqlQuery_Sqlite(this)); }

KivString VekSqlite::schemasQuery() const {
  KivString id = connectionId;
  id.replace('"', '_');
  return "select \"" + id + "\"";
}

bool VekSqlite::schemaWritable(const KivString&) { return true; }

KivString VekSqlite::columnsQuery(const KivString&, const KivString&) const { throw Virova_ri::NotImplemented(4144); }

KivString VekSqlite::changePasswordQuery(const KivString&, const KivString&) const {
  throw Virova_ri::NeverCall(4910);
}

void VekSqlite::rollbackTransaction() {
  // A change of the schema may be undone.
  dropStatements();
  if (!handle || sqlite3_exec(handle, "rollback", nullptr, nullptr, nullptr) != SQLITE_OK)
    throw VekSql::Error(4242, "rollback transaction", this);
}

bool VekSqlite::hasFulltextSearch() const { return true; }
KivStringVector VekSqlite::dravexFunctions() { return functionNames; }

KivString VekSqlite::lastError() {
  if (!handle) return openError.isEmpty() ? KivString("not connected") : openError;
  // The rights could not be read: SQLite's own text for a locked file.
  if (rightsBusy) return KivString(sqlite3_errstr(SQLITE_BUSY));
  return KivString(sqlite3_errmsg(handle));
}

int VekSqlite::nofRowsAffected() { return handle ? sqlite3_changes(handle) : 0; }
int64_t VekSqlite::lastInsertId() { return handle ? sqlite3_last_insert_rowid(handle) : 0; }

URefPointer<VekSqlQuery> VekSqlite::prepareQuery(const KivString& text, unsigned flags) {
  URefPointer<VekSqlQuery> query = createQuery(false);
  SqlStatement statement(query.get());
  statement << text;
  query->prepare(statement, flags);
  return query;
}

bool VekSqlite::execQuery(const KivString& text) {
  const char* sql = text.c_str();
  switch (sqliteFirstLetter(text)) {
    case 's':
      if (sqliteIsolationStatement(text)) return true;
      break;
    case 'c':
      // The commit that ends whatever is open before an outermost scope
      // begins: with nothing open there is nothing to do. Any other
      // commit with nothing open fails (its transaction was lost).
      if (preliminaryCommit && handle && sqlite3_get_autocommit(handle) && sqliteStatementWord(text) == "commit")
        return true;
      break;
    case 'b':
      // A writable scope takes the write lock at once, so that its first
      // change cannot fail on a lock a reader took meanwhile.
      if (transactionWritable && sqliteStatementWord(text) == "begin") sql = "begin immediate";
      break;
  }
  setLastQuery(text);
  // Echoed as the base session echoes what it runs.
  if (settingOn("TOOLS.sqlDebugQueries")) std::printf("SQL> %s\n", text.c_str());
  if (!holdRights()) return sqlError();
  // A text that may change the schema empties the store: kept statements
  // would describe the old one. Transaction words and row changes keep it.
  const bool keeps = sqliteKeepsStatements(text);
  if (!keeps) dropStatements();
  const unsigned before = keeps ? dataVersion() : 0;
  if (!handle) return sqlError();
  progressStopped = false;
  const SqliteHeapLimit heap(sqlitePageHeapLimit());
  // A select (a search's pattern settings) comes again with its text.
  int rc = SQLITE_OK;
  if (!(keeps && sql == text.c_str() && sqliteIsSelect(text) && runKeptSelect(text, &rc)))
    rc = sqlite3_exec(handle, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    heap.refused(rc);
    return sqlError();
  }
  if (keeps) ownChange(before);
  clearLastQuery();
  return true;
}

bool VekSqlite::allowReadsOnly(bool on) {
  // Set first: a statement that closed the session must not leave it on.
  readsOnly = on;
  if (!handle) return false;
  // Kept statements were authorized under the rules before.
  dropStatements();
  return sqlite3_set_authorizer(handle, on ? sqliteAuthorizeReads : sqliteAuthorize, this) == SQLITE_OK;
}

bool VekSqlite::printEscapedTo(KivString& out, const KivVariant& value) { return appendSqlLiteral(out, value); }
KivString VekSqlite::autoIncrementDeclaration() { return "autoincrement"; }
bool VekSqlite::createUser(const KivString&, const KivString&, const KivString&) { return false; }
bool VekSqlite::dropUser(const KivString&, const KivString&) { return false; }

KivStringVector VekSqlite::databaseList() {
  KivStringVector list;
  list.append(connectParams.database);
  return list;
}

bool VekSqlite::setPassword(const KivString&, const KivString&, const KivString&) { return false; }
bool VekSqlite::useDatabase(const KivString&) { return false; }

bool VekSqlite::prepareQuery(const KivString& text, sqlite3_stmt** statement) {
  *statement = nullptr;
  if (!handle || !holdRights()) return sqlError();
  if (sqlite3_prepare_v2(handle, text.c_str(), text.length(), statement, nullptr) == SQLITE_OK) return true;
  sqlite3_finalize(*statement);
  *statement = nullptr;
  return sqlError();
}

void VekSqlite::reportStepError(int rc) {
  if (rc == SQLITE_BUSY)
    wrer("sqlite step error: %s", "busy");
  else if (rc == SQLITE_MISUSE)
    wrer("sqlite step error: %s", "misuse");
  else
    sqlError();
}

bool VekSqlite::finalizeQuery(sqlite3_stmt* statement) {
  if (sqlite3_finalize(statement) == SQLITE_OK) return true;
  return sqlError();
}

bool VekSqlite::bindQueryField(sqlite3_stmt* statement, int position, const KivVariant& value, bool keptText) {
  // SQLite numbers at most 999 parameters.
  if (position < 0 || position > 998) return false;
  const int at = position + 1;
  int rc;
  switch (value.type()) {
    case KV_Null:
      rc = sqlite3_bind_null(statement, at);
      break;
    case KV_String: {
      const KivString& s = value.stringRef();
      rc = sqlite3_bind_text(statement, at, s.c_str(), s.length(), keptText ? SQLITE_STATIC : SQLITE_TRANSIENT);
      break;
    }
    case KV_Int:
      rc = sqlite3_bind_int64(statement, at, value.rawInt());
      break;
    case KV_Real:
      rc = sqlite3_bind_double(statement, at, value.rawReal());
      break;
    default: {
      KivString blob = variantToSqlBlob(value);
      rc = sqlite3_bind_blob(statement, at, blob.c_str(), blob.length(), SQLITE_TRANSIENT);
      break;
    }
  }
  if (rc == SQLITE_OK) return true;
  return sqlError();
}

// ---- the read hold of a command

SqliteReadHold::SqliteReadHold(VekSql* session) {
  VekSqlite* lite = session && session->databaseType == 0 ? dynamic_cast<VekSqlite*>(session) : nullptr;
  if (!lite || !lite->handle || !sqlite3_get_autocommit(lite->handle)) return;
  // The statement compiled for an earlier hold is taken while this one lasts.
  sqlite3_stmt* st = lite->readHoldStatement;
  lite->readHoldStatement = nullptr;
  if (!st && sqlite3_prepare_v2(lite->handle, "select 1 from sqlite_master", -1, &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return;
  }
  // A row: the read, and with it the lock, lasts until the reset.
  if (sqlite3_step(st) == SQLITE_ROW) {
    session_ = lite;
    handle_ = lite->handle;
    statement_ = st;
    return;
  }
  sqlite3_finalize(st);
}

void SqliteReadHold::release() {
  if (!statement_) return;
  sqlite3_stmt* st = statement_;
  statement_ = nullptr;
  // Given back for the next hold when it ended well on the same connection.
  if (sqlite3_reset(st) == SQLITE_OK && session_->handle == handle_ && !session_->readHoldStatement) {
    session_->readHoldStatement = st;
    return;
  }
  sqlite3_finalize(st);
}

// ---- compiled statements

bool VekSqlite::keepsSchema(int kind) {
  return kind == SqlStatement::RowYielding || kind == SqlStatement::DataChange;
}

unsigned VekSqlite::dataVersion() {
  unsigned version = 0;
  if (handle) sqlite3_file_control(handle, "main", SQLITE_FCNTL_DATA_VERSION, &version);
  return version;
}

void VekSqlite::ownChange(unsigned before) {
  if (!handle || !sqlite3_get_autocommit(handle)) return;
  const unsigned after = dataVersion();
  // More than one step: another connection's change was seen as well.
  if (after != before + 1) return;
  for (int i = 0; i < keptStatements.size(); ++i)
    if (keptStatements[i].dataVersion == before) keptStatements.r(i).dataVersion = after;
}

bool VekSqlite::runKeptSelect(const KivString& text, int* rc) {
  const unsigned generation = statementGeneration;
  int kind = SqlStatement::RowYielding;
  sqlite3_stmt* statement = takeStatement(text, &kind, true);
  if (!statement) {
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(handle, text.c_str(), text.length(), &statement, &tail) != SQLITE_OK || !statement) {
      sqlite3_finalize(statement);
      return false;
    }
    while (tail && (*tail == ' ' || *tail == '\t' || *tail == '\n' || *tail == '\r' || *tail == ';')) ++tail;
    if (tail && *tail) {
      sqlite3_finalize(statement);
      return false;
    }
  }
  int step = SQLITE_ROW;
  while (step == SQLITE_ROW) step = sqlite3_step(statement);
  if (step != SQLITE_DONE) {
    // The error stays the connection's, as sqlite3_exec leaves it.
    sqlite3_finalize(statement);
    *rc = step;
    return true;
  }
  *rc = SQLITE_OK;
  if (sqlite3_reset(statement) != SQLITE_OK || !keepStatement(text, statement, kind, generation, 0))
    sqlite3_finalize(statement);
  return true;
}

sqlite3_stmt* VekSqlite::takeStatement(const KivString& text, int* kind, bool anyCount) {
  for (int i = keptStatements.size() - 1; i >= 0; --i) {
    if (!keptStatements[i].text.equals(text)) continue;
    sqlite3_stmt* statement = keptStatements[i].statement;
    const bool current = anyCount || keptStatements[i].dataVersion == dataVersion();
    *kind = keptStatements[i].kind;
    keptStatements.remove(i);
    // One SQLite has expired (a function or a setting changed) compiles
    // anew here, so that a failure to compile comes at prepare as for a
    // fresh text, not at the first step.
    if (current && !sqlite3_expired(statement)) return statement;
    sqlite3_finalize(statement);
    return nullptr;
  }
  return nullptr;
}

bool VekSqlite::keepStatement(const KivString& text, sqlite3_stmt* statement, int kind, unsigned generation,
                              unsigned version) {
  const int most = kKeptStatements;
  // One compiled while the rights loaded was compiled without them.
  if (!handle || rightsLoading || generation != statementGeneration || sqlite3_db_handle(statement) != handle)
    return false;
  if (!keepsSchema(kind)) return false;
  // The values are let go: they could be large.
  if (sqlite3_clear_bindings(statement) != SQLITE_OK) return false;
  // Two queries of one text: the one given back last is kept.
  for (int i = 0; i < keptStatements.size(); ++i) {
    if (!keptStatements[i].text.equals(text)) continue;
    sqlite3_finalize(keptStatements[i].statement);
    keptStatements.remove(i);
    break;
  }
  if (keptStatements.size() >= most) {
    sqlite3_finalize(keptStatements[0].statement);
    keptStatements.remove(0);
  }
  KeptStatement kept;
  kept.text = text;
  kept.statement = statement;
  kept.kind = kind;
  kept.dataVersion = version;
  keptStatements.append(kept);
  return true;
}

void VekSqlite::dropStatements() {
  sqlite3_finalize(readHoldStatement);
  readHoldStatement = nullptr;
  for (int i = 0; i < keptStatements.size(); ++i) sqlite3_finalize(keptStatements[i].statement);
  keptStatements = GVector<KeptStatement>(0);
  ++statementGeneration;
}
