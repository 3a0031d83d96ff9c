// Labels and graphic strings drawn in a real context and replayed in
// GL_3D_COLOR feedback: atom labels at their atom in the label colour,
// residue labels in the residue font's colour, the two layers, styles 5
// and 6 left to the chemical labels, and string lists made only once the
// graphics has started.
#include <gtest/gtest.h>

#include "engine/io/write/colorlookup.h"
#include "tests/graphics/render/glfixture.h"

#include <string>
#include <vector>

#include "engine/objects/grob/stla.h"
#include "engine/objects/model/dsbits.h"
#include "engine/shell/interp/interp_pending.h"
#include "graphics/display/fontreg.h"
#include "graphics/display/labels.h"
#include "graphics/display/strings.h"
#include "graphics/render/fonts.h"

namespace labels_gui_test {

using glfixture::GlTest;

// The vertices of the polygons a list draws, in window pixels, with the
// colour of each.
struct Vertex {
  float x, y, r, g, b;
};

std::vector<Vertex> polygons(unsigned list) {
  static float buffer[1 << 18];
  glFeedbackBuffer(sizeof buffer / sizeof buffer[0], GL_3D_COLOR, buffer);
  glRenderMode(GL_FEEDBACK);
  glCallList(list);
  const int n = glRenderMode(GL_RENDER);
  std::vector<Vertex> out;
  for (int i = 0; i < n;) {
    const int token = static_cast<int>(buffer[i++]);
    if (token == GL_POLYGON_TOKEN) {
      const int k = static_cast<int>(buffer[i++]);
      for (int v = 0; v < k; v++, i += 7) out.push_back({buffer[i], buffer[i + 1], buffer[i + 3], buffer[i + 4], buffer[i + 5]});
    } else if (token == GL_PASS_THROUGH_TOKEN) {
      i++;
    } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
               token == GL_COPY_PIXEL_TOKEN) {
      i += 7;
    } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
      i += 14;
    } else {
      break;
    }
  }
  return out;
}

class LabelGlTest : public GlTest {
protected:
  unsigned compile(int layer, unsigned long long flags) {
    const unsigned list = layer ? 81280 : 81278;
    glNewList(list, GL_COMPILE);
    dsLabels(layer, flags);
    glEndList();
    return list;
  }
  static float minX(const std::vector<Vertex>& v) {
    float m = 1e9f;
    for (const Vertex& p : v) m = p.x < m ? p.x : m;
    return m;
  }
};

TEST_F(LabelGlTest, AtomLabelsAtTheirAtomInTheirColour) {
  std::vector<S_AT*> a = atoms(2);
  place(a[0], 0.25, 0.5, 0);
  place(a[1], -0.5, -0.5, 0);
  setPreference("atomLabelStyle", 0);
  a[0]->dsw[0] |= DS_LABEL;
  a[0]->atomLabelColor = static_cast<unsigned char>(vkfnkr("red"));
  std::vector<Vertex> v = polygons(compile(0, 0));
  ASSERT_FALSE(v.empty());
  // Identity matrices: x 0.25 is pixel 200 of 320.
  EXPECT_NEAR(minX(v), 200, 1.0);
  float rgb[3];
  paletteColor(a[0]->atomLabelColor, rgb);
  EXPECT_NEAR(v[0].r, rgb[0], 0.01);
  EXPECT_NEAR(v[0].g, rgb[1], 0.01);
  EXPECT_NEAR(v[0].b, rgb[2], 0.01);

  // On a CPK atom the label moves to layer 1, unless flags bit 32 puts
  // every label in layer 0.
  a[0]->dsw[0] |= DS_CPK;
  EXPECT_TRUE(polygons(compile(0, 0)).empty());
  EXPECT_FALSE(polygons(compile(1, 0)).empty());
  EXPECT_FALSE(polygons(compile(0, 1ULL << 32)).empty());
  EXPECT_TRUE(polygons(compile(1, 1ULL << 32)).empty());

  // Styles 5 and 6 are drawn by the chemical labels, not here.
  a[0]->dsw[0] &= ~DS_CPK;
  for (int style : {5, 6}) {
    setPreference("atomLabelStyle", style);
    EXPECT_TRUE(polygons(compile(0, 0)).empty()) << style;
  }
  setPreference("atomLabelStyle", 0);
}

