// Fuzz harness of the Wavefront MTL reader: the bytes are a material
// library file (its texture maps may name the one image beside it). Every
// material read keeps its colours unset or opaque, its shininess in 0..128
// or -1 and its dissolve in 0..1 or -1; the writer's text of the library
// reads again to as many materials. Seeds: our writer's output and the
// corpus libraries.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/objects/grob/grob.h"
#include "engine/objects/grob/grobgraph.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "graphics/grob/wavefront.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() { vkbfuzz::startQuietShell(); }

void writeFile(const char* path, const std::string& bytes) {
  FILE* f = std::fopen(path, "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) abort();
  std::fclose(f);
}

std::string readFile(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

bool colourSound(const KivColor& c) { return c.isUnknown() || c.alpha() == 255; }

void check(const GrobMtlLib& lib) {
  for (int i = 0; i < lib.materials.size(); i++) {
    const GrobMaterial& m = lib.materials[i];
    if (!colourSound(m.ambient) || !colourSound(m.diffuse) || !colourSound(m.specular)) abort();
    if (m.shininess != -1.0f && !(m.shininess >= 0 && m.shininess <= 128)) abort();
    if (m.dissolve != -1.0f && !(m.dissolve >= 0 && m.dissolve <= 1)) abort();
  }
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  for (const char* name : {"cube_usemtl.mtl", "spider.mtl", "box_spaces.mtl", "regr01.mtl"}) {
    std::string text = readFile(std::string("/usr/share/assimp/models/OBJ/") + name);
    if (!text.empty()) out.add(name, text);
  }
  writeFile("seed.mtl", "newmtl a\nKa 0.2\nKd 1 0.5 0\nKs spectral x.rfl\nNs 500\nTr 0.25\nillum 2\n"
                        "map_Kd -s 1 1 1 -clamp on tex.png\nnewmtl b\nd -halo 0.5\nKd 1.5 0 0\n");
  S_VAGROB* g = NEW0(S_VAGROB);
  GrobMtlLib* lib = demandMtllib(g, false);
  if (!g || !lib || !readWavefrontMTL(*lib, "seed.mtl")) abort();
  FILE* f = std::fopen("written.mtl", "wb");
  if (!f) abort();
  wrWavefrontMTL(g, f, nullptr);
  std::fclose(f);
  freeGrob(g);
  free(g);
  out.add("writer", readFile("written.mtl"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  writeFile("input.mtl", std::string(reinterpret_cast<const char*>(data), size));
  S_VAGROB* g = NEW0(S_VAGROB);
  GrobMtlLib* lib = g ? demandMtllib(g, false) : nullptr;
  if (!lib) abort();
  if (readWavefrontMTL(*lib, "input.mtl")) {
    check(*lib);
    FILE* f = std::fopen("again.mtl", "wb");
    if (!f || !wrWavefrontMTL(g, f, nullptr)) abort();
    std::fclose(f);
    GrobMtlLib again;
    if (!readWavefrontMTL(again, "again.mtl") || again.materials.size() != lib->materials.size()) abort();
    check(again);
  }
  freeGrob(g);
  free(g);
  return 0;
}
