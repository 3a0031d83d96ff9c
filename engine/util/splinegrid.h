// Numeric helpers of the drawing and map code: the natural cubic spline in
// floats, a fast polynomial arctangent, and the conversions between grid
// indices of a map and Cartesian coordinates.
#ifndef VKB_ENGINE_UTIL_SPLINEGRID_H
#define VKB_ENGINE_UTIL_SPLINEGRID_H

// Second derivatives y2 of the natural spline through the n knots (x
// increasing); u is work space of n floats. y2[0] = y2[n-1] = 0.
void spline(const float* x, const float* y, int n, float* y2, float* u);
// The spline's value at t into *value (y[lo] where two knots coincide).
void splint(const float* x, const float* y, const float* y2, int n, double t, float* value);
// Arctangent of a / b in radians for a, b >= 0, within 0.004 of the true
// one; 0 for a = b = 0.
double atan2my(double a, double b);

// 32-bit words of a map header (the CCP4 layout) used by the grid
// conversions: start indices of columns, rows, sections; the Cartesian
// axis (1-3) of columns, rows, sections; the skew flag; the upper
// triangular grid-to-Cartesian matrix (floats, row by row).
enum {
  MAPW_NCSTART = 4,
  MAPW_MAPC = 16,
  MAPW_SKEWED = 24,
  MAPW_SKWMAT = 25
};

// Cartesian coordinates of grid point (section a, row b, column c) into
// point. 1, or 0 after " assertion failed. index beyond range %d %d %d\n"
// when an axis code is outside 1-3.
int grtoco(const void* header, double* point, double a, double b, double c);
// Grid indices of a Cartesian point, placed by the axis codes
// (index[k - 1] for the axis that runs along Cartesian axis k): mode 1
// rounds down, 2 up, any other truncates towards zero. The exact inverse
// of grtoco, skewed cells included. 1, or 0 (indices unset) for an axis
// code outside 1-3 or a zero diagonal element.
int cotogr(const void* header, const double* point, int* index, int mode);

#endif
