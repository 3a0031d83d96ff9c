// Least form of the String function until its owner is built and replaces
// this file: the line notations of a selection, String( as_ smiles ) and
// String( as_ sln ), the keyword before or after the selection; every other
// form is not supported yet.
#include "engine/functions/fnhandlers.h"
#include "engine/functions/fnresult.h"
#include "engine/functions/fnsel.h"
#include "engine/objects/objsmiles.h"
#include "engine/shell/interp_pending.h"  // notSupported
#include "engine/shell/protos.h"
#include "engine/shell/vkwords.h"
#include "engine/shell/vocabulary.h"

int fnString(S_CMWD* w) {
  S_VASLAT* a = nullptr;
  S_CMWD* c = nullptr;
  if (!gefuar(0, "s(ac)", &a, &c) && !gefuar(0, "s(ca)", &c, &a)) return notSupported();
  if (c->code != cm_smiles && c->code != cm_sln) return notSupported();
  const char* text = c->code == cm_smiles ? mkSmiles(fnSlotOf(a)) : mkSln(fnSlotOf(a));
  if (!text) return 0;
  return fnStringResult(w, text);
}
