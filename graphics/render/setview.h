// Setting a stored view: the 37-number view array (graphics/render/lights.h)
// loaded as it stands or fitted to another window size, or animated.
#ifndef VKB_GRAPHICS_RENDER_SETVIEW_H
#define VKB_GRAPHICS_RENDER_SETVIEW_H

// The drawing view: the left half under side-by-side stereo, else the window.
int viewWidth();
int viewHeight();

// Sets view a (n numbers, at least the two matrices and the size) or, without
// a, the orientation named by the first letter of axis (x, y, else the
// diagonal). With b and a duration in ms the view moves from a to b, with a
// alone from the current view to a. redraw non-zero redraws an immediate
// setting. 1 on success or when nothing had to change, 0 on failure.
int dsSetView(const double* a, const double* b, int n, int duration, const char* axis,
              unsigned long long redraw);

// The longest animation a web page may ask for, in ms, and the duration an
// animation of ms takes for the current input.
enum { GF_PAGE_VIEW_MS = 10000 };
int viewDuration(int ms);

#endif
