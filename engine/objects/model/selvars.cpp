// The bit algebra of variable-selection slots: the torsion, angle and bond
// words of every internal-coordinate record of objects of kind 0, and the
// moves between atom and variable slots. Other kinds have no variables and
// are skipped.
#include <cstdint>

#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"

namespace selvars {

// Applies op to the three variable words of every atom of ob.
template <class Op>
void eachWord(S_OB* ob, Op op) {
  if (!ob || ob->type != 0) return;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    S_VK* vk = a->vk;
    if (!vk) continue;
    op(&vk->tMask);
    op(&vk->aMask);
    op(&vk->bMask);
  }
}

template <class Op>
void eachObjectWord(Op op) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) eachWord(ob, op);
}

inline void setAll(S_VK* vk, uint32_t bit, bool on) {
  if (on) {
    vk->tMask |= bit;
    vk->aMask |= bit;
    vk->bMask |= bit;
  } else {
    vk->tMask &= ~bit;
    vk->aMask &= ~bit;
    vk->bMask &= ~bit;
  }
}

}  // namespace selvars

using namespace selvars;

void zcslva(int d) {
  uint32_t bit = slotBit(d);
  eachObjectWord([bit](uint32_t* w) { *w &= ~bit; });
}

void V_copy(int d, int s) {
  if (d == s) return;
  eachObjectWord([d, s](uint32_t* w) { *w = slotMoved(*w, d, s); });
}

void V_copycuob(int d, int s) {
  if (d == s) return;
  eachWord(sh->cuob, [d, s](uint32_t* w) { *w = slotMoved(*w, d, s); });
}

void V_and(int d, int s) {
  uint32_t bd = slotBit(d), bs = slotBit(s);
  eachObjectWord([bd, bs](uint32_t* w) {
    if (!(*w & bs)) *w &= ~bd;
  });
}

void V_and_cuob(int d, int s) {
  uint32_t bd = slotBit(d), bs = slotBit(s);
  eachWord(sh->cuob, [bd, bs](uint32_t* w) {
    if (!(*w & bs)) *w &= ~bd;
  });
}

void V_or(int d, int s) {
  uint32_t bd = slotBit(d), bs = slotBit(s);
  eachObjectWord([bd, bs](uint32_t* w) {
    if (*w & bs) *w |= bd;
  });
}

void V_or_cuob(int d, int s) {
  uint32_t bd = slotBit(d), bs = slotBit(s);
  eachWord(sh->cuob, [bd, bs](uint32_t* w) {
    if (*w & bs) *w |= bd;
  });
}

void V_subtract(int d, int s) {
  uint32_t bd = slotBit(d), bs = slotBit(s);
  eachWord(sh->cuob, [bd, bs](uint32_t* w) {
    if (*w & bs) *w &= ~bd;
  });
}

void V_complement(int d) {
  uint32_t bd = slotBit(d);
  eachWord(sh->cuob, [bd](uint32_t* w) { *w ^= bd; });
}

void invSlva(int d) {
  if (settingOn("l_bug")) wrou("v_inverting from lv=E_AT selection %d\n", d);
  uint32_t bd = slotBit(d);
  eachObjectWord([bd](uint32_t* w) { *w ^= bd; });
}

// Under the chain invariants the run of a molecule (residue) is the atoms
// whose residue belongs to it, so each atom reads the working bit of its
// ancestor at the level.
void V_propagate(int level, int d) {
  if (settingOn("l_bug")) wrou("V_propagating with lv=%d selection %d\n", level, d);
  if (level < LEVEL_OBJECT || level > LEVEL_RESIDUE) return;
  uint32_t work = slotBit(VK_WORK_ASLOT), bd = slotBit(d);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type != 0) continue;
    bool obOn = ob->selMask & work;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!a->vk) continue;
      bool on = obOn;
      if (level == LEVEL_MOLECULE) on = a->re && a->re->ml && (a->re->ml->selMask & work);
      else if (level == LEVEL_RESIDUE) on = a->re && (a->re->selMask & work);
      setAll(a->vk, bd, on);
    }
  }
}

void a2v_copy(int d, int s) {
  uint32_t obBit = slotBit(s), bd = slotBit(d), both = 1u | slotBit(s);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & obBit)) continue;
    eachWord(ob, [bd, both](uint32_t* w) {
      if ((*w & both) == both) *w |= bd;
      else *w &= ~bd;
    });
  }
}

void v2a_copy(int d, int s) {
  uint32_t bd = slotBit(d), bs = slotBit(s);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      bool on = ob->type == 0 && a->vk && ((a->vk->tMask | a->vk->aMask | a->vk->bMask) & bs);
      if (on) a->selMask |= bd;
      else a->selMask &= ~bd;
    }
  sh->slotLevel[d & 31] = LEVEL_ATOM;
  a_ascend(d);
}
