// The run of a chemical search: the statement completed (result columns,
// limit, molid chunks), the pattern defaults of the connection set before
// and cleared after on every exit, and the count or the rows fetched chunk
// by chunk into the destination.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "sql/client/dotsprogress.h"
#include "sql/client/vkcommon_msg.h"
#include "sql/dravex/vksql_search.h"

namespace vksql_searchrun {

using Subs = std::vector<std::pair<std::string, std::string>>;

// A null string becomes an empty one, since std::string must not be built from a null pointer; the
// explicit length keeps any embedded zero bytes.
std::string str(const KivString& s) { return s.isNull() ? std::string() : std::string(s.c_str(), s.length()); }

// The pattern defaults of one search on its connection: set in the order
// the statements need them and cleared whatever ends the search, so that
// no later statement of the connection meets a stale pattern.
class SearchDefaults {
public:
  explicit SearchDefaults(SearchRequest& r) : r_(r) {}
  ~SearchDefaults() { clear(); }
  // A copy would carry the same list of names, and its destructor would clear the connection's
  // defaults while the original still relies on them.
  SearchDefaults(const SearchDefaults&) = delete;
  SearchDefaults& operator=(const SearchDefaults&) = delete;

  bool set() {
    const std::pair<const char*, const SearchStatement*> order[] = {{"fpmatch", &r_.fpArgs},
                                                                    {"fpmatch3d", &r_.key3dArgs},
                                                                    {"molmatch3d", &r_.match3dArgs},
                                                                    {"molmatch", &r_.molArgs},
                                                                    {"fpdist", &r_.distArgs}};
    for (const auto& d : order) {
      if (d.second->isEmpty()) continue;
      SearchStatement text;
      text.add("select ").add(d.first).add("_set_def(").append(*d.second).add(")");
      // The name is recorded before the statement runs, so a default whose setting fails is
      // cleared as well. Empty arguments are skipped, so a search sets only what its statement
      // kind filled in; fpArgs, for example, gives select fpmatch_set_def('P','smarts','sss').
      set_.push_back(d.first);
      if (!r_.session->execQuery(text.render({}))) return false;
    }
    return true;
  }
  // False when a clearing statement fails.
  bool clear() {
    bool ok = true;
    for (const char* name : {"fpmatch", "molmatch", "fpdist", "fpmatch3d", "molmatch3d"}) {
      bool wasSet = false;
      for (const std::string& s : set_) wasSet = wasSet || s == name;
      // A failure does not end the loop: the remaining defaults are still cleared, and the result
      // reports that one of them failed.
      if (wasSet && !r_.session->execQuery(KivString("select ") + name + "_clear_def()")) ok = false;
    }
    // Emptying the list makes a second call do nothing, so the destructor sends no statements
    // after runSearch has cleared explicitly.
    set_.clear();
    return ok;
  }

private:
  SearchRequest& r_;
  std::vector<std::string> set_;
};

// The result columns: T's fields (the chemical column as superposition
// and RMSD in a 3D search) when all are asked, then those of field=.
KivString resultColumns(const SearchRequest& r) {
  VekSql& s = *r.session;
  std::string out;
  if (r.allColumns) {
    const bool in3d = (r.flags & (kSearchPharmacophore | kSearchSuperimpose)) != 0;
    for (int i = 0; i < r.fieldNames.size(); ++i) {
      if (i) out += ",";
      // In a 3D search this one field yields two result columns, mol and rmsd. The others get the
      // "t." prefix because joined key tables also have columns such as molid, and a bare name
      // would be ambiguous.
      if (in3d && r.fieldNames[i] == "mol")
        out += str(superpositionColumns(r));
      else
        out += "t." + str(s.escapedColumnName(r.fieldNames[i]));
    }
  }
  // Appended as it stands: a comma between the table's columns and these must come from the field
  // list's own text.
  out += str(r.fieldList.render({}));
  return KivString(out.c_str(), static_cast<int>(out.size()));
}

KivString countExpression(const SearchRequest& r) {
  VekSql& s = *r.session;
  if (r.pkeyName.isEmpty()) return KivString("*");
  return "count(" + s.escapedTableName("t") + "." + s.escapedColumnName(r.pkeyName) + ")";
}

// The statement of one chunk, or of the whole range.
KivString chunkText(const SearchRequest& r, const Subs& base, int64_t from, int64_t to, int limit) {
  Subs subs = base;
  subs.emplace_back(":fr", std::to_string(from));
  subs.emplace_back(":to", std::to_string(to));
  // The key includes the space before ":limit", so the statement kinds must write a space there. A
  // negative limit removes the placeholder altogether, while 0 gives " limit 0".
  subs.emplace_back(" :limit", limit >= 0 ? " limit " + std::to_string(limit) : std::string());
  KivString text = r.statement.render(subs);
  // The rows counted as they would be listed.
  if (r.countOnly && r.countRows) text = "select count(*) from (" + text + ")";
  return text;
}

void setRange(SearchRequest& r) {
  VekSql& s = *r.session;
  if (r.tableIsView) {
    r.minId = r.maxId = 0;
    r.chunk = 100;
    return;
  }
  // For a table the range covers the primary keys actually present, and the chunks are sized from
  // it. A view takes the branch above and gets a zero range without any query.
  r.maxId = s.maxPkey(r.table, r.pkeyName);
  r.minId = s.simpleIntQuery("select Min(" + s.escapedColumnName(r.pkeyName) + ") from " + s.escapedTableName(r.table));
  r.chunk = searchChunkSize(r.minId, r.maxId);
}

// A percentage: callers add chunk * 100 per chunk, so three chunks of 100 with a highest id of
// 1000 give 30000 / 1000 = 30. The test avoids dividing by zero.
int progressOf(int64_t counter, int64_t maxId) { return maxId > 0 ? static_cast<int>(counter / maxId) : 0; }

int countMode(SearchRequest& r, const Subs& base) {
  VekSql& s = *r.session;
  const bool info = settingOn("l_info");
  long long count = 0;
  // Zeroed first so that an earlier search's value does not remain if this one is cut short by an
  // exception.
  setSettingInteger("i_out", 0);
  if (r.paging) {
    std::optional<RDotsProgress> line;
    if (info) line.emplace(KivString("Searching database"), 100);
    int64_t counter = 0;
    for (int64_t from = r.minId; r.maxId >= r.minId && from <= r.maxId; from += r.chunk) {
      // Chunks are inclusive and do not overlap, so their counts can be summed: ids 1 to 250 with
      // chunk 100 run as 1-100, 101-200 and 201-300. Limit -1 drops the limit, so each chunk is
      // counted in full.
      count += s.simpleIntQuery(chunkText(r, base, from, from + r.chunk - 1, -1));
      counter += static_cast<int64_t>(r.chunk) * 100;
      // A true result from the progress line ends the loop early; the count reached so far is
      // still stored and reported.
      if (line && line->dot(progressOf(counter, r.maxId))) break;
    }
    if (line) line->close();
  } else {
    count = s.simpleIntQuery(chunkText(r, base, 1, r.maxId, -1));
  }
  setSettingInteger("i_out", count);
  if (info) wrou(" Info> %lld hits found. See i_out\n", count);
  return 1;
}

// The names a failing condition may use.
KivString allowedFunctions(SearchRequest& r) {
  VekSql& s = *r.session;
  KivStringVector names(0);
  if (r.fields.findByName("mol") >= 0) {
    const KivStringVector functions = s.dravexFunctions();
    for (int i = 0; !functions.isNull() && i < functions.size(); ++i) names.append(functions[i] + "(t.mol)");
  }
  const KivStringVector columns = s.tableColumnList(r.table);
  for (int i = 0; !columns.isNull() && i < columns.size(); ++i) names.append("t." + columns[i]);
  return names.join(KivString(","));
}

// One statement into the destination; false after the session's report.
bool fetch(SearchRequest& r, const KivString& text, unsigned flags, int* rows) {
  // The output session is handed over only when the rows must cross to another database. Within
  // one database the statement already starts with "insert into", and for a view with "create or
  // replace view", so it places its own result.
  const bool other = r.outSession && !r.sameDatabase && !r.viewOutput;
  *rows = 0;
  if (settingOn("l_bug")) wrou(" Debug> %s\n", text.c_str());
  return r.session->queryToVekOrSqlTable(text, r.result, other ? r.outSession : URefPointer<VekSql>(), r.outTable,
                                         flags, rows, r.append ? 1 : 0) != 0;
}

int pagedTableMode(SearchRequest& r, const Subs& base) {
  const bool info = settingOn("l_info");
  std::optional<RDotsProgress> line;
  if (info) line.emplace(KivString("Searching database"), 100);
  r.hits = 0;
  // An empty range or a limit of 0 is a success with no hits: no statement runs, and the
  // destination already prepared stays empty and is still finished.
  if (r.maxId < r.minId || r.limit == 0) return 1;
  int64_t counter = 0;
  for (int64_t from = r.minId;; from += r.chunk) {
    const int64_t to = from + r.chunk - 1;
    // Each chunk may fetch only what is left of the limit: with limit 50 and 30 hits so far, the
    // next one asks for 20.
    const KivString text = chunkText(r, base, from, to, r.limit >= 0 ? r.limit - r.hits : -1);
    int rows = 0;
    // Cleared before each fetch so that the message below shows this statement's error, not one
    // left by an earlier statement.
    r.session->lastReportedError = KivString("");
    if (!fetch(r, text, 2 | 4 | 8, &rows)) {
      // The progress line is ended before the error text is written.
      line.reset();
      return wrer("%s\nAllowed filter functions are: %s", r.session->lastReportedError.c_str(),
                  allowedFunctions(r).c_str()),
             0;
    }
    r.hits += rows;
    // Progress is the larger of the share of the limit reached and the share of the range walked,
    // since either can end the search. The product is taken in 64 bits because hits * 100 can
    // exceed an int.
    const int byHits = r.limit > 0 ? static_cast<int>(static_cast<int64_t>(r.hits) * 100 / r.limit) : 0;
    const int byRange = progressOf(counter, r.maxId);
    if (line && line->dot(byHits > byRange ? byHits : byRange)) break;
    if (settingOn("l_bug"))
      wrou(" Debug> fr=%lld to=%lld (of %lld) hits=%d\n", static_cast<long long>(from), static_cast<long long>(to),
           static_cast<long long>(r.maxId), r.result.isNull() ? 0 : r.result.record()->nRow);
    // Stops when the next chunk would begin past the highest id: for ids 1 to 200 with chunk 100,
    // the chunk from 101 is the last, as 201 > 200.
    if (from + r.chunk > r.maxId) break;
    counter += static_cast<int64_t>(r.chunk) * 100;
    if (r.limit >= 0 && r.hits >= r.limit) break;
  }
  return 1;
}

}  // namespace vksql_searchrun

