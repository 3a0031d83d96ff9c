// Fuzz harness of the virtual string array reader: the first seven bytes
// describe the view (entry size, header size, entry form and view kind,
// length offset, file count, entry count, share of the index file), the
// rest becomes the index file and the database file. Elements are read
// singly and as a list; the reader must refuse what does not fit, never
// divide by zero or read outside what it took.
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/shell/indexdb_services.h"
#include "engine/shell/scratch.h"
#include "engine/shell/vkit.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vsarray.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/fuzzseeds.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() {
  if (vkbfuzz::startQuietShell()) vkbfuzz::privateHome();
}

using vkbfuzz::writeFile;

std::string be(unsigned long long v, int n) { return vkbfuzz::bigEndian(v, n); }

// A seed: the description bytes, then an index of entries and the text.
std::string seed(int e, int h, bool wide, int kind, int f, int n, const std::vector<std::string>& entries,
                 const std::string& text) {
  std::string index(static_cast<size_t>(h), 'H');
  for (const std::string& entry : entries) index += entry;
  std::string b;
  b += static_cast<char>(e);
  b += static_cast<char>(h);
  b += static_cast<char>((wide ? 1 : 0) | ((kind - 3) << 1));
  b += static_cast<char>(f);
  b += static_cast<char>(n);
  b += static_cast<char>(entries.size());
  b += static_cast<char>((index.size() + 3) / 4);
  return b + index + std::string((index.size() + 3) / 4 * 4 - index.size(), '\0') + text;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  std::string e1 = be(0, 4) + be(0, 2) + be(5, 2), e2 = be(6, 4) + be(0, 2) + be(5, 2);
  out.add("narrow", seed(8, 0, false, 4, 0, 1, {e1, e2}, "hello world"));
  std::string s1 = be(1, 4) + be(2, 2) + be(3, 2) + be(0, 4);
  out.add("adjusted", seed(12, 4, false, 5, 4, 3, {s1, s1}, "abcdefghijkl"));
  std::string w1 = be(3, 8) + be(1, 4) + be(2, 4);
  out.add("wide", seed(16, 0, true, 4, 8, 2, {w1}, "0123456789"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  if (size < 7) return 0;
  S_DBINDEX index{};
  index.entrySize = static_cast<int8_t>(data[0]);
  index.headerSize = static_cast<int8_t>(data[1]);
  index.wide = data[2] & 1;
  int kind = 3 + ((data[2] >> 1) & 3);
  int f = static_cast<int8_t>(data[3]);
  index.nFiles = static_cast<int8_t>(data[4]);
  int nEntries = static_cast<int8_t>(data[5]);
  size_t rest = size - 7;
  size_t indexBytes = static_cast<size_t>(data[6]) * 4;
  if (indexBytes > rest) indexBytes = rest;
  std::string indexPath = vkbfuzz::homeDir() + "v.idx";
  writeFile(indexPath, data + 7, indexBytes);
  writeFile(vkbfuzz::homeDir() + "f.dat", data + 7 + indexBytes, rest - indexBytes);
  // Every file number names the same database file.
  std::vector<const char*> names(index.nFiles > 0 ? index.nFiles : 1, "f");
  index.indexPath = indexPath.c_str();
  index.fileNames = names.data();
  index.extension = ".dat";
  std::string dbPath = vkbfuzz::homeDir();
  index.dbPath = dbPath.c_str();
  S_TEXTDB db{nEntries, &index};
  S_DBVIEW view{kind, f, &db, 0, 0};
  S_VASTAY a{};
  a.size = -1;
  a.link = &view;

  char* mark = sh->scratchTop;
  int chunks = sh->nScratchChunks;
  char* text = nullptr;
  for (long i : {-1L, 0L, 1L, 2L, static_cast<long>(nEntries), nEntries + 1L}) readVirtualElement(&a, i, &text);
  int list[] = {1, 2, 1, nEntries};
  readVirtualElements(&a, list, 4);
  sh->scratchTop = mark;
  freeScratchChunks(chunks);
  return 0;
}
