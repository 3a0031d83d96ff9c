// The vector PostScript page of 4JSV (python3-pdbfixer) as balls and sticks
// in an 800 x 600 GL window on the X server named by DISPLAY: the feedback
// capture of the scene (gfRedraw) against what the page writer does after
// it, pass 1 over the buffer in place, the depth sort of the references
// and the PostScript text (into /dev/null). Goal: the capture's time over
// the sort and text at least 1, no copy of the buffer. Run it as
// tests/xvfb-run.sh bench_vector_ps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/benchwindow.h"
#include "bench/ratio.h"
#include "engine/forcefield/energy/colortable.h"
#include "engine/io/read/rdpdb.h"
#include "engine/io/write/vectorps.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/display/dslists.h"
#include "graphics/render/redraw.h"

namespace {

const int kWidth = 800, kHeight = 600;

int scene() { return vkbbench::ballsAndSticks4jsv(); }

// One capture; the scratch area it took is handed back.
float* capture(int* count, double m[16]) {
  char* top = sh->scratchTop;
  float* b = gfRedraw(1, count, m, 0);
  if (b && isbfcm(b)) sh->scratchTop = top;
  return b;
}

int gCount = 0;
float* gBuffer = nullptr;
std::vector<S_PSPRIM> gPrims;
size_t gEntries = 0;

void Capture(benchmark::State& state) {
  double m[16];
  for (auto _ : state) {
    int count = 0;
    benchmark::DoNotOptimize(capture(&count, m));
  }
}
BENCHMARK(Capture)->Unit(benchmark::kMillisecond);

void SortAndText(benchmark::State& state) {
  S_PSPAGE page{};
  page.colour = 1;
  page.lineWidth = 2;
  page.varFont = "vala";
  for (auto _ : state) {
    int flags = 0;
    const int n = psCollect(gBuffer, gCount, gPrims.data(), static_cast<int>(gPrims.size()), nullptr, &flags);
    psSort(gPrims.data(), n);
    psWritePrimitives(gPrims.data(), n, gBuffer, gCount, &page, nullptr);
    gEntries = static_cast<size_t>(n);
  }
}
BENCHMARK(SortAndText)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(vkbbench::k4jsv, vkbbench::k4jsvPackage);
  std::string home;
  vkbbench::GlWindow window;
  if (!vkbbench::startGlBench("vector_ps", kWidth, kHeight, false, false, &home, &window)) return 1;
  vkbbench::startDisplay(kWidth, kHeight);
  const int atoms = scene();
  if (!atoms) {
    std::fprintf(stderr, "cannot read %s\n", vkbbench::k4jsv);
    return 1;
  }
  // The buffer the page writer walks: one capture kept on the heap (the
  // benchmark's, not the writer's: the writer walks gfRedraw's own).
  double m[16];
  float* b = capture(&gCount, m);
  if (!b || gCount <= 0) {
    std::fprintf(stderr, "no feedback buffer\n");
    return 1;
  }
  std::vector<float> kept(b, b + gCount);
  gBuffer = kept.data();
  gPrims.resize(static_cast<size_t>(gCount / 8));
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\n4JSV: %d atoms, %d floats of feedback, %zu primitives (%.1f MB of references beside %.1f MB)\n",
              atoms, gCount, gEntries, gPrims.size() * sizeof(S_PSPRIM) / 1e6, gCount * 4 / 1e6);
  vkbbench::ratio(rep, "capture / (sort + text)", "Capture", "SortAndText", "at least 1");
  return 0;
}
