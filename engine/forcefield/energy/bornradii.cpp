// What the dielectric boundary gives beyond the energy: the induced charge
// of every surface atom for a set of charges, the Born radii of atoms (the
// sphere with the same reaction potential for a unit charge), and the
// electrostatic potential at atoms or points, on the layers of a map grid
// and on the vertices of a graphics object as colours.
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Set for GNU-style compilers on x86-64, which offer the per-function target attribute and the
// run-time processor test that wideLanes depends on.
#define VKB_AVX_LANES 1
#endif

#include "engine/forcefield/energy/bem.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/grobnormal.h"
#include "engine/shell/vars/vkvars.h"  // S_VAGROB
#include "engine/util/matrix.h"  // invmat
#include "engine/util/splinegrid.h"  // grtoco
#include "engine/util/vkalloc.h"

namespace bornradii {

const double kLumpedScale = 1.05;  // the reaction potential of an all-lumped boundary
// Turns charge over distance, in e and A, into kcal/mol/e.
const double kCoulombFactor = 332.0;
const double kSameAtom = 0.1;      // source atoms this close to a probe of another object are skipped

// Sum of the element areas of every surface atom.
double envelopeArea() {
  double area = 0;
  // The end index is exclusive and is the atom's summary element, so leaving it out keeps each
  // area from being counted twice.
  for (int k = 0; k < sh->nbuat; k++)
    for (int e = bem::firstElement(k); e < bem::endElement(k); e++) area += bem::length(sh->nrbuun[e]);
  return area;
}

}  // namespace bornradii

// The caller owns the result and must free it. Building needs the matrix as mkbuun left it, so
// this cannot follow mkBornRadii until the boundary is rebuilt.
double* clbuunve(unsigned mask, double factor) {
  if (!sh->bumt || sh->nbuat <= 0) {
    wrer(" Boundary is not calculated");
    return nullptr;
  }
  if (!sh->vx_fast) {
    wrer(BU_INVERTED);
    return nullptr;
  }
  // One unknown per surface atom is the system only when no atom is exact.
  if (sh->nsfel != sh->nbuat) {
    wrer(" induced charges per surface atom need a boundary without exact atoms");
    return nullptr;
  }
  const int n = sh->nbuat;
  // Zeroed because solveSign adds to sigma; the two calls below accumulate into the same array.
  double* sigma = NNEW0(double, 3LL * n);
  if (!sigma) return nullptr;
  std::vector<S_AT*> charged = bem::atomsOf(mask);
  sh->noMemory = 0;
  // Positive and negative charges are solved apart because each solution is scaled to its own
  // total charge. In one solve, charges that cancel would leave no total to scale by.
  if (!bem::solveSign(charged, 1, factor, sigma, true, n) || !bem::solveSign(charged, -1, factor, sigma, true, n)) {
    free(sigma);
    return nullptr;
  }
  return sigma;
}

