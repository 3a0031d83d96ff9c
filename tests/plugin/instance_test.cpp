// Viewers without a window: each with its own engine shell, the global
// shell restored after every call and every nested lock, the element's
// attributes applied as properties, repeated creation and destruction, and
// each viewer's private directory.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivmutex.h"
#include "base/values/kivvariant.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "plugin/instance.h"
#include "plugin/properties.h"

namespace instance_test {

// The log of URLs the viewers ask the browser for. It is global because the browser callback has
// no other place to write; SetUp clears it, so a test counts only its own requests.
std::vector<std::string> requestedUrls;

// Plays the browser's side of a URL request: it notes the URL, a null one as an empty string, and
// reports success without delivering any stream.
NPError fakeGetURL(NPP, const char* url, const char*) {
  requestedUrls.push_back(url ? url : "");
  return NPERR_NO_ERROR;
}

// Fixture that plays the browser: it supplies the function table and owns the NPP_t records that
// the viewers hang from. A test calls reserve() before its first create().
class Viewers : public ::testing::Test {
protected:
  void SetUp() override {
    // Every table entry not set below stays null, so geturl is the one browser call these tests
    // provide.
    std::memset(&table, 0, sizeof table);
    table.size = sizeof table;
    table.version = 0x0013;
    table.geturl = fakeGetURL;
    NPNFuncs = &table;
    requestedUrls.clear();
  }
  // Destroys the viewers a test left alive. The table is cleared only afterwards, so it is still
  // in place while they shut down.
  void TearDown() override {
    for (NPP_t& p : npps)
      if (p.pdata) NPP_Destroy(&p, nullptr);
    NPNFuncs = nullptr;
  }
  // Creates a viewer for the next NPP with the given attributes.
  VekPluginInstance* create(std::vector<const char*> names = {},
                            std::vector<const char*> values = {}) {
    // NPP_New receives the address of this vector element. Growth beyond the reserved capacity
    // would move the records and leave earlier addresses dangling.
    npps.push_back({nullptr, nullptr});
    NPP_t& p = npps.back();
    // The count comes from names alone, so values must hold at least as many entries.
    NPError e = NPP_New(const_cast<char*>("application/x-orvanta-vkb"), &p, NP_EMBED,
                        static_cast<int16_t>(names.size()), const_cast<char**>(names.data()),
                        const_cast<char**>(values.data()), nullptr);
    EXPECT_EQ(e, NPERR_NO_ERROR);
    // pdata is a void pointer, so it goes back to the base class first and then down to the
    // viewer. A direct cast would skip any pointer adjustment between the two. Null stays null.
    return static_cast<VekPluginInstance*>(static_cast<nsPluginInstanceBase*>(p.pdata));
  }
  NPNetscapeFuncs table;
  std::vector<NPP_t> npps = std::vector<NPP_t>();
  // Room for 16 creations in one test; destroyed viewers count too, as their records stay in the
  // vector.
  void reserve() { npps.reserve(16); }
};

TEST_F(Viewers, EachHasItsOwnShellAndShIsRestored) {
  reserve();
  S_VKSHELL_* before = sh;
  VekPluginInstance* a = create();
  EXPECT_EQ(sh, before);
  VekPluginInstance* b = create();
  EXPECT_EQ(sh, before);
  ASSERT_NE(a->shell, nullptr);
  ASSERT_NE(b->shell, nullptr);
  EXPECT_NE(a->shell, b->shell);
  EXPECT_TRUE(a->shell->hostedGraphics);
  EXPECT_EQ(a->shell->beepLimit, 300);
  EXPECT_EQ(a->shell->interruptMode, 4);

  // Start-up left the info and warning settings off in each shell.
  for (VekPluginInstance* v : {a, b}) {
    // The name lookups below take no viewer argument and search the current shell, so v's shell
    // has to be made current first.
    v->lock(true);
    int type = WD_UNKNOWN;
    void* info = fnimnaValue("l_info", &type);
    ASSERT_EQ(type, WD_LOGICAL);
    EXPECT_EQ(static_cast<S_VALO*>(info)->value, 0);
    void* warn = fnimnaValue("l_warn", &type);
    ASSERT_EQ(type, WD_LOGICAL);
    EXPECT_EQ(static_cast<S_VALO*>(warn)->value, 0);
    // The start-up text defined the macro cool in this shell.
    int index = -1;
    EXPECT_EQ(fnimna("cool", &index), WD_MACRO);
    v->unlock(true);
    EXPECT_EQ(sh, before);
  }

  // A property write that takes the lock leaves sh as it was.
  EXPECT_TRUE(a->setProperty(PROP_slideButtonScale, KivVariant(150)));
  EXPECT_EQ(sh, before);
  EXPECT_EQ(VekPluginInterface::windows.size(), 2);
  EXPECT_EQ(VekPluginInterface::windows[0], static_cast<VekPluginInterface*>(a));
  EXPECT_EQ(VekPluginInterface::windows[1], static_cast<VekPluginInterface*>(b));
}

TEST_F(Viewers, NestedLocksRestoreInReverseOrder) {
  reserve();
  S_VKSHELL_* outer = sh;
  VekPluginInstance* a = create();
  VekPluginInstance* b = create();
  KivMutex& m = VekPluginInterface::contextMutex;
  // Depths are compared with this starting value, so the test does not depend on the mutex being
  // free at the start.
  int depth0 = m.depth();
  // The current shell goes outer, a, b, a and then back through b and a to outer. The flag tells
  // whether the mutex is taken as well: true changes the depth by one, false only switches the
  // shell. Each unlock repeats the flag of its lock.
  a->lock(true);
  EXPECT_EQ(sh, a->shell);
  b->lock(true);
  EXPECT_EQ(sh, b->shell);
  EXPECT_EQ(m.depth(), depth0 + 2);
  a->lock(false);  // a shell switch inside a held region
  EXPECT_EQ(sh, a->shell);
  EXPECT_EQ(m.depth(), depth0 + 2);
  a->unlock(false);
  EXPECT_EQ(sh, b->shell);
  b->unlock(true);
  EXPECT_EQ(sh, a->shell);
  EXPECT_EQ(m.depth(), depth0 + 1);
  a->unlock(true);
  EXPECT_EQ(sh, outer);
  EXPECT_EQ(m.depth(), depth0);
  EXPECT_TRUE(a->savedShells.isEmpty());
  EXPECT_TRUE(b->savedShells.isEmpty());
}

TEST_F(Viewers, AttributesBecomeProperties) {
  reserve();
  VekPluginInstance* v =
      create({"currentSlide", "currentslide", "autoOpenFileDialog", "onLoad", "onDisplayChange",
              "graphicsQuality", "nofSlides", "rockView", "width"},
             {"2", "5", "0", "loaded()", "changed(1)", "3", "9", "1", "320"});
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->currentSlide, 2);  // "currentslide" differs in case: ignored
  EXPECT_FALSE(v->autoOpenFileDialog);
  EXPECT_STREQ(v->onLoadScript.c_str(), "loaded()");
  EXPECT_STREQ(v->onDisplayChangeScript.c_str(), "changed(1)");
  EXPECT_EQ(v->graphicsQuality, 3);
  EXPECT_EQ(v->nofSlides, 0);  // read-only
  EXPECT_EQ(v->shell->rocking, 1);
  // None of the attributes was projectFile, so nothing was fetched.
  EXPECT_TRUE(requestedUrls.empty());
}

