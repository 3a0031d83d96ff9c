// find dravex: the command's front end, which chooses the session, the
// chemical table, the result name and the kind of search and hands them to
// the search engine; and the extra condition of query=.
#include "base/values/kivstring.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"  // pageInput
#include "engine/shell/interp/shellnames.h"  // getOutputName
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "sql/client/vkcommon_msg.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"  // SqliteReadHold
#include "sql/dravex/vksql_cmdsupport.h"
#include "sql/dravex/vksql_commands.h"
#include "sql/dravex/vksql_search.h"

namespace {

const char kFindSyntax[] =
    "\n"
    " find dravex table=<s>|filename=<s_db> sstructure|similarity [<r>]|exact  <X>|<s|S_smiles>|<as> <options>\n"
    " find dravex .. pharmacophore [<X_3D>|<as_ph4>] <options> \n"
    " find dravex .. center [number=<i>|distance=<r|R_cutoff>] [key only]\n"
    "  <options> are: \n"
    "    number=<i_limit> (1000)\n"
    "    only   # count results only (i_out)\n"
    "    name=<s_hits_tbname> | output=<s_output_dbtable>\n"
    "    delete # overwrite result table with the same name\n"
    "    sql=<s_sql_expression> # e.g. sql=\"MolLogP(t.mol)<3 and MolLogP(t.mol)>2\"\n"
    "     functions: MolAtomCount,MolFormula,MolHBA,MolHBD,MolLogP,MolLogS,MolMaxFusedRings,MolMaxRingSize,"
    "MolMinRingSize,MolNofMol,MolNofRings,MolPSA,MolRotB,MolSmiles,MolVolume,MolWeight,MoldHf\n";

// The similarity kind of similarity= (-1 absent) and the bit it implies.
int similarityKind(uint64_t& flags) {
  const int value = geopii1(cm_similarity, -1);
  if (value == -1) {
    if (gecmop(cm_similarity)) flags |= kSearchSimilarity;
    return 1;
  }
  flags |= kSearchSimilarity;
  if (value == 1) return 1;
  if (value == 2) return 3;
  if (settingOn("l_warn")) wrou(" Warning> wrong value %d for similarity type. 1,2 are accepted\n", value);
  return 1;
}

}  // namespace

KivString getExtraCond() {
  const char* text = geopst(cm_query);
  if (!text) return KivString();
  if (!*text) return KivString("");
  return " AND (" + KivString(text) + ") ";
}

int vkFindDravex() {
  if (gecmop(cm_help)) return wrou(" %s\n", kFindSyntax), 1;
  // Writing into a database table is no page's business.
  if (pageInput() && geopst(cm_output)) return wrer(PAGE_WRITE_REFUSED, "find dravex"), 0;
  URefPointer<VekSql> session = dravexCommandSession();
  if (!session) return 0;
  // The table's check reads under the search's hold of the file's lock:
  // one lock for the whole command.
  SqliteReadHold hold(session.get());
  const int limit = geopii1(cm_number, -1);
  const KivString table = dravexOptionText(cm_table);
  if (table.isEmpty()) return wrer("table not specified. %s", kFindSyntax), 0;
  if (!session->tableExists(table)) return wrer("table '%s' does not exist", table.c_str()), 0;
  const KivString resultName = getOutputName(KivString("T"), WD_TABLE);
  if (resultName.isEmpty()) return 0;
  if (gecmop(cm_center)) return wrer("not implemented for this platform\n"), 0;
  uint64_t flags = 0;
  const int kind = similarityKind(flags);
  if (gecmop(cm_sstructure)) {
    flags |= kSearchSubstructure;
    if (gecmop(cm_group)) flags |= kSearchGroup;
  }
  const std::pair<int, uint64_t> words[] = {{cm_pharmacophore, kSearchPharmacophore},
                                            {cm_superimpose, kSearchSuperimpose},
                                            {cm_conf, kSearchConf},
                                            {cm_exact, kSearchExact},
                                            {cm_delete, kSearchDelete},
                                            {cm_frame, kSearchFrame}};
  for (const auto& w : words)
    if (gecmop(w.first)) flags |= w.second;
  return vkFindDravex_(session, table, resultName, limit, flags, kind, &hold);
}
