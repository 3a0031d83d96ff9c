// Atom and Area: selections turned into atom selections (whole nodes,
// variables, lower atoms of the internal-coordinate tree, tether targets,
// switched-on or -off atoms, topologically equivalent atoms, the atoms of
// measured pairs), and surface areas (per atom or residue, maximal by type,
// surface energies, relative accessibilities of sequences, contact areas
// between residues, the area of a graphics object).
#include <cmath>
#include <cstring>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemfromatoms.h"
#include "engine/forcefield/energy/nbtypes.h"  // S_HDTY
#include "engine/forcefield/energy/surface.h"  // calcEyTyMembrane
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnsel.h"
#include "engine/functions/text/cldistance.h"
#include "engine/objects/build/objnames.h"  // atst
#include "engine/objects/model/grobmeasure.h"
#include "engine/objects/model/pairdist.h"
#include "engine/objects/model/rescontact.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/exprwords.h"  // takeAtomSlot
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"

namespace fatom {

// Turns the arguments of a shell call into a new atom selection, or into areas, energies or
// contacts. f_aTOM and f_aREA try argument patterns with gefuar one after another, and the first
// that fits picks the helper. The selection helpers take a scratch slot through resultSlot and
// mark atoms in it; most then call a_ascend once the marks are final. The area helpers fill a real
// array in tree order, or hand back a matrix or a number. Atom areas are read as stored on the
// atoms, so the surface has to be calculated before the call.
const char* const kAtomSyntax =
    " Syntax:\n Atom( <as|rs|ms|os> ) => <as_atomLevelSel> \n Atom( <vs> ) => <as_firstAtomMovedByVar>\n Atom( <vs> "
    "full ) => <as_AtomsDefiningOneVar>\n Atom( <as_vekAtom> <i> )  i-th preceding atom \n Atom( <as> "
    "tether|off|on ) \n Atom( <as1> [ <rs> ] symmetry ) topologically equivalent atoms\n Atom( <vs> <i> ) i-th "
    "preceding atom for variables.\n Atom( <label3d> [<i_item>] ) => <as_>\n Atom( <pairDist_or_hbondPairDist> ) "
    "=> <as_>\n";
const char* const kAreaSyntax =
    " Syntax:\n Area( <as> | <rs> ) => <R_atomAreas|R_resAreas> # needs surface calculation beforehand\n Area( <rs> "
    "type ) => <R_maxAreas_in_GLY_X_GLY> \n Area( <as_> [<R_typeEyPerArea>] energy ) => <R_atomEnergies>\n Area( "
    "<seq> ) => <R_relAreasPerResidue>\n Area( <rs> <rs2> ) => <M_contactAreas> \n Area( <rs> <rs2> distance "
    "[<min>(4.) <max>(8.) [<CaCbLen>(2.3)]] ) => <M_0_to_1_contact_strength> \n Area( <s_vekResType> ) => r \n "
    "Area( <grob> [error] ) => r \n  ";

// The option of CIP ranking that makes topologically equivalent atoms
// share a rank.
const unsigned kSymmetryRanks = 0xA20;
// The option bit of grobArea that asks for the closure error too.
const unsigned long long kClosureError = 1ULL << 61;

// The value of wrer becomes the call's own result, so a helper can report the error and fail in a
// single return statement.
int atomWrong() { return wrer("[1409] wrong arguments in function %s. %s", "Atom", kAtomSyntax); }
int areaWrong() { return wrer("[1400] wrong arguments in function Area. %s", kAreaSyntax); }

// Callers test this before they climb parent links. Each link from the atom up to its object is
// checked, so an atom lacking a residue, a molecule or a vk record gives false instead of a null
// access.
bool inVekObject(const S_AT* a) {
  return a && a->vk && a->re && a->re->ml && a->re->ml->ob && a->re->ml->ob->type == 0;
}

// A new scratch atom slot made the call's result (level atom); -1 after
// the message.
int resultSlot(S_CMWD* w) {
  // The slot is attached to w before the caller marks anything in it. Callers must test for a
  // negative return before they build a bit from the slot number.
  const int s = takeAtomSlot();
  if (s < 0) return -1;
  if (!fnSelectionResult(w, s)) return atomWrong(), -1;
  sh->slotLevel[s] = LEVEL_ATOM;
  return s;
}

// The n-th atom up the parent chain, null when the chain ends earlier.
S_AT* lowerAtom(S_AT* a, int n) {
  // The test of a in the loop condition ends the climb as soon as a parent is missing. With n = 2
  // the result is the parent of the parent; with n of 0 or less it is the atom itself.
  for (int k = 0; k < n && a; k++) a = a->vk ? a->vk->parent : nullptr;
  return a;
}

// ---- Atom

int atomLevel(S_CMWD* w, int slot) {
  const int s = resultSlot(w);
  if (s < 0) return 0;
  a_copy(s, slot);
  // The level passed on is that of the source slot, because the result slot is already labelled as
  // atom level and no longer tells at which level the marks were made. The mask with 31 keeps the
  // index within the 32 slots whose bits fit in selMask.
  a_propagate(sh->slotLevel[slot & 31], s);
  sh->slotLevel[s] = LEVEL_ATOM;
  return 1;
}

// The copy goes from a variable slot to an atom slot, so v2a_copy is used here instead of a_copy.
// The ascent comes last because it has to see the finished atom marks.
int variableAtoms(S_CMWD* w, int vslot) {
  const int s = resultSlot(w);
  if (s < 0) return 0;
  v2a_copy(s, vslot);
  sh->slotLevel[s] = LEVEL_ATOM;
  a_ascend(s);
  return 1;
}

// Marks one atom only: the one reached after n steps, not those passed on the way. An n below 1
// marks the starting atom itself.
int nthLower(S_CMWD* w, int slot, int n) {
  S_AT* a = singleAtom(slot);
  if (!a) return wrer("[1403] Atom(a i): wrong selection. atom selection must specify a single atom");
  if (!inVekObject(a)) return wrer("[1404] Atom(a i): cannot find lower atoms for a non-VEK object");
  const int s = resultSlot(w);
  if (s < 0) return 0;
  // The scratch slot is cleared before marking, since a single bit is set below and marks left in
  // the slot would otherwise join the result.
  zcslat(s);
  S_AT* b = n < 1 ? a : lowerAtom(a, n);
  if (!b) return wrer("[1405] Atom(a i): cannot find %d-th lower atom for %s", n, atst(a));
  b->selMask |= slotBit(s);
  a_ascend(s);
  return 1;
}

// The only atom marked in slot s; null when none or several.
S_AT* onlyAtom(int s) { return n_slat(LEVEL_ATOM, s) == 1 ? singleAtom(s) : nullptr; }

// Finds the one atom that owns the selected variable, then marks the parents needed to define that
// variable. The owner stays marked from v2a_copy, so a bond length gives 2 atoms, an angle 3 and a
// torsion 4.
int definingAtoms(S_CMWD* w, int vslot) {
  const int s = resultSlot(w);
  if (s < 0) return 0;
  v2a_copy(s, vslot);
  S_AT* a = onlyAtom(s);
  const uint32_t vbit = slotBit(vslot);
  if (!a || !a->vk)
    return wrer("[1406] Atom(v i): wrong selection. variable selection must specify one internal variable");
  // The three masks tell which kind of variable of this atom is selected. Their sum must be
  // exactly 1: one atom can carry a selected length and angle together, and onlyAtom alone would
  // let that through.
  const bool bl = a->vk->bMask & vbit, an = a->vk->aMask & vbit, to = a->vk->tMask & vbit;
  if (bl + an + to != 1)
    return wrer("[1406] Atom(v i): wrong selection. variable selection must specify one internal variable");
  const int k = bl ? 1 : an ? 2 : 3;
  const uint32_t bit = slotBit(s);
  // A torsion measured relative to another atom's phase depends on that atom too, so phaseBase is
  // marked besides the three parents. An atom that is its own phaseBase is already marked.
  if (to && a->vk->phaseBase && a->vk->phaseBase != a) a->vk->phaseBase->selMask |= bit;
  if (!inVekObject(a)) return wrer("[1407] Atom(v i): cannot find lower atoms for a non-VEK object");
  S_AT* b = a;
  // Unlike lowerAtom, this loop marks each atom it passes. A chain that ends before k steps is an
  // error, as near the root of the tree.
  for (int i = 0; i < k; i++) {
    b = b->vk ? b->vk->parent : nullptr;
    if (!b) return wrer("[1408] Atom(v,i): cannot find %d-th lower atom for %s", k, atst(a));
    b->selMask |= bit;
  }
  a_ascend(s);
  return 1;
}

// Marks the atom that owns the variable and its n-th parent, leaving out the atoms between them.
// With n = 3 these are the owner and the third atom up; with n below 1 only the owner remains.
int variableAndLower(S_CMWD* w, int vslot, int n) {
  const int s = resultSlot(w);
  if (s < 0) return 0;
  v2a_copy(s, vslot);
  S_AT* a = onlyAtom(s);
  if (!a) return wrer("[1406] Atom(v i): wrong selection. atom selection must specify a single atom");
  if (!inVekObject(a)) return wrer("[1407] Atom(v i): cannot find lower atoms for a non-VEK object");
  if (n >= 1) {
    S_AT* b = lowerAtom(a, n);
    if (!b) return wrer("[1408] Atom(v,i): cannot find %d-th lower atom for %s", n, atst(a));
    b->selMask |= slotBit(s);
  }
  a_ascend(s);
  return 1;
}

// The atoms of X's molecule topologically equivalent to X, among the atoms
// marked in the choice slot.
int symmetric(S_CMWD* w, int slot, int choice) {
  S_AT* x = onlyAtom(slot);
  if (!x) return wrer("[1403] Atom(a symmetry): wrong selection. atom selection must specify a single atom");
  S_ML* ml = x->re ? x->re->ml : nullptr;
  std::vector<int> map;
  // The chemical is built from the atoms of X's molecule that carry the choice bit. Its atom i
  // corresponds to atoms[map[i]], and a negative map entry means there is no such atom, which is
  // why both bounds are tested before use.
  S_ATLI atoms;
  Chemical c = chemical_from_as_li(slotBit(choice), ml ? ml->ob : nullptr, ml, &map, false, HM_KEEP, &atoms, 0,
                                   nullptr, nullptr);
  ChemicalData* d = c.data();
  if (d) d->assignCIP(kSymmetryRanks, nullptr, 0);
  const int s = resultSlot(w);
  if (s < 0) return 0;
  zcslat(s);
  const int n = d ? d->nAtoms() : 0;
  // The position of X among the chemical's atoms. It stays -1 when X is not in the choice slot or
  // no chemical was made; the result is then an empty selection, not an error.
  int self = -1;
  for (int i = 0; i < n && i < static_cast<int>(map.size()); i++)
    if (map[i] >= 0 && map[i] < static_cast<int>(atoms.size()) && atoms[map[i]] == x) self = i;
  // Atoms with the same CIP rank as X are marked and X itself is left out. If X is atom 0 and the
  // ranks are 5, 5, 5, 7, atoms 1 and 2 are marked.
  if (self >= 0)
    for (int i = 0; i < n && i < static_cast<int>(map.size()); i++)
      if (i != self && d->atom(i).cipRank == d->atom(self).cipRank && map[i] >= 0 &&
          map[i] < static_cast<int>(atoms.size()))
        atoms[map[i]]->selMask |= slotBit(s);
  a_ascend(s);
  return 1;
}

// Symmetry without a second selection uses slot 0 as the choice. Other keywords are checked before
// a scratch slot is taken, so an unknown one fails without using up a slot.
int byKeyword(S_CMWD* w, int slot, const S_CMWD* k) {
  if (k->code == cm_symmetry) return symmetric(w, slot, 0);
  if (k->code != cm_tether && k->code != cm_off && k->code != cm_on) return atomWrong();
  const int s = resultSlot(w);
  if (s < 0) return 0;
  zcslat(s);
  const uint32_t a = slotBit(slot), bit = slotBit(s);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    // Tethers are followed only from objects of type 0; on and off apply to objects of any type.
    if (k->code == cm_tether && ob->type != 0) continue;
    for (S_AT* at = obFirstAtom(ob); at; at = at->next) {
      if (!(at->selMask & a)) continue;
      if (k->code == cm_tether) {
        // The target of the tether is marked, not the atom that has it, so the result can hold
        // atoms outside the given selection. Several atoms tethered to one target mark it once,
        // because the bit is set with OR.
        if (at->vk && at->vk->tetherTo) at->vk->tetherTo->selMask |= bit;
      } else if (((at->selMask & 1u) != 0) == (k->code == cm_on)) {
        // Bit 0 of selMask holds the switched-on state. The comparison keeps atoms with the bit
        // set for on and atoms with the bit clear for off.
        at->selMask |= bit;
      }
    }
  }
  a_ascend(s);
  return 1;
}