// Replaces the matrix by its inverse once, so that each atom then costs one matrix product instead
// of an iterative solve. With the unit charge's induced charge scaled to -f, the reaction
// potential phi gives the radius as -f / phi.
int mkBornRadii() {
  using namespace bornradii;
  if (!sh->bumt || sh->nsfel <= 0) return wrer(" Boundary is not calculated");
  if (!sh->vx_fast) return wrer(BU_INVERTED);
  const int n = sh->nsfel;
  if (!invmat(sh->bumt, n)) return 0;
  // Marks the matrix as inverted before anything else can fail, so a return for lack of memory
  // still leaves the flag true to the contents of bumt.
  sh->vx_fast = 0;
  double* work = NNEW(double, 2LL * n);
  if (!work) return 0;
  double *b = work, *sigma = work + n;
  const bem::Dielectric d = bem::dielectric();
  // Equals 1/ei - 1/eo. With ei = 4 and eo = 80 it is 76 / 320 = 0.2375.
  const double f = (d.eo - d.ei) / (d.eo * d.ei);
  const bool info = settingOn("l_info"), bug = settingOn("l_bug");
  const unsigned mask = slotBit(sh->slat1) | 1u;
  // Bit 0 is slot 0, so the mask demands atoms that are both in slat1 and in slot 0.
  for (S_AT* a : bem::atomsOf(mask)) {
    if (isVirtual(a)) continue;
    const double x[3] = {a->x, a->y, a->z};
    // addField adds to b, so the field of the previous atom has to be cleared first.
    for (int u = 0; u < n; u++) b[u] = 0;
    bem::addField(1.0, x, d.e / d.ei, b, false);
    if (bug) bem::listVector("charge field vector:", b, n);
    // bumt now holds the inverse, so this plain product is already the solution for b.
    atimes(b, sigma, n, 0);
    double t = bem::inducedCharge(sigma, false);
    // Without a dielectric step there is no reaction field and no radius.
    if (t == 0 || f == 0) continue;
    // Scales the densities so that their total charge becomes exactly -f, as Gauss's law asks for
    // a unit charge. With f = 0.2375 and a raw total t = -0.25 the factor is 0.95.
    double g = -f / t;
    if (info) wrou(" Charge correction> %f\n", g);
    for (int u = 0; u < n; u++) sigma[u] *= g;
    double phi = bem::reactionAt(sigma, x, false);
    // Equal counts mean that no atom is exact; the correction is for that case alone.
    if (sh->nbuat == sh->nsfel) phi *= kLumpedScale;
    if (bug) wrou(" Solvation energy      = %f (r_out)\n", 0.5 * phi * kCoulombFactor);
    // A sphere of radius R has phi = -f / R, so f = 0.2375 and phi = -0.11875 give R = 2 A. When
    // phi is 0 the atom keeps the brad it had.
    if (phi != 0) a->brad = static_cast<float>(-f / phi);
  }
  free(work);
  return 1;
}

namespace bornradii {

// What a potential layer sums at each of its points: the boundary
// elements' centres and areas atom by atom (the atom's induced charge
// weighs its elements' sum), then the charges of the atoms.
struct LayerSources {
  // Flat copies of the elements in atom order, with the areas worked out once rather than again
  // for every grid point.
  std::vector<double> ex, ey, ez, area;
  // Exclusive end of each atom's run in the flat arrays; a run starts where the previous one
  // ended. Atoms with 3 and 2 elements give 3 and 5, and an atom without elements repeats the end
  // before it.
  std::vector<size_t> atomEnd;
  std::vector<double> ax, ay, az, charge;

  // Appends to the arrays, so it is meant to be called once on a fresh object. The densities are
  // not copied: the sums read sh->buunve, which must stay allocated meanwhile.
  void fill(const std::vector<S_AT*>& charges) {
    atomEnd.resize(static_cast<size_t>(sh->nbuat));
    for (int k = 0; k < sh->nbuat; k++) {
      for (int e = bem::firstElement(k); e < bem::endElement(k); e++) {
        const S_FLVECT& p = sh->cobuun[e];
        ex.push_back(p.x), ey.push_back(p.y), ez.push_back(p.z);
        area.push_back(bem::length(sh->nrbuun[e]));
      }
      atomEnd[static_cast<size_t>(k)] = ex.size();
    }
    for (S_AT* a : charges) ax.push_back(a->x), ay.push_back(a->y), az.push_back(a->z), charge.push_back(a->charge);
  }

  // The values at N points, one point alone or N side by side: each is
  // v = sum over atoms k of u_k * (sum of area / r over k's elements),
  // plus the sum of charge / r, every term skipped at r = 0.
  template <int N>
  void values(const double (*y)[3], float* out) const {
#ifdef __SSE2__
    // Two points take one SSE register and four take two, unless the processor can hold all four
    // in one AVX register.
    if constexpr (N > 1) {
#ifdef VKB_AVX_LANES
      if constexpr (N == 4)
        if (avx()) {
          wideLanes(y, out);
          return;
        }
#endif
      lanes<N / 2>(y, out);
      return;
    }
#endif
    // Reached for a single point, and for every width when SSE2 is not available.
    for (int q = 0; q < N; q++) out[q] = one(y[q]);
  }

