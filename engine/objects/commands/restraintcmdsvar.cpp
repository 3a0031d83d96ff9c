// set vrestraint: one variable restraint over the variables of a variable
// selection (a probability zone, an energy well or bump, or a fixed
// energy), or the library's variable-restraint types imposed on residues.
#include <cmath>
#include <cstdio>
#include <cstdlib>  // for free
#include <cstring>
#include <vector>

#include "engine/forcefield/energy/vrestraints.h"  // freeVariableRestraints
#include "engine/forcefield/energy/vrestrainty.h"
#include "engine/objects/build/ictree.h"  // vkge
#include "engine/objects/commands/restraintcmds.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknolb, vknoob, vknorsty, vknoVEK
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "engine/util/wildcard.h"

namespace setvrestraint {

const char kUse[] = "Use: set vrestraint <a_residue(s)> [\"rsName1\", \"rsName2\", ...]\n";
const double kDegree = M_PI / 180;
const int kNameLength = 15;

// What the options ask of the restraints.
struct Options {
  bool print = false;
  bool only = false;
  bool energy = false, fix = false;
  bool sstructure = false;
  const char* name = nullptr;
};

double number(double def) {
  const S_CMWD* w = gecmnu();
  if (!w) return def;
  return w->type == WD_INTCONST ? static_cast<double>(w->code) : w->real;
}

int countOf(const S_RS* rs) {
  int n = 0;
  while (rs && rs[n].on) n++;
  return n;
}

void freeMade(std::vector<S_RS>& made) {
  for (S_RS& r : made) std::free(r.on);
  made.clear();
}

// The energy's derived values of width squared w2 and energy e. With
// w2 = 1 the flat part reaches the wall and the wall's factor, never used,
// would divide by zero.
void derive(S_RS* r) {
  r->q = (3 * r->w2 - 1) / 2;
  r->r = r->w2 == 1 ? 0 : 2 * r->e / std::pow(1 - r->w2, 3);
}

// The object's restraints become the new ones (only) or get them
// appended; the new ones are freed after an allocation failure.
int install(S_OB* ob, std::vector<S_RS>& made, bool only) {
  const int before = only ? 0 : countOf(ob->rs);
  const int total = before + static_cast<int>(made.size()) + 1;
  S_RS* list = only ? static_cast<S_RS*>(vkNNew0(sizeof(S_RS), total, "S_RS", __FILE__, __LINE__))
                    : static_cast<S_RS*>(vkRenew(ob->rs, sizeof(S_RS), total, "sh->cuob->rs", "S_RS", __FILE__, __LINE__));
  if (!list) {
    freeMade(made);
    return 0;
  }
  if (only) freeVariableRestraints(ob);
  for (size_t i = 0; i < made.size(); i++) list[before + i] = made[i];
  std::memset(&list[total - 1], 0, sizeof(S_RS));
  ob->rs = list;
  made.clear();
  return 1;
}

// ---- the variable-selection form

struct Variable {
  S_AT* atom;
  int kind;  // 0 torsion, 1 angle, 2 bond length
};

std::vector<Variable> selectedVariables(S_OB* ob, int slot) {
  const uint32_t bit = slotBit(slot);
  std::vector<Variable> v;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    const S_VK* vk = a->vk;
    if (!vk) continue;
    if (vk->tMask & bit) v.push_back({a, 0});
    if (vk->aMask & bit) v.push_back({a, 1});
    if (vk->bMask & bit) v.push_back({a, 2});
  }
  return v;
}

double currentValue(const Variable& v) {
  const S_VK* vk = v.atom->vk;
  return v.kind == 0 ? vk->torsion : v.kind == 1 ? vk->angle : vk->bond;
}

void report(int n, const S_RS& r, double radius, double flat) {
  const char* s = n == 1 ? "" : "s";
  if (r.kind == 1)
    wrou(" Info> %d multidimensional vrestraint%s (zones for biased jumps with relative probability %.2f ) imposed\n",
         n, s, r.prob);
  else if (r.e >= 0)
    wrou(" Info> %d vrestraint%s (energy bump%s of height %.1f,action radius of %.1f with %.2f flat center) "
         "imposed\n",
         n, s, s, r.e, radius, flat);
  else
    wrou(" Info> %d vrestraint%s (energy well%s of depth %.1f,action radius of %.1f with %.2f flat center) "
         "imposed\n",
         n, s, s, -r.e, radius, flat);
}

