// Numeric helpers of the built-in functions used across the engine: the
// guarded power, pairs of normal deviates and the rainbow colour ramp.
#include "engine/functions/objects/mathhelp.h"

#include <cmath>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/random.h"

double vkpow(double base, double exponent) {
  // A whole exponent equals its 32-bit truncation; beyond that range none
  // counts as whole. NaN is no whole number either.
  bool whole = exponent >= -2147483648.0 && exponent <= 2147483647.0 &&
               exponent == static_cast<double>(static_cast<int>(exponent));
  if ((base == 0 && !(exponent > 0)) || (base < 0 && !whole)) {
    wrer("[1755] Illegal arithmetic operation.\n Command: %s\n", sh && sh->workLine ? sh->workLine : "");
    return 0;
  }
  return std::pow(base, exponent);
}

void gasdev2(double out[2]) {
  double u, v, s;
  do {
    u = dbrnnu(-1.0, 1.0);
    v = dbrnnu(-1.0, 1.0);
    s = u * u + v * v;
  } while (!(s > 0 && s < 1));
  double f = std::sqrt(-2.0 * std::log(s) / s);
  out[0] = u * f;
  out[1] = v * f;
}

namespace {

S_RAINBOW rainbowColor;

}  // namespace

const S_RAINBOW* vkRainbow(double v) {
  S_RAINBOW& c = rainbowColor;
  if (v < 0.5) {
    double t = v > 0 ? v : 0;
    c.b = static_cast<float>(1 - 4 * t * t);
    c.r = static_cast<float>(0.1 * c.b);
    c.g = static_cast<float>(3.6 * t * (1 - t) + c.r);
  } else {  // also NaN
    double t = v < 1 ? v : 1;
    c.b = 0;
    c.g = static_cast<float>(4 * t * (1 - t));
    c.r = static_cast<float>(4 * t * (2 - t) - 3);
  }
  c.a = 1;
  return &c;
}

const S_RAINBOW* vkRainbowSqrt(double v) { return vkRainbow(v > 0 ? std::sqrt(v) : 0.0); }
