// Choosing the X font for a label font: the score of a listed font name
// against the wanted weight, slant and pixel size, the best of a list, and
// the size check of the glyph image.
#ifndef VKB_GRAPHICS_RENDER_RASTERFONTS_H
#define VKB_GRAPHICS_RENDER_RASTERFONTS_H

#include <string>

// Score of an X font name (dash-separated fields, field 1 the foundry):
// lower is better; a scalable name (pixel size "0") costs nothing for size.
int rasterFontScore(const char* name, int size, bool bold, bool italic);
// Index of the lowest score among names (the earlier on equal scores), -1
// for none; *chosen gets that name, its pixel size set to size when the
// font is scalable.
int chooseRasterFont(const char* const* names, int n, int size, bool bold, bool italic, std::string* chosen);
// Whether a glyph image of side gfGlyphImageSize(w, h) can be a texture
// of at most maxTexture pixels a side (maxTexture <= 0: not yet known).
bool glyphImageFits(int w, int h, int maxTexture);

#endif
