// The viewer's window on a real X server: NPP_SetWindow with the XID of a
// realised GtkSocket builds the plug and a GL context, the waiting frames
// and the scene frame read back their colours, redraw requests merge into
// one swap 200 ms after the last, the rocking tick redraws and stops, and
// a second SetWindow resizes or rebuilds, and each Write of a stream
// draws its progress at once. Swaps are observed by wrapping
// glXSwapBuffers: the wrapper reads the back buffer before the real swap.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <GL/gl.h>
#include <GL/glx.h>
#include <gtk/gtk.h>
#include <gdk/gdkx.h>

#include "engine/forcefield/energy/colortable.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/render/glsetup.h"
#include "plugin/instance.h"
#include "tests/removetree.h"

namespace plugwindow_gui_test {

int swaps = 0;
std::vector<unsigned char> lastFrame;  // RGB, bottom row first
int frameWidth = 0, frameHeight = 0;

// Every swap of the code under test comes here first.
extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
  using Swap = void (*)(Display*, GLXDrawable);
  static Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  frameWidth = viewport[2];
  frameHeight = viewport[3];
  lastFrame.assign(static_cast<size_t>(frameWidth * frameHeight * 3), 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, frameWidth, frameHeight, GL_RGB, GL_UNSIGNED_BYTE, lastFrame.data());
  swaps++;
  real(display, drawable);
}

const int kWidth = 320, kHeight = 240;

void pump(int ms) {
  gint64 end = g_get_monotonic_time() + ms * 1000;
  do {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    g_usleep(1000);
  } while (g_get_monotonic_time() < end);
}

struct Rgb {
  int r, g, b;
};

Rgb pixel(int x, int y) {
  const unsigned char* q = &lastFrame[static_cast<size_t>((y * frameWidth + x) * 3)];
  return {q[0], q[1], q[2]};
}

int darkPixels() {
  int n = 0;
  for (int y = 0; y < frameHeight; y++)
    for (int x = 0; x < frameWidth; x++)
      if (pixel(x, y).r < 150) n++;
  return n;
}

class PlugWindow : public ::testing::Test {
protected:
  void SetUp() override {
    char home[] = "/tmp/plugwindow_XXXXXX";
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
    socketA = makeSocket(&toplevelA);
    socketB = makeSocket(&toplevelB);

    std::memset(&npp, 0, sizeof npp);
    ASSERT_EQ(NPP_New(const_cast<char*>("application/x-orvanta-vkb"), &npp, NP_EMBED, 0, nullptr,
                      nullptr, nullptr),
              NPERR_NO_ERROR);
    viewer = static_cast<VekPluginInstance*>(static_cast<nsPluginInstanceBase*>(npp.pdata));
    ASSERT_NE(viewer, nullptr);
    // ginit reads the colour table: a text whose background is #336699
    // (0.2, 0.4, 0.6), read without gamma in the viewer's shell.
    krTextOverride("color sky #336699\nbackground sky\n");
    S_VKSHELL_* was = sh;
    sh = viewer->shell;
    int type = 0;
    auto* gamma = static_cast<S_VADB*>(fnimnaValue("displayGamma", &type));
    if (gamma && type == WD_REAL) gamma->value = 1;
    sh = was;
  }
  void TearDown() override {
    if (npp.pdata) NPP_Destroy(&npp, nullptr);
    pump(250);  // lets a pending redraw timeout run out
    for (GtkWidget* w : {toplevelA, toplevelB})
      if (w) gtk_widget_destroy(w);
    pump(20);
    krTextOverride(nullptr);
    nkr = 0;
    NPNFuncs = nullptr;
    ASSERT_TRUE(testfiles::removeTree(homeDir)) << homeDir;
  }
  unsigned long makeSocket(GtkWidget** toplevel) {
    *toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(*toplevel), kWidth, kHeight);
    GtkWidget* socket = gtk_socket_new();
    gtk_container_add(GTK_CONTAINER(*toplevel), socket);
    gtk_widget_show_all(*toplevel);
    pump(30);
    return gtk_socket_get_id(GTK_SOCKET(socket));
  }
  // NPP_SetWindow as the host calls it; returns what it printed.
  std::string setWindow(unsigned long socket, int width, int height) {
    ws = {};
    ws.type = NP_SETWINDOW;
    ws.display = display;
    window = {};
    window.window = reinterpret_cast<void*>(socket);
    window.width = static_cast<uint32_t>(width);
    window.height = static_cast<uint32_t>(height);
    window.ws_info = &ws;
    window.type = NPWindowTypeWindow;
    testing::internal::CaptureStdout();
    EXPECT_EQ(NPP_SetWindow(&npp, &window), NPERR_NO_ERROR);
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
  // Shows a window and lets the drawable take the plug's size.
  void startWindow() {
    std::string printed = setWindow(socketA, kWidth, kHeight);
    EXPECT_NE(printed.find("gtk_plug_new\n"), std::string::npos) << printed;
    ASSERT_TRUE(viewer->haveGL());
    pump(100);
    viewer->immediateRedrawGL(false, 0);
    pump(20);
  }
  void sceneReady() {
    viewer->downloading = false;
    viewer->projectMissing = false;
    viewer->notReady = false;
  }

  NPNetscapeFuncs table;
  NPPluginFuncs pluginFuncs = {};
  NPP_t npp;
  NPWindow window;
  NPSetWindowCallbackStruct ws;
  Display* display = nullptr;
  GtkWidget* toplevelA = nullptr;
  GtkWidget* toplevelB = nullptr;
  unsigned long socketA = 0, socketB = 0;
  VekPluginInstance* viewer = nullptr;
  std::string homeDir;
};

