// Tethers: set tether in its forms (to the origin, to one atom, pairwise
// in order, residue by residue, by name, per residue backbone, extended to
// neighbours) and the self-tether points of set and delete selftether.
#include "engine/objects/commands/tethers.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/io/read/atomnames.h"  // inList
#include "engine/objects/build/objnames.h"  // atst
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/align/align2sel.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/objloops.h"  // clearTzRes, setTzTwoRe
#include "engine/shell/vars/exprwords.h"  // takeAtomSlot
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/setforms.h"  // vkSetTetherPairs
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "tables/shell/pitem.h"  // PT_LABEL3D

namespace tethers {

const char kAppendSyntax[] =
    "Syntax:\n set tether append [all] <as_vekObjectWithTethers> # all means + heavy atoms\n";
const char kSelfSyntax[] =
    " Syntax:\n  set selftether [ <as> [only] ] [tether|<R_xyz>|<M_xyz>]  # x,y,z to selftethers\n  set selftether [ "
    "<as> ] delete  # also delete selftether ..\n";
// Names that are still tethered by name when two residues are not similar; tetherTwoRes tests each
// atom name against this list with inList.
const char kBackbone[] = "ca,c,n,o,ha,hn";

// What one tether form marks and counts.
struct Marks {
  // Slot bits or-ed into selMask of the tethered atom and of its target. A zero mask marks
  // nothing: setTetherAppend passes 0 for tethered so that the user's selections stay as they are.
  uint32_t tethered, target;
  // The caller's counter, shared with tzHydrogens, so one tetherOne call can raise it by more than
  // one.
  int* count;
  bool hydrogen;
};

S_OB* objectOf(const S_AT* a) { return a && a->re && a->re->ml ? a->re->ml->ob : nullptr; }
bool isVek(const S_OB* ob) { return ob && ob->type == 0; }
bool isHydrogen(const S_AT* a) { return a->name[0] == 'h'; }
bool isHeavy(const S_AT* a) { return atomCode(a) >= 50; }
bool chiral(const S_AT* a) { return (a->stereo & 0x3u) != 0; }
// The last of the origin atoms is the one that tethers to the origin use as their target; null
// while the origin atoms do not exist.
S_AT* origin() { return sh->originAtoms ? &sh->originAtoms[VK_ORIGIN_ATOMS - 1] : nullptr; }
// A blank alternate location matches any.
bool altMatch(char a, char b) { return a == b || a == ' ' || b == ' ' || !a || !b; }

// Writes i_out only when the variable exists and is an integer; otherwise the result is dropped
// without a message.
void setOut(long long value) {
  int type = 0;
  S_VAII* v = static_cast<S_VAII*>(fnimnaValue("i_out", &type));
  if (v && type == WD_INTEGER) v->value = value;
}

void bugLine(const S_AT* a, char middle, const S_AT* t) {
  // The first name is copied out before atst is called again, so the line stays right even if atst
  // reuses its buffer.
  char first[64];
  std::snprintf(first, sizeof first, "%s", atst(a));
  wrou("tether> %-15s %c<-%c->%c %-15s\n", first, a->altLoc ? a->altLoc : ' ', middle,
       t->altLoc ? t->altLoc : ' ', atst(t));
}

// Sets one tether a -> t unless both lie in one object; the hydrogens
// follow when asked. True when made.
bool tetherOne(S_AT* a, S_AT* t, const Marks& m, char middle = 'X') {
  // The tether is stored in the vk record, so an atom without one is refused without a message and
  // the count stays put.
  if (!a->vk) return false;
  // The origin is exempt from the same-object test; two ordinary atoms without any object compare
  // equal here and are refused.
  if (t != origin() && tethers::objectOf(a) == tethers::objectOf(t)) {
    if (settingOn("l_warn")) wrwarn(" Warning> forbidden tether: two atoms reside in the same object\n");
    return false;
  }
  a->vk->tetherTo = t;
  a->selMask |= m.tethered;
  t->selMask |= m.target;
  (*m.count)++;
  if (settingOn("l_bug")) bugLine(a, middle, t);
  if (m.hydrogen) tzHydrogens(a, t, m.tethered, m.target, m.count);
  return true;
}

void clearObjectTethers(S_OB* ob) {
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (a->vk) a->vk->tetherTo = nullptr;
}

void unmarkAll(uint32_t bits) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->selMask &= ~bits;
  // The origin atom is not reached by the loop over objects, yet tetherOne can mark it as a
  // target, so its bits are cleared separately.
  if (S_AT* o = origin()) o->selMask &= ~bits;
}

