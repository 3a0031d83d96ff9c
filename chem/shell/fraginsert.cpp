// Fragment insertion and molecule merging on the shell's molecular objects
// (see fraginsert.h). Everything is changed in place: new atoms and their
// neighbour lists become blocks of the first target's residue, so they are
// freed with it.
#include "chem/shell/fraginsert.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/forcefield/energy/mmfftypes.h"  // setMMFFtypes, setChargeMMFF
#include "engine/forcefield/surface/superpose.h"  // superd
#include "engine/io/read/atomnames.h"             // pdb_atcd
#include "engine/objects/build/insertatoms.h"     // colourAtom
#include "engine/objects/build/mkhydrogens.h"     // mkHydrogen
#include "engine/objects/commands/bondtype.h"     // mkDtBond, putResidueBlock
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/resblock.h"  // inResidueRecord, ownResidueTables
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"  // residueAtoms, isVirtual, atomCode, slotBit
#include "engine/sequence/align/molhelpers.h"  // lsAt, appendRety, freeMol
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/delparts.h"  // dtOneAtom
#include "engine/util/vkalloc.h"

namespace fraginsert {

const int kPseudoAtomCode = 299;
const uint32_t kModified = 0x4000000u;

bool isHydrogen(const S_AT* at) { return at->name[0] == 'h'; }
bool isReal(const S_AT* at) { return !isVirtual(at) && atomCode(at) != kPseudoAtomCode; }
bool isHeavy(const S_AT* at) { return isReal(at) && !isHydrogen(at); }

int neighbourCount(const S_AT* at) {
  int n = 0;
  while (at->nb && at->nb[n]) n++;
  return n;
}

// A hydrogen stands for its first neighbour.
S_AT* stoodFor(S_AT* at) { return isHydrogen(at) && at->nb && at->nb[0] ? at->nb[0] : at; }

// The atoms of ml from the first atom of residue re on.
std::vector<S_AT*> atomsFrom(const S_RE* re) {
  std::vector<S_AT*> v;
  const S_ML* ml = re->ml;
  for (S_AT* at = residueAtoms(re); at && at->re && at->re->ml == ml; at = at->next) v.push_back(at);
  return v;
}

S_AT* firstAtomOf(const S_ML* ml) { return ml->firstRes ? residueAtoms(ml->firstRes) : nullptr; }

std::string fragElement(const S_AT* at) { return at->code ? std::string(at->code->element) : std::string(); }

// The name of a copy: the letters before the number (one when the second
// character is a digit, else two) and the next count of its element.
void copyName(const S_AT* at, int number, char* out) {
  size_t keep = std::isdigit(static_cast<unsigned char>(at->name[1])) ? 1 : 2;
  keep = std::min(keep, std::strlen(at->name));
  char name[16];
  snprintf(name, sizeof name, "%.*s%d", static_cast<int>(keep), at->name, number);
  // The name field holds four characters: a long number is cut.
  std::memcpy(out, name, 4);
  out[4] = 0;
}

void fitted(const double* rm, const S_AT* at, S_AT* copy) {
  copy->x = rm[0] * at->x + rm[1] * at->y + rm[2] * at->z + rm[3];
  copy->y = rm[4] * at->x + rm[5] * at->y + rm[6] * at->z + rm[7];
  copy->z = rm[8] * at->x + rm[9] * at->y + rm[10] * at->z + rm[11];
}

// Appends residue from's block lists to into's and moves its atoms there;
// the residue leaves its molecule and is freed. False (nothing changed)
// when the tables cannot be grown, or when from's atoms live in its own
// record, which could not be freed without them.
bool mergeResidue(S_RE* into, S_RE* from) {
  int n = from->tamm ? static_cast<int>(std::strlen(from->tamm)) : 0;
  for (int k = 0; k < n; k++)
    if (inResidueRecord(from, from->mm[k])) return false;
  if (inResidueRecord(from, from->firstAtom)) return false;
  for (int k = 0; k < n; k++) {
    if (from->tamm[k] == '_') continue;
    if (!putResidueBlock(into, from->mm[k], from->tamm[k], false)) return false;
    from->tamm[k] = '_';
    from->mm[k] = nullptr;
  }
  for (S_AT* at = residueAtoms(from); at && at->re == from; at = at->next) at->re = into;
  S_ML* ml = from->ml;
  for (S_RE** link = &ml->firstRes; *link; link = &(*link)->next)
    if (*link == from) {
      *link = from->next;
      break;
    }
  ml->nRes = static_cast<int16_t>(ml->nRes - 1);
  for (int k = 0; k < n; k++) freeResidueBlock(from, k);
  if (!inResidueRecord(from, from->mm)) free(from->mm);
  if (!inResidueRecord(from, from->tamm)) free(from->tamm);
  delete_res_extra(from);
  free(from);
  return true;
}

// The fragment's counted atoms (real, not hydrogen) in molecule order.
struct Fragment {
  std::vector<S_AT*> atoms;
  int slots = 0;
};

Fragment countFragment(const S_AT* a1, std::map<std::string, int>& perElement) {
  Fragment f;
  const S_ML* ml = a1->re->ml;
  for (S_AT* at = firstAtomOf(ml); at && at->re && at->re->ml == ml; at = at->next) {
    if (!isHeavy(at)) continue;
    f.atoms.push_back(at);
    perElement[fragElement(at)]++;
    f.slots += neighbourCount(at);
  }
  return f;
}

void rebuildHydrogens(S_AT* t1, bool rename) {
  for (S_AT* at : atomsFrom(t1->re)) mkHydrogen(at, -1, 0);
  if (!rename) return;
  int k = 1;
  for (S_AT* at = firstAtomOf(t1->re->ml->ob->firstMol); at; at = at->next)
    if (isHydrogen(at)) {
      char name[16];
      snprintf(name, sizeof name, "h%d", k++);
      std::memcpy(at->name, name, sizeof at->name - 1);
      at->name[sizeof at->name - 1] = 0;
    }
}

}  // namespace fraginsert

