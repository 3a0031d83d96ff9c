// PNG files and byte strings through libpng: the file writer with palette,
// alpha and text chunks, the byte-string encoder of pixel buffers, the
// decoder to RGB or RGBA rows, and the dump of an OpenGL RGBA capture.
// Pixel rows are 8-bit samples interleaved by pixel, without padding, top
// row first unless a flip flag says the buffer holds OpenGL's bottom-first
// order. The PNG header reader is readHeaderPng of base/io/kivimage.h.
#ifndef VKB_ENGINE_IO_WRITE_VKPNG_H
#define VKB_ENGINE_IO_WRITE_VKPNG_H

#include "base/io/kivimage.h"   // KivImage, KivPixelFormat, FILE
#include "base/values/kivstring.h"

// Writes a PNG to file, or into image when image is not null (the image
// then holds type PNG, the size and the bytes). colour: rows of RGB bytes
// (RGBA written when IMAGE.generateAlpha is on: the background colour
// transparent); otherwise rows of palette indexes into r, g, b with
// ncolours entries (bit depth 1, 2, 4 or 8). compress: zlib level 6 with
// filtering, else level 0 unfiltered. comment (may be null): text chunks,
// "Key::text" lines as keyword entries, anything else one "Comment".
// The byte count (image) or file position (file); 0 on failure.
long WritePNG(FILE* file, KivImage* image, const unsigned char* pixels, int colour, int width, int height,
              const unsigned char* r, const unsigned char* g, const unsigned char* b, int ncolours,
              int compress, const char* comment);

// RGB (format 1) or RGBA (format 2) pixels as a PNG file in a string; bit 0
// of flags: the buffer's last row is the picture's top. The null string for
// another format or on failure.
KivString getPngFromPixels(KivPixelFormat format, int width, int height, const unsigned char* pixels,
                           unsigned flags);

// Decodes PNG bytes of exactly width x height into out, which holds
// width x height x 4 bytes with keepAlpha, else x 3: every colour type
// becomes 8-bit RGB, or RGBA with keepAlpha (opaque alpha for pictures
// without one). Bit 0 of flags stores rows bottom first. False, silently,
// for fewer than 8 bytes or another size; false after a message for bytes
// libpng refuses, and for sizes past the decoding limits (65535 pixels a
// side, 1 GiB as RGBA), refused from the header before anything is read.
// Ancillary chunks other than tRNS, bKGD and gAMA are skipped unread.
bool getRgbFromPng(const KivString& bytes, int width, int height, unsigned char* out, unsigned flags,
                   bool keepAlpha);

// An OpenGL RGBA capture (bottom row first) written to path as PNG; true
// when every byte was written.
bool writeOpenglRgbaAsPng(const char* path, int width, int height, const unsigned char* pixels);

#endif
