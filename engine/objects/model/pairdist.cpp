// Pair-distance sets: the pair and set records, object slots, resolution of
// atom references in one walk per object, removal, selections, counts and
// display state, and the shell-wide operations over the sets of the user
// parrays. Writers detach the copy-on-write vector they write first, so a
// set shared with a slide, a table or a copy is never changed through it.
#include "engine/objects/model/pairdist.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "base/values/kivsort.h"
#include "engine/io/write/colorlookup.h"  // vkfnkr
#include "engine/io/write/showchecks.h"   // calc_hbond_ij
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "engine/objects/model/vekmolob.h"
#include "engine/shell/interp/cmwords.h"  // gecmop
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vocabulary.h"  // the keyword codes
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"  // msncpy
#include "tables/shell/pitem.h"

namespace pairdist {

const int kHashBuckets = 100;
// Default-constructed pairs take this as it stands; pairs built with shell defaults pass it to
// settingReal beside the setting's name.
const float kBallPeriod = 1.2f;
const double kHbondLongest = 2.5;
// Display bits of the atom representations (hydrogen bonds left out), and
// of any representation.
const unsigned int kShownButHbond = 0x7BFF;
const unsigned int kShownAny = 0x7FFF;

// The current display plane, 1 when there is no window state.
int currentPlane() {
  // A plane outside 1 to 7 falls back to 1, so the result can index planeMasks and is never 0, the
  // word that holds what is drawn.
  int p = sh && sh->ext ? sh->ext->gfPlane : 1;
  return p >= 1 && p < PAIRDIST_PLANE_WORDS ? p : 1;
}

bool lowerStarts(const S_AT* a, char c) { return a && a->name[0] == c; }

}  // namespace pairdist

// ---- pairs

AtomPair::AtomPair() { setDefaults(false); }

AtomPair::AtomPair(const AtomDescr& a, const AtomDescr& b, const Vek2DLabel& text, unsigned int mask)
    : label(text) {
  atoms.append(a);
  atoms.append(b);
  // setDefaults zeroes gfMask and leaves atoms and label alone, so the mask has to be assigned
  // after it, while the atoms may be appended before.
  setDefaults(true);
  gfMask = mask;
  if (label.record()) {
    // The record came from the caller's label, so it is detached before its fonts change.
    label.unlink();
    stla_make_fonts_nondef(label.record());
  }
}

AtomPair::AtomPair(const AtomDescr& a, const AtomDescr& b, const AtomDescr& c, unsigned int mask) {
  atoms << a << b << c;
  setDefaults(true);
  gfMask = mask;
}

AtomPair::AtomPair(const AtomDescr& a, const AtomDescr& b, const AtomDescr& c, const AtomDescr& d,
                   unsigned int mask) {
  atoms << a << b << c << d;
  setDefaults(true);
  gfMask = mask;
}

AtomPair::AtomPair(const AtomPair& o)
    : pairLineWidth(o.pairLineWidth), ballRadius(o.ballRadius), ballPeriod(o.ballPeriod), color(o.color),
      planeMasks(o.planeMasks), gfMask(o.gfMask), flags(o.flags), upperBound(o.upperBound),
      lowerBound(o.lowerBound), weight(o.weight), restraintType(o.restraintType), atoms(o.atoms),
      label(o.label) {
  // The copied label shares its record, but each pair counts its own font reference; releaseLabel
  // in the destructor gives back exactly this one.
  if (label.record()) stla_incref_fonts(label.record());
}

AtomPair& AtomPair::operator=(const AtomPair& o) {
  // Without this test a self-assignment would release the label first and then copy the emptied
  // one.
  if (this == &o) return *this;
  // Has to come before label is overwritten, or the reference on the old label's fonts would be
  // lost.
  releaseLabel();
  pairLineWidth = o.pairLineWidth;
  ballRadius = o.ballRadius;
  ballPeriod = o.ballPeriod;
  color = o.color;
  planeMasks = o.planeMasks;
  gfMask = o.gfMask;
  flags = o.flags;
  upperBound = o.upperBound;
  lowerBound = o.lowerBound;
  weight = o.weight;
  restraintType = o.restraintType;
  atoms = o.atoms;
  label = o.label;
  if (label.record()) stla_incref_fonts(label.record());
  return *this;
}

AtomPair::~AtomPair() { releaseLabel(); }

