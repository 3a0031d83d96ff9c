// Graphic strings and text drawing: the shell's table of free texts placed
// in window coordinates (adding, deleting, dragging, the display list of
// each), measuring texts with the font-switch markup, and drawing them with
// the fonts' character lists.
#ifndef VKB_GRAPHICS_DISPLAY_STRINGS_H
#define VKB_GRAPHICS_DISPLAY_STRINGS_H

struct S_STLA;
struct S_FONT;

enum {
  GF_MAX_STRINGS = 64,      // graphic strings of a shell
  GF_CURSOR_STRING = 64,    // table entry of the alignment-cursor string
  GF_BAR_STRING = 65,       // table entry holding the colour-bar anchor
  GF_STRING_LISTS = 81282   // display list of table entry k: 81282 + k
};

// Graphic string index (from 0), null unless below both 64 and the count.
S_STLA* stla_get(int index);
// The number of graphic strings (what `display string N` checks against).
int stla_nof();
// Appends a graphic string (colour < 0: GRAPHICS.fontColor) with its fonts
// at (x, y, -0.99), shown in word 0 and the current plane; null after
// "[613] too many graphic strings" or when its fonts cannot be made. The
// caller builds its list.
S_STLA* stla_add(const char* text, int family, int color, unsigned style, float size, float x, float y);
// Deletes graphic string index (0-based), 64 the alignment cursor, 65 the
// colour bar; true when something was deleted (see labels for the rules).
bool stla_delete(int index);

// Width of the widest line in pixels; 0 for a null text or font.
int textWidth(const char* text, const S_FONT* main, const S_FONT* alt);
// The sum over lines of the line's largest character ascent and descent.
int textHeight(const char* text, const S_FONT* main, const S_FONT* alt);
// Widest line and size times the number of lines.
void gl_TextSize(const char* text, const S_FONT* font, int* width, int* height);

// Flags of printStringEx.
const unsigned long long GF_TEXT_FLAT = 1ULL << 32;   // calls the flat-screen scale list 8
const unsigned long long GF_TEXT_FILLED = 0x1000;     // glyph cells filled in the background colour first
// z of a window position: the anchor is (x, y) in window coordinates.
extern const float GF_WINDOW_Z;

// Draws text with the character lists of list fonts mainList and altList
// (-1: list font 0); color (three floats) or null to keep the current one;
// token passed through for the PostScript output when non-zero.
void printStringEx(const char* text, int mainList, int altList, const float* color, int token,
                   unsigned long long flags, float x, float y, float z, float dx, float dy, float dz);
void printString(const char* text, int mainList, int altList, const float* color, int token,
                 unsigned long long flags, float x, float y, float z);
// Text in window pixels: alignment flags 1 left, 2 right, 0x20 centred;
// 8 top, 0x10 bottom, 4 middle; margin in pixels.
void gl_printStringAligned(const char* text, const float* color, const S_FONT* main, const S_FONT* alt,
                           int align, int margin, float scale);
void gl_printStringCenter(const char* text, const float* color, const S_FONT* font, float scale);
void gl_set2DLabelPaintingCamera(float scale);
void gl_unset2DLabelPaintingCamera();

// (Re)compiles the display list of table entry index (0 to 64); 0 after
// "[4059] ..." when its main font is missing. Nothing is compiled before
// the graphics starts.
int mkStringList(int index);
// Builds the registry fonts and every string list: the graphics started.
void stla_graphics_started();
// Moves graphic string index (65: the colour bar) by a mouse drag from
// (*lastX, *lastY) to (x, y) in a window of width x height pixels.
void vkDragLabel(int index, int x, int y, int* lastX, int* lastY, int height, int width);

#endif
