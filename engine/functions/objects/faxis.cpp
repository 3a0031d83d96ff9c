// Axis and Trans: the rotation axis of a rotation matrix, of a chain of
// atoms and of a 12-number transformation read as a screw motion (angle,
// rise and a point of the axis in r_out, r_2out and R_out); the
// translation of a transformation, and the text forms of Trans: protein
// translation, open reading frames, the nucleotide triplet code of text,
// Morse code, swapped HTML brackets and masked sequences.
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "base/values/kivstring.h"
#include "engine/forcefield/surface/superpair.h"  // sizedArray
#include "engine/functions/objects/dnatrans.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/functions/objects/fnsel.h"
#include "engine/io/read/htmlswap.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // fuatdi
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/scratch.h"
#include "engine/functions/science/smalldisplay.h"  // beepMorse
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"

namespace faxis {

// Reads rotation axes and translations out of matrices, atoms and 12-number transformations, and
// recodes text and sequences. f_aXIS and f_tRANS pick a helper by the first argument pattern that
// fits. The matrix and transformation routes share rotationAxis and report through the shell
// variables r_out, r_2out and R_out. They must zero r_out and r_2out before calling it, because it
// leaves r_out untouched for the identity. The Trans helpers do not use these variables; each
// builds its own result and fails through transWrong or a message of its own.
const double kDegrees = 57.29577951308232;

const char* const kAxisSyntax =
    " Syntax:\n Axis( <M3x3_rot> ) => <R3_rotAxis> \n Axis( <R12_transformation> ) => <R3_rotAxis>\n Axis( <as> ) "
    "=> <R3_rotAxis> \n R_out: middle point, r_out rotation angle, r_2out helix rise\n";
const char* const kTransSyntax =
    "Syntax:\n Trans(<R_12>) -> <R_3translationXYZ>\n Trans(<seq_nucl>) -> <seq_prot> \n Trans(<seq_nucl> "
    "frame|all [<i_lmin>] [<s_start>] ) -> <T_ORFs> # all - does not need the End-codon\n "
    "Trans(<s|S_lowercase_aa_seq>) -> <s|S_uppercase_dna_seq> # 'aa'->GAGGAG \n Trans(<s_> html undisplay|display) "
    "=> <s_html> #scramble|unscramble\n Trans(<s_> \"morse\"|\"beepmorse\" ) => <s_code> # a Morse code function "
    "(sorry about that)\n";

int axisWrong() { return wrer("[1417] wrong arguments in function %s. %s", "Axis", kAxisSyntax); }
int transWrong() { return wrer("[1685] wrong arguments. %s", kTransSyntax); }

// Sets type and value together; callers fill the three numbers afterwards through the returned
// pointer.
S_VADBAY* vector3(S_CMWD* w) {
  S_VADBAY* r = mkbfdbay(3);
  if (!r) return nullptr;
  w->type = WD_RARRAYCONST;
  w->value = r;
  return r;
}

// R_out made (0, 0, 0); null when it cannot be had.
S_VADBAY* zeroPoint() {
  // The array belongs to the shell variable R_out, so what callers write into it later is what the
  // user sees.
  S_VADBAY* p = superpair::sizedArray("R_out", 3);
  if (p)
    for (int k = 0; k < 3; k++) p->pt[k] = 0;
  return p;
}

// The axis and angle of the rotation m (rows), from its trace; the angle
// into r_out. The identity gives the z axis.
void rotationAxis(const double m[3][3], double* axis) {
  // The trace of a rotation is 1 + 2 cos(angle), so c is the cosine. A quarter turn about z has
  // trace 1, which gives c = 0 and an angle of 90.
  double c = (m[0][0] + m[1][1] + m[2][2]) / 2 - 0.5;
  axis[0] = axis[1] = 0, axis[2] = 1;
  if (c >= 1) return;
  // Rounding can push the cosine slightly below -1, where acos would give NaN.
  if (c < -1) c = -1;
  setSettingReal("r_out", std::acos(c) * kDegrees);
  // Away from a half turn the differences of mirrored elements equal 2 sin(angle) times the axis.
  // For the quarter turn about z, m[1][0] - m[0][1] is 2 and s is 1, so the z component is 1. The
  // limit of -0.99 is about 172 degrees; beyond it s becomes too small to divide by with good
  // accuracy.
  if (c > -0.99) {
    const double s = std::sqrt(1 - c * c);
    axis[0] = (m[2][1] - m[1][2]) * 0.5 / s;
    axis[1] = (m[0][2] - m[2][0]) * 0.5 / s;
    axis[2] = (m[1][0] - m[0][1]) * 0.5 / s;
    return;
  }
  // Near a half turn the antisymmetric part vanishes: the largest diagonal
  // element gives the best-conditioned component.
  int k = m[1][1] > m[0][0] ? 1 : 0;
  if (m[2][2] > m[k][k]) k = 2;
  const int i = (k + 1) % 3, j = (k + 2) % 3;
  // A diagonal element equals c + (1 - c) times the squared axis component, which is solved here
  // for the component. A half turn about x has diagonal 1, -1, -1 and c = -1, so the component is
  // sqrt(2 / 2) = 1.
  axis[k] = std::sqrt((m[k][k] - c) / (1 - c));
  // The square root loses the sign. The antisymmetric difference for component k still carries it,
  // so the axis keeps the direction that goes with a positive angle.
  if (m[j][i] < m[i][j]) axis[k] = -axis[k];
  // The sum of mirrored elements is 2 (1 - c) times the product of two components, so dividing by
  // the known component gives the others with matching signs.
  for (int n = 0; n < 3; n++)
    if (n != k) axis[n] = (m[k][n] + m[n][k]) * 0.5 / ((1 - c) * axis[k]);
}

int axisOfMatrix(S_CMWD* w, const S_VAMT* r) {
  if (r->rows != 3 || r->cols != 3) return wrer("[1413] Axis(M): input matrix is not 3x3");
  // Both are zeroed because the identity returns from rotationAxis without writing an angle, and a
  // value from an earlier call would remain. A matrix of the wrong shape is refused before this
  // and leaves them as they were.
  setSettingReal("r_2out", 0);
  setSettingReal("r_out", 0);
  double m[3][3];
  for (int i = 0; i < 3; i++)
    for (int k = 0; k < 3; k++) m[i][k] = r->mt[i][k];
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  // A determinant away from 1 only brings a warning, and only if l_warn is on; the axis is still
  // computed.
  if (std::fabs(det - 1) > 0.001 && settingOn("l_warn"))
    wrwarn(" Warning> [157] rotation matrix determinant is not 1., d= %.3f\n", det);
  S_VADBAY* a = vector3(w);
  // A bare rotation leaves the origin fixed, so the point in R_out is (0, 0, 0).
  if (!a || !zeroPoint()) return axisWrong();
  rotationAxis(m, a->pt);
  return 1;
}

// Adds the unit vectors between successive marked atoms and normalizes the sum, so a long step
// weighs no more than a short one. Atoms at (0,0,0), (0,0,2) and (0,3,2) give (0, 0.707, 0.707).
// The direction follows the tree order of the atoms.
int axisOfAtoms(S_CMWD* w, int slot) {
  S_VADBAY* a = vector3(w);
  if (!a) return axisWrong();
  double s[3] = {0, 0, 0};
  S_AT* prev = nullptr;
  for (S_AT* at = fnNextAtom(nullptr, slot); at; at = fnNextAtom(at, slot)) {
    if (prev) {
      const double d = fuatdi(prev, at);
      // Coinciding atoms have no direction and are skipped, which also avoids a division by zero.
      if (d > 0) s[0] += (at->x - prev->x) / d, s[1] += (at->y - prev->y) / d, s[2] += (at->z - prev->z) / d;
    }
    prev = at;
  }
  const double n = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
  // Fewer than two atoms, or steps that cancel exactly, give a zero vector.
  for (int k = 0; k < 3; k++) a->pt[k] = n > 0 ? s[k] / n : 0;
  return 1;
}

// The 2 x 2 minor of rows r, r+1 and columns c+1, c+2 (cyclic) of w.
double minor2(const double w[3][4], int r, int c) {
  const int r1 = r, r2 = (r + 1) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
  return w[r1][c1] * w[r2][c2] - w[r1][c2] * w[r2][c1];
}

int axisOfTransformation(S_CMWD* w, const S_VADBAY* v) {
  if (v->size != 12) {
    // A multiple of 12, such as 24, gets a message naming the number of transformations before the
    // general one.
    if (v->size > 0 && v->size % 12 == 0)
      wrer("[1414]  Axis(R12): %d R_12transformation vectors provided instead of only ONE.", v->size / 12);
    return wrer("[1415] Axis(R12): Wrong dimension of the transformation vector.\n Axis(R_12) returns R3-axis. See "
                "also Trans and Rot");
  }
  setSettingReal("r_2out", 0);
  setSettingReal("r_out", 0);
  double m[3][3], t[3];
  float f[3][3];
  for (int i = 0; i < 3; i++) {
    // The twelve numbers are three rows of four: three rotation elements, then the shift. The
    // shift is therefore at positions 3, 7 and 11. The float copy serves only the determinant
    // check.
    for (int k = 0; k < 3; k++) m[i][k] = v->pt[4 * i + k], f[i][k] = static_cast<float>(m[i][k]);
    t[i] = v->pt[4 * i + 3];
  }
  const float det = f[0][0] * (f[1][1] * f[2][2] - f[1][2] * f[2][1]) -
                    f[0][1] * (f[1][0] * f[2][2] - f[1][2] * f[2][0]) +
                    f[0][2] * (f[1][0] * f[2][1] - f[1][1] * f[2][0]);
  if (std::fabs(det - 1) > 0.001f && settingOn("l_warn"))
    wrwarn(" Warning> [158] rotaion(?) matrix determinant is %f\n", static_cast<double>(det));
  S_VADBAY* a = vector3(w);
  S_VADBAY* p = a ? zeroPoint() : nullptr;
  if (!p) return axisWrong();
  const bool info = settingOn("l_info");
  const double c = (m[0][0] + m[1][1] + m[2][2]) / 2 - 0.5;
  // Below about 0.08 degrees the axis of the rotation is poorly determined, so the motion is
  // treated as a shift. The axis is then its direction, r_2out its length, and r_out stays 0; a
  // zero shift gives the z axis.
  if (c >= 0.999999) {
    const double n = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    for (int k = 0; k < 3; k++) a->pt[k] = n > 0 ? t[k] / n : (k == 2 ? 1 : 0);
    setSettingReal("r_2out", n);
    if (info) wrou(" Info> r_2out=shift=%f A, r_out=angle=%f deg [pure translation]\n", n, 0.0);
    return 1;
  }
  double* ax = a->pt;
  rotationAxis(m, ax);
  // rotationAxis hands over the angle only through r_out, so it is read back here.
  double angle = settingReal("r_out", 0);
  // W = K (M - I | t), K the cross-product matrix of the axis: its rows
  // vanish along the axis, so W p = -K t fixes p up to a shift along it.
  const double k[3][3] = {{0, ax[2], -ax[1]}, {-ax[2], 0, ax[0]}, {ax[1], -ax[0], 0}};
  double mi[3][4];
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) mi[i][j] = m[i][j] - (i == j ? 1 : 0);
    mi[i][3] = t[i];
  }
  double wm[3][4];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) wm[i][j] = k[i][0] * mi[0][j] + k[i][1] * mi[1][j] + k[i][2] * mi[2][j];
  if (settingOn("l_bug"))
    for (int i = 0; i < 3; i++) wrou(" solveIt> %9.6f %9.6f %9.6f %9.6f\n", wm[i][0], wm[i][1], wm[i][2], wm[i][3]);
  if (wm[0][3] == 0 && wm[1][3] == 0 && wm[2][3] == 0) {
    if (info) wrou(" Info> r_2out=shift=%f A, r_out=angle=%f deg [pure rotation]\n", 0.0, angle);
    return 1;
  }
  // The matrix part of W has rank 2, so one unknown is free and two equations suffice. The largest
  // of the nine minors is taken as the pivot because a small divisor would magnify rounding
  // errors.
  double pivot = 0;
  int pr = 0, pc = 0;
  for (int c0 = 0; c0 < 3; c0++)
    for (int r0 = 0; r0 < 3; r0++) {
      const double d = minor2(wm, r0, c0);
      if (std::fabs(d) > std::fabs(pivot)) pivot = d, pr = r0, pc = c0;
    }
  if (pivot == 0) return wrer("[1416] vek-absurd in Axis()");
  const int r1 = pr, r2 = (pr + 1) % 3, c1 = (pc + 1) % 3, c2 = (pc + 2) % 3;
  const double b1 = -wm[r1][3], b2 = -wm[r2][3];
  double q[3] = {0, 0, 0};
  // Cramer's rule for the two unknowns, with q[pc] left at 0. For a quarter turn about z with
  // shift (1, 0, 5), the pivot is 2, b1 is 0 and b2 is 1, so q becomes (0.5, 0.5, 0).
  q[c1] = (b1 * wm[r2][c2] - wm[r1][c2] * b2) / pivot;
  q[c2] = (wm[r1][c1] * b2 - b1 * wm[r2][c1]) / pivot;
  const double along = q[0] * ax[0] + q[1] * ax[1] + q[2] * ax[2];
  // Taking off the part along the axis leaves the axis point nearest the origin, whichever unknown
  // was set to 0.
  for (int i = 0; i < 3; i++) q[i] -= along * ax[i], p->pt[i] = q[i];
  double rise = 0;
  for (int i = 0; i < 3; i++) {
    // Moving a point of the axis shifts it along the axis alone, and that shift is the rise. In
    // the example above, (0.5, 0.5, 0) moves to (0.5, 0.5, 5), a rise of 5.
    const double moved = m[i][0] * q[0] + m[i][1] * q[1] + m[i][2] * q[2] + t[i];
    rise += ax[i] * (moved - q[i]);
  }
  // The rise is reported as positive. Turning the axis round changes the sign of both rise and
  // angle and describes the same motion: a rise of -5 with 90 degrees becomes 5 with -90.
  if (rise < 0) {
    rise = -rise;
    angle = -angle;
    for (int i = 0; i < 3; i++) ax[i] = -ax[i];
  }
  setSettingReal("r_out", angle);
  setSettingReal("r_2out", rise);
  if (info)
    wrou(" Info> Helix Rise=%.2f (in r_2out), Helix Twist=%.2f (in r_out), Middle Point in R_out\n", rise, angle);
  return 1;
}

