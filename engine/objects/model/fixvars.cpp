// Fixed and free variables: the fix and unfix commands, the
// guard vkCurrent, fix6Virtuals, eqFix, the crystal-cell links and the
// free-variable list mkFeVa.
#include "engine/objects/model/fixvars.h"

#include <cctype>   // for toupper
#include <cstdlib>  // for free
#include <cstring>  // for strncmp, strnlen
#include <vector>

#include "engine/objects/model/eqvars.h"
#include "engine/objects/model/modelcmd_services.h"  // for vkge, vkcoat, atst
#include "engine/shell/interp/objloops.h"           // for vknoob, vknoVEK
#include "engine/objects/model/selslots.h"           // for obFirstAtom, V_*, atomCode
#include "engine/projectfile/fixindex.h"
#include "engine/projectfile/projlist.h"              // for vkFixVersionVek_3_4
#include "engine/sequence/analysis/seqfnroutines.h"  // nobj
#include "engine/shell/interp/cmwords.h"
#include "engine/objects/grob/grob.h"            // fixGrobNormals
#include "engine/shell/interp/interp_pending.h"  // declares vkFix, vkUnfix; compileLists
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // for settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"

// Keeps track of which torsions, angles and bonds may move, and turns that free set into the list
// the optimisers work on. Bit 0 of each variable's mask marks it free, while other bits hold
// selection slots. The fix and unfix commands combine a slot with slot 0, hold the
// molecule-placing variables fixed where needed, and then rebuild the tree before the coordinates.
// mkFeVa reads the finished tree table, so it has to run after that rebuild. It fixes dependent
// group members for the time of its work and frees them again before it returns.
uint32_t* varMask(S_AT* at, int kind) {
  return kind == 0 ? &at->vk->tMask : kind == 1 ? &at->vk->aMask : &at->vk->bMask;
}
// Any kind other than 0 or 1 means the bond, and the atom must have variables, since nothing is
// checked here.
double* varValue(S_AT* at, int kind) {
  return kind == 0 ? &at->vk->torsion : kind == 1 ? &at->vk->angle : &at->vk->bond;
}
// An atom that is null or has no variables counts as fixed. The const_cast only serves varMask's
// signature; nothing is written.
bool varFree(const S_AT* at, int kind) {
  return at && at->vk && (*varMask(const_cast<S_AT*>(at), kind) & 1u) != 0;
}
// Only bit 0 changes, so the variable's membership in other selection slots survives.
void setVarFree(S_AT* at, int kind, bool free) {
  if (!at || !at->vk) return;
  if (free) *varMask(at, kind) |= 1u;
  else *varMask(at, kind) &= ~1u;
}

namespace {

// The display-list mask the fix and unfix commands recompile with.
constexpr int kFixCompileMask = 0xf7fff;

bool objectHasSlotVariables(const S_OB* ob, int slot) {
  if (!ob || ob->type != 0) return false;
  uint32_t bit = slotBit(slot);
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (a->vk && ((a->vk->tMask | a->vk->aMask | a->vk->bMask) & bit)) return true;
  return false;
}

bool anyObjectHasSlotVariables(int slot) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (objectHasSlotVariables(ob, slot)) return true;
  return false;
}

// Rebuild after a change of the free set: variable tree, coordinates,
// display lists.
int rebuildAfterFreeSetChange() {
  // Coordinates are computed from the tree, so a failed vkge ends the rebuild before vkcoat and
  // the command reports 0.
  if (!vkge()) return 0;
  vkcoat();
  if (sh->graphicsActive) compileLists(kFixCompileMask, 0);
  return 1;
}

// The current object for fix and unfix: [2764], [2765].
bool currentTrueObject() {
  if (vknoob()) return false;
  if (!sh->cuob) {
    wrer("[2764] object not found. Command skipped");
    return false;
  }
  return !vknoVEK(sh->cuob);
}

// Five characters take in the terminator of the four-letter names, so a longer name that merely
// starts with one does not match.
bool nameIs(const char* name, const char* what) { return std::strncmp(name, what, 5) == 0; }

// nameIs is case-sensitive, so a marked name no longer equals its lower-case form. The cast keeps
// toupper defined for negative char values.
void markFixedByVirtuals(char* name) { name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))); }

int bondedCount(const S_AT* at) {
  int n = 0;
  for (S_AT** p = at ? at->nb : nullptr; p && *p; p++) n++;
  return n;
}

bool hasCellGroup(const S_OB* ob) {
  for (S_EQGR* g = eqGroupsOf(ob); g; g = g->next)
    if (g->relation == EQ_CELL) return true;
  return false;
}

