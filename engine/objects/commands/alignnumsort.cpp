// The PDB-name order of sequences that group sequence sorts by: length,
// the endings of PDB-style names, the sixth name character, the letters
// and, last, the place in the array.
#include <cstring>

#include "engine/objects/commands/alignnum.h"
#include "engine/shell/vars/vkvars.h"

namespace alignnumsort {

// The code of a name that ends in two digits or in "No" (at least three
// characters), else -1.
int ending(const char* name) {
  size_t n = std::strlen(name);
  if (n < 3) return -1;
  unsigned char a = static_cast<unsigned char>(name[n - 2]), b = static_cast<unsigned char>(name[n - 1]);
  bool digits = a >= '0' && a <= '9' && b >= '0' && b <= '9';
  if (!digits && !(a == 'N' && b == 'o')) return -1;
  return 256 * a + b;
}

int sign(long d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

}  // namespace alignnumsort

int pdbNameOrder(const S_VASE* a, const S_VASE* b) {
  if (a->length != b->length) return a->length < b->length ? -1 : 1;
  int ea = alignnumsort::ending(a->name), eb = alignnumsort::ending(b->name);
  if (ea >= 0 && eb >= 0 && ea != eb) return ea > eb ? -1 : 1;
  if (std::strlen(a->name) >= 6 && std::strlen(b->name) >= 6 && a->name[5] != b->name[5])
    return static_cast<unsigned char>(a->name[5]) > static_cast<unsigned char>(b->name[5]) ? -1 : 1;
  if (a->se && b->se && a->length > 0) return std::memcmp(a->se, b->se, static_cast<size_t>(a->length));
  return 0;
}

int cesele_pdb(const void* pa, const void* pb) {
  const S_VASE* a = *static_cast<S_VASE* const*>(pa);
  const S_VASE* b = *static_cast<S_VASE* const*>(pb);
  if (int d = pdbNameOrder(a, b)) return d;
  return alignnumsort::sign(static_cast<const char*>(pa) - static_cast<const char*>(pb));
}
