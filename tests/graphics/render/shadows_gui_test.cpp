// The shadowed, accent and faded frames in a real GL context: a direct GLX
// context on a plain X window of the test's server, with destination alpha
// or without, as the shell's main window. A lit floor with a square above
// it, lit from the side, shows the square's shadow on the floor where the
// plain frame has none; the same frame without alpha bits is the plain
// one; a flat floor seen along the light and the light from straight
// behind show the lit pass; a failed allocation draws the plain frame.
// The accent pass multiplies into the frame; the faded frame moves every
// pixel toward the background.
// gtest before Xlib: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include "tests/engine/testshell.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "graphics/render/frame.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/lights.h"
#include "graphics/render/scene.h"
#include "graphics/render/shadows.h"

namespace shadows_gui_test {

const char kColors[] = "color sky #336699\ncolor white #ffffff\ncolor grey #808080\nbackground sky\n";
const int kWidth = 320, kHeight = 240;
const float kFloor = 1, kOccluder = -1;  // eye-space depths (larger is farther)

struct Rgb {
  int r, g, b;
};
bool near(const Rgb& a, const Rgb& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
std::ostream& operator<<(std::ostream& o, const Rgb& p) { return o << p.r << "," << p.g << "," << p.b; }

// A picture, bottom row first.
struct Frame {
  int W = 0, H = 0;
  std::vector<unsigned char> rgb;
  Rgb at(int x, int y) const {
    const unsigned char* q = &rgb[(static_cast<size_t>(y) * W + x) * 3];
    return {q[0], q[1], q[2]};
  }
};

// The back buffer.
Frame back(int W, int H) {
  Frame f;
  f.W = W, f.H = H;
  f.rgb.resize(static_cast<size_t>(W) * H * 3);
  glFinish();
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, f.rgb.data());
  return f;
}

double* realArray(const char* name) {
  auto* r = static_cast<S_VADBAY*>(settingRecord(name, WD_RARRAY));
  return r ? r->pt : nullptr;
}

// Pixel (x, y) of the window of width W: eye-space x, y under the
// projection of the scene below.
const double kP0 = 0.4, kP5 = 0.4 * kWidth / kHeight, kP10 = 0.4;
int column(double x) { return static_cast<int>((kP0 * x + 1) * kWidth / 2); }
int row(double y) { return static_cast<int>((kP5 * y + 1) * kHeight / 2); }

class ShadowsTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no display";
    // The palette as given, without the display's gamma.
    if (auto* gamma = static_cast<S_VADB*>(settingRecord("displayGamma", WD_REAL))) gamma->value = 1;
    krTextOverride(kColors);
    rd_krcd(0);
    krTextOverride(nullptr);
    ASSERT_GT(nkr, 0);
  }
  void TearDown() override {
    close();
    if (display) XCloseDisplay(display);
    nkr = 0;
    ShellOutputTest::TearDown();
  }

  // A double-buffered RGBA visual with a depth buffer, with destination
  // alpha or with none.
  XVisualInfo* visual(bool alpha) {
    XVisualInfo want{};
    want.screen = DefaultScreen(display);
    int n = 0;
    XVisualInfo* all = XGetVisualInfo(display, VisualScreenMask, &want, &n);
    XVisualInfo* found = nullptr;
    for (int i = 0; i < n && !found; i++) {
      int rgba = 0, dbl = 0, depth = 0, a = 0, red = 0;
      glXGetConfig(display, &all[i], GLX_RGBA, &rgba);
      glXGetConfig(display, &all[i], GLX_DOUBLEBUFFER, &dbl);
      glXGetConfig(display, &all[i], GLX_DEPTH_SIZE, &depth);
      glXGetConfig(display, &all[i], GLX_ALPHA_SIZE, &a);
      glXGetConfig(display, &all[i], GLX_RED_SIZE, &red);
      if (rgba && dbl && depth >= 16 && red == 8 && (alpha ? a >= 8 : a == 0)) {
        found = static_cast<XVisualInfo*>(malloc(sizeof(XVisualInfo)));
        *found = all[i];
      }
    }
    if (all) XFree(all);
    return found;
  }

  // A mapped W x H window as the shell's main window, its context current
  // and the GL state set up on it.
  void open(bool alpha, int W = kWidth, int H = kHeight) {
    close();
    XVisualInfo* v = visual(alpha);
    ASSERT_NE(v, nullptr) << (alpha ? "no visual with alpha" : "no visual without alpha");
    XSetWindowAttributes wa{};
    wa.colormap = XCreateColormap(display, RootWindow(display, v->screen), v->visual, AllocNone);
    window = XCreateWindow(display, RootWindow(display, v->screen), 0, 0, W, H, 0, v->depth, InputOutput,
                           v->visual, CWColormap, &wa);
    colormap = wa.colormap;
    context = glXCreateContext(display, v, nullptr, True);
    free(v);
    ASSERT_NE(context, nullptr);
    XMapWindow(display, window);
    XSync(display, False);
    ASSERT_TRUE(glXMakeCurrent(display, window, context));
    GLint bits = -1;
    glGetIntegerv(GL_ALPHA_BITS, &bits);
    ASSERT_EQ(bits != 0, alpha);
    GF_WINDOW* w = &sh->ext->mainWindow;
    memset(w, 0, sizeof *w);
    w->display = display;
    w->screen = DefaultScreen(display);
    w->window = window;
    w->context = context;
    w->width = W;
    w->height = H;
    sh->ext->currentWindow = w;
    sh->ext->windowExists = 1;
    width = W, height = H;
    glViewport(0, 0, W, H);
    initGL();
    sh->graphicsActive = 1;
  }
  void close() {
    if (!window) return;
    if (sh && sh->ext) {
      memset(&sh->ext->mainWindow, 0, sizeof sh->ext->mainWindow);
      sh->ext->windowExists = 0;
      sh->graphicsActive = 0;
    }
    glXMakeCurrent(display, 0, nullptr);
    glXDestroyContext(display, context);
    XDestroyWindow(display, window);
    XFreeColormap(display, colormap);
    window = 0;
    context = nullptr;
  }

  // The light from (x, y, z); shininess 0.5, ambient 0.2, diffuse 0.7, no
  // specular or emission.
  void light(double x, double y, double z) {
    double* p = realArray("GRAPHICS.lightPosition");
    ASSERT_NE(p, nullptr);
    p[0] = x, p[1] = y, p[2] = z;
    double* l = realArray("GRAPHICS.light");
    ASSERT_NE(l, nullptr);
    const double values[13] = {0.5, 0.2, 0.2, 0.2, 0.7, 0.7, 0.7, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 13; i++) l[i] = values[i];
    vkSetLight(nullptr, -1);
  }

  // List 10106, which the lit solid pass calls: a floor of that grey at depth
  // kFloor and, when asked, a square at kOccluder that casts a shadow on it;
  // both face the viewer. Identity modelview, the projection kP0, kP5, kP10,
  // no fog or smoothing.
  void scene(bool occluder, float grey = 1) {
    glNewList(10106, GL_COMPILE);
    const float colour[4] = {grey, grey, grey, 1}, black[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glNormal3f(0, 0, 1);
    glBegin(GL_QUADS);
    glVertex3f(-1.6f, -1.6f, kFloor);
    glVertex3f(1.8f, -1.6f, kFloor);
    glVertex3f(1.8f, 1.6f, kFloor);
    glVertex3f(-1.6f, 1.6f, kFloor);
    if (occluder) {
      glVertex3f(-1.2f, -0.5f, kOccluder);
      glVertex3f(-0.2f, -0.5f, kOccluder);
      glVertex3f(-0.2f, 0.5f, kOccluder);
      glVertex3f(-1.2f, 0.5f, kOccluder);
    }
    glEnd();
    glEndList();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScaled(kP0, kP5, kP10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    vkFog(0);
    glDisable(GL_FOG);
    setSettingLogical("l_antiAlias", 0);
  }

  // One frame drawn by draw into the cleared back buffer.
  template <class F>
  Frame frame(F draw) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    draw();
    return back(width, height);
  }
  Frame plain() {
    return frame([] { vkRender(GF_FULL_RENDER, 0); });
  }
  Frame shadowed() {
    return frame([] { vkRenderShadowed(GF_FULL_RENDER, 0); });
  }
  // The colour pass under the dim shadow light alone.
  Frame dim() {
    return frame([] {
      glDisable(GL_LIGHT0);
      glEnable(GL_LIGHT1);
      vkRender(GF_FULL_RENDER, 1);
      glDisable(GL_LIGHT1);
      glEnable(GL_LIGHT0);
    });
  }

  // What the window shows after a swap, bottom row first.
  Frame onScreen() {
    glXWaitGL();
    XSync(display, False);
    Frame f;
    f.W = width, f.H = height;
    f.rgb.resize(static_cast<size_t>(width) * height * 3);
    XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) {
      ADD_FAILURE() << "no image of the window";
      return f;
    }
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++) {
        unsigned long p = XGetPixel(image, x, height - 1 - y);
        unsigned char* q = &f.rgb[(static_cast<size_t>(y) * width + x) * 3];
        q[0] = (p >> 16) & 0xff, q[1] = (p >> 8) & 0xff, q[2] = p & 0xff;
      }
    XDestroyImage(image);
    return f;
  }

  Display* display = nullptr;
  Window window = 0;
  Colormap colormap = 0;
  GLXContext context = nullptr;
  int width = 0, height = 0;
};

