// vkb-host: a small browser stand-in that loads the plug-in's shared object,
// embeds elements in GtkSockets and feeds them streams and page scripts.
#include "base/io/heapthresholds.h"
#include "tools/host/host.h"
#include "tools/host/options.h"
#include "tools/host/page.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

// libvkbplugin.so in the folder of the running binary.
static std::string defaultPluginPath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "libvkbplugin.so";
  std::string exe(buf, static_cast<size_t>(n));
  std::string::size_type slash = exe.rfind('/');
  return (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) +
         "/libvkbplugin.so";
}

int main(int argc, char** argv) {
  // The host owns its process; the plug-in it loads leaves the heap alone.
  setProgramHeapThresholds();
  HostOptions options;
  std::string error;
  if (!parseHostArgs(argc, argv, &options, &error)) {
    std::fprintf(stderr, "vkb-host: %s\n%s", error.c_str(), hostUsage());
    return 2;
  }
  std::vector<PageCommand> page;
  if (!options.pagePath.empty()) {
    std::ifstream in(options.pagePath, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "vkb-host: cannot read page %s\n", options.pagePath.c_str());
      return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!parsePage(text.str(), &page, &error)) {
      std::fprintf(stderr, "vkb-host: %s: %s\n", options.pagePath.c_str(), error.c_str());
      return 2;
    }
  }
  // The display must be open before the plug-in initialises its GL layer.
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "vkb-host: cannot open the display\n");
    return 1;
  }
  std::string plugin = options.pluginPath.empty() ? defaultPluginPath() : options.pluginPath;
  return runHost(options, plugin, page);
}
