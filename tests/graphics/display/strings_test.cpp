// The graphic-string table without an X server: adding up to 64, deleting
// with the moves, the delete rules and messages, text metrics with the
// markup, and a string read from its binary form getting its fonts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/io/ubinstream.h"
#include "engine/objects/grob/stla.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/display/fontreg.h"
#include "graphics/display/labels.h"
#include "graphics/display/strings.h"
#include "tests/engine/testshell.h"

namespace strings_test {

using testshell::errorsOf;

class StringTest : public testshell::ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    if (HasFatalFailure()) return;
    sh->ext->graphicsOff = 1;  // as display off local: no window
  }
  static void add(int n) {
    for (int i = 0; i < n; i++) {
      std::string t = "s" + std::to_string(stla_nof() + 1);
      ASSERT_NE(stla_add(t.c_str(), 0, 3, 0, 0, 0.1f * i, 0), nullptr);
    }
  }
};

TEST_F(StringTest, AddUpTo64) {
  sh->ext->gfPlane = 2;
  S_STLA* l = stla_add("hello", 0, -1, 0, 0, 0.25f, -0.5f);
  ASSERT_NE(l, nullptr);
  EXPECT_STREQ(l->text, "hello");
  EXPECT_EQ(l->family, FONT_FAMILY_SERIF);
  EXPECT_EQ(l->size, 20);
  EXPECT_EQ(l->kr, stla_font_color());
  EXPECT_EQ(l->x, 0.25f);
  EXPECT_EQ(l->y, -0.5f);
  EXPECT_EQ(l->z, -0.99f);
  EXPECT_EQ(l->dsw[0], 1u);
  EXPECT_EQ(l->dsw[2], 1u);
  EXPECT_EQ(l->dsw[1], 0u);
  EXPECT_EQ(nofLabels(), 1);
  add(63);
  ASSERT_EQ(stla_nof(), 64);
  S_STLA* none = l;
  EXPECT_EQ(errorsOf([&] { none = stla_add("x", 0, 1, 0, 0, 0, 0); }), " Error> [613] too many graphic strings\n");
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(stla_nof(), 64);
  EXPECT_EQ(stla_get(64), nullptr);
  EXPECT_STREQ(stla_get(63)->text, "s64");
  // All 64 share one main and one symbol font.
  EXPECT_EQ(VekGLFontList::instance().font(0)->refCount, 64);
  ASSERT_EQ(dtAllStringLabels(0x40000000), 1);
  EXPECT_EQ(stla_nof(), 0);
  EXPECT_EQ(VekGLFontList::instance().font(0), nullptr);  // died with the last string
}

TEST_F(StringTest, DeletingMovesTheLaterOnesDown) {
  add(5);
  ASSERT_TRUE(stla_delete(1));
  ASSERT_EQ(stla_nof(), 4);
  const char* expected[] = {"s1", "s3", "s4", "s5"};
  for (int i = 0; i < 4; i++) EXPECT_STREQ(stla_get(i)->text, expected[i]) << i;
  EXPECT_EQ(stla_get(4), nullptr);
  EXPECT_EQ(sh->ext->strings[4].text, nullptr);  // the vacated entry is empty
  // Out of range, and the cursor string while no cursor is shown.
  bool ok = true;
  EXPECT_EQ(errorsOf([&] { ok = stla_delete(9); }), " Error> [1188] string index 10 out of range [1:4]\n");
  EXPECT_FALSE(ok);
  EXPECT_EQ(errorsOf([&] { ok = stla_delete(64); }), " Error> [1188] string index 65 out of range [1:4]\n");
  EXPECT_FALSE(ok);
  sh->ext->cursorOn = 1;
  EXPECT_TRUE(stla_delete(64));
  EXPECT_EQ(sh->ext->cursorOn, 0);
  // A string in a built-in string font is not deleted; deleting all stops there.
  stla_get(1)->font = 0;
  EXPECT_FALSE(stla_delete(1));
  int all = 1;
  EXPECT_EQ(errorsOf([&] { all = dtAllStringLabels(0x40000000); }),
            " Error> [1189] can not delete a string label.\n\n");
  EXPECT_EQ(all, 0);
  EXPECT_EQ(stla_nof(), 2);  // the later ones went first
  EXPECT_STREQ(stla_get(1)->text, "s3");
}

