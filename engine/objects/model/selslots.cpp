// The bit algebra of atom-selection slots: clearing, filling, copying,
// inverting and comparing slots, the downward propagation from a level and
// the upward recomputation of ancestors as unions of their children. Each
// operation is one pass over the chains with masks.
#include <cstdint>

#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"

namespace selslots {

inline void setBit(uint32_t* mask, uint32_t bit, bool on) {
  if (on) *mask |= bit;
  else *mask &= ~bit;
}

// Every node of the object (itself included) gets the bit on or off.
void fillObject(S_OB* ob, uint32_t bit, bool on) {
  setBit(&ob->selMask, bit, on);
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    setBit(&ml->selMask, bit, on);
    for (S_RE* re = ml->firstRes; re; re = re->next) setBit(&re->selMask, bit, on);
  }
  forChainAtoms(ob, [bit, on](S_AT* a) { setBit(&a->selMask, bit, on); });
}

// Below-object nodes of one object take bit d from bit s.
void copyBelow(S_OB* ob, int d, int s) {
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    ml->selMask = slotMoved(ml->selMask, d, s);
    for (S_RE* re = ml->firstRes; re; re = re->next) re->selMask = slotMoved(re->selMask, d, s);
  }
  forChainAtoms(ob, [d, s](S_AT* a) { a->selMask = slotMoved(a->selMask, d, s); });
}

// Residues of the molecule, molecule and object as unions of the level
// below, from level `from` (4: atoms, 3: residues, 2: molecules) up.
void ascendObject(S_OB* ob, uint32_t bit, int from) {
  bool obOn = false;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    if (from >= LEVEL_RESIDUE) {
      bool mlOn = false;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (from == LEVEL_ATOM) {
          bool on = false;
          for (S_AT* a = residueAtoms(re); a && a->re == re && !on; a = a->next) on = a->selMask & bit;
          setBit(&re->selMask, bit, on);
        }
        mlOn = mlOn || (re->selMask & bit);
      }
      setBit(&ml->selMask, bit, mlOn);
    }
    obOn = obOn || (ml->selMask & bit);
  }
  setBit(&ob->selMask, bit, obOn);
}

void propagateObject(S_OB* ob, int level, uint32_t bit, uint32_t within) {
  bool obOn = ob->selMask & bit;
  if (level == LEVEL_OBJECT) {
    if (within && !(ob->selMask & within)) return;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!within || (ml->selMask & within)) setBit(&ml->selMask, bit, obOn);
      for (S_RE* re = ml->firstRes; re; re = re->next)
        if (!within || (re->selMask & within)) setBit(&re->selMask, bit, obOn);
    }
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (!within || (a->selMask & within)) setBit(&a->selMask, bit, obOn);
    return;
  }
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    bool mlOn = ml->selMask & bit;
    bool mlIn = !within || (ml->selMask & within);
    for (S_RE* re = ml->firstRes; re; re = re->next) {
      bool reIn = !within || (re->selMask & within);
      if (level == LEVEL_MOLECULE) {
        if (!mlIn) continue;
        if (reIn) setBit(&re->selMask, bit, mlOn);
      } else if (!reIn) {
        continue;
      }
      bool on = re->selMask & bit;
      for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
        if (!within || (a->selMask & within)) setBit(&a->selMask, bit, on);
    }
  }
}

bool debugOn() { return settingOn("l_bug"); }

// Whether anything of the object is marked in bit at the level, as the
// upward recomputation from that level finds it (atoms through their
// residues' runs).
bool markedAtLevel(const S_OB* ob, uint32_t bit, int level) {
  if (level == LEVEL_OBJECT) return ob->selMask & bit;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    if (level == LEVEL_MOLECULE) {
      if (ml->selMask & bit) return true;
      continue;
    }
    for (S_RE* re = ml->firstRes; re; re = re->next) {
      if (level == LEVEL_RESIDUE) {
        if (re->selMask & bit) return true;
        continue;
      }
      for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
        if (a->selMask & bit) return true;
    }
  }
  return false;
}

