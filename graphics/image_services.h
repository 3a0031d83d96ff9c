// What the display needs of the image output subsystem until it is
// built: an encoded image (PNG or JPEG) loaded into the bound 2D texture.
#ifndef VKB_GRAPHICS_IMAGE_SERVICES_H
#define VKB_GRAPHICS_IMAGE_SERVICES_H

class KivImage;

// Decodes the image and loads it into the texture bound to GL_TEXTURE_2D,
// with nearest-pixel filtering when grid is set (each texel a visible
// cell), else linear filtering. False for an image that does not decode.
bool gl_loadImageAsTexture2D(const KivImage& image, bool grid);

#endif
