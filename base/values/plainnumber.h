// Whole texts in the plain decimal forms read without the C library's
// general conversions: a 32-bit integer and a decimal real. Each answers
// false for any other text, which the caller then reads the general way;
// what they accept they read exactly as strtol and strtod do.
#ifndef VKB_BASE_VALUES_PLAINNUMBER_H
#define VKB_BASE_VALUES_PLAINNUMBER_H

// [p, end) is an optional sign and decimal digits whose value fits 32
// bits: true with *value set.
bool plainInt32(const char* p, const char* end, int* value);

// [p, end) is an optional sign, digits with an optional point (or a point
// and digits) and an optional exponent (e or E, optional sign, digits).
bool isPlainReal(const char* p, const char* end);

// isPlainReal, with *value bit for bit what strtod gives for the text
// (rounded to nearest; overflow to infinity and underflow as strtod has
// them). The point is always '.': callers whose locale reads another one
// use strtod.
bool plainReal(const char* p, const char* end, double* value);

#endif