const Rgb kSky = {51, 102, 153};

struct Place {
  double x, y;
  const char* what;
};

// The light from the left and in front (x = 0.5 of z = 1) throws the
// square's shadow 1 unit to the right on the floor 2 units behind it.
TEST_F(ShadowsTest, ShadowFallsOnTheFloorBehindTheSquare) {
  open(true);
  light(0.5, 0, 1);
  scene(true);
  const Frame lit = plain(), dimmed = dim(), shadows = shadowed();
  const Place inShadow[] = {{0.3, 0, "shadow's middle"}, {0.6, 0.3, "shadow near its corner"}};
  const Place inLight[] = {{-1.4, 0, "floor left of the square"}, {1.4, 0, "floor right of the shadow"},
                           {0.3, 1.0, "floor above the shadow"},  {-0.7, 0, "the square"}};
  for (const Place& p : inShadow) {
    const int x = column(p.x), y = row(p.y);
    EXPECT_TRUE(near(shadows.at(x, y), dimmed.at(x, y), 2))
        << p.what << ": " << shadows.at(x, y) << " against the dim pass " << dimmed.at(x, y);
    EXPECT_GT(lit.at(x, y).r, dimmed.at(x, y).r + 60) << p.what << ": the plain frame is lit there";
  }
  for (const Place& p : inLight) {
    const int x = column(p.x), y = row(p.y);
    EXPECT_TRUE(near(shadows.at(x, y), lit.at(x, y), 2))
        << p.what << ": " << shadows.at(x, y) << " against the plain frame " << lit.at(x, y);
  }
  EXPECT_TRUE(near(shadows.at(3, 3), kSky, 0)) << "background " << shadows.at(3, 3);
  // The frame leaves blending off and the alpha reset to the clear value.
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
  GLint func = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &func);
  EXPECT_EQ(func, GL_LESS);
  EXPECT_EQ(gfShadowBufferPixels(), static_cast<size_t>(kWidth * kHeight));
}

