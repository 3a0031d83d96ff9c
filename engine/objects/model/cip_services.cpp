// Priority ranks of a molecule's atoms by atomic number over two spheres.
#include "engine/objects/model/cip_services.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <vector>

#include "engine/forcefield/energy/elements.h"  // fnMendel, fnMendel_old
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // residueAtoms, isVirtual

namespace cip_services {

// The atomic number of an atom: its code's element symbol ("C", "Cl"),
// else the engine's name convention; 0 when neither says.
int atomicNumber(const S_AT* a) {
  if (a->code && a->code->element[0]) {
    char symbol[4] = {a->code->element[0], a->code->element[1], a->code->element[2], 0};
    if (!symbol[1]) symbol[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(symbol[0])));
    const int z = fnMendel_old(symbol);
    if (z >= 0) return z == 0 ? 1 : z;  // deuterium ranks as hydrogen
  }
  const int z = fnMendel(a->name);
  return z > 0 ? z : 0;
}

// An atom's key: its own number, then the sorted numbers of its first
// sphere, then of its second (the atom itself not counted again).
struct Key {
  S_AT* atom;
  std::vector<int> spheres[3];
};

bool real(const S_AT* a) { return a && !isVirtual(a); }

Key keyOf(S_AT* a) {
  Key k;
  k.atom = a;
  k.spheres[0].push_back(atomicNumber(a));
  for (S_AT** n = a->nb; n && *n; n++) {
    if (!real(*n)) continue;
    k.spheres[1].push_back(atomicNumber(*n));
    for (S_AT** m = (*n)->nb; m && *m; m++)
      if (*m != a && real(*m)) k.spheres[2].push_back(atomicNumber(*m));
  }
  for (int s = 1; s < 3; s++) std::sort(k.spheres[s].begin(), k.spheres[s].end(), std::greater<int>());
  return k;
}

// Sphere by sphere, the larger number first met wins; a sphere that runs
// out first is the lower one.
bool lower(const Key& a, const Key& b) {
  for (int s = 0; s < 3; s++)
    if (a.spheres[s] != b.spheres[s]) return a.spheres[s] < b.spheres[s];
  return false;
}

bool same(const Key& a, const Key& b) { return !lower(a, b) && !lower(b, a); }

}  // namespace cip_services

void assignPriorities(S_ML* molecule, int) {
  using cip_services::Key;
  if (!molecule) return;
  std::vector<Key> keys;
  for (S_RE* re = molecule->firstRes; re; re = re->next)
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
      a->uVal = 0;
      if (cip_services::real(a)) keys.push_back(cip_services::keyOf(a));
    }
  std::stable_sort(keys.begin(), keys.end(), cip_services::lower);
  int rank = 0;
  for (size_t i = 0; i < keys.size(); i++) {
    if (i == 0 || !cip_services::same(keys[i - 1], keys[i])) rank++;
    keys[i].atom->uVal = static_cast<float>(rank);
  }
}
