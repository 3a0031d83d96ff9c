// Alignments of two chains in three dimensions (NW_al_didi): a score
// matrix from the reference atoms of the linked molecules (window
// superposition, window distance comparison or contacts in place),
// normalised and handed to the dynamic programme of two point sets; and
// the splitting of an alignment's columns next to its gaps (smoothAli).
#include "engine/functions/objects/aligndidi.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/forcefield/surface/superpair.h"  // superpair::sizedMatrix
#include "engine/forcefield/surface/superpose.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/functions/objects/scorestat.h"  // pP
#include "engine/sequence/analysis/seqfnroutines.h"  // lastLinkedMolecule
#include "engine/sequence/align/aligncodes.h"
#include "engine/sequence/align/alignprofiles.h"
#include "engine/sequence/align/alignrec.h"     // ID_al
#include "engine/sequence/align/seqdistance.h"  // al2WLdimt
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/interp/tempvals.h"  // mkbfal
#include "engine/shell/vars/varfree.h"   // free_mt
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"

namespace aligndidi {

constexpr float kUnscored = 999.9f;
constexpr double kTinyWeight = 1.1754943508222875e-32;

int kindOf(const S_VASE* s) { return s->seex ? s->seex->reso : 0; }

const S_AT* referenceAtom(const S_RE* re) {
  if (re->labelAtom) return re->labelAtom;
  return re->firstAtom;
}

// The reference-atom points of the molecule's residues of the kind, n of
// them, in scratch; null when their number is not n or one has no atom.
double** chainPoints(const S_ML* ml, int kind, int n) {
  int count = 0;
  for (const S_RE* re = ml->firstRes; re; re = re->next)
    if (re->rety && re->rety->classIndex == kind) count++;
  if (count != n) return nullptr;
  auto** p = static_cast<double**>(banew(sizeof(double*) * static_cast<size_t>(n)));
  if (!p) return nullptr;
  int k = 0;
  for (const S_RE* re = ml->firstRes; re; re = re->next) {
    if (!re->rety || re->rety->classIndex != kind) continue;
    const S_AT* a = referenceAtom(re);
    if (!a) return nullptr;
    p[k++] = const_cast<double*>(&a->x);
  }
  return p;
}

double distance(const double* a, const double* b) {
  double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// M_out as an n x m matrix (reallocated when its size differs); a scratch
// matrix when the shell has no M_out. Null after the allocator's message.
float** scoreMatrix(int n, int m) {
  int type = 0;
  if (!fnimnaValue("M_out", &type) || type != WD_MATRIX) return reinterpret_cast<float**>(bmnew(n, m, sizeof(float)));
  S_VAMT* v = superpair::sizedMatrix("M_out", n, m);
  return v ? v->mt : nullptr;
}

// Distances from each point k to k + 2 ... k + w - 1: n rows of w - 2.
float* windowDistances(double* const* p, int n, int w) {
  int width = w - 2;
  auto* d = static_cast<float*>(banew0(sizeof(float) * static_cast<size_t>(n) * static_cast<size_t>(width)));
  if (!d) return nullptr;
  for (int k = 0; k < n; k++)
    for (int s = 2; s < w && k + s < n; s++)
      d[static_cast<size_t>(k) * width + (s - 2)] = static_cast<float>(distance(p[k], p[k + s]));
  return d;
}

struct Chains {
  double** p1;
  double** p2;
  const char* se1;
  const char* se2;
  int n, m;
};

// Window mode: the dissimilarity of every cell, the statistics over the
// scored ones and their normalisation. 0 after [1386] or a scratch message.
int windowCells(const Chains& c, bool superimpose, int w, double weight, float** M, const char* mode) {
  float *d1 = nullptr, *d2 = nullptr;
  int width = w - 2;
  if (!superimpose) {
    d1 = windowDistances(c.p1, c.n, w);
    d2 = windowDistances(c.p2, c.m, w);
    if (!d1 || !d2) return 0;
  }
  const int lowest = w / 2 + 1 - w, highest = w / 2;
  bool letters = std::fabs(weight) > kTinyWeight;
  if (letters && (sh->ncmmt < 1 || !sh->cmmt[0])) rd_aacmmt(nullptr, 0x40000000ULL);
  letters = letters && sh->ncmmt > 0 && sh->cmmt[0];
  double sum = 0, squares = 0;
  long long scored = 0;
  for (int i = 0; i < c.n; i++) {
    if (sh->userInterrupt) return 0;
    for (int j = 0; j < c.m; j++) {
      int lo = lowest, hi = highest;
      if (-i > lo) lo = -i;
      if (-j > lo) lo = -j;
      if (c.n - 1 - i < hi) hi = c.n - 1 - i;
      if (c.m - 1 - j < hi) hi = c.m - 1 - j;
      int O = hi - lo + 1;
      if (O < 3) {
        M[i][j] = kUnscored;
        continue;
      }
      double R = 0;
      if (superimpose) {
        if (!superd(c.p1 + i + lo, c.p2 + j + lo, nullptr, O, nullptr, &R))
          return wrer("[1386] wrong arguments in function %s", "Align");
      } else {
        int P = O - 2;
        for (int a = lo; a <= hi; a++)
          for (int b = a + 2; b <= hi; b++) {
            double v = static_cast<double>(d1[static_cast<size_t>(i + a) * width + (b - a - 2)]) -
                       d2[static_cast<size_t>(j + a) * width + (b - a - 2)];
            R += v * v;
          }
        R /= P * (P + 1) / 2.0;
      }
      double D = std::sqrt(R > 0 ? R : 0);
      if (letters) {
        double s = 0;
        for (int t = lo; t <= hi; t++)
          s += sh->cmmt[0]->m[residueCode(static_cast<unsigned char>(c.se1[i + t]))]
                             [residueCode(static_cast<unsigned char>(c.se2[j + t]))];
        // Similar letters make the pair less dissimilar.
        D -= weight * s / O;
      }
      M[i][j] = static_cast<float>(D);
      sum += D;
      squares += D * D;
      scored++;
    }
  }
  // Three cells at each far corner have fewer than three pairs; chains
  // too short for that count take the cells that were scored.
  long long K = static_cast<long long>(c.n) * c.m - 6;
  if (K < 1) K = scored;
  if (K < 1) {
    for (int i = 0; i < c.n; i++)
      for (int j = 0; j < c.m; j++) M[i][j] = -1;
    return 1;
  }
  double mean = sum / static_cast<double>(K);
  double variance = squares / static_cast<double>(K) - mean * mean;
  double sigma = std::sqrt(variance > 0 ? variance : 0);
  if (settingOn("l_bug"))
    wrou(" Info> Align(... %s %d): meanRmsd= %5.2f sigma= %5.2f\n", mode, w, mean, sigma);
  // Identical cells leave no spread to scale by.
  double scale = sigma > 0 ? sigma : 1;
  for (int i = 0; i < c.n; i++)
    for (int j = 0; j < c.m; j++) M[i][j] = static_cast<float>((mean - 0.1 * sigma - M[i][j]) / scale);
  const int corners[6][2] = {{0, c.m - 2}, {0, c.m - 1}, {1, c.m - 1}, {c.n - 2, 0}, {c.n - 1, 0}, {c.n - 1, 1}};
  for (const auto& k : corners)
    if (k[0] >= 0 && k[0] < c.n && k[1] >= 0 && k[1] < c.m) M[k[0]][k[1]] = -1;
  return 1;
}

// Contact mode: 1 at contact, 0 at d0, towards -1 far away.
void contactCells(const Chains& c, double weight, float** M) {
  double d0 = weight > 0 ? weight : 4;
  double C = d0 * d0;
  for (int i = 0; i < c.n; i++)
    for (int j = 0; j < c.m; j++) {
      double d = distance(c.p1[i], c.p2[j]);
      M[i][j] = static_cast<float>(2 * C / (d * d + C) - 1);
    }
}

// The top-right cell makes the range symmetric about 0.
void balance(float** M, int n, int m) {
  float lo = 0, hi = 0;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < m; j++) {
      if (M[i][j] < lo) lo = M[i][j];
      if (M[i][j] > hi) hi = M[i][j];
    }
  if (lo + hi > 0) M[0][m - 1] = -hi;
  else if (lo + hi < 0) M[0][m - 1] = -lo;
}

// The two-member scratch alignment of the matrix's best path.
int alignment(S_VASE* s1, S_VASE* s2, float** M, S_VAAL** result) {
  S_VAAL* a = mkbfal(2);
  if (!a) return 0;
  std::snprintf(a->type, sizeof a->type, "%s", sh->cmmtName);
  const double* g = nullptr;
  int ng = gapFunctionValues(&g);
  a->gapOpen = g[0];
  a->gapExtension = ng > 1 ? g[1] : 0;
  a->se[0] = s1;
  a->se[1] = s2;
  int** maps = nullptr;
  int width = 0;
  float score = 0;
  if (!NW_aldidi(s1->length, s2->length, M, &maps, &width, &score, gapOpenPenalty(), gapExtensionPenalty()))
    return 0;
  // The maps lie at the free end of the scratch area: keep them.
  sh->scratchTop = reinterpret_cast<char*>(maps) + 2 * sizeof(int*) + 2 * sizeof(int) * static_cast<size_t>(width);
  a->al[0] = maps[0];
  a->al[1] = maps[1];
  a->length = width;
  a->score = score;
  ID_al(a);
  pP(a);
  setSettingReal("r_out", a->pP);
  *result = a;
  return al2WLdimt(a);
}

}  // namespace aligndidi

