// Compressed input: recognition by leading bytes, gzip members and zip
// entries (stored or deflated), bzip2 through libbz2, the shared input and
// output buffers of the decoders, and the whole-file reader.
#include "engine/functions/text/linefilter.h"
#include "engine/util/compressed.h"

#include <bzlib.h>
#include <zlib.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/io/heapthresholds.h"  // for pagesResident
#include "base/io/kivregex.h"
#include "base/values/kivstring.h"
#include "engine/shell/interp/encipher.h"
#include "engine/shell/interp/pagebudget.h"  // pageMayAllocate
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inflate.h"
#include "engine/util/lzh.h"
#include "engine/util/lzw.h"
#include "engine/util/unpack.h"
#include "engine/util/vkalloc.h"

// ---- shared state ----
uch inbuf[INBUFSIZ + INBUF_EXTRA];
unsigned insize, inptr;
int64_t bytes_in;
uch window[2 * WSIZE];
uch outbuf[OUTBUFSIZ + OUTBUF_EXTRA];
uch d_buf[DIST_BUFSIZE];
ush prev[PREV_SIZE];
unsigned outcnt;
int64_t bytes_out;
int ifd = -1, ofd = -1;
char** ofd_buffer;
int64_t* len_buffer;
const char* ifname = "";
int64_t ifile_size;
int method = -1;
int (*work)(int in, int out) = unzip;
int exit_code;
int pkzip, ext_header, decrypt;
int64_t header_bytes;
int part_nb, last_member;
int verbose;
// The key of enciphered files: set by the table loader for the duration of
// loading one of its tables, null at every other time.
const char* mcrypt_password = nullptr;

