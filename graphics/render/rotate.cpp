// View and connected-object steps of the mouse actions and their drag
// loops. The view is the GL modelview M and projection P of the current
// context, read with glGetDoublev and written back.
#include "graphics/render/rotate.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <unistd.h>

#include "chem/shell/autoobjects.h"  // updateAutoObjects
#include "chem/shell/ligand.h"  // isLigandConnected
#include "chem/shell/ligandundo.h"  // undoLigandPush
#include "engine/forcefield/surface/superpose.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/rigidmove.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "graphics/render/cursors.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/connect.h"
#include "graphics/render/graphics_services.h"
#include "graphics/render/mousebind.h"

// LastSuperMatrix lives with the undo ring that saves it (engine/shell/interp/undo.cpp).

namespace {

// Either pointer may be null to skip that matrix. Both come back in GL's column order, so element
// (row r, column c) is at index 4 * c + r.
void getMatrices(double M[16], double P[16]) {
  if (M) glGetDoublev(GL_MODELVIEW_MATRIX, M);
  if (P) glGetDoublev(GL_PROJECTION_MATRIX, P);
}

// The caller's matrix mode is saved and put back, so a step taken while another matrix stack is
// selected does not redirect later GL calls.
void loadModelview(const double M[16]) {
  GLint mode;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(M);
  glMatrixMode(static_cast<GLenum>(mode));
}

void loadProjection(const double P[16]) {
  GLint mode;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(P);
  glMatrixMode(static_cast<GLenum>(mode));
}

// A polled pointer that has not moved: a moment for the X server and the
// other processes before the next query.
void rotIdle() { usleep(2000); }

// The four values of GRAPHICS.clippingPlane (normal and offset), or null.
double* clippingPlane() {
  // Anything but a real array of at least four values counts as no plane. vkZoomX changes the
  // offset through the returned pointer.
  int type = 0;
  auto* a = static_cast<S_VADBAY*>(fnimnaValue("GRAPHICS.clippingPlane", &type));
  return type == WD_RARRAY && a && a->size >= 4 && a->pt ? a->pt : nullptr;
}

void rotRedraw() { vkRedraw(settingOn("l_easyRotate") ? 0 : 1); }

// Steps move the connected objects in connected mode unless the binding's
// complement flag asks for the view.
bool connectedStep(int complement) { return vxConnect && !complement; }

GF_WINDOW* rotWindow() { return sh && sh->ext ? sh->ext->currentWindow : nullptr; }

// M <- R M for a 3 x 3 rotation R (row by row), all four columns.
void rotateModelview(double M[16], const double R[9]) {
  // v holds the old column because each new row needs all three old values. The fourth column
  // turns too, so the pivot is the eye-space origin and not a point of the model.
  for (int c = 0; c < 4; c++) {
    const double v[3] = {M[4 * c], M[4 * c + 1], M[4 * c + 2]};
    for (int r = 0; r < 3; r++) M[4 * c + r] = R[3 * r] * v[0] + R[3 * r + 1] * v[1] + R[3 * r + 2] * v[2];
  }
}

// Row-by-row product C = A B. C is written while A and B are still being read, so it must not
// share storage with either.
void mul3(const double A[9], const double B[9], double C[9]) {
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++)
      C[3 * r + c] = A[3 * r] * B[c] + A[3 * r + 1] * B[3 + c] + A[3 * r + 2] * B[6 + c];
}

// Rx(a) Ry(-b).
void rotationXY(double a, double b, double R[9]) {
  // Both factors are row by row. With a = 0 and b = pi/2, cb is 0 and sb is -1, so the x axis goes
  // to +z.
  const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(-b), sb = std::sin(-b);
  const double Rx[9] = {1, 0, 0, 0, ca, -sa, 0, sa, ca};
  const double Ry[9] = {cb, 0, sb, 0, 1, 0, -sb, 0, cb};
  mul3(Rx, Ry, R);
}

