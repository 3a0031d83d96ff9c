// Stereo in a real GL window: set stereo on simple splits the drawing area
// in place (the window keeps its place and size whatever the screen) and
// shows the scene in both halves, off gives back one view and the exact
// projection; up-and-down stereo is refused; the site windows are
// defined only before the window opens and never for page input, and the
// repeat family keeps to its results without, and re-entered within, a
// repeat.
#include "graphics/render/stereo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/engine/testshell.h"
#include "tests/graphics/render/glfixture.h"
#include "tests/graphics/render/glviewer.h"

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/util/vkalloc.h"
#include "graphics/render/pick.h"
#include "graphics/render/redraw.h"
#include "graphics/render/setview.h"  // viewWidth

namespace stereo_gui_test {

using glviewer::Rgb;
using glviewer::ViewerTest;

// Runs a command line; its error messages.
std::string run(const char* text) {
  EXPECT_EQ(oecmbf(msncpy(text, -1), 0), 1);
  return testshell::errorsOf([] { vkEnterLoop(0); });
}

std::vector<double> matrix(GLenum which) {
  std::vector<double> m(16);
  glGetDoublev(which, m.data());
  return m;
}

std::vector<int> viewport() {
  std::vector<int> v(4);
  glGetIntegerv(GL_VIEWPORT, v.data());
  return v;
}

bool same(Rgb p, int r, int g, int b) {
  return std::abs(p.r - r) <= 2 && std::abs(p.g - g) <= 2 && std::abs(p.b - b) <= 2;
}

class StereoTest : public ViewerTest {
protected:
  void SetUp() override {
    ViewerTest::SetUp();
    if (HasFatalFailure()) return;
    savedMode = stereoMode;
    savedScreen = screen_width;
  }
  void TearDown() override {
    vxSbsStereo = vxHdwStereo = 0;
    LeftWindowWidth = LeftWindowHeight = 0;
    stereoMode = savedMode;
    screen_width = savedScreen;
    ViewerTest::TearDown();
  }
  GF_WINDOW* record() { return sh->ext->currentWindow; }
  int savedMode = 0, savedScreen = 0;
};

// The window of each case on a 1280-pixel screen: a desktop window would
// grow to the left (500) or move to x 8 and widen to 1264 (700); the
// viewer's drawing area stays where it is and is split in two, each view
// half its width, the projection's y row halved and its x row kept.
TEST_F(StereoTest, SideBySideSplitsTheAreaInPlace) {
  struct Case {
    int x, width, height;
  } cases[] = {{600, 500, 400}, {300, 700, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    screen_width = 1280;
    GF_WINDOW* w = record();
    const int oldW = w->width, oldH = w->height;
    w->x = c.x;
    w->width = c.width;
    w->height = c.height;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScaled(0.5, 0.8, 0.25);
    glMatrixMode(GL_MODELVIEW);
    const std::vector<double> P = matrix(GL_PROJECTION_MATRIX);

    ASSERT_EQ(run("set stereo on simple\n"), "");
    EXPECT_EQ(vxSbsStereo, 1);
    EXPECT_EQ(vxHdwStereo, 0);
    EXPECT_EQ(w->x, c.x);
    EXPECT_EQ(w->width, c.width);
    EXPECT_EQ(w->height, c.height);
    EXPECT_EQ(LeftWindowWidth, c.width / 2);
    EXPECT_EQ(viewWidth(), c.width / 2);
    const std::vector<double> split = matrix(GL_PROJECTION_MATRIX);
    for (int j = 0; j < 4; j++) {
      EXPECT_DOUBLE_EQ(split[4 * j], P[4 * j]);
      EXPECT_DOUBLE_EQ(split[4 * j + 1], P[4 * j + 1] / 2);
    }
    // The redraw leaves the plain right view's viewport for the pickers.
    EXPECT_EQ(viewport(), (std::vector<int>{c.width / 2, 0, c.width - c.width / 2, c.height}));
    // A second on splits nothing further.
    ASSERT_EQ(run("set stereo on simple\n"), "");
    EXPECT_EQ(matrix(GL_PROJECTION_MATRIX), split);

    ASSERT_EQ(run("set stereo off simple\n"), "");
    EXPECT_EQ(vxSbsStereo, 0);
    EXPECT_EQ(LeftWindowWidth, 0);
    EXPECT_EQ(viewWidth(), c.width);
    EXPECT_EQ(w->x, c.x);
    EXPECT_EQ(w->width, c.width);
    EXPECT_EQ(matrix(GL_PROJECTION_MATRIX), P);
    EXPECT_EQ(viewport(), (std::vector<int>{0, 0, c.width, c.height}));
    w->width = oldW;
    w->height = oldH;
    glViewport(0, 0, oldW, oldH);
  }
}

// A red square in the middle: twice, one in each half, while side by side;
// once in the middle again after off.
TEST_F(StereoTest, SceneTwiceInTheHalvesThenOnce) {
  const int red[3] = {255, 0, 0};
  glviewer::squareScene(red, -0.3f, -0.3f, 0.3f, 0.3f, 0, 1);
  vkRedraw(1);
  ASSERT_TRUE(same(viewer->onScreen(160, 120), 255, 0, 0));
  ASSERT_EQ(run("set stereo on simple\n"), "");
  EXPECT_TRUE(same(viewer->onScreen(80, 120), 255, 0, 0));
  EXPECT_TRUE(same(viewer->onScreen(240, 120), 255, 0, 0));
  EXPECT_TRUE(same(viewer->onScreen(160, 120), 0x33, 0x66, 0x99));
  // Each view keeps the square's proportions: 48 of 160 pixels wide, 36
  // of 240 high (the y row halved).
  EXPECT_TRUE(same(viewer->onScreen(240, 120 + 30), 0x33, 0x66, 0x99));
  EXPECT_TRUE(same(viewer->onScreen(240, 120 + 15), 255, 0, 0));
  ASSERT_EQ(run("set stereo off simple\n"), "");
  EXPECT_TRUE(same(viewer->onScreen(160, 120), 255, 0, 0));
  EXPECT_TRUE(same(viewer->onScreen(80, 120), 0x33, 0x66, 0x99));
  EXPECT_TRUE(same(viewer->onScreen(240, 120), 0x33, 0x66, 0x99));
  EXPECT_TRUE(same(viewer->onScreen(160, 120 + 30), 255, 0, 0));
}

// The forms of set stereo, each from side-by-side stereo on: the mode of
// hardware stereo decides whether it can start.
TEST_F(StereoTest, SetStereoForms) {
  struct Case {
    const char* text;
    int mode;
    int sbs, hdw;
    const char* error;  // the error message, or null: none
  } cases[] = {
      {"set stereo\n", 1, 1, 0, "[2570] wrong arguments of  set  command"},
      {"set stereo simple\n", 1, 1, 0, "[2570] wrong arguments of  set  command"},
      {"set stereo on simple\n", 1, 1, 0, nullptr},
      {"set stereo off simple\n", 1, 0, 0, nullptr},
      {"set stereo on\n", 1, 0, 1, nullptr},
      {"set stereo on\n", 3, 0, 1, nullptr},
      {"set stereo on\n", 2, 0, 1, nullptr},
      {"set stereo off\n", 1, 1, 0, nullptr},  // hardware stereo is already off
      {"set stereo on\n", 0, 0, 0, "[3293] failed to initialize GL window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SCOPED_TRACE(c.mode);
    stereoMode = 1;
    ASSERT_EQ(run("set stereo on simple\n"), "");
    ASSERT_EQ(vxSbsStereo, 1);
    stereoMode = c.mode;
    const std::string errors = run(c.text);
    EXPECT_EQ(vxSbsStereo, c.sbs);
    EXPECT_EQ(vxHdwStereo, c.hdw);
    if (c.error) {
      EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
    } else {
      EXPECT_EQ(errors, "");
    }
    if (!c.sbs) {
      EXPECT_EQ(viewport(), (std::vector<int>{0, 0, 320, 240}));
    }
    stereoMode = 1;
    vkHdwStereo(0);
    vkSbsStereo(0);
  }
  // Line interleaving builds its stencil rows.
  stereoMode = 1;
  ASSERT_EQ(run("set stereo on\n"), "");
  EXPECT_NE(stereoStencilPattern(), nullptr);
}

// Switching hardware stereo off while it is off leaves side-by-side on.
TEST_F(StereoTest, HardwareOffWhenOffChangesNothing) {
  ASSERT_EQ(run("set stereo on simple\n"), "");
  const std::vector<double> P = matrix(GL_PROJECTION_MATRIX);
  vkHdwStereo(0);
  EXPECT_EQ(vxSbsStereo, 1);
  EXPECT_EQ(LeftWindowWidth, 160);
  EXPECT_EQ(matrix(GL_PROJECTION_MATRIX), P);
}

// Up-and-down stereo left on under another mode draws one view (the
// redraw does not hang on a second window that does not exist).
TEST_F(StereoTest, UpAndDownRedrawShowsOneView) {
  const int red[3] = {255, 0, 0};
  glviewer::squareScene(red, -0.3f, -0.3f, 0.3f, 0.3f, 0, 1);
  stereoMode = 1;
  vkHdwStereo(1);
  stereoMode = 0;
  vkRedraw(1);
  EXPECT_TRUE(same(viewer->onScreen(160, 120), 255, 0, 0));
  EXPECT_TRUE(same(viewer->onScreen(20, 20), 0x33, 0x66, 0x99));
}

TEST_F(StereoTest, SitesAreDefinedOnlyBeforeTheWindow) {
  int result = -1;
  const std::string errors = testshell::errorsOf([&] { result = siteConnect(""); });
  EXPECT_EQ(result, 0);
  EXPECT_NE(errors.find("[3300] graphics window already exists"), std::string::npos) << errors;
  EXPECT_EQ(nSiteWindows(), 0);
}

// The repeat family without site windows, and re-entered.
TEST_F(StereoTest, RepeatsWithoutSitesKeepTheirResults) {
  ASSERT_EQ(nSiteWindows(), 0);
  EXPECT_EQ(SyncronizeSecondaryContexts(), 0);
  EXPECT_EQ(secondarySphere(1.0), 0);
  EXPECT_EQ(secondaryStick(0.2), 0);
  EXPECT_EQ(secondaryStrings(0), 0);
  EXPECT_TRUE(secondaryFont(nullptr, 0));
  secondaryRecompile(0xF7FFF);
  secondaryResize(0, 0, 100, 100);
  EXPECT_EQ(record(), &sh->ext->mainWindow);
  EXPECT_EQ(viewport(), (std::vector<int>{0, 0, 320, 240}));
}

// An atom in the middle of the view is picked where the plain right view
// shows it while side by side, and in the middle again after off.
class StereoPickTest : public glfixture::GlTest {
protected:
  void TearDown() override {
    vxSbsStereo = 0;
    LeftWindowWidth = LeftWindowHeight = 0;
    GlTest::TearDown();
  }
};

TEST_F(StereoPickTest, PickingFollowsThePlainView) {
  loadView(0.25);
  std::vector<S_AT*> a = atoms(1);
  place(a[0], 0, 0, 0);
  EXPECT_EQ(vkPickAtom(160, 120, nullptr, 0, nullptr), a[0]);
  vkSbsStereo(1);
  ASSERT_EQ(vxSbsStereo, 1);
  vkRedraw(1);
  EXPECT_EQ(vkPickAtom(240, 120, nullptr, 0, nullptr), a[0]);
  EXPECT_EQ(vkPickAtom(160, 120, nullptr, 0, nullptr), nullptr);
  vkSbsStereo(0);
  vkRedraw(1);
  EXPECT_EQ(vkPickAtom(160, 120, nullptr, 0, nullptr), a[0]);
  EXPECT_EQ(vkPickAtom(240, 120, nullptr, 0, nullptr), nullptr);
}

// A shell that has not started its graphics: site windows are defined
// before the window opens.
class NoWindowTest : public testshell::ShellOutputTest {
protected:
  void TearDown() override {
    if (sh) sh->autoStartup = 0;
    siteConnect("");
    vxSecondary = 0;
    ShellOutputTest::TearDown();
  }
  // The result of f with the error messages it printed.
  template <class F>
  int withErrors(F f, std::string* errors) {
    int result = -1;
    *errors = testshell::errorsOf([&] { result = f(); }) + testshell::drain(err);
    return result;
  }
};

// Without graphics the form succeeds and changes nothing.
TEST_F(NoWindowTest, SetStereoWithoutGraphics) {
  for (const char* text : {"set stereo on simple\n", "set stereo on\n", "set stereo off simple\n"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(run(text), "");
    // Every word is taken, simple too.
    const std::string output = testshell::drain(out) + testshell::drain(err);
    EXPECT_EQ(output.find("[97]"), std::string::npos) << output;
    EXPECT_EQ(vxSbsStereo, 0);
    EXPECT_EQ(vxHdwStereo, 0);
    EXPECT_EQ(LeftWindowWidth, 0);
  }
  EXPECT_NE(run("set stereo\n").find("[2570]"), std::string::npos);
}

TEST_F(NoWindowTest, DisplaysOfTheList) {
  const char* here = std::getenv("DISPLAY");
  ASSERT_NE(here, nullptr);
  const std::string display = here;
  struct Case {
    std::string text;
    int result, sites;
    const char* message;
  } cases[] = {
      {"", 1, 0, nullptr},
      {display, 1, 1, nullptr},
      {"  " + display + "   " + display + " ", 1, 2, nullptr},
      // One display that cannot be opened empties the whole list.
      {display + " :97.0", 0, 0, "[3283] Can't connect to xDisplay!"},
      {"", 1, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text;
    EXPECT_EQ(withErrors([&] { return siteConnect(c.text.c_str()); }, &text), c.result);
    EXPECT_EQ(nSiteWindows(), c.sites);
    if (c.message) {
      EXPECT_NE(text.find(c.message), std::string::npos) << text;
    } else {
      EXPECT_EQ(text.find('['), std::string::npos) << text;
    }
  }
}

TEST_F(NoWindowTest, PageInputConnectsNoDisplay) {
  ASSERT_EQ(siteConnect(std::getenv("DISPLAY")), 1);
  ASSERT_EQ(nSiteWindows(), 1);
  sh->autoStartup = 1;
  std::string text;
  EXPECT_EQ(withErrors([] { return siteConnect(":0"); }, &text), 0);
  EXPECT_NE(text.find("[3250] :0: a script from a web page cannot start a program"), std::string::npos) << text;
  EXPECT_EQ(nSiteWindows(), 1);  // the list stays as the local user made it
}

// A site display without a drawing area of the host gets no GL window;
// the main record is current again.
TEST_F(NoWindowTest, SiteWithoutDrawingAreaFailsToOpen) {
  ASSERT_EQ(siteConnect(std::getenv("DISPLAY")), 1);
  GF_WINDOW* main = &sh->ext->mainWindow;
  main->width = 200;
  main->height = 100;
  std::string text;
  EXPECT_EQ(withErrors([&] { return openSecondaryWindows(0, main); }, &text), 0);
  EXPECT_NE(text.find("[3285] failed to initialize GL window"), std::string::npos) << text;
  EXPECT_EQ(sh->ext->currentWindow, main);
}

// Sites defined but not open: the repeats have no window to work in; a
// repeat started within one returns at once with its re-entry result.
TEST_F(NoWindowTest, RepeatsReenteredReturnAtOnce) {
  ASSERT_EQ(siteConnect(std::getenv("DISPLAY")), 1);
  EXPECT_EQ(secondarySphere(1.0), 0);
  EXPECT_TRUE(secondaryFont(nullptr, 0));
  vxSecondary = 1;
  EXPECT_EQ(secondarySphere(1.0), 1);
  EXPECT_EQ(secondaryStick(0.2), 1);
  EXPECT_EQ(secondaryStrings(0), 1);
  EXPECT_TRUE(secondaryFont(nullptr, 0));
  vxSecondary = 0;
}

}  // namespace stereo_gui_test
