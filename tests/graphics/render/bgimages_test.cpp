// Background and overlay images without an X server: rectangles of every
// placement mode, the visible and enabled rules of the slide buttons by
// the shell's slides, and dragging a placed image with a scripted pointer
// (a move, a corner resize, a press beside every image).
#include "graphics/render/bgimages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/io/kivimage.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "graphics/render/glwindow.h"
#include "graphics/render/mousebind.h"
#include "graphics/slides/images.h"
#include "graphics/slides/slide.h"
#include "graphics/slides/slideshow.h"
#include "tables/shell/pitem.h"
#include "tests/engine/testshell.h"

namespace bgimages_test {

// An image of w x h in the placement mode with the placement numbers
// p[1] to p[5] (fewer: the rest missing).
KivImage image(int w, int h, int mode, std::vector<double> p = {}) {
  KivImage i;
  i.intFields = NumVector<int>();
  i.intFields.append(w);
  i.intFields.append(h);
  i.byteFields.append(static_cast<unsigned char>(mode));
  if (!p.empty()) {
    i.doubleFields.append(0.0);
    for (double v : p) i.doubleFields.append(v);
  }
  return i;
}

// The scripted pointer of the drag tests: positions with the left button
// held, then released.
struct Sample {
  int x, y;
};
std::vector<Sample> samples;
size_t nextSample = 0;

int scripted(int* x, int* y, unsigned* mask) {
  if (nextSample >= samples.size()) {
    *mask = 0;
    return 1;
  }
  *x = samples[nextSample].x;
  *y = samples[nextSample].y;
  *mask = static_cast<unsigned>(VKButton1Mask);
  nextSample++;
  return 1;
}

class BgImages : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    resize(800, 600);
    samples.clear();
    nextSample = 0;
  }
  void TearDown() override {
    gfSetPointerSource(nullptr);
    ShellOutputTest::TearDown();
  }
  static void resize(int w, int h) {
    sh->ext->currentWindow->width = w;
    sh->ext->currentWindow->height = h;
  }
  static void expectRect(const GF_RECT& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.x, x, 1e-3);
    EXPECT_NEAR(r.y, y, 1e-3);
    EXPECT_NEAR(r.w, w, 1e-3);
    EXPECT_NEAR(r.h, h, 1e-3);
  }
  // A parray of n empty slides; the one at current (if any) is flagged
  // current, and the parray itself the current slide show when shown.
  static S_VAPTAY* slides(const char* name, int n, int current, bool shown) {
    int index = -1;
    EXPECT_TRUE(mkshva(name, WD_PARRAY, &index));
    S_VAPTAY* p = &sh->vaptay[index];
    p->itemKind = PT_SLIDE;
    addSlides(p, n);
    if (current >= 0 && current < p->size) static_cast<VekView*>(p->pt[current])->flags |= 1;
    if (shown) p->flags |= SLIDE_PARRAY_CURRENT;
    return p;
  }
  static void addSlides(S_VAPTAY* p, int n) {
    for (int i = 0; i < n; ++i) {
      EXPECT_TRUE(NRENEW(p->pt, void*, static_cast<long long>(p->size) + 1));
      p->pt[p->size++] = pitem_make_default(PT_SLIDE);
    }
  }
  static void setMode(int index) {
    int type = 0;
    auto* p = static_cast<S_VAPREF*>(fnimnaValue("GRAPHICS.mode", &type));
    ASSERT_EQ(type, WD_PREFERENCE);
    p->current = index;  // 15: the drag tool mode, what a left press starts
  }
  // A placed (mode 3) album image of 200 x 100 at scale 1 with its
  // lower-left corner at (100, 75) of the 800 x 600 window.
  static KivImage* placed() {
    KivImage* i = imageAddToAlbum(image_get_album("album"));
    *i = image(200, 100, BG_PLACED, {0.125, 0.125, 1});
    return i;
  }
  static void drag(std::vector<Sample> path) {
    samples = path;
    nextSample = 0;
    gfSetPointerSource(scripted);
  }
};

