// The font registry without an X server (fonts wait for the graphics):
// sharing within 2 points, references and the death of the last one, the
// limit of 256, range checks of family and size, the font numbers and the
// graphic listing.
#include <gtest/gtest.h>

#include <string>

#include "engine/objects/grob/stla.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/display/fontreg.h"
#include "tests/engine/testshell.h"

namespace fontreg_test {

class FontRegTest : public testshell::ShellOutputTest {
protected:
  template <class F>
  static std::string errorsOf(F f) {
    return testshell::errorsOf(f);
  }
  static int live() {
    VekGLFontList list = VekGLFontList::instance();
    int n = 0;
    for (int i = 0; i < list.size(); i++) n += list.font(i) != nullptr;
    return n;
  }
  std::string output() { return testshell::drain(out); }
};

TEST_F(FontRegTest, NearSizesShareOneFont) {
  VekGLFontList list = VekGLFontList::instance();
  S_STLA a{}, b{}, c{};
  a.family = b.family = c.family = FONT_FAMILY_SERIF;
  a.size = 12.6f;  // whole sizes 12 and 13: less than 2 apart
  b.size = 13.4f;
  c.size = 14.9f;  // 14: 2 away from 12, a font of its own
  ASSERT_TRUE(stla_make_fonts_nondef(&a));
  ASSERT_TRUE(stla_make_fonts_nondef(&b));
  ASSERT_TRUE(stla_make_fonts_nondef(&c));
  EXPECT_EQ(a.font, GF_FIRST_USER_FONT);
  EXPECT_EQ(b.font, a.font);
  EXPECT_EQ(b.altFont, a.altFont);
  EXPECT_NE(c.font, a.font);
  EXPECT_EQ(list.font(a.font - GF_FIRST_USER_FONT)->size, 12);
  EXPECT_EQ(list.font(a.font - GF_FIRST_USER_FONT)->refCount, 2);
  EXPECT_EQ(list.font(a.altFont - GF_FIRST_USER_FONT)->family, FONT_FAMILY_SYMBOL);
  // Nothing was built: the graphics has not started.
  EXPECT_EQ(list.font(0)->valid, 0);
  EXPECT_EQ(list.font(0)->slot, GF_USER_FONT_SLOT);

  // Style bits above the low three do not part fonts; bold does.
  EXPECT_EQ(list.findFont(FONT_FAMILY_SERIF, 12, 8), 0);
  EXPECT_EQ(list.findFont(FONT_FAMILY_SERIF, 12, 1), -1);
  EXPECT_EQ(list.findFont(FONT_FAMILY_MONO, 12, 0), -1);

  // The last reference frees the entry; the next font takes it.
  const int shared = a.font - GF_FIRST_USER_FONT;
  stla_free_fonts(&a);
  EXPECT_EQ(a.font, -1);
  EXPECT_EQ(a.altFont, -1);
  ASSERT_NE(list.font(shared), nullptr);
  stla_free_fonts(&b);
  EXPECT_EQ(list.font(shared), nullptr);
  S_STLA d{};
  d.family = FONT_FAMILY_MONO;
  d.size = 30;
  ASSERT_TRUE(stla_make_fonts_nondef(&d));
  EXPECT_EQ(d.font - GF_FIRST_USER_FONT, shared);
  stla_free_fonts(&c);
  stla_free_fonts(&d);
  EXPECT_EQ(live(), 0);
}

// A graphics object's heap label holds references of its own: the copy
// and the original each give theirs back when freed, and a label replaced
// by another gives back the old one's.
TEST_F(FontRegTest, GraphicsObjectLabelsHoldTheirOwnReferences) {
  VekGLFontList list = VekGLFontList::instance();
  S_STLA label{};
  label.text = const_cast<char*>("t");
  label.family = FONT_FAMILY_SANS;
  label.size = 16;
  ASSERT_TRUE(stla_make_fonts_nondef(&label));
  const int main = label.font - GF_FIRST_USER_FONT;
  S_VAGROB a{}, b{};
  ASSERT_TRUE(grob_set_label(&a, &label, 0));
  ASSERT_TRUE(grob_set_label(&b, &label, 0));
  EXPECT_EQ(list.font(main)->refCount, 3);
  ASSERT_TRUE(grob_set_label(&b, a.stla, 0));  // same fonts: one each still
  EXPECT_EQ(list.font(main)->refCount, 3);
  ASSERT_TRUE(grob_set_label(&b, b.stla, 0));  // its own label
  EXPECT_EQ(list.font(main)->refCount, 3);
  EXPECT_EQ(b.stla->font, main + GF_FIRST_USER_FONT);
  stla_free_fonts(&label);
  EXPECT_EQ(freeGrob(&a), 1);
  EXPECT_EQ(list.font(main)->refCount, 1);
  ASSERT_TRUE(grob_set_label(&b, nullptr, 0));
  EXPECT_EQ(b.stla, nullptr);
  EXPECT_EQ(live(), 0);
}

TEST_F(FontRegTest, DefaultsRangeChecksAndTheLimit) {
  S_STLA l{};
  ASSERT_TRUE(stla_make_fonts(&l));  // size 20, serif
  EXPECT_EQ(l.size, 20);
  EXPECT_EQ(l.family, FONT_FAMILY_SERIF);
  stla_free_fonts(&l);
  // Families and sizes from pages and files: refused before any font is
  // asked for, the record unchanged.
  struct Case {
    int family;
    float size;
  } bad[] = {{7, 12}, {-1, 12}, {FONT_FAMILY_SERIF, 5000}, {FONT_FAMILY_SERIF, 0.5f}, {FONT_FAMILY_SANS, 1e30f}};
  for (const Case& c : bad) {
    S_STLA r{};
    r.family = c.family;
    r.size = c.size;
    r.font = 3;
    bool made = true;
    EXPECT_EQ(errorsOf([&] { made = stla_make_fonts_nondef(&r); }), " Error> [615] font not found\n");
    EXPECT_FALSE(made) << c.family << " " << c.size;
    EXPECT_EQ(r.font, 3);
  }
  EXPECT_EQ(live(), 0);

  // 256 fonts at most.
  VekGLFontList list = VekGLFontList::instance();
  int index = -1;
  for (int i = 0; i < GF_USER_FONTS; i++) ASSERT_TRUE(list.makeNewFont(&index)) << i;
  bool made = true;
  EXPECT_EQ(errorsOf([&] { made = list.makeNewFont(&index); }), " Error> user font limit reached.\n\n");
  EXPECT_FALSE(made);
  list.incRef(7);
  list.decRef(7);  // freed: its entry is the next one given
  ASSERT_TRUE(list.makeNewFont(&index));
  EXPECT_EQ(index, 7);
  list.clear();
  EXPECT_EQ(list.size(), 0);
}

TEST_F(FontRegTest, FontNumbersAndFamilies) {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  EXPECT_EQ(stla_get_font(-1), nullptr);
  EXPECT_EQ(stla_get_font(0), &g->labelFonts[GF_STRING_FONT]);
  EXPECT_EQ(stla_get_font(1), &g->labelFonts[GF_AUXILIARY_FONT]);
  EXPECT_EQ(stla_get_font(16), &g->labelFonts[GF_FIXED_FONT]);
  EXPECT_EQ(stla_get_font(2), nullptr);  // no copies yet
  EXPECT_EQ(stla_get_font(17), nullptr);  // empty registry
  EXPECT_EQ(stla_get_font(273), nullptr);
  S_STLA l{};
  EXPECT_EQ(stla_get_main_font(&l), nullptr);  // number 0
  struct Case {
    const char* word;
    int family;
  } words[] = {{"mono", 1}, {"Courier", 1}, {"serif", 2}, {"TIMES new", 2}, {"sans", 3}, {"arial", 3},
               {"helvetica", 3}, {"symbol", 4}, {"fixed", 0}, {"", 0}, {nullptr, 0}};
  for (const Case& c : words) EXPECT_EQ(font_parse_family(c.word), c.family) << (c.word ? c.word : "null");
  EXPECT_STREQ(font_get_vek_name(1), "courier");
  EXPECT_STREQ(font_get_vek_name(4), "symbol");
  EXPECT_STREQ(font_get_vek_name(0), "");
  EXPECT_STREQ(font_get_vek_name(99), "");
}

TEST_F(FontRegTest, GraphicListingAndScaling) {
  S_STLA a{}, b{};
  a.family = FONT_FAMILY_SANS;
  a.size = 18;
  a.style = 5;
  b.family = FONT_FAMILY_SANS;
  b.size = 18;
  b.style = 5;
  ASSERT_TRUE(stla_make_fonts_nondef(&a));
  ASSERT_TRUE(stla_make_fonts_nondef(&b));
  ASSERT_EQ(listFonts(512), 1);
  EXPECT_EQ(output(), "-#-F-sz-biu-rf\n 1 3 18 b u  2\n 2 4 18 b u  2\n");
  int listed = 1;
  EXPECT_EQ(errorsOf([&] { listed = listFonts(0); }),
            " Error> [4060] wrong aruments. Syntax:\n list font {graphic|system}\n\n");
  EXPECT_EQ(listed, 0);
  // Scaling saves every size and puts them back exactly.
  ASSERT_TRUE(stla_scale_all_fonts(2));
  EXPECT_EQ(VekGLFontList::instance().font(0)->size, 36);
  ASSERT_TRUE(stla_scale_all_fonts(0));
  EXPECT_EQ(VekGLFontList::instance().font(0)->size, 18);
  EXPECT_TRUE(sh->ext->savedFontSizes.empty());
  stla_free_fonts(&a);
  stla_free_fonts(&b);
}

}  // namespace fontreg_test
