// Topology rebuild: vkzzob and the partner lists of mkhali.
#include "engine/objects/build/topology.h"

#include <algorithm>  // for copy
#include <cmath>
#include <cstdlib>  // for free
#include <cstring>  // for strchr, strlen, strncmp
#include <new>      // for bad_alloc
#include <vector>

#include "engine/objects/build/ictree.h"
#include "engine/objects/build/bondlists.h"  // for mkboli
#include "engine/objects/commands/autolink.h"  // for autoLink
#include "engine/objects/build/objnames.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/resblock.h"
#include "engine/objects/model/selslots.h"  // for obFirstAtom, residueAtoms, isVirtual
#include "engine/objects/build/vartypes.h"  // for dropOwnTypes
#include "engine/shell/interp/interp_pending.h"  // for compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // for settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

namespace topology {

enum { MARK_NONE = 0, MARK_SELF = 1, MARK_BONDED = 2, MARK_13 = 3, MARK_14 = 4 };

template <class F>
void eachAtomOfResidue(const S_RE* re, F f) {
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) f(a);
}

// Drops a leading bond to the atom "vt0", moving the bond codes with the
// list.
void dropVt0Bond(S_AT* a) {
  if (!a->nb || !a->nb[0] || std::strncmp(a->nb[0]->name, "vt0", 5) != 0) return;
  for (int k = 0; a->nb[k]; k++) a->nb[k] = a->nb[k + 1];
  a->bondCodes >>= 4;
  wrou(" WARNING> fixed bond to vt0 for %s\n", atst(a));
}

// The residue's block slot for its partner lists: its old list block is
// released and reused, else a '_' slot, else a new slot. -1 after the
// allocation message.
int partnerSlot(S_RE* re) {
  size_t n = re->tamm ? std::strlen(re->tamm) : 0;
  for (size_t k = 0; k < n; k++) {
    if (re->tamm[k] == 'c') {
      freeResidueBlock(re, static_cast<int>(k));
      re->mm[k] = nullptr;
      re->tamm[k] = '_';
    }
  }
  if (const char* free_ = re->tamm ? std::strchr(re->tamm, '_') : nullptr)
    return static_cast<int>(free_ - re->tamm);
  if (!ownResidueTables(re)) return -1;
  void** mm = static_cast<void**>(
      vkRealloc(re->mm, sizeof(void*), static_cast<long long>(n) + 1, "pre->mm", "void *", __FILE__, __LINE__));
  if (!mm) return -1;
  re->mm = mm;
  char* tamm = static_cast<char*>(
      vkRealloc(re->tamm, 1, static_cast<long long>(n) + 2, "pre->tamm", "char", __FILE__, __LINE__));
  if (!tamm) return -1;
  re->tamm = tamm;
  mm[n] = nullptr;
  tamm[n] = '_';
  tamm[n + 1] = 0;
  return static_cast<int>(n);
}

// The lists of one residue's atoms: per atom its start in each area.
struct ResidueLists {
  std::vector<S_AT*> area13, area14;
  std::vector<S_AT*> atoms;
  std::vector<size_t> start13, start14;
};

void collectAtom(S_AT* a, ResidueLists& l) {
  l.atoms.push_back(a);
  l.start13.push_back(l.area13.size());
  l.start14.push_back(l.area14.size());
  if (isVirtual(a)) {
    l.area13.push_back(nullptr);
    l.area14.push_back(nullptr);
    return;
  }
  dropVt0Bond(a);
  a->altLoc = MARK_SELF;
  for (S_AT** b = a->nb; b && *b; b++)
    if (!isVirtual(*b)) (*b)->altLoc = MARK_BONDED;
  size_t from13 = l.area13.size();
  for (S_AT** b = a->nb; b && *b; b++) {
    for (S_AT** c = (*b)->nb; c && *c; c++) {
      if ((*c)->altLoc != MARK_NONE || isVirtual(*c)) continue;
      (*c)->altLoc = MARK_13;
      l.area13.push_back(*c);
    }
  }
  size_t to13 = l.area13.size();
  l.area13.push_back(nullptr);
  size_t from14 = l.area14.size();
  for (size_t i = from13; i < to13; i++) {
    for (S_AT** e = l.area13[i]->nb; e && *e; e++) {
      if ((*e)->altLoc != MARK_NONE || isVirtual(*e)) continue;
      (*e)->altLoc = MARK_14;
      l.area14.push_back(*e);
    }
  }
  size_t to14 = l.area14.size();
  l.area14.push_back(nullptr);
  a->altLoc = MARK_NONE;
  for (S_AT** b = a->nb; b && *b; b++) (*b)->altLoc = MARK_NONE;
  for (size_t i = from13; i < to13; i++) l.area13[i]->altLoc = MARK_NONE;
  for (size_t i = from14; i < to14; i++) l.area14[i]->altLoc = MARK_NONE;
}

