// Rigid moves of molecules: the moves of the move set by a translation or
// a rotation (atTranslate, atRotateConnected, mtRotate), the centre and
// spread of a molecule (clmlct) and one random rigid move (rnmlmv); in an
// internal-coordinate object through the six placing variables.
#include "engine/objects/model/rigidmove.h"

#include <cmath>
#include <cstring>

#include "engine/objects/build/ictree.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/objgeom.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/random.h"

namespace rigidmove {

S_AT* firstAtomOf(const S_ML* ml) {
  for (const S_RE* re = ml ? ml->firstRes : nullptr; re; re = re->next)
    if (re->firstAtom) return re->firstAtom;
  return nullptr;
}

// The atom after the molecule's last one: the first atom of the next
// molecule that has atoms, null at the chain's end.
S_AT* endOf(const S_ML* ml) {
  for (const S_ML* n = ml->next; n; n = n->next)
    if (S_AT* a = firstAtomOf(n)) return a;
  return nullptr;
}

// x -> c + t + R (x - c).
struct Map {
  double c[3], t[3], r[9];
  void apply(S_AT* a) const {
    const double d[3] = {a->x - c[0], a->y - c[1], a->z - c[2]};
    double out[3];
    for (int i = 0; i < 3; i++) out[i] = c[i] + t[i] + r[3 * i] * d[0] + r[3 * i + 1] * d[1] + r[3 * i + 2] * d[2];
    a->x = out[0];
    a->y = out[1];
    a->z = out[2];
  }
};

// Right-handed rotation by angle about the unit axis n.
void rotation(const double n[3], double angle, double r[9]) {
  const double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
  r[0] = c + n[0] * n[0] * k;
  r[1] = n[0] * n[1] * k - n[2] * s;
  r[2] = n[0] * n[2] * k + n[1] * s;
  r[3] = n[1] * n[0] * k + n[2] * s;
  r[4] = c + n[1] * n[1] * k;
  r[5] = n[1] * n[2] * k - n[0] * s;
  r[6] = n[2] * n[0] * k - n[1] * s;
  r[7] = n[2] * n[1] * k + n[0] * s;
  r[8] = c + n[2] * n[2] * k;
}

void drawMap(const S_ML* ml, double b, Map* m) {
  double g = 0;
  clmlct(ml, &m->c[0], &m->c[1], &m->c[2], &g);
  double d[3], len = 0;
  do {
    for (double& x : d) x = dbrnnu(-1, 1);
    len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  } while (!(len > 0));
  const double u = dbrnnu(0, 1);
  for (int i = 0; i < 3; i++) m->t[i] = d[i] * b * std::pow(u, 0.33333) / len;
  for (int i = 0; i < 9; i++) m->r[i] = i % 4 == 0 ? 1 : 0;
  if (g == 0) return;
  double n[3];
  do {
    for (double& x : n) x = gasdev();
    len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  } while (!(len > 0));
  for (double& x : n) x /= len;
  rotation(n, dbrnnu(-1, 1) * b / std::sqrt(g), m->r);
}

S_AT* parentOf(const S_AT* a) { return a && a->vk ? a->vk->parent : nullptr; }
S_AT* phaseBaseOf(S_AT* a) { return a && a->vk ? (a->vk->phaseBase ? a->vk->phaseBase : a) : nullptr; }

// Adds (sign 1) or takes back (-1) the torsion masters' torsions of the
// molecules' first atoms, so that their torsions are measured absolutely.
void absoluteFirstTorsions(S_OB* ob, int sign) {
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    S_AT* u = firstAtomOf(ml);
    if (!u || !u->vk) continue;
    S_AT* base = u->vk->phaseBase;
    if (base && base != u && base->vk) u->vk->torsion += sign * base->vk->torsion;
  }
}

