// The set background image command without a window: the placement modes
// it marks on album images, its messages, the limit of 49 marked images
// and of the background slots, and the size fractions of window={...}.
#include "graphics/display/bgimagecmd.h"

#include <gtest/gtest.h>

#include <string>

#include "base/io/kivimage.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/slides/builtinimages.h"
#include "graphics/slides/images.h"
#include "graphics/slides/slide.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tests/engine/testscript.h"

namespace bgimagecmd_test {

KivImage logo(const char* name) {
  KivImage image;
  EXPECT_TRUE(image.setImage(KivString(reinterpret_cast<const char*>(logo64png), static_cast<int>(logo64png_size))));
  image.stringFields.r(KivImage::NameSlot) = KivString(name);
  return image;
}

// An album of n logo images named name1, name2 ...
S_VAPTAY* album(const char* name, int n) {
  S_VAPTAY* a = image_get_album(name);
  for (int i = 0; i < n; ++i) {
    KivImage image = logo((std::string(name) + std::to_string(i + 1)).c_str());
    EXPECT_EQ(image_copy_to_album(a, &image), 1);
  }
  return a;
}

KivImage* at(S_VAPTAY* a, int i) { return static_cast<KivImage*>(a->pt[i]); }
int markOf(S_VAPTAY* a, int i) { return at(a, i)->byteFields.size() ? at(a, i)->byteFields[0] : 0; }
double number(S_VAPTAY* a, int i, int n) { return at(a, i)->doubleFields[n]; }

class BgImageTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    run("display off local\n");  // no window: graphics stay off
  }
};

TEST_F(BgImageTest, ModesMarkedOnTheAlbumImage) {
  S_VAPTAY* pics = album("pics", 2);
  const struct {
    const char* command;
    int mode;
    double x, y;
  } cases[] = {
      {"set background image pics full\n", BG_FITTED, 0, 0},
      {"set background image pics exact center\n", BG_CENTRED, 0, 0},
      {"set background image pics exact window={0.1,0.2}\n", BG_PLACED, 0.1, 0.2},
      {"set background image pics exact window={0.3,0.4,0.5,0.0}\n", BG_PLACED, 0.3, 0.4},
      {"set background image pics exact\n", BG_PLACED, 0, 0},
      {"set background image pics\n", BG_PLAIN, 0, 0},
      {"set background image pics off\n", 0, 0, 0},
  };
  for (const auto& c : cases) {
    run(c.command);
    EXPECT_EQ(reported, "") << c.command;
    EXPECT_EQ(markOf(pics, 0), c.mode) << c.command;
    EXPECT_EQ(markOf(pics, 1), 0) << c.command;
    if (!c.mode) continue;
    EXPECT_FLOAT_EQ(static_cast<float>(number(pics, 0, 1)), static_cast<float>(c.x)) << c.command;
    EXPECT_FLOAT_EQ(static_cast<float>(number(pics, 0, 2)), static_cast<float>(c.y)) << c.command;
    EXPECT_EQ(number(pics, 0, 3), 1.0) << c.command;
    // No window has a size: no fraction is computed (never inf or NaN).
    EXPECT_EQ(number(pics, 0, 4), 0.0) << c.command;
    EXPECT_EQ(number(pics, 0, 5), 0.0) << c.command;
  }
}

