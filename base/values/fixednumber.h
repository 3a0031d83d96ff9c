// Reals in printf's "%.Nf" form without the C library's general
// conversion, for the writers that print many coordinates (PDB records,
// PostScript pages). The text is exactly what snprintf gives; values too
// large for the fast path go to snprintf itself.
#ifndef VKB_BASE_VALUES_FIXEDNUMBER_H
#define VKB_BASE_VALUES_FIXEDNUMBER_H

// Room that out needs beyond the width: the longest "%.6f" of a double
// (309 digits, sign, point, six decimals) and the terminating zero.
enum { FIXED_ROOM = 320 };

// Writes v with decimals (0 to 6) digits after the point, right-aligned
// in width characters (0: no padding), into out (room for FIXED_ROOM +
// width characters) and returns its length.
int formatFixed(char* out, double v, int decimals, int width = 0);

// The same text for a float's value without padding, faster for two or
// three decimals (page coordinates and colours).
int formatFixedFloat(char* out, float v, int decimals);

#endif
