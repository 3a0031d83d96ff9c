// Ring membership of engine atoms through a chemical made on the fly (see
// atomrings.h). The rings are the chemical model's perceived ring list;
// nothing here searches rings of its own. The steps here are linear in the
// molecule or the list: atoms are found by pointer in hash maps, never by
// scanning.
#include "chem/shell/atomrings.h"

#include <algorithm>      // for std::stable_sort
#include <cstdint>
#include <unordered_map>  // atoms by pointer
#include <unordered_set>
#include <utility>

#include "base/values/gvector.h"
#include "base/values/kivbitset.h"
#include "chem/model/chemdata.h"
#include "chem/shell/chemfromatoms.h"        // chemical_from_atli
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"   // obFirstAtom, residueAtoms, slotBit
#include "engine/shell/interp/vkshell.h"     // sh

namespace atomrings_cpp {

// A chemical numbers its atoms in 16 bits: atoms beyond stay out of it.
const size_t kMaxChemicalAtoms = 65535;
const uint32_t kPresent = 1;  // slot 0 holds every present atom

// The 3D chemical of the atoms, and for each chemical atom the index of its
// engine atom in the list (map). The conversion keeps the list order; the
// rings need no chirality, whose ranks cost more than linear time.
Chemical chemicalOf(const std::vector<S_AT*>& atoms, std::vector<int>* map) {
  const std::vector<S_AT*> taken =
      atoms.size() <= kMaxChemicalAtoms ? atoms : std::vector<S_AT*>(atoms.begin(), atoms.begin() + kMaxChemicalAtoms);
  return chemical_from_atli(taken, 1u, map, false, HM_KEEP, CF_KEEP3D | CF_NOSORT | CF_NOCHIRALITY, nullptr);
}

S_ML* moleculeOf(const S_AT* a) { return a && a->re ? a->re->ml : nullptr; }

// The molecule's atoms present in slot 0, residue by residue in chain order.
std::vector<S_AT*> presentAtoms(const S_ML* ml) {
  std::vector<S_AT*> atoms;
  for (S_RE* re = ml->firstRes; re && re->ml == ml; re = re->next)
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
      if (a->selMask & kPresent) atoms.push_back(a);
  return atoms;
}

// The first chemical atom of each engine atom of the list.
std::unordered_map<const S_AT*, int> firstIndex(const std::vector<S_AT*>& atoms, const std::vector<int>& map) {
  std::unordered_map<const S_AT*, int> index;
  index.reserve(map.size());
  for (size_t i = 0; i < map.size(); i++)
    if (map[i] >= 0 && static_cast<size_t>(map[i]) < atoms.size())
      index.emplace(atoms[static_cast<size_t>(map[i])], static_cast<int>(i));
  return index;
}

// The place of every listed atom: its object's number in the high word and
// its place in the atom chain in the low one. Atoms of one residue (the
// ring circles ask residue by residue) are placed by a walk of that
// residue; others by a walk of each of their objects.
std::unordered_map<const S_AT*, long long> places(const GVector<S_AT*>& atoms) {
  std::unordered_map<const S_AT*, long long> place;
  std::unordered_set<const S_AT*> wanted;
  for (const S_AT* a : atoms) wanted.insert(a);
  auto number = [](const S_RE* re) -> long long {
    const S_OB* ob = re && re->ml ? re->ml->ob : nullptr;
    return ob ? static_cast<long long>(ob->number) << 32 : 0;
  };
  const S_RE* re = atoms[0]->re;
  bool oneResidue = re != nullptr;
  for (const S_AT* a : atoms) oneResidue = oneResidue && a->re == re;
  if (oneResidue) {
    long long k = number(re);
    for (const S_AT* a = residueAtoms(re); a && a->re == re; a = a->next, k++)
      if (wanted.count(a)) place.emplace(a, k);
  } else {
    std::unordered_set<const S_OB*> walked;
    for (const S_AT* a : atoms) {
      const S_OB* ob = a->re && a->re->ml ? a->re->ml->ob : nullptr;
      if (!ob || !walked.insert(ob).second) continue;
      long long k = number(a->re);
      for (const S_AT* b = obFirstAtom(ob); b; b = b->next, k++)
        if (wanted.count(b)) place.emplace(b, k);
    }
  }
  // Atoms found in no chain go last, in list order.
  for (const S_AT* a : atoms) place.emplace(a, INT64_MAX);
  return place;
}

}  // namespace atomrings_cpp

using namespace atomrings_cpp;

bool atomsAreInTheSameRing(const std::vector<S_AT*>& atoms) {
  if (atoms.empty()) return false;
  S_ML* ml = moleculeOf(atoms[0]);
  if (!ml) return false;
  for (const S_AT* a : atoms)
    if (!a || moleculeOf(a) != ml) return false;
  std::vector<S_AT*> molecule = presentAtoms(ml);
  std::vector<int> map;
  Chemical c = chemicalOf(molecule, &map);
  if (c.isNull()) return false;
  const ChemicalData* d = c.data();
  const std::unordered_map<const S_AT*, int> index = firstIndex(molecule, map);
  KivBitSet common;
  std::unordered_set<int> seen;
  for (const S_AT* a : atoms) {
    auto it = index.find(a);
    if (it == index.end()) return false;
    // A repeated atom would intersect with the same ring set again.
    if (!seen.insert(it->second).second) continue;
    KivBitSet rings = d->atomRingMask(&d->atom(it->second));
    if (rings.isNull()) return false;
    if (seen.size() == 1) common = rings;
    else common &= rings;
    if (common.isEmptySet()) return false;
  }
  return common.weight() == 1;
}

bool atomsAreInTheSameRing(int slot) {
  if (!sh || slot < 0 || slot >= VK_SLOTS) return false;
  const uint32_t bit = slotBit(slot);
  std::vector<S_AT*> atoms;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->selMask & bit) atoms.push_back(a);
  }
  return atomsAreInTheSameRing(atoms);
}

bool atomsAreInTheSameRing(S_AT* a, S_AT* b, S_AT* c) { return atomsAreInTheSameRing(std::vector<S_AT*>{a, b, c}); }

GVector<GVector<S_AT*>> chemical_get_ring_atoms(GVector<S_AT*>& atoms) {
  GVector<GVector<S_AT*>> rings;
  if (atoms.size() == 0) return rings;
  std::vector<S_AT*> list(atoms.begin(), atoms.end());
  if (list.size() > 1) {
    const std::unordered_map<const S_AT*, long long> place = places(atoms);
    std::stable_sort(list.begin(), list.end(),
                     [&](const S_AT* a, const S_AT* b) { return place.at(a) < place.at(b); });
    S_AT** sorted = atoms.refData();
    for (size_t i = 0; i < list.size(); i++) sorted[i] = list[i];
  }
  std::vector<int> map;
  Chemical c = chemicalOf(list, &map);
  if (c.isNull()) return rings;
  const ChemicalData* d = c.data();
  for (const GVector<uint16_t>& ring : d->rings) {
    GVector<S_AT*> members;
    for (uint16_t k : ring)
      if (k < map.size() && map[k] >= 0 && static_cast<size_t>(map[k]) < list.size()) members.append(list[map[k]]);
    rings.append(members);
  }
  return rings;
}
