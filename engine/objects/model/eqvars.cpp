// Equal-variable groups and variable normalisation: the group
// records, eqImpose with its plain, coupled and crystal-cell rules, the
// whole-object passes, eqOneImpose and sdfeva.
#include "engine/objects/model/eqvars.h"

#include <cmath>    // for remainder, floor, rint, sqrt, acos, asin, sin, cos
#include <cstdlib>  // for free
#include <cstring>  // for memcpy

#include "engine/objects/model/fixvars.h"  // for varValue, varFree, vtEntry
#include "engine/objects/model/modelcmd_services.h"  // for vkge, vkcoat, atst
#include "engine/objects/model/objgeom.h"            // for cotoad, vkReverseTo, VK_PI
#include "engine/objects/model/selslots.h"           // for obFirstAtom, atomCode, slotBit
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // for settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

// ---- group records ---------------------------------------------------------

S_EQGR* addEqGroup(S_OB* object, int relation, int kind, S_AT_* const* members) {
  if (!object) return nullptr;
  int n = 0;
  while (members && members[n]) n++;
  S_EQGR* g = NEW0(S_EQGR);
  if (!g) return nullptr;
  // The extra slot stays null from the zero-filled allocation and ends the list, so three members
  // take four slots.
  g->members = NNEW0(S_AT*, n + 1);
  if (!g->members) {
    free(g);
    return nullptr;
  }
  for (int i = 0; i < n; i++) g->members[i] = members[i];
  g->relation = relation;
  g->kind = kind;
  S_EQGR** tail = reinterpret_cast<S_EQGR**>(&object->eqGroups);
  while (*tail) tail = &(*tail)->next;
  *tail = g;
  return g;
}

// The list is not relinked here: whoever frees a single group must store the returned pointer in
// the link that led to it.
S_EQGR* freeEqGroup(S_EQGR* group) {
  if (!group) return nullptr;
  S_EQGR* next = group->next;
  free(group->members);
  free(group);
  return next;
}

void freeEqGroups(S_OB* object) {
  if (!object) return;
  for (S_EQGR* g = eqGroupsOf(object); g;) g = freeEqGroup(g);
  object->eqGroups = nullptr;
}

int eqMemberCount(const S_EQGR* group) {
  int n = 0;
  while (group && group->members && group->members[n]) n++;
  return n;
}

// With the pointer and count cleared, couplingOf refuses each relation, so coupled groups still
// held by an object impose nothing.
void freeEqCouplings() {
  if (!sh || !sh->eqCouplings) return;
  for (int k = 0; k < sh->neqCouplings; k++) {
    S_EQCP* cp = sh->eqCouplings[k];
    if (!cp) continue;
    free(cp->kinds);
    free(cp->coef);
    free(cp);
  }
  free(sh->eqCouplings);
  sh->eqCouplings = nullptr;
  sh->neqCouplings = 0;
}

// ---- imposing ----------------------------------------------------------------

