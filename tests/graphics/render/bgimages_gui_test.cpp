// Background and overlay images drawn in a real context: a background
// image in the logo placement lands on its rectangle, the plain placement
// crops a wide image to its middle, the slide buttons follow the slides
// (hidden with one slide, an enabled button drawn stronger than a disabled
// one), and the logo is drawn at the lower right.
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <vector>

#include "tests/graphics/render/glviewer.h"

#include "base/io/kivimage.h"
#include "engine/shell/vars/varstore.h"
#include "engine/util/vkalloc.h"
#include "graphics/render/bgimages.h"
#include "graphics/render/mousebind.h"
#include "graphics/slides/images.h"
#include "graphics/slides/slide.h"
#include "graphics/slides/slideshow.h"
#include "tables/shell/pitem.h"

namespace bgimages_gui_test {

using glviewer::Rgb;
using glviewer::ViewerTest;

const int kWidth = 320, kHeight = 240;  // the fixture's viewer

// A PNG of w x h whose columns take the colours of the bands from left
// to right, in equal widths.
KivImage bands(int w, int h, std::vector<Rgb> colours, int mode) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
  guchar* px = gdk_pixbuf_get_pixels(p);
  const int stride = gdk_pixbuf_get_rowstride(p);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgb& c = colours[static_cast<size_t>(x) * colours.size() / static_cast<size_t>(w)];
      guchar* q = px + y * stride + x * 3;
      q[0] = static_cast<guchar>(c.r);
      q[1] = static_cast<guchar>(c.g);
      q[2] = static_cast<guchar>(c.b);
    }
  gchar* buffer = nullptr;
  gsize size = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(p, &buffer, &size, "png", nullptr, nullptr));
  g_object_unref(p);
  KivImage image;
  EXPECT_TRUE(image.setImage(KivString(buffer, static_cast<int>(size))));
  g_free(buffer);
  image.byteFields.resizeDataSafe(1, 0);
  image.byteFields.r(KivImage::BackgroundSlot) = static_cast<unsigned char>(mode);
  return image;
}

class BgImagesGl : public ViewerTest {
protected:
  std::vector<unsigned char> frame() const { return viewer->read(); }
  Rgb at(const std::vector<unsigned char>& p, int x, int y) const { return viewer->at(p, x, y); }
  // The sum of all channels over the rectangle.
  long sum(const std::vector<unsigned char>& p, const GF_RECT& r) const {
    long s = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
        Rgb c = at(p, x, y);
        s += c.r + c.g + c.b;
      }
    return s;
  }
  static void clear() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // n slides in a parray flagged the current slide show; slide current
  // flagged current.
  static void slides(int n, int current) {
    int index = -1;
    ASSERT_TRUE(mkshva("deck", WD_PARRAY, &index));
    S_VAPTAY* p = &sh->vaptay[index];
    p->itemKind = PT_SLIDE;
    p->flags |= SLIDE_PARRAY_CURRENT;
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(NRENEW(p->pt, void*, static_cast<long long>(p->size) + 1));
      VekView* v = static_cast<VekView*>(pitem_make_default(PT_SLIDE));
      v->flags = i == current;
      p->pt[p->size++] = v;
    }
  }
  void expectColour(const std::vector<unsigned char>& p, int x, int y, Rgb c) const {
    Rgb got = at(p, x, y);
    EXPECT_EQ(got.r, c.r) << x << "," << y;
    EXPECT_EQ(got.g, c.g) << x << "," << y;
    EXPECT_EQ(got.b, c.b) << x << "," << y;
  }
};

const Rgb kRed = {255, 0, 0}, kBlue = {0, 0, 255}, kGreen = {0, 255, 0}, kBlack = {0, 0, 0};

TEST_F(BgImagesGl, ABackgroundImageLandsOnItsRectangle) {
  viewer->make();
  // 100 x 50 in the logo placement of 320 x 240: x 216 to 316, y 4 to 54.
  ASSERT_EQ(setCurrentBackgroundImage(bands(100, 50, {kRed}, BG_LOGO), 0), 1);
  clear();
  EXPECT_EQ(renderBackgroundImage(), 1);
  std::vector<unsigned char> p = frame();
  expectColour(p, 217, 5, kRed);
  expectColour(p, 315, 53, kRed);
  expectColour(p, 266, 30, kRed);
  expectColour(p, 214, 30, kBlack);
  expectColour(p, 266, 56, kBlack);
  expectColour(p, 318, 30, kBlack);
  expectColour(p, 266, 2, kBlack);
}

