// Elements of virtual string arrays. An index entry holds the combined
// offset C (the file number C mod N and the byte C / N), then, for a field
// with an entry offset f, the adjustment S and the length L at f, or for
// one without (the identifier) the length L alone after the entry's own
// length; all big-endian. Index and database files come from outside: a
// header or an entry that would make the reader divide by zero, seek
// before a file, read outside the entry or take more than the scratch
// space has left is refused with the index file's message.
#include "engine/shell/vars/vsarray.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/indexheader.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/byteorder.h"

namespace vsarray {

// Where an element's text lies.
struct Entry {
  int file;          // C mod N
  long long at;      // C / N + S
  long long length;  // L
};

// The view of the array when it is an indexed text column, else false
// after the message.
bool viewOf(const S_VASTAY* a, const S_VATB* t, S_VTVIEW* v) {
  if (!vtViewOf(a, t, v) || (v->field->kind != 4 && v->field->kind != 5)) {
    wrer("[2248] bogus vt sarray type");
    return false;
  }
  return true;
}

const char* text(const char* s) { return s ? s : ""; }

int indexFault(const S_IXHD* x) { return wrer("[2256] while reading index file \"%s\" ", x->indexPath); }

// Where L lies in an entry without S: after C and the entry's length.
int lengthAlone(bool wide) { return wide ? 12 : 6; }

// Bytes an entry needs for its fields: C at 0, then S and L at f or L
// alone.
long long fieldsEnd(const S_IXHD* x, int f) {
  if (x->wide) return f ? f + 8LL : lengthAlone(true) + 4;
  return f ? f + 4LL : lengthAlone(false) + 2;
}

// A header the reader can work with: files to divide by, entries holding
// every field.
bool usable(const S_VTVIEW& v) {
  const S_IXHD* x = v.header;
  int f = v.field->entryOffset;
  if (x->nFiles <= 0 || x->tableOffset < 0 || f < 0 || x->entrySize <= 0 || fieldsEnd(x, f) > x->entrySize)
    return indexFault(x), false;
  return true;
}

// Opens a file for reading, after the page gate; -1 after the message.
int openFile(const std::string& path, const char* missing) {
  if (!pageMayRead(path.c_str())) return -1;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (sh->userInterrupt) wrer("Interrupted");
    else wrer(missing, path.c_str());
  }
  return fd;
}

// The 16-bit halves of the combined offset, for the trace.
void traceOffset(const unsigned char* e, bool wide) {
  if (!settingOn("l_bug")) return;
  int u[4];
  for (int k = 0; k < 4; k++) u[k] = static_cast<int>(bigEndian(e + 2 * k, 2));
  if (wide) {
    wrou("ent_off = %d %d\n", u[0] << 16 | u[1], u[2] << 16 | u[3]);
    wrou("ent_off = %d %d %d %d\n", u[0], u[1], u[2], u[3]);
  } else {
    wrou("ent_off = %d %d\n", u[0], u[1]);
  }
}

// Reads and decodes the entry of element i. The whole entry must be in the
// file; only its fields are read. False after the message.
bool readEntry(int fd, const S_VTVIEW& v, long i, Entry* out) {
  const S_IXHD* x = v.header;
  long long E = x->entrySize;
  long long at = x->tableOffset + (i - 1) * E;
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_size < at + E) return indexFault(x), false;
  int f = v.field->entryOffset;
  bool wide = x->wide != 0;
  // C at the entry's start; S and L (or L alone) further in, each a unit
  // of 16 bits (32 in wide entries).
  int cBytes = wide ? 8 : 4, unit = wide ? 4 : 2, fieldBytes = f ? 2 * unit : unit;
  unsigned char head[8] = {0}, fields[8] = {0};
  long long fieldsAt = at + (f ? f : lengthAlone(wide));
  if (readAt(fd, head, cBytes, at) != cBytes || readAt(fd, fields, fieldBytes, fieldsAt) != fieldBytes)
    return indexFault(x), false;
  traceOffset(head, wide);
  long long C = wide ? static_cast<long long>(bigEndian(head, 8)) : static_cast<int32_t>(bigEndian(head, 4));
  long long S = f ? static_cast<long long>(bigEndian(fields, unit)) : 0;
  long long L = static_cast<long long>(bigEndian(fields + (f ? unit : 0), unit));
  if (C < 0) return indexFault(x), false;
  out->file = static_cast<int>(C % x->nFiles);
  out->at = C / x->nFiles + S;
  out->length = L;
  return true;
}

std::string fileName(const S_IXHD* x, int k) {
  const char* part = x->fileNames ? x->fileNames[k] : nullptr;
  return std::string(x->directory) + text(part) + x->extension;
}

// Room left in the scratch area's main block.
long long scratchRoom() {
  if (!sh->scratch) return 0;
  return static_cast<long long>(sh->scratch + sh->BufferSpace - sh->scratchTop);
}

