// The open menu on a real GL context: a press on an item's graphic string
// closes the menu and sets i_out; a press beside the strings or on a
// string that is not an item leaves it open.
#include "graphics/render/menu.h"

#include "engine/objects/grob/stla.h"
#include "engine/shell/interp/gfstate.h"
#include "graphics/display/strings.h"
#include "graphics/render/mousebind.h"
#include "tests/graphics/render/glfixture.h"

namespace menu_gui_test {

using glfixture::GlTest;
using glfixture::kHeight;
using glfixture::kWidth;

// The drag loops see no button held.
int noButton(int* x, int* y, unsigned* mask) {
  *x = *y = 0;
  *mask = 0;
  return 1;
}

class MenuPressTest : public GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    gfSetPointerSource(noButton);
    ASSERT_NE(stla_add("first item", 0, -1, 0, 0, -0.5f, 0.5f), nullptr);
    ASSERT_NE(stla_add("second item", 0, -1, 0, 0, -0.5f, -0.5f), nullptr);
    ASSERT_EQ(mkStringList(0), 1);
    ASSERT_EQ(mkStringList(1), 1);
    setSettingInteger("i_out", 0);
  }
  void TearDown() override {
    vx_menu = 0;
    gfSetPointerSource(nullptr);
    while (stla_nof() > 0 && stla_delete(0)) {
    }
    GlTest::TearDown();
  }
  // A left click (press and release) at a point inside string k's pick
  // box, moved by (dx, dy) pixels; the press's redraw answer.
  static bool clickString(int k, int dx = 2, int dy = 2) {
    const S_STLA* s = stla_get(k);
    const int x = static_cast<int>((s->x + 1) * kWidth / 2) + dx;
    const int y = kHeight - (static_cast<int>((s->y + 1) * kHeight / 2) + dy);  // from the top
    const bool redraw = ButtonPressEvent(1, 0, x, y, 0, 0);
    ButtonPressEvent(1, 0, x, y, 0, 1);
    return redraw;
  }
  static void open(std::initializer_list<int> items) {
    int n = 0;
    for (int k : items) li_menu[n++] = k;
    li_menu[n] = -1;
    vx_menu = 1;
  }
};

TEST_F(MenuPressTest, PressOnAnItemClosesTheMenu) {
  ASSERT_GT(stla_get(1)->width, 4);
  ASSERT_GT(stla_get(1)->ascent, 2);
  open({0, 1});
  EXPECT_FALSE(clickString(1));
  EXPECT_EQ(vx_menu, 0);
  EXPECT_EQ(settingInteger("i_out", -1), 2);
  open({0, 1});
  EXPECT_FALSE(clickString(0, stla_get(0)->width - 1, 1));
  EXPECT_EQ(vx_menu, 0);
  EXPECT_EQ(settingInteger("i_out", -1), 1);
}

TEST_F(MenuPressTest, PressesBesideTheItemsLeaveItOpen) {
  open({1});
  clickString(0);  // a string, but not an item
  EXPECT_EQ(vx_menu, 1);
  clickString(1, -3, 2);  // left of the item's anchor
  EXPECT_EQ(vx_menu, 1);
  clickString(1, 2, stla_get(1)->ascent + 1);  // above its box
  EXPECT_EQ(vx_menu, 1);
  EXPECT_EQ(settingInteger("i_out", -1), 0);
  clickString(1);
  EXPECT_EQ(vx_menu, 0);
  EXPECT_EQ(settingInteger("i_out", -1), 2);
}

}  // namespace menu_gui_test