// The next atom of the slot outside the residue re.
S_AT* pastResidue(S_AT* a, int slot) {
  // The residue is read before the loop tests a, so a must not be null on entry.
  const S_RE* re = a->re;
  while (a && a->re == re) a = fnNextAtom(a, slot);
  return a;
}

bool lastOfMolecule(const S_RE* re) { return !re->next; }

bool similarResidues(const S_RE* a, const S_RE* b) {
  // A residue without a type counts as 'X'. An 'X' against an 'A' is similar when both residues
  // end their molecules; anywhere else similarResidueCodes decides.
  const char ca = a->rety ? a->rety->code : 'X', cb = b->rety ? b->rety->code : 'X';
  if ((ca == 'X' || cb == 'X') && lastOfMolecule(a) && lastOfMolecule(b)) return true;
  return similarResidueCodes(ca, cb);
}

// The atom of residue re selected in slot (from a on) with that name, or
// whose name begins with prefix, and a matching alternate location.
S_AT* findIn(S_AT* a, int slot, const char* name, bool prefix, char alt) {
  // The residue is taken from a and the search runs forward only, so selected atoms before a are
  // not seen. A null a gives null.
  const S_RE* re = a ? a->re : nullptr;
  for (; a && a->re == re; a = fnNextAtom(a, slot)) {
    // With prefix set, "n" accepts "n" as well as "nt"; otherwise the whole name must be equal.
    const bool named = prefix ? std::strncmp(a->name, name, std::strlen(name)) == 0 : !std::strcmp(a->name, name);
    if (named && altMatch(a->altLoc, alt)) return a;
  }
  return nullptr;
}

// Neighbour summary of one side of a tether for the append form: how many
// candidates, how many heavy, the last heavy and the last hydrogen.
struct Neighbours {
  int n = 0, heavy = 0;
  S_AT *lastHeavy = nullptr, *lastH = nullptr;
};

template <class Ok>
Neighbours neighbours(const S_AT* a, Ok ok) {
  // An atom bonded to one accepted heavy atom c and two accepted hydrogens gives n = 3 and heavy =
  // 1, with c as lastHeavy and the second hydrogen as lastH. Virtual atoms and those that ok
  // rejects do not count.
  Neighbours r;
  for (S_AT** p = a->nb; p && *p; p++) {
    S_AT* b = *p;
    if (isVirtual(b) || !ok(b)) continue;
    r.n++;
    if (isHeavy(b)) {
      r.heavy++;
      r.lastHeavy = b;
    }
    if (isHydrogen(b)) r.lastH = b;
  }
  return r;
}

// Flags of the set tether keywords; the alignment arguments, null-terminated,
// into alignments.
unsigned long long readFlags(std::vector<S_VAAL*>* alignments) {
  unsigned long long f = TZ_TETHER;
  if (gecmop(cm_exact)) f |= TZ_EXACT;
  if (gecmop(cm_align)) f |= TZ_ALIGN;
  // Each pass asks for a WD_ALIGNCONST argument first and for a WD_ALIGNMENT one only when there
  // is none, so the constants come first in the list whatever their order on the command line.
  for (S_CMWD* w; (w = gecmar(WD_ALIGNCONST)) || (w = gecmar(WD_ALIGNMENT));)
    alignments->push_back(static_cast<S_VAAL*>(w->value));
  // Alignment arguments imply align. This test has to come before the terminator is pushed, since
  // after that the vector is never empty.
  if (!alignments->empty()) f |= TZ_ALIGN;
  alignments->push_back(nullptr);
  if (gecmop(cm_auto)) f |= TZ_AUTO;
  if (gecmop(cm_name)) f |= TZ_NAME;
  if (gecmop(cm_residue)) f |= TZ_RESIDUE;
  if (gecmop(cm_local)) f |= TZ_LOCAL;
  if (gecmop(cm_only)) f |= TZ_ONLY;
  // Pairing by number is the default when none of exact, align or auto is given; name alone
  // therefore yields both TZ_NAME and TZ_NUMBER.
  if (!(f & (TZ_EXACT | TZ_ALIGN | TZ_AUTO))) f |= TZ_NUMBER;
  return f;
}

