// Fuzz harness of object files: the input after its first byte becomes an
// object file of the private home, read by the read object command through
// the path the first byte picks (every record; number=k, which seeks over
// the records before the k-th; several ordinals, which walk the whole file
// in memory; or the record listing of read index object), after which
// every object is deleted and the shell must hold none. Seeds are files of
// several records from the object file writers and the older layouts
// written by hand.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/objects/model/objfile.h"
#include "engine/objects/model/objtree.h"
#include "engine/projectfile/wrobjshort.h"
#include "engine/shell/interp/vkshell.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tests/engine/objects/model/objbuild.h"
#include "tests/engine/projectfile/legacyrecords.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() {
  if (vkbfuzz::startQuietShell()) vkbfuzz::runLine("l_confirm = no\nl_info = no\nl_warn = no\n");
}

std::string fileBytes(const char* path) {
  std::string s;
  FILE* f = std::fopen(path, "rb");
  if (!f) return s;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

// The file the object file writers make of the objects, each appended:
// current records, or short ones where the short writer takes the object.
std::string written(const std::vector<S_OB*>& objects, bool simple) {
  std::remove("seed.ob");
  for (size_t i = 0; i < objects.size(); i++) {
    int ok = simple ? wrObjectShort("seed.ob", objects[i], 1, i > 0, nullptr)
                    : wrObject("seed.ob", -1, objects[i], 1, i > 0 ? KF_append : 0ULL, 0);
    if (!ok) return std::string();
  }
  std::string bytes = fileBytes("seed.ob");
  std::remove("seed.ob");
  return bytes;
}

void addSeeds(vkbfuzz::Seeds& out) {
  S_OB* a = objbuild::makeObject("a", {{{{"n", true}, {"ca", true}, {"c", true}}, {{"o", true}}}}, 1);
  S_OB* b = objbuild::makeObject("b", {{{{"n", true}}}, {{{"ca", true}, {"cb", true}}}}, 1);
  S_OB* ic = objbuild::makeObject("ic", {{{{"n", true}, {"ca", true}, {"c", true}}}}, 0);
  std::string current = written({a, b, ic}, false);
  if (current.empty()) abort();
  // Selector bytes: 0 every record, 1 to 3 number=1 to 3, 4 number={1 3},
  // 5 the index listing.
  for (int k = 0; k <= 5; k++) out.add("current" + std::to_string(k), std::string(1, static_cast<char>(k)) + current);
  std::string shortForm = written({a, b}, true);
  if (!shortForm.empty()) {
    out.add("short", std::string(1, 0) + shortForm);
    out.add("short_then_current", std::string(1, 2) + shortForm + current);
  }
  legacyrecords::ShortRecord s;
  std::string old = legacyrecords::oldRecord(0, {1.0f, 0.5f}) + legacyrecords::oldRecord(2, {1.0f}, "ic", true);
  out.add("old", std::string(1, 0) + old);
  out.add("old_then_current", std::string(1, 3) + old + current);
  out.add("legacy_short", std::string(1, 4) + s.bytes() + current);
  objbuild::freeObject(a);
  objbuild::freeObject(b);
  objbuild::freeObject(ic);
}

const char* const kReads[] = {
    "read object \"f.ob\"\n",
    "read object \"f.ob\" number=1\n",
    "read object \"f.ob\" number=2\n",
    "read object \"f.ob\" number=3\n",
    "read object \"f.ob\" number={1 3}\n",
    "read index object database=\"f.ob\" output=\"t\"\n",
};

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  addSeeds(out);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  setUp();
  FILE* f = std::fopen("f.ob", "wb");
  if (!f) abort();
  if (size > 1 && std::fwrite(data + 1, 1, size - 1, f) != size - 1) abort();
  std::fclose(f);
  vkbfuzz::runLine(kReads[data[0] % (sizeof kReads / sizeof kReads[0])]);
  vkbfuzz::runLine("delete all\n");
  if (sh->firstObject) abort();
  return 0;
}