int nHeavyNeib(S_AT* atom, S_AT** last) {
  int n = 0;
  for (int k = 0; atom->nb && atom->nb[k]; k++) {
    if (!fraginsert::isHeavy(atom->nb[k])) continue;
    n++;
    if (last) *last = atom->nb[k];
  }
  return n;
}

bool mergeTwoMol(S_ML* m1, S_ML* m2) {
  using namespace fraginsert;
  S_OB* ob = m1->ob;
  bool follows = false;
  for (S_ML* ml = m1->next; ml && !follows; ml = ml->next) follows = ml == m2;
  if (!follows || m1 == m2) return false;
  // The atom runs are taken before the residues change hands: afterwards
  // the walk from m1's first atom would run on through m2's atoms.
  S_AT* last1 = lsAt(m1);
  S_AT* first2 = firstAtomOf(m2);
  S_AT* last2 = lsAt(m2);
  // Atom and residue extras live in their molecule's pool, which goes with m2.
  for (S_RE* re = m2->firstRes; re; re = re->next) {
    for (S_AT* at = residueAtoms(re); at && at->re == re; at = at->next) {
      if (!at->extra) continue;
      S_AT old = *at;
      copy_atom_extra(at, m1, &old);
      delete_atom_extra(&old);
    }
    if (re->extra) {
      S_RE old = *re;
      copy_res_extra(re, m1, &old);
      delete_res_extra(&old);
    }
  }
  m1->nRes = static_cast<int16_t>(m1->nRes + m2->nRes);
  S_RE** tail = &m1->firstRes;
  while (*tail) tail = &(*tail)->next;
  *tail = m2->firstRes;
  for (S_RE* re = m2->firstRes; re; re = re->next) re->ml = m1;
  for (S_ML** link = &ob->firstMol; *link; link = &(*link)->next)
    if (*link == m2) {
      *link = m2->next;
      break;
    }
  appendRety(m1, m2);
  m2->firstRes = nullptr;
  int number = 1;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) ml->number = static_cast<int16_t>(number++);
  if (first2 && last2 && last1 && last1->next != first2) {
    if (first2->prev) first2->prev->next = last2->next;
    if (last2->next) last2->next->prev = first2->prev;
    last2->next = last1->next;
    if (last1->next) last1->next->prev = last2;
    last1->next = first2;
    first2->prev = last1;
  }
  m1->flags |= kModified;
  ob->flags |= kModified;
  ob->nMol = static_cast<int16_t>(ob->nMol - 1);
  freeMol(m2);
  delete_ml_extra(m2);
  dtMemoryPool(m2->extraPool);
  free(m2);
  return true;
}

