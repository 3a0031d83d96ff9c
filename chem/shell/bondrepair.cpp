// Bond orders and aromaticity of 3D molecules: the chemical of a
// molecule's atoms is handed to the chemical model (ambiguous bonds,
// automatic bond typing, aromatic rings and their Kekule form), and the
// bond types it settles on are written back to the 3D bonds, to every
// alternate location pairwise.
#include "chem/shell/bondrepair.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/shell/chemfromatoms.h"
#include "engine/objects/commands/bondtype.h"  // setBondType, mkDtBond, bondType
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"  // residueAtoms
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn

namespace bondrepair_cpp {

const uint32_t kWorkMark = 1u << 30;
// setBondType writes the code as given, 4 without the aromatic bit.
const int kPlainCode = 1024;
// mkDtBond deletes with this option.
const unsigned long long kDelete = 256;

template <class F>
void forMoleculeAtoms(S_ML* ml, F f) {
  for (S_RE* re = ml->firstRes; re; re = re->next)
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) f(a);
}

int residueKind(const S_RE* re) { return re && re->rety ? re->rety->classIndex : -1; }

// The atoms of the automatically bonded residues, with the atoms that
// join them to their standard neighbours, get the work mark.
void markResidues(S_ML* ml) {
  forMoleculeAtoms(ml, [](S_AT* a) {
    if (a->re->marks >= 16) a->selMask |= kWorkMark;
    else a->selMask &= ~kWorkMark;
  });
  forMoleculeAtoms(ml, [](S_AT* a) {
    const int kind = residueKind(a->re);
    if (kind == 2 && (a->selMask & kWorkMark) && a->name[0] == 'p') {
      for (int k = 0; a->nb && a->nb[k]; k++) {
        S_AT* b = a->nb[k];
        if (b->selMask & kWorkMark) continue;
        b->selMask |= kWorkMark;
        b->name[0] = 'o';
        for (int m = 0; b->nb && b->nb[m]; m++) b->nb[m]->selMask |= kWorkMark;
      }
    } else if (kind == 0 && !std::strcmp(a->name, "c")) {
      for (int k = 0; a->nb && a->nb[k]; k++) a->nb[k]->selMask |= kWorkMark;
    }
  });
}

// The mark reached no further than the neighbours of the molecule's atoms.
void clearMarks(S_ML* ml) {
  forMoleculeAtoms(ml, [](S_AT* a) {
    a->selMask &= ~kWorkMark;
    for (int k = 0; a->nb && a->nb[k]; k++) a->nb[k]->selMask &= ~kWorkMark;
  });
}

// The chemical's atom i is the list's atom i when hydrogens are kept.
S_AT* atomAt(const S_ATLI& atoms, int i) { return i >= 0 && i < static_cast<int>(atoms.size()) ? atoms[i] : nullptr; }

// Whether three atoms of the molecule are bonded to one another. The
// chemical of the molecule's atoms holds a bond where either atom lists
// the other as a neighbour, and no other: without such a triangle it has
// no three-membered ring, and so no ambiguous bond.
bool anyTriangle(S_ML* ml) {
  std::unordered_map<const S_AT*, int> index;
  std::vector<S_AT*> atoms;
  forMoleculeAtoms(ml, [&](S_AT* a) {
    index.emplace(a, static_cast<int>(atoms.size()));
    atoms.push_back(a);
  });
  std::vector<std::vector<int>> linked(atoms.size());
  for (size_t i = 0; i < atoms.size(); i++)
    for (int k = 0; atoms[i]->nb && atoms[i]->nb[k]; k++) {
      auto it = index.find(atoms[i]->nb[k]);
      if (it == index.end() || it->second == static_cast<int>(i)) continue;
      linked[i].push_back(it->second);
      linked[static_cast<size_t>(it->second)].push_back(static_cast<int>(i));
    }
  for (std::vector<int>& l : linked) {
    std::sort(l.begin(), l.end());
    l.erase(std::unique(l.begin(), l.end()), l.end());
  }
  for (const std::vector<int>& l : linked)
    for (size_t j = 0; j < l.size(); j++)
      for (size_t k = j + 1; k < l.size(); k++) {
        const std::vector<int>& m = linked[static_cast<size_t>(l[j])];
        if (std::binary_search(m.begin(), m.end(), l[k])) return true;
      }
  return false;
}

int deleteAmbiguous(S_ML* ml, uint32_t mask, bool* changed) {
  if (!anyTriangle(ml)) return 0;
  S_ATLI atoms;
  Chemical c = chemical_from_as_li(mask, nullptr, ml, nullptr, false, HM_KEEP, &atoms, CF_ALTLOC | CF_KEEP3D, nullptr,
                                   nullptr);
  GVector<S_BO*> ambiguous = c->findAmbiguousBonds();
  for (int k = 0; k < ambiguous.size(); k++) {
    S_AT* a = atomAt(atoms, ambiguous[k]->atomA);
    S_AT* b = atomAt(atoms, ambiguous[k]->atomB);
    if (!a || !b || !isBond(a, b)) continue;
    mkDtBond(a, b, 0, nullptr, kDelete);
    *changed = true;
  }
  return ambiguous.size();
}