// vkShadows through the frame entry: the shadowed frame with alpha bits,
// the plain frame without.
TEST_F(ShadowsTest, FrameEntryShadowsOnlyWithAlphaBits) {
  const Place shadow = {0.3, 0, "shadow"};
  for (bool alpha : {true, false}) {
    open(alpha);
    light(0.5, 0, 1);
    scene(true);
    const Frame lit = plain();
    vkShadows(1);
    const Frame entry = frame([] { vkRenderScene(1, 0, 0); });
    vkShadows(0);
    const int x = column(shadow.x), y = row(shadow.y);
    if (alpha) {
      EXPECT_LT(entry.at(x, y).r, lit.at(x, y).r - 60) << "with alpha: " << entry.at(x, y);
    } else {
      EXPECT_EQ(entry.rgb, lit.rgb) << "without alpha bits the frame is the plain frame";
    }
  }
}

// Seen straight along the light a flat floor has no creases and no
// shadow: the shadowed frame is the plain one wherever the floor is
// (its edge pixels aside, where the weights rise).
TEST_F(ShadowsTest, FlatSceneAlongTheLightShowsTheLitPass) {
  open(true);
  light(0, 0, 1);
  scene(false);
  const Frame lit = plain(), shadows = shadowed();
  int differ = 0, compared = 0;
  for (int y = row(-1.5); y <= row(1.5); y++)
    for (int x = column(-1.5); x <= column(1.7); x++, compared++)
      if (!near(shadows.at(x, y), lit.at(x, y), 2)) differ++;
  EXPECT_GT(compared, 20000);
  EXPECT_EQ(differ, 0);
}

// The light from straight behind (0, 0, -1) has no rotation of its own:
// moved off that direction it still draws a depth map (the floor's back
// seen from the light) and a frame like the plain one, whose surfaces the
// light does not reach in either pass.
TEST_F(ShadowsTest, LightFromBehindDrawsAMesh) {
  open(true);
  light(0, 0, -1);
  scene(true);
  const Frame lit = plain();
  setSettingLogical("l_bug", 1);
  testshell::drain(out);
  const Frame shadows = shadowed();
  setSettingLogical("l_bug", 0);
  const std::string said = testshell::drain(out);
  int lines = -1;
  ASSERT_EQ(std::sscanf(said.c_str(), " %d lines", &lines), 1) << said;
  EXPECT_GT(lines, 50000) << said;
  EXPECT_NE(said.find(" dots"), std::string::npos) << said;
  int differ = 0;
  for (int y = 0; y < kHeight; y += 3)
    for (int x = 0; x < kWidth; x += 3)
      if (!near(shadows.at(x, y), lit.at(x, y), 2)) differ++;
  EXPECT_EQ(differ, 0);
}

