// vkdicf: the distance of each conformation of the shell's stack from the
// current object by the compareMethod preference. "variables" and "atoms
// static" read rows of values: a series (mode 1 to mode 3) keeps one row per
// conformation of what is compared (the compared variable values, or the
// compared atoms' coordinates), filled on first use, so that a
// compression's quadratic walk reads a small dense matrix instead of whole
// conformations and rebuilds each conformation's coordinates once rather
// than once per comparison. The superimposed, interface and water methods
// place each conformation in the object in turn and measure it against the
// object's positions saved before the first.
#include "engine/objects/model/compare.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/objects/model/confstack.h"
#include "chem/shell/objsymmetry.h"  // chemical_self_rmsd
#include "engine/forcefield/surface/superpose.h"  // superf
#include "engine/objects/model/superpose_services.h"  // self_super
#include "engine/objects/build/ictree.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"  // S_RETY
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"

namespace dicfwork {

const double kDegrees = 57.29577951308232;
const double kTwoPi = 6.283185307179586;
const double kNotCompared = 9.99;  // the distance of a conformation that cannot be compared
const unsigned long long kCartesian = 1ULL << 30;
enum {
  M_VARIABLES = 0, M_ATOMS = 1, M_SUPERIMPOSED = 2, M_INTERFACE = 3, M_CHEMICAL_STATIC = 4,
  M_CHEMICAL_SUPER = 5, M_WATER = 6
};
const int kMaxWaters = 32;  // the greedy matching's cost table is kMaxWaters squared
enum { SLOT_VALUES = 30 };  // the first variable value of a conformation, in 8-byte slots

// What one call or one series compares.
struct Compared {
  int method = M_VARIABLES;
  std::vector<S_AT*> atoms;     // the object's atoms in chain order (the stack's order)
  std::vector<int> at;          // value offsets (variables) or atom indices (atoms)
  std::vector<double> period;   // variables: 0 for a plain difference, else the period
  std::vector<double> inverse;  // 1 / period, 0 for a plain difference
  // Values per row, padded with zeros to a multiple of 8 for the sums.
  int width() const {
    int n = method == M_VARIABLES ? static_cast<int>(at.size()) : 3 * static_cast<int>(at.size());
    return (n + 7) & ~7;
  }
};

// The prepared series: rows of the stack's conformations while it lasts.
struct Series {
  bool on = false;
  Compared c;
  const S_AK* ak = nullptr;
  const void* data = nullptr;
  int count = 0;
  std::vector<double> rows;
  std::vector<unsigned char> ready;
  int reference = -1;  // the conformation the object holds, when the caller said so
  // Deviations of the references lo..hi from the conformations first on
  // below each, row by row (reference r at (r - lo) * (hi - first)).
  std::vector<double> block;
  int first = -1, lo = -1, hi = -1;
};

// References per block: their rows stay in the processor's cache while
// the rows below them pass by once for all of them.
const int kBlock = 16;
Series series;

unsigned char* confBytes(const S_AK* ak, int k) {
  return static_cast<unsigned char*>(ak->data) + static_cast<size_t>(k) * ak->blocks * CF_BLOCK;
}
S_CF* confAt(const S_AK* ak, int k) { return reinterpret_cast<S_CF*>(confBytes(ak, k)); }
const double* valuesOf(const S_AK* ak, int k) {
  return reinterpret_cast<const double*>(confBytes(ak, k)) + SLOT_VALUES;
}

// The compared set of the current object: variables of variable slot 1
// (bit 1 of the masks), or atoms of atom slot 1 (bit 1 of sel).
void collect(S_OB* ob, int method, Compared* c) {
  c->method = method;
  c->atoms.clear();
  c->at.clear();
  c->period.clear();
  c->inverse.clear();
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next) c->atoms.push_back(a);
  for (size_t i = 0; i < c->atoms.size(); i++) {
    S_AT* a = c->atoms[i];
    int k = static_cast<int>(i);
    if (method == M_ATOMS) {
      if (a->selMask & 2u) c->at.push_back(k);
      continue;
    }
    S_VK* vk = a->vk;
    if (!vk) continue;
    if (vk->tMask & 2u) {
      c->at.push_back(3 * k);
      c->period.push_back(vk->tKind > 1 ? kTwoPi / vk->tKind : kTwoPi);
    }
    if (vk->aMask & 2u) c->at.push_back(3 * k + 1), c->period.push_back(0);
    if (vk->bMask & 2u) c->at.push_back(3 * k + 2), c->period.push_back(0);
  }
  for (double p : c->period) c->inverse.push_back(p > 0 ? 1 / p : 0);
  if (method == M_VARIABLES)
    c->period.resize(static_cast<size_t>(c->width()), 0), c->inverse.resize(c->period.size(), 0);
}