TEST_F(BgImages, RectanglesByPlacementMode) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct Case {
    const char* what;
    KivImage image;
    double scale;
    double x, y, w, h;
  } cases[] = {
      {"logo: lower right, 4 from the edges", image(100, 50, BG_LOGO), 1, 696, 4, 100, 50},
      {"logo scaled to 0.5 (ceil)", image(101, 51, BG_LOGO), 0.5, 745, 4, 51, 26},
      {"whole view", image(100, 50, 0), 1, 0, 0, 799, 599},
      {"plain: whole view", image(100, 50, BG_PLAIN), 1, 0, 0, 799, 599},
      {"unknown mode: whole view", image(100, 50, 9), 1, 0, 0, 799, 599},
      {"bottom centre, 2 up", image(100, 50, BG_CENTRE_BUTTON), 1, 350, 2, 100, 50},
      {"previous button: 150 left", image(100, 50, BG_PREVIOUS_BUTTON), 1, 200, 2, 100, 50},
      {"next button: 150 right", image(100, 50, BG_NEXT_BUTTON), 1, 500, 2, 100, 50},
      {"centred", image(100, 50, BG_CENTRED), 1, 350, 275, 100, 50},
      {"placed: offset and zoom", image(100, 50, BG_PLACED, {0.1, 0.25, 2}), 1, 80, 150, 200, 100},
      {"placed: zero zoom counts as 1", image(100, 50, BG_PLACED, {0.5, 0.5, 0}), 1, 400, 300, 100,
       50},
      {"placed: no numbers", image(100, 50, BG_PLACED), 1, 0, 0, 100, 50},
      {"placed: relative size, height rules a wide window",
       image(100, 50, BG_PLACED, {0, 0, 1, 0.9, 0.5}), 1, 0, 0, 600, 300},
      {"placed: offset by ceil", image(100, 50, BG_PLACED, {0.0001, 0.0001}), 1, 1, 1, 100, 50},
      {"placed: infinite offset", image(100, 50, BG_PLACED, {inf, 0, 1}), 1, 0, 0, 0, 0},
      {"placed: NaN zoom", image(100, 50, BG_PLACED, {0, 0, std::nan("")}), 1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectRect(imageRectInWindow(c.image, c.scale), c.x, c.y, c.w, c.h);
  }
}

TEST_F(BgImages, FittedKeepsTheAspect) {
  resize(400, 400);
  // Wider than the view: full width, y from 100 to 300.
  expectRect(imageRectInWindow(image(200, 100, BG_FITTED), 1), 0, 100, 399, 200);
  // Higher than the view: full height, x from 100 to 300.
  expectRect(imageRectInWindow(image(100, 200, BG_FITTED), 1), 100, 0, 200, 399);
  expectRect(imageRectInWindow(image(50, 50, BG_FITTED), 1), 0, 0, 399, 399);
}

TEST_F(BgImages, RelativeSizeInAHighWindowFollowsTheWidth) {
  resize(400, 800);
  expectRect(imageRectInWindow(image(100, 50, BG_PLACED, {0, 0, 1, 0.5, 0.9}), 1), 0, 0, 200,
             100);
}

TEST_F(BgImages, AViewWithoutSizeGivesNothing) {
  resize(0, 600);
  expectRect(imageRectInWindow(image(100, 50, BG_LOGO), 1), 0, 0, 0, 0);
}

