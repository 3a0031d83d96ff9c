// Explicit hydrogens: the direction an atom's hydrogens point, adding them
// as atoms (placed by standard bond lengths and angles, or at the origin),
// removing them again into implicit or query counts while keeping those a
// labelled stereocentre needs, and the key SMILES that ignores salts and
// explicit hydrogens.
#include <cmath>

#include "chem/model/chemdata.h"

namespace hydrogens_cpp {

const double kPi = 3.14159265358979323846;

struct V3 {
  double x = 0, y = 0, z = 0;
};

V3 sub(const S_KIV_AT& to, const S_KIV_AT& from) {
  return V3{double(to.x) - from.x, double(to.y) - from.y, double(to.z) - from.z};
}
V3 cross(const V3& a, const V3& b) {
  return V3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double len2(const V3& a) { return a.x * a.x + a.y * a.y + a.z * a.z; }
V3 scaled(const V3& a, double s) { return V3{a.x * s, a.y * s, a.z * s}; }
V3 unit(const V3& a) {
  double l = std::sqrt(len2(a));
  return l > 0 ? scaled(a, 1 / l) : a;
}
// A vector perpendicular to a.
V3 perpendicular(const V3& a) {
  return std::fabs(a.x) > std::fabs(a.y) ? V3{-a.z, 0, a.x} : V3{0, -a.z, a.y};
}
// The unit vector perpendicular to u used by the trigonal and cone
// placements; (1, y, z) when it degenerates.
V3 sideVector(const V3& u) {
  V3 k{u.z * u.z - u.x * u.y, u.x * u.x + u.y * u.z, -u.y * u.y - u.x * u.z};
  if (len2(k) <= 0.0001) k.x = 1;
  else k = unit(k);
  return k;
}

double bondLength(int element) {
  return element == EL_C ? 1.09 : element == EL_S ? 1.34 : 1.0;
}

// Elements that always stay: the organic and main-group non-metals and the
// noble gases.
bool alwaysKept(int e) {
  return e == 2 || (e >= 5 && e <= 10) || (e >= 14 && e <= 18) || (e >= 32 && e <= 36) ||
         (e >= 51 && e <= 54) || (e >= 84 && e <= 86);
}

// Exactly one of the chirality labels S and R.
bool oneLabel(const S_KIV_AT& a) {
  return bool(a.flags & AT_CHIR_S) != bool(a.flags & AT_CHIR_R);
}

// Neighbours of a outside rings: its neighbours minus its ring-bond slots.
int chainNeighbours(const S_KIV_AT& a) {
  int ring = 0;
  for (int k = 0; k < a.nNbr && k < 8; ++k)
    if ((a.nbrBondFlags >> (4 * k)) & 8u) ++ring;
  return a.nNbr - ring;
}

// One more hydrogen recorded as a count on a: hStored (count plus 1) and
// the query lower bound.
void countOn(S_KIV_AT& a) {
  if (a.hStored < 15) a.hStored = uint8_t(a.hStored == 0 ? 2 : a.hStored + 1);
  a.common.hAtLeast = 1;
}

// Whether hydrogen h stays; a removed hydrogen on one neighbour without
// flags of its own is counted on that neighbour.
bool keepHydrogen(S_KIV_AT& h, bool dropStereo) {
  if (h.ringSizes != 0) return true;
  S_KIV_AT* n = (h.nNbr == 1 && h.nbr) ? h.nbr[0] : nullptr;
  if (n && !dropStereo && oneLabel(*n) && chainNeighbours(*n) == 1) return true;
  if (n && h.flags == 0) countOn(*n);
  return false;
}

bool anyLabel(const ChemicalData& c, bool exactlyOne) {
  for (int i = 0; i < c.nAtoms(); ++i) {
    const S_KIV_AT& a = c.atom(i);
    if (exactlyOne ? oneLabel(a) : (a.flags & (AT_CHIR_S | AT_CHIR_R)) != 0) return true;
  }
  return false;
}

// The positions of n hydrogens on a (its neighbour list as it is now).
GVector<V3> placeHydrogens(const S_KIV_AT& a, int n) {
  double L = bondLength(a.element());
  int entries = a.nbr ? a.nNbr : 0;
  V3 d, first, second;
  int c = 0;
  for (int k = 0; k < entries && a.nbr[k]; ++k) {
    V3 v = sub(*a.nbr[k], a);
    if (len2(v) == 0) continue;
    if (c == 0) first = v;
    else if (c == 1) second = v;
    V3 w = unit(v);
    d = V3{d.x + w.x, d.y + w.y, d.z + w.z};
    ++c;
  }
  if (c == 0) d = V3{1, 0, 0};
  if (len2(d) <= 0.09) {
    // The neighbours cancel out: a direction across them instead.
    if (c == 1 || (c == 2 && len2(cross(first, second)) <= 0.0001)) d = perpendicular(first);
    else d = cross(first, second);
  }
  V3 u = unit(d);
  V3 o{a.x, a.y, a.z};
  GVector<V3> out;
  auto put = [&](const V3& off) { out.append(V3{o.x + off.x, o.y + off.y, o.z + off.z}); };
  if (n == 1) {
    if (c == 1) {
      int e = a.element();
      double ca = e == EL_S ? 0.1045 : e == EL_O ? 0.3333 : e == EL_C ? 1 : 0.5;
      double cb = e == EL_S ? 0.9945 : e == EL_O ? 0.9428 : e == EL_C ? 0 : 0.866;
      V3 p = unit(perpendicular(u));
      put(V3{-ca * L * u.x - cb * L * p.x, -ca * L * u.y - cb * L * p.y,
             -ca * L * u.z - cb * L * p.z});
    } else {
      put(scaled(u, -L));
    }
  } else if (n == 2 && entries == 2) {
    // Tetrahedral: one on each side of the neighbours' plane.
    V3 p = cross(sub(*a.nbr[0], a), sub(*a.nbr[1], a));
    if (len2(p) <= 0.0001) p.x = 1;
    else p = unit(p);
    for (int s = 1; s >= -1; s -= 2)
      put(V3{-0.57735 * L * u.x + s * 0.8165 * L * p.x, -0.57735 * L * u.y + s * 0.8165 * L * p.y,
             -0.57735 * L * u.z + s * 0.8165 * L * p.z});
  } else if (n == 2 && entries == 1) {
    // Trigonal: 120 degrees from the neighbour and from each other.
    V3 k = sideVector(u);
    for (int s = 1; s >= -1; s -= 2)
      put(V3{-0.5 * L * u.x + s * 0.866 * L * k.x, -0.5 * L * u.y + s * 0.866 * L * k.y,
             -0.5 * L * u.z + s * 0.866 * L * k.z});
  } else {
    // A cone at 109.5 degrees from u, the hydrogens evenly round it.
    V3 k = scaled(sideVector(u), 0.9428 * L);
    V3 j = cross(k, u);
    if (len2(j) <= 0.0001) j.x = 1;
    else j = scaled(unit(j), 0.9428 * L);
    for (int i = 0; i < n; ++i) {
      double s = std::sin(2 * kPi * i / n), co = std::cos(2 * kPi * i / n);
      put(V3{-L / 3 * u.x - k.x * s - j.x * co, -L / 3 * u.y - k.y * s - j.y * co,
             -L / 3 * u.z - k.z * s - j.z * co});
    }
  }
  return out;
}

// n hydrogens of a recorded count (hStored) now stand as atoms: they must
// not be counted twice.
void standAsAtoms(S_KIV_AT& a, int n) {
  if (a.hStored > 0) a.hStored = uint8_t(a.hStored > n ? a.hStored - n : 0);
}

// Adds one hydrogen at p bonded from atom heavy; frag is the new atom's.
void addHydrogen(ChemicalData& c, int heavy, const V3& p, int16_t frag) {
  S_KIV_AT h;
  h.common.element = EL_H;
  h.x = float(p.x);
  h.y = float(p.y);
  h.z = float(p.z);
  int index = c.nAtoms();
  c.addAtom(h)->frag = frag;  // the copy into the array leaves frag out
  c.addBond(S_BO(heavy, index, BT_SINGLE));
}

}  // namespace hydrogens_cpp

WPoint S_KIV_AT::hVector() const {
  double s[3] = {0, 0, 0};
  for (int k = 0; nbr && k < nNbr && nbr[k]; ++k) {
    const S_KIV_AT& n = *nbr[k];
    if (n.element() == EL_H) continue;
    s[0] += double(n.x) - x;
    s[1] += double(n.y) - y;
    s[2] += double(n.z) - z;
  }
  double l = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
  if (l <= 2.220446049250313e-15) l = 1;
  return WPoint(float(-s[0] / l), float(-s[1] / l), float(-s[2] / l));
}

int ChemicalData::buildHydrogens(unsigned mask, bool onePerAtom) {
  using namespace hydrogens_cpp;
  int n = nAtoms();
  // Counts first: the added bonds do not change them before connectivity
  // is rebuilt, but reading them all up front keeps that independent.
  GVector<int> counts(n, 0);
  for (int i = 0; i < n; ++i) {
    const S_KIV_AT& a = atom(i);
    if (mask && !(a.flags & mask)) continue;
    int h = a.H(true) - a.nHNbr;
    counts.r(i) = onePerAtom && h > 1 ? 1 : h;
  }
  bool added = false;
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < counts[i]; ++k) addHydrogen(*this, i, V3(), atom(i).frag);
    if (counts[i] > 0) {
      standAsAtoms(atom(i), counts[i]);
      added = true;
    }
  }
  if (added) calcConnectivity(0);
  return 0;
}

