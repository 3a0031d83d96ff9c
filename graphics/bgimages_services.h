// What the background and overlay images need of neighbours not built yet:
// the window-coordinate painting camera of the projection family and the
// current slide show. Each least form goes when its owner lands.
#ifndef VKB_GRAPHICS_BGIMAGES_SERVICES_H
#define VKB_GRAPHICS_BGIMAGES_SERVICES_H

#include "graphics/slide.h"  // VekView's slide listing

struct S_VAPTAY;

// Pushes the attributes mask with the enable and transform bits, switches
// off what would colour flat pixels, and loads a pixel-centred orthographic
// box of w x h (-1: the window's side). The matrix mode stays projection.
void gl_setScreenPaintingCamera(unsigned mask, int w, int h);
void gl_unsetScreenPaintingCamera();

// The first slide parray in store order flagged current (0x100) that is a
// slide show (0x200 clear); null when none.
S_VAPTAY* slideshow_find_current();

#endif
