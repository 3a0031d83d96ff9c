// set area <seq>: relative accessible areas or positional alignment weights
// of a sequence, one character per residue in its own extension record.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/objects/commands/setvarpos.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace seqarea {

// The largest weight that still fits a byte: 2.37 * 93.99 = 222.76, floored to 222, plus 33 gives
// exactly 255.
const double kMaxWeight = 2.37;

// The character of a weight: 33 + floor(w * 93.99), at most 255.
int encode(double w) { return static_cast<int>(std::min(255.0, 33 + std::floor(w * 93.99))); }

// Drops only the character string; the extension record itself stays with the sequence.
void clearArea(S_VASE* s) {
  if (!s->seex || !s->seex->ac) return;
  std::free(s->seex->ac);
  s->seex->ac = nullptr;
}

}  // namespace seqarea

// Builds the whole string in a local buffer first, so a rejected weight or length leaves the
// sequence's present string as it was. With an array given, the single weight is ignored.
int vkSetSeqArea(S_VASE* s, const S_VADBAY* weights, double weight) {
  using namespace seqarea;
  if (!s) return wrer("[2570] wrong arguments of  %s  command", "set");
  const int n = s->length;
  std::string text;
  if (weights) {
    int m = weights->size;
    // An empty array has no minimum or maximum to dereference.
    if (m > 0) {
      const double* lo = std::min_element(weights->pt, weights->pt + m);
      const double* hi = std::max_element(weights->pt, weights->pt + m);
      if (*lo < 0)
        return wrer("[2573] negative weights. Min weight=%.2f. Set positive weights around value of 1.", *lo);
      // Too large array values only warn, since encode caps them: 3.0 would give 281 + 33 = 314
      // and is stored as 255. The single weight below is refused instead.
      if (33 + std::floor(*hi * 93.99) > 255 && settingOn("l_warn"))
        wrwarn(" Warning> [304] too large weights are truncated to 2.37. Max observed weight=%.2f\n", *hi);
    }
    for (int i = 0; i < std::min(n, m); i++) text += static_cast<char>(encode(weights->pt[i]));
    if (settingOn("l_bug"))
      wrou(" Debug> area string with areas or residue alignment weights set. w= '%s'\n", text.c_str());
  } else {
    // Written as a negated range test so that a NaN is refused too.
    if (!(weight >= 0 && weight <= kMaxWeight))
      return wrer("[2574] weight %.2f out of range, use values between 0. and 2.37", weight);
    text.assign(static_cast<size_t>(n), static_cast<char>(encode(weight)));
  }
  // An empty array, or a sequence of length zero, removes the stored string and counts as success.
  if (text.empty()) {
    clearArea(s);
    return 1;
  }
  if (static_cast<int>(text.size()) != n)
    return wrer("[2576] area/weight array and sequence have different lengths: %d vs %d",
                static_cast<int>(text.size()), n);
  // Allocated before the record is touched, so that running out of memory keeps the old string.
  char* ac = static_cast<char*>(vkNNew(1, static_cast<long long>(n) + 1, "pse->seex->ac", __FILE__, __LINE__));
  if (!ac) return 0;
  S_SEEX* x = ownSeex(s);
  if (!x) {
    std::free(ac);
    return 0;
  }
  std::memcpy(ac, text.data(), text.size());
  ac[n] = '\0';
  std::free(x->ac);
  x->ac = ac;
  if (settingOn("l_info")) {
    wrou(" Info> relative accessible area or positional weights set for sequence  %s\n", s->name);
    if (!weights) wrou(" Info> all weights are set to %.2f\n", weight);
  }
  return 1;
}

// A word with a null sequence is caught by the check in vkSetSeqArea.
int vkSetArea() {
  S_CMWD* w = gecmar(WD_SEQCONST);
  if (!w) return wrer("[2570] wrong arguments of  %s  command", "set");
  const S_VADBAY* weights = nullptr;
  if (S_CMWD* a = gecmar(WD_RARRAYCONST)) weights = static_cast<const S_VADBAY*>(a->value);
  return vkSetSeqArea(static_cast<S_VASE*>(w->value), weights, gecmdb(0));
}
