// The matrix area plot, the second road of the plot command: one unit
// cell per element, coloured along a rainbow by its value in 129 levels,
// with an optional colour range (color=R_, its order choosing the
// direction) and an optional transparency range (transparent=R_).
#ifndef VKB_ENGINE_IO_WRITE_PLOTAREA_H
#define VKB_ENGINE_IO_WRITE_PLOTAREA_H

#include <string>

struct S_VAMT;

// The colour and transparency ranges of the area plot being written.
struct S_PLOT_AREA {
  const S_VAMT* m;        // the matrix: rows x cols floats, row 0 at the bottom
  double kmin, kmax;      // colour range
  double K;               // levels per value unit
  int reversed;           // the colour range was given high to low
  int transparent;        // a transparency range was given
  double tfrom, tto;      // the transparency range as given
};
extern S_PLOT_AREA plotAreaState;

// After the plot command has read the common options, the matrix m and the
// page geometry: takes the options color= and transparent= and a names
// string array of 3 (title, X title, Y title) off the command, and sets
// the plot state's ranges, scales, rulers and axis titles for the cells;
// the title goes to *title. 1 (a bad color= only warns [249]).
int plotAreaSetup(const S_VAMT* m, std::string* title);

// In place of the data drawing, between the title and plotfoot: the scale
// to one unit per cell, the setrainb variants with the one of
// PLOT.rainbowStyle active, the SQ procedure and the cells level by
// level. 1.
int plotAreaCells();

#endif
