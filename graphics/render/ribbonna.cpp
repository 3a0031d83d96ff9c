// The nucleic half of the ribbon: phosphate guide points, side vectors
// from the backbone's own bends (oriented and smoothed), a flat slab per
// base, and the base links and Watson-Crick or wobble base-pair links
// appended to the molecule's base-link list.
#include <cmath>    // for sqrt
#include <cstring>  // for strcmp

#include <GL/gl.h>

#include "engine/objects/build/objnames.h"  // for rest
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"  // for isVirtual, residueAtoms
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/util/vkalloc.h"
#include "graphics/render/glsetup.h"  // for the settings
#include "graphics/render/ribbon.h"
#include "graphics/display/dscolor.h"
#include "graphics/display/dsstate.h"
#include "graphics/render/vertexarrays.h"  // for the list-mode hooks

namespace ribbon {

const uint32_t kBaseShown = 0x40000;  // residue word: ribbon base displayed
const float kPairReach2 = 2.25f;      // 1.5 A squared
enum { DNA_BALL = 0, DNA_FLAT = 1, DNA_COMPLEX = 2 };
enum { PAIR_NONE = 0, PAIR_CANNOT = -2, PAIR_OUTSIDE = 999 };

// The atoms of one base that the slab and the pair tests use.
struct BaseAtoms {
  S_AT* pairing = nullptr;   // n1 of a purine, n3 of a pyrimidine
  S_AT* opposite = nullptr;  // c4 of a purine, c6 of a pyrimidine
  S_AT* base = nullptr;      // c4 of a purine, n3 of a pyrimidine
  int code = 0;              // one-letter code of the residue type
};

// Per-run arrays, index 1..n.
BaseAtoms runBases[RIBBON_MAX_RUN + 2];
int pairCode[RIBBON_MAX_RUN + 2];

bool isPurine(int code) { return code == 'G' || code == 'A'; }

S_AT* ownAtom(const S_RE* r, const char* name) {
  for (S_AT* a = r->firstAtom; a && a->re == r; a = a->next)
    if (std::strcmp(a->name, name) == 0) return a;
  return nullptr;
}

BaseAtoms baseAtomsOf(const S_RE* r) {
  BaseAtoms b;
  b.code = r->rety ? static_cast<unsigned char>(r->rety->code) : 0;
  const bool purine = isPurine(b.code);
  b.pairing = ownAtom(r, purine ? "n1" : "n3");
  b.opposite = ownAtom(r, purine ? "c4" : "c6");
  b.base = purine ? ownAtom(r, "c4") : b.pairing;
  return b;
}

V3 at(const S_AT* a) { return {static_cast<float>(a->x), static_cast<float>(a->y), static_cast<float>(a->z)}; }

// The two reflection tests: one pairing-opposite distance beyond each
// pairing atom lies within 1.5 A of the other base's pairing atom.
bool reflects(const BaseAtoms& k, const BaseAtoms& i) {
  V3 a = 2.0f * at(k.pairing) - at(k.opposite) - at(i.pairing);
  V3 b = 2.0f * at(i.pairing) - at(i.opposite) - at(k.pairing);
  return dot(a, a) <= kPairReach2 && dot(b, b) <= kPairReach2;
}

bool canPair(const BaseAtoms& b) { return b.pairing && b.opposite && b.base; }

// Whether base already has a base-pair link in a list of this pass (a link
// whose two atoms are the base atoms of their residues; a residue's own
// guide link joins its guide to its base).
bool pairedBefore(const S_OB* ob, const S_AT* base) {
  for (S_ML* m = ob->firstMol; m; m = m->next) {
    if (!m->ribbonStarted || !m->bsat) continue;
    for (S_AT** l = m->bsat; l[0] && l[1]; l += 2) {
      if (l[0] != base && l[1] != base) continue;
      if (l[0] != l[1] && l[0]->re && l[1]->re && l[0]->re->baseAtom == l[0] && l[1]->re->baseAtom == l[1])
        return true;
    }
  }
  return false;
}

// The guide atom: "p", else the first atom that is not virtual, not a
// hydrogen and not followed by an atom whose name begins with "p".
S_AT* guideAtom(const S_RE* r, bool* phosphate) {
  if (S_AT* p = ownAtom(r, "p")) {
    *phosphate = true;
    return p;
  }
  S_AT* a = r->firstAtom;
  while (a->next && a->next->re == r &&
         (isVirtual(a) || a->name[0] == 'h' || a->next->name[0] == 'p'))
    a = a->next;
  return a;
}

// A unit vector perpendicular to the chord.
V3 perpendicular(V3 chord) {
  V3 u = std::fabs(chord.x) > std::fabs(chord.y) ? V3{-chord.z, 0, chord.x} : V3{0, -chord.z, chord.y};
  float l = std::sqrt(dot(u, u));
  return l > 0 ? (1 / l) * u : V3{0, 0, 1};
}

// Side vectors from the bends of the guide polyline, their orientation
// kept, then five smoothing passes. Runs of one or two residues have no
// bend: their side vector is perpendicular to the chord.
void sideVectors(Guides& g, int n) {
  V3* D = g.d;
  const V3* P = g.p;
  const V3 fallback = perpendicular(P[n >= 2 ? 2 : 1] - P[n >= 2 ? 1 : 0]);
  if (n < 3) {
    for (int i = 0; i <= n; i++) D[i] = fallback;
    return;
  }
  for (int k = 2; k <= n - 1; k++) {
    V3 c = cross(P[k] - P[k - 1], P[k + 1] - P[k]);
    float l = std::sqrt(dot(c, c));
    D[k] = l > 0 ? (1 / l) * c : (k > 2 ? D[k - 1] : fallback);
  }
  D[0] = D[1] = D[2];
  D[n] = D[n - 1];
  for (int j = 1; j < n; j++) {
    if (dot(D[j], D[j - 1]) >= 0) continue;
    if (dot(D[j - 1], D[j + 1]) < 0)
      D[j] = -1.0f * D[j];
    else
      D[j] = 0.5f * (D[j - 1] + D[j + 1]);
  }
  D[0] = D[1];
  D[n] = D[n - 1];
  static V3 last[RIBBON_MAX_RUN + 2];
  for (int pass = 0; pass < 5; pass++) {
    for (int j = 0; j <= n; j++) last[j] = D[j];
    for (int j = 1; j < n; j++) D[j] = 0.25f * (last[j - 1] + 2.0f * last[j] + last[j + 1]);
  }
}

int nucleicGuides(S_RE_* first, int n, Guides& g, const Shading& shade, bool* phosphates) {
  S_ML* ml = first->ml;
  // the molecule's base-link list: continued within a pass, else restarted
  int pos = 0;
  if (ml->bsat && ml->ribbonStarted)
    while (ml->bsat[pos]) pos++;
  void* grown = vkRenew(ml->bsat, sizeof(S_AT*), pos + 4LL * n + 1, "prest->ml->bsat", "S_AT *", __FILE__,
                        __LINE__);
  if (!grown) return 0;
  ml->bsat = static_cast<S_AT**>(grown);
  ml->ribbonStarted = 1;
  S_AT** list = ml->bsat;
  list[pos] = nullptr;
  const bool ball = settingChoice("GRAPHICS.dnaRibbonStyle", DNA_COMPLEX) == DNA_BALL;
  *phosphates = false;
  const bool bug = settingOn("l_bug");
  S_RE* r = first;
  for (int i = 1; i <= n; i++, r = r->next) {
    if (!r || !residueAtoms(r)) {
      list[pos] = nullptr;
      return wrer("[606] vek-absurd in mkRibbon()");
    }
    S_AT* guide = guideAtom(r, phosphates);
    g.p[i] = at(guide);
    g.t[i] = static_cast<float>(i);
    pairCode[i] = PAIR_NONE;
    list[pos] = guide;
    BaseAtoms& b = runBases[i];
    b = baseAtomsOf(r);
    r->baseAtom = b.base;
    if (b.base) {
      if (!ball) {
        setResidueColour(shade, r, r->baseColor, false);
        makeBasePill(b.base);
      }
      list[pos + 1] = b.base;
      pos += 2;
    }
    if (!canPair(b)) {
      pairCode[i] = PAIR_CANNOT;
      continue;
    }
    if (!ball || i == 1) continue;
    for (int k = 1; k < i; k++) {
      if (pairCode[k] != PAIR_NONE || !validPair(runBases[k].code, b.code) || !reflects(runBases[k], b)) continue;
      pairCode[i] = k, pairCode[k] = i;
      list[pos] = b.base, list[pos + 1] = runBases[k].base;
      pos += 2;
      if (bug) {
        V3 d1 = at(runBases[k].pairing) - at(b.pairing);
        V3 d2 = 2.0f * at(b.pairing) - at(b.opposite) - at(runBases[k].pairing);
        const S_RE* q = runBases[k].base->re;
        wrou(" a_%s/%d%c  %c::%c  a_%s/%d%c  %.2f  %.2f\n", q->ml->name, q->number, q->ins ? q->ins : ' ',
             runBases[k].code, b.code, r->ml->name, r->number, r->ins ? r->ins : ' ', std::sqrt(dot(d1, d1)),
             std::sqrt(dot(d2, d2)));
      }
      break;
    }
  }
  // pairs with the runs compiled before this one in the pass
  if (ball && ml->ob) {
    for (S_ML* m = ml->ob->firstMol; m; m = m->next) {
      if (m->ribbonStarted)
        for (S_RE* q = m->firstRes; q && q != first; q = q->next) {
          if (!(q->dsw[0] & kBaseShown)) continue;
          BaseAtoms qb = baseAtomsOf(q);
          if (!canPair(qb) || pairedBefore(ml->ob, qb.base)) continue;
          for (int i = 1; i <= n; i++) {
            if (pairCode[i] != PAIR_NONE || !validPair(qb.code, runBases[i].code) || !reflects(qb, runBases[i]))
              continue;
            pairCode[i] = PAIR_OUTSIDE;
            list[pos] = qb.base, list[pos + 1] = runBases[i].base;
            pos += 2;
            break;
          }
        }
      if (m == ml) break;
    }
  }
  list[pos] = nullptr;
  // the point before the first residue, and the side vectors
  if (n >= 2) {
    g.p[0] = 2.0f * g.p[1] - g.p[2];
  } else {
    // one residue: a chord along its own atoms, first to last
    S_AT* a = first->firstAtom;
    S_AT* z = a;
    while (z->next && z->next->re == first) z = z->next;
    V3 chord = at(z) - at(a);
    if (dot(chord, chord) == 0) chord = V3{1, 0, 0};
    g.p[0] = g.p[1] - chord;
  }
  g.t[0] = 0;
  sideVectors(g, n);
  return 1;
}

// ---- base slabs

struct Outline {
  int count;
  const float* x;
  const float* y;
};

const float kComplexAX[] = {0, .383f, .707f, .924f, 1, 1, .66f, 0, -.66f, -1, -1, -.924f, -.707f, -.383f, 0};
const float kComplexAY[] = {1, .924f, .707f, .383f, 0, -1.3f, -1.3f, -.7f, -1.3f, -1, 0, .383f, .707f, .924f, 1};
const float kComplexGX[] = {0, .383f, .707f, .924f, 1, 1, .66f, 0, -.33f, -.66f, -1, -1, -.924f, -.707f, -.383f, 0};
const float kComplexGY[] = {1, .924f, .707f, .383f, 0, -.7f, -.7f, -1.3f, -1, -1.3f, -1.3f, 0, .383f, .707f, .924f, 1};
const float kComplexCY[] = {1, .924f, .707f, .383f, 0, -.8f, -.8f, -.2f, -.5f, -.2f, -.2f, 0, .383f, .707f, .924f, 1};
const float kComplexTY[] = {1, .924f, .707f, .383f, 0, -.2f, -.2f, -.8f, -.2f, -.2f, 0, .383f, .707f, .924f, 1};
const float kFlatAX[] = {0, .2873f, .53f, .693f, .75f, .75f, -.75f, -.75f, -.693f, -.53f, -.2873f, 0};
const float kFlatAY[] = {1, .924f, .707f, .383f, 0, -1.2f, -1.2f, 0, .383f, .707f, .924f, 1};
const float kFlatGX[] = {0, .2873f, .53f, .693f, .75f, .75f, 0, -.75f, -.75f, -.693f, -.53f, -.2873f, 0};
const float kFlatGY[] = {1, .924f, .707f, .383f, 0, -.95f, -1.45f, -.95f, 0, .383f, .707f, .924f, 1};
const float kFlatCY[] = {1, .924f, .707f, .383f, 0, -.7f, -.2f, -.7f, 0, .383f, .707f, .924f, 1};
const float kFlatTY[] = {1, .924f, .707f, .383f, 0, -.55f, -.55f, 0, .383f, .707f, .924f, 1};

template <int N>
constexpr int countOf(const float (&)[N]) {
  return N;
}

// The outline of a base by its code and the slab style; count 0 for other
// codes.
Outline outlineOf(int code, bool complex) {
  switch (code) {
    case 'A':
      return complex ? Outline{countOf(kComplexAX), kComplexAX, kComplexAY} : Outline{countOf(kFlatAX), kFlatAX, kFlatAY};
    case 'G':
      return complex ? Outline{countOf(kComplexGX), kComplexGX, kComplexGY} : Outline{countOf(kFlatGX), kFlatGX, kFlatGY};
    case 'C':
      return complex ? Outline{countOf(kComplexGX), kComplexGX, kComplexCY} : Outline{countOf(kFlatGX), kFlatGX, kFlatCY};
    case 'T':
    case 'U':
      return complex ? Outline{countOf(kComplexAX), kComplexAX, kComplexTY} : Outline{countOf(kFlatAX), kFlatAX, kFlatTY};
    default:
      return Outline{0, nullptr, nullptr};
  }
}

// The first of the base atom's first three neighbours that passes test.
template <class Test>
S_AT* neighbour(const S_AT* b, Test test) {
  for (int k = 0; k < 3 && b->nb && b->nb[k]; k++)
    if (test(b->nb[k])) return b->nb[k];
  return nullptr;
}

}  // namespace ribbon

