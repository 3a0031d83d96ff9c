// "read index": an index file of a text database (big-endian) read into an
// index table. The file comes from outside: every count and text length is
// checked against the bytes left before anything is sized from it, texts
// longer than the fixed records are refused, an index without database
// files or with an entry table outside the file is refused, and page input
// finds the database files beside the index, never through its stored
// directory, absolute names or "..".
#include "tables/indexed/inxread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/values/kivstring.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/indexheader.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/byteorder.h"
#include "engine/util/urladdr.h"  // urlShown
#include "engine/util/vkalloc.h"
#include "tables/shell/vektable.h"

namespace inxread {

// Allocation names of the engine's out-of-memory message.
using Sl_mask = int;

enum { kNormal = 0x1303F, kWide32 = 0x13040, kTypeA = 0x13041 };

const char kFailed[] = "[2494] while reading index from file \"%s\"";

// The index file read one number at a time, with the bytes it has left.
struct In {
  int fd = -1;
  long long size = 0, at = 0;
  long long left() const { return size - at; }
  bool number(void* to, int n) {
    if (left() < n || !vkrd(fd, to, n)) return false;
    at += n;
    return true;
  }
  bool i32(int* v) { return number(v, 4); }
  bool i64(long long* v) { return number(v, 8); }
  bool u8(int* v) {
    unsigned char c = 0;
    if (!number(&c, 1)) return false;
    *v = c;
    return true;
  }
  // A text: its byte count (the NUL included), then the bytes; false for a
  // count below 0 or beyond the file.
  bool text(std::string* s) {
    int n = 0;
    if (!i32(&n) || n < 0 || n > left()) return false;
    s->assign(static_cast<size_t>(n), '\0');
    long long got = n ? readAt(fd, &(*s)[0], n, at) : 0;
    if (got != n) return false;
    at += n;
    lseek(fd, static_cast<off_t>(at), SEEK_SET);
    s->resize(strnlen(s->c_str(), s->size()));
    return true;
  }
};

// Copies s into a record field of room bytes (its NUL included).
bool fits(const std::string& s, char* to, size_t room) {
  if (s.size() >= room) return false;
  memcpy(to, s.c_str(), s.size() + 1);
  return true;
}

// A database file name part that page input may use beside the index: not
// absolute, no ".." component.
bool besideIndex(const std::string& part) {
  if (part.empty() || part[0] == '/') return part.empty();
  size_t from = 0;
  while (from <= part.size()) {
    size_t end = part.find('/', from);
    if (end == std::string::npos) end = part.size();
    if (part.compare(from, end - from, "..") == 0) return false;
    from = end + 1;
  }
  return true;
}

std::string directoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Opens the index file; the path that opened in *path. -1 after the
// message.
int openIndex(const char* name, std::string* path, std::string* base) {
  S_FINA f{};
  if (!finadiv(name, &f)) return -1;
  std::string dir = f.dir ? f.dir : "", ext = f.ext && *f.ext ? f.ext : ".inx";
  *base = f.base ? f.base : "";
  std::string file = *base + ext + (f.comp ? f.comp : "");
  *path = dir + file;
  if (!pageMayRead(path->c_str())) return -1;
  int fd = open(path->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) return fd;
  if (!dir.empty()) return wrer(kFailed, urlShown(path->c_str()).c_str()), -1;
  std::string inxDir = settingText("s_inxDir");
  if (!inxDir.empty() && inxDir.back() != '/') inxDir += '/';
  *path = inxDir + file;
  if (!pageMayRead(path->c_str())) return -1;
  fd = open(path->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) return fd;
  if (sh->userInterrupt) wrer("Interrupted");
  else wrer("index file \"%s\" not found", path->c_str());
  return -1;
}

// The database file's size against the one recorded. False after the
// message.
bool checkDataFile(const std::string& file, long long recorded, bool typeA, const char* indexPath) {
  if (!pageMayRead(file.c_str())) return false;
  struct stat st;
  if (stat(file.c_str(), &st) != 0) return wrer("[2491] cannot find data file %s ", file.c_str()), false;
  long long size = static_cast<long long>(st.st_size);
  if (size == recorded) return true;
  if (recorded == static_cast<long long>(typeA ? st.st_mtime : static_cast<int32_t>(st.st_mtime))) {
    wrou(" ATTENTION! New convention in VEK indices! Please, run once:  fix index \"%s\" \n", indexPath);
    return true;
  }
  if (typeA || size < 2147483647LL) {
    long long d = size > recorded ? size - recorded : recorded - size;
    wrer("[2493] file '%s' is %ld bytes %s than its index reports. If it's OK, run once:  fix index \"%s\" ",
         file.c_str(), static_cast<long>(d), size > recorded ? "bigger" : "less", indexPath);
    return false;
  }
  return true;  // a 32-bit size field cannot hold the size
}

// The column type of a field kind; 0 for a kind without one.
int columnType(int kind) {
  if (kind >= 0 && kind <= 2) return WD_IARRAY;
  if (kind == 3) return WD_RARRAY;
  if (kind == 4 || kind == 5) return WD_SARRAY;
  return 0;
}

// What one read has made so far.
struct Read {
  In in;
  std::string path, base, table;
  const char* database = nullptr;
  bool wide = false, typeA = false;
  S_VATB* t = nullptr;
};

// A new column of the field described by d: its record holds d in place of
// values. False after a message (d is freed).
bool addColumn(Read& r, S_IXFD* d) {
  int type = columnType(d->kind);
  std::string name = r.table + "." + d->name;
  int index = -1;
  if (!type || !mkshva(name.c_str(), type, &index) || index < 0) return free(d), false;
  S_VAAY* a = type == WD_IARRAY   ? static_cast<S_VAAY*>(static_cast<S_VAANY*>(&sh->vaiiay[index]))
              : type == WD_RARRAY ? static_cast<S_VAAY*>(static_cast<S_VAANY*>(&sh->vadbay[index]))
                                  : static_cast<S_VAAY*>(static_cast<S_VAANY*>(&sh->vastay[index]));
  // A name that repeats a column of this table (or is cut to one) is not
  // taken twice.
  for (int k = 0; k < r.t->nCol; k++)
    if (r.t->tb[k] == a) return free(d), false;
  // A reused loose array gives its elements back first.
  if (type == WD_IARRAY) {
    free(sh->vaiiay[index].pt);
    sh->vaiiay[index].pt = nullptr;
  } else if (type == WD_RARRAY) {
    free(sh->vadbay[index].pt);
    free(sh->vadbay[index].spec);
    sh->vadbay[index].pt = nullptr;
    sh->vadbay[index].spec = nullptr;
  }
  a->pt = d;
  a->size = -1;
  d->tableName = r.t->name;
  r.t->tb[r.t->nCol] = a;
  r.t->tbty[r.t->nCol] = type - 1;
  r.t->nCol++;
  return true;
}

// Steps from the entry count on. False after any message but the final
// one.
bool readBody(Read& r) {
  In& in = r.in;
  S_VATB* t = r.t;
  bool page = pageInput() != 0;
  free(t->sourceFile);
  if (!(t->sourceFile = msncpy(r.path.c_str(), -1))) return false;
  int entries = 0;
  if (!in.i32(&entries) || entries < 0 || entries > in.left() / (r.wide ? 12 : 6)) return false;
  Sl_mask* mask = NNEW(Sl_mask, entries > 0 ? entries : 1);
  if (!mask) return false;
  for (int i = 0; i < entries; i++) mask[i] = -1;
  free(t->ms);
  t->ms = mask;
  t->nRow = entries;
  S_IXHD* x = NEW0(S_IXHD);
  if (!x) return false;
  t->indexHeader = x;
  t->flags |= TB_OWNS_INDEX;
  x->wide = r.wide ? 1 : 0;
  if (!fits(r.path, x->indexPath, sizeof x->indexPath)) return false;
  std::string directory, extension;
  if (!in.text(&directory) || !in.text(&extension)) return false;
  if (r.database) {
    directory = r.database;
    S_FINA f{};
    if (finadiv(r.database, &f) && f.ext && *f.ext) extension = f.ext;
  } else if (page) {
    directory = directoryOf(r.path);
  }
  if (!fits(directory, x->directory, sizeof x->directory) || !fits(extension, x->extension, sizeof x->extension))
    return false;
  int files = 0;
  if (!in.i32(&files) || files < 1 || files > in.left() / 8) return false;
  char** names = NNEW0(char *, files);
  if (!names) return false;
  x->fileNames = names;
  for (int k = 0; k < files; k++) {
    std::string name;
    long long recorded = 0;
    int small = 0;
    if (!in.text(&name)) return false;
    if (!(names[k] = msncpy(name.c_str(), -1))) return false;
    x->nFiles = k + 1;
    if (r.typeA ? !in.i64(&recorded) : !in.i32(&small)) return false;
    if (!r.typeA) recorded = small;
    if (page && !r.database && !besideIndex(name + extension))
      return wrer(PAGE_READ_REFUSED, (name + extension).c_str()), false;
    if (!r.database && !checkDataFile(directory + name + extension, recorded, r.typeA, x->indexPath)) return false;
  }
  int nFields = 0;
  if (!in.i32(&x->tableOffset) || !in.i32(&x->entrySize) || !in.i32(&nFields)) return false;
  // The entry table lies inside the file, each record with its position
  // and length.
  if (x->tableOffset < 0 || x->entrySize < (r.wide ? 12 : 6) ||
      static_cast<long long>(entries) * x->entrySize > in.size - x->tableOffset)
    return false;
  if (nFields < 0 || nFields > in.left() / 14) return false;
  t->tb = NNEW(void *, nFields > 0 ? nFields : 1);
  if (!t->tb) return false;
  static_assert(sizeof(enum E_VKWDTY) == sizeof(int), "column types are kept as int");
  t->tbty = reinterpret_cast<int*>(NNEW(enum E_VKWDTY, nFields > 0 ? nFields : 1));
  if (!t->tbty) return false;
  for (int k = 0; k < nFields; k++) {
    std::string name;
    int kind = 0, elementSize = 0;
    if (!in.text(&name) || !in.u8(&kind) || !in.u8(&elementSize)) return false;
    S_IXFD* d = NEW0(S_IXFD);
    if (!d) return false;
    d->kind = kind;
    d->elementSize = elementSize;
    if (!fits(name, d->name, sizeof d->name) || !in.i32(&d->entryOffset) || !in.i32(&d->dataOffset))
      return free(d), false;
    if (!addColumn(r, d)) return false;
  }
  if (in.at != x->tableOffset && settingOn("l_warn"))
    wrwarn(" Warning> [291] unrecognized data found before the main index (%d bytes)\n",
           static_cast<int>(x->tableOffset - in.at));
  return true;
}

}  // namespace inxread

