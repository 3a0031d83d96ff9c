// The graphics-object keys of the graphics window: colours and display
// styles of the objects selected for editing, and the background colour
// when none is edited.
#include "graphics/grobedit.h"

#include "engine/forcefield/colortable.h"  // nkr
#include "engine/projectfile/display_services.h"  // vkSetBackgroundColor
#include "engine/shell/gfstate.h"
#include "engine/shell/interp_pending.h"  // Undo
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "engine/shell/vocabulary.h"  // cm_background
#include "graphics/connect.h"

namespace {

const unsigned kStyleBits = 0x4929;  // lines, solid, transparent, dots, smooth
// This bit lies outside kStyleBits, so marking an object stale does not change the style read on
// the next step.
const unsigned kEditStale = 0x400;

// Calls f with a pointer into the shell's own array, so f changes the objects in place. A null
// array or a zero count gives no call.
template <class F>
void forEditedGrobs(F f) {
  for (int i = 0; sh->vagrob && i < sh->nGrobs; i++)
    if (sh->vagrob[i].flags & GROB_EDITING) f(&sh->vagrob[i]);
}

// A palette index moved by step (+1 or -1) with wrap-around in n colours.
unsigned char stepPaletteIndex(int c, int step, int n) { return static_cast<unsigned char>(((c + step) % n + n) % n); }

bool grobColorKey(int step, int ctrl, int alt) {
  const int n = nkr;
  // With no colours stepPaletteIndex would divide by zero; the key still counts as handled.
  if (n <= 0) return true;
  if (vxGrobEdit) {
    forEditedGrobs([&](S_VAGROB* g) {
      // Ctrl and Alt are tested separately, so both together can step both colours. With 8
      // colours, index 0 stepped by -1 gives (-1 + 8) % 8 = 7.
      if (alt && (g->display[0] & GROB_WIRE)) g->krwire = stepPaletteIndex(g->krwire, step, n);
      if (ctrl && (g->display[0] & GROB_SOLID)) g->krsolid = stepPaletteIndex(g->krsolid, step, n);
      g->display[0] |= kEditStale;
    });
  } else if (ctrl && sh->ext) {
    Undo(cm_background, 1);
    vkSetBackgroundColor(stepPaletteIndex(sh->ext->backgroundIndex, step, n));
  }
  return true;
}

void nextEditedStyles() {
  forEditedGrobs([](S_VAGROB* g) {
    if (settingOn("l_bug")) wrou(" grobEditStuff> editing %s\n", g->name);
    const unsigned style = nextGrobStyle(g->display[0] & kStyleBits, g->ntr > 0);
    // The old style is cleared as a whole and the other flags stay: 0x4020 becomes 0x4021, stored
    // with the stale bit as 0x4421.
    g->display[0] = (g->display[0] & ~kStyleBits) | style | kEditStale;
    const int p = sh->ext ? sh->ext->gfPlane : 0;
    // Plane 0 is the word just written, so only planes 1 to 7 need the copy.
    if (p > 0 && p < 8) g->display[p] = g->display[0];
  });
}

}  // namespace

unsigned nextGrobStyle(unsigned style, bool triangles) {
  if (!triangles) return style == GROB_WIRE ? GROB_DOTS : GROB_WIRE;
  switch (style) {
    case 0x1: return 0x20;
    case 0x20: return 0x4020;
    case 0x4020: return 0x4021;
    case 0x4021: return 0x21;
    case 0x21: return 0x800;
    // Takes 0x800, and combinations outside the cycle such as 0x28, back to lines.
    default: return 0x1;
  }
}

bool grobEditStuff(int key, int ctrl, int alt) {
  if (!sh) return false;
  switch (key) {
    case 'e': return grobColorKey(1, ctrl, alt);
    case 'q': return grobColorKey(-1, ctrl, alt);
    case 'x':
      if (ctrl && vxGrobEdit) nextEditedStyles();
      return true;
    default: return false;
  }
}
