// The skin build's triangle sink: display, vertex arrays of a graphics
// object, area and volume sums, boundary elements; and the results left
// for the callers at the end of a build.
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/forcefield/energy/bem.h"  // S_FLVECT
#include "engine/forcefield/energy/colortable.h"
#include "engine/forcefield/surface/skin.h"
#include "engine/objects/build/objnames.h"  // atst
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/projectfile/display_services.h"  // atkr
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

// First display list of the skin colour lists; the display library's
// set-up gives the real value.
__attribute__((weak)) int SKINCOLOR_LI_OFF = 0;

namespace skinsink {

const double kWeightExponent = 1.333;  // the constant, not 4/3
const double kDegenerate = 1e-7;

void sub(const double* a, const double* b, double* out) {
  for (int i = 0; i < 3; i++) out[i] = a[i] - b[i];
}
double norm(const double* a) { return std::sqrt(skDot(a, a)); }

// K = (p1 - p0) x (p2 - p0).
void cornerCross(const double (*p)[3], double* k) {
  double e1[3], e2[3];
  sub(p[1], p[0], e1);
  sub(p[2], p[0], e2);
  skCross(k, e1, e2);
}

// The mean of the three unit directions.
void meanDirection(const S_SKTRI& t, double* m) {
  for (int i = 0; i < 3; i++) m[i] = (t.u[0][i] + t.u[1][i] + t.u[2][i]) / 3;
}

// Surface index of the owner: the current atom's, else the block its
// probe-position list sits in (word 0 of the block precedes the list).
int ownerIndex(const S_AT* owner) {
  if (owner == sk.at || !sk.lists) return sk.surfaceIndex;
  S_KOCOCE** list = skProbeList(owner);
  if (!list) return sk.surfaceIndex;
  long long s = (list - 1 - sk.lists) / SK_BLOCK;
  return s >= 0 && s < sk.nSurface ? static_cast<int>(s) : sk.surfaceIndex;
}

// ---- display

// Convex corners 0, 1, 2 with normal -u; concave 2, 1, 0 with normal u.
void drawTriangle(const S_SKTRI& t) {
  skColourList(t.owner);
  skglBegin(0);
  const bool convex = t.kind == SK_CONVEX;
  for (int j = 0; j < 3; j++) {
    const int i = convex ? j : 2 - j;
    double n[3], x[3];
    for (int d = 0; d < 3; d++) {
      n[d] = convex ? -t.u[i][d] : t.u[i][d];
      x[d] = t.c[d] + t.rho * t.u[i][d];
    }
    skglVertex(n, x);
  }
  skglEnd();
}

// ---- area and volume

void measure(const S_SKTRI& t) {
  double k[3], a, term;
  if (t.kind == SK_SADDLE) {
    cornerCross(t.x, k);
    a = norm(k) / 2;
    term = -(2.0 / 3.0) * a * (skDot(t.x[0], t.n[0]) + skDot(t.x[1], t.n[1]) + skDot(t.x[2], t.n[2]));
  } else {
    double m[3];
    cornerCross(t.u, k);
    meanDirection(t, m);
    a = t.rho * t.rho * norm(k) / 2;
    const double sign = t.kind == SK_CONVEX ? 2 : -2;
    term = sign * a * (skDot(t.c, m) + t.rho);
  }
  sk.ntriangles++;
  sk.area += a;
  sk.volume6 += term;
  if (t.owner) t.owner->area += static_cast<float>(a);
}

// ---- vertex arrays

// Grows or creates one array to n vertices: 0 after the message.
int renew(float** member, const char* name, long long n, int line) {
  void* p = vkRenew(*member, sizeof(S_FLVECT), n, name, "S_FLVECT", __FILE__, line);
  if (!p) return 0;
  *member = static_cast<float*>(p);
  return 1;
}

// Doubles the capacity of the vertex arrays; 0 with them freed after the
// message.
int growVertices() {
  const long long want = 2 * (sk.vertexCapacity > 0 ? sk.vertexCapacity : 1);
  if (want > INT_MAX) {
    wrer("%s", NOMORE_MESSAGE[0]);
    return skFreeVertices(), 0;
  }
  const bool colours = sh->krskvx != nullptr;
  if (!renew(&sh->coskvx, "sh->coskvx", want, __LINE__) || !renew(&sh->nrskvx, "sh->nrskvx", want, __LINE__) ||
      (colours && !renew(&sh->krskvx, "sh->krskvx", want, __LINE__)))
    return skFreeVertices(), 0;
  sk.vertexCapacity = want;
  return 1;
}

void putFloats(float* to, const double* v) {
  for (int d = 0; d < 3; d++) to[d] = static_cast<float>(v[d]);
}

// The palette colour of the owner: its own skin colour, else its
// element's.
void ownerColour(const S_AT* a, float* rgb) {
  int k = a ? (a->skinColor ? a->skinColor : atkr(a)) : 0;
  if (k < 0 || k >= KR_SIZE) k = 0;
  rgb[0] = kr[k].r, rgb[1] = kr[k].g, rgb[2] = kr[k].b;
}

// One vertex at nskvx; 0 after a failed growth.
int appendVertex(const double* x, const double* n, const S_AT* colourOf) {
  if (!sh->coskvx || !sh->nrskvx) return 1;  // no arrays for this pass
  if (sh->nskvx >= sk.vertexCapacity && !growVertices()) return 0;
  const long long at = 3LL * sh->nskvx;
  putFloats(sh->coskvx + at, x);
  putFloats(sh->nrskvx + at, n);
  if (sh->krskvx) {
    float* rgb = sh->krskvx + at;
    if (colourOf) ownerColour(colourOf, rgb);
    else rgb[0] = rgb[1] = rgb[2] = 0;
  }
  sh->nskvx++;
  if (sh->nskvx >= sk.vertexCapacity && !growVertices()) return 0;
  return 1;
}

int appendTriangle(const S_SKTRI& t) {
  for (int j = 0; j < 3; j++) {
    double x[3], n[3];
    if (t.kind == SK_SADDLE) {
      if (!appendVertex(t.x[j], t.n[j], nullptr)) return 0;
      continue;
    }
    const bool convex = t.kind == SK_CONVEX;
    const int i = convex ? j : 2 - j;
    for (int d = 0; d < 3; d++) {
      x[d] = t.c[d] + t.rho * t.u[i][d];
      n[d] = convex ? -t.u[i][d] : t.u[i][d];
    }
    if (!appendVertex(x, n, convex ? t.owner : nullptr)) return 0;
  }
  return 1;
}

// ---- boundary elements

void addElement(const S_SKTRI& t) {
  if (!sh->cobuun || !sh->nrbuun || !sh->buel || !sh->buix) return;
  const int s = ownerIndex(t.owner);
  if (s < 0 || s >= sk.nSurface) return;
  const int e = sh->buix[s];
  double k[3], centre[3], v[3], weight = 0, size;
  if (t.kind == SK_SADDLE) {
    cornerCross(t.x, k);
    for (int d = 0; d < 3; d++) centre[d] = (t.x[0][d] + t.x[1][d] + t.x[2][d]) / 3, v[d] = k[d] / 2;
    if (skDot(k, t.n[0]) > 0) v[0] = -v[0], v[1] = -v[1], v[2] = -v[2];
    size = std::fabs(skDot(k, t.n[0]));
  } else {
    double m[3];
    cornerCross(t.u, k);
    meanDirection(t, m);
    const double half = norm(k) / 2, rr = t.rho * t.rho;
    for (int d = 0; d < 3; d++) centre[d] = t.c[d] + t.rho * m[d], v[d] = rr * k[d] / 2;
    const double outward = skDot(t.u[0], k);
    const bool flip = t.kind == SK_CONVEX ? outward <= 0 : outward > 0;
    if (flip) v[0] = -v[0], v[1] = -v[1], v[2] = -v[2];
    weight = half * std::pow(t.rho, kWeightExponent);
    if (t.kind == SK_CONCAVE) weight = -weight;
    size = half;
  }
  sh->cobuun[e] = {static_cast<float>(centre[0]), static_cast<float>(centre[1]), static_cast<float>(centre[2])};
  sh->nrbuun[e] = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
  sh->buel[e] = static_cast<float>(weight);
  if (size > kDegenerate && e < SK_ELEMENTS * (s + 1) - 1) sh->buix[s] = e + 1;
}

// The selection name of surface atom s of the last pass: the objects
// that hold the first selection, their surface atoms counted up to s.
const char* surfaceAtomName(int s) {
  int k = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if ((ob->selMask & sk.m1) != sk.m1) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->selMask & SK_SURFACE_FLAG) {
        if (k == s) return atst(a);
        k++;
      }
  }
  return "";
}

