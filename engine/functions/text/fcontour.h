// Contour lines of a matrix by the CONREC scheme: the receivers of the
// traced segments and the tracer.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_FCONTOUR_H
#define VKB_ENGINE_FUNCTIONS_TEXT_FCONTOUR_H

#include "base/values/numvector.h"

// Receives one segment: first end point (row, column coordinate), second
// end point likewise, the level value and the level's index.
class LineCallBack {
public:
  virtual ~LineCallBack() {}
  virtual void operator()(double, double, double, double, double, int) {}
};

// Collects segments as rows X, Y, Z, conn: two rows per segment, both
// carrying the index of the segment's first row.
class TableLineCallBack : public LineCallBack {
public:
  void operator()(double y1, double x1, double y2, double x2, double z, int k) override;
  NumVector<double> x, y, z;
  NumVector<int> conn;
};

// Traces the R x C values (rows in d) at column coordinates xc and row
// coordinates yr for the n levels z, cells column by column from the last.
void conrec(const float* const* d, int rows, int cols, const double* xc, const double* yr, const float* z, int n,
            LineCallBack& out);

#endif
