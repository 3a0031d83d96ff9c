// What the image writers need of the display (graphics/), in weak least
// forms for programs without it: the read-back of the graphics window and
// whether the window shows stereo.
#ifndef VKB_ENGINE_IO_WRITE_DISPLAY_SERVICES_H
#define VKB_ENGINE_IO_WRITE_DISPLAY_SERVICES_H

// Reads the graphics window back: *width x *height wanted (0 in either:
// the window's), and delivered; *pixels a malloc'ed buffer, bottom row
// first, 3 bytes a pixel, or 1 grey byte when colour is 0, with room for
// (height + height/64 + 1) rows; pair: a side-by-side stereo pair. 1, or 0
// after an error. Without the display: "[624] there is no graphics
// window" and 0.
int getScrImage(int* width, int* height, unsigned char** pixels, int colour, int pair);

// 1 while the window shows side-by-side stereo (its left half has a width)
// or hardware stereo; 0 without the display.
int stereoIsOn();

#endif
