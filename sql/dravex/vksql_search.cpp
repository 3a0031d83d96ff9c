// The chemical search engine of find dravex: the statement text with its
// generator and outside pieces, the reading and preparation of the
// request, the choice of the statement kind and the substructure
// statement, which screens by fingerprint keys before the full match.
#include "sql/dravex/vksql_search.h"

#include <optional>

#include "base/io/kivregex.h"
#include "chem/shell/findtable.h"  // getPatternArg
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vocabulary.h"
#include "sql/client/vkcommon_msg.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"  // SqliteReadHold
#include "sql/dravex/vksql_commands.h"  // statementMacroSubstitue

// ---- the statement text

SearchStatement& SearchStatement::piece(const KivString& text, bool outside) {
  // Empty text leaves no piece, so callers may pass optional parts unchecked. The flag stored
  // beside the text tells render whether to copy the piece verbatim or search it for placeholders.
  if (!text.isEmpty()) pieces_.emplace_back(std::string(text.c_str(), text.length()), outside);
  return *this;
}

SearchStatement& SearchStatement::literal(const KivString& text) {
  // Null becomes an empty string before quoting, so an argument position stays filled.
  // patternArguments relies on this when the match options are empty.
  return user(KivString::dressSingleQuote(text.isNull() ? KivString("") : text, true));
}

SearchStatement& SearchStatement::append(const SearchStatement& other) {
  // The flags are copied with the texts, so pieces stay protected from replacement after the join.
  // The other statement must not be this one, since a vector cannot insert a range of itself.
  pieces_.insert(pieces_.end(), other.pieces_.begin(), other.pieces_.end());
  return *this;
}

void SearchStatement::prepend(const KivString& text) {
  if (!text.isEmpty()) pieces_.insert(pieces_.begin(), {std::string(text.c_str(), text.length()), false});
}

// Replaces placeholders in the unprotected pieces: with :fr as 1 and :to as 1000, "tk.molid >= :fr
// and tk.molid <= :to" becomes "tk.molid >= 1 and tk.molid <= 1000". The first matching entry of
// the list wins, so a name that begins another must come after it. Pieces are searched singly, so
// a placeholder must lie whole within one piece.
KivString SearchStatement::render(const std::vector<std::pair<std::string, std::string>>& with) const {
  std::string out;
  for (const auto& p : pieces_) {
    if (p.second) {
      out += p.first;
      continue;
    }
    // One pass: a replacement's own text is never searched again.
    const std::string& s = p.first;
    for (size_t i = 0; i < s.size();) {
      bool replaced = false;
      for (const auto& w : with) {
        // An empty name would match at every position without advancing i, and the loop would not
        // end.
        if (!w.first.empty() && s.compare(i, w.first.size(), w.first) == 0) {
          out += w.second;
          i += w.first.size();
          replaced = true;
          break;
        }
      }
      if (!replaced) out += s[i++];
    }
  }
  return KivString(out.c_str(), static_cast<int>(out.size()));
}

