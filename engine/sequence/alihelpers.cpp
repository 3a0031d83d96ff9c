// Small services kept beside the aligners (see alihelpers.h).
#include "engine/sequence/alihelpers.h"

#include "engine/shell/vkvars.h"

// Unequal lengths are settled first, so the byte loop can use x->length for both texts. As signed
// chars, bytes from 128 up sort before the letters.
int cesele(const void* a, const void* b) {
  const S_VASE* x = *static_cast<S_VASE* const*>(a);
  const S_VASE* y = *static_cast<S_VASE* const*>(b);
  if (x->length != y->length) return x->length < y->length ? -1 : 1;
  for (int i = 0; i < x->length; i++) {
    signed char p = static_cast<signed char>(x->se[i]), q = static_cast<signed char>(y->se[i]);
    if (p != q) return p < q ? -1 : 1;
  }
  return a < b ? -1 : a > b ? 1 : 0;
}
