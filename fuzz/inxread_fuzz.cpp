// Fuzz harness of "read index": the input is an index file, read through
// the command as it stands and with the database option (no database
// checks); a table made from it then gives the positions and lengths of
// all its rows (VekFileIndex::makeIndex) and the text of each entry.
// Counts, texts and offsets from the file must be bounded before anything
// is sized from them, and no read may leave the files' bytes. Seeds are
// indexes of the harness's database file in each magic.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/eval/kivfindex.h"
#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tables/indexed/vekfileindex.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

const char kData[] = "first\nentry\n$$$$\nsecond entry\n$$$$\nthird\n$$$$\n";

void setUp() {
  if (vkbfuzz::startQuietShell()) vkbfuzz::privateHome();
  std::string data = kData;
  vkbfuzz::writeFile(vkbfuzz::homeDir() + "fz.dat", reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

std::string be(unsigned long long v, int n) { return vkbfuzz::bigEndian(v, n); }

std::string text(const std::string& s) { return be(s.size() + 1, 4) + s + std::string(1, '\0'); }

// An index of the three entries with an identifier field, in the magic's
// form.
std::string seed(int magic) {
  bool wide = magic != 0x1303F, typeA = magic == 0x13041;
  std::string data = kData;
  long long starts[4] = {0, 17, 35, static_cast<long long>(data.size())};
  std::string head = be(magic, 4) + (typeA ? be(1, 4) : "") + be(3, 4) + text(vkbfuzz::homeDir()) + text(".dat") +
                     be(1, 4) + text("fz") + be(data.size(), typeA ? 8 : 4);
  int record = wide ? 16 : 8;
  long long table = static_cast<long long>(head.size()) + 12 + 7 + 2 + 8;
  std::string b = head + be(table, 4) + be(record, 4) + be(1, 4) + text("ID") + std::string(1, '\4') +
                  std::string(1, '\4') + be(0, 4) + be(table + 3 * record, 4);
  for (int k = 0; k < 3; k++) {
    long long length = starts[k + 1] - starts[k];
    b += be(starts[k], wide ? 8 : 4) + be(length, wide ? 4 : 2) + be(5, wide ? 4 : 2);
  }
  return b + be(0x1234, 4) + be(0x5678, 4) + be(0x9abc, 4);
}

void cleanUp() {
  while (sh->nTables > sh->nSysTables) dtTable(sh->nTables - 1, 1);
  vkbfuzz::emptyValueStores();
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  out.add("normal", seed(0x1303F));
  out.add("wide", seed(0x13040));
  out.add("typeA", seed(0x13041));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  setUp();
  std::string index = vkbfuzz::homeDir() + "fz.inx";
  vkbfuzz::writeFile(index, data, size);
  for (const std::string& option : {std::string(), " database=\"" + vkbfuzz::homeDir() + "\""}) {
    vkbfuzz::runLine("read index \"" + index + "\" \"FZ\"" + option + "\n");
    int at = -1;
    if (fnimna("FZ", &at) != WD_TABLE || at < 0) continue;
    S_VATB* t = &sh->vatb[at];
    NumVector<int> rows(t->nRow);
    for (int i = 0; i < t->nRow; i++) rows.refData()[i] = i;
    KivFindex entries;
    if (VekFileIndex::makeIndex(t, &entries, rows) &&
        (entries.offsets.size() != t->nRow || entries.lengths.size() != t->nRow || entries.fileEnd != 0))
      abort();
    VekFileIndex reader;
    for (int i = 0; i < t->nRow && reader.openIndex(t); i++) reader.readEntry(i);
    cleanUp();
  }
  return 0;
}
