// Fonts by number and the shared registry of user fonts. A registry font
// lives while graphic strings hold references to it; requests of the same
// family and style within 2 points share one. Sizes and families come from
// pages and project files: they are checked before the X server or the GL
// is asked for anything.
#include "graphics/display/fontreg.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/objects/grob/stla.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/display/labelcmd.h"
#include "graphics/display/strings.h"
#include "graphics/render/fonts.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/rasterfonts.h"

namespace fontreg {

// Null while there is no current shell. Every registry call and stla_get_font go through this, so
// they must cope with a null record.
GF_WINDOW_DATA_EXT* ext() { return sh ? sh->ext : nullptr; }

// A whole-number size as the registry keeps it, or 0 when the value is
// not a usable number.
float wholeSize(double size) {
  // The negated test also catches NaN, for which both comparisons are false. 12.9 becomes 12 and
  // -12.9 becomes -12; the 0 for unusable values is later refused by fontSizeFits.
  if (!(size > -1e6 && size < 1e6)) return 0;
  return static_cast<float>(std::trunc(size));
}

}  // namespace fontreg

using fontreg::ext;

bool fontSizeFits(double size) {
  // The upper bound comes first because converting a float beyond the int range is undefined. NaN
  // fails here too. A size of 12.7 gives a side of 12 + 2 = 14.
  if (!(size >= 1 && size < 1e6)) return false;
  // A glyph cell is about as wide and high as the pixel size, plus the
  // two-pixel margin of the glyph image.
  const int side = static_cast<int>(size) + 2;
  return glyphImageFits(side, side, gfMaxTextureSize > 0 ? gfMaxTextureSize : 16384);
}

// ---- the registry

VekGLFontList VekGLFontList::instance() { return VekGLFontList(ext()); }

// Reads 0 without a graphics record, so the loops below and the range check in font() never touch
// a null g_.
int VekGLFontList::size() const { return g_ ? static_cast<int>(g_->userFonts.size()) : 0; }

S_FONT* VekGLFontList::font(int index) const {
  return index >= 0 && index < size() ? g_->userFonts[static_cast<size_t>(index)] : nullptr;
}

// Returns the first match in index order, not the closest: a request for 12 accepts an entry of 13
// (difference 1) but not one of 14 (difference 2). Style bits above the low three are ignored.
int VekGLFontList::findFont(int family, float size, unsigned style) const {
  for (int i = 0; i < this->size(); i++) {
    const S_FONT* f = font(i);
    if (f && f->family == family && std::fabs(f->size - size) < 2 &&
        (static_cast<unsigned>(f->style) & 7) == (style & 7))
      return i;
  }
  return -1;
}

// The new entry has a reference count of 0, and the caller has to take the first reference with
// incRef. Emptied entries are reused before the list grows, so the limit applies only when no hole
// is left.
bool VekGLFontList::makeNewFont(int* index) {
  if (!g_) return false;
  int free = -1;
  for (int i = 0; i < size() && free < 0; i++)
    if (!g_->userFonts[static_cast<size_t>(i)]) free = i;
  if (free < 0 && size() >= GF_USER_FONTS) {
    wrer("user font limit reached.\n");
    return false;
  }
  // Zeroed memory makes the reference count 0 and the font not yet valid. The record is released
  // with free(), so it must come from the C allocator.
  auto* f = static_cast<S_FONT*>(calloc(1, sizeof(S_FONT)));
  if (!f) {
    wrer("*** NO MORE MEMORY, COMMAND FAILED *** while NEW(%s) in %s:%d", "S_FONT", __FILE__, __LINE__);
    sh->noMemory = 1;
    return false;
  }
  f->slot = -1;
  if (free < 0) {
    g_->userFonts.push_back(f);
    free = size() - 1;
  } else {
    g_->userFonts[static_cast<size_t>(free)] = f;
  }
  *index = free;
  return true;
}

bool VekGLFontList::makeFont(int index) {
  S_FONT* f = font(index);
  if (!f) return true;
  // The list slot and the font number of an entry differ: entry 0 is built under slot 22, but
  // labels refer to it as font 17.
  if (!makeRasterFont(f, index + GF_USER_FONT_SLOT)) {
    wrer("[615] font not found");
    return false;
  }
  return true;
}

// Sharing is tried before building, so the returned font may differ from the requested size by
// less than 2 points. No reference is taken here.
bool VekGLFontList::queryFont(int family, float size, unsigned style, int* index) {
  if (family < FONT_FAMILY_MONO || family > FONT_FAMILY_SYMBOL || !fontSizeFits(size)) {
    wrer("[615] font not found");
    return false;
  }
  int i = findFont(family, size, style);
  if (i >= 0) {
    *index = i;
    return true;
  }
  if (!makeNewFont(&i)) return false;
  S_FONT* f = font(i);
  f->family = family;
  f->size = size;
  f->style = static_cast<int>(style);
  // A failed entry must not stay in the registry, or findFont would hand it to the next request of
  // the same kind.
  if (!makeFont(i)) {
    // Nobody holds the failed font: its entry is free again.
    freeRasterFont(f);
    free(f);
    g_->userFonts[static_cast<size_t>(i)] = nullptr;
    return false;
  }
  *index = i;
  return true;
}

