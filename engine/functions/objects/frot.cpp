// Rot and Augment: rotation matrices of transformation 12-vectors and of
// axes, the 12-vector of a rotation about an axis through a point, and the
// homogeneous (4-component) forms of 12-vectors, crystal cells, points and
// coordinate matrices. A 12-vector holds the rows r0 r1 r2 t of R p + t.
#include <cmath>

#include "engine/functions/objects/fnhandlers.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace frot {

const char* const kRotSyntax =
    "Syntax:\n  Rot( <R_12transformation> ) => M_3x3\n  Rot( <R_3_axis> <r_angle> ) => M_3x3\n  Rot( <R_3_point> "
    "<R_3_axis> <r_angle> ) => R_12_transformation\n";
const char* const kAugmentSyntax =
    " retunrs 4 by 4 space transformation matrix. Syntax: \n Augment( <R_12> ) => <M4x4>\n Augment( <R_6cell> | "
    "<R_3cell> ) => <M4x4fromFract_toAbs>\n Augment( <M3x3> <R_3transl> ) => <M4x4>\n Augment( <Mnx3> ) => "
    "<Mnx4>\n  ";

// Degrees to radians by this factor, not the full-precision one: cos 90
// is then about 2.65e-14, which callers see in their cells.
const double kDegToRad = 0.017453292519943;

int rotWrong() { return wrer("[1582] wrong arguments in function %s. %s", "Rot", kRotSyntax); }
int augmentWrong() { return wrer("[1412] wrong arguments in function %s. %s", "Augment", kAugmentSyntax); }

// The rotation by degrees about the axis, normalised here; false for an
// axis of length zero.
bool axisRotation(const double* axis, double degrees, double r[3][3]) {
  // The axis may have any length, as it is divided by its norm; zero is refused before that
  // division and r is then left unset. The cells are the axis-angle formula, cos·I + sin·[n]x + (1
  // - cos)·n nT: 90 degrees about z gives r[0][1] = -1 and r[1][0] = 1, turning x into y.
  const double n = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  if (n == 0) return false;
  const double x = axis[0] / n, y = axis[1] / n, z = axis[2] / n;
  const double a = degrees * kDegToRad, c = std::cos(a), s = std::sin(a), t = 1 - c;
  r[0][0] = t * x * x + c, r[0][1] = t * x * y - s * z, r[0][2] = t * x * z + s * y;
  r[1][0] = t * x * y + s * z, r[1][1] = t * y * y + c, r[1][2] = t * y * z - s * x;
  r[2][0] = t * x * z - s * y, r[2][1] = t * y * z + s * x, r[2][2] = t * z * z + c;
  return true;
}

int matrix3Result(S_CMWD* w, const double r[3][3]) {
  S_VAMT* m = mkbfmt(3, 3);
  if (!m) return 0;
  for (int i = 0; i < 3; i++)
    for (int k = 0; k < 3; k++) m->mt[i][k] = static_cast<float>(r[i][k]);
  w->value = m;
  return 1;
}

int rotOfTransformation(S_CMWD* w, const S_VADBAY* v) {
  if (v->size != 12) {
    // A multiple of 12 gets an extra message that names the count: 24 numbers are reported as 2
    // vectors. The general message and the syntax follow in either case.
    if (v->size % 12 == 0) wrer("[1576] %d R_12transformation vectors provided instead of only ONE.", v->size / 12);
    wrer("[1577] Wrong dimension of the transformation vector.\n Rot(R_12) returns 3x3 rotation matrix. See also Axis "
         "and Trans");
    return rotWrong();
  }
  double r[3][3];
  for (int i = 0; i < 3; i++)
    for (int k = 0; k < 3; k++) r[i][k] = v->pt[4 * i + k];
  return matrix3Result(w, r);
}

int rotAboutAxis(S_CMWD* w, const S_VADBAY* axis, double angle) {
  if (axis->size != 3) {
    wrer("[1578] Rot(R_VEC,r_ANG) generates rotation matrix around 3-vector R_VEC by angle r_ANG");
    return rotWrong();
  }
  double r[3][3];
  // axisRotation fills r only when it returns true, so the result must not be built before this
  // test.
  if (!axisRotation(axis->pt, angle, r)) {
    wrer("[1579] rotation axis undefined in Rot(): it has zero length");
    return rotWrong();
  }
  return matrix3Result(w, r);
}

int rotThroughPoint(S_CMWD* w, const S_VADBAY* point, const S_VADBAY* axis, double angle) {
  if (point->size != 3 || axis->size != 3)
    return wrer("[1580] Rot(R_3pivot,R_3direction,r_angle) generates R_12 transform around R_3pivot and "
                "R_3direction by r_angle");
  double r[3][3];
  if (!axisRotation(axis->pt, angle, r)) return wrer("[1581] rotation axis undefined in Rot(): it has zero length");
  S_VADBAY* t = mkbfdbay(12);
  if (!t) return 0;
  const double* p = point->pt;
  for (int i = 0; i < 3; i++) {
    // Writes the rotation part of row i and leaves its fourth place for the translation. For the
    // point 1 0 0 and 90 degrees about z, R p is 0 1 0 and t becomes 1 -1 0, which brings the
    // point back to where it was.
    for (int k = 0; k < 3; k++) t->pt[4 * i + k] = r[i][k];
    // p stays where it is: t = p - R p.
    t->pt[4 * i + 3] = p[i] - (r[i][0] * p[0] + r[i][1] * p[1] + r[i][2] * p[2]);
  }
  w->value = t;
  return 1;
}

// ---- Augment

