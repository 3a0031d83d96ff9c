// The predictor's local alignment of a sequence pair (PrdAlignments, Align,
// HsspCrit, Unlink). The forward pass keeps one row per column and a list
// of the K best candidates, one per start point; each reported alignment
// marks its residue pairs as used, so later alignments never share a pair,
// and only the region whose cells could have used those pairs is computed
// again before the next one.
#include "engine/sequence/analysis/predict/prdalign.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "engine/sequence/analysis/predict/prdcombine.h"
#include "engine/sequence/analysis/predict/prdmem.h"

namespace prdalign {

const char kLetters[] = "ARNDCQEGHILKMFPSTWYVBZX";
const int kCodes = 23;
const int kUnknown = 22;  // letters outside the 23 score as X

// BLOSUM50 over kLetters.
const signed char kBlosum50[kCodes][kCodes] = {
    {5, -2, -1, -2, -1, -1, -1, 0, -2, -1, -2, -1, -1, -3, -1, 1, 0, -3, -2, 0, -2, -1, -1},
    {-2, 7, -1, -2, -4, 1, 0, -3, 0, -4, -3, 3, -2, -3, -3, -1, -1, -3, -1, -3, -1, 0, -1},
    {-1, -1, 7, 2, -2, 0, 0, 0, 1, -3, -4, 0, -2, -4, -2, 1, 0, -4, -2, -3, 4, 0, -1},
    {-2, -2, 2, 8, -4, 0, 2, -1, -1, -4, -4, -1, -4, -5, -1, 0, -1, -5, -3, -4, 5, 1, -1},
    {-1, -4, -2, -4, 13, -3, -3, -3, -3, -2, -2, -3, -2, -2, -4, -1, -1, -5, -3, -1, -3, -3, -2},
    {-1, 1, 0, 0, -3, 7, 2, -2, 1, -3, -2, 2, 0, -4, -1, 0, -1, -1, -1, -3, 0, 4, -1},
    {-1, 0, 0, 2, -3, 2, 6, -3, 0, -4, -3, 1, -2, -3, -1, -1, -1, -3, -2, -3, 1, 5, -1},
    {0, -3, 0, -1, -3, -2, -3, 8, -2, -4, -4, -2, -3, -4, -2, 0, -2, -3, -3, -4, -1, -2, -2},
    {-2, 0, 1, -1, -3, 1, 0, -2, 10, -4, -3, 0, -1, -1, -2, -1, -2, -3, 2, -4, 0, 0, -1},
    {-1, -4, -3, -4, -2, -3, -4, -4, -4, 5, 2, -3, 2, 0, -3, -3, -1, -3, -1, 4, -4, -3, -1},
    {-2, -3, -4, -4, -2, -2, -3, -4, -3, 2, 5, -3, 3, 1, -4, -3, -1, -2, -1, 1, -4, -3, -1},
    {-1, 3, 0, -1, -3, 2, 1, -2, 0, -3, -3, 6, -2, -4, -1, 0, -1, -3, -2, -3, 0, 1, -1},
    {-1, -2, -2, -4, -2, 0, -2, -3, -1, 2, 3, -2, 7, 0, -3, -2, -1, -1, 0, 1, -3, -1, -1},
    {-3, -3, -4, -5, -2, -4, -3, -4, -1, 0, 1, -4, 0, 8, -4, -3, -2, 1, 4, -1, -4, -4, -2},
    {-1, -3, -2, -1, -4, -1, -1, -2, -2, -3, -4, -1, -3, -4, 10, -1, -1, -4, -3, -3, -2, -1, -2},
    {1, -1, 1, 0, -1, 0, -1, 0, -1, -3, -3, 0, -2, -3, -1, 5, 2, -4, -2, -2, 0, 0, -1},
    {0, -1, 0, -1, -1, -1, -1, -2, -2, -1, -1, -1, -1, -2, -1, 2, 5, -3, -2, 0, 0, -1, 0},
    {-3, -3, -4, -5, -5, -1, -3, -3, -3, -3, -2, -3, -1, 1, -4, -4, -3, 15, 2, -3, -5, -2, -3},
    {-2, -1, -2, -3, -3, -1, -2, -3, 2, -1, -1, -2, 0, 4, -3, -2, -2, 2, 8, -1, -3, -2, -1},
    {0, -3, -3, -4, -1, -3, -3, -4, -4, 4, 1, -3, 1, -1, -3, -2, 0, -3, -1, 5, -4, -3, -1},
    {-2, -1, 4, 5, -3, 0, 1, -1, 0, -4, -4, 0, -3, -4, -2, 0, 0, -5, -3, -4, 5, 2, -1},
    {-1, 0, 0, 1, -3, 4, 5, -2, 0, -3, -3, 1, -1, -4, -1, 0, -1, -2, -2, -3, 2, 5, -1},
    {-1, -1, -1, -1, -2, -1, -1, -2, -1, -1, -1, -1, -1, -2, -2, -1, 0, -3, -1, -1, -1, -1, -1},
};

// The score table, built on the first alignment of the process.
int g_score[32][32];
bool g_scoreBuilt = false;

const int kMinusInf = INT_MIN / 4;

void initpam2() {
  std::memset(g_score, 0, sizeof g_score);
  for (int i = 0; i < kCodes; i++)
    for (int j = 0; j <= i; j++) g_score[i][j] = g_score[j][i] = kBlosum50[i][j];
  g_scoreBuilt = true;
}

int code(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const char* p = c ? std::strchr(kLetters, c) : nullptr;
  return p ? static_cast<int>(p - kLetters) : kUnknown;
}

// A candidate: the best end seen for one start and the rectangle of all
// ends entered for that start.
struct SimNode {
  int score, starti, startj, endi, endj, top, bottom, left, right;
};

// The aligner's state for one Align.
struct Sim {
  const int* a;  // query codes
  const int* b;  // other codes
  int m, n;      // query and other length
  int q, r;      // gap open and extension costs (positive)
  SimNode* list;
  int k, used;   // list capacity and entries
  int* usedHead; // per query residue: first used pair, -1 none
  int* usedNext;
  int* usedCol;
  int nUsed, usedCap;
};

// Pair (i, j) is among the first limit pairs marked used.
bool pairUsed(const Sim& s, int i, int j, int limit) {
  for (int u = s.usedHead[i]; u >= 0; u = s.usedNext[u])
    if (u < limit && s.usedCol[u] == j) return true;
  return false;
}

bool pairUsed(const Sim& s, int i, int j) { return pairUsed(s, i, j, s.nUsed); }

void markUsed(Sim& s, int i, int j) {
  if (s.nUsed >= s.usedCap) return;  // cannot happen: pairs never repeat
  s.usedCol[s.nUsed] = j;
  s.usedNext[s.nUsed] = s.usedHead[i];
  s.usedHead[i] = s.nUsed++;
}

// (score, start row, start column) of path x beats that of path y.
bool better(int xs, int xi, int xj, int ys, int yi, int yj) {
  if (xs != ys) return xs > ys;
  if (xi != yi) return xi > yi;
  return xj > yj;
}

int lowest(const Sim& s) {
  if (s.used < s.k) return 0;
  int low = s.list[0].score;
  for (int t = 1; t < s.used; t++)
    if (s.list[t].score < low) low = s.list[t].score;
  return low;
}

void addnode(Sim& s, int c, int si, int sj, int ei, int ej) {
  for (int t = 0; t < s.used; t++) {
    SimNode& z = s.list[t];
    if (z.starti != si || z.startj != sj) continue;
    if (z.score < c) {
      z.score = c;
      z.endi = ei;
      z.endj = ej;
    }
    if (ei < z.top) z.top = ei;
    if (ei > z.bottom) z.bottom = ei;
    if (ej < z.left) z.left = ej;
    if (ej > z.right) z.right = ej;
    return;
  }
  int slot = s.used;
  if (s.used == s.k) {
    slot = 0;
    for (int t = 1; t < s.used; t++)
      if (s.list[t].score < s.list[slot].score) slot = t;
  } else {
    s.used++;
  }
  s.list[slot] = SimNode{c, si, sj, ei, ej, ei, ei, ej, ej};
}

// The forward recurrences of one row over the n columns of the other
// sequence: per column t = j + 1 (0 the left boundary) the best score of a
// path ending in row i, its start, and the best score of a path ending
// there with a gap along the query, with its start.
struct Band {
  int n;
  int *hh, *hi, *hj, *ff, *fi, *fj;
};

Band bandNew(int n) {
  Band b;
  b.n = n;
  const size_t row = sizeof(int) * static_cast<size_t>(n + 1);
  for (int** p : {&b.hh, &b.hi, &b.hj, &b.ff, &b.fi, &b.fj}) *p = static_cast<int*>(ckalloc(row));
  for (int t = 0; t <= n; t++) {
    b.hh[t] = 0;
    b.ff[t] = kMinusInf;
    b.hi[t] = b.hj[t] = b.fi[t] = b.fj[t] = -1;
  }
  return b;
}

void bandFree(Band& b) {
  for (int* p : {b.hh, b.hi, b.hj, b.ff, b.fi, b.fj}) prdFree(p);
}

// Row i of the band, the first limit used pairs barred from matching.
// Returns whether a positive state of the row (a score or either gap) has
// its path start at (zi, zj); a state at 0 or below leads nowhere.
bool bandRow(const Sim& s, Band& b, int i, int limit, int zi, int zj) {
  int* hh = b.hh;
  int* hi = b.hi;
  int* hj = b.hj;
  int* ff = b.ff;
  int* fi = b.fi;
  int* fj = b.fj;
  bool fromZ = false;
  int diag = 0, di = -1, dj = -1;  // H(i-1, j-1)
  int h = 0, hsi = -1, hsj = -1;   // H(i, j-1)
  int e = kMinusInf, ei = -1, ej = -1;
  const int* sc = g_score[s.a[i]];
  for (int t = 1, j = 0; j < b.n; t++, j++) {
    // gap along the other sequence (E) and along the query (F)
    int ne = e - s.r, nei = ei, nej = ej;
    int oe = h - s.q - s.r;
    if (h > 0 && better(oe, hsi, hsj, ne, nei, nej)) ne = oe, nei = hsi, nej = hsj;
    e = ne, ei = nei, ej = nej;
    int nf = ff[t] - s.r, nfi = fi[t], nfj = fj[t];
    int of = hh[t] - s.q - s.r;
    if (hh[t] > 0 && better(of, hi[t], hj[t], nf, nfi, nfj)) nf = of, nfi = hi[t], nfj = hj[t];
    ff[t] = nf, fi[t] = nfi, fj[t] = nfj;
    int c = 0, ci = -1, cj = -1;
    if (!pairUsed(s, i, j, limit)) {
      c = diag + sc[s.b[j]];
      if (diag > 0) ci = di, cj = dj;
      else ci = i, cj = j;
    }
    if (e > 0 && (ci < 0 || better(e, ei, ej, c, ci, cj))) c = e, ci = ei, cj = ej;
    if (nf > 0 && (ci < 0 || better(nf, nfi, nfj, c, ci, cj))) c = nf, ci = nfi, cj = nfj;
    if (c <= 0 || ci < 0) c = 0, ci = cj = -1;
    diag = hh[t], di = hi[t], dj = hj[t];
    hh[t] = h = c, hi[t] = hsi = ci, hj[t] = hsj = cj;
    fromZ = fromZ || (c > 0 && ci == zi && cj == zj) || (e > 0 && ei == zi && ej == zj) ||
            (nf > 0 && nfi == zi && nfj == zj);
  }
  return fromZ;
}

// Enters the cells of row i of the band, or only those whose start in old
// was (zi, zj), into the candidate list.
void enterRow(Sim& s, const Band& b, int i, const Band* old, int zi, int zj) {
  for (int t = 1, j = 0; j < b.n; t++, j++) {
    if (old && (old->hi[t] != zi || old->hj[t] != zj)) continue;
    const int c = b.hh[t];
    if (c > 0 && c > lowest(s)) addnode(s, c, b.hi[t], b.hj[t], i, j);
  }
}

// Forward pass over the whole matrix, one band row at a time; pairs
// already used cannot be matched.
void big_pass(Sim& s) {
  s.used = 0;
  if (s.n < 1) return;
  Band b = bandNew(s.n);
  for (int i = 0; i < s.m; i++) {
    bandRow(s, b, i, s.nUsed, -1, -1);
    enterRow(s, b, i, nullptr, -1, -1);
  }
  bandFree(b);
}

// Recomputes the cells that alignment z's pairs (the used ones from before
// on) could have changed: the scores with and without them are computed
// side by side from the first row and column, since a path through z's
// pairs may start anywhere above or left of them, and the cells whose best
// path started at z's start (the only ones that can change) enter the
// candidate list with their new score. Rows below the last one holding a
// path from z's start are unchanged and are not computed.
void small_pass(Sim& s, const SimNode& z, int before) {
  if (s.n < 1) return;
  Band old = bandNew(s.n);
  Band now = bandNew(s.n);
  for (int i = 0; i < s.m; i++) {
    const bool fromZ = bandRow(s, old, i, before, z.starti, z.startj);
    bandRow(s, now, i, s.nUsed, -1, -1);
    enterRow(s, now, i, &old, z.starti, z.startj);
    if (i >= z.starti && !fromZ) break;
  }
  bandFree(old);
  bandFree(now);
}

// The best candidate (the first of equal highest), removed from the list.
SimNode findmax(Sim& s) {
  int best = 0;
  for (int t = 1; t < s.used; t++)
    if (s.list[t].score > s.list[best].score) best = t;
  SimNode z = s.list[best];
  for (int t = best + 1; t < s.used; t++) s.list[t - 1] = s.list[t];
  s.used--;
  return z;
}

// Linear-space path recovery by divide and conquer (costs: the negated
// scores, a gap of k residues g + h k); the columns are written in order.
struct Diff {
  Sim* s;
  int *cc, *dd, *rr, *ss;  // forward and reverse rows
  int *col1, *col2;
  int nc;                  // columns written
  int g, h;
};

const int kBlocked = 1 << 28;  // cost of matching a pair already used

int gapCost(const Diff& d, int k) { return k <= 0 ? 0 : d.g + d.h * k; }

// Cost of aligning query residue i with other residue j (absolute indices).
int matchCost(const Diff& d, int i, int j) {
  if (pairUsed(*d.s, i, j)) return kBlocked;
  return -g_score[d.s->a[i]][d.s->b[j]];
}

void emitDel(Diff& d, int i, int k) {
  for (int t = 0; t < k; t++) d.col1[d.nc] = d.s->a[i + t], d.col2[d.nc++] = -1;
}
void emitIns(Diff& d, int j, int k) {
  for (int t = 0; t < k; t++) d.col1[d.nc] = -1, d.col2[d.nc++] = d.s->b[j + t];
}
void emitRep(Diff& d, int i, int j) {
  d.col1[d.nc] = d.s->a[i], d.col2[d.nc++] = d.s->b[j];
  markUsed(*d.s, i, j);
}

// Aligns query residues a0 ... a0 + m - 1 with other residues b0 ... b0 + n
// - 1; tb and te are the opening costs of a deletion at the top and the
// bottom (0 when it continues one outside).
int diffRec(Diff& d, int a0, int b0, int m, int n, int tb, int te) {
  const int g = d.g, h = d.h;
  if (n <= 0) {
    emitDel(d, a0, m);
    return gapCost(d, m);
  }
  if (m <= 1) {
    if (m <= 0) {
      emitIns(d, b0, n);
      return gapCost(d, n);
    }
    int midc = (tb < te ? tb : te) + h + gapCost(d, n), midj = 0;
    for (int j = 1; j <= n; j++) {
      const int c = gapCost(d, j - 1) + matchCost(d, a0, b0 + j - 1) + gapCost(d, n - j);
      if (c < midc) midc = c, midj = j;
    }
    if (midj == 0) {
      emitIns(d, b0, n);
      emitDel(d, a0, 1);
    } else {
      emitIns(d, b0, midj - 1);
      emitRep(d, a0, b0 + midj - 1);
      emitIns(d, b0 + midj, n - midj);
    }
    return midc;
  }
  const int midi = m / 2;
  int* cc = d.cc;
  int* dd = d.dd;
  cc[0] = 0;
  int t = g;
  for (int j = 1; j <= n; j++) {
    t += h;
    cc[j] = t;
    dd[j] = t + g;
  }
  t = tb;
  for (int i = 1; i <= midi; i++) {
    int s = cc[0], c, e;
    t += h;
    cc[0] = c = t;
    e = t + g;
    for (int j = 1; j <= n; j++) {
      e = (e < c + g ? e : c + g) + h;
      const int del = dd[j] = (dd[j] < cc[j] + g ? dd[j] : cc[j] + g) + h;
      c = s + matchCost(d, a0 + i - 1, b0 + j - 1);
      if (del < c) c = del;
      if (e < c) c = e;
      s = cc[j];
      cc[j] = c;
    }
  }
  dd[0] = cc[0];
  // reverse: rr[j] aligns rows midi + 1 ... m with columns j + 1 ... n
  int* rr = d.rr;
  int* ss = d.ss;
  rr[n] = 0;
  t = g;
  for (int j = n - 1; j >= 0; j--) {
    t += h;
    rr[j] = t;
    ss[j] = t + g;
  }
  t = te;
  for (int i = m; i > midi; i--) {
    int s = rr[n], c, f;
    t += h;
    rr[n] = c = t;
    f = t + g;
    for (int j = n - 1; j >= 0; j--) {
      f = (f < c + g ? f : c + g) + h;
      const int del = ss[j] = (ss[j] < rr[j] + g ? ss[j] : rr[j] + g) + h;
      c = s + matchCost(d, a0 + i - 1, b0 + j);
      if (del < c) c = del;
      if (f < c) c = f;
      s = rr[j];
      rr[j] = c;
    }
  }
  ss[n] = rr[n];
  // the midpoint: among equal costs of type 1 a column where the forward
  // path does not end in a deletion and the reverse one does; type 2 (a
  // deletion across the middle rows) only when strictly cheaper, scanned
  // from the last column down
  int midc = cc[0] + rr[0], midj = 0, type = 1;
  for (int j = 0; j <= n; j++) {
    const int c = cc[j] + rr[j];
    if (c < midc || (c == midc && cc[j] != dd[j] && rr[j] == ss[j])) midc = c, midj = j;
  }
  for (int j = n; j >= 0; j--) {
    const int c = dd[j] + ss[j] - g;
    if (c < midc) midc = c, midj = j, type = 2;
  }
  if (type == 1) {
    diffRec(d, a0, b0, midi, midj, tb, g);
    diffRec(d, a0 + midi, b0 + midj, m - midi, n - midj, g, te);
  } else {
    diffRec(d, a0, b0, midi - 1, midj, tb, 0);
    emitDel(d, a0 + midi - 1, 2);
    diffRec(d, a0 + midi + 1, b0 + midj, m - midi - 1, n - midj, 0, te);
  }
  return midc;
}

// The path from the candidate's start to its end as columns of codes (-1 a
// gap) in text order; its matched pairs are marked used. Returns the number
// of columns.
int diff(Sim& s, const SimNode& z, int* col1, int* col2) {
  const int m = z.endi - z.starti + 1, n = z.endj - z.startj + 1;
  const size_t row = sizeof(int) * static_cast<size_t>(n + 1);
  Diff d;
  d.s = &s;
  d.cc = static_cast<int*>(ckalloc(row));
  d.dd = static_cast<int*>(ckalloc(row));
  d.rr = static_cast<int*>(ckalloc(row));
  d.ss = static_cast<int*>(ckalloc(row));
  d.col1 = col1;
  d.col2 = col2;
  d.nc = 0;
  d.g = s.q;
  d.h = s.r;
  diffRec(d, z.starti, z.startj, m, n, s.q, s.q);
  for (int* p : {d.cc, d.dd, d.rr, d.ss}) prdFree(p);
  return d.nc;
}

// The share of identical columns passes the entropy test.
bool entropyOk(float percent) {
  if (!(percent > 0)) return false;
  const double h = prdIdentityWeight(percent);
  return percent <= 50 ? h > 0.1 : h > 0;
}

// Builds the texts of the columns, evaluates acceptance and stores the
// alignment in slot a->count when accepted.
void calcons(PrdAlignments* a, const SimNode& z, const int* col1, const int* col2, int nc, char* cons1, char* cons2,
             float margin, int minLength) {
  int same = 0;
  for (int t = 0; t < nc; t++) {
    cons1[t] = col1[t] < 0 ? '-' : kLetters[col1[t]];
    cons2[t] = col2[t] < 0 ? '-' : kLetters[col2[t]];
    if (col1[t] >= 0 && col1[t] == col2[t]) same++;
  }
  cons1[nc] = cons2[nc] = '\0';
  const int slot = a->count;
  const float percent = nc > 0 ? 100.0f * static_cast<float>(same) / static_cast<float>(nc) : 0.0f;
  const float crit = HsspCrit(cons1, cons2, nc);
  a->score[slot] = z.score;
  a->columns[slot] = nc;
  a->identity[slot] = percent;
  a->hssp[slot] = crit;
  if (nc < minLength || !entropyOk(percent) || !(percent > crit + margin)) return;
  if (nc >= a->textSize) return;  // cannot happen: rows hold len1 + len2 columns
  a->start1[slot] = z.starti;
  a->start2[slot] = z.startj;
  a->end1[slot] = z.endi + 1;
  a->end2[slot] = z.endj + 1;
  a->length[slot] = nc;
  std::memcpy(a->text1[slot], cons1, static_cast<size_t>(nc) + 1);
  std::memcpy(a->text2[slot], cons2, static_cast<size_t>(nc) + 1);
  a->count++;
}

void SIM(Sim& s, PrdAlignments* a, char* cons1, char* cons2, float margin, int k, int minLength) {
  const size_t cols = static_cast<size_t>(s.m) + static_cast<size_t>(s.n) + 1;
  int* col1 = static_cast<int*>(ckalloc(sizeof(int) * cols));
  int* col2 = static_cast<int*>(ckalloc(sizeof(int) * cols));
  big_pass(s);
  for (int count = 0; count < k; count++) {
    if (s.used == 0) die("[3092] The number of alignments computed is too large\n");
    const SimNode z = findmax(s);
    const int before = s.nUsed;
    const int nc = diff(s, z, col1, col2);
    calcons(a, z, col1, col2, nc, cons1, cons2, margin, minLength);
    if (count + 1 < k) small_pass(s, z, before);
  }
  prdFree(col1);
  prdFree(col2);
}

}  // namespace prdalign

