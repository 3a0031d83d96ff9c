// modify dravex: the edits of a database view written back to its table in
// one transaction: rows marked for deletion removed, edited rows updated,
// new rows (key 0) inserted, unique constraints checked, and the chemical
// key tables kept in step.
#include "base/eval/kivtable.h"
#include "base/values/kivmap.h"
#include "base/values/kivstringrep.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/interp/vkwords.h"  // WD_IARRAYCONST, WD_RARRAYCONST
#include "engine/shell/vars/vkvars.h"
#include "sql/client/vkcommon_msg.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlfield.h"
#include "sql/client/vksqlkeys.h"
#include "sql/client/vksqlquery.h"
#include "sql/dravex/vksql_cmdsupport.h"
#include "sql/dravex/vksql_unique.h"
#include "sql/dravex/vksql_views.h"
#include "tables/shell/shellarrays.h"  // sarrayAsVec_gecmar
#include "tables/shell/vektable.h"

namespace vksql_modify_cpp {

const char* const kModifySyntax =
    "Syntax:\n modify dravex <T_> [all] [column=<S_cols>] [table=<s_tableName>] #may take connection and table "
    "information from the table\n";

// Row extra flags of a view.
const unsigned kRowDelete = 0x1, kRowUpdated = 0x2, kRowExcluded = 0x4;

// The key kinds whose rows follow a chemical row by its molid. The
// full-text table follows its own triggers (it is keyed by docid), and
// the conformations are the table's data, not keys: they go only with
// their compound.
const unsigned kRowKeys = DravexKeySss | DravexKeySim | DravexKeyTriplet | DravexKeyUnique | DravexKey3D;

bool warnOn() { return settingOn("l_warn"); }

struct Modify {
  URefPointer<VekSql> session;
  VekTable view;
  unsigned rowBits = 0;
  KivString table;  // the database table
  KivString keyName;
  int keyColumn = -1;
  SqlFieldVector writeFields;  // the fields written, in view order
  NumVector<int> writeColumns;  // the view columns they come from
  KivStringVector writeNames;
  KivString chemColumn;
  bool chemWritten = false;  // the chemical column is among the written ones
  int chemValue = -1;  // its place among the written values
  unsigned keyMask = 0;
  bool immediate = false;
  // The statements removing a compound's stale key rows after an update,
  // and those after a delete (which also take its conformations); the key
  // inserts of immediate upkeep. Prepared once, run with the key.
  GVector<URefPointer<VekSqlQuery>> keyInserts, updateDeletes, rowDeletes;
  // The update of the written columns by key, prepared once; and the
  // question whether the stored chemical already holds the bytes an update
  // would write, asked before it.
  URefPointer<VekSqlQuery> update, sameChemical;
  GVector<DravexUniqueConstraint> constraints;
  // The cells the view could not hold as stored: key, column, shown text.
  KivMap<int, KivMap<KivString, KivString>> unheld;
  int updated = 0, changed = 0, removed = 0, inserted = 0, errors = 0, kept = 0;
  NumVector<int> written = NumVector<int>(0);
  NumVector<int> excluded = NumVector<int>(0);
};

S_ROW_EX* extras(const Modify& m) { return static_cast<S_ROW_EX*>(m.view.record()->rowex); }

// The stale key rows of key gone; false ends the command.
bool clearKeys(Modify& m, int64_t key, bool deleted) {
  if (m.keyMask == 0) return true;
  return m.session->executePraparedQueriesForId(deleted ? m.rowDeletes : m.updateDeletes, key);
}

// "update <table> set <column>=?1, ... where <key>=?n", names escaped.
URefPointer<VekSqlQuery> prepareUpdate(const Modify& m) {
  KivString text("update " + m.session->escapedTableName(m.table) + " set ");
  for (int i = 0; i < m.writeNames.size(); ++i) {
    if (i) text += ",";
    text += m.session->escapedColumnName(m.writeNames[i]) + "=?" + itoa(i + 1);
  }
  text += " where " + m.session->escapedColumnName(m.keyName) + "=?" + itoa(m.writeNames.size() + 1);
  try {
    return m.session->prepareQuery(text, 0);
  } catch (...) {
    return URefPointer<VekSqlQuery>();
  }
}

// "select count(*) from <table> where <key>=?1 and <chemical> is ?2": 1
// when the stored bytes are those the bound value is written as.
URefPointer<VekSqlQuery> prepareSameChemical(const Modify& m) {
  const KivString text("select count(*) from " + m.session->escapedTableName(m.table) + " where " +
                       m.session->escapedColumnName(m.keyName) + "=?1 and " +
                       m.session->escapedColumnName(m.chemColumn) + " is ?2");
  try {
    return m.session->prepareQuery(text, 0);
  } catch (...) {
    return URefPointer<VekSqlQuery>();
  }
}

// Whether row key's stored chemical is already the one value would write:
// its key rows then stay in step without being made again. A failed
// question answers no, and the keys are rebuilt.
bool chemicalUnchanged(Modify& m, int64_t key, const KivVariant& value) {
  VekSqlQuery* q = m.sameChemical.get();
  if (!q || !q->resetBindings() || !q->bindField(0, KivVariant(key)) || !q->bindField(1, value)) return false;
  const KivTable found = m.session->queryTableOnce(m.sameChemical, 0);
  return found.rowCount() == 1 && found.cell(0, 0).toInt() == 1;
}

// The row's update; false when it failed, else the rows it changed.
bool runUpdate(Modify& m, int64_t key, const KivVariantVector& values, int* affected) {
  try {
    VekSqlQuery* q = m.update.get();
    if (!q || !q->resetBindings()) return false;
    for (int i = 0; i < values.size(); ++i)
      if (!q->bindField(i, values[i])) return false;
    if (!q->bindField(values.size(), KivVariant(key)) || !q->runToEnd()) return false;
  } catch (...) {
    return false;
  }
  *affected = m.session->nofRowsAffected();
  return true;
}

// The cells the load could not hold as stored, by key: per column the
// text of what the view showed.
void readUnheldCells(Modify& m) {
  const KivString text = m.view.getSHeader(kUnheldCellsHeader, KivString(""));
  for (const KivString& line : text.split('\n', SkipEmptyParts)) {
    const KivStringVector parts = line.split('\t', KeepEmptyParts);
    if (parts.size() != 3) continue;
    bool ok = false;
    const int key = static_cast<int>(parts[0].toInt(&ok));
    if (ok) m.unheld[key][parts[1]] = parts[2];
  }
}

// A cell the view could not hold as stored (a text in an integer column,
// say) was shown as something else; written back as shown it would
// overwrite the database's value although the user did not change it.
// Such a cell goes back as stored. False when the stored row could not be
// read: the row is then not written.
bool keepStoredCells(Modify& m, int64_t key, KivVariantVector& values) {
  auto cells = m.unheld.find(static_cast<int>(key));
  if (cells == m.unheld.end()) return true;
  GVector<KivVariantVector> stored;
  KivVariantVector id(1);
  id.r(0) = KivVariant(key);
  const KivString select = "select " + m.session->escapedColumnList(m.writeNames, ",", KivString()) + " from " +
                           m.session->escapedTableName(m.table) + " where " +
                           m.session->escapedColumnName(m.keyName) + "=?1";
  if (!m.session->runBound(select, id, &stored, false)) return false;
  if (stored.size() != 1 || stored[0].size() != values.size()) return true;  // no such row
  for (int i = 0; i < values.size(); ++i) {
    auto shown = (*cells).find(m.writeNames[i]);
    if (shown == (*cells).end() || viewCellText(values[i]) != *shown) continue;
    values.r(i) = stored[0][i];
    m.kept++;
  }
  return true;
}

int keyAt(const Modify& m, int row) {
  return static_cast<const S_VAIIAY*>(m.view.record()->tb[m.keyColumn])->pt[row];
}

// Preparation steps 4 to 11; 0 after the message (or the failure of a
// statement, which reported itself).
int prepare(Modify& m) {
  const bool all = gecmop(cm_all) != 0;
  KivStringVector updateList = sarrayAsVec_gecmar(cm_column);
  if (updateList.isNull()) updateList = m.view.columnNamesForSqlUpdate();
  (void)all;
  int index = -1;
  if (m.view.findSqlPKeyColumn(&index) || m.view.findIarrayColumnByName("molid", &index)) m.keyColumn = index;
  if (m.keyColumn < 0) return wrer("table %s does not contain a primary key column", m.view.name().c_str());
  m.keyName = KivString(m.view.getColumnName(m.keyColumn, true));
  KivString table = dravexOptionText(cm_table);
  if (table.isEmpty()) table = m.view.getSHeader("querySource", KivString(""));
  if (table.isEmpty()) return wrer("unable to get the database table name. %s", kModifySyntax);
  m.table = table;
  if (!m.session->tableExists(table)) return wrer("[3988] dravex table '%s' not found", table.c_str());
  int keyPosition = -1;
  const SqlFieldVector fields = m.session->describeTable(table, 1 | 2 | 32, &keyPosition);
  if (keyPosition < 0 || keyPosition >= fields.size() || fields[keyPosition].sqlName() != m.keyName)
    return wrer("primary key column in database table '%s' does not correspond to the table pkey '%s'",
                table.c_str(), m.keyName.c_str());
  m.chemColumn = fields.chemicalColumnSqlName();
  const KivMap<KivString, int> byName = fields.buildNameSearch();
  KivMap<KivString, int> wanted;
  for (int i = 0; i < updateList.size(); ++i) wanted[updateList[i]] = i;
  m.writeFields = SqlFieldVector(0);
  m.writeColumns = NumVector<int>(0);
  m.writeNames = KivStringVector(0);
  for (int c = 0; c < m.view.record()->nCol; ++c) {
    if (c == m.keyColumn) continue;
    const KivString name(m.view.getColumnName(c, true));
    if (wanted.find(name) == wanted.end()) continue;
    KivMap<KivString, int>::ConstIterator f = byName.find(name);
    if (f == byName.end()) continue;
    m.writeFields.append(fields[f.value()]);
    m.writeColumns.append(c);
    m.writeNames.append(fields[f.value()].sqlName());
    if (!m.chemColumn.isNull() && fields[f.value()].sqlName() == m.chemColumn) {
      m.chemWritten = true;
      m.chemValue = m.writeNames.size() - 1;
    }
  }
  m.keyMask = m.session->availableDravexKeysFor(table);
  const GVector<KivStringVector> keys = m.session->getDravexUniqueConstraints(table);
  m.immediate = m.keyMask && needsToUpdateKeysImmediately(keys, fields);
  if (m.immediate && !m.session->makeInsertKeyPreparedQueries(m.keyInserts, table, m.keyMask & kRowKeys,
                                                               m.keyName, m.chemColumn))
    return 0;
  // The key rows go by molid; the full-text table is left to its triggers.
  if (m.keyMask && (!m.session->makeDeleteKeyPreparedQueries(m.updateDeletes, table, m.keyMask & kRowKeys) ||
                    !m.session->makeDeleteKeyPreparedQueries(m.rowDeletes, table,
                                                             m.keyMask & (kRowKeys | DravexKeyConf))))
    return 0;
  if (m.writeNames.size() > 0 && !(m.update = prepareUpdate(m))) return 0;
  readUnheldCells(m);
  if (m.chemWritten && (m.keyMask & kRowKeys) && !(m.sameChemical = prepareSameChemical(m))) return 0;
  if (!prepareUniqueConstraints(m.constraints, keys, m.session, table, m.writeFields, m.keyName)) return 0;
  return all ? 2 : 1;
}

// A row marked for deletion; false ends the command.
bool deleteRow(Modify& m, int row, int number) {
  const int key = keyAt(m, row);
  if (key == 0) return true;
  if (m.session->deleteFromTable(m.table, m.keyName, key)) {
    m.removed++;
    extras(m)[row].mask &= ~(kRowDelete | kRowExcluded);
  } else {
    if (warnOn()) wrou(" Warning> error deleting table row %d.\n", number);
    m.errors++;
  }
  // Also when the database no longer held the row: no key rows stay behind.
  return clearKeys(m, key, true);
}

// A written row loses its update and exclusion marks.
void clearMarks(Modify& m, int row) {
  if (S_ROW_EX* x = extras(m)) {
    x[row].mask &= ~(kRowUpdated | kRowExcluded);
    x[row].updatedCols = 0;
  }
}

// A row written (inserted or updated); false ends the command.
bool writeRow(Modify& m, int row, int number) {
  S_VATB* r = m.view.record();
  KivVariantVector values;
  for (int i = 0; i < m.writeColumns.size(); ++i) {
    const int c = m.writeColumns[i];
    values.append(VekTable::elementAsVariant(r->tbty[c], r->tb[c], row));
  }
  int key = keyAt(m, row);
  int64_t conflict = 0;
  if (!findUniqueConstraintsViolation(m.constraints, m.session, m.writeFields, values, &conflict, key)) return false;
  if (conflict != 0) {
    if (!m.view.allocRowex()) return false;
    extras(m)[row].mask |= kRowExcluded;
    m.excluded.append(static_cast<int>(conflict));
    return true;
  }
  if (key == 0) {
    int64_t id = 0;
    if (!m.session->insertIntoTable(m.table, m.writeNames, values, &id)) {
      if (warnOn()) wrou(" Warning> error inserting table row %d.\n", number);
      m.errors++;
      return true;
    }
    key = static_cast<int>(id);
    static_cast<S_VAIIAY*>(r->tb[m.keyColumn])->pt[row] = key;
    m.inserted++;
  } else {
    if (!keepStoredCells(m, key, values)) {
      if (warnOn()) wrou(" Warning> error updating table row %d.\n", number);
      m.errors++;
      return true;
    }
    // Asked before the update overwrites what it compares with.
    const bool sameChemical = m.chemWritten && m.sameChemical && chemicalUnchanged(m, key, values[m.chemValue]);
    int affected = 0;
    if (values.size() == 0 || !runUpdate(m, key, values, &affected)) {
      if (warnOn()) wrou(" Warning> error updating table row %d.\n", number);
      m.errors++;
      return true;
    }
    m.updated++;
    m.changed += affected;
    // Keys follow the structure alone: an update that leaves the chemical
    // column as it was leaves the key rows in step.
    if (!m.chemWritten || sameChemical) {
      clearMarks(m, row);
      return true;
    }
    if (!clearKeys(m, key, false)) return false;
  }
  m.written.append(key);
  clearMarks(m, row);
  return !m.immediate || m.keyMask == 0 || m.session->executePraparedQueriesForId(m.keyInserts, key);
}

KivString rows(int n) { return KivStringRep("%1").plur(n, KivString("row"), KivString("s"), KivString(" ")).s(); }

}  // namespace vksql_modify_cpp

