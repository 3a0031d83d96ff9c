// The set charge form: partial or formal charges from a number or a cycled
// array (set or added), MMFF94 charges, RESP charges from a matrix of
// potential points; formal charges at a pH from predicted pKa are handed
// to the chemistry in the shell.
#include <cmath>

#include "chem/shell/pkacharge.h"  // vkSetChargeFormalAuto
#include "engine/forcefield/energy/mmfftypes.h"  // setChargeMMFF
#include "engine/objects/build/reslib.h"  // qfm2st
#include "engine/objects/commands/resp.h"
#include "engine/objects/commands/settypes.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"

namespace setcharge {

// A charge in elementary charges as the nearest twelfth.
int twelfths(double e) { return static_cast<int>(std::floor(12.0 * e + 0.5)); }

// A formal charge clamped to the field's signed byte.
signed char fitByte(int c) { return static_cast<signed char>(c > 127 ? 127 : c < -128 ? -128 : c); }

void setOut(long long value) {
  int type = 0;
  S_VAII* v = static_cast<S_VAII*>(fnimnaValue("i_out", &type));
  if (v && type == WD_INTEGER) v->value = value;
}

// The values of the charges: an array used cyclically, or one number.
struct Values {
  const double* pt = nullptr;
  int size = 0;
  double one = 0;
  double at(int n) const { return size > 0 ? pt[n % size] : one; }
};

int setValues(const Values& v, int slot, bool formal, bool add) {
  int n = 0;
  for (S_AT* a = fnNextAtom(nullptr, slot); a; a = fnNextAtom(a, slot), n++) {
    const double e = v.at(n);
    if (formal) {
      const int c = twelfths(e);
      a->fcharge12 = fitByte(add ? a->fcharge12 + c : c);
      continue;
    }
    a->charge = static_cast<float>(add ? a->charge + e : e);
    if (a->vk && a->re && a->re->ml && a->re->ml->ob && a->re->ml->ob->type == 0)
      a->vk->chargeCopy = static_cast<float>(add ? a->vk->chargeCopy + e : e);
  }
  setOut(n);
  if (sh->graphicsActive) {
    const int style = settingChoice("atomLabelStyle", 0);
    if (style == 1 || style == 2 || style == 4) {
      compileLists(DS_LABEL, 0);
      vkRedraw(0);
    }
  }
  return 1;
}

}  // namespace setcharge

int vkSetCharge() {
  using namespace setcharge;
  const bool formal = gecmop(cm_formal);
  const bool add = gecmop(cm_add);
  const bool automatic = gecmop(cm_auto);
  if (formal && automatic) return vkSetChargeFormalAuto();
  const int slot = gecmsl(0);
  if (gecmop(cm_mmff)) {
    setChargeMMFF(slot);
    return 1;
  }
  if (S_CMWD* w = gecmar(WD_MATRIXCONST)) {
    const S_VAMT* m = static_cast<const S_VAMT*>(w->value);
    if (m && m->cols == 4) return setChargeResp(slot, m->mt ? m->rows : 0, m->mt);
  }
  Values v;
  if (S_VADBAY* a = gecmdbay()) {
    v.pt = a->pt;
    v.size = a->size;
  }
  if (v.size == 0) {
    S_CMWD* w = gecmnu();
    if (!w) return wrer("[2622] new charge not defined");
    v.one = w->type == WD_INTCONST ? static_cast<double>(w->code) : w->real;
    if (formal) {
      const int c = twelfths(v.one);
      if (std::fabs(c / 12.0 - v.one) > 0.01 && settingOn("l_warn"))
        wrwarn(" Warning> [314] formal charge %.3f rounded to the closest e/12 value (%s)\n", v.one, qfm2st(c));
    }
  }
  return setValues(v, slot, formal, add);
}
