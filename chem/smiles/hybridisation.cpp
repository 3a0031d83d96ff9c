// The per-atom codes derived from the graph and the geometry: the
// hybridisation from bond orders and neighbours (assignHyb), the planar or
// pyramidal shape of three-connected atoms (assignHybFrom3D), and the SYBYL
// atom type codes, the rows of the SYBYL type table (assignSybylTypes).
#include <cmath>  // for sqrt, fabs

#include "chem/model/chemdata.h"

namespace hybridisation_cpp {

// Element codes the rules name.
enum : int {
  EL_LI = 3, EL_B = 5, EL_F = 9, EL_NA = 11, EL_SI = 14, EL_P = 15, EL_CL = 17, EL_K = 19,
  EL_CA = 20, EL_FE = 26, EL_CO = 27, EL_ZN = 30, EL_AS = 33, EL_SE = 34, EL_BR = 35,
  EL_AG = 47, EL_CD = 48, EL_SN = 50, EL_TE = 52, EL_I = 53,
};

// Rows of the SYBYL type table chosen by rule.
enum : uint8_t {
  SY_C3 = 5, SY_C2 = 6, SY_C1 = 7, SY_CAR = 8, SY_N3 = 9, SY_N2 = 10, SY_N1 = 11,
  SY_NAR = 12, SY_NAM = 13, SY_N4 = 14, SY_O3 = 20, SY_O2 = 21, SY_S3 = 31, SY_S2 = 32,
  SY_SO = 33, SY_SO2 = 34,
};

// Elements whose type does not depend on the atom's bonds.
struct FixedType {
  int element;
  uint8_t code;
};
const FixedType kFixedTypes[] = {
    {EL_H, 1},   {EL_LI, 2},  {EL_B, 3},   {EL_F, 23},  {EL_NA, 24}, {EL_SI, 26},
    {EL_P, 29},  {EL_CL, 35}, {EL_K, 36},  {EL_CA, 37}, {EL_FE, 38}, {EL_CO, 40},
    {EL_ZN, 42}, {EL_AS, 44}, {EL_SE, 46}, {EL_BR, 49}, {EL_AG, 50}, {EL_CD, 52},
    {EL_SN, 54}, {EL_TE, 56}, {EL_I, 58},
};

// The bond order of neighbour slot k as the atom records it.
int order(const S_KIV_AT& a, int k) { return a.nbrType(k); }

// The counts assignHyb decides by.
struct HybCounts {
  int c = 0;  // double bonds
  int e = 0;  // double bonds of a terminal atom
  int f = 0;  // triple bonds
  int h = 0;  // terminal singly bonded oxygens
  int k = 0;  // single bonds to C, N, O carrying a multiple or aromatic bond
  int l = 0;  // as k, double or aromatic only
  int g = 0;  // single bonds to a carbon that is doubly bonded to O or S
  int o = 0;  // single bonds to a carbon that is singly bonded to a terminal O
};

bool isCNO(int e) { return e == EL_C || e == EL_N || e == EL_O; }

HybCounts countAround(const S_KIV_AT& a) {
  HybCounts n;
  int el = a.element();
  bool far = el == EL_N || el == EL_O || el == EL_S;
  for (int i = 0; a.nbr && a.nbr[i]; ++i) {
    const S_KIV_AT& nb = *a.nbr[i];
    int oan = order(a, i);
    if (oan == 2) ++n.c;
    if (oan == 3) ++n.f;
    if (nb.element() == EL_O && oan == 1 && nb.nNbr == 1) ++n.h;
    if (!far || oan != 1) continue;
    int nel = nb.element();
    for (int j = 0; nb.nbr && nb.nbr[j]; ++j) {
      const S_KIV_AT& m = *nb.nbr[j];
      if (&m == &a) continue;
      int onm = order(nb, j);
      if (isCNO(nel) && (onm == 2 || onm == 3 || onm == 4)) ++n.k;
      if (isCNO(nel) && (onm == 2 || onm == 4)) ++n.l;
      if (onm == 2 && nel == EL_C && (m.element() == EL_O || m.element() == EL_S)) ++n.g;
      if (onm == 1 && nel == EL_C && m.element() == EL_O && m.nNbr == 1) ++n.o;
    }
  }
  if (a.nNbr == 1) n.e = n.c;
  return n;
}

// Linear for a triple bond or two double bonds on a two-connected atom.
bool linear(const HybCounts& n, const S_KIV_AT& a) {
  return n.f == 1 || (n.c == 2 && a.nNbr == 2);
}

// Steps 4 and 5 of the rules: by hydrogens and neighbours, then by element.
int hybOf(S_KIV_AT& a) {
  // Counted only when needed: the counts change nothing, and most atoms
  // of a structure carry four substituents.
  if (a.H(false) + a.nNbr > 3) return 3;
  HybCounts n = countAround(a);
  switch (a.element()) {
    case EL_C:
    case EL_SI:
      if (linear(n, a)) return 1;
      if (n.h >= 2) return 2;
      return n.c == 1 ? 2 : 3;
    case EL_N: {
      // An amide-like nitrogen is typed N.am whatever its hybridisation.
      if (n.g > 0) a.sybylType = SY_NAM;
      if (linear(n, a)) return 1;
      if (n.k > 0) return 2;
      return n.c == 1 ? 2 : 3;
    }
    case EL_O:
      if (n.f == 1) return 1;
      if (n.o == 1 && a.nNbr == 1) return 2;
      if (n.l > 0) return 2;
      return n.c == 1 ? 2 : 3;
    case EL_P:
    case EL_S:
      if (n.e == 1) return 2;
      if (n.k == 0) return 3;
      return a.nNbr == 2 ? 2 : 3;
    default:
      return 0;
  }
}

// Double-bonded oxygen neighbours of a.
int doubleOxygens(const S_KIV_AT& a) {
  int n = 0;
  for (int i = 0; a.nbr && a.nbr[i]; ++i)
    if (a.nbr[i]->element() == EL_O && order(a, i) == 2) ++n;
  return n;
}

bool fourSingleBonds(const S_KIV_AT& a) {
  if (a.nNbr != 4) return false;
  for (int i = 0; i < 4; ++i)
    if (order(a, i) != 1) return false;
  return true;
}

uint8_t sybylOf(const S_KIV_AT& a) {
  bool aromatic = a.flags & AT_AROMATIC;
  switch (a.element()) {
    case EL_C:
      if (aromatic) return SY_CAR;
      return a.hyb == 1 ? SY_C1 : a.hyb == 2 ? SY_C2 : SY_C3;
    case EL_N:
      if (a.sybylType) return a.sybylType;
      if (fourSingleBonds(a)) return SY_N4;
      if (aromatic) return SY_NAR;
      if (a.hyb == 1) return SY_N1;
      if (a.hyb == 2) return SY_N2;
      if (a.hyb == 3) return SY_N3;
      return 0;
    case EL_O:
      return a.hyb == 2 ? SY_O2 : SY_O3;
    case EL_S: {
      int dO = doubleOxygens(a);
      if (dO >= 2) return SY_SO2;
      if (dO == 1) return SY_SO;
      return a.hyb == 2 ? SY_S2 : SY_S3;
    }
    default:
      for (const FixedType& t : kFixedTypes)
        if (t.element == a.element()) return t.code;
      return 0;
  }
}

}  // namespace hybridisation_cpp