bool setCode(S_AT* a, S_AT* b, int type) {
  if (!a || !b || !isBond(a, b)) return false;
  const int k = bondIndex(a, b);
  if (k >= 0 && k < BOND_CODES && static_cast<int>(bondNibble(a->bondCodes, k)) == type) return false;
  setBondType(type, a, b, kPlainCode);
  return true;
}

// The copies of an atom at other locations; the atom itself when it has
// none (a bond from a single atom to one with copies reaches each copy).
std::vector<S_AT*> copiesOf(const S_ALTMAP& alternates, S_AT* a, bool* any) {
  auto it = alternates.find(altName(a));
  *any = it != alternates.end();
  return *any ? it->second : std::vector<S_AT*>{a};
}

bool typeAlternates(const S_ALTMAP& alternates, S_AT* a, S_AT* b, int type) {
  bool hasA = false, hasB = false, changed = false;
  const std::vector<S_AT*> ca = copiesOf(alternates, a, &hasA), cb = copiesOf(alternates, b, &hasB);
  if (!hasA && !hasB) return false;
  for (S_AT* p : ca)
    for (S_AT* q : cb)
      if (!hasA || !hasB || p->altLoc == q->altLoc) changed |= setCode(p, q, type);
  return changed;
}

bool assignTypes(S_ML* ml, uint32_t mask) {
  S_ATLI atoms;
  S_ALTMAP alternates;
  Chemical c = chemical_from_as_li(mask, nullptr, ml, nullptr, false, HM_KEEP, &atoms, CF_KEEP3D, nullptr, &alternates);
  if (!c->setBondTypeAuto()) return false;
  bool changed = false;
  for (int k = 0; k < c->nBonds(); k++) {
    const S_BO& bo = c->bond(k);
    S_AT* a = atomAt(atoms, bo.atomA);
    S_AT* b = atomAt(atoms, bo.atomB);
    if (!a || !b || bo.type < BT_SINGLE || bo.type > BT_AROMATIC) continue;
    changed |= setCode(a, b, bo.type);
    if (!alternates.empty()) changed |= typeAlternates(alternates, a, b, bo.type);
  }
  return changed;
}

// Aromatic rings of the chemical in Kekule form; every aromatic single
// and double bond written back as 5 and 6. The aromatic ring count.
int writeKekule(ChemicalData* c, const S_ATLI& atoms) {
  if (c->nAtoms() == 0) return 0;
  S_BO** bomt = c->calc_bomt();
  int count = 0;
  c->findAromaticRings(count, bomt);
  if (count > 0) c->aromatic2Kekule(bomt);
  c->calcConnectivity(0);
  std::free(bomt);
  for (int k = 0; k < c->nBonds(); k++) {
    const S_BO& bo = c->bond(k);
    if (!(bo.flags & BO_AROMATIC) || (bo.type != BT_SINGLE && bo.type != BT_DOUBLE)) continue;
    setCode(atomAt(atoms, bo.atomA), atomAt(atoms, bo.atomB), bo.type + 4);
  }
  return c->nAroRings5 + c->nAroRings6 + c->nAroRingsOther;
}

}  // namespace bondrepair_cpp

using namespace bondrepair_cpp;

int chemical_fixBonds(S_ML* ml, uint32_t mask, unsigned long long flags) {
  if (!ml || !ml->ob) return 0;
  uint32_t use = mask;
  if (flags & FB_RESIDUES) {
    markResidues(ml);
    use = kWorkMark;
  }
  bool changed = false;
  int found = 0;
  if (flags & FB_AMBIGUOUS) found = deleteAmbiguous(ml, use, &changed);
  if (flags & FB_TYPES) changed |= assignTypes(ml, use);
  if (flags & FB_RESIDUES) clearMarks(ml);
  if (changed) ml->flags |= ML_BONDS_FIXED;
  return found;
}

void chemical_arom2keckule(S_ML* ml) {
  if (!ml || !ml->ob) return;
  S_ATLI atoms;
  KivString message;
  Chemical c = chemical_from_as_li(1u, nullptr, ml, nullptr, false, HM_KEEP, &atoms, CF_KEEP3D, &message, nullptr);
  if (settingOn("l_warn") && !message.isEmpty()) wrou(" Warning> %s\n", message.c_str());
  if (c->rings.size() == 0) return;
  writeKekule(c.data(), atoms);
}

int chemical_aroma_plus(S_ML* ml) {
  if (!ml || !ml->ob) return 0;
  S_ATLI atoms;
  Chemical c = chemical_from_as_li(1u, nullptr, ml, nullptr, false, HM_KEEP, &atoms, CF_KEEP3D, nullptr, nullptr);
  return writeKekule(c.data(), atoms);
}