// The compared values of the object as it stands: variables, or the
// compared atoms' coordinates.
void objectRow(const Compared& c, double* row) {
  for (size_t i = 0; i < c.at.size(); i++) {
    if (c.method == M_VARIABLES) {
      int k = c.at[i];
      const S_VK* vk = c.atoms[static_cast<size_t>(k / 3)]->vk;
      row[i] = k % 3 == 0 ? vk->torsion : k % 3 == 1 ? vk->angle : vk->bond;
    } else {
      const S_AT* a = c.atoms[static_cast<size_t>(c.at[i])];
      row[3 * i] = a->x, row[3 * i + 1] = a->y, row[3 * i + 2] = a->z;
    }
  }
}

// Writes the variables of conformation k (or of the saved block) into the
// object's records.
void writeVariables(const Compared& c, const double* v) {
  for (size_t i = 0; i < c.atoms.size(); i++)
    if (S_VK* vk = c.atoms[i]->vk) vk->torsion = v[3 * i], vk->angle = v[3 * i + 1], vk->bond = v[3 * i + 2];
}

void readVariables(const Compared& c, double* v) {
  for (size_t i = 0; i < c.atoms.size(); i++)
    if (const S_VK* vk = c.atoms[i]->vk) v[3 * i] = vk->torsion, v[3 * i + 1] = vk->angle, v[3 * i + 2] = vk->bond;
}

// Fills the rows of the conformations k in [first, last) whose want flag is
// set. The atom rows of an internal-coordinate stack need the
// conformation's coordinates: its variables go into the object, which is
// rebuilt, and the object's own variables and coordinates come back after.
void fillRows(const S_AK* ak, const Compared& c, int first, int last, const unsigned char* want, double* rows) {
  int w = c.width();
  bool placed = c.method == M_ATOMS && !(ak->flags & kCartesian);
  std::vector<double> own;
  for (int k = first; k < last; k++) {
    if (want && !want[k]) continue;
    const double* v = valuesOf(ak, k);
    double* row = rows + static_cast<size_t>(k) * w;
    if (c.method == M_VARIABLES) {
      for (size_t i = 0; i < c.at.size(); i++) row[i] = v[c.at[i]];
    } else if (!placed) {
      for (size_t i = 0; i < c.at.size(); i++)
        for (int d = 0; d < 3; d++) row[3 * i + d] = v[3 * c.at[i] + d];
    } else {
      if (own.empty()) own.resize(3 * c.atoms.size()), readVariables(c, own.data());
      writeVariables(c, v);
      vkcoat();
      objectRow(c, row);
    }
  }
  if (!own.empty()) {
    writeVariables(c, own.data());
    vkcoat();
  }
}

// d - rint(d / p) * p: adding and taking away 1.5 * 2^52 rounds to the
// nearest integer as rint does (ties to even) for |d / p| < 2^51, without a
// call; a plain difference (and the padding) has inverse 0.
const double kRound = 6755399441055744.0;

// Two doubles in one register (a GCC and Clang vector type).
typedef double Pair __attribute__((vector_size(16)));
inline Pair pairAt(const double* v) {
  Pair x;
  std::memcpy(&x, v, sizeof x);
  return x;
}

// The sums of squared differences over n values (a multiple of 8), by
// pairs, periodic (p, inv) or plain (p null).
double sumPairs(const double* row, const double* ref, const double* p, const double* inv, size_t n) {
  Pair s0 = {0, 0}, s1 = {0, 0};
  const Pair round = {kRound, kRound};
  for (size_t i = 0; i < n; i += 4) {
    Pair d0 = pairAt(row + i) - pairAt(ref + i), d1 = pairAt(row + i + 2) - pairAt(ref + i + 2);
    if (p) {
      d0 -= ((d0 * pairAt(inv + i) + round) - round) * pairAt(p + i);
      d1 -= ((d1 * pairAt(inv + i + 2) + round) - round) * pairAt(p + i + 2);
    }
    s0 += d0 * d0, s1 += d1 * d1;
  }
  Pair s = s0 + s1;
  return s[0] + s[1];
}

