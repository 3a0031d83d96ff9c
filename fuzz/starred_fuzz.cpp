// Fuzz harness of the starred-section reader: the bytes are read as an
// input section into one object (see fuzz/structcheck.h for the checks).
// Seeds are atom and bond sections, oddly numbered and well numbered.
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
          "title\n* atom list\n"
          "1 O 4 a b 0 0 0 c -0.4 d e f g h i j O1 end\n"
          "2 H 4 a b 0.96 0 0 c 0.2 d e f g h i j H1 end\n"
          "3 H 4 a b -0.24 0.93 0 c 0.2 d e f g h i j H2 end\n"
          "* other\n* bond list\n1 x 1 2\n2 x 1 3\n* end\n");
  out.add("odd",
          "* atom list\n1 C 4 a b 0 0 0 c 0 d e f g h i j C1 end\n5 C 4 a b 1 0 0 c 0 d e f g h i j C2 end\n"
          "*\n* bond list\n1 x 1 5\n4 x 2 5\n*\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return vkbfuzz::readStructSection(data, size, rdStrangeMol);
}
