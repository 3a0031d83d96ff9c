// Tests of the graphics-window extension record's copy: a copy made from a
// record that is then destroyed keeps working texts, strings, fonts and
// images of its own (under the sanitizers: no double free, no leak), and
// keeps the GL names and window of its own context.
#include "engine/shell/interp/gfstate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "tests/engine/testshell.h"

namespace gfstate_test {

class GfStateTest : public testshell::ShellTest {};

KivImage namedImage(const char* name) {
  KivImage image;
  image.setImage(ImageTypePng, 4, 2, KivString("bytes"));
  image.stringFields.setAt(KivImage::NameSlot, KivString(name));
  image.setOffset(0.25, 0.5);
  return image;
}

// A source with every owned part filled.
std::unique_ptr<GF_WINDOW_DATA_EXT> filledSource() {
  auto o = std::make_unique<GF_WINDOW_DATA_EXT>();
  o->backgroundIndex = 7;
  o->centre[1] = 2.5f;
  o->data.hbondLimit = 3.25;
  o->gfPlanesUsed = 6;
  o->gfPlaneName[1] = strdup("front");
  o->gfPlaneName[2] = strdup("back");
  o->strings[0].text = strdup("label one");
  o->strings[0].font = 1;
  o->strings[0].picture = new KivImage(namedImage("pic"));
  o->strings[0].pictureTexture = 41;
  o->nGraphicStrings = 1;
  o->userFonts.push_back(nullptr);
  S_FONT* f = static_cast<S_FONT*>(std::calloc(1, sizeof(S_FONT)));
  f->size = 18;
  f->valid = 1;
  f->texture = 12;
  o->userFonts.push_back(f);
  o->labelFonts[GF_ATOM_FONT].size = 14;
  o->labelFonts[GF_ATOM_FONT].valid = 1;
  o->fonts.append(KivString("-misc-fixed"));
  o->dotBalls = static_cast<S_AT_**>(std::calloc(10000, sizeof(S_AT_*)));
  o->nDotBalls = 3;
  o->images[0].index = 5;
  o->images[0].image = namedImage("logo");
  o->images[0].visible = 1;
  o->bgTextures = {20, -1};
  o->bgImages = {namedImage("sky"), KivImage()};
  o->curSlideshow = KivString("show");
  o->textures[3] = 99;
  o->planeLists[1] = 501;
  return o;
}

TEST_F(GfStateTest, CopyOutlivesItsSource) {
  GF_WINDOW_DATA_EXT copy;
  // What the copy held before is given back, not leaked.
  copy.gfPlaneName[1] = strdup("old");
  copy.strings[0].text = strdup("old label");
  copy.userFonts.push_back(static_cast<S_FONT*>(std::calloc(1, sizeof(S_FONT))));
  copy.dotBalls = static_cast<S_AT_**>(std::calloc(10000, sizeof(S_AT_*)));
  copy.textures[3] = 33;
  copy.planeLists[1] = 7;
  {
    auto source = filledSource();
    ASSERT_TRUE(copy.copyFrom(*source));
    EXPECT_NE(copy.gfPlaneName[1], source->gfPlaneName[1]);
    EXPECT_NE(copy.strings[0].text, source->strings[0].text);
    EXPECT_NE(copy.userFonts[1], source->userFonts[1]);
    EXPECT_NE(copy.dotBalls, source->dotBalls);
  }
  // The source is gone: everything the copy reads is its own or shared.
  EXPECT_EQ(copy.backgroundIndex, 7);
  EXPECT_EQ(copy.centre[1], 2.5f);
  EXPECT_EQ(copy.data.hbondLimit, 3.25);
  EXPECT_EQ(copy.gfPlanesUsed, 6);
  EXPECT_STREQ(copy.gfPlaneName[1], "front");
  EXPECT_STREQ(copy.gfPlaneName[2], "back");
  EXPECT_EQ(copy.gfPlaneName[3], nullptr);
  ASSERT_EQ(copy.nGraphicStrings, 1);
  EXPECT_STREQ(copy.strings[0].text, "label one");
  EXPECT_EQ(copy.strings[0].font, 1);
  ASSERT_NE(copy.strings[0].picture, nullptr);
  EXPECT_STREQ(copy.strings[0].picture->stringFields[KivImage::NameSlot].c_str(), "pic");
  ASSERT_EQ(copy.userFonts.size(), 2u);
  EXPECT_EQ(copy.userFonts[0], nullptr);
  ASSERT_NE(copy.userFonts[1], nullptr);
  EXPECT_EQ(copy.userFonts[1]->size, 18);
  EXPECT_EQ(copy.labelFonts[GF_ATOM_FONT].size, 14);
  ASSERT_EQ(copy.fonts.size(), 1);
  EXPECT_STREQ(copy.fonts[0].c_str(), "-misc-fixed");
  ASSERT_NE(copy.dotBalls, nullptr);
  EXPECT_EQ(copy.nDotBalls, 3);
  EXPECT_STREQ(copy.images[0].image.stringFields[KivImage::NameSlot].c_str(), "logo");
  EXPECT_EQ(copy.images[0].visible, 1);
  ASSERT_EQ(copy.bgImages.size(), 2u);
  EXPECT_STREQ(copy.bgImages[0].stringFields[KivImage::NameSlot].c_str(), "sky");
  EXPECT_EQ(copy.bgImages[0].doubleFields[KivImage::OffsetYSlot], 0.5);
  EXPECT_STREQ(copy.curSlideshow.c_str(), "show");
  // GL names belong to a context: the copy's own stay, the lists and
  // textures it took over must be made again in it.
  EXPECT_EQ(copy.textures[3], 33u);
  EXPECT_EQ(copy.planeLists[1], 7u);
  EXPECT_EQ(copy.images[0].index, -1);
  EXPECT_EQ(copy.bgTextures, (std::vector<int>{-1, -1}));
  EXPECT_EQ(copy.strings[0].pictureTexture, 0u);
  EXPECT_EQ(copy.userFonts[1]->valid, 0);
  EXPECT_EQ(copy.userFonts[1]->texture, 0u);
  EXPECT_EQ(copy.labelFonts[GF_ATOM_FONT].valid, 0);
  EXPECT_EQ(copy.currentWindow, &copy.mainWindow);
  // Written through the copy, a shared image leaves its other holders alone.
  KivImage held = copy.bgImages[0];
  copy.bgImages[0].setOffset(0.75, 0.75);
  EXPECT_EQ(held.doubleFields[KivImage::OffsetXSlot], 0.25);
}

// A second copy over a first frees what the first made; a copy from
// itself changes nothing.
TEST_F(GfStateTest, CopyOverACopyAndOntoItself) {
  GF_WINDOW_DATA_EXT copy;
  auto a = filledSource();
  ASSERT_TRUE(copy.copyFrom(*a));
  GF_WINDOW_DATA_EXT empty;
  ASSERT_TRUE(copy.copyFrom(empty));
  EXPECT_EQ(copy.gfPlaneName[1], nullptr);
  EXPECT_EQ(copy.strings[0].text, nullptr);
  EXPECT_EQ(copy.strings[0].picture, nullptr);
  EXPECT_TRUE(copy.userFonts.empty());
  EXPECT_EQ(copy.dotBalls, nullptr);
  ASSERT_TRUE(a->copyFrom(*a));
  EXPECT_STREQ(a->gfPlaneName[1], "front");
  EXPECT_STREQ(a->strings[0].text, "label one");
  EXPECT_EQ(a->images[0].index, 5);
}

}  // namespace gfstate_test
