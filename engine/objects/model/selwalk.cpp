// Walks over the marked nodes of a selection slot in tree order and the
// counts by level. Atoms are reached through the object's atom chain or a
// residue's run in it, never by search.
#include <cstdint>

#include "chem/shell/ligand.h"  // isLigandMol
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selection_services.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace selwalk {

// Null when a link of the chain from atom to residue to molecule is missing.
S_OB* objectOf(const S_AT* atom) { return atom->re && atom->re->ml ? atom->re->ml->ob : nullptr; }

// The first atom marked in bit from atom on, within one object's chain.
S_AT* markedFrom(S_AT* atom, uint32_t bit) {
  // The atom passed in is itself a candidate, so a caller continuing a walk must pass prev->next.
  // A null start simply gives null.
  while (atom && !(atom->selMask & bit)) {
    prefetchAhead(atom);
    atom = atom->next;
  }
  return atom;
}

// The first marked residue from residue on within marked ancestors,
// continuing through molecules and objects.
S_RE* markedResidueFrom(S_OB* ob, S_ML* ml, S_RE* re, uint32_t bit) {
  // The three pointers form a resume position: re may be null, which means the rest of ml is used
  // up and the search goes on with the next molecule. Whenever ml or ob advances, the lower
  // pointers must be reset to its first children, otherwise the scan would continue from stale
  // nodes.
  while (ob) {
    if (ob->selMask & bit) {
      while (ml) {
        if (ml->selMask & bit)
          for (; re; re = re->next)
            if (re->selMask & bit) return re;
        ml = ml->next;
        re = ml ? ml->firstRes : nullptr;
      }
    }
    ob = ob->next;
    ml = ob ? ob->firstMol : nullptr;
    re = ml ? ml->firstRes : nullptr;
  }
  return nullptr;
}

int countAtomsOfResidue(const S_RE* re) {
  int n = 0;
  // The atom chain runs on into the next residue, so the run ends where a->re changes, not only at
  // null.
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) n++;
  return n;
}

int countAtomsOfMolecule(const S_ML* ml) {
  int n = 0;
  for (S_RE* re = ml->firstRes; re; re = re->next) n += countAtomsOfResidue(re);
  return n;
}

bool ligandSettingEmpty() {
  int type = 0;
  const S_VAST* s = static_cast<const S_VAST*>(fnimnaValue("LIGAND.selection", &type));
  // A value that is missing, not of string type, or a string of length zero counts as empty.
  return type != WD_STRING || !s || !s->vu || !s->vu[0];
}

}  // namespace selwalk

using namespace selwalk;

S_AT* obFirstAtom(const S_OB* object) {
  // Accepts null, which lets walks pass the null that follows the last object. The atom returned
  // is not checked to belong to the first residue; use residueAtoms where that matters.
  if (!object || !object->firstMol || !object->firstMol->firstRes) return nullptr;
  return object->firstMol->firstRes->firstAtom;
}

bool isSequenceResidue(const S_RE* residue) {
  // A residue without a type entry is judged by RETY_UNKNOWN_CLASS instead of being dereferenced.
  int klass = residue->rety ? residue->rety->classIndex : RETY_UNKNOWN_CLASS;
  return klass == 0 || klass == 2;
}

bool isVirtual(const S_AT* atom) {
  // Codes are pointers into one table, so the virtual range is a pointer comparison with both ends
  // included. An atom without a code, or a shell without a range, gives false.
  return atom->code && sh->firstVirtualCode && atom->code >= sh->firstVirtualCode &&
         atom->code <= sh->lastVirtualCode;
}

int atomCode(const S_AT* atom) {
  // The -1 lets callers compare without a separate check: it fails the "50 up" test of n_reat and
  // equals no table index.
  if (!atom->code || !sh->atomCodes) return -1;
  return static_cast<int>(atom->code - sh->atomCodes);
}

// ---- walks

S_AT* fnNextAtom(S_AT* prev, int slot) {
  // The position is derived from prev alone, so the walk keeps no state and prev need not still be
  // marked. The rest of prev's object is searched without testing that object's bit; only the
  // following objects are tested. If prev has lost its links to an object, the walk ends after its
  // chain.
  uint32_t bit = slotBit(slot);
  S_OB* ob;
  if (prev) {
    if (S_AT* a = markedFrom(prev->next, bit)) return a;
    ob = objectOf(prev);
    ob = ob ? ob->next : nullptr;
  } else {
    ob = sh->firstObject;
  }
  for (; ob; ob = ob->next)
    if (ob->selMask & bit)
      if (S_AT* a = markedFrom(obFirstAtom(ob), bit)) return a;
  return nullptr;
}

