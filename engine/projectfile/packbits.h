// The run-length coders of the image files: TIFF PackBits and the Targa
// packets of 1-byte and 3-byte pixels. Both work in place on a picture
// stored bottom row first and leave the coded rows top row first.
#ifndef VKB_ENGINE_PROJECTFILE_PACKBITS_H
#define VKB_ENGINE_PROJECTFILE_PACKBITS_H

#include <cstddef>  // for size_t

enum { PACK_TIFF = 0, PACK_TARGA = 1 };

// Bytes a picture of rows x rowLength needs for the coders: one spare row
// per 64 rows plus one row; 0 when the size passes size_t.
size_t packRoom(size_t rows, size_t rowLength);

// Codes *length bytes (whole rows of rowLength) of buffer in place; the
// buffer holds packRoom bytes. mode PACK_TIFF: PackBits; PACK_TARGA: the
// Targa packets of 1-byte pixels. *length becomes the coded size. 1, or
// the result of "[2858] vek-absurd in packBits()" when the output would
// overtake the input (the buffer is then spoilt).
int packBits(unsigned char* buffer, size_t rowLength, size_t* length, int mode);
// The same for 3-byte pixels (R, G, B in, B, G, R out) as Targa packets;
// "[2859] vek-absurd in packBits3()".
int packBits3(unsigned char* buffer, size_t rowLength, size_t* length);

// TIFF PackBits of a picture of rows x rowLength (bottom row first) into
// out, top row first, as packBits codes it; out holds packBound bytes (0:
// the size passes size_t). The coded size.
size_t packBound(size_t rows, size_t rowLength);
size_t packBitsTo(const unsigned char* picture, size_t rowLength, size_t rows, unsigned char* out);

#endif
