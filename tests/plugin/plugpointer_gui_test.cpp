// Pointer input of the viewer's window on a real X server: a left drag
// played through XTEST from a second thread (its own X connection) turns
// the view inside the press handler and ends on release; wheel steps zoom
// (Ctrl moves the front plane); motion of 6 pixels or less is swallowed;
// nothing reaches the engine while the project downloads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <GL/gl.h>
#include <gtk/gtk.h>
#include <gdk/gdkx.h>

#include "engine/forcefield/energy/colortable.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/render/cursors.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/graphics_services.h"
#include "plugin/instance.h"
#include "tools/host/page.h"
#include "tests/removetree.h"

namespace plugpointer_gui_test {

const int kWidth = 320, kHeight = 240;

void pump(int ms) {
  gint64 end = g_get_monotonic_time() + ms * 1000;
  do {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    g_usleep(1000);
  } while (g_get_monotonic_time() < end);
}

struct DragRun {
  PageDrag drag;
  std::string display;
  int ox, oy;
  volatile int done;
};

gpointer playThread(gpointer data) {
  auto* run = static_cast<DragRun*>(data);
  const bool ok = playDrag(run->drag, run->display.c_str(), run->ox, run->oy);
  __atomic_store_n(&run->done, ok ? 1 : 2, __ATOMIC_RELEASE);
  return nullptr;
}

class PlugPointer : public ::testing::Test {
protected:
  void SetUp() override {
    char home[] = "/tmp/plugpointer_XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    homeDir = home;
    setenv("HOME", home, 1);
    setenv("TMPDIR", home, 1);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
    std::memset(&table, 0, sizeof table);
    table.size = sizeof table;
    table.version = 0x0013;
    NPNFuncs = &table;
    ASSERT_EQ(NP_Initialize(&table, &pluginFuncs), NPERR_NO_ERROR);
    display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(toplevel), kWidth, kHeight);
    gtk_window_move(GTK_WINDOW(toplevel), 0, 0);
    GtkWidget* socket = gtk_socket_new();
    gtk_container_add(GTK_CONTAINER(toplevel), socket);
    gtk_widget_show_all(toplevel);
    pump(30);
    socketId = gtk_socket_get_id(GTK_SOCKET(socket));
    std::memset(&npp, 0, sizeof npp);
    ASSERT_EQ(NPP_New(const_cast<char*>("application/x-orvanta-vkb"), &npp, NP_EMBED, 0, nullptr,
                      nullptr, nullptr),
              NPERR_NO_ERROR);
    viewer = static_cast<VekPluginInstance*>(static_cast<nsPluginInstanceBase*>(npp.pdata));
    ASSERT_NE(viewer, nullptr);

    ws = {};
    ws.type = NP_SETWINDOW;
    ws.display = display;
    window = {};
    window.window = reinterpret_cast<void*>(socketId);
    window.width = kWidth;
    window.height = kHeight;
    window.ws_info = &ws;
    window.type = NPWindowTypeWindow;
    testing::internal::CaptureStdout();
    ASSERT_EQ(NPP_SetWindow(&npp, &window), NPERR_NO_ERROR);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(viewer->haveGL());
    viewer->downloading = false;
    viewer->projectMissing = false;
    viewer->notReady = false;
    pump(150);
    gdk_window_get_origin(gtk_widget_get_window(viewer->plugWidget), &originX, &originY);
    // A known view: identity projection and modelview.
    viewer->lock(true);
    viewer->switchContext();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    sh->ext->minSide = 200;
    // The bindings of the built-in colour text (the graphics start does
    // not read it yet).
    testing::internal::CaptureStdout();
    rd_krcd(0);
    testing::internal::GetCapturedStdout();
    viewer->saveContext();
    viewer->unlock(true);
  }
  void TearDown() override {
    if (npp.pdata) NPP_Destroy(&npp, nullptr);
    pump(250);
    if (toplevel) gtk_widget_destroy(toplevel);
    pump(20);
    NPNFuncs = nullptr;
    ASSERT_TRUE(testfiles::removeTree(homeDir)) << homeDir;
  }

  std::vector<double> matrix(GLenum which) {
    std::vector<double> m(16);
    viewer->lock(true);
    viewer->switchContext();
    glGetDoublev(which, m.data());
    viewer->saveContext();
    viewer->unlock(true);
    return m;
  }
  // Plays the drag on its own thread while this one delivers the events;
  // true when the player finished within the time.
  bool playWhilePumping(const PageDrag& d) {
    DragRun run{d, DisplayString(display), originX, originY, 0};
    GThread* t = g_thread_new("drag", playThread, &run);
    gint64 end = g_get_monotonic_time() + 20 * 1000 * 1000;
    while (!__atomic_load_n(&run.done, __ATOMIC_ACQUIRE) && g_get_monotonic_time() < end) pump(10);
    g_thread_join(t);
    pump(100);
    return run.done == 1;
  }
  void movePointer(int x, int y) {
    XTestFakeMotionEvent(display, -1, originX + x, originY + y, 0);
    XFlush(display);
    pump(60);
  }
  void button(unsigned b) {
    XTestFakeButtonEvent(display, b, True, 0);
    XTestFakeButtonEvent(display, b, False, 0);
    XFlush(display);
    pump(60);
  }

  NPNetscapeFuncs table;
  NPPluginFuncs pluginFuncs = {};
  NPP_t npp;
  NPWindow window;
  NPSetWindowCallbackStruct ws;
  Display* display = nullptr;
  GtkWidget* toplevel = nullptr;
  unsigned long socketId = 0;
  VekPluginInstance* viewer = nullptr;
  std::string homeDir;
  int originX = 0, originY = 0;
};

