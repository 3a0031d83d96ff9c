// Pair-distance sets made in code for the command tests: an object of
// four one-atom residues and sets of pairs between its atoms, stored in
// user parray variables.
#ifndef VKB_TESTS_ENGINE_SHELL_VARS_PAIRSETS_H
#define VKB_TESTS_ENGINE_SHELL_VARS_PAIRSETS_H

#include <utility>
#include <vector>

#include "engine/objects/model/pairdist.h"
#include "tables/shell/pitem.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/shell/vars/exprvalues.h"

namespace pairsets {

// Object pp: residues 1 to 4 with one atom ca each, at chain positions 0-3.
inline S_OB* object() {
  using seltree::Res;
  return seltree::addObject("pp", 1, {seltree::Mol{"m", {Res{"ala", 1, {"ca"}}, Res{"ala", 2, {"ca"}},
                                                         Res{"ala", 3, {"ca"}}, Res{"ala", 4, {"ca"}}}}});
}

// A set of the kind in a new variable, one pair per (position, position)
// of the object; flags[i] are given to pair i.
inline VekPairDist* set(const char* name, S_OB* ob, AdistType kind, std::vector<std::pair<int, int>> members,
                        std::vector<unsigned> flags = {}) {
  auto* s = static_cast<VekPairDist*>(pitem_make_default(PT_LABEL3D));
  s->type = kind;
  const int slot = s->qAddObject(ob);
  for (size_t i = 0; i < members.size(); i++) {
    AtomDescr a, b;
    a.obIndex = b.obIndex = slot;
    a.atomIndex = members[i].first;
    b.atomIndex = members[i].second;
    AtomPair p(a, b, Vek2DLabel(), s->defaultGfMask());
    if (i < flags.size()) p.flags = flags[i];
    s->qAddPair(p);
  }
  exprvalues::parray(name, PT_LABEL3D, {s});
  return s;
}

// The pairs of the set as "first-second" positions, space separated.
inline std::string pairs(const VekPairDist* s) {
  std::string out;
  for (const AtomPair& p : s->pairs)
    out += (out.empty() ? "" : " ") + std::to_string(p.atoms[0].atomIndex) + "-" + std::to_string(p.atoms[1].atomIndex);
  return out;
}

}  // namespace pairsets

#endif
