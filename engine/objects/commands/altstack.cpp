// Conformation stacks from alternative locations: each alternative
// becomes one conformation with atom masks that record which atoms it has;
// the atoms of later alternatives are folded into the first one's.
#include "engine/objects/commands/altstack.h"

#include <cstring>
#include <set>
#include <vector>

#include "engine/objects/commands/confload.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/objdelete.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/stackfix.h"
#include "engine/shell/vars/delparts.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"

namespace {

std::vector<S_AT*> chainAtoms(S_OB* ob) {
  std::vector<S_AT*> atoms;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next) atoms.push_back(a);
  return atoms;
}

// The atom of alternative first with a's name before a in its residue.
S_AT* partnerBefore(S_AT* a, char first) {
  for (S_AT* p = a->prev; p && p->re == a->re; p = p->prev)
    if (p->altLoc == first && !std::strcmp(p->name, a->name)) return p;
  return nullptr;
}

// A residue directly followed by one of the same number and insertion
// code keeps its alternatives apart.
bool residueAlternative(const S_RE* re) {
  return re->next && re->next->number == re->number && re->next->ins == re->ins;
}

// Marks the atoms of alternative c (the m-th, from 1) present.
void markAlternative(const std::vector<S_AT*>& atoms, char c, char first, int m, std::vector<bool>& doomed) {
  for (size_t i = 0; i < atoms.size(); i++) {
    S_AT* a = atoms[i];
    if (a->altLoc == ' ' || !a->altLoc) {
      a->selMask |= 1u;
    } else if (a->altLoc == c) {
      a->selMask |= 1u;
      S_AT* p = m > 1 ? partnerBefore(a, first) : nullptr;
      if (p) {
        p->x = a->x;
        p->y = a->y;
        p->z = a->z;
        p->selMask |= 1u;
        a->selMask &= ~1u;
        doomed[i] = true;
      }
    } else {
      a->selMask &= ~1u;
    }
  }
  if (m == 1) return;
  for (S_AT* a : atoms)
    if (a->altLoc == first && !(a->selMask & 1u) && a->name[0] != 'h' && !residueAlternative(a->re))
      a->selMask |= 1u;
}

}  // namespace

int mk_obj_stack_from_alter(S_OB_* ob, int flags) {
  if (!ob) return 0;
  std::vector<S_AT*> atoms = chainAtoms(ob);
  std::set<unsigned char> chars;
  for (S_AT* a : atoms) chars.insert(static_cast<unsigned char>(a->altLoc ? a->altLoc : ' '));
  bool quiet = flags & ALTSTACK_QUIET;
  if (chars.size() < 2) {
    if (!quiet && settingOn("l_warn")) wrwarn(" Warning> no alternatives found, nothing to do.\n");
    return 1;
  }
  if (!quiet && settingOn("l_info")) wrou(" Info> found %d alternatives.\n", static_cast<int>(chars.size()) - 1);
  S_AK ak{};
  S_OB* current = sh->cuob;
  sh->cuob = ob;
  std::vector<bool> doomed(atoms.size(), false);
  char first = 0;
  int m = 0;
  for (unsigned char c : chars) {
    if (c == ' ') continue;
    if (!m) first = static_cast<char>(c);
    markAlternative(atoms, static_cast<char>(c), first, ++m, doomed);
    if (!storeConf(&ak, -1, CONF_MASKS)) {
      dtStack(&ak);
      sh->cuob = current;
      return 0;
    }
  }
  // Deleting from the end keeps the earlier positions valid.
  UndoClearOnce once;
  int n = static_cast<int>(atoms.size());
  for (int i = n - 1; i >= 0; i--) {
    if (!doomed[i]) continue;
    fixStack(ob, &ak, i, 1, 0, ak.nAtoms - i - 1, nullptr, nullptr, "alternatives");
    S_AT* a = atoms[i];
    for (int k = 0; a->nb && a->nb[k];)
      if (!mkDtBond(a, a->nb[k], 1, nullptr, 0x100)) k++;
    dtAtom(a);
  }
  sh->cuob = current;
  bool stored = storeStackInOb(ob, &ak);
  dtStack(&ak);
  if (!stored) return wrer("cannot store stack into object '%s'\n", ob->name);
  return 1;
}