namespace {

const char* const kGzipHint =
    "Hint: find appropriate gunzip and set  FILTER.gz=\"gunzip -c %s\"";
const char* const kNoMoreMemory = "*** NO MORE MEMORY, COMMAND FAILED ***";
const ulg kLocalSignature = 0x04034B50UL;
const int kDefaultMaxMb = 500;

int readErrno;        // errno of the last failed read; 0: end of file
int64_t outLimitMb;   // memory output may not pass this many Mb; -1: none
int outFixed;         // memory output may not grow (the offset entry)
int multiEntryCheck;  // warn about further zip entries
int64_t memberStart;  // bytes_out when the current member began
// The local header of the zip entry being decoded.
ulg zipCrc, zipCsize, zipUsize;
ulg crcValue = 0xffffffffUL;

FILE* errorStream() { return sh && sh->fper ? sh->fper : stderr; }

bool logical(const char* name, bool fallback) {
  if (!sh) return fallback;
  int type = 0;
  const S_VALO* lo = static_cast<const S_VALO*>(fnimnaValue(name, &type));
  return lo && type == WD_LOGICAL ? lo->value != 0 : fallback;
}

long long maxFileSizeMb() {
  if (!sh) return kDefaultMaxMb;
  int type = 0;
  const S_VAII* v = static_cast<const S_VAII*>(fnimnaValue("maxFileSizeMb", &type));
  return v && type == WD_INTEGER ? v->value : kDefaultMaxMb;
}

ulg le16(const uch* p) { return p[0] | (ulg(p[1]) << 8); }
ulg le32(const uch* p) { return le16(p) | (le16(p + 2) << 16); }

void sizeLimitMessage(const char* name, int64_t size, long long limitMb) {
  wrer("[3644] file '%s' [%d Mb] is larger than the VEK maxFileSizeMb limit [%d Mb]\n"
       " Error> Hint: increase maxFileSizeMb if you are not afraid to hang or kill"
       " your computer",
       name, int(size / 1000000), int(limitMb));
}

// Grows the memory output so that need bytes (plus a NUL) fit: at least
// doubling, so that a poor size estimate costs few copies. *refused is set
// when page input's memory budget refused the growth (its message printed).
bool growOutput(int64_t need, bool* refused) {
  int64_t capacity = *len_buffer;
  int64_t wanted = capacity * 2 > need ? capacity * 2 : need;
  if (outLimitMb >= 0 && wanted > (outLimitMb + 1) * 1000000) {
    wanted = (outLimitMb + 1) * 1000000;
    if (wanted < need) wanted = need;
  }
  // A few compressed bytes of a page's file must not take more than the
  // page's values may.
  if (!pageMayAllocate(size_t(wanted - capacity))) {
    *refused = true;
    return false;
  }
  void* grown = realloc(*ofd_buffer, size_t(wanted) + 1);
  if (!grown) return false;
  *ofd_buffer = static_cast<char*>(grown);
  *len_buffer = wanted;
  return true;
}

// Sends n decoded bytes to the descriptor or the memory block; number and
// where name the growth failure message.
int emit(const uch* bytes, unsigned n, int number, const char* where) {
  int64_t need = bytes_out + n;
  if (outLimitMb >= 0 && need / 1000000 > outLimitMb) {
    sizeLimitMessage(ifname, need, outLimitMb);
    abort_gzip();
    return 1;
  }
  if (ofd != -1) {
    if (write_buf(ofd, bytes, n)) return 1;
  } else {
    if (need > *len_buffer) {
      if (outFixed) {
        error("invalid compressed data--length error");
        return 1;
      }
      bool refused = false;
      if (!growOutput(need, &refused)) {
        if (!refused) wrer("[%d] %s in gunzip/%s", number, kNoMoreMemory, where);
        abort_gzip();
        return 1;
      }
      if (number == 1786 && logical("l_bug", false)) std::printf("+\n");
    }
    std::memcpy(*ofd_buffer + bytes_out, bytes, n);
  }
  bytes_out = need;
  return 0;
}

// The common start of every entry.
void startRun(const char* name, int in, int out) {
  initialize_gzip_variables();
  clear_bufs();
  ifname = name ? name : "";
  ifd = in;
  ofd = out;
  outLimitMb = -1;
  outFixed = 0;
  multiEntryCheck = 1;
}

// ---- gzip and zip headers ----

// The rest of a gzip header after its two magic bytes; method or -1.
int readGzipHeader() {
  int m = get_byte();
  if (m != DEFLATED) {
    wrer("[1803] %s: unknown method %d. %s", ifname, m, kGzipHint);
    abort_gzip();
    return -1;
  }
  int flags = get_byte();
  if (flags < 0) flags = 0;
  if (flags & 0x20) {
    wrer("[1804] %s is encrypted. %s", ifname, kGzipHint);
    abort_gzip();
    return -1;
  }
  if (flags & 0xC0) {
    wrer("[1806] %s has flags 0x%x. %s", ifname, unsigned(flags), kGzipHint);
    abort_gzip();
    return -1;
  }
  for (int i = 0; i < 6 && exit_code != 1; i++) get_byte();  // time, xfl, os
  if ((flags & 0x04) && exit_code != 1) {
    unsigned len = get_byte() & 0xff;
    len |= unsigned(get_byte() & 0xff) << 8;
    if (verbose && exit_code != 1)
      wrer("[1808] %s: extra field of %u bytes ignored", ifname, len);
    while (len-- && exit_code != 1) get_byte();
  }
  for (int bit = 0x08; bit <= 0x10; bit <<= 1)  // file name, comment
    if (flags & bit)
      while (exit_code != 1 && get_byte() > 0) {
      }
  if (flags & 0x02)  // header CRC: skipped, as RFC 1952 defines it
    for (int i = 0; i < 2 && exit_code != 1; i++) get_byte();
  if (exit_code == 1) return -1;
  if (part_nb == 1) header_bytes = bytes_in - insize + inptr + 16;
  method = DEFLATED;
  return method;
}

// Checks the zip local header at the start of inbuf.
int check_zipfile() {
  const uch* h = inbuf;
  if (insize < 30 || le32(h) != kLocalSignature ||
      30 + le16(h + 26) + le16(h + 28) > insize) {
    wrer("[1792] %s: not a valid zip file", ifname);
    abort_gzip();
    return 1;
  }
  int m = h[8];
  if (m != STORED && m != DEFLATED) {
    wrer("[1793] %s: first entry not deflated or stored. Hint: set "
         "FILTER.gz=\"unzip -p %%s\" [and find appropriate unzip]", ifname);
    abort_gzip();
    return 1;
  }
  if (h[6] & 1) {
    wrer("[1794] %s: encrypted file. Hint: set FILTER.gz=\"unzip -p %%s\" "
         "[and find appropriate unzip]", ifname);
    abort_gzip();
    return 1;
  }
  method = m;
  decrypt = 0;
  ext_header = (h[6] & 8) != 0;
  pkzip = 1;
  zipCrc = le32(h + 14);
  zipCsize = le32(h + 18);
  zipUsize = le32(h + 22);
  inptr = 30 + le16(h + 26) + le16(h + 28);
  return 0;
}

// Reads n trailer bytes into buffer; false at a reported end of input.
bool readTrailer(uch* buffer, int n) {
  for (int i = 0; i < n; i++) {
    int c = get_byte();
    if (c < 0 || exit_code == 1) return false;
    buffer[i] = uch(c);
  }
  return true;
}

int copyStored() {
  if (zipUsize != zipCsize) {
    std::fprintf(errorStream(), "len %ld, siz %ld\n", long(zipUsize), long(zipCsize));
    error("invalid compressed data--length mismatch");
    return 1;
  }
  for (ulg n = zipUsize; n > 0; n--) {
    int c = get_byte();
    if (c < 0 || exit_code == 1) return 1;
    window[outcnt++] = uch(c);
    if (outcnt == WSIZE && flush_window()) return 1;
  }
  return flush_window();
}

// After a decoded gzip member: decodes the members that follow (as pigz
// and cat make them). Bytes after the last member that do not start one
// are ignored. 0 on success.
int decodeFollowingMembers(int in, int out) {
  if (pkzip || method != DEFLATED) return 0;
  for (;;) {
    int c1 = try_byte();
    if (c1 < 0) return exit_code == 1 ? 1 : 0;
    int c2 = try_byte();
    if (c1 != 0x1f || (c2 != 0x8b && c2 != 0x9e)) return exit_code == 1 ? 1 : 0;
    part_nb++;
    if (readGzipHeader() < 0) return 1;
    if (unzip(in, out)) return 1;
  }
}

// Runs the chosen decoder and any further gzip members.
int runWork(int in, int out) {
  prepare_gzip();
  if (work(in, out) || exit_code == 1) return 1;
  return decodeFollowingMembers(in, out);
}

// ---- line filter and temporary files ----

// The temporary directory: the s_tempDir setting, TMPDIR, or /tmp.
std::string tempDirectory() {
  if (sh) {
    int type = 0;
    const S_VAST* s = static_cast<const S_VAST*>(fnimnaValue("s_tempDir", &type));
    if (s && type == WD_STRING && s->vu && *s->vu) return s->vu;
  }
  const char* env = getenv("TMPDIR");
  return env && *env ? env : "/tmp";
}

// Deflate with a pattern: decode into a private temporary file and hand
// it to the line filter.
char* gunzipThroughFile(const char* pattern, int first, int last,
                        int64_t* outLength) {
  std::string name = tempDirectory() + "/unzip.XXXXXX";
  int tmp = mkstemp(&name[0]);
  if (tmp < 0) return nullptr;
  ofd = tmp;
  int failed = runWork(ifd, tmp);
  close(tmp);
  char* text = nullptr;
  if (failed) {
    method = -1;
  } else {
    int again = open(name.c_str(), O_RDONLY);
    if (again >= 0) {
      text = readBufferFilter(again, pattern, first, last, outLength);
      close(again);
    }
  }
  unlink(name.c_str());
  return text;
}

// ---- bzip2 ----

// Returned by readBzipStream after it reported the failure itself.
const int kBzipReported = -100;

// Appends one stream's decoded bytes to *block; the last BZ2_bzRead code.
int readBzipStream(BZFILE* bz, char** block, int64_t* length, int64_t* capacity) {
  int code = BZ_OK;
  char chunk[65536];
  while (code == BZ_OK) {
    int n = BZ2_bzRead(&code, bz, chunk, int(sizeof chunk));
    if (code != BZ_OK && code != BZ_STREAM_END) break;
    if (n <= 0) continue;
    int64_t need = *length + n;
    if (outLimitMb >= 0 && need / 1000000 > outLimitMb) {
      sizeLimitMessage(ifname, need, outLimitMb);
      return kBzipReported;
    }
    if (need + 1 > *capacity) {
      int64_t wanted = *capacity * 2 > need + 1 ? *capacity * 2 : need + 1;
      void* grown = *block ? vkRealloc(*block, 1, wanted, "pbf", "char", "../vkgzip", 873)
                           : vkNNew(1, wanted, "char", "../vkgzip", 873);
      if (!grown) return kBzipReported;
      *block = static_cast<char*>(grown);
      *capacity = wanted;
    }
    std::memcpy(*block + *length, chunk, size_t(n));
    *length = need;
  }
  return code;
}

// True when f has no further byte.
bool atEnd(FILE* f) {
  int c = std::fgetc(f);
  if (c == EOF) return true;
  std::ungetc(c, f);
  return false;
}

// Every bzip2 stream of the file (pbzip2 and cat make several); bytes
// after the last stream that do not start one are ignored. The file is
// read again from its start through a duplicate of its descriptor.
char* readBzip2(const char* name, int fd, int64_t* outLength) {
  if (logical("l_bug", false)) std::fprintf(errorStream(), " Debug> %s: bzip2 format\n", name);
  int copy = lseek(fd, 0, SEEK_SET) == 0 ? dup(fd) : -1;
  FILE* f = copy >= 0 ? fdopen(copy, "rb") : nullptr;
  if (!f) {
    if (copy >= 0) close(copy);
    wrer("[1798] absurd: could not fopen %s (but was able to open() !)", name);
    return nullptr;
  }
  char* block = nullptr;
  int64_t capacity = 0;
  *outLength = 0;
  char unused[BZ_MAX_UNUSED];
  int nUnused = 0;
  int code = BZ_OK;
  bool opened = false;
  for (int stream = 0;; stream++) {
    int open = BZ_OK;
    BZFILE* bz = BZ2_bzReadOpen(&open, f, 0, 0, nUnused ? unused : nullptr, nUnused);
    if (open != BZ_OK) {
      int ignored;
      BZ2_bzReadClose(&ignored, bz);
      code = open;
      break;
    }
    opened = true;
    code = readBzipStream(bz, &block, outLength, &capacity);
    if (code != BZ_STREAM_END) {
      BZ2_bzReadClose(&open, bz);
      if (stream > 0 && code == BZ_DATA_ERROR_MAGIC) code = BZ_STREAM_END;  // trailing bytes
      break;
    }
    void* rest = nullptr;
    int get = BZ_OK;
    BZ2_bzReadGetUnused(&get, bz, &rest, &nUnused);
    if (get == BZ_OK && nUnused > 0) std::memcpy(unused, rest, size_t(nUnused));
    BZ2_bzReadClose(&get, bz);
    if (get != BZ_OK || (nUnused == 0 && atEnd(f))) break;
  }
  std::fclose(f);
  if (code != BZ_STREAM_END) {
    if (code != kBzipReported && !opened)
      wrer("[1799] %s: bzerror=%d", name, code);
    else if (code != kBzipReported)
      wrer("[1800] %s: bzerror=%d (not BZ_STREAM_END)", name, code);
    free(block);
    return nullptr;
  }
  if (!block) return msnew(0);
  block[*outLength] = 0;
  return block;
}

// ---- the whole-file reader's paths ----

// The uncompressed size of a gzip or zip input as far as the file tells.
int64_t estimateDeflated(int fd, int64_t size) {
  bool found = false;
  uch tail[4];
  if (pkzip && bytes_in > 21) {
    std::memcpy(tail, inbuf + 22, 4);
    found = true;
  } else if (bytes_in < size) {
    off_t at = lseek(fd, 0, SEEK_CUR);
    found = at >= 0 && lseek(fd, off_t(size - 4), SEEK_SET) >= 0 &&
            read(fd, tail, 4) == 4;
    if (at >= 0) lseek(fd, at, SEEK_SET);
  } else if (bytes_in > 3) {
    std::memcpy(tail, inbuf + insize - 4, 4);
    found = true;
  }
  bool debug = logical("l_bug", false);
  int64_t estimate = size;
  if (!found) {
    if (debug)
      std::fprintf(errorStream(),
                   " Debug> %s: could not read uncompressed size ... dynamic "
                   "allocation will be used\n", ifname);
  } else {
    int64_t value = int32_t(uint32_t(le32(tail)));
    if (!(16 * value < size || value > 16 * size)) estimate = value;
  }
  if (outLimitMb >= 0 && estimate > (outLimitMb + 1) * 1000000) estimate = size;
  if (debug)
    std::fprintf(errorStream(), " Debug> uncompressed=%d (compressed=%d)\n",
                 int(estimate), int(size));
  return estimate;
}

// Decodes into a memory block sized from the estimate.
char* decodeToMemory(int fd, int64_t size) {
  int64_t capacity = method == DEFLATED ? estimateDeflated(fd, size) : size;
  char* block = static_cast<char*>(malloc(size_t(capacity) + 1));
  if (!block) {
    wrer("[1802] could not allocate %d bytes for the uncompressed data (compressed=%d)",
         int(capacity), int(size));
    return nullptr;
  }
  ofd_buffer = &block;
  len_buffer = &capacity;
  ofd = -1;
  if (runWork(fd, -1)) {
    method = -1;
    free(block);
    return nullptr;
  }
  if (logical("l_bug", false))
    display_ratio(bytes_out + header_bytes - bytes_in, bytes_out, errorStream());
  block[bytes_out] = 0;
  return block;
}

// An enciphered file of size bytes in block: without a key null (no
// message), else the deciphered bytes after the signature moved to the
// start of the block, NUL-terminated, with their length in *outLength.
char* decipherPlain(char* block, int64_t size, int64_t* outLength) {
  if (!mcrypt_password) {
    free(block);
    return nullptr;
  }
  int64_t n = size - 4;
  unsigned char pairs[CRYPT_PAIRS], mask[CRYPT_MASK];
  int start = 0, increment = 0;
  if (init_crypt(mcrypt_password, pairs, mask, &start, &increment))
    crypt_buffer(block + 4, long(n), start, increment, pairs, mask);
  std::memmove(block, block + 4, size_t(n));
  block[n] = 0;
  *outLength = n;
  return block;
}

// A file that is not compressed: its bytes, whatever recognition read;
// an enciphered one deciphered.
// Maps in the whole pages of a large new block in one call: the read would
// otherwise fault them in one by one (each fault costs about a microsecond,
// a few hundred of them a megabyte). A block the heap had mapped in before
// is left as it is. Failure leaves the faults to the read.
void populate(char* block, size_t n) {
#ifdef MADV_POPULATE_WRITE
  const uintptr_t page = 4096;
  if (n < (256u << 10)) return;
  uintptr_t from = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
  uintptr_t to = (reinterpret_cast<uintptr_t>(block) + n) & ~(page - 1);
  if (to > from && !pagesResident(from, to)) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)block;
  (void)n;
#endif
}

