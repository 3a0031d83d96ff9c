// The life cycle of chemical bodies and their records: construction, deep
// copies, release, appending atoms, bonds and query lists, merging two
// bodies, the dimension, property lookup and the sharing of ring data.
#include "chem/model/chemdata.h"

#include <cstring>
#include <new>

#include "chem/model/atomcodes.h"

const float S_BO::defBondLength_ = 1.4f;

const char* ChemicalData::newline = "\n";
const char* ChemicalData::propEnumerateFilter = "_ENUMERATE_FILTER_";

// ---- S_KIV_AT_COMMON ----

bool S_KIV_AT_COMMON::operator==(const S_KIV_AT_COMMON& o) const {
  // hybQuery, op, negate, spare11 and rgroupNum take no part, so two records that differ only in
  // those compare equal.
  return element == o.element && charge == o.charge && subst == o.subst &&
         connect == o.connect && hCount == o.hCount && valence == o.valence &&
         noH == o.noH && carbonOnly == o.carbonOnly && hAtLeast == o.hAtLeast &&
         connectAtLeast == o.connectAtLeast && ringCount == o.ringCount &&
         ringSize == o.ringSize && ringQuery == o.ringQuery && substAtMost == o.substAtMost &&
         isotopeGiven == o.isotopeGiven;
}

// Lays the set fields of s over this record. Zero counts as not given, so a charge of 12 here
// survives a zero in s, and a field cannot be reset to zero this way.
void S_KIV_AT_COMMON::appendFrom(const S_KIV_AT_COMMON& s) {
  if (s.element) element = s.element;
  if (s.charge) charge = s.charge;
  if (s.subst) subst = s.subst;
  if (s.connect) connect = s.connect;
  if (s.hCount) hCount = s.hCount;
  if (s.valence) valence = s.valence;
  if (s.hybQuery) hybQuery = s.hybQuery;
  if (s.ringCount) ringCount = s.ringCount;
  if (s.ringQuery) ringQuery = s.ringQuery;
  // These four travel as one group: as soon as one is set in s, all four are taken, zeros
  // included, so an op from s never ends up beside an old negate or rgroupNum.
  if (s.op || s.negate || s.spare11 || s.rgroupNum) {
    op = s.op;
    negate = s.negate;
    spare11 = s.spare11;
    rgroupNum = s.rgroupNum;
  }
  // Has to precede the restriction below, whose 1 overrides a ring size copied here.
  if (s.ringSize) ringSize = s.ringSize;
  // An R label that must not be hydrogen or must be carbon carries its
  // restriction as ring size 1, which no atom has.
  if (s.noH || s.carbonOnly) ringSize = 1;
}

// ---- S_KIV_AT ----

namespace {

// The head of a block of neighbour lists: how many of its lists are in use.
struct NbrBlock {
  size_t lists;
};

}  // namespace

// The slot before the first neighbour points to the shared block. Each atom gives up its own list,
// and the last one to do so frees the memory for all. A null nbr makes a repeated call harmless.
void S_KIV_AT::freeNbr() {
  if (!nbr) return;
  NbrBlock* block = reinterpret_cast<NbrBlock*>(nbr[-1]);
  nbr = nullptr;
  if (--block->lists == 0) ::operator delete(block);
}

// Gives every atom with a positive degree and no list yet its list, all cut from one allocation. A
// list takes degree + 2 slots: block pointer, neighbours, closing null. Degrees 1, 0 and 3 make 2
// lists in 3 + 5 = 8 slots.
void S_KIV_AT::newNbrLists(S_KIV_AT* atoms, const int* degree, int n) {
  size_t lists = 0, slots = 0;
  for (int i = 0; i < n; ++i)
    if (degree[i] > 0 && !atoms[i].nbr) {
      ++lists;
      slots += size_t(degree[i]) + 2;
    }
  // A block with no lists would have no owner to free it.
  if (!lists) return;
  // The pointer slots follow the head; it is padded to their alignment.
  const size_t head = (sizeof(NbrBlock) + sizeof(S_KIV_AT*) - 1) / sizeof(S_KIV_AT*) * sizeof(S_KIV_AT*);
  void* memory = ::operator new(head + slots * sizeof(S_KIV_AT*));
  NbrBlock* block = new (memory) NbrBlock{lists};
  S_KIV_AT** slot = reinterpret_cast<S_KIV_AT**>(static_cast<char*>(memory) + head);
  for (int i = 0; i < n; ++i) {
    // Must skip exactly the atoms the counting loop skipped, or the slots would run past the
    // allocation.
    if (degree[i] <= 0 || atoms[i].nbr) continue;
    slot[0] = reinterpret_cast<S_KIV_AT*>(block);
    atoms[i].nbr = slot + 1;
    // Only the terminator is written; the neighbour slots before it hold indeterminate values
    // until the caller fills them.
    atoms[i].nbr[degree[i]] = nullptr;
    slot += degree[i] + 2;
  }
}