// Gives back this pair's reference on the label's fonts and drops the
// label; a shared record is copied first so that other pairs keep theirs.
void AtomPair::releaseLabel() {
  if (!label.record()) return;
  label.unlink();
  stla_free_fonts(label.record());
  label = Vek2DLabel();
}

// The plane masks every new pair starts with, shared until a pair changes
// its own (copy on write): a set's vector of pairs default-constructs
// whole blocks as it grows, and making thousands of pairs should not cost
// an allocation each for words that stay 0.
namespace pairdist {
const GVector<unsigned int>& emptyPlaneMasks() {
  static const GVector<unsigned int> masks(PAIRDIST_PLANE_WORDS, 0u);
  return masks;
}
}  // namespace pairdist

void AtomPair::setDefaults(bool shellDefaults) {
  flags = 0;
  planeMasks = pairdist::emptyPlaneMasks();
  pairLineWidth = 1.0f;
  ballRadius = 1.0f;
  ballPeriod = pairdist::kBallPeriod;
  color = 0;
  // Only the atom-taking constructors ask for this in the code here. The default constructor skips
  // it, so growing a vector of pairs costs no settings or colour lookups.
  if (shellDefaults && sh) {
    ballPeriod = static_cast<float>(settingReal("GRAPHICS.hbondBallPeriod", pairdist::kBallPeriod));
    int kr = vkfnkr("skyblue");
    color = kr > 0 ? kr : 0;
  }
  gfMask = 0;
  upperBound = lowerBound = weight = 0.0f;
  restraintType = 0;
}

// Mask 0 accepts every pair. Otherwise fixed points and empty references (negative slot) are
// skipped, while a reference into an object whose atom is unresolved fails the pair. The set's
// cache must therefore be built before a nonzero mask is tested.
bool AtomPair::allAtomsSelected(unsigned int selMask) const {
  if (selMask == 0) return true;
  for (const AtomDescr& d : atoms)
    if (d.obIndex >= 0 && !(d.atom && (d.atom->selMask & selMask))) return false;
  return true;
}

// Unlike the selection test, mask 0 has no shortcut here: a pair with a reference into an object
// then fails. Plane 0 is the shown word, and a plane outside 0 to 7 gives false.
bool AtomPair::allAtomsDisplayed(unsigned int mask, int plane) const {
  if (plane < 0 || plane >= PAIRDIST_PLANE_WORDS) return false;
  for (const AtomDescr& d : atoms)
    if (d.obIndex >= 0 && !(d.atom && (d.atom->dsw[plane] & mask))) return false;
  return true;
}

// Meaningful only after resolution, since clearCache leaves the atom pointers null. A pair made
// only of fixed points passes.
bool AtomPair::hasValidAtoms() const {
  for (const AtomDescr& d : atoms)
    if (d.obIndex >= 0 && !d.atom) return false;
  return true;
}

void AtomPair::setDisplayedByUser(bool on) {
  if (planeMasks.size() < PAIRDIST_PLANE_WORDS) planeMasks.resize(PAIRDIST_PLANE_WORDS, 0u);
  // Showing restores gfMask, which hiding leaves untouched, so a pair comes back in the form it
  // had. Only word 0 and the current plane's word change; the other planes keep their masks.
  unsigned int w = on ? gfMask : 0;
  planeMasks.r(0) = w;
  planeMasks.r(pairdist::currentPlane()) = w;
  if (on)
    flags &= ~APB_UNDISPLAYED;
  else
    flags |= APB_UNDISPLAYED;
}

void AtomPair::demandEmptyLabel() {
  if (!label.record()) label = Vek2DLabel::createEmpty();
}

void AtomPair::demandLabel() {
  if (label.record()) return;
  label = Vek2DLabel("", stla_font_color(), 2, 20, 0);
  if (label.record()) stla_make_fonts_nondef(label.record());
}

void AtomPair::setLabelText(const KivString& text) {
  demandLabel();
  // Pairs that share the label record must keep their text, so the record is detached before its
  // data is freed and replaced.
  label.unlink();
  S_STLA* r = label.record();
  if (!r) return;
  stla_free_data(r, 0);
  r->text = msncpy(text.c_str(), -1);
}

void AtomPair::setLabelFont(int family, float size, unsigned int style) {
  demandLabel();
  label.unlink();
  S_STLA* r = label.record();
  if (!r) return;
  // The old fonts are given back while the record still describes them; the new ones are made only
  // after family, size and style are set.
  stla_free_fonts(r);
  // Family 0 and size 0 mean "keep the present value". Style has no such value and is overwritten
  // on each call.
  if (family != 0) r->family = family;
  if (size != 0) r->size = size;
  r->style = style;
  stla_make_fonts_nondef(r);
}

