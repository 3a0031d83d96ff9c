// The pop-up menu's actions without a window: slide choice, scripts run
// marked like page input, rocking, interrupts, the maker's site, export
// names, and the choosers and About box that only the user's own menu
// opens (page input answers at once, as cancelled).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "plugin/instance.h"
#include "tests/plugin/fakebrowser.h"
#include "plugin/popupmenu.h"
#include "tests/removetree.h"

namespace popupmenu_test {

std::vector<std::string> urls;

NPError recordUrl(NPP, const char* url, const char* target) {
  urls.push_back(std::string(url ? url : "") + " " + (target ? target : ""));
  return NPERR_NO_ERROR;
}

class MenuActions : public ::testing::Test, protected fakebrowser::Browser {
protected:
  void SetUp() override {
    install(recordUrl);
    urls.clear();
    char pattern[] = "/tmp/popupmenutest_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home = pattern;
  }
  void TearDown() override {
    destroyAll();
    ASSERT_TRUE(testfiles::removeTree(home)) << home;
  }
  // The index of the string variable among all string variables, with
  // the command-text flag set.
  static int scriptIndex(VekPluginInstance* v, const char* name) {
    v->lock(true);
    int found = -1;
    for (int i = 0; i < sh->nStrings; ++i)
      if (std::string(sh->vast[i].name) == name) {
        sh->vast[i].flags |= VA_COMMAND_TEXT;
        found = i;
      }
    v->unlock(true);
    return found;
  }
  static bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
  }
  std::string home;
};

TEST(ExportName, PngIsAppendedUnlessThere) {
  const struct Case {
    const char* chosen;
    const char* written;
  } cases[] = {
      {"/tmp/picture", "/tmp/picture.png"},
      {"/tmp/picture.PNG", "/tmp/picture.PNG"},
      {"/tmp/picture.png", "/tmp/picture.png"},
      {"/tmp/picture.jpg", "/tmp/picture.jpg.png"},
      {"/tmp/my.folder/picture", "/tmp/my.folder/picture.png"},
  };
  for (const Case& c : cases) EXPECT_STREQ(exportName(KivString(c.chosen)).c_str(), c.written);
}

TEST_F(MenuActions, ASlideEntryMakesItCurrent) {
  VekPluginInstance* v = create();
  v->viewDirty = false;
  v->PopupMenuAction(3);
  EXPECT_EQ(v->currentSlide, 2);
  EXPECT_TRUE(v->viewDirty);
}

TEST_F(MenuActions, ScriptsRunMarkedWithALineEnd) {
  VekPluginInstance* v = create();
  const std::string touched = home + "/ran-menu";
  testing::internal::CaptureStderr();
  v->runScript(KivString(("s_go = \"ran = 7\"\ns_escape = \"unix touch " + touched + "\"\n").c_str()),
               -1, true);
  const int go = scriptIndex(v, "s_go"), escape = scriptIndex(v, "s_escape");
  ASSERT_GE(go, 0);
  ASSERT_GE(escape, 0);
  v->PopupMenuAction(kScriptBase + go);
  v->PopupMenuAction(kScriptBase + escape);
  v->PopupMenuAction(kScriptBase + 100000);  // no such variable: nothing
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_STREQ(v->getShellVar(KivString("ran")).c_str(), "{\n \"ran\": 7\n}");
  EXPECT_FALSE(exists(touched));
  EXPECT_NE(errors.find("unix command is disabled in auto startup sctipts"), std::string::npos)
      << errors;
}

TEST_F(MenuActions, RockingInterruptAndTheMakersSite) {
  VekPluginInstance* v = create();
  v->PopupMenuAction(kRocking);
  EXPECT_EQ(v->shell->rocking, 1);
  v->PopupMenuAction(kRocking);
  EXPECT_EQ(v->shell->rocking, 0);
  v->PopupMenuAction(kInterrupt);
  EXPECT_EQ(v->shell->interruptRequest, 1);
  EXPECT_EQ(v->shell->userInterrupt, 1);
  v->shell->interruptRequest = v->shell->userInterrupt = 0;
  v->PopupMenuAction(kVisit);
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0], "http://vek.example.org/ _blank");
  v->PopupMenuAction(99999);  // an unknown code does nothing
}

TEST_F(MenuActions, ChoosersOpenOnlyForTheUsersMenu) {
  VekPluginInstance* v = create();
  ASSERT_EQ(VekPluginInterface::userMenuDepth, 0);
  // Outside a menu action the choosers answer at once, as cancelled, and
  // the About box does not open: these return without a dialog.
  EXPECT_STREQ(v->getOpenFileName(KivString("x")).c_str(), "");
  EXPECT_STREQ(v->getSaveFileName(KivString("x")).c_str(), "");
  v->PopupMenuAction(kExport);
  v->PopupMenuAction(kLoadFile);
  v->PopupMenuAction(kAbout);
  EXPECT_TRUE(urls.empty());
  EXPECT_FALSE(exists("vekweb.png"));
}

// A viewer that records which shell was current at each context switch.
class SwitchRecorder : public VekPluginInstance {
public:
  explicit SwitchRecorder(NPP npp) : VekPluginInstance(npp) {}
  bool switchContext() override {
    switchedIn.push_back(sh);
    return VekPluginInstance::switchContext();
  }
  std::vector<S_VKSHELL_*> switchedIn;
};

TEST_F(MenuActions, CentreAndExportSwitchTheContextAfterLocking) {
  NPP_t npp = {nullptr, nullptr};
  SwitchRecorder* v = new SwitchRecorder(&npp);
  ASSERT_TRUE(v->makeShell());
  VekPluginInstance* other = create();  // its shell is current before
  other->lock(true);
  v->switchedIn.clear();
  v->PopupMenuAction(kCenter);
  ASSERT_FALSE(v->switchedIn.empty());
  EXPECT_EQ(v->switchedIn[0], v->shell);
  v->switchedIn.clear();
  const std::string picture = home + "/picture.png";
  v->exportPicture(KivString(picture.c_str()));
  ASSERT_FALSE(v->switchedIn.empty());
  EXPECT_EQ(v->switchedIn[0], v->shell);
  EXPECT_EQ(sh, other->shell);
  // Without a window nothing can be rendered: no empty file is left.
  EXPECT_FALSE(exists(picture));
  other->unlock(true);
  v->shut();
  delete v;
}

}  // namespace popupmenu_test
