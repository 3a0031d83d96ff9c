// Fuzz harness of the M3D reader: the bytes are read as an input section,
// every record into an object (see fuzz/structcheck.h for the checks).
// Seeds are records with codes, short names and counts the text does not
// fill.
#include <cstdarg>
#include <cstdint>

#include "engine/io/read/rdstruct.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/structcheck.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

VKB_FUZZ_SEEDS(out) {
  vkbfuzz::startStructShell();
  out.add("water",
          "structure\n3 2 0 0 water test\n1 c 3 0 0 0\n2 c 3 1.5 0 0 0.1\n3 o 2 2 1 0 -0.4 o.2\n"
          "1 1 2 s\n2 3 2 d\nend\nstructure\n2 1\n1 cl 1 0 0 0\n2 c 3 1.8 0 0\n1 1 2 r\nend\n");
  out.add("short", "structure\n9 9\n1 c 3 0 0 0\n2 c 3 1.5 0 0\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return vkbfuzz::readStructSection(data, size, rdMol3D);
}
