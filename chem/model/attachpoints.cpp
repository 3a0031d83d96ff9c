// Attachment points: finding the atoms flagged as attachment points (in
// the order of their marks), a default one, the border atoms of a selected
// part, and joining two chemicals by merging pairs of atoms, the rest of
// the other chemical taken over.
#include <algorithm>  // std::sort, std::unique
#include <memory>
#include <vector>

#include "chem/model/chemdata.h"

namespace attachpoints_cpp {

bool isRLabel(int e) { return e >= EL_R1 && e <= EL_R19; }
// An R label or an R point (atom lists not considered).
bool isRAtom(const S_KIV_AT& a) { return isRLabel(a.element()) || a.common.rgroupNum; }

void sortUnique(NumVector<int>* v) {
  if (!v || v->isEmpty()) return;
  std::vector<int> t(v->begin(), v->end());
  std::sort(t.begin(), t.end());
  t.erase(std::unique(t.begin(), t.end()), t.end());
  v->clear();
  for (int x : t) v->append(x);
}

// The first bond joining atoms a and b in either order.
bool bonded(const ChemicalData& c, int a, int b) {
  for (int k = 0; k < c.nBonds(); ++k) {
    const S_BO& o = c.bond(k);
    if ((o.atomA == a && o.atomB == b) || (o.atomA == b && o.atomB == a)) return true;
  }
  return false;
}

// Every perceived ring with at least three aromatic atoms becomes aromatic
// whole: the atoms of two aromatic rings fused at a shared edge.
void aromatiseFusedRings(ChemicalData& c) {
  c.calcConnectivity(0);
  uint32_t had = c.flags & CH_SHORT_PERCEPTION;
  c.flags |= CH_SHORT_PERCEPTION;
  c.findSSSR(nullptr);
  c.flags = (c.flags & ~CH_SHORT_PERCEPTION) | had;
  for (int r = 0; r < c.rings.size(); ++r) {
    const GVector<uint16_t>& ring = c.rings[r];
    int aromatic = 0;
    for (int k = 0; k < ring.size(); ++k)
      if (ring[k] < c.nAtoms() && (c.atom(ring[k]).flags & AT_AROMATIC)) ++aromatic;
    if (aromatic < 3) continue;
    for (int k = 0; k < ring.size(); ++k)
      if (ring[k] < c.nAtoms()) c.atom(ring[k]).flags |= AT_AROMATIC | AT_SMILES_AROMATIC;
    GVector<S_BO*> bonds = c.ringBonds(r);
    for (int k = 0; k < bonds.size(); ++k) bonds[k]->type = BT_AROMATIC;
  }
}

}  // namespace attachpoints_cpp

int ChemicalData::get_apo(int deflt) const {
  for (int i = 0; i < nAtoms(); ++i)
    if (atom(i).flags & AT_APO) return i;
  return deflt;
}

GVector<int> ChemicalData::get_apos() const {
  std::vector<int> found;
  for (int i = 0; i < nAtoms(); ++i)
    if (atom(i).flags & AT_APO) found.push_back(i);
  std::sort(found.begin(), found.end(), [this](int a, int b) {
    if (atom(a).apoMark != atom(b).apoMark) return atom(a).apoMark < atom(b).apoMark;
    return a < b;
  });
  GVector<int> out;
  for (int i : found) out.append(i);
  return out;
}

void ChemicalData::setDefaultAPO() {
  if (nAtoms() == 0 || get_apo(-1) >= 0) return;
  int pick = 0;
  for (int i = 0; i < nAtoms(); ++i)
    if (atom(i).nNbr - atom(i).nHNbr == 1) {
      pick = i;
      break;
    }
  atom(pick).flags |= AT_APO;
}

int ChemicalData::findAPO(unsigned mask, NumVector<int>* inner, NumVector<int>* outer) const {
  if (inner) inner->clear();
  if (outer) outer->clear();
  for (int i = 0; i < nAtoms(); ++i) {
    const S_KIV_AT& a = atom(i);
    if ((a.flags & mask) != mask || !a.nbr) continue;
    for (int k = 0; k < a.nNbr && a.nbr[k]; ++k) {
      const S_KIV_AT* nb = a.nbr[k];
      if ((nb->flags & mask) == mask) continue;
      if (inner) inner->append(i);
      if (outer) outer->append(atomIndex(nb));
    }
  }
  attachpoints_cpp::sortUnique(inner);
  attachpoints_cpp::sortUnique(outer);
  return inner ? inner->size() : 0;
}

void ChemicalData::findAPOByBond(unsigned mask, NumVector<int>& out) const {
  out.clear();
  for (int k = 0; k < nBonds(); ++k) {
    const S_BO& b = bond(k);
    if (b.flags & mask) continue;
    if (b.atomA < nAtoms() && (atom(b.atomA).flags & mask)) out.append(b.atomA);
    if (b.atomB < nAtoms() && (atom(b.atomB).flags & mask)) out.append(b.atomB);
  }
}

