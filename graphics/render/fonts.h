// Label fonts as display lists: built now or on demand (before the GL
// set-up has run only the slot is recorded), freed, rebuilt at a scale for
// image capture, and texture fonts made from a glyph image.
#ifndef VKB_GRAPHICS_RENDER_FONTS_H
#define VKB_GRAPHICS_RENDER_FONTS_H

#include "engine/objects/model/dsbits.h"

struct S_FONT;

enum { GF_FONT_LISTS = 10110 };

// The representation passes that may draw text, compiled again when the
// fonts are scaled. Wires, sticks, balls and ribbons draw none: rebuilt
// they would be the same, and a large scene's capture would pay two full
// compilations for them.
enum { GF_TEXT_LISTS = DS_ALL & ~(DS_WIRE | DS_STICK | DS_BALL | DS_RIBBON) };

// The display list of character ch of a font in slot.
inline unsigned gfFontList(int slot, int ch) { return GF_FONT_LISTS + 256u * slot + ch; }

// Frees the font's lists, sets the slot and, when the graphics has been
// started, builds the lists now. 1, or 0 when building failed.
int makeRasterFont(S_FONT* font, int slot);
// Builds the lists now unless they are valid; 1 when they are afterwards.
int demandValidGlli(S_FONT* font);
// Deletes the lists and the texture of a valid font; slot -1, invalid.
void freeRasterFont(S_FONT* font);
// factor > 0: the atom, variable, residue and site fonts (then the
// graphics-object font) take factor times their size; otherwise the saved
// sizes come back; the passes of GF_TEXT_LISTS are compiled again. 1, or 0
// at the first font that cannot be rebuilt.
int scaleFonts(double factor);
// The font's texture from a square alpha image of size x size bytes and
// its 256 character lists (glyph cells of cellWidth x cellHeight pixels,
// perRow to a row, character 0 at the bottom left).
void vkTextureFont(S_FONT* font, const unsigned char* image, int size, int cellWidth,
                   int cellHeight, int perRow);

// The window layer's part: loads the X font that matches the record's
// family, size and style, fills its metrics and makes the texture font.
int glMakeRasterFont(S_FONT* font);
// The side of the square glyph image for cells of w x h pixels: the
// smallest power of two not below 17 sqrt(w h).
int gfGlyphImageSize(int w, int h);

#endif
