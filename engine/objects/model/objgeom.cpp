// Internal-coordinate geometry: cotoad, cotoap, xyztoad,
// aftoco, and the refresh of the molecule-placing variables (vtVaUpdate,
// vtUpdate, vkReverseTo).
#include "engine/objects/model/objgeom.h"

#include <cmath>  // for sqrt, acos, sin, cos

#include "engine/objects/model/fixvars.h"            // for varFree, setVarFree
#include "engine/objects/model/modelcmd_services.h"  // for vkcoat, atst
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // for settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/util/matrix.h"  // for invmat

namespace {

struct Vec3 {
  double x, y, z;
};

Vec3 posOf(const S_AT* at) { return {at->x, at->y, at->z}; }
Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 scale(const Vec3& a, double f) { return {a.x * f, a.y * f, a.z * f}; }

// acos with the clamping of the conventions: pi at -1 or less, the tiny
// value at 1 or more.
double clampedAcos(double c) {
  // Rounding can push a normalised dot product slightly past 1 in magnitude, where std::acos
  // returns NaN, so both ends are caught first. An angle of exactly 0 also comes back as
  // VK_TINY_ANGLE.
  if (c <= -1.0) return VK_PI;
  if (c >= 1.0) return VK_TINY_ANGLE;
  double a = std::acos(c);
  return a == 0.0 ? VK_TINY_ANGLE : a;
}

bool warnOn() { return settingOn("l_warn"); }

// The four-point core of cotoad and xyztoad. Returns 1, 0 on a zero
// length product (*zero tells which: 1 |D - C| is 0, 2 only |B - C|), or
// -1 on a degenerate torsion whose normals vanish (the torsion is then
// set, and *coincideAB tells whether |A - B| is 0).
struct Core {
  int zero = 0;
  // A degenerate torsion still makes geometryCore return 1, so this flag is the only way a caller
  // learns that the torsion was chosen by convention rather than measured.
  bool degenerate = false;
  bool coincideAB = false;
};

// The angle is the one at c between b and d, and the torsion is a-b-c-d, both in radians. On a
// zero length *bond has already been written, while *angle and *torsion keep what the caller put
// there.
int geometryCore(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, double* bond,
                 double* angle, double* torsion, Core* core, bool writeTorsion) {
  Vec3 dc = sub(d, c), bc = sub(b, c);
  double ldc = std::sqrt(dot(dc, dc)), lbc = std::sqrt(dot(bc, bc));
  *bond = ldc;
  double product = ldc * lbc;
  // Written as a negated comparison so that a NaN product also takes the failure path instead of
  // reaching the division.
  if (!(product > 0.0)) {
    core->zero = ldc == 0.0 ? 1 : 2;
    return 0;
  }
  *angle = clampedAcos(dot(dc, bc) / product);
  // q and p are the normals of the planes a-b-c and b-c-d, and the angle between them is the size
  // of the torsion.
  Vec3 q = cross(sub(a, b), bc);
  Vec3 p = cross(dc, bc);
  double pp = dot(p, p), qq = dot(q, q), pq = dot(p, q);
  double t;
  // The squares of the two sides are equal only when the normals are parallel or one vanishes. The
  // strict test therefore keeps the square root below from being zero, and the other branch picks
  // pi or the tiny value from the sign of pq.
  if (pp * qq > pq * pq) {
    t = clampedAcos(pq / std::sqrt(pp * qq));
  } else {
    t = pq < 0.0 ? VK_PI : VK_TINY_ANGLE;
    if (pp * qq < VK_TINY_ANGLE) {
      core->degenerate = true;
      Vec3 ab = sub(a, b);
      core->coincideAB = dot(ab, ab) == 0.0;
    }
  }
  // The arccosine gives no sign, so the side of plane a-b-c on which d lies supplies it. With
  // a=(1,0,0), b=(0,0,0), c=(0,0,1), d=(0,1,1), q is (0,1,0) and dc is (0,1,0), giving +pi/2;
  // d=(0,-1,1) gives -pi/2.
  if (dot(dc, q) < 0.0) t = -t;
  if (writeTorsion) *torsion = t;
  return 1;
}

}  // namespace

