// Conversion of a Cartesian object, the ends of a rebuilt molecule: the C-
// and N-terminal groups merged into the residues they cap, the terminal
// oxygen of a carboxyl end added after the tree is built, the hydrogen a
// bond to another molecule replaces, and ring closures by extra bonds.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/objects/build/objnames.h"   // rest, atst
#include "engine/objects/build/reslib.h"     // addExtraBond
#include "engine/objects/model/atomextra.h"  // copy_atom_extra
#include "engine/objects/model/convert.h"
#include "engine/objects/model/objdelete.h"  // dtAtom
#include "engine/objects/model/objgeom.h"    // aftoco
#include "engine/objects/model/resblock.h"   // ownResidueTables
#include "engine/objects/model/restype.h"    // S_RETY
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

namespace convtree {

const double kTermPi = 3.141592653589793;
const double kTermRadPerDegree = 0.017453292519943295;
enum { CLASS_AMINO = 0, CLASS_NTERM = 5, CLASS_CTERM = 6 };

int rtClass(const S_RETY* type) { return type ? type->classIndex : RETY_UNKNOWN_CLASS; }

namespace {

bool isTethered(const S_AT* a) { return a && a->vk && a->vk->tetherTo; }

S_AT* upOf(const S_AT* a) { return a && a->vk ? a->vk->parent : nullptr; }

S_AT* atomNamed(const S_RE* re, const char* name) {
  // A residue's atoms form one run in the atom chain, so the walk stops at the first atom of
  // another residue. The comparison covers four characters including the terminator: "c" does not
  // match "ca", but longer names that agree in their first four characters do match.
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
    if (!std::strncmp(a->name, name, 4)) return a;
  return nullptr;
}

S_RE* lastResidue(const S_ML* ml) {
  S_RE* re = ml ? ml->firstRes : nullptr;
  while (re && re->next) re = re->next;
  return re;
}

S_AT* lastAtom(const S_RE* re) {
  S_AT* last = nullptr;
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) last = a;
  return last;
}

bool wrongCterminal(S_CONVERT& cv, const S_RE* re) {
  wrer("[3010] wrong c-terminal atom names or group assignments in residue %s", rest(re));
  std::strcpy(cv.reason, "delete partial mols");
  return false;
}

bool wrongNterminal(S_CONVERT& cv, const S_RE* re) {
  wrer("[3011] wrong n-terminal atom names or group assignments in residue %s", rest(re));
  std::strcpy(cv.reason, "9");
  return false;
}

// b joins a's extra bonds unless it is there already.
void addBond(S_AT* a, S_AT* b) {
  // The list ends at a null pointer and may be absent. Skipping a bond already present lets the
  // same ring closure be asked for twice without doubling the entry.
  for (S_AT** c = a->vk->c2; c && *c; c++)
    if (*c == b) return;
  addExtraBond(a, b, 0);
}

double distance2(const S_AT* a, const S_AT* b) {
  double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
  return dx * dx + dy * dy + dz * dz;
}

}  // namespace

// Deletes an atom while keeping the caller's two atom pointers usable. Both are moved before
// dtAtom, because the replacements are read from the atom itself: pair[1] steps back in the chain,
// pair[0] up to the tree parent. A null atom is ignored, but pair must not be null.
void dropAtom(S_AT* atom, S_AT** pair) {
  if (!atom) return;
  if (pair[1] == atom) pair[1] = atom->prev;
  if (pair[0] == atom) pair[0] = upOf(atom);
  dtAtom(atom);
}

