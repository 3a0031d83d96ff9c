// Tree breaks of peptides (see treebreak.h). A separator is three atoms
// inserted just before the residue's carbonyl carbon "c":
//   vtc  at c, hanging on ca: it keeps the torsion phi that the side chain
//        is phased on;
//   vtn  at the residue's first backbone atom, hanging on the frame;
//   vtca at ca, hanging on vtn; c then hangs on vtca.
// So everything from c on is placed from the frame. The real bond c-ca
// stays as a ring closure and two zero-length restraints keep vtc on c and
// vtca on ca.
#include "engine/objects/commands/treebreak.h"

#include <cstdio>   // for snprintf
#include <cstdlib>  // for free
#include <cstring>
#include <initializer_list>
#include <utility>  // for swap
#include <vector>

#include "engine/forcefield/energy/pairlists.h"   // freeSfli
#include "engine/forcefield/energy/restraints.h"  // addRestraint, dropRestraintsNaming
#include "engine/forcefield/energy/restrainty.h"  // S_CNTY
#include "engine/objects/build/ictree.h"         // vkge, vkcoat, pinRootFrame
#include "engine/objects/build/insertatoms.h"    // addAtoms2re
#include "engine/objects/build/objnames.h"       // rest
#include "engine/objects/commands/bondtype.h"       // dropExtraBond
#include "engine/objects/commands/confload.h"       // loadConfFast
#include "engine/objects/model/confstack.h"      // S_AK, confStride
#include "engine/objects/model/objdelete.h"      // dtAtom, dropSlotLists
#include "engine/objects/model/objgeom.h"        // cotoad
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/resblock.h"  // freeResidueBlock
#include "engine/objects/model/restype.h"   // S_RETY
#include "engine/objects/model/selslots.h"  // obFirstAtom, residueAtoms, slotBit
#include "engine/objects/model/stackfix.h"  // fixStack
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/objloops.h"   // vknoob, vknoVEK
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"

