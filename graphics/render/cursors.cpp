// The cursor table of the graphics window.
#include "graphics/render/cursors.h"

#include <X11/Xlib.h>
#include <X11/cursorfont.h>

#include <cmath>
#include <cstring>

#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/glwindow.h"

// Draws small bitmaps in memory, turns them or cursor-font glyphs into X cursors, and keeps these
// in the current window's table, indexed by mouse mode. InstallGFCursors fills the table and then
// shows the cursor of the current mode; gfDefineCursor remembers an index and shows it if its
// cursor exists. vkRecolorCursors changes the colours of cursors already built, so it has an
// effect only after installation, and a rebuilt table starts again in black on 0xFF00.
// gfFreeCursors empties the slots, which lets the table be built anew.
int currentGfCursor = 0;

namespace {

// A 16-wide bitmap of up to 32 rows in the X layout (least significant
// bit first, two bytes a row), its mask one pixel wider all round.
struct CursorBits {
  int height;
  unsigned char source[64], mask[64];
  // Pixels outside the bitmap are dropped, so shapes may be drawn over the edge. Pixel (10, 3) is
  // bit 2 of byte 7: 3 * 2 + 10 / 8 = 7 and 10 % 8 = 2.
  void set(int x, int y) {
    if (x < 0 || x >= 16 || y < 0 || y >= height) return;
    source[y * 2 + x / 8] |= static_cast<unsigned char>(1 << (x % 8));
  }
  // makeMask asks for neighbours at -1 and 16, which have to read as clear.
  bool at(int x, int y) const {
    if (x < 0 || x >= 16 || y < 0 || y >= height) return false;
    return source[y * 2 + x / 8] & (1 << (x % 8));
  }
  // X paints a cursor only where the mask is set, using the background colour where the source bit
  // is clear. The extra pixel therefore gives each shape an outline: a lone source pixel at (8, 8)
  // sets the mask from (7, 7) to (9, 9). Source must be complete before this runs.
  void makeMask() {
    memset(mask, 0, sizeof mask);
    for (int y = 0; y < height; y++)
      for (int x = 0; x < 16; x++) {
        bool on = false;
        for (int dy = -1; dy <= 1 && !on; dy++)
          for (int dx = -1; dx <= 1 && !on; dx++) on = at(x + dx, y + dy);
        if (on) mask[y * 2 + x / 8] |= static_cast<unsigned char>(1 << (x % 8));
      }
  }
};

// The shapes of the bitmap cursors.
enum Shape { TRANS, RENA, TORS, COROT, ZROT, ZOOMUP, REAR, FRONT, SLAB, SELB, LASSO, CONN, CURS, HAND, STAND, ZOOMDOWN };

CursorBits shape(Shape s) {
  CursorBits b;
  // set only adds bits, so the bitmap has to start out clear.
  memset(&b, 0, sizeof b);
  b.height = s == SLAB ? 32 : 16;
  // Steps along the longer axis, both ends included, with integer division rounding towards the
  // start. From (1, 8) to (4, 5) n is 3 and the points are (1, 8), (2, 7), (3, 6), (4, 5). When
  // both ends coincide, n is 0 and one point is set.
  auto line = [&](int x0, int y0, int x1, int y1) {
    int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= n; i++)
      b.set(x0 + (n ? (x1 - x0) * i / n : 0), y0 + (n ? (y1 - y0) * i / n : 0));
  };
  // Plots 64 points, leaving out angles from gapFrom up to but not including gapTo, in radians;
  // equal limits leave no gap. Rows count downwards, so angles run clockwise on the screen and 3
  // pi / 2 is the top.
  auto circle = [&](double cx, double cy, double r, double gapFrom, double gapTo) {
    for (int k = 0; k < 64; k++) {
      double a = k * 2 * M_PI / 64;
      if (a >= gapFrom && a < gapTo) continue;
      b.set(static_cast<int>(std::lround(cx + r * std::cos(a))), static_cast<int>(std::lround(cy + r * std::sin(a))));
    }
  };
  switch (s) {
    case TRANS: line(1, 8, 15, 8); line(8, 1, 8, 15); line(1, 8, 4, 5); line(1, 8, 4, 11); line(15, 8, 12, 5); line(15, 8, 12, 11); break;
    case RENA: line(3, 3, 12, 3); line(3, 12, 12, 12); line(3, 3, 3, 12); line(12, 3, 12, 12); line(6, 6, 9, 9); break;
    case TORS: line(0, 0, 10, 10); circle(10, 10, 4, 0, 1.5); break;
    case COROT: circle(8, 8, 6, 0, 0.8); line(14, 8, 12, 5); break;
    // The gap lies at the top: steps 46 to 52 of the 64, about 4.52 to 5.11 radians, are skipped.
    case ZROT: circle(8, 8, 6, 4.5, 5.2); b.set(8, 8); break;
    case ZOOMUP: line(9, 1, 3, 12); line(9, 1, 15, 12); line(3, 12, 15, 12); break;
    case ZOOMDOWN: line(9, 13, 3, 2); line(9, 13, 15, 2); line(3, 2, 15, 2); break;
    case REAR: line(2, 12, 14, 12); line(8, 3, 8, 12); break;
    case FRONT: line(2, 4, 14, 4); line(8, 4, 8, 13); break;
    case SLAB: line(2, 6, 14, 6); line(2, 14, 14, 14); line(8, 2, 8, 30); break;
    case SELB: line(1, 2, 12, 2); line(1, 2, 1, 12); line(12, 2, 12, 12); line(1, 12, 12, 12); break;
    case LASSO: circle(8, 6, 5, 0, 0); line(1, 2, 4, 12); break;
    case CONN: line(15, 0, 4, 11); circle(4, 11, 3, 0, 0); break;
    case CURS: line(15, 0, 9, 6); line(7, 8, 13, 8); line(10, 5, 10, 11); break;
    case HAND: for (int x = 4; x < 12; x++) line(x, 2, x, 13); break;
    case STAND: circle(8, 8, 5, 0, 0); circle(8, 8, 3, 0, 0); break;
  }
  b.makeMask();
  return b;
}