PrdAlignments* AllocAln(int k, int len1, int len2) {
  if (k < 1) k = 1;
  const int longer = len1 > len2 ? len1 : len2;
  long long size = 10LL * (longer > 0 ? longer : 0) + 1;
  const long long need = static_cast<long long>(len1 > 0 ? len1 : 0) + (len2 > 0 ? len2 : 0) + 1;
  if (size < need) size = need;
  if (size > INT_MAX) die("[3091] cannot allocate consensus arrays %lld\n", size);
  PrdAlignments* a = static_cast<PrdAlignments*>(ckalloc(sizeof(PrdAlignments)));
  std::memset(a, 0, sizeof *a);
  a->slots = k;
  a->textSize = static_cast<int32_t>(size);
  a->identity = static_cast<float*>(ckalloc(sizeof(float) * k));
  a->hssp = static_cast<float*>(ckalloc(sizeof(float) * k));
  int** ints[] = {&a->columns, &a->score, &a->keep, &a->length, &a->start1, &a->start2, &a->end1, &a->end2};
  for (int** p : ints) {
    *p = static_cast<int*>(ckalloc(sizeof(int) * k));
    std::memset(*p, 0, sizeof(int) * k);
  }
  for (int t = 0; t < k; t++) a->identity[t] = a->hssp[t] = 0;
  a->text1 = CharMatrix(k, a->textSize);
  a->text2 = CharMatrix(k, a->textSize);
  for (int t = 0; t < k; t++) a->text1[t][0] = a->text2[t][0] = '\0';
  return a;
}

