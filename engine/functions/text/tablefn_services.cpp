// Least forms of the built-ins Sum and Transpose until their owners are
// built and replace this file: only their table forms, through the
// string-array tables of tables/shell/sarraytable; every other form is not
// supported yet.
#include <climits>

#include "base/values/kivstring.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fusw.h"  // fnWrongArguments
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/sarraytable.h"

namespace {

const char kTransposeSyntax[] = "  Transpose(<T_nxm>)=> <T_mxn>";

KivString textOf(const char* s) { return KivString(s ? s : ""); }

int tableResult(S_CMWD* w, S_VATB* t) {
  if (!t) return 0;
  w->value = t;
  w->code = 0;  // every row
  return 1;
}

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

int fnTranspose(S_CMWD* w) {
  const char* name = static_cast<const char*>(w->value);
  S_VATB* t = nullptr;
  long i = 0;
  S_VATB* r = nullptr;
  if (gefuar(0, "T(T)", &t)) {
    r = transposeTable(t, -1);
  } else if (gefuar(0, "T(To)", &t, &i)) {
    // The 1-based name column; any other number names none.
    r = transposeTable(t, i >= 1 && i <= INT_MAX ? static_cast<int>(i - 1) : -1);
  } else {
    return notSupported();
  }
  if (!r) return fnWrongArguments(name, kTransposeSyntax);
  return tableResult(w, r);
}
