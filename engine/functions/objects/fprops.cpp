// The atom and residue property functions computed inline: Bfactor,
// Occupancy, Charge, Radius, Potential, Header and Value (variables of
// internal-coordinate objects and backbone torsions of residues). Each
// result is a new scratch array with one element per selected node; the
// Occupancy of a sequence or text is one synthesis-step count per letter.
#include <cstring>
#include <vector>

#include "chem/shell/chemhandles.h"  // chemical_charge
#include "chem/shell/receptor.h"  // valuesForRec4D

#include "engine/forcefield/energy/mmfftypes.h"
#include "engine/forcefield/energy/nbtypes.h"
#include "engine/forcefield/energy/vdw.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/functions/objects/fnsel.h"
#include "engine/functions/objects/fusw.h"
#include "engine/objects/model/objgeom.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/commands/smallutils.h"  // NofAffySteps
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/specialsel.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"

namespace fprops {

const char* const kBfactorHelp =
    "Syntax:\n Bfactor(<as_>|<rs_> [simple]) => <R_bfactors> # simple: normalized bfactors\n";
const char* const kOccupancyHelp = "x-ray occupancies from pdb. Syntax:\n  Occupancy(<as>)=> R_occupancies\n";
const char* const kChargeHelp =
    "Electrostatic partial [or formal] atomic charges. Syntax:\n  Charge(<as>|<rs>|<ms>|<os> [formal|mmff])  \n";
const char* const kRadiusHelp = "Syntax:\n  Radius(<as_n> [surface|charge])=><Rn_radii> \n";
const char* const kPotentialHelp =
    "precalculated electrostatic potential. Requires 'make boundary' Syntax:\n  Potential(<as_nProbeAtoms>, "
    "<as_source>)=> <R_n_EPvalues> # e.g. (a_/glu,asp/oe* a_//*)\n";
const char* const kHeaderHelp =
    "Syntax\n  Header( <os_> )  => <S_pdbheaders>\n    See also: read pdb header <s_file>\n";
const char* const kValueHelp =
    " Syntax:\n  Value( <vs_n_vars_inVEKobj> ) => R_n # angles in degrees, lengths in Angstroms\n  Value( <rs_n> "
    "\"phi\"|\"psi\"|\"omg\"|\"omn\") => R_n (\"omn\" shifts -170. to 190.\n  ";

// Degrees per radian (180/pi); torsions and angles are multiplied by it on the way out, so
// 1.5707963 becomes 90.
const double kDegrees = 57.29577951308232;

// Judged by the first letter of the name alone, in lower case. fnBfactor uses it to keep hydrogens
// out of residue means.
bool isHydrogenName(const S_AT* a) { return a->name[0] == 'h'; }

// The result array of n elements in the word.
S_VADBAY* realResult(S_CMWD* w, int n) {
  // The word changes only once the array exists, so a failed allocation leaves its old type and
  // value in place. Callers fill the elements afterwards through the returned pointer.
  S_VADBAY* r = mkbfdbay(n);
  if (!r) return nullptr;
  w->type = WD_RARRAYCONST;
  w->value = r;
  return r;
}

// The mean B-factor of an object's atoms, 0 without atoms.
double meanBfactor(const S_OB* ob) {
  // Runs over the whole object, hydrogens and unselected atoms included, so the scale does not
  // depend on what was selected.
  double sum = 0;
  long n = 0;
  for (const S_AT* a = obFirstAtom(ob); a; a = a->next, n++) sum += a->bfac;
  return n ? sum / n : 0;
}

// The object's B-factor scale: its mean when the values are normalised.
struct Normaliser {
  // Called once per atom, it remembers the last object and its mean, so a walk in object order
  // computes each mean once instead of once per atom. With a mean of 20, a B-factor of 30 gives
  // (30 - 20) / 20 = 0.5.
  bool simple;
  const S_OB* ob = nullptr;
  double mean = 0;
  double operator()(const S_AT* a) {
    if (!simple) return a->bfac;
    const S_OB* o = a->re->ml->ob;
    // Objects of a type other than 1 get a mean of 0, which the next line reads as "do not scale";
    // this also avoids dividing by zero when the real mean is 0.
    if (o != ob) ob = o, mean = o->type == 1 ? meanBfactor(o) : 0;
    return mean != 0 ? (a->bfac - mean) / mean : a->bfac;
  }
};

// Per atom at level 4, else the mean over each selected residue's atoms
// that pass the filter (0 for none).
template <typename Value, typename Keep>
int perAtomOrResidue(S_CMWD* w, int slot, Value value, Keep keep) {
  // Shared by Bfactor and Occupancy, which differ only in the value and the filter they pass in.
  // The filter is consulted for residue means only: at atom level hydrogens keep their own
  // element.
  uint32_t bit = slotBit(slot);
  if (sh->slotLevel[slot] == LEVEL_ATOM) {
    // One walk gathers the values; the result is made at their count.
    std::vector<double> values;
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if (ob->selMask & bit)
        forChainAtoms(ob, [&values, &value, bit](const S_AT* a) {
          if (a->selMask & bit) values.push_back(value(a));
        });
    S_VADBAY* r = realResult(w, static_cast<int>(values.size()));
    if (!r) return 0;
    for (int k = 0; k < r->size; k++) r->pt[k] = values[static_cast<size_t>(k)];
    return 1;
  }
  // Any level other than atom ends up here, with one element per selected residue. The count comes
  // from n_slat, and the k < r->size test keeps the walk inside the array should the two differ.
  S_VADBAY* r = realResult(w, n_slat(LEVEL_RESIDUE, slot));
  if (!r) return 0;
  int k = 0;
  for (S_RE* re = fnNextRes(nullptr, slot); re && k < r->size; re = fnNextRes(re, slot)) {
    double sum = 0;
    int n = 0;
    // The atom chain runs on into the next residue, so the change of a->re is what ends this one.
    // Atoms outside the selection do not enter the mean.
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
      if ((a->selMask & bit) && keep(a)) sum += value(a), n++;
    r->pt[k++] = n ? sum / n : 0;
  }
  return 1;
}

// The synthesis steps of every 25-letter window of text as an integer array
// of its length; the windows that would pass the end are 99.
int affyWindows(S_CMWD* w, const char* text, int length) {
  const int kWindow = 25;
  S_VAIIAY* r = mkbfiiay(length);
  if (!r) return 0;
  // The last full window starts at length - 25. For 30 letters, elements 0 to 5 hold step counts
  // and 6 to 29 hold 99; a text shorter than 25 letters gives 99 throughout.
  for (int i = 0; i < length; i++) r->pt[i] = i + kWindow <= length ? NofAffySteps(text + i, kWindow) : 99;
  w->type = WD_IARRAYCONST;
  w->value = r;
  return 1;
}

// The atom of the residue with that name, null when there is none.
S_AT* atomNamed(const S_RE* re, const char* name) {
  // Compares the full name exactly, and the first match wins. The walk stops where the atoms of
  // the next residue begin.
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
    if (std::strcmp(a->name, name) == 0) return a;
  return nullptr;
}

// The atom of that name among the atoms bonded to a.
S_AT* bondedNamed(const S_AT* a, const char* name) {
  // The neighbour list ends with a null pointer, and an atom may have no list at all; both cases
  // end in null.
  for (S_AT** b = a->nb; b && *b; b++)
    if (std::strcmp((*b)->name, name) == 0) return *b;
  return nullptr;
}

double torsionDegrees(const S_AT* a, const S_AT* b, const S_AT* c, const S_AT* d) {
  double bond = 0, angle = 0, torsion = 0;
  // cotoad delivers bond length, angle and torsion together; only the torsion is used here,
  // converted from radians.
  cotoad(a, b, c, d, &bond, &angle, &torsion);
  return torsion * kDegrees;
}

// The backbone torsion that the text names for one amino-acid residue.
double backboneTorsion(const S_RE* re, const char* text) {
  S_AT* n = atomNamed(re, "n");
  S_AT* ca = atomNamed(re, "ca");
  S_AT* c = atomNamed(re, "c");
  S_AT* o = atomNamed(re, "o");
  // All four atoms are required whichever torsion is asked for, so a residue lacking its o gives 0
  // even for phi.
  if (!n || !ca || !c || !o) return 0;
  if (!std::strcmp(text, "phi")) {
    // The preceding residue is found through the bond from n to a c, not by its place in the
    // chain. At a chain start or a break there is no such bond, and -60 stands in for phi.
    S_AT* cp = bondedNamed(n, "c");
    return cp ? torsionDegrees(cp, n, ca, c) : -60;
  }
  if (!std::strcmp(text, "psi")) {
    if (S_AT* nn = bondedNamed(c, "n")) return torsionDegrees(n, ca, c, nn);
    // Without a following n the torsion is taken from the o, which lies opposite to it in the
    // planar group, hence the 180 added. The loops bring the sum back into (-180, 180]: an o
    // torsion of 140 gives 320, then -40.
    double t = torsionDegrees(n, ca, c, o) + 180;
    while (t > 180) t -= 360;
    while (t <= -180) t += 360;
    return t;
  }
  if (text[0] == 'o' && text[1] == 'm') {
    // Omega belongs to the bond before this residue: ca and c of the preceding one, then n and ca
    // of this one. Without that neighbour the result is 0.
    S_AT* cp = bondedNamed(n, "c");
    S_AT* cap = cp ? bondedNamed(cp, "ca") : nullptr;
    if (!cap) return 0;
    double t = torsionDegrees(cap, cp, n, ca);
    // "omn" moves values below -90 up by a full turn, so -175 becomes 185 and lies next to 175
    // instead of at the other end of the scale.
    if (text[2] == 'n' && t < -90) t += 360;
    return t;
  }
  return 0;
}

int backbone(S_CMWD* w, int slot, const char* text) {
  if (!text || !*text || !std::strstr("psi phi omg omn", text))
    return wrer("wrong arguments. %s", kValueHelp);
  S_VADBAY* r = realResult(w, n_slat(LEVEL_RESIDUE, slot));
  if (!r) return 0;
  int k = 0;
  // k advances for skipped residues too, so element i always belongs to the i-th selected residue.
  // Torsions are computed only for residue types with classIndex 0.
  for (S_RE* re = fnNextRes(nullptr, slot); re && k < r->size; re = fnNextRes(re, slot), k++)
    if (re->rety && re->rety->classIndex == 0) r->pt[k] = backboneTorsion(re, text);
  return 1;
}

// Marked variables of the internal-coordinate objects from the first one
// holding any: torsion, angle, bond length of each atom in turn.
int variables(S_CMWD* w, int vslot, bool symmetry) {
  // The three masks of an atom's S_VK record tell which of its variables the slot marks, so one
  // atom adds between zero and three elements. n_slva only sizes the reservation; the result is as
  // long as what was gathered.
  uint32_t bit = slotBit(vslot);
  int n = n_slva(vslot);
  std::vector<double> values;
  values.reserve(static_cast<size_t>(n));
  for (S_OB* ob = fsobvasl(vslot); ob; ob = ob->next) {
    // Objects of another type may stand between those of type 0 in the chain, so they are stepped
    // over rather than ending the walk.
    if (ob->type != 0) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      const S_VK* v = a->vk;
      if (!v) continue;
      // With symmetry the torsion's tKind replaces its value, while angles and bonds contribute 0.
      // They still take an element, which keeps both forms of Value parallel, variable by
      // variable.
      if (v->tMask & bit) values.push_back(symmetry ? v->tKind : v->torsion * kDegrees);
      if (v->aMask & bit) values.push_back(symmetry ? 0 : v->angle * kDegrees);
      // A bond length is passed on without the degree factor that torsions and angles get.
      if (v->bMask & bit) values.push_back(symmetry ? 0 : v->bond);
    }
  }
  int size = static_cast<int>(values.size());
  if (symmetry) {
    // The symmetry form is declared to gefuar as "I(vc)", so it delivers an integer array and sets
    // that type itself instead of going through realResult.
    S_VAIIAY* r = mkbfiiay(size);
    if (!r) return 0;
    for (int i = 0; i < size; i++) r->pt[i] = static_cast<int>(values[i]);
    w->type = WD_IARRAYCONST;
    w->value = r;
    return 1;
  }
  S_VADBAY* r = realResult(w, size);
  if (!r) return 0;
  for (int i = 0; i < size; i++) r->pt[i] = values[i];
  return 1;
}

