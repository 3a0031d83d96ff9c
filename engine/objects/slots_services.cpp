// Least form of the slot algebra: one pass over the object chain per
// operation, bit masks on the nodes, no allocation.
#include "engine/objects/slots_services.h"

#include <cstdint>

#include "engine/objects/objtree.h"
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"

namespace slots_services {

// Works on selection slots: a slot is one bit position, and the nodes of the object tree carry
// that bit in their masks. The node operations walk the shell's object chain and touch one bit of
// selMask at a time, leaving the other slots alone. sh->slotLevel holds the level at which a slot
// was chosen; a_ascend_lv rebuilds the levels above it and a_propagate those below. The V routines
// do the same bit work on the three masks of atom variables, which have no levels.
bool validSlot(int s) { return s >= 0 && s < VK_SLOTS; }

// Bit d of mask takes the value of bit s.
uint32_t copyBit(uint32_t mask, int d, int s) {
  // With d 0 and s 2, mask 0b0100 becomes 0b0101, while 0b0001 becomes 0b0000. The shifts need
  // slots already checked by validSlot.
  uint32_t bit = 1u << d;
  return (mask >> s) & 1u ? mask | bit : mask & ~bit;
}

// The atom chain runs on across residues and molecules, so this one start reaches the atoms of the
// whole object.
S_AT* firstAtomOf(const S_OB* ob) {
  return ob->firstMol && ob->firstMol->firstRes ? ob->firstMol->firstRes->firstAtom : nullptr;
}

// Applies f to the mask of every node of every object.
template <class F>
void everyNode(F f) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    f(ob->selMask);
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      f(ml->selMask);
      for (S_RE* re = ml->firstRes; re; re = re->next) f(re->selMask);
    }
    for (S_AT* at = firstAtomOf(ob); at; at = at->next) f(at->selMask);
  }
}

// Applies f to the three variable masks of every atom of objects of kind 0.
template <class F>
void everyVariable(F f) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type != 0) continue;
    for (S_AT* at = firstAtomOf(ob); at; at = at->next) {
      // Atoms without a vk record have no variable masks to change.
      if (!at->vk) continue;
      f(at->vk->tMask);
      f(at->vk->aMask);
      f(at->vk->bMask);
    }
  }
}

// Callers pass the result of a mask test as on; any nonzero value, such as 32 for slot 5, converts
// to true.
void setBit(uint32_t& mask, uint32_t bit, bool on) { mask = on ? mask | bit : mask & ~bit; }

// The atoms of a residue: its run of the atom chain.
template <class F>
void residueAtoms(S_RE* re, F f) {
  // The chain does not end with the residue, so the change of at->re stops the run.
  for (S_AT* at = re->firstAtom; at && at->re == re; at = at->next) f(at);
}

}  // namespace slots_services

void a_copy(int d, int s) {
  using namespace slots_services;
  if (!validSlot(d) || !validSlot(s)) return;
  // The level goes along with the bits, since later ascents and inversions of d start from it.
  sh->slotLevel[d] = sh->slotLevel[s];
  if (d == s) return;
  everyNode([&](uint32_t& m) { m = copyBit(m, d, s); });
}

void zcslat(int s) {
  if (!slots_services::validSlot(s)) return;
  // Only the bits go; slotLevel[s] keeps its value.
  uint32_t keep = ~(1u << s);
  slots_services::everyNode([&](uint32_t& m) { m &= keep; });
}

void a_propagate(int level, int s) {
  using namespace slots_services;
  // Atoms have nothing below them.
  if (!validSlot(s) || level >= LEVEL_ATOM) return;
  if (settingOn("l_bug")) wrou("a_propagating with lv=%d selection %d\n", level, s);
  uint32_t bit = 1u << s;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      // The order is top down: a molecule gets its bit before its residues read it, and a residue
      // before its atoms do.
      if (level == LEVEL_OBJECT) setBit(ml->selMask, bit, ob->selMask & bit);
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (level <= LEVEL_MOLECULE) setBit(re->selMask, bit, ml->selMask & bit);
        if (level <= LEVEL_RESIDUE) residueAtoms(re, [&](S_AT* at) { setBit(at->selMask, bit, re->selMask & bit); });
      }
    }
  }
}

int a_ascend_lv(int level, int s) {
  using namespace slots_services;
  if (level < LEVEL_OBJECT || level > LEVEL_ATOM) return wrer("[3176] vek-absurd in a_ascend");
  // Objects have nothing above them, so this level is already complete.
  if (!validSlot(s) || level == LEVEL_OBJECT) return 1;
  uint32_t bit = 1u << s;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    bool anyMolecule = false;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (level >= LEVEL_RESIDUE) {
        bool anyResidue = false;
        for (S_RE* re = ml->firstRes; re; re = re->next) {
          if (level == LEVEL_ATOM) {
            bool anyAtom = false;
            // The work goes bottom up, so each parent reads finished children. A parent without
            // children ends with the bit cleared.
            residueAtoms(re, [&](S_AT* at) { anyAtom = anyAtom || (at->selMask & bit); });
            setBit(re->selMask, bit, anyAtom);
          }
          anyResidue = anyResidue || (re->selMask & bit);
        }
        setBit(ml->selMask, bit, anyResidue);
      }
      anyMolecule = anyMolecule || (ml->selMask & bit);
    }
    setBit(ob->selMask, bit, anyMolecule);
  }
  return 1;
}

int a_ascend(int s) {
  if (!slots_services::validSlot(s)) return 1;
  return a_ascend_lv(sh->slotLevel[s], s);
}

int invSlat(int s) {
  using namespace slots_services;
  if (!validSlot(s)) return 1;
  int level = sh->slotLevel[s];
  if (settingOn("l_bug")) wrou("inverting   from lv=%d selection %d\n", level, s);
  if (level < LEVEL_OBJECT || level > LEVEL_ATOM) {
    // The bits are not inverted here. For a level above LEVEL_ATOM the propagation returns at
    // once.
    wrer("[3175] vek-absurd in invSlat");
    a_propagate(level, s);
    return 0;
  }
  uint32_t bit = 1u << s;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (level == LEVEL_OBJECT) ob->selMask ^= bit;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (level == LEVEL_MOLECULE) ml->selMask ^= bit;
      for (S_RE* re = ml->firstRes; re; re = re->next)
        if (level == LEVEL_RESIDUE) re->selMask ^= bit;
    }
    if (level == LEVEL_ATOM)
      for (S_AT* at = firstAtomOf(ob); at; at = at->next) at->selMask ^= bit;
  }
  // Parents are recomputed, not flipped: with one of three atoms selected, two are selected after
  // the inversion, and the residue keeps its bit.
  if (level > LEVEL_OBJECT) a_ascend_lv(level, s);
  a_propagate(level, s);
  return 1;
}

void V_copy(int d, int s) {
  using namespace slots_services;
  if (!validSlot(d) || !validSlot(s) || d == s) return;
  everyVariable([&](uint32_t& m) { m = copyBit(m, d, s); });
}

void zcslva(int s) {
  if (!slots_services::validSlot(s)) return;
  uint32_t keep = ~(1u << s);
  slots_services::everyVariable([&](uint32_t& m) { m &= keep; });
}

void invSlva(int s) {
  if (!slots_services::validSlot(s)) return;
  if (settingOn("l_bug")) wrou("v_inverting from lv=E_AT selection %d\n", s);
  uint32_t bit = 1u << s;
  slots_services::everyVariable([&](uint32_t& m) { m ^= bit; });
}
