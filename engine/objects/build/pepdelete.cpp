// Deleting peptide and disulfide bonds: the extra bonds of internal-
// coordinate objects with their restraints (the atoms the bond replaced
// come back into the atom chain), and the split of a Cartesian molecule
// before one residue; the delete command's two handlers.
#include "engine/objects/build/pepdelete.h"

#include <cstdlib>  // for free
#include <cstring>
#include <unordered_set>
#include <vector>

#include "engine/forcefield/energy/restrainty.h"  // for S_CNTY
#include "engine/objects/build/bondlists.h"      // for freeBond
#include "engine/objects/build/ictree.h"         // for vkge
#include "engine/objects/build/objnames.h"       // for atst
#include "engine/objects/build/ssbonds.h"  // for dropBridgeRestraints
#include "engine/objects/build/topology.h"  // for vkzzob
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // for settingOn
#include "engine/shell/interp/objloops.h"  // for vknoob
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace pepdelete {

enum { PEPTIDE_C = 121, PEPTIDE_N = 211, CYSTINE_S = 251, CYSTEINE_S = 252, UNIFIED_S = 268 };
// The eight disulfide restraint types lead the shell's special types.
enum { SS_TYPES = 8 };

bool sulphur(const S_AT* at) {
  int c = atomCode(at);
  return c == CYSTINE_S || c == CYSTEINE_S || c == UNIFIED_S;
}

S_AT* firstPartner(const S_AT* at) { return at->vk && at->vk->c2 ? at->vk->c2[0] : nullptr; }

// Puts the reduced atom in back after its build-order predecessor, present
// and shown as that atom is.
void relinkAfter(S_AT* before, S_AT* at) {
  at->next = before->next;
  at->prev = before;
  if (before->next) before->next->prev = at;
  before->next = at;
  at->selMask |= 1u;
  std::memcpy(at->dsw, before->dsw, sizeof at->dsw);
  if (!at->re->firstAtom || (before->re != at->re && at->re->firstAtom != at)) at->re->firstAtom = at;
}

// An atom taken out of the chain has no neighbours there.
bool outOfChain(const S_AT* at) { return !at->next && !at->prev && !(at->selMask & 1u); }

// Brings back every reduced atom that follows at in build order within its
// residue.
void restoreReduced(S_AT* at) {
  for (S_AT* b = at; b && b->vk && b->re == at->re; b = b->vk->chainNext) {
    S_AT* n = b->vk->chainNext;
    if (n && b->next != n && outOfChain(n)) relinkAfter(b, n);
  }
}


void freeRestraints(S_VK* vk) {
  for (int i = 0; vk->cn && vk->cn[i].partner; i++) free(vk->cn[i].more);
  free(vk->cn);
  vk->cn = nullptr;
}

void unmarkCystine(S_RE* re) {
  if (re && std::strncmp(re->name, "cys", 3) == 0 && re->name[3] == 's') re->name[3] = 0;
}

// Rebuilds an object whose extra bonds changed; the current object stays
// what it was.
int rebuild(S_OB* ob) {
  S_OB* before = sh->cuob;
  sh->cuob = ob;
  freeBond(ob);
  int ok = vkzzob(ob, ZZ_BONDS_CHANGED);
  sh->cuob = before;
  if (before && before != ob && before->type == 0) ok &= vkge();
  return ok;
}

void reportCount(const char* what, int n) {
  if (settingOn("l_info")) wrou(" Info>%s %s bond%s deleted\n", n ? "" : " no", what, n == 1 ? "" : "s");
}

void addOnce(std::vector<S_AT*>& list, std::unordered_set<S_AT*>& seen, S_AT* at) {
  if (at && at->vk && seen.insert(at).second) list.push_back(at);
}

// The peptide atoms of the object selected in slot1 whose partner is in
// slot2, with the partners and the atoms bonded to either.
std::vector<S_AT*> peptideAtoms(S_OB* ob, uint32_t bit1, uint32_t bit2) {
  std::vector<S_AT*> list;
  std::unordered_set<S_AT*> seen;
  bool bug = settingOn("l_bug");
  for (S_AT* at = obFirstAtom(ob); at; at = at->next) {
    int c = atomCode(at);
    S_AT* p = firstPartner(at);
    if ((c != PEPTIDE_C && c != PEPTIDE_N) || !p || !(at->selMask & bit1) || !(p->selMask & bit2)) continue;
    for (S_AT* x : {at, p}) {
      addOnce(list, seen, x);
      for (S_AT** b = x->nb; b && *b; b++) addOnce(list, seen, *b);
    }
  }
  if (bug)
    for (S_AT* at : list) wrou(" rmpebo> %s\n", atst(at));
  return list;
}

// Residues marked in the slot within marked ancestors, at most two counted.
S_RE* singleResidue(S_OB* only, int slot) {
  uint32_t bit = slotBit(slot);
  S_RE* found = nullptr;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if ((only && ob != only) || !(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (!(re->selMask & bit)) continue;
        if (found) return nullptr;
        found = re;
      }
    }
  }
  return found;
}

// Removes the first bonded atom of at that lies in residue other, moving
// the bond codes with the list.
void dropBondInto(S_AT* at, const S_RE* other) {
  if (!at->nb) return;
  int k = 0;
  while (at->nb[k] && at->nb[k]->re != other) k++;
  if (!at->nb[k]) return;
  uint32_t low = k ? at->bondCodes & ((1u << (4 * k)) - 1u) : 0u;
  uint32_t high = k < 7 ? at->bondCodes >> (4 * (k + 1)) : 0u;
  at->bondCodes = low | (high << (4 * k));
  for (; at->nb[k]; k++) at->nb[k] = at->nb[k + 1];
}

