// trimSmart: robust lower and upper bounds of a set of reals from widened
// order statistics, counting the values outside them and clipping (mode 0)
// or log-compressing (other modes) those values in a sorted scratch copy.
#ifndef VKB_BASE_VALUES_TRIMSMART_H
#define VKB_BASE_VALUES_TRIMSMART_H

// For n > 3 the values are copied into scratch (n slots; an internal buffer
// when null) and partly sorted; the order statistics at k = floor(n * low)
// and n-1-k are widened by (low + high) into *lower and *upper. Returns the
// count of values outside the bounds. n 1..3: plain min and max (NaN
// skipped), 0 returned; n <= 0: bounds 0 and 1. lower, upper may be null.
int trimSmart(int n, const double* values, double* scratch, double lowFraction,
              double highFraction, int mode, double* lower, double* upper);

#endif
