// Fuzz harness of the command syntax file reader: the input is the file.
// Whatever its records, the reader returns with the input buffer closed,
// every entry's syntax lists as long as its count with every text there,
// and a second read of the same file gives the same count.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/io/read/rdcmsx.h"
#include "engine/shell/interp/vkshell.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

std::string path;

void checkEntries() {
  if (!sh->cmsx) return;
  for (int i = 0; i < CMSX_MAX; i++) {
    const S_CMSX& e = sh->cmsx[i];
    if (e.nSyntax < 0 || (e.nSyntax > 0 && (!e.syntax || !e.notes))) abort();
    for (int k = 0; k < e.nSyntax; k++)
      if (!e.syntax[k] || !e.notes[k]) abort();
  }
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("entries", "HELP early\nIDID 3\nMENU m\nCOMM read\nCOMM  more\nHELP h\nSYNT read <x>; note\nSYNT plain\n"
                     "IDID 300\nCOMM last\nIDID 3\nSYNT again;\n");
  out.add("range", "IDID 2\nCOMM kept\nIDID 301\nCOMM x\n");
  out.add("zero", "IDID 0\nSYNT a\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vkbfuzz::startQuietShell();
  if (path.empty()) path = std::string(vkbfuzz::privateHome()) + "/f.men";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  int first = rd_cmsx(path.c_str());
  int count = sh->nCmsx;
  if (sh->gbfibf) abort();
  checkEntries();
  if (rd_cmsx(path.c_str()) != first || sh->nCmsx != count) abort();
  checkEntries();
  return 0;
}