bool isVirtualAtom(const S_AT* a) { return isVirtual(a); }

}  // namespace fprops

int fnBfactor(S_CMWD* w) {
  using namespace fprops;
  // The word's value holds the function's name on entry, and realResult replaces it later, so the
  // name is fetched first for the error messages.
  const char* name = static_cast<const char*>(w->value);
  S_VASLAT* a = nullptr;
  S_CMWD* c = nullptr;
  bool simple = false;
  // A match needs no further work, hence the empty branch. In the next test c is read only after
  // the form has matched and filled it.
  if (gefuar(0, "D(a)", &a)) {
  } else if (gefuar(0, "D(ac)", &a, &c) && c->code == cm_simple) {
    simple = true;
  } else {
    return fnWrongArguments(name, kBfactorHelp);
  }
  Normaliser value{simple};
  // Occupancy averages over all selected atoms of a residue, whereas here the filter drops
  // hydrogens. A residue with nothing but selected hydrogens therefore gives 0.
  if (!perAtomOrResidue(w, fnSlotOf(a), value, [](const S_AT* at) { return !isHydrogenName(at); }))
    return fnWrongArguments(name, kBfactorHelp);
  return 1;
}

int fnOccupancy(S_CMWD* w) {
  using namespace fprops;
  const char* name = static_cast<const char*>(w->value);
  S_VASLAT* a = nullptr;
  void* seq = nullptr;
  const char* text = nullptr;
  if (gefuar(0, "D(a)", &a)) {
    if (!perAtomOrResidue(w, fnSlotOf(a), [](const S_AT* at) { return static_cast<double>(at->occ); },
                          [](const S_AT*) { return true; }))
      return fnWrongArguments(name, kOccupancyHelp);
    return 1;
  }
  int length = 0;
  if (gefuar(0, "I(C)", &seq)) {
    const S_VASE* s = static_cast<const S_VASE*>(seq);
    text = s ? s->se : nullptr;
    // The letters are counted up to the first NUL but never beyond the recorded length, so the
    // text need not be terminated within it. A negative length counts as 0.
    length = s && s->se ? static_cast<int>(strnlen(s->se, static_cast<size_t>(s->length > 0 ? s->length : 0))) : 0;
  } else if (gefuar(0, "I(s)", &text)) {
    length = text ? static_cast<int>(std::strlen(text)) : 0;
  } else {
    return fnWrongArguments(name, kOccupancyHelp);
  }
  // Missing and empty texts both end here, so affyWindows is called only with at least one letter.
  if (!text || length <= 0) return fnWrongArguments(name, kOccupancyHelp);
  return affyWindows(w, text, length);
}

