// The smooth picture of the image commands as one benchmark step, shared by
// the drawing benchmarks: antialiasing on, the scene rendered at 3 x 3
// samples a pixel (an off-screen frame or the window's tiles), read back and
// averaged (getScrImage), and the FNV-1a hash of the image so that runs can
// be compared.
#ifndef VKB_BENCH_BENCHCAPTURE_H
#define VKB_BENCH_BENCHCAPTURE_H

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/render/scene.h"

namespace vkbbench {

inline void smoothCapture(benchmark::State& state, int width, int height, unsigned long long* hash) {
  int type = 0;
  if (auto* v = static_cast<S_VALO*>(fnimnaValue("l_antiAlias", &type)); v && type == WD_LOGICAL) v->value = 1;
  for (auto _ : state) {
    int w = width, h = height;
    unsigned char* p = nullptr;
    if (!getScrImage(&w, &h, &p, 1, 0) || w != width) {
      state.SkipWithError("no image");
      continue;
    }
    *hash = 1469598103934665603ull;
    for (long i = 0; i < 3L * w * h; i++) *hash = (*hash ^ p[i]) * 1099511628211ull;
    std::free(p);
  }
}

}  // namespace vkbbench

#endif
