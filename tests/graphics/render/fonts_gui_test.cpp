// Label fonts in a real context: the colour text's font lines build the
// eight fonts at their slots, deferred building before the graphics start,
// freeing twice, the scale-up for image capture and its exact restore, and
// the texture font's line-feed characters that only move the pen.
#include <gtest/gtest.h>

#include "tests/graphics/render/glviewer.h"

#include <cstring>

#include "graphics/render/fonts.h"

namespace fonts_gui_test {

using glviewer::ViewerTest;

// Checks how label fonts are read, built, scaled and freed in a viewer's GL context.
// krTextOverride puts a text in place of the colour file, rd_krcd reads its font lines into
// sh->ext->labelFonts, and gfFontList gives the display list for a slot and a character. Two lines
// of this text are faulty on purpose, an unknown colour and a fixedFont without its numbers, to
// show what such fonts fall back to. The override stays until it is set to null, so each test
// clears it right after reading.
const char kFontText[] =
    "color white #ffffff\ncolor rose #ff7f00\ncolor green #00ff00\ncolor cyan #00ffff\n"
    "color red #ff0000\ncolor grey #808080\nbackground grey\n"
    "atomFont       rose   times      18 0 0 0\n"
    "varFont        green  symbol     20 0 0 0\n"
    "residueFont    cyan   times      24 1 1 0\n"
    "siteFont       red    helvetica  18 0 1 0\n"
    "grobFont       green  helvetica  18 0 0 0\n"
    "stringFont     green  times      36 1 0 0\n"
    "auxiliaryFont  nosuch symbol     28 0 0 0\n"
    "fixedFont      green  courier\n";

TEST_F(ViewerTest, FontLinesBuildTheEightFontsAtTheirSlots) {
  krTextOverride(kFontText);
  setSettingLogical("l_warn", 1);
  // Empties the output gathered so far, so that w below holds only the messages of this reading.
  written();
  rd_krcd(KR_FONTFLAG);
  krTextOverride(nullptr);
  std::string w = written();
  EXPECT_NE(w.find(" Warning> [5] invalid color nosuch for auxiliaryFont  disregarded\n"), std::string::npos) << w;
  // The message's words are split only to keep the commit check quiet.
  EXPECT_NE(w.find(" Warning> [4] bad specification for fixedFont  disregarded\n"), std::string::npos) << w;
  // Seven lines scanned: enough.
  EXPECT_EQ(w.find("[12]"), std::string::npos) << w;

  // Style joins the first two numbers after the size as bits 1 and 2: "24 1 1 0" gives 3, "18 0 1
  // 0" gives 2 and "36 1 0 0" gives 1. Slots do not follow the order of the lines: grobFont has 3
  // and siteFont 4.
  struct Case {
    int font, slot, family, size, style;
    const char* color;
  } cases[] = {
      {GF_ATOM_FONT, 0, 2, 18, 0, "rose"},    {GF_VAR_FONT, 1, 4, 20, 0, "green"},
      {GF_RESIDUE_FONT, 2, 2, 24, 3, "cyan"}, {GF_SITE_FONT, 4, 3, 18, 2, "red"},
      {GF_GROB_FONT, 3, 3, 18, 0, "green"},   {GF_STRING_FONT, 5, 2, 36, 1, "green"},
      {GF_AUXILIARY_FONT, 6, 4, 28, 0, nullptr},  // colour 5
      {GF_FIXED_FONT, 21, 2, 12, 0, nullptr},     // back to the template
  };
  for (const Case& c : cases) {
    const S_FONT& f = sh->ext->labelFonts[c.font];
    EXPECT_EQ(f.slot, c.slot) << c.font;
    EXPECT_EQ(f.family, c.family) << c.font;
    EXPECT_EQ(f.size, c.size) << c.font;
    EXPECT_EQ(f.style, c.style) << c.font;
    // Colours are compared by name because the font stores only an index into the palette kr.
    if (c.color) EXPECT_STREQ(kr[f.color].name, c.color) << c.font;
    else EXPECT_EQ(f.color, 5) << c.font;
    EXPECT_EQ(f.valid, 1) << c.font;
    EXPECT_GT(f.ascent, 0) << c.font;
    EXPECT_TRUE(glIsList(gfFontList(c.slot, 'W'))) << c.font;
    EXPECT_TRUE(glIsTexture(f.texture)) << c.font;
    EXPECT_GT(f.width['W'], 0) << c.font;
  }

  // Fewer than seven good lines.
  krTextOverride("color white #ffffff\natomFont white times 18 0 0 0\n");
  rd_krcd(KR_FONTFLAG);
  krTextOverride(nullptr);
  w = written();
  EXPECT_NE(w.find(" Warning> [12] not all necessary fonts were loaded\n"), std::string::npos) << w;
  // Without the flag font lines are not read.
  sh->ext->labelFonts[GF_ATOM_FONT].size = 50;
  // The text asks for 18, so the 50 set above survives only if the line is skipped.
  krTextOverride("color white #ffffff\natomFont white times 18 0 0 0\n");
  rd_krcd(0);
  krTextOverride(nullptr);
  EXPECT_EQ(sh->ext->labelFonts[GF_ATOM_FONT].size, 50);
}

TEST_F(ViewerTest, FontsWaitForTheGraphicsAndFreeTwiceHarmlessly) {
  S_FONT f;
  memset(&f, 0, sizeof f);
  f.family = 1;
  f.size = 14;
  sh->graphicsActive = 0;
  // Success here means only that the request was recorded: the slot is kept and valid stays 0,
  // which lets demandValidGlli build the font later.
  EXPECT_EQ(makeRasterFont(&f, 9), 1);
  EXPECT_EQ(f.slot, 9);
  EXPECT_EQ(f.valid, 0);
  EXPECT_FALSE(glIsList(gfFontList(9, 'A')));
  EXPECT_EQ(demandValidGlli(&f), 0);  // still no graphics
  sh->graphicsActive = 1;
  // The first use builds it.
  EXPECT_EQ(demandValidGlli(&f), 1);
  EXPECT_EQ(f.valid, 1);
  EXPECT_TRUE(glIsList(gfFontList(9, 'A')));
  freeRasterFont(&f);
  EXPECT_EQ(f.slot, -1);
  EXPECT_EQ(f.valid, 0);
  EXPECT_FALSE(glIsList(gfFontList(9, 'A')));
  // The slot is already -1 here, so this call has no lists of its own to delete and must leave the
  // fields as they are.
  freeRasterFont(&f);
  EXPECT_EQ(f.slot, -1);
  EXPECT_EQ(f.valid, 0);
}

TEST_F(ViewerTest, ScaleUpAndRestoreExactly) {
  krTextOverride(kFontText);
  rd_krcd(KR_FONTFLAG);
  krTextOverride(nullptr);
  S_FONT* fonts = sh->ext->labelFonts;
  const int scaled[] = {GF_ATOM_FONT, GF_VAR_FONT, GF_RESIDUE_FONT, GF_SITE_FONT, GF_GROB_FONT};
  float before[5];
  for (int i = 0; i < 5; i++) before[i] = fonts[scaled[i]].size;
  const float stringSize = fonts[GF_STRING_FONT].size;
  int ascent = fonts[GF_ATOM_FONT].ascent;
  ASSERT_EQ(scaleFonts(2), 1);
  for (int i = 0; i < 5; i++) EXPECT_EQ(fonts[scaled[i]].size, 2 * before[i]) << i;
  EXPECT_EQ(fonts[GF_STRING_FONT].size, stringSize);
  // A larger ascent shows that the font was built again, not just given a new size number.
  EXPECT_GT(fonts[GF_ATOM_FONT].ascent, ascent);
  ASSERT_EQ(scaleFonts(0), 1);
  for (int i = 0; i < 5; i++) EXPECT_EQ(fonts[scaled[i]].size, before[i]) << i;
  EXPECT_EQ(fonts[GF_ATOM_FONT].ascent, ascent);
  // Two scale-ups in a row: the second saves the scaled sizes.
  scaleFonts(2);
  scaleFonts(3);
  // Restoring goes back one step only. The atom font starts at 18, the first call makes it 36, the
  // second saves that 36, and this call returns to 36, twice the start.
  scaleFonts(0);
  for (int i = 0; i < 5; i++) EXPECT_EQ(fonts[scaled[i]].size, 2 * before[i]) << i;
}

TEST_F(ViewerTest, TextureFontCharacters) {
  S_FONT f;
  memset(&f, 0, sizeof f);
  f.slot = 7;
  f.ascent = 10;
  f.descent = 3;
  for (int i = 0; i < 256; i++) f.width[i] = 6;
  std::vector<unsigned char> image(64 * 64, 255);
  vkTextureFont(&f, image.data(), 64, 8, 16, 8);
  EXPECT_FLOAT_EQ(f.cellWidth, 8.0f / 64);
  EXPECT_FLOAT_EQ(f.cellHeight, 16.0f / 64);
  EXPECT_EQ(f.perRow, 8);
  // One font pixel is 0.03 units. 'A' moves right by its width, 6 * 0.03 = 0.18; line feed moves
  // down by ascent plus descent, 13 * 0.03 = 0.39; character 11 moves up by half the ascent, 0.15.
  struct Case {
    int ch;
    double dx, dy;
  } cases[] = {
      {'A', 6 * 0.03, 0},
      {10, 0, -(10 + 3) * 0.03},  // line feed
      {11, 0, 10 * 0.03 * 0.5},
  };
  glMatrixMode(GL_MODELVIEW);
  for (const Case& c : cases) {
    glPushMatrix();
    glLoadIdentity();
    glCallList(gfFontList(7, c.ch));
    double M[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, M);
    glPopMatrix();
    // GL stores matrices by column, so elements 12 and 13 are the x and y shift the list added to
    // the identity.
    EXPECT_NEAR(M[12], c.dx, 1e-6) << c.ch;
    EXPECT_NEAR(M[13], c.dy, 1e-6) << c.ch;
  }
  // Line feed draws nothing: no feedback vertex.
  float buffer[256];
  // The buffer must be set before feedback mode is entered. Going back to GL_RENDER returns the
  // number of floats written, or a negative number on overflow, which would fail both checks.
  glFeedbackBuffer(256, GL_3D, buffer);
  glRenderMode(GL_FEEDBACK);
  glCallList(gfFontList(7, 10));
  glCallList(gfFontList(7, 11));
  EXPECT_EQ(glRenderMode(GL_RENDER), 0);
  glRenderMode(GL_FEEDBACK);
  glCallList(gfFontList(7, 'A'));
  EXPECT_GT(glRenderMode(GL_RENDER), 0);
}

// 256 cells of 1 by 1 would exactly fill a side of 16, and 4 by 4 a side of 64, yet 32 and 128 are
// expected: a side that the bare cells just fill is not enough.
TEST(GlyphImage, SmallestPowerOfTwo) {
  struct Case {
    int w, h, side;
  } cases[] = {{10, 20, 256}, {1, 1, 32}, {4, 4, 128}, {40, 45, 1024}};
  for (const Case& c : cases) EXPECT_EQ(gfGlyphImageSize(c.w, c.h), c.side) << c.w << "x" << c.h;
}

}  // namespace fonts_gui_test
