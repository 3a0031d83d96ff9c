// Fuzz harness of record streams: the first byte chooses the stream (SD
// records, records cut at a line feed, or everything; kept or not; binary
// or line-counted) and the record limit, the rest is the file. A kept
// stream is read to its end marker; what its calls handed over must add up
// to the file (unless it is a row pipe, whose short blocks are dropped, or
// compressed), no entry or unpacked copy may remain, and every buffer must
// hold exactly its stated length.
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/functions/text/fileopen.h"
#include "engine/functions/text/recstream.h"
#include "engine/shell/interp/vkshell.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

std::string path;

std::string block(const std::string& body) {
  std::string s;
  for (int i = 0; i < 4; i++) s += static_cast<char>((kRowPipeMagic >> (8 * i)) & 0xFF);
  uint64_t n = body.size();
  for (int i = 0; i < 8; i++) s += static_cast<char>((n >> (8 * i)) & 0xFF);
  return s + body;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("sd", std::string("\x12") + "m1\n$$$$\nm2\n$$$$\r\nm3\n$$$$\nrest");
  out.add("lines", std::string("\x25") + "a\nb\n\nc");
  out.add("pipe", std::string("\x11") + block("row1") + block(std::string("r\0w", 3)) + block(""));
  out.add("all", std::string("\x00", 1) + "text\nwith\0nul");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (vkbfuzz::startQuietShell()) path = std::string(vkbfuzz::privateHome()) + "/f.sdf";
  if (size < 1) return 0;
  unsigned mode = data[0];
  std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  if (!file.empty()) std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  unsigned long long flags = (mode & 0x10 ? UOPEN_KEEP : 0) | (mode & 0x20 ? UOPEN_BINARY : 0);
  int limit = (mode & 0x0F) == 0 ? -1 : static_cast<int>(mode & 0x07);
  const char* sep1 = mode & 0x40 ? "\n" : "$$$$\n";
  const char* sep2 = mode & 0x40 ? nullptr : "$$$$\r\n";
  bool compressed = file.size() >= 2 && ((file[0] == '\x1F' && file[1] == '\x8B') ||
                                         (file[0] == 'P' && file[1] == 'K'));
  std::string handed;
  bool rowPipe = false, ended = false;
  for (int call = 0; call < 4096 && !ended; call++) {
    char* r = recordStream(flags, path.c_str(), limit, sep1, sep2, 0);
    if (!r) break;
    if (r == UOPEN_END) {
      ended = true;
      break;
    }
    if (r != sh->gbfibf || sh->gbfiln < 0) abort();
    // Binary contents end at their stated length; text converted into
    // lines counts its final NUL, unless it held a NUL and stayed as read.
    bool lines = !(flags & UOPEN_BINARY) && !sh->rowPipe && sh->gbfinl >= 0;
    if (lines ? sh->gbfiln > 0 && r[sh->gbfiln - 1] != 0 : r[sh->gbfiln] != 0) abort();
    rowPipe = rowPipe || sh->rowPipe;
    if (flags & UOPEN_BINARY) handed.append(r, static_cast<size_t>(sh->gbfiln));
    if (!(flags & UOPEN_KEEP)) break;
  }
  if (ended || !(flags & UOPEN_KEEP)) {
    const char* temp = nullptr;
    if (openedFileKept(path.c_str(), &temp)) abort();
  }
  if (ended && (flags & UOPEN_BINARY) && !rowPipe && !compressed && handed != file) abort();
  closeOpenedFiles();
  free(sh->gbfibf);
  sh->gbfibf = sh->gbfipo = nullptr;
  sh->gbfiln = sh->gbfinl = 0;
  return 0;
}