// Only the first entry of the array is used. Item counts from 1 as the user types it and is
// lowered by one for selectVekAtoms; for 3 pairs the items 1 to 3 are accepted. Without numbered,
// item is ignored and the whole set is selected.
int pairAtoms(S_CMWD* w, const S_VAPTAY* p, int item, bool numbered) {
  const int s = resultSlot(w);
  if (s < 0) return 0;
  zcslat(s);
  VekPairDist* set = p && p->pt && p->size > 0 ? static_cast<VekPairDist*>(p->pt[0]) : nullptr;
  if (!set) return wrer("empty pair distance array.\n");
  bool ok = false;
  if (numbered) {
    if (item < 1 || item > set->pairs.size()) return wrer("bad 3d label index.%s", kAtomSyntax);
    ok = set->selectVekAtoms(slotBit(s), item - 1);
  } else {
    ok = set->selectVekAtoms(slotBit(s));
  }
  if (!ok) return wrer("atom selection error.\n");
  a_ascend(s);
  return 1;
}

// ---- Area

S_VADBAY* arrayResult(S_CMWD* w, int n) {
  // A negative count is turned into an empty array. The result type is set here, together with the
  // value, so the two stay in step.
  S_VADBAY* r = mkbfdbay(n > 0 ? n : 0);
  if (!r) return nullptr;
  w->type = WD_RARRAYCONST;
  w->value = r;
  return r;
}