void ChemicalData::attachChemical(int n, const int* selfAtoms, const int* otherAtoms,
                                  ChemicalData* other, bool layout, bool perceive,
                                  bool keepElement) {
  using namespace attachpoints_cpp;
  if (!other) return;
  // Joining a chemical to itself reads a copy: the atoms appended would
  // otherwise be read again as atoms of the other.
  std::unique_ptr<ChemicalData> selfCopy;
  if (other == this) {
    selfCopy.reset(new ChemicalData(*this));
    other = selfCopy.get();
  }
  if (n < 0 || !selfAtoms || !otherAtoms) n = 0;
  int nSelf = nAtoms(), nOther = other->nAtoms();
  for (int i = 0; i < nOther; ++i) other->atom(i).flags &= ~AT_VISITED;
  for (int i = 0; i < nSelf; ++i) atom(i).flags &= ~AT_ATTACHED;
  // The other's atom i lands at map[i] in this chemical. The map is kept
  // here, not in the other's atoms, which may be a substituent shared by
  // many products.
  std::vector<int> map(size_t(nOther), -1);
  auto valid = [&](int i) {
    return selfAtoms[i] >= 0 && selfAtoms[i] < nSelf && otherAtoms[i] >= 0 &&
           otherAtoms[i] < nOther;
  };
  bool aromaticJoin = n >= 2 && valid(0) &&
                      ((atom(selfAtoms[0]).flags & AT_AROMATIC) ||
                       (other->atom(otherAtoms[0]).flags & AT_AROMATIC));
  // A query list of an atom taken over is taken over with it.
  auto takeList = [&](S_KIV_AT& a, int at) {
    if (!a.alsIndex) return;
    int k = a.alsIndex - 1;
    a.alsIndex = 0;
    if (!other->atomLists || k >= other->atomLists->count) return;
    S_ALS l = (*other->atomLists)[k];
    l.atom = uint16_t(at + 1);
    addALS(l);
    a.alsIndex = uint16_t(atomLists->count);
  };
  for (int i = 0; i < n; ++i) {
    if (!valid(i)) continue;
    S_KIV_AT& s = atom(selfAtoms[i]);
    S_KIV_AT& o = other->atom(otherAtoms[i]);
    int element = s.element();
    uint32_t oldFlags = s.flags;
    float x = s.x, y = s.y;
    if (isRAtom(s) && s.nNbr == 1 && s.nbr && s.nbr[0]) s.nbr[0]->flags |= AT_R_NEIGHBOUR;
    // A real atom of the other replaces an R atom or an atom of this
    // chemical; an R atom of the other merges into a real atom unchanged.
    if (!isRAtom(o) || isRAtom(s)) {
      s.copyFrom(o);
      takeList(s, selfAtoms[i]);
    }
    o.flags |= AT_VISITED;
    map[size_t(otherAtoms[i])] = selfAtoms[i];
    if (!(oldFlags & AT_APO)) s.flags &= ~AT_APO;
    if (keepElement && !isRLabel(element)) s.common.element = int16_t(element);
    s.attachMark = 1;
    s.x = x;
    s.y = y;
    s.common.rgroupNum = 0;
    s.common.noH = 0;
    s.apoMark = 0;
    s.flags |= AT_ATTACHED;
    if (oldFlags & AT_RPOINT) s.flags |= AT_RPOINT;
  }
  for (int i = 0; i < nOther; ++i) {
    if (other->atom(i).flags & AT_VISITED) continue;
    S_KIV_AT* a = addAtom(other->atom(i));
    a->flags |= AT_ATTACHED;
    map[size_t(i)] = nAtoms() - 1;
    takeList(*a, nAtoms() - 1);
  }
  auto mapped = [&](int i) { return i >= 0 && i < nOther ? map[size_t(i)] : -1; };
  for (int k = 0; k < other->nBonds(); ++k) {
    S_BO b = other->bond(k);
    int a = mapped(b.atomA), e = mapped(b.atomB);
    if (a < 0 || e < 0 || a == e || bonded(*this, a, e)) continue;
    b.atomA = uint16_t(a);
    b.atomB = uint16_t(e);
    if (b.flags & (BO_CT_CIS | BO_CT_TRANS)) {
      b.ctAt1 = int16_t(mapped(b.ctAt1));
      b.ctAt2 = int16_t(mapped(b.ctAt2));
    }
    if (!bonds) bonds = new FastArray<S_BO>(0);
    bonds->append(b);
  }
  if (aromaticJoin) {
    aromatiseFusedRings(*this);
    nFrags = 0;
    processChemical_new(false);
  } else {
    nFrags = 0;
    if (perceive)
      processChemical_new(false);
    else
      calcConnectivity(0);
  }
  if (layout && n == 1) nice_form(32, nullptr);
}