// The element's text in a new scratch string; null after the message. A
// database file that ends early gives the bytes it has.
char* readText(int fd, const Entry& e, const char* full) {
  if (e.length + 1 > scratchRoom()) {
    wrer("%s", full);
    return nullptr;
  }
  char* t = bsnew(static_cast<size_t>(e.length));
  if (!t) return nullptr;
  long long n = readAt(fd, reinterpret_cast<unsigned char*>(t), e.length, e.at);
  t[n] = '\0';
  return t;
}

// Reads the listed elements (1-based, checked) into texts. False after a
// message; both files are closed on every way out.
bool readList(const S_VTVIEW& v, const int* indices, int m, char** texts, const char* full) {
  const S_IXHD* x = v.header;
  int fd = openFile(x->indexPath, "index file \"%s\" not found");
  if (fd < 0) return false;
  int db = -1, open = -1;
  bool ok = true;
  for (int k = 0; ok && k < m; k++) {
    Entry e;
    if (!(ok = readEntry(fd, v, indices[k], &e))) break;
    if (e.file != open) {
      if (db >= 0) close(db);
      db = openFile(fileName(x, e.file), "database file \"%s\" not found");
      open = db >= 0 ? e.file : -1;
      if (!(ok = db >= 0)) break;
    }
    ok = (texts[k] = readText(db, e, full)) != nullptr;
  }
  if (db >= 0) close(db);
  close(fd);
  return ok;
}

}  // namespace vsarray

bool vtViewOf(const void* column, const S_VATB* t, S_VTVIEW* v) {
  const S_VAAY* a = static_cast<const S_VAAY*>(column);
  if (!a || a->size != -1 || !a->pt) return false;
  if (!t) {
    int c = -1, k = vkfntbel(a->name, &c);
    t = k >= 0 && sh->vatb ? &sh->vatb[k] : nullptr;
  }
  if (!t || !(t->flags & TB_OWNS_INDEX) || !t->indexHeader) return false;
  v->field = static_cast<const S_IXFD*>(a->pt);
  v->header = t->indexHeader;
  v->rows = t->ms && t->nRow > 0 ? t->nRow : 0;
  return true;
}

int readVirtualElement(const S_VASTAY* a, long i, char** text) {
  using namespace vsarray;
  S_VTVIEW v;
  if (!viewOf(a, nullptr, &v)) return 0;
  int n = v.rows;
  if (i < 1 || i > n) return wrer("[2191] index %ld of array %s out of range [%d:%d]", i, a->name, 1, n);
  if (!usable(v)) return 0;
  int index = static_cast<int>(i);
  return readList(v, &index, 1, text, "[2252] out of buffer space in cmpSarrayEqString()") ? 1 : 0;
}

S_VASTAY* readVirtualElements(const S_VASTAY* a, const int* indices, int m) {
  using namespace vsarray;
  S_VTVIEW v;
  if (!viewOf(a, nullptr, &v)) return nullptr;
  int n = v.rows;
  for (int k = 0; k < m; k++)
    if (indices[k] < 1 || indices[k] > n) {
      wrer("[2211] -member #%d of index array (index=%d) is out of range [1:%d]", k + 1, indices[k], n);
      return nullptr;
    }
  if (!usable(v)) return nullptr;
  S_VASTAY* r = mkbfstay(m);
  if (!r || !readList(v, indices, m, r->pt, "[2252] out of buffer space")) return nullptr;
  return r;
}

int vtOpenReader(S_VTREADER* r, const S_VASTAY* a, const S_VATB* t) {
  using namespace vsarray;
  r->view = S_VTVIEW{nullptr, nullptr, 0};
  r->index = r->db = r->file = -1;
  S_VTVIEW v;
  if (!viewOf(a, t, &v) || !usable(v)) return 0;
  r->index = openFile(v.header->indexPath, "index file \"%s\" not found");
  if (r->index < 0) return 0;
  r->view = v;
  return 1;
}

char* vtReadElement(S_VTREADER* r, long i, const char* full) {
  using namespace vsarray;
  Entry e;
  if (!r->view.field || !readEntry(r->index, r->view, i, &e)) return nullptr;
  if (e.file != r->file) {
    if (r->db >= 0) close(r->db);
    r->file = -1;
    r->db = openFile(fileName(r->view.header, e.file), "database file \"%s\" not found");
    if (r->db < 0) return nullptr;
    r->file = e.file;
  }
  return readText(r->db, e, full);
}

int vtOpenFile(const char* path, const char* missing) { return vsarray::openFile(path ? path : "", missing); }

void vtCloseReader(S_VTREADER* r) {
  if (r->db >= 0) close(r->db);
  if (r->index >= 0) close(r->index);
  r->index = r->db = r->file = -1;
}
