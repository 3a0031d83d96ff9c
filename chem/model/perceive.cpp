// Structure perception: the neighbour lists, packed neighbour bond codes and
// bond order sums of every atom (calcConnectivity).
#include "chem/model/chemdata.h"

#include <cmath>

namespace perceive_cpp {

// The order a bond adds to the sums of its atoms.
double bondOrderOf(const S_BO& b) {
  if (b.type == BT_SINGLE && (b.flags & BO_HALF_ORDER)) return 1.5;
  if (b.type < 4) return b.type;
  if (b.type == BT_AROMATIC) return 1.5;
  if (b.type == BT_DISTANCE) return 0;
  return 1;
}

// Packs a nibble into slot k of a word of n slots; slots beyond are dropped.
void putType(S_KIV_AT& a, int k, unsigned v) {
  if (k < 16) a.nbrBondTypes |= uint64_t(v & 15) << (4 * k);
}
void putFlags(S_KIV_AT& a, int k, unsigned v) {
  if (k < 8) a.nbrBondFlags |= uint32_t(v & 15) << (4 * k);
}

}  // namespace perceive_cpp

int ChemicalData::calcConnectivity(unsigned options) {
  using namespace perceive_cpp;
  int n = nAtoms();
  if (n == 0) return 0;
  for (int i = 0; i < n; ++i) {
    S_KIV_AT& a = atom(i);
    a.freeNbr();
    a.nNbr = 0;
    a.nbrBondTypes = 0;
    a.nbrBondFlags = 0;
    a.nHNbr = 0;
  }
  int m = nBonds();
  // Degrees first, so that each list is allocated once at its final size;
  // the counters then run down, giving neighbours in reverse bond order.
  GVector<int> degree(n, 0), left(n, 0);
  GVector<double> sum(n, 0.0);
  for (int k = 0; k < m; ++k) {
    const S_BO& b = bond(k);
    ++degree.r(b.atomA);
    ++degree.r(b.atomB);
  }
  for (int i = 0; i < n; ++i) {
    int d = degree[i];
    atom(i).nNbr = uint8_t(d > 255 ? 255 : d);
    left.r(i) = d;
  }
  S_KIV_AT* block = atoms->block;
  for (int k = 0; k < m; ++k) {
    const S_BO& b = bond(k);
    S_KIV_AT& A = block[b.atomA];
    S_KIV_AT& B = block[b.atomB];
    S_KIV_AT* ends[2] = {&A, &B};
    for (S_KIV_AT* e : ends)
      if (!e->nbr) {
        int d = degree[atomIndex(e)];
        e->nbr = new S_KIV_AT*[d + 1];
        e->nbr[d] = nullptr;
      }
    int sa = --left.r(b.atomA);
    int sb = --left.r(b.atomB);
    A.nbr[sa] = &B;
    B.nbr[sb] = &A;
    unsigned t = b.type;
    if (b.flags & BO_AROMATIC) t = (options & 1) ? (t | 4) : 4;
    putType(A, sa, t);
    putType(B, sb, t);
    unsigned wedge = 0;
    if (b.flags & BO_STEREO_EITHER) wedge = 3;
    else if (b.stereo == BS_WEDGE) wedge = 1;
    else if (b.stereo == BS_HASH) wedge = 2;
    unsigned common = ((b.flags & BO_ARO_IMPLICIT) ? 4u : 0u) | (b.inRing ? 8u : 0u);
    putFlags(A, sa, wedge | common);
    putFlags(B, sb, ((b.flags & BO_STEREO_EITHER) ? 3u : 0u) | common);
    double o = bondOrderOf(b);
    sum.r(b.atomA) += o;
    sum.r(b.atomB) += o;
    if (A.common.element == EL_H) {
      if (B.nHNbr < 15) ++B.nHNbr;
    } else if (B.common.element == EL_H) {
      if (A.nHNbr < 15) ++A.nHNbr;
    }
  }
  for (int i = 0; i < n; ++i) {
    double s = std::ceil(sum[i] - 1e-9);
    atom(i).bondOrderSum = uint8_t(s > 255 ? 255 : s);
  }
  return 0;
}