// Recomputes the placing variables of u, x, y from their moved positions.
void placeFirstAtoms(S_AT* u, S_AT* x, S_AT* y) {
  S_AT* c = parentOf(u);
  S_AT* b = parentOf(c);
  S_AT* a = parentOf(b);
  double bond, angle, torsion;
  if (a && b && c) {
    S_VK* v = u->vk;
    bond = v->bond, angle = v->angle, torsion = v->torsion;
    cotoad(a, b, c, u, &bond, &angle, &torsion);
    if (varFree(u, 0)) v->torsion = torsion;
    if (varFree(u, 1)) v->angle = angle;
    if (varFree(u, 2)) v->bond = bond;
  }
  if (x && b && c) {
    S_VK* v = x->vk;
    bond = v->bond, angle = v->angle, torsion = v->torsion;
    cotoad(b, c, u, x, &bond, &angle, &torsion);
    if (varFree(x, 0)) v->torsion = torsion;
    if (varFree(x, 1)) v->angle = angle;
  }
  if (y && x && c && varFree(y, 0)) {
    S_VK* v = y->vk;
    bond = v->bond, angle = v->angle, torsion = v->torsion;
    cotoad(c, u, x, y, &bond, &angle, &torsion);
    v->torsion = torsion;
  }
}

// The reference points every move carries along.
double refPoints[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

const uint32_t kMoveBit = 4;  // selection slot 2: the move set
const int kFirstVirtual = 302;

int codeOf(const S_AT* a) { return a && a->code && sh->atomCodes ? static_cast<int>(a->code - sh->atomCodes) : -1; }

// Whether the six variables that place the molecule of first atom u are
// free; an atom the molecule lacks has nothing to hold fixed.
bool placingFree(S_AT* u, S_AT* end) {
  S_AT* x = u->next && u->next != end ? phaseBaseOf(u->next) : nullptr;
  S_AT* y = x && x->next && x->next != end ? phaseBaseOf(x->next) : nullptr;
  if (!varFree(u, 0) || !varFree(u, 1) || !varFree(u, 2)) return false;
  if (x && (!varFree(x, 0) || !varFree(x, 1))) return false;
  return !y || varFree(y, 0);
}

// A rigid map x -> M x + t of the move set; turn says whether normals
// follow (a rotation) or stay (a translation).
struct Motion {
  double m[9], t[3];
  bool turn;
  void point(double* p) const {
    const double q[3] = {p[0], p[1], p[2]};
    for (int i = 0; i < 3; i++) p[i] = m[3 * i] * q[0] + m[3 * i + 1] * q[1] + m[3 * i + 2] * q[2] + t[i];
  }
  void point(float* p) const {
    double q[3] = {p[0], p[1], p[2]};
    point(q);
    for (int i = 0; i < 3; i++) p[i] = static_cast<float>(q[i]);
  }
  void normal(float* p) const {
    const double q[3] = {p[0], p[1], p[2]};
    for (int i = 0; i < 3; i++) p[i] = static_cast<float>(m[3 * i] * q[0] + m[3 * i + 1] * q[1] + m[3 * i + 2] * q[2]);
  }
};

// Moves the atoms of the move set's molecules of object ob. In an
// internal-coordinate object a molecule whose placing variables are not
// all free stays (for a rotation only when its first atom is the first
// virtual atom) and the placing variables follow the new coordinates.
void moveObject(S_OB* ob, const Motion& mv) {
  const bool ic = ob->type == 0;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    if (!(ml->selMask & kMoveBit)) continue;
    S_AT* u = firstAtomOf(ml);
    S_AT* end = endOf(ml);
    if (!u) continue;
    if (ic && u->vk && (!mv.turn || codeOf(u) == kFirstVirtual) && !placingFree(u, end)) continue;
    for (S_AT* a = u; a && a != end; a = a->next) {
      double p[3] = {a->x, a->y, a->z};
      mv.point(p);
      a->x = p[0], a->y = p[1], a->z = p[2];
    }
  }
  if (ic) vtUpdate(kMoveBit);
}

// Makes ob current; an internal-coordinate object gets its tree rebuilt.
// 0 when that fails (reported).
int makeCurrent(S_OB* ob) {
  sh->cuob = ob;
  return !ob || ob->type != 0 || vkge();
}

