// The statement kinds of the chemical search besides substructure:
// similarity (nearest first), similarity restricted by a substructure,
// exact match through the unique keys, keywords through the full-text
// index, the plain condition, and the 3D searches over conformations or
// single structures with their superposition columns.
#include <cerrno>
#include <cstdlib>

#include "base/values/kivstringrep.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vocabulary.h"
#include "sql/client/vkcommon_msg.h"
#include "sql/dravex/sqlite/sqlfunctions.h"  // disable_fpmatch3d
#include "sql/dravex/vksql_search.h"

namespace vksql_searchkinds {

KivString realText(double v) { return KivStringRep("%1").arg(v).s(); }

// The text of a molid the lookup found, when it is a 64-bit integer: a
// crafted key table holding other texts adds nothing to the statement.
bool integerText(const KivString& text, std::string* out) {
  // Strict parse of the whole text: null, empty, trailing characters ("42x") and values beyond 64
  // bits (errno set by strtoll) are refused. What goes out is the number printed again, not the
  // text read, so " 007" becomes "7" and only digits and a sign reach the statement.
  const char* p = text.c_str();
  if (!p || !*p) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(p, &end, 10);
  if (errno != 0 || end == p || *end != '\0') return false;
  *out = std::to_string(v);
  return true;
}

// The threshold condition on a distance expression: within r (r > 0), at
// least -r (r < 0), none for 0.
SearchStatement threshold(const SearchStatement& distance, double r) {
  // The sign of r picks the direction: 0.3 keeps distances up to 0.3, -0.4 keeps those of 0.4 and
  // more. For 0 the returned statement is empty, and both similarity statements test isEmpty()
  // before they place it.
  SearchStatement c;
  if (r > 0)
    c.append(distance).add(" <= ").add(realText(r));
  else if (r < 0)
    c.append(distance).add(" >= ").add(realText(-r));
  return c;
}

}  // namespace vksql_searchkinds

using namespace vksql_searchkinds;

int similarityStatement(SearchRequest& r) {
  VekSql& s = *r.session;
  // The rows are ordered by distance, so a count wraps the whole select instead of swapping a
  // count expression into ":fields".
  r.countRows = true;
  // Filled before the distance expression because the two dialects use it differently: SQLite
  // calls fpdist_def, whose arguments SearchDefaults::set() hands to the connection beforehand,
  // while the other branch writes the same arguments into the call.
  r.distArgs.literal(r.patternText).add(",'smarts',").literal(r.simKindText);
  SearchStatement e;
  if (r.sqlite)
    e.add(" fpdist_def(tk.molkey)");
  else
    e.add(" fpdist(tk.molkey,").append(r.distArgs).add(")");
  SearchStatement condition = threshold(e, gecmdb(0));
  // A zero radius gives no condition, but "where" is already in the text and the exclusion and
  // extra conditions follow it as further terms, so a true term stands in.
  if (condition.isEmpty()) condition.add("(1=1)");
  SearchStatement& q = r.statement;
  q.add("select").append(e);
  // A view leads the join, so its rows without a similarity key stay, with a NULL tk.molkey. For a
  // table the key table leads, and rows without a key do not appear. Names go in through user(),
  // so a table name holding ":fields" is not taken for a placeholder.
  if (r.tableIsView)
    q.add(" as dist, :fields from ")
        .user(s.escapedTableName(r.table))
        .add(" as t LEFT JOIN ")
        .user(s.escapedTableName(r.simKeyTable))
        .add(" as tk on (tk.molid=t.molid)  where ");
  else
    q.add(" as dist, :fields from ")
        .user(s.escapedTableName(r.simKeyTable))
        .add(" as tk LEFT JOIN ")
        .user(s.escapedTableName(r.table))
        .add(" as t on (tk.molid=t.molid)  where ");
  q.append(condition);
  if (!r.exclusion.isEmpty()) q.add(" ").append(r.exclusion);
  if (!r.extra.isEmpty()) q.add(" ").append(r.extra);
  q.add(" order by dist :limit");
  return 1;
}

