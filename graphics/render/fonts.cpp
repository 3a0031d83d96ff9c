// Label fonts: their character lists, built now or on demand, scaled for
// image capture, and texture fonts.
#include "graphics/render/fonts.h"

#include <GL/gl.h>

#include "engine/objects/model/dsbits.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/vkshell.h"

namespace {

// Sizes saved by a scale-up: atom, variable, residue and site fonts, then
// the graphics-object font.
float savedSizes[5];
// The position in this array is also the index into savedSizes, so the order must stay the same
// between a scale-up and its restore.
const int kScaled[4] = {GF_ATOM_FONT, GF_VAR_FONT, GF_RESIDUE_FONT, GF_SITE_FONT};

const float kGlyphUnit = 0.03f;  // scene units per glyph pixel

S_FONT* labelFont(int i) { return &sh->ext->labelFonts[i]; }

bool graphicsStarted() { return sh && sh->graphicsActive; }

}  // namespace

int makeRasterFont(S_FONT* font, int slot) {
  // The old lists are found through the old slot, and freeing sets the slot to -1, so this comes
  // before the new slot is stored.
  freeRasterFont(font);
  font->slot = static_cast<short>(slot);
  font->valid = 0;
  // The font stays invalid with its slot recorded, which is what demandValidGlli needs to build it
  // later.
  if (!graphicsStarted()) return 1;  // built when first used
  if (!glMakeRasterFont(font)) return 0;
  font->valid = 1;
  return 1;
}

int demandValidGlli(S_FONT* font) {
  if (font->valid) return 1;
  if (!graphicsStarted() || font->slot < 0) return 0;
  if (glMakeRasterFont(font)) font->valid = 1;
  return font->valid != 0;
}

void freeRasterFont(S_FONT* font) {
  if (font->valid) {
    // Lists are numbered by slot and character: slot 2 with first character 32 starts at 10110 +
    // 512 + 32 = 10654.
    const unsigned first = gfFontList(font->slot, font->first);
    if (font->last >= font->first && glIsList(first)) glDeleteLists(first, font->last - font->first + 1);
    if (font->texture && glIsTexture(font->texture)) glDeleteTextures(1, &font->texture);
    font->texture = 0;
  }
  font->slot = -1;
  font->valid = 0;
}

int scaleFonts(double factor) {
  // Indexed by label font, not by k; fonts 3 and 4 have slots 4 and 3.
  static const short slots[GF_LABEL_FONTS] = {0, 1, 2, 4, 3, 5, 6, 21};
  // Only one set of sizes is kept: a second scale-up before the restore would save sizes that are
  // already scaled.
  if (factor > 0) {
    for (int k = 0; k < 4; k++) {
      S_FONT* f = labelFont(kScaled[k]);
      savedSizes[k] = f->size;
      f->size = static_cast<float>(f->size * factor);
      if (!makeRasterFont(f, slots[kScaled[k]])) return 0;
    }
    savedSizes[4] = labelFont(GF_GROB_FONT)->size;
    labelFont(GF_GROB_FONT)->size = static_cast<float>(savedSizes[4] * factor);
  } else {
    for (int k = 0; k < 4; k++) {
      S_FONT* f = labelFont(kScaled[k]);
      f->size = savedSizes[k];
      if (!makeRasterFont(f, slots[kScaled[k]])) return 0;
    }
    labelFont(GF_GROB_FONT)->size = savedSizes[4];
  }
  if (!makeRasterFont(labelFont(GF_GROB_FONT), 3)) return 0;
  // The lists that may draw text follow the new sizes.
  compileLists(GF_TEXT_LISTS, 0);
  return 1;
}

void vkTextureFont(S_FONT* font, const unsigned char* image, int size, int cellWidth, int cellHeight,
                   int perRow) {
  glGenTextures(1, &font->texture);
  glBindTexture(GL_TEXTURE_2D, font->texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  // The image rows are packed bytes without padding. The previous alignment is put back after the
  // upload because it is global GL state.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, size, size, 0, GL_ALPHA, GL_UNSIGNED_BYTE, image);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  glBindTexture(GL_TEXTURE_2D, 0);
  font->textureSize = size;
  // At least 1, since the character loop divides by it.
  font->perRow = static_cast<short>(perRow > 0 ? perRow : 1);
  font->cellWidth = static_cast<float>(cellWidth) / size;
  font->cellHeight = static_cast<float>(cellHeight) / size;
  const float cw = font->cellWidth, ch = font->cellHeight;
  // The baseline lies at y = 0: with descent 3 and cell height 16 the quad runs from -0.09 to
  // 0.39.
  const float below = -font->descent * kGlyphUnit;
  const float above = (cellHeight - font->descent) * kGlyphUnit;
  const float wide = cellWidth * kGlyphUnit;
  for (int i = 0; i < 256; i++) {
    glNewList(gfFontList(font->slot, i), GL_COMPILE);
    // Moves down one line but leaves x where the text ended.
    if (i == 10) {  // line feed
      glTranslatef(0, -(font->ascent + font->descent) * kGlyphUnit, 0);
    } else if (i == 11) {
      glTranslatef(0, font->ascent * kGlyphUnit * 0.5f, 0);
    } else {
      // With 16 glyphs to a row, character 65 is in column 1 of row 4.
      const float u = (i % font->perRow) * cw, v = (i / font->perRow) * ch;
      glBindTexture(GL_TEXTURE_2D, font->texture);
      glBegin(GL_QUADS);
      glTexCoord2f(u, v);
      glVertex3f(0, below, 0);
      glTexCoord2f(u, v + ch);
      glVertex3f(0, above, 0);
      glTexCoord2f(u + cw, v + ch);
      glVertex3f(wide, above, 0);
      glTexCoord2f(u + cw, v);
      glVertex3f(wide, below, 0);
      glEnd();
      // Moves the matrix on by the glyph's own width, not the cell's, so the next list called
      // draws right after it.
      glTranslatef(font->width[i] * kGlyphUnit, 0, 0);
    }
    glEndList();
  }
}
