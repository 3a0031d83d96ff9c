// One frame of the molecular scene drawn into the current draw buffer:
// the GL state of each pass and the display lists it calls. The frame
// neither clears nor swaps; its callers do.
#ifndef VKB_GRAPHICS_RENDER_FRAME_H
#define VKB_GRAPHICS_RENDER_FRAME_H

// Frame flags of vkRender.
const unsigned long long GF_FULL_RENDER = 1ULL << 41;  // every representation
const unsigned long long GF_ACCENT = 1ULL << 34;       // the accent pass: unlit, opaque
const unsigned long long GF_CAPTURE = 1ULL << 58;      // vector capture

// Render modes: 0 normal, 1 the shadowed colour pass, 2 its depth pass.
void vkRender(unsigned long long flags, int mode);

// The pixel scale of the frame's list 7 for window width W and projection
// element P[0]: 2 min(1 / (W P[0]), 0.1) / 0.03, the cap also for a ratio
// that is not a number.
double gfPixelScale(int W, double P0);

// The clipping plane's bookkeeping between frames: when GRAPHICS.clipStatic
// changes, the plane (a, b, c, d) is turned toward the viewer or carried
// into model coordinates by the modelview M. The two statics are
// process-wide.
void gfClipPlaneStep(double* plane, int clipStatic, const double* M);
// The statics of gfClipPlaneStep: the previous switch and the saved
// static distance.
void gfClipPlaneState(int* previous, double* savedDistance);
void gfResetClipPlaneState();

#endif