int NW_al_didi(S_VASE* seq1, S_VASE* seq2, const char* mode, int w, S_VAAL** result, double weight,
               const S_ML_* mol1, const S_ML_* mol2) {
  using namespace aligndidi;
  bool superimpose = mode && !std::strcmp(mode, "superimpose");
  if (!superimpose && !(mode && !std::strcmp(mode, "distance")))
    return wrer("[1386] wrong arguments in function %s", "Align");
  if (w != 0 && w < 5)
    return wrer(
        "[1378] i_window parameter must be >=5 in Align(seq_ seq_ {superimpose|distance} i_window [r_seqWeight])");
  if (!seq1 || !seq2 || !result) return wrer("[1386] wrong arguments in function %s", "Align");
  if (isbfcm(seq1) || isbfcm(seq2)) return wrer("[1379] can not create alignment for sequence fragments");
  if (seq1->length <= 0) return wrer("[1380] 1st sequence ( %s ) has zero length in Align()", seq1->name);
  if (seq2->length <= 0) return wrer("[1381] 2nd sequence ( %s ) has zero length in Align()", seq2->name);
  const bool named = mol1 && mol2 && mol1 != mol2 && mol1->seq == seq1 && mol2->seq == seq2;
  const S_ML* ml1 = named ? mol1 : lastLinkedMolecule(seq1, nullptr);
  if (!ml1) return wrer("[1382] 1st sequence ( %s ) is not linked to a molecule in Align()", seq1->name);
  const S_ML* ml2 = named ? mol2 : lastLinkedMolecule(seq2, ml1);
  if (!ml2) return wrer("[1383] 2nd sequence ( %s ) is not linked to a molecule in Align()", seq2->name);
  int n = seq1->length, m = seq2->length;
  float** M = scoreMatrix(n, m);
  if (!M) return 0;
  Chains c{chainPoints(ml1, kindOf(seq1), n), nullptr, seq1->se, seq2->se, n, m};
  if (!c.p1) return wrer("[1384] 1st sequence ( %s ) incorrectly linked to a molecule in Align()", seq1->name);
  c.p2 = chainPoints(ml2, kindOf(seq2), m);
  if (!c.p2) return wrer("[1385] 2nd sequence ( %s ) incorrectly linked to a molecule in Align()", seq2->name);
  if (w == 0) contactCells(c, weight, M);
  else if (!windowCells(c, superimpose, w, weight, M, mode)) return 0;
  balance(M, n, m);
  return alignment(seq1, seq2, M, result);
}

