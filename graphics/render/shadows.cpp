// The shadowed, accent and faded frames over the scene pass vkRender. The
// shadowed frame takes a depth map along the light, reads it back, draws it
// as a line mesh onto the surfaces it came from (writing only destination
// alpha: 0 where the light reaches, the crease weight at edges), and blends
// a fully lit pass over a dim one through that alpha.
#include "graphics/render/shadows.h"

#include <GL/gl.h>

#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/forcefield/energy/colortable.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"
#include "graphics/render/frame.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/glwindow.h"
#include "graphics/render/lights.h"

namespace {

// Within this of (0, 0, -1) the light is moved off it (see gfShadowView).
const double kNudge = 1e-6;
// Neighbours whose d differ by this much or more are not one surface.
const float kBreak = 7;

// The shadow buffers of the process, for one pixel count: the depth map
// (turned into d in place), the crease weights, and the mesh's vertex
// arrays over all pixels (column, row, d; white with the weight as alpha)
// with its index pairs.
struct ShadowBuffers {
  size_t pixels = 0;
  int width = 0;  // the columns the vertex coordinates were laid out for
  float* depth = nullptr;
  float* weight = nullptr;
  float* xyz = nullptr;
  unsigned char* rgba = nullptr;
  unsigned* pairs = nullptr;
};
ShadowBuffers sb;

void releaseBuffers() {
  std::free(sb.depth);
  std::free(sb.weight);
  std::free(sb.xyz);
  std::free(sb.rgba);
  std::free(sb.pairs);
  sb = ShadowBuffers();
}

// Column and row of every vertex for a map W pixels wide; white colours.
void layOut(int W) {
  for (size_t i = 0; i < sb.pixels; i++) {
    sb.xyz[3 * i] = static_cast<float>(i % static_cast<size_t>(W));
    sb.xyz[3 * i + 1] = static_cast<float>(i / static_cast<size_t>(W));
    sb.rgba[4 * i] = sb.rgba[4 * i + 1] = sb.rgba[4 * i + 2] = 255;
  }
  sb.width = W;
}

// The buffers for a W x H map, kept while the pixel count stays. On an
// allocation failure (reported by the allocator) all are released, so that
// the next frame tries again.
bool holdBuffers(int W, int H) {
  const size_t n = static_cast<size_t>(W) * static_cast<size_t>(H);
  if (n != sb.pixels || !sb.depth) {
    releaseBuffers();
    // The mesh's 4 n indices must fit GL's count: a larger window is
    // refused by the allocator (a count of -1) with its message.
    const long long m = n <= static_cast<size_t>(INT_MAX / 4) ? static_cast<long long>(n) : -1;
    const long long m3 = m < 0 ? -1 : 3 * m, m4 = m < 0 ? -1 : 4 * m;
    sb.depth = static_cast<float*>(vkNNew(sizeof(float), m, "float", __FILE__, __LINE__));
    if (sb.depth) sb.weight = static_cast<float*>(vkNNew(sizeof(float), m, "float", __FILE__, __LINE__));
    if (sb.weight) sb.xyz = static_cast<float*>(vkNNew(sizeof(float), m3, "float", __FILE__, __LINE__));
    if (sb.xyz) sb.rgba = static_cast<unsigned char*>(vkNNew(1, m4, "uchar", __FILE__, __LINE__));
    if (sb.rgba) sb.pairs = static_cast<unsigned*>(vkNNew(sizeof(unsigned), m4, "uint", __FILE__, __LINE__));
    if (!sb.pairs) {
      releaseBuffers();
      return false;
    }
    sb.pixels = n;
  }
  if (sb.width != W) layOut(W);
  return true;
}

// The light view S = R with its third row times C, then moved by
// (-x, -y, 0); and its inverse. Column order.
void lightMatrices(const GF_SHADOW_VIEW& v, double* S, double* inverse) {
  const double* R = v.R;
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) {
      S[4 * c + r] = R[3 * r + c] * (r == 2 ? v.C : 1);
      inverse[4 * r + c] = R[3 * r + c] / (r == 2 ? v.C : 1);
    }
  S[3] = S[7] = S[11] = inverse[3] = inverse[7] = inverse[11] = 0;
  S[15] = inverse[15] = 1;
  const double t[3] = {-v.L[0], -v.L[1], 0};
  for (int r = 0; r < 3; r++) {
    S[12 + r] = t[r];
    inverse[12 + r] = -(inverse[r] * t[0] + inverse[4 + r] * t[1] + inverse[8 + r] * t[2]);
  }
}

