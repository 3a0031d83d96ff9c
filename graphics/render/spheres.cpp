// Spheres and sticks. Every normal sent here points into the solid (towards
// the sphere centre or the stick axis): the modelview that initGL loads has
// its z axis mirrored, which turns them outwards again for the lighting.
#include "graphics/render/spheres.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/glwindow.h"
#include "graphics/render/redraw.h"

namespace spheres {

const double kTwoPi = 2.0 * M_PI;

int quality() { return static_cast<int>(settingInteger("GRAPHICS.quality", 5)); }

// Radius rounded down to hundredths (1.499 and 1.491 both give 1.49); the
// small lift keeps 1.49 itself from falling to 1.48.
double hundredths(double r) { return std::floor(100.0 * r + 1e-7) / 100.0; }

// Points and inward normals of one hemisphere: the pole, then ring k of 6k
// points (j = 0..6k, the last repeating the first) for k = 1..L.
struct Hemisphere {
  std::vector<float> pos, nrm;
  std::vector<unsigned> ringStart;  // index of point 0 of ring k
  double centre[3];
};

Hemisphere makeHemisphere(const double* c, double r, int L, double sign) {
  Hemisphere h;
  const double cx = c ? c[0] : 0, cy = c ? c[1] : 0, cz = c ? c[2] : 0;
  h.centre[0] = cx, h.centre[1] = cy, h.centre[2] = cz;
  auto push = [&](double nx, double ny, double nz) {
    nx *= sign, ny *= sign, nz *= sign;
    h.nrm.insert(h.nrm.end(), {float(nx), float(ny), float(nz)});
    h.pos.insert(h.pos.end(), {float(cx - r * nx), float(cy - r * ny), float(cz - r * nz)});
  };
  h.ringStart.push_back(0);
  push(0, 0, -1);
  for (int k = 1; k <= L; ++k) {
    h.ringStart.push_back(static_cast<unsigned>(h.pos.size() / 3));
    const double t = M_PI / 2 * k / L;
    for (int j = 0; j <= 6 * k; ++j) {
      const double f = j == 6 * k ? 0.0 : -kTwoPi * j / (6 * k);
      push(-std::sin(t) * std::cos(f), -std::sin(t) * std::sin(f), -std::cos(t));
    }
  }
  return h;
}

// Draws the hemisphere from client arrays. (Emitting the same primitives
// vertex by vertex compiles lists faster, but such lists replayed in
// feedback mode, as picking and vector capture do, crash this Mesa's
// software rasteriser.)
void drawHemisphere(const Hemisphere& h, int L, double sign) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, h.pos.data());
  glNormalPointer(GL_FLOAT, 0, h.nrm.data());
  std::vector<unsigned> idx;
  idx.push_back(0);
  for (int j = 6; j >= 0; --j) idx.push_back(h.ringStart[1] + j);
  glDrawElements(GL_TRIANGLE_FAN, GLsizei(idx.size()), GL_UNSIGNED_INT, idx.data());
  for (int k = 1; k < L; ++k) {
    idx.clear();
    const unsigned in = h.ringStart[k], out = h.ringStart[k + 1];
    for (int s = 0; s < 6; ++s)
      for (int j = 0; j <= k; ++j) {
        idx.push_back(out + s * (k + 1) + j);
        idx.push_back(in + s * k + j);
      }
    idx.push_back(out + 6 * (k + 1));
    idx.push_back(in + 6 * k);
    glDrawElements(GL_TRIANGLE_STRIP, GLsizei(idx.size()), GL_UNSIGNED_INT, idx.data());
  }
  glDisableClientState(GL_NORMAL_ARRAY);
  glNormal3f(0, 0, float(sign));
  glDrawArrays(GL_TRIANGLE_FAN, GLint(h.ringStart[L]), 6 * L + 1);
  glDisableClientState(GL_VERTEX_ARRAY);
}

