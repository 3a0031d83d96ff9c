// set drestraint on two atom selections: the i-th atom of the first paired
// with the i-th of the second, or with all one multicentre restraint of a
// numbered type between the two groups (its distance the r^-6 average over
// their pairs).
#include <cstdlib>  // for free
#include <vector>

#include "engine/forcefield/energy/restraints.h"  // addRestraint
#include "engine/forcefield/energy/restrainty.h"
#include "engine/objects/build/objnames.h"  // atst
#include "engine/objects/commands/pairrestraint.h"
#include "engine/objects/commands/restraintcmds.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/delparts.h"  // dtDrestraint
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace setdrestraintatoms {

struct Form {
  int slot1 = -1, slot2 = -1;
  int type = -1;               // -1: the restraints' own parameters
  const double* values = nullptr;
  int count = 0;
  bool only = false;
  unsigned long long info = 0;  // KF_info for the deletion's line
};

int atomSlot() {
  S_CMWD* w = gecmar(WD_ASELCONST);
  if (!w) w = gecmar(WD_ASELECTION);
  return w ? static_cast<int>(w->code) & 31 : -1;
}

std::vector<S_AT*> atomsOf(int slot) {
  std::vector<S_AT*> atoms;
  for (S_AT* a = fnNextAtom(nullptr, slot); a; a = fnNextAtom(a, slot)) atoms.push_back(a);
  return atoms;
}

S_OB* objectOf(const S_AT* a) { return a->re->ml->ob; }

bool knownType(int type) { return type >= 0 && type < sh->ncnty && sh->cnty && sh->cnty[type].defined; }

char insertion(const S_RE* re) { return re->ins ? re->ins : ' '; }

// The debugging echo of a restraint between a and b.
void echo(const S_AT* a, const S_AT* b) {
  if (!settingOn("l_bug")) return;
  const S_RE* ra = a->re;
  const S_RE* rb = b->re;
  wrou("cn> %4s %4d%c %4s %s %s -- %4s %4d%c %4s %s %s\n", ra->ml->name, ra->number, insertion(ra), ra->name, a->name,
       objectOf(a)->name, rb->ml->name, rb->number, insertion(rb), rb->name, b->name, objectOf(b)->name);
}

// The first group, an end mark, the second group and a final end, as the
// energy's group distance walks them.
S_AT** groupList(const std::vector<S_AT*>& one, const std::vector<S_AT*>& two) {
  S_AT** more = static_cast<S_AT**>(
      vkNNew0(sizeof(S_AT*), static_cast<long long>(one.size() + two.size() + 2), "S_CNLI", __FILE__, __LINE__));
  if (!more) return nullptr;
  size_t k = 0;
  for (S_AT* a : one) more[k++] = a;
  more[k++] = nullptr;
  for (S_AT* b : two) more[k++] = b;
  more[k] = nullptr;
  return more;
}

int multicentre(const Form& f, const std::vector<S_AT*>& one, const std::vector<S_AT*>& two) {
  S_OB* ob = objectOf(one[0]);
  for (S_AT* a : one) {
    if (!a->vk) return wrer("[2646] non-VEK atoms in 1st selection. %s", kSetDrestraintSyntax);
    if (objectOf(a) != ob) return wrer("[2647] cannot set drestraint to other object. %s", kSetDrestraintSyntax);
  }
  for (S_AT* b : two) {
    if (!b->vk) return wrer("[2646] non-VEK atoms in 2nd selection");
    if (objectOf(b) != ob)
      return wrer("[2647] cannot 'set drestraint' between diff. objects. %s", kSetDrestraintSyntax);
  }
  S_CNLI entry{};
  entry.partner = two[0];
  entry.active = 1;
  entry.type = sh->cnty + f.type;
  entry.more = groupList(one, two);
  if (!entry.more) return 0;
  if (f.only) dtDrestraint(f.slot1, f.slot2, f.info);
  if (!addRestraint(one[0], entry)) {
    free(entry.more);
    return 0;
  }
  echo(one[0], two[0]);
  if (settingOn("l_info"))
    wrou(" Info> one multicenter (%dx%d) dist. restraint imposed\n", static_cast<int>(one.size()),
         static_cast<int>(two.size()));
  setSettingInteger("i_out", 0);
  return 1;
}

int pairwise(const Form& f, const std::vector<S_AT*>& one, const std::vector<S_AT*>& two) {
  const bool warn = settingOn("l_warn");
  bool cleared = !f.only;
  int n = 0;
  int ok = 1;
  for (size_t i = 0; i < one.size(); i++) {
    S_AT* a = one[i];
    S_AT* b = two[i];
    if (a == b) {
      if (warn) wrwarn(" Warning> [316] skipping drestraint for %s (to itself)\n", atst(a));
      continue;
    }
    if (!a->vk) {
      ok = wrer("[2646] non-VEK atoms in 1st selection. %s", kSetDrestraintSyntax);
      break;
    }
    if (f.type >= 0 && objectOf(a) != objectOf(b)) {
      ok = wrer("[2647] cannot set drestraint to other object. %s", kSetDrestraintSyntax);
      break;
    }
    // The old restraints go only once a pair is sure to be set.
    if (!cleared) dtDrestraint(f.slot1, f.slot2, f.info), cleared = true;
    if (!set_cn_for_two_atoms(a, b, f.type, f.values, f.count, nullptr, 0)) {
      ok = 0;
      break;
    }
    echo(a, b);
    n++;
  }
  // The pairs set before an error stay, and so does their count.
  setSettingInteger("i_out", n);
  if (ok && settingOn("l_info")) wrou(" Info> %d dist.restraint%s imposed\n", n, n == 1 ? "" : "s");
  return ok;
}

}  // namespace setdrestraintatoms

int setDrestraintAtoms() {
  namespace sa = setdrestraintatoms;
  sa::Form f;
  const bool all = gecmop(cm_all) != 0;
  f.only = gecmop(cm_only) != 0;
  f.info = settingOn("l_info") ? KF_info : 0ULL;
  if (S_CMWD* t = gecmar(WD_INTCONST)) {
    f.type = static_cast<int>(t->code);
    if (t->code != f.type || !sa::knownType(f.type))
      return wrer("[2643] non-existing dist.restraint type #%d. %s", static_cast<int>(t->code), kSetDrestraintSyntax);
  } else if (const S_VADBAY* v = gecmdbay()) {
    f.values = v->pt;
    f.count = v->size;
  }
  f.slot1 = sa::atomSlot();
  f.slot2 = sa::atomSlot();
  if (f.slot1 < 0 || f.slot2 < 0) return wrer("[2642] %s", kSetDrestraintSyntax);
  const std::vector<S_AT*> one = sa::atomsOf(f.slot1), two = sa::atomsOf(f.slot2);
  if (one.empty()) return wrer("[2644] empty 1st selection. %s", kSetDrestraintSyntax);
  if (two.empty()) return wrer("[2644] empty 2nd selection. %s", kSetDrestraintSyntax);
  const bool group = all && !(one.size() == 1 && two.size() == 1);
  // The energy counts a group restraint only through a type: one with its
  // own bounds would add nothing, so the form takes a type number alone.
  if (group && f.type < 0) return wrer("[2642] %s", kSetDrestraintSyntax);
  if (!group && one.size() != two.size())
    return wrer("[2645] a_selections must select equal number of atoms. Do you mean: set drestraint all ...? %s",
                kSetDrestraintSyntax);
  return group ? sa::multicentre(f, one, two) : sa::pairwise(f, one, two);
}