namespace {

constexpr double kTwoPi = 2.0 * VK_PI;
constexpr double kTenDegrees = 0.17453292519943;

// Rounding can push a cosine to something like 1.0000000002, for which acos and asin return NaN.
double clampUnit(double c) { return c < -1.0 ? -1.0 : c > 1.0 ? 1.0 : c; }

// Relation 0 means plain and negative values index no table, so slot 0 is never handed out. On
// null, imposeCoupling leaves the group alone.
const S_EQCP* couplingOf(int relation) {
  if (!sh || !sh->eqCouplings || relation <= 0 || relation >= sh->neqCouplings) return nullptr;
  return sh->eqCouplings[relation];
}

void imposePlain(S_EQGR* g) {
  if (!g->members || !g->members[0] || !g->members[0]->vk) return;
  double v = *varValue(g->members[0], g->kind);
  for (int j = 1; g->members[j]; j++)
    if (g->members[j]->vk) *varValue(g->members[j], g->kind) = v;
}

// The leader's place within one period picks a table row, and that row's cubic gives each
// dependent member its value. The leader itself is not rewritten.
void imposeCoupling(S_EQGR* g) {
  const S_EQCP* cp = couplingOf(g->relation);
  if (!cp || cp->n <= 0 || !cp->coef || !cp->kinds || !g->members || !g->members[0]) return;
  double period = cp->period;
  if (!(period != 0.0)) return;
  double x = *varValue(g->members[0], g->kind);
  // Shifting by half a period before the remainder and adding 0.5 after it turns x into a fraction
  // from 0 to 1. With period 4, n 5 and x 5.5, r is -0.5, the fraction 0.375 and u 1.5, so row 1
  // is evaluated at f 0.5.
  double r = std::remainder(x - period / 2.0, period);
  double u = (cp->n - 1) * (r / period + 0.5);
  int i = static_cast<int>(std::floor(u));
  if (i < 0) i = 0;
  if (i > cp->n - 1) i = cp->n - 1;
  double f = u - i;
  for (int j = 1; g->members[j] && j < cp->nMembers; j++) {
    // A member's block is n rows of six floats, and the cubic reads the first four, highest power
    // first. For member 2, n 5 and row 1 the offset is (2 * 5 + 1) * 6 = 66.
    const float* c = cp->coef + (static_cast<long>(j) * cp->n + i) * 6;
    double v = ((c[0] * f + c[1]) * f + c[2]) * f + c[3];
    if (g->members[j]->vk) *varValue(g->members[j], cp->kinds[j]) = v;
  }
}

S_VK* vkOf(S_AT* at) { return at ? at->vk : nullptr; }
S_AT* parentOf(S_AT* at) { return at && at->vk ? at->vk->parent : nullptr; }

// Rule R1 of the cell table.
void cellRule1(S_VK* out, const S_VK* u, const S_VK* v, double s) {
  // The result is the in-plane sum of u and s times v, and c is the projection of the second term
  // on u. For u of length 3 at 90 degrees, v of length 4 at 0 and s 1, the length is 5 and the
  // angle 90 - 53.13 = 36.87 degrees.
  double c = v->bond * std::cos(u->angle - v->angle) * s;
  double bond = std::sqrt(u->bond * u->bond + v->bond * v->bond + 2.0 * u->bond * c);
  double angle = std::acos(clampUnit((u->bond + c) / bond)) * (u->angle < v->angle ? 1.0 : -1.0) * s +
                 u->angle;
  // In the plane a turn by pi only reverses the vector, so the length stays right. One step
  // suffices while u's angle lies between 0 and pi.
  if (angle < 0.0) angle += VK_PI;
  else if (angle > VK_PI) angle -= VK_PI;
  out->bond = bond;
  out->angle = angle;
  out->torsion = 0.0;
}

// Rule R2 of the cell table.
void cellRule2(S_VK* out, const S_VK* u, const S_VK* v, double s) {
  double a = u->bond, b = v->bond;
  // This is the squared length of u plus s times v. The torsion of u is not read: u must lie in
  // the reference plane with torsion 0, as the members passed for it do.
  double d = a * a + b * b +
             2.0 * a * s * b *
                 (std::cos(u->angle) * std::cos(v->angle) +
                  std::sin(v->angle) * std::sin(u->angle) * std::cos(v->torsion));
  double bond = std::sqrt(d);
  double cost = (std::cos(u->angle) * u->bond + s * b * std::cos(v->angle)) / bond;
  double angle = std::acos(clampUnit(cost));
  // acos gives only 0 to pi, so the side comes from the signs of v's torsion and s. Its argument
  // is the spherical law of cosines solved for the torsion.
  double torsion = (v->torsion > 0.0 ? 1.0 : -1.0) * s *
                   std::acos(clampUnit(((d + a * a - b * b) / (2.0 * u->bond * bond) -
                                        cost * std::cos(u->angle)) /
                                       (std::sin(angle) * std::sin(u->angle))));
  out->bond = bond;
  out->angle = angle;
  out->torsion = torsion;
}

// bond, angle and torsion mirrored from member src.
void cellMirror(S_VK* out, const S_VK* src) {
  out->bond = src->bond;
  out->angle = VK_PI - src->angle;
  out->torsion = src->torsion - VK_PI;
}

// Members 3 and 4 are member 1 plus and minus member 2, and 5 to 12 are members 1 to 4 plus and
// minus member 0. Members 13 to 25 are the opposites of 0 to 12, 26 to 28 the doubles of 0 to 2,
// and the rest combine and mirror these. Sources have lower indexes than q, so members must be
// built in rising order.
void buildCellMember(S_AT* const* m, int count, int q) {
  auto M = [&](int i) -> S_VK* { return i >= 0 && i < count ? vkOf(m[i]) : nullptr; };
  S_VK* out = M(q);
  if (!out) return;
  // Odd members add and even ones subtract: member 5 is 1 plus 0, member 6 is 1 minus 0.
  double s = ((q + 1) % 2 == 1) ? -1.0 : 1.0;
  auto r1 = [&](int u, int v) {
    if (M(u) && M(v)) cellRule1(out, M(u), M(v), s);
  };
  auto r2 = [&](int u, int v) {
    if (M(u) && M(v)) cellRule2(out, M(u), M(v), s);
  };
  if (q == 1) {
    // Member 1 keeps its own bond and angle, and member 2 its bond. With the three values of
    // member 0 these are the six independent numbers of the cell.
    out->torsion = 0.0;
  } else if (q == 2) {
    out->angle = kTenDegrees;
    out->torsion = 0.0;
  } else if (q <= 4) {
    r1(1, 2);
  } else if (q <= 12) {
    r2((q + 1) / 2 - 2, 0);
  } else if (q <= 25) {
    if (M(q - 13)) cellMirror(out, M(q - 13));
  } else if (q <= 28) {
    if (S_VK* src = M(q - 26)) {
      out->angle = src->angle;
      out->torsion = src->torsion;
      out->bond = 2.0 * src->bond;
    }
  } else if (q <= 30) {
    r1(27, 2);
  } else if (q <= 32) {
    r1(1, 28);
  } else if (q <= 40) {
    // Integer division gives two neighbours the same source: q 33 and 34 both use member 1, q 39
    // and 40 member 4.
    r2((q + 1 - 28) / 2 - 2, 26);
  } else if (q <= 52) {
    r2((q + 1 - 36) / 2 + 24, 0);
  } else if (q <= 79) {
    if (M(q - 27)) cellMirror(out, M(q - 27));
  }
}

void imposeCell(S_EQGR* g) {
  if (!g->members) return;
  int count = eqMemberCount(g);
  for (int q = 0; q < count; q++) {
    S_AT* mq = g->members[q];
    // The two atoms after a member in the chain depend on it, so they are set only once the member
    // itself is final. These are the same variables that eachXrayLinked in fixvars.cpp fixes and
    // frees.
    if (S_AT* n = mq ? mq->next : nullptr) {
      if (n->vk) {
        n->vk->torsion = VK_PI;
        if (S_VK* p = vkOf(parentOf(n))) n->vk->angle = p->angle;
      }
      if (S_AT* n2 = n->next) {
        if (S_VK* up2 = vkOf(parentOf(parentOf(n2)))) {
          if (n2->vk) n2->vk->torsion = -up2->torsion;
        }
      }
    }
    if (q + 1 >= count) break;
    buildCellMember(g->members, count, q + 1);
  }
}

}  // namespace