// Takes what belongs to the atom itself and resets what follows from its surroundings: neighbours,
// hybridisation, ring sizes, bond sums. Those must be recomputed once the atom stands in its new
// body.
void S_KIV_AT::copyFrom(const S_KIV_AT& a) {
  x = a.x;
  y = a.y;
  z = a.z;
  x2 = a.x2;
  y2 = a.y2;
  massDiff = a.massDiff;
  flags = a.flags & ~(AT_VISITED | AT_MARK9);
  alsIndex = a.alsIndex;
  parity = a.parity;
  smilesChirality = a.smilesChirality;
  flagNibble = a.flagNibble;
  partialCharge = a.partialCharge;
  cipRank = a.cipRank;
  tolerance = a.tolerance;
  apoMark = a.apoMark;
  attachMark = a.attachMark;
  text = a.text;
  mapNum = a.mapNum;
  common = a.common;
  hStored = a.hStored;
  freeNbr();
  nNbr = 0;
  frag = 0;
  nbrBondTypes = 0;
  nbrBondFlags = 0;
  hyb = 0;
  ringSizes = 0;
  bondOrderSum = 0;
  nHNbr = 0;
  sybylType = 0;
  seq = 0;
}

// Like copyFrom, but keeps this atom's own x2 and y2 and also takes frag, hyb, ringSizes and
// sybylType. The neighbour list still ends up empty.
void S_KIV_AT::fullCopyFrom(const S_KIV_AT& a) {
  float keepX2 = x2, keepY2 = y2;
  copyFrom(a);
  x2 = keepX2;
  y2 = keepY2;
  frag = a.frag;
  hyb = a.hyb;
  ringSizes = a.ringSizes;
  sybylType = a.sybylType;
}

// ---- S_BO ----

void S_BO::invert_cistrans() {
  // Both bits are read before either is cleared, so they swap; a bond with neither or both is
  // unchanged.
  uint32_t up = flags & BO_DIR_UP, down = flags & BO_DIR_DOWN;
  flags &= ~(BO_DIR_UP | BO_DIR_DOWN);
  if (up) flags |= BO_DIR_DOWN;
  if (down) flags |= BO_DIR_UP;
}

// ---- S_ALS ----

S_ALS& S_ALS::operator=(const S_ALS& l) {
  if (this == &l) return *this;
  atom = l.atom;
  listKind = l.listKind;
  // A list of 20 entries is cut to 16, and linum then starts at 16 too.
  count = l.count > 16 ? 16 : l.count;
  for (int i = 0; i < count; ++i) items[i] = l.items[i];
  linum = count;
  return *this;
}

// ---- ChemicalData ----

ChemicalData::ChemicalData(FastArray<S_KIV_AT>* a, FastArray<S_BO>* b,
                           const GVector<S_CHEM_PROP>& p, Array<S_ALS>* lists, int dimension,
                           bool chiral)
    : atoms(a), bonds(b), atomLists(lists), props(p), flags(chiral ? uint32_t(CH_CHIRAL) : 0u) {
  // The body now owns the arrays passed in and deletes them in freeData, so they must come from
  // new.
  setDim(dimension, false);
  calcBoundaries(false);
}