namespace treebreak {

// Zero bounds make a quadratic tether of weight 1 (the energy's kind-1
// form); equal to numbered type 1 of the built-in types, so that a project
// read back finds that type for these restraints.
S_CNTY repairType = {"break repair", 1.0, 0.0, 0.0, 0.0, 0.0, CN_GLOBAL, 1};

const int kPseudoCode = 299;   // vtc, vtca
const int kVirtualCode = 302;  // vtn: placed from the frame like a molecule start
const uint16_t kBreakTorsionType = 25;
const unsigned long long kCartesianStack = 1ULL << 30;

// The atoms around the carbonyl carbon that both directions check.
struct Site {
  S_RE* re;
  S_AT* c;
  S_AT* o;
  S_AT* next;  // the next residue's first atom
};

bool named(const S_AT* a, const char* name) { return a && !std::strcmp(a->name, name); }
S_AT* parentOf(const S_AT* a) { return a && a->vk ? a->vk->parent : nullptr; }
S_AT* origin(int i) { return &sh->originAtoms[i]; }

int wrongResidue(const S_RE* re) {
  return wrer("something wrong with residue %s, couldn't make/repare a break", rest(re));
}

// The checks common to both directions; 1 with site filled.
int checkSite(S_RE* re, Site* s) {
  if (!re->rety || re->rety->classIndex != 0) return wrer("can only break aminoacids");
  S_AT* next = re->next ? residueAtoms(re->next) : nullptr;
  S_AT* o = next ? next->prev : nullptr;
  S_AT* c = o ? o->prev : nullptr;
  if (!named(o, "o") || !named(c, "c") || o->re != re || c->re != re || !c->vk || !next->vk ||
      parentOf(o) != c || parentOf(next) != c)
    return wrongResidue(re);
  *s = Site{re, c, o, next};
  return 1;
}

// The torsion master that a phase angle of a new atom hanging on parent
// gets: the first own torsion on that parent in chain order, as mkadat
// finds it; null when there is none.
S_AT* masterOn(const S_OB* ob, const S_AT* parent, const S_AT* self) {
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (a != self && a->vk && a->vk->tKind != 0 && a->vk->parent == parent) return a;
  return nullptr;
}

// A copy of the atom's ring-closure list with room for one more entry
// (the end marker copied, the new place left empty); null after the
// allocation message naming what.
S_AT** grownRingList(const S_AT* a, const char* what) {
  int n = 0;
  while (a->vk->c2 && a->vk->c2[n]) n++;
  S_AT** list = static_cast<S_AT**>(vkNNew0(sizeof(S_AT*), n + 2, what, __FILE__, __LINE__));
  if (list && n) std::memcpy(list, a->vk->c2, sizeof(S_AT*) * static_cast<size_t>(n));
  return list;
}

// Puts partner at the end of the atom's ring closures in the list that
// grownRingList made, with bond-stretching type 1.
void takeRingList(S_AT* a, S_AT** list, S_AT* partner) {
  int n = 0;
  while (list[n]) n++;
  list[n] = partner;
  list[n + 1] = nullptr;
  free(a->vk->c2);
  a->vk->c2 = list;
  if (n < 4) a->vk->c2ty = (a->vk->c2ty & ~(0xFFu << (8 * n))) | (1u << (8 * n));
}

// Takes block (kind 'a' or 'i') out of the residue's block list again and
// frees it: a last entry is cut, an inner one left released.
void dropBlock(S_RE* re, void* block) {
  const int n = re->tamm ? static_cast<int>(std::strlen(re->tamm)) : 0;
  for (int k = 0; k < n; k++) {
    if (re->mm[k] != block) continue;
    re->mm[k] = nullptr;
    re->tamm[k] = k == n - 1 ? 0 : '_';
    break;
  }
  free(block);
}

// Names of atoms and variables hold four characters.
void copyName(char (&to)[5], const char* name) { std::snprintf(to, sizeof to, "%.4s", name); }

void setNames(S_VK* v, const char* t, const char* a, const char* b) {
  copyName(v->tName, t);
  copyName(v->aName, a);
  copyName(v->bName, b);
}

// A separator atom placed on the real atom at.
void placeOn(S_AT* s, const S_AT* at, const char* name, int code, S_RE* re) {
  copyName(s->name, name);
  s->code = &sh->atomCodes[code];
  s->x = at->x, s->y = at->y, s->z = at->z;
  s->re = re;
  s->selMask = 1;
  s->occ = 1.0f;
  s->bfac = 20.0f;
  s->altLoc = ' ';
}

// Links the three new atoms into both chains between before and c.
void linkChain(S_AT* before, S_AT* sep, S_AT* c) {
  S_AT* prev = before;
  for (int i = 0; i < 3; i++) {
    S_AT* a = &sep[i];
    a->prev = prev;
    a->vk->chainPrev = prev;
    prev->next = a;
    if (prev->vk) prev->vk->chainNext = a;
    prev = a;
  }
  prev->next = c;
  prev->vk->chainNext = c;
  c->prev = prev;
  c->vk->chainPrev = prev;
}

// What a separator needs: its atoms with their records, the grown
// ring-closure lists of c and ca, and (on vtc and vtca) the restraints.
struct Parts {
  S_AT* atoms;
  S_VK* records;
  S_AT** ringC;
  S_AT** ringCa;
};

// Allocates every part before anything is linked, so that a failure
// leaves the object as it was. 1, or 0 after the allocation message with
// all parts freed again.
int allocateSeparator(S_RE* re, S_AT* c, S_AT* ca, Parts* p) {
  if (!addAtoms2re(re, &p->atoms, &p->records, 3, true)) return 0;
  for (int i = 0; i < 3; i++) p->atoms[i].vk = &p->records[i];
  p->ringC = grownRingList(c, "pat_c->vk->c2");
  p->ringCa = p->ringC ? grownRingList(ca, "pat_ca->vk->c2") : nullptr;
  S_CNLI hold{};
  hold.type = &repairType;
  hold.active = 1;
  hold.partner = c;
  bool ok = p->ringCa && addRestraint(&p->atoms[0], hold);
  hold.partner = ca;
  ok = ok && addRestraint(&p->atoms[2], hold);
  if (ok) return 1;
  free(p->ringC), free(p->ringCa);
  free(p->records[0].cn), free(p->records[2].cn);
  dropBlock(re, p->records);
  dropBlock(re, p->atoms);
  return 0;
}

// vtc stands where c stood: its torsion is the old phi, and the side chain
// phased on c is phased on vtc.
void standInForC(S_RE* re, S_AT* vtc, S_AT* c, S_AT* ca) {
  const S_VK* cv = c->vk;
  S_VK* v = vtc->vk;
  v->parent = ca;
  v->phaseBase = vtc;
  v->tKind = 1;
  setNames(v, std::strcmp(re->name, "pro") ? "phi" : "phip", "ac", "bc");
  v->tNum = cv->tNum, v->tMask = cv->tMask;
  v->torsion = cv->torsion, v->angle = cv->angle, v->bond = cv->bond;
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
    if (a != c && a->vk && a->vk->parent == ca && a->vk->phaseBase == c) a->vk->phaseBase = vtc;
}

// vtn hangs on the frame, its torsion a phase of the frame's first own
// torsion; vtca hangs on vtn and c on vtca; their variables from the
// present coordinates.
void hangFromFrame(const S_OB* ob, S_AT* vtn, S_AT* vtca, S_AT* c, S_AT* ca, S_AT* n) {
  pinRootFrame();
  S_VK* v = vtn->vk;
  v->parent = origin(2);
  setNames(v, "tvtn", "avtn", "bvtn");
  cotoad(origin(0), origin(1), origin(2), vtn, &v->bond, &v->angle, &v->torsion);
  S_AT* master = masterOn(ob, origin(2), vtn);
  v->tKind = master ? 0 : 1;
  v->phaseBase = master ? master : vtn;
  if (master) v->torsion -= master->vk->torsion;
  v = vtca->vk;
  v->parent = vtn;
  v->phaseBase = vtca;
  v->tKind = 1;
  setNames(v, "tvta", "avta", "bvta");
  cotoad(origin(1), origin(2), n, vtca, &v->bond, &v->angle, &v->torsion);
  S_VK* cv = c->vk;
  cv->parent = vtca;
  copyName(cv->tName, "tvtc");
  cv->tNum = kBreakTorsionType;
  cv->tMask = 0;
  double bond = cv->bond, angle = cv->angle;
  cotoad(origin(2), n, ca, c, &bond, &angle, &cv->torsion);
}

int insertSeparator(const Site& s, unsigned long long flags) {
  S_AT* c = s.c;
  S_AT* ca = c->vk->parent;
  if (named(ca, "vtca")) return wrer("residue %s already contains a tree break", rest(s.re));
  S_AT* n = parentOf(ca);
  if (!named(ca, "ca") || !ca->vk || ca->re != s.re || !n || !n->vk || !c->prev) return wrongResidue(s.re);
  Parts p{};
  if (!allocateSeparator(s.re, c, ca, &p)) return 0;
  S_AT *vtc = &p.atoms[0], *vtn = &p.atoms[1], *vtca = &p.atoms[2];
  placeOn(vtc, c, "vtc", kPseudoCode, s.re);
  placeOn(vtn, n, "vtn", kVirtualCode, s.re);
  placeOn(vtca, ca, "vtca", kPseudoCode, s.re);
  linkChain(c->prev, p.atoms, c);
  standInForC(s.re, vtc, c, ca);
  hangFromFrame(s.re->ml->ob, vtn, vtca, c, ca, n);
  takeRingList(c, p.ringC, ca);
  takeRingList(ca, p.ringCa, c);
  if (!(flags & TB_KEEP_FIXED)) {
    vtn->vk->tMask |= 1u, vtn->vk->aMask |= 1u, vtn->vk->bMask |= 1u;
    vtca->vk->tMask |= 1u, vtca->vk->aMask |= 1u;
    c->vk->tMask |= 1u;
  }
  return 1;
}

// ---- removal ---------------------------------------------------------------

// The atoms whose parent is p, among the residue's atoms and the next
// residue's.
std::vector<S_AT*> childrenOf(const S_AT* p, const S_RE* re) {
  std::vector<S_AT*> out;
  for (const S_RE* r = re; r && (r == re || r == re->next); r = r->next)
    for (S_AT* a = residueAtoms(r); a && a->re == r; a = a->next)
      if (a->vk && a->vk->parent == p) out.push_back(a);
  return out;
}

// The torsion of a from its absolute value: a phase is kept relative to
// its master's (new absolute) value.
void putTorsion(S_AT* a, double absolute, const std::vector<S_AT*>& siblings, const std::vector<double>& values) {
  S_VK* v = a->vk;
  if (v->tKind != 0 || !v->phaseBase || v->phaseBase == a) {
    v->torsion = absolute;
    return;
  }
  for (size_t k = 0; k < siblings.size(); k++)
    if (siblings[k] == v->phaseBase) {
      v->torsion = absolute - values[k];
      return;
    }
  v->torsion = absolute - (v->phaseBase->vk ? v->phaseBase->vk->torsion : 0.0);
}

// Sets, from the present Cartesian coordinates, the variables that change
// when c hangs on ca again instead of on vtca: the three of c; angle and
// torsion of c's children; the own torsions of their children (their
// phases share the change); and the phases once set against vtc's torsion,
// now set against c's. The real atoms then stay where they are.
void refitWithoutSeparator(S_AT* c, S_AT* ca, S_AT* vtc, const S_RE* re) {
  S_AT* n = parentOf(ca);
  S_AT* before = parentOf(n);
  if (!n || !before) return;
  S_VK* cv = c->vk;
  cotoad(before, n, ca, c, &cv->bond, &cv->angle, &cv->torsion);
  const double shift = vtc->vk->torsion - cv->torsion;
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
    if (a->vk && a->vk->tKind == 0 && a->vk->phaseBase == vtc) a->vk->torsion += shift;
  std::vector<S_AT*> kids = childrenOf(c, re);
  std::vector<double> absolute(kids.size()), angles(kids.size());
  for (size_t k = 0; k < kids.size(); k++) {
    double bond = kids[k]->vk->bond;
    absolute[k] = kids[k]->vk->torsion, angles[k] = kids[k]->vk->angle;
    cotoad(n, ca, c, kids[k], &bond, &angles[k], &absolute[k]);
  }
  for (size_t k = 0; k < kids.size(); k++) {
    kids[k]->vk->angle = angles[k];
    putTorsion(kids[k], absolute[k], kids, absolute);
  }
  for (S_AT* kid : kids)
    for (const S_RE* r = re; r && (r == re || r == re->next); r = r->next)
      for (S_AT* g = residueAtoms(r); g && g->re == r; g = g->next) {
        if (!g->vk || g->vk->parent != kid || g->vk->tKind == 0) continue;
        double bond = g->vk->bond, angle = g->vk->angle;
        cotoad(ca, c, kid, g, &bond, &angle, &g->vk->torsion);
      }
}

// Value slot of conformation k (three doubles per atom from slot 30).
double* stackValues(const S_AK* ak, int k) {
  return reinterpret_cast<double*>(static_cast<char*>(ak->data) + static_cast<size_t>(k) * ak->blocks * CF_BLOCK +
                                   CF_HEADER);
}

void swapValues(const S_AK* ak, const S_OB* ob, int k) {
  double* v = stackValues(ak, k);
  int i = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next, i++) {
    if (!a->vk) continue;
    double* p = v + 3 * i;
    std::swap(p[0], a->vk->torsion);
    std::swap(p[1], a->vk->angle);
    std::swap(p[2], a->vk->bond);
  }
}

