// Off-screen rendering. Each tile sets a viewport of the whole picture's
// size whose origin is moved so that the window shows the tile's part of
// it; the pack row length of the picture lets every read land in place.
// The GL state (attributes, pixel store, projection, font scale) is put
// back on every way out.
#include "graphics/display/render.h"

#include <GL/gl.h>

#include <algorithm>  // for copy
#include <cmath>
#include <cstdlib>

#include "engine/io/write/vkpng.h"  // getPngFromPixels
#include "engine/shell/interp/messages.h"
#include "engine/util/vkalloc.h"  // NOMORE_MESSAGE
#include "engine/shell/interp/vkshell.h"
#include "graphics/render/fonts.h"    // scaleFonts
#include "graphics/render/glsetup.h"  // vkRenderScene, wwWidth, gfMaxViewport
#include "graphics/render/redraw.h"
#include "graphics/render/scene.h"    // vkCaptureSmooth

namespace render_detail {

// A cleared depth buffer read as GL_INT: the far plane, nothing drawn.
const int kFarDepth = 0x7FFFFFFF;

}  // namespace render_detail

KivString renderGlAsImage(KivImageType type, int W, int H, bool smooth, bool transparent) {
  if (W < 1 || H < 1) return KivString();
  if (!sh || !sh->ext || !sh->graphicsActive) return KivString();
  const int ww = wwWidth(), wh = wwHeight();
  if (ww < 1 || wh < 1) return KivString();
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT | GL_PIXEL_MODE_BIT);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  GLint limit[2] = {0, 0};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, limit);
  if (W > limit[0] || H > limit[1]) {
    wrer(" Viewport size limit reached, image is too large\n$");
    glPopClientAttrib();
    glPopAttrib();
    return KivString();
  }
  const size_t n = static_cast<size_t>(W) * H;
  unsigned char* picture = static_cast<unsigned char*>(malloc(n * 4));
  unsigned char* tile = smooth ? static_cast<unsigned char*>(malloc(n * 4)) : nullptr;
  int* depth = transparent ? static_cast<int*>(malloc(n * sizeof(int))) : nullptr;
  // The smooth capture delivers the depth of the whole W x H viewport.
  int* depthTile = smooth && transparent ? static_cast<int*>(malloc(n * sizeof(int))) : nullptr;
  if (!picture || (smooth && !tile) || (transparent && !depth) || (smooth && transparent && !depthTile)) {
    free(picture);
    free(tile);
    free(depth);
    free(depthTile);
    glPopClientAttrib();
    glPopAttrib();
    sh->noMemory = 1;
    wrer(NOMORE_MESSAGE[2], "uchar", static_cast<int>(n < 0x7FFFFFFF / 4 ? n * 4 : 0x7FFFFFFF), __FILE__,
         __LINE__);
    return KivString();
  }
  glPixelStorei(GL_PACK_ROW_LENGTH, W);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  const double s = std::fmin(static_cast<double>(W) / ww, static_cast<double>(H) / wh);
  if (s != 1) scaleFonts(s);
  glDrawBuffer(GL_BACK);
  glReadBuffer(GL_BACK);
  for (int x0 = 0; x0 < W; x0 += ww) {
    const int tw = W - x0 < ww ? W - x0 : ww;
    for (int y0 = 0; y0 < H; y0 += wh) {
      const int th = H - y0 < wh ? H - y0 : wh;
      glViewport(-x0, -y0, W, H);
      const size_t at = static_cast<size_t>(y0) * W + x0;
      if (smooth) {
        // The capture reads W x H at a row length of W: the tile's rows
        // sit at the start of each picture-wide row.
        vkCaptureSmooth(W, H, GL_RGBA, tile, GF_SMOOTH_CAPTURE, 0.0, depthTile, nullptr);
        for (int k = 0; k < th; k++) {
          const size_t from = static_cast<size_t>(k) * W, to = at + static_cast<size_t>(k) * W;
          std::copy(tile + from * 4, tile + (from + tw) * 4, picture + to * 4);
          if (depth) std::copy(depthTile + from, depthTile + from + tw, depth + to);
        }
      } else {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        vkRenderScene(1, 0, 0);
        glFlush();
        glReadPixels(0, 0, tw, th, GL_RGBA, GL_UNSIGNED_BYTE, picture + at * 4);
        if (depth) glReadPixels(0, 0, tw, th, GL_DEPTH_COMPONENT, GL_INT, depth + at);
      }
    }
  }
  if (depth)
    for (size_t k = 0; k < n; k++)
      if (depth[k] == render_detail::kFarDepth) picture[4 * k + 3] = 0;
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  if (s != 1) scaleFonts(0);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopClientAttrib();
  glPopAttrib();
  vkRedraw(1);
  KivString png = type == ImageTypePng ? getPngFromPixels(PixelFormatRGBA, W, H, picture, 1) : KivString();
  free(picture);
  free(tile);
  free(depth);
  free(depthTile);
  return png;
}

KivString renderGlAsPng(int W, int H, bool smooth, bool transparent) {
  return renderGlAsImage(ImageTypePng, W, H, smooth, transparent);
}

KivString renderGlAsPng(float s) {
  const float w = static_cast<float>(wwWidth()) * s, h = static_cast<float>(wwHeight()) * s;
  return renderGlAsPng(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)), false, false);
}