// The residue's run with every atom's bit set to on, when it starts at
// *expect, the atom after the runs before it (the first of the chain for
// the first run); *expect moves past it. False, and nothing written, when
// it starts elsewhere: the runs then do not tile the object's chain.
inline bool setRun(S_RE* re, uint32_t bit, bool on, S_AT** expect) {
  S_AT* a = residueAtoms(re);
  if (!a) return true;
  if (a != *expect) return false;
  for (; a && a->re == re; a = a->next) {
    prefetchAhead(a);
    setBit(&a->selMask, bit, on);
  }
  *expect = a;
  return true;
}

// The object's molecules, residues and runs take bit d: molecule m has
// mlOn(m), each residue and atom below it the same. False when the runs do
// not tile the chain; what was written by then is the chain's first atoms
// and upper nodes, which a copy writes over.
template <class MlOn>
bool fillRuns(S_OB* ob, uint32_t d, MlOn mlOn) {
  S_AT* expect = obFirstAtom(ob);
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    const bool on = mlOn(ml);
    setBit(&ml->selMask, d, on);
    for (S_RE* re = ml->firstRes; re; re = re->next) {
      setBit(&re->selMask, d, on);
      if (!setRun(re, d, on, &expect)) return false;
    }
  }
  return !expect;
}

// The steps the one-walk raisings stand for, on one object: the copy, the
// upward recomputation from level (none from the object level) and the
// propagation from the new level.
void raiseByStepsIn(S_OB* ob, int dest, int source, int level, int to) {
  const uint32_t d = slotBit(dest);
  ob->selMask = slotMoved(ob->selMask, dest, source);
  copyBelow(ob, dest, source);
  if (level != LEVEL_OBJECT) ascendObject(ob, d, level);
  propagateObject(ob, to, d, 0);
}

}  // namespace selslots

using namespace selslots;

void zcslat(int slot) {
  uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) fillObject(ob, bit, false);
}

void slalob(int slot) {
  if (!sh->firstObject) return;
  uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) fillObject(ob, bit, true);
  sh->slotLevel[slot & 31] = LEVEL_OBJECT;
}

void slcuob(int slot) {
  if (!sh->firstObject) return;
  uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) fillObject(ob, bit, ob == sh->cuob);
  sh->slotLevel[slot & 31] = LEVEL_OBJECT;
}

void slalat(int slot) {
  uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) setBit(&ob->selMask, bit, ob == sh->cuob);
  a_propagate(LEVEL_OBJECT, slot);
}

void a_copy(int dest, int source) {
  sh->slotLevel[dest & 31] = sh->slotLevel[source & 31];
  if (dest == source) return;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    ob->selMask = slotMoved(ob->selMask, dest, source);
    copyBelow(ob, dest, source);
  }
}

void a_copycuob(int dest, int source) {
  if (sh->cuob && dest != source) copyBelow(sh->cuob, dest, source);
  sh->slotLevel[dest & 31] = sh->slotLevel[source & 31];
}

void invSlat(int slot) {
  int level = sh->slotLevel[slot & 31];
  uint32_t bit = slotBit(slot);
  if (debugOn()) wrou("inverting   from lv=%d selection %d\n", level, slot);
  if (level < LEVEL_OBJECT || level > LEVEL_ATOM) {
    wrer("[3175] vek-absurd in invSlat");
    a_propagate(level, slot);
    return;
  }
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (level == LEVEL_OBJECT) {
      ob->selMask ^= bit;
      continue;
    }
    if (level == LEVEL_ATOM) {
      // Flipping and the residues' unions in one walk over the runs.
      bool obOn = false;
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
        bool mlOn = false;
        for (S_RE* re = ml->firstRes; re; re = re->next) {
          uint32_t any = 0;
          for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) any |= (a->selMask ^= bit);
          setBit(&re->selMask, bit, any & bit);
          mlOn = mlOn || (any & bit);
        }
        setBit(&ml->selMask, bit, mlOn);
        obOn = obOn || mlOn;
      }
      setBit(&ob->selMask, bit, obOn);
      continue;
    } else {
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
        if (level == LEVEL_MOLECULE) ml->selMask ^= bit;
        else
          for (S_RE* re = ml->firstRes; re; re = re->next) re->selMask ^= bit;
      }
    }
    ascendObject(ob, bit, level);
  }
  a_propagate(level, slot);
}

