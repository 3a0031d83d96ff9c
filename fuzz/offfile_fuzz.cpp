// Fuzz harness of the OFF reader: the input is an OFF file of the private
// home read by read grob. A graphics object that reads must keep its
// triangle and segment indices inside its points and its arrays as long
// as its counts; it is deleted again and the store must be empty. Seeds
// are files of our writer (with and without normals and colours) and the
// corpus files.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/shell/interp/nametable.h"  // fnimna
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzgrob.h"
#include "fuzz/fuzzshell.h"
#include "graphics/grob/offfile.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() {
  if (vkbfuzz::startQuietShell()) vkbfuzz::runLine("l_confirm = no\nl_info = no\nl_warn = no\n");
}

// A small object written by wrGrobOFF: 4 points, 2 triangles, 2 lines.
std::string written(bool normals, bool colors) {
  static float points[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  static float unit[12] = {0, 0, 1, 0, 0, 1, 0.5f, 0.25f, 1, 0, 1, 0};
  static int tr[6] = {0, 1, 2, 0, 2, 3}, ll[4] = {0, 1, 2, 3};
  S_VAGROB g{};
  g.points = points, g.npoints = 4, g.tr = tr, g.ntr = 2, g.ll = ll, g.nll = 2;
  g.norm = normals ? unit : nullptr;
  g.kr = colors ? unit : nullptr;
  FILE* f = std::tmpfile();
  if (!f || !wrGrobOFF(&g, f)) abort();
  std::rewind(f);
  std::string s;
  char b[4096];
  size_t n;
  while ((n = std::fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
  std::fclose(f);
  return s;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  out.add("plain.off", written(false, false));
  out.add("cnoff.off", written(true, true));
  out.add("faces.off", "OFF\n4 3 1\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n4 0 1 2 3 255 0 0\n3 0 1 2 1.0 0.5 0 0.5\n3 0 1 9 7\n3 0 1 2\n");
  out.add("four.off", "4STCOFF\n2 1 0\n0 0 0 2 0.1 0.2 0.3 1.0\n1 1 1 0 255 255 255 255\n3 0 1 1\n");
  for (const char* name : {"Cube.off", "Wuson.off", "invalid.off"}) {
    std::string bytes = vkbfuzz::fileBytes(std::string("/usr/share/assimp/models/OFF/") + name);
    if (!bytes.empty()) out.add(name, bytes);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  FILE* f = std::fopen("f.off", "wb");
  if (!f) abort();
  if (size && std::fwrite(data, 1, size, f) != size) abort();
  std::fclose(f);
  vkbfuzz::runLine("read grob \"f.off\" name=\"g\"\n");
  vkbfuzz::checkGrob("g", false);
  vkbfuzz::runLine("delete g\n");
  if (sh->nGrobs != sh->nSysGrobs) abort();
  return 0;
}