// ---- batched solids
//
// Compiling a list, this Mesa allocates per client-array draw, and every
// material change ends a list node: a ball was six draws and two nodes, a
// stick a strip and two nodes, and a frame replays them one by one. While
// a batch is open balls and sticks are gathered instead: every strip and
// fan as the triangles it stands for (in the order and orientation GL
// takes them, degenerate ones included), a colour per vertex, drawn a
// chunk at a time with the colour as ambient and diffuse material. The
// pixels are the same.
struct Batch {
  bool open = false;
  float colour[4] = {1, 1, 1, 1};
  float specular[4] = {1, 1, 1, 1};
  std::vector<float> pos, nrm, col;
  std::vector<unsigned> idx;
  std::vector<unsigned> apart;  // triangles set apart (solidBatchSetApart)
  // The balls' equatorial discs set apart, and where the discs of the items
  // since the last mark lie in idx: an unclipped closed ball hides them.
  std::vector<unsigned> apartInside;
  std::vector<std::pair<size_t, size_t>> discs;
  unsigned chunks = 0;          // chunks drawn so far, for marks
};
Batch batch;

// The sticks batched since solidBatchForgetSticks.
std::vector<SolidStickEnds> batchedSticks;

// Vertices per chunk: keeps the arrays a few megabytes.
const size_t kChunkVertices = 1 << 16;

// Draws the triangles idx of the chunk with the colour as material.
void drawChunk(const std::vector<unsigned>& idx) {
  Batch& b = batch;
  if (idx.empty()) return;
  glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, b.specular);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, b.pos.data());
  glNormalPointer(GL_FLOAT, 0, b.nrm.data());
  glColorPointer(4, GL_FLOAT, 0, b.col.data());
  glDrawElements(GL_TRIANGLES, GLsizei(idx.size()), GL_UNSIGNED_INT, idx.data());
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glPopAttrib();
}

void clearChunk() {
  Batch& b = batch;
  b.pos.clear(), b.nrm.clear(), b.col.clear(), b.idx.clear(), b.apart.clear();
  b.apartInside.clear(), b.discs.clear();
  ++b.chunks;
}

// The whole chunk where it stands (a full chunk: what was set apart too).
void flushBatch() {
  Batch& b = batch;
  b.idx.insert(b.idx.end(), b.apart.begin(), b.apart.end());
  b.idx.insert(b.idx.end(), b.apartInside.begin(), b.apartInside.end());
  drawChunk(b.idx);
  clearChunk();
}

