// Distance restraints, tethers and superposition pairs from the pairs of
// pair-distance sets, the one-restraint primitive, the bound rule of
// restraint pairs and the restraint type nearest to two atoms' radii.
#include "engine/objects/commands/pairrestraint.h"

#include <cmath>

#include "chem/shell/ligand.h"  // isLigandMol
#include "engine/forcefield/energy/restraints.h"  // addRestraint
#include "engine/forcefield/energy/restrainty.h"  // S_CNTY
#include "engine/objects/build/objnames.h"  // atst
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/pairdist.h"
#include "chem/shell/receptor.h"  // isReceptorObj
#include "engine/objects/model/selection_services.h"  // isLigandMol
#include "engine/objects/model/selslots.h"  // slcuob
#include "engine/objects/model/specialsel.h"  // vdwRadius
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/scratch.h"  // banew
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/delparts.h"  // dtDrestraint
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"  // PT_LABEL3D

namespace pairrestraint {

const char kSyntax[] =
    "Syntax: \n  set drestraint <distpairs> [<os_VEK>] [<lw>//<up>[//<wt>] | <i_cntype>] [only] [find [edit]] "
    "[l_info=no]\n";

S_OB* objectOf(const S_AT* a) { return a && a->re && a->re->ml ? a->re->ml->ob : nullptr; }

// Type 0 marks an internal-coordinate object. Null gives false, so the result of objectOf can be
// passed straight in, even for an atom with no residue or molecule.
bool isVek(const S_OB* ob) { return ob && ob->type == 0; }

// One bound value of get_distance_params; a NaN fails every test and
// gives 0.
float bound(double v, float radii, float distance) {
  // With a radius sum of 3.4 and a distance of 5.0: 2.5 stays 2.5, -1 gives exactly 3.4, -0.5
  // gives 3.9, -2 gives exactly 5.0, and -1.5, which already belongs to the distance branch, gives
  // 5.5. Anything below -3 gives 0.
  if (v >= 0) return static_cast<float>(v);
  if (v > -1.5) return radii + static_cast<float>(v) + 1;
  if (v >= -3) return distance + static_cast<float>(v) + 2;
  return 0;
}

// Calls f(a, b) for the first two atoms of every pair of every item that
// resolve, each item resolved once; f returns false to stop.
template <class F>
void eachResolvedPair(const S_VAPTAY* sets, F f) {
  // The item kind is tested first because the items are cast to VekPairDist without any further
  // check.
  if (!sets || sets->itemKind != PT_LABEL3D || !sets->pt) return;
  for (int i = 0; i < sets->size; i++) {
    auto* set = static_cast<VekPairDist*>(sets->pt[i]);
    if (!set) continue;
    // The cache is built before the pairs are read; a pair that still has a null atom afterwards
    // is passed over.
    set->buildCache();
    for (int k = 0; k < set->pairs.size(); k++) {
      const AtomPair& p = set->pairs[k];
      if (p.atoms.size() < 2) continue;
      S_AT* a = p.atoms[0].atom;
      S_AT* b = p.atoms[1].atom;
      // This leaves both loops, so a false from f ends the walk over the remaining sets too, not
      // just over this one.
      if (a && b && !f(a, b)) return;
    }
  }
}

bool inLigandOrReceptor(const S_AT* a) {
  return (a->re && isLigandMol(a->re->ml)) || isReceptorObj(objectOf(a));
}

// A numbered type that exists and is defined.
bool knownType(int type) { return type >= 0 && type < sh->ncnty && sh->cnty && sh->cnty[type].defined; }

// The target's restraints go: its atoms in a temporary slot, their
// partners those of slot 0, where every atom read with coordinates is.
int dropTargetRestraints(S_OB* target, unsigned long long info) {
  // Temporary slots are taken downwards from tmpAtomSlot, so a margin is kept above the selection
  // count: with 10 selections slot 13 is refused and slot 14 is still taken.
  if (sh->nAtomSelections + 3 >= sh->tmpAtomSlot) return wrer("too many a_selections");
  // slcuob receives only a slot and works on the current object, so the target is made current for
  // that one call and the user's object is put back before the deletion.
  S_OB* current = sh->cuob;
  sh->cuob = target;
  const int slot = sh->tmpAtomSlot--;
  slcuob(slot);
  sh->cuob = current;
  return dtDrestraint(slot, 0, info);
}

}  // namespace pairrestraint

namespace pr = pairrestraint;

bool get_distance_params(const S_AT* a, const S_AT* b, const double* values, int count, signed char* code,
                         float* lower, float* upper, float* weight) {
  // Both stay 0 without two atoms, and a relative value then shrinks to its constant part: -0.5
  // gives 0.5.
  float radii = 0, distance = 0;
  if (a && b) {
    radii = static_cast<float>(vdwRadius(a) + vdwRadius(b));
    const double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
    distance = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
  }
  // With count forced to 0 the index tests below never read a null array, and the defaults apply.
  if (!values) count = 0;
  if (lower) *lower = count >= 1 ? pr::bound(values[0], radii, distance) : 0;
  if (upper) *upper = count >= 2 ? pr::bound(values[1], radii, distance) : radii;
  // The weight is taken as it is; the negative codes of the bounds have no meaning here.
  if (weight) *weight = count >= 3 ? static_cast<float>(values[2]) : 1.0f;
  if (code) *code = 0;
  return true;
}

