// The bitmap font of pictures drawn without the display: per font size 6
// to 9, the glyphs of the codes 32 to 127, 11 rows of 7 columns each.
#ifndef VKB_ENGINE_PROJECTFILE_SCREENFONT_H
#define VKB_ENGINE_PROJECTFILE_SCREENFONT_H

enum { GLYPH_ROWS = 11, GLYPH_COLUMNS = 7, GLYPH_FIRST = 32, GLYPH_COUNT = 96 };

// The 11 rows (top first, bit i for column i) of code's glyph at size
// (below 6 counts as 6, above 9 as 9); null for a code outside 32 .. 127.
const unsigned char* screen_bits(int size, int code);

#endif
