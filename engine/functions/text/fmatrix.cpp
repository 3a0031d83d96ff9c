// The built-in function Matrix: its forms tried in their fixed order, and
// those that build a matrix from numbers, real arrays, matrices, tables,
// index triples and vectors; the forms that read biological and
// structural data are in fmatrixbio.cpp.
#include "engine/functions/objects/fnresult.h"  // fnMatrixResult
#include "engine/functions/text/fmatrix.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/numvector.h"
#include "engine/functions/objects/fnsel.h"  // fnSlotOf
#include "engine/functions/text/fgrobgraph.h"  // fnGrobIncidence
#include "engine/objects/model/rescontact.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // cm_*
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"  // NNEW0

namespace fmatrix {

const char* const kSyntax =
    " Syntax:\n"
    " Matrix( <n> [<R_diagonal>] ) =>  <M_nxn>\n"
    " Matrix( <n_rows>, <m_columns>, [<r_value>])\n"
    " Matrix( <R> ) => <M1_n> ; convert Rarray[n] into Matrix[1,n]\n"
    " Matrix( <R>, <n> | -<n> ) => M ; split vector into rows (n>0) or columns (n<0)\n"
    " Matrix( <Ri> <Rj> ) => <M_RixRj_tensor>\n"
    " Matrix( <R_Xn> <R_Yn> <R_ruler> ) : 2D histogram. R_ruler is {xFrom, xTo, yFrom, yTo, [xStep, yStep]]} "
    "#DEPRECATED, use Histogram\n"
    " Matrix( <M> , <nFrom> <nTo> <mFrom> <mTo> ) => <M sub-matrix>, use 0 for 'last'\n"
    " Matrix( <Mnn> left|right ) => <Mnn> take the left or right triangle, and make it symmetrical\n"
    " Matrix( <ali> ) => <M_seq_distances>\n"
    " Matrix( <ali> [number] ) => M_alignmentNumRefs, 0 if gap\n"
    " Matrix( boundary ) : needs make boundary\n"
    " Matrix( comp_matrix <s_oneLetterCodeString> ) : get comp_matrix resorted\n"
    " Matrix( <profile> ) => <M_aliLen_x_27_frequencies>\n"
    " Matrix( <T> [<S_colnames>] ) => <M_numeric_columns> \n"
    " Matrix( <In> <Jn> <Rij_n> [<imax> <jmax>] ) => <M_imax_jmax_Rij>\n"
    " Matrix( <g> wire ) => <M_incidence>\n";

int wrongArguments() { return wrer("[1525] wrong arguments in function %s\n%s", "Matrix", kSyntax); }

// With identity set, value is ignored and the diagonal gets 1. Only the one-number form Matrix(n)
// asks for this; the forms with two sizes fill the matrix with value.
int filled(S_CMWD* w, int rows, int cols, double value, bool identity) {
  S_VAMT* m = fnMatrixResult(w, rows, cols);
  if (!m) return 0;
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < cols; j++) m->mt[i][j] = static_cast<float>(identity ? (i == j ? 1 : 0) : value);
  return 1;
}

// The length of r picks the meaning: for n = 2, {3, 4} becomes the diagonal of a 2x2 matrix, while
// {3, 4, 5} becomes a 2x3 matrix with both rows 3 4 5.
int diagonalOrRows(S_CMWD* w, int n, const S_VADBAY* r) {
  const bool diagonal = r->size == n;
  S_VAMT* m = fnMatrixResult(w, n, diagonal ? n : r->size);
  if (!m) return 0;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < m->cols; j++)
      m->mt[i][j] = static_cast<float>(diagonal ? (i == j ? r->pt[i] : 0) : r->pt[j]);
  return 1;
}

// The sign of k chooses the direction and its size the length of a piece. With {1, 2, 3, 4, 5, 6},
// k = 3 gives rows 1 2 3 and 4 5 6, while k = -3 gives a 3x2 matrix with those as its columns.
// Element e = 3 goes to [1][0] in the first case and to [0][1] in the second.
int split(S_CMWD* w, const S_VADBAY* r, int k) {
  // Zero must be turned away before the remainder and the division by a.
  if (k == 0) return wrongArguments();
  const int a = std::abs(k);
  if (r->size % a) return wrer("[3828] Matrx(R i): non-matching dimension [%d] and vector size [%d]", a, r->size);
  const int other = r->size / a;
  S_VAMT* m = k > 0 ? fnMatrixResult(w, other, a) : fnMatrixResult(w, a, other);
  if (!m) return 0;
  for (int e = 0; e < r->size; e++) {
    if (k > 0) m->mt[e / a][e % a] = static_cast<float>(r->pt[e]);
    else m->mt[e % a][e / a] = static_cast<float>(r->pt[e]);
  }
  return 1;
}

