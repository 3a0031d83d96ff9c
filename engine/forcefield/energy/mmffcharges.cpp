// MMFF94 formal and partial charges: the formal charge each type implies,
// shared with the bonded neighbours by the per-type factors, plus the bond
// charge increments. An atom of M neighbours keeps (1 - M u) q0 of its own
// formal charge and receives u_k q0_k from each neighbour k, so every bond
// shares once from each end by that end's own factor.
#include <cmath>
#include <vector>

#include "engine/forcefield/energy/libraries.h"  // ffNeedChargeIncrements
#include "engine/forcefield/energy/mmffscratch.h"
#include "engine/forcefield/energy/mmfftypes.h"
#include "engine/forcefield/energy/nbtypes.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/build/reslib.h"  // qfm2st
#include "engine/objects/model/dsbits.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"

namespace mmffcharge {

using namespace mmffscratch;

// Formal charges of Cartesian objects are held in these units, so that
// halves, thirds and quarters stay exact.
const int kQ0Units = 25200;

double asIs(int number, const S_AT* a, int type) {
  if (settingOn("l_warn"))
    wrwarn(" Warning> [%d] using formal charge=%s for %s [MMFFcode=%d]\n", number, qfm2st(a->fcharge12), atst(a),
           type);
  return a->fcharge12 / 12.0;
}

// Terminal oxygen or sulphur (types 32, 72): the share of its centre's charge.
double terminalCharge(int type, const S_AT* a) {
  const S_AT* z = nullptr;
  int real = 0;
  for (int k = 0; a->nb && a->nb[k]; k++)
    if (isReal(a->nb[k])) z = a->nb[k], real++;
  if (real != 1) return asIs(24, a, type);
  int n = 0, d = 0;
  for (int k = 0; z->nb[k]; k++) {
    const S_AT* b = z->nb[k];
    if (!isReal(b)) continue;
    const int t = typeOf(b);
    n += t == 32 || t == 72;
    d += codeAt(z, k) == 2;
  }
  // Where the drawing gives the group charges that cancel (a nitro group
  // as N+ and O-, a phosphine oxide or sulphide as P+ and O- or S-, a
  // sulphoxide as S+ and O-, a sulphoximine as S2+, N- and O-), the
  // terminal atoms carry none.
  switch (typeOf(z)) {
    case 17: return 0;
    case 25:
      if (n == 1) return 0;
      if (n == 2) return -0.5;
      if (n == 3) return -2.0 / 3;
      if (n == 4) return -0.75;
      break;
    case 18:
      if (n <= 2) return 0;
      if (n == 3) return -1.0 / 3;
      if (n == 4) return -0.5;
      break;
    case 45:
      if (n == 2) return 0;
      if (n == 3) return -1.0 / 3;
      break;
    case 73:
      if (n == 2) return d == 3 && codeTo(a, z) == 2 ? 0 : -0.5;
      if (n == 3) return -2.0 / 3;
      break;
    case 41: return -0.5;
    case 67: case 68: case 69: case 82: return 0;
    case 77: return -0.25;
    default: break;
  }
  return asIs(24, a, type);
}

// Bond type index 1: a single bond between two types that both carry the
// single-multiple property or both the aromatic property (1, 2 or both, 3).
int kind(int t) {
  switch (t) {
    case 2: case 3: case 4: case 9: case 30: case 54: case 57: case 67: case 75: case 80: return 1;
    case 38: case 44: case 59: case 65: case 66: case 69: case 79: case 82: return 2;
    case 37: case 39: case 58: case 63: case 64: case 78: case 81: return 3;
    default: return 0;
  }
}
int bondIndex01(int ta, int tb, unsigned code) {
  if (!isSingle(code)) return 0;
  const int a = kind(ta), b = kind(tb);
  return (a & b) ? 1 : 0;
}

bool typedAtom(const S_AT* a) { return typeOf(a) > 0 && typeOf(a) < BCI_TYPES; }

void chargeObject(S_OB* ob, uint32_t m) {
  AtomIndex index;
  index.build(ob);
  const std::vector<S_AT*>& atoms = index.atoms;
  const bool tree = ob->type == 0;
  if (settingOn("l_warn")) {
    int real = 0, typed = 0;
    for (const S_AT* a : atoms)
      if ((a->selMask & m) && isReal(a)) real++, typed += typedAtom(a);
    if (typed < 97 * real / 100)
      wrwarn(" Warning> [29] %.1f%% of selected atoms in a_%s. have MMFF codes undefined.\n\tHint:  set type mmff as_ "
             " first\n",
             100.0 * (real - typed) / real, ob->name);
  }
  // Formal charges first: type 61 changes its neighbour's.
  std::vector<double> q0(atoms.size(), 0.0);
  for (size_t i = 0; i < atoms.size(); i++) {
    S_AT* a = atoms[i];
    if (!(a->selMask & m) || !typedAtom(a) || (tree && !isReal(a))) continue;
    const double q = formalCharge(typeOf(a), a);
    q0[i] = tree ? static_cast<double>(static_cast<float>(q)) : std::lround(q * kQ0Units) / double(kQ0Units);
  }
  for (S_AT* a : atoms)
    if ((a->selMask & m) && typedAtom(a)) a->charge = 0;
  ffNeedChargeIncrements();
  const float* u = sh->bciFactor;
  const bool debug = settingOn("l_bug");
  for (size_t i = 0; i < atoms.size(); i++) {
    S_AT* a = atoms[i];
    if (!(a->selMask & m) || !isReal(a) || !typedAtom(a)) continue;
    const int ta = typeOf(a);
    double q = q0[i];
    for (int k = 0; a->nb && a->nb[k]; k++) {
      S_AT* b = a->nb[k];
      if (!isReal(b) || !typedAtom(b)) continue;
      const int tb = typeOf(b);
      const int j = index.find(b);
      // Sharing: this end gives u(A) q0(A), the other end's share arrives.
      if (u) q += (j >= 0 ? u[tb] * q0[size_t(j)] : 0.0) - u[ta] * q0[i];
      if (ta == tb || !sh->bci) continue;
      const int lo = ta < tb ? ta : tb, hi = ta < tb ? tb : ta;
      const int bt = bondIndex01(ta, tb, codeAt(a, k));
      if (bt && debug) wrou(" bt=1> bond %s--%s\n", atst(a), b->name);
      const float w = bt ? sh->bci[lo * BCI_TYPES + hi] : sh->bci[hi * BCI_TYPES + lo];
      q += ta < tb ? w : -w;
    }
    a->charge = static_cast<float>(q);
  }
  if (tree)
    for (S_AT* a : atoms)
      if ((a->selMask & m) && typedAtom(a) && a->vk) a->vk->chargeCopy = a->charge;
}

}  // namespace mmffcharge

