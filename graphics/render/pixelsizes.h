// Pixel-sized drawing: line widths, point sizes and line stipples given in
// pixels of the picture, drawn at the sample scale. A supersampled
// picture renders k x k samples for each of its pixels and averages them;
// while it does, the scale is k, so that wires, dots and dashes keep the
// widths and lengths they have in the window. The representation lists
// that hold such sizes are compiled again when the scale changes.
#ifndef VKB_GRAPHICS_RENDER_PIXELSIZES_H
#define VKB_GRAPHICS_RENDER_PIXELSIZES_H

#include "engine/objects/model/dsbits.h"

// Samples a side of a pixel of the picture: 1, but k while a supersampled
// picture renders.
int gfSampleScale();
// glLineWidth, glPointSize and glLineStipple of sizes in picture pixels.
void gfLineWidth(double width);
void gfPointSize(double size);
void gfLineStipple(int factor, unsigned short pattern);

// The representation passes whose lists hold pixel sizes (wires, tethers,
// restraints, the lone pairs of the hydrogen-bond list, clashes); besides
// them the pencil list of ribbon styles 2 and 3 and the dashed lines of
// distance graphics objects.
enum { GF_PIXEL_SIZED_LISTS = DS_WIRE | DS_TETHER | DS_DRESTRAINT | DS_HBOND | DS_CLASH };

// Sets the sample scale (k >= 1). When it changes, the lists that hold
// pixel sizes are compiled again, but for the passes of compiledByCaller,
// which the caller compiles next itself (distance graphics objects are
// marked for that compilation either way). Sticks, balls and ribbons
// (their pencils apart) hold none, so a solid scene pays nothing.
void setSampleScale(int k, int compiledByCaller);

#endif
