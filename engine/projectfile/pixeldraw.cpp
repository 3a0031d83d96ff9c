// Lines, texts and numbers drawn into a picture buffer with Bresenham's
// steps and the bitmap font; everything outside the buffer is clipped.
#include "engine/projectfile/pixeldraw.h"

#include <cstdio>   // for snprintf
#include <cstring>  // for memcpy

#include "engine/projectfile/screenfont.h"
#include "engine/shell/interp/nametable.h"  // for settingReal

namespace pixeldraw {

inline void put(int x, int y, const unsigned char* colour, const S_PIXBUF* b) {
  if (x < 0 || y < 0 || x >= b->w || y >= b->h) return;
  unsigned char* d = b->p + static_cast<size_t>(y) * b->rowLength + static_cast<size_t>(x) * b->pixelSize;
  if (b->pixelSize == 3)
    d[0] = colour[0], d[1] = colour[1], d[2] = colour[2];
  else
    memcpy(d, colour, static_cast<size_t>(b->pixelSize));
}

// Bresenham's steps from (x1, y1) towards x2 and y1 + sy * dy; stops when
// the line has left the buffer on the side it travels to.
void steps(int x1, int y1, int dx, int dy, int sy, const unsigned char* colour, const S_PIXBUF* b) {
  int x = x1, y = y1;
  const bool flat = dx >= dy;
  const int n = flat ? dx : dy;
  int error = (flat ? dx : dy) / 2;
  for (int i = 0; i <= n; i++) {
    if (x >= b->w || (sy > 0 && y >= b->h) || (sy < 0 && y < 0)) return;
    put(x, y, colour, b);
    if (flat) {
      x++;
      if ((error -= dy) < 0) y += sy, error += dx;
    } else {
      y += sy;
      if ((error -= dx) < 0) x++, error += dy;
    }
  }
}

int glyphWidth(const unsigned char* rows) {
  int mask = 0, n = 0;
  for (int r = 0; r < GLYPH_ROWS; r++) mask |= rows[r];
  for (int c = 0; c < GLYPH_COLUMNS; c++) n += mask >> c & 1;
  return n;
}

// Draws one glyph with its left column at x; its width.
int glyphPut(int x, int y, const unsigned char* rows, int lineHeight, const unsigned char* colour,
             const S_PIXBUF* b) {
  int mask = 0;
  for (int r = 0; r < GLYPH_ROWS; r++) mask |= rows[r];
  int cx = x;
  for (int c = 0; c < GLYPH_COLUMNS; c++) {
    if (!(mask >> c & 1)) continue;
    if (b)
      for (int r = 0; r < GLYPH_ROWS; r++)
        if (rows[r] >> c & 1) put(cx, y + lineHeight - r, colour, b);
    cx++;
  }
  return cx - x;
}

// Width of text, or draws it from x when b is given.
int walk(int x, int y, const char* text, const unsigned char* colour, const S_PIXBUF* b, int size) {
  const int lineHeight = fontLineHeight(size);
  int cx = x;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; c++) {
    if (*c == ' ') {
      cx += size <= 6 ? 4 : 6;
      continue;
    }
    if (*c < 33 || *c > 126) continue;
    const unsigned char* rows = screen_bits(size, *c);
    cx += (b ? glyphPut(cx, y, rows, lineHeight, colour, b) : glyphWidth(rows)) + 1;
  }
  return cx - x;
}

}  // namespace pixeldraw


void linem6(int x1, int y1, int x2, int y2, const unsigned char* colour, const S_PIXBUF* b) {
  pixeldraw::steps(x1, y1, x2 - x1, y1 - y2, -1, colour, b);
}

void linev6(int x1, int y1, int x2, int y2, const unsigned char* colour, const S_PIXBUF* b) {
  pixeldraw::steps(x1, y1, x2 - x1, y2 - y1, 1, colour, b);
}

void linePut(int x1, int y1, int x2, int y2, const unsigned char* colour, const S_PIXBUF* b) {
  if (x1 > x2) {
    int t = x1;
    x1 = x2, x2 = t;
    t = y1;
    y1 = y2, y2 = t;
  }
  if (y2 < y1)
    linem6(x1, y1, x2, y2, colour, b);
  else
    linev6(x1, y1, x2, y2, colour, b);
}

int fontSizeSetting() {
  const int size = static_cast<int>(settingReal("PLOT.fontSize", static_cast<double>(settingInteger("PLOT.fontSize", 6))));
  return size < 6 ? 6 : size > 9 ? 9 : size;
}

int fontLineHeight(int size) { return size >= 9 ? 8 : 7; }

int stringPut(int x, int y, const char* text, int alignment, const unsigned char* colour, const S_PIXBUF* b,
              int size) {
  size = size < 6 ? 6 : size > 9 ? 9 : size;
  const int width = pixeldraw::walk(0, 0, text, nullptr, nullptr, size);
  if (alignment == TEXT_MEASURE) return width;
  if (alignment == TEXT_LEFT) {
    pixeldraw::walk(x, y, text, colour, b, size);
    return x + width + 1;
  }
  pixeldraw::walk(x - width, y, text, colour, b, size);
  return x - width - 1;
}

int numberPut(int x, int y, long number, int alignment, const unsigned char* colour, const S_PIXBUF* b, int size) {
  char text[24];
  snprintf(text, sizeof text, "%ld", number);
  return stringPut(x, y, text, alignment, colour, b, size);
}
