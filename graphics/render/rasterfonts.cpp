// Raster fonts from the X server: the font that best matches a label
// font record (tried by name, else chosen by score from the server's list),
// its metrics, and its first 256 characters as one glyph image that
// becomes the font's texture.
#include "graphics/render/rasterfonts.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>  // for XA_POINT_SIZE, XA_RESOLUTION
#include <X11/Xutil.h>
#include <GL/glx.h>      // for glXWaitGL, glXWaitX

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/render/fonts.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/glwindow.h"  // for lastXerr
#include "graphics/render/stereo.h"  // for secondaryFont

namespace rasterfonts {

// The start of dash-separated field k of name (field 0 before the first
// dash), or null when the name has fewer fields.
const char* field(const char* name, int k) {
  const char* p = name;
  for (int i = 0; i < k; i++) {
    p = strchr(p, '-');
    if (!p) return nullptr;
    p++;
  }
  return p;
}

const char* familyName(int family) {
  int type = 0;
  auto* names = static_cast<S_VASTAY*>(fnimnaValue("GRAPHICS.font", &type));
  if (!names || type != WD_SARRAY) return "times";
  int i = family > 0 && family < names->size ? family : 2;
  return i < names->size && names->pt[i] && *names->pt[i] ? names->pt[i] : "times";
}

bool debugging() { return settingOn("l_bug"); }

// The best X font for the record; null after the message when there is
// none. used receives the name loaded, requested the first name asked for.
XFontStruct* loadFont(Display* d, const S_FONT* f, std::string* used, std::string* requested) {
  const char* family = familyName(f->family);
  const bool bold = (f->style & 1) != 0, italic = (f->style & 2) != 0;
  const char* weight = bold ? "bold" : "medium";
  const char* slant = italic ? "*" : "r";
  const int size = static_cast<int>(f->size);
  char name[512];
  snprintf(name, sizeof name, "-adobe-%s-%s-%s-normal-*-%d-*-*-*-*-*-*-*", family, weight, slant, size);
  *requested = *used = name;
  if (XFontStruct* x = XLoadQueryFont(d, name)) return x;
  snprintf(name, sizeof name, "-*-%s-%s-%s-normal-*-%d-*-*-*-*-*-*-*", family, weight, slant, size);
  *used = name;
  if (XFontStruct* x = XLoadQueryFont(d, name)) return x;
  char familyPattern[300];
  snprintf(familyPattern, sizeof familyPattern, "*-%s-*", family);
  const char* patterns[] = {familyPattern, "*-time*", "*-helv*", "*-fixed*", "*"};
  char** names = nullptr;
  int count = 0;
  const char* pattern = nullptr;
  for (const char* p : patterns) {
    names = XListFonts(d, p, 10000, &count);
    if (names && count > 0) {
      pattern = p;
      break;
    }
    if (names) XFreeFontNames(names);
    names = nullptr;
  }
  if (!names) {
    wrer("[3296] unable to get fonts list");
    return nullptr;
  }
  std::string chosen;
  chooseRasterFont(names, count, size, bold, italic, &chosen);
  XFreeFontNames(names);
  if (debugging()) wrwarn(" Warning> [431] unable to load font %s. The closest %s\n", pattern, chosen.c_str());
  *used = chosen;
  if (XFontStruct* x = XLoadQueryFont(d, chosen.c_str())) return x;
  if (debugging()) wrwarn(" Warning> [432] unable to load font  %s , trying  \"fixed\"\n", chosen.c_str());
  *used = "fixed";
  if (XFontStruct* x = XLoadQueryFont(d, "fixed")) return x;
  if (debugging()) wrwarn(" Warning> [433] unable to load font  \"fixed\", trying  * [ANY_FONT]\n");
  *used = "*";
  if (XFontStruct* x = XLoadQueryFont(d, "*")) return x;
  wrer("[3297] unable to open _any_ X font");
  return nullptr;
}

// A character with ink: its code, its box and where it is drawn in it.
struct GlyphBox {
  int c, width, height, x, y;
};

// Rasterises the boxes side by side into one pixmap, each clipped to its
// own box as a pixmap of its size would clip it, and reads them back with
// one request: one round trip to the server per band instead of one per
// character. glyphs[i] receives box i (width x height bytes, 255 where set).
void fillBand(Display* d, Drawable parent, GC gc, const GlyphBox* boxes, int n,
              std::vector<std::vector<unsigned char>>& glyphs) {
  int width = 0, height = 0;
  for (int i = 0; i < n; i++) width += boxes[i].width, height = std::max(height, boxes[i].height);
  glyphs.resize(size_t(n));
  Pixmap p = XCreatePixmap(d, parent, unsigned(width), unsigned(height), 1);
  XSetClipMask(d, gc, None);
  XSetForeground(d, gc, 0);
  XFillRectangle(d, p, gc, 0, 0, unsigned(width), unsigned(height));
  XSetForeground(d, gc, 1);
  for (int i = 0, left = 0; i < n; left += boxes[i].width, i++) {
    const GlyphBox& b = boxes[i];
    XRectangle clip = {short(left), 0, (unsigned short)b.width, (unsigned short)b.height};
    XSetClipRectangles(d, gc, 0, 0, &clip, 1, Unsorted);
    XChar2b text = {static_cast<unsigned char>(b.c >> 8), static_cast<unsigned char>(b.c & 0xff)};
    XDrawString16(d, p, gc, left + b.x, b.y, &text, 1);
  }
  XSetClipMask(d, gc, None);
  XImage* image = XGetImage(d, p, 0, 0, unsigned(width), unsigned(height), 1, ZPixmap);
  for (int i = 0, left = 0; i < n; left += boxes[i].width, i++) {
    const GlyphBox& b = boxes[i];
    std::vector<unsigned char>& g = glyphs[size_t(i)];
    g.assign(size_t(b.width) * b.height, 0);
    if (!image) continue;
    for (int j = 0; j < b.height; j++)
      for (int k = 0; k < b.width; k++)
        if (XGetPixel(image, left + k, j)) g[size_t(j) * b.width + k] = 255;
  }
  if (image) XDestroyImage(image);
  XFreePixmap(d, p);
}

// The X error that a GLX unable to use a server font leaves (code 2,
// request 152, minor 17), explained with the font's facts.
const int kGlxFontError = (2 << 16) | (152 << 8) | 17;

void explainFontError(const XFontStruct* x, const std::string& used, const std::string& requested,
                      const S_FONT* f) {
  unsigned long points = 0, dpi = 0;
  XGetFontProperty(const_cast<XFontStruct*>(x), XA_POINT_SIZE, &points);
  XGetFontProperty(const_cast<XFontStruct*>(x), XA_RESOLUTION, &dpi);
  wrou(" X provided font '%s' ('%s')   \t[%d:%d]\tpt=%d %ddpi\n", used.c_str(),
       requested != used ? requested.c_str() : "", f->first, f->last, static_cast<int>(points),
       static_cast<int>(dpi));
  wrou(" GL/X> Apparently GLX couldn't use this font. This has been observed on some Sun machines\n");
  wrou(" Hint> try 'xset q', figure out your Font Path and put 100dpi fonts first in the path, e.g.\n"
       "       xset +fp /usr/openwin/lib/X11/fonts/100dpi/ \n Then restart VEK session. If this helped, advise "
       "sys.admin to change the Font Path permanently\n");
  lastXerr = 0;
}

}  // namespace rasterfonts