char* loadPlain(const char* name, int fd, int64_t size, int64_t* outLength) {
  char* block = static_cast<char*>(malloc(size_t(size) + 1));
  if (!block) {
    wrer("[1797] can not allocate memory to load file %s", name);
    return nullptr;
  }
  populate(block, size_t(size) + 1);
  int64_t have = insize < size ? insize : size;
  std::memcpy(block, inbuf, size_t(have));
  while (have < size) {
    ssize_t n = read(fd, block + have, size_t(size - have));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      readErrno = n < 0 ? errno : 0;
      free(block);
      read_error();
      return nullptr;
    }
    have += n;
  }
  block[size] = 0;
  if (hasCryptSignature(block, long(size))) return decipherPlain(block, size, outLength);
  return block;
}

}  // namespace

long long fileSizeLimitMb() { return maxFileSizeMb(); }

// ---- shared operations ----

int fill_inbuf(int eof_ok) {
  if (exit_code == 1) return -1;
  insize = 0;
  readErrno = 0;
  while (insize < INBUFSIZ) {
    ssize_t n = read(ifd, inbuf + insize, INBUFSIZ - insize);
    if (n < 0 && errno == EINTR && insize > 0) continue;
    if (n < 0) readErrno = errno;
    if (n <= 0) break;
    insize += unsigned(n);
  }
  if (insize == 0) {
    if (!eof_ok || readErrno != 0) read_error();
    return -1;
  }
  bytes_in += insize;
  inptr = 1;
  return inbuf[0];
}

