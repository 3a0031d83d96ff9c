// The built-in function Probability: the chance of a sequence pattern
// under the background frequencies, the frequencies themselves, P-values
// of alignment scores by the fitted score, similarity and identity
// statistics, the local probabilities of two sequences, the pP of a
// pairwise alignment, the pairwise P-values of an alignment's members and
// the probability of every column of a pairwise alignment.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

#include "base/values/numvector.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/forcefield/energy/compmatrix.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnlines.h"  // isKeywordOf
#include "engine/functions/objects/scorestat.h"
#include "engine/sequence/align/alignrec.h"  // ID_al
#include "engine/sequence/align/alphabet.h"
#include "engine/sequence/align/msamerge.h"  // pairdimt
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace fprobability {

// Goes through the %s of wrongArguments, so it is printed as data and not read as a format.
const char kHelp[] =
    "Syntax:\n Probability( <s_seq_pattern> ) => <r> # eg \"A?A\"\n Probability( <i|In_lmin> <r|Rn> "
    "[identity|comp_matrix|similarity|sort]) => <r|Rn_probs> # Score is the default\n Probability( <ali_l> [w1(5) "
    "w2(20)] [local] ) => Rl_posProbs\n Probability( <seq_l> <seq2_m> [<i_winLen1> <i_winLen2>] ) => "
    "<Mlm_allLocalPs> # eg(..7,30)\n Probability( protein ) => <R_26aaFreq>\n";

int wrongArguments() { return wrer("[1553] wrong arguments. %s", kHelp); }

// Capitals only. It guards the c - 'A' index in frequency and in the self scores of
// pairwisePValues.
bool upper(char c) { return c >= 'A' && c <= 'Z'; }
// Does no range check: c must have passed upper first.
double frequency(char c) { return sh->fqaa[c - 'A']; }

// The chance of the pattern: the product of its elements' frequencies,
// classes summed (capped at 1), "?" and "*" certain, repeats multiplied.
double patternProbability(const char* p) {
  // P is the product so far and e the probability of the latest element, kept so that a repeat
  // count can multiply it in again. With a frequency of 0.08 for A, "A?A" gives 0.08 * 1 * 0.08 =
  // 0.0064.
  double P = 1, e = 1;
  bool inClass = false, excluding = false;
  for (const char* s = p; *s; s++) {
    if (upper(*s)) {
      if (!inClass) {
        e = frequency(*s);
        P *= e;
        continue;
      }
      // Inside a class letters only add to e; P waits for the closing bracket. For "[A-D]" this
      // line adds A, the loop adds B and C, and the skip over the dash lets the next pass add D.
      e += frequency(*s);
      if (s[1] == '-' && upper(s[2])) {
        for (char c = static_cast<char>(*s + 1); c < s[2]; c++) e += frequency(c);
        s++;  // the range's last letter is added as a letter
      }
    } else if (*s == '[') {
      inClass = true;
      e = 0;
      excluding = s[1] == '!';
      if (excluding) s++;
    } else if (*s == ']' && inClass) {
      // The cap must come before the negation: rounding or a repeated letter can push the sum
      // above 1, and 1 - e would then be negative.
      if (e > 1) e = 1;
      if (excluding) e = 1 - e;
      P *= e;
      inClass = false;
    } else if (*s == '?' || *s == '*') {
      // P needs no change, but e must be reset, or a following repeat would multiply in the
      // element before the wildcard.
      e = 1;
    } else if (*s == '\\' && s[1] == '{') {
      // One factor is already in P, so a count of n adds n - 1 more: with e = 0.1, "A\{3}" gives
      // 0.1 * 0.1 * 0.1 = 0.001. Reading stops at the first non-digit, so of "\{2,5}" the 2
      // counts.
      const long n = std::strtol(s + 2, nullptr, 10);
      for (long k = 1; k < n && P > 0; k++) P *= e;
      const char* end = std::strchr(s, '}');
      // Without a closing brace there is no place to resume, so the scan ends and the product so
      // far stands.
      if (!end) break;
      s = end;
    }
  }
  return P > 1 ? 1 : P;
}

// Stores the value twice, as a real and cut to an integer in code: 0.37 leaves 0 there.
int realResult(S_CMWD* w, double v) {
  w->type = WD_REALCONST;
  w->real = v;
  w->code = static_cast<long>(v);
  return 1;
}

// w is filled in only once the array exists, so a failure leaves it untouched.
int realsResult(S_CMWD* w, const std::vector<double>& v) {
  S_VADBAY* r = fnRealArray(v);
  if (!r) return 0;
  w->type = WD_RARRAYCONST;
  w->value = r;
  return 1;
}

// Undoes the running sums: 0.08, 0.10 become 0.08, 0.02. The result has 26 elements even if there
// are fewer sums; the rest stay 0.
int frequencies(S_CMWD* w) {
  const NumVector<double> sums = AlphabetAmino::a().cumulativeFreq();
  std::vector<double> f(26, 0.0);
  for (int i = 0; i < 26 && i < sums.size(); i++) f[static_cast<size_t>(i)] = sums[i] - (i ? sums[i - 1] : 0);
  return realsResult(w, f);
}

// The gap opening and extension of gapFunction (0 for missing elements).
void gapPenalties(double* open, double* extend) {
  int type = 0;
  const S_VADBAY* g = static_cast<const S_VADBAY*>(fnimnaValue("gapFunction", &type));
  // An array of one element counts as missing too: both penalties are then 0, not just the
  // extension.
  const int n = g && type == WD_RARRAY && g->pt ? g->size : 0;
  *open = n >= 2 ? g->pt[0] : 0;
  *extend = n >= 2 ? g->pt[1] : 0;
}

// Looked up anew on each call from the current matrix name and gapFunction, so changing either can
// change the P-values. Callers must test for null.
const S_CMMTPA* statistics() {
  double o = 0, e = 0;
  gapPenalties(&o, &e);
  return fnStat(0, sh->cmmtName, o, e);
}

// Which statistic a keyword names: 0 score, 1 comp_matrix, 2 similarity,
// 3 identity; -1 for another word.
int statisticOf(const S_CMWD* k) {
  if (!k || isKeywordOf(k, "sort")) return 0;
  if (isKeywordOf(k, "comp_matrix")) return 1;
  if (isKeywordOf(k, "similarity")) return 2;
  if (isKeywordOf(k, "identity")) return 3;
  return -1;
}

// Standardizes s against the value expected at length l, then turns the deviation into a
// probability. The coefficients lie in one array: 0 to 3 identity, 4 to 7 similarity, 8 to 11
// score. l must be positive.
double pValue(const S_CMMTPA* st, int which, double l, double s) {
  const double* q = st->stat;
  // Mean and spread are linear in l. If they come to 20 and 6, a score of 32 lies 2 spreads above
  // the mean.
  if (which == 0) return Xval((s - (q[9] * l + q[8])) / (q[11] * l + q[10]));
  // Rescales to a score per 100 residues, so 50 at length 200 becomes 25, which is then judged by
  // the similarity coefficients.
  if (which == 1) s = s / (l / 100);
  const double* r = which == 3 ? q : q + 4;  // identity, else similarity
  // Here mean and spread are power laws of the length: r[0] * l^r[1] and r[2] * l^r[3].
  return Nval((s - r[0] * std::pow(l, r[1])) / (std::pow(l, r[3]) * r[2]));
}

// lengths holds either one length shared by all scores or one per score. With single set, scores
// must not be empty, since p[0] is read; the array callers answer empty input before coming here.
int scorePValues(S_CMWD* w, const std::vector<double>& lengths, const std::vector<double>& scores,
                 const S_CMWD* key, bool single) {
  const int which = statisticOf(key);
  if (which < 0) return wrongArguments();
  const S_CMMTPA* st = statistics();
  if (!st) return 0;
  std::vector<double> p;
  for (size_t i = 0; i < scores.size(); i++)
    p.push_back(pValue(st, which, lengths[lengths.size() == 1 ? 0 : i], scores[i]));
  return single ? realResult(w, p[0]) : realsResult(w, p);
}

double localTransform(double v) {
  const double x = sh->cmLambda * v - std::log(sh->cmK);
  // Both branches compute 1 - exp(-y) with y = exp(-x). For large x the direct form subtracts
  // nearly equal numbers and loses its digits, so y * exp(-y / 2) replaces it; at x = 5 the two
  // differ by only about 1e-8.
  return x < 5 ? 1 - std::exp(-std::exp(-x)) : std::exp(-x - std::exp(-x) / 2);
}

// A negative cmH marks Lambda and K as defaults. Here this only decides about the warnings.
bool defaultLambda() { return sh->cmH < 0; }

void windows(int* w1, int* w2) {
  // A bad pair is replaced as a whole: 7 and 3 become 5 and 20, not 7 and 20.
  if (*w1 < 1 || *w2 < *w1) *w1 = 5, *w2 = 20;
}

int letterIndex(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // Anything but a letter shares the last matrix index, so the lookup stays in range for any
  // character.
  return c >= 'A' && c <= 'Z' ? c - 'A' : CM_LETTERS - 1;
}

// Loads the matrices on first need. Loading may still leave none, hence the null result that
// callers check.
const S_CMMT* matrix() {
  if (sh->ncmmt < 1 || !sh->cmmt[0]) rd_aacmmt(nullptr, 0x40000000ULL);
  return sh->ncmmt > 0 ? sh->cmmt[0] : nullptr;
}

// Every local diagonal window of w1 to w2 residues raises its cells to its
// length-corrected score; then every cell is transformed.
int localProbabilities(S_CMWD* w, const S_VASE* a, const S_VASE* b, int w1, int w2) {
  windows(&w1, &w2);
  const S_CMMT* M = matrix();
  if (!M) return wrer("residue comparison matrix is not loaded");
  if (defaultLambda() && settingOn("l_warn"))
    wrwarn(" Warning> [164] using default Lambda=%f and K=%f\n", sh->cmLambda, sh->cmK);
  // Rows follow the second sequence and columns the first, in S, G, R and the result alike.
  const int l = a->se && a->length > 0 ? a->length : 0, m = b->se && b->length > 0 ? b->length : 0;
  S_VAMT* r = mkbfmt(m, l);
  if (!r) return 0;
  // -999 marks cells no window has reached, such as corners whose diagonal is shorter than w1.
  // With a positive Lambda they come out with a probability of practically 1.
  std::vector<double> S(static_cast<size_t>(m) * l), G, R(static_cast<size_t>(m) * l, -999);
  auto at = [l](int i, int j) { return static_cast<size_t>(i) * l + j; };
  for (int i = 0; i < m; i++)
    for (int j = 0; j < l; j++) S[at(i, j)] = M->m[letterIndex(b->se[i])][letterIndex(a->se[j])];
  G = S;
  // Before pass k, G holds at each start the sum of k diagonal cells; the pass adds one more,
  // making windows of k + 1. Passes below w1 - 1 score nothing but must still add, or the longer
  // sums would lack cells.
  for (int k = 1; k < w2; k++) {
    for (int i = k; i < m; i++)
      for (int j = 0; j + k < l; j++) G[at(i - k, j)] += S[at(i, j + k)];
    if (k < w1 - 1) continue;
    // Longer windows have more chances of a high sum, so they pay more: with Lambda 0.3, a window
    // of 5 loses 2 * ln 5 / 0.3, about 10.7.
    const double corr = 2 * std::log(k + 1.0) / sh->cmLambda;
    for (int i = k; i < m; i++)
      for (int j = 0; j + k < l; j++) {
        const double v = G[at(i - k, j)] - corr;
        // The score goes to all k + 1 cells of the window, so each cell ends with the best window
        // covering it.
        for (int d = 0; d <= k; d++)
          if (v > R[at(i - k + d, j + d)]) R[at(i - k + d, j + d)] = v;
      }
  }
  for (int i = 0; i < m; i++)
    for (int j = 0; j < l; j++) r->mt[i][j] = static_cast<float>(localTransform(R[at(i, j)]));
  w->type = WD_MATRIXCONST;
  w->value = r;
  return 1;
}

int letterAt(const S_VAAL* al, int member, int c) {
  // The alignment stores residue positions, negative for a gap. Gaps, absent members and positions
  // past the sequence's end all yield 0, which callers test as "no residue".
  const int p = al->al && al->al[member] ? al->al[member][c] : -1;
  const S_VASE* s = al->se ? al->se[member] : nullptr;
  return s && s->se && p >= 0 && p < s->length ? s->se[p] : 0;
}

int alignmentPP(S_CMWD* w, S_VAAL* al) {
  if (al->nseq > 2) return wrer("[1547] Probability(alignment ali_) is working on pairwise alignments");
  // Both calls work on the alignment itself; the answer is then read from its pP field, so they
  // must come first.
  ID_al(al);
  pP(al);
  return realResult(w, al->pP);
}

// pXval of the approximate pairwise scores of the members.
int pairwisePValues(S_CMWD* w, S_VAAL* al) {
  const S_CMMTPA* st = statistics();
  if (!st) return 0;
  const int n = al->nseq > 0 ? al->nseq : 0;
  S_VAMT* r = mkbfmt(n, n);
  if (!r) return 0;
  // Stored distances serve only while they are not marked as due; otherwise pairdimt runs and its
  // result is taken from m2.
  float** d = al->m1;
  if (!d || al->distancesDue) {
    if (!pairdimt(al, 0)) return wrongArguments();
    d = al->m2;
  }
  const S_CMMT* M = matrix();
  if (!M || !d) return wrongArguments();
  // Score of each member against itself, the sum of the matrix diagonal over its capital letters.
  std::vector<double> self(static_cast<size_t>(n), 0);
  for (int k = 0; k < n; k++)
    for (int i = 0; al->se[k] && al->se[k]->se && i < al->se[k]->length; i++)
      if (upper(al->se[k]->se[i])) self[static_cast<size_t>(k)] += M->m[al->se[k]->se[i] - 'A'][al->se[k]->se[i] - 'A'];
  for (int k = 0; k < n; k++)
    for (int v = k; v < n; v++) {
      // No pair is aligned here: the score is estimated from the distance. With d = 0.25 and self
      // scores of 400 and 300 it is 0.75 * 300 = 225.
      const double score = (1 - d[k][v]) * std::min(self[static_cast<size_t>(k)], self[static_cast<size_t>(v)]);
      const double L = std::min(al->se[k]->length, al->se[v]->length);
      const double p = pXval((score - (st->stat[9] * L + st->stat[8])) / (st->stat[11] * L + st->stat[10]));
      // Only pairs with v >= k are computed; the mirror write fills the other half.
      r->mt[k][v] = r->mt[v][k] = static_cast<float>(p);
    }
  w->type = WD_MATRIXCONST;
  w->value = r;
  return 1;
}

// The probability of every column of the first two members.
int columnProbabilities(S_CMWD* w, S_VAAL* al, int w1, int w2, bool local) {
  if (al->nseq < 2) return wrongArguments();
  // The return value is dropped on purpose of control flow: after the message, work goes on with
  // members 0 and 1.
  if (al->nseq > 2)
    wrer("[1552] Probability(ali_ [i_min i_max]) is working on pairwise alignments. Using the first two sequences "
         "%s and %s",
         al->se[0]->name, al->se[1]->name);
  windows(&w1, &w2);
  const S_CMMTPA* st = nullptr;
  // In local mode st stays null, so the code below may read it only when local is false.
  if (!local && !(st = statistics())) return 0;
  if (local && defaultLambda() && settingOn("l_warn"))
    wrwarn(" Warning> [165] using default Lambda=%f and K=%f\n", sh->cmLambda, sh->cmK);
  const S_CMMT* M = matrix();
  if (!M) return wrer("residue comparison matrix is not loaded");
  double open = 0, extend = 0;
  gapPenalties(&open, &extend);
  const int L = al->length > 0 ? al->length : 0;
  std::vector<double> f(static_cast<size_t>(L), 0), R(static_cast<size_t>(L), -999);
  for (int c = 0; c < L;) {
    const int a = letterAt(al, 0, c), b = letterAt(al, 1, c);
    if (a && b) {
      f[static_cast<size_t>(c)] = M->m[letterIndex(static_cast<char>(a))][letterIndex(static_cast<char>(b))];
      c++;
      continue;
    }
    // Finds the end of the run of columns lacking a residue in either member. Column c itself is
    // one of them, so n is at least 1 and the division below is defined.
    int e = c;
    while (e < L && !(letterAt(al, 0, e) && letterAt(al, 1, e))) e++;
    const int n = e - c;
    // Only inner gaps cost anything; runs touching either end keep 0. The cost open + (n - 1) *
    // extend is spread evenly: with 2.4, 0.15 and n = 4 the total is 2.85, or 0.7125 per column.
    if (c > 0 && e < L)
      for (int k = c; k < e; k++) f[static_cast<size_t>(k)] = -(extend + (open - extend) / n);
    c = e;
  }
  // Windows of 1 and 1 ask for the plain column scores, which also skip the transform at the end.
  if (w1 == 1 && w2 == 1) {
    R = f;
  } else {
    std::vector<double> g = f;
    // The sliding sums of localProbabilities in one dimension: after pass k, g[j] covers columns j
    // to j + k.
    for (int k = 1; k < w2; k++) {
      for (int j = 0; j + k < L; j++) g[static_cast<size_t>(j)] += f[static_cast<size_t>(j + k)];
      if (k < w1 - 1) continue;
      const int n = k + 1;
      for (int j = 0; j + k < L; j++) {
        const double gj = g[static_cast<size_t>(j)];
        const double v = local ? gj - 2 * std::log(k + 1.0) / sh->cmLambda
                               : (gj - (st->stat[9] * n + st->stat[8])) / (st->stat[11] * n + st->stat[10]);
        // Each column keeps the highest value among the windows covering it, still as a score;
        // turning it into a probability waits until all windows are done.
        for (int d = 0; d <= k; d++)
          if (v > R[static_cast<size_t>(j + d)]) R[static_cast<size_t>(j + d)] = v;
      }
    }
  }
  if (!(w1 == 1 && w2 == 1))
    for (double& v : R) v = local ? localTransform(v) : Xval(v);
  return realsResult(w, R);
}

// A null or unallocated array becomes an empty vector, so callers need only one test.
std::vector<double> realsOf(const S_VADBAY* r) {
  return r && r->pt ? std::vector<double>(r->pt, r->pt + r->size) : std::vector<double>();
}

}  // namespace fprobability

