// The key map of the graphics window: key bindings for digits and the
// free letters, the display switches on Ctrl and Alt letters, label-style
// steps and the graphics-object editing keys.
#include "graphics/render/keymap.h"

#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/guistate.h"        // guiReady
#include "engine/shell/interp/interp_pending.h"  // compileLists, Undo, vkWindowFull
#include "engine/shell/interp/interrupt.h"       // vk_pc_interrupt
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // cm_undo, cm_redo
#include "graphics/display/center.h"          // unClip
#include "graphics/render/connect.h"         // vxAltConnect
#include "graphics/render/glwindow.h"        // VKControlMask, VKMod1Mask
#include "graphics/render/grobedit.h"
#include "engine/sequence/align/alihelpers.h"  // vkBindKeyExec
#include "graphics/render/stereo.h"
#include "graphics/render/labeltoggle.h"  // selectInGlWindow
#include "graphics/render/lights.h"       // vkFog, vkPerspective, vxFog, vxPerspect
#include "graphics/render/redraw.h"       // vxSbsStereo, vxHdwStereo

namespace keymap {

const int kAllLists = 0xf7fff;
const int kSiteLists = 0x80000;

// Moves the choice of preference name by step (-1, 0 or +1), wrapping
// at both ends.
void stepChoice(const char* name, int step) {
  int type = WD_UNKNOWN;
  void* record = fnimnaValue(name, &type);
  if (type != WD_PREFERENCE || !record) return;
  S_VAPREF* p = static_cast<S_VAPREF*>(record);
  if (p->nItems <= 0) return;
  p->current = ((p->current + step) % p->nItems + p->nItems) % p->nItems;
}

// The letters whose plain, Ctrl and Alt forms the user may bind.
bool bindableLetter(int key) {
  switch (key) {
    case 'h': case 'i': case 'j': case 'k': case 'm':
    case 'n': case 't': case 'v': case 'w': case 'y':
      return true;
    default:
      return false;
  }
}

}  // namespace keymap

using namespace keymap;

bool KeyPressEvent(int key, unsigned state) {
  if (!sh || !sh->ext) return false;
  const int ctrl = (state & static_cast<unsigned>(VKControlMask)) ? 1 : 0;
  const int alt = (state & static_cast<unsigned>(VKMod1Mask)) ? 1 : 0;
  const bool either = ctrl || alt;
  if (key >= '0' && key <= '9') {
    vkBindKeyExec(ctrl, alt, 2, key - '0');
    return false;
  }
  if (bindableLetter(key)) {
    vkBindKeyExec(ctrl, alt, 3, key - 'a');
    return false;
  }
  switch (key) {
    case '@':
      if (ctrl) {
        sh->rocking = 1;
        sh->ext->stackPlayOn = 1;
        sh->ext->rockRestart = 1;
      }
      return false;
    case '\\':
      if (ctrl) vk_pc_interrupt(0);
      return false;
    case 'a':
      if (!ctrl) return false;
      selectInGlWindow(0);
      compileLists(kAllLists, 0);
      return true;
    case 'b':
      if (!either) return false;
      stepChoice("GRAPHICS.rulerStyle", 1);
      return true;
    case 'c':
      if (either) vxAltConnect = 1;
      return false;
    case 'd':
      if (!either) return false;
      vkFog(!vxFog);
      return true;
    case 'f':
      if (either) vkWindowFull();
      return false;
    case 'l':
      stepChoice("resLabelStyle", ctrl ? 1 : alt ? -1 : 0);
      compileLists(kAllLists, 0);
      return true;
    case 'o':
      stepChoice("SITE.labelStyle", ctrl ? 1 : alt ? -1 : 0);
      compileLists(kSiteLists, 0);
      return true;
    case 'p':
      if (!ctrl) return false;
      vkPerspective(!vxPerspect);
      return true;
    case 'r':
      if (ctrl) Undo(cm_redo, 0);
      return false;
    case 'z':
      if (ctrl) Undo(cm_undo, 0);
      return false;
    case 's':
      if (ctrl) {
        vkSbsStereo(!vxSbsStereo);
        return guiReady();
      }
      if (alt) vkHdwStereo(!vxHdwStereo);
      return false;
    case 'u':
      if (ctrl) unClip();
      return false;
    // The editing keys change colours and styles on the screen: their
    // answer is the redraw answer.
    case 'e':
    case 'q':
    case 'x':
      return grobEditStuff(key, ctrl, alt);
    default:
      return false;
  }
}