void AtomPair::setLabelKr(int kr) {
  // Colour -1 means no change, and the return comes before demandLabel so that no label is created
  // for nothing.
  if (kr == -1) return;
  demandLabel();
  label.unlink();
  if (label.record()) label.record()->kr = kr;
}

bool AtomPair::isHBond(S_AT* a, S_AT* b, double longest, double* distance, double* strength) {
  if (!a || !b) return false;
  if (longest < 0) longest = pairdist::kHbondLongest;
  double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
  double d = std::sqrt(dx * dx + dy * dy + dz * dz);
  // The distance is stored even when the range test then fails, but strength is written only after
  // that test passes. A caller that reads strength after a false result must have initialized it.
  if (distance) *distance = d;
  // Both limits are exclusive: with the default longest of 2.5 a distance of 2.49 goes on to the
  // strength test and 2.5 does not. The lower limit rejects an atom paired with itself, and the
  // negated form also rejects a distance that is not a number.
  if (!(d > 0.1 && d < longest)) return false;
  double q = calc_hbond_ij(a, b, nullptr, nullptr, 512, 1.6);
  if (strength) *strength = q;
  return q > settingReal("GRAPHICS.hbondMinStrength", 1.0);
}

// ---- the set

VekPairDist::VekPairDist() : type(ADIST_GROUP), objHash(pairdist::kHashBuckets), cacheValid(false) {}

// The shared pairs may still carry atom pointers from the source set. With cacheValid false,
// buildCache resolves them anew before they are used.
VekPairDist::VekPairDist(const VekPairDist& o)
    : type(o.type), objHash(o.objHash), objects(o.objects), pairs(o.pairs),
      savedAtomNames(o.savedAtomNames), cacheValid(false) {}

VekPairDist& VekPairDist::operator=(const VekPairDist& o) {
  if (this == &o) return *this;
  type = o.type;
  objHash = o.objHash;
  objects = o.objects;
  pairs = o.pairs;
  savedAtomNames = o.savedAtomNames;
  cacheValid = false;
  return *this;
}

VekPairDist::~VekPairDist() { clear(); }

VekPairDist* VekPairDist::makeCopy() const { return new (std::nothrow) VekPairDist(*this); }

// Adds without looking for the name first; findObject is the call that tells whether the object
// has a slot. The first free slot is reused before the list grows: with slots A, free, C the new
// object gets index 1.
int VekPairDist::qAddObject(const S_OB* object) {
  if (!object) return -1;
  int slot = 0;
  while (slot < objects.size() && !objects[slot].name.isNull()) slot++;
  if (slot == objects.size()) objects.append(ZPDObjInfo());
  ZPDObjInfo& info = objects.r(slot);
  info.name = KivString(object->name);
  info.nAtoms = VekMolob::countNat(object);
  info.nMols = VekMolob::countNmol(object);
  objHash.add(info.name, slot);  // a name already there keeps its index
  cacheValid = false;
  return slot;
}

// Looks up the name alone. Whether the object still has the size it had when added is the business
// of matchObSizes.
int VekPairDist::findObject(const S_OB* object) const {
  int slot = -1;
  if (!object || !objHash.find(KivString(object->name), &slot)) return -1;
  return slot;
}

// Atom references are chain positions, so they keep their meaning only while the object has the
// same atoms. Equal atom and molecule counts stand in for that; the atoms themselves are not
// compared.
bool VekPairDist::matchObSizes(const S_OB* object, int slot) const {
  if (!object || slot < 0 || slot >= objects.size()) return false;
  return VekMolob::countNat(object) == objects[slot].nAtoms &&
         VekMolob::countNmol(object) == objects[slot].nMols;
}

// An object found by name but with other counts is treated like a missing one, and resolveSlot
// then flags its pairs APB_ATOMS_MISSING.
S_OB* VekPairDist::findOb(int slot) const {
  if (slot < 0 || slot >= objects.size() || objects[slot].name.isNull()) return nullptr;
  S_OB* ob = VekMolob::findObByName(objects[slot].name);
  return matchObSizes(ob, slot) ? ob : nullptr;
}