// The model-space transform that turns by the eye-space rotation R about
// the graphics centre (column-major 4 x 4), built from the view rotation.
void rotationAboutCentre(const double R[9], double T[16]) {
  double M[16];
  getMatrices(M, nullptr);
  // V: the view's 3 x 3 part, row by row; its inverse by cofactors.
  const double V[9] = {M[0], M[4], M[8], M[1], M[5], M[9], M[2], M[6], M[10]};
  // The result is Q = inverse(V) R V: into eye space, the turn, and back. A uniform scale in V
  // cancels out.
  const double det = V[0] * (V[4] * V[8] - V[5] * V[7]) - V[1] * (V[3] * V[8] - V[5] * V[6]) +
                     V[2] * (V[3] * V[7] - V[4] * V[6]);
  // W stays the identity when the determinant is zero, so nothing is divided by it.
  double W[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (det != 0) {
    W[0] = (V[4] * V[8] - V[5] * V[7]) / det;
    W[1] = (V[2] * V[7] - V[1] * V[8]) / det;
    W[2] = (V[1] * V[5] - V[2] * V[4]) / det;
    W[3] = (V[5] * V[6] - V[3] * V[8]) / det;
    W[4] = (V[0] * V[8] - V[2] * V[6]) / det;
    W[5] = (V[2] * V[3] - V[0] * V[5]) / det;
    W[6] = (V[3] * V[7] - V[4] * V[6]) / det;
    W[7] = (V[1] * V[6] - V[0] * V[7]) / det;
    W[8] = (V[0] * V[4] - V[1] * V[3]) / det;
  }
  double RV[9], Q[9];
  mul3(R, V, RV);
  mul3(W, RV, Q);
  const float* c = sh->ext->centre;
  for (int col = 0; col < 3; col++)
    for (int r = 0; r < 3; r++) T[4 * col + r] = Q[3 * r + col];
  // The translation is c - Q c, which maps the graphics centre onto itself.
  for (int r = 0; r < 3; r++)
    T[12 + r] = c[r] - (Q[3 * r] * c[0] + Q[3 * r + 1] * c[1] + Q[3 * r + 2] * c[2]);
  T[3] = T[7] = T[11] = 0;
  T[15] = 1;
}

void rotateConnected(const double R[9]) {
  double T[16], rows[16];
  rotationAboutCentre(R, T);
  // The connected move reads its motion row by row with the translation
  // in the fourth column: the transpose of GL's column order.
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) rows[4 * r + c] = T[4 * c + r];
  atRotateConnected(rows, 0);
  // The lists are rebuilt because the move changes the objects and not the view matrix.
  compileLists(0xf7fff, 0);
}

// Moves the connected objects by the eye-space displacement (dx, dy, dz):
// the connected move applies its matrix's 3 x 3 block, here the view's
// rotation read back to model space (its transpose over its squared scale).
void translateConnected(double dx, double dy, double dz) {
  double T[16];
  getMatrices(T, nullptr);
  // Squared length of the view's first column, taken as the scale of all three, so the view must
  // scale uniformly. At scale 2, s2 is 4 and an entry of 2 becomes 0.5. Reading GL's column order
  // row by row already gives the transpose.
  const double s2 = T[0] * T[0] + T[1] * T[1] + T[2] * T[2];
  if (s2 == 0) return;
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) T[4 * r + c] /= s2;
  atTranslate(dx, dy, dz, T);
}

// Eye-space screen motion to model space (hx, hy, and the model-space d).
void screenMotion(int dx, int dy, int W, int H, const double M[16], const double P[16], double* hx,
                  double* hy, double d[3]) {
  *hx = 2.0 * dx / (W * P[0]);
  *hy = 2.0 * dy / (H * P[5]);
  d[0] = M[0] * *hx + M[1] * *hy;
  d[1] = M[4] * *hx + M[5] * *hy;
  d[2] = M[8] * *hx + M[9] * *hy;
}

