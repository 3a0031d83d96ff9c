// Per-atom scratch of one MMFF94 typing call, shared by the ring pass and
// the element rules: the ring pretype of each atom, and the small atom
// helpers both read (element letters, real neighbours, bond codes).
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_MMFFSCRATCH_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_MMFFSCRATCH_H

#include <cstdint>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"

namespace mmffscratch {

// The atoms of an object in chain order, with an open-addressed table from
// atom address to position.
struct AtomIndex {
  std::vector<S_AT*> atoms;
  std::vector<int> table;  // position + 1, 0 empty
  unsigned bits = 0;
  unsigned slotOf(const S_AT* a) const {
    return static_cast<unsigned>((reinterpret_cast<uintptr_t>(a) >> 4) * 2654435761u) >> (32 - bits);
  }
  int find(const S_AT* a) const {
    if (table.empty()) return -1;
    for (unsigned h = slotOf(a), m = (1u << bits) - 1;; h = (h + 1) & m) {
      int p = table[h];
      if (!p) return -1;
      if (atoms[size_t(p - 1)] == a) return p - 1;
    }
  }
  void build(S_OB* ob) {
    atoms.clear();
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next)
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) atoms.push_back(a);
    bits = 4;
    while ((1u << bits) < 2 * atoms.size() + 2) bits++;
    table.assign(size_t(1) << bits, 0);
    const unsigned m = (1u << bits) - 1;
    for (size_t i = 0; i < atoms.size(); i++) {
      unsigned h = slotOf(atoms[i]);
      while (table[h]) h = (h + 1) & m;
      table[h] = static_cast<int>(i) + 1;
    }
  }
};

// The pretype of an atom during setMMFFtypes: 0 nothing known, 10..13 a
// non-aromatic ring of size 6..3, 21/22 an aromatic ring of size 5/6, -t
// the type t decided. Outside a typing call every atom reads 0 and a set
// is dropped.
int pretype(const S_AT* a);
void setPretype(S_AT* a, int value);

// Codes 0, 1 and 10 count as single.
inline bool isSingle(unsigned code) { return code == 0 || code == 1 || code == 10; }
inline unsigned codeAt(const S_AT* a, int k) { return k < 8 ? (a->bondCodes >> (4 * k)) & 15u : 0u; }
// Code of a's bond to b; 0 when they are not bonded.
inline unsigned codeTo(const S_AT* a, const S_AT* b) {
  for (int k = 0; a->nb && a->nb[k]; k++)
    if (a->nb[k] == b) return codeAt(a, k);
  return 0;
}
inline bool isReal(const S_AT* b) { return !isVirtual(b) && (b->selMask & 1u); }
inline bool isH(const S_AT* a) { return a->name[0] == 'h'; }
inline int nReal(const S_AT* a) {
  int n = 0;
  for (int k = 0; a->nb && a->nb[k]; k++) n += isReal(a->nb[k]);
  return n;
}
inline int typeOf(const S_AT* a) { return a && a->code ? a->code->mmffType : 0; }
inline bool named(const S_AT* a, char c0, char c1) { return a->name[0] == c0 && a->name[1] == c1; }

}  // namespace mmffscratch

#endif
