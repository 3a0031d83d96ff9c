// The least chemical equivalence classes of a molecule's atoms: the atoms
// made a chemical (chemical_from_atli) and ranked by the chemistry's rank
// engine with no flags, so that ties stay: equal ranks are equivalent atoms.
#include "engine/objects/commands/objsymmetry_services.h"

#include <cstdint>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/shell/chemfromatoms.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom, isVirtual

int chemical_set_classes(unsigned mask, S_ML* ml) {
  if (!ml || !ml->ob) return 0;
  std::vector<S_AT*> atoms;
  for (S_AT* a = obFirstAtom(ml->ob); a; a = a->next)
    if (a->re && a->re->ml == ml && a->vk && !isVirtual(a) && (a->selMask & mask)) atoms.push_back(a);
  Chemical c = chemical_from_atli(atoms, mask, nullptr, false, HM_KEEP, CF_NOSORT, nullptr);
  if (c->nAtoms() == 0) return 0;
  c->assignCIP(0, nullptr, 0);
  int classes = 0;
  for (size_t i = 0; i < atoms.size(); i++) {
    // The class is kept in 16 bits.
    const uint32_t r = c->atom(static_cast<int>(i)).cipRank;
    const int k = static_cast<int>(r > 0xffff ? 0xffff : r);
    atoms[i]->vk->scratchIndex = k;
    if (k > classes) classes = k;
  }
  return classes;
}
