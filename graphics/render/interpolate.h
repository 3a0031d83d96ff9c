// Views between two stored views: interpolateView blends two 37-number
// view arrays (graphics/render/lights.h) at a fraction, the rotation turned about
// one axis from the nearer end, and renderInterpolatedView loads and draws
// that view (the frames of an animated dsSetView).
#ifndef VKB_GRAPHICS_RENDER_INTERPOLATE_H
#define VKB_GRAPHICS_RENDER_INTERPOLATE_H

// out (37 numbers) := the view at fraction f from S (nS numbers) to T (nT
// numbers): window position and size of S, the depth blended when both
// have it, the matrices blended linearly with T's projection brought to
// S's aspect, and the modelview's rotation block turned about the axis of
// the rotation from S to T. Always 1.
int interpolateView(const double* S, const double* T, double* out, int nS, int nT, double f);

// Loads the view at f from a to b (the first 36 numbers of each are used)
// and applies the fog rule to its projection; redraw non-zero redraws the
// window, else the scene is rendered into the current buffer and flushed
// without a swap. Always 1.
int renderInterpolatedView(const double* a, const double* b, double f, int redraw);

#endif
