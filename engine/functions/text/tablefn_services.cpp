// Least form of the built-in Sum until its owner is built and replaces
// this file: only its table forms, through the string-array tables of
// tables/shell/sarraytable; every other form is not supported yet.
#include "base/values/kivstring.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/sarraytable.h"

namespace {

KivString textOf(const char* s) { return KivString(s ? s : ""); }

}  // namespace

int f_sUM(S_CMWD* w) {
  S_VATB* t = nullptr;
  S_VASTAY* columns = nullptr;
  const char* a = nullptr;
  const char* b = nullptr;
  S_VASTAY* r = nullptr;
  if (gefuar(0, "S(Tss)", &t, &a, &b))
    r = sumSarrayTable(t, nullptr, textOf(a), textOf(b));
  else if (gefuar(0, "S(TSss)", &t, &columns, &a, &b))
    r = sumSarrayTable(t, columns, textOf(a), textOf(b));
  else
    return notSupported();
  if (!r) return 0;
  w->value = r;
  return 1;
}
