// The built-in function Score: the forms tried in their fixed order and
// those computed from numbers: the overlap of two distributions, bit-key
// similarities, score thresholds, prediction quality and the statistics
// of prediction models and of observed against predicted values.
#include "engine/functions/text/fscore.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "base/values/kivstringvector.h"
#include "base/values/kivvariantvector.h"
#include "engine/forcefield/energy/compmatrix.h"  // S_CMMTPA
#include "engine/functions/objects/scorestat.h"
#include "engine/functions/text/fdistance.h"  // scoreKeyForms
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // cm_*
#include "engine/shell/vars/vkvars.h"
#include "learn/models/labelset.h"
#include "learn/models/vekpredmodel.h"
#include "tables/shell/pitem.h"  // PT_MODEL
#include "tables/shell/shellarrays.h"

namespace fscore {

// Printed by scoreWrongArguments and by several messages here, so a form added to f_sCORE or to
// fscoreseq::forms needs its line in this text as well.
const char* const kSyntax =
    "Syntax:\n"
    " Score( <R_X> <R_Y> ) => r [-1.:1.] # overlap between two distributions\n"
    " Score( <R_Ei> <R_Di> <wE> <wD> ) => <r> # prediction quality\n"
    " Score( <I_keys1> <I_keys2> <nBits>|<R_bitWeights> [simple] ) => M # Tanimoto distances\n"
    " Score( <seq1> <seq2> [new|nucleotide|simple] ) => <R_scores>\n"
    " Score( <seqArray[n]> ) => Mnn_alignedScore\n"
    " Score( <i_len> <r_probability> [comp_matrix|similarity|identity] ) => <r_>\n"
    " Score( <ali2seq> [area|sort|comp_matrix|similarity|identity] ) => r\n"
    " Score( <X_3Dn> [<X_3Dm>] field|similarity|distance ) => <M_nxm apf_scores> # needs: read pmf s_vekhome+ "
    "\"APF\"\n"
    " Score( <rs_n> [simple|info|comp_matrix|tree|evolution] ) => <R_n_conserv_scores>\n"
    " Score( <rs_n> <seq_n> ) => <r_score_without_alignment>\n"
    " Score( <rs_n> <seq_n> all ) => <T_sel_scores_seqids>\n"
    " Score( <model> full|test <s_stats> ) => <r_learnStatistics>\n"
    " Score( <model> full|test ) => <R_allLearnStatistics>\n"
    " Score( predict <R_obs> <R_pred> [<R_weights>] ) => <R_allRegressionStats>\n"
    " Score( predict <I_obs> <I_pred> [<R_weights>] ) => <R_allClassifierStats>\n";

// The limit is on n * m, not on either size: 99 by 101 values give 9999 pairs and are still
// looped, while 100 by 100 are merged.
const int kMergeAbove = 9999;

// Returns 1, the success value of the form handlers, so a caller can end with return real(w, v).
int real(S_CMWD* w, double v) {
  w->type = WD_REALCONST;
  w->real = v;
  w->notDetermined = 0;
  return 1;
}

int realArray(S_CMWD* w, const std::vector<double>& v) { return scoreReals(w, v.data(), v.size()); }

// Counts of pairs with x > y less those with x < y over sorted copies
// closed by the largest double.
double merged(std::vector<double> x, std::vector<double> y) {
  // x and y are taken by value, so sorting and the closing element never touch the caller's
  // arrays.
  std::sort(x.begin(), x.end());
  std::sort(y.begin(), y.end());
  const size_t n = x.size(), m = y.size();
  x.push_back(DBL_MAX);
  long long balance = 0;
  // Both counters only move forward because y is visited in ascending order, so the scan costs n +
  // m steps after the sorts. For x = {2, 3} and y = {2}, below stays 0 and notAbove becomes 1, so
  // the balance is (2 - 1) - 0 = 1: the tie counts for neither side.
  size_t below = 0, notAbove = 0;  // x below the current y; x not above it
  for (size_t j = 0; j < m; j++) {
    while (below < n && x[below] < y[j]) below++;
    // Each x below the current y is also not above it, so notAbove may jump ahead to below instead
    // of scanning those values again.
    if (notAbove < below) notAbove = below;
    while (notAbove < n && x[notAbove] <= y[j]) notAbove++;
    // x > y: n - notAbove; x < y: below.
    balance += static_cast<long long>(n - notAbove) - static_cast<long long>(below);
  }
  return static_cast<double>(balance);
}

// Gives the same balance as merged by direct comparison, without copying or sorting; a tie adds 0.
double looped(const double* x, int n, const double* y, int m) {
  long long balance = 0;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < m; j++) balance += x[i] > y[j] ? 1 : x[i] < y[j] ? -1 : 0;
  return static_cast<double>(balance);
}