// A 4 x 4 matrix whose last row is 0 0 0 1; null after the message.
S_VAMT* homogeneous(void) {
  S_VAMT* m = mkbfmt(4, 4);
  if (!m) return nullptr;
  // All cells are cleared because callers write only some of them: augmentCell relies on the zeros
  // below the diagonal and in the last column.
  for (int i = 0; i < 4; i++)
    for (int k = 0; k < 4; k++) m->mt[i][k] = 0;
  m->mt[3][3] = 1;
  return m;
}

int augmentCell(S_CMWD* w, const double* v) {
  // v holds the edges a, b, c and then the angles alpha, beta, gamma in degrees. The columns of
  // the result are the cell axes, with a along x and b in the xy plane.
  const double ca = std::cos(v[3] * kDegToRad), cb = std::cos(v[4] * kDegToRad);
  const double cg = std::cos(v[5] * kDegToRad), sg = std::sin(v[5] * kDegToRad);
  const double q = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
  // q is the squared volume of the cell with unit edges. It falls to about 0 when the axes lie in
  // a plane, as with three angles of 120: 1 - 0.75 - 0.25. The negated test also catches NaN, and
  // sg is checked because it divides below.
  if (!(q > 0) || sg == 0) return wrer("[1410] 3 crystallographic axes in plane in function %s", "Augment");
  S_VAMT* m = homogeneous();
  if (!m) return augmentWrong();
  const double a = v[0], b = v[1], c = v[2];
  m->mt[0][0] = static_cast<float>(a);
  m->mt[0][1] = static_cast<float>(b * cg);
  m->mt[0][2] = static_cast<float>(c * cb);
  m->mt[1][1] = static_cast<float>(b * sg);
  m->mt[1][2] = static_cast<float>(c * (ca - cb * cg) / sg);
  // The height of the cell over the ab plane: its volume divided by the base area, with a and b
  // cancelled. A cell of 10 20 30 with right angles gets 30 here, and 10 and 20 on the diagonal
  // above.
  m->mt[2][2] = static_cast<float>(c * std::sqrt(q) / sg);
  w->value = m;
  return 1;
}

int augmentVector(S_CMWD* w, const S_VADBAY* v) {
  // The length alone decides the meaning: 12 numbers are a transformation, 6 a crystal cell, 3 a
  // point; other lengths reach the error at the end.
  if (v->size == 12) {
    S_VAMT* m = homogeneous();
    if (!m) return augmentWrong();
    for (int i = 0; i < 3; i++)
      for (int k = 0; k < 4; k++) m->mt[i][k] = static_cast<float>(v->pt[4 * i + k]);
    w->value = m;
    return 1;
  }
  if (v->size == 6) return augmentCell(w, v->pt);
  if (v->size == 3) {
    // A point gains the fourth component 1, so 1 2 3 becomes 1 2 3 1. This is the one branch that
    // yields a real array instead of a matrix, so it sets the word's type itself.
    S_VADBAY* r = mkbfdbay(4);
    if (!r) return augmentWrong();
    for (int k = 0; k < 3; k++) r->pt[k] = v->pt[k];
    r->pt[3] = 1.0;
    w->type = WD_RARRAYCONST;
    w->value = r;
    return 1;
  }
  return wrer("[1411] transformation 12-vector => augmented 4x4 matrix or R_3 => R_4 in function %s", "Augment");
}

int augmentRows(S_CMWD* w, const S_VAMT* x) {
  // Each row is a point and gets a fourth component of 1. Three columns are read without a check,
  // so the caller has to test the width first, as f_aUGMENT does.
  S_VAMT* m = mkbfmt(x->rows, 4);
  if (!m) return augmentWrong();
  for (int i = 0; i < x->rows; i++) {
    for (int k = 0; k < 3; k++) m->mt[i][k] = x->mt[i][k];
    m->mt[i][3] = 1;
  }
  w->value = m;
  return 1;
}

int augmentRotation(S_CMWD* w, const S_VAMT* r, const S_VADBAY* t) {
  if (r->rows != 3 || r->cols != 3) return augmentWrong();
  S_VAMT* m = homogeneous();
  if (!m) return augmentWrong();
  for (int i = 0; i < 3; i++) {
    for (int k = 0; k < 3; k++) m->mt[i][k] = r->mt[i][k];
    // A translation with fewer than three numbers is filled up with zeros, and numbers past the
    // third are ignored.
    m->mt[i][3] = i < t->size ? static_cast<float>(t->pt[i]) : 0.0f;
  }
  w->value = m;
  return 1;
}

}  // namespace frot

int f_rOT(S_CMWD* w) {
  S_VADBAY* a = nullptr;
  S_VADBAY* b = nullptr;
  double angle = 0;
  // A form that matches ends the search even if the vector then has the wrong length; the size
  // checks and their messages sit in the helpers.
  if (gefuar(0, "M(D)", &a)) return frot::rotOfTransformation(w, a);
  if (gefuar(0, "M(Dd)", &a, &angle)) return frot::rotAboutAxis(w, a, angle);
  if (gefuar(0, "D(DDd)", &a, &b, &angle)) return frot::rotThroughPoint(w, a, b, angle);
  return frot::rotWrong();
}

int f_aUGMENT(S_CMWD* w) {
  S_VADBAY* v = nullptr;
  S_VAMT* m = nullptr;
  if (gefuar(0, "M(D)", &v)) return frot::augmentVector(w, v);
  // A matrix of another width is left to the next form.
  if (gefuar(0, "M(M)", &m)) {
    if (m->cols == 3) return frot::augmentRows(w, m);
  }
  if (gefuar(0, "M(MD)", &m, &v)) return frot::augmentRotation(w, m, v);
  return frot::augmentWrong();
}
