// Entries of indexed databases. Index records, entry places and lengths
// come from outside: every length is checked against the bytes its file
// holds before a buffer grows for it, and an entry offset that would divide
// by a file count of 0 or point before the file names is a broken record.
#include "engine/io/read/rdindex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/io/read/rdcolumns.h"   // vkRdTableColumn
#include "engine/io/read/rddatabase.h"  // rdDatabase
#include "chem/shell/molobjread.h"  // rdMol
#include "engine/io/read/rdmatrix.h"    // rdMatrix, rdProfile
#include "engine/io/read/rdmol2.h"
#include "engine/io/read/rdpdb.h"
#include "engine/io/read/rdscalars.h"
#include "engine/io/read/rdsdtable.h"   // rdTableMol
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/vars/indexheader.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported, vkBuild
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"      // legalName
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/seqextras.h"  // ownSeex
#include "engine/shell/interp/tablecols.h"  // rdSarray
#include "engine/shell/vars/vardelete.h"  // dtSequence
#include "engine/shell/vars/varfree.h"    // freeSarray
#include "engine/shell/vars/varstore.h"   // mkshva
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vsarray.h"  // vtOpenFile
#include "engine/util/vkalloc.h"
#include "graphics/grob/rdgrob.h"                 // rdGrob
#include "engine/maps/rdvariable.h"
#include "engine/sequence/align/rdswiss.h"         // rd_swiss
#include "engine/sequence/align/seqreaders.h"      // rdSequence
#include "tables/indexed/rdmmcif.h"                  // vkReadEntryIxMmcif