void elementStatistics() {
  const int n = sh->buix ? sk.nSurface : 0;
  sh->nbuat = n;
  if (!n) return;
  int most = 0;
  for (int s = 0; s < n; s++) {
    const int count = sh->buix[s] - SK_ELEMENTS * s;
    if (sh->buix[s] >= SK_ELEMENTS * s + SK_ELEMENTS - 1 && sk.warn)
      wrwarn(" Warning> [234] too many boundary elements per atom ( %d at %s ), calculation may be imprecise\n",
             count + 1, surfaceAtomName(s));
    if (count > most) most = count;
  }
  if (sk.info && sk.warn) wrou(" Info> max.boundary elements per atom = %d (can work up to %d)\n", most + 1, SK_ELEMENTS);
}


}  // namespace skinsink

int emitSkinTriangle(const S_SKTRI& t) {
  using namespace skinsink;
  if (sk.mode == SK_DISPLAY) {
    // Saddles are drawn as strips by their own phase.
    if (t.kind != SK_SADDLE) drawTriangle(t);
    return 1;
  }
  if (!t.counted && t.kind != SK_SADDLE) return 1;
  switch (sk.mode) {
    case SK_AREA:
    case SK_VOLUME: measure(t); return 1;
    case SK_GROB: return appendTriangle(t);
    case SK_ENERGY: addElement(t); return 1;
  }
  return 1;
}

