// Disulfide and simple extra bonds of internal-coordinate objects.
#include "engine/objects/ssbonds.h"

#include <cstdlib>  // for free
#include <cstring>
#include <vector>

#include "engine/forcefield/restraints.h"  // for addRestraint
#include "engine/forcefield/restrainty.h"  // for S_CNTY
#include "engine/objects/bondtype.h"
#include "engine/objects/modelcmd_services.h"  // for atst
#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "engine/util/vkalloc.h"

namespace ssbonds {

// Joins sulphurs of one object into disulfide bridges, or two selected atoms by a plain extra
// bond. mkssbo collects the candidate sulphurs, undoes their present bridges on request, tests the
// pairs by distance or by residue selection and passes each match to mk1ssbo. That enters the
// partners in each other's null-ended c2 lists, takes the thiol hydrogens out of the atom chain,
// changes the atom codes and has restrainBridge add the restraints. Bridge restraints are later
// recognised by their type pointer, which lies in the shell's sscnty table.
enum { CYSTINE_S = 251, CYSTEINE_S = 252, UNIFIED_S = 268 };
// The special restraint types of a bridge: S-S, S-S, S-CB, CB-CB; the
// kind-3 copies follow the four.
enum { SS_SS1 = 0, SS_SS2 = 1, SS_SC = 2, SS_CC = 3, SS_COPIES = 4, SS_TYPES = 8 };

bool candidate(const S_AT* at) {
  int c = atomCode(at);
  return c == CYSTINE_S || c == CYSTEINE_S || c == UNIFIED_S;
}

// Compares pointers up to the closing null; an atom without a list has no partners.
bool listed(const S_AT* at, const S_AT* p) {
  for (S_AT** c = at->vk->c2; c && *c; c++)
    if (*c == p) return true;
  return false;
}

// Appends p to at's extra bonds; false after the allocation message.
bool addExtra(S_AT* at, S_AT* p) {
  int n = 0;
  while (at->vk->c2 && at->vk->c2[n]) n++;
  // Room for the old entries, the new one and the closing null: two partners make n 2 and ask for
  // four pointers. c2 changes only after success, so a failed realloc leaves the old list valid.
  S_AT** grown = static_cast<S_AT**>(std::realloc(at->vk->c2, sizeof(S_AT*) * (n + 2)));
  if (!grown) return wrer("%s S_AT *", NOMORE_MESSAGE[0]), false;
  grown[n] = p;
  grown[n + 1] = nullptr;
  at->vk->c2 = grown;
  return true;
}

// An atom's code is a pointer into the shared atomCodes table, so a change of code only repoints
// it.
void setCode(S_AT* at, int code) { at->code = &sh->atomCodes[code]; }

void markResidue(S_RE* re, bool bridged) {
  if (std::strncmp(re->name, "cys", 3) != 0) return;
  // "cys" becomes "cyss" and back; residues whose names start otherwise were left alone above.
  re->name[3] = bridged ? 's' : 0;
  re->name[4] = 0;
}

// The thiol hydrogen after a sulphur leaves the atom chain (it stays in the
// build order, so that deleting the bridge brings it back).
void unlinkThiolHydrogen(S_AT* s) {
  S_AT* h = s->next;
  // A length of 5 takes in the closing zero, so only the exact name "hg" matches, not "hg1". The
  // hydrogen must directly follow the sulphur.
  if (!h || std::strncmp(h->name, "hg", 5) != 0) return;
  s->next = h->next;
  if (h->next) h->next->prev = s;
  h->next = h->prev = nullptr;
  h->selMask &= ~1u;
}

// The hydrogen back into the atom chain after its sulphur.
void relinkThiolHydrogen(S_AT* s) {
  // chainNext still leads to the hydrogen after the unlinking. If it already follows the sulphur
  // nothing is done, as a second insertion would make it its own successor.
  S_AT* h = s->vk->chainNext;
  if (!h || std::strncmp(h->name, "hg", 5) != 0 || s->next == h) return;
  h->next = s->next;
  h->prev = s;
  if (s->next) s->next->prev = h;
  s->next = h;
  // Gives back bit 0 of the mask, which the unlinking cleared.
  h->selMask |= 1u;
}

bool isBridgeType(const S_CNTY* t) { return sh->sscnty && t >= sh->sscnty && t < sh->sscnty + SS_TYPES; }

void dropBridgeRestraints(S_AT* at) {
  S_VK* vk = at ? at->vk : nullptr;
  if (!vk || !vk->cn) return;
  // Packs the list in place: from bridge, other, bridge the other entry moves to index 0 and the
  // zeroed end mark goes to index 1. The end of the list is a null partner, so that mark must be
  // written.
  int kept = 0;
  for (int i = 0; vk->cn[i].partner; i++) {
    if (isBridgeType(vk->cn[i].type)) free(vk->cn[i].more);
    else vk->cn[kept++] = vk->cn[i];
  }
  vk->cn[kept] = S_CNLI{};
}

// Undoes the disulfides of the candidates (the "only" option).
void dropBridges(const std::vector<S_AT*>& atoms) {
  // Each pass frees only the atom's own list; the partner's still names this atom until the loop
  // reaches the partner.
  for (S_AT* at : atoms) {
    if (!at->vk->c2 || !at->vk->c2[0]) continue;
    S_AT* partner = at->vk->c2[0];
    markResidue(at->re, false);
    markResidue(partner->re, false);
    if (atomCode(at) == CYSTINE_S) setCode(at, CYSTEINE_S);
    if (atomCode(partner) == CYSTINE_S) setCode(partner, CYSTEINE_S);
    free(at->vk->c2);
    at->vk->c2 = nullptr;
    at->vk->c2ty = 0;
    relinkThiolHydrogen(at);
  }
  for (S_AT* at : atoms) {
    // restrainBridge starts its restraints from a sulphur or from its parent, so both are
    // searched.
    dropBridgeRestraints(at);
    dropBridgeRestraints(at->vk->parent);
  }
}

bool restrain(S_AT* at, S_AT* partner, int type) {
  S_CNLI entry{};
  entry.type = &sh->sscnty[type];
  entry.partner = partner;
  entry.active = 1;
  return addRestraint(at, entry) != 0;
}

// The restraints of the bridge a-b and the residues' cystine names.
int restrainBridge(S_AT* a, S_AT* b, bool local) {
  S_AT* ca = a->vk->parent;
  S_AT* cb = b->vk->parent;
  if (!ca || !cb || !ca->vk || !cb->vk || !sh->sscnty) return wrer("[834] vek-absurd");
  int shift = local ? 0 : SS_COPIES;
  if (!restrain(a, b, SS_SS1 + shift) || !restrain(a, b, SS_SS2 + shift) || !restrain(a, cb, SS_SC) ||
      !restrain(ca, cb, SS_CC) || !restrain(ca, b, SS_SC))
    return 0;
  // The residues are renamed only after all five restraints have been accepted.
  markResidue(a->re, true);
  markResidue(b->re, true);
  if (settingOn("l_info")) wrou(" Info> %s <--> %s  disulfide bond restored\n", atst(b), atst(a));
  return 1;
}

// The single atom of a slot; null after the message.
S_AT* singleAtom(S_OB* ob, int slot, const char* which) {
  if (slot < 0) return nullptr;
  uint32_t bit = slotBit(slot);
  S_AT* found = nullptr;
  for (S_AT* at = obFirstAtom(ob); at; at = at->next) {
    if (!(at->selMask & bit)) continue;
    // The scan goes on after the first hit in order to find a second one, which is an error.
    if (found) return wrer("[842] single atom must be selected in the %s selection", which), nullptr;
    found = at;
  }
  return found;
}

int simpleBond(S_OB* ob, int slot1, int slot2) {
  S_AT* e = singleAtom(ob, slot1, "1st");
  S_AT* f = singleAtom(ob, slot2, "2nd");
  if (!e && !f) return wrer("both selections are empty");
  if (!e) return wrer("1st selection is empty");
  if (!f) return wrer("[843] 2nd selection is empty");
  if (!e->vk || !f->vk || e == f) return wrer("[834] vek-absurd");
  // An existing bond counts as success, and no second entry is made.
  if (listed(e, f)) return 1;
  if (!addExtra(e, f) || !addExtra(f, e)) return 0;
  if (settingOn("l_info")) wrou(" Info> %s <--> %s  bond formed\n", atst(e), atst(f));
  return 1;
}

}  // namespace ssbonds