int ChemicalData::makeHydrogens(S_KIV_AT* a, bool rebuild) {
  using namespace hydrogens_cpp;
  if (!a) return 0;
  int n = a->H(false);
  if (n <= 0) return 0;
  int index = atomIndex(a);
  // Positions before adding: a new atom may move the array and with it
  // every neighbour pointer until connectivity is rebuilt.
  GVector<V3> places = placeHydrogens(*a, n);
  standAsAtoms(*a, n);
  for (int k = 0; k < places.size(); ++k) addHydrogen(*this, index, places[k], 0);
  if (rebuild) calcConnectivity(0);
  return n;
}

int ChemicalData::makeHydrogens() {
  int n = nAtoms(), added = 0;
  for (int i = 0; i < n; ++i) added += makeHydrogens(&atom(i), true);
  processChemical_new(true);
  return added;
}

ChemicalData* ChemicalData::removeHydrogens(bool dropStereo, bool inPlace, bool dropMetals,
                                            int* removed) {
  using namespace hydrogens_cpp;
  int n = nAtoms();
  for (int i = 0; i < n; ++i) atom(i).flags &= ~AT_VISITED;
  GVector<char> keep(n, 1);
  bool any = false;
  for (int i = 0; i < n; ++i) {
    S_KIV_AT& a = atom(i);
    int e = a.element();
    bool stays = e == EL_H ? keepHydrogen(a, dropStereo) : (alwaysKept(e) || !dropMetals);
    keep.r(i) = stays;
    any |= !stays;
  }
  if (!any) return this;
  // Marked after judging, so that the mark does not count as a flag of a
  // hydrogen judged later.
  for (int i = 0; i < n; ++i)
    if (keep[i]) atom(i).flags |= AT_VISITED;
  Chemical kept = aselection(AT_VISITED, dropMetals, true, inPlace, 0);
  ChemicalData* out = kept.data();
  for (int i = 0; i < out->nAtoms(); ++i) out->atom(i).flags &= ~AT_VISITED;
  if (removed) *removed = n - out->nAtoms();
  out->autoAssignChiralBonds2D(false);
  if (inPlace) return this;
  ++out->refCount;  // the caller's reference, kept past the handle
  return out;
}

