// Graphic strings: the shell's table, their display lists and the text
// drawer every label goes through. Texts may carry two marks: a newline
// starts a line below the anchor, backslash and capital A switch between
// the main and the alternate font. Character codes are unsigned bytes, so
// every per-character table is indexed 0 to 255.
#include "graphics/display/strings.h"

#include <GL/gl.h>

#include <cfloat>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/io/kivimage.h"
#include "engine/forcefield/energy/colortable.h"
#include "engine/objects/grob/stla.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "graphics/display/fontreg.h"
#include "graphics/render/colorbar.h"
#include "graphics/render/fonts.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/lights.h"
#include "graphics/render/redraw.h"
#include "graphics/render/textures.h"  // gl_loadImageAsTexture2D

// Keeps a table of texts in the shell's window data and compiles each entry into a display list
// whose number follows from its table position, so any shift of entries means recompiling. An
// entry is added first and its list built by the caller; before the graphics starts nothing is
// compiled, and stla_graphics_started catches up. All drawing ends in printStringEx, which places
// an anchor and walks the characters, while the measuring functions walk the same markup without
// GL. The constant below is a sentinel compared for exact equality, so it must be passed on
// unchanged.
const float GF_WINDOW_Z = FLT_MAX;

// The PostScript output reads the pass-through tokens (glsetup.cpp).
extern int vxPostScript;

namespace strings {

// Null when there is no shell, so callers test this one pointer instead of both.
GF_WINDOW_DATA_EXT* ext() { return sh ? sh->ext : nullptr; }

bool graphicsOn() { return sh && sh->graphicsActive; }

// Limits instead of wrapping: 40000 becomes 32767, where a plain cast could turn negative.
short clampShort(long v) { return static_cast<short>(v > SHRT_MAX ? SHRT_MAX : v < SHRT_MIN ? SHRT_MIN : v); }


// Reading p[1] stays inside the text because it happens only when p[0] is a backslash, so p[1] is
// at worst the terminator.
bool isSwitch(const unsigned char* p) { return p[0] == '\\' && p[1] == 'A'; }

// Moves to the anchor of a new line: a window position or a scene point
// with the text turned to face the viewer.
void anchor(unsigned long long flags, float x, float y, float z, float dx, float dy, float dz) {
  // A window position ignores dx, dy and dz. With matrices that leave clip coordinates unchanged,
  // -0.9999 lies just inside the near plane at -1, so the text comes out in front of the scene.
  if (z == GF_WINDOW_Z) {
    glTranslatef(x, y, -0.9999f);
  } else {
    glTranslatef(x, y, z);
    glCallList(6);
    glTranslatef(dx, dy, dz);
    glCallList(7);
  }
  if (flags & GF_TEXT_FLAT) glCallList(8);
}

// For the PostScript page: the label's marker, then a one-pixel bitmap
// with no bit set at the anchor, which gives the feedback buffer a bitmap
// token with the text's window position, depth and colour and draws
// nothing (an empty bitmap compiled into a list gives no token).
void psMark(int token) {
  static const GLubyte none[4] = {0, 0, 0, 0};
  glPassThrough(static_cast<float>(token));
  glRasterPos3f(0, 0, 0);
  glBitmap(1, 1, 0, 0, 0, 0, none);
}

// token: a graphic string's marker, put before each of its later lines.
void drawPass(const unsigned char* text, int mainList, int altList, unsigned long long flags, float x, float y,
              float z, float dx, float dy, float dz, int token) {
  // The caller must have pushed a matrix and set the anchor: each newline pops that matrix and
  // pushes a fresh one, leaving the stack as deep as it was. The chosen font carries over from one
  // line to the next.
  int base = mainList, lines = 0;
  for (const unsigned char* p = text; *p; p++) {
    if (isSwitch(p)) {
      base = base == mainList ? altList : mainList;
      // Steps over the backslash; the loop's own increment then steps over the A.
      p++;
      continue;
    }
    if (*p == '\n') {
      lines++;
      glPopMatrix();
      glPushMatrix();
      anchor(flags, x, y, z, dx, dy, dz);
      // Since the matrix is back at the first line's anchor, line n must repeat the newline list n
      // times: in "a\nb\nc", b is moved once and c twice. The main font's list is used even inside
      // alternate text, so line spacing stays even.
      for (int k = 0; k < lines; k++) glCallList(gfFontList(mainList, '\n'));
      if (token == 18) psMark(token);
      continue;
    }
    glCallList(gfFontList(base, *p));
  }
}

}  // namespace strings

