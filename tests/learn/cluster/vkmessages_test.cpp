// Tests of the conditional message callbacks and the assertion handler of
// the library classes: l_info and l_warn silence them, and message texts are
// never formats.
#include "learn/cluster/vkmessages.h"

#include <gtest/gtest.h>

#include <string>

#include "base/io/debug_env.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testshell.h"

namespace vkmessages_test {

using testshell::drain;

void setLogical(const char* name, bool value) {
  int found = 0;
  void* r = fnimnaValue(name, &found);
  ASSERT_EQ(found, WD_LOGICAL) << name;
  static_cast<S_VALO*>(r)->value = value ? 1 : 0;
}

class VkMessages : public testshell::ShellOutputTest {};

TEST_F(VkMessages, InformationFollowsLInfo) {
  const char* text = "50% [12] %s";
  setLogical("l_info", false);
  EXPECT_EQ(wrou_cond_strz(text), 1);
  EXPECT_EQ(drain(out), "");
  setLogical("l_info", true);
  wrou_cond_strz(text);
  EXPECT_EQ(drain(out), " Info> 50% [12] %s\n");
}

TEST_F(VkMessages, AssertionTextsBecomeErrors) {
  sh->beepLimit = 0;
  std::string shown = errorsReported([&] { EXPECT_EQ(assert_wrer_strz("x < 5%d"), 0); });
  EXPECT_NE(shown.find("!!!ASSERTION FAILED x < 5%d"), std::string::npos) << shown;
}

TEST_F(VkMessages, HomeOfTheBaseLibrary) {
  std::string tooLong(901, 'h');
  EXPECT_EQ(export_vekhome_to_kivutils(tooLong.c_str()), 0);
  EXPECT_NE(KIV_errorStream, nullptr);  // installed all the same
  EXPECT_EQ(export_vekhome_to_kivutils(nullptr), 0);
  EXPECT_EQ(export_vekhome_to_kivutils("/tmp"), 1);
  debug_env_SetErrorStream(nullptr);
}

}  // namespace vkmessages_test
