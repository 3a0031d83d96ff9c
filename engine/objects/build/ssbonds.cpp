// Disulfide and simple extra bonds of internal-coordinate objects.
#include "engine/objects/build/ssbonds.h"

#include <cstdlib>  // for free
#include <cstring>
#include <unordered_map>
#include <utility>  // for swap
#include <vector>

#include "engine/forcefield/energy/restraints.h"  // for addRestraint
#include "engine/forcefield/energy/restrainty.h"  // for S_CNTY
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/modelcmd_services.h"  // for atst
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"  // S_RETY
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace ssbonds {

// Indices into sh->atomCodes for the three sulphurs a disulfide may join. mk1ssbo turns the
// cysteine code into the cystine code and dropBridges turns it back, while the unified code is
// left as it is in both directions.
enum { CYSTINE_S = 251, CYSTEINE_S = 252, UNIFIED_S = 268 };
// The special restraint types of a bridge: S-S, S-S, S-CB, CB-CB; the
// kind-3 copies follow the four.
enum { SS_SS1 = 0, SS_SS2 = 1, SS_SC = 2, SS_CC = 3, SS_COPIES = 4, SS_TYPES = 8 };

// Selection goes by atom code, not by name, so a sulphur with any other code is never paired by
// mkssbo.
bool candidate(const S_AT* at) {
  int c = atomCode(at);
  return c == CYSTINE_S || c == CYSTEINE_S || c == UNIFIED_S;
}

// Looks in at's own list only. An extra bond is stored once at each end, so a caller that wants to
// know of either entry has to ask both ways, as mk1ssbo does.
bool listed(const S_AT* at, const S_AT* p) {
  for (S_AT** c = at->vk->c2; c && *c; c++)
    if (*c == p) return true;
  return false;
}

// Appends p to at's extra bonds; false after the allocation message
// naming the member.
bool addExtra(S_AT* at, S_AT* p, const char* member) {
  // The list ends with a null pointer and keeps no count, so its length is found by walking it.
  // The new size is n + 2: the old entries, the new one and the terminator. A first bond (n = 0)
  // therefore takes two places.
  int n = 0;
  while (at->vk->c2 && at->vk->c2[n]) n++;
  S_AT** grown = static_cast<S_AT**>(vkRealloc(at->vk->c2, sizeof(S_AT*), n + 2, member, "S_AT *", __FILE__, __LINE__));
  if (!grown) return false;
  grown[n] = p;
  grown[n + 1] = nullptr;
  // The atom takes the new pointer only after the growth succeeded and the terminator is in place,
  // so c2 can be walked at any moment.
  at->vk->c2 = grown;
  return true;
}

void setCode(S_AT* at, int code) { at->code = &sh->atomCodes[code]; }

void markResidue(S_RE* re, bool bridged) {
  // Only the first three letters are compared, so "cys" and "cyss" both pass and repeating the
  // call changes nothing. The name needs room for five characters, the final zero included.
  if (std::strncmp(re->name, "cys", 3) != 0) return;
  re->name[3] = bridged ? 's' : 0;
  re->name[4] = 0;
}

// The thiol hydrogen after a sulphur leaves the atom chain (it stays in the
// build order, so that deleting the bridge brings it back).
void unlinkThiolHydrogen(S_AT* s) {
  // The comparison of five characters includes the terminating zero, so only the exact name "hg"
  // matches; "hg1" does not. The hydrogen must stand directly after its sulphur, otherwise nothing
  // is unlinked.
  S_AT* h = s->next;
  if (!h || std::strncmp(h->name, "hg", 5) != 0) return;
  s->next = h->next;
  if (h->next) h->next->prev = s;
  h->next = h->prev = nullptr;
  h->selMask &= ~1u;
}

// The hydrogen back into the atom chain after its sulphur.
void relinkThiolHydrogen(S_AT* s) {
  // The chain no longer knows the hydrogen, so it is found through the build order, chainNext. The
  // test of s->next keeps a hydrogen that is already linked from being linked to itself.
  S_AT* h = s->vk->chainNext;
  if (!h || std::strncmp(h->name, "hg", 5) != 0 || s->next == h) return;
  h->next = s->next;
  h->prev = s;
  if (s->next) s->next->prev = h;
  s->next = h;
  h->selMask |= 1u;
}


// Undoes the disulfides of the candidates (the "only" option).
void dropBridges(const std::vector<S_AT*>& atoms) {
  // Each sulphur frees only its own list. The partner still points back and, being a candidate
  // too, frees its list and regains its hydrogen on its own turn; setting names and codes twice
  // does no harm.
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
  // restrainBridge hangs its entries on one sulphur and on that sulphur's parent, so both atoms
  // are cleared for every candidate, whichever end carried them.
  for (S_AT* at : atoms) {
    dropBridgeRestraints(at);
    dropBridgeRestraints(at->vk->parent);
  }
}

// The entry is stored on at alone and names the partner; type is an index into sh->sscnty, which
// the caller must have checked for null.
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
  // Only the two S-S types have a choice of copy: local uses indices 0 and 1, otherwise 4 and 5.
  // The S-CB and CB-CB restraints use 2 and 3 in both cases.
  int shift = local ? 0 : SS_COPIES;
  if (!restrain(a, b, SS_SS1 + shift) || !restrain(a, b, SS_SS2 + shift) || !restrain(a, cb, SS_SC) ||
      !restrain(ca, cb, SS_CC) || !restrain(ca, b, SS_SC))
    return 0;
  markResidue(a->re, true);
  markResidue(b->re, true);
  if (settingOn("l_info")) wrou(" Info> %s <--> %s  disulfide bond restored\n", atst(b), atst(a));
  return 1;
}

