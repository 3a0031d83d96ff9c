// The ribbon sweep: protein guide points (carbonyl carbons, shifted out of
// strands along the carbonyl) with side vectors that keep one sign along
// the chain, natural cubic splines through them, and the sweep of a box,
// arrow, round or stadium cross-section along the curve, S segments per
// residue, each residue in its own colour. The nucleic guides come from
// graphics/render/ribbonna.cpp; the sweep is shared.
#include "graphics/render/ribbon.h"

#include <algorithm>  // for std::max
#include <cmath>      // for floor, sqrt, remainder
#include <cstring>    // for strcmp

#include <GL/gl.h>

#include "engine/forcefield/energy/colortable.h"
#include "engine/io/write/colorlookup.h"
#include "engine/shell/interp/objloops.h"  // for fuatdisq
#include "engine/objects/build/objnames.h"  // for mlst, rest
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"  // for isVirtual, slotBit
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/util/splinegrid.h"  // for spline, splint
#include "engine/util/vkalloc.h"
#include "graphics/render/glsetup.h"  // for the settings
#include "graphics/display/dscolor.h"
#include "graphics/display/dsstate.h"

namespace ribbon {

const int kGraphSlot = 6;               // as_graph
const uint32_t kConnectedBit = 0x4;     // molecule connected to the mouse
const uint32_t kContrastBit = 0x100000; // residue word: contrast colour
const unsigned char kMissingMark = 0x80;  // reference atom missing (during a call)
const int kNucleicKind = 2, kCterKind = 6;
const float kCos15 = 0.9659258f, kSin15 = 0.25881904f;  // alphaCorrect
enum { STYLE_CYLINDERS = 1, STYLE_SMOOTH = 4 };

Guides guides;
// Second derivatives of the six splines and the spline work space.
float second[6][RIBBON_MAX_RUN + 2];
float splineWork[RIBBON_MAX_RUN + 2];
float coord[6][RIBBON_MAX_RUN + 2];

// The workspace: unit circle, two rings and their normals, kept between
// calls and only grown.
float* workspace = nullptr;
long long workspaceFloats = 0;
int circleN = 0;

V3 unit(V3 a) {
  float l = std::sqrt(dot(a, a));
  return l > 0 ? (1 / l) * a : a;
}

unsigned char code(const S_RE* r) { return static_cast<unsigned char>(r->ss); }
void setMark(S_RE* r) { r->ss = static_cast<char>(code(r) | kMissingMark); }
void clearMark(S_RE* r) { r->ss = static_cast<char>(code(r) & ~kMissingMark); }
V3 position(const S_AT* a) { return {static_cast<float>(a->x), static_cast<float>(a->y), static_cast<float>(a->z)}; }

float lastColour[4] = {1, 1, 1, 1};
float lastSpecular[4] = {1, 1, 1, 1};

Shading currentShading() {
  Shading s;
  s.selectionBit = slotBit(kGraphSlot);
  s.highlight = settingChoice("GRAPHICS.selectionStyle", 1) >= 2;
  s.whiteShine = settingChoice("shineStyle", 0) == 0;
  s.lightyellow = nkr > 0 ? vkfnkr("lightyellow") : -2;
  return s;
}

// Palette record of a colour byte: below nkr the named colour, else the
// user rainbow 128 records further.
const S_KRCD& record(int c) {
  int i = c < nkr ? c : c + 128;
  return kr[i < KR_SIZE ? i : KR_SIZE - 1];
}

void setResidueColour(const Shading& shade, const S_RE* residue, unsigned char c, bool contrast) {
  const S_KRCD& k = record(c);
  float rgba[4] = {k.r, k.g, k.b, k.a};
  if (contrast && (residue->dsw[0] & kContrastBit))
    for (int j = 0; j < 3; j++) rgba[j] = static_cast<float>(std::remainder(rgba[j], 1.0) + 0.5);
  bool selected = shade.highlight && (residue->selMask & shade.selectionBit);
  bool connected = vxConnect && residue->ml && (residue->ml->selMask & kConnectedBit);
  if ((selected || connected) && shade.lightyellow >= 0) {
    const S_KRCD& y = kr[shade.lightyellow];
    rgba[0] = y.r, rgba[1] = y.g, rgba[2] = y.b, rgba[3] = y.a;
  }
  const float white[4] = {kr[1].r, kr[1].g, kr[1].b, kr[1].a};
  for (int j = 0; j < 4; j++) lastColour[j] = rgba[j], lastSpecular[j] = shade.whiteShine ? white[j] : rgba[j];
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, lastSpecular);
  glColor4fv(rgba);
}

