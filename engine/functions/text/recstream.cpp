// Record streams. A reader given keep continues one stream per file name
// from command to command: the shell's table of opened files holds the
// stream, the bytes read ahead and the name of the unpacked copy that a
// gzip or zip file is read through. The table and the pending bytes of
// standard input belong to one shell, so two pages never share a stream.
#include "engine/functions/text/recstream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "base/io/kivdir.h"
#include "engine/functions/text/fileopen.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/compressed.h"
#include "engine/util/inbuffer.h"

// One entry of the table of opened files.
struct S_OPENED_FILE_INFO {
  FILE* fp = nullptr;      // the open stream, null in an entry only looked up
  std::string pending;     // bytes read and not yet handed to a reader
  std::string tempName;    // the unpacked copy the stream reads, "" when none
};

// The shell's table of opened files, keyed by the name as the caller gave
// it, and the pending bytes of standard input and of unkept streams.
struct S_OPENEDFILES {
  std::map<std::string, S_OPENED_FILE_INFO> OpenedFiles;
  std::string tt;
};

namespace {

const size_t kChunk = 8192;
const size_t kHeadBytes = 100;

S_OPENEDFILES* openedTable() {
  if (!sh->openedFiles) sh->openedFiles = new S_OPENEDFILES;
  return sh->openedFiles;
}

// Appends up to n bytes of fp to s; the count read.
size_t readAppend(FILE* fp, std::string* s, size_t n) {
  char buffer[kChunk];
  size_t total = 0;
  while (total < n) {
    size_t want = n - total < kChunk ? n - total : kChunk;
    size_t got = fread(buffer, 1, want, fp);
    s->append(buffer, got);
    total += got;
    if (got < want) break;
  }
  return total;
}

// Exactly n bytes of fp appended to s; on a short read nothing is kept.
bool readExactly(FILE* fp, std::string* s, size_t n) {
  size_t before = s->size();
  if (readAppend(fp, s, n) == n) return true;
  s->resize(before);
  return false;
}

// Bytes left in fp when it is a regular file; -1 when that is unknown.
long long bytesLeft(FILE* fp) {
  struct stat st;
  if (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  long pos = ftell(fp);
  return pos < 0 ? -1 : static_cast<long long>(st.st_size) - pos;
}

uint64_t littleEndian(const std::string& s, size_t at, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; i--) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

// Drops an entry: its stream closed, its unpacked copy deleted.
void dropEntry(const std::string& name) {
  S_OPENEDFILES* t = openedTable();
  auto it = t->OpenedFiles.find(name);
  if (it == t->OpenedFiles.end()) return;
  if (it->second.fp) fclose(it->second.fp);
  if (!it->second.tempName.empty()) unlink(it->second.tempName.c_str());
  t->OpenedFiles.erase(it);
}

// The system string's value, or "".
std::string recSetting(const char* name) {
  int type = 0;
  const S_VAST* v = static_cast<const S_VAST*>(fnimnaValue(name, &type));
  return v && type == WD_STRING && v->vu ? v->vu : "";
}

// A fresh kept stream holding gzip or zip bytes is replaced by a stream on
// an unpacked private copy in s_tempDir. False after a reported failure;
// the entry is then dropped with its copy.
bool unpackFresh(const std::string& name, S_OPENED_FILE_INFO* e) {
  unsigned char head[kHeadBytes];
  size_t n = fread(head, 1, sizeof head, e->fp);
  rewind(e->fp);
  bool gzip = n >= 3 && head[0] == 0x1F && head[1] == 0x8B && head[2] == 0x08;
  bool zip = n >= 4 && head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4;
  if (!gzip && !zip) return true;
  KivString temp = KivDir::tempFileName("tmpunzip", recSetting("s_tempDir").c_str(), false);
  if (temp.isEmpty()) {
    wrer("cannot obtain temporary file name\n");
    dropEntry(name);
    return false;
  }
  e->tempName = temp.c_str();
  int out = open(temp.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW);
  if (out < 0) {
    wrer("cannot open '%s' for writing\n", temp.c_str());
    dropEntry(name);
    return false;
  }
  int unpacked = unzipFileToFile(fileno(e->fp), out, name.c_str());
  close(out);
  fclose(e->fp);
  e->fp = nullptr;
  if (!unpacked) {
    dropEntry(name);
    return false;
  }
  if (!(e->fp = fopen(temp.c_str(), "rb"))) {
    wrer("cannot open '%s' for reading\n", temp.c_str());
    dropEntry(name);
    return false;
  }
  return true;
}

// Row pipe: blocks of magic, 64-bit body length and body. The head step has
// read the first magic; at most limit blocks (-1: all) are appended.
void readBlocks(FILE* fp, std::string* pending, int limit) {
  for (int count = 0;;) {
    size_t at = pending->size();
    if (!readExactly(fp, pending, 8)) break;
    uint64_t length = littleEndian(*pending, at, 8);
    long long left = bytesLeft(fp);
    // A length beyond what the file holds fails before anything is read.
    if ((left >= 0 && length > static_cast<uint64_t>(left)) ||
        length > static_cast<uint64_t>(INT64_MAX)) {
      pending->resize(at);
      break;
    }
    if (!readExactly(fp, pending, static_cast<size_t>(length))) {
      pending->resize(at);
      break;
    }
    if (++count == limit) break;
    if (!readExactly(fp, pending, 4)) break;
  }
}

// Text records: the bytes up to the end of the limit-th separator (sep1,
// where there is none sep2); the rest stays pending. Without a limit or a
// separator everything to the end.
std::string readRecords(FILE* fp, std::string* pending, int limit, const char* sep1,
                        const char* sep2) {
  std::string out;
  if (limit <= 0 || !sep1 || !*sep1) {
    while (readAppend(fp, pending, kChunk) == kChunk) {
    }
    out.swap(*pending);
    return out;
  }
  size_t pos = 0;
  int count = 0;
  size_t from = 0;  // where the search of the last unread chunk starts
  size_t l1 = strlen(sep1), l2 = sep2 ? strlen(sep2) : 0;
  for (;;) {
    size_t at = pending->find(sep1, from, l1), len = l1;
    if (at == std::string::npos && l2) {
      at = pending->find(sep2, from, l2);
      len = l2;
    }
    if (at != std::string::npos) {
      pos = from = at + len;
      if (++count < limit) continue;
      out = pending->substr(0, pos);
      pending->erase(0, pos);
      return out;
    }
    size_t longest = l1 > l2 ? l1 : l2;
    size_t before = pending->size();
    if (readAppend(fp, pending, kChunk) == 0) break;
    // A separator may straddle the chunk boundary.
    from = before >= pos + longest ? before - longest + 1 : pos;
  }
  out.swap(*pending);
  return out;
}

// The handed-over bytes become the input buffer.
char* install(const std::string& bytes, unsigned long long flags) {
  char* buffer = static_cast<char*>(malloc(bytes.size() + 1));
  if (!buffer) {
    wrer("[2777] %s in vkuopen", "*** NO MORE MEMORY, COMMAND FAILED ***");
    return nullptr;
  }
  memcpy(buffer, bytes.data(), bytes.size());
  buffer[bytes.size()] = 0;
  free(sh->gbfibf);
  sh->gbfibf = sh->gbfipo = buffer;
  sh->gbfiln = static_cast<long long>(bytes.size());
  snprintf(sh->gbfina, sizeof sh->gbfina, "STDIN");
  sh->fina.base = "STDIN";
  if (sh->rowPipe || (flags & (UOPEN_BINARY | UOPEN_RAW_TEXT))) {
    sh->gbfinl = 0;
  } else {
    long long n = sh->gbfiln;
    sh->gbfinl = countLines(buffer, &n, sh->gbfina);
    if (sh->gbfinl >= 0) sh->gbfiln = n;
  }
  return sh->gbfipo = sh->gbfibf;
}

}  // namespace

char* recordStream(unsigned long long flags, const char* name, int limit, const char* sep1,
                   const char* sep2, int fromStdin) {
  S_OPENEDFILES* t = openedTable();
  bool keep = (flags & UOPEN_KEEP) != 0, fresh = false;
  FILE* fp = nullptr;
  std::string* pending = &t->tt;
  std::string key = name ? name : "";
  S_OPENED_FILE_INFO* e = nullptr;
  if (fromStdin) {
    // A viewer's shell has no standard input of its own to offer a page.
    if (sh->embedded || pageInput()) {
      wrer(PAGE_READ_REFUSED, "stdin");
      return nullptr;
    }
    fp = stdin;
  } else {
    if (!name) {
      wrer("[4094] file or index not specified");
      return nullptr;
    }
    e = &t->OpenedFiles[key];
    // Asked also of a stream the local user keeps open: page input reads
    // on in no file the gate refuses.
    if (!pageMayRead(name)) {
      if (!e->fp) dropEntry(key);
      return nullptr;
    }
    if (!e->fp) {
      if (!(fp = fopen(name, "rb"))) {
        wrer("cannot open %s for reading\n", name);
        dropEntry(key);
        return nullptr;
      }
      if (keep) {
        e->fp = fp;
        pending = &e->pending;
        fresh = true;
      }
    } else if (keep) {
      fp = e->fp;
      pending = &e->pending;
    } else {
      // Without keep the stream starts over; a copy unpacked for an
      // earlier kept read goes with it.
      fclose(e->fp);
      e->fp = nullptr;
      if (!e->tempName.empty()) unlink(e->tempName.c_str());
      e->tempName.clear();
      e->pending.clear();
      pending = &e->pending;
      if (!(fp = fopen(name, "rb"))) {
        wrer("cannot open %s for reading\n", name);
        dropEntry(key);
        return nullptr;
      }
    }
  }
  if (fresh) {
    if (!unpackFresh(key, e)) return nullptr;
    fp = e->fp;
  }
  size_t at = pending->size();
  if (readAppend(fp, pending, 4) == 4)
    sh->rowPipe = littleEndian(*pending, at, 4) == kRowPipeMagic;
  bool end = pending->empty();
  setSettingLogical("l_out", end);
  if (end) {
    if (!fromStdin) {
      if (e && e->fp == fp) e->fp = nullptr;
      fclose(fp);
      dropEntry(key);
    }
    t->tt.clear();
    return UOPEN_END;
  }
  std::string handed;
  if (sh->rowPipe) {
    readBlocks(fp, pending, limit);
    handed.swap(*pending);
  } else {
    handed = readRecords(fp, pending, limit, sep1, sep2);
  }
  if (!keep && !fromStdin) {
    if (e && e->fp == fp) e->fp = nullptr;
    fclose(fp);
    t->tt.clear();
    dropEntry(key);
  }
  return install(handed, flags);
}

int openedFileKept(const char* name, const char** tempName) {
  if (!sh || !sh->openedFiles || !name) return 0;
  auto it = sh->openedFiles->OpenedFiles.find(name);
  if (it == sh->openedFiles->OpenedFiles.end() || !it->second.fp) return 0;
  if (tempName) *tempName = it->second.tempName.c_str();
  return 1;
}

void closeOpenedFiles() {
  if (!sh || !sh->openedFiles) return;
  for (auto& entry : sh->openedFiles->OpenedFiles) {
    if (entry.second.fp) fclose(entry.second.fp);
    if (!entry.second.tempName.empty()) unlink(entry.second.tempName.c_str());
  }
  delete sh->openedFiles;
  sh->openedFiles = nullptr;
}
