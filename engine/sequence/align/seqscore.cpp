// Scores of sequences without an alignment path: self score, canonical
// order, the local score with piecewise-linear gap costs (halignScore),
// the end-gap-free global score (NW_score), and VekSequence's self score,
// local score and distance under the shell's comparison matrix. Only rows
// are kept: callers score every pair of an array.
#include "engine/sequence/align/seqscore.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <vector>

#include "base/values/kivstring.h"
#include "engine/forcefield/energy/compmatrix.h"
#include "engine/sequence/align/sequence.h"
#include "engine/sequence/align/vksequence.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

const double kScoreMinusInf = -8.988465674311579e307;

namespace seqscore {

// A code as a matrix index: codes from outside the alphabets score as X.
inline int idx(char c) { return c >= 0 && c < CM_LETTERS ? c : 23; }

inline double score(const float* const* m, char a, char b) { return m[idx(a)][idx(b)]; }

// Piece parameters V(k), U(k): a gap region of length l in piece k costs
// V(k) + U(k) * l.
struct Pieces {
  double V[2];
  double U[2];
};

Pieces pieces(int K, const double* p) {
  Pieces q;
  q.V[0] = p[0] - p[1];
  q.U[0] = p[1];
  q.V[1] = q.U[1] = 0;
  if (K >= 2) {
    q.V[1] = (p[1] - p[3]) * (p[2] - 1) + p[0] - p[3];
    q.U[1] = p[3];
  }
  return q;
}

// Row pointers over the shell's current matrix, the default one read
// first when none is loaded. Without any matrix the identity scores, so
// that a missing library file still gives defined results.
struct Matrix {
  const float* rows[CM_LETTERS];
};

Matrix currentMatrix() {
  static S_CMMT identity = [] {
    S_CMMT m{};
    for (int i = 0; i < CM_LETTERS; i++) m.m[i][i] = 1;
    return m;
  }();
  if (sh && (sh->ncmmt < 1 || !sh->cmmt[0])) rd_aacmmt(nullptr, 0x40000000ULL);
  const S_CMMT* m = sh && sh->ncmmt > 0 && sh->cmmt[0] ? sh->cmmt[0] : &identity;
  Matrix r;
  for (int i = 0; i < CM_LETTERS; i++) r.rows[i] = m->m[i];
  return r;
}

// The one-piece gap setting: gapFunction scaled by the matrix's mean
// identity score.
void gapSetting(double p[2]) {
  p[0] = p[1] = 0;
  int type = 0;
  const S_VADBAY* g = sh ? static_cast<const S_VADBAY*>(fnimnaValue("gapFunction", &type)) : nullptr;
  if (!g || type != WD_RARRAY || !g->pt) return;
  double identity = sh->cmIdentity > 0 ? sh->cmIdentity : 1;
  if (g->size > 0) p[0] = g->pt[0] * identity;
  if (g->size > 1) p[1] = g->pt[1] * identity;
}

const char* codesOf(const Sequence& s) { return s.codes.data(); }

}  // namespace seqscore

double selfScore(const Sequence& s, const float* const* m) {
  double sum = 0;
  const char* c = seqscore::codesOf(s);
  for (int i = 0; i < s.length(); i++) sum += seqscore::score(m, c[i], c[i]);
  return sum;
}

bool isOrdered(const Sequence& s1, const Sequence& s2) {
  if (s1.length() != s2.length()) return s1.length() < s2.length();
  KivString n1 = s1.text(Sequence::TextName), n2 = s2.text(Sequence::TextName);
  if (n1.isNull()) n1 = KivString("");
  if (n2.isNull()) n2 = KivString("");
  return n1 < n2;
}

