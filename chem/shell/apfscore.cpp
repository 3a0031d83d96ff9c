// Atom-pair potentials between two 3D chemicals over the shell's PMF
// tables (a four-point cubic in each profile, no exponentials), and the
// atom-pair distance filter of the common-substructure search.
#include <cmath>  // for floor, sqrt

#include "chem/model/chemdata.h"
#include "chem/shell/bestsuper.h"  // for mcs_distance_threshold
#include "chem/shell/chemcompare.h"
#include "engine/objects/model/objtree.h"  // S_ATCD_
#include "engine/shell/interp/vkshell.h"

namespace apfscore_cpp {

// MMFF types that map to an engine atom code.
constexpr int kFirstMmff = 1, kLastMmff = 199;

// The PMF type of MMFF type t, -1 when t has none the tables know.
int pmfTypeOf(int t) {
  if (t < kFirstMmff || t > kLastMmff || !sh->atomCodes) return -1;
  const int code = sh->mmff2atcd[t];
  if (code < 0 || code >= VK_ATOM_CODES) return -1;
  const int type = sh->atomCodes[code].pmfType;
  return type >= 0 && type < sh->npmfty ? type : -1;
}

double distance(const float* p1, const float* p2) {
  const double dx = double(p1[0]) - p2[0], dy = double(p1[1]) - p2[1], dz = double(p1[2]) - p2[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void position(const S_KIV_AT& a, float p[3]) {
  p[0] = a.x;
  p[1] = a.y;
  p[2] = a.z;
}

int clampBin(long long i, int last) { return i < 0 ? 0 : i > last ? last : int(i); }

}  // namespace apfscore_cpp

double apf_score(const float* p1, int rowOffset, double binsPerUnit, const float* p2, int column) {
  using namespace apfscore_cpp;
  const int last = sh->npmfpt;
  if (column == 0 || !sh->pmf || last < 0) return 0;
  const float* table = sh->pmf[rowOffset + column];
  if (!table) return 0;
  const double x = (distance(p1, p2) - sh->pmfd0) * binsPerUnit;
  // Far beyond the table the bin is bounded before it becomes an integer.
  const double fl = std::floor(x < -2.0 ? -2.0 : x > last + 2.0 ? last + 2.0 : x);
  const long long f = static_cast<long long>(fl);
  const double t = x - fl;
  const int i0 = clampBin(f, last), i1 = clampBin(f + 1, last), i2 = clampBin(f + 2, last);
  // The profile is mirrored at distance 0.
  const int im = i0 == 0 && sh->pmfd0 == 0 ? i1 : clampBin(f - 1, last);
  const double pm = table[im], p0 = table[i0], q1 = table[i1], q2 = table[i2];
  const double c1 = 0.5 * (q1 - pm), c2 = 0.5 * (2 * pm - 5 * p0 + 4 * q1 - q2), c3 = q1 - c2 - c1 - p0;
  return p0 + (c1 + (c2 + c3 * t) * t) * t;
}

double apf_score(ChemicalData* a, ChemicalData* b) {
  using namespace apfscore_cpp;
  if (!a || a->nAtoms() == 0 || !b || !sh->pmf || sh->npmfpt <= 0 || !(sh->pmfdd > 0)) return 0;
  const int T = sh->npmfty;
  // B bins over the range dmin to dmax: one bin per step of the profiles.
  const double bins = 1.0 / sh->pmfdd;
  NumVector<int> ta, tb;
  a->assignMMFF(ta);
  b->assignMMFF(tb);
  double score = 0;
  float p1[3], p2[3];
  for (int i = 0; i < a->nAtoms() && i < ta.size(); ++i) {
    const int r = pmfTypeOf(ta[i]);
    if (r < 0) continue;
    position(a->atom(i), p1);
    for (int k = 0; k < b->nAtoms() && k < tb.size(); ++k) {
      const int q = pmfTypeOf(tb[k]);
      if (q < 0) continue;
      position(b->atom(k), p2);
      score += apf_score(p1, r * T, bins, p2, q);
    }
  }
  return score;
}

bool at_dist_filter(const S_KIV_AT* a, const S_KIV_AT* b, double* d) {
  float p1[3], p2[3];
  apfscore_cpp::position(*a, p1);
  apfscore_cpp::position(*b, p2);
  const double r = apfscore_cpp::distance(p1, p2);
  if (d) *d = r;
  return r <= mcs_distance_threshold;
}
