// The background slots in a real context: set background image installs
// the marked image in the slot of its place in the album sequence with the
// window-relative size, a second refresh without changes installs nothing
// again, and unmarked images empty their slots.
#include "graphics/display/bgimagecmd.h"

#include <gtest/gtest.h>

#include "tests/graphics/render/glfixture.h"

#include "base/io/kivimage.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/util/vkalloc.h"
#include "graphics/slides/builtinimages.h"
#include "graphics/slides/images.h"

namespace bgimagecmd_gui_test {

using glfixture::GlTest;

int run(const char* text) {
  if (oecmbf(msncpy(text, -1), 0) != 1) return 0;
  return vkEnterLoop(0);
}

// An album of n copies of the built-in 64 x 64 logo.
S_VAPTAY* album(const char* name, int n) {
  S_VAPTAY* a = image_get_album(name);
  KivImage image;
  EXPECT_TRUE(image.setImage(KivString(reinterpret_cast<const char*>(logo64png), static_cast<int>(logo64png_size))));
  for (int i = 0; i < n; ++i) EXPECT_EQ(image_copy_to_album(a, &image), 1);
  return a;
}

int textureWidth(int t) {
  int w = -1;
  glBindTexture(GL_TEXTURE_2D, static_cast<unsigned int>(t));
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glBindTexture(GL_TEXTURE_2D, 0);
  return w;
}

TEST_F(GlTest, BackgroundImageGoesToTheSlotOfItsPlace) {
  album("first", 1);
  S_VAPTAY* pics = album("pics", 2);
  ASSERT_EQ(run("set background image pics exact window={0.1,0.2,0.5,0.0}\n"), 1);
  // pics[1] is the second image of the sequence: slot 1.
  EXPECT_FALSE(hasBackgroundImageAt(0));
  ASSERT_TRUE(hasBackgroundImageAt(1));
  EXPECT_EQ(textureWidth(backgroundImageTextureName(1)), 64);
  KivImage shown = getCurrentBackgroundImage(1);
  EXPECT_EQ(shown.byteFields[0], BG_PLACED);
  // A square image, half the 320-pixel width: 160 pixels of 240 high.
  EXPECT_FLOAT_EQ(static_cast<float>(shown.doubleFields[4]), 0.5f);
  EXPECT_FLOAT_EQ(static_cast<float>(shown.doubleFields[5]), 160.0f / 240.0f);

  // Nothing changed: the slot is not installed again (its pixels, taken
  // away here, stay away).
  glBindTexture(GL_TEXTURE_2D, static_cast<unsigned int>(backgroundImageTextureName(1)));
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  updateCurrentBackgroundImage();
  EXPECT_EQ(textureWidth(backgroundImageTextureName(1)), 0);
  // A changed placement is installed again.
  ASSERT_EQ(run("set background image pics full\n"), 1);
  EXPECT_EQ(textureWidth(backgroundImageTextureName(1)), 64);
  EXPECT_EQ(getCurrentBackgroundImage(1).byteFields[0], BG_FITTED);
  EXPECT_FLOAT_EQ(static_cast<float>(getCurrentBackgroundImage(1).doubleFields[4]), 64.0f / 320.0f);

  ASSERT_EQ(run("set background image pics off\n"), 1);
  EXPECT_FALSE(hasBackgroundImage());
  EXPECT_EQ(static_cast<KivImage*>(pics->pt[0])->byteFields[0], 0);
}

TEST_F(GlTest, OffClearsEverySlot) {
  album("a", 1);
  album("b", 1);
  ASSERT_EQ(run("set background image a full\nset background image b exact center add\n"), 1);
  EXPECT_TRUE(hasBackgroundImageAt(0));
  EXPECT_TRUE(hasBackgroundImageAt(1));
  EXPECT_EQ(getCurrentBackgroundImage(1).byteFields[0], BG_CENTRED);
  ASSERT_EQ(run("set background image off\n"), 1);
  EXPECT_FALSE(hasBackgroundImage());
}

}  // namespace bgimagecmd_gui_test