// The single atoms of the two slots; false after the message.
bool pickPair(S_OB* ob, int slot1, int slot2, S_AT** e, S_AT** f) {
  *e = *f = nullptr;
  const char* which[2] = {"1st", "2nd"};
  int slots[2] = {slot1, slot2};
  S_AT** out[2] = {e, f};
  for (int k = 0; k < 2; k++) {
    // A negative slot is passed over and leaves its atom null, so it ends in the same message as
    // an empty selection. A second atom in a slot stops the search at once.
    if (slots[k] < 0) continue;
    uint32_t bit = slotBit(slots[k]);
    for (S_AT* at = obFirstAtom(ob); at; at = at->next) {
      if (!(at->selMask & bit)) continue;
      if (*out[k]) return wrer("[842] single atom must be selected in the %s selection", which[k]), false;
      *out[k] = at;
    }
  }
  if (!*e && !*f) return wrer("both selections are empty"), false;
  if (!*e) return wrer("1st selection is empty"), false;
  if (!*f) return wrer("[843] 2nd selection is empty"), false;
  if (!(*e)->vk || !(*f)->vk || *e == *f) return wrer("[834] vek-absurd"), false;
  return true;
}

int simpleBond(S_OB* ob, int slot1, int slot2) {
  S_AT *e, *f;
  if (!pickPair(ob, slot1, slot2, &e, &f)) return 0;
  if (listed(e, f)) return 1;
  if (!addExtra(e, f, "pNat->vk->c2")) return 0;
  // The bond must be known at both ends or at neither, so a failure at the second end takes the
  // first entry back.
  if (!addExtra(f, e, "pCat->vk->c2")) return dropExtraBond(e, f), 0;
  if (settingOn("l_info")) wrou(" Info> %s <--> %s  bond formed\n", atst(e), atst(f));
  return 1;
}

}  // namespace ssbonds

