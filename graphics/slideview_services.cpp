// Least forms of what showing a slide and running a show call of their
// owners: the render without swap, the PNG writer of read-back pictures and the map
// contour's display. Weak: each is replaced when the owner lands.
#include <GL/gl.h>

#include "engine/shell/pitem.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "graphics/glsetup.h"
#include "graphics/slide.h"

// Clears and renders the scene into the current drawing buffer without
// swapping (replaced when the owner lands).
__attribute__((weak)) int vkReRender() {
  if (!sh || !sh->graphicsActive) return 0;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  return vkRenderScene(1, 0, vxSceneAntialias);
}

// Writes nothing: the image writers are not built (replaced when the
// owner lands).
__attribute__((weak)) bool writeOpenglRgbaAsPng(const char*, int, int, const unsigned char*) { return false; }

// The map's contour shown or hidden by its display word; no contour is
// drawn yet (replaced when the owner lands).
__attribute__((weak)) int dsMap(S_VAMP* map, const char*, const char*, int) {
  if (!map) return 0;
  map->dsw[0] |= 0x800;
  return 1;
}

__attribute__((weak)) int unds_map(S_VAMP* map) {
  if (!map) return 0;
  for (unsigned int& w : map->dsw) w &= ~0x800u;
  return 1;
}