  // The reference for the vector versions: they keep its order of terms, so a point's value does
  // not depend on the block it falls in.
  float one(const double* y) const {
    double v = 0;
    // Runs on through all atoms and is not reset per atom, since the runs lie one after another.
    size_t e = 0;
    for (int k = 0; k < sh->nbuat; k++) {
      double s = 0;
      for (const size_t end = atomEnd[static_cast<size_t>(k)]; e < end; e++) {
        double r = std::sqrt((ex[e] - y[0]) * (ex[e] - y[0]) + (ey[e] - y[1]) * (ey[e] - y[1]) +
                             (ez[e] - y[2]) * (ez[e] - y[2]));
        if (r > 0) s += area[e] / r;
      }
      v += sh->buunve[k] * s;
    }
    for (size_t a = 0; a < charge.size(); a++) {
      double r = std::sqrt((ax[a] - y[0]) * (ax[a] - y[0]) + (ay[a] - y[1]) * (ay[a] - y[1]) +
                           (az[a] - y[2]) * (az[a] - y[2]));
      if (r > 0) v += charge[a] / r;
    }
    // Summed in double and narrowed only here, at the end.
    return static_cast<float>(v);
  }

#ifdef VKB_AVX_LANES
  static bool avx() {
    // The processor is asked once; later calls reuse the answer.
    static const bool on = __builtin_cpu_supports("avx");
    return on;
  }

  // Four points in one 256-bit register, where the processor has them:
  // the same operations as lanes, twice as wide.
  __attribute__((target("avx"))) void wideLanes(const double (*y)[3], float* out) const {
    // The set intrinsic takes its highest lane first, hence the reversed order: point 0 lands in
    // lane 0 and comes out as out[0].
    const __m256d X = _mm256_set_pd(y[3][0], y[2][0], y[1][0], y[0][0]);
    const __m256d Y = _mm256_set_pd(y[3][1], y[2][1], y[1][1], y[0][1]);
    const __m256d Z = _mm256_set_pd(y[3][2], y[2][2], y[1][2], y[0][2]);
    const __m256d zero = _mm256_setzero_pd();
    // The lambda needs the target attribute itself, because its body is a function of its own that
    // uses AVX intrinsics.
    auto distance = [&](double px, double py, double pz) __attribute__((target("avx"))) {
      const __m256d dx = _mm256_sub_pd(_mm256_set1_pd(px), X), dy = _mm256_sub_pd(_mm256_set1_pd(py), Y),
                    dz = _mm256_sub_pd(_mm256_set1_pd(pz), Z);
      return _mm256_sqrt_pd(
          _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)), _mm256_mul_pd(dz, dz)));
    };
    auto addWhere = [&](__m256d x, __m256d t, __m256d r) __attribute__((target("avx"))) {
      // Lanes with r = 0 have already been divided by zero; the mask drops that result and keeps
      // the old sum, as the scalar test does.
      const __m256d m = _mm256_cmp_pd(r, zero, _CMP_GT_OQ);
      return _mm256_blendv_pd(x, _mm256_add_pd(x, t), m);
    };
    __m256d v = zero;
    size_t e = 0;
    for (int k = 0; k < sh->nbuat; k++) {
      __m256d s = zero;
      for (const size_t end = atomEnd[static_cast<size_t>(k)]; e < end; e++) {
        const __m256d r = distance(ex[e], ey[e], ez[e]);
        s = addWhere(s, _mm256_div_pd(_mm256_set1_pd(area[e]), r), r);
      }
      v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_set1_pd(sh->buunve[k]), s));
    }
    for (size_t a = 0; a < charge.size(); a++) {
      const __m256d r = distance(ax[a], ay[a], az[a]);
      v = addWhere(v, _mm256_div_pd(_mm256_set1_pd(charge[a]), r), r);
    }
    double four[4];
    // The unaligned store is needed because a plain double array need not lie on a 32-byte
    // boundary.
    _mm256_storeu_pd(four, v);
    for (int q = 0; q < 4; q++) out[q] = static_cast<float>(four[q]);
  }
#endif

