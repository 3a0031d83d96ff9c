// Speed of the graphics-object text writers: the POV-Ray export of a shown
// 1,000,000-triangle graphics object (1001 x 501 points with normals and
// colours) in MB/s, against writing the same object as OBJ text in the
// same run. Both print through the shell's output channel into a file of
// the benchmark's home. Nothing here fails a build.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/projectfile/wrgrob.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"  // mkshva
#include "engine/shell/vars/vkvars.h"

// The scene writer reads the view of a window; the benchmark has none, so
// it answers with a fixed one (identity modelview, projection scale 0.5).
int getView(double* view) {
  for (int i = 0; i < 37; i++) view[i] = 0;
  for (int i : {0, 5, 10, 15}) view[i] = 1;
  view[16] = view[21] = 0.5, view[26] = -0.5, view[30] = -1;
  view[34] = 640, view[35] = 480;
  return 1;
}

namespace {

constexpr int kColumns = 1001, kRows = 501;  // 2 x 1000 x 500 = 1,000,000 triangles

std::string home;

float* floats(long long n) { return static_cast<float*>(calloc(static_cast<size_t>(n), sizeof(float))); }

// A wavy grid in the shell, shown: two triangles per cell, each point with
// a normal and a colour.
S_VAGROB* gridObject() {
  int index = -1;
  if (!mkshva("surface1m", WD_GROB, &index)) return nullptr;
  S_VAGROB* g = &sh->vagrob[index];
  g->npoints = kColumns * kRows;
  g->points = floats(3LL * g->npoints);
  g->norm = floats(3LL * g->npoints);
  g->kr = floats(3LL * g->npoints);
  for (int r = 0; r < kRows; r++)
    for (int c = 0; c < kColumns; c++) {
      long long p = 3LL * (r * kColumns + c);
      g->points[p] = c * 0.01f, g->points[p + 1] = r * 0.01f, g->points[p + 2] = 0.001f * ((c * 7 + r * 3) % 11);
      g->norm[p + 2] = 1;
      g->kr[p] = (c % 2) * 1.0f, g->kr[p + 1] = 0.5f, g->kr[p + 2] = (r % 3) / 2.0f;
    }
  g->ntr = 2 * (kColumns - 1) * (kRows - 1);
  g->tr = static_cast<int*>(malloc(sizeof(int) * 3 * static_cast<size_t>(g->ntr)));
  int* t = g->tr;
  for (int r = 0; r + 1 < kRows; r++)
    for (int c = 0; c + 1 < kColumns; c++) {
      int a = r * kColumns + c, b = a + 1, d = a + kColumns, e = d + 1;
      *t++ = a, *t++ = b, *t++ = e, *t++ = a, *t++ = e, *t++ = d;
    }
  g->display[0] = GROB_SOLID;
  return g;
}

S_VAGROB* sample() {
  static S_VAGROB* g = gridObject();
  return g;
}

// Runs the writer with the shell's output in a file; the bytes written.
long long into(const char* name, int (*writer)()) {
  std::string path = home + "/" + name;
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return 0;
  FILE* saved = sh->fpou;
  sh->fpou = f;
  writer();
  sh->fpou = saved;
  long long n = std::ftell(f);
  std::fclose(f);
  return n;
}

int pov() { return wrPov(); }
int obj() { return wrGrob(sample()); }

long long povBytes = 0, objBytes = 0;

void PovExport1M(benchmark::State& st) {
  sample();
  for (auto _ : st) povBytes = into("scene.pov", pov);
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * povBytes);
}
BENCHMARK(PovExport1M)->Unit(benchmark::kMillisecond)->MinTime(2);

void ObjText1M(benchmark::State& st) {
  sample();
  for (auto _ : st) objBytes = into("scene.obj", obj);
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * objBytes);
}
BENCHMARK(ObjText1M)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!vkbbench::startShell("grob_text", &home)) return 1;
  vkbbench::silence(true);
  if (!sample()) return 1;
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  double tp = rep.time("PovExport1M/min_time:2.000"), to = rep.time("ObjText1M/min_time:2.000");
  if (tp > 0 && to > 0 && povBytes > 0 && objBytes > 0) {
    double povRate = povBytes / (tp * 1e-9) / 1e6, objRate = objBytes / (to * 1e-9) / 1e6;
    std::printf("  %-44s %8.1f MB/s (%.1f MB)\n", "POV export of 1,000,000 triangles", povRate, povBytes / 1e6);
    std::printf("  %-44s %8.1f MB/s (%.1f MB)\n", "OBJ text of the same object", objRate, objBytes / 1e6);
    std::printf("  %-44s %8.2f   (read against the OBJ text of this run)\n", "POV MB/s over OBJ MB/s",
                povRate / objRate);
  }
  benchmark::Shutdown();
  return 0;
}
