// Ambient occlusion of a 200,000-triangle graphics object (a bumpy
// latitude-longitude sphere) in an 800 x 600 GL window of the X server
// named by DISPLAY (llvmpipe under Xvfb), against N plain renders of the
// same triangles with a read-back of the window each, N being the number of
// directions the occlusion draws from (the shell's first unit-sphere set).
// Goal: at most 1.3 times the plain renders. Run it as
// tests/xvfb-run.sh bench_occlusion.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchwindow.h"
#include "bench/ratio.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/unitsphere.h"
#include "graphics/render/occlusion.h"

namespace {

const int kWidth = 800, kHeight = 600;
const int kRings = 250, kSegments = 400;  // 2 x 400 x 249 = 199,200 triangles
const double kPi = 3.14159265358979323846;

S_VAGROB gGrob;
std::vector<float> gPoints;
std::vector<int> gTriangles;

// Radius 10 with bumps of 0.8, so that some of the surface hides other
// parts of it.
void makeSurface() {
  auto point = [](double t, double p) {
    const double r = 10 + 0.8 * std::sin(7 * t) * std::cos(9 * p);
    gPoints.push_back(static_cast<float>(r * std::sin(t) * std::cos(p)));
    gPoints.push_back(static_cast<float>(r * std::sin(t) * std::sin(p)));
    gPoints.push_back(static_cast<float>(r * std::cos(t)));
  };
  point(0, 0);
  for (int i = 1; i < kRings; i++)
    for (int j = 0; j < kSegments; j++) point(kPi * i / kRings, 2 * kPi * j / kSegments);
  point(kPi, 0);
  const int south = 1 + (kRings - 1) * kSegments;
  auto ring = [](int i, int j) { return 1 + (i - 1) * kSegments + j % kSegments; };
  for (int j = 0; j < kSegments; j++) gTriangles.insert(gTriangles.end(), {0, ring(1, j), ring(1, j + 1)});
  for (int i = 1; i + 1 < kRings; i++)
    for (int j = 0; j < kSegments; j++)
      gTriangles.insert(gTriangles.end(), {ring(i, j), ring(i + 1, j), ring(i + 1, j + 1), ring(i, j),
                                           ring(i + 1, j + 1), ring(i, j + 1)});
  for (int j = 0; j < kSegments; j++)
    gTriangles.insert(gTriangles.end(), {south, ring(kRings - 1, j + 1), ring(kRings - 1, j)});
  gGrob.points = gPoints.data();
  gGrob.npoints = static_cast<int>(gPoints.size() / 3);
  gGrob.tr = gTriangles.data();
  gGrob.ntr = static_cast<int>(gTriangles.size() / 3);
  gGrob.krsolid = 6;
}

long long directions() { return (sh->unitSphereSet[1] - sh->unitSphereSet[0]) / 4; }

void AmbientOcclusion(benchmark::State& state) {
  for (auto _ : state) {
    if (!ambientOcclusion(&gGrob, occlusion::AO_QUIET, 0.8)) state.SkipWithError("occlusion failed");
    glFinish();
  }
}
BENCHMARK(AmbientOcclusion)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same triangles in one colour from the same directions, each frame
// read back as RGBA bytes.
void PlainRenders(benchmark::State& state) {
  const long long n = directions();
  std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glBegin(GL_TRIANGLES);
  for (int v : gTriangles) glVertex3fv(&gPoints[3 * v]);
  glEnd();
  glEndList();
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  glEnable(GL_DEPTH_TEST);
  glColor3f(1, 1, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadBuffer(GL_BACK);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glScaled(1 / 18.0, 1 / 18.0, 1 / 18.0);
  glMatrixMode(GL_MODELVIEW);
  for (auto _ : state) {
    for (long long d = 0; d < n; d++) {
      const float* p = sh->unitSphereSet[0] + 4 * d;
      glLoadIdentity();
      glRotated(std::acos(p[2]) * 180 / kPi, -p[1], p[0], 0);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glCallList(list);
      glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  glDeleteLists(list, 1);
}
BENCHMARK(PlainRenders)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  std::string home;
  vkbbench::GlWindow window;
  if (!vkbbench::startGlBench("occlusion", kWidth, kHeight, true, false, &home, &window)) return 1;
  vkbbench::startDisplay(kWidth, kHeight);
  glXSwapBuffers(window.display, window.window);  // the drawable takes the window's size
  if (!unitSphereReady()) return 1;
  makeSurface();
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\n%d triangles, %d points, %lld directions, %d x %d\n", gGrob.ntr, gGrob.npoints, directions(),
              kWidth, kHeight);
  vkbbench::ratio(rep, "occlusion / plain renders with read-backs", "AmbientOcclusion/real_time", "PlainRenders/real_time",
                  "at most 1.3");
  gGrob.points = nullptr, gGrob.tr = nullptr;
  std::free(gGrob.kr);
  return 0;
}