bool hasPairLabels() {
  S_CMWD* w = fncmay();
  if (!w || (w->type != WD_PARRAYCONST && w->type != WD_PARRAY)) return false;
  const S_VAPTAY* p = static_cast<const S_VAPTAY*>(w->value);
  return p && p->itemKind == PT_LABEL3D;
}

// Step: residue mode, partner residues by walking both selections.
int tetherResidues(S_OB* o1, int s1, int s2, const Marks& m) {
  if (s2 < 0) return wrer(" need two selections");
  const uint32_t b2 = slotBit(s2);
  // Old tethers from anywhere in o1 into the second selection are dropped first, even those of
  // atoms outside s1. Tethers to atoms outside s2 are not touched by this loop.
  for (S_AT* a = obFirstAtom(o1); a; a = a->next)
    if (a->vk && a->vk->tetherTo && (a->vk->tetherTo->selMask & b2)) a->vk->tetherTo = nullptr;
  S_RE* r2 = fnNextRes(nullptr, s2);
  // Both walks advance together and the shorter one ends the loop: with 5 residues against 3,
  // three pairs are tethered and the last two residues of s1 are passed over without a warning.
  for (S_RE* r1 = fnNextRes(nullptr, s1); r1 && r2; r1 = fnNextRes(r1, s1), r2 = fnNextRes(r2, s2)) {
    clearTzRes(r1);
    *m.count += setTzTwoRe(r1, r2);
  }
  return 1;
}

// Every atom of s1 to one target, stopping at the first non-VEK atom.
void tetherAllTo(int s1, S_AT* target, const Marks& m) {
  for (S_AT* a = fnNextAtom(nullptr, s1); a; a = fnNextAtom(a, s1)) {
    // The callers check only the object of the first atom, while the selection can run on into
    // further objects, so the test is repeated for each atom.
    if (!isVek(tethers::objectOf(a))) break;
    tetherOne(a, target, m);
  }
}

// Two selections paired atom by atom in order.
void tetherExact(S_AT* a, S_AT* b, int s1, int s2, const Marks& m) {
  // A pair that tetherOne refuses still uses up both atoms, so the later pairs stay in step. With
  // 5 atoms against 3, a stands on the fourth atom afterwards and [312] names it.
  for (; a && b; a = fnNextAtom(a, s1), b = fnNextAtom(b, s2)) tetherOne(a, b, m);
  if (!settingOn("l_warn")) return;
  if (a) wrwarn(" Warning> [312] extra atoms in 1st selection ( %s ...)\n", atst(a));
  else if (b) wrwarn(" Warning> [313] extra atoms in 2nd selection ( %s ...)\n", atst(b));
}

void tetherByName(int s1, int s2, const Marks& m) {
  // Every atom of s1 is compared with every atom of s2, across residue borders. When several
  // targets share the name, the last one accepted stays in tetherTo.
  for (S_AT* a = fnNextAtom(nullptr, s1); a; a = fnNextAtom(a, s1))
    for (S_AT* b = fnNextAtom(nullptr, s2); b; b = fnNextAtom(b, s2))
      if (!std::strcmp(a->name, b->name)) tetherOne(a, b, m);
}