int flush_window() {
  if (outcnt == 0) return 0;
  updcrc(window, outcnt);
  int failed = emit(window, outcnt, 1787, "flush_window");
  outcnt = 0;
  return failed;
}

int flush_outbuf() {
  if (outcnt == 0) return 0;
  int failed = emit(outbuf, outcnt, 1786, "flush_outbuf");
  outcnt = 0;
  return failed;
}

int write_buf(int fd, const void* bytes, unsigned n) {
  const char* p = static_cast<const char*>(bytes);
  while (n > 0) {
    ssize_t written = write(fd, p, n);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      write_error();
      return 1;
    }
    p += written;
    n -= unsigned(written);
  }
  return 0;
}

// The running CRC-32 of the bytes written; null starts a new one. zlib's
// crc32 gives the same values as the bytewise table, several bytes a step.
ulg updcrc(const uch* bytes, unsigned n) {
  if (!bytes) {
    crcValue = 0xffffffffUL;
    return crcValue;
  }
  ulg c = crc32(crcValue ^ 0xffffffffUL, bytes, n) ^ 0xffffffffUL;
  crcValue = c;
  return c ^ 0xffffffffUL;
}

void error(const char* text) {
  wrer("[1788] %s: %s", ifname, text);
  abort_gzip();
}

void read_error() {
  int e = readErrno;
  if (e == 0) {
    wrer("[1789] %s: unexpected end of file\n", ifname);
  } else if (e == EINTR) {
    if (logical("l_warn", true))
      std::fprintf(errorStream(), " Warning> [188] %s: reading interrupted\n", ifname);
    errno = 0;
  } else {
    wrer("[1790] read error in file %s : $", ifname);
    std::fprintf(errorStream(), "%s\n", std::strerror(e));
  }
  abort_gzip();
}

