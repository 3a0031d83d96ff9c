// Small display routines: the even-odd point-in-polygon test of lasso
// selection, in integer arithmetic.
#include "engine/functions/science/smalldisplay.h"

int isInsidePoly(int x, int y, int n, const int* coords) {
  if (n / 2 <= 0) return 0;
  int xp = coords[n - 2], yp = coords[n - 1];
  int inside = 0;
  for (int i = 0; i + 1 < n; i += 2) {
    const int xi = coords[i], yi = coords[i + 1];
    const long long a = static_cast<long long>(xp - xi) * (y - yi);
    const long long b = static_cast<long long>(yp - yi) * (x - xi);
    if (y < yi && y >= yp) {
      if (a < b) inside = !inside;
    } else if (y >= yi && y < yp) {
      if (b < a) inside = !inside;
    }
    xp = xi, yp = yi;
  }
  return inside;
}
