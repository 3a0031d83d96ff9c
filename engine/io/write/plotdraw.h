// The data of an XY plot as PostScript: polylines clipped at the frame,
// markers, bars and point labels, the series colours and their legend,
// the regression line. Written after the page prolog, which defines the
// procedures beginline, line, label and the markers called here.
#ifndef VKB_ENGINE_IO_WRITE_PLOTDRAW_H
#define VKB_ENGINE_IO_WRITE_PLOTDRAW_H

#include <string>

// Writes the points of the plot state with their actions, colours and
// legend, then the regression line when asked. 1.
int drawAction();

// The points where the segment (x1, y1)-(x2, y2) crosses the edges of the
// plotted ranges, as (x, y) pairs in plotState.r; the number of
// coordinates written, 0, 2 or 4. End points lying on an edge count as
// just inside it.
int borderCross(double x1, double y1, double x2, double y2);

// The filled form of a drawing action under the word solid: its upper-case
// form when the vocabulary has that, else the action as it is ("line",
// "cross" and "dot" have none). The vocabulary itself is never changed.
std::string solidAction(const std::string& action);

#endif
