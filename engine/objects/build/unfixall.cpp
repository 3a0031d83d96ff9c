// unfixAll, unfixAllVa and restoreAllVa: all variables free with the
// previous fixed state kept one bit up in each mask.
#include "engine/objects/build/unfixall.h"

#include <cstring>

#include "engine/objects/build/ictree.h"
#include "engine/objects/build/objnames.h"  // atst
#include "engine/objects/model/objgeom.h"   // cotoad
#include "engine/objects/model/restype.h"   // S_RETY
#include "engine/shell/interp/cmwords.h"     // KF_virtual
#include "engine/shell/interp/interrupt.h"   // isInteractionLists, dtInteractionLists
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/vkshell.h"

namespace unfixall {

// Residues without atoms are skipped; null for a null object or one with no atoms at all.
S_AT* firstAtom(S_OB* ob) {
  for (S_ML* ml = ob ? ob->firstMol : nullptr; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      if (re->firstAtom) return re->firstAtom;
  return nullptr;
}

// Selects even atoms that have no variables, and restoreAllVa leaves that selection set.
void freeAll(S_AT* a) {
  a->selMask |= 1u;
  if (!a->vk) return;
  // Bit 0 moves to bit 1, so fixed 0 becomes binary 01 and free 1 becomes 11; a second call pushes
  // the saved state on to bit 2.
  a->vk->tMask = a->vk->tMask << 1 | 1u;
  a->vk->aMask = a->vk->aMask << 1 | 1u;
  a->vk->bMask = a->vk->bMask << 1 | 1u;
}

// Null passes through, so calls can be nested to climb several levels.
S_AT* parentOf(const S_AT* a) { return a && a->vk ? a->vk->parent : nullptr; }

bool isAminoN(const S_AT* a) {
  return a->re && a->re->rety && a->re->rety->classIndex == 0 && !std::strcmp(a->name, "n");
}

void reassigned(S_AT* to) {
  if (settingOn("l_bug")) wrou(" reassigned tyto %d to %s of %s\n", to->vk->tNum, to->vk->tName, atst(to));
}

// Types from 800 on belong two atoms on (to a type 102 or 2) or to a
// following carbonyl oxygen; false when p was the last atom (walk ends).
bool moveSpecialType(S_AT* p) {
  const unsigned t = p->vk->tNum;
  S_AT* next = p->next;
  if (!next) {
    // With no atom left to receive it the type is dropped, unless p is itself the "o" it belongs
    // to.
    if (std::strcmp(p->name, "o")) p->vk->tNum = 0;
    return false;
  }
  S_AT* two = next->next;
  // Counted along the atom list, not along bonds; this test comes before the carbonyl one.
  if (two && two->vk && (two->vk->tNum == 102 || two->vk->tNum == 2)) {
    two->vk->tNum = static_cast<uint16_t>(t);
    p->vk->tNum = 0;
    reassigned(two);
  } else if (!std::strcmp(next->name, "o") && next->vk) {
    next->vk->tNum = static_cast<uint16_t>(t);
    p->vk->tNum = 0;
    reassigned(next);
  }
  return true;
}

}  // namespace unfixall

void unfixAllVa(S_OB* ob, unsigned long long flags) {
  using namespace unfixall;
  if (!ob) return;
  if (!isInteractionLists(sh->cuob)) dtInteractionLists();
  for (S_AT* a = firstAtom(ob); a; a = a->next) freeAll(a);
  if ((flags & KF_virtual) && vkge()) vkcoat();
}

void unfixAll(S_OB* ob) {
  using namespace unfixall;
  const S_AT* root = &sh->originAtoms[VK_ORIGIN_ATOMS - 1];
  unsigned saved = 25;
  const S_AT* lastN = nullptr;
  for (S_AT* p = firstAtom(ob); p; p = p->next) {
    freeAll(p);
    if (!p->vk) continue;
    // A new tree starts here, so no type carries over from the one before.
    if (p->vk->parent == root) {
      saved = 25;
      lastN = nullptr;
    }
    unsigned current = saved;
    bool special = false;
    if (isAminoN(p)) {
      current = p->vk->tNum;
      if (current >= 800) {
        special = true;
      } else if (lastN && lastN->re && lastN->re->next == p->re) {
        // Each nitrogen takes the old type of the previous one: 10, 11, 12 along a chain becomes
        // 25, 10, 11 if the first hangs three levels below the root.
        p->vk->tNum = static_cast<uint16_t>(saved);
      } else if (parentOf(parentOf(parentOf(p))) == root) {
        p->vk->tNum = 25;
      } else {
        // After a gap the nitrogen keeps its type and starts a new run.
        lastN = p;
        saved = current;
        continue;
      }
      lastN = p;
    }
    if (!special) {
      // For atoms other than these nitrogens current equals saved, so the carried type survives
      // them; a special nitrogen leaves it unchanged too.
      saved = current;
      if (p->vk->tNum < 800) continue;
    }
    if (!moveSpecialType(p)) break;
  }
}

void restoreAllVa() {
  S_OB* ob = sh->cuob;
  if (!ob) return;
  S_AT* first = unfixall::firstAtom(ob);
  for (S_AT* a = first; a; a = a->next) {
    S_AT* p = unfixall::parentOf(a);
    S_AT* g = unfixall::parentOf(p);
    S_AT* h = unfixall::parentOf(g);
    // A non-null h implies a->vk exists; atoms with fewer than three ancestors keep their values.
    if (h) cotoad(h, g, p, a, &a->vk->bond, &a->vk->angle, &a->vk->torsion);
  }
  // Phase angles are stored relative to their base, so this waits until the first loop has
  // measured the torsions.
  for (S_AT* a = first; a; a = a->next)
    if (a->vk && a->vk->tKind == 0 && a->vk->phaseBase && a->vk->phaseBase != a)
      a->vk->torsion -= a->vk->phaseBase->vk->torsion;
  for (S_AT* a = first; a; a = a->next) {
    if (!a->vk) continue;
    // Undoes one freeAll: binary 01 returns to 0 (fixed) and 11 to 1 (free).
    a->vk->tMask >>= 1;
    a->vk->aMask >>= 1;
    a->vk->bMask >>= 1;
  }
  if (vkge()) vkcoat();
}
