// Wedge and hash bonds that show the R and S labels of stereocentres in a
// 2D depiction: drawing them for every labelled centre (adding a hydrogen
// where a fused-ring centre has no free bond), one on request, the test
// for drawings whose wedges cannot fix a configuration, mirroring them,
// and clearing the texts of centres whose label changed between versions.
//
// Each decision lifts one candidate atom out of the plane and takes the
// signed volume of the centre's rank-ordered neighbours (chem/model/
// cipranks.h): its sign tells whether a wedge or a hash on that atom
// shows the wanted label.
#include <algorithm>  // for std::stable_sort
#include <climits>
#include <cmath>
#include <vector>

#include "chem/model/cipranks.h"
#include "chem/model/wedges.h"

namespace wedges_cpp {

const uint32_t kLabels = AT_CHIR_S | AT_CHIR_R;
// Heights of the candidate while the volume is taken.
const float kDrawZ = 0.2f;
const float kTestZ = 0.1f;
const double kFlat = 0.00001;

// 1 for S, 2 for R, 3 for both label bits, 0 for none.
int labelCode(const S_KIV_AT& a) {
  uint32_t l = a.flags & kLabels;
  return l == kLabels ? 3 : l == AT_CHIR_S ? 1 : l == AT_CHIR_R ? 2 : 0;
}

// In at least two rings.
bool fused(const S_KIV_AT& a) { return a.ringSize(0) != 0 && a.ringSize(1) != 0; }

// The volume of the templates with atom lifted to height z: 1 negative,
// 2 positive, 0 zero.
int liftedVolume(S_CHI_NEI* t, S_KIV_AT* lifted, float z, double* volume) {
  float old = lifted->z;
  lifted->z = z;
  double v = signed_volume(t);
  lifted->z = old;
  if (volume) *volume = v;
  return v < 0 ? 1 : v > 0 ? 2 : 0;
}

// The neighbour templates of a (highest rank first, the centre fourth for
// three neighbours) and the atom that should carry its wedge: the lowest
// ranked neighbour already wedged, else the usual up atom. Null when a has
// other than three or four neighbours.
S_KIV_AT* wedgeCarrier(S_KIV_AT* a, S_CHI_NEI* t) {
  int m = mk_nei_list(a, t, 0);
  if (m != 3 && m != 4) return nullptr;
  S_KIV_AT* carrier = nullptr;
  for (int k = m - 1; k >= 0 && !carrier; --k)
    if (t[k].wedge != 0) carrier = t[k].atom;
  if (!carrier) carrier = find_up_atom(m, t);
  if (m == 3) t[3] = S_CHI_NEI{a, 0, 0, 0};
  return carrier;
}

}  // namespace wedges_cpp

S_BO* ChemicalData::findBond(const S_KIV_AT* a, const S_KIV_AT* b, bool* reversed) {
  int ia = atomIndex(a), ib = atomIndex(b);
  for (int k = 0; k < nBonds(); ++k) {
    S_BO& bo = bond(k);
    if ((bo.atomA == ia && bo.atomB == ib) || (bo.atomA == ib && bo.atomB == ia)) {
      if (reversed) *reversed = bo.atomA == ib && ia != ib;
      return &bo;
    }
  }
  if (reversed) *reversed = false;
  return nullptr;
}

int ChemicalData::autoAssignChiralBonds2D(bool addHydrogens) {
  using namespace wedges_cpp;
  if (dim() != 2 || nAtoms() == 0 || nBonds() == 0) return 0;
  for (int k = 0; k < nBonds(); ++k) {
    S_BO& b = bond(k);
    const S_KIV_AT &x = atom(b.atomA), &y = atom(b.atomB);
    if ((x.flags & kLabels) || x.parity || (y.flags & kLabels) || y.parity) b.stereo = BS_NONE;
  }
  int n = nAtoms();
  if (addHydrogens) {
    // A fused-ring centre with three neighbours may have every bond taken
    // by the wedges of its ring neighbours: a hydrogen gives it a free one.
    for (int i = 0; i < n; ++i) {
      S_KIV_AT& a = atom(i);
      if (!(a.flags & kLabels) || a.nNbr != 3 || !fused(a)) continue;
      // A hydrogen count given in brackets loses the one that now stands
      // as an atom, or the centre would count two.
      if (a.hStored > 0) a.hStored = uint8_t(a.hStored - 1);
      S_KIV_AT h;
      h.common.element = EL_H;
      int index = nAtoms();
      addAtom(h);
      addBond(S_BO(i, index, BT_SINGLE));
    }
    if (nAtoms() > n) {
      calcConnectivity(0);
      nice_form(0, nullptr);
    }
  }
  for (int i = 0; i < nAtoms(); ++i) atom(i).flags &= ~AT_VISITED;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    S_KIV_AT* a = &atom(i);
    int code = labelCode(*a);
    bool fromParity = code == 0;
    if (fromParity) code = a->parity;
    if (code == 0) continue;
    S_CHI_NEI t[CIP_MAX_NEIGHBOURS];
    int m = mk_nei_list(a, t, 0);
    S_KIV_AT* carrier = find_up_atom(m, t);
    if (m == 3) t[3] = S_CHI_NEI{a, 0, 0, 0};
    else if (m != 4) continue;
    if (fromParity) {
      // The parity is that of the neighbours in atom index order.
      for (int k = 0; k < m; ++k) t[k].atom->seq = uint16_t(atomIndex(t[k].atom));
      std::stable_sort(t, t + m, [](const S_CHI_NEI& x, const S_CHI_NEI& y) {
        return cmp_nei_tmp(&x, &y) < 0;
      });
    }
    // A fused centre with four neighbours may take a wedge on each of
    // them, all consistent; any other centre one on its carrier.
    S_KIV_AT* candidates[4] = {carrier};
    int nCandidates = 1;
    if (m == 4 && fused(*a) && addHydrogens) {
      nCandidates = 0;
      for (int k = 0; k < 4; ++k)
        if (!(t[k].atom->flags & AT_VISITED)) candidates[nCandidates++] = t[k].atom;
    }
    for (int c = 0; c < nCandidates; ++c) {
      S_KIV_AT* cand = candidates[c];
      S_BO* b = findBond(a, cand, nullptr);
      if (!b) break;
      if (b->stereo != BS_NONE) {
        b = nullptr;
        for (int k = 0; k < 4 && !b; ++k) {
          S_BO* other = t[k].atom == a ? nullptr : findBond(a, t[k].atom, nullptr);
          if (other && other->stereo == BS_NONE) {
            b = other;
            cand = t[k].atom;
          }
        }
        if (!b) break;
      }
      int value = 0;
      if (code != 3) {
        int v = liftedVolume(t, cand, kDrawZ, nullptr);
        value = v == code ? BS_WEDGE : BS_HASH;
        cand->flags |= AT_VISITED;
      }
      int ia = atomIndex(a), ic = atomIndex(cand);
      if (b->atomB == ia && b->atomA == ic) std::swap(b->atomA, b->atomB);
      b->stereo = uint8_t(value);
      ++count;
    }
  }
  calcConnectivity(0);
  return count;
}