bool VekPairDist::rebuildObjHash() {
  objHash.clear();
  for (int i = 0; i < objects.size(); i++)
    if (!objects[i].name.isNull()) objHash.add(objects[i].name, i);
  return true;
}

bool VekPairDist::checkObjhashValidity() const {
  int named = 0;
  for (int i = 0; i < objects.size(); i++) {
    if (objects[i].name.isNull()) continue;
    named++;
    int slot = -1;
    // A name held by two slots fails here, because the hash maps it to one of them only.
    if (!objHash.find(objects[i].name, &slot) || slot != i) return false;
  }
  // The loop above proves that each named slot is in the hash; equal counts prove that the hash
  // holds no further name left over from a freed or renamed slot.
  if (objHash.count() != named) return false;
  for (const AtomPair& p : pairs)
    for (const AtomDescr& d : p.atoms)
      if (d.obIndex < 0 || d.obIndex >= objects.size() || objects[d.obIndex].name.isNull()) return false;
  return true;
}

void VekPairDist::qAddPair(const AtomPair& pair) {
  pairs.append(pair);
  // The new pair's references have not been resolved, so the whole set counts as unresolved again.
  cacheValid = false;
}

void VekPairDist::addPair(const AtomPair& pair) {
  pairs.unlink();
  objects.unlink();
  qAddPair(pair);
}

// Compares the first two references only, in either order: a query for slot 0 position 5 and slot
// 1 position 2 also finds the pair stored the other way round. Further atoms of a triple or
// quadruple are not looked at.
int VekPairDist::findPair(const AtomPair& pair) const {
  if (pair.atoms.size() < 2) return -1;
  const AtomDescr& a = pair.atoms[0];
  const AtomDescr& b = pair.atoms[1];
  auto same = [](const AtomDescr& x, const AtomDescr& y) {
    return x.obIndex == y.obIndex && x.atomIndex == y.atomIndex;
  };
  for (int i = 0; i < pairs.size(); i++) {
    const GVector<AtomDescr>& at = pairs[i].atoms;
    if (at.size() < 2) continue;
    if ((same(at[0], a) && same(at[1], b)) || (same(at[0], b) && same(at[1], a))) return i;
  }
  return -1;
}

void VekPairDist::remove(const KivBitSet& which) {
  clearCache();
  const int n = pairs.size();
  KivBitSet used(objects.size());
  for (int i = 0; i < n; i++) {
    // A bit set shorter than the set leaves the pairs past its end in place: 2 bits for 5 pairs
    // can remove pairs 0 and 1 only. The compaction loop below must use the same test, or slots
    // could be freed under pairs that stay.
    if (i < which.size() && which[i]) continue;
    for (const AtomDescr& d : pairs[i].atoms)
      if (d.obIndex >= 0 && d.obIndex < objects.size()) used.setBit(d.obIndex);
  }
  objects.unlink();
  bool freed = false;
  for (int s = 0; s < objects.size(); s++) {
    if (used[s] || objects[s].name.isNull()) continue;
    // The slot is emptied where it is and not taken out of the vector, since that would shift the
    // higher slots and falsify the obIndex of the staying pairs.
    objects.r(s) = ZPDObjInfo();
    freed = true;
  }
  // Rebuilt rather than the freed names taken out: a name that two slots
  // hold (a set read from a file, or qAddObject) stays under the slot
  // that is left.
  if (freed) rebuildObjHash();
  pairs.unlink();
  // Staying pairs move down over removed ones in their old order. With 5 pairs and bits 1 and 3
  // set, pair 2 goes to 1 and pair 4 to 2, entries 3 and 4 are emptied and the size becomes 3.
  int kept = 0;
  for (int i = 0; i < n; i++) {
    if (i < which.size() && which[i]) continue;
    if (kept != i) pairs.r(kept) = pairs[i];
    kept++;
  }
  // Assigning an empty pair releases the label fonts held by the tail, whatever resize does with
  // the storage.
  for (int i = kept; i < n; i++) pairs.r(i) = AtomPair();
  if (kept < n) pairs.resize(kept);
}

// Entries are emptied one by one only when this set is the sole holder of the vector. Another
// holder still needs them, and writing to a shared vector would mean copying it just to throw the
// copy away. The set's type is kept.
void VekPairDist::clear() {
  objHash.clear();
  // Emptied slots and pairs give back their names and their labels' fonts
  // now, not when the storage is next written or freed.
  if (objects.refCount() == 1)
    for (int i = 0; i < objects.size(); i++) objects.r(i) = ZPDObjInfo();
  objects.clear();
  if (pairs.refCount() == 1)
    for (int i = 0; i < pairs.size(); i++) pairs.r(i) = AtomPair();
  pairs.clear();
  savedAtomNames.clear();
  clearCache();
}

