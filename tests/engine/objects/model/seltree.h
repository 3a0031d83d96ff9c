// Molecular objects built in code as the readers build them, entered in the
// shell chain, for the selection tests and benchmark: residues with names,
// numbers, insertion codes and residue types, atoms with names, codes and
// room for four bonds each. Needs a started shell; no test framework.
#ifndef VKB_TESTS_ENGINE_OBJECTS_MODEL_SELTREE_H
#define VKB_TESTS_ENGINE_OBJECTS_MODEL_SELTREE_H

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

namespace seltree {

// One residue: name, number, insertion code, type (class and one-letter
// code) and its atoms' names.
struct Res {
  const char* name;
  int number;
  std::vector<const char*> atoms;
  int klass = 0;
  char code = 'A';
  char ins = ' ';
};

struct Mol {
  const char* name;
  std::vector<Res> residues;
  char chain = ' ';
};

// Residue types shared by every tree of the process, one per class and
// code.
inline S_RETY* typeOf(int klass, char code) {
  static std::deque<S_RETY> types;
  for (S_RETY& t : types)
    if (t.classIndex == klass && t.code == code) return &t;
  types.push_back(S_RETY{});
  S_RETY& t = types.back();
  t.classIndex = klass;
  t.code = code;
  t.entry = -1;
  return &t;
}

enum { BOND_ROOM = 5 };  // four bonds and the null end

// Appends the object to the shell chain, makes it current and renumbers.
// Atoms get atom code 60 and are marked in slot 0 (read with
// coordinates); kind 0 gives every atom its internal-coordinate record.
inline S_OB* addObject(const char* name, int kind, const std::vector<Mol>& molecules) {
  S_OB* ob = NEW0(S_OB);
  std::strncpy(ob->name, name, sizeof ob->name - 1);
  ob->type = kind;
  S_ML** mlTail = &ob->firstMol;
  S_AT* last = nullptr;
  for (const Mol& m : molecules) {
    S_ML* ml = NEW0(S_ML);
    ml->ob = ob;
    ml->chain = m.chain;
    std::strncpy(ml->name, m.name, sizeof ml->name - 1);
    *mlTail = ml;
    mlTail = &ml->next;
    S_RE** reTail = &ml->firstRes;
    for (const Res& r : m.residues) {
      S_RE* re = NEW0(S_RE);
      re->ml = ml;
      re->number = static_cast<int16_t>(r.number);
      re->ins = r.ins;
      re->ss = '_';
      re->rety = typeOf(r.klass, r.code);
      std::strncpy(re->name, r.name, 4);
      *reTail = re;
      reTail = &re->next;
      int n = static_cast<int>(r.atoms.size());
      S_AT* atoms = n ? NNEW0(S_AT, n) : nullptr;
      S_VK* vks = n && kind == 0 ? NNEW0(S_VK, n) : nullptr;
      S_AT** bonds = n ? NNEW0(S_AT*, n * BOND_ROOM) : nullptr;
      re->mm = NNEW0(void*, 4);
      re->mm[0] = atoms;
      re->mm[1] = bonds;
      re->mm[2] = vks;
      re->tamm = msncpy(!n ? "" : vks ? "abi" : "ab", -1);
      re->firstAtom = re->labelAtom = atoms;
      for (int i = 0; i < n; i++) {
        S_AT* at = &atoms[i];
        at->re = re;
        std::strncpy(at->name, r.atoms[i], 4);
        at->selMask = 1;
        at->code = &sh->atomCodes[60];
        at->occ = 1.0f;
        at->bfac = 20.0f;
        at->altLoc = ' ';
        at->nb = &bonds[i * BOND_ROOM];
        at->x = r.number + i * 1.5;
        at->prev = last;
        if (last) last->next = at;
        if (vks) {
          at->vk = &vks[i];
          at->vk->chainPrev = last;
          if (last && last->vk) last->vk->chainNext = at;
          at->vk->parent = last ? last : &sh->originAtoms[2];
        }
        last = at;
      }
    }
  }
  if (sh->lastObject) sh->lastObject->next = ob;
  else sh->firstObject = ob;
  sh->lastObject = sh->cuob = ob;
  countObject();
  return ob;
}

// Bonds two atoms with a 4-bit bond code.
inline void bond(S_AT* a, S_AT* b, unsigned code = 1) {
  auto add = [code](S_AT* x, S_AT* y) {
    int k = 0;
    while (x->nb[k]) k++;
    x->nb[k] = y;
    x->bondCodes |= code << (4 * k);
  };
  add(a, b);
  add(b, a);
}

// The k-th atom (from 0) of the object's atom chain.
inline S_AT* atomAt(S_OB* ob, int k) {
  S_AT* a = ob->firstMol->firstRes->firstAtom;
  while (a && k--) a = a->next;
  return a;
}

// The residue numbered number (insertion blank) of the object.
inline S_RE* residueOf(S_OB* ob, int number, char ins = ' ') {
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      if (re->number == number && re->ins == ins) return re;
  return nullptr;
}

// Names of what a slot marks at a level, as "mol/num+ins/atom" pieces:
// molecules "m", residues "m/10A", atoms "m/10A/ca".
inline std::string marked(int slot, int level) {
  std::string out;
  unsigned bit = 1u << slot;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    if (level == LEVEL_OBJECT) {
      out += std::string(out.empty() ? "" : " ") + ob->name;
      continue;
    }
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      if (level == LEVEL_MOLECULE) {
        out += std::string(out.empty() ? "" : " ") + ob->name + "." + ml->name;
        continue;
      }
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (!(re->selMask & bit)) continue;
        std::string r = std::string(ml->name) + "/" + std::to_string(re->number) + (re->ins != ' ' ? std::string(1, re->ins) : "");
        if (level == LEVEL_RESIDUE) {
          out += (out.empty() ? "" : " ") + r;
          continue;
        }
        for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next)
          if (a->selMask & bit) out += (out.empty() ? "" : " ") + r + "/" + a->name;
      }
    }
  }
  return out;
}

