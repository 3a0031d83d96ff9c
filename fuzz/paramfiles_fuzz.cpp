// Fuzz harness of the parameter readers that take files: the bytes are read
// as a distance-restraint file and a variable-restraint file into a small
// object and as a user residue
// library after the built-in one. Afterwards the reader's line buffer must
// be gone, every restraint must point at a defined type of the two tables
// and a real partner, every variable restraint at atoms of the object, and the residue-type chain must end in its unknown
// record within the types counted.
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/forcefield/energy/libframe.h"
#include "engine/forcefield/energy/restraints.h"
#include "engine/forcefield/energy/restrainty.h"
#include "engine/forcefield/energy/restypes.h"
#include "engine/forcefield/energy/vrestraints.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/fuzzseeds.h"
#include "tests/engine/objects/model/seltree.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

std::string cnPath, rsPath, resPath;
S_OB* object = nullptr;

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  std::string home = vkbfuzz::privateHome();
  cnPath = home + "/f.cn";
  resPath = home + "/u.res";
  rsPath = home + "/v.rs";
  sh->natcd = sh->nvwty = sh->ntoty = sh->nbbty = sh->nbsty = sh->nretys = 1;
  if (!rd_cnty(nullptr, 0)) abort();
  using seltree::Mol;
  using seltree::Res;
  object = seltree::addObject("x", 0, {Mol{"a", {Res{"ala", 1, {"n", "ca", "c"}}, Res{"gly", 2, {"n", "ca"}}}}});
  std::strcpy(seltree::atomAt(object, 1)->vk->tName, "phi");
  std::strcpy(seltree::atomAt(object, 2)->vk->tName, "psi");
  std::strcpy(seltree::atomAt(object, 2)->vk->bName, "bc");
  int type = 0;
  S_VASTAY* a = static_cast<S_VASTAY*>(fnimnaValue("LIBRARY.res", &type));
  if (!a || type != WD_SARRAY) abort();
  for (int i = 0; i < a->size; i++)
    if (a->pt[i] != sh->emptyText) free(a->pt[i]);
  free(a->pt);
  a->size = 2;
  a->pt = static_cast<char**>(calloc(2, sizeof(char*)));
  a->pt[0] = strdup("vek");
  a->pt[1] = strdup(resPath.c_str());
}

void write(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

bool knownType(const S_CNTY* t) {
  if (t >= sh->cnty && t < sh->cnty + sh->ncnty) return t->defined;
  return t >= sh->sscnty && t < sh->sscnty + 22;
}

void checkRestraints() {
  for (S_ML* m = object->firstMol; m; m = m->next)
    for (S_RE* r = m->firstRes; r && r->ml == m; r = r->next)
      for (S_AT* at = r->firstAtom; at && at->re == r; at = at->next)
        for (S_CNLI* c = at->vk->cn; c && c->partner; c++)
          if (!c->type || !knownType(c->type) || !c->partner->re) abort();
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("restraints", "#\n#\n#\ncn a       1  ala     n  a       2  gly    ca 2   3.50   0.00\ncn a 2 * n a 1 ala c 17 1 0\n");
  out.add("residues", "nare his  h Amino 150 1000 user histidine\nnare hoh w Water 0 0 water\n");
  out.add("vrestraints", "rs  aa -1.0 0.5 0.3\nva  a 1 phi -60 20\nva  a 1 psi -45 20\nrsr b 1 0.1 0\nva a 1 bc 1.5 0.1\n");
  out.add("bad", "cn a 1x ala n a 2 gly ca 25 1 0\nnare zzz z Protein 1 1\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  write(cnPath, data, size);
  rd_cn(cnPath.c_str(), size % 2);
  if (sh->nLineBufs != 0 || sh->gbfibf) abort();
  checkRestraints();
  write(rsPath, data, size);
  rd_rs(rsPath.c_str(), size % 3 == 0);
  if (sh->nLineBufs != 0 || sh->gbfibf) abort();
  for (S_RS* r = object->rs; r && r->on; r++)
    for (S_ON* v = r->on; v->atom; v++)
      if (!v->atom->re || v->kind < 0 || v->kind > 2) abort();
  write(resPath, data, size);
  rd_rety(1, FF_SIMPLE);
  if (sh->nLineBufs != 0 || sh->gbfibf) abort();
  const S_RETY* t = sh->retys;
  for (int i = 0; i < sh->nretys; i++) {
    if (!t) abort();
    t = t->next;
  }
  if (!t || t->classIndex != RETY_UNKNOWN_CLASS) abort();
  return 0;
}
