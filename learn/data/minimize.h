// Minimize: the downhill simplex minimiser of a function of several real
// variables; a subclass gives the objective and may watch the progress.
#ifndef VKB_LEARN_DATA_MINIMIZE_H
#define VKB_LEARN_DATA_MINIMIZE_H

#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "base/values/numvector.h"

class Minimize {
public:
  double ftol;
  int ndim;
  int maxIterations;
  KivString message;  // why the last normal run ended; null before
  bool stopRequested = false;

  Minimize(int ndim, int maxIterations, double ftol) : ftol(ftol), ndim(ndim), maxIterations(maxIterations) {}
  virtual ~Minimize() {}

  virtual double obj_f(const double* x) = 0;
  virtual double obj_df(const double*) { return 0; }
  virtual void setSimplexStats(int, double) {}
  virtual void printIterationInfo(int, double, const NumVector<double>&) {}

  // The best vertex from start (ndim values); null when stopped.
  NumVector<double> doSimplex(const NumVector<double>& start);
  void set_psum(NumVector<double>& psum, const GVector<NumVector<double> >& simplex) const;
  // The point on the line through the worst vertex and the centroid of
  // the others at factor, taken when better; its value.
  double make_simplex_move(GVector<NumVector<double> >& simplex, NumVector<double>& psum, NumVector<double>& y,
                           int ihi, double factor);
};

#endif
