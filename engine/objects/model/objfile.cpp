// Object files (one record per write, appended or new, to a file, an open
// descriptor or the standard output), the preview bytes an object carries,
// and the counts of links between pairs of residues.
#include "engine/objects/model/objfile.h"

#include <unistd.h>  // for write

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/io/ubinstream.h"
#include "base/values/kivarray.h"
#include "base/values/kivmap.h"
#include "base/values/kivstring.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"

namespace objfile {

// Writes all n bytes; false at the first failing call.
bool writeAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t k = ::write(fd, p, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

// Opens path for the record; a page's script writes only into the
// viewer's private directory.
FILE* openTarget(const char* path, bool append) {
  if (!pageMayWrite(path)) return nullptr;
  FILE* fp = std::fopen(path, append ? "ab" : "wb");
  if (!fp) wrer("[2836] cannot open file \"%s\" for writing: %s", path, std::strerror(errno));
  return fp;
}

}  // namespace objfile

int wrObject(const char* path, int fd, S_OB* object, unsigned int features,
             unsigned long long options, int compatibility) {
  if (!object) return wrer("[2835] can not save NULL object");
  bool info = settingOn("l_info");
  FILE* fp = nullptr;
  int target = fd;
  if (fd < 0 && path) {
    fp = objfile::openTarget(path, (options & KF_append) != 0);
    if (!fp) return 0;
    target = fileno(fp);
  } else if (fd < 0) {
    target = STDOUT_FILENO;
  }
  OBinStream record;
  KivString description;
  unsigned long long writeOptions = info ? options | KF_info : options;
  if (!VekMolob::writeBinary(&record, object, compatibility, features,
                             static_cast<long>(writeOptions), &description)) {
    if (fp) std::fclose(fp);
    return 0;
  }
  if (target == STDOUT_FILENO) std::fflush(stdout);
  if (!objfile::writeAll(target, record.c_str(), static_cast<size_t>(record.length()))) {
    int e = errno;
    if (fp) std::fclose(fp);
    return wrer("%s\n", std::strerror(e));
  }
  if (fp && std::fclose(fp) != 0) return wrer("%s\n", std::strerror(errno));
  if (fd < 0 && path && info)
    wrou(" Info> %s %s to \"%s\"\n", description.c_str(),
         options & KF_append ? "appended" : "written", path);
  return 1;
}

KivString* make_object_preview(char* bytes, int count) {
  if (!bytes || count < 0) return nullptr;
  // The string's own buffer ends with a NUL after its bytes.
  char* own = static_cast<char*>(std::realloc(bytes, static_cast<size_t>(count) + 1));
  if (!own) {
    std::free(bytes);
    return nullptr;
  }
  own[count] = '\0';
  return new KivString(new StrData{own, 0, count + 1, count, 0, 0});
}

KivString* copy_object_preview(const KivString* preview) {
  return preview ? new KivString(*preview) : nullptr;
}

void free_object_preview(S_OB* object) {
  if (!object) return;
  delete object->preview;
  object->preview = nullptr;
}

// The map keys a pair by the lower and the higher address.
struct S_RESPAIRMAP {
  KivMap<KivPair<uintptr_t, uintptr_t>, int32_t> counts;
};

namespace objfile {

KivPair<uintptr_t, uintptr_t> pairKey(const S_RE* a, const S_RE* b) {
  uintptr_t x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
  return x < y ? KivPair<uintptr_t, uintptr_t>(x, y) : KivPair<uintptr_t, uintptr_t>(y, x);
}

}  // namespace objfile

S_RESPAIRMAP* mkrepairmap() { return new S_RESPAIRMAP; }

void addrespair(S_RESPAIRMAP* map, const S_RE* a, const S_RE* b) {
  if (!map || a == b) return;
  map->counts.refValue(objfile::pairKey(a, b), 0)++;
}

int numrespair(S_RESPAIRMAP* map, const S_RE* a, const S_RE* b) {
  if (!map) return 0;
  return map->counts.refValue(objfile::pairKey(a, b), 0);
}

void freerepairmap(S_RESPAIRMAP* map) { delete map; }
