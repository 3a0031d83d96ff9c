// Least form of the String function until its owner is built and replaces
// this file: the line notations of a selection, String( as_ smiles ) and
// String( as_ sln ), the keyword before or after the selection, and the
// HTML and TeX text of a table, String( T "html"|"tex" [header] ); every
// other form is not supported yet.
#include "base/values/kivstring.h"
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

}  // namespace

int fnString(S_CMWD* w) {
  S_VATB* t = nullptr;
  const char* format = nullptr;
  S_CMWD* c = nullptr;
  if (gefuar(0, "s(Ts)", &t, &format)) return tableText(w, t, format, false);
  if (gefuar(0, "s(Ts{header})", &t, &format, &c)) return tableText(w, t, format, true);
  S_VASLAT* a = nullptr;
  if (!gefuar(0, "s(ac)", &a, &c) && !gefuar(0, "s(ca)", &c, &a)) return notSupported();
  if (c->code != cm_smiles && c->code != cm_sln) return notSupported();
  const char* text = c->code == cm_smiles ? mkSmiles(fnSlotOf(a)) : mkSln(fnSlotOf(a));
  if (!text) return 0;
  return fnStringResult(w, text);
}