// Mesa (22.3) keeps, of the primitives compiled into a display list
// between two attribute changes, only the first run of one kind: strips
// after a fan, or a fan after strips, are lost. Fans and quads are kept
// apart by sending the specular material and the colour again (an equal
// colour alone is not a change).
void reissueColour() {
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, lastSpecular);
  glColor4fv(lastColour);
}

// ---- protein guides

// The residue's atom of that name; *stop is the atom at which the walk
// over the residue's atoms left it (null when it ran off the chain).
S_AT* namedAtom(const S_RE* r, const char* name, S_AT** stop) {
  S_AT* a = r->firstAtom;
  for (; a && a->re == r; a = a->next)
    if (std::strcmp(a->name, name) == 0) {
      *stop = a;
      return a;
    }
  *stop = a;
  return nullptr;
}

struct MissReport {
  bool on;  // l_bug with the mouse not connected
  int misses = 0;
  void miss(const char* group, const S_RE* r) {
    if (on && ++misses <= 4) wrou(" bug_warn> reference group [%s] not found in: %s\n", group, rest(r));
    if (!on) misses++;
  }
};

// Fills the slots that no residue set (residues of another kind, residues
// without atoms) from the nearest set neighbour, so the splines never read
// unset values. False when no slot was set.
bool fillUnset(Guides& g, const bool* set, int n) {
  int last = -1;
  for (int i = 1; i <= n; i++)
    if (set[i]) last = i;
  if (last < 0) return false;
  for (int i = 1; i <= n; i++) {
    if (set[i]) continue;
    int best = -1;
    for (int d = 1; best < 0; d++) {
      if (i - d >= 1 && set[i - d]) best = i - d;
      else if (i + d <= n && set[i + d]) best = i + d;
    }
    g.p[i] = g.p[best];
    g.d[i] = g.d[best];
  }
  return true;
}

// Guide points and side vectors of a protein run; false when no residue
// could give one (nothing to draw).
bool proteinGuides(S_RE* first, int n, Guides& g) {
  static bool set[RIBBON_MAX_RUN + 2];
  const int kind = residueKind(first);
  const bool bug = settingOn("l_bug");
  MissReport report{bug && !vxConnect};
  float sigma = 1;
  V3 raw{0, 0, 0}, lastD{0, 0, 0};
  bool haveD = false;
  S_RE* r = first;
  for (int i = 1; i <= n; i++, r = r ? r->next : nullptr) {
    g.t[i] = static_cast<float>(i);
    set[i] = false;
    if (!r || residueKind(r) != kind || !residueAtoms(r)) continue;  // passed over, index consumed
    S_AT* stop = nullptr;
    S_AT* G = namedAtom(r, "c", &stop);
    if (!G) {
      if (r->next && residueKind(r->next) == kCterKind && residueAtoms(r->next)) {
        G = r->next->firstAtom;
      } else {
        G = stop && stop->prev ? stop->prev : r->firstAtom;
        setMark(r);
        report.miss("C", r);
      }
    }
    g.p[i] = position(G);
    if (bug && haveD) {
      V3 step = g.p[i] - g.p[i - 1];
      float len = std::sqrt(dot(step, step));
      if (len > 4.1f) wrou(" Break of %.2fA before %s\n", len, rest(r));
    }
    S_AT* O = namedAtom(r, "o", &stop);
    bool offChain = false;
    if (!O) {
      setMark(r);
      report.miss("O", r);
      O = stop;
      offChain = stop == nullptr;
    }
    if (!offChain) {
      S_AT* V = O;
      double d2 = fuatdisq(G, O);
      if (d2 < 0.1 || std::strcmp(G->name, O->name) == 0) {
        if (O->next) {
          V = O->next;
          if (std::strcmp(V->name, "o") == 0) clearMark(r);
        } else {
          V = G->prev ? G->prev : O;
        }
      } else if (d2 > 7.0) {
        V = G->prev ? G->prev : O;
      }
      raw = position(G) - position(V);
    }
    if (code(r) == 'E') g.p[i] = g.p[i] + 0.35f * raw;
    V3 d = sigma * raw;
    if (haveD && dot(d, lastD) < 0) {
      d = -1.0f * d;
      sigma = -sigma;
    }
    g.d[i] = lastD = d;
    haveD = set[i] = true;
  }
  if (report.on && report.misses >= 5)
    wrou(" bug_warn> ... and %d more reference atoms not found\n", report.misses - 4);
  if (!fillUnset(g, set, n)) return false;
  g.t[0] = 0;
  g.p[0] = g.p[1];
  if (S_AT* a = residueAtoms(first)) {
    if (isVirtual(a)) a = a->next ? a->next->next : nullptr;
    if (a) g.p[0] = position(a);
  }
  g.d[0] = g.d[1];
  return true;
}

