// The shadowed frame of 4JSV (python3-pdbfixer) as sticks and balls in an
// 800 x 600 window with destination alpha under the X server named by
// DISPLAY (llvmpipe under Xvfb), against its plain frame: three scene
// passes, the depth read-back and the line mesh against one pass, as a
// ratio (goal at most 3.5). One shadowed frame is first taken apart: a
// colour pass, the depth pass, the read-back and the mesh. Run it as
// tests/xvfb-run.sh bench_shadows.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/benchwindow.h"
#include "bench/ratio.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/render/frame.h"
#include "graphics/render/shadows.h"

namespace {

const int kWidth = 800, kHeight = 600;

// A mapped double-buffered window with a depth buffer and destination
// alpha, its context current; false without a server or alpha bits.
bool alphaWindow(int width, int height) {
  vkbbench::GlWindow w;
  if (!vkbbench::makeGlWindow(width, height, true, false, &w, true)) return false;
  GLint alpha = 0;
  glGetIntegerv(GL_ALPHA_BITS, &alpha);
  std::printf("%d alpha bits\n", alpha);
  return alpha > 0;
}

void frames(benchmark::State& state, bool shadows) {
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (shadows)
      vkRenderShadowed(GF_FULL_RENDER, 0);
    else
      vkRender(GF_FULL_RENDER, 0);
    glFinish();
  }
}
void FramePlain(benchmark::State& state) { frames(state, false); }
void FrameShadowed(benchmark::State& state) { frames(state, true); }
BENCHMARK(FramePlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FrameShadowed)->Unit(benchmark::kMillisecond)->UseRealTime();

double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Where one shadowed frame's time goes, each part finished and timed on
// its own (medians of 5): a colour pass, the depth pass along the light,
// the depth read-back, and the crease weights and mesh segments worked
// out from the map read.
void breakdown() {
  std::vector<double> whole, colour, unlit, read, mesh;
  const size_t n = static_cast<size_t>(kWidth) * kHeight;
  std::vector<float> depth(n), weight(n);
  std::vector<unsigned> pairs(4 * n);
  size_t segments = 0;
  for (int i = 0; i < 5; i++) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    auto t = std::chrono::steady_clock::now();
    vkRenderShadowed(GF_FULL_RENDER, 0);
    glFinish();
    whole.push_back(msSince(t));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    t = std::chrono::steady_clock::now();
    vkRender(GF_FULL_RENDER, 1);
    glFinish();
    colour.push_back(msSince(t));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glFinish();
    t = std::chrono::steady_clock::now();
    vkRender(GF_FULL_RENDER, 2);
    glFinish();
    unlit.push_back(msSince(t));
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    t = std::chrono::steady_clock::now();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    read.push_back(msSince(t));
    t = std::chrono::steady_clock::now();
    gfShadowDepths(depth.data(), n, kWidth / 0.67);
    gfShadowCreases(depth.data(), weight.data(), kWidth, kHeight);
    segments = gfShadowMesh(depth.data(), kWidth, kHeight, pairs.data());
    mesh.push_back(msSince(t));
  }
  std::printf("one shadowed frame: %.1f ms; a colour pass %.1f ms, the depth pass %.1f ms, the depth read-back "
              "%.1f ms, weights and %zu mesh segments %.1f ms\n",
              median(whole), median(colour), median(unlit), median(read), segments, median(mesh));
}

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(vkbbench::k4jsv, vkbbench::k4jsvPackage);
  std::string home;
  if (!vkbbench::startShell("shadows", &home)) return 1;
  vkbbench::silence(true);
  if (!alphaWindow(kWidth, kHeight)) {
    std::fprintf(stderr, "no GL context with destination alpha (run under an X server)\n");
    return 1;
  }
  vkbbench::startDisplay(kWidth, kHeight);
  const int atoms = vkbbench::ballsAndSticks4jsv();
  if (!atoms) {
    std::fprintf(stderr, "cannot read %s\n", vkbbench::k4jsv);
    return 1;
  }
  std::printf("atoms: %d\n", atoms);
  // The first frames build the rasteriser's shaders and take the lists in.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  vkRender(GF_FULL_RENDER, 0);
  vkRenderShadowed(GF_FULL_RENDER, 0);
  glFinish();
  breakdown();
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\n");
  vkbbench::ratio(rep, "shadowed frame over plain frame", "FrameShadowed/real_time", "FramePlain/real_time",
                  "at most 3.5");
  benchmark::Shutdown();
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
