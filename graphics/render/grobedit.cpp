// Graphics objects selected for editing (select edit, unselect) and the
// keys of the graphics window that edit them: colours and display styles
// of the edited objects, and the background colour when none is edited.
#include "graphics/render/grobedit.h"

#include "engine/forcefield/energy/colortable.h"  // nkr
#include "engine/projectfile/display_services.h"  // vkSetBackgroundColor
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"  // Undo
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // cm_background
#include "engine/shell/vars/vkvars.h"
#include "graphics/display/dsstate.h"          // dsClearShown
#include "graphics/render/dsdraw_services.h"  // rebuildGrobBox

namespace {

const unsigned kStyleBits = 0x4929;  // lines, solid, transparent, dots, smooth

template <class F>
void forEditedGrobs(F f) {
  for (int i = 0; sh->vagrob && i < sh->nGrobs; i++)
    if (sh->vagrob[i].display[0] & GROB_EDITED) f(&sh->vagrob[i]);
}

bool edited(const S_VAGROB* g) { return g->display[0] & GROB_EDITED; }

// The mark goes where the display command puts its bits (word 0 and the
// current plane's word) and leaves every shown plane, as hiding does.
void markEdited(S_VAGROB* g, bool on) {
  if (!on) {
    dsClearShown(g->display, GROB_EDITED);
    return;
  }
  g->display[0] |= GROB_EDITED;
  const int p = sh->ext ? sh->ext->gfPlane : 0;
  if (p > 0 && p < 8) g->display[p] |= GROB_EDITED;
}

void markAllEdited(bool on) {
  for (int i = 0; sh->vagrob && i < sh->nGrobs; i++) markEdited(&sh->vagrob[i], on);
}

int selectionModePreference() {
  int type = 0;
  const S_VAPREF* p = static_cast<const S_VAPREF*>(fnimnaValue("GRAPHICS.selectionMode", &type));
  return p && type == WD_PREFERENCE ? p->current : 0;
}

// A palette index moved by step (+1 or -1) with wrap-around in n colours.
unsigned char stepPaletteIndex(int c, int step, int n) { return static_cast<unsigned char>(((c + step) % n + n) % n); }

bool grobColorKey(int step, int ctrl, int alt) {
  const int n = nkr;
  if (n <= 0) return true;
  if (vxGrobEdit) {
    forEditedGrobs([&](S_VAGROB* g) {
      if (alt && (g->display[0] & GROB_WIRE)) g->krwire = stepPaletteIndex(g->krwire, step, n);
      if (ctrl && (g->display[0] & GROB_SOLID)) g->krsolid = stepPaletteIndex(g->krsolid, step, n);
      g->display[0] |= GROB_RECOMPILE;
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
    g->display[0] = (g->display[0] & ~kStyleBits) | style | GROB_RECOMPILE;
    const int p = sh->ext ? sh->ext->gfPlane : 0;
    if (p > 0 && p < 8) g->display[p] = g->display[0];
  });
}

}  // namespace

int vxGrobEdit = 0;

int selectGrob(S_VAGROB* grob, int mode) {
  if (!sh) return 1;
  if (mode == 5) mode = selectionModePreference();
  if (!sh->vagrob || sh->nGrobs == 0) {
    vxGrobEdit = 0;
    return 1;
  }
  switch (mode) {
    case 0:
      markAllEdited(false);
      if (grob) markEdited(grob, true);
      break;
    case 1:
      if (grob) markEdited(grob, true);
      break;
    case 2:
      if (grob) markEdited(grob, false);
      else markAllEdited(false);
      break;
    case 3:
      if (grob) markEdited(grob, !edited(grob));
      break;
    default: break;  // other modes only bring vxGrobEdit and the box up to date
  }
  vxGrobEdit = 0;
  for (int i = 0; i < sh->nGrobs; i++)
    if (edited(&sh->vagrob[i])) vxGrobEdit = 1;
  rebuildGrobBox();
  if (grob && settingOn("l_bug"))
    wrou(" Info> grob  %s  %s selected for editing\n", grob->name, edited(grob) ? "" : "UN");
  return 1;
}

unsigned nextGrobStyle(unsigned style, bool triangles) {
  if (!triangles) return style == GROB_WIRE ? GROB_DOTS : GROB_WIRE;
  switch (style) {
    case 0x1: return 0x20;
    case 0x20: return 0x4020;
    case 0x4020: return 0x4021;
    case 0x4021: return 0x21;
    case 0x21: return 0x800;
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
