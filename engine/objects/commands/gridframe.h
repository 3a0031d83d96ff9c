// The shared frame of the grid potential maps (gridpotential.cpp and the
// kinds in gridfields.cpp, gridhbond.cpp, gridborn.cpp): the settings read
// once per call, a map's geometry checked against its record, the source
// atoms of the current object sorted by neighbour cell, node positions,
// and the progress line with the interrupt test of each section.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_GRIDFRAME_H
#define VKB_ENGINE_OBJECTS_COMMANDS_GRIDFRAME_H

#include <functional>
#include <vector>

#include "engine/forcefield/energy/cube.h"

struct S_VAMP;
struct S_AT_;

namespace gridframe {

// The settings of one call.
struct Settings {
  double cutoff;       // vwCutoff
  double water;        // waterRadius
  double diel, dielExtern;
  double maxEl, minEl, maxVw;
  double gpRadius;     // GRID.gpGaussianRadius
  int electro;         // electroMethod: 3 boundary element, 4 generalized Born
  bool info, warn, bug, ecep, oldMaps;
};
void readSettings(Settings* s);

// One map's grid as its header describes it, with the value block checked
// to hold every node.
struct Geometry {
  const char* name;    // the map's name
  const void* header;
  float* v;
  int nc, nr, ns;
  long long nodes;
  double step[3];      // grid steps along x, y, z (matrix words 25, 29, 33)
  int axis[3];         // Cartesian axis (0-2) of columns, rows, sections
  int start[3];        // first column, row, section index
};
// Fills g from map; 0 after an error naming the map when its header and
// record do not agree (counts, value block, axes).
int geometryOf(const S_VAMP* map, Geometry* g);
// 1 when both maps have the same counts.
bool sameShape(const Geometry& a, const Geometry& b);
// Cartesian position of node (section s, row r, column c).
void nodePosition(const Geometry& g, int s, int r, int c, double* p);
// Grid coordinates (column, row, section) of a Cartesian point for an
// orthogonal box, shifted by pad cells.
void gridCoordinates(const Geometry& g, const double* p, double pad, double* gc);

// The source atoms of the current object, ordered by their cell of the
// object's cube grid, with each cell's first entry.
struct Cells {
  S_CUBE cube;
  int full0 = 0;                  // axis-1 cells before the gap is taken out
  std::vector<long long> first;   // per cell its first atom in atoms; one more at the end
  std::vector<S_AT_*> atoms;
  // The ranges [begin, end) of atoms in the cells around point p (its cell
  // +-1 along each axis, clipped to the grid): at most 9 ranges, since a
  // row of three cells along axis 1 is one range. Their count.
  int ranges(const double* p, long long* begin, long long* end) const;
  // Per atom: 1 when it lies in a cell that some node of the box sees.
  std::vector<char> nearBox(const struct Geometry& g) const;
};
// Partitions the current object's atoms into cubes of the edge (the
// cells in scratch space). 1, or 0 after cube's error.
int buildCube(float edge, Cells* c);
// Keeps the atoms of the cube's cells that take, in cell order, and
// releases the scratch cells.
void takeSources(Cells* c, const std::function<bool(const S_AT_*)>& take);

// The ordinary rule for source atoms: the source slot's bit and a code
// outside the virtual range.
bool isSource(const S_AT_* a, unsigned bit);

// Node loops. Section s of ns: with l_info the progress line "<label>...
// percent%" after a carriage return; false when the loops must stop (an
// interrupt; it stays pending, so later loops of the call stop as well).
bool section(const Settings& s, const char* label, double percent);
// " <label>... done \n" with l_info.
void doneLine(const Settings& s, const char* label);
// The node loops over sections, rows and columns: f(index, position) for
// every node, the progress line at percent = from + span * section / NS.
// false when an interrupt stopped them.
template <class F>
bool eachNode(const Settings& s, const Geometry& g, const char* label, F f, double from = 0, double span = 100) {
  long long index = 0;
  for (int k = 0; k < g.ns; ++k) {
    if (!section(s, label, from + span * k / g.ns)) return false;
    for (int j = 0; j < g.nr; ++j)
      for (int i = 0; i < g.nc; ++i, ++index) {
        double p[3];
        nodePosition(g, k, j, i, p);
        f(index, p);
      }
  }
  return true;
}

// The van der Waals type of an atom's code, 0 when it has none or the
// type is outside the table.
int vdwTypeOf(const S_AT_* a);
// Rvw and Rvwel of a type (0 outside the table).
double rvw(int type);
double rvwel(int type);

// The companion map of the grid-term table's row and slot (GR_* of
// engine/forcefield/energy/gridterms.h) with its geometry: 1 with *map null when
// the slot is empty; 0 after an error when its grid differs from like's.
int companion(int row, int slot, const Geometry& like, S_VAMP** map, Geometry* g);

// What a kind is given: the map passed in with its geometry, the option
// bits, the settings, the source slot and the cube of the current object.
struct Call {
  S_VAMP* map;
  Geometry g;
  unsigned long long flags;
  Settings s;
  int slot;
  Cells cells;
};

}  // namespace gridframe

// The kinds, called by mkGridPotential inside the frame (current object
// set, cube built, sources not yet taken). 1, or 0 after an error.
namespace gridkinds {
int density(gridframe::Call& c);
int coulomb(gridframe::Call& c);
int electrostatic(gridframe::Call& c);
int vdw(int kind, gridframe::Call& c);
int hydrophobic(gridframe::Call& c);
int property(gridframe::Call& c);
int hbond(gridframe::Call& c);
int access(gridframe::Call& c);
int bornElectrostatic(gridframe::Call& c);
}  // namespace gridkinds

#endif