// The paired form: selections reduced by the residue pairing (through the
// given alignments, null-terminated, when there are any), then
// tethered in order, by residue or by name. -1 after an error, 0 when
// nothing paired (warned), 1 when done.
int tetherPaired(int s1, int s2, unsigned long long f, const Marks& m, S_VAAL** alignments) {
  void *out1 = nullptr, *out2 = nullptr;
  if (!vkAlign2selections(s1, s2, &out1, &out2, alignments, f)) {
    if (settingOn("l_warn")) wrwarn(" Warning> [311] no tethers imposed\n");
    return 0;
  }
  // The marks of earlier commands are wiped from all objects only once the pairing has succeeded,
  // and before the first new tether sets them again.
  unmarkAll(m.tethered | m.target);
  if (out1 && out2) wrou("chemical superposition UNFINISHED\n");
  // The first atoms are looked up here and not taken from the caller, because the pairing may have
  // reduced both selections. An empty first selection has no object and ends in [2620].
  S_AT* a = fnNextAtom(nullptr, s1);
  S_AT* b = fnNextAtom(nullptr, s2);
  S_OB* o1 = tethers::objectOf(a);
  if (!isVek(o1)) return wrer("[2620] can not tether a non-VEK object"), -1;
  if (tethers::objectOf(b) == o1) return wrer("[2620a] can not set tether between atoms of the same object a_%s.", o1->name), -1;
  // Done after the checks above, so a refused command leaves the existing tethers in place.
  if (f & TZ_ONLY) clearObjectTethers(o1);
  const bool align = f & TZ_ALIGN, exact = f & TZ_EXACT;
  if (!align && exact) {
    // Exact without align pairs purely by order and ignores name; exact together with align goes
    // on to the forms below, where name takes precedence over the residue form.
    tetherExact(a, b, s1, s2, m);
  } else if (!(f & TZ_NAME)) {
    // tetherTwoRes moves a and b past their residues, which is what ends this loop. Tethers made
    // before a failing residue are kept.
    while (a && b)
      if (!tetherTwoRes(&a, &b, s1, s2, m.tethered, m.target, m.count, exact, align, m.hydrogen)) return -1;
  } else {
    tetherByName(s1, s2, m);
  }
  return 1;
}

// The tethered atoms and their targets as atom selections of as_out and
// as2_out, their marks raised to residues, molecules and objects.
void ascendMarks() {
  for (int k = 0; k < 2; k++) {
    // These are the same two slots whose bits vkSetTether put into its Marks, so the bits set by
    // tetherOne already form the atom selections and only the levels above them need building.
    const int slot = sh->vaslat[k].slot;
    sh->slotLevel[slot] = LEVEL_ATOM;
    a_ascend(slot);
  }
}

}  // namespace tethers

void tzHydrogens(S_AT* x, S_AT* y, uint32_t mask1, uint32_t mask2, int* count) {
  using namespace tethers;
  if (chiral(x) || chiral(y)) return;
  S_AT** q = y->nb;
  for (S_AT** p = x->nb; p && *p; p++) {
    // A hydrogen of x without a record is skipped before q is looked at, so it does not use up a
    // hydrogen of y.
    if (isVirtual(*p) || !isHydrogen(*p) || !(*p)->vk) continue;
    while (q && *q && (isVirtual(*q) || !isHydrogen(*q))) q++;
    // When y has fewer hydrogens, the rest of x keep whatever they had: three against two gives
    // two tethers and adds 2 to the count.
    if (!q || !*q) return;
    (*p)->vk->tetherTo = *q;
    (*p)->selMask |= mask1;
    (*q)->selMask |= mask2;
    (*count)++;
    q++;
  }
}

int tetherTwoRes(S_AT** pa, S_AT** pb, int slot1, int slot2, uint32_t mask1, uint32_t mask2, int* count,
                 int exact, int align, int hydrogen) {
  using namespace tethers;
  S_AT* a = *pa;
  S_AT* b = *pb;
  if (!a || !b) return 1;
  S_RE* ra = a->re;
  S_RE* rb = b->re;
  const Marks m{mask1, mask2, count, hydrogen != 0};
  if (align && ra->rety && rb->rety) {
    const int ka = ra->rety->classIndex, kb = rb->rety->classIndex;
    // The link goes one way, from ra to rb, and is set before any atom is matched, so it stays
    // even if no tether results.
    if ((ka == 0 || ka == 2) && (kb == 0 || kb == 2)) ra->linkedRes = rb;
  }
  // The N-terminal nitrogen above the first CA joins its partner's.
  if (!std::strcmp(a->name, "ca") && a->vk) {
    // Applies only when the first selected atom of the residue is the CA itself. Its tree parent
    // need not be selected, but it must be untethered, have a name starting with n and belong to a
    // residue of class 5; its partner is sought in rb among the selected atoms from b on.
    S_AT* n = a->vk->parent;
    if (n && n->name[0] == 'n' && n->vk && !n->vk->tetherTo && n->re && n->re->rety &&
        n->re->rety->classIndex == 5)
      if (S_AT* t = findIn(b, slot2, "n", true, n->altLoc)) tetherOne(n, t, m);
  }
  if (exact) {
    for (; a && a->re == ra; a = fnNextAtom(a, slot1), b = b ? fnNextAtom(b, slot2) : nullptr) {
      // The target residue may not run out first. Extra target atoms raise no error; pastResidue
      // skips them below. This early return leaves *pa and *pb where they were.
      if (!b || b->re != rb) return wrer("[2621] no exact atom to tether %s to", atst(a));
      tetherOne(a, b, m);
    }
  } else {
    const bool similar = similarResidues(ra, rb);
    for (; a && a->re == ra; a = fnNextAtom(a, slot1)) {
      // Between dissimilar residues a side-chain atom such as cb is passed over, while ca or c can
      // still find its partner.
      if (!similar && !inList(kBackbone, a->name)) continue;
      // Each search restarts from *pb, so the atoms of the two residues may come in different
      // orders. The character only changes the l_bug line.
      if (S_AT* t = findIn(*pb, slot2, a->name, false, a->altLoc)) tetherOne(a, t, m, similar ? '-' : 'X');
    }
  }
  *pa = pastResidue(*pa, slot1);
  *pb = pastResidue(*pb, slot2);
  return 1;
}

