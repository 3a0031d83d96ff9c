// The sample scale of pixel-sized drawing and the lists compiled again
// when it changes.
#include "graphics/render/pixelsizes.h"

#include <GL/gl.h>

#include <algorithm>  // for std::clamp

#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/display/dsextras.h"
#include "graphics/display/dslists.h"

namespace {

int scale = 1;

// Ribbon styles 2 and 3 draw pencils and numbers with dashed loops in
// list 77, which ribbonPass rebuilds with the ribbons: rebuilt alone here.
void pencils() {
  const int style = settingChoice("ribbonStyle", 4);
  if ((style != 2 && style != 3) || !sh || !sh->graphicsActive || !settingOn("GRAPHICS.l_redraw")) return;
  if (glIsList(LIST_PENCILS)) glDeleteLists(LIST_PENCILS, 1);
  dsPencilList(style);
}

}  // namespace

int gfSampleScale() { return scale; }

void gfLineWidth(double width) { glLineWidth(static_cast<float>(width * scale)); }

void gfPointSize(double size) { glPointSize(static_cast<float>(size * scale)); }

void gfLineStipple(int factor, unsigned short pattern) {
  // The GL takes repeat factors of 1 to 256.
  glLineStipple(std::clamp(factor * scale, 1, 256), pattern);
}

void setSampleScale(int k, int compiledByCaller) {
  k = std::max(k, 1);
  if (k == scale) return;
  scale = k;
  if (!sh || !sh->graphicsActive) return;
  for (int i = 0; sh->vagrob && i < sh->nGrobs; i++)
    if (sh->vagrob[i].flags & GROB_DISTANCE) sh->vagrob[i].display[0] |= GROB_RECOMPILE;
  const int mask = GF_PIXEL_SIZED_LISTS & ~compiledByCaller;
  if (mask) compileLists(mask, 0);
  pencils();
}