// Only the atom pointers go. The coordinates stay, which matters for fixed points, whose xyz is
// their actual data and not a cached value.
void VekPairDist::clearCache() {
  cacheValid = false;
  pairs.unlink();
  for (int i = 0; i < pairs.size(); i++) {
    GVector<AtomDescr>& at = pairs.r(i).atoms;
    // Copies of a pair share the atoms vector even after pairs itself is detached, so this second
    // detach keeps the pointers of other sets from being nulled.
    at.unlink();
    for (int k = 0; k < at.size(); k++) at.r(k).atom = nullptr;
  }
}

// One object's references: positions sorted with their codes, then one
// walk of the object's atom chain.
void VekPairDist::resolveSlot(int slot, GVector<int>& positions, const GVector<long long>& codes, int nPairs) {
  const int m = positions.size();
  if (m == 0) return;
  // Sorting reorders positions and perm together but not codes, so the code of sorted entry k is
  // codes[perm[k]]. Positions {7, 2, 7} become {2, 7, 7}, with perm starting at 1.
  GVector<int> perm(m);
  for (int k = 0; k < m; k++) perm.r(k) = k;
  kivSort(positions, 0, &perm);
  S_OB* ob = findOb(slot);
  if (!ob) {
    // The unsorted order of codes does not matter here, because each pair with a reference to this
    // slot gets the flag.
    for (int k = 0; k < m; k++) pairs.r(static_cast<int>(codes[k] % nPairs)).flags |= APB_ATOMS_MISSING;
    return;
  }
  S_AT* atom = obFirstAtom(ob);
  int at = 0;
  for (int k = 0; k < m; k++) {
    int want = positions[k];
    // The walk only moves forward, which the ascending positions allow. A repeated position finds
    // the walk already there and takes the same atom again.
    while (atom && at < want) {
      atom = atom->next;
      at++;
    }
    if (want < 0 || !atom) continue;  // beyond the chain: unresolved
    long long c = codes[perm[k]];
    // Undoes the packing from prepareCoordinates: with 5 pairs, code 13 is pair 13 % 5 = 3 and its
    // reference 13 / 5 = 2.
    AtomDescr& d = pairs.r(static_cast<int>(c % nPairs)).atoms.r(static_cast<int>(c / nPairs));
    const S_AT* from = atom;
    if (type == ADIST_HBOND && pairdist::lowerStarts(atom, 'h') && !(atom->dsw[0] & pairdist::kShownButHbond) &&
        atom->nb && atom->nb[0] && (atom->nb[0]->dsw[0] & pairdist::kShownAny))
      from = atom->nb[0];  // a hydrogen shown only by its bond draws at its heavy atom
    d.xyz[0] = from->x;
    d.xyz[1] = from->y;
    d.xyz[2] = from->z;
    // The pointer stays on the referenced atom even when the coordinates came from its neighbour,
    // so selection tests still see the hydrogen.
    d.atom = atom;
  }
}

// Sorts all references into one list per object slot, so that resolveSlot walks each atom chain
// once however many pairs refer to it. With no pairs the lists stay empty and resolveSlot returns
// before it divides by nPairs.
void VekPairDist::prepareCoordinates() {
  const int nSlots = objects.size();
  const int nPairs = pairs.size();
  GVector<GVector<int>> positions(nSlots);
  GVector<GVector<long long>> codes(nSlots);  // reference p of pair i: p * nPairs + i
  pairs.unlink();
  for (int i = 0; i < nPairs; i++) {
    AtomPair& p = pairs.r(i);
    // Cleared first so that a pair whose object has come back loses the flag; resolveSlot sets it
    // again where needed.
    p.flags &= ~APB_ATOMS_MISSING;
    p.atoms.unlink();
    for (int k = 0; k < p.atoms.size(); k++) {
      AtomDescr& d = p.atoms.r(k);
      if (d.obIndex < 0) continue;
      // Nulled before the range check and before the slots are resolved, so a reference that finds
      // no atom this time cannot keep an old pointer.
      d.atom = nullptr;
      if (d.obIndex >= nSlots) continue;  // damaged stored data
      positions.r(d.obIndex).append(d.atomIndex);
      codes.r(d.obIndex).append(static_cast<long long>(k) * nPairs + i);
    }
  }
  for (int j = 0; j < nSlots; j++)
    if (!objects[j].name.isNull()) resolveSlot(j, positions.r(j), codes[j], nPairs);
  // Set even when objects were missing. The search for them is not repeated until something marks
  // the set unresolved, such as clearCache.
  cacheValid = true;
}