namespace ssbonds {

// These indices into sh->sscnty start right after the eight bridge types, so isBridgeType does not
// match them and undoing a disulfide leaves peptide restraints in place.
enum { SS_CN = 8, SS_CH = 9, SS_ON = 10, SS_OH = 11, SS_CCN = 12, SS_CCC = 14 };

bool real(const S_AT* at) { return at && !isVirtual(at); }

int bondedCount(const S_AT* at) {
  int n = 0;
  for (S_AT** p = at->nb; p && *p; p++) n++;
  return n;
}

// Tells a terminal atom from one that leads on. A carbonyl oxygen with one neighbour passes, while
// a hydroxyl oxygen that also lists its hydrogen does not.
bool onlyBondedTo(const S_AT* at, const S_AT* to) { return bondedCount(at) == 1 && at->nb[0] == to; }

// Clears slot 0 in the selection mask but leaves the atom in the chain; unlinking is the work of
// unlinkReplaced.
void reduce(S_AT* at) { at->selMask &= ~1u; }

// The restraints of the peptide bond c-n: the carbonyl oxygen and the
// backbone atom on the carbon's side, the hydrogen and the backbone
// carbon on the nitrogen's side; other atoms there count as replaced. The
// bond partners themselves are never among those.
int restorePeptide(S_AT* n, S_AT* c) {
  if (!n->nb || !n->nb[0] || !c->nb || !c->nb[0]) return wrer("[836] %s <--> %s  %s bond NOT restored", atst(c), atst(n), "peptide");
  S_AT *d = nullptr, *m = nullptr, *h = nullptr, *v = nullptr;
  for (S_AT** p = c->nb; *p; p++) {
    S_AT* k = *p;
    if (!real(k) || k == n) continue;
    if (!d && k->name[0] == 'o' && onlyBondedTo(k, c)) d = k;
    else if (k == c->vk->parent) m = k;
    else reduce(k);
  }
  S_AT* boat = n->vk->parent;
  // When the nitrogen was built from a hydrogen, that parent is the amide hydrogen, and the
  // backbone carbon is recognised as the neighbour that is its own phaseBase. In the other branch
  // the carbon is either the nitrogen's parent or built from it.
  if (boat && boat->name[0] == 'h') {
    h = boat;
    for (S_AT** p = n->nb; *p; p++) {
      S_AT* k = *p;
      if (!real(k) || k == c || k == h) continue;
      if (k->vk && k->vk->phaseBase == k) v = k;
      else reduce(k);
    }
  } else {
    for (S_AT** p = n->nb; *p; p++) {
      S_AT* k = *p;
      if (!real(k) || k == c) continue;
      if (!h && k->name[0] == 'h' && onlyBondedTo(k, n)) h = k;
      else if (k->name[0] == 'c' && (k == boat || (k->vk && k->vk->parent == n))) v = k;
      else reduce(k);
    }
  }
  if (!d) wrer("[837] O doubly bonded to %s not found", atst(c));
  if (!h) wrer("[838] H bonded to %s not found", atst(n));
  if (!m) wrer("[839] backbone C bonded to %s not found", atst(c));
  if (!v) wrer("[840] backbone C bonded to %s not found", atst(n));
  if (!d || !h || !m || !v) return wrer("[836] %s <--> %s  %s bond NOT restored", atst(c), atst(n), "peptide");
  if (!sh->sscnty) return wrer("[834] vek-absurd");
  // Seven distances hold the peptide geometry: C-N, C-CA, C-H, O-H, O-N, CA-N and CA-CA. All four
  // neighbours are needed for them, so a nitrogen without a hydrogen is refused above.
  if (!restrain(c, n, SS_CN) || !restrain(c, v, SS_CCN) || !restrain(c, h, SS_CH) || !restrain(d, h, SS_OH) ||
      !restrain(d, n, SS_ON) || !restrain(m, n, SS_CCN) || !restrain(m, v, SS_CCC))
    return 0;
  if (settingOn("l_info")) wrou(" Info> %s <--> %s  %s bond restored\n", atst(c), atst(n), "peptide");
  return 1;
}

}  // namespace ssbonds

