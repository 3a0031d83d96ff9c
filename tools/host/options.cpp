// Parsing of vkb-host's command line and of the element attributes it
// passes to the plug-in.
#include "tools/host/options.h"

#include <cerrno>
#include <cstdlib>

const char* hostUsage() {
  return "usage: vkb-host [--plugin PATH] [--snapshot FILE.png --after MS] [--page FILE]"
         " [--origin DIR]"
         " name=value ...\n";
}

// The value keeps any later '=' and may be empty: "src=a=b" gives "src" and "a=b", and "src="
// gives "src" and an empty value. *out is untouched on failure.
bool splitAttribute(const std::string& text, std::pair<std::string, std::string>* out) {
  std::string::size_type eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  out->first = text.substr(0, eq);
  out->second = text.substr(eq + 1);
  return true;
}

bool parseMilliseconds(const std::string& text, int* out) {
  // Nine digits fit even a 32-bit long, so strtol below cannot overflow. Leading zeros count
  // towards the nine.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  long v = std::strtol(text.c_str(), nullptr, 10);
  if (v > 86400000L) return false;
  *out = static_cast<int>(v);
  return true;
}

// Borrows parseMilliseconds as a plain digit parser, so "640px" and "-5" give the fallback. The
// first attribute with the name decides; a later duplicate is not consulted, even when the first
// is unusable.
static int sizeAttribute(const HostAttributes& attrs, const char* name, int fallback) {
  for (const auto& a : attrs) {
    if (a.first != name) continue;
    int v = 0;
    if (parseMilliseconds(a.second, &v) && v > 0 && v < 10000) return v;
    return fallback;
  }
  return fallback;
}

void elementSize(const HostAttributes& attrs, int* width, int* height) {
  *width = sizeAttribute(attrs, "width", 320);
  *height = sizeAttribute(attrs, "height", 240);
}

bool parseHostArgs(int argc, char** argv, HostOptions* out, std::string* error) {
  HostOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool isOption = a.size() > 2 && a.compare(0, 2, "--") == 0;
    if (isOption) {
      // This list and the chain below must agree, because the chain's last branch takes whatever
      // is left as --after.
      if (a != "--plugin" && a != "--snapshot" && a != "--after" && a != "--page" &&
          a != "--origin") {
        *error = "unknown option " + a;
        return false;
      }
      if (i + 1 >= argc) {
        *error = "missing value after " + a;
        return false;
      }
      std::string v = argv[++i];
      if (a == "--plugin") {
        o.pluginPath = v;
      } else if (a == "--snapshot") {
        o.snapshotPath = v;
      } else if (a == "--page") {
        o.pagePath = v;
      } else if (a == "--origin") {
        o.originDir = v;
      } else if (!parseMilliseconds(v, &o.afterMs)) {
        *error = "bad number of milliseconds: " + v;
        return false;
      }
      continue;
    }
    std::pair<std::string, std::string> attr;
    if (!splitAttribute(a, &attr)) {
      *error = "not an attribute (name=value): " + a;
      return false;
    }
    o.attributes.push_back(attr);
  }
  // afterMs starts at -1 and parseMilliseconds never yields a negative, so below zero means
  // --after was not given, while 0 is a valid delay. A lone --snapshot compares false with true
  // and is refused.
  if (o.snapshotPath.empty() != (o.afterMs < 0)) {
    *error = "--snapshot and --after go together";
    return false;
  }
  *out = o;
  return true;
}
