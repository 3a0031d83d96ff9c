// Shared by the benchmarks that draw: a direct GL context on an X window of
// the given size (mapped when asked, with a stencil buffer when asked),
// made current with its viewport set (needs an X server), and the peer
// run: Debian's pymol ray tracing an entry headless, timed.
#ifndef VKB_BENCH_BENCHWINDOW_H
#define VKB_BENCH_BENCHWINDOW_H

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "engine/forcefield/energy/colortable.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/interp_pending.h"
#include "graphics/display/dslists.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/render/glsetup.h"

namespace vkbbench {

struct GlWindow {
  Display* display = nullptr;
  Window window = 0;
};

// False when there is no X server, visual or context (with alpha: one
// with destination alpha).
inline bool makeGlWindow(int width, int height, bool mapped, bool stencil, GlWindow* out, bool alpha = false) {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return false;
  int attributes[9] = {GLX_RGBA, GLX_DEPTH_SIZE, 16, GLX_DOUBLEBUFFER, None};
  int n = 4;
  if (stencil) attributes[n++] = GLX_STENCIL_SIZE, attributes[n++] = 8;
  if (alpha) attributes[n++] = GLX_ALPHA_SIZE, attributes[n++] = 8;
  attributes[n] = None;
  XVisualInfo* vi = glXChooseVisual(dpy, DefaultScreen(dpy), attributes);
  if (!vi) return false;
  XSetWindowAttributes swa = {};
  swa.colormap = XCreateColormap(dpy, RootWindow(dpy, vi->screen), vi->visual, AllocNone);
  Window win = XCreateWindow(dpy, RootWindow(dpy, vi->screen), 0, 0, width, height, 0, vi->depth, InputOutput,
                             vi->visual, CWColormap, &swa);
  if (mapped) {
    XMapWindow(dpy, win);
    XSync(dpy, False);
  }
  GLXContext ctx = glXCreateContext(dpy, vi, nullptr, True);
  if (!ctx || !glXMakeCurrent(dpy, win, ctx)) return false;
  std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  glViewport(0, 0, width, height);
  out->display = dpy;
  out->window = win;
  return true;
}

// Seconds of PyMOL's ray trace (`pymol -cq`) of entry shown as
// representation ("sticks", "cartoon") at width x height, the view
// oriented on the whole entry; the trace alone is timed, inside PyMOL.
// Negative when pymol is missing or says nothing. The script goes into
// folder (the bench's private home). pymol is run with the system Python
// first on the path: it is a Debian package.
inline double pymolRaySeconds(const std::string& folder, const char* entry, const char* representation,
                              int width, int height) {
  const std::string script = folder + "/peer.pml";
  FILE* f = std::fopen(script.c_str(), "w");
  if (!f) return -1;
  std::fprintf(f,
               "load %s, m\nhide everything\nshow %s\norient\npython\nimport time\nt = time.time()\n"
               "cmd.ray(%d, %d)\nprint(\"peer-ray %%.3f\" %% (time.time() - t))\npython end\n",
               entry, representation, width, height);
  std::fclose(f);
  const std::string command = "env PATH=/usr/bin:/bin HOME='" + folder + "' pymol -cq '" + script + "' 2>&1";
  return peerSeconds(command, "peer-ray %lf");
}

// Starts a benchmark that draws: its shell in a private home, silenced, and
// a GL window; false after a message when there is no X server or context.
inline bool startGlBench(const char* name, int width, int height, bool mapped, bool stencil,
                         std::string* home, GlWindow* out) {
  if (!startShell(name, home)) return false;
  silence(true);
  if (!makeGlWindow(width, height, mapped, stencil, out)) {
    std::fprintf(stderr, "no GL context (run under an X server)\n");
    return false;
  }
  return true;
}

// Makes the GL window the shell's main window and sets the display up on it.
inline void startDisplay(int width, int height) {
  sh->ext->mainWindow.width = width, sh->ext->mainWindow.height = height;
  sh->ext->currentWindow = &sh->ext->mainWindow;
  sh->ext->windowExists = 1;
  initGL();
  sh->graphicsActive = 1;
}

// Loads a view in which the box lo..hi fills the window: its largest side
// 1.8 units, centred, z mirrored as the GL set-up is (normals into the solid
// face out) unless asked otherwise. Returns the largest side.
inline double fitBox(const double lo[3], const double hi[3], bool mirrored = true) {
  double extent = 0;
  for (int k = 0; k < 3; k++) extent = hi[k] - lo[k] > extent ? hi[k] - lo[k] : extent;
  const double s = 1.8 / extent;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glScaled(s, s, mirrored ? -s : s);
  glTranslated(-(lo[0] + hi[0]) / 2, -(lo[1] + hi[1]) / 2, -(lo[2] + hi[2]) / 2);
  return extent;
}

// 4JSV read into the shell as balls and sticks in the element colours,
// the view fitted on it and its lists compiled; the atoms' count (0 when
// the entry cannot be read).
inline int ballsAndSticks4jsv() {
  if (!rd_pdb(k4jsv, 0, "s", PDB_DELETE, nullptr) || !sh->firstObject) return 0;
  if (!nkr) rd_krcd(0);
  double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
  int atoms = 0;
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next, atoms++) {
    a->dsw[0] = DS_STICK | DS_BALL;
    if (a->re) a->re->dsw[0] |= a->dsw[0];
    const int c = a->code ? atkrli[atkrIndex(a->code->element)] : 1;
    a->stickColor = a->ballColor = static_cast<unsigned char>(c);
    const double p[3] = {a->x, a->y, a->z};
    for (int k = 0; k < 3; k++) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
  }
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) ob->dsw[0] = DS_STICK | DS_BALL;
  fitBox(lo, hi);
  compileLists(DS_ALL, 0);
  return atoms;
}

}  // namespace vkbbench

#endif