int areEqualSel(int a, int b) {
  if (a == b) return 1;
  int level = sh->slotLevel[a & 31];
  if (level != sh->slotLevel[b & 31]) return 0;
  if (level < LEVEL_OBJECT || level > LEVEL_ATOM) {
    wrer("[3177] vek-absurd in selection comparisons");
    return 0;
  }
  uint32_t both = slotBit(a) | slotBit(b);
  // A node agrees when both bits are equal: the masked pair is 0 or both.
  auto differ = [both](uint32_t mask) {
    uint32_t m = mask & both;
    return m != 0 && m != both;
  };
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (differ(ob->selMask)) return 0;
    if (level == LEVEL_ATOM) {
      for (S_AT* at = obFirstAtom(ob); at; at = at->next)
        if (differ(at->selMask)) return 0;
      continue;
    }
    if (level == LEVEL_OBJECT) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (differ(ml->selMask)) return 0;
      if (level == LEVEL_RESIDUE)
        for (S_RE* re = ml->firstRes; re; re = re->next)
          if (differ(re->selMask)) return 0;
    }
  }
  return 1;
}

void a_propagate(int level, int slot) {
  if (debugOn()) wrou("a_propagating with lv=%d selection %d\n", level, slot);
  if (level < LEVEL_OBJECT || level > LEVEL_RESIDUE) return;
  uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) propagateObject(ob, level, bit, 0);
}

void a_propagate_in(int level, int slot, int enclosing) {
  if (level < LEVEL_OBJECT || level > LEVEL_RESIDUE) return;
  uint32_t bit = slotBit(slot), within = slotBit(enclosing);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) propagateObject(ob, level, bit, within);
}

void a_ascend_lv(int level, int slot) {
  if (level == LEVEL_OBJECT) return;
  if (level < LEVEL_MOLECULE || level > LEVEL_ATOM) {
    wrer("[3176] vek-absurd in a_ascend");
    return;
  }
  uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) ascendObject(ob, bit, level);
}

void a_ascend(int slot) { a_ascend_lv(sh->slotLevel[slot & 31], slot); }

void a_ascend_ob(S_OB* object) {
  if (!object) return;
  uint32_t obMask = 0;
  for (S_ML* ml = object->firstMol; ml; ml = ml->next) {
    uint32_t mlMask = 0;
    for (S_RE* re = ml->firstRes; re; re = re->next) {
      uint32_t reMask = 0;
      for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) reMask |= a->selMask;
      re->selMask = reMask;
      mlMask |= reMask;
    }
    ml->selMask = mlMask;
    obMask |= mlMask;
  }
  object->selMask = obMask;
}

void a_next(int dest, int source) {
  int level = sh->slotLevel[source & 31];
  zcslat(dest);
  sh->slotLevel[dest & 31] = level;
  uint32_t s = slotBit(source), d = slotBit(dest);
  switch (level) {
    case LEVEL_OBJECT:
      for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
        if (ob->selMask & s) {
          if (ob->next) ob->next->selMask |= d;
          return;
        }
      return;
    case LEVEL_MOLECULE:
    case LEVEL_RESIDUE:
      for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
        if (!(ob->selMask & s)) continue;
        for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
          if (level == LEVEL_MOLECULE) {
            if ((ml->selMask & s) && ml->next) return void(ml->next->selMask |= d);
            continue;
          }
          if (!(ml->selMask & s)) continue;
          for (S_RE* re = ml->firstRes; re; re = re->next)
            if ((re->selMask & s) && re->next) return void(re->next->selMask |= d);
        }
      }
      return;
    case LEVEL_ATOM:
      for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
        if (!(ob->selMask & s)) continue;
        for (S_AT* a = obFirstAtom(ob); a; a = a->next)
          if ((a->selMask & s) && a->next) return void(a->next->selMask |= d);
      }
      return;
    default:
      wrer("[3159] vek-absurd in a_next");
  }
}