// A zero c-d length is reported as an error, but a zero b-c length returns 0 without a message.
// Coinciding a and b are an error only if they are the same atom; otherwise the conventional
// torsion is kept with an optional warning.
int cotoad(const S_AT* a, const S_AT* b, const S_AT* c, const S_AT* d, double* bond,
           double* angle, double* torsion) {
  Core core;
  // The torsion goes through a local so that the caller's value stays untouched on the error
  // returns.
  double t = *torsion;
  if (!geometryCore(posOf(a), posOf(b), posOf(c), posOf(d), bond, angle, &t, &core, true)) {
    if (core.zero == 1) wrer("[1762] zero bond length %s,%s in cartesian_to_vek(3,4)", atst(c), d->name);
    return 0;
  }
  if (core.degenerate) {
    if (core.coincideAB) {
      if (a == b) return wrer("[1764] vek-absurd in cotoad()");
      if (warnOn())
        wrwarn(" Warning> [181] zero bond length %s,%s in cartesian_to_vek(1,2)\n", atst(a), b->name);
    } else if (a != d && warnOn()) {
      wrwarn(" Warning> [182] singularity for %s\n", atst(d));
    }
  }
  *torsion = t;
  return 1;
}

// Needs no fourth atom because it yields only bond and angle. Unlike cotoad it writes neither
// output on failure, and its messages are warnings that l_warn can silence.
int cotoap(const S_AT* b, const S_AT* c, const S_AT* d, double* bond, double* angle) {
  Vec3 dc = sub(posOf(d), posOf(c)), bc = sub(posOf(b), posOf(c));
  double ldc = std::sqrt(dot(dc, dc)), lbc = std::sqrt(dot(bc, bc));
  if (!(ldc * lbc > 0.0)) {
    if (warnOn()) {
      if (ldc == 0.0)
        wrwarn(" Warning> zero bond length %s,%s in cartesian_to_vek(3,4)", atst(c), d->name);
      else
        wrwarn(" Warning> zero bond length %s,%s in cartesian_to_vek(2,3)", atst(b), c->name);
    }
    return 0;
  }
  *bond = ldc;
  *angle = clampedAcos(dot(dc, bc) / (ldc * lbc));
  return 1;
}

int xyztoad(const double* a, const double* b, const double* c, const double* d, double* bond,
            double* angle, double* torsion) {
  Core core;
  Vec3 va{a[0], a[1], a[2]}, vb{b[0], b[1], b[2]}, vc{c[0], c[1], c[2]}, vd{d[0], d[1], d[2]};
  if (!geometryCore(va, vb, vc, vd, bond, angle, torsion, &core, true)) {
    return wrer("[1765] zero bond length in xyztoad:  {p1=%.2f %.2f %.2f, p2=%.2f %.2f %.2f, "
                "p3=%.2f %.2f %.2f, p4=%.2f %.2f %.2f }",
                a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], d[0], d[1], d[2]);
  }
  if (core.degenerate && warnOn())
    wrwarn(" Warning> [183] singularity in xyztoad: {p1=%.2f %.2f %.2f, p2=%.2f %.2f %.2f, "
           "p3=%.2f %.2f %.2f, p4=%.2f %.2f %.2f }\n",
           a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], d[0], d[1], d[2]);
  return 1;
}

// Inverse of cotoad: places d from the positions of a, b and c. The torsion used is the sum of
// torsionBase and torsion, so a phase can be passed as its master's value plus its own offset. d
// is not written on failure.
int aftoco(const S_AT* a, const S_AT* b, const S_AT* c, S_AT* d, double torsionBase,
           double torsion, double angle, double bond) {
  Vec3 ba = sub(posOf(a), posOf(b)), bcv = sub(posOf(c), posOf(b));
  double lba = std::sqrt(dot(ba, ba)), lbc = std::sqrt(dot(bcv, bcv));
  // A zero a-b or b-c length is given cosine 1, which sends it into the same error return as
  // collinear atoms.
  double cosABC = lba * lbc > 0.0 ? dot(ba, bcv) / (lba * lbc) : 1.0;
  if (1.0 - cosABC * cosABC <= 0.0)
    return wrer("[1759] sine of planar angle of atom   %s  is zero", atst(c));
  Vec3 u = scale(bcv, 1.0 / lbc);
  // Removing the part of b-a along u leaves the direction towards a, so u, t and w form a
  // right-handed orthonormal frame with torsion 0 on the side of a.
  Vec3 perp = sub(ba, scale(u, dot(ba, u)));
  double lp = std::sqrt(dot(perp, perp));
  if (!(lp > 0.0)) return wrer("[1759] sine of planar angle of atom   %s  is zero", atst(c));
  Vec3 t = scale(perp, 1.0 / lp);
  Vec3 w = cross(u, t);
  double tau = torsionBase + torsion;
  double st = std::sin(angle), ct = std::cos(angle);
  // f1 is minus the cosine because the angle is measured back towards b: at angle pi, d continues
  // straight on from c along u.
  double f1 = -ct, f2 = st * std::cos(tau), f3 = st * std::sin(tau);
  d->x = c->x + bond * (f1 * u.x + f2 * t.x + f3 * w.x);
  d->y = c->y + bond * (f1 * u.y + f2 * t.y + f3 * w.y);
  d->z = c->z + bond * (f1 * u.z + f2 * t.z + f3 * w.z);
  return 1;
}

