// read map: each file of the list is loaded whole and read by the CCP4
// reader into a staged record; the map variable is bound only once the
// image is sound, so a failed read leaves no empty map behind. Files
// without a CCP4 header (shorter than one, or without the "MAP"
// signature) are tried as XPLOR text.
#include "engine/maps/rdmap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/functions/objects/vekname.h"
#include "engine/maps/mapimage.h"
#include "engine/maps/xplormap.h"
#include "engine/projectfile/recmap.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vocabulary.h"  // cm_reverse, cm_name
#include "engine/shell/interp/vkwords.h"
#include "engine/util/compressed.h"  // for fileSizeLimitMb
#include "engine/util/inbuffer.h"
#include "engine/util/urladdr.h"  // urlIsURL

namespace rdmap {

// Base names longer than this are cut before "m_" goes in front.
const size_t kBaseMax = 124;

std::vector<std::string> split(const char* text) {
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = text; ; p++) {
    if (!*p || *p == ',') {
      parts.push_back(part);
      part.clear();
      if (!*p) break;
    } else {
      part += *p;
    }
  }
  return parts;
}

// The staged image given to the variable name; the image is freed when
// the name cannot be bound.
S_VAMP* install(S_VAMP* staged, const char* name) {
  S_VAMP* m = bindMap(name);
  if (!m) return freeMap(staged), nullptr;
  m->fi = staged->fi;
  m->bytes = staged->bytes;
  m->grid = staged->grid;
  m->layers = staged->layers;
  m->flags |= staged->flags & MAP_SHOWN;
  return m;
}

// A plain local CCP4 file within the size limit is read straight into the
// map: its descriptor, its size and its header. Anything else (an address,
// a compressed file, a filter, another format, a file past the limit) is
// left to the input buffer: -1 then.
int openPlain(const char* path, long long* size, char* header) {
  // The name is split as the input buffer splits it, which leaves it so.
  if (!finadiv(path, &sh->fina) || sh->fina.comp[0] || urlIsURL(sh->fina.dir, nullptr, nullptr)) return -1;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  const unsigned char* h = reinterpret_cast<const unsigned char*>(header);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < MAP_HEADER ||
      st.st_size / 1000000 > fileSizeLimitMb() || pread(fd, header, MAP_HEADER, 0) != MAP_HEADER ||
      !ccp4Image(header, st.st_size) || (h[0] == 0x1f && h[1] == 0x8b) || (h[0] == 'B' && h[1] == 'Z') ||
      (h[0] == 'P' && h[1] == 'K')) {
    close(fd);
    return -1;
  }
  *size = st.st_size;
  // The buffer's name as loading it would have left it.
  std::snprintf(sh->gbfina, sizeof sh->gbfina, "%s", path);
  return fd;
}

// One CCP4 file: 1, 0 after a failure, -1 when it is no CCP4 image.
int readCcp4(const char* path, const char* name, bool reverse) {
  const int flag = RDMAP_FILE | (reverse ? RDMAP_KEEPBYTES : 0);
  S_VAMP staged{};
  long long n = 0;
  int ok = 0;
  char header[MAP_HEADER];
  int fd = openPlain(path, &n, header);
  if (fd >= 0) {
    ok = rdFileMap(fd, header, n, &staged, flag);
    close(fd);
  } else {
    if (!bopen(1, path)) return 0;
    n = sh->gbfiln;
    if (!ccp4Image(sh->gbfibf, n)) {
      bclose(0, nullptr);
      return -1;
    }
    ok = rdBufferMap(sh->gbfibf, n, &staged, flag);
    bclose(0, nullptr);
  }
  if (!ok) return 0;
  S_VAMP* m = install(&staged, name);
  if (!m) return 0;
  if (!m->sourceFile) m->sourceFile = strdup(path);
  const int* h = static_cast<const int*>(m->fi);
  if (settingOn("l_info"))
    wrou(" Info> map  %s  (%d * %d * %d, %d Kbytes) loaded from \"%s\"\n", m->name, h[2], h[1], h[0],
         static_cast<int>(n / 1024), path);
  return 1;
}

}  // namespace rdmap

const char* defaultMapVarName(const char* base) {
  std::string b = base ? base : "";
  if (b.size() > rdmap::kBaseMax) b.resize(rdmap::kBaseMax);
  return makeVekName(("m_" + b).c_str(), -1, MKNAME_VALID);
}

S_VAMP* bindMap(const char* name) {
  int type = 0;
  void* record = fnimnaValue(name, &type);
  if (record && type == WD_MAP) {
    if (settingOn("l_warn")) wrwarn(" Warning> map with name '%s' already exists. Overwriting.\n", name);
    int index = -1;
    fnimna(name, &index);
    if (!dtMap(index)) return nullptr;
  } else if (record) {
    wrer("[3992] unable to create a map with name '%s'. Name is used.", name);
    return nullptr;
  }
  int index = -1;
  if (!mkshva(name, WD_MAP, &index)) return nullptr;
  S_VAMP* m = &sh->vamp[index];
  sh->currentMap = m;
  return m;
}

int rdMap() {
  using namespace rdmap;
  bool reverse = gecmop(cm_reverse) != 0;
  std::vector<std::string> files = split(gecmst("def"));
  const char* given = geopst(cm_name);
  std::vector<std::string> names = given ? split(given) : std::vector<std::string>();
  for (size_t i = 0; i < files.size(); i++) {
    if (!finadiv(files[i].empty() ? "def" : files[i].c_str(), &sh->fina)) return 0;
    std::string name = i < names.size() && !names[i].empty() ? names[i] : defaultMapVarName(sh->fina.base);
    std::string path = finacat(&sh->fina, nullptr, ".map");
    // Asked once for both forms, before either reader opens the file.
    if (urlIsURL(path.c_str()) ? !pageMayFetch(path.c_str()) : !pageMayRead(path.c_str())) return 0;
    int r = readCcp4(path.c_str(), name.c_str(), reverse);
    if (r < 0) {
      if (settingOn("l_warn")) wrwarn(" Warning> [283] %s is not in CCP4 format, trying XPLOR format\n", path.c_str());
      r = xplorRead(path.c_str(), name.c_str());
    }
    if (!r) return 0;
  }
  return 1;
}
