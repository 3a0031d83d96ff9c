// The set background image command and the refresh of the background
// slots from the marks of the shell's image albums.
#ifndef VKB_GRAPHICS_DISPLAY_BGIMAGECMD_H
#define VKB_GRAPHICS_DISPLAY_BGIMAGECMD_H

struct VekImageAttr;

// set background image <album[i]> full | exact [center] [window={..}]
// [add] | [<album>] off. 1, or 0 after an error message.
int vkSetBackgroundImage();

// The width and height fractions of mode 3 from window={x, y, w, h}: a
// non-zero w fixes the width and the height follows the image's aspect,
// else a non-zero h fixes the height. Without both image sides and both
// window sides positive, or with fewer than 4 numbers, the image keeps its
// own size relative to the window (0 when that is unknown too).
void bgimagePlacedSize(const double* a, int n, int imageW, int imageH, int windowW, int windowH,
                       VekImageAttr* attr);

// Brings the background slots in line with the marked album images: the
// k-th image of the album sequence belongs to slot k; changed marks are
// installed again, unmarked images empty their slot. Needs the graphics.
int updateCurrentBackgroundImage();

#endif