using namespace strings;

// ---- the table

S_STLA* stla_get(int index) {
  GF_WINDOW_DATA_EXT* g = ext();
  return g && index >= 0 && index < GF_MAX_STRINGS && index < g->nGraphicStrings ? &g->strings[index] : nullptr;
}

int stla_nof() { return ext() ? ext()->nGraphicStrings : 0; }

S_STLA* stla_add(const char* text, int family, int color, unsigned style, float size, float x, float y) {
  GF_WINDOW_DATA_EXT* g = ext();
  if (!g) return nullptr;
  if (g->nGraphicStrings >= GF_MAX_STRINGS) {
    wrer("[613] too many graphic strings");
    return nullptr;
  }
  S_STLA* l = &g->strings[g->nGraphicStrings];
  // The slot just past the count may still hold data, which is released before memset wipes the
  // pointers to it.
  stla_free_data(l, 0);
  memset(l, 0, sizeof *l);
  if (text && !(l->text = msncpy(text, -1))) return nullptr;
  l->family = family;
  l->size = size;
  l->style = style;
  // -1 stands for no font until stla_make_fonts fills in the slots.
  l->font = l->altFont = -1;
  if (!stla_make_fonts(l)) {
    stla_free_data(l, 0);
    memset(l, 0, sizeof *l);
    return nullptr;
  }
  l->kr = color >= 0 ? color : stla_font_color();
  l->x = x;
  l->y = y;
  l->z = -0.99f;
  l->dsw[0] |= 1;
  // Word 0 was set above, so only planes 1 to 7 need a bit of their own.
  if (g->gfPlane > 0 && g->gfPlane < 8) l->dsw[static_cast<int>(g->gfPlane)] |= 1;
  // Raised last, so a string whose text or fonts failed never becomes part of the table.
  g->nGraphicStrings++;
  return l;
}

bool stla_delete(int index) {
  GF_WINDOW_DATA_EXT* g = ext();
  if (!g) return false;
  if (index == GF_BAR_STRING) {
    g->barOn = 0;
    compileBar();
    vkRedraw(0);
    return true;
  }
  if (g->nGraphicStrings <= 0) return false;
  if (index >= 0 && index < g->nGraphicStrings) {
    S_STLA* l = &g->strings[index];
    // Strings in the built-in string fonts are the system's own.
    if (l->font < GF_FIRST_USER_FONT || l->font > GF_LAST_FONT) return false;
    stla_free_fonts(l);
    stla_free_data(l, 0);
    const int n = g->nGraphicStrings;
    // Closes the gap: deleting index 2 of 5 moves the two entries behind it down by one.
    memmove(&g->strings[index], &g->strings[index + 1], sizeof(S_STLA) * static_cast<size_t>(n - 1 - index));
    // The old last entry is now a duplicate whose pointers belong to the copy below it. Without
    // the wipe, the next stla_add would free them through this slot while the moved string still
    // uses them.
    memset(&g->strings[n - 1], 0, sizeof(S_STLA));
    g->nGraphicStrings = n - 1;
    if (graphicsOn()) {
      // Lists are numbered by position, so each moved string is compiled again under its new
      // number. For index 2 of 5 that is entries 2 and 3, and list 81286, the former fifth, is
      // deleted.
      for (int k = index; k < g->nGraphicStrings; k++) mkStringList(k);
      const unsigned last = GF_STRING_LISTS + static_cast<unsigned>(g->nGraphicStrings);
      if (glIsList(last)) glDeleteLists(last, 1);
    }
    return true;
  }
  if (index == GF_CURSOR_STRING && g->cursorOn) {
    g->cursorOn = 0;
    g->cursorResidue = nullptr;
    return true;
  }
  // Indices count from 0 here but from 1 in the message.
  wrer("[1188] string index %d out of range [1:%d]", index + 1, g->nGraphicStrings);
  return false;
}

