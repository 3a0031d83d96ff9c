// build dravex: the key tables, the conformation table and the binary
// molecule column of chemical tables made anew (or, from a first id on,
// completed), all tables of one command in one transaction.
#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vocabulary.h"
#include "base/values/kivstringrep.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlkeys.h"
#include "sql/dravex/vksql_cmdsupport.h"
#include "sql/dravex/vksql_commands.h"
#include "tables/shell/shellarrays.h"  // sarrayAsVec_gecmar

namespace vksql_build_cpp {

const char* const kBuildSyntax =
    "Syntax:\n build dravex [<s_tableName>|<S_tableNames>|all] <i_fromId> "
    "[unique|similarity|pharmacaphore|sstructure|binary|conf] \n build dravex tree [db=<s_where>] "
    "table=<s_metatable_hive> [fix] #import from old Vorevov metainformation table\n build dravex tree "
    "[db=<s_where>] #recreate empty hive\n";

// Code 322 asks the array readers for the next argument of the command.
const int kNextArgument = 322;

// The key mask of the keywords; 0x7 when none but conf is given.
unsigned keyMask() {
  struct Word {
    int code;
    unsigned bit;
  };
  const Word words[] = {{cm_sstructure, 0x1},  {cm_similarity, 0x2},     {cm_unique, 0x4},
                        {cm_superimpose, 0x8}, {cm_pharmacophore, 0x20}, {cm_binary, 0x100}};
  unsigned mask = 0;
  for (const Word& w : words)
    if (gecmop(w.code)) mask |= w.bit;
  const bool conf = gecmop(cm_conf) != 0;
  if (!mask && !conf) mask = 0x7;
  if (conf) mask |= 0x400;
  return mask;
}

// A run from an id fills the key tables from that id on: the keys those
// rows already have go first, else the new ones would collide with them.
// A missing table is left to the rebuild, which reports it.
bool dropKeysFrom(VekSql& s, const KivString& table, unsigned mask, int firstId) {
  for (const S_DRAVEX_KEY_TABLE* row = DraVexKeyTables; row->bit; ++row) {
    if (!(mask & row->bit) || row->bit == DravexKey3D || row->bit == DravexKeyConf || row->fullText) continue;
    const KivString name = table + row->suffix;
    if (!s.tableExists(name)) continue;
    if (!s.execQuery(KivStringRep("delete from %1 where %2 >= %3")
                         .arg(s.escapedTableName(name))
                         .arg(s.escapedColumnName(row->idColumn))
                         .arg(firstId)
                         .s()))
      return false;
  }
  return true;
}

}  // namespace vksql_build_cpp

int vkBuildDravex() {
  using namespace vksql_build_cpp;
  if (gecmop(cm_tree)) return vkBuildDravexTree();
  URefPointer<VekSql> session = dravexCommandSession();
  if (!session) return 0;
  const int firstId = gecmii(0);
  const unsigned mask = keyMask();
  KivStringVector tables(0);
  if (gecmop(cm_all)) {
    tables = session->dravexChemTableList(KivString(""), 0);
  } else {
    const KivString one(gecmst(nullptr));
    if (!one.isEmpty()) {
      tables.append(one);
    } else {
      KivStringVector list = sarrayAsVec_gecmar(kNextArgument);
      if (!list.isNull()) tables = list;
    }
  }
  if (tables.isNull() || tables.size() == 0) return wrer("%s", kBuildSyntax), 0;
  VekSqlAutoRollback guard(session.get());
  if (!guard.begin()) return 0;
  // A null id list: every row from the first id on.
  for (int i = 0; i < tables.size(); ++i) {
    if (firstId > 0 && !dropKeysFrom(*session, tables[i], mask, firstId)) return 0;
    if (!session->rebuildDravexKeys(tables[i], KivString("mol"), mask, firstId, NumVector<int>())) return 0;
  }
  return guard.commit() ? 1 : 0;
}