namespace smoothali {

// The distance of a column that no stretch length makes near a gap.
const int kFar = std::numeric_limits<int>::max();

// Whether column distance d lies within a stretch of length a.
inline bool nearGap(int d, int a) { return d != kFar && d <= a; }

// The distance of every column to the nearest inner gap along its run of
// gap-free columns (1 next to the gap); 0 for a gapped column between the
// first and the last gap-free one; far (above any stretch) for the gapped
// ends and the distances toward the alignment's ends.
std::vector<int> gapDistances(const S_VAAL* s) {
  const int far = kFar;
  const int n = s->length;
  std::vector<int> v(static_cast<size_t>(n), far);
  std::vector<char> full(static_cast<size_t>(n), 1);
  int first = -1, last = -1;
  for (int c = 0; c < n; c++) {
    for (int k = 0; k < s->nseq; k++)
      if (!s->al[k] || s->al[k][c] < 0) full[c] = 0;
    if (full[c]) {
      if (first < 0) first = c;
      last = c;
    }
  }
  for (int c = first; first >= 0 && c <= last;) {
    if (!full[c]) {
      v[c++] = 0;
      continue;
    }
    int e = c;
    while (e + 1 <= last && full[e + 1]) e++;
    for (int k = c; k <= e; k++) {
      const int left = c == first ? far : k - c + 1;
      const int right = e == last ? far : e - k + 1;
      v[k] = left < right ? left : right;
    }
    c = e + 1;
  }
  return v;
}

int residuesIn(const S_VAAL* s, int c) {
  int r = 0;
  for (int k = 0; k < s->nseq; k++) r += s->al[k] && s->al[k][c] >= 0;
  return r;
}

void setRealOut(double value) {
  int type = 0;
  S_VADB* r = static_cast<S_VADB*>(fnimnaValue("r_out", &type));
  if (!r || type != WD_REAL) return;
  r->value = value;
  r->qualifier = DB_PLAIN;
}

}  // namespace smoothali