S_ML* fnFirstMol(int slot) {
  // Found through the first marked atom, so a molecule that is marked but holds no marked atom is
  // passed over, and the molecule's own bit is not read.
  S_AT* a = fnNextAtom(nullptr, slot);
  return a && a->re ? a->re->ml : nullptr;
}

S_OB* fnFirstOb(int slot) {
  S_AT* a = fnNextAtom(nullptr, slot);
  return a ? objectOf(a) : nullptr;
}

S_RE* fnNextRes(S_RE* prev, int slot) {
  uint32_t bit = slotBit(slot);
  if (!prev) {
    S_OB* ob = sh->firstObject;
    S_ML* ml = ob ? ob->firstMol : nullptr;
    return markedResidueFrom(ob, ml, ml ? ml->firstRes : nullptr, bit);
  }
  // Passing prev->next with prev's own molecule and object resumes just behind prev. When prev was
  // the last residue this is null, and the helper moves to the next molecule.
  S_ML* ml = prev->ml;
  if (!ml) return nullptr;
  return markedResidueFrom(ml->ob, ml, prev->next, bit);
}

S_AT* singleAtom(int slot) {
  uint32_t bit = slotBit(slot);
  S_AT* found = nullptr;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (!(re->selMask & bit)) continue;
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
          if (!(a->selMask & bit)) continue;
          // A second mark settles the answer, so the walk stops here instead of counting the rest.
          if (found) return nullptr;
          found = a;
        }
      }
    }
  }
  return found;
}

S_AT* fnNextAtla(S_AT* prev, unsigned bits) {
  S_OB* ob;
  S_AT* a;
  // Object bits play no part here: after prev's chain is used up, the next object is entered
  // whatever its marks.
  if (prev) {
    a = prev->next;
    ob = objectOf(prev);
  } else {
    ob = sh->firstObject;
    a = obFirstAtom(ob);
  }
  while (ob) {
    for (; a; a = a->next)
      if (a->dsw[0] & bits) return a;
    ob = ob->next;
    a = obFirstAtom(ob);
  }
  return nullptr;
}

S_RE* fnNextRela(S_RE* prev) {
  // Bit 16 of the residue's first display word is the one tested as the label.
  const uint32_t label = 1u << 16;
  S_OB* ob;
  S_ML* ml;
  S_RE* re;
  if (prev) {
    ml = prev->ml;
    ob = ml ? ml->ob : nullptr;
    re = prev->next;
  } else {
    ob = sh->firstObject;
    ml = ob ? ob->firstMol : nullptr;
    re = ml ? ml->firstRes : nullptr;
  }
  while (ob) {
    while (ml) {
      for (; re; re = re->next)
        if (re->dsw[0] & label) return re;
      ml = ml->next;
      re = ml ? ml->firstRes : nullptr;
    }
    ob = ob->next;
    ml = ob ? ob->firstMol : nullptr;
    re = ml ? ml->firstRes : nullptr;
  }
  return nullptr;
}

S_OB* fsslob(int slot) {
  uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->selMask & bit) return ob;
  return nullptr;
}

S_OB* fsobvasl(int vslot) {
  uint32_t bit = slotBit(vslot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    // The kind is tested before any atom is read, so marks in records of other kinds are ignored,
    // as in n_slva.
    if (ob->type != 0) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->vk && ((a->vk->tMask | a->vk->aMask | a->vk->bMask) & bit)) return ob;
  }
  return nullptr;
}

// ---- counts

int n_slat(int level, int slot) {
  if (level < LEVEL_OBJECT || level > LEVEL_ATOM) return 0;
  uint32_t bit = slotBit(slot);
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    if (level == LEVEL_OBJECT) {
      n++;
    } else if (level == LEVEL_ATOM) {
      // Molecule and residue bits are skipped for atoms, so a marked atom in an unmarked residue
      // of a marked object is counted, whereas singleAtom would pass it over.
      forChainAtoms(ob, [&n, bit](const S_AT* a) { n += (a->selMask & bit) != 0; });
    } else {
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
        if (!(ml->selMask & bit)) continue;
        if (level == LEVEL_MOLECULE) {
          n++;
          continue;
        }
        for (S_RE* re = ml->firstRes; re; re = re->next) n += (re->selMask & bit) != 0;
      }
    }
  }
  return n;
}