int chainCount(const S_OB* ob, const S_AT* upTo, int* position) {
  int n = 0;
  for (const S_AT* a = obFirstAtom(ob); a; a = a->next, n++)
    if (a == upTo) *position = n;
  return n;
}

// Restore step 2: the shell's stack, stored for the object with the
// separator, gets every conformation converted and the separator cut out.
void convertStack(S_OB* ob, S_AT* c, S_AT* ca, S_AT* vtc, const S_RE* re) {
  S_AK* ak = sh->ak;
  int at = -1;
  const int n = chainCount(ob, vtc, &at);
  const bool matches = ak && ob == sh->cuob && at >= 0 && ak->nAtoms == n &&
                       ak->blocks == confStride(n, static_cast<unsigned long long>(ak->flags));
  if (!matches) {
    if (settingOn("l_warn")) wrwarn(" Warning> stack doesn't match the object and will not be updated\n");
    return;
  }
  // Cartesian conformations keep the real atoms' places as they are. A
  // preparation that failed leaves the stack in its old layout.
  if (ak->count > 0 && ak->data && !(ak->flags & kCartesianStack)) {
    if (!loadConfFast(ak, 0, CONF_FAST_PREPARE)) return;
    for (int k = 0; k < ak->count; k++) {
      swapValues(ak, ob, k);
      vkcoat();
      refitWithoutSeparator(c, ca, vtc, re);
      swapValues(ak, ob, k);
    }
    vkcoat();
    loadConfFast(ak, 0, CONF_FAST_END);
  }
  fixStack(ob, ak, at, 3, 0, n - at - 3, nullptr, nullptr, "chain break repair");
}

