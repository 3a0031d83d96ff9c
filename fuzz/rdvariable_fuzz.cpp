// Fuzz harness of read variable: the input is the variable file, read into
// a built peptide whose free variables are reset before each input. Only
// free variables may change, each one changed carries the loaded mark, and
// only free variables carry it. Seeds are the variable writer's files.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/projectfile/recstackfile.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

std::string home;
// The variables' values and masks as built, three per atom with records.
std::vector<double> values;
std::vector<uint32_t> masks;

double* valueAt(S_VK* v, int k) { return k == 0 ? &v->torsion : k == 1 ? &v->angle : &v->bond; }
uint32_t* maskAt(S_VK* v, int k) { return k == 0 ? &v->tMask : k == 1 ? &v->aMask : &v->bMask; }

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  home = vkbfuzz::privateHome();
  vkbfuzz::runLine("build string \"ml a\\nse 0 acet ala gly ser cmet\\n\" name=\"pep\"\n");
  vkbfuzz::runLine("unfix V_//phi,psi\n");
  if (!sh->cuob) abort();
  // A bond angle and a bond length free too, so every kind is read.
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if (a->vk && a->re && a->re->number == 2 && std::strncmp(a->name, "ca", 3) == 0) a->vk->aMask |= 1, a->vk->bMask |= 1;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    for (int k = 0; a->vk && k < 3; k++) {
      values.push_back(*valueAt(a->vk, k));
      masks.push_back(*maskAt(a->vk, k));
    }
}

// Puts the built values and masks back.
void reset() {
  size_t i = 0;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    for (int k = 0; a->vk && k < 3; k++, i++) {
      *valueAt(a->vk, k) = values[i];
      *maskAt(a->vk, k) = masks[i];
    }
}

void check() {
  unsigned loaded = 1u << (sh->vaslva[0].slot & 31);
  size_t i = 0;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    for (int k = 0; a->vk && k < 3; k++, i++) {
      uint32_t m = *maskAt(a->vk, k);
      double v = *valueAt(a->vk, k);
      bool changed = std::memcmp(&v, &values[i], sizeof v) != 0;
      if ((m & ~loaded) != (masks[i] & ~loaded)) abort();  // only the loaded mark moves
      if ((m & loaded) && !(m & 1u)) abort();
      if (changed && !(m & loaded)) abort();
    }
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  reset();
  // The writer names the file after the object, in the working folder
  // (the private home).
  if (!wrVariable(0)) abort();
  std::string bytes = vkbfuzz::fileBytes(home + "/pep.var");
  if (bytes.empty()) abort();
  out.add("writer", bytes);
  // Residue 2 written under another residue name: the warning lines.
  std::string renamed = bytes;
  for (size_t at = renamed.find("  2  gly"); at != std::string::npos; at = renamed.find("  2  gly", at + 1))
    renamed.replace(at, 8, "  2  trp");
  out.add("renamed", renamed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  if (size > 1 << 16) return 0;
  reset();
  const std::string path = home + "/in.var";
  vkbfuzz::writeFile(path, data, size);
  vkbfuzz::runLine("read variable \"" + path + "\"\n");
  check();
  return 0;
}