// Calls f(atom) for the atoms marked in the slot, in tree order.
template <class F>
void forAtoms(int slot, F f) {
  for (S_AT* a = fnNextAtom(nullptr, slot); a; a = fnNextAtom(a, slot)) f(a);
}

// Gives one number per marked atom or residue, in tree order. Object and molecule levels are
// refused because the array would have no matching entries for them.
int surfaceAreas(S_CMWD* w, int slot) {
  const int level = sh->slotLevel[slot & 31];
  if (level != LEVEL_ATOM && level != LEVEL_RESIDUE)
    return wrer("[1399] specify either atom or residue selection in function %s. %s", "Area", kAreaSyntax);
  S_VADBAY* r = arrayResult(w, n_slat(level, slot));
  if (!r) return areaWrong();
  int k = 0;
  if (level == LEVEL_ATOM) {
    forAtoms(slot, [&](S_AT* a) {
      // The array was sized from n_slat, and the test against size keeps the walk from writing
      // past it should the two counts differ.
      if (k < r->size) r->pt[k++] = a->area;
    });
    return 1;
  }
  for (S_RE* re = fnNextRes(nullptr, slot); re && k < r->size; re = fnNextRes(re, slot)) {
    double sum = 0;
    // A residue's area is summed over all its atoms, whether or not each is marked. Atoms of one
    // residue are consecutive in the next chain, so the loop stops when the residue changes.
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) sum += a->area;
    // The sum is also stored in the residue, so the call changes the model as well as returning
    // the array. The stored copy is rounded to float; the array keeps the double.
    re->area = static_cast<float>(sum);
    r->pt[k++] = sum;
  }
  return 1;
}

