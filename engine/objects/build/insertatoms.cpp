// Atoms grown into an existing object from a parent atom (see
// insertatoms.h). The new atoms form one block of their parent's residue
// and follow the parent in the atom chain; callers place and bond them.
#include "engine/objects/build/insertatoms.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/io/read/atomnames.h"  // pdb_atcd
#include "engine/objects/build/objnames.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/selslots.h"
#include "engine/projectfile/display_services.h"  // atkr
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

// The element colour of an atom (graphics/display/dscolor.cpp). Programs without
// the display keep this one: 0 leaves the colours unassigned, and the
// display gives them when it first draws the atom.
__attribute__((weak)) int atkr(const S_AT*) { return 0; }

namespace insertatoms {

const double kHalfRoot = 0.7071067811865475;  // sqrt(1/2)

// GRAPHICS.hydrogenDisplay: 0 all, 1 polar only, 2 none.
int hydrogenDisplay() {
  int type = 0;
  const S_VAPREF* p = static_cast<const S_VAPREF*>(fnimnaValue("GRAPHICS.hydrogenDisplay", &type));
  return p && type == WD_PREFERENCE ? p->current : 0;
}

// The name of new atom i: prefix, the parent's name without its element
// (two letters when it begins upper case), i + 1; at most 4 characters.
void newName(char out[5], const char* prefix, const S_AT* parent, int i) {
  const char* rest = parent->name;
  int skip = std::isupper(static_cast<unsigned char>(rest[0])) ? 2 : 1;
  for (int k = 0; k < skip && *rest; k++) rest++;
  char full[32];
  std::snprintf(full, sizeof full, "%s%s%d", prefix, rest, i + 1);
  std::memcpy(out, full, 4);
  out[4] = 0;
}

// The two-character code of renaming c: 01..99, a0..z9, then aa onward.
void renameCode(int c, char out[2]) {
  if (c < 100) {
    out[0] = static_cast<char>('0' + c / 10), out[1] = static_cast<char>('0' + c % 10);
  } else if (c < 360) {
    out[0] = static_cast<char>('a' + (c / 10 - 10)), out[1] = static_cast<char>('0' + c % 10);
  } else {
    out[0] = static_cast<char>('a' + (c - 360) / 26), out[1] = static_cast<char>('a' + (c - 360) % 26);
  }
}

bool namedBefore(S_RE* re, const S_AT* a, const char* name) {
  for (S_AT* e = residueAtoms(re); e && e != a && e->re == re; e = e->next)
    if (!std::strcmp(e->name, name)) return true;
  return false;
}

// Renames new atoms whose names another atom of the residue bears.
void makeUnique(S_RE* re, S_AT* first, int n) {
  int c = 0;
  for (S_AT* e = residueAtoms(re); e && e->re == re; e = e->next) {
    S_AT* a = first;
    for (int i = 0; i < n; i++, a = a->next) {
      if (a == e || std::strcmp(a->name, e->name)) continue;
      do {
        if (++c > 1000) {
          wrer("[873] More than 1000 atoms with identical names");
          return;
        }
        renameCode(c, a->name + 1);
        a->name[3] = 0;
      } while (namedBefore(re, a, a->name));
      if (settingOn("l_warn"))
        wrwarn(" Warning> [69] renaming atom \"%s\" to \"%s\" to avoid identical names\n", e->name, a->name);
    }
  }
}

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}
// Normalises v in place; a zero vector stays zero.
void unit(double* v) {
  double l = std::sqrt(dot(v, v));
  if (l > 0) v[0] /= l, v[1] /= l, v[2] /= l;
}
// A unit vector perpendicular to the unit vector u.
void perpendicular(const double* u, double* q) {
  if (std::fabs(u[0]) > std::fabs(u[1])) q[0] = -u[2], q[1] = 0, q[2] = u[0];
  else q[0] = 0, q[1] = -u[2], q[2] = u[1];
  unit(q);
}

}  // namespace insertatoms

void colourAtom(S_AT* at) {
  const unsigned char c = static_cast<unsigned char>(atkr(at) & 0xFF);
  unsigned char* bytes[] = {&at->wireColor,     &at->stickColor,     &at->cpkColor,       &at->ballColor,
                            &at->surfaceColor,  &at->skinColor,      &at->atomLabelColor, &at->varLabelColor,
                            &at->atomBaseColor, &at->atomSiteColor,  &at->angleLabelColor};
  for (unsigned char* b : bytes) *b = c;
}

int addAtoms2re(S_RE* re, S_AT** atoms, S_VK** records, int n, bool wantIc) {
  S_AT* a = NNEW0(S_AT, n);
  if (!a) return 0;
  S_VK* v = nullptr;
  if (wantIc && !(v = NNEW0(S_VK, n))) {
    free(a);
    return 0;
  }
  // Both blocks enter the residue's lists, or neither.
  if (!putResidueBlock(re, a, 'a', false)) {
    free(a), free(v);
    return 0;
  }
  if (v && !putResidueBlock(re, v, 'i', false)) {
    // The atom block's entry goes again: cut when it was appended, a
    // released slot again when it took one.
    const int n = static_cast<int>(std::strlen(re->tamm));
    for (int k = 0; k < n; k++) {
      if (re->mm[k] != a) continue;
      re->mm[k] = nullptr;
      re->tamm[k] = k == n - 1 ? 0 : '_';
    }
    free(a), free(v);
    return 0;
  }
  *atoms = a;
  if (records) *records = v;
  return 1;
}