int setTetherAppend(S_AT* first, int slot, unsigned long long flags) {
  using namespace tethers;
  const int tmp = takeAtomSlot();
  if (tmp < 0) return 0;
  if (!first) first = fnNextAtom(nullptr, slot);
  if (!first) return wrer("[2617] empty selection of tethered atoms. %s", kAppendSyntax);
  S_OB* ob = tethers::objectOf(first);
  S_OB* target = nullptr;
  // The first tether whose target belongs to an object decides the target object; tethers to atoms
  // without one are passed over.
  for (S_AT* a = obFirstAtom(ob); a && !target; a = a->next)
    if (a->vk && a->vk->tetherTo) target = tethers::objectOf(a->vk->tetherTo);
  // i_out is zeroed before the early return below, so it does not keep an older value when the
  // object has no tethers.
  setOut(0);
  if (!target) {
    if (settingOn("l_warn")) wrwarn("[3909] no tethers found in %s\n", ob->name);
    return 1;
  }
  // The borrowed slot marks the target atoms already in use; it is cleared over the target object
  // before the present targets are entered.
  const uint32_t mark = slotBit(tmp);
  for (S_AT* a = obFirstAtom(target); a; a = a->next) a->selMask &= ~mark;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (a->vk && a->vk->tetherTo) a->vk->tetherTo->selMask |= mark;
  int added = 0;
  // New targets receive the same mark through tetherOne, so none of them is offered again as a
  // free neighbour later in the loop.
  const Marks m{0, mark, &added, false};
  // tetherTo is read afresh for each atom, so a neighbour tethered here becomes a starting point
  // itself if it comes later in the selection. One pass can thus extend tethers along a chain.
  for (S_AT* a = fnNextAtom(nullptr, slot); a; a = fnNextAtom(a, slot)) {
    S_AT* t = a->vk ? a->vk->tetherTo : nullptr;
    if (!t) continue;
    Neighbours e = neighbours(a, [](const S_AT* b) { return b->vk && !b->vk->tetherTo; });
    // A sole untethered neighbour is unambiguous, and so is a sole heavy one on an atom without
    // chirality flags. With one heavy atom and two hydrogens free (n = 3, heavy = 1) the atom
    // passes only if it is not chiral.
    if (!(e.n == 1 || (e.heavy == 1 && !chiral(a)))) continue;
    Neighbours k = neighbours(t, [mark](const S_AT* b) { return !(b->selMask & mark); });
    if (k.n != 1 && (k.heavy != 1 || chiral(a))) continue;
    if (e.lastHeavy && k.lastHeavy && tethers::objectOf(e.lastHeavy) != tethers::objectOf(k.lastHeavy)) {
      // A heavy pair takes this branch with or without TZ_ALL; without it nothing is added at this
      // atom, its hydrogens included.
      if (flags & TZ_ALL) tetherOne(e.lastHeavy, k.lastHeavy, m);
    } else if (e.lastH && k.lastH && tethers::objectOf(e.lastH) != tethers::objectOf(k.lastH)) {
      tetherOne(e.lastH, k.lastH, m);
    }
  }
  setOut(added);
  if (settingOn("l_info") && !(flags & TZ_MUTE))
    wrou(" Info> %d additional tether%s imposed\n", added, added == 1 ? "" : "s");
  return 1;
}