// Common step of the x/y rotations. It turns either the connected objects about the graphics
// centre or the view; correct matters just for the view.
int rotateDxDy(int complement, double a, double b, bool correct) {
  if (a == 0 && b == 0) return 1;
  double R[9];
  rotationXY(a, b, R);
  if (connectedStep(complement)) {
    rotateConnected(R);
  } else {
    double M[16];
    getMatrices(M, nullptr);
    rotateModelview(M, R);
    // Moves the pivot from the eye-space origin to (0, 0, t), by adding p - R p for that point.
    // With t = 2 and a half turn about x, R[8] is -1: the point goes from z = 2 to -2, and the
    // added 4 brings it back to 2. vkZoomX builds up clipShift as it moves a single clipping
    // plane.
    if (correct && !settingOn("GRAPHICS.centerFollowsClipping")) {
      const double t = sh->ext->clipShift;
      M[12] -= R[2] * t;
      M[13] -= R[5] * t;
      M[14] += t - R[8] * t;
    }
    loadModelview(M);
  }
  rotRedraw();
  return 1;
}

}  // namespace

// Pixel length that the drag angles are divided by. Each fallback is positive, down to 1 without a
// window, so callers can divide without a test.
double rotationScale() {
  if (sh && sh->ext && sh->ext->minSide > 0) return sh->ext->minSide;
  GF_WINDOW* w = rotWindow();
  if (!w) return 1;
  const int s = w->width < w->height ? w->width : w->height;
  return s > 0 ? s : 1;
}

int vkRotateDxDy(int complement, double a, double b) { return rotateDxDy(complement, a, b, true); }

// Leaves out the clipShift correction, so the view turns about the eye-space origin.
int vkRotateXYMouse(int complement, double a, double b) {
  return rotateDxDy(complement, a, b, false);
}

int vkRotateXY(int* x, int* y, int* px, int* py, int complement) {
  const double s = rotationScale();
  // A drag across the whole scale length turns by 5 radians: 100 pixels at a scale of 500 give 1
  // radian. The y difference is taken as old minus new because window y grows downward.
  const double a = 5.0 * (*py - *y) / s, b = 5.0 * (*x - *px) / s;
  *px = *x;
  *py = *y;
  return vkRotateDxDy(complement, a, b);
}

int vkCtlRotateXY(int* x, int* y, int* px, int* py, int height, int width, int complement) {
  const double s = rotationScale();
  // The angle depends on the distance from the window centre, not on the last movement, so
  // repeated calls with a resting pointer keep turning. At height 600, y = 100 and scale 600, a is
  // 0.5 * 200 / 600, about 0.17 radian.
  const double a = 0.5 * (height / 2 - *y) / s, b = 0.5 * (*x - width / 2) / s;
  *px = *x;
  *py = *y;
  return rotateDxDy(complement, a, b, false);
}

