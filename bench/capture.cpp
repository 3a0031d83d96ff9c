// Scene capture on the X server named by DISPLAY (llvmpipe under Xvfb): a
// list of 2,000 ellipsoids of drawEllipsoid3d in an 800 x 600 viewer (a
// GTK plug through ginit, as the plug-in makes it), its frames per second,
// and a smooth (nine-pass) 1200 x 900 image of getScrImage assembled from
// window-sized tiles, against the frames it renders plus its read-back
// (goal: at most that). Then the undo ring on 4JSV (python3-pdbfixer) in a
// shell without graphics: push and pop of a display entry. Run it as
// tests/xvfb-run.sh bench_capture.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <GL/gl.h>
#include <GL/glx.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkgl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/io/rdpdb.h"
#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "engine/shell/gfstate.h"
#include "engine/shell/undo.h"
#include "engine/shell/vocabulary.h"
#include "graphics/glsetup.h"
#include "graphics/glwindow.h"
#include "graphics/scene.h"
#include "graphics/solids.h"

namespace {

using vkbbench::k4jsv;
const int kWidth = 800, kHeight = 600;
const int kCaptureWidth = 1200, kCaptureHeight = 900;
const int kEllipsoids = 2000;
// The list every full frame calls (the balls' list).
const unsigned kBallList = 82;

void pump(int ms) {
  gint64 end = g_get_monotonic_time() + ms * 1000;
  do {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    g_usleep(1000);
  } while (g_get_monotonic_time() < end);
}

void setLogical(const char* name, int value) {
  int type = 0;
  if (auto* v = static_cast<S_VALO*>(fnimnaValue(name, &type)); v && type == WD_LOGICAL) v->value = value != 0;
}

// The plug-in's window: a plug in a socket of a top-level window, its
// graphics started through ginit.
bool openViewer() {
  if (!gtk_init_check(nullptr, nullptr)) return false;
  gdk_gl_init(nullptr, nullptr);
  GtkWidget* top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(top), kWidth, kHeight);
  GtkWidget* socket = gtk_socket_new();
  gtk_container_add(GTK_CONTAINER(top), socket);
  gtk_widget_show_all(top);
  pump(50);
  GF_WINDOW* w = &sh->ext->mainWindow;
  memset(w, 0, sizeof *w);
  sh->ext->currentWindow = w;
  w->display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  w->screen = DefaultScreen(w->display);
  w->width = kWidth;
  w->height = kHeight;
  w->parent = gtk_socket_get_id(GTK_SOCKET(socket));
  GtkWidget* plug = gtk_plug_new(w->parent);
  gtk_widget_set_double_buffered(plug, FALSE);
  w->widget = plug;
  if (!ginit()) return false;
  gtk_widget_show(plug);
  pump(100);
  vkSwapBuffer();
  glXWaitGL();
  pump(50);
  std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return true;
}

// 2,000 ellipsoids on a 50 x 40 grid filling the view, in one list.
void ellipsoidList() {
  const float colour[4] = {0.9f, 0.6f, 0.2f, 1};
  glNewList(kBallList, GL_COMPILE);
  for (int i = 0; i < kEllipsoids; i++) {
    S_DBVECT_ origin = {-0.96 + 0.04 * (i % 50), -0.78 + 0.04 * (i / 50), 0};
    S_DBVECT_ axis = {0.3, 0.5, 1};
    glPushMatrix();
    drawEllipsoid3d(colour, 5, nullptr, PLACE_NORMALIZE, 0.018, 0.03, origin, axis);
    glPopMatrix();
  }
  glEndList();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glScaled(static_cast<double>(kHeight) / kWidth, 1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glScaled(static_cast<double>(kWidth) / kHeight, 1, 1);
}

void Frame(benchmark::State& state) {
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    vkRenderScene(1, 0, 0);
    glFinish();
  }
}
BENCHMARK(Frame)->Unit(benchmark::kMillisecond);

