// Showing the scene: the redraw with its plain, side-by-side and hardware
// stereo forms, the stereo stencil patterns, and the feedback capture of
// the scene for the vector writer. vkRedraw itself is declared for the
// engine in engine/shell/interp/interp_pending.h; vkResize in graphics/render/glsetup.h.
#ifndef VKB_GRAPHICS_RENDER_REDRAW_H
#define VKB_GRAPHICS_RENDER_REDRAW_H

// Stereo switches (process-wide). stereoMode is the window layer's.
extern int vxSbsStereo, vxHdwStereo;
extern int LeftWindowWidth, LeftWindowHeight;

int vkRedraw(int full);
// The stereo shear matrix of the window data with its elements 0 and 8
// set from IMAGE.stereoAngle.
double* stereoShearMatrix();
// The host's hooks around a redraw of a hosted shell: make the viewer's
// context current (false: skip the redraw), and save it again.
bool gfSwitchContext_act();
void gfSaveContext_act();
// Builds and loads the stencil pattern of the current stereoMode: odd rows
// for line interleaving, even columns for Sharp (counted from the bottom
// left).
void initStereoStencilMask(int width, int height);
// The last pattern built (width x height bytes, bottom row first), or null.
const unsigned char* stereoStencilPattern();

// Renders the scene into a feedback buffer (GL_3D_COLOR tokens) grown until
// it fits; count receives the floats written, matrix (16 doubles, may be
// null) the window-to-model matrix with its three extra cells. The buffer,
// or null after [627] to [629] or out of memory.
float* gfRedraw(int full, int* count, double* matrix, int lit);
// The buffer size gfRedraw tries after n floats overflowed.
int gfFeedbackGrowth(int n);

#endif