double halignScore(const char* a, const char* b, int la, int lb, const float* const* M, int K, const double* p) {
  using seqscore::score;
  // An empty sequence has no rows to read.
  if (la <= 0 || lb <= 0 || !a || !b) return 0;
  K = K >= 2 ? 2 : 1;
  const seqscore::Pieces q = seqscore::pieces(K, p);
  const double inf = kScoreMinusInf;
  std::vector<double> Hp(lb), Hc(lb), Gp(2 * static_cast<size_t>(lb), inf), Gc(2 * static_cast<size_t>(lb), inf);
  for (int j = 0; j < lb; j++) Hp[j] = std::max(0.0, score(M, a[0], b[j]));
  double best = 0;
  for (int i = 1; i < la; i++) {
    Hc[0] = std::max(0.0, score(M, a[i], b[0]));
    for (int k = 0; k < K; k++) Gc[k * lb] = inf;
    for (int j = 1; j < lb; j++) {
      double m3 = std::max(std::max(Hp[j], Hc[j - 1]), Hp[j - 1]);
      double t = score(M, a[i], b[j]) + Hp[j - 1];
      for (int k = 0; k < K; k++) {
        double* gc = &Gc[k * lb];
        const double* gp = &Gp[k * lb];
        double grow = std::max(std::max(gc[j - 1], gp[j]), gp[j - 1]);
        gc[j] = std::max(m3 - q.V[k], grow) - q.U[k];
        t = std::max(t, gc[j]);
      }
      if (t < 0) {
        Hc[j] = 0;
      } else {
        Hc[j] = t;
        best = std::max(best, t);
      }
    }
    Hp.swap(Hc);
    Gp.swap(Gc);
  }
  return best;
}

double NW_score(const char* a, const char* b, int la, int lb, const float* const* M, double open, double ext,
                double* out) {
  using seqscore::score;
  if (out) *out = 0;
  const double inf = kScoreMinusInf;
  if (la < 1 || lb < 1 || !a || !b) return inf;
  std::vector<double> Hp(lb), Hc(lb), E(lb, inf);
  for (int j = 0; j < lb; j++) Hp[j] = score(M, a[0], b[j]);
  double best = inf;
  for (int i = 1; i < la; i++) {
    Hc[0] = score(M, a[i], b[0]);
    double F = inf;
    for (int j = 1; j < lb; j++) {
      E[j] = std::max(E[j] - ext, Hp[j] - open);
      F = std::max(Hc[j - 1] - open, F - ext);
      Hc[j] = std::max(std::max(F, E[j]), score(M, a[i], b[j]) + Hp[j - 1]);
    }
    best = std::max(best, Hc[lb - 1]);
    Hp.swap(Hc);
  }
  // Hp is the last row now.
  for (int j = 1; j < lb; j++) best = std::max(best, Hp[j]);
  return best;
}

double VekSequence::selfScore(const Sequence& s) {
  seqscore::Matrix m = seqscore::currentMatrix();
  return ::selfScore(s, m.rows);
}

double VekSequence::halignScore(const Sequence& s1, const Sequence& s2) {
  seqscore::Matrix m = seqscore::currentMatrix();
  double p[2];
  seqscore::gapSetting(p);
  const Sequence& a = isOrdered(s1, s2) ? s1 : s2;
  const Sequence& b = &a == &s1 ? s2 : s1;
  return ::halignScore(a.codes.data(), b.codes.data(), a.length(), b.length(), m.rows, 1, p);
}

double VekSequence::distance(const Sequence& s1, const Sequence& s2) {
  seqscore::Matrix m = seqscore::currentMatrix();
  double S1 = ::selfScore(s1, m.rows), S2 = ::selfScore(s2, m.rows);
  bool firstIsS1 = isOrdered(s1, s2);
  const Sequence& first = firstIsS1 ? s1 : s2;
  const Sequence& second = firstIsS1 ? s2 : s1;
  double p[2];
  seqscore::gapSetting(p);
  double H = ::halignScore(first.codes.data(), second.codes.data(), first.length(), second.length(), m.rows, 1, p);
  double d = 1 - H / (firstIsS1 ? S1 : S2);
  // A pair that scores at least as well as the first against itself is
  // near but, unless identical, not at distance 0.
  if (d <= 0) d = (std::abs(s1.length() - s2.length()) + 1) * 1e-6;
  if (s1.length() == s2.length() && Sequence::cmpSequence(s1, s2) == 0) d = FLT_MIN;
  return d;
}