TEST_F(Viewers, ProjectFileAttributeStartsTheDownload) {
  reserve();
  VekPluginInstance* v = create({"projectFile"}, {"scene.vkb"});
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(requestedUrls.size(), 1u);
  EXPECT_EQ(requestedUrls[0], "scene.vkb");
  EXPECT_STREQ(v->projectFile.c_str(), "scene.vkb");
  // The fake browser accepted the request but sent no data, so the viewer is still waiting for its
  // project.
  EXPECT_TRUE(v->notReady);
  EXPECT_FALSE(v->projectRead);
  // No attribute switched this off here; naming a project file is enough.
  EXPECT_FALSE(v->autoOpenFileDialog);
  EXPECT_TRUE(v->runStartup);
}

TEST(Properties, NamesAreMatchedExactly) {
  struct Case {
    const char* name;
    // The expected property number; -1 means that no property has this name.
    int index;
  } cases[] = {{"rockView", 0},      {"antialiasView", 1}, {"currentSlide", 3},
               {"bgcolor", 8},       {"projectFile", 9},   {"onLoad", 13},
               {"RockView", -1},     {"onload", -1},       {"", -1},
               {"projectFileX", -1}, {nullptr, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(VekPluginInterface::propIndex(c.name), c.index) << (c.name ? c.name : "null");
}

TEST_F(Viewers, RefusedAndIgnoredWrites) {
  reserve();
  VekPluginInstance* v = create();
  // The casts give the braced list a single element type, which the loop needs to deduce it.
  for (int index : {int(PROP_nofSlides), int(PROP_pluginVersion), int(PROP_scripts), -1, 14})
    EXPECT_FALSE(v->setProperty(index, KivVariant(1))) << index;

  // Reads the scale from the viewer's own shell under its lock; -1 stands for a name that is
  // missing or not a real number.
  auto scale = [&]() {
    v->lock(true);
    int type = WD_UNKNOWN;
    void* r = fnimnaValue("GRAPHICS.slideButtonScale", &type);
    double value = (r && type == WD_REAL) ? static_cast<S_VADB*>(r)->value : -1;
    v->unlock(true);
    return value;
  };
  double start = scale();
  // True does not mean that the value was taken: 9 is accepted as a call, yet the scale stays as
  // it was. The property is in percent, so 150 below is stored as 1.5.
  EXPECT_TRUE(v->setProperty(PROP_slideButtonScale, KivVariant(9)));
  EXPECT_DOUBLE_EQ(scale(), start);
  EXPECT_TRUE(v->setProperty(PROP_slideButtonScale, KivVariant(150)));
  EXPECT_DOUBLE_EQ(scale(), 1.5);

  // Any nonzero number here would be a poor test of a plain copy; 7 shows that the flag is stored
  // as 1.
  EXPECT_TRUE(v->setProperty(PROP_antialiasView, KivVariant(7)));
  EXPECT_EQ(v->antialias, 1);
  // Project data handed over directly needs no download, so the viewer ends up neither waiting nor
  // downloading.
  EXPECT_TRUE(v->setProperty(PROP_projectData, KivVariant(KivString("bytes"))));
  EXPECT_STREQ(v->projectData.c_str(), "bytes");
  EXPECT_FALSE(v->notReady);
  EXPECT_FALSE(v->downloading);
}

TEST_F(Viewers, CreateDestroyCycles) {
  reserve();
  S_VKSHELL_* before = sh;
  for (int round = 0; round < 3; ++round) {
    VekPluginInstance* v = create({"currentSlide"}, {"1"});
    ASSERT_NE(v, nullptr);
    // One in every round, since the destroy of the round before took its viewer off the list.
    EXPECT_EQ(VekPluginInterface::windows.size(), 1);
    NPP_t& p = npps.back();
    EXPECT_EQ(NPP_Destroy(&p, nullptr), NPERR_NO_ERROR);
    // The cleared pointer also makes TearDown skip this record.
    EXPECT_EQ(p.pdata, nullptr);
    EXPECT_EQ(VekPluginInterface::windows.size(), 0);
    EXPECT_EQ(sh, before);
  }
  // A second destroy of the same element finds no instance.
  EXPECT_EQ(NPP_Destroy(&npps.back(), nullptr), NPERR_NO_ERROR);
}

TEST_F(Viewers, DestroyInsideAnotherViewersLock) {
  reserve();
  VekPluginInstance* a = create();
  create();
  a->lock(true);
  // Kept in a local so that the check after the destroy compares against the value from before it.
  S_VKSHELL_* aShell = a->shell;
  EXPECT_EQ(NPP_Destroy(&npps.back(), nullptr), NPERR_NO_ERROR);
  EXPECT_EQ(sh, aShell);  // the shell current before the destroy comes back
  a->unlock(true);
}

TEST_F(Viewers, DestroyingTheCurrentShellLeavesShNull) {
  reserve();
  S_VKSHELL_* outer = sh;
  VekPluginInstance* a = create();
  a->lock(true);
  // The destroy runs while a's shell is current: that shell goes away.
  a->shut();
  // Null rather than the address of a shell that no longer exists.
  EXPECT_EQ(sh, nullptr);
  EXPECT_EQ(a->shell, nullptr);
  // The unlock must still work on a viewer without a shell. The record keeps its pdata, so
  // TearDown later destroys this viewer after it was already shut.
  a->unlock(true);
  EXPECT_EQ(sh, outer);
}

// The private directory of a viewer's shell, as its s_tempDir names it.
std::string privateDirOf(VekPluginInstance* v) {
  v->lock(true);
  int type = WD_UNKNOWN;
  const S_VAST* temp = static_cast<const S_VAST*>(fnimnaValue("s_tempDir", &type));
  // vu is read only once the type is known to be a string, and the text is copied before the lock
  // is released.
  std::string dir = type == WD_STRING && temp->vu ? temp->vu : "";
  // pagePrivateDir() takes no viewer either, so the comparison has to happen while v is locked.
  EXPECT_EQ(dir, pagePrivateDir());
  v->unlock(true);
  return dir;
}

// True only for an existing directory with permissions of exactly 0700, open to its owner alone.
bool isPrivateDir(const std::string& dir) {
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 0777) == 0700;
}

TEST_F(Viewers, EachViewerHasAPrivateDirectoryWhileItLives) {
  reserve();
  VekPluginInstance* a = create();
  VekPluginInstance* b = create();
  std::string da = privateDirOf(a), db = privateDirOf(b);
  EXPECT_NE(da.find("/vkbpage-"), std::string::npos) << da;
  EXPECT_NE(da, db);
  EXPECT_TRUE(isPrivateDir(da));
  EXPECT_TRUE(isPrivateDir(db));
  // Removed with what the engine left in it, also in the middle of a download.
  FILE* left = std::fopen((da + "temporary.txt").c_str(), "w");
  // The file name was appended without a separator, so the directory text has to end in a slash
  // for the file to land inside. With a file in it, a bare rmdir would fail; the destroy has to
  // empty the directory first.
  ASSERT_NE(left, nullptr);
  std::fclose(left);
  // Set by hand, so the destroy meets a viewer that counts as downloading.
  a->downloading = true;
  EXPECT_EQ(NPP_Destroy(&npps[0], nullptr), NPERR_NO_ERROR);
  struct stat st;
  EXPECT_NE(stat(da.c_str(), &st), 0);
  // Removing a's directory must leave the one of the living viewer alone.
  EXPECT_TRUE(isPrivateDir(db));
  EXPECT_EQ(NPP_Destroy(&npps[1], nullptr), NPERR_NO_ERROR);
  EXPECT_NE(stat(db.c_str(), &st), 0);
}

}  // namespace instance_test
