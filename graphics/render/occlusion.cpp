// Ambient occlusion of graphics objects on the GPU: every triangle is
// painted in a colour that encodes its number, the object is drawn from
// each direction of the shell's first unit-sphere set and read back, and
// the pixels each triangle covers give the share of its surroundings its
// vertices see. The result goes into the object's per-vertex colours, so
// later frames pay nothing.
#include "graphics/render/occlusion.h"

#include <GL/gl.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/forcefield/energy/colortable.h"
#include "engine/objects/grob/grob.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/unitsphere.h"
#include "engine/util/vkalloc.h"
#include "graphics/render/groblists.h"  // compileGrob
#include "graphics/render/glsetup.h"
#include "graphics/render/redraw.h"

namespace occlusion {

// The read-back buffers of the process: the high parts (two-pass mode
// only) and the numbers. Kept between calls; frames never interleave.
unsigned char* pixelBuffer[2] = {nullptr, nullptr};
size_t pixelBytes[2] = {0, 0};

Layout channelLayout(int alphaBits, int redBits) {
  if (alphaBits >= 6) return {6, 4};
  return {redBits, 3};
}

void indexColour(long long i, int b, unsigned char rgba[4]) {
  const long long m = (1LL << b) - 1;
  for (int c = 0; c < 4; c++) rgba[c] = static_cast<unsigned char>(((i >> (c * b)) & m) << (8 - b));
}

long long pixelNumber(const unsigned char rgba[4], int b, int k) {
  const unsigned m = (1u << b) - 1;
  long long n = 0;
  for (int c = 0; c < k; c++) n |= static_cast<long long>((rgba[c] >> (8 - b)) & m) << (c * b);
  return n;
}

namespace {
bool littleEndian() {
  const uint32_t one = 1;
  unsigned char first;
  std::memcpy(&first, &one, 1);
  return first == 1;
}
bool pixelIsZero(const unsigned char* p, int k) { return !(p[0] | p[1] | p[2] | (k == 4 ? p[3] : 0)); }
}  // namespace

int countPixels(unsigned char* numbers, const unsigned char* high, size_t pixels, Layout L, long long T,
                double* counts) {
  const int kb = L.k * L.b;
  const bool warn = settingOn("l_warn");
  long long lastBad = -1;
  const bool plainBytes = L.b == 8 && L.k == 3 && !high && littleEndian();
  for (size_t i = 0; i < pixels; i++) {
    if (plainBytes) {  // the usual 8:8:8 window: the number is the pixel's low three bytes
      uint32_t w;
      std::memcpy(&w, numbers + 4 * i, 4);
      w &= 0xffffffu;
      if (!w) continue;
      if (w <= T) {
        counts[w - 1] += 1;
        lastBad = -1;
        continue;
      }
    }
    unsigned char* p = numbers + 4 * i;
    if (L.k == 3) p[3] = 0;
    if (pixelIsZero(p, L.k)) continue;
    long long index = pixelNumber(p, L.b, L.k) - 1;
    if (high) index += (pixelNumber(high + 4 * i, L.b, L.k) - 1) * (1LL << kb);  // -1 for a background high part
    if (index >= 0 && index < T) {
      counts[index] += 1;
      lastBad = -1;
      continue;
    }
    if (index == lastBad) continue;
    lastBad = index;
    if (warn)
      wrwarn(" Warning> can not get color on that computer, triangle index %lld out of range 0:%lld\n", index, T);
    if (sh->interruptRequest) return 0;
  }
  return 1;
}

namespace {

// A buffer of at least the bytes given; null after the allocation message.
unsigned char* demandBuffer(int which, size_t bytes) {
  if (pixelBytes[which] == bytes && pixelBuffer[which]) return pixelBuffer[which];
  free(pixelBuffer[which]);
  pixelBuffer[which] = nullptr;
  pixelBytes[which] = 0;
  auto* p = reinterpret_cast<unsigned char*>(NNEW(char, static_cast<long long>(bytes)));
  if (!p) return nullptr;
  pixelBuffer[which] = p;
  pixelBytes[which] = bytes;
  return p;
}

// Whether triangle t has three points of the object.
bool goodTriangle(const S_VAGROB* g, long long t) {
  const int* v = g->tr + 3 * t;
  return v[0] >= 0 && v[0] < g->npoints && v[1] >= 0 && v[1] < g->npoints && v[2] >= 0 && v[2] < g->npoints;
}

// The list of all triangles in index colours: the full numbers i = 1 to T,
// or their high parts (i >> kb) + 1. They are drawn flat, so a triangle
// takes the colour of its last vertex (GL's convention, which nothing
// here changes); the first two stay black, which lets the list share
// them between triangles: nV + T vertices a draw instead of 3 T.
void compileIndexList(GLuint list, const S_VAGROB* g, Layout L, bool highParts) {
  const int kb = L.k * L.b;
  glNewList(list, GL_COMPILE);
  glBegin(GL_TRIANGLES);
  for (long long t = 0; t < g->ntr; t++) {
    if (!goodTriangle(g, t)) continue;
    const long long i = t + 1;
    unsigned char rgba[4];
    indexColour(highParts ? (i >> kb) + 1 : i, L.b, rgba);
    glColor4ub(0, 0, 0, 0);
    glVertex3fv(g->points + 3 * g->tr[3 * t]);
    glVertex3fv(g->points + 3 * g->tr[3 * t + 1]);
    glColor4ub(rgba[0], rgba[1], rgba[2], rgba[3]);
    glVertex3fv(g->points + 3 * g->tr[3 * t + 2]);
  }
  glEnd();
  glEndList();
}

// The GL state of the index drawing; glPopAttrib and glPopClientAttrib put
// back what the frame had.
void pushIndexState(int width, int height, double s) {
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT | GL_FOG_BIT |
               GL_PIXEL_MODE_BIT | GL_POLYGON_BIT | GL_VIEWPORT_BIT | GL_TRANSFORM_BIT | GL_CURRENT_BIT);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  // Anything that would change a written colour or hide a pixel goes.
  static const GLenum kOff[] = {GL_LIGHTING,       GL_FOG,           GL_BLEND,         GL_TEXTURE_1D,
                                GL_TEXTURE_2D,     GL_CULL_FACE,     GL_ALPHA_TEST,    GL_STENCIL_TEST,
                                GL_SCISSOR_TEST,   GL_DITHER,        GL_POLYGON_STIPPLE, GL_POLYGON_SMOOTH,
                                GL_COLOR_LOGIC_OP, GL_CLIP_PLANE0,   GL_CLIP_PLANE1,   GL_CLIP_PLANE2,
                                GL_CLIP_PLANE3,    GL_CLIP_PLANE4,   GL_CLIP_PLANE5};
  for (GLenum cap : kOff) glDisable(cap);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glClearDepth(1);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glShadeModel(GL_FLAT);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glClearColor(0, 0, 0, 0);
  glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
  static const GLenum kScale[] = {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE};
  static const GLenum kBias[] = {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS};
  for (int c = 0; c < 4; c++) glPixelTransferf(kScale[c], 1), glPixelTransferf(kBias[c], 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  GLboolean doubled = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &doubled);
  glDrawBuffer(doubled ? GL_BACK : GL_FRONT);
  glReadBuffer(doubled ? GL_BACK : GL_FRONT);
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glScaled(1 / s, 1 / s, 1 / s);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
}

void popIndexState() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopClientAttrib();
  glPopAttrib();
}

