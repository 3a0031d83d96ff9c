// Least form of the chemical of marked atoms (weak: it stands in until the
// chemistry in the shell lands), built from the object's molecules and
// bond lists.
#include "graphics/render/chemshell_services.h"

#include <unordered_map>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"            // isVirtual

__attribute__((weak)) bool chemical_from_as_li(uint32_t mask, S_OB* object, S_ML* molecule,
                                               S_CHEM_BONDS* chemical) {
  chemical->atoms.clear();
  chemical->bonds.clear();
  if (!object) return false;
  std::unordered_map<const S_AT*, int> index;
  for (S_ML* ml = object->firstMol; ml; ml = ml->next) {
    if ((molecule && ml != molecule) || !(ml->selMask & mask)) continue;
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
        if (isVirtual(a)) continue;
        index[a] = static_cast<int>(chemical->atoms.size());
        chemical->atoms.push_back(a);
      }
  }
  // Each bond is listed on both of its atoms: it is taken from the first.
  for (size_t i = 0; i < chemical->atoms.size(); i++) {
    const S_AT* a = chemical->atoms[i];
    for (S_AT** b = a->nb; b && *b; b++) {
      auto j = index.find(*b);
      if (j != index.end() && j->second > static_cast<int>(i))
        chemical->bonds.emplace_back(static_cast<int>(i), j->second);
    }
  }
  return !chemical->atoms.empty();
}