// A failed allocation of the shadow buffers: the shell's message, the
// plain frame, no buffers held; the next frame tries again.
TEST_F(ShadowsTest, BufferFailureDrawsThePlainFrame) {
  const int W = 200, H = 150;  // a pixel count no other test holds
  open(true, W, H);
  light(0.5, 0, 1);
  scene(true);
  const Frame lit = plain();
  vkAllocFailAfter(3);
  Frame got;
  const std::string errors = testshell::errorsOf([&] { got = shadowed(); });
  vkAllocFailAfter(0);
  const std::string message = errors + testshell::drain(err);
  EXPECT_NE(message.find("*** NO MORE MEMORY, COMMAND FAILED *** while NNEW(float,90000)"), std::string::npos)
      << message;
  EXPECT_EQ(sh->noMemory, 1);
  EXPECT_EQ(gfShadowBufferPixels(), 0u);
  EXPECT_EQ(got.rgb, lit.rgb);
  const Frame again = shadowed();
  EXPECT_EQ(gfShadowBufferPixels(), static_cast<size_t>(W * H));
  EXPECT_NE(again.rgb, lit.rgb);
}

// The accent pass multiplies the scene by its accent light, which comes
// from the viewer: on a grey 0.8 facing the viewer, by 0.8; no pixel gets
// brighter, the background stays; the shininess setting is back
// afterwards, the pass itself ran with 0.1.
TEST_F(ShadowsTest, AccentPassMultipliesIntoTheFrame) {
  open(true);
  light(0.5, 0, 1);
  scene(true, 0.8f);
  double* l = realArray("GRAPHICS.light");
  l[0] = 0.7;
  const Frame before = plain();
  const Frame after = frame([] {
    vkRender(GF_FULL_RENDER, 0);
    vkRenderAccent(0);
  });
  int brighter = 0;
  for (size_t i = 0; i < before.rgb.size(); i++)
    if (after.rgb[i] > before.rgb[i]) brighter++;
  EXPECT_EQ(brighter, 0);
  for (const Place& p : {Place{1.4, 0, "floor"}, Place{-0.7, 0, "square"}}) {
    const Rgb a = after.at(column(p.x), row(p.y)), b = before.at(column(p.x), row(p.y));
    const Rgb want = {static_cast<int>(b.r * 0.8), static_cast<int>(b.g * 0.8), static_cast<int>(b.b * 0.8)};
    EXPECT_TRUE(near(a, want, 2)) << p.what << ": " << a << " over " << b;
  }
  EXPECT_TRUE(near(after.at(3, 3), kSky, 0)) << after.at(3, 3);
  EXPECT_DOUBLE_EQ(realArray("GRAPHICS.light")[0], 0.7);
  float shininess = 0;
  glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
  EXPECT_NEAR(shininess, 128 * 0.1 * 0.1, 1e-4);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT4));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  GLint func = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &func);
  EXPECT_EQ(func, GL_LESS);
}

// The faded frame, shown by its swap: trunc(p f + background (1 - f)),
// the fraction taken into 0..1.
TEST_F(ShadowsTest, FadeMovesEveryPixelTowardTheBackground) {
  open(false);
  light(0.5, 0, 1);
  scene(true);
  const Frame lit = plain();
  const int sky[3] = {kSky.r, kSky.g, kSky.b};
  struct Case {
    float f;    // as asked
    float use;  // as applied
  } cases[] = {{1, 1}, {0, 0}, {0.5f, 0.5f}, {0.25f, 0.25f}, {-1, 0}, {3, 1}};
  for (const Case& c : cases) {
    // Label lists leave the raster position anywhere: the picture goes back
    // at the corner all the same.
    glRasterPos2f(0.5f, 0.5f);
    vkFade(c.f);
    const Frame shown = onScreen();
    size_t wrong = 0, first = 0;
    for (size_t i = 0; i < lit.rgb.size(); i++) {
      const int want = static_cast<int>(lit.rgb[i] * c.use + sky[i % 3] * (1 - c.use));
      if (shown.rgb[i] != want && !wrong++) first = i;
    }
    EXPECT_EQ(wrong, 0u) << "fraction " << c.f << ": first at byte " << first << " shows "
                         << int(shown.rgb[first]) << " of " << int(lit.rgb[first]);
  }
  // Without memory for the picture: the shell's message, and the window
  // keeps what it showed.
  const Frame before = onScreen();
  vkAllocFailAfter(1);
  const std::string errors = testshell::errorsOf([] { vkFade(0.5f); });
  vkAllocFailAfter(0);
  const std::string message = errors + testshell::drain(err);
  EXPECT_NE(message.find("*** NO MORE MEMORY, COMMAND FAILED *** while NNEW(uchar,230400)"), std::string::npos)
      << message;
  EXPECT_EQ(onScreen().rgb, before.rgb);
}

}  // namespace shadows_gui_test