namespace fprops {

// The total formal charge of every chemical of the parray; an empty entry
// counts 0.
int chemicalCharges(S_CMWD* w, const S_VAPTAY* p, const char* name) {
  // A null parray, or one without entries to point at, is treated as size 0 and asks for an array
  // of no elements.
  int n = p && p->pt ? p->size : 0;
  S_VADBAY* r = realResult(w, n);
  if (!r) return fnWrongArguments(name, kChargeHelp);
  for (int k = 0; k < n; k++) r->pt[k] = chemical_charge(static_cast<const ChemicalData*>(p->pt[k]));
  return 1;
}

}  // namespace fprops

int fnCharge(S_CMWD* w) {
  using namespace fprops;
  const char* name = static_cast<const char*>(w->value);
  S_VASLAT* a = nullptr;
  S_CMWD* c = nullptr;
  void* chemicals = nullptr;
  bool formal = false, mmff = false;
  if (gefuar(0, "D(a)", &a)) {
  } else if (gefuar(0, "D(ac)", &a, &c) && (c->code == cm_formal || c->code == cm_mmff)) {
    formal = c->code == cm_formal;
    mmff = c->code == cm_mmff;
  } else if (gefuar(0, "D(X)", &chemicals)) {
    return fprops::chemicalCharges(w, static_cast<const S_VAPTAY*>(chemicals), name);
  } else {
    return fnWrongArguments(name, kChargeHelp);
  }
  int slot = fnSlotOf(a);
  int level = sh->slotLevel[slot];
  // The walk below knows the object, molecule, residue and atom levels; any other value is refused
  // before the result is sized.
  if (level < LEVEL_OBJECT || level > LEVEL_ATOM) return fnWrongArguments(name, kChargeHelp);
  // The MMFF formal charge of the atom's type; formalCharge may settle the
  // atom's own formal charge on the way (isonitrile, unknown charges).
  auto value = [formal, mmff](const S_AT* at) {
    if (mmff)
      return static_cast<double>(
          static_cast<float>(formalCharge(at->code ? at->code->mmffType : 0, const_cast<S_AT*>(at))));
    // fcharge12 counts in twelfths of a charge, which keeps shared fractions whole: 12 stands for
    // 1 and 6 for 0.5.
    return formal ? at->fcharge12 / 12.0 : static_cast<double>(at->charge);
  };
  uint32_t bit = slotBit(slot);
  S_VADBAY* r = realResult(w, n_slat(level, slot));
  if (!r) return fnWrongArguments(name, kChargeHelp);
  int k = 0;
  // Adds up one node by following the atom chain from its first atom until the owner changes; for
  // an object the chain itself ends the sum. A null first atom gives 0.
  auto sum = [&](S_AT* first, const void* owner, int ownerLevel) {
    double s = 0;
    for (S_AT* at = first; at; at = at->next) {
      if (ownerLevel == LEVEL_RESIDUE && at->re != owner) break;
      if (ownerLevel == LEVEL_MOLECULE && at->re->ml != owner) break;
      // The total takes atoms by bit 0 of the mask, not by the slot's own bit, and leaves virtual
      // atoms out. The atom-level branch below tests both bits and does not drop virtual atoms.
      if ((at->selMask & 1u) && !isVirtualAtom(at)) s += value(at);
    }
    return s;
  };
  // Elements are filled in object-chain order, and k is shared by all levels. Each loop tests it
  // against the size, so a walk that meets more nodes than n_slat counted cannot write past the
  // end.
  for (S_OB* ob = sh->firstObject; ob && k < r->size; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    if (level == LEVEL_OBJECT) {
      r->pt[k++] = sum(obFirstAtom(ob), ob, LEVEL_OBJECT);
      continue;
    }
    if (level == LEVEL_ATOM) {
      for (S_AT* at = obFirstAtom(ob); at && k < r->size; at = at->next)
        if ((at->selMask & bit) && (at->selMask & 1u)) r->pt[k++] = value(at);
      continue;
    }
    for (S_ML* ml = ob->firstMol; ml && k < r->size; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      if (level == LEVEL_MOLECULE) {
        // Leading residues may have no atoms, so the search goes on to the first one that does. If
        // none has any, first stays null and the molecule's charge is 0.
        S_AT* first = nullptr;
        for (S_RE* re = ml->firstRes; re && !first; re = re->next) first = residueAtoms(re);
        r->pt[k++] = sum(first, ml, LEVEL_MOLECULE);
        continue;
      }
      // Reached at residue level only, and only inside molecules that carry the slot's bit
      // themselves.
      for (S_RE* re = ml->firstRes; re && k < r->size; re = re->next)
        if (re->selMask & bit) r->pt[k++] = sum(residueAtoms(re), re, LEVEL_RESIDUE);
    }
  }
  return 1;
}

