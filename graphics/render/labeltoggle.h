// The label toggles of the mouse (atom and residue labels of a picked
// atom) and Ctrl+A, which puts everything displayed into as_graph or
// empties it.
#ifndef VKB_GRAPHICS_RENDER_LABELTOGGLE_H
#define VKB_GRAPHICS_RENDER_LABELTOGGLE_H

// The right-click toggles of the picked atom or graphics object: kind 2
// atom label, 3 residue label, 13 connect (complement: toggle instead of
// exclusive). With the complement flag the labels type the atom's or
// residue's name into the command line. True when the display changed.
int vkRightClick(int kind, int complement, int doubleClick);
// as_graph holds atoms: it is emptied; otherwise it gets every displayed
// atom and, unless keep, loses the others. Graphics objects are selected
// exactly when they are displayed.
void selectInGlWindow(int keep);

#endif
