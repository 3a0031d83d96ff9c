// Display lists of graphics objects: dots (with the label, or the dashed
// and measured pairs of a distance object), wire and solid with materials,
// textures and the connect highlight; hiding an object's parts with its
// lists; the recompilation of marked objects; and a small C interface over
// ColorInterpolator for the colour command and the user colour ramps.
#ifndef VKB_GRAPHICS_RENDER_GROBLISTS_H
#define VKB_GRAPHICS_RENDER_GROBLISTS_H

struct S_VAGROB;
class ColorInterpolator;

// Lists of the object at index i of the shell's table: dots 81347 + 3i,
// wire 81348 + 3i, solid 81349 + 3i. They follow the index, so an object
// that moves in the table has its lists rebuilt.
enum { GROB_LIST_BASE = 81347 };
inline unsigned grobDotList(int index) { return GROB_LIST_BASE + 3u * static_cast<unsigned>(index); }
inline unsigned grobWireList(int index) { return grobDotList(index) + 1; }
inline unsigned grobSolidList(int index) { return grobDotList(index) + 2; }

// Deletes and rebuilds the three lists of a shown object from word 0:
// dots 0x800, wire 0x1, solid 0x20 (smooth 0x4000, reversed 0x100). An
// object shown solid without triangles loses 0x4128 in word 0 and every
// shown plane (" Warning> [1163] pgrob  %s  is not solid" with l_warn).
// Nothing happens before the graphics starts or for an object outside the
// table.
void compileGrob(S_VAGROB* grob);

// Rebuilds the lists of every object connected to the mouse or marked
// with GROB_RECOMPILE (clearing the mark), and deletes the lists of the
// first index past the table, which a deletion leaves behind.
void compileFlaggedGrobs();

// ---- colour interpolators for C callers
// A new interpolator from a description over [min, max] (a range in the
// description is disregarded); the caller frees it.
ColorInterpolator* mkColorInterpolator(const char* description, double min, double max);
ColorInterpolator* mkDiscreteColorInterpolator(const char* description);
// Its number of colours, 0 for none or a null interpolator.
int colorInterpolatorGetNumColors(const ColorInterpolator* interpolator);
// The colour of value in rgba[4]; false (black, opaque) without colours.
bool colorInterpolatorGetColorRGBA(const ColorInterpolator* interpolator, float* rgba, double value);
// The palette index nearest to the colour of value; 0 (no colour) when it
// has none.
unsigned char colorInterpolatorGetColor(const ColorInterpolator* interpolator, double value);
void freeColorInterpolator(ColorInterpolator* interpolator);

#endif