#if defined(__x86_64__)
// The same with four values per register and fused multiply-adds, for
// processors that have them (the inner loop of a compression).
__attribute__((target("avx2,fma"))) double sumFused(const double* row, const double* ref, const double* p,
                                                    const double* inv, size_t n) {
  __m256d s0 = _mm256_setzero_pd(), s1 = _mm256_setzero_pd();
  const __m256d round = _mm256_set1_pd(kRound);
  for (size_t i = 0; i < n; i += 8) {
    __m256d d0 = _mm256_sub_pd(_mm256_loadu_pd(row + i), _mm256_loadu_pd(ref + i));
    __m256d d1 = _mm256_sub_pd(_mm256_loadu_pd(row + i + 4), _mm256_loadu_pd(ref + i + 4));
    if (p) {
      __m256d q0 = _mm256_sub_pd(_mm256_fmadd_pd(d0, _mm256_loadu_pd(inv + i), round), round);
      __m256d q1 = _mm256_sub_pd(_mm256_fmadd_pd(d1, _mm256_loadu_pd(inv + i + 4), round), round);
      d0 = _mm256_fnmadd_pd(q0, _mm256_loadu_pd(p + i), d0);
      d1 = _mm256_fnmadd_pd(q1, _mm256_loadu_pd(p + i + 4), d1);
    }
    s0 = _mm256_fmadd_pd(d0, d0, s0);
    s1 = _mm256_fmadd_pd(d1, d1, s1);
  }
  __m256d s = _mm256_add_pd(s0, s1);
  __m128d h = _mm_add_pd(_mm256_castpd256_pd128(s), _mm256_extractf128_pd(s, 1));
  return _mm_cvtsd_f64(_mm_add_sd(h, _mm_unpackhi_pd(h, h)));
}

// Whether the processor has them, asked once; the test hook may say no.
int fusedOff = 0;
bool fusedSums() {
  static const bool fused = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"));
  return fused && !fusedOff;
}
#endif

// The deviation of one row from the reference.
double deviation(const Compared& c, const double* ref, const double* row) {
  bool variables = c.method == M_VARIABLES;
  size_t n = static_cast<size_t>(c.width());
  const double* p = variables ? c.period.data() : nullptr;
  const double* inv = variables ? c.inverse.data() : nullptr;
#if defined(__x86_64__)
  double sum = fusedSums() ? sumFused(row, ref, p, inv, n) : sumPairs(row, ref, p, inv, n);
#else
  double sum = sumPairs(row, ref, p, inv, n);
#endif
  double mean = sum / static_cast<double>(c.at.size());
  return variables ? std::sqrt(mean) * kDegrees : std::sqrt(mean);
}

// The series' rows, kept for the stack they were made for; another stack,
// a moved block or another count starts them afresh.
void followStack(const S_AK* ak) {
  if (series.ak == ak && series.data == ak->data && series.count == ak->count) return;
  series.ak = ak;
  series.data = ak->data;
  series.count = ak->count;
  series.rows.assign(static_cast<size_t>(ak->count) * series.c.width(), 0.0);
  series.ready.assign(static_cast<size_t>(ak->count), 0);
  series.first = series.lo = series.hi = -1;  // the block was made of the old rows
}

// The deviations of references hi-kBlock+1..hi (not below first+1) from
// every conformation from first up to each, with the rows as they are.
void makeBlock(int first, int hi) {
  const Compared& c = series.c;
  size_t w = static_cast<size_t>(c.width()), span = static_cast<size_t>(hi - first);
  int lo = std::max(first + 1, hi - kBlock + 1);
  series.block.assign(static_cast<size_t>(hi - lo + 1) * span, 0.0);
  const double* rows = series.rows.data();
  for (int j = first; j < hi; j++)
    for (int r = std::max(lo, j + 1); r <= hi; r++)
      series.block[static_cast<size_t>(r - lo) * span + static_cast<size_t>(j - first)] =
          deviation(c, rows + static_cast<size_t>(r) * w, rows + static_cast<size_t>(j) * w);
  series.first = first, series.lo = lo, series.hi = hi;
}