// The read-back of one window-sized frame from the back buffer.
void ReadBack(benchmark::State& state) {
  static unsigned char pixels[kWidth * kHeight * 3];
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  for (auto _ : state) {
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    benchmark::DoNotOptimize(pixels[0]);
  }
}
BENCHMARK(ReadBack)->Unit(benchmark::kMillisecond);

void TiledCapture(benchmark::State& state) {
  setLogical("l_antiAlias", 1);
  for (auto _ : state) {
    int w = kCaptureWidth, h = kCaptureHeight;
    unsigned char* p = nullptr;
    if (!getScrImage(&w, &h, &p, 1, 0) || w != kCaptureWidth) state.SkipWithError("no image");
    free(p);
  }
}
BENCHMARK(TiledCapture)->Unit(benchmark::kMillisecond)->Iterations(3);

void UndoPushDisplay(benchmark::State& state) {
  for (auto _ : state) {
    Undo(cm_clear, 1);
    if (Undo(cm_display, 1) != 1) state.SkipWithError("push failed");
  }
}
BENCHMARK(UndoPushDisplay)->Unit(benchmark::kMillisecond);

// A push, then its undo (which saves the present state for redo first)
// and the redo.
void UndoPopDisplay(benchmark::State& state) {
  Undo(cm_clear, 1);
  Undo(cm_display, 1);
  for (auto _ : state) {
    Undo(cm_undo, 1);
    Undo(cm_redo, 1);
  }
}
BENCHMARK(UndoPopDisplay)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(vkbbench::k4jsv, vkbbench::k4jsvPackage);
  std::string home;
  if (!vkbbench::startShell("capture", &home)) return 1;
  vkbbench::silence(true);
  S_VKSHELL_* viewerShell = sh;
  if (!openViewer()) {
    std::fprintf(stderr, "no viewer (run under an X server)\n");
    return 1;
  }
  ellipsoidList();
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep, "Frame|ReadBack|TiledCapture");
  const double frame = rep.time("Frame") / 1e6, readBack = rep.time("ReadBack") / 1e6;
  const double capture = rep.time("TiledCapture/iterations:3") / 1e6;
  const int tiles = ((kCaptureWidth + kWidth - 1) / kWidth) * ((kCaptureHeight + kHeight - 1) / kHeight);
  if (frame > 0) {
    std::printf("\n%d ellipsoids at %dx%d: %.1f ms a frame, %.1f frames/s\n", kEllipsoids, kWidth, kHeight, frame,
                1000 / frame);
    std::printf("%dx%d nine-pass capture: %.0f ms in %d tiles = %d frames; against %d frames plus read-backs "
                "(%.0f ms): %.2f (goal: at most 1)\n",
                kCaptureWidth, kCaptureHeight, capture, tiles, 9 * tiles, 9 * tiles,
                9 * tiles * (frame + readBack), capture / (9 * tiles * (frame + readBack)));
  }
  // The undo ring in a shell of its own, without graphics.
  sh = nullptr;
  if (!createShell() || !vkit()) return 1;
  vkbbench::silence(true);
  if (!rd_pdb(k4jsv, 0, "b", PDB_DELETE, nullptr) || !sh->firstObject) {
    std::fprintf(stderr, "cannot read %s: no undo measurement\n", k4jsv);
  } else {
    int atoms = 0;
    for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next, atoms++) a->dsw[0] = 1;
    vkbbench::RatioReporter undo;
    benchmark::RunSpecifiedBenchmarks(&undo, "Undo");
    std::printf("\nundo on %d atoms: push of a display entry %.2f ms, undo and redo %.2f ms\n", atoms,
                undo.time("UndoPushDisplay") / 1e6, undo.time("UndoPopDisplay") / 1e6);
    deleteShell();
  }
  benchmark::Shutdown();
  sh = viewerShell;
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