void makeBasePill(S_AT_* b) {
  using namespace ribbon;
  if (!b || !b->re || !b->re->rety) return;
  const int code = static_cast<unsigned char>(b->re->rety->code);
  Outline o = outlineOf(code, settingChoice("GRAPHICS.dnaRibbonStyle", DNA_COMPLEX) == DNA_COMPLEX);
  if (o.count == 0) return;
  // the slab's frame from the base atom's ring neighbours
  S_AT *a, *c;
  V3 x;
  if (isPurine(code)) {
    if (!b->nb || !b->nb[0] || !b->nb[1] || !b->nb[2]) return;
    a = neighbour(b, [](const S_AT* q) { return q->name[0] == 'c'; });
    c = neighbour(b, [](const S_AT* q) { return q->name[0] && q->name[1] == '3'; });
    if (!a || !c) return;
    x = at(a) - at(c);
  } else {
    a = neighbour(b, [](const S_AT* q) { return q->name[0] && q->name[1] == '2'; });
    c = neighbour(b, [](const S_AT* q) { return q->name[0] && q->name[1] == '4'; });
    if (!a || !c) return;
    x = at(c) - at(a);
  }
  V3 z = cross(at(a) - at(b), at(c) - at(b));
  float lx = std::sqrt(dot(x, x)), lz = std::sqrt(dot(z, z));
  if (lx == 0 || lz == 0) return;
  x = (1 / lx) * x, z = (1 / lz) * z;
  V3 y = cross(x, z);
  const double m[16] = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, 0, 0, 0, 1};
  const float H = 0.5f * static_cast<float>(settingReal("GRAPHICS.dnaBallRadius", 1.1));
  gl_ListModeSimple();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslated(b->x, b->y, b->z);
  glMultMatrixd(m);
  reissueColour();
  glBegin(GL_TRIANGLE_FAN);
  glNormal3f(0, 0, 1);
  for (int k = o.count - 1; k >= 0; k--) glVertex3f(3 * o.x[k], 3 * o.y[k], -H);
  glEnd();
  reissueColour();
  glBegin(GL_TRIANGLE_FAN);
  glNormal3f(0, 0, -1);
  for (int k = 0; k < o.count; k++) glVertex3f(3 * o.x[k], 3 * o.y[k], H);
  glEnd();
  reissueColour();
  auto wallNormal = [&](int point, int edge) {
    if (point >= 5 && point <= o.count - 6) {
      float dx = o.x[edge] - o.x[edge - 1], dy = o.y[edge] - o.y[edge - 1];
      float l = std::sqrt(dx * dx + dy * dy);
      if (l > 0) glNormal3f(dy / l, -dx / l, 0);
    } else {
      float l = std::sqrt(o.x[point] * o.x[point] + o.y[point] * o.y[point]);
      if (l > 0) glNormal3f(-o.x[point] / l, -o.y[point] / l, 0);
    }
  };
  glBegin(GL_QUADS);
  for (int k = 1; k < o.count; k++) {
    wallNormal(k - 1, k);
    glVertex3f(3 * o.x[k - 1], 3 * o.y[k - 1], H);
    glVertex3f(3 * o.x[k - 1], 3 * o.y[k - 1], -H);
    wallNormal(k, k);
    glVertex3f(3 * o.x[k], 3 * o.y[k], -H);
    glVertex3f(3 * o.x[k], 3 * o.y[k], H);
  }
  glEnd();
  reissueColour();
  glPopMatrix();
  gl_ListModeCompressed();
}
