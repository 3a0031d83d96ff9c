// The colour words of commands: rgb= values, and colour arguments mapped
// onto the palette or its rainbow.
#include "engine/shell/interp/coloroptions.h"

#include <cmath>
#include <cstring>

#include "engine/forcefield/energy/colortable.h"
#include "engine/io/write/colorlookup.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/strhelp.h"

namespace {

// The option's value word of one of the types, taken off the command.
S_CMWD* optionValue(int code, const int* types, int n) {
  for (int i = 0; i < n; i++)
    if (S_CMWD* w = geopar(code, types[i])) return w;
  return nullptr;
}

// Rainbow colour of value v in the range lo..hi, or of v itself without one.
int rainbowIndex(double v, bool range, double lo, double hi) {
  if (nRainbow <= 0) return nkr;
  if (!range) {
    long k = static_cast<long>(v) % nRainbow;
    return nkr + static_cast<int>(k < 0 ? k + nRainbow : k);
  }
  double t = (v - lo) / (hi - lo);
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return nkr + static_cast<int>(std::floor((nRainbow - 0.0001) * t));
}

S_VAIIAY* oneColor(int index) {
  S_VAIIAY* a = mkbfiiay(1);
  if (a) a->pt[0] = index;
  return a;
}

// Whether the words from the verb on hold an integer before any keyword
// string (integer) or a real as the first real or string word (real).
bool numberTaken(int type) {
  for (S_CMWD* w = sh->command; w; w = w->next) {
    // An option's value (type=3) is no colour: the getters skip it too.
    if (w->type == WD_OPTION) {
      if (!(w = w->next)) break;
      continue;
    }
    if (type == WD_INTCONST) {
      if (w->type == WD_COMMAND && w->code == cm_string) return false;
      if (w->type == WD_INTCONST) return true;
    } else if (w->type == WD_REALCONST || w->type == WD_STRCONST) {
      return w->type == WD_REALCONST;
    }
  }
  return false;
}

}  // namespace

int geopRgbKr1(double rgb[3]) {
  if (S_CMWD* w = geopar(cm_rgb, WD_RARRAYCONST)) {
    auto* a = static_cast<S_VADBAY*>(w->value);
    if (!a || a->size != 3) return wrer("[1160] option rgb must be followed by I|R_3rgbColor");
    for (int i = 0; i < 3; i++) rgb[i] = a->pt[i];
    return 1;
  }
  if (S_CMWD* w = geopar(cm_rgb, WD_IARRAYCONST)) {
    auto* a = static_cast<S_VAIIAY*>(w->value);
    if (!a || a->size != 3) return wrer("[1161] option rgb must be followed by I|R_3rgbColor");
    for (int i = 0; i < 3; i++) rgb[i] = a->pt[i] / 255.0;
    return 1;
  }
  const char* text = geopst(cm_rgb);
  if (!text) return 0;
  if (*text == '#') text++;
  size_t n = std::strlen(text);
  if (n == 3) {
    for (int i = 0; i < 3; i++) rgb[i] = hex2bin('0', text[i]) / 15.0;
    return 1;
  }
  if (n == 6) {
    for (int i = 0; i < 3; i++) rgb[i] = hex2bin(text[2 * i], text[2 * i + 1]) / 255.0;
    return 1;
  }
  return wrer("[1162] option rgb must be followed by I|R_3rgbColor or s_HEX, like \"#33FF00\" or \"#3F0\"");
}

int vkKrOptions(S_VAIIAY** result, int refuseNumbers) {
  *result = nullptr;
  const int pairs[2] = {WD_RARRAYCONST, WD_IARRAYCONST};
  bool range = false;
  double lo = 0, hi = 0;
  if (S_CMWD* w = optionValue(cm_window, pairs, 2)) {
    if (w->type == WD_RARRAYCONST) {
      auto* a = static_cast<S_VADBAY*>(w->value);
      if (a && a->size == 2) range = true, lo = a->pt[0], hi = a->pt[1];
    } else {
      auto* a = static_cast<S_VAIIAY*>(w->value);
      if (a && a->size == 2) range = true, lo = a->pt[0], hi = a->pt[1];
    }
    if (lo > hi) std::swap(lo, hi);
    if (lo == hi) lo = hi - 1;
  }
  bool inverse = gecmop(cm_inverse) != 0;
  double rgb[3];
  if (geopRgbKr1(rgb)) return (*result = oneColor(vkfnkr3(rgb))) != nullptr;
  if (S_CMWD* w = gecmar(WD_UNKNOWN)) {
    int k = vkfnkr(static_cast<const char*>(w->value));
    *result = oneColor(k < 0 ? 254 : k & 0xff);
    return *result && k >= 0;
  }
  if (!refuseNumbers && numberTaken(WD_INTCONST)) {
    S_CMWD* w = gecmar(WD_INTCONST);
    return (*result = oneColor(rainbowIndex(static_cast<double>(w->code), range, lo, hi))) != nullptr;
  }
  static const int kNotColors[5] = {cm_distance, cm_drestraint, cm_gradient, cm_tether, cm_clash};
  bool blocked = false;
  for (int code : kNotColors) blocked = blocked || fncmop(code);
  if (!refuseNumbers && !blocked && numberTaken(WD_REALCONST)) {
    S_CMWD* w = gecmar(WD_REALCONST);
    return (*result = oneColor(rainbowIndex(w->real, range, lo, hi))) != nullptr;
  }
  S_CMWD* w = gecmar(WD_IARRAYCONST);
  if (!w) w = gecmar(WD_RARRAYCONST);
  if (w) {
    bool reals = w->type == WD_RARRAYCONST;
    int n = reals ? static_cast<S_VADBAY*>(w->value)->size : static_cast<S_VAIIAY*>(w->value)->size;
    auto at = [&](int i) {
      return reals ? static_cast<S_VADBAY*>(w->value)->pt[i] : static_cast<S_VAIIAY*>(w->value)->pt[i];
    };
    bool exact = gecmop(cm_exact) != 0;
    if (!exact && !range) {
      if (n == 0 && !reals) return 0;
      lo = n ? at(0) : 0, hi = lo;
      for (int i = 1; i < n; i++) lo = std::fmin(lo, at(i)), hi = std::fmax(hi, at(i));
      if (lo == hi) {
        if (reals && settingOn("l_warn")) wrwarn(" Warning> [114] real array has all members equal\n");
        hi = lo + 1, lo = lo - 1;
      }
      range = true;
    }
    *result = mkbfiiay(n);
    if (!*result) return 0;
    for (int i = 0; i < n; i++) (*result)->pt[i] = exact ? rainbowIndex(at(i), false, 0, 0) : rainbowIndex(at(i), true, lo, hi);
    if (sh->ext) {
      sh->ext->colorBarRange[0] = inverse ? -lo : lo;
      sh->ext->colorBarRange[1] = inverse ? -hi : hi;
    }
    return 1;
  }
  return (*result = oneColor(-1)) != nullptr;
}
