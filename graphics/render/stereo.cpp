// Stereo switches and views, the up-and-down redraw, and the site windows
// with the operations repeated in each of them.
#include "graphics/render/stereo.h"

#include <X11/Xlib.h>
#include <GL/gl.h>
#include <GL/glx.h>

#include <string>
#include <vector>

#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/display/dslists.h"  // compileLists
#include "graphics/display/strings.h"  // mkStringList
#include "graphics/render/fonts.h"    // makeRasterFont
#include "graphics/render/frame.h"    // vkRender, GF_FULL_RENDER
#include "graphics/render/glsetup.h"
#include "graphics/render/glwindow.h"
#include "graphics/render/redraw.h"
#include "graphics/render/spheres.h"  // vkSphereIndex, makeStickList

int vxSecondary = 0;

namespace stereo {

// Projection y-row factor of the split views: each view is half as wide
// as the area and keeps the area's height, so y is halved to keep the
// picture's proportions.
const double kSplitFactor = 0.5;

// One site window: its X display name and window record.
struct Site {
  std::string name;
  GF_WINDOW window;
};
// Process-wide, like the stereo flags; never destroyed, so no static
// destructor closes displays after X is gone.
std::vector<Site>& sites = *new std::vector<Site>;

bool hasWindow() { return sh && sh->ext && sh->graphicsActive && sh->ext->windowExists; }

GF_WINDOW* mainRecord() { return &sh->ext->mainWindow; }

void scaleProjectionY(double c) {
  double P[16];
  glGetDoublev(GL_PROJECTION_MATRIX, P);
  for (int j = 0; j < 4; j++) P[4 * j + 1] *= c;
  GLint mode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(P);
  glMatrixMode(static_cast<GLenum>(mode));
}

void makeCurrent(GF_WINDOW* w) {
  sh->ext->currentWindow = w;
  if (w->display && w->context) glXMakeCurrent(w->display, w->window, w->context);
}

// Side-by-side off: the whole area is one view again and the projection
// gets back what the split took.
void sbsOff() {
  if (!vxSbsStereo) return;
  glViewport(0, 0, wwWidth(), wwHeight());
  LeftWindowWidth = LeftWindowHeight = 0;
  vxSbsStereo = 0;
  scaleProjectionY(1 / kSplitFactor);
}

// The window of loop index i: -1 the main record, else site i.
GF_WINDOW* windowAt(int i) { return i < 0 ? mainRecord() : &sites[static_cast<size_t>(i)].window; }

// Runs action in every window other than the current one that has a GL
// context, then makes the current one current again.
template <class Action>
void inOtherWindows(Action action) {
  GF_WINDOW* remembered = sh->ext->currentWindow;
  vxSecondary = 1;
  for (int i = -1; i < static_cast<int>(sites.size()); i++) {
    GF_WINDOW* w = windowAt(i);
    if (w == remembered || !w->display || !w->context) continue;
    makeCurrent(w);
    action(w);
  }
  if (remembered) makeCurrent(remembered);
  vxSecondary = 0;
}

// Closes the site windows and their displays and empties the list.
void clearSites() {
  for (Site& s : sites) {
    GF_WINDOW& w = s.window;
    if (!w.display) continue;
    if (w.context) {
      if (glXGetCurrentContext() == w.context) glXMakeCurrent(w.display, None, nullptr);
      glXDestroyContext(w.display, w.context);
    }
    if (w.pixmap) {
      glXDestroyGLXPixmap(w.display, w.window);
      XFreePixmap(w.display, w.pixmap);
    }
    if (w.visual) XFree(w.visual);
    XCloseDisplay(w.display);
  }
  sites.clear();
}

}  // namespace stereo

using namespace stereo;

// ---- switching ----

void offStereo() {
  if (vxHdwStereo && stereoMode == 0 && hasWindow()) glViewport(0, 0, wwWidth(), wwHeight());
  vxHdwStereo = 0;
}

// The viewer owns no window to widen: the area is split in place, as a
// desktop GUI does, and switching off gives the projection back exactly.
// Switching on while on changes nothing (the projection is split once).
void vkSbsStereo(int on) {
  if (!hasWindow()) return;
  offStereo();
  GF_WINDOW* w = sh->ext->currentWindow;
  const int W = wwWidth(), H = wwHeight();
  if (settingOn("l_bug")) wrou(" x= %d y= %d h= %d w= %d \n", w->x, w->y, H, W);
  if (!on) {
    sbsOff();
    return;
  }
  if (vxSbsStereo || W < 2) return;
  LeftWindowWidth = W / 2;
  LeftWindowHeight = H;
  vxSbsStereo = 1;
  vkResize(W, H, W, H);
  scaleProjectionY(kSplitFactor);
}

// Up-and-down stereo would need a second window below the viewer's: it is
// refused and the viewer stays in one view.
void vkHdwStereo(int on) {
  if (!hasWindow() || (!on && !vxHdwStereo)) return;
  sbsOff();
  if (stereoMode != 0) {
    if (on && (stereoMode == 1 || stereoMode == 3)) initStereoStencilMask(wwWidth(), wwHeight());
    vxHdwStereo = on ? 1 : 0;
    return;
  }
  glViewport(0, 0, wwWidth(), wwHeight());
  vxHdwStereo = 0;
  if (on) wrer("[3293] failed to initialize GL window");
}

// ---- drawing ----