// With a font glyph the shape and hot spot are unused, and the table holds TRANS, 0, 0 as filler.
struct Entry {
  int font;      // cursor-font glyph, or -1
  Shape bits;
  int hotX, hotY;
};

// The position is the cursor index, so the order must agree with the mouse modes and with
// GF_CURSOR_STAND, GF_CURSOR_ZOOMDOWN and GF_CURSOR_BUSY at 26 to 28. Hot spots are bitmap pixels
// and have to follow any change of shape, as CONN's (15, 0) is the end of its line.
const Entry kCursors[GF_CURSORS] = {
    {XC_left_ptr, TRANS, 0, 0},       {-1, TRANS, 8, 8},    {XC_crosshair, TRANS, 0, 0},
    {-1, RENA, 8, 8},                 {-1, TORS, 0, 0},     {-1, COROT, 8, 8},
    {-1, ZROT, 8, 8},                 {-1, ZOOMUP, 9, 7},   {-1, REAR, 8, 8},
    {-1, FRONT, 8, 8},                {-1, SLAB, 8, 10},    {-1, SELB, 1, 2},
    {-1, LASSO, 1, 2},                {-1, CONN, 15, 0},    {-1, CURS, 15, 0},
    {-1, HAND, 4, 2},                 {XC_double_arrow, TRANS, 0, 0}, {XC_left_ptr, TRANS, 0, 0},
    {XC_question_arrow, TRANS, 0, 0}, {XC_question_arrow, TRANS, 0, 0},    {-1, CURS, 15, 0},
    {-1, CURS, 15, 0},                {-1, CURS, 15, 0},    {-1, CURS, 15, 0},
    {XC_hand2, TRANS, 0, 0},          {-1, HAND, 4, 2},     {-1, STAND, 8, 8},
    {-1, ZOOMDOWN, 9, 7},             {XC_clock, TRANS, 0, 0}};

// Null unless both the display and the window exist, so callers can make X calls on the result.
GF_WINDOW* window() {
  GF_WINDOW* w = sh && sh->ext ? sh->ext->currentWindow : nullptr;
  return w && w->display && w->window ? w : nullptr;
}

}  // namespace

// The weights add up to 1. Pure green gives exactly 0.5 and counts as light, so it gets black;
// pure blue gives 0.2 and gets 0xFF00.
void gfCursorContrast(float r, float g, float b, unsigned short rgb[3]) {
  const bool light = 0.3 * r + 0.5 * g + 0.2 * b >= 0.5;
  rgb[0] = rgb[1] = rgb[2] = light ? 0 : 0xFF00;
}

