// The fixed parts of a plot page around its data: the prolog (placement on
// the paper and the PostScript procedures the data drawing uses), the
// logo, the title, and after the data the frame, the rulers, the grid, the
// comment lines along the edges and the date. All of it goes out through
// wrou into the plot file. User text goes through the PostScript
// writers' text filters psString and dscText (engine/io/write/epsshared.h).
#ifndef VKB_ENGINE_IO_WRITE_PLOTPAGE_H
#define VKB_ENGINE_IO_WRITE_PLOTPAGE_H

#include <string>

#include "engine/io/write/epsshared.h"  // psString, dscText

// Gamma prolog, placement of the frame on the paper, line width and font,
// the procedures q, label, yzer, xtic, ytic, beginline, line and the
// markers, the axis titles, and an open "gsave" that plotfoot closes. 1.
int plothead();

// A 32 x 60 one-bit mark of size points at (x, y); a size below scCanon
// becomes 10 scCanon. 1.
int plotLogo(double size, double x, double y);

// The title centred at x/2, 1.1 y in the plot font of that size. 1.
int pr_title(const char* title, double size, double x, double y);

// Closes the data's gsave; the rulers, multiplier labels, frame and grid
// (unless vx_frame is off), the comments along the four edges and the
// date. 1.
int plotfoot();

// One comment text along an edge, one character per step points,
// per_line characters per line, the lines stacked upward or downward from
// offset. The text is read, never changed.
void commentLine(const char* text, int per_line, int upward, double step, double offset);

#endif
