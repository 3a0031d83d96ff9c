// Small drawings the frame adds around the representations: the energy,
// chemical-error, pharmacophore, value and occupancy circles of atoms, the
// Angstrom ruler, the graphics box and the three-dimensional arrows of
// list 77. Element labels and site boxes: graphics/render/decorlabels.h.
#ifndef VKB_GRAPHICS_RENDER_DECOR_H
#define VKB_GRAPHICS_RENDER_DECOR_H

#include <string>

struct S_AT_;

// A value label: the number by format with a final 0 removed ("2." for
// 2.0 with "%.1f", "0.5" for 0.50 with "%.2f").
std::string gfValueLabel(const char* format, double value);
// Points of a circle of radius R: 20 per unit length, floor(2 pi R 20) + 1.
int gfCirclePoints(double R);
// Points of a zigzag circle: half the plain count rounded up to even.
int gfZigzagPoints(double R);
// Circles in the flat per-atom frame (x, y about the atom): points, and a
// line loop alternating between R + a and R - a.
void gfDottedCircle(double R, int n);
void gfZigzagCircle(double R, double a);

// The energy circle of a ligand atom (flags without 2^59) by
// LIGAND.energyDisplay, or with 2^59 its chemical-error circle, in the
// current flat frame; the colour is set here.
void renderEnergyCircle(const S_AT_* atom, unsigned long long flags);
// The energy an atom shows: its B-factor less 20, with its bonded
// hydrogens' folded into a heavy atom.
double gfLigandEnergy(const S_AT_* atom);
// 1 with the excess of charge or valence in *excess when the atom breaks
// its element's rules, else 0 (elements without rules never do).
int gfChemicalError(const S_AT_* atom, double* excess);

// Pharmacophore point types: the atom codes from 315 in the code table's
// order (acceptor, donor, aromatic, hydrophobic, positive, negative,
// excluded volume, direction).
enum { GF_PHARM_FIRST_CODE = 315, GF_PHARM_TYPES = 8 };
// The atom's pharmacophore point type, 0 to 7, or -1.
int gfPharmType(const S_AT_* atom);
// Points of a pharmacophore radius circle: 10 per unit length, 32 for
// the radius 0 (drawn as 0.5), at most 100000.
int gfPharmCirclePoints(double R);
// The dotted circle of a pharmacophore point's radius with a radius line
// and its value, in the current colour; positive and negative points
// have none.
void renderPharmAreaCircle(const S_AT_* atom);

// The occupancy circle (and its label when GRAPHICS.occupancyDisplay is
// label) of an atom, in the current flat frame and colour.
void renderOccupancyCircle(const S_AT_* atom);
// The circle of GRAPHICS.atomValueCircles (field, b, occupancy, area)
// with the value as its label; flags have no effect yet.
void renderFieldCircle(const S_AT_* atom, unsigned long long flags);
// The value a circle shows by the style of GRAPHICS.atomValueCircles
// (1 field, 2 b, 3 occupancy, 4 area) before it is scaled to a radius.
double gfAtomValue(const S_AT_* atom, int style);
// Its radius R = 0.5 atan(value scaled), grown by the ball radius of a
// ball-and-stick atom; 0 when nothing is drawn.
double gfValueCircleRadius(const S_AT_* atom, int style);

// The Angstrom ruler of GRAPHICS.rulerStyle in window coordinates; P is
// the frame's projection (one Angstrom is P[0] across, P[5] up).
void renderRuler(const double* P);
// The palette index the ruler draws with: white on dark backgrounds,
// black on light ones.
int gfForegroundIndex();

// The twelve edges of the graphics box with three axis segments through
// its centre (2.1 A long) and, with its label flag, the edge lengths at
// the middles of the edges; an empty box draws nothing.
void renderGbox();

// One arrow of list 77 from p to q. Mode letter i opens list 77, c closes
// it and redraws, k deletes it and redraws; p draws a small tetrahedron
// at q, H a hollow shaft with the head, any other letter the head outline
// and a shaft line. colour: palette index, negative keeps the colour;
// head: negative s gives a head 1.5 |s| long and of radius 1.5 |s|, else
// the head base lies at the fraction s of the arrow.
void gf_3darrow(const char* mode, int colour, const double* p, const double* q, double head);
// The base triangle of the head: three points, and the tip is q.
void gfArrowHead(const double* p, const double* q, double head, double base[3][3]);

#endif