// Finds the hydrogen whose place the new bond takes. Each hydrogen on atom is placed afresh from
// the source positions of atom and its two ancestors, and the one landing nearest to bonded is
// deleted. Nothing happens unless all three are tethered, since the placement needs three
// reference points.
void dropBondHydrogen(S_AT* atom, const S_AT* bonded, S_AT** pair) {
  S_AT* g = upOf(atom);
  S_AT* gg = upOf(g);
  if (!isTethered(atom) || !isTethered(g) || !isTethered(gg) || !bonded) return;
  // A phase angle counts from the first own torsion about the same bond.
  double master = 0;
  for (S_AT* a = atom->next; a && a->vk && a->vk->parent == atom; a = a->next)
    if (a->vk->tKind != 0) {
      master = a->vk->torsion;
      break;
    }
  S_AT* nearest = nullptr;
  double best = 9999999;
  // The children are expected directly behind atom in the chain; the first atom with another
  // parent ends the search.
  for (S_AT* h = atom->next; h && h->vk && h->vk->parent == atom; h = h->next) {
    if (h->name[0] != 'h') continue;
    // The trial position goes into a scratch atom, so the hydrogen's own coordinates stay
    // untouched. A failed placement just passes over that hydrogen.
    S_AT probe{};
    const S_VK* v = h->vk;
    if (!aftoco(gg->vk->tetherTo, g->vk->tetherTo, atom->vk->tetherTo, &probe, v->tKind ? 0 : master,
                v->torsion, v->angle, v->bond))
      continue;
    double d = distance2(&probe, bonded);
    if (d < best) {
      best = d;
      nearest = h;
    }
  }
  if (nearest && nearest->re && nearest->re->rety) dropAtom(nearest, pair);
}

S_AT* rebuiltOf(const S_OB* target, const S_AT* source) {
  if (!source) return nullptr;
  for (S_AT* a = obFirstAtom(target); a; a = a->next)
    if (a->vk && a->vk->tetherTo == source) return a;
  return nullptr;
}

// a and b are source atoms. False means that one of them has no rebuilt counterpart, and then
// nothing has been changed. Only rb gives up a hydrogen here, and the bond is formed even when
// none was found.
bool closeRing(const S_OB* target, const S_AT* a, const S_AT* b, S_AT** pair) {
  S_AT* ra = rebuiltOf(target, a);
  S_AT* rb = rebuiltOf(target, b);
  if (!ra || !rb) return false;
  dropBondHydrogen(rb, a, pair);
  // Each atom keeps its own list of extra bonds, so the closure is entered from both sides.
  addBond(ra, rb);
  addBond(rb, ra);
  if (settingOn("l_info")) wrou(" Info> %s <--> %s cyclic bond formed\n", atst(ra), atst(rb));
  return true;
}

// Lets the terminal group replace the carbonyl of the residue before it: c and o are deleted, and
// the group's first atom takes over c's parent and torsion while keeping its own bond and angle.
// True also when there is nothing to merge.
bool mergeCterminal(S_CONVERT& cv, S_ML* ml, S_AT** pair) {
  S_RE* group = lastResidue(ml);
  S_RE* before = nullptr;
  for (S_RE* re = ml->firstRes; re && re->next; re = re->next) before = re;
  // With fewer than two residues before is null, and this test returns before group is
  // dereferenced.
  if (!before || rtClass(group->rety) != CLASS_CTERM || rtClass(before->rety) != CLASS_AMINO) return true;
  S_AT* g = residueAtoms(group);
  S_AT* o = g ? g->prev : nullptr;
  S_AT* c = o ? o->prev : nullptr;
  // Carbon and oxygen of the residue's carbonyl, one rigid group.
  bool ok = c && o && c->re == before && o->re == before && c->vk && o->vk && !std::strcmp(c->name, "c") &&
            !std::strcmp(o->name, "o") && c->vk->auxLink && o->vk->auxLink == c->vk->auxLink;
  if (!ok) return wrongCterminal(cv, before);
  // Both values must be read before c is deleted. The oxygen goes first, so a pair[1] standing on
  // o moves to c and then on to the atom before c.
  S_AT* parent = c->vk->parent;
  double torsion = c->vk->torsion;
  dropAtom(o, pair);
  dropAtom(c, pair);
  g->vk->parent = parent;
  g->vk->torsion = torsion;
  return true;
}