int mergeMol(int slot) {
  const uint32_t bit = slotBit(slot);
  S_OB* ob = sh->firstObject;
  while (ob && !(ob->selMask & bit)) ob = ob->next;
  std::vector<S_ML*> mols;
  for (S_ML* ml = ob ? ob->firstMol : nullptr; ml; ml = ml->next)
    if (ml->selMask & bit) mols.push_back(ml);
  if (mols.size() < 2) {
    if (settingOn("l_warn")) wrou(" Warning> one molecule, nothing to merge \n");
    return 1;
  }
  for (size_t i = 1; i < mols.size(); i++) mergeTwoMol(mols[0], mols[i]);
  return 1;
}

int insertFragment(S_AT* t1, S_AT* t2, S_AT* a1, S_AT* a2, unsigned long long flags) {
  using namespace fraginsert;
  if (a1 == a2) return wrer("attachement atoms must be different");
  if (t1->re->ml->ob != t2->re->ml->ob) return wrer("target atoms must be from the same object");
  S_AT* n1 = nullptr;
  S_AT* n2 = nullptr;
  if (nHeavyNeib(a1, &n1) != 1 || nHeavyNeib(a2, &n2) != 1) return wrer("attachement atoms must be terminal");
  if (a1->re->ml != a2->re->ml) return wrer("attachment atoms must be from the same molecule");
  bool merged = false;
  if (t1->re->ml != t2->re->ml) {
    S_ML* m1 = t1->re->ml;
    S_ML* m2 = t2->re->ml;
    // The list order decides which molecule absorbs the other.
    if (!mergeTwoMol(m1, m2) && !mergeTwoMol(m2, m1)) return wrer("cannot merge target molecules");
    merged = true;
  }
  S_AT* e1 = stoodFor(a1);
  S_AT* e2 = stoodFor(a2);
  S_AT* u1 = stoodFor(t1);
  S_AT* u2 = stoodFor(t2);
  const bool rename = merged && u1->re->rety && u1->re->rety->classIndex == 1 && e1->re->rety &&
                      e1->re->rety->classIndex == 1;
  double* target[2] = {&u1->x, &u2->x};
  double* fragment[2] = {&e1->x, &e2->x};
  double rm[16];
  double deviation = 0;
  if (!superd(target, fragment, nullptr, 2, rm, &deviation)) return 0;
  std::map<std::string, int> perElement;
  Fragment frag = countFragment(e1, perElement);
  for (S_AT* at : atomsFrom(u1->re))
    if (isHeavy(at)) perElement[fragElement(at)]++;
  if (flags & FI_HYDROGEN) {
    std::vector<S_AT*> gone;
    for (S_AT* at : atomsFrom(u1->re))
      if (isHydrogen(at) && at->nb && (at->nb[0] == u1 || at->nb[0] == u2)) gone.push_back(at);
    for (S_AT* at : gone) dtOneAtom(at, nullptr);
  }
  if (u2->re != u1->re) mergeResidue(u1->re, u2->re);
  S_RE* re = u1->re;
  // The copies follow T2' when it now shares T1''s residue, else T1' so
  // that they stay inside the run of the residue that owns them.
  S_AT* anchor = u2->re == re ? u2 : u1;
  std::vector<S_AT*> copied;
  for (S_AT* at : frag.atoms)
    if (at != e1 && at != e2) copied.push_back(at);
  if (frag.atoms.size() == 2 || copied.empty()) {
    mkDtBond(u1, u2, 1, nullptr, 0x4000000ULL);
  } else {
    const int n = static_cast<int>(copied.size());
    S_AT* atoms = NNEW0(S_AT, n);
    if (!atoms) return 0;
    // One terminator per list beyond the slots counted.
    S_AT** slots = NNEW0(S_AT*, frag.slots + n + 1);
    if (!slots) return free(atoms), 0;
    if (!putResidueBlock(re, atoms, 'a', false)) return free(atoms), free(slots), 0;
    if (!putResidueBlock(re, slots, 'b', false)) return free(slots), 0;
    std::map<const S_AT*, S_AT*> copyOf;
    S_AT* after = anchor->next;
    S_AT* prev = anchor;
    for (int i = 0; i < n; i++) {
      const S_AT* from = copied[static_cast<size_t>(i)];
      S_AT* c = &atoms[i];
      copyOf[from] = c;
      copyName(from, ++perElement[fragElement(from)], c->name);
      fitted(rm, from, c);
      c->code = pdb_atcd(c->name);
      if (!c->code) c->code = from->code;
      c->occ = u1->occ, c->bfac = u1->bfac, c->charge = u1->charge;
      c->selMask = 1;
      c->altLoc = ' ';
      c->re = re;
      colourAtom(c);
      c->prev = prev;
      prev->next = c;
      prev = c;
    }
    prev->next = after;
    if (after) after->prev = prev;
    S_AT** put = slots;
    for (int i = 0; i < n; i++) {
      const S_AT* from = copied[static_cast<size_t>(i)];
      S_AT* c = &atoms[i];
      c->nb = put;
      int k = 0;
      for (int j = 0; from->nb && from->nb[j]; j++) {
        const S_AT* b = from->nb[j];
        if (!isHeavy(b) || b == e1 || b == e2) continue;
        auto it = copyOf.find(b);
        if (it == copyOf.end()) continue;
        *put++ = it->second;
        c->bondCodes = withBondNibble(c->bondCodes, k++, bondNibble(from->bondCodes, j));
      }
      *put++ = nullptr;
    }
    // The target takes the bonds the attachment atom had to the copied
    // atoms: for a terminal heavy attachment atom its one neighbour, for a
    // hydrogen the heavy atom behind it lies on the target.
    S_AT* ends[2][2] = {{u1, e1}, {u2, e2}};
    for (auto& end : ends)
      for (int j = 0; end[1]->nb && end[1]->nb[j]; j++) {
        auto it = copyOf.find(end[1]->nb[j]);
        if (it != copyOf.end()) mkDtBond(end[0], it->second, 1, nullptr, 0x4000000ULL);
      }
  }
  u1->re->ml->flags |= kModified;
  if (flags & FI_HYDROGEN) rebuildHydrogens(u1, rename);
  if (flags & (FI_TYPE | FI_CHARGE)) setMMFFtypes(u1->re->ml->ob, nullptr, 0);
  if (flags & FI_CHARGE) {
    // The charges go to the object that was built into, which need not be
    // the current one (the fragment's object is often read last).
    S_OB* current = sh->cuob;
    sh->cuob = u1->re->ml->ob;
    setChargeMMFF(0);
    sh->cuob = current;
  }
  if (sh->graphicsActive) compileLists(0xf7fff, 0), vkRedraw(1);
  return 1;
}

int vkInsertLinker() {
  const unsigned long long flags = gecmo_(cm_hydrogen) | gecmo_(cm_type) | gecmo_(cm_charge);
  // The message texts are the command's own, "1nd" to "4nd" alike.
  S_AT* atoms[4];
  for (int i = 0; i < 4; i++) {
    const int slot = gecmsl(-1);
    atoms[i] = slot < 0 ? nullptr : singleAtom(slot);
    if (!atoms[i]) return wrer("single atom should be in the %dnd selection", i + 1);
  }
  return insertFragment(atoms[0], atoms[1], atoms[2], atoms[3], flags);
}
