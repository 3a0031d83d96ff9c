// The window and menu forms of the set command.
#ifndef VKB_ENGINE_SHELL_SETFORMS_H
#define VKB_ENGINE_SHELL_SETFORMS_H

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

#endif
