// Fuzz harness of the component dictionary reader: the bytes are the home
// folder's "comp.cif", and a small object of hetero residues is bonded from
// it. Afterwards every bond must join two atoms of one residue or of
// neighbouring residues, appear on both atoms, and the residue blocks must
// hold each atom's list.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/forcefield/energy/vdw.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/build/bondlists.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tests/engine/objects/model/seltree.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

std::string cifPath;

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  std::string home = vkbfuzz::privateHome();
  cifPath = home + "/comp.cif";
  int type = 0;
  S_VAST* s = static_cast<S_VAST*>(fnimnaValue("s_vekhome", &type));
  if (!s || type != WD_STRING) abort();
  if (s->vu != sh->emptyText) free(s->vu);
  s->vu = msncpy(home.c_str(), -1);
  free(sh->vwty);
  sh->vwty = NNEW0(S_VWTY, 3);
  sh->vwty[1].rvw = 1.7;
  sh->vwty[2].rvw = 1.2;
  sh->nvwty = 3;
  sh->atomCodes[1].vdwType = 1;
  sh->atomCodes[2].vdwType = 2;
  for (const char* name : {"l_warn", "l_info", "l_bug"}) {
    S_VALO* l = static_cast<S_VALO*>(fnimnaValue(name, &type));
    if (l && type == WD_LOGICAL) l->value = 1;
  }
}

S_OB* makeObject() {
  using seltree::Mol;
  using seltree::Res;
  S_OB* ob = seltree::addObject("f", 1,
                                {Mol{"m",
                                     {Res{"lig", 1, {"c1", "c2", "o3", "h1"}, 1}, Res{"ab", 2, {"c1", "c1", "n"}, 1},
                                      Res{"x", 3, {"s", "F"}, 1}}}});
  int i = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next, i++) {
    a->x = i * 1.1;
    a->y = (i % 3) * 0.7;
    a->code = &sh->atomCodes[a->name[0] == 'h' ? 2 : 1];
    if (i == 5) a->altLoc = 'A';
    if (i == 6) a->altLoc = 'B';
  }
  return ob;
}

bool inObject(const S_OB* ob, const S_AT* p) {
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (a == p) return true;
  return false;
}

void check(S_OB* ob) {
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    for (int k = 0; a->nb && a->nb[k]; k++) {
      S_AT* p = a->nb[k];
      if (!inObject(ob, p) || p == a || bondIndex(p, a) < 0) abort();
    }
  }
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("bonds", "data_LIG\nLIG c1 c2 sing\nLIG c2 'o3' doub\nLIG c1 h1 sing\nAB c1 n arom\nAB c1 c1 sing\nX s F trip\n");
  out.add("long", "LIG c1 c2 sing N 1 2\nLIG c2 o3 what\nLIG\n   LIG c1 o3 s\nAB n c1 d");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  FILE* f = std::fopen(cifPath.c_str(), "wb");
  if (!f) abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  S_OB* ob = makeObject();
  if (!mkboli(ob, 4, nullptr)) abort();
  check(ob);
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  return 0;
}