// The deviation of conformation k from the reference row (computed now) or
// from reference r of the block.
double blockDeviation(int r, int k) {
  return series
      .block[static_cast<size_t>(r - series.lo) * (series.hi - series.first) + static_cast<size_t>(k - series.first)];
}

// ---- methods that place each conformation in the object

// The object's atoms in chain order with the indexes of those in atom
// slot 1.
void atomsAndSelected(S_OB* ob, std::vector<S_AT*>* atoms, std::vector<S_AT*>* picked) {
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next) {
        atoms->push_back(a);
        if (a->selMask & 2u) picked->push_back(a);
      }
}

// Exchanges the values of conformation k with the object's: the variables
// of an internal-coordinate stack, the coordinates of a Cartesian one.
// Coordinates follow. Twice in a row gives everything back.
void exchange(const S_AK* ak, int k, const std::vector<S_AT*>& atoms) {
  double* v = reinterpret_cast<double*>(confBytes(ak, k)) + SLOT_VALUES;
  bool cartesian = ak->flags & kCartesian;
  bool trace = !cartesian && settingOn("l_bug");
  for (size_t i = 0; i < atoms.size(); i++, v += 3) {
    S_AT* a = atoms[i];
    if (cartesian) {
      std::swap(a->x, v[0]), std::swap(a->y, v[1]), std::swap(a->z, v[2]);
      continue;
    }
    S_VK* vk = a->vk;
    if (!vk) continue;
    std::swap(vk->torsion, v[0]), std::swap(vk->angle, v[1]), std::swap(vk->bond, v[2]);
    if (trace && (vk->tMask & 1u)) wrou(" VKDICF %s %f \n", vk->tName, vk->torsion);
  }
  if (!cartesian) vkcoat();
}

// The reference positions of a comparison, per atom of the object: the
// internal-coordinate records keep them too, but Cartesian objects (whose
// stacks come from multi-model files) have no such records.
struct Saved {
  std::unordered_map<const S_AT*, size_t> index;
  std::vector<float> xyz;
  const float* of(const S_AT* a) const { return &xyz[3 * index.at(a)]; }
};
Saved saved;

// The chemical comparisons' mappings, kept from preparation to the end of
// the series.
SelfRmsdData* chemSelf = nullptr;

void releaseChemSelf() {
  chemical_self_rmsd_free(chemSelf);
  chemSelf = nullptr;
}

// Over the first molecule of the object in atom slot 1.
void prepareChemSelf(S_OB* ob) {
  releaseChemSelf();
  for (S_ML* ml = ob ? ob->firstMol : nullptr; ml; ml = ml->next)
    if (ml->selMask & 2u) {
      chemSelf = chemical_self_rmsd_init(2u, ml, 0);
      return;
    }
}

// Cartesian atoms have no internal-coordinate record: their reference is
// the one saved here.
void pointChemReferences() {
  if (!chemSelf) return;
  for (size_t j = 0; j < chemSelf->atoms.size(); j++) {
    S_AT* a = chemSelf->atoms[j];
    if (a->vk) continue;
    auto it = saved.index.find(a);
    chemSelf->referenceCoords[j] = it == saved.index.end() ? nullptr : &saved.xyz[3 * it->second];
  }
}

void saveReference(const std::vector<S_AT*>& atoms) {
  saved.index.clear();
  saved.xyz.assign(3 * atoms.size(), 0.0f);
  for (size_t i = 0; i < atoms.size(); i++) {
    S_AT* a = atoms[i];
    float* p = &saved.xyz[3 * i];
    p[0] = static_cast<float>(a->x), p[1] = static_cast<float>(a->y), p[2] = static_cast<float>(a->z);
    saved.index[a] = i;
    if (a->vk) a->vk->savedPos[0] = p[0], a->vk->savedPos[1] = p[1], a->vk->savedPos[2] = p[2];
  }
}

// Mean square deviation of the picked atoms from their saved positions
// after a least-squares fit of the saved ones onto them; 0 for none.
double fittedSquare(const std::vector<S_AT*>& picked) {
  if (picked.empty()) return 0;
  std::vector<double*> placed;
  std::vector<float*> ref;
  for (S_AT* a : picked) placed.push_back(&a->x), ref.push_back(&saved.xyz[3 * saved.index.at(a)]);
  double rm[16], d = 0;
  if (!superf(placed.data(), ref.data(), nullptr, static_cast<int>(placed.size()), rm, &d)) return 0;
  return d;
}