void write_error() {
  int e = errno;
  wrer("[1791] write error processing file %s : $", ifname);
  std::fprintf(errorStream(), "%s\n", std::strerror(e));
  abort_gzip();
}

void initialize_gzip_variables() {
  verbose = logical("l_warn", false);
  exit_code = 0;
  method = -1;
  work = unzip;
  pkzip = ext_header = decrypt = 0;
  header_bytes = 0;
  part_nb = last_member = 0;
  ifile_size = 0;
  ofd_buffer = nullptr;
  len_buffer = nullptr;
  readErrno = 0;
}

void clear_bufs() {
  outcnt = 0;
  insize = inptr = 0;
  bytes_in = bytes_out = 0;
  memberStart = 0;
}

void prepare_gzip() {}

void abort_gzip() { exit_code = 1; }

void display_ratio(int64_t a, int64_t b, void* stream) {
  FILE* f = static_cast<FILE*>(stream);
  if (b == 0) {
    std::fprintf(f, " %2ld.%1ld%%\n", 0L, 0L);
    return;
  }
  int64_t r = b < 2147483 ? a * 1000 / b : a / (b / 1000);
  std::fputc(r < 0 ? '-' : ' ', f);
  if (r < 0) r = -r;
  std::fprintf(f, "%2ld.%1ld%%\n", long(r / 10), long(r % 10));
}

