// A viewer for the rendering tests: a GTK plug in a socket of a test
// window whose shell gets its graphics through ginit, with a colour text
// of its own (background #336699), and readers of its back buffer. A test
// may hold several viewers, each with a shell of its own; make() switches
// to that shell and its context.
#ifndef VKB_TESTS_GRAPHICS_RENDER_GLVIEWER_H
#define VKB_TESTS_GRAPHICS_RENDER_GLVIEWER_H

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <GL/gl.h>
#include <GL/glx.h>
#include <gtk/gtk.h>
#include <gtk/gtkgl.h>
#include <gdk/gdkx.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/lights.h"  // vkFog
#include "graphics/render/glwindow.h"
#include "tests/removetree.h"

namespace glviewer {

const char kColors[] =
    "color sky #336699\ncolor white #ffffff\ncolor grey #808080\ncolor red #ff0000\n"
    "color green #00ff00\ncolor blue #0000ff\ncolor yellow #ffff00\ncolor cyan #00ffff\n"
    "color lightyellow #ffff80\nbackground sky\n";

inline void pump(int ms) {
  gint64 end = g_get_monotonic_time() + ms * 1000;
  while (g_get_monotonic_time() < end) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    g_usleep(2000);
  }
}

// The typed record of a setting (engine/shell/interp/nametable.h's lookup).
template <class T>
T* setting(const char* name, int type) {
  return static_cast<T*>(settingRecord(name, type));
}

inline double* realArray(const char* name) {
  auto* r = setting<S_VADBAY>(name, WD_RARRAY);
  return r ? r->pt : nullptr;
}

// List 5, which every frame calls and no representation rebuilds: one
// unlit quad of colour rgb between (x0, y0) and (x1, y1) in window units
// (x from -1 to 1 across the window) at depth z, under a projection that
// keeps the pixels square (x scaled by aspect, height over width); fog off.
template <class C>
void squareScene(const C rgb[3], float x0, float y0, float x1, float y1, float z, float aspect) {
  glNewList(5, GL_COMPILE);
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_LIGHTING);
  glColor3ub(static_cast<GLubyte>(rgb[0]), static_cast<GLubyte>(rgb[1]), static_cast<GLubyte>(rgb[2]));
  glBegin(GL_QUADS);
  glVertex3f(x0 / aspect, y0, z);
  glVertex3f(x1 / aspect, y0, z);
  glVertex3f(x1 / aspect, y1, z);
  glVertex3f(x0 / aspect, y1, z);
  glEnd();
  glPopAttrib();
  glEndList();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glScalef(aspect, 1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  vkFog(0);
  glDisable(GL_FOG);
}

struct Rgb {
  int r, g, b;
};

class Viewer {
public:
  Viewer(int width, int height) : width_(width), height_(height) {}
  ~Viewer() { close(); }

