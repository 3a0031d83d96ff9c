// Background images: the images of the albums (tables/shell/imagealbum.h, engine
// code the image writers call too) can be marked as the window's
// background with a placement. The graphics data of each shell keeps the
// background slots (a texture and an image each) and the extra-texture
// slots of the built-in logo and slide buttons.
#ifndef VKB_GRAPHICS_SLIDES_IMAGES_H
#define VKB_GRAPHICS_SLIDES_IMAGES_H

#include "tables/shell/imagealbum.h"  // the albums the marks walk

class KivImage;
struct S_VAPTAY;
struct VekImageAttr;

// Placement codes of the background images.
enum {
  BG_PLAIN = 1, BG_FITTED = 2, BG_PLACED = 3, BG_LOGO = 4, BG_CENTRE_BUTTON = 5,
  BG_PREVIOUS_BUTTON = 6, BG_NEXT_BUTTON = 7, BG_CENTRED = 8
};
// Background slots run from 0 to BG_SLOTS - 1 (their reserved texture
// names are entries 11 to 60).
enum { BG_SLOTS = 50 };

// ---- background marks over all user albums
bool findBackgroundImage(S_VAPTAY** album, int* index);
// Marks the image with the placement; unless bit 0 of flags is set every
// other image loses its mark.
void setBackgroundImage(S_VAPTAY* album, int index, const VekImageAttr& attributes, long flags);
int clearBackgroundImage(S_VAPTAY* album, int index);
void clearBackgroundImage();

// ---- background slots of the current shell
int nofBackgroundImage();
bool hasBackgroundImageAt(int k);
bool hasBackgroundImage();
int backgroundImageTextureName(int k);
KivImage getCurrentBackgroundImage(int k);
// Installs the image (an empty one empties the slot); 1, or 0 when the
// texture could not be made, or k is outside 0..49.
int setCurrentBackgroundImage(const KivImage& image, int k);
// Loads the built-in images into their extra-texture slots (ginit).
void setCurrentLogoImage();

#endif
