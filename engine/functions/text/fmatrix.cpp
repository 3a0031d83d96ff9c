// The built-in function Matrix: the prototypes tried in their fixed order;
// the residue contact form computes its matrix through clContact and the
// graphics-object form its connection matrix, every other form answers
// that it is not supported here, and arguments that fit no form get the
// wrong-arguments message with the syntax.
#include "engine/functions/text/fmatrix.h"

#include <climits>

#include "engine/functions/objects/fnsel.h"  // fnSlotOf
#include "engine/functions/text/fgrobgraph.h"  // fnGrobIncidence
#include "engine/objects/model/rescontact.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // cm_*
#include "engine/shell/vars/vkvars.h"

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

// How the arguments stand against a group of forms. A form whose condition
// fails after its words were taken fits no later form either.
enum Fit { NONE, FITS, WRONG };

// The forms before the contact form (1 to 14).
Fit earlierForm() {
  int i = 0, j = 0, k = 0, l = 0;
  double x = 0;
  void *p = nullptr, *q = nullptr;
  const char* s = nullptr;
  S_CMWD* c = nullptr;
  if (gefuar(0, "M(i!i!)", &i, 1, INT_MAX, &j, 1, INT_MAX) ||
      gefuar(0, "M(i!i!d)", &i, 1, INT_MAX, &j, 1, INT_MAX, &x) || gefuar(0, "M(i!)", &i, 1, INT_MAX) ||
      gefuar(0, "M(i!D)", &i, 1, INT_MAX, &p) || gefuar(0, "M(Di)", &p, &i) || gefuar(0, "M(D)", &p) ||
      gefuar(0, "M(M)", &p) || gefuar(0, "M(h)", &p) || gefuar(0, "M(Miiii)", &p, &i, &j, &k, &l))
    return FITS;
  // Form 10 takes a square matrix only; no later form takes a matrix and a
  // keyword.
  if (gefuar(0, "M(Mc)", &p, &c)) {
    const S_VAMT* m = static_cast<const S_VAMT*>(p);
    return m && m->rows == m->cols ? FITS : WRONG;
  }
  return gefuar(0, "M({comp_matrix}s)", &c, &s) || gefuar(0, "M(A)", &p) || gefuar(0, "M(A{number})", &p, &c) ||
                 gefuar(0, "M(AD)", &p, &q)
             ? FITS
             : NONE;
}

// The forms after it (16 to 24) but the graphics-object form, which no
// other of them takes.
Fit laterForm() {
  int i = 0, j = 0;
  void *p = nullptr, *q = nullptr, *r = nullptr;
  S_CMWD* c = nullptr;
  if (gefuar(0, "M(c)", &c)) return c->code == cm_boundary || c->code == cm_stack ? FITS : WRONG;
  return gefuar(0, "M(DD)", &p, &q) || gefuar(0, "M(T)", &p) || gefuar(0, "M(TS)", &p, &q) ||
                 gefuar(0, "M(IID)", &p, &q, &r) || gefuar(0, "M(IIDii)", &p, &q, &r, &i, &j) ||
                 gefuar(0, "M(DDD)", &p, &q, &r) ||
                 gefuar(0, "M(a{energy})", &p, &c) || gefuar(0, "M(v{stack})", &p, &c) || gefuar(0, "M(B)", &p)
             ? FITS
             : NONE;
}

// The contact matrix of slot a (rows) against slot b, or of a with itself.
int contacts(S_CMWD* w, int a, int b, bool two) {
  S_VAMT* m = nullptr;
  if (!clContact(a, two ? b : a, 0, 0, two ? CONTACT_TWO : 0ull, &m) || !m) return 0;
  w->type = WD_MATRIXCONST;
  w->value = m;
  return 1;
}

}  // namespace fmatrix

int f_mATRIX(S_CMWD* w) {
  namespace fm = fmatrix;
  fm::Fit fit = fm::earlierForm();
  if (fit != fm::NONE) return fit == fm::FITS ? notSupported() : fm::wrongArguments();
  S_VASLAT *a = nullptr, *b = nullptr;
  if (gefuar(0, "M(aa)", &a, &b)) return fm::contacts(w, fnSlotOf(a), fnSlotOf(b), true);
  if (gefuar(0, "M(a)", &a)) return fm::contacts(w, fnSlotOf(a), 0, false);
  S_VAGROB* g = nullptr;
  S_CMWD* c = nullptr;
  if (gefuar(0, "M(g{wire})", &g, &c)) return fnGrobIncidence(w, g);
  fit = fm::laterForm();
  return fit == fm::FITS ? notSupported() : fm::wrongArguments();
}
