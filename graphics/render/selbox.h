// The outlines of a rectangle or lasso selection while it is dragged,
// drawn straight into the front buffer in window pixels (origin at the
// bottom-left) so that the scene need not be drawn again.
#ifndef VKB_GRAPHICS_RENDER_SELBOX_H
#define VKB_GRAPHICS_RENDER_SELBOX_H

// The outline colour for a background channel: remainder(c, 1) + 0.5,
// so that 0.2 gives 0.7, 0.8 gives 0.3 and 0.5 gives 1.0.
float gfOutlineChannel(float c);

// Moves the rectangle's free corner from (px, py) to (x1, y1); (x0, y0) is
// the anchor. The first step of a drag (previous corner on the anchor)
// saves the front picture in the back buffer; every step copies back the
// rows and columns the previous outline covered, then draws the new one.
void vkReshapeSelBox(int x0, int y0, int x1, int y1, int px, int py, int H, int W);
// One lasso segment from (px, py) to (x1, y1); segments stay until the
// next frame.
void vkReshapeLasso(int x0, int y0, int x1, int y1, int px, int py, int H, int W);

#endif