ChemicalData::ChemicalData(const ChemicalData& src)
    : flags(src.flags),
      fpCache(src.fpCache),
      storedText1(src.storedText1),
      comment(src.comment),
      name(src.name),
      rgroups(src.rgroups),
      components(src.components),
      atomKr(src.atomKr),
      atomEx(src.atomEx),
      extra(src.extra) {
  // The initialisers above cover the members that copyFrom leaves alone.
  copyFrom(&src);
}

ChemicalData::~ChemicalData() { freeData(); }

void ChemicalData::settleAsCopy() {
  // As the copy constructor and copyFrom: what they do not take goes, and
  // the atoms lose what S_KIV_AT::copyFrom does not copy.
  storedText2 = KivString();
  confs = GVector<GVector<WPoint>>();
  atomMaps = GVector<GVector<int>>();
  labelList = KivString();
  if (mtData) free_mt_data(mtData);
  delete mtData;
  mtData = nullptr;
  for (int i = 0; i < nAtoms(); ++i) {
    S_KIV_AT& a = atom(i);
    a.flags &= ~(AT_VISITED | AT_MARK9);
    a.seq = 0;
  }
  if (atomLists) {
    // A copied list keeps its first 16 entries and restarts its choice.
    Array<S_ALS>* lists = new Array<S_ALS>(*atomLists);
    delete atomLists;
    atomLists = lists;
  }
  calcConnectivity(0);
}

// Assigns the array pointers without releasing what they held, so the body must own no arrays when
// this is called.
void ChemicalData::copyFrom(const ChemicalData* src) {
  if (src->atoms) {
    FastArray<S_KIV_AT>* a = new FastArray<S_KIV_AT>(0);
    try {
      for (int i = 0; i < src->atoms->count; ++i) {
        // The first copy brings x2 and y2, which the second one preserves while adding the derived
        // fields.
        a->append(S_KIV_AT());
        (*a)[i].copyFrom((*src->atoms)[i]);
        (*a)[i].fullCopyFrom((*src->atoms)[i]);
      }
    } catch (...) {
      // The member does not point to the new array yet, so nothing else would free it.
      delete a;
      throw;
    }
    atoms = a;
  } else {
    atoms = nullptr;
  }
  bonds = nullptr;
  if (src->bonds) {
    FastArray<S_BO>* b = new FastArray<S_BO>(0);
    try {
      for (int i = 0; i < src->bonds->count; ++i) b->append((*src->bonds)[i]);
    } catch (...) {
      delete b;
      throw;
    }
    bonds = b;
  }
  texts = src->texts ? new Array<S_TEXT_ENTRY>(*src->texts) : nullptr;
  props = src->props;
  atomLists = src->atomLists ? new Array<S_ALS>(*src->atomLists) : nullptr;
  maxX = src->maxX;
  maxY = src->maxY;
  maxZ = src->maxZ;
  minX = src->minX;
  minY = src->minY;
  minZ = src->minZ;
  nFrags = src->nFrags;
  copyRingsFrom(src);
  setDim(src->dim(), false);
  // Comes after atoms and bonds are in place, because the atom copies carry no neighbour lists.
  calcConnectivity(0);
}

void ChemicalData::freeData() {
  delete atoms;
  delete bonds;
  delete texts;
  delete atomLists;
  // The cached match state is the body's own: its arrays and the record go.
  if (mtData) free_mt_data(mtData);
  delete mtData;
  mtData = nullptr;
}

void ChemicalData::clearStoredInfo() {
  storedText1 = KivString();
  storedText2 = KivString();
  fpCache = KivBitSet();
  nFrags = 0;
}

namespace chemdata_cpp {

// True when record r lies in a full array, whose growth would free it
// before it is copied.
template <class T>
bool diesOnGrowth(const FastArray<T>* array, const T* r) {
  // With count and capacity both 8, a record at block + 3 gives true; with a spare slot nothing
  // moves and the answer is false.
  return array->count == array->capacity && r >= array->block && r < array->block + array->count;
}

}  // namespace chemdata_cpp

// The returned pointer holds only until a later append makes the array grow.
S_KIV_AT* ChemicalData::addAtom(const S_KIV_AT& a) {
  if (!atoms) atoms = new FastArray<S_KIV_AT>(0);
  if (chemdata_cpp::diesOnGrowth(atoms, &a)) {
    // The local copy lies outside the array, so the nested call goes straight to the append.
    S_KIV_AT held(a);
    return addAtom(held);
  }
  // The new slot is zero-filled, and the assignment copies every field
  // (S_KIV_AT::copyFrom).
  atoms->append(a);
  return &(*atoms)[atoms->count - 1];
}

