// Fuzz harness of the RESP punch reader: the bytes are the punch file the
// outside program wrote, read into the charges of a small molecule made
// once from a MOL2 text. The reader must never count more charges than the
// molecule has real atoms, and every charge it set must be finite; the
// atom chain stays as it was. Seeds are punch texts written here.
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/io/read/rdmol2.h"
#include "engine/objects/commands/resp.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/inbuffer.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/structcheck.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

const char kWater[] =
    "@<TRIPOS>MOLECULE\nwater\n 3 2\nSMALL\nUSER_CHARGES\n\n\n"
    "@<TRIPOS>ATOM\n 1 O1 0.0 0.0 0.0 O.3 1 HOH -0.8\n 2 H1 0.96 0.0 0.0 H 1 HOH 0.4\n"
    " 3 H2 -0.24 0.93 0.0 H 1 HOH 0.4\n@<TRIPOS>BOND\n 1 1 2 1\n 2 1 3 1\n";

const char kPunch[] =
    "     Resp charges for organic molecules\n\n"
    " Point charges before & after optimization\n"
    "    no.  At.no.    q(init)       q(opt)     ivary    d(rstr)/dq\n"
    "    1     8    -0.834000    -0.802113        0    0.000000\n"
    "    2     1     0.417000     0.401056        0    0.000000\n"
    "    3     1     0.417000     0.401056        1    0.000000\n";

S_OB* molecule() {
  vkbfuzz::startQuietShell();
  if (!sh->firstObject) {
    if (!bstropen(kWater)) abort();
    rdMol2(nullptr, MOL2_MEMORY);
    if (!sh->firstObject) abort();
  }
  return sh->firstObject;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("punch", kPunch);
  out.add("short", std::string(kPunch, sizeof kPunch - 60));
  out.add("bad", std::string(kPunch) + "    4     1     0.4   x.5\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  S_OB* ob = molecule();
  int real = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    a->charge = 0;
    real += !isVirtual(a);
  }
  FILE* f = size ? fmemopen(const_cast<uint8_t*>(data), size, "r") : tmpfile();
  if (!f) return 0;
  int count = -1;
  readRespPunch(f, ob, &count);
  fclose(f);
  if (count < 0 || count > real) abort();
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (!std::isfinite(a->charge)) abort();
  vkbfuzz::checkStructObject(ob);
  return 0;
}