TEST_F(BgImages, SlideButtonsShowAndEnableBySlides) {
  // Slots 0 to 2 stand for the logo and the two buttons with textures of
  // their own (ginit makes them; here names are enough).
  GF_IMAGE_SLOT* s = sh->ext->images;
  for (int i = 0; i < 3; ++i) {
    s[i].index = 100 + i;
    s[i].visible = 1;
  }
  GF_IMAGE_SLOT &logo = s[0], &previous = s[1], &next = s[2];
  EXPECT_TRUE(logo.isVisible());
  EXPECT_TRUE(logo.isEnabled());
  EXPECT_FALSE(previous.isVisible());  // no slides

  S_VAPTAY* show = slides("deck", 1, 0, true);
  EXPECT_FALSE(previous.isVisible());  // one slide hides both
  EXPECT_FALSE(next.isVisible());
  EXPECT_FALSE(next.isEnabled());
  EXPECT_TRUE(logo.isVisible());

  addSlides(show, 2);
  auto flag = [&](int current) {
    for (int i = 0; i < show->size; ++i) static_cast<VekView*>(show->pt[i])->flags = i == current;
  };
  const struct Case {
    int current;
    bool previousEnabled, nextEnabled;
  } cases[] = {{0, false, true}, {1, true, true}, {2, true, false}, {-1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    flag(c.current);
    EXPECT_TRUE(previous.isVisible());
    EXPECT_TRUE(next.isVisible());
    EXPECT_EQ(previous.isEnabled(), c.previousEnabled);
    EXPECT_EQ(next.isEnabled(), c.nextEnabled);
    EXPECT_TRUE(logo.isEnabled());
  }
  // Without a current slide show the next button counts 0 slides.
  flag(0);
  show->flags &= ~static_cast<unsigned>(SLIDE_PARRAY_CURRENT);
  EXPECT_FALSE(next.isEnabled());
  // Only visibility mode 1 shows (full-window mode is never on).
  logo.visible = 2;
  EXPECT_FALSE(logo.isVisible());
  logo.visible = 1;
  logo.index = -1;
  EXPECT_FALSE(logo.isVisible());
}

TEST_F(BgImages, OverlayScaleFollowsWindowLogoAndSetting) {
  GF_IMAGE_SLOT* s = sh->ext->images;
  s[0].index = 100;
  s[0].image = image(64, 64, BG_LOGO);
  s[1].index = 101;
  s[1].image = image(32, 32, BG_PREVIOUS_BUTTON);
  EXPECT_NEAR(overlayScale(s[0]), 0.6, 1e-9);  // 600 / 1200 x 1.2
  EXPECT_NEAR(overlayScale(s[1]), 0.6, 1e-9);
  s[0].image = image(128, 128, BG_LOGO);  // the logo is drawn as if 64 wide
  EXPECT_NEAR(overlayScale(s[0]), 0.3, 1e-9);
  int type = 0;
  auto* scale = static_cast<S_VADB*>(fnimnaValue("GRAPHICS.slideButtonScale", &type));
  ASSERT_EQ(type, WD_REAL);
  scale->value = 2;
  EXPECT_NEAR(overlayScale(s[1]), 1.2, 1e-9);
  resize(1200, 300);
  EXPECT_NEAR(overlayScale(s[1]), 0.6, 1e-9);
}

TEST_F(BgImages, DraggingMovesAPlacedImage) {
  setMode(15);
  KivImage* i = placed();
  // A press in the middle (y from the top): 600 - 125 = 475.
  int x = 200, y = 475, lx = 200, ly = 475;
  drag({{200, 475}, {220, 465}, {220, 465}, {230, 455}});
  EXPECT_TRUE(dragBgImage(&x, &y, &lx, &ly));
  expectRect(imageRectInWindow(*i, 1), 130, 95, 200, 100);
  EXPECT_EQ(x, 230);
  EXPECT_EQ(ly, 455);
}

TEST_F(BgImages, DraggingACornerResizesFromTheOppositeOne) {
  setMode(15);
  const struct Case {
    const char* what;
    int x, y;    // press, y from the top
    int dx, dy;  // pointer motion, y from the top
    double rx, ry, rw, rh;
  } cases[] = {
      // Lower-left 20 px to the right: 180 x 90, its corner 20 right, 10 up.
      {"lower left, right", 102, 523, 20, 0, 120, 85, 180, 90},
      {"upper right, right", 298, 427, 20, 0, 100, 75, 220, 110},
      {"upper right, up", 298, 427, 2, -10, 100, 75, 220, 110},
      {"upper left, left", 102, 427, -20, 0, 80, 75, 220, 110},
      {"lower right, down", 298, 523, 0, 10, 100, 65, 220, 110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KivImage* i = placed();
    int x = c.x, y = c.y, lx = c.x, ly = c.y;
    drag({{c.x + c.dx, c.y + c.dy}});
    EXPECT_TRUE(dragBgImage(&x, &y, &lx, &ly));
    expectRect(imageRectInWindow(*i, 1), c.rx, c.ry, c.rw, c.rh);
    *i = KivImage();  // out of the next case's way
  }
}

TEST_F(BgImages, APressBesideEveryPlacedImageChangesNothing) {
  setMode(15);
  KivImage* i = placed();
  KivImage* fitted = imageAddToAlbum(image_get_album("album"));
  *fitted = image(200, 100, BG_FITTED);  // only placed images take a drag
  int x = 500, y = 100, lx = 500, ly = 100;
  drag({{520, 100}});
  EXPECT_FALSE(dragBgImage(&x, &y, &lx, &ly));
  EXPECT_EQ(nextSample, 0u);  // the pointer was never asked
  expectRect(imageRectInWindow(*i, 1), 100, 75, 200, 100);
  EXPECT_EQ(x, 500);
}

}  // namespace bgimages_test
