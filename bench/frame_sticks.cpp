// Sticks and balls of a real entry in an 800 x 600 GL window of the X server
// named by DISPLAY (llvmpipe under Xvfb): the time of compileLists for
// every representation with the whole entry shown as xstick (sticks and
// balls), and frames per second while the view turns, quick (points) and
// full, and a smooth 1200 x 900 capture (getScrImage, 3 x 3 samples a
// pixel) against Debian's pymol ray tracing the same entry as sticks at
// 1200 x 900 in the same run (goal: ours not slower). The entry is 2hhb
// of emboss-test; VKB_STICKS_ENTRY names another (scripts/bench runs it
// again on 4JSV of python3-pdbfixer, 22,194 atoms; a small one suits
// callgrind). Before the timed runs it takes one pass of each capture tile
// apart: where the time goes and what the pipeline counted. Run it as
// tests/xvfb-run.sh bench_frame_sticks.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchcapture.h"
#include "bench/benchshell.h"
#include "bench/benchwindow.h"
#include "bench/ratio.h"
#include "engine/forcefield/energy/colortable.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/display/dslists.h"
#include "graphics/render/frame.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/scene.h"
#include "graphics/render/solidcells.h"

namespace {

const int kWidth = 800, kHeight = 600;
const int kCaptureWidth = 1200, kCaptureHeight = 900;
Display* dpy = nullptr;
Window win = 0;
int atomCount = 0;
unsigned long long imageHash = 0;  // FNV-1a of the last capture

void CompileAll(benchmark::State& state) {
  for (auto _ : state) {
    compileLists(DS_ALL, 0);
    glFinish();
  }
}
BENCHMARK(CompileAll)->Unit(benchmark::kMillisecond);

// The first replay of freshly compiled lists costs several frames (the
// driver takes the lists' vertices in then): one untimed frame first.
void frames(benchmark::State& state, unsigned long long flags) {
  double angle = 0;
  vkRender(flags, 0);
  glFinish();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glRotated(angle += 2, 0, 1, 0);
    vkRender(flags, 0);
    glPopMatrix();
    glXSwapBuffers(dpy, win);
    glFinish();
  }
}
void FrameQuick(benchmark::State& state) { frames(state, 0); }
void FrameFull(benchmark::State& state) { frames(state, GF_FULL_RENDER); }
BENCHMARK(FrameQuick)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameFull)->Unit(benchmark::kMillisecond);

// The smooth picture of the image commands at the capture size.
void Capture(benchmark::State& state) {
  vkbbench::smoothCapture(state, kCaptureWidth, kCaptureHeight, &imageHash);
}
BENCHMARK(Capture)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Seconds of this thread's CPU and of the wall.
double threadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + 1e-9 * t.tv_nsec;
}
double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

typedef void (*GenQueries)(GLsizei, GLuint*);
typedef void (*BeginQuery)(GLenum, GLuint);
typedef void (*EndQuery)(GLenum);
typedef void (*QueryResult)(GLuint, GLenum, GLuint64*);
template <class F>
F glProc(const char* name) {
  return reinterpret_cast<F>(glXGetProcAddress(reinterpret_cast<const GLubyte*>(name)));
}

// One pass of each tile of the capture taken apart, as the capture draws
// it (the solid lists called for the tile's view): the scene submitted
// (this thread's CPU: Mesa's vertex work, clipping and triangle set-up),
// rasterised (glFinish, llvmpipe's threads), read back; and what the
// pipeline counted in a pass: vertices shaded, triangles into and out of
// clipping, fragments shaded.
void passBreakdown() {
  auto gen = glProc<GenQueries>("glGenQueries");
  auto begin = glProc<BeginQuery>("glBeginQuery");
  auto end = glProc<EndQuery>("glEndQuery");
  auto result = glProc<QueryResult>("glGetQueryObjectui64v");
  const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  const bool stats = gen && begin && end && result && ext && strstr(ext, "GL_ARB_pipeline_statistics_query");
  const GLenum kinds[] = {0x82F0 /* vertex shader invocations */, 0x82F6 /* clipping input primitives */,
                          0x82F7 /* clipping output primitives */, 0x82F4 /* fragment shader invocations */};
  const char* names[] = {"vertices", "triangles in", "out", "fragments"};
  GLuint q[4] = {0};
  if (stats) gen(4, q);
  double P[16], M[16];
  glGetDoublev(GL_PROJECTION_MATRIX, P);
  glGetDoublev(GL_MODELVIEW_MATRIX, M);
  const double s = std::fmin(double(kCaptureWidth) / kWidth, double(kCaptureHeight) / kHeight);
  std::vector<unsigned char> pixels(3 * kWidth * kHeight);
  std::printf("one pass per tile (%d x %d tiles of %d x %d; median of 5):\n", (kCaptureWidth + kWidth - 1) / kWidth,
              (kCaptureHeight + kHeight - 1) / kHeight, kWidth, kHeight);
  for (int r = 0; r * kHeight < kCaptureHeight; r++)
    for (int c = 0; c * kWidth < kCaptureWidth; c++) {
      const double T[16] = {s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1, 0, double(kCaptureWidth - 2 * kWidth * c) / kWidth - 1,
                            double(kCaptureHeight - 2 * kHeight * r) / kHeight - 1, 0, 1};
      glMatrixMode(GL_PROJECTION);
      glLoadMatrixd(T);
      glMultMatrixd(P);
      double TP[16], PM[16];
      glGetDoublev(GL_PROJECTION_MATRIX, TP);
      glMatrixMode(GL_MODELVIEW);
      glPushMatrix();
      glLoadMatrixd(TP);
      glMultMatrixd(M);
      glGetDoublev(GL_MODELVIEW_MATRIX, PM);
      glPopMatrix();
      solidCellsView(PM, 4.0 / kHeight);
      std::vector<double> submit, raster, read;
      for (int i = 0; i <= 5; i++) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFinish();
        const double t0 = threadSeconds();
        vkRenderScene(1, 0, 0);
        const double t1 = threadSeconds(), w2 = wallSeconds();
        glFinish();
        const double w3 = wallSeconds();
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        const double w4 = wallSeconds();
        if (i == 0) continue;  // the first pass after the lists changed warms them
        submit.push_back(t1 - t0), raster.push_back(w3 - w2), read.push_back(w4 - w3);
      }
      auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return 1e3 * v[v.size() / 2];
      };
      std::printf("  tile %d,%d: submit %.1f ms cpu, rasterise %.1f ms, read %.1f ms", c, r, median(submit),
                  median(raster), median(read));
      // One statistic a pass (one query of a kind at a time).
      for (int k = 0; stats && k < 4; k++) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        begin(kinds[k], q[k]);
        vkRenderScene(1, 0, 0);
        end(kinds[k]);
        GLuint64 v = 0;
        result(q[k], 0x8866 /* GL_QUERY_RESULT */, &v);
        std::printf("%s %s %llu", k ? "," : ";", names[k], static_cast<unsigned long long>(v));
      }
      std::printf("\n");
    }
  solidCellsView(nullptr, 0);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(P);
  glMatrixMode(GL_MODELVIEW);
}

}  // namespace

