// The window and menu forms of the set command, and the forms of set
// drestraint and set tether that take their pairs from a pair-distance set,
// and set stereo.
#ifndef VKB_ENGINE_SHELL_INTERP_SETFORMS_H
#define VKB_ENGINE_SHELL_INTERP_SETFORMS_H

// set window full [on|off] | [x y] width height | fix width height | fix off.
int vkSetWindow();
// A fixed window size: without a GUI the window keeps its place and takes
// the size (the wait flag has no effect); nothing before the graphics.
int fixGlWindow(int width, int height, int wait);
// Releases a fixed size: no GUI holds one, so nothing. 1.
int unfixGlWindow();
// set menu os_ [s_line] [append]: the popup menu lines of the selected
// objects (without append the old lines go; a string adds one line).
int vkSetObjectMenu();
// set drestraint <distpairs> [<os_VEK>] [<i_type>|<R_lw_up_wt>] [only]
// [find [edit]]: restraints from the pairs, their number in i_out; "not
// supported" when the first argument is no pair-distance set.
int vkSetDrestraintPairs();
// set tether <distpairs> [<os_VEK>]: tethers from the pairs onto the
// selected or the current object; "not supported" without a set.
int vkSetTetherPairs();
// set stereo on|off [simple]: side-by-side stereo with simple, else
// hardware stereo, then a redraw; without graphics nothing changes. 1, or
// 0 after [2570] when neither on nor off is given.
int vkSetStereo();

#endif
