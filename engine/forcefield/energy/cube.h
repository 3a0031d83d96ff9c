// The cube grid of an object's atoms (cube): cells of a given edge along
// three orthonormal axes, each cell a count and its atom pointers, in the
// shell's scratch area. The interaction lists, surface, solvation and map
// code find neighbours through it.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_CUBE_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_CUBE_H

struct S_OB_;

// Fills, for the atoms of the object's atom chain: the cell counts nx, ny,
// nz (nx after the gap is taken out), the cell stride natcb in 64-bit words
// (word 0 of a cell the number of its atoms, words 1 to natcb - 1 the atom
// pointers), the cells (nx x ny x nz, x fastest, in scratch space the caller
// releases with bfree), the gap (an empty stretch of gapLength slabs along
// axis 1 left out: axis-1 indices above gapIndex are reduced by gapLength),
// and per axis its unit vector and extent. 1, or 0 after [568], [569] or
// " Cube: some atom coordinates are NaN"; [3] and [3822] only warn.
int cube(const S_OB_* object, float edge, int* nx, int* ny, int* nz, int* natcb, void*** cells, int* gapLength,
         int* gapIndex, double* axis1, double* min1, double* max1, double* axis2, double* min2, double* max2,
         double* axis3, double* min3, double* max3);

// The same grid as one record, with the cell of a point.
struct S_CUBE {
  int n[3];          // cells along the axes, n[0] after the gap
  int natcb;
  void** cells;
  int gapLength, gapIndex;
  double axis[3][3];
  double lo[3], hi[3];
};
int cubeGrid(const S_OB_* object, float edge, S_CUBE* grid);
// The cell indices of point p along the three axes, clamped into the grid
// and with the gap taken out; the cell's index i1 + n0 (i2 + n1 i3).
long long cubeCell(const S_CUBE& grid, const double* p, int* index);
// The number of atoms held by a cell.
inline long long cubeCount(void* const* cell) { return reinterpret_cast<long long>(cell[0]); }

#endif
