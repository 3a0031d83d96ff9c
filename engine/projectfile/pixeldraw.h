// Drawing into a picture buffer without the display: lines, texts in the
// bitmap font and numbers. Drawing coordinates have x to the right and y
// upward from the bottom row (row 0 of the buffer).
#ifndef VKB_ENGINE_PROJECTFILE_PIXELDRAW_H
#define VKB_ENGINE_PROJECTFILE_PIXELDRAW_H

#include <cstddef>  // for size_t

// A picture buffer: rows of rowLength bytes, pixelSize bytes a pixel.
struct S_PIXBUF {
  unsigned char* p;
  int w, h;
  size_t rowLength;
  int pixelSize;
};

enum { TEXT_RIGHT = 0, TEXT_LEFT = 1, TEXT_MEASURE = -1 };

// The line between the two points in the colour's pixelSize bytes;
// pixels outside the buffer are skipped.
void linePut(int x1, int y1, int x2, int y2, const unsigned char* colour, const S_PIXBUF* b);
// The halves of linePut for x1 <= x2: falling (y2 < y1) and rising lines.
void linem6(int x1, int y1, int x2, int y2, const unsigned char* colour, const S_PIXBUF* b);
void linev6(int x1, int y1, int x2, int y2, const unsigned char* colour, const S_PIXBUF* b);

// The bitmap font size of PLOT.fontSize (6 .. 9) and its line height.
int fontSizeSetting();
int fontLineHeight(int size);

// text in the bitmap font of size (6 .. 9) with glyph row 0 at y + line
// height. TEXT_LEFT: starts at x, gives the x after it plus 1;
// TEXT_RIGHT: ends at x, gives its left end minus 1; TEXT_MEASURE: draws
// nothing and gives its width. Only the glyph columns holding a set pixel
// take space, then one blank column; a blank advances 4 pixels at size 6,
// else 6; other codes outside 33 .. 126 are skipped.
int stringPut(int x, int y, const char* text, int alignment, const unsigned char* colour, const S_PIXBUF* b,
              int size);
// stringPut of the number in decimal.
int numberPut(int x, int y, long number, int alignment, const unsigned char* colour, const S_PIXBUF* b, int size);

#endif
