// Lookups of single atoms, variables and residues in the object tree, the
// ligand molecule and the receptor object, and the per-atom classes that
// colouring legends use.
#include "engine/objects/model/objlookup.h"

#include <cstring>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkshell.h"

namespace objlookup {

// A zero and a space both stand for "no insertion code", so either form matches the other.
inline char blank(char c) { return c ? c : ' '; }

bool residueMatches(const S_RE* re, int number, char ins) {
  return re->number == number && blank(re->ins) == blank(ins);
}

// Calls visit for each atom of the current object at the address
// molecule / number+ins; visit returns the hits it found at that atom.
template <class Visit>
int eachAddressed(const char* molecule, int number, char ins, Visit visit) {
  // Hits are summed over every molecule the name admits, so the callers can tell a unique address
  // from an ambiguous one. Without a current object the sum is 0.
  int hits = 0;
  if (!sh->cuob) return 0;
  for (S_ML* ml = sh->cuob->firstMol; ml; ml = ml->next) {
    if (std::strcmp(molecule, "*") && std::strcmp(molecule, ml->name)) continue;
    for (S_RE* re = ml->firstRes; re; re = re->next) {
      if (!residueMatches(re, number, ins)) continue;
      // The atom chain may run on into the next residue, so the walk also ends where the owner
      // changes.
      for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) hits += visit(a);
    }
  }
  return hits;
}

// A null residue or one without a type record gives RETY_UNKNOWN_CLASS, so callers need not test
// first.
int lookupClass(const S_RE* re) { return re && re->rety ? re->rety->classIndex : RETY_UNKNOWN_CLASS; }

bool named(const char* name, const char* const* list) {
  for (; *list; list++)
    if (!std::strcmp(name, *list)) return true;
  return false;
}

// An atom without a code counts as hydrogen-bond type 0. The hydrogen test comes before the
// virtual one, so a virtual atom whose name starts with 'h' gets 1 or 2, not 5.
int elementClass(const S_AT* a) {
  int hb = a->code ? a->code->hbondType : 0;
  if (a->name[0] == 'h') return hb >= 2 ? 1 : 2;
  if (isVirtual(a)) return 5;
  if (a->name[0] == 'c' || a->name[0] == 'C') return hb == 1 ? 4 : 6;
  return 3;
}

// Exactly 0 and exactly 20 have classes of their own; upper bounds of the later bands are
// inclusive, so 40 gives 15 and 40.5 gives 16.
int bfactorClass(float b) {
  if (b < 0) return 11;
  if (b == 0) return 12;
  if (b < 19.9f) return 13;
  if (b == 20) return 14;
  if (b > 20 && b <= 40) return 15;
  if (b > 40 && b <= 60) return 16;
  if (b > 60 && b <= 80) return 17;
  if (b > 80 && b <= 100) return 18;
  return 19;
}

int occupancyClass(float o) {
  if (o < 0) return 20;
  if (o == 0) return 21;
  if (o < 0.5f) return 22;
  if (o == 0.5f) return 23;
  if (o < 1) return 24;
  if (o == 1) return 25;
  return 26;
}

// Expects letters in lower case; atslty folds them before the call.
int altLocClass(char c) {
  switch (c) {
    case 0: case ' ': return 30;
    case '1': return 31;
    case 'a': return 32;
    case '2': return 33;
    case '3': return 34;
    case '4': return 35;
    case 'b': return 36;
    case 'c': return 37;
    case 'd': return 38;
    default: return 39;
  }
}

// Listed charges have their own class, the values between them share 58: -24 gives 51, -7 gives
// 58, 30 gives 59.
int chargeClass(int q) {
  if (q <= -25) return 50;
  switch (q) {
    case -24: return 51;
    case -12: return 52;
    case -6: return 53;
    case 0: return 54;
    case 6: return 55;
    case 12: return 56;
    case 24: return 57;
  }
  return q < 24 ? 58 : 59;
}

// The main-chain names are tested first, so "ca" of a "pro" residue is 64 while its other side
// atoms are 65.
int backboneClass(const S_AT* a) {
  static const char* const mainChain[] = {"ca", "n", "c", "p", "c5'", "c5*", nullptr};
  static const char* const near[] = {"cb", "ha", "o", "hn", nullptr};
  if (named(a->name, mainChain)) return 64;
  if ((a->re && !std::strcmp(a->re->name, "pro")) || named(a->name, near)) return 65;
  return 66;
}

}  // namespace objlookup

using namespace objlookup;

S_AT* fnAtom(const char* molecule, int number, char ins, const char* atom) {
  S_AT* found = nullptr;
  int hits = eachAddressed(molecule, number, ins, [&](S_AT* a) {
    if (std::strcmp(a->name, atom)) return 0;
    found = a;
    return 1;
  });
  // found holds the last hit, which is the answer only when it was the sole one.
  return hits == 1 ? found : nullptr;
}

S_AT* fnVar(const char* molecule, int number, char ins, const char* name, int* kind) {
  S_AT* found = nullptr;
  int foundKind = -1;
  int hits = eachAddressed(molecule, number, ins, [&](S_AT* a) {
    if (!a->vk) return 0;
    const char* names[3] = {a->vk->tName, a->vk->aName, a->vk->bName};
    // One atom can score up to three hits, so a name shared by two of its own variables is
    // ambiguous too.
    int n = 0;
    for (int k = 0; k < 3; k++)
      if (!std::strcmp(names[k], name)) {
        found = a;
        foundKind = k;
        n++;
      }
    return n;
  });
  if (hits != 1) return nullptr;
  // *kind is written only on success; a null kind is accepted.
  if (kind) *kind = foundKind;
  return found;
}

S_RE* fnResidue(const S_OB* object, int klass) {
  if (!object) return nullptr;
  for (S_ML* ml = object->firstMol; ml; ml = ml->next) {
    S_RE* first = ml->firstRes;
    if (!first) continue;
    // The molecule's first residue is returned even when it is the second that has the class, as
    // behind a leading terminal group.
    if (lookupClass(first) == klass || (first->next && lookupClass(first->next) == klass)) return first;
  }
  return nullptr;
}

S_ML* ligandMol() {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->flags & NODE_LIGAND)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (ml->flags & NODE_LIGAND) return ml;
    // The first flagged object decides: if none of its molecules is flagged, later objects are not
    // tried.
    return nullptr;
  }
  return nullptr;
}

S_OB* receptorObj() {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->flags & OB_STACK_CHANGED) return ob;
  return nullptr;
}

int atslty(const S_AT* atom, int kind) {
  switch (kind) {
    case 0: return elementClass(atom);
    case 1: return bfactorClass(atom->bfac);
    case 2: return occupancyClass(atom->occ);
    case 3: {
      char c = atom->altLoc;
      // Upper-case indicators share the class of their lower-case form: 'B' becomes 'b' and gives
      // 36.
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      return altLocClass(c);
    }
    case 4: return atom->vk && atom->vk->tetherTo ? 41 : 42;
    case 5: return chargeClass(atom->fcharge12);
    case 6: return atom->stereo & 1 ? 60 : 63;
    case 7: return backboneClass(atom);
    default: return -1;
  }
}
