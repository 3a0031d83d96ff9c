// Grid sizes the crystallographic FFT accepts, and the reciprocal cell.
#include "engine/maps/mapcell.h"

#include <cmath>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"

namespace mapcell {

const double kPi = 3.14159265358979323846;

// Whether m is a product of the primes 2 to 19 only.
bool smooth(long long m) {
  static const int primes[] = {2, 3, 5, 7, 11, 13, 17, 19};
  for (int p : primes)
    while (m % p == 0) m /= p;
  return m == 1;
}

}  // namespace mapcell

int allowedFFT(int n, int divisor) {
  // n below 1 would step m down to 0, which no factor division ends.
  if (n < 1 || divisor < 1) return 0;
  long long m = (n - 1) / divisor + 1;
  while (!mapcell::smooth(m)) m++;
  long long size = m * divisor;
  if (size > 0x7fffffff) return 0;
  int r = static_cast<int>(size);
  if (r != n && settingOn("l_warn")) {
    if (divisor == 1) wrwarn(" Warning> [363] dimension %d adjusted to %d (FFT required)\n", n, r);
    else wrwarn(" Warning> [364] dimension %d adjusted to %d (FFT required, div.%d)\n", n, r, divisor);
  }
  return r;
}

int clInvCell(const double* cell, double* out, int degrees) {
  double k = degrees ? mapcell::kPi / 180.0 : 1.0;
  double ca = std::cos(cell[3] * k), cb = std::cos(cell[4] * k), cg = std::cos(cell[5] * k);
  double sa = std::sin(cell[3] * k), sb = std::sin(cell[4] * k), sg = std::sin(cell[5] * k);
  double f = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
  // Rounding leaves a flat cell's factor near 0 rather than at it.
  if (!(f > 1e-10) || cell[0] <= 0 || cell[1] <= 0 || cell[2] <= 0) {
    wrer("[3015] 3 crystallographic axes in plane");
    return 0;
  }
  double v = cell[0] * cell[1] * cell[2] * std::sqrt(f);
  out[0] = cell[1] * cell[2] * sa / v;
  out[1] = cell[0] * cell[2] * sb / v;
  out[2] = cell[0] * cell[1] * sg / v;
  out[3] = std::acos((cb * cg - ca) / (sb * sg)) / k;
  out[4] = std::acos((ca * cg - cb) / (sa * sg)) / k;
  out[5] = std::acos((ca * cb - cg) / (sa * sb)) / k;
  return 1;
}
