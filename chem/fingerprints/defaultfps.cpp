// Default fingerprints of chemicals (paths, pharmacophore triplets and
// their combination) cached in the chemical, hashed 3D triplets, the
// bond-pair 3D key, path fragment counts and the cached-fingerprint
// distance (chem/fingerprints/defaultfps.h, chem/model/chemdata.h).
#include "chem/fingerprints/defaultfps.h"

#include <cmath>
#include <cstdlib>

#include "base/io/wgeometry.h"
#include "chem/fingerprints/fpdefinition.h"
#include "chem/model/atomcodes.h"
#include "chem/model/chemdata.h"
#include "chem/model/fingerprints.h"

namespace defaultfps_cpp {

const double kPi = 3.14159265358979323846;

// A hashed triplet definition of nbits on the chemical, its bit set.
KivBitSet tripletBits(ChemicalData* c, int nbits, const char* props, uint32_t options, int kind,
                      uint32_t atomFlags) {
  S_FP_STAT def(nbits, 0, 0, "", "", props, options | FP_HASHED);
  def.kind = kind;
  def.bits = KivBitSet(nbits > 0 ? nbits : 0);
  def.fp(c, nullptr, nullptr, -1, atomFlags, 0);
  return def.bits;
}

WPoint minus(const S_KIV_AT* p, const S_KIV_AT* q) { return WPoint(p->x - q->x, p->y - q->y, p->z - q->z); }
WPoint cross(const WPoint& a, const WPoint& b) {
  return WPoint(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
float dot(const WPoint& a, const WPoint& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Folds the four values into one bit index, reducing modulo the size at each step. With 1024 bits,
// {10, 20, 30, 5} runs 10, 390, 124, 497 and sets bit 497. Each value is cut to 16 bits with its
// sign kept, so negative neighbours of a bin hash too; changing any of this changes stored keys.
void setHashed(KivBitSet& bits, const int v[4]) {
  unsigned n = unsigned(bits.size());
  if (n == 0) return;
  uint32_t h = 0;
  for (int i = 0; i < 4; ++i) h = (h * 37u + uint32_t(int32_t(int16_t(v[i])))) % n;
  bits.setBit(int(h));
}

}  // namespace defaultfps_cpp

void hashFourAtoms(const S_KIV_AT* a, const S_KIV_AT* b, const S_KIV_AT* c, const S_KIV_AT* d,
                   bool exact, KivBitSet& bits) {
  using namespace defaultfps_cpp;
  // The torsion is taken about the axis b-c: P and Q are the normals of the planes through d, c, b
  // and a, b, c, and the cosine of the angle between them is L / sqrt(K).
  WPoint u = minus(d, c), v = minus(b, c), w = minus(a, b);
  WPoint P = cross(u, v), Q = cross(w, v);
  float K = dot(P, P) * dot(Q, Q), L = dot(P, Q);
  double torsion;
  // The strict comparison keeps the divisor above zero and excludes parallel normals, where
  // rounding could push the cosine past 1. Those land in the else branch, which picks 0 or pi by
  // the sign of L.
  if (K > L * L) {
    torsion = std::acos(L / std::sqrt(K));
  } else {
    if (K < 1.1754943508222875e-32) return;  // a straight or degenerate pair
    torsion = L < 0 ? kPi : 0;
  }
  // The sign tells on which side of the plane through a, b and c the atom d lies, so mirror images
  // get different torsions.
  if (dot(Q, u) < 0) torsion = -torsion;
  double r = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
  double c1 = WPoint::angleBetween(u, v);
  double c2 = WPoint::angleBetween(w, WPoint(-v.x, -v.y, -v.z));
  // The cosines, not the angles, enter lo and hi: stored keys depend on it.
  int t = int(std::ceil((kPi + torsion) * 180 / kPi / 20));
  // Sorting the two values makes a chain read from d to a give the same key as from a to d, the
  // torsion being equal both ways. A cosine of 0.5 gives (0.5 + 3.1416) * 57.296 / 10 = 20.86,
  // hence 21.
  int lo = int(std::ceil((std::fmin(c1, c2) + kPi) * 180 / kPi / 10));
  int hi = int(std::ceil((std::fmax(c1, c2) + kPi) * 180 / kPi / 10));
  // Steps of 0.2 in the length of b-c: 1.5 gives 7.5, hence 8.
  int dd = int(std::ceil(5 * r));
  if (exact) {
    const int key[4] = {t, lo, hi, dd};
    setHashed(bits, key);
    return;
  }
  // Hashes the key and its neighbours one step away in each value, 81 keys in all, so geometries
  // just across a step boundary still share bits.
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j)
      for (int k = -1; k <= 1; ++k)
        for (int m = -1; m <= 1; ++m) {
          const int key[4] = {t + i, lo + j, hi + k, dd + m};
          setHashed(bits, key);
        }
}

KivBitSet ChemicalData::get_triplet_fp(int nbits) {
  return defaultfps_cpp::tripletBits(this, nbits, "ph4", 0, FP_KIND_TRIPLETS, 0);
}

KivBitSet ChemicalData::get_combo_fp() {
  KivBitSet paths = get_fp(0, atom_sim_map1, bond_sim_map1, 6, 1024);
  KivBitSet ph4 = get_triplet_fp(512);
  // Path bits keep their positions and triplet bits follow from 1024, so triplet bit 5 becomes bit
  // 1029. The two sizes, the loop limits and the offset must change together.
  KivBitSet out(kDefaultFpBits, 0);
  for (int i = 0; i < 1024; ++i)
    if (paths[i]) out.setBit(i);
  for (int i = 0; i < 512; ++i)
    if (ph4[i]) out.setBit(1024 + i);
  return out;
}

KivBitSet ChemicalData::get_ph4_fp(int nbits, bool convert, unsigned options) {
  if (!convert) return defaultfps_cpp::tripletBits(this, nbits, "cd", options, FP_KIND_TRIPLETS_3D, 0);
  Chemical form = toPharmacaphore(1, 0, 0);
  return defaultfps_cpp::tripletBits(form.data(), nbits, "cd", options, FP_KIND_TRIPLETS_3D, 0);
}

KivBitSet ChemicalData::get_recore_fp(int nbits, bool allAtoms) {
  const uint32_t kOnRotatable = 0x100;
  if (allAtoms) return defaultfps_cpp::tripletBits(this, nbits, "any", 0, FP_KIND_TRIPLETS_3D, 0);
  // The marks are rebuilt on each call and stay on the atoms afterwards. The bit has the value of
  // CF_COVERED, so atom marks left by ChemFilter::match do not survive this.
  for (int i = 0; i < nAtoms(); ++i) atom(i).flags &= ~kOnRotatable;
  for (int k = 0; k < nBonds(); ++k)
    if (isRotb(&bond(k), true)) {
      atom(bond(k).atomA).flags |= kOnRotatable;
      atom(bond(k).atomB).flags |= kOnRotatable;
    }
  return defaultfps_cpp::tripletBits(this, nbits, "any", FP_FUZZY_DISTANCES, FP_KIND_TRIPLETS_3D,
                                     kOnRotatable);
}

KivBitSet ChemicalData::get_recore_fp2(int nbits, bool allPairs, const uint8_t* D, bool spread) {
  KivBitSet bits(nbits > 0 ? nbits : 0, 0);
  const int n = nAtoms(), m = nBonds();
  uint8_t* own = nullptr;
  // Only the closest-ends mode reads D. A matrix passed in stays the caller's; one obtained here
  // is kept in own and released at the end.
  if (!allPairs && !D) {
    if (n == 0) return bits;
    D = own = this->D(false, 0, 0);
    if (!D) return bits;
  }
  for (int p = 0; p < m; ++p) {
    const S_BO& bp = bond(p);
    if (!allPairs && !isRotb(&bp, true)) continue;
    for (int q = p + 1; q < m; ++q) {
      const S_BO& bq = bond(q);
      if (!allPairs && !isRotb(&bq, true)) continue;
      // Bonds with a common atom do not give four distinct atoms, so they define no torsion.
      if (bp.atomA == bq.atomA || bp.atomA == bq.atomB || bp.atomB == bq.atomA ||
          bp.atomB == bq.atomB)
        continue;
      if (allPairs) {
        // Here the axis joins the two atomB ends whatever their distance, and the key is always
        // exact: spread has no effect with allPairs.
        hashFourAtoms(&atom(bp.atomA), &atom(bp.atomB), &atom(bq.atomB), &atom(bq.atomA), true, bits);
        continue;
      }
      // The closest pair of ends, the first of equals.
      const int pairs[4][2] = {{bp.atomA, bq.atomA}, {bp.atomA, bq.atomB}, {bp.atomB, bq.atomA},
                               {bp.atomB, bq.atomB}};
      int best = 0, bestD = 255;
      for (int i = 0; i < 4; ++i) {
        // D is read as n rows of n bytes. For bonds 3-4 and 8-9 with distances 5, 6, 4, 5 in the
        // order of pairs, best is 2: the axis is 4-8 and the outer atoms are 3 and 9.
        int dist = D[size_t(pairs[i][0]) * size_t(n) + size_t(pairs[i][1])];
        if (dist < bestD) {
          bestD = dist;
          best = i;
        }
      }
      // 255 means that no pair of ends was nearer than that; ends less than 2 apart are left out
      // as well.
      if (bestD < 2 || bestD >= 255) continue;
      int nearP = pairs[best][0], nearQ = pairs[best][1];
      int farP = nearP == bp.atomA ? bp.atomB : bp.atomA;
      int farQ = nearQ == bq.atomA ? bq.atomB : bq.atomA;
      hashFourAtoms(&atom(farP), &atom(nearP), &atom(nearQ), &atom(farQ), !spread, bits);
    }
  }
  std::free(own);
  return bits;
}

// Recomputes and overwrites the cache on every call. The reference is to the cache itself, so a
// caller that must keep the bits copies them, as ChemFP_PS::makeStandardFP does.
const KivBitSet& ChemicalData::store_default_fp(int kind) {
  switch (kind) {
    case 0: fpCache = get_fp(0, atom_sim_map1, bond_sim_map1, 6, kDefaultFpBits); break;
    case 1: fpCache = get_triplet_fp(kDefaultFpBits); break;
    case 2: fpCache = get_combo_fp(); break;
    default: fpCache = KivBitSet(); break;
  }
  return fpCache;
}

int* chemical_frag_fp(ChemicalData* c, int* counts, int minLen, int maxLen, int count, int mapNum) {
  // Cleared before the checks, so a rejected call still leaves zeros; counts must have room for
  // count entries.
  for (int i = 0; i < count; ++i) counts[i] = 0;
  if (!c || count <= 0 || mapNum < 1 || mapNum > 7) return counts;
  // mapNum counts from 1, so map 1 is entry 0 of both function tables.
  fingerprints_range(0, amapfunctions[mapNum - 1], bmapfunctions[mapNum - 1], c, nullptr, minLen,
                     maxLen, count, false, reinterpret_cast<int32_t*>(counts), -1);
  return counts;
}

// kind matters only for a chemical whose cache is null; bits already cached are compared as they
// are, whatever kind made them. A missing chemical is at distance 1. The addend 5 equals the one
// ChemFP_PS uses.
double chemical_dist(ChemicalData* a, ChemicalData* b, int kind) {
  if (!a || !b) return 1.0;
  if (a->fpCache.isNull()) a->store_default_fp(kind);
  if (b->fpCache.isNull()) b->store_default_fp(kind);
  return TanimotoDistance(a->fpCache, b->fpCache, 5);
}