double squared(const S_AT* a) {
  const float* p = saved.of(a);
  double dx = a->x - p[0], dy = a->y - p[1], dz = a->z - p[2];
  return dx * dx + dy * dy + dz * dz;
}

// The partner set of the interface method: atoms of slot 1 of the first
// other object marked in slot 1, with their centre and reach.
struct Interface {
  std::vector<S_AT*> partners;
  float c[3] = {0, 0, 0};
  float reach = 0, radius = 0;
};

void interfaceOf(const S_OB* ob, Interface* f) {
  S_OB* other = sh->firstObject;
  while (other && (other == ob || !(other->selMask & 2u))) other = other->next;
  if (!other) return;
  for (S_AT* a = obFirstAtom(other); a; a = a->next)
    if (a->selMask & 2u) f->partners.push_back(a);
  if (f->partners.empty()) return;
  double c[3] = {0, 0, 0};
  for (const S_AT* a : f->partners) c[0] += a->x, c[1] += a->y, c[2] += a->z;
  for (double& x : c) x /= static_cast<double>(f->partners.size());
  double m = 0;
  for (const S_AT* a : f->partners) {
    double dx = a->x - c[0], dy = a->y - c[1], dz = a->z - c[2];
    m = std::max(m, dx * dx + dy * dy + dz * dz);
  }
  f->radius = static_cast<float>(settingReal("selectSphereRadius", 0));
  float r = static_cast<float>(std::sqrt(m)) + f->radius;
  f->reach = r * r;
  for (int i = 0; i < 3; i++) f->c[i] = static_cast<float>(c[i]);
}

float squaredF(const float* p, const float* q) {
  float dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
  return dx * dx + dy * dy + dz * dz;
}

// Whether the point lies within the radius of some partner atom.
bool nearPartner(const Interface& f, const float* p) {
  float r2 = f.radius * f.radius;
  for (const S_AT* b : f.partners) {
    float q[3] = {static_cast<float>(b->x), static_cast<float>(b->y), static_cast<float>(b->z)};
    if (squaredF(p, q) <= r2) return true;
  }
  return false;
}

// RMS deviation, in single precision, of the atoms near the interface by
// their position or their saved position; 0 when none is.
double interfaceDistance(const Interface& f, const std::vector<S_AT*>& picked) {
  float sum = 0;
  int n = 0;
  for (const S_AT* a : picked) {
    float p[3] = {static_cast<float>(a->x), static_cast<float>(a->y), static_cast<float>(a->z)};
    const float* q = saved.of(a);
    bool inReach = squaredF(p, f.c) <= f.reach || squaredF(q, f.c) <= f.reach;
    if (!inReach || !(nearPartner(f, p) || nearPartner(f, q))) continue;
    sum += squaredF(p, q);
    n++;
  }
  return n ? std::sqrt(sum / static_cast<float>(n)) : 0;
}

// The waters among the compared atoms: the runs of selected atoms of one
// residue whose type's class name begins with W (the water class; the
// library names water types "hoh" and "dod"); the others are plain atoms.
struct Waters {
  std::vector<std::vector<S_AT*>> waters;
  std::vector<S_AT*> plain;
};

bool isWater(const S_AT* a) {
  const S_RETY* t = a->re ? a->re->rety : nullptr;
  return t && t->classIndex >= 0 && t->classIndex < 14 && reso_[t->classIndex][0] == 'W';
}

void watersOf(const std::vector<S_AT*>& picked, Waters* w) {
  const S_RE* last = nullptr;
  for (S_AT* a : picked) {
    if (!isWater(a)) {
      w->plain.push_back(a);
      continue;
    }
    if (a->re != last) w->waters.emplace_back(), last = a->re;
    w->waters.back().push_back(a);
  }
}

