// Command line of vkb-host: the plug-in to load, the snapshot and page-script
// options, and the embedded element's attributes as name=value pairs.
#ifndef VKB_HOST_OPTIONS_H
#define VKB_HOST_OPTIONS_H

#include <string>
#include <utility>
#include <vector>

using HostAttributes = std::vector<std::pair<std::string, std::string>>;

struct HostOptions {
  std::string pluginPath;    // empty: libvkbplugin.so beside the host binary
  std::string snapshotPath;  // empty: no timed snapshot
  int afterMs = -1;          // delay of the timed snapshot
  std::string pagePath;      // empty: no page script
  std::string originDir;     // empty: no origin rule for addresses
  HostAttributes attributes; // the first element's attributes, in order
};

// Parses argv[1..argc-1]. Answers false with a message in *error on a
// malformed command line (unknown option, missing value, bad number, an
// attribute without '=' or with an empty name).
bool parseHostArgs(int argc, char** argv, HostOptions* out, std::string* error);

// Splits "name=value" at the first '='; false when there is none or the name
// is empty.
bool splitAttribute(const std::string& text, std::pair<std::string, std::string>* out);

// Parses a non-negative decimal number of milliseconds (at most a day).
bool parseMilliseconds(const std::string& text, int* out);

// The element size from its width and height attributes (320 x 240 when
// absent or not a positive number below 10000).
void elementSize(const HostAttributes& attrs, int* width, int* height);

const char* hostUsage();

#endif
