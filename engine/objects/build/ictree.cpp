// The internal-coordinate tree: vkge, vkcoat, vkeiat, clrmrv, mkadat and
// the pinned root frame.
#include "engine/objects/build/ictree.h"

#include <cmath>
#include <cstdlib>  // for free
#include <new>      // for bad_alloc
#include <vector>

#include "engine/objects/build/objnames.h"  // for atst
#include "engine/objects/model/fixvars.h"   // for S_RB, mkFeVa, eqFix
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // for obFirstAtom
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // for settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

namespace ictree {

const double kPi = 3.141592653589793;
// Bound on the size of an angle below which vkcoat replaces it by ten times this value, keeping
// the sign.
const double kTinyAngle = 1.1754943508222875e-38;  // 2^-126
const double kTinyReplacement = 1.1754943508222875e-37;

struct V3 {
  double x, y, z;
};
V3 v3(const double* a) { return {a[0], a[1], a[2]}; }
V3 pos(const S_AT* a) { return {a->x, a->y, a->z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(double s, V3 a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
void put(double* d, V3 a) {
  d[0] = a.x;
  d[1] = a.y;
  d[2] = a.z;
}

// For an angle just below 0 or just past pi the sine is negative, which turns the plane normal
// round. Callers then pass -1 as bigL to planeNormal.
bool outsideStraight(double ang) { return ang < 0 || ang > kPi; }

// Set once per vkge when a frame had to be taken perpendicular.
bool collinearWarned = false;

// The normal that placing atom a from its variables gives, made
// perpendicular to e1: cos(torsion) n + sin(torsion) (b x n) of its bond
// atom's frame. Bond, angle atom and atom on one line leave the plane
// undefined; this choice keeps vkcoat's placement of a body head and the
// frame its rigid atoms were captured in the same.
V3 placementNormal(V3 e1, const S_AT* at) {
  // The bond atom must have a record whose bdir and norm are already set, because the normal is
  // built from them. A phase (tKind 0) counts from its master's torsion, so that is added first.
  const S_VK* v = at->vk;
  const S_AT* p = v->parent;
  double phi = v->torsion;
  if (v->tKind == 0 && v->phaseBase && v->phaseBase->vk) phi += v->phaseBase->vk->torsion;
  V3 b = v3(p->vk->bdir), n = v3(p->vk->norm);
  V3 w = std::cos(phi) * n + std::sin(phi) * cross(b, n);
  w = w - dot(w, e1) * e1;
  double len = std::sqrt(dot(w, w));
  if (len > 1e-6) return (1 / len) * w;
  // No usable frame at the bond atom: the axis least along e1.
  V3 axis = std::fabs(e1.x) <= std::fabs(e1.y) && std::fabs(e1.x) <= std::fabs(e1.z) ? V3{1, 0, 0}
            : std::fabs(e1.y) <= std::fabs(e1.z)                                    ? V3{0, 1, 0}
                                                                                    : V3{0, 0, 1};
  // The smallest component of a unit vector is at most 1/sqrt(3), so this cross product is at
  // least about 0.8 long and the division below cannot meet zero.
  w = cross(e1, axis);
  return (1 / std::sqrt(dot(w, w))) * w;
}

// The unit normal L (e1 x p) of the plane of angle atom, bond atom and
// atom; when they are collinear, the placement normal, with one warning
// per vkge.
V3 planeNormal(V3 e1, V3 p, double bigL, const S_AT* at) {
  V3 w = cross(e1, p);
  double n = std::sqrt(dot(w, w));
  // With e1 a unit vector, n is |p| times the sine between the two, so the test is on the angle
  // and not on the bond length. The second condition catches p = 0, as when there is no angle
  // atom.
  if (n > 1e-12 * std::sqrt(dot(p, p)) && n > 0) return (bigL / n) * w;
  if (!collinearWarned && settingOn("l_warn"))
    wrwarn(" Warning> [57] collinear bond and angle atoms at %s: a perpendicular frame is taken\n", atst(at));
  collinearWarned = true;
  return placementNormal(e1, at);
}

// Valid only once vkge has pointed varEntry at an element of sh->rbli.
S_RB* bodyOf(const S_AT* at) { return static_cast<S_RB*>(at->vk->varEntry); }

}  // namespace ictree

// Also gives each root a fixed record of its own: it is its own torsion master, and the first has
// no bond atom, which ends walks up the tree.
void pinRootFrame() {
  using namespace ictree;
  if (!sh || !sh->originAtoms) return;
  S_AT* r = sh->originAtoms;
  const double places[3][3] = {{-1, -1, 0}, {-1, 0, 0}, {0, 0, 0}};
  for (int i = 0; i < VK_ORIGIN_ATOMS; i++) {
    r[i].x = places[i][0];
    r[i].y = places[i][1];
    r[i].z = places[i][2];
    S_VK* v = r[i].vk;
    v->parent = i ? &r[i - 1] : nullptr;
    v->phaseBase = &r[i];
    v->tKind = 1;
    v->bond = 1;
    v->angle = kPi / 2;
  }
  put(r[0].vk->bdir, {0, 1, 0});
  put(r[0].vk->norm, {0, 0, 1});
  put(r[1].vk->bdir, {0, 1, 0});
  put(r[1].vk->norm, {0, 0, 1});
  put(r[2].vk->bdir, {1, 0, 0});
  put(r[2].vk->norm, {0, 0, 1});
}

// Reads the stored sines and cosines, not the angles, so vkcoat must have refreshed them, and the
// bond atom must be placed first. At the third root, b = (1,0,0) and n = (0,0,1) give m =
// (0,-1,0); angle 90 degrees and torsion 0 then put the atom at (0,-bond,0).
void vkeiat(S_AT* at) {
  using namespace ictree;
  S_VK* v = at->vk;
  S_AT* p = v->parent;
  if (!p || !p->vk) return;
  V3 b = v3(p->vk->bdir), n = v3(p->vk->norm), m = cross(b, n);
  V3 ns = v->ctor * n + v->stor * m;
  // 2/(s+1) equals 1/sqrt(s) to first order near s = 1. It takes out the rounding drift that would
  // otherwise grow from atom to atom along a chain, without a square root.
  put(v->norm, (2 / (dot(ns, ns) + 1)) * ns);
  V3 ds = v->sang * (v->ctor * m - v->stor * n) - v->cang * b;
  V3 d = (2 / (dot(ds, ds) + 1)) * ds;
  put(v->bdir, d);
  // A negative bond puts the atom on the other side while bdir keeps its direction. clrmrv and
  // captureBondFrame undo that sign when they work back from positions.
  V3 at3 = pos(p) + v->bond * d;
  at->x = at3.x;
  at->y = at3.y;
  at->z = at3.z;
}

// The inverse of vkeiat: e1 and e3 must come out as the bdir and norm that vkeiat would write for
// the same atom, or rigid atoms captured in this frame would be put back turned. A null g gives a
// zero vector and so leads to the placement normal.
int clrmrv(const S_AT* g, const S_AT* p, const S_AT* a, double axes[12]) {
  using namespace ictree;
  axes[9] = p->x;
  axes[10] = p->y;
  axes[11] = p->z;
  double l = a->vk->bond > 0 ? 1 : -1;
  V3 u = l * (pos(a) - pos(p));
  double h = std::sqrt(dot(u, u));
  if (!(h > 0)) {
    // atst shares two buffers: both names fit in one message.
    return wrer("[860] zero bond length between atoms %s and %s in calculate_rotation_matrix()", atst(p),
                atst(a));
  }
  V3 e1 = (1 / h) * u;
  // In vkeiat's terms d x b is sin(angle) times the normal, so a negative sine has to be cancelled
  // here.
  double bigL = outsideStraight(a->vk->angle) ? -1 : 1;
  double d = p->vk && p->vk->bond <= 0 ? -1 : 1;
  V3 pp = d * (pos(p) - (g ? pos(g) : pos(p)));
  V3 e3 = planeNormal(e1, pp, bigL, a);
  V3 e2 = cross(e3, e1);
  put(axes, e1);
  put(axes + 3, e2);
  put(axes + 6, e3);
  return 1;
}

void vkcoat() {
  using namespace ictree;
  S_OB* ob = sh ? sh->cuob : nullptr;
  // A table built for another object names atoms that may be gone.
  if (!ob || ob->type != 0 || !sh->rbli || sh->rbob != ob) return;
  pinRootFrame();
  // Only the first atom of a body is placed from its own variables, so only these need fresh sines
  // and cosines. Body 0 is left out because it does not move.
  for (int k = 1; k < sh->nrb && sh->rbli[k].first; k++) {
    S_AT* a = sh->rbli[k].first;
    S_VK* v = a->vk;
    S_AT* master = v->phaseBase;
    double phi = v->torsion;
    if (v->tKind == 0 && master && master->vk) phi += master->vk->torsion;
    v->stor = std::sin(phi);
    v->ctor = std::cos(phi);
    // The stored angle itself is changed, not just its sine. For so small a value the sine equals
    // the angle and the cosine is 1.
    if (std::fabs(v->angle) > kTinyAngle) {
      v->sang = std::sin(v->angle);
      v->cang = std::cos(v->angle);
    } else {
      if (settingOn("l_warn")) wrwarn(" Warning> [54] SINGULARITY at %s\n", atst(a));
      v->angle = v->angle < 0 ? -kTinyReplacement : kTinyReplacement;
      v->sang = v->angle;
      v->cang = 1;
    }
    // When a phase atom heads the body, its master sits further down as a rigid atom and this loop
    // would not reach it, so its sine and cosine are renewed here.
    if (master && master != a && master->vk && master->vk->varEntry == &sh->rbli[k]) {
      master->vk->stor = std::sin(master->vk->torsion);
      master->vk->ctor = std::cos(master->vk->torsion);
    }
  }
  V3 e1{1, 0, 0}, e2{0, 1, 0}, e3{0, 0, 1}, o{0, 0, 0};
  S_RB* fixed = &sh->rbli[0];
  // One pass is enough: the order runs body by body, and a bond atom's body never has a higher
  // number than its child's if the bond atom comes first in the chain. The frame e1, e2, e3, o
  // stays in force from one head to the next.
  for (S_AT* a = sh->nrb > 1 ? sh->rbli[1].first : nullptr; a; a = a->vk->orderNext) {
    S_VK* v = a->vk;
    if (bodyOf(a) == fixed) continue;
    switch (v->kind) {
      // A body of a single atom. No rigid atoms follow, so its frame need not be kept.
      case 0:
        vkeiat(a);
        break;
      // Head of a body with more atoms: its new frame carries all kind 10 and 11 atoms up to the
      // next head.
      case 255:
        vkeiat(a);
        e1 = v3(v->bdir);
        e3 = v3(v->norm);
        e2 = cross(e3, e1);
        o = pos(a);
        break;
      // A rigid atom from which another body hangs. vkeiat will read its bond direction and
      // normal, so these are turned with the body as well; kind 10 gets a position only.
      case 11:
        put(v->bdir, v->lbdir[0] * e1 + v->lbdir[1] * e2 + v->lbdir[2] * e3);
        put(v->norm, v->lnorm[0] * e1 + v->lnorm[1] * e2 + v->lnorm[2] * e3);
        [[fallthrough]];
      case 10: {
        V3 q = o + v->loc[0] * e1 + v->loc[1] * e2 + v->loc[2] * e3;
        a->x = q.x;
        a->y = q.y;
        a->z = q.z;
        break;
      }
      default:
        break;
    }
  }
}

// ---- vkge ---------------------------------------------------------------------

namespace ictree {

// Step 3: a body number for every chain atom; roots are body 0. The
// children of one bond atom whose shared torsion is free share one body,
// kept per bond atom in childBody.
struct BodyPlan {
  std::vector<S_AT*> atoms;
  std::vector<int> body;
  // 0 means that no shared body was opened yet. That is unambiguous, since opened bodies count
  // from 1.
  std::vector<int> childBody;
  int rootChild[VK_ORIGIN_ATOMS] = {0, 0, 0};
  int opened = 0;

  // The index of an atom of the chain, -1 for any other (root) atom.
  int indexOf(const S_AT* a) const {
    if (!a || !a->vk) return -1;
    intptr_t i = a->vk->scratchIndex;
    // Comparing the pointer as well rejects an index left from an earlier run and the root atoms.
    return i >= 0 && i < static_cast<intptr_t>(atoms.size()) && atoms[static_cast<size_t>(i)] == a
               ? static_cast<int>(i)
               : -1;
  }
  int* childSlot(const S_AT* boat) {
    int i = indexOf(boat);
    if (i >= 0) return &childBody[static_cast<size_t>(i)];
    for (int r = 0; r < VK_ORIGIN_ATOMS; r++)
      if (boat == &sh->originAtoms[r]) return &rootChild[r];
    return nullptr;
  }
  int bodyOfAtom(const S_AT* a) const {
    int i = indexOf(a);
    return i >= 0 ? body[static_cast<size_t>(i)] : 0;
  }
};

bool torsionFree(const S_VK* v) { return (v->tMask & 1u) != 0; }

// Bond atoms must come before their children in the chain: a later one still reads as body 0 here.
int assignBodies(BodyPlan& plan) {
  for (size_t i = 0; i < plan.atoms.size(); i++) {
    S_AT* a = plan.atoms[i];
    S_VK* v = a->vk;
    if (!v->parent || !v->parent->vk)
      return wrer("[858] vek-absurd in vkge: no bond atom for %s", atst(a));
    int b;
    // A free bond, angle or phase moves this atom against its siblings, so it needs a body to
    // itself. It does not fill the shared slot: if a master has a free angle, a sibling with a
    // fixed phase still opens the shared body.
    if ((v->bMask & 1u) || (v->aMask & 1u) || (v->tKind == 0 && torsionFree(v))) {
      b = ++plan.opened;
    } else {
      // With nothing of its own free, the torsion that turns the atom decides, its own or its
      // master's. If that is fixed, the atom is rigid with its bond atom. If it is free, the first
      // such child opens, say, body 5 and its siblings join 5.
      const S_VK* tv = v->tKind != 0 || !v->phaseBase || !v->phaseBase->vk ? v : v->phaseBase->vk;
      if (!torsionFree(tv)) {
        b = plan.bodyOfAtom(v->parent);
      } else {
        int* slot = plan.childSlot(v->parent);
        if (!slot) {
          b = ++plan.opened;
        } else {
          if (!*slot) *slot = ++plan.opened;
          b = *slot;
        }
      }
    }
    plan.body[i] = b;
  }
  return 1;
}

// Step 9 for a kind-11 atom: its bond direction and normal, in space for
// body 0, in its body's frame otherwise.
void captureBondFrame(S_AT* a, V3 e1, V3 e2, V3 e3, bool fixedBody) {
  S_VK* v = a->vk;
  S_AT* p = v->parent;
  S_AT* g = p->vk->parent;
  V3 u = pos(a) - pos(p);
  double h = std::sqrt(dot(u, u));
  double s = v->bond > 0 ? 1 : -1;
  // Two atoms in one place give no direction, so the x axis stands in and no division by zero
  // occurs.
  V3 d = h > 0 ? (s / h) * u : V3{1, 0, 0};
  double dd = p->vk->bond > 0 ? 1 : -1;
  V3 pp = dd * (pos(p) - (g ? pos(g) : pos(p)));
  V3 n = planeNormal(d, pp, outsideStraight(v->angle) ? -1.0 : 1.0, a);
  V3 ld{dot(e1, d), dot(e2, d), dot(e3, d)}, ln{dot(e1, n), dot(e2, n), dot(e3, n)};
  if (fixedBody) {
    put(v->bdir, ld);
    put(v->norm, ln);
  } else {
    put(v->lbdir, ld);
    put(v->lnorm, ln);
  }
}

}  // namespace ictree

void dropVariableTree(const S_OB_* object) {
  // Without a table, or with one built for a different object, nothing is dropped.
  if (!sh || !sh->rbob || (object && sh->rbob != object)) return;
  free(sh->rbli);
  sh->rbli = nullptr;
  sh->nrb = 0;
  sh->rbob = nullptr;
  freeFeVa();
}

// The Cartesian coordinates must be current on entry, because the body frames and rigid places are
// taken from them. The order of steps matters: bodies, then the sorted links, then the kinds read
// from neighbours in that order, then the capture that depends on the kinds. vkcoat relies on all
// of it.
int vkge() {
  using namespace ictree;
  S_OB* ob = sh ? sh->cuob : nullptr;
  if (!ob) return 0;
  collinearWarned = false;
  pinRootFrame();
  S_AT* third = &sh->originAtoms[2];
  third->vk->varEntry = nullptr;
  third->vk->orderNext = nullptr;
  if (ob->eqGroups) eqFix();
  BodyPlan plan;
  try {
    sh->nfree = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      // Atoms without a record get no place in the plan, so an object that has none ends with body
      // 0 alone.
      if (!a->vk) continue;
      a->vk->orderNext = nullptr;
      a->vk->scratchIndex = static_cast<intptr_t>(plan.atoms.size());
      plan.atoms.push_back(a);
      sh->nfree += (a->vk->tMask & 1u) + (a->vk->aMask & 1u) + (a->vk->bMask & 1u);
    }
    plan.body.assign(plan.atoms.size(), 0);
    plan.childBody.assign(plan.atoms.size(), 0);
  } catch (const std::bad_alloc&) {
    free(sh->rbli);
    sh->rbli = nullptr;
    sh->nrb = 0;
    return wrer("[859] vkge: out of buffer space");
  }
  if (!assignBodies(plan)) return 0;
  // Step 4: the body array, element 0 the fixed frame.
  free(sh->rbli);
  sh->rbli = nullptr;
  sh->nrb = 0;
  S_RB* rb = NNEW0(S_RB, plan.opened + 2);
  if (!rb) return 0;
  sh->rbli = rb;
  sh->nrb = plan.opened + 1;
  sh->rbob = ob;
  // The roots belong to body 0, so atoms fixed to them fall into the same body.
  for (int r = 0; r < VK_ORIGIN_ATOMS; r++) sh->originAtoms[r].vk->varEntry = &rb[0];
  rb[0].first = &sh->originAtoms[0];
  // Step 7: stable order by body.
  std::vector<size_t> order(plan.atoms.size());
  {
    // Counting sort. For bodies 0,1,0,2,1 the sums give the starts 0, 2 and 4, and the order
    // becomes atoms 0,2,1,4,3. Within a body the chain order is kept, so its first atom in the
    // chain is its head.
    std::vector<size_t> count(static_cast<size_t>(plan.opened) + 2, 0);
    for (int b : plan.body) count[static_cast<size_t>(b) + 1]++;
    for (size_t k = 1; k < count.size(); k++) count[k] += count[k - 1];
    for (size_t i = 0; i < plan.atoms.size(); i++) order[count[static_cast<size_t>(plan.body[i])]++] = i;
  }
  S_AT* prev = third;
  for (size_t i : order) {
    S_AT* a = plan.atoms[i];
    a->vk->varEntry = &rb[plan.body[i]];
    a->vk->orderPrev = prev;
    prev->vk->orderNext = a;
    prev = a;
  }
  prev->vk->orderNext = nullptr;
  // The root's forward link is cut again, but the first atom keeps orderPrev to it. Step 8 needs
  // that link.
  third->vk->orderNext = nullptr;
  S_AT* first = order.empty() ? nullptr : plan.atoms[order[0]];
  // Step 8: kinds.
  for (S_AT* a = first; a; a = a->vk->orderNext) {
    S_VK* v = a->vk;
    // A first atom in body 0 finds the third root before it in the same body and becomes kind 10.
    // So body 0 never gets a head, and its first stays the first root.
    if (v->orderPrev && v->orderPrev->vk->varEntry == v->varEntry) {
      v->kind = 10;
    } else {
      bodyOf(a)->first = a;
      v->kind = v->orderNext && v->orderNext->vk->varEntry == v->varEntry ? 255 : 0;
    }
  }
  for (S_AT* a = first; a; a = a->vk->orderNext) {
    S_AT* p = a->vk->parent;
    // Only kind 10 is raised, since heads get direction and normal from vkeiat anyway. Roots are
    // excluded by indexOf; pinRootFrame sets theirs.
    if (plan.indexOf(p) >= 0 && p->vk->varEntry != a->vk->varEntry && p->vk->kind == 10) p->vk->kind = 11;
  }
  // Step 9: places in the body frames, taken from the present coordinates.
  V3 e1{1, 0, 0}, e2{0, 1, 0}, e3{0, 0, 1}, o{0, 0, 0};
  for (S_AT* a = first; a; a = a->vk->orderNext) {
    S_VK* v = a->vk;
    if (v->kind == 255) {
      double axes[12];
      if (!clrmrv(v->parent->vk->parent, v->parent, a, axes)) return 0;
      e1 = v3(axes);
      e2 = v3(axes + 3);
      e3 = v3(axes + 6);
      // The origin is the head atom, not the bond atom's position in axes[9..11], to match the
      // origin vkcoat uses.
      o = pos(a);
    } else if (v->kind == 10 || v->kind == 11) {
      // Body 0 comes first in the order, before any head has changed the axes, so its atoms are
      // captured in laboratory coordinates.
      V3 r = pos(a) - o;
      put(v->loc, {dot(e1, r), dot(e2, r), dot(e3, r)});
      if (v->kind == 11) captureBondFrame(a, e1, e2, e3, bodyOf(a) == &rb[0]);
    }
  }
  return mkFeVa(ob);
}

// ---- torsion masters ------------------------------------------------------------

void mkadat(S_OB* ob) {
  using namespace ictree;
  S_AT* first = obFirstAtom(ob);
  for (S_AT* a = first; a; a = a->next) {
    // Without the cut this loop would not end.
    if (a->next == first) {
      if (settingOn("l_warn")) wrwarn(" Warning> cyclic pointers found. Fixed.\n");
      a->next = nullptr;
      if (a->vk && a->vk->chainNext == first) a->vk->chainNext = nullptr;
    }
    S_VK* v = a->vk;
    if (!v) continue;
    if (v->tKind != 0) {
      v->phaseBase = a;
      continue;
    }
    S_AT* boat = v->parent;
    S_AT* master = nullptr;
    // The search starts behind the bond atom and runs forward only, or from the object's first
    // atom when the bond atom has no successor.
    for (S_AT* c = boat && boat->next ? boat->next : first; c; c = c->next) {
      if (c->vk && c->vk->tKind != 0 && c->vk->parent == boat) {
        master = c;
        break;
      }
      // The chain may still be a ring here, because the outer loop cuts it only on reaching its
      // last atom.
      if (c->next == first) break;
    }
    if (master) {
      v->phaseBase = master;
      continue;
    }
    if (settingOn("l_info"))
      wrou(" Info> [53] terminal phase angle at  %s  redefined to the torsion\n", atst(a));
    // With no sibling torsion to count from, the phase becomes a torsion of its own, half a turn
    // on: 0 becomes pi. The name follows, so "fcb" turns into "tcb".
    v->tKind = 1;
    v->phaseBase = a;
    v->tName[0] = 't';
    v->torsion += kPi;
  }
}
