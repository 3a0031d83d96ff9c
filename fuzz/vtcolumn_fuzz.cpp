// Fuzz harness of the virtual table-column reader: the first ten bytes
// describe the column's field (kind, element size, data offset), the table
// (row count) and its index header (entry size, table offset, entry form
// and entry offset, file count, share of the index file); the rest becomes
// the index file and the database file. Every comparison routine runs on
// it; the reader must refuse what does not fit and never read outside
// what it took.
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/projectfile/textindex.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/indexheader.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/vars/vtcolumn.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() {
  if (vkbfuzz::startQuietShell()) vkbfuzz::privateHome();
}

using vkbfuzz::writeFile;

std::string be(unsigned long long v, int n) { return vkbfuzz::bigEndian(v, n); }

const int kSizes[6] = {1, 2, 4, 4, 4, 8};

// A seed of rows texts in one database file: entries of 8 bytes after a
// 4-byte header, then the block of the kind.
std::string seed(int kind, const std::vector<std::string>& texts) {
  int rows = static_cast<int>(texts.size());
  std::string index(4, 'H'), db;
  for (const std::string& t : texts) {
    index += be(db.size(), 4) + be(0, 2) + be(t.size(), 2);
    db += t;
  }
  long long at = static_cast<long long>(index.size());
  for (int r = 0; r < rows; r++) {
    if (kind == 5) {
      unsigned w[2];
      islepok(texts[r].c_str(), w);
      index += be(static_cast<unsigned long long>(w[1]) << 32 | w[0], 8);
    } else if (kind == 4) {
      index += be(slepok(texts[r].c_str()), 4);
    } else {
      index += be(static_cast<unsigned long long>(r * 37), kSizes[kind]);
    }
  }
  std::string b;
  b += static_cast<char>(kind);
  b += static_cast<char>(kSizes[kind]);
  b += static_cast<char>(at >> 8);
  b += static_cast<char>(at & 0xff);
  b += static_cast<char>(rows);
  b += static_cast<char>(8);  // entry size
  b += static_cast<char>(4);  // header size
  b += static_cast<char>(0);  // narrow entries, L at 6
  b += static_cast<char>(1);  // one database file
  b += static_cast<char>((index.size() + 3) / 4);
  return b + index + std::string((index.size() + 3) / 4 * 4 - index.size(), '\0') + db;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  std::vector<std::string> texts = {"BENZENE", "TOLUENE", "AB", "XYLENE"};
  for (int kind = 0; kind < 6; kind++) out.add("kind" + std::to_string(kind), seed(kind, texts));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  if (size < 10) return 0;
  S_IXHD index{};
  S_IXFD field{};
  field.kind = data[0] % 6;
  field.elementSize = static_cast<int8_t>(data[1]);
  field.dataOffset = (data[2] << 8 | data[3]) - 16;
  int rows = data[4];
  index.entrySize = static_cast<int8_t>(data[5]);
  index.tableOffset = static_cast<int8_t>(data[6]);
  index.wide = data[7] & 1;
  field.entryOffset = static_cast<int8_t>(data[7]) >> 1;
  index.nFiles = static_cast<int8_t>(data[8]);
  size_t rest = size - 10;
  size_t indexBytes = static_cast<size_t>(data[9]) * 4;
  if (indexBytes > rest) indexBytes = rest;
  std::string indexPath = vkbfuzz::homeDir() + "c.idx";
  writeFile(indexPath, data + 10, indexBytes);
  writeFile(vkbfuzz::homeDir() + "f.dat", data + 10 + indexBytes, rest - indexBytes);
  // Every file number names the same database file.
  char f[] = "f";
  std::vector<char*> names(index.nFiles > 0 ? index.nFiles : 1, f);
  snprintf(index.indexPath, sizeof index.indexPath, "%s", indexPath.c_str());
  snprintf(index.directory, sizeof index.directory, "%s", vkbfuzz::homeDir().c_str());
  snprintf(index.extension, sizeof index.extension, ".dat");
  index.fileNames = names.data();

  std::vector<int> masks(static_cast<size_t>(rows) + 1, 0);
  S_VATB t{};
  t.ms = masks.data();
  t.nRow = rows;
  t.flags = TB_OWNS_INDEX;
  t.indexHeader = &index;
  S_VAIIAY ia{};
  S_VADBAY ra{};
  S_VASTAY sa{};
  ia.size = ra.size = sa.size = -1;
  ia.pt = reinterpret_cast<int*>(&field);
  ra.pt = reinterpret_cast<double*>(&field);
  sa.pt = reinterpret_cast<char**>(&field);

  char* mark = sh->scratchTop;
  int chunks = sh->nScratchChunks;
  for (int op = 17; op <= 22; op++) {
    vtCompareIntegers(&t, 1u << (op - 16), &ia, op == 17 ? 37 : -1, op, op == 17);
    vtCompareReals(&t, 1u << (op - 10), &ra, 74.0, op, op == 17);
  }
  for (const char* text : {"BENZENE", "AB", "*ENE*", "x?L[e-z]*", "a\\{2\\}bcd*", "*"}) {
    vtSearchTexts(&t, 1u << 20, &sa, text, false);
    vtSearchTexts(&t, 1u << 21, &sa, text, true);
  }
  sh->scratchTop = mark;
  freeScratchChunks(chunks);
  return 0;
}
