// Least form of the Find function until its owner is built and replaces
// this file: the labelled-point form Find( s R s I I R_from R_to ) runs
// matchQSAR, the database forms Find( dravex X s [stereo] ) ask a
// chemical table's unique keys; every other form is not supported yet.
#include <cstring>

#include "chem/smiles/objsearch.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "sql/dravex/vksql_commands.h"  // findDravex

int fnFind(S_CMWD* w) {
  S_CMWD *dravex = nullptr, *stereo = nullptr;
  S_VAPTAY* chemicals = nullptr;
  const char* table = nullptr;
  if (gefuar(0, "I({dravex}Xs{stereo})", &dravex, &chemicals, &table, &stereo) ||
      gefuar(0, "I({dravex}Xs)", &dravex, &chemicals, &table)) {
    S_VAIIAY* found = findDravex(chemicals, KivString(table ? table : ""), stereo ? unsigned(kFindDravexStereo) : 0u);
    if (!found) return 0;
    w->value = found;
    return 1;
  }
  const char *text = nullptr, *pattern = nullptr;
  S_VADBAY *xyz = nullptr, *low = nullptr, *high = nullptr;
  S_VAIIAY *first = nullptr, *second = nullptr;
  if (!gefuar(0, "l(sDsIIDD)", &text, &xyz, &pattern, &first, &second, &low, &high)) return notSupported();
  if (!text) text = "";
  if (!pattern) pattern = "";
  const int constraints = first ? first->size : 0;
  if (!xyz || xyz->size < 3 * static_cast<int>(std::strlen(text)) || !second || second->size < constraints ||
      !low || low->size < constraints || !high || high->size < constraints)
    return wrer("Find: the coordinates or distance ranges do not cover the texts");
  int found = matchQSAR(text, xyz->pt, pattern, first ? first->pt : nullptr, second->pt, low->pt, high->pt,
                        constraints);
  w->code = found;
  w->real = found;
  return 1;
}
