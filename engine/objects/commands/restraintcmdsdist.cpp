// set drestraint: the choice among its forms, the type form (a numbered
// distance-restraint type defined or redefined) and the field form
// (restraints weighted by 1/d^2 between the atoms of an object from a
// distance matrix).
#include <climits>  // INT_MAX
#include <cmath>
#include <cstdio>

#include "engine/forcefield/energy/restraints.h"  // realloc_cnli
#include "engine/forcefield/energy/restrainty.h"
#include "engine/objects/commands/pairrestraint.h"  // set_cn_for_two_atoms
#include "engine/objects/commands/restraintcmds.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknolb, vknoob, vknoVEK
#include "engine/shell/interp/setforms.h"  // vkSetDrestraintPairs
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"  // NOMORE_MESSAGE
#include "tables/shell/pitem.h"  // PT_LABEL3D

const char kSetDrestraintSyntax[] =
    "Syntax: (only atoms in VEK object can be restrainted)\n  set drestraint <i_ty>|<R3_low_up_wt>   <as_1> <as_2> "
    "[only]\n  set drestraint all <i_ty> <as_group1> <as_group2> [only] # multiple restraint\n  set drestraint "
    "<distpairs> [<os_VEK>] [<i_cntype>|<R3_low_up_wt>] [only] [find [edit]]\n  set drestraint field <distmatrix> "
    "[<os_>] [<r_distance_scale_factor>(1.)] \n  see also:  set drestraint type ... \n";

namespace setdrestraint {

const char kTypeSyntax[] =
    "Syntax:\n  set drestraint type [<i_type>] <r_weight> <r_lower> <r_upper> <r_target_dist> [<r_bs> local] # "
    "<i_type> returned in i_2out if not specified\n";

// Bounds and weight of a field restraint closer than this.
const double kClosest = 0.001;
const double kClosestWeight = 11.570795326784896;
const double kWeightKnee = 10;

double value(const S_CMWD* w) { return w->type == WD_INTCONST ? static_cast<double>(w->code) : w->real; }

// The first argument is a parray of pair-distance sets.
bool pairForm() {
  const S_CMWD* w = fncmar(WD_PARRAYCONST, 0);
  const S_VAPTAY* p = w ? static_cast<const S_VAPTAY*>(w->value) : nullptr;
  return p && p->itemKind == PT_LABEL3D;
}

// The words left after a form are not the command's business any more.
void dropRemainingWords() {
  if (sh->command) sh->command->next = nullptr;
}

// Type number and values in command order: a leading integer is the
// number, the rest are values.
struct TypeWords {
  long long number = -1;
  bool numbered = false;
  double v[4] = {0, 0, 0, 0};
  int n = 0;
};

TypeWords typeWords() {
  TypeWords t;
  for (S_CMWD* w; (w = gecmnu());) {
    if (!t.numbered && !t.n && w->type == WD_INTCONST) {
      t.number = w->code;
      t.numbered = true;
    } else if (t.n < 4) {
      t.v[t.n++] = value(w);
    }
  }
  return t;
}

// 1/d^2 flattened above the knee, so that near atoms do not dominate.
double fieldWeight(double d) {
  if (d < kClosest) return kClosestWeight;
  double w = 1 / (d * d);
  return w > kWeightKnee ? kWeightKnee + std::atan(w - kWeightKnee) : w;
}

// Restraints between the atoms of ob whose matrix indices (their numbers
// along the atom chain, from 1) lie within m; their count, or -1 after an
// allocation failure.
int fieldRestraints(S_OB* ob, const S_VAMT* m, double scale) {
  int n = 0, k = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    const int ia = ++k;
    // The first two atoms of the chain carry no distance.
    if (ia < 3 || ia > m->rows) continue;
    int kb = ia;
    for (S_AT* b = a->next; b; b = b->next) {
      const int ib = ++kb;
      if (ib > m->cols) break;
      const double d = m->mt[ia - 1][ib - 1] * scale;
      const double bound = d < kClosest ? kClosest : d;
      const double values[3] = {bound, bound, fieldWeight(d)};
      if (!set_cn_for_two_atoms(a, b, -1, values, 3, nullptr, 0)) return -1;
      n++;
    }
  }
  return n;
}

}  // namespace setdrestraint

