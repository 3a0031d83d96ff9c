// The downhill simplex run: reflections, expansions, contractions and
// shrinks until the values agree within ftol or the iterations run out.
#include "learn/data/minimize.h"

#include <cmath>
#include <cstdio>

// Moves a set of ndim + 1 points downhill on obj_f, replacing the worst one until their values
// agree. doSimplex owns the points, their values y and the coordinate sums psum, which must stay
// in step. make_simplex_move updates all three for one point, while set_psum adds the sums up
// afresh after the start and after each shrink.
void Minimize::set_psum(NumVector<double>& psum, const GVector<NumVector<double> >& simplex) const {
  psum = NumVector<double>(ndim, 0.0);
  double* p = psum.refData();
  for (int i = 0; i <= ndim; ++i)
    for (int j = 0; j < ndim; ++j) p[j] += simplex[i][j];
}

double Minimize::make_simplex_move(GVector<NumVector<double> >& simplex, NumVector<double>& psum,
                                   NumVector<double>& y, int ihi, double factor) {
  // With these factors the trial is (1 - factor) * centroid + factor * worst, the centroid being
  // that of the other vertices. For ndim 2 and factor -1, f1 is 1 and f2 is 2, so the trial is
  // psum - 2 * worst.
  double f1 = (1 - factor) / ndim, f2 = f1 - factor;
  NumVector<double> ptry(ndim, 0.0);
  double* t = ptry.refData();
  for (int j = 0; j < ndim; ++j) t[j] = psum[j] * f1 - simplex[ihi][j] * f2;
  double ytry = obj_f(ptry.data());
  if (ytry < y[ihi]) {
    y.r(ihi) = ytry;
    double* p = psum.refData();
    // The sums need the old vertex, so they change before it is overwritten.
    for (int j = 0; j < ndim; ++j) p[j] += t[j] - simplex[ihi][j];
    simplex.r(ihi) = ptry;
  }
  return ytry;
}

NumVector<double> Minimize::doSimplex(const NumVector<double>& start) {
  GVector<NumVector<double> > simplex(ndim + 1);
  NumVector<double> y(ndim + 1, 0.0);
  for (int i = 0; i <= ndim; ++i) {
    NumVector<double> v(ndim, 0.0);
    double* p = v.refData();
    for (int j = 0; j < ndim; ++j) p[j] = start[j];
    // Vertex i is shifted along axis i - 1, so the starting simplex has volume.
    if (i > 0) p[i - 1] += 0.5;
    simplex.r(i) = v;
    y.r(i) = obj_f(v.data());
    if (stopRequested) return NumVector<double>();
  }
  NumVector<double> psum;
  set_psum(psum, simplex);
  char text[96];
  for (int iter = 0;; ++iter) {
    int ilo = 0;
    for (int i = 1; i <= ndim; ++i)
      if (y[i] < y[ilo]) ilo = i;
    int ihi, inhi;
    // Seeding from the first two vertices needs ndim of at least 1. For y = 3, 1, 2 the scan ends
    // with ihi 0 and inhi 2.
    if (y[0] > y[1]) {
      ihi = 0;
      inhi = 1;
    } else {
      ihi = 1;
      inhi = 0;
    }
    for (int i = 0; i <= ndim; ++i) {
      if (y[i] > y[ihi]) {
        inhi = ihi;
        ihi = i;
      } else if (y[i] > y[inhi] && i != ihi) {
        inhi = i;
      }
    }
    printIterationInfo(iter, y[ilo], simplex[ilo]);
    // A positive ftol in the divisor avoids 0 / 0 when both values are zero.
    double rtol = 2 * std::fabs(y[ihi] - y[ilo]) / (std::fabs(y[ihi]) + std::fabs(y[ilo]) + ftol);
    bool done = false;
    if (ftol > rtol) {
      std::snprintf(text, sizeof text, "Normal termination: given accuracy is reached after %d iterations", iter);
      done = true;
    } else if (iter == maxIterations) {
      std::snprintf(text, sizeof text, "Normal termination: function calls expired (%d)", iter);
      done = true;
    }
    if (done) {
      message = KivString(text);
      setSimplexStats(iter, y[ilo]);
      return simplex[ilo].makeCopy();
    }
    double ytry = make_simplex_move(simplex, psum, y, ihi, -1.0);
    if (ytry < y[ilo]) {
      make_simplex_move(simplex, psum, y, ihi, 2.0);
    } else if (ytry >= y[inhi]) {
      // y[ihi] may already hold the reflected value, so the contraction has to beat that one.
      double ysave = y[ihi];
      ytry = make_simplex_move(simplex, psum, y, ihi, 0.5);
      if (ytry >= ysave) {
        for (int i = 0; i <= ndim; ++i) {
          if (i == ilo) continue;
          NumVector<double> v(ndim, 0.0);
          double* p = v.refData();
          for (int j = 0; j < ndim; ++j) p[j] = (simplex[i][j] + simplex[ilo][j]) / 2;
          simplex.r(i) = v;
          y.r(i) = obj_f(v.data());
          if (stopRequested) return NumVector<double>();
        }
        set_psum(psum, simplex);
      }
    }
  }
}