// ---- splines

void buildSplines(const Guides& g, int n) {
  for (int i = 0; i <= n; i++) {
    coord[0][i] = g.p[i].x, coord[1][i] = g.p[i].y, coord[2][i] = g.p[i].z;
    coord[3][i] = g.d[i].x, coord[4][i] = g.d[i].y, coord[5][i] = g.d[i].z;
  }
  for (int c = 0; c < 6; c++) spline(g.t, coord[c], n + 1, second[c], splineWork);
}

V3 evaluate(const Guides& g, int n, int block, float t) {
  V3 v;
  splint(g.t, coord[block], second[block], n + 1, t, &v.x);
  splint(g.t, coord[block + 1], second[block + 1], n + 1, t, &v.y);
  splint(g.t, coord[block + 2], second[block + 2], n + 1, t, &v.z);
  return v;
}

// ---- the sweep

struct Corners {
  V3 c[5];  // c[4] = c[0]
};

Corners boxCorners(V3 p, V3 b, V3 nn, float Z, float h) {
  Corners k;
  k.c[0] = p + h * b - Z * nn;
  k.c[1] = p + h * b + Z * nn;
  k.c[2] = p - h * b + Z * nn;
  k.c[3] = p - h * b - Z * nn;
  k.c[4] = k.c[0];
  return k;
}

// Face normals 0..3, each pointing into the solid: -b, -n, +b, +n.
void faceNormals(V3 b, V3 nn, V3* out) {
  out[0] = -1.0f * b, out[1] = -1.0f * nn, out[2] = b, out[3] = nn;
}

inline void vertex(V3 p) { glVertex3f(p.x, p.y, p.z); }
inline void normal(V3 p) { glNormal3f(p.x, p.y, p.z); }

void quad(V3 nrm, V3 a, V3 b, V3 c, V3 d) {
  reissueColour();
  glBegin(GL_QUADS);
  normal(nrm);
  vertex(a), vertex(b), vertex(c), vertex(d);
  glEnd();
  reissueColour();
}

struct Sweep {
  // resolution and dimensions
  int N, S, A;
  float w, h, r;
  bool nucleic, worm, smooth, cylinders, bug;
  Shading shade;
  // rings: points and normals of the previous and the new ring
  float* circle;  // N + 1 pairs cos, sin
  float* ringPts[2];
  float* ringNrm[2];
  int prev = 0;                  // which block holds the previous ring
  int iMinus = -1, iPlus = -1;   // flattening indices of the previous ring
  Corners prevBox;
  V3 prevFace[4];

