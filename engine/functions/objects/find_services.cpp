// Least form of the Find function until its owner is built and replaces
// this file: the labelled-point form Find( s R s I I R_from R_to ) runs
// matchQSAR; every other form is not supported yet.
#include <cstring>

#include "chem/smiles/objsearch.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

int fnFind(S_CMWD* w) {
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