void freeIndexHeader(S_IXHD* header) {
  if (!header) return;
  if (header->fileNames) {
    for (int i = 0; i < header->nFiles; i++) std::free(header->fileNames[i]);
    std::free(header->fileNames);
  }
  std::free(header);
}

int vkRdIndex(const char* name) {
  using namespace inxread;
  const char* second = gecmst(nullptr);
  const char* named = geopst(cm_name);
  Read r;
  r.database = geopst(cm_database);
  if (!name || !*name) return wrer(" index file name not specified");
  r.in.fd = openIndex(name, &r.path, &r.base);
  if (r.in.fd < 0) return 0;
  struct stat st;
  if (fstat(r.in.fd, &st) != 0) {
    wrer("[2489] cannot stat index file %s : $%s", r.path.c_str(), strerror(errno));
    close(r.in.fd);
    return wrer(kFailed, urlShown(r.path.c_str()).c_str());
  }
  r.in.size = static_cast<long long>(st.st_size);
  int magic = 0, version = 0;
  if (!r.in.i32(&magic)) return close(r.in.fd), wrer(kFailed, urlShown(r.path.c_str()).c_str());
  if (magic == kWide32 || magic == kTypeA) {
    r.wide = true;
    r.typeA = magic == kTypeA;
    if (settingOn("l_info")) wrou(" Info> 64 bit VEK database index %s\n", r.typeA ? "type A" : "");
    if (r.typeA && !r.in.i32(&version)) return close(r.in.fd), wrer(kFailed, urlShown(r.path.c_str()).c_str());
    if (r.typeA && version != 1) return close(r.in.fd), wrer("unsupported version of index file %d.", version);
  } else if (magic != kNormal) {
    close(r.in.fd);
    return wrer("[2490] this file does not contain VEK database index");
  }
  r.table = second && *second ? second : named && *named ? named : r.base;
  VekTable v;
  v.makeInShell(KivString(r.table.c_str()), 0, false);
  r.t = v.record();
  bool ok = r.t && readBody(r);
  close(r.in.fd);
  if (!ok) {
    if (r.t) VekTable::killInShell(v);
    return wrer(kFailed, urlShown(r.path.c_str()).c_str());
  }
  if (settingOn("l_info")) {
    wrou(" Info> index-table %s, %d entries * %d fields (", r.t->name, r.t->nRow, r.t->nCol);
    for (int k = 0; k < r.t->nCol; k++) {
      const char* column = static_cast<const S_VAANY*>(r.t->tb[k])->name;
      const char* point = strchr(column, '.');
      wrou(" %s", point ? point + 1 : column);
    }
    wrou(" ) loaded from \"%s\"\n", r.path.c_str());
  }
  return 1;
}
