// The compare command (vkCompare): chooses compareMethod and marks what
// stack comparisons measure, atoms in atom slot 1 or variables in variable
// slot 1 of the current object.
#include <string>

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

namespace comparecmd {

const char* const kSyntax =
    " Defines distance for storing and compressing conf in stacks.\n"
    "  compare <as> [static|surface] \n"
    "  compare <vs>     # internal var rmsd \n"
    "    See also: vicinity, compareMethod,compress,montecarlo\n";

enum { COMPARE_SLOT = 1, M_VARIABLES = 0, M_STATIC = 1, M_SUPERIMPOSED = 2, M_INTERFACE = 3 };

S_VAPREF* method() { return static_cast<S_VAPREF*>(settingRecord("compareMethod", WD_PREFERENCE)); }

const char* itemOf(const S_VAPREF* p, int k) { return k >= 0 && k < p->nItems && p->items[k] ? p->items[k] : ""; }

// Atoms of an object marked in the compare slot.
int markedAtoms(const S_OB* ob) {
  int n = 0;
  for (const S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (a->selMask & slotBit(COMPARE_SLOT)) n++;
  return n;
}

// The reference of the interface method: the first other object with
// atoms in the compare slot.
const S_OB* interfaceReference() {
  for (const S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob != sh->cuob && (ob->selMask & slotBit(COMPARE_SLOT)) && markedAtoms(ob) > 0) return ob;
  return nullptr;
}

// The atom form; the new method in *chosen. -1 after the surface
// form's refusal, else the atoms marked in the current object.
int markAtoms(int slot, int* chosen) {
  if (gecmop(cm_surface)) {
    *chosen = M_INTERFACE;
    a_copy(COMPARE_SLOT, slot);
    const S_OB* ref = interfaceReference();
    if (!ref)
      return wrer("[2003]  specify a subset of the current object atoms and a pdb reference in one selection, "
                  "e.g. compare a_//c* | a_pdb. surface "),
             -1;
    if (settingOn("l_info"))
      wrou(" Info> SRMSD only for atoms in the vicinity of %d reference atoms of object %s will be calculated\n",
           markedAtoms(ref), ref->name);
  } else {
    *chosen = gecmop(cm_static) ? M_STATIC : M_SUPERIMPOSED;
    a_copycuob(COMPARE_SLOT, slot);
  }
  int n = markedAtoms(sh->cuob);
  if (settingOn("l_info")) wrou(" Info> %d atoms marked for comparison\n", n);
  return n;
}

int compare() {
  if (!sh->cuob || gecmop(cm_help)) {
    wrou("%s\n", kSyntax);
    return 0;
  }
  S_VAPREF* p = method();
  if (!p) return 0;
  const int old = p->current;
  int chosen = M_VARIABLES, marked = 0;
  int slot = gecmsl(-1);
  if (slot >= 0) {
    marked = markAtoms(slot, &chosen);
    if (marked < 0) return 0;  // compareMethod was not touched
  } else {
    S_CMWD* w = gecmar(WD_VSELCONST);
    V_copycuob(COMPARE_SLOT, w ? static_cast<int>(w->code) : 0);
    if (settingOn("l_info")) wrou(" Info> %d variables marked for comparison\n", n_slva(COMPARE_SLOT));
  }
  p->current = chosen;
  if (chosen != old && settingOn("l_warn"))
    wrwarn(" Warning> %s reset from \"%s\" to \"%s\"\n", "compareMethod", itemOf(p, old), itemOf(p, chosen));
  setSettingInteger("i_out", marked);
  return 1;
}

}  // namespace comparecmd

int vkCompare() { return comparecmd::compare(); }