// Nothing may keep pointing at a separator atom that goes.
void forgetAtom(const S_AT* gone) {
  for (S_OB* o = sh->firstObject; o; o = o->next)
    for (S_AT* a = obFirstAtom(o); a; a = a->next)
      if (a->vk && a->vk->tetherTo == gone) a->vk->tetherTo = nullptr;
}

// Restore step 5: the separator's two blocks are freed when they are the
// residue's last ones.
void freeSeparatorBlocks(S_RE* re, S_AT* vtc, S_AT* vtn, S_AT* vtca) {
  const int n = re->tamm ? static_cast<int>(std::strlen(re->tamm)) : 0;
  const bool own = n >= 2 && re->tamm[n - 2] == 'a' && re->tamm[n - 1] == 'i' && re->mm[n - 2] == vtc &&
                   vtn == vtc + 1 && vtca == vtc + 2 && re->mm[n - 1] == vtc->vk && vtn->vk == vtc->vk + 1 &&
                   vtca->vk == vtc->vk + 2;
  if (!own) {
    if (settingOn("l_warn")) wrwarn("Warning> could not free memory from separator atoms in residue %s\n", rest(re));
    return;
  }
  freeResidueBlock(re, n - 1);
  freeResidueBlock(re, n - 2);
  re->mm[n - 2] = re->mm[n - 1] = nullptr;
  re->tamm[n - 2] = 0;
}