int fnRadius(S_CMWD* w) {
  using namespace fprops;
  const char* name = static_cast<const char*>(w->value);
  S_VASLAT* a = nullptr;
  S_CMWD* c = nullptr;
  int mode = 0;  // 1 charge radius, 2 hydration radius
  if (gefuar(0, "D(a)", &a)) {
  } else if (gefuar(0, "D(ac)", &a, &c) && (c->code == cm_surface || c->code == cm_charge)) {
    mode = c->code == cm_charge ? 1 : 2;
  } else {
    return fnWrongArguments(name, kRadiusHelp);
  }
  int slot = fnSlotOf(a);
  S_VADBAY* r = realResult(w, n_slat(LEVEL_ATOM, slot));
  if (!r) return fnWrongArguments(name, kRadiusHelp);
  int k = 0;
  for (S_AT* at = fnNextAtom(nullptr, slot); at && k < r->size; at = fnNextAtom(at, slot)) {
    // Stays 0 for an atom without a code, when the table is not loaded, or when the type index
    // lies outside it; such an atom still takes its element. The plain form asks vdwRadius instead
    // and needs none of these tests here.
    double v = 0;
    if (mode == 0) {
      v = vdwRadius(at);
    } else if (at->code && mode == 1) {
      int t = at->code->vdwType;
      if (sh->vwty && t >= 0 && t < sh->nvwty) v = sh->vwty[t].rel;
    } else if (at->code) {
      int t = at->code->hydrationType;
      if (sh->hdty && t >= 0 && t < sh->nhdty) v = sh->hdty[t].radius;
    }
    r->pt[k++] = v;
  }
  return 1;
}