void DeallocAln(PrdAlignments* a) {
  if (!a) return;
  prdFree(a->identity);
  prdFree(a->hssp);
  for (int* p : {a->columns, a->score, a->keep, a->length, a->start1, a->start2, a->end1, a->end2}) prdFree(p);
  FreeCharMatrix(a->text1, a->slots);
  FreeCharMatrix(a->text2, a->slots);
  prdFree(a);
}

void Align(const char* seq1, int len1, const char* seq2, int len2, PrdAlignments* a, int gapFirst, float margin,
           int gapExt, int k, int minLength) {
  a->count = 0;
  if (k > a->slots) k = a->slots;
  if (k < 1) return;
  const long long sum = static_cast<long long>(len1) + len2;
  if (len1 < 0 || len2 < 0 || sum + 3 > INT_MAX / static_cast<long long>(sizeof(int)))
    die("[3091] cannot allocate consensus arrays %lld\n", sum + 1);
  // the sequences as codes in one buffer, the other two after the query
  int* work = static_cast<int*>(ckalloc(sizeof(int) * static_cast<size_t>(sum + 3)));
  for (int i = 0; i < len1; i++) work[i] = prdalign::code(seq1[i]);
  work[len1] = work[len1 + 1] = prdalign::kUnknown;
  for (int j = 0; j < len2; j++) work[len1 + 2 + j] = prdalign::code(seq2[j]);
  const size_t consSize = static_cast<size_t>(sum) + 1;
  char* cons1 = static_cast<char*>(ckalloc(consSize));
  char* cons2 = static_cast<char*>(ckalloc(consSize));
  if (!prdalign::g_scoreBuilt) prdalign::initpam2();

  prdalign::Sim s;
  s.a = work;
  s.b = work + len1 + 2;
  s.m = len1;
  s.n = len2;
  s.q = gapExt - gapFirst;  // 10 with the defaults
  s.r = -gapExt;            // 4
  s.k = k;
  s.used = 0;
  s.list = static_cast<prdalign::SimNode*>(ckalloc(sizeof(prdalign::SimNode) * static_cast<size_t>(k)));
  s.usedHead = static_cast<int*>(ckalloc(sizeof(int) * static_cast<size_t>(len1 + 1)));
  for (int i = 0; i <= len1; i++) s.usedHead[i] = -1;
  // Each pair is used at most once.
  const long long cap = static_cast<long long>(k) * (len1 < len2 ? len1 : len2) + 1;
  if (cap > INT_MAX / static_cast<long long>(sizeof(int))) die("[3091] cannot allocate consensus arrays %lld\n", cap);
  s.usedCap = static_cast<int>(cap);
  s.usedNext = static_cast<int*>(ckalloc(sizeof(int) * static_cast<size_t>(s.usedCap)));
  s.usedCol = static_cast<int*>(ckalloc(sizeof(int) * static_cast<size_t>(s.usedCap)));
  s.nUsed = 0;
  prdalign::SIM(s, a, cons1, cons2, margin, k, minLength);
  if (a->count > 0) Unlink(a->start1, a->end1, a->start2, a->end2, a->length, a->count, a->keep);
  for (void* p : {static_cast<void*>(s.list), static_cast<void*>(s.usedHead), static_cast<void*>(s.usedNext),
                  static_cast<void*>(s.usedCol), static_cast<void*>(work), static_cast<void*>(cons1),
                  static_cast<void*>(cons2)})
    prdFree(p);
}

