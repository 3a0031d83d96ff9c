// Numeric helpers of the built-in functions used across the engine: the
// guarded power, pairs of normal deviates and the rainbow colour ramp.
#ifndef VKB_ENGINE_FUNCTIONS_OBJECTS_MATHHELP_H
#define VKB_ENGINE_FUNCTIONS_OBJECTS_MATHHELP_H

// pow(base, exponent), or 0 after "[1755] Illegal arithmetic operation."
// for 0 to a power not above 0 and a negative base to a power that is not
// a whole 32-bit number.
double vkpow(double base, double exponent);

// Two independent standard normal deviates (polar Box-Muller).
void gasdev2(double out[2]);

// Red, green, blue, alpha.
struct S_RAINBOW {
  float r, g, b, a;
};
// The blue-green-red ramp of v in [0, 1] (clamped) in one process-wide
// record that the next call overwrites; copy it before calling again.
const S_RAINBOW* vkRainbow(double v);
// vkRainbow of sqrt(v), or of 0 for v not above 0.
const S_RAINBOW* vkRainbowSqrt(double v);

#endif
