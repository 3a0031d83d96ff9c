// FloatMatrix: a dense real matrix value over the row-pointer routines,
// each row its own block: element access with a spare element for indices
// out of range, row and column exchanges, clipping, trace, powers,
// appending rows and columns, transposition, determinant and column and
// row statistics returned as arrays.
#ifndef VKB_LEARN_DATA_FLOATMATRIX_H
#define VKB_LEARN_DATA_FLOATMATRIX_H

#include "base/values/kivarray.h"

class FloatMatrix {
public:
  int rows = 0;
  int cols = 0;
  double spare = 0;          // what q answers for an index out of range
  double** data = nullptr;   // rows pointers to cols doubles; null without storage

  FloatMatrix(int rows, int cols, bool zero);
  // With copy and both sizes nonzero a copy of src; else sizes only.
  FloatMatrix(int rows, int cols, double** src, bool copy);
  // orientation 0: one row; 1: one column.
  FloatMatrix(const Array<double>& a, int orientation);
  FloatMatrix(const FloatMatrix& o);
  FloatMatrix& operator=(const FloatMatrix&) = delete;
  ~FloatMatrix();

  double& q(int r, int c);
  int swapRow(int i, int j);
  int swapCol(int i, int j);
  int Trim(double lo, double hi);
  double trace() const;
  int power(double x);
  int appendCol(const Array<double>& a);
  int appendCol(const FloatMatrix& o);
  int append(const FloatMatrix& o);
  int append(const Array<double>& a);
  int Transpose();
  // The determinant of a square matrix; 0 otherwise.
  int Det(long double* determinant) const;
  Array<double> atCol(int c) const;
  Array<double> atRow(int r) const;
  Array<double> Mean() const;
  // byColumns: cols column sums; else rows row sums.
  Array<double> Sum(int byColumns) const;

private:
  void allocate(int r, int c);
  void release();
};

#endif