int copyOf(S_CMWD* w, const S_VAMT* s) {
  S_VAMT* m = fnMatrixResult(w, s->rows, s->cols);
  if (!m) return 0;
  for (int i = 0; i < s->rows; i++) std::memcpy(m->mt[i], s->mt[i], sizeof(float) * s->cols);
  return 1;
}

// Bounds are 1-based and inclusive. A bound outside the matrix, 0 included, falls back to the
// first or last line rather than failing: on a 5x4 matrix, 2, 0, 3, 3 selects rows 2 to 5 of
// column 3, a 4x1 result.
int block(S_CMWD* w, const S_VAMT* s, int r1, int r2, int c1, int c2) {
  if (r1 < 1 || r1 > s->rows) r1 = 1;
  if (c1 < 1 || c1 > s->cols) c1 = 1;
  if (r2 < 1 || r2 > s->rows) r2 = s->rows;
  if (c2 < 1 || c2 > s->cols) c2 = s->cols;
  // A reversed range, such as rows 4 to 2, gives an empty result; if one dimension is empty, the
  // other is set to 0 too.
  const int rows = r2 < r1 ? 0 : r2 - r1 + 1, cols = c2 < c1 ? 0 : c2 - c1 + 1;
  S_VAMT* m = fnMatrixResult(w, rows > 0 && cols > 0 ? rows : 0, rows > 0 && cols > 0 ? cols : 0);
  if (!m) return 0;
  for (int i = 0; i < m->rows; i++)
    for (int j = 0; j < m->cols; j++) m->mt[i][j] = s->mt[r1 - 1 + i][c1 - 1 + j];
  return 1;
}

// The caller has checked that s is square, which reading the mirrored cell s->mt[j][i] relies on.
int triangle(S_CMWD* w, const S_VAMT* s, const S_CMWD* c) {
  if (c->code != cm_left && c->code != cm_right) {
    const char* word = commands_[c->code];
    return wrer("[1519] unknown option %s in Matrix(%s %s)", word, s->name[0] ? s->name : "...", word);
  }
  const int n = s->rows;
  S_VAMT* m = fnMatrixResult(w, n, n);
  if (!m) return 0;
  for (int i = 0; i < n; i++) {
    m->mt[i][i] = s->mt[i][i];
    for (int j = 0; j < i; j++) {
      // With j < i, s->mt[i][j] lies below the diagonal and s->mt[j][i] above it: left keeps the
      // lower triangle, right the upper, and the kept value is written to both mirrored cells.
      const float v = c->code == cm_left ? s->mt[i][j] : s->mt[j][i];
      m->mt[i][j] = m->mt[j][i] = v;
    }
  }
  return 1;
}

// Cell [i][j] is a[i] * b[j]: {1, 2} and {3, 4, 5} give rows 3 4 5 and 6 8 10. Products are formed
// in double and narrowed to float at the end.
int outer(S_CMWD* w, const S_VADBAY* a, const S_VADBAY* b) {
  S_VAMT* m = fnMatrixResult(w, a->size, b->size);
  if (!m) return 0;
  for (int i = 0; i < a->size; i++)
    for (int j = 0; j < b->size; j++) m->mt[i][j] = static_cast<float>(a->pt[i] * b->pt[j]);
  return 1;
}