int vkSetTether() {
  using namespace tethers;
  // Decided before this function reads any keyword or selection, since the label form is handled
  // entirely by vkSetTetherPairs.
  if (hasPairLabels()) return vkSetTetherPairs();
  std::vector<S_VAAL*> alignments;
  const unsigned long long f = readFlags(&alignments);
  const bool hydrogen = gecmop(cm_hydrogen) != 0;
  gecmop(cm_chemical);  // the residue pairing here never reports a chemical match
  const bool append = gecmop(cm_append) != 0;
  const bool all = gecmop(cm_all) != 0;
  const bool mute = gecmop(cm_mute) != 0;
  // Successive gecmsl calls deliver the first and then the second selection, so this call has to
  // stay ahead of the one for s2.
  const int s1 = gecmsl(-1);
  if (s1 < 0) return wrer("[2616] at least one selection is required in this command");
  S_AT* a1 = fnNextAtom(nullptr, s1);
  if (!a1) return wrer("[2617] empty 1st selection");
  S_OB* o1 = tethers::objectOf(a1);
  if (append) return setTetherAppend(a1, s1, (all ? TZ_ALL : 0ULL) | (mute ? TZ_MUTE : 0ULL));
  int count = 0;
  const Marks m{slotBit(sh->vaslat[0].slot), slotBit(sh->vaslat[1].slot), &count, hydrogen};
  // A negative s2 means that no second selection was given: residue mode rejects that, the other
  // forms tether to the origin.
  const int s2 = gecmsl(-1);
  if (f & TZ_RESIDUE) {
    if (!isVek(o1)) return wrer("[2618] can not tether a non-VEK object");
    if (!tetherResidues(o1, s1, s2, m)) return 0;
  } else if (s2 < 0) {
    if (!isVek(o1)) return wrer("[2618] can not tether a non-VEK object");
    if (settingOn("l_warn")) wrwarn(" Warning> [309] tethering to the origin..\n");
    tetherAllTo(s1, origin(), m);
  } else {
    S_AT* a2 = fnNextAtom(nullptr, s2);
    if (!a2) return wrer("[2617] the 2nd selection is empty");
    S_AT* single = singleAtom(s2);
    // The level matters: a single atom selected at residue level or above is still paired by
    // residues instead of drawing all of s1 to it.
    if (single && sh->slotLevel[s2] == LEVEL_ATOM) {
      if (!isVek(o1)) return wrer("[2619] can not tether a non-VEK object");
      tetherAllTo(s1, single, m);
      if (count > 1 && settingOn("l_warn")) wrwarn(" Warning> [310] tethering to  %s\n", atst(single));
    } else {
      const int r = tetherPaired(s1, s2, f, m, alignments.data());
      if (r < 0) return 0;
      // Nothing paired counts as success for the caller, but the raised marks, the changed flag
      // and i_out are not updated.
      if (r == 0) return 1;
    }
  }
  ascendMarks();
  // The keyword flags are 64-bit values while the object's are handled as 32 bits; 0x4000000 fits,
  // so the cast loses nothing.
  o1->flags |= static_cast<uint32_t>(TZ_CHANGED);
  setOut(count);
  if (settingOn("l_info")) wrou(" Info> %d tether%s imposed\n", count, count == 1 ? "" : "s");
  return 1;
}

namespace tethers {

// A point of all zeros means that none is set, so a point placed exactly at 0,0,0 is taken as
// absent.
bool hasPoint(const S_VK* v) { return v->tetherPoint[0] || v->tetherPoint[1] || v->tetherPoint[2]; }
void setPoint(S_VK* v, double x, double y, double z) {
  v->tetherPoint[0] = static_cast<float>(x);
  v->tetherPoint[1] = static_cast<float>(y);
  v->tetherPoint[2] = static_cast<float>(z);
}

int clearSelfTethers(uint32_t bit) {
  int atoms = 0, objects = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    // The object's own bit is tested first, so marked atoms in an object that does not carry the
    // bit are passed over; setSelfTether and markedVekAtoms use the same rule.
    if (!isVek(ob) || !(ob->selMask & bit)) continue;
    objects++;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if ((a->selMask & bit) && a->vk && hasPoint(a->vk)) {
        setPoint(a->vk, 0, 0, 0);
        atoms++;
      }
  }
  if (settingOn("l_info"))
    wrou(" Info> %d selftethers cleared in %d object%c\n", atoms, objects, objects == 1 ? ' ' : 's');
  return 1;
}