// A Cartesian molecule split before residue re: re and the residues after
// it become a new molecule after the old one.
int splitBefore(S_RE* re) {
  S_ML* ml = re->ml;
  S_RE* previous = nullptr;
  for (S_RE* r = ml->firstRes; r && r != re; r = r->next) previous = r;
  S_AT* first = residueAtoms(re);
  if (!previous || !first || !first->prev) return wrer("[850] nothing to delete: no previous residue");
  if (ml->ob->type == 0) return wrer("[851] not implemented yet");
  S_ML* split = NEW(S_ML);
  if (!split) return 0;
  *split = *ml;
  // What names residues or belongs to one record only is not shared.
  split->ownTypes = nullptr;
  split->sites = nullptr;
  split->seq = nullptr;
  split->ali = nullptr;
  split->linkG = nullptr;
  split->chemical = nullptr;
  split->extraPool = nullptr;
  split->extra = nullptr;
  split->bsat = nullptr;
  split->ribbonStarted = 0;
  split->gfStore = nullptr;
  split->mlExtra = nullptr;
  split->gfStoreSize = split->gfStoreAtoms = split->gfStorePlanes = 0;
  split->segments = nullptr;
  free(ml->segments);
  ml->segments = nullptr;
  free(ml->bsat);
  ml->bsat = nullptr;
  ml->ribbonStarted = 0;
  split->firstRes = re;
  previous->next = nullptr;
  for (S_AT* at = first; at && at->re == re; at = at->next) dropBondInto(at, previous);
  for (S_AT* at = residueAtoms(previous); at && at->re == previous; at = at->next) dropBondInto(at, re);
  for (S_RE* r = re; r; r = r->next) r->ml = split;
  split->next = ml->next;
  ml->next = split;
  countObject();
  return 1;
}

}  // namespace pepdelete

int dtpeboli(S_AT** list) {
  using namespace pepdelete;
  int n = 0;
  for (S_AT** p = list; p && *p; p++) {
    S_AT* at = *p;
    if (!at->vk || (!at->vk->cn && !at->vk->c2)) continue;
    freeRestraints(at->vk);
    free(at->vk->c2);
    at->vk->c2 = nullptr;
    at->vk->c2ty = 0;
    restoreReduced(at);
    n++;
  }
  return n;
}

int dtssboli(S_AT** list) {
  using namespace pepdelete;
  int n = 0;
  for (S_AT** p = list; p && *p; p++) {
    S_AT* at = *p;
    if (!at->vk) continue;
    if (S_AT* partner = firstPartner(at)) {
      unmarkCystine(at->re);
      unmarkCystine(partner->re);
      if (atomCode(at) == CYSTINE_S) at->code = &sh->atomCodes[CYSTEINE_S];
      free(at->vk->c2);
      at->vk->c2 = nullptr;
      at->vk->c2ty = 0;
      S_AT* h = at->vk->chainNext;
      if (h && std::strncmp(h->name, "hg", 5) == 0 && at->next != h && outOfChain(h)) relinkAfter(at, h);
    }
    dropBridgeRestraints(at);
    dropBridgeRestraints(at->vk->parent);
    n++;
  }
  return n;
}

int dtpebo(S_OB* only, int slot1, int slot2) {
  using namespace pepdelete;
  S_RE* single = slot2 > 0 ? nullptr : singleResidue(only, slot1);
  if (single) {
    int ok = splitBefore(single);
    if (ok) reportCount("peptide", 1);
    return ok;
  }
  if (vknoob()) return 0;
  uint32_t bit1 = slotBit(slot1), bit2 = slotBit(slot2);
  int deleted = 0, ok = 1;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if ((only && ob != only) || ob->type != 0) continue;
    std::vector<S_AT*> list = peptideAtoms(ob, bit1, bit2);
    int bonds = 0;
    for (S_AT* at : list)
      if (atomCode(at) == PEPTIDE_C && firstPartner(at)) bonds++;
    list.push_back(nullptr);
    if (!dtpeboli(list.data())) continue;
    deleted += bonds;
    ok &= rebuild(ob);
  }
  reportCount("peptide", deleted);
  return ok;
}

int dtssbo(S_OB* only, int slot1, int slot2) {
  using namespace pepdelete;
  if (vknoob()) return 0;
  uint32_t bit1 = slotBit(slot1), bit2 = slotBit(slot2);
  int deleted = 0, ok = 1;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if ((only && ob != only) || ob->type != 0) continue;
    std::vector<S_AT*> list;
    std::unordered_set<S_AT*> seen;
    int bonds = 0;
    for (S_AT* at = obFirstAtom(ob); at; at = at->next) {
      S_AT* p = firstPartner(at);
      if (!sulphur(at) || !p || !(at->selMask & bit1) || !(p->selMask & bit2)) continue;
      if (!seen.count(at) && !seen.count(p)) bonds++;
      addOnce(list, seen, at);
      addOnce(list, seen, p);
    }
    if (list.empty()) continue;
    list.push_back(nullptr);
    dtssboli(list.data());
    deleted += bonds;
    ok &= rebuild(ob);
  }
  reportCount("disulfide", deleted);
  return ok;
}

namespace pepdelete {

// The two selection arguments of the delete command; without any only the
// current object is treated.
int handler(int (*dt)(S_OB*, int, int)) {
  int slot1 = gecmsl(-1);
  int slot2 = gecmsl(-1);
  if (slot1 < 0) return dt(sh->cuob, 0, 0);
  return dt(nullptr, slot1, slot2 < 0 ? 0 : slot2);
}

}  // namespace pepdelete

int vkDtPebo() { return pepdelete::handler(dtpebo); }
int vkDtSsbo() { return pepdelete::handler(dtssbo); }
