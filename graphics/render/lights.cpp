// Lights, fog, the frame-variant switches and the matrix operations that
// place the scene.
#include "graphics/render/lights.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/glwindow.h"
#include "graphics/render/redraw.h"

// Holds the light vectors and frame switches shared by the process and turns them into GL state.
// vkSetLight edits gfLights from a level or from the settings, then loads the GL lights from it.
// The functions that place the scene keep no matrices of their own: they read the modelview or
// projection from GL, change it and load it back, so a context must be current and the order of
// calls matters. mkgfct can load a fresh projection, from which the fog distances are derived, and
// vkPerspective adds its term to whatever projection is loaded.
GF_LIGHTS gfLights = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {-1, -2, 2, 0}};
int vxFog = 0, vxShadows = 0, vxHighQuality = 0, vxPerspect = 0;
double vxPerspectFactor = 0.25;

namespace {

const float kBlack[4] = {0, 0, 0, 1};
const float kWhite[4] = {1, 1, 1, 1};
const float kGlow[4] = {0, 0, 0, 1};
// With w = 0 GL treats this as a direction, not a point: the light comes from the viewer's side
// along the eye z axis.
const float kViewer[4] = {0, 0, 2, 0};
int savedAntialias = 0;

void setRgb(float* v, double c) { v[0] = v[1] = v[2] = static_cast<float>(c); }

// Elements from..from+2 of GRAPHICS.light into v (alpha unchanged).
void lightElements(float* v, int from) {
  for (int i = 0; i < 3; i++) v[i] = static_cast<float>(gfRealElement("GRAPHICS.light", from + i, v[i]));
}

void redrawScene() { vkRenderScene(1, 0, vxSceneAntialias); }

}  // namespace

// ---- lights ----

