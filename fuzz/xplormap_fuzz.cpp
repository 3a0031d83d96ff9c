// Fuzz harness of the XPLOR map reader: the input is the map text, read
// with read map xplor. A map that comes out must hold its whole grid in
// its block; it is deleted before the next input. Seeds are the engine
// writer's text of small maps (the engine's own layout) and a standard
// file (a, b, c triples, sections numbered by index, the -9999 footer).
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/projectfile/mapfiles.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

std::string home;

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  home = vkbfuzz::privateHome();
}

int headerWord(const S_VAMP* m, int w) {
  int v;
  std::memcpy(&v, static_cast<const char*>(m->fi) + 4 * (w - 1), 4);
  return v;
}

// The map variable name: nc x nr x ns with the axes (column, row,
// section), a skew cell and varied values.
S_VAMP* makeMap(const char* name, int nc, int nr, int ns, int a0, int a1, int a2) {
  int index = -1;
  if (!mkshva(name, WD_MAP, &index)) abort();
  S_VAMP* m = &sh->vamp[index];
  long long n = 1024 + 4LL * nc * nr * ns;
  m->fi = std::calloc(static_cast<size_t>(n), 1);
  m->bytes = n;
  m->layers = 1;
  m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
  int32_t* w = static_cast<int32_t*>(m->fi);
  w[0] = nc, w[1] = nr, w[2] = ns, w[3] = 2;
  w[4] = -1, w[5] = 3, w[6] = 0;
  w[7] = 16, w[8] = 24, w[9] = 32;
  float* f = reinterpret_cast<float*>(w);
  f[10] = 30, f[11] = 40, f[12] = 50;
  f[13] = 1.5707964f, f[14] = 1.7453293f, f[15] = 2.0943951f;
  w[16] = a0, w[17] = a1, w[18] = a2;
  std::memcpy(static_cast<char*>(m->fi) + 224, "seed\nsecond line", 16);
  for (long long k = 0; k < (n - 1024) / 4; k++) m->grid[k] = static_cast<float>(std::cos(0.7 * k) * 2);
  return m;
}

std::string written(S_VAMP* m) {
  std::string path = home + "/seed.txt";
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) abort();
  wrXplorMap(f, m);
  std::fclose(f);
  return vkbfuzz::fileBytes(path);
}

void check() {
  int type = 0;
  S_VAMP* m = static_cast<S_VAMP*>(fnimnaValue("m_in", &type));
  if (type != WD_MAP || !m) return;
  long long nc = headerWord(m, 1), nr = headerWord(m, 2), ns = headerWord(m, 3);
  if (!m->fi || nc < 1 || nr < 1 || ns < 1) abort();
  if (m->bytes != 8 * nc * nr * ns + 2048) abort();
  if (reinterpret_cast<char*>(m->grid) != static_cast<char*>(m->fi) + 1024) abort();
  int index = -1;
  fnimna("m_in", &index);
  dtMap(index);
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  out.add("own_cube", written(makeMap("m_seed", 3, 3, 3, 1, 2, 3)));
  out.add("own_long", written(makeMap("m_seed", 7, 2, 3, 3, 1, 2)));
  out.add("standard",
          "\n       1 !NTITLE\n standard\n       2       0       1       2       0       0       2       4       5\n"
          "  1.00000E+01  1.00000E+01  1.00000E+01  9.00000E+01  9.00000E+01  9.00000E+01\nZYX\n"
          "       4\n  1.00000E+00  2.00000E+00\n       5\n  3.00000E+00 -4.00000E+00\n"
          "   -9999\n  0.5000E+00  0.2000E+01\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  if (size > 1 << 16) return 0;
  const std::string path = home + "/in.map";
  vkbfuzz::writeFile(path, data, size);
  vkbfuzz::runLine("read map xplor \"" + path + "\"\n");
  check();
  return 0;
}