int insertAtoms(int n, S_AT* p, const char* prefix) {
  using namespace insertatoms;
  if (n < 1 || !p || !p->re) return 0;
  S_RE* re = p->re;
  const S_OB* ob = re->ml ? re->ml->ob : nullptr;
  const bool tree = ob && ob->type == 0 && p->vk;
  S_AT* atoms = nullptr;
  S_VK* vks = nullptr;
  if (!addAtoms2re(re, &atoms, &vks, n, tree)) return 0;
  const int shown = hydrogenDisplay();
  const bool hidden = prefix[0] == 'h' && (shown == 2 || (shown == 1 && p->name[0] == 'c'));
  S_AT* after = p->next;
  for (int i = 0; i < n; i++) {
    S_AT* a = &atoms[i];
    newName(a->name, prefix, p, i);
    if (!hidden) std::memcpy(a->dsw, p->dsw, sizeof a->dsw);
    a->altLoc = p->altLoc;
    a->selMask = 1;
    a->code = pdb_atcd(a->name);
    a->bfac = p->bfac, a->occ = p->occ;
    a->bondCodes = 1;
    a->prev = i ? &atoms[i - 1] : p;
    a->next = i + 1 < n ? &atoms[i + 1] : after;
    a->re = re;
    colourAtom(a);
    if (!tree) continue;
    S_VK* v = &vks[i];
    a->vk = v;
    v->parent = p;
    v->chainNext = a->next, v->chainPrev = a->prev;
    v->tKind = 0;
    std::snprintf(v->tName, sizeof v->tName, "f%.3s", a->name);
    std::snprintf(v->aName, sizeof v->aName, "a%.3s", a->name);
    std::snprintf(v->bName, sizeof v->bName, "b%.3s", a->name);
  }
  S_AT* last = &atoms[n - 1];
  if (after) {
    after->prev = last;
    if (tree && after->vk) after->vk->chainPrev = last;
  }
  if (tree) p->vk->chainNext = atoms;
  p->next = atoms;
  makeUnique(re, atoms, n);
  return 1;
}

int setHeavyAtomPosition(S_AT* a, S_AT* p, int t) {
  using namespace insertatoms;
  if (!a || !p) return 0;
  double u[3][3] = {};
  int k = 0;
  for (int i = 0; p->nb && p->nb[i]; i++) {
    S_AT* b = p->nb[i];
    if (b == a || isVirtual(b) || b->name[0] == 'h') continue;
    if (k < 3) {
      u[k][0] = p->x - b->x, u[k][1] = p->y - b->y, u[k][2] = p->z - b->z;
      unit(u[k]);
    }
    k++;
  }
  double d[3] = {1, 0, 0};
  if (k == 1) {
    if (t == 3 || (t == 2 && (p->bondCodes & 15u) == 2)) {
      std::memcpy(d, u[0], sizeof d);  // straight on: P - N1
    } else {
      double q[3];
      perpendicular(u[0], q);
      const double e = t == 2 || t == 4 ? 0.5 : 0.33;
      for (int j = 0; j < 3; j++) d[j] = q[j] + e * u[0][j];
    }
  } else if (k == 2) {
    double s[3] = {u[0][0] + u[1][0], u[0][1] + u[1][1], u[0][2] + u[1][2]};
    if (dot(s, s) < 0.01) perpendicular(u[0], d);
    else std::memcpy(d, s, sizeof d);
  } else if (k >= 3) {
    double n[3];
    cross(u[0], u[1], n);
    unit(n);
    const double o = dot(n, u[2]);
    const double sign = (o < 0 ? -1.0 : 1.0) * (k % 2 == 0 ? -1.0 : 1.0);
    for (double& x : n) x *= sign;
    if (std::fabs(o) >= 0.1) {
      double aa[3], bb[3];
      cross(u[1], u[2], aa);
      cross(u[2], u[0], bb);
      unit(aa), unit(bb);
      if (dot(aa, n) < 0) for (double& x : aa) x = -x;
      if (dot(bb, n) < 0) for (double& x : bb) x = -x;
      for (int j = 0; j < 3; j++) d[j] = aa[j] + n[j] + bb[j] + (k >= 5 ? (k - 4) * 0.09 * u[2][j] : 0);
    } else {
      for (int j = 0; j < 3; j++) d[j] = n[j] + (k - 3) * 0.1 * u[2][j];
    }
  }
  unit(d);
  const double len = a->name[0] == 'h' ? 1.0 : 1.4;
  a->x = p->x + len * d[0], a->y = p->y + len * d[1], a->z = p->z + len * d[2];
  return 1;
}

S_AT* mkHeavyAtom(S_AT* p, const char* prefix, int bondType, unsigned long long) {
  if (!p || !insertAtoms(1, p, prefix)) return nullptr;
  S_AT* a = p->next;
  a->bfac = 20.0f;
  a->x = p->x + insertatoms::kHalfRoot, a->y = p->y + insertatoms::kHalfRoot, a->z = p->z;
  mkDtBond(p, a, bondType, nullptr, 0);
  setHeavyAtomPosition(a, p, bondType);
  return a;
}

int mkDirectionAtom(S_AT* p) {
  if (!p || !insertAtoms(1, p, "Qv")) return 0;
  S_AT* a = p->next;
  a->bfac = 0.25f;
  a->x = p->x + insertatoms::kHalfRoot, a->y = p->y + insertatoms::kHalfRoot, a->z = p->z;
  return mkDtBond(p, a, 1, nullptr, 0);
}
