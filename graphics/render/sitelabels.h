// Sequence-site labels of the site list 10109, placed next to their
// residues with an optional arrow, the boxes of the sites' residues, the
// energy rings drawn around shown torsion variables, and the lookup of an
// atom of a residue by name.
#ifndef VKB_GRAPHICS_RENDER_SITELABELS_H
#define VKB_GRAPHICS_RENDER_SITELABELS_H

#include <cstdint>

struct S_AT_;
struct S_RE_;
struct S_ML_;
struct S_SWFT;

// Draws the labels (and arrows) of the shown sites of every shown object
// into the list the caller has opened; places labels whose offset is
// unset and stores each polymer site's box in its first record.
void gl_renderSites();

// The box (smallest x, y, z, largest x, y, z) of a polymer site's points:
// the representative atoms of its range ends, of its third and fourth
// residues by its kind, and of the records that continue it. The number of
// points; 0 (box untouched) when its range does not lie in the molecule.
int siteBox(const S_ML_* molecule, const S_SWFT* site, float box[6]);

// The energy rings of the shown torsion variables of representation kind
// 1 (wire: circles) or 8 (ball and stick: tori), drawn directly. 1.
int dsLabelsEnergy(int kind);

// The first atom of the residue whose selection mask shares a bit with
// mask and whose name is name, or null.
S_AT_* fnredsat(const S_RE_* residue, uint32_t mask, const char* name);

#endif