// A quad of the map from d = 0 to d = -D along row r (column < 0) or along
// column c (row < 0), in map coordinates.
void closingQuad(int row, int column, int W, int H, float D) {
  glBegin(GL_QUADS);
  if (row >= 0) {
    glVertex3f(0, static_cast<float>(row), 0);
    glVertex3f(static_cast<float>(W - 1), static_cast<float>(row), 0);
    glVertex3f(static_cast<float>(W - 1), static_cast<float>(row), -D);
    glVertex3f(0, static_cast<float>(row), -D);
  } else {
    glVertex3f(static_cast<float>(column), 0, 0);
    glVertex3f(static_cast<float>(column), static_cast<float>(H - 1), 0);
    glVertex3f(static_cast<float>(column), static_cast<float>(H - 1), -D);
    glVertex3f(static_cast<float>(column), 0, -D);
  }
  glEnd();
}

// The mesh of the map with its crease weights, then the quads that close
// the map toward the light, all into destination alpha.
void drawMesh(const GF_SHADOW_VIEW& v, int W, int H, float D) {
  for (size_t i = 0; i < sb.pixels; i++) {
    sb.xyz[3 * i + 2] = sb.depth[i];
    sb.rgba[4 * i + 3] = static_cast<unsigned char>(std::lround(255 * sb.weight[i]));
  }
  const size_t segments = gfShadowMesh(sb.depth, W, H, sb.pairs);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, sb.xyz);
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, sb.rgba);
  if (segments) glDrawElements(GL_LINES, static_cast<GLsizei>(2 * segments), GL_UNSIGNED_INT, sb.pairs);
  glPopClientAttrib();
  if (settingOn("l_bug")) {
    wrou(" %d lines\n", static_cast<int>(segments));
    wrou(" %d dots", static_cast<int>(segments));
  }

  const double x = v.L[0], y = v.L[1];
  glDisable(GL_LIGHTING);
  glColor4f(1, 1, 1, 0);
  glDepthFunc(GL_GEQUAL);
  closingQuad(y >= 0 ? H - 1 : 1, -1, W, H, D);
  closingQuad(-1, x >= 0 ? W - 1 : 1, W, H, D);
  glDepthFunc(GL_LEQUAL);
  closingQuad(y > 0 ? 1 : H - 1, -1, W, H, D);
  closingQuad(-1, x > 0 ? 1 : W - 1, W, H, D);
}

}  // namespace

// ---- the pure steps ----

bool gfShadowView(const double light[3], const double* P, GF_SHADOW_VIEW* view) {
  float xf = static_cast<float>(light[0]), yf = static_cast<float>(light[1]), zf = static_cast<float>(light[2]);
  const float nf = std::sqrt(xf * xf + yf * yf + zf * zf);
  if (!(nf > 0) || !std::isfinite(nf)) return false;
  xf /= nf, yf /= nf, zf /= nf;
  // Unit length again in double: R below is a rotation only for a unit L,
  // and near (0, 0, -1) k magnifies the single-precision error a millionfold.
  double x = xf, y = yf, z = zf;
  const double n = std::sqrt(x * x + y * y + z * z);
  x /= n, y /= n, z /= n;
  // k = 1 / (1 + z) has no value for a light straight from behind: there z
  // is moved up to -1 + 1e-6 along the light's own azimuth (x when it has
  // none), keeping the unit length.
  if (1 + z < kNudge) {
    z = -1 + kNudge;
    const double r = std::hypot(x, y), s = std::sqrt(1 - z * z);
    if (r > 0)
      x *= s / r, y *= s / r;
    else
      x = s, y = 0;
  }
  const double k = 1 / (1 + z);
  const double R[9] = {z + k * y * y, -k * x * y, -x, -k * x * y, z + k * x * x, -y, x, y, z};
  const double ratio = std::fmax(P[0], P[5]) / P[10];
  const double C = ratio >= 1 ? 0.67 : 0.67 * ratio;
  if (!(C > 0) || !std::isfinite(C)) return false;
  view->L[0] = x, view->L[1] = y, view->L[2] = z;
  for (int i = 0; i < 9; i++) view->R[i] = R[i];
  view->C = C;
  return true;
}