void ChemicalData::assignHyb() {
  for (int i = 0; i < nAtoms(); ++i) {
    S_KIV_AT& a = atom(i);
    a.hyb = (a.flags & AT_AROMATIC) ? 2 : uint8_t(hybridisation_cpp::hybOf(a));
  }
}

void ChemicalData::assignHybFrom3D() {
  for (int i = 0; i < nAtoms(); ++i) {
    S_KIV_AT& a = atom(i);
    a.hyb = 0;
    if (a.nNbr != 3 || !a.nbr) continue;
    float d[3][3];
    for (int k = 0; k < 3; ++k) {
      d[k][0] = a.nbr[k]->x - a.x;
      d[k][1] = a.nbr[k]->y - a.y;
      d[k][2] = a.nbr[k]->z - a.z;
    }
    // The normals of the planes through neighbours 0-1 and 1-2.
    float p[3] = {d[0][1] * d[1][2] - d[0][2] * d[1][1], d[0][2] * d[1][0] - d[0][0] * d[1][2],
                  d[0][0] * d[1][1] - d[0][1] * d[1][0]};
    float q[3] = {d[1][1] * d[2][2] - d[1][2] * d[2][1], d[1][2] * d[2][0] - d[1][0] * d[2][2],
                  d[1][0] * d[2][1] - d[1][1] * d[2][0]};
    float pq = p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
    float pp = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
    float qq = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
    double norms = std::sqrt(double(pp)) * std::sqrt(double(qq));
    // A degenerate geometry (a zero normal) has no angle: pyramidal.
    if (!(norms > 0)) {
      a.hyb = 3;
      continue;
    }
    double c = double(pq) / norms;
    a.hyb = std::fabs(c - 1.0) <= 0.0001 ? 2 : 3;
  }
}

void ChemicalData::assignSybylTypes() {
  for (int i = 0; i < nAtoms(); ++i) {
    S_KIV_AT& a = atom(i);
    a.sybylType = hybridisation_cpp::sybylOf(a);
  }
}
