// The frame's labelled decorations: element labels of the mended label
// styles, centred on their atoms, and the rectangles around sites shown
// as boxes.
#ifndef VKB_GRAPHICS_RENDER_DECORLABELS_H
#define VKB_GRAPHICS_RENDER_DECORLABELS_H

struct S_AT_;

// The labels of every labelled atom of the displayed objects for the
// atomLabelStyle styles C and [C] ([C] fills the glyph cells in the
// background first), centred on the atom and brought toward the viewer
// by 1.1 ball radii. P and M: the frame's matrices.
void renderMendAtLa(const double* P, const double* M);
// The offsets of an atom's mended label from its atom: half its width to
// the left, half its glyph height down (in Angstrom of the view P of a
// W x H window), and toward the viewer.
void gfMendedLabelOffset(const S_AT_* atom, const double* P, int W, int H, float offset[3]);

// The rectangle around each shown polymer site of more than one point,
// from the projected corners of its box (PM: the frame's projection times
// modelview, first two rows), in the site's colour, with the site label
// at its top-left corner; a site continued in the next records is drawn
// once. Drawn in the overlay's window coordinates.
void renderSiteBoxes(const double* PM);
// The rectangle (x0, y0, x1, y1) of the eight corners of box projected
// with the first two rows of PM.
void gfSiteRectangle(const double* PM, const float box[6], double rect[4]);

#endif
