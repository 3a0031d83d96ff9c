// The build tautomer command. It takes the first selected molecule (which
// must be one residue: the forms of a whole protein are not enumerated)
// or residue, builds its tautomer set and tells how to switch between the
// forms kept.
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

}  // namespace tautocmd

int vkBuildTautomer() {
  using namespace tautocmd;
  const unsigned long long options = (gecmop(cm_all) ? TAUTO_ALL : 0) | (gecmop(cm_charge) ? TAUTO_CHARGE : 0);
  const int slot = gecmsl(-1);
  if (slot < 0) return wrer("%s\n", kSyntax);
  const int level = sh->slotLevel[slot];
  if (level != LEVEL_MOLECULE && level != LEVEL_RESIDUE) return wrer("%s\n", kSyntax);
  S_ML* ml = nullptr;
  S_RE* re = nullptr;
  firstSelected(slot, &ml, &re);
  if (!ml && !re) return wrer("%s\n", kSyntax);
  if (ml && (!ml->firstRes || ml->firstRes->next))
    return wrer("small molecule is expected for molecular selection level\n");
  const float window = static_cast<float>(gecmdb(0));
  int masked = 0;
  const int r = buildTautomers(ml, re, &masked, options, window);
  const int kept = r & 0xffff, found = (r >> 16) & 0xffff;
  setSettingInteger("i_out", kept);
  if (sh->graphicsActive) {
    compileLists(kModelLists, 0);
    vkRedraw(1);
  }
  if (settingOn("l_info"))
    wrou(" Info> %d (out of %d) tautomers were built (see i_out). Use 'set tautomer %s [1-%d]' command. %d masked "
         "hydrogens were built\n",
         kept, found, re ? rest(re) : mlst(ml), kept, masked);
  return 1;
}