TEST_F(PlugWindow, SetWindowMakesPlugAndDirectContext) {
  startWindow();
  EXPECT_NE(viewer->glxContext, nullptr);
  EXPECT_TRUE(glXIsDirect(display, viewer->glxContext));
  ASSERT_NE(viewer->plugWidget, nullptr);
  EXPECT_TRUE(gtk_plug_get_embedded(GTK_PLUG(viewer->plugWidget)));
  EXPECT_EQ(viewer->controlWindow, GDK_WINDOW_XID(gtk_widget_get_window(viewer->plugWidget)));
  EXPECT_EQ(viewer->parentWindow(), socketA);
  EXPECT_NE(viewer->eventHandlerId, 0u);
  EXPECT_NE(viewer->visualInfo, nullptr);
}

TEST_F(PlugWindow, WaitingFramesAreGreyWithTheirTexts) {
  startWindow();
  struct Case {
    bool downloading, missing, notReady;
    bool text;
  } cases[] = {
      {true, false, false, true},   // "Loading data ..."
      {false, true, false, true},   // the missing-file text
      {false, false, true, false},  // grey only
  };
  for (const Case& c : cases) {
    viewer->downloading = c.downloading;
    viewer->projectMissing = c.missing;
    viewer->notReady = c.notReady;
    viewer->progressText = KivString("42%");
    swaps = 0;
    viewer->immediateRedrawGL(false, 0);
    ASSERT_EQ(swaps, 1);
    ASSERT_EQ(frameWidth, kWidth);
    Rgb corner = pixel(0, 0);
    EXPECT_EQ(corner.r, 204);
    EXPECT_EQ(corner.g, 204);
    EXPECT_EQ(corner.b, 204);
    EXPECT_EQ(darkPixels() > 0, c.text) << c.downloading << c.missing;
  }
  // The loading text is wider than the grey-only frame's nothing and
  // narrower than the missing-file text.
  viewer->downloading = true;
  viewer->immediateRedrawGL(false, 0);
  int loading = darkPixels();
  viewer->downloading = false;
  viewer->projectMissing = true;
  viewer->immediateRedrawGL(false, 0);
  EXPECT_GT(darkPixels(), loading);
}

// A slow stream shows how far it has come: every Write draws the grey
// frame with its progress text at once, each with the new percentage.
TEST_F(PlugWindow, EachWriteOfAStreamDrawsItsProgressAtOnce) {
  startWindow();
  NPStream stream = {};
  stream.url = "file:///x/slow.pdb";
  stream.end = 3000;
  uint16_t type = 0;
  char mime[] = "application/x-orvanta-vkb";
  ASSERT_EQ(pluginFuncs.newstream(&npp, mime, &stream, 0, &type), NPERR_NO_ERROR);
  ASSERT_TRUE(viewer->downloading);
  pump(20);
  const std::string chunk(1000, 'x');
  const char* texts[] = {"0%", "34%", "67%"};
  std::vector<unsigned char> before;
  for (int k = 0; k < 3; k++) {
    swaps = 0;
    ASSERT_EQ(pluginFuncs.write(&npp, &stream, k * 1000, 1000, const_cast<char*>(chunk.data())), 1000);
    EXPECT_EQ(swaps, 1) << texts[k];
    EXPECT_EQ(std::string(viewer->progressText.c_str()), texts[k]);
    ASSERT_EQ(frameWidth, kWidth);
    Rgb corner = pixel(0, 0);
    EXPECT_EQ(corner.r, 204);
    EXPECT_GT(darkPixels(), 0) << texts[k];
    if (k > 0) {
      EXPECT_NE(lastFrame, before) << texts[k] << ": the frame kept the old text";
    }
    before = lastFrame;
  }
  EXPECT_EQ(pluginFuncs.destroystream(&npp, &stream, NPRES_USER_BREAK), NPERR_NO_ERROR);
}

