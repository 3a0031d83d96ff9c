// Least forms of what showing a slide and running a show call of their
// owners: the render without swap and the PNG writer of read-back pictures.
// Weak: each is replaced when the owner lands.
#include <GL/gl.h>

#include <cstdio>

#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "graphics/glsetup.h"
#include "graphics/render.h"  // pngFromGlRgba
#include "graphics/slide.h"
#include "tables/pitem.h"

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

// The map contour's display is the project family's least form
// (engine/projectfile/display_services.cpp), which the map reader calls too.
