// Ribbons of 4JSV (python3-pdbfixer; 22,194 atoms, 2,758 residues, its
// HELIX and SHEET records) in the default smooth style, in an 800 x 600 GL
// window of the X server named by DISPLAY (llvmpipe under Xvfb): the time
// of compileLists(0x20000), which builds the ribbon list 10106, full frames
// per second while the view turns, and a smooth 1200 x 900 capture
// (getScrImage, 3 x 3 samples a pixel) against Debian's pymol ray tracing the
// same entry as cartoon at 1200 x 900 in the same run (goal: ours not
// slower). Run it under an X server, as tests/xvfb-run.sh
// bench_frame_ribbons.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/benchdata.h"
#include "bench/benchcapture.h"
#include "bench/benchshell.h"
#include "bench/benchwindow.h"
#include "bench/ratio.h"
#include "engine/forcefield/energy/colortable.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/dsbits.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/display/dslists.h"
#include "graphics/render/frame.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/scene.h"

namespace {

using vkbbench::k4jsv;
const int kWidth = 800, kHeight = 600;
const int kCaptureWidth = 1200, kCaptureHeight = 900;
Display* dpy = nullptr;
Window win = 0;
int residues = 0;
unsigned long long imageHash = 0;  // FNV-1a of the last capture

void CompileRibbons(benchmark::State& state) {
  for (auto _ : state) {
    compileLists(DS_RIBBON, 0);
    glFinish();
  }
}
BENCHMARK(CompileRibbons)->Unit(benchmark::kMillisecond);

// One full frame under a view turned by one degree more than the last.
// The first replay of a freshly compiled list costs several frames (the
// driver takes its vertices in then): one untimed frame first.
void RotatingFrame(benchmark::State& state) {
  double angle = 0;
  vkRender(GF_FULL_RENDER, 0);
  glFinish();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glRotated(angle += 1, 0, 1, 0);
    vkRender(GF_FULL_RENDER, 0);
    glPopMatrix();
    glXSwapBuffers(dpy, win);
    glFinish();
  }
}
BENCHMARK(RotatingFrame)->Unit(benchmark::kMillisecond);

// The smooth picture of the image commands at the capture size.
void Capture(benchmark::State& state) {
  vkbbench::smoothCapture(state, kCaptureWidth, kCaptureHeight, &imageHash);
}
BENCHMARK(Capture)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(vkbbench::k4jsv, vkbbench::k4jsvPackage);
  std::string home;
  vkbbench::GlWindow w;
  if (!vkbbench::startGlBench("frame_ribbons", kWidth, kHeight, true, true, &home, &w)) return 1;
  dpy = w.display, win = w.window;
  if (!rd_krcd(0) || nkr == 0) {
    std::fprintf(stderr, "no colour table\n");
    return 1;
  }
  if (!rd_pdb(k4jsv, 0, "b", PDB_DELETE, nullptr) || !sh->firstObject) {
    std::fprintf(stderr, "4JSV is not here (%s): install python3-pdbfixer\n", k4jsv);
    return 1;
  }
  // Every amino acid and nucleotide as ribbon, coloured N to C along the
  // user rainbow (colour bytes from nkr on); the molecule fills the view.
  double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
  int atoms = 0, helix = 0, strand = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      int n = 0, k = 0;
      for (S_RE* r = ml->firstRes; r; r = r->next) n++;
      for (S_RE* r = ml->firstRes; r; r = r->next, k++) {
        if (!r->rety || (r->rety->classIndex != 0 && r->rety->classIndex != 2)) continue;
        r->dsw[0] |= 0x20000;
        r->ribbonColor = static_cast<unsigned char>(nkr + (n > 1 ? 127 * k / (n - 1) : 0));
        residues++;
        helix += r->ss == 'H';
        strand += r->ss == 'E';
      }
    }
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next, atoms++) {
    const double p[3] = {a->x, a->y, a->z};
    for (int k = 0; k < 3; k++) lo[k] = p[k] < lo[k] ? p[k] : lo[k], hi[k] = p[k] > hi[k] ? p[k] : hi[k];
  }
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) ob->dsw[0] |= DS_RIBBON;
  vkbbench::startDisplay(kWidth, kHeight);
  vkbbench::fitBox(lo, hi);
  std::printf("atoms: %d, ribbon residues: %d (helix %d, strand %d)\n", atoms, residues, helix, strand);
  // The lists and one full frame before the clock starts: the first frame
  // also builds the rasteriser's shaders. The first compilation, into
  // memory the process has not used yet, is timed on its own.
  const auto start = std::chrono::steady_clock::now();
  compileLists(DS_RIBBON, 0);
  glFinish();
  const double firstCompile =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  vkRender(GF_FULL_RENDER, 0);
  glFinish();
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  const double compile = rep.time("CompileRibbons") / 1e6, frame = rep.time("RotatingFrame") / 1e6,
               capture = rep.time("Capture/iterations:1/real_time") / 1e9;
  if (compile > 0)
    std::printf("\ncompileLists(0x20000), list 10106: first %.1f ms, again %.1f ms\n", firstCompile, compile);
  if (frame > 0) std::printf("full frames per second while rotating: %.1f\n", 1000.0 / frame);
  if (capture > 0) {
    const double peer = vkbbench::pymolRaySeconds(home, k4jsv, "cartoon", kCaptureWidth, kCaptureHeight);
    std::printf("smooth %dx%d capture: %.2f s (image %016llx)", kCaptureWidth, kCaptureHeight, capture, imageHash);
    if (peer > 0)
      std::printf("; PyMOL ray trace as cartoon: %.2f s; ours over PyMOL's: %.2f (goal: at most 1)\n", peer,
                  capture / peer);
    else
      std::printf("; no PyMOL ray trace (apt-get install pymol)\n");
  }
  benchmark::Shutdown();
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