using namespace rasterfonts;

int rasterFontScore(const char* name, int size, bool bold, bool italic) {
  int score = 0;
  const char* foundry = field(name, 1);
  if (!foundry || strncmp(foundry, "adobe-", 6) != 0) score += 5;
  const char* weight = field(name, 3);
  if (!weight || strncmp(weight, bold ? "bold" : "medi", 4) != 0) score += 2;
  const char* slant = field(name, 4);
  if (!slant || (slant[0] == 'r') == italic) score += 1;
  const char* setWidth = field(name, 5);
  if (!setWidth || strncmp(setWidth, "normal-", 7) != 0) score += 50;
  const char* pixels = field(name, 7);
  if (!pixels) return score + 10 * std::abs(size);  // no size field: as far as can be
  if (strncmp(pixels, "0-", 2) == 0) return score;   // scalable
  return score + 10 * std::abs(size - atoi(pixels));
}

int chooseRasterFont(const char* const* names, int n, int size, bool bold, bool italic, std::string* chosen) {
  int best = -1, bestScore = 0;
  for (int k = 0; k < n; k++) {
    if (!names[k]) continue;
    int s = rasterFontScore(names[k], size, bold, italic);
    if (best < 0 || s < bestScore) best = k, bestScore = s;
  }
  if (chosen) chosen->clear();
  if (best < 0 || !chosen) return best;
  const char* name = names[best];
  const char* pixels = field(name, 7);
  if (pixels && strncmp(pixels, "0-", 2) == 0)
    *chosen = std::string(name, pixels) + std::to_string(size) + (pixels + 1);
  else
    *chosen = name;
  return best;
}

bool glyphImageFits(int w, int h, int maxTexture) {
  if (w <= 0 || h <= 0) return false;
  double area = 289.0 * w * h;
  if (area > 1e15) return false;  // far beyond any texture
  double side = std::exp2(std::ceil(std::log(area) / 1.3862943611198906));
  if (side > (1 << 30)) return false;
  return maxTexture <= 0 || side <= maxTexture;
}

