// The fonts of labels and graphic strings by number: the per-shell registry
// of user fonts shared by reference counts, the string-font slots, making
// and releasing the fonts of a graphic-string record, scaling all of them
// for image capture, family words and the font listing.
#ifndef VKB_GRAPHICS_DISPLAY_FONTREG_H
#define VKB_GRAPHICS_DISPLAY_FONTREG_H

struct S_FONT;
struct S_STLA;
struct GF_WINDOW_DATA_EXT;

enum {
  FONT_FAMILY_NONE = 0, FONT_FAMILY_MONO = 1, FONT_FAMILY_SERIF = 2, FONT_FAMILY_SANS = 3,
  FONT_FAMILY_SYMBOL = 4
};
enum {
  GF_USER_FONTS = 256,      // registry entries at most
  GF_FIRST_USER_FONT = 17,  // font number of registry entry 0
  GF_LAST_FONT = 272,
  GF_USER_FONT_SLOT = 22,   // list font number of registry entry 0
  GF_STRING_SLOTS = 16,     // string-font slots 0 to 15 (16 is the fixed font)
  GF_FIXED_SLOT = 16
};

// The current shell's registry: a view of its graphics record.
class VekGLFontList {
public:
  static VekGLFontList instance();
  // Index of the first font with this family, a size less than 2 points
  // away and the same low three style bits; -1 when none.
  int findFont(int family, float size, unsigned style) const;
  // A matching font, or a new one built now (or when the graphics starts).
  // False for a family or size out of range and after [615] or the limit.
  bool queryFont(int family, float size, unsigned style, int* index);
  // The first free entry, else a new one, with a zeroed record; false
  // with "user font limit reached.\n" when 256 are in use.
  bool makeNewFont(int* index);
  // Builds entry index under list font number index + 22; false after
  // "[615] font not found". An empty entry counts as built.
  bool makeFont(int index);
  // With the graphics started, builds every font whose lists are missing.
  void makeAllFontLists();
  void incRef(int index);
  // At no references left the font's lists go and the entry is freed.
  void decRef(int index);
  // Saves every size and multiplies it by factor, rebuilding; false at
  // the first font that fails.
  bool scaleAllFonts(double factor);
  // Puts the saved sizes back when there is one per entry, then drops them.
  bool unscaleAllFonts();
  void clear();
  S_FONT* font(int index) const;
  int size() const;

private:
  explicit VekGLFontList(GF_WINDOW_DATA_EXT* g) : g_(g) {}
  GF_WINDOW_DATA_EXT* g_;
};

// The font of a font number: 0 to 16 string-font slots, 17 to 272 the
// registry; null for -1, an empty entry, a slot not in use or a number
// above 272.
S_FONT* stla_get_font(int number);
// Null when the record's number is 0 (the defaults of the slot are not a
// font of the record's own).
S_FONT* stla_get_main_font(const S_STLA* label);
S_FONT* stla_get_alt_font(const S_STLA* label);
// Size below 1 in magnitude (or not a number) 20, family 0 serif, then
// stla_make_fonts_nondef.
bool stla_make_fonts(S_STLA* label);
// The main font (family, whole size, style) and a symbol font of that
// size and style from the registry, one reference each; false, the record
// unchanged, when the main font fails (a failed symbol font leaves -1).
bool stla_make_fonts_nondef(S_STLA* label);
void stla_incref_fonts(S_STLA* label);
// Releases the record's registry fonts; both numbers become -1.
void stla_free_fonts(S_STLA* label);
void stla_make_all_fonts();
// factor > 0 scales the registry, otherwise restores it.
bool stla_scale_all_fonts(double factor);
// Family code of a word by case-insensitive prefix (mono/courier, serif/
// times, sans/arial/helvetica, symbol); 0 for anything else or null.
int font_parse_family(const char* word);
// "", "courier", "times", "arial", "symbol"; "" out of range.
const char* font_get_vek_name(int family);
// Whether a font of this size (points) can be built: a number from 1 up
// whose glyph image fits the largest texture (16384 before the GL said).
bool fontSizeFits(double size);
// The list command's font class: the registry with `graphic` (512), the X
// fonts with `system`, else [4060].
int listFonts(unsigned long long options);

#endif