// ---- selections and counts

KivBitSet VekPairDist::selection(unsigned int bit) const {
  // One bit per pair, the form that remove takes. With several flag bits given, a pair having one
  // of them is enough.
  KivBitSet s(pairs.size());
  for (int i = 0; i < pairs.size(); i++)
    if (pairs[i].flags & bit) s.setBit(i);
  return s;
}

int VekPairDist::selectionSize(unsigned int bit) const {
  int n = 0;
  for (const AtomPair& p : pairs) n += (p.flags & bit) ? 1 : 0;
  return n;
}

void VekPairDist::setSelection(bool on, unsigned int bit) {
  pairs.unlink();
  for (int i = 0; i < pairs.size(); i++) {
    unsigned int& f = pairs.r(i).flags;
    f = on ? (f | bit) : (f & ~bit);
  }
}

int VekPairDist::setSelectionByAtoms(unsigned int selMask, unsigned int bit) {
  // Mask 0 selects every pair without looking at atoms, so resolution is skipped then. Pairs that
  // do not match lose the bit: the result replaces the earlier selection instead of adding to it.
  if (selMask) buildCache();
  pairs.unlink();
  int n = 0;
  for (int i = 0; i < pairs.size(); i++) {
    AtomPair& p = pairs.r(i);
    if (p.allAtomsSelected(selMask)) {
      p.flags |= bit;
      n++;
    } else {
      p.flags &= ~bit;
    }
  }
  return n;
}

int VekPairDist::setSelectionAll(unsigned int bit, int kind, unsigned int selMask) {
  // Kind 0 selects nothing here, so atom groups are left out, whereas in count and countByAtoms
  // kind 0 stands for all kinds.
  if (kind == 0) return 0;
  int n = 0;
  forEachUserSet([&](VekPairDist* s) {
    if (s->type == kind) n += s->setSelectionByAtoms(selMask, bit);
  });
  return n;
}

void VekPairDist::clearSelectionAll(unsigned int bit, int kind) {
  if (kind == 0) return;
  forEachUserSet([&](VekPairDist* s) {
    if (s->type == kind) s->setSelection(false, bit);
  });
}

// A zero argument switches its test off. For gf one common bit is enough: a pair shown with 0xA00
// counts for gf 0x200.
int VekPairDist::count(unsigned int bit, int kind, unsigned int gf) const {
  if (kind != 0 && kind != type) return 0;
  int n = 0;
  for (const AtomPair& p : pairs)
    if ((gf == 0 || (p.shownMask() & gf)) && (bit == 0 || (p.flags & bit))) n++;
  return n;
}

// Being const, this cannot resolve the set. With a nonzero selMask the caller must have built the
// cache, as countByAtomsAll does, or unresolved references make their pairs drop out of the count.
int VekPairDist::countByAtoms(int kind, unsigned int gf, unsigned int selMask) const {
  if (kind != 0 && kind != type) return 0;
  int n = 0;
  for (const AtomPair& p : pairs)
    if ((gf == 0 || (p.shownMask() & gf)) && p.allAtomsSelected(selMask)) n++;
  return n;
}

int VekPairDist::countAll(unsigned int bit, int kind, unsigned int gf) {
  int n = 0;
  forEachUserSet([&](VekPairDist* s) { n += s->count(bit, kind, gf); });
  return n;
}

int VekPairDist::countByAtomsAll(int kind, unsigned int gf, unsigned int selMask) {
  int n = 0;
  forEachUserSet([&](VekPairDist* s) {
    if (selMask) s->buildCache();
    n += s->countByAtoms(kind, gf, selMask);
  });
  return n;
}

int VekPairDist::countSizeAll() {
  int n = 0;
  forEachUserSet([&](VekPairDist* s) { n += s->pairs.size(); });
  return n;
}

bool VekPairDist::selectVekAtoms(unsigned int bits, int pairIndex) {
  // This form does not build the cache but refuses to work without it; the form for the whole set
  // builds it once and then calls this one for each pair.
  if (!cacheValid || pairIndex < 0 || pairIndex >= pairs.size()) return false;
  for (const AtomDescr& d : pairs[pairIndex].atoms)
    if (d.obIndex >= 0 && d.atom) d.atom->selMask |= bits;
  return true;
}

