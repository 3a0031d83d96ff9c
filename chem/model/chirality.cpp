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
#include <vector>

#include "chem/model/cipranks.h"

namespace chirality_cpp {

const uint32_t kLabels = AT_CHIR_S | AT_CHIR_R;
// Below this volume magnitude a 3D centre counts as flat.
const double kFlat3D = 0.01;
// Temporary heights of wedged atoms and of the SMILES up atom.
const float kWedgeZ = 0.3f;
const float kUpZ = 0.1f;
const double kPi = 3.14159265358979323846;

// Elements whose three- or four-connected atoms keep their shape.
const int kP = 15, kAs = 33, kSe = 34;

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

// Two neighbours of one chalcogen element bonded to nothing else (the
// oxygens of P(=O)[O-] or S(=O)OH): a charge or a hydrogen moves between
// them, so they are one group, whatever bonds were drawn.
bool sharedTerminals(const S_KIV_AT& a) {
  for (int i = 0; i < a.nNbr; ++i)
    for (int k = i + 1; k < a.nNbr; ++k) {
      const S_KIV_AT& x = *a.nbr[i];
      const S_KIV_AT& y = *a.nbr[k];
      const int e = x.element();
      if (e != y.element() || (e != EL_O && e != EL_S && e != kSe)) continue;
      if (int(x.nNbr) - int(x.nHNbr) == 1 && int(y.nNbr) - int(y.nHNbr) == 1) return true;
    }
  return false;
}

// A centre of phosphorus, arsenic, sulfur or selenium without hydrogen:
// its lone pair or the bond to its oxygen keeps the shape, whatever the
// hybridisation and the double bonds say.
bool heteroCentre(const S_KIV_AT* a) {
  const int e = a->element(), n = a->nNbr;
  if (a->H(true) > 0 || sharedTerminals(*a)) return false;
  // Phosphines, arsines and their four-connected oxides, esters and amides.
  if (e == kP || e == kAs) return n == 3 || n == 4;
  if (e != EL_S && e != kSe) return false;
  // Sulfoxides and their kin (one double bond), sulfonium ions.
  if (n != 3) return false;
  int doubles = 0;
  for (int k = 0; k < n; ++k) doubles += a->nbrType(k) == BT_DOUBLE;
  return doubles == 1 || (doubles == 0 && a->common.charge == 12);
}

// The shape of a possible centre, whatever the ranks of its neighbours.
bool centreShape(const S_KIV_AT* a) {
  const int n = a->nNbr;
  if (n != 3 && n != 4) return false;
  return heteroCentre(a) || (a->H(false) + n >= 4 && a->H(true) <= 1 && a->hyb == 3);
}

int heavyDegree(const S_KIV_AT& a) { return int(a.nNbr) - int(a.nHNbr); }

// What the ties among a centre's neighbours leave of it in 3D, where the
// coordinates hold a configuration the ranks cannot name.
enum TieKind : char {
  TK_NONE = 0,
  // Tied only by the ranks: one of each pair has more heavy neighbours (the
  // terminal oxygen of a P=O against a bridging one, whose far side counts
  // for a double bond's second entry).
  TK_RANKS,
  // One pair of ring neighbours alike (a ring atom of cis- or
  // trans-1,4-dimethylcyclohexane, a ring fusion, a bridgehead): a centre
  // when another such atom shares a ring with it.
  TK_RING,
  // Only pairs of ring neighbours alike, more than one (a spiro atom): no
  // centre itself, the partner of one.
  TK_PARTNER,
};

TieKind tieKind(const S_KIV_AT& a, unsigned mask) {
  int pairs = 0, unequal = 0, ring = 0;
  for (int i = 0; i < a.nNbr; ++i)
    for (int k = i + 1; k < a.nNbr; ++k) {
      const S_KIV_AT& x = *a.nbr[i];
      const S_KIV_AT& y = *a.nbr[k];
      if (x.cipRank != y.cipRank || (mask && (!(x.flags & mask) || !(y.flags & mask)))) continue;
      ++pairs;
      if (heavyDegree(x) != heavyDegree(y)) ++unequal;
      else if ((a.nbrFlags(i) & 8) && (a.nbrFlags(k) & 8)) ++ring;
    }
  if (pairs == 0) return TK_NONE;
  const int real = pairs - unequal;
  if (real == 0) return TK_RANKS;
  if (real != ring) return TK_NONE;
  return real == 1 ? TK_RING : TK_PARTNER;
}

// The atoms of a 3D chemical that are centres though their neighbours'
// ranks tie (they get a parity, no label); empty when none is.
std::vector<char> tiedCentres(const ChemicalData& c, unsigned mask, unsigned selection) {
  const int n = c.nAtoms();
  std::vector<char> kind(size_t(n), TK_NONE);
  bool any = false;
  for (int i = 0; i < n; ++i) {
    const S_KIV_AT& a = c.atom(i);
    if ((selection && !(a.flags & selection)) || (mask && !(a.flags & mask)) || !centreShape(&a)) continue;
    kind[size_t(i)] = tieKind(a, mask);
    any = any || kind[size_t(i)] != TK_NONE;
  }
  if (!any) return {};
  std::vector<KivBitSet> rings(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    if (kind[size_t(i)] == TK_RING || kind[size_t(i)] == TK_PARTNER) c.at_ringmember(i, rings[size_t(i)]);
  std::vector<char> out(size_t(n), 0);
  for (int i = 0; i < n; ++i) {
    if (kind[size_t(i)] == TK_RANKS) out[size_t(i)] = 1;
    if (kind[size_t(i)] != TK_RING) continue;
    for (int k = 0; k < n && !out[size_t(i)]; ++k)
      if (k != i && (kind[size_t(k)] == TK_RING || kind[size_t(k)] == TK_PARTNER) &&
          (rings[size_t(i)] & rings[size_t(k)]).weight() > 0)
        out[size_t(i)] = 1;
  }
  return out;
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
  if (!chirality_cpp::centreShape(a)) return false;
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
  const std::vector<char> byGeometry = is3D ? tiedCentres(*this, mask, selection) : std::vector<char>();
  GVector<int> open;  // undefined centres
  int nDefined = 0, nUndefined = 0;
  for (int i = 0; i < n; ++i) {
    S_KIV_AT& a = atom(i);
    if (selection && !(a.flags & selection)) continue;
    a.flags &= ~kLabels;
    a.parity = 0;
    if (mask && !(a.flags & mask)) continue;
    // The double bonds of a sulfoxide or a phosphine oxide leave its shape.
    const bool hetero = heteroCentre(&a);
    bool plain = true;
    for (int k = 0; k < a.nNbr && plain; ++k)
      plain = (hetero || a.nbrType(k) == BT_SINGLE) && !isRGroup(*a.nbr[k]);
    const bool geometric = !byGeometry.empty() && byGeometry[size_t(i)];
    if (!plain || !(geometric || maybeChiral(&a))) continue;
    S_CHI_NEI t[CIP_MAX_NEIGHBOURS];
    int m = mk_nei_list(&a, t, mask);
    if (m < 3) continue;
    bool tied = geometric;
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
    // A flat centre of tied neighbours holds no configuration at all.
    if (geometric && a.parity == AP_EITHER) {
      a.parity = AP_NONE;
      continue;
    }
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
