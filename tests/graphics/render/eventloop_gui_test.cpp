// The event loop on a real window: X events put on the display's queue
// and polled as the engine polls a window of its own (exposures merged
// into one redraw, the motion threshold, keys, wheel buttons, resizes, the
// delete-window message), and the single turn of the toolkit's loop for
// the plug. Redraws are counted by the host's context hook that the
// hosted redraw asks once per frame (frame_gui_test.cpp defines it).
#include "graphics/render/eventloop.h"

#include <gtest/gtest.h>

#include "tests/graphics/render/glfixture.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <vector>

#include "engine/shell/interp/interp_pending.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/rotate.h"

namespace frame_gui_test {
extern int switches;
}

namespace eventloop_gui_test {

using glfixture::GlTest;

class EventLoopTest : public GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    setSettingLogical("GRAPHICS.l_redraw", 1);
    w = &sh->ext->mainWindow;
    d = w->display;
    glfixture::pump(20);
    XSync(d, False);
  }
  void TearDown() override {
    if (w) w->widget = plug;
    if (sh) sh->hostedGraphics = 0;
    GlTest::TearDown();
  }
  // The window as the engine's own: no toolkit takes its events.
  void own() { w->widget = nullptr; }
  XEvent event(int type) {
    XEvent e = {};
    e.type = type;
    e.xany.display = d;
    e.xany.window = w->window;
    return e;
  }
  void queue(XEvent e) { XPutBackEvent(d, &e); }
  // Events put back are taken last in, first out: queue(a, b) handles a
  // first.
  void queue(const std::vector<XEvent>& events) {
    for (auto e = events.rbegin(); e != events.rend(); ++e) queue(*e);
  }
  XEvent motion(int x, int y) {
    XEvent e = event(MotionNotify);
    e.xmotion.x = x;
    e.xmotion.y = y;
    return e;
  }
  XEvent key(KeySym sym, unsigned state = 0) {
    XEvent e = event(KeyPress);
    e.xkey.keycode = XKeysymToKeycode(d, sym);
    e.xkey.state = state;
    e.xkey.x = 5;
    e.xkey.y = 5;
    return e;
  }
  XEvent button(unsigned which) {
    XEvent e = event(ButtonPress);
    e.xbutton.button = which;
    e.xbutton.x = 160;
    e.xbutton.y = 120;
    return e;
  }
  // Frames drawn while f runs.
  template <class F>
  int redraws(F f) {
    sh->hostedGraphics = 1;
    frame_gui_test::switches = 0;
    f();
    sh->hostedGraphics = 0;
    return frame_gui_test::switches;
  }
  GF_WINDOW* w = nullptr;
  Display* d = nullptr;
};

TEST_F(EventLoopTest, QueuedExposuresRedrawOnce) {
  own();
  struct Case {
    const char* what;
    int exposures;
    bool withMotion;
    int frames;
  } cases[] = {
      {"none", 0, false, 0},
      {"one", 1, false, 1},
      {"two queued", 2, false, 1},
      {"three with a motion between", 3, true, 1},
  };
  for (const Case& c : cases) {
    std::vector<XEvent> events;
    for (int i = 0; i < c.exposures; i++) {
      events.push_back(event(Expose));
      if (c.withMotion && i == 0) events.push_back(motion(0, 0));
    }
    queue(events);
    int answer = -1;
    EXPECT_EQ(redraws([&] { answer = rdgfll(); }), c.frames) << c.what;
    EXPECT_EQ(answer, c.frames) << c.what;
    EXPECT_EQ(XEventsQueued(d, QueuedAlready), 0) << c.what;
  }
}