// The score, or the percentage, for length L at probability p, computed from the row of
// coefficients that fnStat finds for the current comparison matrix and gap penalties.
int thresholds(S_CMWD* w, int L, double p, const S_CMWD* c) {
  double open = 0, extension = 0;
  int type = 0;
  // Gap opening and extension come from the first two elements of gapFunction; an element that is
  // absent leaves its penalty at 0.
  const S_VADBAY* g = static_cast<const S_VADBAY*>(fnimnaValue("gapFunction", &type));
  if (g && type == WD_RARRAY && g->pt && g->size > 0) open = g->pt[0];
  if (g && type == WD_RARRAY && g->pt && g->size > 1) extension = g->pt[1];
  // With no row for this matrix and gap pair the form fails with 0 and adds no message of its own.
  const S_CMMTPA* row = fnStat(0, sh->cmmtName, open, extension);
  if (!row) return 0;
  // The condition is negated as a whole so that a NaN probability, which fails both comparisons,
  // is rejected too.
  if (!(p > 0 && p < 1)) return wrer("[1605] use: %s(i_Lmin r_probability [...]), where 0<r_probability<1", "Score");
  const double* s = row->stat;
  // Without a keyword, or with sort, both the offset and the factor of ivXval(p) are linear in L.
  if (!c || c->code == cm_sort) return real(w, (s[9] * L + s[8]) + (s[11] * L + s[10]) * ivXval(p));
  const double q = ivNval(p);
  // The power laws of identity (s[0..3]) and similarity (s[4..7]).
  if (c->code == cm_identity) return real(w, s[0] * std::pow(L, s[1]) + s[2] * std::pow(L, s[3]) * q);
  // This is a percentage, which the comp_matrix case turns back into a score over the length: 30
  // percent at L = 200 gives 60.
  const double similarity = s[4] * std::pow(L, s[5]) + s[6] * std::pow(L, s[7]) * q;
  if (c->code == cm_similarity) return real(w, similarity);
  if (c->code == cm_comp_matrix) return real(w, similarity * L / 100);
  return wrer("[1606] use: %s(i_Lmin r_probability  [%s|%s|%s])", "Score", "identity", "comp_matrix", "similarity");
}

// The negative logarithm of the mean of exp(-wD * Di), each term weighted by exp(-wE * Ei), so the
// entries of lowest E dominate as wE grows. With wE = 0 all weigh the same: for wD = 1 and exp(-D)
// of 1 and 1/3 the mean is 2/3 and the result about 0.405.
int quality(S_CMWD* w, const S_VADBAY* E, const S_VADBAY* D, double wE, double wD) {
  if (E->size != D->size)
    return wrer("[3873] Predicted scores Ei and deviations Di have different size: %d %d. %s", E->size, D->size,
                kSyntax);
  if (wE < 0) return wrer("negative energy/score weight %.1f. %s", wE, kSyntax);
  if (E->size == 0) return scoreWrongArguments();
  // Energies are taken relative to the lowest one. The shift cancels in top / bottom, but it makes
  // the largest weight exactly 1, so bottom cannot underflow to 0 when the energies are large.
  // Reading pt[0] relies on the empty case having returned above.
  double emin = E->pt[0];
  for (int i = 1; i < E->size; i++) emin = std::min(emin, E->pt[i]);
  double top = 0, bottom = 0;
  for (int i = 0; i < E->size; i++) {
    const double b = std::exp(-wE * (E->pt[i] - emin));
    bottom += b;
    top += b * std::exp(-wD * D->pt[i]);
  }
  const double q = -std::log(top / bottom);
  return real(w, q == 0 ? 0 : q);  // no negative zero
}

