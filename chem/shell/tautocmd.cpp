// The build and set tautomer commands. build takes the first selected
// molecule (which must be one residue: the forms of a whole protein are
// not enumerated) or residue, builds its tautomer set and tells how to
// switch between the forms kept; set applies one of them by number or the
// one the present hydrogens match.
#include "chem/shell/tautocmd.h"

#include "chem/shell/tautosets.h"
#include "engine/objects/build/objnames.h"  // mlst, rest
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // slotBit
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn, setSettingInteger
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"

namespace tautocmd {

const char kSyntax[] = "Syntax:\n  build tautomer <ms_sel>|<rs_sel>";
const char kSetSyntax[] = "Syntax:\n  set tautomer <ms_sel> {<i_tau>|hydrogen}  # need to build ... beforehand";
// The display lists that new bonds and masked hydrogens invalidate.
const int kModelLists = 0xf7fff;

// The first molecule or residue of the slot, in object order.
void firstSelected(int slot, S_ML** molecule, S_RE** residue) {
  const uint32_t bit = slotBit(slot);
  *molecule = nullptr;
  *residue = nullptr;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      if (sh->slotLevel[slot] == LEVEL_MOLECULE) {
        *molecule = ml;
        return;
      }
      for (S_RE* re = ml->firstRes; re; re = re->next)
        if (re->selMask & bit) {
          *residue = re;
          return;
        }
    }
  }
}

// The molecule or residue of the command's next atom selection; false
// when there is none at either level.
bool selected(S_ML** molecule, S_RE** residue) {
  *molecule = nullptr;
  *residue = nullptr;
  const int slot = gecmsl(-1);
  if (slot < 0) return false;
  const int level = sh->slotLevel[slot];
  if (level != LEVEL_MOLECULE && level != LEVEL_RESIDUE) return false;
  firstSelected(slot, molecule, residue);
  return *molecule || *residue;
}

void redraw() {
  if (!sh->graphicsActive) return;
  compileLists(kModelLists, 0);
  vkRedraw(1);
}

}  // namespace tautocmd

int vkBuildTautomer() {
  using namespace tautocmd;
  const unsigned long long options = (gecmop(cm_all) ? TAUTO_ALL : 0) | (gecmop(cm_charge) ? TAUTO_CHARGE : 0);
  S_ML* ml = nullptr;
  S_RE* re = nullptr;
  if (!selected(&ml, &re)) return wrer("%s\n", kSyntax);
  if (ml && (!ml->firstRes || ml->firstRes->next))
    return wrer("small molecule is expected for molecular selection level\n");
  const float window = static_cast<float>(gecmdb(0));
  int masked = 0;
  const int r = buildTautomers(ml, re, &masked, options, window);
  const int kept = r & 0xffff, found = (r >> 16) & 0xffff;
  setSettingInteger("i_out", kept);
  redraw();
  if (settingOn("l_info"))
    wrou(" Info> %d (out of %d) tautomers were built (see i_out). Use 'set tautomer %s [1-%d]' command. %d masked "
         "hydrogens were built\n",
         kept, found, re ? rest(re) : mlst(ml), kept, masked);
  return 1;
}

int vkSetTautomer() {
  using namespace tautocmd;
  const bool byHydrogens = gecmop(cm_hydrogen) != 0;
  S_ML* ml = nullptr;
  S_RE* re = nullptr;
  if (!selected(&ml, &re)) return wrer("%s\n", kSetSyntax);
  const int count = nofTautomer(ml, re);
  if (count == 0) return wrer("tautomers were not generated. Use: 'build tautomer %s'\n", re ? rest(re) : mlst(ml));
  if (byHydrogens) {
    if (!setTautomerByHydrogenMask(ml, re)) return wrer("cannot find appropriate tautomer by hydrogen mask\n");
  } else {
    const int n = gecmii(0);
    if (n == 0) return wrer("%s\n", kSetSyntax);
    if (n < 1 || n > count) return wrer("tautomer number %d is out of range [1-%d]\n", n, count);
    setTautomer(ml, re, n - 1);
  }
  redraw();
  return 1;
}
