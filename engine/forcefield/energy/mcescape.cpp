// The escape actions of a stalled Monte Carlo run (vkmcrr): a random jump
// of every Monte Carlo variable, heating, a jump to the least visited
// stack conformation, crossing of stack conformations (crossConf), or the
// end of the run.
#include <cmath>
#include <cstring>

#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/mcrun.h"
#include "engine/forcefield/energy/mcstate.h"
#include "engine/objects/commands/confload.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/eqvars.h"  // sdfeva, eqAllImposeFirst
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/rigidmove.h"  // rnmlmv
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/random.h"

namespace mcescape {

const double kLimit = 9999.0;  // energies at or above it are not jumped from
const double kDeg = 3.14159265358979323846 / 180;
enum { ESC_RANDOM = 0, ESC_HEAT = 1, ESC_STACKJUMP = 2, ESC_CROSS = 3, ESC_EXIT = 4 };
// Bit of crossConf's flags: cross whole residues (not built).
const unsigned long long CROSS_RESIDUES = 1ull << 40;
const unsigned long long SDFEVA_REPAIR = 4;

double& variable(const S_MCVA& v) {
  return v.ty == MV_TOR ? v.at->vk->torsion : v.ty == MV_ANG ? v.at->vk->angle : v.at->vk->bond;
}

// One random displacement of every Monte Carlo variable; a molecule's
// group of placing variables moves as one rigid move.
void jumpOnce(double jump, double shake) {
  for (int i = 0; i < nmcva; i++) {
    if (S_ML_* ml = mcva[i].ml) {
      rnmlmv(ml, shake);
      while (i + 1 < nmcva && mcva[i + 1].ml == ml) i++;
      continue;
    }
    double& x = variable(mcva[i]);
    x += dbrnnu(-jump, jump);
    if (mcva[i].ty == MV_BOND && jump > 0)
      while (x <= 0) x += jump;
  }
}

// The random action. Its energy (with the run's correction) into *energy
// when it got below the limit.
void randomAction(double* energy) {
  const double total = sh->terms[TM_FUNC].val;
  if (total >= kLimit) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> [209] current energy exceeds limit of %f\n Warning> use other action than `random` or increase mn??\n",
             kLimit);
    return;
  }
  const double jump = settingReal("mcJump", 30) * kDeg, shake = settingReal("mcShake", 2);
  const int calls = static_cast<int>(settingInteger("mncalls", 100));
  const bool info = settingOn("l_info");
  setSettingLogical("l_info", 0);
  for (int k = 0; k < 10; k++) {
    jumpOnce(jump, shake);
    sdfeva(SDFEVA_REPAIR);
    eqAllImposeFirst();
    fumi(calls, 0);
    const double e = sh->terms[TM_FUNC].val + mcCorrection;
    if (sh->terms[TM_FUNC].val < kLimit) {
      // The state jumped to is the one a later rejection returns to.
      *energy = e;
      mcSaveVariables();
      break;
    }
  }
  setSettingLogical("l_info", info);
}

S_CF* confAt(const S_AK* ak, int k) {
  return reinterpret_cast<S_CF*>(static_cast<unsigned char*>(ak->data) + static_cast<size_t>(k) * ak->blocks * CF_BLOCK);
}

// The stack jump; heating when every conformation is exhausted.
void stackJump(double* energy, unsigned long long flags) {
  S_AK* ak = sh->ak;
  const int first = ak ? (ak->reserved > 0 ? ak->reserved : 0) : 0;
  if (!ak || !ak->data || ak->count <= first) return;
  int best = first;
  for (int k = first + 1; k < ak->count; k++) {
    const S_CF *c = confAt(ak, k), *b = confAt(ak, best);
    const int vc = static_cast<uint16_t>(c->counter1), vb = static_cast<uint16_t>(b->counter1);
    if (vc < vb || (vc == vb && c->further > b->further)) best = k;
  }
  if (static_cast<uint16_t>(confAt(ak, best)->counter1) < settingInteger("mnvisits", 50)) {
    if (!loadConf(ak, best, flags)) return;
    *energy = confAt(ak, best)->energy + tkcu;
    mcSaveVariables();
    return;
  }
  if (settingOn("l_warn")) wrwarn(" Warning> [208] can't jump. Trying HEAT instead..\n");
  tkcu *= 2;
}

}  // namespace mcescape

int crossConf(int level, unsigned long long flags) {
  using namespace mcescape;
  if (flags & CROSS_RESIDUES) {
    if (settingOn("l_info")) wrou(" Info> can not cross at the residue level yet..\n");
    return 0;
  }
  if (settingOn("l_info")) wrou(" Info> crossing individual angles..\n");
  S_AK* ak = sh->ak;
  if (!ak || !storeConf(ak, -1, flags)) return 0;
  const int added = ak->count - 1;
  const int first = ak->reserved > 0 ? ak->reserved : 0;
  if (level == 2 && added - 1 >= first) {
    const int from = first + static_cast<int>(dbrnnu(0, added - first));
    const size_t stride = static_cast<size_t>(ak->blocks) * CF_BLOCK;
    unsigned char* base = static_cast<unsigned char*>(ak->data);
    std::memcpy(base + stride * added, base + stride * (from < added ? from : added - 1), stride);
  }
  ak->current = added;
  return ak->current;
}

int vkmcrr(int action, double* energy, unsigned long long flags) {
  using namespace mcescape;
  switch (action) {
    case ESC_EXIT:
      return 1;
    case ESC_HEAT:
      tkcu *= 2;
      return 0;
    case ESC_STACKJUMP:
      stackJump(energy, flags);
      return 0;
    case ESC_CROSS:
      if (sh->ak && sh->ak->count > 3) {
        crossConf(1, flags | CROSS_RESIDUES);
        return 0;
      }
      randomAction(energy);
      return 0;
    default:
      randomAction(energy);
      return 0;
  }
}