// Named columns appear in the order given, and a repeated name repeats its column; an unknown or
// non-numeric name ends the call before a matrix is made. Without names, the integer and real
// columns are taken in table order and others are passed over silently.
int tableColumns(S_CMWD* w, const S_VATB* t, const S_VASTAY* names) {
  std::vector<int> columns;
  if (names) {
    for (int k = 0; k < names->size; k++) {
      const char* name = names->pt[k] ? names->pt[k] : "";
      const int c = columnIndexByName(t, name, false, true, false);
      if (c < 0) return wrer("[3998] column '%s' not found in %s.", name, t->name);
      if (t->tbty[c] != WD_IARRAYCONST && t->tbty[c] != WD_RARRAYCONST)
        return wrer("[3999] column %s is not numerical.", name);
      columns.push_back(c);
    }
  } else {
    for (int c = 0; c < t->nCol; c++)
      if (t->tbty[c] == WD_IARRAYCONST || t->tbty[c] == WD_RARRAYCONST) columns.push_back(c);
  }
  const int cols = static_cast<int>(columns.size());
  S_VAMT* m = fnMatrixResult(w, cols ? t->nRow : 0, t->nRow ? cols : 0);
  if (!m) return 0;
  for (int j = 0; j < m->cols; j++) {
    const int c = columns[j];
    for (int i = 0; i < m->rows; i++) {
      if (t->tbty[c] == WD_IARRAYCONST) {
        const S_VAIIAY* a = static_cast<const S_VAIIAY*>(t->tb[c]);
        // A column shorter than the table is padded with 0. Integers beyond 2^24 may lose their
        // last digits in float.
        m->mt[i][j] = i < a->size ? static_cast<float>(a->pt[i]) : 0;
      } else {
        const S_VADBAY* a = static_cast<const S_VADBAY*>(t->tb[c]);
        m->mt[i][j] = i < a->size ? static_cast<float>(a->pt[i]) : 0;
      }
    }
  }
  return 1;
}

// Starts from 0, so an array without positive numbers gives 0, and triples then asks for a matrix
// of size 0 in that direction.
int largest(const S_VAIIAY* a) {
  int m = 0;
  for (int k = 0; k < a->size; k++) m = a->pt[k] > m ? a->pt[k] : m;
  return m;
}

// Indices count from 1, and a size of 0 means the largest index found. I = {1, 3}, J = {2, 1}, R =
// {5, 7} give a 3x2 matrix with 5 in [0][1] and 7 in [2][0]. When an index pair occurs twice, the
// later value replaces the earlier one.
int triples(S_CMWD* w, const S_VAIIAY* I, const S_VAIIAY* J, const S_VADBAY* R, int imax, int jmax) {
  if (I->size != J->size || I->size != R->size || I->size == 0 || imax < 0 || jmax < 0) return wrongArguments();
  if (imax == 0) imax = largest(I);
  if (jmax == 0) jmax = largest(J);
  S_VAMT* m = fnMatrixResult(w, imax, jmax);
  if (!m) return 0;
  for (int i = 0; i < m->rows; i++) std::memset(m->mt[i], 0, sizeof(float) * m->cols);
  for (int k = 0; k < I->size; k++) {
    const int i = I->pt[k], j = J->pt[k];
    // Triples outside the requested size are dropped without a message; this also covers zero and
    // negative indices.
    if (i >= 1 && i <= m->rows && j >= 1 && j <= m->cols) m->mt[i - 1][j - 1] = static_cast<float>(R->pt[k]);
  }
  return 1;
}

// R_out made six values long.
void setRuler(const double v[6]) {
  int type = 0;
  S_VADBAY* r = static_cast<S_VADBAY*>(fnimnaValue("R_out", &type));
  // An R_out that is missing or not a real array is left alone, and the histogram still succeeds.
  if (!r || type != WD_RARRAY) return;
  if (r->size != 6 || !r->pt) {
    double* p = NNEW0(double, 6);
    if (!p) return;
    std::free(r->pt);
    r->pt = p;
    r->size = 6;
  }
  std::free(r->spec);
  r->spec = nullptr;
  std::memcpy(r->pt, v, sizeof(double) * 6);
}