// ---- measuring

int textWidth(const char* text, const S_FONT* main, const S_FONT* alt) {
  if (!text || !main) return 0;
  const S_FONT* f = main;
  int widest = 0, line = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
    if (isSwitch(p)) {
      // Without an alternate font the mark is still skipped, adding no width, and measuring goes
      // on in the main font.
      if (alt) f = f == main ? alt : main;
      p++;
      continue;
    }
    if (*p == '\n') {
      if (line > widest) widest = line;
      line = 0;
      continue;
    }
    line += f->width[*p];
  }
  // The last line has no newline to close it, so it is compared here. With lines of 15 and 21
  // pixels the result is 21.
  return line > widest ? line : widest;
}

int textHeight(const char* text, const S_FONT* main, const S_FONT* alt) {
  if (!text || !main) return 0;
  const S_FONT* f = main;
  int total = 0, up = 0, down = 0;
  // The loop has no end condition because the terminator must also pass through the body, to add
  // the last line before the break.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text);; p++) {
    if (*p && isSwitch(p)) {
      if (alt) f = f == main ? alt : main;
      p++;
      continue;
    }
    if (!*p || *p == '\n') {
      // Lines of ascent 10 and descent 3, then 8 and 0, give 21. An empty line adds nothing.
      total += up + down;
      up = down = 0;
      if (!*p) break;
      continue;
    }
    if (f->charAscent[*p] > up) up = f->charAscent[*p];
    if (f->charDescent[*p] > down) down = f->charDescent[*p];
  }
  return total;
}

void gl_TextSize(const char* text, const S_FONT* font, int* width, int* height) {
  int lines = 1;
  // A null text counts as one empty line: width 0, height one font size.
  for (const char* p = text ? text : ""; *p; p++)
    if (*p == '\n') lines++;
  if (width) *width = textWidth(text, font, nullptr);
  if (height) *height = font ? static_cast<int>(font->size * lines) : 0;
}

// ---- drawing

void printStringEx(const char* text, int mainList, int altList, const float* color, int token,
                   unsigned long long flags, float x, float y, float z, float dx, float dy, float dz) {
  if (!text) return;
  if (mainList < 0) mainList = 0;
  if (altList < 0) altList = 0;
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  glPushMatrix();
  anchor(flags, x, y, z, dx, dy, dz);
  // Under vxPostScript a labelled text is its marker and bitmap, its glyph
  // quads and an end marker 0, so the page writes it as text.
  if (!vxPostScript) token = 0;
  glPushAttrib(GL_ENABLE_BIT);
  if (vxIntelGraphics) glDisable(GL_FOG);
  if (flags & GF_TEXT_FILLED) {
    float background[4];
    gfBackgroundColor(background);
    glColor3fv(background);
    // This pass runs before texturing is enabled below, to paint whole cells, and its token of 0
    // keeps markers out. The matrix is then rebuilt because the pass has moved it along the text.
    drawPass(t, mainList, altList, flags, x, y, z, dx, dy, dz, 0);
    glPopMatrix();
    glPushMatrix();
    anchor(flags, x, y, z, dx, dy, dz);
    // The glyphs lie at the same depth as the cells just painted, and a strict less-than test
    // would reject them.
    glDepthFunc(GL_LEQUAL);
  }
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_ALPHA_TEST);
  // Fully transparent texels are dropped, so they leave no depth values that could hide what is
  // drawn later.
  glAlphaFunc(GL_GREATER, 0);
  if (color) glColor3fv(color);
  if (token) psMark(token);
  drawPass(t, mainList, altList, flags, x, y, z, dx, dy, dz, token);
  if (token) glPassThrough(0);
  glPopAttrib();
  glPopMatrix();
}