// Removes the duplicate nitrogen where an N-terminal group meets its residue. Normally the residue
// loses its own n and hn and hangs on the group; proline instead keeps its atoms and the group
// loses its last two, n and a hydrogen.
bool mergeNterminal(S_CONVERT& cv, S_ML* ml, S_AT** pair) {
  S_RE* group = ml->firstRes;
  S_RE* second = group ? group->next : nullptr;
  if (!second || rtClass(group->rety) != CLASS_NTERM || rtClass(second->rety) != CLASS_AMINO) return true;
  S_AT* gLast = lastAtom(group);
  if (std::strncmp(second->name, "pro", 3)) {
    S_AT* n = gLast ? gLast->next : nullptr;
    S_AT* hn = n ? n->next : nullptr;
    if (!n || n->re != second || !hn || hn->re != second || !n->vk) return wrongNterminal(cv, second);
    // Cuts a longer name such as "hn1" down to "hn", so that the exact comparison below accepts
    // it.
    if (!std::strncmp(hn->name, "hn", 2)) std::strcpy(hn->name, "hn");
    const S_AT* after = hn->next;
    bool ok = !std::strcmp(n->name, "n") && !std::strcmp(hn->name, "hn") &&
              !(after && after->vk && after->vk->auxLink && after->vk->auxLink == n->vk->auxLink);
    if (!ok) return wrongNterminal(cv, second);
    S_AT* parent = n->vk->parent;
    dropAtom(hn, pair);
    dropAtom(n, pair);
    // Looked up again because the former first atom, n, has just been deleted.
    S_AT* first = residueAtoms(second);
    if (!first || !first->vk) return true;
    first->vk->parent = parent;
    // Angles are held in radians: 112 degrees becomes about 1.955, and 109.47 about 1.911. Other
    // groups leave the angle as it was.
    if (!std::strcmp(group->name, "nh2")) first->vk->angle = 112.0 * kTermRadPerDegree;
    if (!std::strcmp(group->name, "nh3+")) first->vk->angle = 109.47 * kTermRadPerDegree;
    return true;
  }
  S_AT* gn = gLast ? gLast->prev : nullptr;
  if (!gn || gn->re != group || std::strcmp(gn->name, "n") || std::strncmp(gLast->name, "hn", 2) || !gn->vk) {
    cv.reason[0] = 0;
    return wrer("[797] wrong n-terminal atom names or group assignments in residue %s", rest(second)), false;
  }
  S_AT* first = residueAtoms(second);
  S_AT* parent = gn->vk->parent;
  if (first && first->vk && parent && parent->vk) first->vk->bond = parent->vk->bond;
  dropAtom(gLast, pair);
  dropAtom(gn, pair);
  if (first && first->vk) first->vk->parent = parent;
  return true;
}

// Only records the terminal oxygen and the rebuilt c and o it belongs to; addOxt does the
// insertion. The caller must provide room in ends, as no bound is checked here.
void collectOxt(const S_ML* source, const S_ML* ml, OxtEnd* ends, int* n) {
  const S_RE* last = lastResidue(source);
  if (!last || rtClass(last->rety) != CLASS_AMINO) return;
  S_AT* oxt = atomNamed(last, "oxt");
  if (!oxt) return;
  if (settingOn("l_warn")) {
    bool middle = oxt->next && oxt->next->re && oxt->next->re->ml == oxt->re->ml;
    wrwarn(" Warning> [454] %s %s is found in %s\n", middle ? "middle" : "terminal", oxt->name, rest(last));
  }
  const S_RE* end = lastResidue(ml);
  S_AT* c = end ? atomNamed(end, "c") : nullptr;
  S_AT* o = end ? atomNamed(end, "o") : nullptr;
  // The new atom will copy o's geometry about c, so o has to be a direct child of c.
  if (!c || !o || !o->vk || o->vk->parent != c) return;
  if (settingOn("l_bug")) {
    wrou(" Debug> adding %s ", atst(oxt));
    wrou(" to %s == %s\n", atst(c), atst(o));
  }
  ends[(*n)++] = OxtEnd{oxt, c, o};
}

