// Tetrahedral stereocentres: which atoms can be centres, their R, S or
// undefined labels from 3D coordinates, from 2D wedges and hashes or from
// the at-signs of SMILES text, the parity in atom index order, the meso
// test, and the neighbour chosen to carry a wedge.
//
// Every decision is the sign of one signed volume of four points taken in
// rank order (chem/model/cipranks.h); a centre with three neighbours takes
// itself as the fourth point. Without 3D coordinates, wedges and the chosen
// up atom lift atoms out of the plane for the time of one volume.
#include <algorithm>  // for std::stable_sort
#include <cmath>

#include "chem/model/cipranks.h"

namespace chirality_cpp {

const uint32_t kLabels = AT_CHIR_S | AT_CHIR_R;
// Below this volume magnitude a 3D centre counts as flat.
const double kFlat3D = 0.01;
// Temporary heights of wedged atoms and of the SMILES up atom.
const float kWedgeZ = 0.3f;
const float kUpZ = 0.1f;
const double kPi = 3.14159265358979323846;

bool isRGroup(const S_KIV_AT& a) {
  return (a.element() >= EL_R1 && a.element() <= EL_R19) || a.common.rgroupNum != 0;
}

// Exactly one of the two label bits.
bool defined(const S_KIV_AT& a) {
  uint32_t l = a.flags & kLabels;
  return l == AT_CHIR_S || l == AT_CHIR_R;
}

void setLabel(S_KIV_AT& a, double v) {
  a.flags &= ~kLabels;
  a.flags |= v < 0 ? AT_CHIR_S : v > 0 ? AT_CHIR_R : kLabels;
}

// Stable sorts of templates by rank (highest first) or by seq.
void sortByRank(S_CHI_NEI* t, int n) {
  std::stable_sort(t, t + n, [](const S_CHI_NEI& a, const S_CHI_NEI& b) {
    return cmp_nei_CIP(&a, &b) < 0;
  });
}
void sortBySeq(S_CHI_NEI* t, int n) {
  std::stable_sort(t, t + n, [](const S_CHI_NEI& a, const S_CHI_NEI& b) {
    return cmp_nei_tmp(&a, &b) < 0;
  });
}

// The parity from the neighbours in atom index order (the centre, when it
// is the fourth template, stays last); it consumes the SMILES mark.
void storeParity(ChemicalData& c, S_KIV_AT& a, S_CHI_NEI* t, int nNeighbours, bool flat3D) {
  for (int k = 0; k < nNeighbours; ++k) t[k].atom->seq = uint16_t(c.atomIndex(t[k].atom));
  sortBySeq(t, nNeighbours);
  double v = signed_volume(t);
  if (v == 0 || (flat3D && std::fabs(v) < kFlat3D)) a.parity = AP_EITHER;
  else a.parity = v < 0 ? AP_ODD : AP_EVEN;
  a.smilesChirality = 0;
}

}  // namespace chirality_cpp