int fnPotential(S_CMWD* w) {
  using namespace fprops;
  const char* name = static_cast<const char*>(w->value);
  void* x = nullptr;
  void* y = nullptr;
  // No dielectric boundary is ever built yet: both forms stop there.
  if (gefuar(0, "D(aa)", &x, &y) || gefuar(0, "D(Ma)", &x, &y)) return wrer("[1736] Boundary is not calculated");
  return fnWrongArguments(name, kPotentialHelp);
}

int fnHeader(S_CMWD* w) {
  using namespace fprops;
  const char* name = static_cast<const char*>(w->value);
  S_VASLAT* a = nullptr;
  S_VAGROB* g = nullptr;
  if (gefuar(0, "S(a)", &a)) {
    uint32_t bit = slotBit(fnSlotOf(a));
    // Objects are counted first because the array needs its size up front; the second walk applies
    // the same mask test, so it fills exactly that many elements.
    int n = 0;
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if (ob->selMask & bit) n++;
    if (!n) {
      wrer("[1730] empty selection");
      return fnWrongArguments(name, kHeaderHelp);
    }
    S_VASTAY* r = mkbfstay(n);
    if (!r) return fnWrongArguments(name, kHeaderHelp);
    int k = 0;
    for (S_OB* ob = sh->firstObject; ob && k < n; ob = ob->next) {
      if (!(ob->selMask & bit)) continue;
      // An object without header text is given an empty string of its own, which stays in the
      // object for later calls.
      if (!ob->extText && !(ob->extText = msncpy("", -1))) return 0;
      if (!(r->pt[k++] = bstrdup(ob->extText))) return 0;
    }
    // Stored last, so a failed copy in the loop returns 0 with the word's value still unchanged.
    w->value = r;
    return 1;
  }
  // Graphics objects keep no header text yet.
  if (gefuar(0, "s(g)", &g)) {
    return fnStringResult(w, "");
  }
  return fnWrongArguments(name, kHeaderHelp);
}