namespace ssbonds {

enum { SC_SC = 15, SC_SO = 16, SC_SCC = 17, SC_CSC = 18, SC_CSO = 19, CTER_CLASS = 6 };

// Takes the replaced atoms after from out of the atom chain: an atom stays
// while it and its bond atom keep slot 0; the walk goes on through the
// residue of from and (more) the following C-terminal residues.
void unlinkReplaced(S_AT* from, bool more, bool info, const S_RE** printed) {
  // Clearing slot 0 on a removed atom makes later atoms built from it fail the same test. If a
  // hydroxyl oxygen is reduced, its hydrogen further down the chain goes too, though only the
  // oxygen was named as replaced.
  S_RE* home = from->re;
  for (S_AT* at = from->next; at;) {
    S_AT* next = at->next;
    bool inside = at->re == home || (more && at->re->rety && at->re->rety->classIndex == CTER_CLASS);
    if (!inside) break;
    S_AT* boat = at->vk ? at->vk->parent : nullptr;
    if ((at->selMask & 1u) && (!boat || (boat->selMask & 1u))) {
      at = next;
      continue;
    }
    reduce(at);
    // This has to be read before the links change. If the residue's first atom goes, firstAtom
    // moves to the next atom of the same residue, or to null when none is left.
    bool starts = at->re->firstAtom == at;
    if (at->prev) at->prev->next = at->next;
    if (at->next) at->next->prev = at->prev;
    if (starts) at->re->firstAtom = next && next->re == at->re ? next : nullptr;
    // Names follow an atom of their residue, else the full form.
    if (info) {
      if (*printed == at->re) wrou(",%s", at->name);
      else wrou(" %s", atst(at));
    }
    *printed = at->re;
    at->next = at->prev = nullptr;
    at = next;
  }
}

int peptideBond(S_OB* ob, int slot1, int slot2) {
  S_AT *e, *f;
  if (!pickPair(ob, slot1, slot2, &e, &f)) return 0;
  auto ns = [](const S_AT* x) { return x->name[0] == 'n' || x->name[0] == 's'; };
  // From here on e is the nitrogen or sulphur and f the carbon, whichever slot each came from; the
  // names and restraints below rely on this.
  if (ns(f) && e->name[0] == 'c') std::swap(e, f);
  else if (!(ns(e) && f->name[0] == 'c'))
    return wrer("[844] C and N/S atoms must be selected for peptide bond, not %s and %s", e->name, f->name);
  bool thio = e->name[0] == 's';
  S_AT *d = nullptr, *m = nullptr, *h = nullptr, *v = nullptr;
  // Atoms to be replaced are only gathered during the search, so a missing part or an existing
  // bond returns with the object unchanged.
  std::vector<S_AT*> replaced;
  for (S_AT** p = f->nb; p && *p; p++) {
    S_AT* k = *p;
    if (!real(k) || k == e) continue;
    if (!d && k->name[0] == 'o' && onlyBondedTo(k, f)) d = k;
    else if (k == f->vk->parent) m = k;
    else replaced.push_back(k);
  }
  S_AT* boat = e->vk->parent;
  if (boat && boat->name[0] == 'h') {
    if (settingOn("l_bug")) wrou("  SPECIAL CASE  Nter...  \n");
    h = boat;
    for (S_AT** p = e->nb; p && *p; p++) {
      S_AT* k = *p;
      if (!real(k) || k == h || k == f) continue;
      if (k->vk && k->vk->phaseBase == k) v = k;
      else replaced.push_back(k);
    }
  } else {
    // The first hydrogen is kept and further ones are replaced: with three on the nitrogen, one
    // stays and two go. Other neighbours are replaced only if they have no further bonds.
    for (S_AT** p = e->nb; p && *p; p++) {
      S_AT* k = *p;
      if (!real(k) || k == f) continue;
      if (!h && k->name[0] == 'h') h = k;
      else if (k->name[0] == 'c' && (k == boat || (k->vk && k->vk->phaseBase == k))) v = k;
      else if (onlyBondedTo(k, e)) replaced.push_back(k);
    }
  }
  // A thioester sulphur carries no hydrogen, so one found here is replaced as well, and its
  // absence is no error.
  if (thio && h) replaced.push_back(h);
  if (!h && !thio) wrer("[845] H bonded to %s not found", atst(e));
  if (!d) wrer("[846] O doubly bonded to %s not found", atst(f));
  if (!m) wrer("[847] backbone C bonded to %s not found", atst(f));
  if (!v) wrer("[848] backbone C bonded to %s not found", atst(e));
  if ((!h && !thio) || !d || !m || !v) return 0;
  if (listed(f, e)) return 1;
  if (!sh->sscnty) return wrer("[834] vek-absurd");
  if (!addExtra(f, e, "pCat->vk->c2")) return 0;
  // Half a bond is no bond: the carbon's entry goes again.
  if (!addExtra(e, f, "pNat->vk->c2")) return dropExtraBond(f, e), 0;
  // Only now, with every part found, do the replaced atoms go.
  d->vk->tMask |= 1u;
  for (S_AT* k : replaced) reduce(k);
  bool info = settingOn("l_info");
  const S_RE* printed = nullptr;
  if (!replaced.empty()) {
    if (info) wrou(" Info> %d atoms have been reduced:", static_cast<int>(replaced.size()));
    // The carbon's side also walks into following residues of the C-terminal class, since the new
    // bond takes the place of that end. The nitrogen's side stays within its own residue.
    unlinkReplaced(f, true, info, &printed);
    unlinkReplaced(e, false, info, &printed);
    if (info) wrou("\n");
  }
  setCode(f, 121);
  setCode(d, 81);
  d->vk->bond = 1.23;
  // The carbonyl oxygen gets ideal internal coordinates; the angle is 120 degrees in radians.
  d->vk->angle = 2.09439510239316;
  d->fcharge12 = 0;
  e->fcharge12 = 0;
  bool ok;
  if (thio) {
    setCode(e, 253);
    e->vk->bond = 1.8;
    ok = restrain(e, f, SC_SC) && restrain(e, m, SC_SCC) && restrain(e, d, SC_SO) && restrain(v, f, SC_CSC) &&
         restrain(v, d, SC_CSO);
  } else {
    setCode(e, 211);
    setCode(h, 11);
    ok = restrain(f, e, SS_CN) && restrain(f, v, SS_CCN) && restrain(f, h, SS_CH) && restrain(d, h, SS_OH) &&
         restrain(d, e, SS_ON) && restrain(m, e, SS_CCN) && restrain(m, v, SS_CCC);
  }
  if (!ok) return 0;
  if (info) wrou(" Info> %s <--> %s  %s bond formed\n", atst(f), atst(e), thio ? "thioester" : "peptide");
  return 1;
}

}  // namespace ssbonds