// The variables fixXrayLinked and freeXrayLinked act on.
template <class F>
void eachXrayLinked(S_EQGR* group, F f) {
  if (!group || !group->members) return;
  for (int i = 0; group->members[i]; i++) {
    S_AT* m = group->members[i];
    // Member 0 keeps torsion, angle and bond, member 1 angle and bond, and member 2 only its bond,
    // which leaves the cell's six independent variables alone. From member 3 on, all three kinds
    // are dependent.
    if (i >= 1) f(m, 0);
    if (i >= 2) f(m, 1);
    if (i >= 3) f(m, 2);
    if (S_AT* n = m->next) {
      f(n, 0);
      f(n, 1);
      if (n->next) f(n->next, 0);
    }
  }
}

// One dependent variable that mkFeVa fixed and frees again.
struct Dependent {
  S_AT* atom;
  int kind;
};

const S_EQCP* couplingTable(int relation) {
  if (!sh->eqCouplings || relation <= 0 || relation >= sh->neqCouplings) return nullptr;
  return sh->eqCouplings[relation];
}

// Only a variable that was free is recorded, so dependentsBack frees no variable that was fixed
// before. One shared by two groups is recorded once.
void fixDependent(S_AT* at, int kind, std::vector<Dependent>* fixed) {
  if (!at || !at->vk || !varFree(at, kind)) return;
  setVarFree(at, kind, false);
  fixed->push_back({at, kind});
}

// Step 1 of mkFeVa: the dependent members of every group whose leader's
// variable is free are fixed. Returns the cell groups handled.
std::vector<S_EQGR*> dependentsOut(S_OB* ob, std::vector<Dependent>* fixed) {
  std::vector<S_EQGR*> cells;
  for (S_EQGR* g = eqGroupsOf(ob); g; g = g->next) {
    // When the leader's variable is fixed the group is passed over, and its members keep their
    // state.
    if (!g->members || !g->members[0] || !varFree(g->members[0], g->kind)) continue;
    if (g->relation == EQ_PLAIN) {
      for (int j = 1; g->members[j]; j++) fixDependent(g->members[j], g->kind, fixed);
    } else if (g->relation == EQ_CELL) {
      fixXrayLinked(g);
      // Cell variables are not recorded singly; the group is remembered and freeXrayLinked frees
      // them later.
      cells.push_back(g);
    } else if (const S_EQCP* cp = couplingTable(g->relation)) {
      for (int j = 1; g->members[j]; j++)
        if (j < cp->nMembers && cp->kinds) fixDependent(g->members[j], cp->kinds[j], fixed);
    }
  }
  return cells;
}

void dependentsBack(const std::vector<Dependent>& fixed, const std::vector<S_EQGR*>& cells) {
  for (const Dependent& d : fixed) setVarFree(d.atom, d.kind, true);
  for (S_EQGR* g : cells) freeXrayLinked(g);
}

const char* const kVarLetters[3] = {"torsion", "angle", "bond"};

}  // namespace

// ---- the commands ------------------------------------------------------------

int vkFix() {
  // These forms concern neither the free set nor the current object, so they leave before the
  // object checks.
  if (gecmop(cm_index)) return fixDB();
  if (gecmop(cm_version)) return vkFixVersionVek_3_4();
  if (S_CMWD* g = gecmar(WD_GROBCONST)) return fixGrobNormals(static_cast<S_VAGROB*>(g->value));
  if (!currentTrueObject()) return 0;
  // Without a selection argument the slot stays 0, which is the free set itself.
  int slot = 0;
  if (S_CMWD* w = gecmar(WD_VSELCONST)) slot = static_cast<int>(w->code);
  bool only = gecmop(cm_only) != 0;
  if (!vkCurrent(cm_vselection, slot)) return 0;
  // An empty selection counts as success and skips the rebuild.
  if (!anyObjectHasSlotVariables(slot)) return 1;
  if (only) {
    // The free set becomes everything outside the selection. That can include placing variables,
    // so fix6Virtuals must run afterwards; the plain subtraction below can't free anything and
    // does without it.
    V_complement(slot);
    V_copycuob(0, slot);
    fix6Virtuals(sh->cuob);
  } else {
    V_subtract(0, slot);
  }
  return rebuildAfterFreeSetChange();
}

int vkUnfix() {
  if (!currentTrueObject()) return 0;
  S_CMWD* w = gecmar(WD_VSELCONST);
  if (!w) return wrer("[1349] wrong %s command", "unfix");
  int slot = static_cast<int>(w->code);
  bool only = gecmop(cm_only) != 0;
  if (!vkCurrent(cm_vselection, slot)) return 0;
  // vkCurrent lets a single object pass without looking at the slot, so an empty selection is
  // still possible here.
  if (!objectHasSlotVariables(sh->cuob, slot)) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> [145] no variables selected in the current object.\n\tHint: Use V_.. "
             "instead of v_..)\n");
    return 1;
  }
  if (only) V_copycuob(0, slot);
  else V_or_cuob(0, slot);
  // Both forms can bring placing variables into the free set, so they are fixed again before the
  // tree is rebuilt.
  fix6Virtuals(sh->cuob);
  return rebuildAfterFreeSetChange();
}