int variableForm(int slot, const Options& o) {
  S_RS r{};
  double p = 1, e = -10, c = 0;
  if (o.energy) {
    r.kind = 0;
    e = number(-10);
    c = number(0);
  } else if (o.fix) {
    r.kind = 2;
    e = number(-10);
    p = number(1);
  } else {
    r.kind = 1;
    p = number(1);
  }
  if (p < 0)
    return wrer("[2648] negative probability [%.2f]. To impose an energy well, use 'set vrestraint energy ..'", p);
  const double radius = number(30);
  // A zero width would make every distance from the centre infinite.
  if (radius == 0) return wrer(" the action radius must not be 0");
  const S_VADBAY* centres = gecmdbay();
  S_OB* ob = fsobvasl(slot);
  if (!ob) ob = sh->cuob;
  sh->cuob = ob;
  if (ob && ob->type == 0 && !vkge()) return 0;
  const std::vector<Variable> vars = ob && ob->type == 0 ? selectedVariables(ob, slot) : std::vector<Variable>();
  const int nv = static_cast<int>(vars.size());
  if (centres && centres->size != nv)
    return wrer("[2649] the array of values (%d elements) must correspond to the selection (%d elements)",
                centres->size, nv);
  std::vector<S_RS> made;
  if (nv) {
    r.on = static_cast<S_ON*>(vkNNew0(sizeof(S_ON), nv + 1, "S_ON", __FILE__, __LINE__));
    if (!r.on) return 0;
    for (int i = 0; i < nv; i++) {
      S_ON& on = r.on[i];
      const bool length = vars[i].kind == 2;
      on.atom = vars[i].atom;
      on.kind = vars[i].kind;
      on.centre = centres ? centres->pt[i] * (length ? 1 : kDegree) : currentValue(vars[i]);
      on.width = radius * (length ? 1 : kDegree);
      on.inv2 = 1 / (on.width * on.width);
    }
    r.e = e;
    r.w2 = c * c;
    r.prob = p;
    std::snprintf(r.name, kNameLength + 1, "%s", o.name ? o.name : "lc");
    derive(&r);
    made.push_back(r);
    if (!install(ob, made, o.only)) return 0;
  } else if (o.only && ob) {
    freeVariableRestraints(ob);
  }
  if (o.print) report(nv ? 1 : 0, r, radius, c);
  setSettingInteger("i_out", nv ? 1 : 0);
  return 1;
}

// ---- the residue form

const S_RSTY* typeNamed(const char* name) {
  for (int i = 0; i < sh->nrsty; i++)
    if (!std::strcmp(sh->rsty[i].name, name)) return &sh->rsty[i];
  return nullptr;
}

// The residue of a variable at position (1: re itself), in re's molecule;
// from the second on it must match the variable's pattern.
const S_RE* residueAt(const S_RE* re, const S_ONTY& v) {
  const S_RE* r = re;
  for (int k = 1; r && k < v.position; k++) r = r->next && r->next->ml == re->ml ? r->next : nullptr;
  if (!r || (v.position >= 2 && !pn_match(v.pattern, r->name))) return nullptr;
  return r;
}

// The first atom of the residue with a variable of that name; its kind in
// *kind.
S_AT* variableAtom(const S_RE* re, const char* name, int* kind) {
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
    const S_VK* vk = a->vk;
    if (!vk) continue;
    const char* names[3] = {vk->tName, vk->aName, vk->bName};
    for (int k = 0; k < 3; k++)
      if (!std::strcmp(names[k], name)) {
        *kind = k;
        return a;
      }
  }
  return nullptr;
}

// The type's variables found from re on; false when one is missing.
bool typeVariables(const S_RE* re, const S_RSTY& t, std::vector<S_ON>* out) {
  out->clear();
  for (const S_ONTY* v = t.vars; v && v->position; v++) {
    if (!std::strcmp(v->name, "dumm")) continue;
    const S_RE* r = residueAt(re, *v);
    int kind = 0;
    S_AT* a = r ? variableAtom(r, v->name, &kind) : nullptr;
    if (!a) return false;
    out->push_back({a, kind, v->centre, v->width, 1 / (v->width * v->width)});
  }
  return true;
}

// Whether a type is tried on the residue when every type is: the first
// pattern matches its name, and with sstructure a phi/psi region fits a
// helix ("?a") or a strand ("?b").
bool typeFits(const S_RE* re, const S_RSTY& t, bool sstructure) {
  const S_ONTY* first = t.vars;
  if (!first || !first->position || !pn_match(first->pattern, re->name)) return false;
  if (!sstructure || std::strcmp(first->name, "phi")) return true;
  if (re->ss == 'H') return t.name[1] == 'a';
  if (re->ss == 'E') return t.name[1] == 'b';
  return true;
}