void eqImpose(S_EQGR* group) {
  if (!group) return;
  if (group->relation == EQ_PLAIN) imposePlain(group);
  else if (group->relation == EQ_CELL) imposeCell(group);
  else if (group->relation > 0) imposeCoupling(group);
}

// Plain groups take the leader's value here, whereas eqAllImpose gives them the mean of their
// members.
void eqAllImposeFirst() {
  if (!sh || !sh->cuob) return;
  for (S_EQGR* g = eqGroupsOf(sh->cuob); g; g = g->next) eqImpose(g);
}

void eqAllImpose() {
  if (!sh || !sh->cuob) return;
  for (S_EQGR* g = eqGroupsOf(sh->cuob); g; g = g->next) {
    if (g->relation != EQ_PLAIN) {
      eqImpose(g);
      continue;
    }
    int n = eqMemberCount(g);
    if (n == 0) continue;
    double value;
    if (g->kind == 2) {
      double sum = 0.0;
      for (int j = 0; j < n; j++) sum += *varValue(g->members[j], 2);
      value = sum / n;
    } else {
      // Angles are averaged as unit vectors so that the wrap at a full turn does no harm: 350 and
      // 20 degrees give 5, not 185.
      double sn = 0.0, cs = 0.0;
      for (int j = 0; j < n; j++) {
        double v = *varValue(g->members[j], g->kind);
        sn += std::sin(v);
        cs += std::cos(v);
      }
      double e = std::sqrt(cs * cs + sn * sn);
      if (!(e > 0.0)) {
        // No mean direction: the leader's value stands.
        imposePlain(g);
        continue;
      }
      double c = cs / e, s = sn / e;
      // The smaller component is inverted, because asin and acos lose precision near plus or minus
      // 1. A mean direction of 345 degrees has the larger cosine and comes out as -15, so results
      // run from -45 to 315 degrees.
      if (std::fabs(c) > std::fabs(s)) {
        double a = std::asin(clampUnit(s));
        value = c < 0.0 ? VK_PI - a : a;
      } else {
        double a = std::acos(clampUnit(c));
        value = s < 0.0 ? kTwoPi - a : a;
      }
    }
    for (int j = 0; j < n; j++) *varValue(g->members[j], g->kind) = value;
  }
}