int vkCurrent(int keywordCode, int slot) {
  // With a single object no other one can be affected, so any keyword passes.
  if (nobj() <= 1) return 1;
  if (keywordCode == cm_vselection) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
      if (ob == sh->cuob || !objectHasSlotVariables(ob, slot)) continue;
      return wrer("[1351] this operation can be performed only on the current object. First "
                  "use: set object a_%s.",
                  ob->name);
    }
    return 1;
  }
  if (keywordCode == cm_aselection) return wrer("[1350] not ready yet");
  return 1;
}

// The variables to fix are recognised by name and by the code of the atoms two and three parents
// up. Atoms handled before an error keep their changes.
int fix6Virtuals(S_OB* object) {
  bool cell = hasCellGroup(object);
  for (S_AT* at = obFirstAtom(object); at; at = at->next) {
    if (!at->vk) continue;
    S_AT* c = at->vk->parent;
    if (!c) return wrer("[1352] vek-absurd in fix6Virtuals: no lower atom for %s", atst(at));
    S_AT* b = c->vk ? c->vk->parent : nullptr;
    S_AT* a = b && b->vk ? b->vk->parent : nullptr;
    S_VK* v = at->vk;
    if (nameIs(v->bName, "bvt2") || nameIs(v->bName, "bvt3") || nameIs(v->bName, "bvta"))
      setVarFree(at, 2, false);
    if (nameIs(v->aName, "avt3")) setVarFree(at, 1, false);
    if (b && atomCode(b) == 303 && v->tKind != 0) {
      // In an object with a cell group the angle and torsion keep their state, but number and name
      // are changed all the same.
      if (!cell) setVarFree(at, 1, false);
      v->aNum = 0;
      markFixedByVirtuals(v->aName);
      if (!cell) setVarFree(at, 0, false);
      v->tNum = 0;
      markFixedByVirtuals(v->tName);
    }
    // The torsion turns about the bond between b and c; with three or more neighbours on b it is
    // left as it is.
    if (a && atomCode(a) == 303 && v->tKind != 0 && bondedCount(b) < 3) {
      if (!cell) setVarFree(at, 0, false);
      v->tNum = 0;
      markFixedByVirtuals(v->tName);
    }
  }
  return 1;
}

namespace {

// The atom after at in the chain when it belongs to the same molecule.
S_AT* vtNextInMolecule(const S_AT* at, const S_ML* ml) {
  S_AT* n = at ? at->next : nullptr;
  // The chain runs on into the next molecule, so the owner has to be compared.
  return n && n->vk && n->re && n->re->ml == ml ? n : nullptr;
}

// Frees one variable; counts it when it was fixed.
int vtFreeOne(S_AT* at, int kind) {
  if (varFree(at, kind)) return 0;
  setVarFree(at, kind, true);
  return 1;
}

// "[1186] wrong VEK-topology in a_ob.ml//vt1" and its [1187] twin.
int vtWrongTopology(const S_ML* ml, int number, int which) {
  // The length is bounded by the array size, so a name that fills its field without a terminator
  // still prints correctly.
  const int no = ml->ob ? static_cast<int>(strnlen(ml->ob->name, sizeof ml->ob->name)) : 0;
  const int nm = static_cast<int>(strnlen(ml->name, sizeof ml->name));
  wrer("[%d] wrong VEK-topology in a_%.*s.%.*s//vt%d", number, no, ml->ob ? ml->ob->name : "", nm, ml->name,
       which);
  return -1;
}

}  // namespace

int unfixMsVtVa(S_ML* ml) {
  S_AT* v1 = ml && ml->firstRes ? residueAtoms(ml->firstRes) : nullptr;
  if (!v1 || !v1->vk) return 0;
  if (atomCode(v1) != 302) {
    const S_AT* up = v1->vk->parent;
    wrer(" %s is a branch of %s and does not have virtual variables", mlst(ml),
         mlst(up && up->re ? up->re->ml : nullptr));
    return 0;
  }
  // A molecule with all six fixed yields 3 + 2 + 1 = 6, and a second call yields 0. Variables
  // freed before a topology error stay free although -1 is returned.
  int n = vtFreeOne(v1, 0) + vtFreeOne(v1, 1) + vtFreeOne(v1, 2);
  S_AT* v2 = vtNextInMolecule(v1, ml);
  if (!v2) return n;
  if (v2->vk->parent != v1) return vtWrongTopology(ml, 1186, 1);
  n += vtFreeOne(v2, 0) + vtFreeOne(v2, 1);
  S_AT* third = vtNextInMolecule(v2, ml);
  if (!third) return n;
  if (third->vk->parent != v2) return vtWrongTopology(ml, 1187, 2);
  return n + vtFreeOne(third, 0);
}

