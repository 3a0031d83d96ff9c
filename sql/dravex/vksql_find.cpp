// The database form of Find(): whether a chemical table of the current
// database holds each chemical of an array, by the unique keys of its
// "_ukey" table (one counting statement per chemical).
#include "base/values/kivstringrep.h"
#include "base/values/kivvariant.h"
#include "chem/model/chemdata.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "tables/shell/pitem.h"  // PT_MOL
#include "sql/client/vkcommon_msg.h"
#include "sql/client/vksql.h"
#include "sql/dravex/vksql_commands.h"

S_VAIIAY* findDravex(const S_VAPTAY* chemicals, const KivString& table, unsigned flags) {
  URefPointer<VekSql> session = VekSql::instance(KivString());
  if (!session || (!session->connected && !session->connect(session->connectParams))) {
    wrer("[1628] database client not connected.");
    return nullptr;
  }
  // Only chemicals have unique keys.
  if (chemicals && chemicals->size > 0 && chemicals->itemKind != PT_MOL) {
    wrer("Find: the array holds no chemicals");
    return nullptr;
  }
  const int n = chemicals ? chemicals->size : 0;
  S_VAIIAY* out = mkbfiiay(n);
  if (!out) return nullptr;
  const bool info = Virova_ri::l_info();
  if (info) rdots("Querying database", n);
  // Stereo-insensitive keys have their index from format 1.9.5 on.
  const bool noStereo = !(flags & kFindDravexStereo) && session->checkDravexVersion("1.9.5", true);
  const KivString keys = session->escapedTableName(KivStringRep("%1_ukey").arg(table).s());
  for (int i = 0; i < n; ++i) {
    out->pt[i] = 0;
    ChemicalData* c = static_cast<ChemicalData*>(chemicals->pt ? chemicals->pt[i] : nullptr);
    if (c) {
      const KivString molfile = variantToEscapedSqlString(KivVariant(c->asString(6, nullptr)));
      const KivString condition =
          noStereo ? "molkeyns = uniquekey(" + molfile + ",'nostereo')" : "molkey = uniquekey(" + molfile + ")";
      if (session->simpleIntQueryIfExists("select count(*) from " + keys + " where " + condition, 0) > 0)
        out->pt[i] = 1;
    }
    if (info) rdots(".", i + 1);
  }
  if (info) rdots("\n", -1);
  return out;
}