// The first matching group in list order is used. When the atom is in none, the value is not
// written.
void eqOneImpose(S_AT* atom, int kind, double value) {
  if (!sh || !sh->cuob || !atom || !atom->vk || kind < 0 || kind > 2) return;
  S_EQGR* group = nullptr;
  int position = -1;
  for (S_EQGR* g = eqGroupsOf(sh->cuob); g && !group; g = g->next) {
    // Cell groups are searched whatever the kind, since their leaders carry torsions, angles and
    // bonds alike.
    if (g->relation != EQ_CELL && g->kind != kind) continue;
    for (int j = 0; g->members && g->members[j]; j++) {
      if (g->members[j] == atom) {
        group = g;
        position = j;
        break;
      }
    }
  }
  if (!group) return;
  if (group->relation == EQ_PLAIN) {
    for (int j = 0; group->members[j]; j++)
      if (group->members[j]->vk) *varValue(group->members[j], kind) = value;
    return;
  }
  // Cell members 0 to 2 hold the independent values, and a coupling has one leader. A value
  // written to a later member would be overwritten by eqImpose below.
  int leaders = group->relation == EQ_CELL ? 3 : 1;
  if (position >= leaders) {
    wrer("attempt to change dependent variable");
    return;
  }
  *varValue(atom, kind) = value;
  eqImpose(group);
}

// ---- sdfeva -----------------------------------------------------------------

namespace {

S_AT* linksUp(S_AT* at, int n) {
  for (int i = 0; i < n && at; i++) at = parentOf(at);
  return at;
}

bool anyFree(const S_AT* at) { return varFree(at, 0) || varFree(at, 1) || varFree(at, 2); }

// Phase torsions of the molecules' first atoms made absolute (sign +1) or
// relative again (-1).
void firstAtomPhases(S_OB* ob, double sign) {
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    S_AT* f = ml->firstRes ? ml->firstRes->firstAtom : nullptr;
    if (f && f->vk && f->vk->phaseBase && f->vk->phaseBase != f && f->vk->phaseBase->vk)
      f->vk->torsion += sign * f->vk->phaseBase->vk->torsion;
  }
}

void savePosition(S_AT* at) {
  if (!at || !at->vk) return;
  at->vk->savedPos[0] = static_cast<float>(at->x);
  at->vk->savedPos[1] = static_cast<float>(at->y);
  at->vk->savedPos[2] = static_cast<float>(at->z);
}