int ChemicalData::dtHydrogens(bool dropStereo) {
  bool labelled = hydrogens_cpp::anyLabel(*this, false);
  int removed = 0;
  removeHydrogens(dropStereo, true, false, &removed);
  if (labelled) autoAssignChiralBonds2D(false);
  return removed;
}

int ChemicalData::deleteHydrogensSimple() {
  int n = nAtoms(), deleted = 0;
  // Bit 8 keeps every atom that is no hydrogen.
  for (int i = 0; i < n; ++i) {
    S_KIV_AT& a = atom(i);
    if (a.element() == EL_H) {
      a.flags &= ~AT_VISITED;
      ++deleted;
    } else {
      a.flags |= AT_VISITED;
    }
  }
  if (deleted > 0) aselection(AT_VISITED, true, false, true, 0);
  for (int i = 0; i < nAtoms(); ++i) atom(i).flags &= ~AT_VISITED;
  if (hydrogens_cpp::anyLabel(*this, true)) return autoAssignChiralBonds2D(false);
  return deleted;
}

int ChemicalData::convertExp2ImpHyd() {
  using namespace hydrogens_cpp;
  int n = nAtoms();
  bool anyDropped = false;
  for (int i = 0; i < n; ++i) atom(i).flags &= ~AT_VISITED;
  for (int i = 0; i < n; ++i) {
    S_KIV_AT& a = atom(i);
    S_KIV_AT* nb = a.element() == EL_H && a.nNbr == 1 && a.nbr ? a.nbr[0] : nullptr;
    if (!nb || oneLabel(*nb) || nb->smilesChirality != 0) {
      a.flags |= AT_VISITED;
      continue;
    }
    // The neighbour's query count, stored plus 1.
    nb->common.hCount = uint8_t(nb->common.hCount == 0 ? 2 : nb->common.hCount + 1);
    nb->common.hAtLeast = 1;
    anyDropped = true;
  }
  if (anyDropped) aselection(AT_VISITED, false, false, true, 0);
  for (int i = 0; i < nAtoms(); ++i) atom(i).flags &= ~AT_VISITED;
  return anyDropped ? 1 : 0;
}

KivString Chemical::uniqueKeySmiles(unsigned flags) const {
  if (!data()) return KivString();
  Chemical copy = makeCopy();
  if (copy->nAtoms() > 0) {
    copy->removeSalts(GVector<Chemical>(), nullptr);
    copy->removeHydrogens(true, true, false, nullptr);
  }
  return copy->smiles(flags, -1);
}