int histogram(S_CMWD* w, const S_VADBAY* X, const S_VADBAY* Y, const S_VADBAY* ruler) {
  const char* const kRuler = "Syntax: Matrix X Y {xFrom, xTo, yFrom, yTo, [xCell, yCell]]}";
  if (X->size != Y->size) return wrer("[1521] Matrix(X,Y,Ruler): X and Y must have the same length");
  if (ruler->size != 4 && ruler->size != 6) return wrer("[1522] wrong ruler size %d. %s", ruler->size, kRuler);
  const double* r = ruler->pt;
  if (!(r[0] < r[1]) || !(r[2] < r[3])) return wrer("[1523] wrong range argument. %s", kRuler);
  // A ruler of four values gets steps of a twentieth of the range: {0, 10, 0, 5} gives 0.5 and
  // 0.25.
  const double xd = ruler->size == 6 ? r[4] : (r[1] - r[0]) / 20, yd = ruler->size == 6 ? r[5] : (r[3] - r[2]) / 20;
  if (!(xd > 0) || !(yd > 0))
    return wrer("[1524]  wrong cell increment. Syntax: Matrix X Y {xFrom, xTo, yFrom, yTo, [xCell, yCell]]");
  const double nxd = (r[1] - r[0]) / xd, nyd = (r[3] - r[2]) / yd;
  // Checked while still double, since converting a value outside the int range is undefined.
  if (nxd > INT_MAX || nyd > INT_MAX) return wrongArguments();
  // Truncation leaves out a partial cell at the end: a range of 10 in steps of 3 gives 3 cells,
  // and a step wider than the range gives none.
  const int nx = static_cast<int>(nxd), ny = static_cast<int>(nyd);
  if (settingOn("l_bug"))
    wrou("ni,nj,xd,yd,from,to,yfrom,yto = %d %d %f %f %f %f %f %f\n", nx, ny, xd, yd, r[0], r[1], r[2], r[3]);
  S_VAMT* m = fnMatrixResult(w, nx, ny);
  if (!m) return 0;
  for (int i = 0; i < m->rows; i++) std::memset(m->mt[i], 0, sizeof(float) * m->cols);
  // With no cells, the clamps below would yield index -1, so nothing is counted.
  for (int k = 0; m->rows > 0 && m->cols > 0 && k < X->size; k++) {
    double ad = (Y->pt[k] - r[2]) / yd, bd = (X->pt[k] - r[0]) / xd;
    // Capped in double before the cast, which would be undefined for huge values; a point below
    // the range counts in the first cell rather than being discarded.
    long long a = ad < 0 ? 0 : ad > INT_MAX ? INT_MAX : static_cast<long long>(ad);
    long long b = bd < 0 ? 0 : bd > INT_MAX ? INT_MAX : static_cast<long long>(bd);
    if (a > nx - 1) a = nx - 1;
    if (b > ny - 1) b = ny - 1;
    m->mt[a][b] += 1;
  }
  // The steps actually used are stored, so a four-value ruler comes back in R_out completed to
  // six.
  const double ruled[6] = {r[0], r[1], r[2], r[3], xd, yd};
  setRuler(ruled);
  return 1;
}

// Real vectors are the items of a parray of kind 10.
int vectors(S_CMWD* w, const S_VAPTAY* p) {
  auto at = [p](int k) { return p->pt ? static_cast<const NumVector<double>*>(p->pt[k]) : nullptr; };
  const NumVector<double>* first = p->size > 0 ? at(0) : nullptr;
  // The first vector fixes the width; if it is null or empty, the result is 0x0 whatever follows.
  const int cols = first ? first->size() : 0;
  S_VAMT* m = fnMatrixResult(w, cols ? p->size : 0, p->size ? cols : 0);
  if (!m) return 0;
  for (int k = 0; k < m->rows; k++) {
    const NumVector<double>* v = at(k);
    const int size = v ? v->size() : 0;
    if (size != cols && settingOn("l_warn")) wrwarn(" Warning> dimension mismatch [%d vs %d]\n", cols, size);
    for (int j = 0; j < cols && j < size; j++) m->mt[k][j] = static_cast<float>((*v)[j]);
  }
  return 1;
}

// The contact matrix of slot a (rows) against slot b, or of a with itself.
int contacts(S_CMWD* w, int a, int b, bool two) {
  S_VAMT* m = nullptr;
  if (!clContact(a, two ? b : a, 0, 0, two ? CONTACT_TWO : 0ull, &m) || !m) return 0;
  w->type = WD_MATRIXCONST;
  w->value = m;
  return 1;
}

bool upperLetters(const char* s) {
  // Empty text is refused too, so the comp_matrix form needs at least one letter.
  if (!s || !*s) return false;
  for (; *s; s++)
    if (*s < 'A' || *s > 'Z') return false;
  return true;
}