namespace vksql_search {

bool warnOn() { return settingOn("l_warn"); }

const KivRegex& filterCheck() {
  // Accepts "=2" or " >=10 ", but not "> 1" with a space after the operator, nor a bare "1". The
  // accepted text is put straight behind the molmatch call in the SQL, so this pattern decides
  // what can get there.
  static const KivRegex check("^[\\s]*(=|!=|>|<|>=|<=)[\\d]+[\\s]*$", 0);
  return check;
}

// The companions of the chemical table and the similarity keys' kind.
void keyTableNames(SearchRequest& r, const KivString& chem) {
  // For "mols" this gives mols_key, mols_conf and so on, and mols_keytr instead of mols_keysim for
  // kind 3. prepare calls it again when a chemical table is found behind a view, replacing all the
  // names at once.
  r.chemTable = chem;
  r.keyTable = chem + "_key";
  r.key3dTable = chem + "_key3d";
  r.confTable = chem + "_conf";
  r.ukeyTable = chem + "_ukey";
  // The triplet keys are built for the pattern key type "triplett".
  r.simKeyTable = chem + (r.similarityKind == 3 ? "_keytr" : "_keysim");
  r.simKindText = r.similarityKind == 3 ? "triplett" : "sim";
}

// 6. filter=: a match-count condition, else dropped with a warning.
void readFilter(SearchRequest& r) {
  const char* text = geopst(cm_filter);
  if (!text || !*text) return;
  if (filterCheck().match(KivString(text))) {
    r.filter = KivString(text);
    return;
  }
  if (warnOn())
    wrou(" Warning> Incorrect filter expression '%s' igonred. Hint: use filter='>1' or filter='=2' to filter number "
         "of matches\n",
         text);
}

// 7. output= and view.
void readOutput(SearchRequest& r) {
  const char* text = geopst(cm_output);
  // A missing option leaves outputText null, while output= without a name leaves it empty. prepare
  // tells the two apart: null means a shell table, empty is an error.
  r.outputGiven = text != nullptr;
  r.outputText = text ? KivString(text) : KivString();
  // A search that writes holds no read: its changes must commit.
  if (r.outputGiven && r.readHold) r.readHold->release();
  const bool view = gecmop(cm_view) != 0;
  // Set before the early return, because prepare needs it whether or not the view option was
  // given.
  r.tableIsView = r.session->viewExists(r.table);
  if (!view) return;
  if (!r.outputText.isEmpty()) {
    if (r.session->supportViews())
      r.viewOutput = true;
    else if (warnOn())
      wrou(" Warning> the database version your running does not support views. Ignoring 'view' option.\n");
  } else if (warnOn()) {
    wrou(" Warning> view name was not specified. Ignoring 'view' option. Hint: use 'output=\"viewname\"\n");
  }
}

// 19. field=: columns of t, or every column for "*".
void readFields(SearchRequest& r, const char* text) {
  r.allColumns = true;
  if (!text || !*text) return;
  r.allColumns = false;
  const GVector<KivString> parts = KivString(text).split(',');
  bool first = true;
  for (int i = 0; i < parts.size(); ++i) {
    KivString element = parts[i];
    // A qualifier is dropped and replaced by the statement's own alias: "m.name" becomes "name"
    // and is written as t.name.
    const int dot = element.find(KivString("."));
    if (dot >= 0) element = element.mid(dot + 1);
    // A star anywhere in the list discards the columns gathered so far: "name,*" selects the same
    // as "*".
    if (element == "*") {
      r.fieldList = SearchStatement();
      r.allColumns = true;
      return;
    }
    if (!first) r.fieldList.add(",");
    first = false;
    r.fieldList.add("t.").user(r.session->escapedColumnName(element));
  }
}

// A pattern with the topological distance bond needs functions of 1.9.1.
bool distanceBondAllowed(SearchRequest& r) {
  if (r.patterns.isEmpty() || r.patterns[0].find(KivString("~~")) < 0) return true;
  return r.session->checkDravexVersion("1.9.1", true);
}

// Returns 1, or 0 to stop the search. The order matters: readOutput finds out whether the table is
// a view before the primary key is required, and the key table names must be settled before the
// similarity table is looked up.
int prepare(SearchRequest& r) {
  VekSql& s = *r.session;
  r.sqlite = s.databaseType == 0;
  r.fields = s.describeTable(r.table, 0xffff, &r.keyPosition);
  keyTableNames(r, r.table);
  r.append = gecmop(cm_append) != 0;
  r.stereo = gecmop(cm_stereo) != 0;
  r.cistrans = gecmop(cm_cistrans) != 0;
  if (gecmop(cm_info)) r.explain = gecmop(cm_only) != 0;
  r.countOnly = gecmop(cm_only) != 0;
  r.noSalt = gecmop(cm_salt) != 0;
  bool chemical = false;
  r.patterns = getPatternArg(&chemical, r.flags, 322, !(r.flags & kSearchExact), (r.flags & kSearchGroup) != 0);
  r.chemical = chemical;
  // A search of both kinds reads a second pattern set for its similarity part; chooseStatement
  // sends this pair of flags to combinedStatement.
  if ((r.flags & kSearchSubstructure) && (r.flags & kSearchSimilarity)) {
    bool second = false;
    r.simPatterns = getPatternArg(&second, 0, 322, true, false);
  }
  readFilter(r);
  readOutput(r);
  if (r.keyPosition < 0 && !r.tableIsView)
    return wrer("primary key column not found in %s.", r.table.c_str()), 0;
  if (r.keyPosition >= 0) r.pkeyName = r.fields[r.keyPosition].name;
  if (r.tableIsView) {
    // A name without a dot is first qualified with the connection's database. If a chemical table
    // is found, the key tables are named after it while r.table remains the view; otherwise the
    // names derived from the view stay.
    const KivString behind = s.findChemicalTableForView(
        r.table.find(KivString(".")) >= 0 ? r.table : sqlFullTableName(s.connectParams.database, r.table));
    if (!behind.isEmpty()) keyTableNames(r, behind);
  }
  if ((r.flags & kSearchSimilarity) && !s.tableExists(r.simKeyTable)) {
    if (warnOn())
      wrou(" Warning> similarity fingerprints were not generated for '%s'. Switching to substructure "
           "fingerprints.\n Hint> build dravex \"%s\" similarity\n",
           r.table.c_str(), r.table.c_str());
    // Built from chemTable, not r.table, so that the fallback also works for a view over a
    // chemical table.
    r.simKeyTable = r.chemTable + "_key";
    r.simKindText = "sss";
  }
  const char* fieldText = geopst(cm_field);
  // Copied now and parsed at the end of prepare, so the column list does not depend on the
  // option's buffer surviving the calls between.
  const KivString fieldCopy = fieldText ? KivString(fieldText) : KivString();
  if (!r.outputText.isNull()) {
    // An empty name names no table to write.
    if (r.outputText.isEmpty()) return wrer("output table name not specified"), 0;
    if (!openDatabaseOutput(r)) return 0;
  }
  // A negative limit means none was set. The default applies to shell results; with output= it
  // stays negative.
  if (r.limit < 0 && !r.outputGiven) r.limit = 100000;
  // A match-count filter needs "all" in the options. With filter and stereo the text is
  // "all,stereo"; without a filter it is ",stereo".
  r.matchOptions = r.filter.isEmpty() ? "" : "all";
  if (r.stereo) r.matchOptions += ",stereo";
  if (r.noSalt) r.matchOptions += ",nosalt";
  if (r.chemical) {
    r.patternText = r.patterns.join(r.separator);
    // A chemical pattern with no search kind is taken as substructure. This must precede
    // chooseStatement, which would otherwise end in exactStatement.
    if (!(r.flags & (kSearchSubstructure | kSearchSimilarity | kSearchExact | kSearchPharmacophore |
                     kSearchSuperimpose)))
      r.flags |= kSearchSubstructure;
    if (!distanceBondAllowed(r)) return 0;
  } else if (!r.patterns.isNull() && r.patterns.size() > 0) {
    // Patterns that are not chemical become keywords. patternText stays empty, and that is how
    // chooseStatement comes to keywordStatement.
    r.keywordText = r.patterns.join(KivString(" "));
  }
  geoplo1(cm_key, 0);
  // Chunks are bounded on tk.molid, and the statement over a view has no tk.
  r.paging = !r.viewOutput && !r.tableIsView;
  bool excludeChemical = false;
  const KivStringVector excluded = getPatternArg(&excludeChemical, r.flags, cm_exclude, true, false);
  const KivString excludeText = excluded.isNull() ? KivString() : excluded.join(r.separator);
  if (!excludeText.isEmpty()) r.exclusion.add("and molmatch(t.mol,").literal(excludeText).add(",'smarts')=0 ");
  const KivString extra = getExtraCond();
  if (!extra.isEmpty()) {
    // Variables are expanded before the text joins the statement: "t.x > :v" with the integer v at
    // -2 becomes "t.x > (-2)". A null result means the substitution failed and has already printed
    // its message.
    const KivString expanded = statementMacroSubstitue(extra);
    if (expanded.isNull()) return 0;
    r.extra.user(expanded);
  }
  readFields(r, fieldCopy.isNull() ? nullptr : fieldCopy.c_str());
  return 1;
}

// The structure-match pattern and options as function arguments.
SearchStatement patternArguments(const KivString& pattern, const KivString& kind) {
  // For pattern CO and kind sss this yields 'CO','smarts','sss'.
  SearchStatement a;
  a.literal(pattern).add(",'smarts',").literal(kind);
  return a;
}

// Joins the key table to the molecules by molid and puts the fingerprint test before the full
// match. A view has no key table joined, so it gets the full match alone. The placeholders
// :fields, :fr, :to and :limit remain for render.
void substructureStatement(SearchRequest& r) {
  VekSql& s = *r.session;
  SearchStatement& q = r.statement;
  if (r.tableIsView)
    q.add("select :fields from ").user(s.escapedTableName(r.table)).add(" as t where");
  else
    q.add("select :fields from ")
        .user(s.escapedTableName(r.keyTable))
        .add(" as tk LEFT JOIN ")
        .user(s.escapedTableName(r.table))
        .add(" as t on (tk.molid=t.molid)  where");
  if (r.paging) q.add(" tk.molid >= :fr and tk.molid <= :to and");
  if (!r.tableIsView) {
    // Kept in the request for either database, though the SQLite statement does not contain them:
    // its _def functions take just the column.
    r.fpArgs = patternArguments(r.patternText, KivString("sss"));
    if (r.sqlite)
      q.add(" fpmatch_def(tk.molkey)");
    else
      q.add(" fpmatch(tk.molkey,").append(r.fpArgs).add(")");
    q.add(" AND ");
  }
  r.molArgs = patternArguments(r.patternText, r.matchOptions);
  // The filter follows the call directly, as in molmatch_def(t.mol)>1; without one, the call
  // itself is the condition.
  if (r.sqlite)
    q.add(" molmatch_def(t.mol)").add(r.filter);
  else
    q.add(" molmatch(t.mol,").append(r.molArgs).add(")").add(r.filter);
  // Both additions follow a finished condition, so each must bring its own "and", as the exclusion
  // built in prepare does.
  if (!r.exclusion.isEmpty()) q.add(" ").append(r.exclusion);
  if (!r.extra.isEmpty()) q.add(" ").append(r.extra);
  q.add(" :limit");
}

// The statement of the request's kind; 1, or 0 after the message.
int chooseStatement(SearchRequest& r) {
  // Only the substructure and 3D statements run in molid chunks.
  const bool paging = r.paging;
  r.paging = false;
  if (!r.patternText.isEmpty()) {
    const bool sub = (r.flags & kSearchSubstructure) != 0, sim = (r.flags & kSearchSimilarity) != 0;
    // Similarity is tested first, so a request with both flags is not taken for a plain
    // substructure search.
    if (sim) return sub ? combinedStatement(r) : similarityStatement(r);
    r.paging = paging;
    if (sub) return substructureStatement(r), 1;
    if (r.flags & (kSearchPharmacophore | kSearchSuperimpose)) return statement3d(r), 1;
    r.paging = false;
    return exactStatement(r);
  }
  if (!r.keywordText.isEmpty()) return keywordStatement(r);
  plainStatement(r);
  return 1;
}

}  // namespace vksql_search

int vkFindDravex_(const URefPointer<VekSql>& session, const KivString& table, const KivString& resultName, int limit,
                  uint64_t flags, int similarityKind, SqliteReadHold* hold) {
  using namespace vksql_search;
  // A search into a shell table only reads: its catalogue reads, pattern
  // settings and chunks share one hold of the file's lock (let go as soon
  // as output= names a table to write).
  std::optional<SqliteReadHold> own;
  // Without a hold from the caller, a local one is made. It is declared before the request, so the
  // pointer in r stays valid through runSearch until r is gone.
  if (!hold) hold = &own.emplace(session.get());
  SearchRequest r;
  r.readHold = hold;
  r.session = session;
  r.table = table;
  r.resultName = resultName;
  r.limit = limit;
  r.flags = flags;
  r.similarityKind = similarityKind;
  // Must be set before prepare, which joins the patterns with it: CO and CN become "CO||CN" or
  // "CO|CN".
  r.separator = session->checkDravexVersion("1.9.3", true) ? "||" : "|";
  if (!prepare(r)) return 0;
  if (!chooseStatement(r)) return 0;
  return runSearch(r);
}