TEST_F(PlugPointer, ALeftDragTurnsTheViewAndEnds) {
  PageDrag d;
  d.x1 = 160, d.y1 = 140, d.x2 = 160, d.y2 = 100, d.ms = 300;
  ASSERT_TRUE(playWhilePumping(d));
  // 40 pixels up over a rotation scale of 200: one radian about x, taken
  // by the drag loop inside the press handler.
  std::vector<double> m = matrix(GL_MODELVIEW_MATRIX);
  EXPECT_NEAR(m[5], std::cos(1.0), 1e-5);
  EXPECT_NEAR(m[6], std::sin(1.0), 1e-5);
  EXPECT_NEAR(m[0], 1, 1e-6);
  // The handler returned after the release: the plain left press ran the
  // rotation and the event is no longer being handled.
  EXPECT_EQ(viewer->shell->ext->lastAction, 0);
  EXPECT_EQ(viewer->shell->ext->eventBusy, 0);
}

TEST_F(PlugPointer, WheelStepsZoomAndCtrlMovesTheFrontPlane) {
  movePointer(100, 100);
  button(4);  // up: zoom out, the picture grows
  std::vector<double> p = matrix(GL_PROJECTION_MATRIX);
  EXPECT_FLOAT_EQ(p[0], 1.05f);
  EXPECT_FLOAT_EQ(p[10], 1);
  button(5);  // down: back
  p = matrix(GL_PROJECTION_MATRIX);
  EXPECT_FLOAT_EQ(p[0], 1);
  // Scroll down with Ctrl: the front plane (z scale 1 - 0.025).
  const KeyCode ctrl = XKeysymToKeycode(display, XK_Control_L);
  XTestFakeKeyEvent(display, ctrl, True, 0);
  button(5);
  XTestFakeKeyEvent(display, ctrl, False, 0);
  XFlush(display);
  pump(30);
  p = matrix(GL_PROJECTION_MATRIX);
  EXPECT_FLOAT_EQ(p[0], 1);
  EXPECT_FLOAT_EQ(p[10], 0.975f);
}

TEST_F(PlugPointer, SmallMotionIsSwallowed) {
  movePointer(160, 5);  // the top band: a left press would turn about z
  EXPECT_EQ(currentGfCursor, 6);
  movePointer(163, 8);  // 3 + 3 pixels: swallowed
  movePointer(160, 14);
  // From (160, 5): 0 + 9 reaches the engine, now outside the band.
  EXPECT_EQ(currentGfCursor, 0);
  movePointer(160, 8);  // 6 pixels back: swallowed, the cursor stays
  EXPECT_EQ(currentGfCursor, 0);
  movePointer(164, 5);  // 4 + 9 from the last position that counted
  EXPECT_EQ(currentGfCursor, 6);
}

TEST_F(PlugPointer, NothingReachesTheEngineWhileDownloading) {
  viewer->downloading = true;
  movePointer(100, 100);
  button(4);
  PageDrag d;
  d.x1 = 160, d.y1 = 140, d.x2 = 160, d.y2 = 100, d.ms = 150;
  ASSERT_TRUE(playWhilePumping(d));
  viewer->downloading = false;
  std::vector<double> m = matrix(GL_MODELVIEW_MATRIX), p = matrix(GL_PROJECTION_MATRIX);
  EXPECT_EQ(m, std::vector<double>({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
  EXPECT_EQ(p, m);
}

TEST_F(PlugPointer, TwoViewersKeepTheirOwnViews) {
  // A second viewer in a window of its own, beside the first.
  GtkWidget* top2 = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(top2), kWidth, kHeight);
  gtk_window_move(GTK_WINDOW(top2), 500, 0);
  GtkWidget* socket2 = gtk_socket_new();
  gtk_container_add(GTK_CONTAINER(top2), socket2);
  gtk_widget_show_all(top2);
  pump(30);
  NPP_t npp2;
  std::memset(&npp2, 0, sizeof npp2);
  ASSERT_EQ(NPP_New(const_cast<char*>("application/x-orvanta-vkb"), &npp2, NP_EMBED, 0, nullptr,
                    nullptr, nullptr),
            NPERR_NO_ERROR);
  auto* second = static_cast<VekPluginInstance*>(static_cast<nsPluginInstanceBase*>(npp2.pdata));
  NPWindow w2 = window;
  w2.window = reinterpret_cast<void*>(gtk_socket_get_id(GTK_SOCKET(socket2)));
  testing::internal::CaptureStdout();
  ASSERT_EQ(NPP_SetWindow(&npp2, &w2), NPERR_NO_ERROR);
  testing::internal::GetCapturedStdout();
  second->downloading = second->projectMissing = second->notReady = false;
  pump(150);
  auto view = [](VekPluginInstance* v) {
    std::vector<double> m(16);
    v->lock(true);
    v->switchContext();
    glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
    v->saveContext();
    v->unlock(true);
    return m;
  };
  const std::vector<double> before = view(second);
  PageDrag d;
  d.x1 = 160, d.y1 = 140, d.x2 = 160, d.y2 = 100, d.ms = 300;
  ASSERT_TRUE(playWhilePumping(d));
  std::vector<double> first = view(viewer);
  EXPECT_NEAR(first[5], std::cos(1.0), 1e-5);
  EXPECT_EQ(view(second), before);
  NPP_Destroy(&npp2, nullptr);
  pump(250);
  gtk_widget_destroy(top2);
  pump(20);
}

}  // namespace plugpointer_gui_test
