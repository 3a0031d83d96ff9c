// Result helpers of the function handlers.
#include "engine/functions/objects/fnresult.h"

#include <algorithm>

#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"  // S_CMWD
#include "engine/shell/vars/vkvars.h"

int fnStringResult(S_CMWD* w, const char* text, size_t n) {
  // One byte more than n is requested so that the terminator at index n fits: three letters take
  // four bytes. The word gets its value only after the copy.
  S_VAST* s = mkbfst(static_cast<int>(n + 1));
  if (!s) return 0;
  std::memcpy(s->vu, text, n);
  s->vu[n] = 0;
  w->value = s;
  return 1;
}

// Takes no word, unlike fnMatrixResult: a caller that wants the array as its result must store the
// pointer and the type itself.
S_VAIIAY* fnIntArray(const std::vector<int>& v) {
  S_VAIIAY* r = mkbfiiay(static_cast<int>(v.size()));
  if (r) std::copy(v.begin(), v.end(), r->pt);
  return r;
}

S_VADBAY* fnRealArray(const std::vector<double>& v) {
  S_VADBAY* r = mkbfdbay(static_cast<int>(v.size()));
  if (r) std::copy(v.begin(), v.end(), r->pt);
  return r;
}

S_VAMT* fnMatrixResult(S_CMWD* w, int rows, int cols) {
  S_VAMT* m = mkbfmt(rows, cols);
  if (!m) return nullptr;
  w->type = WD_MATRIXCONST;
  w->value = m;
  return m;
}
