// Map variables made in code for the map display tests: an orthogonal
// grid of 1 Angstrom steps whose grid point (c, r, s) lies at (c + x0,
// r + y0, s + z0) for start indices x0, y0, z0, values from a function of
// the grid indices, statistics computed as the map code does (clpamp).
#ifndef VKB_TESTS_GRAPHICS_DISPLAY_MAPGRID_H
#define VKB_TESTS_GRAPHICS_DISPLAY_MAPGRID_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/matrix.h"

namespace mapgrid {

using Values = std::function<float(int c, int r, int s)>;

// The map variable name (made or reused) holding nx x ny x nz values.
inline S_VAMP* gridMap(const char* name, int nx, int ny, int nz, const Values& f, int x0 = 0, int y0 = 0,
                       int z0 = 0) {
  int index = -1;
  EXPECT_EQ(mkshva(name, WD_MAP, &index), 1) << name;
  if (index < 0) return nullptr;
  S_VAMP* m = &sh->vamp[index];
  freeMap(m);
  const long long n = 1024 + 4LL * nx * ny * nz;
  m->fi = std::calloc(static_cast<size_t>(n), 1);
  m->bytes = n;
  m->layers = 1;
  m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
  int32_t* w = static_cast<int32_t*>(m->fi);
  float* h = reinterpret_cast<float*>(w);
  w[0] = nx, w[1] = ny, w[2] = nz, w[3] = 2;
  w[4] = x0, w[5] = y0, w[6] = z0;
  w[7] = w[8] = w[9] = 10;                        // intervals
  h[10] = h[11] = h[12] = 10;                     // cell edges: steps of 1
  h[13] = h[14] = h[15] = static_cast<float>(M_PI / 2);
  w[16] = 1, w[17] = 2, w[18] = 3;                // columns along x
  h[25] = h[29] = h[33] = 1;                      // grid to Cartesian
  for (int s = 0; s < nz; s++)
    for (int r = 0; r < ny; r++)
      for (int c = 0; c < nx; c++) m->grid[(s * ny + r) * nx + c] = f(c, r, s);
  clpamp(m);
  return m;
}

inline void setSpaceGroup(S_VAMP* m, int group) { static_cast<int32_t*>(m->fi)[22] = group; }

}  // namespace mapgrid

#endif
