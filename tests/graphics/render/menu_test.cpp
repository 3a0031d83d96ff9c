// The menu command through the command loop: its refusals, and a menu of
// 19 items that a pick closes while the command waits.
#include "graphics/render/menu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/shell/interp/cmfile.h"  // CMFI_AUTO_STARTUP
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/names.h"  // ptime
#include "engine/shell/interp/vkshell.h"
#include "tests/graphics/display/dsfixture.h"

namespace menu_test {

class MenuTest : public dsfixture::Ubiquitin {
protected:
  void TearDown() override {
    sh->graphicsActive = 0;
    sh->ext->nGraphicStrings = 0;
    vx_menu = 0;
    Ubiquitin::TearDown();
  }
  // "menu" with the numbers 1 ... n.
  static std::string menu(int n, int first = 1) {
    std::string line = "menu";
    for (int i = 0; i < n; i++) line += " " + std::to_string(first + i);
    return line + "\n";
  }
};

TEST_F(MenuTest, RefusalsBeforeTheMenuOpens) {
  run("menu 1\n");
  EXPECT_NE(reported.find("[618] graphics is not started yet"), std::string::npos) << reported;
  sh->graphicsActive = 1;  // the command waits on no window: nothing is drawn
  run("menu 1\n");
  EXPECT_NE(reported.find("[619] no graphic strings"), std::string::npos) << reported;
  sh->ext->nGraphicStrings = 20;
  const struct {
    std::string line;
    const char* message;
  } cases[] = {{menu(20), "[620] too many menu items"},
               {"menu 21\n", "[621] string index out of range [1:20]"},
               {"menu 0\n", "[621] string index out of range [1:20]"}};
  for (const auto& c : cases) {
    run(c.line.c_str());
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.line << reported;
    EXPECT_EQ(vx_menu, 0) << c.line;
  }
}

TEST_F(MenuTest, NineteenItemsOpenAndAPickClosesTheMenu) {
  sh->graphicsActive = 1;
  sh->ext->nGraphicStrings = 20;
  setSettingInteger("i_out", 0);
  // The press handler's side of a pick, from another thread while the
  // command polls: string 19 (index 18) is an item, 20 is not.
  std::thread picker([] {
    while (!vx_menu) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(menuPick(19));
    EXPECT_TRUE(menuPick(18));
  });
  run(menu(19, 1).c_str());
  picker.join();
  EXPECT_EQ(reported, "");
  EXPECT_EQ(iout(), 19);
  EXPECT_EQ(li_menu[18], 18);
  EXPECT_EQ(li_menu[19], -1);
  EXPECT_EQ(vx_menu, 0);
  EXPECT_FALSE(menuPick(18));  // closed: no pick
}

TEST_F(MenuTest, WithoutNumbersTheMenuIsTheLastString) {
  sh->graphicsActive = 1;
  sh->ext->nGraphicStrings = 3;
  std::thread picker([] {
    while (!vx_menu) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(menuPick(0));
    EXPECT_TRUE(menuPick(2));
  });
  run("menu\n");
  picker.join();
  EXPECT_EQ(iout(), 3);
}

// A page's script is never interrupted and its host cannot deliver a pick
// while the command waits on its thread: the wait ends after 10 s and the
// menu closes without a pick.
TEST_F(MenuTest, OnAPageTheWaitEndsAfterTenSeconds) {
  sh->graphicsActive = 1;
  sh->ext->nGraphicStrings = 2;
  setSettingInteger("i_out", 0);
  const double start = ptime();
  run("menu 1 2\nprint \"went on\"\n", CMFI_AUTO_STARTUP);
  const double waited = ptime() - start;
  EXPECT_GE(waited, 9.9);
  EXPECT_LT(waited, 20.0);
  EXPECT_EQ(vx_menu, 0);
  EXPECT_EQ(iout(), 0);
  // Whether the rest of the script still runs depends on whether the
  // page's own 10 s limit ([3266]) ends first: that race is not checked.
}

}  // namespace menu_test