// Appends the hemisphere's points (the disc's again with its flat normal)
// and the triangles of drawHemisphere's primitives but those without area
// (the strips' joins, the disc's closing one: no pixel). The surface's
// triangles are wound counter-clockwise seen from outside, in both
// hemispheres, so that a capture may cull their back faces.
void batchHemisphere(const Hemisphere& h, int L, double sign) {
  Batch& b = batch;
  if (b.pos.size() / 3 >= kChunkVertices) flushBatch();
  const unsigned base = unsigned(b.pos.size() / 3), n = unsigned(h.pos.size() / 3);
  // The point closing each ring repeats its first (the same position and
  // normal): it is sent once.
  std::vector<unsigned> at(n);
  std::vector<bool> repeat(n, false);
  for (int k = 1; k <= L; ++k) repeat[h.ringStart[k] + 6 * k] = true;
  for (unsigned i = 0, next = base; i < n; ++i) {
    if (repeat[i]) continue;
    at[i] = next++;
    b.pos.insert(b.pos.end(), &h.pos[3 * i], &h.pos[3 * i] + 3);
    b.nrm.insert(b.nrm.end(), &h.nrm[3 * i], &h.nrm[3 * i] + 3);
  }
  for (int k = 1; k <= L; ++k) at[h.ringStart[k] + 6 * k] = at[h.ringStart[k]];
  // The disc's points (its fan never reaches the repeated last one).
  const unsigned disc = unsigned(b.pos.size() / 3);
  const unsigned ringL = h.ringStart[L];
  for (unsigned j = 0; j < unsigned(6 * L); ++j) {
    const float* p = &h.pos[3 * (ringL + j)];
    b.pos.insert(b.pos.end(), p, p + 3);
    b.nrm.insert(b.nrm.end(), {0.0f, 0.0f, float(sign)});
  }
  const size_t added = b.pos.size() / 3 - base;
  for (size_t i = 0; i < added; ++i) b.col.insert(b.col.end(), b.colour, b.colour + 4);
  auto tri = [&](unsigned x, unsigned y, unsigned z) {
    if (x == y || y == z || x == z) return;
    x = at[x], y = at[y], z = at[z];
    const float *p = &b.pos[3 * x], *q = &b.pos[3 * y], *t = &b.pos[3 * z];
    const double u[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]}, v[3] = {t[0] - p[0], t[1] - p[1], t[2] - p[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    double out = 0;
    for (int k = 0; k < 3; ++k) out += n[k] * ((p[k] + q[k] + t[k]) / 3.0 - h.centre[k]);
    if (out < 0) std::swap(y, z);
    b.idx.insert(b.idx.end(), {x, y, z});
  };
  // Pole fan (indices of the hemisphere until tri maps them).
  for (int j = 6; j >= 1; --j) tri(0, h.ringStart[1] + j, h.ringStart[1] + j - 1);
  // Ring strips: triangle i of a strip is (i, i+1, i+2), odd ones (i+1, i, i+2).
  std::vector<unsigned> strip;
  for (int k = 1; k < L; ++k) {
    strip.clear();
    const unsigned in = h.ringStart[k], out = h.ringStart[k + 1];
    for (int s = 0; s < 6; ++s)
      for (int j = 0; j <= k; ++j) strip.push_back(out + s * (k + 1) + j), strip.push_back(in + s * k + j);
    strip.push_back(out + 6 * (k + 1));
    strip.push_back(in + 6 * k);
    for (size_t i = 0; i + 2 < strip.size(); ++i)
      if (i % 2 == 0)
        tri(strip[i], strip[i + 1], strip[i + 2]);
      else
        tri(strip[i + 1], strip[i], strip[i + 2]);
  }
  // Equatorial disc fan (inside the ball: its winding is left as it is);
  // its last triangle would end on the point it starts from.
  const size_t first = b.idx.size();
  for (unsigned j = 1; j + 2 <= unsigned(6 * L); ++j) b.idx.insert(b.idx.end(), {disc, disc + j, disc + j + 1});
  b.discs.emplace_back(first, b.idx.size());
}

// Appends makeStickNow's strip from A to A - B in the frame (u, v).
void batchStick(const double* A, const double* B, const double* u, const double* v, const float* colour, int F,
                double r) {
  Batch& b = batch;
  if (b.pos.size() / 3 >= kChunkVertices) flushBatch();
  std::copy(colour, colour + 4, b.colour);
  const unsigned base = unsigned(b.pos.size() / 3);
  for (int i = 0; i <= F; ++i) {
    const double a = i == F ? 0.0 : -kTwoPi * i / F;
    const double c = a - M_PI / F;
    double n[3], m[3];
    for (int k = 0; k < 3; ++k) {
      n[k] = std::sin(a) * u[k] + std::cos(a) * v[k];
      m[k] = std::sin(c) * u[k] + std::cos(c) * v[k];
    }
    b.nrm.insert(b.nrm.end(), {float(-n[0]), float(-n[1]), float(-n[2])});
    b.pos.insert(b.pos.end(), {float(A[0] + r * n[0]), float(A[1] + r * n[1]), float(A[2] + r * n[2])});
    b.nrm.insert(b.nrm.end(), {float(-m[0]), float(-m[1]), float(-m[2])});
    b.pos.insert(b.pos.end(), {float(A[0] + r * m[0] - B[0]), float(A[1] + r * m[1] - B[1]),
                               float(A[2] + r * m[2] - B[2])});
  }
  for (int i = 0; i < 2 * (F + 1); ++i) b.col.insert(b.col.end(), colour, colour + 4);
  // The strip's triangles share one turn; its first triangle tells whether
  // they wind counter-clockwise seen from outside (the frame's handedness
  // decides), else all are reversed, so that a capture may cull them.
  const float *p = &b.pos[3 * base], *q = &b.pos[3 * (base + 1)], *t = &b.pos[3 * (base + 2)];
  double e1[3], e2[3], radial[3], bb = 0, along = 0;
  for (int k = 0; k < 3; ++k) {
    e1[k] = q[k] - p[k], e2[k] = t[k] - p[k];
    radial[k] = (p[k] + q[k] + t[k]) / 3.0 - A[k];
    bb += B[k] * B[k], along += radial[k] * -B[k];
  }
  double out = 0;
  for (int k = 0; k < 3; ++k) {
    const double n = e1[(k + 1) % 3] * e2[(k + 2) % 3] - e1[(k + 2) % 3] * e2[(k + 1) % 3];
    out += n * (radial[k] + (bb > 0 ? along / bb * B[k] : 0));
  }
  const bool flip = out < 0;
  for (unsigned i = 0; i < unsigned(2 * F); ++i) {
    unsigned x = base + i, y = base + i + 1;
    if (i % 2) std::swap(x, y);
    if (flip) std::swap(x, y);
    b.idx.insert(b.idx.end(), {x, y, base + i + 2});
  }
  SolidStickEnds e;
  for (int k = 0; k < 3; ++k) e.a[k] = A[k], e.b[k] = A[k] - B[k];
  e.r = r;
  batchedSticks.push_back(e);
}

// The +z hemisphere of radius r at the origin, for a cached list.
void hemisphereList(double r) {
  const int L = sphereRings(r, quality());
  drawHemisphere(makeHemisphere(nullptr, r, L, 1.0), L, 1.0);
}

// The sphere frame of makeStickNow, kept between calls.
double frameU[3] = {1, 0, 0}, frameV[3] = {0, 1, 0};

void sendColour(const float* colour, long long flags) {
  if (!colour) return;
  if (flags & 0x40000000) {
    glColor4fv(colour);
    return;
  }
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
  float white[4] = {1, 1, 1, 1};
  if (nkr > 1) white[0] = kr[1].r, white[1] = kr[1].g, white[2] = kr[1].b, white[3] = kr[1].a;
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, gfPreferenceIs("shineStyle", "color") ? colour : white);
}

}  // namespace spheres