TEST_F(EventLoopTest, MotionBeyondSixPixelsCallsTheHandler) {
  setPreference("GRAPHICS.mode", 0);
  struct Case {
    int dx, dy;
    bool called;
  } cases[] = {
      {3, 3, false}, {4, 3, true}, {-4, -3, true}, {0, 6, false}, {0, 7, true}, {-6, 0, false},
  };
  for (const Case& c : cases) {
    // Two moves far apart leave the last position at (100, 100).
    queue({motion(10, 10), motion(100, 100)});
    vkGetEvent();
    sh->ext->cursor = 28;  // no action's cursor: the handler changes it
    queue(motion(100 + c.dx, 100 + c.dy));
    EXPECT_FALSE(vkGetEvent());
    EXPECT_EQ(lastEventType, 6);
    EXPECT_EQ(sh->ext->cursor != 28, c.called) << c.dx << " " << c.dy;
  }
}

TEST_F(EventLoopTest, ReturnAndEscape) {
  struct Case {
    const char* what;
    KeySym sym;
    bool rocking;
    bool redraw, ended, interrupted;
  } cases[] = {
      {"Return", XK_Return, false, false, true, false},
      {"Return while rocking", XK_Return, true, false, true, false},
      {"Escape", XK_Escape, false, true, false, false},
      {"Escape while rocking", XK_Escape, true, false, false, true},
  };
  for (const Case& c : cases) {
    sh->graphicsEvent = 0;
    sh->interruptRequest = 0;
    sh->rocking = c.rocking;
    sh->ext->stackPlayOn = c.rocking;
    queue(key(c.sym));
    EXPECT_EQ(vkGetEvent(), c.redraw) << c.what;
    EXPECT_EQ(lastEventType, 2) << c.what;
    EXPECT_EQ(sh->graphicsEvent != 0, c.ended) << c.what;
    EXPECT_EQ(sh->interruptRequest != 0, c.interrupted) << c.what;
    if (c.sym == XK_Escape) {
      EXPECT_EQ(sh->rocking, 0) << c.what;
      EXPECT_EQ(sh->ext->stackPlayOn, 0) << c.what;
    }
  }
  sh->interruptRequest = 0;
  sh->graphicsEvent = 0;
}

TEST_F(EventLoopTest, WheelButtonsAndCommaAndPeriodZoomOneStep) {
  struct Case {
    const char* what;
    XEvent e;
    bool out;
  } cases[] = {
      {"button 4", button(4), true},  {"button 6", button(6), true},  {"button 5", button(5), false},
      {"button 7", button(7), false}, {"period", key(XK_period), true}, {"comma", key(XK_comma), false},
  };
  for (const Case& c : cases) {
    loadView(1.0);
    if (c.out)
      vkZoomOut(0, 0);
    else
      vkZoomIn(0, 0);
    const double expected = matrix(GL_PROJECTION_MATRIX)[0];
    loadView(1.0);
    // The key is not held: one step for the press, and the event behind
    // it stays queued.
    queue(c.e);
    EXPECT_TRUE(vkGetEvent()) << c.what;
    EXPECT_DOUBLE_EQ(matrix(GL_PROJECTION_MATRIX)[0], expected) << c.what;
    EXPECT_NE(expected, 1.0);
  }
  loadView(1.0);
  queue({key(XK_comma), motion(0, 0)});
  vkGetEvent();
  EXPECT_EQ(lastEventType, 6);
}

TEST_F(EventLoopTest, GeometryAndScaledResize) {
  w->width = w->height = 1;
  ASSERT_EQ(wwXYWHupdate(), 1);
  EXPECT_EQ(w->width, glfixture::kWidth);
  EXPECT_EQ(w->height, glfixture::kHeight);
  int x = -1, y = -1;
  ASSERT_EQ(gfTranslateCoordinates(3, 4, &x, &y), 1);
  EXPECT_EQ(x, 3);  // the plug fills its socket
  EXPECT_EQ(y, 4);
  loadView(1.0);
  EXPECT_EQ(vkResizeXY(300, 200, 0, 0, 0, 2.0, 0.5), 1);
  const std::vector<double> P = matrix(GL_PROJECTION_MATRIX);
  EXPECT_DOUBLE_EQ(P[0], 2.0);
  EXPECT_DOUBLE_EQ(P[5], 0.5);
  EXPECT_DOUBLE_EQ(P[10], 1.0);
  EXPECT_FLOAT_EQ(sh->ext->minSide, 200);
}

