// Random rigid moves of molecules: the centre and spread of a molecule
// (clmlct) and one random rigid move (rnmlmv), through the six placing
// variables in an internal-coordinate object.
#include "engine/objects/rigidmove_services.h"

#include <cmath>

#include "engine/objects/fixvars.h"
#include "engine/objects/ictree.h"
#include "engine/objects/objgeom.h"
#include "engine/objects/objtree.h"
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"
#include "engine/util/random.h"

namespace rigidmove {

S_AT* firstAtomOf(const S_ML* ml) {
  for (const S_RE* re = ml ? ml->firstRes : nullptr; re; re = re->next)
    if (re->firstAtom) return re->firstAtom;
  return nullptr;
}

// The atom after the molecule's last one (the next molecule's first).
S_AT* endOf(const S_ML* ml) { return ml->next ? firstAtomOf(ml->next) : nullptr; }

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

}  // namespace rigidmove

void clmlct(const S_ML_* molecule, double* cx, double* cy, double* cz, double* spread) {
  using namespace rigidmove;
  double s[3] = {0, 0, 0}, q = 0;
  int n = 0;
  S_AT* end = endOf(molecule);
  for (S_AT* a = firstAtomOf(molecule); a && a != end; a = a->next) {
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
  S_AT* u = firstAtomOf(molecule);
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
  S_AT* x = u->next && u->next != end ? phaseBaseOf(u->next) : nullptr;
  S_AT* y = x && x->next && x->next != end ? phaseBaseOf(x->next) : nullptr;
  m.apply(u);
  if (x) m.apply(x);
  if (y) m.apply(y);
  placeFirstAtoms(u, x, y);
  absoluteFirstTorsions(ob, -1);
  if (ob != sh->cuob && settingOn("l_bug")) wrou(" bug> beware!!\n");
  vkcoat();
  return 1;
}
