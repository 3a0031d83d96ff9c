// Least forms of the display commands' drawers: the box around the
// graphics objects being edited.
#include "graphics/render/dsdraw_services.h"

#include <cfloat>

#include "engine/io/write/colorlookup.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

void rebuildGrobBox() {
  if (!sh || !sh->ext) return;
  GF_WINDOW_DATA_EXT* g = sh->ext;
  double* b = g->gbox;
  b[0] = b[1] = b[2] = FLT_MAX;
  b[3] = b[4] = b[5] = -FLT_MAX;
  bool any = false;
  for (int i = 0; i < sh->nGrobs; i++) {
    const S_VAGROB& o = sh->vagrob[i];
    if (!(o.display[0] & GROB_EDITED) || !o.points) continue;
    any = any || o.npoints > 0;
    for (int p = 0; p < o.npoints; p++)
      for (int k = 0; k < 3; k++) {
        const double v = o.points[3 * p + k];
        if (v < b[k]) b[k] = v;
        if (v > b[3 + k]) b[3 + k] = v;
      }
  }
  const int magenta = vkfnkr("magenta");
  if (magenta >= 0) g->gboxColor = magenta;
  // An empty box is not shown: it draws nothing, and a shown one would
  // keep a screen without anything else from counting as empty.
  g->boxOn = any;
}
