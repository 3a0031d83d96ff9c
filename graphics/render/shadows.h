// The frame variants built on the scene pass: the shadowed frame (a depth
// map taken along the light, turned into a line mesh that writes the lit
// areas into destination alpha, then a dim and a lit colour pass blended
// through that alpha), the sketch accents drawn over a finished frame, and
// the frame faded toward the background. The pure steps of the shadowed
// frame are declared here too.
#ifndef VKB_GRAPHICS_RENDER_SHADOWS_H
#define VKB_GRAPHICS_RENDER_SHADOWS_H

#include <cstddef>

// The frame with cast shadows; needs destination alpha. flags are the
// frame flags of vkRender, passed on to its passes, which choose their
// own render modes (2 the light view, 1 the colour passes); mode is the
// caller's, used for the plain frame drawn when the shadow buffers cannot
// be had or the projection gives no depth map.
void vkRenderShadowed(unsigned long long flags, int mode);
// The scene once more over a finished frame, multiplied in under the
// accent light with shininess 0.1 for the pass.
void vkRenderAccent(int mode);
// A fresh frame faded toward the background colour: fraction is the share
// of the scene that remains (1 the frame as it is, 0 the background);
// swaps the buffers.
void vkFade(float fraction);

// The light view: the light direction L normalised (single precision, then
// moved off (0, 0, -1), where the rotation is undefined), the rotation R
// (rows) that turns L into the viewing axis, and the depth compression C
// from the projection P.
struct GF_SHADOW_VIEW {
  double L[3];
  double R[9];
  double C;
};
// False for a zero light or a projection without scale.
bool gfShadowView(const double light[3], const double* P, GF_SHADOW_VIEW* view);

// A depth map's depths in place as d = (depth - 1) D: d < 0 marks a
// covered pixel.
void gfShadowDepths(float* depth, size_t n, double D);
// The crease weight of every covered interior pixel of the W x H map d:
// each covered neighbour's |d_n - d| clamped into 1.5..7, their mean less
// 1.5 is a, the weight a^2 / (a^2 + 1); 0 elsewhere.
void gfShadowCreases(const float* d, float* weight, int W, int H);
// Two neighbours of the map are joined by a mesh segment: both covered and
// their d less than 7 apart.
bool gfShadowLinked(float a, float b);
// The mesh's segments as pixel-index pairs into pairs (room for
// 4 (W - 1) (H - 1) indices): from each covered pixel of rows 0..H-2 and
// columns 0..W-2 to the pixel of the next row and to the next pixel of its
// row, where linked. Returns the segment count.
size_t gfShadowMesh(const float* d, int W, int H, unsigned* pairs);

// The pixel count the shadow buffers are held for (0 when none are).
size_t gfShadowBufferPixels();

#endif
