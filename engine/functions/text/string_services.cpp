// Least form of the String function until its owner is built and replaces
// this file: the line notations of a selection, String( as_ smiles ) and
// String( as_ sln ), the keyword before or after the selection, and the
// HTML and TeX text of a table, String( T "html"|"tex" [header] ), and the
// "object:conformation" text of a grid layer, String( os_ i grid ); every
// other form is not supported yet.
#include <cstdio>

#include "base/values/kivstring.h"
#include "chem/shell/receptor.h"  // getCurrentRecConf
#include "engine/objects/model/objtree.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/functions/objects/fnsel.h"
#include "engine/objects/build/objsmiles.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/messages.h"        // wrer
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "tables/shell/vektable.h"

namespace {

// The table's text in the format named by its first letters.
int tableText(S_CMWD* w, S_VATB* t, const char* format, bool header) {
  KivString f(format ? format : "");
  KivString text;
  if (f.startsWith("tex")) text = VekTable(t).showAsTex(header);
  else if (f.startsWith("html")) text = VekTable(t).showAsHtml(header);
  else return wrer("unsupported print format '%s'", f.c_str());
  return fnStringResult(w, text.c_str(), static_cast<size_t>(text.length()));
}

// "name:n" of the object of the selection holding grid layer (1-based) and
// the layer's 1-based conformation in it; an object without a stack holds
// one layer, its first. Empty when no object holds the layer.
int gridLayerText(S_CMWD* w, int slot, int layer) {
  S_OB* ob = nullptr;
  int conf = -1;
  if (layer < 1 || !getCurrentRecConf(slot, layer - 1, &ob, &conf) || !ob) return fnStringResult(w, "");
  char text[96];
  std::snprintf(text, sizeof text, "%s:%d", ob->name, conf < 0 ? 1 : conf + 1);
  return fnStringResult(w, text);
}

}  // namespace

int fnString(S_CMWD* w) {
  S_VATB* t = nullptr;
  const char* format = nullptr;
  S_CMWD* c = nullptr;
  if (gefuar(0, "s(Ts)", &t, &format)) return tableText(w, t, format, false);
  if (gefuar(0, "s(Ts{header})", &t, &format, &c)) return tableText(w, t, format, true);
  S_VASLAT* a = nullptr;
  int layer = 0;
  if (gefuar(0, "s(ai{grid})", &a, &layer, &c)) return gridLayerText(w, fnSlotOf(a), layer);
  if (!gefuar(0, "s(ac)", &a, &c) && !gefuar(0, "s(ca)", &c, &a)) return notSupported();
  if (c->code != cm_smiles && c->code != cm_sln) return notSupported();
  const char* text = c->code == cm_smiles ? mkSmiles(fnSlotOf(a)) : mkSln(fnSlotOf(a));
  if (!text) return 0;
  return fnStringResult(w, text);
}