// The raisings below give what a copy, the upward recomputation and the
// downward propagation give one after the other, in one walk of the
// atoms. An object whose residue runs do not tile its atom chain (atoms
// the runs miss keep the copied bit, run atoms off the chain are not
// copied) and a trace run take the steps.

void a_copy_obj(int dest, int source) {
  const int level = sh->slotLevel[source & 31];
  if (dest == source || level < LEVEL_OBJECT || level > LEVEL_ATOM || debugOn()) {
    a_copy(dest, source);
    a_ascend(dest);
    sh->slotLevel[dest & 31] = LEVEL_OBJECT;
    a_propagate(LEVEL_OBJECT, dest);
    return;
  }
  const uint32_t s = slotBit(source), d = slotBit(dest);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    const bool on = markedAtLevel(ob, s, level);
    setBit(&ob->selMask, d, on);
    if (!fillRuns(ob, d, [on](const S_ML*) { return on; }))
      raiseByStepsIn(ob, dest, source, level, LEVEL_OBJECT);
  }
  sh->slotLevel[dest & 31] = LEVEL_OBJECT;
}

void a_copy_mol(int dest, int source) {
  const int level = sh->slotLevel[source & 31];
  if (dest == source || level < LEVEL_OBJECT || level > LEVEL_ATOM || debugOn()) {
    a_copy(dest, source);
    a_ascend(dest);
    sh->slotLevel[dest & 31] = LEVEL_MOLECULE;
    a_propagate(LEVEL_MOLECULE, dest);
    return;
  }
  const uint32_t s = slotBit(source), d = slotBit(dest);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    bool obOn = false;
    // A molecule is on as the upward recomputation from level finds it.
    auto mlOn = [&](const S_ML* ml) {
      bool on = ml->selMask & s;
      if (level == LEVEL_RESIDUE || level == LEVEL_ATOM) {
        on = false;
        for (S_RE* re = ml->firstRes; re && !on; re = re->next) {
          if (level == LEVEL_RESIDUE) {
            on = re->selMask & s;
            continue;
          }
          for (S_AT* a = residueAtoms(re); a && a->re == re && !on; a = a->next) on = a->selMask & s;
        }
      }
      obOn = obOn || on;
      return on;
    };
    if (!fillRuns(ob, d, mlOn)) {
      raiseByStepsIn(ob, dest, source, level, LEVEL_MOLECULE);
      continue;
    }
    setBit(&ob->selMask, d, level == LEVEL_OBJECT ? (ob->selMask & s) != 0 : obOn);
  }
  sh->slotLevel[dest & 31] = LEVEL_MOLECULE;
}

void a_copy_res(int dest, int source) {
  if (dest == source || debugOn()) {
    a_copy(dest, source);
    sh->slotLevel[dest & 31] = LEVEL_RESIDUE;
    a_ascend_lv(LEVEL_RESIDUE, dest);
    a_propagate(LEVEL_RESIDUE, dest);
    return;
  }
  const uint32_t s = slotBit(source), d = slotBit(dest);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    S_AT* expect = obFirstAtom(ob);
    bool tiled = true, obOn = false;
    for (S_ML* ml = ob->firstMol; ml && tiled; ml = ml->next) {
      bool mlOn = false;
      for (S_RE* re = ml->firstRes; re && tiled; re = re->next) {
        const bool on = re->selMask & s;
        setBit(&re->selMask, d, on);
        tiled = setRun(re, d, on, &expect);
        mlOn = mlOn || on;
      }
      setBit(&ml->selMask, d, mlOn);
      obOn = obOn || mlOn;
    }
    if (tiled && !expect) setBit(&ob->selMask, d, obOn);
    else raiseByStepsIn(ob, dest, source, LEVEL_RESIDUE, LEVEL_RESIDUE);
  }
  sh->slotLevel[dest & 31] = LEVEL_RESIDUE;
}