// Plain atoms as in the static method, the waters matched greedily to the
// saved waters by the sum of squared distances of their atoms in order.
double waterDistance(const Waters& w) {
  double sum = 0;
  size_t pairs = 0;
  for (const S_AT* a : w.plain) sum += squared(a), pairs++;
  size_t k = w.waters.size();
  std::vector<double> cost(k * k);
  std::vector<size_t> atomsOf(k * k);
  for (size_t i = 0; i < k; i++)
    for (size_t j = 0; j < k; j++) {
      const std::vector<S_AT*>& reference = w.waters[i];
      const std::vector<S_AT*>& placed = w.waters[j];
      size_t n = std::min(reference.size(), placed.size());
      double c = 0;
      for (size_t t = 0; t < n; t++) {
        const float* p = saved.of(reference[t]);
        double dx = placed[t]->x - p[0], dy = placed[t]->y - p[1], dz = placed[t]->z - p[2];
        c += dx * dx + dy * dy + dz * dz;
      }
      cost[i * k + j] = c, atomsOf[i * k + j] = n;
    }
  std::vector<unsigned char> rowTaken(k, 0), colTaken(k, 0);
  for (size_t round = 0; round < k; round++) {
    size_t best = k * k;
    for (size_t i = 0; i < k; i++)
      for (size_t j = 0; j < k && !rowTaken[i]; j++)
        if (!colTaken[j] && (best == k * k || cost[i * k + j] < cost[best])) best = i * k + j;
    if (best == k * k) break;
    rowTaken[best / k] = colTaken[best % k] = 1;
    sum += cost[best], pairs += atomsOf[best];
  }
  return pairs ? std::sqrt(sum / static_cast<double>(pairs)) : 0;
}

// Methods 2, 3 and 6: the object's positions are saved in its atoms'
// records, each conformation is placed in the object, measured and taken
// out again, and the object's coordinates are rebuilt at the end.
int comparePlaced(S_OB* ob, S_AK* ak, int first, int last, int method) {
  std::vector<S_AT*> atoms, picked;
  atomsAndSelected(ob, &atoms, &picked);
  if (static_cast<int>(atoms.size()) != ak->nAtoms)
    return wrer("[1004] existing stack is incompatible with the object. use: delete stack");
  // The waters are counted before any conformation enters the object, so a
  // refusal leaves the object as it was.
  Waters w;
  if (method == M_WATER) {
    watersOf(picked, &w);
    if (static_cast<int>(w.waters.size()) > kMaxWaters) return wrer("too many waters to compare");
  }
  if (ob->type == 0) vkcoat();
  saveReference(atoms);
  pointChemReferences();
  Interface f;
  if (method == M_INTERFACE) interfaceOf(ob, &f);
  double weight = settingReal("GRID.rmsd4Dweight", 0);
  long long layer = settingInteger("grid4Dlayer", 0);
  for (int k = first; k < last; k++) {
    S_CF* cf = confAt(ak, k);
    exchange(ak, k, atoms);
    double d = 0;
    if (method == M_SUPERIMPOSED) {
      // An internal-coordinate object has the saved positions in its
      // records, which self_super reads; a Cartesian one only here.
      double dev = 0;
      if (ob->type == 0) self_super(nullptr, &dev);
      else dev = fittedSquare(picked);
      d = std::sqrt(std::max(dev, 0.0));
    } else if (method == M_CHEMICAL_STATIC || method == M_CHEMICAL_SUPER) {
      d = chemSelf ? chemical_self_rmsd(chemSelf, method == M_CHEMICAL_STATIC) : 0;
    } else if (method == M_INTERFACE) {
      d = f.partners.empty() ? 0 : interfaceDistance(f, picked);
    } else {
      d = waterDistance(w);
    }
    if (weight > 0 && cf->integer != layer) d += weight;
    cf->further = d;
    exchange(ak, k, atoms);
  }
  if (ob->type == 0) vkcoat();
  saved = Saved();
  return 1;
}

