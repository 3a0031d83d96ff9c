// The plug-in's entry layer without a display: the refusals of the gates for
// missing instances, the checks of the browser table, the process-wide
// answers and the version checks of the browser calls, and the heap
// settings the plug-in's object leaves to the programs.

#include <gtest/gtest.h>

#include <unistd.h>  // for access

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "plugin/instance.h"

namespace entry_test {

int fakeWriteCalls = 0;
int32_t fakeWrite(NPP, NPStream*, int32_t len, void*) {
  ++fakeWriteCalls;
  return len;
}
int fakeNotifyCalls = 0;
NPError fakeGetURLNotify(NPP, const char*, const char*, void*) {
  ++fakeNotifyCalls;
  return NPERR_NO_ERROR;
}

NPNetscapeFuncs browserTable(uint16_t size, uint16_t version) {
  NPNetscapeFuncs t;
  std::memset(&t, 0, sizeof t);
  t.size = size;
  t.version = version;
  t.write = fakeWrite;
  t.geturlnotify = fakeGetURLNotify;
  return t;
}

struct GateCase {
  const char* gate;
  std::function<long(NPP)> call;
  long nullInstance;
  long nullData;
};

TEST(Gates, AnswerForMissingInstanceOrData) {
  NPStream stream{};
  NPWindow window{};
  char buffer[4] = {0};
  const long kReady = 0x0FFFFFFF;
  const GateCase cases[] = {
      {"New", [](NPP p) { return (long)NPP_New(nullptr, p, NP_EMBED, 0, nullptr, nullptr, nullptr); }, 2, -99},
      {"Destroy", [](NPP p) { return (long)NPP_Destroy(p, nullptr); }, 2, 0},
      {"SetWindow", [&](NPP p) { return (long)NPP_SetWindow(p, &window); }, 2, 1},
      {"SetWindow null window", [](NPP p) { return (long)NPP_SetWindow(p, nullptr); }, 2, 1},
      {"NewStream", [&](NPP p) { uint16_t st = 0; return (long)NPP_NewStream(p, nullptr, &stream, 0, &st); }, 2, 1},
      {"DestroyStream", [&](NPP p) { return (long)NPP_DestroyStream(p, &stream, NPRES_DONE); }, 2, 1},
      {"WriteReady", [&](NPP p) { return (long)NPP_WriteReady(p, &stream); }, kReady, kReady},
      {"Write", [&](NPP p) { return (long)NPP_Write(p, &stream, 0, 3, buffer); }, 3, 3},
      {"HandleEvent", [](NPP p) { return (long)NPP_HandleEvent(p, nullptr); }, 0, 0},
      {"GetValue", [](NPP p) { int v = 0; return (long)NPP_GetValue(p, NPPVpluginNeedsXEmbed, &v); }, 2, 1},
      {"SetValue", [](NPP p) { return (long)NPP_SetValue(p, NPNVxDisplay, nullptr); }, 2, 1},
  };
  for (const GateCase& c : cases) {
    EXPECT_EQ(c.call(nullptr), c.nullInstance) << c.gate;
    if (c.nullData == -99) continue;  // NPP_New makes the data itself
    NPP_t npp = {nullptr, nullptr};
    EXPECT_EQ(c.call(&npp), c.nullData) << c.gate;
    EXPECT_EQ(npp.pdata, nullptr) << c.gate;
  }
  // The calls without an answer must not touch a missing instance.
  NPP_t npp = {nullptr, nullptr};
  NPP_StreamAsFile(nullptr, &stream, "x");
  NPP_StreamAsFile(&npp, &stream, "x");
  NPP_Print(nullptr, nullptr);
  NPP_Print(&npp, nullptr);
  NPP_URLNotify(nullptr, "u", NPRES_DONE, nullptr);
  NPP_URLNotify(&npp, "u", NPRES_DONE, nullptr);
}

TEST(Initialize, ChecksTheBrowserTable) {
  NPPluginFuncs plugin;
  struct Case {
    const char* what;
    bool nullTable;
    uint16_t size, version;
    NPError expected;
  } cases[] = {
      {"no table", true, 0, 0, NPERR_INVALID_FUNCTABLE_ERROR},
      {"major 1", false, 400, 0x0113, NPERR_INCOMPATIBLE_VERSION_ERROR},
      {"size 343", false, 343, 0x0013, NPERR_INVALID_FUNCTABLE_ERROR},
      {"size 0", false, 0, 0x0013, NPERR_INVALID_FUNCTABLE_ERROR},
  };
  for (const Case& c : cases) {
    NPNetscapeFuncs table = browserTable(c.size, c.version);
    NPNFuncs = nullptr;
    std::memset(&plugin, 0, sizeof plugin);
    EXPECT_EQ(NP_Initialize(c.nullTable ? nullptr : &table, &plugin), c.expected) << c.what;
    EXPECT_EQ(NPNFuncs, nullptr) << c.what;
    EXPECT_EQ(plugin.newp, nullptr) << c.what;
  }
}

TEST(Initialize, AcceptsTable344AndFillsThePluginTable) {
  // The one-time start-up (which needs a display) counts as done.
  initShell = 0;
  NPNetscapeFuncs table = browserTable(344, 0x0013);
  NPPluginFuncs plugin;
  std::memset(&plugin, 0, sizeof plugin);
  plugin.size = 77;
  void* javaClass = &plugin;
  plugin.javaClass = javaClass;
  EXPECT_EQ(NP_Initialize(&table, &plugin), NPERR_NO_ERROR);
  EXPECT_EQ(NPNFuncs, &table);
  EXPECT_EQ(plugin.version, 16);
  EXPECT_EQ(plugin.size, 77);
  EXPECT_EQ(plugin.javaClass, javaClass);
  EXPECT_EQ(plugin.newp, &NPP_New);
  EXPECT_EQ(plugin.destroy, &NPP_Destroy);
  EXPECT_EQ(plugin.setwindow, &NPP_SetWindow);
  EXPECT_EQ(plugin.newstream, &NPP_NewStream);
  EXPECT_EQ(plugin.destroystream, &NPP_DestroyStream);
  EXPECT_EQ(plugin.asfile, &NPP_StreamAsFile);
  EXPECT_EQ(plugin.writeready, &NPP_WriteReady);
  EXPECT_EQ(plugin.write, &NPP_Write);
  EXPECT_EQ(plugin.print, &NPP_Print);
  EXPECT_EQ(plugin.event, &NPP_HandleEvent);
  EXPECT_EQ(plugin.urlnotify, &NPP_URLNotify);
  EXPECT_EQ(plugin.getvalue, &NPP_GetValue);
  EXPECT_EQ(plugin.setvalue, &NPP_SetValue);

  // A missing plug-in table is refused after the browser table was kept.
  NPNFuncs = nullptr;
  EXPECT_EQ(NP_Initialize(&table, nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
  EXPECT_EQ(NPNFuncs, &table);
  NPNFuncs = nullptr;
  EXPECT_EQ(NP_Shutdown(), NPERR_NO_ERROR);
}

TEST(ProcessValues, NamesXEmbedAndRefusals) {
  const char* text = nullptr;
  EXPECT_EQ(NP_GetValue(nullptr, NPPVpluginNameString, &text), NPERR_NO_ERROR);
  EXPECT_STREQ(text, "Orvanta VKB plugin v1.1.6");
  text = nullptr;
  EXPECT_EQ(NS_PluginGetValue(NPPVpluginDescriptionString, &text), NPERR_NO_ERROR);
  EXPECT_STREQ(text, "Orvanta VKB plugin v1.1.6");

  // XEmbed is a 32-bit 1: the bytes after the slot stay as they were.
  unsigned char slot[8];
  std::memset(slot, 0xAB, sizeof slot);
  EXPECT_EQ(NS_PluginGetValue(NPPVpluginNeedsXEmbed, slot), NPERR_NO_ERROR);
  int32_t value;
  std::memcpy(&value, slot, 4);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(slot[4], 0xAB);

  // The scriptable object is an instance's, not the process's.
  std::memset(slot, 0xAB, sizeof slot);
  EXPECT_EQ(NS_PluginGetValue(NPPVpluginScriptableNPObject, slot), NPERR_INVALID_PARAM);
  EXPECT_EQ(slot[0], 0xAB);
  EXPECT_EQ(NS_PluginGetValue(NPPVpluginWindowBool, slot), NPERR_INVALID_PARAM);
}

TEST(ProcessValues, MimeDescription) {
  EXPECT_STREQ(NP_GetMIMEDescription(), "application/x-orvanta-vkb:vkb:Orvanta VKB plugin v1.1.6");
  EXPECT_EQ(NP_GetMIMEDescription(), NPP_GetMIMEDescription());
}

TEST(BrowserCalls, VersionChecksBeforeCalling) {
  char bytes[3] = {1, 2, 3};
  NPStream stream{};
  NPNetscapeFuncs old = browserTable(344, 0x0007);
  NPNFuncs = &old;
  fakeWriteCalls = fakeNotifyCalls = 0;
  EXPECT_EQ(NPN_Write(nullptr, &stream, 3, bytes), -1);
  EXPECT_EQ(NPN_GetURLNotify(nullptr, "u", nullptr, nullptr), NPERR_INCOMPATIBLE_VERSION_ERROR);
  EXPECT_EQ(fakeWriteCalls, 0);

  // Minor 8 writes but still lacks the notifying requests; minor 9 has them.
  NPNetscapeFuncs mid = browserTable(344, 0x0008);
  NPNFuncs = &mid;
  EXPECT_EQ(NPN_Write(nullptr, &stream, 3, bytes), 3);
  EXPECT_EQ(fakeWriteCalls, 1);
  EXPECT_EQ(NPN_GetURLNotify(nullptr, "u", nullptr, nullptr), NPERR_INCOMPATIBLE_VERSION_ERROR);
  EXPECT_EQ(fakeNotifyCalls, 0);
  NPNetscapeFuncs cur = browserTable(344, 0x0013);
  NPNFuncs = &cur;
  EXPECT_EQ(NPN_GetURLNotify(nullptr, "u", nullptr, nullptr), NPERR_NO_ERROR);
  EXPECT_EQ(fakeNotifyCalls, 1);

  int pm = -1, pn = -1, bm = -1, bn = -1;
  NPN_Version(&pm, &pn, &bm, &bn);
  EXPECT_EQ(pm, 0);
  EXPECT_EQ(pn, 16);
  EXPECT_EQ(bm, 0);
  EXPECT_EQ(bn, 0x13);
  NPNFuncs = nullptr;
}

// The heap thresholds are the programs' own: the plug-in's shared object,
// which a browser loads, asks nothing of mallopt; the host and the console
// (built beside the host) set them at their start.
TEST(ProcessValues, OnlyOurProgramsSetTheHeapThresholds) {
  std::string host = VKB_HOST;
  std::string console = host.substr(0, host.rfind('/') + 1) + "vkb";
  struct {
    std::string file;
    const char* symbols;  // the nm options
    bool calls;
  } cases[] = {
      {VKB_PLUGIN_SO, "-D --undefined-only", false},
      {host, "-D", true},
      {console, "-D", true},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(access(c.file.c_str(), R_OK), 0) << c.file << " is not built";
    std::string command = std::string("nm ") + c.symbols + " '" + c.file + "'";
    FILE* nm = popen(command.c_str(), "r");
    ASSERT_NE(nm, nullptr) << command;
    bool found = false;
    char line[512];
    while (std::fgets(line, sizeof line, nm)) {
      const char* name = std::strrchr(line, ' ');
      if (name && (!std::strncmp(name + 1, "mallopt\n", 8) || !std::strncmp(name + 1, "mallopt@", 8))) found = true;
    }
    EXPECT_EQ(pclose(nm), 0) << command;
    EXPECT_EQ(found, c.calls) << c.file;
  }
}

}  // namespace entry_test
