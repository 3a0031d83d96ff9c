// Picking: what lies under the pointer and what lies inside a screen
// region, found by projecting candidate points through the current GL
// matrices in feedback mode (nothing is drawn); the pointer pickers first
// drop on the CPU the points that cannot lie within their tolerance. Window coordinates here
// count y from the bottom: callers pass (x, window height - y).
#ifndef VKB_GRAPHICS_RENDER_PICK_H
#define VKB_GRAPHICS_RENDER_PICK_H

#include <cstdint>

struct S_AT_;
struct S_OB_;
struct S_RE_;
struct S_VAGROB;
struct S_SWFT;

enum {
  GF_FEEDBACK_FLOATS = 65400,  // the shell's feedback buffer
  GF_PICK_POINTS = 10899       // points evaluated in one pass
};

// The shell's feedback buffer, made on the first call; null after the
// out-of-memory message (the shell's error flag set).
float* gfFeedbackBuffer();

// The nearest pickable atom within 10 pixels (more when zoomed in, see
// pickZoom), or null; also kept as the shell's picked atom. With bondEnd
// the candidates are free torsions of internal-coordinate objects, each
// sent as two points on its axis bond, and *bondEnd tells which one won
// (0 the first quarter, 1 the third). slotMask 0 means slot 0; only, when
// given, limits the search to one object.
S_AT_* vkPickAtom(int x, int y, int* bondEnd, uint32_t slotMask, S_OB_* only);
// The zoom factor of the atom picker: pixels per Angstrom at the view
// centre / 50 when that exceeds 50, else 1.
double pickZoom();
// Pixels per Angstrom at the view centre of the current matrices and
// viewport.
double pixelsInAngstrom();
// The graphics object owning the nearest shown vertex within 10 pixels,
// or null; flags 0x800 keeps objects that carry a label with text (no
// object carries one yet, so that flag finds none).
S_VAGROB* vkPickGrob(int x, int y, int flags);
// Residue, site and box pickers. Residue labels, site labels and the
// graphics box are not kept yet, so they find nothing: null, null with
// *tag untouched, and -1.
S_RE_* vkPickResLabel(int x, int y);
S_SWFT* vkPickSiteLabel(int x, int y, int* tag);
int vkPickBox(int x, int y);
// The shown graphic string whose pick box (ascent above and descent below
// the anchor, width to its right) holds the window point x, y (y from the
// bottom), the nearest in depth; its table entry (64 the alignment-cursor
// string, 65 the colour-bar anchor) or -1. A pick box that cannot be hit
// is set to 10 x 10 in the table first. A picked string other than 65 is
// left out of a full render of the scene into the back buffer, for the
// drag that follows (graphics/render/pickstring.cpp).
int vkPickLabel(int x, int y);

// The nearest displayed atom of a ligand molecule within the atom
// tolerance, or null (no molecule is a ligand until chemistry lands).
S_AT_* vkPickLigandAtom(int x, int y);
// The displayed atom nearest the viewer within 40 pixels of the pointer's
// ray, found by unprojection; null when none or a matrix is singular.
S_AT_* vkPickAtomUnproject(int x, int y, uint32_t slotMask, S_OB_* only);
// The bond of a ligand molecule of the object named by LIGAND.selection
// whose segment on the screen passes nearest the pointer, closer than 5
// pixels and at most 5 pixels beyond either end (bonds seen end on are
// never taken): its atoms go to first and second (either may be null;
// both are cleared first). 1 when one was found, else 0.
int vkPickLigandBond(int x, int y, S_AT_** first, S_AT_** second);
// Torsion-tool mouse-over (y from the top): cursor 4 over an atom of the
// object, else 0; on a change the atom's torsion label is compiled into
// the label lists alone and the window redrawn. 1 when over an atom.
int torsToolMouseOver(int x, int y, S_OB_* object);
// Distance of the atom from the line through p and q.
double polidist(const S_AT_* atom, const double p[3], const double q[3]);

// Rectangle and lasso selection into as_graph by GRAPHICS.selectionMode
// and GRAPHICS.selectionLevel (the complement flag turns mode m into
// 3 - m); n ints of (x, y) pairs of poly, 0 for none. Recompiles all lists;
// 1.
int selectByLasso(int x1, int y1, int x2, int y2, int n, const int* poly, int complement);
int selectByBox(int x1, int y1, int x2, int y2, int complement);

#endif
