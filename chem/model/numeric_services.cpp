// Least form of the greatest common divisor of the numeric routines (the
// learning data sets and numeric library), which the atom labels use to
// reduce fractional charges, until that library is built and replaces this
// file.
#include "chem/model/labels.h"

int nod(int a, int b) {
  if (a < b)
    b = b % a;
  else {
    int t = a % b;
    a = b;
    b = t;
  }
  while (b != 0) {
    int t = a % b;
    a = b;
    b = t;
  }
  return a;
}