// The exception of step 1 of sdfeva: a torsion of a molecule that hangs on
// free placing variables is reduced with the molecule put back in place.
bool reduceHangingTorsion(S_AT* entryAtom, S_AT* r, S_OB* ob) {
  S_AT* up5 = linksUp(r, 5);
  S_AT* up4 = linksUp(r, 4);
  S_AT* up3 = linksUp(r, 3);
  S_AT* pre = parentOf(r);
  if (!up5 || !up4 || !up3 || !pre || atomCode(up5) != 302) return false;
  int pc = atomCode(pre);
  if (pc == 103 || pc == 111 || pc == 127 || pc == 231) return false;
  // These are the six variables that place a molecule: three on the first virtual atom, two on the
  // next and one on the third. Unless each is free, the molecule can't be moved back, and the
  // caller reduces the torsion alone.
  if (!varFree(up5, 0) || !varFree(up5, 1) || !varFree(up5, 2) || !varFree(up4, 0) ||
      !varFree(up4, 1) || !varFree(up3, 0))
    return false;
  // Coordinates are refreshed first so that the three saved positions belong to the old torsion;
  // the second vkcoat moves the atoms.
  vkcoat();
  savePosition(entryAtom);
  savePosition(parentOf(entryAtom));
  savePosition(parentOf(parentOf(entryAtom)));
  int n = r->vk->tKind;
  double period = kTwoPi / n;
  r->vk->torsion -= std::rint(r->vk->torsion / period) * period;
  vkcoat();
  // vkReverseTo runs between a matched pair of calls. Without the second one the first atoms would
  // keep their base's torsion added in.
  firstAtomPhases(ob, 1.0);
  vkReverseTo(entryAtom);
  firstAtomPhases(ob, -1.0);
  return true;
}

void repairNegative(S_OB* ob, S_AT* bad) {
  if (settingOn("l_warn"))
    wrwarn(" Warning> [3908] negative bond length or angle for %s. Correcting variables\n",
           atst(bad));
  S_AT* start = parentOf(bad);
  if (!start || !start->re || !start->re->ml || start->re->ml->ob != ob) start = obFirstAtom(ob);
  // The repair borrows the slot just below the temporary ones, and gives up without changes when
  // the selections leave no room for it.
  if (sh->tmpAtomSlot <= sh->nAtomSelections + 3) return;
  int b = sh->tmpAtomSlot - 1;
  uint32_t bit = slotBit(b);
  // The free bit of each variable is parked in the borrowed slot and then set, so the tree is
  // built with everything from start onward free.
  for (S_AT* at = start; at; at = at->next) {
    if (!at->vk) continue;
    for (int k = 0; k < 3; k++) {
      uint32_t* m = varMask(at, k);
      *m = (*m & ~bit) | ((*m & 1u) ? bit : 0u);
      *m |= 1u;
    }
  }
  if (!vkge()) return;
  for (S_AT* at = start; at; at = at->next) {
    if (!at->vk) continue;
    S_AT* c = parentOf(at);
    S_AT* bb = parentOf(c);
    S_AT* a = parentOf(bb);
    // The three values are taken again from the atoms' coordinates, which replaces a negative
    // length or angle by its regular equivalent.
    if (a && bb && c) cotoad(a, bb, c, at, &at->vk->bond, &at->vk->angle, &at->vk->torsion);
    // The measured torsion is absolute, but an atom with a phase base stores only its offset from
    // that base.
    if (at->vk->tKind == 0 && at->vk->phaseBase && at->vk->phaseBase != at && at->vk->phaseBase->vk)
      at->vk->torsion -= at->vk->phaseBase->vk->torsion;
  }
  // The parked bits become the free set again, and the last vkge rebuilds the tree to match it.
  for (S_AT* at = start; at; at = at->next) {
    if (!at->vk) continue;
    for (int k = 0; k < 3; k++) {
      uint32_t* m = varMask(at, k);
      *m = (*m & ~1u) | ((*m & bit) ? 1u : 0u);
    }
  }
  vkge();
}

void cellInfo(int vector, double a, double b) {
  if (settingOn("l_info"))
    wrou("Info> adjusting cell vector %d to minimimal dimensions %f > %f\n", vector, a, b);
}