int fnValue(S_CMWD* w) {
  using namespace fprops;
  S_VASLVA* v = nullptr;
  S_VASLAT* a = nullptr;
  S_CMWD* c = nullptr;
  S_CMWD* grid = nullptr;
  const char* text = nullptr;
  // The forms are tried in turn and the first that matches decides the result: real arrays from
  // variables, the receptor grid and backbone, an integer array from the symmetry form.
  if (gefuar(0, "D(v)", &v)) return variables(w, fnSlotOf(v), false);
  // The values of every receptor conformation, layer after layer.
  if (gefuar(0, "D({grid})", &grid)) {
    S_VADBAY* r = valuesForRec4D();
    if (!r) return 0;
    w->type = WD_RARRAYCONST;
    w->value = r;
    return 1;
  }
  if (gefuar(0, "I(vc)", &v, &c)) {
    // The keyword is checked after the form has matched, so any other keyword ends in the error at
    // once and the text form below is not tried.
    if (c->code != cm_symmetry) return wrer("wrong arguments. %s", kValueHelp);
    return variables(w, fnSlotOf(v), true);
  }
  if (gefuar(0, "D(as)", &a, &text)) return backbone(w, fnSlotOf(a), text);
  return wrer("wrong arguments. %s", kValueHelp);
}
