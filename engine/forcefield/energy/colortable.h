// The colour table of the graphics: the palette kr with the file's rainbow
// and the user rainbow, the element colours, the mouse-mode binding table
// with its zone borders, the reader of the colour text (rd_krcd), the
// show color command and the rgb= option as a palette index. The tables
// are process-wide: viewers share them.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_COLORTABLE_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_COLORTABLE_H

// One palette colour: its name, then red, green and blue after the display
// gamma, and alpha as given.
struct S_KRCD {
  char name[128];
  float r, g, b, a;
};

enum {
  KR_SIZE = 383,          // named colours (at most 127) + 128 rainbow + 128 user rainbow
  KR_ATOMS = 27 * 27,     // element codes
  KR_BINDINGS = 3 * 4096, // button base (Left 0, Mid 4096, Right 8192) + state word
  KR_MODES = 26,
  KR_FONTFLAG = 0x1000000
};

extern S_KRCD kr[KR_SIZE];
extern int nkr;       // named colours; 0 until the colour text is read
extern int nRainbow;  // colours of the file's rainbow, from kr[nkr] on
// Palette index by element code (atkrIndex); 254 an unknown colour name.
extern int atkrli[KR_ATOMS];
// 2 x (mode - 1), plus 1 for the complementary variant; 0 when unbound.
extern signed char dstbtr[KR_BINDINGS];
extern float leftPerc, topPerc, rightPerc, bottomPerc;
// Set until the first read has run: warnings [7], [8], [9] and [11] are
// given then only.
extern int krFirstRead;

// The built-in colour text and the CLASSIC binding text.
extern const char kColorText[];
extern const char kClassicBindings[];

// Test hook: reads text in place of the built-in colour text until it is
// reset with null. The program never calls it.
void krTextOverride(const char* text);
// Reads the built-in colour text; bit 24 of flags asks for the fonts too.
// 1, or 0 after [3426] (what was read before stays).
int rd_krcd(unsigned long long flags);
// The show color command: the palette, numbered from 1.
int shColor();
// Palette record index modulo nkr; null after "[626] colors are not
// loaded" when there are none.
S_KRCD* fukrna(int index);
// The rgb= option as the nearest palette index, or -1.
int geopRgbKr();
// Index of an element code in atkrli: "c" gives 2, "Ca" 2 + 26 x 0, "Ch"
// 2 + 26 x 7; anything else 0.
int atkrIndex(const char* code);
// The combination of the last line read for mode (1..26), or "".
const char* krBinding(int mode);

#endif
