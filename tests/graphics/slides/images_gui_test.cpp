// The image slots in a real context: ginit loads the four built-in
// pictures into their extra-texture slots at their sizes (and a second
// load changes nothing), a PNG preview goes into background slot 0 with
// its reserved texture and leaves it again with an empty image, and an
// image beyond the driver's texture limit fails as a texture failure.
#include <gtest/gtest.h>

#include "tests/graphics/render/glfixture.h"

#include "base/io/kivimage.h"
#include "graphics/render/textures.h"
#include "graphics/slides/builtinimages.h"
#include "graphics/slides/images.h"

namespace images_gui_test {

using glfixture::GlTest;

// The size of the level-0 image of 2D texture t.
void textureSize(unsigned int t, int* w, int* h) {
  glBindTexture(GL_TEXTURE_2D, t);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, h);
}

TEST_F(GlTest, GinitLoadsTheBuiltInImages) {
  const struct {
    int size, placement;
  } rows[] = {{64, BG_LOGO}, {32, BG_PREVIOUS_BUTTON}, {32, BG_NEXT_BUTTON}, {34, BG_CENTRE_BUTTON}};
  for (int i = 0; i < 4; ++i) {
    GF_IMAGE_SLOT& slot = sh->ext->images[i];
    ASSERT_NE(slot.index, -1) << i;
    EXPECT_EQ(slot.visible, 1) << i;
    EXPECT_EQ(slot.image.byteFields[0], rows[i].placement) << i;
    EXPECT_DOUBLE_EQ(slot.image.doubleFields[0], 0.3) << i;
    EXPECT_EQ(slot.image.intFields[KivImage::WidthSlot], rows[i].size) << i;
    int w = 0, h = 0;
    textureSize(static_cast<unsigned int>(slot.index), &w, &h);
    EXPECT_EQ(w, rows[i].size) << i;
    EXPECT_EQ(h, rows[i].size) << i;
  }
  // Slots 1 to 3 take their reserved names; 0 has its own beside the hat.
  EXPECT_EQ(static_cast<unsigned int>(sh->ext->images[1].index), sh->ext->textures[4]);
  EXPECT_NE(static_cast<unsigned int>(sh->ext->images[0].index), sh->ext->textures[GF_TEX_HAT]);
  EXPECT_EQ(sh->ext->images[4].index, -1);
  EXPECT_EQ(sh->ext->images[4].visible, 0);
  int before = sh->ext->images[0].index;
  setCurrentLogoImage();
  EXPECT_EQ(sh->ext->images[0].index, before);
}

TEST_F(GlTest, PreviewInSlotZero) {
  KivImage preview;
  ASSERT_TRUE(preview.setImage(KivString(reinterpret_cast<const char*>(logo64png), static_cast<int>(logo64png_size))));
  EXPECT_FALSE(hasBackgroundImage());
  ASSERT_EQ(setCurrentBackgroundImage(preview, 0), 1);
  EXPECT_TRUE(hasBackgroundImage());
  EXPECT_TRUE(hasBackgroundImageAt(0));
  EXPECT_EQ(static_cast<unsigned int>(backgroundImageTextureName(0)), sh->ext->textures[11]);
  int w = 0, h = 0;
  textureSize(sh->ext->textures[11], &w, &h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(getCurrentBackgroundImage(0).intFields[KivImage::HeightSlot], 64);
  // An empty image empties the slot and releases the pixels.
  ASSERT_EQ(setCurrentBackgroundImage(KivImage(), 0), 1);
  EXPECT_FALSE(hasBackgroundImage());
  textureSize(sh->ext->textures[11], &w, &h);
  EXPECT_EQ(w, 0);
  // A size beyond the driver's limit is a texture failure, not a crash.
  KivImage huge = preview;
  huge.intFields.r(KivImage::WidthSlot) = gfMaxTextureSize + 1;
  EXPECT_EQ(setCurrentBackgroundImage(huge, 1), 0);
  EXPECT_FALSE(hasBackgroundImageAt(1));
}

}  // namespace images_gui_test
