// Fuzz harness of the sequence input of the build command: the first byte
// picks the form (bit 0: the bytes are the text of build string, else the
// contents of a sequence file) and, in its upper bits, the first residue
// number; the rest (at most 64 KB) goes to rdimse, and an object it makes
// is filled from the residue library (remlse) and deleted. Every way out
// closes the input buffer, and every residue belongs to its molecule.
// Seeds are the texts rdimse makes from one-letter sequences and the
// letters mkmlse gives the molecule built from them.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "chem/commands/peptideseq.h"
#include "engine/forcefield/energy/restrainty.h"
#include "engine/forcefield/energy/restypes.h"
#include "engine/objects/build/buildseq.h"
#include "engine/objects/build/molseq.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

namespace {

constexpr size_t kMaxText = 65536;
std::string home;

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  home = vkbfuzz::privateHome();
  if (!rd_rety(0, KF_simple)) abort();
  rd_cnty(nullptr, 0);
}

// As the build command drops a half-built object.
void dropObjects() {
  while (sh->firstObject) dtObject(sh->firstObject, 0);
  countObject();
}

// Reads text (or the file holding it) and builds what was read.
void build(const std::string& text, bool string, int first) {
  int ok;
  if (string) {
    ok = rdimse("fz", text.c_str(), true, nullptr, first);
  } else {
    vkbfuzz::writeFile(home + "/s.se", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    ok = rdimse("fz", (home + "/s").c_str(), false, nullptr, first);
  }
  if (sh->gbfibf) abort();
  if (ok && sh->lastObject) {
    for (S_ML* ml = sh->lastObject->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next)
        if (re->ml != ml) abort();
    remlse();
  }
  dropObjects();
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  int k = 0;
  const char* const sequences[] = {"ACDEFGHIKLMNPQRSTVWY", "AG,S", "CGGGGC", "XBJ", "P"};
  for (const char* s : sequences) {
    out.add("text" + std::to_string(k++), std::string(1, '\x03') + oneLetterText(s, 1));
    out.add("file" + std::to_string(k++), std::string(1, '\x02') + oneLetterText(s, 10));
  }
  out.add("three", std::string(1, '\x01') + "ala gly,ser");
  out.add("cc", std::string(1, '\x00') + "ml a@b/3\nse 1 cys gly cys@sg Dala 20/B ser\ncc 1 3\n");
  // The letters mkmlse gives the built 20-mer, taken as build string again.
  if (rdimse("seed", "ACDEFGHIKLMNPQRSTVWY", true, nullptr, 1) && remlse() && sh->lastObject) {
    int index = mkmlse(sh->lastObject->firstMol, 0, nullptr);
    if (index > 0 && sh->vase[index - 1].se) out.add("mkmlse", std::string(1, '\x01') + sh->vase[index - 1].se);
  }
  dropObjects();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  if (size < 1 || size > kMaxText) return 0;
  const bool string = data[0] & 1;
  const int first = static_cast<int8_t>(data[0]) >> 1;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  build(text, string, first);
  return 0;
}
