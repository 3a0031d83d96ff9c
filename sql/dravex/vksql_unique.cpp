// Unique constraints of the import and write-back commands: prepared once
// per command, re-bound for every row.
#include "sql/dravex/vksql_unique.h"

#include "base/eval/kivtable.h"
#include "base/values/kivstringrep.h"
#include "base/values/kivvariantvector.h"
#include "chem/model/chemical.h"
#include "engine/shell/interp/messages.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlfield.h"
#include "sql/client/vksqlquery.h"

bool prepareUniqueConstraints(GVector<DravexUniqueConstraint>& list, const GVector<KivStringVector>& keys,
                              const URefPointer<VekSql>& session, const KivString& table,
                              const SqlFieldVector& fields, const KivString& idColumn) {
  list = GVector<DravexUniqueConstraint>(0);
  if (keys.isEmpty()) return true;
  const KivMap<KivString, int> byName = fields.buildNameSearch();
  for (int i = 0; i < keys.size(); ++i) {
    if (keys[i].size() != 1) continue;  // constraints over several columns are not enforced
    const KivString& column = keys[i][0];
    if (!byName.contains(column)) continue;
    const int k = *byName.find(column);
    if (k < 0) continue;
    DravexUniqueConstraint c;
    c.columns = NumVector<int>(0);
    c.columns.append(k);
    KivStringRep text("select %1 from %2 where %3=? limit 1");
    if (fields[k].type == KV_Chemical)
      text.arg(session->escapedColumnName(KivString("molid")))
          .arg(session->escapedTableName(table + "_ukey"))
          .arg(session->escapedColumnName(KivString("molkey")));
    else
      text.arg(session->escapedColumnName(idColumn))
          .arg(session->escapedTableName(table))
          .arg(session->escapedColumnName(column));
    try {
      c.query = session->prepareQuery(text.s(), 0);
    } catch (...) {
      return false;  // the session has reported the SQL error
    }
    if (!c.query) {
      wrer("unable to set unique constraint for '%s'", column.c_str());
      return false;
    }
    list.append(c);
  }
  return true;
}

bool findUniqueConstraintsViolation(const GVector<DravexUniqueConstraint>& list, const URefPointer<VekSql>& session,
                                    const SqlFieldVector& fields, const KivVariantVector& row, int64_t* conflict,
                                    int64_t ownId) {
  if (conflict) *conflict = 0;
  for (int i = 0; i < list.size(); ++i) {
    URefPointer<VekSqlQuery> q = list[i].query;
    for (int p = 0; p < list[i].columns.size(); ++p) {
      const int k = list[i].columns[p];
      if (!q->resetBindings()) return false;
      const KivVariant cell = k < row.size() ? row[k] : KivVariant();
      KivVariant value = cell;
      if (k < fields.size() && fields[k].type == KV_Chemical) value = KivVariant(cell.toChemical().uniqueKeySmiles(6));
      if (!q->bindField(p, value)) return false;
      const KivTable found = session->queryTableOnce(q, 0);
      for (int r = 0; r < found.rowCount(); ++r) {
        int64_t id = found.cell(r, 0).toInt();
        if (id > 2147483647) id = 2147483647;
        if (id != ownId) {
          if (conflict) *conflict = id;
          return true;
        }
      }
    }
  }
  return true;
}

bool needsToUpdateKeysImmediately(const GVector<KivStringVector>& keys, const SqlFieldVector& fields) {
  for (int i = 0; i < keys.size(); ++i) {
    if (keys[i].size() != 1) continue;
    const int k = fields.findByName(keys[i][0]);
    if (k >= 0 && fields[k].type == KV_Chemical) return true;
  }
  return false;
}
