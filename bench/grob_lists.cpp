// Graphics-object display lists in an 800 x 600 GL window of the X server
// named by DISPLAY (llvmpipe under Xvfb): compileGrob of a smooth mesh of
// 1,000,000 triangles (a wavy 1000 x 500 grid with its vertex normals) and
// of a map-sized cloud of 172,800 coloured points (a 60 x 60 x 48 grid:
// no Debian package ships the 1EJG map), each against a raw upload of the
// same arrays into a list in the same run (glDrawElements of the
// triangles, GL_POINTS of the points; goal: ours at least 0.7 of the raw
// rate), and frames per second while the mesh turns, through our list and
// through the raw one. Run it as tests/xvfb-run.sh bench_grob_lists.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glx.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/benchshell.h"
#include "bench/benchwindow.h"
#include "bench/ratio.h"
#include "engine/forcefield/energy/colortable.h"
#include "engine/shell/interp/grobnormal.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/display/dsgrob.h"
#include "graphics/render/groblists.h"

namespace {

const int kWidth = 800, kHeight = 600;
const int kMeshX = 1000, kMeshY = 500;           // 2 x 1000 x 500 triangles
const int kCloudX = 60, kCloudY = 60, kCloudZ = 48;  // 172,800 points
const unsigned kRawList = 5000;                  // the raw uploads' list
Display* dpy = nullptr;
Window win = 0;
S_VAGROB* mesh = nullptr;
S_VAGROB* cloud = nullptr;

template <class T>
T* heap(size_t n) {
  return static_cast<T*>(std::malloc(n * sizeof(T)));
}

// A named graphics object of the shell.
S_VAGROB* newGrob(const char* name) {
  int index = -1;
  if (mkshva(name, WD_GROB, &index) != 1 || index < 0) return nullptr;
  return &sh->vagrob[index];
}

// The wavy grid in [-1, 1] x [-0.5, 0.5], two triangles per cell, shown
// solid and smooth with its vertex normals made beforehand.
bool makeMesh() {
  if (!(mesh = newGrob("g_mesh"))) return false;
  const int nx = kMeshX + 1, ny = kMeshY + 1;
  mesh->npoints = nx * ny;
  mesh->points = heap<float>(3 * static_cast<size_t>(mesh->npoints));
  for (int j = 0; j < ny; j++)
    for (int i = 0; i < nx; i++) {
      float* p = mesh->points + 3 * (static_cast<size_t>(j) * nx + i);
      p[0] = -1 + 2.0f * i / kMeshX;
      p[1] = -0.5f + 1.0f * j / kMeshY;
      p[2] = 0.05f * std::sin(20 * p[0]) * std::cos(30 * p[1]);
    }
  mesh->ntr = 2 * kMeshX * kMeshY;
  mesh->tr = heap<int>(3 * static_cast<size_t>(mesh->ntr));
  int* t = mesh->tr;
  for (int j = 0; j < kMeshY; j++)
    for (int i = 0; i < kMeshX; i++) {
      const int a = j * nx + i, b = a + 1, c = a + nx, d = c + 1;
      *t++ = b, *t++ = a, *t++ = c;
      *t++ = b, *t++ = c, *t++ = d;
    }
  mesh->krsolid = 6;
  mesh->display[0] = GROB_SOLID | GROB_SMOOTH;
  return mkGrobNormal(mesh) == 1;
}

// The grid of points in a cube of side 1.6 with a colour ramp along it,
// shown as dots.
bool makeCloud() {
  if (!(cloud = newGrob("g_cloud"))) return false;
  cloud->npoints = kCloudX * kCloudY * kCloudZ;
  cloud->points = heap<float>(3 * static_cast<size_t>(cloud->npoints));
  cloud->kr = heap<float>(3 * static_cast<size_t>(cloud->npoints));
  size_t n = 0;
  for (int k = 0; k < kCloudZ; k++)
    for (int j = 0; j < kCloudY; j++)
      for (int i = 0; i < kCloudX; i++, n++) {
        float* p = cloud->points + 3 * n;
        float* c = cloud->kr + 3 * n;
        p[0] = -0.8f + 1.6f * i / kCloudX, p[1] = -0.8f + 1.6f * j / kCloudY, p[2] = -0.8f + 1.6f * k / kCloudZ;
        c[0] = static_cast<float>(i) / kCloudX, c[1] = static_cast<float>(j) / kCloudY, c[2] = 0.5f;
      }
  cloud->display[0] = GROB_DOTS;
  return true;
}

void CompileMesh(benchmark::State& state) {
  for (auto _ : state) {
    compileGrob(mesh);
    glFinish();
  }
}
// The same arrays straight into a list: vertices, normals, one colour.
void rawMeshList(GLuint list) {
  glNewList(list, GL_COMPILE);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, mesh->points);
  glNormalPointer(GL_FLOAT, 0, mesh->norm);
  glColor3f(1, 1, 1);
  glDrawElements(GL_TRIANGLES, 3 * mesh->ntr, GL_UNSIGNED_INT, mesh->tr);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glEndList();
}
void RawMesh(benchmark::State& state) {
  for (auto _ : state) {
    glDeleteLists(kRawList, 1);
    rawMeshList(kRawList);
    glFinish();
  }
}
void CompileCloud(benchmark::State& state) {
  for (auto _ : state) {
    compileGrob(cloud);
    glFinish();
  }
}
void RawCloud(benchmark::State& state) {
  for (auto _ : state) {
    glDeleteLists(kRawList, 1);
    glNewList(kRawList, GL_COMPILE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, cloud->points);
    glColorPointer(3, GL_FLOAT, 0, cloud->kr);
    glDrawArrays(GL_POINTS, 0, cloud->npoints);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glEndList();
    glFinish();
  }
}
BENCHMARK(CompileMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(RawMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(CompileCloud)->Unit(benchmark::kMillisecond);
BENCHMARK(RawCloud)->Unit(benchmark::kMillisecond);

// Frames of one list while the view turns, lit; the first replay of a
// fresh list takes its vertices into the driver, so one frame goes first.
void frames(benchmark::State& state, unsigned list) {
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_DEPTH_TEST);
  glCallList(list);
  glFinish();
  double angle = 0;
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glRotated(angle += 2, 0.3, 1, 0);
    glCallList(list);
    glPopMatrix();
    glXSwapBuffers(dpy, win);
    glFinish();
  }
  glDisable(GL_LIGHTING);
}
// Both lists are made once before these run (main).
void FramesMesh(benchmark::State& state) { frames(state, grobSolidList(grobIndex(mesh))); }
void FramesRawMesh(benchmark::State& state) { frames(state, kRawList + 1); }
BENCHMARK(FramesMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(FramesRawMesh)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string home;
  vkbbench::GlWindow w;
  if (!vkbbench::startGlBench("grob_lists", kWidth, kHeight, true, false, &home, &w)) return 1;
  dpy = w.display, win = w.window;
  if (!nkr) rd_krcd(0);
  vkbbench::startDisplay(kWidth, kHeight);
  if (!makeMesh() || !makeCloud()) {
    std::fprintf(stderr, "cannot make the graphics objects\n");
    return 1;
  }
  std::printf("mesh: %d points, %d triangles; cloud: %d points\n", mesh->npoints, mesh->ntr, cloud->npoints);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The lists the frames call: ours, and the raw mesh list kept apart.
  compileGrob(mesh);
  rawMeshList(kRawList + 1);
  glFinish();

  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nrates, ours over the raw upload of the same arrays:\n");
  vkbbench::ratio(rep, "1,000,000-triangle smooth mesh", "RawMesh", "CompileMesh", "at least 0.7");
  vkbbench::ratio(rep, "172,800 coloured points", "RawCloud", "CompileCloud", "at least 0.7");
  vkbbench::ratio(rep, "frames while turning, ours over raw list", "FramesRawMesh", "FramesMesh", "about 1");
  const double f = rep.time("FramesMesh") / 1e6, r = rep.time("FramesRawMesh") / 1e6;
  std::printf("frames per second while the mesh turns: ours %.1f, raw list %.1f\n", f > 0 ? 1000 / f : 0,
              r > 0 ? 1000 / r : 0);
  benchmark::Shutdown();
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
