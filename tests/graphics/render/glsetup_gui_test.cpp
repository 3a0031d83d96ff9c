// What ginit and initGL leave in a real context: the fixed lists (and no
// other list in the renderer's namespace), the marker and symbol textures
// as their bitmaps say, the hat profile, the list bases, the interaction
// resets, the colour table read with the background colour cleared, and
// the cursor table with its colours.
#include <gtest/gtest.h>

#include "tests/graphics/render/glviewer.h"

#include <cstring>

#include "graphics/render/cursors.h"
#include "graphics/render/textures.h"

extern int SPHERE_LI_OFF, SKINCOLOR_LI_OFF;
extern float alphaCorrect[4];

namespace glsetup_gui_test {

using glviewer::ViewerTest;

bool bit(const unsigned char* bits, int size, int x, int y) {
  return bits[y * ((size + 7) / 8) + x / 8] & (0x80 >> (x % 8));
}

TEST_F(ViewerTest, SetUpMakesItsListsOnly) {
  EXPECT_TRUE(glIsList(4));
  EXPECT_TRUE(glIsList(12));
  // Besides 4 and 12 only the label fonts' characters (the colour table
  // is read with its fonts), 256 for each of the slots 0 to 6 and 21.
  auto fontList = [](unsigned list) {
    if (list < 10110) return false;
    unsigned slot = (list - 10110) / 256;
    return slot <= 6 || slot == 21;
  };
  int others = 0, fonts = 0;
  for (unsigned list = 1; list < 20000; list++) {
    if (list == 4 || list == 12 || !glIsList(list)) continue;
    if (fontList(list))
      fonts++;
    else
      others++;
  }
  EXPECT_EQ(others, 0);
  EXPECT_EQ(fonts, 8 * 256);
  EXPECT_EQ(SPHERE_LI_OFF, 3 * sh->MnGrobs + 81349);
  EXPECT_EQ(SKINCOLOR_LI_OFF, 3 * sh->MnGrobs + 81350);

  // List 12 moves what follows out of view.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glCallList(12);
  double M[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, M);
  glPopMatrix();
  EXPECT_EQ(M[12], 10000);

  // List 4: a 7 x 7 bitmap drawn round the raster position.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_FOG);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glColor3f(1, 1, 1);
  glRasterPos2f(0, 0);  // pixel (160, 120)
  glCallList(4);
  std::vector<unsigned char> p = viewer->read();
  int lit = 0;
  for (int y = 110; y < 130; y++)
    for (int x = 150; x < 170; x++) {
      glviewer::Rgb c = viewer->at(p, x, y);
      if (c.r == 255 && c.g == 255 && c.b == 255) {
        lit++;
        EXPECT_TRUE(x >= 157 && x < 164 && y >= 117 && y < 124) << x << "," << y;
      }
    }
  EXPECT_EQ(lit, 13);  // the two diagonals of the cross
  EXPECT_EQ(viewer->at(p, 157, 117).r, 255);
  EXPECT_EQ(viewer->at(p, 160, 120).r, 255);
}

TEST_F(ViewerTest, TexturesFollowTheirBitmaps) {
  struct Case {
    int index, size;
    GLenum format;
    int set, clear;  // texel values for a set and a clear bit
  } cases[] = {
      {GF_TEX_BENZENE, 64, GL_LUMINANCE, 255, 128},
      {GF_TEX_PLUS, 32, GL_LUMINANCE, 255, 128},
      {GF_TEX_MINUS, 32, GL_LUMINANCE, 255, 128},
      {GF_TEX_CROSS, 8, GL_ALPHA, 255, 0},
      {GF_TEX_LETTER_R, 16, GL_ALPHA, 255, 0},
      {GF_TEX_LETTER_M, 16, GL_ALPHA, 255, 0},
      {GF_TEX_LETTER_O, 16, GL_ALPHA, 255, 0},
  };
  for (const Case& c : cases) {
    int size = 0;
    const unsigned char* bits = gfBitmap(c.index, &size);
    ASSERT_NE(bits, nullptr);
    ASSERT_EQ(size, c.size);
    ASSERT_TRUE(glIsTexture(sh->ext->textures[c.index])) << c.index;
    glBindTexture(GL_TEXTURE_2D, sh->ext->textures[c.index]);
    GLint w = 0, filter = 0, wrap = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(w, c.size);
    EXPECT_EQ(filter, GL_LINEAR);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    std::vector<unsigned char> texels(static_cast<size_t>(c.size) * c.size);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, c.format, GL_UNSIGNED_BYTE, texels.data());
    int wrong = 0, set = 0;
    for (int y = 0; y < c.size; y++)
      for (int x = 0; x < c.size; x++) {
        bool on = bit(bits, c.size, x, y);
        set += on;
        int want = on ? c.set : c.clear;
        if (std::abs(texels[y * c.size + x] - want) > 1) wrong++;
      }
    EXPECT_EQ(wrong, 0) << c.index;
    EXPECT_GT(set, 0) << c.index;
    EXPECT_LT(set, c.size * c.size) << c.index;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  // Polarity: the letters are an opaque square with clear strokes; the
  // cross is an opaque symbol on clear.
  int size = 0;
  const unsigned char* r = gfBitmap(GF_TEX_LETTER_R, &size);
  EXPECT_TRUE(bit(r, 16, 0, 0));
  EXPECT_TRUE(bit(r, 16, 15, 15));
  const unsigned char* x = gfBitmap(GF_TEX_CROSS, &size);
  EXPECT_TRUE(bit(x, 8, 0, 0));
  EXPECT_FALSE(bit(x, 8, 3, 0));
  // The 61 names are names of this context.
  for (int i = 0; i < GF_TEXTURES; i++) EXPECT_NE(sh->ext->textures[i], 0u) << i;
}

TEST_F(ViewerTest, HatProfileTexture) {
  glBindTexture(GL_TEXTURE_1D, sh->ext->textures[GF_TEX_HAT]);
  float texels[16];
  glGetTexImage(GL_TEXTURE_1D, 0, GL_LUMINANCE, GL_FLOAT, texels);
  const float want[16] = {0, 0, 0, 0, 0, 0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0, 0, 0};
  for (int i = 0; i < 16; i++) EXPECT_NEAR(texels[i], want[i], 1.0 / 255) << i;
  GLint wrap = 0;
  glGetTexParameteriv(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, &wrap);
  EXPECT_EQ(wrap, GL_REPEAT);
  glBindTexture(GL_TEXTURE_1D, 0);
}

TEST_F(ViewerTest, GinitResetsInteractionAndReadsTheColours) {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  EXPECT_EQ(g->interaction[0], 1);
  for (int i = 1; i < 6; i++) EXPECT_EQ(g->interaction[i], 0) << i;
  EXPECT_EQ(g->cursor, 0);
  EXPECT_EQ(g->pickedPairDist, -1);
  EXPECT_FLOAT_EQ(g->colorBarPos[0], 0.9f);
  EXPECT_FLOAT_EQ(g->colorBarPos[1], 0.5f);
  EXPECT_EQ(g->windowExists, 1);
  EXPECT_EQ(sh->graphicsActive, 1);
  EXPECT_FLOAT_EQ(alphaCorrect[0], 0.9659258f);
  EXPECT_FLOAT_EQ(alphaCorrect[1], -0.25881904f);
  // The colour text of the viewer was read: its background is "sky".
  EXPECT_EQ(nkr, 9);
  EXPECT_STREQ(kr[g->backgroundIndex].name, "sky");
  float clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_FLOAT_EQ(clear[0], 0.2f);
  EXPECT_FLOAT_EQ(clear[2], 0.6f);
  // A second start repeats the set-up harmlessly.
  g->interaction[3] = 9;
  ASSERT_EQ(ginit(), 1);
  EXPECT_EQ(g->interaction[3], 0);
  EXPECT_EQ(sh->graphicsActive, 1);
}

TEST_F(ViewerTest, GraphicsOffSkipsTheWindow) {
  viewer->close();
  sh->ext->graphicsOff = 1;
  sh->ext->interaction[2] = 5;
  EXPECT_EQ(ginit(), 1);
  EXPECT_EQ(sh->ext->interaction[2], 0);
  EXPECT_EQ(sh->graphicsActive, 0);
  sh->ext->graphicsOff = 0;
}

TEST(CursorContrast, BlackOnLightBackgrounds) {
  struct Case {
    float r, g, b;
    unsigned short expected;
  } cases[] = {
      {1, 1, 1, 0},         // white: black cursors
      {0, 0, 0, 0xFF00},    // black: light cursors
      {0, 1, 0, 0},         // 0.5 exactly counts as light
      {1, 0, 0.9f, 0xFF00},  // 0.48
      {0.2f, 0.4f, 0.6f, 0xFF00},
  };
  for (const Case& c : cases) {
    unsigned short rgb[3] = {1, 1, 1};
    gfCursorContrast(c.r, c.g, c.b, rgb);
    for (unsigned short v : rgb) EXPECT_EQ(v, c.expected) << c.r << " " << c.g << " " << c.b;
  }
}

TEST_F(ViewerTest, CursorTableFollowsTheMode) {
  GF_WINDOW* w = &sh->ext->mainWindow;
  for (int i = 0; i < GF_CURSORS; i++) EXPECT_NE(w->cursors[i], 0u) << i;
  EXPECT_EQ(currentGfCursor, 0);
  int errorsBefore = lastXerr;
  gfDefineCursor(7);
  EXPECT_EQ(currentGfCursor, 7);
  EXPECT_EQ(sh->ext->cursor, 7);
  gfDefineCursor(GF_CURSOR_BUSY);
  EXPECT_EQ(currentGfCursor, GF_CURSOR_BUSY);
  gfDefineCursor(40);  // out of the table: nothing
  EXPECT_EQ(currentGfCursor, GF_CURSOR_BUSY);
  // The mode's cursor, except in rectangular selection (11).
  auto* mode = glviewer::setting<S_VAPREF>("GRAPHICS.mode", WD_PREFERENCE);
  ASSERT_NE(mode, nullptr);
  mode->current = 12;
  wwDefineCursor();
  EXPECT_EQ(currentGfCursor, 12);
  mode->current = 11;
  wwDefineCursor();
  EXPECT_EQ(currentGfCursor, 12);
  mode->current = 0;
  vkRecolorCursors();
  XSync(viewer->display(), False);
  EXPECT_EQ(lastXerr, errorsBefore);
}

}  // namespace glsetup_gui_test
