// The make command as far as it is built: make bond, unique, key, stack,
// function, slide, directory, image and the pair-distance sets (distance,
// hbond, angle, torsion), map potential, born, boundary, drestraint;
// every other noun is not supported.
#include <cstring>

#include "chem/objsearch.h"
#include "engine/objects/bondtype.h"
#include "engine/objects/selslots.h"
#include "engine/objects/bondcmd.h"
#include "engine/objects/mapcmds.h"
#include "engine/objects/restraintcmds.h"
#include "engine/shell/cmwords.h"
#include "engine/shell/dircmds.h"
#include "engine/shell/interp_pending.h"
#include "engine/shell/messages.h"
#include "engine/objects/movemol.h"
#include "engine/objects/unique.h"
#include "engine/shell/nametable.h"
#include "engine/objects/stackcmds.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkwords.h"
#include "engine/shell/vocabulary.h"

namespace makecmd {

// make bond: the kind keywords, pairs and chains, else bonding by distance.
int makeBond() {
  if (gecmop(cm_disulfide)) return vkMkSSBond(cm_disulfide);
  if (gecmop(cm_peptide)) return vkMkSSBond(cm_peptide);
  if (gecmop(cm_simple)) return vkMkSSBond(cm_simple);
  unsigned long long pairFlags = gecmo_(cm_mute) | BF_MAKE;
  if (gecmop(cm_chain)) return vkMkDtBond(pairFlags);
  bool automatic = gecmop(cm_auto) != 0;
  S_CMWD* w = fncmar(WD_ASELCONST, 0);
  int marked = w ? n_slat(LEVEL_ATOM, static_cast<int>(w->code)) : 0;
  if (w && (marked == 2 || (marked >= 1 && n_cmar(WD_ASELCONST) == 2))) return vkMkDtBond(pairFlags);
  if (w && !marked) {
    gecmsl(-1);
    if (settingOn("l_info")) wrou(" Info> empty selection in make bond\n");
    return 1;
  }
  // Without a selection and without auto the command asks for one.
  if (!w && !automatic) return vkMkDtBond(pairFlags);
  unsigned long long flags = pairFlags | gecmo_(cm_all) | gecmo_(cm_full);
  flags |= gecmop(cm_molecule) ? BF_MOLECULE | BF_AUTO : BF_AUTO | BF_ALL;
  return vkMkDtBond(flags);
}

}  // namespace makecmd

int vkMake() {
  S_CMWD* w = gecmar(-1);
  if (!w) return wrer("[1909] This is pretty big talk, buddy. Try to be more specific. %s", "");
  if (w->type != WD_COMMAND) return wrer("[1914] error in make command. %s", "");
  if (w->code == cm_bond) return makecmd::makeBond();
  if (w->code == cm_unique) return vkUnique();
  if (w->code == cm_key) return vkChemKey();
  if (w->code == cm_disulfide || w->code == cm_peptide) {
    gecmop(cm_bond);
    return vkMkSSBond(static_cast<int>(w->code));
  }
  if (w->code == cm_stack) return makeStack();
  if (w->code == cm_function) return makeFunctionStack();
  if (w->code == cm_slide) return vkAddSlide(" Syntax: make slide [name=s] .. , see also add slide\n");
  if (w->code == cm_directory) return vkMkDir();
  if (w->code == cm_image) return vkMakeImage(" Syntax: make image [name=s] [library=<s_albumName>]\n");
  if (w->code == cm_map) return vkMkMapPot();
  if (w->code == cm_born) return vkMkBorn();
  if (w->code == cm_boundary) return vkMkbuun();
  if (w->code == cm_drestraint) return vkMkDrestraint();
  if (w->code == cm_distance) return vkMkPairDist();
  if (w->code == cm_angle || w->code == cm_hbond || w->code == cm_hydrogen || w->code == cm_torsion) {
    pucmar(w);  // the pair maker reads the kind word itself
    return vkMkPairDist();
  }
  return notSupported();
}