std::vector<double> statsOf(const SVM::LabelSet& set) {
  GVector<KivVariant> v = set.getStatsVector();
  std::vector<double> r;
  for (int k = 0; k < v.size(); k++) r.push_back(v[k].toReal());
  return r;
}

// Shared last step of classified and regressed; both must have filled observed and predicted
// before the call, since the statistics are read from the set right after it.
int labelStatistics(S_CMWD* w, SVM::LabelSet* set, const S_VADBAY* weights) {
  if (weights) {
    if (weights->size != set->size)
      return wrer("[4014] weight vector size mismatch: %d vs %d\n", weights->size, set->size);
    // With weights, setWeights takes the place of the calcStatistics call, and the statistics are
    // read directly afterwards.
    set->setWeights(rarrayAsVec(weights));
  } else {
    set->calcStatistics();
  }
  return realArray(w, statsOf(*set));
}

int classified(S_CMWD* w, const S_VAIIAY* observed, const S_VAIIAY* predicted, const S_VADBAY* weights) {
  SVM::ClassifierLabelSet set(observed->size);
  const NumVector<int> o = iarrayAsVec(observed), p = iarrayAsVec(predicted);
  // Sizes are compared first, so validate runs only on vectors of equal length; both must pass
  // before either is stored in the set.
  if (predicted->size != observed->size || !set.validate(o) || !set.validate(p))
    return wrer("[4012] bad input vector\n");
  set.observed = o;
  set.predicted = p;
  return labelStatistics(w, &set, weights);
}

int regressed(S_CMWD* w, const S_VADBAY* observed, const S_VADBAY* predicted, const S_VADBAY* weights) {
  if (predicted->size != observed->size) return wrer("[4013] bad input vector\n");
  SVM::RegressionLabelSet set(observed->size);
  set.observed = rarrayAsVec(observed);
  set.predicted = rarrayAsVec(predicted);
  return labelStatistics(w, &set, weights);
}

// Returns -1 when no pattern fits, which f_sCORE turns into the wrong-arguments message. Integer
// arrays lead to classifier statistics and real arrays to regression statistics; wt stays null in
// the forms without weights.
int predictForms(S_CMWD* w) {
  S_CMWD* c = nullptr;
  S_VAIIAY *io = nullptr, *ip = nullptr;
  S_VADBAY *ro = nullptr, *rp = nullptr, *wt = nullptr;
  int form = 0;
  if (gefuar(0, "D(cII)", &c, &io, &ip)) form = 1;
  else if (gefuar(0, "D(cIID)", &c, &io, &ip, &wt)) form = 1;
  else if (gefuar(0, "D(cDD)", &c, &ro, &rp)) form = 2;
  else if (gefuar(0, "D(cDDD)", &c, &ro, &rp, &wt)) form = 2;
  if (!form) return -1;
  // The patterns accept a keyword of any kind in first place, so predict itself is checked only
  // after the match.
  if (c->code != cm_predict) return scoreWrongArguments();
  return form == 1 ? classified(w, io, ip, wt) : regressed(w, ro, rp, wt);
}

int modelStatistics(S_CMWD* w, const S_VAPTAY* p, const S_CMWD* c, const char* name) {
  // Only the first model of the array is consulted, and only if the array holds models and is not
  // empty.
  const VekPredModel* m = p->itemKind == PT_MODEL && p->size > 0 && p->pt ? static_cast<const VekPredModel*>(p->pt[0])
                                                                          : nullptr;
  if (!m) return wrer("[3993] %s does not contain models", p->name);
  // The keyword selects a saved set of values by the prefix of its name, self: for full and test:
  // for test; another keyword fails with 0 and no message.
  const char* pattern = c->code == cm_full ? "^self:" : c->code == cm_test ? "^test:" : nullptr;
  if (!pattern) return 0;
  const int e = m->expNames.findRegex(KivString(pattern));
  // expNames and expValues are parallel, so an index found in the names must also be checked
  // against the number of value vectors.
  if (e < 0 || e >= m->expValues.size()) return wrer("[3995] no statistics saved in model %s", p->name);
  const KivVariantVector& values = m->expValues[e];
  if (!name) {
    std::vector<double> v;
    for (int k = 0; k < values.size(); k++) v.push_back(values[k].toReal());
    return realArray(w, v);
  }
  // The name is matched as a regular expression from the start of the statistic's name, ignoring
  // case, so a leading part is enough and the first match is taken.
  const int s = m->statNames.findRegex(KivString("^(?i)") + KivString(name));
  if (s < 0 || s >= values.size()) return wrer("[3994] wrong model statistics requested. %s", kSyntax);
  return real(w, values[s].toReal());
}

}  // namespace fscore

