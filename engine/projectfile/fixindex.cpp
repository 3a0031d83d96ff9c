// fixDB: the size stamps of a normal database index file (magic 77887)
// replaced by the sizes of its data files. The header's texts are checked
// against their fields' capacities and every count against the bytes the
// file holds before anything is read; the file is opened for update
// through the page gate.
#include "engine/projectfile/fixindex.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/filehelp.h"

namespace fixindex {

const int kIndexMagic = 77887;
// Capacities of the directory and extension fields, terminators included.
const int kDirCapacity = 512;
const int kExtCapacity = 16;

// Big-endian reads of an index file whose size is known; a read past the
// end or a text beyond its capacity makes ok false.
struct IndexFile {
  FILE* fp;
  long long size;
  bool ok = true;

  long long left() { return size - static_cast<long long>(std::ftell(fp)); }
  int i4() {
    unsigned char b[4];
    if (!ok || std::fread(b, 1, 4, fp) != 4) return ok = false, 0;
    return static_cast<int>(static_cast<unsigned int>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3]);
  }
  // A counted text of at most capacity bytes (0: as many as the file holds).
  std::string text(int capacity) {
    int n = i4();
    if (!ok || n < 0 || n > left() || (capacity && n > capacity)) return ok = false, std::string();
    std::string s(static_cast<size_t>(n), '\0');
    if (n && std::fread(&s[0], 1, static_cast<size_t>(n), fp) != static_cast<size_t>(n)) ok = false;
    size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
  }
  // Rewrites the four bytes just read.
  bool rewrite(long long value) {
    unsigned int v = static_cast<unsigned int>(value);
    unsigned char b[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                          static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    if (std::fseek(fp, -4, SEEK_CUR) != 0 || std::fwrite(b, 1, 4, fp) != 4) return ok = false;
    // An update stream needs a positioning call between writing and reading.
    return ok = std::fseek(fp, 0, SEEK_CUR) == 0;
  }
};

int syntax(const std::string& path) {
  return wrer("[2512] Syntax: fix database \"%s\" [database=s_overrideFilesBaseDir]", path.c_str());
}

}  // namespace fixindex

int fixDB() {
  using namespace fixindex;
  if (geopst(cm_database) || gecmop(cm_database)) return wrer("[2506] cannot fix this! rerun write index");
  const char* name = gecmst(nullptr);
  if (!name || !*name) return wrer("[2507] file name is missing");
  std::string path = name;
  if (!split_filename(path.c_str())) path += ".inx";
  FILE* fp = efopen(path.c_str(), "rb+");
  if (!fp) return 0;
  struct stat st;
  if (fstat(fileno(fp), &st) != 0) {
    int e = errno;
    wrer("[2509] cannot stat index file %s : $", path.c_str());
    wroug("%s\n", std::strerror(e));
    std::fclose(fp);
    return syntax(path);
  }
  IndexFile f{fp, static_cast<long long>(st.st_size)};
  if (f.i4() != kIndexMagic) {
    std::fclose(fp);
    return wrer("[2510] this file does not contain VEK database index");
  }
  f.i4();  // entry count
  std::string dir = f.text(kDirCapacity);
  std::string ext = f.text(kExtCapacity);
  int files = f.i4();
  // Each file takes its name's count and its stamp at least.
  if (files < 0 || static_cast<long long>(files) * 8 > f.left()) f.ok = false;
  for (int i = 0; f.ok && i < files; i++) {
    std::string file = f.text(0);
    f.i4();
    if (!f.ok) break;
    std::string data = dir + file + ext;
    long long size = sizeofFile(data.c_str());
    if (size < 0) {
      wrer("[2511] can not find data file %s ", data.c_str());
      f.ok = false;
      break;
    }
    f.rewrite(size);
  }
  if (std::fclose(fp) != 0) f.ok = false;
  if (!f.ok) return syntax(path);
  if (settingOn("l_info"))
    wrou(" Info> database file \"%s\" is fixed (sizeStamps/dateStamps)\n", path.c_str());
  return 1;
}
