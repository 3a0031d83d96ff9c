// Least form of the common file opener: local files loaded whole into the
// input buffer, tried with a default extension, each one asked of the page
// gate before it is opened.
#include "engine/functions/fileopen_services.h"

#include <string>

#include "engine/shell/filenames.h"
#include "engine/shell/messages.h"
#include "engine/shell/pagegate.h"
#include "engine/util/inbuffer.h"

namespace {

// Whether the last component of name has an extension of its own.
bool hasExtension(const std::string& name) {
  size_t slash = name.rfind('/');
  size_t dot = name.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

// Loads one candidate; null when the gate refuses it or it does not load.
char* tryOpen(const std::string& path, bool binary, bool* refused) {
  if (!pageMayRead(path.c_str())) {
    *refused = true;
    return nullptr;
  }
  return bmopen(binary ? 1 : 0, path.c_str(), nullptr);
}

}  // namespace

char* vkuopen(unsigned long long flags, const char* name, const char*, const char* ext,
              const char* ext2, const char* kind) {
  if (!name) {
    wrer("[4094] file or index not specified");
    return nullptr;
  }
  bool binary = (flags & UOPEN_BINARY) != 0, refused = false;
  std::string plain = name;
  bool withExt = ext && *ext && !hasExtension(plain);
  char* buffer = tryOpen(withExt ? plain + ext : plain, binary, &refused);
  if (!buffer && !refused && withExt && ext2 && !*ext2) buffer = tryOpen(plain, binary, &refused);
  if (!buffer && !refused && kind) wrer("[2779] %s \"%s\" not found", kind, name);
  return buffer;
}
