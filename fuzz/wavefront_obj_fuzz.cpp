// Fuzz harness of the Wavefront OBJ reader: the bytes are an OBJ file with
// one material library beside it. A read that succeeds must leave every
// triangle and segment index inside the points, arrays of the counts it
// gives, and a hierarchy whose leaves own disjoint point and triangle
// ranges that cover the object; the writer's text of it reads again with
// as many triangles (unless a coordinate overflowed to an infinity). Seeds: our writer's output and the mesh corpus.
#include <cmath>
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

const char kLibrary[] = "newmtl a\nKd 1 0 0\nNs 10\nnewmtl b\nKd 0 0 1\nd 0.5\n";

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  FILE* f = std::fopen("lib.mtl", "wb");
  if (!f) abort();
  std::fputs(kLibrary, f);
  std::fclose(f);
}

void writeFile(const char* path, const std::string& bytes) {
  FILE* f = std::fopen(path, "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) abort();
  std::fclose(f);
}

void check(const S_VAGROB* g) {
  if (g->npoints < 0 || g->ntr < 0 || g->nll < 0) abort();
  if ((g->npoints > 0) != (g->points != nullptr)) abort();
  for (long long i = 0; i < 3LL * g->ntr; i++)
    if (g->tr[i] < 0 || g->tr[i] >= g->npoints) abort();
  for (long long i = 0; i < 2LL * g->nll; i++)
    if (g->ll[i] < 0 || g->ll[i] >= g->npoints) abort();
  if (!g->graph) return;
  long long points = 0, triangles = 0;
  const GVector<GrobNode>& nodes = g->graph->nodes;
  for (int i = 0; i < nodes.size(); i++) {
    const GrobNode& n = nodes[i];
    if (!n.isLeaf()) continue;
    if (n.firstPoint != points || n.firstTr != triangles) abort();
    if (!n.texCoords.isEmpty() && n.texCoords.size() != 2 * n.npoints) abort();
    for (long long t = 3LL * n.firstTr; t < 3LL * (n.firstTr + n.ntr); t++)
      if (g->tr[t] < n.firstPoint || g->tr[t] >= n.firstPoint + n.npoints) abort();
    if (n.material >= nofMaterials(g)) abort();
    points += n.npoints;
    triangles += n.ntr;
  }
  if (points != g->npoints || triangles != g->ntr) abort();
}

bool finite(const S_VAGROB* g) {
  for (long long i = 0; i < 3LL * g->npoints; i++)
    if (!std::isfinite(g->points[i])) return false;
  return true;
}

// A fresh record, read from path; null when the read fails.
S_VAGROB* readFrom(const char* path) {
  S_VAGROB* g = NEW0(S_VAGROB);
  if (!g) abort();
  if (readGrobWavefront(0, g, path)) return g;
  freeGrob(g);
  free(g);
  return nullptr;
}

void release(S_VAGROB* g) {
  freeGrob(g);
  free(g);
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  const std::string corpus = "/usr/share/assimp/models/OBJ/";
  for (const char* name : {"box.obj", "cube_usemtl.obj", "spider.obj", "testline.obj", "number_formats.obj",
                           "cube_with_vertexcolors.obj", "concave_polygon.obj"}) {
    std::string text;
    if (FILE* f = std::fopen((corpus + name).c_str(), "rb")) {
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
      std::fclose(f);
    }
    if (!text.empty()) out.add(name, text);
  }
  writeFile("seed.obj", "mtllib lib.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nvt 0 0\nvt 1 0\nvt 1 1\n"
                        "g top\nusemtl a\nf 1/1/1 2/2/1 3/3/1 4/1/1\ng side\nusemtl b\nf 1//1 3//1 4//1\n# 4 colors\n"
                        "l 1 2\nf -1 -2 -3 \\\n -4\n");
  S_VAGROB* g = readFrom("seed.obj");
  if (!g) abort();
  FILE* f = std::fopen("written.obj", "wb");
  if (!f) abort();
  wrWavefrontOBJ(g, f, "lib.mtl");
  std::fclose(f);
  release(g);
  std::string text;
  if (FILE* w = std::fopen("written.obj", "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, w)) > 0) text.append(buffer, n);
    std::fclose(w);
  }
  out.add("writer", text);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  writeFile("input.obj", std::string(reinterpret_cast<const char*>(data), size));
  S_VAGROB* g = readFrom("input.obj");
  if (g) {
    check(g);
    FILE* f = std::fopen("again.obj", "wb");
    if (!f || !wrWavefrontOBJ(g, f, g->mtllib ? "lib.mtl" : nullptr)) abort();
    std::fclose(f);
    S_VAGROB* again = readFrom("again.obj");
    if (!again) abort();
    check(again);
    // Every triangle comes back unless a coordinate overflowed to an
    // infinity, which the reader refuses.
    if (finite(g) && again->ntr != g->ntr) abort();
    release(again);
    release(g);
  }
  freeBufferGrobData();
  return 0;
}