int vkRotateZMouse(int complement, double angle) {
  if (angle == 0) return 1;
  // The sign is reversed, so a positive angle turns clockwise in eye space with x right and y up.
  // No clipShift correction is needed, as a turn about z leaves (0, 0, t) in place.
  const double c = std::cos(-angle), s = std::sin(-angle);
  const double R[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
  if (connectedStep(complement)) {
    rotateConnected(R);
  } else {
    double M[16];
    getMatrices(M, nullptr);
    rotateModelview(M, R);
    loadModelview(M);
  }
  rotRedraw();
  return 1;
}

int vkPaneXY(int* x, int* y, int* px, int* py, int height, int width, int complement) {
  const int dx = *x - *px, dy = *py - *y;
  *px = *x;
  *py = *y;
  if (dx == 0 && dy == 0) return 1;
  double M[16], P[16], hx, hy, d[3];
  getMatrices(M, P);
  // The full width spans 2 clip units, so with width 800, P[0] = 0.1 and dx = 40, hx is 80 / 80 =
  // 1 eye-space unit.
  screenMotion(dx, dy, width, height, M, P, &hx, &hy, d);
  if (connectedStep(complement)) {
    translateConnected(hx, hy, 0);
    // The graphics centre travels with the objects, since later connected rotations pivot on it.
    float* c = sh->ext->centre;
    for (int k = 0; k < 3; k++) c[k] = static_cast<float>(c[k] + d[k]);
    compileLists(0xf7fff, 0);
  } else {
    // Applies the translation after the view, in eye space. For a view whose bottom row is 0 0 0 1
    // this changes just M[12] and M[13].
    for (int col = 0; col < 4; col++) {
      M[4 * col] += hx * M[4 * col + 3];
      M[4 * col + 1] += hy * M[4 * col + 3];
    }
    loadModelview(M);
  }
  rotRedraw();
  return 1;
}

int vkDragZ(int* y, int* py, int height, int complement) {
  const int dy = *py - *y;
  *py = *y;
  if (dy == 0) return 1;
  double M[16], P[16];
  getMatrices(M, P);
  // Depth uses the vertical scale P[5], so a pixel of drag moves as far in depth as vkPaneXY moves
  // it vertically.
  const double c = 2.0 * dy / (height * P[5]);
  if (connectedStep(complement)) {
    translateConnected(0, 0, c);
    compileLists(0xf7fff, 0);
  } else {
    for (int col = 0; col < 4; col++) M[4 * col + 2] += c * M[4 * col + 3];
    loadModelview(M);
  }
  rotRedraw();
  return 1;
}

// Turns a vertical pointer step into one of four changes. No flag scales the picture, both flags
// shift the scene in depth between the clipping planes, planeA with a user plane moves that
// plane's offset, and otherwise one clipping plane moves while the other stays. Fog is reset
// afterwards in each case.
int vkZoomX(int* y, int* py, int planeA, int planeB) {
  const int d = *y - *py;
  *py = *y;
  if (d == 0) return 1;
  const double c = 0.01 * d;
  double M[16], P[16];
  getMatrices(M, P);
  // Kept from before the scaling below, because the shifts are worked out from the old depth
  // scale.
  const double p10 = P[10];
  if (!planeA && !planeB) {
    // The two forms are reciprocal, so opposite steps cancel: d = 10 gives 1 / 1.1 and d = -10
    // gives 1.1. The factor stays positive for any d.
    const double f = d > 0 ? 1 / (1 + c) : 1 - c;
    for (int r = 0; r < 4; r++) {
      P[r] *= f;
      P[4 + r] *= f;
    }
    loadProjection(P);
  } else if (planeA && planeB) {
    // Shifts clip depth by c and leaves P alone, so the distance between the planes does not
    // change.
    if (p10 != 0) M[14] += c / p10;
    loadModelview(M);
  } else if (planeA && sh->ext->userPlane) {
    if (double* plane = clippingPlane()) plane[3] += 5 * c;
  } else {
    // Scaling depth moves both planes, and the shift of M[14] below puts one back. Take P[10] = 1,
    // P[14] = 0, planeB and d = 20: half is 0.1, z is 1.1 and the shift is 0.1 / 1.1 = 0.091. The
    // plane at -1 maps to (-1 + 0.091) * 1.1 = -1 and stays, while the one at 1 moves to 0.818.
    const double half = c / 2;
    const double z = planeB ? 1 + half : 1 - half;
    for (int r = 0; r < 4; r++) P[8 + r] *= z;
    loadProjection(P);
    // A static clipping plane keeps its place in the model as the rear
    // plane moves.
    double* plane = clippingPlane();
    // The offset changes by the rear plane's own travel: with P[10] = 1 and z = 1.1 it is 2 * (1 /
    // 1.1 - 1) = -0.182, the step from 1 to 0.818. A zero normal is no plane and is left alone.
    if (planeB && plane && settingOn("GRAPHICS.clipStatic") &&
        (plane[0] != 0 || plane[1] != 0 || plane[2] != 0) && p10 != 0 && z != 0)
      plane[3] += 2 / p10 * (1 / z - 1);
    if (p10 != 0 && z != 0) {
      M[14] += half / (z * p10);
      // The same shift is summed here so that rotateDxDy can keep its pivot at the shifted depth.
      sh->ext->clipShift += half / (z * p10);
      loadModelview(M);
    }
  }
  // P is read again because the fog distance follows the depth scale just loaded. With fogStart
  // 0.3 and P[10] = 0.1, start is 1.4 / 0.1 = 14.
  getMatrices(nullptr, P);
  if (P[10] != 0) {
    const double fogStart = settingReal("fogStart", 0.3);
    const double start = (2 - 2 * std::fabs(fogStart)) / P[10];
    glFogf(GL_FOG_END, 0);
    glFogf(GL_FOG_START, static_cast<float>(start));
    if (settingOn("l_bug")) wrou("new fog_end %f, fog_start %f\n", 0.0, start);
  }
  rotRedraw();
  return 1;
}

// A fixed step of d = 5 through local variables, as vkZoomX writes to py. With both flags zero the
// projection's x and y are scaled by 1 / 1.05.
int vkZoomIn(int planeA, int planeB) {
  int y = 5, py = 0;
  return vkZoomX(&y, &py, planeA, planeB);
}

// With both flags zero the factor is 1.05, which exactly undoes one vkZoomIn step.
int vkZoomOut(int planeA, int planeB) {
  int y = -5, py = 0;
  return vkZoomX(&y, &py, planeA, planeB);
}

// Drags one model-space point with the pointer and leaves the view alone. point must be three
// doubles when isDouble is set, otherwise three floats. With recompile zero, rebuilding the lists
// and redrawing are left to the caller.
int genDrag(void* point, int isDouble, int* x, int* y, int* px, int* py, int recompile) {
  GF_WINDOW* w = rotWindow();
  const int dx = *x - *px, dy = *py - *y;
  *px = *x;
  *py = *y;
  if (!w || (dx == 0 && dy == 0)) return 1;
  double M[16], P[16], hx, hy, d[3];
  getMatrices(M, P);
  screenMotion(dx, dy, w->width, w->height, M, P, &hx, &hy, d);
  if (isDouble) {
    auto* p = static_cast<double*>(point);
    for (int k = 0; k < 3; k++) p[k] += d[k];
  } else {
    auto* p = static_cast<float*>(point);
    for (int k = 0; k < 3; k++) p[k] = static_cast<float>(p[k] + d[k]);
  }
  if (recompile) {
    compileLists(0xf7fff, 0);
    rotRedraw();
  }
  return 1;
}

// Turns the view even in connected mode, with R given row by row. It needs active graphics and
// otherwise ends with the error message.
int vkRotateView(const float R[3][3]) {
  if (!sh || !sh->graphicsActive) return wrer("[608] display something first");
  const double r[9] = {R[0][0], R[0][1], R[0][2], R[1][0], R[1][1], R[1][2], R[2][0], R[2][1], R[2][2]};
  double M[16];
  getMatrices(M, nullptr);
  rotateModelview(M, r);
  loadModelview(M);
  vkRedraw(1);
  return 1;
}

// ---- connected drags ----

void connectedDragStart() {
  if (!vxConnect) return;
  double* p = connectRefPoints();
  // Sets the reference points to (1,0,0), (0,1,0) and (0,0,1), the same triple that
  // connectedDragEnd holds fixed, so this must run before the first step of a drag.
  for (int i = 0; i < 9; i++) p[i] = i % 4 == 0 ? 1 : 0;
  if (isLigandConnected()) undoLigandPush();
}

void connectedDragEnd() {
  if (!vxConnect) return;
  static double fixed[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double* moved = connectRefPoints();
  double* first[3] = {moved, moved + 3, moved + 6};
  double* second[3] = {fixed, fixed + 3, fixed + 6};
  double rm[16], deviation = 0;
  // Fits the reference points against their starting places to get the whole drag as one matrix.
  // LastSuperMatrix must be filled before Undo, which saves it.
  if (superd(first, second, nullptr, 3, rm, &deviation)) {
    for (int i = 0; i < 16; i++) LastSuperMatrix[i] = rm[i];
    Undo(cm_connect, 1);
  }
  updateAutoObjects();
}

// ---- drag loops ----

int doRotateXY(int code, int complement, int x, int y, int px, int py) {
  if (code != 0) gfDefineCursor(0);
  connectedDragStart();
  bool moved = false;
  for (;;) {
    int cx = x, cy = y, comp = complement;
    // The loop lasts as long as the poll returns the code that started it. comp is passed by
    // address at each poll, so the choice between view and objects can change during a drag.
    if (vkQueryPointer(&cx, &cy, &comp) != code) break;
    if (cx == px && cy == py) {
      rotIdle();
      continue;
    }
    moved = true;
    vkRotateXY(&cx, &cy, &px, &py, comp);
  }
  if (code != 0) gfDefineCursor(code);
  connectedDragEnd();
  // Reached without a single step, the gesture was a click and not a drag; for these codes the
  // mask is then restored.
  if (!moved && (code == 13 || code == 17 || code == 19)) maskRestore();
  return settingOn("l_easyRotate");
}

int doZRot(int code, int complement, int x, int y, int px, int py) {
  if (code != 6) gfDefineCursor(6);
  connectedDragStart();
  GF_WINDOW* w = rotWindow();
  // Read once before the loop, with 1 as fallback to keep the division below valid. At height 600,
  // 300 pixels sideways turn by 1 radian; vertical motion is ignored.
  const int height = w && w->height > 0 ? w->height : 1;
  (void)y;
  (void)py;
  for (;;) {
    int cx = x, cy = y, comp = complement;
    if (vkQueryPointer(&cx, &cy, &comp) != code) break;
    if (cx == px) {
      rotIdle();
      continue;
    }
    vkRotateZMouse(comp, 2.0 * (cx - px) / height);
    px = cx;
  }
  connectedDragEnd();
  if (code != 6) gfDefineCursor(code);
  return 0;
}

int doZoom(int code, int cursor, int complement, int x, int y, int px, int py) {
  (void)cursor;
  int shown = -1;
  for (;;) {
    int cx = x, cy = y, comp = complement;
    if (vkQueryPointer(&cx, &cy, &comp) != code) break;
    if (cy == py) {
      rotIdle();
      continue;
    }
    const int want = cy < py ? 7 : 27;
    // The cursor is redefined just when the direction changes; shown starts at -1 so that the
    // first movement sets it.
    if (want != shown) gfDefineCursor(shown = want);
    vkZoomX(&cy, &py, 0, 0);
    px = cx;
  }
  (void)px;
  gfDefineCursor(code);
  return 0;
}

int doClippingPlane(int code, int plane, int complement, int x, int y, int px, int py) {
  gfDefineCursor(plane);
  for (;;) {
    int cx = x, cy = y, comp = complement;
    if (vkQueryPointer(&cx, &cy, &comp) != code) break;
    if (cy == py) {
      rotIdle();
      continue;
    }
    // Plane 8 gives flags 0 and 1 and moves the rear plane, plane 9 gives 1 and 0, and any other
    // value sets both. vkZoomX updates py itself, so the next step starts from here.
    vkZoomX(&cy, &py, plane != 8, plane != 9);
    px = cx;
  }
  (void)px;
  gfDefineCursor(code);
  return settingOn("l_easyRotate");
}
