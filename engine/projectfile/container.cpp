// The project container: opening and closing, the header and directory in
// their big-endian layout (field by field: offsets 6, 10 and 33 to 39 are
// unaligned), byte access through a descriptor or a memory buffer, and the
// entry lookups. Counts from the file are checked against the bytes there
// before anything is allocated for them.
#include "engine/projectfile/container.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/projectfile/bincursor.h"
#include "engine/shell/interp/interrupt.h"  // VEKversion
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/compressed.h"
#include "engine/util/inbuffer.h"
#include "engine/util/vkalloc.h"

// Opens a project container from a file, a fetched remote file, the engine's input buffer or a
// compressed file, and offers one way to seek and read in all of them. A fixed header gives the
// offset of the directory, whose entries point at the records before it. Opening loads header and
// directory; writers put records at dirOffset, move it on and add entries, and binclose with
// write-back stores both again. When f->buffer is set, reads come from memory and writes are
// refused; otherwise the descriptor is used.
const char VKB_INTERNAL_BUFFER[] = "INTERNAL_BUFFER";

namespace container {

const char kSupport[] = "the maker's support pages\n";

// High byte first on any machine: 0x0102 is stored as 01 02.
void put2(unsigned char* p, unsigned v) {
  p[0] = static_cast<unsigned char>(v >> 8);
  p[1] = static_cast<unsigned char>(v);
}

void put4(unsigned char* p, unsigned v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

bool remote(const char* name) {
  return !std::strncmp(name, "ftp://", 6) || !std::strncmp(name, "http://", 7);
}

// Bytes of the source: the memory buffer, or the descriptor's file.
long long sourceSize(S_VKBNFILE* f) {
  // The result -1 means the size is unknown, as for a pipe. rdBnDir then skips its size check and
  // recordLimit relies on dirOffset alone.
  if (f->buffer) return f->bufferSize;
  struct stat st;
  if (f->fd > 0 && fstat(f->fd, &st) == 0 && S_ISREG(st.st_mode)) return st.st_size;
  return -1;
}

// The memory source is the engine's input buffer: the container reads it
// in place.
int takeInputBuffer(S_VKBNFILE* f) {
  if (!sh->gbfibf) return 0;
  f->buffer = sh->gbfibf;
  f->bufferSize = sh->gbfiln;
  f->position = 0;
  return 1;
}

// Only the shell's pointers are dropped; no memory is freed here.
void forgetInputBuffer() {
  sh->gbfibf = sh->gbfipo = nullptr;
  sh->gbfiln = 0;
}

// Undoes a partly finished open. Each pointer is nulled after its release, so a later binclose
// finds nothing to free twice. A buffer borrowed from the engine is not freed.
void fail(S_VKBNFILE* f) {
  if (f->fd > 0) close(f->fd);
  f->fd = 0;
  if (!f->inputBuffer) std::free(f->buffer);
  f->buffer = nullptr;
  std::free(f->dir_list);
  f->dir_list = nullptr;
  f->capacity = f->nEntries = 0;
  std::free(f->name);
  f->name = nullptr;
}

}  // namespace container

void vkbVersionText(char out[9]) {
  // The readers choose layouts by this text: it is never left empty.
  if (!VEKversion[0]) fillInVEKversion();
  // Keeps the text before the first blank or slash, at most 8 characters: "12.5/abc" would give
  // "12.5". The zeroed ninth byte ends the text in any case.
  size_t n = std::strcspn(VEKversion, " /");
  if (n > 8) n = 8;
  std::memset(out, 0, 9);
  std::memcpy(out, VEKversion, n);
}

int binopenEx(const char* name, int flags, S_VKBNFILE* f, unsigned long long extra) {
  // Comes before every exit, because fail closes and frees whatever the fields hold.
  std::memset(f, 0, sizeof *f);
  // Only a read-write open may turn an empty file into a new container.
  int create = (flags & O_RDWR) ? 1 : 0;
  if (!name) {
    f->fd = 1;
  } else {
    f->name = msncpy(name, -1);
    bool remote = container::remote(name);
    if (remote || !std::strcmp(name, VKB_INTERNAL_BUFFER)) {
      if (remote) {
        if (flags & (O_WRONLY | O_RDWR)) {
          wrou("can not open remote '%s' for writing\n", name);
          return container::fail(f), 0;
        }
        // The loader fetches (through the gate) and decompresses; the
        // container then owns what it loaded.
        if (!bmopen(1, name, nullptr) || !container::takeInputBuffer(f)) return container::fail(f), 0;
        // Has to come before the header is read: if that fails, fail frees this buffer, and the
        // shell would keep pointers to freed memory.
        container::forgetInputBuffer();
        create = 0;
      } else {
        // Marks the memory as borrowed, so that fail and binclose leave it unfreed.
        f->inputBuffer = 1;
        if (!container::takeInputBuffer(f)) return container::fail(f), 0;
      }
      if (!rdBnHeader(f, create)) {
        if (f->inputBuffer) container::forgetInputBuffer();
        return container::fail(f), 0;
      }
      goto opened;
    }
    f->fd = open(name, flags, 0666);
    // A descriptor of 0 stands for "none" throughout this code, so it counts as a failed open.
    if (f->fd <= 0) return f->fd = 0, container::fail(f), 0;
  }
  // Bit 60 of extra skips the direct attempt and goes straight to the whole-file reader. An empty
  // file opened read-write does not get there, since rdBnHeader writes a header and succeeds.
  if ((extra & (1ULL << 60)) || !rdBnHeader(f, create)) {
    // Not a container as it stands: maybe a compressed one. The whole-file
    // reader decompresses within the size cap.
    if (lseek(f->fd, 0, SEEK_SET) < 0) return container::fail(f), 0;
    int64_t n = 0;
    char* all = readOrGunzip(f->name ? f->name : "", f->fd, &n, nullptr);
    if (!all) return container::fail(f), 0;
    // From here on reads use memory although the descriptor stays open. As the buffer is set,
    // wrbin and the write-back leave the compressed file as it is.
    f->buffer = all;
    f->bufferSize = n;
    f->position = 0;
    if (!rdBnHeader(f, 0)) return container::fail(f), 0;
  }
opened:
  if (f->version > VKB_FORMAT && settingOn("l_warn"))
    wrou(" Warning> File created with newer version of VEK. Some featured can not be read. Hint: "
         "download new VEK package from %s", container::kSupport);
  if (!rdBnDir(f)) return container::fail(f), 0;
  // Leaves the position where a writer puts the next record. That overwrites the stored directory,
  // which now lives in dir_list until it is written again.
  lseekbin(f, f->dirOffset, 0);
  return 1;
}

int binopen(const char* name, int flags, S_VKBNFILE* f) { return binopenEx(name, flags, f, 0); }

// writeBack must be 1 after records were added or moved, since their entries exist only in memory
// until then.
void binclose(S_VKBNFILE* f, int writeBack) {
  if (f->fd > 0) {
    if (writeBack == 1 && !f->buffer) {
      wrBnHeader(f);
      wrBnDir(f);
    }
    // Descriptors 1 and 2 are the standard output and error streams and stay open.
    if (f->fd > 2) close(f->fd);
  }
  f->fd = 0;
  if (f->inputBuffer || (f->buffer && f->buffer == sh->gbfibf)) container::forgetInputBuffer();
  else std::free(f->buffer);
  f->buffer = nullptr;
  std::free(f->dir_list);
  f->dir_list = nullptr;
  f->capacity = f->nEntries = 0;
  std::free(f->name);
  f->name = nullptr;
}

const char* binUserName(const S_VKBNFILE* f) { return f->user; }

// A file with a foreign magic number is refused even when create is set, so only a file shorter
// than a header is ever given a new one.
int rdBnHeader(S_VKBNFILE* f, int create) {
  unsigned char h[VKB_HEADER_SIZE];
  lseekbin(f, 0, 0);
  long long n = rdbin(f, h, VKB_HEADER_SIZE);
  if (n < VKB_HEADER_SIZE) {
    if (!create) return 0;
    f->magic = VKB_MAGIC;
    f->version = VKB_FORMAT;
    // In an empty container the directory starts right after the header, which is where the first
    // record will go.
    f->dirOffset = VKB_HEADER_SIZE;
    f->nEntries = 0;
    vkbVersionText(f->vekVersion);
    return wrBnHeader(f);
  }
  BinCursor c{h, h + VKB_HEADER_SIZE};
  unsigned magic = static_cast<unsigned>(c.be(4));
  if (magic != VKB_MAGIC && magic != VKB_MAGIC_LOCKED) return 0;
  f->magic = magic;
  f->version = static_cast<short>(c.s2());
  f->dirOffset = c.i4();
  f->nEntries = c.i4();
  std::memset(f->vekVersion, 0, sizeof f->vekVersion);
  // The fields read so far take 4 + 2 + 4 + 4 bytes, so the version text starts at 14.
  std::memcpy(f->vekVersion, h + 14, 8);
  std::memset(f->user, 0, sizeof f->user);
  std::memcpy(f->user, h + 23, 15);
  return 1;
}

int wrBnHeader(S_VKBNFILE* f) {
  unsigned char h[VKB_HEADER_SIZE] = {};
  container::put4(h, f->magic);
  container::put2(h + 4, static_cast<unsigned short>(f->version));
  container::put4(h + 6, static_cast<unsigned>(f->dirOffset));
  container::put4(h + 10, static_cast<unsigned>(f->nEntries));
  std::memcpy(h + 14, f->vekVersion, strnlen(f->vekVersion, 8));
  // The name comes from the environment, not from f->user, so the header names whoever wrote it
  // last. strnlen keeps a long name within its 15 bytes.
  if (const char* user = std::getenv("USER")) std::memcpy(h + 23, user, strnlen(user, 15));
  if (f->fd <= 0 || lseek(f->fd, 0, SEEK_SET) != 0) return 0;
  return write(f->fd, h, VKB_HEADER_SIZE) == VKB_HEADER_SIZE ? 1 : 0;
}

int rdBnDir(S_VKBNFILE* f) {
  if (f->nEntries == 0) return 1;
  if (f->nEntries < 0 || f->dirOffset < VKB_HEADER_SIZE) return 0;
  // The entry count is checked against the bytes after the directory offset
  // before the directory is allocated.
  long long size = container::sourceSize(f);
  // The product is taken in 64 bits, so a huge count cannot wrap round to a small one. When the
  // size is unknown, a short read in the loop fails instead.
  if (size >= 0 && static_cast<long long>(f->nEntries) * VKB_ENTRY_SIZE > size - f->dirOffset) return 0;
  if (lseekbin(f, f->dirOffset, 0) != f->dirOffset) return 0;
  S_VKDIRENTRY* list = NNEW0(S_VKDIRENTRY, f->nEntries);
  if (!list) return 0;
  // Handed to f before it is filled, so that fail can free it when an entry cannot be read.
  f->dir_list = list;
  f->capacity = f->nEntries;
  for (int i = 0; i < f->nEntries; i++) {
    unsigned char e[VKB_ENTRY_SIZE];
    if (rdbin(f, e, VKB_ENTRY_SIZE) != VKB_ENTRY_SIZE) return 0;
    S_VKDIRENTRY* d = &list[i];
    std::memcpy(d->name, e, VKB_ENTRY_NAME);
    // A name that fills its field has no NUL in the file.
    d->name[VKB_ENTRY_NAME] = 0;
    // Flags at 31, size at 33, kind at 37 and offset at 39: the order of these reads must match
    // the offsets in wrBnDir.
    BinCursor c{e + 31, e + VKB_ENTRY_SIZE};
    d->flags = static_cast<unsigned short>(c.be(2));
    d->size = c.i4();
    d->kind = static_cast<short>(c.s2());
    d->offset = c.i4();
    if (settingOn("l_bug")) wrou("bin read: obj='%s', ofs=%d\n", d->name, d->offset);
  }
  return 1;
}

// Writes at dirOffset, which must already lie behind the last record, or the directory would
// overwrite it.
int wrBnDir(S_VKBNFILE* f) {
  if (f->nEntries <= 0) return 1;
  if (f->fd <= 0 || lseek(f->fd, f->dirOffset, SEEK_SET) != f->dirOffset) return 0;
  for (int i = 0; i < f->nEntries; i++) {
    const S_VKDIRENTRY* d = &f->dir_list[i];
    unsigned char e[VKB_ENTRY_SIZE] = {};
    std::memcpy(e, d->name, strnlen(d->name, VKB_ENTRY_NAME));
    container::put2(e + 31, d->flags);
    container::put4(e + 33, static_cast<unsigned>(d->size));
    container::put2(e + 37, static_cast<unsigned short>(d->kind));
    container::put4(e + 39, static_cast<unsigned>(d->offset));
    if (write(f->fd, e, VKB_ENTRY_SIZE) != VKB_ENTRY_SIZE) return 0;
  }
  return 1;
}

// Adds the entry in memory only; moving dirOffset past the record is left to the caller. Growing
// may move the list, so entry pointers obtained earlier must not be used after this call.
int addDirEntry(int kind, const char* name, S_VKBNFILE* f, int offset, int size, int flags) {
  if (f->nEntries >= f->capacity) {
    int capacity = f->capacity + VKB_DIR_GROWTH;
    if (!NRENEW(f->dir_list, S_VKDIRENTRY, capacity)) return 0;
    f->capacity = capacity;
  }
  S_VKDIRENTRY* d = &f->dir_list[f->nEntries++];
  std::memset(d, 0, sizeof *d);
  if (name) std::memcpy(d->name, name, strnlen(name, VKB_ENTRY_NAME));
  d->kind = static_cast<short>(kind);
  d->offset = offset;
  d->size = size;
  d->flags = static_cast<unsigned short>(flags);
  return 1;
}

long long rdbin(S_VKBNFILE* f, void* to, long long n) {
  if (!f->buffer) {
    long long got = 0;
    // One read may deliver less than asked for, so it is repeated until n bytes, the end or an
    // error. A result below n tells the caller of the last two.
    while (got < n) {
      ssize_t r = read(f->fd, static_cast<char*>(to) + got, static_cast<size_t>(n - got));
      if (r <= 0) break;
      got += r;
    }
    f->position += got;
    return got;
  }
  if (n <= 0) return 0;
  // lseekbin accepts any position in memory, so the bounds are checked here. With 100 bytes and
  // position 90, a request for 20 copies 10; a position outside the buffer copies none.
  long long left = f->position >= 0 && f->position < f->bufferSize ? f->bufferSize - f->position : 0;
  if (n > left) n = left;
  if (n > 0) std::memcpy(to, f->buffer + f->position, static_cast<size_t>(n));
  f->position += n;
  return n;
}

long long lseekbin(S_VKBNFILE* f, long long offset, int whence) {
  if (!f->buffer) {
    long long at = lseek(f->fd, offset, whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET);
    if (at >= 0) f->position = at;
    return at;
  }
  if (whence == 0) f->position = offset;
  else if (whence == 1) f->position += offset;
  else if (whence == 2) f->position = f->bufferSize;
  else return 0;
  return f->position;
}

// Gives 1 only when all n bytes were written, continuing after partial writes.
int wrbin(S_VKBNFILE* f, const void* from, long long n) {
  if (f->fd <= 0 || f->buffer) return 0;
  long long done = 0;
  while (done < n) {
    ssize_t w = write(f->fd, static_cast<const char*>(from) + done, static_cast<size_t>(n - done));
    if (w <= 0) return 0;
    done += w;
  }
  f->position += n;
  return 1;
}

S_VKDIRENTRY* dirByName(S_VKBNFILE* f, const char* name) {
  for (int i = 0; name && i < f->nEntries; i++)
    if (!std::strcmp(f->dir_list[i].name, name)) return &f->dir_list[i];
  return nullptr;
}

// The first match wins. The pointer leads into dir_list and holds only until the list grows or the
// container is closed.
S_VKDIRENTRY* findDirByType(S_VKBNFILE* f, int kind) {
  for (int i = 0; i < f->nEntries; i++)
    if (f->dir_list[i].kind == kind) return &f->dir_list[i];
  return nullptr;
}

const char* kindWord(int kind) {
  static const char* const kWords[] = {"integer", "real",  "string", "iarray", "rarray",
                                       "sarray",  "logical", "matrix", "sequence", "alignment",
                                       "profile", "map",   "grob",   "table",  "preference",
                                       "object",  "vselection", "parray"};
  if (kind < 6 || kind > 41) return nullptr;
  // Two neighbouring kinds share a word: 6 and 7 give "integer", 8 and 9 "real", 40 and 41
  // "parray". A new word needs the upper bound above raised by 2.
  return kWords[(kind - 6) / 2];
}

// To walk through all entries of a type, pass null first and then the previous result, which must
// point into this container's list. After entry 2 the search resumes at 3.
S_VKDIRENTRY* dirByType(S_VKBNFILE* f, const char* word, S_VKDIRENTRY* after) {
  int from = after ? static_cast<int>(after - f->dir_list) + 1 : 0;
  for (int i = from; word && i < f->nEntries; i++) {
    const char* w = kindWord(f->dir_list[i].kind);
    if (w && !std::strcmp(w, word)) return &f->dir_list[i];
  }
  return nullptr;
}

S_VKDIRENTRY* dirByNameAndType(S_VKBNFILE* f, const char* name, const char* word) {
  // Goes on past entries of the right type with another name, so one name may be used under
  // several types.
  for (S_VKDIRENTRY* d = dirByType(f, word, nullptr); d; d = dirByType(f, word, d))
    if (!std::strcmp(d->name, name)) return d;
  return nullptr;
}

int contains_name(const char* name, const char* const* list) {
  for (; name && list && *list; list++)
    if (!std::strcmp(name, *list)) return 1;
  return 0;
}

// Reverses the four bytes: 0x11223344 becomes 0x44332211.
unsigned int otherEndian(unsigned int v) {
  return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}

// Length without trailing white space; the text itself is not changed. "ab \n" gives 2, null gives
// 0.
int STRLEN2(const char* text) {
  int n = text ? static_cast<int>(std::strlen(text)) : 0;
  while (n > 0 && std::strchr(" \t\n\r", text[n - 1])) n--;
  return n;
}

long long recordLimit(S_VKBNFILE* f) {
  long long size = container::sourceSize(f);
  if (size < 0) return f->dirOffset;
  // A record must end before the directory and, in a file cut short, before the end of the data.
  return size < f->dirOffset ? size : f->dirOffset;
}

int rdRecordBytes(S_VKBNFILE* f, long long offset, long long n, std::string* out) {
  if (offset < 0 || n < 0 || offset + n > recordLimit(f)) return 0;
  out->resize(static_cast<size_t>(n));
  if (lseekbin(f, offset, 0) != offset) return 0;
  // A record of 0 bytes succeeds with an empty string.
  return rdbin(f, n ? &(*out)[0] : nullptr, n) == n ? 1 : 0;
}

RecordBytes::~RecordBytes() { std::free(own); }

int rdRecordView(S_VKBNFILE* f, long long offset, long long n, RecordBytes* out) {
  // The object can be reused: its former bytes are released first, and after a failure p is null
  // and n is 0.
  std::free(out->own);
  out->own = nullptr;
  out->p = nullptr;
  out->n = 0;
  if (offset < 0 || n < 0 || offset + n > recordLimit(f)) return 0;
  if (f->buffer) {
    // The source is in memory already: the record is read where it lies.
    out->p = reinterpret_cast<const unsigned char*>(f->buffer) + offset;
    // own stays null because the container holds these bytes, so the view must not be used after
    // binclose.
    out->n = n;
    f->position = offset + n;
    return 1;
  }
  // malloc(0) may return null, which would look like a failure, so an empty record asks for 1
  // byte.
  out->own = static_cast<char*>(std::malloc(n ? static_cast<size_t>(n) : 1));
  if (!out->own) return 0;
  // On a failed read the allocation stays in own and is freed by the destructor or the next call.
  if (lseekbin(f, offset, 0) != offset || rdbin(f, out->own, n) != n) return 0;
  out->p = reinterpret_cast<const unsigned char*>(out->own);
  out->n = n;
  return 1;
}