namespace rdindex {

// Turns a null C string into an empty one, so that paths and names can be joined without a test at
// each place.
const char* orEmpty(const char* s) { return s ? s : ""; }

// True when the row's mark word shares a bit with the mask. A table without marks has no selected
// rows, so the loops over it read nothing.
bool selected(const S_VATB* t, int row, unsigned int bit) {
  return t->ms && (static_cast<unsigned int>(t->ms[row]) & bit);
}

// Polled between rows by the index readers. A loop that stops on it keeps what it has gathered and
// still goes on to the closing count.
bool interrupted() { return sh->userInterrupt != 0; }

// Bytes read at offset: the count, or -1.
long long readAt(int fd, char* to, long long n, long long at) {
  // pread may return fewer bytes than asked, so the loop goes on until n bytes are in or the file
  // ends. A short count therefore means end of file, and callers compare the result with n. The
  // descriptor's own position does not move.
  long long got = 0;
  while (got < n) {
    ssize_t r = pread(fd, to + got, static_cast<size_t>(n - got), static_cast<off_t>(at + got));
    if (r < 0) return -1;
    if (r == 0) break;
    got += r;
  }
  return got;
}

// Size in bytes, or -1 when fstat fails. Callers must test for the negative value before
// subtracting from it.
long long fileSize(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Reads n bytes, most significant first, as an unsigned number: the bytes 01 02 give 258. n may be
// at most 8. Fields that can be negative are cast by the caller to the signed type of their width.
unsigned long long bigEndian(const unsigned char* p, int n) {
  unsigned long long v = 0;
  for (int i = 0; i < n; i++) v = (v << 8) | p[i];
  return v;
}

// ---- section mode ----------------------------------------------------------

// Hands text (n bytes, a copy is made) to the next reader as its input,
// line feeds as line ends, named name. False after the allocation message.
bool enterEntry(const char* text, long long n, const char* name) {
  // The copy is made before the old input is freed, so a failed allocation leaves the former input
  // in place, and text may itself lie in that old buffer. The extra byte holds the closing NUL.
  char* copy = NNEW(char, n + 1);
  if (!copy) return false;
  if (n > 0) std::memcpy(copy, text, static_cast<size_t>(n));
  copy[n] = 0;
  long long lines = 0;
  for (long long i = 0; i < n; i++)
    if (copy[i] == '\n') {
      copy[i] = 0;
      lines++;
    }
  // The shell owns the buffer from here on. gbfibf is the block to free and gbfipo the reading
  // position, so both must be set together.
  std::free(sh->gbfibf);
  sh->gbfibf = sh->gbfipo = copy;
  // The NUL that ends the last line closes the input; a text without a
  // final line feed gets the added one.
  sh->gbfiln = n > 0 && text[n - 1] == '\n' ? n : n + 1;
  // Counts the line feeds that were replaced by NULs in the loop above.
  sh->gbfinl = lines;
  std::snprintf(sh->gbfina, sizeof sh->gbfina, "%s", name);
  sh->sectionMode = 1;
  // sectionName points at gbfina and is no copy, so a later write to gbfina also changes the
  // section's name. molecules uses this to put the data file's path there after the entry is
  // entered.
  sh->sectionName = sh->gbfina;
  return true;
}

// The same for text kept as one block with its line ends (the SD scan).
bool enterBlock(const std::vector<char>& text, const char* name) {
  // Unlike enterEntry, the line feeds stay in the text and no line count is kept (gbfinl is 0).
  // The closing NUL is not counted in gbfiln.
  long long n = static_cast<long long>(text.size());
  char* copy = NNEW(char, n + 1);
  if (!copy) return false;
  if (n) std::memcpy(copy, text.data(), static_cast<size_t>(n));
  copy[n] = 0;
  std::free(sh->gbfibf);
  sh->gbfibf = sh->gbfipo = copy;
  sh->gbfiln = n;
  sh->gbfinl = 0;
  std::snprintf(sh->gbfina, sizeof sh->gbfina, "%s", name);
  sh->sectionMode = 1;
  sh->sectionName = sh->gbfina;
  return true;
}

// What a reader left of its input goes.
void leaveEntry() {
  // The pointers are cleared after the free because enterEntry and enterBlock free gbfibf again
  // before they store a new block. Section mode stays on, so this can run between two entries of
  // one command.
  std::free(sh->gbfibf);
  sh->gbfibf = sh->gbfipo = nullptr;
  sh->gbfiln = 0;
}

// Ends section mode and drops any input left. Exits taken after section mode was switched on must
// pass here, or the shell would go on treating its input as a section.
void endSections() {
  leaveEntry();
  sh->sectionMode = 0;
  sh->sectionName = nullptr;
}

// ---- plain tables ----------------------------------------------------------

struct S_PLAIN {
  // Columns of a table whose rows point straight into files: st, le and da hold the numbers that
  // give an entry's place, id its name, fi its file name. dir and ext are header strings put
  // before and after the file name. Null means the table has no such part. The arrays belong to
  // the table.
  const S_VAIIAY* st = nullptr;
  const S_VAIIAY* le = nullptr;
  const S_VAIIAY* da = nullptr;
  const S_VASTAY* id = nullptr;
  const S_VASTAY* fi = nullptr;
  const S_VAST* dir = nullptr;
  const S_VAST* ext = nullptr;
};

// The part of a descriptor's name after the table's name and its dot.
const char* shortName(const S_VAANY* v) {
  const char* dot = std::strchr(v->name, '.');
  return dot ? dot + 1 : v->name;
}

// Descriptor i when it has the name and word type, else null; arrays of
// another length than the rows do not count.
const void* descriptor(const S_VATB* t, int i, const char* name, int type) {
  // The word type is checked before the casts, since it tells which structure the pointer leads
  // to. The length checks let the row loop index the arrays by row number without further tests.
  const S_VAANY* v = static_cast<const S_VAANY*>(t->tb[i]);
  if (!v || t->tbty[i] != type || std::strcmp(shortName(v), name) != 0) return nullptr;
  if (type == WD_IARRAYCONST && static_cast<const S_VAIIAY*>(v)->size < t->nRow) return nullptr;
  if (type == WD_SARRAYCONST && static_cast<const S_VASTAY*>(v)->size < t->nRow) return nullptr;
  return v;
}

// Fills a slot that is still empty, so the first matching descriptor wins over later ones of the
// same name.
template <class T>
void take(const S_VATB* t, int i, const T*& slot, const char* name, int type) {
  if (!slot) slot = static_cast<const T*>(descriptor(t, i, name, type));
}

// The descriptors of a table lie in one array, columns first and header items after them. DIR and
// EXT are looked for among the header items, the row arrays among the columns.
void findPlain(const S_VATB* t, S_PLAIN* p) {
  for (int i = 0; i < t->nCol + t->nHeader; i++) {
    if (i >= t->nCol) {
      take(t, i, p->dir, "DIR", WD_STRCONST);
      take(t, i, p->ext, "EXT", WD_STRCONST);
      continue;
    }
    take(t, i, p->st, "ST", WD_IARRAYCONST);
    take(t, i, p->le, "LE", WD_IARRAYCONST);
    take(t, i, p->da, "DA", WD_IARRAYCONST);
    take(t, i, p->id, "ID", WD_SARRAYCONST);
    take(t, i, p->fi, "FI", WD_SARRAYCONST);
  }
}

// The entry buffer of plain tables: kept across calls, grown to the
// largest entry plus one byte, never shrunk.
char* entryBuffer(long long size) {
  // The buffer is shared by the calls of one thread: the next call may move or overwrite it, so
  // the caller must be done with the text before it asks for another entry. The extra byte is for
  // the closing NUL. Null when it cannot grow.
  static thread_local char* buffer = nullptr;
  static thread_local long long room = 0;
  if (room < size + 1) {
    if (!NRENEW(buffer, char, size + 1)) return nullptr;
    room = size + 1;
  }
  return buffer;
}

// The sequence kind of a plain entry: its letters from byte from on.
int plainSequence(const char* id, const char* text, long long n, long long from) {
  // The sequence is made under the legal form of the ID before its letters are allocated; if that
  // allocation fails it is deleted again, so no empty sequence remains.
  const char* name = legalName(id);
  int index = -1;
  if (!name || !mkshva(name, WD_SEQUENCE, &index)) return 0;
  long long letters = 0;
  // A first pass counts the letters and a second copies them, so the block fits exactly. Digits,
  // blanks, line ends and gap signs are dropped: "AC-D 10" gives ACD. A negative from counts as 0.
  for (long long i = from < 0 ? 0 : from; i < n; i++) letters += std::isalpha(static_cast<unsigned char>(text[i])) != 0;
  char* se = NNEW(char, letters + 1);
  if (!se) return dtSequence(index), 0;
  long long k = 0;
  for (long long i = from < 0 ? 0 : from; i < n; i++)
    if (std::isalpha(static_cast<unsigned char>(text[i]))) se[k++] = text[i];
  se[k] = 0;
  S_VASE* s = &sh->vase[index];
  // The old letters are freed before the new ones are stored, as the name may belong to a sequence
  // that already had some. length must match the stored letters.
  std::free(s->se);
  s->se = se;
  s->length = static_cast<int>(letters);
  return 1;
}

// Calls the reader of kind on the entry made the input; -1 for a kind
// without one.
int readEntry(int kind, const char* id, const char* text, long long n, long long da) {
  // Sequences are taken from the text directly, and da tells where their letters begin. The other
  // kinds go through the input buffer, where their readers expect to find the text.
  if (kind == cm_sequence) return plainSequence(id, text, n, da);
  if (!enterEntry(text, n, id)) return 0;
  int r = -1;
  switch (kind) {
    case cm_build: r = vkBuild(); break;
    case cm_alignment: r = rdSequence(25); break;
    case cm_database: r = rdDatabase(); break;
    case cm_grob: r = rdGrob(nullptr, nullptr); break;
    case cm_iarray: r = rdIarray(nullptr); break;
    case cm_integer: r = rdInteger(nullptr); break;
    case cm_logical: r = rdLogical(nullptr); break;
    case cm_matrix: r = rdMatrix(nullptr); break;
    case cm_pdb: r = rd_pdb(id, 0, geopst(cm_name), gecmop(cm_delete) ? 0x100 : 0, nullptr); break;
    case cm_profile: r = rdProfile(); break;
    case cm_rarray: r = rdRarray(nullptr); break;
    case cm_real: r = rdReal(nullptr); break;
    case cm_sarray: r = rdSarray(nullptr); break;
    case cm_string: r = rdStr(nullptr); break;
    case cm_table: r = vkRdTableColumn(nullptr, 0); break;
    case cm_variable: r = rdVariable(); break;
    default: break;
  }
  // Run for each kind, also for one without a reader, so the copy made by enterEntry does not
  // outlive the call.
  leaveEntry();
  return r;
}

// The open data file of a plain table.
struct S_DATAFILE {
  // Keeps one file open across rows that name the same file. The destructor closes it on each way
  // out of plainTable, so error returns need no close of their own.
  int fd = -1;
  std::string name;
  ~S_DATAFILE() {
    if (fd >= 0) close(fd);
  }
};

int plainTable(S_VATB* t, unsigned int bit, int kind) {
  S_PLAIN p;
  findPlain(t, &p);
  // Each entry needs a name and a place. The place is either a file of its own (FI) or a range
  // given by both ST and LE.
  if (!p.id || (!p.fi && (!p.st || !p.le)))
    return wrer("[2480] ID and/or ST,LE columns not found in the table  %s", t->name);
  if (!p.dir && !p.ext && !p.fi)
    return wrer("[2481] wrong index table: neither DIR or EXT or FI fields are found in the table  %s",
                t->name);
  // With ranges a row is a piece of a file; without them the row stands for the file's contents.
  bool ranges = p.st && p.le;
  std::string dir = p.dir ? orEmpty(p.dir->vu) : "", ext = p.ext ? orEmpty(p.ext->vu) : "";
  S_DATAFILE file;
  int count = 0;
  bool first = true, bug = settingOn("l_bug");
  for (int row = 0; row < t->nRow; row++) {
    if (!selected(t, row, bit)) continue;
    const char* id = orEmpty(p.id->pt ? p.id->pt[row] : nullptr);
    std::string name = dir + (p.fi && p.fi->pt ? orEmpty(p.fi->pt[row]) : "") + ext;
    if (name.size() > 254) {
      endSections();
      return wrer(first ? "[2482] DIR and/or EXT names too long" : "[2483] DIR and/or EXT names too long");
    }
    // The file is reopened when the joined name changes, so rows sorted by file cost one open per
    // file. The test of first is needed because an empty joined name would equal the initial
    // file.name.
    if (first || name != file.name) {
      if (file.fd >= 0) close(file.fd);
      file.name = name;
      if ((file.fd = vtOpenFile(name.c_str(), "index file \"%s\" not found")) < 0) {
        endSections();
        return 0;
      }
    }
    first = false;
    long long da = p.da ? p.da->pt[row] : 0;
    long long start = ranges ? p.st->pt[row] : 0, size;
    long long total = fileSize(file.fd);
    if (ranges) {
      if (start < 0 || lseek(file.fd, static_cast<off_t>(start), SEEK_SET) < 0) {
        wrer("[2484] reading record %s: file position %d is invalid", id, static_cast<int>(start));
        continue;
      }
      // DA is the number of bytes before the data proper and LE the length of the rest. With
      // ST=1000, LE=300 and DA=80, 380 bytes are read from offset 1000, and a sequence takes its
      // letters from byte 80 on.
      size = static_cast<long long>(p.le->pt[row]) + da;
      if (size < 1) {
        // A bad row is reported and passed over; the rows after it are still read. Failures to
        // open or measure a file end the command instead.
        wrer("[2485] LE[%s]=%d  --negative entry length: what is that?", id, static_cast<int>(size));
        continue;
      }
    } else {
      if (total < 0) {
        endSections();
        return wrer("[2486] fstat: can not get the file size");
      }
      size = total;
      off_t at = lseek(file.fd, 0, SEEK_CUR);
      start = at < 0 ? 0 : static_cast<long long>(at);
    }
    // The info kind shows just the part before the data: with DA=80 the first 80 bytes. A DA of 0
    // or less gives an empty text.
    if (kind == cm_info && p.da) size = da < 0 ? 0 : da;
    // An entry that would run past its file's end is refused before the
    // buffer grows for it.
    long long got = -1;
    char* text = nullptr;
    // start is compared with total first, so total - start cannot be negative, and comparing size
    // with that rest avoids the overflow that start + size could give. When a test fails got stays
    // -1, differs from size, and the row is reported below.
    if (total >= 0 && start <= total && size <= total - start && (text = entryBuffer(size)))
      got = readAt(file.fd, text, size, start);
    // readAt leaves the file position alone, so it is moved by hand to the end of what was read.
    // The branch without ranges takes its start from this position.
    if (text && got >= 0) lseek(file.fd, static_cast<off_t>(start + got), SEEK_SET);
    if (got != size) {
      wrer("[2487] reading record %s: couldn't read %d bytes from %s, offset %d", id, static_cast<int>(size),
           name.c_str(), static_cast<int>((ranges ? p.st->pt[row] : 0) + da));
      continue;
    }
    if (bug)
      wrou(" progress> read %s: %d bytes from %s, offset %d\n", id, static_cast<int>(size), name.c_str(),
           static_cast<int>((ranges ? p.st->pt[row] : 0) + da));
    // Uses the spare byte of entryBuffer. The printing below relies on this NUL.
    text[size] = 0;
    // Without a kind to read into, or for info, the entry is printed and no object is made.
    if (kind == cm_unknown || kind == cm_info) {
      wrou("%s\n", text);
    } else if (readEntry(kind, id, text, size, da) < 0) {
      // A negative result means there is no reader for this kind. As this would hold for the
      // remaining rows too, the command ends here.
      endSections();
      return wrer("[2488] can't read this ....");
    }
    count++;
  }
  endSections();
  if (settingOn("l_info")) {
    const char* plural = count == 1 ? "y" : "ies";
    // With an FI column the rows may come from several files, so no single file name is printed.
    if (p.fi) wrou(" Info> %d entr%s read\n", count, plural);
    else wrou(" Info> %d entr%s read from %s\n", count, plural, file.name.c_str());
  }
  return 1;
}

// ---- index tables over an index file ---------------------------------------

const S_IXHD* header(const S_VATB* t) {
  // The index header, or null for a plain table. This test decides in vkRdShowEntry which of the
  // two families of readers gets the table.
  return (t->flags & TB_OWNS_INDEX) ? t->indexHeader : nullptr;
}

// The index and data files of one read of an index table.
struct S_IXREAD {
  // x is borrowed from the table and must outlive the read. index and data are closed by the
  // destructor. dataNo is the number of the open data file, -1 before the first open, and dataSize
  // and dataPath belong to that same file.
  const S_IXHD* x;
  int index = -1, data = -1, dataNo = -1;
  long long dataSize = 0;
  std::string dataPath;
  explicit S_IXREAD(const S_IXHD* h) : x(h) {}
  ~S_IXREAD() {
    if (index >= 0) close(index);
    if (data >= 0) close(data);
  }
};

// The descriptor is stored in r, whose destructor closes it.
int openIndex(S_IXREAD& r) {
  r.index = vtOpenFile(r.x->indexPath, "index file \"%s\" not found");
  return r.index >= 0;
}

// Record row of the index into buf (n bytes); messages as the reader of
// index records prints them.
bool readRecord(S_IXREAD& r, int row, unsigned char* buf, int n) {
  // Records have a fixed size, so a row's place is computed: with tableOffset 100 and entrySize
  // 20, row 3 begins at byte 160. The product is formed in 64 bits so that large indexes do not
  // overflow. n may be less than entrySize when just the head of the record is wanted.
  long long at = static_cast<long long>(r.x->tableOffset) + static_cast<long long>(r.x->entrySize) * row;
  long long got = at >= 0 ? readAt(r.index, reinterpret_cast<char*>(buf), n, at) : -1;
  if (got == n) return true;
  if (interrupted()) wrer("[1837] Interrupted");
  else wrer("[1838] could only read %d[of %d] bytes", static_cast<int>(got < 0 ? 0 : got), n);
  return false;
}

// Opens data file `file` unless it is the open one. 0 after a message.
int openData(S_IXREAD& r, int file) {
  // Entries that follow each other in one data file share the open descriptor. After a 0 the
  // caller must end the read: dataNo already names the new file, so a second call with the same
  // number would return 1 without opening it.
  if (file == r.dataNo) return 1;
  if (r.data >= 0) close(r.data);
  r.data = -1;
  r.dataNo = file;
  const char* name = r.x->fileNames ? r.x->fileNames[file] : nullptr;
  r.dataPath = std::string(r.x->directory) + orEmpty(name) + r.x->extension;
  // The path also goes into the shell's file name, which the closing messages of molecules print.
  std::snprintf(sh->gbfina, sizeof sh->gbfina, "%s", r.dataPath.c_str());
  if ((r.data = vtOpenFile(r.dataPath.c_str(), "database file \"%s\" not found")) < 0) return 0;
  r.dataSize = fileSize(r.data);
  return 1;
}

// The place of the entry of a molecule record: 1, 0 for a broken record,
// -1 when the data file did not open (reported).
struct S_PLACE {
  // file is the number of the data file, position the entry's first byte in it, and length its
  // size in bytes.
  int file;
  long long position, length;
};

int moleculePlace(S_IXREAD& r, int row, S_PLACE* place) {
  bool wide = r.x->wide != 0;
  // A wide record starts with an 8-byte offset and a 4-byte length, a narrow one with 4 and 2
  // bytes. Longer records are allowed, as the rest is not read here.
  int n = wide ? 12 : 6;
  unsigned char rec[12];
  if (r.x->entrySize < n || !readRecord(r, row, rec, n)) return 0;
  // The narrow offset is cast through a signed 32-bit type, so a value with its top bit set
  // becomes negative and splitEntryOffset refuses it. The wide one behaves the same at 64 bits.
  long long offset = wide ? static_cast<long long>(bigEndian(rec, 8)) : static_cast<int32_t>(bigEndian(rec, 4));
  place->length = static_cast<long long>(bigEndian(rec + (wide ? 8 : 4), wide ? 4 : 2));
  if (!splitEntryOffset(offset, r.x->nFiles, &place->file, &place->position)) return 0;
  if (!openData(r, place->file)) return -1;
  // The position is tested before the subtraction so that the rest of the file cannot come out
  // negative. Passing this test is what lets entryBytes grow its buffer by the stated length.
  return r.dataSize >= 0 && place->position <= r.dataSize && place->length <= r.dataSize - place->position;
}

int brokenIndex(const S_IXHD* x) { return wrer("[2478] while reading index file \"%s\" ", x->indexPath); }

// The entry's bytes appended to text. 1, or 0 after a message.
int entryBytes(S_IXREAD& r, const S_PLACE& p, std::vector<char>* text) {
  // Appends, so that several entries can be gathered in one block. The place must have passed
  // moleculePlace, and its file must be the open one.
  size_t at = text->size();
  text->resize(at + static_cast<size_t>(p.length));
  if (readAt(r.data, text->data() + at, p.length, p.position) != p.length) return brokenIndex(r.x);
  return 1;
}

int molecules(S_VATB* t, unsigned int bit, int kind) {
  const S_IXHD* x = header(t);
  const S_CMWD* option = geopar(cm_column, WD_SARRAYCONST);
  const S_VASTAY* columns = option ? static_cast<const S_VASTAY*>(option->value) : nullptr;
  const char* name = geopst(cm_name);
  // The base is cut to 125 characters to leave room for the number put after it. It is used just
  // for numbered names; a single object gets the name as given.
  std::string base = name ? std::string(name).substr(0, 125) : "";
  int selectedRows = 0;
  for (int row = 0; row < t->nRow; row++) selectedRows += selected(t, row, bit);
  // With name m and three selected rows the objects become m1, m2 and m3; with one row the object
  // is plain m.
  bool numbered = name && selectedRows > 1;
  unsigned long long del = gecmop(cm_delete) ? 0x100 : 0;
  int count = 0;
  // When a name is given but no row is selected, the index is not opened at all and the command
  // goes on to report a count of 0.
  if (!name || selectedRows > 0) {
    S_IXREAD r(x);
    if (!openIndex(r)) return 0;
    // From here on each return goes through endSections, which switches section mode off again.
    sh->sectionMode = 1;
    std::snprintf(sh->gbfina, sizeof sh->gbfina, "%s", x->indexPath);
    bool asTable = kind == cm_table || gecmop(cm_table);
    if (asTable) {
      bool withIndex = gecmop(cm_index);
      gecmop(cm_mol);
      std::vector<S_PLACE> places;
      std::vector<int> rowNumbers;
      // The first pass checks the selected records before any entry text is read, so one broken
      // record stops the command before a table is made. Row numbers are kept counted from 1.
      for (int row = 0; row < t->nRow && !interrupted(); row++) {
        if (!selected(t, row, bit)) continue;
        S_PLACE p;
        int ok = moleculePlace(r, row, &p);
        if (ok <= 0) return endSections(), ok < 0 ? 0 : brokenIndex(x);
        places.push_back(p);
        rowNumbers.push_back(row + 1);
      }
      std::vector<char> text;
      // The second pass joins the entries into one block in row order, with nothing put between
      // them. openData is called again because the first pass left the last entry's file open.
      for (const S_PLACE& p : places) {
        if (interrupted()) break;
        if (!openData(r, p.file) || !entryBytes(r, p, &text)) return endSections(), 0;
      }
      count = static_cast<int>(places.size());
      if (!enterBlock(text, x->indexPath)) return endSections(), 0;
      // The whole block is read as one table. The row numbers go along when the index option is
      // given, so that the new rows can be traced to their index rows.
      rdTableMol(name, nullptr, true, del, withIndex ? &rowNumbers : nullptr, columns);
      endSections();
    } else {
      for (int row = 0; row < t->nRow && !interrupted(); row++) {
        if (!selected(t, row, bit)) continue;
        S_PLACE p;
        int ok = moleculePlace(r, row, &p);
        if (ok <= 0) return endSections(), ok < 0 ? 0 : brokenIndex(x);
        // Here each entry is read as an object of its own, so the text buffer starts empty on each
        // turn.
        std::vector<char> text;
        if (!entryBytes(r, p, &text)) return endSections(), 0;
        if (!enterEntry(text.data(), static_cast<long long>(text.size()), x->indexPath))
          return endSections(), 0;
        // enterEntry named the input after the index file; the data file's path replaces it, and
        // sectionName follows because it points at the same characters.
        std::snprintf(sh->gbfina, sizeof sh->gbfina, "%s", r.dataPath.c_str());
        count++;
        std::string own = numbered ? base + std::to_string(count) : name ? name : "";
        const char* objectName = name ? own.c_str() : nullptr;
        if (kind == cm_mol2) rdMol2(objectName, del);
        else if (kind == cm_mol) rdMol(objectName, del);
        else rd_swiss();
        leaveEntry();
      }
      endSections();
    }
  }
  // The count is published also when it is 0, so scripts can test i_out after the command.
  setSettingInteger("i_out", count);
  if (settingOn("l_info")) {
    if (count == 0 && kind == cm_sequence)
      wrou(" Info> no sequences selected for reading using index file \"%s\"\n", x->indexPath);
    else if (count == 0)
      wrou(" Info> no entries selected for reading using index file \"%s\"\n", x->indexPath);
    else if (kind == cm_sequence && count == 1) {
      // The name of the single sequence is taken from the s_out setting, and left empty when that
      // is not a string.
      int type = 0;
      const S_VAST* out = static_cast<const S_VAST*>(fnimnaValue("s_out", &type));
      wrou(" Info> sequence %s read from %s\n", type == WD_STRING && out ? orEmpty(out->vu) : "", sh->gbfina);
    } else if (kind == cm_sequence)
      wrou(" Info> %d sequence%s read from %s\n", count, "s", sh->gbfina);
  }
  return 1;
}

// ---- sequences of an index table --------------------------------------------

struct S_FIELD {
  int position = -1;  // in the index record; -1: no such column
  long long start = 0, length = 0;
};

// Finds a column's place in the index record. A size of -1 marks a column whose pt leads to a
// field descriptor; without a descriptor the result is 0, which decodeField takes as the whole
// entry. -1 means there is no such column.
int fieldPosition(const S_VATB* t, const char* name) {
  for (int i = 0; i < t->nCol; i++) {
    const S_VAAY* a = static_cast<const S_VAAY*>(t->tb[i]);
    if (!a || std::strcmp(shortName(a), name) != 0) continue;
    const S_IXFD* d = a->size == -1 ? static_cast<const S_IXFD*>(a->pt) : nullptr;
    return d ? d->entryOffset : 0;
  }
  return -1;
}

// Two bytes as a signed number: FF FE gives -2.
int16_t word16(const unsigned char* p) { return static_cast<int16_t>(bigEndian(p, 2)); }

// The (start, length) pair of a field; false when it lies outside the
// record of n bytes or is negative.
bool decodeField(const unsigned char* rec, int n, bool wide, S_FIELD* f) {
  int p = f->position;
  // An absent column is no error: start and length stay 0, and the caller looks at position before
  // it uses the field.
  if (p < 0) return true;
  // Position 0 is where the entry's own offset lies, so it cannot be a field's pair. It stands for
  // the whole entry: start 0, with the length taken from the head of the record.
  if (p == 0) {
    f->start = 0;
    if (n < (wide ? 12 : 8)) return false;
    f->length = wide ? static_cast<int32_t>(bigEndian(rec + 8, 4)) : static_cast<uint16_t>(bigEndian(rec + 6, 2));
  } else if (wide) {
    // The pair takes 8 bytes here and 4 in a narrow record, so p may be at most n - 8 or n - 4. In
    // a 20-byte wide record the last valid position is 12.
    if (p > n - 8) return false;
    f->start = static_cast<int32_t>(bigEndian(rec + p, 4));
    f->length = static_cast<int32_t>(bigEndian(rec + p + 4, 4));
  } else {
    if (p > n - 4) return false;
    f->start = word16(rec + p);
    f->length = word16(rec + p + 2);
  }
  return f->length >= 0;
}

// The field's bytes of the entry at position; false when they lie outside
// the data file.
bool fieldBytes(S_IXREAD& r, long long position, const S_FIELD& f, std::string* out) {
  // The field's start counts from the entry's first byte. decodeField checks the length's sign but
  // not the start's, so the sum is tested here against both ends of the file before room is taken.
  long long at = position + f.start;
  if (at < 0 || r.dataSize < 0 || at > r.dataSize || f.length > r.dataSize - at) return false;
  out->assign(static_cast<size_t>(f.length), 0);
  return readAt(r.data, &(*out)[0], f.length, at) == f.length;
}

// The lines of text joined by single blanks; a line that begins with tag
// and white space loses its first word; trailing white space goes.
std::string joinLines(const std::string& text, const char* tag) {
  std::string all;
  size_t from = 0;
  while (from <= text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    // The tag is removed when white space follows it, so a word that merely begins with the same
    // letters stays whole. The lines "DE   Heat shock" and "DE   protein" give "Heat shock
    // protein".
    if (line.size() > 2 && line.compare(0, 2, tag) == 0 && std::isspace(static_cast<unsigned char>(line[2])))
      line = line.substr(2);
    size_t a = line.find_first_not_of(" \t\r");
    size_t b = line.find_last_not_of(" \t\r");
    // Blank lines add nothing, so no double blanks arise between the joined parts.
    if (a != std::string::npos) {
      if (!all.empty()) all += ' ';
      all += line.substr(a, b - a + 1);
    }
    from = end + 1;
  }
  return all;
}

// The S_out setting when it is a string array, else null; the names made are then not recorded.
S_VASTAY* outArray() {
  int type = 0;
  S_VASTAY* a = static_cast<S_VASTAY*>(fnimnaValue("S_out", &type));
  return type == WD_SARRAY ? a : nullptr;
}

// One message for the ways a sequence record can be broken. oneSequence ignores its result and
// returns -1 itself.
int brokenSequenceIndex(const S_IXHD* x) {
  return wrer("[2473] while reading index file \"%s\" ", x->indexPath);
}

// One sequence of row from its record. 1, 0 to end the loop quietly, -1
// after a message that fails the command.
int oneSequence(S_IXREAD& r, int row, S_FIELD sq, S_FIELD id, S_FIELD de, S_FIELD dr, std::string* made) {
  // The fields come in by value: decodeField writes this row's start and length into the copies,
  // while the caller's hold the column positions for the next row.
  const S_IXHD* x = r.x;
  bool wide = x->wide != 0;
  int n = x->entrySize;
  // A record larger than the index file is broken before room is taken.
  long long indexSize = fileSize(r.index);
  if (n < (wide ? 8 : 4) || indexSize < 0 || n > indexSize) return brokenSequenceIndex(x), -1;
  std::vector<unsigned char> rec(static_cast<size_t>(n) + 8, 0);
  if (!readRecord(r, row, rec.data(), n)) return brokenSequenceIndex(x), -1;
  long long offset = wide ? static_cast<long long>(bigEndian(rec.data(), 8)) : static_cast<int32_t>(bigEndian(rec.data(), 4));
  int file = 0;
  long long position = 0;
  // The fields are decoded before a data file is opened, so a broken record does not cost an open.
  if (!splitEntryOffset(offset, x->nFiles, &file, &position) || !decodeField(rec.data(), n, wide, &sq) ||
      !decodeField(rec.data(), n, wide, &id) || !decodeField(rec.data(), n, wide, &de) ||
      !decodeField(rec.data(), n, wide, &dr))
    return brokenSequenceIndex(x), -1;
  if (!openData(r, file)) return -1;
  // The ID becomes an object name, so a very long one is cut with a warning: 300 bytes become the
  // first 255.
  if (id.length > 256) {
    id.length = 255;
    if (settingOn("l_warn")) wrwarn(" Warning> [290] ID too long for seq.#%d\n", row);
  }
  std::string idText, sqText, deText, drText;
  if (!fieldBytes(r, position, id, &idText) || !fieldBytes(r, position, sq, &sqText) ||
      (de.position >= 0 && !fieldBytes(r, position, de, &deText)) ||
      (dr.position >= 0 && !fieldBytes(r, position, dr, &drText)))
    return brokenSequenceIndex(x), -1;
  std::string letters;
  // Line ends, blanks and digits inside the sequence field are dropped, and length below counts
  // the letters that remain.
  for (char c : sqText)
    if (std::isalpha(static_cast<unsigned char>(c))) letters += c;
  char* se = msncpy(letters.c_str(), -1);
  if (!se) return wrer("[2474] out of memory in  read sequence T_INDEX"), 0;
  const char* name = legalName(idText.c_str());
  int index = -1;
  // Until the sequence exists the letters belong to this function, so they are freed when the name
  // is not usable or the sequence cannot be made. After this point the sequence owns them.
  if (!name || !mkshva(name, WD_SEQUENCE, &index)) return std::free(se), 0;
  S_VASE* s = &sh->vase[index];
  std::free(s->se);
  s->se = se;
  s->length = static_cast<int>(letters.size());
  // Without a DE or DR column the sequence's existing text is left as it is.
  if (de.position >= 0) {
    char* text = msncpy(joinLines(deText, "DE").c_str(), -1);
    if (!text) return wrer("[2475] out of memory in  read sequence T_INDEX"), 0;
    std::free(s->de);
    s->de = text;
  }
  if (dr.position >= 0) {
    S_SEEX* e = ownSeex(s);
    char* text = e ? msncpy(joinLines(drText, "DR").c_str(), -1) : nullptr;
    if (!text) return wrer("[2476] out of memory in  read sequence T_INDEX"), 0;
    std::free(e->text2);
    e->text2 = text;
    e->xref = 1;
  }
  *made = s->name;
  return 1;
}

int sequences(S_VATB* t, unsigned int bit) {
  const S_IXHD* x = header(t);
  S_FIELD sq, id, de, dr;
  sq.position = fieldPosition(t, "SQ");
  id.position = fieldPosition(t, "ID");
  de.position = fieldPosition(t, "DE");
  dr.position = fieldPosition(t, "DR");
  // The sequence and ID columns are required; DE and DR are optional.
  if (sq.position < 0) return wrer("[2471] sequence field not found in the index %s", t->name);
  if (id.position < 0) return wrer("[2472] ID field not found in the index %s", t->name);
  S_IXREAD r(x);
  if (!openIndex(r)) return 0;
  int wanted = 0;
  for (int row = 0; row < t->nRow; row++) wanted += selected(t, row, bit);
  S_VASTAY* out = outArray();
  // The old names go before the first read, so S_out never mixes names of two commands.
  if (out) freeSarray(out);
  std::vector<std::string> names;
  std::string last;
  for (int row = 0; row < t->nRow && wanted > 0 && !interrupted(); row++) {
    if (!selected(t, row, bit)) continue;
    std::string made;
    int ok = oneSequence(r, row, sq, id, de, dr, &made);
    if (ok < 0) return 0;
    // A 0 ends the loop but not the command: the sequences made so far are still listed in S_out
    // and counted.
    if (ok == 0) break;
    names.push_back(made);
  }
  int count = static_cast<int>(names.size());
  if (out && count > 0) {
    // size is set after the array exists and is filled, so a failed allocation does not leave a
    // size without entries.
    out->pt = NNEW0(char*, count);
    if (out->pt) {
      for (int i = 0; i < count; i++) out->pt[i] = msncpy(names[static_cast<size_t>(i)].c_str(), -1);
      out->size = count;
    }
  }
  setSettingInteger("i_out", count);
  if (settingOn("l_info")) {
    if (count == 1) wrou(" Info> 1 sequence  %s  loaded from  %s\n", names[0].c_str(), r.dataPath.c_str());
    else if (count > 1) wrou(" Info> %d sequences loaded from  %s\n", count, r.dataPath.c_str());
    else
      wrou(" Info> no sequences selected for reading using index file \"%s\"\n"
           " Hint> expand your selection, e.g.  SWISS.AC~\"*P29239;*\" instead of SWISS.AC==\"P29239\"\n",
           x->indexPath);
  }
  return 1;
}

}  // namespace rdindex

using namespace rdindex;

// One stored number holds both the file and the place: the remainder by the file count is the
// file's number, the quotient the byte position. With 5 files, offset 17 is byte 3 of file 2. The
// outputs are untouched when it returns false.
bool splitEntryOffset(long long offset, int nFiles, int* file, long long* position) {
  if (nFiles < 1 || offset < 0) return false;
  *file = static_cast<int>(offset % nFiles);
  *position = offset / nFiles;
  return true;
}

// Returns 0 for a null table or one without an index header, since molecules uses the header
// without a test.
int vkRdShowEntryIxMol(S_VATB* t, unsigned int bit, int kind) {
  return t && header(t) ? molecules(t, bit, kind) : 0;
}

// The same guard for sequences, which also relies on the header being there.
int rdShowEntryIxSe(S_VATB* t, unsigned int bit) { return t && header(t) ? sequences(t, bit) : 0; }

// Entry point for a table's selected rows. With an index header the kind and the command's options
// choose the reader; the kinds not listed in the switch, and tables without a header, go on to
// plainTable.
int vkRdShowEntry(S_VATB* t, unsigned int bit, int kind) {
  if (!t || t->nRow < 1) return wrer("[2479] table is empty");
  if (header(t)) {
    switch (kind) {
      // With the swiss option the whole entry is handed to rd_swiss; otherwise the fields are cut
      // out of the entry by the index's own columns.
      case cm_sequence: return gecmop(cm_swiss) ? vkRdShowEntryIxMol(t, bit, cm_sequence) : rdShowEntryIxSe(t, bit);
      case cm_table: return gecmop(cm_mmcif) ? vkReadEntryIxMmcif(t, bit) : vkRdShowEntryIxMol(t, bit, cm_table);
      case cm_mmcif: return gecmop(cm_table) ? vkReadEntryIxMmcif(t, bit) : 0;
      case cm_mol:
      case cm_mol2: return vkRdShowEntryIxMol(t, bit, kind);
      default: break;
    }
  }
  return plainTable(t, bit, kind);
}