using namespace spheres;

int sphereRings(double radius, int q) {
  int L = static_cast<int>(std::floor((0.5 + radius) * std::pow(std::max(q, 0), 0.65)));
  if (L + 1 <= 3) return 2;
  return std::min(L, 29);
}

int stickFacets(int q) { return 2 * q < 3 ? 4 : 2 * q; }

void mkBallNow(const double* centre, int full, double radius) {
  const int L = sphereRings(radius, quality());
  auto draw = batch.open ? batchHemisphere : drawHemisphere;
  if (full) {
    const double mirror[3] = {centre ? centre[0] : 0, centre ? centre[1] : 0, centre ? centre[2] : 0};
    draw(makeHemisphere(mirror, radius, L, -1.0), L, -1.0);
  }
  draw(makeHemisphere(centre, radius, L, 1.0), L, 1.0);
}

void solidBatchBegin(const float* specular) {
  flushBatch();
  batchedSticks.clear();
  batch.open = true;
  std::copy(specular, specular + 4, batch.specular);
}

bool solidBatching() { return batch.open; }

void solidBatchColour(const float* rgba) { std::copy(rgba, rgba + 4, batch.colour); }

void solidBatchEnd() {
  flushBatch();
  batch.open = false;
  std::vector<float>().swap(batch.pos), std::vector<float>().swap(batch.nrm), std::vector<float>().swap(batch.col);
  std::vector<unsigned>().swap(batch.idx), std::vector<unsigned>().swap(batch.apart);
  std::vector<SolidStickEnds>().swap(batchedSticks);
}

SolidBatchMark solidBatchMark() {
  batch.discs.clear();  // those of earlier items stay where they are
  return {batch.chunks, batch.idx.size()};
}

