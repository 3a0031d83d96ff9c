// Fuzz harness of the ZIP member reader: the input is an archive file.
// Every member the index lists is found by its name and read whole: a read
// that succeeds gives a non-null content and a failed one a null content.
// Seeds are archives of stored members laid out by fuzzzip.h's writer.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/fuzzzip.h"
#include "graphics/scenes/zipreader.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() {
  if (vkbfuzz::startQuietShell()) vkbfuzz::runLine("l_confirm = no\nl_info = no\nl_warn = no\nmaxFileSizeMb = 64\n");
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  out.add("two.zip", vkbfuzz::storedZip({{"doc.kml", "<kml/>"}, {"models/m.dae", "<COLLADA/>"}}));
  out.add("empty-member.zip", vkbfuzz::storedZip({{"a", ""}, {"A", "x"}}));
  out.add("same-name.zip", vkbfuzz::storedZip({{"a", "1"}, {"a", "22"}}));
  out.add("none.zip", vkbfuzz::storedZip({}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  const std::string path = vkbfuzz::homeDir() + "f.zip";
  vkbfuzz::writeFile(path, data, size);
  ZipReader z;
  if (!z.open(KivString(path.c_str()))) return 0;
  const KivStringVector names = z.listFileNames();
  for (int i = 0; i < names.size() && i < 64; i++) {
    if (!z.containsFile(names[i])) abort();
    KivString content("unchanged");
    const bool read = z.readFileContent(names[i], content);
    if (read == content.isNull()) abort();
  }
  return 0;
}