void gfShadowDepths(float* depth, size_t n, double D) {
  const float Df = static_cast<float>(D);
  for (size_t i = 0; i < n; i++) depth[i] = (depth[i] - 1) * Df;
}

void gfShadowCreases(const float* d, float* weight, int W, int H) {
  const size_t w = static_cast<size_t>(W);
  for (size_t i = 0; i < w * static_cast<size_t>(H); i++) weight[i] = 0;
  for (int r = 1; r < H - 1; r++)
    for (int c = 1; c < W - 1; c++) {
      const size_t i = static_cast<size_t>(r) * w + static_cast<size_t>(c);
      if (!(d[i] < 0)) continue;
      const size_t near[4] = {i - 1, i + 1, i - w, i + w};
      float sum = 0;
      int covered = 0;
      for (size_t j : near) {
        if (!(d[j] < 0)) continue;
        sum += std::fmin(std::fmax(std::fabs(d[j] - d[i]), 1.5f), 7.0f);
        covered++;
      }
      if (!covered) continue;
      const float a = sum / static_cast<float>(covered) - 1.5f;
      weight[i] = a * a / (a * a + 1);
    }
}

bool gfShadowLinked(float a, float b) { return a < 0 && b < 0 && std::fabs(a - b) < kBreak; }

size_t gfShadowMesh(const float* d, int W, int H, unsigned* pairs) {
  const size_t w = static_cast<size_t>(W);
  size_t segments = 0;
  for (int r = 0; r < H - 1; r++)
    for (int c = 0; c < W - 1; c++) {
      const size_t i = static_cast<size_t>(r) * w + static_cast<size_t>(c);
      if (!(d[i] < 0)) continue;
      for (size_t j : {i + w, i + 1}) {
        if (!gfShadowLinked(d[i], d[j])) continue;
        pairs[2 * segments] = static_cast<unsigned>(i);
        pairs[2 * segments + 1] = static_cast<unsigned>(j);
        segments++;
      }
    }
  return segments;
}

size_t gfShadowBufferPixels() { return sb.pixels; }

// ---- the frames ----

void vkRenderShadowed(unsigned long long flags, int mode) {
  const int W = wwWidth(), H = wwHeight();
  double P[16];
  glGetDoublev(GL_PROJECTION_MATRIX, P);
  const double position[3] = {gfRealElement("GRAPHICS.lightPosition", 0, gfLights.position[0]),
                              gfRealElement("GRAPHICS.lightPosition", 1, gfLights.position[1]),
                              gfRealElement("GRAPHICS.lightPosition", 2, gfLights.position[2])};
  GF_SHADOW_VIEW v;
  double D = 0;
  if (W >= 2 && H >= 2 && gfShadowView(position, P, &v)) D = W * P[0] / (v.C * P[10]);
  // Without a depth scale or the buffers the frame is drawn plain.
  if (!(D > 0) || !std::isfinite(D) || !holdBuffers(W, H)) {
    vkRender(flags, mode);
    return;
  }

  // The depth map along the light.
  double S[16], inverse[16];
  lightMatrices(v, S, inverse);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  double M[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, M);
  glLoadMatrixd(S);
  glMultMatrixd(M);
  glDisable(GL_LIGHT0);
  vkRender(flags, 2);
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glFlush();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, W, H, GL_DEPTH_COMPONENT, GL_FLOAT, sb.depth);

  // The dim pass, under the shadow light alone.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_LIGHT1);
  vkRender(flags, 1);
  glDisable(GL_LIGHT1);

  // The mesh into alpha, drawn where its points lie on the visible
  // surfaces: pulled a little toward the viewer, no depth writes.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
  glDepthMask(GL_FALSE);
  glBlendFunc(GL_ONE, GL_ZERO);
  gfShadowDepths(sb.depth, sb.pixels, D);
  gfShadowCreases(sb.depth, sb.weight, W, H);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glTranslated(0, 0, -0.001 / P[10]);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // A map point (column, row, d) back to the eye-space point it came from.
  // The depth of a pixel is that of its centre, half a pixel in from its
  // corner: on the corner, the points of a surface tilted toward the light
  // would lie behind it by up to half a pixel's depth and fail the depth
  // test.
  glLoadMatrixd(inverse);
  glScaled(1 / P[0], 1 / P[5], 1 / P[10]);
  glTranslated(-1 + 1.0 / W, -1 + 1.0 / H, 1 - P[14]);
  glScaled(2.0 / W, 2.0 / H, 2 / D);
  // Sizes of the map's own grid, one point a pixel of the frame drawn:
  // not pixels of the picture, so not at the sample scale.
  glPointSize(2.5f);
  glLineWidth(1.5f);
  drawMesh(v, W, H, static_cast<float>(D));
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);

  // The lit pass: new x (1 - alpha) + dim x alpha.
  glEnable(GL_LIGHT0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA);
  vkRender(flags, 1);

  // Alpha back to the clear value for the next frame.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glDisable(GL_BLEND);
  glDepthFunc(GL_LESS);
}

