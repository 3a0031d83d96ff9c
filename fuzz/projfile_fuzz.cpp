// Fuzz harness of the project reader: the input is a page's streamed
// project, read whole from the engine's input buffer as the plug-in reads
// it (with the start-up mark). The scripts it queues are dropped unrun and
// the shell is emptied after each input. Seeds are containers with records
// of every kind the reader knows, made by the test builder.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/projectfile/container.h"
#include "engine/projectfile/projread.h"
#include "engine/shell/cmfile.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vkit.h"
#include "engine/shell/vkshell.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tests/engine/projectfile/vkbbuilder.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

using vkbbuilder::Project;

void setUp() { vkbfuzz::startQuietShell(); }

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  out.add("project", vkbbuilder::fullProject().bytes());
  Project old = vkbbuilder::fullProject();
  old.version = 10;
  old.writer = "3.4-8";
  out.add("old", old.bytes());
  out.add("empty", Project().bytes());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 22) return 0;
  setUp();
  char* copy = static_cast<char*>(std::malloc(size + 1));
  if (!copy) return 0;
  std::memcpy(copy, data, size);
  copy[size] = 0;
  sh->gbfibf = sh->gbfipo = copy;
  sh->gbfiln = static_cast<long long>(size);
  int depth = sh->inputDepth;
  unsigned char marked = sh->autoStartup;
  sh->autoStartup = 1;
  char* handed = nullptr;
  long long length = 0;
  rdBinaryAll(VKB_INTERNAL_BUFFER, RA_NAME_GIVEN | RA_VIEW_ALWAYS | RA_NO_VIEW, &handed, &length);
  sh->autoStartup = marked;
  if (handed != copy) std::free(handed);
  std::free(copy);
  sh->gbfibf = sh->gbfipo = nullptr;
  sh->gbfiln = 0;
  while (sh->inputDepth > depth) czcmfi();
  deleteAll(0);
  // Nothing a project made outlives the deletion of everything.
  if (sh->nIarrays != sh->nSysIarrays || sh->nRarrays != sh->nSysRarrays ||
      sh->nMatrices != sh->nSysMatrices || sh->nParrays != sh->nSysParrays ||
      sh->nStrings != sh->nSysStrings || sh->firstObject)
    abort();
  // A name-table entry without a name outlived its variable: it points at a
  // vacated record, which a later input would fill outside the store.
  for (int i = 0; i < sh->nNames; i++)
    if (!sh->vkshob[i].name || !sh->vkshob[i].name[0]) abort();
  return 0;
}
