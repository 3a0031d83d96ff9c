// The built-in function Profile: the weighted position profile of an
// alignment through mkProfile; the pattern form answers that it is not
// supported here.
#include "engine/functions/objects/fnhandlers.h"

#include "engine/functions/objects/fusw.h"  // fnWrongArguments
#include "engine/objects/build/profweights.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace fprofile {

const char kHelp[] =
    "sequence profile or positional weight matrix. Syntax:\n  Profile(<ali>) => <profile>\n  Profile(<s_seqPattern> "
    "pattern) => <profile> # e.g. Profile(\"A?A[AC]\" pattern)\n";

}  // namespace fprofile

int f_pROFILE(S_CMWD* w) {
  void* a = nullptr;
  const char* s = nullptr;
  S_CMWD* c = nullptr;
  if (gefuar(0, "h(A)", &a)) {
    S_VAAL* al = static_cast<S_VAAL*>(a);
    S_VAPF* p = al ? mkbfpf(al->length) : nullptr;
    if (!p || !mkProfile(al, p)) return 0;
    p->shared = al;
    w->type = WD_PROFCONST;
    w->value = p;
    return 1;
  }
  if (gefuar(0, "h(s{pattern})", &s, &c)) return notSupported();
  return fnWrongArguments("Profile", fprofile::kHelp);
}