// Forms 1 to 14: 1 or 0 when one of them decided, -1 when none fits.
int earlierForms(S_CMWD* w) {
  namespace fb = fmatrixbio;
  int i = 0, j = 0, k = 0, l = 0;
  double x = 0;
  S_VADBAY* r = nullptr;
  S_VAMT* m = nullptr;
  S_VAPF* h = nullptr;
  S_VAAL* al = nullptr;
  S_CMWD* c = nullptr;
  const char* s = nullptr;
  if (gefuar(0, "M(i!i!)", &i, 1, INT_MAX, &j, 1, INT_MAX)) return filled(w, i, j, 0, false);
  if (gefuar(0, "M(i!i!d)", &i, 1, INT_MAX, &j, 1, INT_MAX, &x)) return filled(w, i, j, x, false);
  if (gefuar(0, "M(i!)", &i, 1, INT_MAX)) return filled(w, i, i, 0, true);
  if (gefuar(0, "M(i!D)", &i, 1, INT_MAX, &r)) return diagonalOrRows(w, i, r);
  if (gefuar(0, "M(Di)", &r, &i)) return split(w, r, i);
  // A vector alone becomes one row as long as itself; an empty one passes 1, because split rejects
  // 0.
  if (gefuar(0, "M(D)", &r)) return split(w, r, r->size ? r->size : 1);
  if (gefuar(0, "M(M)", &m)) return copyOf(w, m);
  if (gefuar(0, "M(h)", &h)) return fb::profile(w, h);
  if (gefuar(0, "M(Miiii)", &m, &i, &j, &k, &l)) return block(w, m, i, j, k, l);
  // A matched form whose condition fails has taken its words: no later
  // form can fit.
  if (gefuar(0, "M(Mc)", &m, &c)) return m->rows == m->cols ? triangle(w, m, c) : wrongArguments();
  if (gefuar(0, "M(cs)", &c, &s))
    return c->code == cm_comp_matrix && upperLetters(s) ? fb::compMatrix(w, s) : wrongArguments();
  if (gefuar(0, "M(A)", &al)) return fb::alignmentDistances(w, al);
  if (gefuar(0, "M(Ac)", &al, &c)) return c->code == cm_number ? fb::alignmentNumbers(w, al) : wrongArguments();
  if (gefuar(0, "M(AD)", &al, &r)) return fb::alignmentValues(w, al, r);
  return -1;
}

}  // namespace fmatrix

int f_mATRIX(S_CMWD* w) {
  namespace fm = fmatrix;
  namespace fb = fmatrixbio;
  // A 0 here means that a form matched and failed, so it is returned as it is; only -1 lets the
  // remaining forms be tried.
  int done = fm::earlierForms(w);
  if (done >= 0) return done;
  S_VASLAT *a = nullptr, *b = nullptr;
  if (gefuar(0, "M(aa)", &a, &b)) return fm::contacts(w, fnSlotOf(a), fnSlotOf(b), true);
  if (gefuar(0, "M(a)", &a)) return fm::contacts(w, fnSlotOf(a), 0, false);
  S_CMWD* c = nullptr;
  if (gefuar(0, "M(c)", &c)) {
    if (c->code == cm_boundary) return fb::boundary(w);
    if (c->code == cm_stack) return fb::stackRmsd(w);
    return fm::wrongArguments();
  }
  S_VADBAY *x = nullptr, *y = nullptr, *z = nullptr;
  // The number of real arrays tells this outer product from the histogram further down, where the
  // third array is the ruler, not data.
  if (gefuar(0, "M(DD)", &x, &y)) return fm::outer(w, x, y);
  S_VATB* t = nullptr;
  S_VASTAY* names = nullptr;
  if (gefuar(0, "M(T)", &t)) return fm::tableColumns(w, t, nullptr);
  if (gefuar(0, "M(TS)", &t, &names)) return fm::tableColumns(w, t, names);
  S_VAIIAY *I = nullptr, *J = nullptr;
  int imax = 0, jmax = 0;
  if (gefuar(0, "M(IID)", &I, &J, &z)) return fm::triples(w, I, J, z, 0, 0);
  if (gefuar(0, "M(IIDii)", &I, &J, &z, &imax, &jmax)) return fm::triples(w, I, J, z, imax, jmax);
  if (gefuar(0, "M(DDD)", &x, &y, &z)) return fm::histogram(w, x, y, z);
  S_VAGROB* g = nullptr;
  // This form and the next two accept one word each; another word ends in the syntax message
  // rather than falling through to later forms.
  if (gefuar(0, "M(gc)", &g, &c)) return c->code == cm_wire ? fnGrobIncidence(w, g) : fm::wrongArguments();
  if (gefuar(0, "M(ac)", &a, &c)) return c->code == cm_energy ? fb::elasticNetwork(w, a) : fm::wrongArguments();
  S_VASLVA* v = nullptr;
  if (gefuar(0, "M(vc)", &v, &c)) return c->code == cm_stack ? fb::stackVariables(w, v) : fm::wrongArguments();
  S_VAPTAY* p = nullptr;
  if (gefuar(0, "M(B)", &p)) return fm::vectors(w, p);
  return fm::wrongArguments();
}
