// The window and gui forms of display as a user of the console meets them,
// plainly and on a page: the console has no window and no GUI, so each
// form answers and the script goes on.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/testshell.h"

namespace dsforms_console_test {

#ifdef VKB_CONSOLE
class DsFormsConsoleTest : public testshell::ShellTest {};

TEST_F(DsFormsConsoleTest, WindowAndGuiFormsLeaveTheScriptRunning) {
  testshell::writeFile(home + "/forms.vek",
                       "display window=\"w2\"\nundisplay window=\"w2\"\n"
                       "display window=\"columnfilter\" t.c\ndisplay gui \"x\"\n"
                       "display window=\"layout-version;;a;show,n;;\"\nundisplay window=\"a\"\n"
                       "undisplay window=\"w2\" center\nprint \"after\"\n");
  for (const char* mode : {"", "--page "}) {
    std::string errors;
    const std::string out =
        testshell::runIn(home, "'" + std::string(VKB_CONSOLE) + "' " + mode + "forms.vek </dev/null", &errors);
    EXPECT_NE(out.find("after"), std::string::npos) << mode << out << errors;
    // Only the hidden window with center is refused.
    EXPECT_NE(errors.find("wrong arguments. Syntax:\n display window[=<s_windows>]"), std::string::npos) << mode << errors;
    EXPECT_EQ(errors.find("[2796]"), std::string::npos) << mode << errors;
  }
}
#endif

}  // namespace dsforms_console_test
