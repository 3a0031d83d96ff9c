// Spatial cells of the solid lists: the balls of list 82 and the sticks of
// list 10097 are compiled cell by cell into lists of their own (a cell's
// closed solids into a second one), which the numbered list calls in turn.
// A capture, whose passes and tiles repeat one view, rebuilds the numbered
// lists for that view: cells wholly outside it are left out, and the back
// faces of closed solids are culled in cells that no clipping plane cuts,
// which also leave out the balls' equatorial discs that the whole balls
// hide. The pixels stay those of the whole lists.
#ifndef VKB_GRAPHICS_RENDER_SOLIDCELLS_H
#define VKB_GRAPHICS_RENDER_SOLIDCELLS_H

#include <functional>
#include <vector>

// What one item (a ball, a bond) may draw: the box of its geometry and of
// whatever must stay whole for its back faces to be hidden (the balls
// around a stick's ends).
struct SolidItem {
  double lo[3], hi[3];
};

enum { SOLID_BALLS = 0, SOLID_STICKS = 1, SOLID_CELLS_MAX = 512 };

// Groups the items into spatial cells, compiles each cell (draw(i) for
// its items in their order, batched with the specular colour when it is
// given) and list `list` as the calls of all cells; kind is SOLID_BALLS or
// SOLID_STICKS and names the cell table of the shell. draw(i) answers
// whether item i drew a closed solid wound outwards (or what hides its
// inside wherever its box is unclipped), which a capture may cull.
void compileSolidCells(int list, int kind, const std::vector<SolidItem>& items, const float* specular,
                       const std::function<bool(size_t)>& draw);
// Rebuilds lists 82 and 10097 for the view PM (clip coordinates = PM times
// model coordinates, column order) give or take margin in normalised
// coordinates; null restores the calls of every cell.
void solidCellsView(const double* PM, double margin);
// Whether a box lies wholly outside PM's view in x or y (by margin), and
// whether it lies wholly between its near and far planes.
bool solidBoxOutside(const double* PM, const double* box, double margin);
bool solidBoxUnclipped(const double* PM, const double* box, double margin);

#endif
