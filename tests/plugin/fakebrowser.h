// The browser's side of the plug-in's in-process tests: a function table
// with nothing but the URL request the test gives, installed as the
// plug-in's NPNFuncs, and viewers made and destroyed through the plug-in's
// own entry points NPP_New and NPP_Destroy.
#ifndef VKB_TESTS_PLUGIN_FAKEBROWSER_H
#define VKB_TESTS_PLUGIN_FAKEBROWSER_H

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "plugin/instance.h"

namespace fakebrowser {

class Browser {
protected:
  void install(NPError (*geturl)(NPP, const char*, const char*)) {
    std::memset(&table, 0, sizeof table);
    table.size = sizeof table;
    table.version = 0x0013;
    table.geturl = geturl;
    NPNFuncs = &table;
  }
  // Destroys the viewers left and takes the table away again.
  void destroyAll() {
    for (NPP_t& p : npps)
      if (p.pdata) NPP_Destroy(&p, nullptr);
    NPNFuncs = nullptr;
  }
  VekPluginInstance* create() {
    npps.push_back({nullptr, nullptr});
    NPP_t& p = npps.back();
    EXPECT_EQ(NPP_New(const_cast<char*>("application/x-orvanta-vkb"), &p, NP_EMBED, 0, nullptr,
                      nullptr, nullptr),
              NPERR_NO_ERROR);
    return static_cast<VekPluginInstance*>(static_cast<nsPluginInstanceBase*>(p.pdata));
  }
  void destroy(size_t i) {
    EXPECT_EQ(NPP_Destroy(&npps[i], nullptr), NPERR_NO_ERROR);
    npps[i].pdata = nullptr;
  }
  NPNetscapeFuncs table;
  std::deque<NPP_t> npps;  // the plug-in keeps each NPP's address
};

}  // namespace fakebrowser

#endif
