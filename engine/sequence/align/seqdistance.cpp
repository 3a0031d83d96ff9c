// Edit distances of texts, the Dayhoff distance and its inverse, and the
// Dayhoff distance matrix of an alignment.
#include "engine/sequence/align/seqdistance.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace seqdistance {

// Evolutionary distance for 0 %, 1 %, ..., 100 % differing residues.
const float kDayhoff[101] = {
    0,     0.011, 0.021, 0.031, 0.042, 0.052, 0.063, 0.074, 0.085, 0.096,  //
    0.108, 0.119, 0.131, 0.143, 0.155, 0.167, 0.18,  0.193, 0.206, 0.219,  //
    0.232, 0.246, 0.26,  0.274, 0.288, 0.303, 0.318, 0.333, 0.349, 0.365,  //
    0.381, 0.397, 0.414, 0.432, 0.449, 0.467, 0.486, 0.505, 0.524, 0.544,  //
    0.564, 0.585, 0.606, 0.628, 0.65,  0.673, 0.697, 0.721, 0.746, 0.772,  //
    0.798, 0.826, 0.854, 0.883, 0.913, 0.944, 0.976, 1.01,  1.044, 1.08,   //
    1.117, 1.156, 1.197, 1.239, 1.283, 1.329, 1.377, 1.428, 1.482, 1.538,  //
    1.597, 1.659, 1.726, 1.797, 1.872, 1.952, 2.039, 2.133, 2.233, 2.343,  //
    2.464, 2.596, 2.742, 2.905, 3.09,  3.3,   3.542, 3.83,  4.177, 4.61,   //
    5.17,  5.653, 6.136, 6.619, 7.102, 7.585, 8.068, 8.551, 9.034, 9.517, 10};

// Measures how far sequences lie apart, as edit distances between plain texts and as Dayhoff
// distances between the members of an alignment. For an alignment, al2WLdimt counts residues and
// identical columns, turns each pair's differing fraction into a distance through the table and
// stores it in m1. markDistancesDue may postpone that work by leaving a mark in distancesDue,
// which dueDistances later redeems or discards. The text functions share one dynamic programming
// matrix, lent by the caller or made for the call.
int textLength(const char* s, int n) { return !s ? 0 : n >= 0 ? n : static_cast<int>(std::strlen(s)); }

// Residues of member k in the alignment's columns, at least 1.
int residueCount(const S_VAAL* a, int k) {
  const S_VASE* s = a->se[k];
  int n = 0;
  // A negative entry in al is a gap, and an index past the sequence end is skipped too. The
  // minimum of 1 returned below keeps the division in al2WLdimt defined for a member without
  // residues.
  for (int c = 0; a->al[k] && s && c < a->length; c++) n += a->al[k][c] >= 0 && a->al[k][c] < s->length;
  return n > 0 ? n : 1;
}

// Columns where members i and k hold the same residue character.
int sameColumns(const S_VAAL* a, int i, int k) {
  const S_VASE* x = a->se[i];
  const S_VASE* y = a->se[k];
  if (!x || !y || !x->se || !y->se || !a->al[i] || !a->al[k]) return 0;
  int n = 0;
  for (int c = 0; c < a->length; c++) {
    int p = a->al[i][c], q = a->al[k][c];
    // The characters are compared as stored, so upper and lower case of one residue count as
    // different.
    n += p >= 0 && q >= 0 && p < x->length && q < y->length && x->se[p] == y->se[q];
  }
  return n;
}

}  // namespace seqdistance

int** allocMtmp(int rows, int columns) {
  if (rows <= 0 || columns <= 0) return nullptr;
  // Widening rows first makes the product 64-bit, so large dimensions cannot overflow int before
  // the limit is tested.
  if (static_cast<long long>(rows) * columns > kMaxWorkCells) {
    wrer("[3209] could not allocate %.0f Mb for new matrix<%d*%d>",
         static_cast<double>(rows) * columns * sizeof(int) / 1048576.0, rows, columns);
    if (sh) sh->noMemory = 1;
    return nullptr;
  }
  return reinterpret_cast<int**>(new_mt(rows, columns, sizeof(int)));
}

void freeMtmp(int** m) { free_mt(m); }

int str_dist(const char* a, const char* b, int** work, int la, int lb) {
  la = seqdistance::textLength(a, la);
  lb = seqdistance::textLength(b, lb);
  int** w = work ? work : allocMtmp(la + 1, lb + 1);
  if (!w) return -1;
  // Cell w[i][j] holds the distance between the first i characters of a and the first j of b. Row
  // 0 is therefore j insertions and column 0 is i deletions, and each later cell needs just its
  // upper, left and diagonal neighbours.
  for (int j = 0; j <= lb; j++) w[0][j] = j;
  for (int i = 1; i <= la; i++) {
    w[i][0] = i;
    for (int j = 1; j <= lb; j++) {
      int best = w[i - 1][j - 1] + (a[i - 1] != b[j - 1]);
      if (w[i - 1][j] + 1 < best) best = w[i - 1][j] + 1;
      if (w[i][j - 1] + 1 < best) best = w[i][j - 1] + 1;
      w[i][j] = best;
    }
  }
  int d = w[la][lb];
  if (!work) freeMtmp(w);
  return d;
}

