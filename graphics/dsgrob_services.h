// Least form of what the scene capture (graphics/grobimage.*) and the
// ambient occlusion need of the display of graphics objects until that
// family lands: hiding an object and recompiling its lists.
#ifndef VKB_GRAPHICS_DSGROB_SERVICES_H
#define VKB_GRAPHICS_DSGROB_SERVICES_H

struct S_VAGROB;

// Flag-word bits that keep a hidden object's representation to restore:
// wire, solid, dots, smooth, reversed and the display bit 0x8.
enum : unsigned int {
  GROB_KEEP_WIRE = 0x4000,
  GROB_KEEP_SOLID = 0x8000,
  GROB_KEEP_DOTS = 0x20000,
  GROB_KEEP_BIT8 = 0x80000,
  GROB_KEEP_SMOOTH = 0x100000,
  GROB_KEEP_REVERSED = 0x200000,
  GROB_KEEP_ALL = 0x3ac000
};

// Hides the parts (0: all) of a graphics object: the flag word records
// which of them word 0 showed, they are cleared in word 0 and in the shown
// planes, and the mouse-connection bit 0x2000 goes from both. Graphics
// objects have no display lists yet, so nothing is deleted or redrawn.
// 1, or 0 with "[1169] no grob" for null.
int undsGrob(S_VAGROB* grob, unsigned int parts);

// Rebuilds the display lists of a graphics object. Weak, and empty here:
// graphics objects have no lists yet, the frame draws none of them.
void compileGrob(S_VAGROB* grob);

#endif