// The move of the move set, the graphics objects that follow the
// molecules and the reference points.
int moveSet(const Motion& mv) {
  if (!sh) return 1;
  S_OB* keep = sh->cuob;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if ((ob->selMask & kMoveBit) && makeCurrent(ob)) moveObject(ob, mv);
  makeCurrent(keep);
  for (int i = 0; sh->vagrob && i < sh->nGrobs; i++) {
    S_VAGROB* g = &sh->vagrob[i];
    if (!(g->flags & GROB_CONNECTED)) continue;
    for (int v = 0; g->points && v < g->npoints; v++) mv.point(g->points + 3 * v);
    if (mv.turn)
      for (int v = 0; g->norm && v < g->npoints; v++) mv.normal(g->norm + 3 * v);
  }
  for (int p = 0; p < 3; p++) mv.point(refPoints + 3 * p);
  return 1;
}

}  // namespace rigidmove

void mtRotate(double* out, const double* r, const double* t) {
  double tr[9], o[16];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) tr[3 * i + j] = t[4 * i] * r[j] + t[4 * i + 1] * r[3 + j] + t[4 * i + 2] * r[6 + j];
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++)
      o[4 * i + j] = tr[3 * i] * t[4 * j] + tr[3 * i + 1] * t[4 * j + 1] + tr[3 * i + 2] * t[4 * j + 2];
    o[4 * i + 3] = 0;
    o[12 + i] = t[4 * i] * t[12] + t[4 * i + 1] * t[13] + t[4 * i + 2] * t[14];
  }
  o[15] = 1;
  memcpy(out, o, sizeof o);
}

int atTranslate(double dx, double dy, double dz, double* t) {
  rigidmove::Motion mv{{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, false};
  for (int i = 0; i < 3; i++) mv.t[i] = t[4 * i] * dx + t[4 * i + 1] * dy + t[4 * i + 2] * dz;
  for (int i = 0; i < 3; i++) t[12 + i] = mv.t[i];
  return rigidmove::moveSet(mv);
}

int atRotateConnected(const double* t, int inverse) {
  rigidmove::Motion mv{{}, {}, true};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) mv.m[3 * i + j] = inverse ? t[4 * j + i] : t[4 * i + j];
  // Inverse: R^t (x + s) - s = R^t x + (R^t s - s).
  for (int i = 0; i < 3; i++)
    mv.t[i] = inverse ? mv.m[3 * i] * t[12] + mv.m[3 * i + 1] * t[13] + mv.m[3 * i + 2] * t[14] - t[12 + i]
                      : t[4 * i + 3];
  return rigidmove::moveSet(mv);
}

double* moveRefPoints() { return rigidmove::refPoints; }

void clmlct(const S_ML_* molecule, double* cx, double* cy, double* cz, double* spread) {
  using namespace rigidmove;
  double s[3] = {0, 0, 0}, q = 0;
  int n = 0;
  S_AT* end = endOf(molecule);
  for (S_AT* a = rigidmove::firstAtomOf(molecule); a && a != end; a = a->next) {
    s[0] += a->x;
    s[1] += a->y;
    s[2] += a->z;
    q += a->x * a->x + a->y * a->y + a->z * a->z;
    n++;
  }
  if (n) {
    for (double& x : s) x /= n;
    q = q / n - (s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
  }
  *cx = s[0];
  *cy = s[1];
  *cz = s[2];
  *spread = q;
}

int rnmlmv(S_ML_* molecule, double maxShift) {
  using namespace rigidmove;
  S_AT* u = rigidmove::firstAtomOf(molecule);
  if (!u) return 1;
  Map m;
  drawMap(molecule, maxShift, &m);
  S_OB* ob = molecule->ob;
  S_AT* end = endOf(molecule);
  if (!ob || ob->type != 0 || !u->vk) {
    for (S_AT* a = u; a && a != end; a = a->next) m.apply(a);
    return 1;
  }
  absoluteFirstTorsions(ob, 1);
  S_AT* x = u->next && u->next != end ? rigidmove::phaseBaseOf(u->next) : nullptr;
  S_AT* y = x && x->next && x->next != end ? rigidmove::phaseBaseOf(x->next) : nullptr;
  m.apply(u);
  if (x) m.apply(x);
  if (y) m.apply(y);
  placeFirstAtoms(u, x, y);
  absoluteFirstTorsions(ob, -1);
  if (ob != sh->cuob && settingOn("l_bug")) wrou(" bug> beware!!\n");
  vkcoat();
  return 1;
}