float str_norm_dist(const char* a, const char* b, int** work, int la, int lb, int kind) {
  la = seqdistance::textLength(a, la);
  lb = seqdistance::textLength(b, lb);
  // Answering empty texts here keeps the divisors below above zero; two empty texts also give 1.
  if (la == 0 || lb == 0) return 1;
  int d = str_dist(a, b, work, la, lb);
  if (d < 0) return -1;
  // Removes the edits that the length difference alone forces. ACGT against AG has d = 2 and a
  // length difference of 2, so e is 0: kinds 0 and 1 give 0, while kind 2 gives 2 / 4 = 0.5.
  int e = d - (la > lb ? la - lb : lb - la);
  if (e < 0) e = 0;
  switch (kind) {
    case 0: return static_cast<float>(e) / static_cast<float>(la < lb ? la : lb);
    case 1: return static_cast<float>(e) / static_cast<float>(lb);
    case 2: return static_cast<float>(d) / static_cast<float>(la > lb ? la : lb);
    default: return 1;
  }
}

float dayhoff_di(float p) {
  using seqdistance::kDayhoff;
  // Written as a negated test so that a NaN also ends here with 0.
  if (!(p > 0)) return 0;
  if (p >= 1) return 10;
  int i = static_cast<int>(std::floor(p / 0.01f));
  // Rounding in the division could reach 100 for p just below 1; the cap keeps i + 1 inside the
  // table. For p = 0.255, i is 25 and the result lies halfway between 0.303 and 0.318, about
  // 0.3105.
  if (i > 99) i = 99;
  return kDayhoff[i] + ((p - 0.01f * i) / 0.01f) * (kDayhoff[i + 1] - kDayhoff[i]);
}

float dayhoff_di_inv(float d) {
  using seqdistance::kDayhoff;
  if (!(d > 0)) return 0;
  // Finds the first entry above d. Entry 0 is 0 and d is positive, so i ends at 1 or more and i -
  // 1 is a valid index. For d = 0.3105 it stops at 26, giving (25 + 0.5) * 0.01 = 0.255.
  int i = 0;
  while (i < 100 && !(kDayhoff[i] > d)) i++;
  return (i - 1 + (d - kDayhoff[i - 1]) / (kDayhoff[i] - kDayhoff[i - 1])) * 0.01f;
}

int al2WLdimt(S_VAAL* a) {
  if (a) a->distancesDue = nullptr;
  if (!a || a->nseq <= 0 || !a->se || !a->al) return 1;
  int n = a->nseq;
  if (!a->m1) {
    // A scratch alignment keeps its matrix in the scratch space too.
    void** m = isbfcm(a) ? bmnew(n, n, sizeof(float)) : new_mt(n, n, sizeof(float));
    if (!m) return 0;
    a->m1 = reinterpret_cast<float**>(m);
  }
  int* count = NNEW(int, n);
  if (!count) return 0;
  for (int k = 0; k < n; k++) count[k] = seqdistance::residueCount(a, k);
  for (int i = 0; i < n; i++) {
    a->m1[i][i] = 0;
    for (int k = i + 1; k < n; k++) {
      // With 30 equal columns and a shorter member of 40 residues, q is 0.75 and the distance is
      // that of 0.25 differing, 0.303.
      float q = static_cast<float>(seqdistance::sameColumns(a, i, k)) /
                static_cast<float>(count[i] < count[k] ? count[i] : count[k]);
      a->m1[i][k] = a->m1[k][i] = dayhoff_di(1 - q);
    }
  }
  std::free(count);
  return 1;
}

int markDistancesDue(S_VAAL* a) {
  if (!a) return 1;
  if (a->m1 || a->nseq <= kReadDistanceMembers) return al2WLdimt(a);
  // The mark is the row pointer itself, which lets dueDistances notice when the rows have been
  // replaced since.
  a->distancesDue = a->al;
  return 1;
}

int dueDistances(S_VAAL* a) {
  if (!a || !a->distancesDue) return 1;
  // A mark left from other rows, or one overtaken by an existing matrix, is dropped without
  // computing anything.
  bool holds = a->distancesDue == a->al && !a->m1;
  a->distancesDue = nullptr;
  return holds ? al2WLdimt(a) : 1;
}

void dropDueDistances(S_VAAL* a) {
  if (a) a->distancesDue = nullptr;
}
