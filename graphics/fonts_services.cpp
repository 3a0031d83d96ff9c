// The least form of the window layer's raster fonts: the X font of the
// record's family, size and style (or "fixed"), its metrics and its glyph
// image, until the font search with its scoring is built.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/shell/gfstate.h"
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "graphics/fonts.h"

namespace {

// Turns a font record into a glyph image: glMakeRasterFont opens an X font through loadFont, which
// gets its family word from familyName, then has fillPixmap draw each character and copies the
// pixels into a square image of equal cells for vkTextureFont. The same pass fills the record's
// character range, ascent, descent and widths. It needs a current window with an open display;
// without one it answers 0 and leaves the record alone.
const char* familyName(int family) {
  int type = 0;
  auto* names = static_cast<S_VASTAY*>(fnimnaValue("GRAPHICS.font", &type));
  if (!names || type != WD_SARRAY) return "times";
  // Entry 0 is not used: an index of 0, a negative one or one past the end becomes 2, and "times"
  // stands in if that entry is absent or empty too.
  int i = family > 0 && family < names->size ? family : 2;
  return i < names->size && names->pt[i] && *names->pt[i] ? names->pt[i] : "times";
}

// Goes from the exact request to the loosest: the adobe face, the same face of any foundry,
// "fixed", then whatever font the server has. The caller must free the result.
XFontStruct* loadFont(Display* d, const S_FONT* f) {
  // Style bit 0 asks for bold, bit 1 leaves the slant open; style 1 at size 18.7 in times asks for
  // adobe-times-bold-r at 18 pixels, the fraction being cut.
  const char* weight = (f->style & 1) ? "bold" : "medium";
  const char* slant = (f->style & 2) ? "*" : "r";
  const int size = static_cast<int>(f->size);
  char name[256];
  snprintf(name, sizeof name, "-adobe-%s-%s-%s-normal-*-%d-*-*-*-*-*-*-*", familyName(f->family), weight,
           slant, size);
  if (XFontStruct* x = XLoadQueryFont(d, name)) return x;
  snprintf(name, sizeof name, "-*-%s-%s-%s-normal-*-%d-*-*-*-*-*-*-*", familyName(f->family), weight, slant,
           size);
  if (XFontStruct* x = XLoadQueryFont(d, name)) return x;
  if (XFontStruct* x = XLoadQueryFont(d, "fixed")) return x;
  return XLoadQueryFont(d, "*");
}

// One character into buffer (width x height bytes, row 0 at the top).
void fillPixmap(Display* d, Drawable parent, GC gc, int width, int height, int x, int y, int c,
                std::vector<unsigned char>& buffer) {
  Pixmap p = XCreatePixmap(d, parent, static_cast<unsigned>(width), static_cast<unsigned>(height), 1);
  // A new pixmap has undefined contents, so it is cleared with 0 before the glyph is drawn with 1.
  XSetForeground(d, gc, 0);
  XFillRectangle(d, p, gc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSetForeground(d, gc, 1);
  XChar2b text = {static_cast<unsigned char>(c >> 8), static_cast<unsigned char>(c & 0xff)};
  XDrawString16(d, p, gc, x, y, &text, 1);
  XImage* image = XGetImage(d, p, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 1, ZPixmap);
  // Zeroed before the image is tested, so a failed XGetImage gives a blank glyph of the right size
  // rather than the previous character's pixels.
  buffer.assign(static_cast<size_t>(width) * height, 0);
  if (image) {
    for (int j = 0; j < height; j++)
      for (int i = 0; i < width; i++)
        if (XGetPixel(image, i, j)) buffer[static_cast<size_t>(j) * width + i] = 255;
    XDestroyImage(image);
  }
  XFreePixmap(d, p);
}

}  // namespace

int gfGlyphImageSize(int w, int h) {
  // The divisor is ln 4, so this is the smallest power of two whose square holds 289 (17 x 17)
  // cells: for w 10 and h 20, 57800 pixels need a side of 240.4, giving 256.
  return 1 << static_cast<int>(std::ceil(std::log(289.0 * w * h) / 1.3862943611198906));
}

int glMakeRasterFont(S_FONT* f) {
  GF_WINDOW* window = sh && sh->ext ? sh->ext->currentWindow : nullptr;
  if (!window || !window->display || !window->window) return 0;
  Display* d = window->display;
  XFontStruct* x = loadFont(d, f);
  if (!x) {
    wrer("[3297] unable to open _any_ X font");
    return 0;
  }
  f->first = x->min_byte1 == 0 ? static_cast<int>(x->min_char_or_byte2) : 0;
  f->last = x->max_char_or_byte2 < 255 ? static_cast<int>(x->max_char_or_byte2) : 255;
  f->ascent = x->max_bounds.ascent;
  f->descent = x->max_bounds.descent;
  // Wide enough for the leftmost and rightmost ink of the whole font, plus 2 pixels that keep
  // neighbouring cells apart.
  const int w = x->max_bounds.rbearing - x->min_bounds.lbearing + 2;
  const int h = f->ascent + f->descent + 2;
  const int E = gfGlyphImageSize(w, h);
  const int perRow = E / w > 0 ? E / w : 1;
  std::vector<unsigned char> image(static_cast<size_t>(E) * E, 0), glyph;
  XGCValues values;
  values.foreground = BlackPixel(d, window->screen);
  values.background = WhitePixel(d, window->screen);
  values.font = x->fid;
  Pixmap one = XCreatePixmap(d, window->window, 1, 1, 1);
  GC gc = XCreateGC(d, one, GCForeground | GCBackground | GCFont, &values);
  const bool oneRow = x->min_byte1 == x->max_byte1;
  for (int c = 0; c < 256; c++) {
    const bool inRange = c >= static_cast<int>(x->min_char_or_byte2) && c <= static_cast<int>(x->max_char_or_byte2) &&
                         (oneRow || x->min_byte1 == 0);
    if (!inRange) {
      f->width[c] = x->max_bounds.width;
      continue;
    }
    // X leaves per_char null when all characters share the same metrics; min_bounds then holds
    // them.
    const XCharStruct& m = x->per_char ? x->per_char[c - x->min_char_or_byte2] : x->min_bounds;
    f->width[c] = m.width;
    const int gw = m.rbearing - m.lbearing, gh = m.ascent + m.descent;
    // Characters without ink, such as the space, keep the width just stored but need no pixels.
    if (gw <= 0 || gh <= 0) continue;
    fillPixmap(d, one, gc, gw, gh, -m.lbearing, m.ascent, c, glyph);
    const int cellRow = c / perRow, cellColumn = c % perRow;
    for (int k = 0; k < h; k++) {
      // Image rows run upwards while glyph rows run down, and all baselines sit at the same height
      // in the cell. With font descent 4 and a glyph of ascent 10 and descent 0, k = 4 takes its
      // bottom row 9 and k = 13 its top row 0.
      const int row = f->descent + m.ascent - 1 - k;
      if (row < 0 || row >= gh) continue;
      const int y = cellRow * h + k + 1;
      if (y >= E) continue;
      for (int l = 0; l < gw; l++) {
        const int xx = cellColumn * w + 1 + l;
        if (xx < E) image[static_cast<size_t>(y) * E + xx] = glyph[static_cast<size_t>(row) * gw + l];
      }
    }
  }
  XFreeGC(d, gc);
  XFreePixmap(d, one);
  vkTextureFont(f, image.data(), E, w, h, perRow);
  XFreeFont(d, x);
  return 1;
}