TEST_F(EventLoopTest, ConfigureResizesAndMappingFollowsTheWindow) {
  XEvent e = event(ConfigureNotify);
  e.xconfigure.window = w->window;
  e.xconfigure.width = 200;
  e.xconfigure.height = 100;
  queue(e);
  EXPECT_FALSE(vkGetEvent());
  EXPECT_EQ(lastEventType, 22);
  EXPECT_EQ(w->width, 200);
  EXPECT_EQ(w->height, 100);
  EXPECT_FLOAT_EQ(sh->ext->minSide, 100);
  // Another window's configuration changes nothing.
  e.xconfigure.window = w->parent;
  e.xconfigure.width = 50;
  queue(e);
  vkGetEvent();
  EXPECT_EQ(w->width, 200);
  XEvent unmap = event(UnmapNotify);
  unmap.xunmap.window = w->window;
  queue(unmap);
  vkGetEvent();
  EXPECT_EQ(lastEventType, 18);
  EXPECT_EQ(gfWindowMapped, 0);
  XEvent map = event(MapNotify);
  map.xmap.window = w->window;
  queue(map);
  vkGetEvent();
  EXPECT_EQ(lastEventType, 19);
  EXPECT_EQ(gfWindowMapped, 1);
}

TEST_F(EventLoopTest, DeleteWindowMessageUndisplaysAndCloses) {
  std::vector<S_AT*> a = atoms(2);
  XEvent e = event(ClientMessage);
  e.xclient.format = 32;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  queue({e, event(Expose)});
  EXPECT_FALSE(vkGetEvent());
  EXPECT_EQ(lastEventType, 33);
  EXPECT_EQ(a[0]->dsw[0], 0u);
  EXPECT_EQ(a[1]->dsw[0], 0u);
  EXPECT_EQ(sh->graphicsActive, 0);
  EXPECT_EQ(w->context, nullptr);
}

// The plug's events are the toolkit's: it handles the window events it
// has pending, and nothing else of its loop runs (a timer waits); the
// engine takes none of them itself, and its context is current again.
int presses = 0, idles = 0;
gboolean countPress(GtkWidget*, GdkEventButton*, gpointer) {
  presses++;
  EXPECT_EQ(rdgfll(), 0);  // a handler that polls takes no second turn
  return TRUE;
}
gboolean countIdle(gpointer) {
  idles++;
  return TRUE;
}

TEST_F(EventLoopTest, HostedWindowLetsTheToolkitHandleItsEvents) {
  gtk_widget_add_events(plug, GDK_BUTTON_PRESS_MASK);
  const gulong handler = g_signal_connect(plug, "button-press-event", G_CALLBACK(countPress), nullptr);
  glfixture::pump(20);
  // Always ready, so added only now: the fixture's pumping would never end.
  const guint source = g_idle_add_full(G_PRIORITY_HIGH, countIdle, nullptr, nullptr);
  presses = idles = 0;
  lastEventType = 0;
  XEvent e = button(1);
  e.xbutton.window = GDK_WINDOW_XID(gtk_widget_get_window(plug));
  e.xbutton.root = DefaultRootWindow(d);  // the toolkit drops events of no screen
  e.xbutton.same_screen = True;
  queue(e);
  int answer = -1;
  EXPECT_EQ(redraws([&] { answer = rdgfll(); }), 0);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(idles, 0);
  EXPECT_EQ(lastEventType, 0);
  EXPECT_EQ(glXGetCurrentContext(), w->context);
  g_source_remove(source);
  g_signal_handler_disconnect(plug, handler);
}

}  // namespace eventloop_gui_test