void eqFix() {
  if (!sh || !sh->cuob) return;
  for (S_EQGR* g = eqGroupsOf(sh->cuob); g; g = g->next) {
    if (!g->members) continue;
    bool anyFixed = false;
    // Members without variables read as fixed in varFree, so they are left out here; otherwise one
    // of them would fix the whole group.
    for (int j = 0; g->members[j]; j++)
      if (g->members[j]->vk && !varFree(g->members[j], g->kind)) anyFixed = true;
    if (!anyFixed) continue;
    for (int j = 0; g->members[j]; j++) setVarFree(g->members[j], g->kind, false);
  }
}

void fixXrayLinked(S_EQGR* group) {
  eachXrayLinked(group, [](S_AT* at, int kind) { setVarFree(at, kind, false); });
}

void freeXrayLinked(S_EQGR* group) {
  eachXrayLinked(group, [](S_AT* at, int kind) { setVarFree(at, kind, true); });
}

// Null marks the end of the table as well as a bad index, so callers loop from 1 until they get
// it.
S_RB* vtEntry(int i) {
  if (!sh || !sh->rbli || i < 0 || i >= sh->nrb || !sh->rbli[i].first) return nullptr;
  return &sh->rbli[i];
}

void freeFeVa() {
  if (!sh) return;
  free(sh->vafe);
  sh->vafe = nullptr;
  sh->nvafe = 0;
}

// Free variables are counted over the atoms, then gathered over the entries, and the two totals
// must agree. Dependent members are fixed meanwhile so that a group contributes its leader only,
// and each exit has to call dependentsBack.
int mkFeVa(S_OB* object) {
  std::vector<Dependent> fixed;
  std::vector<S_EQGR*> cells = dependentsOut(object, &fixed);
  auto entryAt = vtEntry;
  // The free variables of every atom that belongs to an entry of the
  // window (an entry's first atom, or a phase atom sharing its torsion).
  int end = 1;
  while (entryAt(end)) end++;
  int count = 0;
  for (S_AT* at = obFirstAtom(object); at && end > 1; at = at->next) {
    if (!at->vk || !at->vk->varEntry) continue;
    S_RB* e = static_cast<S_RB*>(at->vk->varEntry);
    // Entries outside the window, the fixed frame at index 0 among them, do not count.
    if (e < &sh->rbli[1] || e >= &sh->rbli[end]) continue;
    for (int k = 0; k < 3; k++) count += varFree(at, k);
  }
  freeFeVa();
  if (count > 0) {
    sh->vafe = NNEW0(S_FEVA, count);
    if (!sh->vafe) {
      sh->noMemory = 1;
      dependentsBack(fixed, cells);
      return 0;
    }
  }
  int n = 0;
  // n keeps rising past count without writing, so that the message can show both totals. The
  // stored pointers lead into S_VK and rbli, so the list holds only while those stay in place.
  auto add = [&](double* value, double* place) {
    if (n < count) {
      sh->vafe[n].value = value;
      sh->vafe[n].place = place;
    }
    n++;
  };
  for (int i = 1; S_RB* e = entryAt(i); i++) {
    S_AT* at = e->first;
    if (!at->vk) continue;
    if (varFree(at, 0)) {
      add(&at->vk->torsion, &e->place[0]);
    } else if (!varFree(at, 1) && !varFree(at, 2)) {
      S_AT* base = at->vk->phaseBase;
      if (base && base->vk && base->vk->varEntry == e && varFree(base, 0))
        add(&base->vk->torsion, &e->place[0]);
    }
    if (varFree(at, 1)) add(&at->vk->angle, &e->place[1]);
    if (varFree(at, 2)) add(&at->vk->bond, &e->place[2]);
  }
  sh->nvafe = n < count ? n : count;
  // A free variable on an atom that is neither its entry's first atom nor a usable phase base is
  // counted but not gathered: 7 counted and 6 gathered ends here.
  if (n != count) {
    // The dump comes before dependentsBack so that it shows the reduced set the totals were taken
    // from.
    if (settingOn("l_bug")) {
      for (int i = 1; S_RB* e = entryAt(i); i++) {
        wrou(">>>>>>>>> %s %i\n", atst(e->first), i);
        for (int k = 0; k < 3; k++)
          if (varFree(e->first, k)) wrou(">>>>>>>>> %s %s\n", atst(e->first), kVarLetters[k]);
      }
    }
    dependentsBack(fixed, cells);
    return wrer("[1766] unconvertable pdb ( %d != %d ). Hint: remove some het molecules or "
                "covalent modifies (one of a_H) and retry",
                n, count);
  }
  dependentsBack(fixed, cells);
  return 1;
}