int f_pROBABILITY(S_CMWD* w) {
  using namespace fprobability;
  const char* text = nullptr;
  S_CMWD* k1 = nullptr;
  S_CMWD* k2 = nullptr;
  void* a = nullptr;
  void* b = nullptr;
  int i = 0, j = 0;
  double d = 0;
  // The forms are tried in order and the first match decides; gefuar fills the variables for the
  // matching one.
  if (gefuar(0, "d(s)", &text)) return realResult(w, patternProbability(text ? text : ""));
  if (gefuar(0, "D({protein})", &k1)) return frequencies(w);
  if (gefuar(0, "d(id)", &i, &d)) return scorePValues(w, {double(i)}, {d}, nullptr, true);
  if (gefuar(0, "d(idc)", &i, &d, &k1)) return scorePValues(w, {double(i)}, {d}, k1, true);
  const bool two = gefuar(0, "D(ID)", &a, &b);
  if (two || gefuar(0, "D(IDc)", &a, &b, &k1)) {
    const S_VAIIAY* l = static_cast<S_VAIIAY*>(a);
    std::vector<double> scores = realsOf(static_cast<S_VADBAY*>(b)), lengths;
    for (int n = 0; l->pt && n < l->size; n++) lengths.push_back(l->pt[n]);
    // Compared before scorePValues, which would otherwise take a single length as shared by all
    // scores.
    if (lengths.size() != scores.size())
      return wrer("[1546] iarray and rarray arguments of %s() are supposed to have equal length", "Probability");
    if (scores.empty()) return realsResult(w, {});
    return scorePValues(w, lengths, scores, two ? nullptr : k1, false);
  }
  const bool one = gefuar(0, "D(iD)", &i, &b);
  if (one || gefuar(0, "D(iDc)", &i, &b, &k1)) {
    std::vector<double> scores = realsOf(static_cast<S_VADBAY*>(b));
    if (scores.empty()) return realsResult(w, {});
    return scorePValues(w, {double(i)}, scores, one ? nullptr : k1, false);
  }
  if (gefuar(0, "M(CC)", &a, &b)) return localProbabilities(w, static_cast<S_VASE*>(a), static_cast<S_VASE*>(b), 5, 20);
  if (gefuar(0, "M(CCii)", &a, &b, &i, &j))
    return localProbabilities(w, static_cast<S_VASE*>(a), static_cast<S_VASE*>(b), i, j);
  // Must precede the general keyword form below, which accepts a keyword in the same place but
  // only reports and fails.
  if (gefuar(0, "d({alignment}A)", &k1, &a)) return alignmentPP(w, static_cast<S_VAAL*>(a));
  if (gefuar(0, "d(cA)", &k1, &a)) {
    if (isKeywordOf(k1, "local")) wrer("[1548] not ready: Probability(local ali_)");
    else wrer("[1549] Probability(alignment ali_) returns the pP of the alignment ali_");
    return wrongArguments();
  }
  // The same order matters here: the exact keywords first, then the general form that ends in an
  // error.
  if (gefuar(0, "M({alignment}A{matrix})", &k1, &a, &k2)) return pairwisePValues(w, static_cast<S_VAAL*>(a));
  if (gefuar(0, "M(cAc)", &k1, &a, &k2)) {
    if (isKeywordOf(k1, "local")) wrer("[1550] not ready: Probability(local ali_)");
    else wrer("[1551] Probability(alignment ali_) returns the pP of the alignment ali_");
    return wrongArguments();
  }
  if (gefuar(0, "D(A)", &a)) return columnProbabilities(w, static_cast<S_VAAL*>(a), 5, 20, false);
  if (gefuar(0, "D(Aii)", &a, &i, &j)) return columnProbabilities(w, static_cast<S_VAAL*>(a), i, j, false);
  if (gefuar(0, "D(A{local})", &a, &k1)) return columnProbabilities(w, static_cast<S_VAAL*>(a), 5, 20, true);
  if (gefuar(0, "D(Aii{local})", &a, &i, &j, &k1)) return columnProbabilities(w, static_cast<S_VAAL*>(a), i, j, true);
  return wrongArguments();
}
