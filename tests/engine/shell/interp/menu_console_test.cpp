// The menu command as a user of the console meets it: the console has no
// window of its own, so the menu is refused before it opens, plainly and
// on a page, and the script goes on.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/testshell.h"

namespace menu_console_test {

#ifdef VKB_CONSOLE
class MenuConsoleTest : public testshell::ShellTest {};

TEST_F(MenuConsoleTest, TheMenuWaitsForGraphicsThatTheConsoleHasNot) {
  testshell::writeFile(home + "/menu.vek", "menu 1\nmenu\nprint \"after\"\n");
  for (const char* mode : {"", "--page "}) {
    std::string errors;
    const std::string out =
        testshell::runIn(home, "'" + std::string(VKB_CONSOLE) + "' " + mode + "menu.vek </dev/null", &errors);
    EXPECT_NE(out.find("after"), std::string::npos) << mode << out;
    size_t n = 0;
    for (size_t at = 0; (at = errors.find("[618] graphics is not started yet", at)) != std::string::npos; at++) n++;
    EXPECT_EQ(n, 2u) << mode << errors;
  }
}
#endif

}  // namespace menu_console_test