// ---- Trans

int translation(S_CMWD* w, const S_VADBAY* v) {
  if (v->size != 12) {
    if (v->size > 0 && v->size % 12 == 0)
      wrer("[1683] %d R_12transformation vectors provided instead of only ONE.", v->size / 12);
    wrer("[1684] Wrong dimension of the transformation vector.\n Trans(R_12) returns the translation vector. See also "
         "Rot and Axis)");
    return transWrong();
  }
  S_VADBAY* r = vector3(w);
  if (!r) return transWrong();
  for (int k = 0; k < 3; k++) r->pt[k] = v->pt[4 * k + 3];
  return 1;
}

int protein(S_CMWD* w, const S_VASE* s) {
  // Room for one residue per full codon: 10 nucleotides give 3, and the odd one is dropped. The
  // length is then taken from the text actually written.
  S_VASE* r = mkbfse(s->length / 3);
  if (!r || !DnaTranslate2(s, r->se, 0, nullptr)) return transWrong();
  r->length = static_cast<int>(std::strlen(r->se));
  w->value = r;
  return 1;
}

// The text in the triplet code: 32 punctuation marks and digits, then the
// 32 characters from the underscore on, each as three of ACGT.
std::string tripletCode(const char* text) {
  // A character becomes a number from 0 to 63, written as three base-4 digits. For 'a', 97 - 63 =
  // 34, which is 2, 0, 2 and so GAG. Characters outside the two ranges, upper-case letters and
  // spaces among them, pass through unchanged.
  std::string out;
  for (const char* p = text ? text : ""; *p; p++) {
    const int ch = static_cast<unsigned char>(*p);
    int u = -1;
    if (ch >= 33 && ch <= 64) u = ch - 33;
    else if (ch >= 95 && ch <= 126) u = ch - 63;
    if (u < 0) {
      out += *p;
      continue;
    }
    out += "ACGT"[(u / 16) % 4];
    out += "ACGT"[(u / 4) % 4];
    out += "ACGT"[u % 4];
  }
  return out;
}