int combinedStatement(SearchRequest& r) {
  VekSql& s = *r.session;
  r.countRows = true;
  const double radius = gecmdb(0);
  const KivString reference = r.simPatterns.isNull() ? KivString("") : r.simPatterns.join(r.separator);
  SearchStatement e;
  // The distance is measured on tsk, the similarity keys, while the substructure screen below
  // reads tk, the substructure keys. Here fpdist gets its arguments in the text for both dialects,
  // so distArgs stays empty and no fpdist default is set.
  e.add("fpdist(tsk.molkey,").literal(reference).add(",'smarts',").literal(r.simKindText).add(")");
  SearchStatement& q = r.statement;
  q.add("select ")
      .append(e)
      .add(" as dist, :fields from ")
      .user(s.escapedTableName(r.keyTable))
      .add(" as tk LEFT JOIN ")
      .user(s.escapedTableName(r.table))
      .add(" as t on (tk.molid=t.molid) LEFT JOIN ")
      .user(s.escapedTableName(r.simKeyTable))
      .add(" as tsk on (tsk.molid=t.molid) ");
  // The fingerprint test screens rows by their keys and molmatch then checks the structure itself.
  // fpArgs serves SQLite as the connection default behind fpmatch_def and the other dialect as
  // inline arguments; molmatch takes its pattern inline in both.
  r.fpArgs.literal(r.patternText).add(",'smarts','sss'");
  if (r.sqlite)
    q.add(" where fpmatch_def(tk.molkey)");
  else
    q.add(" where fpmatch(tk.molkey,").append(r.fpArgs).add(")");
  q.add(" and molmatch(t.mol,").literal(r.patternText).add(",'smarts',").literal(r.matchOptions).add(")");
  q.add(r.filter).add(" ");
  q.add("  ").append(r.exclusion).add(" ");
  q.add(" ").append(r.extra).add("  ");
  // The threshold is a condition of each row: a HAVING clause without
  // grouping would fold the whole result into one row.
  const SearchStatement within = threshold(e, radius);
  if (!within.isEmpty()) q.add(" and ").append(within);
  q.add(" order by dist :limit ");
  return 1;
}

int exactStatement(SearchRequest& r) {
  VekSql& s = *r.session;
  if (!s.tableExists(r.ukeyTable)) return wrer("Cannot find '%s' table", r.ukeyTable.c_str()), 0;
  // Three key columns can answer the lookup. The cis/trans one is tried first; if it is not asked
  // for or its version check fails, a search without stereo uses molkeyns when that version check
  // passes. What remains, stereo searches included, compares the full molkey.
  const char* lookup = "select molid from %1 where molkey=uniquekey('%2') and molkey is not null";
  if (r.cistrans && s.checkDravexVersion("1.9.81", true))
    lookup = "select molid from %1 where molkeyct=uniquekey('%2','cistrans') and molkey is not null";
  else if (!r.stereo && s.checkDravexVersion("1.9.5", true))
    lookup = "select molid from %1 where molkeyns=uniquekey('%2','nostereo') and molkey is not null";
  std::string ids;
  for (int i = 0; i < r.patterns.size(); ++i) {
    // The pattern sits inside a quoted literal of the lookup text, so its quotes are doubled after
    // the backslash step: a'b becomes a''b.
    KivString pattern = s.escapedBackslah(r.patterns[i]);
    pattern.replace("'", "''");
    const KivString text = KivStringRep(lookup).arg(s.escapedTableName(r.ukeyTable), pattern).s();
    const KivStringVector found = s.simpleVectorQuery(text, 0);
    for (int k = 0; !found.isNull() && k < found.size(); ++k) {
      std::string id;
      // A molid that is no 64-bit integer is skipped, not reported. Two patterns may find the same
      // molid; the repeat is harmless because the ids only form an IN list, which returns a row
      // once.
      if (!integerText(found[k], &id)) continue;
      if (!ids.empty()) ids += ",";
      ids += id;
    }
  }
  // Many SQL dialects reject an empty IN list, so without a hit the list becomes "0" and the
  // statement still parses and runs.
  if (ids.empty()) ids = "0";
  SearchStatement& q = r.statement;
  q.add("select :fields from ").user(s.escapedTableName(r.table)).add(" as t  where molid in (");
  q.add(KivString(ids.c_str())).add(") ").append(r.extra);
  return 1;
}

int keywordStatement(SearchRequest& r) {
  VekSql& s = *r.session;
  KivString join, condition;
  // The session supplies two texts for the keywords: a further table for the FROM list, which may
  // be empty, and the condition. Both go in as outside text, so a keyword such as ":limit"
  // survives rendering.
  if (!s.fulltextQueryConditions(r.table, KivString("t"), r.pkeyName, r.keywordText, &join, &condition))
    return wrer("table '%s' is not configured for keyword search", r.table.c_str()), 0;
  SearchStatement& q = r.statement;
  q.add("SELECT :fields from ").user(s.escapedTableName(r.table)).add(" as t ");
  if (!join.isEmpty()) q.add(",").user(join);
  // The parentheses keep an OR inside the keyword condition from absorbing the extra condition
  // joined after it.
  q.add(" where (").user(condition).add(")");
  if (!r.extra.isEmpty()) q.add(" ").append(r.extra);
  q.add(" :limit");
  return 1;
}

void plainStatement(SearchRequest& r) {
  SearchStatement& q = r.statement;
  // The constant true term lets the exclusion and the extra condition follow as " AND ..." terms,
  // or be empty, without leaving a bare "where".
  q.add("SELECT :fields from ").user(r.session->escapedTableName(r.table)).add(" as t  where (1=1) ");
  q.append(r.exclusion).add(" ").append(r.extra).add(" :limit");
}