int vkSetLight(const char* name, double value) {
  if (value > 100) return 1;
  GF_LIGHTS& l = gfLights;
  if (value < 0) {
    double s = gfRealElement("GRAPHICS.light", 0, 1);
    // Shininess in GL ranges from 0 to 128; the square spreads a setting of 0 to 1 over it, so 0.5
    // gives 32.
    glMaterialf(GL_FRONT, GL_SHININESS, static_cast<float>(128 * s * s));
    lightElements(l.ambient, 1);
    lightElements(l.diffuse, 4);
    lightElements(l.specular, 7);
    lightElements(l.emission, 10);
    for (int i = 0; i < 3; i++)
      l.position[i] = static_cast<float>(gfRealElement("GRAPHICS.lightPosition", i, l.position[i]));
    l.position[3] = 0;
    // The shift is written into gfLights itself and lasts until a later call reloads the vectors.
    // Ambient 0.2, diffuse 0.7 and specular 0.1 become 0.6, 0.3 and 0.
    if (value == -2) {
      for (int i = 0; i < 3; i++) {
        l.ambient[i] = std::fmin(l.ambient[i] + 0.4f, 1.0f);
        l.diffuse[i] = std::fmax(l.diffuse[i] - 0.4f, 0.0f);
        l.specular[i] = std::fmax(l.specular[i] - 0.2f, 0.0f);
      }
    }
  } else {
    // A value of exactly 1 is full level, not one percent, while 50 gives 0.5. With a null name, c
    // = 0.5 sets ambient 0.5, diffuse 0.6 * 0.75 = 0.45 and specular 0.4 * 0.75 = 0.3. An unknown
    // name changes no vector, but the lights are still loaded.
    double c = value <= 1 ? value : value / 100;
    if (!name) {
      setRgb(l.ambient, c);
      setRgb(l.diffuse, 0.6 * (1 - 0.5 * c));
      setRgb(l.specular, 0.4 * (1 - 0.5 * c));
    } else if (strcmp(name, "ambient") == 0) {
      setRgb(l.ambient, c);
    } else if (strcmp(name, "diffuse") == 0) {
      setRgb(l.diffuse, c);
    } else if (strcmp(name, "specular") == 0) {
      setRgb(l.specular, c);
    }
  }

  // The calls with -2 and -3 reload just the colours of lights 0 and 1. They leave the matrix
  // stack, the light positions, the emission and lights 2 to 4 as the last full call set them.
  const bool full = value > -2;
  GLint matrixMode = GL_MODELVIEW;
  if (full) {
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kGlow);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // GL transforms a light position by the modelview that is current when it is set. Under the
    // identity the positions stay in eye coordinates and do not turn with the scene.
    glLoadIdentity();
  }
  glLightfv(GL_LIGHT0, GL_AMBIENT, l.ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, l.diffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, l.specular);
  if (full) {
    glLightfv(GL_LIGHT0, GL_POSITION, l.position);
    glMaterialfv(GL_FRONT, GL_EMISSION, l.emission);
  }

  // The dim light of the shadowed colour pass.
  float dim[4] = {0.2f * l.diffuse[0], 0.2f * l.diffuse[1], 0.2f * l.diffuse[2], l.diffuse[3]};
  glLightfv(GL_LIGHT1, GL_AMBIENT, l.ambient);
  glLightfv(GL_LIGHT1, GL_DIFFUSE, dim);
  glLightfv(GL_LIGHT1, GL_SPECULAR, kBlack);
  if (!full) return 1;

  glLightfv(GL_LIGHT1, GL_POSITION, l.position);
  // Transparent objects: the multiplicative pass (light 2) and the
  // additive pass (light 3).
  float t = static_cast<float>(gfRealElement("GRAPHICS.transparency", 0, 0));
  float u = static_cast<float>(gfRealElement("GRAPHICS.transparency", 1, 0));
  float tAmbient[4] = {0.3f * t, 0.3f * t, 0.3f * t, 1};
  float tSpecular[4] = {t, t, t, 1};
  glLightfv(GL_LIGHT2, GL_AMBIENT, tAmbient);
  glLightfv(GL_LIGHT2, GL_DIFFUSE, kBlack);
  glLightfv(GL_LIGHT2, GL_SPECULAR, tSpecular);
  glLightfv(GL_LIGHT2, GL_POSITION, kViewer);
  float a3[4], d3[4], s3[4];
  for (int i = 0; i < 3; i++) {
    a3[i] = u * l.ambient[i];
    d3[i] = u * l.diffuse[i];
    s3[i] = u * l.specular[i];
  }
  a3[3] = l.ambient[3];
  d3[3] = l.diffuse[3];
  s3[3] = l.specular[3];
  glLightfv(GL_LIGHT3, GL_AMBIENT, a3);
  glLightfv(GL_LIGHT3, GL_DIFFUSE, d3);
  glLightfv(GL_LIGHT3, GL_SPECULAR, s3);
  glLightfv(GL_LIGHT3, GL_POSITION, l.position);
  // The accent pass.
  glLightfv(GL_LIGHT4, GL_AMBIENT, kBlack);
  glLightfv(GL_LIGHT4, GL_DIFFUSE, kWhite);
  glLightfv(GL_LIGHT4, GL_SPECULAR, kWhite);
  glLightfv(GL_LIGHT4, GL_POSITION, kViewer);
  // The pop has to come while the mode is still GL_MODELVIEW; after the caller's mode is restored
  // it could act on another stack.
  glPopMatrix();
  glMatrixMode(static_cast<GLenum>(matrixMode));
  glEnable(GL_LIGHT0);
  return 1;
}

// ---- fog and switches ----

void vkFog(int on) {
  // The sign is only the on/off mark, so it is stripped before use: 0.3 is stored as -0.3 when fog
  // goes off and comes back as 0.3.
  double start = std::fabs(settingReal("fogStart", 0.3));
  if (vxFog && !on) {
    glDisable(GL_FOG);
    setSettingReal("fogStart", -start);
    vxFog = 0;
  } else if (!vxFog && on) {
    glEnable(GL_FOG);
    setSettingReal("fogStart", start);
    vxFog = 1;
  }
}

void gfSetFogDistances() {
  double P[16];
  glGetDoublev(GL_PROJECTION_MATRIX, P);
  double start = std::fabs(settingReal("fogStart", 0.3));
  glFogf(GL_FOG_END, 0);
  // Dividing by P[10] ties the distance to the depth scale of the loaded projection: fogStart 0.3
  // with P[10] = 0.1 gives 1.4 / 0.1 = 14. A new depth scale therefore needs a new call.
  glFogf(GL_FOG_START, static_cast<float>((2 - 2 * start) / P[10]));
  if (settingOn("l_bug")) {
    printf("new fog_end %f, fog_start %f\n", (P[14] - 1) / P[10], (P[14] + 1 - 2 * start) / P[10]);
    fflush(stdout);
  }
}

void vkShadows(int on) {
  vxShadows = on != 0;
  redrawScene();
}

void vkSceneAntialias(int on) {
  vxSceneAntialias = on != 0;
  redrawScene();
}

