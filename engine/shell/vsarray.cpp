// Elements of virtual string arrays. An index entry holds the combined
// offset C (the file number C mod N and the byte C / N), an adjustment S
// and the length L, all big-endian. Index and database files come from
// outside: a description or an entry that would make the reader divide
// by zero, seek before a file, read outside the entry or take more than
// the scratch space has left is refused with the index file's message.
#include "engine/shell/vsarray.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "engine/shell/indexdb_services.h"
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/pagegate.h"
#include "engine/shell/scratch.h"
#include "engine/shell/tempvals.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/util/byteorder.h"

namespace vsarray {

// Where an element's text lies.
struct Entry {
  int file;          // C mod N
  long long at;      // C / N + S
  long long length;  // L
};

// The view of the array when it is an indexed text view, else null after
// the message.
const S_DBVIEW* viewOf(const S_VASTAY* a) {
  const S_DBVIEW* v = static_cast<const S_DBVIEW*>(a->link);
  if (!v || (v->kind != 4 && v->kind != 5) || !v->db || !v->db->index) {
    wrer("[2248] bogus vt sarray type");
    return nullptr;
  }
  return v;
}

const char* text(const char* s) { return s ? s : ""; }

int indexFault(const S_DBINDEX* x) { return wrer("[2256] while reading index file \"%s\" ", text(x->indexPath)); }

// Bytes an entry needs for its fields: C at 0, then S and L at f or L
// alone at 6.
long long fieldsEnd(const S_DBINDEX* x, int f) {
  if (x->wide) return f ? f + 8LL : 10;
  return f ? f + 4LL : 8;
}

// A description the reader can work with: files to divide by, entries
// holding every field.
bool usable(const S_DBVIEW* v) {
  const S_DBINDEX* x = v->db->index;
  int f = v->lengthOffset;
  if (x->nFiles <= 0 || x->headerSize < 0 || f < 0 || x->entrySize <= 0 || fieldsEnd(x, f) > x->entrySize)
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
bool readEntry(int fd, const S_DBVIEW* v, long i, Entry* out) {
  const S_DBINDEX* x = v->db->index;
  long long E = x->entrySize;
  long long at = x->headerSize + (i - 1) * E;
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_size < at + E) return indexFault(x), false;
  int f = v->lengthOffset;
  bool wide = x->wide != 0;
  // C at the entry's start; S and L (or L alone at 6) further in, each a
  // unit of 16 bits (32 in wide entries).
  int cBytes = wide ? 8 : 4, unit = wide ? 4 : 2, fieldBytes = f ? 2 * unit : unit;
  unsigned char head[8] = {0}, fields[8] = {0};
  long long fieldsAt = at + (f ? f : 6);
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

std::string fileName(const S_DBINDEX* x, int k) {
  const char* part = x->fileNames ? x->fileNames[k] : nullptr;
  return std::string(text(x->dbPath)) + text(part) + text(x->extension);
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
bool readList(const S_DBVIEW* v, const int* indices, int m, char** texts, const char* full) {
  const S_DBINDEX* x = v->db->index;
  int fd = openFile(text(x->indexPath), "index file \"%s\" not found");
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

int readVirtualElement(const S_VASTAY* a, long i, char** text) {
  using namespace vsarray;
  const S_DBVIEW* v = viewOf(a);
  if (!v) return 0;
  int n = v->db->nEntries;
  if (i < 1 || i > n) return wrer("[2191] index %ld of array %s out of range [%d:%d]", i, a->name, 1, n);
  if (!usable(v)) return 0;
  int index = static_cast<int>(i);
  return readList(v, &index, 1, text, "[2252] out of buffer space in cmpSarrayEqString()") ? 1 : 0;
}

S_VASTAY* readVirtualElements(const S_VASTAY* a, const int* indices, int m) {
  using namespace vsarray;
  const S_DBVIEW* v = viewOf(a);
  if (!v) return nullptr;
  int n = v->db->nEntries;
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

int vtOpenReader(S_VTREADER* r, const S_VASTAY* a) {
  using namespace vsarray;
  r->view = nullptr;
  r->index = r->db = r->file = -1;
  const S_DBVIEW* v = viewOf(a);
  if (!v || !usable(v)) return 0;
  r->index = openFile(text(v->db->index->indexPath), "index file \"%s\" not found");
  if (r->index < 0) return 0;
  r->view = v;
  return 1;
}

char* vtReadElement(S_VTREADER* r, long i, const char* full) {
  using namespace vsarray;
  Entry e;
  if (!r->view || !readEntry(r->index, r->view, i, &e)) return nullptr;
  if (e.file != r->file) {
    if (r->db >= 0) close(r->db);
    r->file = -1;
    r->db = openFile(fileName(r->view->db->index, e.file), "database file \"%s\" not found");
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
