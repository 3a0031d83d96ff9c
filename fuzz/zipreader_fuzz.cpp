// Fuzz harness of the ZIP member reader: the input is an archive file.
// Every member the index lists is found by its name and read whole: a read
// that succeeds gives a non-null content and a failed one a null content.
// Seeds are archives of stored members laid out by the writer below.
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
#include "graphics/scenes/zipreader.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() {
  if (vkbfuzz::startQuietShell()) vkbfuzz::runLine("l_confirm = no\nl_info = no\nl_warn = no\nmaxFileSizeMb = 64\n");
}

void le(std::string& s, uint32_t v, int bytes) {
  for (int k = 0; k < bytes; k++) s += static_cast<char>(v >> (8 * k) & 0xFF);
}

uint32_t crc32(const std::string& s) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : s) {
    c ^= b;
    for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

// A ZIP archive of stored members: local headers, central directory, end.
std::string storedZip(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string body, central;
  for (const auto& m : members) {
    const uint32_t offset = static_cast<uint32_t>(body.size()), crc = crc32(m.second);
    const uint32_t size = static_cast<uint32_t>(m.second.size()), name = static_cast<uint32_t>(m.first.size());
    le(body, 0x04034b50, 4), le(body, 10, 2), le(body, 0, 2), le(body, 0, 2), le(body, 0, 4);
    le(body, crc, 4), le(body, size, 4), le(body, size, 4), le(body, name, 2), le(body, 0, 2);
    body += m.first + m.second;
    le(central, 0x02014b50, 4), le(central, 20, 2), le(central, 10, 2), le(central, 0, 2), le(central, 0, 2);
    le(central, 0, 4), le(central, crc, 4), le(central, size, 4), le(central, size, 4), le(central, name, 2);
    le(central, 0, 2), le(central, 0, 2), le(central, 0, 2), le(central, 0, 2), le(central, 0, 4);
    le(central, offset, 4);
    central += m.first;
  }
  std::string end;
  le(end, 0x06054b50, 4), le(end, 0, 2), le(end, 0, 2), le(end, static_cast<uint32_t>(members.size()), 2);
  le(end, static_cast<uint32_t>(members.size()), 2), le(end, static_cast<uint32_t>(central.size()), 4);
  le(end, static_cast<uint32_t>(body.size()), 4), le(end, 0, 2);
  return body + central + end;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  out.add("two.zip", storedZip({{"doc.kml", "<kml/>"}, {"models/m.dae", "<COLLADA/>"}}));
  out.add("empty-member.zip", storedZip({{"a", ""}, {"A", "x"}}));
  out.add("same-name.zip", storedZip({{"a", "1"}, {"a", "22"}}));
  out.add("none.zip", storedZip({}));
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
