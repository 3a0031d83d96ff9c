// The colour-bar legend: the vertical rainbow bar with its end labels and
// zero mark in display list 81281, and its anchor kept so that the labels
// stay inside the window.
#ifndef VKB_GRAPHICS_RENDER_COLORBAR_H
#define VKB_GRAPHICS_RENDER_COLORBAR_H

enum { LIST_COLOR_BAR = 81281 };

// Deletes list 81281 and, unless GRAPHICS.rainbowBarStyle is "no bar",
// compiles it anew at the bar's anchor; the anchor entry of the string
// table gets the bar's pick box.
void compileBar();

// Moves the bar's anchor sideways so that the labels of
// GRAPHICS.rainbowBarLabels fit in the window (styles left and right).
void autopositionRainbowBar();

#endif
