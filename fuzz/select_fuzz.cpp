// Fuzz harness of the selection language: page scripts and the built-in
// functions hand it any text. The input is a selection text (a kind prefix
// is put in front when the first byte is not already one) parsed against a
// small tree of two objects, one of each kind; the text must come back as
// given, a success must leave a slot whose level is 1 to 4 (atom kinds)
// and the temporary counters in range.
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/objects/model/select.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/fuzzseeds.h"
#include "tests/engine/objects/model/seltree.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  using seltree::Mol;
  using seltree::Res;
  seltree::addObject("x", 3,
                     {Mol{"a", {Res{"ala", 1, {"n", "ca"}}, Res{"gly", 10, {"ca"}, 0, 'G', 'A'}}, 'A'},
                      Mol{"b", {Res{"hoh", 2, {"o"}, 11}}}});
  seltree::addObject("y", 0, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}, Res{"nh2", 2, {"n"}, 6}}}});
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  int k = 0;
  for (const char* s : {"a_x.a/2:3/ca", "a_*.!A", "v_//*", "V_y.a/1/phi", "a_x.a/10A:12/ca:A", "a_\"m*\".",
                        "a_x.a/\"AG\"", "a_x.a/BA1A", "a_x.a/F\"KIN*\"", "a_x.a//CC1", "V_%28", "a_///"})
    out.add("select" + std::to_string(k++), s, std::string(s).size());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  setUp();
  std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos) text.resize(text.find('\0'));
  if (text.size() < 2 || text[1] != '_') text = "a_" + text;
  std::string copy = text;
  sh->tmpAtomSlot = sh->tmpVarSlot = VK_TMP_SLOT_START;
  int slot = -1;
  int ok = vkSelect(&copy[0], &slot);
  if (copy != text) abort();
  if (ok && text[0] == 'a' && (slot < 0 || slot > 31)) abort();
  if (ok && text[0] == 'a' && slot > 0 && (sh->slotLevel[slot] < 1 || sh->slotLevel[slot] > 4)) abort();
  if (sh->tmpAtomSlot < 0 || sh->tmpVarSlot < 0) abort();
  return 0;
}