int mkpebo(S_OB* ob, int slot1, int slot2, bool simple) {
  if (!ob) return 0;
  return simple ? ssbonds::simpleBond(ob, slot1, slot2) : ssbonds::peptideBond(ob, slot1, slot2);
}

int rrssbo1(S_AT* a, S_AT* b, int type) {
  using namespace ssbonds;
  if (!a || !b || !a->vk || !b->vk) return wrer("[834] vek-absurd");
  switch (type) {
    case 1:
    case 4:
      return restrainBridge(a, b, type == 4);
    case 2:
      // restorePeptide takes the nitrogen first. rrssbo passes the carbon first, so the pair is
      // swapped here and either order is accepted.
      if (a->name[0] == 'c' && b->name[0] == 'n') std::swap(a, b);
      if (a->name[0] != 'n' || b->name[0] != 'c')
        return wrer("[835] C and N atoms must be selected for peptide bond, not %s and %s", a->name, b->name);
      return restorePeptide(a, b);
    case 3:
      if (settingOn("l_info")) wrou(" Info> %s <--> %s  %s bond NOT restored\n", atst(a), atst(b), "thioester");
      return 1;
    default:
      wrer("[841] vek-absurd in restore_cn_exbo (type %d requested, only 1,2,3 known)", type);
      return 1;
  }
}

int rrssbo(S_OB* ob) {
  if (!ob) return 1;
  // Chain numbers tell which end of a bridge comes later.
  std::unordered_map<const S_AT*, int> number;
  int k = 0;
  for (S_AT* at = obFirstAtom(ob); at; at = at->next) number[at] = k++;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!a->vk) continue;
    for (S_AT** p = a->vk->c2; p && *p; p++) {
      S_AT* b = *p;
      if (b->re == a->re) continue;
      auto nb = number.find(b);
      // Both sulphurs list the bridge, so it is restored only from the later one. With numbers 40
      // and 90, the visit at 90 makes the restraints and the visit at 40 does not. Peptide and
      // thioester bonds are taken from the carbon's side only.
      if (a->name[0] == 's' && b->name[0] == 's' && nb != number.end() && nb->second < number[a]) rrssbo1(a, b, 1);
      else if (a->name[0] == 'c' && b->name[0] == 'n') rrssbo1(a, b, 2);
      else if (a->name[0] == 'c' && b->name[0] == 's') rrssbo1(a, b, 3);
    }
  }
  return 1;
}