void vkHighQuality(int on) {
  vxHighQuality = on != 0;
  if (vxHighQuality) {
    savedAntialias = vxSceneAntialias;
    if (!vxIntelGraphics) vxSceneAntialias = 1;
    setSettingInteger("GRAPHICS.quality", 20);
  } else {
    vxSceneAntialias = savedAntialias;
    setSettingInteger("GRAPHICS.quality", 5);
  }
  compileLists(0x2000a, 0);
  redrawScene();
}

void vkCompileLists() { compileLists(0xf7fff, 0); }

// ---- projection ----

void gfProjectionScale(double h, int W, int H, double* sx, double* sy) {
  // In each mono branch the shorter side gets the full h and the longer side less, so the scene
  // fits and a unit covers equally many pixels both ways. For 800 x 600 and h = 0.1, sx is 0.075
  // and sy 0.1, and 0.075 * 800 = 0.1 * 600. Side-by-side stereo does the same with L as the
  // width.
  const int L = LeftWindowWidth;
  if (vxSbsStereo && L != 0) {
    if (H > L) {
      *sx = h;
      *sy = L * h / H;
    } else {
      *sx = H * h / L;
      *sy = h;
    }
  } else if (!vxHdwStereo || stereoMode != 0) {
    if (H > W) {
      *sx = h;
      *sy = W * h / H;
    } else {
      *sx = H * h / W;
      *sy = h;
    }
  } else {
    // Up-and-down stereo: each eye gets half the height.
    if (H > W) {
      *sx = h;
      *sy = W * h / (2.0 * H);
    } else {
      *sx = 2.0 * H * h / W;
      *sy = h;
    }
  }
}

void mkgfct(int setProjection, int clipDepth) {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  double M[16];
  glMatrixMode(GL_MODELVIEW);
  glGetDoublev(GL_MODELVIEW_MATRIX, M);
  // Clearing the translation and the bottom row leaves the rotation alone. The glTranslated that
  // follows multiplies on the right, so the centre moves to the origin before the rotation
  // applies.
  M[12] = M[13] = M[14] = 0;
  M[3] = M[7] = M[11] = 0;
  glLoadMatrixd(M);
  glTranslated(-g->centre[0], -g->centre[1], -g->centre[2]);
  if (setProjection) {
    // A scene of no size or a flat one (all z equal) would give an
    // infinite scale: the unit scale, and the scene's scale for the depth.
    double h = g->size > 0 ? 1.0 / g->size : 1.0;
    const double depth = static_cast<double>(g->bbox[5]) - g->bbox[2];
    // For size 20 and z from -5 to 5, h is 0.05 and the depth scale is 0.1 with clipDepth, 0.05
    // without.
    double l = clipDepth && depth > 0 ? 1.0 / depth : h;
    double sx = h, sy = h;
    gfProjectionScale(h, wwWidth(), wwHeight(), &sx, &sy);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScaled(sx, sy, l);
    glMatrixMode(GL_MODELVIEW);
    // This must follow the glScaled above, because the distances are computed from the projection
    // read back from GL.
    gfSetFogDistances();
  }
  g->viewDepthShift = 0;
  vxPerspect = 0;
}

void vkPerspective(int on) {
  on = on != 0;
  // Without this test a second switch-on would add the term twice.
  if (on == vxPerspect) return;
  double P[16];
  glGetDoublev(GL_PROJECTION_MATRIX, P);
  // Adding q times the third row to the fourth makes w depend on depth: with P[10] = 0.1 and q =
  // 0.25, a point at eye z = 4 gets w = 1.1. Switching off subtracts the same product, so
  // vxPerspectFactor must not change while perspective is on.
  double q = on ? vxPerspectFactor : -vxPerspectFactor;
  P[3] += q * P[2];
  P[7] += q * P[6];
  P[11] += q * P[10];
  P[15] += q * P[14];
  GLint mode;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(P);
  glMatrixMode(static_cast<GLenum>(mode));
  vxPerspect = on;
}