// ---- recognition and member decoding ----

int get_method(int in) {
  ifd = in;
  uch magic[2];
  int c1 = try_byte();
  int c2 = c1 < 0 ? -1 : try_byte();
  magic[0] = uch(c1);
  magic[1] = uch(c2);
  work = unzip;
  part_nb++;
  method = -1;
  last_member = 0;
  header_bytes = 0;
  if (c2 < 0) return -1;
  if (magic[0] == 0x1f && (magic[1] == 0x8b || magic[1] == 0x9e)) return readGzipHeader();
  if (inptr == 2 && insize >= 4 && le32(inbuf) == kLocalSignature) {
    inptr = 0;
    if (check_zipfile()) return -1;
    last_member = 1;
    return method;
  }
  if (magic[0] == 0x1f && magic[1] == 0x1e) {
    work = unpack;
    return method = PACKED;
  }
  if (magic[0] == 0x1f && magic[1] == 0x9d) {
    work = unlzw;
    last_member = 1;
    return method = COMPRESSED;
  }
  if (magic[0] == 0x1f && magic[1] == 0xa0) {
    work = unlzh;
    last_member = 1;
    return method = LZHED;
  }
  if (inptr == 2 && insize >= 3 && std::memcmp(inbuf, "BZh", 3) == 0) {
    inptr = 0;
    return method = BZIP2ED;
  }
  return -1;
}

