// Least forms of the built-in functions the alignment writer calls: the
// plain pairwise score (no frame-alignment method, no significance, letters
// outside A to Z scored 0 without a message), the lookup in the shell's
// score statistics with the extreme-value significance, the accessibility
// weight, and the translation under the standard code of frame 1 or codon
// by position (no other frames, no open-reading-frame search, no start
// codons), and the column splitting next to an alignment's gaps.
#include "engine/projectfile/functions_services.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/sequence/align/alignrec.h"    // ID_al
#include "engine/sequence/align/seqdistance.h" // al2WLdimt
#include "engine/sequence/analysis/seqfnroutines.h"  // gapCost
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"  // bmnew
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace functions_services {

double pairValue(int c1, int c2) {
  if (c1 < 'A' || c1 > 'Z' || c2 < 'A' || c2 > 'Z') return 0;
  if (sh->ncmmt < 1 || !sh->cmmt[0]) return c1 == c2 ? 1 : 0;
  return sh->cmmt[0]->m[c1 - 'A'][c2 - 'A'];
}

void penalties(double* open, double* extension) {
  int type = 0;
  const S_VADBAY* g = static_cast<const S_VADBAY*>(fnimnaValue("gapFunction", &type));
  *open = *extension = 0;
  if (!g || type != WD_RARRAY || !g->pt) return;
  if (g->size > 0) *open = g->pt[0];
  if (g->size > 1) *extension = g->pt[1];
}

// accFunction's A, B, C and E, each its default when the array is short.
void accParameters(double* A, double* B, double* C, double* E) {
  double v[4] = {0.33, 2.35, 0.211, -15};
  int type = 0;
  const S_VADBAY* f = static_cast<const S_VADBAY*>(fnimnaValue("accFunction", &type));
  for (int k = 0; f && type == WD_RARRAY && f->pt && k < f->size && k < 4; k++) v[k] = f->pt[k];
  *A = v[0], *B = v[1], *C = v[2], *E = v[3];
}

int codeOf(char c) {
  switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'T': case 'U': return 0;
    case 'C': return 1;
    case 'A': return 2;
    case 'G': return 3;
    default: return -1;
  }
}

// The standard code by codon, bases in the order T, C, A, G.
const char kStandardCode[] = "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG";

// The amino acid of the n (at most 3) bases at t: a codon's letter ('X'
// for another base than A, C, G, T or U); two bases give the letter every
// third base agrees on, else 'X'; one base 'X'.
char aminoAt(const char* t, int n) {
  if (n < 2) return 'X';
  int a = codeOf(t[0]), b = codeOf(t[1]);
  if (a < 0 || b < 0) return 'X';
  const char* four = kStandardCode + a * 16 + b * 4;
  if (n > 2) {
    int c = codeOf(t[2]);
    return c < 0 ? 'X' : four[c];
  }
  return four[0] == four[1] && four[0] == four[2] && four[0] == four[3] ? four[0] : 'X';
}

}  // namespace functions_services

int pairAliScore(S_VAAL* a) {
  using namespace functions_services;
  if (!a) return 0;
  a->score = a->gapScore = 0;
  a->nID = a->nOverlap = 0;
  a->Lmin = 0;
  if (a->nseq < 2 || !a->se || !a->al || !a->se[0] || !a->se[1] || !a->al[0] || !a->al[1]) return 0;
  const S_VASE* s1 = a->se[0];
  const S_VASE* s2 = a->se[1];
  a->Lmin = s1->length < s2->length ? s1->length : s2->length;
  double open = 0, extension = 0;
  penalties(&open, &extension);
  double identity = sh->cmIdentity > 0 ? sh->cmIdentity : 1;
  double total = 0, gaps = 0;
  int last1 = -1, last2 = -1;
  for (int col = 0; col < a->length; col++) {
    int i1 = a->al[0][col], i2 = a->al[1][col];
    if (i1 < 0 || i2 < 0 || i1 >= s1->length || i2 >= s2->length) continue;
    // A step of more than one residue in either member is a gap; columns
    // that both members skip are none.
    if (last1 >= 0 && (i1 - last1 > 1 || i2 - last2 > 1)) gaps += gapCost(i1 - last1, i2 - last2);
    int c1 = static_cast<unsigned char>(s1->se[i1]), c2 = static_cast<unsigned char>(s2->se[i2]);
    total += pairValue(c1, c2);
    a->nOverlap++;
    if (c1 == c2) a->nID++;
    last1 = i1, last2 = i2;
  }
  a->gapScore = gaps * identity;
  a->score = total - a->gapScore;
  return fnStat(1, sh->cmmtName, open, extension) ? 1 : 0;
}