// Copies the residue's lists into one block of the residue.
int storeLists(S_RE* re, const ResidueLists& l) {
  int slot = partnerSlot(re);
  if (slot < 0) return 0;
  size_t n = l.area13.size() + l.area14.size();
  S_AT** block = NNEW(S_AT*, static_cast<long long>(n ? n : 1));
  if (!block) return 0;
  std::copy(l.area13.begin(), l.area13.end(), block);
  std::copy(l.area14.begin(), l.area14.end(), block + l.area13.size());
  re->mm[slot] = block;
  re->tamm[slot] = 'c';
  for (size_t i = 0; i < l.atoms.size(); i++) {
    S_VK* v = l.atoms[i]->vk;
    v->ex13 = block + l.start13[i];
    v->ex14 = block + l.area13.size() + l.start14[i];
  }
  return 1;
}

}  // namespace topology

int mkhali(S_OB* ob) {
  using namespace topology;
  if (!ob) return 0;
  // The walk marks atoms in altLoc; their own characters come back after.
  std::vector<char> saved;
  std::vector<S_AT*> all;
  try {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      all.push_back(a);
      saved.push_back(a->altLoc);
    }
  } catch (const std::bad_alloc&) {
    return wrer("[857] mkhali: out of buffer space");
  }
  for (S_AT* a : all) a->altLoc = MARK_NONE;
  int ok = 1;
  try {
    for (S_ML* ml = ob->firstMol; ml && ok; ml = ml->next) {
      for (S_RE* re = ml->firstRes; re && ok; re = re->next) {
        ResidueLists l;
        eachAtomOfResidue(re, [&](S_AT* a) {
          if (a->vk) collectAtom(a, l);
        });
        if (!l.atoms.empty()) ok = storeLists(re, l);
      }
    }
  } catch (const std::bad_alloc&) {
    ok = wrer("[857] mkhali: out of buffer space");
  }
  for (size_t i = 0; i < all.size(); i++) all[i]->altLoc = saved[i];
  return ok;
}

int vkzzob(S_OB* ob, unsigned long long options) {
  using namespace topology;
  if (!ob) return 0;
  bool bug = settingOn("l_bug");
  if (options & ZZ_BONDS_CHANGED) {
    mkadat(ob);
    if (bug) wrou("after mkadat()\n");
    if (!mkboli(ob, 4, nullptr)) return wrer("[818] in mkboli()");
  }
  S_OB* remembered = sh->cuob;
  if (!mkhali(ob)) return 0;
  dropOwnTypes(ob);
  S_AT* last = nullptr;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    S_VK* v = a->vk;
    if (!v) continue;
    last = a;
    double phi = v->torsion;
    if (v->tKind == 0 && v->phaseBase && v->phaseBase->vk) phi += v->phaseBase->vk->torsion;
    v->sang = std::sin(v->angle);
    v->cang = std::cos(v->angle);
    v->stor = std::sin(phi);
    v->ctor = std::cos(phi);
  }
  if (bug && last) wrou(" Last atom %s, toty: %d\n", atst(last), last->vk->tNum);
  sh->cuob = ob;
  if (!vkge()) {
    // An object rebuilt on the side (read into an array, say) never stays
    // current.
    if (options & ZZ_KEEP_CURRENT) sh->cuob = remembered;
    return 0;
  }
  vkcoat();
  if (options & ZZ_KEEP_CURRENT) {
    sh->cuob = remembered;
    // The shell's body table belongs to its current object again.
    if (remembered && remembered != ob && remembered->type == 0) vkge();
    return 1;
  }
  countObject();
  if (settingOn("l_autoLink")) autoLink(ob, settingOn("l_info") ? 0 : AUTOLINK_QUIET);
  if (sh->graphicsActive) {
    compileLists(0xf7fff, 0);
    vkRedraw(1);
  }
  return 1;
}
