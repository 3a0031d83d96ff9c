// Fuzz harness of the project reader: the input is a page's streamed
// project, read whole from the engine's input buffer as the plug-in reads
// it (with the start-up mark). The scripts it queues are dropped unrun and
// the shell is emptied after each input. Seeds are containers with records
// of every kind the reader knows, made by the test builder, and one of the
// record families (sequences, alignments by name and embedded, maps,
// graphics objects, tables, the stack, tethers and restraints) made by
// their writers, with a shown map and records whose names collide.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/objects/model/confstack.h"
#include "engine/projectfile/container.h"
#include "engine/projectfile/projread.h"
#include "engine/projectfile/recmap.h"
#include "engine/projectfile/records.h"
#include "engine/projectfile/recstack.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tests/engine/objects/grob/grobfixture.h"
#include "tests/engine/projectfile/vkbbuilder.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

using vkbbuilder::Project;

void setUp() { vkbfuzz::startQuietShell(); }

using vkbbuilder::Body;

Body sequenceBody(const char* residues) {
  Body b;
  b.i4(0).i4(static_cast<long long>(std::strlen(residues))).raw(residues).text("described");
  b.u1(1).text("t").absent().absent().absent().i4(1).i4(0);
  b.i4(1).text("site").i4(1).i4(2).i4(0).i4(0).text("HELIX").u1('H').u1(1).u1(2).u1(0).i4(0).u1(0).u1(0);
  return b;
}

// A project of every record family, written as their writers do.
Project families() {
  Project p;
  p.add("s1", 23, sequenceBody("ACD"));
  p.add("s2", 23, sequenceBody("AD"));
  Body tail;
  tail.u1(1).u1(2).i4(4).i4(0).i4(1).i4(0).i4(-1);  // positions
  tail.u1(1).i4(4).i4(0).i4(5).i4(5).i4(0);           // pair table
  tail.f8(0).f8(0).f8(0).i4(1);
  for (int k = 0; k < 11; k++) tail.i4(k);
  tail.text("a").absent().absent().absent().i4(0).i4(2).raw("AD").i2(1).i4(3);
  for (int g = 0; g < 3; g++) tail.i4(0).absent();
  tail.text("block").i2(2).absent().i2(8);
  p.add("named", 25, Body().i4(0x2000000).i4(2).i4(2).i4(0).u1(0).text("s1").u1(0).text("s2").raw(tail.b), 0xc0);
  Body embedded;
  embedded.i4(0x2000000).i4(2).i4(2).i4(0);
  embedded.u1(1).i4(23).text("e1").raw(sequenceBody("AC").b).u1(1).i4(23).text("e2").raw(sequenceBody("CA").b);
  p.add("embedded", 25, embedded.raw(tail.b), 0xc0);
  S_VAMP map{};
  map.bytes = 1024 + 16;
  map.fi = std::calloc(static_cast<size_t>(map.bytes), 1);
  map.grid = reinterpret_cast<float*>(static_cast<char*>(map.fi) + 1024);
  map.layers = 1;
  map.flags = MAP_SHOWN;
  int32_t dims[3] = {2, 2, 1};
  std::memcpy(map.fi, dims, sizeof dims);
  RecOut image;
  mapBytes(image, &map);
  std::free(map.fi);
  p.add("m_map", 29, Body().raw(image.b));
  // Records that meet a map and a sequence of their names: read under
  // numbered names.
  p.add("m_map", 23, sequenceBody("W"));
  p.add("s1", 31, Body().i4(0).i4(0).i4(0).i4(0).i4(0).i4(0).i4(0).i4(0).i4(0).raw(std::string(24, '\0')));
  S_VAGROB* g = NEW0(S_VAGROB);
  grobfixture::fillEverything(g);
  std::string block = grobfixture::bytesOf(g);
  freeGrob(g);
  std::free(g);
  p.add("g_current", 31, Body().i4(-2378).i4(2).i4(static_cast<long long>(block.size())).raw(block).u1(6), 0x20);
  Body flat;
  flat.i4(3).i4(9);
  for (int k = 0; k < 9; k++) flat.f4(static_cast<float>(k));
  flat.i4(0).i4(0).i4(1).i4(2).i4(0).i4(1).i4(1).i4(3).i4(0).i4(1).i4(2).i4(0);
  for (int k = 0; k < 8; k++) flat.i2(k);
  flat.u1(1).u1(2).u1(3).u1(0).i4(0).i4(1).i4(0).text("flat").i4(1).u1(4);
  p.add("g_flat", 31, flat, 0x20);
  Body table;
  table.i4(0x2000000).i4(2).i4(1);
  table.i4(13).text("T.a").i4(0).i4(2).i4(1).i4(2);
  table.i4(15).text("T.r").i4(0).i4(2).f8(0.5).f8(1.5);
  table.i4(17).text("T.h").i4(0).i4(1).text("x");
  table.i4(0).i4(0).i2(1).i4(0).i4(2).i4(1).i2(2).u1(3).u1(0).i4(0).i2(0).u1(0).u1(0);
  table.u1(1).u1(0).u1(4).i4(1).i4(1);
  p.add("T", 33, table, 0x60);
  S_AK stack{};
  stack.nAtoms = 1;
  stack.blocks = confStride(1, 0);
  stack.count = 3;
  stack.data = std::calloc(static_cast<size_t>(stack.count) * stack.blocks * CF_BLOCK, 1);
  double moved = 1;
  std::memcpy(static_cast<char*>(stack.data) + 2 * stack.blocks * CF_BLOCK + CF_HEADER, &moved, 8);
  RecOut stackForm;
  int differences = 0;
  stackBytes(stackForm, &stack, 1, &differences);
  std::free(stack.data);
  p.add("stack", 44, Body().raw(stackForm.b));
  p.add("tether", 45, Body().i4(1).text("obj").i4(1).i4(0).i4(0).i4(0).i4(1));
  p.add("drestrain", 53,
        Body().i4(1).text("obj").i4(1).i4(0).i4(0).i4(2).i4(1).f8(1).f8(2).f8(3).f8(-1).f8(-1).u1(0).u1(1).i4(2).f8(1)
            .f8(2).f8(3).f8(4).f8(5).u1(1).u1(1));
  return p;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  out.add("project", vkbbuilder::fullProject().bytes());
  Project old = vkbbuilder::fullProject();
  old.version = 10;
  old.writer = "3.4-8";
  out.add("old", old.bytes());
  out.add("empty", Project().bytes());
  out.add("families", families().bytes());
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