TEST_F(LabelGlTest, ResidueLabelsInTheResidueFontColour) {
  std::vector<S_AT*> a = atoms(1);
  place(a[0], -0.5, 0, 0);
  const S_FONT& f = sh->ext->labelFonts[GF_RESIDUE_FONT];
  EXPECT_EQ(f.size, 24);
  EXPECT_EQ(f.style & 3, 3);  // bold italic
  a[0]->re->selMask |= 1;
  sh->slotLevel[0] = LEVEL_RESIDUE;
  S_VAIIAY keep{};
  int none = -1;
  keep.pt = &none;
  keep.size = 1;
  ASSERT_EQ(dsResidueLabel(0, &keep, 0), 1);
  ASSERT_TRUE(a[0]->re->dsw[0] & DS_RES_LABEL);
  a[0]->re->labelShift[0] = 50;  // half an Angstrom to the right
  std::vector<Vertex> v = polygons(compile(0, 0));
  ASSERT_FALSE(v.empty());
  EXPECT_NEAR(minX(v), 160, 1.0);  // x -0.5 + 0.5 is pixel 160
  // The residue font's colour: cyan of the colour text.
  EXPECT_EQ(a[0]->re->resLabelColor, f.color);
  EXPECT_STREQ(kr[f.color].name, "cyan");
  float rgb[3];
  paletteColor(f.color, rgb);
  EXPECT_NEAR(v[0].r, rgb[0], 0.01);
  EXPECT_NEAR(v[0].g, rgb[1], 0.01);
  EXPECT_NEAR(v[0].b, rgb[2], 0.01);
}

TEST_F(LabelGlTest, StringListsWaitForTheGraphics) {
  sh->graphicsActive = 0;
  S_STLA* l = stla_add("late", 0, -1, 0, 0, -0.5f, 0.5f);
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(mkStringList(0), 1);
  EXPECT_FALSE(glIsList(GF_STRING_LISTS));
  S_FONT* main = stla_get_main_font(l);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->valid, 0);
  sh->graphicsActive = 1;
  stla_graphics_started();
  EXPECT_EQ(main->valid, 1);
  EXPECT_TRUE(glIsList(gfFontList(main->slot, 'l')));
  EXPECT_TRUE(glIsList(GF_STRING_LISTS));
  // The pick box comes from the built font.
  EXPECT_EQ(l->ascent, main->ascent + 1);
  EXPECT_EQ(l->width, textWidth("late", main, stla_get_alt_font(l)));
  EXPECT_GT(l->width, 0);
  // Deleting the only string deletes its list and its fonts.
  ASSERT_TRUE(stla_delete(0));
  EXPECT_FALSE(glIsList(GF_STRING_LISTS));
  EXPECT_FALSE(glIsList(gfFontList(GF_USER_FONT_SLOT, 'l')));
}

TEST_F(LabelGlTest, PickBoxHeldInItsSixteenBits) {
  // A page may set a text far wider than the 16-bit pick box.
  const std::string wide(8000, 'W');
  S_STLA* l = stla_add(wide.c_str(), 0, -1, 0, 0, 0, 0);
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(mkStringList(0), 1);
  ASSERT_GT(textWidth(l->text, stla_get_main_font(l), nullptr), 32767);
  EXPECT_EQ(l->width, 32767);
  EXPECT_GT(l->ascent, 0);
  ASSERT_TRUE(stla_delete(0));
}

TEST_F(LabelGlTest, HandleMeasuresInItsRecordsFonts) {
  S_STLA* l = stla_add("ab\nlonger", 0, -1, 0, 0, 0, 0);
  ASSERT_NE(l, nullptr);
  const S_FONT* main = stla_get_main_font(l);
  const S_FONT* alt = stla_get_alt_font(l);
  ASSERT_NE(main, nullptr);
  {
    // The table's record, adopted: measured in its registry fonts.
    Vek2DLabel h(l, true);
    EXPECT_EQ(h.textWidth(), textWidth("longer", main, alt));
    EXPECT_GT(h.textWidth(), textWidth("ab", main, alt));
    EXPECT_EQ(h.textHeight(), textHeight("ab", main, alt) + textHeight("longer", main, alt));
    EXPECT_GT(h.textHeight(), 0);
  }
  EXPECT_EQ(l->refCount, 1);
  ASSERT_TRUE(stla_delete(0));
}

}  // namespace labels_gui_test
