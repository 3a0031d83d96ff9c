// vkPickAtom over the 22,194 displayed atoms of 4JSV (python3-pdbfixer) in
// an 800 x 600 GL window of the X server named by DISPLAY (llvmpipe under
// Xvfb), every atom a candidate. Prints the time of one pick against one
// frame at 30 frames/s (goal: below it). Run it under an X server, as
// tests/xvfb-run.sh bench_pick.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <string>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/benchwindow.h"
#include "bench/ratio.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/render/pick.h"

namespace {

using vkbbench::k4jsv;
const int kWidth = 800, kHeight = 600;
int atomCount = 0;
S_AT* target = nullptr;  // the atom the pointer is on

void OursPick(benchmark::State& state) {
  for (auto _ : state) {
    S_AT* hit = vkPickAtom(kWidth / 2, kHeight / 2, nullptr, 0, nullptr);
    if (hit != target) state.SkipWithError("the pick missed the atom under the pointer");
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(OursPick)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(vkbbench::k4jsv, vkbbench::k4jsvPackage);
  std::string home;
  // An unmapped window is enough: feedback mode draws nothing.
  vkbbench::GlWindow w;
  if (!vkbbench::startGlBench("pick", kWidth, kHeight, false, false, &home, &w)) return 1;
  if (!rd_pdb(k4jsv, 0, "b", PDB_DELETE, nullptr) || !sh->firstObject) {
    std::fprintf(stderr, "cannot read %s\n", k4jsv);
    return 1;
  }
  // Every atom displayed as wire; the box of the molecule fills the view.
  double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next) {
    a->dsw[0] = 1;
    a->selMask |= 1;
    const double p[3] = {a->x, a->y, a->z};
    for (int k = 0; k < 3; k++) lo[k] = p[k] < lo[k] ? p[k] : lo[k], hi[k] = p[k] > hi[k] ? p[k] : hi[k];
    atomCount++;
  }
  const double extent = vkbbench::fitBox(lo, hi, false);
  // An atom of its own under the pointer, nearer than all the others; the
  // last in the chain, so every candidate is met before it.
  S_AT* last = obFirstAtom(sh->firstObject);
  while (last->next) last = last->next;
  last->x = (lo[0] + hi[0]) / 2;
  last->y = (lo[1] + hi[1]) / 2;
  last->z = lo[2] - 0.01 * extent;
  target = last;
  std::printf("atoms: %d (%d passes of %d points if all were sent to feedback)\n", atomCount,
              (atomCount + GF_PICK_POINTS - 1) / GF_PICK_POINTS, GF_PICK_POINTS);
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  const double ms = rep.time("OursPick") / 1e6;
  if (ms > 0)
    std::printf("\nOne pick: %.2f ms, %.2f of a frame at 30 frames/s (goal: below 1)\n", ms,
                ms / (1000.0 / 30));
  benchmark::Shutdown();
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