int mk1ssbo(S_AT* a, S_AT* b, bool local) {
  using namespace ssbonds;
  if (!a || !b || a == b || !a->vk || !b->vk) return wrer("[834] vek-absurd");
  if (listed(a, b) || listed(b, a)) return 1;
  if (!addExtra(a, b, "psg->vk->c2")) return 0;
  if (!addExtra(b, a, "pjsg->vk->c2")) return dropExtraBond(a, b), 0;
  unlinkThiolHydrogen(a);
  unlinkThiolHydrogen(b);
  if (atomCode(a) == CYSTEINE_S) setCode(a, CYSTINE_S);
  if (atomCode(b) == CYSTEINE_S) setCode(b, CYSTINE_S);
  // A unified sulphur keeps its code, so a bridge from it ends here with the extra bonds but
  // without restraints or the cystine residue name.
  if (atomCode(a) != CYSTINE_S) return 1;
  return restrainBridge(a, b, local);
}

int mkssbo(S_OB* ob, int slot1, int slot2, bool only, bool local, int kind) {
  using namespace ssbonds;
  if (!ob) return 0;
  if (kind == SSB_SIMPLE || kind == SSB_PEPTIDE) return mkpebo(ob, slot1, slot2, kind == SSB_SIMPLE);
  // Without a first slot the pairs are judged by distance, except for the sequence kind, which
  // needs neither slots nor coordinates.
  bool distance = slot1 < 0 && kind != SSB_SEQUENCE;
  bool bug = settingOn("l_bug");
  if (bug) wrou(" mkssbo CheckDist=%s FromTz=%s\n", distance ? "yes" : "no", "no");
  std::vector<S_AT*> atoms;
  for (S_AT* at = obFirstAtom(ob); at; at = at->next)
    if (at->vk && candidate(at)) atoms.push_back(at);
  if (only) dropBridges(atoms);
  int type = WD_UNKNOWN;
  const S_VADB* ss = static_cast<const S_VADB*>(fnimnaValue("ssThreshold", &type));
  double limit = ss && type == WD_REAL ? ss->value : 2.35;
  uint32_t bit1 = slot1 >= 0 ? slotBit(slot1) : 0;
  // With no second slot both residues must lie in the first, because the two masks are then the
  // same.
  uint32_t bit2 = slot2 >= 0 ? slotBit(slot2) : bit1;
  for (size_t i = 0; i < atoms.size(); i++) {
    S_AT* q = atoms[i];
    // Running j below i meets each pair once and never pairs an atom with itself: three sulphurs
    // give (1,0), (2,0) and (2,1).
    for (size_t j = 0; j < i; j++) {
      S_AT* r = atoms[j];
      bool yes;
      if (kind == SSB_SEQUENCE) {
        // The pairs the sequence named, each made once.
        yes = q->re->ssPartner == r->re;
        if (yes) q->re->ssPartner = r->re->ssPartner = nullptr;
      } else if (distance) {
        double dx = q->x - r->x, dy = q->y - r->y, dz = q->z - r->z;
        // Squares are compared to spare the root; the default 2.35 means a squared distance below
        // 5.5225, and a pair exactly at the limit is not joined.
        yes = dx * dx + dy * dy + dz * dz < limit * limit;
      } else {
        uint32_t mq = q->re->selMask, mr = r->re->selMask;
        yes = ((mq & bit1) && (mr & bit2)) || ((mq & bit2) && (mr & bit1));
      }
      if (bug) wrou(" mkssbo> %s %s %s\n", atst(q), atst(r), yes ? "yes" : "no");
      if (yes && !mk1ssbo(q, r, local)) return 0;
    }
  }
  return 1;
}

// Types are told apart by address: the pointer must fall in the first eight entries of the shared
// table. Without a table nothing counts as a bridge type.
bool isBridgeType(const S_CNTY* t) { return sh->sscnty && t >= sh->sscnty && t < sh->sscnty + ssbonds::SS_TYPES; }

void dropBridgeRestraints(S_AT* at) {
  S_VK* vk = at ? at->vk : nullptr;
  if (!vk || !vk->cn) return;
  // The list is closed up in place and ends at the entry with a null partner. Of bridge, other,
  // bridge, the middle entry moves to index 0 and the new end is written at index 1. A dropped
  // entry's more block is freed, while a kept entry carries its own along.
  int kept = 0;
  for (int i = 0; vk->cn[i].partner; i++) {
    if (isBridgeType(vk->cn[i].type)) free(vk->cn[i].more);
    else vk->cn[kept++] = vk->cn[i];
  }
  vk->cn[kept] = S_CNLI{};
}
