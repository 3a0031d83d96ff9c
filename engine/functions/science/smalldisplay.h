// Small routines the built-in functions keep for the display: so far the
// point-in-polygon test of lasso selection.
#ifndef VKB_ENGINE_FUNCTIONS_SCIENCE_SMALLDISPLAY_H
#define VKB_ENGINE_FUNCTIONS_SCIENCE_SMALLDISPLAY_H

// Even-odd test of the point against the polygon of n ints (x, y pairs),
// in integer arithmetic: 1 inside, else 0.
int isInsidePoly(int x, int y, int n, const int* coords);

#endif
