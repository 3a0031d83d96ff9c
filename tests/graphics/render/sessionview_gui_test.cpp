// Tests of the view script of the session files on a real GL window: the
// matrices' exact 0 and 1 as digits with a point, other values in "%f",
// the window values as whole numbers with a point, the background's
// colour name, and the history script ending with it.
#include <gtest/gtest.h>

#include <string>

#include "engine/forcefield/energy/colortable.h"
#include "engine/projectfile/sessionfiles.h"
#include "tests/graphics/render/glfixture.h"

namespace sessionview_test {

class SessionViewTest : public glfixture::GlTest {};

TEST_F(SessionViewTest, ViewScriptOfTheWindow) {
  std::string identity;
  for (int k = 0; k < 32; k++) identity += std::string(k ? ", " : "") + (k % 16 % 5 == 0 ? "1." : "0.");
  const std::string colour = kr[sh->ext->backgroundIndex].name;
  std::string text = restoreDisplay();
  ASSERT_EQ(text.compare(0, 14, "#\nset view {1."), 0) << text;
  EXPECT_EQ(text.substr(12, identity.size()), identity) << text;
  EXPECT_NE(text.find(", 320., 240., "), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - colour.size() - 20), "}\ncolor background " + colour + "\n") << text;

  // A value other than 0 or 1 in "%f".
  loadView(0.5);
  text = restoreDisplay();
  EXPECT_EQ(text.compare(0, 22, "#\nset view {0.500000, "), 0) << text;

  // The history script of a session with a window ends with the view.
  setenv("HOME", home.c_str(), 1);
  ASSERT_EQ(wrSession((home + "/s").c_str(), 1, 0), 1);
  std::string script = testshell::readFile(home + "/s.vek");
  EXPECT_EQ(script.substr(script.size() - text.size()), text);
}

}  // namespace sessionview_test