#ifdef __SSE2__
  // x + t where r > 0, x elsewhere.
  static __m128d addWhere(__m128d x, __m128d t, __m128d r) {
    // SSE2 has no blend instruction, so the choice is made with masks: the new sum where m is set,
    // the old one elsewhere.
    const __m128d m = _mm_cmpgt_pd(r, _mm_setzero_pd());
    return _mm_or_pd(_mm_and_pd(m, _mm_add_pd(x, t)), _mm_andnot_pd(m, x));
  }

  static __m128d distance(__m128d px, __m128d py, __m128d pz, __m128d x, __m128d y, __m128d z) {
    const __m128d dx = _mm_sub_pd(px, x), dy = _mm_sub_pd(py, y), dz = _mm_sub_pd(pz, z);
    // The squares are added in the order x, y, z as in one(), which keeps the rounding the same.
    return _mm_sqrt_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)), _mm_mul_pd(dz, dz)));
  }

  // 2 * V points, two to a register: the scalar sums lane by lane.
  template <int V>
  void lanes(const double (*y)[3], float* out) const {
    // Register q holds points 2q and 2q + 1, the lower one in the low lane.
    __m128d X[V], Y[V], Z[V], v[V];
    for (int q = 0; q < V; q++) {
      X[q] = _mm_set_pd(y[2 * q + 1][0], y[2 * q][0]);
      Y[q] = _mm_set_pd(y[2 * q + 1][1], y[2 * q][1]);
      Z[q] = _mm_set_pd(y[2 * q + 1][2], y[2 * q][2]);
      v[q] = _mm_setzero_pd();
    }
    size_t e = 0;
    for (int k = 0; k < sh->nbuat; k++) {
      __m128d s[V];
      for (int q = 0; q < V; q++) s[q] = _mm_setzero_pd();
      for (const size_t end = atomEnd[static_cast<size_t>(k)]; e < end; e++) {
        // Each element is spread over both lanes once and then used for all V registers.
        const __m128d px = _mm_set1_pd(ex[e]), py = _mm_set1_pd(ey[e]), pz = _mm_set1_pd(ez[e]);
        const __m128d w = _mm_set1_pd(area[e]);
        for (int q = 0; q < V; q++) {
          const __m128d r = distance(px, py, pz, X[q], Y[q], Z[q]);
          s[q] = addWhere(s[q], _mm_div_pd(w, r), r);
        }
      }
      const __m128d u = _mm_set1_pd(sh->buunve[k]);
      for (int q = 0; q < V; q++) v[q] = _mm_add_pd(v[q], _mm_mul_pd(u, s[q]));
    }
    for (size_t a = 0; a < charge.size(); a++) {
      const __m128d px = _mm_set1_pd(ax[a]), py = _mm_set1_pd(ay[a]), pz = _mm_set1_pd(az[a]);
      const __m128d c = _mm_set1_pd(charge[a]);
      for (int q = 0; q < V; q++) {
        const __m128d r = distance(px, py, pz, X[q], Y[q], Z[q]);
        v[q] = addWhere(v[q], _mm_div_pd(c, r), r);
      }
    }
    for (int q = 0; q < V; q++) {
      double two[2];
      _mm_storeu_pd(two, v[q]);
      out[2 * q] = static_cast<float>(two[0]);
      out[2 * q + 1] = static_cast<float>(two[1]);
    }
  }
#endif
};

}  // namespace bornradii

