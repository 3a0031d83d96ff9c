// Scene capture on the X server named by DISPLAY (llvmpipe under Xvfb): a
// list of 2,000 ellipsoids of drawEllipsoid3d in an 800 x 600 viewer (a
// GTK plug through ginit, as the plug-in makes it), its frames per second,
// and a smooth (nine samples a pixel) 1200 x 900 image of getScrImage (one
// off-screen frame where the GL has them, else window-sized tiles),
// against the frames nine passes in window-sized tiles would render plus
// their read-back (goal: at most that). Then 4JSV (python3-pdbfixer) as
// sticks and balls in the same viewer: the same smooth 1200 x 900 capture
// against Debian's pymol drawing the entry as sticks with its own OpenGL
// path at that size (cmd.draw with antialias 2) in a window of the
// viewer's size on the same X server; the two alternate, each picture from
// a structure already loaded and shown (pymol's first, untimed picture
// builds its geometry as our first frame compiles the lists). Goal:
// pymol's time over ours at least 1. Then the undo ring on 4JSV in a shell
// without graphics: push and pop of a display entry. Run it as
// tests/xvfb-run.sh bench_capture.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <GL/gl.h>
#include <GL/glx.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkgl.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/benchwindow.h"
#include "bench/ratio.h"
#include "engine/forcefield/energy/colortable.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/undo.h"
#include "engine/shell/interp/vocabulary.h"
#include "graphics/render/glsetup.h"
#include "graphics/display/dslists.h"
#include "graphics/render/frame.h"
#include "graphics/render/glwindow.h"
#include "graphics/render/scene.h"
#include "graphics/render/solids.h"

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


// The peer: pymol with a GL window on this X server, driven through its
// standard input ("draw" times one cmd.draw, anything else ends it) and
// answering on its standard output.
struct Peer {
  pid_t pid = -1;
  FILE* in = nullptr;   // its commands
  FILE* out = nullptr;  // its answers
};

// A line of the peer starting with key, its number into *value; false at
// the end of its output.
bool peerLine(Peer& p, const char* key, double* value) {
  char line[512];
  const size_t n = strlen(key);
  while (std::fgets(line, sizeof line, p.out))
    if (strncmp(line, key, n) == 0) return std::sscanf(line + n, "%lf", value) == 1 || !value;
  return false;
}