void printString(const char* text, int mainList, int altList, const float* color, int token,
                 unsigned long long flags, float x, float y, float z) {
  printStringEx(text, mainList, altList, color, token, flags, x, y, z, 0, 0, 0);
}

// Must be paired with gl_unset2DLabelPaintingCamera, which pops the attribute entry and the two
// matrices pushed here.
void gl_set2DLabelPaintingCamera(float scale) {
  double P[16];
  glGetDoublev(GL_PROJECTION_MATRIX, P);
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_FOG);
  const double m10 = P[10] != 0 ? P[10] : 1;
  // The model view moves by shift and the projection by its opposite, so the two cancel in the
  // final position and only eye-space depth changes. With fogStart 0.3 the numerator is 1.4. A
  // zero P[10] was replaced by 1 to avoid dividing by zero.
  const double shift = (2 - 2 * std::abs(settingReal("fogStart", 0.3))) / m10;
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glTranslated(0, 0, shift);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glTranslated(0, 0, -shift);
  updateFlatScreenList(scale);
}

void gl_unset2DLabelPaintingCamera() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

void gl_printStringAligned(const char* text, const float* color, const S_FONT* main, const S_FONT* alt,
                           int align, int margin, float scale) {
  if (!text || !main) return;
  gl_set2DLabelPaintingCamera(scale);
  const int W = wwWidth() > 0 ? wwWidth() : 1, H = wwHeight() > 0 ? wwHeight() : 1;
  const int w = textWidth(text, main, alt), h = textHeight(text, main, alt);
  int x = 0, y = 0;
  // The first matching flag wins, so left beats right and right beats centred; with none set the
  // text starts at pixel 0.
  if (align & 1) x = margin;
  else if (align & 2) x = W - w - margin;
  else if (align & 0x20) x = (W - w) / 2;
  if (align & 8) y = H - h - margin;
  else if (align & 0x10) y = margin;
  else if (align & 4) y = (H - h) / 2;
  // Pixels counted from the lower left become -1 to 1. In a window 800 wide, a text of 200 aligned
  // right with margin 10 starts at pixel 590, which gives 0.475.
  printString(text, main->slot, alt ? alt->slot : -1, color, 0, GF_TEXT_FLAT, 2.0f * x / W - 1,
              2.0f * y / H - 1, GF_WINDOW_Z);
  gl_unset2DLabelPaintingCamera();
}

void gl_printStringCenter(const char* text, const float* color, const S_FONT* font, float scale) {
  // 0x24 joins 0x20 and 4, centring both ways.
  gl_printStringAligned(text, color, font, nullptr, 0x24, 0, scale);
}

// ---- string lists

