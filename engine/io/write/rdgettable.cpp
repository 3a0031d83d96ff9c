// Tables that the engine's own pages need (the link table of the HTML
// page): looked up by name, else read from a tab-separated file with a
// header line through the delimited-text table reader.
#include "engine/io/write/rdgettable.h"

#include <string>

#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"  // PageOwnDataRead
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/rdtablecsv.h"

namespace {

S_VATB* loaded(const char* name) {
  int type = 0;
  void* v = fnimnaValue(name, &type);
  return type == WD_TABLE ? static_cast<S_VATB*>(v) : nullptr;
}

}  // namespace

S_VATB* rdGetTable(const char* dir, const char* file, const char* name, unsigned long long flags) {
  if (S_VATB* t = loaded(name)) return t;
  std::string path = dir ? dir : "";
  if (!path.empty() && path.back() != '/') path += '/';
  path += file;
  unsigned long long read = CSV_HEADER | ((flags & KF_mute) ? CSV_MUTE : 0ULL);
  // A system table is the engine's own data, read also for page input.
  if (flags & KF_system) {
    PageOwnDataRead own;
    if (!vkRdTableCsv('\t', path.c_str(), name, "#", 0, read)) return nullptr;
  } else if (!vkRdTableCsv('\t', path.c_str(), name, "#", 0, read)) {
    return nullptr;
  }
  S_VATB* t = loaded(name);
  if (!t) {
    wrer("table %s could not be read from \"%s\"", name, path.c_str());
    return nullptr;
  }
  if (flags & KF_system) t->flags |= VA_PROTECTED;
  return t;
}
