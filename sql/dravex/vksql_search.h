// The chemical search of a database table (find dravex): the request one
// search keeps, the statement text it builds, and the steps shared by the
// preparation, the statement kinds, the run and the result destinations.
#ifndef VKB_SQL_DRAVEX_VKSQL_SEARCH_H
#define VKB_SQL_DRAVEX_VKSQL_SEARCH_H

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/values/kivpointer.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlfield.h"
#include "tables/shell/vektable.h"

// The bits of the search's flag word (shared with getPatternArg).
enum : uint64_t {
  kSearchDelete = 0x100,
  kSearchExact = 0x400,
  kSearchGroup = 0x2000,
  kSearchFrame = 0x10000,
  kSearchConf = 0x20000000,
  kSearchSuperimpose = 0x800000000ULL,
  kSearchSimilarity = 0x100000000000ULL,
  kSearchPharmacophore = 0x200000000000ULL,
  kSearchSubstructure = 0x40000000000000ULL,
};

// A statement as the generator's own text and the texts that come from
// outside (patterns, the user's condition, quoted names). The placeholders
// ":fields", ":limit", ":fr" and ":to" are replaced in the generator's
// pieces only, so a user text holding them stays as it was given.
class SearchStatement {
public:
  SearchStatement& add(const KivString& text) { return piece(text, false); }
  SearchStatement& add(const char* text) { return piece(KivString(text), false); }
  SearchStatement& user(const KivString& text) { return piece(text, true); }
  // A user text as one SQL string literal, its single quotes doubled.
  SearchStatement& literal(const KivString& text);
  SearchStatement& append(const SearchStatement& other);
  void prepend(const KivString& text);
  bool isEmpty() const { return pieces_.empty(); }
  // The text with each placeholder of the generator's pieces replaced.
  KivString render(const std::vector<std::pair<std::string, std::string>>& with) const;

private:
  SearchStatement& piece(const KivString& text, bool outside);
  std::vector<std::pair<std::string, bool>> pieces_;
};

class SqliteReadHold;

struct SearchRequest {
  // The search's hold of the file's lock while it only reads (may be null).
  SqliteReadHold* readHold = nullptr;

  // From the front end.
  URefPointer<VekSql> session;
  KivString table;
  KivString resultName;
  int limit = -1;
  uint64_t flags = 0;
  int similarityKind = 1;

  // The table and its companions.
  bool sqlite = false;
  SqlFieldVector fields;
  int keyPosition = -1;
  KivString pkeyName;
  KivString chemTable;  // the table whose companions are used (the one behind a view)
  KivString keyTable, simKeyTable, key3dTable, confTable, ukeyTable;
  KivString simKindText;
  bool tableIsView = false;

  // Options.
  bool append = false, stereo = false, cistrans = false, explain = false, countOnly = false, noSalt = false;
  KivStringVector patterns;
  bool chemical = false;
  KivStringVector simPatterns;
  KivString separator;
  KivString patternText, keywordText, matchOptions, filter;
  SearchStatement exclusion, extra;
  SearchStatement fieldList;
  bool allColumns = false;

  // Arguments of the per-connection defaults (set when non-empty).
  SearchStatement fpArgs, key3dArgs, match3dArgs, molArgs, distArgs;

  SearchStatement statement;
  bool paging = false;
  bool confMode = false;
  // A count counts the statement's rows (similarity order, 3D groups)
  // rather than reading one count expression.
  bool countRows = false;

  // The destination.
  bool outputGiven = false;
  KivString outputText;
  bool viewOutput = false;
  URefPointer<VekSql> outSession;
  std::unique_ptr<VekSqlAutoRollback> guard;
  bool sameDatabase = false;
  KivString outTable;
  VekTable result;
  KivStringVector fieldNames;

  // Counters.
  int hits = 0;
  int64_t minId = 0, maxId = 0;
  int chunk = 100;
};

// The search engine: reads the rest of the command, builds, runs and
// stores. 1, or 0 after the message (or silently where the session told).
// hold: the command's hold of the file's lock, taken before its first
// read; null for one of the search's own.
int vkFindDravex_(const URefPointer<VekSql>& session, const KivString& table, const KivString& resultName, int limit,
                  uint64_t flags, int similarityKind, SqliteReadHold* hold = nullptr);

// " AND (<query=>) " for a non-empty query= text, else the option as read.
KivString getExtraCond();

// The statement kinds other than substructure; 1, or 0 after the message.
int similarityStatement(SearchRequest& r);
int combinedStatement(SearchRequest& r);
int exactStatement(SearchRequest& r);
int keywordStatement(SearchRequest& r);
void plainStatement(SearchRequest& r);
void statement3d(SearchRequest& r);

// The result columns of a 3D search standing where the column mol stands.
KivString superpositionColumns(const SearchRequest& r);

// The run: completion, defaults, count or table mode, destination. 1 or 0.
int runSearch(SearchRequest& r);

// Destinations.
int openDatabaseOutput(SearchRequest& r);
int prepareDestination(SearchRequest& r);
int finishSearch(SearchRequest& r);

// The size of the molid chunks of a range (about a hundredth, at least 100).
int searchChunkSize(int64_t minId, int64_t maxId);

// Whether a name may stand in the link script of the "3D" column.
bool plainSqlName(const KivString& name);

// The link script of the "3D" column of a result table named result over
// table with its conformation table and the extra columns of it.
KivString conformationLink(const KivString& result, const KivString& table, const KivString& confTable,
                           const KivString& columns);

#endif