int gfGlyphImageSize(int w, int h) {
  return 1 << static_cast<int>(std::ceil(std::log(289.0 * w * h) / 1.3862943611198906));
}

int glMakeRasterFont(S_FONT* f) {
  GF_WINDOW* window = sh && sh->ext ? sh->ext->currentWindow : nullptr;
  if (!window || !window->display || !window->window) return 0;
  Display* d = window->display;
  if (!(f->size > -1e6 && f->size < 1e6)) return 0;  // no font of such a size
  std::string used, requested;
  XFontStruct* x = loadFont(d, f, &used, &requested);
  if (!x) return 0;
  f->first = x->min_byte1 == 0 ? static_cast<int>(x->min_char_or_byte2) : 0;
  f->last = x->max_char_or_byte2 < 255 ? static_cast<int>(x->max_char_or_byte2) : 255;
  f->ascent = x->max_bounds.ascent;
  f->descent = x->max_bounds.descent;
  const int w = x->max_bounds.rbearing - x->min_bounds.lbearing + 2;
  const int h = f->ascent + f->descent + 2;
  // A glyph image the GL cannot take as a texture (a page may ask for
  // any size): the font is not built.
  if (!glyphImageFits(w, h, gfMaxTextureSize)) {
    XFreeFont(d, x);
    return 0;
  }
  const int E = gfGlyphImageSize(w, h);
  const int perRow = E / w > 0 ? E / w : 1;
  std::vector<unsigned char> image(static_cast<size_t>(E) * E, 0);
  std::vector<GlyphBox> boxes;
  XGCValues values;
  values.foreground = BlackPixel(d, window->screen);
  values.background = WhitePixel(d, window->screen);
  values.font = x->fid;
  // Off screen the drawable is a GLX pixmap, no X drawable: the root
  // window gives the screen.
  Pixmap one = XCreatePixmap(d, RootWindow(d, window->screen), 1, 1, 1);
  GC gc = XCreateGC(d, one, GCForeground | GCBackground | GCFont, &values);
  const bool oneRow = x->min_byte1 == x->max_byte1;
  for (int c = 0; c < 256; c++) {
    const bool inRange = c >= static_cast<int>(x->min_char_or_byte2) && c <= static_cast<int>(x->max_char_or_byte2) &&
                         (oneRow || x->min_byte1 == 0);
    if (!inRange) {
      f->width[c] = x->max_bounds.width;
      f->charAscent[c] = f->charDescent[c] = 0;
      continue;
    }
    const XCharStruct& m = x->per_char ? x->per_char[c - x->min_char_or_byte2] : x->min_bounds;
    f->width[c] = m.width;
    const XCharStruct& v = x->per_char ? m : x->max_bounds;
    f->charAscent[c] = v.ascent;
    f->charDescent[c] = v.descent;
    const int gw = m.rbearing - m.lbearing, gh = m.ascent + m.descent;
    if (gw > 0 && gh > 0) boxes.push_back({c, gw, gh, -m.lbearing, m.ascent});
  }
  // Sixteen characters a band: a band's pixmap stays small for any size
  // of font a page may ask for.
  std::vector<std::vector<unsigned char>> glyphs;
  for (size_t first = 0; first < boxes.size(); first += 16) {
    const int n = int(std::min<size_t>(16, boxes.size() - first));
    fillBand(d, one, gc, &boxes[first], n, glyphs);
    for (int i = 0; i < n; i++) {
      const GlyphBox& b = boxes[first + size_t(i)];
      const std::vector<unsigned char>& glyph = glyphs[size_t(i)];
      const int c = b.c, gw = b.width, gh = b.height;
      const int cellRow = c / perRow, cellColumn = c % perRow;
      for (int k = 0; k < h; k++) {
        const int row = f->descent + b.y - 1 - k;
        if (row < 0 || row >= gh) continue;
        const int y = cellRow * h + k + 1;
        if (y >= E) continue;
        for (int l = 0; l < gw; l++) {
          const int xx = cellColumn * w + 1 + l;
          if (xx < E) image[static_cast<size_t>(y) * E + xx] = glyph[static_cast<size_t>(row) * gw + l];
        }
      }
    }
  }
  XFreeGC(d, gc);
  XFreePixmap(d, one);
  vkTextureFont(f, image.data(), E, w, h, perRow);
  glXWaitGL();
  glXWaitX();
  if (lastXerr == kGlxFontError) explainFontError(x, used, requested, f);
  XFreeFont(d, x);
  return secondaryFont(f, f->slot) ? 1 : 0;
}
