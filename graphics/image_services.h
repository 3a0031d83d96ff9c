// What the display needs of the image output subsystem until it is
// built: an encoded image (PNG or JPEG) loaded into the bound 2D texture,
// and the scene rendered as PNG bytes.
#ifndef VKB_GRAPHICS_IMAGE_SERVICES_H
#define VKB_GRAPHICS_IMAGE_SERVICES_H

class KivImage;

// Decodes the image and loads it into the texture bound to GL_TEXTURE_2D,
// with nearest-pixel filtering when grid is set (each texel a visible
// cell), else linear filtering. False for an image that does not decode.
bool gl_loadImageAsTexture2D(const KivImage& image, bool grid);

class KivString;
// The scene of the current window as w x h PNG bytes; "" when it cannot
// be rendered. The least form (weak, replaced when the off-screen
// renderer lands) reads the window back, in tiles when larger, and keeps
// neither switch: the picture is opaque as on screen.
KivString renderGlAsPng(int w, int h, bool smooth, bool transparent);

#endif