TEST_F(BgImageTest, OffWithoutAlbumClearsEveryMark) {
  S_VAPTAY* a = album("a", 1);
  S_VAPTAY* b = album("b", 1);
  run("set background image a full\nset background image b exact add\n");
  EXPECT_EQ(markOf(a, 0), BG_FITTED);
  EXPECT_EQ(markOf(b, 0), BG_PLACED);
  // Without add the new mark is the only one.
  run("set background image a full\n");
  EXPECT_EQ(markOf(b, 0), 0);
  run("set background image b full add\nset background image off\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(markOf(a, 0), 0);
  EXPECT_EQ(markOf(b, 0), 0);
}

TEST_F(BgImageTest, WrongArgumentsAndMissingImages) {
  album("pics", 1);
  image_get_album("empty");
  S_VAPTAY* gap = album("gap", 2);
  pitem_free(PT_IMAGE, gap->pt[0]);
  gap->pt[0] = nullptr;
  VekView* slide = static_cast<VekView*>(pitem_make_default(PT_SLIDE));
  ASSERT_NE(makeShellParray1(slide, PT_SLIDE, KivString("deck"), 0), static_cast<unsigned int>(-1));
  static const testscript::Script scripts[] = {
      {"set background image\n", "", " wrong arguments. \n set background image <imgArray[1]> full\n"},
      {"set background image full\n", "", " wrong arguments. "},
      {"set background image empty full\n", "", " image not found in empty"},
      {"set background image gap full\n", "", " image not found in gap"},
      {"set background image deck full\n", "", " image not found in deck"},
      // origin= stands in the syntax but is never read.
      {"set background image\n", "", "[center] [origin=<I_pos>] [add]\n set background image [<imgArray[1]>] off"},
  };
  CHECK_SCRIPTS(scripts);
}

// The marks count, window or not: 48 others let the 49th in, 49 others
// refuse the 50th; an image past the last background slot is refused.
TEST_F(BgImageTest, AtMost49MarkedImagesAndNoSlotPast49) {
  S_VAPTAY* pics = album("pics", 1);
  S_VAPTAY* many = album("many", 59);
  for (int i = 0; i < 48; ++i) {
    VekImageAttr attr;
    attr.mode = BG_PLAIN;
    setBackgroundImage(many, i, attr, 1);
  }
  run("set background image pics exact window={0.5,0.5} add\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(markOf(pics, 0), BG_PLACED);
  run("set background image pics off\nset background image many full add\n");
  EXPECT_EQ(reported, "");  // many1 is marked already: its own mark does not count
  VekImageAttr attr;
  attr.mode = BG_PLAIN;
  setBackgroundImage(many, 48, attr, 1);
  run("set background image pics full add\n");
  EXPECT_NE(reported.find("maximum number 49 of background images is reached\n"), std::string::npos) << reported;
  EXPECT_EQ(markOf(pics, 0), 0);
  // Without add the others lose their marks, but image 56 of many (slot
  // 56) has no slot: selected from its album it is refused.
  run("set background image many[56] full\n");
  EXPECT_NE(reported.find("maximum number 49 of background images is reached\n"), std::string::npos) << reported;
  EXPECT_EQ(markOf(many, 55), 0);
  EXPECT_EQ(markOf(many, 0), BG_FITTED);
  // An image within the slots is marked through its album.
  run("set background image pics[1] full\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(markOf(pics, 0), BG_FITTED);
  EXPECT_EQ(markOf(many, 0), 0);
}

// An element marks the album image at its place, also where names repeat;
// off takes that image's mark alone.
TEST_F(BgImageTest, SelectedImageByItsPlace) {
  S_VAPTAY* twin = album("twin", 3);
  for (int i = 0; i < 3; ++i) at(twin, i)->stringFields.r(KivImage::NameSlot) = KivString("same");
  run("set background image twin[2] full\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(markOf(twin, 0), 0);
  EXPECT_EQ(markOf(twin, 1), BG_FITTED);
  run("set background image twin[{3,1}] exact add\n");
  EXPECT_EQ(markOf(twin, 2), BG_PLACED);
  EXPECT_EQ(markOf(twin, 0), 0);
  run("set background image twin[2] off\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(markOf(twin, 1), 0);
  EXPECT_EQ(markOf(twin, 2), BG_PLACED);
  // An element of an element is the image at its place in the album.
  run("set background image twin[{3,1}][2] full\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(markOf(twin, 0), BG_FITTED);
  EXPECT_EQ(markOf(twin, 2), 0);
  // A range keeps no places: its copies belong to no album.
  run("set background image twin[1:2] full\n");
  EXPECT_NE(reported.find(" image not found in "), std::string::npos) << reported;
  EXPECT_EQ(markOf(twin, 0), BG_FITTED);
  EXPECT_EQ(markOf(twin, 1), 0);
  run("set background image twin[4] full\n");
  EXPECT_NE(reported.find("[2191] index 4 of array twin out of range [1:3]"), std::string::npos) << reported;
  EXPECT_EQ(markOf(twin, 0), BG_FITTED);
}

TEST(BgImagePlacedSize, FractionsFromTheWindowOption) {
  const struct {
    double a[4];
    int n, imageW, imageH, windowW, windowH;
    float width, height;
  } cases[] = {
      // A 400 x 200 image in an 800 x 600 window.
      {{0.1, 0.1, 0.5, 0}, 4, 400, 200, 800, 600, 0.5f, static_cast<float>(800 * 0.5 / 2 / 600)},
      {{0.1, 0.1, 0, 0.5}, 4, 400, 200, 800, 600, static_cast<float>(600 * 0.5 * 2 / 800), 0.5f},
      // Corner only, or no size given: the image's own size.
      {{0.1, 0.1, 0, 0}, 2, 400, 200, 800, 600, 0.5f, static_cast<float>(200.0 / 600)},
      {{0.1, 0.1, 0, 0}, 4, 400, 200, 800, 600, 0.5f, static_cast<float>(200.0 / 600)},
      // A damaged image or a window not sized: nothing is divided by 0.
      {{0.1, 0.1, 0.5, 0}, 4, 0, 200, 800, 600, 0, static_cast<float>(200.0 / 600)},
      {{0.1, 0.1, 0.5, 0}, 4, 400, 0, 800, 600, 0.5f, 0},
      {{0.1, 0.1, 0.5, 0.5}, 4, 400, 200, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    VekImageAttr attr;
    bgimagePlacedSize(c.a, c.n, c.imageW, c.imageH, c.windowW, c.windowH, &attr);
    EXPECT_FLOAT_EQ(attr.width, c.width) << c.imageW << "x" << c.imageH << " in " << c.windowW;
    EXPECT_FLOAT_EQ(attr.height, c.height) << c.imageW << "x" << c.imageH << " in " << c.windowW;
  }
}

}  // namespace bgimagecmd_test