namespace {

void setCharge(S_AT* a, float q) {
  a->charge = q;
  if (a->vk) a->vk->chargeCopy = q;
}

// Room in the residue's block tables for three more blocks; false after
// the allocation message.
bool growTables(S_RE* re, size_t* n) {
  if (!ownResidueTables(re)) return false;
  *n = re->tamm ? std::strlen(re->tamm) : 0;
  // tamm holds one letter per block in mm. With 5 blocks both tables grow to 9 entries: the new
  // blocks take 5 to 7 and the terminator 8. Each table is stored back as soon as it has grown, so
  // a failure of the second leaves the residue with a valid first.
  void** mm = static_cast<void**>(vkRealloc(re->mm, sizeof(void*), static_cast<long long>(*n) + 4,
                                            "(pc->re)->mm", "void *", __FILE__, __LINE__));
  if (!mm) return false;
  re->mm = mm;
  char* tamm = static_cast<char*>(
      vkRealloc(re->tamm, 1, static_cast<long long>(*n) + 4, "(pc->re)->tamm", "char", __FILE__, __LINE__));
  if (!tamm) return false;
  re->tamm = tamm;
  return true;
}

}  // namespace

// Builds the second carboxyl oxygen as a copy of the source atom, then replaces what belongs to
// the source. Every step that can return false comes before the atom is linked in.
bool addOxt(const OxtEnd& end, unsigned long long flags) {
  S_AT* c = end.c;
  S_AT* o = end.o;
  S_RE* re = o->re;
  size_t n = 0;
  if (!re || !growTables(re, &n)) return false;
  S_AT* a = NEW(S_AT);
  S_VK* v = a ? NEW0(S_VK) : nullptr;
  S_AT** nb = v ? NNEW0(S_AT*, 2) : nullptr;
  // Each allocation depends on the one before, so a null nb covers a failure of any of the three.
  if (!nb) {
    std::free(a);
    std::free(v);
    return false;
  }
  re->mm[n] = a;
  re->mm[n + 1] = v;
  re->mm[n + 2] = nb;
  re->mm[n + 3] = nullptr;
  std::memcpy(re->tamm + n, "aib", 4);
  *a = *end.oxt;
  // The structure copy also brought the source's pointers; extra, vk, re and nb must be replaced
  // so that the two atoms do not share them.
  a->extra = nullptr;
  a->vk = v;
  a->re = re;
  a->code = &sh->atomCodes[71];
  nb[0] = c;
  a->nb = nb;
  a->selMask = 1u;
  if (!(flags & KF_graphic)) std::memset(a->dsw, 0, sizeof a->dsw);
  // After the oxygen in the atom chain and in the tree.
  a->prev = o;
  // The successor is taken from o before o is pointed at the new atom; the tree links below need
  // the same order.
  a->next = o->next;
  if (o->next) o->next->prev = a;
  o->next = a;
  v->chainPrev = o;
  v->chainNext = o->vk->chainNext;
  if (v->chainNext && v->chainNext->vk) v->chainNext->vk->chainPrev = a;
  o->vk->chainNext = a;
  v->parent = c;
  // The torsion is stored relative to o's: with o at 30 degrees, the new oxygen stands at 210,
  // across the carbon from o.
  v->phaseBase = o;
  v->tKind = 0;
  v->torsion = kTermPi;
  v->angle = o->vk->angle;
  v->bond = o->vk->bond;
  v->tNum = o->vk->tNum;
  v->aNum = o->vk->aNum;
  v->bNum = o->vk->bNum;
  convtree::setVarName(v->tName, "foxt");
  convtree::setVarName(v->aName, "aoxt");
  convtree::setVarName(v->bName, "boxt");
  v->tMask = v->aMask = v->bMask = 1u;
  v->auxLink = o->vk->auxLink;
  // The tether makes the fit treat this atom as one with a source. The copied point is what its
  // final deviation is measured against.
  v->tetherTo = end.oxt;
  v->tetherPoint[0] = static_cast<float>(end.oxt->x);
  v->tetherPoint[1] = static_cast<float>(end.oxt->y);
  v->tetherPoint[2] = static_cast<float>(end.oxt->z);
  copy_atom_extra(a, re->ml, end.oxt);
  o->code = &sh->atomCodes[71];
  setCharge(a, -0.57f);
  setCharge(o, -0.57f);
  setCharge(c, 0.5f);
  if (S_AT* ca = upOf(c)) setCharge(ca, -0.17f);
  return true;
}

}  // namespace convtree
