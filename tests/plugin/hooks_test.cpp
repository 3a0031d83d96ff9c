// The engine hooks of the plug-in's shells without a window: the redraw
// gate (busy with an event, downloading, no owner), the error channel
// (the start-up marker ignored, long messages bounded) and the view-change
// hook of a viewer that is not in a group.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/vkshell.h"
#include "plugin/hooks.h"
#include "plugin/instance.h"
#include "tests/plugin/fakebrowser.h"

namespace hooks_test {

NPError fakeGetURL(NPP, const char*, const char*) { return NPERR_NO_ERROR; }

int popup(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int r = winErrorMessagePopup(format, args);
  va_end(args);
  return r;
}

class Hooks : public ::testing::Test, protected fakebrowser::Browser {
protected:
  void SetUp() override {
    install(fakeGetURL);
  }
  void TearDown() override {
    destroyAll();
  }
};

TEST_F(Hooks, TheRedrawGateAsksForALiveOwner) {
  VekPluginInstance* v = create();
  v->controlWindow = 4242;  // the X window the viewer's plug would have
  const struct Case {
    const char* what;
    unsigned long window;
    bool busy, downloading, answer;
  } cases[] = {
      {"the owner's window", 4242, false, false, true},
      {"the owner downloads: skipped", 4242, false, true, false},
      {"a window nobody owns", 999, false, false, false},
      {"no window at all", 0, false, false, false},
      {"busy with an event: before any lookup", 999, true, false, true},
      {"busy while downloading", 4242, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    v->lock(true);
    sh->ext->currentWindow->window = c.window;
    sh->ext->eventBusy = c.busy;
    v->downloading = c.downloading;
    EXPECT_EQ(gfSwitchContext_act(), c.answer);
    EXPECT_FALSE(onViewChangeCallback_act());  // in no group, or no owner
    sh->ext->eventBusy = 0;
    sh->ext->currentWindow->window = 0;
    v->unlock(true);
  }
  v->downloading = false;
  v->controlWindow = 0;
}

TEST_F(Hooks, TheErrorChannelSkipsTheStartUpMarkerAndBoundsMessages) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(popup("INIT_WROU"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(popup(" Error> [%d] %s\n", 12, "no such object"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), " Error> [12] no such object\n");
  std::string huge(200000, 'x');
  testing::internal::CaptureStderr();
  EXPECT_EQ(popup("%s|", huge.c_str()), 1);
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_EQ(written.size(), 64u * 1024 - 1);
  EXPECT_EQ(written.find('|'), std::string::npos);
  // The buffer grown once serves the next short message.
  testing::internal::CaptureStderr();
  EXPECT_EQ(popup("%s", "short"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "short");
}

TEST(HookExports, TheSharedObjectExportsTheHooksByTheirPlainNames) {
  FILE* p = popen("nm -D --defined-only '" VKB_PLUGIN_SO "' | c++filt", "r");
  ASSERT_NE(p, nullptr);
  std::string symbols;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) symbols.append(buffer, n);
  ASSERT_EQ(pclose(p), 0);
  for (const char* name : {" gfSwitchContext_act()", " gfSaveContext_act()",
                           " onViewChangeCallback_act()", " gfPopupMenu()",
                           " winErrorMessagePopup(char const*, __va_list_tag*)",
                           " NP_Initialize"})
    EXPECT_NE(symbols.find(name), std::string::npos) << name;
  // The engine itself stays inside.
  EXPECT_EQ(symbols.find(" vkRedraw("), std::string::npos);
}

}  // namespace hooks_test