void vkSbsRender(unsigned long long flags) {
  const int W = wwWidth(), H = wwHeight();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMultMatrixd(stereoShearMatrix());
  glMatrixMode(GL_MODELVIEW);
  glViewport(0, 0, LeftWindowWidth, H);
  vkRender(flags, 0);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glViewport(LeftWindowWidth, 0, W - LeftWindowWidth, H);
  vkRender(flags, 0);
}

int vkUpanddownRedraw(int full) {
  if (!hasWindow()) return 1;
  const unsigned long long flags = full ? GF_FULL_RENDER : 0;
  SyncronizeSecondaryContexts();
  GF_WINDOW* remembered = sh->ext->currentWindow;
  for (int i = -1; i < static_cast<int>(sites.size()); i++) {
    GF_WINDOW* w = windowAt(i);
    if (!w->display || !w->context) continue;
    makeCurrent(w);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    vkRender(flags, 0);
    vkSwapBuffer();
  }
  if (remembered) makeCurrent(remembered);
  return 1;
}

// ---- site windows ----

int nSiteWindows() { return static_cast<int>(sites.size()); }

GF_WINDOW* siteWindow(int index) {
  return index >= 0 && index < nSiteWindows() ? &sites[static_cast<size_t>(index)].window : nullptr;
}

GF_WINDOW* stereoSecondWindow() { return nullptr; }

int siteConnect(const char* text) {
  const char* names = text ? text : "";
  if (!pageMayRun(PAGE_RUN_PROGRAM, names)) return 0;
  if (hasWindow()) return wrer("[3300] graphics window already exists");
  clearSites();
  // Words end at blanks; a name does not keep the blanks after it, which
  // no display name holds.
  for (const char* p = names; *p;) {
    while (*p == ' ' || *p == '\t') p++;
    const char* end = p;
    while (*end && *end != ' ' && *end != '\t') end++;
    if (end > p) sites.push_back(Site{std::string(p, static_cast<size_t>(end - p)), GF_WINDOW{}});
    p = end;
  }
  for (size_t i = 0; i < sites.size(); i++) {
    if (settingOn("l_bug")) wrou("Site %d %s\n", static_cast<int>(i), sites[i].name.c_str());
    if (!getDisplay(&sites[i].window, sites[i].name.c_str())) {
      clearSites();
      return 0;
    }
  }
  return 1;
}

int openSecondaryWindows(int, GF_WINDOW* window) {
  if (!sh || !sh->ext || !window) return 0;
  int ok = 1;
  for (Site& s : sites) {
    GF_WINDOW& w = s.window;
    w.x = window->x;
    w.y = window->y;
    w.width = window->width;
    w.height = window->height;
    w.flags = window->flags;
    sh->ext->currentWindow = &w;
    if (!vkInitWindow_act("VEK remote", &w, 0, 0)) {
      ok = wrer("[3285] failed to initialize GL window");
      break;
    }
    XSync(w.display, True);
    if (!vxOffScreen) XSelectInput(w.display, w.window, 0x22800F);
    glViewport(0, 0, w.width, w.height);
    initGL();
  }
  makeCurrent(window);
  return ok;
}

// ---- the repeat family ----

int SyncronizeSecondaryContexts() {
  if (sites.empty() || !sh || !sh->ext || !sh->ext->currentWindow) return 0;
  double M[16], P[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, M);
  glGetDoublev(GL_PROJECTION_MATRIX, P);
  GF_WINDOW* remembered = sh->ext->currentWindow;
  for (int i = -1; i < static_cast<int>(sites.size()); i++) {
    GF_WINDOW* w = windowAt(i);
    if (w == remembered || !w->display || !w->context) continue;
    makeCurrent(w);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(P);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(M);
  }
  sh->ext->currentWindow = remembered;
  if (!remembered->display || !remembered->context) return 0;
  return glXMakeCurrent(remembered->display, remembered->window, remembered->context) ? 1 : 0;
}

int secondarySphere(double radius) {
  if (sites.empty()) return 0;
  if (vxSecondary) return 1;
  inOtherWindows([&](GF_WINDOW*) { vkSphereIndex(0, radius); });
  return 0;
}

int secondaryStick(double radius) {
  if (sites.empty()) return 0;
  if (vxSecondary) return 1;
  inOtherWindows([&](GF_WINDOW*) { makeStickList(10098, 0, radius, 0); });
  return 0;
}

int secondaryStrings(int index) {
  if (sites.empty()) return 0;
  if (vxSecondary) return 1;
  inOtherWindows([&](GF_WINDOW*) { mkStringList(index); });
  return 0;
}

bool secondaryFont(S_FONT* font, int slot) {
  if (sites.empty() || vxSecondary) return true;
  bool all = true;
  inOtherWindows([&](GF_WINDOW*) {
    if (all) all = makeRasterFont(font, slot) != 0;
  });
  return all;
}

void secondaryRecompile(int mask) {
  if (sites.empty() || vxSecondary) return;
  inOtherWindows([&](GF_WINDOW*) { compileLists(mask, 0); });
}

void secondaryResize(int, int, int width, int height) {
  if (sites.empty() || vxSecondary) return;
  inOtherWindows([&](GF_WINDOW* w) {
    w->width = width;
    w->height = height;
    if (!w->pixmap && w->window)
      XMoveResizeWindow(w->display, w->window, w->x, w->y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    glViewport(0, 0, width, height);
  });
}
