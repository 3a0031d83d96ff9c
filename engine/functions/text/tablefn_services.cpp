// Least forms of the built-ins Split and Sum until their owners are built
// and replace this file: only their table forms, through the string-array
// tables of tables/shell/sarraytable; every other form is not supported
// yet.
#include "base/values/kivstring.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/sarraytable.h"

namespace {

// Field-name mode with the separator as a regular expression.
const unsigned long long kSplitBinary = 222;

KivString textOf(const char* s) { return KivString(s ? s : ""); }

int tableResult(S_CMWD* w, S_VATB* t) {
  if (!t) return 0;
  w->value = t;
  w->code = 0;  // every row
  return 1;
}

}  // namespace

int f_sPLIT(S_CMWD* w) {
  S_VASTAY* s = nullptr;
  const char* a = nullptr;
  const char* b = nullptr;
  S_CMWD* k = nullptr;
  if (gefuar(0, "T(Sss)", &s, &a, &b) || gefuar(0, "T(Sss{exact})", &s, &a, &b, &k))
    return tableResult(w, splitSarrayTable(s, textOf(a), textOf(b), SPLIT_LITERAL));
  if (gefuar(0, "T(Sss{regexp})", &s, &a, &b, &k))
    return tableResult(w, splitSarrayTable(s, textOf(a), textOf(b), 0));
  if (gefuar(0, "T(Ss{binary})", &s, &a, &k))
    return tableResult(w, splitSarrayTable(s, textOf(a), KivString(""), kSplitBinary));
  return notSupported();
}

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
