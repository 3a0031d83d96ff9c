// Map variables made by hand for the map record tests: a known header and grid values 0.5, 1.5, ...
#ifndef VKB_TESTS_ENGINE_PROJECTFILE_MAPFIXTURE_H
#define VKB_TESTS_ENGINE_PROJECTFILE_MAPFIXTURE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/projectfile/recfixture.h"

namespace mapfixture {

// Fills the map record m: nc x nr x ns x layers, values 0.5, 1.5, ...
inline void fillMap(S_VAMP* m, int nc, int nr, int ns, int layers) {
  long long n = 1024 + 4LL * nc * nr * ns * layers;
  m->fi = std::calloc(static_cast<size_t>(n), 1);
  m->bytes = n;
  m->layers = layers;
  m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
  int32_t* w = static_cast<int32_t*>(m->fi);
  w[0] = nc, w[1] = nr, w[2] = ns, w[3] = 2;
  w[7] = 10, w[8] = 20, w[9] = 30;
  float* f = reinterpret_cast<float*>(w);
  f[10] = 40, f[11] = 50, f[12] = 60;
  f[13] = static_cast<float>(M_PI / 2), f[14] = static_cast<float>(M_PI / 3), f[15] = static_cast<float>(M_PI / 2);
  w[16] = 1, w[17] = 2, w[18] = 3;
  w[40] = 0x01020304;  // word 41, copied as held
  std::memcpy(static_cast<char*>(m->fi) + 224, "a label", 7);
  for (long long k = 0; k < (n - 1024) / 4; k++) m->grid[k] = static_cast<float>(k + 0.5);
}

class MapTest : public recfixture::RecordTest {
protected:
  // The map variable name: nc x nr x ns x layers, values 0.5, 1.5, ...
  S_VAMP* makeMap(const char* name, int nc, int nr, int ns, int layers) {
    int i = variable(name, WD_MAP);
    S_VAMP* m = &sh->vamp[i];
    fillMap(m, nc, nr, ns, layers);
    return m;
  }
};

}  // namespace mapfixture

#endif
