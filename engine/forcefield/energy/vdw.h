// Van der Waals parameters: the ECEPP/2 and ECEPP/05 types with their pair
// tables, the MMFF94 pair table, and the softened exp-6 form of a pair.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_VDW_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_VDW_H

enum { MMFF_VW_TYPES = 200 };

struct S_VWTY {
  double alpha, electrons, eps, deq, rvw, rel;
  double aii, bii;   // the pair table's diagonal
  double element;
  double skinRadius, skinTest;  // the skin build's R = r + p and squared test radius
  unsigned char defined;
};

struct S_VWSQ {
  double a, b;       // repulsion and attraction coefficients
  double rs, rs2;    // radius sum and its square
  double s1, s2;     // soft-core coefficient and constant
};

struct S_VWTY05 {
  double p[3], h[3], mm[3];  // "vw5", "vw5h", "vw5m" values
  double ex[2];
  int exInt;
  char name[5];
  unsigned char defined;
};

// The softened exp-6 pair -A/r^6 + B exp(-C r): c + k r^n below rs, and
// emax + kc r^m below r0.
struct S_VWSPLINE {
  double rs, c, k, n, r0, emax, kc, m;
};

struct S_VWSQ05 {
  double p0, p1, p2;
  S_VWSPLINE s;
};

int rd_vwty_old(const char* name, unsigned long long flags);
int rd_vwty(const char* name, unsigned long long flags);
// Recomputes every ECEPP/05 pair from the types.
void calcVwsq05();
// The ECEPP/2 pairs (sh->vwsq) and the types' own-pair coefficients: a
// load from inside the engine leaves them for this first use.
const S_VWSQ* vwsqPairs();
// The ECEPP/05 pairs (sh->vwsq05) with their soft cores: a load from
// inside the engine leaves the pairs for this first use.
const S_VWSQ05* vwsq05Pairs();
void vwSplineParameters(double a, double b, double c, double emax, S_VWSPLINE* s);
void freeVdwTypes();

#endif
