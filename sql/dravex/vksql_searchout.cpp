// The destinations of a chemical search: a shell table (the default), a
// table of a connection named by output= (written in one transaction, its
// key tables rebuilt) or a view; and the completion of a search: the "3D"
// column and its link script, the headers that tie a shell result to its
// source, i_out and the closing line.
#include <string>

#include "base/io/kivregex.h"
#include "base/values/kivstringrep.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "sql/client/vkcommon_msg.h"
#include "sql/client/vksqlkeys.h"
#include "sql/dravex/vksql_search.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/tablecmds.h"  // setDisplayTableProperty

namespace vksql_searchout {

// Template for conformationLink: %1 is the result table, %2 the source table, %3 the conformation
// table, %4 the extra columns. No comma stands before %4, so that text must be empty or start with
// one.
const char kLink[] =
    "<!--vekscript name=\"1\"\n"
    "                                     s_out=\"%1_\" + %@.molid[%#]\n"
    "                                     query dravex \"select t.molid,bin2bin(mol,tc.conf) as mol %4 from %2 as t "
    "left join %3 as tc                                         on (t.molid = tc.molid) where tc.molid=\" + "
    "%@.molid[%#]                                         name=s_out\n"
    "                                        set property display $s_out\n"
    "\n"
    "--><a href=#_>%%1</a>";

// The extra columns of the conformation table that the link copies, each
// a plain name (any other could end the script's string).
KivString conformationColumns(VekSql& s, const KivString& confTable) {
  // The two alternatives are anchored separately: names that begin with "molid" and names that end
  // in "conf" are left out, since the link already selects molid and folds conf into mol.
  static const KivRegex skip("^molid|conf$", 0);
  const KivStringVector names = s.tableColumnList(confTable);
  std::string list;
  for (int i = 0; !names.isNull() && i < names.size(); ++i) {
    if (skip.match(names[i]) || !plainSqlName(names[i])) continue;
    if (!list.empty()) list += ",";
    list += "tc." + std::string(s.escapedColumnName(names[i]).c_str());
  }
  // The leading comma belongs to the list because the template has none: columns id and energy
  // give ",tc.id,tc.energy" (names escaped as the session does), and no columns give an empty
  // text.
  if (!list.empty()) list = "," + list;
  return KivString(list.c_str());
}

// The "3D" column of a shell result over a table with conformations.
void addConformationColumn(SearchRequest& r) {
  VekSql& s = *r.session;
  VekTable& t = r.result;
  // Rows are tied to their conformations through an integer molid column; a result without one
  // gets no "3D" column.
  const S_VAIIAY* ids = t.findIarrayColumnByName("molid");
  if (!ids) return;
  const int n = t.record()->nRow;
  if (n == 0) return;
  KivStringVector marks(0);
  const KivString conf = s.escapedTableName(r.confTable);
  // One count query runs for each result row, so the cost grows with the hits. Each row appends
  // exactly one mark, empty when there is no conformation, which keeps the marks aligned with the
  // rows.
  for (int i = 0; i < n; ++i) {
    const int64_t count =
        s.simpleIntQuery("select count(tc.molid) from " + conf + " as tc where molid=" + KivString::number(ids->pt[i], ""));
    marks.append(KivString(count > 0 ? "3D" : ""));
  }
  const int nCol = t.record()->nCol;
  // The column goes to position 3, or to the end of a narrower table: with 2 columns it lands at
  // 2, with 8 at 3.
  S_VASTAY* column = t.addSarrayColumn(KivString("3D"), marks, nCol < 3 ? nCol : 3, 0);
  // Both names are written into the script's quoted query. If either is not plain, the column
  // keeps its marks but gets no link.
  if (!column || !plainSqlName(r.table) || !plainSqlName(r.confTable)) return;
  demandArrayExtra(column)->format =
      conformationLink(t.name(), s.escapedTableName(r.table), conf, conformationColumns(s, r.confTable));
}

// The database part of a table's full name.
KivString databaseOf(VekSql& s, const KivString& table) {
  const GVector<KivString> parts = s.makeFullTableName(table).split('.');
  // The part before the last dot-separated one: "a.b.c" gives "b", and a name without a dot gives
  // an empty text.
  return parts.size() >= 2 ? parts[parts.size() - 2] : KivString("");
}

}  // namespace vksql_searchout

using namespace vksql_searchout;

