// The set stack command: the reference conformation of the current stack,
// the visit counters (naft, nvis) and function values of a range of
// conformations, and the fast and loop switches of stack playing, on the
// current stack or on the stack stored in an object.
#include "engine/objects/commands/setstackprop.h"

#include <climits>
#include <cstddef>
#include <cstdint>

#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"

namespace setstackprop {

const char kSyntax[] =
    "Syntax:\n\tset stack loop|fast [off] [<os>] # display stack params \n"
    "\tset stack energy [<os>] [from to] <R_energies>\n"
    "\tset stack [<os>] number|all [from to] <I_naft|I_nvis>\n"
    "\tset stack align [<os>] [from to] # make nvis 1 1 1 and naft 1 2 3 ..\n";

const unsigned long long kAlign = KF_align, kAll = KF_all, kNumber = KF_number, kEnergy = KF_energy, kOff = KF_off;
const unsigned long long kSwitches = AK_FAST | AK_LOOP;

S_CF* confAt(const S_AK* ak, int k) {
  return reinterpret_cast<S_CF*>(static_cast<unsigned char*>(ak->data) +
                                 static_cast<size_t>(k) * static_cast<size_t>(ak->blocks) * CF_BLOCK);
}

void applySwitches(S_AK* ak, unsigned long long flags) {
  const unsigned long long bits = flags & kSwitches;
  if (!bits) return;
  if (flags & kOff) ak->flags &= ~static_cast<long long>(bits);
  else ak->flags |= static_cast<long long>(bits);
}

// The first object with an atom marked in slot; null when none.
S_OB* objectOfSelection(int slot) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next)
        for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next)
          if (a->selMask & slotBit(slot)) return ob;
  return nullptr;
}

// The array handed to the worker must match the range exactly, so that a
// wrong array never writes part of its counts.
int energies(S_AK* ak, int from, int first, int end, unsigned long long flags) {
  const S_VADBAY* a = gecmdbay();
  if (!a) return wrer("[2562] %s", kSyntax);
  const int n = end - first;
  if (a->size != n)
    return wrer("[2564] Syntax: set stack energy %d %d R_%dvalues (wrong dimension R[%d])", from < 1 ? 1 : from, end,
                n, a->size);
  return setStackProp(ak, first, end, a->pt, nullptr, flags);
}

int counters(S_AK* ak, int from, int first, int end, unsigned long long flags) {
  const S_VAIIAY* a = gecmiiay();
  if (!a) return wrer("[2562] %s", kSyntax);
  const int n = end - first;
  if (a->size != n)
    return wrer("[2564] Syntax: set stack number|all %d %d I_%dnVisits (wrong dimension I[%d])", from < 1 ? 1 : from,
                end, n, a->size);
  return setStackProp(ak, first, end, nullptr, a->pt, flags);
}

}  // namespace setstackprop

int setStackProp(S_AK* ak, int first, int end, const double* reals, const int* ints, unsigned long long flags) {
  if (!ak || !ak->data || ak->count < 1 || first < 0 || first >= ak->count) return 0;
  for (int i = first, k = 0; i < end && i < ak->count; i++, k++) {
    S_CF* cf = setstackprop::confAt(ak, i);
    if (flags & setstackprop::kAlign) {
      cf->counter2 = 1;
      cf->counter1 = static_cast<int16_t>(i + 1);
    } else if ((flags & setstackprop::kEnergy) && reals) {
      cf->energy = reals[k];
    } else if ((flags & setstackprop::kNumber) && ints) {
      cf->counter1 = static_cast<int16_t>(ints[k]);
    } else if ((flags & setstackprop::kAll) && ints) {
      cf->counter2 = static_cast<int16_t>(ints[k]);
    }
  }
  if (!(flags & setstackprop::kAlign)) setstackprop::applySwitches(ak, flags);
  return 1;
}

int vkSetStackProp(S_OB* object, unsigned long long flags, int from, int to) {
  if (object) {
    if (!object->storedStack) {
      if (settingOn("l_warn")) wrwarn(" object-stored stack not found. %s\n", setstackprop::kSyntax);
      return 1;
    }
    if (!sh->ak || !loadStackFromOb(object, sh->ak, 0)) return 0;
  }
  S_AK* ak = sh->ak;
  if (!ak || ak->count < 1 || !ak->data) {
    if (settingOn("l_warn")) wrwarn(" Warning> [2563] sorry, the stack is empty. %s\n", setstackprop::kSyntax);
    // The values had nowhere to go; taken, they are not reported again as
    // a redundant argument.
    if (flags & setstackprop::kEnergy) gecmdbay();
    if (flags & (setstackprop::kNumber | setstackprop::kAll)) gecmiiay();
    return 1;
  }
  const int first = from < 1 ? 0 : from - 1;
  const int end = to < ak->count ? to : ak->count;
  // The worker refuses such a range; the command says why.
  if (first >= ak->count)
    return wrer(" conformation %d is beyond the stack of %d conformations. %s", first + 1, ak->count,
                setstackprop::kSyntax);
  int result;
  if (flags & setstackprop::kAlign) result = setStackProp(ak, first, end, nullptr, nullptr, setstackprop::kAlign);
  else if (flags & setstackprop::kEnergy) result = setstackprop::energies(ak, from, first, end, flags);
  else if (flags & (setstackprop::kNumber | setstackprop::kAll)) result = setstackprop::counters(ak, from, first, end, flags);
  else if (flags & setstackprop::kSwitches) result = (setstackprop::applySwitches(ak, flags), 1);
  else return wrer("[2562] %s", setstackprop::kSyntax);
  if (!result || !object) return result;
  return storeStackInOb(object, ak) ? result : 0;
}

int vkSetStackForm() {
  S_AK* ak = sh->ak;
  if (gecmop(cm_base)) {
    const int i = gecmii(0);
    const int n = ak ? ak->count : 0;
    // The reference may equal the count (an empty tail for the searches
    // that start there); those who read it check it against the count.
    if (!ak || i < 0 || i > n) return wrer("reference conformation number is %d out of range [0-%d]\n", i, n);
    ak->reserved = i;
    if (settingOn("l_info")) wrou(" Info> reference conformation is set to %d\n", i);
    return 1;
  }
  const int slot = gecmsl(-1);
  S_OB* object = slot >= 0 ? setstackprop::objectOfSelection(slot) : nullptr;
  unsigned long long flags = gecmo_(cm_energy) | gecmo_(cm_number) | gecmo_(cm_all) | gecmo_(cm_align) |
                             gecmo_(cm_fast);
  if (gecmop(cm_loop)) flags |= AK_LOOP;
  if (gecmop(cm_off)) flags |= setstackprop::kOff;
  // The first integer is the end of the range, the second its start. The
  // end defaults to every conformation of the stack worked on, which is
  // the object's stored one when an object is given.
  const int to = gecmii(INT_MAX);
  const int from = gecmii(1);
  return vkSetStackProp(object, flags, from, to);
}
