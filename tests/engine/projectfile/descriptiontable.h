// The description table of a text database that the index writers read:
// the field names "fd", the headers DIR, FI and EXT; a member whose value
// is null (or switched off) is left out, so that its check can be seen.
#ifndef VKB_TESTS_ENGINE_PROJECTFILE_DESCRIPTIONTABLE_H
#define VKB_TESTS_ENGINE_PROJECTFILE_DESCRIPTIONTABLE_H

#include <vector>

#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "tables/shell/vektable.h"

namespace descriptiontable {

inline S_VATB* make(const char* name, const std::vector<const char*>& fd, const char* dir,
                    const std::vector<const char*>& fi, const char* ext, bool withFd = true, bool withFi = true) {
  VekTable t;
  t.makeInShell(KivString(name), static_cast<int>(fd.size()), false);
  KivStringVector codes, files;
  for (const char* c : fd) codes.append(KivString(c));
  for (const char* f : fi) files.append(KivString(f));
  if (withFd) t.addSarrayColumn("fd", codes, -1, 0);
  if (dir) t.addSHeader("DIR", KivString(dir), -1, 0);
  if (withFi) t.addSarrayHeader("FI", files, -1, 0);
  if (ext) t.addSHeader("EXT", KivString(ext), -1, 0);
  return t.record();
}

}  // namespace descriptiontable

#endif