// One font that fails does not stop the others; makeFont reports it and the loop goes on.
void VekGLFontList::makeAllFontLists() {
  if (!sh || !sh->graphicsActive) return;
  for (int i = 0; i < size(); i++)
    if (S_FONT* f = font(i))
      if (!f->valid) makeFont(i);
}

void VekGLFontList::incRef(int index) {
  if (S_FONT* f = font(index)) f->refCount++;
}

void VekGLFontList::decRef(int index) {
  S_FONT* f = font(index);
  // The count drops before the test, so the release that brings it to 0 frees the font.
  if (!f || --f->refCount > 0) return;
  freeRasterFont(f);
  free(f);
  // The entry is emptied, not erased: labels store font numbers derived from the index, and
  // erasing would shift all later ones.
  g_->userFonts[static_cast<size_t>(index)] = nullptr;
}

// Pair each call with unscaleAllFonts: a second scaling in between would save the already scaled
// sizes as the originals.
bool VekGLFontList::scaleAllFonts(double factor) {
  if (!g_) return false;
  g_->savedFontSizes.assign(g_->userFonts.size(), 0.0f);
  for (int i = 0; i < size(); i++) {
    S_FONT* f = font(i);
    if (!f) continue;
    g_->savedFontSizes[static_cast<size_t>(i)] = f->size;
    f->size = static_cast<float>(f->size * factor);
    if (!makeFont(i)) return false;
  }
  return true;
}

bool VekGLFontList::unscaleAllFonts() {
  if (!g_) return false;
  bool ok = true;
  // Without a preceding scaling the saved list is empty, and the entries keep their sizes.
  if (g_->savedFontSizes.size() == g_->userFonts.size()) {
    for (int i = 0; i < size() && ok; i++) {
      S_FONT* f = font(i);
      if (!f) continue;
      f->size = g_->savedFontSizes[static_cast<size_t>(i)];
      ok = makeFont(i);
    }
  }
  g_->savedFontSizes.clear();
  return ok;
}

// Ignores reference counts. Lists are released only while the graphics is running, but the records
// are freed in either case.
void VekGLFontList::clear() {
  if (!g_) return;
  for (S_FONT*& f : g_->userFonts) {
    if (f && sh && sh->graphicsActive) freeRasterFont(f);
    free(f);
    f = nullptr;
  }
  g_->userFonts.clear();
  g_->savedFontSizes.clear();
}

// ---- fonts by number

S_FONT* stla_get_font(int number) {
  GF_WINDOW_DATA_EXT* g = ext();
  if (!g || number < 0 || number > GF_LAST_FONT) return nullptr;
  if (number >= GF_FIRST_USER_FONT) return VekGLFontList::instance().font(number - GF_FIRST_USER_FONT);
  if (number == GF_FIXED_SLOT) return &g->labelFonts[GF_FIXED_FONT];
  if (number == 0) return &g->labelFonts[GF_STRING_FONT];
  if (number == 1) return &g->labelFonts[GF_AUXILIARY_FONT];
  // nStringFonts counts slots 0 and 1 as well, although the array starts at slot 2: with a count
  // of 4, numbers 2 and 3 give stringFonts[0] and [1].
  return number < g->nStringFonts ? &g->stringFonts[number - 2] : nullptr;
}

S_FONT* stla_get_main_font(const S_STLA* l) { return l && l->font ? stla_get_font(l->font) : nullptr; }

S_FONT* stla_get_alt_font(const S_STLA* l) { return l && l->altFont ? stla_get_font(l->altFont) : nullptr; }

bool stla_make_fonts(S_STLA* l) {
  if (!l) return false;
  // Written as a negation so that NaN also gets the default of 20.
  if (!(std::fabs(l->size) >= 1)) l->size = 20;
  if (l->family == FONT_FAMILY_NONE) l->family = FONT_FAMILY_SERIF;
  return stla_make_fonts_nondef(l);
}

// Overwrites the font numbers without releasing the old ones, so a record that already holds
// registry fonts needs stla_free_fonts first.
bool stla_make_fonts_nondef(S_STLA* l) {
  if (!l) return false;
  const float size = fontreg::wholeSize(l->size);
  VekGLFontList list = VekGLFontList::instance();
  int main = -1, symbol = -1;
  if (!list.queryFont(l->family, size, l->style, &main)) return false;
  list.incRef(main);
  // If the main family is itself symbol, both queries find the same entry, which then holds two
  // references; stla_free_fonts gives back both.
  if (list.queryFont(FONT_FAMILY_SYMBOL, size, l->style, &symbol)) list.incRef(symbol);
  else symbol = -1;
  l->font = main + GF_FIRST_USER_FONT;
  l->altFont = symbol >= 0 ? symbol + GF_FIRST_USER_FONT : -1;
  return true;
}