bool VekPairDist::selectVekAtoms(unsigned int bits) {
  buildCache();
  for (int i = 0; i < pairs.size(); i++)
    if (!selectVekAtoms(bits, i)) return false;
  return true;
}

// ---- display and kinds

void VekPairDist::undisplayAll() {
  pairs.unlink();
  const int plane = pairdist::currentPlane();
  for (int i = 0; i < pairs.size(); i++) {
    AtomPair& p = pairs.r(i);
    if (p.planeMasks.size() < PAIRDIST_PLANE_WORDS) p.planeMasks.resize(PAIRDIST_PLANE_WORDS, 0u);
    // gfMask is not touched, so setDisplayedByUser(true) can later bring each pair back as it was.
    // Planes other than the current one keep their words.
    p.planeMasks.r(0) = 0;
    p.planeMasks.r(plane) = 0;
    p.flags |= APB_UNDISPLAYED;
  }
}

unsigned int VekPairDist::defaultGfMask(int kind) {
  // The values combine PairDisplayBit flags: 0xA00 is PD_DOT with PD_NUMBER, 0x8 is PD_BALL, 0x201
  // is PD_WIRE with PD_NUMBER and 0x200 is PD_NUMBER alone.
  switch (kind) {
    case ADIST_DISTANCE:
    case ADIST_DRESTRAINT:
      return 0xA00;
    case ADIST_HBOND:
      return 0x8;
    case ADIST_ANGLE:
      return 0x201;
    case ADIST_TORSION:
      return 0x200;
    default:
      return 0x1;
  }
}

KivString VekPairDist::typeName(int kind) {
  switch (kind) {
    case ADIST_DISTANCE:
      return KivString("distance pair");
    case ADIST_HBOND:
      return KivString("hydrogen bond");
    case ADIST_ANGLE:
      return KivString("planar angle");
    case ADIST_TORSION:
      return KivString("dihedral angle");
    case ADIST_DRESTRAINT:
      return KivString("distance restraint");
    default:
      return KivString("atom group");
  }
}

// ---- the sets of the user parrays

void VekPairDist::forEachUserSet(const std::function<void(VekPairDist*)>& f) {
  if (!sh) return;
  for (int v = sh->nSysParrays; v < sh->nParrays; v++) {
    for (int i = 0; v < sh->nParrays; i++) {
      // The table entry, its kind and its size are read afresh for each item, since f may change
      // the parrays; a pointer kept across the call could be stale.
      S_VAPTAY* p = &sh->vaptay[v];
      if (p->itemKind != PT_LABEL3D || !p->pt || i >= p->size) break;
      if (p->pt[i]) f(static_cast<VekPairDist*>(p->pt[i]));
    }
  }
}

int pairdist_clear_caches() {
  VekPairDist::forEachUserSet([](VekPairDist* s) { s->clearCache(); });
  return 1;
}

int pairdist_size(const S_VAPTAY* p) {
  if (!p || p->itemKind != PT_LABEL3D || !p->pt) return 0;
  int n = 0;
  for (int i = 0; i < p->size; i++)
    if (p->pt[i]) n += static_cast<const VekPairDist*>(p->pt[i])->pairs.size();
  return n;
}

// The result 0 is also ADIST_GROUP, so a caller cannot tell a single atom group from a parray that
// does not qualify.
int pairdist_type(const S_VAPTAY* p) {
  if (!p || p->itemKind != PT_LABEL3D || !p->pt || p->size != 1 || !p->pt[0]) return 0;
  return static_cast<const VekPairDist*>(p->pt[0])->type;
}

int pairdist_keyword_by_type(int kind) {
  switch (kind) {
    case ADIST_DISTANCE: return cm_distance;
    case ADIST_HBOND: return cm_hbond;
    case ADIST_ANGLE: return cm_angle;
    case ADIST_TORSION: return cm_torsion;
    case ADIST_DRESTRAINT: return cm_drestraint;
    default: return cm_none;
  }
}

