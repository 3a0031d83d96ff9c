// trimSmart: robust lower and upper bounds of a set of reals from widened
// order statistics, counting the values outside them and clipping (mode 0)
// or log-compressing (other modes) those values in a sorted scratch copy.
#ifndef VKB_BASE_VALUES_TRIMSMART_H
#define VKB_BASE_VALUES_TRIMSMART_H

// For n > 3 the values are copied into scratch (n slots; an internal buffer
// when null), where the selection works; on return scratch holds the
// treated values in the order of values; the order statistics at k = floor(n * low)
// and n-1-k are widened by (low + high) into *lower and *upper. Returns the
// count of values outside the bounds. n 1..3: plain min and max (NaN
// skipped), 0 returned; n <= 0: bounds 0 and 1. lower, upper may be null.
int trimSmart(int n, const double* values, double* scratch, double lowFraction,
              double highFraction, int mode, double* lower, double* upper);

// Element access of QuantileGeneral.
template <class T>
class ArrayAccessHelper {
public:
  explicit ArrayAccessHelper(T* a) : a(a) {}
  T& operator[](int i) const { return a[i]; }

private:
  T* a;
};

// Quickselect with the median of three: reorders first..last so that
// element k holds the value of rank k, smaller ones before, larger after.
void QuantileGeneral(const ArrayAccessHelper<double>& a, int first, int last, int k);

#endif
