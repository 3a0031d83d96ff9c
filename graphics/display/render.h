// The scene rendered off screen into a picture of any size up to the GL
// viewport limit: window-sized tiles drawn one after another into the
// back buffer (never swapped) and read into one RGBA picture, returned as
// PNG bytes (the pop-up menu's export, slide previews, the project file's
// preview).
#ifndef VKB_GRAPHICS_DISPLAY_RENDER_H
#define VKB_GRAPHICS_DISPLAY_RENDER_H

#include "base/io/kivimage.h"   // KivImageType
#include "base/values/kivstring.h"

// The scene as a W x H picture encoded as type (PNG only; any other type
// gives the null string). smooth: each tile antialiased; transparent: the
// background comes out with alpha 0. The null string for a size below 1
// and, after " Viewport size limit reached, image is too large", for a
// size above the viewport limit. The window is redrawn afterwards.
KivString renderGlAsImage(KivImageType type, int W, int H, bool smooth, bool transparent);
// renderGlAsImage as PNG.
KivString renderGlAsPng(int W, int H, bool smooth, bool transparent);
// The window's size times s (rounded up), plain and opaque.
KivString renderGlAsPng(float s);

#endif
