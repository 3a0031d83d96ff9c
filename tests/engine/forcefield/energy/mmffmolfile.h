// A molfile (V3000) of a built object for the comparison peer, with bond
// orders and charges taken from the atoms' MMFF94 types: a built object
// keeps few bond orders and shares charges over groups (half an electron
// on each carboxylate oxygen), while the peer needs one Kekule form.
// Covers what built peptides hold: carbonyls and amides (3=7),
// carboxylates (41 with two 32, one double, one -1), guanidinium (57 with
// 56, one double +1), ammonium (34, +1), aromatic rings (bond order 4
// between aromatic types of one ring system).
#ifndef VKB_TESTS_ENGINE_FORCEFIELD_ENERGY_MMFFMOLFILE_H
#define VKB_TESTS_ENGINE_FORCEFIELD_ENERGY_MMFFMOLFILE_H

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/objects/build/interlists.h"  // mmffTypeOf, mmffProp
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom, isVirtual

namespace mmffmolfile {

// The element of an atom name: a capitalised two-letter element, else the
// first letter.
inline std::string elementOf(const S_AT* a) {
  std::string e(1, static_cast<char>(std::toupper(static_cast<unsigned char>(a->name[0]))));
  if (std::isupper(static_cast<unsigned char>(a->name[0])) && std::islower(static_cast<unsigned char>(a->name[1])))
    e += a->name[1];
  return e;
}

inline std::string molBlock(S_OB* ob) {
  std::vector<S_AT*> atoms;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if ((a->selMask & 1u) && !isVirtual(a) && a->vk) a->vk->scratchIndex = static_cast<intptr_t>(atoms.size()), atoms.push_back(a);
  auto indexOf = [&](const S_AT* b) -> long {
    if (!b || !b->vk || isVirtual(b)) return -1;
    const size_t j = static_cast<size_t>(b->vk->scratchIndex);
    return j < atoms.size() && atoms[j] == b ? static_cast<long>(j) : -1;
  };
  struct Bond {
    size_t i, j;
    int order;
  };
  std::vector<Bond> bonds;
  std::vector<int> charge(atoms.size(), 0);
  std::vector<bool> centreUsed(atoms.size(), false);
  for (size_t i = 0; i < atoms.size(); ++i) {
    const int ti = mmffTypeOf(atoms[i]);
    if (ti == 34) charge[i] = 1;
    for (int k = 0; atoms[i]->nb && atoms[i]->nb[k]; ++k) {
      const long jl = indexOf(atoms[i]->nb[k]);
      if (jl <= static_cast<long>(i)) continue;
      const size_t j = static_cast<size_t>(jl);
      const int tj = mmffTypeOf(atoms[j]);
      int order = 1;
      auto pair = [&](int a, int b) { return (ti == a && tj == b) || (ti == b && tj == a); };
      const size_t centre = ti == 41 || ti == 57 ? i : j, other = centre == i ? j : i;
      if (pair(3, 7)) {
        order = 2;
      } else if (pair(41, 32) || pair(57, 56)) {
        // The first oxygen or nitrogen of the group takes the double bond
        // and, for guanidinium, the charge; the carboxylate's other oxygens
        // are single with -1.
        if (!centreUsed[centre]) {
          centreUsed[centre] = true;
          order = 2;
          if (pair(57, 56)) charge[other] = 1;
        } else if (pair(41, 32)) {
          charge[other] = -1;
        }
      } else if ((mmffProp(ti) & MM_AROM) && (mmffProp(tj) & MM_AROM)) {
        order = 4;
      }
      bonds.push_back({i, j, order});
    }
  }
  char line[160];
  std::string s = "pep\n  engine\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\n";
  s += "M  V30 COUNTS " + std::to_string(atoms.size()) + " " + std::to_string(bonds.size()) + " 0 0 0\n";
  s += "M  V30 BEGIN ATOM\n";
  for (size_t i = 0; i < atoms.size(); ++i) {
    const S_AT* a = atoms[i];
    std::snprintf(line, sizeof line, "M  V30 %zu %s %.5f %.5f %.5f 0", i + 1, elementOf(a).c_str(), a->x, a->y, a->z);
    s += line;
    if (charge[i]) s += " CHG=" + std::to_string(charge[i]);
    s += "\n";
  }
  s += "M  V30 END ATOM\nM  V30 BEGIN BOND\n";
  for (size_t k = 0; k < bonds.size(); ++k) {
    std::snprintf(line, sizeof line, "M  V30 %zu %d %zu %zu\n", k + 1, bonds[k].order, bonds[k].i + 1, bonds[k].j + 1);
    s += line;
  }
  return s + "M  V30 END BOND\nM  V30 END CTAB\nM  END\n";
}

}  // namespace mmffmolfile

#endif