  V3 ringPoint(int block, int k) const {
    const float* q = ringPts[block] + 3 * k;
    return {q[0], q[1], q[2]};
  }
  V3 ringNormal(int block, int k) const {
    const float* q = ringNrm[block] + 3 * k;
    return {q[0], q[1], q[2]};
  }
  void setPoint(int block, int k, V3 p) {
    float* q = ringPts[block] + 3 * k;
    q[0] = p.x, q[1] = p.y, q[2] = p.z;
  }
  void setNormal(int block, int k, V3 p) {
    float* q = ringNrm[block] + 3 * k;
    q[0] = p.x, q[1] = p.y, q[2] = p.z;
    if (k == 0) setNormalRaw(block, N, p);
    if (k == N) setNormalRaw(block, 0, p);
  }
  void setNormalRaw(int block, int k, V3 p) {
    float* q = ringNrm[block] + 3 * k;
    q[0] = p.x, q[1] = p.y, q[2] = p.z;
  }

  // A round ring of radius r at c in the frame (u, v): point k = c - r e_k
  // with normal e_k, point N repeating point 0.
  void buildRing(int block, V3 c, V3 u, V3 v) {
    for (int k = 0; k <= N; k++) {
      V3 e = circle[2 * k] * u + circle[2 * k + 1] * v;
      setPoint(block, k, c - r * e);
      setNormalRaw(block, k, e);
    }
  }
  // The stadium: points on the +n side pushed by +Z n, the others by -Z n;
  // the points where the side changes take the flat faces' normals.
  void flatten(int block, V3 u, V3 v, V3 b, V3 nn, float Z, int* jMinus, int* jPlus) {
    float un = dot(u, nn), vn = dot(v, nn);
    auto side = [&](int k) { return circle[2 * k] * un + circle[2 * k + 1] * vn; };
    *jMinus = *jPlus = -1;
    for (int k = 0; k <= N; k++) {
      V3 p = ringPoint(block, k);
      setPoint(block, k, side(k) < 0 ? p + Z * nn : p - Z * nn);
    }
    for (int k = 1; k <= N; k++) {
      if (side(k) < 0 && side(k - 1) >= 0 && *jMinus < 0) *jMinus = k;
      if (side(k) >= 0 && side(k - 1) < 0 && *jPlus < 0) *jPlus = k;
    }
    if (*jMinus > 0) setNormal(block, *jMinus, -1.0f * b), setNormal(block, *jMinus - 1, -1.0f * b);
    if (*jPlus > 0) setNormal(block, *jPlus, b), setNormal(block, *jPlus - 1, b);
  }

  // The caps: fans around the centre, through points N down to 0 (start)
  // or 0 up to N (end).
  void startCapFan(int block, V3 centre, V3 t) { capFan(block, centre, t, false); }
  void endCapFan(int block, V3 centre, V3 t) { capFan(block, centre, -1.0f * t, true); }
  void capFan(int block, V3 centre, V3 nrm, bool up) {
    reissueColour();
    glBegin(GL_TRIANGLE_FAN);
    normal(nrm);
    vertex(centre);
    for (int q = 0; q <= N; q++) vertex(ringPoint(block, up ? q : N - q));
    glEnd();
    reissueColour();
  }
};

bool prepareWorkspace(Sweep& sw) {
  const long long W = std::max(32, 4 * sw.N + 4);
  if (5 * W > workspaceFloats) {
    if (!NRENEW(workspace, float, 5 * W)) return false;
    workspaceFloats = 5 * W;
    circleN = 0;
  }
  sw.circle = workspace;
  sw.ringPts[0] = workspace + W, sw.ringPts[1] = workspace + 2 * W;
  sw.ringNrm[0] = workspace + 3 * W, sw.ringNrm[1] = workspace + 4 * W;
  if (circleN != sw.N) {
    const double twoPi = 2 * M_PI;
    for (int k = 1; k < sw.N; k++) {
      sw.circle[2 * k] = static_cast<float>(std::cos(twoPi * k / sw.N));
      sw.circle[2 * k + 1] = static_cast<float>(std::sin(twoPi * k / sw.N));
    }
    sw.circle[0] = sw.circle[2 * sw.N] = 1;
    sw.circle[1] = sw.circle[2 * sw.N + 1] = 0;
    circleN = sw.N;
  }
  return true;
}

