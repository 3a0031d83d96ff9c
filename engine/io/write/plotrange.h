// The ranges and scales of an XY plot: which points fall inside the
// requested ranges, the plotted ranges, the line widths point labels ask
// for, the linear regression, the automatic ruler steps and the scales
// from data units to points of the frame, all left in the plot state.
#ifndef VKB_ENGINE_IO_WRITE_PLOTRANGE_H
#define VKB_ENGINE_IO_WRITE_PLOTRANGE_H

// 1 when the plot can be drawn, 0 after the error [2286].
int readdata();

#endif