int removeSeparator(const Site& s, unsigned long long flags) {
  S_AT* c = s.c;
  S_AT* vtca = c->prev;
  S_AT* vtn = vtca ? vtca->prev : nullptr;
  S_AT* vtc = vtn ? vtn->prev : nullptr;
  if (!named(vtca, "vtca") || !named(vtn, "vtn") || !named(vtc, "vtc"))
    return wrer("residue %s does not seem to contain a separator", rest(s.re));
  S_AT* ca = parentOf(vtc);
  if (!vtc->vk || !vtn->vk || !vtca->vk || parentOf(c) != vtca || !named(ca, "ca") || !ca->vk ||
      !parentOf(parentOf(ca)))
    return wrongResidue(s.re);
  S_OB* ob = s.re->ml ? s.re->ml->ob : nullptr;
  if (flags & TB_STACK) convertStack(ob, c, ca, vtc, s.re);
  refitWithoutSeparator(c, ca, vtc, s.re);
  for (S_AT* a = residueAtoms(s.re); a && a->re == s.re; a = a->next)
    if (a->vk && a->vk->phaseBase == vtc && a != vtc) a->vk->phaseBase = c;
  S_VK* cv = c->vk;
  cv->parent = ca;
  std::memcpy(cv->tName, vtc->vk->tName, sizeof cv->tName);
  cv->tNum = vtc->vk->tNum;
  cv->tMask = vtc->vk->tMask;
  cv->tKind = vtc->vk->tKind;
  if (dropExtraBond(c, ca) && !c->vk->c2[0]) free(c->vk->c2), c->vk->c2 = nullptr;
  if (dropExtraBond(ca, c) && !ca->vk->c2[0]) free(ca->vk->c2), ca->vk->c2 = nullptr;
  // dtAtom links the chain around each atom, frees its restraints and
  // drops the restraints that name it.
  {
    UndoClearOnce once;
    for (S_AT* a : {vtca, vtn, vtc}) {
      forgetAtom(a);
      dtAtom(a);
    }
  }
  dropSlotLists();
  freeSeparatorBlocks(s.re, vtc, vtn, vtca);
  return 1;
}

}  // namespace treebreak

