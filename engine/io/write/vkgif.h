// SGI RGB image files, verbatim or run-length encoded, and the RGB to CMYK
// conversion of the TIFF writer.
#ifndef VKB_ENGINE_IO_WRITE_VKGIF_H
#define VKB_ENGINE_IO_WRITE_VKGIF_H

#include "base/io/kivimage.h"  // FILE

// Writes pixels (top row first; RGB bytes with colour, else indexes into
// r, g, b) to file as an SGI RGB image: one grey channel with grey, else
// three (four with IMAGE.generateAlpha), run-length encoded with compress.
// The file position after writing (the file's size); 0 on failure.
long WriteRGB(FILE* file, const unsigned char* pixels, int colour, int width, int height,
              const unsigned char* r, const unsigned char* g, const unsigned char* b, int grey,
              int compress);

// The low 16 or 32 bits of value, big-endian.
void putshort(FILE* file, int value);
void putlong(FILE* file, long value);

// n pixels of RGB bytes to 4 bytes of cyan, magenta, yellow, black each; 1.
int convertRGBtoCMYK(int n, const unsigned char* rgb, unsigned char* cmyk);

// The graphics window's background colour (its palette slot) as red,
// green and blue bytes: the colour the image writers make transparent.
void imageBackgroundRgb(unsigned char rgb[3]);

// Reports message as an error and calls the engine's exit routine.
void FatalError(const char* message);

#endif
