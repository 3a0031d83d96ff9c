// Playing a conformation stack in an 800 x 600 GL window of the X server
// named by DISPLAY (llvmpipe under Xvfb): 4JSV (python3-pdbfixer) as sticks
// in the element colours with a stack of 10 conformations (each atom moved
// a little along its own direction), played by display stack 10.0
// cartesian through the command loop. Its frames per second, counted by
// the frame observer, against the redraw rate of the same scene in the
// same run: the plain redraw (the compiled lists drawn again) and the
// redraw after the atoms moved (every list rebuilt, then drawn), which is
// what each frame of a film has to do; the goal is at least 0.9 of the
// plain redraw. Run it as tests/xvfb-run.sh bench_stack_play.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/benchwindow.h"
#include "bench/ratio.h"
#include "engine/forcefield/energy/colortable.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/commands/confload.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"
#include "graphics/display/animate_stack.h"
#include "graphics/display/dslists.h"

namespace {

const int kWidth = 800, kHeight = 600, kConformations = 10;
long long frames = 0;  // updates seen by the observer
std::vector<double> start, first;  // the atoms before, and in conformation 1

void count(int, int) { frames++; }

bool run(const char* text) { return oecmbf(msncpy(text, -1), 0) == 1 && vkEnterLoop(0) == 1; }

// The compiled lists drawn again.
void PlainRedraw(benchmark::State& state) {
  vkRedraw(1);
  glFinish();
  for (auto _ : state) {
    vkRedraw(1);
    glFinish();
  }
}
BENCHMARK(PlainRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// The atoms moved (to the first conformation and back, in turn): every
// list rebuilt, then drawn, a film's frame without the mixing.
void MovedRedraw(benchmark::State& state) {
  const int n = static_cast<int>(start.size() / 3);
  bool moved = false;
  for (auto _ : state) {
    restoreOldXyz(sh->cuob, (moved = !moved) ? first.data() : start.data(), n);
    dsStackUpdateDisplay(0);
    glFinish();
  }
  restoreOldXyz(sh->cuob, start.data(), n);
}
BENCHMARK(MovedRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// One whole display stack 10.0 cartesian per iteration; the time per frame
// is the iteration's over its frames.
void StackPlay(benchmark::State& state) {
  long long before = frames;
  for (auto _ : state) {
    if (!run("display stack 10.0 cartesian\n")) state.SkipWithError("display stack failed");
    glFinish();
  }
  const long long n = frames - before;
  state.counters["frames"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kAvgIterations);
}
BENCHMARK(StackPlay)->Unit(benchmark::kMillisecond)->UseRealTime();

// 4JSV as sticks, its view fitted; the atom count.
int sticks4jsv() {
  if (!rd_pdb(vkbbench::k4jsv, 0, "s", PDB_DELETE, nullptr) || !sh->firstObject) return 0;
  if (!nkr) rd_krcd(0);
  double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
  int atoms = 0;
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next, atoms++) {
    a->dsw[0] = DS_STICK;
    if (a->re) a->re->dsw[0] |= a->dsw[0];
    const int c = a->code ? atkrli[atkrIndex(a->code->element)] : 1;
    a->stickColor = static_cast<unsigned char>(c);
    const double p[3] = {a->x, a->y, a->z};
    for (int k = 0; k < 3; k++) lo[k] = std::fmin(lo[k], p[k]), hi[k] = std::fmax(hi[k], p[k]);
  }
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) ob->dsw[0] = DS_STICK;
  vkbbench::fitBox(lo, hi);
  return atoms;
}

// The shell's stack: kConformations copies of the object, conformation c
// with each atom moved by up to 0.5 A along a direction of its own; the
// atoms are left where they were.
bool makeConformations() {
  S_OB* ob = sh->cuob;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) start.insert(start.end(), {a->x, a->y, a->z});
  for (int c = 0; c < kConformations; c++) {
    size_t i = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next, i += 3) {
      const double s = 0.5 * std::sin(0.7 * c + 0.01 * static_cast<double>(i));
      a->x = start[i] + s * std::cos(0.3 * static_cast<double>(i));
      a->y = start[i + 1] + s * std::sin(0.3 * static_cast<double>(i));
      a->z = start[i + 2] + 0.5 * s;
    }
    if (!storeConf(sh->ak, -1, 0)) return false;
    if (c == 0) {
      first.assign(start.size(), 0);
      storeOldXyz(ob, first.data(), static_cast<int>(start.size() / 3));
    }
  }
  size_t i = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next, i += 3) a->x = start[i], a->y = start[i + 1], a->z = start[i + 2];
  return sh->ak->count == kConformations;
}

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(vkbbench::k4jsv, vkbbench::k4jsvPackage);
  std::string home;
  vkbbench::GlWindow w;
  if (!vkbbench::startGlBench("stack_play", kWidth, kHeight, true, true, &home, &w)) return 1;
  const int atoms = sticks4jsv();
  if (!atoms) {
    std::fprintf(stderr, "cannot read %s\n", vkbbench::k4jsv);
    return 1;
  }
  vkbbench::startDisplay(kWidth, kHeight);
  sh->ext->mainWindow.display = w.display;
  sh->ext->mainWindow.window = w.window;
  if (!makeConformations()) {
    std::fprintf(stderr, "cannot make the stack\n");
    return 1;
  }
  std::printf("atoms: %d, conformations: %d\n", atoms, sh->ak->count);
  compileLists(DS_ALL, 0);
  vkRedraw(1);
  glFinish();
  setStackFrameObserver(count);
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  setStackFrameObserver(nullptr);
  const double plain = rep.time("PlainRedraw/real_time") / 1e6, moved = rep.time("MovedRedraw/real_time") / 1e6;
  const double play = rep.time("StackPlay/real_time") / 1e6;
  // Frames of one play: the first, 9 steps of 10, the last held 16 times
  // and the closing update.
  const int perPlay = 1 + (kConformations - 1) * 10 + 16 + 1;
  if (plain > 0 && moved > 0 && play > 0) {
    const double frame = play / perPlay;
    std::printf("\nframes per second: plain redraw %.1f, redraw after a move %.1f, display stack 10.0 cartesian %.1f"
                " (%d frames a play)\n",
                1000 / plain, 1000 / moved, 1000 / frame, perPlay);
    std::printf("  %-44s %8.2f   (target at least 0.9)\n", "stack frames/s over plain redraws/s", plain / frame);
    std::printf("  %-44s %8.2f\n", "stack frames/s over redraws after a move/s", moved / frame);
  }
  benchmark::Shutdown();
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
