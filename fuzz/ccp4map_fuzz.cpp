// Fuzz harness of the CCP4 map image reader: the first byte picks the
// flags (bit 0 keep the bytes, bit 1 a map file), the rest is the image.
// A read map holds exactly its header and whole layers of plausible counts
// with no symmetry records left; a refused image leaves the map it was to
// replace as it was.
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/forcefield/energy/cellgrid.h"
#include "engine/maps/mapimage.h"
#include "engine/projectfile/recmap.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace ccp4map_fuzz {

// A map of nc x nr x ns x layers values over a monoclinic cell.
void fill(S_VAMP* m, int nc, int nr, int ns, int layers) {
  m->layers = layers;
  m->bytes = 1024 + 4LL * nc * nr * ns * layers;
  m->fi = std::calloc(static_cast<size_t>(m->bytes), 1);
  m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
  int32_t* w = static_cast<int32_t*>(m->fi);
  w[0] = nc, w[1] = nr, w[2] = ns, w[3] = 2;
  w[7] = nc, w[8] = nr, w[9] = ns;
  float* f = reinterpret_cast<float*>(w);
  f[10] = 40.8f, f[11] = 18.5f, f[12] = 22.4f;
  f[13] = 1.5707964f, f[14] = 1.579f, f[15] = 1.5707964f;
  w[16] = 1, w[17] = 2, w[18] = 3, w[22] = 4;
  mkSKWMAT(m->fi);
  for (long long k = 0; k < (m->bytes - 1024) / 4; k++) m->grid[k] = static_cast<float>(k % 7) - 2.5f;
}

// What wrBinaryMap writes for the map.
std::string written(S_VAMP* m) {
  FILE* f = std::tmpfile();
  if (!f) std::abort();
  wrBinaryMap(fileno(f), m);
  std::string bytes;
  long n = lseek(fileno(f), 0, SEEK_END);
  bytes.resize(static_cast<size_t>(n));
  if (pread(fileno(f), &bytes[0], bytes.size(), 0) != n) std::abort();
  std::fclose(f);
  return bytes;
}

}  // namespace ccp4map_fuzz

VKB_FUZZ_SEEDS(out) {
  vkbfuzz::startQuietShell();
  const struct {
    const char* name;
    int nc, nr, ns, layers;
  } maps[] = {{"small", 3, 2, 2, 1}, {"layers", 2, 2, 1, 3}, {"line", 5, 1, 1, 1}};
  for (const auto& s : maps) {
    S_VAMP m{};
    ccp4map_fuzz::fill(&m, s.nc, s.nr, s.ns, s.layers);
    std::string image = ccp4map_fuzz::written(&m);
    out.add(std::string(s.name) + "_file", std::string(1, '\2') + image);
    out.add(std::string(s.name) + "_kept", std::string(1, '\3') + image);
    out.add(std::string(s.name) + "_record", std::string(1, '\0') + image);
    freeMap(&m);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 20) return 0;
  vkbfuzz::startQuietShell();
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  long long n = static_cast<long long>(size - 1);
  S_VAMP map{};
  ccp4map_fuzz::fill(&map, 2, 2, 1, 1);
  void* before = map.fi;
  if (rdBufferMap(bytes, n, &map, data[0] & 3)) {
    const int32_t* w = static_cast<const int32_t*>(map.fi);
    long long cells = 1;
    for (int k = 0; k < 3; k++) {
      if (w[k] < 1 || w[k] > 1 << 20) std::abort();
      cells *= w[k];
    }
    if (map.layers < 1 || 1024 + 4 * cells * map.layers != map.bytes) std::abort();
    if (map.grid != reinterpret_cast<float*>(static_cast<char*>(map.fi) + 1024)) std::abort();
    if (w[3] != 2 || w[23] != 0) std::abort();
    // Every value can be read.
    volatile float sum = 0;
    for (long long k = 0; k < cells * map.layers; k++) sum = sum + map.grid[k];
  } else if (map.fi != before || map.bytes != 1024 + 16 || map.grid[3] != 0.5f) {
    std::abort();
  }
  freeMap(&map);
  return 0;
}