void translateView(double dx, double dy) {
  double P[16], M[16];
  glGetDoublev(GL_PROJECTION_MATRIX, P);
  glGetDoublev(GL_MODELVIEW_MATRIX, M);
  // Dividing by the projection's scales turns device units into eye units: dx = 0.1 with P[0] =
  // 0.05 is a move of 2. The loop then multiplies by that translation on the left, so the move
  // follows the screen axes whatever the rotation.
  double b = dx / P[0], c = dy / P[5];
  for (int j = 0; j < 4; j++) {
    M[4 * j] += M[4 * j + 3] * b;
    M[4 * j + 1] += M[4 * j + 3] * c;
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(M);
}

void vkModifyModelViewB(double* m) {
  // The centre travels in the bottom row, so it is copied out before the row is reset. The
  // translation then becomes t - R c, and glMultMatrixd applies the whole step to model
  // coordinates ahead of the existing modelview.
  const double c[3] = {m[3], m[7], m[11]};
  m[3] = m[7] = m[11] = 0;
  m[15] = 1;
  for (int i = 0; i < 3; i++) m[12 + i] -= m[i] * c[0] + m[4 + i] * c[1] + m[8 + i] * c[2];
  glMatrixMode(GL_MODELVIEW);
  glMultMatrixd(m);
}

void setFlatMatrixAt(double x, double y, double z, const double* M) {
  double F[16] = {1, 0, 0, M[3], 0, 1, 0, M[7], 0, 0, -1, M[11], 0, 0, 0, 1};
  // The point goes through M to its eye position, while the axes of F stay fixed, with z reversed.
  // The result is loaded into whichever matrix mode is current; the caller must have selected the
  // modelview.
  for (int i = 0; i < 3; i++) F[12 + i] = M[i] * x + M[4 + i] * y + M[8 + i] * z + M[12 + i];
  glLoadMatrixd(F);
}

void setFlatMatrix(const S_AT_* atom, const double* M) { setFlatMatrixAt(atom->x, atom->y, atom->z, M); }

void updateFlatScreenList(float scale) {
  const int W = wwWidth(), H = wwHeight();
  double a = 0.06 * scale;
  // The window size is baked into the list, so it has to be compiled again after a resize. At 800
  // x 600 and scale 1 the factors are 0.06 and 0.08, which is 48 pixels per unit on both half-axes
  // doubled alike, so shapes stay square.
  glNewList(8, GL_COMPILE);
  glMatrixMode(GL_MODELVIEW);
  if (H < W)
    glScaled(a, a * W / H, 1);
  else
    glScaled(W > 0 ? a * H / W : a, a, 1);
  glEndList();
}

int getView(double* view) {
  if (!sh || !sh->graphicsActive || !sh->ext) return 0;
  glGetDoublev(GL_MODELVIEW_MATRIX, view + GF_VIEW_MODELVIEW);
  glGetDoublev(GL_PROJECTION_MATRIX, view + GF_VIEW_PROJECTION);
  const GF_WINDOW* w = sh->ext->currentWindow;
  view[GF_VIEW_X] = w ? w->x : 0;
  view[GF_VIEW_Y] = w ? w->y : 0;
  view[GF_VIEW_WIDTH] = wwWidth();
  view[GF_VIEW_HEIGHT] = wwHeight();
  view[GF_VIEW_DEPTH] = sh->ext->viewDepthShift;
  return 1;
}

// An empty bitmap draws nothing but still advances the raster position, and unlike glRasterPos it
// keeps a valid position valid even beyond the window edge.
void gl_offsetRightUp(float dx, float dy) { glBitmap(0, 0, 0, 0, dx, dy, nullptr); }

// The 4 x 4 inverse (column order) by Gauss-Jordan with partial pivoting;
// false for a singular matrix.
bool gfInvert4(const double* a, double* out) {
  double m[4][8];
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) {
      m[r][c] = a[c * 4 + r];
      m[r][c + 4] = r == c;
    }
  for (int c = 0; c < 4; c++) {
    int p = c;
    for (int r = c + 1; r < 4; r++)
      if (std::fabs(m[r][c]) > std::fabs(m[p][c])) p = r;
    // The largest entry left in the column is exactly zero, so no pivot exists. A nearly singular
    // matrix still passes. out has not been written at this point, and since a was copied first,
    // both may be the same array.
    if (m[p][c] == 0) return false;
    if (p != c)
      for (int k = 0; k < 8; k++) std::swap(m[p][k], m[c][k]);
    // The pivot is copied because the loop overwrites m[c][c] on the way; f below is copied for
    // the same reason.
    double d = m[c][c];
    for (int k = 0; k < 8; k++) m[c][k] /= d;
    for (int r = 0; r < 4; r++) {
      if (r == c || m[r][c] == 0) continue;
      double f = m[r][c];
      for (int k = 0; k < 8; k++) m[r][k] -= f * m[c][k];
    }
  }
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) out[c * 4 + r] = m[r][c + 4];
  return true;
}