// The charges come from the current object, while the probes may belong to another one. The
// densities are solved anew on each call and freed before the return.
double* calculatePotentials(int probeSlot, int sourceSlot, const double* points, int* n) {
  using namespace bornradii;
  if (!sh->bumt || sh->nbuat <= 0) {
    wrer("[1736] Boundary is not calculated");
    return nullptr;
  }
  const unsigned sourceMask = slotBit(sourceSlot) | 1u;
  // Solved before the probes are looked up, so every later exit has to free sigma.
  double* sigma = clbuunve(sourceMask, bem::dielectric().e);
  if (!sigma) return nullptr;
  // The probes: the given points, or the atoms of {probeSlot, 0} of the
  // first object marked in both.
  std::vector<S_AT*> probes;
  S_OB* probeObject = nullptr;
  if (!points) {
    const unsigned probeMask = slotBit(probeSlot) | 1u;
    for (S_OB* ob = sh->firstObject; ob && !probeObject; ob = ob->next)
      if ((ob->selMask & probeMask) == probeMask) probeObject = ob;
    if (!probeObject) {
      free(sigma);
      return nullptr;
    }
    for (S_AT* a = obFirstAtom(probeObject); a; a = a->next)
      if ((a->selMask & probeMask) == probeMask) probes.push_back(a);
    *n = static_cast<int>(probes.size());
  }
  const int count = *n;
  // Allocates at least one double, so that an empty probe set still returns an array and null
  // keeps meaning failure.
  double* value = NNEW0(double, count > 0 ? count : 1);
  if (!value) {
    free(sigma);
    return nullptr;
  }
  const bem::Dielectric d = bem::dielectric();
  std::vector<S_AT*> sources = bem::atomsOf(sourceMask);
  for (int i = 0; i < count; i++) {
    const double y[3] = {points ? points[3 * i] : probes[i]->x, points ? points[3 * i + 1] : probes[i]->y,
                         points ? points[3 * i + 2] : probes[i]->z};
    double reaction = 0;
    for (int k = 0; k < sh->nbuat; k++)
      for (int e = bem::firstElement(k); e < bem::endElement(k); e++) {
        const S_FLVECT& p = sh->cobuun[e];
        double r = std::sqrt((p.x - y[0]) * (p.x - y[0]) + (p.y - y[1]) * (p.y - y[1]) + (p.z - y[2]) * (p.z - y[2]));
        if (r > 0) reaction += sigma[k] * bem::length(sh->nrbuun[e]) / r;
      }
    double coulomb = 0;
    for (S_AT* s : sources) {
      if (!points && s == probes[i]) continue;
      double dx = s->x - y[0], dy = s->y - y[1], dz = s->z - y[2];
      // Compares the sum of the three absolute differences, not the distance: offsets of 0.05,
      // 0.04 and 0.02 add up to 0.11 and the source still counts, though it is only 0.067 A away.
      if (!points && probeObject != sh->cuob && std::fabs(dx) + std::fabs(dy) + std::fabs(dz) <= kSameAtom) continue;
      double r = std::sqrt(dx * dx + dy * dy + dz * dz);
      if (r > 0) coulomb += s->charge / r;
    }
    // Only the direct term is divided by ei here. Without a reaction part, a unit charge 4 A away
    // and ei = 4 give 0.25 / 4 * 332 = 20.75.
    value[i] = (coulomb / d.ei + reaction) * kCoulombFactor;
  }
  if (settingOn("l_info")) {
    double induced = 0, charge = 0;
    // The summary element carries the atom's total area, so one product per atom replaces the sum
    // over its elements.
    for (int k = 0; k < sh->nbuat; k++) induced += sigma[k] * sh->buel[bem::endElement(k)];
    for (S_AT* s : sources) charge += s->charge;
    wrou(" Total envelope area   = %f\n", envelopeArea());
    wrou(" Total envelope charge = %f\n", d.ei * induced);
    wrou(" Total atomic charge = %f\n", charge);
  }
  free(sigma);
  return value;
}