void InstallGFCursors() {
  GF_WINDOW* w = window();
  if (!w) return;
  Display* d = w->display;
  XColor fg, bg;
  memset(&fg, 0, sizeof fg);
  memset(&bg, 0, sizeof bg);
  fg.flags = bg.flags = DoRed | DoGreen | DoBlue;
  bg.red = bg.green = bg.blue = 0xFF00;
  for (int i = 0; i < GF_CURSORS; i++) {
    // A repeated call replaces the table; without this the old cursors would stay allocated in the
    // X server.
    if (w->cursors[i]) XFreeCursor(d, w->cursors[i]);
    const Entry& e = kCursors[i];
    if (e.font >= 0) {
      w->cursors[i] = XCreateFontCursor(d, static_cast<unsigned>(e.font));
      continue;
    }
    CursorBits b = shape(e.bits);
    Pixmap source = XCreateBitmapFromData(d, w->window, reinterpret_cast<char*>(b.source), 16,
                                          static_cast<unsigned>(b.height));
    Pixmap mask = XCreateBitmapFromData(d, w->window, reinterpret_cast<char*>(b.mask), 16,
                                        static_cast<unsigned>(b.height));
    w->cursors[i] = XCreatePixmapCursor(d, source, mask, &fg, &bg, static_cast<unsigned>(e.hotX),
                                        static_cast<unsigned>(e.hotY));
    // The server needs the bitmaps only while creating the cursor, so they can go at once.
    XFreePixmap(d, source);
    XFreePixmap(d, mask);
  }
  int mode = settingChoice("GRAPHICS.mode", 0);
  // In mode 11 the cursor already showing is left alone.
  if (mode != 11) gfDefineCursor(mode);
}

void gfDefineCursor(int index) {
  if (index < 0 || index >= GF_CURSORS) return;
  // Remembered as current even before a window shows it.
  currentGfCursor = index;
  if (sh && sh->ext) sh->ext->cursor = index;
  GF_WINDOW* w = window();
  // An empty slot is skipped, because defining cursor 0 would make the window fall back to its
  // parent's cursor.
  if (w && w->cursors[index]) XDefineCursor(w->display, w->window, w->cursors[index]);
}

void wwDefineCursor() {
  if (!sh || !sh->graphicsActive || !window()) return;
  int mode = settingChoice("GRAPHICS.mode", 0);
  if (mode != 11) gfDefineCursor(mode);
}

void vkRecolorCursors() {
  GF_WINDOW* w = window();
  if (!w || vxOffScreen) return;
  float bgc[4];
  gfBackgroundColor(bgc);
  unsigned short contrast[3];
  gfCursorContrast(bgc[0], bgc[1], bgc[2], contrast);
  XColor background, other;
  memset(&background, 0, sizeof background);
  memset(&other, 0, sizeof other);
  background.flags = other.flags = DoRed | DoGreen | DoBlue;
  // Scales 0..1 to X units in steps of 256: 0.5 gives 127 << 8 = 32512, and 1 gives 0xFF00, the
  // same white as the contrast colour.
  background.red = static_cast<unsigned short>(static_cast<int>(bgc[0] * 255) << 8);
  background.green = static_cast<unsigned short>(static_cast<int>(bgc[1] * 255) << 8);
  background.blue = static_cast<unsigned short>(static_cast<int>(bgc[2] * 255) << 8);
  other.red = contrast[0];
  other.green = contrast[1];
  other.blue = contrast[2];
  // Stops before the busy cursor, which keeps its own colours.
  for (int i = 0; i < GF_CURSOR_BUSY; i++) {
    if (!w->cursors[i]) continue;
    // Cursor 0 takes the colours the other way round: its body has the background colour and its
    // outline the contrast.
    if (i == 0)
      XRecolorCursor(w->display, w->cursors[i], &background, &other);
    else
      XRecolorCursor(w->display, w->cursors[i], &other, &background);
  }
}

void gfFreeCursors() {
  // Asks only for a display, not through window(), so the cursors are freed even when the window
  // itself is gone.
  GF_WINDOW* w = sh && sh->ext ? sh->ext->currentWindow : nullptr;
  if (!w || !w->display) return;
  for (unsigned long& c : w->cursors)
    if (c) {
      XFreeCursor(w->display, c);
      // The zero keeps InstallGFCursors from freeing the same cursor again.
      c = 0;
    }
}