const S_CNTY* breakRepairType() { return &treebreak::repairType; }

int breakVEKtree(S_RE* re, unsigned long long flags) {
  if (!re || !re->ml || !re->ml->ob || !sh->originAtoms) return 0;
  treebreak::Site s{};
  if (!treebreak::checkSite(re, &s)) return 0;
  int ok = flags & TB_RESTORE ? treebreak::removeSeparator(s, flags) : treebreak::insertSeparator(s, flags);
  if (!ok) return 0;
  // The interaction lists and the variable-tree table name atoms by chain
  // order; they are built again.
  const S_OB* ob = re->ml->ob;
  if (sh->mksfliob == ob) {
    if (ob == sh->cuob) freeSfli();
    else sh->mksfliob = nullptr;
  }
  re->ml->flags |= NODE_CHANGED;
  return 1;
}

namespace treebreak {

// The residue of the selection in the current object: its atoms must all
// lie in one residue that has a next one. Null after the message.
S_RE* selectedResidue(const S_OB* ob, int slot) {
  const uint32_t bit = slot >= 0 ? slotBit(slot) : 0;
  S_RE* re = nullptr;
  bool single = bit != 0;
  for (S_AT* a = obFirstAtom(ob); a && single; a = a->next) {
    if (!(a->selMask & bit)) continue;
    if (!a->vk) return wrer(" Error> you can only break tree in VEK objects"), nullptr;
    if (!re) re = a->re;
    single = a->re == re;
  }
  if (!re || !single || !re->next) return wrer("Select a single non-terminal residue to break"), nullptr;
  return re;
}

}  // namespace treebreak

int vkBreakVEKtree(int mode) {
  if (vknoob()) return 0;
  S_OB* ob = sh->cuob;
  if (vknoVEK(ob)) return 0;
  unsigned long long flags = 0;
  if (!mode) flags |= TB_RESTORE;
  if (gecmop(cm_stack)) flags |= TB_STACK;
  S_RE* re = treebreak::selectedResidue(ob, gecmsl(-1));
  if (!re || !breakVEKtree(re, flags)) return 0;
  vkge();
  if (sh->graphicsActive) {
    compileLists(0xf7fff, 0);
    vkRedraw(1);
  }
  if (settingOn("l_info")) wrou(" Info> tree was %s at residue %s\n", mode ? "broken" : "restored", rest(re));
  return 1;
}

int fumiLocal() {
  S_OB* ob = sh->cuob;
  if (!ob) return 1;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re && re->next; re = re->next) {
      if (!re->rety || re->rety->classIndex != 0 || !re->next->rety || re->next->rety->classIndex != 0) continue;
      breakVEKtree(re, 1);
    }
  // The new atoms are placed only once the tree knows them.
  vkge();
  return 1;
}
