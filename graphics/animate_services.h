// Least forms of the stack display that stack play calls (replaced when
// the display of conformation stacks lands): the atoms placed between two
// sets of coordinates, and the display brought up to date after a frame.
#ifndef VKB_GRAPHICS_ANIMATE_SERVICES_H
#define VKB_GRAPHICS_ANIMATE_SERVICES_H

struct S_OB_;

// The object's first n atoms at from + (to - from) f (three numbers per atom).
void interpolateCartesianSimple(S_OB_* object, const double* from, const double* to, int n, double f);
// Recompiles the representation lists and redraws the window. 1.
int dsStackUpdateDisplay(int mode);

#endif