int maximalAreas(S_CMWD* w, int slot) {
  // Unlike surfaceAreas, this refuses no level: anything but atom level is counted and answered by
  // residue.
  const int level = sh->slotLevel[slot & 31] == LEVEL_ATOM ? LEVEL_ATOM : LEVEL_RESIDUE;
  S_VADBAY* r = arrayResult(w, n_slat(level, slot));
  if (!r) return areaWrong();
  int k = 0;
  if (level == LEVEL_ATOM) {
    forAtoms(slot, [&](S_AT* a) {
      if (k < r->size) r->pt[k++] = a->code ? a->code->surface : 0;
    });
    return 1;
  }
  for (S_RE* re = fnNextRes(nullptr, slot); re && k < r->size; re = fnNextRes(re, slot)) {
    double v = re->rety ? re->rety->referenceArea : 0;
    if (v < 0.0001) {
      // No stored maximum: an estimate from the heavy atoms.
      int n = 0;
      for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) n += a->name[0] != 'h';
      // Ten heavy atoms give 35 * 10^0.8, about 221. The small constant keeps the estimate above
      // zero even when no heavy atom is found.
      v = 35 * std::pow(static_cast<double>(n), 0.8) + 0.0001;
    }
    r->pt[k++] = v;
  }
  return 1;
}

