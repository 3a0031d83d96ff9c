// Result helpers of the function handlers.
#include "engine/functions/objects/fnresult.h"

#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"  // S_CMWD
#include "engine/shell/vars/vkvars.h"

int fnStringResult(S_CMWD* w, const char* text, size_t n) {
  S_VAST* s = mkbfst(static_cast<int>(n + 1));
  if (!s) return 0;
  std::memcpy(s->vu, text, n);
  s->vu[n] = 0;
  w->value = s;
  return 1;
}
