// Fuzz harness of the SD table reader's scan over text in memory, as the
// index-entry reader hands it the concatenated SD entries: the bytes are
// scanned in two passes into the working record, the column kinds are
// guessed, and the record is released. Every cell kept must start inside
// the text and end at a NUL inside it; the counts must fit the room.
// Seeds are SD texts built here (among them records of many items) and the
// first records of bzr.sdf (rdkit-data) when it is installed.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/io/read/rdsdtable.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tables/shell/rdtablemol.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() { vkbfuzz::startQuietShell(); }

const char kTwo[] =
    "first\n  test\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\nM  END\n"
    "> <MW>\n12\n\n> <NAME>\nmethane\ngas\n\n$$$$\r\n"
    "second\r\n\r\n\r\n  0  0  0  0  0  0  0  0  0  0999 V2000\r\n> <mw>\r\n> <X>\r\n"
    "> <ORVANTA_TABLE_HEADER>\n#>s old.comment\ntext\n$$$$\rthird\r> <A>\r$$$$\r";

void checkCell(const char* cell, const char* text, size_t n) {
  if (!cell) return;
  if (cell < text || cell > text + n) abort();
  if (!std::memchr(cell, 0, static_cast<size_t>(text + n + 1 - cell))) abort();
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  out.add("two", kTwo);
  // Two records of many items: names apart, names that differ in case only
  // and items without a name, the second record in the reverse order.
  std::string many;
  for (int record = 0; record < 2; record++) {
    many += "many\n  test\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n";
    for (int i = 0; i < 200; i++) {
      int k = record ? 199 - i : i;
      std::string name = k % 17 == 0 ? "" : (k % 5 == 0 ? "ITEM" : "item") + std::to_string(k / 2);
      many += (name.empty() ? std::string("> \n") : "> <" + name + ">\n") + std::to_string(k) + "\n\n";
    }
    many += "$$$$\n";
  }
  out.add("many_items", many);
  std::string bzr = vkbfuzz::fileBytes("/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf");
  size_t end = 0;
  for (int k = 0; k < 3 && end != std::string::npos; k++) end = bzr.find("$$$$\n", end + 1);
  if (end != std::string::npos && end > 0) out.add("bzr3", bzr.substr(0, end + 5));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  setUp();
  std::vector<char> text(data, data + size);
  text.push_back(0);
  S_TBMOLRD r;
  std::memset(&r, 0, sizeof r);
  r.tableName = "fuzz";
  char* header = nullptr;
  if (sdScan(text.data(), static_cast<long long>(size), &r, 0, &header)) {
    if (r.rows < 1 || r.columns < 1 || r.columns >= r.allocated) abort();
    checkCell(header, text.data(), size);
    for (int k = 0; k < r.columns; k++) {
      if (k > 0 && !r.names[k]) abort();
      for (int i = 0; i < r.rows; i++) checkCell(r.cells[k][i], text.data(), size);
    }
    rdTableMol_guessTypes(&r, size & 1);
    for (int k = 0; k < r.columns; k++)
      if (r.kinds[k] != 13 && r.kinds[k] != 15 && r.kinds[k] != 17) abort();
  }
  rdTableMol_finish(&r);
  return 0;
}