// The view from direction d: rows d x u, u and d, with u a unit vector
// normal to d, the box centre c at the origin.
void loadDirection(const float* d, const double c[3]) {
  const double x = d[0], y = d[1], z = d[2];
  double u[3];
  if (std::fabs(x) <= std::fabs(y)) {
    const double n = std::sqrt(y * y + z * z);
    u[0] = 0, u[1] = -z / n, u[2] = y / n;
  } else {
    const double n = std::sqrt(x * x + z * z);
    u[0] = -z / n, u[1] = 0, u[2] = x / n;
  }
  const double w[3] = {y * u[2] - z * u[1], z * u[0] - x * u[2], x * u[1] - y * u[0]};
  const double m[16] = {w[0], u[0], x, 0, w[1], u[1], y, 0, w[2], u[2], z, 0, 0, 0, 0, 1};
  glLoadMatrixd(m);
  glTranslated(-c[0], -c[1], -c[2]);
}

}  // namespace

int ambientOcclusionAs(S_VAGROB* g, int flags, double depth, Layout forced) {
  if (!sh || !sh->graphicsActive || !g) return 1;
  if (!(depth >= 0 && depth <= 1)) {
    if (settingOn("l_warn")) wrwarn(" Warning> occlusion %f out of range 0.:1.\n", depth);
    if (!(depth >= 0)) return 1;
    depth = 1;
  }
  const bool talk = settingOn("l_info") && !(flags & AO_QUIET);
  GLint alphaBits = 0, redBits = 0;
  glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
  glGetIntegerv(GL_RED_BITS, &redBits);
  Layout L = forced.b > 0 ? forced : channelLayout(alphaBits, redBits);
  // Deeper channels are read back as bytes all the same.
  if (L.b > 8) L.b = 8;
  if (L.b < 1) L.b = 1;
  if (talk) wrou(" Info> n_alpha_bitplanes=%d n_bitplanes_used=%d\n", alphaBits, L.b);

  const long long T = g->tr && g->ntr > 0 ? g->ntr : 0;
  const long long nV = g->points && g->npoints > 0 ? g->npoints : 0;
  if (!T || !nV) return 1;
  const int kb = L.k * L.b;
  const bool twoPass = T >= (1LL << kb);
  if (twoPass) {
    if (2 * kb < 62 && T >= (1LL << (2 * kb)))
      return wrer("grob %s has too many triangles (%lld) to calculate occlusion. Try to compress it first", g->name,
                  T);
    if (talk)
      wrou(" Info> big grob (%lld triangles), few graphics bits (%d). Switching to two-pass mode\n", T, L.b);
  }

  // Bounding box and scale.
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (long long v = 0; v < nV; v++)
    for (int c = 0; c < 3; c++) {
      const double x = g->points[3 * v + c];
      if (x < lo[c]) lo[c] = x;
      if (x > hi[c]) hi[c] = x;
    }
  double size = 0;
  for (int c = 0; c < 3; c++) size = hi[c] - lo[c] > size ? hi[c] - lo[c] : size;
  double s = size / 1.15;
  if (!(s > 0) || !std::isfinite(s)) s = 1;  // flat to a point, or points that are not numbers
  const double centre[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
  if (settingOn("l_bug"))
    wrou(" vkAmbientOcclusion> scale= %f, dimensions %f %f %f %f %f %f\n", s, lo[0], lo[1], lo[2], hi[0], hi[1],
         hi[2]);

  // Everything that can fail is had before any GL state or the object
  // changes.
  if (!unitSphereReady()) return 0;
  const float* dirs = sh->unitSphere ? sh->unitSphereSet[0] : nullptr;
  const long long N = dirs ? (sh->unitSphereSet[1] - sh->unitSphereSet[0]) / 4 : 0;
  if (N <= 0) return 1;
  const int W = wwWidth(), H = wwHeight();
  if (W <= 0 || H <= 0) return 1;
  const size_t pixels = static_cast<size_t>(W) * static_cast<size_t>(H);
  unsigned char* numbers = demandBuffer(1, 4 * pixels);
  if (!numbers) return 0;
  unsigned char* high = nullptr;
  if (twoPass && !(high = demandBuffer(0, 4 * pixels))) return 0;
  const bool scratch = isbfcm(g) != 0;
  // Doubles: a float stops counting at 2^24 pixels, which one large
  // triangle reaches over the directions of a big window.
  double* counts = NNEW0(double, T + 2 * nV);
  if (!counts) return 0;
  float* colours = g->kr;
  if (!colours) {
    colours = scratch ? static_cast<float*>(banew(3 * nV * sizeof(float))) : NNEW(float, 3 * nV);
    if (!colours) {
      free(counts);
      return 0;
    }
  }
  const GLuint base = glGenLists(twoPass ? 2 : 1);
  if (!base) {
    free(counts);
    if (colours != g->kr && !scratch) free(colours);
    return wrer("%s while glGenLists", NOMORE_MESSAGE[0]);
  }
  killGrobGraph(g, scratch);

  pushIndexState(W, H, s);
  compileIndexList(base, g, L, false);
  if (twoPass) compileIndexList(base + 1, g, L, true);
  bool stopped = false;
  for (long long n = 0; n < N && !stopped; n++) {
    loadDirection(dirs + 4 * n, centre);
    if (twoPass) {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glCallList(base + 1);
      glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, high);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCallList(base);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, numbers);
    stopped = !countPixels(numbers, high, pixels, L, T, counts);
  }
  glDeleteLists(base, twoPass ? 2 : 1);
  popIndexState();
  if (stopped) {  // a partial count would darken what it never looked at
    free(counts);
    if (colours != g->kr && !scratch) free(colours);
    return 1;
  }

  // Visible and whole areas per vertex: a pixel is 4 s^2 / (W H) of the
  // model's plane; over all N directions a fully exposed side of a convex
  // surface shows a quarter of its area on average.
  double* visible = counts + T;
  double* area = visible + nV;
  const double K = 16.0 * s * s / (static_cast<double>(W) * H * N);
  for (long long t = 0; t < T; t++) {
    if (!goodTriangle(g, t)) continue;
    const int* v = g->tr + 3 * t;
    const float *a = g->points + 3 * v[0], *b = g->points + 3 * v[1], *c = g->points + 3 * v[2];
    const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double x = e1[1] * e2[2] - e1[2] * e2[1], y = e1[2] * e2[0] - e1[0] * e2[2],
                 z = e1[0] * e2[1] - e1[1] * e2[0];
    const double doubled = std::sqrt(x * x + y * y + z * z);
    const double seen = counts[t] * 2 * K;
    for (int k = 0; k < 3; k++) {
      area[v[k]] += doubled;
      visible[v[k]] += seen;
    }
  }
  if (colours != g->kr) {
    const S_KRCD& solid = kr[g->krsolid];  // a byte: always inside the table
    for (long long v = 0; v < nV; v++)
      colours[3 * v] = solid.r, colours[3 * v + 1] = solid.g, colours[3 * v + 2] = solid.b;
    g->kr = colours;
  }
  double least = HUGE_VAL, most = -HUGE_VAL;
  for (long long v = 0; v < nV; v++) {
    if (!(area[v] > 0)) continue;  // on no triangle with an area: nothing to see from it
    const double r = visible[v] / area[v];
    least = r < least ? r : least;
    most = r > most ? r : most;
    const double f = (r < 1 ? r : 1) * depth + (1 - depth);
    for (int c = 0; c < 3; c++) g->kr[3 * v + c] = static_cast<float>(g->kr[3 * v + c] * f);
  }
  if (least > most) least = most = 0;
  if (talk) wrou(" Info> ambientOcclusion depth=%f . Grob range=[%f,%f]\n", depth, most, least);
  g->display[0] |= 0x10;  // its own light: the frame lights it with the brighter ambient
  free(counts);
  compileGrob(g);
  vkRedraw(1);
  return 1;
}

}  // namespace occlusion

int ambientOcclusion(S_VAGROB* grob, int flags, double depth) {
  return occlusion::ambientOcclusionAs(grob, flags, depth, {0, 0});
}

int vkAmbientOcclusion(S_VAGROB* grob) { return ambientOcclusion(grob, 0, gecmdb(0.8)); }