void vkRenderAccent(int mode) {
  glDisable(GL_LIGHT0);
  glEnable(GL_LIGHT4);
  glDepthFunc(GL_LEQUAL);
  glBlendFunc(GL_DST_COLOR, GL_ZERO);
  glEnable(GL_LIGHTING);
  glEnable(GL_BLEND);
  int n = 0;
  double* light = gfRealArray("GRAPHICS.light", &n);
  const bool shine = light && n >= 1;
  const double saved = shine ? light[0] : 0;
  if (shine) light[0] = 0.1;
  vkRender(GF_FULL_RENDER | GF_ACCENT, mode);
  if (shine && (light = gfRealArray("GRAPHICS.light", &n)) && n >= 1) light[0] = saved;
  glDisable(GL_BLEND);
  glDepthFunc(GL_LESS);
  glDisable(GL_LIGHT4);
  glEnable(GL_LIGHT0);
}

void vkFade(float fraction) {
  const int W = wwWidth(), H = wwHeight();
  if (W <= 0 || H <= 0) return;
  // Outside 0..1 a channel would leave the byte range.
  const float f = fraction > 1 ? 1 : fraction >= 0 ? fraction : 0;
  glDrawBuffer(GL_BACK);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  vkRender(GF_FULL_RENDER, 0);
  glFlush();
  const size_t n = static_cast<size_t>(W) * static_cast<size_t>(H) * 3;
  auto* pixels = static_cast<unsigned char*>(vkNNew(1, static_cast<long long>(n), "uchar", __FILE__, __LINE__));
  if (!pixels) return;
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, pixels);
  float B[3] = {0, 0, 0};
  if (nkr > 0 && sh && sh->ext)
    if (const S_KRCD* c = fukrna(sh->ext->backgroundIndex)) {
      const float channel[3] = {c->r, c->g, c->b};
      for (int k = 0; k < 3; k++) B[k] = static_cast<float>(static_cast<int>(255 * channel[k]) % 256);
    }
  for (size_t i = 0; i < n; i++)
    pixels[i] = static_cast<unsigned char>(pixels[i] * f + B[i % 3] * (1 - f));
  glDrawBuffer(GL_BACK);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The picture goes back at the window's corner, untouched by the state
  // the frame left (fog, depth test, textures): the raster position the
  // frame's labels left may lie anywhere or be invalid.
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TRANSFORM_BIT);
  static const GLenum kOff[] = {GL_ALPHA_TEST, GL_BLEND,        GL_DEPTH_TEST,   GL_DITHER,     GL_FOG,
                                GL_LIGHTING,   GL_COLOR_LOGIC_OP, GL_STENCIL_TEST, GL_TEXTURE_1D, GL_TEXTURE_2D};
  for (GLenum e : kOff) glDisable(e);
  drawPixelsAtCorner(W, H, GL_RGB, GL_UNSIGNED_BYTE, pixels);
  glPopAttrib();
  glPopClientAttrib();
  std::free(pixels);
  vkSwapBuffer();
}
