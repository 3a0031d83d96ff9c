// Fuzz harness of the walks of multi-object files by Namex and Nof: the
// input is the file, asked for the comments of its records and for their
// number through the command loop. Every count and length of the file is checked against the bytes
// left, so each input ends, whatever its lengths say. Seeds are the
// records the object writer makes of the committed PDB fixtures.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/io/ubinstream.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/shell/interp/vkshell.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tests/sourcedir.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() { vkbfuzz::startQuietShell(); }

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  const char* files[] = {"/tests/data/pdb/1ubi.pdb", "/tests/engine/functions/objects/twochains.pdb"};
  std::string all;
  for (const char* f : files) {
    vkbfuzz::runLine("read pdb \"" + testsource::sourceDir() + f + "\"\n");
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
      OBinStream os;
      if (!VekMolob::writeBinary(&os, ob, 0, 1, 0, nullptr)) continue;
      const std::string record(os.c_str(), static_cast<size_t>(os.length()));
      out.add(std::string(ob->name) + ".ob", record);
      all += record;
    }
    deleteAll(0);
  }
  out.add("both.ob", all);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  const std::string path = vkbfuzz::homeDir() + "in.ob";
  vkbfuzz::writeFile(path, data, size);
  vkbfuzz::runLine("S_namex = Namex(\"" + path + "\")\n");
  vkbfuzz::runLine("i_nof = Nof(\"" + path + "\")\n");
  return 0;
}