// Starts pymol on the entry as sticks with antialias 2 in a window of the
// viewer's size, its first picture drawn; false when pymol is missing or
// does not get there. The script goes into folder (the bench's home).
// pymol runs with the system Python first on the path: a Debian package.
bool startPeer(const std::string& folder, const char* entry, Peer* p) {
  const std::string script = folder + "/peer.py";
  FILE* f = std::fopen(script.c_str(), "w");
  if (!f) return false;
  std::fprintf(f,
               "import sys, time\nfrom pymol import cmd\ncmd.load('%s', 'm')\ncmd.hide('everything')\n"
               "cmd.show('sticks')\ncmd.orient()\ncmd.set('antialias', 2)\n"
               "cmd.draw(%d, %d, antialias=2)\nprint('peer-ready', flush=True)\n"
               "for line in sys.stdin:\n    if line.strip() != 'draw': break\n    t = time.time()\n"
               "    cmd.draw(%d, %d, antialias=2)\n    print('peer-draw %%.4f' %% (time.time() - t), flush=True)\n"
               "cmd.quit()\n",
               entry, kCaptureWidth, kCaptureHeight, kCaptureWidth, kCaptureHeight);
  std::fclose(f);
  int down[2], up[2];
  if (pipe(down) != 0) return false;
  if (pipe(up) != 0) {
    close(down[0]), close(down[1]);
    return false;
  }
  const std::string width = std::to_string(kWidth), height = std::to_string(kHeight);
  p->pid = fork();
  if (p->pid == 0) {
    dup2(down[0], 0);
    dup2(up[1], 1);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    for (int fd : {down[0], down[1], up[0], up[1]}) close(fd);
    setenv("PATH", "/usr/bin:/bin", 1);
    execlp("pymol", "pymol", "-q", "-W", width.c_str(), "-H", height.c_str(), script.c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(down[0]), close(up[1]);
  if (p->pid < 0) {
    close(down[1]), close(up[0]);
    return false;
  }
  p->in = fdopen(down[1], "w");
  p->out = fdopen(up[0], "r");
  return p->in && p->out && peerLine(*p, "peer-ready", nullptr);
}

// Seconds of one cmd.draw, negative when the peer said nothing.
double peerDraw(Peer& p) {
  double seconds = -1;
  std::fprintf(p.in, "draw\n");
  std::fflush(p.in);
  return peerLine(p, "peer-draw", &seconds) ? seconds : -1;
}

void stopPeer(Peer& p) {
  if (p.in) std::fprintf(p.in, "quit\n"), std::fclose(p.in);
  if (p.out) std::fclose(p.out);
  if (p.pid > 0) {
    // pymol quits at the word; a peer that hangs is ended.
    for (int i = 0; i < 100 && waitpid(p.pid, nullptr, WNOHANG) == 0; i++) usleep(50000);
    if (waitpid(p.pid, nullptr, WNOHANG) == 0) {
      kill(p.pid, SIGKILL);
      waitpid(p.pid, nullptr, 0);
    }
  }
}

// 4JSV in the viewer's shell as sticks and balls in the element colours,
// the view fitted on it, its lists compiled and one full frame drawn (the
// first builds the rasteriser's shaders and takes the lists in); the
// atoms' count.
int sticksScene() {
  const int atoms = vkbbench::ballsAndSticks4jsv();
  if (!atoms) return 0;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  vkRender(GF_FULL_RENDER, 0);
  glFinish();
  return atoms;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Ours and the peer's picture of 4JSV in turn, runs times; the medians.
void sticksAgainstPeer(const std::string& home, int runs) {
  const int atoms = sticksScene();
  if (!atoms) {
    std::fprintf(stderr, "cannot read %s: no sticks capture\n", k4jsv);
    return;
  }
  Peer peer;
  const bool peerUp = startPeer(home, k4jsv, &peer);
  if (!peerUp) std::printf("\nno pymol peer (apt-get install pymol)\n");
  std::vector<double> ours, theirs;
  unsigned long long hash = 0;
  for (int i = 0; i < runs; i++) {
    if (peerUp) {
      const double t = peerDraw(peer);
      if (t > 0) theirs.push_back(t);
    }
    const auto t0 = std::chrono::steady_clock::now();
    int w = kCaptureWidth, h = kCaptureHeight;
    unsigned char* p = nullptr;
    setLogical("l_antiAlias", 1);
    if (!getScrImage(&w, &h, &p, 1, 0) || w != kCaptureWidth) {
      std::fprintf(stderr, "no sticks capture\n");
      break;
    }
    ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    hash = 1469598103934665603ull;
    for (long k = 0; k < 3L * w * h; k++) hash = (hash ^ p[k]) * 1099511628211ull;
    free(p);
    std::printf("run %d: ours %.2f s (image %016llx), pymol's %.2f s\n", i + 1, ours.back(), hash,
                theirs.size() > ours.size() - 1 ? theirs.back() : -1.0);
  }
  stopPeer(peer);
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("\n4JSV (%d atoms) as sticks and balls, smooth %dx%d capture from a %dx%d window, %zu runs: median "
              "%.2f s (image %016llx)",
              atoms, kCaptureWidth, kCaptureHeight, kWidth, kHeight, ours.size(), median(ours), hash);
  if (!theirs.empty() && !ours.empty())
    std::printf("; pymol cmd.draw(%d, %d) antialias 2: median %.2f s; pymol's over ours: %.2f (goal: at least 1); "
                "load average %.2f\n",
                kCaptureWidth, kCaptureHeight, median(theirs), median(theirs) / median(ours), load[0]);
  else
    std::printf("\n");
}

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
    std::printf("%dx%d smooth capture: %.0f ms against nine passes in %d tiles = %d frames; %d frames plus "
                "read-backs (%.0f ms): %.2f (goal: at most 1)\n",
                kCaptureWidth, kCaptureHeight, capture, tiles, 9 * tiles, 9 * tiles,
                9 * tiles * (frame + readBack), capture / (9 * tiles * (frame + readBack)));
  }
  // 4JSV's sticks against the peer, in the viewer (its lists replace the
  // ellipsoids'); VKB_CAPTURE_RUNS sets the runs of each (default 3).
  const char* runs = getenv("VKB_CAPTURE_RUNS");
  sticksAgainstPeer(home, runs && atoi(runs) > 0 ? atoi(runs) : 3);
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
