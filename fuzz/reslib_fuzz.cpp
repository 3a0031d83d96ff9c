// Fuzz harness of the residue-library entry reader: the bytes are read as
// one entry straight into a residue, and as a user library after the
// built-in one whose types are then built by name. Every new atom must
// hang on the exit atom, the third root or an earlier atom of its entry,
// carry a code of the table and types within their tables, and its extra
// bonds must join atoms of the same entry; deleting the object frees
// everything read, whether the read failed or not.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/forcefield/energy/partexts.h"
#include "engine/forcefield/energy/restypes.h"
#include "engine/objects/build/reslib.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tests/engine/objects/model/seltree.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

std::string resPath;
int builtInTypes = 0;

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  resPath = std::string(vkbfuzz::privateHome()) + "/u.res";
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
  FILE* f = std::fopen(resPath.c_str(), "wb");
  if (!f) abort();
  std::fclose(f);
  if (!rd_rety(0, KF_simple)) abort();
  builtInTypes = sh->nretys;
}

// The atoms read into the residue from first on.
void check(S_AT* first, S_RE* re, S_AT* exitAtom) {
  int n = 0;
  for (S_AT* a = first; a; a = a->next) n++;
  S_AT* end = first + n;
  for (S_AT* a = first; a; a = a->next) {
    if (a < first || a >= end || a->re != re || !a->vk) abort();
    S_AT* p = a->vk->parent;
    if (p != exitAtom && p != &sh->originAtoms[2] && !(p >= first && p < a)) abort();
    if (a->code < sh->atomCodes || a->code >= sh->atomCodes + VK_ATOM_CODES) abort();
    for (S_AT** c = a->vk->c2; c && *c; c++)
      if (*c < first || *c >= end || *c == a) abort();
  }
}

S_OB* scratchObject() {
  using seltree::Mol;
  using seltree::Res;
  return seltree::addObject("f", 0, {Mol{"a", {Res{"ala", 1, {}}}}});
}

// One built-in entry's text, from its "nare" line to the next one.
std::string builtInEntry(const char* name) {
  std::string text = parText(PT_VEKRES);
  size_t at = text.find(std::string("\nnare ") + name + " ");
  if (at == std::string::npos) return "";
  size_t end = text.find("\nnare ", at + 1);
  return text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  for (const char* n : {"ala", "phe", "pro", "fe", "da", "hoh", "nad"}) out.add(std::string("entry_") + n, builtInEntry(n));
  out.add("two", builtInEntry("gly") + builtInEntry("ser"));
  out.add("bad", "nare zzz z Hetatm 1 1 x\natre    1 c    999   -1   0.000   1 tc   +    0.000 -5 ac   . 90.000 25 bc   . 1.090 35\nexbo 1 1 300\nlwat 9\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  std::string text(reinterpret_cast<const char*>(data), size);
  S_OB* ob = scratchObject();
  S_RE* re = ob->firstMol->firstRes;
  S_AT* pair[2] = {&sh->originAtoms[1], nullptr};
  if (S_AT* first = rdResidueText(text.c_str(), static_cast<long long>(text.size()), size % 2 ? 0 : 2, "f", pair, re))
    check(first, re, &sh->originAtoms[1]);
  dtObject(ob, 0);
  // As a user library: its types are built by name.
  FILE* f = std::fopen(resPath.c_str(), "wb");
  if (!f) abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  if (rd_rety(0, KF_simple)) {
    const S_RETY* t = sh->retys;
    for (int i = 0; t && i < builtInTypes; i++) t = t->next;
    for (int k = 0; t && t->classIndex != RETY_UNKNOWN_CLASS && k < 8; t = t->next, k++) {
      S_OB* o = scratchObject();
      S_AT* p[2] = {&sh->originAtoms[1], nullptr};
      if (S_AT* first = rdResidue(t->name, p, o->firstMol->firstRes)) check(first, o->firstMol->firstRes, &sh->originAtoms[1]);
      dtObject(o, 0);
    }
  }
  if (sh->gbfibf || sh->nLineBufs != 0) abort();
  return 0;
}
