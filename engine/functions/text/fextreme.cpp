// Max and Min: extremes of arrays, argument lists, matrices and vector
// parrays, the positions of extremes (also per group), the nearest member
// of an alignment, the highest number used after a name prefix, and the
// highest and lowest merge levels of cluster trees. The
// twins share every routine through the sign of `hi` (1 Max, 0 Min).
// Extremes start from the first counted element, so that neither the
// lowest integer nor a real beyond the float range is lost.
#include <cstdlib>
#include <cstring>

#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/text/ftreeargs.h"
#include "engine/sequence/align/wordcmp.h"  // nearest_pse
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // mximshob
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // cm_*
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"  // bstrdup
#include "base/values/kivdate.h"
#include "base/values/numvector.h"
#include "learn/cluster/vkcluster.h"  // tree_get_max
#include "engine/shell/interp/vkshell.h"
#include "tables/shell/pitem.h"  // PT_DATE

namespace fextreme {

const char* const kMaxSyntax =
    "Syntax:\n"
    " Max( <I|R> ) => <i|r_maxElement>\n"
    " Max( <dateArray> ) => <date>\n"
    " Max( index <I|R> ) => <i_maxElementIndex>\n"
    " Max( <ii..|rr..> ) => <i|r_maxElement>\n"
    " Max( <R_n> <R_n> ) => <R_max_n>\n"
    " Max( grob|macro|sequence|alignment|profile|table|map|(i|r|s)array ) => <i_maxNofShellObjects>\n"
    " Max( [<S_names>] <s_obj_name_root> ) => <i_maxNumIndexForShellObject> # eg, if g1,g33 : Max(\"g\") => 33\n"
    " Max( <map> ) => <r_max>\n"
    " Max( <matrix> ) => <R_columnMaxs>\n"
    " Max( <M1_nm> <M2_nm> ) => <M_el_max_nm>\n"
    " Max( <tree-parray> [<i_at>=1] ) => <r_maxDist>\n"
    " Max( image graphic ) => <i_bestGraphicsQuality>\n";

const char* const kMinSyntax =
    "Syntax:\n"
    " Min( <I|R> ) => <i|r_minElement>\n"
    " Min( <dateArray> ) => <date>\n"
    " Min( <R_n> <R_n> ) => <R_min_n>\n"
    " Min( index <I|R> ) => <i_minElementIndex>\n"
    " Min( index <R> group <I_groupBy> ) => <I_minInGroupElementIndices>\n"
    " Min( <i1 i2 ..>|<r1 r2..> ) => <i|r_minElement>\n"
    " Min( <map> ) => <r_min>\n"
    " Min( <matrix> ) => <R_columnMins>\n"
    " Min( <M1_nm> <M2_nm> ) => <M_min_nm>\n"
    " Min( <ali> <seq> ) => <i_nearestSeqIndex>\n"
    " Min( <tree-parray> [<i_at>=1] ) => <r_minDist>\n";

int wrong(bool hi) {
  return hi ? wrer("[1677] wrong arguments. %s", kMaxSyntax) : wrer("[1678] wrong arguments. %s", kMinSyntax);
}

// Whether a is beyond b in the direction of the extreme.
template <class T>
bool beyond(bool hi, T a, T b) {
  return hi ? a > b : a < b;
}

int intOut(S_CMWD* w, long v) {
  w->code = v;
  w->real = static_cast<double>(v);
  w->notDetermined = 0;
  return 1;
}

int realOut(S_CMWD* w, double v, unsigned char q) {
  w->real = v;
  w->code = 0;
  w->notDetermined = q;
  return 1;
}

int out(S_CMWD* w, void* record) {
  if (!record) return 0;
  w->value = record;
  return 1;
}

bool notDetermined(const S_VADBAY* a, int i) { return a->spec && a->spec[i] == DB_ND; }

// The extreme of the determined elements; none gives 0 not determined.
template <bool kHi>
double plainExtreme(const double* x, int n) {
  double v = x[0];
  for (int i = 1; i < n; i++) v = (kHi ? x[i] > v : x[i] < v) ? x[i] : v;
  return v;
}

int arrayExtreme(S_CMWD* w, bool hi, const S_VADBAY* a) {
  // Without qualifiers every element counts: the value alone is wanted.
  if (!a->spec && a->size > 0) return realOut(w, hi ? plainExtreme<true>(a->pt, a->size) : plainExtreme<false>(a->pt, a->size), 0);
  int best = -1;
  for (int i = 0; i < a->size; i++)
    if (!notDetermined(a, i) && (best < 0 || beyond(hi, a->pt[i], a->pt[best]))) best = i;
  if (best < 0) return realOut(w, 0., DB_ND);
  return realOut(w, a->pt[best], a->spec ? a->spec[best] : 0);
}

// The density range the map's header records: minimum and maximum are
// the floats of header words 20 and 21.
int mapExtreme(S_CMWD* w, bool hi, const S_VAMP* m) {
  if (!m || !m->fi) return wrong(hi);
  const float* header = static_cast<const float*>(m->fi);
  return realOut(w, header[hi ? 20 : 19], 0);
}

// The latest (earliest) date by calendar time, from the first; an empty
// parray gives the all-zero date.
int dateExtreme(S_CMWD* w, bool hi, const S_VAPTAY* p) {
  KivDate best;
  bool first = true;
  for (int i = 0; p->pt && i < p->size; i++) {
    const KivDate* d = static_cast<const KivDate*>(p->pt[i]);
    if (!d) continue;
    if (first || beyond(hi, d->to_time_t(), best.to_time_t())) best = *d;
    first = false;
  }
  S_VAPTAY* r = mkbfptay(1, PT_DATE);
  if (!r) return 0;
  r->pt[0] = new KivDate(best);
  return out(w, r);
}

// The configured number of shell records of a kind (one shared number for
// the three array kinds).
int capacity(S_CMWD* w, const S_CMWD* k) {
  switch (k->code) {
    case cm_macro: return intOut(w, sh->MnMacros);
    case cm_alignment: return intOut(w, sh->MnAlignments);
    case cm_grob: return intOut(w, sh->MnGrobs);
    case cm_iarray:
    case cm_rarray:
    case cm_sarray: return intOut(w, sh->MnArrays);
    case cm_map: return intOut(w, sh->MnMaps);
    case cm_profile: return intOut(w, sh->MnProfiles);
    case cm_sequence: return intOut(w, sh->MnSequences);
    case cm_table: return intOut(w, sh->MnTables);
    default: return wrong(true);
  }
}

int columnExtremes(S_CMWD* w, bool hi, const S_VAMT* m) {
  if (m->rows < 1 || m->cols < 1) return wrong(hi);
  S_VADBAY* r = mkbfdbay(m->cols);
  if (!r) return 0;
  for (int c = 0; c < m->cols; c++) {
    double v = m->mt[0][c];
    for (int i = 1; i < m->rows; i++)
      if (beyond(hi, static_cast<double>(m->mt[i][c]), v)) v = m->mt[i][c];
    r->pt[c] = v;
  }
  return out(w, r);
}

int matrixPairs(S_CMWD* w, bool hi, const S_VAMT* a, const S_VAMT* b) {
  if (a->rows != b->rows || a->cols != b->cols) return wrong(hi);
  S_VAMT* r = mkbfmt(a->rows, a->cols);
  if (!r) return 0;
  for (int i = 0; i < a->rows; i++)
    for (int j = 0; j < a->cols; j++) r->mt[i][j] = beyond(hi, b->mt[i][j], a->mt[i][j]) ? b->mt[i][j] : a->mt[i][j];
  return out(w, r);
}

int arrayPairs(S_CMWD* w, bool hi, const S_VADBAY* a, const S_VADBAY* b) {
  if (a->size != b->size || a->size < 1) return wrong(hi);
  S_VADBAY* r = mkbfdbay1(a->size, 0, a);
  if (!r) return 0;
  for (int i = 0; i < a->size; i++) r->pt[i] = beyond(hi, b->pt[i], a->pt[i]) ? b->pt[i] : a->pt[i];
  return out(w, r);
}

int vectorExtremes(S_CMWD* w, bool hi, const S_VAPTAY* p) {
  const int n = p->pt ? p->size : 0;
  S_VADBAY* r = mkbfdbay(n);
  if (!r) return 0;
  for (int k = 0; k < n; k++) {
    const NumVector<double>* v = static_cast<const NumVector<double>*>(p->pt[k]);
    if (!v || v->size() == 0) continue;
    double e = (*v)[0];
    for (int i = 1; i < v->size(); i++)
      if (beyond(hi, (*v)[i], e)) e = (*v)[i];
    r->pt[k] = e;
  }
  return out(w, r);
}

int intExtreme(S_CMWD* w, bool hi, const S_VAIIAY* a) {
  if (a->size < 1) return wrong(hi);
  int e = a->pt[0];
  for (int i = 1; i < a->size; i++)
    if (beyond(hi, a->pt[i], e)) e = a->pt[i];
  return intOut(w, e);
}

// The 1-based place of the first extreme.
template <class T>
int firstExtreme(bool hi, const T* x, int n) {
  int best = 0;
  for (int i = 1; i < n; i++)
    if (beyond(hi, x[i], x[best])) best = i;
  return best + 1;
}

int rowMinima(S_CMWD* w, const S_VAMT* m) {
  S_VAIIAY* r = mkbfiiay(m->rows);
  if (!r) return 0;
  for (int i = 0; i < m->rows; i++) r->pt[i] = m->cols > 0 ? firstExtreme(false, m->mt[i], m->cols) : 0;
  return out(w, r);
}

// Per group number 1..n the index of its first extreme; an unused group
// gives 0.
int groupExtremes(S_CMWD* w, bool hi, const S_VADBAY* a, const S_VAIIAY* g) {
  const int n = a->size;
  if (n < 1 || g->size != n) return wrong(hi);
  int groups = 0;
  for (int i = 0; i < n; i++) {
    if (g->pt[i] < 1 || g->pt[i] > n) return wrong(hi);
    if (g->pt[i] > groups) groups = g->pt[i];
  }
  S_VAIIAY* r = mkbfiiay(groups);
  if (!r) return 0;
  for (int i = 0; i < n; i++) {
    int& best = r->pt[g->pt[i] - 1];
    if (best == 0 || beyond(hi, a->pt[i], a->pt[best - 1])) best = i + 1;
  }
  return out(w, r);
}

bool isInt(const S_CMWD* x) { return x->type == WD_INTCONST || x->type == WD_INTEGER; }
bool isReal(const S_CMWD* x) { return x->type == WD_REALCONST || x->type == WD_REAL; }

// Integers until the first real; from there on all take part as reals.
int listExtreme(S_CMWD* w, bool hi, long a, long b, const S_CMWD* rest) {
  long e = beyond(hi, b, a) ? b : a;
  const S_CMWD* x = rest;
  for (; x && isInt(x); x = x->next)
    if (beyond(hi, x->code, e)) e = x->code;
  if (!x) return intOut(w, e);
  double r = static_cast<double>(e);
  for (; x; x = x->next) {
    if (!isInt(x) && !isReal(x)) return wrong(hi);
    if (beyond(hi, x->real, r)) r = x->real;
  }
  // The prototype made an integer result; a real has joined the list.
  w->type = WD_REALCONST;
  w->value = bstrdup("r_function");
  return realOut(w, r, 0);
}

int realListExtreme(S_CMWD* w, bool hi, double a, double b, const S_CMWD* rest) {
  double r = beyond(hi, b, a) ? b : a;
  for (const S_CMWD* x = rest; x; x = x->next) {
    if (!isInt(x) && !isReal(x)) return wrong(hi);
    if (beyond(hi, x->real, r)) r = x->real;
  }
  return realOut(w, r, 0);
}

// The highest number after the prefix among the names that start with it
// and go on after it.
int namedNumber(S_CMWD* w, const S_VASTAY* names, const char* prefix) {
  const size_t k = std::strlen(prefix ? prefix : "");
  long best = 0;
  for (int i = 0; i < names->size; i++) {
    const char* s = names->pt[i];
    if (!s || std::strncmp(s, prefix ? prefix : "", k) != 0 || !s[k]) continue;
    const long v = std::strtol(s + k, nullptr, 10);
    if (v > best) best = v;
  }
  return intOut(w, best);
}

// The root level (Max) or the lowest merge level (Min) of the tree at
// the 1-based index.
int treeExtreme(S_CMWD* w, bool hi, const S_VAPTAY* trees, int index) {
  bool ok = false;
  const VekIndexTree* t = treeArgAt(trees, index, &ok);
  if (!ok) return 0;
  return realOut(w, hi ? tree_get_max(t) : tree_get_min(t), 0);
}

// The forms both twins share, in trial order up to the index forms; 1
// with a result, 0 after a failure, -1 when none matched.
int commonForms(S_CMWD* w, bool hi) {
  S_VADBAY* d = nullptr;
  S_VAMT* m = nullptr;
  S_VAMT* m2 = nullptr;
  S_VAMP* map = nullptr;
  S_VAPTAY* p = nullptr;
  S_VAIIAY* ia = nullptr;
  S_CMWD* k = nullptr;
  if (gefuar(0, "d(D)", &d)) return arrayExtreme(w, hi, d);
  if (gefuar(0, "d(m)", &map)) return mapExtreme(w, hi, map);
  if (gefuar(0, "e(e)", &p)) return dateExtreme(w, hi, p);
  if (gefuar(0, "D(M)", &m)) return columnExtremes(w, hi, m);
  if (gefuar(0, "M(MM)", &m, &m2)) return matrixPairs(w, hi, m, m2);
  if (gefuar(0, "D(B)", &p)) return vectorExtremes(w, hi, p);
  if (!hi) {
    S_VAAL* al = nullptr;
    S_VASE* seq = nullptr;
    if (gefuar(0, "i(AC)", &al, &seq)) return intOut(w, nearest_pse(al, seq, 0) + 1);
  }
  if (gefuar(0, "i(I)", &ia)) return intExtreme(w, hi, ia);
  if (gefuar(0, "i(cI)", &k, &ia) && k->code == cm_index) {
    if (ia->size < 1) return wrong(hi);
    return intOut(w, firstExtreme(hi, ia->pt, ia->size));
  }
  if (gefuar(0, "i(cD)", &k, &d) && k->code == cm_index) {
    if (d->size < 1) return wrong(hi);
    return intOut(w, firstExtreme(hi, d->pt, d->size));
  }
  return -1;
}

// The forms after the shell questions, in trial order.
int laterForms(S_CMWD* w, bool hi) {
  S_VADBAY* d = nullptr;
  S_VADBAY* e = nullptr;
  S_VAIIAY* g = nullptr;
  S_VAPTAY* p = nullptr;
  S_CMWD* k = nullptr;
  S_CMWD* k2 = nullptr;
  S_CMWD* rest = nullptr;
  int i = 0, j = 0;
  double a = 0, b = 0;
  if (gefuar(0, "D(DD)", &d, &e)) return arrayPairs(w, hi, d, e);
  if (hi ? gefuar(0, "I({index}D{group}I)", &k, &d, &k2, &g)
         : gefuar(0, "I(cDcI)", &k, &d, &k2, &g) && k2->code == cm_group)
    return groupExtremes(w, hi, d, g);
  if (gefuar(0, "i(ii..)", &i, &j, &rest)) return listExtreme(w, hi, i, j, rest);
  if (gefuar(0, "d(dd..)", &a, &b, &rest)) return realListExtreme(w, hi, a, b, rest);
  if (gefuar(0, "d(Yi)", &p, &i)) return treeExtreme(w, hi, p, i);
  if (gefuar(0, "d(Y)", &p)) return treeExtreme(w, hi, p, 1);
  return wrong(hi);
}

}  // namespace fextreme

int f_mAX(S_CMWD* w) {
  namespace fx = fextreme;
  const int r = fx::commonForms(w, true);
  if (r >= 0) return r;
  S_CMWD* k = nullptr;
  S_CMWD* k2 = nullptr;
  S_VASTAY* names = nullptr;
  const char* prefix = nullptr;
  if (gefuar(0, "i(c)", &k)) return fx::capacity(w, k);
  if (gefuar(0, "i({image}{graphic})", &k, &k2)) return fx::intOut(w, 30);
  if (gefuar(0, "i(Ss)", &names, &prefix)) return fx::namedNumber(w, names, prefix);
  if (gefuar(0, "i(s)", &prefix)) return fx::intOut(w, mximshob(prefix ? prefix : ""));
  return fx::laterForms(w, true);
}

int f_mIN(S_CMWD* w) {
  namespace fx = fextreme;
  const int r = fx::commonForms(w, false);
  if (r >= 0) return r;
  S_CMWD* k = nullptr;
  S_VAMT* m = nullptr;
  if (gefuar(0, "I(cM)", &k, &m) && k->code == cm_index) return fx::rowMinima(w, m);
  return fx::laterForms(w, false);
}