int n_atreml(const void* node, int nodeLevel, int countLevel) {
  // The -1 must be replaced before the range check, which would otherwise reject it.
  if (countLevel == -1) countLevel = LEVEL_ATOM;
  if (!node || nodeLevel < LEVEL_OBJECT || nodeLevel > LEVEL_ATOM || countLevel < LEVEL_OBJECT ||
      countLevel > LEVEL_ATOM)
    return 0;
  // This comes after the null check, so a null node gives 0 and not 1. For example, a molecule
  // node asked for residues is counted below, but asked for molecules or objects it gives 1.
  if (countLevel <= nodeLevel) return 1;
  int n = 0;
  if (nodeLevel == LEVEL_OBJECT) {
    // The node's type is known only from nodeLevel, so a level that does not match the pointer
    // would read the wrong structure.
    const S_OB* ob = static_cast<const S_OB*>(node);
    if (countLevel == LEVEL_ATOM) {
      for (S_AT* a = obFirstAtom(ob); a; a = a->next) n++;
      return n;
    }
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (countLevel == LEVEL_MOLECULE) {
        n++;
        continue;
      }
      for (S_RE* re = ml->firstRes; re; re = re->next) n++;
    }
    return n;
  }
  if (nodeLevel == LEVEL_MOLECULE) {
    const S_ML* ml = static_cast<const S_ML*>(node);
    if (countLevel == LEVEL_ATOM) return countAtomsOfMolecule(ml);
    for (S_RE* re = ml->firstRes; re; re = re->next) n++;
    return n;
  }
  // Only a residue node with an atom count gets here, since the other combinations have returned
  // already.
  return countAtomsOfResidue(static_cast<const S_RE*>(node));
}

int n_slat_up(int level, int slot) {
  uint32_t bit = slotBit(slot);
  int n = 0;
  if (level < LEVEL_OBJECT || level > LEVEL_ATOM) return 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (level == LEVEL_OBJECT) {
      n++;
      continue;
    }
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      // The level is tested before the molecule's bit because a molecule needs only a marked
      // parent. With 3 molecules in a marked object, one of them marked, level 2 gives 3, while
      // n_slat gives 1.
      if (level == LEVEL_MOLECULE) {
        n++;
        continue;
      }
      if (!(ml->selMask & bit)) continue;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (level == LEVEL_RESIDUE) n++;
        else if (re->selMask & bit) n += countAtomsOfResidue(re);
      }
    }
  }
  return n;
}

int n_neib(const S_AT* atom) {
  int n = 0;
  // The neighbour array ends with a null pointer; an atom without an array has 0 neighbours.
  for (S_AT** p = atom->nb; p && *p; p++) n += !isVirtual(*p);
  return n;
}

int n_reat(int slot) {
  uint32_t bit = slotBit(slot);
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if ((a->selMask & bit) && atomCode(a) >= 50) n++;
  }
  return n;
}

int n_dsat(unsigned bits) {
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) n += (a->dsw[0] & bits) != 0;
  return n;
}

int n_slva(int vslot) {
  uint32_t bit = slotBit(vslot);
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type != 0) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!a->vk) continue;
      // An atom adds 0 to 3, so the result can exceed the number of atoms.
      n += ((a->vk->tMask & bit) != 0) + ((a->vk->aMask & bit) != 0) + ((a->vk->bMask & bit) != 0);
    }
  }
  return n;
}

int n_slat_lig(int slot, unsigned flags) {
  // Checked first, so an empty setting costs no walk and no molecule is tested as a ligand.
  if (ligandSettingEmpty()) return 0;
  uint32_t bit = slotBit(slot);
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit) || !isLigandMol(ml)) continue;
      for (S_RE* re = ml->firstRes; re; re = re->next)
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
          if (!(a->selMask & bit)) continue;
          // The neighbours are counted whether marked or not: an atom bonded to one ordinary and
          // two virtual atoms passes, one bonded to two ordinary atoms does not.
          if ((flags & 0x2000000u) && n_neib(a) != 1) continue;
          n++;
        }
    }
  }
  return n;
}

int nDsSelObj() {
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) n += isDisplaySelected(ob) ? 1 : 0;
  return n;
}