double formalCharge(int type, S_AT* a) {
  using namespace mmffcharge;
  switch (type) {
    case 34: case 49: case 51: case 54: case 58: case 92: case 93: case 94: case 97: return 1;
    case 35: case 62: case 89: case 90: case 91: case 103: return -1;
    case 55: return 0.5;
    case 56: return 1.0 / 3;
    case 87: case 95: case 96: case 98: case 99: return 2;
    case 88: return 3;
    case 101: case 102: return -2;
    case 32: case 72: return terminalCharge(type, a);
    case 61:
      for (int k = 0; a->nb && a->nb[k]; k++) {
        S_AT* b = a->nb[k];
        if (isReal(b) && typeOf(b) == 60) {
          a->fcharge12 = b->fcharge12 = 0;
          return 0;
        }
      }
      a->fcharge12 = 12;
      asIs(25, a, type);
      return 1;
    // The sulphinate sulphur: its group's charge lies on its terminal
    // atoms, whatever charge the drawing gives the sulphur.
    case 73: return 0;
    case 76: return asIs(27, a, type);
    case 81: return asIs(28, a, type);
    default: return 0;
  }
}

void setChargeMMFF(int slot) {
  using namespace mmffcharge;
  const uint32_t m = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (slot == 0 ? ob != sh->cuob : !(ob->selMask & m)) continue;
    chargeObject(ob, m);
  }
  const int style = settingChoice("atomLabelStyle", 0);
  if (sh->graphicsActive && (style == 1 || style == 4)) compileLists(DS_LABEL, 0), vkRedraw(0);
}
