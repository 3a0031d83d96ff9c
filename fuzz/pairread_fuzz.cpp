// Fuzz harness of the pair-list reader (read distance): the first byte is
// the residue offset, the rest the pair file, read against a small object
// of two chains. Afterwards the input buffer is closed, and a set made is
// the only item of its variable, of the distance kind, with two references
// per pair into the object's slot at positions inside its atom chain.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/objects/model/pairdist.h"
#include "engine/objects/model/pairread.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tables/shell/pitem.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

std::string home;
int atomCount = 0;

const char kPdb[] =
    "ATOM      1  N   THR A  12       2.700  33.427   4.222  1.00 22.67           N\n"
    "ATOM      2  CA  THR A  12       1.592  33.429   3.286  1.00 38.18           C\n"
    "ATOM      3  CB  THR A  12       0.843  34.774   3.315  1.00 26.95           C\n"
    "ATOM      4  N   LYS A  14       0.915  32.232  -2.329  1.00 29.13           N\n"
    "ATOM      5  CA  LYS A  14      -0.153  32.292  -3.307  1.00 17.19           C\n"
    "ATOM      6  N   LYS B  45       4.472   9.910  -7.158  1.00 36.15           N\n"
    "ATOM      7  CA  LYS B  45       5.741   9.866  -6.444  1.00 39.95           C\n"
    "END\n";

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  home = vkbfuzz::privateHome();
  vkbfuzz::writeFile(home + "/m.pdb", reinterpret_cast<const uint8_t*>(kPdb), sizeof kPdb - 1);
  vkbfuzz::runLine("read pdb \"" + home + "/m.pdb\"\n");
  if (!sh->firstObject) abort();
  atomCount = VekMolob::countNat(sh->firstObject);
}

void checkAndDrop(const char* name) {
  int index = -1;
  if (fnimna(name, &index) != WD_PARRAY) return;
  const S_VAPTAY* p = &sh->vaptay[index];
  if (p->itemKind != PT_LABEL3D || p->size != 1 || !p->pt || !p->pt[0]) abort();
  const VekPairDist* s = static_cast<const VekPairDist*>(p->pt[0]);
  if (s->type != ADIST_DISTANCE || s->objects.size() != 1) abort();
  for (const AtomPair& pair : s->pairs) {
    if (pair.atoms.size() != 2) abort();
    for (const AtomDescr& d : pair.atoms)
      if (d.obIndex != 0 || d.atomIndex < 0 || d.atomIndex >= atomCount || !d.atom) abort();
  }
  dtParray(index);
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("tokens", std::string(1, '\0') + "12 14 salt bridge\na/12/cb b/45/n hinge\n/12/ca K14 x\n\n");
  out.add("offset", std::string(1, '\x02') + "10 b/43/ T-12'' pair\n");
  out.add("bad", std::string(1, '\0') + "12 14 x\nlonely\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  if (size < 1) return 0;
  const int offset = static_cast<int8_t>(data[0]);
  vkbfuzz::writeFile(home + "/p.txt", data + 1, size - 1);
  vkbfuzz::runLine("read distance a_m. \"" + home + "/p.txt\" name=\"fz\" add=" + std::to_string(offset) + "\n");
  if (sh->gbfibf) abort();  // every way out closes the buffer
  checkAndDrop("fz");
  return 0;
}