void vec_product(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

double signed_volume(const S_CHI_NEI* t) {
  double u[3], v[3], w[3], x[3];
  S_PRI_AT::mkvector(t[0].atom, t[1].atom, u);
  S_PRI_AT::mkvector(t[0].atom, t[2].atom, v);
  S_PRI_AT::mkvector(t[0].atom, t[3].atom, w);
  vec_product(u, v, x);
  return x[0] * w[0] + x[1] * w[1] + x[2] * w[2];
}

S_KIV_AT* find_up_atom(int n, S_CHI_NEI* t) {
  if (n <= 0 || !t) return nullptr;
  for (int pass = 0; pass < 4; ++pass)
    for (int k = n - 1; k >= 0; --k) {
      const S_CHI_NEI& x = t[k];
      const S_KIV_AT& a = *x.atom;
      bool chain = x.ringBond == 0;
      bool match = pass == 0   ? chain && a.nNbr == 1 && !(a.flags & AT_APO)
                   : pass == 1 ? chain && a.nNbr == 1
                   : pass == 2 ? chain
                               : a.parity == 0 && a.smilesChirality == 0;
      if (match) return x.atom;
    }
  return t[n - 1].atom;
}

bool ChemicalData::maybeChiral(const S_KIV_AT* a) const {
  int n = a->nNbr;
  if (n != 3 && n != 4) return false;
  if (a->H(false) + n < 4 || a->H(true) > 1 || a->hyb != 3) return false;
  if (a->flags & AT_STEREO_GIVEN) return true;
  for (int i = 0; i < n; ++i)
    for (int k = i + 1; k < n; ++k)
      if (a->nbr[i]->cipRank == a->nbr[k]->cipRank) return false;
  return true;
}

int ChemicalData::autoAssignChirality(Array<int>* centres, Array<int>* undefined, unsigned mask,
                                      unsigned selection) {
  if (nAtoms() == 0 || nBonds() == 0) return 0;
  assignCIP(CIP_AROMATIC_HALF, nullptr, mask);
  return labelRankedCentres(centres, undefined, mask, selection);
}

int ChemicalData::labelRankedCentres(Array<int>* centres, Array<int>* undefined, unsigned mask, unsigned selection) {
  using namespace chirality_cpp;
  int n = nAtoms();
  if (n == 0 || nBonds() == 0) return 0;
  for (int k = 0; k < nBonds(); ++k) {
    const S_BO& b = bond(k);
    if (b.stereo == BS_WEDGE || b.stereo == BS_HASH) atom(b.atomA).flags |= AT_STEREO_GIVEN;
  }
  bool is3D = dim() == 3;
  GVector<int> open;  // undefined centres
  int nDefined = 0, nUndefined = 0;
  for (int i = 0; i < n; ++i) {
    S_KIV_AT& a = atom(i);
    if (selection && !(a.flags & selection)) continue;
    a.flags &= ~kLabels;
    a.parity = 0;
    if (mask && !(a.flags & mask)) continue;
    bool plain = true;
    for (int k = 0; k < a.nNbr && plain; ++k)
      plain = a.nbrType(k) == BT_SINGLE && !isRGroup(*a.nbr[k]);
    if (!plain || !maybeChiral(&a)) continue;
    S_CHI_NEI t[CIP_MAX_NEIGHBOURS];
    int m = mk_nei_list(&a, t, mask);
    if (m < 3) continue;
    bool tied = false;
    if (a.flags & AT_STEREO_GIVEN)
      for (int k = 0; k + 1 < m; ++k) tied = tied || t[k].atom->cipRank == t[k + 1].atom->cipRank;
    if (centres) centres->append(i);
    if (m == 3) t[3] = S_CHI_NEI{&a, 0, 0, 0};
    if (!is3D)
      for (int k = 0; k < 4; ++k)
        t[k].atom->z = t[k].wedge == 1 ? kWedgeZ : t[k].wedge == 6 ? -kWedgeZ : 0.f;
    if (!tied) {
      double v = signed_volume(t);
      if (is3D && std::fabs(v) < kFlat3D) a.flags |= kLabels;
      else setLabel(a, v);
    }
    storeParity(*this, a, t, m, is3D);
    if (!is3D)
      for (int k = 0; k < 4; ++k) t[k].atom->z = 0;
    if ((a.flags & kLabels) == kLabels) {
      open.append(i);
      ++nUndefined;
    } else {
      ++nDefined;
    }
  }
  // A centre in two or more rings whose rings, but one, all pass through
  // an equal-ranked undefined centre is no centre (the bridgeheads of a
  // bicyclic system): both lose their labels.
  for (int p = 0; p < open.size(); ++p) {
    S_KIV_AT& A = atom(open[p]);
    if ((A.flags & kLabels) != kLabels || A.ringSize(0) == 0 || A.ringSize(1) == 0) continue;
    KivBitSet ra;
    at_ringmember(open[p], ra);
    int inA = ra.weight();
    for (int q = 0; q < open.size(); ++q) {
      S_KIV_AT& B = atom(open[q]);
      if (q == p || B.cipRank != A.cipRank || (B.flags & kLabels) != kLabels) continue;
      KivBitSet rb;
      at_ringmember(open[q], rb);
      if (inA - 1 != (ra & rb).weight()) continue;
      A.flags &= ~kLabels;
      B.flags &= ~kLabels;
      --nUndefined;
      break;
    }
  }
  if (undefined)
    for (int i = 0; i < n; ++i)
      if ((atom(i).flags & kLabels) == kLabels) undefined->append(i);
  flags &= ~(CH_CHIRAL | CH_RACEMIC);
  if (nDefined + nUndefined == 0) return 0;
  for (int k = 0; k < nBonds(); ++k) {
    S_BO& b = bond(k);
    if ((atom(b.atomB).flags & kLabels) && !(atom(b.atomA).flags & kLabels))
      std::swap(b.atomA, b.atomB);
  }
  if (nDefined > 0) {
    if (!isMesoForm()) flags |= CH_CHIRAL;
  } else if (nUndefined > 0) {
    flags |= CH_RACEMIC;
  }
  return nDefined + nUndefined;
}

int ChemicalData::clearChirality() {
  for (int k = 0; k < nBonds(); ++k) bond(k).stereo = BS_NONE;
  calcConnectivity(0);
  return autoAssignChirality(nullptr, nullptr, 0, 0);
}

void ChemicalData::setOrderFromSmiles(S_KIV_AT* centre) {
  int ci = atomIndex(centre);
  centre->seq = uint16_t(ci);
  for (int k = 0; k < centre->nNbr; ++k) centre->nbr[k]->seq = 0;
  int used = 0;
  for (int k = 0; k < nBonds(); ++k) {
    const S_BO& b = bond(k);
    if (b.atomA == b.atomB) continue;
    if (b.rcOrderB && b.atomA == ci) {
      atom(b.atomB).seq = uint16_t(ci + b.rcOrderA);
      used = std::max(used, int(b.rcOrderA));
    } else if (b.rcOrderA && b.atomB == ci) {
      atom(b.atomA).seq = uint16_t(ci + b.rcOrderB);
      used = std::max(used, int(b.rcOrderB));
    }
  }
  for (int k = 0; k < centre->nNbr; ++k) {
    S_KIV_AT* nb = centre->nbr[k];
    if (nb->seq != 0) continue;
    int idx = atomIndex(nb);
    nb->seq = uint16_t(idx > ci ? idx + used + 1 : idx);
  }
}

void ChemicalData::smilesChirality2PriorityChirality() {
  using namespace chirality_cpp;
  int n = nAtoms();
  bool given = (flags & CH_SMILES_COORDS) != 0;
  if (!given) {
    if (dim() != 0) return;
    setDim(0, true);
  }
  bool is3D = dim() == 3;
  const float len = S_BO::defBondLength_;
  for (int i = 0; i < n; ++i) {
    S_KIV_AT& a = atom(i);
    a.flags &= ~AT_STEREO_GIVEN;
    bool candidate = maybeChiral(&a);
    if (candidate) a.flags |= kLabels;
    if (!a.smilesChirality) continue;
    S_CHI_NEI t[CIP_MAX_NEIGHBOURS];
    int m = mk_nei_list(&a, t, 0);
    if (!candidate)
      std::stable_sort(t, t + m, [](const S_CHI_NEI& x, const S_CHI_NEI& y) { return x.atom < y.atom; });
    if (!given) {
      a.x = a.y = a.z = 0;
      for (int k = 0; k < m; ++k) {
        double angle = k * 2 * kPi / m;
        t[k].atom->x = float(len * std::cos(angle));
        t[k].atom->y = float(len * std::sin(angle));
        t[k].atom->z = 0;
      }
    }
    S_KIV_AT* up = find_up_atom(m, t);
    setOrderFromSmiles(&a);
    if (m != 3 && m != 4) continue;
    if (m == 3) t[3] = S_CHI_NEI{&a, 0, 0, 0};
    sortBySeq(t, 4);
    if (!is3D) {
      up->z = kUpZ;
      double v = signed_volume(t);
      int order = v < 0 ? 1 : v > 0 ? 2 : 3;
      if (order != a.smilesChirality) up->z = -kUpZ;
    }
    // The same points in rank order give the label.
    m = mk_nei_list(&a, t, 0);
    if (m == 3) t[3] = S_CHI_NEI{&a, 0, 0, 0};
    if (candidate) setLabel(a, signed_volume(t));
    else a.flags |= AT_STEREO_GIVEN;
    storeParity(*this, a, t, m, false);
    if (!is3D) up->z = 0;
  }
  if (!given) setDim(0, true);
  flags &= ~(CH_CHIRAL | CH_RACEMIC);
  bool anyDefined = false, anyLabel = false;
  for (int i = 0; i < n; ++i) {
    anyDefined = anyDefined || defined(atom(i));
    anyLabel = anyLabel || (atom(i).flags & kLabels);
  }
  if (anyDefined) {
    if (!isMesoForm()) flags |= CH_CHIRAL;
  } else if (anyLabel) {
    flags |= CH_RACEMIC;
  }
}

bool ChemicalData::isMesoForm() const {
  using namespace chirality_cpp;
  if (flags & CH_CHIRAL) return false;
  if (!atoms) return true;
  int n = nAtoms(), count = 0;
  for (int i = 0; i < n; ++i) count += defined(atom(i));
  if (count % 2) return false;
  for (int i = 0; i < n; ++i) {
    const S_KIV_AT& a = atom(i);
    if (!defined(a)) continue;
    bool partner = false;
    for (int k = 0; k < n && !partner; ++k) {
      const S_KIV_AT& b = atom(k);
      partner = defined(b) && b.cipRank == a.cipRank && (b.flags & kLabels) != (a.flags & kLabels);
    }
    if (!partner) return false;
  }
  return true;
}