// The perpendicular that starts the tube frame for tangent t.
V3 seedPerpendicular(V3 t) {
  V3 u = std::fabs(t.x) > std::fabs(t.y) ? V3{-t.z, 0, t.x} : V3{0, -t.z, t.y};
  V3 n = unit(u);
  return dot(n, n) > 0 ? n : V3{1, 0, 0};
}

// A unit chord, or the previous direction when the chord has no length.
V3 direction(V3 from, V3 to, V3 previous) {
  V3 d = to - from;
  return dot(d, d) > 0 ? unit(d) : previous;
}

// Face normal b = unit(D x t); the previous one when D is along t.
V3 faceNormal(V3 d, V3 t, V3 previous) {
  V3 b = cross(d, t);
  return dot(b, b) > 1e-12f ? unit(b) : previous;
}

void sweep(Sweep& sw, S_RE* first, int n, float t0) {
  const Guides& g = guides;
  const int S = sw.S, A = sw.A, total = S * n;
  const float dt = 1.0f / S;
  V3 pCur = evaluate(g, n, 0, t0), pNext = evaluate(g, n, 0, t0 + dt);
  V3 t = direction(pCur, pNext, V3{1, 0, 0});
  V3 u = seedPerpendicular(t), v = cross(t, u);
  V3 b = faceNormal(evaluate(g, n, 3, t0), t, v), nn = cross(t, b);
  const float white[4] = {kr[1].r, kr[1].g, kr[1].b, kr[1].a};
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
  S_RE* re = first;
  int prevKind = '_';
  for (int s = 1; s <= total; s++) {
    const int r = (s - 1) % S + 1;
    const float tt = static_cast<float>(s) / S;
    bool moved = r == 1 && s > S && re->next;
    if (moved) re = re->next;
    if (s == 1 || moved) {
      setResidueColour(sw.shade, re, re->ribbonColor, true);
      if (sw.bug) wrou("***\t%d\t%f\t%s\n", s, tt, rest(re));
    }
    if (sw.bug) wrou("%d\t%d\t%d\t%f\t%s\n", s, r, static_cast<int>(std::rint(tt + 0.32)), tt, rest(re));
    // look-ahead and frame transport
    V3 pAfter = pNext, t2;
    if (s < total) {
      pAfter = evaluate(g, n, 0, t0 + (s + 1) * dt);
      t2 = direction(pCur, pAfter, t);
    } else {
      t2 = direction(pCur, pNext, t);
    }
    V3 u2 = unit(cross(v, t2));
    if (dot(u2, u2) == 0) u2 = seedPerpendicular(t2);
    V3 v2 = cross(t2, u2);
    V3 b2 = faceNormal(evaluate(g, n, 3, t0 + tt), t2, b), n2 = cross(t2, b2);
    // kinds: this segment's k, the next residue's c, the previous residue's p
    int k, c, p = 0;
    bool flat, change;
    if (sw.nucleic) {
      k = sw.worm ? '_' : 'H';
      flat = !sw.worm;
      c = 0;
      change = s == total || !re->next;
    } else {
      const bool cylHelix = sw.cylinders && residueKind(re) == 0 && code(re) == 'H';
      k = sw.worm || cylHelix ? '_' : code(re);
      flat = k == 'H' || k == 'E';
      if (s == total || !re->next)
        c = 0;
      else if (sw.worm || cylHelix)
        c = '_';
      else
        c = code(re->next);
      if (sw.smooth) {
        if (sw.worm || cylHelix) {
          p = '_';
        } else if (S_AT* a = residueAtoms(re)) {
          if (a->prev && a->prev->re) p = code(a->prev->re);
        }
      }
      if (k == 'H' || (c == 'H' && r == S)) {
        V3 bt = kCos15 * b2 - kSin15 * n2, nt = kSin15 * b2 + kCos15 * n2;
        b2 = bt, n2 = nt;
      }
      change = c != k;
    }
    if (sw.bug) wrou("%c", k);
    // half-width
    float Z = sw.w;
    const bool arrowStart = k == 'E' && r == S - A + 1;
    if (k == 'E' && ((c != 'E' && r >= S - A + 1) || s >= total - A + 1)) {
      Z = 1.5f * sw.w * (S - r) / A;
    } else if (!sw.nucleic && sw.smooth && k == 'H') {
      if (c == 'H' && p == 'H') {
        Z = sw.w;
      } else {
        float a = c == 'H' ? static_cast<float>(r) / S : static_cast<float>(S - r) / S;
        Z = (3 - 2 * a) * a * a * sw.w;
      }
    }
    const bool box = flat && (!sw.smooth || sw.nucleic);
    if (box) {
      if (s == 1 || prevKind != (sw.nucleic ? 'H' : 'E')) {
        sw.prevBox = boxCorners(pCur, b, nn, sw.w, sw.h);
        faceNormals(b, nn, sw.prevFace);
        const Corners& q = sw.prevBox;
        quad(t, q.c[0], q.c[3], q.c[2], q.c[1]);
      }
      if (arrowStart && !sw.smooth) {
        Corners narrow = sw.prevBox;
        Corners wide = boxCorners(pCur, b, nn, 1.5f * sw.w, sw.h);
        quad(t, narrow.c[1], wide.c[1], wide.c[2], narrow.c[2]);
        quad(t, narrow.c[3], wide.c[3], wide.c[0], narrow.c[0]);
        sw.prevBox = wide;
      }
      Corners next = boxCorners(pNext, b2, n2, Z, sw.h);
      V3 face[4];
      faceNormals(b2, n2, face);
      for (int j = 0; j < 4; j++) {
        glBegin(GL_TRIANGLE_STRIP);
        normal(face[j]);
        vertex(next.c[j + 1]);
        vertex(next.c[j]);
        normal(sw.prevFace[j]);
        vertex(sw.prevBox.c[j + 1]);
        vertex(sw.prevBox.c[j]);
        glEnd();
      }
      if (change && k == 'H' && r == S) quad(-1.0f * t2, next.c[0], next.c[1], next.c[2], next.c[3]);
      sw.prevBox = next;
      for (int j = 0; j < 4; j++) sw.prevFace[j] = face[j];
      prevKind = sw.nucleic ? 'H' : 'E';
    } else {
      if (prevKind != 'E' && prevKind != 'H') sw.iMinus = sw.iPlus = -1;
      const bool flatten = flat && sw.smooth;
      if (k != prevKind || s == 1) {
        sw.buildRing(sw.prev, pCur, u, v);
        sw.iMinus = sw.iPlus = -1;
        if (k == 'E' && sw.smooth) sw.flatten(sw.prev, u, v, b, nn, Z, &sw.iMinus, &sw.iPlus);
        sw.startCapFan(sw.prev, pCur, t);
      }
      if (arrowStart && sw.smooth) {
        // the shoulder: the ring's copy pushed outwards by w/2 on each side
        glBegin(GL_TRIANGLE_STRIP);
        normal(t);
        for (int q = 0; q <= sw.N; q++) {
          V3 pt = sw.ringPoint(sw.prev, q);
          V3 out = dot(pt - pCur, nn) > 0 ? pt + 0.5f * sw.w * nn : pt - 0.5f * sw.w * nn;
          vertex(pt);
          vertex(out);
          sw.setPoint(sw.prev, q, out);
        }
        glEnd();
      }
      const int fresh = 1 - sw.prev;
      sw.buildRing(fresh, pNext, u2, v2);
      int jMinus = -1, jPlus = -1;
      if (flatten) sw.flatten(fresh, u2, v2, b2, n2, Z, &jMinus, &jPlus);
      // index shift that keeps the flat faces of the two rings paired
      int m = 0;
      if (flatten && sw.iMinus > 0 && jMinus > 0 && sw.iPlus > 0 && jPlus > 0) {
        m = jMinus == 1 || sw.iMinus == 1 ? sw.iPlus - jPlus : sw.iMinus - jMinus;
        m = ((m % sw.N) + sw.N) % sw.N;
      }
      glBegin(GL_TRIANGLE_STRIP);
      for (int q = 0; q <= sw.N; q++) {
        int a = q % sw.N, o = (q + m) % sw.N;
        normal(sw.ringNormal(fresh, a));
        vertex(sw.ringPoint(fresh, a));
        normal(sw.ringNormal(sw.prev, o));
        vertex(sw.ringPoint(sw.prev, o));
      }
      glEnd();
      if (change && r == S) sw.endCapFan(fresh, pNext, t2);
      sw.prev = fresh;
      sw.iMinus = jMinus, sw.iPlus = jPlus;
      prevKind = k;
    }
    pCur = pNext, pNext = pAfter, t = t2, u = u2, v = v2, b = b2, nn = n2;
  }
  if (sw.bug) wrou("\n");
}

}  // namespace ribbon

