// Fuzz harness of the matrix SMILES reader: the bytes are one text (at
// most 4 KB). The syntax scan and the parse into caller buffers of 64
// atoms run on every text, the parse into scratch space on those of at
// most 200 atoms. A parse must give a symmetric connectivity matrix with
// an empty diagonal, bond types 0-4 only where atoms are bonded, element
// numbers of the table (or the any-atom code), and, when the scan accepts
// the text too, the scan's atom count. Seeds are the make-key patterns and
// SMILES of the chemistry corpus.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/smilesdata.h"  // readSmilesColumn, kFirst5K
#include "engine/objects/build/smilesmatrix.h"
#include "engine/shell/interp/scratch.h"
#include "chem/smiles/objsearch.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

namespace {

constexpr size_t kMaxText = 4096;

void check(int n, const unsigned char* el, const unsigned char* m) {
  const unsigned char* type = m + static_cast<size_t>(n) * n;
  for (int i = 0; i < n; i++) {
    if (el[i] > 118 && el[i] != SMILES_ANY_ATOM) abort();
    if (m[i * n + i]) abort();
    for (int j = 0; j < n; j++) {
      if (m[i * n + j] != m[j * n + i] || type[i * n + j] != type[j * n + i]) abort();
      if (m[i * n + j] > 1 || type[i * n + j] > 4 || (!m[i * n + j] && type[i * n + j])) abort();
    }
  }
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  int k = 0;
  for (int i = 0; chemkeys_[i]; i++) out.add("key" + std::to_string(k++), std::string(chemkeys_[i]));
  std::vector<std::string> lines = readSmilesColumn(kFirst5K);
  for (size_t i = 0; i < lines.size(); i += 250) out.add("corpus" + std::to_string(k++), lines[i]);
  const char* edges[] = {"(C)C", "C%10CC%10", "C%00", "C1CC", "[CH3", "[Fe++].[Cl-]", "c1ccccc1C",
                         "C(C(C(C)C)C)C.CC", "[13C@@H](F)(Cl)Br", "C=1CCC1", "*A", "."};
  for (const char* e : edges) out.add("edge" + std::to_string(k++), std::string(e));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vkbfuzz::startQuietShell();
  if (size > kMaxText) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos) return 0;
  int count = 0;
  uint32_t key = 0;
  const bool scanned = maskSmiles(text.c_str(), &count, &key) == 1;
  if (scanned && ((key & 0x1800000u) || key >> 30)) abort();  // bits 23, 24, 30, 31 stay clear
  const int cap = 64;
  std::vector<unsigned char> el(cap), m(2 * cap * cap);
  unsigned char* e = el.data();
  unsigned char* mm = m.data();
  int n = cap;
  if (bondSmiles(text.c_str(), &n, &e, &mm)) {
    if (n < 1 || n > cap) abort();
    if (scanned && count != n) abort();
    check(n, e, mm);
  }
  if (scanned && count <= 200) {
    int own = 0;
    unsigned char *se = nullptr, *sm = nullptr;
    if (bondSmiles(text.c_str(), &own, &se, &sm)) {
      if (own != count) abort();
      check(own, se, sm);
      bfree(se);
    }
  }
  return 0;
}