// Vectors are replaced by shorter sums or differences until none is shorter. Members up to index 8
// are compared, hence the minimum of nine.
void reduceCell(S_EQGR* g) {
  if (eqMemberCount(g) < 9) return;
  auto M = [&](int i) { return g->members[i]->vk; };
  if (!M(0) || !M(1) || !M(2)) return;
  // Each step shortens a cell vector, so the passes end; the guard only
  // stops values that compare badly (NaN).
  for (int guard = 0; guard < 10000; guard++) {
    bool again = false;
    for (int m = 3; m <= 4 && !again; m++) {
      S_VK* mm = M(m);
      if (!mm) continue;
      if (M(1)->bond > mm->bond) {
        cellInfo(2, M(1)->bond, mm->bond);
        M(1)->bond = mm->bond;
        M(1)->angle = mm->angle;
        // Members 3 and up were built from the old vector, so they are rebuilt before the scan
        // starts over.
        eqImpose(g);
        again = true;
      } else if (M(2)->bond > mm->bond) {
        cellInfo(3, M(2)->bond, mm->bond);
        // Member 2's angle is pinned at ten degrees, so the whole cell is turned by d instead. If
        // the shorter vector lies at 40 degrees, d is 30 and member 1 goes from 100 to 70.
        double d = mm->angle - M(2)->angle;
        M(2)->bond = mm->bond;
        M(1)->angle -= d;
        double a0 = M(0)->angle, t0 = M(0)->torsion;
        M(0)->angle = std::acos(clampUnit(std::cos(a0) * std::cos(d) +
                                          std::sin(d) * std::sin(a0) * std::cos(t0)));
        M(0)->torsion = std::asin(clampUnit(std::sin(a0) * std::sin(t0) / std::sin(M(0)->angle)));
        // asin covers only -90 to 90 degrees; a negative in-plane component means the torsion
        // belongs to the other half circle.
        if (std::sin(a0) * std::cos(t0) * std::cos(d) - std::cos(a0) * std::sin(d) < 0.0)
          M(0)->torsion = VK_PI - M(0)->torsion;
        eqImpose(g);
        again = true;
      }
    }
    if (!again) break;
  }
  for (int guard = 0; guard < 10000; guard++) {
    bool again = false;
    // Member 0 owns its bond, angle and torsion, so it takes over the shorter vector without
    // turning the others.
    for (int m = 5; m <= 8 && !again; m++) {
      S_VK* mm = M(m);
      if (mm && M(0)->bond > mm->bond) {
        cellInfo(1, M(0)->bond, mm->bond);
        M(0)->torsion = mm->torsion;
        M(0)->angle = mm->angle;
        M(0)->bond = mm->bond;
        eqImpose(g);
        again = true;
      }
    }
    if (!again) break;
  }
}

}  // namespace

void sdfeva(unsigned long long flags) {
  S_OB* ob = sh ? sh->cuob : nullptr;
  if (!ob) return;
  S_AT* bad = nullptr;
  for (int i = 1; S_RB* e = vtEntry(i); i++) {
    S_AT* entryAtom = e->first;
    S_AT* r = entryAtom;
    if (!r->vk) continue;
    // An entry whose atom has nothing free stands for its phase base, whose variables are then
    // normalised.
    if (!anyFree(r) && r->vk->phaseBase) r = r->vk->phaseBase;
    if (!r->vk) continue;
    if (varFree(r, 0)) {
      int n = r->vk->tKind;
      // With tKind 3 the period is 120 degrees, so a torsion of 200 becomes 200 - 2 * 120 = -40.
      // Below 2 a full turn is used.
      double period = n < 2 ? kTwoPi : kTwoPi / n;
      double t = r->vk->torsion;
      if (!(n >= 2 && std::fabs(t) > period / 2.0 && reduceHangingTorsion(entryAtom, r, ob)))
        r->vk->torsion = t - std::rint(t / period) * period;
    }
    // The result lies between -pi and pi, so an angle of 350 degrees becomes -10 and counts as
    // negative in the next test.
    if (varFree(r, 1)) r->vk->angle -= std::rint(r->vk->angle / kTwoPi) * kTwoPi;
    if (!bad && (r->vk->bond < 0.0 || r->vk->angle < 0.0)) bad = entryAtom;
  }
  // Without the flag negative values stay as they are.
  if (bad && (flags & 4)) repairNegative(ob, bad);
  for (S_EQGR* g = eqGroupsOf(ob); g; g = g->next)
    if (g->relation == EQ_CELL) reduceCell(g);
}