int set_cn_for_two_atoms(S_AT* a, S_AT* b, int type, const double* values, int count, int* index,
                         unsigned long long options) {
  if (index) *index = 0;
  // The restraint list hangs on a's internal-coordinate record, so only a needs one. The partner b
  // is merely pointed to and may belong to any kind of object.
  if (!a || !b || !a->vk) return 0;
  if (type != -1 && !pr::knownType(type)) return wrer("[2643] non-existing dist.restraint type #%d", type);
  S_CNLI entry{};
  entry.partner = b;
  entry.more = nullptr;
  entry.active = 1;
  if (type != -1) {
    // The type carries the bounds; the record's own fields are 0 so that
    // what is kept of it does not depend on old memory.
    entry.type = sh->cnty + type;
  } else if (options & PR_PLACEHOLDER) {
    // lo and up keep the zeros of the initializer, and form, being unsigned, holds 255 for the
    // code -1.
    entry.w = 1.0f;
    entry.form = static_cast<unsigned char>(-1);
  } else {
    signed char code = 0;
    get_distance_params(a, b, values, count, &code, &entry.lo, &entry.up, &entry.w);
    entry.form = static_cast<unsigned char>(code);
  }
  // A record with a null partner ends the list. The count is taken before the append, so it is the
  // new record's place: with two restraints present n is 2. An atom with no list yet gives 0.
  int n = 0;
  while (a->vk->cn && a->vk->cn[n].partner) n++;
  if (!addRestraint(a, entry)) return 0;
  if (index) *index = n;
  return 1;
}

S_OB* guess_pob_from_pairs(const S_VAPTAY* sets, unsigned long long options) {
  S_OB* found = nullptr;
  S_OB* current = sh->cuob;
  pr::eachResolvedPair(sets, [&](S_AT* a, S_AT* b) {
    S_OB* A = pr::objectOf(a);
    S_OB* B = pr::objectOf(b);
    if (!(options & PR_VEK_ONLY)) {
      // The first resolved pair decides. B wins only when it is the current object and A is not;
      // otherwise the choice falls on A.
      found = A == current || B != current ? A : B;
      return false;
    }
    if (pr::isVek(A)) {
      S_OB* other = pr::isVek(B) ? B : nullptr;
      // Without a current object a non-VEK partner leaves A.
      found = A == current || other != current || !other ? A : other;
      return false;
    }
    if (pr::isVek(B)) {
      found = B;
      return false;
    }
    // Neither object is of VEK type, so the search goes on to the next pair; null remains if none
    // qualifies.
    return true;
  });
  return found;
}

int set_cn_from_pairs(S_VAPTAY* sets, S_OB* target, int type, const double* values, int count, int* imposed,
                      unsigned long long options) {
  if (imposed) *imposed = 0;
  if (!sets) return wrer(" the atom-pair object is not provided. %s", pr::kSyntax);
  // A given target wins. Otherwise the pairs themselves pick a VEK object when their atoms are
  // used as they are, and the current object is taken when atoms are to be looked up in it.
  if (!target) target = options & PR_AS_GIVEN ? guess_pob_from_pairs(sets, PR_VEK_ONLY) : sh->cuob;
  if (!target) return wrer(" no atom pairs in an VEK object found in '%s'. %s", sets->name, pr::kSyntax);
  // This test stands before the deletion, so a target of the wrong type keeps its restraints.
  if (!pr::isVek(target))
    return wrer(" object a_%s. is not of VEK type. It needs to be converted. %s", target->name, pr::kSyntax);
  if ((options & PR_ONLY) && !pr::dropTargetRestraints(target, options & PR_INFO)) return 0;
  // An unknown type is reported once, not once for every pair.
  if (type != -1 && !pr::knownType(type)) return wrer("[2643] non-existing dist.restraint type #%d", type);
  int n = 0;
  pr::eachResolvedPair(sets, [&](S_AT* a, S_AT* b) {
    // PR_EDIT has the same bit as PR_LOCAL_TYPES; in this function it is a filter that both atoms
    // must pass.
    if ((options & PR_EDIT) && !(pr::inLigandOrReceptor(a) && pr::inLigandOrReceptor(b))) return true;
    if (!(options & PR_AS_GIVEN)) {
      // An atom without a counterpart in the target stays itself, so a restraint can still lead
      // from the target to an atom outside it.
      if (S_AT* same = find_same_atom_in_object(a, target, 0)) a = same;
      if (S_AT* same = find_same_atom_in_object(b, target, 0)) b = same;
    }
    // The lookup can map both ends to one atom, which must not be restrained to itself.
    if (a == b) return true;
    // The record belongs to the atom inside the target. If both are inside, only a gets it, so a
    // pair adds at most one. A failed pair is left out of the count and the walk goes on.
    if (pr::objectOf(a) == target) n += set_cn_for_two_atoms(a, b, type, values, count, nullptr, options) ? 1 : 0;
    else if (pr::objectOf(b) == target) n += set_cn_for_two_atoms(b, a, type, values, count, nullptr, options) ? 1 : 0;
    return true;
  });
  if (options & PR_INFO)
    wrou(" Info> %d drestraints(s) from %d atom pair(s) of '%s' imposed to object a_%s.\n", n, pairdist_size(sets),
         sets->name, target->name);
  if (imposed) *imposed = n;
  return 1;
}

