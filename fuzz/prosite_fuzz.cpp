// Fuzz harness of the PROSITE reader: the bytes are the file, handed over
// in section mode. Afterwards the input buffer is closed and the two
// arrays are either both gone or of one size with every element set;
// then they are deleted. Seeds: entries with patterns over two lines,
// repeats, ranges and rule entries.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/io/rdprosite.h"
#include "engine/shell/messages.h"  // bclose
#include "engine/shell/nametable.h"
#include "engine/shell/vardelete.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "engine/util/inbuffer.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() { vkbfuzz::startQuietShell(); }

const S_VASTAY* array(const char* name) {
  int type = 0;
  void* v = fnimnaValue(name, &type);
  return type == WD_SARRAY ? static_cast<const S_VASTAY*>(v) : nullptr;
}

void check() {
  if (sh->gbfibf) abort();
  const S_VASTAY* p = array("prositePatterns");
  const S_VASTAY* n = array("prositeNames");
  if (!p != !n) abort();
  if (!p) return;
  if (p->size != n->size) abort();
  for (int i = 0; i < p->size; i++)
    if (!p->pt[i] || !n->pt[i]) abort();
}

void dropArrays() {
  for (const char* name : {"prositePatterns", "prositeNames"}) {
    int index = -1;
    if (fnimna(name, &index) == WD_SARRAY) dtSarray(index);
  }
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("patterns",
          "ID   A; PATTERN.\nDE   first\nPA   [GST]-{EDP}-x(2)-[LIV](2)-\nPA   C-x(2,4)-<M>.\n"
          "ID   B; MATRIX.\nDE   rule\nMA   /M: SY='G';\n");
  out.add("comments", "# c\nID   A; PATTERN.\n! c\nPA   x(3)-W.\nIDX\nDE   d\n");
  out.add("open", "ID   A; PATTERN.\nPA   A-C-\nDE   d\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos) return 0;  // sections hold no NULs
  vkbfuzz::readAsSection(text, "fz", [&] { rdProsite(); });
  check();
  dropArrays();
  return 0;
}