// Gives 0 for an atom that has no other master, so callers can add or subtract the result
// unconditionally. Only tKind 0 is treated as relative.
double torsionBaseOf(const S_AT* atom) {
  if (!atom || !atom->vk || atom->vk->tKind != 0) return 0.0;
  const S_AT* base = atom->vk->phaseBase;
  return base && base != atom && base->vk ? base->vk->torsion : 0.0;
}

// Bond, angle and torsion of d from the present positions of d and its
// three tree ancestors; a phase angle stays relative to its master.
void placementFromPositions(S_AT* d) {
  S_AT* c = d->vk->parent;
  S_AT* b = c && c->vk ? c->vk->parent : nullptr;
  S_AT* a = b && b->vk ? b->vk->parent : nullptr;
  // With fewer than three ancestors no torsion is defined, and the stored values stay as they are.
  // The caller must pass a d that has a vk record.
  if (!a) return;
  double bond = d->vk->bond, angle = d->vk->angle, torsion = d->vk->torsion + torsionBaseOf(d);
  if (!cotoad(a, b, c, d, &bond, &angle, &torsion)) return;
  d->vk->bond = bond;
  d->vk->angle = angle;
  // cotoad measures the full torsion, so the master's share is taken off again. With a master at
  // 2.0 and a measured 2.5, 0.5 is stored.
  d->vk->torsion = torsion - torsionBaseOf(d);
}

namespace {

// Accepts null and passes it on, so ancestor lookups can be chained without a check at each step.
S_AT* parentOf(const S_AT* at) { return at && at->vk ? at->vk->parent : nullptr; }

S_AT* phaseBaseOf(S_AT* at) {
  if (!at || !at->vk) return nullptr;
  return at->vk->phaseBase ? at->vk->phaseBase : at;
}

// The code number is the entry's index in the sh->atomCodes table, found by pointer subtraction;
// -1 means there is no atom, code or shell.
int codeNumber(const S_AT* at) {
  return at && at->code && sh ? static_cast<int>(at->code - sh->atomCodes) : -1;
}

S_AT* firstAtomOf(const S_ML* ml) {
  for (const S_RE* re = ml->firstRes; re; re = re->next)
    if (re->firstAtom) return re->firstAtom;
  return nullptr;
}

}  // namespace

// Re-measures the six variables that place a rigid molecule: torsion, angle and bond of u, torsion
// and angle of x, and torsion of y. Fixed variables keep their stored values. In varFree and
// setVarFree, index 0 is the torsion, 1 the angle and 2 the bond.
void vtVaUpdate(S_AT* u, bool freeAll) {
  if (!u || !u->vk) return;
  if (freeAll)
    for (int k = 0; k < 3; k++) setVarFree(u, k, true);
  S_AT* c = parentOf(u);
  S_AT* b = parentOf(c);
  S_AT* a = parentOf(b);
  bool allFree = true;
  if (a && b && c) {
    // The locals start from the stored values, so an angle or torsion that cotoad leaves unset is
    // written back unchanged.
    double bond = u->vk->bond, angle = u->vk->angle, torsion = u->vk->torsion;
    cotoad(a, b, c, u, &bond, &angle, &torsion);
    if (varFree(u, 0)) u->vk->torsion = torsion;
    if (varFree(u, 1)) u->vk->angle = angle;
    if (varFree(u, 2)) u->vk->bond = bond;
  }
  for (int k = 0; k < 3; k++) allFree = allFree && varFree(u, k);
  // If the next atom is a phase, its master is used instead, since the master holds the torsion
  // that the phase is relative to.
  S_AT* x = u->next ? phaseBaseOf(u->next) : nullptr;
  if (x) {
    if (freeAll) {
      setVarFree(x, 0, true);
      setVarFree(x, 1, true);
    }
    // Each further atom needs one ancestor fewer above u: x is measured from b, c and u, and y
    // from c, u and x. The bond of x is internal to the molecule and is left alone.
    if (b && c) {
      double bond = x->vk->bond, angle = x->vk->angle, torsion = x->vk->torsion;
      cotoad(b, c, u, x, &bond, &angle, &torsion);
      if (varFree(x, 0)) x->vk->torsion = torsion;
      if (varFree(x, 1)) x->vk->angle = angle;
    }
    allFree = allFree && varFree(x, 0) && varFree(x, 1);
    S_AT* y = x->next ? phaseBaseOf(x->next) : nullptr;
    if (y) {
      if (freeAll) setVarFree(y, 0, true);
      if (varFree(y, 0) && c) {
        double bond = y->vk->bond, angle = y->vk->angle, torsion = y->vk->torsion;
        cotoad(c, u, x, y, &bond, &angle, &torsion);
        y->vk->torsion = torsion;
      }
      allFree = allFree && varFree(y, 0);
    }
  }
  if (!allFree && warnOn())
    wrwarn(" Warning> [184] some virtual variables are fixed. Hint: unfix V_//?vt*\n");
}