int vkdicf(int first, int last, int mode) {
  if (mode == DICF_END) {
    series = Series();
    releaseChemSelf();
    return 1;
  }
  int method = settingChoice("compareMethod", 0);
  const bool chemical = method == M_CHEMICAL_STATIC || method == M_CHEMICAL_SUPER;
  S_OB* ob = sh->cuob;
  S_AK* ak = sh->ak;
  if (!ob) return wrer("[2764] object not found. Command skipped");
  if (!ak || ak->count <= 0 || !ak->data) return wrer("[1003] stack is empty");
  if (method != M_VARIABLES && method != M_ATOMS) {
    // These place every conformation anew: a series keeps nothing.
    series = Series();
    if (chemical && (mode == DICF_PREPARE || mode == DICF_CURRENT)) prepareChemSelf(ob);
    if (mode == DICF_PREPARE) return 1;
    if (first < 0) first = 0;
    if (last > ak->count) last = ak->count;
    int done = first >= last ? 1 : comparePlaced(ob, ak, first, last, method);
    if (chemical && mode == DICF_CURRENT) releaseChemSelf();
    return done;
  }
  if (mode == DICF_PREPARE) {
    series = Series();
    collect(ob, method, &series.c);
    if (static_cast<int>(series.c.atoms.size()) != ak->nAtoms)
      return series = Series(), wrer("[1004] existing stack is incompatible with the object. use: delete stack");
    series.on = true;
    return 1;
  }
  if (first < 0) first = 0;
  if (last > ak->count) last = ak->count;
  if (first >= last) return 1;

  bool cached = series.on && mode == DICF_LOADED && series.c.method == method;
  Compared local;
  if (!cached) {
    collect(ob, method, &local);
    if (static_cast<int>(local.atoms.size()) != ak->nAtoms)
      return wrer("[1004] existing stack is incompatible with the object. use: delete stack");
  }
  const Compared& c = cached ? series.c : local;
  if (c.at.empty()) {
    for (int k = first; k < last; k++) confAt(ak, k)->further = kNotCompared;
    return 1;
  }
  int w = c.width();
  std::vector<double> ref(static_cast<size_t>(w));
  if (method == M_ATOMS) vkcoat();  // the reference coordinates are those of its variables
  objectRow(c, ref.data());

  const double* rows;
  std::vector<double> own;
  // A known reference just above the range (the standard compression's
  // walk) is read from a block of deviations.
  int r = cached ? series.reference : -1;
  if (cached) series.reference = -1;
  bool blocked = r == last && r < ak->count;
  if (cached) {
    followStack(ak);
    int top = blocked ? r + 1 : last;
    std::vector<unsigned char> want(static_cast<size_t>(ak->count), 0);
    bool missing = false;
    for (int k = first; k < top; k++)
      if (!series.ready[static_cast<size_t>(k)]) want[static_cast<size_t>(k)] = 1, missing = true;
    if (missing) {
      fillRows(ak, c, first, top, want.data(), series.rows.data());
      for (int k = first; k < top; k++) series.ready[static_cast<size_t>(k)] = 1;
    }
    rows = series.rows.data();
    if (blocked && !(series.first == first && r >= series.lo && r <= series.hi)) makeBlock(first, r);
  } else {
    own.resize(static_cast<size_t>(ak->count) * w);
    fillRows(ak, c, first, last, nullptr, own.data());
    rows = own.data();
  }

  double weight = settingReal("GRID.rmsd4Dweight", 0);
  long long layer = settingInteger("grid4Dlayer", 0);
  size_t stride = static_cast<size_t>(ak->blocks) * CF_BLOCK;
  unsigned char* at = confBytes(ak, first);
  for (int k = first; k < last; k++, at += stride) {
    S_CF* cf = reinterpret_cast<S_CF*>(at);
    double d = blocked ? blockDeviation(r, k) : deviation(c, ref.data(), rows + static_cast<size_t>(k) * w);
    if (weight > 0 && cf->integer != layer) d += weight;
    cf->further = d;
  }
  return 1;
}

void dicfCompact(const unsigned char* removed, int first, int count) {
  if (!series.on || series.count != count || first < 0) return;
  size_t w = static_cast<size_t>(series.c.width());
  int j = first;
  for (int i = first; i < count; i++) {
    if (removed[i]) continue;
    if (i != j) {
      std::memmove(&series.rows[static_cast<size_t>(j) * w], &series.rows[static_cast<size_t>(i) * w],
                   w * sizeof(double));
      series.ready[static_cast<size_t>(j)] = series.ready[static_cast<size_t>(i)];
    }
    j++;
  }
  series.count = j;
  series.first = series.lo = series.hi = -1;  // the block's indexes moved
}

}  // namespace dicfwork

// The entry points, over the family's own namespace (the unity build joins
// source files, so working names stay apart).
void dicfPortableSums(int on) {
#if defined(__x86_64__)
  dicfwork::fusedOff = on;
#else
  (void)on;
#endif
}
void dicfReference(int k) { dicfwork::series.reference = k; }
int vkdicf(int first, int last, int mode) { return dicfwork::vkdicf(first, last, mode); }
void dicfCompact(const unsigned char* removed, int first, int count) {
  return dicfwork::dicfCompact(removed, first, count);
}