int gecmAdistType() {
  // Every word is taken, so that none is left for the command's later
  // readers; the highest kind wins.
  const int restraint = gecmop(cm_drestraint), torsion = gecmop(cm_torsion);
  const int angle = gecmop(cm_angle), hbond = gecmop(cm_hbond), distance = gecmop(cm_distance);
  // With both hbond and torsion in the command the result is ADIST_TORSION.
  return restraint ? ADIST_DRESTRAINT : torsion ? ADIST_TORSION : angle ? ADIST_ANGLE
         : hbond ? ADIST_HBOND : distance ? ADIST_DISTANCE : ADIST_GROUP;
}

void pairdist_get_label_global_offset(double* x, double* y) {
  // With the two fallback values this is 0.09 x 0.8 = 0.072. Either output pointer may be null.
  double v = settingReal("GRAPHICS.stickRadius", 0.09) * settingReal("GRAPHICS.hbondWidth", 0.8);
  if (x) *x = v;
  if (y) *y = v;
}

// Judges by the first letter of the name, in lower case. An atom starting with d or h depends on
// whether its first neighbour starts with c. False also covers a null atom or a hydrogen without
// neighbours, so it does not prove that a bond is possible.
bool atomCanNotFormHbond(const S_AT* atom) {
  if (!atom) return false;
  char c = atom->name[0];
  if (c == 'c' || c == 'v') return true;
  if (c == 'd' || c == 'h') return atom->nb && atom->nb[0] && atom->nb[0]->name[0] == 'c';
  return false;
}

// The position counts from 0 over the whole chain, the same numbering that resolveSlot walks by.
// Each call walks from the first atom, so the cost grows with the position.
int getAtNumInOb(const S_AT* atom) {
  if (!atom || !atom->re || !atom->re->ml || !atom->re->ml->ob) return -1;
  int n = 0;
  for (const S_AT* a = obFirstAtom(atom->re->ml->ob); a; a = a->next, n++)
    if (a == atom) return n;
  return -1;
}

int pairdist_atom_order(const S_AT* a, int positionA, const S_AT* b, int positionB) {
  // An atom that is null or belongs to no object gets number 0.
  auto number = [](const S_AT* x) {
    return x && x->re && x->re->ml && x->re->ml->ob ? x->re->ml->ob->number : 0;
  };
  int na = number(a), nb = number(b);
  // Positions decide only within one object: objects numbered 2 and 1 give 1 whatever the
  // positions, while positions 4 and 9 in the same object give -1.
  if (na != nb) return na < nb ? -1 : 1;
  return positionA < positionB ? -1 : positionA > positionB ? 1 : 0;
}

S_AT* find_same_atom_in_object(const S_AT* atom, const S_OB* object, double tolerance) {
  if (!atom || !object) return nullptr;
  for (S_AT* a = obFirstAtom(object); a; a = a->next) {
    // Tolerance 0 needs its own branch, because the strict comparison below could never succeed
    // with it.
    if (tolerance == 0) {
      // The first match in chain order wins. With a tolerance each axis is tested on its own, so
      // the region is a cube: at 0.1, an atom off by 0.09 on all three axes matches although it is
      // about 0.156 away.
      if (a->x == atom->x && a->y == atom->y && a->z == atom->z) return a;
    } else if (std::fabs(a->x - atom->x) < tolerance && std::fabs(a->y - atom->y) < tolerance &&
               std::fabs(a->z - atom->z) < tolerance) {
      return a;
    }
  }
  return nullptr;
}

// ---- parray items of kind 16

namespace pairdist {

// Items travel as void pointers, so each of these functions must convert to and from exactly
// VekPairDist.
void* makeDefault() { return new (std::nothrow) VekPairDist(); }
void* makeCopy(const void* item) { return static_cast<const VekPairDist*>(item)->makeCopy(); }
void release(void* item) { delete static_cast<VekPairDist*>(item); }
KivString toText(const void* item, unsigned long long) { return static_cast<const VekPairDist*>(item)->print(); }

// The entries are matched to the fields of S_PITEM_OWNER by position; a null marks an operation
// that this kind does not supply.
const S_PITEM_OWNER kItemOwner = {makeDefault, makeCopy, release, nullptr, nullptr, nullptr,
                                  nullptr, pairdist_as_bin, pairdist_from_bin, toText};

}  // namespace pairdist

bool installPairDistItems() { return pitem_set_owner(PT_LABEL3D, &pairdist::kItemOwner) == 1; }

namespace pairdist {
// Runs during static initialization, so linking this file in is enough to register the item kind.
// kItemOwner is defined above it and therefore ready by then.
[[maybe_unused]] const bool installedAtLoad = installPairDistItems();
}
