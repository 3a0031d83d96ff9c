// Cell and map-grid helpers of the map code: the grid-index-to-Cartesian
// matrix of a crystallographic cell, the range of grid indices covering
// atoms or points with a margin, and the share of a tetrahedral grid cell
// on one side of a contour level.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_CELLGRID_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_CELLGRID_H

struct S_VAMP;

// 32-bit words of a map header (the CCP4 layout) read and written here:
// grid intervals along a, b, c; cell edges (Angstrom) and angles (radians,
// floats); the cell axis (1-3) of columns, rows and sections.
enum {
  MAPH_NX = 7,
  MAPH_CELL = 10,
  MAPH_ANGLES = 13,
  MAPH_MAPC = 16
};

// Fills the skew flag (1 for a cell that is not orthogonal; the angles of
// an orthogonal one are set to exactly pi/2) and the skew matrix of a map
// header. 1, or 0 after "[564] 3 crystallographic axes in plane" with the
// header unchanged.
int mkSKWMAT(void* header);

// The grid-index limits covering n points (three values each) or, when
// points is null, the atoms of selection slot n, widened by mapAtomMargin
// Angstrom: lower[3] and upper[3] along the section, row and column axes
// of the map. 1, or 0 after [1410] for a flat cell (or the axis-code
// message for axis codes outside 1-3).
int calcMapIndexLimits(const S_VAMP* map, int n, const double* points, int* lower, int* upper);

// The fraction between 0 and 1 of a tetrahedron on one side of a contour
// level that crosses its six edges at the fractions a to f (negative: that
// edge is not crossed); flag picks the side. Impossible patterns give 0
// (reported under l_bug).
double volTetra(int flag, float a, float b, float c, float d, float e, float f);

#endif
