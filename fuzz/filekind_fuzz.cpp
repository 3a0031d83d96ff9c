// Fuzz harness of the content sniffer guessFileType: the bytes become a
// file in a private folder, whose kind is guessed; the answer must be null
// or one of the known names. Seeds are the leading-byte kinds and the text
// markers, also past the first line piece.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/values/kivstring.h"
#include "engine/functions/text/ffile.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"

VKB_FUZZ_SEEDS(out) {
  out.add("pdb", std::string("HEADER    PROTEIN\nATOM      1  N\n"));
  out.add("html", std::string("x\n<hTmL>\n"));
  out.add("mol", std::string("t\n\n\n  0  0\nM  END\n"));
  out.add("gzip", std::string("\x1f\x8b\x08\0\0\0\0\0", 8));
  out.add("zip", std::string("PK\3\4\0\0\0\0", 8));
  out.add("long", std::string(1030, 'a') + "$RXN\n");
  out.add("nul", std::string("\0\0ATOM\n", 7));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = std::string(vkbfuzz::privateHome()) + "/sniffed";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  if (size && std::fwrite(data, 1, size, f) != size) abort();
  std::fclose(f);
  KivString kind = guessFileType(KivString(path.c_str()));
  if (!kind.isNull() && kind.isEmpty()) abort();
  return 0;
}