TEST_F(PlugWindow, SceneFrameIsTheBackgroundColour) {
  startWindow();
  sceneReady();
  swaps = 0;
  viewer->immediateRedrawGL(false, 0);
  ASSERT_EQ(swaps, 1);
  for (int y : {0, kHeight / 2, kHeight - 1}) {
    Rgb c = pixel(kWidth / 3, y);
    EXPECT_EQ(c.r, 51);
    EXPECT_EQ(c.g, 102);
    EXPECT_EQ(c.b, 153);
  }
}

TEST_F(PlugWindow, RequestsMergeIntoOneRedrawAfterTheLast) {
  startWindow();
  sceneReady();
  swaps = 0;
  gint64 last = 0;
  for (int i = 0; i < 10; i++) {
    viewer->redrawGL(false, 0);
    last = g_get_monotonic_time();
    pump(10);
  }
  EXPECT_NE(viewer->redrawTimer, 0u);
  // Nothing before 200 ms after the last request.
  while (g_get_monotonic_time() - last < 100 * 1000) pump(5);
  EXPECT_EQ(swaps, 0);
  while (g_get_monotonic_time() - last < 400 * 1000) pump(5);
  EXPECT_EQ(swaps, 1);
  EXPECT_EQ(viewer->redrawTimer, 0u);
  // updateView asks for a redraw the same way.
  viewer->updateView();
  pump(300);
  EXPECT_EQ(swaps, 2);
}

TEST_F(PlugWindow, RockingTicksRedrawAndStop) {
  startWindow();
  sceneReady();
  viewer->viewDirty = false;
  viewer->shell->rocking = 1;
  viewer->updateTimer();
  ASSERT_NE(viewer->rockTimer, 0u);
  swaps = 0;
  // Each tick steps the rocking at most every 20 ms of its clock; a loaded
  // machine draws fewer frames in a given time, so wait up to 3 s for five.
  for (int waited = 0; waited < 3000 && swaps < 5; waited += 100) pump(100);
  EXPECT_GE(swaps, 5);

  // A tick while the lock is open on this thread's stack is skipped.
  viewer->lock(true);
  swaps = 0;
  pump(100);
  EXPECT_EQ(swaps, 0);
  viewer->unlock(true);
  pump(50);
  EXPECT_GT(swaps, 0);

  // Rocking off: the next tick removes the timer.
  viewer->shell->rocking = 0;
  pump(50);
  EXPECT_EQ(viewer->rockTimer, 0u);
  swaps = 0;
  pump(100);
  EXPECT_EQ(swaps, 0);
}

// Stack play handed to the background (display stack exit) runs on the
// same tick, and its end removes the timer.
TEST_F(PlugWindow, StackPlayTicksRedrawAndStop) {
  startWindow();
  sceneReady();
  viewer->viewDirty = false;
  viewer->shell->rocking = 0;
  viewer->shell->ext->stackPlayOn = 1;
  viewer->updateTimer();
  ASSERT_NE(viewer->rockTimer, 0u);
  swaps = 0;
  for (int waited = 0; waited < 3000 && swaps < 5; waited += 100) pump(100);
  EXPECT_GE(swaps, 5);
  viewer->shell->ext->stackPlayOn = 0;
  pump(50);
  EXPECT_EQ(viewer->rockTimer, 0u);
  swaps = 0;
  pump(100);
  EXPECT_EQ(swaps, 0);
}

TEST_F(PlugWindow, SameWindowResizesAndNewWindowRebuilds) {
  startWindow();
  GLXContext context = viewer->glxContext;
  GtkWidget* plug = viewer->plugWidget;
  std::string printed = setWindow(socketA, 200, 150);
  EXPECT_NE(printed.find("gtk_window_resize 200 150\n"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("gtk_plug_new"), std::string::npos);
  EXPECT_EQ(viewer->glxContext, context);
  EXPECT_EQ(viewer->plugWidget, plug);
  viewer->lock(true);
  EXPECT_EQ(sh->ext->currentWindow->width, 200);
  EXPECT_EQ(sh->ext->currentWindow->height, 150);
  viewer->unlock(true);
  EXPECT_EQ(viewer->windowWidth, 200);

  // A null handle changes nothing.
  printed = setWindow(0, 100, 100);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(viewer->plugWidget, plug);
  EXPECT_EQ(viewer->parentWindow(), socketA);

  bool oldPlugDestroyed = false;
  g_signal_connect(plug, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer flag) {
                     *static_cast<bool*>(flag) = true;
                   }),
                   &oldPlugDestroyed);
  const auto oldControl = viewer->controlWindow;
  printed = setWindow(socketB, kWidth, kHeight);
  EXPECT_NE(printed.find("gtk_plug_new\n"), std::string::npos) << printed;
  EXPECT_TRUE(oldPlugDestroyed);
  // The new plug may take the freed plug's address: its X window tells
  // them apart.
  EXPECT_NE(viewer->controlWindow, oldControl);
  EXPECT_EQ(viewer->parentWindow(), socketB);
  EXPECT_TRUE(viewer->haveGL());
}

}  // namespace plugwindow_gui_test
