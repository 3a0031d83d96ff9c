// What the background and overlay images and the viewer queries need of
// neighbours not built yet: the window-coordinate painting camera of the
// projection family and whether a slide shows an item. Each least form
// goes when its owner lands.
#ifndef VKB_GRAPHICS_RENDER_BGIMAGES_SERVICES_H
#define VKB_GRAPHICS_RENDER_BGIMAGES_SERVICES_H

// Pushes the attributes mask with the enable and transform bits, switches
// off what would colour flat pixels, and loads a pixel-centred orthographic
// box of w x h (-1: the window's side). The matrix mode stays projection.
void gl_setScreenPaintingCamera(unsigned mask, int w, int h);
void gl_unsetScreenPaintingCamera();

#endif