int markedVekAtoms(uint32_t bit) {
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (isVek(ob) && (ob->selMask & bit))
      for (S_AT* a = obFirstAtom(ob); a; a = a->next) n += (a->selMask & bit) && a->vk;
  // Each term is 0 or 1. The total serves only the warning about too few matrix rows.
  return n;
}

}  // namespace tethers

int setSelfTether(int slot, const S_VADBAY* vector, const S_VAMT* matrix, unsigned long long flags) {
  using namespace tethers;
  if (flags & TZ_HELP) return wrou(" %s", kSelfSyntax), 1;
  if (!sh->cuob) {
    if (settingOn("l_warn")) wrwarn(" No objects found. Nothing to do. %s", kSelfSyntax);
    return 1;
  }
  if (vector && vector->size != 3) return wrer(" wrong coordinate vector n=%d (expected {x,y,z})", vector->size);
  if (matrix && matrix->cols != 3)
    return wrer(" wrong coordinate matrix [%d,%d] (expected [n,3])", matrix->rows, matrix->cols);
  // Without a selection a spare slot is filled from the current object. This comes after the size
  // checks, so wrong arguments do not use up a slot.
  if (slot < 0) {
    slot = takeAtomSlot();
    if (slot < 0) return 0;
    slcuob(slot);
  }
  const uint32_t bit = slotBit(slot);
  // Tested once the slot is settled, so delete without a selection acts on the current object; a
  // vector or matrix given with it is ignored.
  if (flags & TZ_DELETE) return clearSelfTethers(bit);
  const int marked = markedVekAtoms(bit);
  int atoms = 0, objects = 0, row = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!isVek(ob) || !(ob->selMask & bit)) continue;
    objects++;
    // Clears every point of a selected object, unselected atoms included, in a loop of its own, so
    // that no point set below is wiped again.
    if (flags & TZ_ONLY)
      for (S_AT* a = obFirstAtom(ob); a; a = a->next)
        if (a->vk) setPoint(a->vk, 0, 0, 0);
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!(a->selMask & bit) || !a->vk) continue;
      // The sources are tried in a fixed order: tether targets, vector, matrix, own coordinates.
      // In tether mode an atom without a target is skipped and not counted.
      if (flags & TZ_TETHER) {
        const S_AT* t = a->vk->tetherTo;
        if (!t) continue;
        setPoint(a->vk, t->x, t->y, t->z);
      } else if (vector) {
        setPoint(a->vk, vector->pt[0], vector->pt[1], vector->pt[2]);
      } else if (matrix) {
        // The row index runs on from one object to the next. With 12 marked atoms and 10 rows, the
        // first ten points are set, the warning shows 12 vs 10 and the command still returns 1.
        // Surplus rows are ignored.
        if (row >= matrix->rows || !matrix->mt) {
          if (settingOn("l_warn")) wrwarn(" Warning> too many atoms for matrix. %d vs %d\n", marked, matrix->rows);
          return 1;
        }
        const float* r = matrix->mt[row++];
        setPoint(a->vk, r[0], r[1], r[2]);
      } else {
        setPoint(a->vk, a->x, a->y, a->z);
      }
      atoms++;
    }
  }
  if (settingOn("l_info"))
    wrou(" Info> %d selftethers set in %d object%c\n", atoms, objects, objects == 1 ? ' ' : 's');
  return 1;
}

int vkSetSelfTether() {
  unsigned long long f = 0;
  if (gecmop(cm_help)) f |= TZ_HELP;
  if (gecmop(cm_delete)) f |= TZ_DELETE;
  if (gecmop(cm_only)) f |= TZ_ONLY;
  if (gecmop(cm_tether)) f |= TZ_TETHER;
  const int slot = gecmsl(-1);
  const S_VADBAY* vector = gecmdbay();
  const S_VAMT* matrix = nullptr;
  if (S_CMWD* w = gecmar(WD_MATRIXCONST)) matrix = static_cast<const S_VAMT*>(w->value);
  // An absent vector or matrix is passed as null, which setSelfTether reads as not given; when
  // both are present the vector wins.
  return setSelfTether(slot, vector, matrix, f);
}