void skColourList(const S_AT_* a) {
  if (SKINCOLOR_LI_OFF <= 0) return;
  const long long k = sk.atomBase + skChainPosition(a);
  skglCallList(static_cast<int>(SKINCOLOR_LI_OFF + 2 * k));
}

void skFinish() {
  using namespace skinsink;
  switch (sk.mode) {
    case SK_ENERGY: elementStatistics(); break;
    case SK_GROB:
      if (sk.warn && sk.info)
        wrou(" Info> Estimated vertex number = %d, actual = %d\n", 450 * sk.nSurface + 1000, sh->nskvx);
      break;
    case SK_VOLUME:
      setSettingReal("r_out", sk.volume6 / 6.0);
      setSettingInteger("i_out", sk.ntriangles);
      break;
    case SK_AREA:
      setSettingReal("r_out", sk.area);
      setSettingInteger("i_out", sk.ntriangles);
      break;
  }
}

void skResetSums() {
  sk.area = sk.volume6 = 0;
  sk.ntriangles = 0;
}

// The display library replaces these.
__attribute__((weak)) int skglListExists(int) { return 0; }
__attribute__((weak)) void skglDeleteList(int) {}
__attribute__((weak)) void skglNewList(int) {}
__attribute__((weak)) void skglEndList() {}
__attribute__((weak)) void skglCallList(int) {}
__attribute__((weak)) void skglStipple(int) {}
__attribute__((weak)) void skglBegin(int) {}
__attribute__((weak)) void skglVertex(const double*, const double*) {}
__attribute__((weak)) void skglEnd() {}

void skFreeVertices() {
  std::free(sh->coskvx);
  std::free(sh->nrskvx);
  std::free(sh->krskvx);
  sh->coskvx = sh->nrskvx = sh->krskvx = nullptr;
  sh->nskvx = 0;
  sk.vertexCapacity = 0;
}