// The returned layer belongs to sh and must not be freed by the caller. It lasts until the layer
// two further on overwrites it or a new contouring starts.
float* mkPotentialLayer(const void* header, int z) {
  using namespace bornradii;
  if (!sh->bumt || sh->nbuat <= 0) {
    wrer("[3137] Boundary is not calculated");
    return nullptr;
  }
  const int* words = static_cast<const int*>(header);
  const int nx = words[0], ny = words[1];
  if (nx <= 0 || ny <= 0) return nullptr;
  // Widened before multiplying, so a large grid does not overflow an int.
  const long long points = static_cast<long long>(nx) * ny;
  // Layer 0 starts a contouring; a later layer without one starts it too.
  if (z == 0 || !sh->fu || !sh->buunve || sh->fuPoints != points) {
    free(sh->fu);
    free(sh->buunve);
    // Cleared before the solve, so that a failure below leaves no freed pointer behind and the
    // next call starts afresh.
    sh->fu = nullptr;
    sh->fuPoints = 0;
    sh->buunve = clbuunve(slotBit(sh->slat2) | 1u, bem::dielectric().e);
    if (!sh->buunve) return nullptr;
    // Room for two layers, so the previous one stays readable while the next is filled.
    sh->fu = NNEW(float, 2 * points);
    if (!sh->fu) return nullptr;
    sh->fuPoints = points;
    if (settingOn("l_info")) {
      double induced = 0, charge = 0;
      for (int k = 0; k < sh->nbuat; k++) induced += sh->buunve[k] * sh->buel[bem::endElement(k)];
      for (S_AT* a : bem::atomsOf(slotBit(sh->slat2) | 1u)) charge += a->charge;
      wrou(" Total envelope area   = %f\n", envelopeArea());
      wrou(" Total envelope charge = %f\n", bem::dielectric().ei * induced);
      wrou(" Total atomic charge = %f\n", charge);
    }
  }
  // Even layers use the first half and odd ones the second: layer 5 overwrites layer 3 and leaves
  // layer 4 in place.
  float* layer = sh->fu + (z % 2) * points;
  bornradii::LayerSources src;
  // These charges give the direct term and come from slat1, whereas the kept densities were solved
  // for slat2; the two sets may differ.
  src.fill(bem::atomsOf(slotBit(sh->slat1) | 1u));
  // The points of a row go in blocks of four, then two, then one: every
  // point sums the same terms in the same order as alone.
  for (int j = 0; j < ny; j++) {
    float* row = layer + static_cast<long long>(j) * nx;
    int i = 0;
    double y[4][3];
    // A row of 11 points takes two blocks of four, one of two and a single last point.
    for (; i + 4 <= nx; i += 4) {
      for (int q = 0; q < 4; q++)
        if (!grtoco(header, y[q], z, j, i + q)) return nullptr;
      src.values<4>(y, row + i);
    }
    for (; i + 2 <= nx; i += 2) {
      for (int q = 0; q < 2; q++)
        if (!grtoco(header, y[q], z, j, i + q)) return nullptr;
      src.values<2>(y, row + i);
    }
    for (; i < nx; i++) {
      if (!grtoco(header, y[0], z, j, i)) return nullptr;
      src.values<1>(y, row + i);
    }
  }
  return layer;
}

namespace bornradii {

// The colour of s = V / W: white at 0, blue at 1, red at -1.
void potentialColour(double s, float* rgb) {
  // Clamps s to [-1, 1] and bends it by a cubic that flattens out at both ends. s = 0.5 gives 0.5
  // * 2.75 / 2 = 0.6875, so the colour is (0.3125, 0.3125, 1).
  double u = s < -1 ? -1 : s > 1 ? 1 : s * (3 - s * s) / 2;
  if (u > 0) {
    rgb[0] = rgb[1] = static_cast<float>(1 - u);
    rgb[2] = 1;
  } else {
    // Also takes u = 0, which gives white.
    rgb[0] = 1;
    rgb[1] = rgb[2] = static_cast<float>(1 + u);
  }
}

}  // namespace bornradii