S_BO* ChemicalData::addBond(const S_BO& b) {
  if (!bonds) bonds = new FastArray<S_BO>(0);
  if (chemdata_cpp::diesOnGrowth(bonds, &b)) {
    S_BO held(b);
    return addBond(held);
  }
  bonds->append(b);
  S_BO* last = &(*bonds)[bonds->count - 1];
  // A bond 3-7 with both flags is stored as 7-3. Clearing BO_SWAP_ENDS keeps the ends from being
  // swapped again when the bond is copied through here.
  if ((last->flags & BO_SWAP_ENDS) && (last->flags & BO_KEEP_ORDER)) {
    uint16_t t = last->atomA;
    last->atomA = last->atomB;
    last->atomB = t;
    last->flags &= ~BO_SWAP_ENDS;
  }
  return last;
}

void ChemicalData::addALS(const S_ALS& l) {
  if (!atomLists) atomLists = new Array<S_ALS>(0);
  atomLists->append(l);
}

// Appends the atoms, bonds and query lists of other, moving atom indices up by the old atom count:
// with 5 atoms here, its bond 0-2 becomes 5-7. Shifted indices must fit 16 bits. Connectivity,
// rings and boundaries are not redone here.
void ChemicalData::mergeWith(const ChemicalData* other) {
  if (!other) return;
  // Counts taken first: a body merged with itself doubles once.
  int shift = nAtoms(), na = other->nAtoms(), nb = other->nBonds();
  int nl = other->atomLists ? other->atomLists->count : 0;
  for (int i = 0; i < na; ++i) addAtom(other->atom(i));
  for (int i = 0; i < nb; ++i) {
    // Changed as a copy, so other keeps its own indices.
    S_BO b = other->bond(i);
    b.atomA = uint16_t(b.atomA + shift);
    b.atomB = uint16_t(b.atomB + shift);
    addBond(b);
  }
  for (int i = 0; i < nl; ++i) {
    S_ALS l = (*other->atomLists)[i];
    l.atom = uint16_t(l.atom + shift);
    addALS(l);
  }
}

void ChemicalData::setDim(int dimension, bool clear) {
  flags = (flags & ~CH_DIM_MASK) | ((uint32_t(dimension) & 3u) << CH_DIM_SHIFT);
  if (!clear) return;
  for (int i = 0; i < nAtoms(); ++i) {
    S_KIV_AT& a = atom(i);
    // Dimension 0 wipes all coordinates and 2 flattens z; other values leave the atoms as they
    // are.
    if (dimension == 0) a.x = a.y = a.z = 0;
    else if (dimension == 2) a.z = 0;
  }
}

// Ignores case; among duplicate names the first wins, and -1 means none.
int ChemicalData::propIndexByName(const KivString& n) const {
  for (int i = 0; i < props.size(); ++i)
    if (props[i].first.length() == n.length() && props[i].first.equals(n, CaseInsensitive)) return i;
  return -1;
}

// Without a map the atom numbering must be the same in both bodies. With one, each ring index k
// becomes map[k], so the map must cover every atom in a ring and give values that fit 16 bits.
void ChemicalData::copyRingsFrom(const ChemicalData* src, const int* map) {
  nRings5 = src->nRings5;
  nRings6 = src->nRings6;
  nRingsOther = src->nRingsOther;
  nAroRings5 = src->nAroRings5;
  nAroRings6 = src->nAroRings6;
  nAroRingsOther = src->nAroRingsOther;
  rings = src->rings;
  if (!map) return;
  // The outer vector and then each ring are detached before writing, since the renumbering would
  // otherwise reach the rings of src.
  rings.unlink();
  for (int r = 0; r < rings.size(); ++r) {
    GVector<uint16_t>& ring = rings.r(r);
    ring.unlink();
    for (int k = 0; k < ring.size(); ++k) ring.r(k) = uint16_t(map[ring[k]]);
  }
}
