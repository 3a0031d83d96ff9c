// delete system and rename system: files removed and renamed by name, with
// information lines under l_info and warnings under l_warn. Every name is
// put to the page gate before any file is looked at, so a page's script
// touches nothing outside the viewer's private directory.
#include "engine/shell/interp/sysfiles.h"

#include <sys/stat.h>  // for lstat

#include <cstdio>  // for remove, rename
#include <string>
#include <vector>

#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"

namespace {

// Whether something exists at the path (a dangling link counts).
bool exists(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0;
}

}  // namespace

int vkDeleteSystem() {
  std::vector<std::string> names;
  for (const char* name = gecmst(nullptr); name; name = gecmst(nullptr)) names.push_back(name);
  for (const std::string& n : names)
    if (!pageMayWrite(n.c_str())) return 0;
  for (const std::string& n : names) {
    const char* path = n.c_str();
    if (!exists(path)) {
      if (settingOn("l_warn")) wrwarn(" Warning> skipping non-existing file '%s'\n", path);
    } else if (std::remove(path) != 0) {
      wrer("cannot remove '%s'\n", path);
    } else if (settingOn("l_info")) {
      wrou("  Info> file '%s' removed\n", path);
    }
  }
  return 1;
}

int vkRenameSystem() {
  const char* from = gecmst(nullptr);
  const char* to = from ? gecmst(nullptr) : nullptr;
  if (!to) return wrer("Syntax:\n  rename system s_fileNameFrom s_fileNameTo");
  if (!pageMayWrite(from) || !pageMayWrite(to)) return 0;
  if (!exists(from)) return wrer("file '%s' does not exist\n", from);
  if (exists(to)) std::remove(to);
  if (std::rename(from, to) != 0) return wrer("cannot rename '%s' to '%s'\n", from, to);
  if (settingOn("l_info")) wrou("  Info> file '%s' renamed to '%s'\n", from, to);
  return 1;
}
