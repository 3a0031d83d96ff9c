// The window layer on a real X server: a GTK plug in a GtkSocket of a test
// window gets a direct GLX context through ginit; a cleared frame reads
// back the background colour exactly, and the grey frame with a text
// reads back 204,204,204 with darker text pixels where the alignment puts
// them. The swap shows the frame in the plug's X window.
// gtest before Xlib: Xlib defines None as a macro.
#include <cstring>
#include <gtest/gtest.h>

#include "tests/engine/testshell.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <GL/gl.h>
#include <GL/glx.h>
#include <gtk/gtk.h>
#include <gtk/gtkgl.h>
#include <gdk/gdkx.h>

#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/glwindow.h"

namespace glwindow_gui_test {

const int kWidth = 320, kHeight = 240;
const char kColors[] = "color sky #336699\ncolor white #ffffff\nbackground sky\n";

void pump(int ms) {
  gint64 end = g_get_monotonic_time() + ms * 1000;
  while (g_get_monotonic_time() < end) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    g_usleep(2000);
  }
}

struct Rgb {
  int r, g, b;
};

// The back buffer, bottom row first.
std::vector<unsigned char> readBack() {
  std::vector<unsigned char> pixels(kWidth * kHeight * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// The given buffer of a window of kWidth x kHeight.
std::vector<unsigned char> readBackOf(GLenum buffer) {
  std::vector<unsigned char> pixels(kWidth * kHeight * 3);
  glReadBuffer(buffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

Rgb at(const std::vector<unsigned char>& p, int x, int y) {
  const unsigned char* q = &p[(y * kWidth + x) * 3];
  return {q[0], q[1], q[2]};
}

// Rows (from the bottom) that hold a pixel darker than the grey.
std::vector<int> darkRows(const std::vector<unsigned char>& p) {
  std::vector<int> rows;
  for (int y = 0; y < kHeight; y++) {
    for (int x = 0; x < kWidth; x++) {
      Rgb c = at(p, x, y);
      if (c.r < 150 && c.g < 150 && c.b < 150) {
        rows.push_back(y);
        break;
      }
    }
  }
  return rows;
}

class GlWindowTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
    gdk_gl_init(nullptr, nullptr);
    toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(toplevel), kWidth, kHeight);
    socket = gtk_socket_new();
    gtk_container_add(GTK_CONTAINER(toplevel), socket);
    gtk_widget_show_all(toplevel);
    pump(50);
    socketId = gtk_socket_get_id(GTK_SOCKET(socket));

    // ginit reads the colour table: a text of its own with the background
    // #336699 (0.2, 0.4, 0.6), read without gamma.
    krTextOverride(kColors);
    if (auto* gamma = static_cast<S_VADB*>(settingRecord("displayGamma", WD_REAL))) gamma->value = 1;

    GF_WINDOW* w = &sh->ext->mainWindow;
    memset(w, 0, sizeof *w);
    sh->ext->currentWindow = w;
    display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    w->display = display;
    w->screen = DefaultScreen(display);
    w->width = kWidth;
    w->height = kHeight;
    w->parent = socketId;
    plug = gtk_plug_new(socketId);
    gtk_widget_set_double_buffered(plug, FALSE);
    w->widget = plug;
  }
  void TearDown() override {
    if (sh && sh->ext && sh->ext->mainWindow.context) vktkCloseWindow();
    if (plug) gtk_widget_destroy(plug);
    if (toplevel) gtk_widget_destroy(toplevel);
    pump(20);
    krTextOverride(nullptr);
    nkr = 0;
    ShellOutputTest::TearDown();
  }
  // Starts the graphics and shows the plug.
  void start() {
    ASSERT_EQ(ginit(), 1);
    gtk_widget_show(plug);
    pump(100);
    // The drawable takes the plug's size at the first swap.
    vkSwapBuffer();
    glXWaitGL();
    pump(20);
  }

  GtkWidget* toplevel = nullptr;
  GtkWidget* socket = nullptr;
  GtkWidget* plug = nullptr;
  Display* display = nullptr;
  unsigned long socketId = 0;
};

TEST_F(GlWindowTest, GinitMakesDirectContextOnThePlug) {
  start();
  GF_WINDOW* w = &sh->ext->mainWindow;
  ASSERT_NE(w->context, nullptr);
  EXPECT_TRUE(glXIsDirect(display, w->context));
  EXPECT_EQ(glXGetCurrentContext(), w->context);
  EXPECT_EQ(w->window, GDK_WINDOW_XID(gtk_widget_get_window(plug)));
  EXPECT_NE(w->visual, nullptr);
  EXPECT_TRUE(w->flags & GF_WIN_DOUBLE);
  EXPECT_TRUE(w->flags & GF_WIN_DEPTH);
  EXPECT_FALSE(w->flags & GF_WIN_INDIRECT);
  EXPECT_EQ(sh->graphicsActive, 1);
  EXPECT_NE(sh->ext->windowFont.xfont, nullptr);
  // The plug is embedded in the socket.
  EXPECT_TRUE(gtk_plug_get_embedded(GTK_PLUG(plug)));
}

TEST_F(GlWindowTest, ClearedFrameIsTheBackgroundColourExactly) {
  start();
  float rgba[4];
  gfBackgroundColor(rgba);
  glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFinish();
  std::vector<unsigned char> p = readBack();
  for (auto xy : {std::make_pair(0, 0), std::make_pair(kWidth - 1, kHeight - 1),
                  std::make_pair(kWidth / 2, kHeight / 2)}) {
    Rgb c = at(p, xy.first, xy.second);
    EXPECT_EQ(c.r, 51);
    EXPECT_EQ(c.g, 102);
    EXPECT_EQ(c.b, 153);
  }
  // After the swap the plug's X window shows the frame.
  ASSERT_EQ(vkSwapBuffer(), 1);
  glXWaitGL();
  XSync(display, False);
  XImage* image = XGetImage(display, sh->ext->mainWindow.window, kWidth / 2, kHeight / 2, 1, 1,
                            AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  EXPECT_EQ((pixel >> 16) & 0xff, 51u);
  EXPECT_EQ((pixel >> 8) & 0xff, 102u);
  EXPECT_EQ(pixel & 0xff, 153u);
}

TEST_F(GlWindowTest, GreyFrameWithTextPlacedByAlignment) {
  start();
  const float black[4] = {0, 0, 0, 0};
  struct Case {
    int align;
    int minRow, maxRow;  // where the text rows must lie (from the bottom)
  } cases[] = {
      {GF_ALIGN_HCENTER | GF_ALIGN_VCENTER, kHeight / 2 - 20, kHeight / 2 + 20},
      {GF_ALIGN_HCENTER | GF_ALIGN_BOTTOM, 15, 50},
  };
  for (const Case& c : cases) {
    glClearColor(0.8f, 0.8f, 0.8f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ASSERT_EQ(gl_printStringAligned("Loading data 10% ...", black, &sh->ext->windowFont, nullptr,
                                    c.align, 20, 0.7f),
              1);
    glFinish();
    std::vector<unsigned char> p = readBack();
    Rgb corner = at(p, 0, kHeight - 1);
    EXPECT_EQ(corner.r, 204);
    EXPECT_EQ(corner.g, 204);
    EXPECT_EQ(corner.b, 204);
    std::vector<int> rows = darkRows(p);
    ASSERT_FALSE(rows.empty()) << "no text drawn, align " << c.align;
    EXPECT_GE(rows.front(), c.minRow) << c.align;
    EXPECT_LE(rows.back(), c.maxRow) << c.align;
    // Centred horizontally: dark pixels on both sides of the middle.
    bool left = false, right = false;
    for (int y : rows)
      for (int x = 0; x < kWidth; x++)
        if (at(p, x, y).r < 150) (x < kWidth / 2 ? left : right) = true;
    EXPECT_TRUE(left && right) << c.align;
  }
}

TEST_F(GlWindowTest, StereoModeFollowsPreferenceAndFallsBack) {
  int type = 0;
  auto* pref = static_cast<S_VAPREF*>(fnimnaValue("GRAPHICS.stereoMode", &type));
  ASSERT_EQ(type, WD_PREFERENCE);
  struct Case {
    int chosen;   // index of the preference word
    int expected;
  } cases[] = {
      {3, 3},  // "Sharp" is taken as it is
      {1, 1},  // "line interleaved"
      {2, 0},  // "in-a-window" without stereo visuals: up-and-down
  };
  for (const Case& c : cases) {
    pref->current = c.chosen;
    stereoMode = -1;
    void* visual = FindMainVisual(GF_WIN_DOUBLE | GF_WIN_DEPTH);
    ASSERT_NE(visual, nullptr) << c.chosen;
    XFree(visual);
    EXPECT_EQ(stereoMode, c.expected) << c.chosen;
    EXPECT_EQ(vxHWStereoReady, 0);
  }
}

TEST_F(GlWindowTest, FontOrTextMissingDrawsNothing) {
  start();
  GF_FONT none = {};
  const float black[4] = {0, 0, 0, 0};
  EXPECT_EQ(gl_printStringAligned("x", black, &none, nullptr, 36, 20, 0.7f), 0);
  EXPECT_EQ(gl_printStringAligned(nullptr, black, &sh->ext->windowFont, nullptr, 36, 20, 0.7f), 0);
}

TEST_F(GlWindowTest, GinitFailsWithoutWidget) {
  sh->ext->mainWindow.widget = nullptr;
  int result = 1;
  std::string text = testshell::errorsOf([&] { result = ginit(); });
  EXPECT_EQ(result, 0);
  EXPECT_NE(text.find("[3286] failed to initialize GL window"), std::string::npos) << text;
  EXPECT_EQ(sh->graphicsActive, 0);
}

// Off screen the window is a GLX pixmap of the record's size: a new size
// replaces the pixmap pair, the same size or one that cannot be made
// keeps it, and closing frees it.
TEST_F(GlWindowTest, OffScreenRendersIntoAPixmapThatResizes) {
  GF_WINDOW* w = &sh->ext->mainWindow;
  w->widget = nullptr;
  vxOffScreen = 1;
  ASSERT_EQ(ginit(), 1);
  EXPECT_NE(w->pixmap, 0u);
  EXPECT_EQ(glXGetCurrentDrawable(), w->window);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  EXPECT_EQ(at(readBackOf(GL_FRONT), 10, 10).b, 153);  // a pixmap has one buffer
  const unsigned long pixmap = w->pixmap, drawable = w->window;
  EXPECT_EQ(vkResizeWindow(0, 0, kWidth, kHeight), 1);
  EXPECT_EQ(w->pixmap, pixmap);
  EXPECT_EQ(w->window, drawable);
  // A size the pixmap cannot have: the old pair stays and stays current.
  std::string text = testshell::errorsOf([&] { EXPECT_EQ(vkResizeWindow(0, 0, 0, 50), 0); });
  EXPECT_NE(text.find("[3272] couldn't create X pixmap of size 0x50"), std::string::npos) << text;
  EXPECT_EQ(w->pixmap, pixmap);
  EXPECT_EQ(glXGetCurrentDrawable(), drawable);
  EXPECT_EQ(w->width, kWidth);
  EXPECT_EQ(vkResizeWindow(0, 0, 200, 100), 1);
  EXPECT_NE(w->window, drawable);
  EXPECT_EQ(glXGetCurrentDrawable(), w->window);
  EXPECT_EQ(w->width, 200);
  EXPECT_EQ(w->height, 100);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 200);
  EXPECT_EQ(viewport[3], 100);
  EXPECT_EQ(vktkCloseWindow(), 1);
  EXPECT_EQ(w->pixmap, 0u);
  vxOffScreen = 0;
}

TEST(XErrors, BadWindowOnlyForRequest147) {
  struct Case {
    int code, request;
    bool recorded;
  } cases[] = {
      {BadWindow, 4, false}, {BadWindow, 147, true}, {BadAccess, 42, false},
      {BadAccess, 43, true}, {BadMatch, 42, true},
  };
  for (const Case& c : cases) {
    lastXerr = 0;
    EXPECT_EQ(gfHandleXError(c.code, c.request, 1, "text"), 0);
    EXPECT_EQ(lastXerr != 0, c.recorded) << c.code << " " << c.request;
    if (c.recorded) {
      EXPECT_EQ(lastXerr, (c.code << 16) | (c.request << 8) | 1);
    }
  }
}

class DisplayTest : public testshell::ShellTest {};

TEST_F(DisplayTest, UnreachableDisplayIsReported) {
  GF_WINDOW w = {};
  Display* found = reinterpret_cast<Display*>(1);
  std::string text = testshell::errorsOf([&] { found = getDisplay(&w, ":987"); });
  EXPECT_EQ(found, nullptr);
  EXPECT_NE(text.find("[3283] Can't connect to xDisplay!"), std::string::npos) << text;
  EXPECT_EQ(w.display, nullptr);
}

}  // namespace glwindow_gui_test