// Moves each vertex along its normal, computes one potential per occupied 1 A cube, then scales
// and colours. Apart from the colours it leaves the range in sh and the statistics in r_out,
// r_2out and i_out.
int krGrobPotential(S_VAGROB* grob, int fast, int offset) {
  using namespace bornradii;
  if (!grob) return 0;
  // Stays null in fast mode, which switches off the reaction loop below and makes the later free
  // harmless.
  double* sigma = nullptr;
  const bem::Dielectric d = bem::dielectric();
  if (!fast) {
    if (!sh->bumt || sh->nbuat <= 0) return wrer("[3138] Boundary is not calculated");
    sigma = clbuunve(slotBit(sh->slat1) | 1u, d.e);
    if (!sigma) return 0;
  }
  const int n = grob->npoints;
  // The colour array, three floats per vertex, is created on first use and stays with the object.
  // The comma expression frees the densities before returning 0.
  if (!grob->kr && n > 0 && !(grob->kr = NNEW(float, 3LL * n))) return free(sigma), 0;
  if (!grob->norm && n > 0 && !mkGrobNormal(grob)) return free(sigma), 0;
  // Prefers the probe radius the surface was built with; the setting serves when none is recorded.
  const double rp = sh->sfProbe > 0 ? sh->sfProbe : settingReal("waterRadius", 1.4);
  std::vector<double> probe(3 * static_cast<size_t>(n));
  double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
  for (int v = 0; v < n; v++)
    for (int i = 0; i < 3; i++) {
      double y = grob->points[3 * v + i] - rp * offset * grob->norm[3 * v + i];
      probe[3 * v + i] = y;
      lo[i] = std::fmin(lo[i], y), hi[i] = std::fmax(hi[i], y);
    }
  // Cubes of 1 A by index; only those holding a probe are computed.
  const long long nx = n ? static_cast<long long>(std::floor(hi[0] - lo[0])) + 1 : 0;
  const long long ny = n ? static_cast<long long>(std::floor(hi[1] - lo[1])) + 1 : 0;
  std::unordered_map<long long, double> cube;
  std::vector<double> value(n);
  std::vector<S_AT*> charges = bem::atomsOf(slotBit(sh->slat1) | 1u);
  const double eps = fast ? d.eo : d.ei;
  double most = 0, sum = 0, sum2 = 0;
  for (int v = 0; v < n; v++) {
    long long g[3];
    for (int i = 0; i < 3; i++) g[i] = static_cast<long long>(std::floor(probe[3 * v + i] - lo[i]));
    // Unique per cube because g[0] < nx and g[1] < ny. With nx = 10 and ny = 20, cube (3, 4, 5)
    // has key 3 + 40 + 1000 = 1043.
    const long long key = g[0] + g[1] * nx + g[2] * nx * ny;
    auto found = cube.find(key);
    if (found != cube.end()) {
      // A cube seen before skips the sums as well, so the mean and rmsd weigh cubes, not vertices.
      value[v] = found->second;
      continue;
    }
    double c[3];
    // The potential is taken at the cube's centre, so all vertices that fall in one cube get the
    // same colour.
    for (int i = 0; i < 3; i++) c[i] = lo[i] + g[i] + 0.5;
    double reaction = 0, coulomb = 0;
    for (int k = 0; sigma && k < sh->nbuat; k++) {
      double s = 0;
      for (int e = bem::firstElement(k); e < bem::endElement(k); e++) {
        const S_FLVECT& p = sh->cobuun[e];
        double r2 = (p.x - c[0]) * (p.x - c[0]) + (p.y - c[1]) * (p.y - c[1]) + (p.z - c[2]) * (p.z - c[2]);
        s += bem::length(sh->nrbuun[e]) / std::sqrt(std::fmax(rp, r2));
      }
      reaction += sigma[k] * s;
    }
    for (S_AT* a : charges) {
      double r = std::sqrt((a->x - c[0]) * (a->x - c[0]) + (a->y - c[1]) * (a->y - c[1]) + (a->z - c[2]) * (a->z - c[2]));
      if (r > 0) coulomb += a->charge / r;
    }
    double V = kCoulombFactor * (reaction + coulomb / eps);
    cube[key] = value[v] = V;
    most = std::fmax(most, std::fabs(V));
    sum += V;
    sum2 += V * V;
  }
  free(sigma);
  double w = settingReal("maxColorPotential", 5.0);
  // A setting of 0 asks for automatic scaling: the largest magnitude found becomes the full
  // colour.
  if (w == 0) {
    w = most;
    if (settingOn("l_warn")) wrou(" color_grob> potential range is %f:%f\n", -w, w);
  }
  sh->potentialRangeSet = 1;
  sh->potentialRange[0] = -w;
  sh->potentialRange[1] = w;
  // w is still 0 here only when no potential differs from 0; the vertices then turn white without
  // a division by zero.
  for (int v = 0; v < n; v++) potentialColour(w != 0 ? value[v] / w : 0, grob->kr + 3 * v);
  const long long nc = static_cast<long long>(cube.size());
  // The variance is the mean square less the squared mean. Potentials 1 and 3 give sum 4, sum2 10
  // and mean 2, so (10 - 8) / 2 = 1. Rounding can push it slightly below 0, which fmax stops
  // before the root.
  double mean = nc ? sum / nc : 0, rmsd = nc ? std::sqrt(std::fmax(0, (sum2 - mean * sum) / nc)) : 0;
  setSettingReal("r_out", mean);
  setSettingReal("r_2out", rmsd);
  setSettingInteger("i_out", nc);
  if (settingOn("l_info"))
    wrou(" Mean potential r_out=%.2f  Rmsd r_2out=%.2f Number of cubes i_out = %d\n", mean, rmsd, static_cast<int>(nc));
  return 1;
}