int mk1ssbo(S_AT* a, S_AT* b, bool local) {
  using namespace ssbonds;
  if (!a || !b || a == b || !a->vk || !b->vk) return wrer("[834] vek-absurd");
  if (listed(a, b) || listed(b, a)) return 1;
  if (!addExtra(a, b)) return 0;
  if (!addExtra(b, a)) return 0;
  // The hydrogens leave the chain only once both partner lists have grown.
  unlinkThiolHydrogen(a);
  unlinkThiolHydrogen(b);
  if (atomCode(a) == CYSTEINE_S) setCode(a, CYSTINE_S);
  if (atomCode(b) == CYSTEINE_S) setCode(b, CYSTINE_S);
  // A sulphur with the unified code keeps it, so its bridge gets neither restraints nor cystine
  // names.
  if (atomCode(a) != CYSTINE_S) return 1;
  return restrainBridge(a, b, local);
}

int mkssbo(S_OB* ob, int slot1, int slot2, bool only, bool local, int kind) {
  using namespace ssbonds;
  if (!ob) return 0;
  if (kind == SSB_SIMPLE) return simpleBond(ob, slot1, slot2);
  // A negative first slot means that no selection was given, and distance decides.
  bool distance = slot1 < 0;
  bool bug = settingOn("l_bug");
  if (bug) wrou(" mkssbo CheckDist=%s FromTz=%s\n", distance ? "yes" : "no", "no");
  std::vector<S_AT*> atoms;
  for (S_AT* at = obFirstAtom(ob); at; at = at->next)
    if (at->vk && candidate(at)) atoms.push_back(at);
  // This must come before the pair tests, or mk1ssbo would find the old partners still listed and
  // return early.
  if (only) dropBridges(atoms);
  int type = WD_UNKNOWN;
  const S_VADB* ss = static_cast<const S_VADB*>(fnimnaValue("ssThreshold", &type));
  // The ssThreshold setting counts only when it is a real; otherwise the limit is 2.35.
  double limit = ss && type == WD_REAL ? ss->value : 2.35;
  uint32_t bit1 = slot1 >= 0 ? slotBit(slot1) : 0;
  // Without a second slot both ends must lie in the first selection.
  uint32_t bit2 = slot2 >= 0 ? slotBit(slot2) : bit1;
  for (size_t i = 0; i < atoms.size(); i++) {
    S_AT* q = atoms[i];
    // With j below i each pair is met once: three sulphurs give 1-0, 2-0 and 2-1.
    for (size_t j = 0; j < i; j++) {
      S_AT* r = atoms[j];
      bool yes;
      if (distance) {
        double dx = q->x - r->x, dy = q->y - r->y, dz = q->z - r->z;
        // Comparing squares saves the root: at 2.35 the bound is 5.5225, so atoms 2.0 apart (4.0)
        // pass.
        yes = dx * dx + dy * dy + dz * dz < limit * limit;
      } else {
        // The residues' bits are tested, not the atoms', and the two selections may match in
        // either order.
        uint32_t mq = q->re->selMask, mr = r->re->selMask;
        yes = ((mq & bit1) && (mr & bit2)) || ((mq & bit2) && (mr & bit1));
      }
      if (bug) wrou(" mkssbo> %s %s %s\n", atst(q), atst(r), yes ? "yes" : "no");
      // A failure ends the search; bridges made before it stay.
      if (yes && !mk1ssbo(q, r, local)) return 0;
    }
  }
  return 1;
}