  // Starts the graphics of the current shell in a new window.
  bool open() {
    shell_ = sh;
    toplevel_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(toplevel_), width_, height_);
    GtkWidget* socket = gtk_socket_new();
    gtk_container_add(GTK_CONTAINER(toplevel_), socket);
    gtk_widget_show_all(toplevel_);
    pump(50);
    unsigned long socketId = gtk_socket_get_id(GTK_SOCKET(socket));
    if (auto* gamma = setting<S_VADB>("displayGamma", WD_REAL)) gamma->value = 1;
    krTextOverride(kColors);
    GF_WINDOW* w = &sh->ext->mainWindow;
    memset(w, 0, sizeof *w);
    sh->ext->currentWindow = w;
    display_ = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    w->display = display_;
    w->screen = DefaultScreen(display_);
    w->width = width_;
    w->height = height_;
    w->parent = socketId;
    plug_ = gtk_plug_new(socketId);
    gtk_widget_set_double_buffered(plug_, FALSE);
    w->widget = plug_;
    int ok = ginit();
    krTextOverride(nullptr);
    if (!ok) return false;
    gtk_widget_show(plug_);
    pump(100);
    vkSwapBuffer();
    glXWaitGL();
    pump(20);
    return true;
  }
  // Makes this viewer's shell and context current.
  void make() {
    sh = shell_;
    glXMakeCurrent(display_, sh->ext->mainWindow.window, sh->ext->mainWindow.context);
  }
  void close() {
    if (!shell_) return;
    S_VKSHELL_* was = sh;
    sh = shell_;
    if (sh->ext && sh->ext->mainWindow.context) vktkCloseWindow();
    sh = was;
    if (plug_) gtk_widget_destroy(plug_);
    if (toplevel_) gtk_widget_destroy(toplevel_);
    plug_ = toplevel_ = nullptr;
    shell_ = nullptr;
    pump(20);
  }
  // The back buffer (or the front), bottom row first.
  std::vector<unsigned char> read(GLenum buffer = GL_BACK) const {
    std::vector<unsigned char> pixels(static_cast<size_t>(width_) * height_ * 3);
    glFinish();
    glReadBuffer(buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }
  Rgb at(const std::vector<unsigned char>& p, int x, int y) const {
    const unsigned char* q = &p[(static_cast<size_t>(y) * width_ + x) * 3];
    return {q[0], q[1], q[2]};
  }
  // The pixel the window shows at (x, y), y counted from the bottom.
  Rgb onScreen(int x, int y) const {
    glXWaitGL();
    XSync(display_, False);
    XImage* image = XGetImage(display_, shell_->ext->mainWindow.window, x, height_ - 1 - y, 1, 1,
                              AllPlanes, ZPixmap);
    if (!image) return {-1, -1, -1};
    unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return {static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
            static_cast<int>(pixel & 0xff)};
  }
  int width() const { return width_; }
  int height() const { return height_; }
  Display* display() const { return display_; }
  S_VKSHELL_* shell() const { return shell_; }

private:
  int width_, height_;
  S_VKSHELL_* shell_ = nullptr;
  GtkWidget* toplevel_ = nullptr;
  GtkWidget* plug_ = nullptr;
  Display* display_ = nullptr;
};

// A started shell with one viewer of 320 x 240 pixels.
class ViewerTest : public testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/glviewer_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home = pattern;
    setenv("HOME", home.c_str(), 1);
    setenv("TMPDIR", home.c_str(), 1);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
    gdk_gl_init(nullptr, nullptr);
    ASSERT_EQ(createShell(), 1);
    ASSERT_EQ(vkit(), 1);
    first = sh;
    out = std::tmpfile();
    sh->fpou = out;
    sh->fper = out;
    viewer = new Viewer(320, 240);
    ASSERT_TRUE(viewer->open());
  }
  void TearDown() override {
    extra.clear();
    delete viewer;
    viewer = nullptr;
    for (S_VKSHELL_* s : extraShells) {
      sh = s;
      sh->fpou = sh->fper = nullptr;
      deleteShell();
    }
    extraShells.clear();
    if (mainShell()) {
      sh = mainShell();
      sh->fpou = sh->fper = nullptr;
      deleteShell();
    }
    nkr = 0;
    if (out) std::fclose(out);
    if (!testfiles::removeTree(home)) ADD_FAILURE() << "cannot remove " << home;
  }
  S_VKSHELL_* mainShell() { return first; }
  // A second shell with its own viewer; sh is that shell afterwards.
  Viewer* secondViewer(int width, int height) {
    if (!createShell() || !vkit()) return nullptr;
    extraShells.push_back(sh);
    sh->fpou = sh->fper = out;
    Viewer* v = new Viewer(width, height);
    extra.emplace_back(v);
    return v->open() ? v : nullptr;
  }
  // Everything written so far; the file starts over empty.
  std::string written() {
    std::fflush(out);
    std::string text;
    std::rewind(out);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, n);
    std::rewind(out);
    if (ftruncate(fileno(out), 0) != 0) ADD_FAILURE() << "ftruncate";
    return text;
  }

  std::string home;
  FILE* out = nullptr;
  Viewer* viewer = nullptr;
  S_VKSHELL_* first = nullptr;
  std::vector<S_VKSHELL_*> extraShells;
  std::vector<std::unique_ptr<Viewer>> extra;
};

}  // namespace glviewer

#endif
