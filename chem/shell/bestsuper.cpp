// The best superposition of two molecules by their chemistry: pairs from
// a substructure match or the maximum common substructure, every
// symmetry mapping of one side weighed (fitted unless a lower bound of its
// deviation shows it cannot win), the lowest deviation kept.
#include "chem/shell/bestsuper.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/shell/chemfromatoms.h"
#include "chem/shell/objsymmetry.h"  // makeChemSym
#include "chem/smiles/mcs.h"
#include "chem/smiles/objsearch.h"  // slotGraphAtoms
#include "engine/forcefield/surface/superdmin.h"
#include "engine/forcefield/surface/superpair.h"  // sizedArray
#include "engine/forcefield/surface/superpose.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tempvals.h"  // mkbfdbay
#include "engine/shell/vars/vkvars.h"

namespace bestsuper_cpp {

const int kMaxAtoms = 500;
const int kMaxMcsPairs = 255;
const int kMaxMappings = 1000;
const double kNoFit = 1.8446743523953730e19;
const double kNone = 3.4028234663852886e38;

// One side: its chemical, the 3D atoms behind its atoms (empty for a
// given chemical) and their coordinates, three per atom.
struct S_SIDE {
  Chemical c;
  std::vector<S_AT*> atoms;
  std::vector<int> listIndex;  // per chemical atom its place among the slot's heavy atoms
  std::vector<double> xyz;
};

// The heavy atoms of the slot (of the molecule when given) in slot order:
// the atoms of find molecule's graphs, so that its pair indices agree.
std::vector<S_AT*> sideAtoms(int slot, S_ML* molecule) {
  std::vector<S_AT*> out;
  for (S_AT* a : slotGraphAtoms(slot))
    if (!molecule || (a->re && a->re->ml == molecule)) out.push_back(a);
  return out;
}

// The side's chemical in its symmetry form, so that the two oxygens of a
// carboxylate (and the like) are alike and their mappings get tried. The
// pairs index the side's atoms, so a form that changed the atom count is
// not taken.
void symmetryForm(S_SIDE* s) {
  Chemical sym = s->c.makeCopy();
  if (sym.isNull()) return;
  makeChemSym(sym.data(), nullptr);
  if (sym->nAtoms() == s->c->nAtoms()) s->c = sym;
}

// A side from a chemical (a private copy) or from the slot's atoms. The
// chemical's atom i stands for atoms[i]. False when empty.
bool makeSide(int slot, S_ML* molecule, ChemicalData* chem, S_SIDE* s) {
  if (chem) {
    s->c = Chemical(new ChemicalData(*chem));
    if (s->c.isNull()) return false;
    const int n = s->c->nAtoms();
    s->xyz.resize(3 * static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
      const S_KIV_AT& a = chem->atom(i);
      s->xyz[3 * i] = a.x, s->xyz[3 * i + 1] = a.y, s->xyz[3 * i + 2] = a.z;
    }
    // The private copy takes the form itself; the rare form that changed
    // the atom count gives way to a plain copy again.
    makeChemSym(s->c.data(), nullptr);
    if (s->c->nAtoms() != n) s->c = Chemical(new ChemicalData(*chem));
    return n > 0;
  }
  std::vector<S_AT*> list = sideAtoms(slot, molecule);
  if (list.empty()) return false;
  std::vector<int> map;
  s->c = chemical_from_atli(list, 0, &map, false, HM_KEEP, CF_NOSORT | CF_DROP_METALS, nullptr);
  if (s->c.isNull()) return false;
  symmetryForm(s);
  const int n = s->c->nAtoms();
  s->atoms.assign(static_cast<size_t>(n), nullptr);
  s->listIndex.assign(static_cast<size_t>(n), 0);
  s->xyz.resize(3 * static_cast<size_t>(n));
  for (int i = 0; i < n; i++) {
    const int k = i < static_cast<int>(map.size()) ? map[i] : i;
    const bool inList = k >= 0 && k < static_cast<int>(list.size());
    S_AT* a = inList ? list[k] : list[0];
    s->atoms[i] = a;
    s->listIndex[i] = inList ? k : 0;
    s->xyz[3 * i] = a->x, s->xyz[3 * i + 1] = a->y, s->xyz[3 * i + 2] = a->z;
  }
  return n > 0;
}

// The pattern's atoms found whole in the target: pairs (pattern, target).
bool substructurePairs(ChemicalData* pattern, ChemicalData* target, std::vector<int>* p, std::vector<int>* t) {
  for (unsigned flags : {0x2u, 0x4002u}) {
    NumVector<int> tv, pv;
    if (target->match(AT_MARKED, pattern, flags, &tv, &pv) < 1) continue;
    p->clear(), t->clear();
    for (int k = 0; k < tv.size() && k < pv.size(); k++) {
      if (pv[k] < 0 || tv[k] < 0) continue;
      p->push_back(pv[k]);
      t->push_back(tv[k]);
    }
    if (!p->empty()) return true;
  }
  return false;
}

// Each atom of the piece found in the chemical among its available atoms:
// per piece atom the chemical's atom, or -1.
std::vector<int> findPiece(ChemicalData* piece, ChemicalData* c) {
  std::vector<int> at(static_cast<size_t>(piece->nAtoms()), -1);
  NumVector<int> target, pattern;
  if (c->match(AT_MARKED, piece, 0x22, &target, &pattern) < 1) return at;
  for (int k = 0; k < target.size() && k < pattern.size(); k++)
    if (pattern[k] >= 0 && pattern[k] < piece->nAtoms()) at[pattern[k]] = target[k];
  return at;
}

bool found(const std::vector<int>& at) {
  for (int a : at)
    if (a >= 0) return true;
  return false;
}

// The pairs of one common piece, its charges, hydrogen counts and query
// attributes dropped; when either search fails its ring atoms widen to
// any aromatic or any atom (a ring cut open by the common part may have
// lost its aromaticity). Paired atoms are no longer available. True when
// the piece gave pairs.
bool piecePairs(ChemicalData* piece, ChemicalData* a, ChemicalData* b, std::vector<int>* pa, std::vector<int>* pb) {
  for (int i = 0; i < piece->nAtoms(); i++) {
    S_KIV_AT& x = piece->atom(i);
    S_KIV_AT_COMMON plain;
    plain.element = x.common.element;
    x.common = plain;
    x.hStored = 0;
  }
  std::vector<int> inA = findPiece(piece, a), inB = findPiece(piece, b);
  if (!found(inA) || !found(inB)) {
    for (int i = 0; i < piece->nAtoms(); i++) {
      S_KIV_AT& x = piece->atom(i);
      if (x.ringSizes) x.common.element = (x.flags & AT_AROMATIC) ? EL_AROMATIC : EL_ANY;
    }
    inA = findPiece(piece, a);
    inB = findPiece(piece, b);
  }
  bool any = false;
  for (size_t k = 0; k < inA.size(); k++) {
    if (inA[k] < 0 || inB[k] < 0) continue;
    pa->push_back(inA[k]);
    pb->push_back(inB[k]);
    a->atom(inA[k]).flags &= ~AT_AVAILABLE;
    b->atom(inB[k]).flags &= ~AT_AVAILABLE;
    any = true;
  }
  return any;
}

bool commonPieces(ChemicalData* a, ChemicalData* b, int mode, GVector<Chemical>* pieces) {
  const int minSize = static_cast<int>(settingInteger("minMCSFragmentSize", 3));
  const int timeLimit = static_cast<int>(settingInteger("mcsTimeout", 100));
  a->MCES(b, pieces, nullptr, nullptr, true, mode, false, nullptr, minSize, timeLimit);
  return pieces->size() > 0 && !(*pieces)[0].isNull() && (*pieces)[0]->nAtoms() > 0;
}

double dist2(const double* p, const double* q) {
  const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
  return dx * dx + dy * dy + dz * dz;
}

// The point q moved by the row-major matrix.
void moved(const double* rm, const double* q, double* out) {
  for (int r = 0; r < 3; r++) out[r] = rm[4 * r] * q[0] + rm[4 * r + 1] * q[1] + rm[4 * r + 2] * q[2] + rm[4 * r + 3];
}

// R_2out: the single-precision distance of each used pair after the fit.
void writeDeviations(double** first, double** second, int n, const double* rm) {
  S_VADBAY* out = superpair::sizedArray("R_2out", n);
  if (!out) return;
  for (int k = 0; k < n; k++) {
    double q[3] = {second[k][0], second[k][1], second[k][2]};
    if (rm) moved(rm, second[k], q);
    const float dx = static_cast<float>(first[k][0] - q[0]), dy = static_cast<float>(first[k][1] - q[1]),
                dz = static_cast<float>(first[k][2] - q[2]);
    out->pt[k] = std::sqrt(dx * dx + dy * dy + dz * dz);
  }
}

bool fitsInBytes(const std::vector<int>& v) {
  for (int x : v)
    if (x < 0 || x > 255) return false;
  return true;
}

// A lower bound of the mean square deviation that superd reports for n >= 3
// pairs (x, y): that deviation is (e0 - 2 lambda) / n, e0 the sum of their
// squared distances from their centres, lambda the largest eigenvalue of
// the quaternion matrix of the correlation u (u[a][b] the sum of y_a x_b
// over the centred pairs). Newton's method on its characteristic
// polynomial, whose roots are all real, falls from the start e0 / 2 (above
// every root) towards lambda without passing it. Each step is thus a valid
// bound; the steps stop once they barely move.
double boundOf(const double u[3][3], double e0, int n) {
  const double sxx = u[0][0], sxy = u[0][1], sxz = u[0][2], syx = u[1][0], syy = u[1][1], syz = u[1][2],
               szx = u[2][0], szy = u[2][1], szz = u[2][2];
  // The symmetric 4 x 4 matrix whose largest eigenvalue is the sum of the
  // singular values of u, the smallest one signed by det u.
  const double k[4][4] = {{sxx + syy + szz, syz - szy, szx - sxz, sxy - syx},
                          {syz - szy, sxx - syy - szz, sxy + syx, szx + sxz},
                          {szx - sxz, sxy + syx, -sxx + syy - szz, syz + szy},
                          {sxy - syx, szx + sxz, syz + szy, -sxx - syy + szz}};
  double f2 = 0;
  for (int a = 0; a < 3; a++)
    for (int b = 0; b < 3; b++) f2 += u[a][b] * u[a][b];
  const double det = u[0][0] * (u[1][1] * u[2][2] - u[1][2] * u[2][1]) -
                     u[0][1] * (u[1][0] * u[2][2] - u[1][2] * u[2][0]) +
                     u[0][2] * (u[1][0] * u[2][1] - u[1][1] * u[2][0]);
  // det k by cofactors of its first row.
  auto det3 = [](double a, double b, double c, double d, double e, double f, double g, double h, double i) {
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  };
  const double c0 = k[0][0] * det3(k[1][1], k[1][2], k[1][3], k[2][1], k[2][2], k[2][3], k[3][1], k[3][2], k[3][3]) -
                    k[0][1] * det3(k[1][0], k[1][2], k[1][3], k[2][0], k[2][2], k[2][3], k[3][0], k[3][2], k[3][3]) +
                    k[0][2] * det3(k[1][0], k[1][1], k[1][3], k[2][0], k[2][1], k[2][3], k[3][0], k[3][1], k[3][3]) -
                    k[0][3] * det3(k[1][0], k[1][1], k[1][2], k[2][0], k[2][1], k[2][2], k[3][0], k[3][1], k[3][2]);
  const double c2c = -2 * f2, c1c = -8 * det;
  double lambda = e0 / 2;
  for (int it = 0; it < 60; it++) {
    const double l2 = lambda * lambda;
    const double p = (l2 + c2c) * l2 + c1c * lambda + c0;
    const double dp = 4 * l2 * lambda + 2 * c2c * lambda + c1c;
    if (!(dp > 0)) break;
    const double step = p / dp;
    if (!(step > 0)) break;
    lambda -= step;
    if (step < 1e-11 * (std::fabs(lambda) + 1e-300)) break;
  }
  return (e0 - 2 * lambda) / n;
}

// The bound for the pairs (first[k], second[k]); scale gets e0 / n, the
// deviation of no rotation at all about the centres.
double fitLowerBound(double* const* first, double* const* second, int n, double* scale) {
  double c1[3] = {0, 0, 0}, c2[3] = {0, 0, 0};
  for (int i = 0; i < n; i++)
    for (int k = 0; k < 3; k++) c1[k] += first[i][k], c2[k] += second[i][k];
  for (int k = 0; k < 3; k++) c1[k] /= n, c2[k] /= n;
  double u[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, e0 = 0;
  for (int i = 0; i < n; i++) {
    const double x[3] = {first[i][0] - c1[0], first[i][1] - c1[1], first[i][2] - c1[2]};
    const double y[3] = {second[i][0] - c2[0], second[i][1] - c2[1], second[i][2] - c2[2]};
    e0 += x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + y[0] * y[0] + y[1] * y[1] + y[2] * y[2];
    for (int a = 0; a < 3; a++)
      for (int b = 0; b < 3; b++) u[a][b] += y[a] * x[b];
  }
  *scale = e0 / n;
  return boundOf(u, e0, n);
}

// The distinct restrictions of the mappings to the base atoms: an open
// hash of the first mapping of each.
class Restrictions {
public:
  Restrictions(const Array<int>& perms, int np, const std::vector<int>& base, int m)
      : perms_(perms), np_(np), base_(base) {
    size_t size = 16;
    while (size < 2 * static_cast<size_t>(m)) size *= 2;
    slots_.assign(size, -1);
  }
  // True when an earlier mapping maps the base atoms as perm does; else
  // mapping j is kept.
  bool repeated(const std::vector<int>& perm, int j) {
    uint64_t h = 1469598103934665603ull;
    for (int v : perm) h = (h ^ uint64_t(uint32_t(v))) * 1099511628211ull;
    const size_t mask = slots_.size() - 1;
    for (size_t i = size_t(h ^ (h >> 31)) & mask;; i = (i + 1) & mask) {
      const int e = slots_[i];
      if (e < 0) {
        slots_[i] = j;
        return false;
      }
      const int* map = &perms_[e * np_];
      size_t k = 0;
      while (k < perm.size() && map[base_[k]] == perm[k]) k++;
      if (k == perm.size()) return true;
    }
  }

private:
  const Array<int>& perms_;
  int np_;
  const std::vector<int>& base_;
  std::vector<int> slots_;  // mapping numbers, -1 empty; at most half full
};

}  // namespace bestsuper_cpp

int chemical_mcs_pairs(ChemicalData* a, ChemicalData* b, int* pairsA, int* pairsB, int capacity, const int* mapA,
                       const int* mapB, unsigned long long options) {
  using namespace bestsuper_cpp;
  if (!a || !b) return 0;
  const int mode = (options & BS_HEAVY) ? MCS_HEAVY : (options & BS_FAST) ? MCS_FAST : MCS_AUTO;
  GVector<Chemical> pieces;
  if (!commonPieces(a, b, mode, &pieces)) {
    if (mode == MCS_HEAVY) return 0;
    pieces = GVector<Chemical>();
    if (!commonPieces(a, b, MCS_HEAVY, &pieces)) return 0;
  }
  for (ChemicalData* c : {a, b})
    for (int i = 0; i < c->nAtoms(); i++) c->atom(i).flags |= AT_AVAILABLE;
  int n = 0;
  for (int k = 0; k < pieces.size(); k++) {
    if (pieces[k].isNull() || pieces[k]->nAtoms() == 0) continue;
    Chemical piece = pieces[k].makeCopy();
    std::vector<int> pa, pb;
    const bool any = piecePairs(piece.data(), a, b, &pa, &pb);
    for (size_t j = 0; j < pa.size() && n < capacity; j++, n++) {
      pairsA[n] = mapA ? mapA[pa[j]] : pa[j];
      pairsB[n] = mapB ? mapB[pb[j]] : pb[j];
    }
    if (any && !(options & BS_ALL)) break;
  }
  return n;
}

int chemical_mcs_new(ChemicalData* a, ChemicalData* b, unsigned char* pairsA, unsigned char* pairsB, int capacity,
                     const int* mapA, const int* mapB, unsigned long long options) {
  using namespace bestsuper_cpp;
  if (capacity <= 0) return 0;
  std::vector<int> pa(static_cast<size_t>(capacity)), pb(static_cast<size_t>(capacity));
  const int n = chemical_mcs_pairs(a, b, pa.data(), pb.data(), capacity, mapA, mapB, options);
  pa.resize(static_cast<size_t>(n));
  pb.resize(static_cast<size_t>(n));
  if (!fitsInBytes(pa) || !fitsInBytes(pb)) return wrer("molecule is too large\n");
  for (int k = 0; k < n; k++) {
    if (pairsA) pairsA[k] = static_cast<unsigned char>(pa[k]);
    if (pairsB) pairsB[k] = static_cast<unsigned char>(pb[k]);
  }
  return n;
}

int chemical_best_super(int slotA, int slotB, int slotC, S_ML* molA, S_ML* molB, ChemicalData* chemA,
                        ChemicalData* chemB, double* deviation, double* matrix, unsigned long long options,
                        unsigned char* mapA, unsigned char* mapB, int mappingNumber) {
  using namespace bestsuper_cpp;
  if (options & BS_PHARMACOPHORE) {
    double score = 0;
    return chemical_pharm_super(slotA, slotB, (options & BS_INPLACE) != 0, &score, deviation, matrix, options);
  }
  S_SIDE A, B;
  if (!makeSide(slotA, molA, chemA, &A) || !makeSide(slotB, molB, chemB, &B)) return 0;
  ChemicalData* ca = A.c.data();
  ChemicalData* cb = B.c.data();
  if (ca->nAtoms() > kMaxAtoms || cb->nAtoms() > kMaxAtoms) return wrer("molecule is too large\n");
  const bool info = settingOn("l_info");

  // The smaller side (atoms, then bonds) is the pattern.
  const bool aPattern =
      ca->nAtoms() < cb->nAtoms() || (ca->nAtoms() == cb->nAtoms() && ca->nBonds() < cb->nBonds());
  std::vector<int> pa, pb;  // pair indices into A and into B
  bool permuteA;
  {
    std::vector<int> p, t;
    if (substructurePairs(aPattern ? ca : cb, aPattern ? cb : ca, &p, &t)) {
      pa = aPattern ? p : t;
      pb = aPattern ? t : p;
      permuteA = aPattern;
    } else {
      if (info) wrou(" Info> maximum common substructure mode\n");
      std::vector<int> x(kMaxMcsPairs), y(kMaxMcsPairs);
      const int n = chemical_mcs_pairs(ca, cb, x.data(), y.data(), kMaxMcsPairs, nullptr, nullptr, options);
      pa.assign(x.begin(), x.begin() + n);
      pb.assign(y.begin(), y.begin() + n);
      permuteA = false;
    }
  }
  if ((options & BS_THRESHOLD) && mcs_distance_threshold >= 0 && !A.atoms.empty()) {
    std::vector<int> na, nb;
    const double limit = mcs_distance_threshold * mcs_distance_threshold;
    for (size_t k = 0; k < pa.size(); k++)
      if (dist2(&A.xyz[3 * pa[k]], &B.xyz[3 * pb[k]]) <= limit) na.push_back(pa[k]), nb.push_back(pb[k]);
    pa.swap(na);
    pb.swap(nb);
  }
  const int n = static_cast<int>(pa.size());
  if (n == 0) return 0;

  // The symmetry mappings of the permuted side: entry j of a mapping is the
  // atom that atom j stands for.
  ChemicalData* cp = permuteA ? ca : cb;
  const int np = cp->nAtoms();
  Array<int> perms;
  int m = cp->enumerateCIP(perms, kMaxMappings, 0);
  if (m <= 0) {
    m = 1;
    perms.count = 0;
    for (int i = 0; i < np; i++) perms.append(i);
  }
  std::vector<int>& base = permuteA ? pa : pb;

  const uint32_t third = slotBit(slotC == -1 ? 0 : slotC);
  const bool atomsSides = !A.atoms.empty() && !B.atoms.empty();
  const bool inPlace = (options & BS_INPLACE) != 0;
  const bool bug = settingOn("l_bug");
  const int first = (mappingNumber >= 1 && mappingNumber <= m) ? mappingNumber - 1 : 0;
  std::vector<double*> pts1, pts2;
  std::vector<int> perm(static_cast<size_t>(n));
  double best = kNone, bestMatrix[16] = {0};
  int bestJ = -1;
  bool haveMatrix = false;
  // Mappings that agree on the paired atoms give the same fit: only the
  // first of them is fitted (a later equal one never beats it). The trace
  // settings report every mapping, so they see all of them.
  const bool dedupe = !info && !bug && mappingNumber == -1 && m > 1;
  Restrictions seen(perms, np, base, m);
  // The pairs of mapping j into pts1 and pts2; the number used.
  auto collect = [&](int j) {
    const int* map = &perms[j * np];
    for (int k = 0; k < n; k++) perm[k] = map[base[k]];
    pts1.clear(), pts2.clear();
    for (int k = 0; k < n; k++) {
      const int ia = permuteA ? perm[k] : pa[k], ib = permuteA ? pb[k] : perm[k];
      if (atomsSides && !((A.atoms[ia]->selMask & third) || (B.atoms[ib]->selMask & third))) continue;
      if (atomsSides && bug) wrou("(%s-%s)\n", A.atoms[ia]->name, B.atoms[ib]->name);
      pts1.push_back(&A.xyz[3 * ia]);
      pts2.push_back(&B.xyz[3 * ib]);
    }
    return static_cast<int>(pts1.size());
  };
  std::vector<int> order;  // the mappings to fit, in their order
  for (int j = first; j < m; j++) {
    if (dedupe) {
      const int* map = &perms[j * np];
      for (int k = 0; k < n; k++) perm[k] = map[base[k]];
      if (seen.repeated(perm, j)) continue;
    }
    order.push_back(j);
  }
  // Most mappings fit far worse than the best one. A lower bound of each
  // deviation, a fraction of a fit's cost, settles them: one fit of the
  // mapping with the least bound gives a deviation D, and a mapping whose
  // bound lies above D cannot win (nor tie: the first of equal ones wins).
  // The margin stands for the rounding of the bound, far above it. The fits
  // made are the same as without the bounds, so the result is too.
  if (dedupe && !inPlace && !(options & BS_ROBUST) && n >= 3 && order.size() > 1) {
    std::vector<double> bound(order.size());
    double scale = 0;
    bool whole = true;
    // Whether the paired atoms of the permuted side are all of its atoms.
    bool everyAtom = !atomsSides && n == np;
    std::vector<char> seenAtom(static_cast<size_t>(np), 0);
    for (int k = 0; k < n && everyAtom; k++) {
      everyAtom = base[k] >= 0 && base[k] < np && !seenAtom[base[k]];
      if (everyAtom) seenAtom[base[k]] = 1;
    }
    if (everyAtom) {
      // Every mapping pairs all atoms of the permuted side: the centres
      // and e0 are those of every mapping, and the points are centred once.
      std::vector<double> fixed(3 * static_cast<size_t>(n)), moving(3 * static_cast<size_t>(np));
      double cf[3] = {0, 0, 0}, cm[3] = {0, 0, 0};
      for (int k = 0; k < n; k++)
        for (int a = 0; a < 3; a++) {
          fixed[3 * k + a] = permuteA ? B.xyz[3 * pb[k] + a] : A.xyz[3 * pa[k] + a];
          moving[3 * k + a] = permuteA ? A.xyz[3 * k + a] : B.xyz[3 * k + a];
          cf[a] += fixed[3 * k + a], cm[a] += moving[3 * k + a];
        }
      double e0 = 0;
      for (int k = 0; k < n; k++)
        for (int a = 0; a < 3; a++) {
          fixed[3 * k + a] -= cf[a] / n, moving[3 * k + a] -= cm[a] / n;
          e0 += fixed[3 * k + a] * fixed[3 * k + a] + moving[3 * k + a] * moving[3 * k + a];
        }
      scale = e0 / n;
      for (size_t i = 0; i < order.size(); i++) {
        const int* map = &perms[order[i] * np];
        double u[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
        for (int k = 0; k < n; k++) {
          const double* f = &fixed[3 * k];
          const double* g = &moving[3 * map[base[k]]];
          // x is side A's point, y side B's.
          const double* x = permuteA ? g : f;
          const double* y = permuteA ? f : g;
          for (int a = 0; a < 3; a++)
            for (int b = 0; b < 3; b++) u[a][b] += y[a] * x[b];
        }
        bound[i] = boundOf(u, e0, n);
      }
    } else {
      for (size_t i = 0; i < order.size() && whole; i++) {
        whole = collect(order[i]) == n;
        double s = 0;
        if (whole) bound[i] = fitLowerBound(pts1.data(), pts2.data(), n, &s);
        scale = std::fmax(scale, s);
      }
    }
    size_t least = 0;
    for (size_t i = 1; i < order.size() && whole; i++)
      if (bound[i] < bound[least]) least = i;
    double d = 0, rm[16];
    if (whole && collect(order[least]) == n && superd(pts1.data(), pts2.data(), nullptr, n, rm, &d)) {
      const double limit = std::fmax(d, 0.0) + 1e-6 * scale + 1e-9;
      std::vector<int> kept;
      for (size_t i = 0; i < order.size(); i++)
        if (bound[i] <= limit || i == least) kept.push_back(order[i]);
      order.swap(kept);
    }
  }
  for (int j : order) {
    const int used = collect(j);
    if (used == 0) return wrer("Third selection is empty\n");
    if (mappingNumber != -1) break;
    double d = 0, rm[16] = {0};
    if (inPlace) {
      for (int k = 0; k < used; k++) d += dist2(pts1[k], pts2[k]);
      d /= used;
    } else if (options & BS_ROBUST) {
      if (!superd_min(pts1.data(), pts2.data(), nullptr, used, rm, &d, 0)) return 0;
    } else if (!superd(pts1.data(), pts2.data(), nullptr, used, rm, &d)) {
      continue;
    }
    if (d < 0) d = 0;
    if (info) wrou(" Info> %d rmsd=%f\n", j, std::sqrt(d));
    if (d < best) {
      best = d;
      bestJ = j;
      if (!inPlace) std::memcpy(bestMatrix, rm, sizeof bestMatrix), haveMatrix = true;
      if (options & BS_DEVIATIONS) writeDeviations(pts1.data(), pts2.data(), used, inPlace ? nullptr : rm);
    }
  }
  if (matrix && haveMatrix) std::memcpy(matrix, bestMatrix, sizeof bestMatrix);
  if (deviation) *deviation = bestJ >= 0 ? std::sqrt(best) : kNoFit;
  const int* map = &perms[(bestJ >= 0 ? bestJ : first) * np];
  for (int k = 0; k < n; k++) base[k] = map[base[k]];
  if (mappingNumber == -1 && info) wrou(" Info> permutations processed = %d\n", m);
  // With 3D sides the indices are those of the slot's heavy atoms.
  for (int k = 0; k < n; k++) {
    if (!A.atoms.empty()) pa[k] = A.listIndex[pa[k]];
    if (!B.atoms.empty()) pb[k] = B.listIndex[pb[k]];
  }
  if ((mapA || mapB) && (!fitsInBytes(pa) || !fitsInBytes(pb))) return wrer("molecule is too large\n");
  for (int k = 0; k < n; k++) {
    if (mapA) mapA[k] = static_cast<unsigned char>(pa[k]);
    if (mapB) mapB[k] = static_cast<unsigned char>(pb[k]);
  }
  return n;
}

void chemical_best_super_mutli(ChemicalData** chemicals, int count, int slot, S_ML* molecule, ChemicalData* templ,
                               double* out, unsigned long long options) {
  using namespace bestsuper_cpp;
  const bool info = settingOn("l_info");
  setSettingLogical("l_info", 0);
  bool warned = false;
  const bool warn = settingOn("l_warn");
  for (int i = 0; i < count; i++) {
    out[i] = 999;
    ChemicalData* c = chemicals[i];
    if (!c) continue;
    bool threeD = false;
    for (int k = 0; k < c->nAtoms() && !threeD; k++) threeD = c->atom(k).z != 0;
    if (!threeD) {
      if (warn && !warned) wrwarn(" Warning> chemical array conatains 2D molecules\n");
      warned = true;
      continue;
    }
    double d = 0;
    if (chemical_best_super(-1, slot, -1, nullptr, molecule, c, templ, &d, nullptr, options, nullptr, nullptr, -1) > 0)
      out[i] = d;
  }
  setSettingLogical("l_info", info ? 1 : 0);
}

int chemical_pharm_super(int slotA, int slotB, bool inPlace, double* score, double* deviation, double* matrix,
                         unsigned long long options) {
  (void)options;
  Chemical query = chemical_from_as_li(slotBit(slotA), nullptr, nullptr, nullptr, false, HM_REMOVE, nullptr,
                                       CF_QUERY, nullptr, nullptr);
  Chemical target =
      chemical_from_as_li(slotBit(slotB), nullptr, nullptr, nullptr, false, HM_REMOVE, nullptr, 0, nullptr, nullptr);
  if (query.isNull() || target.isNull() || query->nAtoms() == 0 || target->nAtoms() == 0) return 0;
  double s = 0;
  const bool ok = target->pharmMatch(0, query, inPlace, deviation, matrix, &s, nullptr, 1.0);
  if (score) *score = s;
  setSettingReal("r_2out", s);
  return ok ? target->nAtoms() : 0;
}

S_VADBAY* chemical_pharm_super_multi(int slot, ChemicalData** chemicals, int count, unsigned long long options) {
  S_VADBAY* out = mkbfdbay(count);
  if (!out) return nullptr;
  for (int i = 0; i < count; i++) out->pt[i] = 3.4028234663852886e38;
  Chemical query =
      chemical_from_as_li(slotBit(slot), nullptr, nullptr, nullptr, false, HM_REMOVE, nullptr, 0, nullptr, nullptr);
  if (query.isNull() || query->nAtoms() == 0) return out;
  for (int i = 0; i < count; i++) {
    if (!chemicals[i]) continue;
    double d = 3.4028234663852886e38;
    if (chemicals[i]->pharmMatch(0, query, (options & BS_INPLACE) != 0, &d, nullptr, nullptr, nullptr, 1.0))
      out->pt[i] = d;
  }
  return out;
}
