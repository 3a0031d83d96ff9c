// Fuzz harness of the virtual string array reader: the first seven bytes
// describe the index table's header and the column's field (entry size,
// table offset, entry form and field kind, entry offset, file count, entry
// count, share of the index file), the rest becomes the index file and the
// database file. Elements are read
// singly and as a list; the reader must refuse what does not fit, never
// divide by zero or read outside what it took.
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "engine/shell/vars/indexheader.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/vars/vsarray.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/fuzzseeds.h"
#include "tables/shell/vektable.h"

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
  std::string w2 = be(2, 8) + be(9, 4) + be(4, 4);
  out.add("wide identifier", seed(16, 0, true, 4, 0, 1, {w2}, "0123456789"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  if (size < 7) return 0;
  // The column "V.a" of an index table "V" of nEntries rows.
  int nEntries = static_cast<int8_t>(data[5]);
  VekTable v;
  v.makeInShell(KivString("V"), nEntries > 0 ? nEntries : 0, false);
  S_VATB* t = v.record();
  S_VASTAY* a = t ? v.addSarrayColumn(KivString("a"), -1) : nullptr;
  if (!a) abort();
  for (int i = 0; a->pt && i < a->size; i++) free(a->pt[i]);
  free(a->pt);
  S_IXFD* field = static_cast<S_IXFD*>(calloc(1, sizeof(S_IXFD)));
  S_IXHD* index = static_cast<S_IXHD*>(calloc(1, sizeof(S_IXHD)));
  if (!field || !index) abort();
  a->pt = reinterpret_cast<char**>(field);
  a->size = -1;
  t->indexHeader = index;
  t->flags |= TB_OWNS_INDEX;
  index->entrySize = static_cast<int8_t>(data[0]);
  index->tableOffset = static_cast<int8_t>(data[1]);
  index->wide = data[2] & 1;
  field->kind = 3 + ((data[2] >> 1) & 3);
  field->entryOffset = static_cast<int8_t>(data[3]);
  int files = static_cast<int8_t>(data[4]);
  size_t rest = size - 7;
  size_t indexBytes = static_cast<size_t>(data[6]) * 4;
  if (indexBytes > rest) indexBytes = rest;
  std::string indexPath = vkbfuzz::homeDir() + "v.idx";
  writeFile(indexPath, data + 7, indexBytes);
  writeFile(vkbfuzz::homeDir() + "f.dat", data + 7 + indexBytes, rest - indexBytes);
  // Every file number names the same database file.
  index->fileNames = static_cast<char**>(calloc(files > 0 ? files : 1, sizeof(char*)));
  if (!index->fileNames) abort();
  for (int k = 0; k < files; k++) index->fileNames[k] = strdup("f");
  index->nFiles = files;
  snprintf(index->indexPath, sizeof index->indexPath, "%s", indexPath.c_str());
  snprintf(index->directory, sizeof index->directory, "%s", vkbfuzz::homeDir().c_str());
  snprintf(index->extension, sizeof index->extension, ".dat");

  char* mark = sh->scratchTop;
  int chunks = sh->nScratchChunks;
  char* text = nullptr;
  for (long i : {-1L, 0L, 1L, 2L, static_cast<long>(nEntries), nEntries + 1L}) readVirtualElement(a, i, &text);
  int list[] = {1, 2, 1, nEntries};
  readVirtualElements(a, list, 4);
  sh->scratchTop = mark;
  freeScratchChunks(chunks);
  VekTable::killInShell(v);
  return 0;
}