int setDrestraintType() {
  namespace sd = setdrestraint;
  const bool local = gecmop(cm_local) != 0;
  const sd::TypeWords t = sd::typeWords();
  const long long number = t.numbered ? t.number : sh->ncnty;
  if (number < 0) return wrer("[2640] Negative numbers are designed for other purposes. %s", sd::kTypeSyntax);
  if (t.n < 3 || t.v[2] == 0) return wrer("[2641]. %s", sd::kTypeSyntax);
  const int count = sh->cnty ? sh->ncnty : 0;
  // The table counts its records in an int: a number past that cannot be
  // held, as if the memory had run out.
  if (number >= INT_MAX) return wrer("%s", NOMORE_MESSAGE[0]);
  if (number >= count && !realloc_cnli(static_cast<int>(number + 1 - count))) return 0;
  S_CNTY* c = &sh->cnty[number];
  const bool before = c->defined != 0;
  c->name = nullptr;
  c->w = t.v[0];
  c->lo = t.v[1];
  c->up = t.v[2];
  c->kind = local ? CN_LOCAL : CN_GLOBAL;
  c->sharp = local && t.n > 3 ? t.v[3] : 0;
  const double target = !local && t.n > 3 ? t.v[3] : (c->lo + c->up) / 2;
  c->target2 = target * target;
  c->defined = 1;
  if (settingOn("l_info")) wrou(" Info> dist.restraint type #%d is %s\n", static_cast<int>(number), before ? "RESET" : "set");
  setSettingInteger("i_2out", number);
  sd::dropRemainingWords();
  return 1;
}

int setDrestraintField() {
  namespace sd = setdrestraint;
  S_CMWD* mw = gecmar(WD_MATRIXCONST);
  const bool field = gecmop(cm_field) != 0;
  if (!mw || !mw->value) return wrer("[2642] %s", kSetDrestraintSyntax);
  if (!field)
    return wrer(" use 'field'. the default behavior is not designed yet, sorry, .. it is coming if you ask for it");
  const S_VAMT* m = static_cast<const S_VAMT*>(mw->value);
  S_OB* ob = sh->cuob;
  S_CMWD* sel = gecmar(WD_ASELCONST);
  if (!sel) sel = gecmar(WD_ASELECTION);
  if (sel) {
    ob = fsslob(static_cast<int>(sel->code) & 31);
    if (!ob || ob->type != 0) return wrer(" object not defined");
  }
  if (!ob || ob->type != 0) return wrer("[2642] %s", kSetDrestraintSyntax);
  // The molecule records keep no tree scale, so without a number the
  // matrix is taken as it is.
  const S_CMWD* sw = gecmnu();
  const double scale = sw ? sd::value(sw) : 1.0;
  const int n = m->mt ? sd::fieldRestraints(ob, m, scale) : 0;
  if (n < 0) return 0;
  if (settingOn("l_info"))
    wrou(" %d drestraints weighted as 1./d^2 and from distance matrix '%s' multiplied by dscale= %.1f set\n", n,
         m->name, scale);
  return 1;
}

int vkSetDrestraint() {
  namespace sd = setdrestraint;
  // The pair-distance form names its own target object.
  if (sd::pairForm()) return vkSetDrestraintPairs();
  if (vknolb(0, 0) || vknoob() || vknoVEK(sh->cuob)) return 0;
  if (gecmop(cm_type)) return setDrestraintType();
  if (fncmar(WD_MATRIXCONST, 0) || fncmop(cm_field)) return setDrestraintField();
  if (n_cmar(WD_ASELCONST) + n_cmar(WD_ASELECTION) >= 2) return setDrestraintAtoms();
  return wrer("[2642] %s", kSetDrestraintSyntax);
}