void solidBatchSetApart(const SolidBatchMark& m) {
  Batch& b = batch;
  // A chunk drawn since the mark took the item's first triangles along.
  const size_t from = m.chunk == b.chunks ? m.indices : 0;
  size_t at = from;
  for (const auto& d : b.discs) {
    if (d.first < from) continue;
    b.apart.insert(b.apart.end(), b.idx.begin() + long(at), b.idx.begin() + long(d.first));
    b.apartInside.insert(b.apartInside.end(), b.idx.begin() + long(d.first), b.idx.begin() + long(d.second));
    at = d.second;
  }
  b.apart.insert(b.apart.end(), b.idx.begin() + long(at), b.idx.end());
  b.idx.resize(from);
  b.discs.clear();
}

bool solidBatchDrawOpen() {
  drawChunk(batch.idx);
  batch.idx.clear(), batch.discs.clear();
  return !batch.apart.empty() || !batch.apartInside.empty();
}

bool solidBatchDrawApart() {
  drawChunk(batch.apart);
  batch.apart.clear();
  if (!batch.apartInside.empty()) return true;
  clearChunk();
  return false;
}

void solidBatchDrawApartInside() {
  drawChunk(batch.apartInside);
  clearChunk();
}

void solidBatchForgetSticks() { batchedSticks.clear(); }

int solidBatchStickCount() { return int(batchedSticks.size()); }

const SolidStickEnds& solidBatchStick(int i) { return batchedSticks[size_t(i)]; }

int sphereCacheCount() { return sh && sh->ext ? sh->ext->nSphereLists : 0; }

int vkSphereIndex(int flags, double radius) {
  if (!sh || !sh->ext) return SPHERE_LI_OFF;
  GF_WINDOW_DATA_EXT* g = sh->ext;
  if (radius == 0) {
    g->nSphereLists = 0;
    return SPHERE_LI_OFF;
  }
  const double r = hundredths(radius);
  if (flags & SPHERE_NOW) {
    mkBallNow(nullptr, 0, r);
    return 0;
  }
  const int q = quality();
  for (int i = 0; i < g->nSphereLists; ++i) {
    if (g->sphereRadius[i] != r || g->sphereQuality[i] != q) continue;
    // A list that died with an earlier context is made again in place.
    const int list = SPHERE_LI_OFF + 2 * i;
    if (!glIsList(GLuint(list))) {
      glNewList(GLuint(list), GL_COMPILE);
      hemisphereList(r);
      glEndList();
    }
    return list;
  }
  if (g->nSphereLists >= SPHERE_CACHE_MAX) {
    wrer("[588] too many different atom radii");
    return SPHERE_LI_OFF;
  }
  const int list = SPHERE_LI_OFF + 2 * g->nSphereLists;
  if (glIsList(GLuint(list))) glDeleteLists(GLuint(list), 1);
  glNewList(GLuint(list), GL_COMPILE);
  hemisphereList(r);
  glEndList();
  g->sphereRadius[g->nSphereLists] = r;
  g->sphereQuality[g->nSphereLists] = q;
  ++g->nSphereLists;
  return list;
}

void drawCircle1(double R, double Y) {
  if (Y > R || Y < -R) return;
  const double rr = std::sqrt(std::max(0.0, R * R - Y * Y));
  const double z = Y > 0 ? Y - 0.001 : Y + 0.001;
  glBegin(GL_TRIANGLE_FAN);
  for (int d = 0; d <= 360; d += 2) {
    const double a = d * M_PI / 180;
    glVertex3d(rr * std::cos(a), rr * std::sin(a), z);
  }
  glEnd();
}