TEST_F(StringTest, NoStringsDeletesNothingSilently) {
  for (int index : {0, 5, 64}) {
    bool ok = true;
    EXPECT_EQ(errorsOf([&] { ok = stla_delete(index); }), "") << index;
    EXPECT_FALSE(ok);
  }
  EXPECT_TRUE(stla_delete(65));  // the colour bar
}

TEST_F(StringTest, MarkedStringsGo) {
  add(4);
  ASSERT_EQ(markStringLabel(2), 1);
  ASSERT_EQ(markStringLabel(4), 1);
  EXPECT_EQ(errorsOf([] { markStringLabel(5); }), " Error> [1188] string index 5 out of range [1:4]\n");
  ASSERT_EQ(dtMarkedStringLabel(0x40000000), 1);
  ASSERT_EQ(stla_nof(), 2);
  EXPECT_STREQ(stla_get(0)->text, "s1");
  EXPECT_STREQ(stla_get(1)->text, "s3");
  EXPECT_EQ(stla_get(1)->refCount, 0);
}

TEST_F(StringTest, MetricsFollowTheMarkup) {
  S_FONT main{}, alt{};
  for (int c = 0; c < 256; c++) {
    main.width[c] = 10;
    alt.width[c] = 3;
    main.charAscent[c] = 8;
    main.charDescent[c] = 2;
    alt.charAscent[c] = 20;
    alt.charDescent[c] = 5;
  }
  main.width[0xe9] = 7;  // a code above 127 reads its own entry
  struct Case {
    const char* text;
    const S_FONT* alt;
    int width, height;
  } cases[] = {
      {"abc", &alt, 30, 10},
      {"a\\Ab", &alt, 13, 25},      // b in the alternate font
      {"a\\b", &alt, 30, 10},       // a backslash before anything else is plain text
      {"a\\Ab\\Ac", &alt, 23, 25},  // back to the main font
      {"a\\Ab", nullptr, 20, 10},   // measured without an alternate font: the switch is ignored
      {"ab\nwxyz", &alt, 40, 20},   // the longer second line
      {"ab\n", &alt, 20, 10},       // an empty last line adds nothing
      {"\xe9\xe9", &alt, 14, 10},
      {"", &alt, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textWidth(c.text, &main, c.alt), c.width) << c.text;
    EXPECT_EQ(textHeight(c.text, &main, c.alt), c.height) << c.text;
  }
  EXPECT_EQ(textWidth(nullptr, &main, &alt), 0);
  EXPECT_EQ(textWidth("a", nullptr, &alt), 0);
  main.size = 12;
  int w = 0, h = 0;
  gl_TextSize("ab\nc", &main, &w, &h);
  EXPECT_EQ(w, 20);
  EXPECT_EQ(h, 24);
}

TEST_F(StringTest, BinaryFormWithEightWordsReadWithNone) {
  S_STLA l{};
  l.text = const_cast<char*>("two\nlines");
  l.family = FONT_FAMILY_SANS;
  l.size = 16;
  l.kr = 4;
  for (int i = 0; i < 8; i++) l.dsw[i] = 0x10u + i;
  OBinStream os;
  ASSERT_TRUE(Vek2DLabel::writeBinary(&os, &l, 8));
  os.write4(0xabcdefu);  // what follows the record
  IBinStream is(os.c_str(), os.length());
  S_STLA r{};
  for (unsigned& w : r.dsw) w = 0x77;
  ASSERT_TRUE(Vek2DLabel::readBinary(&is, &r, 0, nullptr));
  unsigned next = 0;
  ASSERT_TRUE(is.read4(next));
  EXPECT_EQ(next, 0xabcdefu);  // the body size was honoured
  EXPECT_STREQ(r.text, "two\nlines");
  EXPECT_EQ(r.dsw[5], 0x77u);   // no words read: left alone
  // Its fonts were made from the registry.
  ASSERT_NE(stla_get_main_font(&r), nullptr);
  EXPECT_EQ(stla_get_main_font(&r)->family, FONT_FAMILY_SANS);
  EXPECT_EQ(stla_get_alt_font(&r)->family, FONT_FAMILY_SYMBOL);
  stla_free_fonts(&r);
  stla_free_data(&r, 0);
}

}  // namespace strings_test