int unzip(int in, int out) {
  (void)in;
  (void)out;
  updcrc(nullptr, 0);
  memberStart = bytes_out;
  if (method == DEFLATED) {
    int res = inflateX();
    if (exit_code == 1) return 1;
    if (res == 3) {
      error("out of memory");
      return 1;
    }
    if (res != 0) {
      error("invalid compressed data--format violated");
      return 1;
    }
    if (flush_window()) return 1;
  } else if (method == STORED && pkzip) {
    if (copyStored()) return 1;
  } else {
    error("internal error, invalid method");
    return 1;
  }
  ulg origCrc = zipCrc, origLen = zipUsize;
  uch trailer[16];
  if (!pkzip) {
    if (!readTrailer(trailer, 8)) return 1;
    origCrc = le32(trailer);
    origLen = le32(trailer + 4);
  } else if (ext_header) {
    if (!readTrailer(trailer, 16)) return 1;
    origCrc = le32(trailer + 4);
    origLen = le32(trailer + 12);
  }
  if (origCrc != updcrc(window, 0)) {
    error("invalid compressed data--crc error");
    return 1;
  }
  if (origLen != (ulg(bytes_out - memberStart) & 0xffffffffUL)) {
    error("invalid compressed data--length error");
    return 1;
  }
  if (pkzip && multiEntryCheck && inptr + 4 < insize && le32(inbuf + inptr) == kLocalSignature) {
    if (logical("l_warn", true))
      std::fprintf(errorStream(), " Warning> %s has more than one entry--rest ignored\n", ifname);
    if (exit_code == 0) exit_code = 2;
  }
  return 0;
}

// ---- entries ----

char* readOrGunzip_frto(const char* name, int fd, int64_t* outLength,
                        const char* pattern, int firstLine, int lastLine) {
  bool partial = pattern || firstLine != 0 || lastLine != -1;
  startRun(name, fd, -1);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int e = errno;
    wrer("[1796] could not stat file %s : $", ifname);
    std::fprintf(errorStream(), "%s\n", std::strerror(e));
    return nullptr;
  }
  int64_t size = st.st_size;
  ifile_size = size;
  *outLength = size;
  if (size == 0) {
    if (logical("l_warn", true))
      std::fprintf(errorStream(), " Warning> [189] File  %s  is empty\n", ifname);
    return msnew(0);
  }
  long long limit = maxFileSizeMb();
  if (!partial && size / 1000000 > limit) {
    sizeLimitMessage(ifname, size, limit);
    return nullptr;
  }
  outLimitMb = limit;
  char* result = nullptr;
  int m = size >= 2 ? get_method(fd) : -1;
  if (m < 0 && exit_code == 1) {
    result = nullptr;  // a refused format: never its compressed bytes
  } else if (m == BZIP2ED) {
    result = readBzip2(ifname, fd, outLength);
  } else if (m == DEFLATED && pattern) {
    result = gunzipThroughFile(pattern, firstLine, lastLine, outLength);
  } else if (m >= 0) {
    result = decodeToMemory(fd, size);
    if (result) *outLength = bytes_out;
  } else if (partial) {
    if (lseek(fd, 0, SEEK_SET) == 0)
      result = readBufferFilter(fd, pattern, firstLine, lastLine, outLength);
  } else {
    result = loadPlain(ifname, fd, size, outLength);
  }
  abort_gzip();
  return result;
}

char* readOrGunzip(const char* name, int fd, int64_t* outLength, const char* pattern) {
  return readOrGunzip_frto(name, fd, outLength, pattern, 0, -1);
}

int unzipFileToFile(int in, int out, const char* name) {
  startRun(name, in, out);
  // A few compressed bytes must not fill the disk either.
  outLimitMb = maxFileSizeMb();
  get_method(in);
  int ok = exit_code != 1 && runWork(in, out) == 0;
  abort_gzip();
  return ok ? 1 : 0;
}

int unzipFileAt(int fd, int64_t offset, int64_t capacity, char* buffer, const char* name) {
  if (lseek(fd, off_t(offset), SEEK_SET) < 0) return 0;
  startRun(name, fd, -1);
  multiEntryCheck = 0;
  int ok = 0;
  if (get_method(fd) >= 0) {
    char* block = buffer;
    int64_t room = capacity;
    ofd_buffer = &block;
    len_buffer = &room;
    outFixed = 1;
    prepare_gzip();
    ok = work(fd, -1) == 0 && exit_code != 1;
  }
  abort_gzip();
  return ok;
}