float HsspCrit(const char* text1, const char* text2, int n) {
  int pairs = 0;
  for (int t = 0; t < n; t++)
    if (text1[t] != '-' && text2[t] != '-') pairs++;
  if (pairs < 1) pairs = 1;
  return static_cast<float>(290.15 * std::pow(static_cast<double>(pairs), -0.562));
}

void Unlink(const int* start1, const int* end1, const int* start2, const int* end2, const int* length, int count,
            int* keep) {
  if (count <= 0) return;
  for (int t = 0; t < count; t++) keep[t] = 1;
  char** mark = CharMatrix(count, count);
  int marks = 0;
  // FindOverlappedAlignments: closed ranges, so touching alignments overlap
  for (int i = 0; i < count; i++)
    for (int j = 0; j < count; j++) {
      const bool over = j > i && ((start1[i] <= end1[j] && start1[j] <= end1[i]) ||
                                  (start2[i] <= end2[j] && start2[j] <= end2[i]));
      mark[i][j] = over;
      marks += over;
    }
  // DoUnlink: the longest alignment of a marked pair drops its partners
  while (marks > 0) {
    int best = -1;
    for (int i = 0; i < count; i++)
      for (int j = i + 1; j < count; j++) {
        if (!mark[i][j]) continue;
        if (best < 0 || length[i] > length[best]) best = i;
        if (length[j] > length[best]) best = j;
      }
    for (int i = 0; i < count; i++)
      for (int j = i + 1; j < count; j++) {
        if (!mark[i][j] || (i != best && j != best)) continue;
        mark[i][j] = 0;
        marks--;
        keep[i == best ? j : i] = 0;
      }
  }
  FreeCharMatrix(mark, count);
}
