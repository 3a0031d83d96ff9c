// Fuzz harness of the object builder from SMILES and SLN: the first byte
// picks SMILES or SLN, the rest (at most 2 KB, no NUL) is the text. A build
// that fails leaves no object behind; a built object is the current one,
// named as asked, with a sound atom chain and bond lists, names of at most
// four characters, every atom's tree parent and extra
// bonds inside the object (the parent of its first atoms a virtual atom
// or the root frame), ring partners listed on both sides and finite
// coordinates. The object is deleted after the checks. Seeds are the
// SMILES of the chemistry corpus and the strings of the builder's edge
// cases.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/smilesdata.h"  // readSmilesColumn, kFirst5K
#include "engine/objects/build/smilesbuild.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/structcheck.h"

namespace {

constexpr size_t kMaxText = 2048;

bool partnerOf(const S_AT* a, const S_AT* b) {
  for (S_AT** c = b->vk->c2; c && *c; c++)
    if (*c == a) return true;
  return false;
}

// The atom chain is sound (each atom's previous one names it, no atom
// twice); bond lists, tree parents and extra bonds stay inside the object,
// but for the frame's root atom that the first virtual atom hangs from.
void checkBuilt(const S_OB* ob) {
  std::unordered_set<const S_AT*> atoms;
  const S_RE* re = ob->firstMol && ob->firstMol->firstRes ? ob->firstMol->firstRes : nullptr;
  if (!re || ob->firstMol->next || re->next) abort();
  const S_AT* before = nullptr;
  for (const S_AT* a = re->firstAtom; a; a = a->next) {
    if (a->prev != before || !atoms.insert(a).second) abort();
    before = a;
  }
  const S_AT* root = &sh->originAtoms[VK_ORIGIN_ATOMS - 1];
  for (const S_AT* a : atoms) {
    for (S_AT** b = a->nb; b && *b; b++)
      if (*b != root && !atoms.count(*b)) abort();
    if (!a->vk || a->name[4] != 0 || !a->name[0]) abort();
    if (!std::isfinite(a->x) || !std::isfinite(a->y) || !std::isfinite(a->z)) abort();
    const S_AT* p = a->vk->parent;
    if (p != root && !atoms.count(p)) abort();
    for (S_AT** c = a->vk->c2; c && *c; c++)
      if (*c == a || !atoms.count(*c) || !partnerOf(a, *c)) abort();
  }
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  vkbfuzz::startStructShell();
  int k = 0;
  std::vector<std::string> lines = readSmilesColumn(kFirst5K);
  for (size_t i = 0; i < lines.size(); i += 250) out.add("corpus" + std::to_string(k++), "s" + lines[i]);
  const char* edges[] = {"c1ccccc1O", "C", "CC(C)(C)", "C1CC1", "C12CC12", "C11", "C1C1", "c1ccc2ccccc2c1",
                         "C(C1)CC1", "[C@@H]1(F)CCC1", "C[C@H]1CCC1", "CC(=O)[O-].[Na+]", "[2H]C", "*C",
                         "C=1CCC=1", "C%10CC%10", "cc", "N#C", "[NH4+]", "C?C", ".C", "(C)C", "C1.C1"};
  for (const char* e : edges) out.add("edge" + std::to_string(k++), std::string("s") + e);
  out.add("sln" + std::to_string(k++), std::string("t") + "CCO");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vkbfuzz::startStructShell();
  if (size < 1 || size > kMaxText + 1) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (text.find('\0') != std::string::npos) return 0;
  const int sln = data[0] & 1;
  const int ok = buildSmilesSln(text.c_str(), "fz", sln);
  if (ok) {
    const S_OB* ob = sh->firstObject;
    if (!ob || ob->next || std::strcmp(ob->name, "fz") || sh->cuob != ob) abort();
    checkBuilt(ob);
  } else if (sh->firstObject) {
    abort();
  }
  while (sh->firstObject) dtObject(sh->firstObject, 0);
  if (sh->firstObject || sh->lastObject || sh->cuob) abort();
  return 0;
}