void statement3d(SearchRequest& r) {
  VekSql& s = *r.session;
  const double radius = gecmdb(0.5);
  // This is a global switch, so it is assigned on each 3D search, on or off; otherwise the choice
  // of one search would carry over to the next.
  disable_fpmatch3d = gecmop(cm_amber) != 0;
  const bool group = (r.flags & kSearchGroup) || gecmop(cm_group);
  const bool superimpose = (r.flags & kSearchSuperimpose) != 0;
  if (superimpose) r.key3dArgs.literal(r.patternText);
  // Pattern and radius together. In SQLite they become the molmatch3d default; elsewhere the
  // single-structure branch puts them inline, and the conformation branch spells out the same two
  // values.
  r.match3dArgs.literal(r.patternText).add(",").add(realText(radius));
  SearchStatement& q = r.statement;
  if (s.tableExists(r.confTable)) {
    // Outside SQLite the match is an aggregate in HAVING, so grouping by molecule is forced.
    // SQLite can also test conformations one by one, and then a molecule may give several rows,
    // one for each matching conformation.
    const bool grouping = r.sqlite ? group : true;
    q.add("select :fields from ")
        .user(s.escapedTableName(r.confTable))
        .add(" as tc, ")
        .user(s.escapedTableName(r.key3dTable))
        .add(" as tk, ")
        .user(s.escapedTableName(r.table))
        .add(" as t where (tk.id=tc.id) and (tk.molid=t.molid)");
    if (r.paging) q.add(" and  t.molid >= :fr and t.molid <= :to ");
    if (superimpose) {
      if (r.sqlite)
        q.add(" and fpmatch3d_def(tk.molkey)");
      else
        q.add(" and fpmatch3d(tk.molkey,").append(r.key3dArgs).add(")");
    }
    if (!r.extra.isEmpty()) q.add(" ").append(r.extra);
    if (grouping) q.add(" group by tc.molid");
    // With GROUP BY a count expression would return one number per molecule, so grouped searches
    // count the rows of the wrapped select instead.
    r.countRows = grouping;
    if (!r.sqlite)
      q.add(" having group_molmatch3d( t.mol,tc.conf,").literal(r.patternText).add(", ").add(realText(radius)).add(" )");
    else if (grouping)
      q.add(" having group_molmatch3d_def( t.mol,tc.conf )");
    else
      q.add(" and molmatch3d_def( t.mol,tc.conf )");
    // Read later by superpositionColumns, which then picks the aggregate forms over tc.conf; this
    // statement therefore has to be built before the result columns are.
    r.confMode = true;
  } else {
    q.add("select :fields from ")
        .user(s.escapedTableName(r.key3dTable))
        .add(" as tk LEFT JOIN ")
        .user(s.escapedTableName(r.table))
        .add(" as t on (tk.molid=t.molid)  where");
    // The text ends in a bare "where", so the optional range and key tests each bring their own
    // trailing "and". The molmatch3d test below is unconditional and closes the chain, whichever
    // of them are present.
    if (r.paging) q.add(" tk.molid >= :fr and tk.molid <= :to and");
    if (superimpose) {
      if (r.sqlite)
        q.add(" fpmatch3d_def(tk.molkey)");
      else
        q.add(" fpmatch3d(tk.molkey,").append(r.key3dArgs).add(")");
      q.add(" AND ");
    }
    if (r.sqlite)
      q.add(" molmatch3d_def(t.mol)");
    else
      q.add(" molmatch3d(t.mol,").append(r.match3dArgs).add(")");
    if (!r.exclusion.isEmpty()) q.add(" ").append(r.exclusion);
    if (!r.extra.isEmpty()) q.add(" ").append(r.extra);
  }
  q.add(" :limit");
}

KivString superpositionColumns(const SearchRequest& r) {
  const bool frame = (r.flags & kSearchFrame) != 0;
  SearchStatement c;
  if (r.sqlite) {
    // The pattern is not repeated here: the _def functions take no pattern argument, so only the
    // 'linker' option can appear between the parentheses.
    c.add("superimpose_def(").add(frame ? "'linker'" : "").add(") as mol,molrmsd_def() as rmsd");
  } else if (r.confMode) {
    // Both columns repeat the pattern, quoted by literal(). For pattern P with the frame flag the
    // text is group_superimpose(t.mol,tc.conf,'P','linker') as
    // mol,group_molrmsd(t.mol,tc.conf,'P') as rmsd. The option applies to the superposition only,
    // not to the RMSD.
    c.add("group_superimpose(t.mol,tc.conf,").literal(r.patternText).add(frame ? ",'linker'" : "").add(") as mol,");
    c.add("group_molrmsd(t.mol,tc.conf,").literal(r.patternText).add(") as rmsd");
  } else {
    const KivString mol = r.session->escapedColumnName("mol");
    c.add("superimpose(").user(mol).add(",").literal(r.patternText).add(frame ? ",'linker'" : "").add(") as mol,");
    c.add("molrmsd(").user(mol).add(",").literal(r.patternText).add(") as rmsd");
  }
  return c.render({});
}