int addTypeRestraint(const S_RSTY& t, const std::vector<S_ON>& vars, const Options& o, std::vector<S_RS>* made) {
  S_RS r{};
  r.on = static_cast<S_ON*>(vkNNew0(sizeof(S_ON), static_cast<long long>(vars.size()) + 1, "S_ON", __FILE__, __LINE__));
  if (!r.on) return 0;
  for (size_t i = 0; i < vars.size(); i++) r.on[i] = vars[i];
  r.kind = o.energy ? 0 : o.fix ? 2 : t.kind;
  r.e = t.energy;
  r.w2 = t.w2;
  r.prob = t.prob;
  std::snprintf(r.name, sizeof r.name, "%s", t.name);
  derive(&r);
  made->push_back(r);
  return 1;
}

// The restraints of the types on one residue; 0 after an allocation
// failure.
int imposeOn(const S_RE* re, const std::vector<const S_RSTY*>& types, bool chosen, const Options& o,
             std::vector<S_RS>* made) {
  bool announced = false;
  std::vector<S_ON> vars;
  for (const S_RSTY* t : types) {
    if (!chosen && !typeFits(re, *t, o.sstructure)) continue;
    if (!typeVariables(re, *t, &vars)) continue;
    if (!addTypeRestraint(*t, vars, o, made)) return 0;
    if (!o.print) continue;
    if (!announced) wrou(" Info> imposing to  %d %s:", re->number, re->name);
    announced = true;
    wrou(" %4s", t->name);
  }
  if (announced) wrou("\n");
  return 1;
}

int residueForm(const Options& o) {
  S_CMWD* w = gecmar(WD_ASELCONST);
  if (!w) w = gecmar(WD_ASELECTION);
  if (!w) return wrer("[2650] specify residues. %s", kUse);
  const int slot = static_cast<int>(w->code) & 31;
  if (sh->slotLevel[slot] != LEVEL_RESIDUE) return wrer("[2651] wrong selection level. %s", kUse);
  std::vector<const S_RSTY*> types;
  for (const char* name; (name = gecmst(nullptr));) {
    const S_RSTY* t = typeNamed(name);
    if (!t) return wrer("[2652] unrecognized %d-th restraint type", static_cast<int>(types.size()) + 1);
    types.push_back(t);
  }
  const bool chosen = !types.empty();
  if (!chosen)
    for (int i = 0; i < sh->nrsty; i++) types.push_back(&sh->rsty[i]);
  S_OB* ob = fsslob(slot);
  if (ob) sh->cuob = ob;
  if (vknoVEK(sh->cuob)) return 0;
  ob = sh->cuob;
  std::vector<S_RS> made;
  for (S_RE* re = fnNextRes(nullptr, slot); re; re = fnNextRes(re, slot)) {
    if (re->ml->ob != ob) continue;
    if (!imposeOn(re, types, chosen, o, &made)) {
      freeMade(made);
      return 0;
    }
  }
  const int n = static_cast<int>(made.size());
  if (!install(ob, made, o.only)) return 0;
  if (o.print)
    wrou(" Info> %d multidimensional vrestraint%s (zones for biased jumps with relative probability %.2f ) imposed\n",
         n, n == 1 ? "" : "s", 1.0);
  setSettingInteger("i_out", n);
  return 1;
}

}  // namespace setvrestraint

int vkSetVrestraint() {
  namespace sv = setvrestraint;
  if (vknolb(0, 0) || vknoob() || vknorsty()) return 0;
  sv::Options o;
  const bool mute = gecmop(cm_mute) != 0;
  o.print = settingOn("l_info") && !mute;
  o.only = gecmop(cm_only) != 0;
  o.energy = gecmop(cm_energy) != 0;
  o.fix = gecmop(cm_fix) != 0;
  o.sstructure = gecmop(cm_sstructure) != 0;
  o.name = geopst(cm_name);
  S_CMWD* v = gecmar(WD_VSELCONST);
  if (!v) v = gecmar(WD_VSELECTION);
  const int r = v ? sv::variableForm(static_cast<int>(v->code) & 31, o) : sv::residueForm(o);
  if (r && sh->command) sh->command->next = nullptr;
  return r;
}
