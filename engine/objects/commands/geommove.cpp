// What the geometry commands share; see geommove.h.
#include "engine/objects/commands/geommove.h"

#include <cmath>

#include "engine/objects/build/ictree.h"   // vkge
#include "engine/objects/model/fixvars.h"  // unfixMsVtVa
#include "engine/objects/model/objgeom.h"  // vtUpdate
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

namespace geommove {

// The input is copied to q first, because each output component needs all three input components
// while p is being overwritten.
void Affine::point(double* p) const {
  const double q[3] = {p[0], p[1], p[2]};
  for (int i = 0; i < 3; i++) p[i] = r[3 * i] * q[0] + r[3 * i + 1] * q[1] + r[3 * i + 2] * q[2] + t[i];
}

// The sums are formed in double and rounded to float once at the end.
void Affine::point(float* p) const {
  double q[3] = {p[0], p[1], p[2]};
  point(q);
  for (int i = 0; i < 3; i++) p[i] = static_cast<float>(q[i]);
}

// t is left out, since a direction does not change when its origin is shifted.
void Affine::normal(float* p) const {
  const double q[3] = {p[0], p[1], p[2]};
  for (int i = 0; i < 3; i++) p[i] = static_cast<float>(r[3 * i] * q[0] + r[3 * i + 1] * q[1] + r[3 * i + 2] * q[2]);
}

// The value is +1 for a rotation, -1 for a mirror and 8 for a doubling along all three axes.
// transformObjects picks its method for internal-coordinate objects by it.
double Affine::det() const {
  return r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6]) + r[2] * (r[3] * r[7] - r[4] * r[6]);
}

void Affine::toRow12(double* out) const {
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) out[4 * i + j] = r[3 * i + j];
    out[4 * i + 3] = t[i];
  }
}

void Affine::fromRow12(const double* in) {
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) r[3 * i + j] = in[4 * i + j];
    t[i] = in[4 * i + 3];
  }
}

Affine shiftBy(const double* v) {
  Affine m;
  for (int i = 0; i < 3; i++) m.t[i] = v[i];
  return m;
}

std::vector<S_VAGROB*> namedGrobs() {
  std::vector<S_VAGROB*> all;
  while (S_VAGROB* g = gecmgrob()) all.push_back(g);
  return all;
}

void moveGrob(S_VAGROB* g, const Affine& m, bool normals) {
  for (int i = 0; g->points && i < g->npoints; i++) m.point(g->points + 3 * i);
  for (int i = 0; normals && g->norm && i < g->npoints; i++) m.normal(g->norm + 3 * i);
  g->display[0] |= GROB_RECOMPILE;
}

bool somethingToMove() { return sh->firstObject || sh->nGrobs > 0; }

// cuob is set before vkge runs and stays set if vkge fails. A null ob leaves no object current and
// counts as success.
int makeCurrent(S_OB* ob) {
  sh->cuob = ob;
  return !ob || ob->type != 0 || vkge();
}

void redraw() {
  if (!sh->graphicsActive) return;
  compileLists(0xf7fff, 0);
  vkRedraw(1);
}

S_AT* firstAtomOf(const S_ML* ml) {
  for (const S_RE* re = ml->firstRes; re; re = re->next)
    if (S_AT* a = residueAtoms(re)) return a;
  return nullptr;
}

// Molecules without atoms, or whose first atom has no vk data, are passed over. If unfixMsVtVa
// fails, molecules handled earlier in the loop stay freed.
int unfixSelected(S_OB* ob, int slot, bool sharedPartner, bool onFrameOnly) {
  if (ob->type != 0) return 1;
  const uint32_t bit = slotBit(slot);
  const S_AT* third = sh->originAtoms ? &sh->originAtoms[2] : nullptr;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    if (!(ml->selMask & bit)) continue;
    const S_AT* u = firstAtomOf(ml);
    // Only a molecule hanging from the frame has placing variables; one
    // hanging from a moved partner follows it.
    if (!u || !u->vk || atomCode(u) != 302) continue;
    const S_AT* up = u->vk->parent;
    if (onFrameOnly && up != third) continue;
    if (!sharedPartner && up && (up->selMask & bit)) continue;
    if (unfixMsVtVa(ml) < 0) return 0;
  }
  return 1;
}

bool hasMarkedMolecule(const S_OB* ob, int slot) {
  for (const S_ML* ml = ob->firstMol; ml; ml = ml->next)
    if (ml->selMask & slotBit(slot)) return true;
  return false;
}

void moveMarkedAtoms(S_OB* ob, int slot, const Affine& m) {
  const uint32_t bit = slotBit(slot);
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!(a->selMask & bit)) continue;
    double p[3] = {a->x, a->y, a->z};
    m.point(p);
    a->x = p[0], a->y = p[1], a->z = p[2];
  }
  // One update after the loop, once the marked atoms have their new positions. vtUpdate is given
  // the bit but no object, hence the need for ob to be current.
  if (ob->type == 0) vtUpdate(bit);
}

bool cellMatrices(const double* cell, double* o, double* f) {
  const double a = cell[0], b = cell[1], c = cell[2];
  const double ca = std::cos(cell[3]), cb = std::cos(cell[4]), cg = std::cos(cell[5]), sg = std::sin(cell[5]);
  // The squared volume of a cell with these angles and unit edges. Three right angles give 1, and
  // the value falls to 0 as the axes approach one plane.
  const double v = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
  // Written as !(x > 0) so that NaN is refused too. On false, o and f are left untouched.
  if (!(v > 0) || sg == 0 || !(a > 0) || !(b > 0) || !(c > 0)) return false;
  // Columns: the cell vectors, a along x, b in the xy plane.
  const double m[9] = {a, b * cg, c * cb, 0, b * sg, c * (ca - cb * cg) / sg, 0, 0, c * std::sqrt(v) / sg};
  for (int i = 0; i < 9; i++) o[i] = m[i];
  // The inverse of the upper triangle.
  f[0] = 1 / m[0], f[1] = -m[1] / (m[0] * m[4]), f[2] = (m[1] * m[5] - m[2] * m[4]) / (m[0] * m[4] * m[8]);
  // With edges 10, 20, 30 and right angles, o has the diagonal 10, 20, 30 and f the diagonal 0.1,
  // 0.05, 0.0333.
  f[3] = 0, f[4] = 1 / m[4], f[5] = -m[5] / (m[4] * m[8]);
  f[6] = 0, f[7] = 0, f[8] = 1 / m[8];
  return true;
}

// v is copied first, so out may be the same array. SymmTransformXyz relies on this when it
// converts its reference point in place.
void mul3(const double* m, const double* v, double* out) {
  const double q[3] = {v[0], v[1], v[2]};
  for (int i = 0; i < 3; i++) out[i] = m[3 * i] * q[0] + m[3 * i + 1] * q[1] + m[3 * i + 2] * q[2];
}

}  // namespace geommove
