// The data-movement steps of the P212121 structure-factor transforms
// (factor2map019, map2factor019 in engine/maps/sftransforms.h). A work
// block holds NY/2 + 1 planes of 2C * NX floats, C = NZ/4 + 1: in line
// layout NX/2 lines of 2C complex values (l or z), in row layout a block
// of NX rows of C real parts followed by the same of imaginary parts.
#ifndef VKB_ENGINE_MAPS_SFP19_H
#define VKB_ENGINE_MAPS_SFP19_H

// The packed octant (at w) spread into line layout, the forced zeros
// cleared and odd h multiplied by i. 1, or 0 after [1206] with w untouched.
int inf019(float* w, int c2, int nx2, int np, int maxl, int maxk, int maxh);
// Line layout after the z synthesis into row layout, with the rows of -h
// mirrored, for planes 0 to nk - 1. 1, or 0 without scratch space.
int re3019(float* w, int c2, int nx, int nk, int maxh);
// Row layout into line layout before the inverse z transform, planes 0 to
// nk - 1. 1, or 0 without scratch space.
int re2019(float* w, int c2, int nx, int nk, int maxh);
// Undoes the factor i of odd h, scales by g (conjugating), clears the forced
// zeros and packs the octant at the start of w.
void ouf019(float* w, int c2, int nx2, int nk, int maxl, int maxh, float g);
// c * nx * ny values times factor, into dst (in place when dst is v).
void pri019(const float* v, int c, int nx, int ny, float* dst, float factor);
// The map needs no widening for the analysis: nothing to do.
void ind019(const float* map, float* out, int c, int nx, int ny);

#endif
