// Least forms of what showing a slide and running a show call of their
// owners: the render without swap, the PNG writer of read-back pictures and the map
// contour's display. Weak: each is replaced when the owner lands.
#include <GL/gl.h>

#include <cstdio>

#include "engine/shell/pitem.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "graphics/glsetup.h"
#include "graphics/render.h"  // pngFromGlRgba
#include "graphics/slide.h"

// Clears and renders the scene into the current drawing buffer without
// swapping (replaced when the owner lands).
__attribute__((weak)) int vkReRender() {
  if (!sh || !sh->graphicsActive) return 0;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  return vkRenderScene(1, 0, vxSceneAntialias);
}

// The picture as a PNG file, through the off-screen renderer's encoder
// (replaced when the image writers land): true when every byte was written.
__attribute__((weak)) bool writeOpenglRgbaAsPng(const char* file, int width, int height,
                                                const unsigned char* pixels) {
  const KivString png = pngFromGlRgba(pixels, width, height);
  if (png.isNull() || !file) return false;
  FILE* f = std::fopen(file, "wb");
  if (!f) return false;
  const size_t n = static_cast<size_t>(png.length());
  const bool ok = std::fwrite(png.data(), 1, n, f) == n;
  return std::fclose(f) == 0 && ok;
}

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