TEST_F(BgImagesGl, ThePlainPlacementCropsToTheMiddle) {
  viewer->make();
  // A 300 x 100 image of three bands in a 4:3 view: the crop keeps s from
  // 0.278 to 0.722, so 15 % in from the left edge shows the middle band;
  // the whole-view placement stretches it and shows the left band there.
  const int x = kWidth * 15 / 100;
  ASSERT_EQ(setCurrentBackgroundImage(bands(300, 100, {kBlue, kRed, kGreen}, BG_PLAIN), 0), 1);
  clear();
  renderBackgroundImage();
  std::vector<unsigned char> p = frame();
  expectColour(p, x, 120, kRed);
  expectColour(p, 2, 120, kBlue);
  expectColour(p, kWidth - 3, 120, kGreen);
  ASSERT_EQ(setCurrentBackgroundImage(bands(300, 100, {kBlue, kRed, kGreen}, 0), 0), 1);
  clear();
  renderBackgroundImage();
  p = frame();
  expectColour(p, x, 120, kBlue);
}

TEST_F(BgImagesGl, SlideButtonsFollowTheSlides) {
  viewer->make();
  GF_IMAGE_SLOT* s = sh->ext->images;
  const GF_RECT previous = imageRectInWindow(s[1].image, overlayScale(s[1]));
  const GF_RECT next = imageRectInWindow(s[2].image, overlayScale(s[2]));
  const GF_RECT logo = imageRectInWindow(s[0].image, overlayScale(s[0]));
  ASSERT_GT(next.w, 0);
  clear();
  renderLogoImage();
  std::vector<unsigned char> none = frame();
  EXPECT_EQ(sum(none, previous), 0);  // no slides: no buttons
  EXPECT_EQ(sum(none, next), 0);
  EXPECT_GT(sum(none, logo), 0);      // the logo is always there

  slides(2, 0);  // on the first of two: previous disabled, next enabled
  clear();
  renderLogoImage();
  std::vector<unsigned char> first = frame();
  EXPECT_GT(sum(first, previous), 0);
  EXPECT_GT(sum(first, next), 0);
  static_cast<VekView*>(sh->vaptay[sh->nParrays - 1].pt[0])->flags = 0;
  static_cast<VekView*>(sh->vaptay[sh->nParrays - 1].pt[1])->flags = 1;
  clear();
  renderLogoImage();
  std::vector<unsigned char> last = frame();
  // An enabled button is drawn twice, so it is the stronger.
  EXPECT_GT(sum(last, previous), sum(first, previous));
  EXPECT_LT(sum(last, next), sum(first, next));
}

// A press on a slide button is its action: the enabled next button of
// the first of two slides steps the show on, the disabled previous one
// does nothing; the logo answers action 24 with its slot (the host's menu
// has taken that press before).
TEST_F(BgImagesGl, APressOnASlideButtonStepsTheShow) {
  viewer->make();
  GF_IMAGE_SLOT* s = sh->ext->images;
  const GF_RECT previous = imageRectInWindow(s[1].image, overlayScale(s[1]));
  const GF_RECT next = imageRectInWindow(s[2].image, overlayScale(s[2]));
  const GF_RECT logo = imageRectInWindow(s[0].image, overlayScale(s[0]));
  ASSERT_GT(next.w, 0);
  slides(2, 0);
  // Window y counts from the top.
  auto press = [&](const GF_RECT& r, int* slot) {
    *slot = -1;
    int ctrl = 0;
    return dstbFromEvent(1, 0, static_cast<int>(r.x + r.w / 2), kHeight - static_cast<int>(r.y + r.h / 2), slot,
                         &ctrl, 0, 0);
  };
  int slot = -1;
  EXPECT_EQ(press(previous, &slot), 0) << "disabled on the first slide";
  EXPECT_EQ(press(logo, &slot), 24);
  EXPECT_EQ(slot, 0);
  ASSERT_EQ(press(next, &slot), 24);
  EXPECT_EQ(slot, 2);
  S_VAPTAY* deck = &sh->vaptay[sh->nParrays - 1];
  ButtonPressEvent(1, 0, static_cast<int>(next.x + next.w / 2), kHeight - static_cast<int>(next.y + next.h / 2),
                   0, 0);
  EXPECT_EQ(static_cast<VekView*>(deck->pt[1])->flags & 1, 1u) << "the second slide is current";
  EXPECT_EQ(static_cast<VekView*>(deck->pt[0])->flags & 1, 0u);
}

}  // namespace bgimages_gui_test