int smoothAli(S_VAAL* t, const S_VAAL* s, int a) {
  using namespace smoothali;
  if (!t || !s || t->nseq < s->nseq) return 0;
  const int nseq = s->nseq;
  const std::vector<int> v = gapDistances(s);
  if (settingOn("l_bug")) {
    std::string marks;
    for (int d : v) marks += d > 9 ? '#' : d > 0 ? static_cast<char>('0' + d) : '.';
    wrou("%s <= stretch\n", marks.c_str());
  }
  int width = 0;
  for (int c = 0; c < s->length; c++) width += nearGap(v[c], a) ? residuesIn(s, c) : 1;
  for (int k = 0; k < nseq; k++) t->se[k] = s->se[k];
  int** rows = reinterpret_cast<int**>(bmnew(nseq > 0 ? nseq : 1, width > 0 ? width : 1, sizeof(int)));
  if (!rows) return 0;
  for (int k = 0; k < nseq; k++) t->al[k] = rows[k];
  int out = 0;
  for (int c = 0; c < s->length;) {
    if (!nearGap(v[c], a)) {
      for (int k = 0; k < nseq; k++) rows[k][out] = s->al[k] ? s->al[k][c] : -1;
      out++, c++;
      continue;
    }
    // A block of near-gap columns: each member's residues in turn, one
    // column apiece.
    int e = c;
    while (e + 1 < s->length && nearGap(v[e + 1], a)) e++;
    for (int k = 0; k < nseq; k++)
      for (int j = c; j <= e; j++) {
        if (!s->al[k] || s->al[k][j] < 0) continue;
        for (int m = 0; m < nseq; m++) rows[m][out] = m == k ? s->al[k][j] : -1;
        out++;
      }
    c = e + 1;
  }
  t->length = width;
  ID_al(t);
  pP(t);
  setRealOut(t->pP);
  return al2WLdimt(t);
}