const S_CMMTPA* fnStat(int quiet, const char* matrix, double gapOpen, double gapExtension) {
  const S_CMMTPA* best = nullptr;
  double distance = DBL_MAX;
  for (int i = 0; matrix && sh->cmmtpa && i < sh->ncmmtpa; i++) {
    const S_CMMTPA& row = sh->cmmtpa[i];
    if (std::strcmp(row.name, matrix)) continue;
    double d = (row.open - gapOpen) * (row.open - gapOpen) + (row.extend - gapExtension) * (row.extend - gapExtension);
    if (!best || d < distance) best = &row, distance = d;
  }
  bool silent = (quiet & 0xFF) != 0;
  if (!best) {
    if (!silent) wrer("[1369] no pP statistics available for the comp_matrix \"%s\"", matrix ? matrix : "");
    return nullptr;
  }
  if (distance > 1e-6) {
    if (silent) return nullptr;
    if (settingOn("l_warn"))
      wrwarn(" Warning> [153] using statistics for %s gapOpen=%.2f gapExtension=%.2f , not %.2f/%.2f\n", matrix,
             best->open, best->extend, gapOpen, gapExtension);
  }
  return best;
}

double Xval(double z) {
  double b = 1.618 * z;
  // expm1 keeps the precision of small probabilities.
  return b > -4 || std::isnan(b) ? -std::expm1(-std::exp(-b)) : 1;
}

// Past the range of exp the P-value rounds to 0; its asymptote
// -log10(exp(-b)) is returned instead of infinity.
double pXval(double z) {
  double b = 1.618 * z;
  if (!(b > -4)) return 0;
  double p = -std::expm1(-std::exp(-b));
  return p > 0 ? -std::log10(p) : b / std::log(10.0);
}

int pP(S_VAAL* a) {
  using namespace functions_services;
  if (!a) return 0;
  if (a->nseq >= 2 && a->se && a->se[0] && a->se[1])
    a->Lmin = a->se[0]->length < a->se[1]->length ? a->se[0]->length : a->se[1]->length;
  a->pP = 0;
  if (a->nseq != 2) return 0;
  double open = 0, extension = 0;
  penalties(&open, &extension);
  const S_CMMTPA* row = fnStat(0, sh->cmmtName, open, extension);
  if (!row) return 0;
  double L = a->Lmin;
  // stat[8..11] are c9..c12: mean c9 + c10 L, spread c11 + c12 L.
  double z = (a->score - (row->stat[9] * L + row->stat[8])) / (row->stat[11] * L + row->stat[10]);
  a->pP = pXval(z);
  return 1;
}

double Faccx(double r) {
  using namespace functions_services;
  double A, B, C, E;
  accParameters(&A, &B, &C, &E);
  if (r <= 0) return 1;
  if (r >= 1) return A;
  if (B > 0) {
    double t0 = std::atan(-C * B), t1 = std::atan((1 - C) * B), g = t1 - t0;
    if (g != 0) return (t1 - A * t0) / g - ((1 - A) / g) * std::atan((r - C) * B);
  }
  return 1 - r * (1 - A);
}

double FaccE() {
  double A, B, C, E;
  functions_services::accParameters(&A, &B, &C, &E);
  return E;
}

int DnaTranslate2(const S_VASE* s, char* out, int frame, const char*) {
  using namespace functions_services;
  if (!s || !s->se || !out) return 0;
  if (frame == kTranslateByPosition) {
    if (s->length < 2) return 1;
    for (int k = 0; k < s->length; k++) out[k] = aminoAt(s->se + k, s->length - k < 3 ? s->length - k : 3);
    out[s->length] = 0;
    return 1;
  }
  if (frame != 1) return 0;
  int n = 0;
  for (int i = 0; i + 2 < s->length; i += 3) out[n++] = aminoAt(s->se + i, 3);
  out[n] = 0;
  return 1;
}

namespace functions_services {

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

}  // namespace functions_services

int smoothAli(S_VAAL* t, const S_VAAL* s, int a) {
  using namespace functions_services;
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
