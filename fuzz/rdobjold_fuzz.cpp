// Fuzz harness of the older object record layouts (short form and old
// form): the input's records are read one after another in a started
// shell, outside the chain when bit 0 of the first byte is set, else into
// it, and whatever was made is deleted, after which the shell must hold no
// object. Seeds are records of every short and old version written by hand.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/projectfile/rdobject.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/vkshell.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/objrecords.h"
#include "tests/engine/projectfile/legacyrecords.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

const int MAX_RECORDS = 4;

void setUp() { vkbfuzz::startQuietShell(); }

void addSeeds(vkbfuzz::Seeds& out) {
  for (int s = 0; s <= 2; s++) {
    legacyrecords::ShortRecord r;
    r.s = s;
    out.add("short" + std::to_string(s), std::string(1, 1) + r.bytes());
  }
  legacyrecords::ShortRecord bonded;
  bonded.residues = {{18, 2, 1}, {27}};
  bonded.bonds = {{1, 0, 0xff, 1, 0, 0xff}};
  out.add("short_bonds", std::string(1, 0) + bonded.bytes());
  for (int v = 0; v <= 3; v++) {
    out.add("old" + std::to_string(v), std::string(1, 1) + legacyrecords::oldRecord(v, {0.5f, 1.0f}));
    out.add("old_ic" + std::to_string(v),
            std::string(1, 0) + legacyrecords::oldRecord(v, {1.0f, 1.0f, 1.0f}, "ic", true));
    out.add("old_nosym" + std::to_string(v),
            std::string(1, 1) + legacyrecords::oldRecord(v, {1.0f}, "no symmetry", false, false));
  }
  out.add("mixed", std::string(1, 1) + bonded.bytes() + legacyrecords::oldRecord(2, {0.0f}));
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  addSeeds(out);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0x7fffffff) return 0;
  setUp();
  bool local = data[0] & 1;
  long options = local ? static_cast<long>(KF_local) : 0;
  vkbfuzz::readObjectRecords(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1), options,
                             MAX_RECORDS);
  return 0;
}
