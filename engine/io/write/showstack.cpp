// The stack listing of show stack: the shell's conformations in blocks as
// wide as the terminal, each conformation's number, energy, deviation from
// the current object, visit counters and, for stacks that keep them, the
// number of atoms in its atom mask.
#include "engine/io/write/showstack.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/objects/commands/confload.h"  // loadConfFast
#include "engine/objects/model/compare.h"      // vkdicf
#include "engine/objects/model/confstack.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/objloops.h"   // vknoVEK
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/lineedit.h"  // fnwwsz

namespace showstack {

const unsigned char* confBytes(const S_AK* ak, int k) {
  return static_cast<const unsigned char*>(ak->data) +
         static_cast<size_t>(k) * static_cast<size_t>(ak->blocks) * CF_BLOCK;
}
const S_CF* confAt(const S_AK* ak, int k) { return reinterpret_cast<const S_CF*>(confBytes(ak, k)); }

// Atoms set in conformation k's mask, which follows its three values per
// atom.
int maskedAtoms(const S_AK* ak, int k) {
  const unsigned char* mask = confBytes(ak, k) + CF_HEADER + static_cast<size_t>(ak->nAtoms) * 3 * sizeof(double);
  int n = 0;
  for (int i = 0; i < ak->nAtoms; i++) n += (mask[i / 8] >> (i % 8)) & 1;
  return n;
}

double capped(double v) { return v > 999.9 ? 999.9 : v; }

// One block of the listing: conformations [first, end).
void block(const S_AK* ak, int first, int end) {
  wrou("iconf>");
  for (int k = first; k < end; k++) wrou(" %7d", k + 1);
  wrou("\nener> ");
  for (int k = first; k < end; k++) wrou(" %7.1f", capped(confAt(ak, k)->energy));
  wrou("\nrmsd> ");
  for (int k = first; k < end; k++) wrou(" %7.1f", capped(confAt(ak, k)->further));
  wrou("\nnaft> ");
  for (int k = first; k < end; k++) wrou(" %7d", static_cast<uint16_t>(confAt(ak, k)->counter1));
  wrou("\nnvis> ");
  for (int k = first; k < end; k++) wrou(" %7d", static_cast<uint16_t>(confAt(ak, k)->counter2));
  wrou("\n");
  if (static_cast<unsigned long long>(ak->flags) & AK_MASKS) {
    wrou("nat>  ");
    for (int k = first; k < end; k++) wrou(" %7d", maskedAtoms(ak, k));
    wrou("\n");
  }
  wrou("\n");
}

// The deviations of the range from the current object, with the object's
// variables made free for the comparison and given their bits back after.
int deviations(S_AK* ak, int first, int end) {
  if (!loadConfFast(ak, 1, CONF_FAST_PREPARE)) return 0;
  int ok = vkdicf(first, end, DICF_CURRENT);
  loadConfFast(ak, 1, CONF_FAST_END);
  return ok;
}

}  // namespace showstack

int shStack() {
  namespace ss = showstack;
  if (sh->cuob && vknoVEK(sh->cuob)) return 0;
  S_AK* ak = sh->ak;
  if (!ak || ak->count <= 0 || !ak->data) {
    if (settingOn("l_warn")) wrwarn(" Warning> [2742] the stack is empty..\n");
    return 1;
  }
  int first = 0, end = ak->count;
  if (n_cmar(WD_INTCONST) >= 2) {
    first = std::max(0, gecmii(1) - 1);
    end = std::min(gecmii(ak->count), ak->count);
  } else if (n_cmar(WD_INTCONST) == 1) {
    end = std::min(gecmii(ak->count), ak->count);
  }
  if (sh->cuob && first < end && !ss::deviations(ak, first, end)) return 0;
  // A terminal too narrow for one column still shows one per block.
  const int perBlock = std::max(1, (fnwwsz() - 7) / 8);
  int k = first;
  do {
    const int stop = std::min(end, k + perBlock);
    ss::block(ak, k, std::max(k, stop));
    k = stop;
  } while (k < end && !sh->pagerStop);
  return 1;
}
