// The picture source of the image writers: the captured scene with a
// graphics window, the hit-map picture of a sequence-search table
// (option input=), or else the bonds of the selected atoms drawn flat.
#ifndef VKB_ENGINE_PROJECTFILE_MAKEIMAGE_H
#define VKB_ENGINE_PROJECTFILE_MAKEIMAGE_H

#include <cstddef>  // for size_t

struct S_PIXBUF;

// Size of the picture drawn without a window and without a table.
enum { WIRE_IMAGE_W = 640, WIRE_IMAGE_H = 486 };

// Bytes of the picture buffer of width x height: room for the run-length
// coders, width x 3 x (height + height/64 + 1), or 9 x width x height in
// stereo; 0 for a size below 1 or one whose buffer would pass the limit
// of a captured picture (kImageMaxPixelBytes), computed in size_t.
size_t imageBufferBytes(int width, int height, int stereo);
// imageBufferBytes, or 0 after the shell's out-of-memory message naming
// the size.
size_t imageBufferChecked(int width, int height, int stereo);

// The pixels of the picture: *width x *height asked (0: chosen) and
// delivered; *pixels a malloc'ed buffer, bottom row first, 3 bytes a pixel
// with colour, else 1 grey byte, with the coders' room; stereo: a
// side-by-side pair when captured. Takes the options input= (a table),
// header= and a query length, or an atom selection and the words
// sstructure and atom off the command. 1, or 0 after an error with
// *pixels null.
int makeImage(int* width, int* height, unsigned char** pixels, int colour, int stereo);

// A new buffer of width x height (imageBufferChecked's room) filled with
// the background colour, each component times 255 truncated; null after
// an error. b describes it (3 bytes a pixel).
unsigned char* backgroundBuffer(int width, int height, int stereo, S_PIXBUF* b);
// The colour of palette index as bytes, each component times 255
// truncated.
void paletteBytes(int index, unsigned char rgb[3]);

#endif