int main(int argc, char** argv) {
  std::string home;
  vkbbench::GlWindow w;
  if (!vkbbench::startGlBench("frame_sticks", kWidth, kHeight, true, true, &home, &w)) return 1;
  dpy = w.display, win = w.window;
  // 2hhb, the goal's entry, unless VKB_STICKS_ENTRY names another.
  const char* entry = getenv("VKB_STICKS_ENTRY");
  if (!entry) vkbbench::requireData(entry = vkbbench::k2hhb, vkbbench::k2hhbPackage);
  if (!rd_pdb(entry, 0, "b", PDB_DELETE, nullptr) || !sh->firstObject) {
    std::fprintf(stderr, "cannot read %s\n", entry);
    return 1;
  }
  std::printf("entry: %s\n", entry);
  if (!nkr) rd_krcd(0);
  vkbbench::startDisplay(kWidth, kHeight);
  // The whole entry as xstick: sticks and balls in the element colours.
  double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next) {
    a->dsw[0] = DS_STICK | DS_BALL;
    if (a->re) a->re->dsw[0] |= a->dsw[0];
    a->selMask |= 1;
    const int c = a->code ? atkrli[atkrIndex(a->code->element)] : 1;
    a->stickColor = a->ballColor = static_cast<unsigned char>(c);
    const double p[3] = {a->x, a->y, a->z};
    for (int k = 0; k < 3; k++) lo[k] = p[k] < lo[k] ? p[k] : lo[k], hi[k] = p[k] > hi[k] ? p[k] : hi[k];
    atomCount++;
  }
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) ob->dsw[0] = DS_STICK | DS_BALL;
  vkbbench::fitBox(lo, hi);
  std::printf("atoms: %d\n", atomCount);
  // The lists and one full frame before the clock starts: the first frame
  // also builds the rasteriser's shaders. The first compilation, into
  // memory the process has not used yet, is timed on its own.
  const auto start = std::chrono::steady_clock::now();
  compileLists(DS_ALL, 0);
  glFinish();
  const double firstCompile =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  vkRender(GF_FULL_RENDER, 0);
  glFinish();
  passBreakdown();
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  const double compile = rep.time("CompileAll") / 1e6, quick = rep.time("FrameQuick") / 1e6,
               full = rep.time("FrameFull") / 1e6, capture = rep.time("Capture/iterations:1/real_time") / 1e9;
  std::printf("\ncompileLists(0xF7FFF): first %.1f ms, again %.1f ms; frames: quick %.1f/s, full %.1f/s\n",
              firstCompile, compile, quick > 0 ? 1000 / quick : 0, full > 0 ? 1000 / full : 0);
  if (capture > 0) {
    const double peer = vkbbench::pymolRaySeconds(home, entry, "sticks", kCaptureWidth, kCaptureHeight);
    std::printf("smooth %dx%d capture: %.2f s (image %016llx)", kCaptureWidth, kCaptureHeight, capture, imageHash);
    if (peer > 0)
      std::printf("; PyMOL ray trace as sticks: %.2f s; ours over PyMOL's: %.2f (goal: at most 1)\n", peer,
                  capture / peer);
    else
      std::printf("; no PyMOL ray trace (apt-get install pymol)\n");
  }
  benchmark::Shutdown();
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