namespace {

// The ball placed by matrix m: the list, or with BALL_FULL both halves.
void callBall(const double* m, int list, bool full) {
  glPushMatrix();
  glLoadMatrixd(m);
  if (glIsList(GLuint(list))) glCallList(GLuint(list));
  if (full) {
    double o[16];
    std::copy(m, m + 16, o);
    for (int i = 4; i < 12; ++i) o[i] = -o[i];
    glLoadMatrixd(o);
    if (glIsList(GLuint(list))) glCallList(GLuint(list));
  }
  glPopMatrix();
}

// The stencil cap: the hemisphere marks its inside where the near plane
// cuts it, then a square on the near plane fills the marked pixels.
void stencilCap(const double* m, int list, double radius, const double* P) {
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 1, 1);
  glStencilOp(GL_KEEP, GL_INVERT, GL_INVERT);
  callBall(m, list, false);
  glStencilFunc(GL_EQUAL, 1, 1);
  glStencilOp(GL_KEEP, GL_ZERO, GL_ZERO);
  double p[16];
  std::copy(P, P + 16, p);
  p[10] = 0, p[14] = -1;
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadMatrixd(p);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadMatrixd(m);
  glBegin(GL_TRIANGLE_FAN);
  glVertex3d(-radius, -radius, 0);
  glVertex3d(radius, -radius, 0);
  glVertex3d(radius, radius, 0);
  glVertex3d(-radius, radius, 0);
  glEnd();
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glDisable(GL_STENCIL_TEST);
}

}  // namespace

void mkBall(const double* view, void*, unsigned long long flags, double x, double y, double z, double radius) {
  if (!view) {
    const double c[3] = {x, y, z};
    mkBallNow(c, 1, radius);
    return;
  }
  const double* M = view;
  const double* P = view + 17;
  double e[3];
  for (int i = 0; i < 3; ++i) e[i] = M[i] * x + M[4 + i] * y + M[8 + i] * z + M[12 + i];
  const double scale[3] = {P[0], P[5], P[10]}, off[3] = {P[12], P[13], P[14]};
  for (int i = 0; i < 3; ++i) {
    if (scale[i] == 0) continue;
    double lo = (-1 - off[i]) / scale[i], hi = (1 - off[i]) / scale[i];
    if (lo > hi) std::swap(lo, hi);
    if (e[i] + radius < lo || e[i] - radius > hi) return;
  }
  // Level of detail: fewer rings for balls small on screen.
  const double D = P[0] * radius * wwWidth();
  int list;
  if (D < 100) {
    const long long q = settingInteger("GRAPHICS.quality", 5);
    setSettingInteger("GRAPHICS.quality", std::max(1LL, (long long)std::ceil(q * std::max(D, 0.0) / 100)));
    list = vkSphereIndex(0, radius);
    setSettingInteger("GRAPHICS.quality", q);
  } else {
    list = vkSphereIndex(0, radius);
  }
  const bool full = flags & BALL_FULL;
  double m[16];
  if (full) {
    std::copy(M, M + 16, m);
  } else {
    std::fill(m, m + 16, 0.0);
    m[0] = 1, m[5] = 1, m[10] = -1, m[15] = 1;
  }
  m[12] = e[0], m[13] = e[1], m[14] = e[2];
  if (full) {
    callBall(m, list, true);
    return;
  }
  const int caps = settingChoice("GRAPHICS.cpkClipCaps", 1);
  const double Yc = P[10] != 0 ? -((-1 - P[14]) / P[10] - e[2]) : radius + 1;
  if (caps == 2) {
    if (-radius < Yc && Yc < radius) {
      glPushMatrix();
      glLoadMatrixd(m);
      drawCircle1(radius, Yc);
      glPopMatrix();
    }
    callBall(m, list, false);
    return;
  }
  const bool stencilStereo = vxHdwStereo && stereoMode != 2;
  if (caps == 1 && !stencilStereo && !(flags & BALL_NO_STENCIL) && Yc <= radius) {
    if (Yc < 0) return;
    stencilCap(m, list, radius, P);
    return;
  }
  callBall(m, list, false);
}

void drawStick(int F, int textured, double r, double offset) {
  glBegin(GL_TRIANGLE_STRIP);
  for (int i = 0; i <= F; ++i) {
    const double a = i == F ? 0.0 : -kTwoPi * i / F;
    const double b = a - M_PI / F;
    if (textured) glTexCoord1d(4.0 * i / F - offset);
    glNormal3d(-std::sin(a), -std::cos(a), 0);
    glVertex3d(r * std::sin(a), r * std::cos(a), 0);
    if (textured) glTexCoord1d(4.0 * (i + 0.5) / F);
    glNormal3d(-std::sin(b), -std::cos(b), 0);
    glVertex3d(r * std::sin(b), r * std::cos(b), -1);
  }
  glEnd();
}