int tripletStrings(S_CMWD* w, const S_VASTAY* s) {
  const int n = s->pt ? s->size : 0;
  S_VASTAY* r = mkbfstay(n);
  if (!r) return transWrong();
  for (int i = 0; i < n; i++) {
    const std::string t = tripletCode(s->pt[i]);
    // The string t ends with each turn of the loop, so the result array needs a copy of its own.
    r->pt[i] = scratchCopy(t.c_str(), t.size());
    if (!r->pt[i]) return transWrong();
  }
  w->value = r;
  return 1;
}

int morse(S_CMWD* w, const char* text, const char* type) {
  std::string t = type ? type : "";
  // The type name is compared without regard to case.
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (t != "morse" && t != "beepmorse") return wrer("unrecognized code type. %s", kTransSyntax);
  const KivString code = KivString(text ? text : "").morseCode();
  // Both types return the code; beepmorse also sounds it.
  if (t == "beepmorse") beepMorse(code);
  return fnStringResult(w, code.c_str());
}

int html(S_CMWD* w, const char* text, const S_CMWD* k1, const S_CMWD* k2) {
  if (k1->code != cm_html || (k2->code != cm_undisplay && k2->code != cm_display)) return transWrong();
  std::string t = text ? text : "";
  // The swap works in place on the local copy t, so the argument's own text is not changed.
  if (k2->code == cm_undisplay) html_scramble(&t[0]);
  else html_unscramble(&t[0]);
  return fnStringResult(w, t.c_str());
}