// Gives every atom of a kind-0 object a tree record: its parent the atom
// named parents[i] in its residue, bonded to it (the origin atom when the
// name is null), torsion kind 1; with placed also coordinates along a bent
// line, bond 1.4 and angle 1.9. The object becomes the current one.
inline void treeByParents(S_OB* ob, const char* const* parents, bool placed = true) {
  int i = 0;
  for (S_AT* a = ob->firstMol->firstRes->firstAtom; a; a = a->next, i++) {
    if (placed) {
      a->x = 1.0 + i;
      a->y = 0.3 * i * i;
      a->z = 0.1 * i;
      a->vk->bond = 1.4;
      a->vk->angle = 1.9;
    }
    a->vk->tKind = 1;
    a->vk->phaseBase = a;
    a->vk->parent = &sh->originAtoms[2];
    if (parents[i])
      for (S_AT* b = a->re->firstAtom; b && b->re == a->re; b = b->next)
        if (!std::strcmp(b->name, parents[i])) a->vk->parent = b;
    if (parents[i]) bond(a, a->vk->parent);
  }
  sh->cuob = ob;
}

// An object "v" of n (at most 3) one-residue cysteine molecules A, B, C
// (cb, sg, hg) as a tree; the sulphurs of A and B are 1.7 A apart, C's far.
inline S_OB* cysteineObject(int n) {
  std::vector<Mol> mols;
  const char* names[3] = {"A", "B", "C"};
  for (int k = 0; k < n && k < 3; k++) mols.push_back(Mol{names[k], {Res{"cys", k + 1, {"cb", "sg", "hg"}, 0}}});
  S_OB* ob = addObject("v", 0, mols);
  const double xyz[9][3] = {{1.0, 0.5, 0.2},  {2.0, 1.2, 0.9}, {2.5, 2.3, 1.0},
                            {4.5, 1.0, 2.5},  {3.5, 1.6, 1.6}, {3.4, 2.9, 1.9},
                            {10.0, 5.0, 5.0}, {11.0, 6.0, 5.5}, {11.5, 7.0, 6.0}};
  int i = 0;
  for (S_AT* a = ob->firstMol->firstRes->firstAtom; a; a = a->next, i++) {
    a->x = xyz[i][0];
    a->y = xyz[i][1];
    a->z = xyz[i][2];
    a->vk->parent = i % 3 ? a->prev : &sh->originAtoms[2];
    if (i % 3) bond(a, a->prev);
    a->vk->tKind = 1;
    a->vk->phaseBase = a;
    a->vk->bond = 1.5;
    a->vk->angle = 1.9;
    if (!std::strcmp(a->name, "sg")) a->code = &sh->atomCodes[252];
    if (!std::strcmp(a->name, "hg")) a->code = &sh->atomCodes[1];
  }
  sh->cuob = ob;
  return ob;
}

}  // namespace seltree

#endif
