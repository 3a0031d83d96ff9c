// The built-in function Distance: the forms tried in their fixed order and
// those of numbers, strings, matrices, point sets, atom selections, bit
// sets, bit keys and the cut and merge levels of cluster trees;
// sequences, alignments and chemicals are measured in fdistanceseq.cpp and
// graphics objects in fgrobgraph.cpp.
#include "engine/functions/text/fdistance.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "base/values/kivbitset.h"
#include "engine/forcefield/energy/compmatrix.h"  // rd_aacmmt, S_CMMT
#include "engine/functions/objects/fnresult.h"  // fnMatrixResult
#include "engine/functions/objects/fnsel.h"  // fnSlotOf
#include "engine/functions/text/fgrobgraph.h"
#include "engine/functions/text/fscore.h"  // scoreWrongArguments
#include "engine/functions/text/ftreeargs.h"
#include "engine/functions/text/kdtree.h"
#include "engine/functions/text/tanimoto.h"
#include "engine/objects/model/grobmeasure.h"  // box_and_sphere
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/align/seqdistance.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagebudget.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // cm_*
#include "engine/shell/vars/vkvars.h"
#include "learn/cluster/cluster.h"
#include "learn/cluster/vkcluster.h"

namespace fdistance {

// Measures distances for one call by trying argument forms in a fixed order and handing the first
// that fits to a helper, which stores a number, a logical, a real array or a matrix in the command
// word w. Groups of forms, such as keyForms, return a negative number when nothing matched, and
// f_dISTANCE then goes on to the next form; zero or more ends the search. Matrices come from
// matrix() and real arrays from reals(), and some forms ask workRoom before they take work space.
// The bit key code also serves Score, through scoreKeyForms.
const char* const kSyntax =
    "Syntax:\n"
    "  Distance( <I><I> | <R><R> | <as> <as> | <seq> <seq> ) <r>\n"
    "  Distance( <S|s>, <s>) => <R|r>\n"
    "  Distance( <ali> <ali> [exact] ) => <r>\n"
    "  Distance( <S> <S> [simple]) => M\n"
    "  Distance( <Mnk> ) => <Mnn>\n"
    "  Distance( <Mnk> <Mmk> ) => <Mnm>\n"
    "  Distance( <M_xyz>|<as> <M_xyz>|<as> <r_dist> ) => <l_yes_if_closer_than_dist>\n"
    "  Distance( <M_xyz> <M_xyz> minimize ) => <minimial distance between two sets>\n"
    "  Distance( <seq> <seq> [identity|evolution|new|fast|number|reverse] )\n"
    "  Distance( <seq> <seq> nucleotide [len] )\n"
    "  Distance( <seqArr[n]> ) => <M_nn>\n"
    "  Distance( <ali> <seq> [string] ) => R_n_seq_in_ali\n"
    "  Distance( <seqArr[n]> <seq> ) => <R_n>\n"
    "  Distance( <seqArr[n]> <seqArr[m]> ) => <M_nm>\n"
    "  Distance( <bitvecArr[n]> <bitvecArr[m]> ) => <M_nm> #tanimoto\n"
    "  Distance( <as_> [<r_default>=-1.] ) => <R_tether_lengths_or_def>\n"
    "  Distance( <as_n> <as_m> ) => d_between_centers_of_mass\n"
    "  Distance( <as_n> <as_m> all ) => R_nm\n"
    "  Distance( <as_n> <as_n> rarray ) => R_n: aligned arrays, same n\n"
    "  Distance( <ali> [0] ) => M_interSeqDist\n"
    "  Distance( <X_n> [<X_m>] [pharmacophore] ) => M_nxm_chem_distances\n"
    "  Distance( <I_keys1> <I_keys2> <i_nBits>|<R_nbitWeights> [simple] ) => M : Tanimoto|weighted \n"
    "  Distance( <tree> [<i_at>=1] split ) => <r_splitLevel>\n"
    "  Distance( <tree> all|modify ) => <R_splitLevels|splitLevelTStats>\n"
    "  Distance( <g> wire|grid [<i_maxDist(1000000)>] ) => <M_shortestPaths>\n";

const char* const kCloserSyntax =
    " Syntax:  Distance( <M_xyz>|<as> <M_xyz>|<as> <r_dist> ) => <l_yes_if_closer_than_dist>\n";

// Whether page input may take the work space of a form; 0 after the
// budget's message.
bool workRoom(double bytes) {
  // Sizes are computed in doubles so that large products do not wrap. The cap comes before the
  // cast because converting a double too large for size_t is undefined.
  return pageMayAllocate(bytes > 1e18 ? static_cast<size_t>(1e18) : static_cast<size_t>(bytes));
}

// Type, value and qualifier are set together; notDetermined is cleared so that an earlier mark in
// w does not stick to the number.
int real(S_CMWD* w, double v) {
  w->type = WD_REALCONST;
  w->real = v;
  w->notDetermined = 0;
  return 1;
}

int logical(S_CMWD* w, bool yes) {
  w->type = WD_LOGCONST;
  w->code = yes ? 1 : 0;
  w->real = yes ? 1 : 0;
  return 1;
}

S_VAMT* matrix(S_CMWD* w, int rows, int cols) { return fnMatrixResult(w, rows, cols); }

// A failure has already printed the syntax message, so callers simply return 0. The word w is
// filled only once the array exists.
S_VADBAY* reals(S_CMWD* w, int n) {
  S_VADBAY* r = mkbfdbay(n);
  if (!r) {
    distanceWrongArguments();
    return nullptr;
  }
  w->type = WD_RARRAYCONST;
  w->value = r;
  return r;
}

const S_CMMT* comparison() {
  if (sh->ncmmt < 1 || !sh->cmmt[0]) rd_aacmmt(nullptr, 0x40000000ULL);
  return sh->ncmmt > 0 ? sh->cmmt[0] : nullptr;
}

// Just the common length is compared and the tail of the longer array is ignored: 0, 0, 9 against
// 3, 4 gives 5. Converting to double before subtracting keeps integer differences from
// overflowing.
template <class A, class B>
double euclid(const A* a, int na, const B* b, int nb) {
  const int n = na < nb ? na : nb;
  double s = 0;
  for (int k = 0; k < n; k++) {
    const double d = static_cast<double>(a[k]) - static_cast<double>(b[k]);
    s += d * d;
  }
  return std::sqrt(s);
}

// Rows i and j over k columns; a column of period p folds its difference
// by 360 / p, to the nearest whole turn (ties to even).
double rowDistance(const float* a, const float* b, int k, const int* periods) {
  double s = 0;
  for (int c = 0; c < k; c++) {
    double d = static_cast<double>(a[c]) - b[c];
    if (periods && periods[c]) {
      const double turn = 360.0 / periods[c];
      // With period 1 a turn is 360, so a difference of 350 folds to -10; with period 3 a turn is
      // 120, and 130 folds to 10. The sign does not matter, as the result is squared.
      d -= std::nearbyint(d / turn) * turn;
    }
    s += d * d;
  }
  return std::sqrt(s);
}

// The squared distances of row i to rows 0..i-1 into s, columns held one
// after the other as doubles; then their roots as floats into out. On
// processors with AVX four pairs go at a time, else two.
#if defined(__x86_64__)
__attribute__((target("avx"))) void squaredAvx(const double* col, double v, int i, double* s) {
  // Adds one column's squares to s, so s must be zeroed before the first column. The loads and
  // stores are the unaligned kind, since nothing here aligns col or s to 32 bytes.
  const __m256d vv = _mm256_set1_pd(v);
  int j = 0;
  for (; j + 4 <= i; j += 4) {
    const __m256d d = _mm256_sub_pd(_mm256_loadu_pd(col + j), vv);
    _mm256_storeu_pd(s + j, _mm256_add_pd(_mm256_loadu_pd(s + j), _mm256_mul_pd(d, d)));
  }
  for (; j < i; j++) s[j] += (col[j] - v) * (col[j] - v);
}

// Roots are taken in double and narrowed to float afterwards, in the groups of four as in the
// tail, so an element's precision does not depend on its position.
__attribute__((target("avx"))) void rootsAvx(const double* s, int n, float* out) {
  int j = 0;
  for (; j + 4 <= n; j += 4) _mm_storeu_ps(out + j, _mm256_cvtpd_ps(_mm256_sqrt_pd(_mm256_loadu_pd(s + j))));
  for (; j < n; j++) out[j] = static_cast<float>(std::sqrt(s[j]));
}

bool hasAvx() {
  // The processor is asked once, at the first call, and the answer is kept. The AVX functions may
  // be called only when this is true; elsewhere their instructions would fault.
  static const bool avx = __builtin_cpu_supports("avx");
  return avx;
}
#endif

void squaredToEarlier(const std::vector<double>& cols, int n, int k, int i, double* s) {
  // Only the first i sums are used, and they must start from zero because the columns are added
  // one after the other.
  for (int j = 0; j < i; j++) s[j] = 0;
  for (int c = 0; c < k; c++) {
    // Column c begins at c * n, so the values of the earlier rows lie next to each other and can
    // be loaded in groups; v is row i's own value in that column.
    const double* col = &cols[static_cast<size_t>(c) * n];
    const double v = col[i];
    int j = 0;
#if defined(__x86_64__)
    if (hasAvx()) {
      squaredAvx(col, v, i, s);
      continue;
    }
    const __m128d vv = _mm_set1_pd(v);
    for (; j + 2 <= i; j += 2) {
      const __m128d d = _mm_sub_pd(_mm_loadu_pd(col + j), vv);
      _mm_storeu_pd(s + j, _mm_add_pd(_mm_loadu_pd(s + j), _mm_mul_pd(d, d)));
    }
#endif
    // Finishes what the pairs left over, or does the whole row on other processors, where j is
    // still 0.
    for (; j < i; j++) {
      const double d = col[j] - v;
      s[j] += d * d;
    }
  }
}

void rootsInto(const double* s, int n, float* out) {
  int j = 0;
#if defined(__x86_64__)
  if (hasAvx()) {
    rootsAvx(s, n, out);
    return;
  }
  for (; j + 2 <= n; j += 2) {
    const __m128 f = _mm_cvtpd_ps(_mm_sqrt_pd(_mm_loadu_pd(s + j)));
    // The two converted floats sit in the low half of the register. Storing just that half keeps
    // the write within out[j] and out[j + 1].
    _mm_storel_pi(reinterpret_cast<__m64*>(out + j), f);
  }
#endif
  for (; j < n; j++) out[j] = static_cast<float>(std::sqrt(s[j]));
}

const int kBlock = 64;  // rows mirrored while they are in cache

// The upper triangle of rows first..last-1 from their lower part.
void mirrorRows(S_VAMT* r, int first, int last) {
  // Needs the lower part of these rows to be complete. Columns are taken in blocks to limit the
  // jumps between target rows. For rows 64 to 127 the first block copies columns 0 to 63, and the
  // second stops at j = i - 1, short of the diagonal.
  for (int bj = 0; bj < last; bj += kBlock)
    for (int i = first; i < last; i++)
      for (int j = bj; j < std::min(i, bj + kBlock); j++) r->mt[j][i] = r->mt[i][j];
}

int rowsOfOne(S_CMWD* w, const S_VAMT* m, const S_VAIIAY* periods) {
  // There must be one period per column, where 0 stands for a column that does not fold.
  if (periods && periods->size != m->cols) return wrer(" nom-matching value matrix and symmetry iarray dimensions");
  S_VAMT* r = matrix(w, m->rows, m->rows);
  if (!r) return 0;
  const int n = m->rows, k = m->cols;
  bool periodic = false;
  // Periods that are all zero fold nothing, so such a call takes the faster path as if none had
  // been given.
  for (int c = 0; periods && c < k; c++) periodic = periodic || periods->pt[c] != 0;
  // Each pair once; without periods as one pass over a row of columns in
  // doubles.
  std::vector<double> cols, s;
  if (!periodic) {
    // Room for k columns of n doubles and one more row of n sums: 1000 rows of 3 columns ask for
    // 32000 bytes.
    if (!workRoom(8.0 * (static_cast<double>(k) + 1) * n)) return 0;
    cols.resize(static_cast<size_t>(k) * n);
    s.resize(static_cast<size_t>(n) + 1);
    for (int c = 0; c < k; c++)
      for (int i = 0; i < n; i++) cols[static_cast<size_t>(c) * n + i] = m->mt[i][c];
  }
  for (int first = 0; first < n; first += kBlock) {
    const int last = std::min(n, first + kBlock);
    for (int i = first; i < last; i++) {
      if (periodic) {
        // The periodic path works on the matrix rows directly and needs no column copy.
        for (int j = 0; j < i; j++) r->mt[i][j] = static_cast<float>(rowDistance(m->mt[i], m->mt[j], k, periods->pt));
      } else {
        squaredToEarlier(cols, n, k, i, s.data());
        // Fills the elements left of the diagonal in row i; the diagonal is set below and the
        // right part comes from mirrorRows.
        rootsInto(s.data(), i, r->mt[i]);
      }
      r->mt[i][i] = 0;
    }
    mirrorRows(r, first, last);
  }
  return 1;
}

int rowsOfTwo(S_CMWD* w, const S_VAMT* a, const S_VAMT* b) {
  // Checked before the result is made, because rowDistance reads a->cols values from both rows.
  if (a->cols != b->cols)
    return wrer("[1461] row-vectors in two matrices have different dimensions (%d %d) in function %s", a->cols,
                b->cols, "Distance");
  S_VAMT* r = matrix(w, a->rows, b->rows);
  if (!r) return 0;
  for (int i = 0; i < a->rows; i++)
    for (int j = 0; j < b->rows; j++)
      r->mt[i][j] = static_cast<float>(rowDistance(a->mt[i], b->mt[j], a->cols, nullptr));
  return 1;
}

int closest(S_CMWD* w, const S_VAMT* a, const S_VAMT* b) {
  if (a->cols != 3 || b->cols != 3) return wrer("wrong input dimension\n");
  // The tree's nodes and the lists copied at every level of it.
  const double n = std::max(a->rows, b->rows);
  // Asks for 64 bytes per point plus 8 for each of log2(n + 1) + 2 list entries, with n the larger
  // set. For 1023 points that is 64 + 96 = 160 bytes each, 163680 in all.
  if (!workRoom(n * (2 * 32.0 + 8 * (std::log2(n + 1) + 2)))) return 0;
  try {
    // Only row pointers are gathered; the coordinates stay in the two matrices.
    std::vector<const float*> pa(static_cast<size_t>(a->rows)), pb(static_cast<size_t>(b->rows));
    for (int i = 0; i < a->rows; i++) pa[i] = a->mt[i];
    for (int i = 0; i < b->rows; i++) pb[i] = b->mt[i];
    return real(w, kd_find_closest_distance_f(a->rows, pa.data(), b->rows, pb.data()));
  } catch (const std::bad_alloc&) {
    // Running out of memory ends as an ordinary error message, so the exception does not leave the
    // function.
    return distanceWrongArguments();
  }
}

// A point set: the rows of a 3-column matrix or the atoms of a slot.
struct Points {
  // When m is set, list reads the matrix; otherwise it walks the atoms of slot.
  const S_VAMT* m = nullptr;
  int slot = 0;
  double box[6] = {0, 0, 0, 0, 0, 0};  // xmin xmax ymin ymax zmin zmax
  double c[3] = {0, 0, 0};
  // The squared radius of the enclosing sphere; closer takes its root before comparing.
  double r2 = 0;
  // Has to succeed before box, c and r2 are read, since it fills them.
  bool measure() {
    return box_and_sphere(m, slot, &c[0], &c[1], &c[2], &r2, &box[0], &box[1], &box[2], &box[3], &box[4],
                          &box[5]) != 0;
  }
  // Appends x, y, z for each point to p, so the number of points is a third of the length.
  void list(std::vector<double>* p) const {
    if (m) {
      for (int i = 0; i < m->rows; i++) p->insert(p->end(), m->mt[i], m->mt[i] + 3);
      return;
    }
    for (S_AT* a = fnNextAtom(nullptr, slot); a; a = fnNextAtom(a, slot)) {
      p->push_back(a->x);
      p->push_back(a->y);
      p->push_back(a->z);
    }
  }
};

// Whether some point of one set lies within d of the other: bounding
// boxes and enclosing spheres reject before the pair scan.
bool closer(Points& a, Points& b, double d, bool selections) {
  if (!a.measure() || !b.measure()) return false;
  // A gap wider than d along one axis rules out a close pair: if one box starts at x = 10, the
  // other ends at x = 4 and d is 5, then 10 > 9 and the answer is no.
  for (int k = 0; k < 3; k++)
    if (a.box[2 * k] > b.box[2 * k + 1] + d || b.box[2 * k] > a.box[2 * k + 1] + d) return false;
  const double dx = a.c[0] - b.c[0], dy = a.c[1] - b.c[1], dz = a.c[2] - b.c[2];
  // Centres 12 apart with radii 3 and 4 and d = 4 are rejected, as 12 > 11. Passing both tests
  // proves nothing yet, so the pair scan must follow.
  if (std::sqrt(dx * dx + dy * dy + dz * dz) > std::sqrt(a.r2) + d + std::sqrt(b.r2)) return false;
  std::vector<double> pa, pb;
  a.list(&pa);
  b.list(&pb);
  const int n1 = static_cast<int>(pa.size() / 3), n2 = static_cast<int>(pb.size() / 3);
  if (selections || settingOn("l_bug")) wrou(" Info> explicit algorithm. n1=%d n2=%d\n", n1, n2);
  // Comparing squares spares a root per pair. A distance of exactly d counts as close, and the
  // scan stops at the first hit.
  const double d2 = d * d;
  for (int i = 0; i < n1; i++)
    for (int j = 0; j < n2; j++) {
      const double x = pa[3 * i] - pb[3 * j], y = pa[3 * i + 1] - pb[3 * j + 1], z = pa[3 * i + 2] - pb[3 * j + 2];
      if (x * x + y * y + z * z <= d2) return true;
    }
  return false;
}

int closerMatrices(S_CMWD* w, const S_VAMT* a, const S_VAMT* b, double d) {
  // Empty or wrongly shaped input is answered with false and at most a warning; it does not fail
  // the call.
  if (a->rows < 1 || b->rows < 1 || a->cols != 3 || b->cols != 3) {
    if (settingOn("l_warn")) wrwarn(" empty matrix or wrong dimensions. %s\n", kCloserSyntax);
    return logical(w, false);
  }
  Points pa, pb;
  pa.m = a;
  pb.m = b;
  return logical(w, closer(pa, pb, d, false));
}

int closerSelections(S_CMWD* w, int s1, int s2, double d) {
  const int n1 = n_slat(LEVEL_ATOM, s1), n2 = n_slat(LEVEL_ATOM, s2);
  if (n1 < 1 || n2 < 1) {
    if (settingOn("l_warn")) wrwarn(" empty selection(s) n1=%d,n2=%d. %s\n", n1, n2, kCloserSyntax);
    return logical(w, false);
  }
  Points pa, pb;
  pa.slot = s1;
  pb.slot = s2;
  return logical(w, closer(pa, pb, d, true));
}

int tethers(S_CMWD* w, int slot, double otherwise) {
  std::vector<double> v;
  for (S_AT* a = fnNextAtom(nullptr, slot); a; a = fnNextAtom(a, slot)) {
    // The tether is read only for an atom with vk data whose whole chain of parents is present and
    // ends in an object of type 0.
    const bool vek = a->vk && a->re && a->re->ml && a->re->ml->ob && a->re->ml->ob->type == 0;
    const S_AT* t = vek ? a->vk->tetherTo : nullptr;
    if (!t) {
      // Atoms without a tether still take a place, so the result keeps one value per atom in the
      // order of the selection.
      v.push_back(otherwise);
      continue;
    }
    const double dx = a->x - t->x, dy = a->y - t->y, dz = a->z - t->z;
    v.push_back(std::sqrt(dx * dx + dy * dy + dz * dz));
  }
  S_VADBAY* r = reals(w, static_cast<int>(v.size()));
  if (!r) return 0;
  for (size_t k = 0; k < v.size(); k++) r->pt[k] = v[k];
  return 1;
}

bool centre(int slot, double c[3]) {
  int n = 0;
  c[0] = c[1] = c[2] = 0;
  // Sums the coordinates for a plain mean in which each atom weighs the same.
  for (S_AT* a = fnNextAtom(nullptr, slot); a; a = fnNextAtom(a, slot), n++) c[0] += a->x, c[1] += a->y, c[2] += a->z;
  // The test of n avoids a division by zero; an empty slot leaves the centre at zero and returns
  // false.
  for (int k = 0; n && k < 3; k++) c[k] /= n;
  return n > 0;
}

int centres(S_CMWD* w, int s1, int s2) {
  double a[3], b[3];
  const bool ha = centre(s1, a), hb = centre(s2, b);
  if (!ha && settingOn("l_warn")) wrwarn(" Warning> [159] the first selection is EMPTY\n");
  if (!hb && settingOn("l_warn")) wrwarn(" Warning> [160] the second selection is EMPTY\n");
  // An empty selection gives the number 0 and the call still succeeds, so the warning above is
  // what tells it from two centres that coincide.
  if (!ha || !hb) return real(w, 0);
  const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return real(w, std::sqrt(x * x + y * y + z * z));
}

double atomDistance(const S_AT* a, const S_AT* b) {
  const double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int atomPairs(S_CMWD* w, int s1, int s2, const S_CMWD* c) {
  const int n1 = n_slat(LEVEL_ATOM, s1), n2 = n_slat(LEVEL_ATOM, s2);
  if (n1 < 1 || n2 < 1) return wrer("[1464] empty selection(s) in function %s", "Distance");
  if (c->code == cm_rarray) {
    // Atoms are paired by their order in the two selections, so the counts have to agree.
    if (n1 != n2)
      return wrer("[1465] Distance(a a rarray): selections must specify equal number of atoms (%d<>%d)", n1, n2);
    S_VADBAY* r = reals(w, n1);
    if (!r) return 0;
    S_AT *a = nullptr, *b = nullptr;
    for (int k = 0; k < n1; k++) {
      a = fnNextAtom(a, s1);
      b = fnNextAtom(b, s2);
      // The counts and the walk should agree; this stops the loop before a null atom is used if
      // they do not.
      if (!a || !b) return wrer("[1466] vek-absurd in Distance()");
      r->pt[k] = atomDistance(a, b);
    }
    return 1;
  }
  // Multiplied in 64 bits, because two selections of 50000 atoms make 2500000000 pairs, more than
  // an int holds; such a call is refused.
  const long long total = static_cast<long long>(n1) * n2;
  if (total > 0x7fffffffLL) return distanceWrongArguments();
  S_VADBAY* r = reals(w, static_cast<int>(total));
  if (!r) return 0;
  // Virtual atoms are passed over only in a selection that was not made at atom level; one made at
  // atom level keeps them.
  const bool v1 = sh->slotLevel[s1 & 31] != LEVEL_ATOM, v2 = sh->slotLevel[s2 & 31] != LEVEL_ATOM;
  int k = 0;
  for (S_AT* a = fnNextAtom(nullptr, s1); a; a = fnNextAtom(a, s1))
    for (S_AT* b = fnNextAtom(nullptr, s2); b; b = fnNextAtom(b, s2)) {
      if ((v1 && isVirtual(a)) || (v2 && isVirtual(b))) continue;
      r->pt[k++] = atomDistance(a, b);
    }
  // The array was made for all pairs, so its size is cut to the number actually written when
  // virtual atoms were skipped.
  r->size = k;
  return 1;
}

int bitSets(S_CMWD* w, const S_VAPTAY* a, const S_VAPTAY* b) {
  S_VAMT* m = matrix(w, a->size, b->size);
  if (!m) return 0;
  // Stands in for missing items, so a null bit set is measured as one without bits.
  const KivBitSet none;
  for (int i = 0; i < a->size; i++)
    for (int j = 0; j < b->size; j++) {
      const KivBitSet* x = a->pt && a->pt[i] ? static_cast<const KivBitSet*>(a->pt[i]) : &none;
      const KivBitSet* y = b->pt && b->pt[j] ? static_cast<const KivBitSet*>(b->pt[j]) : &none;
      m->mt[i][j] = static_cast<float>(TanimotoDistance(KivBitSet(*x), KivBitSet(*y), 5));
    }
  return 1;
}

int stringDistance(S_CMWD* w, const char* a, const char* b) {
  const int d = str_dist(a, b, nullptr, -1, -1);
  // A negative distance signals failure and is not passed on as a number.
  if (d < 0) return 0;
  return real(w, d);
}

int stringsAgainst(S_CMWD* w, const S_VASTAY* items, const char* s) {
  int longest = 0;
  for (int k = 0; k < items->size; k++) {
    const int n = items->pt[k] ? static_cast<int>(std::strlen(items->pt[k])) : 0;
    longest = n > longest ? n : longest;
  }
  const int ls = static_cast<int>(std::strlen(s));
  // One work matrix, sized for the longest item, serves the whole loop and is released on both
  // ways out below.
  int** work = allocMtmp(ls + 1, longest + 1);
  // A missing work matrix matters only if some pair has to be measured; with an empty s, or with
  // empty items only, the loop needs none.
  if (!work && ls > 0 && longest > 0) return distanceWrongArguments();
  S_VADBAY* r = reals(w, items->size);
  if (!r) {
    freeMtmp(work);
    return 0;
  }
  for (int k = 0; k < items->size; k++) {
    const char* item = items->pt[k] ? items->pt[k] : "";
    // An empty string on either side gives 1 without a measurement, even when both are empty.
    r->pt[k] = !*item || !*s ? 1 : str_norm_dist(s, item, work, ls, -1, 1);
  }
  freeMtmp(work);
  return 1;
}

int stringArrays(S_CMWD* w, const S_VASTAY* a, const S_VASTAY* b, const S_CMWD* c) {
  // Without the word simple the call ends here, which includes the form of two string arrays
  // alone. With it, equal strings give 0 and different ones 1.
  if (!c || c->code != cm_simple) return wrer(" not implemented");
  S_VAMT* m = matrix(w, a->size, b->size);
  if (!m) return 0;
  for (int i = 0; i < a->size; i++)
    for (int j = 0; j < b->size; j++) {
      const char* x = a->pt[i] ? a->pt[i] : "";
      const char* y = b->pt[j] ? b->pt[j] : "";
      m->mt[i][j] = std::strcmp(x, y) ? 1.f : 0.f;
    }
  return 1;
}

// Bit keys of ceil(bits / 32) integers: distances, or similarities for
// Score.
int keys(S_CMWD* w, const S_VAIIAY* a, const S_VAIIAY* b, int bits, const S_VADBAY* weights, bool simple,
         bool distance) {
  // The number of weights replaces a bit count that was passed along, so there is one weight per
  // bit.
  if (weights) bits = weights->size;
  if (bits <= 0) return distance ? distanceWrongArguments() : scoreWrongArguments();
  // 96 bits need 3 integers per key and 97 need 4. An array of 12 integers with 96-bit keys
  // therefore makes 4 rows.
  const int K = (bits + 31) / 32;
  S_VAMT* m = matrix(w, a->size / K, b->size / K);
  if (!m) return 0;
  std::vector<double> table;
  if (weights) {
    // 256 sums per key byte.
    if (!workRoom(8192.0 * K)) return 0;
    // Each integer has 4 key bytes with 256 sums each, hence 1024 doubles, or 8192 bytes, per
    // integer of a key.
    table.assign(static_cast<size_t>(K) * 1024, 0.0);
  }
  std::vector<float*> rows(static_cast<size_t>(m->rows) + 1, nullptr);
  // Tanimoto is handed the row pointers of the result matrix itself, so nothing is copied back
  // afterwards.
  for (int i = 0; i < m->rows; i++) rows[i] = m->mt[i];
  return Tanimoto(a->pt, b->pt, weights ? weights->pt : nullptr, a->size, b->size, bits, rows.data(),
                  weights ? table.data() : nullptr, simple, distance);
}

// Form 25: the bit count or weights, then `key` or `simple`.
int keyForms(S_CMWD* w, bool distance) {
  S_VAIIAY *a = nullptr, *b = nullptr;
  S_VADBAY* r = nullptr;
  S_CMWD* c = nullptr;
  // The key length used when a word follows the two arrays without a count or weights.
  int bits = 96;
  if (gefuar(0, "M(IIi)", &a, &b, &bits)) return keys(w, a, b, bits, nullptr, false, distance);
  if (gefuar(0, "M(IID)", &a, &b, &r)) return keys(w, a, b, 0, r, false, distance);
  const bool any = gefuar(0, "M(IIc)", &a, &b, &c) || gefuar(0, "M(IIic)", &a, &b, &bits, &c) ||
                   gefuar(0, "M(IIDc)", &a, &b, &r, &c);
  // -1 tells the caller that no key form fits, so it may try others. For Score, -2 below means
  // that the arguments fit but the word did not.
  if (!any) return -1;
  if (c->code != cm_key && c->code != cm_simple) return distance ? distanceWrongArguments() : -2;
  return keys(w, a, b, bits, r, c->code == cm_simple, distance);
}

// The kept cut level of a tree; 0 for a tree without one, or of a kind
// that keeps none.
int treeSplitLevel(S_CMWD* w, const S_VAPTAY* trees, int index) {
  bool ok = false;
  const VekIndexTree* t = treeArgAt(trees, index, &ok);
  // An index that treeArgAt does not accept ends the call with 0.
  return ok ? real(w, tree_get_split_level(t)) : 0;
}

// The merge levels of the first tree, or with modify the t statistics of
// successive levels; empty for fewer than two leaves and for trees that
// are no clustering.
int treeMergeLevels(S_CMWD* w, const S_VAPTAY* trees, bool modify) {
  bool ok = false;
  const VekIndexTree* t = treeArgAt(trees, 1, &ok);
  if (!ok) return 0;
  const DMatrixCluster* c = t ? t->clustering() : nullptr;
  std::vector<double> v;
  // A tree of n leaves has n - 1 merge levels, so 5 leaves give 4 values. In other cases v stays
  // empty and an empty array is returned as a success.
  if (c && c->nofLeaves >= 2) {
    v.assign(static_cast<size_t>(c->nofLeaves - 1), 0.0);
    if (modify) {
      const NumVector<double> T = c->getSplitLevelsTStats();
      // Bounded by both lengths; if fewer statistics than levels come back, the remaining values
      // stay 0.
      for (int k = 0; k < T.size() && k < static_cast<int>(v.size()); k++) v[static_cast<size_t>(k)] = T[k];
    } else {
      c->getSplitLevels(v.data());
    }
  }
  S_VADBAY* r = reals(w, static_cast<int>(v.size()));
  if (!r) return 0;
  std::copy(v.begin(), v.end(), r->pt);
  return 1;
}

}  // namespace fdistance

int distanceWrongArguments() { return wrer("[1469] wrong arguments. %s", fdistance::kSyntax); }

int f_dISTANCE(S_CMWD* w) {
  namespace fd = fdistance;
  S_VAIIAY *ia = nullptr, *ib = nullptr;
  S_VADBAY *ra = nullptr, *rb = nullptr;
  if (gefuar(0, "d(II)", &ia, &ib)) return fd::real(w, fd::euclid(ia->pt, ia->size, ib->pt, ib->size));
  if (gefuar(0, "d(DD)", &ra, &rb)) return fd::real(w, fd::euclid(ra->pt, ra->size, rb->pt, rb->size));
  int done = fdistanceseq::sequenceForms(w);
  // Zero is a final answer too: the form was recognised but failed, and trying further forms would
  // be wrong.
  if (done >= 0) return done;
  void *p = nullptr, *q = nullptr;
  int tp = 0, tq = 0;
  // Pairs of equal kind that are supported have returned above, so a pair that still fits is
  // refused here and does not reach the later forms.
  if (gefuar(0, "d([IDC][IDC])", &p, &tp, &q, &tq)) return distanceWrongArguments();  // two kinds
  S_VAPTAY *pa = nullptr, *pb = nullptr;
  if (gefuar(0, "M(LL)", &pa, &pb)) return fd::bitSets(w, pa, pb);
  const char *s1 = nullptr, *s2 = nullptr;
  S_VASTAY *sa = nullptr, *sb = nullptr;
  S_CMWD* c = nullptr;
  if (gefuar(0, "d(ss)", &s1, &s2)) return fd::stringDistance(w, s1, s2);
  if (gefuar(0, "D(Ss)", &sa, &s2)) return fd::stringsAgainst(w, sa, s2);
  if (gefuar(0, "M(SS)", &sa, &sb)) return fd::stringArrays(w, sa, sb, nullptr);
  if (gefuar(0, "M(SSc)", &sa, &sb, &c)) return fd::stringArrays(w, sa, sb, c);
  S_VAMT *ma = nullptr, *mb = nullptr;
  if (gefuar(0, "M(M)", &ma)) return fd::rowsOfOne(w, ma, nullptr);
  if (gefuar(0, "M(MI)", &ma, &ia)) return fd::rowsOfOne(w, ma, ia);
  if (gefuar(0, "M(MM)", &ma, &mb)) return fd::rowsOfTwo(w, ma, mb);
  if (gefuar(0, "d(MM{minimize})", &ma, &mb, &c)) return fd::closest(w, ma, mb);
  double d = 0;
  S_VASLAT *a = nullptr, *b = nullptr;
  if (gefuar(0, "l(MMd)", &ma, &mb, &d)) return fd::closerMatrices(w, ma, mb, d);
  if (gefuar(0, "l(aad)", &a, &b, &d)) return fd::closerSelections(w, fnSlotOf(a), fnSlotOf(b), d);
  // The value for atoms without a tether when the call gives none; it must be set before D(a) is
  // tried, as that form supplies no number.
  d = -1.0;
  if (gefuar(0, "D(a)", &a) || gefuar(0, "D(ad)", &a, &d)) return fd::tethers(w, fnSlotOf(a), d);
  if (gefuar(0, "d(aa)", &a, &b)) return fd::centres(w, fnSlotOf(a), fnSlotOf(b));
  if (gefuar(0, "D(aa{all})", &a, &b, &c) || gefuar(0, "D(aa{rarray})", &a, &b, &c))
    return fd::atomPairs(w, fnSlotOf(a), fnSlotOf(b), c);
  // A negative result means that no key form fitted, and the tree forms are tried next.
  done = fd::keyForms(w, true);
  if (done >= 0) return done;
  int i = 0;
  if (gefuar(0, "d(Yi{split})", &pa, &i, &c)) return fd::treeSplitLevel(w, pa, i);
  // Without an index the first tree is taken.
  if (gefuar(0, "d(Y{split})", &pa, &c)) return fd::treeSplitLevel(w, pa, 1);
  if (gefuar(0, "D(Y{all})", &pa, &c)) return fd::treeMergeLevels(w, pa, false);
  if (gefuar(0, "D(Y{modify})", &pa, &c)) return fd::treeMergeLevels(w, pa, true);
  // The graphics objects come last, so a negative answer from them leaves only the syntax message.
  done = fnGrobGraphDistance(w);
  return done >= 0 ? done : distanceWrongArguments();
}

// The same key forms with similarities in place of distances. Negative results pass through to the
// caller, which has to tell -1 from -2.
int scoreKeyForms(S_CMWD* w) { return fdistance::keyForms(w, false); }