RibbonResolution ribbonResolution(int q) {
  RibbonResolution res;
  res.ringPoints = std::max(3, static_cast<int>(std::floor(2.0 * q - 1.5)));
  res.segments = std::max(5, 5 * static_cast<int>(std::floor(q / 5.0 + 0.5)));
  res.arrow = 2 * res.segments / 5;
  return res;
}

int mkRibbon(S_RE_* first, int n, long long) {
  using namespace ribbon;
  if (!first || n <= 0) return 1;
  const bool nucleic = residueKind(first) == kNucleicKind;
  if (n > RIBBON_MAX_RUN) {
    if (nucleic)
      wrer("[605] %s nucl.chain is too long (%d residues)", mlst(first->ml), n);
    else
      wrer("[607] %s protein chain is too long (%d residues)", mlst(first->ml), n);
    return 0;
  }
  Sweep sw;
  RibbonResolution res = ribbonResolution(static_cast<int>(settingInteger("GRAPHICS.quality", 5)));
  sw.N = res.ringPoints, sw.S = res.segments, sw.A = res.arrow;
  if (!prepareWorkspace(sw)) return 0;
  sw.nucleic = nucleic;
  sw.bug = settingOn("l_bug") && !nucleic;
  const int style = settingChoice("ribbonStyle", STYLE_SMOOTH);
  sw.smooth = style == STYLE_SMOOTH;
  sw.cylinders = style == STYLE_CYLINDERS;
  if (nucleic) {
    sw.w = static_cast<float>(settingReal("GRAPHICS.dnaRibbonWidth", 1.2));
    sw.h = sw.w * static_cast<float>(settingReal("GRAPHICS.dnaRibbonRatio", 0.3));
    sw.r = static_cast<float>(settingReal("GRAPHICS.dnaWormRadius", 0.8));
    sw.worm = settingOn("GRAPHICS.dnaRibbonWorm");
  } else {
    sw.w = static_cast<float>(settingReal("GRAPHICS.ribbonWidth", 0.8));
    sw.h = sw.w * static_cast<float>(settingReal("GRAPHICS.ribbonRatio", 0.15));
    sw.worm = settingOn("GRAPHICS.ribbonWorm");
    const double worm = settingReal("GRAPHICS.wormRadius", 0.14);
    if (std::fabs(worm - sw.h) > 0.05 && !sw.worm) {
      setSettingReal("GRAPHICS.wormRadius", sw.h);
      if (settingOn("l_warn"))
        wrwarn(" Warning> GRAPHICS.wormRadius reset to %.3f from GRAPHICS.ribbonWidth*GRAPHICS.ribbonRatio\n",
               sw.h);
      sw.r = sw.h;
    } else {
      sw.r = static_cast<float>(worm);
    }
  }
  sw.shade = currentShading();
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  int ok = 1;
  if (nucleic) {
    bool phosphates = false;
    ok = nucleicGuides(first, n, guides, sw.shade, &phosphates);
    if (ok && phosphates) {
      buildSplines(guides, n);
      sweep(sw, first, n, 0.5f);
    }
  } else {
    if (proteinGuides(first, n, guides)) {
      buildSplines(guides, n);
      sweep(sw, first, n, 0.0f);
    }
    S_RE* r = first;
    for (int i = 0; i <= n && r; i++, r = r->next) clearMark(r);
  }
  return ok;
}
