// Small matrix routines of the engine: the value statistics of a map.
#ifndef VKB_ENGINE_UTIL_MATRIX_H
#define VKB_ENGINE_UTIL_MATRIX_H

struct S_VAMP;

// Map header words (32-bit, counted from 0) that hold the statistics.
enum { MAP_HEADER_MIN = 19, MAP_HEADER_MAX = 20, MAP_HEADER_MEAN = 21, MAP_HEADER_RMS = 54 };

// Stores the minimum, maximum, mean and standard deviation of the map's
// nx * ny * nz values in its header; the deviation is 0 when its square
// is not positive. A map without values keeps its header.
void clpamp(S_VAMP* map);

#endif
