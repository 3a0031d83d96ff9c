// Background and overlay images in the window: where an image lies by its
// placement mode, drawing it as a textured rectangle in window pixels, the
// background slots behind the scene, the overlay slots over it (logo and
// slide buttons) and dragging a placed background image with the mouse.
#ifndef VKB_GRAPHICS_RENDER_BGIMAGES_H
#define VKB_GRAPHICS_RENDER_BGIMAGES_H

class KivImage;
struct GF_IMAGE_SLOT;

// A rectangle in window pixels, y counted from the bottom.
struct GF_RECT {
  float x, y, w, h;
};

// The image's rectangle in the drawing view at the scale; all 0 when the
// view has no size, or when the placement numbers are not finite (they
// come from downloaded projects).
GF_RECT imageRectInWindow(const KivImage& image, double scale);

// Draws the image with texture name texture at depth z: blended (twice
// with secondPass, so that its opacity adds up) or opaque.
void renderBackgroundImage_h(const KivImage& image, int texture, bool blend, bool secondPass,
                             double z, double scale);
// Draws every background slot that holds an image; the number of slots.
int renderBackgroundImage();
// Draws every visible overlay slot, enabled ones twice.
void renderLogoImage();

// The drawing scale of an overlay slot: from the window's smaller side,
// the logo's own size and GRAPHICS.slideButtonScale.
double overlayScale(const GF_IMAGE_SLOT& slot);
// The texture names of the logo (the menu button) and the two slide
// buttons; -1 when not loaded.
int logoTexture();
int previousSlideTexture();
int nextSlideTexture();

// A left-drag on a placed (mode 3) background image: moves it, or resizes
// it from a corner, until the button is released. x, y (y from the top)
// and the last position are updated. False, with nothing changed, when
// the press lies on no such image.
bool dragBgImage(int* x, int* y, int* lastX, int* lastY);

#endif