double makeStickList(int list, int textured, double radius, double offset) {
  const double r = hundredths(radius);
  const int F = stickFacets(quality());
  const int k = list - 10098;
  GF_WINDOW_DATA_EXT* g = sh ? sh->ext : nullptr;
  if (g && k >= 0 && k < 8) {
    if (g->stickListFacets[k] == F && g->stickListRadius[k] == r && g->stickListTextured[k] == textured &&
        glIsList(GLuint(list)))
      return r;
    g->stickListFacets[k] = F, g->stickListRadius[k] = r, g->stickListTextured[k] = textured;
  }
  if (glIsList(GLuint(list))) glDeleteLists(GLuint(list), 1);
  glNewList(GLuint(list), GL_COMPILE);
  drawStick(F, textured, r, offset);
  glEndList();
  return r;
}

void resetStickListCache() {
  if (!sh || !sh->ext) return;
  for (int k = 0; k < 8; ++k) sh->ext->stickListFacets[k] = 0;
}

void makeStickNow(const double* A, const double* Bin, const float* colour, int textured, long long flags,
                  double r, double offset) {
  double B[3] = {Bin[0], Bin[1], Bin[2]};
  if (flags & STICK_UNIT_AXIS) {
    const double l = std::sqrt(B[0] * B[0] + B[1] * B[1] + B[2] * B[2]);
    if (l > 0) B[0] /= l, B[1] /= l, B[2] /= l;
  }
  double* u = frameU;
  double* v = frameV;
  if (flags & 0x10000000) {
    v[0] = -v[0], v[1] = -v[1], v[2] = -v[2];
  } else if (!(flags & 0x4000000)) {
    double l;
    if (std::fabs(B[0]) > std::fabs(B[1])) {
      l = std::sqrt(B[0] * B[0] + B[2] * B[2]);
      u[0] = -B[2] / l, u[1] = 0, u[2] = B[0] / l;
    } else if ((l = std::sqrt(B[1] * B[1] + B[2] * B[2])) > 0) {
      u[0] = 0, u[1] = -B[2] / l, u[2] = B[1] / l;
    } else {
      u[0] = 1, u[1] = 0, u[2] = 0;  // zero axis: any frame
    }
    v[0] = B[1] * u[2] - B[2] * u[1], v[1] = B[2] * u[0] - B[0] * u[2], v[2] = B[0] * u[1] - B[1] * u[0];
    l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 0) v[0] /= l, v[1] /= l, v[2] /= l;
  }
  const int F = stickFacets(quality());
  if (batch.open && colour && !textured && !(flags & 0x40000000)) {
    batchStick(A, B, u, v, colour, F, r);
    return;
  }
  sendColour(colour, flags);
  glBegin(GL_TRIANGLE_STRIP);
  for (int i = 0; i <= F; ++i) {
    const double a = i == F ? 0.0 : -kTwoPi * i / F;
    const double b = a - M_PI / F;
    double n[3], m[3];
    for (int c = 0; c < 3; ++c) {
      n[c] = std::sin(a) * u[c] + std::cos(a) * v[c];
      m[c] = std::sin(b) * u[c] + std::cos(b) * v[c];
    }
    if (textured) glTexCoord1d(4.0 * i / F - offset);
    glNormal3d(-n[0], -n[1], -n[2]);
    glVertex3d(A[0] + r * n[0], A[1] + r * n[1], A[2] + r * n[2]);
    if (textured) glTexCoord1d(4.0 * (i + 0.5) / F);
    glNormal3d(-m[0], -m[1], -m[2]);
    glVertex3d(A[0] + r * m[0] - B[0], A[1] + r * m[1] - B[1], A[2] + r * m[2] - B[2]);
  }
  glEnd();
}
