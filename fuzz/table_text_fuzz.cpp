// Fuzz harness of the readers of text that Table and Collection take: the
// first byte picks URL name/value text (with or without the second
// decoding), a JSON, XML or URL query collection, a table of the vectors
// of that collection, or the loop library file; the rest is the text,
// handed over in a string variable (or as the loop file). Every decoding
// stays inside the text. Seeds are the texts of the functions' own forms
// and KivVariantMap::toString of small maps.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

enum { URL, URL_TWICE, JSON, XML, WEB, VECTORS, LOOP, MODES };

const char* const kLines[MODES] = {
    "t_fuzz = Table(s_fuzz)\n",
    "t_fuzz = Table(s_fuzz crypt)\n",
    "k_fuzz = Collection(s_fuzz json)\n",
    "k_fuzz = Collection(s_fuzz xml)\n",
    "k_fuzz = Collection(s_fuzz web)\n",
    "t_fuzz = Table(Collection(s_fuzz))\n",
    "t_fuzz = Table(loop)\n",
};

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  vkbfuzz::runLine("s_fuzz = \"\"\n");
  vkbfuzz::runLine("LIBRARY.lps = \"" + vkbfuzz::homeDir() + "in.lps\"\n");
}

std::string seed(int mode, const std::string& text) { return std::string(1, static_cast<char>(mode)) + text; }

}  // namespace

VKB_FUZZ_SEEDS(out) {
  KivVariantMap map;
  map[KivString("x")] = KivVariant(NumVector<int>(3, 1));
  map[KivString("s")] = KivVariant(KivString("a b"));
  map[KivString("r")] = KivVariant(2.5);
  out.add("url", seed(URL, "a=x%2By+z&b=2&c="));
  out.add("url_twice", seed(URL_TWICE, "a=x%252By&k=%"));
  out.add("json", seed(JSON, map.toString().c_str()));
  out.add("xml", seed(XML, "<?xml version=\"1.0\"?><a x=\"1\">t<b>2</b><b/></a>"));
  out.add("web", seed(WEB, "a=1&b=x%20y;c"));
  out.add("vectors", seed(VECTORS, "{\"x\":[1,2,3],\"y\":[4,5],\"s\":\"a\",\"z\":[7,8,9]}"));
  out.add("loop", seed(LOOP, std::string("\0\x0a\0\0\0\0\0\0\0\x03\0\0A\0xyzB\0uvw\0", 23)));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  if (size < 1) return 0;
  const int mode = data[0] % MODES;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (mode == LOOP) vkbfuzz::writeFile(vkbfuzz::homeDir() + "in.lps", data + 1, size - 1);
  else if (!setSettingText("s_fuzz", text.c_str())) return 0;
  vkbfuzz::runLine(kLines[mode]);
  return 0;
}