int set_tz_from_pairs(S_VAPTAY* sets, S_OB* object, int* count, unsigned long long options) {
  if (count) *count = 0;
  if (!sets) return wrer(" the atom-pair object is not provided");
  if (!pr::isVek(object))
    return wrer(" object a_%s. is not of VEK type. It needs to be converted", object ? object->name : "");
  int n = 0;
  pr::eachResolvedPair(sets, [&](S_AT* a, S_AT* b) {
    const bool inA = pr::objectOf(a) == object, inB = pr::objectOf(b) == object;
    // Just one end may lie in the object; pairs wholly inside or outside it set nothing. tetherTo
    // holds a single partner, so of two pairs sharing an atom the later one stays, and both are
    // counted.
    if (inA && !inB && a->vk) {
      a->vk->tetherTo = b;
      n++;
    } else if (inB && !inA && b->vk) {
      b->vk->tetherTo = a;
      n++;
    }
    return true;
  });
  if (options & PR_INFO)
    wrou(" Info> %d tether(s) from %d atom pair(s) of '%s' imposed to object a_%s.\n", n, pairdist_size(sets),
         sets->name, object->name);
  if (count) *count = n;
  return 1;
}

bool make_ab_from_pairs_for_super(S_VAPTAY* sets, const S_OB* moved, double*** first, double*** second,
                                  int* count) {
  *first = *second = nullptr;
  *count = 0;
  if (!sets) return false;
  const int size = pairdist_size(sets);
  // No pairs is a success with null arrays and a zero count, which callers must expect.
  if (size <= 0) return true;
  auto** one = static_cast<double**>(banew(sizeof(double*) * static_cast<size_t>(size)));
  auto** two = static_cast<double**>(banew(sizeof(double*) * static_cast<size_t>(size)));
  if (!one || !two) return false;
  int n = 0;
  pr::eachResolvedPair(sets, [&](S_AT* a, S_AT* b) {
    // If both atoms are in the moved object, a counts as the moved one. Pairs touching it with
    // neither atom take no place, so the count can be below the allocated size.
    if (pr::objectOf(a) == moved) {
      // The arrays point into the atoms themselves and copy nothing, so they follow later
      // coordinate changes and must not outlive the atoms.
      one[n] = &b->x;
      two[n++] = &a->x;
    } else if (pr::objectOf(b) == moved) {
      one[n] = &a->x;
      two[n++] = &b->x;
    }
    // The walk stops once the arrays are full.
    return n < size;
  });
  *first = one;
  *second = two;
  *count = n;
  return true;
}

int findDrestraintType(const S_AT* a, const S_AT* b, int* type, unsigned long long options) {
  if (!a || !b) return 0;
  const double radii = vdwRadius(a) + vdwRadius(b);
  const bool all = (options & PR_ALL_TYPES) != 0, local = (options & PR_LOCAL_TYPES) != 0;
  int best = -1;
  // A type whose upper bound is 999 or more away from the radius sum is not chosen.
  double nearest = 999;
  for (int t = 0; sh->cnty && t < sh->ncnty; t++) {
    const S_CNTY& c = sh->cnty[t];
    if (!c.defined) continue;
    // PR_ALL_TYPES overrides PR_LOCAL_TYPES.
    if (!all && (local ? c.kind != CN_LOCAL : c.kind != CN_GLOBAL)) continue;
    const double off = std::fabs(c.up - radii);
    // The strict comparison lets the lowest number win a tie: for a radius sum of 3.5 and upper
    // bounds 3.0, 4.5 and 4.0, the first is kept.
    if (off < nearest) nearest = off, best = t;
  }
  if (best < 0) return wrer("assertion failed: non-existing dist.restraint type #%d", -1);
  const S_CNTY& c = sh->cnty[best];
  if (options & PR_INFO)
    wrou(" Info> best type for %s %s (%.1f): %4d %8.1f %8.1f %8.1f %8.1f\n", atst(a), atst(b), radii, best, c.w, c.lo,
         c.up, std::sqrt(c.sharp));
  if (type) *type = best;
  return 1;
}
