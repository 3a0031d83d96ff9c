// show area and show volume: the skin surface (mkmlsf) and the dot
// surface (mkdtsf) of atom selections, their result lines from r_out and
// i_out; the volume inside a map's contour (engine/objects/grob/contourvolume.cpp).
#include "engine/io/write/showsurface.h"

#include "engine/forcefield/energy/bem.h"  // mkmlsf
#include "engine/forcefield/surface/dotsurface_services.h"
#include "engine/objects/grob/contour.h"  // grVolume
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknoob
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"

// The skin's destinations are these command words.
static_assert(cm_area == 82 && cm_volume == 248, "skin area and volume tokens");

namespace showsurface {

const char kVolumeSyntax[] = "Syntax:\n  show volume surface <as_>\n  show volume skin <as_>\n  show volume <map> \n";

bool word(int code) { return sh->keywordGiven[code] != 0; }

// A fresh temporary atom-level slot with the current object; -1 after
// the no-object message or "too many a_selections".
int currentObjectSlot() {
  if (vknoob()) return -1;
  if (sh->tmpAtomSlot <= sh->nAtomSelections + 3) return wrer("too many a_selections"), -1;
  const int slot = sh->tmpAtomSlot--;
  slcuob(slot);
  sh->slotLevel[slot & 31] = LEVEL_ATOM;
  return slot;
}

// The next selection argument's slot, else a fresh one of the current
// object; -1 after the message.
int selectionOrCurrent() {
  const int slot = gecmsl(-1);
  return slot >= 0 ? slot : currentObjectSlot();
}

double waterRadius() { return settingReal("waterRadius", 1.4); }

}  // namespace showsurface

int shVolume() {
  using namespace showsurface;
  const bool skin = word(cm_skin), surface = word(cm_surface), mute = word(cm_mute);
  if (!skin && !surface) return grVolume();  // the volume inside a map's contour
  const int slot = selectionOrCurrent();
  if (slot < 0) return 0;
  if (gecmsl(-1) >= 0) return wrer(" redundant selection. %s", kVolumeSyntax);
  if (skin) {
    if (!mkmlsf(slot, slot, cm_volume, 0)) return 0;
    if (!mute)
      wrou(" Volume confined by skin =  %f A**3 (water radius=%4.1f, n_of triangles=%d)\n", settingReal("r_out", 0),
           waterRadius(), static_cast<int>(settingInteger("i_out", 0)));
    return 1;
  }
  if (!mkdtsf(slot, slot, cm_volume, 0, nullptr)) return 0;
  if (!mute)
    wrou(" Volume confined by surface =  %f  A**3 (water radius=%4.1f)\n", settingReal("r_out", 0),
         settingReal("vwExpand", 0));
  return 1;
}

int shArea() {
  using namespace showsurface;
  if (vknoob()) return 0;
  const int s1 = selectionOrCurrent();
  if (s1 < 0) return 0;
  const int s2 = selectionOrCurrent();
  if (s2 < 0) return 0;
  sh->slat1 = s1;
  sh->slat2 = s2;
  const bool mute = word(cm_mute);
  if (word(cm_surface)) {
    if (!mkdtsf(s1, s2, cm_area, 0, nullptr)) return 0;
    if (!mute)
      wrou(" Accessible surface area = %f (water radius=%4.1f)\n", settingReal("r_out", 0), settingReal("vwExpand", 0));
    return 1;
  }
  if (word(cm_born)) return mkdtsf(s1, s2, cm_born, 0, nullptr);
  if (word(cm_hbond)) {
    if (!mkdtsf(s1, s2, cm_hbond, 0, nullptr)) return 0;
    sh->keywordGiven[cm_hbond] = 0;  // the hydrogen-bond listing does not run too
    return 1;
  }
  if (word(cm_skin)) {
    if (!mkmlsf(s1, s2, cm_area, 0)) return 0;
    if (!mute)
      wrou(" Skin surface area = %f (water radius=%4.1f, n_of triangles=%d)\n", settingReal("r_out", 0), waterRadius(),
           static_cast<int>(settingInteger("i_out", 0)));
  }
  return 1;
}