bool plainSqlName(const KivString& name) {
  if (name.isEmpty()) return false;
  for (int i = 0; i < name.length(); ++i) {
    const char c = name[i];
    // Plain ASCII ranges, independent of the locale. "hits_2" passes; "2hits", "db.hits" and a
    // name with a space or quote do not, nor does an empty name.
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

KivString conformationLink(const KivString& result, const KivString& table, const KivString& confTable,
                           const KivString& columns) {
  return KivStringRep(kLink).arg(result, table, confTable, columns).s();
}

int openDatabaseOutput(SearchRequest& r) {
  KivString id = r.session->connectionId;
  r.outTable = r.outputText;
  // The output text is "connection;table", and anything after a second semicolon is dropped:
  // "c2;hits;x" means table hits on connection c2. Without a semicolon the whole text is a table
  // on the search's own connection.
  const int semicolon = r.outputText.find(KivString(";"));
  if (semicolon >= 0) {
    id = r.outputText.mid(0, semicolon);
    r.outTable = r.outputText.mid(semicolon + 1).field(0, ';');
  }
  const int index = VekSql::findInstanceByConnectionId(id);
  if (index < 0 || !VekSql::connDatabases_ || index >= VekSql::connDatabases_->size())
    return wrer("connection '%s' not found", id.c_str()), 0;
  r.outSession = (*VekSql::connDatabases_)[index];
  if (!r.outSession) return wrer("connection '%s' not found", id.c_str()), 0;
  if (r.outTable.isEmpty()) return wrer("output table name not specified"), 0;
  // Compared by description rather than by object, so two connections with the same description
  // count as one database. prepareDestination then lets the server insert the rows itself, and
  // fetch passes no output session.
  r.sameDatabase = r.outSession->connectionDescriptionString() == r.session->connectionDescriptionString();
  try {
    // The transaction opens before the destination is touched, so dropping, creating, filling and
    // key rebuilding all fall inside it. Only finishSearch commits it, which is why the guard
    // lives in the request.
    r.guard.reset(new VekSqlAutoRollback(r.outSession.get()));
    if (!r.guard->begin()) return 0;
  } catch (const VekSqlError& e) {
    return wrer("%s", kivErrorText(e).c_str()), 0;
  }
  return 1;
}

int prepareDestination(SearchRequest& r) {
  VekSql& s = *r.session;
  if (r.viewOutput) {
    // The select becomes the body of the view, so running the search statement creates the view
    // and no rows travel through this program.
    r.statement.prepend("create or replace view " + s.escapedTableName(r.outTable) + " as ");
    return 1;
  }
  if (r.outSession) {
    VekSql& o = *r.outSession;
    const bool exists = o.tableExists(r.outTable);
    if (exists && !r.append) {
      if (!(r.flags & kSearchDelete)) return wrer("table '%s' already exists.", r.outTable.c_str()), 0;
      // The key tables go first, while the main table still exists to be asked which keys it has.
      // An existing table is dropped only with the delete flag; otherwise the search stops with a
      // message.
      if (!o.dropKeyTables(r.outTable, o.availableDravexKeysFor(r.outTable)) || !o.dropTable(r.outTable, 0)) return 0;
    }
    // Note that exists still holds the state before the drop, so a replaced table is recreated
    // through the !append half. Only appending to an existing table skips creation; appending to a
    // missing one creates it.
    if (!exists || !r.append) {
      SqlFieldVector fields = r.fields;
      if (r.tableIsView) {
        // For a view, molid is marked as the primary key in the field list, so that the new table
        // is created with a key.
        const int molid = fields.findByName("molid");
        if (molid >= 0) {
          SqlField key = fields[molid];
          key.flags |= FIELD_PKEY;
          fields.setAt(molid, key);
        }
      }
      if (!o.createDravexTable(r.outTable, fields, 0)) return 0;
    }
    if (r.sameDatabase)
      r.statement.prepend("insert into " + o.escapedTableName(r.outTable) + " (" +
                          o.escapedColumnList(r.fieldNames, ",", KivString()) + ") ");
    return 1;
  }
  int index = -1;
  // Appending reuses the shell table of that name if there is one; otherwise, appending or not, a
  // table is made under the result name.
  if (r.append && fnimna(r.resultName.c_str(), &index) == WD_TABLE && index >= 0)
    r.result = VekTable(&sh->vatb[index]);
  else
    r.result.makeInShell(r.resultName, 0, false);
  if (r.result.isNull()) return wrer("Table not created"), 0;
  return 1;
}

int finishSearch(SearchRequest& r) {
  VekSql& s = *r.session;
  const bool in3d = (r.flags & (kSearchPharmacophore | kSearchSuperimpose)) != 0;
  if (!(r.flags & kSearchPharmacophore) && !r.result.isNull() && s.tableExists(r.confTable))
    addConformationColumn(r);
  if (r.outSession && !r.viewOutput) {
    // The output has no conformations of its own to keep.
    const unsigned keys = s.availableDravexKeysFor(r.chemTable) & ~static_cast<unsigned>(DravexKeyConf);
    r.outSession->rebuildDravexKeys(r.outTable, KivString("mol"), keys, 0, NumVector<int>());
  }
  if (r.outSession) r.outSession->updateDatabaseInGui(databaseOf(*r.outSession, r.outTable));
  if (!r.result.isNull()) {
    if (in3d && r.result.record()->nRow > 0) setDisplayTableProperty(r.result.record(), false, false);
    const int key = r.pkeyName.isEmpty() ? -1 : r.result.columnIndex(r.pkeyName);
    // The column is registered as the SQL key only when the result really holds it as integers; a
    // missing or differently typed key column leaves the table without one.
    if (key >= 0 && r.result.columnElementVariantType(key) == KV_Int) r.result.setSqlPKeyColumn(key);
    r.result.setSHeader("querySource", s.makeFullTableName(r.table));
    r.result.setSHeader("queryConnection", s.connectionDescriptionString());
  }
  if (r.guard) {
    try {
      // A failed commit returns before i_out is set and before the closing line, so neither
      // reports rows that were not stored.
      if (!r.guard->commit()) return 0;
    } catch (const VekSqlError& e) {
      return wrer("%s", kivErrorText(e).c_str()), 0;
    }
  }
  setSettingInteger("i_out", r.hits);
  if (settingOn("l_info")) {
    const KivString destination = !r.outTable.isEmpty() ? r.outTable : r.result.name();
    if (r.viewOutput)
      wrou(" Info> view '%s' (%d rows) is created\n", r.outTable.c_str(), r.hits);
    else if (r.tableIsView)
      wrou(" Info> %d elements (i_out) stored in table '%s'\n", r.hits, destination.c_str());
    else
      wrou(" Info> Searched %lld rows. %d elements (i_out) stored in table '%s'\n",
           static_cast<long long>(r.maxId - r.minId), r.hits, destination.c_str());
  }
  return 1;
}