int scoreWrongArguments() { return wrer("[1617] wrong arguments. %s", fscore::kSyntax); }

double scoreOverlap(const double* x, int n, const double* y, int m) {
  // -2 lies outside the range -1 to 1 of a real overlap, so a caller can tell it from a result.
  if (n <= 0 || m <= 0) return -2;
  // Widened before multiplying, since two arrays of 100000 values already make 10000000000 pairs,
  // more than an int holds.
  const long long pairs = static_cast<long long>(n) * m;
  const double balance = pairs > fscore::kMergeAbove
                             ? fscore::merged(std::vector<double>(x, x + n), std::vector<double>(y, y + m))
                             : fscore::looped(x, n, y, m);
  return balance / static_cast<double>(pairs);
}

// Forms are tried in sequence and the first whose argument pattern fits decides the result:
// overlap, bit keys, the sequence and structure forms of fscoreseq, then numbers, models and
// predict. The handlers return 1 or 0 once they have taken the call, and a negative value passes
// it on.
int f_sCORE(S_CMWD* w) {
  namespace fs = fscore;
  // areaScore sets this mode for its own call; clearing it here keeps that setting from carrying
  // over into a later Score without a mode.
  sh->alignAccMode = 0;
  S_VADBAY *x = nullptr, *y = nullptr;
  if (gefuar(0, "d(DD)", &x, &y)) {
    // Two empty distributions have no overlap to measure.
    if (x->size == 0 || y->size == 0) return scoreWrongArguments();
    return fs::real(w, scoreOverlap(x->pt, x->size, y->pt, y->size));
  }
  int done = scoreKeyForms(w);
  // -2 means that the key forms recognised the call but refuse its arguments, so no later form is
  // tried; other negative values mean that no key form fits.
  if (done == -2) return scoreWrongArguments();
  if (done >= 0) return done;
  done = fscoreseq::forms(w);
  if (done >= 0) return done;
  int L = 0;
  double p = 0, wE = 0, wD = 0;
  S_CMWD* c = nullptr;
  if (gefuar(0, "d(id)", &L, &p)) return fs::thresholds(w, L, p, nullptr);
  if (gefuar(0, "d(idc)", &L, &p, &c)) return fs::thresholds(w, L, p, c);
  if (gefuar(0, "d(DDdd)", &x, &y, &wE, &wD)) return fs::quality(w, x, y, wE, wD);
  S_VAPTAY* models = nullptr;
  const char* name = nullptr;
  // Without a statistic name the whole vector of saved values is returned; with one, a single
  // number.
  if (gefuar(0, "D(Fc)", &models, &c)) return fs::modelStatistics(w, models, c, nullptr);
  if (gefuar(0, "d(Fcs)", &models, &c, &name)) return fs::modelStatistics(w, models, c, name);
  done = fs::predictForms(w);
  return done >= 0 ? done : scoreWrongArguments();
}

int scoreReals(S_CMWD* w, const double* v, unsigned long n) {
  S_VADBAY* r = mkbfdbay(static_cast<int>(n));
  if (!r) return scoreWrongArguments();
  // The values are copied, so the caller's vector may go away as soon as this returns.
  for (unsigned long k = 0; k < n; k++) r->pt[k] = v[k];
  w->type = WD_RARRAYCONST;
  w->value = r;
  return 1;
}