using namespace vksql_modify_cpp;

int vkModifyDravex() {
  // A page may not change a database file.
  if (pageInput()) return wrer(PAGE_WRITE_REFUSED, "modify dravex");
  Modify m;
  S_VATB* argument = gecmtb(&m.rowBits);
  if (!argument) return wrer("no table specified. %s", kModifySyntax);
  m.view = VekTable(argument);
  if (!(argument->flags & TB_SQL_LINKED)) return wrer("only SQL table views can be used");
  const KivString id = dravexOptionText(cm_connect);
  const KivString file = dravexOptionText(cm_filename);
  m.session = dravexViewSession(m.view.getSHeader("queryConnection", KivString()), file, id);
  if (!m.session) return 0;
  const int prepared = prepare(m);
  if (!prepared) return 0;
  const bool all = prepared == 2;
  VekSqlAutoRollback guard(m.session.get());
  if (!guard.begin()) return 0;
  for (int row = 0; row < argument->nRow; ++row) {
    const int number = row + 1;
    if (m.rowBits && !(static_cast<unsigned>(argument->ms[row]) & m.rowBits)) continue;
    const S_ROW_EX* x = extras(m);
    const unsigned flags = x ? x[row].mask : 0;
    if (flags & kRowDelete) {
      if (!deleteRow(m, row, number)) return 0;
    } else if ((all || (flags & kRowUpdated)) && !writeRow(m, row, number)) {
      return 0;
    }
  }
  if (!m.immediate && m.written.size() > 0 && (m.keyMask & kRowKeys) &&
      !m.session->rebuildDravexKeys(m.table, m.chemColumn, m.keyMask & kRowKeys, 0, m.written))
    return 0;
  if (!guard.commit()) return 0;
  if (m.errors) wrer("Operation performed with %d errors.", m.errors);
  if (m.kept > 0 && warnOn())
    wrou(" Warning> %s kept as the database holds %s: the view cannot show %s as %s column's type.\n",
         KivString::engPluralChoice(m.kept, KivString("cell"), KivString("cells"), KivString(" ")).c_str(),
         m.kept == 1 ? "it" : "them", m.kept == 1 ? "it" : "them", m.kept == 1 ? "its" : "their");
  if (m.excluded.size() > 0 && warnOn())
    wrou(" Warning> %s excluded by unique constraints.\n",
         KivString::engPluralChoice(m.excluded.size(), KivString("entry was"), KivString("entries were"),
                                    KivString(" "))
             .c_str());
  if (settingOn("l_info"))
    wrou(" Info> %s.\n", KivStringRep("%1 updated (%2 actually changed), %3 removed, %4 inserted")
                             .arg(rows(m.updated))
                             .arg(m.changed)
                             .arg(rows(m.removed))
                             .arg(rows(m.inserted))
                             .s()
                             .c_str());
  const KivString full = m.session->makeFullTableName(m.table);
  const int dot = full.rfind('.');
  m.session->updateDatabaseInGui(dot >= 0 ? full.mid(0, dot) : KivString());
  return 1;
}