bool ChemicalData::setStereo(S_KIV_AT* a, int requested, int* bondIndex, int* stereo,
                             bool* swapped) {
  using namespace wedges_cpp;
  if (!a || dim() == 3) return false;
  int code = labelCode(*a);
  if (code == 0 || (requested == 0 && code == 3)) return false;
  S_CHI_NEI t[CIP_MAX_NEIGHBOURS];
  S_KIV_AT* carrier = wedgeCarrier(a, t);
  if (!carrier) return false;
  int wanted = requested != 0 ? requested : code;
  int v = liftedVolume(t, carrier, kTestZ, nullptr);
  if (v == 0) v = 3;
  bool reversed = false;
  S_BO* b = findBond(a, carrier, &reversed);
  if (!b) return false;
  if (reversed) std::swap(b->atomA, b->atomB);
  b->stereo = uint8_t(v == wanted ? BS_WEDGE : BS_HASH);
  int index = int(b - &bond(0));
  int value = b->stereo;
  calcConnectivity(0);
  if (bondIndex) *bondIndex = index;
  if (stereo) *stereo = value;
  if (swapped) *swapped = reversed;
  return true;
}

bool ChemicalData::hasBad2DChiralCenters(bool) {
  using namespace wedges_cpp;
  if (dim() != 2) return false;
  for (int i = 0; i < nAtoms(); ++i) {
    S_KIV_AT* a = &atom(i);
    if (!(a->flags & kLabels)) continue;
    S_CHI_NEI t[CIP_MAX_NEIGHBOURS];
    S_KIV_AT* carrier = wedgeCarrier(a, t);
    if (!carrier) continue;
    double v = 0;
    liftedVolume(t, carrier, kTestZ, &v);
    if (std::fabs(v) <= kFlat) return true;
  }
  return false;
}

void ChemicalData::invertStereoBonds() {
  for (int k = 0; k < nBonds(); ++k) {
    S_BO& b = bond(k);
    if (b.stereo == BS_WEDGE) b.stereo = BS_HASH;
    else if (b.stereo == BS_HASH) b.stereo = BS_WEDGE;
  }
}

void unfixChangedStereoCenters(ChemicalData* older, ChemicalData* newer) {
  using namespace wedges_cpp;
  if (!older || !newer) return;
  for (int i = 0; i < newer->nAtoms(); ++i) newer->atom(i).flags &= ~AT_MARK9;
  for (int i = 0; i < newer->nAtoms(); ++i) {
    S_KIV_AT* c = &newer->atom(i);
    if (c->text.isEmpty() || !(c->flags & kLabels)) continue;
    const S_KIV_AT* same = nullptr;
    for (int j = 0; j < older->nAtoms() && !same; ++j)
      if (older->atom(j).text == c->text) same = &older->atom(j);
    if (!same || (same->flags & kLabels) == (c->flags & kLabels)) continue;
    for (int j = 0; j < newer->nAtoms(); ++j) newer->atom(j).flags &= ~AT_VISITED;
    c->flags |= AT_VISITED;
    std::vector<S_CHI_BR> branches;
    for (int k = 0; c->nbr && k < c->nNbr && c->nbr[k]; ++k) {
      S_KIV_AT* nb = c->nbr[k];
      S_CHI_BR br;
      br.atom = nb;
      br.size = (nb->flags & AT_VISITED) ? INT32_MAX
                                         : newer->selectFromAtom(nb, 0, AT_VISITED);
      branches.push_back(br);
    }
    std::stable_sort(branches.begin(), branches.end(),
                     [](const S_CHI_BR& x, const S_CHI_BR& y) { return x.size < y.size; });
    c->flags &= ~AT_VISITED;
    c->text = KivString();
    int walks = c->nNbr == 4 ? 2 : 1;
    for (int k = 0; k < walks && k < int(branches.size()); ++k) {
      S_KIV_AT* from = branches[k].atom;
      if (!(from->flags & AT_MARK9)) newer->selectFromAtom(from, AT_VISITED, AT_MARK9);
    }
    for (int j = 0; j < newer->nAtoms(); ++j)
      if (newer->atom(j).flags & AT_MARK9) newer->atom(j).text = KivString();
  }
}