// Energy per unit area for one atom. The caller's array comes first, indexed from 0 by hydration
// type; a type beyond its end falls back to the method. With 5 given values, type 4 uses the last
// one and type 7 uses the method. An atom without a code counts as type 0.
double densityOf(const S_AT* a, const S_VADBAY* given, int method, double tension) {
  const int t = a->code ? a->code->hydrationType : 0;
  if (given && t >= 0 && t < given->size) return given->pt[t];
  const S_HDTY* h = sh->hdty && t >= 0 && t < sh->nhdty ? &sh->hdty[t] : nullptr;
  switch (method) {
    case 0: return tension;
    case 1: return h ? h->water : 0;
    case 2: return h ? h->apolar : 0;
    case 3: return calcEyTyMembrane(a);
    default: return 0;
  }
}

int surfaceEnergies(S_CMWD* w, int slot, const S_VADBAY* given) {
  S_VADBAY* r = arrayResult(w, n_slat(LEVEL_ATOM, slot));
  if (!r) return areaWrong();
  // The settings are read once before the walk, so one method and one tension hold for the whole
  // array. The tension matters only for method 0.
  const int method = settingChoice("surfaceMethod", 1);
  const double tension = settingReal("surfaceTension", 0.012);
  int k = 0;
  forAtoms(slot, [&](S_AT* a) {
    if (k < r->size) r->pt[k++] = a->area * densityOf(a, given, method, tension);
  });
  return 1;
}

int byAreaKeyword(S_CMWD* w, int slot, const S_VADBAY* given, const S_CMWD* k) {
  if (k->code == cm_type) return maximalAreas(w, slot);
  if (k->code == cm_energy) return surfaceEnergies(w, slot, given);
  return areaWrong();
}

int relativeAccessibility(S_CMWD* w, const S_VASE* s) {
  S_VADBAY* r = arrayResult(w, s->length);
  if (!r) return areaWrong();
  const char* ac = s->seex ? s->seex->ac : nullptr;
  if (!ac || static_cast<int>(std::strlen(ac)) != s->length) return 1;
  // Each residue has one printable character, offset by 33. The character '!' (33) gives 0 and '~'
  // (126) gives 93 / 93.99, about 0.989. The length test above keeps ac[i] and residue i in step.
  for (int i = 0; i < s->length; i++) r->pt[i] = (static_cast<unsigned char>(ac[i]) - 33) / 93.99;
  return 1;
}

int contactAreas(S_CMWD* w, int s1, int s2) {
  // Both selections are relabelled as atom level before the contact search. This changes the level
  // of the slots themselves, not of copies.
  sh->slotLevel[s1 & 31] = LEVEL_ATOM;
  sh->slotLevel[s2 & 31] = LEVEL_ATOM;
  // CONTACT_TWO is passed only when the two selections differ; a selection compared with itself
  // goes without it.
  const unsigned long long f = areEqualSel(s1, s2) ? 0ULL : static_cast<unsigned long long>(CONTACT_TWO);
  S_VAMT* m = nullptr;
  if (!clContact(s1, s2, 0, 0, f, &m) || !m) return 0;
  w->value = m;
  return 1;
}

// Contact strengths from one point per residue: 1 below lo, 0 beyond hi.
int contactStrengths(S_CMWD* w, int s1, int s2, S_CMWD* k, double lo, double hi, double sideChain) {
  S_VAMT* m = nullptr;
  if (!clDistance(s1, s2, k, 0, lo, hi, sideChain, &m) || !m) return areaWrong();
  w->value = m;
  return 1;
}