int readingFrames(S_CMWD* w, const S_VASE* s, const S_CMWD* k, const S_CMWD* rest) {
  if (k->code != cm_frame && k->code != cm_all) return transWrong();
  int length = 50;
  const char* starts = nullptr;
  // The optional arguments are told apart by type, so they may come in either order; any other
  // type is an error.
  for (const S_CMWD* x = rest; x; x = x->next) {
    if (x->type == WD_INTCONST) length = static_cast<int>(x->code);
    else if (x->type == WD_STRCONST && x->value) starts = static_cast<const S_VAST*>(x->value)->vu;
    else return transWrong();
  }
  // The sign of length carries the choice between frame and all, so all with 30 passes -30. A
  // length of 0 could carry no sign and is refused.
  if (k->code == cm_all) length = -std::abs(length);
  if (length == 0) return transWrong();
  S_VATB* table = nullptr;
  if (!DnaTranslate2(s, &table, length, starts) || !table) return transWrong();
  w->type = WD_TABLECONST;
  w->value = table;
  w->code = 0;
  return 1;
}

int masked(S_CMWD* w, const S_VASE* a, const S_VASE* b, const char* text) {
  if (a->length != b->length) return transWrong();
  S_VASE* r = mkbfse(a->length);
  if (!r) return transWrong();
  const char mark = text ? text[0] : 0;
  // Position by position, a residue of a is replaced by N where b holds the mark. With ACGTA,
  // 00100 and the mark 1 the result is ACNTA. The lengths must agree because one index serves both
  // sequences.
  for (int i = 0; i < a->length; i++) r->se[i] = b->se[i] == mark ? 'N' : a->se[i];
  r->se[a->length] = 0;
  r->length = a->length;
  w->value = r;
  return 1;
}

}  // namespace faxis

