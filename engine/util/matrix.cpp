// Small matrix routines of the engine: the value statistics of a map.
#include "engine/util/matrix.h"

#include <cmath>

#include "engine/shell/exprwords.h"  // mapSizes, mapValueCount
#include "engine/shell/vkvars.h"

void clpamp(S_VAMP* m) {
  if (!m || !m->fi || m->bytes < 1024) return;
  int nx, ny, nz;
  mapSizes(m, &nx, &ny, &nz);
  long long n = static_cast<long long>(nx) * ny * nz;
  long long room = mapValueCount(m);  // never past the block
  if (n > room) n = room;
  if (n <= 0) return;
  float lo = m->grid[0], hi = m->grid[0];
  double sum = 0, squares = 0;
  for (long long i = 0; i < n; i++) {
    float v = m->grid[i];
    if (v < lo) lo = v;
    if (v > hi) hi = v;
    sum += v;
    squares += static_cast<double>(v) * v;
  }
  float* header = static_cast<float*>(m->fi);
  double mean = sum / static_cast<double>(n);
  double radicand = squares / static_cast<double>(n) - mean * mean;
  header[MAP_HEADER_MIN] = lo;
  header[MAP_HEADER_MAX] = hi;
  header[MAP_HEADER_MEAN] = static_cast<float>(mean);
  header[MAP_HEADER_RMS] = radicand > 0 ? static_cast<float>(std::sqrt(radicand)) : 0.0f;
}
