// PlotCurve: an editable curve through points, drawn as straight segments or
// as a natural cubic spline, with its one-line text form; the interpolation
// routines over numeric vectors and the per-interval cubic polynomials.
#ifndef VKB_BASE_IO_PLOTCURVE_H
#define VKB_BASE_IO_PLOTCURVE_H

#include "base/values/numvector.h"

class KivBitSet;
class KivString;
struct WRect;

// a + b·u + c·u² + d·u³ on 0 ≤ u ≤ 1.
struct CubicPoly {
  double a, b, c, d;
};

// The curve's y at x; hint ≥ 0 names the interval, −1 searches it.
double splint(const NumVector<double>& xs, const NumVector<double>& ys,
              const NumVector<double>& y2, int hint, bool linear, double x);
// The x at which the straight-segment curve reaches y (always linear).
double splinv(const NumVector<double>& xs, const NumVector<double>& ys, int hint, bool linear,
              double y);
// Like splint, in double after rounding the width, writing *out.
void splinv(const NumVector<double>& xs, const NumVector<double>& ys,
            const NumVector<double>& y2, double x, double* out, int hint, bool linear);
// Second derivatives of the natural spline (zero at both ends).
void spline(const NumVector<double>& xs, const NumVector<double>& ys, double yp1, double ypn,
            NumVector<double>& y2);
// One polynomial per interval of values taken at unit spacing.
void calcNaturalCubic(const NumVector<double>& values, GVector<CubicPoly>& out);

class PlotCurve {
public:
  NumVector<double> xs;
  NumVector<double> ys;
  NumVector<double> y2;  // filled only for a spline of three or more points
  bool isSpline = false;

  bool hasPoints() const { return !xs.isEmpty(); }

  bool fromString(const KivString& text);
  KivString toString() const;
  PlotCurve& makeDefault();

  void addPoint();
  void removePoint();
  void findRange(int* shortest, int* longest) const;

  WRect boundingRect() const;
  WRect subsetBoundingRect(const KivBitSet& subset) const;

private:
  void updateSecondDerivatives();
};

#endif