// Needed when another record takes over the same font numbers, since stla_free_fonts drops
// references for each record separately.
void stla_incref_fonts(S_STLA* l) {
  if (!l) return;
  VekGLFontList list = VekGLFontList::instance();
  if (l->font >= GF_FIRST_USER_FONT) list.incRef(l->font - GF_FIRST_USER_FONT);
  if (l->altFont >= GF_FIRST_USER_FONT) list.incRef(l->altFont - GF_FIRST_USER_FONT);
}

void stla_free_fonts(S_STLA* l) {
  if (!l) return;
  VekGLFontList list = VekGLFontList::instance();
  if (l->font >= GF_FIRST_USER_FONT) list.decRef(l->font - GF_FIRST_USER_FONT);
  if (l->altFont >= GF_FIRST_USER_FONT) list.decRef(l->altFont - GF_FIRST_USER_FONT);
  // With both at -1, a second call releases nothing.
  l->font = l->altFont = -1;
}

int stla_text_width(const S_STLA* l) {
  return l ? textWidth(l->text, stla_get_main_font(l), stla_get_alt_font(l)) : 0;
}

int stla_text_height(const S_STLA* l) {
  return l ? textHeight(l->text, stla_get_main_font(l), stla_get_alt_font(l)) : 0;
}

void stla_make_all_fonts() { VekGLFontList::instance().makeAllFontLists(); }

bool stla_scale_all_fonts(double factor) {
  VekGLFontList list = VekGLFontList::instance();
  // Zero, negative and NaN factors all lead to the restore.
  return factor > 0 ? list.scaleAllFonts(factor) : list.unscaleAllFonts();
}

int font_parse_family(const char* word) {
  if (!word) return FONT_FAMILY_NONE;
  // Compares only the length of the known word: "monospace" counts as mono, "mon" does not, and
  // "sans-serif" is sans.
  auto starts = [word](const char* p) { return strncasecmp(word, p, strlen(p)) == 0; };
  if (starts("mono") || starts("courier")) return FONT_FAMILY_MONO;
  if (starts("serif") || starts("times")) return FONT_FAMILY_SERIF;
  if (starts("sans") || starts("arial") || starts("helvetica")) return FONT_FAMILY_SANS;
  if (starts("symbol")) return FONT_FAMILY_SYMBOL;
  return FONT_FAMILY_NONE;
}

const char* font_get_vek_name(int family) {
  // Indexed by family code, so the order must follow the FONT_FAMILY values. font_parse_family
  // turns each non-empty name back into its code.
  static const char* const names[] = {"", "courier", "times", "arial", "symbol"};
  return family >= 0 && family <= FONT_FAMILY_SYMBOL ? names[family] : "";
}

// ---- listing

int lsFonts();  // the X fonts (labels_services.cpp)

int listFonts(unsigned long long options) {
  const bool graphic = (options & 512) != 0, system = (options & (1ULL << 52)) != 0;
  if (!graphic && !system) return wrer("[4060] wrong aruments. %s", "Syntax:\n list font {graphic|system}\n");
  // When both option bits are set, the graphic list wins.
  if (!graphic) return lsFonts();
  wrou("-#-F-sz-biu-rf\n");
  VekGLFontList list = VekGLFontList::instance();
  for (int i = 0; i < list.size(); i++) {
    const S_FONT* f = list.font(i);
    if (!f) continue;
    // The first column is the index plus 1, not the font number: entry 0 is listed as 1 but used
    // as 17.
    wrou("%2d %1d %2d %c%c%c %2d\n", i + 1, f->family, static_cast<int>(f->size), f->style & 1 ? 'b' : ' ',
         f->style & 2 ? 'i' : ' ', f->style & 4 ? 'u' : ' ', f->refCount);
  }
  return 1;
}

// ---- graphics-object labels

bool grob_set_font(S_VAGROB* g, int family, int color, unsigned style, int setOnly, float size) {
  if (!g) return false;
  if (!g->stla) {
    g->stla = static_cast<S_STLA*>(calloc(1, sizeof(S_STLA)));
    if (!g->stla) return false;
    // Zero would mean string slot 0; -1 marks that the record holds no font yet.
    g->stla->font = g->stla->altFont = -1;
    g->stla->text = static_cast<char*>(calloc(1, 1));
  }
  S_STLA* l = g->stla;
  // The old references go before the new fonts are requested. With setOnly the record keeps its
  // present fonts and only the attributes change.
  if (!setOnly) stla_free_fonts(l);
  // Family 0 and sizes not above 0 leave the stored values alone. In a new record these are still
  // 0, and stla_make_fonts turns them into serif and 20.
  if (family) l->family = family;
  if (size > 0) l->size = size;
  l->style = style;
  l->kr = color >= 0 ? color : stla_font_color();
  g->krlabel = g->krsolid = static_cast<unsigned char>(l->kr);
  return setOnly ? true : stla_make_fonts(l);
}
