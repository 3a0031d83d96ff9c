// The graphic-string picker on a real GL context: the pick box around the
// anchor with its edges, the nearer of two overlapping strings, jammed
// pick boxes repaired and kept, the reserved entries 64 and 65, and the
// back buffer rendered again without the picked string.
#include <GL/gl.h>

#include "engine/objects/grob/stla.h"
#include "engine/shell/interp/gfstate.h"
#include "graphics/display/strings.h"
#include "graphics/render/pick.h"
#include "tests/graphics/render/glfixture.h"
#include "tests/graphics/render/glviewer.h"

namespace pickstring_gui_test {

using glfixture::GlTest;
using glfixture::kHeight;
using glfixture::kWidth;

// The window pixel of a normalised anchor coordinate.
int px(float x) { return static_cast<int>((x + 1) * kWidth / 2); }
int py(float y) { return static_cast<int>((y + 1) * kHeight / 2); }

// Empties the string table and deletes the string lists.
void clearStrings() {
  for (S_STLA& s : sh->ext->strings) s = S_STLA{};
  sh->ext->nGraphicStrings = 0;
  for (unsigned k = 0; k < 66; k++)
    if (glIsList(GF_STRING_LISTS + k)) glDeleteLists(GF_STRING_LISTS + k, 1);
}

// Table entry k shown at (x, y, z) with a pick box; no text, no list.
S_STLA* showString(int k, float x, float y, float z, short ascent, short descent, short width) {
  S_STLA* s = &sh->ext->strings[k];
  *s = S_STLA{};
  s->x = x, s->y = y, s->z = z;
  s->ascent = ascent, s->descent = descent, s->width = width;
  s->dsw[0] = 1;
  s->font = s->altFont = -1;
  if (k < GF_MAX_STRINGS && sh->ext->nGraphicStrings <= k) sh->ext->nGraphicStrings = k + 1;
  return s;
}

// The list of entry k: an unlit quad of colour rgb over window units
// x0..x1 (all of the height), drawn with matrices of its own.
void quadList(int k, float r, float g, float b, float x0, float x1) {
  glNewList(GF_STRING_LISTS + static_cast<unsigned>(k), GL_COMPILE);
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glColor3f(r, g, b);
  glRectf(x0, -1, x1, 1);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
  glEndList();
}

// Fills the back buffer with magenta, keeping the clear colour.
void paintBack() {
  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  glDrawBuffer(GL_BACK);
  glClearColor(1, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(clear[0], clear[1], clear[2], clear[3]);
}

class PickStringTest : public GlTest {
protected:
  void TearDown() override {
    clearStrings();
    GlTest::TearDown();
  }
};

TEST_F(PickStringTest, PointerInsideThePickBoxAndJustOutside) {
  showString(0, 0, 0, -0.5f, 12, 3, 40);
  const int x = px(0), y = py(0);
  const struct {
    int dx, dy;
    bool picked;
  } cases[] = {
      {0, 0, true},   {40, 12, true},  {40, -3, true},  {20, 5, true},  // edges belong to the box
      {-1, 0, false}, {41, 0, false},  {20, 13, false}, {20, -4, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vkPickLabel(x + c.dx, y + c.dy), c.picked ? 0 : -1) << c.dx << " " << c.dy;
  // A string that is not shown is not picked.
  sh->ext->strings[0].dsw[0] = 0;
  EXPECT_EQ(vkPickLabel(x + 5, y + 5), -1);
}

TEST_F(PickStringTest, TheNearerOfTwoOverlappingStrings) {
  const int x = px(0) + 5, y = py(0) + 2;
  const struct {
    float z0, z1;
    int picked;
  } cases[] = {{-0.5f, -0.9f, 1}, {-0.9f, -0.5f, 0}, {0.2f, 0.2f, 0}, {0.99f, 1.5f, 0}, {1.5f, 0.4f, 1}};
  for (const auto& c : cases) {
    showString(0, 0, 0, c.z0, 10, 2, 30);
    showString(1, -0.01f, -0.01f, c.z1, 10, 2, 30);
    EXPECT_EQ(vkPickLabel(x, y), c.picked) << c.z0 << " " << c.z1;
  }
  // Both behind the far plane: nothing.
  showString(0, 0, 0, 1.5f, 10, 2, 30);
  showString(1, 0, 0, 2, 10, 2, 30);
  EXPECT_EQ(vkPickLabel(x, y), -1);
}

TEST_F(PickStringTest, JammedPickBoxesAreRepairedAndKept) {
  const struct {
    short ascent, descent, width;
    short wantAscent, wantDescent, wantWidth;
  } cases[] = {
      {12, 3, 0, 10, 0, 10},  {0, 3, 40, 10, 0, 10},  {12, -1, 40, 10, 0, 10},
      {-5, -5, -5, 10, 0, 10}, {12, 0, 40, 12, 0, 40}, {1, 0, 1, 1, 0, 1},  // sound ones stay
  };
  const int x = px(0.5f), y = py(-0.5f);
  for (const auto& c : cases) {
    // The pick runs even when the pointer is elsewhere.
    S_STLA* s = showString(3, 0.5f, -0.5f, 0, c.ascent, c.descent, c.width);
    EXPECT_EQ(vkPickLabel(0, 0), -1);
    EXPECT_EQ(s->ascent, c.wantAscent) << c.ascent << " " << c.descent << " " << c.width;
    EXPECT_EQ(s->descent, c.wantDescent) << c.ascent << " " << c.descent << " " << c.width;
    EXPECT_EQ(s->width, c.wantWidth) << c.ascent << " " << c.descent << " " << c.width;
  }
  // The repaired box is 10 x 10 above the anchor.
  showString(3, 0.5f, -0.5f, 0, 0, 0, 0);
  EXPECT_EQ(vkPickLabel(x + 10, y + 10), 3);
  EXPECT_EQ(vkPickLabel(x + 11, y + 5), -1);
  EXPECT_EQ(vkPickLabel(x + 5, y - 1), -1);
}

TEST_F(PickStringTest, ReservedEntriesAndStaleOnesPastTheCount) {
  showString(0, -0.5f, -0.5f, 0, 10, 0, 10);
  showString(GF_CURSOR_STRING, 0, 0, 0, 10, 0, 10);
  showString(GF_BAR_STRING, 0.5f, 0.5f, 0, 10, 0, 10);
  // An entry past the count keeps what a deleted string left.
  S_STLA* stale = &sh->ext->strings[5];
  *stale = sh->ext->strings[0];
  stale->x = stale->y = 0.25f;
  ASSERT_EQ(sh->ext->nGraphicStrings, 1);
  EXPECT_EQ(vkPickLabel(px(-0.5f) + 1, py(-0.5f) + 1), 0);
  EXPECT_EQ(vkPickLabel(px(0) + 1, py(0) + 1), GF_CURSOR_STRING);
  EXPECT_EQ(vkPickLabel(px(0.5f) + 1, py(0.5f) + 1), GF_BAR_STRING);
  EXPECT_EQ(vkPickLabel(px(0.25f) + 1, py(0.25f) + 1), -1);
  // The cursor string above the colour-bar anchor: the nearer wins.
  sh->ext->strings[GF_CURSOR_STRING].x = sh->ext->strings[GF_CURSOR_STRING].y = 0.5f;
  sh->ext->strings[GF_CURSOR_STRING].z = -0.5f;
  EXPECT_EQ(vkPickLabel(px(0.5f) + 1, py(0.5f) + 1), GF_CURSOR_STRING);
}

// On a viewer whose back buffer can be read: the list of each string
// draws a quad of its own colour over half of the window.
class PickStringViewerTest : public glviewer::ViewerTest {
protected:
  void TearDown() override {
    clearStrings();
    ViewerTest::TearDown();
  }
};

TEST_F(PickStringViewerTest, PickedStringIsLeftOutOfTheBackBuffer) {
  const int W = viewer->width(), H = viewer->height();
  auto px = [W](float x) { return static_cast<int>((x + 1) * W / 2); };
  auto py = [H](float y) { return static_cast<int>((y + 1) * H / 2); };
  showString(0, -0.5f, 0, -0.5f, 10, 0, 10);
  showString(1, 0.5f, 0, -0.5f, 10, 0, 10);
  quadList(0, 0, 1, 0, -1, 0);  // string 0 covers the left half green
  quadList(1, 0, 0, 1, 0, 1);   // string 1 the right half blue
  const int left = W / 4, right = 3 * W / 4, mid = H / 2;
  paintBack();
  ASSERT_EQ(vkPickLabel(px(-0.5f) + 2, py(0) + 2), 0);
  // The scene again with string 0 left out: the background on the left.
  std::vector<unsigned char> back = viewer->read();
  const glviewer::Rgb l = viewer->at(back, left, mid), r = viewer->at(back, right, mid);
  EXPECT_EQ(l.r, 0x33);
  EXPECT_EQ(l.g, 0x66);
  EXPECT_EQ(l.b, 0x99);
  EXPECT_EQ(r.r, 0);
  EXPECT_EQ(r.g, 0);
  EXPECT_EQ(r.b, 255);
  EXPECT_EQ(sh->ext->strings[0].dsw[0] & 1, 1u);  // shown again
  // The colour-bar anchor is picked without rendering.
  showString(GF_BAR_STRING, 0, 0.5f, -0.5f, 10, 0, 10);
  paintBack();
  ASSERT_EQ(vkPickLabel(px(0) + 2, py(0.5f) + 2), GF_BAR_STRING);
  back = viewer->read();
  const glviewer::Rgb m = viewer->at(back, left, mid);
  EXPECT_EQ(m.r, 255);
  EXPECT_EQ(m.g, 0);
  EXPECT_EQ(m.b, 255);
}

}  // namespace pickstring_gui_test