void vtUpdate(uint32_t moleculeMask) {
  S_OB* ob = sh ? sh->cuob : nullptr;
  if (!ob || ob->type != 0) return;
  // Turns relative torsions into full ones for every molecule, selected or not, because vtVaUpdate
  // stores full torsions and may change a master that others depend on.
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    S_AT* f = firstAtomOf(ml);
    if (f && f->vk && f->vk->phaseBase && f->vk->phaseBase != f && f->vk->phaseBase->vk)
      f->vk->torsion += f->vk->phaseBase->vk->torsion;
  }
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    S_AT* f = firstAtomOf(ml);
    if (f && (ml->selMask & moleculeMask) && codeNumber(f) == 302) vtVaUpdate(f, false);
  }
  // Must run after all updates, so that the new master values are subtracted. A follower at 0.2
  // from a master at 1.0 became 1.2; if the master is now 1.5 it is stored as -0.3 and its full
  // torsion is still 1.2.
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    S_AT* f = firstAtomOf(ml);
    if (f && f->vk && f->vk->phaseBase && f->vk->phaseBase != f && f->vk->phaseBase->vk)
      f->vk->torsion -= f->vk->phaseBase->vk->torsion;
  }
  vkcoat();
}

// Moves the molecule of u so that u returns to its saved position, using the frame of u, c and b
// now and as held in savedPos, which must have been filled beforehand. Returns 0 with no atom
// moved if the frame is incomplete or cannot be inverted.
int vkReverseTo(S_AT* u) {
  S_AT* c = parentOf(u);
  S_AT* b = parentOf(c);
  if (!u || !c || !b || !c->vk || !b->vk) return 0;
  // Copied before the loop, because c may itself belong to the molecule and would be moved partway
  // through.
  Vec3 cNow = posOf(c);
  Vec3 d1 = sub(posOf(u), cNow), d2 = sub(posOf(b), cNow), d3 = cross(d1, d2);
  auto saved = [](const S_AT* at) {
    return Vec3{at->vk->savedPos[0], at->vk->savedPos[1], at->vk->savedPos[2]};
  };
  Vec3 sc = saved(c);
  Vec3 s1 = sub(saved(u), sc), s2 = sub(saved(b), sc), s3 = cross(s1, s2);
  // Columns of F are the current frame vectors; M = S F^-1.
  float f[3][3] = {{static_cast<float>(d1.x), static_cast<float>(d2.x), static_cast<float>(d3.x)},
                   {static_cast<float>(d1.y), static_cast<float>(d2.y), static_cast<float>(d3.y)},
                   {static_cast<float>(d1.z), static_cast<float>(d2.z), static_cast<float>(d3.z)}};
  float* rows[3] = {f[0], f[1], f[2]};
  // Collinear u, c and b make d3 vanish and the matrix singular. On success f holds the inverse,
  // which the product below relies on.
  if (!invmat(rows, 3)) return 0;
  double s[3][3] = {{s1.x, s2.x, s3.x}, {s1.y, s2.y, s3.y}, {s1.z, s2.z, s3.z}};
  double m[3][3];
  // M carries d1, d2 and d3 onto s1, s2 and s3. It is a pure rotation only if the two triangles
  // have the same shape; otherwise it also distorts the molecule.
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) m[i][j] = s[i][0] * f[0][j] + s[i][1] * f[1][j] + s[i][2] * f[2][j];
  S_ML* ml = u->re ? u->re->ml : nullptr;
  S_AT* first = ml ? firstAtomOf(ml) : u;
  // Stops at the first atom of another molecule, so the atoms of one molecule must be contiguous
  // in the next chain. Without a molecule only u is moved.
  for (S_AT* at = first; at && (!ml || (at->re && at->re->ml == ml)); at = at->next) {
    Vec3 r = sub(posOf(at), cNow);
    at->x = m[0][0] * r.x + m[0][1] * r.y + m[0][2] * r.z + sc.x;
    at->y = m[1][0] * r.x + m[1][1] * r.y + m[1][2] * r.z + sc.y;
    at->z = m[2][0] * r.x + m[2][1] * r.y + m[2][2] * r.z + sc.z;
    if (!ml) break;
  }
  // The coordinates were changed directly, so the free placing variables are measured again to
  // agree with them.
  vtVaUpdate(first, false);
  return 1;
}
