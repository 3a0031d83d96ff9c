// Speed of uniqueGrobPoints on triangle soups as the skin builder leaves
// them: a wavy grid whose every triangle has its own three vertices (each
// grid point listed by its six triangles with the same bytes and normal).
// The time per triangle at 1,000,000 triangles over that at 100,000, the
// target 1.3 or less, for the merge by normals and for the averaging one.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "engine/objects/commands/grobmake.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"

namespace {

// The soup of a columns x rows grid of cells, two triangles each.
struct Soup {
  std::vector<float> points, normals;
  int triangles = 0;
};

Soup makeSoup(int columns, int rows) {
  Soup s;
  auto vertex = [&](int c, int r) {
    const float x = c * 0.1f, y = r * 0.1f, z = 0.3f * std::sin(x) * std::cos(y);
    float n[3] = {-0.3f * std::cos(x) * std::cos(y), 0.3f * std::sin(x) * std::sin(y), 1};
    const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    s.points.insert(s.points.end(), {x, y, z});
    s.normals.insert(s.normals.end(), {n[0] / l, n[1] / l, n[2] / l});
  };
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < columns; c++) {
      vertex(c, r), vertex(c + 1, r), vertex(c, r + 1);
      vertex(c + 1, r), vertex(c + 1, r + 1), vertex(c, r + 1);
    }
  s.triangles = 2 * columns * rows;
  return s;
}

const Soup& soup(int triangles) {
  static Soup small = makeSoup(250, 200), large = makeSoup(1000, 500);
  return triangles == small.triangles ? small : large;
}

template <class T>
T* heapCopy(const std::vector<T>& v) {
  T* p = static_cast<T*>(std::malloc(v.size() * sizeof(T)));
  std::memcpy(p, v.data(), v.size() * sizeof(T));
  return p;
}

S_VAGROB* objectOf(const Soup& s) {
  S_VAGROB* g = static_cast<S_VAGROB*>(std::calloc(1, sizeof(S_VAGROB)));
  std::strcpy(g->name, "soup");
  g->npoints = 3 * s.triangles;
  g->points = heapCopy(s.points);
  g->norm = heapCopy(s.normals);
  g->ntr = s.triangles;
  std::vector<int> tr(static_cast<size_t>(g->npoints));
  for (int k = 0; k < g->npoints; k++) tr[static_cast<size_t>(k)] = k;
  g->tr = heapCopy(tr);
  return g;
}

void release(S_VAGROB* g) {
  freeGrob(g);
  std::free(g);
}

void unique(benchmark::State& st, int average) {
  const Soup& s = soup(static_cast<int>(st.range(0)));
  for (auto _ : st) {
    st.PauseTiming();
    S_VAGROB* g = objectOf(s);
    st.ResumeTiming();
    benchmark::DoNotOptimize(uniqueGrobPoints(average, g));
    st.PauseTiming();
    if (g->npoints != 251 * 201 && g->npoints != 1001 * 501) st.SkipWithError("wrong point count");
    release(g);
    freeScratchChunks(0);  // as the command loop does after each command
    st.ResumeTiming();
  }
}

void UniqueByNormals(benchmark::State& st) { unique(st, 0); }
void UniqueAveraged(benchmark::State& st) { unique(st, 1); }
BENCHMARK(UniqueByNormals)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(UniqueAveraged)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
  if (!createShell() || !vkit()) return 1;
  FILE* null = std::fopen("/dev/null", "w");
  sh->fpou = sh->fper = null;
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  // Per triangle: the run of ten times the triangles over ten times the other.
  auto timeOf = [&](const std::string& prefix) {
    for (const auto& run : rep.ns)
      if (run.first.compare(0, prefix.size(), prefix) == 0) return run.second;
    return 0.0;
  };
  for (const char* name : {"UniqueByNormals", "UniqueAveraged"}) {
    const double large = timeOf(std::string(name) + "/1000000"), small = timeOf(std::string(name) + "/100000/");
    if (large > 0 && small > 0)
      std::printf("  %-44s %8.2f   (target 1.3 or less)\n", (std::string(name) + ": per triangle, 1M / 100k").c_str(),
                  large / (10 * small));
  }
  benchmark::Shutdown();
  return 0;
}