int f_aXIS(S_CMWD* w) {
  using namespace faxis;
  S_VAMT* m = nullptr;
  S_VASLAT* a = nullptr;
  S_VADBAY* v = nullptr;
  if (gefuar(0, "D(M)", &m)) return axisOfMatrix(w, m);
  if (gefuar(0, "D(a)", &a)) return axisOfAtoms(w, fnSlotOf(a));
  if (gefuar(0, "D(D)", &v)) return axisOfTransformation(w, v);
  return axisWrong();
}

int f_tRANS(S_CMWD* w) {
  using namespace faxis;
  S_VADBAY* v = nullptr;
  S_VASE *s = nullptr, *s2 = nullptr;
  const char *t = nullptr, *t2 = nullptr;
  S_VASTAY* strings = nullptr;
  S_CMWD *k = nullptr, *k2 = nullptr, *rest = nullptr;
  // The kind of the first argument separates most forms; string calls are told apart by what
  // follows the text.
  if (gefuar(0, "D(D)", &v)) return translation(w, v);
  if (gefuar(0, "C(C)", &s)) return protein(w, s);
  if (gefuar(0, "s(s)", &t)) return fnStringResult(w, tripletCode(t).c_str());
  if (gefuar(0, "s(ss)", &t, &t2)) return morse(w, t, t2);
  if (gefuar(0, "s(scc)", &t, &k, &k2)) return html(w, t, k, k2);
  if (gefuar(0, "S(S)", &strings)) return tripletStrings(w, strings);
  if (gefuar(0, "T(Cc..)", &s, &k, &rest)) return readingFrames(w, s, k, rest);
  if (gefuar(0, "C(CCs)", &s, &s2, &t)) return masked(w, s, s2, t);
  return transWrong();
}
