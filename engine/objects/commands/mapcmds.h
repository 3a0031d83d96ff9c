// The make forms that prepare continuous fields: make map potential (grid
// potential maps over a box around source atoms), make born (Born radii)
// and make boundary (the boundary-element dielectric boundary).
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_MAPCMDS_H
#define VKB_ENGINE_OBJECTS_COMMANDS_MAPCMDS_H

// The grid of a rectangular map box: nodes along x, y and z (columns,
// rows, sections), the first index along each, the step and the byte size
// of the value block.
struct S_MAPBOX {
  int n[3];
  int first[3];
  double step;
  long long bytes;
};

// The grid of box {x0, y0, z0, x1, y1, z1} (A) for the step in grid->step;
// without stepGiven that step grows while the map would have more than
// 20,000,000 nodes. 1, or 0 after [1959] (an empty axis) or [1957] (a
// value block above 2 GiB).
int mapBoxGrid(const double* box, int stepGiven, S_MAPBOX* grid);
// The 1024-byte header (256 words) of a new box map: counts, first
// indices, intervals, cell edges and angles, axis order and steps; every
// other word 0.
void mapBoxHeader(void* header, const S_MAPBOX* grid);

// Command handlers: 1, or 0 after an error.
int vkMkMapPot();
int vkMkBorn();
int vkMkbuun();

#endif