int grobAreaOf(S_CMWD* w, const S_VAGROB* g, bool closure) {
  double area = 0, ratio = 0;
  if (!grobArea(g, &area, &ratio, closure ? kClosureError : 0)) return 0;
  // The closure form returns the error ratio in place of the area, not beside it. The integer copy
  // in code is cut toward zero, so 12.7 becomes 12.
  w->real = closure ? ratio : area;
  w->code = static_cast<long>(w->real);
  return 1;
}

}  // namespace fatom

int f_aTOM(S_CMWD* w) {
  using namespace fatom;
  if (!sh->firstObject) return wrer("%s", kAtomSyntax);
  S_VASLAT *a = nullptr, *b = nullptr;
  S_VASLVA* v = nullptr;
  S_VAPTAY* p = nullptr;
  S_CMWD* k = nullptr;
  int n = 0;
  // The patterns are tried in order and the first match returns. The form with any keyword accepts
  // words that byKeyword has to sort out itself, while {full} and {symmetry} are matched by
  // gefuar.
  if (gefuar(0, "a(a)", &a)) return atomLevel(w, fnSlotOf(a));
  if (gefuar(0, "a(v)", &v)) return variableAtoms(w, fnSlotOf(v));
  if (gefuar(0, "a(ai)", &a, &n)) return nthLower(w, fnSlotOf(a), n);
  if (gefuar(0, "a(v{full})", &v, &k)) return definingAtoms(w, fnSlotOf(v));
  if (gefuar(0, "a(ac)", &a, &k)) return byKeyword(w, fnSlotOf(a), k);
  if (gefuar(0, "a(aa{symmetry})", &a, &b, &k)) return symmetric(w, fnSlotOf(a), fnSlotOf(b));
  if (gefuar(0, "a(vi)", &v, &n)) return variableAndLower(w, fnSlotOf(v), n);
  if (gefuar(0, "a(r)", &p)) return pairAtoms(w, p, 0, false);
  if (gefuar(0, "a(ri)", &p, &n)) return pairAtoms(w, p, n, true);
  return atomWrong();
}

int f_aREA(S_CMWD* w) {
  using namespace fatom;
  S_VASLAT *a = nullptr, *b = nullptr;
  S_VADBAY* d = nullptr;
  S_VASE* s = nullptr;
  S_VAGROB* g = nullptr;
  S_CMWD* k = nullptr;
  const char* name = nullptr;
  if (gefuar(0, "D(a)", &a)) return surfaceAreas(w, fnSlotOf(a));
  if (gefuar(0, "D(ac)", &a, &k)) return byAreaKeyword(w, fnSlotOf(a), nullptr, k);
  if (gefuar(0, "D(aDc)", &a, &d, &k)) return byAreaKeyword(w, fnSlotOf(a), d, k);
  if (gefuar(0, "D(C)", &s)) return relativeAccessibility(w, s);
  // These defaults stay in force when the call leaves out the numbers: the form with only a
  // keyword uses all three, the form with two numbers keeps 2.3 for the side chain.
  double lo = 4, hi = 8, sideChain = 2.3;
  if (gefuar(0, "M(aa)", &a, &b)) return contactAreas(w, fnSlotOf(a), fnSlotOf(b));
  if (gefuar(0, "M(aac)", &a, &b, &k) || gefuar(0, "M(aacdd)", &a, &b, &k, &lo, &hi) ||
      gefuar(0, "M(aacddd)", &a, &b, &k, &lo, &hi, &sideChain)) {
    if (k->code == cm_distance) return contactStrengths(w, fnSlotOf(a), fnSlotOf(b), k, lo, hi, sideChain);
    // A keyword other than distance is not refused here; the call gives contact areas, as it does
    // without a keyword.
    return contactAreas(w, fnSlotOf(a), fnSlotOf(b));
  }
  if (gefuar(0, "d(s)", &name)) {
    const S_RETY* t = furety(name ? name : "");
    // An unknown residue type gives an area of 0, not an error.
    w->real = t ? t->referenceArea : 0;
    w->code = static_cast<long>(w->real);
    return 1;
  }
  if (gefuar(0, "d(g)", &g)) return grobAreaOf(w, g, false);
  if (gefuar(0, "d(g{error})", &g, &k)) return grobAreaOf(w, g, true);
  return areaWrong();
}
