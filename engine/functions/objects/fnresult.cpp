// Result helpers of the function handlers.
#include "engine/functions/fnresult.h"

#include "engine/shell/cmwords.h"
#include "engine/shell/tempvals.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"  // S_CMWD

int fnStringResult(S_CMWD* w, const char* text, size_t n) {
  S_VAST* s = mkbfst(static_cast<int>(n + 1));
  if (!s) return 0;
  std::memcpy(s->vu, text, n);
  s->vu[n] = 0;
  w->value = s;
  return 1;
}
