// Showing, hiding and colouring graphics objects: their display bits in
// word 0 and the plane words, the flag word's representation to restore,
// colour bytes and vertex colours, the deletion of their lists, the skin
// deletion, whether something besides atoms is shown, and the graphic-size
// box contributions of graphics objects.
#ifndef VKB_GRAPHICS_DISPLAY_DSGROB_H
#define VKB_GRAPHICS_DISPLAY_DSGROB_H

struct S_VAGROB;

// Flag-word bits that keep a hidden object's representation to restore:
// wire, solid, dots, transparent (display bit 0x8), smooth and reversed.
// The transparent, smooth and reversed bits are also the object's flags
// that the display command sets and that showing follows.
enum : unsigned int {
  GROB_KEEP_WIRE = 0x4000,
  GROB_KEEP_SOLID = 0x8000,
  GROB_KEEP_DOTS = 0x20000,
  GROB_KEEP_BIT8 = 0x80000,
  GROB_KEEP_SMOOTH = 0x100000,
  GROB_KEEP_REVERSED = 0x200000,
  GROB_KEEP_ALL = 0x3ac000
};

// Display bits of the solid forms and of every part (the single bits are
// in engine/shell/vars/vkvars.h).
enum : unsigned int {
  GROB_SOLID_KIND = 0x4128,  // solid, smooth, reversed, transparent
  GROB_PARTS = 0x4929        // every part undisplay hides
};

// The object's index in the shell's table of graphics objects; -1 for
// null or a record that is not a named shell variable.
int grobIndex(const S_VAGROB* grob);
// The display bits an object gets without representation words: the
// representation its flag word keeps (with its smooth, reversed and
// transparent flags), else solid (smooth with vertex normals unless the
// triangles are ordered triples) with triangles, wire with lines, dots.
unsigned int grobDefaultBits(const S_VAGROB* grob);
// Representation words of the current command as display bits (0: none).
unsigned int grobPartWords();

// The RGB of a palette index; grey 0.9 for an index outside the palette.
void grobPaletteRgb(int colour, float rgb[3]);
// The object's vertex colours, made as rgb when it has none (null without
// points, or after the allocation message naming "float").
float* grobVertexColours(S_VAGROB* grob, const float rgb[3]);

// Shows the parts word 0 holds: word 0 bit 0x8 and 0x4000 follow the
// transparent and smooth flags, each shown part takes colour (a palette
// index, -1: its byte, or a default) and its bit in word gfPlane, then the
// lists are compiled. 1; 0 after "[1168] Can only display named grobs".
int dsGrob(S_VAGROB* grob, int colour);
// Hides parts (0: all; 40: transparency only) of an object: the flag word
// records which of them word 0 showed, they leave the shown planes and,
// with the graphics started, their lists are deleted (*changed, may be
// null, is set then). 1; 0 after "[1169] no grob" or "[1170] Can only
// operate grob variables".
int undsGrobLi(S_VAGROB* grob, unsigned int parts, int* changed);
// undsGrobLi, then a redraw when something changed.
int undsGrob(S_VAGROB* grob, unsigned int parts);
// Colours an object (palette index; below 0 nothing): without a slot the
// colour bytes of the parts in flags (0x400000 dots, 0x80 wire, 0x1000
// solid; none of them: all) and every vertex colour; with an atom slot
// only the vertices near its atoms (bit 0: plus their van der Waals
// radius; bit 41: acceptor lone pairs instead). 1.
int krGrob(S_VAGROB* grob, int colour, int slot, unsigned long long flags);

// Without flags bit 0x100 the skin-built bit leaves word 0 and word
// gfPlane of every atom; then the shown planes' lists are deleted.
void dtSkin(int flags);
// Something besides atoms is shown: the box, a map, a graphics object or
// a graphic string.
bool screenHasOtherItems();

// The graphic-size box grows by every vertex of a shown object (rotated
// by the saved view rotation in the Static form).
void ctGrob(S_VAGROB* grob);
void ctGrobStatic(S_VAGROB* grob);
// ctGrob (ctGrobStatic with flags bit 32) for every object, or for the
// selected ones when any is; with the mouse connected also for the
// objects it moves.
void ctGrobs(unsigned long long flags);

#endif