int searchChunkSize(int64_t minId, int64_t maxId) {
  // Both ends count: 1 to 50000 gives chunks of 500, and 1 to 10100 gives 101. Smaller or empty
  // ranges fall back to 100, so the step is never zero and the loops advance.
  const int64_t size = (maxId - minId + 1) / 100;
  return size < 101 ? 100 : static_cast<int>(size);
}

int runSearch(SearchRequest& r) {
  using namespace vksql_searchrun;
  if (r.explain) r.statement.prepend("explain ");
  const bool databaseTable = r.outputGiven && !r.outTable.isEmpty() && !r.viewOutput;
  r.fieldNames = r.fields.listColumnSqlNames(!databaseTable);
  // Comes after fieldNames is set, which the insert's column list needs, and before any text is
  // rendered, because it may put "insert into" or "create or replace view" in front of the
  // statement.
  if (!prepareDestination(r)) return 0;
  Subs base;
  // When rows are counted, only the key column is selected and chunkText wraps the select.
  // Otherwise a count expression takes the place of the columns, and a normal search lists its
  // result columns.
  base.emplace_back(":fields", str(r.countOnly ? (r.countRows ? r.session->escapedTableName("t") + "." +
                                                                              r.session->escapedColumnName(r.pkeyName)
                                                                        : countExpression(r))
                                               : resultColumns(r)));
  if (r.limit < 0 || r.countOnly) r.limit = -1;
  setRange(r);
  SearchDefaults defaults(r);
  // Only SQLite statements use the _def functions; the other dialect carries its arguments in the
  // text. If setting fails, the destructor still clears what was set.
  if (r.sqlite && !defaults.set()) return 0;
  if (r.countOnly) return countMode(r, base);
  if (r.paging) {
    if (!pagedTableMode(r, base)) return 0;
  } else {
    int rows = 0;
    if (!fetch(r, chunkText(r, base, 1, r.maxId, r.limit), 2 | 4, &rows)) return 0;
    r.hits = rows;
  }
  // Cleared explicitly here, ahead of finishSearch, so that a failure can still stop the search
  // before the output transaction is committed. The earlier returns leave the clearing to the
  // destructor.
  if (!defaults.clear()) return 0;
  return finishSearch(r);
}