int mkStringList(int index) {
  GF_WINDOW_DATA_EXT* g = ext();
  if (!g || index < 0 || index > GF_CURSOR_STRING) return 0;
  if (!graphicsOn()) return 1;  // built when the graphics starts
  S_STLA* l = &g->strings[index];
  S_FONT* main = stla_get_font(l->font);
  if (!main) {
    wrer("[4059] the main font for string label %d is not specified.\n", index + 1);
    return 0;
  }
  S_FONT* alt = stla_get_font(l->altFont);
  if (!alt) alt = &g->labelFonts[GF_ATOM_FONT];
  demandValidGlli(main);
  demandValidGlli(alt);
  // The texture is made before glNewList because loading commands would otherwise be recorded into
  // the list. On failure the name goes back to 0, so the text is drawn without its picture and the
  // next rebuild tries again.
  if (l->picture && !l->pictureTexture) {
    glGenTextures(1, &l->pictureTexture);
    if (!gl_loadImageAsTexture2D(*l->picture, l->pictureTexture, false, nullptr, true)) {
      glDeleteTextures(1, &l->pictureTexture);
      l->pictureTexture = 0;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  const unsigned list = GF_STRING_LISTS + static_cast<unsigned>(index);
  if (glIsList(list)) glDeleteLists(list, 1);
  glNewList(list, GL_COMPILE);
  // No colour is compiled in, so whoever calls the list sets the current colour first. The depth
  // is the window sentinel, not the entry's z.
  printString(l->text, main->slot, alt->slot, nullptr, 18, GF_TEXT_FLAT, l->x, l->y, GF_WINDOW_Z);
  if (l->pictureTexture) {
    const KivImage& p = *l->picture;
    double s = p.doubleFields.size() > 3 ? p.doubleFields[3] : 1;
    if (s == 0) s = 1;
    const int w = p.intFields.size() > 1 ? p.intFields[0] : 0, h = p.intFields.size() > 1 ? p.intFields[1] : 0;
    if (w > 0 && h > 0) {
      // The longer side, scaled and divided by 16, becomes the height, and the width follows from
      // the aspect ratio: 320 by 160 at scale 1 gives H 20 and W 40.
      const float H = static_cast<float>((w > h ? w : h) * s / 16), W = H * w / h;
      glPushAttrib(GL_ENABLE_BIT);
      glEnable(GL_TEXTURE_2D);
      glDisable(GL_BLEND);
      glPushMatrix();
      glTranslatef(l->x, l->y, -0.9999f);
      glCallList(8);
      glBindTexture(GL_TEXTURE_2D, l->pictureTexture);
      glColor3f(1, 1, 1);
      glBegin(GL_QUADS);
      glTexCoord2f(1, 1);
      glVertex2f(W, 0);
      glTexCoord2f(0, 1);
      glVertex2f(0, 0);
      glTexCoord2f(0, 0);
      // The picture hangs below the anchor, from 0 down to -H.
      glVertex2f(0, -H);
      glTexCoord2f(1, 0);
      glVertex2f(W, -H);
      glEnd();
      glPopMatrix();
      glPopAttrib();
    }
  }
  glEndList();
  const int width = textWidth(l->text, main, alt);
  // Only ever raised here, so a narrower measurement keeps the earlier width.
  if (width > l->width) l->width = clampShort(width);
  l->ascent = clampShort(static_cast<long>(main->ascent) + 1);
  l->descent = clampShort(static_cast<long>(main->descent) + 1);
  return 1;
}

void stla_graphics_started() {
  // Fonts come first, since mkStringList fails for a string whose main font is missing.
  stla_make_all_fonts();
  for (int k = 0; k < stla_nof(); k++) mkStringList(k);
}

void vkDragLabel(int index, int x, int y, int* lastX, int* lastY, int height, int width) {
  GF_WINDOW_DATA_EXT* g = ext();
  if (!g || !lastX || !lastY || (x == *lastX && y == *lastY)) return;
  if (LeftWindowWidth > 0 && LeftWindowHeight > 0) width = LeftWindowWidth, height = LeftWindowHeight;
  if (width <= 0 || height <= 0) return;
  // The window spans 2 units each way, and mouse y grows downward, hence the swapped difference.
  // In an 800 by 600 window, 40 pixels right and 30 up add 0.1 to both x and y.
  const float dx = 2.0f * (x - *lastX) / width, dy = 2.0f * (*lastY - y) / height;
  *lastX = x;
  *lastY = y;
  if (index == GF_BAR_STRING) {
    g->colorBarPos[0] += dx;
    g->colorBarPos[1] += dy;
    if (g->barOn) compileBar();
  } else if (S_STLA* l = stla_get(index)) {
    l->x += dx;
    l->y += dy;
    if (mkStringList(index) && graphicsOn()) {
      float rgb[3];
      // The list carries no colour of its own, so the string's palette colour is set before the
      // call.
      paletteColor(l->kr, rgb);
      glColor3fv(rgb);
      glCallList(GF_STRING_LISTS + static_cast<unsigned>(index));
    }
  }
  vkRedraw(0);
}
